#include "data/options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <type_traits>

#include "data/privatedir.h"
#include "data/storedforms.h"
#include "data/damagedfile.h"
#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/wholefile.h"
#include "foundation/cnumeric.h"
#include "foundation/names.h"
#include "foundation/recordbytes.h"
#include "foundation/windows1252.h"
#include "platform/desktop.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/strings.h"
#include "platform/timezone.h"

using namespace recordbytes;

namespace {

// Where the parts of the record lie.
constexpr size_t kAstroAt = 8;
constexpr size_t kChutesAt = 3952;
constexpr size_t kNakshatrasAt = 4600, kNakshatraSize = 408;
constexpr size_t kAstakaAt = 15616;
static_assert(kChutesAt + kOptsChutesStoredSize == kNakshatrasAt);
static_assert(kNakshatrasAt + Options::kNakshatraCount * kNakshatraSize == kAstakaAt);
static_assert(kAstakaAt + RecordCodec<CAstaka>::kStoredSize == Options::kStoredSize);

// Writes fields at their offsets; bytes between the fields stay as they are.
struct FieldWriter {
  uint8_t* p;
  void field(size_t at, const uint8_t& v) { putU8(p, at, v); }
  void field(size_t at, const int8_t& v) { putI8(p, at, v); }
  void field(size_t at, const int16_t& v) { putI16(p, at, v); }
  void field(size_t at, const int32_t& v) { putI32(p, at, v); }
  void field(size_t at, const uint32_t& v) { putU32(p, at, v); }
  void field(size_t at, const float& v) { putFloat(p, at, v); }
  template <size_t N>
  void field(size_t at, const char (&text)[N]) { putText(p, at, N, text); }
  template <size_t N>
  void field(size_t at, const int8_t (&a)[N]) {
    for (size_t i = 0; i < N; ++i) putI8(p, at + i, a[i]);
  }
  template <size_t N>
  void field(size_t at, const uint32_t (&a)[N]) {
    for (size_t i = 0; i < N; ++i) putU32(p, at + 4 * i, a[i]);
  }
  template <size_t N, size_t M>
  void field(size_t at, const uint32_t (&a)[N][M]) {
    for (size_t i = 0; i < N; ++i) field(at + 4 * M * i, a[i]);
  }
  void field(size_t at, const LogFont& f) { encodeLogFont(p, at, f); }
  void field(size_t at, const mydatehour& d) { putDateHourKeepingBytes(p, at, d); }
  void field(size_t at, const Ville& v) { RecordCodec<Ville>::encode(v, p + at); }
  void field(size_t at, const opts_chutes& c) {
    putStoredFormKeepingBytes<kOptsChutesStoredSize>(p, at, c, encodeOptsChutes, decodeOptsChutes);
  }
  void field(size_t at, const CAstaka& a) { RecordCodec<CAstaka>::encode(a, p + at); }
  // A secret is never written: its field holds zeros.
  template <size_t N>
  void secret(size_t at, const char (&)[N]) { std::memset(p + at, 0, N); }
  // A number with its range (or an array with the range of each element).
  template <class T, class R>
  void field(size_t at, const T& v, const R&) { field(at, v); }
};

// Reads fields from their offsets; texts are bounded by their widths.
struct FieldReader {
  const uint8_t* p;
  void field(size_t at, uint8_t& v) { v = getU8(p, at); }
  void field(size_t at, int8_t& v) { v = getI8(p, at); }
  void field(size_t at, int16_t& v) { v = getI16(p, at); }
  void field(size_t at, int32_t& v) { v = getI32(p, at); }
  void field(size_t at, uint32_t& v) { v = getU32(p, at); }
  void field(size_t at, float& v) { v = getFloat(p, at); }
  template <size_t N>
  void field(size_t at, char (&text)[N]) { getText(p, at, N, text); }
  template <size_t N>
  void field(size_t at, int8_t (&a)[N]) {
    for (size_t i = 0; i < N; ++i) a[i] = getI8(p, at + i);
  }
  template <size_t N>
  void field(size_t at, uint32_t (&a)[N]) {
    for (size_t i = 0; i < N; ++i) a[i] = getU32(p, at + 4 * i);
  }
  template <size_t N, size_t M>
  void field(size_t at, uint32_t (&a)[N][M]) {
    for (size_t i = 0; i < N; ++i) field(at + 4 * M * i, a[i]);
  }
  void field(size_t at, LogFont& f) { f = decodeLogFont(p, at); }
  void field(size_t at, mydatehour& d) { d = decodeDateHour(p, at); }
  void field(size_t at, Ville& v) { RecordCodec<Ville>::decode(p + at, v); }
  void field(size_t at, opts_chutes& c) { c = decodeOptsChutes(p, at); }
  void field(size_t at, CAstaka& a) { RecordCodec<CAstaka>::decode(p + at, a); }
  // A secret found in an older file is kept in memory.
  template <size_t N>
  void secret(size_t at, char (&text)[N]) { getText(p, at, N, text); }
  template <class T, class R>
  void field(size_t at, T& v, const R&) { field(at, v); }
};

// The values a stored number takes, and what the start's check says of
// another: the setting as the user knows it (with the dialog that edits it),
// why the value found cannot be used, and what is used in its place.
struct Range {
  enum class Fallback { byDefault, value, bySign };
  std::string setting;                     // empty: any value is taken
  long double low = 0, high = 0;           // the values taken, both ends included
  bool (*takes)(long double) = nullptr;    // instead of the ends: the one rule of the value
  std::string why;                         // of another value: "not one of 0 to 5"
  Fallback fallback = Fallback::byDefault;
  long double value = 0;                   // Fallback::value
  std::string (*named)(long double) = nullptr;  // the value used as the box shows it; else its number

