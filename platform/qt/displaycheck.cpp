#include "platform/qt/displaycheck.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLibraryInfo>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace korvanta {

namespace {

const char* valueOf(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value ? value : nullptr;
}

// The value of a Qt option of the command line, written with one dash or
// two; null when it is not there. The last one counts, as for Qt.
const char* optionOf(int argc, char** argv, std::string_view option) {
  const char* value = nullptr;
  for (int i = 1; argv && i + 1 < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    if (arg.substr(0, 2) == "--") arg.remove_prefix(1);
    if (arg == option) value = argv[++i];
  }
  return value;
}

std::vector<std::string> splitList(std::string_view list, char separator) {
  std::vector<std::string> parts;
  while (!list.empty()) {
    const size_t end = list.find(separator);
    if (end != 0) parts.emplace_back(list.substr(0, end));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return parts;
}

bool isWayland(const std::string& name) { return name.rfind("wayland", 0) == 0; }

// Whether a folder holds a Wayland platform plugin of Qt.
bool holdsWaylandPlugin(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.rfind("libqwayland", 0) == 0 && name.size() > 3 && name.substr(name.size() - 3) == ".so") {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The folders Qt looks in for its platform plugins.
bool waylandPluginInstalled(int argc, char** argv) {
  std::vector<std::string> folders;
  if (const char* path = optionOf(argc, argv, "-platformpluginpath")) folders.emplace_back(path);
  if (const char* path = valueOf("QT_QPA_PLATFORM_PLUGIN_PATH")) folders.emplace_back(path);
  if (const char* paths = valueOf("QT_PLUGIN_PATH"))
    for (const std::string& path : splitList(paths, ':')) folders.push_back(path + "/platforms");
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::string program(self, static_cast<size_t>(n));
    folders.push_back(program.substr(0, program.rfind('/')) + "/platforms");
  }
  for (const std::string& folder : folders)
    if (holdsWaylandPlugin(folder)) return true;
  return false;
}

// Whether a Wayland compositor accepts a connection where the Wayland client
// library looks for it.
bool waylandAnswers() {
  if (valueOf("WAYLAND_SOCKET")) return true;  // a connection handed over already
  std::string path = valueOf("WAYLAND_DISPLAY") ? valueOf("WAYLAND_DISPLAY") : "wayland-0";
  if (path[0] != '/') {
    const char* runtime = valueOf("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

}  // namespace

std::vector<std::string> DisplayCheck::platformNames(int argc, char** argv) {
  std::string list;
  if (const char* named = optionOf(argc, argv, "-platform"))
    list = named;
  else if (const char* variable = valueOf("QT_QPA_PLATFORM"))
    list = variable;
  else {
    // The session's: Wayland's first where it is a Wayland session (not on
    // GNOME, where Qt keeps to X), X behind it.
    const char* session = valueOf("XDG_SESSION_TYPE");
    std::string desktop = std::string(valueOf("XDG_CURRENT_DESKTOP") ? valueOf("XDG_CURRENT_DESKTOP") : "") + ":" +
                          (valueOf("XDG_SESSION_DESKTOP") ? valueOf("XDG_SESSION_DESKTOP") : "");
    for (char& c : desktop) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool waylandSession = session ? std::string_view(session) == "wayland" : valueOf("WAYLAND_DISPLAY") != nullptr;
    list = waylandSession && desktop.find("gnome") == std::string::npos ? "wayland;xcb" : "xcb";
  }
  std::vector<std::string> names;
  for (const std::string& entry : splitList(list, ';')) names.push_back(entry.substr(0, entry.find(':')));
  return names;
}

DisplayCheck::DisplayCheck(int argc, char** argv) {
  bool triedX = false, triedWayland = false;
  for (const std::string& name : platformNames(argc, argv)) {
    if (name == "xcb") {
      triedX = true;
      const char* display = optionOf(argc, argv, "-display");
      if (!display) display = valueOf("DISPLAY");
      available_ = display && xcbAnswers(display);
    } else if (isWayland(name)) {
      triedWayland = true;
      available_ = waylandPluginInstalled(argc, argv) && waylandAnswers();
    } else {
      available_ = true;
    }
    if (available_) return;
  }
  if (triedX) why_ = "DISPLAY is unset or cannot be opened";
  if (triedWayland) {
    if (!why_.empty()) why_ += "; ";
    why_ += "no Wayland compositor or no Wayland platform plugin";
  }
  if (why_.empty()) why_ = "no platform named";  // an empty list
}

bool DisplayCheck::xcbAnswers(const char* display) {
  library_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library_) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(library_, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(library_, "xcb_connection_has_error"));
  disconnect_ = reinterpret_cast<void (*)(void*)>(dlsym(library_, "xcb_disconnect"));
  bool answers = false;
  if (connect && hasError && disconnect_) {
    connection_ = connect(display, nullptr);
    answers = connection_ && hasError(connection_) == 0;
  }
  if (!answers) letGo();
  return answers;
}

DisplayCheck::~DisplayCheck() { letGo(); }

void DisplayCheck::letGo() {
  if (connection_ && disconnect_) disconnect_(connection_);
  connection_ = nullptr;
  if (library_) dlclose(library_);
  library_ = nullptr;
}

std::string noDisplayMessage(std::string_view program, std::string_view withoutDesktop, std::string_view why) {
  std::string line(program);
  line += ": no display to show its windows on (";
  line += why;
  line += "); start it from a desktop session, or without one run: xvfb-run -a ";
  line += withoutDesktop;
  return line;
}

}  // namespace korvanta
