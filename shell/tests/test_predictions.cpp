#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "data/aspects.h"
#include "documents/displayedchart.h"
#include "documents/horoscopexml.h"
#include "documents/tests/charttexts.h"
#include "display/chartwindow.h"
#include "display/chartwindowdialogs.h"
#include "display/tests/parischart.h"
#include "display/textwindowdirections.h"
#include "engine/carteduciel.h"
#include "engine/ephemerisbinding.h"
#include "engine/primarydirections.h"
#include "engine/tests/samevedicday.h"
#include "platform/qt/tests/markuptexts.h"
#include "platform/strings.h"
#include "shell/mdi.h"
#include "shell/predictiondialogs.h"
#include "shell/tests/placeworld.h"

namespace {

using shell::DlgDirectionsPrimaires;
using shell::DlgRevolutionSolaire;
using shell::PrimaryDirectionsForm;
using shell::SolarReturnForm;

using paristest::noonUtc;

// The Paris chart in a displayed chart of the test's, the five default
// aspects and options of medium accuracy.
class Predictions : public PlaceWorld {
 protected:
  void SetUp() override {
    PlaceWorld::SetUp();
    if (!paristest::haveMedeph()) GTEST_SKIP() << "the medium-accuracy library is not built";
    natal = std::make_unique<EnrCarteDuCielAffiche>();
    natal->modified = 0;
    ASSERT_TRUE(paristest::computeParisChart(natal->chart, *options));
    aspects.reset(makeDefaultAspects());
    ASSERT_TRUE(createOpenCharts(&openCharts));
  }
  void TearDown() override {
    destroyOpenCharts(&openCharts);
    unloadEphemerisLibrary();
    PlaceWorld::TearDown();
  }

  static QListWidget* list(QWidget& d, int id) { return control<QListWidget>(d, id); }
  static void checkAll(QListWidget* l, bool on) {
    for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  static void click(QWidget& d, int id) { control<QPushButton>(d, id)->click(); }
  static void shownAndActive(QWidget& d) {
    d.show();
    d.activateWindow();
    QApplication::processEvents();
  }
  QWidget* focused() const { return QApplication::focusWidget(); }

  std::unique_ptr<EnrCarteDuCielAffiche> natal;
  std::unique_ptr<MemTabAspects> aspects;
  OpenChartsHolder openCharts;
};

// ---------------------------------------------------------------- Primary directions

TEST_F(Predictions, DirectionsAgesAreCheckedInTurnWithTheFocusOnTheFaultyAge) {
  // "Bad input", and below it the field and what it takes.
  struct Case {
    const char *first, *last;
    int focus;
    const char* takes;
  };
  const char* const begin =
      "Year old begin: a number of years from 0 to 1000 (digits, a decimal point allowed), below Year old end.";
  const char* const end =
      "Year old end: a number of years from 0 to 1000 (digits, a decimal point allowed), above Year old begin.";
  const std::string beginComma = std::string(begin) + "\nType a decimal point, not a comma.";
  const std::string endComma = std::string(end) + "\nType a decimal point, not a comma.";
  for (const Case& c : {Case{"", "120", 2902, begin}, Case{"10", "", 2903, end},
                        // Typed, never changed: a decimal comma (said to want a point), a sign, an exponent.
                        Case{"0,5", "120", 2902, beginComma.c_str()}, Case{"0", "2,5", 2903, endComma.c_str()},
                        Case{"-1", "120", 2902, begin},
                        Case{"0", "1e2", 2903, end}, Case{"0", "2.5.1", 2903, end},
                        Case{"10", "10", 2903, "Year old end: a number of years above Year old begin (10)."},
                        Case{"2.5", "2.25", 2903, "Year old end: a number of years above Year old begin (2.5)."},
                        Case{"20", "10", 2903, "Year old end: a number of years above Year old begin (20)."}}) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.last);
    std::unique_ptr<MemTabEnrDirection> result;
    std::string title;
    DlgDirectionsPrimaires d(nullptr, &natal->chart, aspects.get(), result, title);
    shownAndActive(d);
    type(d, 2902, c.first);
    type(d, 2903, c.last);
    messages.clear();
    click(d, 1);
    ASSERT_EQ(lastBox(), std::make_pair("Bad input\n" + std::string(c.takes), std::string("Error")));
    EXPECT_EQ(messages.messages().back().icon, msgbox::exclamation);
    EXPECT_EQ(focused(), control(d, c.focus));
    EXPECT_EQ(control(d, c.focus)->selectedText(), control(d, c.focus)->text());
    EXPECT_EQ(control(d, 2902)->text(), QString::fromLatin1(c.first));
    EXPECT_EQ(control(d, 2903)->text(), QString::fromLatin1(c.last));
    EXPECT_FALSE(result);
    EXPECT_TRUE(d.isVisible());
  }
}

