// The fixed chart of the prediction tests: Jean Dupont, born in Paris on
// 1987-06-21 at 07:45 UT, computed with the medium-accuracy library of the
// build, found in the program folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "data/options.h"
#include "engine/carteduciel.h"
#include "engine/ephemerisbinding.h"
#include "platform/programdir.h"

namespace paristest {

inline constexpr long double kParisLongitudeHours = (2.0L + 20.0L / 60) / 15;  // 2°20'E
inline constexpr long double kParisLatitude = 48.0L + 52.0L / 60;               // 48°52'N

// Noon UT of a day (a clock's reading in the tests).
inline mydatehour noonUtc(int year, int month, int day) {
  mydatehour d;
  d.setFields(year, month, day, 12, 0, 0, false);
  return d;
}

// Options of the tests: the defaults of a fixed moment, medium accuracy.
// Whether the build holds the medium-accuracy library.
inline bool haveMedeph() { return std::filesystem::exists(KORVANTA_BIN_DIR "/libmedeph.so"); }

inline std::unique_ptr<Options> mediumOptions() {
  std::unique_ptr<Options> o = makeDefaultOptions(946728000);
  o->ephemerisAccuracy = 2;
  o->binaryEphemerisPath[0] = '\0';
  return o;
}

// The chart, computed with the options' zero date and house system.
inline bool computeParisChart(CarteduCiel& c, const Options& o) {
  c = CarteduCiel();
  std::snprintf(c.person.lastname, sizeof c.person.lastname, "%s", "Dupont");
  std::snprintf(c.person.firstname, sizeof c.person.firstname, "%s", "Jean");
  std::snprintf(c.birthplace.city, sizeof c.birthplace.city, "%s", "Paris");
  c.birthdatehourut.setFields(1987, 6, 21, 7, 45, 0, false);
  c.birthdatehourlocale = c.birthdatehourut;
  c.birthplace.longitude = kParisLongitudeHours;
  c.birthplace.latitude = kParisLatitude;
  c.birthplace.timezone = 0;
  const signed char houses = static_cast<signed char>(o.astro.houseSystem);
  return CarteduCiel::Compute(&c, 0, &o.astro.zeroDate, &houses, static_cast<signed char>(o.ephemerisAccuracy),
                              o.binaryEphemerisPath, o.chutes);
}

}  // namespace paristest
