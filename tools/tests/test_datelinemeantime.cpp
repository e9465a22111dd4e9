// The mean times across the date line that the build gives the zone texts,
// from a small compiled zone written here: a place east of the date line
// that kept the Asian date (UT+14:58:47) until 1867, then its American mean
// time, then a standard time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/tests/tempfolder.h"
#include "tools/datelinemeantime.h"
#include "tools/textforms.h"

namespace {

struct Type {
  int32_t offset;
  const char* abbreviation;
};

void putBig(std::string& out, int64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
}

// A TZif file of version 2: an empty 32-bit block, then the 64-bit data.
std::string tzif(const std::vector<std::pair<int64_t, uint8_t>>& changes, const std::vector<Type>& types) {
  std::string chars;
  std::vector<uint8_t> index;
  for (const Type& t : types) {
    index.push_back(static_cast<uint8_t>(chars.size()));
    chars += t.abbreviation;
    chars += '\0';
  }
  auto header = [&](std::string& out, int64_t timecnt, int64_t typecnt, int64_t charcnt) {
    out += "TZif2";
    out += std::string(15, '\0');
    for (int64_t count : {int64_t{0}, int64_t{0}, int64_t{0}, timecnt, typecnt, charcnt}) putBig(out, count, 4);
  };
  std::string out;
  header(out, 0, 1, 1);
  putBig(out, 0, 4);
  out += std::string(3, '\0');  // one type: UT, abbreviation ""
  header(out, static_cast<int64_t>(changes.size()), static_cast<int64_t>(types.size()),
         static_cast<int64_t>(chars.size()));
  for (const auto& change : changes) putBig(out, change.first, 8);
  for (const auto& change : changes) out += static_cast<char>(change.second);
  for (size_t i = 0; i < types.size(); ++i) {
    putBig(out, types[i].offset, 4);
    out += '\0';
    out += static_cast<char>(index[i]);
  }
  out += chars;
  out += "\nPST8\n";
  return out;
}

constexpr int64_t k1867 = -3225223727;  // 1867-10-19 00:31:13 UT, 15:30 at UT+14:58:47
constexpr int64_t k1900 = -2188954727;  // 1900-08-20 21:01:13 UT, 12:00 at UT-09:01:13

const char* const kZone =
    "-4712-01-01 12:00:00.00 JD@1900-08-20 12:00:00.00 GD@ 7777h00'000\"@Test/Sitka LMT local mean time\r\n"
    "1900-08-20 12:00:00.00 GD@9999-12-31 23:59:59.00 GD@ 08h00'000\"@Test/Sitka PST UT-08:00\r\n";

class DateLineMeanTime : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directories(dir_ / "zoneinfo" / "Test");
    writeWhole(path("zoneinfo/Test/Sitka"), tzif({{k1867, 1}, {k1900, 2}},
                                                 {{53927, "LMT"}, {-32473, "LMT"}, {-28800, "PST"}}));
  }
  // A countries folder with one cities text at `longitude` and the zone text.
  std::string place(const std::string& folder, const char* longitude) {
    std::filesystem::create_directories(dir_ / "countries" / folder);
    writeWhole(path("countries/" + folder + "/lonlat.txt"),
               std::string("Sitka@Sitka@") + longitude + "@ 57d03'11.34\" N@1@\r\n");
    writeWhole(path("countries/" + folder + "/z1.txt"), kZone);
    return path("countries/" + folder + "/z1.txt");
  }
};

}  // namespace

TEST_F(DateLineMeanTime, TheCompiledZoneGivesItsPeriodsInOrder) {
  const auto periods = readZonePeriods(path("zoneinfo/Test/Sitka"));
  ASSERT_TRUE(periods);
  ASSERT_EQ(periods->size(), 3u);
  EXPECT_EQ((*periods)[0].untilUt, k1867);
  EXPECT_EQ((*periods)[0].offset, 53927);
  EXPECT_EQ((*periods)[1].abbreviation, "LMT");
  EXPECT_EQ((*periods)[1].untilUt, k1900);
  EXPECT_FALSE((*periods)[2].untilUt);
  EXPECT_EQ((*periods)[2].abbreviation, "PST");
  // Not a compiled zone: nothing.
  writeWhole(path("text"), "Zone Test/Sitka 14:58:47 - LMT 1867 Oct 19 15:30\n");
  EXPECT_FALSE(readZonePeriods(path("text")));
  EXPECT_FALSE(readZonePeriods(path("absent")));
}

