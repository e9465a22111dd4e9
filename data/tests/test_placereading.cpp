// The one reader of typed place coordinates: what it tells of each text, and
// the value it gives, with the ends of the whole Earth and those of a dialog
// that leaves out 12 hours west and the poles.
#include <gtest/gtest.h>

#include "data/placerecords.h"
#include "data/tests/anglefieldcases.h"

namespace {

using namespace anglefieldcases;

TEST(PlaceReading, EachTextIsTakenOrToldWhyNot) {
  const struct {
    const char* text;
    bool longitude;
    PlaceReading reading;
    long double value;  // for taken and offEarth
  } rows[] = {
      {"2d20'55.65\" E", true, PlaceReading::taken, kParisHours},
      {"2d20'55.65\" N", true, PlaceReading::notCoordinate, 0},
      {"2.35", true, PlaceReading::noUnit, 0},
      {"2.35 E", true, PlaceReading::noUnit, 0},
      {"181d E", true, PlaceReading::offEarth, 181 / 15.0L},
      {"13h W", true, PlaceReading::offEarth, -13},
      {"13h", true, PlaceReading::offEarth, 13},
      {"48d51'12.28\" N", false, PlaceReading::taken, kParisDegrees},
      {"48d51'12.28\" W", false, PlaceReading::notCoordinate, 0},
      {"48.85", false, PlaceReading::noUnit, 0},
      {"91d S", false, PlaceReading::offEarth, -91},
      {"7h N", false, PlaceReading::offEarth, 105},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    long double value = -1;
    const PlaceReading reading =
        row.longitude ? longitudeFromText(row.text, value) : latitudeFromText(row.text, value);
    EXPECT_EQ(reading, row.reading);
    if (reading == PlaceReading::taken || reading == PlaceReading::offEarth) {
      EXPECT_NEAR(static_cast<double>(value - row.value), 0.0, 1e-15);
    }
  }
}

TEST(PlaceReading, EveryCaseWithTheEndsOfTheEarthAndOfADialog) {
  for (const bool whole : {true, false}) {
    const CoordinateEnds ends{whole, whole};
    const auto feed = [&](bool longitude) {
      return [=](const std::string& t) -> Outcome {
        long double value;
        const PlaceReading r = longitude ? longitudeFromText(t.c_str(), value, ends)
                                         : latitudeFromText(t.c_str(), value, ends);
        if (r != PlaceReading::taken) return {{}, "refused"};
        return {value, {}};
      };
    };
    expectEachCase({"longitude", longitudes(), "refused", feed(true), whole, whole});
    expectEachCase({"latitude", latitudes(), "refused", feed(false), whole, whole});
  }
}

}  // namespace
