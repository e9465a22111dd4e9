#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/lunation.h"
#include "engine/tests/withlibrary.h"
#include "foundation/mymath.h"
#include "foundation/tests/commalocale.h"

#ifndef KORVANTA_HAVE_SWE
#define KORVANTA_HAVE_SWE 0
#endif

#if KORVANTA_HAVE_SWE
#include <swephexp.h>
#endif

namespace {

TEST(Eclipses, TotalSolarEclipseOf1999August11) {
  // New moon 1999-08-11 11:08 UT; greatest eclipse 11:03 UT, gamma 0.506.
  const long double newMoon = 2451401.9650L;
  const EclipseElements e = eclipseElements(newMoon, true);
  EXPECT_NEAR(double(e.gamma), 0.51, 0.01);
  EclipseInfo record;
  testSolarEclipse(record, newMoon);
  EXPECT_TRUE(record.iseclipse);
  EXPECT_TRUE(record.forsun);
  EXPECT_TRUE(record.central);
  EXPECT_TRUE(record.total);
  EXPECT_FALSE(record.annular);
  EXPECT_FALSE(record.partial);
  EXPECT_TRUE(record.north);
  EXPECT_FALSE(record.nearequator);
  EXPECT_NEAR(double(record.maxiet), 2451401.961, 0.01);
  EXPECT_GT(record.magnitude, 1.0L);
}

TEST(Eclipses, AnnularSolarEclipseOf2005October3) {
  // New moon 2005-10-03 10:28 UT; central annular, greatest eclipse in the
  // Sudan (gamma 0.33).
  EclipseInfo record;
  testSolarEclipse(record, 2453646.937L);
  EXPECT_TRUE(record.iseclipse);
  EXPECT_TRUE(record.central);
  EXPECT_TRUE(record.annular);
  EXPECT_FALSE(record.total);
  EXPECT_TRUE(record.north);
  EXPECT_NEAR(double(record.maxiet), 2453646.94, 0.01);
}

TEST(Eclipses, SolarMagnitudesOfCentralAndPartialEclipses) {
  // The new moons (UT) of solar eclipses with their published magnitudes. A
  // total or annular eclipse has the ratio of the apparent diameters of the
  // Moon and the Sun at greatest eclipse, above 1 for a total eclipse and
  // below 1 for an annular one; a partial eclipse keeps the fraction of the
  // Sun's diameter covered, the elements' magnitude.
  enum Kind { total, annular, partial };
  struct Case {
    const char* when;
    long double newMoon;
    Kind kind;
    double published, within;
  };
  const Case cases[] = {
      {"1999-08-11 total", 2451401.965L, total, 1.029, 0.03},
      {"2024-04-08 total", 2460409.265L, total, 1.057, 0.03},
      {"2005-10-03 annular", 2453646.937L, annular, 0.958, 0.03},
      {"2026-02-17 annular", 2461089.001L, annular, 0.963, 0.03},
      {"2011-01-04 partial", 2455565.836L, partial, 0.858, 0.05},
      {"2022-10-25 partial", 2459877.951L, partial, 0.862, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    EclipseInfo record;
    testSolarEclipse(record, c.newMoon);
    ASSERT_TRUE(record.iseclipse);
    EXPECT_EQ(record.central, c.kind != partial);
    EXPECT_EQ(record.total, c.kind == total);
    EXPECT_EQ(record.annular, c.kind == annular);
    EXPECT_EQ(record.partial, c.kind == partial);
    EXPECT_NEAR(double(record.magnitude), c.published, c.within);
    if (c.kind == total) {
      EXPECT_GT(record.magnitude, 1.0L);
    }
    if (c.kind == annular) {
      EXPECT_LT(record.magnitude, 1.0L);
    }
    if (c.kind == partial) {
      const EclipseElements e = eclipseElements(c.newMoon, true);
      EXPECT_EQ(record.magnitude, (1.5432L + e.u - std::fabs(e.gamma)) / (0.5460L + 2 * e.u));
    }
    // The listing's line gives the same magnitude.
    char text[200];
    ASSERT_TRUE(describeEclipse(text, sizeof text, record));
    char expected[20];
    std::snprintf(expected, sizeof expected, " mag=%2.2Lf", record.magnitude);
    EXPECT_NE(std::string(text).find(expected), std::string::npos) << text;
  }
}

TEST(Eclipses, TotalLunarEclipseOf2000January21) {
  // Full moon 2000-01-21 04:40 UT; umbral magnitude 1.33.
  EclipseInfo record;
  testLunarEclipse(record, 2451564.695L);
  EXPECT_TRUE(record.iseclipse);
  EXPECT_FALSE(record.forsun);
  EXPECT_TRUE(record.total);
  EXPECT_FALSE(record.penumbra);
  EXPECT_NEAR(double(record.magnitude), 1.33, 0.02);
  EXPECT_NEAR(double(record.maxiet), 2451564.697, 0.01);
  EXPECT_FALSE(record.nearequator);
}

TEST(Eclipses, PenumbralLunarEclipseOf2002May26) {
  EclipseInfo record;
  testLunarEclipse(record, 2452420.994L);
  EXPECT_TRUE(record.iseclipse);
  EXPECT_TRUE(record.penumbra);
  EXPECT_FALSE(record.total || record.partial);
  EXPECT_GT(record.magnitude, 0.5L);
  EXPECT_LT(record.magnitude, 1.0L);
  char text[200];
  ASSERT_TRUE(describeEclipse(text, sizeof text, record));
  EXPECT_NE(std::string(text).find(", penumbra eclipse mag=0."), std::string::npos) << text;
  EXPECT_EQ(std::string(text).find("hemisphere"), std::string::npos);
}

TEST(Eclipses, SyzygiesWithoutEclipse) {
  // New moon 2000-01-06 18:14 UT, full moon 2000-02-19 16:27 UT.
  const long double newMoon = 2451550.260L, fullMoon = 2451594.186L;
  EclipseInfo solar, lunar;
  testSolarEclipse(solar, newMoon);
  EXPECT_FALSE(solar.iseclipse);
  EXPECT_TRUE(solar.forsun);
  EXPECT_EQ(solar.maxiet, newMoon);
  EXPECT_EQ(solar.magnitude, eclipseElements(newMoon, true).magnitude);
  testLunarEclipse(lunar, fullMoon);
  EXPECT_FALSE(lunar.iseclipse);
  EXPECT_FALSE(lunar.forsun);
  EXPECT_EQ(lunar.maxiet, fullMoon);
  EXPECT_EQ(lunar.magnitude, 0);
  char text[8] = "x";
  EXPECT_TRUE(describeEclipse(text, sizeof text, solar));
  EXPECT_STREQ(text, "");
}

TEST(Eclipses, Descriptions) {
  EclipseInfo solar;
  solar.clear();
  solar.iseclipse = solar.forsun = solar.central = solar.total = solar.north = solar.ascnode = true;
  solar.magnitude = 1.0287L;
  char text[200];
  describeEclipse(text, sizeof text, solar);
  EXPECT_STREQ(text,
               "Solar eclipse, central, total, north hemisphere, ascendant moon node mag=1.03");
  solar.north = false;
  solar.nearequator = true;
  solar.ascnode = false;
  describeEclipse(text, sizeof text, solar);
  EXPECT_STREQ(text,
               "Solar eclipse, central, total, south hemisphere, near equator, descendant moon "
               "node mag=1.03");
  describeEclipse(text, 14, solar);
  EXPECT_STREQ(text, "Solar eclipse");
}

TEST(Lunation, FreshLunationHasNoMoonDay) {
  lunation l;
  EXPECT_EQ(l.GetMoonDay(), MYINTERROR);
  EXPECT_FALSE(l.GetPreviousNewMoon().isValid());
  EXPECT_FALSE(l.GetFullMoonEclipse().iseclipse);
  EXPECT_TRUE(isError(l.GetFullMoonEclipse().maxiet));
  EXPECT_STREQ(l.GetError(), "");
}

TEST(Lunation, BadJulianDaysLeaveTheLunationAsItWas) {
  lunation l;
  mydatehour valid, invalid;
  valid.setFields(2000, 1, 1, 0, 0, 0, false);
  EXPECT_FALSE(l.Compute(invalid, valid));
  EXPECT_STREQ(l.GetError(), "bad julian days");
  EXPECT_FALSE(l.Compute(valid, invalid));
  EXPECT_EQ(l.GetMoonDay(), MYINTERROR);
  l.SetError(nullptr);
  EXPECT_STREQ(l.GetError(), "bad julian days");
  l.SetError(std::string(400, 'x').c_str());
  EXPECT_EQ(std::string(l.GetError()), std::string(254, 'x'));
}

const char* const kStored =
    "<lunation>\n"
    "<moonday>12</moonday>\n"
    "<previousnewmoon>1999-08-11 11:07:59.50 GD</previousnewmoon>\n"
    "<eclipse>\n<central>1</central>\n<total>1</total>\n<partial>0</partial>\n"
    "<annular>0</annular>\n<north>1</north>\n<nearequator>0</nearequator>\n"
    "<ascnode>0</ascnode>\n<penumbra>0</penumbra>\n<magnitude>01.02870</magnitude>\n"
    "<maxiet>2451401.961234567</maxiet>\n<iseclipse>1</iseclipse>\n<forsun>1</forsun>\n"
    "</eclipse>\n"
    "<firstquarter>1999-08-18 01:47:00.00 GD</firstquarter>\n"
    "<fullmoon>1999-08-26 23:48:00.00 GD</fullmoon>\n"
    "<eclipse>\n<central>0</central>\n<total>0</total>\n<partial>0</partial>\n"
    "<annular>0</annular>\n<north>0</north>\n<nearequator>0</nearequator>\n"
    "<ascnode>1</ascnode>\n<penumbra>0</penumbra>\n<magnitude>00.00000</magnitude>\n"
    "<maxiet>2451417.492000000</maxiet>\n<iseclipse>0</iseclipse>\n<forsun>0</forsun>\n"
    "</eclipse>\n"
    "<lastquarter>1999-09-02 22:17:00.00 GD</lastquarter>\n"
    "<nextnewmoon>1999-09-09 22:02:00.00 GD</nextnewmoon>\n"
    "<eclipse>\n<central>0</central>\n<total>0</total>\n<partial>0</partial>\n"
    "<annular>0</annular>\n<north>0</north>\n<nearequator>0</nearequator>\n"
    "<ascnode>0</ascnode>\n<penumbra>0</penumbra>\n<magnitude>-0.31000</magnitude>\n"
    "<maxiet>2451431.418000000</maxiet>\n<iseclipse>0</iseclipse>\n<forsun>1</forsun>\n"
    "</eclipse>\n"
    "</lunation>\n";

TEST(Lunation, StoredFormReadsAndWritesBack) {
  lunation l;
  ASSERT_TRUE(l.FromXml(mystring(kStored)));
  EXPECT_EQ(l.GetMoonDay(), 12);
  EXPECT_EQ(l.GetPreviousNewMoon().day(), 11);
  EXPECT_EQ(l.GetPreviousNewMoon().minute(), 7);
  EXPECT_NEAR(double(l.GetPreviousNewMoon().seconds()), 59.5, 1e-9);
  EXPECT_TRUE(l.GetPreviousNewMoonEclipse().central);
  EXPECT_TRUE(l.GetPreviousNewMoonEclipse().north);
  EXPECT_NEAR(double(l.GetPreviousNewMoonEclipse().magnitude), 1.0287, 1e-12);
  EXPECT_NEAR(double(l.GetPreviousNewMoonEclipse().maxiet), 2451401.961234567, 1e-9);
  EXPECT_TRUE(l.GetFullMoonEclipse().ascnode);
  EXPECT_FALSE(l.GetFullMoonEclipse().forsun);
  EXPECT_NEAR(double(l.GetNextNewMoonEclipse().magnitude), -0.31, 1e-12);
  EXPECT_EQ(l.GetNextNewMoon().month(), 9);
  EXPECT_STREQ(l.ToXml().getText(), kStored);
}

TEST(Lunation, ReadingStopsAtTheFirstMissingElement) {
  std::string text(kStored);
  const size_t from = text.find("<fullmoon>"), to = text.find("<eclipse>", from);
  text.erase(from, to - from);
  lunation l;
  EXPECT_FALSE(l.FromXml(mystring(text.c_str())));
  EXPECT_EQ(l.GetMoonDay(), 12);
  EXPECT_TRUE(l.GetPreviousNewMoon().isValid());
  EXPECT_TRUE(l.GetPreviousNewMoonEclipse().iseclipse);
  EXPECT_EQ(l.GetFirstQuarter().day(), 18);
  EXPECT_FALSE(l.GetFullMoon().isValid());
  // An eclipse cut short keeps the fields read before the gap, clears the rest.
  std::string cut(kStored);
  const std::string magnitude = "<magnitude>01.02870</magnitude>\n";
  cut.erase(cut.find(magnitude), magnitude.size());
  lunation m;
  EXPECT_TRUE(m.FromXml(mystring(cut.c_str())));
  EXPECT_TRUE(m.GetPreviousNewMoonEclipse().north);
  EXPECT_TRUE(isError(m.GetPreviousNewMoonEclipse().magnitude));
  EXPECT_FALSE(m.GetPreviousNewMoonEclipse().iseclipse);
  EXPECT_FALSE(lunation().FromXml(mystring("no lunation here")));
}

class LunationUnderCommaLocale : public CommaLocale {};

TEST_F(LunationUnderCommaLocale, TextsKeepTheDecimalPoint) {
  EclipseInfo lunar;
  lunar.clear();
  lunar.iseclipse = lunar.total = lunar.north = true;
  lunar.magnitude = 1.3302L;
  char text[200];
  describeEclipse(text, sizeof text, lunar);
  EXPECT_STREQ(text, "Lunar eclipse, total, descendant moon node mag=1.33");
  lunation l;
  ASSERT_TRUE(l.FromXml(mystring(kStored)));
  EXPECT_NEAR(double(l.GetPreviousNewMoonEclipse().magnitude), 1.0287, 1e-12);
  EXPECT_STREQ(l.ToXml().getText(), kStored);
}

// ------------------------------------------------ with an ephemeris library

mydatehour utc(int year, int month, int day, int hour, int minute) {
  mydatehour d;
  d.setFields(year, month, day, hour, minute, 0, false);
  return d;
}

// A zero date of the fixed zodiac near the published times.
mydatehour zeroDate() { return utc(2000, 1, 1, 12, 0); }

// A zero date of the kind the Vedic charts use.
mydatehour ancientZeroDate() {
  mydatehour d;
  d.setFields(285, 3, 20, 0, 0, 0, true);
  return d;
}

// The zero date the program's options hold by default.
mydatehour defaultZeroDate() {
  mydatehour d;
  d.setFields(-134, 1, 21, 0, 0, 0, true);
  return d;
}

// Elongation of the Moon from the Sun in the ecliptic of the date, folded
// into (-pi, pi].
long double elongationAt(long double jdET) {
  double sun, moon, latitude, distance;
  uint8_t retrograde;
  char error[256];
  if (!bindGetPlanetGeoEclipticPosition(double(jdET), double(jdET), "SUN", &sun, &latitude,
                                        &distance, &retrograde, error, 255) ||
      !bindGetPlanetGeoEclipticPosition(double(jdET), double(jdET), "MOON", &moon, &latitude,
                                        &distance, &retrograde, error, 255)) {
    return MYLONGDOUBLERROR;
  }
  return reduceRadians(static_cast<long double>(moon) - sun + getPi()) - getPi();
}

constexpr long double kMinute = 1.0L / 1440;

using LunationMedium = WithLibrary<EPHEMERIS_MEDIUM>;
using LunationLow = WithLibrary<EPHEMERIS_LOW>;

TEST_F(LunationMedium, TheMonthOfTheTotalSolarEclipseOf1999) {
  lunation l;
  ASSERT_TRUE(l.Compute(utc(1999, 8, 20, 0, 0), zeroDate())) << l.GetError();
  EXPECT_NEAR(double(l.GetPreviousNewMoon() - utc(1999, 8, 11, 11, 8)), 0, double(2 * kMinute));
  EXPECT_NEAR(double(l.GetFullMoon() - utc(1999, 8, 26, 23, 48)), 0, double(2 * kMinute));
  EXPECT_NEAR(double(l.GetNextNewMoon() - utc(1999, 9, 9, 22, 2)), 0, double(2 * kMinute));
  const EclipseInfo& e = l.GetPreviousNewMoonEclipse();
  EXPECT_TRUE(e.iseclipse && e.forsun && e.central && e.total && e.north);
  EXPECT_FALSE(e.nearequator);
  EXPECT_EQ(l.GetMoonDay(), 9);
  EXPECT_STREQ(l.GetError(), "");
}

TEST_F(LunationMedium, TheTotalLunarEclipseOf2000January21) {
  lunation l;
  ASSERT_TRUE(l.Compute(utc(2000, 1, 25, 0, 0), zeroDate())) << l.GetError();
  EXPECT_NEAR(double(l.GetFullMoon() - utc(2000, 1, 21, 4, 40)), 0, double(2 * kMinute));
  const EclipseInfo& e = l.GetFullMoonEclipse();
  EXPECT_TRUE(e.iseclipse);
  EXPECT_FALSE(e.forsun);
  EXPECT_TRUE(e.total);
  EXPECT_NEAR(double(e.magnitude), 1.33, 0.02);
  EXPECT_FALSE(l.GetPreviousNewMoonEclipse().iseclipse);
}

TEST_F(LunationMedium, MoonDaysAtTheEndsOfTheMonth) {
  lunation month;
  ASSERT_TRUE(month.Compute(utc(2004, 5, 10, 6, 0), zeroDate()));
  // At the new moon itself: its own previous new moon, day 1.
  lunation atNewMoon;
  ASSERT_TRUE(atNewMoon.Compute(month.GetNextNewMoon(), zeroDate()));
  EXPECT_EQ(atNewMoon.GetMoonDay(), 1);
  EXPECT_NEAR(double(atNewMoon.GetPreviousNewMoon() - month.GetNextNewMoon()), 0, 1e-6);
  // A few minutes before it: day 30, never 31.
  lunation before;
  ASSERT_TRUE(before.Compute(month.GetNextNewMoon() + (-5 * kMinute), zeroDate()));
  EXPECT_EQ(before.GetMoonDay(), 30);
  EXPECT_NEAR(double(before.GetNextNewMoon() - month.GetNextNewMoon()), 0, 1e-6);
}

TEST_F(LunationMedium, NextNewMoonAfterASlowMoon) {
  // Moments whose next new moon lies more than a quarter of a mean month
  // before the bound that the Moon's mean motion suggests.
  const mydatehour zero = zeroDate();
  for (long double t : {2449798.3L, 2451850.7L}) {
    mydatehour moment;
    moment.setJDET(t);
    lunation l;
    ASSERT_TRUE(l.Compute(moment, zero));
    const long double next = l.GetNextNewMoon().jdET();
    EXPECT_LT(fabsl(elongationAt(next)), 1e-5L) << double(t);
    EXPECT_NEAR(double(next - l.GetPreviousNewMoon().jdET()), 29.53, 0.3) << double(t);
    EXPECT_GT(next, t);
  }
}

TEST_F(LunationMedium, StoredFormOfAComputedLunation) {
  lunation l, back;
  ASSERT_TRUE(l.Compute(utc(1999, 8, 20, 0, 0), zeroDate()));
  ASSERT_TRUE(back.FromXml(l.ToXml()));
  EXPECT_EQ(back.GetMoonDay(), l.GetMoonDay());
  EXPECT_NEAR(double(back.GetFullMoon() - l.GetFullMoon()), 0, 0.01 / 86400);
  EXPECT_NEAR(double(back.GetPreviousNewMoonEclipse().maxiet - l.GetPreviousNewMoonEclipse().maxiet),
              0, 1e-9);
  EXPECT_NEAR(double(back.GetPreviousNewMoonEclipse().magnitude -
                     l.GetPreviousNewMoonEclipse().magnitude), 0, 1e-5);
  EXPECT_EQ(back.GetPreviousNewMoonEclipse().total, l.GetPreviousNewMoonEclipse().total);
  EXPECT_STREQ(back.ToXml().getText(), l.ToXml().getText());
}

// The five phases of a month, in ET, and the angle of each.
struct Phases {
  long double at[5];
};
Phases phasesOf(const lunation& l) {
  return {{l.GetPreviousNewMoon().jdET(), l.GetFirstQuarter().jdET(), l.GetFullMoon().jdET(),
           l.GetLastQuarter().jdET(), l.GetNextNewMoon().jdET()}};
}
constexpr long double kPhaseAngle[5] = {0, 90, 180, 270, 0};

// Months whose Moon stands far from its node at the quarters (1985 June, 2001
// February) or at the new and full moons (2003 September, 2024 March): there
// a longitude taken in another ecliptic than the date's moves the most.
mydatehour phaseMonths(int i) {
  static const int dates[][3] = {{1985, 6, 15}, {2001, 2, 20}, {2003, 9, 10}, {2024, 3, 12}};
  return utc(dates[i][0], dates[i][1], dates[i][2], 12, 0);
}

TEST_F(LunationMedium, ThePhasesAreTheSameWhateverTheZeroDate) {
  // The zero dates of the usual zodiacs (the program's default of -134, the
  // year 285, 1900, 2000) and the moment itself.
  mydatehour zeroDates[5] = {defaultZeroDate(), ancientZeroDate(), utc(1900, 1, 1, 0, 0), zeroDate(), {}};
  for (int i = 0; i < 4; ++i) {
    const mydatehour moment = phaseMonths(i);
    SCOPED_TRACE(moment.toText().getText());
    zeroDates[4] = moment;
    lunation reference;
    ASSERT_TRUE(reference.Compute(moment, moment)) << reference.GetError();
    const Phases expected = phasesOf(reference);
    for (const mydatehour& zero : zeroDates) {
      lunation l;
      ASSERT_TRUE(l.Compute(moment, zero)) << l.GetError();
      const Phases found = phasesOf(l);
      for (int p = 0; p < 5; ++p)
        EXPECT_NEAR(double(found.at[p] - expected.at[p]) * 86400, 0, 0.05)
            << "phase " << p << ", zero date " << zero.toText().getText();
      EXPECT_EQ(l.GetMoonDay(), reference.GetMoonDay());
    }
  }
}

#if KORVANTA_HAVE_SWE
// Swiss Ephemeris's Moon minus Sun (geometric, Moshier's analytical
// ephemeris, ecliptic and mean equinox of the date) at a moment (JD ET), in
// degrees, folded around the phase angle.
double referenceElongation(long double jdET, long double phaseAngle) {
  double sun[6], moon[6];
  char error[AS_MAXCH] = {};
  const int32 flags = SEFLG_MOSEPH | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NONUT | SEFLG_SPEED;
  if (swe_calc(double(jdET), SE_SUN, flags, sun, error) < 0 || swe_calc(double(jdET), SE_MOON, flags, moon, error) < 0)
    return NAN;
  return swe_difdeg2n(moon[0] - sun[0], double(phaseAngle));
}

TEST_F(LunationMedium, ThePhasesAgreeWithSwissEphemeris) {
  // With the program's default zero date (-134): the two theories agree
  // within 2 arcseconds of elongation, which the Moon gains on the Sun in
  // some four seconds; a longitude taken in the zero date's ecliptic moves a
  // quarter by over a minute of arc.
  for (int i = 0; i < 4; ++i) {
    const mydatehour moment = phaseMonths(i);
    SCOPED_TRACE(moment.toText().getText());
    lunation l;
    ASSERT_TRUE(l.Compute(moment, defaultZeroDate())) << l.GetError();
    const Phases found = phasesOf(l);
    for (int p = 0; p < 5; ++p)
      EXPECT_NEAR(referenceElongation(found.at[p], kPhaseAngle[p]) * 3600, 0, 4) << "phase " << p;
  }
  swe_close();
}

// The five phases of a month a year in [firstYear, lastYear], one every
// `step` years (its month and day moving with the year, so that the Moon
// meets its node at every phase in turn), each sought with the zero dates
// of the usual zodiacs (-134, 285, 1900) and the moment itself: each is
// where Swiss Ephemeris's elongation is the phase's angle within
// `arcseconds`.
void expectPhasesOfSwissEphemeris(int firstYear, int lastYear, int step, double arcseconds) {
  for (int year = firstYear; year <= lastYear; year += step) {
    const mydatehour moment = utc(year, 1 + year % 12, 1 + year * 7 % 28, 12, 0);
    SCOPED_TRACE(moment.toText().getText());
    for (const mydatehour& zero : {defaultZeroDate(), ancientZeroDate(), utc(1900, 1, 1, 0, 0), moment}) {
      lunation l;
      ASSERT_TRUE(l.Compute(moment, zero)) << l.GetError();
      const Phases found = phasesOf(l);
      for (int p = 0; p < 5; ++p)
        EXPECT_NEAR(referenceElongation(found.at[p], kPhaseAngle[p]) * 3600, 0, arcseconds)
            << "phase " << p << ", zero date " << zero.toText().getText();
    }
  }
  swe_close();
}

TEST_F(LunationMedium, FourCenturiesOfPhasesAgreeWithSwissEphemeris) {
  // The years of the low-accuracy series; towards their ends the Moon of
  // ELP2000-82B and Moshier's part by some 4 arcseconds (their secular
  // terms differ), while a longitude taken in a far zero date's ecliptic
  // moves a quarter by a minute of arc or more.
  expectPhasesOfSwissEphemeris(1801, 2198, 5, 6);
}

using LunationHigh = WithLibrary<EPHEMERIS_HIGH>;

TEST_F(LunationHigh, TheJplFilesCenturyOfPhasesAgreesWithSwissEphemeris) {
  // The years of the public data's DE405 file: Moshier's ephemeris is
  // fitted to its sibling DE404, within some 2 arcseconds here.
  expectPhasesOfSwissEphemeris(1961, 2058, 1, 4);
}
#endif

TEST_F(LunationLow, TwentyYearsOfNewMoons) {
  // Every new moon found is a conjunction and the month around the moment
  // has a plausible length, whatever the Moon's speed at the moment.
  const mydatehour zero = ancientZeroDate();
  const long double start = utc(1990, 1, 1, 0, 0).jdET();
  int computed = 0;
  for (long double t = start; t < start + 20 * 365.25L; t += 4.3L) {
    mydatehour moment;
    moment.setJDET(t);
    lunation l;
    ASSERT_TRUE(l.Compute(moment, zero)) << double(t);
    ++computed;
    const long double previous = l.GetPreviousNewMoon().jdET(), next = l.GetNextNewMoon().jdET();
    EXPECT_LT(fabsl(elongationAt(previous)), 1e-5L) << double(t);
    EXPECT_LT(fabsl(elongationAt(next)), 1e-5L) << double(t);
    EXPECT_GE(next - previous, 29.2L) << double(t);
    EXPECT_LE(next - previous, 29.9L) << double(t);
    EXPECT_LE(previous, t);
    EXPECT_GT(next, t);
    EXPECT_GE(l.GetMoonDay(), 1);
    EXPECT_LE(l.GetMoonDay(), 30);
  }
  EXPECT_GT(computed, 1600);
}

TEST(LunationWithoutLibrary, FailsWithAnEmptyMessage) {
  unloadEphemerisLibrary();
  lunation l;
  EXPECT_FALSE(l.Compute(utc(2000, 1, 1, 0, 0), zeroDate()));
  EXPECT_STREQ(l.GetError(), "");
  EXPECT_EQ(l.GetMoonDay(), MYINTERROR);
}

}  // namespace
