#include "documents/citylookup.h"

#include <unicode/ucol.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/myangle.h"
#include "foundation/myfile.h"
#include "foundation/outsidetext.h"
#include "foundation/pathcase.h"
#include "foundation/recordcodec.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/strings.h"

namespace {

// ------------------------------------------------------------ name collation

std::u16string decode1252(const char* text) { return windows1252::toUtf16(text); }

struct CollatorDeleter {
  void operator()(UCollator* c) const { ucol_close(c); }
};

std::mutex collatorMutex;
std::unique_ptr<UCollator, CollatorDeleter> collator;
bool collatorMade = false;

// The root order, whatever LANG, LC_ALL or LC_COLLATE say: a language's own
// order makes letters of their own of what the names hold as accented ones
// (the o with diaeresis in Swedish, the o with stroke in Norwegian) or tells
// I from i (Turkish, where they are the dotless and the dotted i). Primary
// strength (case and accents ignored), blanks, punctuation and symbols up to
// the currency signs shifted out of the comparison.
UCollator* nameCollator() {
  if (collatorMade) return collator.get();
  collatorMade = true;
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = ucol_open("", &status);
  if (U_FAILURE(status)) return nullptr;
  ucol_setStrength(c, UCOL_PRIMARY);
  ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &status);
  ucol_setMaxVariable(c, UCOL_REORDER_CODE_CURRENCY, &status);
  if (U_FAILURE(status)) {
    ucol_close(c);
    return nullptr;
  }
  collator.reset(c);
  return c;
}

// ------------------------------------------------------------------ feedback

void setText(char* buffer, int size, const char* text) {
  if (buffer && size > 0) copyBounded(buffer, text, static_cast<unsigned>(size));
}

void appendText(char* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return;
  const size_t used = std::strlen(buffer);
  if (used + 1 >= static_cast<size_t>(size)) return;
  copyBounded(buffer + used, text.c_str(), static_cast<unsigned>(static_cast<size_t>(size) - used));
}

std::string resource(int id) { return loadResourceStringRotating(id); }

const char* const kCrLf = "\r\n";
// The Julian day of a regime's bound. A bound that is not set counts as the
// invalid value it is written with (a start never reached, an end never
// passed), whatever its stored days hold.
long double boundDay(const mydatehour& bound) { return bound.isValid() ? bound.jdUT() : MYLONGDOUBLERROR; }

// A city whose time-zone number is -1: none.
constexpr int16_t kNoTimeZone = -1;
const char* const kCityWithoutZone =
    "This city has no time zone (T. Z. -1): its legal time cannot be converted.";

// After "Cannot find correction.": the zone file holds a damaged regime.
const char* const kDamagedZoneFile = "Damaged time zones file: ";

std::string foundInLine(int id, const char* county) {
  return resource(id) + "( " + resource(3568) + " " + county + " )" + kCrLf;
}

