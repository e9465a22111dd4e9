// Where the body glyphs of one planet ring go: each starts in the middle of
// the ring at its body's longitude; glyphs that overlap are pushed apart
// radially (one out, one in) and made smaller, at most 100 times; then every
// glyph is brought inside the ring and the glyphSlots are ordered by the bodies'
// rank. Sizes are glyph radii in pixels, longitudes degrees.
#pragma once

#include <array>
#include <cstdint>

namespace display {

struct WheelGlyphSlot {
  signed char body = -1;  // -1: empty slot
  long double longitude = -1.0L;
  signed char secondBody = -1;
  long double size = 10.0L;
  long double radius = 0.0L;
};

constexpr int kGlyphSlotCount = 18;
using WheelGlyphSlots = std::array<WheelGlyphSlot, kGlyphSlotCount>;

// Fills and orders the glyphSlots for `count` bodies (longitudes and body numbers
// in the same order) on a ring of width a and inner radius b; with `spread`
// the overlapping glyphs are moved apart. False, glyphSlots untouched, for a count
// above 18 (or below 0) or without longitudes.
bool layoutWheelGlyphs(const long double* longitudes, const signed char* bodies, int count, long double a,
                       long double b, bool spread, WheelGlyphSlots& glyphSlots);

// Whether two glyphs overlap; `distance` receives the distance of their
// centres when one is computed (glyphs 30 degrees or more apart never
// overlap, nor does a glyph whose longitude is undefined).
bool glyphsOverlap(long double longitude1, long double longitude2, long double radius1, long double radius2,
                   long double size1, long double size2, long double* distance);

// The order of the bodies in the glyphSlots: the Sun-like points, the Moon, the
// inner planets, the outer planets, the nodes, the others, empty glyphSlots last.
int bodyLayoutRank(signed char body);
void sortGlyphSlots(WheelGlyphSlots& glyphSlots);

}  // namespace display
