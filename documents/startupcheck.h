// The start-up configuration check: the folders and files the options name
// exist, the chosen ephemeris library loads, and every interpretation text
// file of the list exists. Each missing item gets a warning box of its own
// naming the path (without a display the box is printed and nothing waits),
// and the checks go on: nothing here stops the program.
//
// Also the split of a multi-selection file-dialog buffer ("folder\0name\0
// name\0\0", or one full path) into a null-ended array of full paths.
#pragma once

#include <memory>
#include <string>

#include "documents/interpretation.h"
#include "foundation/mydatehour.h"
#include "platform/windowhandle.h"

class CarteduCiel;
struct Options;

// What the high accuracy reads, said wherever its file is missing.
inline constexpr const char* kHighAccuracyFiles =
    "High accuracy reads a JPL DE200, DE405 or DE406 binary ephemeris file (little-endian).";

// The text of the box for a missing JPL file: the path, or the setting when
// no path is set, then which files the high accuracy reads.
std::string missingJplFileText(const std::string& path);

// Said when the ephemeris library loads but refuses to start.
inline constexpr const char* kEphemerisInitFailed =
    "An error occurs while initializing the ephemeris: please check your configuration.";

// The text of the box after selectEphemeris(accuracy, binaryPath) failed,
// the same at start and in the accuracy dialog: a missing JPL file as
// missingJplFileText says; a library that would not load (or is no
// ephemeris library) as "Error loading ephemeris dll", its path and why; a
// JPL file the library refused as kEphemerisInitFailed, the file's path and
// why the reader refuses it (unknown ephemeris number, cut short with the
// span it holds, ...).
std::string ephemerisRefusalText(signed char accuracy, const std::string& binaryPath);

// The text of the one box that refuses a chart CarteduCiel::Compute left
// without the positions of its ephemeris (hasEphemerisPositions), computed
// with the accuracy and file the chart keeps: that nothing is computed, then
// ephemerisRefusalText (the library or file and why) or, for a moment that
// ephemeris does not compute, ephemerisRangeRefusal (at low accuracy the
// years it computes), then where to choose another. Empty for a chart that has its positions, or that Compute never
// reached (no identifier): a failure of another kind. Every road that computes a chart says it: the new chart, the chart
// for now, the recomputed, moved and superposed charts, the solar return,
// the text import and the scripts' ComputeHoroscope.
std::string chartRefusalText(const CarteduCiel& chart);
// Shows chartRefusalText in one box under "Error"; false, showing nothing,
// when the text is empty.
bool showChartRefusal(WindowHandle owner, const CarteduCiel& chart);
// Why no solar return is searched for: the search needs the Sun at birth,
// and the ephemeris of that accuracy and file does not compute the date of
// birth. That first, then what ephemerisRangeRefusal says of the date after
// its first line (at low accuracy the years it computes and whether the
// medium accuracy takes the date), else where to choose another. Empty when
// the ephemeris computes the date of birth.
std::string solarReturnBirthRefusal(const mydatehour& birth, signed char accuracy, const char* binaryPath);

// The paths of the options the start checks, and what each must name: one
// rule for the check at start and for the Directories and files dialog's
// OK, so that a value the dialog takes draws no box at the next start.
enum class CheckedPath { horoscopeDirectory, scriptDirectory, starsFile, countriesDirectory, databaseIniFile };
// Whether the path is one the setting takes: an existing folder for the
// horoscope, script and countries folders; nothing (no star is used) or an
// existing regular file for the stars file; an existing regular file for
// the database access file.
bool checkedPathHolds(CheckedPath setting, const char* path);

// Checks, in order, horoscopeDirectory, scriptDirectory (folders), starsFile
// (nothing or a file), countriesDirectory (folder), databaseIniFile (file),
// each as checkedPathHolds says, then loads the
// ephemeris library of ephemerisAccuracy (when that fails, one box with
// ephemerisRefusalText). True when
// everything was found and loaded; false at once, checking nothing, without
// options.
bool checkConfiguration(WindowHandle owner, const std::unique_ptr<Options>* holder);
// One box per listed text file that cannot be read, by the one verdict on
// a text (judgeInterpretationText): its path and the system's reason, under
// "Check your configuration. File not find:" for a text that is not there
// and "Cannot read file:" otherwise (a folder its user may not search:
// "Permission denied"). A text the rule of what the program acts on
// refuses, or too large for its index, is named by the index check that
// loading the list runs (checkInterpretationIndexes), and not again here.
// False without a box for a missing or empty list.
bool checkInterpretationFiles(WindowHandle owner, const InterpretationListHolder* holder);

// A new null-ended array of malloc'd full paths; false (nothing handed out)
// for a null argument or when memory fails.
bool splitFileSelection(const char* selection, char*** paths);
// Frees every path and the array and nulls the caller's pointer.
bool freeFileSelection(char*** paths);
