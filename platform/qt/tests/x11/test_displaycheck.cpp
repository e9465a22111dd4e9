// The display check against a real X server (run under xvfb-run, DISPLAY
// naming it): for each platform list Qt may be told to take, whether the
// check finds a display, with the server there, with DISPLAY naming a screen
// it has not, unset, and naming a server nobody runs; held against what the
// installed Qt itself does with the same start.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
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
    std::filesystem::copy_file(KORVANTA_FAKE_WAYLAND_PLATFORM, folder_ + "/plugins/libqwayland-generic.so");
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

enum class Display { served, noSuchScreen, unset, nobody };

const char* nameOf(Display d) {
  switch (d) {
    case Display::served: return "served";
    case Display::noSuchScreen: return "screen 7 of the served";
    case Display::unset: return "unset";
    case Display::nobody: break;
  }
  return "nobody";
}

std::optional<std::string> displayValue(Display d, const std::string& served) {
  switch (d) {
    case Display::served: return served;
    case Display::noSuchScreen: return served.substr(0, served.find('.')) + ".7";
    case Display::unset: return std::nullopt;
    case Display::nobody: break;
  }
  return ":4711";
}

// What the installed Qt does with the environment as it is now and these
// arguments: whether it starts and shows a window.
bool qtStarts(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& a : arguments) list << QString::fromStdString(a);
  QProcess qt;
  // The answer is whether Qt started: in a sanitizer build the leak report
  // of the system's own libraries at the reference's end (EGL, libinput)
  // would make its status say otherwise.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0")
                                                                        : sanitizer + QStringLiteral(":detect_leaks=0"));
  qt.setProcessEnvironment(environment);
  qt.start(QStringLiteral(KORVANTA_QT_START_REFERENCE), list);
  if (!qt.waitForFinished(60000)) {
    qt.kill();
    qt.waitForFinished();
    ADD_FAILURE() << "Qt did not start nor end";
    return false;
  }
  return qt.exitStatus() == QProcess::NormalExit && qt.exitCode() == 0;
}

// The variables the check and Qt read, none set but those a case sets:
// Wayland's session and compositor, the platform and its plugins, and the
// device of eglfs named where no machine has one.
void clearTheStart(ScopedEnvironment& env) {
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                           "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "QT_PLUGIN_PATH",
                           "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_FB_DRM", "QT_QPA_EGLFS_INTEGRATION",
                           "QT_QPA_EGLFS_KMS_CONFIG"})
    env.set(name, std::nullopt);
}

