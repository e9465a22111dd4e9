#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <fstream>

#include "documents/displayedchart.h"
#include "documents/ephemerisrange.h"
#include "engine/ephemerisbinding.h"
#include "documents/tests/charttexts.h"
#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "engine/carteduciel.h"
#include "platform/strings.h"
#include "shell/horoscopedialogs.h"
#include "shell/tests/placeworld.h"

namespace {

using shell::BirthDataForm;
using shell::DlgNouvelleCarte;

class NewHoroscope : public PlaceWorld {
 protected:
  // The dialog over the chart, shown and activated as the user sees it.
  // Types a birth on that day (local 15:00, UT 12:00) at
  // 0h40' E 48d24' N, and presses OK: whether the dialog accepted it (the
  // boxes of that OK alone in `messages`).
  bool okOnDay(DlgNouvelleCarte& d, const char* day, const char* month, const char* year) {
    typeLocal(d, day, month, year);
    typeUt(d, day, month, year);
    type(d, 206, "0h40'00.00\"E");
    type(d, 205, "48d24'00.00\"N");
    messages.clear();
    bool accepted = false;
    QObject::connect(&d, &QDialog::accepted, [&] { accepted = true; });
    click(d, 1);
    return accepted;
  }
  std::unique_ptr<DlgNouvelleCarte> open(const char* prefill = nullptr) {
    auto d = std::make_unique<DlgNouvelleCarte>(nullptr, displayed, backup, database, &options, prefill);
    d->show();
    d->activateWindow();
    QApplication::processEvents();
    return d;
  }
  static void click(QWidget& d, int id) {
    if (auto* b = control<QPushButton>(d, id)) b->click();
  }
  // The dialog over a valid birth with `value` typed in `field`, once OK has
  // been pressed, with only the boxes of that OK.
  std::unique_ptr<DlgNouvelleCarte> okWith(int field, const char* value) {
    auto d = open();
    typeLocal(*d, "14", "7", "1990");
    typeUt(*d, "14", "7", "1990");
    type(*d, 206, "5h12'34.00\"W");
    type(*d, 205, "40d26'15.00\"N");
    type(*d, field, value);
    messages.clear();
    click(*d, 1);
    return d;
  }
  // The six texts of one date: day, month, year, hour, minute, second.
  static void typeDate(QWidget& d, const int ids[6], const char* day, const char* month, const char* year,
                       const char* hour, const char* minute, const char* second) {
    const char* texts[6] = {day, month, year, hour, minute, second};
    for (int i = 0; i < 6; ++i) type(d, ids[i], texts[i]);
  }
  static void typeLocal(QWidget& d, const char* day, const char* month, const char* year, const char* hour = "15",
                        const char* minute = "30", const char* second = "0") {
    static const int ids[6] = {238, 237, 236, 234, 233, 232};
    typeDate(d, ids, day, month, year, hour, minute, second);
  }
  static void typeUt(QWidget& d, const char* day, const char* month, const char* year, const char* hour = "12",
                     const char* minute = "0", const char* second = "0") {
    static const int ids[6] = {230, 229, 228, 226, 225, 224};
    typeDate(d, ids, day, month, year, hour, minute, second);
  }
  // The user's way to Marbury: names, sex, a local date, the place typed, then
  // the correction.
  void fillMarbury(DlgNouvelleCarte& d, const char* day, const char* month, const char* hour = "15") {
    type(d, 218, "Doe");
    type(d, 217, "Jane");
    control<QRadioButton>(d, 215)->setChecked(true);
    typeLocal(d, day, month, "1990", hour);
    type(d, 208, "Freedonia");
    type(d, 209, "Upland");
    type(d, 211, "marbury");
    click(d, 207);
  }
  std::string feedback(QWidget& d) { return control<QPlainTextEdit>(d, 202)->toPlainText().toStdString(); }
  std::string utText(QWidget& d) {
    return shown(d, 228) + "-" + shown(d, 229) + "-" + shown(d, 230) + " " + shown(d, 226) + ":" + shown(d, 225) +
           ":" + shown(d, 224);
  }

