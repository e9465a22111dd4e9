#include "engine/chartcompute.h"

#include <cstring>
#include <string>

#include "engine/ashtakavarga.h"
#include "engine/carteduciel.h"
#include "engine/ephemerisbinding.h"
#include "engine/houses.h"
#include "engine/riseset.h"
#include "engine/vedicchart.h"
#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"
#include "foundation/planet_position.h"
#include "foundation/precession.h"
#include "foundation/siderealtime.h"
#include "platform/hostaddress.h"

namespace {

constexpr long double NA = -MYLONGDOUBLERROR;

void setPoint(BodyPosition& row, long double longitude, long double distance) {
  row.longitude = longitude;
  row.latitude = 0;
  row.distance = distance;
}

void copyTriple(BodyPosition& row, int32_t index, const myangle& longitude,
                const myangle& latitude, long double distance, bool retrograde) {
  row.idplanet = index;
  longitude.getDegrees(row.longitude);
  latitude.getDegrees(row.latitude);
  row.distance = distance;
  row.isretro = retrograde ? 1 : 0;
}

// Clears what an earlier computation left in the chart (a chart moved or
// recomputed is computed in place), keeping only what the computation is
// computed from: the person, the birth moment in UT and legal time, the place
// with its country and state, the zero date and the house system. So a step
// that fails, or is skipped, at the new moment (the Vedic day in a polar
// night) leaves nothing of the old one.
void keepBirthDataOnly(CarteduCiel& c) {
  CarteduCiel fresh;
  fresh.person = c.person;
  fresh.birthdatehourut = c.birthdatehourut;
  fresh.birthdatehourlocale = c.birthdatehourlocale;
  fresh.birthplace = c.birthplace;
  std::memcpy(fresh.country, c.country, sizeof fresh.country);
  std::memcpy(fresh.state, c.state, sizeof fresh.state);
  fresh.zerodate = c.zerodate;
  fresh.domification = c.domification;
  c = fresh;
}

// A coordinate of the identifier ("%011.8Lf"): a value whose text shows only
// zeros is written as zero, never "-0.00000000", so that one place, 0 E or
// 0 W, 0 N or 0 S, gives one identifier.
std::string idCoordinate(long double value) {
  char text[64];
  formatBounded(text, sizeof text, "%011.8Lf", value);
  if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
    formatBounded(text, sizeof text, "%011.8Lf", 0.0L);
  return text;
}

}  // namespace

bool computeChartPositions(CarteduCiel* chart, signed char accuracy, const char* binaryPath) {
  if (!chart) return false;
  CarteduCiel& c = *chart;
  const bool selected = selectEphemeris(accuracy, binaryPath);
  // The library interface carries doubles: every later step uses the rounded days.
  const double jdDouble = static_cast<double>(c.birthdatehourut.jdET());
  const double zeroDouble = static_cast<double>(c.zerodate.jdET());
  const long double jd = jdDouble, jd0 = zeroDouble;

  for (BodyPosition* table : {c.movablehelioplanetpositions, c.fixhelioplanetpositions,
                              c.movablegeoplanetpositions, c.fixgeoplanetpositions})
    for (int b = 0; b < kBodyCount; ++b) table[b] = BodyPosition{b, NA, NA, NA, 0};

  long double node, inclination, general;
  eclipticPrecessionAngles(&jd, &jd0, &node, &inclination, &general);
  const bool computed = selected && bindComputePositions(jdDouble, zeroDouble);

  for (int b = 0; b < kBodyCount; ++b) {
    if (isDerivedBody(b)) continue;
    planet_position record;
    bindGetPosition(bodyUpperCaseName(b), &record);
    const int32_t index = record.bodyIndex;
    copyTriple(c.movablehelioplanetpositions[b], index, *record.helioLongitude,
               *record.helioLatitude, record.helioDistance, false);
    copyTriple(c.fixhelioplanetpositions[b], index, *record.helioLongitudeFixed,
               *record.helioLatitudeFixed, record.helioDistanceFixed, false);
    copyTriple(c.movablegeoplanetpositions[b], index, *record.geoLongitude, *record.geoLatitude,
               record.geoDistance, record.retrograde);
    copyTriple(c.fixgeoplanetpositions[b], index, *record.geoLongitudeFixed,
               *record.geoLatitudeFixed, record.geoDistanceFixed, record.retrograde);
    if (b == SUN || b == MOON)
      for (BodyPosition* helio : {c.movablehelioplanetpositions, c.fixhelioplanetpositions}) {
        helio[b].longitude = helio[b].latitude = helio[b].distance = NA;
      }
  }

  setPoint(c.fixgeoplanetpositions[AS], rad2deg(c.fixhouses[0]), NA);
  setPoint(c.movablegeoplanetpositions[AS], rad2deg(c.movablehouses[0]), NA);
  setPoint(c.fixgeoplanetpositions[MH], rad2deg(c.fixhouses[9]), 1.0L);
  setPoint(c.movablegeoplanetpositions[MH], rad2deg(c.movablehouses[9]), 1.0L);

  // Without a library SUN and MOON are ERROR: the sum is not a number, which
  // the reduction turns into ERROR.
  for (BodyPosition* geo : {c.movablegeoplanetpositions, c.fixgeoplanetpositions})
    setPoint(geo[FORTUNE],
             reduceDegrees(geo[AS].longitude + geo[MOON].longitude - geo[SUN].longitude), 1.0L);

  for (int b : {GULIKA, MANDI, ARUDHA}) {
    int error = 0;
    long double longitude;
    if (b == ARUDHA)
      longitude = computeArudha(c);
    else
      longitude = (b == GULIKA ? computeGulika : computeMandi)(
          c.birthdatehourut, c.birthplace.longitude, c.birthplace.latitude, error);
    longitude = reduceRadians(longitude);
    setPoint(c.movablegeoplanetpositions[b], rad2deg(longitude), 1.0L);
    const long double latitude = 0, distance = 1.0L;
    long double fixedLongitude, fixedLatitude, fixedDistance;
    precessEcliptic(&jd, &jd0, &longitude, &latitude, &distance, &fixedLongitude, &fixedLatitude,
                    &fixedDistance, &node, &inclination, &general);
    setPoint(c.fixgeoplanetpositions[b], rad2deg(fixedLongitude), 1.0L);
  }
  return computed && hasEphemerisPositions(c);
}

