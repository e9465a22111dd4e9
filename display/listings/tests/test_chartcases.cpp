// The chart listing on hand-built charts: each line or cell that depends on
// the data, read from the plain text with CR LF.
#include <gmock/gmock.h>

#include <limits>
#include <sstream>

#include "display/listings/tests/listingfixtures.h"
#include "engine/hinduaspects.h"
#include "engine/vedicchart.h"
#include "foundation/names.h"
#include "platform/msgbox.h"

namespace {

using namespace listingtest;
using ::testing::HasSubstr;
using ::testing::Not;

// The body's name as planetName writes it into a 32-byte buffer.
std::string bodyNameOf(int body) {
  char name[32];
  planetName(body, name, sizeof name);
  return name;
}

// Each case changes one field of the hand-built chart and reads back the whole line that begins
// with its prefix; the lines end in CR, since linesOf splits at LF alone.
TEST(ChartListingBirthData, LinesFollowTheChartsFields) {
  struct Case {
    const char* what;
    // A captureless lambda, so a plain function pointer can hold it.
    void (*change)(CarteduCiel&);
    const char* prefix;    // the line's start
    const char* expected;  // the whole line, CR included
  };
  // Worked numbers for the whole place: longitude 4.85/15 hours is 0.32333 h, written 00h19'24.00"
  // E, and latitude 45.75 is 45d45'00.00" N.
  const Case cases[] = {
      {"valid dates", [](CarteduCiel&) {}, "Birth Date Hour Local: ",
       "Birth Date Hour Local: Saturday January 1, 2000 13h0' 0.00\" GD\r"},
      {"invalid local date", [](CarteduCiel& c) { c.birthdatehourlocale.reset(); }, "Birth Date Hour Local: ",
       "Birth Date Hour Local: N/A\r"},
      {"invalid UT date", [](CarteduCiel& c) { c.birthdatehourut.reset(); }, "Birth Date Hour UT: ",
       "Birth Date Hour UT: ERROR\r"},
      {"whole place", [](CarteduCiel&) {}, "Lyon",
       "Lyon Rhone Auvergne France  Lon: 00h19'24.00\" E Lat:  45d45'00.00\" N\r"},
      {"city alone",
       [](CarteduCiel& c) {
         // With county, state and country empty, they leave no words, and the city is followed by
         // two spaces.
         setText(c.birthplace.county, "");
         setText(c.state, "");
         setText(c.country, "");
         // The longitude is held in hours: -0.5 h is written 00h30'00.00" W, and -33.25 degrees is
         // 33d15'00.00" S.
         c.birthplace.longitude = -0.5L;
         c.birthplace.latitude = -33.25L;
       },
       "Lyon", "Lyon  Lon: 00h30'00.00\" W Lat:  33d15'00.00\" S\r"},
      // A place the texts show as zero is zero, E and N, as the horoscope
      // file and the text export write it.
      {"minus zero",
       [](CarteduCiel& c) {
         // A negative zero must not print as W or S.
         c.birthplace.longitude = -0.0L;
         c.birthplace.latitude = -0.0L;
       },
       "Lyon", "Lyon Rhone Auvergne France  Lon: 00h00'00.00\" E Lat:   0d00'00.00\" N\r"},
      {"west and south below the last decimal",
       [](CarteduCiel& c) {
         // A value that rounds to zero at the last decimal shown is written as E and N, the same
         // as a true zero.
         c.birthplace.longitude = -1e-9L;
         c.birthplace.latitude = -1e-9L;
       },
       "Lyon", "Lyon Rhone Auvergne France  Lon: 00h00'00.00\" E Lat:   0d00'00.00\" N\r"},
      {"sex 2", [](CarteduCiel&) {}, "Martin", "Martin Anne Woman\r"},
      {"sex 0", [](CarteduCiel& c) { c.person.sex = 0; }, "Martin", "Martin Anne Neuter\r"},
      {"sex 3", [](CarteduCiel& c) { c.person.sex = 3; }, "Martin", "Martin Anne \r"},
      {"low accuracy", [](CarteduCiel& c) { c.fmaccuracy = 1; }, "Low", "Low ephemeris accuracy\r"},
      {"path with folders",
       [](CarteduCiel& c) {
         // With accuracy 0, only the part of the path after its last '/' is shown.
         c.fmaccuracy = 0;
         setText(c.fmpath2binary, "/usr/share/korvanta/jpl/lnxp1959p2060.405");
       },
       "High", "High ephemeris accuracy lnxp1959p2060.405\r"},
      {"path without folder",
       [](CarteduCiel& c) {
         // Accuracy 5 is also written as High, and a path with backslashes is shown whole, so only
         // '/' splits off folders here.
         c.fmaccuracy = 5;
         setText(c.fmpath2binary, "C:\\jpl\\de405");
       },
       "High", "High ephemeris accuracy C:\\jpl\\de405\r"},
      {"path ending with a slash",
       [](CarteduCiel& c) {
         // A path ending with '/' leaves an empty name after "accuracy ".
         c.fmaccuracy = 0;
         setText(c.fmpath2binary, "/jpl/");
       },
       "High", "High ephemeris accuracy \r"},
      {"house system out of range", [](CarteduCiel& c) { c.domification = 9; }, "House division:",
       "House division: ?\r"},
      {"negative house system", [](CarteduCiel& c) { c.domification = -1; }, "House division:",
       "House division: ?\r"},
      {"house system 5", [](CarteduCiel& c) { c.domification = 5; }, "House division:",
       "House division: HINDU\r"},
      {"lord out of range", [](CarteduCiel& c) { c.lords.monthlord = 20; }, "Month:", "Month: ?\r"},
      {"lord 14", [](CarteduCiel& c) { c.lords.daylord = 14; }, "Day:", "Day: Fortune\r"},
  };
  // Each case starts from a fresh hand-built chart, so no case's change carries over into the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarteduCiel chart = handBuiltChart();
    c.change(chart);
    EXPECT_EQ(lineStartingWith(chartText(chart), c.prefix), c.expected);
  }
}

