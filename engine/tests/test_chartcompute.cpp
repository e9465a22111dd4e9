#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/carteduciel.h"
#include "engine/chartcompute.h"
#include "engine/ephemerisbinding.h"
#include "engine/houses.h"
#include "engine/vedicchart.h"
#include "engine/vedicrecords.h"
#include "engine/vedictables.h"
#include "engine/tests/cuspgrid.h"
#include "engine/tests/samevedicday.h"
#include "engine/tests/withlibrary.h"
#include "foundation/mymath.h"
#include "foundation/optschutes.h"
#include "foundation/precession.h"
#include "foundation/tests/commalocale.h"
#include "foundation/tests/tempfolder.h"
#include "platform/hostaddress.h"
#include "platform/programdir.h"

namespace {

// 2000-01-01 12:00 UT at 2h20m East, 48.5 North.
CarteduCiel parisChart() {
  CarteduCiel chart;
  chart.birthdatehourut.setFields(2000, 1, 1, 12, 0, 0, false);
  chart.birthplace.longitude = 2 + 20 / 60.0L;
  chart.birthplace.latitude = 48.5L;
  chart.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
  return chart;
}

bool documentationAddress(char* out, size_t size) {
  std::strncpy(out, "192.0.2.7", size);
  return true;
}
bool noAddress(char*, size_t) { return false; }

class ChartIdentifier : public ::testing::Test {
 protected:
  void TearDown() override { setHostAddressProvider(nullptr); }
};

TEST_F(ChartIdentifier, DateHourAndPlaceWithoutPrefix) {
  CarteduCiel chart = parisChart();
  ASSERT_TRUE(CarteduCiel::MakeId(&chart, 0));
  EXPECT_STREQ(chart.id, " 02000 01 01 12.00000000 -2.33333333 48.50000000");
  // West longitudes are written positive, South latitudes negative.
  chart.birthplace.longitude = -5.75L;
  chart.birthplace.latitude = -33.25L;
  ASSERT_TRUE(CarteduCiel::MakeId(&chart, 0));
  EXPECT_STREQ(chart.id, " 02000 01 01 12.00000000 05.75000000 -33.25000000");
  EXPECT_FALSE(CarteduCiel::MakeId(nullptr, 0));
}

TEST_F(ChartIdentifier, JulianBirthIsWrittenInTheGregorianCalendar) {
  CarteduCiel chart = parisChart();
  chart.birthdatehourut.setFields(1582, 10, 4, 18, 30, 0, true);
  ASSERT_TRUE(CarteduCiel::MakeId(&chart, 0));
  EXPECT_STREQ(chart.id, " 01582 10 14 18.50000000 -2.33333333 48.50000000");
  // The chart's own date-hour stays in its calendar.
  EXPECT_TRUE(chart.birthdatehourut.isJulianCalendar());
}

TEST_F(ChartIdentifier, PrefixIsTheHostAddressOrTheLoopback) {
  CarteduCiel chart = parisChart();
  setHostAddressProvider(documentationAddress);
  ASSERT_TRUE(CarteduCiel::MakeId(&chart, 1));
  EXPECT_STREQ(chart.id, "192.0.2.7 02000 01 01 12.00000000 -2.33333333 48.50000000");
  setHostAddressProvider(noAddress);
  ASSERT_TRUE(CarteduCiel::MakeId(&chart, 1));
  EXPECT_STREQ(chart.id, "127.0.0.1 02000 01 01 12.00000000 -2.33333333 48.50000000");
}

class ChartIdentifierUnderCommaLocale : public CommaLocale {};

TEST_F(ChartIdentifierUnderCommaLocale, NumbersKeepTheirPoint) {
  CarteduCiel chart = parisChart();
  ASSERT_TRUE(CarteduCiel::MakeId(&chart, 0));
  EXPECT_STREQ(chart.id, " 02000 01 01 12.00000000 -2.33333333 48.50000000");
}

// No ephemeris library can be loaded: the program folder holds none.
class ChartWithoutLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    unloadEphemerisLibrary();
    setProgramDirectory("/nonexistent-korvanta-folder");
  }
  void TearDown() override { setProgramDirectory(""); }
};

