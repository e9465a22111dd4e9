#include "shell/settingsforms.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "data/planetset.h"
#include "data/privatedir.h"
#include "documents/startupcheck.h"
#include "engine/ephemerisbinding.h"
#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/outsidetext.h"
#include "foundation/typedfields.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/choosers.h"
#include "platform/filedialogs.h"
#include "platform/folderpicker.h"
#include "platform/strings.h"
#include "shell/placeforms.h"

namespace shell {

namespace {

constexpr size_t kPathWidth = 260;  // a path field with its NUL
constexpr size_t kNameWidth = 60;   // country and state with their NUL

std::string text(int id) { return stringTableText(id); }

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void copyInto(char* field, size_t width, const std::string& value) {
  std::snprintf(field, width, "%s", value.c_str());
}

enum class CopyResult { copied, skipped, sourceFailed, targetFailed };

// Copies source to target unless the target exists (or the source does not):
// through a temporary file of the target's folder, moved in without ever
// replacing a file that appeared meanwhile. A failure leaves its reason.
CopyResult copyWithoutReplacing(const std::string& source, const std::string& target, std::string& reason) {
  constexpr uint64_t kMaxCopiedFileSize = 16 * 1024 * 1024;  // far more than a settings file holds
  if (exists(target) || !exists(source)) return CopyResult::skipped;
  std::string bytes;
  if (!readWholeFile(source.c_str(), bytes, &reason, kMaxCopiedFileSize)) return CopyResult::sourceFailed;
  if (createFileWithContents(target, bytes.data(), bytes.size())) return CopyResult::copied;
  if (errno == EEXIST) return CopyResult::skipped;
  reason = outsidetext::systemReason(errno);
  return CopyResult::targetFailed;
}

}  // namespace

Refusal badField(int control, const std::string& takes) {
  return {takes.empty() ? text(3283) : text(3283) + "\n" + takes, text(3294), msgbox::Icon::warning, control};
}

// ---------------------------------------------------------------- 1540

void PrivateDirectoryForm::setup(WindowHandle owner) {
  char buffer[kPrivateDirectoryBufferSize] = {};
  getPrivateDirectory(buffer, kPrivateDirectoryBufferSize, owner);
  current = buffer;
  newDirectory.clear();
}

bool PrivateDirectoryForm::browse(WindowHandle owner) {
  const std::string title = std::string(text(3342)).substr(0, 197);
  bool failed = false;
  std::unique_ptr<char[]> path = browseForFolder(owner, title.c_str(), &failed, newDirectory);
  if (!path || failed) return false;
  newDirectory = path.get();
  return true;
}

std::optional<Refusal> PrivateDirectoryForm::ok(WindowHandle owner) {
  // The field starts empty: OK with no new directory given changes nothing
  // and says nothing, as in the other options dialogs.
  if (newDirectory.empty()) return std::nullopt;
  // The directory reader takes at most 257 characters: a longer one would
  // not be found again at the next start. A relative one depends on the
  // folder the program happens to start in.
  const Refusal notAFolder =
      badField(1543, "New private Korvanta directory: an existing folder, named from the root (beginning with /), "
                     "at most " + std::to_string(kPrivateDirectoryBufferSize - 2) + " characters.");
  if (newDirectory.empty() || newDirectory.front() != '/' ||
      newDirectory.size() > static_cast<size_t>(kPrivateDirectoryBufferSize) - 2)
    return notAFolder;

  // The verdict of the start (judgePrivateDirectory): a folder another user
  // could change is not taken, and one the system does not let the user
  // reach is named with the system's reason. The rule is asked before
  // anything follows the path, so that another user's link is named as
  // such, whatever the system's own rule for links.
  const PrivateDirectoryVerdict verdict = judgePrivateDirectory(newDirectory);
  using State = PrivateDirectoryVerdict::State;
  if (verdict.state == State::refused || verdict.state == State::unreachable) {
    // The reason names the folder or the link itself, first ("... belongs
    // to another user") or last ("every user may write ..."); else (it says
    // "it", or names a folder above) the path goes before it. Both as the
    // box shows them.
    const std::string path = windows1252::fromPath(verdict.path);
    const std::string& reason = verdict.reason;
    const bool named = reason.rfind(path + " ", 0) == 0 ||
                       (reason.size() > path.size() &&
                        reason.compare(reason.size() - path.size() - 1, std::string::npos, " " + path) == 0);
    const std::string shown = named ? reason : path + ": " + reason;
    return badField(1543, "New private Korvanta directory: " + shown + ".");
  }
  if (verdict.state != State::usable) return notAFolder;

  std::vector<std::string> made;
  auto undo = [&made] {
    for (const std::string& path : made) removeOwnFile(path);
  };
  if (!current.empty()) {
    for (const char* name : {kOptionsFileName, kAspectsFileName}) {
      const std::string source = joinPath(current, name);
      const std::string target = joinPath(newDirectory, name);
      std::string reason;
      switch (copyWithoutReplacing(source, target, reason)) {
        case CopyResult::copied: made.push_back(target); break;
        case CopyResult::skipped: break;
        case CopyResult::sourceFailed:
          undo();
          return Refusal{windows1252::fromPath(source) + "\n" + reason, text(3105), msgbox::Icon::error, 0};
        case CopyResult::targetFailed:
          undo();
          return Refusal{windows1252::fromPath(target) + "\n" + reason, text(3104), msgbox::Icon::error, 0};
      }
    }
  }
  if (!writePrivateDirectoryKey(newDirectory.c_str())) {
    undo();
    return Refusal{};  // the writer showed its box
  }
  if (std::unique_ptr<Options> fresh = loadOptions(owner, true)) options_ = std::move(fresh);
  if (MemTabAspects* list = loadAspects()) aspects_.reset(list);
  return std::nullopt;
}

// ---------------------------------------------------------------- 1650

std::vector<std::pair<int, ColorRef*>> colourSwatches(Options& o) {
  std::vector<std::pair<int, ColorRef*>> s;
  for (int i = 0; i < 10; ++i) s.emplace_back(1651 + i, &o.spectrumColours[i]);
  for (int i = 0; i < 15; ++i) {
    if (i == 7 || i == 8) continue;  // AS and MH have no swatch
    for (int j = 0; j < 2; ++j) s.emplace_back(1680 + 2 * i + j, &o.bodyColours[i][j]);
  }
  s.emplace_back(1780, &o.insideHousesColour);
  s.emplace_back(1781, &o.outsideHousesColour);
  s.emplace_back(1740, &o.drawingBackgroundColour);
  s.emplace_back(1741, &o.drawingPenColour);
  s.emplace_back(1782, &o.textBackgroundColour);
  s.emplace_back(1742, &o.normalTextColour);
  s.emplace_back(1743, &o.titleTextColour);
  s.emplace_back(1744, &o.eclipseTextColour);
  for (int i = 0; i < 9; ++i) s.emplace_back(1791 + i, &o.nakshatraLordColours[i]);
  for (int i = 0; i < 10; ++i) s.emplace_back(2010 + i, &o.signColours[i]);
  s.emplace_back(2009, &o.signColours[10]);
  s.emplace_back(2007, &o.signColours[11]);
  return s;
}

ColoursForm::ColoursForm(std::unique_ptr<Options>& options, RefreshPoster post)
    : options_(options), post_(std::move(post)) {
  if (!options_) return;
  backup_ = std::make_unique<Options>(*options_);
  for (auto& [id, field] : colourSwatches(*options_)) swatches[id] = *field;
}

void ColoursForm::apply() {
  if (!options_) return;
  for (auto& [id, field] : colourSwatches(*options_)) {
    auto it = swatches.find(id);
    if (it != swatches.end()) *field = it->second;
  }
}

void ColoursForm::test() {
  apply();
  post_(31, 6);
}

void ColoursForm::ok() {
  accepted_ = true;
  apply();
  if (options_) saveOptions(options_.get());
}

void ColoursForm::close() {
  if (closed_) return;
  closed_ = true;
  if (options_ && !accepted_ && backup_) *options_ = *backup_;
  post_(31, 6);
}

// ---------------------------------------------------------------- 1800

const std::vector<DirectoryField>& directoryFields() {
  static const std::vector<DirectoryField> fields = {
      {1814, 1823, [](Options& o) { return o.tclLibraryPath; }, kPathWidth, false, "TCL DLL path:",
       "a path"},
      {1815, 1822, [](Options& o) { return o.tkLibraryPath; }, kPathWidth, false, "TK DLL path:", "a path"},
      {1811, 1821, [](Options& o) { return o.horoscopeDirectory; }, kPathWidth, true,
       "Horoscope files directory:", "an existing folder"},
      {1804, 1820, [](Options& o) { return o.scriptDirectory; }, kPathWidth, true,
       "Interpretation script file:", "an existing folder"},
      {1810, 1819, [](Options& o) { return o.starsFile; }, kPathWidth, false, "Stars file:",
       "nothing, or an existing stars file (its size a multiple of 736 bytes)"},
      {1802, 1818, [](Options& o) { return o.countriesDirectory; }, kPathWidth, true, "Countries directory:",
       "an existing folder"},
      {1808, 1817, [](Options& o) { return o.textEditor; }, kPathWidth, false, "Text editor:",
       "nothing, or an existing program file that may be run"},
      {1812, 1816, [](Options& o) { return o.databaseIniFile; }, kPathWidth, false,
       "Ini file for database access:", "an existing file"},
      {1825, 1824, [](Options& o) { return o.backupFile; }, kPathWidth, false, "Horoscope save file:",
       "a file (new or existing, not a folder) in an existing folder"},
      {1801, 0, [](Options& o) { return o.defaultCountry; }, kNameWidth, false, "Default country:",
       "a name in Western European letters (Windows-1252)"},
      {1813, 0, [](Options& o) { return o.defaultState; }, kNameWidth, false, "Default State:",
       "a name in Western European letters (Windows-1252)"},
  };
  return fields;
}

DirectoriesForm::DirectoriesForm(std::unique_ptr<Options>& options, std::unique_ptr<mylist_star>& stars,
                                 RefreshPoster post)
    : options_(options), stars_(stars), post_(std::move(post)) {
  for (const DirectoryField& f : directoryFields()) {
    texts[f.edit] = options_ ? std::string(f.field(*options_)) : std::string();
    modified[f.edit] = false;
  }
}

bool DirectoriesForm::browse(int button, WindowHandle owner) {
  const DirectoryField* field = nullptr;
  for (const DirectoryField& f : directoryFields())
    if (f.button == button) field = &f;
  if (!field) return false;
  std::string chosen;
  if (field->folder) {
    const int title = button == 1821 ? 3386 : button == 1820 ? 3344 : 3348;
    bool failed = false;
    std::unique_ptr<char[]> path = browseForFolder(owner, text(title).c_str(), &failed, texts[field->edit]);
    if (!path || failed) return false;
    chosen = path.get();
  } else {
    filedialogs::FileDialogRequest request;
    request.kind = filedialogs::Kind::Open;
    request.owner = owner;
    request.initialDirectory =
        filedialogs::fieldStartFolder(texts[field->edit], options_ ? options_->horoscopeDirectory : "");
    request.flags = filedialogs::kFileMustExist | filedialogs::kPathMustExist | filedialogs::kHideReadOnly;
    switch (button) {
      case 1823: request.title = "TCL DLL"; request.filter = "(Shared library *.so*)|*.so*|"; break;
      case 1822: request.title = "TK DLL"; request.filter = "(Shared library *.so*)|*.so*|"; break;
      case 1819: request.title = text(3387); request.filter = "(*.skvt)|*.skvt|"; break;
      case 1817: request.title = text(3349); request.filter = "(All files *)|*|"; break;
      case 1816: request.title = text(3350); request.filter = "(ini file *.ini)|*.ini|"; break;
      default:  // 1824: a new backup file may be named
        request.title = text(3474);
        request.filter = "(*.txt)|*.*|";
        request.flags = filedialogs::kPathMustExist | filedialogs::kHideReadOnly;
        break;
    }
    const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
    if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return false;
    chosen = result.paths.front();
  }
  texts[field->edit] = chosen;
  modified[field->edit] = true;
  return true;
}

Refusal DirectoriesForm::refusal(const DirectoryField& f) {
  Refusal r = badField(f.edit, std::string(f.label) + " " + f.takes + ", at most " + std::to_string(f.width - 1) +
                                   " characters.");
  // The countries folder has a message of its own.
  if (f.edit == 1802) r.text.replace(0, text(3283).size(), text(3257));
  return r;
}

std::optional<Refusal> DirectoriesForm::ok(WindowHandle owner) {
  auto refused = [](int edit) {
    for (const DirectoryField& f : directoryFields())
      if (f.edit == edit) return refusal(f);
    return badField(edit);
  };
  // No text is ever cut to fit its field: one too long is refused.
  for (const DirectoryField& f : directoryFields())
    if (texts[f.edit].size() > f.width - 1) return refusal(f);

  // What the check at start takes, this takes; the stars file's content is
  // looked at too.
  for (const auto& [edit, setting] : {std::pair{1811, CheckedPath::horoscopeDirectory},
                                      std::pair{1804, CheckedPath::scriptDirectory}})
    if (!checkedPathHolds(setting, texts[edit].c_str())) return refused(edit);

  const std::string& starsPath = texts[1810];
  if (!checkedPathHolds(CheckedPath::starsFile, starsPath.c_str())) return refused(1810);
  if (!starsPath.empty()) {
    std::ifstream in(starsPath, std::ios::binary | std::ios::ate);
    if (!in) return refused(1810);
    const std::streamoff size = in.tellg();
    if (size < 0 || size % static_cast<std::streamoff>(star::kStoredSize) != 0) return refused(1810);
  }

  if (!checkedPathHolds(CheckedPath::countriesDirectory, texts[1802].c_str())) return refused(1802);

  std::string& editor = texts[1808];
  editor = trimmed(editor);
  if (!editor.empty() && (!isRegularFile(editor.c_str()) || ::access(editor.c_str(), X_OK) != 0))
    return refused(1808);

  if (!checkedPathHolds(CheckedPath::databaseIniFile, texts[1812].c_str())) return refused(1812);

  // The file itself need not exist, but new charts cannot be added to a folder.
  const std::string& backup = texts[1825];
  const size_t slash = backup.rfind('/');
  if (slash == std::string::npos || isDirectory(backup.c_str()) ||
      !isDirectory(slash == 0 ? "/" : backup.substr(0, slash).c_str()))
    return refused(1825);

  if (options_) {
    for (const DirectoryField& f : directoryFields()) copyInto(f.field(*options_), f.width, texts[f.edit]);
    saveOptions(options_.get());
  }
  if (modified[1814])
    msgbox::show(owner, "You must restart Korvanta if you want to use the new tcl dll.", "Korvanta",
                 msgbox::Icon::information);
  if (modified[1810]) {
    if (mylist_star* list = loadStars(&options_)) stars_.reset(list);
    post_(8, 4);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- 2000

namespace {
const std::pair<int, uint8_t Options::*> kInterfaceBoxes[] = {
    {2020, &Options::showSpeedBar}, {2025, &Options::speedBarHorizontal},
    {2024, &Options::speedBarLeft}, {2021, &Options::speedBarTop},
    {2022, &Options::showStatusBar}, {2023, &Options::statusBarTop},
};
}  // namespace

InterfaceForm::InterfaceForm(std::unique_ptr<Options>& options) : options_(options) {
  for (const auto& [id, field] : kInterfaceBoxes) boxes[id] = options_ && (*options_).*field != 0;
}

void InterfaceForm::ok() {
  if (!options_) return;
  for (const auto& [id, field] : kInterfaceBoxes) (*options_).*field = boxes[id] ? 1 : 0;
  saveOptions(options_.get());
}

// ---------------------------------------------------------------- 2100

namespace {

// The planet boxes 2113-2125, in the order of kPlanetBoxBodies.
constexpr int kFirstPlanetBox = 2113;

// The bits of AS and MH, which go with the outside houses, and those of the
// four aspect boxes.
constexpr uint32_t kAngleBits = 0x180;
constexpr uint32_t kAspectBoxBits = 1 | 4 | 8 | 16;

// Flags shown checked when not 0 (or inverted, or only when 1).
struct DrawingFlag {
  int id;
  uint8_t Options::*field;
  enum { plain, inverted, exactlyOne } rule;
};
const DrawingFlag kDrawingFlags[] = {
    {2105, &Options::wingdingsSigns, DrawingFlag::plain},
    {2111, &Options::horizontalHorizon, DrawingFlag::plain},
    {2128, &Options::niceGlyphs, DrawingFlag::plain},
    {2129, &Options::tooltips, DrawingFlag::plain},
    {2131, &Options::showStars, DrawingFlag::inverted},
    {2132, &Options::showMoonNakshatra, DrawingFlag::inverted},
    {2136, &Options::showSigns, DrawingFlag::inverted},
    {2137, &Options::showGraduations, DrawingFlag::inverted},
    {2138, &Options::showExaltations, DrawingFlag::inverted},
    {2133, &Options::colourSigns, DrawingFlag::exactlyOne},
    {2135, &Options::colourNakshatras, DrawingFlag::exactlyOne},
    {2134, &Options::informationRight, DrawingFlag::exactlyOne},
    {2139, &Options::aspectsOnHouses, DrawingFlag::plain},
};

}  // namespace

DrawingForm::DrawingForm(std::unique_ptr<Options>& options, RefreshPoster post)
    : options_(options), post_(std::move(post)) {
  for (int id = 2113; id <= 2125; ++id) boxes[id] = false;
  for (int id : {2104, 2102, 2103, 2130, 2108, 2107, 2106}) boxes[id] = false;
  for (const DrawingFlag& f : kDrawingFlags) boxes[f.id] = false;
  if (!options_) return;
  const Options& o = *options_;
  backup_ = std::make_unique<Options>(o);
  outsideHousesShown_ = (o.houseDisplay & 1) != 0;
  planets_[0] = o.outsidePlanetSet;
  planets_[1] = o.insidePlanetSet;
  aspects_[0] = o.occidentalAspectMode;
  aspects_[1] = o.hinduAspectMode;
  picture = o.pictureType;
  smoothing = o.smoothingMode >= 0 && o.smoothingMode <= 4 ? o.smoothingMode : 0;
  angle = std::to_string(o.zodiacOriginAngle);
  for (const DrawingFlag& f : kDrawingFlags) {
    const uint8_t v = o.*(f.field);
    boxes[f.id] = f.rule == DrawingFlag::plain ? v != 0 : f.rule == DrawingFlag::inverted ? v == 0 : v == 1;
  }
  boxes[2106] = o.zodiacDirection > 0;
  boxes[2108] = (o.houseDisplay & 1) != 0;
  boxes[2107] = (o.houseDisplay & 2) != 0;
  showPlanets();
  showAspects();
}

void DrawingForm::showPlanets() {
  const std::array<bool, 13> checks = planetChecksOf(planets_[planetTab]);
  for (size_t i = 0; i < checks.size(); ++i) boxes[kFirstPlanetBox + static_cast<int>(i)] = checks[i];
}

void DrawingForm::showAspects() {
  const uint32_t mode = aspects_[aspectTab];
  boxes[2104] = mode & 1;
  boxes[2102] = mode & 4;
  boxes[2103] = mode & 8;
  boxes[2130] = mode & 16;
}

// What a set or mode shown and taken back without a change of its boxes
// keeps: every bit, those no box shows included.
void DrawingForm::collectPlanets() {
  std::array<bool, 13> checks{};
  for (size_t i = 0; i < checks.size(); ++i) checks[i] = boxes[kFirstPlanetBox + static_cast<int>(i)];
  uint32_t set = planetSetWithChecks(planets_[planetTab], checks);
  // AS and MH go with the outside houses, as that box is changed.
  if (boxes[2108] != outsideHousesShown_) set = boxes[2108] ? set | kAngleBits : set & ~kAngleBits;
  planets_[planetTab] = set;
}

void DrawingForm::collectAspects() {
  const uint32_t shown = aspects_[aspectTab];
  uint32_t mode = shown & ~kAspectBoxBits;
  if (boxes[2104]) mode |= 1;
  if (boxes[2102]) mode |= 4;
  if (aspectTab == 0) {
    // On the occidental tab the two cross-chart boxes act as one, once
    // either of them is changed.
    const bool changed = boxes[2103] != ((shown & 8) != 0) || boxes[2130] != ((shown & 16) != 0);
    if (!changed)
      mode |= shown & 24;
    else if (boxes[2103] || boxes[2130])
      mode |= 24;
  } else {
    if (boxes[2103]) mode |= 8;
    if (boxes[2130]) mode |= 16;
  }
  aspects_[aspectTab] = mode;
}

void DrawingForm::selectPlanetTab(int tab) {
  if (tab < 0 || tab > 1 || tab == planetTab) return;
  collectPlanets();
  planetTab = tab;
  showPlanets();
}

void DrawingForm::selectAspectTab(int tab) {
  if (tab < 0 || tab > 1 || tab == aspectTab) return;
  collectAspects();
  aspectTab = tab;
  showAspects();
}

void DrawingForm::apply() {
  if (!options_) return;
  Options& o = *options_;
  o.pictureType = picture;
  o.smoothingMode = smoothing >= 0 && smoothing <= 4 ? smoothing : 0;
  for (const DrawingFlag& f : kDrawingFlags) {
    const bool on = boxes[f.id];
    o.*(f.field) = f.rule == DrawingFlag::inverted ? (on ? 0 : 1) : (on ? 1 : 0);
  }
  o.zodiacDirection = boxes[2106] ? 1 : -1;
  o.zodiacOriginAngle = static_cast<int16_t>(originAngle().value_or(o.zodiacOriginAngle));
  o.houseDisplay = (o.houseDisplay & ~3u) | (boxes[2108] ? 1u : 0u) | (boxes[2107] ? 2u : 0u);
  collectPlanets();
  collectAspects();
  o.outsidePlanetSet = planets_[0];
  o.insidePlanetSet = planets_[1];
  o.occidentalAspectMode = aspects_[0];
  o.hinduAspectMode = aspects_[1];
}

// The origin the options reader keeps: whole degrees from 0 to 359, the
// whole text in digits, read alike under every locale.
std::optional<int64_t> DrawingForm::originAngle() const { return readIntegerField(angle, 0, 359, FieldSign::refused); }

std::optional<Refusal> DrawingForm::checkOrigin() const {
  if (originAngle()) return std::nullopt;
  return badField(2110, "Zodiac origin angle: whole degrees from 0 to 359.");
}

std::optional<Refusal> DrawingForm::stepOrigin(int steps) {
  const std::optional<int64_t> typed = readIntegerField(angle, 0, INT64_MAX, FieldSign::refused);
  if (!typed) return checkOrigin();
  angle = std::to_string(std::clamp<int64_t>(*typed > 359 ? 359 : *typed + steps, 0, 359));
  return std::nullopt;
}

std::optional<Refusal> DrawingForm::test() {
  if (std::optional<Refusal> refusal = checkOrigin()) return refusal;
  tested_ = true;
  apply();
  post_(24, 8);
  return std::nullopt;
}

std::optional<Refusal> DrawingForm::ok() {
  if (std::optional<Refusal> refusal = checkOrigin()) return refusal;
  accepted_ = true;
  if (!options_) return std::nullopt;
  apply();
  saveOptions(options_.get());
  return std::nullopt;
}

void DrawingForm::close() {
  if (closed_) return;
  closed_ = true;
  // OK with a change: the chart pictures take the new settings. OK with
  // none leaves them as any other close does, with their own settings.
  const bool unchanged = options_ && backup_ && sameStoredOptions(*options_, *backup_);
  if (accepted_ && !unchanged) {
    post_(24, 8);
    return;
  }
  if (!accepted_ && options_ && backup_) *options_ = *backup_;
  post_(24, tested_ ? 16 : 4);
}

// ---------------------------------------------------------------- 2860

AccuracyForm::AccuracyForm(std::unique_ptr<Options>& options) : options_(options) {
  pathEnabled_ = true;
  if (!options_) return;
  path = options_->binaryEphemerisPath;
  const int code = options_->ephemerisAccuracy;
  if (code >= 0 && code <= 2) check(code);
}

void AccuracyForm::check(int code) {
  checked = code;
  pathEnabled_ = code == EPHEMERIS_HIGH;
}

bool AccuracyForm::browse(WindowHandle owner) {
  filedialogs::FileDialogRequest request;
  request.kind = filedialogs::Kind::Open;
  request.owner = owner;
  request.title = "Binary file";
  request.filter = "(*.*)|*.*|";
  request.initialDirectory = filedialogs::fieldStartFolder(path, options_ ? options_->horoscopeDirectory : "");
  request.flags = filedialogs::kFileMustExist | filedialogs::kPathMustExist | filedialogs::kHideReadOnly;
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return false;
  path = result.paths.front();
  return true;
}

std::optional<Refusal> AccuracyForm::ok(WindowHandle) {
  const Refusal initFailed{kEphemerisInitFailed, text(3294), msgbox::Icon::error, 0};
  if (!options_) return std::nullopt;
  Options& o = *options_;
  if (checked < 0) {
    // A stored code outside 0-2: the library in force is initialised.
    if (!initEphemerisLibrary(nullptr, nullptr)) return initFailed;
    saveOptions(&o);
    return std::nullopt;
  }
  const bool high = checked == EPHEMERIS_HIGH;
  if (high && (path.size() > kPathWidth - 1 || !isRegularFile(path.c_str()))) {
    // The box never stands empty: it names the setting when no path is set,
    // and says which file the high accuracy reads.
    return Refusal{missingJplFileText(path), "File not found:", msgbox::Icon::warning, 2862};
  }

  const signed char previousCode = static_cast<signed char>(o.ephemerisAccuracy);
  const std::string previousPath = o.binaryEphemerisPath;
  const auto code = static_cast<signed char>(checked);
  // The high-accuracy library starts afresh, so that a new file is read.
  if (high) unloadEphemerisLibrary();
  if (!selectEphemeris(code, high ? path.c_str() : previousPath.c_str())) {
    // The box the start shows for the same library or file: its path and
    // why it is refused. Said before the previous library is back, which
    // forgets why the new one failed.
    Refusal named = initFailed;
    named.text = ephemerisRefusalText(code, high ? path : previousPath);
    selectEphemeris(previousCode, previousPath.c_str());
    return named;
  }
  o.ephemerisAccuracy = static_cast<uint8_t>(checked);
  if (high) copyInto(o.binaryEphemerisPath, sizeof o.binaryEphemerisPath, path);
  saveOptions(&o);
  return std::nullopt;
}

// ---------------------------------------------------------------- 20020

const FontRow (&fontRows())[4] {
  static const FontRow rows[4] = {
      {"Global Text:", 20027, 20026, 20023, &Options::globalFont, &Options::normalTextColour},
      {"Title text", 20028, 20025, 20022, &Options::titleFont, &Options::titleTextColour},
      {"Eclipse Text:", 20029, 20024, 20021, &Options::eclipseFont, &Options::eclipseTextColour},
      {"Informations text:", 20033, 20032, 20031, &Options::informationFont, &Options::informationTextColour},
  };
  return rows;
}

FontsForm::FontsForm(std::unique_ptr<Options>& options, RefreshPoster post, int dpiY)
    : options_(options), post_(std::move(post)) {
  if (dpiY <= 0) dpiY = 96;
  dpiY_ = dpiY;
  if (!options_) return;
  for (int r = 0; r < 4; ++r) {
    const FontRow& row = fontRows()[r];
    backupFonts_[r] = (*options_).*row.font;
    backupColours_[r] = (*options_).*row.colour;
    rows[r].font = backupFonts_[r];
    rows[r].colour = backupColours_[r];
    // A positive height is the cell height: its size is shown positive too.
    rows[r].tenths = 10 * mulDiv(std::abs(rows[r].font.height), 72, dpiY);
  }
}

std::string FontsForm::faceText(int row) const { return rows[row].font.faceName; }

std::string FontsForm::sizeText(int row) const { return std::to_string(rows[row].tenths / 10); }

std::optional<Refusal> FontsForm::change(int r, WindowHandle owner) {
  if (!options_ || r < 0 || r > 3) return std::nullopt;
  const FontRow& row = fontRows()[r];
  choosers::FontRequest request;
  request.owner = owner;
  request.font = rows[r].font;
  request.tenths = rows[r].tenths;
  request.fixedPitchOnly = r == 0;
  const std::optional<choosers::FontChoice> choice = choosers::chooseFont(request);
  if (!choice) {
    rows[r].font = (*options_).*row.font;
    return std::nullopt;
  }
  // A face the record cannot hold whole would name another font.
  if (choice->faceName.size() > sizeof(LogFont::faceName) - 1) return badField(0);
  (*options_).*row.font = choice->font;
  rows[r].font = choice->font;
  rows[r].tenths = choice->tenths;
  return std::nullopt;
}

std::optional<Refusal> FontsForm::typeSize(int r, const std::string& typed) {
  if (!options_ || r < 0 || r > 3) return std::nullopt;
  const FontRow& row = fontRows()[r];
  // The whole text, a number of points the chooser offers.
  const std::optional<int64_t> typedPoints = readIntegerField(typed, 1, kMostTypedPoints);
  if (!typedPoints) {
    std::string name = row.label;
    if (!name.empty() && name.back() == ':') name.pop_back();
    return badField(row.size, name + " size: whole points from 1 to " + std::to_string(kMostTypedPoints) + ".");
  }
  const int points = static_cast<int>(*typedPoints);
  if (points == rows[r].tenths / 10) return std::nullopt;  // as shown: a size of 10.5 stays 10.5
  rows[r].tenths = 10 * points;
  // The height of the character, as the font chooser gives it.
  rows[r].font.height = -mulDiv(rows[r].tenths, dpiY_, 720);
  (*options_).*row.font = rows[r].font;
  return std::nullopt;
}

void FontsForm::setColour(int r, ColorRef colour) {
  if (!options_ || r < 0 || r > 3) return;
  (*options_).*fontRows()[r].colour = colour;
  rows[r].colour = colour;
}

void FontsForm::test() {
  post_(7, 1);
  post_(31, 6);
}

void FontsForm::ok() {
  if (!options_) return;
  saveOptions(options_.get());
  accepted_ = true;
}

void FontsForm::close() {
  if (closed_) return;
  closed_ = true;
  if (options_ && !accepted_) {
    for (int r = 0; r < 4; ++r) {
      (*options_).*fontRows()[r].font = backupFonts_[r];
      (*options_).*fontRows()[r].colour = backupColours_[r];
    }
  }
  post_(7, 1);
  // The chart pictures and the ashtakavarga drawings draw their panels and
  // labels in the information font: they too redraw with the fonts now in
  // force (saved at OK, put back otherwise), their settings untouched.
  post_(24, 0);
}

}  // namespace shell
