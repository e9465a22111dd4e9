// The picture of the ashtakavarga periods: in the upper half of its
// rectangle a time scale of years (with the person's age) and months over the
// span of the periods; in the lower half three bars (dasa, bhukti, antara
// lords), where consecutive periods with one lord make one cell whose width is
// its share of the whole duration, filled with the lord's colour, with its
// glyph, and a hover text when hover objects are asked for.
//
// layoutAshtakaPicture works out every cell, label and glyph (a pure function
// of its inputs and of the text measure it is given; tests read it);
// drawAshtakaPicture strokes that on a QPainter and hands the hover objects
// to the caller's list.
#pragma once

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/wheelhover.h"
#include "engine/ashtakavarga.h"
#include "foundation/mydatehour.h"

struct Options;
class QPainter;

namespace display {

// The size a text takes in a font family at a pixel size; with a wrap width
// above 0 the text may break into lines of that width.
using AshtakaTextMeasure =
    std::function<QSizeF(const QString& text, const QString& family, double pixelSize, double wrapWidth)>;
// The measure of the screen's fonts.
AshtakaTextMeasure screenTextMeasure();

// One cell of the year or month row: its outline from left to right (clipped
// to the rectangle) and its label, drawn only when it fits.
struct AshtakaScaleCell {
  int left = 0;
  int right = 0;
  int top = 0;
  int height = 0;
  QString label;
  bool labelShown = false;
};

// One cell of a bar: a run of periods with one lord.
struct AshtakaBarCell {
  int level = 0;  // 0 dasa, 1 bhukti, 2 antara
  int body = -1;
  double x = 0, y = 0, width = 0, height = 0;
  QColor fill;            // the body's first colour at alpha 128
  bool glyph = false;     // the lord's glyph, with or without hover objects
  int glyphSize = 0;
  int glyphX = 0, glyphY = 0;
  std::string hoverText;  // Windows-1252, at most 149 characters
};

struct AshtakaPictureLayout {
  // The time scale (absent without periods).
  bool scale = false;
  double x0 = 0;  // where the first year begins, at or left of the rectangle
  double pixelsPerYear = 0;
  double pixelsPerMonth = 0;
  QColor scalePen;    // "Pen drawing", opaque, width 1
  QColor scaleText;   // "Normal text", opaque
  QString fontFamily; // the information font's face
  double fontPixels = 0;
  std::vector<AshtakaScaleCell> years, months;
  // The bars (absent without periods or options).
  bool bars = false;
  QColor barPen;  // "Pen drawing" at alpha 50
  double barPenWidth = 1;
  std::vector<AshtakaBarCell> cells;
  bool antialiased = false;
};

// The person's age in whole years at the middle of a year (halves go down).
int ashtakaAgeAt(const mydatehour& midYear, const mydatehour& birth);

AshtakaPictureLayout layoutAshtakaPicture(const QRect& rect, const MemTabEnrAshtaka* periods,
                                          const mydatehour& birth, const Options* options, bool withHovers,
                                          const AshtakaTextMeasure& measure);

// Draws the picture into the rectangle; the hover objects of the cells are
// appended to `hovers` when it is given. The painter's state is kept.
void drawAshtakaPicture(QPainter& painter, const QRect& rect, const MemTabEnrAshtaka* periods,
                        const mydatehour& birth, const std::unique_ptr<Options>* options, MemTabObjetEcran* hovers);

}  // namespace display
