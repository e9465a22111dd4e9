// The horoscope file: one computed chart as XML text, holding every value the
// computation produced so that opening a file never recomputes anything.
//
// The writer gives the file's exact bytes: the declaration
// <?xml version="1.0" encoding="ISO-8859-1"?>, LF line breaks, a fixed
// sequence of elements named after the chart's members, numbers with a full
// stop, angles in their sexagesimal text forms (" 215d07'42.13200\"") and the
// chart's Windows-1252 text bytes unconverted. Text values are escaped (&, <,
// >), and the control bytes XML cannot hold (0x01-0x1F but tab) are written
// as blanks; in the six texts of the birth data (names, city, county, state,
// country) every control character is a blank, written and read alike
// (chartText, birthvalues.h).
//
// The reader parses the bytes (xmlelements.h: size, DTD and depth limits,
// bare '&' of older files tolerated), then fills the chart step by step,
// finding each element as the (n+1)-th of its name below the element
// searched, so that element order and line breaks do not matter. Missing
// optional values become the invalid value; a missing sex, birth date-hour,
// zero date, place coordinate, sidereal time, position table, house cusp,
// solar hour, lunation or lords refuses the file, and so does a stored code
// out of its range (a house system other than 0..5, a subdivision sign other
// than -1..11). A cusp written ERROR (one its house system could not place)
// reads as the invalid value. A place no dialog takes (isLongitudeOnEarth,
// isLatitudeOnEarth), a moment outside the dates the chart's ephemeris
// computes (isInCalendarRange at the chart's accuracy) and a birth value
// outside its range (birthvalues.h: a text longer than its field, a date's
// year or seconds, U.T. - Legal, a zone number) are refused too, naming the
// element.
//
// Callers: Save and loadHoroscopeFile (horoscopefile.h), the text import.
#pragma once

#include <string>

#include "engine/carteduciel.h"
#include "foundation/mystring.h"

// The whole file text of the chart; the chart is only read.
mystring horoscopeToXml(const CarteduCiel& chart);

// Fills the chart from a whole file text. False when the text is refused,
// with the chart partly filled (callers fill a fresh chart and discard it)
// and, when `error` is given, the reason (with line and column for a file
// that is not well-formed XML).
bool ReadXml(CarteduCiel* chart, const mystring& text, std::string* error = nullptr);

// Why the bytes cannot be a horoscope file at all, said for the user: a NUL
// byte, or a UTF-16 or UTF-32 byte-order mark (a horoscope file is
// single-byte text). Empty when neither; ReadXml refuses both.
std::string horoscopeBytesProblem(const mystring& text);
