#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "documents/citylookup.h"
#include "documents/tests/placefiles.h"
#include "foundation/recordcodec.h"
#include "foundation/tests/tempfolder.h"

namespace {

namespace fs = std::filesystem;

// The countries folder: the USA with two states, Switzerland without, a
// country whose folder climbs out of the tree, one with a damaged file.
class CityLookup : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    countries = dir_ / "countries";
    saveRecords<RepertoirePaysEtat>(
        countries / "dircountries.kvt",
        {directoryEntry("USA", "usa", ""), directoryEntry("Illinois", "il", "USA"),
         directoryEntry("Ohio", "parts\\oh", "USA"), directoryEntry("Switzerland", "ch", ""),
         directoryEntry("Badland", "..\\x", ""), directoryEntry("Broken", "broken", "")});
    // A state's folder lies in its country's; '\\' (Ohio) reads as '/'.
    const fs::path il = countries / "usa" / "il";
    saveRecords<Ville>(il / "lonlat.kvt",
                       {cityRecord("Edgar", "Paris", -5.83L, 39.61L, 12),
                        cityRecord("Sangamon", "Springfield", -5.91L, 39.80L, 12),
                        cityRecord("Henry", "Paris", -5.70L, 36.30L, 12),
                        cityRecord("Nowhere", "Lost", -5.0L, 40.0L, -1),
                        cityRecord("Cook", "Local", -5.0L, 41.0L, 12)});
    saveRecords<RegimeHoraire>(
        il / "z12.kvt",
        {timeRegime(dateHour(1800, 1, 1), dateHour(1899, 12, 31, 23, 59), 7777, "Local mean time"),
         timeRegime(dateHour(1900, 1, 1), dateHour(1999, 12, 31, 23, 59), 6, "CST"),
         timeRegime(dateHour(2000, 1, 1), dateHour(2000, 6, 30, 23, 59), 5, "CDT"),
         timeRegime(dateHour(2000, 3, 1), dateHour(2000, 12, 31, 23, 59), 4, "Overlap")});
    saveRecords<Ville>(countries / "usa" / "parts" / "oh" / "lonlat.kvt",
                       {cityRecord("Franklin", "Columbus", -5.53L, 39.96L, 3)});
    saveRecords<Ville>(countries / "ch" / "lonlat.kvt", {cityRecord("ZH", "Z\xFCrich", 0.57L, 47.37L, 1)});
    saveRecords<Ville>(dir_ / "x" / "lonlat.kvt", {cityRecord("Out", "Escape", 0, 0, 1)});
    fs::create_directories(countries / "broken");
    writeWhole((countries / "broken" / "lonlat.kvt").string(), std::string(103, 'a'));
  }

  struct Result {
    bool ok;
    std::string country, state, county, city, longitude, latitude, date, feedback;
    int16_t zone;
    std::string notConverted;
  };
  Result lookUp(const char* country, const char* state, const char* county, const char* city,
                const char* date = "", bool convert = false, const char* defaultState = "Illinois") {
    char c[60], s[60], co[31], ci[35], lon[50], lat[50], d[50], fb[300];
    std::strcpy(c, country);
    std::strcpy(s, state);
    std::strcpy(co, county);
    std::strcpy(ci, city);
    std::strcpy(d, date);
    std::strcpy(lon, "old");
    std::strcpy(lat, "old");
    int16_t zone = 99;
    std::string notConverted;
    const bool ok = lookUpCity(c, 60, s, 60, co, 31, ci, 35, lon, 50, lat, 50, d, 50, fb, 300,
                               countries.c_str(), "USA", defaultState, zone, convert, &notConverted);
    return {ok, c, s, co, ci, lon, lat, d, fb, zone, notConverted};
  }

  fs::path countries;
};

