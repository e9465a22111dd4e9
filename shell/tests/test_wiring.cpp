#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>

#include <fstream>

#include "display/printer.h"
#include "display/textwindowchart.h"
#include "display/textwindowinterp.h"
#include "shell/tests/shellworld.h"
#include "shell/wiring.h"

namespace {

// The program's own parts, as main wires them.
class WiredProgram : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    shell::wireParts();
  }
};

TEST_F(WiredProgram, HoroscopeOfTheCommandLineOpensItsListing) {
  const std::string file = writeSampleHoroscope(root, "Smith");
  start({"korvanta", QString::fromStdString(file)});
  frame()->resize(1100, 760);
  frame()->show();
  QApplication::processEvents();
  // The listing, and the wheel it opens.
  ASSERT_EQ(frame()->client()->subWindowList().size(), 2);
  auto* child = qobject_cast<shell::TMDIKorvantaChild*>(frame()->client()->subWindowList().at(0));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->kind(), display::kMdiChartListing);
  auto* wheel = qobject_cast<shell::TMDIKorvantaChild*>(frame()->client()->subWindowList().at(1));
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->kind(), display::kMdiChartWheel);
  EXPECT_EQ(wheel->geometry().topLeft(), child->geometry().topLeft() + QPoint(20, 20));
  auto* listing = qobject_cast<display::TWAstroTexte*>(child->widget());
  ASSERT_NE(listing, nullptr);
  EXPECT_FALSE(listing->toPlainText().isEmpty());
  EXPECT_EQ(app->holders.openCharts->count(), 1);
  // An opened chart is not modified: Save greyed, Save as offered.
  child->showMaximized();
  frame()->client()->setActiveSubWindow(child);
  frame()->updateCommands();
  EXPECT_FALSE(frame()->actions(10304).front()->isEnabled());
  EXPECT_TRUE(frame()->actions(10305).front()->isEnabled());
  EXPECT_TRUE(frame()->actions(10302).front()->isEnabled());
  EXPECT_TRUE(frame()->actions(10306).front()->isEnabled());
  EXPECT_EQ(app->GetPrinter(), display::applicationPrinter());

  // Side by side for the picture: the listing and its wheel.
  child->showNormal();
  frame()->EvCommand(10703);
  app->holders.options->showStatusBar = 1;
  frame()->PlaceStatusBar();
  QApplication::processEvents();
  const QImage picture = frame()->grab().toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 4)
    for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 8);  // not blank
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(folder + QStringLiteral("/main-window.png")));

  // Quitting with the chart open.
  app.reset();
  EXPECT_EQ(display::applicationPrinter(), nullptr);
}

TEST_F(WiredProgram, ScriptOutputOpensTheInterpretationWindow) {
  shell::parts().runTclScript = [](const char*, Tcl_Interp**, std::unique_ptr<TMemFTxt>*,
                                   std::unique_ptr<TMemFTxt>* output, QWidget*) {
    (*output)->Append("Sun in Leo");
    return true;
  };
  start({"korvanta"}, [](shell::TKorvantaApp& a) {
    a.holders.scriptMenu = scriptMenuOf({{0, "interpre.tcl", "Interpretation", true}});
  });
  messages.clear();
  frame()->EvCommand(10310);
  ASSERT_EQ(frame()->client()->subWindowList().size(), 1);
  auto* child = qobject_cast<shell::TMDIKorvantaChild*>(frame()->client()->subWindowList().at(0));
  EXPECT_EQ(child->kind(), display::kMdiScriptResult);
  EXPECT_EQ(child->windowTitle(), QStringLiteral("Result"));
  auto* text = qobject_cast<display::TWInterpretationTexte*>(child->widget());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().contains("Sun in Leo"));
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(WiredProgram, TclScriptRunsInTheMainInterpreterAndShowsItsOutput) {
  const std::filesystem::path scripts = root / "program/TCLTKscript";
  std::ofstream(scripts / "hello.tcl") << "PutTxt \"Sun in Leo\"\n";
  std::ofstream(scripts / "broken.tcl") << "no_such_command\n";
  start({"korvanta"}, [](shell::TKorvantaApp& a) {
    a.holders.scriptMenu = scriptMenuOf({{0, "hello.tcl", "Hello", true}, {1, "broken.tcl", "Broken", true}});
  });
  ASSERT_FALSE(app->scriptingFailed);
  ASSERT_NE(app->holders.mainInterpreter, nullptr);
  messages.clear();
  frame()->EvCommand(10310);
  ASSERT_EQ(frame()->client()->subWindowList().size(), 1);
  EXPECT_TRUE(static_cast<QTextEdit*>(frame()->client()->subWindowList().at(0)->widget())
                  ->toPlainText()
                  .contains("Sun in Leo"));
  EXPECT_TRUE(messages.messages().empty());

  messages.queueAnswer(msgbox::Answer::yes);
  frame()->EvCommand(10311);
  ASSERT_EQ(frame()->client()->subWindowList().size(), 2);
  QMdiSubWindow* errors = frame()->client()->subWindowList().at(1);
  EXPECT_EQ(errors->windowTitle(), QStringLiteral("TCL-TK Error"));
  EXPECT_TRUE(static_cast<QTextEdit*>(errors->widget())->toPlainText().contains("no_such_command"));
  EXPECT_TRUE(app->closeMainWindow());
}

}  // namespace
