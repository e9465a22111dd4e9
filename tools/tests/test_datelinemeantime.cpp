// The mean times across the date line that the build gives the zone texts,
// from a small compiled zone written here: a place east of the date line
// that kept the Asian date (UT+14:58:47) until 1867, then its American mean
// time, then a standard time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/tests/tempfolder.h"
#include "tools/datelinemeantime.h"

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
constexpr int64_t k1900 = -2188958400;  // 1900-08-20 20:00 UT, 12:00 at UT-8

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
