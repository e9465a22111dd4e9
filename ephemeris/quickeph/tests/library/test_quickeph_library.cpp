// libquickeph.so through its ten exported entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ephemeris/exacteph/tests/library/ephemeris_library.h"
#include "foundation/mymath.h"

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kZeroDate = 2415020.5;  // 1900-01-01 0h
const double kDegree = M_PI / 180;

double degrees(double radians) { return radians / kDegree; }

class QuickephLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib_.complete()) << dynamicLibraryError();
    lib_.release();
  }
  EphemerisLibrary lib_{"libquickeph.so"};
};

TEST_F(QuickephLibrary, BodyList) {
  char buffer[50];
  EXPECT_EQ(lib_.count(), 0);
  EXPECT_FALSE(lib_.name(0, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "NOT FOUND");
  ASSERT_TRUE(lib_.load(nullptr, nullptr));
  EXPECT_EQ(lib_.count(), 13);
  const char* const kNames[] = {"SUN",     "MOON",  "MERCURY", "VENUS", "MARS",  "JUPITER", "SATURN",
                                "URANUS",  "NEPTUNE", "PLUTO", "RAHU",  "KETHU", "EARTH"};
  for (uint32_t i = 0; i < 13; ++i) {
    ASSERT_TRUE(lib_.name(i, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, kNames[i]);
  }
  EXPECT_FALSE(lib_.name(13, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "NOT FOUND");
  int32_t errors = -1, lines = -1;
  double largest = -1;
  EXPECT_TRUE(lib_.chkfm("none", "none", &errors, &largest, &lines));
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(largest, 0.0);
  EXPECT_TRUE(lib_.verify("none"));
}

// The published values at J2000.0 come out of the whole pipeline.
TEST_F(QuickephLibrary, PositionsAtJ2000) {
  ASSERT_TRUE(lib_.load(nullptr, nullptr));
  ASSERT_TRUE(lib_.compute(kJ2000, kJ2000));
  const struct {
    const char* name;
    double lon, lat, r;
  } helio[] = {
      {"EARTH", 100.3774, 0.0, 0.98327},      {"MERCURY", 253.7812, -3.0214, 0.46644},
      {"VENUS", 182.6052, 3.2634, 0.72021},   {"MARS", 359.4495, -1.4223, 1.39125},
      {"JUPITER", 36.2979, -1.1735, 4.96632}, {"SATURN", 45.7183, -2.3034, 9.18092},
      {"URANUS", 316.4174, -0.6844, 19.92270}, {"NEPTUNE", 303.9450, 0.2423, 30.11884},
      {"PLUTO", 250.4608, 11.2517, 30.27738},
  };
  for (const auto& h : helio) {
    SCOPED_TRACE(h.name);
    const planet_position r = lib_.record(h.name);
    EXPECT_NEAR(static_cast<double>(r.helioLongitude->degrees()), h.lon, 5e-5);
    EXPECT_NEAR(static_cast<double>(r.helioLatitude->degrees()), h.lat, 5e-5);
    EXPECT_NEAR(static_cast<double>(r.helioDistance), h.r, 5e-6);
    const auto p = lib_.heliocentric(kJ2000, kJ2000, h.name);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_NEAR(degrees(p.longitude), h.lon, 5e-5);
  }
  const planet_position moon = lib_.record("MOON");
  EXPECT_NEAR(static_cast<double>(moon.geoLongitude->degrees()), 223.3162, 5e-5);
  EXPECT_NEAR(static_cast<double>(moon.geoLatitude->degrees()), 5.1710, 5e-5);
  EXPECT_NEAR(static_cast<double>(moon.geoDistance), 0.00268996, 5e-9);
  const planet_position sun = lib_.record("SUN");
  EXPECT_NEAR(static_cast<double>(sun.geoLongitude->degrees()), 280.3774, 5e-5);
  EXPECT_EQ(sun.geoDistance, lib_.record("EARTH").helioDistance);
  EXPECT_FALSE(sun.retrograde);
  const planet_position rahu = lib_.record("RAHU"), kethu = lib_.record("KETHU");
  EXPECT_NEAR(static_cast<double>(rahu.geoLongitude->degrees()), 125.04455504, 1e-9);
  EXPECT_NEAR(static_cast<double>(kethu.geoLongitude->degrees()), 305.04455504, 1e-9);
  EXPECT_EQ(rahu.geoDistance, 1.0L);
  EXPECT_TRUE(rahu.retrograde);
  EXPECT_TRUE(kethu.retrograde);
}

TEST_F(QuickephLibrary, GettersAndTheirMessages) {
  ASSERT_TRUE(lib_.load(nullptr, nullptr));
  for (const char* body : {"SUN", "MOON", "RAHU", "KETHU"}) {
    const auto p = lib_.heliocentric(kJ2000, kZeroDate, body);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, std::string("Helio ecliptic longitude of ") + body + " meaningless");
    EXPECT_TRUE(std::isinf(p.longitude) && p.longitude > 0);
  }
  auto p = lib_.heliocentric(kJ2000, kZeroDate, "Sun");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error, "Unknown planet");
  p = lib_.geocentric(kJ2000, kZeroDate, "EARTH");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error, "Geo ecliptic longitude of EARTH meaningless");
  EXPECT_EQ(p.retrograde, 255);
  p = lib_.geocentric(kJ2000, kZeroDate, "PLUTON");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error, "");

  // The getters agree with the records of _computePositions.
  ASSERT_TRUE(lib_.compute(kJ2000, kZeroDate));
  for (const char* body : {"SUN", "MOON", "MARS", "SATURN", "RAHU", "KETHU"}) {
    SCOPED_TRACE(body);
    const planet_position r = lib_.record(body);
    p = lib_.geocentric(kJ2000, kZeroDate, body);
    ASSERT_TRUE(p.ok);
    EXPECT_NEAR(p.longitude, static_cast<double>(r.geoLongitudeFixed->radians()), 1e-12);
    EXPECT_NEAR(p.latitude, static_cast<double>(r.geoLatitudeFixed->radians()), 1e-12);
    EXPECT_EQ(p.retrograde, r.retrograde ? 1 : 0);
  }
  // Nodes at the precessed distance 1.0.
  p = lib_.geocentric(kJ2000, kZeroDate, "RAHU");
  EXPECT_EQ(p.distance, 1.0);
}

