// Tk scripts under a virtual X display: the event loop turns inside Qt's,
// each run has its own interpreter, and shutdown can come mid-run. Scripts
// that wait in Tcl's own event loop keep Qt's events flowing.
#include <QApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>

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
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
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

// A Qt widget that counts its paintings.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// The ticks of a 5 ms Qt timer during a script run, counted from the first
// one (Tcl and Tk start up without serving Qt). Once `needed` of them have
// come, `reached` is called: a run that serves Qt gets there however loaded
// the machine is, one that does not never does. Counting ticks rather than
// timing a window keeps these tests true on a busy machine.
struct TicksDuringARun {
  TicksDuringARun(int needed, std::function<bool()> reached) {
    QObject::connect(&timer, &QTimer::timeout, [this, needed, reached] {
      if (!scriptRunning() || done) return;
      if (++count < needed) return;
      done = reached();
    });
    timer.start(5);
  }
  void restart() {
    count = 0;
    done = false;
  }
  QTimer timer;
  int count = 0;
  bool done = false;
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

// A Tk script waiting in vwait and a Tcl script doing the same: Qt's timer
// keeps ticking meanwhile, and it is Qt that ends the wait (after 40 ticks;
// a wait that served no Qt event would run into its own late end instead).
TEST_F(TkScripts, WaitingInVwaitServesQtInTkAndTclScripts) {
  startOrFail();
  TicksDuringARun ticks(40, [this] {
    // The Tk run's own interpreter, or the main one of a Tcl run.
    Tcl_Interp* interp = runningInterp() ? runningInterp() : mainInterp;
    eval("after 0 {set ::done served}", interp);
    return true;
  });
  EXPECT_TRUE(runTk("after 120000 {set ::done late}\nvwait ::done\nPutTxt $::done\ndestroy .\n"));
  EXPECT_EQ(output(), "served\n");
  EXPECT_TRUE(ticks.done);

  // The Tcl script in the main interpreter; update serves Qt too.
  ticks.restart();
  EXPECT_TRUE(runTcl("after 120000 {set ::done late}\nvwait ::done\nupdate\nPutTxt $::done\n"));
  EXPECT_EQ(output(), "served\n");
  EXPECT_EQ(errors(), "");
  EXPECT_TRUE(ticks.done);
  EXPECT_FALSE(scriptRunning());
}

// Tk's modal message box waits in Tcl's loop: a Qt widget keeps repainting
// while it is up (the test clicks No once ten repaints have come, or after two
// minutes without them), and the box answers what the test clicked.
TEST_F(TkScripts, AMessageBoxWaitsWhileQtRepaints) {
  startOrFail();
  PaintCounter widget;
  widget.resize(120, 80);
  widget.show();
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, &widget, [&widget] { widget.update(); });
  repaint.start(10);
  int paintsWhenShown = -1;
  int paintsWhenAnswered = -1;
  QElapsedTimer shown;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    Tcl_Interp* interp = runningInterp();
    if (!interp || eval("winfo exists .__tk__messagebox", interp) != "1") return;
    if (paintsWhenShown < 0) {
      paintsWhenShown = widget.paints;
      shown.start();
    } else if (widget.paints - paintsWhenShown >= 10 || shown.elapsed() >= 120000) {
      paintsWhenAnswered = widget.paints;
      answer.stop();
      // The click goes through Tcl's queue, as the user's would.
      eval("after 0 {.__tk__messagebox.no invoke}", interp);
    }
  });
  answer.start(20);
  EXPECT_TRUE(runTk("PutTxt [tk_messageBox -message {Go on?} -type yesno]\ndestroy .\n"));
  EXPECT_EQ(output(), "no\n");
  ASSERT_GE(paintsWhenShown, 0);
  EXPECT_GE(paintsWhenAnswered - paintsWhenShown, 10);
}

