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
#include <vector>

#include "data/astaka.h"
#include "data/placerecords.h"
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
// False when a number of the record lies outside the range of its field:
// zodiac direction other than 1 or -1, zodiac origin outside 0-359 degrees,
// ephemeris accuracy above 2, smoothing mode outside 0-4, a negative pen
// width, a font size or weight beyond any screen's (kMaxFontSize,
// kMaxFontWeight), a U.T. - legal correction that is not a finite number of
// hours within +-24, a home city that is damaged (see RecordCodec<Ville>), a
// date-hour or fall point whose stored form is damaged (or a fall point
// beyond a full turn), a nakshatra row numbered or ruled out of range, or
// damaged dasa settings (see RecordCodec<CAstaka>).
bool optionsIntact(const Options& o);
inline constexpr int32_t kMaxFontSize = 2000;
inline constexpr int32_t kMaxFontWeight = 1000;

// A record holding every default; null when memory runs out. The time-zone
// fields describe the moment `now`.
std::unique_ptr<Options> makeDefaultOptions(std::time_t now = std::time(nullptr));

// The record of the options file of the private directory, or the defaults
// (written to the file when it is missing or of another size, with the
// information box when `announce` is set). Null only when memory runs out.
// A file of the right size whose record is damaged (see optionsIntact) is
// refused with its path under "Cannot read file:"; the defaults are returned
// and the file is left as it is.
std::unique_ptr<Options> loadOptions(WindowHandle owner, bool announce);

// Writes the record over the existing options file (through a temporary file
// and a rename). False, with an error box, when the file is missing or cannot
// be written; false without a box when there is no private directory.
bool saveOptions(const Options* o);

// Name of the options file inside the private directory.
inline constexpr char kOptionsFileName[] = "optionsk244.kvt";
