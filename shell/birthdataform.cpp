#include "shell/birthdataform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <algorithm>

#include "data/options.h"
#include "engine/carteduciel.h"
#include "documents/birthvalues.h"
#include "documents/horoscopefile.h"
#include "foundation/cnumeric.h"
#include "foundation/mystring.h"
#include "foundation/typedfields.h"
#include "platform/strings.h"

namespace shell {

namespace {

// City, County, State, Country.
constexpr PlaceControls kPlaceControls{211, 210, 209, 208};

// A date field's number, the whole text (an empty hour or minute is 0); the
// range is the check's affair.
std::optional<long> integerText(const std::string& text, bool mayBeEmpty = false) {
  if (mayBeEmpty && trimmed(text).empty()) return 0;
  const std::optional<int64_t> value = readIntegerField(text, -2147483647, 2147483646);
  if (!value) return std::nullopt;
  return static_cast<long>(*value);
}

// The seconds, a decimal number with a point written whole ("30,5" is not
// 30) within a birth's seconds (59.995 would be the next minute); an empty
// text is 0.
std::optional<long double> secondsText(const std::string& text) {
  if (trimmed(text).empty()) return 0;
  const std::optional<long double> seconds = readDecimalField(text, {0, 60, true, false});
  if (!seconds || !isBirthSeconds(*seconds)) return std::nullopt;
  return seconds;
}

struct FieldCheck {
  const std::string* text;
  long low, high;  // inclusive
  bool mayBeEmpty;
  int stringId;
  int control;
};

// The six range tests of one date's texts, in the dialog's order. The year
// is written from 1 on, with the era box for the years up to 0.
std::optional<InputError> checkDateFields(const DateFields& d, const int controls[6]) {
  const long highestYear = d.era ? 1 - kBirthYearLow : kBirthYearHigh;
  const FieldCheck checks[] = {{&d.day, 1, 31, false, 3569, controls[0]},
                               {&d.month, 1, 12, false, 3570, controls[1]},
                               {&d.year, 1, highestYear, false, 3571, controls[2]},
                               {&d.hour, 0, 23, true, 3572, controls[3]},
                               {&d.minute, 0, 59, true, 3573, controls[4]}};
  for (const FieldCheck& c : checks) {
    const std::optional<long> v = integerText(*c.text, c.mayBeEmpty);
    if (!v || *v < c.low || *v > c.high) return badInput(c.control, c.stringId);
  }
  if (!secondsText(d.second)) {
    InputError error = badInput(controls[5], 3574);
    error.text += decimalCommaHint(d.second);
    return error;
  }
  return std::nullopt;
}

}  // namespace

mydatehour DateFields::build() const {
  mydatehour out;
  const std::optional<long> d = integerText(day), m = integerText(month), typedYear = integerText(year),
                            h = integerText(hour, true), mi = integerText(minute, true);
  if (!d || !m || !typedYear || !h || !mi || !secondsText(second)) return out;
  const long y = era ? 1 - *typedYear : *typedYear;
  // The seconds as typed, their sign aside (the field takes one in front of
  // a number of at least 0: "+5", "-0"), for the date-hour text has none there.
  std::string seconds = trimmed(second).empty() ? std::string("0") : trimmed(second);
  if (seconds[0] == '+' || seconds[0] == '-') seconds.erase(0, 1);
  const std::string text = std::to_string(y) + "-" + std::to_string(*m) + "-" + std::to_string(*d) + " " +
                           std::to_string(*h) + ":" + std::to_string(*mi) + ":" + seconds + (julian ? " JD" : " GD");
  // Each part within its range, a day past the month's end refused, as every
  // way a chart comes in takes the date.
  return birthDateHourFromText(text).value_or(out);
}

void DateFields::show(const mydatehour& date, bool hundredths) {
  if (!date.isValid()) {
    clear();
    return;
  }
  day = std::to_string(date.day());
  month = std::to_string(date.month());
  const int y = date.year();
  era = y <= 0;
  year = std::to_string(era ? 1 - y : y);
  hour = std::to_string(date.hour());
  minute = std::to_string(date.minute());
  // Hundredths below a minute: a value a hair under 60 stays 59.99, never 60.
  const long count =
      hundredths ? std::min(5999L, static_cast<long>(std::lround(static_cast<double>(date.seconds()) * 100)))
                 : 100 * static_cast<long>(std::floor(date.seconds()));
  second = std::to_string(count / 100);
  if (const long fraction = count % 100; fraction != 0) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02ld", fraction);
    second += std::string(".") + (digits[1] == '0' ? std::string(1, digits[0]) : std::string(digits));
  }
  julian = date.isJulianCalendar();
}