// The Asian-date mean time becomes a regime of its own with its fixed
// correction, ending where the next begins; the rest stays the city's own
// mean time. A place whose longitude is near the tz database's mean time, and
// a second run, change nothing.
TEST_F(DateLineMeanTime, OnlyAMeanTimeBeyondTwelveHoursOfTheLongitudeIsCarried) {
  const std::string west = place("USA/Alaska", "09h01'19.41\" W");
  const std::string east = place("Kamchatka", "14h58'00.00\" E");
  std::string report;
  EXPECT_EQ(carryDateLineMeanTimes(path("countries"), path("zoneinfo"), report), 1) << report;
  EXPECT_EQ(readWhole(west),
            "-4712-01-01 12:00:00.00 JD@1867-10-19 15:30:00.00 GD@-14h58'047\"@Test/Sitka LMT UT+14:58:47\r\n"
            "1867-10-19 15:30:00.00 GD@1900-08-20 12:00:00.00 GD@ 7777h00'000\"@Test/Sitka LMT local mean time\r\n"
            "1900-08-20 12:00:00.00 GD@9999-12-31 23:59:59.00 GD@ 08h00'000\"@Test/Sitka PST UT-08:00\r\n");
  EXPECT_NE(report.find(west), std::string::npos) << report;
  EXPECT_EQ(readWhole(east), kZone);
  const std::string once = readWhole(west);
  EXPECT_EQ(carryDateLineMeanTimes(path("countries"), path("zoneinfo"), report), 0);
  EXPECT_EQ(readWhole(west), once);
}

// A zone text that cannot be rewritten (the public tree is read-only) is
// counted and reported, so that the build stops instead of keeping the
// day-off mean time without a word.
TEST_F(DateLineMeanTime, ATextThatCannotBeRewrittenIsCounted) {
  const std::string west = place("USA/Alaska", "09h01'19.41\" W");
  ASSERT_EQ(::chmod(west.c_str(), 0444), 0);
  std::string report;
  int unwritten = -1;
  EXPECT_EQ(carryDateLineMeanTimes(path("countries"), path("zoneinfo"), report, &unwritten), 0);
  EXPECT_EQ(unwritten, 1);
  EXPECT_NE(report.find(west + ": cannot be rewritten: Permission denied"), std::string::npos) << report;
  EXPECT_EQ(readWhole(west), kZone);
}

namespace {

// A zone of mean time UT+11:49:56 until 1924-05-02 00:00 legal time, then
// UT+12, whose cities lie on both sides of 180 degrees.
constexpr int64_t k1924 = -1441194596;  // 1924-05-01 12:10:04 UT
const char* const kAnadyr =
    "-4712-01-01 12:00:00.00 JD@1924-05-02 00:00:00.00 GD@ 7777h00'000\"@Test/Anadyr LMT local mean time\r\n"
    "1924-05-02 00:00:00.00 GD@9999-12-31 23:59:59.00 GD@-12h00'000\"@Test/Anadyr +12 UT+12:00\r\n";

std::map<std::string, int> zonesOfCities(const std::string& text) {
  std::map<std::string, int> zones;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    Ville city;
    if (villeFromTextLine(&city, text.substr(from, end - from).c_str())) zones[city.city] = city.timezone;
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return zones;
}

}  // namespace

