/*
 * Places the body glyphs of one planet ring and tests pairs of them for overlap. layoutWheelGlyphs
 * resets all 18 slots, seeds the first count slots from the inputs, and with spread repeatedly
 * moves the first overlapping pair it finds, then scans again. sortGlyphSlots then orders the
 * slots by bodyLayoutRank. glyphsOverlap puts one centre on the x axis and the other at their
 * angular gap, then compares the distance of the centres with the two sizes.
 */
#include "display/wheelglyphlayout.h"

#include <cmath>
#include <utility>

#include "foundation/mymath.h"

namespace display {

bool glyphsOverlap(long double longitude1, long double longitude2, long double radius1, long double radius2,
                   long double size1, long double size2, long double* distance) {
  // An undefined longitude is never drawn, so it overlaps nothing.
  if (!std::isfinite(longitude1) || !std::isfinite(longitude2)) return false;
  // The gap is folded into 0..180 degrees: for 350 and 10 the difference 340 becomes 20.
  long double g = reduceDegrees(longitude1 - longitude2);
  if (g > 180) g = 360 - g;
  if (g >= 30) return false;
  const long double t = deg2rad(g);
  const long double dx = radius2 * std::cos(t) - radius1;
  const long double dy = radius2 * std::sin(t);
  // For radii 60 and 50 at the same longitude, dx is -10 and d is 10, so sizes of 5 and 5 do not
  // overlap because the test is strict.
  const long double d = std::sqrt(dx * dx + dy * dy);
  if (distance) *distance = d;
  return d < size1 + size2;
}

int bodyLayoutRank(signed char body) {
  switch (body) {
    case 0: case 7: case 8: case 14: return 0;
    case 1: return 1;
    case 2: case 3: case 4: case 13: return 2;
    case 5: case 6: case 11: case 12: return 3;
    case 9: case 10: return 4;
    // An empty slot ranks 127, the largest signed char, so empty slots sort last; unlisted bodies
    // rank by their own number.
    case -1: return 127;
    default: return body;
  }
}

void sortGlyphSlots(WheelGlyphSlots& glyphSlots) {
  // Exchange sort over all 18 slots, not stable: ranks 1, 1, 0 end as 0 with the two 1s reversed.
  for (int i = 0; i < kGlyphSlotCount - 1; ++i)
    for (int j = i + 1; j < kGlyphSlotCount; ++j)
      if (static_cast<signed char>(bodyLayoutRank(glyphSlots[j].body)) <
          static_cast<signed char>(bodyLayoutRank(glyphSlots[i].body)))
        std::swap(glyphSlots[i], glyphSlots[j]);
}

bool layoutWheelGlyphs(const long double* longitudes, const signed char* bodies, int count, long double a,
                       long double b, bool spread, WheelGlyphSlots& glyphSlots) {
  if (count > kGlyphSlotCount || count < 0 || !longitudes || (count > 0 && !bodies)) return false;
  for (WheelGlyphSlot& slot : glyphSlots) {
    // Every slot is reset, including those past count, so nothing from an earlier layout survives,
    // and secondBody becomes 0 instead of its default -1.
    slot = WheelGlyphSlot{};
    slot.secondBody = 0;
  }
  for (int i = 0; i < count; ++i) {
    glyphSlots[i].body = bodies[i];
    glyphSlots[i].longitude = longitudes[i];
    glyphSlots[i].secondBody = 0;
    // Each glyph starts at the middle of the ring with size a/3: a=60 and b=100 give radius 130
    // and size 20.
    glyphSlots[i].size = a / 3;
    glyphSlots[i].radius = b + a / 2;
  }
  if (spread) {
    const long double least = a / 7 + 1;
    for (int pass = 0; pass < 100; ++pass) {
      bool pushed = false;
      // Only the first overlapping pair of a pass is moved before the scan restarts, so the 100
      // passes bound the total number of moves.
      for (int i = 0; i < count && !pushed; ++i) {
        for (int j = i + 1; j < count; ++j) {
          WheelGlyphSlot& si = glyphSlots[i];
          WheelGlyphSlot& sj = glyphSlots[j];
          long double distance = 0;
          if (!glyphsOverlap(si.longitude, sj.longitude, si.radius, sj.radius, si.size, sj.size, &distance))
            continue;
          // The step is a quarter of the smaller size plus 1. Sizes 20 and 20 give d=6, so the
          // later glyph moves 6 in, the earlier 6 out, and both shrink to 14, which is above least
          // (about 9.57 for a=60).
          const long double d = (sj.size < si.size ? sj.size : si.size) * 0.25L + 1.0L;
          sj.radius -= d;
          si.radius += d;
          if (sj.size - d > least) sj.size -= d;
          if (si.size - d > least) si.size -= d;
          pushed = true;
          break;
        }
      }
      if (!pushed) break;
    }
    for (int i = 0; i < count; ++i) {
      WheelGlyphSlot& s = glyphSlots[i];
      if (s.size < 2) s.size = 2.0L;
      if (s.radius < 2) s.radius = 2.0L;
      // With a=60, b=100, size 14 and radius 150, 164 is not below 160, so the radius becomes 144.
      // The inner clamp runs second and wins when both fail.
      if (!(s.radius + s.size < a + b)) s.radius = a + b - s.size - 2;
      if (!(s.radius - s.size > b)) s.radius = b + s.size + 2;
    }
  }
  // The sort runs whether or not spread is set.
  sortGlyphSlots(glyphSlots);
  return true;
}

}  // namespace display
