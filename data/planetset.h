// The planet sets of the drawing settings (the options' outside and inside
// sets, a chart window's own): bit (1 << BodyIndex) per body drawn. Both
// dialogs that edit a set (Options > Drawing, a chart window's Planets)
// show 13 of its bits as check boxes and write them back here, so that the
// bits no box shows stay as they were: a set shown and taken back unchanged
// is the same set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The body of each check box, in the dialogs' order: Sun to Saturn, Rahu to Fortune.
inline constexpr std::array<int, 13> kPlanetBoxBodies = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14};

// The boxes as the set shows them.
inline std::array<bool, 13> planetChecksOf(uint32_t set) {
  std::array<bool, 13> checks{};
  for (size_t i = 0; i < kPlanetBoxBodies.size(); ++i) checks[i] = (set >> kPlanetBoxBodies[i]) & 1u;
  return checks;
}

// The set with the bits of the boxes' bodies taken from the boxes; every
// other bit kept.
inline uint32_t planetSetWithChecks(uint32_t set, const std::array<bool, 13>& checks) {
  for (size_t i = 0; i < kPlanetBoxBodies.size(); ++i) {
    const uint32_t bit = 1u << kPlanetBoxBodies[i];
    set = checks[i] ? set | bit : set & ~bit;
  }
  return set;
}
