/*
 * Tests of the program's start and quit, run through the ShellWorld fixture. Each test calls
 * start() to build the application and its main frame, then checks the boxes recorded in
 * `messages`, the holders in `app`, and the files in privateDir. app.reset() quits, and
 * messages.clear() comes before a further start so that only that start's boxes are counted. Some
 * tests replace the Tcl/Tk start and stop hooks in shell::parts() before starting, to count or
 * force their outcomes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstring>
#include <filesystem>

#include "engine/hinduaspects.h"
#include "platform/timezone.h"
#include "shell/tests/shellworld.h"

namespace fs = std::filesystem;

namespace {

// Adds nothing to ShellWorld; it only groups these tests under one suite name.
class StartUp : public ShellWorld {};

TEST_F(StartUp, EmptyPrivateDirectoryGetsItsDefaultFilesAndOneOptionsBox) {
  shell::MDIFPCadre* frame = start();
  ASSERT_NE(frame, nullptr);
  // Each default file must have been written into the empty private directory; the streamed name
  // tells which one is missing.
  for (const char* file : {kOptionsFileName, kAspectsFileName, "hindus_aspects.ini", kScriptMenuFileName})
    EXPECT_TRUE(fs::exists(privateDir / file)) << file;
  // All created files are announced together, so exactly one box is expected, not one per file.
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "File creation");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::information);
  EXPECT_NE(app->holders.options, nullptr);
  EXPECT_NE(app->holders.aspects, nullptr);
  EXPECT_NE(app->holders.hinduAspects, nullptr);
  EXPECT_NE(app->holders.openCharts, nullptr);
  ASSERT_NE(app->holders.scriptMenu, nullptr);
  // The default script menu gives the Interpretation popup.
  EXPECT_NE(frame->popup(10309), nullptr);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Korvanta"));
  EXPECT_TRUE(help::helpLoaded());

  // The second start finds its files and says nothing.
  app.reset();
  // Only the second start's boxes may be counted here, so the first start's "File creation" box is
  // cleared.
  messages.clear();
  start();
  EXPECT_TRUE(messages.messages().empty());
}

// The user's aspects file (six aspects, one of them with a pen style no line
// has) and script menu file (a blank line, a line of an unknown kind): at
// start each says in one box what was left out, the rest is used, and neither
// file is written by the start or by quitting.
TEST_F(StartUp, PrivateFilesWithABadRecordKeepWhatReadsAndSaySo) {
  start();
  app.reset();
  messages.clear();
  // Builds one stored aspect record: encodeRecord fills the 52-byte buffer, which is returned as a
  // string so that records can be concatenated byte for byte into a file image. strcpy requires
  // each name to fit the name field.
  const auto aspect = [](const char* name, float angle, int32_t style) {
    Aspect a;
    a.draw = true;
    std::strcpy(a.name, name);
    a.angle = angle;
    a.orb = 3;
    a.penWidth = 1.5f;
    a.penStyle = style;
    uint8_t bytes[52];
    encodeRecord(a, bytes);
    return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
  };
  // Six records. Only the fourth, "Square" with pen style 5, is outside 0 to 4. "Biseptile" keeps
  // style 3, so five aspects load and "Biseptile" stays at index 2.
  const std::string aspects = aspect("Conjunction", 0, 0) + aspect("Sextil", 60, 0) +
                              aspect("Biseptile", 102.857143f, 3) + aspect("Square", 90, 5) +
                              aspect("Trine", 120, 0) + aspect("Opposition", 180, 2);
  const std::string menu = "0; interpre.tcl;Interpret...; TCL\r\n\r\n1; yogas.tcl;Yogas...; TCK\r\n"
                           "3; ;Run a TCL script...; TCL\r\n";
  const std::string aspectsPath = (privateDir / kAspectsFileName).string();
  const std::string menuPath = (privateDir / kScriptMenuFileName).string();
  writeWhole(aspectsPath, aspects);
  writeWhole(menuPath, menu);

  shell::MDIFPCadre* frame = start();
  // One box per bad file: the aspects file's box comes first, then the script menu's.
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
  const std::string leftOut = aspectsPath + "\nRecord 4 was left out: the pen style of \"Square\" is 5, not 0 to 4.\n";
  // Only the beginning of the aspects box is compared, because its text may go on after the
  // left-out line.
  EXPECT_EQ(messages.messages()[0].text.substr(0, leftOut.size()), leftOut);
  EXPECT_EQ(messages.messages()[1].caption, "Cannot read file:");
  EXPECT_EQ(messages.messages()[1].text, menuPath + "\nLine 3 was left out: its kind \"TCK\" is neither TCL nor TK.\n"
                                                    "The other items are in the Interpretation menu.");
  ASSERT_NE(app->holders.aspects, nullptr);
  EXPECT_EQ(app->holders.aspects->getCount(), 5u);
  EXPECT_STREQ(app->holders.aspects->at(2)->name, "Biseptile");
  const QMenu* interpretation = frame->popup(10309);
  ASSERT_NE(interpretation, nullptr);
  QStringList items;
  for (const QAction* action : interpretation->actions())
    if (!action->isSeparator()) items << action->text();
  EXPECT_TRUE(items.contains(QStringLiteral("Interpret...")));
  EXPECT_TRUE(items.contains(QStringLiteral("Run a TCL script...")));
  EXPECT_FALSE(items.contains(QStringLiteral("Yogas...")));
  // Quitting must leave both files exactly as they were written: neither the start nor the quit
  // rewrites them.
  app.reset();
  EXPECT_EQ(readWhole(aspectsPath), aspects);
  EXPECT_EQ(readWhole(menuPath), menu);
}

// The interpretation texts folder is removed for both runs. Checking twice shows that the warning
// is not silenced once it has been given.
TEST_F(StartUp, MissingInterpretationTextsAreReportedAtEveryStart) {
  fs::remove_all(root / "program/txtinterpretation");
  for (int run = 0; run < 2; ++run) {
    messages.clear();
    start();
    ASSERT_FALSE(messages.messages().empty());
    // The last box is checked because the first run in a fresh private directory also shows the
    // "File creation" box before it.
    const msgbox::Message& last = messages.messages().back();
    EXPECT_EQ(last.caption + "/" + last.text, "Check your configuration/Error reading interpretation txt files")
        << run;
    EXPECT_EQ(last.icon, msgbox::Icon::warning);
    EXPECT_EQ(last.owner, nullptr);
    app.reset();
  }
}

// A home the program cannot use and no private directory stored: the start
// says once what is wrong with which path, asks once for a folder, and runs
// on with the defaults when none is chosen.
TEST_F(StartUp, AnUnusableHomeIsToldInOneBox) {
  // HOME is saved here and put back after the loop, so later tests see the environment they
  // started with.
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  // With no configuration and no XDG_DATA_HOME, the private directory can only be derived from
  // HOME, which is what each case spoils.
  fs::remove_all(root / "config");
  unsetenv("XDG_DATA_HOME");
  // A plain file that serves as HOME in the second case, so the folder under it cannot be made.
  writeWhole((root / "homefile").string(), "x");
  const struct {
    const char* what;
    std::string home;  // empty: unset
    std::string said;
  } cases[] = {
      {"no HOME", "", "$HOME/.local/share/korvanta/private\nHOME is not set."},
      {"HOME is a file", (root / "homefile").string(),
       (root / "homefile/.local/share/korvanta/private").string() + "\nit cannot be made: " +
           (root / "homefile").string() + " is not a folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.reset();
    messages.clear();
    // A fresh recording picker for each case, so that the requests count covers this start alone.
    picker = folderpicker::RecordingFolderPicker();
    if (c.home.empty()) unsetenv("HOME");
    else setenv("HOME", c.home.c_str(), 1);
    ASSERT_NE(start(), nullptr);
    // One box about the home, first; none without a text. (The configuration
    // check may still name the horoscope folder the defaults put there.)
    ASSERT_FALSE(messages.messages().empty());
    const msgbox::Message& box = messages.messages()[0];
    EXPECT_NE(box.text.find(c.said), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("Start the program with HOME naming your home folder"), std::string::npos);
    // Counts the boxes that report the missing folder for the program's own files; exactly one
    // must do so, whatever else the start says.
    int aboutTheHome = 0;
    for (const msgbox::Message& m : messages.messages()) {
      EXPECT_FALSE(m.text.empty()) << m.caption;
      aboutTheHome += m.text.find("no folder for its own files") != std::string::npos;
    }
    EXPECT_EQ(aboutTheHome, 1);
    EXPECT_EQ(picker.requests().size(), 1u);
    EXPECT_NE(app->holders.options, nullptr);
  }
  app.reset();
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

// The start hook returns true; the test expects this to give the "Error loading TCL-TK" box and
// scriptingFailed. The stop hook counts its calls.
TEST_F(StartUp, ScriptingFailureIsReportedAndTheProgramRunsOn) {
  int stops = 0;
  shell::parts().startTclTk = [](Tcl_Interp**, const std::unique_ptr<Options>* options) {
    EXPECT_NE(options->get(), nullptr);
    return true;
  };
  shell::parts().stopTclTk = [&](Tcl_Interp**) {
    ++stops;
    return false;
  };
  start();
  ASSERT_GE(messages.messages().size(), 1u);
  const msgbox::Message& box = messages.messages().back();
  EXPECT_EQ(box.text, "Error loading TCL-TK");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.icon, msgbox::Icon::warning);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_TRUE(app->scriptingFailed);
  // Closing the main window stops scripting once, and destroying the application afterwards must
  // not stop it a second time.
  ASSERT_TRUE(app->closeMainWindow());
  EXPECT_EQ(stops, 1);
  app.reset();
  EXPECT_EQ(stops, 1);
}

// Of the two text windows, the refusing one keeps the first close from finishing. The other window
// closes, so one is left, and scripting is not stopped.
TEST_F(StartUp, RefusedCloseKeepsRunningAndAcceptedCloseSavesNothingUnasked) {
  int stops = 0;
  shell::parts().stopTclTk = [&](Tcl_Interp**) {
    ++stops;
    return false;
  };
  start();
  CountingText* stubborn = openText();
  stubborn->refuseClose = true;
  openText();
  EXPECT_FALSE(app->closeMainWindow());
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->client()->subWindowList().size(), 1);
  EXPECT_EQ(stops, 0);
  stubborn->refuseClose = false;
  // The options file's write time is taken before the accepted close, so the test can see that
  // quitting does not save options unasked.
  const auto written = fs::last_write_time(privateDir / kOptionsFileName);
  EXPECT_TRUE(app->closeMainWindow());
  EXPECT_EQ(frame(), nullptr);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(fs::last_write_time(privateDir / kOptionsFileName), written);
}

// The zone's state at the last start is kept in the options; a change since
// is announced once and stored.
TEST_F(StartUp, DaylightSavingChangeIsAnnouncedOnceAndStored) {
  start();
  // Stores a zone state that differs from the one the next start measures, which makes that start
  // see a change.
  app->holders.options->timeZoneState = kTimeZoneStandardTime;
  ASSERT_TRUE(saveOptions(app->holders.options.get()));
  app.reset();
  messages.clear();

  start();
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Warning");
  EXPECT_EQ(messages.messages()[0].text,
            "Official time has changed. Check in menu [Options][My sweet home city...] correction "
            "local time -> U.T. hour");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::information);
  // The change box is owned by the frame, unlike the ownerless boxes shown earlier in the start.
  EXPECT_EQ(messages.messages()[0].owner, static_cast<void*>(frame()));
  EXPECT_EQ(app->holders.options->timeZoneState, kTimeZoneNoDaylightRule);
  app.reset();

  messages.clear();
  // The third start finds the state that the second one stored, so it stays silent.
  start();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(app->holders.options->timeZoneState, kTimeZoneNoDaylightRule);
}

TEST_F(StartUp, OptionsLostAfterStartAreLoadedAgainByTheFrame) {
  start();
  // Dropping the options after the start shows that EnsureOptions reloads them instead of relying
  // on the start's copy.
  app->holders.options.reset();
  EXPECT_TRUE(frame()->EnsureOptions());
  EXPECT_NE(app->holders.options, nullptr);
}

TEST_F(StartUp, QuittingWithWindowsOpenIsClean) {
  start();
  for (int i = 0; i < 3; ++i) openText();
  frame()->show();
  // Lets the shown windows be processed before quitting, so that teardown runs on windows Qt has
  // fully set up.
  QApplication::processEvents();
  app.reset();  // windows deleted before the holders they read
  SUCCEED();
}

}  // namespace
