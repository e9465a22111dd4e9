// The painters of the chart wheel's rings, houses, aspects and data panel,
// called by buildChartWheel in a fixed order. Each appends its figures and
// hover records to the scene; radii and sizes in pixels, the wheel frame
// places the longitudes (see chartwheel.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/chartwheel.h"
#include "display/wheelglyphs.h"

class mydatehour;
struct BodyPosition;

namespace display {

// The body positions and the house cusps (radians) of a chart in the zodiac
// in use: 0 fixed, any other value movable.
const BodyPosition* positionsInUse(const CarteduCiel* chart, int zodiac);
const long double* cuspsInUse(const CarteduCiel* chart, int zodiac);

// Ring-edge flags of a planet ring and of the star ring.
enum RingEdge : int {
  kOuterCircle = 1,
  kInnerCircle = 4,
  kOuterMarks = 8,
  kInnerMarks = 16,
};

void addStarRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& frame, double outer, double width,
                 int edges, bool colourGlyphs, mylist_star* stars, const Options* options,
                 const mydatehour& birthUT, const mydatehour& zeroDate, long double siderealTimeRadians,
                 long double latitudeDegrees);
void addSignRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& frame, double outer, double width,
                 const Options* options, int wingdings, bool colour);
void addNakshatraRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& frame, double outer,
                      double width, const Options* options);
void addGraduationRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& frame, double outer,
                       double width, bool signsHidden, const Options* options);
void addExaltationMarks(WheelScene& scene, const WheelPen& pen, const WheelFrame& frame, double outer,
                        double depth, const Options* options, const mydatehour& date);
void addPlanetRing(WheelScene& scene, const WheelPen& pen, const WheelFrame& frame, double outer, double width,
                   bool colourGlyphs, int edges, const Options* options, const CarteduCiel* chart,
                   uint32_t planetSet, bool nicePlanets);
// The house cusps as arrows from R - span to the rim R, each with its label
// (layoutHouseLabel) and a hover at the arrow's tip.
void addHouseCusps(WheelScene& scene, const WheelFrame& frame, double R, double span, double labelSize,
                   int penWidth, ColorRef colour, const long double* cusps, int count, const Options* options,
                   const CarteduCiel* chart, const QRectF& area = QRectF());
// Where the label of a cusp at the screen angle goes, for a label of that
// size: centred on the cusp's ray, just outside the rim (at R plus half the
// label's diagonal); where that would pass the edge of `area` (the wheel's
// part of the drawing), brought in along the ray until the whole label lies
// inside it. An empty area keeps every label just outside the rim. The
// cusp's arrow runs to the rim, or to the label brought in over it.
struct HouseLabelPlace {
  QRectF box;
  double arrowEnd = 0;  // radius
};
HouseLabelPlace layoutHouseLabel(const WheelFrame& frame, double R, double angle, const QSizeF& box,
                                 const QRectF& area);

// The radii of the aspect figures: the aspect circles of both charts and the
// start radii of both charts' cusp lines.
struct AspectRadii {
  double rOut = 0, rIn = 0;
  double cuspStartOut = 0, cuspStartIn = 0;
};

void addWesternAspects(WheelScene& scene, const WheelFrame& frame, const AspectRadii& radii,
                       const MemTabAspects* aspects, const CarteduCiel* outside, const CarteduCiel* inside,
                       uint32_t mode, uint32_t outsideSet, uint32_t insideSet, int zodiac);
void addWesternAspectsToHouses(WheelScene& scene, const WheelFrame& frame, const AspectRadii& radii,
                               const MemTabAspects* aspects, const CarteduCiel* outside,
                               const CarteduCiel* inside, uint32_t mode, uint32_t houseBits,
                               uint32_t outsideSet, uint32_t insideSet, int zodiac);
void addHinduAspects(WheelScene& scene, const WheelFrame& frame, const AspectRadii& radii,
                     const HinduAspectList* list, const CarteduCiel* outside, const CarteduCiel* inside,
                     uint32_t mode, uint32_t outsideSet, uint32_t insideSet, int zodiac);
void addHinduAspectsToHouses(WheelScene& scene, const WheelFrame& frame, const AspectRadii& radii,
                             const HinduAspectList* list, const CarteduCiel* outside, const CarteduCiel* inside,
                             uint32_t mode, uint32_t houseBits, uint32_t outsideSet, uint32_t insideSet,
                             int zodiac);

// The panel's text blocks, each with its font style, in writing order.
struct PanelBlock {
  std::string text;  // Windows-1252
  bool bold = false;
  bool italic = false;
  bool measured = true;  // the last block is written without moving down
};
// The vedhas of the transit chart's planets on the natal Moon, one line each:
// "Transit of <planet> is annihilated by <planet>".
std::string vedhaLines(const CarteduCiel& natal, const CarteduCiel& transit);
std::vector<PanelBlock> dataPanelBlocks(const CarteduCiel* outside, const CarteduCiel* inside,
                                        const Options* options);
// The panel's text at the options' information font, `zoom` times as large
// in a zoomed picture.
void addDataPanel(WheelScene& scene, const QRectF& panel, const CarteduCiel* outside, const CarteduCiel* inside,
                  const Options* options, double dpi, double zoom = 1);
// The height the panel's text takes when it wraps at `width`.
double dataPanelHeight(double width, const CarteduCiel* outside, const CarteduCiel* inside, const Options* options,
                       double dpi);

// The size a text takes in a font of that pixel size (fractional sizes
// measured as drawn); with `wrapWidth` above 0 the text wraps at it.
QSizeF measureWheelText(const QString& text, const QString& family, double pixelSize, bool bold, bool italic,
                        double wrapWidth = 0);
// The pixel size of a stored font (its height in pixels; 8 points for 0).
double logFontPixels(const LogFont& font, double dpi);

}  // namespace display
