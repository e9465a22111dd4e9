// The one reader of typed angles: a field of each kind takes the letters of
// its own pair only, one letter after the value, its unit mark, and nothing
// after the angle.
#include <gtest/gtest.h>

#include "foundation/myangle.h"
#include "foundation/textforms.h"

namespace {

const mylanguage english;

TEST(AngleOfKind, EachKindTakesItsOwnLettersAndUnits) {
  constexpr AngleReading T = AngleReading::taken, M = AngleReading::malformed, U = AngleReading::noUnit,
                         B = AngleReading::beyondEastWest;
  const struct {
    const char* text;
    AngleReading longitude, latitude, unlettered, zodiac;
  } rows[] = {
      {"10d", T, T, T, T},
      {"-10d30'", T, T, T, T},  // a sign; the range is the field's
      {"1h", T, T, T, M},       // hours are no degrees of the zodiac
      {"10d E", T, M, M, M},
      {"10d W", T, M, M, M},
      {"10dW", T, M, M, M},
      {"10d N", M, T, M, M},
      {"10d S", M, T, M, M},
      {"181d N", M, T, M, M},
      {"181d E", B, M, M, M},
      {"13h W", B, M, M, M},
      {"10", U, U, U, U},
      {"10 E", U, M, M, M},
      {"10 N", M, U, M, M},
      // One letter only, after the value.
      {"E 10d", M, M, M, M},
      {"N 10d", M, M, M, M},
      {"10d E W", M, M, M, M},
      {"10d N S", M, M, M, M},
      {"10d EE", M, M, M, M},
      {"10d E N", M, M, M, M},
      {"10dE30'", M, M, M, M},
      // Text after the angle, exponents, signs with letters.
      {"10d E x", M, M, M, M},
      {"10dx", M, M, M, M},
      {"10d30'15\"x", M, M, M, M},
      {"1e1d", M, M, M, M},
      {"10d30'1e1\"", M, M, M, M},
      {"-10d W", M, M, M, M},
      {"-10d S", M, M, M, M},
      {"", M, M, M, M},
      {"   ", M, M, M, M},
  };
  const AngleKind kinds[] = {AngleKind::longitude, AngleKind::latitude, AngleKind::unlettered,
                             AngleKind::zodiacDegrees};
  for (const auto& row : rows) {
    const AngleReading expected[] = {row.longitude, row.latitude, row.unlettered, row.zodiac};
    for (int k = 0; k < 4; ++k) {
      int unit = -1, letters = -1;
      long double magnitude = -1;
      bool negative = false;
      EXPECT_EQ(angleOfKindFromText(english, kinds[k], row.text, unit, letters, magnitude, negative), expected[k])
          << "\"" << row.text << "\" as kind " << k;
    }
  }
  int unit, letters;
  long double magnitude;
  bool negative;
  EXPECT_EQ(angleOfKindFromText(english, AngleKind::longitude, nullptr, unit, letters, magnitude, negative),
            AngleReading::malformed);
}

// A taken angle keeps its unit and letters; East or West beyond its range
// still gives its parts (the caller says it is off the Earth); anything else
// leaves the angle invalid.
TEST(AngleOfKind, AnAngleTakenKeepsItsUnitAndLetters) {
  myangle a;
  ASSERT_EQ(a.parseAs(AngleKind::latitude, " 48d30'00.00\" S "), AngleReading::taken);
  EXPECT_EQ(a.unit(), myangle::Degrees);
  EXPECT_EQ(a.letterConvention(), myangle::NorthSouth);
  EXPECT_EQ(a.rawValue(), -48.5L);
  ASSERT_EQ(a.parseAs(AngleKind::longitude, "-05h30'"), AngleReading::taken);
  EXPECT_EQ(a.unit(), myangle::Hours);
  EXPECT_EQ(a.letterConvention(), myangle::NoLetters);
  EXPECT_EQ(a.rawValue(), -5.5L);
  EXPECT_EQ(a.parseAs(AngleKind::latitude, "48d W"), AngleReading::malformed);
  EXPECT_FALSE(a.isValid());
  int unit, letters;
  long double magnitude;
  bool negative;
  ASSERT_EQ(angleOfKindFromText(english, AngleKind::longitude, "12h00'01\" W", unit, letters, magnitude, negative),
            AngleReading::beyondEastWest);
  EXPECT_EQ(unit, myangle::Hours);
  EXPECT_TRUE(negative);
  EXPECT_NEAR(static_cast<double>(magnitude), 12 + 1 / 3600.0, 1e-12);
}

}  // namespace
