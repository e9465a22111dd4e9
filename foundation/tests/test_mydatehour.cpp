/*
 * Tests mydatehour, a date and time in the Julian or Gregorian calendar, held as fields together
 * with Julian days in UT and in ET, which differ by Delta T. The tests cover fields to and from
 * Julian days, the switch at the Gregorian start, Delta T from its table and formula, and day
 * arithmetic, calendar changes and ordering. They also cover strict text reading and writing, and
 * the 64-byte stored form. Every failure leaves the sentinel values (year -32768, month -128,
 * MYLONGDOUBLERROR), which the tests check. The CommaLocale fixture and the hostiledates tables
 * come from shared test headers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/mydatehour.h"
#include "foundation/tests/hostiledates.h"
#include "foundation/mymath.h"
#include "foundation/tests/byteimage.h"
#include "foundation/tests/commalocale.h"

namespace {

using byteimage::float80;

// Expected broken-down fields with the calendar flag; julian true means the Julian calendar.
struct Moment {
  int year, month, day, hour, minute;
  double seconds;
  bool julian;
};

// Seconds come out of a Julian day, so they are compared within 1e-9 and not exactly.
void expectFields(const mydatehour& d, const Moment& m) {
  EXPECT_TRUE(d.isValid());
  EXPECT_EQ(d.year(), m.year);
  EXPECT_EQ(d.month(), m.month);
  EXPECT_EQ(d.day(), m.day);
  EXPECT_EQ(d.hour(), m.hour);
  EXPECT_EQ(d.minute(), m.minute);
  EXPECT_NEAR(static_cast<double>(d.seconds()), m.seconds, 1e-9);
  EXPECT_EQ(d.isJulianCalendar(), m.julian);
}

// Textbook Julian days, both ways.
TEST(DateHour, JulianDaysOfKnownDates) {
  // Julian days start at noon, so midnights end in .5. JD 0 is -4712-01-01 noon Julian. Years are
  // astronomical, so -123 is 124 B.C. Weekdays count from Sunday = 0, so Saturday 2000-01-01 is 6.
  struct Case {
    long double jd;
    Moment m;
    int weekday;
  } cases[] = {
      {2299160.5L, {1582, 10, 15, 0, 0, 0, false}, 5},
      {2299159.5L, {1582, 10, 4, 0, 0, 0, true}, 4},
      {2451544.5L, {2000, 1, 1, 0, 0, 0, false}, 6},
      {2451545.0L, {2000, 1, 1, 12, 0, 0, false}, 6},
      {2436116.31L, {1957, 10, 4, 19, 26, 24, false}, 5},
      {1842713.0L, {333, 1, 27, 12, 0, 0, true}, 6},
      {2446822.5L, {1987, 1, 27, 0, 0, 0, false}, 2},
      {2446966.0L, {1987, 6, 19, 12, 0, 0, false}, 5},
      {2447187.5L, {1988, 1, 27, 0, 0, 0, false}, 3},
      {2415020.5L, {1900, 1, 1, 0, 0, 0, false}, 1},
      {2305447.5L, {1600, 1, 1, 0, 0, 0, false}, 6},
      {2305812.5L, {1600, 12, 31, 0, 0, 0, false}, 0},
      {2026871.8L, {837, 4, 10, 7, 12, 0, true}, 2},
      {1676496.5L, {-123, 12, 31, 0, 0, 0, true}, 5},
      {1676497.5L, {-122, 1, 1, 0, 0, 0, true}, 6},
      {1356001.0L, {-1000, 7, 12, 12, 0, 0, true}, 4},
      {1355866.5L, {-1000, 2, 29, 0, 0, 0, true}, 3},
      {1355671.4L, {-1001, 8, 17, 21, 36, 0, true}, 3},
      {0.0L, {-4712, 1, 1, 12, 0, 0, true}, 1},
      // March 1 of the year after a leap year, where the year is a whole number
      // of 365.25 days from the epoch of the formulas.
      {2451238.5L, {1999, 3, 1, 0, 0, 0, false}, 1},
      {2297846.5L, {1579, 3, 1, 0, 0, 0, true}, 0},
  };
  // setJDUT keeps the given JD exactly. The path from fields to JD is checked only within 1e-9,
  // since it goes through floating-point arithmetic.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.jd));
    mydatehour d;
    d.setJDUT(c.jd);
    expectFields(d, c.m);
    EXPECT_EQ(d.weekDay(), c.weekday);
    EXPECT_EQ(d.jdUT(), c.jd);

    mydatehour f;
    ASSERT_TRUE(f.setFields(c.m.year, c.m.month, c.m.day, c.m.hour, c.m.minute, c.m.seconds,
                            c.m.julian));
    EXPECT_NEAR(static_cast<double>(f.jdUT()), static_cast<double>(c.jd), 1e-9);
    EXPECT_EQ(f.weekDay(), c.weekday);
  }
}

// 2299160.5 is Gregorian 1582-10-15. 0.01 day earlier is still the Julian 1582-10-04, at 0.99 day
// = 23h45m36s. Set from ET, the calendar follows the ET value, and UT lies earlier because Delta T
// is positive there.
TEST(DateHour, CalendarSwitchesAtTheGregorianStart) {
  mydatehour d;
  d.setJDUT(2299160.49L);
  expectFields(d, {1582, 10, 4, 23, 45, 36.00, true});
  d.setJDUT(2299160.5L);
  expectFields(d, {1582, 10, 15, 0, 0, 0, false});
  EXPECT_EQ(d.weekDay(), 5);
  // Set from ET, the calendar follows the ET value.
  d.setJDET(2299160.5L);
  EXPECT_FALSE(d.isJulianCalendar());
  EXPECT_LT(d.jdUT(), 2299160.5L);
}

// 2451545.49999999 is less than a millisecond before midnight. Rounding the seconds carries into
// the next day, and the weekday follows (Sunday, 0), while jdUT keeps the exact input.
TEST(DateHour, TimeThatRoundsToMidnightIsTheNextDay) {
  mydatehour d;
  d.setJDUT(2451545.49999999L);
  expectFields(d, {2000, 1, 2, 0, 0, 0, false});
  EXPECT_EQ(d.weekDay(), 0);
  EXPECT_EQ(d.jdUT(), 2451545.49999999L);
  // The last day of a Julian-calendar year before the switch.
  d.setJDUT(2298883.49999999L);  // 1581-12-31 23:59:59.9991
  expectFields(d, {1582, 1, 1, 0, 0, 0, true});
}

// setFields checks the day only against 1..31, so a day past the month's end rolls over:
// 2000-02-31 (leap year) becomes 03-02, and 1999-02-30 also becomes 03-02.
TEST(DateHour, DayIsNotCheckedAgainstTheMonth) {
  mydatehour d;
  ASSERT_TRUE(d.setFields(2000, 2, 31, 0, 0, 0, false));
  expectFields(d, {2000, 3, 2, 0, 0, 0, false});
  ASSERT_TRUE(d.setFields(1999, 2, 30, 6, 0, 0, false));
  expectFields(d, {1999, 3, 2, 6, 0, 0, false});
}

// These cases fall just outside each range: month 1..12, day 1..31, hour 0..23, minute 0..59,
// seconds in [0, 60), plus a year too large and the year sentinel itself. A refused set also wipes
// the earlier valid value to the sentinels.
TEST(DateHour, OutOfRangeFieldsAreRefused) {
  const Moment bad[] = {
      {2000, 0, 1, 0, 0, 0, false},  {2000, 13, 1, 0, 0, 0, false}, {2000, 1, 0, 0, 0, 0, false},
      {2000, 1, 32, 0, 0, 0, false}, {2000, 1, 1, 24, 0, 0, false}, {2000, 1, 1, -1, 0, 0, false},
      {2000, 1, 1, 0, 60, 0, false}, {2000, 1, 1, 0, 0, 60, false}, {2000, 1, 1, 0, 0, -0.01, false},
      {2000, 300, 1, 0, 0, 0, false}, {40000, 1, 1, 0, 0, 0, false}, {-32768, 1, 1, 0, 0, 0, true},
  };
  for (const Moment& m : bad) {
    mydatehour d;
    d.setJDUT(2451545);
    EXPECT_FALSE(d.setFields(m.year, m.month, m.day, m.hour, m.minute, m.seconds, m.julian));
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(d.year(), -32768);
    EXPECT_EQ(d.month(), -128);
    EXPECT_EQ(d.seconds(), MYLONGDOUBLERROR);
    EXPECT_EQ(d.jdUT(), MYLONGDOUBLERROR);
    EXPECT_EQ(d.jdET(), MYLONGDOUBLERROR);
  }
}

TEST(DateHour, InvalidJulianDaysAreRefused) {
  // The error sentinels, NaN and ±1e30 are refused by both setters.
  for (long double jd : {MYLONGDOUBLERROR, -MYLONGDOUBLERROR, std::nanl(""), 1e30L, -1e30L}) {
    mydatehour d;
    d.setJDUT(jd);
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(d.year(), -32768);
    d.setJDET(jd);
    EXPECT_FALSE(d.isValid());
  }
}

// Delta T in seconds: the ET-UT difference in days times 86400.
double deltaTSeconds(const mydatehour& d) {
  return static_cast<double>((d.jdET() - d.jdUT()) * 86400);
}

// Between table rows, Delta T is interpolated linearly, so halfway from 1900 (-2.7 s) to 1902 (0
// s) gives -1.35 s. Before the first row or after the last, a formula is used instead.
TEST(DateHour, DeltaTFromTheTableAndTheFormula) {
  struct Case {
    long double jd;
    double seconds;
  } cases[] = {
      {2415020.5L, -2.7},                      // 1900-01-01: table row
      {2312752.5L, 124},                       // 1620-01-01: first row
      {2458849.5L, 86},                        // 2020-01-01: last row
      {(2415020.5L + 2415750.5L) / 2, -1.35},  // halfway between 1900 (-2.7) and 1902 (0)
      {2451544.5L, 66},                        // 2000-01-01
      {2312751.5L, 195.128578953219},          // 1619-12-31: the formula, far from the table
      {2458850.5L, 99.92128865850277},         // 2020-01-02: the formula again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.jd));
    mydatehour d;
    d.setJDUT(c.jd);
    ASSERT_TRUE(d.isValid());
    EXPECT_NEAR(deltaTSeconds(d), c.seconds, 1e-5);
  }
}

// setJDET keeps the ET exactly and derives UT = ET - Delta T. In 1900, Delta T is -2.7 s, so UT
// lands 2.7 s after midnight.
TEST(DateHour, SetFromEphemerisTime) {
  mydatehour d;
  d.setJDET(2415020.5L);
  EXPECT_EQ(d.jdET(), 2415020.5L);
  EXPECT_NEAR(static_cast<double>((d.jdET() - d.jdUT()) * 86400), -2.7, 1e-5);
  expectFields(d, {1900, 1, 1, 0, 0, 2.70, false});
}

// Switching Delta T off makes ET equal UT while the UT fields stay, and addDays keeps the flag.
// Switching it back on recomputes the original ET.
TEST(DateHour, DeltaTCanBeSwitchedOff) {
  mydatehour d;
  ASSERT_TRUE(d.setFields(1900, 1, 1, 0, 0, 0, false));
  const long double et = d.jdET();
  EXPECT_TRUE(d.setDeltaTOff(true));
  EXPECT_EQ(d.jdET(), d.jdUT());
  EXPECT_EQ(d.hour(), 0);
  d.addDays(1);
  EXPECT_EQ(d.jdET(), d.jdUT());
  d.addDays(-1);
  EXPECT_TRUE(d.setDeltaTOff(false));
  EXPECT_EQ(d.jdET(), et);

  // reset switches it back on; invalidating by a failure does not.
  d.setDeltaTOff(true);
  d.setJDUT(MYLONGDOUBLERROR);
  EXPECT_TRUE(d.isDeltaTOff());
  d.reset();
  EXPECT_FALSE(d.isDeltaTOff());

  // An invalid date-hour only takes the flag.
  mydatehour invalid;
  EXPECT_TRUE(invalid.setDeltaTOff(true));
  EXPECT_FALSE(invalid.isValid());
  invalid.setJDUT(2415020.5L);
  EXPECT_EQ(invalid.jdET(), invalid.jdUT());
}

// Adding days keeps the value's calendar, even across the Gregorian start: Julian 1582-10-01 plus
// 365 stays Julian. + returns a new value, and - gives the difference in days.
TEST(DateHour, AddingDaysKeepsTheCalendar) {
  mydatehour d;
  ASSERT_TRUE(d.setFields(1582, 10, 1, 0, 0, 0, true));
  d += 365;
  expectFields(d, {1583, 10, 1, 0, 0, 0, true});
  const mydatehour later = d + 0.5L;
  expectFields(later, {1583, 10, 1, 12, 0, 0, true});
  EXPECT_EQ(later - d, 0.5L);
}

// switchToGregorian relabels the same JD: Julian 1582-10-04 is Gregorian 10-14, ten days later in
// date. An already Gregorian value returns true, and an invalid one returns false.
TEST(DateHour, SwitchToGregorianKeepsTheMoment) {
  mydatehour d;
  ASSERT_TRUE(d.setFields(1582, 10, 4, 18, 30, 0, true));
  const long double jd = d.jdUT();
  EXPECT_TRUE(d.switchToGregorian());
  expectFields(d, {1582, 10, 14, 18, 30, 0, false});
  EXPECT_EQ(d.jdUT(), jd);
  EXPECT_TRUE(d.switchToGregorian());
  mydatehour invalid;
  EXPECT_FALSE(invalid.switchToGregorian());
}

// Both methods zero the smaller fields within the value's own calendar, here Julian year -44.
TEST(DateHour, StartOfMonthAndYear) {
  mydatehour d;
  ASSERT_TRUE(d.setFields(-44, 3, 15, 12, 30, 15.5, true));
  EXPECT_TRUE(d.startOfMonth());
  expectFields(d, {-44, 3, 1, 0, 0, 0, true});
  ASSERT_TRUE(d.setFields(-44, 3, 15, 12, 30, 15.5, true));
  EXPECT_TRUE(d.startOfYear());
  expectFields(d, {-44, 1, 1, 0, 0, 0, true});
  mydatehour invalid;
  EXPECT_FALSE(invalid.startOfMonth());
  EXPECT_FALSE(invalid.startOfYear());
}

// 6h30m36s = 6 + 30/60 + 36/3600 = 6.51 hours. getDecimalHour fails on a null pointer.
TEST(DateHour, DecimalHour) {
  mydatehour d;
  ASSERT_TRUE(d.setFields(2000, 1, 1, 6, 30, 36, false));
  EXPECT_NEAR(static_cast<double>(d.decimalHour()), 6.51, 1e-15);
  long double h = 0;
  EXPECT_TRUE(d.getDecimalHour(&h));
  EXPECT_EQ(h, d.decimalHour());
  EXPECT_FALSE(d.getDecimalHour(nullptr));
  mydatehour invalid;
  EXPECT_EQ(invalid.decimalHour(), MYLONGDOUBLERROR);
}

// Invalid values compare greater than valid ones and equal to each other. == also compares ET, so
// switching Delta T off makes two values with the same UT unequal.
TEST(DateHour, OrderAndEquality) {
  mydatehour a, b, invalid, invalid2;
  a.setJDUT(2451545);
  b.setJDUT(2451546);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(a <= a);
  EXPECT_TRUE(b >= a);
  EXPECT_TRUE(invalid > b);
  EXPECT_TRUE(invalid == invalid2);
  EXPECT_FALSE(a == b);
  mydatehour c(a);
  EXPECT_TRUE(c == a);
  c.setDeltaTOff(true);  // same UT, other ET
  EXPECT_FALSE(c == a);
  EXPECT_EQ(b - a, 1);
}

// setToNow clears the Delta T off flag and gives a Gregorian date.
TEST(DateHour, NowIsAValidGregorianDate) {
  mydatehour d;
  d.setDeltaTOff(true);
  ASSERT_TRUE(d.setToNow());
  EXPECT_FALSE(d.isJulianCalendar());
  EXPECT_FALSE(d.isDeltaTOff());
  EXPECT_GE(d.year(), 2024);
}

// Fields to Julian day and back, across six thousand years in both calendars.
TEST(DateHour, FieldsRoundTripThroughTheJulianDay) {
  // A fixed seed keeps the run repeatable. Days stop at 28 so every month is valid, and odd
  // iterations use the Julian calendar.
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> year(-3000, 3000), month(1, 12), day(1, 28), hour(0, 23),
      minute(0, 59);
  std::uniform_real_distribution<double> seconds(0, 59.99);
  for (int i = 0; i < 20000; ++i) {
    const Moment m{year(rng), month(rng), day(rng), hour(rng), minute(rng), seconds(rng), (i & 1) != 0};
    mydatehour d;
    ASSERT_TRUE(d.setFields(m.year, m.month, m.day, m.hour, m.minute, m.seconds, m.julian));
    ASSERT_EQ(d.year(), m.year);
    ASSERT_EQ(d.month(), m.month) << m.year << "-" << m.month << "-" << m.day << " " << m.julian;
    ASSERT_EQ(d.day(), m.day);
    // The time is compared as seconds of the day within 5 ms, since the fields pass through a
    // Julian day.
    const double in = m.hour * 3600.0 + m.minute * 60.0 + m.seconds;
    const double out = d.hour() * 3600.0 + d.minute() * 60.0 + static_cast<double>(d.seconds());
    ASSERT_NEAR(out, in, 0.005) << m.year << "-" << m.month << "-" << m.day;

    // The same moment set from its Julian day in its own calendar.
    mydatehour back;
    // setJDUT chooses the calendar from the date. switchToGregorian can only move Julian to
    // Gregorian, so when the other direction would be needed, the comparison is skipped.
    back.setJDUT(d.jdUT());
    if (back.isJulianCalendar() != m.julian) back.switchToGregorian();
    if (back.isJulianCalendar() == m.julian) {
      ASSERT_EQ(back.day(), d.day());
      ASSERT_EQ(back.minute(), d.minute());
      ASSERT_EQ(back.seconds(), d.seconds());
    }
  }
}

std::string text(const mystring& s) { return s.isNull() ? std::string("<null>") : std::string(s.getText()); }

// setFromText reads YYYY-MM-DD with an optional hour, minutes and seconds and a JD or GD mark.
// Without a mark, the calendar follows the written date, so 1582-10-14 is read as Julian, giving
// JD 2299169.5, which is after the switch. 1900-02-29 is accepted only when marked Julian.
TEST(DateHourText, SetFromText) {
  struct Case {
    const char* text;
    Moment m;
    long double jd;
  } cases[] = {
      {"2000-02-29", {2000, 2, 29, 0, 0, 0, false}, 2451603.5L},
      {"1900-02-29 JD", {1900, 2, 29, 0, 0, 0, true}, 2415091.5L},
      {"1582-10-14", {1582, 10, 14, 0, 0, 0, true}, 2299169.5L},  // Julian without a mark
      {"1582-10-15", {1582, 10, 15, 0, 0, 0, false}, 2299160.5L},
      {"1957-10-04 19:26:24", {1957, 10, 4, 19, 26, 24, false}, 2436116.31L},
      {"333-01-27 12", {333, 1, 27, 12, 0, 0, true}, 1842713.0L},
      {"2000-01-01 12:00:00 JD", {2000, 1, 1, 12, 0, 0, true}, 2451558.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    mydatehour d;
    ASSERT_TRUE(d.setFromText(mystring(c.text)));
    EXPECT_NEAR(static_cast<double>(d.jdUT()), static_cast<double>(c.jd), 1e-9);
    expectFields(d, c.m);
  }
  mydatehour d;
  ASSERT_TRUE(d.setFromText(mystring("-44-03-15 12")));
  expectFields(d, {-44, 3, 15, 12, 0, 0, true});

  // A day the month does not have in its calendar is refused, not rolled
  // into the next month.
  for (const char* bad : {"2000-13-01", "", "2000-01-01 24:00", "40000-01-01", "1990-02-31",
                          "1991-02-29", "1900-02-29 GD", "2000-04-31", "0285-02-30 JD",
                          "1990-02-31 10:00:00.00 GD"}) {
    // Each bad text must also invalidate a date-hour that was valid before.
    mydatehour b;
    b.setJDUT(2451545);
    EXPECT_FALSE(b.setFromText(mystring(bad))) << bad;
    EXPECT_FALSE(b.isValid()) << bad;
  }
}

// A date-hour is read by the one rule of its text: each hostile text leaves
// the date-hour invalid (it was once read as another date), each written
// form is read as that moment.
TEST(DateHourText, EveryTextIsReadByTheOneRule) {
  // Hostile texts must fail and invalidate the value. Each accepted text must give noon of
  // 2000-01-01 in its own calendar: JD 2451545 Gregorian, or 2451558 Julian.
  for (const char* text : hostiledates::kHostileDates) {
    mydatehour d;
    d.setJDUT(2451545);
    EXPECT_FALSE(d.setFromText(mystring(text))) << text;
    EXPECT_FALSE(d.isValid()) << text;
  }
  for (const hostiledates::TakenDate& t : hostiledates::kTakenDates) {
    mydatehour d;
    ASSERT_TRUE(d.setFromText(mystring(t.text))) << t.text;
    EXPECT_EQ(d.isJulianCalendar(), t.julian) << t.text;
    EXPECT_NEAR(static_cast<double>(d.jdUT()), t.julian ? 2451558.0 : 2451545.0, 1e-9) << t.text;
  }
}

TEST(DateHourText, AStoredMidnightClosingADayIsWrittenAsTheNextDaysMidnight) {
  // The time-zone files hold ends of days as 24:00, which no setter makes:
  // the stored form of 23:00 with its hour byte raised to 24.
  mydatehour eleven, ten;
  ASSERT_TRUE(eleven.setFields(1992, 3, 29, 23, 0, 0, false));
  ASSERT_TRUE(ten.setFields(1992, 3, 29, 22, 0, 0, false));
  uint8_t stored[kDateHourStoredSize], other[kDateHourStoredSize];
  encodeDateHour(stored, 0, eleven);
  encodeDateHour(other, 0, ten);
  // Finds the hour byte by comparing the 23:00 and 22:00 images, not by assuming its offset. That
  // offset is then reused for the later cases.
  size_t hourAt = 0;
  while (hourAt < kDateHourStoredSize && !(stored[hourAt] == 23 && other[hourAt] == 22)) ++hourAt;
  ASSERT_LT(hourAt, kDateHourStoredSize);
  stored[hourAt] = 24;
  const mydatehour closing = decodeDateHour(stored, 0);
  ASSERT_TRUE(closing.isValid());
  ASSERT_EQ(closing.hour(), 24);

  // Hour 24 is written as midnight of the next day, and that text reads back.
  const mystring text = closing.toText();
  EXPECT_STREQ(text.getText(), "1992-03-30 00:00:00.00 GD");
  mydatehour again;
  EXPECT_TRUE(again.setFromText(text));
  // A 24:00 at the end of a year and of February of a leap year.
  for (const auto& [year, month, day, written] :
       {std::tuple{1999, 12, 31, "2000-01-01 00:00:00.00 GD"}, std::tuple{2000, 2, 28, "2000-02-29 00:00:00.00 GD"}}) {
    mydatehour d;
    ASSERT_TRUE(d.setFields(year, month, day, 23, 0, 0, false));
    encodeDateHour(stored, 0, d);
    stored[hourAt] = 24;
    EXPECT_STREQ(decodeDateHour(stored, 0).toText().getText(), written);
  }
}

// The short form is YYYY-MM-DD hh:mm:ss.ss plus the calendar mark. Seconds round to two decimals
// (03.456 to 03.46), and negative years are padded to three digits after the sign.
TEST(DateHourText, ShortForm) {
  mydatehour d;
  d.setJDUT(2451545);
  EXPECT_EQ(text(d.toText()), "2000-01-01 12:00:00.00 GD");
  d.setJDUT(2299160.49L);
  EXPECT_EQ(text(d.toText()), "1582-10-04 23:45:36.00 JD");
  ASSERT_TRUE(d.setFromText(mystring("-5-07-08 01:02:03.456")));
  EXPECT_EQ(text(d.toText()), "-005-07-08 01:02:03.46 JD");
  ASSERT_TRUE(d.setFromText(mystring("-99-07-08")));
  EXPECT_EQ(text(d.toText()), "-099-07-08 00:00:00.00 JD");
  mydatehour invalid;
  EXPECT_EQ(text(invalid.toText()), "ERROR");
}

// format truncates to the size minus one and succeeds at 11. Size 1 writes an empty string and
// fails, and size 0 leaves the buffer untouched. An invalid value writes ERROR cut to fit, so size
// 4 gives ERR.
TEST(DateHourText, BoundedShortForm) {
  mydatehour d;
  d.setJDUT(2451545);
  char buffer[40];
  EXPECT_TRUE(d.format(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "2000-01-01 12:00:00.00 GD");
  EXPECT_TRUE(d.format(buffer, 11));
  EXPECT_STREQ(buffer, "2000-01-01");
  std::strcpy(buffer, "untouched");
  EXPECT_FALSE(d.format(buffer, 1));
  EXPECT_STREQ(buffer, "");
  std::strcpy(buffer, "untouched");
  EXPECT_FALSE(d.format(buffer, 0));
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_FALSE(d.format(nullptr, 10));
  mydatehour invalid;
  EXPECT_FALSE(invalid.format(buffer, 4));
  EXPECT_STREQ(buffer, "ERR");
}

// The long form names the weekday and month and writes h ' " time with the mark. Negative years
// add the B.C. year, so -99 is 100 B.C. The substr from the first space drops the weekday.
TEST(DateHourText, LongForm) {
  mydatehour d;
  d.setJDUT(2451545);
  EXPECT_EQ(text(d.toLongText()), "Saturday January 1, 2000 12h0' 0.00\" GD");
  ASSERT_TRUE(d.setFromText(mystring("-99-03-15 06:05:30.25")));
  EXPECT_EQ(text(d.toLongText()).substr(text(d.toLongText()).find(' ')),
            " March 15, -99 6h5'30.25\" JD (100 B.C.)");
  mydatehour invalid;
  EXPECT_EQ(text(invalid.toLongText()), "ERROR");
}

// Under the comma-decimal locale fixture, reading and writing still use '.' for seconds.
TEST_F(CommaLocale, DateHourTextKeepsTheDecimalPoint) {
  mydatehour d;
  ASSERT_TRUE(d.setFromText(mystring("2000-01-01 12:00:05.5")));
  EXPECT_EQ(d.seconds(), 5.5L);
  EXPECT_EQ(text(d.toText()), "2000-01-01 12:00:05.50 GD");
  EXPECT_EQ(text(d.toLongText()), "Saturday January 1, 2000 12h0' 5.50\" GD");
}

// Written and read back, across six thousand years in both calendars.
TEST(DateHourText, ShortFormRoundTrip) {
  // Random JDs spread over about six thousand years must give text that reads back to the same
  // text and lands within 5 ms.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jd(625000.5, 2817000.5);  // -3000 .. 3000
  for (int i = 0; i < 5000; ++i) {
    mydatehour d;
    d.setJDUT(jd(rng));
    ASSERT_TRUE(d.isValid());
    mydatehour back;
    ASSERT_TRUE(back.setFromText(d.toText())) << text(d.toText());
    EXPECT_EQ(text(back.toText()), text(d.toText()));
    EXPECT_NEAR(static_cast<double>((back.jdUT() - d.jdUT()) * 86400), 0.0, 0.005);
  }
}

// 2000-01-01 12:00:00.00 Gregorian, Saturday, Delta T off: JD 2451545 in both
// scales (0x256859, 22 bits).
std::vector<uint8_t> noonImage(uint8_t padding, int32_t language) {
  // Layout of the 64-byte image: year as a little-endian 16-bit value at 0, then month, day, hour
  // and minute bytes. Seconds are a float80 at 8. Weekday is at 18, the Julian flag at 19 and the
  // Delta T off flag at 20. The language word is at 24, and the UT and ET Julian days are float80
  // values at 32 and 48.
  std::vector<uint8_t> img(64, padding);
  img[0] = 0xD0;  // 2000
  img[1] = 0x07;
  img[2] = 1;
  img[3] = 1;
  img[4] = 12;
  img[5] = 0;
  float80(img.data() + 8, false, 0, 0);  // 0 seconds
  img[18] = 6;
  img[19] = 0;
  img[20] = 1;
  byteimage::int32(img.data() + 24, language);
  float80(img.data() + 32, false, 0x3FFF + 21, 0x256859ull << 42);
  float80(img.data() + 48, false, 0x3FFF + 21, 0x256859ull << 42);
  return img;
}

// out starts at 0xAA, so any unwritten byte breaks the match. An invalid value stores year -32768
// as the bytes 0x00 0x80, -128 in each byte field, and the error long double in each float field.
TEST(DateHourStoredForm, EncodesTheLayoutWithZeroPadding) {
  EXPECT_EQ(kDateHourStoredSize, 64u);
  mydatehour d;
  d.setDeltaTOff(true);
  d.setJDUT(2451545);
  ASSERT_TRUE(d.isValid());
  std::vector<uint8_t> out(64, 0xAA);
  encodeDateHour(out.data(), 0, d);
  EXPECT_EQ(out, noonImage(0, 2));

  // The unset values of an invalid date-hour.
  mydatehour invalid;
  encodeDateHour(out.data(), 0, invalid);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0x80);
  for (size_t at : {2, 3, 4, 5, 18}) EXPECT_EQ(out[at], 0x80) << at;
  std::vector<uint8_t> inf(10);
  float80(inf.data(), false, 0x7FFF, 0x8000000000000000ull);
  for (size_t at : {8, 32, 48}) EXPECT_TRUE(std::equal(inf.begin(), inf.end(), out.begin() + at)) << at;
}

// Decoding takes every field as stored, including weekday, flags and the language word; word 1
// gives French long text.
TEST(DateHourStoredForm, DecodeUsesTheRecordAsStored) {
  const auto img = noonImage(0xEE, 1);
  const mydatehour d = decodeDateHour(img.data(), 0);
  EXPECT_TRUE(d.isValid());
  expectFields(d, {2000, 1, 1, 12, 0, 0, false});
  EXPECT_EQ(d.weekDay(), 6);
  EXPECT_TRUE(d.isDeltaTOff());
  EXPECT_EQ(d.jdUT(), 2451545);
  EXPECT_EQ(d.jdET(), 2451545);
  std::vector<uint8_t> again(64);
  encodeDateHour(again.data(), 0, d);
  EXPECT_EQ(again, noonImage(0, 1));
  EXPECT_EQ(text(d.toLongText()), "Samedi 1 Janvier 2000 12h0' 0.00\" GD");  // the French word

  // Nothing is recomputed: a stored JD that disagrees with the fields stays.
  auto odd = noonImage(0, 2);
  float80(odd.data() + 48, false, 0x3FFF, 0x8000000000000000ull);  // JD ET 1
  EXPECT_EQ(decodeDateHour(odd.data(), 0).jdET(), 1);
}

// Encoding and decoding at offset 5 touch only the 64 bytes there, so the bytes just before and
// just after keep their fill.
TEST(DateHourStoredForm, InsideARecordBetweenUnterminatedTextFields) {
  std::vector<uint8_t> record(5 + 64 + 7);
  std::memset(record.data(), 'x', 5);
  const auto img = noonImage(0x55, 2);
  std::copy(img.begin(), img.end(), record.begin() + 5);
  std::memset(record.data() + 69, 'y', 7);
  const mydatehour d = decodeDateHour(record.data(), 5);
  expectFields(d, {2000, 1, 1, 12, 0, 0, false});
  encodeDateHour(record.data(), 5, d);
  EXPECT_EQ(record[4], 'x');
  EXPECT_EQ(record[69], 'y');
}

// isStoredFormIntact checks the day against the month's length in the stored calendar. 2000-02-31
// is damage and 2000-02-29 is not. 1900-02-29 passes only once the Julian flag at offset 19 is set
// to 1.
TEST(DateHourStoredForm, ADayPastTheMonthsEndIsDamage) {
  auto img = noonImage(0, 2);
  EXPECT_TRUE(decodeDateHour(img.data(), 0).isStoredFormIntact());
  img[2] = 2;  // 2000-02-31
  img[3] = 31;
  EXPECT_FALSE(decodeDateHour(img.data(), 0).isStoredFormIntact());
  img[3] = 29;  // 2000 is a leap year in both calendars
  EXPECT_TRUE(decodeDateHour(img.data(), 0).isStoredFormIntact());
  img[0] = 0x6C;  // 1900 (0x076C): a leap year only in the Julian calendar
  img[1] = 0x07;
  EXPECT_FALSE(decodeDateHour(img.data(), 0).isStoredFormIntact());
  img[19] = 1;
  EXPECT_TRUE(decodeDateHour(img.data(), 0).isStoredFormIntact());
}

// Hour 24 decodes as valid. setDeltaTOff(false) needs the Julian days recomputed from the fields,
// which fails with hour 24 and leaves the value invalid.
TEST(DateHourStoredForm, HourTwentyFourIsValidButNotRecomputed) {
  auto img = noonImage(0, 2);
  img[4] = 24;
  mydatehour d = decodeDateHour(img.data(), 0);
  EXPECT_TRUE(d.isValid());
  EXPECT_FALSE(d.setDeltaTOff(false));  // the Julian days cannot be recomputed from hour 24
  EXPECT_FALSE(d.isValid());
}

}  // namespace
