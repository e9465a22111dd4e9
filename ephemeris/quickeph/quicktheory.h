// Low-accuracy theory: the low-precision formulae of Van Flandern and
// Pulkkinen (1979). Heliocentric positions of the planets Mercury to Pluto and
// of the Earth, the geocentric Moon and the mean lunar node, all referred to
// the mean ecliptic and equinox of the date. Every routine takes the Julian
// day (dynamical time) itself.
#pragma once

// Body numbers served by quickBodyPosition (the library's body list).
enum QuickBody : unsigned {
  kQuickMercury = 2,
  kQuickVenus = 3,
  kQuickMars = 4,
  kQuickJupiter = 5,
  kQuickSaturn = 6,
  kQuickUranus = 7,
  kQuickNeptune = 8,
  kQuickPluto = 9,
  kQuickEarth = 12,
};

// Heliocentric longitude, latitude (radians), radius (AU) and their rates per
// day. False, with the six outputs MYLONGDOUBLERROR, for a body not served.
bool quickBodyPosition(unsigned index, long double jd, long double* L, long double* B,
                       long double* R, long double* dL, long double* dB, long double* dR);

// One routine per body behind quickBodyPosition (same outputs).
void quickEarth(long double jd, long double* L, long double* B, long double* R, long double* dL,
                long double* dB, long double* dR);
void quickMercury(long double jd, long double* L, long double* B, long double* R, long double* dL,
                  long double* dB, long double* dR);
void quickVenus(long double jd, long double* L, long double* B, long double* R, long double* dL,
                long double* dB, long double* dR);
void quickMars(long double jd, long double* L, long double* B, long double* R, long double* dL,
               long double* dB, long double* dR);
void quickJupiter(long double jd, long double* L, long double* B, long double* R, long double* dL,
                  long double* dB, long double* dR);
void quickSaturn(long double jd, long double* L, long double* B, long double* R, long double* dL,
                 long double* dB, long double* dR);
void quickUranus(long double jd, long double* L, long double* B, long double* R, long double* dL,
                 long double* dB, long double* dR);
void quickNeptune(long double jd, long double* L, long double* B, long double* R, long double* dL,
                  long double* dB, long double* dR);
void quickPluto(long double jd, long double* L, long double* B, long double* R, long double* dL,
                long double* dB, long double* dR);

// Geocentric longitude, latitude (radians) and distance (AU) of the Moon.
void quickMoonPosition(long double jd, long double* L, long double* B, long double* R);

// Longitude of the Moon's mean ascending node (radians, [0, 2pi)) and 1 in
// retrograde when the node moves backwards.
void quickMeanNode(long double jd, long double* longitude, unsigned char* retrograde);

// Fills the fundamental arguments for t days from J2000.0 (skipped when t is
// one of the two last filled).
void quickFundamentalArguments(long double t);

// Fundamental argument `index` (1 to 33) t days from J2000.0, radians in [0, 2pi).
long double quickArgument(int index, long double t);

// The three sums of one body's series at a Julian day (longitude and
// latitude terms in arcseconds, radius terms in the series' unit), T the
// centuries from 1900.0, before the base longitude is added.
struct QuickSums {
  long double lon, lat, rad;
};
QuickSums quickSeriesSums(int body, long double jd);

// (x - floor(x)) * 2pi, in [0, 2pi); MYLONGDOUBLERROR passes through.
long double revolutionsToRadians(long double x);
