// The three scripts of the default Interpretation menu, run by the script
// runner on horoscope files made with the default options: each writes its
// report with no error, and the signs, houses, aspects, yogas and solar
// return it names are those of the engine's own charts, each followed by its
// passage of the default interpretation files. The scripts and the texts are
// read where the build takes them from (the program folder's sources).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "documents/horoscopefile.h"
#include "documents/horoscopexml.h"
#include "documents/interpretation.h"
#include "documents/scriptmenu.h"
#include "engine/ephemerisbinding.h"
#include "engine/hinduaspects.h"
#include "engine/houses.h"
#include "engine/riseset.h"
#include "engine/vedictables.h"
#include "platform/filedialogs.h"
#include "platform/notice.h"
#include "platform/programdir.h"
#include "scripting/tests/scriptworld.h"

#ifndef KORVANTA_HAVE_MEDEPH
#define KORVANTA_HAVE_MEDEPH 0
#endif
#ifndef KORVANTA_HAVE_EXACTEPH
#define KORVANTA_HAVE_EXACTEPH 0
#endif

namespace fs = std::filesystem;

namespace {

const fs::path kProgramFolder = KORVANTA_PROGRAM_FOLDER_SOURCES;

const char* const kSigns[12] = {"Aries", "Taurus",      "Gemini",    "Cancer",   "Leo",      "Virgo",
                                "Libra", "Scorpio",     "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
// The bodies the horoscope interpretation goes through, with their names.
const std::pair<int, const char*> kBodies[] = {{0, "Sun"},     {1, "Moon"},    {2, "Mercury"}, {3, "Venus"},
                                               {4, "Mars"},    {5, "Jupiter"}, {6, "Saturn"},  {9, "Rahu"},
                                               {10, "Ketu"},   {11, "Uranus"}, {12, "Neptune"}, {13, "Pluto"}};

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The passages of an interpretation file by anchor identifier, read with a
// plain scan of its <a name="ID">TITLE</a> anchors; a repeated identifier is
// kept under "#repeated".
std::map<std::string, std::string> passagesOf(const fs::path& file) {
  const std::string text = readWhole(file);
  std::map<std::string, std::string> passages;
  const std::string open = "<a name=\"";
  size_t at = text.find(open);
  while (at != std::string::npos) {
    const size_t idEnd = text.find('"', at + open.size());
    const size_t anchorEnd = text.find("</a>", idEnd);
    if (idEnd == std::string::npos || anchorEnd == std::string::npos) break;
    const std::string id = text.substr(at + open.size(), idEnd - at - open.size());
    const size_t next = text.find(open, anchorEnd);
    const std::string passage = text.substr(anchorEnd + 4, next == std::string::npos ? std::string::npos
                                                                                      : next - anchorEnd - 4);
    if (!passages.emplace(id, passage).second) passages["#repeated"] += id + " ";
    at = next;
  }
  return passages;
}

std::string ordinal(int n) {
  return n == 1 ? "1st" : n == 2 ? "2nd" : n == 3 ? "3rd" : std::to_string(n) + "th";
}

// The yogas a chart has by the classical rules on the rasi signs of the fixed
// zodiac, in the order the scan reports them.
std::vector<std::string> yogasByRule(const CarteduCiel& chart) {
  auto sign = [&](int body) { return int{chart.subs[body][0]}; };
  auto distance = [&](int from, int to) { return (sign(to) - sign(from) + 12) % 12 + 1; };
  auto kendra = [](int d) { return d == 1 || d == 4 || d == 7 || d == 10; };
  std::vector<std::string> yogas;
  if (kendra(distance(1, 5))) yogas.push_back("Gaja Kesari");
  if (sign(0) == sign(2)) yogas.push_back("Budha-Aditya");
  if (sign(1) == sign(4)) yogas.push_back("Chandra-Mangala");
  const struct {
    int body;
    const char* name;
    std::set<int> strong;  // own signs and exaltation
  } great[] = {{4, "Ruchaka", {0, 7, 9}}, {2, "Bhadra", {2, 5}}, {5, "Hamsa", {8, 11, 3}},
               {3, "Malavya", {1, 6, 11}}, {6, "Sasa", {9, 10, 6}}};
  for (const auto& g : great)
    if (g.strong.count(sign(g.body)) && kendra(distance(7, g.body))) yogas.push_back(g.name);
  bool alone = true;
  for (int body = 2; body <= 6; ++body)
    if (distance(1, body) == 2 || distance(1, body) == 12) alone = false;
  if (alone) yogas.push_back("Kemadruma");
  return yogas;
}

// The lines of a text that hold `part` after something, whole, or only up to
// `part` when `cut`.
std::vector<std::string> linesWith(const std::string& text, const std::string& part, bool cut = false) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(part);
    if (at != std::string::npos && at > 0) found.push_back(cut ? line.substr(0, at) : line);
  }
  return found;
}

// The year now in UTC, to which the solar return script counts the age.
int yearNowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return utc.tm_year + 1900;
}

// The engine's sidereal return of a natal chart for the age it reaches this
// year, found with the chart's own zero date and the given ephemeris.
bool engineReturnOfThisYear(const CarteduCiel& natal, signed char accuracy, const char* binaryPath,
                            mydatehour& moment) {
  const int age = yearNowUtc() - natal.birthdatehourut.year();
  return solarReturn(natal.birthdatehourut, moment, natal.zerodate.jdET(), age, false, accuracy, binaryPath);
}

// The moment of a solar return report's "Return moment: ... UT" line.
::testing::AssertionResult returnMomentOf(const std::string& report, mydatehour& moment) {
  const std::string mark = "Return moment: ";
  const size_t at = report.find(mark);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "no return moment in\n" << report;
  const size_t start = at + mark.size();
  const std::string text = report.substr(start, report.find(" UT\n", start) - start);
  if (!moment.setFromText(text.c_str())) return ::testing::AssertionFailure() << "not a date-hour: " << text;
  return ::testing::AssertionSuccess();
}

