#include "engine/houses.h"

#include <algorithm>
#include <cmath>

#include "foundation/mydatehour.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"
#include "platform/strings.h"

namespace {

bool allValid(long double a, long double b, long double c) {
  return isValid(a) && isValid(b) && isValid(c);
}

long double opposite(long double c) {
  return isError(c) ? MYLONGDOUBLERROR : reduceRadians(c + getPi());
}

void clearCusps(long double cusps[kHouseCount]) {
  for (int i = 0; i < kHouseCount; ++i) cusps[i] = MYLONGDOUBLERROR;
}

// Cusps 1, 7, 10 and 4.
void placeAngles(long double cusps[kHouseCount], long double r, long double phi,
                 long double eps) {
  cusps[0] = ascendantLongitude(r, eps, phi);
  cusps[6] = opposite(cusps[0]);
  cusps[9] = midheavenLongitude(r, eps);
  cusps[3] = opposite(cusps[9]);
}

// Writes intermediate cusp `house` (12, 11, 9 or 8) and its opposite. With
// `correct`, a cusp more than half a circle behind the ascendant is turned round.
void placeIntermediate(long double cusps[kHouseCount], int house, long double c, bool correct) {
  const long double pi = getPi();
  if (correct && !isError(c) && !isError(cusps[0]) && reduceRadians(cusps[0] - c) > pi) {
    c = reduceRadians(c + pi);
  }
  cusps[house - 1] = c;
  cusps[(house + 5) % kHouseCount] = opposite(c);
}

// Pole of the house circle through the equator point of right ascension x.
long double poleOfDivision(long double x, long double r, long double phi) {
  const long double pi = getPi();
  const long double a = guardedCos(x - r) * guardedCos(phi);
  const long double b = guardedSin(x - r);
  if (isError(a) || isError(b)) return MYLONGDOUBLERROR;
  if (b == 0) return a != 0 ? pi * 0.5L : MYLONGDOUBLERROR;
  long double p = reduceRadians(guardedAtan(a / b));
  if (p > pi) p = reduceRadians(p + pi);
  return p;
}

// The ascendant and midheaven frame shared by ALCABITUS, ABENRAGEL,
// REGIOMONTANUS and HINDU: false (all ERROR) when either is missing.
bool placeAnglesOrFail(long double cusps[kHouseCount], long double r, long double phi,
                       long double eps) {
  clearCusps(cusps);
  placeAngles(cusps, r, phi, eps);
  if (isError(cusps[0]) || isError(cusps[9])) {
    clearCusps(cusps);
    return false;
  }
  return true;
}

// Division points in right ascension of the quadrants, for cusps 12, 11, 9, 8:
// thirds of the arcs from the midheaven to the ascendant and from the
// descendant to the midheaven.
void alcabitusDivisions(const long double cusps[kHouseCount], long double r, long double eps,
                        long double x[4]) {
  const long double pi = getPi();
  const long double a = rightAscensionOfEclipticPoint(cusps[0], eps);
  const long double d1 = reduceRadians(a - r) / 3;
  const long double d2 = reduceRadians(r - (pi + a)) / 3;
  x[0] = a - d1;
  x[1] = a - 2 * d1;
  x[2] = r - d2;
  x[3] = r - 2 * d2;
}

const int kIntermediate[4] = {12, 11, 9, 8};

// Cusps 12, 11, 9, 8 on the house circles through the equator points of
// right ascension x (REGIOMONTANUS).
void placeOnDivisionCircles(long double cusps[kHouseCount], const long double x[4],
                            long double r, long double phi, long double eps) {
  for (int i = 0; i < 4; ++i) {
    const long double p = poleOfDivision(x[i], r, phi);
    placeIntermediate(cusps, kIntermediate[i], houseCircleLongitude(p, r, phi, eps), true);
  }
}

// Whether c lies on the arc of the ecliptic from `from` forward to `to`, ends included.
bool onArc(long double c, long double from, long double to) {
  return reduceRadians(c - from) <= reduceRadians(to - from);
}

// Writes intermediate cusp `house` (12, 11, 9 or 8) and its opposite, taking
// of the two points where its house circle meets the ecliptic (c and c + pi)
// the one inside the cusp's own quadrant: from the midheaven to the ascendant
// for 12 and 11, from the descendant to the midheaven for 9 and 8. Where the
// circle meets the ecliptic outside that quadrant (far from the equator the
// division point can lie below the horizon) the cusp is ERROR; where both
// points lie inside it, the one less than half a circle behind the ascendant.
void placeInQuadrant(long double cusps[kHouseCount], int house, long double c) {
  if (!isError(c)) {
    const long double from = house > 10 ? cusps[9] : cusps[6];
    const long double to = house > 10 ? cusps[0] : cusps[9];
    const long double other = opposite(c);
    const bool inside = onArc(c, from, to), otherInside = onArc(other, from, to);
    if (!inside && !otherInside) {
      c = MYLONGDOUBLERROR;
    } else if (inside != otherInside) {
      c = inside ? c : other;
    } else {
      placeIntermediate(cusps, house, c, true);
      return;
    }
  }
  placeIntermediate(cusps, house, c, false);
}

// Diurnal semi-arc of the ecliptic point of right ascension `ra`. `exists` is
// false for a point that never rises or never sets; the semi-arc is then
// clamped to 0 or pi.
long double semiArc(long double ra, long double tanPhi, long double eps, bool& exists) {
  const long double lambda = eclipticLongitudeOfRightAscension(ra, eps);
  const long double sinDec = guardedSin(eps) * guardedSin(lambda);
  const long double cosDec = sqrtl(1 - sinDec * sinDec);
  long double x = -tanPhi * sinDec / cosDec;
  exists = x >= -1 && x <= 1;
  if (x > 1) x = 1;
  if (x < -1) x = -1;
  return guardedAcos(x);
}

// Right ascension of the point whose hour angle east of the meridian is
// `fraction` of its diurnal semi-arc (negative fractions: west of it).
long double placidusRightAscension(long double r, long double tanPhi, long double eps,
                                   long double fraction) {
  const long double tolerance = 1e-10L;
  bool exists = true;
  // Fixed point from the equator's semi-arc: the classic iteration.
  long double ra = r + fraction * getPi() * 0.5L;
  for (int i = 0; i < 100; ++i) {
    const long double next = r + fraction * semiArc(ra, tanPhi, eps, exists);
    const bool done = fabsl(next - ra) < tolerance;
    ra = next;
    if (done) return exists ? ra : MYLONGDOUBLERROR;
  }
  // Near the polar circles the fixed point may not contract: bisect
  // g(ra) = ra - r - fraction x semi-arc, which changes sign between the
  // meridian and the point half a circle away.
  long double lo = r;
  long double hi = r + fraction * getPi();
  const long double gLo = lo - r - fraction * semiArc(lo, tanPhi, eps, exists);
  while (fabsl(hi - lo) > tolerance) {
    const long double mid = (lo + hi) * 0.5L;
    const long double g = mid - r - fraction * semiArc(mid, tanPhi, eps, exists);
    if ((g < 0) == (gLo < 0)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  ra = (lo + hi) * 0.5L;
  semiArc(ra, tanPhi, eps, exists);
  return exists ? ra : MYLONGDOUBLERROR;
}

// The equation of a Placidus cusp: the point of the ecliptic whose hour
// angle east of the meridian is `fraction` of its diurnal semi-arc.
struct PlacidusEquation {
  long double siderealTime, tanPhi, eps, fraction;

  // How far the point of right ascension `ra` is from solving it, radians;
  // `exists` false for a point that never rises or never sets.
  long double residual(long double ra, bool& exists) const {
    long double east = reduceRadians(ra - siderealTime);
    if (east > getPi()) east -= getTwoPi();
    return east - fraction * semiArc(ra, tanPhi, eps, exists);
  }
};

// Within this, in radians, a point solves its cusp's equation.
constexpr long double kPlacidusResidual = 1e-9L;

// Whether the ecliptic point `lambda` solves the equation and lies in the
// quadrant of cusp `house` (from the midheaven to the ascendant for 12 and
// 11, from the descendant to the midheaven for 9 and 8; without an
// ascendant the equation alone decides).
bool solvesInQuadrant(const long double cusps[kHouseCount], int house, const PlacidusEquation& equation,
                      long double lambda) {
  if (isError(lambda)) return false;
  bool exists = true;
  const long double r = equation.residual(rightAscensionOfEclipticPoint(lambda, equation.eps), exists);
  if (!exists || !(fabsl(r) <= kPlacidusResidual)) return false;
  if (isError(cusps[0]) || isError(cusps[9])) return true;
  return house > 10 ? onArc(lambda, cusps[9], cusps[0]) : onArc(lambda, cusps[6], cusps[9]);
}

// Intermediate cusp `house` of PLACIDUS: the point the classic search finds
// when it lies in the cusp's quadrant; else a root sought along the part of
// that quadrant the equation allows (far from the equator the classic
// search may settle outside it); ERROR when the quadrant holds none.
long double placidusCusp(const long double cusps[kHouseCount], int house, const PlacidusEquation& equation) {
  const long double pi = getPi(), r = equation.siderealTime, f = equation.fraction;
  const long double ra = placidusRightAscension(r, equation.tanPhi, equation.eps, f);
  const long double first = isError(ra) ? MYLONGDOUBLERROR : eclipticLongitudeOfRightAscension(ra, equation.eps);
  if (solvesInQuadrant(cusps, house, equation, first)) return first;
  // The hour angle lies between the meridian and f x pi; the quadrant, in
  // right ascension, between the meridian and the ascendant (or descendant).
  long double span = fabsl(f) * pi;
  if (isValid(cusps[0])) {
    const long double end = rightAscensionOfEclipticPoint(f > 0 ? cusps[0] : cusps[6], equation.eps);
    span = std::min(span, f > 0 ? reduceRadians(end - r) : reduceRadians(r - end));
  }
  const long double direction = f > 0 ? 1 : -1;
  constexpr int kSteps = 512;
  bool exists = true;
  long double a = r, ga = equation.residual(a, exists);
  for (int step = 1; step <= kSteps; ++step) {
    long double b = r + direction * span * step / kSteps;
    const long double gb = equation.residual(b, exists);
    if ((ga <= 0) != (gb <= 0)) {
      long double lo = a, hi = b;
      const bool loNegative = ga <= 0;
      for (int i = 0; i < 200 && fabsl(hi - lo) > 1e-15L; ++i) {
        const long double mid = (lo + hi) * 0.5L;
        if ((equation.residual(mid, exists) <= 0) == loNegative) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      const long double lambda = eclipticLongitudeOfRightAscension(reduceRadians((lo + hi) * 0.5L), equation.eps);
      if (solvesInQuadrant(cusps, house, equation, lambda)) return lambda;
    }
    a = b;
    ga = gb;
  }
  return MYLONGDOUBLERROR;
}

}  // namespace

const char* houseSystemName(signed char code) {
  constexpr int kFirstName = 3225;  // CAMPANUS
  const int system = code >= CAMPANUS && code <= PLACIDUS ? code : static_cast<int>(HINDU);
  return stringTableText(kFirstName + system);
}

long double rightAscensionOfEclipticPoint(long double lambda, long double eps) {
  if (isError(lambda) || isError(eps)) return MYLONGDOUBLERROR;
  return reduceRadians(
      guardedAtan2(guardedSin(lambda) * guardedCos(eps), guardedCos(lambda)));
}

long double eclipticLongitudeOfRightAscension(long double alpha, long double eps) {
  if (isError(alpha) || isError(eps)) return MYLONGDOUBLERROR;
  return reduceRadians(guardedAtan2(guardedSin(alpha), guardedCos(alpha) * guardedCos(eps)));
}

long double midheavenLongitude(long double siderealTime, long double eps) {
  return eclipticLongitudeOfRightAscension(siderealTime, eps);
}

long double ascendantLongitude(long double siderealTime, long double eps, long double phi) {
  if (!allValid(siderealTime, eps, phi)) return MYLONGDOUBLERROR;
  const long double pi = getPi();
  const long double tanPhi = std::tan(static_cast<double>(phi));
  const long double cosR = guardedCos(siderealTime);
  const long double d = guardedSin(siderealTime) * guardedCos(eps) + tanPhi * guardedSin(eps);
  long double l;
  if (d == 0) {
    // The ascendant is a quarter circle from the equinox point on the
    // horizon; undefined only when the ecliptic lies in the horizon.
    if (cosR == 0) return MYLONGDOUBLERROR;
    l = pi * 0.5L;
  } else {
    l = guardedAtan(-cosR / d);
  }
  if (reduceRadians(l - siderealTime) > pi) l = l + pi;
  return reduceRadians(l);
}

long double houseCircleLongitude(long double h, long double siderealTime, long double phi,
                                 long double eps) {
  if (!allValid(siderealTime, phi, eps) || !isValid(h)) return MYLONGDOUBLERROR;
  const long double sinH = guardedSin(h), cosH = guardedCos(h);
  const long double sinR = guardedSin(siderealTime), cosR = guardedCos(siderealTime);
  const long double sinPhi = guardedSin(phi), cosPhi = guardedCos(phi);
  const long double sinEps = guardedSin(eps), cosEps = guardedCos(eps);
  const long double n = sinH * sinR + cosH * cosR * cosPhi;
  const long double d = -sinH * cosR * cosEps + cosH * sinR * cosEps * cosPhi + cosH * sinEps * sinPhi;
  if (d != 0) return reduceRadians(std::atan(static_cast<double>(-n / d)));
  if (n != 0) return getPi() * 0.5L;
  return MYLONGDOUBLERROR;
}

bool campanusHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                    long double eps) {
  const long double pi = getPi();
  placeAngles(cusps, siderealTime, phi, eps);
  const long double poles[4] = {pi / 6, pi / 3, 2 * pi / 3, 5 * pi / 6};
  for (int i = 0; i < 4; ++i) {
    placeIntermediate(cusps, kIntermediate[i],
                      houseCircleLongitude(poles[i], siderealTime, phi, eps), true);
  }
  return true;
}

bool alcabitusHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                     long double eps) {
  if (!placeAnglesOrFail(cusps, siderealTime, phi, eps)) return false;
  long double x[4];
  alcabitusDivisions(cusps, siderealTime, eps, x);
  for (int i = 0; i < 4; ++i) {
    placeIntermediate(cusps, kIntermediate[i],
                      eclipticLongitudeOfRightAscension(reduceRadians(x[i]), eps), false);
  }
  return true;
}

bool abenragelHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                     long double eps) {
  if (!placeAnglesOrFail(cusps, siderealTime, phi, eps)) return false;
  long double x[4];
  alcabitusDivisions(cusps, siderealTime, eps, x);
  for (int i = 0; i < 4; ++i) {
    const long double p = poleOfDivision(x[i], siderealTime, phi);
    placeInQuadrant(cusps, kIntermediate[i], houseCircleLongitude(p, siderealTime, phi, eps));
  }
  return true;
}

