// The drawing primitives of the chart wheel and the glyphs of the bodies and
// the signs, each appending its figures to a WheelScene (see wheelscene.h for
// units and angles). Glyphs are built in units u = size / 6 around their
// centre, so they scale with the wheel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/wheelscene.h"

class CarteduCiel;
struct Options;

namespace display {

using OptPen = std::optional<WheelPen>;
using OptBrush = std::optional<QColor>;

// Fills (fill flag and brush) then outlines (outline flag and pen) the circle.
void addCircle(WheelScene& scene, const OptPen& pen, const OptBrush& brush, double x, double y, double r,
               bool outline, bool fill);
void addLine(WheelScene& scene, const OptPen& pen, double x1, double y1, double x2, double y2);
// A line with a head of two barbs of `barbLength` at `barbDegrees` from the
// line's direction, at the point 1/n of the way from the first point; none
// for a line of zero length.
void addArrowLine(WheelScene& scene, const OptPen& pen, double x1, double y1, double x2, double y2, int n,
                  double barbLength, double barbDegrees);
// A triangle of 3 degrees' width on the ray `angle` (radians) between the
// radii `radius` and `radius + length`, its tip outward or inward; filled
// (odd-even) with the fill flag, then outlined; a hover record of `text`.
void addTriangleMark(WheelScene& scene, const OptPen& pen, const OptBrush& brush, double cx, double cy,
                     double radius, double length, double angle, bool fill, bool outward,
                     const std::string& text);
// The ring sector between the angles a1 and a2 (radians) and the radii inner
// and inner + width.
void addRingSector(WheelScene& scene, const OptPen& pen, const OptBrush& brush, double cx, double cy,
                   double inner, double width, double a1, double a2, bool fill);

// The glyph of body 0..17 in its colours of the options (its second colour
// when the chart has it retrograde). Nothing without options, for the
// ascendant, the midheaven and bodies 15 to 17.
void addBodyGlyph(WheelScene& scene, double x, double y, double size, int body, bool colourGlyphs,
                  const Options* options, const CarteduCiel* chart);
// One body painter (0 Sun .. 14 Fortune); false for a body without one.
bool addBodyPainter(WheelScene& scene, int body, const OptPen& pen, const OptBrush& brush, double x,
                    double y, double size, bool fill);

// The glyph of sign 0..11: with `fontFlag` exactly 1 the zodiac character of
// the symbol font, else the line painter with a pen of `penWidth`.
void addSignGlyph(WheelScene& scene, int sign, double x, double y, double size, int fontFlag, ColorRef colour,
                  int penWidth);
// The line painter of a sign; nothing outside 0..11.
void addSignGlyphLines(WheelScene& scene, int sign, const OptPen& pen, double x, double y, double size);

// The family that holds the zodiac characters U+2648..U+2653.
inline constexpr const char* kZodiacFontFamily = "DejaVu Sans";

}  // namespace display
