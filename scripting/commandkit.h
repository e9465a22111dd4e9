// What the script commands share: reading their words, making their results,
// the switch words of the chart commands with their parser, and the shapes
// of the commands that differ only in their messages and in what they read
// (no argument; one body 0..17; one house 1..12), each a row's `shape`.
//
// Words are compared ASCII-case-insensitively whatever the locale; numbers
// are read in Tcl's own syntax ("Inf" and "1e400" are reals, "NaN" is not).
// Every failure goes through reportCommandError (scripting/context.h).
#pragma once

#include <cstdint>

#include <tcl.h>

#include "engine/carteduciel.h"
#include "scripting/context.h"

// The word's text ("" for none).
const char* wordText(Tcl_Obj* word);
// The word equals text, ignoring the case of ASCII letters.
bool wordIs(Tcl_Obj* word, const char* text);
bool equalsIgnoringCase(const char* a, const char* b);

// Tcl's readings of a word; false when it is not such a number. An integer
// word is read as a 64-bit integer first and is no number when it lies
// outside the 32-bit range (the width of int and long the scripts were
// written for), so 4294967297 never wraps into 1.
bool readInt(Tcl_Obj* word, int& value);
bool readLong(Tcl_Obj* word, long& value);
bool readDouble(Tcl_Obj* word, double& value);
// A real that is a finite number (Tcl reads "Inf" as a real).
bool readFiniteDouble(Tcl_Obj* word, double& value);
// A real that is a longitude in degrees a chart can hold: finite and small
// enough for its sign to be counted (isUsableLongitude, engine/vedictables.h);
// any number of turns either way within that ("400" and "-30" are taken).
bool readLongitudeDegrees(Tcl_Obj* word, double& value);
// A real that is a Julian day of a date the program can write (years up to
// 32767 either side), as the date commands take it.
bool readJulianDay(Tcl_Obj* word, long double& jd);

// Results; each answers TCL_OK.
int answerInt(Tcl_Interp* interp, int value);
int answerLong(Tcl_Interp* interp, long value);
int answerDouble(Tcl_Interp* interp, long double value);  // rounded to double
// A number made from the chart's places, or the error when it could not be
// made (ERROR, NA, not a number, beyond what a Tcl real holds): no script
// reads a number made from nothing.
int answerComputed(Tcl_Interp* interp, bool known, long double value, const char* error);
// A sign, house, body or flag made from a value of the chart, or the error
// when the chart lacks that value (chartHas): never -1 or a house counted
// from a value that is not there.
int answerComputedInt(Tcl_Interp* interp, bool known, int value, const char* error);
int answerBool(Tcl_Interp* interp, bool value);
// The program's texts (Windows-1252) go to the script as characters
// (scripting/scripttext.h).
int answerText(Tcl_Interp* interp, const char* text);
// A text of at most `size` bytes that need not end with a zero.
int answerField(Tcl_Interp* interp, const char* field, size_t size);
// A path, the file system's bytes as they are (UTF-8 names), of at most
// `size` bytes.
int answerPath(Tcl_Interp* interp, const char* path, size_t size);
// Copies text into the message buffer (cut to 499 characters) and answers it.
int answerInMessageBuffer(Tcl_Interp* interp, const char* text);

// The text of a date-hour in the message buffer, answered; fails with the
// message when the date-hour is invalid.
int answerDateHour(Tcl_Interp* interp, const mydatehour& date, const char* failure);

// The switch words of the chart commands, as bits.
enum SwitchWord : uint32_t {
  kMov = 1 << 0,
  kFix = 1 << 1,
  kNav = 1 << 2,
  kRasi = 1 << 3,
  kShsd = 1 << 4,
  kShod = 1 << 5,
  kCenter = 1 << 6,
  kNoCenter = 1 << 7,
  kFirst = 1 << 8,
  kSecond = 1 << 9,
  kThird = 1 << 10,
};
// Required groups.
enum SwitchGroup : uint32_t { kZodiacGroup = 1, kChartGroup = 2, kDirectionGroup = 4 };
inline constexpr uint32_t kZodiacWords = kMov | kFix;
inline constexpr uint32_t kChartWords = kNav | kRasi;
inline constexpr uint32_t kDirectionWords = kShsd | kShod;
inline constexpr uint32_t kCentreWords = kCenter | kNoCenter;
inline constexpr uint32_t kRankWords = kFirst | kSecond | kThird;