// A birth, computed with the default options into a horoscope file.
struct Birth {
  const char* name;
  const char* firstName;
  const char* dateUT;  // "year-month-day hour:minute:second"
  double longitudeHours;
  double latitudeDegrees;
  const char* city;
  const char* country;
};

// Births: the first has a Gaja Kesari yoga, the second none of the yogas
// scanned for, the third three of them, a Mahapurusha yoga among them (as
// the rules below find).
const Birth kBirths[] = {
    {"Durand", "Marie", "1990-07-14 13:30:00", 0.156586, 48.853411, "Paris", "France"},
    {"Okafor", "Ada", "1980-09-11 08:20:00", 0.226667, 6.455027, "Lagos", "Nigeria"},
    {"Adeyemi", "Tunde", "1980-11-11 08:20:00", 0.226667, 6.455027, "Lagos", "Nigeria"},
    {"Rao", "Vikram", "1962-02-05 06:40:00", 5.153333, 12.971599, "Bangalore", "India"},
};

class DefaultScripts : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    if (!KORVANTA_HAVE_MEDEPH) GTEST_SKIP() << "the medium-accuracy ephemeris is not part of this build";
    noticing = std::make_unique<notice::ScopedNotices>(notices);
    dialogs = std::make_unique<filedialogs::ScopedFileDialogs>(recorded);
    // The interpretation list of a program whose folder holds the sources'
    // texts; the ephemeris libraries are those of the build.
    setProgramDirectory(kProgramFolder.string());
    InterpretationListHolder list = std::make_unique<MemTabInterpretation_File>();
    makeDefaultInterpretationList(&list);
    ASSERT_EQ(list->getCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(list->at(i)->state, kInterpretationBuildIndex) << list->at(i)->path;
    ASSERT_TRUE(list->saveToFile((root / "private" / kInterpretationListFileName).c_str(), true, false));
    setProgramDirectory(KORVANTA_BIN_DIR);
    // The default options, with the scripts of the sources.
    std::snprintf(options->scriptDirectory, sizeof options->scriptDirectory, "%s",
                  (kProgramFolder / "TCLTKscript").c_str());
    ASSERT_TRUE(saveOptions(options.get()));
    // The default script menu.
    const std::string menuPath = (root / "private" / kScriptMenuFileName).string();
    ASSERT_TRUE(writeDefaultScriptMenu(menuPath.c_str()));
    ASSERT_TRUE(readScriptMenu(&menu, menuPath.c_str()));
    startOrFail();
  }
  void TearDown() override {
    unloadEphemerisLibrary();
    setProgramDirectory("");
    dialogs.reset();
    noticing.reset();
    ScriptWorld::TearDown();
  }

  // The chart of a birth computed with the options, saved as a horoscope file,
  // and the chart read back from that file (what the scripts read). A chart
  // saved before the options changed keeps its own zero date and accuracy:
  // `zeroDate` and `accuracy`, when given, stand for those (the high
  // accuracy with the JPL file of the public data). A chart computed for a
  // date its ephemeris lacks is saved as it is, without its places, when
  // `placesKnown` is false.
  std::string chartFile(const Birth& b, CarteduCiel& readBack, const mydatehour* zeroDate = nullptr,
                        std::optional<signed char> accuracy = std::nullopt, bool placesKnown = true) {
    CarteduCiel chart;
    std::snprintf(chart.person.lastname, sizeof chart.person.lastname, "%s", b.name);
    std::snprintf(chart.person.firstname, sizeof chart.person.firstname, "%s", b.firstName);
    std::snprintf(chart.birthplace.city, sizeof chart.birthplace.city, "%s", b.city);
    std::snprintf(chart.country, sizeof chart.country, "%s", b.country);
    chart.birthdatehourut.setFromText(b.dateUT);
    chart.birthplace.longitude = b.longitudeHours;
    chart.birthplace.latitude = b.latitudeDegrees;
    const signed char houses = static_cast<signed char>(options->astro.houseSystem);
    const bool jpl = accuracy == EPHEMERIS_HIGH;
    const bool computed =
        CarteduCiel::Compute(&chart, 0, zeroDate ? zeroDate : &options->astro.zeroDate, &houses,
                             accuracy.value_or(static_cast<signed char>(options->ephemerisAccuracy)),
                             jpl ? KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405" : options->binaryEphemerisPath,
                             options->chutes);
    EXPECT_EQ(computed, placesKnown);
    const std::string path = (root / (std::string(b.name) + ".xml")).string();
    const mystring xml = horoscopeToXml(chart);
    writeWhole(path, std::string(xml.getText(), static_cast<size_t>(xml.getLength())));
    EXPECT_TRUE(loadHoroscopeFile(path.c_str(), &readBack, nullptr, false));
    return path;
  }

  // Runs the script of the menu entry at that position, the horoscope file
  // chosen in the dialog the script opens (cancelled with an empty path).
  bool runEntry(int position, const std::string& horoscope) {
    const script_tcl_tk* entry = nullptr;
    for (uint32_t i = 0; i < menu->getCount(); ++i)
      if (menu->at(i)->menuPosition == position) entry = menu->at(i);
    if (!entry || !entry->tcl) {
      ADD_FAILURE() << "no Tcl entry at " << position;
      return false;
    }
    recorded.clear();
    if (horoscope.empty())
      recorded.queueCancelled();
    else
      recorded.queueChosen({horoscope});
    freshTexts();
    scriptPath = (fs::path(options->scriptDirectory) / entry->fileName).string();
    const bool ran = runTclScript(scriptPath.c_str(), &mainInterp, &errorText, &outputText, &owner);
    EXPECT_EQ(recorded.requests().size(), 1u) << scriptPath;
    return ran;
  }

  // The run went through: an output, no error, every passage found.
  void expectCleanRun(bool ran) {
    EXPECT_TRUE(ran) << errors();
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(output().find("(No passage"), std::string::npos) << output();
    EXPECT_TRUE(messages.messages().empty());
  }

  // The entry of interpretation file position + 1 in the private list; and
  // the list saved with `entry` in its place.
  Interpretation_File listedEntry(int position) {
    MemTabInterpretation_File list;
    EXPECT_TRUE(list.loadFromFile(listPath().c_str()));
    return list.getCount() > static_cast<uint32_t>(position) ? *list.at(static_cast<uint32_t>(position))
                                                             : Interpretation_File{};
  }
  void listEntry(int position, const Interpretation_File& entry) {
    MemTabInterpretation_File list;
    ASSERT_TRUE(list.loadFromFile(listPath().c_str()));
    ASSERT_TRUE(list.setValue(static_cast<uint32_t>(position), entry));
    ASSERT_TRUE(list.saveToFile(listPath().c_str(), true, false));
  }
  std::string listPath() const { return (root / "private" / kInterpretationListFileName).string(); }

  std::map<std::string, std::string> passages(int file) const {
    return passagesOf(kProgramFolder / "txtinterpretation/us" / ("inter_us" + std::to_string(file) + ".txt"));
  }

  ScriptMenuHolder menu;
  filedialogs::RecordingFileDialogs recorded;
  std::unique_ptr<filedialogs::ScopedFileDialogs> dialogs;
  notice::RecordingNotices notices;
  std::unique_ptr<notice::ScopedNotices> noticing;
};

