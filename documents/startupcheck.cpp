#include "documents/startupcheck.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "data/options.h"
#include "documents/ephemerisrange.h"
#include "engine/carteduciel.h"
#include "engine/chartcompute.h"
#include "engine/ephemerisbinding.h"
#include "foundation/myfile.h"
#include "foundation/mystring.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/strings.h"

namespace {

constexpr int kFileMissing = 3527;
constexpr int kDirectoryMissing = 3528;
constexpr int kCannotRead = 3106;

constexpr const char* kChartNotComputed = "The horoscope is not computed: the ephemeris gives no positions.";
constexpr const char* kChooseAnotherEphemeris =
    "Choose another accuracy or file in Options > Ephemeris accuracy.";

// Why something that is there is not the folder (or regular file) wanted;
// empty when nothing is there.
std::string otherKindReason(const char* path, bool folderWanted) {
  struct stat st {};
  if (::stat(path, &st) != 0) return {};
  if (folderWanted) return S_ISDIR(st.st_mode) ? std::string() : "it is not a folder";
  return reasonNotToRead(path);
}

void warn(WindowHandle owner, const std::string& text, int caption) {
  msgbox::show(owner, text, loadResourceStringRotating(caption), msgbox::Icon::warning);
}

}  // namespace

bool checkedPathHolds(CheckedPath setting, const char* path) {
  switch (setting) {
    case CheckedPath::horoscopeDirectory:
    case CheckedPath::scriptDirectory:
    case CheckedPath::countriesDirectory: return isDirectory(path);
    case CheckedPath::starsFile: return !path[0] || isRegularFile(path);
    case CheckedPath::databaseIniFile: break;
  }
  return isRegularFile(path);
}

bool checkConfiguration(WindowHandle owner, const std::unique_ptr<Options>* holder) {
  if (!holder || !*holder) return false;
  const Options& o = **holder;
  const struct {
    CheckedPath setting;
    const char* path;
    bool directory;
    const char* what;
  } checks[] = {
      {CheckedPath::horoscopeDirectory, o.horoscopeDirectory, true, "Horoscopes directory"},
      {CheckedPath::scriptDirectory, o.scriptDirectory, true, "Scripts directory"},
      {CheckedPath::starsFile, o.starsFile, false, "Stars file"},
      {CheckedPath::countriesDirectory, o.countriesDirectory, true, "Countries directory"},
      {CheckedPath::databaseIniFile, o.databaseIniFile, false, "Database access file"},
  };
  bool ok = true;
  for (const auto& c : checks) {
    if (checkedPathHolds(c.setting, c.path)) continue;
    // Without a usable HOME the default horoscope folder is relative or
    // cannot be made: the box about the user's data folder has said so.
    if (c.path == o.horoscopeDirectory && isUnreachableDefaultHoroscopeDirectory(c.path)) continue;
    // A box never stands empty: an emptied option names the setting instead.
    std::string text = c.path[0] ? windows1252::fromPath(c.path) : std::string(c.what) + ": no path is set";
    // Something of another kind in its place (a FIFO, a folder for a file, a
    // file for a folder) is named with what it is, not as missing.
    const std::string wrongKind = c.path[0] ? otherKindReason(c.path, c.directory) : std::string();
    if (!wrongKind.empty()) text += "\n" + wrongKind;
    warn(owner, text, !wrongKind.empty() && !c.directory ? kCannotRead : c.directory ? kDirectoryMissing : kFileMissing);
    ok = false;
  }
  const auto accuracy = static_cast<signed char>(o.ephemerisAccuracy);
  if (!selectEphemeris(accuracy, o.binaryEphemerisPath)) {
    // "File not find" only where a file is missing; one that is there but
    // refused cannot be read.
    const char* library = ephemerisLibraryFile(accuracy);
    const std::string folder = programDirectory();
    const bool missing = (accuracy == EPHEMERIS_HIGH && !isRegularFile(o.binaryEphemerisPath)) ||
                         (library && !fileExists((folder + "/" + library).c_str()));
    warn(owner, ephemerisRefusalText(accuracy, o.binaryEphemerisPath), missing ? kFileMissing : kCannotRead);
    ok = false;
  }
  return ok;
}