// The lunation of the hand-built chart with an eclipse record at the full moon only.
void setFullMoonEclipse(CarteduCiel& chart) {
  // Builds the lunation's XML so each syzygy that can carry one is followed by an eclipse record;
  // only the full moon's record is an eclipse.
  EclipseInfo none, lunar;
  none.clear();
  lunar.clear();
  lunar.iseclipse = true;
  lunar.total = true;
  lunar.magnitude = 1.33L;
  mystring xml("<lunation>\n<moonday>25</moonday>\n");
  xml.append("<previousnewmoon>2000-01-06 18:14:00.00 GD</previousnewmoon>\n");
  xml.append(none.ToXml());
  xml.append("<firstquarter>2000-01-14 13:34:00.00 GD</firstquarter>\n");
  xml.append("<fullmoon>2000-01-21 04:40:00.00 GD</fullmoon>\n");
  xml.append(lunar.ToXml());
  xml.append("<lastquarter>2000-01-28 07:57:00.00 GD</lastquarter>\n");
  xml.append("<nextnewmoon>2000-02-05 13:03:00.00 GD</nextnewmoon>\n");
  xml.append(none.ToXml());
  xml.append("</lunation>\n");
  // FromXml must accept the text, or the test after it would check a chart with no lunation at
  // all.
  ASSERT_TRUE(chart.lunation.FromXml(xml));
}

TEST(ChartListingLunation, AnEclipseLineFollowsOnlyTheSyzygyThatHasOne) {
  CarteduCiel chart = handBuiltChart();
  setFullMoonEclipse(chart);
  const std::string text = chartText(chart);
  EXPECT_THAT(text, HasSubstr("Full moon UT: 2000-01-21 04:40:00.00 GD\r\n"
                              "Lunar eclipse, total, descendant moon node mag=1.33\r\n"
                              "Last quarter UT: 2000-01-28 07:57:00.00 GD\r\n"));
  // find and rfind agree only when the text appears at most once, so no other syzygy gets an
  // eclipse line.
  EXPECT_EQ(text.find("eclipse,"), text.rfind("eclipse,"));
  EXPECT_THAT(text, HasSubstr("Lunar day [1..30]: 25\r\n"));

  // In RTF the line is one run of font 2 in colour 2.
  const std::string rtf = chartText(chart, TextFormat::rtfTabs);
  // The eclipse line is its own brace group, with its own \par inside the group.
  EXPECT_THAT(rtf, HasSubstr("}\n{\\f2\\fs-18\\cf2\nLunar eclipse, total, descendant moon node mag=1.33\\par }\n"));
  // Only the eclipse line uses font 2.
  EXPECT_EQ(rtf.find("\\f2\\fs"), rtf.rfind("\\f2\\fs"));

  // Without the eclipse records, no eclipse line is written at all.
  const std::string plainWithout = chartText(handBuiltChart());
  EXPECT_THAT(plainWithout, Not(HasSubstr("eclipse,")));
}