// Every passage the scripts can ask for is in its file, once, in plain ASCII
// (safe in any code page the texts are shown in).
TEST(DefaultInterpretationTexts, HoldEveryPassageTheScriptsAskFor) {
  std::vector<std::pair<int, std::string>> wanted;
  std::vector<std::string> bodies;
  for (const auto& [number, name] : kBodies) bodies.push_back(name);
  for (const char* point : {"Ascendant", "Midheaven"})
    for (const char* sign : kSigns) wanted.push_back({1, std::string(point) + "_in_" + sign});
  for (const std::string& body : bodies) {
    for (const char* sign : kSigns) wanted.push_back({1, body + "_in_" + sign});
    for (int house = 1; house <= 12; ++house) wanted.push_back({1, body + "_house_" + std::to_string(house)});
    for (const std::string& other : bodies)
      if (other != body) wanted.push_back({1, body + "_aspects_" + other});
  }
  for (const char* yoga : {"Gaja_Kesari", "Budha_Aditya", "Chandra_Mangala", "Ruchaka", "Bhadra", "Hamsa",
                           "Malavya", "Sasa", "Kemadruma"})
    wanted.push_back({2, yoga});
  for (const char* sign : kSigns) wanted.push_back({3, std::string("rs_Ascendant_in_") + sign});
  for (int house = 1; house <= 12; ++house) {
    wanted.push_back({3, "rs_Sun_house_" + std::to_string(house)});
    wanted.push_back({3, "rs_Moon_house_" + std::to_string(house)});
  }
  std::map<std::string, std::string> files[4];
  for (int file = 1; file <= 3; ++file) {
    const fs::path path = kProgramFolder / "txtinterpretation/us" / ("inter_us" + std::to_string(file) + ".txt");
    files[file] = passagesOf(path);
    EXPECT_EQ(files[file].count("#repeated"), 0u) << files[file]["#repeated"];
    const std::string text = readWhole(path);
    for (unsigned char c : text) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << path << " " << int{c};
  }
  std::map<int, size_t> perFile;
  for (const auto& [file, id] : wanted) {
    ++perFile[file];
    const auto found = files[file].find(id);
    ASSERT_NE(found, files[file].end()) << "file " << file << ": " << id;
    // One to three sentences.
    const std::string& text = found->second;
    const size_t sentences = std::count(text.begin(), text.end(), '.');
    EXPECT_GE(sentences, 1u) << id;
    EXPECT_LE(sentences, 3u) << id << ": " << text;
  }
  // No passage that no script asks for.
  for (int file = 1; file <= 3; ++file) EXPECT_EQ(files[file].size(), perFile[file]) << file;
}

// Each default menu item ends at once, with a line saying so, when the user
// cancels the horoscope the script asks for.
TEST_F(DefaultScripts, ACancelledChoiceEndsEachScriptPolitely) {
  const std::pair<int, const char*> cases[] = {
      {0, "No horoscope was chosen: nothing to interpret.\n"},
      {1, "No horoscope was chosen: nothing to scan.\n"},
      {2, "No horoscope was chosen: no solar return to interpret.\n"},
  };
  for (const auto& [position, line] : cases) {
    SCOPED_TRACE(position);
    expectCleanRun(runEntry(position, ""));
    EXPECT_EQ(output(), line);
  }
}