  EnrCarteDuCielAffiche displayed;
  CarteduCiel& chart = displayed.chart;
  bool backup = false;
  bool database = true;
};

// The constructor takes the displayed chart; the tests read its computed part.
TEST_F(NewHoroscope, TypedBirthFoundInThePlaceFilesMakesTheChart) {
  auto d = std::make_unique<DlgNouvelleCarte>(nullptr, displayed, backup, database, &options, nullptr);
  d->show();
  d->activateWindow();
  fillMarbury(*d, "14", "7");
  EXPECT_EQ(utText(*d), "1990-7-14 19:30:0");
  EXPECT_NE(feedback(*d).find("Ok, correction found."), std::string::npos);
  EXPECT_EQ(feedback(*d).find("Warning!"), std::string::npos);
  EXPECT_EQ(shown(*d, 211), "Marbury");  // the record's own spelling
  EXPECT_EQ(shown(*d, 210), "Hills");
  bool accepted = false;
  QObject::connect(d.get(), &QDialog::accepted, [&] { accepted = true; });
  click(*d, 1);
  ASSERT_TRUE(accepted) << lastBox().first;
  EXPECT_TRUE(messages.messages().empty());

  const mydatehour& u = chart.birthdatehourut;
  EXPECT_EQ(u.year(), 1990);
  EXPECT_EQ(u.month(), 7);
  EXPECT_EQ(u.day(), 14);
  EXPECT_EQ(u.hour(), 19);
  EXPECT_EQ(u.minute(), 30);
  EXPECT_EQ(u.seconds(), 0);
  EXPECT_FALSE(u.isJulianCalendar());
  EXPECT_NEAR(static_cast<double>(u.jdUT() - placeworld::at(1990, 7, 14, 19, 30).jdUT()), 0.0, 1e-9);
  const mydatehour& l = chart.birthdatehourlocale;
  EXPECT_EQ(std::make_tuple(l.year(), l.month(), l.day(), l.hour(), l.minute()), std::make_tuple(1990, 7, 14, 15, 30));
  EXPECT_NEAR(static_cast<double>(chart.birthplace.longitude - placeworld::kMarburyLongitude), 0.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(chart.birthplace.latitude - placeworld::kMarburyLatitude), 0.0, 1e-12);
  EXPECT_EQ(chart.birthplace.timezone, 7);
  EXPECT_STREQ(chart.birthplace.city, "Marbury");
  EXPECT_STREQ(chart.birthplace.county, "Hills");
  EXPECT_STREQ(chart.state, "Upland");
  EXPECT_STREQ(chart.country, "Freedonia");
  EXPECT_STREQ(chart.person.lastname, "Doe");
  EXPECT_STREQ(chart.person.firstname, "Jane");
  EXPECT_EQ(chart.person.sex, 2);
  EXPECT_TRUE(backup);       // "Backup &Txt" starts checked
  EXPECT_FALSE(database);    // the options say no database
}

TEST_F(NewHoroscope, TheRegimeOfTheDateGivesTheCorrection) {
  auto d = open();
  fillMarbury(*d, "15", "1");
  EXPECT_EQ(utText(*d), "1990-1-15 20:30:0");  // standard time: +5 h
  EXPECT_NE(feedback(*d).find("Standard time"), std::string::npos);
  fillMarbury(*d, "27", "10", "12");  // 1990-10-28 01:59:59 ends the daylight time
  EXPECT_EQ(utText(*d), "1990-10-27 16:30:0");
  EXPECT_NE(feedback(*d).find("\nWarning! Date is near a time change boundary."), std::string::npos);
}

// A fraction of a second typed in the local time reaches the UT and the chart
// as it was typed.
TEST_F(NewHoroscope, TheCorrectionKeepsTheFractionOfASecond) {
  auto d = open();
  fillMarbury(*d, "14", "7");
  typeLocal(*d, "14", "7", "1990", "12", "30", "15.5");
  click(*d, 207);
  EXPECT_EQ(utText(*d), "1990-7-14 16:30:15.5");
  bool accepted = false;
  QObject::connect(d.get(), &QDialog::accepted, [&] { accepted = true; });
  click(*d, 1);
  ASSERT_TRUE(accepted) << lastBox().first;
  EXPECT_NEAR(static_cast<double>(chart.birthdatehourut.seconds()), 15.5, 1e-6);
  EXPECT_NEAR(static_cast<double>(chart.birthdatehourlocale.seconds()), 15.5, 1e-6);
}

// A lookup that did not convert leaves no UT: the local time must not pass
// for UT.
TEST_F(NewHoroscope, ALookupThatDidNotConvertEmptiesTheUt) {
  auto d = open();
  fillMarbury(*d, "14", "7", "10");
  ASSERT_EQ(utText(*d), "1990-7-14 14:30:0");
  type(*d, 211, "Atlantis");
  click(*d, 207);
  EXPECT_EQ(utText(*d), "-- ::");
  EXPECT_EQ(shown(*d, 206), "");
  EXPECT_EQ(feedback(*d), "City not found.");
  // A date in no regime: the city is found, the UT is not, and the feedback
  // says why in the lookup's words, as the text import's log does.
  typeLocal(*d, "14", "7", "1991");
  type(*d, 211, "Marbury");
  click(*d, 207);
  EXPECT_EQ(utText(*d), "-- ::");
  EXPECT_NE(feedback(*d).find("Cannot find correction.\nNo time-zone regime of the place holds the legal "
                              "date-hour 1991-07-14 "),
            std::string::npos)
      << feedback(*d);
  EXPECT_NE(feedback(*d).find(": the regimes of its zone file z7.kvt end in 1990."), std::string::npos)
      << feedback(*d);
  // Only the place: all six local fields empty.
  typeLocal(*d, "", "", "", "", "", "");
  click(*d, 207);
  EXPECT_EQ(utText(*d), "-- ::");
  EXPECT_NE(shown(*d, 206), "");
  EXPECT_TRUE(messages.messages().empty());
}

// Every check of OK: its string, its caption, the field that takes the focus
// and whether its text is selected. The other fields hold a valid birth.
TEST_F(NewHoroscope, EveryCheckNamesItsFieldAndString) {
  struct Row {
    int field;
    const char* value;
    int stringId;
    int focus;
    bool selected;
  };
  const Row rows[] = {
      {238, "0", 3569, 238, true},      {238, "32", 3569, 238, true},   {237, "0", 3570, 237, true},
      {237, "13", 3570, 237, true},     {236, "0", 3571, 236, true},    {236, "5001", 3571, 236, true},
      {234, "24", 3572, 234, true},     {233, "60", 3573, 233, true},   {232, "60", 3574, 232, true},
      {238, "", 3569, 238, false},  // nothing to select
           {230, "0", 3569, 230, true},    {230, "32", 3569, 230, true},
      {229, "0", 3570, 229, true},      {229, "13", 3570, 229, true},   {228, "0", 3571, 228, true},
      {228, "5001", 3571, 228, true},   {226, "24", 3572, 226, true},   {225, "60", 3573, 225, true},
      {224, "60", 3574, 224, true},     {228, "3001", 3124, 228, true}, {206, "abc", 3152, 206, true},
      {206, "5", 3152, 206, true},      {205, "abc", 3153, 205, true},  {205, "40", 3153, 205, true},
      // A place beyond 12 hours or 90 degrees either way.
      {206, "200d", 3152, 206, true},   {206, "13h W", 3152, 206, true}, {205, "95d N", 3153, 205, true},
      {205, "-91d", 3153, 205, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.field) + " = " + row.value);
    auto d = okWith(row.field, row.value);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(lastBox(), std::make_pair(std::string(stringTableText(row.stringId)), std::string("Bad input")));
    EXPECT_EQ(messages.messages().back().icon, msgbox::exclamation);
    EXPECT_EQ(messages.messages().back().owner, korvanta::windowHandle(d.get()));
    ASSERT_NE(d->focusWidget(), nullptr);
    EXPECT_EQ(d->focusWidget()->objectName(), QString::number(row.focus));
    auto* focused = qobject_cast<QLineEdit*>(d->focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->hasSelectedText() && focused->selectedText() == focused->text(), row.selected);
    EXPECT_TRUE(d->isVisible());
    EXPECT_STREQ(chart.person.lastname, "");
  }
}

