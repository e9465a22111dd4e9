// Whether the program can show windows at all, asked before Qt is started:
// Qt aborts when it finds no display, and a program without one must say so
// plainly and end.
#pragma once

#include <string>

namespace shell {

// The question, asked when made: true when a window can be shown, a Qt
// platform being named in QT_QPA_PLATFORM, or the X display of DISPLAY
// accepting a connection (Qt's X platform is the one the program is
// installed with). That connection is held until Qt has made its own
// (`letGo`, or the end of the object): an X server left without clients
// resets, as Xvfb and Xvnc do by default, or ends (-terminate), and Qt's
// connection would meet it on its way down.
class DisplayCheck {
 public:
  DisplayCheck();
  ~DisplayCheck();
  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

  bool available() const { return available_; }
  void letGo();

 private:
  bool available_ = false;
  void* library_ = nullptr;     // libxcb, loaded only for the question
  void* connection_ = nullptr;  // the display's, while held
  void (*disconnect_)(void*) = nullptr;
};

// The one line said when there is no display.
std::string noDisplayMessage();

}  // namespace shell