struct CommandSwitches {
  uint32_t given = 0;
  bool movable = false;   // -mov, else the fixed zodiac
  bool navamsa = false;   // -nav, else rasi
  bool opposite = false;  // -shod
  bool centres = false;   // -center
  int rank = 0;           // 0, 1 (-second), 2 (-third)
};

// Reads words start..objc-1 against the accepted switch words; TCL_OK with
// the switches, or fails (reportCommandError) with ***Error***, the command's
// name in double quotes, ": " and the reason.
int parseCommandSwitches(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int start, uint32_t accepted,
                         uint32_t required, const char* name, CommandSwitches& out);

// Reads the word as an integer in low..high (bodies 7 and 8 refused when
// noAngles); false after failing with notNumber or outOfRange.
bool readNumber(Tcl_Interp* interp, Tcl_Obj* word, int low, int high, const char* notNumber,
                const char* outOfRange, int& number, bool noAngles = false);

// The values of the current horoscope that answers are made from. The chart
// lacks those its listing shows as ERROR, NA or "?": a place of a date
// outside the ephemeris or of an old file, Gulika and Mandi without their
// sunrise (a polar night), a cusp the house system cannot place far from the
// equator (PLACIDUS, ABENRAGEL), the Vedic day in a polar night or the
// midnight sun. A longitude a script gives (SetLongOfPlanet) is a place the
// chart has from then on, but makes no sign: the signs stay as the chart
// was made, none for a body it lacked.
enum class ChartValue {
  fixedPlace,         // body's fixed geocentric longitude (and latitude)
  fixedSigns,         // its signs made from it: rasi, subdivisions, navamsa (the navamsa houses: of AS)
  movablePlace,       // body's movable geocentric longitude: its motion, altitude, azimuth
  fixedHelioPlace,    // body's heliocentric longitudes
  movableHelioPlace,
  fixedCusp,          // cusp index 0..11 of the fixed zodiac
  movableCusp,        // of the movable zodiac
  vedicDay,           // the sunrise before the birth: the lords of the year, month, day and hour
};
// The one check every command passes before it answers from the current
// horoscope: whether the chart has the value (of body or cusp `index`). The
// fixed places, fixed cusps and the Vedic day are the engine's rule of the
// Vedic tables (knownPlaces, engine/vedictables.h), the others its rule of a
// place (isUsableLongitude) and of a cusp (signOfCusp); a body's fixed signs
// are there with its fixed place and its sign made.
bool chartHas(ChartValue value, int index = 0);

// The house's cusp index 0..11: cusp n in the same direction, cusp
// (13 - n) mod 12 in the opposite one.
int cuspIndexOfHouse(int house, bool opposite);
// The longitude / 30 truncated; -1 for an undefined or too large one.
int signOf(long double longitude);
// The navamsa sign of the ascendant.
int navamsaAscendantSign();

// Shapes. A command of the no-argument shape fails with its usage for any
// word; then answers. A command of the one-number shape fails with its usage
// for any count but 2, with notNumber for a word that is not an integer, with
// outOfRange outside low..high (and for bodies 7 and 8 when noAngles); then
// answers for the number.
struct NoArgumentShape {
  int (*answer)(Tcl_Interp* interp);
};
struct OneNumberShape {
  const char* notNumber;
  const char* outOfRange;
  int low;
  int high;
  bool noAngles;
  int (*answer)(Tcl_Interp* interp, int number);
};
int cmdNoArgument(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
int cmdOneNumber(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// The ranges of the one-number shape.
inline constexpr int kLastBody = kBodyCount - 1;

// Messages that several commands share, word for word.
inline constexpr char kBadCurrentHoroscope[] = "***Error*** Bad current horoscope number ";
inline constexpr char kMustByNumber[] = "***Error*** : must by a number ";
inline constexpr char kArgumentMustByNumber[] = "***Error*** : argument must by a number ";
inline constexpr char kFirstArgumentMustByNumber[] = "***Error*** : first argument must by a number ";
inline constexpr char kBadNumberOfPlanet[] = "***Error*** : bad number of planet ";
inline constexpr char kBadNumberOfHouse[] = "***Error*** : bad number of house ";
