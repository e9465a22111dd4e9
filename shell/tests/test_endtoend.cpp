// The program as an astrologer uses it, every part wired as main wires it: the
// real place files and stars file the build made, the medium-accuracy
// ephemeris library, the real Tcl interpreter. A birth in Paris is typed in the
// new-horoscope dialog, computed, listed, drawn, saved, opened again, exported
// to text and imported back, read by a script, and the program is closed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "documents/displayedchart.h"
#include "documents/horoscopefile.h"
#include "display/mdichild.h"
#include "display/richedit.h"
#include "display/textwindowchart.h"
#include "display/textwindowinterp.h"
#include "engine/carteduciel.h"
#include "shell/horoscopedialogs.h"
#include "shell/tests/shellworld.h"
#include "shell/wiring.h"
#include "scripting/tclbinding.h"

namespace fs = std::filesystem;

namespace {

const char* const kBuiltCountries = KORVANTA_BIN_DIR "/countries";
const char* const kBuiltStars = KORVANTA_BIN_DIR "/stars/stars2000_min.skvt";

// Paris in the built place files: 0h09'23.71" E, 48d51'12.28" N (the chart
// holds the longitude in hours, east positive).
const double kParisLongitude = (9.0 * 60 + 23.71) / 3600.0;
const double kParisLatitude = 48.0 + 51.0 / 60 + 12.28 / 3600;

template <typename W = QLineEdit>
W* control(QWidget& dialog, int id) {
  W* w = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}
void type(QWidget& dialog, int id, const QString& text) {
  if (QLineEdit* e = control(dialog, id)) e->setText(text);
}
std::string shown(QWidget& dialog, int id) {
  QLineEdit* e = control(dialog, id);
  return e ? e->text().toStdString() : std::string();
}
void click(QWidget& dialog, int id) {
  if (auto* b = control<QPushButton>(dialog, id)) b->click();
}

// A listing line with its angles ("230d58'36.44\"", "-  1d00'00.06\"",
// "15h30' 0.00\"") taken out, and those angles in seconds.
std::pair<std::string, std::vector<double>> anglesOf(const QString& line) {
  static const QRegularExpression angle(QStringLiteral(R"re( *(-)? *(\d+)([dh]) *(\d+)' *(\d+(?:\.\d+)?)")re"));
  std::string shape;
  std::vector<double> values;
  qsizetype from = 0;
  for (auto it = angle.globalMatch(line); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    shape += line.mid(from, m.capturedStart() - from).toStdString() + "#" + m.captured(3).toStdString();
    const double seconds = m.captured(2).toDouble() * 3600 + m.captured(4).toDouble() * 60 + m.captured(5).toDouble();
    values.push_back(m.captured(1).isEmpty() ? seconds : -seconds);
    from = m.capturedEnd();
  }
  shape += line.mid(from).toStdString();
  return {shape, values};
}

class EndToEnd : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    // The real stars file in place of the empty one of the program folder.
    const fs::path stars = root / "program/stars/stars2000_min.skvt";
    fs::remove(stars);
    fs::copy_file(kBuiltStars, stars);
    scripts = root / "program/TCLTKscript";
    horoscopes = root / "charts";
    fs::create_directories(horoscopes);
    shell::wireParts();
  }

  // The program started with a script menu, its options pointing at the real
  // place files, France the default country.
  void startProgram(std::initializer_list<shell::ScriptEntry> menu = {}) {
    start({"korvanta"}, [&](shell::TKorvantaApp& a) {
      if (menu.size()) a.holders.scriptMenu = scriptMenuOf(menu);
    });
    Options& o = *app->holders.options;
    std::snprintf(o.countriesDirectory, sizeof o.countriesDirectory, "%s", kBuiltCountries);
    std::snprintf(o.defaultCountry, sizeof o.defaultCountry, "France");
    o.defaultState[0] = '\0';
    std::snprintf(o.horoscopeDirectory, sizeof o.horoscopeDirectory, "%s", horoscopes.c_str());
    std::snprintf(o.backupFile, sizeof o.backupFile, "%s", (root / "backup.txt").c_str());
    o.ephemerisAccuracy = 2;
    frame()->resize(1100, 760);
    frame()->show();
    frame()->updateCommands();
    QApplication::processEvents();
    messages.clear();
  }

