#include "tools/datelinemeantime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "data/placerecords.h"
#include "foundation/atomicfile.h"
#include "foundation/outsidetext.h"
#include "tools/textforms.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kHalfDay = 12 * 3600;

int64_t bigEndian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  if (bytes == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
  return static_cast<int64_t>(v);
}

std::optional<std::string> wholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

// The lines of a text without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// Days from 1970-01-01 to the proleptic Gregorian date (the tz database's calendar).
void civilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// The legal date-hour, `offset` seconds east of UT, of a moment.
mydatehour legalTime(int64_t ut, int32_t offset) {
  const int64_t local = ut + offset;
  const int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  const int64_t second = local - days * 86400;
  int year = 0, month = 0, day = 0;
  civilFromDays(days, year, month, day);
  mydatehour out;
  out.setFields(year, month, day, static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                static_cast<long double>(second % 60), false);
  return out;
}

std::string offsetText(int32_t offset) {
  const int32_t a = std::abs(offset);
  char text[32];
  std::snprintf(text, sizeof text, "UT%c%02d:%02d:%02d", offset < 0 ? '-' : '+', a / 3600, a / 60 % 60, a % 60);
  return text;
}

bool sameMoment(const mydatehour& a, const mydatehour& b) { return std::fabs(a.jdUT() - b.jdUT()) * 86400.0L < 0.5L; }

std::string dateText(const mydatehour& date) {
  char text[64];
  date.format(text, sizeof text);
  return text;
}

// The mending of the zone texts of one countries tree.
class Mender {
 public:
  explicit Mender(const std::string& zoneinfo) : zoneinfo_(zoneinfo) { readLinks(); }

  void folder(const fs::path& folder);

  std::string report;
  int changed = 0;
  int failed = 0;

 private:
  struct City {
    size_t line;
    Ville record;
  };
  // A zone text whose first regime is a mean time, with its compiled zone.
  struct ZoneText {
    fs::path path;
    std::vector<std::string> lines;
    RegimeHoraire first;
    std::string name;
    std::vector<ZonePeriod> periods;
  };

  void refuse(const fs::path& path, const std::string& reason) {
    report += path.string() + ": " + reason + "\n";
    ++failed;
  }
  // The links of the tz database (tzdata.zi, "L <target> <link>").
  void readLinks() {
    const std::optional<std::string> text = wholeFile(zoneinfo_ + "/tzdata.zi");
    if (!text) return;
    for (const std::string& line : linesOf(*text)) {
      if (line.compare(0, 2, "L ") != 0) continue;
      std::istringstream words(line.substr(2));
      std::string target, link;
      if (words >> target >> link) links_[link] = target;
    }
  }
  // The zone a compiled zone is another name of, empty when it is its own.
  std::string linkTarget(const std::string& name) const {
    if (const auto it = links_.find(name); it != links_.end()) return it->second;
    std::error_code error;
    const fs::path path = fs::path(zoneinfo_) / name;
    if (!fs::is_symlink(path, error)) return "";
    const fs::path target = fs::canonical(path, error);
    const fs::path root = fs::canonical(zoneinfo_, error);
    if (error) return "";
    const std::string relative = target.lexically_relative(root).generic_string();
    return relative == name ? "" : relative;
  }
  std::optional<ZoneText> zoneText(const fs::path& path);
  // The regimes of the text for a city `longitude` seconds east: each
  // leading mean time of the tz database more than 12 hours from it as a
  // regime of its own, then what is left of the text's mean time; nothing
  // when the first lies within 12 hours.
  std::vector<RegimeHoraire> regimesFor(const ZoneText& zone, double longitude) const;
  bool write(const fs::path& path, const std::vector<RegimeHoraire>& regimes, const std::vector<std::string>& rest);

  std::string zoneinfo_;
  std::map<std::string, std::string> links_;
};

