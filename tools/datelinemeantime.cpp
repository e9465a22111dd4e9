#include "tools/datelinemeantime.h"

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

// The mean longitude, in seconds of time east, of the cities of each zone
// number in a cities text.
std::map<long, double> zoneLongitudes(const std::string& citiesText) {
  std::map<long, std::pair<double, int>> sums;
  for (const std::string& line : linesOf(citiesText)) {
    Ville city;
    if (line.empty() || !villeFromTextLine(&city, line.c_str())) continue;
    auto& [sum, count] = sums[city.timezone];
    sum += static_cast<double>(city.longitude) * 3600.0;
    ++count;
  }
  std::map<long, double> means;
  for (const auto& [zone, sum] : sums) means[zone] = sum.first / sum.second;
  return means;
}

// The zone texts of one folder rewritten; returns the number changed and
// counts in `unwritten` those that could not be written.
int mendFolder(const fs::path& folder, const std::string& zoneinfo, std::string& report, int& unwritten) {
  const std::optional<std::string> cities = wholeFile((folder / "lonlat.txt").string());
  if (!cities) return 0;
  const std::map<long, double> longitudes = zoneLongitudes(*cities);
  int changed = 0;
  for (const auto& [zone, longitude] : longitudes) {
    const fs::path path = folder / ("z" + std::to_string(zone) + ".txt");
    const std::optional<std::string> text = wholeFile(path.string());
    if (!text) continue;
    std::vector<std::string> lines = linesOf(*text);
    RegimeHoraire first;
    if (lines.empty() || !regimeHoraireFromTextLine(&first, lines[0].c_str()) ||
        first.correction != RegimeHoraire::kLocalMeanTime)
      continue;
    // The comment begins with the zone's name in the tz database.
    const std::string comment(first.comment, strnlen(first.comment, sizeof first.comment));
    const std::string name = comment.substr(0, comment.find(' '));
    if (name.empty() || name.find("..") != std::string::npos) continue;
    const std::optional<std::vector<ZonePeriod>> periods = readZonePeriods(zoneinfo + "/" + name);
    if (!periods) continue;
    std::vector<RegimeHoraire> regimes;
    mydatehour start = first.start;
    for (const ZonePeriod& p : *periods) {
      if (p.abbreviation != "LMT" || !p.untilUt || std::fabs(p.offset - longitude) <= kHalfDay) break;
      mydatehour end = legalTime(*p.untilUt, p.offset);
      if (!end.isValid() || !(end < first.end) || !(start < end)) break;
      RegimeHoraire r;
      r.start = start;
      r.end = end;
      r.correction = -static_cast<long double>(p.offset) / 3600.0L;
      std::snprintf(r.comment, sizeof r.comment, "%s LMT %s", name.c_str(), offsetText(p.offset).c_str());
      if (!RecordCodec<RegimeHoraire>::intact(r) || !regimeHoraireSettledForLine(r)) break;
      end = r.end;
      regimes.push_back(r);
      start = end;
    }
    if (regimes.empty()) continue;
    first.start = start;
    regimes.push_back(first);
    std::string out;
    for (const RegimeHoraire& r : regimes) {
      char line[300];
      if (!regimeHoraireToTextLine(r, line, sizeof line)) return changed;
      out += line;
    }
    for (size_t i = 1; i < lines.size(); ++i)
      if (!lines[i].empty()) out += lines[i] + "\r\n";
    if (!replaceFileContents(path.string(), out.data(), out.size())) {
      report += path.string() + ": cannot be rewritten: " + std::strerror(errno) + "\n";
      ++unwritten;
      continue;
    }
    ++changed;
    report += path.string() + ": " + std::to_string(regimes.size() - 1) + " mean time(s) across the date line\n";
  }
  return changed;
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
                           int* unwritten) {
  int changed = 0, failed = 0;
  std::error_code error;
  if (fs::exists(fs::path(countries) / "lonlat.txt", error))
    changed += mendFolder(countries, zoneinfo, report, failed);
  for (fs::recursive_directory_iterator it(countries, error), end; !error && it != end; it.increment(error))
    if (it->is_directory(error) && fs::exists(it->path() / "lonlat.txt", error))
      changed += mendFolder(it->path(), zoneinfo, report, failed);
  if (error) {
    report += countries + ": " + error.message() + "\n";
    ++failed;
  }
  if (unwritten) *unwritten = failed;
  return changed;
}