// The interpretation of a horoscope: its birth data, then each body's sign,
// house and Hindu aspects as the engine gives them, each with its passage.
TEST_F(DefaultScripts, InterpretationNamesTheChartsSignsHousesAndAspects) {
  const std::map<std::string, std::string> texts = passages(1);
  const std::unique_ptr<HinduAspectList> aspects = defaultHinduAspects();
  for (const Birth& birth : kBirths) {
    SCOPED_TRACE(birth.name);
    CarteduCiel chart;
    const std::string file = chartFile(birth, chart);
    expectCleanRun(runEntry(0, file));
    const std::string out = output();
    EXPECT_EQ(out.rfind(std::string("Interpretation of the horoscope of ") + birth.firstName + " " + birth.name, 0), 0u)
        << out.substr(0, 300);
    EXPECT_NE(out.find(std::string("Born: ") + chart.birthdatehourut.toText().getText() + " UT\n"), std::string::npos);
    EXPECT_NE(out.find(std::string("Place: ") + birth.city + ", " + birth.country + "\n"), std::string::npos);

    const bool opposite = !options->astro.signsAndHousesSameDirection;
    const bool centres = options->astro.houseCentreOnCusp;
    for (const auto& [number, key] : {std::pair<int, std::string>{7, "Ascendant"}, {8, "Midheaven"}}) {
      const std::string sign = kSigns[chart.subs[number][0]];
      EXPECT_NE(out.find("\n" + key + " in " + sign + " ("), std::string::npos) << key;
      EXPECT_NE(out.find(texts.at(key + "_in_" + sign)), std::string::npos) << key;
    }
    std::vector<std::string> wantedAspects;
    for (const auto& [number, name] : kBodies) {
      const std::string key = name;
      const std::string sign = kSigns[chart.subs[number][0]];
      int8_t house = 0;
      ASSERT_TRUE(houseOfBody(number, &chart, house, opposite, centres));
      const std::string signLine = "\n" + key + " in " + sign + " (";
      const std::string houseLine = "\n" + key + " in the " + ordinal(house) + " house\n";
      EXPECT_NE(out.find(signLine), std::string::npos) << signLine;
      EXPECT_NE(out.find(houseLine + texts.at(key + "_house_" + std::to_string(house))), std::string::npos)
          << houseLine;
      EXPECT_NE(out.find(texts.at(key + "_in_" + sign)), std::string::npos) << key << " in " << sign;
      for (const auto& [other, otherName] : kBodies)
        if (other != number && hinduAspectOnPlanet(other, number, &chart, &chart, false, aspects.get(), nullptr))
          wantedAspects.push_back(key + " aspects " + otherName + " (" +
                                  ordinal((chart.subs[other][0] - chart.subs[number][0] + 12) % 12 + 1) +
                                  " sign from " + key + ")");
    }
    // Every aspect the engine finds, and no other, each with its passage.
    EXPECT_EQ(linesWith(out, " sign from "), wantedAspects) << out;
    EXPECT_FALSE(wantedAspects.empty());
    for (const std::string& a : wantedAspects) {
      std::istringstream words(a);
      std::string from, verb, to;
      words >> from >> verb >> to;
      const std::string id = from + "_aspects_" + to;
      EXPECT_NE(out.find(texts.at(id)), std::string::npos) << id;
    }
  }
}

// The yoga scan reports the yogas the classical rules find in the chart, with
// their planets and passages, and says so when there is none.
TEST_F(DefaultScripts, YogaScanFindsWhatTheRulesFind) {
  const std::map<std::string, std::string> texts = passages(2);
  bool sawGajaKesari = false;
  bool sawNone = false;
  for (const Birth& birth : kBirths) {
    SCOPED_TRACE(birth.name);
    CarteduCiel chart;
    const std::string file = chartFile(birth, chart);
    const std::vector<std::string> wanted = yogasByRule(chart);
    expectCleanRun(runEntry(1, file));
    const std::string out = output();
    std::vector<std::string> found = linesWith(out, " yoga: ", true);
    EXPECT_EQ(found, wanted) << out;
    for (const std::string& yoga : wanted) {
      std::string id = yoga;
      for (char& c : id)
        if (c == ' ' || c == '-') c = '_';
      EXPECT_NE(out.find(texts.at(id)), std::string::npos) << yoga;
    }
    if (wanted.empty()) {
      sawNone = true;
      EXPECT_NE(out.find("None of the yogas tested was found in this horoscope.\n"), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find("Yogas found: " + std::to_string(wanted.size()) + ".\n"), std::string::npos) << out;
    }
    if (std::find(wanted.begin(), wanted.end(), "Gaja Kesari") != wanted.end()) {
      sawGajaKesari = true;
      // Jupiter and the Moon, in their signs, make it.
      const std::string line = "Gaja Kesari yoga: Jupiter in " + std::string(kSigns[chart.subs[5][0]]) + ", the ";
      EXPECT_NE(out.find(line), std::string::npos) << out;
      EXPECT_NE(out.find(std::string(" sign from the Moon in ") + kSigns[chart.subs[1][0]] + ".\n"), std::string::npos);
    }
  }
  EXPECT_TRUE(sawGajaKesari);
  EXPECT_TRUE(sawNone);
}

