#include "platform/help.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/messages.h"
#include "platform/programdir.h"

namespace {

help::Viewer* g_viewer = nullptr;
bool g_loaded = false;
uint32_t g_cookie = 0;
// The pair array of the pop-up command: one pair and a zero pair.
uint32_t g_popupPairs[4] = {0, 0, 0, 0};

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of `folder` named `name` ignoring ASCII case; exact names win.
std::string findEntryIgnoringCase(const std::string& folder, const std::string& name) {
  const std::string exact = folder + "/" + name;
  struct stat st {};
  if (::stat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = folder + "/" + entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// The page file of a topic inside a help folder, or empty. A topic may not
// climb out of its folder.
std::string findPage(const std::string& folder, const std::string& topic) {
  std::string path = folder;
  size_t start = 0;
  bool any = false;
  while (start <= topic.size()) {
    size_t slash = topic.find_first_of("/\\", start);
    if (slash == std::string::npos) slash = topic.size();
    const std::string part = topic.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return {};
    path = findEntryIgnoringCase(path, part);
    if (path.empty()) return {};
    any = true;
  }
  return any && isRegularFile(path) ? path : std::string();
}

class StderrViewer final : public help::Viewer {
 public:
  uintptr_t showPage(WindowHandle, const std::string& pagePath) override {
    std::fprintf(stderr, "Help: %s\n", pagePath.c_str());
    return 1;
  }
};

}  // namespace

namespace help {

uintptr_t RecordingHelpViewer::showPage(WindowHandle owner, const std::string& pagePath) {
  requests_.push_back({owner, pagePath});
  if (fail) {
    errno = EIO;
    return 0;
  }
  return 1;
}

Viewer* setViewer(Viewer* viewer) { return std::exchange(g_viewer, viewer); }

std::string helpFileName(const std::string& file) {
  size_t end = file.size();
  const size_t window = file.find('>');
  if (window != std::string::npos) end = window;
  const size_t inner = file.find("::");
  if (inner != std::string::npos && inner < end) end = inner;
  return file.substr(0, end);
}

std::string helpFolder(const std::string& file) {
  std::string name = helpFileName(file);
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  const std::string program = programDirectory();
  const std::string base = program.empty() ? std::string("help") : program + "/help";
  const std::string found = findEntryIgnoringCase(base, name);
  return found.empty() ? base + "/" + name : found;
}

PopupPair lastPopupPair() { return {g_popupPairs[0], g_popupPairs[1]}; }

bool helpLoaded() { return g_loaded; }

void resetHelp() {
  g_loaded = false;
  g_cookie = 0;
  std::memset(g_popupPairs, 0, sizeof g_popupPairs);
}

}  // namespace help

void helpFilePath(char* buffer, int size, const char* name) {
  if (!buffer || size <= 0) return;
  std::string path = programDirectory();
  if (!path.empty()) path += '/';
  if (name) path += name;
  const size_t n = std::min(path.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
}

bool initHtmlHelp() {
  if (!help::helpLoaded()) {
    g_loaded = true;
    htmlHelp(nullptr, nullptr, help::kInitialize, &g_cookie);
  }
  return true;
}

bool exitHtmlHelp() {
  if (g_loaded) {
    htmlHelp(nullptr, nullptr, help::kUninitialize,
             reinterpret_cast<const void*>(static_cast<uintptr_t>(g_cookie)));
    g_loaded = false;
  }
  return true;
}

uintptr_t htmlHelp(WindowHandle owner, const char* file, unsigned command, const void* data) {
  if (!g_loaded) return 0;
  switch (command) {
    case help::kInitialize:
      if (data) *static_cast<uint32_t*>(const_cast<void*>(data)) = 1;
      return 0;
    case help::kDisplayTopic: {
      const char* topic = static_cast<const char*>(data);
      const std::string page =
          file && topic ? findPage(help::helpFolder(file), topic) : std::string();
      if (page.empty()) {
        errno = ENOENT;
        return 0;
      }
      help::Viewer* viewer = g_viewer;
      static StderrViewer stderrViewer;
      return (viewer ? viewer : &stderrViewer)->showPage(owner, page);
    }
    default:
      // Uninitialise and the pop-ups of single controls: nothing to do, no error.
      errno = 0;
      return 0;
  }
}

void showControlHelp(const help::HelpInfo& info, const char* file) {
  if (info.controlId <= 0 || info.controlId == 0xFFFF) return;
  try {
    g_popupPairs[0] = static_cast<uint32_t>(info.controlId);
    g_popupPairs[1] = info.contextId;
    if (htmlHelp(info.item, file, help::kHelpWmHelp, g_popupPairs) == 0) showLastError(nullptr);
  } catch (...) {
    // A failed pop-up never stops the dialog.
  }
}
