#include "engine/primarydirections.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/carteduciel.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"

namespace {

// Meridian distance of a right ascension from meridian M, in (-pi, pi].
long double meridianDistance(long double rightAscension, long double meridian) {
  const long double d = reduceRadians(rightAscension - meridian);
  return d > getPi() ? d - getTwoPi() : d;
}

// Semi-arc on side s (+1 diurnal, -1 nocturnal) of a declination; false when
// the point never rises or never sets.
bool semiArc(long double placeLatitude, long double declination, int side, long double& out) {
  const long double x = guardedTan(placeLatitude) * guardedTan(declination);
  if (!(guardedFabs(x) < 1)) return false;
  out = getPi() / 2 + side * guardedAsin(x);
  return true;
}

// Two points closer than this on both coordinates are one point: their arc
// is 0. The opposition point of Rahu, computed from Rahu's longitude, and
// Kethu, stored 180 degrees away, differ only by rounding (about 1e-18
// radian); 1e-9 radian (0.0002") is far below what any ephemeris resolves.
constexpr long double kCoincidence = 1e-9L;

bool coincide(long double lonA, long double latA, long double lonB, long double latB) {
  const long double apart = reduceRadians(lonA - lonB);
  return isValid(apart) && std::min(apart, getTwoPi() - apart) < kCoincidence &&
         guardedFabs(latA - latB) < kCoincidence;
}

}  // namespace

bool primaryDirectionArc(long double lonA, long double latA, long double lonB, long double latB,
                         long double siderealTime, long double placeLatitude,
                         long double obliquity, long double sunSpeed, long double* arc) {
  if (!arc) return false;
  *arc = -1;
  if (coincide(lonA, latA, lonB, latB)) {
    *arc = 0;
    return true;
  }
  long double raA, decA, raB, decB;
  if (!Ecliptic2Equator(lonA, latA, obliquity, &raA, &decA) ||
      !Ecliptic2Equator(lonB, latB, obliquity, &raB, &decB))
    return false;
  raA = reduceRadians(raA);
  raB = reduceRadians(raB);

  const long double altitude =
      guardedSin(placeLatitude) * guardedSin(decA) +
      guardedCos(placeLatitude) * guardedCos(decA) * guardedCos(siderealTime - raA);
  if (!(guardedFabs(altitude) < 1)) return false;
  const int side = altitude < 0 ? -1 : 1;
  const long double meridian = side < 0 ? reduceRadians(siderealTime + getPi()) : siderealTime;

  long double semiArcA, semiArcB;
  if (!semiArc(placeLatitude, decA, side, semiArcA) ||
      !semiArc(placeLatitude, decB, side, semiArcB))
    return false;
  const long double distanceA = meridianDistance(raA, meridian);
  const long double distanceB = meridianDistance(raB, meridian);

  long double degrees = rad2deg(reduceRadians(distanceB - distanceA * semiArcB / semiArcA));
  if (sunSpeed > 0) degrees /= rad2deg(sunSpeed);
  if (!isValid(degrees)) return false;
  *arc = degrees;
  return true;
}

bool aspectedPoint(long double lon, long double lat, long double angle, bool withLatitude,
                   long double* pointLon, long double* pointLat) {
  if (!pointLon || !pointLat) return false;
  const long double halfPi = getPi() / 2;
  if (!(lat > -halfPi && lat < halfPi)) return false;
  if (!withLatitude) {
    *pointLon = reduceRadians(lon + angle);
    *pointLat = 0;
    return true;
  }
  if (angle == 0) {
    *pointLon = lon;
    *pointLat = lat;
    return true;
  }
  if (angle == deg2rad(180)) {
    *pointLon = reduceRadians(lon + getPi());
    *pointLat = -lat;
    return true;
  }
  const long double sinLat = guardedSin(lat), cosLat = guardedCos(lat);
  const long double q = (guardedCos(angle) + sinLat * sinLat) / (cosLat * cosLat);
  *pointLat = -lat;
  if (!(q >= -1 && q <= 1)) {
    *pointLon = MYLONGDOUBLERROR;
    return true;
  }
  long double g = guardedAcos(q);
  if (angle < 0) g = -g;
  *pointLon = reduceRadians(lon + g);
  return true;
}

bool operator<(const EnrPointAspecte& a, const EnrPointAspecte& b) {
  if (a.longitude != b.longitude) return a.longitude < b.longitude;
  return a.aspect < b.aspect;
}

namespace {

bool samePoint(const EnrPointAspecte& a, const EnrPointAspecte& b) {
  return a.longitude == b.longitude && a.latitude == b.latitude && a.aspect == b.aspect &&
         a.body == b.body;
}

bool validBody(signed char body) { return body >= 0 && body < kBodyCount; }

}  // namespace

bool EnrDirection::Matches(const signed char* filterBodies, signed char filterBodyCount,
                           const int* filterAspects, int filterAspectCount) const {
  if (arc == 0) return false;
  bool bodyFound = false;
  for (int i = 0; filterBodies && i < filterBodyCount && !bodyFound; ++i)
    bodyFound = filterBodies[i] == significator || filterBodies[i] == promissor;
  if (!bodyFound) return false;
  for (int i = 0; filterAspects && i < filterAspectCount; ++i)
    if (filterAspects[i] == aspect) return true;
  return false;
}