// The sidereal solar return of this year at the birth place: the moment the
// engine finds (the script's search goes finer), the Sun back on its natal
// longitude in the fixed zodiac, the return chart's ascendant sign and the
// houses of its Sun and Moon.
TEST_F(DefaultScripts, SolarReturnIsTheEnginesReturnOfThisYear) {
  const std::map<std::string, std::string> texts = passages(3);
  const bool opposite = !options->astro.signsAndHousesSameDirection;
  const bool centres = options->astro.houseCentreOnCusp;
  const signed char accuracy = static_cast<signed char>(options->ephemerisAccuracy);
  const signed char houses = static_cast<signed char>(options->astro.houseSystem);
  for (const Birth& birth : kBirths) {
    SCOPED_TRACE(birth.name);
    CarteduCiel natal;
    const std::string file = chartFile(birth, natal);
    const int age = yearNowUtc() - natal.birthdatehourut.year();
    mydatehour engineMoment;
    ASSERT_TRUE(engineReturnOfThisYear(natal, accuracy, options->binaryEphemerisPath, engineMoment));

    expectCleanRun(runEntry(2, file));
    const std::string out = output();
    EXPECT_NE(out.find("Return for the age of " + std::to_string(age) + ", at the birth place"), std::string::npos)
        << out;
    // The return chart at the moment the script found, at the birth place.
    CarteduCiel back;
    ASSERT_TRUE(returnMomentOf(out, back.birthdatehourut));
    EXPECT_NEAR(static_cast<double>(back.birthdatehourut.jdUT() - engineMoment.jdUT()) * 86400, 0, 30);
    back.birthplace.longitude = natal.birthplace.longitude;
    back.birthplace.latitude = natal.birthplace.latitude;
    ASSERT_TRUE(CarteduCiel::Compute(&back, 0, &options->astro.zeroDate, &houses, accuracy,
                                     options->binaryEphemerisPath, options->chutes));
    EXPECT_NEAR(static_cast<double>(back.fixgeoplanetpositions[0].longitude),
                static_cast<double>(natal.fixgeoplanetpositions[0].longitude), 1e-5);

    const std::string asc = kSigns[back.subs[7][0]];
    EXPECT_NE(out.find("Ascendant of the return in " + asc + "\n" + texts.at("rs_Ascendant_in_" + asc)),
              std::string::npos)
        << out;
    for (const auto& [body, key] : {std::pair<int, std::string>{0, "Sun"}, {1, "Moon"}}) {
      int8_t house = 0;
      ASSERT_TRUE(houseOfBody(body, &back, house, opposite, centres));
      const std::string line = key + " of the return in " + kSigns[back.subs[body][0]] + ", in the " +
                               ordinal(house) + " house\n";
      EXPECT_NE(out.find(line + texts.at("rs_" + key + "_house_" + std::to_string(house))), std::string::npos)
          << line << out;
    }
  }
}

