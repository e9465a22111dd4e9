#include "data/privatedir.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/outsidetext.h"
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

// Whether `path` is a folder, looked at by the door's walk (reachesFolder),
// never the system's: another user's link is not followed to answer, and
// is told from a folder that is gone (EACCES, not ENOENT).
bool isFolder(const std::string& path) { return !path.empty() && reachesFolder(path); }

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
// Its texts are Windows-1252, as every box's; the path is the file
// system's bytes, shown by windows1252::fromPath.
struct Problem {
  std::string what;    // first line: what cannot be had
  std::string path;    // the path concerned
  std::string reason;  // why, as the system or the settings give it
  std::string remedy;  // what the user may do
  std::string text() const { return what + "\n" + windows1252::fromPath(path) + "\n" + reason + ".\n" + remedy; }
};

// What was told and given up in this run. Each is kept with the text it
// concerns, so that another home (a test's, say) is told afresh.
struct RunMemory {
  std::string told;     // the text of the last box shown
  std::string gaveUp;   // the problem whose picker the user cancelled
  std::string usedKey;  // settings file and user data folder of `used`
  std::string used;     // a folder chosen this run that could not be stored
  PrivateDirectoryRefusal refused;  // why the last look gave no folder
};

RunMemory& runMemory() {
  static RunMemory memory;
  return memory;
}

void tellOnce(const std::string& text, const std::string& caption) {
  if (runMemory().told == text) return;
  runMemory().told = text;
  msgbox::show(nullptr, text, caption, msgbox::Icon::warning);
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
                                 : "HOME is \"" + windows1252::fromPath(home) + "\", which is not an absolute path";
    return p;
  }
  p.path = fallback;
  // The nearest level that exists names the fault better than the whole path.
  std::filesystem::path level = fallback;
  std::error_code ignored;
  while (level.has_parent_path() && level != level.parent_path() && !std::filesystem::exists(level, ignored))
    level = level.parent_path();
  if (std::filesystem::exists(level, ignored) && !std::filesystem::is_directory(level, ignored))
    p.reason = "it cannot be made: " + windows1252::fromPath(level.string()) + " is not a folder";
  else
    p.reason =
        "it cannot be made: " + (made ? outsidetext::systemReason(made.value()) : std::string("it is not a folder"));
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
                            : "it cannot be made again: " + outsidetext::systemReason(made);
  p.remedy =
      "Choose a folder for the program's files in the next window (it is kept in the settings file " +
      windows1252::fromPath(registry::settingsFilePath()) +
      "), or cancel, bring the folder back (a drive that is not mounted, say) and start the program again.";
  return p;
}

// The private directory the settings name cannot be reached: the system
// refuses the way to it (a folder on the way its user may not search), so
// it may well be there. `why` is the verdict's (judgePrivateDirectory).
Problem unreachableStoredFolder(const std::string& folder, const std::string& why) {
  Problem p;
  p.what = "The program's folder for its own files (options, aspects, lists) cannot be reached.";
  p.path = folder;
  p.reason = why;
  p.remedy =
      "Choose a folder for the program's files in the next window (it is kept in the settings file " +
      windows1252::fromPath(registry::settingsFilePath()) +
      "), or cancel, have the folders on its way opened to you (or its drive mounted) and start the program "
      "again.";
  return p;
}

// Whether `name`, an entry of a folder, is an interpretation index file:
// "index", a number (perhaps negative), ".kvt".
bool isIndexFileName(const std::string& name) {
  constexpr std::string_view head = "index", tail = ".kvt";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  std::string_view number(name.data() + head.size(), name.size() - head.size() - tail.size());
  if (number.front() == '-') number.remove_prefix(1);
  return !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The files of `folder` the program reads to act on: the named ones and
// the index files it holds.
std::vector<std::string> filesActedOn(const std::string& folder) {
  std::vector<std::string> files;
  for (const char* name : {kOptionsFileName, kAspectsFileName, kInterpretationListFileName, kScriptMenuFileName,
                           kHinduAspectsFileName})
    files.push_back(folder + "/" + name);
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(listing))
      if (isIndexFileName(entry->d_name)) files.push_back(folder + "/" + entry->d_name);
    ::closedir(listing);
  }
  return files;
}

