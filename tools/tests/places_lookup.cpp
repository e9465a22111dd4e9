// The place files the build made from the public data, read by the main
// program's city lookup: real cities with their legal time.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "documents/citylookup.h"
#include "foundation/tests/tempfolder.h"

namespace {

struct Case {
  const char* country;
  const char* state;
  const char* city;
  const char* legal;
  const char* ut;
  int zone;  // -1: not checked
};

// What the lookup gives for a city and a legal date-hour.
struct Found {
  bool ok = false;
  std::string date, longitude, feedback;
  int16_t zone = 0;
};

Found lookUp(const std::string& countries, const char* countryName, const char* stateName, const char* cityName,
             const char* legal) {
  char country[60], state[60], county[31] = "", city[35], lon[50], lat[50], date[50], feedback[300];
  std::strcpy(country, countryName);
  std::strcpy(state, stateName);
  std::strcpy(city, cityName);
  std::strcpy(date, legal);
  Found found;
  found.ok = lookUpCity(country, sizeof country, state, sizeof state, county, sizeof county, city, sizeof city, lon,
                        sizeof lon, lat, sizeof lat, date, sizeof date, feedback, sizeof feedback, countries.c_str(),
                        "USA", "Alabama", found.zone, true);
  found.date = date;
  found.longitude = lon;
  found.feedback = feedback;
  return found;
}

}  // namespace

TEST(RealPlaces, LookUpCityGivesTheLegalTimeOfRealPlaces) {
  const std::string countries = std::string(KORVANTA_BIN_DIR) + "/countries";
  const Case cases[] = {
      {"USA", "New York", "New York", "1990-07-04 12:00", "1990-07-04 16:00:00.00 GD", 1},
      {"France", "", "Paris", "1950-01-01 12:00", "1950-01-01 11:00:00.00 GD", -1},
      {"India", "", "Kolkata", "2000-01-01 12:00", "2000-01-01 06:30:00.00 GD", -1},
      {"United Kingdom", "", "London", "1970-07-01 12:00", "1970-07-01 11:00:00.00 GD", -1},
      // Before the zone's first change: the mean time of the city's own longitude.
      {"USA", "New York", "New York", "1850-01-01 12:00", "1850-01-01 16:56:01.43 GD", 1},
  };
  for (const Case& c : cases) {
    const Found f = lookUp(countries, c.country, c.state, c.city, c.legal);
    ASSERT_TRUE(f.ok) << c.city << ": " << f.feedback;
    EXPECT_EQ(f.date, c.ut) << c.city << " " << c.legal << ": " << f.feedback;
    if (c.zone >= 0) {
      EXPECT_EQ(f.zone, c.zone) << c.city;
    }
    if (std::strcmp(c.legal, "1850-01-01 12:00") == 0) {
      EXPECT_EQ(f.longitude, "04h56'01.43\" W");
    }
  }
}

// Past the last regime of the shipped zone files (they end in 2101) a local
// date has no UT: the feedback says which date and the year the regimes of
// its zone file end, never an empty reason.
TEST(RealPlaces, ADatePastTheLastRegimeIsToldWithTheYearItsRegimesEnd) {
  const std::string countries = std::string(KORVANTA_BIN_DIR) + "/countries";
  for (const char* city : {"Paris", "Lyon"}) {
    SCOPED_TRACE(city);
    const Found f = lookUp(countries, "France", "", city, "2200-06-15 12:00");
    ASSERT_TRUE(f.ok) << f.feedback;
    EXPECT_EQ(f.date, "");
    const std::string head = "\r\n Cannot find correction.\r\nNo time-zone regime of the place holds the legal "
                             "date-hour 2200-06-15 12:00:00.00 GD: the regimes of its zone file ";
    EXPECT_NE(f.feedback.find(head), std::string::npos) << f.feedback;
    const std::string tail = ".kvt end in 2101.";
    EXPECT_EQ(f.feedback.substr(f.feedback.size() - std::min(f.feedback.size(), tail.size())), tail) << f.feedback;
  }
}

