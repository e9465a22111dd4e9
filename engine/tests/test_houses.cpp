#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/houses.h"
#include "foundation/mydatehour.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"

namespace {

const long double kEps = deg2rad(23.4392911L);

// Index of house n (1..12) in a cusp array.
int at(int house) { return house - 1; }

// Signed difference a - b folded into (-pi, pi].
long double angleDiff(long double a, long double b) {
  long double d = reduceRadians(a - b);
  if (d > getPi()) d -= getTwoPi();
  return d;
}

struct Equatorial {
  long double ra, dec;
};

Equatorial toEquatorial(long double lambda) {
  const long double dec = asinl(sinl(kEps) * sinl(lambda));
  const long double ra = reduceRadians(atan2l(sinl(lambda) * cosl(kEps), cosl(lambda)));
  return {ra, dec};
}

// Horizon vector of an ecliptic point: x east, y north, z zenith.
struct Horizon {
  long double x, y, z;
};

Horizon toHorizon(long double lambda, long double r, long double phi) {
  const Equatorial e = toEquatorial(lambda);
  const long double h = r - e.ra;
  return {-cosl(e.dec) * sinl(h), sinl(e.dec) * cosl(phi) - cosl(e.dec) * cosl(h) * sinl(phi),
          sinl(e.dec) * sinl(phi) + cosl(e.dec) * cosl(h) * cosl(phi)};
}

using HouseFunction = bool (*)(long double*, long double, long double, long double);

struct System {
  const char* name;
  HouseFunction compute;
  bool alwaysTrue;
};

const System kSystems[] = {
    {"CAMPANUS", campanusHouses, true},
    {"ALCABITUS", alcabitusHouses, false},
    {"ABENRAGEL", abenragelHouses, false},
    {"REGIOMONTANUS", regiomontanusHouses, false},
    {"PLACIDUS", placidusHouses, true},
    {"HINDU", hinduHouses, false},
};

const long double kLatitudes[] = {0.0L, 30.0L, 51.5L, -45.0L, 12.0L, -33.9L};
const long double kSiderealTimes[] = {0.0L, 0.3L, 1.2L, 2.0L, 3.1L, 3.5L, 4.4L, 5.1L, 6.0L};

TEST(Houses, ErrorSiderealTimeGivesErrorEverywhere) {
  for (const System& s : kSystems) {
    SCOPED_TRACE(s.name);
    long double cusps[kHouseCount];
    for (long double& c : cusps) c = 1.0L;
    EXPECT_EQ(s.compute(cusps, MYLONGDOUBLERROR, deg2rad(45.0L), kEps), s.alwaysTrue);
    for (long double c : cusps) EXPECT_TRUE(isError(c));
  }
}

TEST(Houses, PrecessedCuspsOfAnInvalidChartAreError) {
  long double movable[kHouseCount], fixed[kHouseCount];
  computeHouses(movable, PLACIDUS, MYLONGDOUBLERROR, 45, kEps);
  mydatehour date, zero;
  date.setFields(2000, 1, 1, 12, 0, 0, false);
  zero.setFields(285, 3, 20, 0, 0, 0, true);
  for (long double& c : fixed) c = 0;
  EXPECT_FALSE(precessHouses(movable, fixed, date, zero));
  for (long double c : fixed) EXPECT_TRUE(isError(c));
  // A missing cusp stays missing; the cusps after it are still carried.
  computeHouses(movable, CAMPANUS, 1.0L, 45, kEps);
  movable[at(5)] = MYLONGDOUBLERROR;
  EXPECT_FALSE(precessHouses(movable, fixed, date, zero));
  for (int house = 1; house <= 12; ++house) EXPECT_EQ(isError(fixed[at(house)]), house == 5) << house;
}

TEST(Houses, PrecessedCuspsMoveByTheAyanamsa) {
  mydatehour date, zero;
  date.setFields(1990, 6, 25, 9, 30, 0, false);
  zero.setFields(285, 3, 20, 0, 0, 0, true);
  long double ayanamsa;
  ASSERT_TRUE(computeAyanamsa(date.jdET(), zero.jdET(), &ayanamsa));
  long double movable[kHouseCount], fixed[kHouseCount], same[kHouseCount];
  computeHouses(movable, REGIOMONTANUS, 2.5L, 40.9L, kEps);
  ASSERT_TRUE(precessHouses(movable, fixed, date, zero));
  ASSERT_TRUE(precessHouses(movable, same, date, date));
  for (int i = 0; i < kHouseCount; ++i) {
    EXPECT_NEAR(double(angleDiff(same[i], movable[i])), 0, 1e-15);
    // Points of the ecliptic move by the precession in longitude, give or
    // take the small motion of the ecliptic itself.
    EXPECT_NEAR(double(rad2deg(angleDiff(movable[i], fixed[i]) - ayanamsa)), 0, 0.05);
    EXPECT_GE(fixed[i], 0.0L);
    EXPECT_LT(fixed[i], getTwoPi());
  }
}

TEST(Houses, CodesOutsideTheTableSelectHindu) {
  long double hindu[kHouseCount];
  hinduHouses(hindu, 1.0L, deg2rad(40.0L), kEps);
  for (signed char code : {5, 6, -1, 127}) {
    long double cusps[kHouseCount];
    EXPECT_TRUE(computeHouses(cusps, code, 1.0L, 40.0L, kEps));
    for (int i = 0; i < kHouseCount; ++i) EXPECT_EQ(cusps[i], hindu[i]) << int(code);
  }
  for (signed char code : {5, 6, -1}) EXPECT_STREQ(houseSystemName(code), "HINDU");
  EXPECT_STREQ(houseSystemName(CAMPANUS), "CAMPANUS");
  EXPECT_STREQ(houseSystemName(PLACIDUS), "PLACIDUS");
  long double campanus[kHouseCount];
  computeHouses(campanus, CAMPANUS, 1.0L, 40.0L, kEps);
  EXPECT_NE(campanus[at(11)], hindu[at(11)]);
}

TEST(Houses, OppositeCuspsAndQuadrantOrder) {
  for (const System& s : kSystems) {
    for (long double lat : kLatitudes) {
      for (long double r : kSiderealTimes) {
        SCOPED_TRACE(::testing::Message() << s.name << " lat " << double(lat) << " R " << double(r));
        long double c[kHouseCount];
        ASSERT_TRUE(s.compute(c, r, deg2rad(lat), kEps));
        for (int house = 1; house <= 6; ++house) {
          ASSERT_TRUE(isValid(c[at(house)]));
          EXPECT_GE(c[at(house)], 0.0L);
          EXPECT_LT(c[at(house)], getTwoPi());
          EXPECT_NEAR(double(angleDiff(c[at(house + 6)], c[at(house)] + getPi())), 0.0, 1e-15);
        }
        // Counter-clockwise order 7, 8, 9, 10, 11, 12, 1 along the ecliptic.
        const int order[] = {7, 8, 9, 10, 11, 12, 1};
        for (int i = 0; i + 1 < 7; ++i) {
          const long double step = reduceRadians(c[at(order[i + 1])] - c[at(order[i])]);
          EXPECT_GT(step, 0.0L) << order[i];
          EXPECT_LT(step, getPi()) << order[i];
        }
      }
    }
  }
}

TEST(Houses, AscendantOnTheEquatorAtSiderealTimeZero) {
  // The denominator of the ascendant formula is exactly 0 here.
  EXPECT_NEAR(double(ascendantLongitude(0.0L, kEps, 0.0L)), double(getPi() / 2), 1e-18);
  for (const System& s : kSystems) {
    SCOPED_TRACE(s.name);
    long double c[kHouseCount];
    EXPECT_TRUE(s.compute(c, 0.0L, 0.0L, kEps));
    EXPECT_NEAR(double(rad2deg(c[at(1)])), 90.0, 1e-12);
    EXPECT_NEAR(double(rad2deg(c[at(10)])), 0.0, 1e-12);
    for (long double v : c) EXPECT_TRUE(isValid(v));
  }
}

TEST(Houses, AscendantRisesOnTheEasternHorizon) {
  for (long double lat : kLatitudes) {
    for (long double r : kSiderealTimes) {
      const long double phi = deg2rad(lat);
      const Horizon h = toHorizon(ascendantLongitude(r, kEps, phi), r, phi);
      EXPECT_NEAR(double(h.z), 0.0, 1e-15) << double(lat) << " " << double(r);
      EXPECT_GT(h.x, 0.0L);
      const Horizon m = toHorizon(midheavenLongitude(r, kEps), r, phi);
      EXPECT_NEAR(double(m.x), 0.0, 1e-15);
    }
  }
}

TEST(Houses, CampanusDividesThePrimeVertical) {
  // Cusps 11 and 9 lie on great circles through the north and south points
  // raised 60 degrees above the horizon in the east and the west, 12 and 8 30 degrees.
  struct Case {
    int house;
    long double altitude;
    int side;  // +1 east, -1 west
  };
  const Case cases[] = {{11, 60, 1}, {12, 30, 1}, {9, 60, -1}, {8, 30, -1}};
  for (long double lat : kLatitudes) {
    for (long double r : kSiderealTimes) {
      const long double phi = deg2rad(lat);
      long double c[kHouseCount];
      campanusHouses(c, r, phi, kEps);
      for (const Case& k : cases) {
        const Horizon h = toHorizon(c[at(k.house)], r, phi);
        EXPECT_NEAR(double(h.z - tanl(deg2rad(k.altitude)) * k.side * h.x), 0.0, 1e-13)
            << k.house << " lat " << double(lat) << " R " << double(r);
      }
    }
  }
}

TEST(Houses, RegiomontanusDividesTheEquator) {
  // Cusp 11 lies on the great circle through the north and south points and
  // the equator point 30 degrees east of the meridian; 12 at 60; 9 and 8 west.
  const int houses[] = {11, 12, 9, 8};
  const long double offsets[] = {30, 60, -30, -60};
  for (long double lat : kLatitudes) {
    for (long double r : kSiderealTimes) {
      const long double phi = deg2rad(lat);
      long double c[kHouseCount];
      regiomontanusHouses(c, r, phi, kEps);
      for (int i = 0; i < 4; ++i) {
        const long double hourAngle = -deg2rad(offsets[i]);
        // Equator point in horizon coordinates, and the normal of the plane
        // through it and the north point.
        const long double ex = -sinl(hourAngle), ez = cosl(hourAngle) * cosl(phi);
        const Horizon p = toHorizon(c[at(houses[i])], r, phi);
        EXPECT_NEAR(double(p.x * ez - p.z * ex), 0.0, 1e-13) << houses[i];
      }
    }
  }
}

// How far ABENRAGEL cusp `house` lies from the great circle through the north
// and south points and the equator point of the right ascension of the
// ALCABITUS cusp of the same number (0 on it).
long double offAbenragelCircle(const long double* abenragel, const long double* alcabitus,
                               int house, long double r, long double phi) {
  const long double hourAngle = r - toEquatorial(alcabitus[at(house)]).ra;
  const long double ex = -sinl(hourAngle), ez = cosl(hourAngle) * cosl(phi);
  const Horizon p = toHorizon(abenragel[at(house)], r, phi);
  return p.x * ez - p.z * ex;
}

TEST(Houses, AbenragelCirclesPassThroughTheAlcabitusDivisions) {
  const int houses[] = {11, 12, 9, 8};
  for (long double lat : kLatitudes) {
    for (long double r : kSiderealTimes) {
      const long double phi = deg2rad(lat);
      long double c[kHouseCount], division[kHouseCount];
      ASSERT_TRUE(abenragelHouses(c, r, phi, kEps));
      ASSERT_TRUE(alcabitusHouses(division, r, phi, kEps));
      for (int house : houses) {
        EXPECT_NEAR(double(offAbenragelCircle(c, division, house, r, phi)), 0.0, 1e-13)
            << house << " lat " << double(lat) << " R " << double(r);
      }
    }
  }
}

TEST(Houses, AbenragelCuspsStayInTheirQuadrants) {
  // Far from the equator the division point of a cusp can lie below the
  // horizon, and its circle then meets the ecliptic only outside the cusp's
  // quadrant: that cusp (and its opposite) cannot be placed. Every cusp that
  // is placed lies on its circle, and the placed cusps keep the zodiacal
  // order. Below 58 degrees every division point lies above the horizon and
  // each cusp is, as it always was, the meeting point less than half a
  // circle behind the ascendant.
  struct Case {
    long double latitude;
    bool errorsExpected;
  };
  const Case cases[] = {{59.33L, true},  {-64.1L, true},  {58.5L, true},  {-58.5L, true},
                        {57.95L, false}, {-57.95L, false}, {51.5L, false}, {-33.9L, false},
                        {12.0L, false},  {0.0L, false}};
  for (const Case& k : cases) {
    const long double phi = deg2rad(k.latitude);
    int chartsWithErrors = 0;
    for (int step = 0; step < 1440; ++step) {
      const long double r = deg2rad(step * 0.25L);
      long double c[kHouseCount], division[kHouseCount];
      ASSERT_TRUE(abenragelHouses(c, r, phi, kEps));
      ASSERT_TRUE(alcabitusHouses(division, r, phi, kEps));
      bool anyError = false;
      for (int house : {11, 12, 9, 8}) {
        ASSERT_EQ(isError(c[at(house)]), isError(c[at(house - 6)]))
            << house << " lat " << double(k.latitude) << " R " << step * 0.25;
        if (isError(c[at(house)])) {
          anyError = true;
          continue;
        }
        ASSERT_NEAR(double(offAbenragelCircle(c, division, house, r, phi)), 0.0, 1e-12)
            << house << " lat " << double(k.latitude) << " R " << step * 0.25;
        if (!k.errorsExpected) {
          ASSERT_LE(reduceRadians(c[at(1)] - c[at(house)]), getPi())
              << house << " lat " << double(k.latitude) << " R " << step * 0.25;
        }
      }
      chartsWithErrors += anyError ? 1 : 0;
      // From cusp 1 round to cusp 1 again through the placed cusps: every
      // step forward, and one turn in all.
      long double turn = 0, previous = c[at(1)];
      for (int house = 2; house <= 13; ++house) {
        const long double next = c[at(house > 12 ? 1 : house)];
        if (isError(next)) continue;
        const long double forward = reduceRadians(next - previous);
        ASSERT_TRUE(forward > 0 && forward < getPi())
            << "to cusp " << house << " lat " << double(k.latitude) << " R " << step * 0.25;
        turn += forward;
        previous = next;
      }
      ASSERT_NEAR(double(turn), double(getTwoPi()), 1e-12);
    }
    EXPECT_EQ(chartsWithErrors > 0, k.errorsExpected) << double(k.latitude);
  }

  // Stockholm at sidereal time 220 degrees: cusp 8 lies on a circle through
  // a division point below the western horizon.
  long double c[kHouseCount];
  ASSERT_TRUE(abenragelHouses(c, deg2rad(220.0L), deg2rad(59.3333L), kEps));
  EXPECT_TRUE(isError(c[at(8)]));
  EXPECT_TRUE(isError(c[at(2)]));
  EXPECT_NEAR(double(rad2deg(c[at(9)])), 167.5030, 1e-4);
  EXPECT_NEAR(double(rad2deg(c[at(11)])), 229.2687, 1e-4);
  EXPECT_NEAR(double(rad2deg(c[at(12)])), 234.9669, 1e-4);

  // Cusps at lower latitudes, as they were before cusps could be ERROR.
  struct Before {
    long double latitude, siderealTime;  // degrees
    long double cusp11, cusp12, cusp8, cusp9;
  };
  const Before before[] = {
      {51.5L, 220, 233.5008L, 243.0781L, 105.8069L, 178.4583L},
      {-45, 100, 118.8436L, 153.7724L, 65.4461L, 84.4741L},
      {57.9L, 130, 158.5698L, 179.4290L, 38.7937L, 73.5812L},
      {57.9L, 220, 230.0815L, 236.4928L, 87.4985L, 170.4430L},
      {30, 5, 47.8357L, 87.8516L, 318.7091L, 339.9887L},
  };
  for (const Before& b : before) {
    ASSERT_TRUE(abenragelHouses(c, deg2rad(b.siderealTime), deg2rad(b.latitude), kEps));
    EXPECT_NEAR(double(rad2deg(c[at(11)])), double(b.cusp11), 1e-4) << double(b.latitude);
    EXPECT_NEAR(double(rad2deg(c[at(12)])), double(b.cusp12), 1e-4) << double(b.latitude);
    EXPECT_NEAR(double(rad2deg(c[at(8)])), double(b.cusp8), 1e-4) << double(b.latitude);
    EXPECT_NEAR(double(rad2deg(c[at(9)])), double(b.cusp9), 1e-4) << double(b.latitude);
  }
}

TEST(Houses, AlcabitusThirdsOfTheRightAscensionArcs) {
  for (long double lat : kLatitudes) {
    for (long double r : kSiderealTimes) {
      long double c[kHouseCount];
      ASSERT_TRUE(alcabitusHouses(c, r, deg2rad(lat), kEps));
      const long double ascArc = reduceRadians(toEquatorial(c[at(1)]).ra - r);
      const long double descArc = reduceRadians(r - toEquatorial(c[at(7)]).ra);
      EXPECT_NEAR(double(reduceRadians(toEquatorial(c[at(11)]).ra - r)), double(ascArc / 3), 1e-15);
      EXPECT_NEAR(double(reduceRadians(toEquatorial(c[at(12)]).ra - r)), double(2 * ascArc / 3),
                  1e-15);
      EXPECT_NEAR(double(reduceRadians(r - toEquatorial(c[at(9)]).ra)), double(descArc / 3), 1e-15);
      EXPECT_NEAR(double(reduceRadians(r - toEquatorial(c[at(8)]).ra)), double(2 * descArc / 3),
                  1e-15);
    }
  }
}

TEST(Houses, HinduThirdsOfTheLongitudeArcs) {
  long double c[kHouseCount];
  ASSERT_TRUE(hinduHouses(c, 4.0L, deg2rad(51.5L), kEps));
  const long double q1 = reduceRadians(c[at(1)] - c[at(10)]) / 3;
  EXPECT_NEAR(double(reduceRadians(c[at(11)] - c[at(10)])), double(q1), 1e-15);
  EXPECT_NEAR(double(reduceRadians(c[at(12)] - c[at(11)])), double(q1), 1e-15);
  const long double q2 = reduceRadians(c[at(10)] - c[at(7)]) / 3;
  EXPECT_NEAR(double(reduceRadians(c[at(10)] - c[at(9)])), double(q2), 1e-15);
  EXPECT_NEAR(double(reduceRadians(c[at(9)] - c[at(8)])), double(q2), 1e-15);
}

// Hour angle (west positive) of an ecliptic point, and its diurnal semi-arc.
void hourAngleAndSemiArc(long double lambda, long double r, long double phi, long double& h,
                         long double& semiArc) {
  const Equatorial e = toEquatorial(lambda);
  h = angleDiff(r, e.ra);
  semiArc = acosl(-tanl(phi) * tanl(e.dec));
}

TEST(Houses, PlacidusTrisectsTheSemiArcs) {
  struct Case {
    int house;
    long double fraction;  // of the diurnal semi-arc, west positive
  };
  const Case cases[] = {{11, -1.0L / 3}, {12, -2.0L / 3}, {9, 1.0L / 3}, {8, 2.0L / 3}};
  for (long double lat : {0.0L, 30.0L, 51.5L, -45.0L, 60.0L}) {
    for (long double r : kSiderealTimes) {
      const long double phi = deg2rad(lat);
      long double c[kHouseCount];
      ASSERT_TRUE(placidusHouses(c, r, phi, kEps));
      for (const Case& k : cases) {
        long double h, sa;
        hourAngleAndSemiArc(c[at(k.house)], r, phi, h, sa);
        EXPECT_NEAR(double(h), double(k.fraction * sa), 1e-9)
            << k.house << " lat " << double(lat) << " R " << double(r);
      }
      // Cusp 3 is a third of the nocturnal semi-arc from the lower meridian.
      long double h, sa;
      hourAngleAndSemiArc(c[at(3)], r, phi, h, sa);
      EXPECT_NEAR(double(angleDiff(h, getPi())), double((getPi() - sa) / 3), 1e-9);
    }
  }
}

TEST(Houses, PlacidusNearTheEquatorMatchesTheAscendantMethod) {
  // Close to the equator the houses of Placidus are well approximated by the
  // ascendants of shifted sidereal times at the poles atan(tan phi / 3) and
  // atan(2 tan phi / 3) (taken on the same side of the ecliptic).
  const long double pi = getPi();
  auto axisDiff = [](long double a, long double b) { return double(angleDiff(2 * a, 2 * b) / 2); };
  for (long double lat : {0.0L, 2.0L, -3.0L}) {
    const long double phi = deg2rad(lat);
    const long double pA = atanl(tanl(phi) / 3), pB = atanl(tanl(phi) * 2 / 3);
    const double tolerance = lat == 0 ? 1e-15 : 2e-6;
    for (long double r : kSiderealTimes) {
      long double c[kHouseCount];
      placidusHouses(c, r, phi, kEps);
      EXPECT_NEAR(axisDiff(c[at(12)], ascendantLongitude(r - pi / 6, kEps, pB)), 0.0, tolerance);
      EXPECT_NEAR(axisDiff(c[at(11)], ascendantLongitude(r - pi / 3, kEps, pA)), 0.0, tolerance);
      EXPECT_NEAR(axisDiff(c[at(9)], ascendantLongitude(r + pi / 3, kEps, pA)), 0.0, tolerance);
      EXPECT_NEAR(axisDiff(c[at(8)], ascendantLongitude(r + pi / 6, kEps, pB)), 0.0, tolerance);
    }
  }
}

TEST(Houses, PlacidusCuspsThatNeverRiseAreError) {
  // Beyond the polar circle part of the ecliptic never sets or never rises.
  int errors = 0;
  for (long double r : kSiderealTimes) {
    long double c[kHouseCount];
    EXPECT_TRUE(placidusHouses(c, r, deg2rad(80.0L), kEps));
    for (int house : {11, 12, 9, 8}) {
      if (isError(c[at(house)])) {
        ++errors;
        EXPECT_TRUE(isError(c[at(house - 6)]));
        continue;
      }
      long double h, sa;
      hourAngleAndSemiArc(c[at(house)], r, deg2rad(80.0L), h, sa);
      EXPECT_FALSE(std::isnan(sa));
    }
  }
  EXPECT_GT(errors, 0);
}

}  // namespace
