#include "scripting/commandtable.h"

#include "scripting/commands.h"
#include "scripting/context.h"

namespace {

// Registration order. Rows to come go at their places: the sign, house, lord
// and longitude commands first, then the person, output, position and
// ayanamsa commands (PutTxt among them), the time, strength, lunation and
// Vedic commands, SetCurrentHoroscope, the birth-place and conversion
// commands, ComputeHoroscope, and last the horoscope-list, birth-data, star
// and miscellaneous commands (exit among them).
constexpr ScriptCommand kCommands[] = {
    // name, procedure, usage failure, needs the current horoscope
    {"PutTxt", cmdPutTxt, "***Error*** Usage: PutTxt [-nonewline] [-noprint] string", false},
    {"SetCurrentHoroscope", cmdSetCurrentHoroscope, "", false},
    {"exit", cmdExit, "", false},
};

}  // namespace

std::span<const ScriptCommand> scriptCommands() { return kCommands; }

int dispatchScriptCommand(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const ScriptCommand* command = static_cast<const ScriptCommand*>(row);
  if (command->needsChart && !hasCurrentHoroscope())
    return reportCommandError(interp, "***Error*** Bad current horoscope number ");
  return command->procedure(row, interp, objc, objv);
}

int reportUsage(Tcl_Interp* interp, ClientData row) {
  return reportCommandError(interp, static_cast<const ScriptCommand*>(row)->usage);
}