// Ages with decimals are searched as typed: "0.5" and "2.5" are not 5 and 25.
TEST_F(Predictions, DirectionsAgesKeepTheirDecimals) {
  std::unique_ptr<MemTabEnrDirection> result;
  std::string title;
  DlgDirectionsPrimaires d(nullptr, &natal->chart, aspects.get(), result, title);
  shownAndActive(d);
  // Key by key, as a user types them.
  for (const auto& [id, typed] : {std::pair{2902, "0.5"}, std::pair{2903, "2.5"}}) {
    control(d, id)->clear();
    QTest::keyClicks(control(d, id), QString::fromLatin1(typed));
    EXPECT_EQ(control(d, id)->text(), QString::fromLatin1(typed));
  }
  bool accepted = false;
  QObject::connect(&d, &QDialog::accepted, [&] { accepted = true; });
  click(d, 1);
  ASSERT_TRUE(accepted) << lastBox().first;
  ASSERT_TRUE(result);
  EXPECT_EQ(title, "Primary directions for  Dupont Jean from 0.5 to 2.5 with latitude");
  for (uint32_t i = 0; i < result->getCount(); ++i) {
    EXPECT_GE(result->at(i)->arc, 0.5L) << i;
    EXPECT_LE(result->at(i)->arc, 2.5L) << i;
  }
}

TEST_F(Predictions, EachEmptyListIsRefusedUnderBadInputWithoutMovingTheFocus) {
  const std::pair<int, const char*> cases[] = {{2928, "Please choose at least one planet!"},
                                               {2920, "Please choose at least one aspect!"},
                                               {2927, "Please choose at least one planet!"},
                                               {2950, "Please choose at least one aspect!"}};
  for (const auto& [id, text] : cases) {
    SCOPED_TRACE(id);
    std::unique_ptr<MemTabEnrDirection> result;
    std::string title;
    DlgDirectionsPrimaires d(nullptr, &natal->chart, aspects.get(), result, title);
    shownAndActive(d);
    control(d, 2903)->setFocus();
    checkAll(list(d, id), false);
    messages.clear();
    click(d, 1);
    ASSERT_EQ(lastBox(), std::make_pair(std::string(text), std::string("Bad input")));
    EXPECT_EQ(focused(), control(d, 2903));
    EXPECT_FALSE(result);
  }
}

TEST_F(Predictions, WithoutAspectsTheAspectListsAreEmptyAndOkAsksForOne) {
  MemTabAspects none;
  std::unique_ptr<MemTabEnrDirection> result;
  std::string title;
  DlgDirectionsPrimaires d(nullptr, &natal->chart, &none, result, title);
  EXPECT_EQ(list(d, 2920)->count(), 0);
  EXPECT_EQ(list(d, 2950)->count(), 0);
  EXPECT_EQ(list(d, 2928)->count(), 18);
  click(d, 1);
  EXPECT_EQ(lastBox().first, "Please choose at least one aspect!");
}

TEST_F(Predictions, TheTitleHasTwoBlanksAfterForAndTheAgesSearched) {
  PrimaryDirectionsForm form(&natal->chart, aspects.get());
  form.setUp();
  EXPECT_EQ(form.titleFor(0, 120), "Primary directions for  Dupont Jean from 0 to 120 with latitude");
  form.withLatitude = false;
  EXPECT_EQ(form.titleFor(10.9f, 99.99f), "Primary directions for  Dupont Jean from 10.9 to 99.99 without latitude");
  // The set-up shows the chart and checks everything.
  EXPECT_EQ(form.firstAge, "0");
  EXPECT_EQ(form.lastAge, "120");
  EXPECT_EQ(form.birthDate, "1987-06-21 07:45:00.00 GD");
  EXPECT_EQ(form.bodyNames.size(), 18u);
  EXPECT_EQ(form.aspectNames.size(), 5u);
}

TEST_F(Predictions, TheListEqualsTheSearchOfTheEngineElementByElement) {
  std::unique_ptr<MemTabEnrDirection> result;
  std::string title;
  DlgDirectionsPrimaires d(nullptr, &natal->chart, aspects.get(), result, title);
  shownAndActive(d);
  // Two bodies off the aspected points: Mercury and Pluto.
  list(d, 2928)->item(2)->setCheckState(Qt::Unchecked);
  list(d, 2928)->item(13)->setCheckState(Qt::Unchecked);
  bool accepted = false;
  QObject::connect(&d, &QDialog::accepted, [&] { accepted = true; });
  click(d, 1);
  ASSERT_TRUE(accepted) << lastBox().first;
  ASSERT_TRUE(result);
  EXPECT_EQ(title, "Primary directions for  Dupont Jean from 0 to 120 with latitude");

  std::vector<signed char> bodies;
  for (int b = 0; b < 18; ++b)
    if (b != 2 && b != 13) bodies.push_back(static_cast<signed char>(b));
  std::vector<signed char> all;
  for (int b = 0; b < 18; ++b) all.push_back(static_cast<signed char>(b));
  const int aspectIndexes[] = {0, 1, 2, 3, 4};
  std::unique_ptr<MemTabEnrDirection> direct(findPrimaryDirections(
      &natal->chart, aspects.get(), bodies.data(), static_cast<signed char>(bodies.size()), aspectIndexes, 5,
      all.data(), 18, aspectIndexes, 5, 0.0f, 120.0f, true, true, true));
  ASSERT_TRUE(direct);
  ASSERT_EQ(result->getCount(), direct->getCount());
  EXPECT_GT(result->getCount(), 100u);
  for (uint32_t i = 0; i < direct->getCount(); ++i) {
    const EnrDirection& a = *result->at(i);
    const EnrDirection& b = *direct->at(i);
    ASSERT_EQ(std::make_tuple(a.significator, a.promissor, a.aspect, a.converse),
              std::make_tuple(b.significator, b.promissor, b.aspect, b.converse))
        << i;
    ASSERT_EQ(a.arc, b.arc) << i;
  }
}