TEST(ChartListingHelio, UnavailableBodiesByAccuracyAndTable) {
  // The bodies that keep a heliocentric position under the lower accuracies: indices 2 to 6 and 11
  // to 13.
  const auto shownPlanet = [](int body) { return (body >= 2 && body <= 6) || (body >= 11 && body <= 13); };
  for (int body = 0; body < kBodyCount; ++body) {
    SCOPED_TRACE(body);
    // Accuracy 1 with table 1 has no body at all.
    EXPECT_TRUE(isHelioPositionUnavailable(body, 1, 1));
    EXPECT_EQ(isHelioPositionUnavailable(body, 1, 0), !shownPlanet(body));
    // Accuracies 0 and 2 give the same answer whatever the table, the same as accuracy 1 with
    // table 0.
    for (int accuracy : {0, 2})
      for (int table : {0, 1}) EXPECT_EQ(isHelioPositionUnavailable(body, accuracy, table), !shownPlanet(body));
    // Any other accuracy marks no body unavailable, even with table 1.
    for (int accuracy : {-1, 3, 7}) EXPECT_FALSE(isHelioPositionUnavailable(body, accuracy, 1));
  }
}

// The hand-built Mercury has longitude 10.5 + 20·2 = 50.5, so 20d30' Taurus, and latitude 0.25·2 =
// 0.5, so 0d30'.
TEST(ChartListingHelio, TablesShowNAWhereTheAccuracyHasNoPosition) {
  CarteduCiel chart = handBuiltChart();
  chart.fmaccuracy = 1;
  std::string text = chartText(chart);
  const std::string movable = sectionOf(text, "Movable heliocentric");
  const std::string fixed = sectionOf(text, "Fixed heliocentric");
  EXPECT_THAT(movable, HasSubstr("\r\nSun         \tN/A\tN/A\t"));
  EXPECT_THAT(movable, HasSubstr("\r\nMercury     \t  20d30'00.00\" Taurus\t   0d30'00.00\"\t"));
  EXPECT_THAT(movable, HasSubstr("\r\nPluto       \t"));
  EXPECT_THAT(movable, Not(HasSubstr("Pluto       \tN/A")));
  EXPECT_THAT(movable, HasSubstr("\r\nFortun      \tN/A\tN/A\t"));
  size_t count = 0;
  // Counts every row of the fixed table written as N/A; with accuracy 1 there are 18 of them.
  for (size_t at = fixed.find("\tN/A\tN/A\t"); at != std::string::npos; at = fixed.find("\tN/A\tN/A\t", at + 1))
    ++count;
  EXPECT_EQ(count, 18u);

  // Accuracy 7 leaves no N/A anywhere in the listing.
  chart.fmaccuracy = 7;
  text = chartText(chart);
  EXPECT_THAT(text, Not(HasSubstr("N/A")));
}

// "Mercury (R)" is padded to the 12-character name cell as one string, so the tab still follows
// the same column.
TEST(ChartListingPositions, RetrogradeNameIsPaddedAsAWhole) {
  CarteduCiel chart = handBuiltChart();
  chart.movablegeoplanetpositions[MERCURY].isretro = 1;
  chart.radec[MERCURY] = {1.5L, -10.0L, MERCURY};
  // The error value prints as "ERROR " and its negative as "NA ", each in place of the whole
  // position.
  chart.movablegeoplanetpositions[MOON].longitude = MYLONGDOUBLERROR;
  chart.movablegeoplanetpositions[VENUS].longitude = -MYLONGDOUBLERROR;
  const std::string text = chartText(chart);
  const std::string movable = sectionOf(text, "Movable longitudes");
  EXPECT_THAT(movable, HasSubstr("\r\nMercury (R) \t"));
  EXPECT_THAT(movable, HasSubstr("\r\nMoon        \tERROR \t"));
  EXPECT_THAT(movable, HasSubstr("\r\nVenus       \tNA \t"));
  EXPECT_THAT(sectionOf(text, "Fixed longitudes"), HasSubstr("\r\nMercury     \t"));
  // An RA of 1.5 hours reads 01h30'00.00", and a declination of -10 has its sign set apart as "-
  // 10d".
  EXPECT_THAT(sectionOf(text, "Right ascension"), HasSubstr("\r\nMercury     \t 01h30'00.00\"\t- 10d00'00.00\"\t"));
}

