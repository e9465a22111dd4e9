// The table of the program's script commands: one row per command, walked by
// registerTclCommands and deleteTclCommands (scripting/interpreters.h).
//
// A row gives the Tcl command name (case matters), the procedure, the usage
// message the procedure fails with for a word count it does not accept, and
// whether the command needs the current horoscope. Each command is registered
// through one dispatcher that receives its row as client data: for a row that
// needs the current horoscope the dispatcher fails with "***Error*** Bad
// current horoscope number " before the procedure runs (so that test comes
// first, before any count or argument check); otherwise it calls the
// procedure with the row as client data, the procedure's own checks following.
//
// To add a command: write its procedure in the file of its group, declare it
// in scripting/commands.h and add its row at its place in commandtable.cpp.
#pragma once

#include <span>

#include <tcl.h>

struct ScriptCommand {
  const char* name;
  Tcl_ObjCmdProc* procedure;
  const char* usage;        // the command's usage failure, "" when it has none
  bool needsChart;          // fails before anything else without a current horoscope
  const void* shape = nullptr;  // what a shared procedure of one shape asks (scripting/commandkit.h)
};

// Every row, in registration order.
std::span<const ScriptCommand> scriptCommands();

// The procedure registered for every row.
int dispatchScriptCommand(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// Inside a procedure: fails with the usage message of the row that is its
// client data (reportCommandError, scripting/context.h).
int reportUsage(Tcl_Interp* interp, ClientData row);