// A Second that is not the whole of a decimal number with a point is refused
// with the Second's own text, local or UT alike, and a decimal comma is told
// to be one; a point passes.
TEST_F(NewHoroscope, ASecondWithACommaOrTrailingTextNamesTheSecond) {
  const std::string second = stringTableText(3574);
  const std::string comma = "\nType a decimal point, not a comma.";
  const struct {
    int field;
    const char* value;
    std::string text;  // empty: accepted
  } cases[] = {
      {224, "30,5", second + comma}, {232, "30,5", second + comma}, {224, " 59,25 ", second + comma},
      {224, "30x", second},          {232, "30 5", second},         {224, "30,", second},
      {224, "30.5", ""},             {232, "30.5", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " = " + c.value);
    auto d = okWith(c.field, c.value);
    if (c.text.empty()) {
      EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
      EXPECT_FALSE(d->isVisible());
      continue;
    }
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(lastBox(), std::make_pair(c.text, std::string("Bad input")));
    ASSERT_NE(d->focusWidget(), nullptr);
    EXPECT_EQ(d->focusWidget()->objectName(), QString::number(c.field));
    EXPECT_TRUE(d->isVisible());
  }
}

// The ends of the coordinate ranges are places: 12 hours west, 180 degrees
// east and the south pole make the chart.
TEST_F(NewHoroscope, TheEndsOfTheCoordinateRangesAreAccepted) {
  const struct {
    const char* longitude;
    const char* latitude;
    long double hours, degrees;
  } cases[] = {{"12h W", "40d N", -12, 40}, {"180d", "40d N", 12, 40}, {"5h W", "90d S", -5, -90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.longitude) + " " + c.latitude);
    auto d = open();
    typeLocal(*d, "14", "7", "1990");
    typeUt(*d, "14", "7", "1990");
    type(*d, 206, c.longitude);
    type(*d, 205, c.latitude);
    messages.clear();
    click(*d, 1);
    EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
    EXPECT_FALSE(d->isVisible());
    EXPECT_NEAR(static_cast<double>(chart.birthplace.longitude - c.hours), 0.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(chart.birthplace.latitude - c.degrees), 0.0, 1e-12);
  }
}

