// What the new-chart, cities, time-zones and home-city dialogs share: the
// answer of a failed check, the nested list dialogs as choosers, the place
// files' folder rules and the angle texts of coordinates and corrections.
//
// The forms hold a dialog's state, actions and checks without widgets; the
// dialogs copy texts between their controls and the form, show the box of a
// failed check (owned by the dialog) and focus the control it names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "data/placerecords.h"
#include "documents/citylookup.h"

struct Options;

namespace shell {

// The holder of the application's options record, read at each use.
using OptionsHolder = const std::unique_ptr<Options>*;

// A failed check or a list's message: the box's text and caption, then the
// control that takes the focus and whether its whole text is selected.
struct InputError {
  int control = 0;
  int stringId = 0;
  bool selectAll = true;
  int caption = 3293;  // "Bad input"; the lists say "Error" (3294)
  std::string text;    // the string's text, filled in where it takes an argument
};

// A check's failure under "Bad input" with the string's own text.
InputError badInput(int control, int stringId, bool selectAll = true);
// A list's message under "Error", focusing nothing.
InputError listError(int stringId, std::string text = {});

// The cities list over the caller's record and its state and country texts
// (59 characters each): true when a city was chosen, and only then are they
// filled.
using CityChooser = std::function<bool(Ville& city, std::string& state, std::string& country)>;
// The place fields a form shows for a city chosen in the cities list.
struct PlaceTexts {
  std::string& city;
  std::string& county;
  std::string& state;
  std::string& country;
  std::string& longitude;
  std::string& latitude;
  std::string& feedback;
};
// The place texts of a form that has them under these names.
template <typename Form>
PlaceTexts placeTextsOf(Form& form) {
  return {form.city, form.county, form.state, form.country, form.longitude, form.latitude, form.feedback};
}

// Runs the cities list over `place`; when a city is chosen fills the texts
// from it (state and country cut at 59 characters), clears the feedback and
// answers true. Without a list, or cancelled, nothing changes.
bool takeChosenCity(const CityChooser& cities, Ville& place, const PlaceTexts& texts);

// Fills the texts with the home place of the options (the feedback aside).
void showHomePlace(const Options& options, const PlaceTexts& texts);

// The time zones list over the caller's regime: true when one was chosen.
using RegimeChooser = std::function<bool(RegimeHoraire& regime)>;

// An hours angle with its E/W letter, a degrees angle with its N/S letter, and
// a plain hours angle, all with two decimals of the seconds ("ERROR" for an
// invalid value).
std::string longitudeText(long double hours);
std::string latitudeText(long double degrees);
std::string hoursText(long double hours);
// A typed place coordinate on Earth (data/placerecords.h longitudeFromText,
// latitudeFromText): a longitude in hours, a latitude in degrees; nothing
// for any other text.
std::optional<long double> longitudeOf(const std::string& text);
std::optional<long double> latitudeOf(const std::string& text);
// A typed correction (U.T. - Legal): an hours angle with a sign and no
// letter, in hours; nothing for any other text.
std::optional<long double> correctionOf(const std::string& text);

// The ends of the coordinate ranges a dialog takes (data/placerecords.h: the
// one rule of where a place lies, which the text import, the script command
// and the cities files follow too).
using ::CoordinateEnds;
// The coordinate texts of a place: each must be a coordinate of its kind
// (its hour or degree mark, its own letters) inside its range, else "Not a
// valid longitude." or "Not a valid latitude." on its control, the longitude
// checked first.
std::optional<InputError> checkCoordinates(const std::string& longitude, int longitudeControl,
                                           const std::string& latitude, int latitudeControl,
                                           CoordinateEnds ends = {});

// The countries directory file below the countries folder, its name matched
// ignoring case.
std::string countriesDirectoryFile(const char* countriesDirectory);
// When the countries folder holds no directory file: "No cities are installed
// (<path> is missing): type the coordinates by hand."; empty when it does.
std::string noCitiesNotice(const char* countriesDirectory);
// folder/part, where part is a folder name of a directory record ('\' read as
// '/'); nothing for a part that is absolute or climbs with "..".
std::optional<std::string> placeFolder(const std::string& folder, const char* part);
// folder/name (name alone for an empty folder).
std::string joinPath(const std::string& folder, const std::string& name);

// The one lookup of a dialog's place texts (Country, State, County, City in
// and out; the coordinates and the feedback out). With a date text (legal
// time, not empty) the lookup converts it to UT in place and sets the zone
// number; without one it only finds the place. The lookup's own result.
bool lookUpPlace(const Options& options, std::string& country, std::string& state, std::string& county,
                 std::string& city, std::string& longitude, std::string& latitude, std::string& feedback,
                 std::string* date, int16_t& zone);

// The date-hour converted at the city the place texts name, exactly
// (documents/citylookup.h convertAtCity): the legal time into UT or a UT into
// the legal time. Nothing when the city is not found, has no zone or no
// regime holds the date.
std::optional<mydatehour> convertAtPlace(const Options& options, const std::string& country,
                                         const std::string& state, const std::string& county,
                                         const std::string& city, const mydatehour& date, DateReading given);

// A text field of a form: its text, its name as its label shows it, the
// characters its record keeps and its control.
struct TextField {
  const std::string& text;
  const char* name;
  size_t capacity;
  int control;
};
// The first field whose text is longer than its record keeps, refused under
// "Bad input" naming it and its room ("Last Name: at most 29 characters (40
// given)."); nothing is ever cut to fit without a word.
std::optional<InputError> checkTextLengths(std::initializer_list<TextField> fields);

// The controls of a form's place texts.
struct PlaceControls {
  int city, county, state, country;
};
// The place texts within what a place record keeps ("City" 34 characters,
// "County" 30, "State" and "Country" 59): the lookup and the chart take them
// whole or not at all.
std::optional<InputError> checkPlaceTexts(const std::string& city, const std::string& county, const std::string& state,
                                          const std::string& country, PlaceControls controls);
template <typename Form>
std::optional<InputError> checkPlaceTextsOf(const Form& form, PlaceControls controls) {
  return checkPlaceTexts(form.city, form.county, form.state, form.country, controls);
}

// Copies text into a fixed field, cut to fit with its NUL.
template <size_t N>
void setField(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// Text cut to at most `limit` bytes.
std::string bounded(const std::string& text, size_t limit);
// Text without leading and trailing blanks.
std::string trimmed(const std::string& text);

}  // namespace shell
