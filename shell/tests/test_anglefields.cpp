// Every field of the main program's dialogs that takes a place or an angle,
// through its form, with its kind: each keeps what is typed or refuses it
// naming the field (the box's text and the control focused). A field that
// takes a number keeps every key typed; the check comes at OK.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "data/tests/anglefieldcases.h"
#include "display/tests/parischart.h"
#include "documents/displayedchart.h"
#include "engine/carteduciel.h"
#include "engine/ephemerisbinding.h"
#include "foundation/mymath.h"
#include "platform/strings.h"
#include "shell/astrodialogs.h"
#include "shell/astroforms.h"
#include "shell/birthdataform.h"
#include "shell/homecityform.h"
#include "shell/predictiondialogs.h"
#include "shell/predictionforms.h"
#include "shell/tests/placeworld.h"

namespace {

using namespace anglefieldcases;

std::string named(int control, const std::string& text) { return "control " + std::to_string(control) + ": " + text; }

// The window as a user sees it, kept under build/screenshots/ for a look.
void screenshot(QWidget& window, const char* name) {
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(window.grab().save(folder + "/" + name + ".png")) << name;
}

class AngleFields : public PlaceWorld {
 protected:
  void SetUp() override {
    PlaceWorld::SetUp();
    options->homeCity = placeworld::city("Hills", "Marbury", placeworld::kMarburyLongitude,
                                         placeworld::kMarburyLatitude, 7);
    options->utMinusLegal = 5;
    ASSERT_TRUE(createOpenCharts(&openCharts));
  }
  void TearDown() override {
    destroyOpenCharts(&openCharts);
    unloadEphemerisLibrary();
    PlaceWorld::TearDown();
  }

  Outcome refused(const std::optional<shell::InputError>& error) {
    return {{}, error ? named(error->control, error->text) : "no box"};
  }

  // New horoscope over a valid birth in 1990, the coordinates as given.
  Outcome newHoroscope(const std::string& longitude, const std::string& latitude, bool wantLongitude) {
    shell::BirthDataForm form(&options, "", {}, {});
    form.setUp();
    for (shell::DateFields* d : {&form.local, &form.ut}) {
      d->day = "14";
      d->month = "7";
      d->year = "1990";
      d->hour = "12";
      d->minute = "0";
      d->second = "0";
    }
    form.longitude = longitude;
    form.latitude = latitude;
    CarteduCiel chart;
    bool backup, database;
    std::optional<shell::InputError> error;
    if (!form.ok(chart, backup, database, error)) return refused(error);
    return {wantLongitude ? chart.birthplace.longitude : chart.birthplace.latitude, {}};
  }

  // My sweet home city with one field typed; the value the options keep.
  Outcome homeCity(std::string shell::HomeCityForm::*field, const std::string& text) {
    shell::HomeCityForm form(&options, {}, {});
    form.setUp();
    form.longitude = "5h W";
    form.latitude = "40d N";
    form.correction = "5h";
    form.*field = text;
    std::optional<shell::InputError> error;
    if (!form.ok(error)) return refused(error);
    if (field == &shell::HomeCityForm::longitude) return {options->homeCity.longitude, {}};
    if (field == &shell::HomeCityForm::latitude) return {options->homeCity.latitude, {}};
    return {static_cast<long double>(options->utMinusLegal), {}};
  }

  // The sidereal solar return at age 30 of the Paris chart, at the place typed.
  Outcome solarReturn(const std::string& longitude, const std::string& latitude, bool wantLongitude) {
    if (!natal) {  // the last return's wheel took it
      natal = std::make_unique<EnrCarteDuCielAffiche>();
      EXPECT_TRUE(paristest::computeParisChart(natal->chart, *options));
    }
    CarteduCiel made;
    shell::SolarReturnForm form(
        &options, &openCharts, &natal, {}, [] { return paristest::noonUtc(2025, 3, 1); },
        [&made](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche* outside) {
          made = outside->chart;
          return true;
        });
    form.setUp();
    form.age = "30";
    form.city = "Somewhere";
    form.longitude = longitude;
    form.latitude = latitude;
    std::optional<shell::InputError> error;
    if (!form.ok(error)) return refused(error);
    return {wantLongitude ? made.birthplace.longitude : made.birthplace.latitude, {}};
  }

