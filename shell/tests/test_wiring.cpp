/*
 * Tests of the program with its real parts, as shell::wireParts installs them in SetUp. The tests
 * cover a chart named on the command line, scripts run from the Interpretation menu, and a start
 * whose private directory is in another user's hands. Each one builds the application with
 * start(), drives the frame through EvCommand and its actions, and checks the MDI child windows,
 * the recorded boxes and the files. Some tests still replace single hooks in shell::parts() after
 * the wiring, so that only that part is stubbed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "display/printer.h"
#include "display/textwindowchart.h"
#include "display/textwindowinterp.h"
#include "foundation/tests/otheruser.h"
#include "shell/tests/shellworld.h"
#include "shell/wiring.h"

namespace {

// The program's own parts, as main wires them.
class WiredProgram : public ShellWorld {
 protected:
  // The fixture's world is set up first, then the real parts are wired over it.
  void SetUp() override {
    ShellWorld::SetUp();
    shell::wireParts();
  }
};

TEST_F(WiredProgram, HoroscopeOfTheCommandLineOpensItsListing) {
  // writeSampleHoroscope writes a chart file for the person "Smith" under root and returns its
  // path, which is passed as the command-line argument.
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
  // The wheel is expected to cascade 20 pixels right and down from its listing.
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
  // While the program runs, its printer is the shared applicationPrinter; after quitting, that
  // pointer must be null again.
  EXPECT_EQ(app->GetPrinter(), display::applicationPrinter());

  // Side by side for the picture: the listing and its wheel.
  child->showNormal();
  frame()->EvCommand(10703);
  app->holders.options->showStatusBar = 1;
  frame()->PlaceStatusBar();
  QApplication::processEvents();
  const QImage picture = frame()->grab().toImage();
  QSet<QRgb> colours;
  // Every fourth pixel in each direction is sampled. More than eight distinct colours is taken to
  // mean the grab drew real content.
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
  // Only the script runner is stubbed: it appends one line to the output buffer and reports
  // success, so the window that shows output can be checked without Tcl.
  shell::parts().runTclScript = [](const char*, Tcl_Interp**, std::unique_ptr<TMemFTxt>*,
                                   std::unique_ptr<TMemFTxt>* output, QWidget*, bool) {
    (*output)->Append("Sun in Leo");
    return true;
  };
  // The callback replaces the script menu with one Tcl item before the frame uses it.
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
  // hello.tcl writes output through PutTxt. broken.tcl calls an unknown command, so its run fails.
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

  // A Yes is queued for the question that the failing run asks; with it, a second child window
  // titled "TCL-TK Error" must show the unknown command's name.
  messages.queueAnswer(msgbox::Answer::yes);
  frame()->EvCommand(10311);
  ASSERT_EQ(frame()->client()->subWindowList().size(), 2);
  QMdiSubWindow* errors = frame()->client()->subWindowList().at(1);
  EXPECT_EQ(errors->windowTitle(), QStringLiteral("TCL-TK Error"));
  EXPECT_TRUE(static_cast<QTextEdit*>(errors->widget())->toPlainText().contains("no_such_command"));
  EXPECT_TRUE(app->closeMainWindow());
}

// Root's private directory set to a name in a shared sticky folder, which
// another user made a link to a folder of theirs (true) or a folder of their
// own that every user may write (false), holding options that name that
// user's copy of the Tcl library: at root's start one box says which and
// why, the defaults are used, that library is never loaded and nothing is
// written there.
class AnotherUsersPrivateFolder : public WiredProgram, public ::testing::WithParamInterface<bool> {
 protected:
  // The system's Tcl library, as the loader finds it by its name.
  static std::string systemTclLibrary() {
    // The library is opened by its plain file name, as the loader resolves it, and its link map
    // gives back the full path. The handle is closed again, and an empty string means the library
    // was not found.
    void* tcl = dlopen("libtcl8.6.so", RTLD_LAZY | RTLD_LOCAL);
    if (!tcl) return {};
    struct link_map* map = nullptr;
    std::string path;
    if (dlinfo(tcl, RTLD_DI_LINKMAP, &map) == 0 && map) path = map->l_name;
    dlclose(tcl);
    return path;
  }
  // Whether this process maps the file `path`.
  static bool mapped(const std::string& path) {
    // In /proc/self/maps, a file-backed mapping ends with the file's path, so a suffix match on
    // each line tells whether the file is mapped.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
      if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) return true;
    return false;
  }
};

TEST_P(AnotherUsersPrivateFolder, StartsWithTheDefaultsAndLoadsNoLibraryOfTheirs) {
  // Giving files to another user with chown needs root, so the test is skipped otherwise.
  SKIP_UNLESS_ROOT();
  // The owner id given to the other user's files; the expected text names it as "user number
  // 12345".
  constexpr uid_t kAnother = 12345;
  const std::string tcl = systemTclLibrary();
  ASSERT_FALSE(tcl.empty()) << "no Tcl library";
  const std::filesystem::path shared = root / "shared", priv = shared / "private";
  // With true, the other user's folder lies elsewhere and priv becomes their link to it. With
  // false, priv itself is their folder, writable by every user.
  const std::filesystem::path theirs = GetParam() ? root / "theirs" : priv;
  // The shared folder is owned by root with mode 01777: every user may write in it, and the sticky
  // bit is set.
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(shared, 0, 01777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(theirs, kAnother, GetParam() ? 0755 : 0777));
  if (GetParam()) {
    ASSERT_NO_FATAL_FAILURE(makeOwnedLink(theirs, priv, kAnother));
  }
  const std::string library = (theirs / "libtcl8.6.so").string();
  // A real copy of the system's Tcl library is placed in the other user's folder, and the planted
  // options name it.
  std::filesystem::copy_file(tcl, library);
  std::unique_ptr<Options> planted = makeDefaultOptions();
  std::snprintf(planted->tclLibraryPath, sizeof planted->tclLibraryPath, "%s", library.c_str());
  std::vector<uint8_t> record(Options::kStoredSize);
  encodeOptions(*planted, record.data());
  writeBytes(theirs / kOptionsFileName, record);
  // Every planted file, options included, is handed to the other user.
  for (const auto& e : std::filesystem::directory_iterator(theirs))
    ASSERT_EQ(::chown(e.path().c_str(), kAnother, kAnother), 0);
  // The exact bytes of every file are recorded before the start, so that any write into the folder
  // shows up afterwards.
  std::map<std::string, std::vector<uint8_t>> before;
  for (const auto& e : std::filesystem::directory_iterator(theirs)) before[e.path().string()] = readBytes(e.path());
  usePrivateDirectory(priv);

  start();
  ASSERT_EQ(messages.messages().size(), 1u) << messages.messages().back().text;
  const std::string reason =
      priv.string() + (GetParam() ? " is a link that another user made in a folder every user may write"
                                  : " belongs to another user (user number 12345)");
  EXPECT_NE(messages.messages()[0].text.find(priv.string() + "\n" + reason + ".\n"), std::string::npos)
      << messages.messages()[0].text;
  ASSERT_NE(app->holders.options, nullptr);
  // The defaults are in use: the library path is the plain name again, not the planted path.
  EXPECT_STREQ(app->holders.options->tclLibraryPath, "libtcl8.6.so");
  EXPECT_FALSE(app->scriptingFailed);
  // Scripting still started without error, yet the planted copy must not appear among this
  // process's mappings.
  EXPECT_FALSE(mapped(library)) << "the other user's library was loaded";
  std::map<std::string, std::vector<uint8_t>> after;
  for (const auto& e : std::filesystem::directory_iterator(theirs)) after[e.path().string()] = readBytes(e.path());
  EXPECT_TRUE(after == before) << "the other user's folder changed";
}

// Names the two instances after the parameter, TheirLink for true and TheirFolder for false.
INSTANTIATE_TEST_SUITE_P(LinkOrFolder, AnotherUsersPrivateFolder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "TheirLink" : "TheirFolder");
                         });

}  // namespace