TEST_F(ChartWithoutLibrary, HousesAscendantAndMidheavenStillComputed) {
  CarteduCiel chart = parisChart();
  opts_chutes falls;
  falls.setDefaults();
  // Refused, and computed as far as it goes.
  EXPECT_FALSE(CarteduCiel::Compute(&chart, 0, nullptr, nullptr, EPHEMERIS_MEDIUM, nullptr, falls));
  EXPECT_FALSE(hasEphemerisPositions(chart));
  EXPECT_STREQ(chart.id, " 02000 01 01 12.00000000 -2.33333333 48.50000000");
  EXPECT_EQ(chart.fmaccuracy, EPHEMERIS_MEDIUM);
  EXPECT_STREQ(chart.fmpath2binary, "");
  EXPECT_TRUE(isValid(chart.siderealtime));
  for (int i = 0; i < kHouseCount; ++i) {
    EXPECT_TRUE(isValid(chart.movablehouses[i])) << i;
    EXPECT_TRUE(isValid(chart.fixhouses[i])) << i;
  }
  for (const BodyPosition* geo : {chart.movablegeoplanetpositions, chart.fixgeoplanetpositions}) {
    EXPECT_TRUE(isValid(geo[AS].longitude));
    EXPECT_TRUE(isNA(geo[AS].distance));
    EXPECT_TRUE(isValid(geo[MH].longitude));
    EXPECT_EQ(geo[MH].distance, 1.0L);
    EXPECT_EQ(geo[AS].idplanet, AS);
    EXPECT_EQ(geo[MH].idplanet, MH);
    // FORTUNE from ERROR values is ERROR itself, not a number that compares.
    EXPECT_EQ(geo[FORTUNE].longitude, MYLONGDOUBLERROR);
    EXPECT_EQ(geo[FORTUNE].distance, 1.0L);
  }
  EXPECT_NEAR(chart.movablegeoplanetpositions[AS].longitude, rad2deg(chart.movablehouses[0]), 0);
  EXPECT_NEAR(chart.movablegeoplanetpositions[MH].longitude, rad2deg(chart.movablehouses[9]), 0);

  for (int b : {SUN, MOON, MERCURY, VENUS, MARS, JUPITER, SATURN, RAHU, KETHU, URANUS, NEPTUNE,
                PLUTO}) {
    for (const BodyPosition* table : {chart.movablegeoplanetpositions, chart.fixgeoplanetpositions,
                                      chart.movablehelioplanetpositions,
                                      chart.fixhelioplanetpositions}) {
      EXPECT_EQ(table[b].idplanet, -1) << b;
      EXPECT_EQ(table[b].isretro, 0) << b;
    }
    EXPECT_TRUE(isError(chart.movablegeoplanetpositions[b].longitude)) << b;
    EXPECT_TRUE(isError(chart.fixgeoplanetpositions[b].latitude)) << b;
    const bool luminary = b == SUN || b == MOON;
    EXPECT_EQ(isNA(chart.movablehelioplanetpositions[b].longitude), luminary) << b;
    EXPECT_EQ(isNA(chart.fixhelioplanetpositions[b].distance), luminary) << b;
    EXPECT_EQ(chart.radec[b].ra, MYLONGDOUBLERROR) << b;
    EXPECT_EQ(chart.radec[b].idplanet, b);
    EXPECT_EQ(chart.azimuthelevation[b].idplanet, b);
  }
  // The heliocentric rows of the derived points are NA with their own index.
  for (int b : {AS, MH, FORTUNE, GULIKA, MANDI, ARUDHA}) {
    EXPECT_TRUE(isNA(chart.movablehelioplanetpositions[b].longitude)) << b;
    EXPECT_EQ(chart.fixhelioplanetpositions[b].idplanet, b);
  }
  EXPECT_TRUE(isValid(chart.radec[AS].ra));
  EXPECT_TRUE(isValid(chart.azimuthelevation[MH].elevation));
}

TEST_F(ChartWithoutLibrary, MovingCallKeepsTheChartsZeroDateAndHouseSystem) {
  CarteduCiel chart = parisChart();
  opts_chutes falls;
  falls.setDefaults();
  chart.domification = PLACIDUS;
  chart.zerodate.setFields(285, 3, 20, 0, 0, 0, true);
  const long double ownZero = chart.zerodate.jdET();
  CarteduCiel::Compute(&chart, 0, nullptr, nullptr, EPHEMERIS_LOW, "/x/de405", falls);
  EXPECT_EQ(chart.domification, PLACIDUS);
  EXPECT_EQ(chart.zerodate.jdET(), ownZero);
  EXPECT_STREQ(chart.fmpath2binary, "/x/de405");

  mydatehour zero;
  zero.setFields(2000, 1, 1, 12, 0, 0, false);
  const signed char campanus = CAMPANUS;
  CarteduCiel::Compute(&chart, 0, &zero, &campanus, EPHEMERIS_LOW, nullptr, falls);
  EXPECT_EQ(chart.domification, CAMPANUS);
  EXPECT_EQ(chart.zerodate.jdET(), zero.jdET());
  EXPECT_FALSE(CarteduCiel::Compute(nullptr, 0, nullptr, nullptr, EPHEMERIS_LOW, nullptr, falls));
}

// While no ephemeris gives the planets, a chart is refused: its library
// missing or cut short, its JPL file missing, cut short or zeroed inside (a
// file of full length, whose damaged records the reader no longer takes).
class ChartWithoutEphemeris : public TempFolderTest {
 protected:
  void TearDown() override {
    unloadEphemerisLibrary();
    setProgramDirectory("");
    TempFolderTest::TearDown();
  }
  // A copy of `from` with `count` bytes from `at` zeroed and cut to `size` bytes.
  std::string damagedCopy(const std::string& from, const std::string& name, size_t size, size_t at = 0,
                          size_t count = 0) {
    std::string bytes = readWhole(from);
    bytes.replace(at, count, count, '\0');
    bytes.resize(size);
    writeWhole(path(name), bytes);
    return path(name);
  }
};

