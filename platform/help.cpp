#include "platform/help.h"
#include "platform/helpbooks.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/myfile.h"
#include "foundation/outsidetext.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/messages.h"
#include "platform/programdir.h"

namespace {

help::Viewer* g_viewer = nullptr;
bool g_loaded = false;
uint32_t g_cookie = 0;
// The pair array of the pop-up command: one pair and a zero pair.
uint32_t g_popupPairs[4] = {0, 0, 0, 0};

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

// The entry that a topic names inside a help folder (of any kind), or empty.
// A topic may not climb out of its folder.
std::string findEntry(const std::string& folder, const std::string& topic) {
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
  return any ? path : std::string();
}

// The page file of a topic inside a help folder, or empty.
std::string findPage(const std::string& folder, const std::string& topic) {
  const std::string path = findEntry(folder, topic);
  return isRegularFile(path.c_str()) ? path : std::string();
}

// The path with its links and ".." resolved; empty when it does not exist.
std::string resolved(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

class StderrViewer final : public help::Viewer {
 public:
  uintptr_t showPage(WindowHandle, const std::string& pagePath) override {
    std::fprintf(stderr, "Help: %s\n", pagePath.c_str());
    return 1;
  }
  uintptr_t showPopup(WindowHandle, const std::string& text) override {
    std::fprintf(stderr, "Help: %s\n", text.c_str());
    return 1;
  }
};

help::Viewer& currentViewer() {
  static StderrViewer stderrViewer;
  return g_viewer ? *g_viewer : stderrViewer;
}

// A line without its line end and the blanks around it.
std::string trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
}

// The context number of a ".topic N" line; false for any other line.
bool topicNumber(const std::string& line, uint32_t& number) {
  if (line.size() < 7 || ::strncasecmp(line.c_str(), ".topic", 6) != 0 ||
      (line[6] != ' ' && line[6] != '\t'))
    return false;
  const std::string digits = trimmed(line.substr(7));
  if (digits.empty() || digits.size() > 10 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long long value = std::stoull(digits);
  if (value > UINT32_MAX) return false;
  number = static_cast<uint32_t>(value);
  return true;
}

// The pop-up text file that failed the last pop-up request, and why; empty
// when the request failed otherwise (or did not fail).
std::string g_popupFileFailed;
std::string g_popupFileReason;

// The pop-up of a pair array: the text of its first pair's context number.
uintptr_t showPopupOf(WindowHandle item, const char* file, const uint32_t* pairs) {
  g_popupFileFailed.clear();
  g_popupFileReason.clear();
  const std::string inner = file ? help::innerFileName(file) : std::string();
  // Found whatever it is: the reader says why it does not read what is not a file.
  const std::string path = inner.empty() ? std::string() : findEntry(help::helpFolder(file), inner);
  std::map<uint32_t, std::string> texts;
  if (path.empty()) {
    if (!inner.empty()) {
      g_popupFileFailed = help::helpFolder(file) + "/" + inner;
      g_popupFileReason = outsidetext::systemReason(ENOENT);
    }
    errno = ENOENT;
    return 0;
  }
  std::string reason;
  if (!help::readPopupTexts(path, texts, &reason)) {
    g_popupFileFailed = path;
    g_popupFileReason = reason;
    return 0;
  }
  if (!pairs || pairs[0] == 0) {
    errno = 0;
    return 0;
  }
  const auto found = texts.find(pairs[1]);
  return currentViewer().showPopup(item, found != texts.end() ? found->second : help::kNoPopupText);
}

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

uintptr_t RecordingHelpViewer::showPopup(WindowHandle item, const std::string& text) {
  popups_.push_back({item, text});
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

std::string innerFileName(const std::string& file) {
  const size_t inner = file.find("::");
  if (inner == std::string::npos) return {};
  std::string name = file.substr(inner + 2);
  const size_t window = name.find('>');
  if (window != std::string::npos) name.erase(window);
  return name;
}

bool readPopupTexts(const std::string& path, std::map<uint32_t, std::string>& texts, std::string* reason) {
  std::string bytes;
  if (!readWholeFile(path.c_str(), bytes, reason, kHelpFileMaxSize)) return false;
  bool inTopic = false;
  bool taken = false;  // a number given before: its text is skipped
  uint32_t number = 0;
  std::string text;
  bool paragraphEnd = false;
  const auto finish = [&] {
    if (inTopic && !taken && !text.empty()) texts.emplace(number, text);
  };
  for (size_t at = 0; at <= bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string t = trimmed(bytes.substr(at, end - at));
    at = end + 1;
    if (!t.empty() && t[0] == ';') continue;
    uint32_t next = 0;
    if (topicNumber(t, next)) {
      finish();
      inTopic = true;
      number = next;
      taken = texts.count(number) != 0;
      text.clear();
      paragraphEnd = false;
      continue;
    }
    if (!inTopic) continue;
    // Lines of a paragraph are joined by a blank; an empty line ends it.
    if (t.empty()) {
      paragraphEnd = !text.empty();
      continue;
    }
    if (!text.empty()) text += paragraphEnd ? "\n" : " ";
    text += t;
    paragraphEnd = false;
  }
  finish();
  return true;
}

bool readHelpFile(const std::string& path, std::string& bytes, std::string* reason) {
  bytes.clear();
  if (!insideHelp(path)) {
    if (reason) *reason = kOutsideHelp;
    return false;
  }
  return readWholeFile(path.c_str(), bytes, reason, kHelpFileMaxSize);
}

std::string helpRoot() {
  const std::string program = programDirectory();
  return program.empty() ? std::string("help") : program + "/help";
}

bool insideHelp(const std::string& path) {
  const std::string root = resolved(helpRoot());
  const std::string file = resolved(path);
  return !root.empty() && file.size() > root.size() + 1 && file.compare(0, root.size(), root) == 0 &&
         file[root.size()] == '/';
}

bool missingInsideHelp(const std::string& path) {
  struct stat st {};
  if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
  // The nearest folder above it that exists, once links are resolved, is the
  // help folder or lies inside it; no ".." leads back out below that folder.
  std::string folder = path;
  std::string rest;
  for (;;) {
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return false;
    rest = folder.substr(slash) + rest;
    folder.erase(slash == 0 ? 1 : slash);
    if (::stat(folder.c_str(), &st) == 0) break;
    if (folder == "/") return false;
  }
  if (!S_ISDIR(st.st_mode) || ("/" + rest + "/").find("/../") != std::string::npos) return false;
  const std::string root = resolved(helpRoot());
  const std::string real = resolved(folder);
  return !root.empty() && (real == root || (real.size() > root.size() + 1 &&
                                            real.compare(0, root.size(), root) == 0 && real[root.size()] == '/'));
}

std::string contentsPageOf(const std::string& pagePath) {
  static constexpr std::pair<const char*, const char*> kBooks[] = {
      {"Dorudud_ar", "html/sujets/welcome.htm"}, {"korvantatools_us", "html/aindex.htm"}};
  if (!insideHelp(pagePath)) return {};
  // The first folder below the help folder is the page's book.
  const std::string root = resolved(helpRoot());
  const std::string inside = resolved(pagePath).substr(root.size() + 1);
  const std::string book = inside.substr(0, inside.find('/'));
  for (const auto& [folder, contents] : kBooks)
    if (::strcasecmp(book.c_str(), folder) == 0) return findPage(helpRoot() + "/" + book, contents);
  return {};
}

std::string helpFolder(const std::string& file) {
  std::string name = helpFileName(file);
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  const std::string base = helpRoot();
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
      return currentViewer().showPage(owner, page);
    }
    case help::kHelpWmHelp:
      return showPopupOf(owner, file, static_cast<const uint32_t*>(data));
    default:
      // Uninitialise: nothing to do, no error.
      errno = 0;
      return 0;
  }
}

void showControlHelp(const help::HelpInfo& info, const char* file) {
  if (info.controlId <= 0 || info.controlId == 0xFFFF) return;
  try {
    g_popupPairs[0] = static_cast<uint32_t>(info.controlId);
    g_popupPairs[1] = info.contextId;
    if (htmlHelp(info.item, file, help::kHelpWmHelp, g_popupPairs) != 0) return;
    // The pop-up text file that could not be read is named, with the reason.
    if (!g_popupFileFailed.empty())
      showLoaderError(nullptr, windows1252::fromPath(g_popupFileFailed) + "\n" + g_popupFileReason);
    else
      showLastError(nullptr);
  } catch (...) {
    // A failed pop-up never stops the dialog.
  }
}
