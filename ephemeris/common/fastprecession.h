// The trigonometry of the position pipelines in double precision, and the
// ecliptic precession of many positions between the same two dates.
//
// The double routines' rounding (some 1e-16 of a turn) stays far below what
// the theories deliver, and they cost a fraction of the long double ones.
// Inputs are valid numbers.
#pragma once

#include <cmath>

#include "foundation/mymath.h"
#include "foundation/precession.h"

inline void fastSinCos(long double x, long double& sine, long double& cosine) {
  double s, c;
  sincos(static_cast<double>(x), &s, &c);
  sine = s;
  cosine = c;
}
inline long double fastAtan2(long double y, long double x) {
  return atan2(static_cast<double>(y), static_cast<double>(x));
}
inline long double fastAsin(long double x) {
  const double d = static_cast<double>(x);
  return asin(d > 1 ? 1.0 : d < -1 ? -1.0 : d);
}

// The precession angles from the ecliptic and equinox of `from` to those of
// `to` and the sine and cosine of the inclination, computed once; each
// position then turns as precessEcliptic turns it, in double trigonometry.
struct FastEclipticPrecession {
  long double from = MYLONGDOUBLERROR, to = MYLONGDOUBLERROR;
  long double node = 0, inclination = 0, general = 0;
  long double sinInclination = 0, cosInclination = 1;
  bool valid = false;  // the three angles are valid numbers

  FastEclipticPrecession() = default;
  FastEclipticPrecession(long double jd0, long double jd1) : from(jd0), to(jd1) {
    eclipticPrecessionAngles(&from, &to, &node, &inclination, &general);
    valid = isValid(node) && isValid(inclination) && isValid(general);
    if (valid) guardedSinCos(inclination, sinInclination, cosInclination);
  }

  // The longitude and latitude at `to` of a valid position of longitude L
  // whose latitude has the sine sinB and cosine cosB (the angles valid).
  void turn(long double L, long double sinB, long double cosB, long double& outL, long double& outB) const {
    long double sinD, cosD;
    fastSinCos(node - L, sinD, cosD);
    const long double A = cosInclination * cosB * sinD - sinInclination * sinB;
    const long double C = sinInclination * cosB * sinD + cosInclination * sinB;
    outL = reduceRadians(node + general - fastAtan2(A, cosB * cosD));
    outB = fastAsin(C);
  }

  // precessEcliptic itself over these angles: what it leaves undefined for
  // invalid angles or an invalid position.
  void viaPrecessEcliptic(long double L, long double B, long double R, long double& outL, long double& outB,
                          long double& outR) const {
    precessEcliptic(&from, &to, &L, &B, &R, &outL, &outB, &outR, &node, &inclination, &general);
  }
};