  // The astrologer's birth in Paris, typed in the new-horoscope dialog, the
  // correction asked, then OK. The UT the dialog showed is kept.
  void typeParisBirth(QDialog& d) {
    d.show();
    d.activateWindow();
    type(d, 218, "Durand");
    type(d, 217, "Marie");
    control<QRadioButton>(d, 215)->setChecked(true);
    const std::pair<int, const char*> local[] = {{238, "14"}, {237, "7"},  {236, "1990"},
                                                 {234, "15"}, {233, "30"}, {232, "0"}};
    for (const auto& [id, text] : local) type(d, id, text);
    type(d, 208, "France");
    type(d, 209, "");
    type(d, 211, "paris");
    click(d, 207);
    dialogUt = shown(d, 228) + "-" + shown(d, 229) + "-" + shown(d, 230) + " " + shown(d, 226) + ":" +
               shown(d, 225) + ":" + shown(d, 224);
    dialogFeedback = control<QPlainTextEdit>(d, 202)->toPlainText().toStdString();
    dialogCity = shown(d, 211);
    click(d, 1);
  }

  // The child windows of that kind, in the client's order.
  std::vector<shell::TMDIKorvantaChild*> children(int kind) const {
    std::vector<shell::TMDIKorvantaChild*> out;
    for (QMdiSubWindow* w : frame()->client()->subWindowList())
      if (auto* c = qobject_cast<shell::TMDIKorvantaChild*>(w); c && c->kind() == kind) out.push_back(c);
    return out;
  }
  static display::TWAstroTexte* listingOf(shell::TMDIKorvantaChild* child) {
    return child ? qobject_cast<display::TWAstroTexte*>(child->widget()) : nullptr;
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& m : messages.messages()) out.push_back(m.caption + "/" + m.text);
    return out;
  }

  // New horoscope through the command, the dialog played by the user; the
  // listing of the new chart, or null.
  display::TWAstroTexte* newParisChart() {
    int dialogs = 0;
    korvanta::ScopedModalHook drive([&](QDialog& d) {
      ++dialogs;
      EXPECT_NE(qobject_cast<shell::DlgNouvelleCarte*>(&d), nullptr);
      typeParisBirth(d);
      return d.result();
    });
    frame()->EvCommand(10301);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    const auto listings = children(display::kMdiChartListing);
    return listings.empty() ? nullptr : listingOf(listings.back());
  }

  // Saves the active chart under `path` through Save As.
  void saveAs(shell::TMDIKorvantaChild* child, const fs::path& path) {
    frame()->client()->setActiveSubWindow(child);
    frame()->updateCommands();
    ASSERT_TRUE(frame()->actions(10305).front()->isEnabled());
    fileDialogs.queueChosen({path.string()});
    frame()->EvCommand(10305);
  }

  fs::path scripts;
  fs::path horoscopes;
  std::string dialogUt;
  std::string dialogFeedback;
  std::string dialogCity;
};

