#include <gtest/gtest.h>

#include "engine/strengths.h"
#include "engine/vedictables.h"
#include "foundation/mydatehour.h"
#include "foundation/siderealtime.h"
#include "engine/tests/vedicfixtures.h"

namespace {

constexpr long double kTolerance = 1e-12L;

// Fall points taken as they stand, in degrees; ERROR for none.
opts_chutes fallPointsAt(std::initializer_list<long double> degrees) {
  opts_chutes f;
  f.absoluteLongitudes = 1;
  int b = 0;
  for (long double d : degrees) {
    if (isValid(d)) f.debilitations[b].setDegrees(d);
    ++b;
  }
  return f;
}

struct Strengths {
  PlanetStrength p[kPlanetCount];
  Strengths() {
    for (int i = 0; i < kPlanetCount; ++i) {
      p[i] = PlanetStrength{};
      p[i].idplanet = i;
      for (long double* f : {&p[i].aexaltation, &p[i].asubs, &p[i].amoola, &p[i].asexsignnav, &p[i].acfd,
                             &p[i].asexdecan, &p[i].aorientation, &p[i].ahour, &p[i].alunation,
                             &p[i].athirdday, &p[i].aymdh, &p[i].adeclination, &p[i].awar, &p[i].ahelio,
                             &p[i].aown, &p[i].aaspectsp, &p[i].atotal})
        *f = 0;
    }
  }
};

TEST(AspectValues, PiecewiseByAngle) {
  const long double cases[][2] = {{0, 0},    {30, 0},    {45, 7.5L}, {60, 15},  {75, 30},  {90, 45},
                                  {110, 35}, {120, 30},  {135, 15},  {150, 0},  {165, 30}, {180, 60},
                                  {240, 30}, {300, 0},   {330, 0},   {359, 0}};
  for (const auto& c : cases) EXPECT_NEAR(aspectValue(c[0]), c[1], kTolerance) << static_cast<double>(c[0]);
}

TEST(Strengths, ExaltationFromTheFallPoint) {
  Strengths s;
  Positions longitudes({});
  const opts_chutes falls = fallPointsAt({199, 213, 345, 177, 118, 285, MYLONGDOUBLERROR});
  longitudes[SUN] = 199;            // on its fall point
  longitudes[MOON] = 33;            // 180 degrees from it
  longitudes[MERCURY] = 345 + 90;   // a quarter circle away, past 360
  longitudes[SATURN] = 100;         // no fall point
  ASSERT_TRUE(computeExaltationStrength(s.p, longitudes, falls, mydatehour()));
  EXPECT_NEAR(s.p[SUN].aexaltation, 0, kTolerance);
  EXPECT_NEAR(s.p[MOON].aexaltation, 60, kTolerance);
  EXPECT_NEAR(s.p[MERCURY].aexaltation, 30, kTolerance);
  EXPECT_EQ(s.p[SATURN].aexaltation, 0);
}

TEST(Strengths, MoolatrikonaBounds) {
  SubdivisionTable subs;
  FriendshipTable f;
  Positions longitudes({});
  const struct { long double sun; long double moola; } cases[] = {{120, 15}, {139.999L, 15}, {140, 0}, {119.9L, 0}};
  for (const auto& c : cases) {
    Strengths s;
    longitudes[SUN] = c.sun;
    longitudes[MOON] = 40;   // Taurus, in range
    longitudes[VENUS] = 70;  // Gemini: 2nd from the Moon's sign, a temporal friend; natural neutral
    ASSERT_TRUE(computeSubdivisionSigns(subs, longitudes, kBodyCount));
    ASSERT_TRUE(computeFriendships(f, subs));
    ASSERT_TRUE(computeMoolaStrength(s.p, longitudes, f));
    EXPECT_EQ(s.p[SUN].amoola, c.moola) << static_cast<double>(c.sun);
    EXPECT_EQ(s.p[MOON].amoola, 45 - 15);  // friend: 15 virupas of dignity taken off
  }
}

TEST(Strengths, WarBetweenMercuryAndVenus) {
  Strengths s;
  Positions longitudes({});
  longitudes[MERCURY] = 100;
  longitudes[VENUS] = 100.5L;  // Venus ahead
  longitudes[MARS] = 200;
  longitudes[JUPITER] = 300;
  longitudes[SATURN] = 30;
  s.p[MERCURY].aexaltation = 20;
  s.p[MERCURY].adeclination = 10;
  s.p[VENUS].aexaltation = 50;
  s.p[VENUS].ahour = 25;
  s.p[VENUS].aown = 1000;  // not among the twelve fields summed before the war
  ASSERT_TRUE(computeWarStrength(s.p, longitudes));
  const long double e = (75.0L - 30.0L) / 10;
  EXPECT_NEAR(s.p[MERCURY].awar, e, kTolerance);
  EXPECT_NEAR(s.p[VENUS].awar, -e, kTolerance);
  EXPECT_EQ(s.p[MARS].awar, 0);
  EXPECT_NEAR(s.p[VENUS].atotal, 75, kTolerance);

  // Mercury ahead of Venus by half a degree across 0 Aries.
  longitudes[MERCURY] = 0.2L;
  longitudes[VENUS] = 359.7L;
  ASSERT_TRUE(computeWarStrength(s.p, longitudes));
  EXPECT_NEAR(s.p[VENUS].awar, e, kTolerance);
  EXPECT_NEAR(s.p[MERCURY].awar, -e, kTolerance);
}

TEST(Strengths, ThirdOfDayByPlanetaryHour) {
  const struct { int hour; int ruler; } cases[] = {{1, MERCURY}, {4, MERCURY}, {5, SUN}, {12, SATURN},
                                                  {13, MOON},   {17, VENUS},  {24, MARS}};
  for (const auto& c : cases) {
    Strengths s;
    ASSERT_TRUE(computeThirdOfDayStrength(s.p, c.hour));
    for (int p = 0; p < kPlanetCount; ++p)
      EXPECT_EQ(s.p[p].athirdday, p == c.ruler || p == JUPITER ? 60 : 0) << c.hour << " " << p;
  }
  Strengths s;
  EXPECT_FALSE(computeThirdOfDayStrength(s.p, 0));
  EXPECT_FALSE(computeThirdOfDayStrength(s.p, 25));
  EXPECT_FALSE(computeThirdOfDayStrength(s.p, -1));
}

TEST(Strengths, TimeLordsAndDeclination) {
  Strengths s;
  ASSERT_TRUE(computeTimeLordStrength(s.p, SUN, MOON, SUN, SATURN));
  EXPECT_EQ(s.p[SUN].aymdh, 60);
  EXPECT_EQ(s.p[MOON].aymdh, 30);
  EXPECT_EQ(s.p[SATURN].aymdh, 60);
  EXPECT_FALSE(computeTimeLordStrength(s.p, SUN, MOON, 7, SATURN));
  EXPECT_FALSE(computeTimeLordStrength(s.p, -1, MOON, SUN, SATURN));

  BodyRaDec radec[kBodyCount];
  const long double declinations[kPlanetCount] = {30, 10, -12, -30, 0, 24, -5};
  for (int p = 0; p < kPlanetCount; ++p) radec[p].dec = declinations[p];
  ASSERT_TRUE(computeDeclinationStrength(s.p, radec));
  const long double expected[kPlanetCount] = {120, 17.5L, 45, 0, 30, 60, 36.25L};
  for (int p = 0; p < kPlanetCount; ++p) EXPECT_NEAR(s.p[p].adeclination, expected[p], kTolerance) << p;
}

TEST(Strengths, DirectionNeedsTheAngles) {
  Strengths s;
  Positions longitudes({});
  longitudes[AS] = MYLONGDOUBLERROR;
  EXPECT_FALSE(computeDirectionalStrength(s.p, longitudes));
  longitudes[AS] = 90;
  longitudes[MH] = 0;
  longitudes[SUN] = 0;       // on the MH: full strength
  longitudes[SATURN] = 270;  // on the descendant: none
  longitudes[MERCURY] = 270;  // on the descendant: none
  ASSERT_TRUE(computeDirectionalStrength(s.p, longitudes));
  EXPECT_NEAR(s.p[SUN].aorientation, 60, kTolerance);
  EXPECT_NEAR(s.p[SATURN].aorientation, 60, kTolerance);
  EXPECT_NEAR(s.p[MERCURY].aorientation, 0, kTolerance);
  longitudes[MERCURY] = 90;  // on the AS: full
  ASSERT_TRUE(computeDirectionalStrength(s.p, longitudes));
  EXPECT_NEAR(s.p[MERCURY].aorientation, 60, kTolerance);
}

TEST(HouseStrengths, SignClassOfTheCusp) {
  HouseStrength houses[12];
  long double cusps[12];
  const struct { long double first; long double digbala; } cases[] = {
      {255, 60 - 30},   // quadruped on the first cusp: 3 from the 10th
      {254.99L, 60},    // human
      {75, 60},         // human
      {100, 30},        // watery
      {220, 0},         // Scorpio
  };
  for (const auto& c : cases) {
    for (int h = 0; h < 12; ++h) cusps[h] = deg2rad(h == 0 ? c.first : 10);
    ASSERT_TRUE(computeHouseDirectionalStrength(houses, cusps));
    EXPECT_EQ(houses[0].ahdigbala, c.digbala) << static_cast<double>(c.first);
  }
  for (int h = 0; h < 12; ++h) cusps[h] = deg2rad(30 * h + 5);  // Aries on the first, Aquarius on the 11th
  ASSERT_TRUE(computeHouseDirectionalStrength(houses, cusps));
  EXPECT_EQ(houses[3].ahdigbala, 60);  // Cancer (watery) on the fourth
  EXPECT_EQ(houses[9].ahdigbala, 60);  // Capricorn 275: quadruped on the tenth
  EXPECT_EQ(houses[6].ahdigbala, 0);   // Libra (human) on the seventh: six signs from its best
  cusps[4] = MYLONGDOUBLERROR;
  houses[9].ahdigbala = 0;
  EXPECT_FALSE(computeHouseDirectionalStrength(houses, cusps));
  // That house alone holds ERROR; the houses after it are still computed.
  EXPECT_TRUE(isError(houses[4].ahdigbala));
  EXPECT_EQ(houses[9].ahdigbala, 60);
}

TEST(HouseStrengths, LordOfAnUndefinedCuspIsNeverRead) {
  Strengths s;
  for (int p = 0; p < kPlanetCount; ++p) s.p[p].atotal = 100 + p;
  HouseStrength houses[12];
  long double cusps[12];
  for (int h = 0; h < 12; ++h) cusps[h] = deg2rad(30 * h + 5);
  ASSERT_TRUE(computeHouseLordStrength(houses, cusps, s.p));
  EXPECT_EQ(houses[0].ahlord, 100 + MARS);
  EXPECT_EQ(houses[10].ahlord, 100 + SATURN);
  cusps[2] = MYLONGDOUBLERROR;
  EXPECT_FALSE(computeHouseLordStrength(houses, cusps, s.p));
  EXPECT_TRUE(isError(houses[2].ahlord));
  EXPECT_EQ(houses[3].ahlord, 100 + MOON);
}

TEST(Strengths, SpecialAspectsOfMarsJupiterAndSaturn) {
  AspectTable table;
  Positions longitudes({100, 0, 0, 0, 0, 0, 0});
  longitudes[MARS] = 0;       // Sun 100 degrees from Mars: 40 + 15
  longitudes[JUPITER] = 230;  // 230 -> angle 230: 35, no special
  longitudes[SATURN] = 20;    // angle 80: 35 + 45
  ASSERT_TRUE(computeAspectTable(table, longitudes, kPlanetCount));
  Strengths s;
  ASSERT_TRUE(computePlanetAspectStrength(s.p, table, 1, 1));
  // Row Sun: Moon, Mercury and Venus at angle 100 cast 40 each.
  EXPECT_NEAR(s.p[SUN].aaspectsp, (40 + 40 + 40 - 55 + 35 - 80) / 4.0L, kTolerance);
  EXPECT_FALSE(computeAspectTable(table, longitudes, 13));
}

// A worked chart: the Sun's sixteen fields and total, the first house.
//   Sun 10 (Aries), Moon 100 (Cancer), Mercury 25 (Aries), Venus 50 (Taurus),
//   Mars 280 (Capricorn), Jupiter 95 (Cancer), Saturn 200 (Libra), AS 91, MH 0.
TEST(Strengths, WorkedChart) {
  Positions longitudes({10, 100, 25, 50, 280, 95, 200, 91, 0});
  const opts_chutes falls = fallPointsAt({190, 213, 345, 177, 118, 285, 21});
  BodyRaDec radec[kBodyCount];
  const long double declinations[kPlanetCount] = {10, 20, 5, 15, -20, 22, -8};
  for (int p = 0; p < kPlanetCount; ++p) radec[p].dec = declinations[p];
  const Positions helio({0, 0, 300, 240, 270, 90, 210});
  long double cusps[12];
  for (int h = 0; h < 12; ++h) cusps[h] = deg2rad(reduceDegrees(91 + 30 * h));
  mydatehour birth;
  ASSERT_TRUE(birth.setFields(2000, 3, 21, 12, 0, 0, false));
  const int moonQuality = 1, mercuryQuality = -1;

  SubdivisionTable subs;
  FriendshipTable friends;
  AspectTable aspects, houseAspects;
  Strengths s;
  HouseStrength houses[12];
  ASSERT_TRUE(computeExaltationStrength(s.p, longitudes, falls, birth));
  ASSERT_TRUE(computeSubdivisionSigns(subs, longitudes, kBodyCount));
  ASSERT_TRUE(computeFriendships(friends, subs));
  ASSERT_TRUE(computeSubdivisionStrength(s.p, subs, friends));
  ASSERT_TRUE(computeMoolaStrength(s.p, longitudes, friends));
  ASSERT_TRUE(computeOddEvenStrength(s.p, subs));
  ASSERT_TRUE(computeSignQualityStrength(s.p, subs));
  ASSERT_TRUE(computeDecanateStrength(s.p, longitudes));
  ASSERT_TRUE(computeDirectionalStrength(s.p, longitudes));
  ASSERT_TRUE(computeAspectTable(aspects, longitudes, kPlanetCount));
  ASSERT_TRUE(computeHourStrength(s.p, birth, 0));
  ASSERT_TRUE(computeLunationStrength(s.p, longitudes, moonQuality, mercuryQuality));
  ASSERT_TRUE(computeThirdOfDayStrength(s.p, 5));
  ASSERT_TRUE(computeTimeLordStrength(s.p, SUN, MOON, SUN, MARS));
  ASSERT_TRUE(computeDeclinationStrength(s.p, radec));
  ASSERT_TRUE(computeWarStrength(s.p, longitudes));
  ASSERT_TRUE(computeMotionStrength(s.p, helio, longitudes[SUN] + 180));
  ASSERT_TRUE(computeNaturalStrength(s.p));
  ASSERT_TRUE(computePlanetAspectStrength(s.p, aspects, moonQuality, mercuryQuality));
  ASSERT_TRUE(computeStrengthTotals(s.p));
  ASSERT_TRUE(computeHouseAspectTable(houseAspects, cusps, 12, longitudes, kPlanetCount));
  ASSERT_TRUE(computeHouseLordStrength(houses, cusps, s.p));
  ASSERT_TRUE(computeHouseDirectionalStrength(houses, cusps));
  ASSERT_TRUE(computeHouseAspectStrength(houses, houseAspects, moonQuality));
  ASSERT_TRUE(computeHouseTotals(houses));

  const PlanetStrength& sun = s.p[SUN];
  EXPECT_NEAR(sun.aexaltation, 60, kTolerance);  // 180 from 190
  // Subdivision signs Aries, Leo, Leo, Gemini, Cancer, Leo, Aquarius: rulers
  // Mars (great friend), Sun (itself) x3, Mercury (enemy), Moon (great
  // friend), Saturn (great enemy).
  EXPECT_NEAR(sun.asubs, 22.5L + 30 + 30 + 3.75L + 22.5L + 30 + 1.875L, kTolerance);
  EXPECT_EQ(sun.amoola, 0);
  EXPECT_EQ(sun.asexsignnav, 15);  // Aries counts, navamsa Cancer does not
  EXPECT_EQ(sun.acfd, 60);
  EXPECT_EQ(sun.asexdecan, 0);     // second decanate
  EXPECT_NEAR(sun.aorientation, 170 / 3.0L, kTolerance);
  const long double eot = rad2deg(equationOfTime(birth));
  const long double hour = (180 - std::fabs(eot)) / 3;
  EXPECT_NEAR(sun.ahour, hour, 1e-9L);
  EXPECT_NEAR(sun.alunation, 30, kTolerance);
  EXPECT_EQ(sun.athirdday, 60);
  EXPECT_EQ(sun.aymdh, 60);
  EXPECT_NEAR(sun.adeclination, 85, kTolerance);
  EXPECT_EQ(sun.awar, 0);
  EXPECT_EQ(sun.ahelio, 0);
  EXPECT_EQ(sun.aown, 60);
  // Cast on the Sun: Moon 15 (angle 270), Mars 45 (90), Jupiter 12.5 (275), Saturn 40 (170).
  EXPECT_NEAR(sun.aaspectsp, (15 - 45 + 12.5L - 40) / 4, kTolerance);
  EXPECT_NEAR(sun.atotal, 612.9166666666666667L + hour, 1e-9L);

  // Mercury: Venus 25 degrees ahead, no war; its motion from the Sun's opposite.
  EXPECT_NEAR(s.p[MERCURY].ahelio, arcDistance(300, 10) / 3, kTolerance);
  EXPECT_EQ(s.p[MERCURY].awar, 0);

  // House 1 on 91 (Cancer): lord the Moon, watery sign on the first, aspects
  // Sun 36, Mercury 21, Venus 5.5, Mars 42, Saturn 24.5.
  EXPECT_EQ(houses[0].ahlord, s.p[MOON].atotal);
  EXPECT_EQ(houses[0].ahdigbala, 30);
  EXPECT_NEAR(houses[0].aaspectsh, -36 / 4.0L + 21 + 5.5L / 4 - 42 / 4.0L - 24.5L / 4, 1e-12L);
  EXPECT_NEAR(houses[0].atotal, s.p[MOON].atotal + 30 - 3.25L, 1e-9L);
}

}  // namespace
