// The procedures of the script commands, in the Tcl object-command form: the
// client data is the command's row of the table (scripting/commandtable.h),
// the argument count includes the command word, the answer is left as the
// interpreter's result and failures go through reportCommandError
// (scripting/context.h). Grouped as their files are.
#pragma once

#include <tcl.h>

#define KORVANTA_SCRIPT_COMMAND(name) int name(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])

// Text output (output.cpp).
KORVANTA_SCRIPT_COMMAND(cmdPutTxt);

// The current horoscope (currenthoroscope.cpp).
KORVANTA_SCRIPT_COMMAND(cmdSetCurrentHoroscope);

// Horoscope list and miscellany (miscellany.cpp).
KORVANTA_SCRIPT_COMMAND(cmdExit);
