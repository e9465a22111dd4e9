// Tk scripts under a virtual X display: the event loop turns inside Qt's,
// each run has its own interpreter, and shutdown can come mid-run. Scripts
// that wait in Tcl's own event loop keep Qt's events flowing.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/mydatehour.h"
#include "foundation/tests/readablefd.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/timezone.h"
#include "scripting/qtnotifier.h"
#include "scripting/tests/scriptworld.h"

namespace {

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
  // Runs the Tk script or the Tcl one while the ticks count again: they stop
  // it once they have come when `stop`, and leave it to its end otherwise.
  // Whether it ran to its end.
  bool runCounted(TicksDuringARun& ticks, bool stop, bool tk, const std::string& script) {
    ticks.restart();
    ticks.done = !stop;
    const bool ended = tk ? runTk(script) : runTcl(script);
    EXPECT_TRUE(ticks.done);
    return ended;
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
  QTimer::singleShot(300, [this] {
    if (Tcl_Interp* interp = runningInterp()) eval("destroy .", interp);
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
      {"Tk window of a child interpreter", true, "interp create k\nk eval {package require Tk; button .b; pack .b}\n"},
      {"computing in a child interpreter", false, "[interp create] eval {while 1 {}}\n"},
      {"computing in a child under catch", false, "set c [interp create]\nwhile 1 {catch {$c eval {while 1 {}}}}\n"},
  };
  TicksDuringARun ticks(40, [] { return stopScript(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(runCounted(ticks, true, c.tk, c.script));
    EXPECT_EQ(errors().rfind(scriptPath + "\nScript stopped by the user\n", 0), 0u) << errors();
    EXPECT_FALSE(scriptRunning());
    EXPECT_EQ(tk::Tk_GetNumMainWindows(), 0);
    eval("catch {close $::server}");
    EXPECT_TRUE(runTcl("PutTxt next\n"));
    EXPECT_EQ(output(), "next\n");
  }
  EXPECT_FALSE(stopScript());  // nothing runs
}

// What a Tcl script scheduled never runs once its run is over, whether it
// ended or was stopped: not in a later Tk run's event loop (where nothing
// could stop it), not in a later script's wait, not in a child interpreter.
// The runner cancels it with Tcl's own "after", whatever the script renamed,
// and touches none of the script's variables.
TEST_F(TkScripts, WhatAScriptScheduledNeverRunsAfterItsRun) {
  startOrFail();
  TicksDuringARun ticks(40, [] { return stopScript(); });
  ticks.done = true;  // only the run that asks for it is stopped
  const struct {
    const char* name;
    const char* script;
    bool stop;
    const char* keptCode;  // evaluated after the run, with its expected result
    const char* kept;
  } cases[] = {
      {"ended", "after 200 {set ::ran 1; PutTxt LEFTOVER}\nreturn\n", false, "", ""},
      {"stopped", "after 200 {set ::ran 1; PutTxt LEFTOVER}\nafter 60000\n", true, "", ""},
      {"idle work", "after idle {set ::ran 1; PutTxt LEFTOVER}\n", false, "", ""},
      {"in a child", "interp create kid\nkid alias ran set ::ran\nkid eval {after 200 {ran 1}}\n", false, "", ""},
      {"a global id of the script's", "set ::id 42\nafter 200 {set ::ran 1; PutTxt LEFTOVER}\nreturn\n", false,
       "set ::id", "42"},
      {"a global array id", "unset -nocomplain ::id\narray set ::id {first 1}\nafter 200 {set ::ran 1; PutTxt LEFTOVER}\n",
       false, "array get ::id", "first 1"},
      {"after renamed", "rename after _after\n_after 200 {set ::ran 1; PutTxt LEFTOVER}\n", false,
       "rename _after after", ""},
      {"after replaced", "rename after _after\nproc after args {}\n_after 200 {set ::ran 1; PutTxt LEFTOVER}\n", false,
       "rename after {}; rename _after after", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eval("unset -nocomplain ::ran; catch {interp delete kid}");
    EXPECT_EQ(runCounted(ticks, c.stop, false, c.script), !c.stop) << errors();
    if (*c.keptCode) {
      EXPECT_EQ(eval(c.keptCode), c.kept);
    }
    // A Tk run whose loop turns well past the events' time, then a Tcl
    // script that waits as long.
    EXPECT_TRUE(runTk("after 600 {destroy .}\n"));
    EXPECT_EQ(output(), "");
    EXPECT_TRUE(runTcl("after 600 {set ::done 1}\nvwait ::done\nPutTxt [info exists ::ran]\n"));
    EXPECT_EQ(output(), "0\n");
  }
}

// A Tcl script that leaves work that would compute for ever (with a global
// array "id", or with "after" renamed), then a Tk script: the Tk script runs
// to its end while Qt keeps ticking, and the leftover never runs.
TEST_F(TkScripts, LeftoversThatWouldComputeForeverNeverRunInALaterTkRun) {
  startOrFail();
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"a global array id", "unset -nocomplain id; array set id {first 1}; after 300 {set ::ran 1; while 1 {}}; return\n"},
      {"after renamed", "rename after _after; _after 300 {set ::ran 1; while 1 {}}; return\n"},
  };
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] {
    if (scriptRunning()) ++ticks;
  });
  timer.start(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(runTcl(c.script)) << errors();
    ticks = 0;
    EXPECT_TRUE(runTk("after 1500 {destroy .}\nPutTxt ended\n")) << errors();
    EXPECT_EQ(output(), "ended\n");
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(eval("info exists ::ran"), "0");
  }
}

// Code that a Tcl script left behind and that no clean-up can cancel (the
// handler of a channel it kept open) runs, in a later Tk run, under that
// run's stop: it yields to Qt, and the stop ends it.
TEST_F(TkScripts, ALeftoverHandlerRunsUnderTheLaterRunsStop) {
  startOrFail();
  EXPECT_TRUE(runTcl("set ::pipe [open |cat r+]\nfconfigure $::pipe -blocking 0 -buffering line\n"
                     "fileevent $::pipe readable {fileevent $::pipe readable {}; set ::began 1;"
                     " while {[incr ::steps] < 100000000} {}; set ::ran 1}\n"
                     "puts $::pipe x\n"))
      << errors();
  TicksDuringARun ticks(40, [] { return stopScript(); });
  EXPECT_FALSE(runTk("button .b\npack .b\nafter 60000 {destroy .}\n"));
  EXPECT_TRUE(ticks.done);
  EXPECT_EQ(errors().rfind(scriptPath + "\nScript stopped by the user\n", 0), 0u) << errors();
  EXPECT_EQ(eval("info exists ::began"), "1");
  EXPECT_EQ(eval("info exists ::ran"), "0");
  eval("catch {close $::pipe}");
  EXPECT_TRUE(runTcl("PutTxt next\n"));
  EXPECT_EQ(output(), "next\n");
}

// After Yes no further command of the script runs: `catch` holds the stop
// neither around a sleep, a wait or a child's loop, nor in a Tk handler;
// the folder that the script would have deleted next is still there.
TEST_F(TkScripts, AfterTheStopNoFurtherCommandOfTheScriptRuns) {
  startOrFail();
  const std::string dir = (root / "kept").string();
  const struct {
    const char* name;
    bool tk;
    std::string script;
    const char* output;
  } cases[] = {
      {"catch around a sleep", false,
       "file mkdir {" + dir + "}\ncatch {after 100000}\nfile delete -force {" + dir + "}\nPutTxt after\n", ""},
      {"a loop's next body", false, "while 1 {PutTxt body; catch {after 100000}}\n", "body\n"},
      {"catch around a wait", false,
       "after 100000 {}\ncatch {vwait ::forever} m\nPutTxt \"vwait: $m\"\nfile delete -force {" + dir + "}\n", ""},
      {"catch around a child's loop", false,
       "catch {[interp create] eval {while 1 {}}}\nfile delete -force {" + dir + "}\nPutTxt after\n", ""},
      {"catch in a Tk handler", true,
       "button .b\npack .b\nafter 10 {catch {after 100000}; file delete -force {" + dir + "}; PutTxt after}\n", ""},
  };
  TicksDuringARun ticks(40, [] { return stopScript(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(runCounted(ticks, true, c.tk, c.script));
    EXPECT_EQ(errors().rfind(scriptPath + "\nScript stopped by the user\n", 0), 0u) << errors();
    EXPECT_EQ(output(), c.output);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(runTcl("PutTxt next\n"));
    EXPECT_EQ(output(), "next\n");
  }
}

// A time limit that a script sets on an interpreter it created strikes when
// it is due (here 3 s on), in a Tcl run as in a Tk run, while the program
// keeps answering; the run's own stop (after a minute, should the limit
// never strike) is not what ends the loop.
TEST_F(TkScripts, AScriptsOwnTimeLimitOnAChildStrikes) {
  startOrFail();
  const std::string limited =
      "interp create lk\n"
      "set t [expr {[clock milliseconds] + 3000}]\n"
      "interp limit lk time -seconds [expr {$t / 1000}] -milliseconds [expr {$t % 1000}]\n"
      "set start [clock milliseconds]\n"
      "set caught [catch {lk eval {while 1 {incr x}}} m]\n"
      "PutTxt \"$caught $m\"\nPutTxt [expr {[clock milliseconds] - $start}]\n";
  QElapsedTimer clock;
  TicksDuringARun ticks(1, [&clock] { return clock.elapsed() > 60'000 && stopScript(); });
  for (const bool tk : {false, true}) {
    SCOPED_TRACE(tk ? "Tk run" : "Tcl run");
    ticks.restart();
    clock.start();
    EXPECT_TRUE(tk ? runTk(limited + "destroy .\n") : runTcl(limited)) << errors();
    const std::string text = output();
    ASSERT_EQ(text.rfind("1 time limit exceeded\n", 0), 0u) << text;
    const long elapsed = std::stol(text.substr(text.find('\n') + 1));
    EXPECT_GE(elapsed, 2900);
    EXPECT_LT(elapsed, 30'000);
    EXPECT_GT(ticks.count, 10);  // the program answered meanwhile
  }
}

// Tk keeps its display connection after a Tk run: a later wait that
// nothing could end still fails at once, rather than waiting until stopped
// (which the test does after a minute).
TEST_F(TkScripts, AfterATkRunAWaitThatNothingCanEndStillFailsAtOnce) {
  startOrFail();
  EXPECT_TRUE(runTk("button .b\npack .b\nafter 100 {destroy .}\n"));
  QElapsedTimer clock;
  clock.start();
  TicksDuringARun ticks(1, [&clock] { return clock.elapsed() > 60'000 && stopScript(); });
  for (const char* script : {"vwait ::never\n", "after 100\nupdate\nvwait ::never\n"}) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(runTcl(script));
    EXPECT_NE(errors().find("can't wait for variable \"::never\": would wait forever"), std::string::npos)
        << errors();
  }
  EXPECT_LT(clock.elapsed(), 60'000);
}

// A stopped script could not close its files: the channels it opened are
// closed when its run ends, what it wrote is on disk then, and nothing of it
// is written later into the file that a later script made anew.
TEST_F(TkScripts, AStoppedScriptsChannelsAreClosedWithItsRun) {
  startOrFail();
  const std::string big = (root / "big.txt").string();
  eval("set ::big {" + big + "}; set ::kept [open " + (root / "kept.txt").string() + " w]");
  TicksDuringARun ticks(40, [] { return stopScript(); });
  EXPECT_FALSE(runTcl("set f [open $::big w]\nfconfigure $f -buffering full -buffersize 1000000\n"
                      "while 1 {puts $f [string repeat x 98]}\n"));
  EXPECT_TRUE(ticks.done);
  // Closed, its buffer written out whole; the channel opened before stays.
  const std::string channels = eval("lsort [file channels]");
  EXPECT_EQ(channels.find("file"), channels.rfind("file")) << channels;
  EXPECT_NE(eval("file size $::big"), "0");
  EXPECT_EQ(eval("expr {[file size $::big] % 99}"), "0");
  EXPECT_EQ(eval("puts $::kept ok; close $::kept"), "");

  EXPECT_TRUE(runTcl("set f [open $::big w]\nfor {set i 0} {$i < 5} {incr i} {puts $f \"line $i\"}\nclose $f\n"));
  stopTclTk(&mainInterp);  // Tcl flushes what is still open when it ends
  std::string bytes;
  ASSERT_TRUE(readWholeFile(big.c_str(), bytes, nullptr, 1 << 30));
  EXPECT_EQ(bytes, "line 0\nline 1\nline 2\nline 3\nline 4\n");
}

// An interpreter that a script creates, at any depth, safe or not, refuses
// "exit" as the script's own does, and computes as long as it needs: the
// limit that keeps the program answering never surfaces as its error.
TEST_F(TkScripts, ChildInterpretersRefuseExitAndComputeToTheEnd) {
  startOrFail();
  const std::string refused =
      "Direct call to exit function not allowed, please use destroy on the main window or return";
  const struct {
    const char* name;
    bool tk;
    const char* script;
    const char* output;
    int boxes;
  } cases[] = {
      {"child", false, "interp create kid\nkid eval {exit 3}\nPutTxt alive\n", "alive\n", 1},
      {"safe child", false, "interp create -safe safe\ninterp invokehidden safe exit 3\nPutTxt alive\n", "alive\n", 1},
      {"nested", false, "interp create a\na eval {interp create b; b eval {exit 3}; interp cr c; c eval exit}\nPutTxt alive\n",
       "alive\n", 2},
      {"in a Tk run", true, "[interp create] eval {exit 3}\nPutTxt alive\ndestroy .\n", "alive\n", 1},
      {"long loop", false,
       "interp create c2\nPutTxt [c2 eval {set s 0; for {set i 0} {$i < 5000000} {incr i} {incr s $i}; set s}]\n"
       "PutTxt [c2 eval {expr {1 + 1}}]\n",
       "12499997500000\n2\n", 0},
      {"long loop in a Tk run", true,
       "PutTxt [[interp create] eval {set s 0; for {set i 0} {$i < 5000000} {incr i} {incr s $i}; set s}]\ndestroy .\n",
       "12499997500000\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    EXPECT_TRUE(c.tk ? runTk(c.script) : runTcl(c.script)) << errors();
    EXPECT_EQ(output(), c.output);
    EXPECT_EQ(boxTexts(), std::vector<std::string>(c.boxes, refused));
  }
}

// A Tk script that ends while the user is still asked whether to stop it (a
// box of the main window holds the run's return) is reported as it ended.
TEST_F(TkScripts, AScriptThatEndedBeforeTheStopIsReportedAsEnded) {
  startOrFail();
  int stopAnswer = -1;
  QElapsedTimer evaluated;
  QTimer asked;
  QObject::connect(&asked, &QTimer::timeout, [&] {
    // Once the script has been evaluated, the question comes up; the
    // script's window goes meanwhile.
    // (asked from the loop, once the script has shown its window, not
    // while a handler of the script runs)
    if (output() != "up\n" || stopAnswer >= 0 || qtServingTcl()) return;
    if (!evaluated.isValid()) evaluated.start();
    if (evaluated.elapsed() < 300) return;
    asked.stop();
    QEventLoop question;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (tk::Tk_GetNumMainWindows() == 0 || clock.elapsed() > 60'000) question.quit();
    });
    poll.start(20);
    question.exec();
    stopAnswer = stopScript() ? 1 : 0;
  });
  asked.start(20);
  EXPECT_TRUE(runTk("button .b\npack .b\nafter 1500 {destroy .}\nPutTxt up\n"));
  EXPECT_EQ(stopAnswer, 0);
  EXPECT_EQ(output(), "up\n");
  EXPECT_EQ(errors(), "");
}

// Tk loaded into a Tcl script (which runs in the main interpreter, without
// an event loop of its own), or into an interpreter it created, says why it
// shows nothing, and leaves no window behind that would hold the next Tk
// script open; the interpreters the script created are deleted with its run.
TEST_F(TkScripts, TkInATclScriptGivesItsError) {
  startOrFail();
  EXPECT_FALSE(runTcl("button .b\n"));
  EXPECT_NE(errors().find("invalid command name \"button\""), std::string::npos) << errors();
  const std::string loaded = scriptPath + "\nTk was loaded into this TCL script: its windows are closed when the "
                                          "script ends. Tk scripts run from a TK item of the script menu file.\n";
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"main interpreter", "package require Tk\nbutton .b -text Hello\npack .b\nPutTxt built\n"},
      {"child", "interp create k\nk eval {package require Tk; button .b -text {busy loop} -command {while 1 {}};"
                " pack .b}\nPutTxt built\n"},
      {"grandchild", "interp create k\nk eval {interp create g; g eval {package require Tk; button .b; pack .b}}\n"
                     "PutTxt built\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(runTcl(c.script));
    EXPECT_EQ(output(), "built\n");
    EXPECT_EQ(errors(), loaded);
    ASSERT_EQ(tk::Tk_GetNumMainWindows(), 0);
    EXPECT_EQ(eval("interp slaves"), "");
    EXPECT_TRUE(runTk("after 100 {destroy .}\nPutTxt ended\n"));
    EXPECT_EQ(output(), "ended\n");
  }
  // Without Tk too, and whether the run ended or failed.
  EXPECT_FALSE(runTcl("interp create plain\nerror failed\n"));
  EXPECT_TRUE(runTcl("interp create plain\nPutTxt [interp exists plain]\n"));
  EXPECT_EQ(output(), "1\n");
  EXPECT_EQ(eval("interp slaves"), "");
}


// A stop that comes while Tk itself is on the stack (mapping the main window,
// configuring it, destroying it, holding a grab, waiting for a window, in a
// handler of <Map>, <Configure>, <Expose>, <Visibility> or <FocusIn>, with
// `catch` or without) ends the run: the windows go once Tk has unwound, and
// the next Tk script runs. Each script says "inside" when it is there; the
// stop comes then (or after a minute, which the test takes as a failure).
TEST_F(TkScripts, AStopInsideTkEndsTheRunAndTheNextTkScriptRuns) {
  startOrFail();
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"<Map> under catch", "bind . <Map> {PutTxt inside; catch {while 1 {}}}\n"},
      {"<Map>", "bind . <Map> {PutTxt inside; while 1 {}}\n"},
      {"<Map> while the script updates", "bind . <Map> {PutTxt inside; catch {while 1 {}}}\nupdate\n"},
      {"<Configure>", "bind . <Configure> {PutTxt inside; catch {while 1 {}}}\n"},
      {"<Configure> of a new geometry", "pack [button .b]\nupdate\n"
                                        "bind . <Configure> {PutTxt inside; catch {while 1 {}}}\n"
                                        "wm geometry . 300x200\nupdate\n"},
      {"<Expose>", "bind . <Expose> {PutTxt inside; catch {while 1 {}}}\n"},
      {"<Visibility>", "bind . <Visibility> {PutTxt inside; catch {while 1 {}}}\n"},
      {"<FocusIn>", "bind . <FocusIn> {PutTxt inside; catch {while 1 {}}}\nfocus -force .\n"},
      {"<Destroy> while the window goes", "pack [button .b]\nbind .b <Destroy> {PutTxt inside; catch {while 1 {}}}\n"
                                          "after 200 {destroy .}\n"},
      {"a grab", "pack [button .b]\nupdate\ngrab set .b\nafter 10 {PutTxt inside; catch {while 1 {}}}\n"},
      {"a global grab", "pack [button .b]\nupdate\ngrab set -global .b\n"
                        "after 10 {PutTxt inside; catch {while 1 {}}}\n"},
      {"a grab in <Map>", "pack [button .b]\nbind .b <Map> {grab set .b; PutTxt inside; catch {while 1 {}}}\n"},
      {"waiting for the window", "pack [button .b]\nPutTxt inside\ntkwait window .\n"},
      {"waiting for a window in a handler", "pack [button .b]\nafter 10 {PutTxt inside; catch {tkwait window .b}}\n"},
      {"a message box", "after 10 {PutTxt inside; tk_messageBox -message {Go on?}}\n"},
  };
  QElapsedTimer clock;
  TicksDuringARun ticks(1, [this, &clock] {
    return (output().find("inside") != std::string::npos || clock.elapsed() > 60'000) && stopScript();
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ticks.restart();
    clock.start();
    EXPECT_FALSE(runTk(c.script));
    EXPECT_TRUE(ticks.done);
    EXPECT_EQ(output().rfind("inside\n", 0), 0u) << output();
    EXPECT_EQ(errors().rfind(scriptPath + "\nScript stopped by the user\n", 0), 0u) << errors();
    EXPECT_FALSE(scriptRunning());
    EXPECT_EQ(tk::Tk_GetNumMainWindows(), 0);
    EXPECT_TRUE(runTk("pack [button .b]\nafter 100 {destroy .}\nPutTxt next\n")) << errors();
    EXPECT_EQ(output(), "next\n");
  }
}


// Calls `fire` on a thread of its own once three minutes have passed, unless
// it is dismissed first (at the latest when it goes): what a test's helper
// does should the program wait meanwhile for what only the test would end.
// The time runs from the helper's making, across every case made after it,
// so it is well above what the slowest run of the cases takes on a loaded
// machine; a program that waits still fails, later.
class Watchdog {
 public:
  explicit Watchdog(std::function<void()> fire)
      : thread_([this, fire = std::move(fire)] {
          {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            while (!dismissed_ && cv_.wait_until(lock, deadline) != std::cv_status::timeout) {
            }
            if (dismissed_) return;
          }
          fired_ = true;
          fire();
        }) {}
  ~Watchdog() { dismiss(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Once it has returned, the watchdog has either fired or never will.
  void dismiss() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dismissed_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool dismissed_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;  // last: it starts once the rest is made
};

// The process of a command pipe that a script left open, and whether it was
// still running when the program's call returned. A watchdog ends it after
// three minutes should the program wait for it meanwhile: the call then
// returns, and the test fails.
class PipeProcess {
 public:
  explicit PipeProcess(std::filesystem::path pidFile) : pidFile_(std::move(pidFile)) {
    std::filesystem::remove(pidFile_);
  }
  ~PipeProcess() {
    watchdog_.dismiss();
    if (const pid_t pid = readPid(); pid > 0) ::kill(pid, SIGKILL);
  }
  PipeProcess(const PipeProcess&) = delete;
  PipeProcess& operator=(const PipeProcess&) = delete;

  // The script's line that opens the pipe to `sleep 1000` and writes its
  // process number to the file.
  std::string openLine(const char* variable = "::p") const {
    return "set " + std::string(variable) + " [open {|sleep 1000} r]\nset pf [open {" + pidFile_.string() +
           "} w]\nputs $pf [pid $" + variable + "]\nclose $pf\n";
  }
  // Running, neither ended nor waiting to be reaped, and not ended by the
  // watchdog.
  bool runsOn() const {
    const pid_t pid = readPid();
    if (pid <= 0 || killedByWatchdog_) return false;
    std::string stat;
    if (!readWholeFile(("/proc/" + std::to_string(pid) + "/stat").c_str(), stat, nullptr, 1 << 16)) return false;
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  }
  bool killedByWatchdog() const { return killedByWatchdog_; }

 private:
  pid_t readPid() const {
    std::string text;
    if (!readWholeFile(pidFile_.c_str(), text, nullptr, 100)) return 0;
    return static_cast<pid_t>(std::atol(text.c_str()));
  }

  std::filesystem::path pidFile_;
  std::atomic<bool> killedByWatchdog_{false};
  Watchdog watchdog_{[this] {
    if (const pid_t pid = readPid(); pid > 0) {
      ::kill(pid, SIGKILL);
      killedByWatchdog_ = true;
    }
  }};
};

// A command pipe's process is not waited for: a stop, a run's end and the
// closing of a Tk script's window close the pipe and return while it runs on.
TEST_F(TkScripts, APipesProcessIsNotWaitedForWhenARunEnds) {
  startOrFail();
  const struct {
    const char* name;
    bool tk;
    bool stop;
    std::string (*script)(const PipeProcess&);
  } cases[] = {
      {"stopped while waiting", false, true,
       [](const PipeProcess& pipe) {
         return pipe.openLine() + "fileevent $::p readable {set ::done 1}\nvwait ::forever\n";
       }},
      {"a child's, at the end", false, false,
       [](const PipeProcess& pipe) {
         return "interp create k\nk eval {" + pipe.openLine() + "}\nPutTxt opened\n";
       }},
      {"held by two children, both deleted at the end", false, false,
       [](const PipeProcess& pipe) {
         return pipe.openLine() + "interp create a\ninterp create b\ninterp share {} $::p a\ninterp share {} $::p b\n"
                "close $::p\nPutTxt opened\n";
       }},
      {"a Tk script's, its window closed", true, false,
       [](const PipeProcess& pipe) { return pipe.openLine() + "after 100 {destroy .}\nPutTxt opened\n"; }},
      {"a Tk script's, stopped", true, true,
       [](const PipeProcess& pipe) {
         return pipe.openLine() + "fileevent $::p readable {set ::done 1}\npack [button .b]\n";
       }},
  };
  TicksDuringARun ticks(40, [] { return stopScript(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipeProcess pipe(root / "pid.txt");
    EXPECT_EQ(runCounted(ticks, c.stop, c.tk, c.script(pipe)), !c.stop) << errors();
    EXPECT_TRUE(pipe.runsOn());
    EXPECT_FALSE(pipe.killedByWatchdog());
    EXPECT_EQ(eval("file channels file*"), "");
  }
}

// Quitting does not wait for a pipe's process either: one left open by a
// Tcl script that ended, nor one of the script that runs when the program
// quits (stopped, as the user's Yes does).
TEST_F(TkScripts, QuittingDoesNotWaitForAPipesProcess) {
  startOrFail();
  PipeProcess left(root / "left.txt");
  PipeProcess running(root / "running.txt");
  EXPECT_TRUE(runTcl(left.openLine("::left"))) << errors();
  TicksDuringARun ticks(40, [this] {
    EXPECT_FALSE(stopTclTk(&mainInterp));
    return stopScript();
  });
  EXPECT_FALSE(runTcl(running.openLine() + "fileevent $::p readable {set ::done 1}\nvwait ::forever\n"));
  EXPECT_TRUE(ticks.done);
  EXPECT_FALSE(tclLibraryLoaded());  // the shutdown was finished with the run
  EXPECT_TRUE(running.runsOn());
  EXPECT_TRUE(left.runsOn());
}

// A command pipe that the main interpreter still holds after a run has let
// go of it (the run's end deleting a child it was shared into, a stop
// closing the child's hold that the run added) keeps its mode and its
// data: a later script's blocking `gets` waits for the line the pipe's
// program writes a second later, rather than finding nothing at once.
TEST_F(TkScripts, APipeHeldElsewhereKeepsItsModeWhenARunLetsGoOfIt) {
  startOrFail();
  const std::string opens = "set ::p [open {|sh -c {sleep 1; echo late-line; exec sleep 60}} r]\n";
  const struct {
    const char* name;
    const char* before;  // evaluated before the runs, outside them
    const char* shares;  // the second run
    bool stop;
    const char* children;  // those left after it
  } cases[] = {
      {"shared into a child the run's end deletes", "", "interp create c\ninterp share {} $::p c\n", false, ""},
      {"shared into a grandchild the run's end deletes", "",
       "interp create c\nc eval {interp create g}\ninterp share {} $::p c\ninterp share c $::p {c g}\n", false, ""},
      {"shared into a child from before the run, which is stopped", "interp create keep",
       "interp share {} $::p keep\nwhile 1 {}\n", true, "keep"},
  };
  TicksDuringARun ticks(40, [] { return stopScript(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eval(c.before);
    EXPECT_TRUE(runTcl(opens)) << errors();
    EXPECT_EQ(runCounted(ticks, c.stop, false, c.shares), !c.stop) << errors();
    EXPECT_EQ(eval("interp slaves"), c.children);
    EXPECT_TRUE(runTcl("PutTxt [fconfigure $::p -blocking]\nPutTxt [gets $::p line]\nPutTxt $line\n")) << errors();
    EXPECT_EQ(output(), "1\n9\nlate-line\n");
    eval("catch {exec kill [pid $::p]}\ncatch {close $::p}\ncatch {interp delete keep}");
  }
}

// The numbers "0,1,2,..." cut at that many bytes: what a LateReader's
// script writes, and the script's lines that make them.
std::string numberedBytes(size_t size) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ',';
  bytes.resize(size);
  return bytes;
}
std::string numberedData(size_t size) {
  return "set data [apply {{n} {set l {}; for {set i 0; set k 0} {$k <= $n} {incr i} {lappend l $i; "
         "incr k [string length $i,]}; string range [join $l ,] 0 [expr {$n - 1}]}} " + std::to_string(size) + "]\n";
}

// The reader at the other end of a channel that a script writes into and
// leaves to the program: it reads nothing until the test lets it go, then
// reads all. A watchdog lets it go after three minutes, should the program
// wait for it meanwhile: the call then returns, and the test fails.
class LateReader {
 public:
  virtual ~LateReader() = default;
  // The script's lines that open the channel into the variable and write
  // that many numbered bytes into it, in blocking mode or not, and leave it
  // open with Tcl holding what its reader has not taken.
  virtual std::string writes(const char* variable, size_t size, bool blocking) const = 0;
  virtual void letGo() = 0;
  // What the reader read, once it has read to the end (or what it has read
  // when the deadline has come).
  virtual std::string read(std::chrono::steady_clock::time_point deadline) = 0;
  virtual bool letGoByWatchdog() const = 0;
  // What the channel leads to and who reads it, as the box names them.
  virtual std::string leadsTo() const = 0;
  virtual const char* readerName() const { return "its reader"; }
};

// A shell at the other end of a pipe: a command pipe's program, a program
// that a script started on the read end of a `chan pipe`, or one reading a
// FIFO. It reads once a file appears, and copies all it reads into a file.
class ShellReader : public LateReader {
 public:
  enum Kind { commandPipe, chanPipe, fifo };
  ShellReader(const std::filesystem::path& folder, Kind kind)
      : kind_(kind), go_(folder / "go"), part_(folder / "read.part"), read_(folder / "read"), fifo_(folder / "fifo") {
    std::filesystem::create_directories(folder);
    if (kind_ == fifo) mkfifo(fifo_.c_str(), 0600);
  }
  ~ShellReader() override {
    letGo();  // a reader still waiting reads what is left and ends
  }
  ShellReader(const ShellReader&) = delete;
  ShellReader& operator=(const ShellReader&) = delete;

  // A command pipe is written as Tcl writes it by default (what the pipe
  // takes is in the pipe); the others with a buffer that holds it all, as
  // a script that writes its report in one go.
  std::string writes(const char* variable, size_t size, bool blocking) const override {
    // It gives up waiting when the test's folder has gone, or after two
    // minutes (a test ended before it let the reader go). The FIFO is
    // opened first: the script's open waits for a reader.
    const std::string shell = (kind_ == fifo ? "exec 3< '" + fifo_.string() + "'; " : std::string()) +
                              "i=0; while [ ! -e '" + go_.string() + "' ] && [ -d '" +
                              go_.parent_path().string() + "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done; " +
                              (kind_ == fifo ? "cat <&3" : "cat") + " > '" + part_.string() + "' && mv '" +
                              part_.string() + "' '" + read_.string() + "'";
    const std::string v = variable;
    std::string opens;
    if (kind_ == commandPipe) {
      opens = "set " + v + " [open |[list sh -c {" + shell + "}] w]\n";
    } else if (kind_ == chanPipe) {
      opens = "set " + v + " [apply {{shell} {lassign [chan pipe] r w; exec sh -c $shell <@ $r &; close $r; "
              "return $w}} {" + shell + "}]\n";
    } else {
      opens = "exec sh -c {" + shell + "} &\nset " + v + " [open {" + fifo_.string() + "} w]\n";
    }
    if (kind_ != commandPipe) opens += "fconfigure $" + v + " -buffering full -buffersize 1000000\n";
    return numberedData(size) + opens + (blocking ? "" : "fconfigure $" + v + " -blocking 0\n") +
           "puts -nonewline $" + v + " $data\n";
  }
  void letGo() override {
    watchdog_.dismiss();
    makeGo();
  }
  std::string read(std::chrono::steady_clock::time_point deadline) override {
    while (!std::filesystem::exists(read_) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string bytes;
    readWholeFile((std::filesystem::exists(read_) ? read_ : part_).c_str(), bytes, nullptr, 1 << 30);
    return bytes;
  }
  bool letGoByWatchdog() const override { return watchdog_.fired(); }
  std::string leadsTo() const override {
    if (kind_ == commandPipe) return "a command pipe";
    if (kind_ == chanPipe) return "a pipe";
    return "the FIFO " + windows1252::fromPath(std::filesystem::canonical(fifo_).string());
  }
  const char* readerName() const override { return kind_ == commandPipe ? "its program" : "its reader"; }

 private:
  void makeGo() const { std::ofstream(go_).flush(); }

  Kind kind_;
  std::filesystem::path go_;
  std::filesystem::path part_;
  std::filesystem::path read_;
  std::filesystem::path fifo_;
  Watchdog watchdog_{[this] { makeGo(); }};
};

// A socket listening on the loopback address with that queue, and its
// address (port 0 when it could not be made).
int listeningSocket(int queue, sockaddr_in& address) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  address = sockaddr_in{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener, queue) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    address.sin_port = 0;
  return listener;
}

// A local server whose connections wait in its queue until the test lets it
// go: then it takes the script's and reads it to its end.
class QuietServer : public LateReader {
 public:
  QuietServer() {
    sockaddr_in address{};
    listener_ = listeningSocket(8, address);
    port_ = ntohs(address.sin_port);
  }
  ~QuietServer() override {
    watchdog_.dismiss();
    if (listener_ >= 0) close(listener_);
  }
  QuietServer(const QuietServer&) = delete;
  QuietServer& operator=(const QuietServer&) = delete;

  // The socket is filled in non-blocking mode, so that the script goes on,
  // then set blocking, as a script that wants its last bytes to go out.
  std::string writes(const char* variable, size_t size, bool blocking) const override {
    const std::string v = variable;
    return numberedData(size) + "set " + v + " [socket 127.0.0.1 " + std::to_string(port_) + "]\n" +
           "fconfigure $" + v + " -blocking 0 -translation binary\nputs -nonewline $" + v + " $data\nflush $" + v +
           "\n" + (blocking ? "fconfigure $" + v + " -blocking 1\n" : "");
  }
  void letGo() override { watchdog_.dismiss(); }
  std::string read(std::chrono::steady_clock::time_point deadline) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!done_) {
      done_ = true;
      // (The program's children end meanwhile: a wait that their signal
      // cuts short goes on.)
      const int connection =
          readableBy(listener_, deadline) ? accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC) : -1;
      char chunk[65536];
      while (connection >= 0 && readableBy(connection, deadline)) {
        const ssize_t got = ::read(connection, chunk, sizeof chunk);
        if (got <= 0) break;
        read_.append(chunk, static_cast<size_t>(got));
      }
      if (connection >= 0) close(connection);
    }
    return read_;
  }
  bool letGoByWatchdog() const override { return watchdog_.fired(); }
  std::string leadsTo() const override { return "a socket to 127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  bool done_ = false;
  std::string read_;
  Watchdog watchdog_{[this] { read(std::chrono::steady_clock::now() + std::chrono::minutes(1)); }};
};

// The kinds of channel a script may leave with bytes for a reader that does
// not read yet.
enum class Channel { commandPipe, chanPipe, fifo, socket };

std::unique_ptr<LateReader> lateReader(Channel kind, const std::filesystem::path& folder) {
  switch (kind) {
    case Channel::commandPipe:
      return std::make_unique<ShellReader>(folder, ShellReader::commandPipe);
    case Channel::chanPipe:
      return std::make_unique<ShellReader>(folder, ShellReader::chanPipe);
    case Channel::fifo:
      return std::make_unique<ShellReader>(folder, ShellReader::fifo);
    case Channel::socket:
      break;
  }
  return std::make_unique<QuietServer>();
}

// What a script wrote into a channel whose reader does not read yet (more
// than the pipe or the socket holds, so that Tcl still holds the rest: a
// command pipe, a pipe of `chan pipe`, a FIFO, a socket to a server that
// reads nothing) reaches that reader whenever it reads, though the channel is
// closed at a stop, at a run's end, or when the program quits, and each of
// these returns at once. The stops come once the script has written all.
TEST_F(TkScripts, WhatAScriptWroteIntoAChannelReachesItsReaderReadingLater) {
  startOrFail();
  struct Case {
    const char* name;
    Channel kind;
    size_t size;
    bool blocking;
    bool tk;
    bool stop;
    std::string (*script)(const std::string& writes);
  };
  const auto loops = [](const std::string& w) { return w + "PutTxt written\nwhile 1 {after 100}\n"; };
  const auto leaves = [](const std::string& w) { return w; };
  const auto closesWindow = [](const std::string& w) { return w + "after 100 {destroy .}\n"; };
  const auto inAChild = [](const std::string& w) { return "interp create k\nk eval {" + w + "}\n"; };
  const size_t socketSize = size_t{8} << 20;
  const Case cases[] = {
      {"a command pipe, stopped", Channel::commandPipe, 67000, true, false, true, loops},
      {"a child's command pipe, at the run's end, non-blocking", Channel::commandPipe, 200000, false, false, false,
       inAChild},
      {"a Tk script's command pipe, its window closed", Channel::commandPipe, 67000, true, true, false, closesWindow},
      {"a command pipe left open by a script that ended, at quit", Channel::commandPipe, 67000, true, false, false,
       leaves},
      {"a command pipe left open, non-blocking, at quit", Channel::commandPipe, 200000, false, false, false, leaves},
      {"a chan pipe, stopped", Channel::chanPipe, 200000, true, false, true, loops},
      {"a chan pipe left open, at quit", Channel::chanPipe, 200000, true, false, false, leaves},
      {"a Tk script's chan pipe, stopped", Channel::chanPipe, 200000, true, true, true, loops},
      {"a FIFO, stopped", Channel::fifo, 200000, true, false, true, loops},
      {"a FIFO left open, at quit", Channel::fifo, 200000, true, false, false, leaves},
      {"a child's FIFO, at the run's end", Channel::fifo, 200000, true, false, false, inAChild},
      {"a socket, stopped", Channel::socket, socketSize, true, false, true, loops},
      {"a socket left open, at quit", Channel::socket, socketSize, true, false, false, leaves},
      {"a Tk script's socket, its window closed", Channel::socket, socketSize, true, true, false, closesWindow},
  };
  std::vector<std::unique_ptr<LateReader>> readers;
  TicksDuringARun ticks(1, [this] { return output().find("written") != std::string::npos && stopScript(); });
  int each = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    readers.push_back(lateReader(c.kind, root / ("reader" + std::to_string(each))));
    const std::string script =
        c.script(readers.back()->writes(("::p" + std::to_string(each++)).c_str(), c.size, c.blocking));
    EXPECT_EQ(runCounted(ticks, c.stop, c.tk, script), !c.stop) << errors();
  }
  // The sockets left open still hold bytes in Tcl (the server took what it
  // could): what is tested is there.
  EXPECT_NE(eval("chan pending output $::p12"), "0");
  stopTclTk(&mainInterp);
  EXPECT_FALSE(tclLibraryLoaded());
  for (const auto& reader : readers) reader->letGo();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (size_t i = 0; i < readers.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string read = readers[i]->read(deadline);
    EXPECT_EQ(read.size(), cases[i].size);
    EXPECT_TRUE(read == numberedBytes(cases[i].size));
    EXPECT_FALSE(readers[i]->letGoByWatchdog());
  }
  EXPECT_TRUE(messages.messages().empty());
}

// Where what Tcl still holds for a channel cannot be handed on (the program
// may open no more than one more file: the relay needs three), quitting says
// in one box for each how many bytes to which channel may never arrive (a
// path in the program's text), and still does not wait for its reader.
TEST_F(TkScripts, QuittingSaysWhatAChannelMayNeverGetWhenItCannotBeHandedOn) {
  startOrFail();
  const struct {
    Channel kind;
    size_t size;
  } cases[] = {{Channel::commandPipe, 67000},
               {Channel::chanPipe, 200000},
               {Channel::fifo, 200000},
               {Channel::socket, size_t{8} << 20}};
  std::vector<std::unique_ptr<LateReader>> readers;
  std::vector<std::string> expected;
  int each = 0;
  for (const auto& c : cases) {
    const std::string variable = "::p" + std::to_string(each);
    readers.push_back(lateReader(c.kind, root / ("lecteur\xC3\xA9" + std::to_string(each++))));
    EXPECT_TRUE(runTcl(readers.back()->writes(variable.c_str(), c.size, true))) << errors();
    const std::string held = eval("chan pending output $" + variable);
    EXPECT_NE(held, "0");
    expected.push_back(held + " bytes that a script wrote into " + eval("set " + variable) + " (" +
                       readers.back()->leadsTo() + ") may never reach " + readers.back()->readerName() +
                       ", which has not read them yet: they could not be handed on (Too many open files).");
  }
  EXPECT_EQ(expected[0].substr(0, 34), "1464 bytes that a script wrote int");
  // The two lowest free descriptor numbers, the only ones below the limit:
  // the sanitizer builds' checks may need two while the box is shown.
  const int first = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int second = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_GT(second, first);
  close(first);
  close(second);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit kept = limit;
  limit.rlim_cur = static_cast<rlim_t>(second + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  stopTclTk(&mainInterp);
  setrlimit(RLIMIT_NOFILE, &kept);
  EXPECT_FALSE(tclLibraryLoaded());
  std::vector<std::string> boxes = boxTexts();
  std::sort(boxes.begin(), boxes.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(boxes, expected);
  for (const auto& reader : readers) EXPECT_FALSE(reader->letGoByWatchdog());
}

// A socket still connecting (to a server whose queue is full, which lets
// the connection wait) holds what the script wrote inside Tcl until the
// connection is made: quitting does not wait for it, and one box says how
// many bytes to which channel may never arrive and why.
TEST_F(TkScripts, QuittingSaysWhatAConnectingSocketMayNeverGet) {
  startOrFail();
  sockaddr_in address{};
  const int listener = listeningSocket(0, address);
  ASSERT_NE(address.sin_port, 0);
  const socklen_t size = sizeof address;
  // Connections that fill the queue, never taken.
  std::vector<int> waiting;
  for (int i = 0; i < 4; ++i) {
    waiting.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    connect(waiting.back(), reinterpret_cast<sockaddr*>(&address), size);
  }
  EXPECT_TRUE(runTcl("set ::s [socket -async 127.0.0.1 " + std::to_string(ntohs(address.sin_port)) +
                     "]\nputs -nonewline $::s [string repeat x 1000]\n"))
      << errors();
  ASSERT_EQ(eval("fconfigure $::s -connecting"), "1");
  const std::string name = eval("set ::s");
  stopTclTk(&mainInterp);
  EXPECT_FALSE(tclLibraryLoaded());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"1000 bytes that a script wrote into " + name +
                                                 " (a socket) may never reach its reader, which has not read them "
                                                 "yet: they could not be handed on (the connection is not made yet)."});
  for (const int fd : waiting) close(fd);
  close(listener);
}

// A stop ends only the run it stops: an interpreter made before the run
// (outside any run, or by a handler that an earlier script left, running
// during a Tk run) answers afterwards as it did before, whether the stopped
// script computed in it or never touched it, and keeps the channels it
// holds, one that the stopped run shared into it as well. One that the
// script never touched keeps its last error (errorInfo, errorCode) too.
TEST_F(TkScripts, AStopLeavesTheInterpretersMadeBeforeItAsTheyWere) {
  startOrFail();
  eval("interp create older\nolder eval {set ::n 0}");
  // A server that an earlier script left makes one when a Tk script
  // connects to it.
  EXPECT_TRUE(runTcl("set ::server [socket -server {apply {{s args} {close $s; interp create accepted; "
                     "accepted eval {set ::n 0}}}} -myaddr 127.0.0.1 0]\n"))
      << errors();
  const std::string port = eval("lindex [fconfigure $::server -sockname] 2");
  EXPECT_TRUE(runTk("close [socket 127.0.0.1 " + port + "]\nafter 100 {destroy .}\n")) << errors();
  for (int i = 0; i < 600 && eval("interp exists accepted") != "1"; ++i) EXPECT_TRUE(runTk("after 100 {destroy .}\n"));
  ASSERT_EQ(eval("interp exists accepted"), "1");
  const std::string kept = (root / "kept.txt").string();
  const struct {
    const char* name;
    std::string script;
    std::string computesIn;
  } cases[] = {
      {"a script that never touched them", "while 1 {}\n", ""},
      {"a script computing in one", "older eval {while 1 {}}\n", "older"},
      {"a script computing in one under catch", "while 1 {catch {accepted eval {while 1 {catch {after 100}}}}}\n",
       "accepted"},
      {"a script sharing a new channel into one",
       "set ::f [open {" + kept + "} w]\ninterp share {} $::f older\nwhile 1 {}\n", ""},
  };
  TicksDuringARun ticks(40, [] { return stopScript(); });
  int answers = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* older : {"older", "accepted"})
      eval(std::string("interp eval ") + older + " {catch {error {its own} {where it was} {ITS OWN}}}");
    EXPECT_FALSE(runCounted(ticks, true, false, c.script));
    EXPECT_EQ(errors().rfind(scriptPath + "\nScript stopped by the user\n", 0), 0u) << errors();
    ++answers;
    for (const char* older : {"older", "accepted"}) {
      SCOPED_TRACE(older);
      if (c.computesIn != older) {
        EXPECT_EQ(eval(std::string("interp eval ") + older + " {list $::errorCode $::errorInfo}"),
                  "{ITS OWN} {where it was}");
      }
      EXPECT_EQ(eval(std::string("interp eval ") + older + " {incr ::n}"), std::to_string(answers));
      EXPECT_TRUE(runTcl(std::string("PutTxt [") + older + " eval {set ::n}]\n")) << errors();
      EXPECT_EQ(output(), std::to_string(answers) + "\n");
    }
    EXPECT_EQ(eval("lsort [interp slaves]"), "accepted older");
  }
  // The channel shared into the older interpreter is still open there; the
  // run's own hold on it went with the stop.
  const std::string channel = eval("set ::f");
  EXPECT_EQ(eval("file channels " + channel), "");
  EXPECT_EQ(eval("older eval {puts " + channel + " kept; close " + channel + "}"), "");
  std::string bytes;
  ASSERT_TRUE(readWholeFile(kept.c_str(), bytes, nullptr, 1000));
  EXPECT_EQ(bytes, "kept\n");
  eval("close $::server");
}

// The children of this process that the kernel still lists, and whether
// each has ended without being reaped (<defunct>).
std::vector<std::pair<pid_t, bool>> childrenOfThisProcess() {
  std::vector<std::pair<pid_t, bool>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat;
    if (!readWholeFile((entry.path() / "stat").c_str(), stat, nullptr, 1 << 16)) continue;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == getpid()) children.emplace_back(std::atoi(name.c_str()), state == 'Z');
  }
  return children;
}

// A process that the program started and left to run on, and a relay, are
// reaped as soon as they end, while no script runs: none stays <defunct>
// until a later run.
TEST_F(TkScripts, AProcessThatEndedIsReapedWhenItEnds) {
  startOrFail();
  EXPECT_TRUE(runTcl("exec sleep 0.2 &\n")) << errors();
  TicksDuringARun ticks(1, [this] { return output().find("written") != std::string::npos && stopScript(); });
  // A command pipe closed by the stop, and a relay in front of a pipe
  // whose reader reads a little later, then ends.
  EXPECT_FALSE(runCounted(ticks, true, false,
                          "set ::p [open {|sleep 0.2} r]\n"
                          "lassign [chan pipe] r w\nexec sh -c {sleep 0.3; cat > /dev/null} <@ $r &\nclose $r\n"
                          "fconfigure $w -buffering full -buffersize 1000000\n"
                          "puts -nonewline $w [string repeat x 200000]\nPutTxt written\nwhile 1 {after 100}\n"));
  EXPECT_TRUE(ticks.done);
  EXPECT_FALSE(childrenOfThisProcess().empty());
  // Qt's loop turns, as between two runs, until every child has ended and
  // gone (or a minute has passed).
  QElapsedTimer clock;
  clock.start();
  while (!childrenOfThisProcess().empty() && clock.elapsed() < 60'000) {
    QEventLoop turn;
    QTimer::singleShot(20, &turn, &QEventLoop::quit);
    turn.exec();
  }
  EXPECT_TRUE(childrenOfThisProcess().empty());
  for (const auto& [pid, defunct] : childrenOfThisProcess()) EXPECT_FALSE(defunct) << pid;
}

// A script that sets the time zone (TZ) has it for its run only: once the
// run has ended, failed or been stopped, or a Tk script's window has
// closed, the local clock (a chart for now, New horoscope's date) is the
// computer's again, and a later script that sets the same zone gets it from
// Tcl's clock, though the program has loaded its own zone meanwhile.
TEST_F(TkScripts, TheLocalClockIsTheComputersAgainAfterARunThatSetTheTimeZone) {
  const char* old = std::getenv("TZ");
  const std::string oldZone = old ? old : "";
  setenv("TZ", "KVT-3", 1);  // three hours ahead of UT all year
  tzset();
  startOrFail();
  const std::string setsZone =
      "set ::env(TZ) JST-9\nPutTxt [clock format [clock seconds] -format %z -timezone :localtime]\n";
  const struct {
    const char* name;
    bool tk;
    std::string script;
    bool stop;
    bool ends;
  } cases[] = {
      {"ended", false, setsZone, false, true},
      {"failed", false, setsZone + "error failed\n", false, false},
      {"stopped", false, setsZone + "while 1 {}\n", true, false},
      {"in a child", false,
       "interp create z\nPutTxt [z eval {set ::env(TZ) JST-9; clock format 0 -format %z -timezone :localtime}]\n",
       false, true},
      {"a Tk script's window closed", true, setsZone + "after 100 {destroy .}\n", false, true},
  };
  TicksDuringARun ticks(40, [] { return stopScript(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runCounted(ticks, c.stop, c.tk, c.script), c.ends) << errors();
    EXPECT_EQ(output(), "+0900\n");  // the script had its zone
    EXPECT_STREQ(std::getenv("TZ"), "KVT-3");
    mydatehour now;
    ASSERT_TRUE(now.setToNow());
    const long double computers = static_cast<long double>(std::time(nullptr)) / 86400.0L + 2440587.5L + 3.0L / 24.0L;
    EXPECT_NEAR(static_cast<double>((now.jdUT() - computers) * 1440.0L), 0.0, 2.0) << "minutes off";
    EXPECT_EQ(queryTimeZone(std::time(nullptr)).utMinusLegal, -3.0f);
    EXPECT_TRUE(runTcl(setsZone)) << errors();
    EXPECT_EQ(output(), "+0900\n");
  }
  if (old) setenv("TZ", oldZone.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// What a script sets in the environment goes with its run, whether it ends,
// fails or is stopped: the next file dialog keeps its settings where the
// program's own environment says, the home folder is the program's again,
// and the next run starts from the program's environment.
TEST_F(TkScripts, AScriptsEnvironmentEndsWithItsRun) {
  const char* home = std::getenv("HOME");
  const std::string programHome = home ? home : "";
  startOrFail();
  const std::filesystem::path elsewhere = root / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  setenv("KORVANTA_KEPT", "kept", 1);
  const std::string moves = "set ::env(HOME) {" + elsewhere.string() + "}\nset ::env(XDG_CONFIG_HOME) {" +
                            (elsewhere / "config").string() + "}\nset ::env(KORVANTA_ADDED) added\n"
                            "unset ::env(KORVANTA_KEPT)\n";
  const struct {
    const char* name;
    std::string script;
    bool stop;
  } cases[] = {
      {"ended", moves, false},
      {"failed", moves + "error failed\n", false},
      {"stopped", moves + "while 1 {}\n", true},
  };
  TicksDuringARun ticks(40, [] { return stopScript(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runCounted(ticks, c.stop, false, c.script);
    EXPECT_EQ(std::getenv("HOME") ? std::getenv("HOME") : "", programHome);
    EXPECT_EQ(std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "", (root / "config").string());
    EXPECT_EQ(std::getenv("KORVANTA_ADDED"), nullptr);
    EXPECT_STREQ(std::getenv("KORVANTA_KEPT"), "kept");
    EXPECT_EQ(QDir::homePath().toStdString(), programHome);
    EXPECT_TRUE(
        runTcl("PutTxt $::env(HOME)\nPutTxt [info exists ::env(KORVANTA_ADDED)]\nPutTxt $::env(KORVANTA_KEPT)\n"))
        << errors();
    EXPECT_EQ(output(), programHome + "\n0\nkept\n");
  }
  {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QTimer::singleShot(100, &dialog, &QDialog::reject);
    dialog.exec();
  }
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "written under " << elsewhere;
  EXPECT_TRUE(std::filesystem::exists(root / "config" / "QtProject.conf"));
  unsetenv("KORVANTA_KEPT");
}

// Once a Tcl script has loaded Tk (and got its error), Tk cannot come back
// into the shared interpreter: a later `package require Tk`, or a `load` of
// Tk, fails with the same message rather than giving a Tk whose every
// command fails. Tk scripts run as before.
TEST_F(TkScripts, TkCannotComeBackIntoALaterTclScript) {
  startOrFail();
  const std::string message = "Tk was loaded into this TCL script: its windows are closed when the script ends. "
                              "Tk scripts run from a TK item of the script menu file.";
  EXPECT_FALSE(runTcl("package require Tk\nPutTxt loaded\n"));
  EXPECT_EQ(errors(), scriptPath + "\n" + message + "\n");
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"package require", "package require Tk\nPutTxt loaded\n"},
      {"package require -exact", "package require -exact Tk [package present Tk]\nPutTxt loaded\n"},
      {"package req", "package req Tk 8.6\nPutTxt loaded\n"},
      {"load", "load {} Tk\nPutTxt loaded\n"},
      {"load by file name", "load [lindex [lsearch -inline -index 1 [info loaded] Tk] 0]\nPutTxt loaded\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(runTcl(c.script));
    EXPECT_EQ(output(), "");
    EXPECT_EQ(errors().rfind(scriptPath + "\n" + message + "\n *** errorInfo *** \n", 0), 0u) << errors();
    EXPECT_TRUE(runTcl("PutTxt [catch {package require Tk} m]\nPutTxt $m\n"));
    EXPECT_EQ(output(), "1\n" + message + "\n");
  }
  // In an interpreter of its own a Tcl script still gets Tk, with the same
  // end; Tk scripts run.
  EXPECT_FALSE(runTcl("interp create k\nk eval {package require Tk}\nPutTxt loaded\n"));
  EXPECT_EQ(output(), "loaded\n");
  EXPECT_EQ(errors(), scriptPath + "\n" + message + "\n");
  EXPECT_TRUE(runTk("package require Tk\nafter 100 {destroy .}\nPutTxt next\n")) << errors();
  EXPECT_EQ(output(), "next\n");
}

}  // namespace