// Where the date line once lay on the other side, the local mean time keeps
// the date of that side: UT agrees with the tz database within seconds (its
// mean time is that of one reference city). Alaska kept the Asian date until
// 1867-10-18, the Philippines the American one until 1844-12-30, Samoa the
// Asian one until 1892-07-04; after the change the mean time of the city.
TEST(RealPlaces, MeanTimesAcrossTheDateLineKeepTheirDate) {
  const std::string countries = std::string(KORVANTA_BIN_DIR) + "/countries";
  const struct {
    const char *country, *state, *city, *legal, *ut;  // ut: the tz database's
  } cases[] = {
      {"USA", "Alaska", "Sitka", "1850-06-01 12:00", "1850-05-31 21:01:13"},
      {"USA", "Alaska", "Sitka", "1890-06-01 12:00", "1890-06-01 21:01:13"},
      {"USA", "Alaska", "Juneau", "1850-06-01 12:00", "1850-05-31 20:57:41"},
      {"USA", "Alaska", "Anchorage", "1850-06-01 12:00", "1850-05-31 21:59:36"},
      {"USA", "Alaska", "Nome", "1850-06-01 12:00", "1850-05-31 23:01:38"},
      {"Philippines", "", "Manila", "1800-06-01 12:00", "1800-06-02 03:56:00"},
      {"Philippines", "", "Manila", "1850-06-01 12:00", "1850-06-01 03:56:00"},
      {"Samoa", "", "Apia", "1850-06-01 12:00", "1850-05-31 23:26:56"},
      {"Samoa", "", "Apia", "1900-06-01 12:00", "1900-06-01 23:26:56"},
      // Tonga, Wallis and the Chatham Islands kept the Asian date to the
      // end of their mean time; in the Anadyr zone the cities west of 180
      // degrees take the zone's mean time and date, Anadyr keeps its own.
      {"Tonga", "", "Nuku\x91" "alofa", "1920-01-15 12:00", "1920-01-14 23:40:48"},
      {"Tonga", "", "Nuku\x91" "alofa", "1945-09-09 12:00", "1945-09-08 23:40:48"},
      {"Wallis and Futuna", "", "Mata-Utu", "1896-06-01 12:00", "1896-05-31 23:44:40"},
      {"New Zealand", "", "Waitangi", "1860-06-01 12:00", "1860-05-31 23:46:12"},
      {"Russia", "", "Provideniya", "1910-06-01 12:00", "1910-06-01 00:10:04"},
      {"Russia", "", "Egvekinot", "1910-06-01 12:00", "1910-06-01 00:10:04"},
      {"Russia", "", "Anadyr", "1910-06-01 12:00", "1910-06-01 00:10:04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.city) + " " + c.legal);
    const Found f = lookUp(countries, c.country, c.state, c.city, c.legal);
    ASSERT_TRUE(f.ok) << f.feedback;
    mydatehour got, expected;
    ASSERT_TRUE(got.setFromText(mystring(f.date.c_str()))) << f.date << ": " << f.feedback;
    ASSERT_TRUE(expected.setFromText(mystring((std::string(c.ut) + " GD").c_str())));
    EXPECT_NEAR(static_cast<double>(got - expected) * 86400.0, 0.0, 10.0) << f.date << ": " << f.feedback;
  }
}

namespace {

struct Lookup {
  bool ok;
  std::string date, feedback;
};

Lookup montgomery(const std::string& countries, const char* legal) {
  const Found f = lookUp(countries, "USA", "Alabama", "Montgomery", legal);
  return {f.ok, f.date, f.feedback};
}

using DamagedRealPlaces = TempFolderTest;

}  // namespace

// Montgomery's zone files replaced by random bytes of the same sizes, in a
// copy of the countries folder: no correction, and the feedback names the
// damaged file, where the right files give CDT.
TEST_F(DamagedRealPlaces, RandomZoneFilesGiveNoCorrectionAndTheirName) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(KORVANTA_BIN_DIR) / "countries";
  const fs::path countries = dir_ / "countries";
  fs::create_directories(countries / "USA");
  fs::copy_file(built / "dircountries.kvt", countries / "dircountries.kvt");
  fs::copy(built / "USA" / "Alabama", countries / "USA" / "Alabama", fs::copy_options::recursive);
  Lookup r = montgomery(countries.string(), "1990-06-15 12:00");
  ASSERT_TRUE(r.ok) << r.feedback;
  EXPECT_EQ(r.date, "1990-06-15 17:00:00.00 GD") << r.feedback;
  EXPECT_NE(r.feedback.find("Ok, correction found.\r\nAmerica/Chicago CDT"), std::string::npos) << r.feedback;

  std::mt19937 random(56);
  for (const char* name : {"z1.kvt", "z2.kvt"}) {
    const fs::path zone = countries / "USA" / "Alabama" / name;
    std::string bytes(fs::file_size(zone), '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    writeWhole(zone.string(), bytes);
  }
  r = montgomery(countries.string(), "1990-06-15 12:00");
  EXPECT_TRUE(r.ok) << r.feedback;
  EXPECT_EQ(r.date, "") << r.feedback;
  const std::string said = "Ok, city found.( find in Montgomery County )\r\n Cannot find correction.\r\n"
                           "Damaged time zones file: " + (countries / "USA" / "Alabama" / "z1.kvt").string();
  EXPECT_EQ(r.feedback, said);
}

// The day a place went over the date line happened twice, as the hour a
// daylight-saving time gives back does: both are warned alike. Sitka went
// from the Asian date to the American one on 1867-10-19 15:30 (legal times
// from 10-18 15:30 came again), Samoa and American Samoa on 1892-07-05 00:00
// (07-04 came again). A week away nothing is said.
TEST(RealPlaces, ARepeatedDayIsWarnedAsARepeatedHourIs) {
  const std::string countries = std::string(KORVANTA_BIN_DIR) + "/countries";
  const char* const kWarning = "Date is near a time change boundary";
  const struct {
    const char *country, *state, *city, *legal;
    bool warned;
  } cases[] = {
      {"USA", "Alaska", "Sitka", "1867-10-18 18:00", true},
      {"USA", "Alaska", "Sitka", "1867-10-19 06:00", true},
      {"Samoa", "", "Apia", "1892-07-04 00:00", true},
      {"Samoa", "", "Apia", "1892-07-04 12:00", true},
      {"American Samoa", "", "Pago Pago", "1892-07-04 00:00", true},
      {"American Samoa", "", "Pago Pago", "1892-07-04 12:00", true},
      // The hour a daylight-saving time gave back.
      {"USA", "New York", "New York", "1990-10-28 01:30", true},
      {"USA", "Alaska", "Sitka", "1867-10-11 12:00", false},
      {"USA", "Alaska", "Sitka", "1867-10-26 12:00", false},
      {"Samoa", "", "Apia", "1892-07-11 12:00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.city) + " " + c.legal);
    const Found f = lookUp(countries, c.country, c.state, c.city, c.legal);
    ASSERT_TRUE(f.ok) << f.feedback;
    ASSERT_NE(f.date, "") << f.feedback;
    EXPECT_EQ(f.feedback.find(kWarning) != std::string::npos, c.warned) << f.feedback;
  }
}

// The readings of the clock at the autumn and spring changes of 2021, as New
// horoscope and the text import look them up, and back from UT: a reading
// shown once is the moment it was shown (Paris 03:00 on the day summer time
// ended was shown only at 02:00 UT, the end of summer time at 01:00 UT being
// already winter time); the hour given back takes its first (summer) moment
// and the hour skipped is read on the summer clock, both with the warning.
TEST(RealPlaces, ReadingsAtAChangeAreTheMomentsTheClockShowedThem) {
  const std::string countries = std::string(KORVANTA_BIN_DIR) + "/countries";
  const char* const kWarning = "Date is near a time change boundary";
  const struct {
    const char *country, *state, *city, *legal, *ut;
    bool warned;
  } cases[] = {
      {"France", "", "Paris", "2021-10-31 01:59:59", "2021-10-30 23:59:59.00 GD", true},
      {"France", "", "Paris", "2021-10-31 02:00", "2021-10-31 00:00:00.00 GD", true},
      {"France", "", "Paris", "2021-10-31 02:30", "2021-10-31 00:30:00.00 GD", true},
      {"France", "", "Paris", "2021-10-31 02:59:59", "2021-10-31 00:59:59.00 GD", true},
      {"France", "", "Paris", "2021-10-31 03:00", "2021-10-31 02:00:00.00 GD", true},
      {"France", "", "Paris", "2021-03-28 01:59:59", "2021-03-28 00:59:59.00 GD", true},
      {"France", "", "Paris", "2021-03-28 02:00", "2021-03-28 00:00:00.00 GD", true},
      {"France", "", "Paris", "2021-03-28 02:30", "2021-03-28 00:30:00.00 GD", true},
      {"France", "", "Paris", "2021-03-28 03:00", "2021-03-28 01:00:00.00 GD", true},
      {"USA", "New York", "New York", "2021-11-07 01:30", "2021-11-07 05:30:00.00 GD", true},
      {"USA", "New York", "New York", "2021-11-07 02:00", "2021-11-07 07:00:00.00 GD", true},
      {"USA", "New York", "New York", "2021-03-14 02:30", "2021-03-14 06:30:00.00 GD", true},
      {"USA", "New York", "New York", "2021-03-14 03:00", "2021-03-14 07:00:00.00 GD", true},
      {"France", "", "Paris", "2021-07-01 12:00", "2021-07-01 10:00:00.00 GD", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.city) + " " + c.legal);
    const Found f = lookUp(countries, c.country, c.state, c.city, c.legal);
    ASSERT_TRUE(f.ok) << f.feedback;
    EXPECT_EQ(f.date, c.ut) << f.feedback;
    EXPECT_EQ(f.feedback.find(kWarning) != std::string::npos, c.warned) << f.feedback;
  }
  // Back from UT, exactly: the moment of a change is on the new clock.
  const struct {
    const char *city, *ut, *legal;
  } back[] = {
      {"Paris", "2021-10-31 00:59:59.99", "2021-10-31 02:59:59.99 GD"},
      {"Paris", "2021-10-31 01:00", "2021-10-31 02:00:00.00 GD"},
      {"Paris", "2021-10-31 01:52:25.76", "2021-10-31 02:52:25.76 GD"},
      {"Paris", "2021-03-28 00:59:59.99", "2021-03-28 01:59:59.99 GD"},
      {"Paris", "2021-03-28 01:00", "2021-03-28 03:00:00.00 GD"},
      {"New York", "2021-11-07 06:00", "2021-11-07 01:00:00.00 GD"},
  };
  for (const auto& b : back) {
    SCOPED_TRACE(std::string(b.city) + " " + b.ut + " UT");
    char country[60], state[60], county[31] = "", city[35], feedback[300];
    std::strcpy(country, std::strcmp(b.city, "Paris") == 0 ? "France" : "USA");
    std::strcpy(state, std::strcmp(b.city, "Paris") == 0 ? "" : "New York");
    std::strcpy(city, b.city);
    mydatehour date;
    ASSERT_TRUE(date.setFromText(mystring(b.ut)));
    bool converted = false;
    int16_t zone = 0;
    ASSERT_TRUE(convertAtCity(country, state, county, sizeof county, city, sizeof city, date, DateReading::universal,
                              converted, feedback, sizeof feedback, countries.c_str(), "USA", "Alabama", zone))
        << feedback;
    EXPECT_TRUE(converted) << feedback;
    EXPECT_EQ(zone, 1);
    char text[50];
    date.format(text, sizeof text);
    EXPECT_STREQ(text, b.legal) << feedback;
  }
}