std::optional<Mender::ZoneText> Mender::zoneText(const fs::path& path) {
  const std::optional<std::string> text = wholeFile(path.string());
  if (!text) return std::nullopt;
  ZoneText zone;
  zone.path = path;
  zone.lines = linesOf(*text);
  if (zone.lines.empty() || !regimeHoraireFromTextLine(&zone.first, zone.lines[0].c_str()) ||
      zone.first.correction != RegimeHoraire::kLocalMeanTime)
    return std::nullopt;
  // The comment begins with the zone's name in the tz database.
  const std::string comment(zone.first.comment, strnlen(zone.first.comment, sizeof zone.first.comment));
  zone.name = comment.substr(0, comment.find(' '));
  if (zone.name.empty() || zone.name.find("..") != std::string::npos || zone.name[0] == '/') {
    refuse(path, "names no zone of the tz database (\"" + zone.name + "\")");
    return std::nullopt;
  }
  const std::string compiled = zoneinfo_ + "/" + zone.name;
  std::optional<std::vector<ZonePeriod>> periods = readZonePeriods(compiled);
  if (!periods) {
    const std::string why =
        fs::exists(compiled) ? "is not a compiled zone (TZif 2 or later)" : outsidetext::systemReason(ENOENT);
    refuse(path, "the zone " + zone.name + " is missing from the tz database: " + compiled + ": " + why);
    return std::nullopt;
  }
  zone.periods = std::move(*periods);
  // The text's mean time was made from the zone it names: it ends where the
  // zone's leading mean times end. Another end is another zone (a link to
  // a zone of other history, or a zone the text does not know).
  std::optional<mydatehour> end;
  for (const ZonePeriod& p : zone.periods) {
    if (p.abbreviation != "LMT" || !p.untilUt) break;
    end = legalTime(*p.untilUt, p.offset);
  }
  if (!end || !sameMoment(*end, zone.first.end)) {
    refuse(path, "not the zone the text names: the mean time of " + compiled + " ends " +
                     (end ? "at " + dateText(*end) : std::string("nowhere")) + ", the text's at " +
                     dateText(zone.first.end));
    return std::nullopt;
  }
  return zone;
}

std::vector<RegimeHoraire> Mender::regimesFor(const ZoneText& zone, double longitude) const {
  std::vector<RegimeHoraire> regimes;
  mydatehour start = zone.first.start;
  for (const ZonePeriod& p : zone.periods) {
    if (p.abbreviation != "LMT" || !p.untilUt || std::fabs(p.offset - longitude) <= kHalfDay) break;
    mydatehour end = legalTime(*p.untilUt, p.offset);
    if (!end.isValid() || zone.first.end < end || !(start < end)) break;
    RegimeHoraire r;
    r.start = start;
    r.end = end;
    r.correction = -static_cast<long double>(p.offset) / 3600.0L;
    std::snprintf(r.comment, sizeof r.comment, "%s LMT %s", zone.name.c_str(), offsetText(p.offset).c_str());
    // Written as its line gives it back.
    if (!RecordCodec<RegimeHoraire>::intact(r) || !regimeHoraireSettledForLine(r)) break;
    end = r.end;
    regimes.push_back(r);
    start = end;
  }
  // The rest of the text's mean time, unless the tz database's mean times
  // fill it to its end.
  if (!regimes.empty() && !sameMoment(start, zone.first.end)) {
    RegimeHoraire rest = zone.first;
    rest.start = start;
    regimes.push_back(rest);
  }
  return regimes;
}

bool Mender::write(const fs::path& path, const std::vector<RegimeHoraire>& regimes,
                   const std::vector<std::string>& rest) {
  std::string out;
  for (const RegimeHoraire& r : regimes) {
    char line[300];
    if (!regimeHoraireToTextLine(r, line, sizeof line)) {
      refuse(path, "a mean time cannot be written as a regime line");
      return false;
    }
    out += line;
  }
  for (const std::string& line : rest)
    if (!line.empty()) out += line + "\r\n";
  // The texts of the tree are named by the step itself in the folder it was
  // given: files it derives, never written through a link at their name.
  if (!replaceDerivedFileContents(path.string(), out.data(), out.size())) {
    refuse(path, std::string("cannot be rewritten: ") + fileErrorText(errno));
    return false;
  }
  return true;
}