// Each city decides: those east of 180 degrees keep their own mean time and
// the zone's number; those west of it take the tz database's mean time, to
// its end, which is the end of the text's mean time, in a new zone text
// numbered after the folder's highest (7), and their lines name it.
TEST_F(DateLineMeanTime, CitiesOnBothSidesOfTheLineDecideEachForItself) {
  writeWhole(path("zoneinfo/Test/Anadyr"), tzif({{k1924, 1}}, {{42596, "LMT"}, {43200, "+12"}}));
  std::filesystem::create_directories(dir_ / "countries" / "Russia");
  const std::string cities = path("countries/Russia/lonlat.txt");
  writeWhole(cities,
             "Anadyr@Chukotka@11h50'02.47\" E@ 64d44'03.26\" N@3@\r\n"
             "Provideniya@Chukotka@11h32'54.34\" W@ 64d25'22.40\" N@3@\r\n"
             "Moscow@Moscow@02h30'17.00\" E@ 55d45'00.00\" N@7@\r\n"
             "Egvekinot@Chukotka@11h56'29.28\" W@ 66d19'17.98\" N@3@\r\n");
  writeWhole(path("countries/Russia/z3.txt"), kAnadyr);
  const std::string moscow = "-4712-01-01 12:00:00.00 JD@9999-12-31 23:59:59.00 GD@-03h00'000\"@Test/Moscow MSK\r\n";
  writeWhole(path("countries/Russia/z7.txt"), moscow);
  std::string report;
  int failed = -1;
  EXPECT_EQ(carryDateLineMeanTimes(path("countries"), path("zoneinfo"), report, &failed), 1) << report;
  EXPECT_EQ(failed, 0) << report;
  EXPECT_EQ(readWhole(path("countries/Russia/z3.txt")), kAnadyr);
  EXPECT_EQ(readWhole(path("countries/Russia/z8.txt")),
            "-4712-01-01 12:00:00.00 JD@1924-05-02 00:00:00.00 GD@-11h49'056\"@Test/Anadyr LMT UT+11:49:56\r\n"
            "1924-05-02 00:00:00.00 GD@9999-12-31 23:59:59.00 GD@-12h00'000\"@Test/Anadyr +12 UT+12:00\r\n");
  EXPECT_EQ(readWhole(path("countries/Russia/z7.txt")), moscow);
  EXPECT_EQ(zonesOfCities(readWhole(cities)),
            (std::map<std::string, int>{{"Anadyr", 3}, {"Egvekinot", 8}, {"Moscow", 7}, {"Provideniya", 8}}));
  EXPECT_NE(report.find(path("countries/Russia/z8.txt") + ": 1 mean time(s) across the date line for 2 of 3 cities"),
            std::string::npos)
      << report;
  const std::string once = readWhole(cities);
  EXPECT_EQ(carryDateLineMeanTimes(path("countries"), path("zoneinfo"), report, &failed), 0);
  EXPECT_EQ(readWhole(cities), once);
  EXPECT_FALSE(std::filesystem::exists(path("countries/Russia/z9.txt")));
}