TEST_F(Predictions, SecondOkFreesTheFirstListAndAFailedCheckLeavesNone) {
  PrimaryDirectionsForm form(&natal->chart, aspects.get());
  form.setUp();
  form.bodies.assign(18, false);
  form.bodies[0] = true;
  std::unique_ptr<MemTabEnrDirection> result;
  std::string title;
  std::optional<shell::InputError> error;
  ASSERT_TRUE(form.ok(result, title, error));
  ASSERT_TRUE(form.ok(result, title, error));  // the first list is freed
  ASSERT_TRUE(result);
  form.lastAge = "0";
  EXPECT_FALSE(form.ok(result, title, error));
  EXPECT_FALSE(result);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->control, 2903);
}

TEST_F(Predictions, ASearchThatCannotRunIsSaidAndTheDialogStays) {
  // With latitude, a body without a valid latitude stops the search.
  natal->chart.movablegeoplanetpositions[4].latitude = MYLONGDOUBLERROR;
  std::unique_ptr<MemTabEnrDirection> result;
  std::string title;
  DlgDirectionsPrimaires d(nullptr, &natal->chart, aspects.get(), result, title);
  shownAndActive(d);
  click(d, 1);
  EXPECT_EQ(lastBox(), std::make_pair(std::string(shell::kDirectionsCannotRun), std::string("Error")));
  EXPECT_EQ(messages.messages().back().icon, msgbox::exclamation);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.result(), 0);
  // Without latitude the search runs; an empty result still ends the dialog.
  control<QCheckBox>(d, 2919)->setChecked(false);
  type(d, 2902, "400");  // beyond every arc of a circle
  type(d, 2903, "401");
  messages.clear();
  click(d, 1);
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  ASSERT_TRUE(result);
  EXPECT_EQ(result->getCount(), 0u);
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// ---------------------------------------------------------------- Solar return

class SolarReturn : public Predictions {
 protected:
  // The form over the test's natal chart, the clock at `year`.
  std::unique_ptr<SolarReturnForm> form(int year = 2025) {
    if (!natal) {  // the last return's wheel took it
      natal = std::make_unique<EnrCarteDuCielAffiche>();
      EXPECT_TRUE(paristest::computeParisChart(natal->chart, *options));
    }
    auto f = std::make_unique<SolarReturnForm>(
        &options, &openCharts, &natal, cities, [year] { return noonUtc(year, 3, 1); },
        [this](EnrCarteDuCielAffiche* inside, EnrCarteDuCielAffiche* outside) {
          if (throwing) throw std::runtime_error("no window");
          wheels.emplace_back(inside, outside);
          return true;
        });
    f->setUp();
    return f;
  }
  // A place that passes the checks: Paris.
  static void paris(SolarReturnForm& f) {
    f.city = "Paris";
    f.longitude = shell::longitudeText(paristest::kParisLongitudeHours);
    f.latitude = shell::latitudeText(paristest::kParisLatitude);
  }

  shell::CityChooser cities = [](Ville& city, std::string& state, std::string& country) {
    std::snprintf(city.city, sizeof city.city, "%s", "Marbury");
    city.longitude = -5.25L;
    city.latitude = 40.5L;
    city.timezone = 7;
    state = "Upland";
    country = "Freedonia";
    return true;
  };
  // The dialog's age field emptied and `typed` typed in, key by key.
  static void retypeAge(QWidget& dialog, const char* typed) {
    control(dialog, 2714)->selectAll();
    QTest::keyClick(control(dialog, 2714), Qt::Key_Delete);
    QTest::keyClicks(control(dialog, 2714), QString::fromLatin1(typed));
  }

  bool throwing = false;
  std::vector<std::pair<EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*>> wheels;
};

TEST_F(SolarReturn, TheAgeReachedThisYearAndTheTitleAreProposed) {
  std::snprintf(natal->chart.person.lastname, sizeof natal->chart.person.lastname, "%s", "Martin");
  natal->chart.birthdatehourut.setFields(1950, 6, 21, 7, 45, 0, false);
  auto f = form(2025);
  EXPECT_EQ(f->age, "75");
  EXPECT_EQ(f->title, "SR75 Martin");
  EXPECT_EQ(f->natalLastName, "Martin");
  EXPECT_FALSE(f->movable);
}

TEST_F(SolarReturn, ChecksOfAgeLongitudeAndLatitude) {
  struct Case {
    std::string age, longitude, latitude;
    int control;       // the faulty field, 0 when the checks pass
    int box;           // the string of the box shown, 0 for none
  };
  const std::string lon = shell::longitudeText(paristest::kParisLongitudeHours);
  const std::string lat = shell::latitudeText(paristest::kParisLatitude);
  const Case cases[] = {
      {"0", lon, lat, 2714, 3313},
      {"abc", lon, lat, 2714, 3313},
      {"-5", lon, lat, 0, 0},  // a return before birth
      {"99999999999", lon, lat, 2714, 3124},  // beyond the ephemeris
      {"30", shell::longitudeText(12.0L), lat, 0, 0},
      {"30", shell::longitudeText(-12.0L), lat, 2704, 3152},
      {"30", "2.3", lat, 2704, 3152},
      {"30", lon, shell::latitudeText(90.0L), 0, -1},  // passes the checks
      {"30", lon, shell::latitudeText(90.0L + 1.0L / 3600), 2703, 3153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age + " " + c.longitude + " " + c.latitude);
    auto f = form();
    paris(*f);
    f->age = c.age;
    f->longitude = c.longitude;
    f->latitude = c.latitude;
    messages.clear();
    std::optional<shell::InputError> error;
    const bool ended = f->ok(error);
    if (c.control) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->control, c.control);
      EXPECT_EQ(error->stringId, c.box);
      EXPECT_EQ(error->caption, 3293);
      EXPECT_FALSE(ended);
      continue;
    }
    EXPECT_FALSE(error);
    if (c.box < 0) continue;  // whether a chart can be made there is the engine's
    if (c.box) {
      EXPECT_FALSE(ended);
      EXPECT_EQ(lastBox(), std::make_pair(std::string(stringTableText(c.box)), std::string("Error")));
    } else {
      EXPECT_TRUE(ended) << lastBox().first;
      EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
    }
  }
}