// Each city decides for itself: one whose own longitude lies more than 12
// hours from its zone's first mean time in the tz database takes the tz
// database's mean times (and so its date), the others keep their own. Where
// the cities of one zone text decide differently, those that take the tz
// database's go to a zone text of their own, numbered after the folder's
// highest, and their lines of the cities text name it.
void Mender::folder(const fs::path& folder) {
  const fs::path citiesPath = folder / "lonlat.txt";
  const std::optional<std::string> citiesText = wholeFile(citiesPath.string());
  if (!citiesText) {
    refuse(citiesPath, std::string("cannot be read: ") + outsidetext::systemReason(errno));
    return;
  }
  std::vector<std::string> cityLines = linesOf(*citiesText);
  std::map<long, std::vector<City>> zones;
  long highest = 0;
  for (size_t i = 0; i < cityLines.size(); ++i) {
    Ville city;
    if (cityLines[i].empty() || !villeFromTextLine(&city, cityLines[i].c_str())) continue;
    zones[city.timezone].push_back({i, city});
    highest = std::max<long>(highest, city.timezone);
  }
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > 5 && file[0] == 'z' && file.compare(file.size() - 4, 4, ".txt") == 0)
      highest = std::max(highest, std::strtol(file.c_str() + 1, nullptr, 10));
  }
  bool citiesChanged = false;
  for (const auto& [number, cities] : zones) {
    const fs::path path = folder / ("z" + std::to_string(number) + ".txt");
    const std::optional<ZoneText> zone = zoneText(path);
    if (!zone) continue;
    // The cities by the regimes they take, in the order of their lines.
    std::vector<std::pair<std::vector<RegimeHoraire>, std::vector<size_t>>> groups;
    for (const City& city : cities) {
      const std::vector<RegimeHoraire> regimes = regimesFor(*zone, city.record.longitude * 3600.0);
      auto same = [&](const auto& group) {
        if (group.first.size() != regimes.size()) return false;
        for (size_t i = 0; i < regimes.size(); ++i)
          if (!sameMoment(group.first[i].end, regimes[i].end)) return false;
        return true;
      };
      auto group = std::find_if(groups.begin(), groups.end(), same);
      if (group == groups.end()) group = groups.insert(groups.end(), {regimes, {}});
      group->second.push_back(city.line);
    }
    // The cities that keep their own mean time keep the zone's number.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first.size() < b.first.size(); });
    const std::vector<std::string> rest(zone->lines.begin() + 1, zone->lines.end());
    for (size_t g = 0; g < groups.size(); ++g) {
      const auto& [regimes, lines] = groups[g];
      if (regimes.empty()) continue;
      if (const std::string target = linkTarget(zone->name); !target.empty()) {
        refuse(path, "not the zone the text names: " + zoneinfo_ + "/" + zone->name + " is the zone " + target);
        break;
      }
      const long written = g == 0 ? number : ++highest;
      const fs::path out = folder / ("z" + std::to_string(written) + ".txt");
      if (!write(out, regimes, rest)) continue;
      if (written != number) {
        for (size_t line : lines) {
          Ville city;
          char text[300];
          if (!villeFromTextLine(&city, cityLines[line].c_str())) continue;
          city.timezone = static_cast<int16_t>(written);
          if (!villeToTextLine(city, text, sizeof text)) {
            refuse(citiesPath, "a city line cannot be written again");
            continue;
          }
          cityLines[line] = std::string(text, strcspn(text, "\r\n"));
          citiesChanged = true;
        }
      }
      ++changed;
      const auto carried = std::count_if(regimes.begin(), regimes.end(), [](const RegimeHoraire& r) {
        return r.correction != RegimeHoraire::kLocalMeanTime;
      });
      report += out.string() + ": " + std::to_string(carried) +
                " mean time(s) across the date line for " + std::to_string(lines.size()) + " of " +
                std::to_string(cities.size()) + " cities\n";
    }
  }
  if (citiesChanged) {
    std::string out;
    for (const std::string& line : cityLines)
      if (!line.empty()) out += line + "\r\n";
    if (!replaceDerivedFileContents(citiesPath.string(), out.data(), out.size()))
      refuse(citiesPath, std::string("cannot be rewritten: ") + fileErrorText(errno));
  }
}

}  // namespace

