#include "platform/qt/displaycheck.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

namespace korvanta {

namespace {

const char* valueOf(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value ? value : nullptr;
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The non-empty parts of a list.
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

// The start as Qt reads it from the environment and the command line, before
// any platform is tried.
struct QtStart {
  std::string list;                    // the platforms to try, ';' between, each "name:argument:..."
  std::string pluginPath;              // -platformpluginpath, else QT_QPA_PLATFORM_PLUGIN_PATH
  std::vector<std::string> arguments;  // what Qt leaves of the command line to the platform
};

// Qt's default is its X platform; a Wayland session (WAYLAND_DISPLAY set,
// even empty, or XDG_SESSION_TYPE exactly "wayland") puts Wayland's before
// it. A non-empty QT_QPA_PLATFORM replaces that list, and -platform (one
// dash or two; the last one counts) replaces both. Qt takes the word after
// each of its options as the option's value, whatever it is: after
// -platformpluginpath, -platformtheme, -qwindowgeometry, -qwindowtitle,
// -qwindowicon, and, while the list so far begins with "xcb" (as written),
// after -geometry, -title and -icon; an option last on the line has none.
QtStart qtStart(int argc, char** argv) {
  QtStart start;
  start.list = "xcb";
  if (std::getenv("WAYLAND_DISPLAY") || std::string_view(std::getenv("XDG_SESSION_TYPE") ? std::getenv("XDG_SESSION_TYPE") : "") == "wayland")
    start.list = "wayland;xcb";
  if (const char* named = valueOf("QT_QPA_PLATFORM")) start.list = named;
  if (const char* path = valueOf("QT_QPA_PLATFORM_PLUGIN_PATH")) start.pluginPath = path;
  for (int i = 1; argv && i < argc; ++i) {
    if (!argv[i]) continue;
    std::string_view arg = argv[i];
    if (arg.empty() || arg[0] != '-') {
      start.arguments.emplace_back(arg);
      continue;
    }
    const bool xcbFirst = start.list.rfind("xcb", 0) == 0;
    if (arg.substr(0, 2) == "--") arg.remove_prefix(1);
    const auto valueOfOption = [&]() -> const char* { return ++i < argc ? argv[i] : nullptr; };
    if (arg == "-platformpluginpath") {
      if (const char* value = valueOfOption()) start.pluginPath = value;
    } else if (arg == "-platform") {
      if (const char* value = valueOfOption()) start.list = value;
    } else if (arg == "-platformtheme" || arg == "-qwindowgeometry" || arg == "-qwindowtitle" ||
               arg == "-qwindowicon" || (xcbFirst && (arg == "-geometry" || arg == "-title" || arg == "-icon"))) {
      valueOfOption();
    } else {
      start.arguments.emplace_back(argv[i]);
    }
  }
  return start;
}

// The X display Qt's X platform opens: the value of the last -display (one
// dash or two) it finds among what Qt left of the command line, else
// DISPLAY's. It takes the word after -display, -name and -visual as their
// value.
std::string xDisplayOf(const QtStart& start) {
  std::string display = valueOf("DISPLAY") ? valueOf("DISPLAY") : "";
  const std::vector<std::string>& args = start.arguments;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg.substr(0, 2) == "--") arg.remove_prefix(1);
    if ((arg == "-display" || arg == "-name" || arg == "-visual") && i + 1 < args.size()) {
      ++i;
      if (arg == "-display") display = args[i];
    }
  }
  return display;
}

// The names (in lower case) of the platform plugins Qt finds where it looks:
// the plugin folder it is given, else each folder of QT_PLUGIN_PATH, its own
// and the program's, each with "platforms/" below. A plugin's names are
// those its metadata lists, read from the file without loading it.
std::set<std::string> platformPlugins(const QtStart& start) {
  std::vector<std::string> folders;
  if (!start.pluginPath.empty()) folders.push_back(start.pluginPath);
  if (const char* paths = valueOf("QT_PLUGIN_PATH"))
    for (const std::string& path : splitList(paths, ':')) folders.push_back(path + "/platforms");
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::string program(self, static_cast<size_t>(n));
    folders.push_back(program.substr(0, program.rfind('/')) + "/platforms");
  }
  std::set<std::string> names;
  for (const std::string& folder : folders) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) continue;
    while (const dirent* entry = readdir(dir)) {
      const std::string_view file = entry->d_name;
      if (file.size() < 4 || file.substr(file.size() - 3) != ".so") continue;
      const QJsonObject meta = QPluginLoader(QString::fromStdString(folder + "/" + std::string(file))).metaData();
      if (meta.value(QStringLiteral("IID")).toString() !=
          QStringLiteral("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3"))
        continue;
      for (const QJsonValue& key : meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
        names.insert(lowered(key.toString().toStdString()));
    }
    closedir(dir);
  }
  return names;
}

bool isWayland(const std::string& name) { return name.rfind("wayland", 0) == 0; }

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