TEST_F(ChartWithoutEphemeris, IsRefusedOnEveryCause) {
  if (!KORVANTA_HAVE_MEDEPH || !KORVANTA_HAVE_EXACTEPH) GTEST_SKIP() << "the libraries are not part of this build";
  const std::string de405 = KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405";
  const size_t de405Size = 9324880;
  const std::string medeph = KORVANTA_BIN_DIR "/libmedeph.so";
  std::filesystem::create_directory(path("cut"));
  // Cut inside the parts the loader maps (a library cut to half may keep them all).
  damagedCopy(medeph, "cut/libmedeph.so", 100000);
  const struct {
    const char* what;
    std::string folder;
    signed char accuracy;
    std::string binary;
  } cases[] = {
      {"no library in the program's folder", path("empty"), EPHEMERIS_MEDIUM, ""},
      {"libmedeph.so cut short", path("cut"), EPHEMERIS_MEDIUM, ""},
      {"no JPL file", KORVANTA_BIN_DIR, EPHEMERIS_HIGH, path("missing.405")},
      {"the JPL file cut to half", KORVANTA_BIN_DIR, EPHEMERIS_HIGH,
       damagedCopy(de405, "half.405", de405Size / 2)},
      {"the JPL file zeroed", KORVANTA_BIN_DIR, EPHEMERIS_HIGH,
       damagedCopy(de405, "zero.405", de405Size, 0, de405Size)},
      {"200,000 zero bytes inside the JPL file", KORVANTA_BIN_DIR, EPHEMERIS_HIGH,
       damagedCopy(de405, "inside.405", de405Size, 5000000, 200000)},
  };
  opts_chutes falls;
  falls.setDefaults();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unloadEphemerisLibrary();
    setProgramDirectory(c.folder);
    CarteduCiel chart = parisChart();
    chart.birthdatehourut.setFields(2014, 3, 1, 12, 0, 0, false);  // inside the zeroed records
    const signed char placidus = PLACIDUS;
    EXPECT_FALSE(CarteduCiel::Compute(&chart, 0, nullptr, &placidus, c.accuracy, c.binary.c_str(), falls));
    EXPECT_FALSE(hasEphemerisPositions(chart));
    EXPECT_TRUE(isError(chart.movablegeoplanetpositions[SUN].longitude));
    EXPECT_TRUE(isValid(chart.movablegeoplanetpositions[AS].longitude));
    EXPECT_EQ(chart.fmaccuracy, c.accuracy);
  }
  // The whole file and the whole library give the chart its planets.
  for (signed char accuracy : {EPHEMERIS_HIGH, EPHEMERIS_MEDIUM}) {
    unloadEphemerisLibrary();
    setProgramDirectory(KORVANTA_BIN_DIR);
    CarteduCiel chart = parisChart();
    chart.birthdatehourut.setFields(2014, 3, 1, 12, 0, 0, false);
    EXPECT_TRUE(CarteduCiel::Compute(&chart, 0, nullptr, nullptr, accuracy, de405.c_str(), falls)) << int(accuracy);
    EXPECT_TRUE(hasEphemerisPositions(chart)) << int(accuracy);
  }
}

}  // namespace

namespace {

// Heliocentric l, b (radians) and r (AU) of the VSOP87 authors' check values,
// version D (ecliptic and equinox of date), at JD 2451545.0.
struct Helio {
  long double l = MYLONGDOUBLERROR, b = MYLONGDOUBLERROR, r = MYLONGDOUBLERROR;
};

Helio vsop87Check(const std::string& body) {
  std::ifstream in(KORVANTA_DATA_DIR "/vsop87/vsop87.chk");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string version, name, jd;
    head >> version >> name >> jd;
    if (version != "VSOP87D" || name != body || jd != "JD2451545.0") continue;
    std::getline(in, line);
    std::istringstream values(line);
    std::string l, b, r, unit;
    Helio h;
    values >> l >> h.l >> unit >> b >> h.b >> unit >> r >> h.r;
    return h;
  }
  return {};
}

long double angleDifference(long double a, long double b) {
  const long double d = reduceDegrees(a - b);
  return d > 180 ? 360 - d : d;
}

// Geocentric longitude, latitude (degrees) and distance from two heliocentric positions.
void geocentric(const Helio& body, const Helio& earth, long double& lon, long double& lat,
                long double& dist) {
  const long double x = body.r * std::cos(body.b) * std::cos(body.l) -
                        earth.r * std::cos(earth.b) * std::cos(earth.l);
  const long double y = body.r * std::cos(body.b) * std::sin(body.l) -
                        earth.r * std::cos(earth.b) * std::sin(earth.l);
  const long double z = body.r * std::sin(body.b) - earth.r * std::sin(earth.b);
  dist = std::sqrt(x * x + y * y + z * z);
  lon = reduceDegrees(rad2deg(std::atan2(y, x)));
  lat = rad2deg(std::asin(z / dist));
}

class MediumChart : public WithLibrary<EPHEMERIS_MEDIUM> {
 protected:
  // A chart at the given Julian day (ET), referred to J2000 for the fixed zodiac.
  CarteduCiel computeAt(long double jdET, bool* computed = nullptr) {
    CarteduCiel chart = parisChart();
    chart.birthdatehourut.setJDET(jdET);
    chart.zerodate.setJDET(2451545.0L);
    opts_chutes falls;
    falls.setDefaults();
    const bool ok = CarteduCiel::Compute(&chart, 0, nullptr, nullptr, EPHEMERIS_MEDIUM, nullptr, falls);
    if (computed) *computed = ok;
    return chart;
  }
};