// A zone text whose mean time cannot be checked stops the step with its
// reason, and the text stays as it was: the zone it names missing (an empty
// folder of the tz database), not a compiled zone, a zone whose mean time
// ends elsewhere (another zone under that name), or, where a city would
// take its mean time, a link to another zone.
TEST_F(DateLineMeanTime, AZoneThatCannotBeCheckedStopsTheStepWithItsReason) {
  const std::string sitka = tzif({{k1867, 1}, {k1900, 2}}, {{53927, "LMT"}, {-32473, "LMT"}, {-28800, "PST"}});
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const fs::path& zoneinfo)> make;
    std::string reason;  // after "<zone text>: "; <Z> stands for the zoneinfo folder
  } cases[] = {
      {"an empty folder", [](const fs::path&) {},
       "the zone Test/Sitka is missing from the tz database: <Z>/Test/Sitka: No such file or directory"},
      {"not a compiled zone", [](const fs::path& z) { writeWhole((z / "Test/Sitka").string(), "Zone Test/Sitka\n"); },
       "the zone Test/Sitka is missing from the tz database: <Z>/Test/Sitka: is not a compiled zone (TZif 2 or later)"},
      {"another zone's mean time",
       [](const fs::path& z) {
         writeWhole((z / "Test/Sitka").string(),
                    tzif({{k1900 + 86400, 1}}, {{-32473, "LMT"}, {-28800, "PST"}}));
       },
       "not the zone the text names: the mean time of <Z>/Test/Sitka ends at 1900-08-21 12:00:00.00 GD, the "
       "text's at 1900-08-20 12:00:00.00 GD"},
      {"a symbolic link",
       [&](const fs::path& z) {
         writeWhole((z / "Test/Juneau").string(), sitka);
         fs::create_symlink("Juneau", z / "Test/Sitka");
       },
       "not the zone the text names: <Z>/Test/Sitka is the zone Test/Juneau"},
      {"a link of the tz database",
       [&](const fs::path& z) {
         writeWhole((z / "Test/Juneau").string(), sitka);
         writeWhole((z / "Test/Sitka").string(), sitka);
         writeWhole((z / "tzdata.zi").string(), "# version test\nZ Test/Juneau 15 - LMT\nL Test/Juneau Test/Sitka\n");
       },
       "not the zone the text names: <Z>/Test/Sitka is the zone Test/Juneau"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = dir_ / ("case" + std::to_string(n++));
    const fs::path zoneinfo = root / "zoneinfo";
    fs::create_directories(zoneinfo / "Test");
    c.make(zoneinfo);
    fs::create_directories(root / "countries" / "Alaska");
    const std::string text = (root / "countries/Alaska/z1.txt").string();
    writeWhole((root / "countries/Alaska/lonlat.txt").string(), "Sitka@Sitka@09h01'19.41\" W@ 57d03'11.34\" N@1@\r\n");
    writeWhole(text, kZone);
    std::string report;
    int failed = -1;
    EXPECT_EQ(carryDateLineMeanTimes((root / "countries").string(), zoneinfo.string(), report, &failed), 0);
    EXPECT_EQ(failed, 1) << report;
    std::string reason = c.reason;
    reason.replace(reason.find("<Z>"), 3, zoneinfo.string());
    EXPECT_EQ(report, text + ": " + reason + "\n");
    EXPECT_EQ(readWhole(text), kZone);
  }
}

// The build step with a tz database whose America folder is empty: it stops
// with the zone text's reason and makes no place file.
TEST_F(DateLineMeanTime, TheBuildStepRefusesAnEmptyZoneFolder) {
  namespace fs = std::filesystem;
  fs::create_directories(dir_ / "zoneinfo" / "America");
  fs::create_directories(dir_ / "countries" / "Alaska");
  writeWhole(path("countries/Alaska/name.txt"), "Alaska");
  writeWhole(path("countries/Alaska/lonlat.txt"), "Sitka@Sitka@09h01'19.41\" W@ 57d03'11.34\" N@1@\r\n");
  std::string zone = kZone;
  for (size_t at; (at = zone.find("Test/")) != std::string::npos;) zone.replace(at, 5, "America/");
  writeWhole(path("countries/Alaska/z1.txt"), zone);
  const std::string command = std::string("'") + KORVANTA_BIN_DIR + "/korvantatools_build' places '" +
                              path("countries") + "' '" + path("rebuild.log") + "' '" + path("zoneinfo") + "' 2>&1";
  FILE* run = ::popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string said;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, run)) said += buffer;
  const int status = ::pclose(run);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << said;
  EXPECT_NE(said.find(path("countries/Alaska/z1.txt") + ": the zone America/Sitka is missing from the tz database: " +
                      path("zoneinfo") + "/America/Sitka: No such file or directory\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("1 zone texts of " + path("countries") + " could not be mended; nothing was rebuilt"),
            std::string::npos)
      << said;
  EXPECT_FALSE(fs::exists(dir_ / "countries" / "dircountries.kvt"));
  EXPECT_FALSE(fs::exists(dir_ / "countries" / "Alaska" / "lonlat.kvt"));
}
