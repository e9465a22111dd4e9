/*
 * Checks the calculator forms and the search beneath them: turning an ayanamsa into its zero date
 * and back, finding a zero date by search, and moving an ecliptic position from one equinox to
 * another. Each form is filled with texts, then compute either fills its result fields or returns
 * false with a message that names the first field it refused. A refused Aya2DateForm or
 * Date2AyaForm must clear a result left by earlier inputs, while a refused ChangeEquinoxForm must
 * leave its result untouched. Dates come from the shared lists of hostile and taken date texts,
 * and one equinox result is checked against precessEcliptic called directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/tests/hostiledates.h"
#include "foundation/myangle.h"
#include "foundation/mydatehour.h"
#include "foundation/precession.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"
#include "tools/calculators.h"

namespace {
// Fills only the five input fields, so ignoreDeltaT keeps whatever its member initializer gives
// it; callers copy the result and change one field.
ChangeEquinoxForm equinoxForm(const char* from, const char* to, const char* lon, const char* lat, const char* dist) {
  ChangeEquinoxForm f;
  f.initialEquinox = from;
  f.finalEquinox = to;
  f.longitude = lon;
  f.latitude = lat;
  f.distance = dist;
  return f;
}
// The Julian day of the J2000.0 epoch; every search here starts from it.
constexpr long double kJ2000 = 2451545.0L;
// The search bounds as Julian days, wide enough to hold all three zero dates searched below.
constexpr long double kLow = 625398.5L, kHigh = 2816877.5L;
}  // namespace

TEST(ZeroDateSearch, FindsEarlierAndLaterZeroDatesAndEndsOtherwise) {
  // Targets above and below zero: the zero date of 1900 and of 2100.
  for (long double zero : {2415020.5L, 2488070.5L, 1721424.5L}) {
    long double x;
    // A round trip: computeAyanamsa gives the ayanamsa at J2000 for a known zero date, and the
    // search must find that zero date again to within 1e-4 of a day.
    ASSERT_TRUE(computeAyanamsa(kJ2000, zero, &x));
    long double found = 0;
    ASSERT_TRUE(zeroDateForAyanamsa(x, kJ2000, kLow, kHigh, &found)) << static_cast<double>(zero);
    EXPECT_NEAR(static_cast<double>(found), static_cast<double>(zero), 1e-4);
  }
  // Unreachable targets end "not found": beyond the years -3000..3000, beyond
  // pi, not a number, and bounds that are already adjacent.
  long double found;
  // 80 degrees in radians, an ayanamsa that no zero date inside the bounds reaches, in either
  // sign.
  const long double eighty = 80 * getPi() / 180;
  EXPECT_FALSE(zeroDateForAyanamsa(eighty, kJ2000, kLow, kHigh, &found));
  EXPECT_FALSE(zeroDateForAyanamsa(-eighty, kJ2000, kLow, kHigh, &found));
  EXPECT_FALSE(zeroDateForAyanamsa(getPi() + 1e-9L, kJ2000, kLow, kHigh, &found));
  EXPECT_FALSE(zeroDateForAyanamsa(MYLONGDOUBLERROR, kJ2000, kLow, kHigh, &found));
  EXPECT_FALSE(zeroDateForAyanamsa(NAN, kJ2000, kLow, kHigh, &found));
  // nextafterl gives the next representable value above kJ2000, so the two bounds are adjacent and
  // leave no interval to narrow; the search must still return false.
  const long double next = nextafterl(kJ2000, kHigh);
  EXPECT_FALSE(zeroDateForAyanamsa(0.1L, kJ2000, kJ2000, next, &found));
  EXPECT_FALSE(zeroDateForAyanamsa(-0.1L, kJ2000, kJ2000, next, &found));
  // Equal bounds give an empty interval, which must also end in false.
  EXPECT_FALSE(zeroDateForAyanamsa(0.1L, kJ2000, kJ2000, kJ2000, &found));
}

TEST(Calculators, ZeroDateAndAyanamsaAgree) {
  // The aggregate order is date, ayanamsa, zero date; the empty zero date is what compute fills.
  Aya2DateForm toZero{"2000-01-01 12:00:00.00 GD", "23d51'10\"", ""};
  std::string message;
  ASSERT_TRUE(toZero.compute(message)) << message;
  // The zero date just found is fed back in, and the typed 23d51'10" must come out again, padded
  // to a fixed width with two decimals of second.
  Date2AyaForm back{"2000-01-01 12:00:00.00 GD", toZero.zeroDate, ""};
  ASSERT_TRUE(back.compute(message)) << message;
  EXPECT_EQ(back.ayanamsa, "  23d51'10.00\"");

  // When the date and the zero date are equal, the ayanamsa is zero; a zero date after the date
  // gives a negative ayanamsa.
  Date2AyaForm same{"1950-06-01 00:00:00.00 GD", "1950-06-01 00:00:00.00 GD", ""};
  ASSERT_TRUE(same.compute(message));
  EXPECT_EQ(same.ayanamsa, "   0d00'00.00\"");
  Date2AyaForm later{"1950-06-01 00:00:00.00 GD", "2050-06-01 00:00:00.00 GD", ""};
  ASSERT_TRUE(later.compute(message));
  EXPECT_EQ(later.ayanamsa[0], '-');

  // A refused input leaves no result of earlier inputs beside it.
  struct {
    Aya2DateForm form;
    const char* message;
  } refusals[] = {
      {{"not a date", "23d", "kept"}, "Not a valid date"},
      {{"", "23d", "kept"}, "Not a valid date"},
      {{"2001-02-30", "23d", "kept"}, "Not a valid date"},
      {{"1991-02-29 12:00:00.00 GD", "23d", "kept"}, "Not a valid date"},
      {{"2000-01-01 12:00:00.00 GD", "nothing", "kept"}, "Not a valid Ayanamsa"},
      {{"2000-01-01 12:00:00.00 GD", "23.5", "kept"}, "Not a valid Ayanamsa"},  // no degree mark: no angle
      {{"2000-01-01 12:00:00.00 GD", "80d", "kept"}, "Cannot compute Zero date"},
  };
  // Each bad input must be refused with a message naming its field, and the result field, preset
  // to "kept", must come back empty. The 80d case is read as an angle, but no zero date within the
  // search reaches it.
  for (auto& r : refusals) {
    SCOPED_TRACE(r.form.date + " " + r.form.ayanamsa);
    // The message is cleared first, so a refusal that wrote no message cannot pass on the previous
    // case's text.
    message.clear();
    EXPECT_FALSE(r.form.compute(message));
    EXPECT_EQ(message, r.message);
    EXPECT_EQ(r.form.zeroDate, "");
  }
  struct {
    Date2AyaForm form;
    const char* message;
  } zeroRefusals[] = {
      {{"2000-01-01 12:00:00.00 GD", "x", "kept"}, "Not a valid zero date"},
      {{"2000-01-01 12:00:00.00 GD", "", "kept"}, "Not a valid zero date"},
      {{"2000-01-01 12:00:00.00 GD", "0285-02-30 JD", "kept"}, "Not a valid zero date"},
      {{"2001-02-30", "0285-03-01 JD", "kept"}, "Not a valid date"},
  };
  // A bad zero date, or a bad date given together with a good zero date, must clear the ayanamsa
  // result in the same way.
  for (auto& r : zeroRefusals) {
    SCOPED_TRACE(r.form.date + " " + r.form.zeroDate);
    message.clear();
    EXPECT_FALSE(r.form.compute(message));
    EXPECT_EQ(message, r.message);
    EXPECT_EQ(r.form.ayanamsa, "");
  }
  // The leap days of each calendar are dates.
  for (const char* date : {"2000-02-29", "1900-02-29 JD"}) {
    // 2000-02-29 is a Gregorian leap day and 1900-02-29 a leap day only in the JD calendar, while
    // 1991-02-29 above is refused.
    Date2AyaForm leap{date, "0284-02-29 JD", ""};
    EXPECT_TRUE(leap.compute(message)) << date << " " << message;
  }
}

// The calculators' dates are read by the one rule of a date-hour text.
TEST(Calculators, DatesFollowTheOneRule) {
  std::string message;
  // Every hostile text must be refused in each of the three date fields, each time with that
  // field's own message.
  for (const char* text : hostiledates::kHostileDates) {
    SCOPED_TRACE(text);
    Date2AyaForm date{text, "0285-03-01 JD", ""};
    EXPECT_FALSE(date.compute(message));
    EXPECT_EQ(message, "Not a valid date");
    Date2AyaForm zero{"2000-01-01 12:00:00.00 GD", text, ""};
    EXPECT_FALSE(zero.compute(message));
    EXPECT_EQ(message, "Not a valid zero date");
    // The form is value-initialized, so the distance stays empty, yet the refusal must still name
    // the initial date.
    ChangeEquinoxForm equinox{};
    equinox.initialEquinox = text;
    equinox.finalEquinox = "2000-01-01 12:00:00.00 GD";
    equinox.longitude = "10d E";
    equinox.latitude = "1d N";
    EXPECT_FALSE(equinox.compute(message));
    EXPECT_EQ(message, "Not a valid initial date");
  }
  for (const hostiledates::TakenDate& t : hostiledates::kTakenDates) {
    Date2AyaForm date{t.text, "0285-03-01 JD", ""};
    EXPECT_TRUE(date.compute(message)) << t.text << " " << message;
  }
}

TEST(Calculators, ChangeOfEquinox) {
  // Equal equinoxes return the input unchanged but formatted: five decimals of second, a sign
  // column, the latitude's minus padded to width, and the distance as 01.50000.
  ChangeEquinoxForm same = equinoxForm("2000-01-01 12:00:00.00 GD", "2000-01-01 12:00:00.00 GD", "123d45'06\"",
                                             "-5d04'03\"", "1.5");
  std::string message;
  ASSERT_TRUE(same.compute(message)) << message;
  EXPECT_EQ(same.newLongitude, " 123d45'06.00000\"");
  EXPECT_EQ(same.newLatitude, "-  5d04'03.00000\"");
  EXPECT_EQ(same.newDistance, "01.50000");

  // A century of precession: about 1.4 degrees more in longitude.
  ChangeEquinoxForm century = equinoxForm("1900-01-01 12:00:00.00 GD", "2000-01-01 12:00:00.00 GD", "100d", "0d", "1");
  ASSERT_TRUE(century.compute(message));
  // From 1900 to 2000 the longitude grows to about 101d23'; only the first nine characters are
  // compared, so small differences in the seconds pass.
  EXPECT_EQ(century.newLongitude.substr(0, 9), " 101d23'4");

  // Without Delta T the two Julian days UT are taken as ET.
  ChangeEquinoxForm ignored = equinoxForm("1600-01-01 12:00:00.00 GD", "2000-01-01 12:00:00.00 GD", "100d", "0d", "1");
  // With ignoreDeltaT set, the result must equal precessEcliptic run on the two jdUT values.
  // Clearing it must change the text, because the Delta T of 1600 is large enough to move the
  // fifth decimal.
  ignored.ignoreDeltaT = true;
  ASSERT_TRUE(ignored.compute(message));
  mydatehour d0, d1;
  ASSERT_TRUE(d0.setFromText(mystring("1600-01-01 12:00:00.00 GD")));
  ASSERT_TRUE(d1.setFromText(mystring("2000-01-01 12:00:00.00 GD")));
  // l is 100 degrees in radians, and b and r match the form's latitude 0d and distance 1.
  const long double jd0 = d0.jdUT(), jd1 = d1.jdUT(), l = getPi() * 100 / 180, b = 0, r = 1;
  long double l1, b1, r1;
  precessEcliptic(&jd0, &jd1, &l, &b, &r, &l1, &b1, &r1);
  myangle expected;
  expected.setRadians(l1);
  expected.convertToDegrees();
  // expected goes through the same degree conversion and toText(5) as the form's output, so the
  // texts must match exactly.
  EXPECT_EQ(ignored.newLongitude, expected.toText(5).getText());
  ignored.ignoreDeltaT = false;
  ASSERT_TRUE(ignored.compute(message));
  EXPECT_NE(ignored.newLongitude, expected.toText(5).getText());  // 1600 has a Delta T of minutes

  // A copy of the computed form; newLongitude is preset to "kept" so that a refusal that overwrote
  // the result would show up.
  ChangeEquinoxForm plain = same;
  plain.longitude = "12.5";  // no unit: no angle, refused naming the field
  plain.newLongitude = "kept";
  EXPECT_FALSE(plain.compute(message));
  EXPECT_EQ(message, "Not a valid longitude");
  EXPECT_EQ(plain.newLongitude, "kept");

  struct {
    int field;
    const char* message;
  } refusals[] = {{0, "Not a valid initial date"}, {1, "Not a valid final date"}, {2, "Not a valid longitude"},
                  {3, "Not a valid latitude"},     {4, "Not a valid distance"}};
  for (const auto& r : refusals) {
    ChangeEquinoxForm f = same;
    f.newLongitude = "kept";
    // The pointers follow the field order of refusals, so r.field picks the one input spoiled with
    // "?"; every other input stays valid.
    std::string* fields[] = {&f.initialEquinox, &f.finalEquinox, &f.longitude, &f.latitude, &f.distance};
    *fields[r.field] = "?";
    EXPECT_FALSE(f.compute(message));
    EXPECT_EQ(message, r.message);
    EXPECT_EQ(f.newLongitude, "kept");
  }
}