TEST_F(MediumChart, J2000PositionsAgreeWithPublishedValues) {
  bool computed = false;
  const CarteduCiel chart = computeAt(2451545.0L, &computed);
  EXPECT_TRUE(computed);
  const Helio earth = vsop87Check("EARTH");
  ASSERT_TRUE(isValid(earth.r)) << "vsop87.chk not readable";

  const std::map<int, const char*> planets = {
      {MERCURY, "MERCURY"}, {VENUS, "VENUS"},   {MARS, "MARS"},       {JUPITER, "JUPITER"},
      {SATURN, "SATURN"},   {URANUS, "URANUS"}, {NEPTUNE, "NEPTUNE"},
  };
  for (const auto& [b, name] : planets) {
    SCOPED_TRACE(name);
    const Helio h = vsop87Check(name);
    for (const BodyPosition* helio :
         {chart.movablehelioplanetpositions, chart.fixhelioplanetpositions}) {
      EXPECT_LT(angleDifference(helio[b].longitude, rad2deg(h.l)), 0.01L);
      EXPECT_NEAR(helio[b].latitude, rad2deg(h.b), 0.01L);
      EXPECT_NEAR(helio[b].distance, h.r, 1e-5L);
    }
    long double lon, lat, dist;
    geocentric(h, earth, lon, lat, dist);
    EXPECT_LT(angleDifference(chart.movablegeoplanetpositions[b].longitude, lon), 0.01L);
    EXPECT_NEAR(chart.movablegeoplanetpositions[b].latitude, lat, 0.01L);
    EXPECT_NEAR(chart.movablegeoplanetpositions[b].distance, dist, 1e-5L);
    EXPECT_EQ(chart.movablegeoplanetpositions[b].idplanet, chart.fixgeoplanetpositions[b].idplanet);
    EXPECT_GE(chart.movablegeoplanetpositions[b].idplanet, 0);
  }
  // The Sun opposite the Earth.
  EXPECT_LT(angleDifference(chart.movablegeoplanetpositions[SUN].longitude, rad2deg(earth.l) + 180),
            0.01L);
  EXPECT_NEAR(chart.movablegeoplanetpositions[SUN].distance, earth.r, 1e-5L);
  EXPECT_TRUE(isNA(chart.movablehelioplanetpositions[SUN].longitude));
  EXPECT_TRUE(isNA(chart.fixhelioplanetpositions[MOON].distance));

  // Houses, AS and MH of the same moment.
  EXPECT_EQ(chart.movablegeoplanetpositions[AS].longitude, rad2deg(chart.movablehouses[0]));
  EXPECT_EQ(chart.movablegeoplanetpositions[MH].longitude, rad2deg(chart.movablehouses[9]));
  EXPECT_LT(angleDifference(chart.movablegeoplanetpositions[FORTUNE].longitude,
                            chart.movablegeoplanetpositions[AS].longitude +
                                chart.movablegeoplanetpositions[MOON].longitude -
                                chart.movablegeoplanetpositions[SUN].longitude),
            1e-12L);
  // The nodes face each other.
  EXPECT_LT(angleDifference(chart.movablegeoplanetpositions[KETHU].longitude,
                            chart.movablegeoplanetpositions[RAHU].longitude + 180),
            1e-9L);
  // The Sun's equatorial coordinates at J2000: about 18h45m, -23.0 degrees.
  EXPECT_NEAR(chart.radec[SUN].ra, 18.75L, 0.02L);
  EXPECT_NEAR(chart.radec[SUN].dec, -23.03L, 0.02L);
}

TEST_F(MediumChart, VedicTablesAndBindusFollowThePositions) {
  mydatehour birth;
  birth.setFields(1987, 6, 21, 7, 45, 0, false);
  bool computed = false;
  const CarteduCiel chart = computeAt(birth.jdET(), &computed);
  ASSERT_TRUE(computed);
  // The rasi sign of each contributor is that of its fixed longitude.
  for (int b : {SUN, MOON, MERCURY, VENUS, MARS, JUPITER, SATURN, AS})
    EXPECT_EQ(chart.subs[b][0], static_cast<int>(chart.fixgeoplanetpositions[b].longitude / 30)) << b;
  int total = 0;
  for (int sign = 0; sign < kHouseCount; ++sign) {
    const signed char* row = chart.signsbindus[sign];
    int unreduced = 0, reduced = 0;
    for (int p = 0; p < 7; ++p) {
      unreduced += row[2 * p];
      reduced += row[2 * p + 1];
      EXPECT_LE(row[2 * p + 1], row[2 * p]);
    }
    EXPECT_EQ(row[14], unreduced) << sign;
    EXPECT_EQ(row[15], reduced) << sign;
    total += row[14];
  }
  EXPECT_EQ(total, 337);
  for (int p = 0; p < kPlanetStrengthCount; ++p) EXPECT_EQ(chart.planetstrengths[p].idplanet, p);
  for (int h = 0; h < kHouseCount; ++h) EXPECT_EQ(chart.housestrengths[h].idhouse, h + 1);
  EXPECT_GE(chart.solarhour, 1);
  EXPECT_LE(chart.solarhour, 24);
  // The derived points: of date, and carried to the zero date.
  for (int b : {GULIKA, MANDI, ARUDHA}) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(isValid(chart.movablegeoplanetpositions[b].longitude));
    EXPECT_EQ(chart.movablegeoplanetpositions[b].distance, 1.0L);
    EXPECT_EQ(chart.fixgeoplanetpositions[b].latitude, 0);
    // Twelve and a half years of precession, about 0.17 degrees.
    EXPECT_NEAR(angleDifference(chart.movablegeoplanetpositions[b].longitude,
                                chart.fixgeoplanetpositions[b].longitude),
                12.53L * 50.29L / 3600, 0.01L);
    EXPECT_TRUE(isNA(chart.movablehelioplanetpositions[b].longitude));
  }
}

TEST_F(MediumChart, MoonAndPlutoAgreeWithPublishedValues) {
  // Meeus, Astronomical Algorithms, example 47.a: 1992-04-12 0h TD, geometric,
  // mean equinox of date: 133.162655, -3.229126 degrees, 368409.7 km.
  const CarteduCiel moonChart = computeAt(2448724.5L);
  EXPECT_LT(angleDifference(moonChart.movablegeoplanetpositions[MOON].longitude, 133.162655L), 0.01L);
  EXPECT_NEAR(moonChart.movablegeoplanetpositions[MOON].latitude, -3.229126L, 0.01L);
  EXPECT_NEAR(moonChart.movablegeoplanetpositions[MOON].distance * 149597870.7L, 368409.7L, 5);
  // Example 37.a: Pluto 1992-10-13 0h TD, heliocentric, J2000 equinox:
  // 232.74009, 14.58782 degrees, 29.711111 AU.
  const CarteduCiel plutoChart = computeAt(2448908.5L);
  EXPECT_LT(angleDifference(plutoChart.fixhelioplanetpositions[PLUTO].longitude, 232.74009L), 0.01L);
  EXPECT_NEAR(plutoChart.fixhelioplanetpositions[PLUTO].latitude, 14.58782L, 0.01L);
  EXPECT_NEAR(plutoChart.fixhelioplanetpositions[PLUTO].distance, 29.711111L, 1e-3L);
}

}  // namespace