// The chart of a typed birth: its place and correction from the built files,
// its positions from the medium library, its listing and wheel, its file.
TEST_F(EndToEnd, NewHoroscopeIsComputedListedDrawnSavedAndOpenedAgain) {
  startProgram();
  display::TWAstroTexte* listing = newParisChart();
  ASSERT_NE(listing, nullptr) << (boxes().empty() ? "" : boxes().back());
  EXPECT_EQ(dialogCity, "Paris");
  EXPECT_EQ(dialogUt, "1990-7-14 13:30:0");  // CEST: two hours
  EXPECT_NE(dialogFeedback.find("Ok, correction found."), std::string::npos) << dialogFeedback;
  EXPECT_TRUE(boxes().empty()) << boxes().front();

  // The chart of the open-chart list: the birth typed, the place found.
  ASSERT_EQ(app->holders.openCharts->count(), 1);
  EnrCarteDuCielAffiche* shownChart = listing->chart();
  ASSERT_NE(shownChart, nullptr);
  const CarteduCiel& chart = shownChart->chart;
  EXPECT_STREQ(chart.person.lastname, "Durand");
  EXPECT_STREQ(chart.birthplace.city, "Paris");
  EXPECT_STREQ(chart.country, "France");
  EXPECT_EQ(chart.birthdatehourut.hour(), 13);
  EXPECT_NEAR(static_cast<double>(chart.birthplace.longitude), kParisLongitude, 1e-6);
  EXPECT_NEAR(static_cast<double>(chart.birthplace.latitude), kParisLatitude, 1e-6);
  EXPECT_EQ(chart.fmaccuracy, 2);
  // The Sun on 14 July 1990 at 13:30 UT: 21d51' of tropical Cancer, 22d19' of
  // Gemini in the fixed zodiac, 29d32' of precession back.
  EXPECT_NEAR(static_cast<double>(chart.fixgeoplanetpositions[0].longitude), 60 + 22.317, 0.01);
  // The backup line of the "Backup Txt" box, checked by default.
  EXPECT_TRUE(fs::exists(root / "backup.txt"));

  // The listing: the birth data and the positions.
  const QString text = listing->toPlainText();
  EXPECT_TRUE(text.contains("Durand")) << text.left(600).toStdString();
  EXPECT_TRUE(text.contains("Paris")) << text.left(600).toStdString();
  EXPECT_TRUE(text.contains("1990")) << text.left(600).toStdString();
  EXPECT_TRUE(text.contains("Medium ephemeris accuracy"));
  EXPECT_TRUE(text.contains("Sun\t  21d51'13.12\" Cancer")) << text.left(1500).toStdString();
  EXPECT_TRUE(text.contains("Sun\t  22d19'00.45\" Gemini")) << text.left(1500).toStdString();

  // The wheel opened with the listing; closed, the listing's picture command
  // opens it again.
  auto wheels = children(display::kMdiChartWheel);
  ASSERT_EQ(wheels.size(), 1u);
  wheels[0]->close();
  QApplication::processEvents();
  ASSERT_TRUE(children(display::kMdiChartWheel).empty());
  EXPECT_EQ(app->holders.openCharts->count(), 1);  // the listing still holds the chart
  EXPECT_TRUE(listing->EvCommand(display::kCmChartPicture));
  QApplication::processEvents();
  wheels = children(display::kMdiChartWheel);
  ASSERT_EQ(wheels.size(), 1u);

  // The main window: the listing beside its wheel.
  frame()->EvCommand(10703);
  QApplication::processEvents();
  const QImage picture = frame()->grab().toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 4)
    for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 8);
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(folder + QStringLiteral("/endtoend-main.png")));

  // A new chart is modified: Save is offered; Save As writes its horoscope
  // file, after which only Save As is.
  EXPECT_EQ(shownChart->modified, 1);
  frame()->client()->setActiveSubWindow(children(display::kMdiChartListing).front());
  frame()->updateCommands();
  EXPECT_TRUE(frame()->actions(10304).front()->isEnabled());
  const fs::path file = horoscopes / "durand.xml";
  saveAs(children(display::kMdiChartListing).front(), file);
  frame()->updateCommands();
  EXPECT_FALSE(frame()->actions(10304).front()->isEnabled());
  EXPECT_TRUE(frame()->actions(10305).front()->isEnabled());
  ASSERT_TRUE(fs::exists(file)) << (boxes().empty() ? "" : boxes().back());
  EXPECT_EQ(shownChart->modified, 0);
  EXPECT_STREQ(shownChart->filePath, file.c_str());
  EXPECT_EQ(listing->title(), QString::fromStdString(file.string()));
  EXPECT_EQ(children(display::kMdiChartWheel).front()->windowTitle(), QString::fromStdString(" - " + file.string()));
  EXPECT_TRUE(boxes().empty()) << boxes().front();

  // Open: the same chart again, listed the same.
  fileDialogs.queueChosen({file.string()});
  frame()->EvCommand(10302);
  QApplication::processEvents();
  const auto listings = children(display::kMdiChartListing);
  ASSERT_EQ(listings.size(), 2u);
  display::TWAstroTexte* reopened = listingOf(listings.back());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(app->holders.openCharts->count(), 2);
  // The file keeps positions to five decimals of a degree: an angle derived
  // from them may come back one hundredth of a second apart, or a hair below
  // zero where it was a hair above ("-  0d00'00.00").
  const QStringList before = listing->toPlainText().split('\n');
  const QStringList after = reopened->toPlainText().split('\n');
  ASSERT_EQ(after.size(), before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    const auto [shape, angles] = anglesOf(before[i]);
    const auto [shapeAgain, anglesAgain] = anglesOf(after[i]);
    ASSERT_EQ(shapeAgain, shape) << i;
    ASSERT_EQ(anglesAgain.size(), angles.size());
    for (size_t a = 0; a < angles.size(); ++a) EXPECT_NEAR(anglesAgain[a], angles[a], 0.015) << after[i].toStdString();
  }
  EXPECT_TRUE(boxes().empty()) << boxes().front();

  // Recompute: the dialog filled from the file, OK gives the same chart.
  std::map<int, std::string> prefilled;
  {
    korvanta::ScopedModalHook drive([&](QDialog& d) {
      for (int id : {218, 217, 238, 237, 236, 234, 233, 232, 228, 229, 230, 226, 225, 224, 208, 211, 206, 205})
        prefilled[id] = shown(d, id);
      click(d, 1);
      return d.result();
    });
    fileDialogs.queueChosen({file.string()});
    frame()->EvCommand(10303);
    QApplication::processEvents();
  }
  EXPECT_EQ(prefilled, (std::map<int, std::string>{{218, "Durand"}, {217, "Marie"}, {238, "14"}, {237, "7"},
                                                   {236, "1990"}, {234, "15"}, {233, "30"}, {232, "0"},
                                                   {228, "1990"}, {229, "7"}, {230, "14"}, {226, "13"},
                                                   {225, "30"}, {224, "0"}, {208, "France"}, {211, "Paris"},
                                                   {206, "00h09'23.71\" E"}, {205, " 48d51'12.28\" N"}}));
  EXPECT_TRUE(boxes().empty()) << boxes().front();
  ASSERT_EQ(app->holders.openCharts->count(), 3);
  display::TWAstroTexte* recomputed = listingOf(children(display::kMdiChartListing).back());
  ASSERT_NE(recomputed, nullptr);
  EXPECT_EQ(recomputed->chart()->modified, 1);
  for (int b : {0, 1, 7, 8})
    EXPECT_NEAR(static_cast<double>(recomputed->chart()->chart.fixgeoplanetpositions[b].longitude),
                static_cast<double>(chart.fixgeoplanetpositions[b].longitude), 1e-9)
        << b;
}

