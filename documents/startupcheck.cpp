#include "documents/startupcheck.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "data/options.h"
#include "engine/ephemerisbinding.h"
#include "foundation/myfile.h"
#include "foundation/mystring.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

constexpr int kFileMissing = 3527;
constexpr int kDirectoryMissing = 3528;

void warn(WindowHandle owner, const std::string& text, int caption) {
  msgbox::show(owner, text, loadResourceStringRotating(caption), msgbox::Icon::warning);
}

}  // namespace

bool checkConfiguration(WindowHandle owner, const std::unique_ptr<Options>* holder) {
  if (!holder || !*holder) return false;
  const Options& o = **holder;
  const struct {
    const char* path;
    bool directory;
    const char* what;
  } checks[] = {
      {o.horoscopeDirectory, true, "Horoscopes directory"},
      {o.scriptDirectory, true, "Scripts directory"},
      {o.starsFile, false, "Stars file"},
      {o.countriesDirectory, true, "Countries directory"},
      {o.databaseIniFile, false, "Database access file"},
  };
  bool ok = true;
  for (const auto& c : checks) {
    if (c.directory ? isDirectory(c.path) : isRegularFile(c.path)) continue;
    // A box never stands empty: an emptied option names the setting instead.
    const std::string text = c.path[0] ? std::string(c.path) : std::string(c.what) + ": no path is set";
    warn(owner, text, c.directory ? kDirectoryMissing : kFileMissing);
    ok = false;
  }
  if (!selectEphemeris(static_cast<signed char>(o.ephemerisAccuracy), o.binaryEphemerisPath)) {
    // A high accuracy without its file is named as such, not as a library
    // that failed to load.
    // A library that would not load is named with why, under the first line.
    const bool noJplFile = o.ephemerisAccuracy == EPHEMERIS_HIGH && !isRegularFile(o.binaryEphemerisPath);
    std::string text = loadResourceStringRotating(3583);
    const std::string failure = ephemerisLoadFailure();
    if (!failure.empty()) text += "\n" + windows1252::fromPath(failure);
    warn(owner, noJplFile ? missingJplFileText(o.binaryEphemerisPath) : text, kFileMissing);
    ok = false;
  }
  return ok;
}

std::string missingJplFileText(const std::string& path) {
  const std::string named =
      path.empty() ? std::string("Path to binary file: no path is set") : windows1252::fromPath(path);
  return named + "\n" + kHighAccuracyFiles;
}

bool checkInterpretationFiles(WindowHandle owner, const InterpretationListHolder* holder) {
  if (!holder || !*holder || (*holder)->getCount() == 0) return false;
  bool ok = true;
  for (uint32_t i = 0; i < (*holder)->getCount(); ++i) {
    const Interpretation_File& entry = *(*holder)->at(i);
    if (isRegularFile(entry.path)) continue;
    // The box names the file that was looked for, also when the list
    // emptied the path of a missing default file.
    warn(owner, expectedInterpretationPath(entry), kFileMissing);
    ok = false;
  }
  return ok;
}

bool splitFileSelection(const char* selection, char*** paths) {
  if (!selection || !paths) return false;
  const char* directory = selection;
  size_t n = 0;
  for (const char* p = selection + std::strlen(selection) + 1; *p; p += std::strlen(p) + 1) ++n;
  char** array = static_cast<char**>(std::calloc(n + 2, sizeof(char*)));
  if (!array) return false;
  auto give = [&](const std::string& path, size_t slot) {
    array[slot] = static_cast<char*>(std::malloc(path.size() + 1));
    if (array[slot]) std::memcpy(array[slot], path.c_str(), path.size() + 1);
    return array[slot] != nullptr;
  };
  bool ok = true;
  if (n == 0) {
    ok = give(directory, 0);
  } else {
    size_t slot = 0;
    for (const char* p = selection + std::strlen(selection) + 1; *p && ok; p += std::strlen(p) + 1) {
      std::string path = directory;
      if (!path.empty() && path.back() != '/') path += '/';
      ok = give(path + p, slot++);
    }
  }
  if (!ok) {
    freeFileSelection(&array);
    return false;
  }
  *paths = array;
  return true;
}

bool freeFileSelection(char*** paths) {
  if (!paths || !*paths) return false;
  for (char** p = *paths; *p; ++p) std::free(*p);
  std::free(*paths);
  *paths = nullptr;
  return true;
}
