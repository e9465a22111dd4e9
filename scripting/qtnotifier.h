// Tcl's notifier over Qt's event loop: whenever Tcl waits for events during
// a script run (vwait, update, tkwait, Tk's modal dialogs, Tcl_DoOneEvent),
// the wait runs Qt's event dispatcher, so the program's windows keep painting
// and answering; and while the Tk runner's loop turns inside Qt's, the
// descriptors Tcl watches (Tk's X connection among them) and its timers are
// served from Qt.
//
// The notifier replaces Tcl's own through the published notifier hooks: Tcl
// timers become one Qt timer, file handlers become socket notifiers whose
// readiness is handed to Tcl as file events in its queue, and the wait is a
// round of Qt's dispatcher until the deadline, a ready descriptor or an alert.
// A wait without deadline and without any descriptor to watch could never
// end (no Qt event may start Tcl during a run): it answers at once that
// nothing can come, which Tcl reports as a wait that would last forever.
//
// While a script runs, TclYieldsToQt below keeps Qt's events served while Tcl
// computes or sleeps, and lets the user stop the script.
//
// It must be installed after the Tcl library is loaded and before Tcl is first
// used (Tcl_FindExecutable, the first interpreter): startTclTk does that when
// a Qt application exists. UI thread only, except the alert, which Tcl may
// send from another thread.
#pragma once

#include <vector>

struct Tcl_Interp;

// Installs the notifier into the loaded Tcl library, once per load; false
// without a Qt application or without the library (Tcl keeps its own).
bool installQtNotifier();

// Whether the Tcl library loaded now runs on this notifier.
bool qtNotifierInstalled();

// An interpreter made by the program (the main one, a Tk run's) or by a
// script (interp create, at any depth): from now until Tcl deletes it, it is
// held to the limit of every run, so that code running in it during a run,
// whoever left it there, yields and stops like the script's own, and never
// meets the limit as an error. A time limit that a script sets on it
// (interp limit) is kept: the earlier deadline strikes.
void followInterpreter(Tcl_Interp* interp);
// A script has set a limit (interp limit): the running script's deadline is
// given again where the script's own is later, so that the program keeps
// answering meanwhile.
void interpreterLimitsChanged();
// The followed interpreters that descend from that one.
std::vector<Tcl_Interp*> childInterpretersOf(Tcl_Interp* interp);
// Every interpreter followed now: all that the program and its scripts made
// and Tcl has not deleted yet (the list changes as interpreters come and go).
const std::vector<Tcl_Interp*>& followedInterpreters();

// While a ScriptCommandOnTop lives (around one of the program's script
// commands), scriptCommandOnTop() is true, except while Qt's events are
// served from within Tcl meanwhile: a dialog shown then is the user's, one
// shown otherwise is the script's.
class ScriptCommandOnTop {
 public:
  ScriptCommandOnTop();
  ~ScriptCommandOnTop();
  ScriptCommandOnTop(const ScriptCommandOnTop&) = delete;
  ScriptCommandOnTop& operator=(const ScriptCommandOnTop&) = delete;

 private:
  bool outer_;
};
bool scriptCommandOnTop();

// Whether Tcl's events are being served from Qt's loop now (QtServesTcl):
// a handler of a script may be running.
bool qtServingTcl();

// While a QtServesTcl lives, Tcl's timers and ready descriptors that come up
// in Qt's loop are served at once (Tcl_ServiceAll); otherwise they wait for
// Tcl's next own wait. Only the Tk runner's loop serves Tcl from Qt: outside
// a run no script context exists for the handlers to use.
class QtServesTcl {
 public:
  QtServesTcl();
  ~QtServesTcl();
  QtServesTcl(const QtServesTcl&) = delete;
  QtServesTcl& operator=(const QtServesTcl&) = delete;
};

// While a TclYieldsToQt lives, code running in its interpreter (or in any
// other followed one) yields to Qt at least every 50 ms: the interpreters'
// time limit is kept 50 ms ahead by a handler that serves Qt's pending events
// each time the limit is reached, so the program's windows keep painting and answering however long the script
// computes (`while 1 {}`) or sleeps (`after ms`). Waits in Tcl's event loop
// serve Qt already; the limit's own timer is not counted as something to wait
// for, so a wait that nothing else could end still fails at once.
//
// stop() ends the script: the limit of an interpreter that evaluates code is
// put in the past, so that it strikes at Tcl's next check, whether the script
// computes or sleeps, and stays exceeded (`catch` cannot hold it); the
// evaluation is cancelled with Tcl's unwind flag, so that a wait on the stack
// ends at once with the message as its error and no further command of the
// script runs. An interpreter that evaluates nothing then meets its limit
// within 50 ms of starting to. At the end of its life the interpreters are
// left as they were before, ready for the next script: their limits as the
// script left them, and Tcl's unwinding cleared in each, also in those made
// before the run, which the cancellation marked too (their results and last
// errors as they were).
//
// Nothing is done without a Qt application or the Tcl library. One at a time.
class TclYieldsToQt {
 public:
  explicit TclYieldsToQt(Tcl_Interp* interp);
  ~TclYieldsToQt();
  TclYieldsToQt(const TclYieldsToQt&) = delete;
  TclYieldsToQt& operator=(const TclYieldsToQt&) = delete;

  void stop(const char* message);
  bool stopped() const;

 private:
  bool active_ = false;  // set up (a Qt application, the library, no other one)
};
