// Charts for the ashtakavarga period list and its drawing, computed with the
// medium-accuracy library and the default options, their periods of a year
// around a fixed date, and the chart listing's quality table of each: what
// the list and the drawing show of a lord is read against that table.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/listings/tests/listingfixtures.h"
#include "engine/ashtakavarga.h"
#include "engine/ephemerisbinding.h"
#include "engine/tests/cuspgrid.h"
#include "engine/vedictables.h"

namespace listingtest {

struct AshtakaChart {
  const char* what;
  const char* dateUT;           // "year-month-day hour:minute:second"
  long double longitudeDegrees;  // east positive
  long double latitudeDegrees;   // north positive
};

// Births with Gulika and Mandi placed and births in a polar night, where
// neither has a place (their rows and columns of the quality table are NA).
inline const AshtakaChart kAshtakaCharts[] = {
    {"2077, 37 E 25 S", "2077-12-15 17:41:00", 37, -25},
    {"Paris", "1990-07-14 13:30:00", 2.3488L, 48.8534L},
    {"Bangalore", "1962-02-05 06:40:00", 77.3, 12.9716L},
    {"Lagos", "1980-09-11 08:20:00", 3.4, 6.455L},
    {"75 N, midnight sun", "1990-06-21 12:00:00", 15, 75},
    {"89d54' N, polar night", "2000-12-21 12:00:00", 0, 89.9L},
    {"89d54' S, polar night", "2003-06-21 00:00:00", -70, -89.9L},
};

// The chart of a birth, computed with the default options.
inline CarteduCiel ashtakaChart(const AshtakaChart& c) {
  const std::unique_ptr<Options> options = defaultOptions();
  CarteduCiel chart;
  chart.birthdatehourut.setFromText(c.dateUT);
  chart.birthdatehourlocale = chart.birthdatehourut;
  chart.birthplace.longitude = c.longitudeDegrees / 15;
  chart.birthplace.latitude = c.latitudeDegrees;
  const signed char houses = static_cast<signed char>(options->astro.houseSystem);
  EXPECT_TRUE(CarteduCiel::Compute(&chart, 0, &options->astro.zeroDate, &houses, EPHEMERIS_MEDIUM, nullptr,
                                   options->chutes))
      << c.what;
  return chart;
}

// The periods of the year around 1 June 2026 with the default settings.
inline std::unique_ptr<MemTabEnrAshtaka> ashtakaPeriods(const CarteduCiel& chart) {
  const std::unique_ptr<Options> options = defaultOptions();
  mydatehour centre;
  centre.setFields(2026, 6, 1, 0, 0, 0, false);
  std::unique_ptr<MemTabEnrAshtaka> periods;
  EXPECT_TRUE(computeAshtakaTransits(periods, centre.jdUT(), &chart, options->astaka));
  EXPECT_TRUE(periods && periods->getCount() > 0);
  return periods;
}

// The dasa, bhukti and antara lords of every period, in list order.
inline std::vector<int> lordsOf(const MemTabEnrAshtaka& periods) {
  std::vector<int> lords;
  for (uint32_t i = 0; i < periods.getCount(); ++i) {
    const EnrAshtaka& p = *periods.at(i);
    for (const int lord : {p.dasaLord, p.bhuktiLord, p.antaraLord}) {
      EXPECT_TRUE(isBody(lord)) << lord;
      lords.push_back(lord);
    }
  }
  return lords;
}

// Calls check(chart, periods) for the chart of every house system and
// latitude of the cusp grid at 09:00 UT, computed with the default options'
// fall points, and its periods.
template <class Check>
void forEachCuspGridChart(Check check) {
  const std::unique_ptr<Options> options = defaultOptions();
  for (const cuspgrid::GridChart& g : cuspgrid::gridCharts({9})) {
    SCOPED_TRACE(g.what());
    const CarteduCiel chart = cuspgrid::computeGridChart(g, EPHEMERIS_MEDIUM, options->chutes);
    const auto periods = ashtakaPeriods(chart);
    ASSERT_TRUE(periods);
    check(chart, *periods);
  }
}

// The chart listing's quality table: a row per body in body order, its short
// name, its 19 column labels (18 the navamsa, "NAV") and its average.
inline std::vector<std::vector<std::string>> listingQualityRows(const CarteduCiel& chart) {
  const auto rows = tableRows(chartText(chart), 3363);
  EXPECT_EQ(rows.size(), static_cast<size_t>(kBodyCount));
  for (const auto& row : rows) EXPECT_EQ(row.size(), static_cast<size_t>(kQualityColumnCount + 2)) << row[0];
  return rows;
}

// What the list and the drawing show of a body as the listing's row has it:
// "AS=<AS column> NAV=<NAV column> Moo=<Moo column> Av=<Av>", the headings
// and labels joined by `equals` and the pairs by `between`.
inline std::string listingLabelsOf(const std::vector<std::string>& row, const std::string& equals,
                                   const std::string& between) {
  return "AS" + equals + row[1 + AS] + between + "NAV" + equals + row[1 + kNavamsaQualityColumn] + between + "Moo" +
         equals + row[1 + MOON] + between + "Av" + equals + row[1 + kQualityColumnCount];
}

}  // namespace listingtest