namespace {

class HighChart : public WithLibrary<EPHEMERIS_HIGH> {};

TEST_F(HighChart, De405ChartAgreesWithTheMediumLibrary) {
  opts_chutes falls;
  falls.setDefaults();
  CarteduCiel high = parisChart(), medium = parisChart();
  high.birthdatehourut.setFields(1992, 4, 12, 0, 0, 0, false);
  medium.birthdatehourut = high.birthdatehourut;
  CarteduCiel::Compute(&high, 0, nullptr, nullptr, EPHEMERIS_HIGH, binaryPath(), falls);
  CarteduCiel::Compute(&medium, 0, nullptr, nullptr, EPHEMERIS_MEDIUM, nullptr, falls);
  EXPECT_STREQ(high.fmpath2binary, binaryPath());
  for (int b : {SUN, MOON, MERCURY, VENUS, MARS, JUPITER, SATURN, URANUS, NEPTUNE, PLUTO, RAHU,
                KETHU}) {
    SCOPED_TRACE(b);
    for (auto table : {&CarteduCiel::movablegeoplanetpositions, &CarteduCiel::fixgeoplanetpositions}) {
      const BodyPosition& h = (high.*table)[b];
      const BodyPosition& m = (medium.*table)[b];
      ASSERT_TRUE(isValid(h.longitude));
      EXPECT_LT(angleDifference(h.longitude, m.longitude), 0.01L);
      EXPECT_NEAR(h.latitude, m.latitude, 0.01L);
    }
  }
}

}  // namespace

