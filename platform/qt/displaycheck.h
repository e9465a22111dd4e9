// Whether a program can show windows at all, asked before Qt is started:
// Qt aborts when it finds no display, and a program without one must say so
// plainly and end. Both programs ask it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvanta {

// The question, asked when made, of the platform Qt will take: the one the
// command line names (-platform, --platform), else the list of
// QT_QPA_PLATFORM, else the session's (Wayland first where the session is
// Wayland's, then X). Qt tries the names of a list ("wayland;xcb") in order
// and takes the first that starts, so a window can be shown when one of
// them can start:
//   xcb        the X display (-display, else DISPLAY) accepts a connection;
//   wayland... a Wayland platform plugin is installed and the compositor
//              (WAYLAND_DISPLAY, else wayland-0, in XDG_RUNTIME_DIR)
//              accepts a connection;
//   any other  (offscreen, minimal, vnc, linuxfb, eglfs...) needs no
//              display to be asked for: Qt starts it, or says itself why not.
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
  // tried lacks.
  const std::string& why() const { return why_; }
  void letGo();

  // The platform names Qt tries, in order, for that command line and the
  // environment as it is now.
  static std::vector<std::string> platformNames(int argc, char** argv);

 private:
  bool xcbAnswers(const char* display);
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
