// Puts the program's windows, dialogs and scripting layer into the frame's
// parts (shell/parts.h): the one place where a newly built part is switched on.
#pragma once

#include "display/textwindowcommon.h"

namespace shell {

struct Holders;

void wireParts();

// What the display windows are given of the application's holders.
display::TextWindowContext windowContext(Holders& holders);

}  // namespace shell
