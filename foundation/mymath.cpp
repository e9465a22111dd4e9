#include "foundation/mymath.h"

namespace {
// 1/180 and 1/3600 as the long doubles nearest to them.
const long double kOneOver180 = 1.0L / 180.0L;
const long double kOneOver3600 = 1.0L / 3600.0L;
}  // namespace

int boundedInt(long double x) {
  if (x != x) return 0;
  if (x >= kBoundedIntLimit) return kBoundedIntLimit;
  if (x <= -kBoundedIntLimit) return -kBoundedIntLimit;
  return static_cast<int>(x);
}

long double getPi() { return static_cast<long double>(3.141592653589793); }

long double getTwoPi() { return getPi() * 2; }

// Both infinities and a value that is not a number reduce to the invalid
// value: floor(-inf / 2pi) * 2pi taken from -inf is not a number, and a value
// that is not a number never compares equal to anything, not even itself.
long double reduceRadians(long double x) {
  if (!isValid(x)) return MYLONGDOUBLERROR;
  static const long double twoPi = getTwoPi();
  return x - guardedFloor(x / twoPi) * twoPi;
}

// The remainder is exact for every finite x (1e308 keeps its own place in the
// turn). A negative remainder too small to be told from a whole turn once
// 360 is added (-1e-20) is that whole turn: 0, never 360.
long double reduceDegrees(long double x) {
  if (!isValid(x)) return MYLONGDOUBLERROR;
  long double r = fmodl(x, 360.0L);
  if (r < 0) r += 360.0L;
  if (r >= 360.0L) r = 0;
  return r + 0.0L;
}

long double deg2rad(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return (getPi() * kOneOver180) * x;
}

long double rad2deg(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return (180.0L / getPi()) * x;
}

long double arcsec2rad(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return (getPi() * kOneOver180) * (x * kOneOver3600);
}

namespace {
// floorl by rounding at the magnitude 3 * 2^62, where the spacing of long
// doubles is exactly 1: the same result for every x, without the change of
// the x87 rounding mode that makes floorl slow in the series' inner loops.
inline long double floorExact(long double x) {
  constexpr long double kRounder = 13835058055282163712.0L;  // 3 * 2^62
  if (!(fabsl(x) < 4611686018427387904.0L) || x == 0) return floorl(x);  // 2^62
  long double r = (x + kRounder) - kRounder;
  if (r > x) r -= 1;
  return r;
}

long double reduceForTrig(long double x) {
  const long double twoPi = getTwoPi();
  return x - floorExact(x / twoPi) * twoPi;
}

// pi/2 in three parts; the first two have at most 33 significant bits, so
// their products with a whole number of quarter turns up to 4 are exact.
constexpr long double kHalfPi1 = 0x1.921FB544p0L;
constexpr long double kHalfPi2 = 0x4.2D18469p-36L;
constexpr long double kHalfPi3 = 0x8.98CC51701B839A25p-68L;
// Bounds of the quarter turns around 0, pi/2, pi, 3pi/2 and 2pi.
constexpr long double kOctantBounds[5] = {0.785398163397448309616L, 2.35619449019234492885L,
                                          3.92699081698724154808L, 5.49778714378213816731L,
                                          7.06858347057703478654L};

// Brings r in [-pi/4, 9pi/4) into about [-pi/4, pi/4] by whole quarter turns:
// there the run-time library's sine and cosine use no reduction of their own,
// whose multi-word arithmetic otherwise costs more than the functions
// themselves. The quarter is found by comparisons (rounding a long double to
// an integer switches the x87 control word, which is slow). False when r lies
// outside that range or is not a number.
bool toFirstOctant(long double r, long double& y, int& quarter) {
  if (!(r >= -kOctantBounds[0])) return false;
  int q = 0;
  while (r >= kOctantBounds[q])
    if (++q == 5) return false;
  const long double lq = q;
  y = ((r - lq * kHalfPi1) - lq * kHalfPi2) - lq * kHalfPi3;
  quarter = q & 3;
  return true;
}

long double sineOfReduced(long double r) {
  long double y;
  int quarter;
  if (!toFirstOctant(r, y, quarter)) return sinl(r);
  switch (quarter) {
    case 0: return sinl(y);
    case 1: return cosl(y);
    case 2: return -sinl(y);
    default: return -cosl(y);
  }
}

long double cosineOfReduced(long double r) {
  long double y;
  int quarter;
  if (!toFirstOctant(r, y, quarter)) return cosl(r);
  switch (quarter) {
    case 0: return cosl(y);
    case 1: return -sinl(y);
    case 2: return -cosl(y);
    default: return sinl(y);
  }
}
}  // namespace

