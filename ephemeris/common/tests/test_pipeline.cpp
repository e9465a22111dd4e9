// The shared pipeline over a small theory of circular orbits.
#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/common/bodylists.h"
#include "ephemeris/common/ephemeris_api.h"
#include "ephemeris/common/pipeline.h"
#include "ephemeris/common/theory.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"
#include "foundation/planet_position.h"

extern "C" bool _LoadEphemeris(const char*, const char*);
extern "C" void _FreeEphemeris();
extern "C" bool _computePositions(double, double);
extern "C" bool _getPosition(const char*, planet_position*);
extern "C" int32_t _getPlanetCount();

namespace {

const long double kPi = getPi();

// An angle difference brought into [-pi, pi).
long double turn(long double x) { return reduceRadians(x + kPi) - kPi; }

// Circular orbits in the ecliptic; the Earth can be made to fail.
class CircleTheory final : public EphemerisTheory {
 public:
  bool earthFails = false;
  bool opens = true;

  std::span<const char* const> bodyNames() const override { return names_; }
  BodyRole roleOf(int i) const override { return roles_[i]; }
  bool open(const char*, const char*) override { return opens; }
  bool heliocentric(int i, const char*, long double jd, HelioValues& v) override {
    v = {MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR};
    if (roles_[i] == BodyRole::Earth && earthFails) return false;
    const long double radius = roles_[i] == BodyRole::Earth ? 1.0L : 1.5L;
    const long double rate = 2 * kPi / (365.25L * powl(radius, 1.5L));
    v = {reduceRadians(rate * (jd - 2451545.0L)), rate, 0, 0, radius, 0};
    return true;
  }
  void moon(long double, long double& L, long double& B, long double& R) override {
    L = 1;
    B = 0.1L;
    R = 0.0025L;
  }
  void meanNode(long double, long double& L, long double& B, uint8_t& retrograde) override {
    L = 6;
    B = 0;
    retrograde = 1;
  }
  bool helioGetter(double, double, const char*, double*, double*, double*, char*, uint32_t) override { return false; }
  bool geoGetter(double, double, const char*, double*, double*, double*, uint8_t*, char*, uint32_t) override {
    return false;
  }

 private:
  const char* const names_[7] = {"SUN", "MOON", "MARS", "EARTH", "RAHU", "KETHU", "BARYCENTER"};
  const BodyRole roles_[7] = {BodyRole::Sun,  BodyRole::Moon,     BodyRole::Planet, BodyRole::Earth,
                              BodyRole::Node, BodyRole::AntiNode, BodyRole::Other};
};

CircleTheory gTheory;

}  // namespace

EphemerisTheory& libraryTheory() { return gTheory; }

namespace {

TEST(Helio2Planeto, GeometryOfTwoBodies) {
  struct Case {
    long double L, B, R, L0, R0, longitude, latitude, distance;
  };
  const Case cases[] = {
      {0, 0, 2, 0, 1, 0, 0, 1},                               // outer body at opposition
      {0, 0, 2, kPi, 1, 0, 0, 3},                             // at conjunction
      {kPi / 2, 0, 1, 0, 1, 3 * kPi / 4, 0, sqrtl(2)},        // a quarter ahead
      {0, asinl(0.6L), 5, kPi, 1, 0, atan2l(3, 5), sqrtl(34)},  // above the ecliptic: (4, 0, 3) + (1, 0, 0)
  };
  for (const Case& c : cases) {
    long double lon, lat, dist;
    ASSERT_TRUE(helio2planeto(c.L, c.B, c.R, c.L0, 0, c.R0, &lon, &lat, &dist));
    EXPECT_NEAR(turn(lon - c.longitude), 0, 1e-15L);
    EXPECT_NEAR(lat, c.latitude, 1e-15L);
    EXPECT_NEAR(dist, c.distance, 1e-15L);
  }
  long double lon = 0, lat = 0, dist = 0;
  EXPECT_FALSE(helio2planeto(0, 0, 2, 0, MYLONGDOUBLERROR, 1, &lon, &lat, &dist));
  EXPECT_TRUE(isError(lon) && isError(lat) && isError(dist));
}

TEST(IsRetrogradeMotion, OppositionConjunctionAndStation) {
  const long double earthRate = 0.0172L, marsRate = 0.0091L;
  const HelioValues earth{0, earthRate, 0, 0, 1, 0};
  // Opposition: the Earth overtakes Mars, whose longitude seen from it decreases.
  EXPECT_TRUE(isRetrogradeMotion({0, marsRate, 0, 0, 1.5L, 0}, earth));
  // Conjunction: direct.
  EXPECT_FALSE(isRetrogradeMotion({kPi, marsRate, 0, 0, 1.5L, 0}, earth));
  // Same position and motion as the Earth: X VY - Y VX is exactly zero, direct.
  EXPECT_FALSE(isRetrogradeMotion(earth, earth));
}

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    gTheory.earthFails = false;
    gTheory.opens = true;
    ASSERT_TRUE(_LoadEphemeris(nullptr, nullptr));
  }
  void TearDown() override { _FreeEphemeris(); }
  planet_position record(const char* body) {
    planet_position r;
    EXPECT_TRUE(_getPosition(body, &r));
    return r;
  }
};