// Why the folder `folder` is not taken as the private directory: it, or a
// file of it that the program reads to act on, is what the rule of the
// door refuses to let the program act on (mayActOn); for a folder not made
// yet, the folder it would be made in. Both empty when it is taken. Only
// the rule's refusals are told here: what the system refuses (a folder its
// user may not search), what is no folder or no regular file, and a folder
// above that is missing too are left to the look, the making or the reader
// that follows, which says so.
PrivateDirectoryRefusal refusedByTheRule(const std::string& folder) {
  std::string why;
  std::string concerned = folder;
  bool refused = false;  // by the rule
  if (mayActOn(folder, why, &refused) && isFolder(folder)) {
    for (const std::string& file : filesActedOn(folder)) {
      if (mayActOn(file, why, &refused) || !refused) continue;
      concerned = file;
      break;
    }
  }
  if (!refused) return {};
  return {concerned, why};
}

// The box of a folder the rule refuses (refusedByTheRule).
Problem untrustedProblem(const PrivateDirectoryRefusal& refused) {
  Problem p;
  p.what = "The program's folder for its own files (options, aspects, lists) is not used: another user could "
           "change what the program reads there.";
  p.path = refused.path;
  p.reason = refused.reason;
  p.remedy =
      "Choose a folder of your own for the program's files in the next window, or cancel: the program then works "
      "with its default settings and keeps nothing.";
  return p;
}

// refusedByTheRule told as its box; empty `what` when the folder is taken.
Problem untrustedFolder(const std::string& folder) {
  const PrivateDirectoryRefusal refused = refusedByTheRule(folder);
  return refused.path.empty() ? Problem{} : untrustedProblem(refused);
}

// The first folder of `path`, from the root down, that the door's walk does
// not reach as a folder: the one a making of the path's folders makes
// first, in the last folder it reaches. `path` itself when every level
// above it is there.
std::string firstLevelNotThere(const std::string& path) {
  for (size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
    if (path.find_first_not_of('/', end) == std::string::npos) break;
    const std::string level = path.substr(0, end);
    if (!isFolder(level)) return level;
  }
  return path;
}

// Why the system's walk did not reach `folder` (errno `error`), for one
// that may well be there: its reason, and, where it refused the way
// (EACCES), the last folder reached, which its user may not search.
std::string unreachableReason(const std::string& folder, int error) {
  std::string reason = "it cannot be reached: " + outsidetext::systemReason(error);
  if (error != EACCES) return reason;
  for (std::string level = folder;;) {
    const size_t slash = level.find_last_of('/', level.find_last_not_of('/'));
    if (slash == std::string::npos) return reason;
    level.erase(slash == 0 ? 1 : slash);
    if (isFolder(level))
      return reason + " (the folder " + windows1252::fromPath(level) + " may not be searched)";
    if (level == "/") return reason;
  }
}

// The settings file is not read: another user could change the folder it
// names. The default folder is used, and nothing is kept in that file.
Problem untrustedSettings(const std::string& why) {
  Problem p;
  p.what = "The settings file is not read: another user could change which folder the program takes for its own "
           "files.";
  p.path = registry::settingsFilePath();
  p.reason = why;
  p.remedy = "The program's default folder is used for this run, and nothing is kept in the settings file. Make the "
             "settings file and its folders your own, or start the program with XDG_CONFIG_HOME naming a folder of "
             "yours.";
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
  p.remedy = "The private directory " + windows1252::fromPath(folder) +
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
// about again in this run. A folder picked that another user could change
// is told, and the user asked again.
bool askForFolder(const Problem& told, const std::string& runKey, char* buffer, int size, WindowHandle owner) {
  RunMemory& memory = runMemory();
  const std::string problem = told.text();
  memory.refused = {told.path, told.reason};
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
    if (const Problem untrusted = untrustedFolder(path); !untrusted.what.empty()) {
      tellOnce(untrusted.text(), loadResourceStringRotating(3294));
      continue;
    }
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
                   why,
               loadResourceStringRotating(3294), msgbox::Icon::error);
  return false;
}