bool hasEphemerisPositions(const CarteduCiel& chart) {
  for (int b = 0; b < kBodyCount; ++b)
    if (!isDerivedBody(b) && !isValid(chart.movablegeoplanetpositions[b].longitude)) return false;
  return true;
}

bool CarteduCiel::MakeId(CarteduCiel* chart, uint8_t addressPrefix) {
  if (!chart) return false;
  char prefix[64] = "";
  if (addressPrefix) {
    copyBounded(prefix, "127.0.0.1", sizeof prefix);
    char address[64];
    if (localHostAddress(address, sizeof address)) copyBounded(prefix, address, sizeof prefix);
  }
  mydatehour gregorian = chart->birthdatehourut;
  gregorian.switchToGregorian();
  formatBounded(chart->id, sizeof chart->id, "%s %05d %02d %02d %011.8Lf %s %s", prefix, gregorian.year(),
                gregorian.month(), gregorian.day(), gregorian.decimalHour(),
                idCoordinate(-chart->birthplace.longitude).c_str(), idCoordinate(chart->birthplace.latitude).c_str());
  return true;
}

bool CarteduCiel::Compute(CarteduCiel* chart, uint8_t addressPrefix, const mydatehour* zeroDate,
                          const signed char* houseSystem, signed char accuracy,
                          const char* binaryPath, const opts_chutes& falls) {
  if (!chart) return false;
  CarteduCiel& c = *chart;
  keepBirthDataOnly(c);
  MakeId(chart, addressPrefix);
  if (zeroDate) c.zerodate = *zeroDate;
  // The code of the system the cusps are computed with: any code but 0..4 is
  // HINDU, and a horoscope file holds no other.
  if (houseSystem)
    c.domification = *houseSystem >= CAMPANUS && *houseSystem <= HINDU ? *houseSystem : static_cast<signed char>(HINDU);
  c.birthjdet = c.birthdatehourut.jdET();
  c.birthjdut = c.birthdatehourut.jdUT();
  c.meanrasunspeed = meanSunRaSpeed(c.birthjdut);
  const long double obliquity = obliquityOfEcliptic(&c.birthjdet, &c.birthjdet);
  c.siderealtime = localSiderealTime(c.birthjdut, deg2rad(c.birthplace.longitude * 15));
  c.fmaccuracy = accuracy;
  copyBounded(c.fmpath2binary, binaryPath ? binaryPath : "", sizeof c.fmpath2binary);
  computeHouses(c.movablehouses, c.domification, c.siderealtime, c.birthplace.latitude, obliquity);
  precessHouses(c.movablehouses, c.fixhouses, c.birthdatehourut, c.zerodate);
  // Without the library's positions the chart is refused, after the rest is
  // computed as far as it goes.
  const bool positions = computeChartPositions(chart, accuracy, binaryPath);

  for (int b = 0; b < kBodyCount; ++b) {
    const BodyPosition& position = c.movablegeoplanetpositions[b];
    long double ra, dec;
    Ecliptic2Equator(deg2rad(position.longitude), deg2rad(position.latitude), obliquity, &ra,
                     &dec);
    c.radec[b].ra = isError(ra) ? ra : rad2deg(ra) * (1.0L / 15);
    c.radec[b].dec = isError(dec) ? dec : rad2deg(dec);
    c.radec[b].idplanet = b;
  }

  myangle latitude, siderealTime;
  latitude.setDegrees(c.birthplace.latitude);
  latitude.useNorthSouth();
  siderealTime.setRadians(c.siderealtime);
  for (int b = 0; b < kBodyCount; ++b) {
    myangle ra, dec, azimuth, elevation;
    ra.setHours(c.radec[b].ra);
    dec.setDegrees(c.radec[b].dec);
    Equator2Horizon(latitude, siderealTime, ra, dec, azimuth, elevation);
    c.azimuthelevation[b].azimuth = azimuth.degrees();
    c.azimuthelevation[b].elevation = elevation.degrees();
    c.azimuthelevation[b].idplanet = b;
  }

  if (!ComputeVedicTables(c, falls)) return false;
  if (!computeBindus(&c.signsbindus, &c.subs) || !trikonaReduction(&c.signsbindus) ||
      !ekadhipatyaReduction(&c.signsbindus, &c.subs))
    return false;
  return computePlanetQualities(c) && positions;
}
