/*
 * Works out the wheel's geometry, builds its scene, then paints or prints it. wheelGeometry sizes
 * the rings from the rectangle and settings. buildChartWheel calls it, then adds rings, planets,
 * cusps, aspects and the panel in that order, and drawChartWheel paints the result and hands over
 * its hover records. Printing runs the same builder for a rectangle in screen pixels under a
 * painter scaled to the device. Two process-wide values are shared by all calls: the too-small
 * thresholds, taken once, and the line colour of the latest full drawing.
 */
#include "display/chartwheel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintDevice>
#include <QScreen>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "data/aspects.h"
#include "data/options.h"
#include "data/stars.h"
#include "display/chartwheelpainters.h"
#include "engine/carteduciel.h"
#include "engine/hinduaspects.h"
#include "platform/strings.h"
#include "foundation/mymath.h"

namespace display {

namespace {

struct ProcessState {
  bool thresholdsTaken = false;
  QSize thresholds;
  ColorRef lineColour = 0;
};

ProcessState& state() {
  static ProcessState s;
  return s;
}

}  // namespace

QSize wheelTooSmallThresholds() {
  ProcessState& s = state();
  if (!s.thresholdsTaken) {
    s.thresholdsTaken = true;
    s.thresholds = QSize(0, 0);
    // Without a GUI application or primary screen the thresholds stay 0 by 0, so no drawing is too
    // small. An available area of 1920 by 1080 gives 320 by 180. They are taken only once until
    // reset.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        s.thresholds = QSize(available.width() / 6, available.height() / 6);
      }
  }
  return s.thresholds;
}

void setWheelTooSmallThresholds(QSize size) {
  state().thresholdsTaken = true;
  state().thresholds = size;
}

void resetWheelTooSmallThresholds() { state().thresholdsTaken = false; }

ColorRef rememberedWheelLineColour() { return state().lineColour; }
void setRememberedWheelLineColour(ColorRef colour) { state().lineColour = colour; }
void resetRememberedWheelLineColour() { state().lineColour = 0; }

ChartDisplaySettings displaySettingsFromOptions(const Options* o) {
  ChartDisplaySettings s;
  if (!o) return s;
  s.occidentalAspectMode = o->occidentalAspectMode;
  s.hinduAspectMode = o->hinduAspectMode;
  s.houseBits = o->houseDisplay;
  s.outsidePlanetSet = o->outsidePlanetSet;
  s.insidePlanetSet = o->insidePlanetSet;
  s.horizontalHorizon = o->horizontalHorizon;
  s.nicePlanets = o->niceGlyphs;
  // Most flags turn on only for exactly 1; the nakshatra flag takes any nonzero value.
  s.infosRight = o->informationRight == 1;
  s.showStars = o->showStars == 1;
  s.showSigns = o->showSigns == 1;
  s.showExaltations = o->showExaltations == 1;
  s.showGraduations = o->showGraduations == 1;
  s.showNakshatras = o->showMoonNakshatra != 0;
  s.aspectsOnHouses = o->aspectsOnHouses == 1;
  return s;
}

const BodyPosition* positionsInUse(const CarteduCiel* chart, int zodiac) {
  // Zodiac 0 selects the fixed arrays and any other value the movable ones; chart must not be
  // null.
  return zodiac == 0 ? chart->fixgeoplanetpositions : chart->movablegeoplanetpositions;
}

const long double* cuspsInUse(const CarteduCiel* chart, int zodiac) {
  return zodiac == 0 ? chart->fixhouses : chart->movablehouses;
}

namespace {

// Hands out rings from the rim inward. A present ring starts at cur and moves cur in by its width;
// an absent one leaves cur alone and stays zero-sized.
WheelRing takeRing(bool present, int width, int& cur) {
  WheelRing ring;
  if (!present) return ring;
  ring.present = true;
  ring.outer = cur;
  ring.width = width;
  cur -= width;
  return ring;
}

}  // namespace

