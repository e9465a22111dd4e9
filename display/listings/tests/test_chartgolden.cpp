// The listing of one computed chart in the five formats, compared byte for
// byte with the reference listings: 1999-08-01 12:00 legal time in Paris
// (UT + 2), Placidus houses, the medium-accuracy ephemeris, default options
// and a small star list. Set KORVANTA_WRITE_GOLDEN=1 to write the references
// anew (then read each one before keeping it).
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "display/listings/tests/listingfixtures.h"
#include "engine/ephemerisbinding.h"
#include "engine/tests/withlibrary.h"

namespace {

using namespace listingtest;

// Builds three stars with ids 1 to 3. Only Aldebaran carries a magnitude, coordinates, proper
// motion, a reference date and the valid flag, so it is the one star that can get a position. The
// names of the other two are 20 and 21 characters long, one on each side of the 20-character cut
// that the hostile-text test shows.
std::unique_ptr<mylist_star> goldenStars() {
  auto stars = std::make_unique<mylist_star>();
  star aldebaran;
  aldebaran.valid = true;
  aldebaran.id = 1;
  setText(aldebaran.name, "Aldebaran");
  setText(aldebaran.spectrum, "K5");
  setText(aldebaran.comment, "Alpha Tauri");
  aldebaran.magnitude = 0.87L;
  // Right ascension is given in hours, as h + m/60 + s/3600: 4 + 0.583333 + 0.015344 ≈ 4.598678 h.
  // The declination on the next line is built the same way, in degrees.
  aldebaran.rightAscension.setHours(4 + 35 / 60.0L + 55.24L / 3600);
  aldebaran.declination.setDegrees(16 + 30 / 60.0L + 33.5L / 3600);
  // The proper motions are given as 0.00437 seconds of time and -0.18936 arcseconds, and are
  // turned into hours and degrees by dividing by 3600.
  aldebaran.properMotionRightAscension.setHours(0.00437L / 3600);
  aldebaran.properMotionDeclination.setDegrees(-0.18936L / 3600);
  // Julian day 2451545.0 is the J2000.0 epoch.
  aldebaran.referenceDate.setJDET(2451545.0L);
  stars->append(aldebaran);

  star twenty;  // no coordinates: its position cannot be computed
  twenty.id = 2;
  setText(twenty.name, "Twenty Characters OK");
  // The comment holds characters that HTML and RTF reserve, so each reference file records how
  // they are written out.
  setText(twenty.comment, "Taurus <&> {eye}");
  stars->append(twenty);

  star twentyOne;
  twentyOne.id = 3;
  setText(twentyOne.name, "Twenty-one characters");
  stars->append(twentyOne);
  return stars;
}

class ChartGolden : public WithLibrary<EPHEMERIS_MEDIUM> {
 protected:
  void SetUp() override {
    WithLibrary::SetUp();
    // A skip from the base fixture leaves every member null. The body does not run after a skip,
    // nor after a fatal failure here.
    if (IsSkipped()) return;
    options_ = defaultOptions();
    chart_ = std::make_unique<CarteduCiel>();
    CarteduCiel& c = *chart_;
    setText(c.person.lastname, "Durand");
    setText(c.person.firstname, "Am\xE9lie");
    c.person.sex = 2;
    // The local time and the UT time are set on their own, and neither is derived from the other.
    // The two-hour gap between them has to match the zone the references were written with.
    c.birthdatehourlocale.setFields(1999, 8, 1, 12, 0, 0, false);
    c.birthdatehourut.setFields(1999, 8, 1, 10, 0, 0, false);
    setText(c.birthplace.city, "Paris");
    setText(c.birthplace.county, "Paris");
    setText(c.state, "Ile-de-France");
    setText(c.country, "France");
    // A longitude of 2°20'14" is 2.337222°, and dividing by 15 gives it in hours: ≈ 0.155815.
    c.birthplace.longitude = (2 + 20 / 60.0L + 14 / 3600.0L) / 15;
    // 48°51'24" ≈ 48.856667°.
    c.birthplace.latitude = 48 + 51 / 60.0L + 24 / 3600.0L;
    const signed char placidus = PLACIDUS;
    ASSERT_TRUE(CarteduCiel::Compute(&c, 0, &options_->astro.zeroDate, &placidus, EPHEMERIS_MEDIUM, nullptr,
                                     options_->chutes));
    hinduAspects_ = defaultHinduAspects();
    stars_ = goldenStars();
  }

  // EXPECT rather than ASSERT, so a failed write still returns whatever the buffer holds, and the
  // comparison then reports the difference.
  std::string listing(TextFormat format) {
    std::unique_ptr<TMemFTxt> text;
    EXPECT_TRUE(writeChartListing(chart_.get(), &options_, &hinduAspects_, &stars_, &text, kMeasure, format));
    return textOf(text);
  }

  std::unique_ptr<Options> options_;
  std::unique_ptr<CarteduCiel> chart_;
  std::unique_ptr<HinduAspectList> hinduAspects_;
  std::unique_ptr<mylist_star> stars_;
};

struct GoldenFile {
  TextFormat format;
  const char* name;
};
// The write path and the compare path both take the format and the file name from this table.
constexpr GoldenFile kGoldenFiles[] = {
    {TextFormat::rtfTabs, "chart-tabs.rtf"},   {TextFormat::rtfTable, "chart-table.rtf"},
    {TextFormat::html, "chart.html"},          {TextFormat::textCrLf, "chart-crlf.txt"},
    {TextFormat::textLf, "chart-lf.txt"},
};

TEST_F(ChartGolden, EachFormatMatchesItsReferenceByteForByte) {
  // Only the presence of the variable is checked, so any value switches to writing, even an empty
  // one or "0".
  const bool write = std::getenv("KORVANTA_WRITE_GOLDEN") != nullptr;
  for (const GoldenFile& golden : kGoldenFiles) {
    SCOPED_TRACE(golden.name);
    const std::string path = std::string(KORVANTA_LISTINGS_GOLDEN_DIR) + "/" + golden.name;
    const std::string text = listing(golden.format);
    if (write) {
      // In binary mode the line endings are written unchanged. In write mode nothing is compared,
      // so the test passes.
      std::ofstream(path, std::ios::binary) << text;
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    // ASSERT ends the loop at the first missing reference, and the formats after it are not
    // checked.
    ASSERT_TRUE(file) << "missing reference " << path;
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(text, expected.str());
  }
}

// Writing a listing stores computed state back into the star list. Aldebaran gets a valid azimuth,
// and its horizontalDate equals the UT birth time. The star without coordinates stays invalid.
TEST_F(ChartGolden, StarPositionsAreKeptInTheList) {
  listing(TextFormat::textCrLf);
  EXPECT_TRUE(stars_->at(0)->GetAzimuth().isValid());
  EXPECT_TRUE(stars_->at(0)->horizontalDate == chart_->birthdatehourut);
  EXPECT_FALSE(stars_->at(1)->GetAzimuth().isValid());
}

}  // namespace