TEST(DisplayCheck, AsksThePlatformQtWillTake) {
  const char* served = std::getenv("DISPLAY");
  ASSERT_TRUE(served && *served) << "run under an X server";
  const std::string xDisplay = served;
  FakeWayland wayland;
  ASSERT_FALSE(wayland.folder().empty());

  ScopedEnvironment env;
  clearTheStart(env);
  env.set("XDG_RUNTIME_DIR", wayland.folder());
  env.set("QT_QPA_PLATFORM_PLUGIN_PATH", wayland.folder() + "/plugins");
  const std::string kms = wayland.folder() + "/kms.json";
  std::ofstream(kms) << "{ \"device\": \"" << wayland.folder() << "/no-card\" }\n";
  env.set("QT_QPA_EGLFS_INTEGRATION", "eglfs_kms");
  env.set("QT_QPA_EGLFS_KMS_CONFIG", kms);

  const struct {
    std::optional<std::string> platform;  // QT_QPA_PLATFORM; nullopt: unset
    const char* session;                  // XDG_SESSION_TYPE, "" unset
    bool compositor;                      // a Wayland compositor listens on WAYLAND_DISPLAY
    // Whether a window can be shown with the X server there, with DISPLAY
    // naming a screen the server has not, unset, naming a server nobody runs.
    bool served, noSuchScreen, unset, nobody;
  } cases[] = {
      {std::nullopt, "", false, true, false, false, false},
      {"xcb", "", false, true, false, false, false},
      {"XCB", "", false, true, false, false, false},  // Qt reads the name in lower case
      {"xcb:nograb", "", false, true, false, false, false},
      {":xcb", "", false, true, false, false, false},  // empty parts are passed over
      {"xcb:", "", false, true, false, false, false},
      {" xcb", "", false, false, false, false, false},  // no platform has that name
      {"nosuchplatform", "", false, false, false, false, false},
      {"nosuchplatform;xcb", "", false, true, false, false, false},
      {"offscreen", "", false, true, true, true, true},
      {"OffScreen", "", false, true, true, true, true},
      {"minimal", "", false, true, true, true, true},
      {"minimal:enable_fonts", "", false, true, true, true, true},
      {"", "", false, true, false, false, false},  // empty: as unset
      {";", "", false, false, false, false, false},
      {":", "", false, false, false, false, false},
      {"wayland", "", false, false, false, false, false},
      {"Wayland", "", false, false, false, false, false},
      {"wayland", "", true, true, true, true, true},
      {"wayland-egl", "", true, true, true, true, true},
      {"wayland;xcb", "", false, true, false, false, false},
      {"wayland;xcb", "", true, true, true, true, true},
      {"xcb;offscreen", "", false, true, true, true, true},
      {"Xcb;offscreen", "", false, true, true, true, true},
      {";xcb;", "", false, true, false, false, false},
      // A platform that finds no device ends the start where Qt takes it,
      // whatever follows in the list.
      {"linuxfb:fb=/nonexistent/fb0", "", false, false, false, false, false},
      {"linuxfb:fb=/nonexistent/fb0;offscreen", "", false, false, false, false, false},
      {"xcb;linuxfb:fb=/nonexistent/fb0", "", false, true, false, false, false},
      {"eglfs", "", false, false, false, false, false},
      {"EGLFS;offscreen", "", false, false, false, false, false},
      {std::nullopt, "wayland", false, true, false, false, false},  // the session's: Wayland, then X
      {std::nullopt, "wayland", true, true, true, true, true},
      {std::nullopt, "Wayland", false, true, false, false, false},
      {std::nullopt, "x11", true, true, true, true, true},  // WAYLAND_DISPLAY set: Wayland first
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
         {std::pair{Display::served, c.served}, std::pair{Display::noSuchScreen, c.noSuchScreen},
          std::pair{Display::unset, c.unset}, std::pair{Display::nobody, c.nobody}}) {
      SCOPED_TRACE("\"" + c.platform.value_or("(unset)") + "\" session=" + c.session +
                   (c.compositor ? " compositor" : "") + " display " + nameOf(display));
      env.set("DISPLAY", displayValue(display, xDisplay));
      {
        const DisplayCheck check;
        EXPECT_EQ(check.available(), expected);
        EXPECT_EQ(check.why().empty(), expected) << check.why();
      }
      // Qt itself, where no stand-in compositor answers.
      if (!c.compositor) {
        EXPECT_EQ(qtStarts({}), expected);
      }
    }
  }
}

// Why no window can be shown, in the words of the line the programs say.
TEST(DisplayCheck, SaysWhyOnOneLine) {
  const char* served = std::getenv("DISPLAY");
  ASSERT_TRUE(served && *served) << "run under an X server";
  ScopedEnvironment env;
  clearTheStart(env);
  const std::string screen7 = displayValue(Display::noSuchScreen, served).value();
  const struct {
    std::optional<std::string> platform, display;
    std::string why;
  } cases[] = {
      {"xcb", std::nullopt, "DISPLAY is unset"},
      {"XCB", ":4711", "the X display :4711 cannot be opened"},
      {"xcb", screen7, "the X display " + screen7 + " has no such screen"},
      {" xcb", served, "no Qt platform \" xcb\"; the platforms there are: "},
      {"nosuchplatform;Nothing", served, "no Qt platform \"nosuchplatform\", \"nothing\"; the platforms there are: "},
      {"linuxfb:fb=/nonexistent/fb0", served, "the platform \"linuxfb\" cannot start ("},
      {";", served, "no platform named"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform.value_or("(unset)") + " DISPLAY=" + c.display.value_or("(unset)"));
    env.set("QT_QPA_PLATFORM", c.platform);
    env.set("DISPLAY", c.display);
    const DisplayCheck check;
    EXPECT_FALSE(check.available());
    EXPECT_EQ(check.why().substr(0, c.why.size()), c.why);
    EXPECT_EQ(check.why().find('\n'), std::string::npos) << check.why();
  }
  // The platforms there are: those Qt lists, its own among them.
  env.set("QT_QPA_PLATFORM", "nosuchplatform");
  const DisplayCheck check;
  for (const char* name : {"offscreen", "minimal", "xcb"})
    EXPECT_NE(check.why().find(name), std::string::npos) << check.why();
}

