#include "platform/registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/outsidetext.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/programdir.h"

namespace registry {

namespace {

const char kCompanyFolder[] = "KORVANTA_COMPANY";
const char kSettingsFile[] = "Korvanta_US.ini";

std::string configHome() {
  const char* xdg = userFolderVariable("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = userFolderVariable("HOME");
  std::string base = home && home[0] ? home : "";
  if (base.empty()) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
      base = found->pw_dir;
  }
  if (base.empty()) return {};
  return base + "/.config";
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Whether the settings file `path` is refused by the rule of what the
// program acts on, and why: what is missing, no regular file or on no path
// the system walks (a folder its user may not search) is left to the
// reader, which says so.
bool refusedSettings(const std::string& path, std::string& why) {
  bool byTheRule = false;
  return !path.empty() && !mayActOn(path, why, &byTheRule) && byTheRule;
}

// The lines of the file without their line ends (LF or CR LF); false for a
// file that cannot be read (or is not a regular file, or holds more than a
// settings file ever does; `reason` then says why). The file is opened by
// the rule of what the program acts on and read from what it opened: the
// rule's refusal says why (EACCES), and so does the system's.
bool readLines(const std::string& path, std::vector<std::string>& lines, std::string* reason = nullptr) {
  constexpr uint64_t kMaxSettingsFileSize = 1024 * 1024;
  std::string text;
  std::string refused;
  const int fd = openToActOn(path, refused);
  if (fd < 0) {
    if (reason) *reason = refused;
    return false;
  }
  if (!readWholeDescriptor(fd, text, reason, kMaxSettingsFileSize)) return false;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

// "[name]" gives true and the name.
bool sectionHeader(const std::string& line, std::string& name) {
  const std::string t = trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = trimmed(t.substr(1, t.size() - 2));
  return true;
}

// "name=value" gives true, the trimmed name and the value as written.
bool valueLine(const std::string& line, std::string& name, std::string& value) {
  const std::string t = trimmed(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  name = trimmed(line.substr(0, eq));
  value = line.substr(eq + 1);
  return true;
}

bool makeFolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  return ::makeFolder(path, 0700) || errno == EEXIST;
}

bool refuse(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

std::string settingsFilePath() {
  const std::string home = configHome();
  if (home.empty()) return {};
  return home + "/" + kCompanyFolder + "/" + kSettingsFile;
}

std::string whySettingsFileRefused() {
  std::string why;
  return refusedSettings(settingsFilePath(), why) ? why : std::string();
}

bool readValue(const std::string& section, const std::string& name, std::string& value) {
  value.clear();
  std::vector<std::string> lines;
  const std::string path = settingsFilePath();
  if (path.empty() || !readLines(path, lines)) return false;
  bool inSection = false;
  for (const std::string& line : lines) {
    std::string header, key, text;
    if (sectionHeader(line, header)) {
      inSection = header == section;
    } else if (inSection && valueLine(line, key, text) && key == name) {
      value = text;
      return true;
    }
  }
  return false;
}

bool writeValue(const std::string& section, const std::string& name, const std::string& value,
                std::string* why) {
  if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
      name.find_first_of(std::string("=\r\n\0[", 5)) != std::string::npos || name.empty()) {
    errno = EINVAL;
    return refuse(why, "the value holds a line break, which a settings file cannot hold");
  }
  const std::string path = settingsFilePath();
  if (path.empty()) {
    errno = ENOENT;
    return refuse(why, "no home folder is known (HOME is not set)");
  }
  const std::string folder = path.substr(0, path.rfind('/'));
  for (const std::string& level : {folder.substr(0, folder.rfind('/')), folder})
    if (!makeFolder(level))
      return refuse(why, "the folder " + windows1252::fromPath(level) +
                             " cannot be made: " + outsidetext::systemReason(errno));

  // A file there that cannot be read is not replaced: its other values would be lost.
  std::vector<std::string> lines;
  std::string unread;
  if (!readLines(path, lines, &unread) && errno != ENOENT) return refuse(why, unread);
  const std::string entry = name + "=" + value;
  bool inSection = false, done = false;
  size_t sectionEnd = std::string::npos;  // where a missing value of the section goes
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string header, key, text;
    if (sectionHeader(lines[i], header)) {
      if (inSection) break;
      inSection = header == section;
      if (inSection) sectionEnd = i + 1;
    } else if (inSection) {
      if (valueLine(lines[i], key, text) && key == name) {
        lines[i] = entry;
        done = true;
      } else if (!trimmed(lines[i]).empty()) {
        sectionEnd = i + 1;
      }
    }
  }
  if (!done) {
    if (sectionEnd == std::string::npos) {
      if (!lines.empty() && !trimmed(lines.back()).empty()) lines.push_back("");
      lines.push_back("[" + section + "]");
      sectionEnd = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
  }
  std::ostringstream out;
  for (const std::string& line : lines) out << line << '\n';
  const std::string text = out.str();
  if (replaceFileContents(path, text.data(), text.size())) return true;
  return refuse(why, fileErrorText(errno));
}

}  // namespace registry