// At high accuracy the JPL file in use bounds the return: the file of
// 1959-2060 has no return of 2070; the medium accuracy computes it.
TEST_F(SolarReturn, AReturnOutsideTheFileInUseIsOutOfRange) {
  std::snprintf(options->binaryEphemerisPath, sizeof options->binaryEphemerisPath, "%s",
                KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405");
  for (const int accuracy : {0, 2}) {
    SCOPED_TRACE(accuracy);
    options->ephemerisAccuracy = static_cast<uint8_t>(accuracy);
    auto f = form();
    natal->chart.birthdatehourut.setFields(1950, 6, 21, 7, 45, 0, false);
    paris(*f);
    f->age = "120";
    messages.clear();
    std::optional<shell::InputError> error;
    const bool ended = f->ok(error);
    if (accuracy == 0) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->control, 2714);
      EXPECT_EQ(error->stringId, 3124);
      EXPECT_FALSE(ended);
      EXPECT_TRUE(wheels.empty());
    } else {
      EXPECT_FALSE(error);
      EXPECT_TRUE(ended) << lastBox().first;
    }
  }
}

// At low accuracy the years its series hold bound the return, however the
// date reaches the library: a return past them is refused on the age with the
// years; a search that steps past the last day is refused with one box naming
// the years and Medium (in the fixed zodiac, whose search steps past it); a
// birth before the first year or after the last (whose Sun the search
// needs), the return itself inside them, with one box saying that the date
// of birth is outside and naming the years and Medium, in either zodiac.
// Medium makes each of these returns.
TEST_F(SolarReturn, AtLowAccuracyTheYearsOfItsSeriesBoundTheReturn) {
  setProgramDirectory(KORVANTA_BIN_DIR);  // the libraries of the build
  const std::string years = "Low accuracy computes the years 1800 to 2199 only";
  const std::string lowYears = "Date out of range.\n" + years;
  const std::string mediumTakesIt = "; Medium accuracy computes this date (Options > Ephemeris accuracy).";
  const std::string noPositions = "The horoscope is not computed: the ephemeris gives no positions.\n" + lowYears;
  const std::string birthOutside =
      "The solar return is not computed: the date of birth is outside the dates the ephemeris in use computes, and "
      "the search needs the Sun at birth.\n" +
      years;
  const struct {
    const char* what;
    int year, month, day;
    const char* age;
    bool onTheAge;  // refused before any search
    bool made;      // at low accuracy
    const std::string* box;  // the box's text before mediumTakesIt
    bool fixedOnly;          // the case of the fixed zodiac alone
  } cases[] = {
      {"inside", 1950, 6, 21, "249", false, true, nullptr, false},
      {"past the last year", 1950, 6, 21, "250", true, false, nullptr, false},
      {"a search across the end", 1950, 12, 29, "249", false, false, &noPositions, true},
      {"a birth before the first year", 1790, 6, 21, "20", false, false, &birthOutside, false},
      {"a birth after the last year", 2210, 3, 2, "-20", false, false, &birthOutside, false},
  };
  for (const auto& c : cases) {
    for (const int accuracy : {EPHEMERIS_LOW, EPHEMERIS_MEDIUM})
    for (const bool movable : {false, true}) {
      if (movable && c.fixedOnly) continue;
      SCOPED_TRACE(std::string(c.what) + (accuracy == EPHEMERIS_LOW ? " at low" : " at medium") +
                   (movable ? ", movable zodiac" : ", fixed zodiac"));
      options->ephemerisAccuracy = static_cast<uint8_t>(accuracy);
      auto f = form();
      natal->chart.birthdatehourut.setFields(c.year, c.month, c.day, 12, 0, 0, false);
      paris(*f);
      f->age = c.age;
      f->movable = movable;
      messages.clear();
      wheels.clear();
      std::optional<shell::InputError> error;
      const bool ended = f->ok(error);
      if (accuracy == EPHEMERIS_MEDIUM || c.made) {
        EXPECT_FALSE(error);
        EXPECT_TRUE(ended) << lastBox().first;
        EXPECT_EQ(wheels.size(), 1u);
        continue;
      }
      EXPECT_FALSE(ended);
      EXPECT_TRUE(wheels.empty());
      if (c.onTheAge) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->control, 2714);
        EXPECT_EQ(error->text, lowYears + mediumTakesIt);
        continue;
      }
      EXPECT_FALSE(error);
      ASSERT_EQ(messages.messages().size(), 1u) << lastBox().first;
      EXPECT_EQ(lastBox(), std::make_pair(*c.box + mediumTakesIt, std::string("Error")));
    }
  }
  setProgramDirectory((root / "program").string());
}

