/*
 * Tests three layers of primary directions: the arc that carries one point of the sphere onto
 * another, the aspected points that a body casts on the ecliptic, and the search that pairs
 * significators with aspected points within a range of arcs. The first group calls
 * primaryDirectionArc and aspectedPoint with hand-picked angles in radians and reads the arc back
 * in degrees, or in years under a solar key. The fixture then places four bodies by hand and
 * checks findPrimaryDirections against arcs recomputed pair by pair from buildAspectedPoints and
 * primaryDirectionArc. Later tests damage an aspect's angle or orb and check that the search still
 * ends. The last test computes a real chart through the ephemeris library.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/primarydirections.h"
#include "foundation/mymath.h"

namespace {

// Passed as the obliquity wherever the tilt of the ecliptic should matter; tests that pass 0
// instead make longitude and right ascension coincide.
constexpr long double kObliquity2000 = 0.40909280422232897L;  // 23.4392911 degrees

// Every angle is in degrees and is converted with deg2rad at the call; arc is the expected result,
// which the function returns in degrees.
struct FlatCase {
  long double lonA, lonB, siderealTime;  // degrees
  long double arc;                       // degrees
};

// With place latitude, obliquity and Sun speed all 0, the arc is lonB - lonA reduced into [0,
// 360). For example {40, 10, 200, 330}: 10 - 40 = -30, which becomes 330 whatever the sidereal
// time.
TEST(PrimaryDirectionArc, OnTheEquatorWithoutObliquityIsTheDifferenceOfLongitudes) {
  // Every semi-arc is 90 degrees: the arc is lonB - lonA, whatever the side.
  const FlatCase cases[] = {
      {10, 40, 0, 30},     {350, 20, 100, 30}, {40, 10, 200, 330},
      {120, 300, 270, 180}, {0, 359.5L, 45, 359.5L}, {200, 201, 30, 1},
  };
  for (const FlatCase& c : cases) {
    long double arc = 0;
    // Arguments as used throughout: longitude and latitude of A, longitude and latitude of B,
    // sidereal time, latitude of the place, obliquity, Sun's speed in right ascension, then the
    // arc out.
    ASSERT_TRUE(primaryDirectionArc(deg2rad(c.lonA), 0, deg2rad(c.lonB), 0,
                                    deg2rad(c.siderealTime), 0, 0, 0, &arc))
        << c.lonA << " " << c.lonB;
    EXPECT_NEAR(arc, c.arc, 1e-9L) << c.lonA << " " << c.lonB;
  }
}

TEST(PrimaryDirectionArc, SolarKeyDividesByTheSunsMotionInRightAscension) {
  long double arc = 0;
  // 1.1 degrees a day, passed in radians like every other angle.
  const long double speed = deg2rad(1.1L);  // degrees per day, as radians
  ASSERT_TRUE(primaryDirectionArc(deg2rad(10), 0, deg2rad(43), 0, 0, 0, 0, speed, &arc));
  // 43 - 10 = 33 degrees of arc, divided by the key of 1.1 degrees: 30 years.
  EXPECT_NEAR(arc, 33 / 1.1L, 1e-9L);
  // No key for a speed of 0 or below: one degree a year.
  ASSERT_TRUE(primaryDirectionArc(deg2rad(10), 0, deg2rad(43), 0, 0, 0, 0, -1, &arc));
  EXPECT_NEAR(arc, 33, 1e-9L);
}

TEST(PrimaryDirectionArc, SamePointGivesZero) {
  // Preset to -5 so that the check for 0 proves the function wrote the result.
  long double arc = -5;
  EXPECT_TRUE(primaryDirectionArc(1.25L, 0.1L, 1.25L, 0.1L, 0.3L, deg2rad(89.9L), kObliquity2000,
                                  0, &arc));
  EXPECT_EQ(arc, 0);
  // Points apart only by rounding are the same point, across 0 too.
  const long double tiny = 1e-15L;
  // Each pair differs by 1e-15 radian. The last two straddle 0 and 2 pi, and one latitude is -0.0,
  // so the zero result must not depend on the wrap or on the sign of zero.
  const long double pairs[][4] = {
      {1.25L, 0.1L, 1.25L + tiny, 0.1L}, {1.25L + tiny, 0.1L, 1.25L, 0.1L - tiny},
      {0, 0, getTwoPi() - tiny, 0},      {getTwoPi() - tiny, -0.0L, tiny, 0}};
  for (const auto& p : pairs) {
    arc = -5;
    EXPECT_TRUE(primaryDirectionArc(p[0], p[1], p[2], p[3], 0.3L, deg2rad(45), kObliquity2000, 0, &arc));
    EXPECT_EQ(arc, 0) << p[0] << " " << p[2];
  }
  // A hundredth of an arc second apart, they are two points.
  ASSERT_TRUE(primaryDirectionArc(1.25L, 0, 1.25L + deg2rad(0.01L / 3600), 0, 0.3L, deg2rad(45),
                                  kObliquity2000, 0, &arc));
  // A hundredth of an arc second is about 4.8e-8 radian. The arc stays positive and tiny, so real
  // separations are neither dropped as zero nor folded into a full turn.
  EXPECT_GT(arc, 0);
  EXPECT_LT(arc, 0.001L);
}

TEST(PrimaryDirectionArc, CircumpolarPointsAndBadInputFail) {
  // At latitude 70 a point never sets once its declination passes 90 - 70 = 20 degrees. The
  // solstice, at longitude 90, has a declination of about 23.4 degrees.
  const long double place = deg2rad(70);  // the summer solstice never sets there
  long double arc = 0;
  // B circumpolar.
  EXPECT_FALSE(primaryDirectionArc(deg2rad(180), 0, deg2rad(90), 0, 0.5L, place,
                                   kObliquity2000, 0, &arc));
  // A failure writes -1 to the arc, as each case below checks again.
  EXPECT_EQ(arc, -1);
  // A circumpolar.
  arc = 0;
  EXPECT_FALSE(primaryDirectionArc(deg2rad(90), 0, deg2rad(180), 0, 0.5L, place,
                                   kObliquity2000, 0, &arc));
  EXPECT_EQ(arc, -1);
  // A at the zenith: on the meridian with the place's latitude as declination.
  arc = 0;
  // With obliquity 0, A has right ascension 90 and declination 30. Sidereal time 90 puts it on the
  // meridian, and the place's latitude of 30 puts it at the zenith.
  EXPECT_FALSE(primaryDirectionArc(deg2rad(90), deg2rad(30), deg2rad(180), 0, deg2rad(90),
                                   deg2rad(30), 0, 0, &arc));
  EXPECT_EQ(arc, -1);
  // Invalid longitude, null result.
  EXPECT_FALSE(primaryDirectionArc(MYLONGDOUBLERROR, 0, 1, 0, 0, 0, 0, 0, &arc));
  EXPECT_EQ(arc, -1);
  // A null result pointer only makes the call fail; it leaves nothing to check.
  EXPECT_FALSE(primaryDirectionArc(1, 0, 2, 0, 0, 0, 0, 0, nullptr));
}

TEST(PrimaryDirectionArc, SignificatorOnTheMeridianGivesThePromissorsMeridianDistance) {
  // A on the upper meridian (right ascension = sidereal time): the arc is B's
  // right ascension minus the sidereal time, reduced into [0, 360).
  const long double place = deg2rad(48.5L);
  // With obliquity 0, longitude equals right ascension. For lonB 10: (10 - 60 + 360) mod 360 =
  // 310.
  for (long double lonB : {100.0L, 10.0L}) {
    long double arc = 0;
    ASSERT_TRUE(primaryDirectionArc(deg2rad(60), 0, deg2rad(lonB), 0,
                                    deg2rad(60), place, 0, 0, &arc));
    EXPECT_NEAR(arc, std::fmod(lonB - 60 + 360, 360.0L), 1e-9L);
  }
}

// B stands just behind A's proportional place, so the arc wraps to just under 360 instead of
// becoming a small negative number.
TEST(PrimaryDirectionArc, PromissorJustPastTheProportionalPlaceGivesNearlyAFullTurn) {
  long double arc = 0;
  ASSERT_TRUE(primaryDirectionArc(deg2rad(100), 0, deg2rad(99.9L), 0.02L, 1.2L, deg2rad(40),
                                  kObliquity2000, 0, &arc));
  EXPECT_GT(arc, 359);
  EXPECT_LT(arc, 360);
}

// Without latitude, the body's own latitude of 0.1 is ignored and the point lies on the ecliptic:
// 350 + 60 = 410, which reduces to 50, and 10 - 90 = -80, which reduces to 280.
TEST(AspectedPoint, WithoutLatitudeOnTheEcliptic) {
  long double lon = 0, lat = 1;
  ASSERT_TRUE(aspectedPoint(deg2rad(350), 0.1L, deg2rad(60), false, &lon, &lat));
  EXPECT_NEAR(rad2deg(lon), 50, 1e-12L);
  EXPECT_EQ(lat, 0);
  ASSERT_TRUE(aspectedPoint(deg2rad(10), 0.1L, -deg2rad(90), false, &lon, &lat));
  EXPECT_NEAR(rad2deg(lon), 280, 1e-12L);
}

// With latitude, the conjunction keeps the body's place. Every other aspect puts the point at the
// opposite latitude, at the aspect's great-circle distance from the body.
TEST(AspectedPoint, WithLatitude) {
  const long double body = deg2rad(100), beta = deg2rad(5);
  long double lon = 0, lat = 0;
  ASSERT_TRUE(aspectedPoint(body, beta, 0, true, &lon, &lat));
  EXPECT_EQ(lon, body);
  EXPECT_EQ(lat, beta);
  ASSERT_TRUE(aspectedPoint(body, beta, deg2rad(180), true, &lon, &lat));
  EXPECT_NEAR(rad2deg(lon), 280, 1e-12L);
  EXPECT_EQ(lat, -beta);
  // Any other aspect: opposite latitude, at the aspect's distance on the sphere.
  for (long double aspect : {60.0L, -90.0L, 120.0L}) {
    ASSERT_TRUE(aspectedPoint(body, beta, deg2rad(aspect), true, &lon, &lat));
    EXPECT_EQ(lat, -beta);
    const long double cosDistance =
        std::sin(beta) * std::sin(lat) + std::cos(beta) * std::cos(lat) * std::cos(lon - body);
    EXPECT_NEAR(rad2deg(std::acos(cosDistance)), std::fabs(aspect), 1e-9L);
    // The sign of the aspect chooses the side: positive aspects fall at greater longitudes.
    EXPECT_EQ(std::sin(lon - body) > 0, aspect > 0);
  }
  // A distance too small to reach across the ecliptic: no point.
  ASSERT_TRUE(aspectedPoint(body, deg2rad(20), deg2rad(10), true, &lon, &lat));
  EXPECT_TRUE(isError(lon));
}

TEST(AspectedPoint, RefusesPolarLatitudesAndNullOutputs) {
  long double lon, lat;
  // A latitude of plus or minus 90 is refused even when latitude is not used.
  EXPECT_FALSE(aspectedPoint(1, getPi() / 2, deg2rad(60), false, &lon, &lat));
  EXPECT_FALSE(aspectedPoint(1, -getPi() / 2, deg2rad(60), true, &lon, &lat));
  EXPECT_FALSE(aspectedPoint(1, 0, deg2rad(60), true, nullptr, &lat));
  EXPECT_FALSE(aspectedPoint(1, 0, deg2rad(60), true, &lon, nullptr));
}

}  // namespace

#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/aspects.h"
#include "engine/carteduciel.h"
#include "engine/tests/withlibrary.h"
#include "foundation/optschutes.h"
#include "foundation/precession.h"

namespace {

// A chart with four bodies placed by hand.
class DirectionSearch : public ::testing::Test {
 protected:
  // Longitudes and latitudes are stored in degrees; sidereal time and the Sun's speed, 0.98 degree
  // a day, are in radians. The place's latitude of 45 is the deg2rad(45) that the recomputed arcs
  // below pass.
  void SetUp() override {
    chart.birthdatehourut.setFields(1980, 5, 10, 14, 30, 0, false);
    chart.birthjdet = chart.birthdatehourut.jdET();
    chart.birthplace.latitude = 45;
    chart.siderealtime = 1.3L;
    chart.meanrasunspeed = deg2rad(0.98L);
    place(SUN, 50, 0);
    place(MOON, 140, 4);
    place(MARS, 250, -1.5L);
    place(JUPITER, 10, 0.8L);
    aspects.reset(makeDefaultAspects());  // 0, 60, 90, 120, 180 degrees
  }
  // Writes degrees straight into the chart's movable geocentric positions; the recomputation
  // converts them with deg2rad.
  void place(int body, long double lon, long double lat) {
    chart.movablegeoplanetpositions[body].longitude = lon;
    chart.movablegeoplanetpositions[body].latitude = lat;
  }
  // Passes the same bodies and aspect indexes both as significators and as promissors. begin and
  // end bound the arc, and the end is inclusive, as ArcEqualToTheEndAgeIsListed shows.
  std::unique_ptr<MemTabEnrDirection> search(float begin, float end, bool withLatitude,
                                             bool sortByArc, bool useSunSpeed) {
    // The search returns a pointer that the caller takes over, so the test wraps it here.
    return std::unique_ptr<MemTabEnrDirection>(findPrimaryDirections(
        &chart, aspects.get(), bodies.data(), static_cast<signed char>(bodies.size()),
        aspectIndexes.data(), static_cast<int>(aspectIndexes.size()), bodies.data(),
        static_cast<signed char>(bodies.size()), aspectIndexes.data(),
        static_cast<int>(aspectIndexes.size()), begin, end, withLatitude, sortByArc,
        useSunSpeed));
  }
  // The birth moment's obliquity; the recomputation passes the same value, so its arcs can equal
  // the search's exactly.
  long double obliquity() const { return obliquityOfEcliptic(&chart.birthjdet, &chart.birthjdet); }

  CarteduCiel chart;
  std::unique_ptr<MemTabAspects> aspects;
  // Tests may reassign this list and the aspect indexes before calling search.
  std::vector<signed char> bodies{SUN, MOON, MARS, JUPITER};
  std::vector<int> aspectIndexes{0, 1, 2, 3, 4};
};

TEST_F(DirectionSearch, BadArgumentsGiveNull) {
  const signed char* b = bodies.data();
  const int* a = aspectIndexes.data();
  const MemTabAspects* list = aspects.get();
  // Each call below breaks one argument: null chart, null aspects, null bodies, zero bodies, zero
  // aspects, an empty range, or aspect index 5 outside the five-entry table.
  EXPECT_EQ(findPrimaryDirections(nullptr, list, b, 4, a, 5, b, 4, a, 5, 0, 120, true, true, true), nullptr);
  EXPECT_EQ(findPrimaryDirections(&chart, nullptr, b, 4, a, 5, b, 4, a, 5, 0, 120, true, true, true), nullptr);
  EXPECT_EQ(findPrimaryDirections(&chart, list, nullptr, 4, a, 5, b, 4, a, 5, 0, 120, true, true, true), nullptr);
  EXPECT_EQ(findPrimaryDirections(&chart, list, b, 0, a, 5, b, 4, a, 5, 0, 120, true, true, true), nullptr);
  EXPECT_EQ(findPrimaryDirections(&chart, list, b, 4, a, 0, b, 4, a, 5, 0, 120, true, true, true), nullptr);
  EXPECT_EQ(findPrimaryDirections(&chart, list, b, 4, a, 5, b, 4, a, 5, 50, 50, true, true, true), nullptr);
  const int outside[] = {1, 5};
  EXPECT_EQ(findPrimaryDirections(&chart, list, b, 4, outside, 2, b, 4, a, 5, 0, 120, true, true, true), nullptr);
  // Mars at latitude 90 makes the search fail only when latitude is taken into account.
  place(MARS, 250, 90);
  EXPECT_EQ(findPrimaryDirections(&chart, list, b, 4, a, 5, b, 4, a, 5, 0, 120, true, true, true), nullptr);
  // Without latitude the pole is no obstacle.
  std::unique_ptr<MemTabEnrDirection> flat(
      findPrimaryDirections(&chart, list, b, 4, a, 5, b, 4, a, 5, 0, 120, false, true, true));
  EXPECT_NE(flat, nullptr);
}

TEST_F(DirectionSearch, AspectedPointsOnePerConjunctionOrOppositionTwoOtherwise) {
  std::unique_ptr<MemTabEnrPointAspecte> points(buildAspectedPoints(
      &chart, aspects.get(), bodies.data(), 4, aspectIndexes.data(), 5, false));
  ASSERT_NE(points, nullptr);
  // Each body casts 1 conjunction, 2 sextiles, 2 squares, 2 trines and 1 opposition, which is 8
  // points. Four bodies give 32.
  ASSERT_EQ(points->getCount(), 4u * 8);
  // In order: body by body, aspect by aspect, plus before minus.
  EXPECT_NEAR(rad2deg(points->at(0)->longitude), 50, 1e-12L);
  // The Sun at 50 gives 50 + 60 = 110, then 50 - 60, which reduces to 350; entry 7 is its
  // opposition at 230.
  EXPECT_NEAR(rad2deg(points->at(1)->longitude), 110, 1e-12L);
  EXPECT_NEAR(rad2deg(points->at(2)->longitude), 350, 1e-12L);
  EXPECT_NEAR(rad2deg(points->at(7)->longitude), 230, 1e-12L);
  EXPECT_EQ(points->at(7)->aspect, 4);
  EXPECT_EQ(points->at(8)->body, MOON);
  for (uint32_t i = 0; i < points->getCount(); ++i) EXPECT_EQ(points->at(i)->latitude, 0);
}

// Every pair of significator and aspected point, computed one by one.
struct Pair {
  signed char body, promissor;
  int aspect;
  bool converse;
  long double arc;
};

TEST_F(DirectionSearch, ListsEveryPairInRangeOnceWithItsArcAndDate) {
  for (bool withLatitude : {false, true}) {
    std::unique_ptr<MemTabEnrPointAspecte> points(buildAspectedPoints(
        &chart, aspects.get(), bodies.data(), 4, aspectIndexes.data(), 5, withLatitude));
    ASSERT_NE(points, nullptr);
    std::vector<Pair> expected;
    for (bool converse : {false, true})
      for (signed char body : bodies) {
        const BodyPosition& pos = chart.movablegeoplanetpositions[body];
        // A direct direction moves the body, as A, onto the aspected point, as B; a converse one
        // swaps the two.
        const long double L = deg2rad(pos.longitude), B = withLatitude ? deg2rad(pos.latitude) : 0;
        for (uint32_t i = 0; i < points->getCount(); ++i) {
          const EnrPointAspecte& p = *points->at(i);
          // Converse directions leave out conjunctions and oppositions (indexes 0 and 4), which
          // the search checks on its side too.
          if (converse && (p.aspect == 0 || p.aspect == 4)) continue;
          long double arc;
          const bool ok = converse ? primaryDirectionArc(p.longitude, p.latitude, L, B, chart.siderealtime,
                                                        deg2rad(45), obliquity(), chart.meanrasunspeed, &arc)
                                   : primaryDirectionArc(L, B, p.longitude, p.latitude, chart.siderealtime,
                                                        deg2rad(45), obliquity(), chart.meanrasunspeed, &arc);
          // Under the Sun key the arc is in years; only arcs in (0, 120] are expected, matching
          // search(0, 120).
          if (ok && arc > 0 && arc <= 120) expected.push_back({body, p.body, p.aspect, converse, arc});
        }
      }

    const auto found = search(0, 120, withLatitude, false, true);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->getCount(), expected.size());
    // Ensures the comparison covers a real number of directions rather than passing on empty
    // lists.
    ASSERT_GT(expected.size(), 10u);
    // Marks each expected direction as it is matched, so that a duplicate in the search's list
    // finds no partner.
    std::vector<bool> used(expected.size(), false);
    bool conversePart = false;
    for (uint32_t i = 0; i < found->getCount(); ++i) {
      const EnrDirection& d = *found->at(i);
      // Unsorted: all direct directions, then all converse ones.
      EXPECT_TRUE(d.converse || !conversePart);
      conversePart = d.converse;
      EXPECT_FALSE(d.converse && (d.aspect == 0 || d.aspect == 4));
      // The date lies arc times 365.25 days after the birth, so the arc is counted in years.
      EXPECT_NEAR(d.date - chart.birthdatehourut, d.arc * 365.25L, 1e-6L);
      bool matched = false;
      for (size_t k = 0; k < expected.size() && !matched; ++k)
        if (!used[k] && expected[k].body == d.significator && expected[k].promissor == d.promissor &&
            expected[k].aspect == d.aspect && expected[k].converse == d.converse &&
            expected[k].arc == d.arc)
          used[k] = matched = true;
      EXPECT_TRUE(matched) << int(d.significator) << " " << int(d.promissor) << " " << d.aspect;
    }

    const auto sorted = search(0, 120, withLatitude, true, true);
    ASSERT_EQ(sorted->getCount(), found->getCount());
    for (uint32_t i = 1; i < sorted->getCount(); ++i)
      EXPECT_LE(sorted->at(i - 1)->arc, sorted->at(i)->arc);
  }
}

// The Sun's own conjunction point is its own place, which gives an arc of 0, so nothing is listed
// even over a full turn.
TEST_F(DirectionSearch, OwnConjunctionIsNeverListed) {
  const signed char sun[] = {SUN};
  const int conjunction[] = {0};
  std::unique_ptr<MemTabEnrDirection> found(findPrimaryDirections(
      &chart, aspects.get(), sun, 1, conjunction, 1, sun, 1, conjunction, 1, 0, 360, true, true, false));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getCount(), 0u);
}

// Kethu stands exactly opposite Rahu: Rahu's opposition point is Kethu's
// place but for rounding, and no direction of arc 0 (or of a full turn) is
// listed between them.
TEST_F(DirectionSearch, CoincidentPointsGiveNoDirection) {
  // Longitudes include one just under 360, so Kethu's place wraps past 0.
  bodies = {RAHU, KETHU};
  for (const long double rahu : {13.150859134L, 133.15085913L, 253.7L, 359.99999L, 101.234567L})
    for (const bool withLatitude : {false, true}) {
      place(RAHU, rahu, 0);
      place(KETHU, reduceDegrees(rahu + 180), 0);
      // Uses the degree key over 0 to 400, so an arc near 0 or near a full turn would fall in
      // range.
      const auto found = search(0, 400, withLatitude, true, false);
      ASSERT_NE(found, nullptr);
      EXPECT_GT(found->getCount(), 0u);
      for (uint32_t i = 0; i < found->getCount(); ++i) {
        const EnrDirection& d = *found->at(i);
        EXPECT_TRUE(d.arc > 1e-6L && d.arc < 360 - 1e-6L)
            << rahu << " " << int(d.significator) << " " << d.aspect << " " << int(d.promissor) << " " << d.arc;
      }
    }
}

TEST_F(DirectionSearch, ArcEqualToTheEndAgeIsListed) {
  // A key equal to one direction's arc in degrees makes that arc exactly one year.
  long double degrees;
  // The Sun to Moon conjunction arc in degrees, taken with no key.
  ASSERT_TRUE(primaryDirectionArc(deg2rad(50), 0, deg2rad(140), 0, chart.siderealtime, deg2rad(45),
                                  obliquity(), 0, &degrees));
  long double speed = deg2rad(degrees);
  // deg2rad and rad2deg may not round-trip; up to eight nextafter steps nudge the speed until its
  // degrees equal the arc exactly, which makes the arc exactly 1 year.
  for (int i = 0; i < 8 && rad2deg(speed) != degrees; ++i)
    speed = std::nextafter(speed, rad2deg(speed) < degrees ? 10.0L : 0.0L);
  ASSERT_EQ(rad2deg(speed), degrees);
  chart.meanrasunspeed = speed;
  bodies = {SUN, MOON};
  aspectIndexes = {0};

  auto isSunToMoon = [](const EnrDirection& d) {
    return d.significator == SUN && d.promissor == MOON && !d.converse;
  };
  auto count = [&](const MemTabEnrDirection& list) {
    int n = 0;
    for (uint32_t i = 0; i < list.getCount(); ++i) n += isSunToMoon(*list.at(i)) ? 1 : 0;
    return n;
  };
  // End 1 lists the arc of exactly 1 year; the float just below 1 leaves it out, and a begin of 1
  // keeps it.
  const auto atEnd = search(0, 1.0f, false, true, true);
  ASSERT_NE(atEnd, nullptr);
  EXPECT_EQ(count(*atEnd), 1);
  const auto beforeEnd = search(0, std::nextafter(1.0f, 0.0f), false, true, true);
  EXPECT_EQ(count(*beforeEnd), 0);
  const auto atBegin = search(1.0f, 2.0f, false, true, true);
  EXPECT_EQ(count(*atBegin), 1);
}

TEST_F(DirectionSearch, UnknownOrNonPositiveSunSpeedUsesOneDegreeAYear) {
  // The degree key, taken without the Sun's speed, is the reference.
  const auto degreeKey = search(0, 360, true, true, false);
  ASSERT_NE(degreeKey, nullptr);
  for (long double speed : {MYLONGDOUBLERROR, 0.0L, -0.01L}) {
    chart.meanrasunspeed = speed;
    const auto found = search(0, 360, true, true, true);
    ASSERT_EQ(found->getCount(), degreeKey->getCount());
    // Compared index by index, which relies on both lists being sorted by arc.
    for (uint32_t i = 0; i < found->getCount(); ++i) EXPECT_EQ(found->at(i)->arc, degreeKey->at(i)->arc);
  }
}

TEST_F(DirectionSearch, CircumpolarSignificatorGivesNoDirection) {
  // At latitude 80 any declination above 10 degrees is circumpolar.
  chart.birthplace.latitude = 80;
  place(MOON, 90, 0);  // declination about +23.4: never sets at 80 North
  const auto found = search(0, 360, true, false, false);
  ASSERT_NE(found, nullptr);
  bool moonCasts = false;
  for (uint32_t i = 0; i < found->getCount(); ++i) {
    EXPECT_NE(found->at(i)->significator, MOON);
    moonCasts = moonCasts || found->at(i)->promissor == MOON;
  }
  // Its aspected points away from the solstice still serve other significators.
  EXPECT_TRUE(moonCasts);
}

// An aspect whose angle is not a number or infinite, given to the search
// directly: every point is visited once and the search ends.
TEST_F(DirectionSearch, EndsForAnAngleThatIsNotANumberOrInfinite) {
  // Each value overwrites the angle of aspect 2 in turn; no direction may carry that aspect.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    Aspect odd = *aspects->at(2);
    odd.angle = bad;
    ASSERT_TRUE(aspects->setValue(2, odd));
    for (bool withLatitude : {false, true}) {
      const auto found = search(0, 120, withLatitude, true, true);
      ASSERT_NE(found, nullptr) << bad;
      for (uint32_t i = 0; i < found->getCount(); ++i) EXPECT_NE(found->at(i)->aspect, 2) << bad;
    }
  }
}

// Aspects files with a NaN angle, a +infinite orb and a -infinite orb in one
// record: the loader leaves that record out and keeps the four others, and the
// search of the test chart ends with the same directions as with those four.
class DirectionSearchWithAspectsFile : public DirectionSearch {
 protected:
  void SetUp() override {
    DirectionSearch::SetUp();
    // mkdtemp fills in the X's and creates the directory; TearDown removes it with everything in
    // it.
    char pattern[] = "/tmp/korvanta-directions-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(DirectionSearchWithAspectsFile, DamagedRecordIsLeftOutAndTheSearchEnds) {
  MemTabAspects original;
  ASSERT_TRUE(original.assign(*aspects));
  // The reference search runs without the third aspect, with indexes 0 to 3 over the four that
  // remain.
  ASSERT_TRUE(aspects->removeAt(2));
  aspectIndexes = {0, 1, 2, 3};
  const auto expected = search(0, 120, true, true, true);
  ASSERT_NE(expected, nullptr);
  ASSERT_GT(expected->getCount(), 0u);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float angle, orb;
  } cases[] = {{"NaN angle", std::numeric_limits<float>::quiet_NaN(), 4},
               {"+inf orb", 90, inf},
               {"-inf orb", 90, -inf}};
  for (const Case& c : cases) {
    MemTabAspects damaged;
    ASSERT_TRUE(damaged.assign(original));
    Aspect a = *damaged.at(2);
    a.angle = c.angle;
    a.orb = c.orb;
    ASSERT_TRUE(damaged.setValue(2, a));
    const std::string file = (dir_ / kAspectsFileName).string();
    ASSERT_TRUE(damaged.saveToFile(file.c_str(), true, false)) << c.what;
    // The loader reads the aspects file from the directory, not from the file path.
    aspects.reset(loadAspectsFrom(dir_.c_str()));
    ASSERT_NE(aspects, nullptr) << c.what;
    ASSERT_EQ(aspects->getCount(), 4u) << c.what;
    const auto found = search(0, 120, true, true, true);
    ASSERT_NE(found, nullptr) << c.what;
    EXPECT_EQ(found->getCount(), expected->getCount()) << c.what;
  }
}

// A direction matches only with a nonzero arc, its significator or its promissor among the bodies,
// and its aspect among the aspects.
TEST(EnrDirectionFilter, NeedsANonZeroArcOneOfItsBodiesAndItsAspect) {
  const signed char filterBodies[] = {MOON, MARS};
  const int filterAspects[] = {1, 3};
  struct Case {
    signed char significator, promissor;
    int aspect;
    long double arc;
    bool matches;
  } cases[] = {
      {MOON, SUN, 1, 10, true},   {SUN, MARS, 3, 10, true},  {SUN, VENUS, 1, 10, false},
      {MOON, SUN, 2, 10, false},  {MOON, SUN, 1, 0, false},
  };
  for (const Case& c : cases) {
    EnrDirection d;
    d.significator = c.significator;
    d.promissor = c.promissor;
    d.aspect = c.aspect;
    d.arc = c.arc;
    EXPECT_EQ(d.Matches(filterBodies, 2, filterAspects, 2), c.matches)
        << int(c.significator) << " " << int(c.promissor) << " " << c.aspect;
  }
  EnrDirection d;
  d.arc = 1;
  // An empty body list matches nothing.
  EXPECT_FALSE(d.Matches(nullptr, 0, filterAspects, 2));
}

using DirectionsOfAComputedChart = WithLibrary<EPHEMERIS_MEDIUM>;

TEST_F(DirectionsOfAComputedChart, SunKeyTheDayBeforeTheMarchEquinox) {
  // Paris, 2024-03-19 12:00 UT: the Sun's right ascension passes 0 before
  // the same hour of the next day. Its motion (about 0.91 degree a day) is
  // the key: every arc is its degrees divided by that motion.
  CarteduCiel chart;
  chart.birthdatehourut.setFields(2024, 3, 19, 12, 0, 0, false);
  // 2 degrees 21 minutes east, divided by 15: the longitude is stored in hours.
  chart.birthplace.longitude = (2 + 21 / 60.0L) / 15;
  chart.birthplace.latitude = 48.85L;
  chart.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
  opts_chutes falls;
  falls.setDefaults();
  ASSERT_TRUE(CarteduCiel::Compute(&chart, 0, nullptr, nullptr, EPHEMERIS_MEDIUM, nullptr, falls));
  ASSERT_TRUE(isValid(chart.meanrasunspeed));
  const long double key = rad2deg(chart.meanrasunspeed);
  // The Sun's motion in right ascension, converted to degrees a day.
  EXPECT_NEAR(double(key), 0.913, 0.005);

  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
  const std::vector<signed char> bodies{SUN, MOON, MARS, JUPITER, AS, MH};
  const std::vector<int> aspectIndexes{0, 1, 2, 3, 4};
  auto search = [&](float end, bool useSunSpeed) {
    return std::unique_ptr<MemTabEnrDirection>(findPrimaryDirections(
        &chart, aspects.get(), bodies.data(), static_cast<signed char>(bodies.size()),
        aspectIndexes.data(), static_cast<int>(aspectIndexes.size()), bodies.data(),
        static_cast<signed char>(bodies.size()), aspectIndexes.data(),
        static_cast<int>(aspectIndexes.size()), 0, end, true, false, useSunSpeed));
  };
  const auto degrees = search(360, false);
  const auto keyed = search(400, true);  // 360 degrees are about 394 years
  ASSERT_NE(degrees, nullptr);
  ASSERT_NE(keyed, nullptr);
  ASSERT_GT(degrees->getCount(), 0u);
  // Unsorted searches over the same inputs list directions in the same order, so each entry can be
  // paired by index.
  ASSERT_EQ(keyed->getCount(), degrees->getCount());
  for (uint32_t i = 0; i < keyed->getCount(); ++i) {
    const EnrDirection& d = *degrees->at(i);
    const EnrDirection& k = *keyed->at(i);
    ASSERT_EQ(k.significator, d.significator);
    ASSERT_EQ(k.promissor, d.promissor);
    ASSERT_EQ(k.aspect, d.aspect);
    // Each keyed arc is the arc in degrees divided by the key, and its date lies that many years
    // of 365.25 days after the birth.
    EXPECT_NEAR(double(k.arc), double(d.arc / key), 1e-9) << i;
    EXPECT_NEAR(double(k.date - chart.birthdatehourut), double(k.arc * 365.25L), 1e-6) << i;
  }
}

}  // namespace
