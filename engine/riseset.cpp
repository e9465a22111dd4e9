#include "engine/riseset.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ephemerisbinding.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"

namespace {

constexpr int kMaxRiseSetIterations = 999;
// The altitude of the Sun's centre at its rise and set, degrees: refraction
// and the half disc below the horizon.
constexpr long double kSunEventAltitude = -0.61L;
// Days the Vedic day searches pass over where the Sun does not rise or set:
// the longest polar day or night, near the poles, lasts about half a year;
// at the poles themselves the Sun rises and sets once a year.
constexpr int kMaxDayMoves = 370;
// Within half a day either side of a moment, a sunrise or a sunset makes a
// Vedic day; without one the moment lies in a polar day or night.
constexpr long double kNearDays = 0.5L;
// The scan of the Sun's height: a step well under the shortest swing of the
// height (a day); steps that keep its sign are halved down to a second where
// its curvature could take it across and back; each crossing is then
// refined to about a hundredth of a second.
constexpr long double kScanStep = 1.0L / 12;
constexpr long double kFinestStep = 1.0L / 86400;
constexpr long double kEventTolerance = 1e-7L;
constexpr int kMaxRefinements = 60;
// The declination's curvature, at most the tangent of the obliquity times
// the square of the Sun's motion in longitude (0.0079 degree a day a day at
// the December solstice), radians; a margin for the series' rounding besides.
constexpr long double kDeclinationCurvature = 0.01L * 3.14159265358979323846L / 180;
constexpr long double kDeclinationMargin = 0.0005L * 3.14159265358979323846L / 180;
// The declination's greatest speed, radians a day (0.405 degree a day).
constexpr long double kDeclinationSpeed = 0.41L * 3.14159265358979323846L / 180;
// The hour angle's turn in a day of UT, radians.
constexpr long double kSiderealTurn = 2 * 3.14159265358979323846L * 1.002737909350795L;
// One-day moves of the solar-return bracket: about half a year on each side
// is enough; a library whose Sun does not move cannot bracket at all.
constexpr int kMaxBracketDays = 400;
constexpr int kMaxBisections = 101;
constexpr long double kSolarReturnTolerance = 0.00028L;  // degrees

// A sunrise (rising) or a sunset of the short-series Sun, Julian day UT.
struct SunEvent {
  long double jd;
  bool rising;
};

// The cosine of the hour angle at which a body of that declination stands at
// altitude h0 at that latitude (radians): above 1 it stays below h0 the whole
// day, below -1 above it. The cosine of the latitude is never negative on
// Earth: at 90 degrees its rounding must not turn the hemisphere round. False
// where the body stands at the pole of the sky or the place at a pole exactly
// (the hour angle means nothing): `t` is then the side of h0 it stays on, as
// +infinity (below) or -infinity (above).
bool eventHourAngleCosine(long double declination, long double latitude, long double h0, long double& t) {
  const long double l = guardedCos(declination) * fabsl(guardedCos(latitude));
  const long double above = guardedSin(h0) - guardedSin(declination) * guardedSin(latitude);
  if (l == 0) {
    t = above > 0 ? HUGE_VALL : -HUGE_VALL;
    return false;
  }
  t = above / l;
  return true;
}

// The short-series Sun's height at a place, as the sine of its altitude less
// that of its rise and set: positive above, zero at its rise and set. Its
// events are found by a scan, not from the day's declination: near the edge
// of a polar day or night the Sun crosses the horizon at a declination that
// it reaches only hours after the moment asked about, and a short day or
// night lasts minutes.
class SunHeight {
 public:
  SunHeight(long double longitudeHours, long double latitudeDegrees)
      : longitude_(deg2rad(longitudeHours * 15)),
        latitude_(deg2rad(latitudeDegrees)),
        sinLatitude_(guardedSin(latitude_)),
        cosLatitude_(fabsl(guardedCos(latitude_))),
        sinEvent_(guardedSin(deg2rad(kSunEventAltitude))),
        // The height's curvature: at most the square of the hour angle's
        // turn (2 pi a day) times the cosine of the latitude, and a little
        // for the declination's motion (under 0.41 degree a day).
        curvature_(cosLatitude_ * 39.7L + 0.1L) {
    // The declinations at which the Sun crosses the horizon some time in
    // the day: its highest, 90 degrees less the distance from the latitude,
    // at or above the height of its events; its lowest, that distance from
    // the opposite latitude less 90, at or below.
    const long double event = deg2rad(kSunEventAltitude), quarter = getPi() / 2;
    crossingLow_ = std::max(latitude_ - (quarter - event), -latitude_ - (quarter + event));
    crossingHigh_ = std::min(latitude_ + (quarter - event), -latitude_ + (quarter + event));
  }

