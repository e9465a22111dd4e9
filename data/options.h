// The options record: every user setting of the main program, kept in the
// options file "optionsk244.kvt" of the private directory as one record of
// 27,504 bytes (no header, little-endian). Every offset, width and padding
// byte of that record is file format; one codec writes and reads it field by
// field.
//
// The application keeps its record in a holder that it owns; option dialogs
// change the record in place and call saveOptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "data/astaka.h"
#include "data/placerecords.h"
#include "data/privatedir.h"
#include "foundation/mydatehour.h"
#include "foundation/optschutes.h"
#include "foundation/textstyle.h"
#include "platform/windowhandle.h"

// The astrology settings read by the chart computation.
struct Astro {
  mydatehour zeroDate;                      // equinox of the origin of the fixed zodiac
  uint8_t houseSystem = 0;                  // HouseSystem code
  uint8_t movableZodiac = 0;                // 1 movable, 0 fixed zodiac
  uint8_t signsAndHousesSameDirection = 0;
  uint8_t houseCentreOnCusp = 0;
};

// One of the 27 nakshatras.
struct NakshatraEntry {
  int32_t number = 0;  // 0-26
  int32_t lord = 0;    // BodyIndex of the ruling body
  char name[100] = {};
  char meaning[300] = {};
};

struct Options {
  static constexpr size_t kStoredSize = 27504;
  static constexpr int kBodyCount = 18;
  static constexpr int kNakshatraCount = 27;

  // Bars of the main frame.
  uint8_t showSpeedBar = 0;
  uint8_t speedBarHorizontal = 0;
  uint8_t speedBarLeft = 0;
  uint8_t speedBarTop = 0;
  uint8_t showStatusBar = 0;
  uint8_t statusBarTop = 0;

  Astro astro;

  // Paths.
  char tkLibraryPath[260] = {};
  char tclLibraryPath[260] = {};
  char horoscopeDirectory[260] = {};
  char starsFile[260] = {};
  char countriesDirectory[260] = {};
  char scriptDirectory[260] = {};
  char textEditor[260] = {};  // empty: no external program
  char databaseIniFile[260] = {};
  char backupFile[260] = {};
  char defaultCountry[60] = {};
  char defaultState[60] = {};

  // Fonts of listings and text windows.
  LogFont globalFont;
  LogFont titleFont;
  LogFont eclipseFont;
  LogFont informationFont;

  // Colours (0x00BBGGRR).
  ColorRef spectrumColours[10] = {};            // O, B, A, F, G, K, M, R, N, S
  ColorRef bodyColours[kBodyCount][2] = {};     // direct / retrograde; debilitation / exaltation
  ColorRef insideHousesColour = 0;
  ColorRef outsideHousesColour = 0;
  ColorRef normalTextColour = 0;
  ColorRef titleTextColour = 0;
  ColorRef eclipseTextColour = 0;
  ColorRef informationTextColour = 0;
  ColorRef textBackgroundColour = 0;
  ColorRef drawingPenColour = 0;
  ColorRef drawingBackgroundColour = 0;
  ColorRef nakshatraLordColours[9] = {};        // Ketu, Venus, Sun, Moon, Mars, Rahu, Jupiter, Saturn, Mercury
  ColorRef signColours[12] = {};                // Aries to Pisces

  // Drawing.
  int8_t drawingPenWidth = 0;
  int8_t bodyPenWidths[kBodyCount] = {};
  uint32_t outsidePlanetSet = 0;     // bit (1 << BodyIndex)
  uint32_t insidePlanetSet = 0;
  uint32_t houseDisplay = 0;         // bit 1 outside, bit 2 inside houses
  uint32_t occidentalAspectMode = 0;
  uint32_t hinduAspectMode = 0;
  int32_t pictureType = 0;
  uint8_t wingdingsSigns = 0;
  uint8_t horizontalHorizon = 0;
  int8_t zodiacDirection = 0;        // 1 counterclockwise, -1 clockwise
  int16_t zodiacOriginAngle = 0;     // degrees
  uint8_t niceGlyphs = 0;
  uint8_t tooltips = 0;
  uint8_t showStars = 0;
  int16_t reserved3138 = 0;
  uint8_t showMoonNakshatra = 0;
  uint8_t colourNakshatras = 0;
  uint8_t colourSigns = 0;
  uint8_t informationRight = 0;
  uint8_t showSigns = 0;
  uint8_t showExaltations = 0;
  uint8_t showGraduations = 0;
  uint8_t aspectsOnHouses = 0;
  int32_t smoothingMode = 0;

  // Home place.
  Ville homeCity;
  char homeCountry[60] = {};
  char homeState[60] = {};
  float utMinusLegal = 0.0f;         // hours to add to legal time to get UT
  int32_t timeZoneState = 0;         // see platform/timezone.h

  // Ephemeris.
  uint8_t ephemerisAccuracy = 0;     // EphemerisAccuracy
  char binaryEphemerisPath[260] = {};

  // Database export. The password lives in memory only: the options file
  // holds zeros in its place.
  char databaseName[100] = {};
  char databaseLogin[100] = {};
  char databasePassword[100] = {};
  uint8_t saveToDatabase = 0;
  uint8_t prefixIdWithIp = 0;

