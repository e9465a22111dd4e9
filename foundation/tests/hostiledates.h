// Date-hour texts against the one rule of a date-hour text (dateHourFromText,
// foundation/textforms.h), for the tests of every way a date comes in: a
// dialog's zero date, a field or line of the tools, the calculators, the
// text import, the horoscope file and the scripts' commands. Each way
// refuses every text of kHostileDates (most were once read as another date:
// in the Julian calendar 13 days off, another year, another hour) and takes
// each of kTakenDates, the forms the writers write and the Parts give.
#pragma once

namespace hostiledates {

inline constexpr const char* kHostileDates[] = {
    // The calendar mark inside the date or the hour, first, or twice.
    "20JD00-01-01 12:00:00",
    "20JD00-01-01 12:00:00.00",
    "2000-0GD1-01 12:00:00",
    "2000-01-01 1JD2:00",
    "JD 2000-01-01 12:00:00",
    "2000-01-01 12:00:00 GD GD",
    "2000-01-01 12:00:00.00GD",
    // Signs: more than one, apart from the year, or in front of a part.
    "----2000-01-01 12:00:00",
    "--2000-01-01 12:00:00",
    "- 2000-01-01 12:00:00",
    "-+2000-01-01 12:00:00",
    "2000-01-01 12:+5",
    "2000-01-01 12:00:-0",
    "2000-+1-01 12:00:00",
    // A separator without its number, blanks and letters inside a number.
    "2000-01-01 12::",
    "2000-01-01 12:",
    "2000-01-01 12:00:00:00",
    "2000 -01-01 12:00:00",
    "2000-01-01 12: 00",
    "2000-01-01 12:00:1e1",
    "2000-01-01 12:00:5,5",
    "2000-01-01 12h00",
    "2000/01/01 12:00:00",
    "2000-01-01\t12:00:00",
};

// Taken everywhere, read as 2000-01-01 12:00 UT (Gregorian) unless it says
// another calendar.
struct TakenDate {
  const char* text;
  bool julian;
};
inline constexpr TakenDate kTakenDates[] = {
    {"2000-01-01 12:00:00.00 GD", false},
    {"2000-01-01 12:00:00 GD", false},
    {"2000-01-01 12:00", false},
    {"+2000-01-01 12", false},
    {"  2000-01-01   12:00:00.00   GD  ", false},
    {"2000-01-01 12:00:00.00 JD", true},
};

}  // namespace hostiledates
