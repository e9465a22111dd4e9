// Every zone text the build's date-line step changed in the built countries
// tree, checked against the tz database it was built with: the carried mean
// time is the zone's first offset up to its first transition, the rest of
// the text is the public text's, and every city decided on its own side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/datelinemeantime.h"
#include "tools/textforms.h"

namespace {

namespace fs = std::filesystem;

constexpr double kHalfDay = 12 * 3600;

std::vector<std::string> lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// The Julian day of a moment of the tz database at `offset` seconds east.
long double legalDay(int64_t ut, int32_t offset) { return 2440587.5L + static_cast<long double>(ut + offset) / 86400.0L; }

struct City {
  std::string name;
  double longitude;  // seconds of time east
  int zone;
};

std::vector<City> cities(const fs::path& folder) {
  std::vector<City> out;
  for (const std::string& line : lines(folder / "lonlat.txt")) {
    Ville v;
    if (villeFromTextLine(&v, line.c_str())) out.push_back({v.city, static_cast<double>(v.longitude) * 3600.0, v.timezone});
  }
  return out;
}

std::string zoneName(const RegimeHoraire& r) {
  const std::string comment(r.comment, strnlen(r.comment, sizeof r.comment));
  return comment.substr(0, comment.find(' '));
}

}  // namespace

TEST(BuiltPlaceTexts, EveryMeanTimeAcrossTheDateLineIsTheTzDatabases) {
  const fs::path built = fs::path(KORVANTA_BIN_DIR) / "countries";
  const fs::path source = fs::path(KORVANTA_DATA_DIR) / "places" / "countries";
  std::map<std::string, int> carriedCities;
  for (const auto& entry : fs::recursive_directory_iterator(built)) {
    if (!entry.is_directory() || !fs::exists(entry.path() / "lonlat.txt")) continue;
    const fs::path folder = entry.path();
    const fs::path original = source / folder.lexically_relative(built);
    const std::vector<City> now = cities(folder), before = cities(original);
    ASSERT_EQ(now.size(), before.size()) << folder;
    for (size_t i = 0; i < now.size(); ++i) {
      SCOPED_TRACE(folder.string() + ": " + now[i].name);
      ASSERT_EQ(now[i].name, before[i].name);
      const std::vector<std::string> text = lines(folder / ("z" + std::to_string(now[i].zone) + ".txt"));
      const std::vector<std::string> was = lines(original / ("z" + std::to_string(before[i].zone) + ".txt"));
      if (text.empty() || was.empty()) continue;
      RegimeHoraire first, firstWas;
      ASSERT_TRUE(regimeHoraireFromTextLine(&first, text[0].c_str()));
      ASSERT_TRUE(regimeHoraireFromTextLine(&firstWas, was[0].c_str()));
      if (firstWas.correction != RegimeHoraire::kLocalMeanTime) {
        EXPECT_EQ(text, was);
        continue;
      }
      const std::string name = zoneName(firstWas);
      const auto periods = readZonePeriods(std::string(KORVANTA_ZONEINFO_DIR) + "/" + name);
      ASSERT_TRUE(periods && periods->size() > 1) << name;
      const ZonePeriod& lmt = periods->front();
      ASSERT_EQ(lmt.abbreviation, "LMT") << name;
      const bool far = std::fabs(lmt.offset - now[i].longitude) > kHalfDay;
      if (!far) {
        EXPECT_EQ(text, was) << "a city within 12 hours of " << name << " keeps its own mean time";
        continue;
      }
      // The city takes the zone's first offset up to its first transition.
      EXPECT_EQ(zoneName(first), name);
      EXPECT_NEAR(static_cast<double>(first.correction), -lmt.offset / 3600.0, 0.5 / 3600.0) << text[0];
      EXPECT_NEAR(static_cast<double>(first.end.jdUT() - legalDay(*lmt.untilUt, lmt.offset)) * 86400.0, 0.0, 0.5)
          << text[0];
      EXPECT_EQ(first.start.jdUT(), firstWas.start.jdUT()) << text[0];
      // Then what is left of the text's mean time (the city's own, after a
      // second mean time of the tz database), then the public text.
      size_t at = 1;
      while (at < text.size()) {
        RegimeHoraire r;
        ASSERT_TRUE(regimeHoraireFromTextLine(&r, text[at].c_str()));
        if (r.start.jdUT() >= firstWas.end.jdUT()) break;
        ++at;
      }
      RegimeHoraire last;
      ASSERT_TRUE(regimeHoraireFromTextLine(&last, text[at - 1].c_str()));
      EXPECT_EQ(last.end.jdUT(), firstWas.end.jdUT()) << text[at - 1];
      EXPECT_EQ(std::vector<std::string>(text.begin() + static_cast<long>(at), text.end()),
                std::vector<std::string>(was.begin() + 1, was.end()));
      ++carriedCities[name];
    }
  }
  // Alaska, the Philippines, Samoa, Tonga, Wallis, the Chatham Islands and
  // the cities of the Anadyr zone west of 180 degrees among them.
  for (const char* zone : {"America/Sitka", "America/Juneau", "America/Anchorage", "America/Nome", "Asia/Manila",
                           "Pacific/Apia", "Pacific/Tongatapu", "Pacific/Wallis", "Pacific/Chatham", "Asia/Anadyr"})
    EXPECT_GT(carriedCities[zone], 0) << zone;
}