// The platform and the X display named on the command line count before the
// environment's, written with one dash or two, as Qt reads them: the word
// after an option of Qt's is its value, whatever it is.
TEST(DisplayCheck, TheCommandLineNamesThePlatformAndTheDisplay) {
  const char* served = std::getenv("DISPLAY");
  ASSERT_TRUE(served && *served) << "run under an X server";
  const std::string xDisplay = served;
  const std::string screen7 = displayValue(Display::noSuchScreen, xDisplay).value();
  ScopedEnvironment env;
  clearTheStart(env);
  const struct {
    std::optional<std::string> platform, display;  // QT_QPA_PLATFORM, DISPLAY
    std::vector<std::string> arguments;
    bool available;
  } cases[] = {
      {std::nullopt, std::nullopt, {"-platform", "offscreen"}, true},
      {"xcb", std::nullopt, {"--platform", "minimal"}, true},
      {"offscreen", std::nullopt, {"-platform", "xcb"}, false},
      {"offscreen", std::nullopt, {"-platform", "XCB"}, false},
      {"offscreen", xDisplay, {"-platform", "XCB"}, true},
      {"offscreen", xDisplay, {"-platform", " xcb"}, false},
      {"offscreen", xDisplay, {"-platform", "nosuchplatform"}, false},
      {"offscreen", xDisplay, {"-platform", "xcb"}, true},
      {"xcb", std::nullopt, {"-display", xDisplay}, true},
      {"xcb", xDisplay, {"-display", ":4711"}, false},
      {"xcb", xDisplay, {"--display", screen7}, false},
      {"xcb", xDisplay, {"-display", screen7, "-display", xDisplay}, true},  // the last counts
      {"xcb", screen7, {"-display"}, false},  // no value: not an option
      {"xcb", std::nullopt, {"a.xml", "-platform"}, false},
      {"xcb", std::nullopt, {"-platform", "offscreen", "-platform", "xcb"}, false},  // the last counts
      // The word after an option of Qt's is its value.
      {"xcb", std::nullopt, {"-platformtheme", "-platform", "offscreen"}, false},
      {"xcb", std::nullopt, {"-geometry", "-platform", "offscreen"}, false},
      {"XCB", std::nullopt, {"-geometry", "-platform", "offscreen"}, true},  // only where "xcb" is written
      {"offscreen", std::nullopt, {"-title", "-platform", "xcb"}, false},  // -title is X's only
      {"xcb", xDisplay, {"-platformtheme", "-display", ":4711"}, true},
      {"xcb", xDisplay, {"-name", "-display", ":4711"}, true},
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
    {
      const DisplayCheck check(static_cast<int>(argv.size()), argv.data());
      EXPECT_EQ(check.available(), c.available);
    }
    EXPECT_EQ(qtStarts(c.arguments), c.available);
  }
}

// A platform the check cannot ask without starting it is asked in a child:
// eglfs on an X display starts where the display is served.
TEST(DisplayCheck, APlatformThatStartsInAChildStartsTheProgram) {
  const char* served = std::getenv("DISPLAY");
  ASSERT_TRUE(served && *served) << "run under an X server";
  ScopedEnvironment env;
  clearTheStart(env);
  env.set("QT_QPA_PLATFORM", "eglfs");
  env.set("QT_QPA_EGLFS_INTEGRATION", "eglfs_x11");
  for (const auto& [display, expected] : {std::pair{std::string(served), true}, std::pair{std::string(":4711"), false}}) {
    SCOPED_TRACE(display);
    env.set("DISPLAY", display);
    const bool starts = qtStarts({});
    {
      const DisplayCheck check;
      EXPECT_EQ(check.available(), starts);
    }
    if (!expected) {
      EXPECT_FALSE(starts);
    }
  }
}

}  // namespace
