// The dates the ephemeris in use computes. The fixed bounds of each accuracy
// are those of its longest source; at high accuracy the JPL DE binary file in
// use may cover far less, and outside it the library computes nothing. The
// library itself only answers yes or no: the file's span, and the reason a
// file is refused, are read here with the library's own reader. Julian days
// of the file in Ephemeris Time.
#pragma once

#include <optional>
#include <string>

#include "foundation/mydatehour.h"

struct EphemerisSpan {
  double firstDay = 0;  // the first day a position can be read for
  double lastDay = 0;   // the end of the last record
};

// The days the JPL file at `path` covers, or nothing when the reader refuses
// it; then `reason` (when not null) holds the reader's message.
std::optional<EphemerisSpan> binaryEphemerisSpan(const std::string& path, std::string* reason = nullptr);

// Whether the date-hour lies strictly inside the range of the ephemeris of
// that accuracy code (0 high, 1 low, 2 medium; any other code has no bounds).
// At high accuracy the binary file at `binaryPath` (the one the library
// reads), when the reader takes it, narrows the range to the days it covers;
// at low accuracy the years its series hold (quickeph::computesDay, in
// dynamical time: the library itself refuses every other day). An invalid
// date-hour never does.
bool isInEphemerisRange(const mydatehour& date, int accuracy, const char* binaryPath = nullptr);

// The bounds every accuracy keeps whatever its file or series: the dates a
// stored chart may hold (the reader of horoscope files takes a chart the low
// accuracy computed before its years were bounded).
bool isInCalendarRange(const mydatehour& date, int accuracy);

// Why a date-hour is refused at that accuracy, for the one box (or the
// script's error, the import's log line) that says so: "Date out of range."
// and, at low accuracy, the years it computes and, where the medium accuracy
// takes the date, that it does. Empty inside the range.
std::string ephemerisRangeRefusal(const mydatehour& date, int accuracy, const char* binaryPath = nullptr);

// Whether two computations used the same ephemeris: the same accuracy code
// and, at high accuracy, the same JPL file name (the text after the last '/'
// or '\\': one file moved to another folder is the same ephemeris). At low and
// medium accuracy the path a chart or the options keep is not read, so it is
// not compared.
bool isSameEphemeris(int accuracyA, const char* pathA, int accuracyB, const char* pathB);