bool DateFields::empty() const {
  return day.empty() && month.empty() && year.empty() && hour.empty() && minute.empty() && second.empty();
}

BirthDataForm::BirthDataForm(OptionsHolder options, std::string prefillFile, CityChooser cities,
                             RegimeChooser zones)
    : options_(options), prefillFile_(std::move(prefillFile)), cities_(std::move(cities)), zones_(std::move(zones)) {}

const Options* BirthDataForm::options() const { return options_ ? options_->get() : nullptr; }

void BirthDataForm::setUp() {
  sex = kNeuter;
  backup = true;
  database = options() && options()->saveToDatabase != 0;
  if (!prefillFile_.empty()) prefill();
}

void BirthDataForm::prefill() {
  // The file is read as File > Open reads it, so that the dialog shows what
  // the chart holds (character references decoded, fractions of seconds
  // kept); a file the reader refuses says why and fills nothing.
  auto chart = std::make_unique<CarteduCiel>();
  if (!loadHoroscopeFile(prefillFile_.c_str(), chart.get(), nullptr, true)) return;
  const CarteduCiel& c = *chart;
  auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
  lastName = text(c.person.lastname, sizeof c.person.lastname);
  firstName = text(c.person.firstname, sizeof c.person.firstname);
  sex = c.person.sex == 2 ? kWoman : c.person.sex == 1 ? kMan : kNeuter;
  local.show(c.birthdatehourlocale, true);
  city = text(c.birthplace.city, sizeof c.birthplace.city);
  county = text(c.birthplace.county, sizeof c.birthplace.county);
  state = text(c.state, sizeof c.state);
  country = text(c.country, sizeof c.country);
  ut.show(c.birthdatehourut, true);
  longitude = longitudeText(c.birthplace.longitude);
  latitude = latitudeText(c.birthplace.latitude);
}

void BirthDataForm::forNow() {
  lastName.clear();
  firstName.clear();
  local.clear();
  ut.clear();
  city.clear();
  county.clear();
  state.clear();
  country.clear();
  feedback.clear();
  longitude.clear();
  latitude.clear();
  sex = kNeuter;
  backup = false;
  database = false;
  timeZone = 0;
  const Options* o = options();
  if (!o) return;
  mydatehour now;
  now.setToNow();
  local.show(now);
  ut.show(now + static_cast<long double>(o->utMinusLegal) / 24.0L);
  place_ = o->homeCity;
  showHomePlace(*o, placeTextsOf(*this));
  lastName = stringTableText(3275);
}

std::optional<InputError> BirthDataForm::chooseCity() {
  if (!takeChosenCity(cities_, place_, placeTextsOf(*this)))
    return std::nullopt;
  return correction();
}

std::optional<InputError> BirthDataForm::correction() {
  const Options* o = options();
  if (!o) return std::nullopt;
  if (!local.empty())
    if (auto error = checkLocalDate()) return error;
  if (city.empty()) return badInput(211, 3127);
  if (auto error = checkPlaceTextsOf(*this, kPlaceControls)) return error;
  if (std::string notice = noCitiesNotice(o->countriesDirectory); !notice.empty()) {
    feedback = notice;
    return std::nullopt;
  }
  const mydatehour when = local.build();
  std::string date;
  if (when.isValid()) {
    char text[50];
    when.format(text, sizeof text);
    date = text;
  }
  const bool converting = !date.empty();
  const bool ok = lookUpPlace(*o, country, state, county, city, longitude, latitude, feedback, &date, timeZone);
  // Only a lookup that converted gives a UT: after any other the local time
  // must not pass for UT.
  mydatehour converted;
  if (ok && converting && !longitude.empty() && !date.empty()) converted.setFromText(mystring(date.c_str()));
  // In hundredths, as the chart keeps them: a typed 15.5 stays 15.5.
  ut.show(converted, true);
  return std::nullopt;
}

