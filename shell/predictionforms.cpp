#include "shell/predictionforms.h"

#include <QDateTime>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/options.h"
#include "documents/birthvalues.h"
#include "documents/startupcheck.h"
#include "engine/carteduciel.h"
#include "engine/riseset.h"
#include "foundation/cnumeric.h"
#include "foundation/mystring.h"
#include "foundation/names.h"
#include "foundation/typedfields.h"
#include "platform/msgbox.h"
#include "platform/qt/waitcursor.h"
#include "platform/strings.h"
#include "shell/birthdataform.h"

namespace shell {

Clock systemClock() {
  return [] {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    mydatehour d;
    d.setFields(now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
                now.time().second() + now.time().msec() / 1000.0L, false);
    return d;
  };
}

namespace {

std::string dateText(const mydatehour& d) {
  char buffer[100] = {};
  d.format(buffer, 98);  // at most 97 characters
  return buffer;
}

// The whole text as a decimal number; nothing for an empty or partial one.
// An age in years: digits with at most one decimal point ("2.5"), from 0 to
// kLastAge; a comma, a sign or an exponent does not read.
std::optional<double> yearsOf(const std::string& text) {
  const std::optional<long double> value =
      readDecimalField(text, {0, PrimaryDirectionsForm::kLastAge}, FieldSign::refused);
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

template <typename T>
std::vector<T> checkedIndices(const std::vector<bool>& checked) {
  std::vector<T> chosen;
  for (size_t i = 0; i < checked.size(); ++i)
    if (checked[i]) chosen.push_back(static_cast<T>(i));
  return chosen;
}

InputError errorBox(int stringId, const char* text, int caption) {
  return InputError{0, stringId, false, caption, text};
}

}  // namespace

// ------------------------------------------------------------ Primary directions

PrimaryDirectionsForm::PrimaryDirectionsForm(const CarteduCiel* chart, const MemTabAspects* aspects)
    : chart_(chart), aspectList_(aspects) {}

void PrimaryDirectionsForm::setUp() {
  aspectNames.clear();
  if (aspectList_)
    for (uint32_t i = 0; i < aspectList_->getCount(); ++i) aspectNames.emplace_back(aspectList_->at(i)->name);
  bodyNames.clear();
  for (int b = 0; b < kBodyCount; ++b) {
    char name[40] = {};
    planetName(b, name, sizeof name);
    bodyNames.emplace_back(name);
  }
  bodies.assign(bodyNames.size(), true);
  filterBodies.assign(bodyNames.size(), true);
  aspects.assign(aspectNames.size(), true);
  filterAspects.assign(aspectNames.size(), true);
  withLatitude = sortByAge = sunCorrection = true;
  firstAge = "0";
  lastAge = "120";
  if (chart_) {
    lastName = chart_->person.lastname;
    firstName = chart_->person.firstname;
    birthDate = dateText(chart_->birthdatehourut);
    city = chart_->birthplace.city;
  }
}

std::string PrimaryDirectionsForm::titleFor(float first, float last) const {
  char buffer[200] = {};
  // The ages as searched: 120 stays "120", 2.5 is "2.5".
  CNumericScope c;
  std::snprintf(buffer, sizeof buffer, "%s %s %s %s%g %s%g %s", stringTableText(3333),
                chart_ ? chart_->person.lastname : "", chart_ ? chart_->person.firstname : "",
                stringTableText(3393), static_cast<double>(first), stringTableText(3394),
                static_cast<double>(last), stringTableText(withLatitude ? 3395 : 3396));
  return buffer;
}

bool PrimaryDirectionsForm::ok(std::unique_ptr<MemTabEnrDirection>& list, std::string& title,
                               std::optional<InputError>& error) {
  error.reset();
  list.reset();  // the list of an earlier OK
  // "Bad input", and below it the field's name and what it takes.
  auto badAge = [&error](int control, const std::string& takes) {
    error = InputError{control, 3293, true, 3294, std::string(stringTableText(3293)) + "\n" + takes};
    return false;
  };
  const std::optional<double> first = yearsOf(firstAge);
  if (!first)
    return badAge(2902, "Year old begin: a number of years from 0 to " + std::to_string(kLastAge) +
                            " (digits, a decimal point allowed), below Year old end." + decimalCommaHint(firstAge));
  const std::optional<double> last = yearsOf(lastAge);
  if (!last)
    return badAge(2903, "Year old end: a number of years from 0 to " + std::to_string(kLastAge) +
                            " (digits, a decimal point allowed), above Year old begin." + decimalCommaHint(lastAge));
  if (!(*first < *last))
    return badAge(2903, "Year old end: a number of years above Year old begin (" + firstAge + ").");
  chosenBodies_ = checkedIndices<signed char>(bodies);
  chosenAspects_ = checkedIndices<int>(aspects);
  chosenFilterBodies_ = checkedIndices<signed char>(filterBodies);
  chosenFilterAspects_ = checkedIndices<int>(filterAspects);
  if (chosenBodies_.empty()) return error = errorBox(3331, stringTableText(3331), 3293), false;
  if (chosenAspects_.empty()) return error = errorBox(3332, stringTableText(3332), 3293), false;
  if (chosenFilterBodies_.empty()) return error = errorBox(3331, stringTableText(3331), 3293), false;
  if (chosenFilterAspects_.empty()) return error = errorBox(3332, stringTableText(3332), 3293), false;
  if (!chart_) return false;  // nothing to search: the dialog stays
  const float a = static_cast<float>(*first);
  const float b = static_cast<float>(*last);
  {
    korvanta::WaitCursor wait;
    list.reset(findPrimaryDirections(
        chart_, aspectList_, chosenBodies_.data(), static_cast<signed char>(chosenBodies_.size()),
        chosenAspects_.data(), static_cast<int>(chosenAspects_.size()), chosenFilterBodies_.data(),
        static_cast<signed char>(chosenFilterBodies_.size()), chosenFilterAspects_.data(),
        static_cast<int>(chosenFilterAspects_.size()), a, b, withLatitude, sortByAge, sunCorrection));
  }
  if (!list) {
    // Said rather than silently ignored: the user would press OK in vain.
    error = errorBox(0, kDirectionsCannotRun, 3294);
    return false;
  }
  title = titleFor(a, b);
  return true;
}

// ------------------------------------------------------------ Solar return

std::optional<int32_t> returnAge(const std::string& text) {
  const std::string t = trimmed(text);
  const size_t digits = t.empty() || (t[0] != '+' && t[0] != '-') ? 0 : 1;
  if (digits == t.size() || t.find_first_not_of("0123456789", digits) != std::string::npos) return std::nullopt;
  errno = 0;
  const long long value = std::strtoll(t.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

SolarReturnForm::SolarReturnForm(OptionsHolder options, OpenChartsHolder* openCharts,
                                 std::unique_ptr<EnrCarteDuCielAffiche>* natal, CityChooser cities, Clock clock,
                                 ReturnWheelOpener wheel, WindowHandle owner)
    : options_(options),
      openCharts_(openCharts),
      natal_(natal),
      cities_(std::move(cities)),
      clock_(clock ? std::move(clock) : systemClock()),
      wheel_(std::move(wheel)),
      owner_(owner) {}

SolarReturnForm::~SolarReturnForm() = default;

const Options* SolarReturnForm::options() const { return options_ ? options_->get() : nullptr; }

void SolarReturnForm::setUp() {
  const EnrCarteDuCielAffiche* natal = natal_ ? natal_->get() : nullptr;
  if (!natal) return;
  const CarteduCiel& c = natal->chart;
  natalLastName = c.person.lastname;
  natalFirstName = c.person.firstname;
  const mystring birth = c.birthdatehourut.toLongText();
  natalBirth = birth.getText() ? birth.getText() : "";
  natalCity = c.birthplace.city;
  movable = false;
  const int years = clock_().year() - c.birthdatehourut.year();
  age = std::to_string(years);
  title = titleProposed_ = proposedTitle();
}

std::string SolarReturnForm::proposedTitle() const {
  return bounded(stringTableText(3412) + age + " " + natalLastName, kTitleRoom);
}

void SolarReturnForm::ageChanged() {
  if (title != titleProposed_) return;
  title = titleProposed_ = proposedTitle();
}

mydatehour SolarReturnForm::legalTimeOf(const Options& o, const mydatehour& ut) const {
  // The legal time of the regime in force at that UT, exactly: every UT has
  // one, the hour a change repeats included.
  return convertAtPlace(o, country, state, county, city, ut, DateReading::universal).value_or(mydatehour());
}

void SolarReturnForm::chooseCity() {
  takeChosenCity(cities_, place_, placeTextsOf(*this));
}

std::optional<InputError> SolarReturnForm::findPlace() {
  if (city.empty()) return badInput(2702, 3127);
  const Options* o = options();
  if (!o) return std::nullopt;
  lookUpPlace(*o, country, state, county, city, longitude, latitude, feedback, nullptr, timeZone);
  if (!longitude.empty()) {
    // The lookup without a date gives no zone: the found city's zone is read
    // by a second lookup of the same texts that stops before converting.
    std::string c = country, s = state, k = county, t = city, lon, lat, said, stop = "-";
    int16_t zone = 0;
    lookUpPlace(*o, c, s, k, t, lon, lat, said, &stop, zone);
    timeZone = zone;
  }
  return std::nullopt;
}

void SolarReturnForm::homeCity() {
  if (const Options* o = options()) showHomePlace(*o, placeTextsOf(*this));
}

void SolarReturnForm::failure(int stringId, int caption) const {
  msgbox::show(owner_, stringTableText(stringId), stringTableText(caption), msgbox::exclamation);
}

bool SolarReturnForm::computeReturn(const Options& o, int32_t years, bool& told) {
  told = false;
  const CarteduCiel& natal = (*natal_)->chart;
  returnChart_.reset();  // a chart the list refused at an earlier OK
  auto made = std::make_unique<EnrCarteDuCielAffiche>();
  made->modified = 1;
  CarteduCiel& c = made->chart;
  korvanta::WaitCursor wait;
  // The search starts from the Sun at birth: a birth the ephemeris in use
  // does not compute (outside the low accuracy's years) is said so, with the
  // years, never as an ephemeris that gives nothing.
  if (const std::string refused = solarReturnBirthRefusal(natal.birthdatehourut,
                                                          static_cast<signed char>(o.ephemerisAccuracy),
                                                          o.binaryEphemerisPath);
      !refused.empty()) {
    msgbox::show(owner_, refused, stringTableText(3294), msgbox::Icon::error);
    told = true;
    return false;
  }
  // Without the ephemeris's Sun there is no return: the chart of about that
  // moment, computed as the return's would be, then says why.
  // Where the search met a moment the ephemeris does not compute (the birth
  // or a day past its last), the chart of that moment says so.
  const bool found = solarReturn(natal.birthdatehourut, c.birthdatehourut, natal.zerodate.jdET(), years, movable,
                                 static_cast<signed char>(o.ephemerisAccuracy), o.binaryEphemerisPath);
  if (!found && !c.birthdatehourut.isValid()) c.birthdatehourut = natal.birthdatehourut + years * 365.25L;
  c.birthplace.longitude = *longitudeOf(longitude);
  c.birthplace.latitude = *latitudeOf(latitude);
  // As every way a chart's texts come in holds them: a control character
  // (one pasted in) is a blank.
  setField(c.person.lastname, chartText(bounded(title, kTitleRoom)));
  c.person.firstname[0] = '\0';
  c.person.sex = 0;
  setField(c.birthplace.county, chartText(bounded(county, kCountyRoom)));
  setField(c.birthplace.city, chartText(bounded(city, kCityRoom)));
  setField(c.country, chartText(bounded(country, kCountryRoom)));
  setField(c.state, chartText(bounded(state, kStateRoom)));
  c.birthplace.timezone = timeZone;
  // The legal date-hour of the return at a found city, as New horoscope keeps
  // one; none for coordinates typed by hand.
  c.birthdatehourlocale = legalTimeOf(o, c.birthdatehourut);
  const signed char houses = natal.domification;
  if (!CarteduCiel::Compute(&c, o.prefixIdWithIp, &natal.zerodate, &houses,
                            static_cast<signed char>(o.ephemerisAccuracy), o.binaryEphemerisPath, o.chutes) ||
      !found) {
    told = showChartRefusal(owner_, c);
    return false;
  }
  returnChart_ = std::move(made);
  return true;
}

bool SolarReturnForm::ok(std::optional<InputError>& error) {
  error.reset();
  const EnrCarteDuCielAffiche* natal = natal_ ? natal_->get() : nullptr;
  const Options* o = options();
  if (!natal || !o) {
    failure(3430, 3294);
    return false;
  }
  const std::optional<int32_t> typedAge = returnAge(age);
  if (!typedAge || *typedAge == 0) return error = badInput(2714, 3313), false;
  const int32_t years = *typedAge;
  error = checkCoordinates(longitude, 2704, latitude, 2703, {.west = false});
  if (error) return false;
  // The return falls about that many years of 365.25 days after birth (where
  // its search starts): it must lie inside the ephemeris in use.
  if (std::string refused = ephemerisRangeRefusal(natal->chart.birthdatehourut + years * 365.25L,
                                                  o->ephemerisAccuracy, o->binaryEphemerisPath);
      !refused.empty()) {
    error = badInput(2714, 3124);
    error->text = std::move(refused);
    return false;
  }

  if (!isSameEphemeris(o->ephemerisAccuracy, o->binaryEphemerisPath, static_cast<uint8_t>(natal->chart.fmaccuracy),
                       natal->chart.fmpath2binary))
    failure(3473, 3315);

  bool told = false;
  if (!computeReturn(*o, years, told)) {
    if (!told) failure(3430, 3294);
    return false;
  }
  EnrCarteDuCielAffiche* shown = returnChart_.get();
  if (!addOpenChart(openCharts_, returnChart_)) {
    failure(3430, 3294);
    return false;
  }
  bool opened = false;
  try {
    opened = wheel_ && wheel_(natal_->get(), shown);
  } catch (...) {
    opened = false;
  }
  if (!opened) {
    failure(3140, 3294);
    // Out of the list and deleted: no window shows it.
    removeOpenChart(openCharts_, &shown);
    failure(3430, 3294);
    return false;
  }
  // The wheel now shows the natal chart too: the list keeps it, and the
  // window's leaving frees it. Read from its file again, it is never saved
  // over the file a window of the natal chart still shows.
  keepCopyOutOfOpenFiles(openCharts_, natal_->get());
  addOpenChart(openCharts_, *natal_);
  shown_ = shown;
  return true;
}

}  // namespace shell