namespace {

class HouseSystemChart : public WithLibrary<EPHEMERIS_MEDIUM> {
 protected:
  static CarteduCiel computeAt(int year, int month, int day, int hour, int minute, int second,
                               long double longitudeHours, long double latitude, signed char system,
                               bool* computed) {
    CarteduCiel chart;
    chart.birthdatehourut.setFields(year, month, day, hour, minute, second, false);
    chart.birthplace.longitude = longitudeHours;
    chart.birthplace.latitude = latitude;
    chart.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
    opts_chutes falls;
    falls.setDefaults();
    *computed = CarteduCiel::Compute(&chart, 0, nullptr, &system, EPHEMERIS_MEDIUM, nullptr, falls);
    return chart;
  }
};

// Far north, an ABENRAGEL cusp whose circle meets the ecliptic only outside
// its quadrant cannot be placed: that cusp and its opposite are ERROR in both
// zodiacs, the rest of the chart is made and what comes from those two cusps
// is ERROR.
TEST_F(HouseSystemChart, UnplacedCuspsLeaveTheRestOfTheChart) {
  bool computed = false;
  const CarteduCiel chart =
      computeAt(2024, 3, 10, 2, 14, 42, (18 + 4 / 60.0L) / 15, 59 + 20 / 60.0L, ABENRAGEL, &computed);
  EXPECT_TRUE(computed);
  for (int h = 0; h < kHouseCount; ++h) {
    SCOPED_TRACE(h + 1);
    const bool unplaced = h == 1 || h == 7;
    EXPECT_EQ(isError(chart.movablehouses[h]), unplaced);
    EXPECT_EQ(isError(chart.fixhouses[h]), unplaced);
    EXPECT_EQ(isError(chart.housestrengths[h].ahlord), unplaced);
    EXPECT_EQ(isError(chart.housestrengths[h].ahdigbala), unplaced);
    EXPECT_EQ(isError(chart.housestrengths[h].aaspectsh), unplaced);
    EXPECT_EQ(isError(chart.housestrengths[h].atotal), unplaced);
    if (unplaced) {
      EXPECT_EQ(chart.housestrengths[h].aaspectsh, MYLONGDOUBLERROR);
      EXPECT_EQ(chart.housestrengths[h].atotal, MYLONGDOUBLERROR);
    }
  }
  // The placed cusps follow one another round the zodiac.
  long double turned = 0;
  int previous = 0;
  for (int h = 1; h <= kHouseCount; ++h) {
    const int at = h % kHouseCount;
    if (isError(chart.fixhouses[at])) continue;
    turned += reduceRadians(chart.fixhouses[at] - chart.fixhouses[previous]);
    previous = at;
  }
  EXPECT_NEAR(turned, 2 * getPi(), 1e-9L);
  for (int p = 0; p < kPlanetCount; ++p) EXPECT_TRUE(isValid(chart.planetstrengths[p].atotal)) << p;
}

// Charts whose cusps are all placed come out exactly as they always did:
// a digest of every house, strength, quality and bindu over a grid of
// dates, latitudes and house systems.
TEST_F(HouseSystemChart, ChartsWithEveryCuspPlacedAreUnchanged) {
  uint64_t digest = 1469598103934665603ULL;
  auto mix = [&digest](const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ULL;
  };
  // Values are taken to 1e-9 of their unit: the last bits of the x87
  // transcendental instructions differ between processors, the digest must not.
  auto mixValue = [&mix](long double x) {
    const long long q = isValid(x) ? std::llround(static_cast<double>(x) * 1e9) : (x > 0 ? 1 : -1);
    mix(&q, sizeof q);
  };
  int charts = 0;
  for (signed char system : {CAMPANUS, ALCABITUS, ABENRAGEL, REGIOMONTANUS, PLACIDUS, HINDU}) {
    for (long double latitude : {-45.5L, 0.0L, 23.25L, 48.5L, 57.75L}) {
      for (int hour = 0; hour < 24; hour += 5) {
        bool computed = false;
        const CarteduCiel chart =
            computeAt(1987, 7, 14, hour, 17, 0, 1.2L, latitude, system, &computed);
        bool placed = true;
        for (long double cusp : chart.movablehouses) placed = placed && isValid(cusp);
        if (!placed) continue;
        ++charts;
        mix(&computed, sizeof computed);
        for (long double cusp : chart.movablehouses) mixValue(cusp);
        for (long double cusp : chart.fixhouses) mixValue(cusp);
        for (const HouseStrength& s : chart.housestrengths)
          for (long double x : {s.ahlord, s.ahdigbala, s.aaspectsh, s.atotal}) mixValue(x);
        for (int p = 0; p < kPlanetCount; ++p) mixValue(chart.planetstrengths[p].atotal);
        mix(chart.planetsqualities, sizeof chart.planetsqualities);
        mix(chart.signsbindus, sizeof chart.signsbindus);
        mix(chart.subs, sizeof chart.subs);
      }
    }
  }
  EXPECT_EQ(charts, 6 * 5 * 5);
  EXPECT_EQ(digest, 16508199812523270321ULL);
}

// The quality towards the ascendant (column AS) takes the lords of the houses
// from the twelve fixed cusps; a cusp without a place has no lord. Over the
// six house systems and latitudes from the equator to the poles, it is known
// exactly where every cusp has its place, or for a body that rules no sign,
// or one in its own sign (1 whatever the houses); every other column keeps
// its value. What is said to be known is what the chart gives whatever sign
// a missing cusp would take.
TEST_F(HouseSystemChart, TheQualityTowardsTheCuspsIsUnknownWhereAMissingCuspMayBeItsHouse) {
  opts_chutes falls;
  falls.setDefaults();
  int withMissingCusps = 0, unknownCells = 0, ownSignCells = 0;
  for (const cuspgrid::GridChart& g : cuspgrid::gridCharts()) {
    SCOPED_TRACE(g.what());
    const CarteduCiel chart = cuspgrid::computeGridChart(g, EPHEMERIS_MEDIUM, falls);
    const KnownPlaces known = knownPlaces(chart);
    const bool missing = !cuspgrid::everyCuspPlaced(chart);
    if (missing) ++withMissingCusps;
    for (int v = 0; v < kBodyCount; ++v) {
      SCOPED_TRACE(v);
      if (!known.body[v] || !known.planets || !known.body[AS]) continue;
      const bool unknown = cuspgrid::qualityTowardsTheCuspsUnknown(chart, v);
      EXPECT_EQ(known.quality(v, AS), !unknown);
      EXPECT_EQ(known.qualityGap(v, AS), unknown ? 2 : 0);
      if (unknown) ++unknownCells;
      if (missing && !unknown && !cuspgrid::signsRuledBy(v).empty()) ++ownSignCells;
      for (int j = 0; j < kQualityColumnCount; ++j) {
        const bool referencePlaced = known.body[j == kNavamsaQualityColumn ? AS : j];
        if (j != AS && referencePlaced) {
          EXPECT_TRUE(known.quality(v, j)) << j;
        }
      }
      if (!missing || unknown) continue;
      // Any sign on any missing cusp gives the same value.
      for (int h = 0; h < kHouseCount; ++h) {
        if (isValid(chart.fixhouses[h])) continue;
        for (int sign = 0; sign < kSignCount; ++sign) {
          CarteduCiel other = chart;
          other.fixhouses[h] = deg2rad(30.0L * sign + 15);
          ASSERT_TRUE(computePlanetQualities(other));
          EXPECT_EQ(other.planetsqualities[v][AS], chart.planetsqualities[v][AS]) << "cusp " << h + 1 << " in sign " << sign;
        }
      }
    }
  }
  // The grid holds charts with cusps missing and without, bodies whose
  // quality they make unknown, and rulers kept by their own sign.
  EXPECT_GT(withMissingCusps, 0);
  EXPECT_LT(withMissingCusps, static_cast<int>(cuspgrid::gridCharts().size()));
  EXPECT_GT(unknownCells, 0);
  EXPECT_GT(ownSignCells, 0);
}

}  // namespace

namespace {

class PolarPlacidus : public WithLibrary<EPHEMERIS_MEDIUM> {
 protected:
  static constexpr long double kLongitudeHours = (18 + 57 / 60.0L) / 15;  // 18°57' E

  static CarteduCiel chartAt(int hour, int minute, long double latitude) {
    CarteduCiel chart;
    chart.birthdatehourut.setFields(2000, 1, 1, hour, minute, 0, false);
    chart.birthplace.longitude = kLongitudeHours;
    chart.birthplace.latitude = latitude;
    chart.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
    opts_chutes falls;
    falls.setDefaults();
    signed char system = PLACIDUS;
    EXPECT_TRUE(CarteduCiel::Compute(&chart, 0, nullptr, &system, EPHEMERIS_MEDIUM, nullptr, falls));
    return chart;
  }

