// The default Interpretation menu as a new user finds it: the program folder
// holds the build's scripts and texts (the sources' copies), the options and
// the script menu are the defaults, and every part is wired as main wires it.
// Each of the three items asks for a horoscope file, and its "Result" window
// shows the report, with no box. The windows are saved under
// build/screenshots/ for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <filesystem>

#include "display/mdichild.h"
#include "display/textwindowinterp.h"
#include "engine/carteduciel.h"
#include "shell/tests/shellworld.h"
#include "shell/wiring.h"

namespace fs = std::filesystem;

namespace {

// SetUp copies the script and US text folders from the sources over the program folder before
// wiring the parts, so the default menu finds its scripts.
class DefaultMenu : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    const fs::path sources = KORVANTA_PROGRAM_FOLDER_SOURCES;
    const fs::path program = root / "program";
    for (const char* folder : {"TCLTKscript", "txtinterpretation/us"})
      fs::copy(sources / folder, program / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    shell::wireParts();
  }

  // Only MDI children of the script-result kind are gathered, so other windows never count as a
  // report.
  std::vector<shell::TMDIKorvantaChild*> results() const {
    std::vector<shell::TMDIKorvantaChild*> out;
    for (QMdiSubWindow* w : frame()->client()->subWindowList())
      if (auto* c = qobject_cast<shell::TMDIKorvantaChild*>(w); c && c->kind() == display::kMdiScriptResult)
        out.push_back(c);
    return out;
  }
};

TEST_F(DefaultMenu, EachItemShowsItsReportInAResultWindow) {
  start({"korvanta"});
  // A false scriptingFailed means the script interpreter started, so the menu items can run.
  ASSERT_FALSE(app->scriptingFailed);
  frame()->resize(1100, 760);
  frame()->show();
  // A fixed, shown frame gives stable screenshots; updating the commands enables the menu actions
  // before they are triggered.
  frame()->updateCommands();
  messages.clear();

  // A birth in Paris computed with the default options, saved where they say.
  Options& o = *app->holders.options;
  EXPECT_EQ(std::string(o.scriptDirectory), (root / "program/TCLTKscript").string());
  CarteduCiel chart;
  // snprintf stays within each fixed-size field, cutting the text short and always ending it with
  // a terminator.
  std::snprintf(chart.person.lastname, sizeof chart.person.lastname, "Durand");
  std::snprintf(chart.person.firstname, sizeof chart.person.firstname, "Marie");
  std::snprintf(chart.birthplace.city, sizeof chart.birthplace.city, "Paris");
  std::snprintf(chart.country, sizeof chart.country, "France");
  chart.birthdatehourut.setFromText("1990-07-14 13:30:00");
  chart.birthplace.longitude = 0.156586;
  chart.birthplace.latitude = 48.853411;
  // Compute takes the house system through a pointer to signed char, so it is copied into a local
  // first.
  const signed char houses = static_cast<signed char>(o.astro.houseSystem);
  ASSERT_TRUE(CarteduCiel::Compute(&chart, 0, &o.astro.zeroDate, &houses, static_cast<signed char>(o.ephemerisAccuracy),
                                   o.binaryEphemerisPath, o.chutes));
  const fs::path file = root / "durand.xml";
  const mystring xml = horoscopeToXml(chart);
  // Written in binary with the exact length, so the file holds the XML bytes unchanged.
  std::ofstream(file, std::ios::binary).write(xml.getText(), xml.getLength());

  const struct {
    int command;
    const char* menuText;
    const char* firstLine;
    const char* picture;
  } items[] = {
      {10310, "Interpreter an horoscope...", "Interpretation of the horoscope of Marie Durand", "script-interpre"},
      {10311, "Scan for horoscope yogas...", "Yogas of the horoscope of Marie Durand", "script-yogas"},
      {10312, "Interpreter a sidereal solar return...", "Sidereal solar return of Marie Durand", "script-rs"},
  };
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  for (const auto& item : items) {
    SCOPED_TRACE(item.menuText);
    // Earlier Result windows are closed and the events processed, so exactly one window belongs to
    // this item.
    frame()->client()->closeAllSubWindows();
    QApplication::processEvents();
    const auto actions = frame()->actions(item.command);
    ASSERT_FALSE(actions.empty());
    // The '&' mnemonic marks are removed before comparing the menu text.
    EXPECT_EQ(actions.front()->text().remove('&').toStdString(), item.menuText);
    fileDialogs.clear();
    fileDialogs.queueChosen({file.string()});
    actions.front()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(fileDialogs.requests().size(), 1u);
    // The file dialog must be requested once and start in the options' horoscope folder.
    EXPECT_EQ(fileDialogs.requests()[0].initialDirectory, std::string(o.horoscopeDirectory));
    std::vector<std::string> boxes;
    for (const auto& m : messages.messages()) boxes.push_back(m.caption + "/" + m.text);
    // gtest builds the streamed message only on failure, that is when boxes is not empty, so
    // front() is never read from an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const auto shown = results();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->windowTitle(), QStringLiteral("Result"));
    auto* text = qobject_cast<display::TWInterpretationTexte*>(shown[0]->widget());
    ASSERT_NE(text, nullptr);
    const std::string report = text->toPlainText().toStdString();
    // A match of rfind at offset 0 means the report starts with the item's first line; a "(No
    // passage" marker would mean a text was missing.
    EXPECT_EQ(report.rfind(item.firstLine, 0), 0u) << report.substr(0, 400);
    EXPECT_EQ(report.find("(No passage"), std::string::npos) << report;
    shown[0]->showMaximized();
    QApplication::processEvents();
    // The maximized report is saved under the item's picture name.
    EXPECT_TRUE(frame()->grab().toImage().save(folder + "/" + item.picture + ".png"));
  }
}

}  // namespace
