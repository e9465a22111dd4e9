// The six texts of a chart and the control characters they never hold, for
// the tests of the readers and writers of those texts (chartText,
// birthvalues.h).
#pragma once

#include <array>
#include <vector>

#include "engine/carteduciel.h"

// The texts in the order of a chart's line: last and first name, city,
// county, state, country.
inline std::array<char*, 6> chartTexts(CarteduCiel& c) {
  return {c.person.lastname, c.person.firstname, c.birthplace.city, c.birthplace.county, c.state, c.country};
}
inline std::array<const char*, 6> chartTexts(const CarteduCiel& c) {
  return {c.person.lastname, c.person.firstname, c.birthplace.city, c.birthplace.county, c.state, c.country};
}

// The bytes of the control characters: 0x01 to 0x1F, and the five bytes
// Windows-1252 leaves empty (0x81, 0x8D, 0x8F, 0x90, 0x9D).
inline std::vector<unsigned char> textControlBytes() {
  std::vector<unsigned char> controls;
  for (unsigned char b = 0x01; b < 0x20; ++b) controls.push_back(b);
  for (const unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) controls.push_back(b);
  return controls;
}