TEST_F(Pipeline, EveryBodyByItsRole) {
  ASSERT_TRUE(_computePositions(2451545.0, 2451545.0));
  const planet_position mars = record("MARS");
  EXPECT_NEAR(turn(mars.geoLongitude->radians()), 0, 1e-15L);
  EXPECT_NEAR(mars.geoDistance, 0.5L, 1e-15L);
  EXPECT_TRUE(mars.retrograde);
  const planet_position sun = record("SUN");
  EXPECT_NEAR(sun.geoLongitude->radians(), kPi, 1e-15L);
  const planet_position moon = record("MOON");
  EXPECT_EQ(moon.geoLongitude->radians(), 1.0L);
  EXPECT_EQ(moon.geoLatitude->radians(), 0.1L);
  EXPECT_FALSE(moon.helioLongitude->isValid());
  EXPECT_NEAR(record("KETHU").geoLongitude->radians(), 6 + kPi - 2 * kPi, 1e-15L);
  const planet_position other = record("BARYCENTER");
  EXPECT_EQ(other.bodyIndex, 6);
  EXPECT_FALSE(other.helioLongitude->isValid());
  EXPECT_FALSE(other.geoLongitude->isValid());
}

TEST_F(Pipeline, FixedPositionsAreThePrecessedPositionsOfDate) {
  // The pipeline turns its positions with its own trigonometry; they must
  // agree with the foundation's precession, in long double, far below what
  // any theory delivers.
  for (long double jd : {2451545.0L, 2415020.5L, 2488070.0L, 1721057.5L}) {
    for (long double zero : {2415020.5L, 1827424.5L, 2451545.0L}) {
      ASSERT_TRUE(_computePositions(static_cast<double>(jd), static_cast<double>(zero)));
      for (const char* body : {"SUN", "MOON", "MARS", "RAHU"}) {
        const planet_position r = record(body);
        const long double from = static_cast<double>(jd), to = static_cast<double>(zero);
        const long double L = r.geoLongitude->radians(), B = r.geoLatitude->radians(), R = r.geoDistance;
        long double pL, pB, pR;
        ASSERT_TRUE(precessEcliptic(&from, &to, &L, &B, &R, &pL, &pB, &pR));
        EXPECT_NEAR(turn(r.geoLongitudeFixed->radians() - pL), 0, 1e-13L) << body;
        EXPECT_NEAR(r.geoLatitudeFixed->radians(), pB, 1e-13L) << body;
      }
    }
  }
}

TEST_F(Pipeline, WithoutTheEarthTheSunAndPlanetsStayInvalid) {
  gTheory.earthFails = true;
  ASSERT_TRUE(_computePositions(2451545.0, 2451000.0));
  for (const char* body : {"SUN", "MARS", "EARTH"}) {
    const planet_position r = record(body);
    EXPECT_FALSE(r.geoLongitude->isValid()) << body;
    EXPECT_FALSE(r.geoLatitude->isValid()) << body;
    EXPECT_FALSE(r.geoLongitudeFixed->isValid()) << body;
    EXPECT_TRUE(isError(r.geoDistance)) << body;
    EXPECT_FALSE(r.retrograde) << body;
  }
  EXPECT_TRUE(record("MARS").helioLongitude->isValid());
  EXPECT_TRUE(record("MOON").geoLongitude->isValid());
  EXPECT_TRUE(record("RAHU").geoLongitude->isValid());
}

TEST_F(Pipeline, FailedOpeningKeepsTheLists) {
  gTheory.opens = false;
  EXPECT_FALSE(_LoadEphemeris("dir", "file"));
  EXPECT_EQ(_getPlanetCount(), 7);
  _FreeEphemeris();
  EXPECT_FALSE(_LoadEphemeris("dir", "file"));
  EXPECT_EQ(_getPlanetCount(), 0);
}

TEST_F(Pipeline, NameLookupIsCaseSensitive) {
  EXPECT_EQ(bodyIndexOfName("MARS"), 2);
  EXPECT_EQ(bodyIndexOfName("Mars"), MYINTERROR);
  EXPECT_EQ(bodyIndexOfName(nullptr), MYINTERROR);
  _FreeEphemeris();
  EXPECT_EQ(bodyIndexOfName("MARS"), MYINTERROR);
}

}  // namespace
