#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "data/options.h"
#include "display/ashtakapicture.h"
#include "display/listings/tests/ashtakacharts.h"
#include "display/tests/gregoriancount.h"
#include "display/tests/printertestsupport.h"
#include "engine/ashtakavarga.h"
#include "engine/tests/withlibrary.h"
#include "foundation/mymath.h"
#include "platform/strings.h"

namespace {

using display::AshtakaPictureLayout;
using display::layoutAshtakaPicture;

mydatehour at(int year, int month, int day) {
  mydatehour d;
  d.setFields(year, month, day, 0, 0, 0, false);
  return d;
}

// Periods from `from` on, each `days` long, with these level lords.
struct Lords {
  int dasa, bhukti, antara;
};
MemTabEnrAshtaka periodsOf(const mydatehour& from, const std::vector<double>& days, const std::vector<Lords>& lords) {
  MemTabEnrAshtaka list;
  mydatehour start = from;
  for (size_t i = 0; i < days.size(); ++i) {
    EnrAshtaka p;
    p.start = start;
    p.end = start + days[i];
    p.days = days[i];
    p.dasaLord = static_cast<int8_t>(lords[i].dasa);
    p.bhuktiLord = static_cast<int8_t>(lords[i].bhukti);
    p.antaraLord = static_cast<int8_t>(lords[i].antara);
    for (int level = 0; level < 3; ++level)
      for (int k = 0; k < 19; ++k) p.qualities[level][k] = static_cast<int8_t>(k % 5 - 2);
    list.append(p);
    start = p.end;
  }
  return list;
}

// Six pixels a character, ten high: labels fit or not by their length.
QSizeF sixPixels(const QString& text, const QString&, double, double) { return QSizeF(6.0 * text.size(), 10); }

class AshtakaPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    printertest::ensureApplication();
    options = makeDefaultOptions(946728000);
    options->drawingPenWidth = 0;
    options->smoothingMode = 0;
    options->drawingBackgroundColour = 0x00FFFFFF;
    // Nine planet colours, one a lord.
    const ColorRef colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080, 0x000080, 0x008000};
    for (int b = 0; b < 9; ++b) options->bodyColours[b][0] = colours[b];
    options->bodyColours[9][0] = 0x800000;
    options->bodyColours[10][0] = 0x008080;
  }
  std::unique_ptr<Options> options;
};

TEST_F(AshtakaPicture, YearsWithAgesAndMonthsOverTwoYearsFromMarch) {
  // 1 March 1990 to 1 March 1992, born 1 January 1960.
  const MemTabEnrAshtaka periods = periodsOf(at(1990, 3, 1), {365, 365}, {{0, 0, 0}, {1, 1, 1}});
  const QRect rect(0, 0, 1000, 400);
  const AshtakaPictureLayout l = layoutAshtakaPicture(rect, &periods, at(1960, 1, 1), options.get(), true, sixPixels);
  ASSERT_TRUE(l.scale);
  EXPECT_NEAR(l.pixelsPerYear, 1000 * 365.25 / 730, 1e-9);
  EXPECT_NEAR(l.pixelsPerMonth, l.pixelsPerYear / 12, 1e-9);
  EXPECT_LT(l.x0, 0);  // the first year begins left of the picture
  ASSERT_EQ(l.years.size(), 3u);
  EXPECT_EQ(l.years[0].label, QStringLiteral("1990 (30 years)"));
  EXPECT_EQ(l.years[1].label, QStringLiteral("1991 (31 years)"));
  EXPECT_EQ(l.years[2].label, QStringLiteral("1992 (32 years)"));
  EXPECT_EQ(l.years[0].left, 0);  // clipped
  for (size_t k = 0; k < l.years.size(); ++k) {
    EXPECT_EQ(l.years[k].top, 0);
    EXPECT_EQ(l.years[k].height, 100);
    if (k > 0) {
      EXPECT_EQ(l.years[k].left, static_cast<int>(std::trunc(l.x0 + k * l.pixelsPerYear))) << k;
    }
    EXPECT_EQ(l.years[k].labelShown, k < 2) << k;  // 1992 keeps 81 pixels for 90
  }
  EXPECT_EQ(l.years.back().right, 1000);
  // An unlabelled sliver of February, then March labelled 3 ... February 2.
  ASSERT_GE(l.months.size(), 3u);
  EXPECT_EQ(l.months[0].label, QStringLiteral("2"));
  EXPECT_LE(l.months[0].right - l.months[0].left, 6);
  EXPECT_FALSE(l.months[0].labelShown);
  EXPECT_EQ(l.months[1].label, QStringLiteral("3"));
  EXPECT_TRUE(l.months[1].labelShown);
  EXPECT_EQ(l.months[1].left, static_cast<int>(std::trunc(l.x0 + 2 * l.pixelsPerMonth)));
  EXPECT_EQ(l.months.back().label, QStringLiteral("2"));
  EXPECT_EQ(l.months[1].top, 100);
  EXPECT_EQ(l.months.size(), 25u);  // February, then March 1990 to February 1992
}