std::optional<InputError> BirthDataForm::daylightSaving() {
  if (!zones_ || !zones_(regime_)) return std::nullopt;
  const mydatehour when = local.build();
  if (!when.isValid()) return std::nullopt;
  mydatehour result;
  if (regime_.correction != RegimeHoraire::kLocalMeanTime) {
    result = when + regime_.correction / 24.0L;
  } else {
    const std::optional<long double> lon = longitudeOf(longitude);
    if (!lon) return badInput(206, 3575);
    result = when + (-*lon / 24.0L);
  }
  ut.show(result, true);
  feedback = regime_.comment;
  return std::nullopt;
}

std::optional<InputError> BirthDataForm::checkLocalDate() const {
  static const int kControls[6] = {238, 237, 236, 234, 233, 232};
  if (auto error = checkDateFields(local, kControls)) return error;
  if (!local.build().isValid()) return badInput(238, 3123, false);
  return std::nullopt;
}

std::optional<InputError> BirthDataForm::checkUt() const {
  static const int kControls[6] = {230, 229, 228, 226, 225, 224};
  if (auto error = checkDateFields(ut, kControls)) return error;
  const Options* o = options();
  if (std::string refused =
          ephemerisRangeRefusal(ut.build(), o ? o->ephemerisAccuracy : 2, o ? o->binaryEphemerisPath : nullptr);
      !refused.empty()) {
    InputError error = badInput(228, 3124);
    error.text = std::move(refused);
    return error;
  }
  // A bare number has no hour or degree mark: it names no coordinate. A
  // place beyond 12 hours or 90 degrees could be neither computed nor kept in
  // the backup text.
  return checkCoordinates(longitude, 206, latitude, 205);
}

std::optional<InputError> BirthDataForm::checkCorrection() const {
  const std::string refusal = birthCorrectionRefusal(local.build(), ut.build());
  if (refusal.empty()) return std::nullopt;
  return InputError{226, 0, true, 3293, "Date and Hour Universal Time (UT): " + refusal + "."};
}

bool BirthDataForm::writeChart(CarteduCiel& chart) const {
  const mydatehour utDate = ut.build();
  if (!utDate.isValid()) return false;
  chart.birthdatehourut = utDate;
  const std::optional<long double> lon = longitudeOf(longitude);
  if (!lon) return false;
  chart.birthplace.longitude = *lon;
  const std::optional<long double> lat = latitudeOf(latitude);
  if (!lat) return false;
  chart.birthplace.latitude = *lat;
  const mydatehour localDate = local.build();
  if (!localDate.isValid()) return false;
  chart.birthdatehourlocale = localDate;
  // As every reader and writer of a chart's texts holds them: a control
  // character (one pasted in) is a blank.
  setField(chart.person.lastname, chartText(lastName));
  setField(chart.person.firstname, chartText(firstName));
  chart.person.sex = static_cast<signed char>(sex);
  setField(chart.birthplace.city, chartText(city));
  setField(chart.birthplace.county, chartText(county));
  setField(chart.state, chartText(state));
  setField(chart.country, chartText(country));
  chart.birthplace.timezone = timeZone;
  return true;
}

std::optional<InputError> BirthDataForm::checkTexts() const {
  if (auto error = checkTextLengths({{lastName, "Last Name", kLastNameRoom, 218},
                                     {firstName, "First Name", kFirstNameRoom, 217}}))
    return error;
  return checkPlaceTextsOf(*this, kPlaceControls);
}

bool BirthDataForm::ok(CarteduCiel& chart, bool& backupOut, bool& databaseOut, std::optional<InputError>& error) {
  error = checkTexts();
  if (!error) error = checkLocalDate();
  if (!error) error = checkUt();
  if (!error) error = checkCorrection();
  if (error || !writeChart(chart)) return false;
  backupOut = backup;
  databaseOut = database;
  return true;
}

}  // namespace shell
