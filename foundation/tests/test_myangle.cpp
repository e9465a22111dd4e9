/*
 * Tests myangle, a value that holds a number with a unit (radians, degrees, hours or none), a
 * letter convention, and an error or NA state. The tests move from state and unit getters, through
 * in-place conversion, arithmetic and comparison, to writing and parsing text. They end with the
 * fixed 32-byte stored form that encodeAngle writes and decodeAngle reads. Each TEST builds its
 * own angles, so no state passes between tests. The byteimage helpers build the expected byte
 * images.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/tests/byteimage.h"

namespace {

using byteimage::float80;

// NA is the negated error sentinel. The NA tests expect every getter to return this value, which
// keeps NA apart from the MYLONGDOUBLERROR that the error state returns.
const long double NA = -MYLONGDOUBLERROR;

// A default-constructed angle is in error with no unit. getDegrees reports failure only through
// its bool and still overwrites the out argument with the error sentinel, so callers must test the
// return value.
TEST(Angle, DefaultIsError) {
  myangle a;
  EXPECT_FALSE(a.isValid());
  EXPECT_TRUE(a.isError());
  EXPECT_FALSE(a.isNA());
  EXPECT_TRUE(a.hasNoUnit());
  EXPECT_EQ(a.degrees(), MYLONGDOUBLERROR);
  long double out = 0;
  EXPECT_FALSE(a.getDegrees(out));
  EXPECT_EQ(out, MYLONGDOUBLERROR);
}

// setNA replaces a valid value. Getters then return NA without converting it, and getDegrees fails
// while writing NA into its out argument.
TEST(Angle, NaIsReportedAsNaByEveryGetter) {
  myangle a;
  a.setDegrees(10);
  a.setNA();
  EXPECT_TRUE(a.isNA());
  EXPECT_FALSE(a.isError());
  EXPECT_EQ(a.degrees(), NA);
  EXPECT_EQ(a.radians(), NA);
  EXPECT_EQ(a.hours(), NA);
  long double out = 0;
  EXPECT_FALSE(a.getDegrees(out));
  EXPECT_EQ(out, NA);
}

// A NaN given to a setter is classed as error, not NA, so isNA cannot be used to detect NaN input.
TEST(Angle, NotANumberCountsAsError) {
  myangle a;
  a.setDegrees(std::nanl(""));
  EXPECT_TRUE(a.isError());
  EXPECT_FALSE(a.isNA());
  EXPECT_FALSE(a.isValid());
}

// setNumber stores a value with no unit. rawValue returns it unchanged, but a unit getter such as
// getHours fails and writes the error sentinel, because a bare number has no unit to convert from.
TEST(Angle, PlainNumberHasNoUnit) {
  myangle a;
  a.setNumber(12.5L);
  EXPECT_FALSE(a.isValid());
  EXPECT_FALSE(a.isError());
  EXPECT_EQ(a.rawValue(), 12.5L);
  long double out = 0;
  EXPECT_FALSE(a.getHours(out));
  EXPECT_EQ(out, MYLONGDOUBLERROR);
}

// Each case sets one unit and checks all three getters. For example, 3 hours gives 3*15 = 45
// degrees and 45*pi/180 = pi/4 radians. rawValue stays in the unit that was set, so conversion
// happens on read. The tolerances grow with the size of the expected values.
TEST(Angle, GettersConvertBetweenUnits) {
  const long double pi = getPi();
  struct Case {
    int unit;
    long double value, radians, degrees, hours;
  } cases[] = {
      {myangle::Radians, pi, pi, 180, 12},
      {myangle::Degrees, 90, pi / 2, 90, 6},
      {myangle::Hours, 3, pi / 4, 45, 3},
      {myangle::Degrees, -15, -pi / 12, -15, -1},
  };
  for (const Case& c : cases) {
    myangle a;
    if (c.unit == myangle::Radians) a.setRadians(c.value);
    if (c.unit == myangle::Degrees) a.setDegrees(c.value);
    if (c.unit == myangle::Hours) a.setHours(c.value);
    EXPECT_TRUE(a.isValid());
    EXPECT_NEAR(static_cast<double>(a.radians()), static_cast<double>(c.radians), 1e-15);
    EXPECT_NEAR(static_cast<double>(a.degrees()), static_cast<double>(c.degrees), 1e-13);
    EXPECT_NEAR(static_cast<double>(a.hours()), static_cast<double>(c.hours), 1e-14);
    EXPECT_EQ(a.rawValue(), c.value);
  }
}

// useNorthSouth returns true when it applies a convention, and a later useEastWest returns false.
// Any later value setter resets the convention to NoLetters, so letters must be applied after the
// value.
TEST(Angle, SettersClearTheLetterConvention) {
  myangle a;
  a.setDegrees(10);
  EXPECT_TRUE(a.useNorthSouth());
  EXPECT_FALSE(a.useEastWest());  // an existing convention is kept
  EXPECT_EQ(a.letterConvention(), myangle::NorthSouth);
  a.setDegrees(20);
  EXPECT_EQ(a.letterConvention(), myangle::NoLetters);
}

// The convertTo* methods rewrite the unit and rawValue in place and keep the letter convention: pi
// radians becomes 180 degrees, then 12 hours. Converting a unitless number still returns true but
// leaves the angle in error. Converting NA returns false and keeps NA.
TEST(Angle, ConversionInPlace) {
  myangle a;
  a.setRadians(getPi());
  a.useEastWest();
  EXPECT_TRUE(a.convertToDegrees());
  EXPECT_EQ(a.unit(), myangle::Degrees);
  EXPECT_NEAR(static_cast<double>(a.rawValue()), 180.0, 1e-13);
  EXPECT_EQ(a.letterConvention(), myangle::EastWest);
  EXPECT_TRUE(a.convertToHours());
  EXPECT_EQ(a.unit(), myangle::Hours);
  EXPECT_NEAR(static_cast<double>(a.rawValue()), 12.0, 1e-14);

  myangle plain;
  plain.setNumber(5);
  EXPECT_TRUE(plain.convertToHours());
  EXPECT_TRUE(plain.isError());

  myangle na;
  na.setNA();
  EXPECT_FALSE(na.convertToDegrees());
  EXPECT_TRUE(na.isNA());
}

// += converts the right operand into the left operand's unit, so 1 rad + 90 degrees gives 1 + pi/2
// radians. Mixing an angle with a bare number puts the angle in error but keeps its unit. Two bare
// numbers add plainly.
TEST(Angle, Addition) {
  myangle a;
  a.setRadians(1);
  myangle b;
  b.setDegrees(90);
  a += b;
  EXPECT_EQ(a.unit(), myangle::Radians);
  EXPECT_NEAR(static_cast<double>(a.rawValue()), 1.0 + M_PI / 2, 1e-15);

  myangle ten;
  ten.setDegrees(10);
  myangle number;
  number.setNumber(2);
  ten += number;
  EXPECT_TRUE(ten.isError());
  EXPECT_EQ(ten.unit(), myangle::Degrees);

  myangle n1, n2;
  n1.setNumber(2);
  n2.setNumber(3);
  n1 += n2;
  EXPECT_EQ(n1.rawValue(), 5);

  // NA has no unit: it adds to a plain number only.
  myangle na;
  na.setNA();
  n1 += na;
  EXPECT_TRUE(n1.isNA());
  myangle degrees;
  degrees.setDegrees(1);
  degrees += na;
  EXPECT_TRUE(degrees.isError());
}

// *= scales only valid angles and numbers. Error stays error even with factor -1, which would
// otherwise turn the sentinel into the negated value that NA uses. 2 hours times 1.5 gives
// rawValue 3 in hours.
TEST(Angle, ScalingLeavesErrorAlone) {
  myangle e;
  e *= -1;
  EXPECT_TRUE(e.isError());
  EXPECT_FALSE(e.isNA());
  myangle na;
  na.setNA();
  na *= 2;
  EXPECT_TRUE(na.isNA());
  myangle d;
  d.setHours(2);
  d *= 1.5L;
  EXPECT_EQ(d.rawValue(), 3);
}

// valuesInUnit brings two angles into one unit, so 1 hour becomes 15 degrees. If either angle is
// unitless, it fails and writes the error sentinel into both outputs. When both angles already
// share a unit, it returns the raw values unconverted, whatever unit is asked for.
TEST(Angle, ValuesInUnitAndOrder) {
  myangle h, d, n;
  h.setHours(1);
  d.setDegrees(20);
  n.setNumber(0);
  long double x, y;
  EXPECT_TRUE(myangle::valuesInUnit(h, d, myangle::Degrees, x, y));
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 20);
  EXPECT_FALSE(myangle::valuesInUnit(h, n, myangle::Degrees, x, y));
  EXPECT_EQ(x, MYLONGDOUBLERROR);
  EXPECT_EQ(y, MYLONGDOUBLERROR);
  // Same units: the raw values, whatever unit is asked for.
  myangle d2;
  d2.setDegrees(30);
  EXPECT_TRUE(myangle::valuesInUnit(d, d2, myangle::Hours, x, y));
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);

  EXPECT_TRUE(h < d);   // 1h = 15 degrees
  EXPECT_FALSE(d < h);
  // With no common unit, < is false in both directions, so it does not give a total order over all
  // angles.
  EXPECT_FALSE(h < n);  // no common unit
}

// == also compares unit and letter convention. The same 10 degrees with different letters compare
// unequal, and 10 degrees differs from 10 hours.
TEST(Angle, EqualityComparesEveryField) {
  myangle a, b;
  a.setDegrees(10);
  b.setDegrees(10);
  EXPECT_TRUE(a == b);
  b.useEastWest();
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  myangle c;
  c.setHours(10);
  EXPECT_FALSE(a == c);
}

// Marks a null mystring as <null>, so a null result shows up in failure messages instead of
// comparing like text.
std::string text(const mystring& s) { return s.isNull() ? std::string("<null>") : std::string(s.getText()); }

// toText writes ERROR or NA for invalid states. Under EastWest, a negative value prints unsigned
// with W. Without letters, a '-' precedes the blank-padded width. Radians print as a plain decimal
// with no d/'/" marks, and hours use h in place of d.
TEST(AngleText, InvalidAndValidAngles) {
  myangle a;
  EXPECT_EQ(text(a.toText(2)), "ERROR");
  a.setNA();
  EXPECT_EQ(text(a.toText(2)), "NA");
  a.setDegrees(-15);
  a.useEastWest();
  EXPECT_NEAR(static_cast<double>(a.hours()), -1.0, 1e-18);
  EXPECT_EQ(text(a.toText(2)), " 15d00'00.00\" W");
  a.setDegrees(-15);
  EXPECT_EQ(text(a.toText(0)), "- 15d00'000\"");
  a.setRadians(getPi());
  EXPECT_EQ(text(a.toText(2)), "03.14");
  a.setNumber(-2.5L);
  EXPECT_EQ(text(a.toText(1)), "-2.5");
  a.setHours(23.5L);
  a.useNorthSouth();
  EXPECT_EQ(text(a.toText(1)), "23h30'00.0\" N");
}

// format truncates to the buffer size minus one, so size 5 keeps "  12", and a null buffer fails.
// invalidText writes only for an invalid angle: for a valid angle it returns false and leaves the
// buffer alone, while invalidTextString clears the string to empty. The error text is also cut to
// fit, so 3 bytes give "ER".
TEST(AngleText, BoundedForms) {
  myangle a;
  a.setDegrees(12.5L);
  char buffer[32];
  EXPECT_TRUE(a.format(buffer, sizeof buffer, 2));
  EXPECT_STREQ(buffer, "  12d30'00.00\"");
  EXPECT_TRUE(a.format(buffer, 5, 2));
  EXPECT_STREQ(buffer, "  12");
  EXPECT_FALSE(a.format(nullptr, 5, 2));

  std::strcpy(buffer, "untouched");
  EXPECT_FALSE(a.invalidText(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "untouched");
  mystring s("x");
  EXPECT_FALSE(a.invalidTextString(s));
  EXPECT_EQ(text(s), "");
  a.setNA();
  EXPECT_TRUE(a.invalidText(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "NA");
  EXPECT_TRUE(a.invalidTextString(s));
  EXPECT_EQ(text(s), "NA");
  myangle e;
  EXPECT_TRUE(e.invalidText(buffer, 3));
  EXPECT_STREQ(buffer, "ER");
}

// parse reads d ' " forms with an optional letter, and W makes the value negative: 12d30'15.5" W =
// -(12 + 0.5 + 15.5/3600) degrees. The exact word NA sets NA but returns false. Every other
// failure shown, including ERROR and 181d E, leaves the angle in error with no unit.
TEST(AngleText, Parse) {
  myangle a;
  EXPECT_TRUE(a.parse("12d30'15.5\" W"));
  EXPECT_EQ(a.unit(), myangle::Degrees);
  EXPECT_EQ(a.letterConvention(), myangle::EastWest);
  EXPECT_NEAR(static_cast<double>(a.rawValue()), -(12 + 30 / 60.0 + 15.5 / 3600), 1e-15);

  EXPECT_FALSE(a.parse("NA"));
  EXPECT_TRUE(a.isNA());
  EXPECT_FALSE(a.parse(" NA"));  // not the exact word: read as an angle, and refused
  EXPECT_TRUE(a.isError());
  a.setDegrees(1);
  EXPECT_FALSE(a.parse("ERROR"));
  EXPECT_TRUE(a.isError());
  a.setDegrees(1);
  EXPECT_FALSE(a.parse("181d E"));
  EXPECT_TRUE(a.isError());
  EXPECT_TRUE(a.hasNoUnit());
  EXPECT_FALSE(a.parse(nullptr));

  // parseText takes a mystring. An h marker gives hours, and a bare decimal gives a unitless
  // number.
  EXPECT_TRUE(a.parseText(mystring("-3h20")));
  EXPECT_EQ(a.unit(), myangle::Hours);
  EXPECT_NEAR(static_cast<double>(a.rawValue()), -(3 + 20 / 60.0), 1e-15);
  EXPECT_TRUE(a.parseText(mystring("12.5")));
  EXPECT_TRUE(a.hasNoUnit());
  EXPECT_EQ(a.rawValue(), 12.5L);
}

// Every form the writer makes, in degrees, hours or without unit, with or
// without letters and with any number of decimals (a sign followed by the
// blanks of the width, "-  0d15'00.00\""), reads back.
TEST(AngleText, WrittenFormsReadBack) {
  // Loops over values from both sides of zero, each unit, each letter convention and each decimal
  // count, including -1.
  for (long double degrees : {-179.999L, -75.5L, -0.25L, 0.0L, 0.001L, 12.3456L, 179.5L}) {
    for (int unit : {myangle::Degrees, myangle::Hours, myangle::NoUnit}) {
      for (int letters : {myangle::NoLetters, myangle::EastWest, myangle::NorthSouth}) {
        // Letter conventions apply only to angles with a unit, so unitless combinations are
        // skipped.
        if (unit == myangle::NoUnit && letters != myangle::NoLetters) continue;
        for (int decimals : {-1, 0, 2, 5}) {
          myangle a;
          if (unit == myangle::NoUnit) a.setNumber(degrees);
          else a.setDegrees(degrees);
          // Hours are reached by converting from degrees, so the expected degrees stay the same
          // for every unit.
          if (unit == myangle::Hours) a.convertToHours();
          if (letters == myangle::EastWest) a.useEastWest();
          if (letters == myangle::NorthSouth) a.useNorthSouth();
          myangle b;
          ASSERT_TRUE(b.parseText(a.toText(decimals))) << text(a.toText(decimals));
          EXPECT_EQ(b.unit(), unit) << text(a.toText(decimals));
          EXPECT_EQ(b.letterConvention(), letters);
          // With no unit, writing with 0 or -1 decimals can round by up to 0.5. Otherwise the
          // coarsest rounding is half a second of time in hours, which is 15*0.5/3600, about
          // 0.0021 degrees.
          const long double tolerance = unit == myangle::NoUnit ? 0.5 : 15 * 0.5 / 3600;
          EXPECT_NEAR(static_cast<double>(unit == myangle::NoUnit ? b.rawValue() : b.degrees()),
                      static_cast<double>(degrees), static_cast<double>(tolerance))
              << text(a.toText(decimals));
        }
      }
    }
  }
}

// formatInSign reduces degrees into twelve 30-degree signs, writes the sign index and the text of
// the position inside it. 359.5 gives sign 11 at 29d30', -10 wraps to 350 (sign 11 at 20d), and
// 725 reduces to 5 degrees in sign 0. Values that would round up to a sign boundary are written as
// the last text inside their own sign.
TEST(AngleText, PositionInSign) {
  struct Case {
    long double degrees;
    const char* text;
    int sign;
  } cases[] = {
      {30, "   0d00'00.00\"", 1},  // a multiple of 30 starts the next sign
      {0, "   0d00'00.00\"", 0},
      {359.5L, "  29d30'00.00\"", 11},
      {-10, "  20d00'00.00\"", 11},
      {725, "   5d00'00.00\"", 0},
      // A hair below a sign's end: the last text inside that sign, never 30
      // degrees of it nor 0 of the next.
      {359.9999999L, "  29d59'59.99\"", 11},
      {29.9999999L, "  29d59'59.99\"", 0},
      {119.999999L, "  29d59'59.99\"", 3},
      {std::nextafter(30.0L, 0.0L), "  29d59'59.99\"", 0},
      {std::nextafter(360.0L, 0.0L), "  29d59'59.99\"", 11},
      {-1e-9L, "  29d59'59.99\"", 11},
      {119.99999L, "  29d59'59.96\"", 3},
  };
  for (const Case& c : cases) {
    myangle a;
    a.setDegrees(c.degrees);
    a.useEastWest();
    char buffer[32];
    // The sign starts at an impossible value, so a call that failed to set it shows up.
    signed char sign = -5;
    EXPECT_TRUE(a.formatInSign(buffer, sizeof buffer, 2, sign));
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(sign, c.sign);
  }
  // An hours angle fails, writes ERROR and sets sign to -1. NA writes NA and leaves sign
  // unchanged.
  char buffer[32];
  signed char sign = 4;
  myangle hours;
  hours.setHours(2);
  EXPECT_FALSE(hours.formatInSign(buffer, sizeof buffer, 2, sign));
  EXPECT_STREQ(buffer, "ERROR");
  EXPECT_EQ(sign, -1);
  sign = 4;
  myangle na;
  na.setNA();
  EXPECT_FALSE(na.formatInSign(buffer, sizeof buffer, 2, sign));
  EXPECT_STREQ(buffer, "NA");
  EXPECT_EQ(sign, 4);
}

// splitText fills four strings: whole, minutes, seconds and letter. With no convention, the letter
// is ? and the sign is dropped, so -12.5 splits like 12.5. A unitless number fails and sets all
// four parts to ?.
TEST(AngleText, SplitIntoParts) {
  mystring whole, minutes, seconds, letter;
  myangle a;
  a.setDegrees(-75.5L);
  a.useEastWest();
  EXPECT_TRUE(a.splitText(whole, minutes, seconds, letter, false, 0));
  EXPECT_EQ(text(whole) + "|" + text(minutes) + "|" + text(seconds) + "|" + text(letter), "5|2|0|W");
  a.setDegrees(12.5L);
  a.useNorthSouth();
  EXPECT_TRUE(a.splitText(whole, minutes, seconds, letter, true, 2));
  EXPECT_EQ(text(whole) + "|" + text(minutes) + "|" + text(seconds) + "|" + text(letter), "12|30|0.00|N");
  a.setDegrees(-12.5L);  // no convention: the sign is lost
  EXPECT_TRUE(a.splitText(whole, minutes, seconds, letter, true, 1));
  EXPECT_EQ(text(whole) + "|" + text(minutes) + "|" + text(seconds) + "|" + text(letter), "12|30|0.0|?");
  a.setNumber(3);
  EXPECT_FALSE(a.splitText(whole, minutes, seconds, letter, true, 1));
  EXPECT_EQ(text(whole) + "|" + text(minutes) + "|" + text(seconds) + "|" + text(letter), "?|?|?|?");
}

// Builds an expected 32-byte angle image: a language int32 at offset 0, the float80 value at 8,
// the unit at 20 and the letters at 24. Every other byte equals padding. Encode expectations use
// padding 0, and decode inputs use a nonzero padding to show it is ignored.
std::vector<uint8_t> angleImage(int32_t language, bool negative, uint16_t exponent,
                                uint64_t significand, int32_t unit, int32_t letters,
                                uint8_t padding) {
  std::vector<uint8_t> img(32, padding);
  byteimage::int32(img.data(), language);
  float80(img.data() + 8, negative, exponent, significand);
  byteimage::int32(img.data() + 20, unit);
  byteimage::int32(img.data() + 24, letters);
  return img;
}

// out starts filled with 0xAA, so any byte encodeAngle leaves unwritten breaks the match.
// Setter-built angles carry language word 2. From these cases, degrees store unit 2, hours unit 3
// and EastWest letters 1. Error and NA both store unit 0 and differ only in the sign of the value.
TEST(AngleStoredForm, EncodesTheLayoutWithZeroPadding) {
  EXPECT_EQ(kAngleStoredSize, 32u);
  struct Case {
    myangle angle;
    std::vector<uint8_t> image;
  };
  myangle west;  // -12.5 degrees West: 1.5625 * 2^3
  west.setDegrees(-12.5L);
  west.useEastWest();
  myangle hours;
  hours.setHours(1);
  myangle error, na;
  na.setNA();
  const Case cases[] = {
      {west, angleImage(2, true, 0x4002, 0xC800000000000000ull, 2, 1, 0)},
      {hours, angleImage(2, false, 0x3FFF, 0x8000000000000000ull, 3, 0, 0)},
      {error, angleImage(2, false, 0x7FFF, 0x8000000000000000ull, 0, 0, 0)},
      {na, angleImage(2, true, 0x7FFF, 0x8000000000000000ull, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(32, 0xAA);
    encodeAngle(out.data(), 0, c.angle);
    EXPECT_EQ(out, c.image);
  }
}

// Decoding keeps the stored language word 1, where setters write 2. The decoded angle is therefore
// unequal to an otherwise identical one, and re-encoding reproduces the word while turning the
// 0xEE padding into zeros.
TEST(AngleStoredForm, DecodeIgnoresPaddingAndKeepsTheLanguageWord) {
  const auto img = angleImage(1, false, 0x4005, 0xB400000000000000ull, 2, 2, 0xEE);  // 90
  const myangle a = decodeAngle(img.data(), 0);
  EXPECT_TRUE(a.isValid());
  EXPECT_EQ(a.rawValue(), 90);
  EXPECT_EQ(a.unit(), myangle::Degrees);
  EXPECT_EQ(a.letterConvention(), myangle::NorthSouth);
  myangle english;
  english.setDegrees(90);
  english.useNorthSouth();
  EXPECT_FALSE(a == english);  // the French word travels with the value
  std::vector<uint8_t> again(32);
  encodeAngle(again.data(), 0, a);
  EXPECT_EQ(again, angleImage(1, false, 0x4005, 0xB400000000000000ull, 2, 2, 0));
}

// The offset argument places the 32-byte image inside a larger record. Encoding at offset 8 leaves
// the neighbouring text bytes at 7 and 40 untouched.
TEST(AngleStoredForm, InsideARecordBetweenUnterminatedTextFields) {
  // A record of an 8-byte text field filled to the brim, an angle, then another
  // full text field: the angle is read from its own 32 bytes only.
  std::vector<uint8_t> record(8 + 32 + 8);
  std::memset(record.data(), 'A', 8);
  const auto img = angleImage(2, false, 0x4000, 0xC000000000000000ull, 3, 1, 0);  // 3h
  std::copy(img.begin(), img.end(), record.begin() + 8);
  std::memset(record.data() + 40, 'Z', 8);
  const myangle a = decodeAngle(record.data(), 8);
  EXPECT_EQ(a.rawValue(), 3);
  EXPECT_EQ(a.unit(), myangle::Hours);
  EXPECT_EQ(a.letterConvention(), myangle::EastWest);
  encodeAngle(record.data(), 8, a);
  EXPECT_EQ(record[7], 'A');
  EXPECT_EQ(record[40], 'Z');
}

}  // namespace
