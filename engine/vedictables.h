// Fixed tables and small pure functions of the Vedic techniques: sign rulers,
// weekday lords, the thirteen subdivisions of a sign, natural and compound
// relationships, dignities, house lords and the house of a longitude.
//
// Longitudes are degrees; house cusps are radians. No state, no allocation.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/vedicrecords.h"

// Any integer brought into 0..11.
int normalizeSign(int n);

// Whether a longitude names a place on the circle: a finite number (not
// ERROR or NA) small enough for its sign to be counted.
bool isUsableLongitude(long double longitude);

// What a chart's Vedic tables may be read for: the one rule of the listing,
// the ashtakavarga list and drawing, and the scripts. The tables are made
// from the fixed geocentric places and the fixed cusps; a place the chart
// lacks (ERROR or NA: a date outside the ephemeris, Gulika and Mandi in a
// polar night, a cusp the house system cannot place far from the equator, an
// old file) makes nothing of it known. The lords of time need the Vedic day.
struct KnownPlaces {
  bool body[kBodyCount] = {};
  // The seven planets' places, which every strength, bindu and natural
  // quality (hence every quality) is made from.
  bool planets = false;
  // Whether each fixed cusp has a place (a sign can be counted from it), and
  // whether every one of the twelve has: the ascendant's column of the
  // qualities takes the lords of the houses from them.
  bool cusp[kHouseCount] = {};
  bool cusps = false;
  // Whether the chart has its Vedic day: the sunrise before the birth opens
  // it, and the lords of the year, month, day and hour are counted from it
  // (none in a polar night or the midnight sun).
  bool vedicDay = false;
  // The bodies in a sign they rule (rasi): their quality is 1 in every
  // column but the navamsa's, whatever the houses.
  bool inOwnSign[kBodyCount] = {};

  // The signs of two bodies: their subdivisions, relationships and Hindu aspects.
  bool pair(int a, int b) const { return isBody(a) && isBody(b) && body[a] && body[b]; }
  // The quality of body v for reference column j (18: the navamsa of the
  // ascendant): 0 when known, 1 when the row lacks its place (or the
  // planets'), 2 when the column lacks the place it refers to. A cusp
  // without a place has no lord: in the ascendant's column (7) the quality
  // of a body that may rule a house (rulesASign) is then not known, unless
  // the body is in its own sign.
  int qualityGap(int v, int j) const;
  bool quality(int v, int j) const { return qualityGap(v, j) == 0; }
  // The columns whose quality of body v is not known: bit j for column j.
  uint32_t unknownQualityColumns(int v) const;
  // The quality of body b's aspect on body a for column j: 0 when known, else
  // the first (1-based) of a, b and j whose place is lacking.
  int aspectQualityGap(int a, int b, int j) const;
  bool aspectQuality(int a, int b, int j) const { return aspectQualityGap(a, b, j) == 0; }
  // The bindus and the house strengths count the ascendant with the planets.
  bool withAscendant() const { return planets && body[AS]; }
};
KnownPlaces knownPlaces(const CarteduCiel& chart);

// The integer part of longitude / 30, written to `sign` and returned; -1 for
// a longitude that is not a finite number (ERROR, NA) or too large to be one.
int8_t signOfLongitude(long double longitude, int8_t& sign);

// The sign of a house cusp given in radians; -1 for an undefined cusp.
int8_t signOfCusp(long double cuspRadians);

// The sign of a longitude in the subdivision of column 0..12 ("1/1", "1/2",
// "1/3", "1/7", "1/9", "1/12", "1/30", "1/4", "1/5", "1/10", "1/11", "1/16",
// "1/60"); -1 for another column or a longitude that is not a finite number.
int8_t subdivisionSign(int column, long double longitude);

// Fills `subs` from the first `count` longitudes (every other cell -1).
// False when count lies outside 0..18 or the longitudes are missing.
bool computeSubdivisionSigns(SubdivisionTable& subs, const BodyPosition* positions, int count);
// Natural plus temporal relationships of every pair of bodies. Always true.
bool computeFriendships(FriendshipTable& friendships, const SubdivisionTable& subs);
// The natural relationship of body `from` toward body `to`: 1 friend, 0
// neutral, -1 enemy, 4 itself, 99 none (also for a body outside 0..17).
int8_t naturalRelationship(int from, int to);

// Body code of the rank-th (0..2) ruler of a sign; -1 for none.
int8_t rulerOfSign(int sign, int rank);
// Whether a body is a ruler (of any rank) of some sign, hence may be the lord
// of a house.
bool rulesASign(int body);
// True when the body is a ruler of its sign (column 0..17) or of its navamsa
// sign (column 18).
bool occupiesOwnSign(int body, int column, const SubdivisionTable* subs);
// Lord of weekday 0 (Sunday) .. 6 (Saturday); -1 for another.
int8_t weekdayLord(int weekday);
// In rupas: planets 0..6 their table value, bodies 7..15 0, else -1.
long double minimumShadbala(int planet);
// In virupas, the worth of a compound relationship (3 the body itself).
long double relationshipDignity(int relationship);

// Character of a sign's glyph in the symbol font; '?' for no sign.
int signGlyphChar(int sign);
// Copies the subdivision's name ("1/1", "1/2", ...; "?" for another index),
// at most size - 1 characters.
void subdivisionName(int index, char* buffer, int size);
// Bit `body` of a body-selection mask, for bodies 0..14.
bool isBodySelected(int body, uint32_t mask);
// String-table ids of the labels of a relationship and of an aspect quality.
int relationshipLabelId(int relationship);
int aspectQualityLabelId(int quality);
// The mean of count qualities classed -2..2; 0 for no values.
int8_t meanQualityClass(const int8_t* values, int count);
// The average of a body's row of qualities as the listings show it: the
// class of the mean of its 19 columns, or none (NA) when a column is not
// known (bit j of `unknownColumns` for column j).
std::optional<int8_t> rowMeanQualityClass(const int8_t* row, uint32_t unknownColumns);

// Rank-th ruler of the sign on the first cusp of house 1..12 among twelve
// cusps in radians (houses counted against the signs when `opposite`); -1
// for another house or an undefined cusp.
int8_t lordOfHouseAmongCusps(int house, int rank, bool opposite, const long double cusps[12]);
// The house 1..12 among twelve cusps in radians that holds a longitude in
// degrees: cusps as house starts or, with `centres`, as their middles. False
// and -1 when no house holds it (always for an undefined longitude).
bool houseOfLongitudeAmongCusps(long double longitude, const long double cusps[12], int8_t& house,
                                bool opposite, bool centres);

// The same on a chart (null: false, -1).
// The retrograde flag of body 0..17 in the movable geocentric table.
bool isPlanetRetrograde(int body, const CarteduCiel* chart);
// Rank-th ruler of the sign on the first cusp of house 1..12, from the fixed
// (zero-date) or the movable cusps.
int8_t lordOfFixedHouse(int house, int rank, bool opposite, const CarteduCiel* chart);
int8_t lordOfMovableHouse(int house, int rank, bool opposite, const CarteduCiel* chart);
// The house of a longitude in degrees among the fixed or the movable cusps.
bool houseOfLongitude(long double longitude, const CarteduCiel* chart, int8_t& house, bool opposite,
                      bool centres, bool fixed);
// The house of body 0..17's fixed geocentric longitude among the fixed cusps.
bool houseOfBody(int body, const CarteduCiel* chart, int8_t& house, bool opposite, bool centres);