// The program's texts are Windows-1252: a name it cannot hold is refused at
// OK and at Correction, naming the field and the characters, and stays in
// its field as typed; a Western name is kept.
TEST_F(NewHoroscope, ANameWindows1252CannotHoldIsRefusedAndKeptAsTyped) {
  const UnstorableText cases[] = {
      {218, "Σωκράτης", 1,
       "Last Name: the characters U+03A3 U+03C9 U+03BA U+03C1 U+03AC U+03C4 U+03B7 U+03C2 cannot be stored"},
      {217, "村上 春樹", 1, "First Name: the characters U+6751 U+4E0A U+6625 U+6A39 cannot be stored"},
      {211, "Αθήνα", 207, "City: the characters U+0391 U+03B8 U+03AE U+03BD U+03B1 cannot be stored"},
      {208, "日本", 207, "Country: the characters U+65E5 U+672C cannot be stored"},
      {210, "Kent Ω", 207, "County: the character U+03A9 cannot be stored"},
  };
  for (const UnstorableText& c : cases) {
    auto d = open();
    typeLocal(*d, "14", "7", "1990");
    typeUt(*d, "14", "7", "1990");
    type(*d, 211, "Marbury");
    type(*d, 206, "5h12'34.00\"W");
    type(*d, 205, "40d26'15.00\"N");
    expectRefused(*d, c);
    EXPECT_STREQ(chart.person.lastname, "");
  }

  auto d = open();
  typeLocal(*d, "14", "7", "1990");
  control(*d, 218)->setText(QString::fromUtf8("Zoë Müller"));
  control(*d, 211)->setText(QString::fromUtf8("São Paulo"));
  type(*d, 208, "Plainland");
  messages.clear();
  click(*d, 207);
  EXPECT_EQ(control(*d, 218)->text(), QString::fromUtf8("Zoë Müller"));
  EXPECT_EQ(control(*d, 211)->text(), QString::fromUtf8("São Paulo"));
  typeUt(*d, "14", "7", "1990");
  type(*d, 206, "3h W");
  type(*d, 205, "23d S");
  click(*d, 1);
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  EXPECT_STREQ(chart.person.lastname, "Zo\xEB M\xFCller");
  EXPECT_STREQ(chart.birthplace.city, "S\xE3o Paulo");
}

// A control character pasted into a text (U+0001-U+001F, and the controls
// U+0081, U+008D, U+008F, U+0090, U+009D of the five places Windows-1252
// leaves empty) is a blank of the chart, as the text import, the horoscope
// file and the scripts take it: never a refusal.
TEST_F(NewHoroscope, AControlCharacterInATextIsABlank) {
  const int kTexts[6] = {218, 217, 211, 210, 209, 208};  // in the order of chartTexts
  for (const unsigned char c : textControlBytes()) {
    SCOPED_TRACE(static_cast<int>(c));
    const std::string typed = std::string("A") + static_cast<char>(c) + "B";
    auto d = open();
    typeLocal(*d, "14", "7", "1990");
    typeUt(*d, "14", "7", "1990");
    type(*d, 206, "5h12'34.00\"W");
    type(*d, 205, "40d26'15.00\"N");
    for (const int id : kTexts) type(*d, id, typed.c_str());
    messages.clear();
    click(*d, 1);
    EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
    for (const char* text : chartTexts(chart)) EXPECT_STREQ(text, "A B");
  }
}

// A date that does not exist is not moved to the next month: local
// 29-02-2001 is "Not a valid date." on the day without selection; in UT it is
// out of range, and the chart refuses it.
TEST_F(NewHoroscope, ADateThatDoesNotExistIsRefused) {
  auto d = open();
  typeLocal(*d, "29", "2", "2001");
  typeUt(*d, "14", "7", "1990");
  type(*d, 206, "5h00'00.00\"W");
  type(*d, 205, "40d00'00.00\"N");
  click(*d, 1);
  EXPECT_EQ(lastBox().first, "Not a valid date.");
  EXPECT_EQ(d->focusWidget()->objectName(), QStringLiteral("238"));
  EXPECT_FALSE(control(*d, 238)->hasSelectedText());

  typeLocal(*d, "14", "7", "1990");
  typeUt(*d, "30", "2", "1990");
  click(*d, 1);
  EXPECT_EQ(lastBox().first, "Date out of range.");
  EXPECT_EQ(d->focusWidget()->objectName(), QStringLiteral("228"));

  d->toForm();
  EXPECT_FALSE(d->form.writeChart(chart));
  EXPECT_FALSE(chart.birthdatehourut.isValid());
  EXPECT_TRUE(d->isVisible());
}

