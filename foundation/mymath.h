// Maths helpers and the invalid values shared by every deliverable.
//
// Korvanta computes in the x87 80-bit long double. A value that could not be
// computed is MYLONGDOUBLERROR (+infinity; a NaN counts as it too); minus
// MYLONGDOUBLERROR (-infinity) means "not available" and is written "NA".
// Every helper here lets the invalid value pass through.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64, "Korvanta needs the x87 80-bit long double (64-bit significand)");

#define MYLONGDOUBLERROR (static_cast<long double>(HUGE_VAL))
#define MYINTERROR (static_cast<int32_t>(0x80000002))

// True when x is not different from MYLONGDOUBLERROR: +infinity or not a number.
inline bool isError(long double x) { return !(x != MYLONGDOUBLERROR) || x != x; }
// True when x is NA (-infinity). Test isError first.
inline bool isNA(long double x) { return x == -MYLONGDOUBLERROR; }
// True when x is a usable number: neither ERROR nor NA.
inline bool isValid(long double x) { return !isError(x) && !isNA(x); }

// A computed value as an int for drawing and listing (coordinates, sizes,
// counts): truncated toward zero and held within +-kBoundedIntLimit, so that
// a value that is huge or infinite gives the bound of its sign and one that
// is not a number gives 0. The limit leaves room for the sum of two.
inline constexpr int kBoundedIntLimit = 1 << 29;
int boundedInt(long double x);

long double getPi();     // the long double holding exactly the double nearest to pi
long double getTwoPi();  // getPi() * 2

long double reduceRadians(long double x);  // into [0, 2pi); ERROR for ERROR, NA and not a number
long double reduceDegrees(long double x);  // into [0, 360); the same
long double deg2rad(long double x);
long double rad2deg(long double x);
long double arcsec2rad(long double x);

long double guardedSin(long double x);
long double guardedCos(long double x);
long double guardedTan(long double x);
long double guardedAtan2(long double y, long double x);
long double guardedAtan(long double x);
long double guardedAcos(long double x);
long double guardedAsin(long double x);
void guardedSinCos(long double x, long double& sine, long double& cosine);
long double guardedFloor(long double x);
long double guardedCeil(long double x);
long double guardedFabs(long double x);
long double guardedSqrt(long double x);
long double guardedFmod(long double a, long double b);

long double truncateTowardZero(long double x);
// The nearer of floor and ceiling; a tie goes to the floor (2.5 -> 2, -2.5 -> -3).
long double roundNearest(long double x);
void intPower(const long double& base, int n, long double& out);
// Splits degrees or hours into units, minutes and seconds, rounding the total
// to `decimals` decimals of a second first (carries reach minutes and units).
bool splitSexagesimal(long double x, bool& negative, int& whole, signed char& minutes,
                      long double& seconds, int decimals);
int32_t floorToInt(long double x);
int32_t floorFloatToInt(float x);
