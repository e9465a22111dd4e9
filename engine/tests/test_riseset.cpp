#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/riseset.h"
#include "engine/tests/ownsunscan.h"
#include "engine/tests/withlibrary.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"

#ifndef KORVANTA_HAVE_SWE
#define KORVANTA_HAVE_SWE 0
#endif

#if KORVANTA_HAVE_SWE
#include <swephexp.h>
#endif

namespace {

using namespace ownsun;

mydatehour utc(int year, int month, int day, int hour, int minute, long double seconds = 0) {
  mydatehour d;
  d.setFields(year, month, day, hour, minute, seconds, false);
  return d;
}

constexpr long double kMinute = 1.0L / 1440;

TEST(LowPrecisionSun, AgreesWithAPublishedPosition) {
  // 1992 October 13.0 TD: right ascension 13h 13m 31.4s, declination -7 47' 6"
  // (apparent; the short series has neither nutation nor aberration).
  mydatehour d;
  d.setJDET(2448908.5L);
  long double ra, dec;
  EXPECT_TRUE(lowPrecisionSun(d.jdUT(), ra, dec));
  EXPECT_NEAR(double(rad2deg(ra)), 198.38083, 0.02);
  EXPECT_NEAR(double(rad2deg(dec)), -7.78507, 0.01);
}

TEST(LowPrecisionSun, DailyMotionInRightAscension) {
  const long double speed = meanSunRaSpeed(utc(2000, 6, 21, 0, 0).jdUT());
  EXPECT_GT(speed, deg2rad(1.0L));  // about 1.1 degree a day at the solstice
  EXPECT_LT(speed, deg2rad(1.2L));
}

TEST(LowPrecisionSun, DailyMotionInRightAscensionAcrossTheMarchEquinox) {
  // Every hour of the days before and after the equinox, including those on
  // which the right ascension passes 0: about cos(obliquity) times the
  // Sun's 0.99 degree a day in longitude, changing smoothly.
  const mydatehour equinoxes[] = {utc(2000, 3, 20, 7, 35), utc(2024, 3, 20, 3, 6),
                                  utc(2100, 3, 20, 13, 4)};
  for (const mydatehour& equinox : equinoxes) {
    long double previous = MYLONGDOUBLERROR;
    for (int hour = -48; hour <= 24; ++hour) {
      const long double speed = meanSunRaSpeed(equinox.jdUT() + hour / 24.0L);
      ASSERT_TRUE(isValid(speed)) << double(equinox.jdUT()) << " " << hour;
      EXPECT_GT(speed, deg2rad(0.90L)) << double(equinox.jdUT()) << " " << hour;
      EXPECT_LT(speed, deg2rad(0.93L)) << double(equinox.jdUT()) << " " << hour;
      if (isValid(previous)) {
        EXPECT_NEAR(double(rad2deg(speed - previous)), 0, 1e-4) << hour;
      }
      previous = speed;
    }
  }
}

// Venus at Boston on 1988 March 20: apparent right ascension and declination
// at 0h on March 19, 20 and 21, interpolated.
bool venus1988(long double jd, long double& ra, long double& dec) {
  const long double alpha[3] = {40.68021L, 41.73129L, 42.78204L};
  const long double delta[3] = {18.04761L, 18.44092L, 18.82742L};
  const long double n = jd - 2447240.5L;  // days from March 20 0h
  auto interpolate = [n](const long double* y) {
    const long double a = y[1] - y[0], b = y[2] - y[1], c = b - a;
    return y[1] + n / 2 * (a + b + n * c);
  };
  ra = deg2rad(interpolate(alpha));
  dec = deg2rad(interpolate(delta));
  return true;
}

TEST(RiseSet, PublishedRisingAndSettingOfVenus) {
  // Rising 12h 25m UT and setting 2h 55m UT on 1988 March 20 at Boston
  // (71 05' West, 42 20' North), altitude -0 34'.
  const long double lon = -71.0833L / 15, lat = 42.3333L, h0 = -0.5667L;
  mydatehour rise = utc(1988, 3, 20, 12, 0);
  ASSERT_TRUE(findRiseSet(rise, true, lon, lat, venus1988, 0.00001L, h0));
  EXPECT_NEAR(double(rise.jdUT() - utc(1988, 3, 20, 12, 25).jdUT()), 0, double(kMinute));
  mydatehour set = utc(1988, 3, 20, 3, 0);
  ASSERT_TRUE(findRiseSet(set, false, lon, lat, venus1988, 0.00001L, h0));
  EXPECT_NEAR(double(set.jdUT() - utc(1988, 3, 20, 2, 55).jdUT()), 0, double(kMinute));
}

TEST(RiseSet, SunriseAndSunsetAgreeWithAlmanacs) {
  struct Case {
    const char* place;
    long double longitudeHours, latitude;
    mydatehour start;
    bool rising;
    mydatehour expected;
  };
  const Case cases[] = {
      // Wayne, New Jersey, 1990-06-25: sunrise 9.441 h UT.
      {"Wayne", -74.3L / 15, 40.9L, utc(1990, 6, 25, 9, 0), true, utc(1990, 6, 25, 9, 26, 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    mydatehour when = c.start;
    ASSERT_TRUE(c.rising ? findSunrise(when, c.longitudeHours, c.latitude)
                         : findSunset(when, c.longitudeHours, c.latitude));
    EXPECT_NEAR(double(when.jdUT() - c.expected.jdUT()), 0, double(2 * kMinute));
  }
}

TEST(RiseSet, EventsLieAtTheRefractedHorizon) {
  struct Case {
    long double longitudeHours, latitude;
    mydatehour start;
  };
  const Case cases[] = {{103.85L / 15, 1.29L, utc(2001, 2, 1, 0, 0)},
                        {151.21L / 15, -33.87L, utc(1999, 12, 21, 20, 0)},
                        {-0.0015L / 15, 51.48L, utc(2005, 9, 23, 6, 0)},
                        {-122.42L / 15, 37.77L, utc(1995, 7, 4, 14, 0)}};
  for (const Case& c : cases) {
    for (bool rising : {true, false}) {
      mydatehour when = c.start;
      ASSERT_TRUE(rising ? findSunrise(when, c.longitudeHours, c.latitude)
                         : findSunset(when, c.longitudeHours, c.latitude));
      EXPECT_LT(fabsl(when - c.start), 0.5L);
      EXPECT_NEAR(double(sunAltitude(when.jdUT(), c.longitudeHours, c.latitude)), -0.61, 0.02);
      // Rising: the Sun climbs; setting: it sinks.
      const long double later = sunAltitude(when.jdUT() + 0.01L, c.longitudeHours, c.latitude);
      EXPECT_EQ(later > -0.61L, rising);
    }
  }
}

TEST(RiseSet, SearchFindsTheNearestEventFromEitherSide) {
  // Paris: the sunrise of 2000-06-21 is about 03:47 UT.
  const long double lon = 2.3375L / 15, lat = 48.8567L;
  mydatehour a = utc(2000, 6, 20, 20, 0), b = utc(2000, 6, 21, 10, 0);
  ASSERT_TRUE(findSunrise(a, lon, lat));
  ASSERT_TRUE(findSunrise(b, lon, lat));
  EXPECT_NEAR(double(a.jdUT() - b.jdUT()), 0, double(0.001L));
  EXPECT_EQ(a.day(), 21);
  EXPECT_EQ(a.hour(), 3);
}

TEST(RiseSet, NoSunriseAtThePoleInSummer) {
  mydatehour when = utc(2000, 6, 21, 12, 0);
  EXPECT_FALSE(findSunrise(when, 0, 90));
}

TEST(Journee, BracketsTheMomentAndNumbersThePlanetaryHours) {
  const long double lon = 2.3375L / 15, lat = 48.8567L;
  Journee day;
  signed char hour = 0;
  const mydatehour noon = utc(2000, 6, 21, 12, 0);
  ASSERT_TRUE(day.Compute(hour, noon, lon, lat));
  EXPECT_LT(day.previoussunrise, noon);
  EXPECT_LT(noon, day.sunset);
  EXPECT_LT(day.sunset, day.nextsunrise);
  EXPECT_EQ(day.previoussunrise.day(), 21);
  EXPECT_EQ(day.nextsunrise.day(), 22);
  EXPECT_GE(hour, 1);
  EXPECT_LE(hour, 12);

  // Just after sunrise: hour 1; just after sunset: hour 13; before the next
  // sunrise: hour 24.
  const long double rise = day.previoussunrise.jdUT(), set = day.sunset.jdUT(),
                    next = day.nextsunrise.jdUT();
  struct Case {
    long double jd;
    int hour;
  };
  const Case cases[] = {{rise + kMinute / 2, 1}, {set + kMinute / 2, 13}, {next - 3 * kMinute, 24},
                        {(rise + set) / 2 + kMinute, 7}};
  for (const Case& c : cases) {
    mydatehour moment;
    moment.setJDUT(c.jd);
    Journee other;
    signed char h = 0;
    ASSERT_TRUE(other.Compute(h, moment, lon, lat));
    EXPECT_EQ(h, c.hour);
  }
}

TEST(Journee, PolarDayAndNightEndWithAFailure) {
  // Tromso, 69.65 North: the Sun neither sets in June nor rises in December.
  const long double lon = 18.96L / 15, lat = 69.65L;
  for (const mydatehour& moment : {utc(2000, 6, 21, 12, 0), utc(2000, 12, 21, 12, 0)}) {
    Journee day;
    signed char hour = 0;
    EXPECT_FALSE(day.Compute(hour, moment, lon, lat));
    EXPECT_EQ(hour, -1);
  }
}

// Tromso, 2000-01-17: the first day of light after the polar night, whose
// Sun rises at 10:27 and sets at 11:21 UT with no sunset before that
// sunrise for weeks. A birth in that short day, or after its sunset, has it
// as its Vedic day; a birth before its sunrise has none (the night began in
// November).
TEST(Journee, TheFirstDayOfLightAfterThePolarNight) {
  const long double lon = (18 + 57 / 60.0L) / 15, lat = 69 + 39 / 60.0L;
  const mydatehour rise = utc(2000, 1, 17, 10, 27, 6.93L), set = utc(2000, 1, 17, 11, 21, 54.68L);
  struct Case {
    int hour, minute;
    int planetaryHour;
  } const cases[] = {{10, 40, 3}, {11, 0, 8}, {11, 15, 11}, {11, 30, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
    Journee day;
    signed char hour = 0;
    ASSERT_TRUE(day.Compute(hour, utc(2000, 1, 17, c.hour, c.minute), lon, lat));
    EXPECT_NEAR(double(day.previoussunrise.jdUT() - rise.jdUT()), 0, double(kMinute));
    EXPECT_NEAR(double(day.sunset.jdUT() - set.jdUT()), 0, double(kMinute));
    EXPECT_EQ(day.nextsunrise.day(), 18);
    EXPECT_GT(day.nextsunrise - day.sunset, 0.9L);
    EXPECT_EQ(hour, c.planetaryHour);
  }
  // A birth in the last half hour of the night that began in November: the
  // Sun rises that day, and the birth has the Vedic day of the last sunrise
  // before the polar night, its sunset and 10:27 as the next sunrise, in the
  // last hour of that night.
  Journee night;
  signed char hour = 0;
  ASSERT_TRUE(night.Compute(hour, utc(2000, 1, 17, 10, 0), lon, lat));
  EXPECT_EQ(night.previoussunrise.year(), 1999);
  EXPECT_EQ(night.previoussunrise.month(), 11);
  EXPECT_LT(night.sunset - night.previoussunrise, 0.1L);
  EXPECT_NEAR(double(night.nextsunrise.jdUT() - rise.jdUT()), 0, double(kMinute));
  EXPECT_EQ(hour, 24);
}

// A Vedic day that cannot be had leaves the record without one, whatever it
// held before: the day of an earlier moment is never left in it.
TEST(Journee, AFailureLeavesNoDayBehind) {
  const long double paris = 48.8567L, parisEast = 2.3375L / 15;
  const long double tromso = 69 + 39 / 60.0L, tromsoEast = (18 + 57 / 60.0L) / 15;
  for (const mydatehour& moment : {utc(2000, 12, 21, 12, 0), utc(2000, 6, 21, 12, 0), mydatehour()}) {
    SCOPED_TRACE(moment.toText().getText());
    Journee day;
    signed char hour = 0;
    ASSERT_TRUE(day.Compute(hour, utc(2000, 12, 21, 12, 0), parisEast, paris));
    EXPECT_FALSE(day.Compute(hour, moment, tromsoEast, tromso));
    EXPECT_EQ(hour, -1);
    for (const mydatehour* e : {&day.previoussunrise, &day.sunset, &day.nextsunrise}) EXPECT_FALSE(e->isValid());
  }
}

// Where no Vedic day can be found because the Sun stays below or above the
// horizon the whole day around the moment, the words say which, and the
// Vedic day fails; where it rises or sets in that day nothing is said, and
// the Vedic day is found, also at the poles' edges.
TEST(Journee, PolarNightAndMidnightSunAreSaidInWords) {
  const long double tromso = 69 + 39 / 60.0L, tromsoEast = (18 + 57 / 60.0L) / 15;
  const std::string night = "no sunrise: the Sun stays below the horizon (polar night)";
  const std::string day = "no sunset: the Sun stays above the horizon (midnight sun)";
  const struct {
    mydatehour moment;
    long double longitude, latitude;
    std::string words;
  } cases[] = {
      {utc(2000, 12, 21, 12, 0), tromsoEast, tromso, night},
      {utc(2000, 6, 21, 12, 0), tromsoEast, tromso, day},
      {utc(2000, 12, 21, 12, 0), tromsoEast, -tromso, day},
      {utc(2000, 1, 16, 12, 0), tromsoEast, tromso, night},
      // The Sun rises at 10:27, the first time since November.
      {utc(2000, 1, 17, 10, 0), tromsoEast, tromso, ""},
      // The first night after the midnight sun (set 22:22, rise 23:19) and the
      // last day of light before the polar night (rise 10:17, set 10:44).
      {utc(2024, 7, 24, 22, 50), tromsoEast, tromso, ""},
      {utc(2023, 11, 26, 10, 30), tromsoEast, tromso, ""},
      {utc(2024, 7, 26, 12, 0), tromsoEast, tromso, ""},
      {utc(2024, 7, 22, 12, 0), tromsoEast, tromso, day},
      // At the poles themselves: the Sun 23.4 degrees below the horizon at
      // 90 S, above it at 90 N, on the June solstice; so a second of arc
      // from the south pole.
      {utc(2000, 6, 21, 12, 0), 0, -90, night},
      {utc(2000, 6, 21, 12, 0), 0, 90, day},
      {utc(2000, 6, 21, 12, 0), 0, -(90 - 1 / 3600.0L), night},
      {utc(2000, 12, 21, 0, 0), 0, -90, day},
      {utc(2000, 3, 1, 12, 0), tromsoEast, tromso, ""},
      {utc(2000, 12, 21, 12, 0), 2.3375L / 15, 48.8567L, ""},
      {mydatehour(), tromsoEast, tromso, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.moment.toText().getText() << " at " << double(c.latitude));
    EXPECT_EQ(noSunriseOrSunset(c.moment, c.longitude, c.latitude), c.words);
    if (!c.moment.isValid()) continue;
    Journee vedic;
    signed char hour = 0;
    EXPECT_EQ(vedic.Compute(hour, c.moment, c.longitude, c.latitude), c.words.empty());
  }
}

// Births at the edges of polar days and nights that had the words though
// the Sun sets or rises within hours, a sunset of ERROR, or a farther event
// taken for the nearest: each gets the sunrise before it, the sunset and the
// next sunrise that the short series puts nearest (to a second).
TEST(Journee, BirthsAtThePolarEdgesGetTheirNearestEvents) {
  const long double east = (18 + 57 / 60.0L) / 15, west = -(150 + 18 / 60.0L) / 15;
  const struct {
    const char* what;
    mydatehour birth;
    long double longitude, latitude;
    mydatehour rise, set, next;
  } cases[] = {
      {"82 S, the first morning of the midnight sun, minutes after a night of seven minutes",
       utc(2025, 10, 11, 22, 34, 15), east, -82, utc(2025, 10, 11, 22, 32, 45.41L), utc(2026, 3, 1, 22, 23, 8.58L),
       utc(2026, 3, 1, 23, 33, 16.16L)},
      {"87 N, the first morning of the midnight sun", utc(2025, 3, 26, 10, 20, 2), west, 87,
       utc(2025, 3, 26, 10, 13, 46.29L), utc(2025, 9, 17, 8, 14, 29.35L), utc(2025, 9, 17, 11, 46, 34.65L)},
      {"66 N, the last day of the midnight sun, its sunset nine hours away", utc(2025, 6, 24, 14, 0), east, 66,
       utc(2025, 6, 16, 22, 53, 11.89L), utc(2025, 6, 24, 22, 41, 56.74L), utc(2025, 6, 24, 22, 51, 50.48L)},
      {"66 N, its sunset twelve hours away", utc(2025, 6, 24, 10, 56, 38), east, 66, utc(2025, 6, 16, 22, 53, 11.89L),
       utc(2025, 6, 24, 22, 41, 56.74L), utc(2025, 6, 24, 22, 51, 50.48L)},
      {"72 N, the first night after the midnight sun, before it", utc(2025, 8, 3, 10, 45), east, 72,
       utc(2025, 5, 8, 22, 54, 55.65L), utc(2025, 8, 3, 22, 19, 42.81L), utc(2025, 8, 3, 23, 22, 11.43L)},
      {"72 N, in it", utc(2025, 8, 3, 22, 45), east, 72, utc(2025, 5, 8, 22, 54, 55.65L),
       utc(2025, 8, 3, 22, 19, 42.81L), utc(2025, 8, 3, 23, 22, 11.43L)},
      {"87 S, the first day of light after the polar night, after its sunset", utc(2025, 9, 13, 22, 15), east, -87,
       utc(2025, 9, 13, 10, 28, 55.70L), utc(2025, 9, 13, 11, 0, 33.81L), utc(2025, 9, 14, 8, 46, 14.34L)},
      {"69 S, the last night of the polar night", utc(2025, 7, 13, 23, 0), east, -69, utc(2025, 5, 28, 10, 21, 14.69L),
       utc(2025, 5, 28, 11, 1, 15.26L), utc(2025, 7, 14, 10, 41, 45.65L)},
      {"89 30 N, days and nights of hours at the equinox", utc(2025, 3, 20, 6, 40), east, 89.5L,
       utc(2025, 3, 20, 0, 11, 42.17L), utc(2025, 9, 23, 18, 20, 32.97L), utc(2025, 9, 24, 4, 8, 27.47L)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Journee day;
    signed char hour = 0;
    ASSERT_TRUE(day.Compute(hour, c.birth, c.longitude, c.latitude));
    EXPECT_EQ(noSunriseOrSunset(c.birth, c.longitude, c.latitude), "");
    EXPECT_NEAR(double(day.previoussunrise.jdUT() - c.rise.jdUT()), 0, 1 / 86400.0);
    EXPECT_NEAR(double(day.sunset.jdUT() - c.set.jdUT()), 0, 1 / 86400.0);
    EXPECT_NEAR(double(day.nextsunrise.jdUT() - c.next.jdUT()), 0, 1 / 86400.0);
    for (const mydatehour* e : {&day.previoussunrise, &day.sunset, &day.nextsunrise})
      EXPECT_NEAR(double(sunAltitude(e->jdUT(), c.longitude, c.latitude)), -0.61, 0.0001);
    const bool night = c.birth > day.sunset;
    const long double part = night ? (c.birth - day.sunset) / (day.nextsunrise - day.sunset)
                                   : (c.birth - day.previoussunrise) / (day.sunset - day.previoussunrise);
    EXPECT_EQ(hour, int(floorl(part * 12)) + (night ? 13 : 1));
  }
}

// The right ascension b - a taken the short way round, radians.
long double raStep(long double a, long double b) { return remainderl(b - a, 2 * getPi()); }

// The dates every library takes (-3000-02-23 to 3000-06-05 at every
// accuracy) and the year a search for a sunrise reaches beyond them.
struct Span {
  long double from, to;
};
Span everyDateTheProgramTakes() {
  mydatehour first, last;
  EXPECT_TRUE(first.setFromText(mystring("-3001-01-01 JD")));
  EXPECT_TRUE(last.setFromText(mystring("3002-01-01 GD")));
  return {first.jdUT(), last.jdUT()};
}

// Each bound the scan of the Vedic day relies on holds for the short series
// at every 0h of every date the program takes, not only of the present
// years: the declination's speed (0.4158 degree a day at -3000, where the
// bound once taken from the present, 0.41, fails), its curvature, the right
// ascension's least speed and its curvature, the scan's parabolas within
// their margin of the series (and within 0.01" inside the day) and two days'
// parabolas as close at the 0h between them as the scan takes them to be.
TEST(SunScan, ItsBoundsHoldOverEveryDateTheProgramTakes) {
  const Span span = everyDateTheProgramTakes();
  long double speed = 0, curvature = 0, raSpeed = HUGE_VALL, raCurvature = 0;
  long double ra[3], dec[3];
  lowPrecisionSun(span.from - 1, ra[1], dec[1]);
  lowPrecisionSun(span.from, ra[2], dec[2]);
  for (long double day = span.from; day <= span.to; day += 1) {
    ra[0] = ra[1], dec[0] = dec[1], ra[1] = ra[2], dec[1] = dec[2];
    lowPrecisionSun(day + 1, ra[2], dec[2]);
    speed = std::max(speed, fabsl(dec[2] - dec[0]) / 2);
    curvature = std::max(curvature, fabsl(dec[2] - 2 * dec[1] + dec[0]));
    raSpeed = std::min(raSpeed, raStep(ra[0], ra[2]) / 2);
    raCurvature = std::max(raCurvature, fabsl(raStep(ra[1], ra[2]) - raStep(ra[0], ra[1])));
  }
  EXPECT_LT(rad2deg(speed), sunscan::kDeclinationSpeed);
  EXPECT_GT(rad2deg(speed), 0.415L);  // more than today's 0.4076
  EXPECT_LT(rad2deg(curvature), sunscan::kDeclinationCurvature);
  EXPECT_GT(rad2deg(raSpeed), sunscan::kLeastRightAscensionSpeed);
  EXPECT_LT(rad2deg(raCurvature), sunscan::kRightAscensionCurvature);

  // The parabolas inside a day, and where two days meet, every 29th day and
  // every day of the first and last years and around the ends of Delta T's
  // table (1620-01-01 and 2020-01-01 0h, where Delta T jumps).
  const long double arcSecond = deg2rad(1 / 3600.0L);
  long double stray = 0, join = 0;
  auto check = [&](long double day) {
    long double a, d, a1, d1;
    for (long double fraction : {0.001L, 0.2L, 0.5L, 0.8L, 0.999L}) {
      ASSERT_TRUE(scannedSun(day, fraction, a, d));
      lowPrecisionSun(day + fraction, a1, d1);
      stray = std::max({stray, fabsl(d - d1), fabsl(raStep(a1, a))});
    }
    ASSERT_TRUE(scannedSun(day, 1, a, d));
    ASSERT_TRUE(scannedSun(day + 1, 0, a1, d1));
    join = std::max({join, fabsl(d - d1), fabsl(raStep(a1, a))});
  };
  std::vector<long double> days;
  for (long double day = span.from; day <= span.to; day += 29) days.push_back(day);
  for (const char* around : {"1620-01-01", "2020-01-01"}) {
    mydatehour d;
    ASSERT_TRUE(d.setFromText(mystring(around)));
    for (int k = -3; k <= 3; ++k) days.push_back(d.jdUT() + k);
  }
  for (int k = 0; k < 366; ++k) {
    days.push_back(span.from + k);
    days.push_back(span.to - k);
  }
  for (long double day : days) check(day);
  EXPECT_LT(stray, deg2rad(sunscan::kModelMargin));
  EXPECT_LT(stray, 0.01L * arcSecond);
  EXPECT_LT(join, deg2rad(sunscan::kDayJoin));
  EXPECT_GT(join, arcSecond);  // Delta T's jump of 71 s at 1620
}

// The Vedic day of the birth, which is that of the program's own Sun as the
// independent scan finds it (ownsunscan.h), with the words exactly where it
// has no event within half a day of the birth; whether it was found.
bool expectTheDayOfTheOwnSun(ModelEvents& own, const mydatehour& birth, long double longitude, long double latitude,
                             Journee& vedic) {
  const std::string night = "no sunrise: the Sun stays below the horizon (polar night)";
  const std::string day = "no sunset: the Sun stays above the horizon (midnight sun)";
  const long double jd = birth.jdUT();
  signed char hour = 0;
  const bool found = vedic.Compute(hour, birth, longitude, latitude);
  const bool near = !own.between(jd - 0.5L, jd + 0.5L).empty();
  EXPECT_EQ(found, near);
  EXPECT_EQ(noSunriseOrSunset(birth, longitude, latitude),
            near ? "" : sunAltitude(jd, longitude, latitude) < kEventAltitude ? night : day);
  if (!near) return found;
  const ModelEvents::Day nearest = own.around(jd);
  EXPECT_TRUE(isValid(nearest.rise) && isValid(nearest.set) && isValid(nearest.next));
  EXPECT_NEAR(double(vedic.previoussunrise.jdUT() - nearest.rise), 0, 1 / 86400.0);
  EXPECT_NEAR(double(vedic.sunset.jdUT() - nearest.set), 0, 1 / 86400.0);
  EXPECT_NEAR(double(vedic.nextsunrise.jdUT() - nearest.next), 0, 1 / 86400.0);
  EXPECT_LT(nearest.next - nearest.rise, sunscan::kLongestSunriseGap);
  return found;
}

// Near both poles in the first years of every library's range (-3000 for
// all three, the first years of the JPL files besides), where the series'
// Sun moves faster in declination than in the present: every birth ten
// days apart through each year, and hours and minutes either side of each
// sunrise and sunset, has the Vedic day of the program's own Sun, or the
// words. Among them 89 59' S on -2503-10-11 at 13:06:23, whose Sun rose at
// 05:54:23 that day.
TEST(Journee, NearThePolesInTheFirstYearsOfEveryLibrary) {
  const struct {
    const char* start;
    std::vector<long double> latitudes;
  } years[] = {
      {"-2999-01-01 JD", {89 + 59 / 60.0L, 90, 89.5L, 85, 80}},
      {"-2503-01-07 JD", {-(89 + 59 / 60.0L), -90, -89.5L, 88}},
      {"-2000-01-04 JD", {-(89 + 59 / 60.0L), 89 + 59 / 60.0L, -88}},
      {"-1500-01-02 JD", {-90, 89.5L}},
      {"1600-01-01", {-(89 + 59 / 60.0L)}},
  };
  for (const auto& year : years) {
    mydatehour start;
    ASSERT_TRUE(start.setFromText(mystring(year.start)));
    for (long double latitude : year.latitudes) {
      ModelEvents own = eventsAt(0, latitude);
      std::vector<mydatehour> births;
      for (int day = 0; day < 365; day += 10) births.push_back(start + day + (13 + 6 / 60.0L + 23 / 3600.0L) / 24);
      // And at the edges: three minutes, three hours and eleven hours either
      // side of each sunrise and sunset of the year.
      for (const Crossing& c : own.between(start.jdUT(), start.jdUT() + 365))
        for (long double hours : {-11.0L, -3.0L, -0.05L, 0.05L, 3.0L, 11.0L})
          births.push_back(start + (c.jd - start.jdUT() + hours / 24));
      for (const mydatehour& birth : births) {
        SCOPED_TRACE(testing::Message() << birth.toText().getText() << " UT at " << double(latitude));
        Journee vedic;
        expectTheDayOfTheOwnSun(own, birth, 0, latitude, vedic);
      }
    }
  }
  mydatehour birth;
  ASSERT_TRUE(birth.setFromText(mystring("-2503-10-11 13:06:23 JD")));
  const long double south = -(89 + 59 / 60.0L);
  ModelEvents own = eventsAt(0, south);
  Journee vedic;
  ASSERT_TRUE(expectTheDayOfTheOwnSun(own, birth, 0, south, vedic));
  EXPECT_EQ(std::string(vedic.previoussunrise.toText().getText()).substr(0, 20), "-2503-10-11 05:54:23");
}

// The places and days of the sunrises looked at from many births.
struct SunriseCase {
  const char* what;
  long double longitude, latitude;  // hours, degrees
  mydatehour birth;
};
std::vector<SunriseCase> sunriseCases() {
  return {
      {"Paris", 2.3375L / 15, 48.8567L, utc(1987, 6, 21, 7, 45)},
      {"20 S 179 W", -179 / 15.0L, -20, utc(1903, 10, 8, 17, 36, 57.6L)},
      {"55 S 120 W", -120 / 15.0L, -55, utc(1962, 8, 9, 15, 44, 38.4L)},
      {"89 30 N 179 W", -179 / 15.0L, 89.5L, utc(2037, 3, 18, 12, 0)},
      {"89 59 N 179 W", -179 / 15.0L, 89 + 59 / 60.0L, utc(2037, 3, 18, 18, 0)},
      {"70 N, the last days before the polar night", 0, 70, utc(1999, 11, 20, 11, 0)},
      {"66 N, the last day of the midnight sun", 18.95L / 15, 66, utc(2025, 6, 24, 14, 0)},
      {"82 S, the first night after the midnight sun", 18.95L / 15, -82, utc(2025, 10, 11, 22, 34, 15)},
      {"the equator", 103.85L / 15, 0, utc(2091, 1, 1, 0, 0)},
  };
}

// Every event of a Vedic day is found at the same time, to the last digit,
// from every birth whose search finds it: the births within half a day of
// each of the day's events (which have one near them), of the day itself and
// of the day before, which has its sunrise as the next one. (A search that
// took the Sun over its own window of time found the same sunrise up to
// 0.02 s apart at 89 30' N and 0.16 s at 89 59'.)
TEST(Journee, EachEventIsFoundAtTheSameTimeFromEveryBirth) {
  for (const SunriseCase& c : sunriseCases()) {
    SCOPED_TRACE(c.what);
    Journee day;
    signed char hour = 0;
    ASSERT_TRUE(day.Compute(hour, c.birth, c.longitude, c.latitude));
    Journee before;
    ASSERT_TRUE(before.Compute(hour, day.previoussunrise + -1 / 86400.0L, c.longitude, c.latitude));
    ASSERT_EQ(before.nextsunrise.jdUT(), day.previoussunrise.jdUT());
    for (const Journee* d : {&before, &day}) {
      for (const mydatehour* event : {&d->previoussunrise, &d->sunset, &d->nextsunrise}) {
        for (int k = -20; k <= 20; ++k) {
          const mydatehour birth = *event + k * 0.0243L + 0.0001L;
          if (!(birth >= d->previoussunrise && birth < d->nextsunrise)) continue;
          Journee other;
          ASSERT_TRUE(other.Compute(hour, birth, c.longitude, c.latitude)) << k;
          EXPECT_EQ(other.previoussunrise.jdUT(), d->previoussunrise.jdUT()) << k;
          EXPECT_EQ(other.sunset.jdUT(), d->sunset.jdUT()) << k;
          EXPECT_EQ(other.nextsunrise.jdUT(), d->nextsunrise.jdUT()) << k;
        }
      }
    }
  }
}

// A birth typed as the listing and SunRiseUT show an event (to the
// hundredth of a second) is at that event: at the shown sunrise it belongs
// to the Vedic day that sunrise begins, in its first planetary hour; a
// hundredth of a second before it, to the day before, in its last; at the
// shown sunset in the thirteenth. (At 20 S 179 W SunRiseUT showed 18:32:13.78
// for a sunrise at 13.781 s, and a birth typed so fell into the day before.)
TEST(Journee, ABirthAtTheShownSunriseBelongsToTheDayItBegins) {
  std::vector<SunriseCase> cases = sunriseCases();
  // Besides, a sunrise and a sunset every 11 days of 1903 and 2037 at 20 S
  // 179 W and at Paris.
  for (int day = 0; day < 365; day += 11) {
    cases.push_back({"20 S 179 W, 1903", -179 / 15.0L, -20, utc(1903, 1, 1, 0, 0) + day});
    cases.push_back({"Paris, 2037", 2.3375L / 15, 48.8567L, utc(2037, 1, 1, 12, 0) + day});
  }
  auto typed = [](const mydatehour& shown) {
    mydatehour birth;
    EXPECT_TRUE(birth.setFromText(shown.toText()));
    return birth;
  };
  for (const SunriseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " " << c.birth.toText().getText());
    Journee day;
    signed char hour = 0;
    ASSERT_TRUE(day.Compute(hour, c.birth, c.longitude, c.latitude));
    const std::string rise = day.previoussunrise.toText().getText();
    Journee at, before, atSet;
    signed char atHour = 0, beforeHour = 0, setHour = 0;
    const mydatehour shown = typed(day.previoussunrise);
    ASSERT_TRUE(at.Compute(atHour, shown, c.longitude, c.latitude));
    EXPECT_EQ(at.previoussunrise.toText().getText(), rise);
    EXPECT_EQ(atHour, 1);
    ASSERT_TRUE(before.Compute(beforeHour, shown + -0.01L / 86400, c.longitude, c.latitude));
    EXPECT_EQ(before.nextsunrise.toText().getText(), rise);
    EXPECT_EQ(beforeHour, 24);
    ASSERT_TRUE(atSet.Compute(setHour, typed(day.sunset), c.longitude, c.latitude));
    EXPECT_EQ(atSet.previoussunrise.toText().getText(), rise);
    EXPECT_EQ(setHour, 13);
    // The events are kept as they are shown.
    for (const mydatehour* e : {&day.previoussunrise, &day.sunset, &day.nextsunrise})
      EXPECT_EQ(e->jdUT(), typed(*e).jdUT());
  }
}

#if KORVANTA_HAVE_SWE

// Swiss Ephemeris's rise (or set) of the Sun's centre at the height of the
// program's events (-0.61 degree, refraction included in it), the first after
// jd; ERROR when the Sun does not reach that height in the day after jd.
long double sweEvent(long double jd, bool rising, long double longitudeHours, long double latitude) {
  double place[3] = {double(longitudeHours * 15), double(latitude), 0};
  double when = 0;
  char error[AS_MAXCH] = {};
  const int32 flags = (rising ? SE_CALC_RISE : SE_CALC_SET) | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION |
                      SE_BIT_GEOCTR_NO_ECL_LAT;
  if (swe_rise_trans_true_hor(double(jd), SE_SUN, nullptr, SEFLG_MOSEPH, flags, place, 0, 0, -0.61, &when,
                              error) != 0)
    return MYLONGDOUBLERROR;
  return when;
}

// The last event at or before jd (back) or the first after it, a day at a
// time over a year at most.
long double sweEventAcross(long double jd, bool back, bool rising, long double longitudeHours, long double latitude) {
  for (int days = 0; days <= 400; ++days) {
    const long double event = sweEvent(back ? jd - days - 1 : jd + days, rising, longitudeHours, latitude);
    if (isValid(event) && (back ? event <= jd : event > jd)) return event;
  }
  return MYLONGDOUBLERROR;
}

// Births whose Vedic day opens or closes weeks or months away, beyond a
// polar day or night: the last sunrise before the birth, the first after it
// and the sunset between them agree with Swiss Ephemeris. These events skim
// the horizon, where the short series' small error of height is a large one
// of time (up to 53 seconds here): two minutes are allowed.
TEST(Journee, AcrossAPolarDayOrNightAgreesWithSwissEphemeris) {
  const long double tromsoEast = (18 + 57 / 60.0L) / 15, tromso = 69 + 39 / 60.0L;
  const long double mcMurdoEast = (166 + 40 / 60.0L) / 15, mcMurdo = -(77 + 51 / 60.0L);
  const struct {
    const char* what;
    mydatehour moment;
    long double longitude, latitude;
    long double farDays;  // the least distance of the far event
  } cases[] = {
      {"Tromso, the first night after the midnight sun", utc(2024, 7, 24, 22, 50), tromsoEast, tromso, 60},
      {"Tromso, the last day of light", utc(2023, 11, 26, 10, 30), tromsoEast, tromso, 45},
      {"Tromso, the last hour of the polar night", utc(2000, 1, 17, 10, 0), tromsoEast, tromso, 45},
      {"85 N, the first night after the midnight sun", utc(2024, 9, 11, 23, 30), 0, 85, 150},
      {"McMurdo, the first night after the midnight sun", utc(2010, 2, 19, 13, 0), mcMurdoEast, mcMurdo, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Journee day;
    signed char hour = 0;
    ASSERT_TRUE(day.Compute(hour, c.moment, c.longitude, c.latitude));
    const long double jd = c.moment.jdUT();
    const long double rise = sweEventAcross(jd, true, true, c.longitude, c.latitude);
    const long double next = sweEventAcross(jd, false, true, c.longitude, c.latitude);
    long double set = sweEventAcross(jd, false, false, c.longitude, c.latitude);
    if (!(set < next)) set = sweEventAcross(jd, true, false, c.longitude, c.latitude);
    ASSERT_TRUE(isValid(rise) && isValid(next) && isValid(set));
    EXPECT_NEAR(double(day.previoussunrise.jdUT() - rise), 0, double(2 * kMinute));
    EXPECT_NEAR(double(day.sunset.jdUT() - set), 0, double(2 * kMinute));
    EXPECT_NEAR(double(day.nextsunrise.jdUT() - next), 0, double(2 * kMinute));
    EXPECT_GT(std::max(jd - rise, next - jd), c.farDays);
    const bool night = jd > set;
    const long double part = night ? (jd - set) / (next - set) : (jd - rise) / (set - rise);
    EXPECT_EQ(hour, int(floorl(part * 12)) + (night ? 13 : 1));
  }
  swe_close();
}

long double sweDeclination(long double jd) {
  double xx[6];
  char error[AS_MAXCH] = {};
  swe_calc_ut(double(jd), SE_SUN, SEFLG_MOSEPH | SEFLG_EQUATORIAL, xx, error);
  return xx[1];
}

// Swiss Ephemeris's rises and sets of the Sun's centre at -0.61 degree. At
// a pole, where its rise and set routine gives none, the Sun's altitude is
// its declination (north) or the opposite (south).
std::vector<Crossing> sweDay(long double day, long double longitudeHours, long double latitude) {
  if (!mayCrossOn(sweDeclination(day), sweDeclination(day + 1), latitude)) return {};
  std::vector<Crossing> events;
  if (fabsl(latitude) == 90) {
    auto f = [&](long double t) { return (latitude > 0 ? 1 : -1) * sweDeclination(t) - kEventAltitude; };
    const long double h0 = f(day), h1 = f(day + 1);
    if ((h0 > 0) != (h1 > 0)) events.push_back({bisect(f, day, h0, day + 1), h1 > 0});
    return events;
  }
  for (bool rising : {true, false}) {
    for (long double t = day;;) {
      const long double e = sweEvent(t, rising, longitudeHours, latitude);
      if (!isValid(e) || e >= day + 1) break;
      events.push_back({e, rising});
      t = e + 0.0001L;
    }
  }
  std::sort(events.begin(), events.end(), [](const Crossing& a, const Crossing& b) { return a.jd < b.jd; });
  return events;
}

// Whether every event of each model in the window has one of the same kind
// in the other within two minutes: where the Sun only grazes the horizon,
// the short series' error of height (a few thousandths of a degree) is one
// of many minutes, or of a short day or night that the other model does
// not have.
bool modelsAgree(ModelEvents& own, ModelEvents& swe, long double from, long double to) {
  const std::vector<Crossing> a = own.between(from, to), b = swe.between(from, to);
  auto partnered = [](const std::vector<Crossing>& these, ModelEvents& other) {
    for (const Crossing& c : these) {
      bool found = false;
      for (const Crossing& o : other.between(c.jd - 2 * kMinute, c.jd + 2 * kMinute)) found |= o.rising == c.rising;
      if (!found) return false;
    }
    return true;
  };
  return partnered(a, swe) && partnered(b, own);
}

// Births around every first and last day of the midnight sun and of the
// polar night of 2025, on a grid of latitudes from 66 to 90 degrees north
// and south: every three hours over the five days around each edge, and
// three and thirty minutes either side of each sunrise and sunset there.
// Each gets the last sunrise at or before it, the sunset and the next
// sunrise that the program's own Sun has nearest to it (as a scan two
// minutes at a time finds them), within two minutes of Swiss Ephemeris wherever the
// two models agree that near; and the words exactly where the Sun neither
// rises nor sets within half a day of the birth.
TEST(Journee, TheNearestEventsAroundEveryPolarEdgeOf2025) {
  const long double east = (18 + 57 / 60.0L) / 15, west = -(150 + 18 / 60.0L) / 15;
  struct Place {
    long double longitude, latitude;
    std::vector<mydatehour> births;  // besides those of the grid
  };
  std::vector<Place> places;
  for (long double latitude : {66.0L, 67.0L, 69.0L, 72.0L, 76.0L, 80.0L, 82.0L, 85.0L, 87.0L, 89.0L, 89.5L, 90.0L})
    for (int side : {1, -1}) places.push_back({east, side * latitude, {}});
  // The births of the faults seen: the words though the Sun sets or rises
  // within hours; a sunset of ERROR without them; a farther event taken for
  // the nearest.
  places.push_back({east, -82, {utc(2025, 10, 11, 22, 34, 15)}});
  places.push_back({west, 87, {utc(2025, 3, 26, 10, 20, 2)}});
  places.push_back({east, 66, {utc(2025, 6, 24, 14, 0), utc(2025, 6, 24, 10, 56, 38)}});
  places.push_back({east, 72, {utc(2025, 8, 3, 10, 45), utc(2025, 8, 3, 22, 45)}});
  places.push_back({east, -87, {utc(2025, 9, 13, 22, 15)}});
  places.push_back({east, -69, {utc(2025, 7, 13, 23, 0)}});
  places.push_back({east, 89.5L, {utc(2025, 3, 20, 6, 40)}});
  places.push_back({west, 89.5L, {utc(2025, 3, 20, 6, 40)}});

  const long double year = utc(2025, 1, 1, 0, 0).jdUT();
  for (Place& place : places) {
    const long double lon = place.longitude, lat = place.latitude;
    ModelEvents own([&](long double d) { return ownSunDay(d, lon, lat); });
    ModelEvents swe([&](long double d) { return sweDay(d, lon, lat); });
    if (place.births.empty()) {
      // The edges: where Swiss Ephemeris's declination enters or leaves the
      // band of those at which the Sun crosses the horizon in the day.
      const auto [low, high] = crossingBand(lat);
      std::vector<long double> edges;
      for (long double d = year; d < year + 365; d += 1) {
        const long double a = sweDeclination(d), b = sweDeclination(d + 1);
        for (long double limit : {low, high})
          if ((a > limit) != (b > limit) && (edges.empty() || d - edges.back() > 2)) edges.push_back(d);
      }
      for (long double edge : edges) {
        for (int k = -16; k <= 16; ++k) {
          mydatehour birth;
          birth.setJDUT(edge + k * 0.125L);
          place.births.push_back(birth);
        }
        for (const Crossing& c : swe.between(edge - 2, edge + 2))
          for (long double minutes : {-30, -3, 3, 30}) {
            mydatehour birth;
            birth.setJDUT(c.jd + minutes * kMinute);
            place.births.push_back(birth);
          }
      }
    }
    for (const mydatehour& birth : place.births) {
      SCOPED_TRACE(testing::Message() << birth.toText().getText() << " UT at " << double(lat) << ", "
                                      << double(lon * 15));
      const long double jd = birth.jdUT();
      Journee vedic;
      const bool found = expectTheDayOfTheOwnSun(own, birth, lon, lat, vedic);

      // Swiss Ephemeris, where the two models agree about the events that
      // matter: from an hour before the Vedic day or the half day before
      // the birth to an hour after the Vedic day or the half day after it.
      const long double slack = 2 * kMinute, anHour = 1 / 24.0L;
      const bool agree =
          modelsAgree(own, swe, std::min(jd - 0.5L, found ? vedic.previoussunrise.jdUT() : jd) - anHour,
                      std::max(jd + 0.5L, found ? vedic.nextsunrise.jdUT() : jd) + anHour);
      if (!agree) continue;
      if (!found) {
        EXPECT_TRUE(swe.between(jd - 0.5L + slack, jd + 0.5L - slack).empty());
        continue;
      }
      EXPECT_FALSE(swe.between(jd - 0.5L - slack, jd + 0.5L + slack).empty());
      // The Vedic day's events are, two minutes apart at most, Swiss
      // Ephemeris's sunrise, its sunset and its next sunrise, one after
      // the other.
      const long double rise = vedic.previoussunrise.jdUT(), next = vedic.nextsunrise.jdUT();
      const std::vector<Crossing> swiss = swe.between(rise - slack, next + slack);
      EXPECT_EQ(swiss.size(), 3u);
      if (swiss.size() != 3) continue;
      EXPECT_TRUE(swiss[0].rising && !swiss[1].rising && swiss[2].rising);
      EXPECT_NEAR(double(rise - swiss[0].jd), 0, double(slack));
      EXPECT_NEAR(double(vedic.sunset.jdUT() - swiss[1].jd), 0, double(slack));
      EXPECT_NEAR(double(next - swiss[2].jd), 0, double(slack));
    }
  }
  swe_close();
}

// From the equator to 65 degrees, north and south, at three longitudes in
// four years from 1903 to 2091, births 73 days and some hours apart: the
// Vedic day's sunrise, sunset and next sunrise are Swiss Ephemeris's, to the
// seconds by which the short series (without nutation or aberration) differs
// from it: within 10 s.
TEST(Journee, FromTheEquatorTo65DegreesWithinSecondsOfSwissEphemeris) {
  long double worst = 0;
  // Swiss Ephemeris's last sunrise at or before jd (two may lie in the day
  // before it).
  auto lastRise = [](long double jd, long double longitude, long double latitude) {
    long double rise = sweEvent(jd - 2, true, longitude, latitude);
    for (int i = 0; i < 4 && isValid(rise); ++i) {
      const long double later = sweEvent(rise + 0.001L, true, longitude, latitude);
      if (!isValid(later) || later > jd) break;
      rise = later;
    }
    return rise;
  };
  for (int year : {1903, 1962, 2037, 2091}) {
    for (long double latitude : {0.0L, 20.0L, -20.0L, 45.0L, -45.0L, 55.0L, -55.0L, 60.0L, -60.0L, 65.0L, -65.0L}) {
      for (long double degrees : {-179.0L, 0.0L, 120.0L}) {
        const long double longitude = degrees / 15;
        for (int day = 0; day < 365; day += 73) {
          const mydatehour birth = utc(year, 1, 1, 0, 0) + day + ((day + year) % 24) / 24.0L;
          SCOPED_TRACE(testing::Message() << birth.toText().getText() << " at " << double(latitude) << ", "
                                          << double(degrees));
          Journee vedic;
          signed char hour = 0;
          ASSERT_TRUE(vedic.Compute(hour, birth, longitude, latitude));
          const long double jd = birth.jdUT();
          const long double rise = lastRise(jd, longitude, latitude);
          const long double next = sweEvent(jd, true, longitude, latitude);
          const long double set = sweEvent(rise, false, longitude, latitude);
          ASSERT_TRUE(isValid(rise) && isValid(set) && isValid(next));
          for (const auto& [ours, theirs] : {std::pair{vedic.previoussunrise.jdUT(), rise},
                                              {vedic.sunset.jdUT(), set},
                                              {vedic.nextsunrise.jdUT(), next}}) {
            EXPECT_NEAR(double(ours - theirs) * 86400, 0, 10);
            worst = std::max(worst, fabsl(ours - theirs) * 86400);
          }
        }
      }
    }
  }
  EXPECT_GT(worst, 1);  // the two Suns differ
  swe_close();
}

#endif

using SolarReturn = WithLibrary<EPHEMERIS_MEDIUM>;

TEST_F(SolarReturn, ZeroYearsGivesTheBirth) {
  const mydatehour birth = utc(1970, 4, 3, 17, 25);
  mydatehour result;
  ASSERT_TRUE(solarReturn(birth, result, 0, 0, true, EPHEMERIS_MEDIUM, nullptr));
  EXPECT_EQ(result.jdET(), birth.jdET());
}

TEST_F(SolarReturn, TheSunComesBackToItsBirthLongitude) {
  const mydatehour birth = utc(1970, 4, 3, 17, 25);
  mydatehour zero;
  zero.setFields(285, 3, 20, 0, 0, 0, true);
  for (bool movable : {true, false}) {
    SCOPED_TRACE(movable);
    const long double s = sunGeocentricLongitude(birth.jdET(), zero.jdET(), movable);
    ASSERT_TRUE(isValid(s));
    mydatehour result;
    ASSERT_TRUE(solarReturn(birth, result, zero.jdET(), 30, movable, EPHEMERIS_MEDIUM, nullptr));
    const long double back = sunGeocentricLongitude(result.jdET(), zero.jdET(), movable);
    long double d = reduceDegrees(back - s);
    if (d > 180) d -= 360;
    EXPECT_LT(fabsl(d), 0.00028L);
    // Thirty tropical years, or thirty sidereal ones in the fixed zodiac.
    const long double year = movable ? 365.24219L : 365.25636L;
    EXPECT_NEAR(double(result.jdET() - birth.jdET()), double(30 * year), 0.1);
  }
}

TEST(SolarReturnWithoutLibrary, Fails) {
  unloadEphemerisLibrary();
  setProgramDirectory(KORVANTA_BIN_DIR "/no-such-folder");
  mydatehour result;
  // The first moment the library gave no Sun for, the birth, is left in the
  // result for the caller to say why.
  const mydatehour birth = utc(1970, 4, 3, 17, 25);
  EXPECT_FALSE(solarReturn(birth, result, 0, 1, true, EPHEMERIS_MEDIUM, nullptr));
  ASSERT_TRUE(result.isValid());
  EXPECT_NEAR(double(result.jdET()), double(birth.jdET()), 1e-6);
  EXPECT_TRUE(isError(sunGeocentricLongitude(2451545.0L, 2451545.0L, true)));
  EXPECT_FALSE(solarReturn(mydatehour(), result, 0, 1, true, EPHEMERIS_MEDIUM, nullptr));
  setProgramDirectory("");
}

}  // namespace