  long double at(long double jd) const {
    const Sun sun = sunAt(jd);
    return height(localSiderealTime(jd, longitude_) - sun.ra, sun.dec);
  }

  // The days on either side of jd in which the Sun cannot reach the height
  // of its events: its declination's distance from that band at its
  // greatest speed.
  long double daysWithoutCrossing(long double jd) const {
    const long double dec = sunAt(jd).dec;
    const long double distance = dec < crossingLow_ ? crossingLow_ - dec : dec > crossingHigh_ ? dec - crossingHigh_ : 0;
    return distance / kDeclinationSpeed;
  }

  // Appends the events in (from, to], a day at most, in time order.
  void collect(long double from, long double to, std::vector<SunEvent>& events) const {
    const Sun first = sunAt(from), last = sunAt(to);
    if (!mayCross(first, last)) return;
    const Day day(*this, first, last);
    const int steps = std::max(1, static_cast<int>(ceill((to - from) / kScanStep)));
    long double t0 = from, h0 = day.height(from);
    for (int i = 1; i <= steps; ++i) {
      const long double t1 = i == steps ? to : from + (to - from) * i / steps;
      const long double h1 = day.height(t1);
      split(day, t0, h0, t1, h1, events);
      t0 = t1;
      h0 = h1;
    }
  }

 private:
  struct Sun {
    long double jd = MYLONGDOUBLERROR, ra = 0, dec = 0;
  };

  // The Sun over a day: its right ascension and declination by the
  // parabola through their values at both ends and the middle (within
  // 0.01 second of arc of the series), the sidereal time by its rate; in
  // double precision, which puts an event within a millisecond, for the
  // many heights of a scan.
  class Day {
   public:
    // The day from the Sun at a to the Sun at c.
    Day(const SunHeight& place, const Sun& a, const Sun& c)
        : place_(place),
          from_(a.jd),
          span_(c.jd - a.jd),
          siderealTime_(static_cast<double>(localSiderealTime(a.jd, place.longitude_))),
          turn_(static_cast<double>(kSiderealTurn * span_)) {
      const Sun b = place.sunAt(from_ + span_ / 2);
      // The right ascension taken the short way round from the first.
      const long double ra1 = shortWayFrom(a.ra, b.ra), ra2 = shortWayFrom(ra1, c.ra);
      parabola(a.ra, ra1, ra2, ra_);
      parabola(a.dec, b.dec, c.dec, dec_);
    }

    long double height(long double jd) const {
      const double u = static_cast<double>((jd - from_) / span_);
      const double ra = ra_[0] + u * (ra_[1] + u * ra_[2]), dec = dec_[0] + u * (dec_[1] + u * dec_[2]);
      const double hourAngle = siderealTime_ + turn_ * u - ra;
      return place_.sinLatitude_ * std::sin(dec) + place_.cosLatitude_ * std::cos(dec) * std::cos(hourAngle) -
             place_.sinEvent_;
    }

   private:
    // The angle x, a turn more or less where that brings it within half a
    // turn of `from`.
    static long double shortWayFrom(long double from, long double x) {
      return x + (x < from - getPi() ? getTwoPi() : x > from + getPi() ? -getTwoPi() : 0);
    }
    static void parabola(long double y0, long double y1, long double y2, double* c) {
      c[0] = static_cast<double>(y0);
      c[1] = static_cast<double>(4 * y1 - y2 - 3 * y0);
      c[2] = static_cast<double>(2 * (y2 - 2 * y1 + y0));
    }

    const SunHeight& place_;
    long double from_, span_;
    double siderealTime_;
    double turn_;  // the hour angle's turn over the day
    double ra_[3], dec_[3];
  };

