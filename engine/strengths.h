// The six-fold strength of the seven planets and the strength of the twelve
// houses, in virupas (60 make one rupa). Each step writes one field of the
// strength records and returns true on success; the chart runs them in a
// fixed order because the war and the house lords read earlier totals.
//
// "positions" is a chart's fixed (zero-date) geocentric table, indexed by
// BodyIndex, longitudes in degrees; house cusps are radians.
#pragma once

#include "engine/vedicrecords.h"
#include "foundation/optschutes.h"

// One cell of an aspect table: the angle from the aspecting body to the
// aspected one and the aspect value it casts.
struct AspectCell {
  long double angle = 0;
  long double value = 0;
};
// Row i: the body (or cusp) aspected; column j: the planet that aspects it.
using AspectTable = AspectCell[12][12];

// reduceDegrees(a - b) folded into 0..180.
long double arcDistance(long double a, long double b);
// The aspect value of an angle in degrees, 0..60.
long double aspectValue(long double angle);

// The fall points of the settings carried to the chart's zero date; 0 for a
// planet without one.
bool computeExaltationStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions,
                               const opts_chutes& fallPoints, const mydatehour& zeroDate);
bool computeSubdivisionStrength(PlanetStrength strengths[kPlanetCount], const SubdivisionTable& subs,
                                const FriendshipTable& friendships);
bool computeMoolaStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions,
                          const FriendshipTable& friendships);
bool computeOddEvenStrength(PlanetStrength strengths[kPlanetCount], const SubdivisionTable& subs);
bool computeSignQualityStrength(PlanetStrength strengths[kPlanetCount], const SubdivisionTable& subs);
bool computeDecanateStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions);
// False when the AS or the MH is undefined.
bool computeDirectionalStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions);
// The first `count` (at most 12) bodies against each other.
bool computeAspectTable(AspectTable& table, const BodyPosition* positions, int count);
bool computeHourStrength(PlanetStrength strengths[kPlanetCount], const mydatehour& birthUT,
                         long double longitudeHours);
bool computeLunationStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions,
                             int moonQuality, int mercuryQuality);
// False for a planetary hour outside 1..24.
bool computeThirdOfDayStrength(PlanetStrength strengths[kPlanetCount], int planetaryHour);
// False as soon as a lord lies outside 0..6.
bool computeTimeLordStrength(PlanetStrength strengths[kPlanetCount], int yearLord, int monthLord,
                             int dayLord, int hourLord);
// Declinations in degrees.
bool computeDeclinationStrength(PlanetStrength strengths[kPlanetCount], const BodyRaDec* radec);
bool computeWarStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions);
// The movable heliocentric table; the Sun's geocentric longitude of date plus 180.
bool computeMotionStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* helio,
                           long double sunPlus180);
bool computeNaturalStrength(PlanetStrength strengths[kPlanetCount]);
bool computePlanetAspectStrength(PlanetStrength strengths[kPlanetCount], const AspectTable& table,
                                 int moonQuality, int mercuryQuality);
bool computeStrengthTotals(PlanetStrength strengths[kPlanetCount]);

// Cusps (radians) against the first planets; false for 13 cusps or more
// or more than 12 planets.
bool computeHouseAspectTable(AspectTable& table, const long double* cusps, int cuspCount,
                             const BodyPosition* positions, int planetCount);
// False when a cusp has no sign, whose house then holds ERROR.
bool computeHouseLordStrength(HouseStrength houses[12], const long double* cusps,
                              const PlanetStrength strengths[kPlanetCount]);
// False when a cusp is not a real longitude; that house then holds ERROR and
// the others are computed.
bool computeHouseDirectionalStrength(HouseStrength houses[12], const long double* cusps);
bool computeHouseAspectStrength(HouseStrength houses[12], const AspectTable& table, int moonQuality);
bool computeHouseTotals(HouseStrength houses[12]);
