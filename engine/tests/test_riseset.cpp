#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/riseset.h"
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

// Altitude of the short-series Sun, degrees.
long double sunAltitude(long double jd, long double longitudeHours, long double latitude) {
  long double ra, dec;
  lowPrecisionSun(jd, ra, dec);
  const long double h = localSiderealTime(jd, deg2rad(longitudeHours * 15)) - ra;
  const long double phi = deg2rad(latitude);
  return rad2deg(asinl(sinl(phi) * sinl(dec) + cosl(phi) * cosl(dec) * cosl(h)));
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
  EXPECT_FALSE(solarReturn(utc(1970, 4, 3, 17, 25), result, 0, 1, true, EPHEMERIS_MEDIUM, nullptr));
  EXPECT_FALSE(result.isValid());
  EXPECT_TRUE(isError(sunGeocentricLongitude(2451545.0L, 2451545.0L, true)));
  EXPECT_FALSE(solarReturn(mydatehour(), result, 0, 1, true, EPHEMERIS_MEDIUM, nullptr));
  setProgramDirectory("");
}

}  // namespace
