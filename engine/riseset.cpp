#include "engine/riseset.h"

#include <cmath>

#include "engine/ephemerisbinding.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"

namespace {

constexpr int kMaxRiseSetIterations = 999;
// The altitude of the Sun's centre at its rise and set, degrees: refraction
// and the half disc below the horizon.
constexpr long double kSunEventAltitude = -0.61L;
// Days the Vedic day searches pass over where the Sun does not rise or set:
// the longest polar day or night, near the poles, lasts about half a year;
// a year and some days is enough everywhere but at the poles themselves.
constexpr int kMaxDayMoves = 370;
// One-day moves of the solar-return bracket: about half a year on each side
// is enough; a library whose Sun does not move cannot bracket at all.
constexpr int kMaxBracketDays = 400;
constexpr int kMaxBisections = 101;
constexpr long double kSolarReturnTolerance = 0.00028L;  // degrees

using EventSearch = bool (*)(mydatehour&, long double, long double);

// The cosine of the hour angle at which a body of that declination stands at
// altitude h0 at that latitude (radians): above 1 it stays below h0 the whole
// day, below -1 above it. The cosine of the latitude is never negative on
// Earth: at 90 degrees its rounding must not turn the hemisphere round. False
// where the body stands at the pole of the sky or the place at a pole exactly
// (the hour angle means nothing): `t` is then the side of h0 it stays on, as
// +infinity (below) or -infinity (above).
bool eventHourAngleCosine(long double declination, long double latitude, long double h0, long double& t) {
  const long double l = guardedCos(declination) * fabsl(guardedCos(latitude));
  const long double above = guardedSin(h0) - guardedSin(declination) * guardedSin(latitude);
  if (l == 0) {
    t = above > 0 ? HUGE_VALL : -HUGE_VALL;
    return false;
  }
  t = above / l;
  return true;
}

// Whether the Sun reaches the altitude of its rise and set on the day of
// jdUT at that latitude (degrees).
bool sunCrossesHorizon(long double jdUT, long double latitudeDegrees) {
  long double ra, dec, t;
  lowPrecisionSun(jdUT, ra, dec);
  return eventHourAngleCosine(dec, deg2rad(latitudeDegrees), deg2rad(kSunEventAltitude), t) && t >= -1 &&
         t <= 1;
}

// The event nearest the moment, as `search` finds it. Inside a polar day or
// night the search starts from the nearest day on which the Sun crosses the
// horizon, rather than hopping from day to day around the moment.
bool searchNear(mydatehour& event, const mydatehour& moment, EventSearch search, long double longitudeHours,
                long double latitudeDegrees) {
  event = moment;
  const long double jd = moment.jdUT();
  if (!sunCrossesHorizon(jd, latitudeDegrees)) {
    for (int days = 1; days <= kMaxDayMoves; ++days) {
      if (sunCrossesHorizon(jd - days, latitudeDegrees)) {
        event.setJDUT(jd - days);
        break;
      }
      if (sunCrossesHorizon(jd + days, latitudeDegrees)) {
        event.setJDUT(jd + days);
        break;
      }
    }
  }
  return search(event, longitudeHours, latitudeDegrees);
}

// Moves `event` across the moment: to the last event of its kind at or
// before the moment (back) or the first after it, searching again one day
// further each time. Days on which the Sun does not cross the horizon are
// passed over without a search, which would only come back to an event
// already seen: the last sunrise before a polar day's end lies weeks back.
bool moveAcross(mydatehour& event, const mydatehour& moment, bool back, EventSearch search,
                long double longitudeHours, long double latitudeDegrees) {
  auto across = [&](const mydatehour& e) { return back ? !(e > moment) : e > moment; };
  if (across(event)) return true;
  const long double from = event.jdUT();
  for (int days = 1; days <= kMaxDayMoves; ++days) {
    const long double jd = back ? from - days : from + days;
    if (!sunCrossesHorizon(jd, latitudeDegrees)) continue;
    mydatehour candidate;
    candidate.setJDUT(jd);
    if (!search(candidate, longitudeHours, latitudeDegrees) || !across(candidate)) continue;
    event = candidate;
    return true;
  }
  return false;
}

// The sunrise and the sunset nearest the moment; true when either lies
// within half a day of it. Otherwise the Sun stays above or below the
// horizon the whole day around the moment (a polar day or night), which
// has no Vedic day.
bool riseOrSetNear(const mydatehour& moment, long double longitudeHours, long double latitudeDegrees,
                   mydatehour& rise, mydatehour& set) {
  if (!searchNear(rise, moment, findSunrise, longitudeHours, latitudeDegrees) ||
      !searchNear(set, moment, findSunset, longitudeHours, latitudeDegrees))
    return false;
  return fabsl(rise - moment) <= 0.5L || fabsl(set - moment) <= 0.5L;
}

}  // namespace