TEST_F(CityLookup, NamesCompareAsTheUserReadsThem) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"zurich", "Z\xFCrich", 0},   {"Z\xDCRICH", "Z\xFCrich", 0}, {"St. Gallen", "St Gallen", 0},
      {"Saint-Louis", "saint louis", 0}, {"Paris", "Parma", -1},   {"\x80uro", "euro", 1},
  };
  for (const auto& c : cases) {
    const int r = compareNames(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
  }
  EXPECT_EQ(compareNames(nullptr, "a"), -2);
}

TEST_F(CityLookup, CountyDecidesBetweenCitiesOfOneName) {
  const struct {
    const char* what;
    const char* county;
    const char* city;
    const char* feedback;
    const char* longitude;  // "" when not found
    const char* countyOut;
    const char* cityOut;
  } cases[] = {
      {"two counties, none given", "", "Paris",
       "City found, but not in the given county.( find in Edgar )\r\n"
       "City found, but not in the given county.( find in Henry )\r\n",
       "", "", "Paris"},
      {"the second county named", "henry", "paris", "Ok, city found.( find in Henry )\r\n ",
       "05h42'00.00\" W", "Henry", "Paris"},
      {"a unique name, a wrong county", "Cook", "SPRINGFIELD",
       "Ok, city found.( find in Sangamon )\r\n ", "05h54'36.00\" W", "Sangamon", "Springfield"},
      {"no such city", "", "Atlantis", "City not found.", "", "", "Atlantis"},
  };
  for (const auto& c : cases) {
    const Result r = lookUp("USA", "Illinois", c.county, c.city);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.feedback, c.feedback) << c.what;
    EXPECT_EQ(r.longitude, c.longitude) << c.what;
    EXPECT_EQ(r.latitude.empty(), *c.longitude == '\0') << c.what;
    EXPECT_EQ(r.county, c.countyOut) << c.what;
    EXPECT_EQ(r.city, c.cityOut) << c.what;
    EXPECT_EQ(r.zone, 0) << c.what;  // no conversion asked
  }
  EXPECT_EQ(lookUp("USA", "Illinois", "Henry", "Paris").latitude, " 36d18'00.00\" N");
}

TEST_F(CityLookup, AccentsAndCaseFindOneCity) {
  for (const char* typed : {"zurich", "Z\xDCRICH", "Z\xFCrich"}) {
    const Result r = lookUp("switzerland", "", "", typed);
    EXPECT_TRUE(r.ok) << typed;
    EXPECT_EQ(r.city, "Z\xFCrich") << typed;
    EXPECT_EQ(r.latitude, " 47d22'12.00\" N") << typed;
  }
}

TEST_F(CityLookup, DefaultsOfCountryAndState) {
  // Empty country: USA; empty state: Illinois, because the USA has states.
  Result r = lookUp("", "", "", "Springfield");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.county, "Sangamon");
  // A country without states is searched in its own folder, whatever the default state.
  r = lookUp("Switzerland", "", "", "Zurich");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.county, "ZH");
  r = lookUp("USA", "Ohio", "", "Columbus");
  EXPECT_EQ(r.county, "Franklin");
  r = lookUp("Atlantis", "", "", "Paris");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.feedback, "Country not found.");
  r = lookUp("USA", "Texas", "", "Paris");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.feedback, "State not found.");
}

TEST_F(CityLookup, DamagedOrUnsafePlacesStopTheLookup) {
  // A cities file the reader cannot take is named with why; an empty one
  // (a country without cities yet, which the tools write) holds no city.
  const fs::path cities = countries / "broken" / "lonlat.kvt";
  const std::string error = "Error with cities file.\r\n" + cities.string() + "\r\n";
  const struct {
    const char* what;
    std::function<void()> make;
    bool ok;
    std::string feedback;
  } cases[] = {
      {"cut before its first record", [&] { writeWhole(cities.string(), std::string(103, 'a')); }, false,
       error + "the file is cut short: it ends 103 bytes into a record of 104 bytes"},
      {"cut after one record", [&] { writeWhole(cities.string(), std::string(105, 'a')); }, false,
       error + "the file is cut short: it ends 1 bytes into a record of 104 bytes"},
      {"a folder", [&] { fs::create_directory(cities); }, false, error + "Is a directory"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(cities.c_str(), 0600), 0); }, false, error + "not a regular file"},
      {"empty", [&] { writeWhole(cities.string(), ""); }, true, "City not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(cities);
    c.make();
    const Result found = lookUp("Broken", "", "", "Any");
    EXPECT_EQ(found.ok, c.ok);
    EXPECT_EQ(found.feedback, c.feedback);
    EXPECT_EQ(found.longitude, "");
  }
  Result r;
  // A folder that climbs out of the countries folder counts as missing.
  r = lookUp("Badland", "", "", "Escape");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.feedback, "Cities file not found." + (countries / "../x/lonlat.kvt").string());
  EXPECT_EQ(r.longitude, "");
  fs::remove(countries / "dircountries.kvt");
  r = lookUp("USA", "", "", "Paris");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.feedback, "Cannot open file:");
}

