// The values a chart's birth data hold and the one range of each, whichever
// way a chart comes in: the New horoscope dialog's form
// (shell/birthdataform.h), the text import (textimport.h), the script command
// ComputeHoroscope and the horoscope file's reader (horoscopexml.h) all check
// here, and each refuses naming its own field:
//  - a date's year from -4999 to 5000 (5000 B.C.E. to 5000: New horoscope's
//    field takes 1 to 5000, with or without its era box), month 1 to 12, day
//    1 to the last of its month, hour 0 to 23, minute 0 to 59, seconds from 0
//    to 59.99 as the chart keeps them, in hundredths (59.995 would be the
//    next minute); the Julian or the Gregorian calendar for any date;
//  - the UT inside the dates the ephemeris in use computes (ephemerisrange.h);
//  - U.T. - legal, when the chart holds both date-hours: a correction some
//    zone has kept, -16 to 16 hours (isZoneCorrection, data/placerecords.h);
//  - the place on Earth (isLongitudeOnEarth, isLatitudeOnEarth);
//  - the texts: last and first name at most 29 characters, city 34, county
//    30, state and country 59 (textLengthRefusal, foundation/typedfields.h),
//    holding no control character: every reader and every writer of a
//    chart's texts (the horoscope file, the text line of the export and the
//    backup file, the text import, the database record, New horoscope, the
//    solar return, ComputeHoroscope) puts a blank for each (chartText), so
//    that a text never ends a line early, spoils a file name, or comes back
//    as another;
//  - the sex 0, 1 or 2 and the zone number -1 (none) to 32767.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/carteduciel.h"
#include "foundation/mydatehour.h"

inline constexpr int kBirthYearLow = -4999;
inline constexpr int kBirthYearHigh = 5000;

// The room of each text of the birth data, in characters.
inline constexpr size_t kLastNameRoom = sizeof(Person::lastname) - 1;
inline constexpr size_t kFirstNameRoom = sizeof(Person::firstname) - 1;
inline constexpr size_t kCityRoom = sizeof(Ville::city) - 1;
inline constexpr size_t kCountyRoom = sizeof(Ville::county) - 1;
inline constexpr size_t kStateRoom = sizeof(CarteduCiel::state) - 1;
inline constexpr size_t kCountryRoom = sizeof(CarteduCiel::country) - 1;

// A text of a chart (last and first name, city, county, state, country) as
// every reader and writer holds it: each control character
// (windows1252::isTextControl: U+0001 to U+001F, and the five bytes
// Windows-1252 leaves empty, which Windows reads as the controls U+0081,
// U+008D, U+008F, U+0090, U+009D) a blank, one byte for one, every other
// byte as it stands. `blanked`, when given, receives the control characters
// put as blanks, each once, in the order they first come.
std::string chartText(std::string_view text, std::u32string* blanked = nullptr);
// Of the characters of a chart's text that Windows-1252 has no letter for
// (korvanta::charactersOutsideAnsi: in a text typed or pasted, given by a
// script or read from a UTF-8 line), those that refuse it: every one but the
// controls of the five empty places (U+0081, U+008D, U+008F, U+0090,
// U+009D), each a blank there (chartText) as U+0001 to U+001F are. The one
// verdict of New horoscope, the solar return, the text import and
// ComputeHoroscope.
std::u32string refusedInChartText(std::u32string outside);

// Seconds of a birth time: from 0, and at most 59.99 once rounded to the
// hundredths the chart keeps.
bool isBirthSeconds(long double seconds);

// A chart's date-hour from its text (the forms mydatehour::setFromText reads,
// "1990-07-14 20:30:00.00 GD"), each part within its range. Nothing otherwise,
// with the reason in `refusal` (when given): "not a date and hour", "the year
// 6000 is not from -4999 to 5000", "the seconds are not from 0 to 59.99".
std::optional<mydatehour> birthDateHourFromText(std::string_view text, std::string* refusal = nullptr);

// Why a chart's local and UT date-hours cannot be one birth, when both are
// valid, the difference to the hundredth of a second as the two were
// written: "U.T. - Legal is 96432h00'00.00\", not from -16 to 16 hours",
// "U.T. - Legal is -16h00'00.01\", not from -16 to 16 hours". Empty when
// they can, or when either is not valid (a chart without its legal time).
std::string birthCorrectionRefusal(const mydatehour& local, const mydatehour& ut);
