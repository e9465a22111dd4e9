// Fuzz target: the head of a JPL DE binary ephemeris file (header record,
// constants, first data records), as the high-accuracy library opens it,
// and the positions computed from what it accepts.
#include <cstring>
#include <string>

#include "ephemeris/exacteph/jplfile.h"
#include "ephemeris/exacteph/jplposition.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  const std::string path = fuzzworld::writePrivateFile("fuzz.405", data, size);
  JplFile file;
  char message[512];
  if (!file.open(path.c_str(), message, sizeof message)) return 0;
  (void)file.constant("AU");
  (void)file.constant("EMRAT");
  const JplHeaderRecord& header = file.header();
  const double days[] = {header.firstDay, header.firstDay + 0.5 * header.recordSpan, header.lastDay};
  for (double jd : days) {
    for (int32_t body = 1; body <= kJplBodyCount; ++body) {
      long double lon, lat, dist, lonRate, latRate, distRate;
      (void)jplEclipticPosition(file, jd, 2451545.0L, jplBodyName(body), "EARTH", true, &lon, &lat, &dist,
                                &lonRate, &latRate, &distRate, message, sizeof message);
    }
  }
  return 0;
}
