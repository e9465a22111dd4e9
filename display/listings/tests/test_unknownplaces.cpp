// The chart listing of a chart whose places could not be computed (a date
// outside the ephemeris file in use, an old file): every place and every
// value made from the places shows ERROR or NA, and no judgement is made.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <regex>
#include <sstream>

#include "display/listings/tests/listingfixtures.h"
#include "engine/ephemerisbinding.h"
#include "engine/tests/cuspgrid.h"
#include "engine/tests/withlibrary.h"
#include "foundation/mymath.h"
#include "platform/strings.h"

namespace {

using namespace listingtest;
using ::testing::HasSubstr;

constexpr long double kError = MYLONGDOUBLERROR;

// The hand-built chart with no place known, as a file written for such a
// chart holds it: every position ERROR, the values made from them not a
// number or infinite, the lunation, sunrise and lords not found.
CarteduCiel chartWithoutPlaces() {
  CarteduCiel chart = handBuiltChart();
  for (BodyPosition* table : {chart.movablegeoplanetpositions, chart.fixgeoplanetpositions,
                              chart.movablehelioplanetpositions, chart.fixhelioplanetpositions})
    for (int b = 0; b < kBodyCount; ++b) table[b].longitude = table[b].latitude = table[b].distance = kError;
  for (int b = 0; b < kBodyCount; ++b) {
    chart.radec[b].ra = chart.radec[b].dec = kError;
    chart.azimuthelevation[b].azimuth = chart.azimuthelevation[b].elevation = kError;
  }
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  for (int p = 0; p < kPlanetCount; ++p) {
    chart.planetstrengths[p].atotal = p % 2 ? nan : -kError;
    chart.planetstrengths[p].aexaltation = kError;
    chart.planetstrengths[p].awar = nan;
  }
  for (int h = 0; h < kHouseCount; ++h) chart.housestrengths[h].atotal = chart.housestrengths[h].ahlord = nan;
  for (auto& row : chart.subs)
    for (auto& cell : row) cell = -1;
  for (int s = 0; s < kSignCount; ++s)
    for (int k = 0; k < 16; ++k) chart.signsbindus[s][k] = static_cast<int8_t>(k % 9);
  for (auto& row : chart.planetsqualities)
    for (auto& cell : row) cell = 1;
  chart.sunriseset.previoussunrise.reset();
  chart.sunriseset.sunset.reset();
  chart.sunriseset.nextsunrise.reset();
  chart.solarhour = 0;
  chart.lords = {0, 1, 2, 3};
  // An eclipse recorded at a new moon that was not found.
  EclipseInfo none, eclipse;
  none.clear();
  eclipse.clear();
  eclipse.iseclipse = true;
  eclipse.magnitude = 1.33L;
  mystring xml("<lunation>\n<moonday>-2147483646</moonday>\n<previousnewmoon>ERROR</previousnewmoon>\n");
  xml.append(eclipse.ToXml());
  xml.append("<firstquarter>ERROR</firstquarter>\n<fullmoon>ERROR</fullmoon>\n");
  xml.append(none.ToXml());
  xml.append("<lastquarter>ERROR</lastquarter>\n<nextnewmoon>ERROR</nextnewmoon>\n");
  xml.append(none.ToXml());
  xml.append("</lunation>\n");
  EXPECT_TRUE(chart.lunation.FromXml(xml));
  return chart;
}

// No not-a-number, no infinity, no integer longer than any count, degree or
// day the listing writes (a Julian day has seven digits before its point).
::testing::AssertionResult holdsNoNumberFromNothing(const std::string& text) {
  static const std::regex kBad(R"((\b|-)(nan|inf|infinity)\b|\d{8,})", std::regex::icase);
  std::smatch found;
  if (!std::regex_search(text, found, kBad)) return ::testing::AssertionSuccess();
  const size_t at = static_cast<size_t>(found.position(0));
  const size_t from = at < 80 ? 0 : at - 80;
  return ::testing::AssertionFailure() << "\"" << found.str(0) << "\" in ..." << text.substr(from, 160) << "...";
}

// The values of a chart whose planets have no place, in every format: no
// number made from nothing; the lunar day, the strengths and the bindus
// ERROR; no eclipse. The CR LF text.
std::string expectNoNumberFromNothing(const CarteduCiel& chart) {
  for (const TextFormat format :
       {TextFormat::textCrLf, TextFormat::textLf, TextFormat::rtfTabs, TextFormat::rtfTable, TextFormat::html}) {
    SCOPED_TRACE(static_cast<int>(format));
    EXPECT_TRUE(holdsNoNumberFromNothing(chartText(chart, format)));
  }
  const std::string text = chartText(chart);
  EXPECT_THAT(text, HasSubstr("Lunar day [1..30]: ERROR\r\n"));
  EXPECT_EQ(text.find("eclipse,"), std::string::npos);
  EXPECT_EQ(text.find("rupas"), std::string::npos);
  for (const int title : {3224, 3232, 3477, 3496, 3316}) {
    SCOPED_TRACE(stringTableText(title));
    const auto rows = tableRows(text, title);
    EXPECT_FALSE(rows.empty());
    for (const auto& row : rows)
      for (size_t k = 1; k < row.size(); ++k)
        if (row[k] != "ERROR") ADD_FAILURE() << "\"" << row[k] << "\" in the row of " << row[0];
  }
  return text;
}

// Nothing at all of a chart without any place: the checks above, every
// quality, relationship and subdivision NA, and no judgement.
void expectNothingFromNothing(const CarteduCiel& chart) {
  const std::string text = expectNoNumberFromNothing(chart);

  for (const int title : {3363, 3450, 3448, 3239}) {
    SCOPED_TRACE(stringTableText(title));
    const auto rows = tableRows(text, title);
    EXPECT_FALSE(rows.empty());
    for (const auto& row : rows)
      for (size_t k = 1; k < row.size(); ++k)
        if (row[k] != "NA" && row[k] != "NA.NA") ADD_FAILURE() << "\"" << row[k] << "\" in the row of " << row[0];
  }

  // No judgement: no lord without the sunrise, no simplified quality
  // without the ascendant.
  for (const char* judgement : {"Very good", "Good", "Bad", "Maraka", "Year: Sun"})
    EXPECT_EQ(text.find(judgement), std::string::npos) << judgement;
  EXPECT_THAT(text, HasSubstr("Solar hour, [1..24]: ERROR\r\n"));
  EXPECT_THAT(sectionOf(text, stringTableText(3535)), ::testing::EndsWith("\r\nAs NA"));
}

TEST(ChartListingWithoutPlaces, AFileOfAChartWithoutPlacesShowsNoValueAndNoJudgement) {
  expectNothingFromNothing(chartWithoutPlaces());
}

// A chart the high-accuracy library computed for a date outside its file.
class ChartOutsideTheFile : public WithLibrary<EPHEMERIS_HIGH> {};

TEST_F(ChartOutsideTheFile, ShowsNoValueMadeFromTheMissingPlaces) {
  CarteduCiel chart;
  chart.birthdatehourut.setFields(1879, 3, 14, 10, 30, 0, false);
  chart.birthdatehourlocale = chart.birthdatehourut;
  chart.birthplace.longitude = 0.66L;
  chart.birthplace.latitude = 48.4L;
  const std::unique_ptr<Options> options = defaultOptions();
  const signed char placidus = 4;
  CarteduCiel::Compute(&chart, 0, &options->astro.zeroDate, &placidus, EPHEMERIS_HIGH, binaryPath(),
                       options->chutes);
  // The places the library could not give. The ascendant, the nodes, the
  // sunrise and the lords are the sky's and the clock's own: they stand, and
  // so do the simplified qualities that follow from the ascendant alone.
  for (int b : {SUN, MOON, MERCURY, VENUS, MARS, JUPITER, SATURN, URANUS, NEPTUNE, PLUTO})
    ASSERT_TRUE(isError(chart.fixgeoplanetpositions[b].longitude)) << b;
  const std::string text = expectNoNumberFromNothing(chart);
  // No quality of a planet: every planet's row NA.
  int planetRows = 0;
  for (const auto& row : tableRows(text, 3363)) {
    if (std::string(" Sun Moo Mer Ven Mar Jup Sat ").find(" " + row[0] + " ") == std::string::npos) continue;
    ++planetRows;
    for (size_t k = 1; k < row.size(); ++k) EXPECT_EQ(row[k], "NA") << row[0];
  }
  EXPECT_EQ(planetRows, kPlanetCount);
}

// A chart far north whose house system could not place two cusps: those
// cusps and their houses' strengths show ERROR, everything else is written.
class ChartWithUnplacedCusps : public WithLibrary<EPHEMERIS_MEDIUM> {};

TEST_F(ChartWithUnplacedCusps, ShowsErrorForThoseCuspsOnly) {
  CarteduCiel chart;
  chart.birthdatehourut.setFields(2024, 3, 10, 2, 14, 42, false);
  chart.birthdatehourlocale = chart.birthdatehourut;
  chart.birthplace.longitude = (18 + 4 / 60.0L) / 15;
  chart.birthplace.latitude = 59 + 20 / 60.0L;
  const std::unique_ptr<Options> options = defaultOptions();
  const signed char abenragel = 2;
  ASSERT_TRUE(CarteduCiel::Compute(&chart, 0, &options->astro.zeroDate, &abenragel, EPHEMERIS_MEDIUM,
                                   nullptr, options->chutes));
  for (const TextFormat format :
       {TextFormat::textCrLf, TextFormat::textLf, TextFormat::rtfTabs, TextFormat::rtfTable, TextFormat::html}) {
    SCOPED_TRACE(static_cast<int>(format));
    EXPECT_TRUE(holdsNoNumberFromNothing(chartText(chart, format)));
  }
  const std::string text = chartText(chart);
  const auto cusps = tableRows(text, 3231);
  ASSERT_EQ(cusps.size(), static_cast<size_t>(kHouseCount));
  for (int h = 0; h < kHouseCount; ++h) {
    SCOPED_TRACE(h + 1);
    const bool unplaced = h == 1 || h == 7;
    ASSERT_EQ(cusps[h].size(), 3u);
    for (size_t k = 1; k < 3; ++k) EXPECT_EQ(cusps[h][k] == "ERROR", unplaced) << cusps[h][k];
  }
  // The strength details: the columns of the second and eighth houses alone are ERROR.
  const auto details = tableRows(text, 3496);
  EXPECT_EQ(details.size(), 4u);
  for (const auto& row : details) {
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(row.size(), static_cast<size_t>(kHouseCount + 1));
    for (int h = 0; h < kHouseCount; ++h) EXPECT_EQ(row[h + 1] == "ERROR", h == 1 || h == 7) << row[h + 1];
  }
}

// The quality towards the ascendant takes the house lords from the twelve
// cusps: where one has no place, the AS column is NA for every body that may
// rule that house and is not in its own sign, and so is its average (Av) and
// the rasi half of every aspect quality cast on it; the other cells keep
// their labels. Over the six house systems and latitudes to 82 degrees, an
// ordinary chart keeps every label.
TEST_F(ChartWithUnplacedCusps, TheAscendantsColumnIsNAWhereAMissingCuspMayBeTheBodysHouse) {
  const std::unique_ptr<Options> options = defaultOptions();
  int unknownRows = 0, knownRows = 0;
  for (const cuspgrid::GridChart& g : cuspgrid::gridCharts({9})) {
    SCOPED_TRACE(g.what());
    const CarteduCiel chart = cuspgrid::computeGridChart(g, EPHEMERIS_MEDIUM, options->chutes);
    const std::string text = chartText(chart);
    const auto rows = tableRows(text, 3363);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kBodyCount));
    const auto aspects = tableRows(text, 3448);
    ASSERT_EQ(aspects.size(), static_cast<size_t>(kBodyCount));
    const auto placed = [&](int b) { return isValid(chart.fixgeoplanetpositions[b].longitude); };
    for (int v = 0; v < kBodyCount; ++v) {
      SCOPED_TRACE(rows[v][0]);
      ASSERT_EQ(rows[v].size(), static_cast<size_t>(kQualityColumnCount + 2));
      const bool unknown = cuspgrid::qualityTowardsTheCuspsUnknown(chart, v);
      bool otherColumnUnknown = !placed(v);
      for (int j = 0; j < kQualityColumnCount; ++j)
        if (j != AS && rows[v][1 + j] == "NA") otherColumnUnknown = true;
      if (placed(v)) {
        EXPECT_EQ(rows[v][1 + AS] == "NA", unknown) << rows[v][1 + AS];
        EXPECT_EQ(rows[v].back() == "NA", unknown || otherColumnUnknown) << rows[v].back();
        ++(unknown ? unknownRows : knownRows);
      }
      for (int a = 0; a < kBodyCount; ++a) {
        if (!placed(a) || !placed(v)) continue;
        const std::string& cell = aspects[a][1 + v];
        EXPECT_EQ(cell.rfind("NA.", 0) == 0, unknown) << rows[a][0] << " on " << rows[v][0] << ": " << cell;
      }
    }
  }
  EXPECT_GT(unknownRows, 0);
  EXPECT_GT(knownRows, 0);
}

}  // namespace
