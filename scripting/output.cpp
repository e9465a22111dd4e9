// The text output commands of the scripts.
#include <strings.h>

#include "scripting/commandtable.h"
#include "scripting/commands.h"
#include "scripting/context.h"
#include "scripting/tclbinding.h"

// PutTxt [-nonewline] [-noprint] string: the last word is the text, and every
// word after the command name (the last too) may be one of the two switches.
int cmdPutTxt(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2) return reportUsage(interp, row);
  bool newline = true;
  bool print = true;
  for (int i = 1; i < objc; ++i) {
    const char* word = tcl::Tcl_GetStringFromObj(objv[i], nullptr);
    if (!word) continue;
    if (strcasecmp(word, "-nonewline") == 0) newline = false;
    if (strcasecmp(word, "-noprint") == 0) print = false;
  }
  Tcl_Obj* result = tcl::Tcl_DuplicateObj(objv[objc - 1]);
  if (!result) return TCL_ERROR;
  if (newline) tcl::Tcl_AppendToObj(result, "\n", 1);
  tcl::Tcl_SetObjResult(interp, result);
  if (print) {
    int length = 0;
    const char* text = tcl::Tcl_GetStringFromObj(result, &length);
    const TclContext& c = scriptContext();
    if (text && c.outputText && *c.outputText) (*c.outputText)->AppendBytes(text, static_cast<unsigned>(length));
    if (text) {
      if (Tcl_Channel channel = tcl::Tcl_GetStdChannel(TCL_STDOUT)) {
        tcl::Tcl_Write(channel, text, length);
        if (c.debug) tcl::Tcl_Flush(channel);
      }
    }
  }
  return TCL_OK;
}