// While the ephemeris gives no planets (a JPL file zeroed inside, the
// library missing), the return is refused with one box saying why, and no
// chart is made.
TEST_F(SolarReturn, WithoutPlanetsTheReturnIsRefusedWithWhy) {
  std::ifstream in(KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.replace(5000000, 200000, 200000, '\0');
  const std::string zeroed = (root / "de.405").string();
  std::ofstream(zeroed, std::ios::binary) << bytes;
  std::snprintf(options->binaryEphemerisPath, sizeof options->binaryEphemerisPath, "%s", zeroed.c_str());
  const struct {
    const char* what;
    int accuracy;
    std::string program;
    std::string reason;
  } cases[] = {
      {"zeroed inside", EPHEMERIS_HIGH, KORVANTA_BIN_DIR,
       "An error occurs while initializing the ephemeris: please check your configuration.\n" + zeroed +
           "\nthe file is damaged: data record 613 of 1143"},
      {"no library", EPHEMERIS_MEDIUM, (root / "nowhere").string(),
       "Error loading ephemeris dll\n" + (root / "nowhere/libmedeph.so").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    options->ephemerisAccuracy = static_cast<uint8_t>(c.accuracy);
    auto f = form();
    paris(*f);
    f->age = "25";
    // The natal chart of the same ephemeris: no warning of another one.
    natal->chart.fmaccuracy = static_cast<signed char>(c.accuracy);
    std::snprintf(natal->chart.fmpath2binary, sizeof natal->chart.fmpath2binary, "%s", zeroed.c_str());
    unloadEphemerisLibrary();
    setProgramDirectory(c.program);
    messages.clear();
    std::optional<shell::InputError> error;
    EXPECT_FALSE(f->ok(error));
    EXPECT_FALSE(error);
    ASSERT_EQ(messages.messages().size(), 1u);
    const std::string head = "The horoscope is not computed: the ephemeris gives no positions.\n" + c.reason;
    EXPECT_EQ(messages.messages()[0].text.substr(0, head.size()), head);
    EXPECT_EQ(messages.messages()[0].caption, "Error");
    EXPECT_EQ(f->pendingChart(), nullptr);
    EXPECT_EQ(openCharts->count(), 0);
    EXPECT_TRUE(wheels.empty());
    setProgramDirectory((root / "program").string());
  }
}

TEST_F(SolarReturn, TheZoneIsZeroAfterTheCitiesListAndTheFoundCitysAfterTheLookup) {
  auto f = form();
  f->chooseCity();
  EXPECT_EQ(f->city, "Marbury");
  EXPECT_EQ(f->country, "Freedonia");
  EXPECT_EQ(f->timeZone, 0);
  f->city = "";
  std::optional<shell::InputError> error = f->findPlace();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->control, 2702);
  EXPECT_EQ(error->text, "Not a valid city name.");
  f->country = "Freedonia";
  f->state = "Upland";
  f->city = "marbury";
  EXPECT_FALSE(f->findPlace());
  EXPECT_EQ(f->timeZone, 7);
  EXPECT_EQ(f->city, "Marbury");
  std::optional<shell::InputError> none;
  ASSERT_TRUE(f->ok(none)) << lastBox().first;
  EXPECT_EQ(f->shownChart()->chart.birthplace.timezone, 7);
  EXPECT_STREQ(f->shownChart()->chart.birthplace.city, "Marbury");
}

TEST_F(SolarReturn, AnotherEphemerisWarnsAndStillComputes) {
  // The natal chart was computed from a JPL file, the options compute at
  // their own accuracy.
  natal->chart.fmaccuracy = EPHEMERIS_HIGH;
  std::snprintf(natal->chart.fmpath2binary, sizeof natal->chart.fmpath2binary, "%s", "/old/place/de406.bin");
  auto f = form();
  paris(*f);
  std::optional<shell::InputError> error;
  EXPECT_TRUE(f->ok(error)) << lastBox().first;
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages().front().text, stringTableText(3473));
  EXPECT_EQ(messages.messages().front().caption, "Warning");
}

TEST_F(SolarReturn, AJplPathKeptBesideAnotherAccuracyIsNoDifference) {
  // Both computed at the options' accuracy; only the options name a JPL file
  // (set after the natal chart was made): nothing to warn of.
  ASSERT_NE(options->ephemerisAccuracy, EPHEMERIS_HIGH);
  natal->chart.fmaccuracy = options->ephemerisAccuracy;
  natal->chart.fmpath2binary[0] = 0;
  std::snprintf(options->binaryEphemerisPath, sizeof options->binaryEphemerisPath, "%s", "/jpl/lnxp1959p2060.405");
  auto f = form();
  paris(*f);
  std::optional<shell::InputError> error;
  EXPECT_TRUE(f->ok(error)) << lastBox().first;
  for (const auto& m : messages.messages()) EXPECT_NE(m.text, stringTableText(3473));
}

TEST_F(SolarReturn, AChartTheListRefusedIsDeletedByTheNextOk) {
  destroyOpenCharts(&openCharts);  // the list is gone: it refuses every chart
  auto f = form();
  paris(*f);
  std::optional<shell::InputError> error;
  EXPECT_FALSE(f->ok(error));
  EXPECT_EQ(lastBox().first, stringTableText(3430));
  ASSERT_NE(f->pendingChart(), nullptr);
  ASSERT_TRUE(createOpenCharts(&openCharts));
  EXPECT_TRUE(f->ok(error)) << lastBox().first;  // the refused chart is freed (ASan)
  EXPECT_EQ(f->pendingChart(), nullptr);
  EXPECT_EQ(openCharts->count(), 2);  // the return chart and the natal chart
  EXPECT_FALSE(natal);
}

