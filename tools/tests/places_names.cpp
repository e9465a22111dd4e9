// Place names of the built place files found as the user types them, in
// small letters, in capitals or without their accents, whatever language the
// user runs in. CTest runs these also under LANG and LC_ALL tr_TR.UTF-8,
// sv_SE.UTF-8 and nb_NO.UTF-8 (tools/CMakeLists.txt), where the language's
// own order tells I from i, or makes letters of their own of o with
// diaeresis and o with stroke.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "documents/citylookup.h"
#include "documents/textimport.h"
#include "engine/ephemerisbinding.h"
#include "foundation/recordcodec.h"

namespace {

namespace fs = std::filesystem;

// The program takes its locale from the environment, as these runs do.
class InTheUsersLanguage : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    const char* now = std::setlocale(LC_ALL, nullptr);
    before_ = now ? now : "C";
    std::setlocale(LC_ALL, "");
  }
  void TearDown() override {
    std::setlocale(LC_ALL, before_.c_str());
    PrivateWorld::TearDown();
  }
  static std::string countries() { return std::string(KORVANTA_BIN_DIR) + "/countries"; }

 private:
  std::string before_;
};

}  // namespace

TEST_F(InTheUsersLanguage, TheLookupFindsCitiesIgnoringCaseAndAccents) {
  const struct {
    const char *country, *city, *found;
  } cases[] = {
      {"Turkiye", "istanbul", "Istanbul"}, {"Turkiye", "izmir", "Izmir"},
      {"Turkiye", "IZMIR", "Izmir"},       {"TURKIYE", "Izmir", "Izmir"},
      {"T\xFCrkiye", "istanbul", "Istanbul"}, {"T\xFCrkiye", "IZMIR", "Izmir"},
      {"t\xDCRK\xCDYE", "izmir", "Izmir"},
      {"Sweden", "malmo", "Malm\xF6"},     {"Sweden", "MALMO", "Malm\xF6"},
      {"Norway", "tromso", "Troms\xF8"},   {"norway", "Troms\xD8", "Troms\xF8"},
  };
  const char* language = std::getenv("LC_ALL");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " / " + c.city + " under " + (language ? language : "(none)"));
    char country[60], state[60] = "", county[31] = "", city[35], lon[50], lat[50], date[50] = "", feedback[300];
    std::strcpy(country, c.country);
    std::strcpy(city, c.city);
    int16_t zone = 0;
    EXPECT_TRUE(lookUpCity(country, sizeof country, state, sizeof state, county, sizeof county, city, sizeof city,
                           lon, sizeof lon, lat, sizeof lat, date, sizeof date, feedback, sizeof feedback,
                           countries().c_str(), "USA", "Alabama", zone, false))
        << feedback;
    EXPECT_STREQ(city, c.found) << feedback;
    EXPECT_NE(std::string(feedback).find("Ok, city found."), std::string::npos) << feedback;
  }
}

// The text import looks the places up as New horoscope does: all four
// Turkish lines become charts.
TEST_F(InTheUsersLanguage, TheTextImportKeepsEveryLine) {
  setProgramDirectory(KORVANTA_BIN_DIR);
  std::unique_ptr<Options> options = makeDefaultOptions();
  ASSERT_NE(options, nullptr);
  options->ephemerisAccuracy = EPHEMERIS_LOW;
  options->binaryEphemerisPath[0] = 0;
  copyBounded(options->countriesDirectory, countries().c_str(), sizeof options->countriesDirectory);
  Options* holder = options.get();
  const fs::path target = root / "charts";
  fs::create_directory(target);
  const std::string input = (root / "in.txt").string(), log = (root / "import.log").string();
  writeWhole(input,
             "Kaya;Ali;M;1980-05-17 14:30:00 GD;istanbul;;;Turkiye;;;;\r\n"
             "Kaya;Ayse;F;1981-06-18 09:15:00 GD;izmir;;;Turkiye;;;;\r\n"
             "Kaya;Can;M;1982-07-19 20:45:00 GD;IZMIR;;;TURKIYE;;;;\r\n"
             "Kaya;Deniz;F;1983-08-20 06:00:00 GD;Istanbul;;;TURKIYE;;;;\r\n");
  const bool all = importHoroscopesFromText(input, target.string(), log, ";", nullptr, &holder, false);
  unloadEphemerisLibrary();
  EXPECT_TRUE(all) << readWhole(log);
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(target)) written.push_back(e.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Kaya_Ali0.xml", "Kaya_Ayse0.xml", "Kaya_Can0.xml",
                                               "Kaya_Deniz0.xml"}))
      << readWhole(log);
}
