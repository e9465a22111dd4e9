// Legal time and UT at the clock changes of real zones, both ways, against
// the tz database as the C library reads it (a child process given the zone
// by TZ, its own time zone untouched): every change of nine years, a UT every
// five minutes for three hours on either side, and a reading of the clock
// every five minutes for four hours on either side, with the seconds at each
// edge. A UT has the legal time the clock showed then. A reading the clock
// showed once is that moment; one it showed twice (the hour given back) the
// first, with the warning; one it never showed (the hour skipped) is read on
// the clock that follows the change, with the warning.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "documents/citylookup.h"
#include "foundation/mylist.h"
#include "foundation/tests/tempfolder.h"

namespace {

namespace fs = std::filesystem;

constexpr long double kUnixEpoch = 2440587.5L;  // Julian day of 1970-01-01 0h UT
constexpr int64_t kFrom = 1451606400;           // 2016-01-01 0h UT
constexpr int64_t kTo = 1735689600;             // 2025-01-01 0h UT
const char* const kWarning = "Date is near a time change boundary";

// A change of the zone: the first second of the new offset (seconds east of
// UT), and the offsets before and after it.
struct Change {
  int64_t at;
  long before, after;
};
// A reading of the clock and what it is: the number of moments the clock
// showed it and the UT it stands for (the first of two; for none, the
// reading on the clock after the change).
struct Reading {
  int64_t legal;
  int shown;
  int64_t ut;
};
struct Reference {
  std::vector<Change> changes;
  std::vector<std::pair<int64_t, int64_t>> legalOf;  // UT, the legal time the clock showed
  std::vector<Reading> readings;
};

// The child's side: the zone set by TZ, everything from localtime_r.
std::string referenceText(const std::string& zone) {
  const std::string tz = ":" + std::string(KORVANTA_ZONEINFO_DIR) + "/" + zone;
  setenv("TZ", tz.c_str(), 1);
  tzset();
  const auto offset = [](int64_t t) {
    const std::time_t when = static_cast<std::time_t>(t);
    struct tm local {};
    localtime_r(&when, &local);
    return static_cast<long>(local.tm_gmtoff);
  };
  std::ostringstream out;
  for (int64_t t = kFrom + 1800; t < kTo; t += 1800) {
    if (offset(t) == offset(t - 1800)) continue;
    int64_t low = t - 1800, high = t;  // offset(low) old, offset(high) new
    while (high - low > 1) {
      const int64_t middle = low + (high - low) / 2;
      (offset(middle) == offset(low) ? low : high) = middle;
    }
    const long before = offset(low), after = offset(high);
    out << "C " << high << ' ' << before << ' ' << after << '\n';
    std::vector<int64_t> moments = {high - 1, high, high + 1};
    for (int k = -36; k <= 36; ++k) moments.push_back(high + 300 * k);
    for (const int64_t m : moments) out << "U " << m << ' ' << m + offset(m) << '\n';
    const int64_t clock = high + before;  // the reading at the change on the clock that ends
    std::set<int64_t> readings = {clock - 1, clock, clock + 1, high + after - 1, high + after, high + after + 1};
    for (int k = -48; k <= 48; ++k) readings.insert(clock + 300 * k);
    for (const int64_t legal : readings) {
      std::set<int64_t> shown;
      for (const long o : {before, after})
        if (offset(legal - o) + (legal - o) == legal) shown.insert(legal - o);
      const int64_t ut = shown.empty() ? legal - after : *shown.begin();
      out << "R " << legal << ' ' << shown.size() << ' ' << ut << '\n';
    }
  }
  return out.str();
}

Reference referenceOf(const std::string& zone) {
  Reference r;
  int link[2];
  if (pipe(link) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return r;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(link[0]);
    const std::string text = referenceText(zone);
    size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = write(link[1], text.data() + written, text.size() - written);
      if (n <= 0) _exit(1);
      written += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(link[1]);
  std::string text;
  char buffer[65536];
  ssize_t n;
  while ((n = read(link[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(link[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << zone;
  std::istringstream in(text);
  std::string kind;
  while (in >> kind) {
    if (kind == "C") {
      Change c;
      in >> c.at >> c.before >> c.after;
      r.changes.push_back(c);
    } else if (kind == "U") {
      int64_t ut, legal;
      in >> ut >> legal;
      r.legalOf.emplace_back(ut, legal);
    } else {
      Reading reading;
      in >> reading.legal >> reading.shown >> reading.ut;
      r.readings.push_back(reading);
    }
  }
  return r;
}

mydatehour atSecond(int64_t seconds) {
  mydatehour d;
  d.setJDUT(kUnixEpoch + static_cast<long double>(seconds) / 86400.0L);
  return d;
}

double secondsOf(const mydatehour& d) { return static_cast<double>((d.jdUT() - kUnixEpoch) * 86400.0L); }

std::string shownAt(int64_t seconds) {
  const mystring text = atSecond(seconds).toText();
  return text.getText() ? text.getText() : "?";
}

// Checks both ways of the zone file at `zoneFile` for `city` against the
// reference of the zone: at least 16 changes in the nine years.
void checkZone(const std::string& zone, const std::string& zoneFile, const Ville& city) {
  SCOPED_TRACE(zone);
  const Reference reference = referenceOf(zone);
  EXPECT_GE(reference.changes.size(), 16u);
  for (size_t i = 1; i < reference.changes.size(); ++i)
    EXPECT_GT(reference.changes[i].at - reference.changes[i - 1].at, 86400) << "changes too close for the grid";
  char feedback[600];
  bool found = false;
  for (const auto& [ut, legal] : reference.legalOf) {
    mydatehour date = atSecond(ut);
    ASSERT_TRUE(convertWithZoneFile(date, DateReading::universal, zoneFile.c_str(), found, city, feedback,
                                    sizeof feedback));
    ASSERT_TRUE(found) << shownAt(ut) << " UT: " << feedback;
    EXPECT_NEAR(secondsOf(date), static_cast<double>(legal), 1e-3)
        << shownAt(ut) << " UT is " << shownAt(legal) << " legal, not " << secondsOf(date) - static_cast<double>(ut)
        << " s from it: " << feedback;
  }
  int repeated = 0, skipped = 0;
  for (const Reading& r : reference.readings) {
    repeated += r.shown == 2;
    skipped += r.shown == 0;
    mydatehour date = atSecond(r.legal);
    ASSERT_TRUE(convertWithZoneFile(date, DateReading::legal, zoneFile.c_str(), found, city, feedback,
                                    sizeof feedback));
    ASSERT_TRUE(found) << shownAt(r.legal) << " legal: " << feedback;
    EXPECT_NEAR(secondsOf(date), static_cast<double>(r.ut), 1e-3)
        << shownAt(r.legal) << " legal (shown " << r.shown << " times) is " << shownAt(r.ut) << " UT: " << feedback;
    if (r.shown != 1) {
      EXPECT_NE(std::string(feedback).find(kWarning), std::string::npos)
          << shownAt(r.legal) << " legal, shown " << r.shown << " times: " << feedback;
    }
  }
  EXPECT_GT(repeated, 0);
  EXPECT_GT(skipped, 0);
}

// The city of the built place files and the path of its zone file.
std::pair<Ville, std::string> builtCity(const std::string& folder, const char* name) {
  const fs::path countries = fs::path(KORVANTA_BIN_DIR) / "countries" / folder;
  Ville city;
  std::snprintf(city.city, sizeof city.city, "%s", name);
  bool found = false;
  char feedback[300];
  EXPECT_TRUE(findCity(city, (countries / "lonlat.kvt").c_str(), found, feedback, sizeof feedback)) << feedback;
  EXPECT_TRUE(found) << name << ": " << feedback;
  return {city, (countries / ("z" + std::to_string(city.timezone) + ".kvt")).string()};
}

using ClockChanges = TempFolderTest;

}  // namespace

TEST_F(ClockChanges, TheBuiltPlaceFilesGiveTheClockOfTheTzDatabase) {
  const struct {
    const char *zone, *folder, *city;
  } zones[] = {
      {"Europe/Paris", "France", "Paris"},
      {"America/New_York", "USA/New_York", "New York"},
      // Changes at midnight, from 24:00 back to 23:00 and from 0:00 on to 1:00.
      {"America/Santiago", "Chile", "Santiago"},
      // Summer time stopped for Ramadan, then a "negative" one for it.
      {"Africa/Casablanca", "Morocco", "Casablanca"},
      // Winter time below the standard time.
      {"Europe/Dublin", "Ireland", "Dublin"},
  };
  for (const auto& z : zones) {
    const auto [city, zoneFile] = builtCity(z.folder, z.city);
    checkZone(z.zone, zoneFile, city);
  }
}

// Lord Howe Island moves its clock by half an hour; its regimes are written as
// the place files write theirs: each bound on the clock of the regime that
// ends there.
TEST_F(ClockChanges, HalfAnHourChangesOfLordHowe) {
  const Reference reference = referenceOf("Australia/Lord_Howe");
  ASSERT_GE(reference.changes.size(), 16u);
  mylist<RegimeHoraire> regimes;
  int64_t start = 946684800;  // 2000-01-01 0h on its clock
  for (size_t i = 0; i <= reference.changes.size(); ++i) {
    const bool last = i == reference.changes.size();
    const long offset = last ? reference.changes.back().after : reference.changes[i].before;
    RegimeHoraire r;
    r.start = atSecond(start);
    r.end = last ? atSecond(4102444800) : atSecond(reference.changes[i].at + offset);  // 2100
    r.correction = -offset / 3600.0L;
    std::snprintf(r.comment, sizeof r.comment, "UT%+ld min", offset / 60);
    regimes.append(r);
    if (!last) start = reference.changes[i].at + offset;
  }
  ASSERT_TRUE(regimes.saveToFile(path("z1.kvt").c_str(), true, false));
  Ville island;
  island.longitude = 10.36L;
  island.latitude = -31.55L;
  island.timezone = 1;
  checkZone("Australia/Lord_Howe", path("z1.kvt"), island);
}
