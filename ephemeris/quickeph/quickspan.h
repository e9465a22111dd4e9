// The years the low-accuracy library computes: those where its series keep
// the accuracy they have near the present (measured against the medium
// library and an independent ephemeris: every body within an arcminute but
// Neptune, within 5.3', and Pluto, within 24'). Beyond them the errors grow
// quickly with the distance in time (the Moon 16' at the year 1000, Pluto
// 4 degrees; Pluto on the wrong side of the sky by -3000), so the library
// gives no position there, as the high accuracy gives none outside its JPL
// file, and the program refuses such a date at low accuracy.
// Julian days in dynamical time.
#pragma once

namespace quickeph {

constexpr long double kFirstDay = 2378496.5L;  // 1800-01-01 0h
constexpr long double kEndDay = 2524593.5L;    // 2200-01-01 0h, the first moment not computed
constexpr int kFirstYear = 1800;
constexpr int kLastYear = 2199;

// Whether the library computes positions at this day (false for a day that
// is not a number).
constexpr bool computesDay(long double jd) { return jd >= kFirstDay && jd < kEndDay; }

}  // namespace quickeph
