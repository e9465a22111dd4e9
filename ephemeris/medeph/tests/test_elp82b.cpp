#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/medeph/elp82b.h"
#include "ephemeris/medeph/elp82b_tables.h"
#include "ephemeris/medeph/vsop87.h"
#include "foundation/mymath.h"

namespace {

template <typename Term>
double smallestAmplitude(std::span<const Term> terms) {
  double smallest = HUGE_VAL;
  for (const Term& t : terms) smallest = std::min(smallest, std::fabs(t.A));
  return smallest;
}

TEST(Elp82bTables, HoldTheTermsOfEachSeries) {
  const size_t counts[] = {kElp1.size(),  kElp2.size(),  kElp3.size(),  kElp4.size(),  kElp5.size(),
                           kElp6.size(),  kElp7.size(),  kElp8.size(),  kElp9.size(),  kElp10.size(),
                           kElp11.size(), kElp12.size(), kElp13.size(), kElp14.size(), kElp15.size(),
                           kElp16.size(), kElp17.size(), kElp18.size(), kElp19.size(), kElp20.size(),
                           kElp21.size(), kElp22_28_31.size(), kElp23_29_32.size(), kElp24_30_33.size(),
                           kElp25.size(), kElp26.size(), kElp27.size(), kElp34.size(), kElp35.size(),
                           kElp36.size()};
  const size_t expected[] = {1023, 918, 704, 347, 316, 237, 14, 11, 8, 1149, 597, 1471, 942, 833, 637,
                             170, 150, 114, 226, 188, 169, 34, 18, 26, 6, 4, 5, 28, 13, 19};
  size_t total = 0;
  for (size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_EQ(counts[k], expected[k]) << "table " << k;
    total += counts[k];
  }
  EXPECT_EQ(total, 10377u);
  // The truncated planetary series stop at the amplitudes they are known by.
  EXPECT_EQ(smallestAmplitude(kElp10), 0.0007);
  EXPECT_EQ(smallestAmplitude(kElp11), 0.0005);
  EXPECT_EQ(smallestAmplitude(kElp12), 0.0003);
  EXPECT_EQ(smallestAmplitude(kElp13), 0.00005);
  EXPECT_EQ(smallestAmplitude(kElp15), 0.00005);
}

TEST(Elp82bTables, HoldTheLeadingTermsAsPublished) {
  EXPECT_EQ(kElp3[0].A, 385000.52719);
  EXPECT_EQ(kElp3[0].m[0], 0);
  // The joined tables start with the tidal series and end with the relativistic one.
  EXPECT_EQ(kElp22_28_31[0].A, 0.00004);
  EXPECT_EQ(kElp22_28_31[0].m[0], 1);  // D of "0  1  1 -1 -1": zeta dropped
  EXPECT_EQ(kElp22_28_31[33].phase, 180.00035);
}

TEST(Elp82b, MoonAtJ2000) {
  long double lon, lat, dist;
  elpMoonPosition(0.0L, &lon, &lat, &dist);
  EXPECT_NEAR(rad2deg(lon), 223.31895L, 0.6e-5);
  EXPECT_NEAR(rad2deg(lat), 5.17091L, 0.6e-5);
  EXPECT_NEAR(dist * 149597870.0L, 402448.64L, 0.006);
  EXPECT_NEAR(dist, 0.0026902030L, 0.6e-10);
}

// An independent reference: the Moon of 1992 April 12, 0h dynamical time, from
// the abridged ELP-2000/82 series of Meeus, Astronomical Algorithms, example
// 47.a: 133.162655 degrees, -3.229126 degrees, 368409.7 km (mean equinox of
// date), which that abridgement gives within about 10" and 4".
TEST(Elp82b, MoonAgreesWithAnAbridgedTheory) {
  long double lon, lat, dist;
  elpMoonPosition((2448724.5L - 2451545.0L) * kMillenniaPerDay, &lon, &lat, &dist);
  EXPECT_NEAR(rad2deg(lon), 133.162655L, 10.0 / 3600);
  EXPECT_NEAR(rad2deg(lat), -3.229126L, 4.0 / 3600);
  EXPECT_NEAR(dist * 149597870.0L, 368409.7L, 5.0);
}

TEST(Elp82b, LongitudeLiesInOneTurnAndLatitudeIsNotReduced) {
  for (long double t = -2.0L; t <= 2.0L; t += 0.137L) {
    long double lon, lat, dist;
    elpMoonSeries(t, &lon, &lat, &dist);
    EXPECT_GE(lon, 0.0L);
    EXPECT_LT(lon, getTwoPi());
    EXPECT_LT(std::fabs(rad2deg(lat)), 5.4L);
    EXPECT_GT(dist, 356000.0L);
    EXPECT_LT(dist, 407000.0L);
  }
}

TEST(MeanLunarNode, AtJ2000AndAlwaysRetrograde) {
  long double lon;
  uint8_t retrograde = 7;
  meanLunarNode(0.0L, &lon, &retrograde);
  EXPECT_NEAR(rad2deg(lon), 125.04455504L, 1e-12L);
  EXPECT_EQ(retrograde, 1);
  long double previous = lon;
  for (long double t = 0.0001L; t < 0.01L; t += 0.0001L) {  // steps of 36.5 days
    meanLunarNode(t, &lon, &retrograde);
    EXPECT_EQ(retrograde, 1);
    long double step = lon - previous;
    if (step > getPi()) step -= getTwoPi();
    EXPECT_LT(step, 0.0L);
    EXPECT_GE(lon, 0.0L);
    EXPECT_LT(lon, getTwoPi());
    previous = lon;
  }
  // One revolution in 1296000 / 6962890.2656 centuries.
  meanLunarNode(1296000.0L / 6962890.2656L / 10, &lon, &retrograde);
  EXPECT_NEAR(rad2deg(lon), 125.04455504L, 0.01L);
}

}  // namespace