TEST_F(NewHoroscope, TheRangeOfTheEphemerisBoundsTheUt) {
  const struct {
    const char* date;
    int accuracy;
    bool in;
  } cases[] = {
      {"3000-05-10 GD", 0, false}, {"3000-05-05 GD", 0, true},  {"3000-06-04 GD", 2, true},
      {"3000-06-05 GD", 2, false}, {"3001-01-01 GD", 1, false}, {"-3000-02-23 JD", 2, false},
      {"-3000-02-24 JD", 2, true}, {"9999-01-01 GD", 7, true},
  };
  for (const auto& c : cases) {
    mydatehour date;
    ASSERT_TRUE(date.setFromText(mystring(c.date))) << c.date;
    EXPECT_EQ(shell::isInEphemerisRange(date, c.accuracy), c.in) << c.date << " at " << c.accuracy;
  }
  EXPECT_FALSE(shell::isInEphemerisRange(mydatehour(), 7));
}

// At high accuracy the JPL file in use bounds the UT where it covers less
// than the longest file; a file the reader refuses leaves the fixed bounds.
TEST_F(NewHoroscope, AtHighAccuracyTheFileInUseBoundsTheUt) {
  const std::string de405 = KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405";  // 1959-2060
  const std::string missing = KORVANTA_DATA_DIR "/jpl/no-such.405";
  const struct {
    const char* date;
    int accuracy;
    const std::string& path;
    bool in;
  } cases[] = {
      {"1879-03-14 GD", 0, de405, false},  {"1879-03-14 GD", 2, de405, true},
      {"1879-03-14 GD", 1, de405, true},   {"1990-07-14 GD", 0, de405, true},
      {"2061-06-01 GD", 0, de405, false},  {"1879-03-14 GD", 0, missing, true},
      {"3000-05-10 GD", 0, missing, false},
  };
  for (const auto& c : cases) {
    mydatehour date;
    ASSERT_TRUE(date.setFromText(mystring(c.date))) << c.date;
    EXPECT_EQ(shell::isInEphemerisRange(date, c.accuracy, c.path.c_str()), c.in)
        << c.date << " at " << c.accuracy << " with " << c.path;
  }

  // The dialog refuses 1879 with the file of 1959-2060, and takes it at medium accuracy.
  setField(options->binaryEphemerisPath, de405);
  for (const int accuracy : {0, 2}) {
    SCOPED_TRACE(accuracy);
    options->ephemerisAccuracy = static_cast<uint8_t>(accuracy);
    auto d = open();
    const bool accepted = okOnDay(*d, "14", "3", "1879");
    if (accuracy == 0) {
      EXPECT_FALSE(accepted);
      EXPECT_EQ(lastBox().first, "Date out of range.");
      EXPECT_EQ(d->focusWidget()->objectName(), QStringLiteral("228"));
    } else {
      EXPECT_TRUE(accepted) << lastBox().first;
      EXPECT_EQ(chart.birthdatehourut.year(), 1879);
    }
  }
}