// A horoscope file saved before the options changed their zero date (or the
// ephemeris): the return is still the moment the Sun comes back to its natal
// longitude, the one the engine finds with the chart's own zero date (the
// moment hardly depends on the zero date while one zodiac is kept), and the
// natal Sun the script shows is the one its return charts come back to.
TEST_F(DefaultScripts, SolarReturnOfAChartSavedWithOtherSettingsIsTheSameMoment) {
  const signed char accuracy = static_cast<signed char>(options->ephemerisAccuracy);
  const signed char houses = static_cast<signed char>(options->astro.houseSystem);
  mydatehour fagan, raman;
  ASSERT_TRUE(fagan.setFields(222, 3, 13, 15, 19, 32.89L, true));
  ASSERT_TRUE(raman.setFields(390, 3, 21, 0, 0, 0, true));
  const struct {
    const char* what;
    const Birth& birth;
    const mydatehour* zeroDate;
    signed char accuracy;
  } cases[] = {
      {"Fagan-Bradley zero date", kBirths[1], &fagan, accuracy},
      {"Raman zero date, low accuracy", kBirths[3], &raman, EPHEMERIS_LOW},
      // The low-accuracy Sun of this birth is 4.7" behind the medium one.
      {"the options' zero date, low accuracy", kBirths[0], &options->astro.zeroDate, EPHEMERIS_LOW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CarteduCiel natal;
    const std::string file = chartFile(c.birth, natal, c.zeroDate, c.accuracy);
    ASSERT_EQ(natal.zerodate.jdET(), c.zeroDate->jdET());
    mydatehour engineMoment;
    ASSERT_TRUE(engineReturnOfThisYear(natal, accuracy, options->binaryEphemerisPath, engineMoment));

    expectCleanRun(runEntry(2, file));
    const std::string out = output();
    CarteduCiel back;
    ASSERT_TRUE(returnMomentOf(out, back.birthdatehourut));
    EXPECT_NEAR(static_cast<double>(back.birthdatehourut.jdUT() - engineMoment.jdUT()) * 86400, 0, 30) << out;

    // The return chart, as the script computes it, has the Sun the script
    // names as natal (shown to a hundredth of a second of arc).
    back.birthplace.longitude = natal.birthplace.longitude;
    back.birthplace.latitude = natal.birthplace.latitude;
    ASSERT_TRUE(CarteduCiel::Compute(&back, 0, &options->astro.zeroDate, &houses, accuracy,
                                     options->binaryEphemerisPath, options->chutes));
    const size_t sunAt = out.find("Natal Sun: ");
    ASSERT_NE(sunAt, std::string::npos) << out;
    int degrees = 0, minutes = 0;
    double seconds = 0;
    char signName[16] = {};
    ASSERT_EQ(std::sscanf(out.c_str() + sunAt, "Natal Sun: %dd%d'%lf\" %15s", &degrees, &minutes, &seconds, signName),
              4)
        << out;
    const int sign = static_cast<int>(std::find(std::begin(kSigns), std::end(kSigns), std::string(signName)) -
                                      std::begin(kSigns));
    ASSERT_LT(sign, 12) << signName;
    EXPECT_NEAR(sign * 30 + degrees + minutes / 60.0 + seconds / 3600,
                static_cast<double>(back.fixgeoplanetpositions[0].longitude), 1e-5)
        << out;
  }
}

// A last name that fills its field (29 characters, accents or not) still
// names the return charts, which the script computes under "SR<age> " and
// the name: the return is found as for any other name (once the charts'
// name was refused as too long and the run failed).
TEST_F(DefaultScripts, SolarReturnOfAPersonWhoseNameFillsItsField) {
  const signed char accuracy = static_cast<signed char>(options->ephemerisAccuracy);
  for (const char* name : {"Montmorency-Laval de Bourbons", "M\xE9" "ry-Ch\xE2teau de L\xE9vis-Mirepoi", "Ng"}) {
    SCOPED_TRACE(name);
    Birth birth = kBirths[0];
    birth.name = name;
    CarteduCiel natal;
    const std::string file = chartFile(birth, natal);
    ASSERT_STREQ(natal.person.lastname, name);
    mydatehour engineMoment;
    ASSERT_TRUE(engineReturnOfThisYear(natal, accuracy, options->binaryEphemerisPath, engineMoment));
    expectCleanRun(runEntry(2, file));
    mydatehour found;
    ASSERT_TRUE(returnMomentOf(output(), found));
    EXPECT_NEAR(static_cast<double>(found.jdUT() - engineMoment.jdUT()) * 86400, 0, 30) << output();
  }
}

// A birth before the JPL file the options name: the file's own natal Sun
// serves when the file has the options' zero date; with another zero date
// the script says it can find no return.
TEST_F(DefaultScripts, SolarReturnOfABirthOutsideTheOptionsEphemeris) {
  if (!KORVANTA_HAVE_EXACTEPH) GTEST_SKIP() << "the high-accuracy ephemeris is not part of this build";
  // One birth in two files (named after the person).
  const Birth before1960 = {"Ancel", "Paul", "1950-05-01 12:00:00", 0.156586, 48.853411, "Paris", "France"};
  Birth renamed = before1960;
  renamed.name = "Ancel-Fagan";
  mydatehour fagan;
  ASSERT_TRUE(fagan.setFields(222, 3, 13, 15, 19, 32.89L, true));
  CarteduCiel sameZero, otherZero;
  const std::string sameFile = chartFile(before1960, sameZero, nullptr, EPHEMERIS_MEDIUM);
  const std::string otherFile = chartFile(renamed, otherZero, &fagan, EPHEMERIS_MEDIUM);
  mydatehour engineMoment;
  ASSERT_TRUE(engineReturnOfThisYear(sameZero, EPHEMERIS_MEDIUM, nullptr, engineMoment));

  options->ephemerisAccuracy = EPHEMERIS_HIGH;
  std::snprintf(options->binaryEphemerisPath, sizeof options->binaryEphemerisPath, "%s",
                KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405");
  ASSERT_TRUE(saveOptions(options.get()));

  EXPECT_TRUE(runEntry(2, sameFile)) << errors();
  std::string out = output();
  mydatehour found;
  ASSERT_TRUE(returnMomentOf(out, found));
  EXPECT_NEAR(static_cast<double>(found.jdUT() - engineMoment.jdUT()) * 86400, 0, 30) << out;

  EXPECT_TRUE(runEntry(2, otherFile)) << errors();
  out = output();
  EXPECT_NE(out.find("The birth lies outside the ephemeris of the options and the horoscope file has another zero "
                     "date: no solar return.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Return moment: "), std::string::npos) << out;
}

// The interpretation's line of a body's house, or of its having none (the
// cusps around it undefined).
std::string houseLineOf(const CarteduCiel& chart, int body, const std::string& key, bool opposite, bool centres) {
  int8_t house = 0;
  if (!houseOfBody(body, &chart, house, opposite, centres))
    return key + " is in no house: the " + houseSystemName(chart.domification) +
           " cusps around it are undefined in this chart.\n";
  return key + " in the " + ordinal(house) + " house\n";
}

// A chart the program makes that a script reads: where it lies and when, and
// the house system of the options it is computed (and saved) with; a date
// the low series do not compute is computed at medium accuracy.
struct ScriptChart {
  std::string what;
  Birth birth;
  signed char houses;
  bool beforeTheLowYears = false;
};

// Each house system at 75 N (a polar night: Placidus leaves eight cusps
// undefined) and at 89d54' S, a chart in the midnight sun and one in the
// polar night at 89d54' N, a birth in -3000.
std::vector<ScriptChart> chartsForEveryScript() {
  std::vector<ScriptChart> charts;
  static const Birth north = {"Polarpoint", "Ann", "1990-12-15 12:30:00", 1.033333, 75, "Polarpoint", "Norway"};
  static const Birth south = {"Southpoint", "Ben", "2003-03-02 06:10:00", -4.5, -89.9, "Amundsen", "Antarctica"};
  for (signed char system = CAMPANUS; system <= HINDU; ++system) {
    charts.push_back({std::string(houseSystemName(system)) + " at 75 N", north, system});
    charts.push_back({std::string(houseSystemName(system)) + " at 89.9 S", south, system});
  }
  charts.push_back({"midnight sun", {"Daylight", "Dag", "1990-06-21 12:00:00", 1.0, 78.2, "Longyearbyen", "Norway"},
                    PLACIDUS});
  charts.push_back({"polar night", {"Nightfall", "Nils", "2000-12-21 00:00:00", 0, 89.9, "Pole", "Arctic"}, PLACIDUS});
  charts.push_back(
      {"year -3000", {"Ancient", "Ur", "-3000-04-10 09:00:00", 3.0, 31.0, "Ur", "Sumer"}, PLACIDUS, true});
  return charts;
}

// Each shipped script finishes on every chart of the table, with no Tcl
// error: where a body has no house (the cusps around it undefined), the text
// says so and the reading goes on to its end.
TEST_F(DefaultScripts, EachScriptFinishesOnEveryChartAndSaysWhatHasNoValue) {
  const bool opposite = !options->astro.signsAndHousesSameDirection;
  const bool centres = options->astro.houseCentreOnCusp;
  const signed char ordinaryAccuracy = static_cast<signed char>(options->ephemerisAccuracy);
  int withoutHouse = 0;
  for (const ScriptChart& c : chartsForEveryScript()) {
    SCOPED_TRACE(c.what);
    const signed char accuracy = c.beforeTheLowYears ? static_cast<signed char>(EPHEMERIS_MEDIUM) : ordinaryAccuracy;
    options->ephemerisAccuracy = static_cast<uint8_t>(accuracy);
    options->astro.houseSystem = static_cast<uint8_t>(c.houses);
    ASSERT_TRUE(saveOptions(options.get()));
    CarteduCiel chart;
    const std::string file = chartFile(c.birth, chart);

    EXPECT_TRUE(runEntry(0, file)) << errors();
    std::string out = output();
    EXPECT_EQ(out.find("(No passage"), std::string::npos) << out;
    for (const auto& [number, key] : kBodies) {
      const std::string line = houseLineOf(chart, number, key, opposite, centres);
      if (line.find(" no house") != std::string::npos) ++withoutHouse;
      EXPECT_NE(out.find("\n" + line), std::string::npos) << line << out;
    }
    EXPECT_NE(out.find("\nPluto in "), std::string::npos) << out;

    EXPECT_TRUE(runEntry(1, file)) << errors();
    out = output();
    EXPECT_EQ(linesWith(out, " yoga: ", true), yogasByRule(chart)) << out;
    EXPECT_TRUE(out.find("Yogas found: ") != std::string::npos ||
                out.find("None of the yogas tested was found in this horoscope.\n") != std::string::npos)
        << out;

    EXPECT_TRUE(runEntry(2, file)) << errors();
    out = output();
    CarteduCiel back;
    ASSERT_TRUE(returnMomentOf(out, back.birthdatehourut));
    back.birthplace.longitude = chart.birthplace.longitude;
    back.birthplace.latitude = chart.birthplace.latitude;
    ASSERT_TRUE(CarteduCiel::Compute(&back, 0, &options->astro.zeroDate, &c.houses, accuracy,
                                     options->binaryEphemerisPath, options->chutes));
    for (const auto& [body, key] : {std::pair<int, std::string>{0, "Sun"}, {1, "Moon"}}) {
      std::string line = houseLineOf(back, body, key, opposite, centres);
      if (line.find(" no house") != std::string::npos) {
        ++withoutHouse;
        line.replace(line.find(" is in no house"), 15, std::string(" of the return in ") + kSigns[back.subs[body][0]] +
                                                           ", in no house");
        line.replace(line.find("in this chart"), 13, "in the return chart");
      } else {
        line = key + " of the return in " + kSigns[back.subs[body][0]] + ", in the " + line.substr(key.size() + 8);
      }
      EXPECT_NE(out.find("\n" + line), std::string::npos) << line << out;
    }
  }
  // Placidus and the others at 75 N leave bodies without a house.
  EXPECT_GT(withoutHouse, 0);
}

// The solar return of a polar chart saved with HINDU houses is computed with
// the options' house system: under Placidus its Sun or Moon may have no
// house, which the text says, and the run ends with no error.
TEST_F(DefaultScripts, SolarReturnOfAPolarChartSavedWithHinduHousesUnderPlacidusOptions) {
  const Birth north = {"Polarpoint", "Ann", "1990-12-15 12:30:00", 1.033333, 75, "Polarpoint", "Norway"};
  options->astro.houseSystem = HINDU;
  ASSERT_TRUE(saveOptions(options.get()));
  CarteduCiel natal;
  const std::string file = chartFile(north, natal);
  ASSERT_EQ(natal.domification, HINDU);
  options->astro.houseSystem = PLACIDUS;
  ASSERT_TRUE(saveOptions(options.get()));
  EXPECT_TRUE(runEntry(2, file)) << errors();
  const std::string out = output();
  CarteduCiel back;
  ASSERT_TRUE(returnMomentOf(out, back.birthdatehourut));
  back.birthplace.longitude = natal.birthplace.longitude;
  back.birthplace.latitude = natal.birthplace.latitude;
  const signed char placidus = PLACIDUS;
  ASSERT_TRUE(CarteduCiel::Compute(&back, 0, &options->astro.zeroDate, &placidus,
                                   static_cast<signed char>(options->ephemerisAccuracy), options->binaryEphemerisPath,
                                   options->chutes));
  int8_t house = 0;
  for (const auto& [body, key] : {std::pair<int, std::string>{0, "Sun"}, {1, "Moon"}}) {
    const bool placed = houseOfBody(body, &back, house, !options->astro.signsAndHousesSameDirection,
                                    options->astro.houseCentreOnCusp);
    const std::string line = key + " of the return in " + kSigns[back.subs[body][0]] + ", in " +
                             (placed ? "the " + ordinal(house) + " house\n"
                                     : std::string("no house: the PLACIDUS cusps around it are undefined in the "
                                                   "return chart.\n"));
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  }
}

// A horoscope file of a chart computed for a date outside the JPL file of
// its ephemeris holds no place for the planets (the nodes and the ascendant
// are the sky's own): the interpretation says which bodies have no place, the
// yoga scan which bodies its yogas lack, and each goes on to its end.
TEST_F(DefaultScripts, ScriptsOnAChartWithoutThePlanetsPlaces) {
  if (!KORVANTA_HAVE_EXACTEPH) GTEST_SKIP() << "the high-accuracy ephemeris is not part of this build";
  const Birth before1959 = {"Perrin", "Jean", "1879-03-14 10:30:00", 0.66, 48.4, "Alencon", "France"};
  CarteduCiel chart;
  const std::string file = chartFile(before1959, chart, nullptr, EPHEMERIS_HIGH, false);
  const KnownPlaces known = knownPlaces(chart);
  ASSERT_FALSE(known.body[SUN]);
  ASSERT_TRUE(known.body[RAHU]);

  EXPECT_TRUE(runEntry(0, file)) << errors();
  std::string out = output();
  int unplaced = 0;
  for (const auto& [number, key] : kBodies) {
    const std::string line = std::string(key) + " has no place in this chart: no sign, house or aspect.\n";
    EXPECT_EQ(out.find("\n" + line) != std::string::npos, !known.body[number]) << line << out;
    unplaced += known.body[number] ? 0 : 1;
  }
  EXPECT_EQ(unplaced, 10);
  EXPECT_NE(out.find("\nKetu in "), std::string::npos) << out;

  EXPECT_TRUE(runEntry(1, file)) << errors();
  out = output();
  EXPECT_NE(out.find("This chart has no place for: Sun, Moon, Mercury, Venus, Mars, Jupiter, Saturn. The yogas "
                     "made with them are not tested.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(linesWith(out, " yoga: ", true), std::vector<std::string>{}) << out;
  EXPECT_NE(out.find("None of the yogas tested was found in this horoscope.\n"), std::string::npos) << out;
}

// An interpretation text another user could change (one every user may
// write) is refused: the one box at the run's start names it and why, and
// each shipped script, finding its text unreadable, says so once in its
// report, with the same why, and goes on to its end without its passages:
// no error stops the run (which would show a second box).
TEST_F(DefaultScripts, EachScriptGoesOnWithoutARefusedText) {
  CarteduCiel chart;
  const std::string file = chartFile(kBirths[0], chart);
  const fs::path texts = root / "texts";
  fs::create_directories(texts);
  // What each script writes at its end (the yoga scan one of two lines).
  const std::pair<int, std::vector<std::string>> ends[] = {
      {0, {"\nPluto in "}},
      {1, {"\nYogas found: ", "\nNone of the yogas tested was found in this horoscope.\n"}},
      {2, {"\nReturn moment: "}}};
  for (const auto& [position, end] : ends) {
    const int number = position + 1;
    SCOPED_TRACE(number);
    const std::string name = "inter_us" + std::to_string(number) + ".txt";
    const std::string copy = (texts / name).string();
    fs::copy_file(kProgramFolder / "txtinterpretation/us" / name, copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(::chmod(copy.c_str(), 0666), 0);
    const Interpretation_File shipped = listedEntry(position);
    Interpretation_File entry = shipped;
    std::snprintf(entry.path, sizeof entry.path, "%s", copy.c_str());
    ASSERT_NO_FATAL_FAILURE(listEntry(position, entry));
    messages.clear();

    // The run ends well: the box that offers the error file is not shown
    // (the error text keeps the refusal the script caught, as it keeps every
    // command's error).
    EXPECT_TRUE(runEntry(position, file)) << errors();
    EXPECT_EQ(errors().find("errorInfo"), std::string::npos) << errors();
    const std::string why = copy + ": every user may write it";
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\n" + why), std::string::npos) << boxes[0];
    const std::string out = output();
    const std::string said = "(Interpretation file " + std::to_string(number) +
                             " cannot be read, so this reading has none of its passages: Error opening file: " + why +
                             ".)\n";
    const size_t at = out.find(said);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(said, at + 1), std::string::npos) << out;
    EXPECT_TRUE(std::any_of(end.begin(), end.end(), [&](const std::string& e) { return out.find(e) != std::string::npos; }))
        << out;
    EXPECT_EQ(out.find("(No passage"), std::string::npos) << out;

    ASSERT_NO_FATAL_FAILURE(listEntry(position, shipped));
  }
}

// A text the system does not let a script read is named in its report with
// the system's reason, as a text the rule refuses is named with the rule's:
// one not there, and, for an ordinary account (root may search any
// folder), one behind a folder it may not search. No box: the system's
// refusal is no one else's doing.
TEST_F(DefaultScripts, EachScriptSaysWhyTheSystemDoesNotLetItReadItsText) {
  CarteduCiel chart;
  const std::string file = chartFile(kBirths[0], chart);
  const fs::path closed = root / "closed";
  fs::create_directories(closed);
  struct Case {
    fs::path text;
    const char* reason;
  };
  std::vector<Case> cases = {{root / "gone.txt", "No such file or directory"}};
  if (::geteuid() != 0) cases.push_back({closed / "text.txt", "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const int position : {0, 1, 2}) {
      const int number = position + 1;
      SCOPED_TRACE(number);
      const Interpretation_File shipped = listedEntry(position);
      Interpretation_File entry = shipped;
      std::snprintf(entry.path, sizeof entry.path, "%s", c.text.c_str());
      ASSERT_NO_FATAL_FAILURE(listEntry(position, entry));
      const bool behindClosed = c.text.parent_path() == closed;
      ASSERT_EQ(::chmod(closed.c_str(), behindClosed ? 0 : 0755), 0);
      messages.clear();
      const bool ran = runEntry(position, file);
      ASSERT_EQ(::chmod(closed.c_str(), 0755), 0);
      EXPECT_TRUE(ran) << errors();
      EXPECT_TRUE(messages.messages().empty());
      const std::string said = "(Interpretation file " + std::to_string(number) +
                               " cannot be read, so this reading has none of its passages: Error opening file: " +
                               c.text.string() + ": " + c.reason + ".)\n";
      EXPECT_NE(output().find(said), std::string::npos) << output();
      ASSERT_NO_FATAL_FAILURE(listEntry(position, shipped));
    }
  }
}

// A birth after this year has no solar return yet: the script says so and
// computes none (once it wrote "Return for the age of -34" and the return
// of this year, before the birth).
TEST_F(DefaultScripts, SolarReturnOfABirthAfterThisYear) {
  const int year = yearNowUtc();
  for (const int later : {1, 34}) {
    SCOPED_TRACE(later);
    const std::string date = std::to_string(year + later) + "-03-10 08:00:00";
    const Birth edge = {"Edge", "Eve", date.c_str(), 2.5, -25, "Maputo", "Mozambique"};
    CarteduCiel natal;
    const std::string file = chartFile(edge, natal);
    expectCleanRun(runEntry(2, file));
    const std::string out = output();
    EXPECT_NE(out.find("Born: " + std::string(natal.birthdatehourut.toText().getText()) + " UT\nThe birth lies after "
                       "this year (" + std::to_string(year) + "): there is no solar return yet.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Return"), std::string::npos) << out;
  }
}

}  // namespace
