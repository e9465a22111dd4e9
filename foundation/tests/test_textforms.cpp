/*
 * Checks the text forms of textforms.h: month and weekday names, angles written and read, and
 * date-hour texts written in short and long form and read back. Writers return mystring, so small
 * helpers turn it into std::string for gtest to compare and print. Angle rows are kept in
 * AngleTextCase tables and run against the shared English language object. Reader tests pair
 * accepted texts with the fields they yield and refused texts with a false result, and one test
 * writes a grid of short texts and reads each one back. A comma-locale fixture checks that writers
 * and readers keep the decimal point.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/tests/commalocale.h"
#include "foundation/textforms.h"

namespace {

// A null text shows as "<null>", which no expected string equals, so a writer that returns null
// fails its comparison with a readable value.
std::string text(const mystring& s) { return s.isNull() ? std::string("<null>") : std::string(s.getText()); }

// angleTextInto fills an out parameter; wrapping it lets each table row compare a plain
// std::string.
std::string angleText(const mylanguage& language, long double magnitude, int unit, int letters, bool negative,
                      int decimals) {
  mystring out;
  angleTextInto(out, language, magnitude, unit, letters, negative, decimals);
  return text(out);
}

// Default-constructed, this is the language every English expectation below is written for.
const mylanguage english;
const mylanguage french(mylanguage::French);

// One English text of an angle and what it must be.
struct AngleTextCase {
  long double magnitude;
  int unit, letters;
  bool negative;
  // Digits after the point of the seconds, or of the number when there is no unit; the carry cases
  // also pass -1, which writes whole seconds.
  int decimals;
  const char* expected;
};

// Taking the array by reference deduces N, so the loop covers every row. The table has no name
// column, so a failure names its row by magnitude and decimals.
template <size_t N>
void expectAngleTexts(const AngleTextCase (&cases)[N]) {
  for (const AngleTextCase& c : cases) {
    EXPECT_EQ(angleText(english, c.magnitude, c.unit, c.letters, c.negative, c.decimals), c.expected)
        << static_cast<double>(c.magnitude) << " " << c.decimals;
  }
}

TEST(Names, MonthsAndWeekdaysInBothLanguages) {
  EXPECT_EQ(text(monthName(english, 1)), "January");
  EXPECT_EQ(text(monthName(english, 12)), "December");
  EXPECT_EQ(text(monthName(french, 2)), "F\xE9vrier");
  EXPECT_EQ(text(monthName(french, 8)), "Ao\xFBt");
  EXPECT_EQ(text(monthName(french, 12)), "D\xE9" "cembre");
  EXPECT_EQ(text(weekdayName(english, 0)), "Sunday");
  EXPECT_EQ(text(weekdayName(french, 6)), "Samedi");
  EXPECT_EQ(text(monthName(mylanguage(3), 5)), "May");  // any other word is English
  for (int bad : {0, 13}) EXPECT_EQ(text(monthName(english, bad)), "???");
  for (int bad : {-1, 7}) EXPECT_EQ(text(weekdayName(french, bad)), "???");
}

TEST(AngleToText, Formats) {
  // Short aliases keep each table row on one line.
  const int D = myangle::Degrees, H = myangle::Hours, R = myangle::Radians, N = myangle::NoUnit;
  const int EW = myangle::EastWest, NS = myangle::NorthSouth, NL = myangle::NoLetters;
  // Worked row: 123.456789 degrees gives 123, then 0.456789 × 60 = 27.40734 minutes, so 27', and
  // 0.40734 × 60 = 24.4404 seconds at 4 decimals. Without letters the text keeps a column for the
  // sign, blank or '-'; with letters, E/W or N/S stands after the text instead. Radians and plain
  // numbers ignore the letters, zero is never written with '-', and a negative magnitude, NaN or
  // MYLONGDOUBLERROR is written as ERROR.
  const AngleTextCase cases[] = {
      {12.5L, D, NL, false, 2, "  12d30'00.00\""},
      {12.5L, D, NL, true, 2, "- 12d30'00.00\""},
      {12.5L, D, EW, true, 2, " 12d30'00.00\" W"},
      {12.5L, D, EW, false, 2, " 12d30'00.00\" E"},
      {5.5L, H, NL, false, 2, " 05h30'00.00\""},
      {5.5L, H, NS, true, 2, "05h30'00.00\" S"},
      {5.5L, H, NS, false, 2, "05h30'00.00\" N"},
      {359.9L, D, NL, false, 2, " 359d54'00.00\""},
      {10.99999L, D, NL, false, 1, "  11d00'00.0\""},
      {0.0125L, D, NL, false, 0, "   0d00'045\""},
      {123.456789L, D, NL, false, 4, " 123d27'24.4404\""},
      {3.14159L, R, NL, false, 2, "03.14"},
      {3.14159L, R, EW, true, 2, "-3.14"},
      {12.5L, N, NS, false, 3, "12.500"},
      {2.5L, N, NL, false, 3, "02.500"},
      {0, N, NL, false, 0, "0"},
      {0, N, NL, true, 0, "0"},
      {-1, D, NL, false, 2, "ERROR"},
      {std::nanl(""), D, NL, false, 2, "ERROR"},
      {MYLONGDOUBLERROR, N, NL, false, 2, "ERROR"},
      {2451401.961234567L, N, NL, false, 9, "2451401.961234567"},  // plain numbers have no range
      {1e6L, D, NL, false, 2, "ERROR"},
      {1, 4, NL, false, 2, "ERROR"},
  };
  expectAngleTexts(cases);
}

TEST(AngleToText, SecondsCarryButNeverToAFullTurn) {
  // Rounded seconds carry into the minutes and units, but an angle below a
  // full turn is written as the last text below it, never as 360 degrees or
  // 24 hours; a full turn and beyond are written as they are.
  const int D = myangle::Degrees, H = myangle::Hours;
  const int EW = myangle::EastWest, NL = myangle::NoLetters;
  // Worked carry: 359.999999 gives 0.999999 × 60 = 59.99994 minutes and 59.9964 seconds, which
  // rounds to 60.00 and would make 360d, so the text stays at 59'59.99. At 719.999999 the angle is
  // already past a full turn, so the carry to 720d is kept. At 179.9999999 E the carry to 180d is
  // kept, because 180 is below a full turn. At 10.99 with -1, 0.99 × 60 = 59.4 minutes, and 0.4 ×
  // 60 gives 24 whole seconds.
  const AngleTextCase cases[] = {
      {359.999999L, D, NL, false, 2, " 359d59'59.99\""},
      {359.9999999L, D, NL, true, 2, "-359d59'59.99\""},
      {359.99999L, D, NL, false, 1, " 359d59'59.9\""},
      {359.9999L, D, NL, false, 0, " 359d59'059\""},
      {359.99999L, D, NL, false, 4, " 359d59'59.9640\""},
      {23.99999999L, H, NL, false, 2, " 23h59'59.99\""},
      {23.99999999L, H, EW, true, 2, "23h59'59.99\" W"},
      {360, D, NL, false, 2, " 360d00'00.00\""},
      {24, H, NL, false, 2, " 24h00'00.00\""},
      {719.999999L, D, NL, false, 2, " 720d00'00.00\""},
      {179.9999999L, D, EW, false, 2, "180d00'00.00\" E"},
      {10.999999L, D, NL, false, 2, "  11d00'00.00\""},
      // Without decimals the seconds are whole and carry too.
      {10.9999L, D, NL, false, -1, "  11d00'0\""},
      {10.99L, D, NL, false, -1, "  10d59'24\""},
      {359.9999L, D, NL, false, -1, " 359d59'59\""},
  };
  expectAngleTexts(cases);
}

// The reader sets the unit from the marks ('d', 'h' or none), sets the letters from N/S or E/W,
// and returns the magnitude as positive. Both a leading '-' and a trailing S or W set negative.
// "181d N" is taken here, although "181d E" is refused below.
TEST(AngleFromText, Parses) {
  const int D = myangle::Degrees, H = myangle::Hours, N = myangle::NoUnit;
  const int EW = myangle::EastWest, NS = myangle::NorthSouth, NL = myangle::NoLetters;
  struct Case {
    const char* text;
    int unit, letters;
    long double magnitude;
    bool negative;
  } cases[] = {
      {"12d30'15.5\" W", D, EW, 12 + 30 / 60.0L + 15.5L / 3600, true},
      {"-3h20", H, NL, 3 + 20 / 60.0L, true},
      {"12.5", N, NL, 12.5L, false},
      {"181d N", D, NS, 181, false},
      {"10d S", D, NS, 10, true},
      {"-10d", D, NL, 10, true},
      {"12h W", H, EW, 12, true},
      {"180d E", D, EW, 180, false},
      {"  45d 30' ", D, NL, 45.5L, false},
      {"5 E", N, EW, 5, false},
      {"1d2'3\"", D, NL, 1 + 2 / 60.0L + 3 / 3600.0L, false},
      // A sign in front, with the blanks a written angle has after it.
      {"-  3d30'00.00\"", D, NL, 3.5L, true},
      {"- 5", N, NL, 5, true},
      {"+5d", D, NL, 5, false},
      {"48d 51' 12\" N", D, NS, 48 + 51 / 60.0L + 12 / 3600.0L, false},
  };
  for (const Case& c : cases) {
    int unit = -1, letters = -1;
    long double magnitude = 0;
    bool negative = false;
    // ASSERT stops the test at the first refusal, so the field checks after it never read values
    // the reader left unset.
    ASSERT_TRUE(angleFromText(english, c.text, unit, letters, magnitude, negative)) << c.text;
    EXPECT_EQ(unit, c.unit) << c.text;
    EXPECT_EQ(letters, c.letters) << c.text;
    // Both sides are cast to double, and for magnitudes of 8 and above the 1e-15 margin is under
    // one double step, so those rows must round to the same double.
    EXPECT_NEAR(static_cast<double>(magnitude), static_cast<double>(c.magnitude), 1e-15) << c.text;
    EXPECT_EQ(negative, c.negative) << c.text;
  }
}

TEST(AngleFromText, Refuses) {
  const char* bad[] = {
      "181d E",        // East/West beyond 180 degrees
      "13h W",         // beyond 12 hours
      "-10d W",        // a sign and a letter
      "10d30'15\"x",   // text after the second mark
      "10d60'",        // minutes
      "10d5'60\"",     // seconds
      "10d5'-1\"",
      "d30'",          // no units
      "abc",
      "",
      "   ",
      "1.5d",
      // A sign more than once, or inside the angle; a blank inside a number.
      "--5",
      "--48d",
      "-4-8d",
      "4-8d",
      "-5-3d",
      "-1-2h",
      "5d+3'",
      "5d3'+2\"",
      "+5d N",
      "+-5d",
      "- -5d",
      "1 2d",
      "1 2",
      "5d3 0'",
      "5d30'1 2\"",
      "5d30'12. 5\"",
  };
  for (const char* t : bad) {
    // The outputs are left uninitialised because only the false result is checked.
    int unit, letters;
    long double magnitude;
    bool negative;
    EXPECT_FALSE(angleFromText(english, t, unit, letters, magnitude, negative)) << t;
  }
  int unit, letters;
  long double magnitude;
  bool negative;
  // A null text pointer is refused rather than read.
  EXPECT_FALSE(angleFromText(english, nullptr, unit, letters, magnitude, negative));
}

TEST(DateHourShortText, Formats) {
  // Argument order is day, month, year, hour, minute, seconds, then the Julian flag, which picks
  // JD over GD. The year takes four characters including its sign, so 5 gives 0005 and -5 gives
  // -005.
  EXPECT_EQ(text(dateHourShortText(english, 1, 1, 2000, 12, 0, 0, false)), "2000-01-01 12:00:00.00 GD");
  EXPECT_EQ(text(dateHourShortText(english, 1, 3, -100, 0, 0, 0, true)), "-100-03-01 00:00:00.00 JD");
  EXPECT_EQ(text(dateHourShortText(french, 9, 8, 5, 7, 6, 5.5L, true)), "0005-08-09 07:06:05.50 JD");
  EXPECT_EQ(text(dateHourShortText(english, 9, 8, -5, 23, 59, 59.99L, true)), "-005-08-09 23:59:59.99 JD");
}

TEST(DateHourLongText, EnglishAndFrench) {
  // Arguments are weekday (0 is Sunday), day, month, year, then the time. English writes the month
  // before the day with a comma; French writes the day first. Hours and minutes are unpadded, and
  // seconds are padded to five characters with a blank.
  EXPECT_EQ(text(dateHourLongText(english, 6, 1, 1, 2000, 12, 0, 0, false)),
            "Saturday January 1, 2000 12h0' 0.00\" GD");
  EXPECT_EQ(text(dateHourLongText(french, 6, 1, 1, 2000, 12, 0, 0, false)),
            "Samedi 1 Janvier 2000 12h0' 0.00\" GD");
  // A Julian year of 0 or below also gets its B.C. year, 1 − year: -99 gives 100 and 0 gives 1.
  EXPECT_EQ(text(dateHourLongText(english, 3, 15, 3, -99, 6, 5, 30.25L, true)),
            "Wednesday March 15, -99 6h5'30.25\" JD (100 B.C.)");
  EXPECT_EQ(text(dateHourLongText(french, 3, 15, 2, -99, 6, 5, 30.25L, true)),
            "Mercredi 15 F\xE9vrier -99 6h5'30.25\" JD (100 avant J.C.)");
  EXPECT_EQ(text(dateHourLongText(english, 0, 1, 1, 0, 0, 0, 0, true)),
            "Sunday January 1, 0 0h0' 0.00\" JD (1 B.C.)");
  EXPECT_EQ(text(dateHourLongText(english, 9, 1, 13, 1, 0, 0, 0, true)),
            "??? ??? 1, 1 0h0' 0.00\" JD");
}

struct ParsedDate {
  // Fields are in calendar order, unlike the reader's day-first argument order, which readDate
  // maps.
  int year, month, day, hour, minute;
  long double seconds;
  bool julian;
};

// The reader of a date-hour text, its parts into `p`.
bool readDate(const mystring& text, ParsedDate& p) {
  // The fields are passed in the reader's order: day, month, year, hour, minute, seconds, then the
  // calendar flag.
  return dateHourFromText(english, text, p.day, p.month, p.year, p.hour, p.minute, p.seconds, p.julian);
}

TEST(DateHourFromText, Parses) {
  struct Case {
    const char* text;
    ParsedDate expected;
  } cases[] = {
      {"2000-01-01", {2000, 1, 1, 0, 0, 0, false}},
      {"1582-10-14", {1582, 10, 14, 0, 0, 0, true}},
      {"1582-10-15", {1582, 10, 15, 0, 0, 0, false}},
      {"1582-09-30", {1582, 9, 30, 0, 0, 0, true}},
      {"-44-03-15 12", {-44, 3, 15, 12, 0, 0, true}},
      {"2000-01-01 JD", {2000, 1, 1, 0, 0, 0, true}},
      {"1000-01-01 JD", {1000, 1, 1, 0, 0, 0, true}},
      {"+2000-01-01", {2000, 1, 1, 0, 0, 0, false}},
      {"-005-07-08 01:02:03.5 JD", {-5, 7, 8, 1, 2, 3.5L, true}},
      {"-134-01-21 00:00:00.00 JD", {-134, 1, 21, 0, 0, 0, true}},
      {"222-03-13 15:19:32.89 JD", {222, 3, 13, 15, 19, 32.89L, true}},
      {"390-03-21", {390, 3, 21, 0, 0, 0, true}},
      {"2000-01-01   12:00  GD", {2000, 1, 1, 12, 0, 0, false}},
      {"1000-01-01 GD", {1000, 1, 1, 0, 0, 0, false}},
      {"-5-01-01 GD", {-5, 1, 1, 0, 0, 0, false}},
      {"2000-02-29", {2000, 2, 29, 0, 0, 0, false}},
      {"1900-02-29 JD", {1900, 2, 29, 0, 0, 0, true}},
      {"1500-02-29", {1500, 2, 29, 0, 0, 0, true}},
      {"-4-02-29", {-4, 2, 29, 0, 0, 0, true}},
      {"-400-02-29 GD", {-400, 2, 29, 0, 0, 0, false}},
      {"  2000-01-01 12:30:15.25  ", {2000, 1, 1, 12, 30, 15.25L, false}},
      {"2000-1-2 3:4", {2000, 1, 2, 3, 4, 0, false}},
      {"0-12-31 23:59:59.99", {0, 12, 31, 23, 59, 59.99L, true}},
  };
  for (const Case& c : cases) {
    ParsedDate p{};
    ASSERT_TRUE(readDate(mystring(c.text), p)) << c.text;
    EXPECT_EQ(p.year, c.expected.year) << c.text;
    EXPECT_EQ(p.month, c.expected.month) << c.text;
    EXPECT_EQ(p.day, c.expected.day) << c.text;
    EXPECT_EQ(p.hour, c.expected.hour) << c.text;
    EXPECT_EQ(p.minute, c.expected.minute) << c.text;
    // Seconds are compared exactly, so "32.89" must read as the same long double as the literal
    // 32.89L.
    EXPECT_EQ(p.seconds, c.expected.seconds) << c.text;
    EXPECT_EQ(p.julian, c.expected.julian) << c.text;
  }
}

TEST(DateHourFromText, Refuses) {
  // The refusals include the first value past each field, 24 for hours and 60 for minutes and
  // seconds; days past a month's end; and leap days the chosen calendar lacks, such as 1900-02-29
  // unmarked (Gregorian) and -3-02-29 (Julian).
  for (const char* t : {"2000-13-01", "2000-00-01", "2000-01-32", "2000-01-00", "2000-01",
                        "2000", "", "   ", "abcd-01-01", "2000-01-01 24:00", "2000-01-01 12:60",
                        "2000-01-01 12:30:60", "2000-01-01 12:30:-1", "2000-01-01 x",
                        "2000-01-01 12:30:1e5", "1990-02-31", "1991-02-29", "2000-02-30",
                        "1900-02-29 GD", "1900-02-29", "2001-04-31", "2001-06-31", "2001-09-31",
                        "2001-11-31", "-3-02-29", "-100-02-29 GD", "1500-02-29 GD"}) {
    ParsedDate p{};
    EXPECT_FALSE(readDate(mystring(t), p)) << t;
  }
  ParsedDate p{};
  // A default-constructed text is refused.
  EXPECT_FALSE(readDate(mystring(), p));
}

// The one rule of a date-hour text: one sign in front of the year, digits
// only between the separators, a separator never left without its number,
// the calendar mark once, last, after a blank. Each text below is refused,
// the ones that were once read as another date first.
TEST(DateHourFromText, TakesOneFormOnly) {
  // A tab is written both escaped and literally, and both spellings are refused where a blank
  // would be taken.
  const char* const hostile[] = {
      // The calendar mark anywhere but last, or twice.
      "20JD00-01-01 12:00:00", "20JD00-01-01 12:00:00.00", "2000-0GD1-01", "2000-01-01 1JD2:00",
      "JD 2000-01-01", "GD2000-01-01", "2000-01-01 GD GD", "2000-01-01 JD GD", "2000-01-01 12:00 GD JD",
      "2000-01-01JD", "2000-01-01 12:00JD", "2000-01-01 jd", "2000-01-01 gd", "2000-01-01 J D",
      // More than one sign, a sign apart from its year, a sign elsewhere.
      "----2000-01-01", "--2000-01-01", "- 2000-01-01", "-+2000-01-01", "+-2000-01-01", "++2000-01-01",
      "2000--01-01", "2000-+1-01", "2000-01--1", "2000-01-+1", "2000-01-01 +12:00", "2000-01-01 -1:00",
      "2000-01-01 12:+5", "2000-01-01 12:-5", "2000-01-01 12:00:-0", "2000-01-01 12:00:+5",
      // A separator without its number, or one too many.
      "2000-01-01 12::", "2000-01-01 12:", "2000-01-01 12:00:", "2000-01-01 :00", "2000-01-01 12::00",
      "2000-01-", "-01-01", "2000--01", "2000-01-01-", "2000-01-01 12:00:00:00", "2000-01-01-12",
      // Blanks, letters or other marks inside a number or between its parts.
      "2000 -01-01", "2000- 01-01", "2000-01 -01", "2 000-01-01", "2000-01-01 1 2:00", "2000-01-01 12 :00",
      "2000-01-01 12: 00", "2000-01-01 12:00: 05", "2000-01-01 12:00:05 .5", "2000-01-01 12:00:05. 5",
      "2000-01-01 12:00:05.", "2000-01-01 12:00:.5", "2000-01-01 12:00:5,5", "2000-01-01 12:00:1e1",
      "2000-01-01 12h00", "2000-01-01 12.5", "2000-01-01 0x1", "0x7D0-01-01", "2000-1e0-01", "2000-01-01x",
      "2000-01-01 12:00 x", "2000/01/01", "2000-01-01T12:00", "2000-01-01\t12:00", "2000-01-01	12:00",
      "	2000-01-01", "2000-01-01 12:00:00 UT", "2000-01-01 12:00:00.00GD"};
  for (const char* t : hostile) {
    ParsedDate p{};
    EXPECT_FALSE(readDate(mystring(t), p)) << t;
  }
}

// What the short text writes, the reader reads back, field for field: a
// grid of years either side of 0, both calendars, hours at the ends of the
// day and seconds with their hundredths.
TEST(DateHourFromText, ReadsEveryShortTextBack) {
  // The years cross 0 and reach both ends of the short form's widths, from -4999 to 32767; Feb 28
  // exists in every year of both calendars.
  const int years[] = {-4999, -1000, -134, -100, -99, -5, -1, 0, 1, 5, 99, 222, 999, 1582, 2000, 5000, 32767};
  const struct {
    int month, day, hour, minute;
    long double seconds;
  } moments[] = {{1, 1, 0, 0, 0}, {2, 28, 23, 59, 59.99L}, {10, 14, 12, 30, 15.25L}, {12, 31, 7, 5, 0.01L}};
  for (const int year : years)
    for (const auto& m : moments)
      for (const bool julian : {false, true}) {
        // The short text always carries its mark, so the calendar read back comes from the mark,
        // not from the date.
        const mystring text = dateHourShortText(english, m.day, m.month, year, m.hour, m.minute, m.seconds, julian);
        ParsedDate p{};
        ASSERT_TRUE(readDate(text, p)) << text.getText();
        EXPECT_EQ(p.year, year) << text.getText();
        EXPECT_EQ(p.month, m.month) << text.getText();
        EXPECT_EQ(p.day, m.day) << text.getText();
        EXPECT_EQ(p.hour, m.hour) << text.getText();
        EXPECT_EQ(p.minute, m.minute) << text.getText();
        // The short text writes hundredths, so a margin of 0.005, half a hundredth, covers its
        // rounding.
        EXPECT_NEAR(static_cast<double>(p.seconds), static_cast<double>(m.seconds), 0.005) << text.getText();
        EXPECT_EQ(p.julian, julian) << text.getText();
      }
}

using TextFormsUnderACommaLocale = CommaLocale;

TEST_F(TextFormsUnderACommaLocale, NumbersKeepTheDecimalPoint) {
  // Under the comma-locale fixture, every number below is still expected with '.', both in what is
  // written and in what is read.
  EXPECT_EQ(angleText(english, 3.25L, myangle::NoUnit, 0, false, 2), "03.25");
  EXPECT_EQ(angleText(english, 12.5L, myangle::Degrees, myangle::EastWest, false, 1),
            " 12d30'00.0\" E");
  EXPECT_EQ(text(dateHourShortText(english, 1, 1, 2000, 12, 0, 5.5L, false)), "2000-01-01 12:00:05.50 GD");
  EXPECT_EQ(text(dateHourLongText(french, 6, 1, 1, 2000, 12, 0, 5.5L, false)),
            "Samedi 1 Janvier 2000 12h0' 5.50\" GD");
  int unit, letters;
  long double magnitude;
  bool negative;
  ASSERT_TRUE(angleFromText(english, "1d0'1.5\"", unit, letters, magnitude, negative));
  EXPECT_NEAR(static_cast<double>(magnitude), 1 + 1.5 / 3600, 1e-15);
  ParsedDate p{};
  ASSERT_TRUE(readDate(mystring("2000-01-01 12:00:05.5"), p));
  EXPECT_EQ(p.seconds, 5.5L);
}

}  // namespace