TEST_F(CityLookup, ConvertsLegalTimeWithTheRegimeInForce) {
  const struct {
    const char* what;
    const char* city;
    const char* date;
    const char* ut;
    const char* feedbackTail;
  } cases[] = {
      {"correction 5", "Springfield", "2000-02-15 12:00", "2000-02-15 17:00:00.00 GD", "CDT"},
      {"overlap: first in file order", "Springfield", "2000-04-01 12:00",
       "2000-04-01 17:00:00.00 GD", "CDT"},
      {"7777 at 5 hours west", "Local", "1850-06-01 12:00", "1850-06-01 17:00:00.00 GD",
       "Local mean time"},
      {"on the start bound", "Springfield", "2000-01-01 00:00", "2000-01-01 05:00:00.00 GD",
       "CDT\r\nWarning! Date is near a time change boundary. Carefully check the given correction please."},
      {"half a day after the start", "Springfield", "1900-01-01 12:00",
       "1900-01-01 18:00:00.00 GD",
       "CST\r\nWarning! Date is near a time change boundary. Carefully check the given correction please."},
  };
  for (const auto& c : cases) {
    const Result r = lookUp("USA", "Illinois", "", c.city, c.date, true);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.date, c.ut) << c.what;
    EXPECT_EQ(r.zone, 12) << c.what;
    const std::string expected = "Ok, correction found.\r\n" + std::string(c.feedbackTail);
    EXPECT_GE(r.feedback.size(), expected.size()) << c.what;
    EXPECT_EQ(r.feedback.substr(r.feedback.size() - std::min(r.feedback.size(), expected.size())),
              expected)
        << c.what << ": " << r.feedback;
    EXPECT_EQ(r.feedback.rfind("Ok, city found.( find in ", 0), 0u) << c.what;
  }
  // No regime holds the date: the date text comes back empty, and the
  // feedback says which date and that it lies past the regimes' end.
  Result r = lookUp("USA", "Illinois", "", "Springfield", "2001-01-01 12:00", true);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.date, "");
  EXPECT_EQ(r.feedback, "Ok, city found.( find in Sangamon )\r\n Cannot find correction.\r\nNo time-zone regime of "
                        "the place holds the legal date-hour 2001-01-01 12:00:00.00 GD: the regimes of its zone file "
                        "z12.kvt end in 2000.");
  // A city without zone (-1, none) says so, whether or not a file z-1.kvt
  // lies there; false, the date unchanged.
  for (const bool fileThere : {false, true}) {
    SCOPED_TRACE(fileThere ? "a file z-1.kvt" : "no file z-1.kvt");
    if (fileThere) std::filesystem::copy_file(countries / "usa/il/z12.kvt", countries / "usa/il/z-1.kvt");
    r = lookUp("USA", "Illinois", "", "Lost", "2000-02-15 12:00", true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.date, "2000-02-15 12:00");
    EXPECT_EQ(r.zone, -1);
    EXPECT_EQ(r.feedback, "Ok, city found.( find in Nowhere )\r\n This city has no time zone (T. Z. -1): its legal "
                          "time cannot be converted.");
  }
  // A date text that is no date: false, no message.
  r = lookUp("USA", "Illinois", "", "Springfield", "someday", true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.date, "someday");
}