TEST(ChartListingPositions, AHairBelowTheEndOfASignStaysInThatSign) {
  // A place a hair below the end of a sign (an ascendant at the south pole
  // comes out so) is written at the last second of that sign, never as 30
  // degrees of it; a right ascension a hair below 24 hours likewise.
  CarteduCiel chart = handBuiltChart();
  // Just under 360 degrees must round down to 29d59'59.99" Pisces, not to 30 degrees or to 0
  // Aries.
  chart.movablegeoplanetpositions[AS].longitude = 359.9999999L;
  chart.movablegeoplanetpositions[MH].longitude = 89.9999999L;
  // The house cusps are read as radians here: pi is 180 degrees, the end of Virgo.
  chart.movablehouses[6] = getPi() - 1e-12L;
  chart.radec[SUN].ra = 23.99999999L;
  const std::string text = chartText(chart);
  EXPECT_THAT(sectionOf(text, "Movable longitudes"), HasSubstr("\r\nAS          \t  29d59'59.99\" Pisces\t"));
  EXPECT_THAT(sectionOf(text, "Movable longitudes"), HasSubstr("\r\nMH          \t  29d59'59.99\" Gemini\t"));
  EXPECT_THAT(text, HasSubstr("\t  29d59'59.99\" Virgo\t"));
  EXPECT_THAT(sectionOf(text, "Right ascension"), HasSubstr("\r\nSun         \t 23h59'59.99\"\t"));
  // No rounding in the listing may carry a value up to a full 30 degrees or 24 hours.
  EXPECT_THAT(text, Not(HasSubstr("30d00'00.00")));
  EXPECT_THAT(text, Not(HasSubstr("24h00'00.00")));
}

// Each star's name is limited to 20 characters; a longer one is cut to 20 and followed by "...",
// while the comment is padded to 20.
TEST(ChartListingStars, NamesAreCutAfterTwentyAndAnInvalidDateLeavesTheTableEmpty) {
  auto stars = std::make_unique<mylist_star>();
  for (const char* name : {"Exactly twenty chars", "Twenty-one characters"}) {
    star s;
    setText(s.name, name);
    setText(s.comment, "c");
    stars->append(s);
  }
  CarteduCiel chart = handBuiltChart();
  std::string section = sectionOf(chartText(chart, TextFormat::textCrLf, &stars), "Azimuth and elevation of stars");
  EXPECT_THAT(section, HasSubstr("\r\nExactly twenty chars\tc                   \tERROR\tERROR\t"));
  EXPECT_THAT(section, HasSubstr("\r\nTwenty-one character...\tc"));

  // An invalid UT date keeps the table's title but writes no row of it.
  chart.birthdatehourut.reset();
  section = sectionOf(chartText(chart, TextFormat::textCrLf, &stars), "Azimuth and elevation of stars");
  EXPECT_EQ(section, "Azimuth and elevation of stars, N=0\xB0, S=180\xB0, E=90\xB0, W=270\xB0\r\n");

  // An empty list holder writes the same bare title as a list with no usable date.
  const std::unique_ptr<mylist_star> noList;
  section = sectionOf(chartText(handBuiltChart(), TextFormat::textCrLf, &noList), "Azimuth and elevation of stars");
  EXPECT_EQ(section, "Azimuth and elevation of stars, N=0\xB0, S=180\xB0, E=90\xB0, W=270\xB0\r\n");
}

// Non-negative components are zero-padded to 6 characters (12.5 becomes 012.50, 0 becomes 000.00);
// a negative one, -1.50, is written without padding.
TEST(ChartListingStrengths, ComponentsAreZeroPaddedBySign) {
  CarteduCiel chart = handBuiltChart();
  chart.planetstrengths[SUN].aexaltation = -1.5L;
  chart.planetstrengths[SUN].asubs = 12.5L;
  chart.planetstrengths[SUN].amoola = 0;
  chart.housestrengths[0].ahlord = -2.25L;
  const std::string text = chartText(chart);
  EXPECT_THAT(text, HasSubstr("\r\nExaltation (Oochchabala)\t-1.50\t010.00\t"));
  EXPECT_THAT(text, HasSubstr("\r\nSubs (Sapthavargajabala)\t012.50\t010.00\t"));
  EXPECT_THAT(text, HasSubstr("\r\nMoola\t000.00\t010.00\t"));
  EXPECT_THAT(text, HasSubstr("\r\n\t   Sun\t   Moo\t   Mer\t   Ven\t   Mar\t   Jup\t   Sat\t\r\n"));
  EXPECT_THAT(text, HasSubstr("\r\n\t     I\t    II\t   III\t    IV\t"));
  EXPECT_THAT(text, HasSubstr("\r\nLord\t-2.25\t020.00\t"));
}

