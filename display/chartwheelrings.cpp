// The rings of the wheel: fixed stars, signs, nakshatras, degree marks,
// exaltation marks, the planet rings and the house cusps.
#include <QFontMetricsF>

#include <cmath>
#include <string>

#include "data/options.h"
#include "data/stars.h"
#include "display/chartwheelpainters.h"
#include "display/listings/listingwriter.h"
#include "display/wheelglyphlayout.h"
#include "engine/carteduciel.h"
#include "engine/vedictables.h"
#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/names.h"
#include "platform/signposition.h"

namespace display {

namespace {

// Formats the degrees as a sign position through the platform formatter, into a 100-character
// buffer.
std::string signPosition(long double degrees) {
  myangle a;
  a.setDegrees(degrees);
  char buffer[100];
  formatSignPosition(a, buffer, sizeof buffer);
  return buffer;
}

std::string degreesText(long double degrees) {
  myangle a;
  a.setDegrees(degrees);
  const mystring t = a.toText(2);
  return t.getText() ? t.getText() : "";
}

// When the angle holds no degree value, its own two-decimal text is used instead.
std::string angleDegreesText(const myangle& angle) {
  long double degrees = 0;
  if (!angle.getDegrees(degrees)) {
    const mystring t = angle.toText(2);
    return t.getText() ? t.getText() : "";
  }
  return degreesText(degrees);
}

std::string bodyName(int body) {
  char name[64];
  planetName(body, name, sizeof name);
  return name;
}

// Truncates toward zero, so 3.7 becomes 3 and -3.7 becomes -3; marks and glyphs are placed on
// whole pixels this way.
double wholeToward0(double v) { return std::trunc(v); }

}  // namespace

void addStarRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& frame, double outer, double width,
                 int edges, bool colourGlyphs, mylist_star* stars, const Options* o, const mydatehour& birthUT,
                 const mydatehour& zeroDate, long double siderealTimeRadians, long double latitudeDegrees) {
  // The edge circles are drawn even when stars are hidden: the check on showStars comes only after
  // them.
  if (!stars || !o) return;
  if (edges & kOuterCircle) addCircle(scene, pen, std::nullopt, frame.cx, frame.cy, outer, true, false);
  if (edges & kInnerCircle) addCircle(scene, pen, std::nullopt, frame.cx, frame.cy, outer - width, true, false);
  if (o->showStars != 1) return;
  // Positions are referred to the zero date's equinox when movableZodiac is 0, and to the birth
  // date otherwise.
  const mydatehour& equinox = o->astro.movableZodiac == 0 ? zeroDate : birthUT;
  myangle sidereal, latitude;
  sidereal.setRadians(siderealTimeRadians);
  latitude.setDegrees(latitudeDegrees);
  const double dot = width / 8;
  for (uint32_t i = 0; i < stars->getCount(); ++i) {
    // The cast is needed because computing positions writes into the list's star entries, and each
    // drawing computes them again.
    star* s = const_cast<star*>(stars->at(i));
    s->ComputeEclipticPosition(equinox, birthUT);
    long double longitude = 0, latitudeRad = 0;
    if (!s->GetLongitude().getRadians(longitude) || !std::isfinite(longitude)) continue;
    // Stars take one of four lanes by list index. With width 40, lanes 0 to 3 sit 5, 15, 25 and 33
    // px inside outer (lane 3 is pulled out by 2 px), and each dot has radius 5.
    const int lane = static_cast<int>(i % 4);
    const double radius = outer - width / 8 - (width / 4) * lane + (lane == 3 ? 2.0 : 0.0);
    const QPointF p = frame.at(radius, frame.angleOf(longitude));
    // This is computed before the hover is built, so the azimuth and elevation read below belong
    // to this birth time and this latitude.
    s->ComputeHorizontalPosition(birthUT, sidereal, latitude);
    if (colourGlyphs)
      addCircle(scene, pen, colourOf(spectralClassValue(s->GetSpectrum(), o->spectrumColours)), p.x(), p.y(),
                dot, true, true);
    else
      addCircle(scene, pen, std::nullopt, p.x(), p.y(), dot, true, false);
    if (!scene.collectHovers) continue;
    mystring description;
    s->Describe(description, "\n");
    std::string text = description.getText() ? description.getText() : "";
    // The hover is the star's description followed by its longitude as a sign position, its
    // latitude, its azimuth and its elevation, with each label taken from the listing texts.
    for (const std::string& piece :
         {std::string("\n"), listing::text(3593), signPosition(rad2deg(longitude)), std::string(" "),
          listing::text(3594),
          s->GetLatitude().getRadians(latitudeRad) ? degreesText(rad2deg(latitudeRad))
                                                   : angleDegreesText(s->GetLatitude()),
          std::string("\n"), listing::text(3595), angleDegreesText(s->GetAzimuth()), std::string(" "),
          listing::text(3596), angleDegreesText(s->GetElevation())})
      text.append(piece);
    scene.addHover(text, p.x(), p.y(), dot);
  }
}

