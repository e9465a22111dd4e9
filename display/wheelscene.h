// What a chart-wheel drawing puts on the page, as plain data: outlined and
// filled shapes, texts and hover records, in drawing order. The painters of
// the wheel compute a scene (a pure function of the chart, the options and
// the rectangle; tests read it for exact numbers) and paintWheelScene strokes
// it on any QPainter (an image, the window, the printer).
//
// Units: device pixels, y growing downwards. Angles of the painters are
// counterclockwise radians; a point at radius r on angle a around (cx, cy) is
// (cx + r cos a, cy - r sin a). Arcs given the other way round (degrees
// clockwise from 3 o'clock, sweep clockwise) go through addClockwiseArc.
// Colours of the options are COLORREF values (0x00BBGGRR), drawn opaque.
// Texts of the system are Windows-1252 bytes.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "foundation/textstyle.h"

class QPainter;

namespace display {

inline constexpr double kPi = 3.141592653589793;

// A pen of the drawing: colour, width in device units and the dash style of
// the stored settings (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot;
// any other value draws solid lines).
struct WheelPen {
  QColor colour;
  double width = 1.0;
  int dash = 0;
};

// One outlined and/or filled figure. A figure without pen is not outlined,
// one without brush not filled.
struct WheelShape {
  QPainterPath path;
  std::optional<WheelPen> pen;
  std::optional<QColor> brush;
  bool strokeFirst = false;  // outline drawn before the fill (the small Moon)
  bool circle = false;       // the path is one circle
};

// A text in a box. The font is described by its family, pixel size (may be
// fractional) and style; the painter scales a whole-pixel font to it.
struct WheelText {
  QString text;
  QString family;
  double pixelSize = 10.0;
  bool bold = false;
  bool italic = false;
  QRectF box;
  int flags = 0;  // Qt::AlignmentFlag | Qt::TextFlag
  QColor colour;
};

struct WheelItem {
  enum Kind { Shape, Text } kind = Shape;
  WheelShape shape;
  WheelText text;
};

// A hover record of the drawing: a text (Windows-1252, lines broken by "\n")
// that applies strictly inside `radius` pixels of the centre.
struct HoverRecord {
  std::string text;
  int x = 0;
  int y = 0;
  int radius = 0;
};

struct WheelScene {
  std::vector<WheelItem> items;
  std::vector<HoverRecord> hovers;
  bool collectHovers = true;       // false: painters add no hover records
  bool antialiased = false;

  void addShape(WheelShape shape);
  void addText(WheelText text);
  // Appends a hover record with the centre and radius truncated toward zero
  // and the text cut to `maxLength` bytes; nothing when hovers are not collected.
  void addHover(const std::string& text, double x, double y, double radius, size_t maxLength = 149);
};

// The colour of a COLORREF, opaque unless an alpha (0..255) is given.
QColor colourOf(ColorRef value, int alpha = 255);
// The pen a WheelPen describes: flat caps, miter joins, dash n as Qt's n + 1.
// A cosmetic pen keeps its width in device pixels whatever the painter's
// scale; a scaled drawing (a printout) needs pens that scale with it.
QPen qtPen(const WheelPen& pen, bool cosmetic = true);
// The font a WheelText names at a whole pixel size.
QFont wheelFont(const QString& family, int pixelSize, bool bold, bool italic);
// A Windows-1252 text as a QString.
QString ansiText(const char* text);
QString ansiText(const std::string& text);

// The point at radius r on the counterclockwise angle a (radians).
inline QPointF polarPoint(double cx, double cy, double r, double a);

// Appends to the path an arc of the ellipse in `rect` that starts at
// `startDegrees` and sweeps `sweepDegrees`, both counted clockwise on the
// screen from 3 o'clock. With `moveFirst` the arc begins a new figure;
// otherwise a line joins the current point to its start.
void addClockwiseArc(QPainterPath& path, const QRectF& rect, double startDegrees, double sweepDegrees,
                     bool moveFirst = true);

// Strokes the scene on the painter, in order; under a scaling transform the
// pens and texts scale with the figures.
void paintWheelScene(QPainter& painter, const WheelScene& scene);

}  // namespace display

#include <cmath>

inline QPointF display::polarPoint(double cx, double cy, double r, double a) {
  return QPointF(cx + r * std::cos(a), cy - r * std::sin(a));
}
