/*
 * Tests the home-place form and its dialog against an options file saved by the fixture. The
 * fixture stores a known home place; the form is set up from it, one field is changed, and the
 * form's check, find, chooseCity, chooseRegime and ok are compared with the expected field texts
 * and refusals. The dialog tests press Find, OK or Cancel and compare the saved options bytes
 * before and after, so a refusal or a cancel must leave the file unchanged. Clock-dependent
 * corrections are pinned by setting TZ or by the test world's UTC.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include <ctime>

#include "data/privatedir.h"
#include "shell/horoscopedialogs.h"
#include "shell/tests/placeworld.h"

namespace {

using shell::HomeCityForm;
namespace fs = std::filesystem;

class HomeCity : public PlaceWorld {
 protected:
  // The saved home place is the baseline for every test: utMinusLegal 5 shows as " 05h00'00.00\"",
  // and timezone 7 has no field, so it must survive an OK unchanged.
  void SetUp() override {
    PlaceWorld::SetUp();
    options->homeCity = placeworld::city("Hills", "Marbury", placeworld::kMarburyLongitude,
                                         placeworld::kMarburyLatitude, 7);
    setField(options->homeCountry, "Freedonia");
    setField(options->homeState, "Upland");
    options->utMinusLegal = 5;
    ASSERT_TRUE(saveOptions(options.get()));
  }
  // A valid home place with one field changed.
  static HomeCityForm valid(const std::unique_ptr<Options>& o) {
    // The two empty callbacks are the city and regime choosers that TheListsFillTheirFields
    // supplies as lambdas; setUp fills the text fields from the options.
    HomeCityForm form(&o, {}, {});
    form.setUp();
    return form;
  }
  std::vector<uint8_t> optionsBytes() const { return readBytes(privateDir / kOptionsFileName); }
  // Noon UTC keeps the local calendar day the same in any zone within twelve hours. For example,
  // 2024-07-01 12:00 UTC is 08:00 in New York.
  static std::time_t utcTime(int y, int m, int d) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = 12;
    return timegm(&t);
  }
};

TEST_F(HomeCity, SetUpShowsTheHomePlace) {
  HomeCityForm form = valid(options);
  EXPECT_EQ(form.city, "Marbury");
  EXPECT_EQ(form.county, "Hills");
  EXPECT_EQ(form.state, "Upland");
  EXPECT_EQ(form.country, "Freedonia");
  EXPECT_EQ(form.longitude, "05h12'34.00\" W");
  EXPECT_EQ(form.latitude, " 40d26'15.00\" N");
  EXPECT_EQ(form.correction, " 05h00'00.00\"");
}

TEST_F(HomeCity, EachFieldIsCheckedInItsRange) {
  const struct {
    std::string HomeCityForm::*field;
    const char* value;
    // stringId 0 means the form accepted the row; otherwise focus is the control that check names
    // for the refused field.
    int stringId;  // 0: accepted
    int focus;
  } rows[] = {
      {&HomeCityForm::longitude, "12h00'00.00\" E", 0, 0},
      {&HomeCityForm::longitude, "12h00'00.00\" W", 3152, 2504},
      {&HomeCityForm::longitude, "5", 3152, 2504},
      {&HomeCityForm::latitude, "90d00'00.00\" N", 3153, 2503},
      {&HomeCityForm::latitude, "90d00'00.00\" S", 3153, 2503},
      {&HomeCityForm::latitude, "89d59'59.00\" S", 0, 0},
      {&HomeCityForm::correction, "-12h00'00.00\"", 0, 0},
      {&HomeCityForm::correction, "12h00'00.00\"", 0, 0},
      {&HomeCityForm::correction, "13h00'00.00\"", 0, 0},
      {&HomeCityForm::correction, "-13h00'00.00\"", 0, 0},  // Tonga
      {&HomeCityForm::correction, "-14h00'00.00\"", 0, 0},  // Kiribati
      {&HomeCityForm::correction, "14h00'00.00\"", 0, 0},
      {&HomeCityForm::correction, "-16h00'01.00\"", 3125, 2517},
      {&HomeCityForm::correction, "17h00'00.00\"", 3125, 2517},
      {&HomeCityForm::correction, "7777h00'00.00\"", 3125, 2517},
      {&HomeCityForm::correction, "5", 3125, 2517},
      {&HomeCityForm::city, "", 3127, 2502},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    HomeCityForm form = valid(options);
    // The pointer to member changes only the field that this row tests.
    form.*row.field = row.value;
    const auto error = form.check();
    // No error counts as 0 for both the string and the focus, matching the accepted rows.
    EXPECT_EQ(error ? error->stringId : 0, row.stringId);
    EXPECT_EQ(error ? error->control : 0, row.focus);
  }
}

// The dialog shows the box under "Bad input" and puts the focus on the field.
TEST_F(HomeCity, TheDialogFocusesTheRefusedCorrection) {
  shell::DlgVotreVille d(nullptr, &options);
  d.show();
  d.activateWindow();
  // 17h is outside the range accepted in the table, so OK (button "1") must refuse it.
  type(d, 2517, "17h00'00.00\"");
  d.findChild<QPushButton*>(QStringLiteral("1"))->click();
  EXPECT_EQ(lastBox(), std::make_pair(std::string("Not a valid hour."), std::string("Bad input")));
  ASSERT_NE(d.focusWidget(), nullptr);
  EXPECT_EQ(d.focusWidget()->objectName(), QStringLiteral("2517"));
  // Selecting the whole text lets the user retype the refused value at once.
  EXPECT_EQ(control(d, 2517)->selectedText(), control(d, 2517)->text());
  EXPECT_TRUE(d.isVisible());
}

// A place name Windows-1252 cannot hold is refused at Find and at OK, kept in
// its field as typed; the options stay as they were.
TEST_F(HomeCity, APlaceNameWindows1252CannotHoldIsRefused) {
  const std::vector<uint8_t> before = optionsBytes();
  // 207 is Find and 1 is OK. Both must refuse the name, and the bytes are compared only after both
  // presses.
  for (const int button : {207, 1}) {
    shell::DlgVotreVille d(nullptr, &options);
    d.show();
    d.activateWindow();
    expectRefused(d, {2502, "東京", button, "City: the characters U+6771 U+4EAC cannot be stored"});
  }
  EXPECT_EQ(optionsBytes(), before);
}

TEST_F(HomeCity, FindTakesTheComputersCorrectionOfThatDay) {
  // With New York time, the computer's correction depends on the day: 4h in July under daylight
  // time and 5h in January. The longitude stays as saved.
  setenv("TZ", "America/New_York", 1);
  tzset();
  HomeCityForm form = valid(options);
  form.find(utcTime(2024, 7, 1));
  EXPECT_EQ(form.correction, " 04h00'00.00\"");
  EXPECT_EQ(form.longitude, "05h12'34.00\" W");
  EXPECT_NE(form.feedback.find("Ok, city found."), std::string::npos);
  form.find(utcTime(2024, 1, 15));
  EXPECT_EQ(form.correction, " 05h00'00.00\"");
}

TEST_F(HomeCity, ACityNotInTheFileHasNoCoordinates) {
  HomeCityForm form = valid(options);
  form.city = "Atlantis";
  form.find(utcTime(2024, 7, 1));
  EXPECT_EQ(form.longitude, "");
  EXPECT_EQ(form.latitude, "");
  EXPECT_EQ(form.feedback, "City not found.");
  std::optional<shell::InputError> error;
  EXPECT_FALSE(form.ok(error));
  ASSERT_TRUE(error);
  // Find blanked the coordinates, and the blank longitude is refused with the same 3152 as an
  // out-of-range longitude.
  EXPECT_EQ(error->stringId, 3152);
}

TEST_F(HomeCity, OkSavesTheHomePlaceAndCancelWritesNothing) {
  const std::vector<uint8_t> before = optionsBytes();
  {
    shell::DlgVotreVille d(nullptr, &options);
    d.show();
    type(d, 2502, "Ashton");
    // Button "2" is Cancel; neither the file nor the in-memory options may take "Ashton".
    d.findChild<QPushButton*>(QStringLiteral("2"))->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  EXPECT_EQ(optionsBytes(), before);
  EXPECT_STREQ(options->homeCity.city, "Marbury");

  // A 34-character name checks that a long city name is saved whole.
  const std::string longName(34, 'L');
  shell::DlgVotreVille d(nullptr, &options);
  d.show();
  type(d, 2502, longName.c_str());
  type(d, 2501, "Vale");
  type(d, 2505, "Upland");
  type(d, 2516, "Freedonia");
  type(d, 2504, "5h00'00.00\" W");
  type(d, 2503, "41d00'00.00\" N");
  type(d, 2517, "4h30'00.00\"");
  d.findChild<QPushButton*>(QStringLiteral("1"))->click();
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  EXPECT_EQ(d.result(), QDialog::Accepted);

  const std::unique_ptr<Options> read = loadOptions(nullptr, false);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::string(read->homeCity.city), longName);
  EXPECT_STREQ(read->homeCity.county, "Vale");
  EXPECT_STREQ(read->homeState, "Upland");
  EXPECT_STREQ(read->homeCountry, "Freedonia");
  // A West longitude is stored as negative degrees, so 5h W reads back as -5.0. The correction
  // 4h30 is stored as 4.5.
  EXPECT_NEAR(static_cast<double>(read->homeCity.longitude), -5.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(read->homeCity.latitude), 41.0, 1e-12);
  EXPECT_FLOAT_EQ(read->utMinusLegal, 4.5f);
  // Timezone 7 comes from SetUp, because the dialog has no field for it.
  EXPECT_EQ(read->homeCity.timezone, 7);
}

TEST_F(HomeCity, TheListsFillTheirFields) {
  HomeCityForm form(
      &options,
      [](Ville& v, std::string& state, std::string& country) {
        v = placeworld::city("Vale", "Ashton", -5.0L, 41.0L, 7);
        state = "Upland";
        country = "Freedonia";
        return true;
      },
      [](RegimeHoraire& r) {
        r.correction = 7777;
        std::snprintf(r.comment, sizeof r.comment, "Local mean time");
        return true;
      });
  form.setUp();
  // chooseCity takes the city from the first lambda and the computer's correction for that day,
  // which is zero in the UTC test world.
  form.chooseCity(utcTime(2024, 1, 15));
  EXPECT_EQ(form.city, "Ashton");
  EXPECT_EQ(form.longitude, "05h00'00.00\" W");
  EXPECT_EQ(form.correction, " 00h00'00.00\"");  // the test world runs in UTC
  form.chooseRegime();
  // A regime correction of 7777 is shown as it is, and its comment becomes the feedback. ok then
  // refuses it with 3125, like the out-of-range rows.
  EXPECT_EQ(form.correction, " 7777h00'00.00\"");
  EXPECT_EQ(form.feedback, "Local mean time");
  std::optional<shell::InputError> error;
  EXPECT_FALSE(form.ok(error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->stringId, 3125);
}

TEST_F(HomeCity, WithoutPlaceFilesFindSaysSoAndKeepsTheCoordinates) {
  // Removing the countries folder makes Find report the missing dircountries.kvt. The saved
  // longitude stays, and the correction reads the UTC world's zero.
  fs::remove_all(countries);
  shell::DlgVotreVille d(nullptr, &options);
  d.show();
  d.findChild<QPushButton*>(QStringLiteral("207"))->click();
  EXPECT_EQ(d.findChild<QPlainTextEdit*>(QStringLiteral("2509"))->toPlainText().toStdString(),
            "No cities are installed (" + (countries / "dircountries.kvt").string() +
                " is missing): type the coordinates by hand.");
  EXPECT_EQ(shown(d, 2504), "05h12'34.00\" W");
  EXPECT_EQ(shown(d, 2517), " 00h00'00.00\"");
}

}  // namespace