namespace {

bool findPrivateDirectory(char* buffer, int size, WindowHandle owner) {
  if (!buffer || size < 1) return false;
  buffer[0] = '\0';
  if (size < 2) return false;

  // A settings file the rule refuses is told once and not read: the
  // default folder is taken, and not stored there.
  const std::string settingsRefused = registry::whySettingsFileRefused();
  if (!settingsRefused.empty())
    tellOnce(untrustedSettings(settingsRefused).text(), loadResourceStringRotating(3294));
  else
    readPrivateDirectoryKey(buffer, size - 1);
  if (buffer[0] != '\0') {
    // The stored folder as the one verdict finds it (judgePrivateDirectory).
    // One that is gone is made again where its parent still is, as a first
    // start makes its own, unless the rule refuses the folder it would be
    // made in: nothing is made there. Failing that, one box, then the
    // picker. A name the door's walk cannot pass (another user's link, at
    // its end or on the way) is not gone: the rule names it; nor is one the
    // system does not let the user reach: it is told as such, with why.
    const std::string stored = buffer;
    PrivateDirectoryVerdict verdict = judgePrivateDirectory(stored);
    int made = EEXIST;
    if (verdict.state == PrivateDirectoryVerdict::State::absent) {
      made = makeFolder(stored, 0700) ? 0 : errno;
      if (made == 0) {
        verdict = judgePrivateDirectory(stored);
        made = EEXIST;
      }
    }
    if (verdict.state == PrivateDirectoryVerdict::State::usable) return true;
    const std::string runKey = registry::settingsFilePath() + "\n" + stored;
    buffer[0] = '\0';
    if (usedThisRun(runKey, buffer, size)) return true;
    const Problem told = verdict.state == PrivateDirectoryVerdict::State::refused
                             ? untrustedProblem({verdict.path, verdict.reason})
                         : verdict.state == PrivateDirectoryVerdict::State::unreachable
                             ? unreachableStoredFolder(stored, verdict.reason)
                             : missingStoredFolder(stored, made);
    return askForFolder(told, runKey, buffer, size, owner);
  }

  // The folder "private" of the user's data folder, made when missing (its
  // parents too), so that a first start needs no picker. When the settings
  // cannot keep it, it is still used, and that is told once.
  const std::string fallback = userDataPath("private");
  const std::string runKey = registry::settingsFilePath() + "\n" + fallback;
  if (usedThisRun(runKey, buffer, size)) return true;
  std::error_code made;
  // Nothing is made where the rule refuses the folder the first missing
  // level would be made in (a data folder in another user's home, say).
  if (!fallback.empty() && !isFolder(fallback)) {
    if (Problem refused = untrustedFolder(firstLevelNotThere(fallback)); !refused.what.empty()) {
      refused.path = fallback;
      return askForFolder(refused, runKey, buffer, size, owner);
    }
    if (!makeFolders(fallback, 0700)) made = std::error_code(errno, std::generic_category());
  }
  const bool there = isFolder(fallback);
  const Problem untrusted = there || made.value() == EACCES ? untrustedFolder(fallback) : Problem{};
  if (!untrusted.what.empty()) return askForFolder(untrusted, runKey, buffer, size, owner);
  if (there) {
    std::string why;
    if (settingsRefused.empty() && !registry::writeValue(kSection, kValueName, fallback, &why))
      tellOnce(unstorable(fallback, why).text(), loadResourceStringRotating(3294));
    copyInto(buffer, size, fallback);
    return true;
  }

  // No folder of its own: said once, then the user is asked for one, until
  // the user gives up for this run.
  return askForFolder(unusableDataFolder(fallback, made), runKey, buffer, size, owner);
}

}  // namespace

bool getPrivateDirectory(char* buffer, int size, WindowHandle owner) {
  runMemory().refused = {};
  if (!findPrivateDirectory(buffer, size, owner)) return false;
  runMemory().refused = {};
  // The temporaries a stopped run left in the private folder go at the
  // first look of a run, whether or not their files are written again.
  sweepTemporariesOf(buffer);
  return true;
}

PrivateDirectoryRefusal whyNoPrivateDirectory() { return runMemory().refused; }

PrivateDirectoryVerdict judgePrivateDirectory(const std::string& folder) {
  using State = PrivateDirectoryVerdict::State;
  if (folder.empty()) return {State::absent, folder, outsidetext::systemReason(ENOENT)};
  // The rule first, so that nothing is made where it refuses the place.
  if (PrivateDirectoryRefusal refused = refusedByTheRule(folder); !refused.path.empty())
    return {State::refused, std::move(refused.path), std::move(refused.reason)};
  if (isFolder(folder)) return {};
  const int error = errno;
  if (error == EACCES) return {State::unreachable, folder, unreachableReason(folder, error)};
  return {State::absent, folder, outsidetext::systemReason(error)};
}