// A folder name of a directory record, with '/' for '\'; false when it is
// absolute or climbs out of its parent with "..".
bool safeDirectory(const char* directory, std::string& out) {
  out = directory;
  for (char& c : out)
    if (c == '\\') c = '/';
  if (!out.empty() && out[0] == '/') return false;
  size_t at = 0;
  while (at <= out.size()) {
    size_t slash = out.find('/', at);
    if (slash == std::string::npos) slash = out.size();
    if (out.compare(at, slash - at, "..") == 0 && slash - at == 2) return false;
    at = slash + 1;
  }
  return true;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

int compareNames(const char* a, const char* b) {
  if (!a || !b) return -2;
  std::lock_guard<std::mutex> lock(collatorMutex);
  UCollator* c = nameCollator();
  if (!c) return -2;
  const std::u16string ua = decode1252(a), ub = decode1252(b);
  const UCollationResult r =
      ucol_strcoll(c, reinterpret_cast<const UChar*>(ua.data()), static_cast<int32_t>(ua.size()),
                   reinterpret_cast<const UChar*>(ub.data()), static_cast<int32_t>(ub.size()));
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

bool findCountryEntry(RepertoirePaysEtat& record, const mylist<RepertoirePaysEtat>& list) {
  for (uint32_t i = 0; i < list.getCount(); ++i) {
    if (compareNames(list.at(i)->name, record.name) == 0) {
      record = *list.at(i);
      return true;
    }
  }
  return false;
}

bool countryHasStates(const char* country, const mylist<RepertoirePaysEtat>& list) {
  if (!country || std::strlen(country) >= 60) return false;
  for (uint32_t i = 0; i < list.getCount(); ++i)
    if (compareNames(list.at(i)->owner, country) == 0) return true;
  return false;
}

bool findCity(Ville& place, const char* path, bool& found, char* feedback, int size) {
  found = false;
  if (!feedback || size <= 0) return false;
  feedback[0] = '\0';
  const std::string file = matchPathIgnoringCase(path ? path : "");
  if (file.empty() || !fileExists(file.c_str())) {
    appendText(feedback, size, resource(3114) + windows1252::fromPath(path ? path : ""));
    return false;
  }
  // An empty file is a country without cities yet: no city is found in it.
  // One the reader refuses, or cut short, is named with why.
  mylist<Ville> cities;
  RecordFileReport report;
  const bool read = cities.readRecords(file.c_str(), report);
  if (!read || report.cutBytes > 0 || report.beyondBound > 0) {
    std::string why = report.reason;
    if (!read && why.empty()) {
      // The opener's words: "not a regular file" for a FIFO, say.
      why = reasonNotToRead(file.c_str());
      if (why.empty()) why = outsidetext::systemReason(report.error);
    }
    if (read && report.cutBytes > 0)
      why = "the file is cut short: it ends " + std::to_string(report.cutBytes) + " bytes into a record of " +
            std::to_string(RecordCodec<Ville>::kStoredSize) + " bytes";
    else if (read)
      why = "it holds " + std::to_string(report.records) + " records; a cities file may hold at most " +
            std::to_string(report.bound);
    setText(feedback, size, (resource(3115) + kCrLf + windows1252::fromPath(file) + kCrLf + why).c_str());
    return false;
  }
  const std::string county = place.county;
  const std::string city = place.city;
  int candidates = 0;
  bool countyMatch = false;
  for (uint32_t i = 0; i < cities.getCount() && !countyMatch; ++i) {
    const Ville& record = *cities.at(i);
    if (compareNames(record.city, city.c_str()) != 0) continue;
    place = record;
    if (compareNames(record.county, county.c_str()) == 0) {
      countyMatch = true;
    } else {
      appendText(feedback, size, foundInLine(3118, record.county));
      ++candidates;
    }
  }
  if (countyMatch || candidates == 1) {
    found = true;
    setText(feedback, size, (foundInLine(3117, place.county) + " ").c_str());
  } else if (candidates == 0) {
    setText(feedback, size, resource(3116).c_str());
  }
  return true;
}

namespace {

// Two moments closer than this are one: the bounds of a change written on
// both sides of it, in two regimes' legal times, meet within the rounding of
// their Julian days (far below the hundredth of a second a date-hour keeps).
constexpr long double kSameMoment = 1e-9L;  // days, about 86 microseconds

// The regimes of a zone file up to its first damaged or incomplete record.
struct ZoneFile {
  std::vector<RegimeHoraire> regimes;
  bool damaged = false;  // a damaged record ends the regimes read
  int64_t cutBytes = 0;  // the file ends so far into a record
};

bool readZoneFile(const std::string& path, ZoneFile& zone) {
  myfile file(path.c_str());
  if (!file.open(myopen::read)) return false;
  constexpr size_t kSize = RecordCodec<RegimeHoraire>::kStoredSize;
  uint8_t bytes[kSize];
  int64_t got = 0;
  while ((got = file.readBytes(bytes, kSize)) == static_cast<int64_t>(kSize)) {
    const RegimeHoraire regime = decodeRecord<RegimeHoraire>(bytes);
    if (!RecordCodec<RegimeHoraire>::intact(regime)) {
      zone.damaged = true;
      break;
    }
    zone.regimes.push_back(regime);
  }
  if (!zone.damaged && got > 0) zone.cutBytes = got;
  file.close();
  return true;
}

// Where a regime holds, on the UT scale and on the scale of its legal times.
// Its bounds are readings of the clock: the end in the regime's own legal
// time; the start in the legal time of the regime that ends there (the
// change written alike on both sides), so the moment of a change is the end
// of the regime before it. A regime no other ends where it starts has its
// start in its own legal time. A regime is in force from the moment of its
// start up to, not at, the moment of its end when another starts there: at
// the moment of a change the new regime is in force. An end that no regime
// follows belongs to its regime, as does any bound not set (a start never
// reached, an end never passed).
struct RegimeSpan {
  long double correction = 0;  // days: UT = legal + correction
  long double from = 0, to = 0;  // Julian days UT
  bool endIncluded = false;
};

// The first of the days within kSameMoment of a bound's day; end() for none.
template <typename Days>
typename Days::const_iterator atMoment(const Days& days, long double day) {
  if (!std::isfinite(day)) return days.end();
  const auto at = days.lower_bound(day - kSameMoment);
  if (at == days.end()) return at;
  long double found;
  if constexpr (std::is_same_v<Days, std::set<long double>>) found = *at;
  else found = at->first;
  return found <= day + kSameMoment ? at : days.end();
}

std::vector<RegimeSpan> spansOf(const std::vector<RegimeHoraire>& regimes, const Ville& city) {
  std::vector<RegimeSpan> spans(regimes.size());
  // The regime before each, the last read before it whose end is its start;
  // whether one read after it starts at its end. A file of any order and
  // size is read in n log n.
  std::map<long double, size_t> ends;
  for (size_t i = 0; i < regimes.size(); ++i) {
    spans[i].correction = regimes[i].correction != RegimeHoraire::kLocalMeanTime ? regimes[i].correction / 24.0L
                                                                                  : -city.longitude / 24.0L;
    const long double start = boundDay(regimes[i].start), end = boundDay(regimes[i].end);
    const auto before = atMoment(ends, start);
    spans[i].from = start + (before != ends.end() ? spans[before->second].correction : spans[i].correction);
    spans[i].to = end + spans[i].correction;
    if (std::isfinite(end)) ends[end] = i;
  }
  std::set<long double> starts;
  for (size_t i = regimes.size(); i-- > 0;) {
    spans[i].endIncluded = atMoment(starts, boundDay(regimes[i].end)) == starts.end();
    const long double start = boundDay(regimes[i].start);
    if (std::isfinite(start)) starts.insert(start);
  }
  return spans;
}

// Whether the moment (Julian day UT) lies in the span.
bool inForce(const RegimeSpan& span, long double moment) {
  if (moment < span.from - kSameMoment) return false;
  return span.endIncluded ? moment <= span.to + kSameMoment : moment < span.to - kSameMoment;
}

// The regime in force at a UT: the first in file order. -1 for none.
int regimeAtMoment(const std::vector<RegimeSpan>& spans, long double ut) {
  for (size_t i = 0; i < spans.size(); ++i)
    if (inForce(spans[i], ut)) return static_cast<int>(i);
  return -1;
}

// The regime a legal time is read in. A reading the clock shows under one
// regime is read in that regime; one it shows twice (the hour a daylight
// saving time gives back, the day a place went over the date line) in the
// first in file order, the earlier moment; one it never shows (the hour
// skipped in the spring) in the regime whose bounds hold it, the one that
// begins at the change. -1 for none.
int regimeOfReading(const std::vector<RegimeHoraire>& regimes, const std::vector<RegimeSpan>& spans,
                    long double legal) {
  for (size_t i = 0; i < spans.size(); ++i)
    if (inForce(spans[i], legal + spans[i].correction)) return static_cast<int>(i);
  for (size_t i = 0; i < spans.size(); ++i) {
    const long double start = boundDay(regimes[i].start), end = boundDay(regimes[i].end);
    if (legal >= start - kSameMoment &&
        (spans[i].endIncluded ? legal <= end + kSameMoment : legal < end - kSameMoment))
      return static_cast<int>(i);
  }
  return -1;
}

// Why no regime of the zone file holds the date, on the line after "Cannot
// find correction.": the date, then that it lies after the end of every
// regime of the file (the year of the last end), before the start of every
// one (the year of the first start), or between two. A legal date is
// compared with the regimes' own readings, a UT with their moments.
std::string noRegimeText(const std::vector<RegimeHoraire>& regimes, const std::vector<RegimeSpan>& spans,
                         const mydatehour& date, DateReading given, const std::string& path) {
  const long double day = date.jdUT();
  bool after = !regimes.empty(), before = !regimes.empty();
  const RegimeHoraire* last = nullptr;
  const RegimeHoraire* first = nullptr;
  for (size_t i = 0; i < regimes.size(); ++i) {
    const long double start = given == DateReading::legal ? boundDay(regimes[i].start) : spans[i].from;
    const long double end = given == DateReading::legal ? boundDay(regimes[i].end) : spans[i].to;
    if (!(day > end)) after = false;
    else if (!last || boundDay(regimes[i].end) > boundDay(last->end)) last = &regimes[i];
    if (!(day < start))
      before = false;
    else if (std::isfinite(start) && (!first || boundDay(regimes[i].start) < boundDay(first->start)))
      first = &regimes[i];
  }
  char shown[50];
  date.format(shown, sizeof shown);
  const size_t slash = path.find_last_of('/');
  const std::string file = windows1252::fromPath(slash == std::string::npos ? path : path.substr(slash + 1));
  std::string text = std::string("No time-zone regime of the place holds the ") +
                     (given == DateReading::legal ? "legal date-hour " : "UT ") + shown + ": ";
  if (regimes.empty()) return text + "its zone file " + file + " holds none.";
  if (after && last)
    return text + "the regimes of its zone file " + file + " end in " + std::to_string(last->end.year()) + ".";
  if (before && first)
    return text + "the regimes of its zone file " + file + " begin in " + std::to_string(first->start.year()) + ".";
  return text + "it falls in a gap between the regimes of its zone file " + file + ".";
}

}  // namespace

bool convertWithZoneFile(mydatehour& date, DateReading given, const char* path, bool& found, const Ville& city,
                         char* feedback, int size) {
  found = false;
  if (!path || !*path || !feedback || size <= 0) return false;
  feedback[0] = '\0';
  const std::string real = matchPathIgnoringCase(path);
  ZoneFile zone;
  if (!readZoneFile(real, zone)) {
    appendText(feedback, size, resource(3119) + windows1252::fromPath(path));
    return false;
  }
  const std::vector<RegimeSpan> spans = spansOf(zone.regimes, city);
  const int chosen = given == DateReading::legal ? regimeOfReading(zone.regimes, spans, date.jdUT())
                                                 : regimeAtMoment(spans, date.jdUT());
  // Past a damaged or incomplete record the regime in force may lie in what
  // could not be read (the first in file order wins): no regime read after it
  // could be trusted, and none found before it leaves the date unchanged.
  if (chosen < 0 && zone.damaged) {
    setText(feedback, size, (resource(3120) + kCrLf + kDamagedZoneFile + windows1252::fromPath(real)).c_str());
    return true;
  }
  if (chosen < 0 && zone.cutBytes > 0) {
    setText(feedback, size,
            (resource(3120) + kCrLf + kDamagedZoneFile + windows1252::fromPath(real) + kCrLf +
             "the file is cut short: it ends " +
             std::to_string(zone.cutBytes) + " bytes into a record of " +
             std::to_string(RecordCodec<RegimeHoraire>::kStoredSize) + " bytes")
                .c_str());
    return true;
  }
  if (chosen < 0) {
    setText(feedback, size,
            (resource(3120) + kCrLf + noRegimeText(zone.regimes, spans, date, given, real)).c_str());
    return true;
  }
  const RegimeHoraire& regime = zone.regimes[static_cast<size_t>(chosen)];
  const long double correction = spans[static_cast<size_t>(chosen)].correction;
  const long double before = date.jdUT();
  date.addDays(given == DateReading::legal ? correction : -correction);
  found = true;
  appendText(feedback, size, resource(3121) + kCrLf + regime.comment);
  if (given != DateReading::legal) return true;
  // Near a bound, the date may be one the change skipped or repeated. The
  // bounds are legal times: a legal time within a day of one is near it even
  // where the correction carries the converted date further away (the day a
  // place east of the date line went over to the other side happened twice).
  const auto near = [&](long double day) {
    return std::fabs(date.jdUT() - day) <= 1.0L || std::fabs(before - day) <= 1.0L;
  };
  if (near(boundDay(regime.start)) || near(boundDay(regime.end)))
    appendText(feedback, size, std::string(kCrLf) + resource(3122));
  return true;
}

bool applyTimeZoneCorrection(mydatehour& date, const char* path, bool& found, const Ville& city,
                             char* feedback, int size) {
  return convertWithZoneFile(date, DateReading::legal, path, found, city, feedback, size);
}

namespace {

// What the search of a city gave.
enum class CitySearch { stopped, notFound, found };

// The search of lookUpCity up to the found city: `place` is its record and
// `folder` the folder of its cities file. The coordinate texts (either may be
// null) are written for a found city.
CitySearch searchCity(char* country, char* state, char* county, int countySize, char* city, int citySize,
                      char* longitude, int longitudeSize, char* latitude, int latitudeSize, char* feedback,
                      int feedbackSize, const char* countriesDirectory, const char* defaultCountry,
                      const char* defaultState, Ville& place, std::string& folder) {
  setText(feedback, feedbackSize, "");
  setText(longitude, longitudeSize, "");
  setText(latitude, latitudeSize, "");
  const std::string root = countriesDirectory ? countriesDirectory : "";

  mylist<RepertoirePaysEtat> directory;
  if (!directory.loadFromFile(matchPathIgnoringCase(joined(root, "dircountries.kvt")).c_str())) {
    appendText(feedback, feedbackSize, resource(3105));
    return CitySearch::stopped;
  }
  const char* countryName = country && *country ? country : (defaultCountry ? defaultCountry : "");
  RepertoirePaysEtat entry;
  copyBounded(entry.name, countryName, sizeof entry.name);
  if (!findCountryEntry(entry, directory)) {
    setText(feedback, feedbackSize, resource(3128).c_str());
    return CitySearch::stopped;
  }
  std::string part;
  bool safe = safeDirectory(entry.directory, part);
  folder = joined(root, part);

  const char* stateName = state ? state : "";
  if (!*stateName && countryHasStates(countryName, directory) && defaultState)
    stateName = defaultState;
  if (*stateName) {
    RepertoirePaysEtat stateEntry;
    copyBounded(stateEntry.name, stateName, sizeof stateEntry.name);
    if (!findCountryEntry(stateEntry, directory)) {
      setText(feedback, feedbackSize, resource(3129).c_str());
      return CitySearch::stopped;
    }
    safe = safeDirectory(stateEntry.directory, part) && safe;
    folder = joined(folder, part);
  }

  const std::string citiesFile = joined(folder, "lonlat.kvt");
  copyBounded(place.county, county ? county : "", sizeof place.county);
  copyBounded(place.city, city ? city : "", sizeof place.city);
  bool found = false;
  bool searched;
  if (safe) {
    searched = findCity(place, citiesFile.c_str(), found, feedback, feedbackSize);
  } else {
    setText(feedback, feedbackSize, (resource(3114) + windows1252::fromPath(citiesFile)).c_str());
    searched = false;
  }
  if (!searched) {
    if (!feedback || !*feedback) setText(feedback, feedbackSize, resource(3131).c_str());
    return CitySearch::stopped;
  }
  if (!found) return CitySearch::notFound;

  const myangle lon = longitudeAngle(place.longitude, 2), lat = latitudeAngle(place.latitude, 2);
  if (!lon.isValid() || !lat.isValid()) return CitySearch::stopped;
  if (longitude) lon.format(longitude, longitudeSize, 2);
  if (latitude) lat.format(latitude, latitudeSize, 2);
  setText(county, countySize, place.county);
  setText(city, citySize, place.city);
  return CitySearch::found;
}

// The date converted at a found city with the regimes of its zone, the
// feedback appended to the lookup's (and, when asked, the conversion's own
// words in `said`); false when the zone file cannot be used.
bool convertAtFoundCity(const Ville& place, const std::string& folder, mydatehour& date, DateReading given,
                        bool& converted, char* feedback, int feedbackSize, std::string* said = nullptr) {
  converted = false;
  // A city without a zone has no regime: no file to look for.
  if (place.timezone == kNoTimeZone) {
    appendText(feedback, feedbackSize, kCityWithoutZone);
    return false;
  }
  // The zone file by the tools' own test of its name ("z1.kvt", else "Z1.kvt").
  const std::string zoneFile = zoneFilePath(folder, place.timezone, "kvt");
  char zoneFeedback[600] = {};
  const bool ok =
      convertWithZoneFile(date, given, zoneFile.c_str(), converted, place, zoneFeedback, sizeof zoneFeedback);
  appendText(feedback, feedbackSize, zoneFeedback);
  if (said) *said = zoneFeedback;
  return ok;
}

}  // namespace

bool lookUpCity(char* country, int countrySize, char* state, int stateSize, char* county,
                int countySize, char* city, int citySize, char* longitude, int longitudeSize,
                char* latitude, int latitudeSize, char* date, int dateSize, char* feedback,
                int feedbackSize, const char* countriesDirectory, const char* defaultCountry,
                const char* defaultState, int16_t& timeZone, bool convert, std::string* notConverted) {
  (void)countrySize;
  (void)stateSize;
  timeZone = 0;
  Ville place;
  std::string folder;
  const CitySearch search =
      searchCity(country, state, county, countySize, city, citySize, longitude, longitudeSize, latitude,
                 latitudeSize, feedback, feedbackSize, countriesDirectory, defaultCountry, defaultState, place, folder);
  if (search != CitySearch::found) return search == CitySearch::notFound;
  if (!convert) return true;

  timeZone = place.timezone;
  mydatehour when;
  if (!date || !when.setFromText(mystring(date))) return false;
  bool converted = false;
  std::string said;
  if (!convertAtFoundCity(place, folder, when, DateReading::legal, converted, feedback, feedbackSize, &said))
    return false;
  if (converted) {
    when.format(date, dateSize);
  } else {
    setText(date, dateSize, "");
    if (notConverted) {
      mystring oneLine(said.c_str());
      oneLine.replaceAll("\r\n", " ");
      *notConverted = oneLine.getText() ? oneLine.getText() : "";
    }
  }
  return true;
}

bool convertAtCity(char* country, char* state, char* county, int countySize, char* city, int citySize,
                   mydatehour& date, DateReading given, bool& converted, char* feedback, int feedbackSize,
                   const char* countriesDirectory, const char* defaultCountry, const char* defaultState,
                   int16_t& timeZone) {
  converted = false;
  timeZone = 0;
  Ville place;
  std::string folder;
  const CitySearch search = searchCity(country, state, county, countySize, city, citySize, nullptr, 0, nullptr, 0,
                                       feedback, feedbackSize, countriesDirectory, defaultCountry, defaultState,
                                       place, folder);
  if (search != CitySearch::found) return search == CitySearch::notFound;
  timeZone = place.timezone;
  if (!date.isValid()) return false;
  mydatehour when = date;
  if (!convertAtFoundCity(place, folder, when, given, converted, feedback, feedbackSize)) return false;
  if (converted) date = when;
  return true;
}
