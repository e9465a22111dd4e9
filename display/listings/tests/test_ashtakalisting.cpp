// The ashtakavarga transit listing: one bold line per period with its whole
// days, then the dasa, bhukti and antara lords with their quality labels.
#include <gmock/gmock.h>

#include "display/listings/tests/ashtakacharts.h"
#include "display/listings/tests/listingfixtures.h"
#include "engine/tests/withlibrary.h"
#include "platform/msgbox.h"

namespace {

using namespace listingtest;
using ::testing::HasSubstr;

EnrAshtaka period(double days, int8_t dasa = SUN, int8_t bhukti = MOON, int8_t antara = RAHU) {
  EnrAshtaka p;
  p.start.setFields(2000, 1, 1, 0, 0, 0, false);
  p.end.setFields(2000, 7, 28, 21, 36, 0, false);
  p.days = days;
  p.dasaLord = dasa;
  p.bhuktiLord = bhukti;
  p.antaraLord = antara;
  return p;
}

std::string ashtakaText(const MemTabEnrAshtaka& periods, const char* title, TextFormat format) {
  const std::unique_ptr<Options> options = defaultOptions();
  std::unique_ptr<TMemFTxt> text;
  EXPECT_TRUE(writeAshtakaListing(&periods, &options, title, &text, kMeasure, format));
  return textOf(text);
}

TEST(AshtakaListing, PlainTextIsTheLinesAlone) {
  MemTabEnrAshtaka periods;
  EnrAshtaka first = period(209.9);
  first.qualities[0][7] = 3;    // AS of the dasa lord
  first.qualities[0][18] = -3;  // NAV
  first.qualities[0][1] = -1;   // Moo
  first.qualities[1][7] = 1;
  periods.append(first);
  periods.append(period(0.5, MERCURY, KETHU, SATURN));
  const std::string crlf = ashtakaText(periods, "Transits", TextFormat::textCrLf);
  EXPECT_EQ(crlf,
            "Transits\r\n"
            "\r\nStart date:  2000-01-01 00:00:00.00 GD End date:  2000-07-28 21:36:00.00 GD Days length:  209\r\n"
            "Dasa: Sun(AS=VB NAV=VM Moo=M Av=N)\r\n"
            "Bhukti: Moon(AS=B NAV=N Moo=N Av=N)\r\n"
            "Antara: Rahu(AS=N NAV=N Moo=N Av=N)\r\n"
            "\r\nStart date:  2000-01-01 00:00:00.00 GD End date:  2000-07-28 21:36:00.00 GD Days length:  0\r\n"
            "Dasa: Mercury(AS=N NAV=N Moo=N Av=N)\r\n"
            "Bhukti: Ketu(AS=N NAV=N Moo=N Av=N)\r\n"
            "Antara: Saturn(AS=N NAV=N Moo=N Av=N)\r\n");
  std::string lf = crlf;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(ashtakaText(periods, "Transits", TextFormat::textLf), lf);
}

TEST(AshtakaListing, TheAverageLabelClassesTheSumOfTheNineteenValues) {
  const struct {
    int sum;
    const char* label;
  } cases[] = {{9, "N"}, {10, "B"}, {28, "B"}, {29, "VB"}, {-9, "N"}, {-10, "M"}, {-28, "M"}, {-29, "VM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sum);
    MemTabEnrAshtaka periods;
    EnrAshtaka p = period(10);
    // Spread the sum over columns that no other label reads.
    const int columns[] = {0, 2, 3, 4, 5, 6, 8, 9, 10, 11};
    int rest = c.sum;
    for (int column : columns) {
      const int part = rest > 3 ? 3 : rest < -3 ? -3 : rest;
      p.qualities[2][column] = static_cast<int8_t>(part);
      rest -= part;
    }
    ASSERT_EQ(rest, 0);
    periods.append(p);
    EXPECT_THAT(ashtakaText(periods, nullptr, TextFormat::textLf),
                HasSubstr(std::string("Antara: Rahu(AS=N NAV=N Moo=N Av=") + c.label + ")\n"));
  }
}

// A column whose place the chart lacks shows NA, and so does the average of
// its row: an average is taken over a row whose columns all hold a value.
TEST(AshtakaListing, AValueMadeFromAMissingPlaceIsNA) {
  const struct {
    const char* what;
    uint32_t unknown;  // bit j: column j
    const char* labels;
  } cases[] = {
      {"every column known", 0, "AS=VB NAV=M Moo=B Av=N"},
      {"Gulika's column unknown", 1u << GULIKA, "AS=VB NAV=M Moo=B Av=NA"},
      {"Mandi's column unknown", 1u << MANDI, "AS=VB NAV=M Moo=B Av=NA"},
      {"the ascendant unknown", (1u << AS) | (1u << 18), "AS=NA NAV=NA Moo=B Av=NA"},
      {"the Moon unknown", 1u << MOON, "AS=VB NAV=M Moo=NA Av=NA"},
      {"no column known", (1u << 19) - 1, "AS=NA NAV=NA Moo=NA Av=NA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemTabEnrAshtaka periods;
    EnrAshtaka p = period(10);
    p.qualities[1][AS] = 2;
    p.qualities[1][18] = -1;
    p.qualities[1][MOON] = 1;
    p.qualities[1][GULIKA] = 1;
    p.unknownQualities[1] = c.unknown;
    periods.append(p);
    const std::string text = ashtakaText(periods, nullptr, TextFormat::textLf);
    EXPECT_THAT(text, HasSubstr(std::string("Bhukti: Moon(") + c.labels + ")\n"));
    EXPECT_THAT(text, HasSubstr("Dasa: Sun(AS=N NAV=N Moo=N Av=N)\n"));
  }
}

// Over charts with Gulika and Mandi placed and charts in a polar night
// (neither has a place), each level's labels are those of its lord's row of
// the chart listing's quality table: its AS, NAV (the navamsa column) and
// Moo columns, and its Av, NA where a column is.
class AshtakaListingOfCharts : public WithLibrary<EPHEMERIS_MEDIUM> {};

TEST_F(AshtakaListingOfCharts, LabelsAreTheChartListingsColumnsOfTheLord) {
  int withoutGulika = 0, navamsaNotGulika = 0, averages = 0, unknownAverages = 0;
  for (const AshtakaChart& c : kAshtakaCharts) {
    SCOPED_TRACE(c.what);
    const CarteduCiel chart = ashtakaChart(c);
    if (!knownPlaces(chart).body[GULIKA]) ++withoutGulika;
    const auto rows = listingQualityRows(chart);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kBodyCount));
    const auto periods = ashtakaPeriods(chart);
    ASSERT_TRUE(periods);
    std::vector<std::string> wanted;
    for (uint32_t i = 0; i < periods->getCount(); ++i) {
      const EnrAshtaka& p = *periods->at(i);
      for (const int lord : {p.dasaLord, p.bhuktiLord, p.antaraLord}) {
        ASSERT_TRUE(isBody(lord));
        const auto& row = rows[static_cast<size_t>(lord)];
        wanted.push_back(listingLabelsOf(row, "=", " "));
        if (row[1 + kNavamsaQualityColumn] != row[1 + GULIKA]) ++navamsaNotGulika;
        ++(row.back() == "NA" ? unknownAverages : averages);
      }
    }
    std::vector<std::string> shown;
    for (const std::string& line : linesOf(ashtakaText(*periods, nullptr, TextFormat::textLf))) {
      const size_t open = line.find('(');
      if (open != std::string::npos && line.back() == ')') shown.push_back(line.substr(open + 1, line.size() - open - 2));
    }
    EXPECT_EQ(shown, wanted);
  }
  // The table holds both kinds of chart, and lords whose navamsa and Gulika
  // columns differ.
  EXPECT_GE(withoutGulika, 2);
  EXPECT_GT(navamsaNotGulika, 0);
  EXPECT_GT(averages, 0);
  EXPECT_GT(unknownAverages, 0);
}

// Where a cusp has no place, the quality of a lord towards the ascendant
// (its house lords taken from the cusps) is NA, and so is its average,
// unless the lord is in its own sign; an ordinary chart keeps every label.
// Over the six house systems and latitudes to 82 degrees.
TEST_F(AshtakaListingOfCharts, ALordsQualityTowardsTheCuspsIsNAWhereACuspHasNoPlace) {
  int unknown = 0, known = 0;
  forEachCuspGridChart([&](const CarteduCiel& chart, const MemTabEnrAshtaka& periods) {
    const KnownPlaces places = knownPlaces(chart);
    std::vector<std::string> wanted;
    for (const int lord : lordsOf(periods)) {
      const bool na = cuspgrid::qualityTowardsTheCuspsUnknown(chart, lord);
      ++(na ? unknown : known);
      const bool averageNA = na || !places.body[GULIKA] || !places.body[MANDI];
      wanted.push_back(std::string(na ? "AS=NA " : "AS=") + "|" + (averageNA ? "Av=NA" : "Av="));
    }
    std::vector<std::string> shown;
    for (const std::string& line : linesOf(ashtakaText(periods, nullptr, TextFormat::textLf))) {
      const size_t as = line.find("(AS="), av = line.find(" Av=");
      if (as == std::string::npos || av == std::string::npos) continue;
      shown.push_back(std::string(line.compare(as + 1, 6, "AS=NA ") == 0 ? "AS=NA " : "AS=") + "|" +
                      (line.compare(av + 1, 6, "Av=NA)") == 0 ? "Av=NA" : "Av="));
    }
    EXPECT_EQ(shown, wanted);
  });
  EXPECT_GT(unknown, 0);
  EXPECT_GT(known, 0);
}

TEST(AshtakaListing, TitleRunAndLordsOutOfTheTable) {
  MemTabEnrAshtaka periods;
  periods.append(period(30, 14, 15, -1));
  const std::string rtf = ashtakaText(periods, nullptr, TextFormat::rtfTabs);
  // No title: the title run is empty, without a line break.
  EXPECT_THAT(rtf, HasSubstr("}\n{\\f1\\fs-18\\cf1\\b\\ul\n}\n{\\f0\\fs-18\\cf0\n\\par \\b Start date:  "));
  EXPECT_THAT(rtf, HasSubstr("Days length:  30\\b0 \\par Dasa: Fortune(AS="));
  EXPECT_THAT(rtf, HasSubstr("\\par Bhukti: ?(AS="));
  EXPECT_THAT(rtf, HasSubstr("\\par Antara: ?(AS="));
  EXPECT_TRUE(rtfBalanced(rtf));
  const std::string html = ashtakaText(periods, "A & B", TextFormat::html);
  EXPECT_THAT(html, HasSubstr("<B><U>A &amp; B<BR>\n</U></B></FONT></SPAN>\n"));
}

TEST(AshtakaListing, NoPeriodsGiveFalseAndAnEmptyText) {
  msgbox::MessageRecorder recorder;
  msgbox::ScopedPresenter scoped(recorder);
  const std::unique_ptr<Options> options = defaultOptions();
  const MemTabEnrAshtaka empty;
  std::unique_ptr<TMemFTxt> text;
  EXPECT_FALSE(writeAshtakaListing(&empty, &options, "t", nullptr, kMeasure, TextFormat::rtfTabs));
  EXPECT_FALSE(writeAshtakaListing(nullptr, &options, "t", &text, kMeasure, TextFormat::rtfTabs));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetCapacity(), 18000);
  MemTabEnrAshtaka one;
  one.append(period(1));
  ASSERT_TRUE(writeAshtakaListing(&one, &options, "t", &text, kMeasure, TextFormat::rtfTabs));
  EXPECT_FALSE(writeAshtakaListing(&empty, &options, "t", &text, kMeasure, TextFormat::rtfTabs));
  EXPECT_EQ(text->GetLength(), 0u);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
