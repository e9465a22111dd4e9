/*
 * Tests the low-precision planetary and lunar routines. Each body routine is called at a Julian
 * date, and its longitude, latitude and radius (radians and AU) are checked against quoted values,
 * daily rates, dispatch by index, the wrap at 360 degrees, and repeatability after other calls. A
 * fixture runs the table generator as a separate program on a temporary copy of the series text:
 * it must exit 0 for the published text and 1 for each altered term. A last test compares the fast
 * series sums with a plain term-by-term sum over 300 dates.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ephemeris/quickeph/quicktheory.h"
#include "ephemeris/quickeph/quickseriesdata.h"
#include "foundation/mymath.h"
#include "foundation/tests/tempfolder.h"

namespace {

// Julian date of J2000.0; test dates are offsets from it, and termByTerm's callers use t = jd -
// 2451545 and T = t / 36525 + 1, so T is 1 here.
constexpr long double kJ2000 = 2451545.0L;

using BodyRoutine = void (*)(long double, long double*, long double*, long double*, long double*,
                             long double*, long double*);

// One row per body: the routine to call and the longitude, latitude (degrees) and radius (AU) it
// must give at J2000.
struct Expected {
  const char* name;
  BodyRoutine routine;
  double lonDeg, latDeg, radiusAu;
};

// Positions at JD 2451545.0 (t = 0, T = 1) as published with the formulae,
// quoted to 1e-4 degree and 1e-5 AU.
const Expected kAtJ2000[] = {
    {"Earth", quickEarth, 100.3774, 0.0, 0.98327},
    {"Mercury", quickMercury, 253.7812, -3.0214, 0.46644},
    {"Venus", quickVenus, 182.6052, 3.2634, 0.72021},
    {"Mars", quickMars, 359.4495, -1.4223, 1.39125},
    {"Jupiter", quickJupiter, 36.2979, -1.1735, 4.96632},
    {"Saturn", quickSaturn, 45.7183, -2.3034, 9.18092},
    {"Uranus", quickUranus, 316.4174, -0.6844, 19.92270},
    {"Neptune", quickNeptune, 303.9450, 0.2423, 30.11884},
    {"Pluto", quickPluto, 250.4608, 11.2517, 30.27738},
};

TEST(QuickTheory, ReproducesThePublishedValuesAtJ2000) {
  for (const Expected& e : kAtJ2000) {
    SCOPED_TRACE(e.name);
    long double L, B, R, dL, dB, dR;
    e.routine(kJ2000, &L, &B, &R, &dL, &dB, &dR);
    // Each tolerance is half the last quoted digit: 5e-5 degree for values quoted to 1e-4, 5e-6 AU
    // for values quoted to 1e-5.
    EXPECT_NEAR(static_cast<double>(rad2deg(L)), e.lonDeg, 5e-5);
    EXPECT_NEAR(static_cast<double>(rad2deg(B)), e.latDeg, 5e-5);
    EXPECT_NEAR(static_cast<double>(R), e.radiusAu, 5e-6);
  }
  long double L, B, R;
  quickMoonPosition(kJ2000, &L, &B, &R);
  EXPECT_NEAR(static_cast<double>(rad2deg(L)), 223.3162, 5e-5);
  EXPECT_NEAR(static_cast<double>(rad2deg(B)), 5.1710, 5e-5);
  EXPECT_NEAR(static_cast<double>(R), 0.00268996, 5e-9);
  // 0.00268996 AU times 149597870.7 km per AU is about 402412 km, checked to half a kilometre.
  EXPECT_NEAR(static_cast<double>(R) * 149597870.7, 402412, 0.5);  // km
}

TEST(QuickTheory, EarthLatitudeIsZeroAndRatesAreDaily) {
  long double L, B, R, dL, dB, dR;
  // An arbitrary date 1234.5 days after J2000; latitude and its rate must be exactly zero, not
  // merely small.
  quickEarth(kJ2000 + 1234.5L, &L, &B, &R, &dL, &dB, &dR);
  EXPECT_EQ(B, 0.0L);
  EXPECT_EQ(dB, 0.0L);
  // Between 0.953 degree a day at aphelion and 1.019 at perihelion.
  EXPECT_GT(rad2deg(dL), 0.95L);
  EXPECT_LT(rad2deg(dL), 1.02L);
}

TEST(QuickTheory, BodyPositionDispatchesAndRefusesOtherIndexes) {
  long double L, B, R, dL, dB, dR;
  long double eL, eB, eR, edL, edB, edR;
  ASSERT_TRUE(quickBodyPosition(kQuickSaturn, kJ2000, &L, &B, &R, &dL, &dB, &dR));
  quickSaturn(kJ2000, &eL, &eB, &eR, &edL, &edB, &edR);
  EXPECT_EQ(L, eL);
  EXPECT_EQ(dR, edR);
  ASSERT_TRUE(quickBodyPosition(kQuickEarth, kJ2000, &L, &B, &R, &dL, &dB, &dR));
  EXPECT_NEAR(static_cast<double>(rad2deg(L)), 100.3774, 5e-5);
  // Indexes the dispatcher must refuse. Every output is set to 1 first, so the test sees each one
  // overwritten with an error value rather than left alone.
  for (unsigned index : {0u, 1u, 10u, 11u, 13u, 99u}) {
    SCOPED_TRACE(index);
    L = B = R = dL = dB = dR = 1;
    EXPECT_FALSE(quickBodyPosition(index, kJ2000, &L, &B, &R, &dL, &dB, &dR));
    for (long double v : {L, B, R, dL, dB, dR}) EXPECT_TRUE(isError(v));
  }
}

TEST(QuickTheory, LongitudeRateAcrossZeroIsSmallAndPositive) {
  // The Earth's heliocentric longitude passes 360 degrees in September 2000.
  bool crossed = false;
  for (int day = 250; day < 280 && !crossed; ++day) {
    long double L, B, R, dL, dB, dR, L1, dL1;
    quickEarth(kJ2000 + day, &L, &B, &R, &dL, &dB, &dR);
    quickEarth(kJ2000 + day + 1, &L1, &B, &R, &dL1, &dB, &dR);
    // A longitude smaller than the next day's predecessor marks the wrap from 2π to 0. The rate
    // that day must still be near 0.98 degree a day, not a jump of almost -360.
    if (L1 < L) {
      crossed = true;
      EXPECT_NEAR(static_cast<double>(rad2deg(dL)), 0.98, 0.03);
    }
  }
  EXPECT_TRUE(crossed);
}

// a and b repeat one call. c is computed after a Mars call at another date and an explicit
// quickFundamentalArguments call, so whatever those leave behind must not alter Jupiter's result.
// EXPECT_EQ demands identical bits.
TEST(QuickTheory, SameDateSameResultWhateverTheArgumentCache) {
  long double a[6], b[6], c[6];
  quickJupiter(2460000.25L, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
  quickJupiter(2460000.25L, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  quickMars(2415020.0L, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
  quickFundamentalArguments(2460000.25L - kJ2000);
  quickJupiter(2460000.25L, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(a[i], b[i]);
    EXPECT_EQ(a[i], c[i]);
  }
  long double m1[3], m2[3];
  quickMoonPosition(2451000.5L, &m1[0], &m1[1], &m1[2]);
  quickMoonPosition(2451000.5L, &m2[0], &m2[1], &m2[2]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m1[i], m2[i]);
}

TEST(QuickTheory, MeanNode) {
  long double lon;
  unsigned char retro = 0;
  quickMeanNode(kJ2000, &lon, &retro);
  EXPECT_NEAR(static_cast<double>(rad2deg(lon)), 125.04455504, 1e-10);
  // retro is 1 because the mean node moves westward.
  EXPECT_EQ(retro, 1);
  // One nodal revolution of 6798.38 days brings it back.
  long double later;
  quickMeanNode(kJ2000 + 6798.38L, &later, &retro);
  EXPECT_NEAR(static_cast<double>(rad2deg(later)), 125.04455504, 0.01);
  // The result after one revolution must be normalized into [0, 2π).
  EXPECT_GE(later, 0.0L);
  EXPECT_LT(later, getTwoPi());
}

TEST(QuickTheory, RevolutionsToRadians) {
  EXPECT_EQ(revolutionsToRadians(0.0L), 0.0L);
  // 2.25 revolutions reduces to 0.25, giving π/2; -0.25 wraps to 0.75 revolution, giving 3π/2. An
  // error input must give an error.
  EXPECT_NEAR(static_cast<double>(revolutionsToRadians(2.25L)), M_PI / 2, 1e-15);
  EXPECT_NEAR(static_cast<double>(revolutionsToRadians(-0.25L)), 3 * M_PI / 2, 1e-15);
  EXPECT_TRUE(isError(revolutionsToRadians(MYLONGDOUBLERROR)));
}

// The table generator refuses a series that differs from the published one.
class QuickSeriesGenerator : public ::testing::Test {
 protected:
  // Each test gets its own temporary folder. The published series text is read from the data
  // folder so that cases can alter a copy of it.
  void SetUp() override {
    dir_ = makeTempFolder("korvanta-quickseries");
    ASSERT_FALSE(dir_.empty());
    std::ifstream in(std::string(KORVANTA_DATA_DIR) + "/lowprec1979/series.txt");
    std::stringstream s;
    s << in.rdbuf();
    original_ = s.str();
    ASSERT_FALSE(original_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the generator on the text; its exit status.
  int generate(const std::string& text) {
    const auto input = dir_ / "series.txt";
    std::ofstream(input) << text;
    const std::string command = std::string(KORVANTA_BIN_DIR) + "/quickseries_gen " +
                                input.string() + " " + (dir_ / "out.cpp").string() +
                                " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A generator killed by a signal gives -1, which matches neither expected exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The original text with the first occurrence of `from` replaced by `to`.
  std::string changed(const std::string& from, const std::string& to) {
    std::string text = original_;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A `from` not found fails the test through EXPECT_NE and returns the text unchanged, which
    // the generator would accept.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  std::filesystem::path dir_;
  std::string original_;
};

TEST_F(QuickSeriesGenerator, AcceptsThePublishedSeries) {
  EXPECT_EQ(generate(original_), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.cpp"));
}

TEST_F(QuickSeriesGenerator, RefusesChangedTermsAndCounts) {
  const struct {
    const char* what;
    const char* from;
    const char* to;
  } cases[] = {
      {"a coefficient of the Venus series", "VENUS    L sin        2814 0", "VENUS    L sin        2815 0"},
      {"a quoted Jupiter term", "JUPITER  L cos        1093 0", "JUPITER  L cos        1039 0"},
      {"the argument of a quoted Moon term", "MOON     L cos           9 0  1*Gm 16*Ls -18*Lv",
       "MOON     L cos           9 0  1*Gm 16*Ls -17*Lv"},
      {"a Saturn term dropped", "SATURN   R poly   -0.00028 1\n", "\n"},
      {"an Earth term added", "EARTH    R poly    1.00014 0\n",
       "EARTH    R poly    1.00014 0\nEARTH    R cos 0.00001 0 3*Gs\n"},
      {"an unknown argument", "1*Gme", "1*Gxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes exactly one thing; exit status 1 is the generator's refusal.
    EXPECT_EQ(generate(changed(c.from, c.to)), 1);
  }
}

}  // namespace

namespace {

using namespace quickeph;

// A coordinate summed term by term, as written: each argument the sum of the
// multiples of the fundamental arguments, every sine and cosine in long double.
long double termByTerm(const QuickCoordinate& c, long double T, long double t) {
  // Polynomial parts and amplitudes are quadratics in T, evaluated in Horner form.
  long double sum = c.poly[0] + (c.poly[1] + c.poly[2] * T) * T;
  for (unsigned i = 0; i < c.count; ++i) {
    const QuickTerm& term = c.terms[i];
    long double x = 0;
    // The term's argument is the sum of each multiple times its fundamental argument at day offset
    // t.
    for (unsigned j = 0; j < term.argCount; ++j) x += term.mult[j] * quickArgument(term.arg[j], t);
    const long double amplitude = term.amp[0] + (term.amp[1] + term.amp[2] * T) * T;
    sum += amplitude * (term.cosine ? cosl(x) : sinl(x));
  }
  return sum;
}

TEST(QuickTheory, FastEvaluationEqualsTheTermByTermSums) {
  // 300 dates from -3000 to +3000.
  for (int i = 0; i < 300; ++i) {
    // 300 evenly spaced dates from 625307.5 to 2816788.5 inclusive, the step being the range
    // divided by 299.
    const long double jd = 625307.5L + i * (2816788.5L - 625307.5L) / 299;
    const long double t = jd - 2451545.0L, T = t / 36525 + 1;
    for (int body = 0; body < kSeriesCount; ++body) {
      const QuickSums fast = quickSeriesSums(body, jd);
      const QuickSeries& s = kQuickSeries[body];
      // Sums in arcseconds: 1e-12 rad is 2e-7".
      EXPECT_LE(fabsl(fast.lon - termByTerm(s.lon, T, t)), 2e-7L) << body << " " << static_cast<double>(jd);
      EXPECT_LE(fabsl(fast.lat - termByTerm(s.lat, T, t)), 2e-7L) << body << " " << static_cast<double>(jd);
      const long double rad = termByTerm(s.rad, T, t);
      // Radius is compared relatively: within 1e-12 of its size, but never tighter than 1e-12
      // absolute when |rad| is below 1.
      EXPECT_LE(fabsl(fast.rad - rad), 1e-12L * std::max(1.0L, fabsl(rad))) << body;
    }
  }
}

}  // namespace