  // How far, in radians, the point `lambda` is from solving the equation of
  // intermediate cusp `house` (12, 11, 9 or 8): its hour angle east of the
  // meridian a fraction (2/3, 1/3, -1/3, -2/3) of its diurnal semi-arc. NaN
  // for a point that never rises or never sets.
  static long double residual(const CarteduCiel& chart, int house, long double lambda) {
    const long double jd = chart.birthjdet;
    const long double eps = obliquityOfEcliptic(&jd, &jd);
    const long double phi = deg2rad(chart.birthplace.latitude);
    const long double dec = asinl(sinl(eps) * sinl(lambda));
    const long double ra = atan2l(sinl(lambda) * cosl(eps), cosl(lambda));
    const long double x = -tanl(phi) * tanl(dec);
    if (x < -1 || x > 1) return NAN;
    long double east = reduceRadians(ra - chart.siderealtime);
    if (east > getPi()) east -= getTwoPi();
    const long double fraction = house == 12 ? 2.0L / 3 : house == 11 ? 1.0L / 3 : house == 9 ? -1.0L / 3 : -2.0L / 3;
    return fabsl(east - fraction * acosl(x));
  }

  // Whether cusp `house` lies in its quadrant: from the midheaven forward to
  // the ascendant for 11 and 12, from the descendant to the midheaven for 8 and 9.
  static bool inQuadrant(const CarteduCiel& chart, int house) {
    const long double* c = chart.movablehouses;
    const long double from = house > 10 ? c[9] : c[6], to = house > 10 ? c[0] : c[9];
    return reduceRadians(c[house - 1] - from) <= reduceRadians(to - from);
  }
};

// Inside the polar circles a cusp whose equation has no root in its own
// quadrant is ERROR, with its opposite; it is never a point that solves
// nothing, nor a root turned half a circle round.
TEST_F(PolarPlacidus, CuspsWithoutARootInTheirQuadrantAreError) {
  struct Case {
    int hour;
    long double latitude;
    int house;  // the intermediate cusp; its opposite goes with it
  } const cases[] = {
      {10, 66 + 40 / 60.0L, 12},     // XII was 216.674, solving nothing
      {8, 69 + 39 / 60.0L, 8},       // II was 201.480, a root turned round
      {9, 67.0L, 8},                 // II was 244.859, a root turned round
      {23, -(68 + 30 / 60.0L), 12},  // XII was 316.838, a root turned round
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "lat " << double(k.latitude) << " " << k.hour << ":20 house " << k.house);
    const CarteduCiel chart = chartAt(k.hour, 20, k.latitude);
    for (int h : {k.house, (k.house + 5) % kHouseCount + 1}) {
      EXPECT_TRUE(isError(chart.movablehouses[h - 1])) << h << ": " << double(rad2deg(chart.movablehouses[h - 1]));
      EXPECT_TRUE(isError(chart.fixhouses[h - 1])) << h;
    }
    // The angles stand.
    for (int h : {1, 4, 7, 10}) EXPECT_TRUE(isValid(chart.movablehouses[h - 1])) << h;
  }
}

// Over a day of polar charts in both hemispheres (one an hour at four
// latitudes in each), every cusp given solves
// its own equation in its own quadrant, and its opposite is half a circle on.
TEST_F(PolarPlacidus, EveryCuspGivenSolvesItsEquationInItsQuadrant) {
  int given = 0, unplaced = 0;
  for (long double latitude : {66 + 40 / 60.0L, 67.0L, 68 + 30 / 60.0L, 69 + 39 / 60.0L, -(66 + 40 / 60.0L), -67.0L,
                               -(68 + 30 / 60.0L), -(69 + 39 / 60.0L)}) {
    for (int hour = 0; hour < 24; ++hour) {
      const CarteduCiel chart = chartAt(hour, 20, latitude);
      ASSERT_TRUE(isValid(chart.movablehouses[0]) && isValid(chart.movablehouses[9]));
      for (int house : {12, 11, 9, 8}) {
        SCOPED_TRACE(testing::Message() << "lat " << double(latitude) << " " << hour << ":20 house " << house);
        const long double cusp = chart.movablehouses[house - 1];
        const long double opposite = chart.movablehouses[(house + 5) % kHouseCount];
        if (isError(cusp)) {
          ++unplaced;
          EXPECT_TRUE(isError(opposite));
          continue;
        }
        ++given;
        EXPECT_LT(residual(chart, house, cusp), 1e-8L) << double(rad2deg(cusp));
        EXPECT_TRUE(inQuadrant(chart, house)) << double(rad2deg(cusp));
        EXPECT_NEAR(double(reduceRadians(opposite - cusp)), double(getPi()), 1e-15);
      }
    }
  }
  // Both kinds occur in the table.
  EXPECT_GT(given, 0);
  EXPECT_GT(unplaced, 0);
}

}  // namespace