TEST_F(AshtakaPicture, EachYearsAgeIsTakenOnSixJuneOfThatGregorianYear) {
  // The scale shows Gregorian years; each label's age is the birth's distance
  // to 6 June of that year in that calendar, rounded, halves going down.
  // Births a hundredth of a year either side of a half: any day lost between
  // the calendars turns the rounding.
  const int years[] = {-32690, -10000, -3000, -1, 0, 1, 1000, 1581, 1582, 1583, 2000, 32766};
  const double ages[] = {29.49, 29.51, 70.49, 70.51};
  for (const int year : years) {
    const MemTabEnrAshtaka periods = periodsOf(at(year, 3, 1), {200}, {{0, 0, 0}});
    const double june = gregorianJD(year, 6, 6);
    for (const double age : ages) {
      mydatehour birth;
      birth.setJDUT(june - age * 365.25);
      birth.switchToGregorian();
      ASSERT_TRUE(birth.isValid()) << year << " " << age;
      const AshtakaPictureLayout l =
          layoutAshtakaPicture(QRect(0, 0, 1000, 400), &periods, birth, options.get(), false, sixPixels);
      ASSERT_FALSE(l.years.empty()) << year;
      const int expected = static_cast<int>(std::round(age));
      EXPECT_EQ(l.years[0].label.toStdString(), std::to_string(year) + " (" + std::to_string(expected) + " years)")
          << age;
    }
  }
}

TEST_F(AshtakaPicture, ALabelWiderThanItsCellIsLeftOutButNotItsOutline) {
  const MemTabEnrAshtaka periods = periodsOf(at(1990, 3, 1), {365, 365}, {{0, 0, 0}, {1, 1, 1}});
  // 200 pixels: a year is about 100 wide, a year label 90 and more.
  const AshtakaPictureLayout l =
      layoutAshtakaPicture(QRect(0, 0, 200, 400), &periods, at(1960, 1, 1), options.get(), true, sixPixels);
  ASSERT_EQ(l.years.size(), 3u);
  EXPECT_FALSE(l.years[0].labelShown);  // the clipped 1990
  EXPECT_TRUE(l.years[1].labelShown);   // 1991 (31 years): 90 of 100
  EXPECT_GT(l.years[0].right, l.years[0].left);
}