// Draws twelve sectors of π/6 each, starting at frame.start and going in frame.direction. All
// sectors are drawn first and then the glyphs, so no sector paints over a glyph. Each glyph sits
// half a sector in (π/12), on the ring's middle radius.
void addSignRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& f, double outer, double width,
                 const Options* o, int wingdings, bool colour) {
  if (!o) return;
  const int d = f.direction;
  for (int s = 0; s < 12; ++s) {
    const double a1 = f.start + d * s * kPi / 6, a2 = f.start + d * (s + 1) * kPi / 6;
    addRingSector(scene, pen, colourOf(o->signColours[s]), f.cx, f.cy, outer - width, width, a1, a2, colour);
  }
  for (int s = 0; s < 12; ++s) {
    const double a = f.start + d * s * kPi / 6 + d * kPi / 12;
    const QPointF c = f.at(outer - width / 2, a);
    addSignGlyph(scene, s, c.x(), c.y(), width / 3, wingdings, o->drawingPenColour, o->drawingPenWidth);
    scene.addHover(listing::text(3188 + s), c.x(), c.y(), width / 3);
  }
}

void addNakshatraRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& f, double outer, double width,
                      const Options* o) {
  if (!o) return;
  const int d = f.direction;
  // Draws 27 sectors of 2π/27 each. The colour follows n % 9, so colours repeat every nine
  // sectors, and sectors are filled only when colourNakshatras is 1. The glyph of the row's lord,
  // taken from its low byte, sits at the sector's centre.
  for (int n = 0; n < 27; ++n) {
    const double a1 = f.start + d * n * 2 * kPi / 27, a2 = f.start + d * (n + 1) * 2 * kPi / 27;
    addRingSector(scene, pen, colourOf(o->nakshatraLordColours[n % 9]), f.cx, f.cy, outer - width, width, a1,
                  a2, o->colourNakshatras == 1);
    const QPointF c = f.at(outer - width + width / 2, a1 + d * kPi / 27);
    const NakshatraEntry& row = o->nakshatras[n];
    const double size = width / 2 - 2.0;
    addBodyGlyph(scene, c.x(), c.y(), size, static_cast<signed char>(row.lord & 0xFF), false, o, nullptr);
    const std::string text = listing::field(row.name) + " " + listing::field(row.meaning);
    scene.addHover(text, c.x(), c.y(), size, 150);
  }
}

void addGraduationRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& f, double outer, double width,
                       bool signsHidden, const Options* o) {
  const int dir = f.direction;
  // Draws 72 marks, one every π/36. The mark with k = d % 6 equal to 0 falls every sixth step,
  // runs the full width with a pen one pixel wider, and starts a sign sector. With width 30, odd k
  // is inset width/3 at both ends, giving a mark 10 px long, and even k is inset 0.2·width, giving
  // 18 px.
  for (int d = 0; d < 72; ++d) {
    const double a = f.start + dir * d * kPi / 36;
    const int k = d % 6;
    const double inset = k == 0 ? 0 : (k % 2 == 1 ? width / 3 : 0.2 * width);
    WheelPen markPen = pen;
    if (k == 0) markPen.width += 1;
    const QPointF p1 = f.at(outer - width + inset, a), p2 = f.at(outer - inset, a);
    addLine(scene, markPen, p1.x(), p1.y(), p2.x(), p2.y());
    if (k == 0 && o) {
      const int s = (d / 6) % 12;
      WheelPen signPen;
      signPen.colour = colourOf(o->drawingPenColour);
      signPen.width = o->drawingPenWidth;
      // signsHidden goes where addSignRing passes its colour flag.
      addRingSector(scene, signPen, colourOf(o->signColours[s]), f.cx, f.cy, outer - width, width, a,
                    a + dir * kPi / 6, signsHidden);
    }
  }
}

void addExaltationMarks(WheelScene& scene, const WheelPen& pen, const WheelFrame& f, double outer, double depth,
                        const Options* o, const mydatehour& date) {
  if (!o) return;
  // Handles bodies 0 to 17, each taken from the options' chutes table at the date; a result that
  // is invalid, non-finite or negative skips that body. Each body gets one triangle at its
  // longitude in its first colour and one at the opposite point in its second colour. The opposite
  // point's text is reduced into 0..360, so 350° reads as 170°.
  for (int b = 0; b < 18; ++b) {
    long double a = 0;
    if (!precessedLongitude(b, o->chutes, date).getRadians(a) || !std::isfinite(a) || a < 0) continue;
    const std::string name = bodyName(b);
    const double theta = f.angleOf(a);
    addTriangleMark(scene, pen, colourOf(o->bodyColours[b][0]), f.cx, f.cy, outer - depth, depth, theta, true,
                    false, listing::text(3526) + name + " " + signPosition(rad2deg(a)));
    const double opposite = static_cast<double>(reduceRadians(theta + kPi));
    addTriangleMark(scene, pen, colourOf(o->bodyColours[b][1]), f.cx, f.cy, outer - depth, depth, opposite,
                    true, true, listing::text(3525) + name + " " + signPosition(reduceDegrees(rad2deg(a) + 180)));
  }
}

void addPlanetRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& f, double outer, double width,
                   bool colourGlyphs, int edges, const Options* o, const CarteduCiel* chart, uint32_t planetSet,
                   bool nicePlanets) {
  if (!chart || !o) return;
  // Bits 7 and 8 (0x180) are cleared, so those two bodies never appear in this ring whatever
  // planetSet holds.
  const uint32_t set = planetSet & ~0x180u;
  const BodyPosition* positions = positionsInUse(chart, o->astro.movableZodiac);
  long double longitudes[kGlyphSlotCount];
  signed char bodies[kGlyphSlotCount];
  int count = 0;
  for (int b = 0; b < 18; ++b)
    if (isBodySelected(b, set)) {
      longitudes[count] = positions[b].longitude;
      bodies[count] = static_cast<signed char>(b);
      ++count;
    }
  WheelGlyphSlots glyphSlots;
  const double inner = outer - width;
  // When the layout fails, nothing of the ring is drawn, edges included.
  if (!layoutWheelGlyphs(longitudes, bodies, count, width, inner, nicePlanets, glyphSlots)) return;
  if (edges & kOuterCircle) addCircle(scene, pen, std::nullopt, f.cx, f.cy, outer, true, false);
  if (edges & kInnerCircle) addCircle(scene, pen, std::nullopt, f.cx, f.cy, inner, true, false);
  // Draws a radial tick at each selected body with a valid longitude, from r1 to r2 and on whole
  // pixels. The inner marks cover the ring's innermost tenth and the outer marks its outermost
  // tenth.
  auto marks = [&](double r1, double r2) {
    for (int b = 0; b < 18; ++b) {
      if (!isBodySelected(b, set) || !isValid(positions[b].longitude)) continue;
      const double a = f.angleOf(deg2rad(positions[b].longitude));
      const QPointF p1 = f.at(r1, a), p2 = f.at(r2, a);
      addLine(scene, pen, wholeToward0(p1.x()), wholeToward0(p1.y()), wholeToward0(p2.x()), wholeToward0(p2.y()));
    }
  };
  if (edges & kInnerMarks) marks(inner, inner + width / 10);
  if (edges & kOuterMarks) marks(outer - width / 10, outer);
  for (const WheelGlyphSlot& slot : glyphSlots) {
    const int b = slot.body;
    if (b < 0 || !isBodySelected(b, set) || !isValid(positions[b].longitude)) continue;
    // The radius comes from the layout slot but the angle from the body's own longitude, so a
    // glyph moved in or out still sits on its body's ray.
    const QPointF c = f.at(static_cast<double>(slot.radius), f.angleOf(deg2rad(positions[b].longitude)));
    const double x = wholeToward0(c.x()), y = wholeToward0(c.y());
    addBodyGlyph(scene, x, y, static_cast<double>(slot.size), b, colourGlyphs, o, chart);
    if (!scene.collectHovers) continue;
    std::string text = listing::text(3173 + b);
    if (isPlanetRetrograde(b, chart)) text += " " + listing::text(3171);
    text += " " + signPosition(positions[b].longitude) + " " + listing::text(3594) + degreesText(positions[b].latitude);
    text += "\n" + listing::text(3595) + degreesText(chart->azimuthelevation[b].azimuth) + " " + listing::text(3596) +
            degreesText(chart->azimuthelevation[b].elevation);
    scene.addHover(text, x, y, static_cast<double>(slot.size), 150);
  }
}

// With a 20×10 label at R = 100, half the diagonal is 11.18, so the centre sits at r = 111.18 and
// the arrow ends at the rim. Now take an area whose right edge is at 300, with cx = 200 and angle
// 0: r is clamped to (300 − 10 − 200) = 90, entry is 10, and arrowEnd becomes min(100, 80) = 80,
// which is the label's near edge.
HouseLabelPlace layoutHouseLabel(const WheelFrame& f, double R, double angle, const QSizeF& box,
                                 const QRectF& area) {
  const double w = box.width(), h = box.height();
  const double c = std::cos(angle), s = std::sin(angle);
  // Cosines and sines within 1e-9 of zero count as no movement along that axis, which avoids
  // dividing by almost nothing.
  constexpr double kAlong = 1e-9;
  // Just outside the rim: half the diagonal keeps every corner beyond it.
  double r = R + std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2));
  if (area.isValid()) {
    // Along the ray, no farther than the whole label lies inside the area.
    if (c < -kAlong) r = std::min(r, (f.cx - area.left() - w / 2) / -c);
    if (c > kAlong) r = std::min(r, (area.right() - w / 2 - f.cx) / c);
    // The top bound is used for a positive sine, so a positive sine moves the label up the screen.
    if (s > kAlong) r = std::min(r, (f.cy - area.top() - h / 2) / s);
    if (s < -kAlong) r = std::min(r, (area.bottom() - h / 2 - f.cy) / -s);
    // When the area is smaller than the label needs, the floor at 0 puts the label's centre on the
    // wheel's centre rather than past it.
    r = std::max(r, 0.0);
  }
  HouseLabelPlace place;
  const QPointF centre = f.at(r, angle);
  place.box = QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
  // The ray enters the label this far before its centre.
  double entry = r;
  if (std::abs(c) > kAlong) entry = std::min(entry, w / 2 / std::abs(c));
  if (std::abs(s) > kAlong) entry = std::min(entry, h / 2 / std::abs(s));
  place.arrowEnd = std::min(R, r - entry);
  return place;
}