TEST_F(SolarReturn, AFailingWindowFreesTheReturnChartAndKeepsTheNatal) {
  throwing = true;
  auto f = form();
  paris(*f);
  std::optional<shell::InputError> error;
  EXPECT_FALSE(f->ok(error));
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text, "Run time error");
  EXPECT_EQ(messages.messages()[1].text, stringTableText(3430));
  EXPECT_EQ(openCharts->count(), 0);
  EXPECT_EQ(f->pendingChart(), nullptr);
  ASSERT_TRUE(natal);
}

TEST_F(SolarReturn, AtThirtyTheSunComesBackOnThirtySiderealYears) {
  auto f = form();
  paris(*f);
  f->age = "30";
  std::optional<shell::InputError> error;
  ASSERT_TRUE(f->ok(error)) << lastBox().first;
  ASSERT_EQ(wheels.size(), 1u);
  const CarteduCiel& natalChart = wheels[0].first->chart;
  const CarteduCiel& sr = wheels[0].second->chart;
  EXPECT_NEAR(static_cast<double>(sr.fixgeoplanetpositions[0].longitude - natalChart.fixgeoplanetpositions[0].longitude),
              0.0, 0.00028);
  EXPECT_NEAR(static_cast<double>(sr.birthdatehourut - natalChart.birthdatehourut), 30 * 365.25636, 0.1);
  EXPECT_STREQ(sr.person.lastname, "SR38 Dupont");  // the title proposed for this year
  EXPECT_EQ(sr.zerodate, natalChart.zerodate);
  EXPECT_EQ(sr.domification, natalChart.domification);
  EXPECT_EQ(sr.birthplace.timezone, 0);
  EXPECT_FALSE(sr.birthdatehourlocale.isValid());

  wheels.clear();
  auto m = form();
  paris(*m);
  m->age = "30";
  m->movable = true;
  ASSERT_TRUE(m->ok(error)) << lastBox().first;
  const CarteduCiel& mr = wheels[0].second->chart;
  const CarteduCiel& mn = wheels[0].first->chart;
  EXPECT_NEAR(static_cast<double>(mr.movablegeoplanetpositions[0].longitude - mn.movablegeoplanetpositions[0].longitude),
              0.0, 0.00028);
  EXPECT_NEAR(static_cast<double>(mr.birthdatehourut - mn.birthdatehourut), 30 * 365.24219, 0.1);
}

// The return chart has the Vedic day of its own moment and place: the Paris
// natal chart of a June birth returns at 70 N into the midnight sun, where
// it has no Vedic day, no lords and no GULIKA, and at Paris into a day that
// a chart computed afresh at that moment has too.
TEST_F(SolarReturn, TheReturnChartHasTheVedicDayOfItsOwnMoment) {
  ASSERT_TRUE(natal->chart.sunriseset.previoussunrise.isValid());
  for (const long double latitude : {70.0L, paristest::kParisLatitude}) {
    SCOPED_TRACE(double(latitude));
    wheels.clear();
    auto f = form();
    paris(*f);
    f->latitude = shell::latitudeText(latitude);
    f->age = "10";
    std::optional<shell::InputError> error;
    ASSERT_TRUE(f->ok(error)) << lastBox().first;
    ASSERT_EQ(wheels.size(), 1u);
    const CarteduCiel& sr = wheels[0].second->chart;
    CarteduCiel fresh;
    fresh.birthdatehourut = sr.birthdatehourut;
    fresh.birthplace = sr.birthplace;
    ASSERT_TRUE(CarteduCiel::Compute(&fresh, 0, &sr.zerodate, &sr.domification, EPHEMERIS_MEDIUM, "", options->chutes));
    EXPECT_EQ(sr.sunriseset.previoussunrise.isValid(), latitude != 70);
    expectSameVedicDay(sr, fresh);
  }
}

TEST_F(SolarReturn, TheDialogCopiesItsFieldsAndFocusesABadAge) {
  DlgRevolutionSolaire d(nullptr, &options, &openCharts, &natal, [] { return noonUtc(2025, 1, 1); },
                         [](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*) { return true; }, cities);
  shownAndActive(d);
  EXPECT_EQ(shown(d, 2714), "38");
  EXPECT_EQ(shown(d, 2719), "SR38 Dupont");
  click(d, 2706);
  EXPECT_EQ(shown(d, 2702), "Marbury");
  EXPECT_EQ(shown(d, 2717), "Freedonia");
  type(d, 2714, "0");
  click(d, 1);
  EXPECT_EQ(lastBox(), std::make_pair(std::string("Bad sidereal solar return age."), std::string("Bad input")));
  EXPECT_EQ(focused(), control(d, 2714));
  click(d, 2707);  // the home city of the options
  EXPECT_EQ(shown(d, 2702), options->homeCity.city);
}