WheelGeometry wheelGeometry(const WheelRequest& q) {
  WheelGeometry g;
  const QSize least = wheelTooSmallThresholds();
  const int w = q.right - q.left, h = q.bottom - q.top;
  if (w < least.width() || h < least.height()) {
    g.tooSmall = true;
    return g;
  }
  if (!q.outsideChart && !q.insideChart) {
    g.empty = true;
    return g;
  }
  if (q.outsideChart && q.insideChart) {
    g.outside = q.outsideChart;
    g.inside = q.insideChart;
  } else {
    // A single chart is always drawn as the inside chart, whichever slot held it.
    g.inside = q.insideChart ? q.insideChart : q.outsideChart;
  }
  const ChartDisplaySettings& s = q.settings;
  // For 800 by 600, R = min(275, 375) = 275 and m = max(25, 13) = 25. With the panel at the right
  // the centre sits at left + 300; otherwise it sits midway.
  g.R = std::min(h / 2 - 25, w / 2 - 25);
  g.m = std::max(25, g.R / 20);
  g.frame.cx = s.infosRight ? q.left + g.m + g.R : q.left + w / 2;
  g.frame.cy = q.top + h / 2;

  const Options* o = q.options;
  const int zodiac = o ? o->astro.movableZodiac : 0;
  g.frame.direction = o ? (o->zodiacDirection < 0 ? -1 : 1) : 1;
  const double origin = o ? o->zodiacOriginAngle * kPi / 180.0 : kPi;
  g.frame.start = origin;
  if (s.horizontalHorizon) {
    const long double ascendant = cuspsInUse(g.inside, zodiac)[0];
    // This levels the ascendant. For direction 1, start = π − asc, so angleOf(asc) = π; for
    // direction −1, start = asc, so angleOf(asc) = 0. A non-finite ascendant keeps the options'
    // origin.
    if (std::isfinite(ascendant))
      g.frame.start = (kPi / 2) * (g.frame.direction + 1) - g.frame.direction * static_cast<double>(ascendant);
  }

  const int R = g.R;
  int cur = R;
  // With R = 275 and every ring shown, the widths are 17, 68, 22, 15, 8 and 68. cur runs 275, 258,
  // 190, 168, 153, 145 and ends at 77, which becomes rIn; rOut is 190.
  g.stars = takeRing(s.showStars, R / 16, cur);
  g.outsidePlanets = takeRing(g.outside != nullptr, R / 4, cur);
  g.signs = takeRing(s.showSigns, R / 12, cur);
  g.nakshatras = takeRing(s.showNakshatras, R / 18, cur);
  g.graduations = takeRing(s.showGraduations, R / 32, cur);
  g.insidePlanets = takeRing(true, R / 4, cur);
  g.rIn = g.insidePlanets.inner();
  g.rOut = g.outside ? g.outsidePlanets.inner() : g.rIn;
  // spanIn adds a quarter of R to the rings outside the inside planets, 68 + 17 + 22 + 15 + 8 =
  // 130 in the example. spanOut covers stars and outside planets, 85. The label sizes are a fixed
  // fraction of each span.
  g.spanIn = R / 4 + boundedInt(g.stars.width + g.signs.width + g.nakshatras.width + g.graduations.width);
  g.spanOut = boundedInt(g.stars.width + g.outsidePlanets.width);
  g.labelSizeIn = g.spanIn * 0.07142857142857142;
  g.labelSizeOut = g.spanOut * 0.07142857142857142;
  // Exaltation marks hang from the sign ring's outer edge, a third of its width deep. Without
  // signs they start inside the star ring, R / 32 deep.
  if (g.signs.present) {
    g.exaltationOuter = g.signs.outer;
    g.exaltationDepth = 0.3333333333333333 * g.signs.width;
  } else {
    g.exaltationOuter = R - g.stars.width;
    g.exaltationDepth = R * 0.03125;
  }
  if (s.infosRight)
    g.panel = QRectF(q.left + 2 * R + 2 * g.m, q.top + g.m, w - 2 * R - 3 * g.m, h - 2 * g.m);
  // With the panel, the wheel's area is at most 2R + 2m wide; without it, the whole rectangle.
  g.area = QRectF(q.left, q.top, s.infosRight ? std::min(w, 2 * R + 2 * g.m) : w, h);
  return g;
}