  // Whether the Sun can reach the height of its events between the two
  // moments: whether its declination, which lies between its values there
  // or within its curvature's reach of them, can enter the band of those
  // that cross the horizon.
  bool mayCross(const Sun& from, const Sun& to) const {
    const long double span = to.jd - from.jd;
    const long double margin = kDeclinationCurvature * span * span / 8 + kDeclinationMargin;
    return std::min(from.dec, to.dec) - margin <= crossingHigh_ &&
           std::max(from.dec, to.dec) + margin >= crossingLow_;
  }

  long double height(long double hourAngle, long double dec) const {
    return sinLatitude_ * guardedSin(dec) + cosLatitude_ * guardedCos(dec) * guardedCos(hourAngle) - sinEvent_;
  }

  // The Sun at jd; the searches ask again for the ends of the days they
  // have scanned.
  Sun sunAt(long double jd) const {
    for (const Sun& s : recent_)
      if (s.jd == jd) return s;
    Sun& s = recent_[next_];
    next_ = (next_ + 1) % kRecent;
    s.jd = jd;
    lowPrecisionSun(jd, s.ra, s.dec);
    return s;
  }

  // The events between t0 and t1: one where the height changes sign; none
  // where it keeps its sign and its curvature cannot take it below the
  // straight line between the ends as far as zero; else the halves, down
  // to a second.
  void split(const Day& day, long double t0, long double h0, long double t1, long double h1,
             std::vector<SunEvent>& events) const {
    if ((h0 > 0) != (h1 > 0)) {
      events.push_back({refine(day, t0, h0, t1, h1), h1 > 0});
      return;
    }
    const long double width = t1 - t0;
    if (std::min(fabsl(h0), fabsl(h1)) > curvature_ * width * width / 8 || width < kFinestStep) return;
    const long double middle = (t0 + t1) / 2, h = day.height(middle);
    split(day, t0, h0, middle, h, events);
    split(day, middle, h, t1, h1, events);
  }

  // The zero of the height between t0 and t1, whose heights have opposite
  // signs: false position, the end that stays kept at half its height
  // (Illinois), until the bracket is a hundredth of a second wide.
  static long double refine(const Day& day, long double t0, long double h0, long double t1, long double h1) {
    int kept = 0;
    for (int i = 0; i < kMaxRefinements && t1 - t0 > kEventTolerance; ++i) {
      long double t = t1 - h1 * (t1 - t0) / (h1 - h0);
      if (!(t > t0 && t < t1)) t = (t0 + t1) / 2;
      const long double h = day.height(t);
      if (h == 0) return t;
      if ((h > 0) == (h1 > 0)) {
        t1 = t;
        h1 = h;
        if (kept == -1) h0 /= 2;
        kept = -1;
      } else {
        t0 = t;
        h0 = h;
        if (kept == 1) h1 /= 2;
        kept = 1;
      }
    }
    return (t0 + t1) / 2;
  }

  static constexpr int kRecent = 4;
  long double longitude_, latitude_, sinLatitude_, cosLatitude_, sinEvent_, curvature_;
  long double crossingLow_ = 0, crossingHigh_ = 0;
  mutable Sun recent_[kRecent];
  mutable int next_ = 0;
};

}  // namespace

bool lowPrecisionSun(long double jdUT, long double& rightAscension, long double& declination) {
  mydatehour d;
  d.setJDUT(jdUT);
  const long double t = (d.jdET() - 2415020) / 36525;
  const long double t2 = t * t, t3 = t2 * t;
  const long double l = deg2rad(reduceDegrees(279.69668L + 36000.76892L * t + 0.0003025L * t2));
  const long double m =
      deg2rad(reduceDegrees(358.47583L + 35999.04975L * t - 0.00015L * t2 - 0.0000033L * t3));
  const long double eps =
      deg2rad(23.452294L - 0.0130125L * t - 0.00000164L * t2 + 0.000000503L * t3);
  const long double c = deg2rad((1.91946L - 0.004789L * t - 0.000014L * t2) * guardedSin(m) +
                                (0.020094L - 0.0001L * t) * guardedSin(2 * m) +
                                0.000293L * guardedSin(3 * m));
  const long double lambda = l + c;
  declination = guardedAsin(guardedSin(eps) * guardedSin(lambda));
  rightAscension = reduceRadians(
      guardedAtan2(guardedCos(eps) * guardedSin(lambda), guardedCos(lambda)));
  return true;
}