// The chosen chart's names and city show in both dialogs as they were
// typed, whatever markup they seem to hold: no label reads them as HTML.
TEST_F(SolarReturn, TheChosenChartsTextsShowAsTyped) {
  for (const std::string& text : markuptest::markupTexts()) {
    SCOPED_TRACE(text);
    std::snprintf(natal->chart.person.lastname, sizeof natal->chart.person.lastname, "%s", text.c_str());
    std::snprintf(natal->chart.person.firstname, sizeof natal->chart.person.firstname, "%s", text.c_str());
    std::snprintf(natal->chart.birthplace.city, sizeof natal->chart.birthplace.city, "%s", text.c_str());
    const QString shown = korvanta::fromAnsi(text);
    {
      std::unique_ptr<MemTabEnrDirection> result;
      std::string title;
      DlgDirectionsPrimaires d(nullptr, &natal->chart, aspects.get(), result, title);
      for (const int id : {2921, 2924, 2923}) {
        const QLabel* label = control<QLabel>(d, id);
        EXPECT_EQ(label->text(), shown) << id;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << id;
      }
      markuptest::expectLabelsPlain(d, shown, "Primary directions");
    }
    {
      DlgRevolutionSolaire d(nullptr, &options, &openCharts, &natal, [] { return noonUtc(2025, 1, 1); },
                             [](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*) { return true; }, cities);
      for (const int id : {2723, 2722, 2720}) {
        const QLabel* label = control<QLabel>(d, id);
        EXPECT_EQ(label->text(), shown) << id;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << id;
      }
      markuptest::expectLabelsPlain(d, shown, "Sidereal solar return");
    }
  }
}

// The proposed title follows the age as it is typed; a title typed by the
// user stays whatever the age.
TEST_F(SolarReturn, TheProposedTitleFollowsTheAgeTyped) {
  DlgRevolutionSolaire d(nullptr, &options, &openCharts, &natal, [] { return noonUtc(2025, 1, 1); },
                         [](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*) { return true; }, cities);
  shownAndActive(d);
  ASSERT_EQ(shown(d, 2719), "SR38 Dupont");
  const struct {
    const char* typed;
    const char* title;
  } ages[] = {{"1", "SR1 Dupont"}, {"30", "SR30 Dupont"}, {"", "SR Dupont"}, {"-2", "SR-2 Dupont"}};
  for (const auto& a : ages) {
    SCOPED_TRACE(a.typed);
    retypeAge(d, a.typed);
    EXPECT_EQ(shown(d, 2719), a.title);
  }
  control(d, 2719)->setText(QStringLiteral("Return of Jean"));
  QTest::keyClicks(control(d, 2714), QStringLiteral("5"));
  EXPECT_EQ(shown(d, 2714), "-25");
  EXPECT_EQ(shown(d, 2719), "Return of Jean");
}

