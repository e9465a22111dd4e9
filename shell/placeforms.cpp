/*
 * Shared helpers for the place dialogs. They build `InputError` answers, check text lengths
 * against the record fields, and turn coordinates and corrections into angle texts and back. They
 * also build folder paths that cannot leave the countries tree. `lookUpPlace` and `convertAtPlace`
 * copy the dialog's strings into fixed char buffers for the city lookup and copy the results back
 * as strings.
 */
#include "shell/placeforms.h"

#include <filesystem>

#include "documents/citylookup.h"
#include "data/options.h"
#include "foundation/myangle.h"
#include "foundation/pathcase.h"
#include "foundation/typedfields.h"
#include "platform/strings.h"

namespace shell {

InputError badInput(int control, int stringId, bool selectAll) {
  // The box text is the string's own text, with caption 3293.
  return InputError{control, stringId, selectAll, 3293, stringTableText(stringId)};
}

InputError listError(int stringId, std::string text) {
  // An empty text falls back to the string table. Control 0 moves the focus nowhere.
  if (text.empty()) text = stringTableText(stringId);
  return InputError{0, stringId, false, 3294, std::move(text)};
}

std::optional<InputError> checkTextLengths(std::initializer_list<TextField> fields) {
  for (const TextField& f : fields) {
    // Fields are checked in the order listed, and only the first refusal is reported. Its text
    // already names the field, so `stringId` stays 0.
    std::string refusal = textLengthRefusal(f.name, f.capacity, f.text);
    if (!refusal.empty()) return InputError{f.control, 0, true, 3293, std::move(refusal)};
  }
  return std::nullopt;
}

std::optional<InputError> checkPlaceTexts(const std::string& city, const std::string& county, const std::string& state,
                                          const std::string& country, PlaceControls controls) {
  // Each capacity is the field size minus one, leaving the NUL's byte. City's 34 characters
  // therefore match the 35-byte `cityBuffer` in `lookUpPlace`.
  return checkTextLengths({{city, "City", sizeof(Ville::city) - 1, controls.city},
                           {county, "County", sizeof(Ville::county) - 1, controls.county},
                           {state, "State", sizeof(Options::homeState) - 1, controls.state},
                           {country, "Country", sizeof(Options::homeCountry) - 1, controls.country}});
}

namespace {

std::string angleText(const myangle& a) {
  const mystring text = a.toText(2);
  // A null text becomes an empty string.
  return text.getText() ? text.getText() : "";
}


}  // namespace

std::string longitudeText(long double hours) { return angleText(longitudeAngle(hours, 2)); }

std::string latitudeText(long double degrees) { return angleText(latitudeAngle(degrees, 2)); }

std::string hoursText(long double hours) {
  myangle a;
  a.setHours(hours);
  return angleText(a);
}

std::optional<long double> longitudeOf(const std::string& text) {
  long double hours;
  // `hours` is set only on a successful reading, so it is returned only then.
  if (longitudeFromText(text.c_str(), hours) != PlaceReading::taken) return std::nullopt;
  return hours;
}

std::optional<long double> latitudeOf(const std::string& text) {
  long double degrees;
  if (latitudeFromText(text.c_str(), degrees) != PlaceReading::taken) return std::nullopt;
  return degrees;
}

std::optional<long double> correctionOf(const std::string& text) {
  myangle a;
  long double hours;
  // A text that parses can still fail to give hours; both cases give nothing.
  if (a.parseAs(AngleKind::unlettered, text.c_str()) != AngleReading::taken || !a.getHours(hours))
    return std::nullopt;
  return hours;
}

std::optional<InputError> checkCoordinates(const std::string& longitude, int longitudeControl,
                                           const std::string& latitude, int latitudeControl, CoordinateEnds ends) {
  long double value;
  // Only success matters here, so one `value` serves both readings. The longitude is checked
  // first, so when both are bad its control takes the focus.
  if (longitudeFromText(longitude.c_str(), value, ends) != PlaceReading::taken)
    return badInput(longitudeControl, 3152);
  if (latitudeFromText(latitude.c_str(), value, ends) != PlaceReading::taken) return badInput(latitudeControl, 3153);
  return std::nullopt;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // Avoids a doubled slash: "a/" and "a" both join with "b" to give "a/b".
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::optional<std::string> placeFolder(const std::string& folder, const char* part) {
  std::string p = part ? part : "";
  // Backslashes become slashes first, so "..\x" is caught as "../x". A null `part` counts as
  // empty.
  for (char& c : p)
    if (c == '\\') c = '/';
  if (!p.empty() && p[0] == '/') return std::nullopt;
  // `at <= size` lets the last segment be checked too. "eu/.." splits into "eu" and "..", and is
  // refused. Only a segment that is exactly ".." is refused, so "..a" passes.
  for (size_t at = 0; at <= p.size();) {
    size_t slash = p.find('/', at);
    if (slash == std::string::npos) slash = p.size();
    if (slash - at == 2 && p.compare(at, 2, "..") == 0) return std::nullopt;
    at = slash + 1;
  }
  return joinPath(folder, p);
}

std::string countriesDirectoryFile(const char* countriesDirectory) {
  // A null folder gives the bare file name, relative to the working directory.
  return matchPathIgnoringCase(joinPath(countriesDirectory ? countriesDirectory : "", "dircountries.kvt"));
}

std::string noCitiesNotice(const char* countriesDirectory) {
  const std::string file = countriesDirectoryFile(countriesDirectory);
  std::error_code error;
  // The error_code overload makes an unreadable path count as missing rather than throw.
  if (std::filesystem::is_regular_file(file, error)) return {};
  return "No cities are installed (" + file + " is missing): type the coordinates by hand.";
}

bool lookUpPlace(const Options& o, std::string& country, std::string& state, std::string& county,
                 std::string& city, std::string& longitude, std::string& latitude, std::string& feedback,
                 std::string* date, int16_t& zone) {
  // The buffer sizes match the record fields: longer texts are cut silently by `setField`, so
  // callers check them first with `checkPlaceTexts`.
  char countryBuffer[60], stateBuffer[60], countyBuffer[31], cityBuffer[35];
  char lon[50] = {}, lat[50] = {}, when[50] = {}, said[300] = {};
  setField(countryBuffer, country);
  setField(stateBuffer, state);
  setField(countyBuffer, county);
  setField(cityBuffer, city);
  // A null or empty date means only the place is looked up, and the date is left untouched.
  const bool convert = date && !date->empty();
  if (convert) setField(when, *date);
  const bool ok = lookUpCity(countryBuffer, sizeof countryBuffer, stateBuffer, sizeof stateBuffer, countyBuffer,
                             sizeof countyBuffer, cityBuffer, sizeof cityBuffer, lon, sizeof lon, lat, sizeof lat,
                             when, sizeof when, said, sizeof said, o.countriesDirectory, o.defaultCountry,
                             o.defaultState, zone, convert);
  // The buffers are copied back whatever `ok` says, so the feedback and any partial results of a
  // failed lookup also reach the dialog.
  country = countryBuffer;
  state = stateBuffer;
  county = countyBuffer;
  city = cityBuffer;
  longitude = lon;
  latitude = lat;
  feedback = said;
  if (convert) *date = when;
  return ok;
}

std::optional<mydatehour> convertAtPlace(const Options& o, const std::string& country, const std::string& state,
                                         const std::string& county, const std::string& city, const mydatehour& date,
                                         DateReading given) {
  char countryBuffer[60], stateBuffer[60], countyBuffer[31], cityBuffer[35], said[300] = {};
  setField(countryBuffer, country);
  setField(stateBuffer, state);
  setField(countyBuffer, county);
  setField(cityBuffer, city);
  // The conversion works on a copy, so `date` is never changed and nothing is returned unless the
  // city was found and the conversion applied.
  mydatehour converted = date;
  bool applied = false;
  int16_t zone = 0;
  if (!convertAtCity(countryBuffer, stateBuffer, countyBuffer, sizeof countyBuffer, cityBuffer, sizeof cityBuffer,
                     converted, given, applied, said, sizeof said, o.countriesDirectory, o.defaultCountry,
                     o.defaultState, zone) ||
      !applied)
    return std::nullopt;
  return converted;
}

std::string bounded(const std::string& text, size_t limit) {
  return text.size() > limit ? text.substr(0, limit) : text;
}

std::string trimmed(const std::string& text) {
  // Only spaces and tabs are trimmed; an all-blank text gives an empty string.
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  const size_t to = text.find_last_not_of(" \t");
  return text.substr(from, to - from + 1);
}

bool takeChosenCity(const CityChooser& cities, Ville& place, const PlaceTexts& texts) {
  if (!cities) return false;
  std::string chosenState, chosenCountry;
  // The texts are written only after the chooser returns true; a cancelled list leaves them as
  // they were.
  if (!cities(place, chosenState, chosenCountry)) return false;
  texts.city = place.city;
  texts.county = place.county;
  // The coordinate texts come from the record's numbers: longitude in hours, latitude in degrees.
  texts.longitude = longitudeText(place.longitude);
  texts.latitude = latitudeText(place.latitude);
  // The state and country come from the chooser, not from `place`, and are cut to the 59
  // characters of the option fields.
  texts.state = bounded(chosenState, 59);
  texts.country = bounded(chosenCountry, 59);
  texts.feedback.clear();
  return true;
}

void showHomePlace(const Options& o, const PlaceTexts& texts) {
  // Each text is cut to its record's width (34, 30, 59, 59). The feedback is left alone.
  texts.city = bounded(o.homeCity.city, 34);
  texts.county = bounded(o.homeCity.county, 30);
  texts.state = bounded(o.homeState, 59);
  texts.country = bounded(o.homeCountry, 59);
  texts.longitude = longitudeText(o.homeCity.longitude);
  texts.latitude = latitudeText(o.homeCity.latitude);
}

}  // namespace shell
