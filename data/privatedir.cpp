#include "data/privatedir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/temporaries.h"
#include "foundation/windows1252.h"
#include "platform/folderpicker.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

const char kSection[] = "2.4.4";
const char kValueName[] = "PATH";

bool isFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies at most size - 1 characters and terminates.
void copyInto(char* buffer, int size, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

bool readPrivateDirectoryKey(char* buffer, int size) {
  if (!buffer || size < 2) return false;
  buffer[0] = '\0';
  std::string value;
  if (!registry::readValue(kSection, kValueName, value)) return false;
  if (value.size() >= static_cast<size_t>(size)) return false;
  copyInto(buffer, size, value);
  return true;
}

namespace {

// What keeps the program from its own folder, told in one box per run.
struct Problem {
  std::string what;    // first line: what cannot be had
  std::string path;    // the path concerned
  std::string reason;  // why, as the system or the settings give it
  std::string remedy;  // what the user may do
  std::string text() const { return what + "\n" + path + "\n" + reason + ".\n" + remedy; }
};

// What was told and given up in this run. Each is kept with the text it
// concerns, so that another home (a test's, say) is told afresh.
struct RunMemory {
  std::string told;     // the text of the last box shown
  std::string gaveUp;   // the problem whose picker the user cancelled
  std::string usedKey;  // settings file and user data folder of `used`
  std::string used;     // a folder chosen this run that could not be stored
};

RunMemory& runMemory() {
  static RunMemory memory;
  return memory;
}

void tellOnce(const std::string& text, const std::string& caption) {
  if (runMemory().told == text) return;
  runMemory().told = text;
  msgbox::show(nullptr, windows1252::fromPath(text), caption, msgbox::Icon::warning);
}

const char kChooseOrSetHome[] =
    "Start the program with HOME naming your home folder (or XDG_DATA_HOME naming a folder of yours), or choose a "
    "folder for the program's files in the next window.";

// Why the folder "private" of the user's data folder cannot be had as the
// private directory: no data folder, or one that cannot be made.
Problem unusableDataFolder(const std::string& fallback, const std::error_code& made) {
  Problem p;
  p.what = "The program has no folder for its own files (options, aspects, lists).";
  p.remedy = kChooseOrSetHome;
  if (fallback.empty()) {
    const char* home = userFolderVariable("HOME");
    p.path = "$HOME/.local/share/korvanta/private";
    p.reason = !home || !home[0] ? std::string("HOME is not set")
                                 : "HOME is \"" + std::string(home) + "\", which is not an absolute path";
    return p;
  }
  p.path = fallback;
  // The nearest level that exists names the fault better than the whole path.
  std::filesystem::path level = fallback;
  std::error_code ignored;
  while (level.has_parent_path() && level != level.parent_path() && !std::filesystem::exists(level, ignored))
    level = level.parent_path();
  if (std::filesystem::exists(level, ignored) && !std::filesystem::is_directory(level, ignored))
    p.reason = "it cannot be made: " + level.string() + " is not a folder";
  else
    p.reason = "it cannot be made: " + (made ? made.message() : std::string("it is not a folder"));
  return p;
}

// The private directory the settings name is not a folder (gone, or a
// drive that is not mounted).
// `made` is the errno of the attempt to make it again.
Problem missingStoredFolder(const std::string& folder, int made) {
  Problem p;
  p.what = "The program's folder for its own files (options, aspects, lists) is not there.";
  p.path = folder;
  p.reason = made == EEXIST ? std::string("it is not a folder")
                            : "it cannot be made again: " + std::string(std::strerror(made));
  p.remedy =
      "Choose a folder for the program's files in the next window (it is kept in the settings file " +
      registry::settingsFilePath() +
      "), or cancel, bring the folder back (a drive that is not mounted, say) and start the program again.";
  return p;
}

// The settings cannot keep `folder` as the private directory: it is used
// for this run.
Problem unstorable(const std::string& folder, const std::string& why) {
  Problem p;
  p.what = loadResourceStringRotating(3286);
  p.path = registry::settingsFilePath();
  // The settings refuse a line break in any value; here it is the folder's.
  p.reason = folder.find_first_of("\r\n") != std::string::npos
                 ? "the private directory's path holds a line break, which the settings file cannot keep"
                 : why;
  p.remedy = "The private directory " + folder +
             " is used until the program ends. Mend the settings file's folder, or start the program with HOME "
             "naming your home folder, so that it is kept.";
  return p;
}

// The folder chosen earlier in this run for the same settings and problem,
// which the settings could not keep.
bool usedThisRun(const std::string& runKey, char* buffer, int size) {
  const RunMemory& memory = runMemory();
  if (memory.usedKey != runKey || memory.used.empty()) return false;
  copyInto(buffer, size, memory.used);
  return true;
}

// Tells the problem once, then asks the user for a folder until one is had
// (stored, or used for this run when the settings cannot keep it) or the
// user gives up: then false, and the same problem is not told or asked
// about again in this run.
bool askForFolder(const std::string& problem, const std::string& runKey, char* buffer, int size,
                  WindowHandle owner) {
  RunMemory& memory = runMemory();
  if (memory.gaveUp == problem) return false;
  tellOnce(problem, loadResourceStringRotating(3294));
  char title[298];
  loadResourceString(3108, title, sizeof title);
  for (;;) {
    bool failed = false;
    const std::unique_ptr<char[]> chosen = browseForFolder(owner, title, &failed);
    if (!chosen && !failed) {
      memory.gaveUp = problem;
      buffer[0] = '\0';
      return false;
    }
    if (failed) continue;
    std::string path = chosen.get();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string why;
    if (!registry::writeValue(kSection, kValueName, path, &why)) {
      // The choice holds for this run; it is not asked for again.
      tellOnce(unstorable(path, why).text(), loadResourceStringRotating(3294));
      memory.usedKey = runKey;
      memory.used = path;
    }
    copyInto(buffer, size, path);
    return true;
  }
}

}  // namespace

bool writePrivateDirectoryKey(const char* directory) {
  if (!directory) return false;
  std::string why;
  if (registry::writeValue(kSection, kValueName, directory, &why)) return true;
  // The settings file and why it could not be written, under the first line.
  const std::string path = registry::settingsFilePath();
  msgbox::show(nullptr,
               loadResourceStringRotating(3286) + (path.empty() ? "" : "\n" + windows1252::fromPath(path)) + "\n" +
                   windows1252::fromPath(why),
               loadResourceStringRotating(3294), msgbox::Icon::error);
  return false;
}

namespace {

bool findPrivateDirectory(char* buffer, int size, WindowHandle owner) {
  if (!buffer || size < 1) return false;
  buffer[0] = '\0';
  if (size < 2) return false;

  readPrivateDirectoryKey(buffer, size - 1);
  if (buffer[0] != '\0') {
    if (isFolder(buffer)) return true;
    // A stored folder that is gone is made again where its parent still is,
    // as a first start makes its own; failing that, one box, then the picker.
    const std::string stored = buffer;
    if (makeFolder(stored, 0700)) return true;
    const int made = errno;
    buffer[0] = '\0';
    const std::string runKey = registry::settingsFilePath() + "\n" + stored;
    if (usedThisRun(runKey, buffer, size)) return true;
    return askForFolder(missingStoredFolder(stored, made).text(), runKey, buffer, size, owner);
  }

  // The folder "private" of the user's data folder, made when missing (its
  // parents too), so that a first start needs no picker. When the settings
  // cannot keep it, it is still used, and that is told once.
  const std::string fallback = userDataPath("private");
  const std::string runKey = registry::settingsFilePath() + "\n" + fallback;
  if (usedThisRun(runKey, buffer, size)) return true;
  std::error_code made;
  if (!fallback.empty() && !isFolder(fallback) && !makeFolders(fallback, 0700))
    made = std::error_code(errno, std::generic_category());
  if (isFolder(fallback)) {
    std::string why;
    if (!registry::writeValue(kSection, kValueName, fallback, &why))
      tellOnce(unstorable(fallback, why).text(), loadResourceStringRotating(3294));
    copyInto(buffer, size, fallback);
    return true;
  }

  // No folder of its own: said once, then the user is asked for one, until
  // the user gives up for this run.
  return askForFolder(unusableDataFolder(fallback, made).text(), runKey, buffer, size, owner);
}

}  // namespace

bool getPrivateDirectory(char* buffer, int size, WindowHandle owner) {
  if (!findPrivateDirectory(buffer, size, owner)) return false;
  // The temporaries a stopped run left in the private folder go at the
  // first look of a run, whether or not their files are written again.
  sweepTemporariesOf(buffer);
  return true;
}