// What the dialog proposes fits the field it goes into: with the longest
// last name a chart keeps the title is cut at the title's 29 characters,
// for any age typed, and OK takes it without a word.
TEST_F(SolarReturn, TheProposedTitleFitsItsField) {
  const std::string longest = "Villeneuve-Saint-Georges-Lacy";
  ASSERT_EQ(longest.size(), 29u);
  std::snprintf(natal->chart.person.lastname, sizeof natal->chart.person.lastname, "%s", longest.c_str());
  CarteduCiel returned;
  DlgRevolutionSolaire d(nullptr, &options, &openCharts, &natal, [] { return noonUtc(2025, 1, 1); },
                         [&](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche* sr) {
                           returned = sr->chart;
                           return true;
                         },
                         cities);
  shownAndActive(d);
  EXPECT_EQ(shown(d, 2719), "SR38 Villeneuve-Saint-Georges");
  // As the user sees it, kept under build/screenshots/ for a look.
  QDir().mkpath(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots"));
  EXPECT_TRUE(d.grab().save(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots/solar_return_longest_title.png")));
  const struct {
    const char* typed;
    const char* title;
  } ages[] = {{"5", "SR5 Villeneuve-Saint-Georges-"}, {"-12", "SR-12 Villeneuve-Saint-George"},
              {"99999", "SR99999 Villeneuve-Saint-Geor"}, {"12", "SR12 Villeneuve-Saint-Georges"}};
  for (const auto& a : ages) {
    SCOPED_TRACE(a.typed);
    retypeAge(d, a.typed);
    EXPECT_EQ(shown(d, 2719), a.title);
    EXPECT_EQ(shown(d, 2719).size(), 29u);
  }
  messages.clear();
  click(d, 2707);  // the home city of the options
  click(d, 1);
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  EXPECT_STREQ(returned.person.lastname, "SR12 Villeneuve-Saint-Georges");
}

// At a city found in the place files the return chart keeps its legal
// date-hour, UT less the correction of the regime in force; coordinates of a
// place not found, or a date in no regime, leave it unknown.
TEST_F(SolarReturn, TheReturnAtAFoundCityKeepsItsLegalDateHour) {
  const struct {
    const char* age;
    const char* city;
    bool legal;
  } cases[] = {{"3", "Marbury", true}, {"4", "Marbury", false}, {"3", "Paris", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.city) + " at " + c.age);
    wheels.clear();
    auto f = form();
    f->age = c.age;
    f->city = c.city;
    f->country = "Freedonia";
    f->state = "Upland";
    EXPECT_FALSE(f->findPlace());
    if (f->longitude.empty()) paris(*f);  // typed by hand
    std::optional<shell::InputError> error;
    ASSERT_TRUE(f->ok(error)) << lastBox().first;
    ASSERT_EQ(wheels.size(), 1u);
    const CarteduCiel& sr = wheels[0].second->chart;
    EXPECT_EQ(sr.birthdatehourlocale.isValid(), c.legal);
    if (c.legal) {
      // The return of 1990-06 falls under the daylight regime, 4 hours.
      EXPECT_EQ(sr.birthdatehourut.year(), 1990);
      // Exactly the correction: the lookup's text form rounds seconds to
      // hundredths, and what it rounded off is not the legal time's.
      EXPECT_NEAR(static_cast<double>(sr.birthdatehourut - sr.birthdatehourlocale), 4.0 / 24, 1e-9);
      EXPECT_EQ(sr.birthdatehourlocale.minute(), sr.birthdatehourut.minute());
      EXPECT_EQ(static_cast<double>(sr.birthdatehourlocale.seconds()),
                static_cast<double>(sr.birthdatehourut.seconds()));
      EXPECT_EQ(sr.birthplace.timezone, 7);
    }
  }
}

// A return whose moment falls in the hour Paris gave back on 2021-10-31
// (02:00 to 03:00 came twice, first in summer time, then from 01:00 UT in
// winter time) keeps the legal time of that moment: every UT has one, the
// winter reading here. The birth: Paris, 2020-10-30 20:41:12 winter time.
TEST_F(SolarReturn, AReturnInTheHourGivenBackKeepsTheLegalTimeOfItsMoment) {
  setField(options->countriesDirectory, std::string(KORVANTA_BIN_DIR) + "/countries");
  CarteduCiel& birth = natal->chart;
  birth.birthdatehourut.setFields(2020, 10, 30, 19, 41, 12, false);
  birth.birthdatehourlocale.setFields(2020, 10, 30, 20, 41, 12, false);
  const signed char houses = static_cast<signed char>(options->astro.houseSystem);
  ASSERT_TRUE(CarteduCiel::Compute(&birth, 0, &options->astro.zeroDate, &houses, 2, options->binaryEphemerisPath,
                                   options->chutes));
  auto f = form(2021);
  f->age = "1";
  f->city = "Paris";
  f->country = "France";
  f->state.clear();
  EXPECT_FALSE(f->findPlace());
  ASSERT_FALSE(f->longitude.empty()) << f->feedback;
  std::optional<shell::InputError> error;
  ASSERT_TRUE(f->ok(error)) << lastBox().first;
  ASSERT_EQ(wheels.size(), 1u);
  const CarteduCiel& sr = wheels[0].second->chart;
  char ut[50];
  sr.birthdatehourut.format(ut, sizeof ut);
  EXPECT_STREQ(ut, "2021-10-31 01:52:25.76 GD");
  ASSERT_TRUE(sr.birthdatehourlocale.isValid());
  EXPECT_NEAR(static_cast<double>(sr.birthdatehourlocale - sr.birthdatehourut) * 86400, 3600.0, 1e-4);
  EXPECT_STREQ(sr.birthdatehourlocale.toLongText().getText(), "Sunday October 31, 2021 2h52'25.76\" GD");
  EXPECT_EQ(sr.birthplace.timezone, 1);
}

// A control character pasted into the title or a place text is a blank of
// the return chart, as every way a chart's texts come in takes it (the
// controls of the five places Windows-1252 leaves empty too: no refusal).
TEST_F(SolarReturn, AControlCharacterInATextIsABlank) {
  const int kTexts[5] = {2719, 2702, 2701, 2705, 2717};  // title, city, county, state, country
  for (const unsigned char c : textControlBytes()) {
    SCOPED_TRACE(static_cast<int>(c));
    const std::string typed = std::string("A") + static_cast<char>(c) + "B";
    if (!natal) {  // the last return's wheel took it
      natal = std::make_unique<EnrCarteDuCielAffiche>();
      ASSERT_TRUE(paristest::computeParisChart(natal->chart, *options));
    }
    std::vector<std::string> texts;
    DlgRevolutionSolaire d(nullptr, &options, &openCharts, &natal, [] { return noonUtc(2025, 1, 1); },
                           [&](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche* sr) {
                             for (const char* text : chartTexts(sr->chart)) texts.emplace_back(text);
                             return true;
                           });
    shownAndActive(d);
    for (const int id : kTexts) type(d, id, typed.c_str());
    type(d, 2704, shell::longitudeText(paristest::kParisLongitudeHours).c_str());
    type(d, 2703, shell::latitudeText(paristest::kParisLatitude).c_str());
    messages.clear();
    click(d, 1);
    EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
    EXPECT_EQ(texts, (std::vector<std::string>{"A B", "", "A B", "A B", "A B", "A B"}));
  }
}

// A title or a place Windows-1252 cannot hold is refused at OK and before any
// lookup, named with its characters and kept in its field as typed.
TEST_F(SolarReturn, TextsWindows1252CannotHoldAreRefused) {
  const UnstorableText cases[] = {
      {2719, "SR38 Σωκράτης", 1, "Title: the characters U+03A3 U+03C9 U+03BA U+03C1 U+03AC U+03C4 U+03B7 U+03C2"},
      {2702, "大阪", 2718, "City: the characters U+5927 U+962A"},
      {2701, "Ωmega", 2707, "County: the character U+03A9"},
  };
  for (const UnstorableText& c : cases) {
    DlgRevolutionSolaire d(nullptr, &options, &openCharts, &natal, [] { return noonUtc(2025, 1, 1); },
                           [](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*) { return true; }, cities);
    shownAndActive(d);
    expectRefused(d, c);
  }
}

}  // namespace
