// The script runners: the frame's script command calls one of them with the
// script file, the run's two texts (the caller makes and later frees them)
// and its window, owner of the boxes and dialogs of the run.
//
// A Tcl script runs in the main interpreter, so its procedures and globals
// stay for the next Tcl script; a Tk script runs in a fresh interpreter that
// lives while the script's windows are open. The file is read whole, bytes as
// they are, and evaluated at global level around a fresh script context
// (scripting/context.h). A failed evaluation leaves its report in the error
// text; what the script wrote stays in the output text.
//
// Tk's event loop: inside a Qt application the runner turns a nested Qt event
// loop in which Tcl's timers and descriptors are served (scripting/qtnotifier.h)
// until no Tk main window remains, so the Qt windows stay alive meanwhile;
// should the application quit first, the runner destroys the script's main
// window itself. Without a Qt application it runs Tk_MainLoop. Whenever a
// script waits in Tcl's own event loop (vwait, update, tkwait, Tk's dialogs),
// Qt's events are served too. One run at a time: a run asked for while
// another is going (from either loop) is refused with false, nothing run; a
// shutdown asked for meanwhile is finished when the run ends.
//
// While a script computes or sleeps, Qt's events are served at least every
// 50 ms (scripting/qtnotifier.h), and stopScript ends the run.
//
// A script file that is missing, empty or cannot be read is named in one box
// under "Cannot read file:" (with the reason "not a regular file" for a FIFO,
// a device or a folder, which is not opened), and the run fails with nothing
// in the error text. A script a setting names (the script menu file) is
// read by the rule of what the program acts on (openToActOn,
// foundation/atomicfile.h), from the file the rule looked at; one the
// rule refuses is named in that box with the rule's reason.
#pragma once

#include <memory>

#include "foundation/memftxt.h"
#include "platform/windowhandle.h"

struct Tcl_Interp;

// Where the script file comes from: chosen by the user (a file chooser), or
// named by a setting (the script menu file), whose script is read only by
// the rule of what the program acts on.
enum class ScriptFrom { chosen, setting };

// True when the script was read and evaluated without TCL_ERROR (TCL_OK,
// TCL_RETURN, TCL_BREAK and TCL_CONTINUE are success). False without the Tcl
// library (box "TCL dll not found!"), without a main interpreter, with a text
// slot empty or no path, with an empty or unreadable file (its box), with no
// options record, or after a failed evaluation (its report in the error text).
bool runTclScript(const char* scriptPath, Tcl_Interp** mainInterpreter, std::unique_ptr<TMemFTxt>* errorText,
                  std::unique_ptr<TMemFTxt>* outputText, WindowHandle owner, ScriptFrom from = ScriptFrom::chosen);

// The same for a Tk script, which returns when its windows are closed. Boxes
// "TK dll not found!" without the Tk library and "Error running TK_Init!"
// when Tk cannot start (no display).
bool runTkScript(const char* scriptPath, std::unique_ptr<TMemFTxt>* errorText,
                 std::unique_ptr<TMemFTxt>* outputText, WindowHandle owner, ScriptFrom from = ScriptFrom::chosen);

// Whether a script run is going on.
bool scriptRunning();

// Stops the script now running, from an event served during the run: its
// evaluation ends at once with the error "Script stopped by the user"
// (`catch` cannot hold it; errorInfo tells where it was), a Tk script's
// windows are destroyed, and the runner returns false with that report in
// the error text. The next script runs as usual. False when no run is going,
// it is already being stopped, or it cannot be stopped (no Qt application).
bool stopScript();