// Against the medium library at five dates from 1900 to 2100, within the
// accuracy of the 1979 formulae over those years (largest differences from a
// modern ephemeris: arcminutes of longitude and latitude, AU), with a margin
// for the medium library's own error.
TEST_F(QuickephLibrary, AgreesWithTheMediumLibraryWithinItsAccuracy) {
  EphemerisLibrary medium("libmedeph.so");
  ASSERT_TRUE(medium.complete()) << dynamicLibraryError();
  ASSERT_TRUE(lib_.load(nullptr, nullptr));
  ASSERT_TRUE(medium.load(nullptr, nullptr));
  const struct {
    const char* name;
    double dL, dB, dR;
  } accuracy[] = {
      {"EARTH", 0.15, 0.01, 0.00009},   {"MERCURY", 0.18, 0.26, 0.00005}, {"VENUS", 0.28, 0.12, 0.00005},
      {"MARS", 0.32, 0.22, 0.00034},    {"JUPITER", 0.25, 0.11, 0.00094}, {"SATURN", 0.53, 0.09, 0.00293},
      {"URANUS", 0.46, 0.19, 0.00227},  {"NEPTUNE", 1.42, 0.04, 0.00874}, {"PLUTO", 22.85, 5.42, 0.08821},
  };
  const double kArcmin = kDegree / 60;
  const double kMargin = 1.2;  // and 0.05' for the medium library
  for (double jd : {2415020.5, 2433282.5, 2451545.0, 2469807.5, 2488069.5}) {
    SCOPED_TRACE(jd);
    for (const auto& a : accuracy) {
      SCOPED_TRACE(a.name);
      const auto q = lib_.heliocentric(jd, jd, a.name), m = medium.heliocentric(jd, jd, a.name);
      ASSERT_TRUE(q.ok && m.ok) << q.error << m.error;
      EXPECT_NEAR(std::remainder(q.longitude - m.longitude, 2 * M_PI), 0, (a.dL * kMargin + 0.05) * kArcmin);
      EXPECT_NEAR(q.latitude, m.latitude, (a.dB * kMargin + 0.05) * kArcmin);
      EXPECT_NEAR(q.distance, m.distance, a.dR * kMargin + 1e-6);
    }
    // The Moon, geocentric: 0.22', 0.13' and 37 km.
    const auto q = lib_.geocentric(jd, jd, "MOON"), m = medium.geocentric(jd, jd, "MOON");
    ASSERT_TRUE(q.ok && m.ok);
    EXPECT_NEAR(std::remainder(q.longitude - m.longitude, 2 * M_PI), 0, (0.22 * kMargin + 0.05) * kArcmin);
    EXPECT_NEAR(q.latitude, m.latitude, (0.13 * kMargin + 0.05) * kArcmin);
    EXPECT_NEAR(q.distance * 149597870.7, m.distance * 149597870.7, 37 * kMargin + 5);
  }
  // Over the years it computes, every ten years with a step inside each: the
  // largest differences measured against an independent ephemeris over
  // 1800-2199 (arcminutes; heliocentric planets, geocentric Sun and Moon).
  const struct {
    const char* name;
    bool geocentric;
    double dL;
  } overTheYears[] = {
      {"SUN", true, 0.35},      {"MOON", true, 1.04},    {"MERCURY", false, 0.75}, {"VENUS", false, 0.58},
      {"MARS", false, 0.77},    {"JUPITER", false, 0.99}, {"SATURN", false, 0.79}, {"URANUS", false, 0.86},
      {"NEPTUNE", false, 5.28}, {"PLUTO", false, 23.48},
  };
  for (double jd = 2378496.5 + 0.25; jd < 2524593.5; jd += 3652.5 + 17.3) {
    SCOPED_TRACE(jd);
    for (const auto& a : overTheYears) {
      SCOPED_TRACE(a.name);
      const auto q = a.geocentric ? lib_.geocentric(jd, jd, a.name) : lib_.heliocentric(jd, jd, a.name);
      const auto m = a.geocentric ? medium.geocentric(jd, jd, a.name) : medium.heliocentric(jd, jd, a.name);
      ASSERT_TRUE(q.ok && m.ok) << q.error << m.error;
      EXPECT_NEAR(std::remainder(q.longitude - m.longitude, 2 * M_PI), 0, (a.dL * 1.1 + 0.4) * kArcmin);
    }
  }
}

