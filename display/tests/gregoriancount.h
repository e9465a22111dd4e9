#pragma once

#include <cmath>
#include <cstdint>

// Test support: the proleptic Gregorian calendar, counted without the program's
// date code, for checking the Gregorian dates the Vedic windows show.
// The proleptic Gregorian calendar, year 0 before year 1, counted here on its
// own: the Julian day of a date at 0h, and the date of a Julian day.
inline double gregorianJD(int64_t year, int month, int day) {
  const int64_t y = year - (month <= 2);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<double>(era * 146097 + doe - 719468) + 2440587.5;
}

inline int64_t gregorianYear(double jd) {
  const int64_t z = static_cast<int64_t>(std::floor(jd - 2440587.5)) + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  return yoe + era * 400 + (mp >= 10);
}