  bool holds(long double v) const {
    if (setting.empty()) return true;
    if (takes) return takes(v);
    return v >= low && v <= high;
  }
};
using RangeOf = Range (*)(size_t);  // the range of an array's element i

Range anyValue() { return {}; }
Range within(std::string setting, long double low, long double high, std::string why) {
  Range r;
  r.setting = std::move(setting);
  r.low = low;
  r.high = high;
  r.why = std::move(why);
  return r;
}
Range flag(std::string setting) { return within(std::move(setting), 0, 1, "neither 0 nor 1"); }
Range withFallback(Range r, long double value, std::string (*named)(long double)) {
  r.fallback = Range::Fallback::value;
  r.value = value;
  r.named = named;
  return r;
}
Range namedBy(Range r, std::string (*named)(long double)) {
  r.named = named;
  return r;
}

std::string bodyName(int body);
std::string houseSystemShown(long double code);
std::string accuracyShown(long double code);
std::string smoothingShown(long double mode);
std::string directionShown(long double sign);

// A colour takes any value: a COLORREF's high byte is a kind Windows gives
// it (0x01 a palette index), which the colours dialog carries as it is.
Range anyColour(size_t) { return anyValue(); }
Range bodyPenWidth(size_t body) {
  return within("Width of the pen of " + bodyName(static_cast<int>(body)), 0, INT8_MAX, "below 0");
}
bool zoneCorrection(long double hours) { return isZoneCorrection(hours); }

// Every field of the record with its offset; O is Options or const Options.
template <class Io, class O>
void optionsFields(Io& io, O& o) {
  io.field(0, o.showSpeedBar, flag("Show speed bar (Interface)"));
  io.field(1, o.speedBarHorizontal, flag("Horizontal speed bar (Interface)"));
  io.field(2, o.speedBarLeft, flag("Speed bar at the left (Interface)"));
  io.field(3, o.speedBarTop, flag("Speed bar at the top (Interface)"));
  io.field(4, o.showStatusBar, flag("Show status bar (Interface)"));
  io.field(5, o.statusBarTop, flag("Status bar at the top (Interface)"));

  io.field(kAstroAt, o.astro.zeroDate);
  io.field(72, o.astro.houseSystem,
           namedBy(within("House Division (Astrology options)", 0, 5, "not one of 0 to 5"), houseSystemShown));
  io.field(73, o.astro.movableZodiac, flag("Movable zodiac (Astrology options)"));
  io.field(74, o.astro.signsAndHousesSameDirection, flag("Signs and houses same direction (Astrology options)"));
  io.field(75, o.astro.houseCentreOnCusp, flag("House center on cusp (Astrology options)"));

  io.field(80, o.tkLibraryPath);
  io.field(340, o.tclLibraryPath);
  io.field(600, o.horoscopeDirectory);
  io.field(860, o.starsFile);
  io.field(1120, o.countriesDirectory);
  io.field(1380, o.scriptDirectory);
  io.field(1640, o.textEditor);
  io.field(1900, o.databaseIniFile);
  io.field(2160, o.backupFile);
  io.field(2420, o.defaultCountry);
  io.field(2480, o.defaultState);

  io.field(2540, o.globalFont);
  io.field(2600, o.titleFont);
  io.field(2660, o.eclipseFont);
  io.field(2720, o.informationFont);

  io.field(2780, o.spectrumColours, RangeOf(anyColour));
  io.field(2820, o.bodyColours, RangeOf(anyColour));
  io.field(2964, o.insideHousesColour, anyValue());
  io.field(2968, o.outsideHousesColour, anyValue());
  io.field(2972, o.normalTextColour, anyValue());
  io.field(2976, o.titleTextColour, anyValue());
  io.field(2980, o.eclipseTextColour, anyValue());
  io.field(2984, o.informationTextColour, anyValue());
  io.field(2988, o.textBackgroundColour, anyValue());
  io.field(2992, o.drawingPenColour, anyValue());
  io.field(2996, o.drawingBackgroundColour, anyValue());
  io.field(3000, o.nakshatraLordColours, RangeOf(anyColour));
  io.field(3036, o.signColours, RangeOf(anyColour));

  io.field(3084, o.drawingPenWidth, within("Width of the drawing pen", 0, INT8_MAX, "below 0"));
  io.field(3085, o.bodyPenWidths, RangeOf(bodyPenWidth));
  // A set of bodies: a bit of no body means nothing.
  io.field(3104, o.outsidePlanetSet, anyValue());
  io.field(3108, o.insidePlanetSet, anyValue());
  // Sets of bits, as the planet sets: the drawing dialog keeps the bits
  // beyond its boxes, which nothing reads.
  io.field(3112, o.houseDisplay, anyValue());
  io.field(3116, o.occidentalAspectMode, anyValue());
  io.field(3120, o.hinduAspectMode, anyValue());
  io.field(3124, o.pictureType, within("Picture type (Drawing)", 0, 0, "not 0, the one kind of picture"));
  io.field(3128, o.wingdingsSigns, flag("Wingdings signs (Drawing)"));
  io.field(3129, o.horizontalHorizon, flag("Horizontal horizon (Drawing)"));
  {
    // Read by its sign, as the drawing dialog shows it.
    Range direction = within("Counterclockwise (Drawing)", -1, 1, "neither 1 nor -1");
    direction.takes = [](long double v) { return v == 1 || v == -1; };
    direction.fallback = Range::Fallback::bySign;
    direction.named = directionShown;
    io.field(3130, o.zodiacDirection, direction);
  }
  io.field(3132, o.zodiacOriginAngle, within("Zodiac origin angle (Drawing)", 0, 359, "not 0 to 359 degrees"));
  io.field(3134, o.niceGlyphs, flag("Nice drawing for planets (Drawing)"));
  io.field(3135, o.tooltips, flag("Tooltips (Drawing)"));
  io.field(3136, o.showStars, flag("Stars drawn (Drawing)"));
  io.field(3138, o.reserved3138, anyValue());  // read by nothing
  io.field(3140, o.showMoonNakshatra, flag("Nakshatra of the Moon drawn (Drawing)"));
  io.field(3141, o.colourNakshatras, flag("Coloured nakshatras (Drawing)"));
  io.field(3142, o.colourSigns, flag("Coloured signs (Drawing)"));
  io.field(3143, o.informationRight, flag("Informations at the right (Drawing)"));
  io.field(3144, o.showSigns, flag("Signs drawn (Drawing)"));
  io.field(3145, o.showExaltations, flag("Exaltations drawn (Drawing)"));
  io.field(3146, o.showGraduations, flag("Graduations drawn (Drawing)"));
  io.field(3147, o.aspectsOnHouses, flag("Aspects on houses (Drawing)"));
  // Another mode is the first, as the drawing dialog shows it.
  io.field(3148, o.smoothingMode,
           withFallback(within("Smoothing Mode (Drawing)", 0, 4, "not one of 0 to 4"), 0, smoothingShown));

  io.field(3152, o.homeCity);
  io.field(3256, o.homeCountry);
  io.field(3316, o.homeState);
  {
    Range correction = within("U.T. - Legal of the home city", -16, 16, "not within 16 hours");
    correction.takes = zoneCorrection;
    io.field(3376, o.utMinusLegal, correction);
  }
  io.field(3380, o.timeZoneState, within("Time zone state of the system", -1, 2, "not one of -1 to 2"));

  io.field(3384, o.ephemerisAccuracy,
           namedBy(within("Ephemeris Accuracy", 0, 2, "not one of 0 to 2"), accuracyShown));
  io.field(3385, o.binaryEphemerisPath);
  io.field(3645, o.databaseName);
  io.field(3745, o.databaseLogin);
  io.secret(3845, o.databasePassword);
  io.field(3945, o.saveToDatabase, flag("Default save horoscope to database (Database)"));
  io.field(3946, o.prefixIdWithIp, flag("Prefix horoscope id with machine IP (Database)"));

  io.field(kChutesAt, o.chutes);
  for (int k = 0; k < Options::kNakshatraCount; ++k) {
    const size_t row = kNakshatrasAt + kNakshatraSize * k;
    const std::string which = " of nakshatra " + std::to_string(k + 1);
    io.field(row, o.nakshatras[k].number, within("Number" + which, 0, 26, "not 0 to 26"));
    io.field(row + 4, o.nakshatras[k].lord,
             namedBy(within("Lord" + which, 0, Options::kBodyCount - 1, "not a body (0 to 17)"),
                     [](long double body) { return bodyName(static_cast<int>(body)); }));
    io.field(row + 8, o.nakshatras[k].name);
    io.field(row + 108, o.nakshatras[k].meaning);
  }
  io.field(kAstakaAt, o.astaka);
}

template <size_t N>
void setText(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// The program's folder, when it exists and fits a path field; else empty.
std::string defaultProgramDirectory() {
  const std::string dir = programDirectory();
  struct stat st {};
  if (dir.empty() || dir.size() >= 260 || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return {};
  return dir;
}

// `dir` + "/" + `name`, or `name` alone when `dir` is empty.
std::string underFolder(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The horoscope folder of the user's data folder; "horoscopes" alone when
// there is no such folder or its path does not fit a path field.
std::string defaultHoroscopeDirectory() {
  const std::string folder = userDataPath("horoscopes");
  return folder.empty() || folder.size() + std::strlen("/save.txt") >= 260 ? std::string("horoscopes") : folder;
}

struct NakshatraDefault {
  const char* name;
  int32_t lord;
};
constexpr NakshatraDefault kNakshatras[Options::kNakshatraCount] = {
    {"Aswinni", 10},       {"Bharani", 3},         {"Krittika", 0},           {"Rohini", 1},
    {"Mrigashira", 4},     {"Ardra", 9},           {"Punurvasu", 5},          {"Pushyami", 6},
    {"Aslesha", 2},        {"Magha", 10},          {"PurvaPhalguni", 3},      {"UttaraPhalguni", 0},
    {"Hasta", 1},          {"Chitra", 4},          {"Svati", 9},              {"Vishaka", 5},
    {"Anuradha", 6},       {"Jyesta", 2},          {"Moola", 10},             {"Purva Ashada", 3},
    {"Uttara Ashada", 0},  {"Sravana", 1},         {"Dhanishta", 4},          {"Shatabishak", 9},
    {"Purva Bhadra Pada", 5}, {"Uttara Bhadra Pada", 6}, {"Revati", 2}};
constexpr int kNakshatraMeaningString = 3541;

constexpr ColorRef kBodyColours[Options::kBodyCount][2] = {
    {0x00FFFF, 0x00FFFF}, {0xFFFFFF, 0xFFFFFF}, {0x808080, 0x0080FF}, {0x00FF00, 0x808040},
    {0x0000FF, 0x000040}, {0xFF0000, 0x0000FF}, {0x004080, 0x0000FF}, {0x000000, 0x000000},
    {0x000000, 0x000000}, {0x8000FF, 0x0000FF}, {0x800080, 0x0000FF}, {0x008000, 0x400080},
    {0xC08000, 0x0000FF}, {0x0000C2, 0x000082}, {0xFF00FF, 0xFF00FF}, {0x000000, 0x000000},
    {0x000000, 0x000000}, {0x000000, 0x000000}};
constexpr ColorRef kSpectrumColours[10] = {0x800000, 0xFFFF00, 0xFFFFFF, 0x80FFFF, 0x00FFFF,
                                           0x0080FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
constexpr ColorRef kNakshatraLordColours[9] = {0xFF82FF, 0xA6FFA6, 0xB5FFFF, 0xFFFFFF, 0x7B7BFF,
                                               0xB164FF, 0xFF8080, 0x55AAFF, 0xCECECE};
constexpr ColorRef kSignColours[12] = {0x5555FF, 0xAFD63A, 0xACFFFF, 0xFFAE5E, 0x00FFFF, 0x0064C8,
                                       0x71FFB8, 0xB300B3, 0x33B5EC, 0x404080, 0x408080, 0xFB0000};

void setFonts(Options& o, const DesktopLook& look) {
  LogFont normal = look.fixedFont;
  LogFont small = look.fixedFont;
  if (look.logPixelsY > 0) {
    normal.height = -mulDiv(12, look.logPixelsY, 72);
    small.height = -mulDiv(8, look.logPixelsY, 72);
  } else {
    normal.height = 12;
    small.height = 8;
  }
  o.globalFont = normal;
  o.titleFont = normal;
  o.titleFont.weight = 700;
  o.titleFont.underline = 1;
  o.eclipseFont = normal;
  o.informationFont = small;
}

void errorBox(WindowHandle owner, const std::string& text, int caption) {
  msgbox::show(owner, text, loadResourceStringRotating(caption), msgbox::Icon::error);
}

// A path in a box: the box shows Windows-1252 text, a path holds the file
// system's bytes.
std::string shownPath(const std::string& path) { return windows1252::fromPath(path); }

// The private directory without a trailing '/'; false when there is none.
bool privateDirectory(WindowHandle owner, std::string& dir) {
  char buffer[kPrivateDirectoryBufferSize];
  if (!getPrivateDirectory(buffer, sizeof buffer, owner) || buffer[0] == '\0') return false;
  dir = buffer;
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return true;
}

// What the options file holds as it stands.
struct StoredFile {
  enum Kind { missing, otherSize, unreadable, record } kind = missing;
  std::string why;     // otherSize and unreadable: why it is not taken
  int caption = 0;     // unreadable: "Cannot open file:" or "Cannot read file:"
  bool larger = false;  // otherSize: larger than the record, so never read
  std::vector<uint8_t> bytes;  // record
};

// The file is read only as far as the record's size: a larger one is told
// at once, whatever its size.
StoredFile readStoredFile(const std::string& path) {
  StoredFile f;
  std::string bytes, reason;
  if (readWholeFile(path.c_str(), bytes, &reason, Options::kStoredSize)) {
    if (bytes.size() != Options::kStoredSize) {
      f.kind = StoredFile::otherSize;
      f.why = "it holds " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(Options::kStoredSize);
      return f;
    }
    f.kind = StoredFile::record;
    f.bytes.assign(bytes.begin(), bytes.end());
    return f;
  }
  const int error = errno;
  if (error == ENOENT) return f;
  if (error == EFBIG) {
    f.kind = StoredFile::otherSize;
    f.larger = true;
    struct stat st {};
    f.why = ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > Options::kStoredSize
                ? "it holds " + std::to_string(st.st_size) + " bytes, not " + std::to_string(Options::kStoredSize)
                : reason;
    return f;
  }
  if (error == EISDIR || error == EINVAL) {
    f.kind = StoredFile::otherSize;
    f.why = reason;
    return f;
  }
  f.kind = StoredFile::unreadable;
  // An open that failed, or a read.
  f.caption = ::access(path.c_str(), R_OK) != 0 ? 3105 : 3106;  // "Cannot open file:", "Cannot read file:"
  f.why = reason;
  return f;
}

// Why the file as it stands would not be taken whole; empty when it would,
// or when there is none.
std::string notTakenWhole(const StoredFile& f) {
  if (f.kind != StoredFile::record) return f.why;
  const std::unique_ptr<Options> defaults = makeDefaultOptions();
  if (!defaults) return {};
  Options read = *defaults;
  decodeOptions(f.bytes.data(), read);
  return repairOptions(read, *defaults).empty() ? std::string() : "settings in it cannot be used";
}

// Whether no file stands at `path` (a link to nothing counts as none).
bool optionsFileMissing(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The options files this run was to write and could not, so that none stood
// there after: a later save makes them, as the start would have (its defaults
// not written on a full disk, a damaged file set aside).
std::mutex owedMutex;
std::set<std::string>& owedFiles() {
  static std::set<std::string> files;
  return files;
}

void noteWhetherOwed(const std::string& path) {
  const int savedErrno = errno;
  const bool missing = optionsFileMissing(path);
  const std::lock_guard<std::mutex> lock(owedMutex);
  if (missing)
    owedFiles().insert(path);
  else
    owedFiles().erase(path);
  errno = savedErrno;
}

bool isOwed(const std::string& path) {
  const std::lock_guard<std::mutex> lock(owedMutex);
  return owedFiles().count(path) != 0;
}

// Writes the record over `path`; on failure an error box captioned
// `createCaption` when no file could be made, else "Cannot write in file:",
// under the path and the system's reason. A file that would not be taken
// whole is first kept as a copy beside it (set aside whole when larger than
// the record), by the one keep-then-write sequence of damaged files (its
// path in `kept`, why in `why`); when it cannot be kept nothing is written.
bool writeOptionsFile(const Options& o, const std::string& path, WindowHandle owner, int createCaption,
                      std::string& kept, std::string& why) {
  kept.clear();
  const StoredFile found = readStoredFile(path);
  // Only a file can be copied; anything else in the way makes the write fail.
  struct stat st {};
  why = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? notTakenWhole(found) : std::string();
  std::vector<uint8_t> record(Options::kStoredSize);
  encodeOptions(o, record.data());
  bool createFailed = false;
  const auto write = [&] { return replaceFileContents(path, record.data(), record.size(), &createFailed); };
  bool written = false;
  if (why.empty()) {
    written = write();
  } else {
    const DamagedReplacement done =
        keepThenReplace(path, found.larger ? DamagedKeeping::setAside : DamagedKeeping::copy, write);
    if (done.kept.empty()) {
      errorBox(owner,
               shownPath(path) + "\nThis file cannot be taken whole (" + why +
                   "): it is kept as a copy before it is written over, and no copy could be made: " +
                   fileErrorText(done.error) + ". Nothing was written.",
               3104);
      return false;
    }
    kept = done.kept;
    written = done.written;
    errno = done.error;
  }
  noteWhetherOwed(path);
  if (written) return true;
  errorBox(owner, shownPath(path) + "\n" + fileErrorText(errno), createFailed ? createCaption : 3104);
  return false;
}

}  // namespace

void encodeOptions(const Options& o, uint8_t* out) {
  if (o.fileBytes.size() == Options::kStoredSize)
    std::memcpy(out, o.fileBytes.data(), Options::kStoredSize);
  else
    std::memset(out, 0, Options::kStoredSize);
  FieldWriter writer{out};
  optionsFields(writer, o);
}

void decodeOptions(const uint8_t* record, Options& o) {
  FieldReader reader{record};
  optionsFields(reader, o);
  o.fileBytes.assign(record, record + Options::kStoredSize);
}

bool sameStoredOptions(const Options& a, const Options& b) {
  std::vector<uint8_t> first(Options::kStoredSize), second(Options::kStoredSize);
  encodeOptions(a, first.data());
  encodeOptions(b, second.data());
  return first == second;
}

namespace {

bool fontIntact(const LogFont& f) {
  return f.height >= -kMaxFontSize && f.height <= kMaxFontSize && f.width >= -kMaxFontSize &&
         f.width <= kMaxFontSize && f.weight >= 0 && f.weight <= kMaxFontWeight;
}

// A number as the boxes show it; "not a number" for NaN.
std::string shown(long double value) {
  if (std::isnan(value)) return "not a number";
  CNumericScope c;
  char text[64];
  std::snprintf(text, sizeof text, "%.10Lg", value);
  return text;
}

std::string dateText(const mydatehour& d) {
  const mystring t = d.toText();
  return t.getText() ? t.getText() : "";
}

std::string bodyName(int body) {
  char name[40] = {};
  planetName(body, name, sizeof name);
  return name;
}

std::string houseSystemShown(long double code) {
  return std::string(loadResourceStringRotating(3225 + static_cast<int>(code))) + " (" + shown(code) + ")";
}
std::string accuracyShown(long double code) {
  static const char* const kNames[] = {"High", "Low", "Medium"};
  return std::string(kNames[static_cast<int>(code)]) + " (" + shown(code) + ")";
}
std::string smoothingShown(long double mode) {
  return mode == 0 ? "SmoothingModeDefault (0)" : shown(mode);
}
std::string directionShown(long double sign) { return sign > 0 ? "counterclockwise (1)" : "clockwise (-1)"; }

// A replacement with the offset of its field, so that the box lists them in
// record order.
using PlacedRepair = std::pair<size_t, OptionsRepair>;

// Checks every number of the record against the range its field is listed
// with (optionsFields), putting the fallback in place of a number outside
// it. The fields of their own stored forms are checked by repairOptions.
struct FieldChecker {
  const uint8_t* defaults;  // the default record's stored bytes
  std::vector<PlacedRepair>& replaced;

  template <size_t N>
  void field(size_t, char (&)[N]) {}
  void field(size_t, LogFont&) {}
  void field(size_t, mydatehour&) {}
  void field(size_t, Ville&) {}
  void field(size_t, opts_chutes&) {}
  void field(size_t, CAstaka&) {}
  template <size_t N>
  void secret(size_t, char (&)[N]) {}
  // A number without its range is no field of the check: it does not compile.

  template <class T>
  void field(size_t at, T& v, const Range& r) {
    static_assert(std::is_arithmetic_v<T>);
    const long double found = static_cast<long double>(v);
    if (r.holds(found)) return;
    T used{};
    switch (r.fallback) {
      case Range::Fallback::byDefault:
        FieldReader{defaults}.field(at, used);
        break;
      case Range::Fallback::value:
        used = static_cast<T>(r.value);
        break;
      case Range::Fallback::bySign:
        used = static_cast<T>(found > 0 ? 1 : -1);
        break;
    }
    const auto text = [&r](long double value) {
      return r.named ? r.named(value) : shown(value);
    };
    replaced.push_back({at, {r.setting, shown(found) + ", " + r.why,
                             text(static_cast<long double>(used))}});
    v = used;
  }
  template <class T, size_t N>
  void field(size_t at, T (&a)[N], RangeOf of) {
    for (size_t i = 0; i < N; ++i) field(at + sizeof(T) * i, a[i], of(i));
  }
  template <class T, size_t N, size_t M>
  void field(size_t at, T (&a)[N][M], RangeOf of) {
    for (size_t i = 0; i < N; ++i)
      for (size_t j = 0; j < M; ++j) field(at + sizeof(T) * (M * i + j), a[i][j], of(M * i + j));
  }
};

constexpr char kDamagedForm[] = "a stored form that cannot be read";

}  // namespace

std::vector<OptionsRepair> repairOptions(Options& o, const Options& d) {
  std::vector<PlacedRepair> r;
  auto replaced = [&r](size_t at, std::string setting, std::string found, std::string used) {
    r.push_back({at, {std::move(setting), std::move(found), std::move(used)}});
  };

  // Every number by the range it is listed with.
  std::vector<uint8_t> defaults(Options::kStoredSize);
  encodeOptions(d, defaults.data());
  FieldChecker numbers{defaults.data(), r};
  optionsFields(numbers, o);

  // The fields of stored forms of their own.
  if (!o.astro.zeroDate.isStoredFormIntact()) {
    o.astro.zeroDate = d.astro.zeroDate;
    replaced(8, "Zero date (Astrology options)", kDamagedForm, dateText(o.astro.zeroDate));
  }

  const std::pair<LogFont Options::*, const char*> fonts[] = {
      {&Options::globalFont, "Font of the global text (Fonts)"},
      {&Options::titleFont, "Font of the title text (Fonts)"},
      {&Options::eclipseFont, "Font of the eclipse text (Fonts)"},
      {&Options::informationFont, "Font of the informations text (Fonts)"}};
  size_t fontAt = 2540;
  for (const auto& [font, setting] : fonts) {
    const size_t at = fontAt;
    fontAt += 60;
    if (fontIntact(o.*font)) continue;
    const LogFont found = o.*font;
    o.*font = d.*font;
    replaced(at, setting,
             "size " + std::to_string(found.height) + " by " + std::to_string(found.width) + ", weight " +
                 std::to_string(found.weight) + ", beyond any screen's",
             "the default font");
  }

  if (!RecordCodec<Ville>::intact(o.homeCity)) {
    Ville zoneless = o.homeCity;
    zoneless.timezone = -1;
    if (RecordCodec<Ville>::intact(zoneless)) {
      replaced(3152, "Time zone number of the home city", std::to_string(o.homeCity.timezone) + ", below -1",
               "-1 (none)");
      o.homeCity.timezone = -1;
    } else {
      replaced(3152, "Home city", "longitude " + shown(o.homeCity.longitude) + " hours, latitude " +
                                      shown(o.homeCity.latitude) + " degrees, beyond the Earth's",
               std::string(d.homeCity.city) + ", " + d.homeState + ", " + d.homeCountry);
      o.homeCity = d.homeCity;
      std::memcpy(o.homeCountry, d.homeCountry, sizeof o.homeCountry);
      std::memcpy(o.homeState, d.homeState, sizeof o.homeState);
    }
  }

  for (int body = 0; body < opts_chutes::kBodyCount; ++body) {
    myangle& fall = o.chutes.debilitations[body];
    long double degrees = 0;
    const bool damaged = !fall.isStoredFormIntact();
    if (!damaged && !(fall.getDegrees(degrees) && !(std::fabs(degrees) <= 360))) continue;
    const myangle& fallback = d.chutes.debilitations[body];
    replaced(3952 + 32 * static_cast<size_t>(body), "Exaltation of " + bodyName(body) + " (Exaltations)",
             damaged ? std::string(kDamagedForm) : shown(degrees) + " degrees, beyond a full turn",
             fallback.isValid() ? shown(fallback.degrees()) + " degrees for its fall" : "none");
    fall = fallback;
  }
  if (o.chutes.absoluteLongitudes > 1) {
    replaced(4528, "Absolute longitudes (Exaltations)", shown(o.chutes.absoluteLongitudes) + ", neither 0 nor 1",
             shown(d.chutes.absoluteLongitudes));
    o.chutes.absoluteLongitudes = d.chutes.absoluteLongitudes;
  }
  if (!o.chutes.zeroDate.isStoredFormIntact()) {
    o.chutes.zeroDate = d.chutes.zeroDate;
    replaced(4536, "Zero date of the exaltations (Exaltations)", kDamagedForm, dateText(o.chutes.zeroDate));
  }

  CAstaka& a = o.astaka;
  if (!a.zeroDate.isStoredFormIntact()) {
    a.zeroDate = d.astaka.zeroDate;
    replaced(15616, "Zero date ashavargas (Asthakavargas options)", kDamagedForm, dateText(a.zeroDate));
  }
  bool rebuild = false;
  if (!RecordCodec<CAstaka>::yearLengthIntact(a.yearLength)) {
    replaced(15680, "Year duration in days (Asthakavargas options)",
             shown(a.yearLength) + ", not above 100 and below " + shown(RecordCodec<CAstaka>::kMaxYearLength),
             shown(d.astaka.yearLength));
    a.yearLength = d.astaka.yearLength;
    rebuild = true;
  }
  if (!RecordCodec<CAstaka>::lordsIntact(a)) {
    replaced(15688, "Dasa lords and their years", "a lord that is no body, or years that are not a number of "
                                                  "years up to " + shown(RecordCodec<CAstaka>::kMaxLordYears) +
                                                  ", or a total that is not their sum",
             "the Vimshottari dasa");
    a.dasaLords = d.astaka.dasaLords;
    a.totalYears = d.astaka.totalYears;
    rebuild = true;
  }
  if (!rebuild && !RecordCodec<CAstaka>::tableIntact(a)) {
    replaced(15840, "Table of the dasa periods", "periods out of order or beyond the cycle",
             "a table rebuilt from the lords and the year duration");
    rebuild = true;
  }
  if (rebuild) a.buildDasaPeriodTable();

  std::stable_sort(r.begin(), r.end(), [](const PlacedRepair& x, const PlacedRepair& y) { return x.first < y.first; });
  std::vector<OptionsRepair> inOrder;
  for (PlacedRepair& placed : r) inOrder.push_back(std::move(placed.second));
  return inOrder;
}

bool optionsIntact(const Options& o) {
  const std::unique_ptr<Options> defaults = makeDefaultOptions();
  if (!defaults) return false;
  Options copy = o;
  return repairOptions(copy, *defaults).empty();
}

std::unique_ptr<Options> makeDefaultOptions(std::time_t now) {
  std::unique_ptr<Options> made(new (std::nothrow) Options);
  if (!made) return nullptr;
  Options& o = *made;

  o.showSpeedBar = 1;
  o.speedBarHorizontal = 1;
  o.speedBarTop = 1;
  o.showStatusBar = 1;

  o.astro.zeroDate.setFields(-134, 1, 21, 0, 0, 0.0L, true);
  o.astro.houseSystem = 5;  // Hindu

  const std::string dir = defaultProgramDirectory();
  setText(o.tkLibraryPath, "libtk8.6.so");
  setText(o.tclLibraryPath, "libtcl8.6.so");
  // What the program writes for its user lies in the user's data folder.
  setText(o.horoscopeDirectory, defaultHoroscopeDirectory());
  setText(o.starsFile, underFolder(underFolder(dir, "stars"), "stars2000_min.skvt"));
  setText(o.countriesDirectory, underFolder(dir, "countries"));
  setText(o.scriptDirectory, underFolder(dir, "TCLTKscript"));
  setText(o.databaseIniFile, underFolder(underFolder(dir, "db"), "access/kr_access_db.ini"));
  setText(o.backupFile, underFolder(defaultHoroscopeDirectory(), "save.txt"));
  setText(o.defaultCountry, "USA");
  setText(o.defaultState, "alabama");

  const DesktopLook look = desktopLook();
  setFonts(o, look);

  std::memcpy(o.spectrumColours, kSpectrumColours, sizeof o.spectrumColours);
  std::memcpy(o.bodyColours, kBodyColours, sizeof o.bodyColours);
  o.insideHousesColour = 0x000000;
  o.outsideHousesColour = 0xFF00FF;
  o.normalTextColour = look.windowTextColour;
  o.titleTextColour = 0xFF00FF;
  o.eclipseTextColour = 0x0000FF;
  o.informationTextColour = look.windowTextColour;
  o.textBackgroundColour = look.windowColour;
  o.drawingPenColour = look.windowTextColour;
  o.drawingBackgroundColour = look.windowColour;
  std::memcpy(o.nakshatraLordColours, kNakshatraLordColours, sizeof o.nakshatraLordColours);
  std::memcpy(o.signColours, kSignColours, sizeof o.signColours);

  o.drawingPenWidth = 1;
  for (int8_t& w : o.bodyPenWidths) w = 1;
  o.outsidePlanetSet = 0xFFFFFFFF;
  o.insidePlanetSet = 0xFFFFFFFF;
  o.houseDisplay = 3;
  o.occidentalAspectMode = 29;
  o.hinduAspectMode = 0;
  o.pictureType = 0;
  o.wingdingsSigns = 1;
  o.zodiacDirection = 1;
  o.zodiacOriginAngle = 180;
  o.niceGlyphs = 1;
  o.tooltips = 1;
  o.showStars = 1;
  o.reserved3138 = 10;
  o.showMoonNakshatra = 1;
  o.colourNakshatras = 1;
  o.colourSigns = 1;
  o.informationRight = 1;
  o.showSigns = 1;
  o.showExaltations = 1;
  o.showGraduations = 1;
  o.smoothingMode = 4;

  setText(o.homeCity.city, "Montgomery");
  o.homeCity.longitude = -5.754444444444L;  // Montgomery lies west of Greenwich
  o.homeCity.latitude = 32.38333333333L;
  o.homeCity.timezone = -1;
  setText(o.homeCountry, "USA");
  setText(o.homeState, "Alabama");
  const TimeZoneInfo zone = queryTimeZone(now);
  o.timeZoneState = zone.state;
  o.utMinusLegal = zone.utMinusLegal;

  o.ephemerisAccuracy = 2;  // medium

  o.chutes.setDefaults();

  for (int k = 0; k < Options::kNakshatraCount; ++k) {
    NakshatraEntry& row = o.nakshatras[k];
    row.number = k;
    row.lord = kNakshatras[k].lord;
    setText(row.name, kNakshatras[k].name);
    setText(row.meaning, loadResourceStringRotating(kNakshatraMeaningString + k));
  }
  return made;
}

std::unique_ptr<Options> loadOptions(WindowHandle owner, bool announce) {
  std::unique_ptr<Options> options = makeDefaultOptions();
  if (!options) return nullptr;

  std::string dir;
  if (!privateDirectory(owner, dir)) return options;

  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (!makeFolder(dir, 0700)) {
      errorBox(owner, shownPath(dir), 3112);  // "Cannot create directory:"
      return options;
    }
  }

  const std::string path = underFolder(dir, kOptionsFileName);
  const StoredFile found = readStoredFile(path);
  if (found.kind == StoredFile::unreadable) {
    // Left as it is: the first save keeps a copy of it, or writes nothing.
    errorBox(owner, shownPath(path) + "\n" + found.why, found.caption);
    return options;
  }
  if (found.kind == StoredFile::record) {
    std::unique_ptr<Options> read = makeDefaultOptions();
    if (!read) return options;
    decodeOptions(found.bytes.data(), *read);
    const std::vector<OptionsRepair> repairs = repairOptions(*read, *options);
    if (!repairs.empty()) {
      std::string text = shownPath(path);
      for (const OptionsRepair& r : repairs) text += "\n" + r.setting + ": " + r.found + "; " + r.used + " is used.";
      text +=
          "\nEvery other setting is taken from the file. The file is left as it is until the options are "
          "next saved; a copy of it is then kept beside it.";
      msgbox::show(owner, text, "Settings that cannot be used:", msgbox::Icon::warning);
    }
    return read;
  }

  if (found.kind == StoredFile::otherSize && !isRegularFile(path.c_str())) {
    // A folder or another thing that is no file in its place: the read
    // failed, and nothing is written over it.
    errorBox(owner, shownPath(path) + "\n" + found.why, 3106);  // "Cannot read file:"
    return options;
  }
  if (found.kind == StoredFile::otherSize) {
    // A damaged file: kept, then the defaults in its place, one box.
    std::vector<uint8_t> record(Options::kStoredSize);
    encodeOptions(*options, record.data());
    replaceDamagedFile(path, "The file cannot be read: " + found.why + ".\n",
                       found.larger ? DamagedKeeping::setAside : DamagedKeeping::copy, {"The default options", true},
                       [&] { return replaceFileContents(path, record.data(), record.size()); }, owner);
    noteWhetherOwed(path);
    return options;
  }
  std::string kept, why;
  if (!writeOptionsFile(*options, path, owner, 3103, kept, why)) return options;  // "Cannot create file:"
  if (announce) msgbox::show(owner, loadResourceStringRotating(3111), loadResourceStringRotating(3110),
                             msgbox::Icon::information);
  return options;
}

bool saveOptions(const Options* o) {
  if (!o) return false;
  std::string dir;
  if (!privateDirectory(nullptr, dir)) return false;
  const std::string path = underFolder(dir, kOptionsFileName);

  // What stands in its place (a folder, a FIFO) is refused below with its
  // reason. Only the start makes the file, or a save in its stead when the
  // start could not write it.
  if (optionsFileMissing(path) && !isOwed(path)) {
    errorBox(nullptr, shownPath(path), 3113);  // "Cannot find options file!"
    return false;
  }
  std::string kept, why;
  if (!writeOptionsFile(*o, path, nullptr, 3105, kept, why)) return false;  // "Cannot open file:"
  if (!kept.empty())
    msgbox::show(nullptr,
                 shownPath(kept) + "\nThe options file as it stood (" + why +
                     ") was kept under this name before the options were written over it.",
                 "Options file kept as:", msgbox::Icon::information);
  return true;
}

bool isUnreachableDefaultHoroscopeDirectory(const char* path) {
  const std::string folder = defaultHoroscopeDirectory();
  if (!path || folder != path || isDirectory(path)) return false;
  const std::string privateFolder = userDataPath("private");
  return privateFolder.empty() || !isDirectory(privateFolder.c_str());
}

void makeDefaultUserFiles(const Options& o) {
  const std::string folder = defaultHoroscopeDirectory();
  if (folder.empty() || folder[0] != '/') return;
  std::error_code ignored;
  if (folder == o.horoscopeDirectory) makeFolders(folder, 0777);
  const std::string backup = underFolder(folder, "save.txt");
  if (backup == o.backupFile && std::filesystem::is_directory(folder, ignored) &&
      !std::filesystem::exists(backup, ignored)) {
    // Made empty; an existing file is never truncated.
    createFileWithContents(backup, "", 0);
  }
}