// At low accuracy the years its series hold bound the UT (in dynamical time,
// as the library refuses every other day): at the edges and far from them,
// where the medium accuracy takes every one of these dates. The box names the
// years and says that the medium accuracy takes the date; past the medium's
// own bounds it says nothing of it.
TEST_F(NewHoroscope, AtLowAccuracyTheYearsOfItsSeriesBoundTheUt) {
  const std::string lowYears = "Date out of range.\nLow accuracy computes the years 1800 to 2199 only";
  const std::string mediumTakesIt = "; Medium accuracy computes this date (Options > Ephemeris accuracy).";
  const struct {
    const char* date;
    bool in;
  } cases[] = {
      {"-2999-06-01 JD", false},       {"-1000-06-01 JD", false},       {"1500-06-01 GD", false},
      {"1799-12-31 23:59:00 GD", false}, {"1800-01-01 00:01:00 GD", true}, {"1990-07-14 GD", true},
      {"2199-12-31 23:00:00 GD", true},  {"2200-01-01 00:00:00 GD", false}, {"2999-06-01 GD", false},
  };
  for (const auto& c : cases) {
    mydatehour date;
    ASSERT_TRUE(date.setFromText(mystring(c.date))) << c.date;
    EXPECT_EQ(shell::isInEphemerisRange(date, EPHEMERIS_LOW), c.in) << c.date;
    EXPECT_TRUE(shell::isInEphemerisRange(date, EPHEMERIS_MEDIUM)) << c.date;
    EXPECT_EQ(ephemerisRangeRefusal(date, EPHEMERIS_LOW), c.in ? "" : lowYears + mediumTakesIt) << c.date;
  }
  mydatehour beyond;
  ASSERT_TRUE(beyond.setFromText(mystring("3001-01-01 GD")));
  EXPECT_EQ(ephemerisRangeRefusal(beyond, EPHEMERIS_LOW), lowYears + ".");
  EXPECT_EQ(ephemerisRangeRefusal(beyond, EPHEMERIS_MEDIUM), "Date out of range.");

  // The dialog: one box, on the UT year; the first year inside makes the chart.
  options->ephemerisAccuracy = EPHEMERIS_LOW;
  const struct {
    const char* year;
    bool accepted;
  } years[] = {{"1799", false}, {"1800", true}, {"2199", true}, {"2200", false}, {"1000", false}};
  for (const auto& y : years) {
    SCOPED_TRACE(y.year);
    auto d = open();
    const bool accepted = okOnDay(*d, "14", "6", y.year);
    EXPECT_EQ(accepted, y.accepted) << lastBox().first;
    if (y.accepted) continue;
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(lastBox(), std::make_pair(lowYears + mediumTakesIt, std::string("Bad input")));
    EXPECT_EQ(d->focusWidget()->objectName(), QStringLiteral("228"));
  }
}

// The UT check reads the UT boxes, whatever the local ones say (a date the
// range refuses is refused before the local date is compared with it; one
// it takes is the local date's moment too).
TEST_F(NewHoroscope, TheRangeCheckUsesTheUtBoxes) {
  const struct {
    const char* year;
    const char* month;
    bool utEra, utJulian;
    bool accepted;
  } cases[] = {
      {"3001", "7", false, false, false},  // the local B.C.E. box does not move it
      {"3001", "7", true, false, true},    // 3001 B.C.E. is year -3000, after 23 February
      {"3002", "7", true, false, false},
      {"3000", "5", false, false, true},   // 25 May 3000
      {"3000", "5", false, true, false},   // 25 May 3000 of the Julian calendar is in June
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.year) + "-" + c.month);
    auto d = open();
    if (c.accepted) {
      typeLocal(*d, "25", c.month, c.year);
      control<QCheckBox>(*d, 235)->setChecked(c.utEra);
      control<QCheckBox>(*d, 231)->setChecked(c.utJulian);
    } else {
      typeLocal(*d, "14", "7", "1990");
      control<QCheckBox>(*d, 235)->setChecked(true);
      control<QCheckBox>(*d, 231)->setChecked(true);
    }
    typeUt(*d, "25", c.month, c.year);
    control<QCheckBox>(*d, 227)->setChecked(c.utEra);
    control<QCheckBox>(*d, 223)->setChecked(c.utJulian);
    type(*d, 206, "5h00'00.00\"W");
    type(*d, 205, "40d00'00.00\"N");
    messages.clear();
    click(*d, 1);
    if (c.accepted) {
      EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
      EXPECT_EQ(chart.birthdatehourut.isJulianCalendar(), c.utJulian);
      EXPECT_EQ(chart.birthdatehourut.year(), c.utEra ? 1 - std::stoi(c.year) : std::stoi(c.year));
      EXPECT_EQ(chart.birthdatehourlocale.year(), chart.birthdatehourut.year());
    } else {
      EXPECT_EQ(lastBox().first, "Date out of range.");
    }
  }
}

TEST_F(NewHoroscope, CorrectionWantsACity) {
  auto d = open();
  click(*d, 207);
  EXPECT_EQ(lastBox(), std::make_pair(std::string("Not a valid city name."), std::string("Bad input")));
  EXPECT_EQ(d->focusWidget()->objectName(), QStringLiteral("211"));
  // A partly typed local date is checked first.
  type(*d, 211, "Marbury");
  type(*d, 238, "14");
  click(*d, 207);
  EXPECT_EQ(lastBox().first, "Mois non valide");
}

