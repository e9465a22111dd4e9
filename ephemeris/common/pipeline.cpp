#include "ephemeris/common/pipeline.h"

#include <climits>

#include "ephemeris/common/bodylists.h"
#include "ephemeris/common/fastprecession.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"

void writeMessage(char* error, uint32_t size, const char* format, const char* name) {
  if (!error || size == 0) return;
  formatBounded(error, size > INT_MAX ? INT_MAX : static_cast<int>(size), format, name ? name : "");
}

bool helio2planeto(long double L, long double B, long double R, long double L0, long double B0, long double R0,
                   long double* longitude, long double* latitude, long double* distance) {
  *longitude = *latitude = *distance = MYLONGDOUBLERROR;
  for (long double v : {L, B, R, L0, B0, R0})
    if (isError(v)) return false;
  const long double pi = getPi();
  const long double D = L - (L0 + pi);
  long double sinB, cosB, sinD, cosD;
  fastSinCos(B, sinB, cosB);
  fastSinCos(D, sinD, cosD);
  const long double x = R * cosB * sinD;
  const long double y = R * cosB * cosD + R0;
  const long double z = R * sinB;
  *longitude = reduceRadians(fastAtan2(x, y) + L0 + pi);
  *distance = guardedSqrt(x * x + y * y + z * z);
  *latitude = *distance > 0 ? fastAsin(z / *distance) : guardedAsin(z / *distance);
  return true;
}

namespace {

// Heliocentric rectangular position and velocity in the ecliptic plane.
struct PlaneMotion {
  long double x, y, vx, vy;
};

PlaneMotion planeMotion(const HelioValues& v) {
  long double sinL, cosL, sinB, cosB;
  if (!isValid(v.L) || !isValid(v.B)) return {MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR};
  fastSinCos(v.L, sinL, cosL);
  fastSinCos(v.B, sinB, cosB);
  return {v.R * cosB * cosL, v.R * cosB * sinL,
          (-v.dB * sinB * cosL - v.dL * cosB * sinL) * v.R + v.dR * cosB * cosL,
          (-v.dB * sinB * sinL + v.dL * cosB * cosL) * v.R + v.dR * cosB * sinL};
}

bool retrogradeAgainst(const HelioValues& body, const PlaneMotion& earth) {
  const PlaneMotion b = planeMotion(body);
  const long double X = b.x - earth.x;
  const long double Y = b.y - earth.y;
  const long double VX = b.vx - earth.vx;
  const long double VY = b.vy - earth.vy;
  return X * VY - Y * VX < 0;
}

}  // namespace

bool isRetrogradeMotion(const HelioValues& body, const HelioValues& earth) {
  return retrogradeAgainst(body, planeMotion(earth));
}

namespace {

// The precession of one call, its angles computed once.
struct Precession : FastEclipticPrecession {
  using FastEclipticPrecession::FastEclipticPrecession;
  void apply(long double L, long double B, long double R, long double& outL, long double& outB,
             long double& outR) const {
    if (!valid) return viaPrecessEcliptic(L, B, R, outL, outB, outR);
    outR = R;
    if (!isValid(L) || !isValid(B)) {
      outL = outB = MYLONGDOUBLERROR;
      return;
    }
    long double sinB, cosB;
    fastSinCos(B, sinB, cosB);
    turn(L, sinB, cosB, outL, outB);
  }
};

void setTriple(myangle* longitude, myangle* latitude, long double* distance, long double L, long double B,
               long double R) {
  longitude->setRadians(L);
  latitude->setRadians(B);
  *distance = R;
}

// The geocentric triple of date and its precessed copy.
void setGeocentric(planet_position& w, const Precession& precession, long double L, long double B, long double R) {
  setTriple(w.geoLongitude, w.geoLatitude, &w.geoDistance, L, B, R);
  long double pL, pB, pR;
  precession.apply(L, B, R, pL, pB, pR);
  setTriple(w.geoLongitudeFixed, w.geoLatitudeFixed, &w.geoDistanceFixed, pL, pB, pR);
}

// The six heliocentric values of a record, when all are valid.
bool heliocentricOf(const planet_position& w, HelioValues& v) {
  return w.helioLongitude->getRadians(v.L) && w.helioLatitude->getRadians(v.B) &&
         w.helioLongitudeRate->getRadians(v.dL) && w.helioLatitudeRate->getRadians(v.dB) &&
         !isError(v.R = w.helioDistance) && !isError(v.dR = w.helioDistanceRate);
}

}  // namespace

