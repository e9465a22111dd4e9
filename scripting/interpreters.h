// The interpreters of the scripting layer: one long-lived main interpreter
// for the Tcl scripts, made at start-up, and a fresh interpreter for each Tk
// script, listed while that script runs. Every interpreter made here carries
// the program's script commands (scripting/commandtable.h), its own "exit"
// among them.
//
// The application owns the main interpreter slot and hands its address to
// startTclTk at start-up; the main frame calls stopTclTk with it when its
// window is destroyed. The slot must outlive both calls and any Tk run that
// is still going when stopTclTk is called (the run finishes the shutdown).
// All Tcl and Tk calls go through the forwarders of scripting/tclbinding.h.
// UI thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/mylist.h"

struct Options;
struct Tcl_Interp;

using tptclinterp = Tcl_Interp*;

// Loads Tcl (as the options name it), installs the notifier over Qt's loop
// when there is a Qt application (scripting/qtnotifier.h), loads Tk, then
// makes the main interpreter into the slot; each step runs whatever the
// earlier ones gave.
// True when anything failed (the caller then shows "Error loading TCL-TK").
bool startTclTk(Tcl_Interp** mainInterpreter, const std::unique_ptr<Options>* options);

// Destroys the windows of the running Tk scripts and deletes their
// interpreters, deletes the main interpreter (the slot is cleared), finalizes
// Tcl once, then frees Tk and Tcl. True when a library could not be freed.
// Called while a script run is on the stack (a Tk script's event loop, or a
// script waiting in Tcl's event loop, which serves Qt's events), it only
// notes the shutdown (shutdownPending) and answers false: a Tk run's loop
// closes its windows as soon as no Tcl or Tk code is on the stack, and the
// runner finishes the shutdown when its run ends. A stop after a finished
// shutdown does nothing.
bool stopTclTk(Tcl_Interp** mainInterpreter);
// Whether a shutdown waits for the run on the stack to end.
bool shutdownPending();

// Makes an interpreter into the slot: the program's path made known, the
// interpreter created, preserved, initialised (a failure other than a missing
// init.tcl shown under "TCL init interpreter error:"), its "tcl_rcFileName"
// set and the commands registered. 0 on success, 1 when there is no
// interpreter or the registration failed.
int createTclInterp(Tcl_Interp** slot);

// The report of a failed Tcl_Init from its errorInfo (Tcl's own text, UTF-8):
// an error box under "TCL init interpreter error:" showing it in the
// program's text (scripting/scripttext.h, programTextOf), except for a
// missing init.tcl (the text holds "Can't find a usable init.tcl"), which
// passes silently.
void reportTclInitError(const char* errorInfo);

// Registers every command of the table: false for a null slot or interpreter.
bool registerTclCommands(Tcl_Interp** slot);
// Deletes every command of the table but "exit": false for a null slot, true
// (nothing done) for a null interpreter.
bool deleteTclCommands(Tcl_Interp** slot);
// Resets the result, deletes the commands, releases the preservation of
// creation and deletes the interpreter (deleteTclInterpreter); nothing for a
// null slot or interpreter. The slot keeps its value.
void deleteInterpreter(Tcl_Interp** slot);

// How the program ends what a script left open; every caller of the
// scripting layer goes through these two (no other deletes an interpreter or
// closes a channel of a script's). The rule, at a stop, at a run's end and
// at quitting alike: no channel that a run leaves (a command pipe, a pipe of
// `chan pipe`, a socket, a file, in any interpreter it made) is waited on.
//
// A channel is closed only when no other interpreter holds it (nor Tcl, as
// a standard channel); one that stays open elsewhere is left as it is, its
// mode and its data untouched. What Tcl still holds for a channel that is
// closed and whose reader may never read (anything but a file on disk: a
// pipe, a FIFO, a socket, a terminal) reaches that reader all the same,
// through a detached relay (platform/detachedrelay.h), whenever it reads,
// whether the program still runs or not; where it cannot be handed on (the
// relay does not start, a socket is still connecting), one box says how many
// bytes to which channel may never arrive, and the channel is dropped
// without waiting. A file on disk gets what Tcl holds for it, as Tcl writes
// it. A command pipe (open |...) that is closed is closed without waiting
// for its processes: Tcl leaves them to run on, detached, as it does for
// `exec ... &` (the pipe's end tells most of them to end: a program that
// writes to it or reads from it); a program that neither reads nor writes
// runs to its own end. Every process that Tcl left to run on, and every
// relay, is reaped as soon as it has ended (the program watches its
// children's ends while Tcl runs over Qt's loop; reapEndedProcesses).
//
// Deletes the interpreter, with the interpreters it created.
void deleteTclInterpreter(Tcl_Interp* interp);
// Closes the interpreter's hold on its channel of that name (the channel
// is closed when no other interpreter holds it); nothing for a name it has
// no channel of.
void closeTclChannel(Tcl_Interp* interp, const char* name);
// Reaps the detached processes that have ended; nothing without Tcl.
void reapEndedProcesses();

// The interpreter and those it created, at any depth.
std::vector<Tcl_Interp*> interpreterTree(Tcl_Interp* interp);
// The channels an interpreter has open, by name; none when Tcl cannot say.
std::set<std::string> channelNames(Tcl_Interp* interp);

// Destroys the Tk main windows of the interpreter and of those it created;
// true when there was one. Only where no Tcl or Tk code is on the stack
// (Tk's procedures of a window being mapped or configured would go on with
// it destroyed): before a run's evaluation, after it, or from the outermost
// level of a Tk run's loop.
bool destroyTkWindowsOf(Tcl_Interp* interp);

// Why a Tcl script that loaded Tk fails at its end, and why Tk, once ended
// there, cannot be loaded again into the interpreters of the Tcl scripts
// (package require Tk, load of Tk): it could only give commands that fail.
extern const char kTkInTclScript[];

// Cancels the interpreter's pending `after` events (timers and idle work)
// through Tcl's own "after" as it was when the interpreter was made, whatever
// a script has renamed or defined since; nothing runs, no variable is touched.
void cancelAfterEvents(Tcl_Interp* interp);

// Brings the env array of the Tcl scripts' interpreters (the main one and
// those it created) in line with the process's environment, through Tcl's
// own "array size" as it was when each was made, whatever a script has
// renamed or defined since.
void refreshEnvArrays();

// Tcl reads the time zone of the process's environment (TZ) again: it looks
// at TZ each time it asks the C library for a local time, and has the C
// library load the zone again when TZ is not what it saw the last time. So
// that a later script that sets TZ to the zone an earlier one set gets that
// zone, not the one the program has loaded since, Tcl is made to look now,
// through its clock's own "GetDateFields" as it was when the interpreter was
// made; nothing without an interpreter.
void refreshTclTimeZone();

// The interpreters of the Tk scripts now running; null until the first Tk
// script made it, and again after destroyTkInterpreters.
mylist<tptclinterp>* tkInterpreters();
// Makes the list when it does not exist yet (growth step 1); null when memory fails.
mylist<tptclinterp>* ensureTkInterpreters();
// For each listed interpreter: its Tk main window destroyed, then the
// interpreter deleted; then the list deleted.
void destroyTkInterpreters();

// The runners say whether a script run is on the stack; while one is,
// stopTclTk only destroys the Tk windows and marks the shutdown pending.
void setScriptRunOnStack(bool running);
// When a shutdown was put off by a running Tk loop: finishes it (main
// interpreter deleted, Tcl finalized, libraries freed) and answers true.
bool finishPendingShutdown();