  opts_chutes chutes;
  NakshatraEntry nakshatras[kNakshatraCount];
  CAstaka astaka;

  // The bytes of the file the record was read from; empty for a record built
  // in memory. Bytes that no field covers are written back as they came.
  std::vector<uint8_t> fileBytes;
};

// The stored record: `out` receives kStoredSize bytes. Bytes outside the
// fields are taken from `fileBytes`, else zero; the password field is zero.
void encodeOptions(const Options& o, uint8_t* out);
// Reads every field of a stored record (texts bounded by their widths) and
// keeps the bytes in `fileBytes`.
void decodeOptions(const uint8_t* record, Options& o);
// True when the two records store the same bytes: no setting differs.
bool sameStoredOptions(const Options& a, const Options& b);
// A setting of a record read from the options file that the program cannot
// use, and what it uses instead: the setting as the user knows it (with the
// dialog that edits it), what the file holds there and why it cannot be
// used, and the value put in its place.
struct OptionsRepair {
  std::string setting;
  std::string found;
  std::string used;
};

// The check of a record read from the options file: every number that lies
// outside the range of its field is replaced, the other settings kept as
// they are. Every number of the record is listed with its range in the one
// list of the record's fields (options.cpp), which the check reads: flags 0
// or 1, house system 0-5, picture type 0, zodiac direction 1 or -1 (another value is read by its sign, as
// the drawing dialog shows it), zodiac origin 0-359 degrees, smoothing mode
// 0-4 (another value is SmoothingModeDefault, 0, as the drawing dialog shows
// it), pen widths not negative, the system's time-zone state -1 to 2, a
// U.T. - legal correction that isZoneCorrection takes, ephemeris accuracy
// 0-2, nakshatra rows numbered 0-26 and ruled by a body 0-17; the colours
// (any COLORREF, its high byte kept) and the sets of bodies, houses and
// aspects drawn take any value (a bit of no meaning is read by nothing, and
// the drawing dialog keeps it). The fields of stored forms of their own are
// checked by those: font sizes and weights within any screen's
// (kMaxFontSize, kMaxFontWeight), a home city that is not damaged (see
// RecordCodec<Ville>; a time-zone number below -1 alone becomes -1,
// "none"), date-hours and fall points whose stored forms are not damaged (a
// fall point within a full turn), the exaltations' flag 0 or 1, and dasa
// settings that are not damaged (see RecordCodec<CAstaka>; a damaged table
// is rebuilt). Every other replacement takes the value of `defaults`. The
// settings replaced, in record order; empty when the record is whole.
std::vector<OptionsRepair> repairOptions(Options& o, const Options& defaults);
// True when repairOptions would replace nothing.
bool optionsIntact(const Options& o);
inline constexpr int32_t kMaxFontSize = 2000;
inline constexpr int32_t kMaxFontWeight = 1000;

// A record holding every default; null when memory runs out. The time-zone
// fields describe the moment `now`.
std::unique_ptr<Options> makeDefaultOptions(std::time_t now = std::time(nullptr));

// The record of the options file of the private directory, or the defaults
// (written to the file when it is missing or of another size, with the
// information box when `announce` is set). Null only when memory runs out.
// A file of the right size is taken as it is, but for the settings that
// repairOptions replaces: one warning box names the file and each of them.
// A file that cannot be read gives the defaults and a box with the path and
// the system's reason; it is left as it is.
std::unique_ptr<Options> loadOptions(WindowHandle owner, bool announce);

// The user's horoscope folder and its backup file "save.txt" (in the user's
// data folder), made when missing, when the record names them: the defaults
// point there, and a first start finds them ready. Other folders the record
// names are left to the start-up check.
void makeDefaultUserFiles(const Options& o);
// Whether `path` is the default horoscope folder of a user whose data folder
// cannot be had (no HOME, or one where nothing can be made): it is relative
// or cannot be made, and the private directory's box has said why already.
bool isUnreachableDefaultHoroscopeDirectory(const char* path);

// Writes the record over the existing options file (through a temporary file
// and a rename). False, with an error box, when the file is missing or cannot
// be written; false without a box when there is no private directory. A file
// that this run's start was to write and could not, so that none stands there
// (its defaults not written on a full disk, a damaged file set aside before
// them), is not missing: the save makes it, once the write can succeed.
//
// A file that would not be taken whole as it stands (of another size,
// unreadable, or holding settings that repairOptions replaces) is never
// written over without a copy: it is first kept beside itself as
// kDamagedCopySuffix (see keepCopyBeside; set aside whole when larger than
// the record), with an information box naming the copy; when no copy can be
// made, nothing is written (error box with the system's reason). The
// defaults that replace a file of another size at start are written by the
// same keep-then-write sequence (keepThenReplace, data/damagedfile.h).
bool saveOptions(const Options* o);

// Name of the options file inside the private directory: kOptionsFileName
// (data/privatedir.h).
// What is added to the options file's name to name the copy kept before a
// file that was not taken whole is written over.
inline constexpr char kDamagedCopySuffix[] = ".damaged";