long double guardedSin(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return sineOfReduced(reduceForTrig(x));
}

long double guardedCos(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return cosineOfReduced(reduceForTrig(x));
}

long double guardedTan(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return tanl(reduceForTrig(x));
}

long double guardedAtan2(long double y, long double x) {
  if (isError(y) || isError(x)) return MYLONGDOUBLERROR;
  return atan2l(y, x);
}

long double guardedAtan(long double x) { return guardedAtan2(x, 1.0L); }

long double guardedAcos(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  static const long double pi = getPi();
  if (x == 1.0L) return 0.0L;
  if (x == -1.0L) return pi;
  if (x == 0.0L) return pi * 0.5L;
  if (x < -1.0L || x > 1.0L) return MYLONGDOUBLERROR;
  return guardedAtan2(sqrtl(1.0L - x * x), x);
}

long double guardedAsin(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  static const long double pi = getPi();
  if (x == 1.0L) return pi * 0.5L;
  if (x == -1.0L) return -pi * 0.5L;
  if (x == 0.0L) return 0.0L;
  if (x < -1.0L || x > 1.0L) return MYLONGDOUBLERROR;
  return guardedAtan2(x, sqrtl(1.0L - x * x));
}

void guardedSinCos(long double x, long double& sine, long double& cosine) {
  if (isError(x)) {
    sine = cosine = MYLONGDOUBLERROR;
    return;
  }
  if (isNA(x)) {
    sine = cosine = -MYLONGDOUBLERROR;
    return;
  }
  const long double r = reduceForTrig(x);
  sine = sineOfReduced(r);
  cosine = cosineOfReduced(r);
}

long double guardedFloor(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return floorExact(x);
}

long double guardedCeil(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return ceill(x);
}

long double guardedFabs(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return fabsl(x);
}

long double guardedSqrt(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return sqrtl(x);
}

long double guardedFmod(long double a, long double b) {
  if (isError(a) || isError(b)) return MYLONGDOUBLERROR;
  return fmodl(a, b);
}

long double truncateTowardZero(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  return x >= 0 ? guardedFloor(x) : -guardedFloor(-x);
}

long double roundNearest(long double x) {
  if (isError(x)) return MYLONGDOUBLERROR;
  const long double lo = guardedFloor(x);
  const long double hi = guardedCeil(x);
  return (hi - x < x - lo) ? hi : lo;
}

void intPower(const long double& base, int n, long double& out) {
  out = MYLONGDOUBLERROR;
  if (n == 0) {
    if (base != 0) out = 1;
    return;
  }
  if (n < 0 && base == 0) return;
  out = 1;
  const long long count = n < 0 ? -static_cast<long long>(n) : n;
  for (long long i = 0; i < count; ++i) out = base * out;
  if (n < 0) out = 1 / out;
}

bool splitSexagesimal(long double x, bool& negative, int& whole, signed char& minutes,
                      long double& seconds, int decimals) {
  if (isError(x)) {
    whole = MYINTERROR;
    return false;
  }
  if (x == 0) {
    negative = false;
    whole = 0;
    minutes = 0;
    seconds = 0;
    return true;
  }
  negative = x < 0;
  x = fabsl(x);
  long double s = x * 3600;
  if (decimals >= 0) {
    long double q = 1;
    if (decimals > 0) intPower(10.0L, decimals, q);
    s = roundNearest(s * q) / q;
  }
  const int32_t c = floorToInt(guardedFloor(s));
  if (c == MYINTERROR) {
    // NA, or a total of seconds beyond int32: nothing sensible to split.
    whole = MYINTERROR;
    return false;
  }
  const long double f = s - c;
  whole = c / 3600;
  minutes = static_cast<signed char>((c % 3600) / 60);
  seconds = (c % 60) + f;
  return true;
}

int32_t floorToInt(long double x) {
  if (isError(x)) return MYINTERROR;
  const long double f = guardedFloor(x);
  if (f > -2147483648.0L && f < 2147483647.0L) return static_cast<int32_t>(f);
  return MYINTERROR;
}

int32_t floorFloatToInt(float x) {
  const float f = static_cast<float>(std::floor(static_cast<double>(x)));
  if (!(f < 2147483648.0f) || !(f > -2147483648.0f)) return MYINTERROR;
  return static_cast<int32_t>(f);
}