bool lowPrecisionSun(long double jdUT, long double& rightAscension, long double& declination) {
  mydatehour d;
  d.setJDUT(jdUT);
  const long double t = (d.jdET() - 2415020) / 36525;
  const long double t2 = t * t, t3 = t2 * t;
  const long double l = deg2rad(reduceDegrees(279.69668L + 36000.76892L * t + 0.0003025L * t2));
  const long double m =
      deg2rad(reduceDegrees(358.47583L + 35999.04975L * t - 0.00015L * t2 - 0.0000033L * t3));
  const long double eps =
      deg2rad(23.452294L - 0.0130125L * t - 0.00000164L * t2 + 0.000000503L * t3);
  const long double c = deg2rad((1.91946L - 0.004789L * t - 0.000014L * t2) * guardedSin(m) +
                                (0.020094L - 0.0001L * t) * guardedSin(2 * m) +
                                0.000293L * guardedSin(3 * m));
  const long double lambda = l + c;
  declination = guardedAsin(guardedSin(eps) * guardedSin(lambda));
  rightAscension = reduceRadians(
      guardedAtan2(guardedCos(eps) * guardedSin(lambda), guardedCos(lambda)));
  return true;
}

long double meanSunRaSpeed(long double jdUT) {
  long double a0, a1, dec;
  lowPrecisionSun(jdUT, a0, dec);
  lowPrecisionSun(jdUT + 1, a1, dec);
  long double d = reduceRadians(a1 - a0);
  if (d > getPi()) d -= getTwoPi();
  return d > 0 ? d : MYLONGDOUBLERROR;
}

int riseSetStep(long double rightAscension, long double declination, long double longitude,
                long double latitude, int sign, long double& jdUT, long double& step,
                long double h0) {
  long double t;
  if (!eventHourAngleCosine(declination, latitude, h0, t)) return 0;
  if (t > 1 || t < -1) return -1;
  const long double target = rightAscension + sign * guardedAcos(t);
  long double diff = reduceRadians(target - localSiderealTime(jdUT, longitude));
  if (diff > getPi()) diff -= getTwoPi();
  step = rad2deg(diff) * (1.0L / 15) * 0.9972696L / 24;
  jdUT += step;
  return 1;
}

bool findRiseSet(mydatehour& when, bool rising, long double longitudeHours,
                 long double latitudeDegrees, SunPositionFunction position,
                 long double tolerance, long double altitudeDegrees) {
  const int sign = rising ? -1 : 1;
  const long double longitude = deg2rad(longitudeHours * 15);
  const long double latitude = deg2rad(latitudeDegrees);
  const long double h0 = deg2rad(altitudeDegrees);
  long double jd = when.jdUT();
  long double step = 0;
  for (int n = 1; n <= kMaxRiseSetIterations; ++n) {
    long double ra, dec;
    position(jd, ra, dec);
    const int r = riseSetStep(ra, dec, longitude, latitude, sign, jd, step, h0);
    if (r == 0) return false;
    if (r == -1) {
      // No rise or set that day: try the days -1, +1, -2, +2, ... around the start.
      step = (n % 2 == 1) ? -n : n;
      jd += step;
    }
    if (fabsl(step) <= tolerance) break;
  }
  when.setJDUT(jd);
  return fabsl(step) <= tolerance;
}

bool findSunrise(mydatehour& when, long double longitudeHours, long double latitudeDegrees) {
  return findRiseSet(when, true, longitudeHours, latitudeDegrees, lowPrecisionSun, 0.00069L,
                     kSunEventAltitude);
}

bool findSunset(mydatehour& when, long double longitudeHours, long double latitudeDegrees) {
  return findRiseSet(when, false, longitudeHours, latitudeDegrees, lowPrecisionSun, 0.00069L,
                     kSunEventAltitude);
}

