// Whether a program can show windows at all, asked before Qt is started:
// Qt aborts when it finds no display, and a program without one must say so
// plainly and end. Both programs ask it.
#pragma once

#include <string>
#include <string_view>

namespace korvanta {

// The question, asked when made, of the platforms Qt will try, in order: the
// list -platform names (one dash or two), else QT_QPA_PLATFORM's, else the
// session's (Wayland's first where WAYLAND_DISPLAY is set or XDG_SESSION_TYPE
// is "wayland", then X). The list holds entries between ';', each a name and
// its arguments between ':' ("xcb:nograb"); Qt skips empty ones, reads the
// name in lower case ("XCB" is "xcb", " xcb" is no platform) and takes the
// first entry that starts. So a window can be shown when, before any entry
// that would end the program, one starts:
//   a name no installed platform plugin has: Qt passes over it;
//   xcb        the X display (-display, else DISPLAY) accepts a connection
//              and has the screen the name gives (":0.1"); else Qt passes
//              over it;
//   wayland... the compositor (WAYLAND_DISPLAY, else wayland-0, in
//              XDG_RUNTIME_DIR) accepts a connection; else Qt passes over it;
//   offscreen, minimal  need nothing;
//   any other  (eglfs, linuxfb, vnc...) finds its device only when it starts,
//              and Qt ends the program where it finds none: a child process
//              starts Qt on the rest of the list and shows a window, and the
//              answer is whether it could.
// An X connection is held until Qt has made its own (`letGo`, or the end of
// the object): an X server left without clients resets, as Xvfb and Xvnc do
// by default, or ends (-terminate), and Qt's connection would meet it on its
// way down.
class DisplayCheck {
 public:
  DisplayCheck(int argc = 0, char** argv = nullptr);
  ~DisplayCheck();
  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

  bool available() const { return available_; }
  // Why no window can be shown (empty when one can): what each platform
  // tried lacks; for a name no plugin has, the platforms there are.
  const std::string& why() const { return why_; }
  void letGo();

 private:
  bool xcbAnswers(const std::string& display, std::string& why);
  bool available_ = false;
  std::string why_;
  void* library_ = nullptr;     // libxcb, loaded only for the question
  void* connection_ = nullptr;  // the display's, while held
  void (*disconnect_)(void*) = nullptr;
};

// The one line a program says when there is no display: its name, why, and
// the command that starts it without a desktop.
std::string noDisplayMessage(std::string_view program, std::string_view withoutDesktop, std::string_view why);

}  // namespace korvanta
