// Horoscope files read back unchanged: computed charts saved, reopened and
// saved again give the same bytes, and files that are not single-byte text
// are refused with a message that says why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "data/tests/privatefixture.h"
#include "documents/horoscopefile.h"
#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "engine/ephemerisbinding.h"
#include "engine/houses.h"
#include "foundation/mymath.h"
#include "foundation/optschutes.h"
#include "platform/programdir.h"

#ifndef KORVANTA_HAVE_QUICKEPH
#define KORVANTA_HAVE_QUICKEPH 0
#endif

namespace {

std::string toXml(const CarteduCiel& c) {
  const mystring text = horoscopeToXml(c);
  return std::string(text.getText(), static_cast<size_t>(text.getLength()));
}

// The first line at which two files differ, with its number and both
// forms; empty where they are the same.
std::string firstDifferentLine(const std::string& a, const std::string& b) {
  std::istringstream inA(a), inB(b);
  std::string lineA, lineB;
  for (int n = 1;; ++n) {
    const bool moreA = static_cast<bool>(std::getline(inA, lineA)), moreB = static_cast<bool>(std::getline(inB, lineB));
    if (!moreA && !moreB) return "";
    if (moreA != moreB || lineA != lineB)
      return "line " + std::to_string(n) + ": " + (moreA ? lineA : "(end)") + " / " + (moreB ? lineB : "(end)");
  }
}

mystring bytes(const std::string& s) {
  mystring m("");
  m.appendBytes(s.data(), static_cast<int32_t>(s.size()));
  return m;
}

// Both values are the same number, or the same one of the two invalid values.
bool same(long double a, long double b, long double tolerance) {
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= tolerance;
}

// Every real of the position and coordinate tables read back; counts the
// not-applicable values of the first chart.
void expectSameValues(const CarteduCiel& a, const CarteduCiel& b, int& notApplicable, const std::string& what) {
  const BodyPosition(*ta[])[kBodyCount] = {&a.movablehelioplanetpositions, &a.fixhelioplanetpositions,
                                           &a.movablegeoplanetpositions, &a.fixgeoplanetpositions};
  const BodyPosition(*tb[])[kBodyCount] = {&b.movablehelioplanetpositions, &b.fixhelioplanetpositions,
                                           &b.movablegeoplanetpositions, &b.fixgeoplanetpositions};
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < kBodyCount; ++i) {
      const BodyPosition& p = (*ta[t])[i];
      const BodyPosition& q = (*tb[t])[i];
      for (const auto& [x, y] : {std::pair{p.longitude, q.longitude}, std::pair{p.latitude, q.latitude},
                                 std::pair{p.distance, q.distance}}) {
        EXPECT_TRUE(same(x, y, 1e-5L)) << what << " table " << t << " body " << i << ": " << (double)x
                                       << " read back as " << (double)y;
        if (x == -MYLONGDOUBLERROR) ++notApplicable;
      }
    }
  }
  for (int i = 0; i < kBodyCount; ++i) {
    EXPECT_TRUE(same(a.azimuthelevation[i].elevation, b.azimuthelevation[i].elevation, 1e-5L)) << what;
    EXPECT_TRUE(same(a.radec[i].ra, b.radec[i].ra, 1e-5L)) << what;
  }
  for (int s = 0; s < 7; ++s) EXPECT_TRUE(same(a.planetstrengths[s].atotal, b.planetstrengths[s].atotal, 1e-8L));
}

class ComputedCharts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KORVANTA_HAVE_QUICKEPH) GTEST_SKIP() << "no ephemeris library in this build";
    setProgramDirectory(KORVANTA_BIN_DIR);
    ASSERT_TRUE(selectEphemeris(EPHEMERIS_LOW, nullptr));
  }
  void TearDown() override {
    unloadEphemerisLibrary();
    setProgramDirectory("");
  }
};

