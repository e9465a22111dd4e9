// House systems: the twelve cusps of a chart from the local sidereal time,
// the geographic latitude and the obliquity of the ecliptic.
//
// Angles are long doubles in radians unless said otherwise; a cusp that
// cannot be placed is MYLONGDOUBLERROR. Cusps are stored 1 to 12 at indexes
// 0 to 11, ecliptic longitudes in [0, 2 pi).
#pragma once

class mydatehour;

constexpr int kHouseCount = 12;

// House system codes; every code other than 0..4 selects HINDU.
enum HouseSystem : signed char {
  CAMPANUS = 0,
  ALCABITUS = 1,
  ABENRAGEL = 2,
  REGIOMONTANUS = 3,
  PLACIDUS = 4,
  HINDU = 5,
};

// The name of a house system ("CAMPANUS" ... "HINDU"); any code other than
// 0..4 is HINDU.
const char* houseSystemName(signed char code);

// Spherical helpers.
long double rightAscensionOfEclipticPoint(long double lambda, long double eps);
long double eclipticLongitudeOfRightAscension(long double alpha, long double eps);
long double midheavenLongitude(long double siderealTime, long double eps);
long double ascendantLongitude(long double siderealTime, long double eps, long double phi);
// Longitude where the house circle of pole h meets the ecliptic.
long double houseCircleLongitude(long double h, long double siderealTime, long double phi,
                                 long double eps);

// Each system fills all twelve cusps. CAMPANUS and PLACIDUS always return
// true; the others return false (all cusps ERROR) when the ascendant or the
// midheaven cannot be placed.
bool campanusHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                    long double eps);
bool alcabitusHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                     long double eps);
// ABENRAGEL: each intermediate cusp is where the house circle through an
// ALCABITUS division of the equator meets the ecliptic inside the cusp's own
// quadrant; ERROR where it meets it outside (far from the equator).
bool abenragelHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                     long double eps);
bool regiomontanusHouses(long double cusps[kHouseCount], long double siderealTime,
                         long double phi, long double eps);
// Each intermediate cusp is the ecliptic point whose hour angle is one or two
// thirds of its semi-arc; a cusp whose point never rises or never sets is ERROR.
bool placidusHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                    long double eps);
// Equal division in longitude of the arcs between the ascendant and the midheaven.
bool hinduHouses(long double cusps[kHouseCount], long double siderealTime, long double phi,
                 long double eps);

// The cusps of the system `code` for a latitude in degrees.
bool computeHouses(long double cusps[kHouseCount], signed char code, long double siderealTime,
                   long double latitudeDegrees, long double eps);

// Carries the cusps of date to the ecliptic and equinox of the zero date. A
// cusp that is ERROR stays ERROR, the others are carried: false when one is.
bool precessHouses(const long double movable[kHouseCount], long double fixed[kHouseCount],
                   const mydatehour& date, const mydatehour& zeroDate);
