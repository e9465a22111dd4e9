// Whether the program can show windows at all, asked before Qt is started:
// Qt aborts when it finds no display, and a program without one must say so
// plainly and end.
#pragma once

#include <string>

namespace shell {

// True when a window can be shown: a Qt platform is named in QT_QPA_PLATFORM,
// or the X display of DISPLAY accepts a connection (Qt's X platform is the
// one the program is installed with).
bool displayAvailable();

// The one line said when there is no display.
std::string noDisplayMessage();

}  // namespace shell