TEST_F(AshtakaPicture, BarsJoinRunsOfOneLordInProportionOfTheirDurations) {
  const MemTabEnrAshtaka periods = periodsOf(
      at(2000, 1, 1), {10, 20, 30, 40, 50, 60},
      {{5, 1, 0}, {5, 1, 1}, {5, 1, 2}, {5, 2, 3}, {5, 2, 4}, {6, 3, 5}});
  const QRect rect(10, 100, 900, 300);  // bars from y 250, rows of 50
  const AshtakaPictureLayout l = layoutAshtakaPicture(rect, &periods, at(1960, 1, 1), options.get(), true, sixPixels);
  ASSERT_TRUE(l.bars);
  EXPECT_EQ(l.barPen.alpha(), 50);
  EXPECT_EQ(l.barPenWidth, 1);
  const double total = 210;
  auto cellsOf = [&](int level) {
    std::vector<display::AshtakaBarCell> cells;
    for (const auto& c : l.cells)
      if (c.level == level) cells.push_back(c);
    return cells;
  };
  struct Run {
    int body;
    double days;
  };
  const std::vector<Run> expected[3] = {{{5, 150}, {6, 60}}, {{1, 60}, {2, 90}, {3, 60}},
                                        {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}, {5, 60}}};
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    const auto cells = cellsOf(level);
    ASSERT_EQ(cells.size(), expected[level].size());
    double x = 10;
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].body, expected[level][i].body);
      EXPECT_NEAR(cells[i].x, x, 1e-9);
      EXPECT_NEAR(cells[i].width, 900 * expected[level][i].days / total, 1e-9);
      EXPECT_EQ(cells[i].y, 250 + 50 * level);
      EXPECT_EQ(cells[i].height, 50);
      EXPECT_EQ(cells[i].fill.alpha(), 128);
      x += cells[i].width;
    }
  }
  // The hover text of the first dasa cell: its dates, lord and labels.
  const auto first = cellsOf(0)[0];
  EXPECT_EQ(first.hoverText,
            "2000-01-01 00:00:00.00 GD 2000-05-30 00:00:00.00 GD Jupiter\nAS: N NAV: B Moo: M Av: N ");
  EXPECT_EQ(first.glyphX, static_cast<int>(10 + first.width / 2));
  EXPECT_EQ(first.glyphY, 275);
  EXPECT_EQ(first.glyphSize, 12);  // min(width / 2, 50 / 4)
}

TEST_F(AshtakaPicture, GlyphSizesOfNarrowCellsAndGlyphsWithoutHovers) {
  // 300 pixels: a 1-day period of 100 days gives a 3-pixel cell.
  const MemTabEnrAshtaka periods = periodsOf(at(2000, 1, 1), {1, 99}, {{0, 0, 0}, {1, 1, 1}});
  const AshtakaPictureLayout l =
      layoutAshtakaPicture(QRect(0, 0, 300, 300), &periods, at(1960, 1, 1), options.get(), true, sixPixels);
  ASSERT_FALSE(l.cells.empty());
  EXPECT_EQ(l.cells[0].glyphSize, 1);
  const AshtakaPictureLayout flat =
      layoutAshtakaPicture(QRect(0, 0, 300, 2), &periods, at(1960, 1, 1), options.get(), true, sixPixels);
  ASSERT_FALSE(flat.cells.empty());
  EXPECT_EQ(flat.cells[0].glyphSize, 2);  // nothing to measure: 2
  // Without hover objects every cell keeps its glyph, in the same place and
  // size, and only the hint text is left out.
  const AshtakaPictureLayout off =
      layoutAshtakaPicture(QRect(0, 0, 300, 300), &periods, at(1960, 1, 1), options.get(), false, sixPixels);
  ASSERT_EQ(off.cells.size(), l.cells.size());
  for (size_t i = 0; i < off.cells.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(l.cells[i].glyph);
    EXPECT_TRUE(off.cells[i].glyph);
    EXPECT_EQ(off.cells[i].glyphX, l.cells[i].glyphX);
    EXPECT_EQ(off.cells[i].glyphY, l.cells[i].glyphY);
    EXPECT_EQ(off.cells[i].glyphSize, l.cells[i].glyphSize);
    EXPECT_FALSE(l.cells[i].hoverText.empty());
    EXPECT_TRUE(off.cells[i].hoverText.empty());
  }
  // Without periods or options nothing is laid out.
  EXPECT_FALSE(layoutAshtakaPicture(QRect(0, 0, 300, 300), nullptr, at(1960, 1, 1), options.get(), true, sixPixels)
                   .scale);
  EXPECT_FALSE(
      layoutAshtakaPicture(QRect(0, 0, 300, 300), &periods, at(1960, 1, 1), nullptr, true, sixPixels).bars);
}

