// The three calculators of the tools program: the zero date of an ayanamsa,
// the ayanamsa of a date, and an ecliptic position carried from one equinox
// to another. Each form holds the texts of its dialog; compute() fills the
// result texts or gives the message to show. A refused input of the two
// ayanamsa calculators empties their result, which no longer answers the
// inputs shown; the change of equinox keeps its results.
#pragma once

#include <string>

// Bisection over the zero date, the date fixed: the zero date (JD ET) between
// lower and upper for which the ayanamsa of date is x radians (within 1e-12).
// Not found for |x| above pi, when the ayanamsa cannot be computed, or once
// the middle is no longer strictly between the bounds.
bool zeroDateForAyanamsa(long double x, long double dateJdET, long double lower, long double upper,
                         long double* zeroJdET);

// Dialog 2541: date-hour (2544) and ayanamsa (2543) -> zero date (2542).
struct Aya2DateForm {
  std::string date, ayanamsa;
  std::string zeroDate;
  bool compute(std::string& message);
};

// Dialog 2550: date-hour (2544) and zero date-hour (2551) -> ayanamsa (2552).
struct Date2AyaForm {
  std::string date, zeroDate;
  std::string ayanamsa;
  bool compute(std::string& message);
};

// Dialog 1000: two equinoxes (1003, 1004), longitude, latitude, distance
// (1008, 1009, 1010) -> the same at the final equinox (1013, 1015, 1017);
// ignoreDeltaT (1020) takes both date-hours without Delta T.
struct ChangeEquinoxForm {
  std::string initialEquinox, finalEquinox, longitude, latitude, distance;
  bool ignoreDeltaT = false;
  std::string newLongitude, newLatitude, newDistance;
  bool compute(std::string& message);
};
