// Local mean times across the date line, for the build of the place files.
//
// The place texts give every period that the tz database calls LMT as a 7777
// regime: the lookup then takes the mean time of each city's own longitude,
// which keeps the time of day but not the date where the date line once lay
// on the other side of the place (Alaska kept the Asian date until 1867, the
// Philippines the American one until 1845, Samoa the Asian one until 1892).
// There the tz database's mean time differs from the longitude's by more than
// 12 hours. carryDateLineMeanTimes reads the tz database's compiled zone
// files (TZif, as /usr/share/zoneinfo holds them) and, in every zone text
// z<n>.txt of a countries text tree whose first regime is such a 7777 period,
// decides per city: a city whose own longitude lies more than 12 hours from
// the zone's first mean time takes each leading mean time that far from it as
// a regime of its own with the tz database's fixed correction, as the files
// carry any named mean time; the 7777 regime keeps the rest of the period,
// if any is left. The other cities keep their own mean time: where the cities
// of one zone text decide differently (the Anadyr zone has cities on both
// sides of 180 degrees), those that take the tz database's go to a new zone
// text numbered after the folder's highest, and their lines of lonlat.txt
// name it. Bounds follow the files' rule: a change is written in the legal
// time of the regime that ends there, and the next regime starts at the same
// text.
//
// A zone text whose mean time the step cannot check is refused with its
// reason: the zone it names is missing from the tz database or is not a
// compiled zone, its mean time does not end where the text's does (another
// zone under that name), or, where a city would take its mean time, it is a
// link to another zone (tzdata.zi, or a symbolic link).
//
// Called by the build step that makes the place files (cli/build_main.cpp)
// before the countries-directory rebuild; files are Windows-1252 with CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One period of a compiled zone: from the end of the one before (or from the
// beginning of time) until `untilUt` (seconds since 1970-01-01 0h UT; absent
// for the last), at `offset` seconds east of UT, with its abbreviation.
struct ZonePeriod {
  std::optional<int64_t> untilUt;
  int32_t offset = 0;
  std::string abbreviation;
};

// The periods of a TZif file (version 2 or later: the 64-bit data, which
// reach before 1901) in time order; nothing when the file cannot be read or
// is not a TZif file of version 2 or later.
std::optional<std::vector<ZonePeriod>> readZonePeriods(const std::string& path);

// Mends the zone texts below `countries` as said above, with the compiled
// zones below `zoneinfo`. Returns the number of zone texts written; each
// one, and each text refused or that could not be rewritten, is a line of
// `report` ("<path>: <reason>"), and `failed` (when given) counts the texts
// refused or not rewritten and the folders that could not be read or walked.
int carryDateLineMeanTimes(const std::string& countries, const std::string& zoneinfo, std::string& report,
                           int* failed = nullptr);