// Twenty charts from 1900 to 2050, North and South, East and West, each house
// system in turn: saved, reopened and saved again, the two files are the same
// bytes, and the reopened chart keeps the first one's "NA" and "ERROR" values.
TEST_F(ComputedCharts, SavedReopenedAndSavedAgainGiveTheSameBytes) {
  opts_chutes falls;
  falls.setDefaults();
  mydatehour zero;
  zero.setFields(285, 1, 1, 0, 0, 0, true);
  for (int k = 0; k < 20; ++k) {
    auto chart = std::make_unique<CarteduCiel>();
    const int year = 1900 + k * 150 / 19;
    chart->birthdatehourut.setFields(year, 1 + k % 12, 1 + (k * 7) % 28, (k * 5) % 24, (k * 13) % 60, 0,
                                     false);
    chart->birthdatehourlocale = chart->birthdatehourut;
    chart->birthplace.longitude = (k % 4 < 2 ? 1 : -1) * (0.25L + 0.55L * k);  // hours, West negative
    chart->birthplace.latitude = (k % 2 ? -1 : 1) * (3.5L + 3.1L * k);         // South negative
    std::strcpy(chart->person.lastname, "M\xFCller");
    std::strcpy(chart->person.firstname, "Andr\xE9");
    const signed char houses = static_cast<signed char>(k % 6);
    ASSERT_TRUE(CarteduCiel::Compute(chart.get(), 0, &zero, &houses, EPHEMERIS_LOW, nullptr, falls)) << k;
    const std::string what = "chart " + std::to_string(k) + " (" + std::to_string(year) + ", " +
                             houseSystemName(houses) + ")";

    const std::string first = toXml(*chart);
    auto reopened = std::make_unique<CarteduCiel>();
    std::string why;
    ASSERT_TRUE(ReadXml(reopened.get(), bytes(first), &why)) << what << ": " << why;
    const std::string second = toXml(*reopened);
    EXPECT_EQ(second, first) << what;
    int notApplicable = 0;
    expectSameValues(*chart, *reopened, notApplicable, what);
    EXPECT_GT(notApplicable, 0) << what;  // the heliocentric Sun and Moon at least
  }
}