// Period lengths that are infinite, huge or not a number (what a damaged
// options record once gave) lay out and draw without converting an
// unrepresentable value to an integer; every coordinate stays bounded.
TEST_F(AshtakaPicture, PeriodsOfInfiniteHugeOrUndefinedLengthDrawWithinBounds) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<double> days;
  } cases[] = {
      {"infinite period end", {30, inf, 20}},
      {"huge period end", {30, 1e300, 20}},
      {"NaN period end", {30, nan, 20}},
      {"huge negative length", {30, -1e300, 20}},
      {"all huge", {1e300, 1e300, 1e300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MemTabEnrAshtaka periods = periodsOf(at(2000, 1, 1), c.days, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    const AshtakaPictureLayout l =
        layoutAshtakaPicture(QRect(0, 0, 600, 300), &periods, at(1960, 1, 1), options.get(), true, sixPixels);
    for (const auto& cell : l.cells) {
      EXPECT_LE(std::abs(cell.glyphX), kBoundedIntLimit);
      EXPECT_LE(std::abs(cell.glyphY), kBoundedIntLimit);
      EXPECT_LE(std::abs(cell.glyphSize), kBoundedIntLimit);
    }
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    display::drawAshtakaPicture(p, image.rect(), &periods, at(1960, 1, 1), &options, nullptr);
  }
}

TEST_F(AshtakaPicture, TheStrokedBarsShowEachRunInItsColourWithinAPixel) {
  const MemTabEnrAshtaka periods =
      periodsOf(at(2000, 1, 1), {30, 45, 60, 80}, {{0, 0, 2}, {0, 1, 3}, {4, 1, 4}, {4, 8, 8}});
  QImage image(800, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    display::drawAshtakaPicture(p, image.rect(), &periods, at(1960, 1, 1), &options, nullptr);
  }
  const AshtakaPictureLayout l =
      layoutAshtakaPicture(image.rect(), &periods, at(1960, 1, 1), options.get(), false, sixPixels);
  for (const auto& c : l.cells) {
    SCOPED_TRACE(c.level * 100 + c.body);
    const QColor fill = c.fill;
    const auto blend = [&](int channel, int base) { return (channel * 128 + base * 127) / 255; };
    const int y = static_cast<int>(c.y + c.height / 8);
    // Inside the run, two pixels in from each edge and above the glyph, the
    // fill over white.
    for (int x : {static_cast<int>(c.x) + 2, static_cast<int>(c.x + c.width / 2), static_cast<int>(c.x + c.width) - 2}) {
      const QColor got = image.pixelColor(x, y);
      EXPECT_NEAR(got.red(), blend(fill.red(), 255), 3) << x;
      EXPECT_NEAR(got.green(), blend(fill.green(), 255), 3) << x;
      EXPECT_NEAR(got.blue(), blend(fill.blue(), 255), 3) << x;
    }
  }
  // The scale's outlines lie at trunc(x0 + k pY) in the pen colour.
  const QColor pen = display::colourOf(options->drawingPenColour);
  for (const auto& cell : l.years) {
    if (cell.left == 0) continue;
    EXPECT_EQ(image.pixelColor(cell.left, cell.top + 20), pen) << cell.left;
  }
}

// Over charts with Gulika and Mandi placed and charts in a polar night,
// each cell's hover text shows its lord's AS, NAV (the navamsa column) and
// Moo columns and its Av as the chart listing's quality table has them.
class AshtakaPictureOfCharts : public WithLibrary<EPHEMERIS_MEDIUM> {};

TEST_F(AshtakaPictureOfCharts, HoverTextsShowTheChartListingsColumnsOfTheLord) {
  using namespace listingtest;
  const std::unique_ptr<Options> options = defaultOptions();
  int cells = 0, navamsaNotGulika = 0, unknownAverages = 0;
  for (const AshtakaChart& c : kAshtakaCharts) {
    SCOPED_TRACE(c.what);
    const CarteduCiel chart = ashtakaChart(c);
    const auto rows = listingQualityRows(chart);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kBodyCount));
    const auto periods = ashtakaPeriods(chart);
    ASSERT_TRUE(periods);
    const AshtakaPictureLayout l = layoutAshtakaPicture(QRect(0, 0, 1200, 600), periods.get(), chart.birthdatehourut,
                                                        options.get(), true, sixPixels);
    ASSERT_FALSE(l.cells.empty());
    for (const auto& cell : l.cells) {
      ++cells;
      const auto& row = rows[static_cast<size_t>(cell.body)];
      const size_t line = cell.hoverText.find('\n');
      ASSERT_NE(line, std::string::npos) << cell.hoverText;
      EXPECT_EQ(cell.hoverText.substr(line + 1), listingLabelsOf(row, ": ", " ") + " ");
      if (row[1 + kNavamsaQualityColumn] != row[1 + GULIKA]) ++navamsaNotGulika;
      if (row.back() == "NA") ++unknownAverages;
    }
  }
  EXPECT_GT(navamsaNotGulika, 0);
  EXPECT_GT(unknownAverages, 0);
  EXPECT_LT(unknownAverages, cells);
}