// The years the series hold, 1800-01-01 0h to 2200-01-01 0h (dynamical
// time): inside, every body at the edges and between them; outside, just past
// either edge and far from them, no body at all, from every entry.
TEST_F(QuickephLibrary, ComputesTheYearsItsSeriesHoldAndNoOther) {
  ASSERT_TRUE(lib_.load(nullptr, nullptr));
  const char* const kGeocentric[] = {"SUN",     "MOON",   "MERCURY", "VENUS",   "MARS", "JUPITER",
                                     "SATURN",  "URANUS", "NEPTUNE", "PLUTO",   "RAHU", "KETHU"};
  const char* const kHeliocentric[] = {"EARTH",  "MERCURY", "VENUS",   "MARS", "JUPITER",
                                       "SATURN", "URANUS",  "NEPTUNE", "PLUTO"};
  const struct {
    double jd;
    bool computed;
  } days[] = {
      {625673.5, false},  // -2999-06-01
      {2086302.5, false},  // 1000-01-01
      {2378496.49, false}, {2378496.5, true},  {2378497.0, true},  {kJ2000, true},
      {2524593.0, true},   {2524593.49, true}, {2524593.5, false}, {2524594.0, false},
      {2816788.5, false},  // 3000-01-01
  };
  for (const auto& d : days) {
    SCOPED_TRACE(d.jd);
    for (const char* body : kGeocentric) {
      const auto p = lib_.geocentric(d.jd, kZeroDate, body);
      EXPECT_EQ(p.ok, d.computed) << body;
      if (d.computed) {
        EXPECT_TRUE(std::isfinite(p.longitude)) << body;
      }
    }
    for (const char* body : kHeliocentric) {
      const auto p = lib_.heliocentric(d.jd, kZeroDate, body);
      EXPECT_EQ(p.ok, d.computed) << body;
      if (!d.computed) {
        EXPECT_EQ(p.error, std::string("Helio ecliptic longitude Error for ") + body + " ") << body;
      }
    }
    ASSERT_TRUE(lib_.compute(d.jd, kZeroDate));
    for (const char* body : kGeocentric)
      EXPECT_EQ(isValid(lib_.record(body).geoLongitudeFixed->radians()), d.computed) << body;
  }
}

}  // namespace
