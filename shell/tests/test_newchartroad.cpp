/*
 * Tests that drive the new-chart, recompute and home-city commands through the main frame, with
 * each modal dialog filled by a hook that types into controls found by their numeric object names.
 * The fixture swaps the chart computation, the backup-line writer and the chart listing for
 * lambdas that count or record their calls, so a test can tell how many charts were computed,
 * backed up and shown. The saved computer is put back in TearDown. startProgram must run before
 * any command is sent, since it starts the application and points its options at the countries
 * tree. The last test builds four dialogs directly and saves a picture of each.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <fstream>
#include <map>

#include "documents/chartline.h"
#include "documents/displayedchart.h"
#include "documents/textimport.h"
#include "data/options.h"
#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "display/mdichild.h"
#include "engine/carteduciel.h"
#include "shell/horoscopedialogs.h"
#include "shell/tests/placeworld.h"

namespace {

class NewChartRoad : public PlaceWorld {
 protected:
  void SetUp() override {
    PlaceWorld::SetUp();
    // Kept so TearDown can restore it; otherwise the static slot would still hold a lambda
    // capturing this fixture after the fixture is destroyed.
    savedComputer_ = shell::MDIFPCadre::chartComputer();
    // Reports success without computing, so the shown chart keeps exactly the fields the dialog
    // wrote.
    shell::MDIFPCadre::chartComputer() = [this](CarteduCiel&, const Options&) {
      ++computations;
      return true;
    };
    // Registered before startProgram refreshes the commands, which the first test expects to find
    // enabled.
    shell::addNewChartDialogs(shell::parts());
    // Returning true lets the command go on as if the backup line were written.
    shell::parts().appendBackupLine = [this](const EnrCarteDuCielAffiche&, const char*, std::string&) {
      ++backups;
      return true;
    };
    // A stand-in listing window in its child frame.
    shell::parts().chartListing = [this](shell::MDIFPCadre&, EnrCarteDuCielAffiche* chart, bool) {
      shownCharts.push_back(chart);
      // The chart is recorded before the child opens, and the result is whether the frame accepted
      // the child; one chart gives the single subwindow the new-chart test counts.
      return display::mdiChildOpener()->openChild(new QTextEdit, QString(), display::kMdiChartListing, 950) !=
             nullptr;
    };
  }
  void TearDown() override {
    shell::MDIFPCadre::chartComputer() = savedComputer_;
    PlaceWorld::TearDown();
  }
  // The application, its options pointing at the countries tree.
  void startProgram() {
    start();
    Options& o = *app->holders.options;
    setField(o.countriesDirectory, countries.string());
    setField(o.defaultCountry, "Freedonia");
    setField(o.defaultState, "Upland");
    // Refreshed after the options change so command states reflect the countries directory just
    // set.
    frame()->updateCommands();
  }
  // Buttons carry their decimal control id as object name; 1 is OK and 2 is Cancel in these tests.
  static void click(QWidget& d, int id) { d.findChild<QPushButton*>(QString::number(id))->click(); }
  // What the astrologer types for a birth in Marbury, then the correction.
  static void fillMarbury(QWidget& d) {
    // Pairs of control id and text; 211 is typed in lower case, and the lookup replaces it with
    // the record's spelling.
    const std::pair<int, const char*> texts[] = {{218, "Doe"}, {217, "Jane"}, {238, "14"},       {237, "7"},
                                                 {236, "1990"}, {234, "15"},  {233, "30"},       {232, "0"},
                                                 {208, "Freedonia"}, {209, "Upland"}, {211, "marbury"}};
    for (const auto& [id, text] : texts) type(d, id, text);
    // Selects the sex radio button 215.
    d.findChild<QRadioButton*>(QStringLiteral("215"))->setChecked(true);
    // Button 207 runs the correction lookup, which fills the UT fields from the local time typed
    // above.
    click(d, 207);
  }

  int computations = 0;
  int backups = 0;
  std::vector<EnrCarteDuCielAffiche*> shownCharts;

 private:
  shell::ChartComputer savedComputer_;
};

TEST_F(NewChartRoad, TheCommandsAreEnabledOnceTheDialogsExist) {
  startProgram();
  // Each command needs at least one action, and every action of it must be enabled.
  for (int command : {10301, 10303, 10615}) {
    const auto actions = frame()->actions(command);
    ASSERT_FALSE(actions.empty()) << command;
    for (QAction* a : actions) EXPECT_TRUE(a->isEnabled()) << command;
  }
  // The speed bar's new-horoscope button among them.
  EXPECT_EQ(frame()->actions(10301).size(), 2u);
}

TEST_F(NewChartRoad, TheNewChartCommandMakesTheChartOfTheDialog) {
  startProgram();
  int runs = 0;
  // The hook runs in place of the dialog's modal loop; what it returns is taken as the dialog's
  // result, here whatever the clicked button set.
  korvanta::ScopedModalHook drive([&](QDialog& d) {
    ++runs;
    EXPECT_NE(qobject_cast<shell::DlgNouvelleCarte*>(&d), nullptr);
    d.show();
    d.activateWindow();
    fillMarbury(d);
    click(d, 1);
    return d.result();
  });
  frame()->EvCommand(10301);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(computations, 1);
  EXPECT_EQ(backups, 1);  // "Backup &Txt" was checked
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  ASSERT_EQ(app->holders.openCharts->count(), 1);
  ASSERT_EQ(shownCharts.size(), 1u);
  const CarteduCiel& c = shownCharts[0]->chart;
  EXPECT_STREQ(c.person.lastname, "Doe");
  // Local 15:30 on 14 July 1990, corrected by the Marbury record's regime, gives UT 19:30.
  EXPECT_EQ(c.birthdatehourut.hour(), 19);
  EXPECT_EQ(c.birthplace.timezone, 7);
  EXPECT_EQ(frame()->client()->subWindowList().size(), 1);
}

TEST_F(NewChartRoad, ACancelledDialogMakesNoChart) {
  startProgram();
  korvanta::ScopedModalHook drive([&](QDialog& d) {
    d.show();
    fillMarbury(d);
    // Cancel after a complete fill, so no chart comes from an invalid form.
    click(d, 2);
    return d.result();
  });
  frame()->EvCommand(10301);
  EXPECT_EQ(computations, 0);
  EXPECT_EQ(app->holders.openCharts->count(), 0);
}

// The recompute command prefills the dialog from the chosen horoscope file.
TEST_F(NewChartRoad, RecomputeStartsFromAHoroscopeFile) {
  CarteduCiel sample;
  fillSampleChart(sample);
  std::snprintf(sample.person.lastname, sizeof sample.person.lastname, "Sample");
  const auto file = root / "sample.xml";
  const mystring xml = horoscopeToXml(sample);
  std::ofstream(file, std::ios::binary).write(xml.getText(), xml.getLength());
  startProgram();
  // The recompute command asks for a file first; this answers that file dialog with the sample.
  fileDialogs.queueChosen({file.string()});
  korvanta::ScopedModalHook drive([&](QDialog& d) {
    d.show();
    EXPECT_EQ(shown(d, 218), "Sample");
    click(d, 1);
    return d.result();
  });
  frame()->EvCommand(10303);
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  ASSERT_EQ(shownCharts.size(), 1u);
  EXPECT_STREQ(shownCharts[0]->chart.person.lastname, "Sample");
  // One second expressed in days, the unit of the Julian day difference.
  EXPECT_NEAR(static_cast<double>(shownCharts[0]->chart.birthdatehourut.jdUT() - sample.birthdatehourut.jdUT()), 0.0,
              1.0 / 86400);
}

// Letters kept in the file as character references and fractions of a second
// come back in the dialog as they were entered, and the chart made from it
// gives a backup line that imports back.
TEST_F(NewChartRoad, RecomputeShowsTheLettersAndSecondsTheFileHolds) {
  CarteduCiel sample;
  fillSampleChart(sample);
  std::snprintf(sample.person.lastname, sizeof sample.person.lastname, "C\x9Cur\x80");  // Windows-1252
  std::snprintf(sample.person.firstname, sizeof sample.person.firstname, "\x8A\xE1rka \x8Eofie");
  std::snprintf(sample.birthplace.city, sizeof sample.birthplace.city, "Ko\x9Aice");
  sample.birthdatehourlocale.setFields(2000, 1, 1, 13, 34, 56.78L, false);
  sample.birthdatehourut.setFields(2000, 1, 1, 12, 34, 56.78L, false);
  const auto file = root / "coeur.xml";
  const mystring xml = horoscopeToXml(sample);
  const std::string bytes(xml.getText(), xml.getLength());
  // The XML must hold the non-ASCII letters as numeric character references, so the dialog's
  // decoding is really exercised.
  ASSERT_NE(bytes.find("C&#339;ur&#8364;"), std::string::npos) << bytes;
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  startProgram();
  fileDialogs.queueChosen({file.string()});
  std::map<int, QString> filled;
  korvanta::ScopedModalHook drive([&](QDialog& d) {
    d.show();
    // Reads the names, the city, and the local (232) and UT (224) seconds as the dialog shows
    // them.
    for (int id : {218, 217, 211, 232, 224}) filled[id] = control(d, id)->text();
    click(d, 1);
    return d.result();
  });
  frame()->EvCommand(10303);
  EXPECT_EQ(filled, (std::map<int, QString>{{218, QString::fromUtf8("C\u0153ur\u20AC")},
                                            {217, QString::fromUtf8("\u0160\u00E1rka \u017Dofie")},
                                            {211, QString::fromUtf8("Ko\u0161ice")},
                                            {232, "56.78"},
                                            {224, "56.78"}}));
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  ASSERT_EQ(shownCharts.size(), 1u);
  const CarteduCiel& made = shownCharts[0]->chart;
  EXPECT_STREQ(made.person.lastname, sample.person.lastname);
  EXPECT_STREQ(made.person.firstname, sample.person.firstname);
  EXPECT_STREQ(made.birthplace.city, sample.birthplace.city);
  EXPECT_NEAR(static_cast<double>(made.birthdatehourut.seconds()), 56.78, 1e-9);
  EXPECT_NEAR(static_cast<double>(made.birthdatehourlocale.seconds()), 56.78, 1e-9);

  // The backup line of that chart reads back into the same names and moment.
  const std::string line = horoscopeLine(made, ";");
  // The backup line holds the letters themselves, not references.
  EXPECT_EQ(line.find("&#"), std::string::npos) << line;
  CarteduCiel back;
  ImportLog noLog;
  Options* options = app->holders.options.get();
  importHoroscopeLine(line, ";", back, noLog, nullptr, &options);  // the fields are read before any computing
  EXPECT_STREQ(back.person.lastname, sample.person.lastname) << line;
  EXPECT_STREQ(back.person.firstname, sample.person.firstname) << line;
  EXPECT_STREQ(back.birthplace.city, sample.birthplace.city) << line;
  EXPECT_NEAR(static_cast<double>(back.birthdatehourut.seconds()), 56.78, 1e-9) << line;
}

TEST_F(NewChartRoad, TheHomeCityCommandSavesTheOptions) {
  startProgram();
  korvanta::ScopedModalHook drive([&](QDialog& d) {
    // Command 10615 must open the home-city dialog.
    EXPECT_NE(qobject_cast<shell::DlgVotreVille*>(&d), nullptr);
    d.show();
    type(d, 2502, "Ashton");
    // 2501 is left empty, so what is read back for it comes from the record the lookup finds.
    type(d, 2501, "");
    type(d, 2505, "Upland");
    type(d, 2516, "Freedonia");
    click(d, 207);  // finds Ashton in Upland of Freedonia
    // The legal-time offset typed here is stored as utMinusLegal 4.
    type(d, 2517, "4h00'00.00\"");
    click(d, 1);
    return d.result();
  });
  frame()->EvCommand(10615);
  EXPECT_TRUE(messages.messages().empty()) << lastBox().first;
  EXPECT_STREQ(app->holders.options->homeCity.city, "Ashton");
  EXPECT_NEAR(static_cast<double>(app->holders.options->homeCity.longitude), -5.0, 1e-12);
  // Reloading from disk shows the options were saved, not only changed in memory.
  const std::unique_ptr<Options> read = loadOptions(nullptr, false);
  EXPECT_STREQ(read->homeCity.county, "Vale");
  EXPECT_FLOAT_EQ(read->utMinusLegal, 4.0f);
}

// Saves the dialog's picture under build/screenshots/ for a look.
void saveScreenshot(QWidget& dialog, const char* name) {
  // Lets pending layout and paint events run so the grab shows the filled dialog.
  QApplication::processEvents();
  const QImage picture = dialog.grab().toImage();
  ASSERT_FALSE(picture.isNull());
  QSet<QRgb> colours;
  // Samples every third pixel across and down; a dialog drawn with its controls shows more than
  // eight distinct colours.
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 8) << name;  // not blank
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  // mkpath also creates missing parents, and succeeds if the folder already exists.
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QString::fromLatin1(name)));
}

// The four dialogs filled as a user leaves them.
TEST_F(NewChartRoad, RendersTheFilledDialogs) {
  EnrCarteDuCielAffiche chart;
  bool backup = false, database = false;
  // Built directly, without a command; backup and database are the dialog's output flags.
  shell::DlgNouvelleCarte d(nullptr, chart, backup, database, &options, nullptr);
  d.show();
  d.activateWindow();
  fillMarbury(d);
  saveScreenshot(d, "new-horoscope.png");

  Ville city;
  std::string state, country;
  shell::DlgListeVilles cities(nullptr, &options, city, state, country);
  cities.show();
  // Picks the state entry of combo 701, then the first city of list 802's counterpart 731, so the
  // picture shows a selection.
  cities.findChild<QComboBox*>(QStringLiteral("701"))->setCurrentText(QStringLiteral("Upland; Freedonia"));
  cities.findChild<QListWidget*>(QStringLiteral("731"))->setCurrentRow(0);
  saveScreenshot(cities, "cities-list.png");

  RegimeHoraire regime;
  shell::DlgListeZones zones(nullptr, regime);
  zones.show();
  // The zone file of the Upland tree is typed, 804 is pressed, and the second row of list 802 is
  // then selected.
  type(zones, 807, (upland / "z7.kvt").c_str());
  click(zones, 804);
  zones.findChild<QListWidget*>(QStringLiteral("802"))->setCurrentRow(1);
  saveScreenshot(zones, "time-zones-list.png");

  // Home options are set before the dialog opens so it starts filled, and 207 then runs its
  // lookup.
  options->homeCity = placeworld::city("Hills", "Marbury", placeworld::kMarburyLongitude,
                                       placeworld::kMarburyLatitude, 7);
  setField(options->homeCountry, "Freedonia");
  setField(options->homeState, "Upland");
  options->utMinusLegal = 5;
  shell::DlgVotreVille home(nullptr, &options);
  home.show();
  click(home, 207);
  saveScreenshot(home, "home-city.png");
}

}  // namespace