// The saved horoscope exported to a text line, and the line imported back into
// a horoscope file: the same birth data.
TEST_F(EndToEnd, TextExportThenImportGivesTheSameBirth) {
  startProgram();
  display::TWAstroTexte* listing = newParisChart();
  ASSERT_NE(listing, nullptr);
  const fs::path file = horoscopes / "durand.xml";
  saveAs(children(display::kMdiChartListing).front(), file);
  ASSERT_TRUE(fs::exists(file));
  messages.clear();

  const fs::path exported = root / "export.txt";
  {
    korvanta::ScopedModalHook drive([&](QDialog& d) {
      type(d, 29006, QString::fromStdString(exported.string()));
      fileDialogs.queueChosen({file.string()});
      click(d, 29002);
      EXPECT_EQ(control<QListWidget>(d, 29003)->count(), 1);
      click(d, 1);
      click(d, 2);
      return d.result();
    });
    frame()->EvCommand(10504);
  }
  ASSERT_TRUE(fs::exists(exported)) << (boxes().empty() ? "" : boxes().back());
  std::string line;
  {
    std::ifstream in(exported, std::ios::binary);
    line.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The eleven fields, each ended by the separator, the county in the place
  // file's own bytes, the line ended by CR LF.
  EXPECT_EQ(line,
            "Durand;Marie;Woman;1990-07-14 15:30:00.00 GD;Paris;\xCEle-de-France;;France;00h09'23.71\" E;"
            " 48d51'12.28\" N;1990-07-14 13:30:00.00 GD;\r\n");
  // A line typed by hand without place or UT: the import finds them in the
  // place files (summer time began at 2:00 that morning).
  std::ofstream(exported, std::ios::binary | std::ios::app)
      << "Martin;Paul;Man;1985-03-31 12:00:00.00 GD;Paris;;;France;;;;\r\n";

  const fs::path imported = root / "imported";
  fs::create_directories(imported);
  messages.clear();
  {
    korvanta::ScopedModalHook drive([&](QDialog& d) {
      type(d, 1605, QString::fromStdString(exported.string()));
      type(d, 1604, QString::fromStdString(imported.string()));
      type(d, 1603, QString::fromStdString((root / "import.log").string()));
      click(d, 1);
      return d.result();
    });
    frame()->EvCommand(10503);
  }
  EXPECT_EQ(boxes(), std::vector<std::string>{"Import Success/Please see log file (if any) for details\n2 chart(s) were written."});
  CarteduCiel original, again, martin;
  ASSERT_TRUE(loadHoroscopeFile(file.c_str(), &original, nullptr, false));
  ASSERT_TRUE(loadHoroscopeFile((imported / "Durand_Marie0.xml").c_str(), &again, nullptr, false));
  ASSERT_TRUE(loadHoroscopeFile((imported / "Martin_Paul0.xml").c_str(), &martin, nullptr, false));
  EXPECT_EQ(std::distance(fs::directory_iterator(imported), fs::directory_iterator()), 2);
  EXPECT_EQ(martin.person.sex, 1);
  EXPECT_STREQ(martin.birthplace.city, "Paris");
  EXPECT_EQ(std::make_tuple(martin.birthdatehourut.day(), martin.birthdatehourut.hour()), std::make_tuple(31, 10));
  EXPECT_NEAR(static_cast<double>(martin.birthplace.longitude), kParisLongitude, 1e-6);
  EXPECT_NEAR(static_cast<double>(martin.birthplace.latitude), kParisLatitude, 1e-6);
  EXPECT_STREQ(again.person.lastname, original.person.lastname);
  EXPECT_STREQ(again.person.firstname, original.person.firstname);
  EXPECT_EQ(again.person.sex, original.person.sex);
  EXPECT_STREQ(again.birthplace.city, original.birthplace.city);
  EXPECT_STREQ(again.birthplace.county, original.birthplace.county);
  EXPECT_STREQ(again.country, original.country);
  EXPECT_STREQ(again.state, original.state);
  // The line has no time-zone field: the import leaves the zone unset.
  EXPECT_NEAR(static_cast<double>(again.birthplace.longitude), static_cast<double>(original.birthplace.longitude),
              1.0 / 3600);
  EXPECT_NEAR(static_cast<double>(again.birthplace.latitude), static_cast<double>(original.birthplace.latitude),
              1.0 / 3600);
  EXPECT_NEAR(static_cast<double>(again.birthdatehourut.jdUT() - original.birthdatehourut.jdUT()), 0.0, 1.0 / 86400);
  EXPECT_NEAR(static_cast<double>(again.birthdatehourlocale.jdUT() - original.birthdatehourlocale.jdUT()), 0.0,
              1.0 / 86400);
}

// A script of the script menu reads the saved horoscope and writes what the
// commands answer; its "Result" window shows it.
TEST_F(EndToEnd, ScriptReadsTheSavedHoroscopeIntoItsResultWindow) {
  startProgram({{0, "sunof.tcl", "Sun of the chart", true}});
  ASSERT_FALSE(app->scriptingFailed);
  display::TWAstroTexte* listing = newParisChart();
  ASSERT_NE(listing, nullptr);
  const fs::path file = horoscopes / "durand.xml";
  saveAs(children(display::kMdiChartListing).front(), file);
  ASSERT_TRUE(fs::exists(file));
  const double sun = static_cast<double>(listing->chart()->chart.fixgeoplanetpositions[0].longitude);
  std::ofstream(scripts / "sunof.tcl")
      << "SetCurrentHoroscope -path {" << file.string() << "}\n"
      << "PutTxt \"[Name] [NameOfPlanet 0] [format %.4f [LongOfPlanet 0 -fix]]\"\n"
      << "PutTxt \"[BirthCity] [BirthCountry]\"\n"
      << "ComputeHoroscope -datehourUT 1990-07-14 13:30:00 -place_longitude {00h09'23.71\" E} "
         "-place_latitude {48d51'12.28\" N} -name Again\n"
      << "PutTxt \"[Name] [NameOfPlanet 0] [format %.4f [LongOfPlanet 0 -fix]]\"\n";
  messages.clear();
  const auto before = frame()->client()->subWindowList().size();
  const auto items = frame()->actions(10310);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front()->text().remove('&'), QStringLiteral("Sun of the chart"));
  items.front()->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(boxes().empty()) << boxes().front();
  const auto results = children(display::kMdiScriptResult);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(frame()->client()->subWindowList().size(), before + 1);
  EXPECT_EQ(results[0]->windowTitle(), QStringLiteral("Result"));
  auto* result = qobject_cast<display::TWInterpretationTexte*>(results[0]->widget());
  ASSERT_NE(result, nullptr);
  const std::string shownText = result->toPlainText().toStdString();
  char expected[64];
  std::snprintf(expected, sizeof expected, "Durand Sun %.4f", sun);
  EXPECT_NE(shownText.find(expected), std::string::npos) << shownText;
  EXPECT_NE(shownText.find("Paris France"), std::string::npos) << shownText;
  std::snprintf(expected, sizeof expected, "Again Sun %.4f", sun);
  EXPECT_NE(shownText.find(expected), std::string::npos) << shownText;
  // The result window has no chart to save.
  frame()->client()->setActiveSubWindow(results[0]);
  frame()->updateCommands();
  EXPECT_FALSE(frame()->actions(10304).front()->isEnabled());
  EXPECT_FALSE(frame()->actions(10305).front()->isEnabled());
}