// A chart computed again in place, as the moving dialog, Init and Recompute
// compute it, keeps every birth datum (the person, both date-hours, the
// place with its time zone, the state, the country, the zero date and the
// house system) and nothing else of what it held: its file is the file of a
// chart computed once from those birth data. 70 N 0 E from 1999-11-10 12:00
// UT, which has a Vedic day, into the polar night of 1999-12-25, which has
// none, and back; then with another zero date and house system.
TEST_F(ComputedCharts, AChartComputedAgainIsItsBirthDataComputedAfresh) {
  opts_chutes falls;
  falls.setDefaults();
  auto birth = std::make_unique<CarteduCiel>();
  std::strcpy(birth->person.lastname, "Nordmann");
  std::strcpy(birth->person.firstname, "Kari");
  birth->person.sex = 2;
  birth->birthdatehourut.setFields(1999, 11, 10, 12, 0, 0, false);
  birth->birthdatehourlocale.setFields(1999, 11, 10, 13, 0, 0, false);
  std::strcpy(birth->birthplace.county, "Troms");
  std::strcpy(birth->birthplace.city, "Nordpunkt");
  birth->birthplace.longitude = 0;
  birth->birthplace.latitude = 70;
  birth->birthplace.timezone = 7;
  std::strcpy(birth->state, "Nord");
  std::strcpy(birth->country, "Norge");
  birth->zerodate.setFields(285, 1, 1, 0, 0, 0, true);
  birth->domification = CAMPANUS;

  // The birth data as computed at the moment, zero date and house system.
  auto afresh = [&](const CarteduCiel& chart) {
    auto fresh = std::make_unique<CarteduCiel>(*birth);
    fresh->birthdatehourut = chart.birthdatehourut;
    fresh->birthdatehourlocale = chart.birthdatehourlocale;
    fresh->zerodate = chart.zerodate;
    fresh->domification = chart.domification;
    EXPECT_TRUE(CarteduCiel::Compute(fresh.get(), 0, nullptr, nullptr, EPHEMERIS_LOW, nullptr, falls));
    return toXml(*fresh);
  };
  auto expectBirthDataKept = [&](const CarteduCiel& chart) {
    EXPECT_STREQ(chart.person.lastname, "Nordmann");
    EXPECT_STREQ(chart.person.firstname, "Kari");
    EXPECT_EQ(chart.person.sex, 2);
    EXPECT_STREQ(chart.birthplace.county, "Troms");
    EXPECT_STREQ(chart.birthplace.city, "Nordpunkt");
    EXPECT_EQ(chart.birthplace.longitude, 0);
    EXPECT_EQ(chart.birthplace.latitude, 70);
    EXPECT_EQ(chart.birthplace.timezone, 7);
    EXPECT_STREQ(chart.state, "Nord");
    EXPECT_STREQ(chart.country, "Norge");
    EXPECT_NEAR(double(chart.birthdatehourlocale.jdUT() - chart.birthdatehourut.jdUT()), 1 / 24.0, 1e-9);
  };

  auto chart = std::make_unique<CarteduCiel>(*birth);
  ASSERT_TRUE(CarteduCiel::Compute(chart.get(), 0, nullptr, nullptr, EPHEMERIS_LOW, nullptr, falls));
  ASSERT_TRUE(chart->sunriseset.previoussunrise.isValid());
  // Moved as the moving dialog moves it: both date-hours, the chart's own
  // zero date and house system.
  for (const long double days : {45.0L, -45.0L}) {
    chart->birthdatehourut += days;
    chart->birthdatehourlocale += days;
    SCOPED_TRACE(chart->birthdatehourut.toText().getText());
    ASSERT_TRUE(CarteduCiel::Compute(chart.get(), 0, nullptr, nullptr, EPHEMERIS_LOW, nullptr, falls));
    EXPECT_EQ(chart->sunriseset.previoussunrise.isValid(), days < 0);
    expectBirthDataKept(*chart);
    EXPECT_EQ(chart->zerodate, birth->zerodate);
    EXPECT_EQ(chart->domification, CAMPANUS);
    EXPECT_EQ(firstDifferentLine(toXml(*chart), afresh(*chart)), "");
  }
  // Recomputed in the polar night with the options' zero date and house
  // system.
  chart->birthdatehourut += 45;
  chart->birthdatehourlocale += 45;
  mydatehour zero;
  zero.setFields(2000, 1, 1, 12, 0, 0, false);
  const signed char placidus = PLACIDUS;
  ASSERT_TRUE(CarteduCiel::Compute(chart.get(), 0, &zero, &placidus, EPHEMERIS_LOW, nullptr, falls));
  expectBirthDataKept(*chart);
  EXPECT_EQ(chart->zerodate, zero);
  EXPECT_EQ(chart->domification, PLACIDUS);
  EXPECT_EQ(firstDifferentLine(toXml(*chart), afresh(*chart)), "");
}

