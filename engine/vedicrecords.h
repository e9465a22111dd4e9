// Shapes of the Vedic tables of a chart.
//
// Every 18-row table is indexed by BodyIndex; sign numbers are 0 (Aries) to
// 11 (Pisces), -1 for no sign.
#pragma once

#include <cstdint>

#include "engine/carteduciel.h"

constexpr int kPlanetCount = kPlanetStrengthCount;  // Sun to Saturn
constexpr int kSignCount = 12;
constexpr int kSubdivisionCount = 13;
constexpr int kNavamsaColumn = 4;     // the "1/9" column of the subdivision table
constexpr int kQualityColumnCount = 19;
// The quality columns: 0..17 a body taken as the ascendant, 18 the navamsa
// of the ascendant.
constexpr int kNavamsaQualityColumn = kQualityColumnCount - 1;

inline bool isBody(int body) { return body >= 0 && body < kBodyCount; }
inline bool isPlanet(int body) { return body >= 0 && body < kPlanetCount; }
inline bool isSign(int sign) { return sign >= 0 && sign < kSignCount; }

// Signs of each body in the 13 subdivisions; column 0 the sign itself,
// column 4 the navamsa.
using SubdivisionTable = int8_t[kBodyCount][kSubdivisionCount];
// Compound relationships of body i toward body j: [i][j][0] from their signs,
// [i][j][1] from their navamsa signs.
using FriendshipTable = int8_t[kBodyCount][kBodyCount][2];
// Functional quality of each body for 19 reference ascendants.
using QualityTable = int8_t[kBodyCount][kQualityColumnCount];
// Ashtakavarga bindus of each sign: per planet before and after the
// reductions, then the two sums.
using BindusTable = int8_t[kSignCount][16];