TEST(ChartListingStrengths, RankingsRunFromTheStrongestAndKeepTies) {
  CarteduCiel chart = handBuiltChart();
  // Sun and Mars both need 5 rupas: equal totals give equal ratios.
  chart.planetstrengths[SUN].atotal = 450;
  chart.planetstrengths[MARS].atotal = 450;
  chart.planetstrengths[MOON].atotal = 720;
  const std::string section = sectionOf(chartText(chart), "Hindu strength of planets");
  EXPECT_THAT(section, HasSubstr("\r\nMoon        \t12.00 rupas (200.00%)\t"));
  EXPECT_THAT(section, HasSubstr("\r\nSun         \t07.50 rupas (150.00%)\t"));
  EXPECT_THAT(section, HasSubstr("\r\nMars        \t07.50 rupas (150.00%)\t"));
  EXPECT_LT(section.find("Moon"), section.find("Sun "));
  // Ties keep both bodies at one ratio, and the list runs from the highest ratio down.
  EXPECT_LT(section.find("Sun "), section.find("Mercury"));  // 320 of 420 virupas

  const std::string houses = sectionOf(chartText(chart), "Hindu strength of houses");
  // House totals are 60·(h+1) virupas, so XII, at 12 rupas, comes first, just after the title's
  // blank line, and I, at 1 rupa, comes last.
  EXPECT_THAT(houses, HasSubstr("\r\n\r\nXII         \t12.00 rupas\t\r\nXI          \t11.00 rupas\t"));
  EXPECT_THAT(houses, HasSubstr("\r\nI           \t01.00 rupas\t"));
}

// A strength that could not be computed (the Placidus houses III and IX at
// 69.65 N, a value not a number) is listed after every known one, as ERROR,
// in the houses' and the planets' rankings alike.
TEST(ChartListingStrengths, UnknownStrengthsComeLast) {
  // Houses III (index 2) and IX (index 8) get the error value and VI (index 5) gets NaN; all three
  // are written as ERROR after house I, in house order.
  CarteduCiel chart = handBuiltChart();
  chart.housestrengths[2].atotal = MYLONGDOUBLERROR;
  chart.housestrengths[8].atotal = MYLONGDOUBLERROR;
  chart.housestrengths[5].atotal = std::numeric_limits<long double>::quiet_NaN();
  chart.planetstrengths[JUPITER].atotal = MYLONGDOUBLERROR;
  // The negative error value counts as unknown too; the unknown planets come after every known
  // one, Moon before Jupiter.
  chart.planetstrengths[MOON].atotal = -MYLONGDOUBLERROR;
  const std::string text = chartText(chart);
  const std::string houses = sectionOf(text, "Hindu strength of houses");
  EXPECT_THAT(houses, HasSubstr("\r\n\r\nXII         \t12.00 rupas\t\r\n"));
  EXPECT_THAT(houses, HasSubstr("\r\nI           \t01.00 rupas\t\r\nIII         \tERROR\t\r\n"
                                "VI          \tERROR\t\r\nIX          \tERROR\t"));
  const std::string planets = sectionOf(text, "Hindu strength of planets");
  const size_t moon = planets.find("\r\nMoon "), jupiter = planets.find("\r\nJupiter ");
  ASSERT_NE(moon, std::string::npos);
  ASSERT_NE(jupiter, std::string::npos);
  EXPECT_LT(moon, jupiter);
  for (const char* known : {"\r\nSun ", "\r\nMercury ", "\r\nVenus ", "\r\nMars ", "\r\nSaturn "})
    EXPECT_LT(planets.find(known), moon) << known;
  EXPECT_THAT(planets, HasSubstr("\r\nMoon        \tERROR\t\r\nJupiter     \tERROR\t"));
}