void addHouseCusps(WheelScene& scene, const WheelFrame& f, double R, double span, double labelSize, int penWidth,
                   ColorRef colour, const long double* cusps, int count, const Options* o,
                   const CarteduCiel* chart, const QRectF& area) {
  if (!cusps) return;
  const QString family = o ? QString::fromLatin1(o->informationFont.faceName) : QStringLiteral("Arial");
  // Counted labels use 3597 + i. Otherwise the text is 3609 + (12 − i) % 12, so cusp 0 reads 3609,
  // cusp 1 reads 3620 and cusp 11 reads 3610: the other way round.
  const bool counted = o && o->astro.signsAndHousesSameDirection != 0;
  const QColor c = colourOf(colour);
  // Only the first twelve cusps are drawn, and invalid ones are skipped. Cusps 0, 3, 6 and 9 get a
  // pen one pixel wider and a bold label.
  for (int i = 0; i < count && i < 12; ++i) {
    if (!isValid(cusps[i])) continue;
    const double a = f.angleOf(cusps[i]);
    const std::string label = counted ? listing::text(3597 + i) : listing::text(3609 + (12 - i) % 12);
    const QString text = ansiText(label);
    const HouseLabelPlace place =
        layoutHouseLabel(f, R, a, measureWheelText(text, family, labelSize, true, false), area);
    const QPointF p1 = f.at(R - span, a), p2 = f.at(place.arrowEnd, a);
    const bool angular = i % 3 == 0;
    WheelPen pen;
    pen.colour = c;
    pen.width = penWidth + (angular ? 1 : 0);
    addArrowLine(scene, pen, p1.x(), p1.y(), p2.x(), p2.y(), 1, 12.0, 145.0);
    WheelText t;
    t.text = text;
    t.family = family;
    t.pixelSize = labelSize;
    t.bold = angular;
    t.box = place.box;
    t.flags = Qt::AlignCenter | Qt::TextDontClip;
    t.colour = c;
    scene.addText(std::move(t));
    if (!scene.collectHovers) continue;
    std::string hover = label + " " + signPosition(rad2deg(cusps[i]));
    // Only cusps 0 and 9 add an azimuth and an elevation, read from the chart's AS and MH entries.
    if (chart && (i == 0 || i == 9)) {
      const BodyAzimuthElevation& ae = chart->azimuthelevation[i == 0 ? AS : MH];
      hover += "\n" + listing::text(3595) + " " + degreesText(ae.azimuth) + "\n" + listing::text(3596) + " " +
               degreesText(ae.elevation);
    }
    // The hover sits at the arrow's tip, truncated to whole pixels, with radius 4.
    scene.addHover(hover, std::trunc(p2.x()), std::trunc(p2.y()), 4, 150);
  }
}

QSizeF measureWheelText(const QString& text, const QString& family, double pixelSize, bool bold, bool italic,
                        double wrapWidth) {
  // Fonts are made at whole pixel sizes, so the text is measured at ceil(pixelSize) and scaled by
  // k. At 10.5 px the font is 11 and k is 0.9545; a wrap width of 200 becomes 209.5 at size 11,
  // and the result is scaled back. A size of 0 or less gives k ≤ 0 and an empty size.
  const int whole = std::max(1, boundedInt(std::ceil(pixelSize)));
  const double k = pixelSize / whole;
  if (k <= 0) return QSizeF();
  const QFontMetricsF metrics(wheelFont(family, whole, bold, italic));
  QRectF r;
  if (wrapWidth > 0)
    r = metrics.boundingRect(QRectF(0, 0, wrapWidth / k, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             text);
  else
    r = metrics.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignCenter | Qt::TextDontClip, text);
  return QSizeF(r.width() * k, r.height() * k);
}

double logFontPixels(const LogFont& font, double dpi) {
  // A negative height and a positive one give the same pixel size. Only 0 falls back to 8 points,
  // which is 10.67 px at 96 dpi.
  if (font.height != 0) return std::abs(font.height);
  return 8 * dpi / 72;
}

}  // namespace display
