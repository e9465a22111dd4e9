// libexacteph.so through its ten exported entries.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ephemeris/exacteph/tests/jplfixture.h"
#include "ephemeris/exacteph/tests/library/ephemeris_library.h"

namespace {

using jpltest::TempDir;

constexpr double kJ2000 = 2451545.0;
constexpr double kFirst = 2436912.5, kLast = 2473488.5;
const std::string kJplDir = std::string(KORVANTA_DATA_DIR) + "/jpl";

class ExactephLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib_.complete()) << dynamicLibraryError();
    lib_.release();
  }
  bool loadDe(const char* suffix) {
    return lib_.load(kJplDir.c_str(), (std::string("lnxp1959p2060.") + suffix).c_str());
  }
  EphemerisLibrary lib_{"libexacteph.so"};
};

TEST_F(ExactephLibrary, LoadsAFileByDirectoryAndName) {
  char buffer[50];
  EXPECT_FALSE(lib_.name(0, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "NOT FOUND");
  EXPECT_FALSE(lib_.load(nullptr, "lnxp1959p2060.405"));
  EXPECT_FALSE(lib_.load(kJplDir.c_str(), nullptr));
  EXPECT_FALSE(lib_.load("/no/such/folder", "lnxp1959p2060.405"));
  EXPECT_FALSE(lib_.load(kJplDir.c_str(), "lnxp1959p2060.404"));
  EXPECT_FALSE(lib_.load(KORVANTA_DATA_DIR, "jpl"));  // a folder, not a file
  EXPECT_EQ(lib_.count(), 0);
  // Without an open file every position needs one, except the nodes.
  auto p = lib_.geocentric(kJ2000, kJ2000, "MARS");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error, "Binary Ephemeris File not open, please init the ephemeris with the correct parameters");
  EXPECT_TRUE(lib_.geocentric(kJ2000, kJ2000, "RAHU").ok);

  ASSERT_TRUE(lib_.load((kJplDir + "/").c_str(), "lnxp1959p2060.405"));
  ASSERT_TRUE(lib_.load(kJplDir.c_str(), "lnxp1959p2060.405"));
  EXPECT_EQ(lib_.count(), 17);
  const char* const kNames[] = {"MERCURY", "VENUS",  "EARTH",   "MARS",  "JUPITER",
                                "SATURN",  "URANUS", "NEPTUNE", "PLUTO", "MOON",
                                "SUN",     "SOLAR_SYSTEM_BARYCENTER", "EARTH_MOON_BARYCENTER",
                                "NUTATIONS", "LIBRATIONS", "RAHU", "KETHU"};
  for (uint32_t i = 0; i < 17; ++i) {
    ASSERT_TRUE(lib_.name(i, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, kNames[i]);
  }
  EXPECT_FALSE(lib_.name(17, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "NOT FOUND");
  EXPECT_TRUE(lib_.geocentric(kJ2000, kJ2000, "MARS").ok);
  // No rule compares two binary files: never equal, not even to itself.
  EXPECT_FALSE(lib_.verify("lnxp1959p2060.405"));
  EXPECT_FALSE(lib_.verify(nullptr));
  lib_.release();
  EXPECT_EQ(lib_.count(), 0);
  EXPECT_FALSE(lib_.geocentric(kJ2000, kJ2000, "MARS").ok);
}

// Files it cannot read fail the load and leave no file open.
TEST_F(ExactephLibrary, RefusesBrokenFiles) {
  TempDir dir;
  const auto good = jpltest::de406Layout(2, [](int, int i) { return 1000.0 / i; });
  const struct {
    const char* what;
    void (*change)(jpltest::SyntheticFile&);
  } cases[] = {
      {"unknown ephemeris number", [](jpltest::SyntheticFile& f) { f.header.denum = 407; }},
      {"zero span", [](jpltest::SyntheticFile& f) { f.header.recordSpan = 0; }},
      {"no sub-interval", [](jpltest::SyntheticFile& f) { f.header.pointers[2][2] = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = good;
    c.change(f);
    f.write(dir.file("bad.406"));
    EXPECT_FALSE(lib_.load(dir.path().c_str(), "bad.406"));
    EXPECT_EQ(lib_.count(), 0);
    EXPECT_EQ(lib_.geocentric(kJ2000, kJ2000, "MARS").error,
              "Binary Ephemeris File not open, please init the ephemeris with the correct parameters");
  }
  {
    std::ofstream(dir.file("short.405"), std::ios::binary) << std::string(1000, 'x');
    EXPECT_FALSE(lib_.load(dir.path().c_str(), "short.405"));
  }
  // The DE406 layout itself loads; a file cut after its first data records
  // is refused whole, never read up to the cut.
  good.write(dir.file("good.406"));
  EXPECT_TRUE(lib_.load(dir.path().c_str(), "good.406"));
  EXPECT_TRUE(lib_.heliocentric(2451540.0, 2451540.0, "MARS").ok);
  {
    std::ifstream in(kJplDir + "/lnxp1959p2060.405", std::ios::binary);
    std::string bytes(5 * 8144 + 100, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir.file("cut.405"), std::ios::binary) << bytes;
  }
  EXPECT_FALSE(lib_.load(dir.path().c_str(), "cut.405"));
  EXPECT_FALSE(lib_.geocentric(kFirst + 90, kFirst + 90, "MARS").ok);
}

TEST_F(ExactephLibrary, ErrorMessages) {
  ASSERT_TRUE(loadDe("405"));
  const struct {
    double jd;
    const char* body;
    bool geocentric;
    const char* message;
  } cases[] = {
      {kLast + 1, "MARS", true, "jj out of range"},
      {kFirst - 1, "MOON", true, "jj out of range"},
      {kLast, "MARS", true, "cannot read record"},  // the last day points past the last record
      {kJ2000, "Mars", true, "Planet name not find"},
      {kJ2000, "PLUTON", false, "Planet name not find"},
      {kJ2000, "EARTH", true, " Geo Ecliptic position of EARTH is meaningless"},
      {kJ2000, "EARTH_MOON_BARYCENTER", true, " Geo Ecliptic position of EARTH_MOON_BARYCENTER is meaningless"},
      {kJ2000, "NUTATIONS", true, " Geo Ecliptic position of NUTATIONS is meaningless"},
      {kJ2000, "LIBRATIONS", false, " Helio Ecliptic position of LIBRATIONS is meaningless"},
      {kJ2000, "SUN", false, " Helio Ecliptic position of SUN is meaningless"},
      {kJ2000, "RAHU", false, " Helio Ecliptic position of RAHU is meaningless"},
      {kJ2000, "KETHU", false, " Helio Ecliptic position of KETHU is meaningless"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto p = c.geocentric ? lib_.geocentric(c.jd, c.jd, c.body) : lib_.heliocentric(c.jd, c.jd, c.body);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.message);
    EXPECT_TRUE(std::isinf(p.longitude) && std::isinf(p.latitude) && std::isinf(p.distance));
    if (c.geocentric) {
      EXPECT_EQ(p.retrograde, 255);
    }
  }
  // Cut to the caller's buffer.
  double l, b, r;
  uint8_t retro;
  char small[10];
  EXPECT_FALSE(lib_.geo(kLast + 1, kLast + 1, "MARS", &l, &b, &r, &retro, small, sizeof small));
  EXPECT_STREQ(small, "jj out of");
}

TEST_F(ExactephLibrary, Positions) {
  ASSERT_TRUE(loadDe("405"));
  const double jd = 2455197.5, zero = 2415020.5;  // 2010-01-01, 1900-01-01
  ASSERT_TRUE(lib_.compute(jd, zero));
  const planet_position earth = lib_.record("EARTH"), sun = lib_.record("SUN");
  EXPECT_NEAR(static_cast<double>(reduceRadians(earth.helioLongitude->radians() + getPi())),
              static_cast<double>(sun.geoLongitude->radians()), 1e-15);
  EXPECT_EQ(sun.geoDistance, earth.helioDistance);
  EXPECT_FALSE(sun.helioLongitude->isValid());
  EXPECT_FALSE(earth.geoLongitude->isValid());
  for (const char* other : {"SOLAR_SYSTEM_BARYCENTER", "EARTH_MOON_BARYCENTER", "NUTATIONS", "LIBRATIONS"}) {
    const planet_position r = lib_.record(other);
    EXPECT_STREQ(r.name, other);
    EXPECT_FALSE(r.helioLongitude->isValid() || r.geoLongitude->isValid()) << other;
  }
  // The getters give what the records hold; for the planets the records
  // take the Earth on the ecliptic, the getter does not (0.04" here).
  for (const char* body : {"SUN", "MOON", "MARS", "PLUTO"}) {
    SCOPED_TRACE(body);
    const planet_position r = lib_.record(body);
    const auto p = lib_.geocentric(jd, zero, body);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_NEAR(p.longitude, static_cast<double>(r.geoLongitudeFixed->radians()), 1e-7);
    EXPECT_NEAR(p.latitude, static_cast<double>(r.geoLatitudeFixed->radians()), 3e-7);
    EXPECT_NEAR(p.distance / static_cast<double>(r.geoDistanceFixed), 1, 3e-8);
  }
  EXPECT_NEAR(lib_.geocentric(jd, zero, "SUN").longitude,
              static_cast<double>(sun.geoLongitudeFixed->radians()), 1e-11);
  // The heliocentric Moon exists here.
  EXPECT_TRUE(lib_.heliocentric(jd, zero, "MOON").ok);
  // The nodes: RAHU and KETHU opposite, both retrograde, no distance.
  const auto rahu = lib_.geocentric(jd, zero, "RAHU"), kethu = lib_.geocentric(jd, zero, "KETHU");
  ASSERT_TRUE(rahu.ok && kethu.ok);
  EXPECT_NEAR(std::remainder(kethu.longitude - rahu.longitude - M_PI, 2 * M_PI), 0, 1e-12);
  EXPECT_EQ(kethu.latitude, -rahu.latitude);
  EXPECT_TRUE(std::isinf(rahu.distance) && rahu.distance < 0);
  EXPECT_EQ(rahu.retrograde, 1);
  EXPECT_EQ(lib_.record("RAHU").geoDistance, 1.0L);

  // A failed load closes the file but keeps the lists: the records are then
  // invalid, except the nodes, which need no file.
  EXPECT_FALSE(lib_.load("/no/such/folder", "lnxp1959p2060.405"));
  ASSERT_TRUE(lib_.compute(jd, zero));
  const planet_position mars = lib_.record("MARS");
  EXPECT_STREQ(mars.name, "MARS");
  EXPECT_EQ(mars.bodyIndex, 3);
  EXPECT_FALSE(mars.helioLongitude->isValid() || mars.geoLongitude->isValid());
  EXPECT_FALSE(lib_.record("SUN").geoLongitude->isValid());
  EXPECT_TRUE(lib_.record("RAHU").geoLongitude->isValid());
}

// _chkfm on the published test points of both files.
TEST_F(ExactephLibrary, ChecksTheTestPoints) {
  TempDir dir;
  const std::string report = dir.file("report.txt");
  int32_t errors = -1, lines = -1;
  double largest = -1;
  std::ofstream(report) << "";
  EXPECT_FALSE(lib_.chkfm((kJplDir + "/testpo.405").c_str(), report.c_str(), &errors, &largest, &lines));
  EXPECT_EQ(errors, -1);  // no file loaded: untouched
  const struct {
    const char* suffix;
    int32_t lines;
    double largest;
  } cases[] = {{"405", 7214, 4.6e-13}, {"200", 6833, 1e-13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    ASSERT_TRUE(loadDe(c.suffix));
    ASSERT_TRUE(lib_.chkfm((kJplDir + "/testpo." + c.suffix).c_str(), report.c_str(), &errors, &largest, &lines));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(errors, c.lines - 1201);  // every point outside 1959-2060
    EXPECT_GT(largest, 0.0);
    EXPECT_LE(largest, c.largest);
  }
  // Points of another ephemeris number are skipped lines.
  ASSERT_TRUE(lib_.chkfm((kJplDir + "/testpo.406").c_str(), report.c_str(), &errors, &largest, &lines));
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(largest, 0.0);
  std::ifstream in(report);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("ms_de getInt error DENUM error ", 0), 0u) << first;
  // A test-point file that cannot be opened.
  EXPECT_FALSE(lib_.chkfm(dir.file("none.txt").c_str(), report.c_str(), &errors, &largest, &lines));
  EXPECT_EQ(lines, 0);
}

}  // namespace