long double meanSunRaSpeed(long double jdUT) {
  long double a0, a1, dec;
  lowPrecisionSun(jdUT, a0, dec);
  lowPrecisionSun(jdUT + 1, a1, dec);
  long double d = reduceRadians(a1 - a0);
  if (d > getPi()) d -= getTwoPi();
  return d > 0 ? d : MYLONGDOUBLERROR;
}

int riseSetStep(long double rightAscension, long double declination, long double longitude,
                long double latitude, int sign, long double& jdUT, long double& step,
                long double h0) {
  long double t;
  if (!eventHourAngleCosine(declination, latitude, h0, t)) return 0;
  if (t > 1 || t < -1) return -1;
  const long double target = rightAscension + sign * guardedAcos(t);
  long double diff = reduceRadians(target - localSiderealTime(jdUT, longitude));
  if (diff > getPi()) diff -= getTwoPi();
  step = rad2deg(diff) * (1.0L / 15) * 0.9972696L / 24;
  jdUT += step;
  return 1;
}

bool findRiseSet(mydatehour& when, bool rising, long double longitudeHours,
                 long double latitudeDegrees, SunPositionFunction position,
                 long double tolerance, long double altitudeDegrees) {
  const int sign = rising ? -1 : 1;
  const long double longitude = deg2rad(longitudeHours * 15);
  const long double latitude = deg2rad(latitudeDegrees);
  const long double h0 = deg2rad(altitudeDegrees);
  long double jd = when.jdUT();
  long double step = 0;
  for (int n = 1; n <= kMaxRiseSetIterations; ++n) {
    long double ra, dec;
    position(jd, ra, dec);
    const int r = riseSetStep(ra, dec, longitude, latitude, sign, jd, step, h0);
    if (r == 0) return false;
    if (r == -1) {
      // No rise or set that day: try the days -1, +1, -2, +2, ... around the start.
      step = (n % 2 == 1) ? -n : n;
      jd += step;
    }
    if (fabsl(step) <= tolerance) break;
  }
  when.setJDUT(jd);
  return fabsl(step) <= tolerance;
}

bool findSunrise(mydatehour& when, long double longitudeHours, long double latitudeDegrees) {
  return findRiseSet(when, true, longitudeHours, latitudeDegrees, lowPrecisionSun, 0.00069L,
                     kSunEventAltitude);
}

bool findSunset(mydatehour& when, long double longitudeHours, long double latitudeDegrees) {
  return findRiseSet(when, false, longitudeHours, latitudeDegrees, lowPrecisionSun, 0.00069L,
                     kSunEventAltitude);
}

namespace {

// Whether the Sun rises or sets within half a day of the moment.
bool sunEventNear(const SunHeight& sun, long double jd) {
  std::vector<SunEvent> events;
  sun.collect(jd - kNearDays, jd + kNearDays, events);
  return !events.empty();
}

// The Vedic day around the moment jd: the last sunrise at or before it, the
// first after it and the sunset between them, each the nearest of its kind,
// however far a polar day or night puts them. False where the Sun neither
// rises nor sets within half a day of the moment, and where no sunrise lies
// within a year and some days on either side.
bool vedicDayEvents(const SunHeight& sun, long double jd, long double& previousRise, long double& set,
                    long double& nextRise) {
  std::vector<SunEvent> events;
  long double from = jd - kNearDays, to = jd + kNearDays;
  sun.collect(from, to, events);
  if (events.empty()) return false;
  auto lastRise = [&] {
    return std::find_if(events.rbegin(), events.rend(), [&](const SunEvent& e) { return e.rising && e.jd <= jd; });
  };
  auto firstRise = [&] {
    return std::find_if(events.begin(), events.end(), [&](const SunEvent& e) { return e.rising && e.jd > jd; });
  };
  // Further a day at a time, passing at once over the days in which the Sun
  // cannot cross the horizon.
  while (lastRise() == events.rend()) {
    if (from < jd - kMaxDayMoves) return false;
    const long double skip = sun.daysWithoutCrossing(from);
    if (skip > 1) {
      from -= skip;
      continue;
    }
    std::vector<SunEvent> earlier;
    sun.collect(from - 1, from, earlier);
    events.insert(events.begin(), earlier.begin(), earlier.end());
    from -= 1;
  }
  while (firstRise() == events.end()) {
    if (to > jd + kMaxDayMoves) return false;
    const long double skip = sun.daysWithoutCrossing(to);
    if (skip > 1) {
      to += skip;
      continue;
    }
    sun.collect(to, to + 1, events);
    to += 1;
  }
  // Rises and sets take turns: the sunset between two sunrises is the one
  // that follows the first.
  const auto rise = lastRise().base() - 1, next = firstRise();
  const auto sunset = std::find_if(rise, next, [](const SunEvent& e) { return !e.rising; });
  if (sunset == next) return false;
  previousRise = rise->jd;
  set = sunset->jd;
  nextRise = next->jd;
  return true;
}

}  // namespace