WheelScene buildChartWheel(const WheelRequest& q, WheelGeometry* out) {
  WheelScene scene;
  scene.items.reserve(1024);
  scene.collectHovers = q.hoverList != nullptr;
  const Options* o = q.options;
  scene.antialiased = o && (o->smoothingMode == 2 || o->smoothingMode == 4);
  const WheelGeometry g = wheelGeometry(q);
  if (out) *out = g;
  if (g.tooSmall) {
    WheelText text;
    // The message is the only item: 14 points at the request's dpi, about 18.7 pixels at 96. Its
    // colour is the remembered line colour, since this path reads no options.
    text.text = ansiText(stringTableText(3388));
    text.family = QStringLiteral("Arial");
    text.pixelSize = 14 * q.dpi / 72;
    text.box = QRectF(0, 0, q.right - q.left, q.bottom - q.top);
    text.flags = Qt::AlignHCenter | Qt::AlignTop;
    text.colour = colourOf(state().lineColour);
    scene.addText(std::move(text));
    return scene;
  }
  if (g.empty) return scene;

  const ChartDisplaySettings& s = q.settings;
  const ColorRef lineColour = o ? o->drawingPenColour : 0;
  const ColorRef insideHouses = o ? o->insideHousesColour : 0;
  const ColorRef outsideHouses = o ? o->outsideHousesColour : 0;
  const int zodiac = o ? o->astro.movableZodiac : 0;
  // Kept so that a later too-small drawing shows its message in this drawing's line colour.
  state().lineColour = lineColour;
  WheelPen pen;
  pen.colour = colourOf(lineColour);
  pen.width = o ? o->drawingPenWidth : 1;
  const WheelFrame& f = g.frame;
  // The star ring is dated by the outside chart when there is one, but placed with the inside
  // chart's sidereal time and latitude.
  const CarteduCiel* dated = g.outside ? g.outside : g.inside;

  if (s.showStars) {
    long double latitude = g.inside->birthplace.latitude;
    addStarRing(scene, pen, f, g.stars.outer, g.stars.width, 0, q.colourGlyphs, q.stars, o,
                dated->birthdatehourut, dated->zerodate, g.inside->siderealtime, latitude);
  }
  if (s.showSigns && o)
    addSignRing(scene, pen, f, g.signs.outer, g.signs.width, o, o->wingdingsSigns == 1 ? 1 : 0,
                o->colourSigns == 1);
  if (s.showNakshatras) addNakshatraRing(scene, pen, f, g.nakshatras.outer, g.nakshatras.width, o);
  if (s.showGraduations)
    addGraduationRing(scene, pen, f, g.graduations.outer, g.graduations.width, !s.showSigns, o);
  if (s.showExaltations)
    addExaltationMarks(scene, pen, f, g.exaltationOuter, g.exaltationDepth, o,
                       zodiac == 0 ? g.inside->zerodate : g.inside->birthdatehourut);
  if (g.outside)
    addPlanetRing(scene, pen, f, g.outsidePlanets.outer, g.outsidePlanets.width, q.colourGlyphs,
                  kOuterCircle | kOuterMarks | kInnerMarks, o, g.outside, s.outsidePlanetSet, s.nicePlanets);
  // The inside planet ring draws its own outer circle only when neither the sign ring nor the
  // graduation ring is shown.
  const int insideEdges = kInnerCircle | kOuterMarks | kInnerMarks |
                          (s.showSigns || s.showGraduations ? 0 : kOuterCircle);
  addPlanetRing(scene, pen, f, g.insidePlanets.outer, g.insidePlanets.width, q.colourGlyphs, insideEdges, o,
                g.inside, s.insidePlanetSet, s.nicePlanets);
  const int penWidth = o ? o->drawingPenWidth : 1;
  // Inside cusps follow value 2 of houseBits. Outside cusps follow value 1 and also need an
  // outside chart.
  if (s.houseBits & 2)
    addHouseCusps(scene, f, g.R, g.spanIn, g.labelSizeIn, penWidth, insideHouses, cuspsInUse(g.inside, zodiac),
                  12, o, g.inside, g.area);
  if (g.outside && (s.houseBits & 1))
    addHouseCusps(scene, f, g.R, g.spanOut, g.labelSizeOut, penWidth, outsideHouses,
                  cuspsInUse(g.outside, zodiac), 12, o, g.outside, g.area);
  AspectRadii radii;
  radii.rOut = g.rOut;
  radii.rIn = g.rIn;
  // Cusp-aspect ends sit where each cusp arrow starts, R minus its span: 145 and 190 in the
  // example.
  radii.cuspStartOut = g.R - g.spanOut;
  radii.cuspStartIn = g.R - g.spanIn;
  addWesternAspects(scene, f, radii, q.aspects, g.outside, g.inside, s.occidentalAspectMode,
                    s.outsidePlanetSet, s.insidePlanetSet, zodiac);
  if (s.aspectsOnHouses)
    addWesternAspectsToHouses(scene, f, radii, q.aspects, g.outside, g.inside, s.occidentalAspectMode,
                              s.houseBits, s.outsidePlanetSet, s.insidePlanetSet, zodiac);
  addHinduAspects(scene, f, radii, q.hinduAspects, g.outside, g.inside, s.hinduAspectMode, s.outsidePlanetSet,
                  s.insidePlanetSet, zodiac);
  if (s.aspectsOnHouses)
    addHinduAspectsToHouses(scene, f, radii, q.hinduAspects, g.outside, g.inside, s.hinduAspectMode,
                            s.houseBits, s.outsidePlanetSet, s.insidePlanetSet, zodiac);
  if (s.infosRight) addDataPanel(scene, g.panel, g.outside, g.inside, o, q.dpi, q.zoom);
  return scene;
}