bool regiomontanusHouses(long double cusps[kHouseCount], long double siderealTime,
                         long double phi, long double eps) {
  if (!placeAnglesOrFail(cusps, siderealTime, phi, eps)) return false;
  const long double pi = getPi();
  const long double x[4] = {siderealTime + pi / 3, siderealTime + pi / 6, siderealTime - pi / 6,
                            siderealTime - pi / 3};
  placeOnDivisionCircles(cusps, x, siderealTime, phi, eps);
  return true;
}

bool placidusHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                    long double eps) {
  placeAngles(cusps, siderealTime, phi, eps);
  // Hour angles east of the meridian as fractions of the diurnal semi-arc.
  const long double fractions[4] = {2.0L / 3, 1.0L / 3, -1.0L / 3, -2.0L / 3};
  const bool valid = allValid(siderealTime, phi, eps);
  const long double tanPhi = valid ? tanl(phi) : MYLONGDOUBLERROR;
  for (int i = 0; i < 4; ++i) {
    long double c = MYLONGDOUBLERROR;
    if (valid) {
      const PlacidusEquation equation{siderealTime, tanPhi, eps, fractions[i]};
      c = placidusCusp(cusps, kIntermediate[i], equation);
    }
    // A cusp is a root in its own quadrant, or ERROR: never turned round.
    placeIntermediate(cusps, kIntermediate[i], c, false);
  }
  return true;
}

