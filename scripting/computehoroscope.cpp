// ComputeHoroscope: a chart computed from birth data given as options, with
// the settings of the run's options, appended to the scripts' list and made
// current. It looks up no city and applies no legal-time correction, and
// refuses what New horoscope refuses (documents/birthvalues.h): a date part
// out of its range, a date outside the ephemeris in use, a place off the
// Earth, a text longer than its field, and a chart the ephemeris gives no
// planets (with why), each naming the option. Its texts are characters
// (scripting/scripttext.h): one Windows-1252 cannot hold is refused naming
// the option, a control character of a name or place is a blank (as every
// way in takes it, documents/birthvalues.h), and a text's length is counted
// in characters.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "data/options.h"
#include "data/placerecords.h"
#include "documents/birthvalues.h"
#include "documents/ephemerisrange.h"
#include "documents/startupcheck.h"
#include "foundation/mystring.h"
#include "foundation/typedfields.h"
#include "scripting/commandkit.h"
#include "scripting/commands.h"
#include "scripting/commandtable.h"
#include "scripting/scripttext.h"

namespace {

enum Option { kDateValue, kLongitudeValue, kLatitudeValue, kNameValue, kFirstNameValue, kSexValue, kCityValue, kCountyValue, kStateValue, kCountryValue, kOptionCount };
constexpr const char* kOptionWords[kOptionCount] = {
    "-datehourUT", "-place_longitude", "-place_latitude", "-name",        "-first_name",
    "-sex",        "-city_name",       "-county_name",     "-state_name", "-country_name"};

constexpr char kPrefix[] = "*** Error *** ComputeHoroscope: ";

int fail(Tcl_Interp* interp, const char* reason) {
  return reportCommandError(interp, (std::string(kPrefix) + reason).c_str());
}

// The options of the chart's six texts: names and places.
bool isChartText(int option) {
  return option == kNameValue || option == kFirstNameValue || option == kCityValue || option == kCountyValue ||
         option == kStateValue || option == kCountryValue;
}

int optionOf(Tcl_Obj* word) {
  for (int k = 0; k < kOptionCount; ++k)
    if (wordIs(word, kOptionWords[k])) return k;
  return -1;
}

std::string trimmed(const char* value) {
  std::string text = value;
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The trimmed value into the chart's field, whose room it fits.
void storeText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

int cmdComputeHoroscope(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc - 1 < 8) return reportUsage(interp, row);
  // The values are collected in the message buffer: each option's value runs
  // from its start to the zero that the next option word leaves behind.
  TclContext& c = scriptContext();
  char* area = c.messageBuffer;
  std::memset(area, 0, kMessageBufferSize);
  int start[kOptionCount];
  for (int& s : start) s = -1;
  size_t position = 0;
  int current = -1;  // the option whose value the words are
  for (int i = 1; i < objc; ++i) {
    const int option = optionOf(objv[i]);
    if (option >= 0) {
      if (position + 1 >= kMessageBufferSize) return fail(interp, "string too long ");
      ++position;
      start[option] = static_cast<int>(position);
      current = option;
      continue;
    }
    // The values are the chart's texts, in characters: a character they
    // cannot hold is refused naming its option, as New horoscope refuses it;
    // in the six texts a control character is a blank (below), never refused.
    ScriptText text = scriptText(objv[i]);
    if (isChartText(current)) text.outside = refusedInChartText(std::move(text.outside));
    if (const std::string refused = scriptTextRefusal(text, current >= 0 ? kOptionWords[current] : "ComputeHoroscope");
        !refused.empty())
      return fail(interp, (refused + " ").c_str());
    const char* word = text.bytes.c_str();
    const size_t length = text.bytes.size();
    if (length + position + 1 >= kMessageBufferSize) return fail(interp, "string too long ");
    std::memcpy(area + position, word, length);
    area[position + length] = ' ';
    position += length + 1;
  }
  if (start[kDateValue] < 0) return fail(interp, "cannot find date and hour ");
  if (start[kLongitudeValue] < 0) return fail(interp, "cannot find longitude of birth place ");
  if (start[kLatitudeValue] < 0) return fail(interp, "cannot find latitude of birth place ");
  if (start[kNameValue] < 0) return fail(interp, "cannot find name of the person ");
  // Copied out before any failure message replaces the buffer.
  std::string values[kOptionCount];
  for (int k = 0; k < kOptionCount; ++k)
    if (start[k] >= 0) values[k] = area + start[k];

  // A text that is no date-hour at all, then one with a part out of its
  // range (as every way a chart comes in takes it), each with its own words.
  if (!mydatehour().setFromText(mystring(values[kDateValue].c_str())))
    return fail(interp, "cannot translate string to date hour ");
  std::string why;
  const std::optional<mydatehour> date = birthDateHourFromText(values[kDateValue], &why);
  if (!date) return fail(interp, ("-datehourUT: " + why + " ").c_str());
  CarteduCiel chart;
  chart.birthdatehourut = *date;
  // A coordinate of its kind (its own letters, its unit mark); whether it
  // lies on Earth is told after the date's range, as New horoscope tells it.
  long double hours = 0;
  const PlaceReading longitude = longitudeFromText(values[kLongitudeValue].c_str(), hours);
  if (longitude == PlaceReading::notCoordinate) return fail(interp, "cannot translate string to place longitude ");
  if (longitude == PlaceReading::noUnit) return fail(interp, "cannot get hours place longitude ");
  chart.birthplace.longitude = hours;
  long double degrees = 0;
  const PlaceReading latitude = latitudeFromText(values[kLatitudeValue].c_str(), degrees);
  if (latitude == PlaceReading::notCoordinate) return fail(interp, "cannot translate string to place latitude ");
  if (latitude == PlaceReading::noUnit) return fail(interp, "cannot get degrees from place latitude ");
  chart.birthplace.latitude = degrees;

  // The texts whole, or refused naming the option, as New horoscope refuses
  // a text longer than its field: never cut.
  const struct {
    Option option;
    char* field;
    size_t size;
    size_t room;
  } texts[] = {{kNameValue, chart.person.lastname, sizeof chart.person.lastname, kLastNameRoom},
               {kFirstNameValue, chart.person.firstname, sizeof chart.person.firstname, kFirstNameRoom},
               {kCityValue, chart.birthplace.city, sizeof chart.birthplace.city, kCityRoom},
               {kCountyValue, chart.birthplace.county, sizeof chart.birthplace.county, kCountyRoom},
               {kStateValue, chart.state, sizeof chart.state, kStateRoom},
               {kCountryValue, chart.country, sizeof chart.country, kCountryRoom}};
  for (const auto& t : texts) {
    const std::string text = trimmed(values[t.option].c_str());
    const std::string refused = textLengthRefusal(kOptionWords[t.option], t.room, text);
    if (!refused.empty()) return fail(interp, (refused + " ").c_str());
    storeText(t.field, t.size, chartText(text));  // a control character a blank, as every way in keeps it
  }
  chart.person.sex = 0;
  if (start[kSexValue] >= 0) {
    // The first letter, in either case: M or H male, F or W female, N none;
    // any other is refused rather than taken for none.
    const std::string sex = trimmed(values[kSexValue].c_str());
    const char first = sex.empty() ? 'N' : static_cast<char>(sex[0] & ~0x20);
    if (first == 'M' || first == 'H') chart.person.sex = 1;
    else if (first == 'F' || first == 'W') chart.person.sex = 2;
    else if (first != 'N') return fail(interp, "cannot translate string to sex (M, H, F, W or N) ");
  }

  const Options* o = c.options.get();
  if (!o) return fail(interp, "cannot compute horoscope ");
  // The checks of New horoscope: a date the ephemeris in use computes, a
  // place on Earth. Outside them the chart would be made of nothing.
  if (!isInEphemerisRange(chart.birthdatehourut, o->ephemerisAccuracy, o->binaryEphemerisPath)) {
    // The reason after the command's own words: at low accuracy the years it
    // computes and whether the medium accuracy takes the date.
    const std::string why =
        ephemerisRangeRefusal(chart.birthdatehourut, o->ephemerisAccuracy, o->binaryEphemerisPath);
    const size_t reason = why.find('\n');
    return fail(interp, reason == std::string::npos
                            ? "date hour out of the range of the ephemeris "
                            : ("date hour out of the range of the ephemeris: " + why.substr(reason + 1) + " ").c_str());
  }
  if (longitude != PlaceReading::taken) return fail(interp, "place longitude out of range ");
  if (latitude != PlaceReading::taken) return fail(interp, "place latitude out of range ");
  const signed char houseSystem = static_cast<signed char>(o->astro.houseSystem);
  if (!CarteduCiel::Compute(&chart, o->prefixIdWithIp, &o->astro.zeroDate, &houseSystem,
                            static_cast<signed char>(o->ephemerisAccuracy), o->binaryEphemerisPath, o->chutes)) {
    // A chart the ephemeris gives no planets joins no list: the error says why.
    const std::string why = chartRefusalText(chart);
    return fail(interp, why.empty() ? "cannot compute horoscope " : why.c_str());
  }
  if (!c.horoscopes || !c.horoscopes->append(chart)) return fail(interp, "cannot compute horoscope ");
  const uint32_t count = c.horoscopes->getCount();
  const CarteduCiel* added = c.horoscopes->at(count - 1);
  if (!added) return fail(interp, "cannot get horoscope ");
  CurrentHoroscope = *added;
  c.currentIndex = static_cast<int>(count - 1);
  return answerInt(interp, static_cast<int>(count));
}