namespace {

using FirstDayOfLight = WithLibrary<EPHEMERIS_MEDIUM>;

// A chart born at Tromso (69d39' N, 18d57' E) at that UT, computed with the
// medium library.
CarteduCiel tromsoChart(int year, int month, int day, int hour, int minute) {
  CarteduCiel chart;
  chart.birthdatehourut.setFields(year, month, day, hour, minute, 0, false);
  chart.birthplace.longitude = (18 + 57 / 60.0L) / 15;
  chart.birthplace.latitude = 69 + 39 / 60.0L;
  chart.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
  opts_chutes falls;
  falls.setDefaults();
  EXPECT_TRUE(CarteduCiel::Compute(&chart, 0, nullptr, nullptr, EPHEMERIS_MEDIUM, nullptr, falls));
  return chart;
}

// Tromso, Monday 2000-01-17, the first sunrise after the polar night (10:27
// UT): births in that day get its sunrise, the Moon as lord of the day and a
// lord of the hour. MANDI follows that day; GULIKA the Vedic day of the last
// Saturday, 1999-11-20, before the polar night.
TEST_F(FirstDayOfLight, BirthsOfThatDayGetItsSunriseAndLords) {
  mydatehour rise;
  rise.setFields(2000, 1, 17, 10, 27, 7, false);
  for (int minute : {10 * 60 + 40, 11 * 60, 11 * 60 + 15}) {
    SCOPED_TRACE(minute);
    const CarteduCiel chart = tromsoChart(2000, 1, 17, minute / 60, minute % 60);
    EXPECT_NEAR(double(chart.sunriseset.previoussunrise.jdUT() - rise.jdUT()), 0, 1.0 / 1440);
    EXPECT_EQ(chart.lords.daylord, MOON);
    EXPECT_GE(chart.lords.hourlord, SUN);
    EXPECT_LE(chart.lords.hourlord, SATURN);
    EXPECT_GE(chart.solarhour, 1);
    EXPECT_LE(chart.solarhour, 12);
    EXPECT_TRUE(isValid(chart.movablegeoplanetpositions[MANDI].longitude));
    EXPECT_TRUE(isValid(chart.movablegeoplanetpositions[GULIKA].longitude));
  }
}

// Tromso, the first night after the midnight sun (2024-07-24 22:50 UT: set
// 22:22, rise 23:19, the Vedic day opened at the last sunrise, 2024-05-17
// 23:08 UT, Saturday 18 May in local time) and the last day of light before
// the polar night (Sunday 2023-11-26 10:30 UT: rise 10:17, set 10:44, the
// next sunrise in January): each birth gets its sunrise, solar hour, lords,
// GULIKA and MANDI.
TEST_F(FirstDayOfLight, BirthsAtTheEdgesOfPolarDaysAndNightsGetTheirVedicDay) {
  const struct {
    int year, month, day, hour, minute;
    int sunriseMonth;
    int dayLord;
    bool night;
  } cases[] = {{2024, 7, 24, 22, 50, 5, SATURN, true}, {2023, 11, 26, 10, 30, 11, SUN, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    const CarteduCiel chart = tromsoChart(c.year, c.month, c.day, c.hour, c.minute);
    ASSERT_TRUE(chart.sunriseset.previoussunrise.isValid());
    EXPECT_EQ(chart.sunriseset.previoussunrise.month(), c.sunriseMonth);
    EXPECT_TRUE(chart.sunriseset.sunset.isValid());
    EXPECT_TRUE(chart.sunriseset.nextsunrise.isValid());
    EXPECT_EQ(chart.solarhour > 12, c.night) << int(chart.solarhour);
    EXPECT_GE(chart.solarhour, 1);
    EXPECT_LE(chart.solarhour, 24);
    EXPECT_EQ(chart.lords.daylord, c.dayLord);
    for (signed char lord : {chart.lords.yearlord, chart.lords.monthlord, chart.lords.hourlord}) {
      EXPECT_GE(lord, SUN);
      EXPECT_LE(lord, SATURN);
    }
    for (int b : {GULIKA, MANDI}) {
      EXPECT_TRUE(isValid(chart.movablegeoplanetpositions[b].longitude)) << b;
      EXPECT_TRUE(isValid(chart.fixgeoplanetpositions[b].longitude)) << b;
    }
  }
}

// A chart computed again in place at a new moment, as the moving dialog and
// the recompute commands do: 70 N 0 E from 1999-11-10 12:00 UT by 15 days
// three times into the polar night (1999-12-25) and back, and from the
// polar night into the midnight sun and back. At every step it holds what a
// chart computed afresh at that moment holds: in the polar night no Vedic
// day, no solar hour, no lords, GULIKA and MANDI ERROR, nothing of the day
// it had (which it kept, with "Solar hour: ERROR" and "?" for the lords).
TEST_F(FirstDayOfLight, AChartComputedAgainHasTheDayOfItsNewMoment) {
  opts_chutes falls;
  falls.setDefaults();
  auto atMoment = [&](const mydatehour& moment) {
    CarteduCiel chart;
    chart.birthdatehourut = moment;
    chart.birthplace.longitude = 0;
    chart.birthplace.latitude = 70;
    chart.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
    EXPECT_TRUE(CarteduCiel::Compute(&chart, 0, nullptr, nullptr, EPHEMERIS_MEDIUM, nullptr, falls));
    return chart;
  };
  mydatehour start;
  ASSERT_TRUE(start.setFields(1999, 11, 10, 12, 0, 0, false));
  CarteduCiel moved = atMoment(start);
  ASSERT_TRUE(moved.sunriseset.previoussunrise.isValid());
  // Into the polar night (no day from 1999-11-25 on), back out of it, into
  // the midnight sun of 2000 and back.
  const long double steps[] = {15, 15, 15, -15, -15, -15, 45, 180, -180, -45};
  int withDay = 0, without = 0;
  for (long double days : steps) {
    moved.birthdatehourut += days;
    SCOPED_TRACE(moved.birthdatehourut.toText().getText());
    EXPECT_TRUE(CarteduCiel::Compute(&moved, 0, nullptr, nullptr, EPHEMERIS_MEDIUM, nullptr, falls));
    const CarteduCiel fresh = atMoment(moved.birthdatehourut);
    expectSameVedicDay(moved, fresh);
    if (fresh.sunriseset.previoussunrise.isValid()) {
      ++withDay;
      continue;
    }
    ++without;
    EXPECT_FALSE(moved.sunriseset.previoussunrise.isValid());
    EXPECT_EQ(moved.solarhour, -1);
    EXPECT_EQ(moved.lords.daylord, -1);
    EXPECT_TRUE(isError(moved.movablegeoplanetpositions[GULIKA].longitude));
  }
  EXPECT_EQ(withDay, 2);
  EXPECT_EQ(without, 8);
  expectSameVedicDay(moved, atMoment(start));
}

}  // namespace