// While a Tcl script waits, Qt's events may ask for another run (refused) and
// for the shutdown (put off until the run ends, then done).
TEST_F(TkScripts, DuringAWaitASecondRunIsRefusedAndTheShutdownPutOff) {
  startOrFail();
  // A wait that nothing could ever end fails at once instead of hanging.
  EXPECT_FALSE(runTcl("vwait ::never\n"));
  EXPECT_NE(errors().find("would wait forever"), std::string::npos) << errors();
  int secondRun = -1;
  int stopAnswer = -1;
  bool loadedAfterStop = false;
  QTimer::singleShot(100, [&] {
    std::unique_ptr<TMemFTxt> errors = std::make_unique<TMemFTxt>(100, 10);
    std::unique_ptr<TMemFTxt> output = std::make_unique<TMemFTxt>(100, 10);
    secondRun = runTclScript(scriptPath.c_str(), &mainInterp, &errors, &output, nullptr) ? 1 : 0;
    stopAnswer = stopTclTk(&mainInterp) ? 1 : 0;
    loadedAfterStop = tclLibraryLoaded() && tkLibraryLoaded();
  });
  EXPECT_TRUE(runTcl("after 400 {set ::done 1}\nvwait ::done\nPutTxt [info exists ::done]\n"));
  EXPECT_EQ(secondRun, 0);
  EXPECT_EQ(stopAnswer, 0);
  EXPECT_TRUE(loadedAfterStop);
  EXPECT_EQ(output(), "1\n");
  // The shutdown was carried out when the run ended; stopping again does nothing.
  EXPECT_FALSE(tclLibraryLoaded());
  EXPECT_FALSE(tkLibraryLoaded());
  EXPECT_EQ(mainInterp, nullptr);
  EXPECT_FALSE(stopTclTk(&mainInterp));
  EXPECT_TRUE(messages.messages().empty());
}

// A script that never ends, whether it computes, sleeps or waits, lets a
// 5 ms Qt timer tick at least every tenth of a second (a window repaints and
// answers), until stopScript ends it: the run fails with the stop in its
// error text (`catch` cannot hold it), a Tk script's windows are gone, and the
// next script runs.
TEST_F(TkScripts, AScriptThatNeverEndsLetsQtTickAndIsStopped) {
  startOrFail();
  const struct {
    const char* name;
    bool tk;
    const char* script;
  } cases[] = {
      {"computing", false, "while 1 {}\n"},
      {"computing under catch", false, "while 1 {catch {while 1 {}}}\n"},
      {"sleeping", false, "after 600000\n"},
      {"serving a socket", false, "set ::server [socket -server {apply {{args} {}}} -myaddr 127.0.0.1 0]\n"
                                  "vwait ::forever\n"},
      {"Tk waiting", true, "button .b\npack .b\nvwait ::forever\n"},
      {"Tk computing in a handler", true, "button .b\npack .b\nafter 10 {while 1 {}}\n"},
      {"Tk window open", true, "button .b\npack .b\n"},
  };
  TicksDuringARun ticks(40, [] { return stopScript(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ticks.restart();
    EXPECT_FALSE(c.tk ? runTk(c.script) : runTcl(c.script));
    EXPECT_TRUE(ticks.done);
    EXPECT_EQ(errors().rfind(scriptPath + "\nScript stopped by the user\n", 0), 0u) << errors();
    EXPECT_FALSE(scriptRunning());
    EXPECT_EQ(tk::Tk_GetNumMainWindows(), 0);
    eval("catch {close $::server}");
    EXPECT_TRUE(runTcl("PutTxt next\n"));
    EXPECT_EQ(output(), "next\n");
  }
  EXPECT_FALSE(stopScript());  // nothing runs
}

// Tk loaded into a Tcl script (which runs in the main interpreter, without
// an event loop of its own) says why it shows nothing, and leaves no window
// behind that would hold the next Tk script open.
TEST_F(TkScripts, TkInATclScriptGivesItsError) {
  startOrFail();
  EXPECT_FALSE(runTcl("button .b\n"));
  EXPECT_NE(errors().find("invalid command name \"button\""), std::string::npos) << errors();
  EXPECT_FALSE(runTcl("package require Tk\nbutton .b -text Hello\npack .b\nPutTxt built\n"));
  EXPECT_EQ(output(), "built\n");
  EXPECT_EQ(errors(), scriptPath + "\nTk was loaded into this TCL script: its windows are closed when the script "
                                   "ends. Tk scripts run from a TK item of the script menu file.\n");
  ASSERT_EQ(tk::Tk_GetNumMainWindows(), 0);
  EXPECT_TRUE(runTk("after 100 {destroy .}\nPutTxt ended\n"));
  EXPECT_EQ(output(), "ended\n");
}

}  // namespace