std::optional<std::vector<ZonePeriod>> readZonePeriods(const std::string& path) {
  const std::optional<std::string> file = wholeFile(path);
  if (!file) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file->data());
  const size_t size = file->size();
  // Header: magic, version, 15 unused bytes, six counts.
  auto counts = [&](size_t at, int64_t c[6]) {
    if (at + 44 > size || std::memcmp(bytes + at, "TZif", 4) != 0) return false;
    for (int i = 0; i < 6; ++i) c[i] = bigEndian(bytes + at + 20 + 4 * i, 4);
    for (int i = 0; i < 6; ++i)
      if (c[i] < 0 || c[i] > 1000000) return false;
    return true;
  };
  int64_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  if (!counts(0, c) || bytes[4] < '2') return std::nullopt;
  // Skip the 32-bit block to the 64-bit one.
  const size_t second = 44 + static_cast<size_t>(c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0]);
  if (!counts(second, c)) return std::nullopt;
  const int64_t timecnt = c[3], typecnt = c[4], charcnt = c[5];
  size_t at = second + 44;
  const size_t times = at;
  const size_t indices = times + static_cast<size_t>(timecnt) * 8;
  const size_t types = indices + static_cast<size_t>(timecnt);
  const size_t chars = types + static_cast<size_t>(typecnt) * 6;
  if (typecnt < 1 || chars + static_cast<size_t>(charcnt) > size) return std::nullopt;
  auto period = [&](int64_t type) -> std::optional<ZonePeriod> {
    if (type < 0 || type >= typecnt) return std::nullopt;
    const unsigned char* t = bytes + types + type * 6;
    ZonePeriod p;
    p.offset = static_cast<int32_t>(bigEndian(t, 4));
    const size_t name = t[5];
    if (name >= static_cast<size_t>(charcnt)) return std::nullopt;
    const char* s = reinterpret_cast<const char*>(bytes + chars + name);
    p.abbreviation.assign(s, strnlen(s, static_cast<size_t>(charcnt) - name));
    return p;
  };
  // Before the first change the zone keeps type 0.
  std::vector<ZonePeriod> out;
  std::optional<ZonePeriod> current = period(0);
  if (!current) return std::nullopt;
  for (int64_t i = 0; i < timecnt; ++i) {
    current->untilUt = bigEndian(bytes + times + i * 8, 8);
    out.push_back(*current);
    current = period(bytes[indices + i]);
    if (!current) return std::nullopt;
  }
  out.push_back(*current);
  return out;
}

int carryDateLineMeanTimes(const std::string& countries, const std::string& zoneinfo, std::string& report,
                           int* failed) {
  Mender mender(zoneinfo);
  std::error_code error;
  if (fs::exists(fs::path(countries) / "lonlat.txt", error)) mender.folder(countries);
  for (fs::recursive_directory_iterator it(countries, error), end; !error && it != end; it.increment(error))
    if (it->is_directory(error) && fs::exists(it->path() / "lonlat.txt", error)) mender.folder(it->path());
  if (error) {
    mender.report += countries + ": " + outsidetext::systemReason(error.value()) + "\n";
    ++mender.failed;
  }
  report += mender.report;
  if (failed) *failed = mender.failed;
  return mender.changed;
}