namespace {

// Logical units per inch of the painter, down the page: the device's
// resolution over the painter's own scale.
double painterDpi(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96.0;
  const QTransform& t = painter.worldTransform();
  // The vertical scale is the length of the transformed unit y vector, so rotation leaves it
  // unchanged. A 600 dpi device under a 6.25 scale gives 96.
  const double scale = std::hypot(t.m12(), t.m22());
  return scale > 0 ? dpi / scale : dpi;
}

}  // namespace

void drawChartWheel(QPainter& painter, const WheelRequest& request) {
  WheelRequest q = request;
  q.dpi = painterDpi(painter);
  WheelGeometry g;
  WheelScene scene = buildChartWheel(q, &g);
  paintWheelScene(painter, scene);
  // A too-small or empty drawing leaves the caller's previous hover list in place.
  if (q.hoverList && !g.tooSmall && !g.empty)
    *q.hoverList = std::make_unique<MemTabObjetEcran>(hoverObjectsOf(std::move(scene.hovers)));
}

QSizeF devicePixelsPerScreenPixel(const QPaintDevice& device) {
  double screenX = 96, screenY = 96;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      if (screen->logicalDotsPerInchX() > 0) screenX = screen->logicalDotsPerInchX();
      if (screen->logicalDotsPerInchY() > 0) screenY = screen->logicalDotsPerInchY();
    }
  // A device reporting no resolution counts one pixel per screen pixel; 600 dpi over a 96 dpi
  // screen gives 6.25.
  const double x = device.logicalDpiX() > 0 ? device.logicalDpiX() / screenX : 1.0;
  const double y = device.logicalDpiY() > 0 ? device.logicalDpiY() / screenY : 1.0;
  return QSizeF(x, y);
}

QRectF sceneBounds(const WheelScene& scene) {
  QRectF bounds;
  for (const WheelItem& item : scene.items) {
    QRectF r;
    if (item.kind == WheelItem::Text) {
      r = item.text.box;
    } else {
      r = item.shape.path.boundingRect();
      // A whole pen width around: half for the stroke, half for miter joins.
      if (item.shape.pen) {
        const double w = std::max(1.0, item.shape.pen->width);
        r.adjust(-w, -w, w, w);
      }
    }
    // The first rectangle seeds the union, so a scene without items yields a null rectangle.
    bounds = bounds.isNull() ? r : bounds.united(r);
  }
  return bounds;
}