// A cusp the house system cannot place is ERROR in the chart and in its
// file: ABENRAGEL at Stockholm's latitude, PLACIDUS where ecliptic points
// never rise or never set, and a chart on the South Pole at 12h West. Each is
// saved, opened again with its cusps as computed, and saved again the same.
TEST_F(ComputedCharts, UnplacedCuspsOpenAgainAsError) {
  opts_chutes falls;
  falls.setDefaults();
  mydatehour zero;
  zero.setFields(285, 1, 1, 0, 0, 0, true);
  const struct {
    const char* what;
    signed char houses;
    int year, month, day, hour, minute, second;  // UT
    long double longitude, latitude;              // hours East, degrees North
  } cases[] = {
      {"Stockholm ABENRAGEL", ABENRAGEL, 2024, 3, 10, 2, 14, 42, 18.07L / 15, 59.33L},
      {"Tromso PLACIDUS", PLACIDUS, 2024, 6, 21, 17, 0, 0, 18.96L / 15, 69.65L},
      {"South Pole PLACIDUS", PLACIDUS, 2024, 1, 1, 0, 0, 0, -12.0L, -90.0L},
  };
  const ScopedTempFolder made("korvanta-cusps");
  ASSERT_FALSE(made.dir().empty());
  const std::filesystem::path& folder = made.dir();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto chart = std::make_unique<CarteduCiel>();
    chart->birthdatehourut.setFields(k.year, k.month, k.day, k.hour, k.minute, k.second, false);
    chart->birthdatehourlocale = chart->birthdatehourut;
    chart->birthplace.longitude = k.longitude;
    chart->birthplace.latitude = k.latitude;
    std::strcpy(chart->person.lastname, "Cusps");
    ASSERT_TRUE(CarteduCiel::Compute(chart.get(), 0, &zero, &k.houses, EPHEMERIS_LOW, nullptr, falls));
    int unplaced = 0;
    for (const long double cusp : chart->movablehouses) unplaced += cusp == MYLONGDOUBLERROR ? 1 : 0;
    ASSERT_GT(unplaced, 0) << "the chart has a cusp its system cannot place";

    const std::string path = (folder / (std::string(k.what) + ".xml")).string();
    const std::string first = toXml(*chart);
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fwrite(first.data(), 1, first.size(), f), first.size());
      ASSERT_EQ(std::fclose(f), 0);
    }
    auto reopened = std::make_unique<CarteduCiel>();
    ASSERT_TRUE(loadHoroscopeFile(path.c_str(), reopened.get(), nullptr, false));
    for (int i = 0; i < kHouseCount; ++i) {
      EXPECT_TRUE(same(chart->movablehouses[i], reopened->movablehouses[i], 1e-7L)) << "movable cusp " << i + 1;
      EXPECT_TRUE(same(chart->fixhouses[i], reopened->fixhouses[i], 1e-7L)) << "fixed cusp " << i + 1;
    }
    EXPECT_EQ(toXml(*reopened), first);
  }
}

// A value that rounds to zero is written without its minus sign (nor West,
// nor South), so that reading it back gives the same file.
TEST(HoroscopeRoundTrip, ValuesRoundingToZeroAreWrittenWithoutSign) {
  auto c = std::make_unique<CarteduCiel>();
  fillSampleChart(*c);
  c->azimuthelevation[7].elevation = -1e-15L;
  c->movablegeoplanetpositions[3].latitude = -4e-10L;
  c->movablegeoplanetpositions[4].distance = -1e-14L;
  c->birthplace.longitude = -1e-9L;
  c->birthplace.latitude = -1e-9L;
  c->planetstrengths[2].awar = -1e-12L;
  c->radec[5].dec = -0.0L;
  c->movablehelioplanetpositions[0].longitude = -MYLONGDOUBLERROR;
  c->movablehelioplanetpositions[1].latitude = MYLONGDOUBLERROR;
  const std::string first = toXml(*c);
  EXPECT_NE(first.find("<elevation>   0d00'00.00000\"</elevation>"), std::string::npos);
  EXPECT_NE(first.find("<latitude>   0d00'00.00000\"</latitude>"), std::string::npos);
  EXPECT_NE(first.find("<longitude>00h00'00.00\" E</longitude>"), std::string::npos);
  EXPECT_NE(first.find("<latitude>  0d00'00.00\" N</latitude>"), std::string::npos);
  EXPECT_EQ(first.find("-  0d00'00"), std::string::npos);
  EXPECT_FALSE(std::regex_search(first, std::regex(R"(>-[0.]+<)"))) << "a number written as minus zero";
  auto again = std::make_unique<CarteduCiel>();
  ASSERT_TRUE(ReadXml(again.get(), bytes(first)));
  EXPECT_EQ(toXml(*again), first);
  EXPECT_EQ(again->movablehelioplanetpositions[0].longitude, -MYLONGDOUBLERROR);  // "NA"
  EXPECT_EQ(again->movablehelioplanetpositions[1].latitude, MYLONGDOUBLERROR);    // "ERROR"

  c->birthplace.longitude = -0.01L;  // 36 seconds West: written, and kept
  EXPECT_NE(toXml(*c).find("<longitude>00h00'36.00\" W</longitude>"), std::string::npos);
}

