/*
 * Checks the JPL ephemeris reader against values from outside it. Each parameterized test opens
 * the DE405 or DE200 binary file in SetUp and then compares ecliptic positions and rates three
 * ways: with VSOP87 check values, with the same request with target and centre swapped, and with
 * the foundation's equator-to-ecliptic and precession routines. It also checks the message and
 * outputs of bad requests, including calls made after the file is closed. A separate test checks
 * the mean lunar node polynomial.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ephemeris/exacteph/jplposition.h"
#include "ephemeris/exacteph/tests/jplfixture.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"

namespace {

using jpltest::dataPath;

constexpr long double kJ2000 = 2451545.0L;
// One arc second in radians, used as the unit of the angle tolerances below.
const long double kArcsec = arcsec2rad(1.0L);

class Positions : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // The parameter picks the file, e.g. "405" gives lnxp1959p2060.405; an assertion failing in
    // SetUp skips the test body.
    const std::string path = dataPath((std::string("lnxp1959p2060.") + GetParam()).c_str());
    ASSERT_TRUE(file_.open(path.c_str(), message_, sizeof message_)) << message_;
  }
  JplFile file_;
  // Shared by open and every later call, always passed with its size.
  char message_[500] = {};
};

TEST_P(Positions, ReferenceEpochAndObliquity) {
  EXPECT_EQ(getRefJDUT(file_), kJ2000);
  EXPECT_EQ(referenceObliquity(kJ2000, kJ2000), arcsec2rad(84381.412L));
  file_.close();
  // Once the file is closed, the epoch query returns a value that isError recognises rather than a
  // date.
  EXPECT_TRUE(isError(getRefJDUT(file_)));
}

// Heliocentric positions of date at J2000.0 agree with the check values of
// the planetary theory VSOP87 (version D) within its accuracy.
TEST_P(Positions, HeliocentricPlanetsAgreeWithVsop87) {
  const struct {
    const char* name;
    long double L, B, R, dL;
  } cases[] = {
      {"EARTH", 1.7519238681L, -0.0000039656L, 0.9833276819L, 0.0177924465L},
      {"MARS", 6.2735389983L, -0.0247779824L, 1.3912076925L, 0.0109247619L},
      {"JUPITER", 0.6334614186L, -0.0205001039L, 4.9653813154L, 0.0015914696L},
      {"SATURN", 0.7980038761L, -0.0401984149L, 9.1838483715L, 0.0006315388L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    long double L, B, R, dL, dB, dR;
    ASSERT_TRUE(jplEclipticPosition(file_, kJ2000, kJ2000, c.name, "SUN", true, &L, &B, &R, &dL, &dB,
                                    &dR, message_, sizeof message_))
        << message_;
    EXPECT_NEAR(static_cast<double>(L), static_cast<double>(c.L), static_cast<double>(2 * kArcsec));
    EXPECT_NEAR(static_cast<double>(B), static_cast<double>(c.B), static_cast<double>(2 * kArcsec));
    // The distance tolerance is relative, e.g. 2e-6 × 9.18 AU ≈ 1.8e-5 AU for Saturn.
    EXPECT_NEAR(static_cast<double>(R), static_cast<double>(c.R), 2e-6 * static_cast<double>(c.R));
    // The rates stay in the fixed frame of J2000.0: they lack the general
    // precession (5028.8" a century) that the rates of date include.
    const long double precessionRate = arcsec2rad(5028.796L / 36525);
    // 5028.796" / 36525 ≈ 0.1377" a day ≈ 6.68e-7 rad a day is taken from the VSOP87 rate before
    // comparing to 2e-9 rad a day.
    EXPECT_NEAR(static_cast<double>(dL), static_cast<double>(c.dL - precessionRate), 2e-9);
  }
}

TEST_P(Positions, GeocentricSunIsTheHeliocentricEarthTurnedRound) {
  // The equinox differs from the date, so the swap is also checked after precession.
  const long double jd = 2455000.5L, equinox = 2433282.5L;
  long double e[6], s[6];
  ASSERT_TRUE(jplEclipticPosition(file_, jd, equinox, "EARTH", "SUN", true, &e[0], &e[1], &e[2], &e[3],
                                  &e[4], &e[5], message_, sizeof message_));
  ASSERT_TRUE(jplEclipticPosition(file_, jd, equinox, "SUN", "EARTH", true, &s[0], &s[1], &s[2], &s[3],
                                  &s[4], &s[5], message_, sizeof message_));
  // Turning round adds π to the longitude, negates the latitude and keeps the distance, e.g. 1.0
  // rad becomes 4.1416 rad.
  EXPECT_NEAR(static_cast<double>(reduceRadians(e[0] + getPi())), static_cast<double>(s[0]), 1e-15);
  EXPECT_NEAR(static_cast<double>(e[1]), static_cast<double>(-s[1]), 1e-15);
  EXPECT_NEAR(static_cast<double>(e[2]), static_cast<double>(s[2]), 1e-15);
}

// The ecliptic positions and rates as the foundation's general routines give
// them from the same state: the obliquity of the file's epoch, then the
// precession to the equinox asked for.
TEST_P(Positions, EclipticPositionsAgreeWithTheGeneralRoutines) {
  const char* const bodies[][2] = {{"MARS", "SUN"}, {"MOON", "EARTH"}, {"SUN", "EARTH"}, {"PLUTO", "SUN"}};
  for (long double jd : {2437000.5L, 2451545.0L, 2460000.25L, 2473000.5L}) {
    for (long double equinox : {jd, 2415020.5L, 1827424.5L}) {
      for (const auto& b : bodies) {
        long double v[6];
        ASSERT_TRUE(jplEclipticPosition(file_, jd, equinox, b[0], b[1], true, &v[0], &v[1], &v[2], &v[3], &v[4],
                                        &v[5], message_, sizeof message_));
        long double state[6];
        ASSERT_TRUE(jplBodyState(file_, jd, b[0], b[1], true, state, message_, sizeof message_));
        // The reference path rotates the equatorial state by the obliquity of the file's epoch,
        // then precesses L, B, R from that epoch into e[0..2]; the rates in e[3..5] are not
        // precessed.
        const long double epoch = getRefJDUT(file_), eps = referenceObliquity(epoch, epoch);
        long double L, B, R, e[6];
        ASSERT_TRUE(Equator2Ecliptic(&eps, &state[0], &state[1], &state[2], &state[3], &state[4], &state[5], &L,
                                     &B, &R, &e[3], &e[4], &e[5]));
        ASSERT_TRUE(precessEcliptic(&epoch, &equinox, &L, &B, &R, &e[0], &e[1], &e[2]));
        long double dL = v[0] - e[0];
        // Wraps the difference into [-π, π], so 6.2831853 against 0.0000001 counts as almost
        // equal.
        dL -= 2 * getPi() * roundl(dL / (2 * getPi()));
        EXPECT_LE(fabsl(dL), 1e-13L) << b[0];
        EXPECT_LE(fabsl(v[1] - e[1]), 1e-13L) << b[0];
        EXPECT_LE(fabsl(v[2] - e[2]), 1e-15L * e[2]) << b[0];
        // The rate tolerance is absolute below magnitude 1 and relative above it.
        for (int k = 3; k < 6; ++k) EXPECT_LE(fabsl(v[k] - e[k]), 1e-13L * fmaxl(1, fabsl(e[k]))) << b[0] << k;
      }
    }
  }
}

// Covers a case-mismatched name, a null target, an unknown centre, a name that maps to no body id,
// and dates before and after the file's span.
TEST_P(Positions, RequestErrors) {
  const struct {
    long double jd;
    const char* target;
    const char* centre;
    const char* message;
  } cases[] = {
      {kJ2000, "Sun", "EARTH", "Planet name not find"},
      {kJ2000, nullptr, "EARTH", "Planet name not find"},
      {kJ2000, "MARS", "ORIGIN", "Center name not find"},
      {kJ2000, "RAHU", "EARTH", "error id planet -2147483648"},
      {2436000.5L, "MARS", "EARTH", "jj out of range"},
      {2480000.5L, "MOON", "EARTH", "jj out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    long double out[6];
    EXPECT_FALSE(jplEclipticPosition(file_, c.jd, c.jd, c.target, c.centre, true, &out[0], &out[1],
                                     &out[2], &out[3], &out[4], &out[5], message_, sizeof message_));
    EXPECT_STREQ(message_, c.message);
    // A failing call sets all six outputs to the error value, not just the first.
    for (long double v : out) EXPECT_TRUE(isError(v));
  }
  file_.close();
  long double out[6];
  EXPECT_FALSE(jplBodyState(file_, kJ2000, "MARS", "SUN", true, out, message_, sizeof message_));
  EXPECT_STREQ(message_,
               "Binary Ephemeris File not open, please init the ephemeris with the correct parameters");
  for (long double v : out) EXPECT_TRUE(isError(v));
}

// Every TEST_P above runs twice, once for each file.
INSTANTIATE_TEST_SUITE_P(De405AndDe200, Positions, ::testing::Values("405", "200"));

TEST(JplMeanNode, PolynomialFrom1900) {
  long double lon, lat;
  unsigned char retro = 0;
  // At the 1900 epoch, referred to its own equinox, the node lies at 259.183275°, with zero
  // latitude and the retrograde flag set.
  EXPECT_TRUE(jplMeanNode(2415020.0L, 2415020.0L, &lon, &lat, &retro));
  EXPECT_NEAR(static_cast<double>(rad2deg(lon)), 259.183275, 1e-9);
  EXPECT_NEAR(static_cast<double>(lat), 0.0, 1e-15);
  EXPECT_EQ(retro, 1);
  // At J2000.0 it agrees with the modern mean node within a few arc seconds.
  EXPECT_TRUE(jplMeanNode(kJ2000, kJ2000, &lon, &lat, &retro));
  EXPECT_NEAR(static_cast<double>(rad2deg(lon)), 125.04455504, 5.0 / 3600);
  // Referred to another equinox the node moves by the precession (about 50" a year).
  long double fixed;
  EXPECT_TRUE(jplMeanNode(kJ2000, kJ2000 - 36525, &fixed, &lat, &retro));
  // An equinox 36525 days earlier shifts the longitude by about a century of precession, 50" × 100
  // ≈ 1.39°, and gives a nonzero latitude.
  EXPECT_NEAR(static_cast<double>(rad2deg(lon - fixed)), 1.397, 0.01);
  EXPECT_NE(lat, 0.0L);
}

}  // namespace