TEST(ChartListingQualities, ANoteWithoutQualityLeavesTwoSpacesAfterTheColon) {
  // The functional table gives "no quality" only with the note -1; the line
  // is built the same way for both notes.
  int sign = -1, planet = -1;
  int8_t note = 0;
  // Searches the ascendant signs and the seven planets for a pair with no quality but a nonzero
  // note; note keeps the value from the pair that is found, since both loops stop there.
  for (int s = 0; s < 12 && sign < 0; ++s)
    for (int p = 0; p < 7 && sign < 0; ++p)
      if (functionalQuality(p, s, note) == 0 && note != 0) sign = s, planet = p;
  ASSERT_GE(sign, 0) << "no ascendant sign gives a note without a quality";
  CarteduCiel chart = handBuiltChart();
  // The chosen sign is set as the ascendant's sign in the first subdivision.
  chart.subs[AS][0] = static_cast<signed char>(sign);
  const std::string section = sectionOf(chartText(chart), "Simplified quality");
  const char* words = note == 1 ? "Killing power planet especially if Maraka" : "Cannot kill even if Maraka";
  // The empty quality between ": " and the note's words leaves the two spaces.
  EXPECT_THAT(section, HasSubstr("\r\n" + bodyNameOf(planet) + ":  " + words + "\r\n"));
}

TEST(ChartListingQualities, CrossCheckCellsArePaddedToFourAndAvIsBare) {
  CarteduCiel chart = handBuiltChart();
  // In the Sun's row, 2 shows as VB and -3 as VM, each cell padded to four characters.
  chart.planetsqualities[SUN][0] = 2;
  chart.planetsqualities[SUN][1] = -3;
  // The relationship cell joins two letters with a dot: for these values, Sun–Moon reads "L.-" and
  // Sun–Sun, left at zero, reads "N.N".
  chart.planetfriendships[SUN][MOON][0] = 3;
  chart.planetfriendships[SUN][MOON][1] = 7;
  const std::string text = chartText(chart);
  const std::string quality = sectionOf(text, "Quality of planets");
  EXPECT_THAT(quality, HasSubstr("\r\n    \tSun \tMoo \tMer \t"));
  EXPECT_THAT(quality, HasSubstr("\tAru \tNAV \tAv\t\r\n"));
  EXPECT_THAT(quality, HasSubstr("\r\nSun \tVB  \tVM  \tN   \t"));
  EXPECT_THAT(sectionOf(text, "Planets relationships"), HasSubstr("\r\nSun \tN.N \tL.- \t"));
  const std::string aspects = sectionOf(text, "Aspects qualities");
  EXPECT_THAT(aspects, HasSubstr("\r\n    \tSun \tMoo \t"));
  EXPECT_THAT(aspects, HasSubstr("\r\nSun \t-.- \t"));
}

// The aspects qualities show "-" where there is no aspect, and also, as the
// help says, where there is one without a quality: the aspecting body's
// quality in that column lies beyond VB or VM, or the two bodies have no
// relation.
TEST(ChartListingQualities, AnAspectWithoutAQualityShowsADash) {
  CarteduCiel chart = handBuiltChart();
  // Saturn in Aries aspects the Moon in Libra (the seventh sign), in the
  // signs and in the navamsas.
  chart.subs[SATURN][0] = chart.subs[SATURN][4] = 0;
  chart.subs[MOON][0] = chart.subs[MOON][4] = 6;
  const std::unique_ptr<HinduAspectList> aspects = defaultHinduAspects();
  const std::unique_ptr<Options> options = defaultOptions();
  // Writes the listing with the default Hindu aspects and returns the Moon row's Saturn cell,
  // trailing spaces trimmed.
  auto cell = [&] {
    std::unique_ptr<TMemFTxt> text;
    EXPECT_TRUE(writeChartListing(&chart, &options, &aspects, nullptr, &text, kMeasure, TextFormat::textCrLf));
    const std::string section = sectionOf(textOf(text), "Aspects qualities");
    const size_t row = section.find("\r\nMoo \t");
    if (row == std::string::npos) return std::string("no Moon row");
    std::istringstream cells(section.substr(row + 2, section.find("\r\n", row + 2) - row - 2));
    std::string c;
    // The first getline reads the row's label, so the last of the SATURN+2 reads is Saturn's
    // column.
    for (int k = 0; k <= 1 + SATURN; ++k) std::getline(cells, c, '\t');
    return c.substr(0, c.find_last_not_of(' ') + 1);
  };
  // With quality 2 in both columns and relation 1 both ways, each half shows VB.
  chart.planetsqualities[SATURN][7] = chart.planetsqualities[SATURN][18] = 2;
  chart.planetfriendships[MOON][SATURN][0] = chart.planetfriendships[MOON][SATURN][1] = 1;
  EXPECT_EQ(cell(), "VB.VB");
  // Quality 3 lies beyond VB, so only the sign half turns into a dash.
  chart.planetsqualities[SATURN][7] = 3;  // beyond VB
  EXPECT_EQ(cell(), "-.VB");
  chart.planetsqualities[SATURN][18] = -3;  // beyond VM
  EXPECT_EQ(cell(), "-.-");
  chart.planetsqualities[SATURN][7] = 0;
  // Column 7 is back in range, but relation 4 is no relation, and column 18 still holds -3, so
  // both halves stay dashes.
  chart.planetfriendships[MOON][SATURN][0] = 4;  // no relation
  EXPECT_EQ(cell(), "-.-");
  // The Moon in Taurus is not the seventh sign from Aries, so there is no aspect, and the cell
  // shows a dash with all values reset.
  chart.subs[MOON][0] = chart.subs[MOON][4] = 1;  // no aspect
  chart.planetfriendships[MOON][SATURN][0] = 0;
  chart.planetsqualities[SATURN][18] = 0;
  EXPECT_EQ(cell(), "-.-");
}

