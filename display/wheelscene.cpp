/*
 * Builds and paints the plain-data wheel scene. The add methods append shapes, texts and hover
 * records in drawing order, and the helpers turn colours, pens, fonts and Windows-1252 bytes into
 * Qt values. paintWheelScene replays the items on a QPainter between save and restore, so the
 * caller's pen, brush and render hints come back unchanged.
 */
#include "display/wheelscene.h"
#include "foundation/mymath.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace display {

void WheelScene::addShape(WheelShape shape) {
  // A figure with neither pen nor brush would draw nothing, so it is not stored.
  if (!shape.pen && !shape.brush) return;
  WheelItem item;
  item.kind = WheelItem::Shape;
  item.shape = std::move(shape);
  items.push_back(std::move(item));
}

void WheelScene::addText(WheelText text) {
  // An empty text is not stored.
  if (text.text.isEmpty()) return;
  WheelItem item;
  item.kind = WheelItem::Text;
  item.text = std::move(text);
  items.push_back(std::move(item));
}

void WheelScene::addHover(const std::string& text, double x, double y, double radius, size_t maxLength) {
  if (!collectHovers) return;
  HoverRecord record;
  // Only the length is cut: a 200-byte text with the default maxLength keeps its first 149 bytes.
  record.text = text.substr(0, std::min(text.size(), maxLength));
  record.x = boundedInt(x);
  record.y = boundedInt(y);
  record.radius = boundedInt(radius);
  hovers.push_back(std::move(record));
}

QColor colourOf(ColorRef value, int alpha) {
  const Rgb rgb = Rgb::fromColorRef(value);
  return QColor(rgb.red, rgb.green, rgb.blue, alpha);
}

QPen qtPen(const WheelPen& pen) {
  QPen result(pen.colour);
  // A negative width is raised to 0, which Qt draws as a one-pixel cosmetic line.
  result.setWidthF(std::max(0.0, pen.width));
  result.setCapStyle(Qt::FlatCap);
  result.setJoinStyle(Qt::MiterJoin);
  // Stored dash 0..4 maps to Qt's SolidLine..DashDotDotLine, values 1..5; for example dash 2 gives
  // Qt::PenStyle(3), DotLine.
  result.setStyle(pen.dash >= 0 && pen.dash <= 4 ? Qt::PenStyle(pen.dash + 1) : Qt::SolidLine);
  // The wheel is never drawn through a scaling transform, so a width in
  // device pixels is the same with or without the cosmetic stroker, which
  // is the faster of the two.
  result.setCosmetic(true);
  return result;
}

QFont wheelFont(const QString& family, int pixelSize, bool bold, bool italic) {
  QFont font(family);
  // Qt rejects pixel sizes below 1, so the size is raised to 1.
  font.setPixelSize(std::max(1, pixelSize));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QString ansiText(const char* text) {
  // The bytes 0x80 to 0x9F of Windows-1252; the others are Latin-1.
  static const char16_t kHigh[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  QString out;
  if (!text) return out;
  // A null pointer gives an empty string. Bytes 0x80..0x9F are looked up in the table; every other
  // byte keeps its own code point.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    out.append(*p >= 0x80 && *p < 0xA0 ? QChar(kHigh[*p - 0x80]) : QChar(*p));
  return out;
}

QString ansiText(const std::string& text) { return ansiText(text.c_str()); }

void addClockwiseArc(QPainterPath& path, const QRectF& rect, double startDegrees, double sweepDegrees,
                     bool moveFirst) {
  // Qt counts angles counterclockwise, so negating both angles turns clockwise degrees into Qt's.
  // For example, 90 clockwise (6 o'clock) becomes Qt's -90, also 6 o'clock.
  if (moveFirst) path.arcMoveTo(rect, -startDegrees);
  path.arcTo(rect, -startDegrees, -sweepDegrees);
}

namespace {

void paintText(QPainter& painter, const WheelText& t) {
  // A size of zero or below draws nothing.
  if (t.pixelSize <= 0) return;
  // A fractional pixel size is a point size at the device's resolution.
  const QPaintDevice* device = painter.device();
  // Without a device or a reported DPI, 96 is assumed. A point size keeps fractions: 12 px at 96
  // dpi gives 9 pt.
  const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96.0;
  QFont font(t.family);
  font.setPointSizeF(t.pixelSize * 72.0 / dpi);
  font.setBold(t.bold);
  font.setItalic(t.italic);
  painter.setFont(font);
  painter.setPen(QPen(t.colour));
  painter.drawText(t.box, t.flags, t.text);
}

// The straight segments of a path made only of them (move, line, move,
// line...); false for any other path.
bool segmentsOf(const QPainterPath& path, QVarLengthArray<QLineF, 8>& lines) {
  const int n = path.elementCount();
  // Fewer than two elements, or an odd count, cannot be move/line pairs.
  if (n < 2 || n % 2 != 0) return false;
  for (int i = 0; i < n; i += 2) {
    const QPainterPath::Element& a = path.elementAt(i);
    const QPainterPath::Element& b = path.elementAt(i + 1);
    if (!a.isMoveTo() || !b.isLineTo()) return false;
    lines.append(QLineF(QPointF(a), QPointF(b)));
  }
  return true;
}

}  // namespace

void paintWheelScene(QPainter& painter, const WheelScene& scene) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, scene.antialiased);
  painter.setRenderHint(QPainter::TextAntialiasing, scene.antialiased);
  for (const WheelItem& item : scene.items) {
    if (item.kind == WheelItem::Text) {
      paintText(painter, item.text);
      continue;
    }
    const WheelShape& s = item.shape;
    // A plain circle is drawn by drawEllipse over its path's bounding box, with fill and outline
    // set on the painter.
    if (s.circle && !s.strokeFirst) {
      // Filled, then outlined, in one call.
      painter.setBrush(s.brush ? QBrush(*s.brush) : QBrush(Qt::NoBrush));
      painter.setPen(s.pen ? qtPen(*s.pen) : QPen(Qt::NoPen));
      painter.drawEllipse(s.path.boundingRect());
      continue;
    }
    auto fill = [&] {
      // fillPath takes its own brush, so the painter's brush does not matter here.
      if (s.brush) painter.fillPath(s.path, *s.brush);
    };
    auto stroke = [&] {
      if (!s.pen) return;
      painter.setPen(qtPen(*s.pen));
      // With no brush set, drawPath outlines the path without filling it a second time.
      painter.setBrush(Qt::NoBrush);
      QVarLengthArray<QLineF, 8> lines;
      // Paths made only of move/line pairs go through drawLines; curves and closed figures go
      // through drawPath.
      if (segmentsOf(s.path, lines))
        painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
      else
        painter.drawPath(s.path);
    };
    // With the outline first, the fill covers the inner half of the stroke.
    if (s.strokeFirst) {
      stroke();
      fill();
    } else {
      fill();
      stroke();
    }
  }
  painter.restore();
}

}  // namespace display
