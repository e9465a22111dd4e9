// The place files the build made from the public data, read by the main
// program's city lookup: real cities with their legal time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "documents/citylookup.h"

namespace {

struct Case {
  const char* country;
  const char* state;
  const char* city;
  const char* legal;
  const char* ut;
  int zone;  // -1: not checked
};

}  // namespace

TEST(RealPlaces, LookUpCityGivesTheLegalTimeOfRealPlaces) {
  setNameComparisonLocale("en_US");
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
    char country[60], state[60], county[31] = "", city[35], lon[50], lat[50], date[50], feedback[300];
    std::strcpy(country, c.country);
    std::strcpy(state, c.state);
    std::strcpy(city, c.city);
    std::strcpy(date, c.legal);
    int16_t zone = 0;
    ASSERT_TRUE(lookUpCity(country, sizeof country, state, sizeof state, county, sizeof county, city, sizeof city,
                           lon, sizeof lon, lat, sizeof lat, date, sizeof date, feedback, sizeof feedback,
                           countries.c_str(), "USA", "Alabama", zone, true))
        << c.city << ": " << feedback;
    EXPECT_STREQ(date, c.ut) << c.city << " " << c.legal << ": " << feedback;
    if (c.zone >= 0) {
      EXPECT_EQ(zone, c.zone) << c.city;
    }
    if (std::strcmp(c.legal, "1850-01-01 12:00") == 0) {
      EXPECT_STREQ(lon, "04h56'01.43\" W");
    }
  }
  setNameComparisonLocale(nullptr);
}
