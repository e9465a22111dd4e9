#include "tools/calculators.h"

#include <cfloat>
#include <cmath>

#include "foundation/myangle.h"
#include "foundation/mydatehour.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"
#include "foundation/siderealtime.h"
#include "foundation/typedfields.h"

namespace {

// The zero date is sought from 1 April -3000 (Julian calendar) to 1 April 3000.
constexpr long double kLowestZeroDate = 625398.5L;
constexpr long double kHighestZeroDate = 2816877.5L;
constexpr long double kTolerance = 1e-12L;

// The whole text of a dialog field is read: a text is never cut into another value.
mystring fieldText(const std::string& text) { return mystring(text.c_str()); }
// The longest text an angle field takes.
constexpr size_t kFieldRead = 199;

bool readDate(const std::string& text, mydatehour& date) { return date.setFromText(fieldText(text)); }

// An angle of a field of that kind (foundation/textforms.h): its whole text,
// its hour or degree mark and only the letters of its kind. A text longer
// than a field is read is refused, not cut: its cut could be another angle.
bool readAngle(const std::string& text, AngleKind kind, myangle& angle) {
  return text.size() <= kFieldRead && angle.parseAs(kind, text.c_str()) == AngleReading::taken;
}

}  // namespace

bool zeroDateForAyanamsa(long double x, long double dateJdET, long double lower, long double upper,
                         long double* zeroJdET) {
  if (!zeroJdET || std::isnan(x) || x > getPi() || x < -getPi()) return false;
  long double lo = lower, hi = upper;
  for (;;) {
    const long double mid = (lo + hi) * 0.5L;
    *zeroJdET = mid;
    long double r;
    if (!computeAyanamsa(dateJdET, mid, &r)) return false;
    if (fabsl(r - x) < kTolerance) return true;
    // Once the middle is no longer strictly between the bounds the interval
    // cannot shrink: an unreachable target ends here instead of looping.
    if (!(mid > lo && mid < hi)) return false;
    if (x >= r)
      hi = mid;
    else
      lo = mid;
  }
}

bool Aya2DateForm::compute(std::string& message) {
  zeroDate.clear();
  mydatehour d;
  if (!readDate(date, d)) return message = "Not a valid date", false;
  myangle a;
  if (!readAngle(ayanamsa, AngleKind::unlettered, a)) return message = "Not a valid Ayanamsa", false;
  long double x;
  a.getRadians(x);
  long double zero;
  if (!zeroDateForAyanamsa(x, d.jdET(), kLowestZeroDate, kHighestZeroDate, &zero))
    return message = "Cannot compute Zero date", false;
  mydatehour found;
  found.setJDET(zero);
  char text[200];
  found.format(text, sizeof text);
  zeroDate = text;
  return true;
}

bool Date2AyaForm::compute(std::string& message) {
  ayanamsa.clear();
  mydatehour d, zero;
  if (!readDate(date, d)) return message = "Not a valid date", false;
  if (!readDate(zeroDate, zero)) return message = "Not a valid zero date", false;
  long double radians;
  if (!computeAyanamsa(d.jdET(), zero.jdET(), &radians)) return message = "Cannot compute Ayanamsa", false;
  myangle a;
  a.setRadians(radians);
  a.convertToDegrees();
  char text[200];
  a.format(text, sizeof text, 2);
  ayanamsa = text;
  return true;
}

bool ChangeEquinoxForm::compute(std::string& message) {
  mydatehour from, to;
  from.setDeltaTOff(ignoreDeltaT);
  to.setDeltaTOff(ignoreDeltaT);
  if (!readDate(initialEquinox, from)) return message = "Not a valid initial date", false;
  if (!readDate(finalEquinox, to)) return message = "Not a valid final date", false;
  myangle lon, lat;
  if (!readAngle(longitude, AngleKind::longitude, lon)) return message = "Not a valid longitude", false;
  // An ecliptic latitude lies from 90 degrees south to 90 north.
  long double degrees;
  if (!readAngle(latitude, AngleKind::latitude, lat) || !lat.getDegrees(degrees) || !(fabsl(degrees) <= 90))
    return message = "Not a valid latitude", false;
  // A distance is a number, the whole text ("1.5 N" or "2d" is none).
  const std::optional<long double> r = readDecimalField(distance, {0, LDBL_MAX});
  if (!r) return message = "Not a valid distance", false;
  long double l, b;
  lon.getRadians(l);
  lat.getRadians(b);
  const long double jd0 = from.jdET(), jd1 = to.jdET();
  long double l1, b1, r1;
  precessEcliptic(&jd0, &jd1, &l, &b, &*r, &l1, &b1, &r1);
  myangle outLon, outLat, outDist;
  outLon.setRadians(l1);
  outLon.convertToDegrees();
  outLat.setRadians(b1);
  outLat.convertToDegrees();
  outDist.setNumber(r1);
  newLongitude = outLon.toText(5).getTextOrEmpty();
  newLatitude = outLat.toText(5).getTextOrEmpty();
  newDistance = outDist.toText(5).getTextOrEmpty();
  return true;
}
