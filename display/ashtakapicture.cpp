/*
 * Lays out and draws a picture of a sequence of periods. The upper half of the rectangle holds a
 * time scale, with a row of year cells labelled with the year and an age, over a row of month
 * cells. The lower half holds three rows of bars, one each for the dasa, bhukti and antara lord,
 * with widths in proportion to days. layoutAshtakaPicture computes all positions, colours and
 * labels into a plain layout, taking text measurement as a parameter. drawAshtakaPicture turns
 * that layout into a WheelScene of shapes, texts, glyphs and hover areas, paints it, and appends
 * the hovers to the caller's table.
 */
#include "display/ashtakapicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "data/options.h"
#include "display/chartwheelpainters.h"
#include "display/listings/listings.h"
#include "display/wheelglyphs.h"
#include "display/wheelscene.h"
#include "engine/vedictables.h"
#include "platform/strings.h"
#include "foundation/mymath.h"

namespace display {

namespace {

// Caps the loop in scaleRow so that a tiny step over a wide rectangle cannot produce an unbounded
// number of cells.
constexpr int kMaxScaleCells = 100000;  // a span too long for its width draws no more

std::string shortDate(const mydatehour& d) {
  char buffer[100] = {};
  d.format(buffer, sizeof buffer);
  return buffer;
}

// One row of the scale: cells of `step` pixels from x0, clipped to the
// rectangle; label(k) names the k-th cell from x0.
template <typename Label>
void scaleRow(std::vector<AshtakaScaleCell>& row, const QRect& rect, double x0, double step, int top, int height,
              const QString& family, double pixels, bool wrap, const AshtakaTextMeasure& measure, Label label) {
  // The `!(step > 0)` form also rejects a NaN step, and a non-finite x0 is rejected as well.
  if (!(step > 0) || !std::isfinite(x0)) return;
  const int right = rect.left() + rect.width();
  int k = 0;
  // k counts cells from x0, including those left of the rectangle, so labels stay tied to their
  // true year or month.
  for (double x = x0; x < right && k < kMaxScaleCells; x += step, ++k) {
    const int l = std::max(boundedInt(x), rect.left());
    const int r = std::min(boundedInt(x + step), right);
    // Cells whose right edge falls before the rectangle's left edge are skipped. A zero-width cell
    // at the edge is kept, but it shows no label.
    if (r - l < 0) continue;  // wholly left of the rectangle
    AshtakaScaleCell cell;
    cell.left = l;
    cell.right = r;
    cell.top = top;
    cell.height = height;
    cell.label = label(k);
    // Month labels are measured wrapped to the cell width; year labels are measured on one line
    // (wrap width 0).
    const QSizeF size = measure ? measure(cell.label, family, pixels, wrap ? r - l : 0) : QSizeF();
    // Without a measure function, no label is shown at all.
    cell.labelShown = measure && r - l >= size.width();
    row.push_back(std::move(cell));
  }
}

}  // namespace

AshtakaTextMeasure screenTextMeasure() {
  return [](const QString& text, const QString& family, double pixels, double wrap) {
    return measureWheelText(text, family, pixels, false, false, wrap);
  };
}

int ashtakaAgeAt(const mydatehour& midYear, const mydatehour& birth) {
  const double years = static_cast<double>(midYear - birth) / 365.25;
  // Rounds the age in Julian years to the nearest whole year, with halves going down: 29.5 →
  // ceil(29.0) = 29, and 29.6 → ceil(29.1) = 30.
  return boundedInt(std::ceil(years - 0.5));
}

AshtakaPictureLayout layoutAshtakaPicture(const QRect& rect, const MemTabEnrAshtaka* periods,
                                          const mydatehour& birth, const Options* o, bool withHovers,
                                          const AshtakaTextMeasure& measure) {
  AshtakaPictureLayout layout;
  // Only smoothing modes 2 and 4 turn antialiasing on.
  layout.antialiased = o && (o->smoothingMode == 2 || o->smoothingMode == 4);
  if (!periods || periods->getCount() == 0 || rect.isEmpty()) return layout;
  const int left = rect.left();
  const int right = rect.left() + rect.width();
  const int top = rect.top();
  const int bottom = rect.top() + rect.height();
  // Splits the rectangle: the scale takes the rows from top to mid, and the bars take those from
  // mid to bottom.
  const int mid = top + (bottom - top) / 2;
  const EnrAshtaka& first = *periods->at(0);
  const EnrAshtaka& last = *periods->at(periods->getCount() - 1);

  // The time scale.
  const double span = static_cast<double>(last.end - first.start);
  if (span > 0 && std::isfinite(span)) {
    layout.scale = true;
    layout.scalePen = colourOf(o ? o->drawingPenColour : 0);
    layout.scaleText = colourOf(o ? o->normalTextColour : 0);
    layout.fontFamily = QString::fromLatin1(o ? o->informationFont.faceName : "");
    const double h = mid - top;
    layout.fontPixels = h / 8;
    // Width in pixels per 365.25 days of the whole span. For example, 800 px over 3652.5 days
    // gives 80 px a year and about 6.67 px a month.
    layout.pixelsPerYear = (right - left) * 365.25 / span;
    layout.pixelsPerMonth = layout.pixelsPerYear / 12;
    mydatehour yearStart = first.start;
    yearStart.startOfYear();
    // Moves x0 left to 1 January of the first period's year, so year cells start on year
    // boundaries. At 80 px a year, a start 73 days into the year gives x0 = left − 16.
    layout.x0 = left - static_cast<double>(first.start - yearStart) / 365.25 * layout.pixelsPerYear;
    const int rowHeight = boundedInt(h / 2);
    const int firstYear = first.start.year();
    scaleRow(layout.years, rect, layout.x0, layout.pixelsPerYear, top, rowHeight, layout.fontFamily,
             layout.fontPixels, false, measure, [&](int k) {
               const int year = firstYear + k;
               QString label = QString::number(year);
               // The age on 6 June of that year, in the calendar the scale shows.
               mydatehour midYear;
               if (midYear.setFields(year, 6, 6, 0, 0, 0, false) && midYear.isValid())
                 label += QStringLiteral(" (%1 %2)")
                              .arg(QString::number(ashtakaAgeAt(midYear, birth)),
                                   QString::fromLatin1(stringTableText(3577)));
               return label;
             });
    scaleRow(layout.months, rect, layout.x0, layout.pixelsPerMonth, top + rowHeight, rowHeight,
             layout.fontFamily, layout.fontPixels, true, measure,
             [](int k) { return QString::number(k % 12 + 1); });
  }

  // The bars.
  if (!o) return layout;
  layout.bars = true;
  layout.barPen = colourOf(o->drawingPenColour, 50);
  layout.barPenWidth = o->drawingPenWidth + 1;
  double total = 0;
  // Bar widths are each run's days divided by this total, times the full width.
  for (uint32_t i = 0; i < periods->getCount(); ++i) total += periods->at(i)->days;
  const int rowHeight = (bottom - mid) / 3;
  const uint32_t n = periods->getCount();
  for (int level = 0; level < 3; ++level) {
    const double y = mid + level * rowHeight;
    double x = left;
    auto lordOf = [level](const EnrAshtaka& p) {
      return level == 0 ? p.dasaLord : level == 1 ? p.bhuktiLord : p.antaraLord;
    };
    uint32_t runFirst = 0;
    double run = 0;
    // Ends the current run of equal lords as one cell, drawn from x and named by its first period.
    // The next run then starts where this one ends.
    auto close = [&](const mydatehour& end) {
      const EnrAshtaka& f = *periods->at(runFirst);
      const double width = total > 0 ? (right - left) * run / total : 0;
      const int body = lordOf(f);
      // A lord outside 0–17 gets no cell, but x still advances, so the bars after it stay in place
      // in time.
      if (body >= 0 && body <= 17) {
        AshtakaBarCell cell;
        cell.level = level;
        cell.body = body;
        cell.x = x;
        cell.y = y;
        cell.width = width;
        cell.height = rowHeight;
        cell.fill = colourOf(o->bodyColours[body][0], 128);
        // Every cell shows its lord's glyph; the hint text is only made
        // when hover objects are asked for.
        cell.glyph = true;
        int size = boundedInt(std::min(width / 2, static_cast<double>(rowHeight) / 4));
        // A cell too narrow for a glyph still gets a size of 2.
        if (size == 0) size = 2;
        cell.glyphSize = size;
        cell.glyphX = boundedInt(x + width / 2);
        cell.glyphY = boundedInt(y + static_cast<double>(rowHeight) / 2);
        if (withHovers) {
          // The hint covers the whole run, from its first period's start to the given end date,
          // which is either the next run's start or the last period's end.
          std::string text = shortDate(f.start) + " " + shortDate(end) + " " + stringTableText(3173 + body) + "\n";
          for (const auto& [heading, label] : ashtakaQualityLabels(f, level)) text += heading + ": " + label + " ";
          // Hint text is capped at 149 characters.
          if (text.size() > 149) text.resize(149);
          cell.hoverText = std::move(text);
        }
        layout.cells.push_back(std::move(cell));
      }
      x += width;
      run = 0;
    };
    for (uint32_t i = 0; i < n; ++i) {
      const EnrAshtaka& p = *periods->at(i);
      // The first period opens the first run. A period with the same lord as the run's first
      // extends the run instead of closing it.
      if (i == 0 || lordOf(p) == lordOf(*periods->at(runFirst))) {
        run += p.days;
        continue;
      }
      close(p.start);
      runFirst = i;
      run = p.days;
    }
    close(last.end);
  }
  return layout;
}

void drawAshtakaPicture(QPainter& painter, const QRect& rect, const MemTabEnrAshtaka* periods,
                        const mydatehour& birth, const std::unique_ptr<Options>* options, MemTabObjetEcran* hovers) {
  const Options* o = options ? options->get() : nullptr;
  const AshtakaPictureLayout layout =
      layoutAshtakaPicture(rect, periods, birth, o, hovers != nullptr, screenTextMeasure());
  WheelScene scene;
  scene.antialiased = layout.antialiased;
  scene.collectHovers = hovers != nullptr;
  const WheelPen scalePen{layout.scalePen, 1.0, 0};
  for (const std::vector<AshtakaScaleCell>* row : {&layout.years, &layout.months}) {
    // Only month labels wrap; year labels are kept to one line.
    const bool wrap = row == &layout.months;
    for (const AshtakaScaleCell& c : *row) {
      WheelShape outline;
      outline.path.addRect(QRectF(c.left, c.top, c.right - c.left, c.height));
      outline.pen = scalePen;
      scene.addShape(std::move(outline));
      if (!c.labelShown) continue;
      WheelText text;
      text.text = c.label;
      text.family = layout.fontFamily;
      text.pixelSize = layout.fontPixels;
      text.box = QRectF(c.left, c.top, c.right - c.left, c.height);
      text.flags = Qt::AlignCenter | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
      text.colour = layout.scaleText;
      scene.addText(std::move(text));
    }
  }
  const WheelPen barPen{layout.barPen, layout.barPenWidth, 0};
  for (const AshtakaBarCell& c : layout.cells) {
    WheelShape cell;
    cell.path.addRect(QRectF(c.x, c.y, c.width, c.height));
    cell.pen = barPen;
    cell.brush = c.fill;
    scene.addShape(std::move(cell));
    if (!c.glyph) continue;
    addBodyGlyph(scene, c.glyphX, c.glyphY, c.glyphSize, c.body, false, o, nullptr);
    // Hovers gathered by the scene are handed to the caller only after painting, and only when a
    // hover table was supplied.
    scene.addHover(c.hoverText, c.glyphX, c.glyphY, c.glyphSize);
  }
  paintWheelScene(painter, scene);
  if (hovers)
    for (HoverRecord& r : scene.hovers) hovers->emplace_back(std::move(r));
}

}  // namespace display