bool Journee::Compute(signed char& hour, const mydatehour& moment, long double longitudeHours,
                      long double latitudeDegrees) {
  hour = -1;
  mydatehour rise, set;
  if (!riseOrSetNear(moment, longitudeHours, latitudeDegrees, rise, set)) return false;
  mydatehour previousRise = rise, nextRise = rise;
  if (!moveAcross(previousRise, moment, true, findSunrise, longitudeHours, latitudeDegrees) ||
      !moveAcross(nextRise, moment, false, findSunrise, longitudeHours, latitudeDegrees)) {
    return false;
  }
  previoussunrise = previousRise;
  nextsunrise = nextRise;
  if (!(previousRise < nextRise)) return false;
  // The day's sunset: the first after the moment when it comes before the
  // next sunrise, else the last before the moment. Only what is needed is
  // sought: the first day of light after the polar night has no sunset
  // before its sunrise, and a birth in that day needs none.
  auto within = [&](const mydatehour& event) { return previousRise < event && event < nextRise; };
  mydatehour nextSet = set, previousSet = set;
  if (moveAcross(nextSet, moment, false, findSunset, longitudeHours, latitudeDegrees) && within(nextSet)) {
    sunset = nextSet;
  } else if (moveAcross(previousSet, moment, true, findSunset, longitudeHours, latitudeDegrees) &&
             within(previousSet)) {
    sunset = previousSet;
  } else {
    return false;
  }
  long double number;
  if (moment > sunset) {
    const long double night = nextsunrise - sunset;
    if (night == 0) return false;
    number = floorl((moment - sunset) / night * 12) + 13;
  } else {
    const long double day = sunset - previoussunrise;
    if (day == 0) return false;
    number = floorl((moment - previoussunrise) / day * 12) + 1;
  }
  if (!(number >= 1 && number <= 24)) return false;
  hour = static_cast<signed char>(number);
  return true;
}

std::string noSunriseOrSunset(const mydatehour& moment, long double longitudeHours, long double latitudeDegrees) {
  if (!moment.isValid()) return {};
  mydatehour rise, set;
  if (riseOrSetNear(moment, longitudeHours, latitudeDegrees, rise, set)) return {};
  // Which side of the horizon it stays on: its height at the moment.
  long double ra, dec;
  lowPrecisionSun(moment.jdUT(), ra, dec);
  const long double latitude = deg2rad(latitudeDegrees);
  const long double hourAngle = localSiderealTime(moment.jdUT(), deg2rad(longitudeHours * 15)) - ra;
  const long double height = guardedSin(latitude) * guardedSin(dec) +
                             fabsl(guardedCos(latitude)) * guardedCos(dec) * guardedCos(hourAngle);
  if (height < guardedSin(deg2rad(kSunEventAltitude)))
    return "no sunrise: the Sun stays below the horizon (polar night)";
  return "no sunset: the Sun stays above the horizon (midnight sun)";
}

long double sunGeocentricLongitude(long double jdET, long double zeroJdET, bool movable) {
  double longitude = 0, latitude = 0, distance = 0;
  uint8_t retrograde = 0;
  char error[255];
  const double jd = static_cast<double>(jdET);
  const double equinox = movable ? jd : static_cast<double>(zeroJdET);
  if (!bindGetPlanetGeoEclipticPosition(jd, equinox, "SUN", &longitude, &latitude, &distance,
                                        &retrograde, error, sizeof error)) {
    return MYLONGDOUBLERROR;
  }
  if (isError(longitude)) return MYLONGDOUBLERROR;
  return reduceDegrees(rad2deg(longitude));
}

bool solarReturn(const mydatehour& birth, mydatehour& result, long double zeroJdET,
                 int32_t years, bool movable, signed char accuracy, const char* binaryPath) {
  if (!birth.isValid()) return false;
  selectEphemeris(accuracy, binaryPath);
  auto f = [&](long double jd) { return sunGeocentricLongitude(jd, zeroJdET, movable); };
  long double e = birth.jdET();
  const long double s = f(e);
  if (isError(s)) return false;
  e = e + years * 365.25L;
  const long double g = f(e);
  if (isError(g)) return false;
  long double found = e;
  if (g != s) {
    // Bracket: the Sun behind the birth longitude at lo, ahead of it at hi.
    long double lo = e, hi = e, gLo = g, gHi = g;
    for (int days = 0; reduceDegrees(gLo - s) < 180; ++days) {
      if (days == kMaxBracketDays) return false;
      lo -= 1;
      gLo = f(lo);
      if (isError(gLo)) return false;
    }
    for (int days = 0; reduceDegrees(s - gHi) < 180; ++days) {
      if (days == kMaxBracketDays) return false;
      hi += 1;
      gHi = f(hi);
      if (isError(gHi)) return false;
    }
    for (int i = 0; i < kMaxBisections; ++i) {
      found = (lo + hi) * 0.5L;
      const long double fm = f(found);
      if (isError(fm)) return false;
      const long double d = reduceDegrees(fm - s);
      if (d < kSolarReturnTolerance || d > 360 - kSolarReturnTolerance) break;
      if (d >= 180) {
        lo = found;
      } else {
        hi = found;
      }
    }
  }
  result.setJDET(found);
  return true;
}
