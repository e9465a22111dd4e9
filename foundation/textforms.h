// Text forms of angles and date-hours and their parsers. Numbers are always
// written and read with the "C" conventions (decimal point '.'), whatever the
// user's locale. Month and weekday names are Windows-1252 bytes.
#pragma once

#include "foundation/mylanguage.h"
#include "foundation/mystring.h"

// Names by the language word: French for mylanguage::French, else English;
// "???" out of range. month 1..12; weekday 0 (Sunday) .. 6.
mystring monthName(const mylanguage& language, int month);
mystring weekdayName(const mylanguage& language, int weekday);

// Marks and letters, the same in both languages (made once, kept for the
// whole run).
const mystring& degreeMark(const mylanguage& language); // "d"
const mystring& hourMark(const mylanguage& language); // "h"
const mystring& minuteMark(const mylanguage& language); // "'"
const mystring& secondMark(const mylanguage& language); // '"'
const mystring& eastLetter(const mylanguage& language); // "E"
const mystring& westLetter(const mylanguage& language); // "W"
const mystring& northLetter(const mylanguage& language); // "N"
const mystring& southLetter(const mylanguage& language); // "S"
const mystring& julianMark(const mylanguage& language); // "JD"
const mystring& gregorianMark(const mylanguage& language); // "GD"
const mystring& decimalMark(const mylanguage& language); // "."

// An angle of the given magnitude (not negative) and sign. Degrees and hours
// are written as units, minutes and seconds with `decimals` decimals (" 12d30'00.00\""),
// then the letter of the convention, or a leading "-" or " " without one;
// radians and plain numbers as a number ("03.14"). "ERROR" for a negative or
// unusable magnitude or an unknown unit. Made in `text`, whose buffer is
// reused when it has room.
void angleTextInto(mystring& text, const mylanguage& language, long double magnitude, int unit, int letters,
                   bool negative, int decimals);
// The magnitude to write, with `decimals` decimals of seconds, for an angle
// below `limit` (a full turn, or the 30 degrees of a sign) that must not be
// written as the limit: the magnitude itself, or the last value below the
// limit when its seconds would round up to it (29.9999999 degrees below 30
// is written 29d59'59.99"). A magnitude outside [0, limit) is kept.
long double magnitudeShownBelow(long double magnitude, long double limit, int decimals);
// Reads "12d30'15.5\" W", "-3h20", "12.5": unit (0 for a plain number), letter
// convention, magnitude and sign. A sign stands once, in front of the number
// (blanks may follow it, as in "-  3d30'00.00\""); a blank stands between the
// parts of an angle ("48d 51'"), never inside a number. False for a malformed
// text ("--48d", "-4-8d", "5d+3'", "1 2d"), a sign together with a letter, or
// East/West beyond 180 degrees or 12 hours.
bool angleFromText(const mylanguage& language, const char* text, int& unit, int& letters,
                   long double& magnitude, bool& negative);

// The kinds of angle a typed field takes (a dialog's edit, an editor's
// column, a field of a text line, a script's argument). Each needs its hour
// or degree mark; they differ in the letter that may follow the angle:
//   longitude      E or W (east positive), or a sign: hours or degrees;
//   latitude       N or S (north positive), or a sign: degrees or hours;
//   unlettered     a sign, no letter (a zone correction, an ayanamsa);
//   zodiacDegrees  degrees of the zodiac: the degree mark, no letter, no hours.
enum class AngleKind { longitude, latitude, unlettered, zodiacDegrees };

// What the reading of a field's text found.
enum class AngleReading {
  taken,      // an angle of the field's kind
  malformed,  // no angle, text before or after it, or a letter or unit the kind does not take
  noUnit,     // a plain number, without its hour or degree mark
  beyondEastWest,  // E or W beyond 12 hours or 180 degrees (the parts are given)
};

// The one reader of a typed angle: the whole text (blanks around it aside)
// is an angle of that kind in angleFromText's forms. A letter, when there is
// one, is the last thing in the text, and only one; it belongs to the kind
// (a latitude's W or a longitude's N is malformed). The parts are those of
// angleFromText, written for taken and beyondEastWest.
AngleReading angleOfKindFromText(const mylanguage& language, AngleKind kind, const char* text, int& unit,
                                 int& letters, long double& magnitude, bool& negative);

// "2000-01-01 12:00:00.00 GD"; " JD" for the Julian calendar.
mystring dateHourShortText(const mylanguage& language, int day, int month, int year, int hour,
                           int minute, long double seconds, bool julian);
// "Saturday January 1, 2000 12h0' 0.00\" GD" / "Samedi 1 Janvier 2000 ...";
// years 0 and below end with " (100 B.C.)" / " (100 avant J.C.)".
mystring dateHourLongText(const mylanguage& language, int weekday, int day, int month, int year,
                          int hour, int minute, long double seconds, bool julian);
// The one reader of a date-hour text, whatever way it comes in (a dialog's
// date, a field of the tools, a line of the text import, an element of a
// horoscope file, a script's argument). Its one rule: the whole text, blanks
// around it aside, is
//     [sign]year-month-day[ hour[:minute[:seconds]]][ mark]
//  - one sign at most, "-" or "+", and only in front of the year's digits
//    ("-44-03-15 12", "-005-01-01"; not "--2000", "- 2000", "+-1");
//  - year, month, day, hour and minute are decimal digits only, seconds
//    digits with at most one decimal point between digits: nothing else
//    stands between the separators, and a separator is never left without
//    its number ("12:+5", "12:00:-0", "12::", "12:" are refused);
//  - "-" joins the date, ":" the hour; blanks stand between the date and the
//    hour and before the mark, nowhere else;
//  - the calendar mark "JD" (Julian) or "GD" (Gregorian), when there is one,
//    stands once, last, after a blank, where the short text writes it
//    ("2000-01-01 JD", "2000-01-01 12:00:00.00 GD"; not "20JD00-01-01",
//    "JD 2000-01-01", "2000-01-01 GD GD");
//  - month 1 to 12, day 1 to the last of its month in that calendar
//    (1990-02-31 and 1900-02-29 GD are refused), hour 0 to 23, minute 0 to
//    59, seconds from 0 to below 60.
// Without a mark the Julian calendar is taken for negative years and for
// dates before 1582-10-15. What dateHourShortText writes, it reads.
bool dateHourFromText(const mylanguage& language, const mystring& text, int& day, int& month,
                      int& year, int& hour, int& minute, long double& seconds, bool& julian);
// The number of days of a month (1 to 12) in the Julian or the Gregorian
// calendar, years counted astronomically; 0 for a month out of range.
int daysInMonth(int year, int month, bool julian);
