/*
 * Tests the number helpers in mymath.h and the 10-byte float and bounded text field codecs in
 * recordbytes.h. The library marks bad values with MYLONGDOUBLERROR (error) and its negation NA,
 * and most tests check how each function passes those markers, NaN, out-of-domain arguments and
 * overflowing results through. The functions under test cover angle reduction, unit conversion,
 * guarded trigonometry, rounding, integer powers, sexagesimal splitting and bounded or floored
 * conversion to int. withinUlp accepts two results that are equal or adjacent long doubles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/mymath.h"
#include "foundation/recordbytes.h"

namespace {

// NA is the negated error value; isNA recognizes it, while isError does not.
const long double NA = -MYLONGDOUBLERROR;

::testing::AssertionResult withinUlp(long double a, long double b) {
  // nextafterl(a, b) == b holds when b is the next long double after a in b's direction, meaning
  // they are one step apart.
  if (a == b || nextafterl(a, b) == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << static_cast<double>(a) << " vs " << static_cast<double>(b);
}

TEST(InvalidValues, ErrorNaAndNan) {
  EXPECT_TRUE(isError(MYLONGDOUBLERROR));
  EXPECT_TRUE(isError(std::nanl("")));
  EXPECT_FALSE(isError(NA));
  EXPECT_TRUE(isNA(NA));
  EXPECT_FALSE(isValid(NA));
  EXPECT_TRUE(isValid(0.0L));
  EXPECT_EQ(MYINTERROR, -2147483646);
}

TEST(Pi, IsTheDoubleNearestPi) {
  // getPi is the double M_PI widened to long double, not the closer long double pi; the next check
  // shows the two differ.
  EXPECT_EQ(getPi(), static_cast<long double>(M_PI));
  EXPECT_NE(getPi(), 3.14159265358979323846264338327950288L);
  EXPECT_EQ(getTwoPi(), getPi() * 2);
}

TEST(Reductions, DegreesAndRadians) {
  // -10 gets one turn added, giving 350; 720 is two whole turns, giving 0.
  EXPECT_EQ(reduceDegrees(-10), 350);
  EXPECT_EQ(reduceDegrees(720), 0);
  EXPECT_TRUE(isError(reduceDegrees(MYLONGDOUBLERROR)));
  // Both infinities and a value that is not a number reduce to ERROR: never to
  // a value that is not a number, which compares equal to nothing.
  for (long double bad : {MYLONGDOUBLERROR, NA, std::nanl("")}) {
    EXPECT_EQ(reduceDegrees(bad), MYLONGDOUBLERROR);
    EXPECT_EQ(reduceRadians(bad), MYLONGDOUBLERROR);
  }
  EXPECT_NEAR(static_cast<double>(reduceRadians(-getPi())), static_cast<double>(getPi()), 1e-18);
}

// Every finite number of degrees lands in [0, 360), at its exact place in the
// turn: a tiny negative one is the turn's start, a huge one keeps its
// remainder (the double 1e308 is an integer; its remainder by 360 is 296).
TEST(Reductions, DegreesStayBelowAWholeTurnAtTheirExactPlace) {
  const struct {
    long double in;
    long double out;
  } cases[] = {
      {-1e-20L, 0},       {-0.0L, 0},          {360, 0},          {-360, 0},
      {1e308, 296},       {-1e308, 64},        {1e300, 0},        {359.5L, 359.5L},
      {720 - 0x1p-53L, 360 - 0x1p-53L},
  };
  // -1e308 gives 64 because 360 - 296 = 64. 720 - 2^-53 loses two turns and must stay just below
  // 360, not round up to it.
  for (const auto& c : cases) {
    const long double r = reduceDegrees(c.in);
    EXPECT_EQ(r, c.out) << static_cast<double>(c.in);
    EXPECT_TRUE(r >= 0 && r < 360) << static_cast<double>(c.in);
    // The sign check rejects -0, so inputs such as -0.0 and -360 must give +0.
    EXPECT_FALSE(std::signbit(r)) << static_cast<double>(c.in);
  }
}

TEST(BoundedInt, TruncatesAndHoldsEveryValueWithinTheBound) {
  const struct {
    long double in;
    int out;
  } cases[] = {{0, 0},         {2.9L, 2},          {-2.9L, -2},
               {1e30L, kBoundedIntLimit},          {-1e30L, -kBoundedIntLimit},
               {MYLONGDOUBLERROR, kBoundedIntLimit}, {NA, -kBoundedIntLimit},
               {std::nanl(""), 0}, {kBoundedIntLimit - 0.5L, kBoundedIntLimit - 1}};
  // Values truncate toward zero and clamp to ±kBoundedIntLimit. Error maps to +limit, NA to -limit
  // and NaN to 0, and limit - 0.5 gives limit - 1, not the limit.
  for (const auto& c : cases) EXPECT_EQ(boundedInt(c.in), c.out) << static_cast<double>(c.in);
}

TEST(Conversions, WithinOneUlp) {
  EXPECT_TRUE(withinUlp(deg2rad(180), getPi()));
  EXPECT_TRUE(withinUlp(rad2deg(getPi()), 180));
  EXPECT_TRUE(withinUlp(arcsec2rad(3600), deg2rad(1)));
  EXPECT_TRUE(isNA(deg2rad(NA)));
  EXPECT_TRUE(isError(rad2deg(MYLONGDOUBLERROR)));
}

TEST(Trigonometry, DomainsAndExactValues) {
  // Arguments just outside [-1, 1] give the error value rather than NaN.
  EXPECT_TRUE(isError(guardedAcos(1.0000001L)));
  EXPECT_TRUE(isError(guardedAsin(-1.5L)));
  EXPECT_EQ(guardedAcos(0), getPi() * 0.5L);
  EXPECT_EQ(guardedAcos(1), 0);
  EXPECT_EQ(guardedAcos(-1), getPi());
  EXPECT_EQ(guardedAsin(-1), -getPi() * 0.5L);
  EXPECT_NEAR(static_cast<double>(guardedAsin(0.5L)), M_PI / 6, 1e-15);
  long double s = 0, c = 0;
  // guardedSinCos puts the input's marker into both outputs, while guardedSin on NA gives NaN, as
  // checked below.
  guardedSinCos(NA, s, c);
  EXPECT_TRUE(isNA(s));
  EXPECT_TRUE(isNA(c));
  guardedSinCos(MYLONGDOUBLERROR, s, c);
  EXPECT_TRUE(isError(s));
  EXPECT_TRUE(isError(c));
  EXPECT_TRUE(std::isnan(guardedSin(NA)));
  EXPECT_TRUE(isError(guardedAtan2(1, MYLONGDOUBLERROR)));
}

TEST(Rounding, TiesGoToTheFloor) {
  struct Case { long double in, out; };
  // Halves go down: 0.5 gives 0, -0.5 gives -1, 2.5 gives 2 and -2.5 gives -3; other values round
  // to the nearest integer.
  for (const Case& t : {Case{0.5L, 0}, Case{1.5L, 1}, Case{-0.5L, -1}, Case{2.5L, 2},
                        Case{-2.5L, -3}, Case{2.6L, 3}, Case{-2.4L, -2}}) {
    EXPECT_EQ(roundNearest(t.in), t.out) << static_cast<double>(t.in);
  }
  EXPECT_EQ(truncateTowardZero(-2.7L), -2);
  EXPECT_EQ(truncateTowardZero(2.7L), 2);
}

TEST(IntPower, Cases) {
  struct Case { long double base; int n; long double out; };
  // A negative power is a reciprocal (2^-2 = 0.25). A zero base with n of 0 or below gives the
  // error value, while any other base to the power 0 is 1.
  for (const Case& t : {Case{2, -2, 0.25L}, Case{0, 3, 0}, Case{0, 0, MYLONGDOUBLERROR},
                        Case{0, -1, MYLONGDOUBLERROR}, Case{10, 3, 1000}, Case{-2, 0, 1}}) {
    long double out = 0;
    // The result comes back through the out parameter; the return value is not checked here.
    intPower(t.base, t.n, out);
    EXPECT_EQ(out, t.out) << static_cast<double>(t.base) << "^" << t.n;
  }
}

TEST(SplitSexagesimal, CarriesReachUnits) {
  struct Case { long double x; int decimals; bool neg; int whole; int minutes; double seconds; };
  // 23.99999 with 2 decimals gives 59.9994 minutes, so 59 minutes and 59.964 seconds, shown as
  // 59.96. 23.999999 with 1 decimal rounds its seconds to 60.0, which carries into minutes and
  // then into the whole part, giving 24 0 0. 0.0125 × 3600 gives 45 seconds.
  const Case cases[] = {
      {-12.5L, 0, true, 12, 30, 0},       {23.99999L, 2, false, 23, 59, 59.96},
      {23.999999L, 1, false, 24, 0, 0},   {10.99999L, 1, false, 11, 0, 0},
      {0.0125L, 0, false, 0, 0, 45},      {0, 3, false, 0, 0, 0},
  };
  for (const Case& t : cases) {
    // Every output starts with a wrong value, so each one must be written by the call.
    bool neg = !t.neg;
    int whole = -1;
    signed char minutes = -1;
    long double seconds = -1;
    ASSERT_TRUE(splitSexagesimal(t.x, neg, whole, minutes, seconds, t.decimals));
    EXPECT_EQ(neg, t.neg);
    EXPECT_EQ(whole, t.whole);
    EXPECT_EQ(minutes, t.minutes);
    EXPECT_NEAR(static_cast<double>(seconds), t.seconds, 1e-9) << static_cast<double>(t.x);
  }
  bool neg = false;
  int whole = 0;
  signed char minutes = 5;
  long double seconds = 7;
  // Error input returns false, sets whole to MYINTERROR and leaves minutes as they were.
  EXPECT_FALSE(splitSexagesimal(MYLONGDOUBLERROR, neg, whole, minutes, seconds, 2));
  EXPECT_EQ(whole, MYINTERROR);
  EXPECT_EQ(minutes, 5);
  // NA and totals beyond the int32 range of seconds fail instead of splitting garbage.
  whole = 0;
  EXPECT_FALSE(splitSexagesimal(-MYLONGDOUBLERROR, neg, whole, minutes, seconds, 2));
  EXPECT_EQ(whole, MYINTERROR);
  // 1e9 × 3600 = 3.6e12 seconds, beyond the int32 range.
  EXPECT_FALSE(splitSexagesimal(1e9L, neg, whole, minutes, seconds, 0));
}

TEST(FloorToInt, Bounds) {
  // Flooring goes toward minus infinity. Results that reach 2147483647 or -2147483648 give
  // MYINTERROR instead.
  EXPECT_EQ(floorToInt(-0.5L), -1);
  EXPECT_EQ(floorToInt(2147483646.9L), 2147483646);
  EXPECT_EQ(floorToInt(2147483647.0L), MYINTERROR);
  EXPECT_EQ(floorToInt(-2147483648.0L), MYINTERROR);
  EXPECT_EQ(floorToInt(MYLONGDOUBLERROR), MYINTERROR);
  EXPECT_EQ(floorFloatToInt(2.7f), 2);
  EXPECT_EQ(floorFloatToInt(2147483648.0f), MYINTERROR);
}

TEST(RecordBytes, Float80IsTenBytesLittleEndian) {
  uint8_t buf[16] = {};
  // Writing at offset 3 shows that the offset is honoured and that byte 13, just past the 10
  // bytes, stays untouched. For 1.0 the top significand byte is 0x80 and the exponent bytes are
  // 0xff 0x3f.
  recordbytes::putFloat80(buf, 3, 1.0L);
  const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f};
  EXPECT_EQ(0, memcmp(buf + 3, one, 10));
  EXPECT_EQ(buf[13], 0);
  EXPECT_EQ(recordbytes::getFloat80(buf, 3), 1.0L);
  recordbytes::putFloat80(buf, 0, -MYLONGDOUBLERROR);
  EXPECT_TRUE(isNA(recordbytes::getFloat80(buf, 0)));
}

TEST(RecordBytes, TextFieldsAreBoundedOnRead) {
  uint8_t buf[8];
  memset(buf, 'x', sizeof buf);
  // The buffer has no zero byte, yet a 4-byte field reads back as at most 3 characters. putText
  // likewise cuts "abcdef" to "abc" and puts the zero at byte 3.
  EXPECT_EQ(recordbytes::getText(buf, 0, 4), "xxx");
  recordbytes::putText(buf, 0, 4, "abcdef");
  EXPECT_EQ(recordbytes::getText(buf, 0, 4), "abc");
  EXPECT_EQ(buf[3], 0);
  recordbytes::putI32(buf, 4, -2);
  EXPECT_EQ(recordbytes::getI32(buf, 4), -2);
  // -2 is stored little-endian, so its low byte 0xfe comes first.
  EXPECT_EQ(buf[4], 0xfe);
}

}  // namespace
