/*
 * Turns drawing requests into WheelScene shapes: body glyphs, zodiac sign glyphs, and the wheel's
 * circles, lines, arrows, triangle marks and ring sectors. Glyph points are written in design
 * units around the glyph's centre, and GlyphFrame scales them by u = size/6, so a glyph reaches
 * roughly size pixels from (x, y). Most helpers return without adding anything when the pen is
 * empty, so such a glyph is not drawn at all; addCircle, addTriangleMark and addRingSector still
 * add their shape. addBodyGlyph picks pen and brush colours from Options and the chart, then
 * addBodyPainter dispatches on the body number.
 */
#include "display/wheelglyphs.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "data/options.h"
#include "engine/carteduciel.h"
#include "engine/vedictables.h"

namespace display {

namespace {

double radians(double degrees) { return degrees * kPi / 180.0; }

// Points and rectangles of a glyph in units u around (x, y).
struct GlyphFrame {
  double x, y, u;
  QPointF p(double dx, double dy) const { return QPointF(x + dx * u, y + dy * u); }
  // The same point, each coordinate truncated toward zero.
  QPointF whole(double dx, double dy) const {
    return QPointF(std::trunc(x + dx * u), std::trunc(y + dy * u));
  }
  QRectF r(double left, double top, double width, double height) const {
    return QRectF(x + left * u, y + top * u, width * u, height * u);
  }
};

GlyphFrame frameOf(double x, double y, double size) {
  // The division is done in long double and then passed through float, so u carries only float
  // precision; size 12 gives u = 2.
  return GlyphFrame{x, y, static_cast<double>(static_cast<float>(static_cast<long double>(size) / 6.0L))};
}

// Every pen-stroked helper ends here, so a shape without a pen never reaches the scene.
void addPath(WheelScene& scene, const OptPen& pen, QPainterPath path) {
  if (!pen) return;
  WheelShape shape;
  shape.path = std::move(path);
  shape.pen = pen;
  scene.addShape(std::move(shape));
}

// Angles are in degrees. The arc is its own path, never joined to other strokes of the glyph.
void addArc(WheelScene& scene, const OptPen& pen, const QRectF& rect, double start, double sweep) {
  QPainterPath path;
  addClockwiseArc(path, rect, start, sweep);
  addPath(scene, pen, std::move(path));
}

// The first point starts the path and the rest extend it as one open polyline; with whole set,
// each point is truncated toward zero before use.
void addPolyline(WheelScene& scene, const OptPen& pen, const GlyphFrame& f,
                 std::initializer_list<std::pair<double, double>> points, bool whole) {
  QPainterPath path;
  bool first = true;
  for (const auto& [dx, dy] : points) {
    const QPointF q = whole ? f.whole(dx, dy) : f.p(dx, dy);
    if (first)
      path.moveTo(q);
    else
      path.lineTo(q);
    first = false;
  }
  addPath(scene, pen, std::move(path));
}

void addSegment(WheelScene& scene, const OptPen& pen, const GlyphFrame& f, double x1, double y1, double x2,
                double y2) {
  // Both ends are scaled through the frame; addLine then drops the segment when the pen is empty.
  const QPointF a = f.p(x1, y1), b = f.p(x2, y2);
  addLine(scene, pen, a.x(), a.y(), b.x(), b.y());
}

// A circle of a glyph: skipped without a pen, filled with the fill flag.
void addGlyphCircle(WheelScene& scene, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f,
                    double dx, double dy, double radiusU, bool fill) {
  if (!pen) return;
  const QPointF c = f.p(dx, dy);
  addCircle(scene, pen, brush, c.x(), c.y(), radiusU * f.u, true, fill);
}

void sun(WheelScene& s, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f, bool fill) {
  addGlyphCircle(s, pen, brush, f, 0, 0, 6, fill);
  // The centre cross reaches one pixel each way, not one unit, so it stays a dot at any glyph
  // size.
  addLine(s, pen, f.x, f.y - 1, f.x, f.y + 1);
  addLine(s, pen, f.x - 1, f.y, f.x + 1, f.y);
}

void moon(WheelScene& s, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f, double size, bool fill) {
  if (!pen) return;
  WheelShape shape;
  shape.pen = pen;
  if (fill && brush) shape.brush = brush;
  // From size 8 up the crescent is two arcs of equal circles whose centres are 6 units apart, held
  // in one shape with one pen and brush.
  if (size >= 8) {
    addClockwiseArc(shape.path, f.r(-12, -6, 12, 12), 300, 120);
    addClockwiseArc(shape.path, f.r(-6, -6, 12, 12), 240, 240);
  } else {
    // The small Moon is a pie, outlined first and then filled.
    const QRectF box(f.x - size, f.y - size, 2 * size, 2 * size);
    shape.path.moveTo(box.center());
    addClockwiseArc(shape.path, box, 240, 240, false);
    shape.path.closeSubpath();
    shape.strokeFirst = true;
  }
  s.addShape(std::move(shape));
}

void mercury(WheelScene& s, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f, bool fill) {
  addSegment(s, pen, f, 0, 2, 0, 6);
  addSegment(s, pen, f, -2, 4, 2, 4);
  addArc(s, pen, f.r(-5, -14, 10, 10), 30, 120);
  addGlyphCircle(s, pen, brush, f, 0, -1, 3, fill);
}

void venus(WheelScene& s, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f, bool fill) {
  addSegment(s, pen, f, 0, 2, 0, 6);
  addSegment(s, pen, f, -2, 4, 2, 4);
  addGlyphCircle(s, pen, brush, f, 0, -2, 4, fill);
}

void mars(WheelScene& s, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f, bool fill) {
  // The start point lies 4.5 units from the centre, on the circle drawn below, and the arrow runs
  // from it out to (6, -5).
  const QPointF a = f.p(3.181981, -3.181981), b = f.p(6, -5);
  // With n=1 the barbs meet at the end point; they are 2 units long and open at 140 degrees.
  addArrowLine(s, pen, a.x(), a.y(), b.x(), b.y(), 1, 2 * f.u, 140);
  addGlyphCircle(s, pen, brush, f, 0, 0, 4.5, fill);
}

void jupiter(WheelScene& s, const OptPen& pen, const GlyphFrame& f) {
  addSegment(s, pen, f, 3, 3, 3, 6);
  const double w = pen ? pen->width : 0;
  // The crossbar sits 4 units below the centre plus the pen width in pixels.
  addLine(s, pen, f.x - 6 * f.u, f.y + 4 * f.u + w, f.x + 6 * f.u, f.y + 4 * f.u + w);
  addArc(s, pen, f.r(-16, -6, 20, 10), 270, 180);
}

void saturn(WheelScene& s, const OptPen& pen, const GlyphFrame& f) {
  addSegment(s, pen, f, 0, -6, 0, 0);
  addSegment(s, pen, f, -2, -3.5, 2, -3.5);
  addArc(s, pen, f.r(-6, 0, 12, 6), 270, 225);
}

void node(WheelScene& s, const OptPen& pen, const GlyphFrame& f, double start, double barY) {
  // The arc leaves a 73.74-degree gap. Rahu starts at 126.87 and Kethu at 306.87, half a turn
  // later, with its bar ends moved from y=4 to y=-4, so one glyph is the other turned over.
  addArc(s, pen, f.r(-5, -5, 10, 10), start, 286.26);
  addSegment(s, pen, f, -6, barY, -3, barY);
  addSegment(s, pen, f, 3, barY, 6, barY);
}

void uranus(WheelScene& s, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f, bool fill) {
  addArc(s, pen, f.r(-15, -6, 12, 12), 270, 180);
  addArc(s, pen, f.r(3, -6, 12, 12), 90, 180);
  addSegment(s, pen, f, 0, 0, 0, 2);
  addSegment(s, pen, f, -3, 0, 3, 0);
  // The small circle under the cross is the only part that can be filled.
  addGlyphCircle(s, pen, brush, f, 0, 4, 2, fill);
}

void neptune(WheelScene& s, const OptPen& pen, const GlyphFrame& f) {
  addSegment(s, pen, f, 0, -3, 0, 6);
  addSegment(s, pen, f, -3, 3, 3, 3);
  addArc(s, pen, f.r(-6, -12, 12, 12), 0, 180);
}

void pluto(WheelScene& s, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f, bool fill) {
  addSegment(s, pen, f, 0, 1, 0, 6);
  addSegment(s, pen, f, -2, 4, 2, 4);
  addGlyphCircle(s, pen, brush, f, 0, -2, 3, fill);
  addArc(s, pen, f.r(-4, -5, 8, 6), 0, 180);
}

void fortune(WheelScene& s, const OptPen& pen, const OptBrush& brush, const GlyphFrame& f, bool fill) {
  addGlyphCircle(s, pen, brush, f, 0, 0, 4, fill);
  addSegment(s, pen, f, 0, -4, 0, 4);
  addSegment(s, pen, f, -4, 0, 4, 0);
}

}  // namespace

void addCircle(WheelScene& scene, const OptPen& pen, const OptBrush& brush, double x, double y, double r,
               bool outline, bool fill) {
  WheelShape shape;
  // Unlike the pen-stroked helpers, this one adds its shape even with neither pen nor brush;
  // outline and fill only decide which of the two the shape receives.
  shape.path.addEllipse(QRectF(x - r, y - r, 2 * r, 2 * r));
  shape.circle = true;
  if (fill && brush) shape.brush = brush;
  if (outline && pen) shape.pen = pen;
  scene.addShape(std::move(shape));
}

void addLine(WheelScene& scene, const OptPen& pen, double x1, double y1, double x2, double y2) {
  if (!pen) return;
  QPainterPath path;
  path.moveTo(x1, y1);
  path.lineTo(x2, y2);
  addPath(scene, pen, std::move(path));
}

void addArrowLine(WheelScene& scene, const OptPen& pen, double x1, double y1, double x2, double y2, int n,
                  double barbLength, double barbDegrees) {
  if (!pen) return;
  QPainterPath path;
  path.moveTo(x1, y1);
  path.lineTo(x2, y2);
  const double dx = x2 - x1, dy = y2 - y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  // A zero-length line or n=0 leaves the plain line without barbs, which also keeps dx/n and the
  // unit vector from dividing by zero.
  if (d > 0 && n != 0) {
    const double ux = dx / d, uy = dy / d;
    if (ux != 0 || uy != 0) {
      // The barbs meet 1/n of the way from start to end: n=1 puts them at the end, n=2 at the
      // midpoint.
      const QPointF tip(x1 + dx / n, y1 + dy / n);
      const double c = std::atan2(uy, ux), b = radians(barbDegrees);
      // Each barb leaves the tip at the line's direction plus or minus barbDegrees, so angles
      // above 90 point back toward the start.
      for (double a : {c + b, c - b}) {
        path.moveTo(tip.x() + barbLength * std::cos(a), tip.y() + barbLength * std::sin(a));
        path.lineTo(tip);
      }
    }
  }
  addPath(scene, pen, std::move(path));
}

void addTriangleMark(WheelScene& scene, const OptPen& pen, const OptBrush& brush, double cx, double cy,
                     double radius, double length, double angle, bool fill, bool outward,
                     const std::string& text) {
  // The triangle is 1.5 degrees wide on each side of angle, which is in radians.
  const double delta = kPi * 1.5 / 180.0;
  // outward puts the base at radius and the tip further out: radius 100 and length 10 give a base
  // at 100 and a tip at 110, and the reverse without outward.
  const double base = outward ? radius : radius + length;
  const double tip = outward ? radius + length : radius;
  const QPointF corners[3] = {polarPoint(cx, cy, base, angle - delta), polarPoint(cx, cy, tip, angle),
                              polarPoint(cx, cy, base, angle + delta)};
  WheelShape shape;
  shape.path.setFillRule(Qt::OddEvenFill);
  shape.path.moveTo(corners[0]);
  shape.path.lineTo(corners[1]);
  shape.path.lineTo(corners[2]);
  shape.path.closeSubpath();
  if (fill && brush) shape.brush = brush;
  shape.pen = pen;
  scene.addShape(std::move(shape));
  const double mx = std::trunc((corners[0].x() + corners[1].x() + corners[2].x()) / 3);
  const double my = std::trunc((corners[0].y() + corners[1].y() + corners[2].y()) / 3);
  // The hover spot is the centroid truncated toward zero, passed with the arc length of delta at
  // the mid radius: 105 × 0.02618 ≈ 2.75 in the example above.
  scene.addHover(text, mx, my, (radius + length / 2) * delta);
}

void addRingSector(WheelScene& scene, const OptPen& pen, const OptBrush& brush, double cx, double cy,
                   double inner, double width, double a1, double a2, bool fill) {
  const double outer = inner + width;
  const QRectF outerBox(cx - outer, cy - outer, 2 * outer, 2 * outer);
  const QRectF innerBox(cx - inner, cy - inner, 2 * inner, 2 * inner);
  const double d1 = a1 * 180.0 / kPi, d2 = a2 * 180.0 / kPi;
  WheelShape shape;
  // a1 and a2 are radians. The outline goes out along a2, along the outer arc to a1, in along a1
  // and along the inner arc back to a2.
  shape.path.moveTo(polarPoint(cx, cy, inner, a2));
  shape.path.lineTo(polarPoint(cx, cy, outer, a2));
  // The arcs take negated degrees: a1=0 and a2=π/2 give an outer arc starting at -90 with sweep
  // 90, and an inner arc starting at 0 with sweep -90.
  addClockwiseArc(shape.path, outerBox, -d2, -(d1 - d2), false);
  shape.path.lineTo(polarPoint(cx, cy, inner, a1));
  addClockwiseArc(shape.path, innerBox, -d1, -(d2 - d1), false);
  shape.path.closeSubpath();
  if (fill && brush) shape.brush = brush;
  shape.pen = pen;
  scene.addShape(std::move(shape));
}

bool addBodyPainter(WheelScene& scene, int body, const OptPen& pen, const OptBrush& brush, double x, double y,
                    double size, bool fill) {
  // Returns false, adding nothing, for a body without a painter.
  const GlyphFrame f = frameOf(x, y, size);
  switch (body) {
    case SUN: sun(scene, pen, brush, f, fill); return true;
    case MOON: moon(scene, pen, brush, f, size, fill); return true;
    case MERCURY: mercury(scene, pen, brush, f, fill); return true;
    case VENUS: venus(scene, pen, brush, f, fill); return true;
    case MARS: mars(scene, pen, brush, f, fill); return true;
    case JUPITER: jupiter(scene, pen, f); return true;
    case SATURN: saturn(scene, pen, f); return true;
    case RAHU: node(scene, pen, f, 126.87, 4); return true;
    case KETHU: node(scene, pen, f, 306.87, -4); return true;
    case URANUS: uranus(scene, pen, brush, f, fill); return true;
    case NEPTUNE: neptune(scene, pen, f); return true;
    case PLUTO: pluto(scene, pen, brush, f, fill); return true;
    case FORTUNE: fortune(scene, pen, brush, f, fill); return true;
    default: return false;
  }
}

void addBodyGlyph(WheelScene& scene, double x, double y, double size, int body, bool colourGlyphs,
                  const Options* options, const CarteduCiel* chart) {
  if (!options || body < 0 || body > 17) return;
  // A missing Options, a body outside 0..17, AS, MH or any body above FORTUNE draws nothing.
  if (body == AS || body == MH || body > FORTUNE) return;
  // Without a chart the first colour is used; a retrograde body takes the second colour of its
  // pair.
  const bool retro = chart && isPlanetRetrograde(body, chart);
  const QColor bodyColour = colourOf(options->bodyColours[body][retro ? 1 : 0]);
  WheelPen pen;
  pen.width = options->bodyPenWidths[body];
  const bool lineGlyph =
      body == JUPITER || body == SATURN || body == RAHU || body == KETHU || body == NEPTUNE;
  // These five painters take no brush, so with colourGlyphs their pen carries the body colour. The
  // other glyphs keep the drawing pen colour and show the body colour through their filled parts.
  pen.colour = lineGlyph && colourGlyphs ? bodyColour : colourOf(options->drawingPenColour);
  // colourGlyphs doubles as the fill flag.
  addBodyPainter(scene, body, pen, bodyColour, x, y, size, colourGlyphs);
}

void addSignGlyph(WheelScene& scene, int sign, double x, double y, double size, int fontFlag, ColorRef colour,
                  int penWidth) {
  const QColor c = colourOf(colour);
  // Only fontFlag 1 draws text; any other value draws the sign with lines.
  if (fontFlag == 1) {
    WheelText text;
    // The symbol font's zodiac characters would show here as plain letters:
    // the zodiac block of a font that has it takes their place.
    text.text = sign >= 0 && sign < 12 ? QString(QChar(char16_t(0x2648 + sign))) : QStringLiteral("?");
    text.family = QString::fromLatin1(kZodiacFontFamily);
    // The character is 1.5 × size pixels high in a 2 × size box, top-aligned and not clipped, so
    // it may overhang the box.
    text.pixelSize = 1.5 * size;
    text.box = QRectF(x - size, y - size, 2 * size, 2 * size);
    text.flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip;
    text.colour = c;
    scene.addText(std::move(text));
    return;
  }
  WheelPen pen;
  pen.colour = c;
  pen.width = penWidth;
  addSignGlyphLines(scene, sign, pen, x, y, size);
}

void addSignGlyphLines(WheelScene& s, int sign, const OptPen& pen, double x, double y, double size) {
  const GlyphFrame f = frameOf(x, y, size);
  // Signs outside 0..11 draw nothing. Polylines passed with true have their points truncated
  // toward zero; those passed with false keep fractional pixels.
  switch (sign) {
    case 0:
      addPolyline(s, pen, f,
                  {{-4.5, -1.5}, {-4, -3.5}, {-3, -4.5}, {-1.5, -4.5}, {1, -2.5}, {1.5, -1}, {1.5, 1},
                   {1, 3.5}, {0, 4.5}, {-1, 3.5}, {-1.5, 1}, {-1.5, -1}, {-1, -2.5}, {1.5, -4.5},
                   {3, -4.5}, {4, -3.5}, {4.5, -1.5}},
                  true);
      break;
    case 1:
      // Circles in sign glyphs are never filled, since they pass no brush and a false fill flag.
      addGlyphCircle(s, pen, std::nullopt, f, 0, 0, 4, false);
      addArc(s, pen, f.r(-6, -8, 12, 4), 0, 180);
      break;
    case 2:
      addSegment(s, pen, f, -6, -6, -2.5, -3.5);
      addSegment(s, pen, f, 6, -6, 2.5, -3.5);
      addSegment(s, pen, f, -6, 6, -2.5, 3.5);
      addSegment(s, pen, f, 6, 6, 2.5, 3.5);
      addSegment(s, pen, f, -2.5, -3.5, 2.5, -3.5);
      addSegment(s, pen, f, 2.5, -3.5, 2.5, 3.5);
      addSegment(s, pen, f, 2.5, 3.5, -2.5, 3.5);
      addSegment(s, pen, f, -2.5, 3.5, -2.5, -3.5);
      break;
    case 3:
      addGlyphCircle(s, pen, std::nullopt, f, -3, 0, 3, false);
      addGlyphCircle(s, pen, std::nullopt, f, 3, 0, 3, false);
      addSegment(s, pen, f, -3, -3, 1, -5);
      addSegment(s, pen, f, 3, 3, -1, 5);
      break;
    case 4:
      addGlyphCircle(s, pen, std::nullopt, f, -3, 3, 2, false);
      addPolyline(s, pen, f,
                  {{-3, 1}, {-3.5, -1}, {-4, -2.5}, {-3.5, -4}, {-2, -5}, {0, -5}, {2, -3.5}, {2.5, -0.5},
                   {2.5, 2.5}, {3.5, 3.5}, {4.5, 3.5}, {5.5, 2.5}},
                  true);
      break;
    case 5:
      addPolyline(s, pen, f,
                  {{-6, -3}, {-4.5, -4.5}, {-3, -2}, {-3, 4.5}, {-3, -2}, {-1.5, -4.5}, {0, -2}, {0, 4.5},
                   {0, -2}, {1.5, -4.5}, {3, -2}, {3, 0}, {6, 5.5}},
                  true);
      // The second stroke starts at (3, -2), a point of the first, so the two strokes join on
      // screen.
      addPolyline(s, pen, f, {{3, -2}, {4.5, -4.5}, {6, -2}, {6, 1}, {2, 5.5}}, true);
      break;
    case 6:
      addArc(s, pen, f.r(-4, -4.5, 8, 8), 123.69, 292.62);
      addSegment(s, pen, f, -2, 3, -6, 3);
      addSegment(s, pen, f, 2, 3, 6, 3);
      addSegment(s, pen, f, -6, 5, 6, 5);
      break;
    case 7:
      addPolyline(s, pen, f,
                  {{-6, -3}, {-4.5, -4.5}, {-3, -2}, {-3, 4.5}, {-3, -2}, {-1.5, -4.5}, {0, -2}, {0, 4.5},
                   {0, -2}, {1.5, -4.5}, {3, -2}, {3, 4.5}, {4.25, 5.5}, {5.5, 4.5}, {5.5, -0.5}, {4, 1},
                   {5.5, -0.5}, {7, 1}},
                  false);
      break;
    case 8: {
      const QPointF a = f.p(-4.5, 4.5), b = f.p(4.5, -4.5);
      // The arrow has its barbs at the end point, 4 units long at 130 degrees, and the short
      // segment below crosses its shaft.
      addArrowLine(s, pen, a.x(), a.y(), b.x(), b.y(), 1, 4 * f.u, 130);
      addSegment(s, pen, f, -1.5, -0.5, 0.5, 1.5);
      break;
    }
    case 9:
      addPolyline(s, pen, f,
                  {{-4.5, -4.5}, {3, -4.5}, {0.5, -3.5}, {-1.5, -2}, {-2.5, 0}, {-3, 2}, {-1.5, 4.5}, {0, 5},
                   {1.5, 4.5}, {2, 3}, {1.5, 1.5}, {0, 1}, {-1.5, 1.5}, {-3, 4}, {-3.5, 5.5}},
                  false);
      break;
    case 10:
      addPolyline(s, pen, f, {{-6, -0.5}, {-4, -4.5}, {-2, -0.5}, {0, -4.5}, {2, -0.5}, {4, -4.5}, {6, -0.5}},
                  false);
      addPolyline(s, pen, f, {{-6, 5.5}, {-4, 1.5}, {-2, 5.5}, {0, 1.5}, {2, 5.5}, {4, 1.5}, {6, 5.5}}, false);
      break;
    case 11:
      addArc(s, pen, f.r(-11, -5, 10, 10), 270, 180);
      addArc(s, pen, f.r(1, -5, 10, 10), 90, 180);
      addSegment(s, pen, f, -4, 0, 4, 0);
      break;
    default:
      break;
  }
}

}  // namespace display
