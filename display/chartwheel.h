// The chart wheel: one chart, or two superposed, drawn inside a rectangle.
// From the outside in: fixed stars, the outside chart's planets, the signs,
// the nakshatras, the degree marks, the inside chart's planets and an empty
// disc crossed by the aspect lines; house cusps as arrows to the rim; a data
// panel at the right when asked.
//
// buildChartWheel works the geometry out and computes every figure, text and
// hover record (a pure function but for the two process-wide values below);
// drawChartWheel strokes that on a QPainter and hands the hover records to
// the caller's holder. The chart window draws with it into its cached
// picture; its printout prints with printChartWheel.
#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

#include "display/wheelhover.h"
#include "display/wheelscene.h"
#include "foundation/mylist.h"
#include "foundation/textstyle.h"

class CarteduCiel;
class aspect_hindou;
class star;
struct Aspect;
struct Options;
using MemTabAspects = mylist<Aspect>;
using HinduAspectList = mylist<aspect_hindou>;
using mylist_star = mylist<star>;

class QPainter;
class QPaintDevice;

namespace display {

// The fourteen display settings of a chart window. The built-in values are
// those of a window without options.
struct ChartDisplaySettings {
  uint32_t occidentalAspectMode = 13;  // 1 within outside, 4 within inside, 8|16 between
  uint32_t hinduAspectMode = 0;
  uint32_t houseBits = 3;              // bit 0 outside houses, bit 1 inside houses
  uint32_t outsidePlanetSet = 0xFFFFFFFFu;
  uint32_t insidePlanetSet = 0xFFFFFFFFu;
  uint8_t horizontalHorizon = 0;
  uint8_t nicePlanets = 1;
  uint8_t infosRight = 1;
  uint8_t showStars = 1;
  uint8_t showSigns = 1;
  uint8_t showExaltations = 1;
  uint8_t showGraduations = 1;
  uint8_t showNakshatras = 1;
  uint8_t aspectsOnHouses = 0;

  friend bool operator==(const ChartDisplaySettings&, const ChartDisplaySettings&) = default;
};

// The settings of the options record (the built-in values without one).
ChartDisplaySettings displaySettingsFromOptions(const Options* options);

struct WheelRequest {
  int left = 0, top = 0, right = 0, bottom = 0;  // device pixels
  const CarteduCiel* outsideChart = nullptr;
  const CarteduCiel* insideChart = nullptr;
  const Options* options = nullptr;
  mylist_star* stars = nullptr;  // their position caches are updated
  const MemTabAspects* aspects = nullptr;
  const HinduAspectList* hinduAspects = nullptr;
  ChartDisplaySettings settings;
  bool colourGlyphs = true;
  // Receives the hover objects of the drawing (its previous list, with its
  // balloons, is deleted); null: none are made.
  std::unique_ptr<MemTabObjetEcran>* hoverList = nullptr;
  double dpi = 96;  // of the device, for sizes given in points
  // The zoom of a picture drawn larger than its window: the data panel's
  // text grows with it, as the wheel does.
  double zoom = 1;
};

// One ring of the wheel; absent rings take no room.
struct WheelRing {
  bool present = false;
  double outer = 0;
  double width = 0;
  double inner() const { return outer - width; }
};

// Where longitudes go: longitude l (radians) lies at the counterclockwise
// screen angle start + direction * l.
struct WheelFrame {
  double cx = 0, cy = 0;
  double start = 0;
  int direction = 1;
  double angleOf(long double longitudeRadians) const {
    return start + direction * static_cast<double>(longitudeRadians);
  }
  QPointF at(double radius, double angle) const { return polarPoint(cx, cy, radius, angle); }
};

struct WheelGeometry {
  bool tooSmall = false;
  bool empty = false;  // no chart at all
  const CarteduCiel* outside = nullptr;  // the charts as drawn
  const CarteduCiel* inside = nullptr;
  int R = 0;
  int m = 0;
  WheelFrame frame;
  WheelRing stars, outsidePlanets, signs, nakshatras, graduations, insidePlanets;
  double rOut = 0, rIn = 0;  // aspect radii
  int spanIn = 0, spanOut = 0;
  double labelSizeIn = 0, labelSizeOut = 0;
  double exaltationOuter = 0, exaltationDepth = 0;
  QRectF panel;  // empty without the panel
  // The wheel's part of the rectangle (all of it but the panel's side):
  // every house label lies inside it.
  QRectF area;
};

WheelGeometry wheelGeometry(const WheelRequest& request);

// The figures, texts and hover records of the drawing.
WheelScene buildChartWheel(const WheelRequest& request, WheelGeometry* geometry = nullptr);
// Draws the wheel; the painter's state is left as it was.
void drawChartWheel(QPainter& painter, const WheelRequest& request);

// Printing. A printed drawing is the one the screen would show in a window
// of the rectangle's size in screen pixels, enlarged to the device's
// resolution, so that pens, glyph strokes and texts keep the proportions the
// screen shows; when its labels would pass the rectangle, it is reduced and
// centred in it. The request's rectangle is in device pixels; no hover
// objects are made.
//
// With the data panel asked for, a page wider than high has it beside the
// wheel as the screen does; a page higher than wide has it across the top
// (buildPortraitPage), the wheel below it as large as the rest allows.
void printChartWheel(QPainter& painter, const WheelRequest& request);
// The page of a portrait print with the panel: the panel wrapped at the
// rectangle's width at its top, the wheel (without a panel of its own) in
// the square below it.
WheelScene buildPortraitPage(const WheelRequest& request);
// The same for any scene: `build` makes it for a rectangle in screen pixels.
void printWheelScene(QPainter& painter, const QRect& deviceRect,
                     const std::function<WheelScene(const QRect& screenRect)>& build);
// Device pixels per screen pixel, across and down: the device's resolution
// over the primary screen's (96 dots per inch without a screen).
QSizeF devicePixelsPerScreenPixel(const QPaintDevice& device);
// What the strokes and texts of a scene cover (pens counted whole).
QRectF sceneBounds(const WheelScene& scene);

// The size below which a drawing shows only "I am too small!": a sixth of
// the primary screen's available size, taken at the first drawing.
QSize wheelTooSmallThresholds();
void setWheelTooSmallThresholds(QSize size);
void resetWheelTooSmallThresholds();  // the next drawing takes them again
// The line colour of the latest drawing that read its colours (black before).
ColorRef rememberedWheelLineColour();
void setRememberedWheelLineColour(ColorRef colour);
void resetRememberedWheelLineColour();

}  // namespace display