bool Journee::Compute(signed char& hour, const mydatehour& moment, long double longitudeHours,
                      long double latitudeDegrees) {
  hour = -1;
  long double rise, set, next;
  if (!moment.isValid() ||
      !vedicDayEvents(SunHeight(longitudeHours, latitudeDegrees), moment.jdUT(), rise, set, next))
    return false;
  previoussunrise.setJDUT(rise);
  sunset.setJDUT(set);
  nextsunrise.setJDUT(next);
  long double number;
  if (moment > sunset) {
    const long double night = nextsunrise - sunset;
    if (night == 0) return false;
    number = floorl((moment - sunset) / night * 12) + 13;
  } else {
    const long double day = sunset - previoussunrise;
    if (day == 0) return false;
    number = floorl((moment - previoussunrise) / day * 12) + 1;
  }
  if (!(number >= 1 && number <= 24)) return false;
  hour = static_cast<signed char>(number);
  return true;
}

std::string noSunriseOrSunset(const mydatehour& moment, long double longitudeHours, long double latitudeDegrees) {
  if (!moment.isValid()) return {};
  const SunHeight sun(longitudeHours, latitudeDegrees);
  if (sunEventNear(sun, moment.jdUT())) return {};
  // Which side of the horizon it stays on: its height at the moment.
  if (sun.at(moment.jdUT()) < 0)
    return "no sunrise: the Sun stays below the horizon (polar night)";
  return "no sunset: the Sun stays above the horizon (midnight sun)";
}

long double sunGeocentricLongitude(long double jdET, long double zeroJdET, bool movable) {
  double longitude = 0, latitude = 0, distance = 0;
  uint8_t retrograde = 0;
  char error[255];
  const double jd = static_cast<double>(jdET);
  const double equinox = movable ? jd : static_cast<double>(zeroJdET);
  if (!bindGetPlanetGeoEclipticPosition(jd, equinox, "SUN", &longitude, &latitude, &distance,
                                        &retrograde, error, sizeof error)) {
    return MYLONGDOUBLERROR;
  }
  if (isError(longitude)) return MYLONGDOUBLERROR;
  return reduceDegrees(rad2deg(longitude));
}

bool solarReturn(const mydatehour& birth, mydatehour& result, long double zeroJdET,
                 int32_t years, bool movable, signed char accuracy, const char* binaryPath) {
  if (!birth.isValid()) return false;
  selectEphemeris(accuracy, binaryPath);
  auto f = [&](long double jd) { return sunGeocentricLongitude(jd, zeroJdET, movable); };
  long double e = birth.jdET();
  const long double s = f(e);
  if (isError(s)) return false;
  e = e + years * 365.25L;
  const long double g = f(e);
  if (isError(g)) return false;
  long double found = e;
  if (g != s) {
    // Bracket: the Sun behind the birth longitude at lo, ahead of it at hi.
    long double lo = e, hi = e, gLo = g, gHi = g;
    for (int days = 0; reduceDegrees(gLo - s) < 180; ++days) {
      if (days == kMaxBracketDays) return false;
      lo -= 1;
      gLo = f(lo);
      if (isError(gLo)) return false;
    }
    for (int days = 0; reduceDegrees(s - gHi) < 180; ++days) {
      if (days == kMaxBracketDays) return false;
      hi += 1;
      gHi = f(hi);
      if (isError(gHi)) return false;
    }
    for (int i = 0; i < kMaxBisections; ++i) {
      found = (lo + hi) * 0.5L;
      const long double fm = f(found);
      if (isError(fm)) return false;
      const long double d = reduceDegrees(fm - s);
      if (d < kSolarReturnTolerance || d > 360 - kSolarReturnTolerance) break;
      if (d >= 180) {
        lo = found;
      } else {
        hi = found;
      }
    }
  }
  result.setJDET(found);
  return true;
}