// A script item whose file is missing: one box naming the file, no window. A
// script that writes nothing: no window and no box.
TEST_F(EndToEnd, AMissingScriptFileIsNamedInOneBoxAndSilenceOpensNothing) {
  std::ofstream(scripts / "quiet.tcl") << "set x 1\n";
  startProgram({{0, "gone.tcl", "Gone", true}, {1, "quiet.tcl", "Quiet", true}});
  ASSERT_FALSE(app->scriptingFailed);
  frame()->EvCommand(10310);
  QApplication::processEvents();
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
  EXPECT_EQ(messages.messages()[0].text, (scripts / "gone.tcl").string() + "\nNo such file or directory");
  EXPECT_TRUE(frame()->client()->subWindowList().isEmpty());
  messages.clear();
  frame()->EvCommand(10311);
  QApplication::processEvents();
  EXPECT_TRUE(boxes().empty()) << boxes().front();
  EXPECT_TRUE(frame()->client()->subWindowList().isEmpty());
}

// A script waiting in Tcl's event loop: the program's own timer keeps
// ticking (the wait ends only once it has ticked 40 times and the test's
// requests were made), a second run is refused with its box, and closing the
// program asks whether to stop the script; told No, it waits for the run to
// end, then the program closes and Tcl is stopped.
TEST_F(EndToEnd, AWaitingScriptKeepsTheProgramAnsweringAndItsCloseWaits) {
  const fs::path served = root / "served";
  std::ofstream(scripts / "wait.tcl") << "after 120000 {set ::late 1}\n"
                                         "while {![file exists {" << served.string() << "}] && ![info exists ::late]} {\n"
                                         "  after 10 {set ::tick 1}\n  vwait ::tick\n}\n"
                                         "PutTxt waited\n";
  startProgram({{0, "wait.tcl", "Wait", true}});
  ASSERT_FALSE(app->scriptingFailed);
  int closed = 0;
  QObject::connect(frame(), &shell::MDIFPCadre::frameClosed, [&closed] { ++closed; });
  bool closeRefused = false;
  int closedDuringRun = -1;
  bool tclDuringRun = false;
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (++ticks >= 40 && closedDuringRun >= 0 && !fs::exists(served)) std::ofstream{served};
  });
  tick.start(5);
  // The close asks whether to stop the script: No lets it run.
  messages.queueAnswer(msgbox::Answer::ok);
  messages.queueAnswer(msgbox::Answer::no);
  QTimer::singleShot(100, [&] {
    frame()->EvCommand(10310);
    closeRefused = !frame()->close();
    closedDuringRun = closed;
    tclDuringRun = tclLibraryLoaded();
  });
  frame()->EvCommand(10310);
  EXPECT_TRUE(fs::exists(served));  // it was Qt's timer that ended the wait
  EXPECT_TRUE(closeRefused);
  EXPECT_EQ(closedDuringRun, 0);
  EXPECT_TRUE(tclDuringRun);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(tclLibraryLoaded());
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Korvanta/A script is already running; wait until it ends, or close its windows.",
                         "Korvanta/A script is running. Do you want to stop it?\n\nYes stops it and shows its "
                         "error text. No lets it run, and the program closes when it ends."}));
}

