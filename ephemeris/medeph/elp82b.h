// The Moon from the lunar theory ELP2000-82B, and the mean lunar node.
#pragma once

#include <cstdint>

// Geocentric ecliptic longitude and latitude (radians) and distance (AU) of
// the Moon, mean ecliptic and equinox of date; t in Julian millennia from J2000.0.
void elpMoonPosition(long double t, long double* longitude, long double* latitude, long double* distance);

// The sums of the series: longitude from the departure point of J2000.0 and
// latitude on the mean ecliptic of date (radians), distance in kilometres.
void elpMoonSeries(long double t, long double* longitude, long double* latitude, long double* distance);

// The fundamental arguments of the theory at T (Julian centuries from
// J2000.0), radians in [0, 2pi): the mean longitude W1 and its sum zeta with
// the precession, the Delaunay arguments D, l', l, F, and the mean longitudes
// of the planets (Tb the Earth's).
struct ElpArguments {
  long double W1, Tb, D, lPrime, l, F, Me, V, Ma, J, S, U, N, zeta;
};
ElpArguments elpFundamentalArguments(long double T);

// Longitude in [0, 2pi) of the mean ascending node, mean equinox of date;
// `retrograde` is 1 when the longitude decreases at that date.
void meanLunarNode(long double t, long double* longitude, uint8_t* retrograde);
