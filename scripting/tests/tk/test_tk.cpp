// Tk scripts under a virtual X display: the event loop turns inside Qt's,
// each run has its own interpreter, and shutdown can come mid-run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>

#include "scripting/tests/scriptworld.h"

namespace {

class TkScripts : public ScriptWorld {
 protected:
  void SetUp() override {
    // Tk starts once per process here: after an unload, the X rendering
    // library still holds state of the closed display, and a later Tk start
    // in the same process can hang. ctest runs each test in its own process.
    static int starts = 0;
    if (++starts > 1) GTEST_SKIP() << "one Tk test per process: run through ctest or with --gtest_filter";
    ScriptWorld::SetUp();
    set_ = true;
    static int argc = 1;
    static char name[] = "scripting_tk_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  void TearDown() override {
    if (set_) ScriptWorld::TearDown();
  }

  bool runTk(const std::string& script) {
    scriptPath = (root / "script.tk").string();
    writeWhole(scriptPath, script);
    freshTexts();
    return runTkScript(scriptPath.c_str(), &errorText, &outputText, &owner);
  }
  // The interpreter of the Tk run now going.
  static Tcl_Interp* runningInterp() {
    mylist<tptclinterp>* list = tkInterpreters();
    return list && list->getCount() ? *list->at(list->getCount() - 1) : nullptr;
  }

  bool set_ = false;
};

TEST_F(TkScripts, AWindowScriptRunsWhileQtKeepsTicking) {
  startOrFail();
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(5);
  // A second run asked for from the main window meanwhile is refused.
  int secondRun = -1;
  QTimer::singleShot(50, [&] {
    std::unique_ptr<TMemFTxt> errors = std::make_unique<TMemFTxt>(100, 10);
    std::unique_ptr<TMemFTxt> output = std::make_unique<TMemFTxt>(100, 10);
    secondRun = runTclScript(scriptPath.c_str(), &mainInterp, &errors, &output, nullptr) ? 1 : 0;
  });
  EXPECT_TRUE(runTk("button .b -text Hello\npack .b\nPutTxt [winfo class .b]\nafter 200 {destroy .}\n"));
  EXPECT_EQ(secondRun, 0);
  EXPECT_EQ(output(), "Button\n");
  EXPECT_EQ(errors(), "");
  EXPECT_GT(ticks, 5);
  EXPECT_EQ(tk::Tk_GetNumMainWindows(), 0);
  EXPECT_EQ(tkInterpreters()->getCount(), 0u);
  EXPECT_FALSE(scriptRunning());
}

TEST_F(TkScripts, TkRunsShareNoGlobals) {
  startOrFail();
  EXPECT_TRUE(runTk("set ::mark 1\nPutTxt [info exists ::mark]\ndestroy .\n"));
  EXPECT_EQ(output(), "1\n");
  EXPECT_TRUE(runTk("PutTxt [info exists ::mark]\ndestroy .\n"));
  EXPECT_EQ(output(), "0\n");
  EXPECT_EQ(eval("info exists ::mark"), "0");  // nor with the main interpreter
}

TEST_F(TkScripts, AScriptFailingAtOnceEndsWhenItsMainWindowCloses) {
  startOrFail();
  QElapsedTimer clock;
  clock.start();
  QTimer::singleShot(300, [] {
    if (Tcl_Interp* interp = runningInterp()) {
      Tcl_Obj* script = tcl::Tcl_NewStringObj("destroy .", -1);
      takeTclObject(script);
      tcl::Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL);
      releaseTclObject(script);
    }
  });
  EXPECT_FALSE(runTk("PutTxt first\nerror early\n"));
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_EQ(output(), "first\n");
  EXPECT_EQ(errors(), scriptPath + "\nearly\n *** errorInfo *** \nearly\n    while executing\n\"error early\"\n Line: 2 (from 1)\n");
}

TEST_F(TkScripts, ExitKeepsTheWindows) {
  startOrFail();
  EXPECT_TRUE(runTk("button .b\npack .b\nexit\nafter 100 {PutTxt [winfo exists .b]; destroy .}\n"));
  EXPECT_EQ(output(), "1\n");
  EXPECT_EQ(boxTexts(), std::vector<std::string>{
                            "Direct call to exit function not allowed, please use destroy on the main window or return"});
}

TEST_F(TkScripts, ShutdownDuringARunEndsItAndFreesTheLibrariesAfterIt) {
  startOrFail();
  bool loadedDuringStop = false;
  QTimer::singleShot(200, [&] {
    EXPECT_FALSE(stopTclTk(&mainInterp));
    loadedDuringStop = tclLibraryLoaded() && tkLibraryLoaded();
  });
  EXPECT_TRUE(runTk("button .b\npack .b\nPutTxt up\n"));
  EXPECT_EQ(output(), "up\n");
  EXPECT_TRUE(loadedDuringStop);  // nothing unloaded under the running loop
  EXPECT_FALSE(tclLibraryLoaded());
  EXPECT_FALSE(tkLibraryLoaded());
  EXPECT_EQ(tkInterpreters(), nullptr);
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(TkScripts, TheApplicationQuittingClosesTheScriptsWindows) {
  startOrFail();
  QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
  EXPECT_TRUE(runTk("button .b\npack .b\n"));
  EXPECT_EQ(tk::Tk_GetNumMainWindows(), 0);
}

TEST_F(TkScripts, WithoutADisplayTkCannotStart) {
  unsetenv("DISPLAY");
  startOrFail();
  EXPECT_FALSE(runTk("PutTxt never\n"));
  EXPECT_EQ(output(), "");
  EXPECT_EQ(errors(), "");
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Error running TK_Init!");
  EXPECT_EQ(messages.messages()[0].caption, "Error");
  EXPECT_EQ(messages.messages()[0].owner, &owner);
  EXPECT_EQ(tkInterpreters()->getCount(), 0u);
}

}  // namespace
