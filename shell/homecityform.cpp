/*
 * Keeps the home-city texts in step with the options record that the holder reaches. setUp copies
 * the stored home place and correction into the texts and remembers the coordinate and correction
 * texts it showed. find, chooseCity and chooseRegime refill the texts from the computer's time
 * zone, the place files or a chosen regime. ok checks every text and writes the options back, then
 * saves them. Each step except the time-zone part of find returns quietly when the holder yields
 * no options record.
 */
#include "shell/homecityform.h"

#include <cstdio>

#include "data/options.h"
#include "platform/timezone.h"
#include "shell/shownfield.h"

namespace shell {

namespace {
// City, County, State, Country.
constexpr PlaceControls kPlaceControls{2502, 2501, 2505, 2516};
}  // namespace

HomeCityForm::HomeCityForm(OptionsHolder options, CityChooser cities, RegimeChooser zones)
    : options_(options), cities_(std::move(cities)), zones_(std::move(zones)) {}

// Null when there is no holder; otherwise whatever the holder's get returns, which every caller
// tests before use.
Options* HomeCityForm::options() const { return options_ ? options_->get() : nullptr; }

void HomeCityForm::setUp() {
  const Options* o = options();
  if (!o) return;
  showHomePlace(*o, placeTextsOf(*this));
  // The three shown texts are kept so ok can tell an untouched field from an edited one.
  correction = hoursText(o->utMinusLegal);
  shownLongitude_ = longitude;
  shownLatitude_ = latitude;
  shownCorrection_ = correction;
}

void HomeCityForm::find(std::time_t now) {
  const TimeZoneInfo zone = queryTimeZone(now);
  // The correction is refreshed before the options test, so it changes even when no options record
  // exists.
  if (zone.state != kTimeZoneQueryFailed) correction = hoursText(zone.utMinusLegal);
  const Options* o = options();
  if (!o) return;
  if (std::string notice = noCitiesNotice(o->countriesDirectory); !notice.empty()) {
    feedback = notice;
    return;
  }
  // A place text longer than a city record keeps is looked up nowhere: cut,
  // it would find another place.
  if (const std::optional<InputError> longer = checkPlaceTextsOf(*this, kPlaceControls)) {
    feedback = longer->text;
    return;
  }
  // lookUpPlace needs a zone-number slot, but this form does not use what it receives.
  int16_t zoneNumber = 0;
  lookUpPlace(*o, country, state, county, city, longitude, latitude, feedback, nullptr, zoneNumber);
}

void HomeCityForm::chooseCity(std::time_t now) {
  // When no city is taken from the list (cancelled or nothing chosen), the texts stay as they were
  // and no lookup runs.
  if (!takeChosenCity(cities_, place_, placeTextsOf(*this))) return;
  find(now);
}

void HomeCityForm::chooseRegime() {
  // An empty chooser, or a cancelled one, leaves the correction and feedback untouched.
  if (!zones_ || !zones_(regime_)) return;
  correction = hoursText(regime_.correction);
  feedback = regime_.comment;
}

std::optional<InputError> HomeCityForm::check() const {
  // The empty city is refused first, and the error points at control 2502.
  if (city.empty()) return badInput(2502, 3127);
  if (auto error = checkPlaceTextsOf(*this, kPlaceControls)) return error;
  // The home place is never 12 hours west or at a pole.
  if (auto error = checkCoordinates(longitude, 2504, latitude, 2503, {.west = false, .poles = false})) return error;
  const std::optional<long double> hours = correctionOf(correction);
  if (!hours || !isZoneCorrection(*hours)) return badInput(2517, 3125);
  return std::nullopt;
}

bool HomeCityForm::ok(std::optional<InputError>& error) {
  error = check();
  if (error) return false;
  Options* o = options();
  // Without an options record the dialog still closes, with nothing written or saved.
  if (!o) return true;
  setField(o->homeCity.city, city);
  setField(o->homeCity.county, county);
  setField(o->homeState, state);
  setField(o->homeCountry, country);
  // The dereferenced parses cannot be empty here, because check has already accepted these texts.
  takeShownField(o->homeCity.longitude, longitude, shownLongitude_, *longitudeOf(longitude));
  takeShownField(o->homeCity.latitude, latitude, shownLatitude_, *latitudeOf(latitude));
  takeShownField(o->utMinusLegal, correction, shownCorrection_, static_cast<float>(*correctionOf(correction)));
  saveOptions(o);
  return true;
}

}  // namespace shell
