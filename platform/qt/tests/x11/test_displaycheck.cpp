// The display check against a real X server (run under xvfb-run, DISPLAY
// naming it): for each platform Qt may be told to take, whether the check
// finds a display, with the server there, with DISPLAY unset, and with
// DISPLAY naming a server nobody runs.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/displaycheck.h"

using korvanta::DisplayCheck;

namespace {

// Sets (or, with nullopt, removes) environment variables for a scope, and
// puts them back after.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A folder holding what a Wayland session offers: a listening socket where a
// compositor listens, and a folder of platform plugins with Qt's Wayland one.
class FakeWayland {
 public:
  FakeWayland() {
    char pattern[] = "/tmp/korvanta-wayland.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return;
    folder_ = made;
    std::filesystem::create_directory(folder_ + "/plugins");
    std::ofstream(folder_ + "/plugins/libqwayland-generic.so") << "";
  }
  ~FakeWayland() {
    if (listener_ >= 0) close(listener_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  bool listen() {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder_ + "/wayland-test";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           ::listen(listener_, 4) == 0;
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  int listener_ = -1;
};

enum class Display { served, unset, nobody };

const char* nameOf(Display d) {
  switch (d) {
    case Display::served: return "served";
    case Display::unset: return "unset";
    case Display::nobody: break;
  }
  return "nobody";
}

TEST(DisplayCheck, AsksThePlatformQtWillTake) {
  const char* served = std::getenv("DISPLAY");
  ASSERT_TRUE(served && *served) << "run under an X server";
  const std::string xDisplay = served;
  FakeWayland wayland;
  ASSERT_FALSE(wayland.folder().empty());

  // What the environment leaves to the check: every variable it reads.
  ScopedEnvironment env;
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                           "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "QT_PLUGIN_PATH"})
    env.set(name, std::nullopt);
  env.set("XDG_RUNTIME_DIR", wayland.folder());
  env.set("QT_QPA_PLATFORM_PLUGIN_PATH", wayland.folder() + "/plugins");

  const struct {
    std::optional<std::string> platform;  // QT_QPA_PLATFORM; nullopt: unset
    const char* session;                  // XDG_SESSION_TYPE, "" unset
    bool compositor;                      // a Wayland compositor listens on WAYLAND_DISPLAY
    // Whether a window can be shown with the X server there, with DISPLAY
    // unset, with DISPLAY naming a server nobody runs.
    bool served, unset, nobody;
  } cases[] = {
      {std::nullopt, "", false, true, false, false},
      {"xcb", "", false, true, false, false},
      {"xcb:nograb", "", false, true, false, false},
      {"offscreen", "", false, true, true, true},
      {"minimal", "", false, true, true, true},
      {"minimal:enable_fonts", "", false, true, true, true},
      {"vnc", "", false, true, true, true},
      {"", "", false, true, false, false},  // empty: as unset
      {"wayland", "", false, false, false, false},
      {"wayland", "", true, true, true, true},
      {"wayland-egl", "", true, true, true, true},
      {"wayland;xcb", "", false, true, false, false},
      {"wayland;xcb", "", true, true, true, true},
      {"xcb;offscreen", "", false, true, true, true},
      {";xcb;", "", false, true, false, false},
      {std::nullopt, "wayland", false, true, false, false},  // the session's: Wayland, then X
      {std::nullopt, "wayland", true, true, true, true},
      {std::nullopt, "x11", true, true, false, false},
  };
  for (const auto& c : cases) {
    env.set("QT_QPA_PLATFORM", c.platform);
    env.set("XDG_SESSION_TYPE", *c.session ? std::optional<std::string>(c.session) : std::nullopt);
    // The compositor's socket at the name WAYLAND_DISPLAY gives, in
    // XDG_RUNTIME_DIR; none listening there otherwise.
    FakeWayland listening;
    env.set("WAYLAND_DISPLAY", std::nullopt);
    if (c.compositor) {
      ASSERT_TRUE(listening.listen());
      env.set("WAYLAND_DISPLAY", listening.folder() + "/wayland-test");
    }
    for (const auto& [display, expected] :
         {std::pair{Display::served, c.served}, std::pair{Display::unset, c.unset},
          std::pair{Display::nobody, c.nobody}}) {
      SCOPED_TRACE(c.platform.value_or("(unset)") + " session=" + c.session +
                   (c.compositor ? " compositor" : "") + " display " + nameOf(display));
      env.set("DISPLAY", display == Display::served  ? std::optional<std::string>(xDisplay)
                         : display == Display::unset ? std::nullopt
                                                     : std::optional<std::string>(":4711"));
      const DisplayCheck check;
      EXPECT_EQ(check.available(), expected);
      EXPECT_EQ(check.why().empty(), expected) << check.why();
    }
  }
}

// The platform and the X display named on the command line count before the
// environment's, written with one dash or two, as Qt reads them.
TEST(DisplayCheck, TheCommandLineNamesThePlatformAndTheDisplay) {
  const char* served = std::getenv("DISPLAY");
  ASSERT_TRUE(served && *served) << "run under an X server";
  const std::string xDisplay = served;
  ScopedEnvironment env;
  for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"}) env.set(name, std::nullopt);
  const struct {
    std::optional<std::string> platform, display;  // QT_QPA_PLATFORM, DISPLAY
    std::vector<std::string> arguments;
    bool available;
  } cases[] = {
      {std::nullopt, std::nullopt, {"-platform", "offscreen"}, true},
      {"xcb", std::nullopt, {"--platform", "minimal"}, true},
      {"offscreen", std::nullopt, {"-platform", "xcb"}, false},
      {"offscreen", xDisplay, {"-platform", "xcb"}, true},
      {"xcb", std::nullopt, {"-display", xDisplay}, true},
      {"xcb", xDisplay, {"-display", ":4711"}, false},
      {"xcb", std::nullopt, {"a.xml", "-platform"}, false},  // no value: not an option
      {"xcb", std::nullopt, {"-platform", "offscreen", "-platform", "xcb"}, false},  // the last counts
  };
  for (const auto& c : cases) {
    std::string trace = c.platform.value_or("(unset)") + " DISPLAY=" + c.display.value_or("(unset)");
    std::vector<char*> argv{const_cast<char*>("program")};
    for (const std::string& a : c.arguments) {
      argv.push_back(const_cast<char*>(a.c_str()));
      trace += " " + a;
    }
    SCOPED_TRACE(trace);
    env.set("QT_QPA_PLATFORM", c.platform);
    env.set("DISPLAY", c.display);
    const DisplayCheck check(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(check.available(), c.available);
  }
}

}  // namespace
