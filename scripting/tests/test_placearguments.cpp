// The script commands that take a place read it as every other way in reads
// one: ComputeHoroscope's longitude and latitude and SiderealTime's
// longitude are kept, or refused with a Tcl error naming the argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tests/anglefieldcases.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"
#include "scripting/tests/commandworld.h"

namespace {

using namespace anglefieldcases;

using PlaceArguments = CommandWorld;

// The command's work area holds 500 bytes: a longer argument is refused
// whole ("string too long"), before any value is read.
std::vector<Case> fitting(std::vector<Case> cases) {
  std::erase_if(cases, [](const Case& c) { return c.text.size() > 400; });
  return cases;
}

TEST_F(PlaceArguments, ComputeHoroscopeTakesEachCoordinateOfItsOwnKind) {
  const std::string paris = latitudes().front().text, parisLongitude = longitudes().front().text;
  const auto compute = [&](const std::string& longitude, const std::string& latitude, bool wantLongitude,
                           const char* argument) -> Outcome {
    const std::string answer = eval("ComputeHoroscope -datehourUT 2000-01-01 -place_longitude {" + longitude +
                                    "} -place_latitude {" + latitude + "} -name Place");
    if (answer.rfind("ERROR: ", 0) == 0)
      return {{}, answer.find(argument) != std::string::npos ? std::string("names the ") + argument : answer};
    return {real(wantLongitude ? "LongitudeOfBirthPlace -noformat" : "LatitudeOfBirthPlace -noformat"), {}};
  };
  expectEachCase({"ComputeHoroscope -place_longitude", fitting(longitudes()), "names the place longitude",
                  [&](const std::string& t) { return compute(t, paris, true, "place longitude"); }});
  expectEachCase({"ComputeHoroscope -place_latitude", fitting(latitudes()), "names the place latitude",
                  [&](const std::string& t) { return compute(parisLongitude, t, false, "place latitude"); }});
  EXPECT_EQ(eval("ComputeHoroscope -datehourUT 2000-01-01 -place_longitude {" + pasted("2d E") +
                 "} -place_latitude 10d -name Long"),
            "ERROR: *** Error *** ComputeHoroscope: string too long ");
}

// Past 180 degrees, written with its letter or not, a longitude is read and
// found off the Earth, as the command's page says.
TEST_F(PlaceArguments, ComputeHoroscopeTellsALongitudePastTheDateLineOutOfRange) {
  const std::string out = "ERROR: *** Error *** ComputeHoroscope: place longitude out of range ";
  for (const char* longitude : {"180d00'00.01\" E", "181d E", "12h00'01\" W", "200d", "596523h W"}) {
    SCOPED_TRACE(longitude);
    EXPECT_EQ(eval("ComputeHoroscope -datehourUT 2000-01-01 -place_longitude {" + std::string(longitude) +
                   "} -place_latitude 10d -name Far"),
              out);
  }
  EXPECT_EQ(eval("ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 2d -place_latitude {90d00'01\" N} -name Far"),
            "ERROR: *** Error *** ComputeHoroscope: place latitude out of range ");
  EXPECT_EQ(eval("GetHoroscopeCount"), "1");
}

TEST_F(PlaceArguments, SiderealTimeTakesAPlaceLongitude) {
  const long double jd = 2451545.0L;
  expectEachCase({"SiderealTime -place_longitude", longitudes(), "names the place longitude",
                  [&](const std::string& t) -> Outcome {
                    const std::string answer = eval("SiderealTime 2000-01-01 12:00:00 -place_longitude {" + t + "}");
                    if (answer.rfind("ERROR: ", 0) == 0)
                      return {{}, answer.find("place_longitude") != std::string::npos ||
                                          answer.find("place longitude") != std::string::npos
                                      ? "names the place longitude"
                                      : answer};
                    return {real("SiderealTime 2000-01-01 12:00:00 -place_longitude {" + t + "}"), {}};
                  },
                  true, true, [&](long double hours) { return localSiderealTime(jd, deg2rad(hours * 15)); }});
}

}  // namespace