// The Daylight Saving button converts with the regime the user picks.
TEST_F(NewHoroscope, DaylightSavingConvertsWithTheChosenRegime) {
  const struct {
    long double correction;
    const char* longitude;
    const char* second;
    const char* ut;
  } cases[] = {
      {7777, "5h00'00.00\"W", "0", "1990-7-14 17:0:0"},
      {-1, "", "0", "1990-7-14 11:0:0"},
      {5, "", "0", "1990-7-14 17:0:0"},
      {-2, "", "15.5", "1990-7-14 10:0:15.5"},  // the fraction kept
      {7777, "0h09'21.00\"E", "15.5", "1990-7-14 11:50:54.5"},
  };
  for (const auto& c : cases) {
    BirthDataForm form(&options, "", {}, [&](RegimeHoraire& r) {
      r.correction = c.correction;
      std::snprintf(r.comment, sizeof r.comment, "chosen");
      return true;
    });
    form.local = {"14", "7", "1990", "12", "0", c.second};
    form.longitude = c.longitude;
    EXPECT_FALSE(form.daylightSaving());
    EXPECT_EQ(form.ut.year + "-" + form.ut.month + "-" + form.ut.day + " " + form.ut.hour + ":" + form.ut.minute +
                  ":" + form.ut.second,
              c.ut);
    EXPECT_EQ(form.feedback, "chosen");
    EXPECT_EQ(form.timeZone, -1);
  }
  BirthDataForm form(&options, "", {}, [](RegimeHoraire& r) {
    r.correction = 7777;
    return true;
  });
  form.local = {"14", "7", "1990", "12", "0", "0"};
  const auto error = form.daylightSaving();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->stringId, 3575);
  EXPECT_EQ(error->text, "Cannot compute UT time because longitude is not known and correction is local hour");
  EXPECT_TRUE(form.ut.empty());
  // A cancelled list and an invalid local date change nothing.
  BirthDataForm cancelled(&options, "", {}, [](RegimeHoraire&) { return false; });
  cancelled.local = {"14", "7", "1990", "12", "0", "0"};
  EXPECT_FALSE(cancelled.daylightSaving());
  EXPECT_TRUE(cancelled.ut.empty());
}

TEST_F(NewHoroscope, TheEraBoxCountsYearsBeforeYearOne) {
  shell::DateFields f{"1", "1", "1", "12", "0", "0", true, true};
  EXPECT_EQ(f.build().year(), 0);
  f.year = "44";
  EXPECT_EQ(f.build().year(), -43);
  mydatehour d;
  ASSERT_TRUE(d.setFromText(mystring("-43-03-15 12:00:00 JD")));
  shell::DateFields shownFields;
  shownFields.show(d);
  EXPECT_EQ(shownFields.year, "44");
  EXPECT_TRUE(shownFields.era);
  EXPECT_TRUE(shownFields.julian);
  ASSERT_TRUE(d.setFromText(mystring("1990-07-14 15:30:59.75 GD")));
  shownFields.show(d);
  EXPECT_EQ(shownFields.second, "59");
  EXPECT_FALSE(shownFields.era);
  shownFields.show(mydatehour());
  EXPECT_TRUE(shownFields.empty());
}

// A horoscope file fills the dialog: "&F" for sex 2, entities decoded, a
// missing element empty.
TEST_F(NewHoroscope, AHoroscopeFilePrefillsTheDialog) {
  CarteduCiel sample;
  fillSampleChart(sample);
  std::snprintf(sample.person.lastname, sizeof sample.person.lastname, "Smith & <Sons>");
  sample.person.sex = 2;
  mystring xml = horoscopeToXml(sample);
  std::string text = xml.getText();
  const size_t county = text.find("<county>");
  ASSERT_NE(county, std::string::npos);
  text.erase(county, text.find("</county>") + 9 - county);
  const auto file = root / "prefill.xml";
  std::ofstream(file, std::ios::binary) << text;

  auto d = open(file.c_str());
  EXPECT_EQ(shown(*d, 218), "Smith & <Sons>");
  EXPECT_TRUE(control<QRadioButton>(*d, 215)->isChecked());
  EXPECT_EQ(shown(*d, 210), "");
  EXPECT_EQ(shown(*d, 211), std::string(sample.birthplace.city));
  EXPECT_EQ(shown(*d, 236), std::to_string(sample.birthdatehourlocale.year()));
  EXPECT_EQ(shown(*d, 228), std::to_string(sample.birthdatehourut.year()));
  EXPECT_EQ(shown(*d, 206), shell::longitudeText(sample.birthplace.longitude));
  EXPECT_TRUE(control<QCheckBox>(*d, 913)->isChecked());

  // A blank or missing file leaves the dialog as set up.
  std::ofstream(root / "blank.xml") << "  \r\n";
  for (const auto& path : {root / "blank.xml", root / "missing.xml"}) {
    auto e = open(path.c_str());
    EXPECT_EQ(shown(*e, 218), "");
    EXPECT_TRUE(control<QRadioButton>(*e, 214)->isChecked());
  }
}