// The Windows menu over the listings, wheels and result window; then every
// window closed, the charts let go, and the program quits.
TEST_F(EndToEnd, WindowsMenuThenClosingEverythingAndQuitting) {
  std::ofstream(scripts / "hello.tcl") << "PutTxt \"[NameOfPlanet 1]\"\n";
  startProgram({{0, "hello.tcl", "Hello", true}});
  ASSERT_NE(newParisChart(), nullptr);
  ASSERT_NE(newParisChart(), nullptr);
  frame()->EvCommand(10310);
  QApplication::processEvents();
  EXPECT_EQ(frame()->client()->subWindowList().size(), 5);
  EXPECT_EQ(app->holders.openCharts->count(), 2);

  for (int command : {10701, 10702, 10703}) {
    SCOPED_TRACE(command);
    frame()->EvCommand(command);
    QApplication::processEvents();
    // Every window in the client, none hidden by another's whole area.
    const QRect area = frame()->client()->viewport()->rect();
    QSet<QPoint> corners;
    for (QMdiSubWindow* w : frame()->client()->subWindowList()) {
      EXPECT_TRUE(w->isVisible());
      EXPECT_TRUE(area.intersects(w->geometry()));
      corners.insert(w->geometry().topLeft());
    }
    EXPECT_EQ(corners.size(), 5);
    // "Horizontal tile" stacks the windows, each the client's width;
    // "Verticale tile" sets them side by side, each the client's height.
    for (QMdiSubWindow* w : frame()->client()->subWindowList()) {
      if (command == 10702) {
        EXPECT_EQ(std::make_pair(w->x(), w->width()), std::make_pair(0, area.width()));
      }
      if (command == 10703) {
        EXPECT_EQ(std::make_pair(w->y(), w->height()), std::make_pair(0, area.height()));
      }
    }
  }
  for (int command : {10704, 10705}) {
    const bool was = frame()->actions(command).front()->isChecked();
    frame()->EvCommand(command);
    EXPECT_NE(frame()->actions(command).front()->isChecked(), was) << command;
    frame()->EvCommand(command);
  }

  // The new charts are modified: closing asks to save, once per chart. Yes
  // saves the first where the user says; No lets the second go unsaved.
  const fs::path kept = horoscopes / "kept.xml";
  fileDialogs.queueChosen({kept.string()});
  messages.clear();
  messages.queueAnswer(msgbox::Answer::yes);
  messages.queueAnswer(msgbox::Answer::no);
  frame()->client()->closeAllSubWindows();
  QApplication::processEvents();
  // Closed windows let their charts go at once, before Qt deletes them: the
  // last view of a chart to be deleted must not find it freed by another.
  EXPECT_EQ(app->holders.openCharts->count(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame()->client()->subWindowList().isEmpty());
  EXPECT_EQ(app->holders.openCharts->count(), 0);
  std::vector<std::string> questions;
  for (const auto& m : messages.messages()) questions.push_back(m.text);
  EXPECT_EQ(questions.size(), 2u);
  for (const std::string& q : questions) EXPECT_NE(q.find("Do you want to save horoscope: "), std::string::npos) << q;
  CarteduCiel saved;
  EXPECT_TRUE(loadHoroscopeFile(kept.c_str(), &saved, nullptr, false));
  EXPECT_STREQ(saved.person.lastname, "Durand");
  EXPECT_EQ(std::distance(fs::directory_iterator(horoscopes), fs::directory_iterator()), 1);
  EXPECT_TRUE(app->closeMainWindow());
  app.reset();
}

// F2 with the options as a new user has them: the chart named "Now" at the
// home city, Montgomery, Alabama, west of Greenwich.
TEST_F(EndToEnd, HoroscopeForNowIsAtTheDefaultHomeCity) {
  startProgram();
  frame()->EvCommand(10307);
  QApplication::processEvents();
  EXPECT_TRUE(boxes().empty()) << boxes().front();
  const auto listings = children(display::kMdiChartListing);
  ASSERT_EQ(listings.size(), 1u);
  EXPECT_EQ(children(display::kMdiChartWheel).size(), 1u);
  const CarteduCiel& now = listingOf(listings[0])->chart()->chart;
  EXPECT_STREQ(now.person.lastname, "Now");
  EXPECT_STREQ(now.birthplace.city, "Montgomery");
  const QString text = listingOf(listings[0])->toPlainText();
  EXPECT_TRUE(text.contains("Lon: 05h45'16.00\" W Lat:  32d23'00.00\" N")) << text.left(500).toStdString();
  // Where the place files have it, within a few seconds of arc.
  EXPECT_NEAR(static_cast<double>(now.birthplace.longitude), -(5 + 45.0 / 60 + 11.99 / 3600), 10.0 / 3600);
}

}  // namespace