bool computeAllPositions(EphemerisTheory& theory, long double jd, long double jd2) {
  BodyLists* lists = bodyLists();
  if (!lists) return false;
  const Precession precession(jd, jd2);
  const planet_position fresh;
  planet_position w;
  planet_position earth;
  HelioValues earthRaw{MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR,
                       MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR};
  const uint32_t count = lists->names.getCount();

  // First pass: the heliocentric triples.
  for (uint32_t i = 0; i < count; ++i) {
    const mystring& name = *lists->names.at(i);
    w = fresh;
    w.bodyIndex = bodyIndexOfName(name.getText());
    w.setName(name);
    lists->positions.setValue(i, w);
    const BodyRole role = theory.roleOf(static_cast<int>(i));
    if (role != BodyRole::Planet && role != BodyRole::Earth) continue;
    HelioValues v;
    if (!theory.heliocentric(static_cast<int>(i), name.getText(), jd, v)) continue;
    setTriple(w.helioLongitude, w.helioLatitude, &w.helioDistance, v.L, v.B, v.R);
    setTriple(w.helioLongitudeRate, w.helioLatitudeRate, &w.helioDistanceRate, v.dL, v.dB, v.dR);
    long double pL, pB, pR;
    precession.apply(v.L, v.B, v.R, pL, pB, pR);
    setTriple(w.helioLongitudeFixed, w.helioLatitudeFixed, &w.helioDistanceFixed, pL, pB, pR);
    lists->positions.setValue(i, w);
    if (role == BodyRole::Earth) {
      earth = w;
      earthRaw = v;
    }
  }

  // Second pass: the geocentric triples.
  const long double pi = getPi();
  const PlaneMotion earthPlane = planeMotion(earthRaw);
  for (uint32_t i = 0; i < count; ++i) {
    lists->positions.getValue(i, w);
    switch (theory.roleOf(static_cast<int>(i))) {
      case BodyRole::Sun: {
        long double L, B;
        if (earth.helioLongitude->getRadians(L)) w.geoLongitude->setRadians(reduceRadians(L + pi));
        if (earth.helioLatitude->getRadians(B)) w.geoLatitude->setRadians(-B);
        w.geoDistance = earth.helioDistance;
        if (earth.helioLongitudeFixed->getRadians(L)) w.geoLongitudeFixed->setRadians(reduceRadians(L + pi));
        if (earth.helioLatitudeFixed->getRadians(B)) w.geoLatitudeFixed->setRadians(-B);
        w.geoDistanceFixed = earth.helioDistanceFixed;
        break;
      }
      case BodyRole::Moon: {
        long double L, B, R;
        theory.moon(jd, L, B, R);
        if (!isValid(L)) continue;  // a date the theory does not compute: the record stays fresh
        setGeocentric(w, precession, L, B, R);
        break;
      }
      case BodyRole::Node:
      case BodyRole::AntiNode: {
        long double L, B;
        uint8_t retrograde;
        theory.meanNode(jd, L, B, retrograde);
        if (!isValid(L)) continue;
        if (theory.roleOf(static_cast<int>(i)) == BodyRole::AntiNode) L = reduceRadians(L + pi);
        setGeocentric(w, precession, L, B, 1.0L);
        w.retrograde = retrograde != 0;
        break;
      }
      case BodyRole::Earth:
        continue;
      case BodyRole::Planet:
      case BodyRole::Other: {
        HelioValues v;
        if (!heliocentricOf(w, v)) continue;
        w.retrograde = retrogradeAgainst(v, earthPlane);
        long double L, B, R;
        if (!helio2planeto(v.L, v.B, v.R, earthRaw.L, earthRaw.B, earthRaw.R, &L, &B, &R)) continue;
        setGeocentric(w, precession, L, B, R);
        break;
      }
    }
    lists->positions.setValue(i, w);
  }
  return true;
}