std::string ephemerisRefusalText(signed char accuracy, const std::string& binaryPath) {
  const bool high = accuracy == EPHEMERIS_HIGH;
  // A high accuracy without its file is named as such, not as a library
  // that failed to load.
  if (high && !isRegularFile(binaryPath.c_str())) return missingJplFileText(binaryPath);
  // A library that would not load, or is no ephemeris library, is named with
  // why, under the first line.
  const std::string failure = ephemerisLoadFailure();
  if (!failure.empty()) return std::string(loadResourceStringRotating(3583)) + "\n" + failure;
  std::string text = kEphemerisInitFailed;
  if (!high) {
    const char* library = ephemerisLibraryFile(accuracy);
    if (library) text += "\n" + windows1252::fromPath(library);
    return text;
  }
  // The JPL file the library refused and, on a line of its own, why its
  // reader refuses it (the library itself only says no).
  text += "\n" + windows1252::fromPath(binaryPath);
  std::string reason;
  if (!binaryEphemerisSpan(binaryPath, &reason) && !reason.empty()) text += "\n" + reason;
  return text;
}

std::string chartRefusalText(const CarteduCiel& chart) {
  // A chart that Compute never reached has no identifier: its failure is of
  // another kind.
  if (chart.id[0] == '\0' || hasEphemerisPositions(chart)) return {};
  // A library that computes nothing at the chart's moment (the low accuracy
  // outside its years, a JPL file that ends before it) says so, not that it
  // failed to start.
  const std::string outside = ephemerisRangeRefusal(chart.birthdatehourut, chart.fmaccuracy, chart.fmpath2binary);
  std::string text = std::string(kChartNotComputed) + "\n" +
                     (outside.empty() ? ephemerisRefusalText(chart.fmaccuracy, chart.fmpath2binary) : outside);
  // At low accuracy the range's own words say which accuracy takes the date.
  if (outside.empty() || chart.fmaccuracy != EPHEMERIS_LOW) text += std::string("\n") + kChooseAnotherEphemeris;
  return text;
}

std::string solarReturnBirthRefusal(const mydatehour& birth, signed char accuracy, const char* binaryPath) {
  const std::string outside = ephemerisRangeRefusal(birth, accuracy, binaryPath);
  if (outside.empty()) return {};
  const size_t reason = outside.find('\n');
  return "The solar return is not computed: the date of birth is outside the dates the ephemeris in use computes, "
         "and the search needs the Sun at birth.\n" +
         (reason == std::string::npos ? std::string(kChooseAnotherEphemeris) : outside.substr(reason + 1));
}

bool showChartRefusal(WindowHandle owner, const CarteduCiel& chart) {
  const std::string text = chartRefusalText(chart);
  if (text.empty()) return false;
  msgbox::show(owner, text, loadResourceStringRotating(3294), msgbox::Icon::error);
  return true;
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
    // The box names the file that was looked for, also when the list
    // emptied the path of a missing default file, and why, by the one
    // verdict on a text: the rule's reason or the system's.
    const std::string path = expectedInterpretationPath(entry);
    const InterpretationTextVerdict verdict = judgeInterpretationText(path.c_str());
    if (entry.path[0] != '\0') {
      if (verdict.fault == InterpretationTextFault::none) continue;
      // The index check that loading the list ran has named these, each once.
      if (verdict.fault == InterpretationTextFault::refused || verdict.fault == InterpretationTextFault::tooLarge)
        continue;
    }
    const bool missing = verdict.fault == InterpretationTextFault::none || verdict.fault == InterpretationTextFault::missing;
    warn(owner, windows1252::fromPath(path) + (verdict.reason.empty() ? "" : "\n" + verdict.reason),
         missing ? kFileMissing : kCannotRead);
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
