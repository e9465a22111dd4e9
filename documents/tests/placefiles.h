// The place records a test writes below its countries folder: directory
// entries, cities and time-zone regimes, saved with their codecs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "data/placerecords.h"
#include "foundation/mydatehour.h"
#include "foundation/mylist.h"

// Builds a directory-entry record from three texts. Each text must be shorter than its field,
// since strcpy copies up to the terminator whatever the field's size.
inline RepertoirePaysEtat directoryEntry(const char* name, const char* directory, const char* owner) {
  RepertoirePaysEtat r;
  std::strcpy(r.name, name);
  std::strcpy(r.directory, directory);
  std::strcpy(r.owner, owner);
  return r;
}

inline Ville cityRecord(const char* county, const char* city, long double lon, long double lat,
                        int16_t zone) {
  Ville v;
  std::strcpy(v.county, county);
  std::strcpy(v.city, city);
  v.longitude = lon;
  v.latitude = lat;
  v.timezone = zone;
  return v;
}

// Gives a date and hour whose seconds are always zero. Hour and minute default to zero, so
// dateHour(1980, 5, 17) is the start of that day.
inline mydatehour dateHour(int y, int m, int d, int h = 0, int mi = 0) {
  mydatehour t;
  t.setFields(y, m, d, h, mi, 0, false);
  return t;
}

inline RegimeHoraire timeRegime(mydatehour start, mydatehour end, long double correction,
                                const char* comment) {
  RegimeHoraire r;
  r.start = start;
  r.end = end;
  r.correction = correction;
  std::strcpy(r.comment, comment);
  return r;
}

// Creates any missing folders above the file first, then saves the records in list order. A failed
// save fails the test through ASSERT_TRUE, which returns from this function only, not from the
// caller.
template <typename T>
void saveRecords(const std::filesystem::path& file, std::initializer_list<T> records) {
  std::filesystem::create_directories(file.parent_path());
  mylist<T> list;
  for (const T& r : records) list.append(r);
  ASSERT_TRUE(list.saveToFile(file.c_str(), true, false));
}
