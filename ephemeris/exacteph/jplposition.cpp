#include "ephemeris/exacteph/jplposition.h"

#include <cmath>

#include "ephemeris/common/fastprecession.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"
#include "foundation/precession.h"

namespace {

void copyMessage(char* message, const char* text, unsigned size) {
  if (message) copyBounded(message, text, size);
}

}  // namespace

bool jplBodyState(const JplFile& file, long double jd, const char* target, const char* centre,
                  bool inAu, long double* out, char* message, unsigned messageSize) {
  for (int j = 0; j < 6; ++j) out[j] = MYLONGDOUBLERROR;
  if (!file.isOpen()) {
    copyMessage(message,
                "Binary Ephemeris File not open, please init the ephemeris with the correct parameters",
                messageSize);
    return false;
  }
  const int32_t targetCode = jplBodyCode(target);
  if (targetCode < 0) {
    copyMessage(message, "Planet name not find", messageSize);
    return false;
  }
  const int32_t centreCode = jplBodyCode(centre);
  if (centreCode < 0) {
    copyMessage(message, "Center name not find", messageSize);
    return false;
  }
  return jplRelativeState(file, jd, targetCode, centreCode, out, inAu, message, messageSize);
}

bool jplEclipticPosition(const JplFile& file, long double jd, long double equinoxJd,
                         const char* target, const char* centre, bool inAu, long double* longitude,
                         long double* latitude, long double* distance, long double* longitudeRate,
                         long double* latitudeRate, long double* distanceRate, char* message,
                         unsigned messageSize) {
  *longitude = *latitude = *distance = MYLONGDOUBLERROR;
  *longitudeRate = *latitudeRate = *distanceRate = MYLONGDOUBLERROR;
  long double s[6];
  if (!jplBodyState(file, jd, target, centre, inAu, s, message, messageSize)) return false;
  const long double epoch = getRefJDUT(file);
  // The bodies of one date share the obliquity of the file's epoch and the
  // precession angles from it to the equinox: computed for the first, with
  // the sines and cosines the turns need.
  struct Angles {
    FastEclipticPrecession precession;
    long double obliquity = 0, sinE = 0, cosE = 1;
    bool valid = false;
  };
  static Angles angles;
  if (!(angles.precession.from == epoch && angles.precession.to == equinoxJd)) {
    angles.obliquity = referenceObliquity(epoch, epoch);
    angles.precession = FastEclipticPrecession(epoch, equinoxJd);
    angles.valid = isValid(angles.obliquity) && angles.precession.valid;
    if (angles.valid) guardedSinCos(angles.obliquity, angles.sinE, angles.cosE);
  }
  bool stateValid = true;
  for (long double v : s) stateValid = stateValid && isValid(v);
  const long double X = s[0], Y = s[1] * angles.cosE + s[2] * angles.sinE, Z = -s[1] * angles.sinE + s[2] * angles.cosE;
  const long double rho2 = X * X + Y * Y;
  if (!angles.valid || !stateValid || rho2 == 0) {
    // The general routines, which know what to leave undefined.
    long double L, B, R;
    if (!Equator2Ecliptic(&angles.obliquity, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &L, &B, &R,
                          longitudeRate, latitudeRate, distanceRate)) {
      copyMessage(message, " Error during Equator2Ecliptic function call", messageSize);
      return false;
    }
    angles.precession.viaPrecessEcliptic(L, B, R, *longitude, *latitude, *distance);
    return true;
  }
  // The ecliptic position and rates of the epoch (as Equator2Ecliptic gives
  // them), then precessed to the equinox, in double trigonometry: its
  // rounding stays some 1e-16 of a turn.
  const long double VX = s[3], VY = s[4] * angles.cosE + s[5] * angles.sinE;
  const long double VZ = -s[4] * angles.sinE + s[5] * angles.cosE;
  const long double r = sqrtl(rho2 + Z * Z), rho = sqrtl(rho2);
  const long double L = fastAtan2(Y, X);
  const long double rDot = (X * VX + Y * VY + Z * VZ) / r;
  *distanceRate = rDot;
  *longitudeRate = (VY * X - VX * Y) / rho2;
  *latitudeRate = (VZ * r - rDot * Z) / (rho * r);  // cos B = rho / r
  // sin B and cos B of the epoch are Z / r and rho / r.
  angles.precession.turn(L, Z / r, rho / r, *longitude, *latitude);
  *distance = r;
  return true;
}

long double getRefJDUT(const JplFile& file) {
  const long double denum = file.constant("DENUM");
  if (!file.isOpen() || !isValid(denum)) return MYLONGDOUBLERROR;
  return denum >= 200 ? 2451545.0L : 2433282.423L;
}

long double referenceObliquity(long double jd0, long double jd1) {
  constexpr long double kPerMillennium = 1.0L / 365250;
  const long double T = (jd0 - 2451545) * kPerMillennium;
  const long double t = (jd1 - jd0) * kPerMillennium;
  const long double T2 = T * T, T3 = T2 * T, T4 = T3 * T, T5 = T4 * T;
  const long double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
  const long double arcsec =
      84381.412L - 468.0956L * T - 0.0152L * T2 + 1.9989L * T3 - 0.0051L * T4 - 0.0025L * T5 +
      (-468.0956L - 0.0303L * T + 5.9967L * T2 - 0.0205L * T3 - 0.0125L * T4 - 0.0002L * T5) * t +
      (-0.0152L + 5.9967L * T - 0.0308L * T2 - 0.025L * T3 - 0.0006L * T4) * t2 +
      (1.9989L - 0.0205L * T - 0.025L * T2 - 0.0008L * T3) * t3 +
      (-0.0051L - 0.0125L * T - 0.0006L * T2) * t4 + (-0.0025L - 0.0002L * T) * t5;
  return arcsec2rad(arcsec);
}

bool jplMeanNode(long double jd, long double equinoxJd, long double* longitude,
                 long double* latitude, unsigned char* retrograde) {
  const long double T = (jd - 2415020) * (1.0L / 36525);
  const long double omega =
      deg2rad(reduceDegrees(259.183275L - 1934.142L * T + 0.002078L * T * T + 0.0000022L * T * T * T));
  const long double rate = -1934.142L + 0.004156L * T + 0.0000066L * T * T;
  *retrograde = rate < 0 ? 1 : 0;
  const long double zero = 0, one = 1;
  long double distance;
  precessEcliptic(&jd, &equinoxJd, &omega, &zero, &one, longitude, latitude, &distance);
  return true;
}