MemTabEnrPointAspecte* buildAspectedPoints(const CarteduCiel* chart, const MemTabAspects* aspects,
                                           const signed char* bodies, signed char bodyCount,
                                           const int* aspectIndexes, int aspectCount,
                                           bool withLatitude) {
  if (!chart || !aspects || !bodies || !aspectIndexes || bodyCount < 1 || aspectCount < 1)
    return nullptr;
  std::unique_ptr<MemTabEnrPointAspecte> points(new (std::nothrow) MemTabEnrPointAspecte);
  if (!points) return nullptr;
  for (int b = 0; b < bodyCount; ++b) {
    if (!validBody(bodies[b])) return nullptr;
    const BodyPosition& position = chart->movablegeoplanetpositions[bodies[b]];
    // Tested in degrees: 90 degrees converts to a little less than pi / 2.
    if (withLatitude && !(guardedFabs(position.latitude) < 90)) return nullptr;
    const long double lon = deg2rad(position.longitude);
    const long double lat = withLatitude ? deg2rad(position.latitude) : 0;
    for (int i = 0; i < aspectCount; ++i) {
      const int index = aspectIndexes[i];
      if (index < 0 || static_cast<uint32_t>(index) >= aspects->getCount()) return nullptr;
      const float angle = aspects->at(static_cast<uint32_t>(index))->angle;
      const int signs = angle == 0 || angle == 180 ? 1 : 2;
      for (int k = 0; k < signs; ++k) {
        EnrPointAspecte point;
        point.aspect = index;
        point.body = bodies[b];
        const long double signedAngle = k == 0 ? deg2rad(angle) : -deg2rad(angle);
        if (!aspectedPoint(lon, lat, signedAngle, withLatitude, &point.longitude,
                           &point.latitude) ||
            !points->append(point))
          return nullptr;
      }
    }
  }
  return points.release();
}

MemTabEnrDirection* findPrimaryDirections(
    const CarteduCiel* chart, const MemTabAspects* aspects, const signed char* bodies,
    signed char bodyCount, const int* aspectIndexes, int aspectCount,
    const signed char* filterBodies, signed char filterBodyCount, const int* filterAspects,
    int filterAspectCount, float beginAge, float endAge, bool withLatitude, bool sortByArc,
    bool useSunSpeed) {
  if (!chart || !aspects || !bodies || !aspectIndexes || aspectCount < 1 || bodyCount < 1 ||
      !(beginAge < endAge))
    return nullptr;
  const long double obliquity = obliquityOfEcliptic(&chart->birthjdet, &chart->birthjdet);
  const long double speed = chart->meanrasunspeed;
  const long double sunSpeed = useSunSpeed && speed > 0 && !isError(speed) ? speed : 0;

  int conjunction = -1, opposition = -1;
  for (uint32_t i = 0; i < aspects->getCount() && (conjunction < 0 || opposition < 0); ++i) {
    const float angle = aspects->at(i)->angle;
    if (angle == 0) conjunction = static_cast<int>(i);
    if (angle == 180) opposition = static_cast<int>(i);
  }

  std::unique_ptr<MemTabEnrPointAspecte> points(buildAspectedPoints(
      chart, aspects, bodies, bodyCount, aspectIndexes, aspectCount, withLatitude));
  if (!points) return nullptr;
  points->sort();
  const int n = static_cast<int>(points->getCount());
  std::unique_ptr<MemTabEnrDirection> directions(new (std::nothrow) MemTabEnrDirection);
  if (!directions) return nullptr;

  const long double placeLatitude = deg2rad(chart->birthplace.latitude);
  const long double siderealTime = chart->siderealtime;
  // Visits every point once from `first`, one step at a time in `step`.
  auto visit = [&](signed char body, bool converse, int first) -> bool {
    const BodyPosition& position = chart->movablegeoplanetpositions[body];
    const long double L = reduceRadians(deg2rad(position.longitude));
    const long double B = withLatitude ? deg2rad(position.latitude) : 0;
    const EnrPointAspecte& start = *points->at(static_cast<uint32_t>(first));
    int i = first;
    // At most one turn: a point that is not a number never equals the start.
    int visited = 0;
    do {
      const EnrPointAspecte& p = *points->at(static_cast<uint32_t>(i));
      long double arc;
      const bool found =
          converse ? primaryDirectionArc(p.longitude, p.latitude, L, B, siderealTime,
                                         placeLatitude, obliquity, sunSpeed, &arc)
                   : primaryDirectionArc(L, B, p.longitude, p.latitude, siderealTime,
                                         placeLatitude, obliquity, sunSpeed, &arc);
      if (found && beginAge <= arc && arc <= endAge &&
          !(converse && (p.aspect == conjunction || p.aspect == opposition))) {
        EnrDirection d;
        d.significator = body;
        d.promissor = p.body;
        d.aspect = p.aspect;
        d.converse = converse;
        d.arc = arc;
        d.date = chart->birthdatehourut + arc * 365.25L;
        if (d.Matches(filterBodies, filterBodyCount, filterAspects, filterAspectCount) &&
            !directions->append(d))
          return false;
      }
      i = converse ? (i == 0 ? n - 1 : i - 1) : (i + 1 == n ? 0 : i + 1);
    } while (++visited < n && !samePoint(*points->at(static_cast<uint32_t>(i)), start));
    return true;
  };

  // The first point beyond each body's longitude, in sorted order.
  auto startOf = [&](signed char body) {
    const long double L = reduceRadians(deg2rad(chart->movablegeoplanetpositions[body].longitude));
    for (int i = 0; i < n; ++i)
      if (points->at(static_cast<uint32_t>(i))->longitude > L) return i;
    return 0;
  };

  for (bool converse : {false, true})
    for (int b = 0; b < bodyCount; ++b) {
      const int start = startOf(bodies[b]);
      const int first = converse ? (start - 1 < 0 ? n - 1 : start - 1) : start;
      if (!visit(bodies[b], converse, first)) return nullptr;
    }
  if (sortByArc) directions->sort();
  return directions.release();
}
