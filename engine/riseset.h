// Searches in time that concern the Sun: a low-precision Sun, sunrise and
// sunset, the Vedic day with the planetary hour, and the solar return.
//
// Single-threaded: the library-based functions use the process-wide
// ephemeris binding.
#pragma once

#include <cstdint>
#include <functional>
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

// The bounds the scan of the Sun's height (Journee::Compute,
// noSunriseOrSunset) relies on; engine/riseset.cpp says why each holds over
// every date the program takes, -3000 to 3000, and the year its searches
// reach beyond. Degrees and days.
namespace sunscan {
// The short series' declination moves at most this much in a day,
inline constexpr long double kDeclinationSpeed = 0.42L;
// and its speed changes at most this much in a day.
inline constexpr long double kDeclinationCurvature = 0.01L;
// Its right ascension moves at least this much in a day,
inline constexpr long double kLeastRightAscensionSpeed = 0.85L;
// and its speed changes at most this much in a day.
inline constexpr long double kRightAscensionCurvature = 0.005L;
// The scan's Sun (scannedSun) follows the series within this inside a day,
inline constexpr long double kModelMargin = 0.0001L;
// and two days' scanned Suns differ by at most this at the 0h between them.
inline constexpr long double kDayJoin = 0.002L;
// Two sunrises anywhere lie at most this many days apart: the reach of the
// search for each.
inline constexpr long double kLongestSunriseGap = 370;
}  // namespace sunscan

// The Sun as the scan of the Vedic day sees it over the UT day from `day0h`
// (a 0h UT): the right ascension in [0, 2 pi) and the declination, radians,
// of the parabolas that follow lowPrecisionSun over that day, at `fraction`
// of it (0 at its 0h, 1 at the next); false for an invalid day.
bool scannedSun(long double day0h, long double fraction, long double& rightAscension, long double& declination);

// The Vedic day around a moment: the sunrise before it, the sunset of that
// day and the next sunrise.
class Journee {
 public:
  mydatehour previoussunrise;
  mydatehour sunset;
  mydatehour nextsunrise;

  // The three date-hours invalid: no Vedic day.
  void clear();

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
  // noSunriseOrSunset), and when a search fails; the three date-hours are
  // then invalid, whatever they held before.
  //
  // Each event is found at the same time whatever moment its search started
  // from, and kept to the hundredth of a second that its date-hour shows;
  // the moment is taken to the hundredth of a second too, so that a birth at
  // the sunrise as shown belongs to the day that sunrise begins.
  bool Compute(signed char& hour, const mydatehour& moment, long double longitudeHours,
               long double latitudeDegrees);
};

// Walks back from the Vedic day around the moment to the first whose
// sunrise `wanted` takes, one Vedic day at a time: from each sunrise to the
// last one before it, so that no sunrise is passed over, however long a
// polar day or night makes a Vedic day. False, with the three date-hours
// invalid, where the moment has no Vedic day (Journee::Compute) or no
// sunrise that `wanted` takes lies within `reachDays` days before it.
bool findVedicDayBack(Journee& day, const mydatehour& moment, long double longitudeHours,
                      long double latitudeDegrees, long double reachDays,
                      const std::function<bool(const mydatehour& sunrise)>& wanted);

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
// False when it is not found; where the library gave no Sun (a moment it does
// not compute), `result` holds that moment, else it is unchanged.
bool solarReturn(const mydatehour& birth, mydatehour& result, long double zeroJdET,
                 int32_t years, bool movable, signed char accuracy, const char* binaryPath);