// A file that is not single-byte text: a NUL byte anywhere, or a UTF-16 or
// UTF-32 byte-order mark. Refused with a message that says which, and the
// caller's chart keeps what it held.
class RefusedBytes : public PrivateWorld {};

TEST_F(RefusedBytes, NulBytesAndWideByteOrderMarksAreRefusedAndSaid) {
  auto sample = std::make_unique<CarteduCiel>();
  fillSampleChart(*sample);
  const std::string good = toXml(*sample);
  const size_t inName = good.find("Smith") + 2;
  const struct {
    const char* name;
    std::string bytes;
    std::string said;
  } cases[] = {
      {"nul-first.xml", std::string(1, '\0') + good, "holds a NUL byte (at byte 0)"},
      {"nul-in-name.xml", good.substr(0, inName) + '\0' + good.substr(inName),
       "holds a NUL byte (at byte " + std::to_string(inName) + ")"},
      {"nul-at-254.xml", good.substr(0, 254) + '\0' + good.substr(255), "holds a NUL byte (at byte 254)"},
      {"nul-last.xml", good + '\0', "holds a NUL byte"},
      {"utf16le.xml", "\xFF\xFE" + good, "is UTF-16 (little-endian) text"},
      {"utf16be.xml", "\xFE\xFF" + good, "is UTF-16 (big-endian) text"},
      {"utf32le.xml", std::string("\xFF\xFE\0\0", 4) + good, "is UTF-32 (little-endian) text"},
      {"utf32be.xml", std::string("\0\0\xFE\xFF", 4) + good, "is UTF-32 (big-endian) text"},
  };
  for (const auto& k : cases) {
    const std::string path = (root / k.name).string();
    writeWhole(path, k.bytes);
    auto mine = std::make_unique<CarteduCiel>();
    std::strcpy(mine->person.lastname, "Mine");
    messages.clear();
    EXPECT_FALSE(loadHoroscopeFile(path.c_str(), mine.get(), nullptr, true)) << k.name;
    EXPECT_STREQ(mine->person.lastname, "Mine") << k.name;
    ASSERT_EQ(messages.messages().size(), 1u) << k.name;
    const msgbox::Message& m = messages.messages()[0];
    EXPECT_EQ(m.caption, "Cannot open file:");
    EXPECT_EQ(m.text.rfind(path + "\n", 0), 0u) << m.text;
    EXPECT_NE(m.text.find(k.said), std::string::npos) << k.name << ": " << m.text;
    std::string why;
    EXPECT_FALSE(ReadXml(mine.get(), bytes(k.bytes), &why)) << k.name;
    EXPECT_NE(why.find(k.said), std::string::npos) << why;
  }
  // The same file without them opens.
  const std::string path = (root / "good.xml").string();
  writeWhole(path, good);
  auto mine = std::make_unique<CarteduCiel>();
  EXPECT_TRUE(loadHoroscopeFile(path.c_str(), mine.get(), nullptr, true));
  EXPECT_STREQ(mine->person.lastname, "Smith");
}

// A file whose place or moment no chart can be computed for is refused with
// its path and the reason: the coordinate rule of every place, and the dates
// of the ephemeris the chart names (the sample: medium, to 3000-06-05).
class RefusedPlacesAndMoments : public PrivateWorld {};