TEST(ChartListingSubdivisions, SignsOutOfRangeShowAQuestionMark) {
  CarteduCiel chart = handBuiltChart();
  // 12 and -1 lie outside the sign indices 0 to 11 and show "?", while 11 shows Pisces; every cell
  // is padded to 12 characters.
  chart.subs[SUN][0] = 12;
  chart.subs[SUN][1] = -1;
  chart.subs[SUN][2] = 11;
  const std::string section = sectionOf(chartText(chart), "Subdivisions array");
  EXPECT_THAT(section, HasSubstr("\r\nSun         \t?           \t?           \tPisces      \t"));
  EXPECT_THAT(section, HasSubstr("\r\n            \t1/1         \t1/2         \t"));
}

TEST(ChartListingBuffer, TheHolderIsReusedAndTheTextIsTheSameEachTime) {
  const CarteduCiel chart = handBuiltChart();
  const std::unique_ptr<Options> options = defaultOptions();
  std::unique_ptr<TMemFTxt> text;
  // The second call must write into the same TMemFTxt, not allocate a new one, and produce the
  // same RTF text.
  ASSERT_TRUE(writeChartListing(&chart, &options, nullptr, nullptr, &text, kMeasure, TextFormat::rtfTable));
  const TMemFTxt* first = text.get();
  const std::string once = textOf(text);
  ASSERT_TRUE(writeChartListing(&chart, &options, nullptr, nullptr, &text, kMeasure, TextFormat::rtfTable));
  EXPECT_EQ(text.get(), first);
  EXPECT_EQ(textOf(text), once);
}

TEST(ChartListingBuffer, FailuresLeaveWhatThePartSays) {
  msgbox::MessageRecorder recorder;
  msgbox::ScopedPresenter scoped(recorder);
  const CarteduCiel chart = handBuiltChart();
  const std::unique_ptr<Options> options = defaultOptions();
  const std::unique_ptr<Options> noOptions;

  // Without a holder for the text, the call fails before writing anything.
  EXPECT_FALSE(writeChartListing(&chart, &options, nullptr, nullptr, nullptr, kMeasure, TextFormat::html));

  std::unique_ptr<TMemFTxt> text;
  // A null chart still creates the holder, empty, and returns false.
  EXPECT_FALSE(writeChartListing(nullptr, &options, nullptr, nullptr, &text, kMeasure, TextFormat::html));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetLength(), 0u);

  ASSERT_TRUE(writeChartListing(&chart, &options, nullptr, nullptr, &text, kMeasure, TextFormat::html));
  // A null options holder and a null pointer to one both fail and clear the text from the call
  // before; none of the failures shows a message.
  EXPECT_FALSE(writeChartListing(&chart, &noOptions, nullptr, nullptr, &text, kMeasure, TextFormat::html));
  EXPECT_EQ(text->GetLength(), 0u);
  EXPECT_FALSE(writeChartListing(&chart, nullptr, nullptr, nullptr, &text, kMeasure, TextFormat::html));
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