// The stored bytes of a regime.
std::string regimeBytes(const RegimeHoraire& regime) {
  std::string bytes(RecordCodec<RegimeHoraire>::kStoredSize, '\0');
  encodeRecord(regime, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// A damaged regime read before the one in force might have been it: no
// correction is given, and the feedback names the file. A bound whose date
// is not set holds no date, whatever its stored days say.
TEST_F(CityLookup, ADamagedRegimeBeforeTheOneInForceGivesNoCorrection) {
  const fs::path zones = countries / "usa" / "il" / "z12.kvt";
  const std::string inForce = regimeBytes(timeRegime(dateHour(2000, 1, 1), dateHour(2000, 12, 31, 23, 59), 5, "CDT"));
  std::string unsetBounds = regimeBytes(timeRegime(dateHour(1990, 1, 1), dateHour(2010, 1, 1), 0, "garbage"));
  unsetBounds[2] = 0;       // start month 0: not a date, its days still 1990
  unsetBounds[64 + 2] = 0;  // end month 0
  const std::string damage = "Cannot find correction.\r\nDamaged time zones file: " + zones.string();
  const struct {
    const char* what;
    std::string file;
    const char* ut;  // "" for no correction
    std::string feedbackTail;
  } cases[] = {
      {"correction 99 first", regimeBytes(timeRegime(dateHour(1900, 1, 1), dateHour(1999, 1, 1), 99, "x")) + inForce,
       "", damage},
      {"a correction that is not a number",
       regimeBytes(timeRegime(dateHour(1900, 1, 1), dateHour(1999, 1, 1), std::nanl(""), "x")) + inForce, "", damage},
      {"bounds not set", unsetBounds + inForce, "2000-06-15 17:00:00.00 GD", "Ok, correction found.\r\nCDT"},
      {"the last regime cut 10 bytes short", inForce.substr(0, inForce.size() - 10), "",
       damage + "\r\nthe file is cut short: it ends 190 bytes into a record of 200 bytes"},
      {"cut after the regime in force", inForce + inForce.substr(0, 100), "2000-06-15 17:00:00.00 GD",
       "Ok, correction found.\r\nCDT"},
      {"damage after the regime in force",
       inForce + regimeBytes(timeRegime(dateHour(2001, 1, 1), dateHour(2002, 1, 1), 99, "x")),
       "2000-06-15 17:00:00.00 GD", "Ok, correction found.\r\nCDT"},
  };
  for (const auto& c : cases) {
    writeWhole(zones.string(), c.file);
    const Result r = lookUp("USA", "Illinois", "", "Springfield", "2000-06-15 12:00", true);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.date, c.ut) << c.what;
    EXPECT_EQ(r.feedback, "Ok, city found.( find in Sangamon )\r\n " + c.feedbackTail) << c.what;
  }
}

// A date no regime of the zone file holds is told with where it falls: past
// the end of every regime (the year of the last end), before the start of
// every one (the year of the first start), or in a gap between them, for a
// legal time and for a UT alike; a file without regimes holds none. The
// lookup's feedback and the words it gives the text import are those of the
// conversion.
TEST_F(CityLookup, ADateNoRegimeHoldsIsToldWithWhereItFalls) {
  const fs::path zones = countries / "usa" / "il" / "z12.kvt";
  saveRecords<RegimeHoraire>(zones, {timeRegime(dateHour(1960, 1, 1), dateHour(2000, 12, 31, 23, 59), 6, "CST"),
                                     timeRegime(dateHour(1900, 1, 1), dateHour(1950, 12, 31, 23, 59), 6, "CST")});
  const Ville city = cityRecord("Sangamon", "Springfield", -5.91L, 39.8L, 12);
  const std::string head = "Cannot find correction.\r\nNo time-zone regime of the place holds the ";
  const struct {
    const char* date;
    const char* why;
  } cases[] = {
      {"1899-12-30 12:00", "the regimes of its zone file z12.kvt begin in 1900."},
      {"1955-06-15 12:00", "it falls in a gap between the regimes of its zone file z12.kvt."},
      {"2200-06-15 12:00", "the regimes of its zone file z12.kvt end in 2000."},
  };
  for (const auto& c : cases) {
    for (const DateReading given : {DateReading::legal, DateReading::universal}) {
      const bool legal = given == DateReading::legal;
      SCOPED_TRACE(std::string(c.date) + (legal ? " legal" : " UT"));
      mydatehour date;
      ASSERT_TRUE(date.setFromText(mystring(c.date)));
      char shown[50];
      date.format(shown, sizeof shown);
      const std::string said = head + (legal ? "legal date-hour " : "UT ") + shown + ": " + c.why;
      bool found = true;
      char feedback[300];
      ASSERT_TRUE(convertWithZoneFile(date, given, zones.c_str(), found, city, feedback, sizeof feedback));
      EXPECT_FALSE(found);
      EXPECT_EQ(std::string(feedback), said);
      if (!legal) continue;
      const Result r = lookUp("USA", "Illinois", "", "Springfield", c.date, true);
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(r.date, "");
      EXPECT_EQ(r.feedback, "Ok, city found.( find in Sangamon )\r\n " + said);
      std::string oneLine = said;
      oneLine.replace(oneLine.find("\r\n"), 2, " ");
      EXPECT_EQ(r.notConverted, oneLine);
    }
  }
  // A date a regime holds leaves nothing to tell.
  EXPECT_EQ(lookUp("USA", "Illinois", "", "Springfield", "1980-06-15 12:00", true).notConverted, "");
  saveRecords<RegimeHoraire>(zones, {});
  bool found = true;
  char feedback[300];
  mydatehour date;
  ASSERT_TRUE(date.setFromText(mystring("1980-06-15 12:00")));
  ASSERT_TRUE(convertWithZoneFile(date, DateReading::legal, zones.c_str(), found, city, feedback, sizeof feedback));
  EXPECT_EQ(std::string(feedback),
            head + "legal date-hour 1980-06-15 12:00:00.00 GD: its zone file z12.kvt holds none.");
  // The zone file is named as every path is shown: its UTF-8 name's letters.
  const fs::path named = countries / "usa" / "il" / "z\xC3\xA9t\xC3\xA9.kvt";
  saveRecords<RegimeHoraire>(named, {timeRegime(dateHour(1960, 1, 1), dateHour(2000, 12, 31, 23, 59), 6, "CST")});
  ASSERT_TRUE(date.setFromText(mystring("2200-06-15 12:00")));
  ASSERT_TRUE(convertWithZoneFile(date, DateReading::legal, named.c_str(), found, city, feedback, sizeof feedback));
  EXPECT_EQ(std::string(feedback), head + "legal date-hour 2200-06-15 12:00:00.00 GD: the regimes of its zone file "
                                          "z\xE9t\xE9.kvt end in 2000.");
}

TEST_F(CityLookup, SmallFeedbackBuffersAreCut) {
  Ville place;
  std::strcpy(place.city, "Paris");
  bool found = true;
  char small[20];
  const std::string file = (countries / "usa/il/lonlat.kvt").string();
  EXPECT_TRUE(findCity(place, file.c_str(), found, small, sizeof small));
  EXPECT_FALSE(found);
  EXPECT_EQ(std::string(small), "City found, but not");
  EXPECT_FALSE(findCity(place, file.c_str(), found, nullptr, 10));
  EXPECT_FALSE(findCity(place, file.c_str(), found, small, 0));
  EXPECT_FALSE(findCity(place, (file + "x").c_str(), found, small, sizeof small));
  EXPECT_EQ(std::string(small), "Cities file not fou");
}

}  // namespace

