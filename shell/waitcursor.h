// The wait cursor of the program's commands.
#pragma once

#include "platform/qt/waitcursor.h"

namespace shell {

using korvanta::WaitCursor;

}  // namespace shell