// What Qt writes in the child that tries a platform, kept in memory; a fatal
// message ends the child there, with no core dump.
int childOutput = -1;
void keepMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const std::string line = message.toStdString() + "\n";
  if (write(childOutput, line.data(), line.size()) < 0) _exit(3);
  if (type == QtFatalMsg) _exit(2);
}

// The last line with text of what Qt said, on one line.
std::string lastLine(const std::string& said) {
  std::vector<std::string> lines = splitList(said, '\n');
  while (!lines.empty() && lines.back().find_first_not_of(" \t\r") == std::string::npos) lines.pop_back();
  if (lines.empty()) return {};
  std::string line = lines.back();
  line.erase(0, line.find_first_not_of(" \t"));
  return line;
}

// Whether Qt starts on the list in a child process, as the program would,
// a window shown; `said` gets the last line Qt wrote.
bool startsInChild(const QtStart& start, const std::string& list, std::string& said) {
  const int output = memfd_create("korvanta-platform", MFD_CLOEXEC);
  if (output < 0) return false;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    close(output);
    return false;
  }
  if (child == 0) {
    prctl(PR_SET_DUMPABLE, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // What it writes stays in the memory file, its standard output too.
    dup2(output, 1);
    dup2(output, 2);
    childOutput = output;
    qInstallMessageHandler(keepMessage);
    std::vector<std::string> words{"korvanta"};
    if (!start.pluginPath.empty()) words.insert(words.end(), {"-platformpluginpath", start.pluginPath});
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    words.insert(words.end(), {"-platform", list});
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    int count = static_cast<int>(words.size());
    QApplication application(count, args.data());
    QWidget window;
    window.show();
    QApplication::processEvents();
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  lseek(output, 0, SEEK_SET);
  while ((n = read(output, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(output);
  said = lastLine(text);
  if (WIFSIGNALED(status)) said = said.empty() ? std::string(strsignal(WTERMSIG(status))) : said;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

DisplayCheck::DisplayCheck(int argc, char** argv) {
  const QtStart start = qtStart(argc, argv);
  const std::vector<std::string> entries = splitList(start.list, ';');
  const std::set<std::string> plugins = platformPlugins(start);
  std::vector<std::string> reasons, unknown;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::vector<std::string> parts = splitList(entries[i], ':');
    if (parts.empty()) continue;
    const std::string name = lowered(parts.front());
    if (!plugins.count(name)) {
      // Qt says it finds no such platform and tries the next.
      unknown.push_back("\"" + name + "\"");
      continue;
    }
    if (name == "xcb") {
      // Refused, Qt tries the next.
      const std::string display = xDisplayOf(start);
      std::string why;
      if (xcbAnswers(display, why)) {
        available_ = true;
        return;
      }
      reasons.push_back(why);
    } else if (isWayland(name)) {
      if (waylandAnswers()) {
        available_ = true;
        return;
      }
      reasons.push_back("no Wayland compositor answers");
    } else if (name == "offscreen" || name == "minimal") {
      available_ = true;
      return;
    } else {
      // Any other platform finds its device only when it starts, and
      // where it finds none Qt ends the program: a child tries the rest
      // of the list as the program would, a window shown.
      std::vector<std::string> rest(entries.begin() + static_cast<std::ptrdiff_t>(i), entries.end());
      std::string list;
      for (const std::string& entry : rest) list += (list.empty() ? "" : ";") + entry;
      std::string said;
      if (startsInChild(start, list, said)) {
        available_ = true;
        return;
      }
      reasons.push_back("the platform \"" + name + "\" cannot start" + (said.empty() ? "" : " (" + said + ")"));
      break;
    }
  }
  if (!unknown.empty()) {
    std::string names;
    for (const std::string& name : unknown) names += (names.empty() ? "" : ", ") + name;
    std::string there;
    for (const std::string& name : plugins) there += (there.empty() ? "" : ", ") + name;
    reasons.insert(reasons.begin(), "no Qt platform " + names + "; the platforms there are: " +
                                        (there.empty() ? "none" : there));
  }
  for (const std::string& reason : reasons) why_ += (why_.empty() ? "" : "; ") + reason;
  if (why_.empty()) why_ = "no platform named";  // an empty list
}

bool DisplayCheck::xcbAnswers(const std::string& display, std::string& why) {
  if (display.empty()) {
    why = "DISPLAY is unset";
    return false;
  }
  why = "the X display " + display + " cannot be opened";
  library_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library_) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(library_, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(library_, "xcb_connection_has_error"));
  disconnect_ = reinterpret_cast<void (*)(void*)>(dlsym(library_, "xcb_disconnect"));
  bool answers = false;
  if (connect && hasError && disconnect_) {
    // Asked for the screen the name gives, the connection fails where the
    // server has no such screen, as Qt's does.
    int screen = 0;
    connection_ = connect(display.c_str(), &screen);
    const int error = connection_ ? hasError(connection_) : 1;
    answers = error == 0;
    constexpr int invalidScreen = 6;  // XCB_CONN_CLOSED_INVALID_SCREEN
    if (error == invalidScreen) why = "the X display " + display + " has no such screen";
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