void printWheelScene(QPainter& painter, const QRect& deviceRect,
                     const std::function<WheelScene(const QRect& screenRect)>& build) {
  if (!painter.device() || !build) return;
  // Example: device columns 0 to 4999 with k = 6.25 give screen columns 0 through floor(5000 /
  // 6.25) − 1 = 799, which is 800 pixels. Rounding inward keeps the scaled drawing inside the
  // device rectangle.
  const QSizeF k = devicePixelsPerScreenPixel(*painter.device());
  // The screen rectangle that fits inside the device's.
  const QRect screen(QPoint(static_cast<int>(std::ceil(deviceRect.left() / k.width())),
                            static_cast<int>(std::ceil(deviceRect.top() / k.height()))),
                     QPoint(static_cast<int>(std::floor((deviceRect.right() + 1) / k.width())) - 1,
                            static_cast<int>(std::floor((deviceRect.bottom() + 1) / k.height())) - 1));
  painter.save();
  painter.scale(k.width(), k.height());
  const WheelScene scene = build(screen);
  const QRectF target(screen.left(), screen.top(), screen.width(), screen.height());
  const QRectF bounds = sceneBounds(scene);
  if (!bounds.isEmpty() && !target.contains(bounds)) {
    // Labels outside the rectangle: the whole drawing reduced and centred.
    const double s = std::min({1.0, target.width() / bounds.width(), target.height() / bounds.height()});
    painter.translate(target.center());
    painter.scale(s, s);
    painter.translate(-bounds.center());
  }
  paintWheelScene(painter, scene);
  painter.restore();
}

void printChartWheel(QPainter& painter, const WheelRequest& request) {
  // The request's right and bottom are exclusive and QRect's are inclusive, hence the − 1.
  printWheelScene(painter, QRect(QPoint(request.left, request.top), QPoint(request.right - 1, request.bottom - 1)),
                  [&](const QRect& screen) {
                    WheelRequest q = request;
                    q.left = screen.left();
                    q.top = screen.top();
                    q.right = screen.left() + screen.width();
                    q.bottom = screen.top() + screen.height();
                    q.hoverList = nullptr;
                    // The painter already carries the device scale here, so the dpi comes out in
                    // screen terms: 96 in the 600 dpi example.
                    q.dpi = painterDpi(painter);
                    // The portrait layout is used only when the panel is asked for and the screen
                    // rectangle is no wider than high.
                    if (!q.settings.infosRight || screen.width() > screen.height()) return buildChartWheel(q);
                    return buildPortraitPage(q);
                  });
}

WheelScene buildPortraitPage(const WheelRequest& request) {
  WheelRequest q = request;
  q.settings.infosRight = 0;
  const WheelGeometry g = wheelGeometry(q);
  if (g.tooSmall || g.empty) return buildChartWheel(q);
  // The panel across the page's width at the top, at the wheel's margin
  // from the edges; the wheel below it, as large as the rest allows, right
  // under the panel.
  const int w = q.right - q.left;
  const int m = 25;
  const QRectF panel(q.left + m, q.top + m, w - 2 * m,
                     std::ceil(dataPanelHeight(w - 2 * m, g.outside, g.inside, q.options, q.dpi)));
  WheelRequest wheel = q;
  wheel.top = static_cast<int>(panel.bottom());
  // The wheel takes the page below the panel, at most a w-high square. For w = 800, h = 1100 and a
  // panel 200 high, the panel spans 25 to 225 and the wheel 225 to 1025.
  wheel.bottom = wheel.top + std::min(q.bottom - wheel.top, w);
  WheelScene scene = buildChartWheel(wheel);
  addDataPanel(scene, panel, g.outside, g.inside, q.options, q.dpi);
  return scene;
}

}  // namespace display