  OpenChartsHolder openCharts;
  std::unique_ptr<EnrCarteDuCielAffiche> natal;
};

TEST_F(AngleFields, EveryPlaceFieldOfTheDialogsTakesItsOwnKind) {
  const std::string paris = latitudes().front().text, parisLongitude = longitudes().front().text;
  const std::string longitude = stringTableText(3152), latitude = stringTableText(3153);
  const Field fields[] = {
      {"New horoscope, Longitude", longitudes(), named(206, longitude),
       [&](const std::string& t) { return newHoroscope(t, paris, true); }},
      {"New horoscope, Latitude", latitudes(), named(205, latitude),
       [&](const std::string& t) { return newHoroscope(parisLongitude, t, false); }},
      // The home place is never 12 hours west nor at a pole.
      {"My sweet home city, Longitude", longitudes(), named(2504, longitude),
       [&](const std::string& t) { return homeCity(&shell::HomeCityForm::longitude, t); }, false, false},
      {"My sweet home city, Latitude", latitudes(), named(2503, latitude),
       [&](const std::string& t) { return homeCity(&shell::HomeCityForm::latitude, t); }, false, false},
      {"My sweet home city, U.T. - Legal", corrections(), named(2517, stringTableText(3125)),
       [&](const std::string& t) { return homeCity(&shell::HomeCityForm::correction, t); }},
  };
  for (const Field& f : fields) expectEachCase(f);
}

// The return is computed for each place taken: the poles, where the houses
// may not be computed, are left to the engine.
TEST_F(AngleFields, TheSolarReturnsPlaceTakesItsOwnKind) {
  if (!paristest::haveMedeph()) GTEST_SKIP() << "the medium-accuracy library is not built";
  const std::string paris = latitudes().front().text, parisLongitude = longitudes().front().text;
  std::vector<Case> latitudesOffThePoles;
  for (const Case& c : latitudes())
    if (c.end != End::pole) latitudesOffThePoles.push_back(c);
  // 12 hours west is left out: it is the meridian of 12 hours east.
  const Field fields[] = {
      {"Sidereal solar return, Longitude", longitudes(), named(2704, stringTableText(3152)),
       [&](const std::string& t) { return solarReturn(t, paris, true); }, false},
      {"Sidereal solar return, Latitude", latitudesOffThePoles, named(2703, stringTableText(3153)),
       [&](const std::string& t) { return solarReturn(parisLongitude, t, false); }},
  };
  for (const Field& f : fields) expectEachCase(f);
}

// An exaltation is degrees of the zodiac; a refused one names its body and
// what its field takes, and so does an empty one of the seven visible planets.
TEST_F(AngleFields, EachExaltationTakesDegreesOfTheZodiacAndARefusalNamesItsBody) {
  const std::string takes =
      " degrees of the zodiac from 0 to 360, with the degree mark (10d, 10d30'); no hours, no letter.";
  for (const size_t k : {size_t{0}, size_t{6}, size_t{11}}) {  // Sun, Saturn, Pluto
    const int control = 5111 + shell::ExaltationsForm::kBodies[k];
    const std::string label = shell::ExaltationsForm::kLabels[k];
    const auto feed = [&](const std::string& t) -> Outcome {
      shell::ExaltationsForm form(options, [](uint32_t, uint32_t) {});
      form.absolute = true;
      form.degrees[k] = t;
      if (const std::optional<shell::Refusal> r = form.ok()) return {{}, named(r->focus, r->text)};
      return {options->chutes.debilitations[shell::ExaltationsForm::kBodies[k]].degrees(), {}};
    };
    expectEachCase({label + " exaltation", zodiacDegrees(), named(control, std::string(stringTableText(3148)) + "\n" + label + takes),
                    feed, true, true, [](long double v) { return reduceDegrees(v + 180); }});
    if (k <= 6) {  // Sun to Saturn
      const Outcome empty = feed("");
      EXPECT_FALSE(empty.value);
      EXPECT_EQ(empty.refusal, named(control, std::string(stringTableText(3524)) + "\n" + label + takes));
    }
  }
  // The dialog shows the box and focuses the field.
  shell::DlgExaltations d(nullptr, options);
  d.show();
  QApplication::processEvents();
  type(d, 5111, "1h");
  messages.clear();
  control<QPushButton>(d, 1)->click();
  EXPECT_EQ(lastBox(), std::make_pair(std::string(stringTableText(3148)) + "\nSun:" + takes, std::string("Error")));
  ASSERT_NE(d.focusWidget(), nullptr);
  EXPECT_EQ(d.focusWidget()->objectName(), QStringLiteral("5111"));
  EXPECT_TRUE(d.isVisible());
  screenshot(d, "exaltations_sun_in_hours_refused");
}

// The age is whole years: a fraction or trailing text is refused naming the
// age (the comma too: a fraction is no age, whatever its mark).
TEST_F(AngleFields, TheSolarReturnAgeIsAWholeNumberOfYears) {
  if (!paristest::haveMedeph()) GTEST_SKIP() << "the medium-accuracy library is not built";
  const std::string parisLongitude = longitudes().front().text, paris = latitudes().front().text;
  const struct {
    const char* age;
    bool taken;
  } cases[] = {{"30", true},     {" 30 ", true},    {"+30", true},     {"30.5", false}, {"30,5", false},
               {"30.", false},   {"30x", false},    {"3e1", false},    {"0", false},    {"-", false},
               {"", false},      {"30 5", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    if (!natal) {
      natal = std::make_unique<EnrCarteDuCielAffiche>();
      ASSERT_TRUE(paristest::computeParisChart(natal->chart, *options));
    }
    int wheels = 0;
    shell::SolarReturnForm form(
        &options, &openCharts, &natal, {}, [] { return paristest::noonUtc(2025, 3, 1); },
        [&wheels](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*) { return ++wheels, true; });
    form.setUp();
    form.age = c.age;
    form.longitude = parisLongitude;
    form.latitude = paris;
    std::optional<shell::InputError> error;
    const bool ended = form.ok(error);
    EXPECT_EQ(ended, c.taken);
    EXPECT_EQ(wheels, c.taken ? 1 : 0);
    if (c.taken) continue;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->control, 2714);
    EXPECT_EQ(error->text, stringTableText(3313));
  }
}

// What is typed stays in the field, every key of it: the age of the solar
// return and the interpretation list's Id keep a point, a comma and letters;
// OK then names the age.
TEST_F(AngleFields, AFieldKeepsEveryKeyTyped) {
  if (!paristest::haveMedeph()) GTEST_SKIP() << "the medium-accuracy library is not built";
  natal = std::make_unique<EnrCarteDuCielAffiche>();
  ASSERT_TRUE(paristest::computeParisChart(natal->chart, *options));
  for (const char* typed : {"30.5", "30,5", "-3x"}) {
    SCOPED_TRACE(typed);
    shell::DlgRevolutionSolaire d(nullptr, &options, &openCharts, &natal, [] { return paristest::noonUtc(2025, 1, 1); },
                                  [](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*) { return true; });
    d.show();
    QApplication::processEvents();
    auto* age = control(d, 2714);
    ASSERT_NE(age, nullptr);
    age->clear();
    QTest::keyClicks(age, QString::fromLatin1(typed));
    EXPECT_EQ(shown(d, 2714), typed);
    if (std::string(typed) == "30.5") screenshot(d, "solar_return_age_typed");
    type(d, 2704, longitudes().front().text.c_str());
    type(d, 2703, latitudes().front().text.c_str());
    messages.clear();
    control<QPushButton>(d, 1)->click();
    EXPECT_EQ(lastBox(), std::make_pair(std::string(stringTableText(3313)), std::string("Bad input")));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(shown(d, 2714), typed);
  }
  InterpretationListHolder list = std::make_unique<MemTabInterpretation_File>();
  shell::DlgListInter lists(nullptr, list);
  lists.show();
  QApplication::processEvents();
  auto* id = control(lists, 5006);
  ASSERT_NE(id, nullptr);
  QTest::keyClicks(id, QStringLiteral("7x"));
  EXPECT_EQ(id->text(), QStringLiteral("7x"));
  screenshot(lists, "interpretation_list_id_typed");
}

// The sources of both programs (tests aside) outside `exempt` whose text the
// pattern finds. Each exempt source must still be found: an exemption that
// no longer matches would only hide a source going around the rule later.
std::vector<std::string> sourcesAround(const std::regex& pattern, const std::set<std::string>& exempt) {
  const std::filesystem::path source = KORVANTA_SOURCE_DIR;
  std::vector<std::string> found;
  std::set<std::string> exemptFound;
  for (const char* part :
       {"foundation", "data", "engine", "documents", "display", "scripting", "tools", "shell", "platform"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / part)) {
      const std::string path = entry.path().string();
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos || (ext != ".cpp" && ext != ".h"))
        continue;
      const std::string relative = std::filesystem::relative(entry.path(), source).string();
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!std::regex_search(text, pattern)) continue;
      if (exempt.count(relative)) exemptFound.insert(relative);
      else found.push_back(relative);
    }
  }
  for (const std::string& e : exempt) EXPECT_EQ(exemptFound.count(e), 1u) << e << " is exempt but goes around nothing";
  return found;
}

// The one reader of a typed place or angle: no source of either program
// reads a typed angle with the general parser, which takes any letter on any
// field; the angles a horoscope file stores are read by it too.
TEST(OneAngleReader, NoSourceReadsATypedAngleAroundIt) {
  const std::vector<std::string> around = sourcesAround(std::regex(R"((\.|->)parse(Text)?\()"), {});
  EXPECT_TRUE(around.empty()) << around.front();
}

// The one reader of a date-hour text: every source reads one through
// mydatehour::setFromText (or, for a birth's ranges, birthDateHourFromText),
// none calls the reader itself or cuts a date-hour text into its pieces.
TEST(OneDateReader, NoSourceReadsADateHourTextAroundIt) {
  const std::vector<std::string> around = sourcesAround(std::regex(R"(dateHourFromText\(|tokenizeSequence\()"), {
      "foundation/textforms.cpp",   // the reader itself
      "foundation/textforms.h",
      "foundation/mydatehour.cpp",  // setFromText
      "documents/birthvalues.cpp",  // a birth's date-hour, each part within its range
      "foundation/mystring.cpp",    // the cutting of a text (no date reads it)
      "foundation/mystring.h",
  });
  EXPECT_TRUE(around.empty()) << around.front();
}

}  // namespace
