// Puts the program's windows, dialogs and scripting layer into the frame's
// parts (shell/parts.h): the one place where a newly built part is switched on.
#pragma once

namespace shell {

void wireParts();

}  // namespace shell