TEST_F(NewHoroscope, ForNowIsThePresentAtHome) {
  options->homeCity = placeworld::city("Hills", "Marbury", placeworld::kMarburyLongitude,
                                       placeworld::kMarburyLatitude, 7);
  setField(options->homeCountry, "Freedonia");
  setField(options->homeState, "Upland");
  options->utMinusLegal = 5;
  options->saveToDatabase = 1;
  auto d = open();
  EXPECT_TRUE(control<QCheckBox>(*d, 222)->isChecked());
  type(*d, 217, "Jane");
  control<QRadioButton>(*d, 216)->setChecked(true);
  click(*d, 200);
  EXPECT_EQ(shown(*d, 218), "Now");
  EXPECT_EQ(shown(*d, 217), "");
  EXPECT_TRUE(control<QRadioButton>(*d, 214)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(*d, 913)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(*d, 222)->isChecked());
  EXPECT_EQ(shown(*d, 211), "Marbury");
  EXPECT_EQ(shown(*d, 208), "Freedonia");
  EXPECT_EQ(shown(*d, 206), "05h12'34.00\" W");
  EXPECT_EQ(d->form.timeZone, 0);
  d->toForm();
  const mydatehour local = d->form.local.build();
  const mydatehour ut = d->form.ut.build();
  ASSERT_TRUE(local.isValid());
  EXPECT_NEAR(static_cast<double>(ut.jdUT() - local.jdUT()), 5.0 / 24, 1e-9);
  click(*d, 1);
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(chart.birthplace.timezone, 0);
  EXPECT_FALSE(backup);
  EXPECT_FALSE(database);

  // Without options For Now only clears.
  std::unique_ptr<Options> none;
  BirthDataForm bare(&none, "", {}, {});
  bare.lastName = "x";
  bare.forNow();
  EXPECT_EQ(bare.lastName, "");
  EXPECT_TRUE(bare.local.empty());
  EXPECT_EQ(bare.correction(), std::nullopt);
}

// The cities list hands back a place; the correction follows at once.
TEST_F(NewHoroscope, ACityChosenInTheListIsLookedUp) {
  BirthDataForm form(&options, "", [](Ville& v, std::string& state, std::string& country) {
    v = placeworld::city("Hills", "Marbury", placeworld::kMarburyLongitude, placeworld::kMarburyLatitude, 7);
    state = "Upland";
    country = "Freedonia";
    return true;
  }, {});
  form.local = {"14", "7", "1990", "15", "30", "0"};
  form.feedback = "old";
  EXPECT_FALSE(form.chooseCity());
  EXPECT_EQ(form.city, "Marbury");
  EXPECT_EQ(form.state, "Upland");
  EXPECT_EQ(form.longitude, "05h12'34.00\" W");
  EXPECT_EQ(form.ut.hour, "19");
  EXPECT_EQ(form.timeZone, 7);
  EXPECT_NE(form.feedback.find("Ok, city found."), std::string::npos);
}

// Without place files the astrologer is told so and types the place.
TEST_F(NewHoroscope, WithoutPlaceFilesTypedCoordinatesMakeTheChart) {
  std::filesystem::remove_all(countries);
  std::filesystem::create_directories(countries);
  auto d = open();
  typeLocal(*d, "14", "7", "1990");
  type(*d, 211, "Marbury");
  type(*d, 206, "5h12'34.00\"W");
  click(*d, 207);
  const std::string notice = "No cities are installed (" + (countries / "dircountries.kvt").string() +
                             " is missing): type the coordinates by hand.";
  EXPECT_EQ(feedback(*d), notice);
  EXPECT_EQ(shown(*d, 206), "5h12'34.00\"W");  // what was typed stays
  typeUt(*d, "14", "7", "1990", "19", "30");
  type(*d, 205, "40d26'15.00\"N");
  click(*d, 1);
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  EXPECT_NEAR(static_cast<double>(chart.birthplace.longitude - placeworld::kMarburyLongitude), 0.0, 1e-12);
  EXPECT_EQ(chart.birthdatehourut.hour(), 19);
}

TEST_F(NewHoroscope, HelpShowsTheDialogsPage) {
  help::RecordingHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  initHtmlHelp();
  const auto page = root / "program" / "help" / "Dorudud_ar" / "html" / "dialogs" / "adlgnc.htm";
  std::filesystem::create_directories(page.parent_path());
  std::ofstream(page) << "<html></html>";
  auto d = open();
  click(*d, 220);
  ASSERT_EQ(viewer.requests().size(), 1u);
  EXPECT_EQ(std::filesystem::path(viewer.requests()[0].pagePath).filename(), "adlgnc.htm");
  exitHtmlHelp();
}

}  // namespace
