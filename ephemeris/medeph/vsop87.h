// The VSOP87 planetary theory, version D: heliocentric ecliptic longitude,
// latitude and radius vector of the planets, ecliptic and equinox of date,
// with their analytic rates.
#pragma once

#include <cstddef>

#include "ephemeris/medeph/vsop87_tables.h"

// The long double nearest to 1/365250: days to Julian millennia.
inline const long double kMillenniaPerDay = 1.0L / 365250.0L;

// Heliocentric position of the body of the library's list: 2 MERCURY to
// 8 NEPTUNE, 9 PLUTO (the Pluto series), 12 EARTH. t is in Julian millennia
// from J2000.0. The six outputs (L in [0, 2pi), B in radians, R in AU, their
// rates per day) are first set to MYLONGDOUBLERROR; false for any other index.
bool helioPlanetPosition(int bodyIndex, long double t, long double* L, long double* dL,
                         long double* B, long double* dB, long double* R, long double* dR);

// One planet from a set of tables (the library's, or the published series whole).
void vsopPlanetLBR(const VsopBody& body, long double t, long double* L, long double* dL,
                   long double* B, long double* dB, long double* R, long double* dR);

// The cache of the twelve arguments lambda[k](t), shared by every series.
void vsopUpdateArguments(long double t);
void vsopResetArguments();
// The t the cache holds arguments for; MYLONGDOUBLERROR when empty.
long double vsopCachedTime();

// Sines and cosines of n angles (radians, within a turn of 0): two at a time
// on every x86-64, four at a time only for processors with AVX2. The series
// take the second where the processor has it.
void sinCosSse2(const double* x, double* sines, double* cosines, size_t n);
void sinCosAvx2(const double* x, double* sines, double* cosines, size_t n);