bool hinduHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                 long double eps) {
  if (!placeAnglesOrFail(cusps, siderealTime, phi, eps)) return false;
  const long double pi = getPi();
  const long double asc = cusps[0], mc = cusps[9];
  const long double q1 = reduceRadians(asc - mc) / 3;
  const long double q2 = reduceRadians(mc - asc - pi) / 3;
  const long double c[4] = {reduceRadians(asc - q1), reduceRadians(asc - 2 * q1),
                            reduceRadians(mc - q2), reduceRadians(mc - 2 * q2)};
  for (int i = 0; i < 4; ++i) placeIntermediate(cusps, kIntermediate[i], c[i], true);
  return true;
}

bool computeHouses(long double cusps[kHouseCount], signed char code, long double siderealTime,
                   long double latitudeDegrees, long double eps) {
  const long double phi = deg2rad(latitudeDegrees);
  switch (code) {
    case CAMPANUS: return campanusHouses(cusps, siderealTime, phi, eps);
    case ALCABITUS: return alcabitusHouses(cusps, siderealTime, phi, eps);
    case ABENRAGEL: return abenragelHouses(cusps, siderealTime, phi, eps);
    case REGIOMONTANUS: return regiomontanusHouses(cusps, siderealTime, phi, eps);
    case PLACIDUS: return placidusHouses(cusps, siderealTime, phi, eps);
    default: return hinduHouses(cusps, siderealTime, phi, eps);
  }
}

bool precessHouses(const long double movable[kHouseCount], long double fixed[kHouseCount],
                   const mydatehour& date, const mydatehour& zeroDate) {
  const long double jd1 = date.jdET(), jd2 = zeroDate.jdET();
  long double node, inclination, general;
  eclipticPrecessionAngles(&jd1, &jd2, &node, &inclination, &general);
  const long double latitude = 0, distance = 1;
  bool all = true;
  for (int i = 0; i < kHouseCount; ++i) {
    if (isError(movable[i])) {
      fixed[i] = MYLONGDOUBLERROR;
      all = false;
      continue;
    }
    long double longitude, outLatitude, outDistance;
    precessEcliptic(&jd1, &jd2, &movable[i], &latitude, &distance, &longitude, &outLatitude,
                    &outDistance, &node, &inclination, &general);
    fixed[i] = isError(longitude) ? MYLONGDOUBLERROR : reduceRadians(longitude);
  }
  return all;
}
