// Whether a program can show windows at all, asked before Qt is started:
// Qt aborts when it finds no display, and a program without one must say so
// plainly and end. Both programs ask it.
#pragma once

#include <string>
#include <string_view>

namespace korvanta {

// The question, asked when made: true when a window can be shown, a Qt
// platform being named in QT_QPA_PLATFORM, or the X display of DISPLAY
// accepting a connection (Qt's X platform is the one the programs are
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

// The one line a program says when there is no display: its name, and the
// command that starts it without a desktop.
std::string noDisplayMessage(std::string_view program, std::string_view withoutDesktop);

}  // namespace korvanta
