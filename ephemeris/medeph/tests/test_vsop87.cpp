#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ephemeris/medeph/vsop87.h"
#include "foundation/mymath.h"

namespace {

struct LBR {
  long double L, dL, B, dB, R, dR;
};

LBR planet(const VsopBody& body, long double t) {
  LBR p;
  vsopPlanetLBR(body, t, &p.L, &p.dL, &p.B, &p.dB, &p.R, &p.dR);
  return p;
}

size_t termCount(VsopCoordinate coordinate, int& multiplierTerms, int& amplitudeTerms, int& series) {
  size_t total = 0;
  for (size_t power = 0; power < coordinate.size(); ++power) {
    const VsopSeries& s = coordinate[power];
    EXPECT_TRUE(power == 0 ? s.amplitudeTerms.empty() : s.multiplierTerms.empty());
    multiplierTerms += static_cast<int>(s.multiplierTerms.size());
    amplitudeTerms += static_cast<int>(s.amplitudeTerms.size());
    total += s.multiplierTerms.size() + s.amplitudeTerms.size();
    ++series;
  }
  return total;
}

TEST(Vsop87Tables, KeepTheTermCountsOfEveryPlanet) {
  const int perPlanet[kVsopPlanetCount] = {3639, 1047, 2424, 3429, 2701, 4692, 3596, 1691};
  const size_t highestPower[kVsopPlanetCount][3] = {{5, 5, 5}, {5, 5, 5}, {5, 4, 5}, {5, 5, 5},
                                                    {5, 5, 5}, {5, 5, 5}, {5, 4, 4}, {5, 5, 4}};
  int multiplierTerms = 0, amplitudeTerms = 0, series = 0;
  for (int p = 0; p < kVsopPlanetCount; ++p) {
    const VsopBody& body = kVsopPlanets[p];
    EXPECT_EQ(body.L.size() - 1, highestPower[p][0]) << p;
    EXPECT_EQ(body.B.size() - 1, highestPower[p][1]) << p;
    EXPECT_EQ(body.R.size() - 1, highestPower[p][2]) << p;
    const size_t total = termCount(body.L, multiplierTerms, amplitudeTerms, series) +
                         termCount(body.B, multiplierTerms, amplitudeTerms, series) +
                         termCount(body.R, multiplierTerms, amplitudeTerms, series);
    EXPECT_EQ(total, static_cast<size_t>(perPlanet[p])) << p;
  }
  EXPECT_EQ(series, 140);
  EXPECT_EQ(multiplierTerms, 16532);
  EXPECT_EQ(amplitudeTerms, 6687);
  // A few single series: the Earth's L2 lost one of its 142 published terms.
  EXPECT_EQ(kVsopPlanets[kVsopEarth].L[2].amplitudeTerms.size(), 141u);
  EXPECT_EQ(kVsopPlanetsFull[kVsopEarth].L[2].amplitudeTerms.size(), 142u);
  EXPECT_EQ(kVsopPlanets[kVsopSaturn].R[5].amplitudeTerms.size(), 25u);
  EXPECT_EQ(kVsopPlanets[kVsopMercury].L[0].multiplierTerms.size(), 1380u);
}

TEST(Vsop87Tables, KeepTheLargestTermsOfEachSeries) {
  for (int p = 0; p < kVsopPlanetCount; ++p) {
    const VsopCoordinate kept[3] = {kVsopPlanets[p].L, kVsopPlanets[p].B, kVsopPlanets[p].R};
    const VsopCoordinate whole[3] = {kVsopPlanetsFull[p].L, kVsopPlanetsFull[p].B, kVsopPlanetsFull[p].R};
    for (int c = 0; c < 3; ++c)
      for (size_t power = 1; power < kept[c].size(); ++power) {
        double smallestKept = HUGE_VAL;
        for (const VsopAmplitudeTerm& t : kept[c][power].amplitudeTerms)
          smallestKept = std::min(smallestKept, std::fabs(t.A));
        size_t larger = 0;
        for (const VsopAmplitudeTerm& t : whole[c][power].amplitudeTerms)
          if (std::fabs(t.A) > smallestKept) ++larger;
        EXPECT_LT(larger, kept[c][power].amplitudeTerms.size()) << p << " " << c << " " << power;
      }
  }
}

TEST(Vsop87Tables, ArgumentsAreThePublishedMeanLongitudes) {
  EXPECT_EQ(kVsopArguments[2][0], 1.75347045953L);
  EXPECT_EQ(kVsopArguments[2][1], 6283.0758499914L);
  EXPECT_EQ(kVsopArguments[11][0], 3.81034454697L);
  EXPECT_EQ(kVsopArguments[11][1], 83997.0911355954L);
  EXPECT_EQ(kVsopArguments[4][1], 529.6909650946L);  // Jupiter
}

TEST(Vsop87, EarthAtJ2000) {
  long double L, dL, B, dB, R, dR;
  ASSERT_TRUE(helioPlanetPosition(12, 0.0L, &L, &dL, &B, &dB, &R, &dR));
  EXPECT_NEAR(L, 1.7519238682L, 0.6e-10);
  EXPECT_NEAR(rad2deg(L), 100.3778437L, 0.6e-7);
  EXPECT_NEAR(B, -3.9656e-6L, 0.6e-10);
  EXPECT_NEAR(R, 0.9833276819L, 0.6e-10);
  EXPECT_NEAR(dL, 0.0177924465L, 0.6e-10);
  EXPECT_NEAR(dB, 1.1464e-7L, 0.6e-11);
  EXPECT_NEAR(dR, -7.3533e-6L, 0.6e-10);
}

TEST(Vsop87, IndexesWithoutSeriesAnswerFalseAndInvalidValues) {
  for (int index : {0, 1, 10, 11, 13, -1, 1000}) {
    long double v[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(helioPlanetPosition(index, 0.1L, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) << index;
    for (long double x : v) EXPECT_TRUE(isError(x)) << index;
  }
  for (int index : {2, 3, 4, 5, 6, 7, 8, 9, 12}) {
    long double v[6];
    EXPECT_TRUE(helioPlanetPosition(index, -0.25L, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) << index;
    for (long double x : v) EXPECT_TRUE(isValid(x)) << index;
    EXPECT_GE(v[0], 0.0L);
    EXPECT_LT(v[0], getTwoPi());
  }
}

// The authors' check values of version D: 8 planets, 10 dates each.
struct CheckPoint {
  int planet;
  long double jd;
  long double value[6];  // l, b, r, l', b', r'
};

std::vector<CheckPoint> readCheckFile() {
  static const char* const names[kVsopPlanetCount] = {"MERCURY", "VENUS", "EARTH", "MARS",
                                                      "JUPITER", "SATURN", "URANUS", "NEPTUNE"};
  std::ifstream in(std::string(KORVANTA_DATA_DIR) + "/vsop87/vsop87.chk");
  std::vector<CheckPoint> points;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream header(line);
    header.imbue(std::locale::classic());
    std::string version, body, jd;
    header >> version >> body >> jd;
    if (version != "VSOP87D") continue;
    CheckPoint p{};
    p.planet = -1;
    for (int k = 0; k < kVsopPlanetCount; ++k)
      if (body == names[k]) p.planet = k;
    p.jd = std::stold(jd.substr(2));
    for (int row = 0; row < 2; ++row) {
      std::getline(in, line);
      std::istringstream values(line);
      values.imbue(std::locale::classic());
      std::string name, unit;
      for (int k = 0; k < 3; ++k) values >> name >> p.value[3 * row + k] >> unit;
    }
    points.push_back(p);
  }
  return points;
}

// Adds t^n times the sum of A cos(B + C t) over the terms, and its derivative.
void addAmplitudeTerms(std::span<const VsopAmplitudeTerm> terms, size_t n, long double t, long double& value,
                       long double& rate) {
  const long double tn = n == 0 ? 1 : powl(t, n);
  const long double tn1 = n == 0 ? 0 : n == 1 ? 1 : powl(t, n - 1);
  for (const VsopAmplitudeTerm& term : terms) {
    const long double psi = static_cast<long double>(term.B) + term.C * t;
    value += tn * term.A * cosl(psi);
    rate += n * tn1 * term.A * cosl(psi) - tn * term.A * term.C * sinl(psi);
  }
}

// The authors made their check values with every term in the amplitude form
// A cos(B + C t), in double precision: summed so, the published series
// reproduce them within one unit of the last printed digit (1e-10; their own
// rounding reaches 2e-11 on the far dates of Mercury). This checks the tables
// as generated, term for term.
void amplitudeFormLBR(const VsopBody& body, long double t, long double out[6]) {
  const VsopCoordinate coordinates[3] = {body.L, body.B, body.R};
  for (int c = 0; c < 3; ++c) {
    long double value = 0, rate = 0;
    for (size_t n = 0; n < coordinates[c].size(); ++n) {
      addAmplitudeTerms(coordinates[c][n].amplitudeTerms, n, t, value, rate);
    }
    out[c] = c == 0 ? reduceRadians(value) : value;
    out[3 + c] = rate * kMillenniaPerDay;
  }
}

TEST(Vsop87, PublishedSeriesReproduceTheCheckValues) {
  const std::vector<CheckPoint> points = readCheckFile();
  ASSERT_EQ(points.size(), 80u);
  for (const CheckPoint& p : points) {
    ASSERT_GE(p.planet, 0);
    const long double t = (p.jd - 2451545.0L) * kMillenniaPerDay;
    long double reference[6];
    amplitudeFormLBR(kVsopPlanetsFull[p.planet], t, reference);
    // The library's arithmetic (power 0 in the multiplier form) on the same terms:
    // the twelve rounded mean longitudes shift the phases, by up to 4e-10 here.
    const LBR v = planet(kVsopPlanetsFull[p.planet], t);
    const long double got[6] = {v.L, v.B, v.R, v.dL, v.dB, v.dR};
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(reference[k], p.value[k], 1e-10L) << p.planet << " JD" << p.jd << " value " << k;
      EXPECT_NEAR(got[k], p.value[k], 5e-10L) << p.planet << " JD" << p.jd << " value " << k;
    }
  }
}

// The library's series leave out the smallest terms.
TEST(Vsop87, LibrarySeriesStayCloseToTheCheckValues) {
  const std::vector<CheckPoint> points = readCheckFile();
  int checked = 0;
  for (const CheckPoint& p : points) {
    const LBR v = planet(kVsopPlanets[p.planet], (p.jd - 2451545.0L) * kMillenniaPerDay);
    EXPECT_NEAR(v.L, p.value[0], 1e-7L) << p.planet << " JD" << p.jd;
    EXPECT_NEAR(v.B, p.value[1], 1e-7L) << p.planet << " JD" << p.jd;
    EXPECT_NEAR(v.R, p.value[2], 1e-7L) << p.planet << " JD" << p.jd;
    ++checked;
  }
  EXPECT_EQ(checked, 80);
}

// The derivative of value k (0 L, 2 B, 4 R) per day: central differences over
// 0.04 and 0.02 days, extrapolated (error of the fourth order in the step).
long double centralDifference(int index, long double jd, int k) {
  auto difference = [&](long double h) {
    long double lo[6], hi[6];
    helioPlanetPosition(index, (jd - h - 2451545.0L) * kMillenniaPerDay, &lo[0], &lo[1], &lo[2], &lo[3], &lo[4],
                        &lo[5]);
    helioPlanetPosition(index, (jd + h - 2451545.0L) * kMillenniaPerDay, &hi[0], &hi[1], &hi[2], &hi[3], &hi[4],
                        &hi[5]);
    long double d = hi[k] - lo[k];
    if (k == 0 && d > getPi()) d -= getTwoPi();
    if (k == 0 && d < -getPi()) d += getTwoPi();
    return d / (2 * h);
  };
  return (4 * difference(0.02L) - difference(0.04L)) / 3;
}

// Every rate is the derivative of its value.
TEST(Vsop87, RatesAgreeWithCentralDifferences) {
  for (int index : {2, 3, 4, 5, 6, 7, 8, 12}) {
    for (long double jd : {2451545.0L, 2459062.5L, 2305447.5L, 2816788.5L}) {
      long double v[6];
      helioPlanetPosition(index, (jd - 2451545.0L) * kMillenniaPerDay, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(v[2 * k + 1], centralDifference(index, jd, 2 * k), 1e-12L) << index << " " << jd << " " << k;
    }
  }
}

TEST(Vsop87, ArgumentCacheHoldsTheLastTime) {
  vsopResetArguments();
  EXPECT_TRUE(isError(vsopCachedTime()));
  long double a[6], b[6];
  helioPlanetPosition(4, 0.0L, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
  EXPECT_EQ(vsopCachedTime(), 0.0L);
  helioPlanetPosition(12, -0.3L, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  EXPECT_EQ(vsopCachedTime(), -0.3L);
  helioPlanetPosition(4, 0.0L, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  helioPlanetPosition(4, 0.0L, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(a[k], b[k]);
}

}  // namespace

// The library's series summed term by term, as written: each argument of
// power 0 the sum of the multiples of the mean longitudes, every sine and
// cosine in long double. The library's own evaluation (multiples by angle
// addition, vectorised amplitude terms) must give the same values.
void termByTermLBR(const VsopBody& body, long double t, long double out[6]) {
  long double lambda[12];
  for (int k = 0; k < 12; ++k) lambda[k] = kVsopArguments[k][0] + kVsopArguments[k][1] * t;
  const VsopCoordinate coordinates[3] = {body.L, body.B, body.R};
  for (int c = 0; c < 3; ++c) {
    long double value = 0, rate = 0;
    for (size_t n = 0; n < coordinates[c].size(); ++n) {
      if (n == 0) {
        for (const VsopMultiplierTerm& term : coordinates[c][0].multiplierTerms) {
          long double phi = 0, phiRate = 0;
          for (int k = 0; k < 12; ++k) {
            phi += term.a[k] * lambda[k];
            phiRate += term.a[k] * kVsopArguments[k][1];
          }
          value += term.S * sinl(phi) + term.K * cosl(phi);
          rate += phiRate * (term.S * cosl(phi) - term.K * sinl(phi));
        }
        continue;
      }
      addAmplitudeTerms(coordinates[c][n].amplitudeTerms, n, t, value, rate);
    }
    out[c] = c == 0 ? reduceRadians(value) : value;
    out[3 + c] = rate * kMillenniaPerDay;
  }
}

TEST(Vsop87, FastEvaluationEqualsTheTermByTermSums) {
  // 300 dates from -3000 to +3000.
  for (int i = 0; i < 300; ++i) {
    const long double jd = 625307.5L + i * (2816788.5L - 625307.5L) / 299;
    const long double t = (jd - 2451545.0L) / 365250.0L;
    for (int planet = 0; planet < kVsopPlanetCount; ++planet) {
      long double expected[6], got[6];
      termByTermLBR(kVsopPlanets[planet], t, expected);
      vsopResetArguments();
      vsopPlanetLBR(kVsopPlanets[planet], t, &got[0], &got[3], &got[1], &got[4], &got[2], &got[5]);
      long double dL = got[0] - expected[0];
      dL -= 2 * getPi() * roundl(dL / (2 * getPi()));
      EXPECT_LE(fabsl(dL), 1e-12L) << "planet " << planet << " t " << static_cast<double>(t);
      EXPECT_LE(fabsl(got[1] - expected[1]), 1e-12L) << "planet " << planet;
      EXPECT_LE(fabsl(got[2] - expected[2]), 1e-12L * expected[2]) << "planet " << planet;
      for (int k = 3; k < 6; ++k)
        EXPECT_LE(fabsl(got[k] - expected[k]), 1e-12L * std::max(1.0L, fabsl(expected[k])))
            << "planet " << planet << " rate " << k;
    }
  }
}

TEST(Vsop87, BothVectorSineRoutinesAgreeWithTheLibrary) {
  // The series' arguments are reduced to within a turn of 0; odd counts leave
  // a last angle to the scalar tail. Both routines promise 1 ulp; 4e-16 on
  // values up to 1 leaves room for the reference's own rounding.
  std::vector<double> x;
  for (int i = -4001; i <= 4001; ++i) x.push_back(i * (2 * M_PI / 4000.0) + 1e-3 * std::sin(i));
  x.push_back(0.0);
  using Routine = void (*)(const double*, double*, double*, size_t);
  std::vector<std::pair<const char*, Routine>> routines = {{"SSE2", sinCosSse2}};
  if (__builtin_cpu_supports("avx2")) routines.emplace_back("AVX2", sinCosAvx2);
  for (const auto& [name, routine] : routines) {
    std::vector<double> s(x.size()), c(x.size());
    routine(x.data(), s.data(), c.data(), x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      long double sl, cl;
      sincosl(x[i], &sl, &cl);
      EXPECT_NEAR(s[i], sl, 4e-16L) << name << " " << x[i];
      EXPECT_NEAR(c[i], cl, 4e-16L) << name << " " << x[i];
    }
  }
}
