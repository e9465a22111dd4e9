// Charts over the six house systems and a grid of latitudes from the equator
// to the poles, where PLACIDUS and ABENRAGEL leave cusps without a place, and
// what a reader may know of the quality towards the ascendant (the column AS,
// whose house lords come from the twelve fixed cusps) on each of them, worked
// out from the rulers of the signs as the tradition lists them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/carteduciel.h"
#include "engine/houses.h"
#include "foundation/mymath.h"

namespace cuspgrid {

struct GridChart {
  signed char system;
  long double latitude;  // degrees, north positive
  int year, month, day, hour;  // UT, at 1 degree east
  std::string what() const {
    return std::string(houseSystemName(system)) + " at " + std::to_string(static_cast<double>(latitude)) + ", " +
           std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) + " " +
           std::to_string(hour) + "h UT";
  }
};

// Six systems, latitudes where some systems lose cusps and where none does,
// hours of two days: 2003-03-20 (the chart the fault was seen on among them:
// PLACIDUS at 70 N, 09:00 UT) and 1990-07-14, when Saturn and Uranus stood in
// Capricorn, a sign they rule.
inline std::vector<GridChart> gridCharts(std::initializer_list<int> hours = {3, 9, 15, 21}) {
  std::vector<GridChart> charts;
  for (signed char system : {CAMPANUS, ALCABITUS, ABENRAGEL, REGIOMONTANUS, PLACIDUS, HINDU})
    for (long double latitude : {0.0L, 48.85L, 59.5L, 63.0L, 66.6L, 70.0L, 75.0L, 82.0L, -62.0L, -70.0L, -80.0L})
      for (int hour : hours) {
        charts.push_back({system, latitude, 2003, 3, 20, hour});
        charts.push_back({system, latitude, 1990, 7, 14, hour});
      }
  return charts;
}

// The chart of a grid entry, computed with the library in use and the zero
// date of 2000.
inline CarteduCiel computeGridChart(const GridChart& g, signed char accuracy, const opts_chutes& falls) {
  CarteduCiel chart;
  chart.birthdatehourut.setFields(g.year, g.month, g.day, g.hour, 0, 0, false);
  chart.birthdatehourlocale = chart.birthdatehourut;
  chart.birthplace.longitude = 1.0L / 15;
  chart.birthplace.latitude = g.latitude;
  chart.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
  signed char system = g.system;
  EXPECT_TRUE(CarteduCiel::Compute(&chart, 0, nullptr, &system, accuracy, nullptr, falls)) << g.what();
  return chart;
}

inline bool everyCuspPlaced(const CarteduCiel& chart) {
  for (const long double cusp : chart.fixhouses)
    if (!isValid(cusp)) return false;
  return true;
}

// The signs (0 Aries .. 11 Pisces) each body rules; the ascendant, the
// midheaven, the part of fortune, Gulika, Mandi and Arudha rule none.
inline std::vector<int> signsRuledBy(int body) {
  switch (body) {
    case 0: return {4};         // Sun: Leo
    case 1: return {3};         // Moon: Cancer
    case 2: return {2, 5};      // Mercury: Gemini, Virgo
    case 3: return {1, 6};      // Venus: Taurus, Libra
    case 4: return {0, 7};      // Mars: Aries, Scorpio
    case 5: return {8, 11};     // Jupiter: Sagittarius, Pisces
    case 6: return {9, 10};     // Saturn: Capricorn, Aquarius
    case 9: return {4};         // Rahu: Leo
    case 10: return {10};       // Ketu: Aquarius
    case 11: return {9, 10};    // Uranus: Capricorn, Aquarius
    case 12: return {8, 11};    // Neptune: Sagittarius, Pisces
    case 13: return {0, 7};     // Pluto: Aries, Scorpio
    default: return {};
  }
}

// Whether the body lies in a sign it rules (its fixed longitude).
inline bool inOwnSign(const CarteduCiel& chart, int body) {
  const long double longitude = chart.fixgeoplanetpositions[body].longitude;
  if (!isValid(longitude)) return false;
  const int sign = static_cast<int>(std::floor(reduceDegrees(longitude) / 30));
  for (int s : signsRuledBy(body))
    if (s == sign) return true;
  return false;
}

// The quality of a body towards the ascendant is not known where a cusp has
// no place, the body may rule that house, and it is not in its own sign
// (where its quality is 1 whatever the houses).
inline bool qualityTowardsTheCuspsUnknown(const CarteduCiel& chart, int body) {
  return !everyCuspPlaced(chart) && !signsRuledBy(body).empty() && !inOwnSign(chart, body);
}

}  // namespace cuspgrid