namespace {

// A series summed term by term, as written: each argument the sum of the
// multiples of the fundamental arguments and the phase, every sine and
// cosine in long double.
template <typename Term, size_t N>
long double termByTerm(std::span<const Term> terms, const long double (&args)[N], bool cosine = false) {
  long double sum = 0;
  for (const Term& term : terms) {
    long double phi = 0;
    if constexpr (requires { term.phase; }) phi = deg2rad(term.phase);
    for (size_t k = 0; k < N; ++k) phi += term.m[k] * args[k];
    sum += term.A * (cosine ? cosl(phi) : sinl(phi));
  }
  return sum;
}

void termByTermMoon(long double t, long double& lon, long double& lat, long double& dist) {
  const long double T = 10 * t, T2 = T * T;
  const ElpArguments a = elpFundamentalArguments(T);
  const long double d[4] = {a.D, a.lPrime, a.l, a.F};
  const long double f[5] = {a.zeta, a.D, a.lPrime, a.l, a.F};
  const long double p1[11] = {a.Me, a.V, a.Tb, a.Ma, a.J, a.S, a.U, a.N, a.D, a.l, a.F};
  const long double p2[11] = {a.Me, a.V, a.Tb, a.Ma, a.J, a.S, a.U, a.D, a.lPrime, a.l, a.F};
  lon = a.W1 + arcsec2rad(termByTerm(kElp1, d) + termByTerm(kElp4, f) + termByTerm(kElp10, p1) +
                          termByTerm(kElp16, p2) + termByTerm(kElp22_28_31, d) +
                          T * (termByTerm(kElp7, f) + termByTerm(kElp13, p1) + termByTerm(kElp19, p2) +
                               termByTerm(kElp25, d)) +
                          T2 * termByTerm(kElp34, d));
  lon = reduceRadians(lon);
  lat = arcsec2rad(termByTerm(kElp2, d) + termByTerm(kElp5, f) + termByTerm(kElp11, p1) +
                   termByTerm(kElp17, p2) + termByTerm(kElp23_29_32, d) +
                   T * (termByTerm(kElp8, f) + termByTerm(kElp14, p1) + termByTerm(kElp20, p2) +
                        termByTerm(kElp26, d)) +
                   T2 * termByTerm(kElp35, d));
  dist = termByTerm(kElp3, d, true) + termByTerm(kElp6, f) + termByTerm(kElp12, p1) + termByTerm(kElp18, p2) +
         termByTerm(kElp24_30_33, d) +
         T * (termByTerm(kElp9, f) + termByTerm(kElp15, p1) + termByTerm(kElp21, p2) + termByTerm(kElp27, d)) +
         T2 * termByTerm(kElp36, d);
}

TEST(Elp82b, FastEvaluationEqualsTheTermByTermSums) {
  // 300 dates from -3000 to +3000.
  for (int i = 0; i < 300; ++i) {
    const long double jd = 625307.5L + i * (2816788.5L - 625307.5L) / 299;
    const long double t = (jd - 2451545.0L) / 365250.0L;
    long double lon, lat, dist, eLon, eLat, eDist;
    elpMoonSeries(t, &lon, &lat, &dist);
    termByTermMoon(t, eLon, eLat, eDist);
    long double dLon = lon - eLon;
    dLon -= 2 * getPi() * roundl(dLon / (2 * getPi()));
    EXPECT_LE(fabsl(dLon), 1e-12L) << static_cast<double>(t);
    EXPECT_LE(fabsl(lat - eLat), 1e-12L) << static_cast<double>(t);
    EXPECT_LE(fabsl(dist - eDist), 1e-12L * eDist) << static_cast<double>(t);
  }
}

}  // namespace
