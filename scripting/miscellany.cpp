// The scripts' horoscope-list and miscellaneous commands.
#include "platform/msgbox.h"
#include "scripting/commands.h"
#include "scripting/tclbinding.h"

// exit: the program and its interpreters stay; the script is told so and goes on.
int cmdExit(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  msgbox::Message box;
  box.text = "Direct call to exit function not allowed, please use destroy on the main window or return";
  box.caption = "Error";
  box.icon = msgbox::Icon::error;
  box.taskModal = true;
  msgbox::show(box);
  return TCL_OK;
}