// Where a cusp has no place, a cell's hover gives its lord's quality towards
// the ascendant (house lords from the cusps) and its average as NA, unless
// the lord is in its own sign; an ordinary chart gives labels. Over the six
// house systems and latitudes to 82 degrees.
TEST_F(AshtakaPictureOfCharts, AHoverGivesNAForTheAscendantWhereACuspHasNoPlace) {
  using namespace listingtest;
  const std::unique_ptr<Options> options = defaultOptions();
  int unknown = 0, known = 0;
  forEachCuspGridChart([&](const CarteduCiel& chart, const MemTabEnrAshtaka& periods) {
    const KnownPlaces places = knownPlaces(chart);
    const AshtakaPictureLayout l =
        layoutAshtakaPicture(QRect(0, 0, 1200, 600), &periods, chart.birthdatehourut, options.get(), true, sixPixels);
    ASSERT_FALSE(l.cells.empty());
    for (const auto& cell : l.cells) {
      SCOPED_TRACE(cell.hoverText);
      const bool na = cuspgrid::qualityTowardsTheCuspsUnknown(chart, cell.body);
      ++(na ? unknown : known);
      const size_t line = cell.hoverText.find('\n');
      ASSERT_NE(line, std::string::npos);
      EXPECT_EQ(cell.hoverText.compare(line + 1, 7, "AS: NA ") == 0, na);
      if (places.body[GULIKA] && places.body[MANDI]) {
        EXPECT_EQ(cell.hoverText.find(" Av: NA ") != std::string::npos, na);
      }
    }
  });
  EXPECT_GT(unknown, 0);
  EXPECT_GT(known, 0);
}

TEST(AshtakaLabels, QualityLabelsAndMeanClasses) {
  EXPECT_EQ(qualityLabelOrUnknown(-5), "VM");
  EXPECT_EQ(qualityLabelOrUnknown(-1), "M");
  EXPECT_EQ(qualityLabelOrUnknown(0), "N");
  EXPECT_EQ(qualityLabelOrUnknown(1), "B");
  EXPECT_EQ(qualityLabelOrUnknown(7), "VB");
  EXPECT_EQ(qualityLabelOrUnknown(std::nullopt), "NA");
  const auto meanOf = [](int sum) {
    int8_t values[19] = {};
    for (int i = 0; i < 19 && sum != 0; ++i) {
      const int step = sum > 0 ? std::min(sum, 2) : std::max(sum, -2);
      values[i] = static_cast<int8_t>(step);
      sum -= step;
    }
    return rowMeanQualityClass(values, 0).value_or(99);
  };
  // Means of sum / 19 at the class bounds: -1.5, -0.5, 0.5 and 1.5 (±1 of 19).
  EXPECT_EQ(meanOf(-29), -2);
  EXPECT_EQ(meanOf(-28), -1);
  EXPECT_EQ(meanOf(-10), -1);
  EXPECT_EQ(meanOf(-9), 0);
  EXPECT_EQ(meanOf(9), 0);
  EXPECT_EQ(meanOf(10), 1);
  EXPECT_EQ(meanOf(28), 1);
  EXPECT_EQ(meanOf(29), 2);
  // Ages round to the nearest year, halves going down.
  mydatehour birth = at(2000, 1, 1);
  EXPECT_EQ(display::ashtakaAgeAt(birth + 365.25 * 30.5, birth), 30);
  EXPECT_EQ(display::ashtakaAgeAt(birth + 365.25 * 30.51, birth), 31);
}

}  // namespace