TEST_F(RefusedPlacesAndMoments, APlaceOffEarthOrAMomentNoEphemerisComputesIsRefusedWithItsPath) {
  auto sample = std::make_unique<CarteduCiel>();
  fillSampleChart(*sample);
  const std::string good = toXml(*sample);
  const size_t place = good.find("<birthplace>");
  const auto withValue = [&](const std::string& name, const std::string& value, size_t from = 0) {
    const size_t b = good.find("<" + name + ">", from) + name.size() + 2;
    return good.substr(0, b) + value + good.substr(good.find("</" + name + ">", b));
  };
  // A birth moment: the UT and the local date-hour of the same moment.
  const auto withMoment = [&](const std::string& value) {
    const std::string ut = withValue("birthdatehourut", value);
    const size_t b = ut.find("<birthdatehourlocale>") + 21;
    return ut.substr(0, b) + value + ut.substr(ut.find("</birthdatehourlocale>", b));
  };
  const auto atHighAccuracy = [](std::string x) {
    const size_t at = x.find("<fmaccuracy>2</fmaccuracy>");
    EXPECT_NE(at, std::string::npos);
    return x.replace(at + 12, 1, "0");
  };
  const auto atLowAccuracy = [](std::string x) {
    const size_t at = x.find("<fmaccuracy>2</fmaccuracy>");
    EXPECT_NE(at, std::string::npos);
    return x.replace(at + 12, 1, "1");
  };
  const char* const kOffEarth = "is no place on Earth";
  const char* const kOutside = "lies outside the dates the chart's ephemeris computes";
  const struct {
    const char* what;
    std::string bytes;
    std::string said;  // empty: opens
  } cases[] = {
      {"91 N", withValue("latitude", " 91d00'00.00\" N", place),
       std::string("<latitude> in <birthplace> ") + kOffEarth},
      {"90 S", withValue("latitude", " 90d00'00.00\" S", place), ""},
      {"200d E", withValue("longitude", "200d00'00.00\"", place),
       std::string("<longitude> in <birthplace> ") + kOffEarth},
      {"12h W", withValue("longitude", "12h00'00.00\" W", place), ""},
      {"birth day 10^23", withValue("birthjdut", "100000000000000000000000.000000000"), std::string("<birthjdut> ")},
      {"birth day in ET 10^23", withValue("birthjdet", "100000000000000000000000.000000000"),
       std::string("<birthjdet> ")},
      {"-4750", withMoment("-4750-01-01 12:00:00.00 JD"),
       std::string("<birthdatehourut> -4750-01-01 12:00:00.00 JD ") + kOutside},
      {"3000-06-01 at medium accuracy", withMoment("3000-06-01 12:00:00.00 GD"), ""},
      // A chart the low accuracy computed before its years were bounded
      // keeps its stored positions and opens.
      {"1500 at low accuracy", atLowAccuracy(withMoment("1500-06-01 12:00:00.00 GD")), ""},
      {"-2999 at low accuracy", atLowAccuracy(withMoment("-2999-06-01 12:00:00.00 JD")), ""},
      {"3000-06-01 at high accuracy",
       atHighAccuracy(withMoment("3000-06-01 12:00:00.00 GD")),
       std::string("<birthdatehourut> 3000-06-01 12:00:00.00 GD ") + kOutside},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string path = (root / "chart.xml").string();
    writeWhole(path, k.bytes);
    auto mine = std::make_unique<CarteduCiel>();
    messages.clear();
    EXPECT_EQ(loadHoroscopeFile(path.c_str(), mine.get(), nullptr, true), k.said.empty());
    if (k.said.empty()) {
      EXPECT_TRUE(messages.messages().empty());
      continue;
    }
    ASSERT_EQ(messages.messages().size(), 1u);
    const std::string& text = messages.messages()[0].text;
    EXPECT_EQ(text.rfind(path + "\n" + k.said, 0), 0u) << text;
    if (k.said.back() == ' ') {
      EXPECT_NE(text.find(kOutside), std::string::npos) << text;
    }
  }
}

}  // namespace