// A change written on both sides in the clock of the regime that ends there:
// the moment of the change is the new regime's. Each reading the clock showed
// once is that moment, both ways; the hour given back is read in the first
// regime, the hour skipped in the one that begins at the change. An end no
// regime follows is its regime's own; past it no regime holds.
TEST_F(CityLookup, TheMomentOfAChangeBelongsToTheRegimeThatBegins) {
  const fs::path zones = countries / "usa" / "il" / "z12.kvt";
  saveRecords<RegimeHoraire>(zones, {timeRegime(dateHour(2020, 10, 25, 3), dateHour(2021, 3, 28, 2), -1, "CET"),
                                     timeRegime(dateHour(2021, 3, 28, 2), dateHour(2021, 10, 31, 3), -2, "CEST"),
                                     timeRegime(dateHour(2021, 10, 31, 3), dateHour(2022, 3, 27, 2), -1, "CET")});
  Ville city = cityRecord("Sangamon", "Springfield", 0.15L, 48.85L, 12);
  const struct {
    DateReading given;
    const char *date, *converted;  // "" for none
    const char* comment;
  } cases[] = {
      {DateReading::legal, "2021-03-28 01:59", "2021-03-28 00:59:00.00 GD", "CET"},
      {DateReading::legal, "2021-03-28 02:00", "2021-03-28 00:00:00.00 GD", "CEST"},  // skipped
      {DateReading::legal, "2021-03-28 03:00", "2021-03-28 01:00:00.00 GD", "CEST"},
      {DateReading::legal, "2021-10-31 02:00", "2021-10-31 00:00:00.00 GD", "CEST"},  // twice
      {DateReading::legal, "2021-10-31 02:59", "2021-10-31 00:59:00.00 GD", "CEST"},
      {DateReading::legal, "2021-10-31 03:00", "2021-10-31 02:00:00.00 GD", "CET"},
      {DateReading::legal, "2022-03-27 02:00", "2022-03-27 01:00:00.00 GD", "CET"},  // the last end
      {DateReading::legal, "2022-03-27 02:01", "", ""},
      {DateReading::universal, "2021-03-28 00:59", "2021-03-28 01:59:00.00 GD", "CET"},
      {DateReading::universal, "2021-03-28 01:00", "2021-03-28 03:00:00.00 GD", "CEST"},
      {DateReading::universal, "2021-10-31 00:59", "2021-10-31 02:59:00.00 GD", "CEST"},
      {DateReading::universal, "2021-10-31 01:00", "2021-10-31 02:00:00.00 GD", "CET"},
      {DateReading::universal, "2021-10-31 01:59", "2021-10-31 02:59:00.00 GD", "CET"},
      {DateReading::universal, "2022-03-27 01:00", "2022-03-27 02:00:00.00 GD", "CET"},
      {DateReading::universal, "2022-03-27 01:01", "", ""},
      {DateReading::universal, "2020-10-25 01:59", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.given == DateReading::legal ? "legal " : "UT ") + c.date);
    mydatehour date;
    ASSERT_TRUE(date.setFromText(mystring(c.date)));
    const mydatehour before = date;
    bool found = false;
    char feedback[300];
    ASSERT_TRUE(convertWithZoneFile(date, c.given, zones.c_str(), found, city, feedback, sizeof feedback));
    EXPECT_EQ(found, *c.converted != '\0') << feedback;
    if (!found) {
      EXPECT_TRUE(date == before);
      char shown[50];
      date.format(shown, sizeof shown);
      EXPECT_EQ(std::string(feedback),
                std::string("Cannot find correction.\r\nNo time-zone regime of the place holds the ") +
                    (c.given == DateReading::legal ? "legal date-hour " : "UT ") + shown +
                    ": the regimes of its zone file z12.kvt " +
                    (date.year() == 2020 ? "begin in 2020." : "end in 2022."));
      continue;
    }
    char text[50];
    date.format(text, sizeof text);
    EXPECT_STREQ(text, c.converted) << feedback;
    EXPECT_EQ(std::string(feedback).rfind("Ok, correction found.\r\n" + std::string(c.comment), 0), 0u) << feedback;
  }
}
