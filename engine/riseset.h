// Searches in time that concern the Sun: a low-precision Sun, sunrise and
// sunset, the Vedic day with the planetary hour, and the solar return.
//
// Single-threaded: the library-based functions use the process-wide
// ephemeris binding.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/mydatehour.h"

// Right ascension in [0, 2 pi) and declination of the Sun, radians, at a
// Julian day in UT, from a short series (no nutation, no aberration).
bool lowPrecisionSun(long double jdUT, long double& rightAscension, long double& declination);
// The Sun's motion in right ascension over the day after jdUT, radians per
// day (the change of right ascension taken the short way round, so that the
// day on which it passes 0 has its speed too).
long double meanSunRaSpeed(long double jdUT);

// A position function of the form of lowPrecisionSun.
using SunPositionFunction = bool (*)(long double jdUT, long double& rightAscension,
                                     long double& declination);

// One correction of a rise (sign -1) or set (sign +1) estimate jdUT towards
// altitude h0; angles in radians, longitude East positive. 1 done, 0 a zero
// denominator, -1 the body does not reach h0 that day.
int riseSetStep(long double rightAscension, long double declination, long double longitude,
                long double latitude, int sign, long double& jdUT, long double& step,
                long double h0);
// The rise or set nearest the date-hour, written back into it. Longitude in
// hours (East positive), latitude and altitude in degrees, tolerance in days.
bool findRiseSet(mydatehour& when, bool rising, long double longitudeHours,
                 long double latitudeDegrees, SunPositionFunction position,
                 long double tolerance, long double altitudeDegrees);
bool findSunrise(mydatehour& when, long double longitudeHours, long double latitudeDegrees);
bool findSunset(mydatehour& when, long double longitudeHours, long double latitudeDegrees);

// The Vedic day around a moment: the sunrise before it, the sunset of that
// day and the next sunrise.
class Journee {
 public:
  mydatehour previoussunrise;
  mydatehour sunset;
  mydatehour nextsunrise;

  // Fills the three events around the moment and the number 1..24 of the
  // planetary hour in which it falls (-1 until that succeeds): the last
  // sunrise at or before the moment and the first after it, the nearest of
  // their kind however far a polar day or night puts them (up to about half
  // a year near the poles, a year at the poles), and the sunset between
  // them. The events are those of the short-series Sun (lowPrecisionSun) at
  // its centre at -0.61 degree, found by a scan of its height, so that
  // days and nights of minutes at the edges of a polar day or night are
  // not passed over. False where the Sun neither rises nor sets within half
  // a day of the moment (it stays up or down the whole day: see
  // noSunriseOrSunset), and when a search fails.
  bool Compute(signed char& hour, const mydatehour& moment, long double longitudeHours,
               long double latitudeDegrees);
};

// Why there is no Vedic day around the moment at that place, in words,
// where the Sun neither rises nor sets within half a day of the moment (by
// the same scan as Journee::Compute): it stays below the horizon (polar
// night) or above it (midnight sun) the whole day. Empty where it rises or
// sets in that day, however far the Vedic day's other events lie.
std::string noSunriseOrSunset(const mydatehour& moment, long double longitudeHours, long double latitudeDegrees);

// The Sun's geocentric longitude from the loaded library, degrees in
// [0, 360), of date (movable) or referred to the zero date; ERROR on failure.
long double sunGeocentricLongitude(long double jdET, long double zeroJdET, bool movable);

// The moment, `years` years after the birth, at which the Sun comes back to
// its birth longitude. The library of the accuracy code is selected first.
bool solarReturn(const mydatehour& birth, mydatehour& result, long double zeroJdET,
                 int32_t years, bool movable, signed char accuracy, const char* binaryPath);
