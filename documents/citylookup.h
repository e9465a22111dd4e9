// City and time-zone lookup: from a country, an optional state, an optional
// county and a city name to the city's coordinates and, for a legal
// date-hour, the time-zone regime in force and the Universal Time.
//
// The files lie below the options' countriesDirectory C (records in
// data/placerecords.h):
//   C/dircountries.kvt                the country and state directory
//   C/<country dir>/lonlat.kvt        cities of a country without states
//   C/<country dir>/<state dir>/lonlat.kvt
//   <folder of the cities file>/Z<n>.kvt   regimes of zone n
// File and folder names are matched ignoring ASCII case. A directory field
// may use '\' (written on another system); one that is absolute or climbs
// with ".." counts as a missing cities file.
//
// Names (country, state, county, city) are compared as the user reads them:
// case, accents, blanks, punctuation and symbols ignored, in one order for
// every language (the user's LANG, LC_ALL or LC_COLLATE change nothing). Nothing here shows a box or writes a file: every text goes into the
// caller's feedback buffer, cut to its size. Callers: the new horoscope, home
// city and solar return dialogs, the text import.
#pragma once

#include <cstdint>
#include <string>

#include "data/placerecords.h"
#include "foundation/mydatehour.h"
#include "foundation/mylist.h"

// 0 when the two Windows-1252 names are equal for the user, negative when a
// sorts first, positive when b does; -2 when either cannot be compared.
// Every name match of the lookup, and every list of place names, uses it.
int compareNames(const char* a, const char* b);

// Overwrites the record with the first directory entry whose name equals the
// record's name; false leaves it as it was.
bool findCountryEntry(RepertoirePaysEtat& record, const mylist<RepertoirePaysEtat>& list);
// True when some entry is owned by the country (the country has states);
// false for null or a name of 60 characters or more.
bool countryHasStates(const char* country, const mylist<RepertoirePaysEtat>& list);

// Searches the cities file for place.city in place.county. False (with its
// text) when the feedback buffer is unusable or the file is missing or
// damaged; true otherwise, `found` telling whether one city was chosen (then
// `place` is its record).
bool findCity(Ville& place, const char* path, bool& found, char* feedback, int size);

// Which time a date-hour converted with a zone file holds.
enum class DateReading {
  legal,      // a reading of the clocks of the place, turned into UT
  universal,  // a UT, turned into the legal time of the place
};

// The one conversion between the legal time of a zone and UT, both ways,
// with the regimes of the zone file at path (the 7777 correction uses the
// city's longitude). A regime's end is a reading of its own clock, its start
// one of the clock of the regime that ends there (a change is written alike
// on both sides); a regime no other ends where it starts has its start in its
// own legal time. A regime holds from the moment of its start up to, not at,
// the moment of its end when another starts there (at the moment of a change
// the new regime is in force); an end that no regime follows is its own.
//   universal: the legal time of the regime in force at that UT, the first in
//     file order when several are: every UT has exactly one legal time.
//   legal: a reading the clock shows under one regime is read in it; one it
//     shows twice (the hour a daylight saving time gives back, the day a place
//     went over the date line) in the first in file order, the earlier moment;
//     one it never shows (the hour skipped in the spring) in the regime whose
//     bounds hold it, the one that begins at the change. A legal or converted
//     date within one day of a bound of the regime adds the warning "Date is
//     near a time change boundary" (an hour or a day that a change repeated
//     or skipped).
// False when the path or feedback is unusable or the file cannot be opened;
// true otherwise, `found` telling whether a regime was applied (the date
// unchanged when none was). The regimes read are those before the first
// damaged (RecordCodec<RegimeHoraire>::intact) or incomplete record: when
// none of them holds the date, "Cannot find correction." and, on the next
// line, "Damaged time zones file: " and the path. An undamaged file none of
// whose regimes holds the date gives "Cannot find correction." and, on the
// next line, the date and why: past the end of every regime (the year of the
// last end), before the start of every one (the year of the first), or in a
// gap between them.
bool convertWithZoneFile(mydatehour& date, DateReading given, const char* path, bool& found, const Ville& city,
                         char* feedback, int size);
// The legal date-hour turned into UT (convertWithZoneFile, legal).
bool applyTimeZoneCorrection(mydatehour& date, const char* path, bool& found, const Ville& city,
                             char* feedback, int size);

// The one place lookup. Country, state, county and city are in and out (a
// found city replaces county and city); the coordinate texts (either may be
// null) come back in the angle text form with the E/W and N/S letters, empty
// when the city is not found; with `convert`, the date text (legal time) comes
// back in UT, empty when no regime holds it, and timeZone is the city's zone;
// a city of zone -1 (none) says so and gives false, the date unchanged.
// A date no regime holds is told in the feedback after "Cannot find
// correction.": which date, and that it lies past the end of the zone file's
// regimes (the year they end), before their start, or between two; the same
// words on one line in `notConverted`, when given.
// False when an error stopped the lookup; true does not mean found.
bool lookUpCity(char* country, int countrySize, char* state, int stateSize, char* county,
                int countySize, char* city, int citySize, char* longitude, int longitudeSize,
                char* latitude, int latitudeSize, char* date, int dateSize, char* feedback,
                int feedbackSize, const char* countriesDirectory, const char* defaultCountry,
                const char* defaultState, int16_t& timeZone, bool convert, std::string* notConverted = nullptr);

// The lookup of lookUpCity without the coordinate texts, converting a
// date-hour at the city found, exactly (no text form between): the legal time
// into UT or a UT into the legal time (convertWithZoneFile). `converted`
// tells whether a regime was applied (then `date` is the converted one; else
// it is unchanged) and timeZone is the found city's zone. False when an error
// stopped the lookup, the city has no zone (-1) or the date is not valid;
// true does not mean found.
bool convertAtCity(char* country, char* state, char* county, int countySize, char* city, int citySize,
                   mydatehour& date, DateReading given, bool& converted, char* feedback, int feedbackSize,
                   const char* countriesDirectory, const char* defaultCountry, const char* defaultState,
                   int16_t& timeZone);
