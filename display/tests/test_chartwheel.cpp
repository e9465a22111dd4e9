/*
 * Checks the chart wheel's drawing code through its public functions. wheelGeometry turns a
 * WheelRequest (a drawing rectangle, one or two charts, options and display settings) into ring
 * radii and a turning frame. buildChartWheel turns the same request into a WheelScene of shape,
 * text and hover items, and paintWheelScene or the wheeltest render helper paints that scene onto
 * a QImage. Most tests read numbers from the geometry or from a scene's items. The orientation and
 * label tests instead paint a picture and search it for ink of a colour chosen to appear nowhere
 * else.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/aspects.h"
#include "display/chartwheel.h"
#include "display/chartwheelpainters.h"
#include "display/tests/wheeltestsupport.h"
#include "display/wheelglyphlayout.h"
#include "display/wheelglyphs.h"
#include "engine/hinduaspects.h"

using namespace display;
using wheeltest::handChart;
using wheeltest::place;

namespace {

// Each test starts with fresh plain options, a 100 by 100 too-small threshold and a reset
// remembered line colour, so a colour taken by one test's drawing cannot reach another test's
// too-small message; the threshold is restored after every test.
class Wheel : public ::testing::Test {
 protected:
  void SetUp() override {
    wheeltest::app();
    // A round threshold makes the boundary easy to test: a rectangle 99 pixels wide is too small
    // and one 100 pixels wide is drawn.
    setWheelTooSmallThresholds(QSize(100, 100));
    resetRememberedWheelLineColour();
    options = wheeltest::plainOptions();
  }
  void TearDown() override { resetWheelTooSmallThresholds(); }

  // The rectangle starts at the origin, so right and bottom double as width and height; tests that
  // want an offset move left, top, right and bottom themselves. The options pointer stays owned by
  // the fixture.
  WheelRequest request(int w, int h, const CarteduCiel* inside, const CarteduCiel* outside = nullptr) {
    WheelRequest q;
    q.right = w;
    q.bottom = h;
    q.insideChart = inside;
    q.outsideChart = outside;
    q.options = options.get();
    q.settings = wheelteststatic();
    return q;
  }
  // Bare settings by default; tests that want every ring shown replace them with a
  // default-constructed ChartDisplaySettings.
  static ChartDisplaySettings wheelteststatic() { return wheeltest::bareSettings(); }

  // Requests only hold a pointer to these options, so a test can change an option after building a
  // request and the next build sees the change.
  std::unique_ptr<Options> options;
};

// --- Geometry -----------------------------------------------------------

TEST_F(Wheel, RingsOfA600By400RectangleWithEverythingShown) {
  CarteduCiel c = handChart();
  WheelRequest q = request(600, 400, &c);
  q.settings = ChartDisplaySettings{};
  q.settings.infosRight = 0;
  // Here the radius comes out as half the shorter side less the 25 pixel margin, 400 / 2 - 25 =
  // 175, centred at (300, 200). The rings stack inward from it: 10 + 14 + 9 + 5 + 43 = 81 pixels,
  // leaving 175 - 81 = 94 for the inner disc, so rIn and rOut coincide when no outside chart is
  // given.
  const WheelGeometry g = wheelGeometry(q);
  EXPECT_EQ(g.R, 175);
  EXPECT_EQ(g.m, 25);
  EXPECT_DOUBLE_EQ(g.frame.cx, 300);
  EXPECT_DOUBLE_EQ(g.frame.cy, 200);
  EXPECT_DOUBLE_EQ(g.stars.width, 10);
  EXPECT_DOUBLE_EQ(g.signs.width, 14);
  EXPECT_DOUBLE_EQ(g.nakshatras.width, 9);
  EXPECT_DOUBLE_EQ(g.graduations.width, 5);
  EXPECT_DOUBLE_EQ(g.insidePlanets.width, 43);
  EXPECT_DOUBLE_EQ(g.rIn, 94);
  EXPECT_DOUBLE_EQ(g.rOut, 94);
  // Without an outside ring the inside chart's cusp lines start at the
  // inner disc.
  EXPECT_EQ(g.R - g.spanIn, 94);
  // The expected 81 / 14 equals the 81 pixels of rings divided by the 14 pixels of the sign ring.
  EXPECT_NEAR(g.labelSizeIn, 81 / 14.0, 1e-9);
}

TEST_F(Wheel, PanelAtTheRightOfA900By500Rectangle) {
  CarteduCiel c = handChart();
  WheelRequest q = request(900, 500, &c);
  q.settings.infosRight = 1;
  // With the panel, the wheel fills the left 500 by 500 square: R = 500 / 2 - 25 = 225, centred at
  // (250, 250). The panel starts at x = 500 and y = 25, is 900 - 500 - 25 = 375 wide, and is 500 -
  // 2 × 25 = 450 high.
  const WheelGeometry g = wheelGeometry(q);
  EXPECT_EQ(g.R, 225);
  EXPECT_DOUBLE_EQ(g.frame.cx, 250);
  EXPECT_DOUBLE_EQ(g.frame.cy, 250);
  EXPECT_EQ(g.panel, QRectF(500, 25, 375, 450));
}

TEST_F(Wheel, OutsideRingTakesAQuarterAndMovesTheInsideCuspsOut) {
  CarteduCiel in = handChart(), out = handChart();
  WheelRequest q = request(600, 400, &in, &out);
  q.settings = ChartDisplaySettings{};
  q.settings.infosRight = 0;
  // The outside planets ring sits just inside the 10 pixel star ring, at 175 - 10 = 165, and is as
  // wide as the inside planets ring. Its inner edge is therefore 122 and its span from the rim is
  // 53. The inside chart's cusp lines then start at the inside planets ring's outer edge instead
  // of at the disc.
  const WheelGeometry g = wheelGeometry(q);
  EXPECT_EQ(g.outside, &out);
  EXPECT_DOUBLE_EQ(g.outsidePlanets.outer, 165);
  EXPECT_DOUBLE_EQ(g.rOut, 165 - 43);
  EXPECT_EQ(g.spanOut, 10 + 43);
  EXPECT_EQ(g.R - g.spanIn, g.insidePlanets.outer);
  // One chart given in the outside place alone is the inside chart.
  WheelRequest alone = request(600, 400, nullptr, &out);
  EXPECT_EQ(wheelGeometry(alone).inside, &out);
  EXPECT_EQ(wheelGeometry(alone).outside, nullptr);
}

TEST_F(Wheel, TurningPutsTheAscendantOnTheHorizon) {
  CarteduCiel c = handChart(100);
  WheelRequest q = request(600, 600, &c);
  q.settings.horizontalHorizon = 1;
  // For an ascendant at 100 degrees, the expected start angle is (180 - 100) degrees with the
  // counterclockwise zodiac and 100 degrees with the mirrored one, both in radians.
  EXPECT_NEAR(wheelGeometry(q).frame.start, (180.0 - 100.0) * M_PI / 180, 1e-12);
  options->zodiacDirection = -1;
  EXPECT_NEAR(wheelGeometry(q).frame.start, 100.0 * M_PI / 180, 1e-12);
  // An undefined ascendant leaves the wheel unturned.
  c.fixhouses[0] = MYLONGDOUBLERROR;
  EXPECT_NEAR(wheelGeometry(q).frame.start, M_PI, 1e-12);
}

TEST_F(Wheel, TooSmallRectangleShowsOnlyTheMessageAndKeepsTheHoverList) {
  CarteduCiel c = handChart();
  place(c, SUN, 10);
  auto previous = std::make_unique<MemTabObjetEcran>();
  previous->emplace_back();
  MemTabObjetEcran* kept = previous.get();
  // 99 pixels is one under the fixture's threshold width.
  WheelRequest q = request(99, 400, &c);
  q.hoverList = &previous;
  // The whole scene is a single text item whose box fills the request's rectangle.
  const WheelScene scene = buildChartWheel(q);
  ASSERT_EQ(scene.items.size(), 1u);
  EXPECT_EQ(scene.items[0].text.text, QString("I am too small!"));
  EXPECT_EQ(scene.items[0].text.family, QString("Arial"));
  EXPECT_EQ(scene.items[0].text.box, QRectF(0, 0, 99, 400));
  EXPECT_EQ(scene.items[0].text.colour, QColor(0, 0, 0));  // black before any drawing
  // Painting a too-small wheel must leave the holder's existing hover list in place rather than
  // replacing it.
  const QImage image = wheeltest::render(q, 99, 400);
  EXPECT_EQ(previous.get(), kept);
  // At the threshold the wheel is drawn; later messages take its line colour.
  options->drawingPenColour = 0x0000FF;
  q.right = 100;
  EXPECT_GT(buildChartWheel(q).items.size(), 1u);
  q.right = 99;
  EXPECT_EQ(buildChartWheel(q).items[0].text.colour, QColor(255, 0, 0));
}

// With neither chart, nothing is built or painted and the holder keeps its list.
TEST_F(Wheel, NoChartDrawsNothingAndKeepsTheHolder) {
  auto previous = std::make_unique<MemTabObjetEcran>();
  MemTabObjetEcran* kept = previous.get();
  WheelRequest q = request(600, 400, nullptr);
  q.hoverList = &previous;
  EXPECT_TRUE(buildChartWheel(q).items.empty());
  wheeltest::render(q, 600, 400);
  EXPECT_EQ(previous.get(), kept);
}

// --- Orientation, read on the picture -----------------------------------

struct SunCase {
  // Zodiac direction handed to the options, 1 or -1.
  int direction;
  // Whether the wheel is turned to put the ascendant on the horizon.
  bool turned;
  // The Sun's longitude in degrees.
  double sun;
  // Expected angle in degrees of the Sun glyph's ink centroid around the centre (300, 300), with a
  // tolerance of one degree.
  double screenAngle;
};

TEST_F(Wheel, SunLandsAtItsScreenAngle) {
  // With the ascendant at 0, the counterclockwise cases expect 180 plus the longitude: 180 + 90 =
  // 270 and 180 + 45 = 225. The unturned wheel gives 180 + 10 = 190. The mirrored Sun at 45 is
  // expected at 315.
  const SunCase cases[] = {
      {1, true, 90, 270}, {-1, true, 45, 315}, {1, true, 45, 225}, {1, false, 10, 190}};
  // Through colourOf's byte order, 0x0301C8 paints as RGB (0xC8, 0x01, 0x03), the colour the
  // centroid search below looks for.
  options->bodyColours[SUN][0] = 0x0301C8;  // a colour nothing else has
  for (const SunCase& k : cases) {
    CarteduCiel c = handChart(0);
    place(c, SUN, k.sun);
    options->zodiacDirection = static_cast<int8_t>(k.direction);
    WheelRequest q = request(600, 600, &c);
    q.settings.insidePlanetSet = 1u << SUN;
    q.settings.horizontalHorizon = k.turned;
    const QImage image = wheeltest::render(q, 600, 600);
    int n = 0;
    const double a = wheeltest::centroidAngle(image, qRgb(0xC8, 0x01, 0x03), 300, 300, &n);
    // Requiring more than 20 matching pixels keeps a missing or near-empty glyph from passing with
    // a meaningless angle.
    EXPECT_GT(n, 20) << k.sun;
    EXPECT_NEAR(a, k.screenAngle, 1.0) << "direction " << k.direction << " Sun " << k.sun;
  }
}

TEST_F(Wheel, AriesBeginsAtNineOClockAndRunsDownward) {
  CarteduCiel c = handChart();
  WheelRequest q = request(600, 600, &c);
  q.settings.showSigns = 1;
  const QImage image = wheeltest::render(q, 600, 600);
  const WheelGeometry g = wheelGeometry(q);
  // Sampling 3 pixels inside the sign ring's outer edge stays within its coloured band, away from
  // the ring's border lines.
  const double r = g.signs.outer - 3;
  auto colourAt = [&](double degrees) {
    const QPointF p = polarPoint(300, 300, r, degrees * M_PI / 180);
    return image.pixel(static_cast<int>(p.x()), static_cast<int>(p.y())) & 0xFFFFFF;
  };
  const QRgb aries = colourOf(options->signColours[0]).rgb() & 0xFFFFFF;
  const QRgb pisces = colourOf(options->signColours[11]).rgb() & 0xFFFFFF;
  // At 185 degrees the band is Aries and at 175 Pisces, so the zodiac's start lies between them at
  // 180 degrees.
  EXPECT_EQ(colourAt(185), aries);
  EXPECT_EQ(colourAt(175), pisces);
  // Clockwise mirrors it: Aries above 9 o'clock.
  options->zodiacDirection = -1;
  const QImage mirrored = wheeltest::render(q, 600, 600);
  const QPointF p = polarPoint(300, 300, r, 175 * M_PI / 180);
  EXPECT_EQ(mirrored.pixel(static_cast<int>(p.x()), static_cast<int>(p.y())) & 0xFFFFFF, aries);
}

// --- Glyphs ------------------------------------------------------------

QImage renderScene(const WheelScene& scene, int w, int h) {
  // Paints a hand-built scene onto a white image without going through the wheel builder.
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintWheelScene(painter, scene);
  return image;
}

TEST_F(Wheel, MercuryHornsHangBelowTheirCircleTop) {
  WheelScene scene;
  // At size 60 the test measures in units u of 10 pixels: it expects no ink 14 units above the
  // centre, and ink near each horn point 2.5 units to either side and 4.7 units up.
  const double x = 150, y = 200, u = 10;
  addBodyGlyph(scene, x, y, 60, MERCURY, true, options.get(), nullptr);
  const QImage image = renderScene(scene, 300, 300);
  EXPECT_FALSE(wheeltest::inkNear(image, x, y - 14 * u, 3));
  EXPECT_TRUE(wheeltest::inkNear(image, x - 2.5 * u, y - 4.7 * u, 2));
  EXPECT_TRUE(wheeltest::inkNear(image, x + 2.5 * u, y - 4.7 * u, 2));
}

TEST_F(Wheel, GlyphPaintersAndTheirExceptions) {
  WheelScene none;
  // AS, MH and GULIKA add no items, and neither does SUN when no options are given, so all four
  // calls leave the scene empty.
  addBodyGlyph(none, 50, 50, 30, AS, true, options.get(), nullptr);
  addBodyGlyph(none, 50, 50, 30, MH, true, options.get(), nullptr);
  addBodyGlyph(none, 50, 50, 30, GULIKA, true, options.get(), nullptr);
  addBodyGlyph(none, 50, 50, 30, SUN, true, nullptr, nullptr);
  EXPECT_TRUE(none.items.empty());

  // The small Moon is a pie outlined first; from size 8 the crescent.
  WheelScene small, large;
  // 7.9 and 8 straddle the size at which the Moon changes form; only the smaller one strokes its
  // outline before filling.
  addBodyGlyph(small, 50, 50, 7.9, MOON, true, options.get(), nullptr);
  addBodyGlyph(large, 50, 50, 8, MOON, true, options.get(), nullptr);
  ASSERT_EQ(small.items.size(), 1u);
  ASSERT_EQ(large.items.size(), 1u);
  EXPECT_TRUE(small.items[0].shape.strokeFirst);
  EXPECT_FALSE(large.items[0].shape.strokeFirst);

  // A retrograde Saturn is drawn in its second colour, or in the drawing
  // colour without glyph colours.
  CarteduCiel c = handChart();
  place(c, SATURN, 100, true);
  // Index 1 is the colour expected for a retrograde body when glyph colours are on.
  options->bodyColours[SATURN][1] = 0x123456;
  WheelScene retro, plain;
  addBodyGlyph(retro, 50, 50, 30, SATURN, true, options.get(), &c);
  // With glyph colours off, every item is expected in the plain options' drawing colour, 0.
  addBodyGlyph(plain, 50, 50, 30, SATURN, false, options.get(), &c);
  for (const WheelItem& item : retro.items) EXPECT_EQ(item.shape.pen->colour, colourOf(0x123456));
  for (const WheelItem& item : plain.items) EXPECT_EQ(item.shape.pen->colour, colourOf(0));

  // Sign glyphs: the zodiac character with flag 1, lines with flag 2.
  WheelScene font, lines;
  // The text box is a square of side twice the size centred on (50, 50), spanning 40 to 60, with a
  // pixel size of 1.5 × 10 = 15. U+2648 is the first of the twelve Unicode zodiac characters,
  // which run up to U+2653.
  addSignGlyph(font, 0, 50, 50, 10, 1, 0xFF, 1);
  addSignGlyph(lines, 0, 50, 50, 10, 2, 0xFF, 1);
  ASSERT_EQ(font.items.size(), 1u);
  EXPECT_EQ(font.items[0].kind, WheelItem::Text);
  EXPECT_EQ(font.items[0].text.text, QString(QChar(0x2648)));
  EXPECT_EQ(font.items[0].text.box, QRectF(40, 40, 20, 20));
  EXPECT_DOUBLE_EQ(font.items[0].text.pixelSize, 15);
  ASSERT_FALSE(lines.items.empty());
  EXPECT_EQ(lines.items[0].kind, WheelItem::Shape);
}

TEST_F(Wheel, ZodiacCharactersExistInTheirFont) {
  const QFontMetricsF metrics(wheelFont(kZodiacFontFamily, 20, false, false));
  // Each of the twelve zodiac code points must have a glyph in the zodiac font family for flag 1
  // sign glyphs to show their characters.
  for (int s = 0; s < 12; ++s) EXPECT_TRUE(metrics.inFont(QChar(char16_t(0x2648 + s)))) << s;
}

TEST_F(Wheel, ArrowHeadsAndTriangleHovers) {
  WheelPen pen;
  WheelScene flat;
  // A line from a point to itself gets no arrow head, at most a move and a line.
  addArrowLine(flat, pen, 10, 10, 10, 10, 1, 5, 150);
  ASSERT_EQ(flat.items.size(), 1u);
  EXPECT_LE(flat.items[0].shape.path.elementCount(), 2);  // only the line
  WheelScene arrow;
  // A 30 pixel line along x with 3 as its fifth value: the barbs are expected to meet at x = 10, a
  // third of the way, with the element before the tip behind it at x < 10.
  addArrowLine(arrow, pen, 0, 0, 30, 0, 3, 5, 150);
  // Barbs end at the point a third of the way and open backwards.
  const QPainterPath& path = arrow.items[0].shape.path;
  ASSERT_EQ(path.elementCount(), 6);
  EXPECT_NEAR(path.elementAt(3).x, 10, 1e-9);
  EXPECT_LT(path.elementAt(2).x, 10);
  WheelScene marks;
  addTriangleMark(marks, pen, QColor(Qt::red), 0, 0, 100, 20, 0, true, false, "x");
  ASSERT_EQ(marks.hovers.size(), 1u);
  EXPECT_EQ(marks.hovers[0].radius, 2);  // truncate(110 pi / 120)
  // The mark's path is expected to use odd-even filling.
  EXPECT_EQ(marks.items[0].shape.path.fillRule(), Qt::OddEvenFill);
}

TEST_F(Wheel, PensMapDashesFlatCapsAndMiterJoins) {
  for (int dash = -1; dash <= 6; ++dash) {
    WheelPen p;
    p.dash = dash;
    const QPen q = qtPen(p);
    // Dash codes 0 to 4 map to the Qt styles one above them, SolidLine through DashDotDotLine. Any
    // other code, here -1, 5 and 6, falls back to SolidLine. Every pen has flat caps and mitre
    // joins.
    EXPECT_EQ(q.style(), dash >= 0 && dash <= 4 ? Qt::PenStyle(dash + 1) : Qt::SolidLine) << dash;
    EXPECT_EQ(q.capStyle(), Qt::FlatCap);
    EXPECT_EQ(q.joinStyle(), Qt::MiterJoin);
  }
  // colourOf takes the value as 0x00BBGGRR and gives full alpha: 0x00FF8040 becomes red 0x40,
  // green 0x80, blue 0xFF.
  EXPECT_EQ(colourOf(0x00FF8040), QColor(0x40, 0x80, 0xFF, 255));
}

TEST_F(Wheel, ClockwiseArcsBeginTheirOwnFigure) {
  // 126.87 degrees clockwise from 3 o'clock: the point (-3, 4) of a radius 5.
  QPainterPath path;
  path.moveTo(100, 100);
  path.lineTo(110, 100);
  // The arc is expected to open with its own move element rather than a line from (110, 100), so
  // the earlier segment stays a separate figure.
  addClockwiseArc(path, QRectF(-5, -5, 10, 10), 126.87, 10);
  const QPointF start = path.elementAt(2);
  EXPECT_NEAR(start.x(), -3, 1e-3);
  EXPECT_NEAR(start.y(), 4, 1e-3);
  EXPECT_EQ(path.elementAt(2).type, QPainterPath::MoveToElement);
  // It sweeps clockwise on the screen: 10 degrees on, y has grown less.
  const QPointF end = path.currentPosition();
  EXPECT_NEAR(end.x(), 5 * std::cos(136.87 * M_PI / 180), 1e-3);
  EXPECT_NEAR(end.y(), 5 * std::sin(136.87 * M_PI / 180), 1e-3);
}

// --- Glyph layout ------------------------------------------------------

TEST(WheelGlyphLayout, RefusesTooManyAndEmptiesTheSlots) {
  WheelGlyphSlots glyphSlots;
  glyphSlots[0].body = 5;
  long double longitudes[19] = {};
  signed char bodies[19] = {};
  // Nineteen bodies are refused, and a refusal leaves the slots as they were, with body 5 still in
  // the first slot.
  EXPECT_FALSE(layoutWheelGlyphs(longitudes, bodies, 19, 60, 100, true, glyphSlots));
  EXPECT_EQ(glyphSlots[0].body, 5);
  EXPECT_FALSE(layoutWheelGlyphs(nullptr, bodies, 1, 60, 100, true, glyphSlots));
  // Zero bodies is accepted and clears every slot to body -1.
  EXPECT_TRUE(layoutWheelGlyphs(longitudes, bodies, 0, 60, 100, true, glyphSlots));
  for (const WheelGlyphSlot& s : glyphSlots) EXPECT_EQ(s.body, -1);
}

TEST(WheelGlyphLayout, FirstPushOfTwoGlyphsAtOneLongitude) {
  // Without the clamp of the end: one pass is what two glyphs at the same
  // longitude need on a wide ring.
  WheelGlyphSlots glyphSlots;
  const long double longitudes[2] = {10, 10};
  const signed char bodies[2] = {SUN, MOON};
  // With the last flag false, only the first pass runs. Both glyphs get size 60 / 3 = 20, and the
  // first sits at radius 130, the middle of a ring 60 wide starting at 100.
  ASSERT_TRUE(layoutWheelGlyphs(longitudes, bodies, 2, 60, 100, false, glyphSlots));
  EXPECT_DOUBLE_EQ(static_cast<double>(glyphSlots[0].size), 20);
  EXPECT_DOUBLE_EQ(static_cast<double>(glyphSlots[0].radius), 130);
  ASSERT_TRUE(layoutWheelGlyphs(longitudes, bodies, 2, 60, 100, true, glyphSlots));
  // Sun (rank 0) first: it went out to 136, the Moon in to 124, both size 14,
  // then further apart until they no longer overlap.
  EXPECT_EQ(glyphSlots[0].body, SUN);
  EXPECT_EQ(glyphSlots[1].body, MOON);
  EXPECT_GE(glyphSlots[0].radius, 136);
  EXPECT_LE(glyphSlots[1].radius, 124);
  EXPECT_LE(glyphSlots[0].size, 14);
  // However far apart the glyphs are pushed, their size must stay above 60 / 7 + 1.
  EXPECT_GT(glyphSlots[0].size, 60.0L / 7 + 1 - 1e-9);
}

TEST(WheelGlyphLayout, OverlapIsAngularFirst) {
  long double d = -1;
  // 29.9 degrees apart with size 30 at radius 100 overlaps, and a distance is written.
  EXPECT_TRUE(glyphsOverlap(0, 29.9L, 100, 100, 30, 30, &d));
  d = -1;
  // Exactly 30 degrees apart counts as no overlap even with sizes of 1000, and the distance
  // pointer is left untouched, so the angular gap decides before any size is looked at.
  EXPECT_FALSE(glyphsOverlap(0, 30, 100, 100, 1000, 1000, &d));
  EXPECT_EQ(d, -1);  // no distance written
  // 355 and 5 are 10 degrees apart across 0, not 350.
  EXPECT_TRUE(glyphsOverlap(355, 5, 100, 100, 10, 10, &d));  // across 0
  // An error value in either longitude, of either sign, means no overlap.
  EXPECT_FALSE(glyphsOverlap(MYLONGDOUBLERROR, 5, 100, 100, 10, 10, &d));
  EXPECT_FALSE(glyphsOverlap(5, -MYLONGDOUBLERROR, 100, 100, 10, 10, &d));
}

TEST(WheelGlyphLayout, RanksOrderTheSlots) {
  EXPECT_EQ(bodyLayoutRank(FORTUNE), 0);
  EXPECT_EQ(bodyLayoutRank(MOON), 1);
  EXPECT_EQ(bodyLayoutRank(PLUTO), 2);
  EXPECT_EQ(bodyLayoutRank(URANUS), 3);
  EXPECT_EQ(bodyLayoutRank(KETHU), 4);
  EXPECT_EQ(bodyLayoutRank(GULIKA), 15);
  // An unknown body gets 127, the largest signed char, so it ranks after every listed body.
  EXPECT_EQ(bodyLayoutRank(-1), 127);
}

class WheelCrowds : public Wheel {
 protected:
  // The inside ring of a square wheel of that size with every ring shown.
  WheelRing insideRing(int size) {
    CarteduCiel c = handChart();
    WheelRequest q = request(size, size, &c);
    q.settings = ChartDisplaySettings{};
    q.settings.infosRight = 0;
    return wheelGeometry(q).insidePlanets;
  }
};

// On a 1000 pixel square, each glyph's extent, radius ± size, must lie strictly inside the ring.
// Slots must come out in ascending rank, and the sixth slot stays empty with body -1.
TEST_F(WheelCrowds, FiveBodiesWithinFourDegreesStayInTheRingAndRanked) {
  const WheelRing ring = insideRing(1000);
  const long double longitudes[5] = {100, 101, 102, 103, 104};
  const signed char bodies[5] = {SATURN, MOON, RAHU, SUN, MERCURY};
  WheelGlyphSlots glyphSlots;
  ASSERT_TRUE(layoutWheelGlyphs(longitudes, bodies, 5, ring.width, ring.inner(), true, glyphSlots));
  for (int i = 0; i < 5; ++i) {
    const WheelGlyphSlot& s = glyphSlots[i];
    EXPECT_GT(s.radius - s.size, ring.inner()) << i;
    EXPECT_LT(s.radius + s.size, ring.outer) << i;
    if (i > 0) {
      EXPECT_LE(bodyLayoutRank(glyphSlots[i - 1].body), bodyLayoutRank(s.body));
    }
  }
  EXPECT_EQ(glyphSlots[0].body, SUN);
  EXPECT_EQ(glyphSlots[5].body, -1);
}

TEST_F(WheelCrowds, WithRoomNoTwoGlyphsOverlap) {
  // Two glyphs at one longitude, and three spread 7.5 degrees apart, each laid out at three window
  // sizes.
  const std::vector<std::vector<long double>> crowds = {{50, 50}, {200, 207.5L, 215}};
  for (int size : {400, 600, 1000}) {
    const WheelRing ring = insideRing(size);
    for (const auto& crowd : crowds) {
      const signed char bodies[3] = {MARS, VENUS, JUPITER};
      WheelGlyphSlots glyphSlots;
      // A crowd of two uses only the first two bodies of the array.
      ASSERT_TRUE(layoutWheelGlyphs(crowd.data(), bodies, static_cast<int>(crowd.size()), ring.width,
                                    ring.inner(), true, glyphSlots));
      for (size_t i = 0; i < crowd.size(); ++i)
        for (size_t j = i + 1; j < crowd.size(); ++j) {
          const WheelGlyphSlot& a = glyphSlots[i];
          const WheelGlyphSlot& b = glyphSlots[j];
          // Every pair is compared; a null distance pointer asks only whether they overlap.
          EXPECT_FALSE(glyphsOverlap(a.longitude, b.longitude, a.radius, b.radius, a.size, b.size, nullptr))
              << size << " px, " << crowd.size() << " glyphs";
        }
    }
  }
}

// --- Aspects -----------------------------------------------------------

int linesOfColour(const WheelScene& scene, const QColor& colour) {
  // Counts shape items drawn with a pen of the given colour; text items and shapes without a pen
  // are not counted.
  return static_cast<int>(std::count_if(scene.items.begin(), scene.items.end(), [&](const WheelItem& i) {
    return i.kind == WheelItem::Shape && i.shape.pen && i.shape.pen->colour == colour;
  }));
}

TEST_F(Wheel, WesternAspectsFollowTheirOrbsInclusively) {
  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
  struct Case {
    long double a, b;
    int sextiles;
  };
  // The Moon lies 64, 64.01, 60 across 0, and 2 degrees from the Sun. Only the first and third are
  // expected to draw a sextile line. Since each scene must hold no other item, the 2 degree
  // conjunction draws nothing.
  const Case cases[] = {{0, 64, 1}, {0, 64.01L, 0}, {350, 50, 1}, {0, 2, 0}};
  for (const Case& k : cases) {
    CarteduCiel c = handChart();
    place(c, SUN, k.a);
    place(c, MOON, k.b);
    WheelScene scene;
    WheelFrame f;
    AspectRadii radii{100, 100, 150, 150};
    addWesternAspects(scene, f, radii, aspects.get(), nullptr, &c, 4, ~0u, ~0u, 0);
    EXPECT_EQ(linesOfColour(scene, colourOf(0xFF0000)), k.sextiles) << k.a << " " << k.b;
    EXPECT_EQ(static_cast<int>(scene.items.size()), k.sextiles) << "conjunction is not drawn";
  }
}

TEST_F(Wheel, WesternAspectsBetweenChartsNeedTwoDifferentCharts) {
  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
  CarteduCiel a = handChart(), b = handChart();
  place(a, SUN, 0);
  place(b, MOON, 90);
  WheelScene scene;
  // Sun at 0 in one chart and Moon at 90 in the other give one line between the charts.
  addWesternAspects(scene, WheelFrame{}, AspectRadii{150, 100, 0, 0}, aspects.get(), &b, &a, 24, ~0u, ~0u, 0);
  EXPECT_EQ(scene.items.size(), 1u);
  WheelScene same;
  // The same chart in both places draws nothing, and so does a missing outside chart.
  addWesternAspects(same, WheelFrame{}, AspectRadii{150, 100, 0, 0}, aspects.get(), &a, &a, 24, ~0u, ~0u, 0);
  EXPECT_TRUE(same.items.empty());
  WheelScene alone;
  addWesternAspects(alone, WheelFrame{}, AspectRadii{150, 100, 0, 0}, aspects.get(), nullptr, &a, 24, ~0u, ~0u, 0);
  EXPECT_TRUE(alone.items.empty());
}

TEST_F(Wheel, MarsCastsRedBlackAndGreenArrows) {
  auto table = defaultHinduAspects();
  CarteduCiel c = handChart();
  // Counting Aries as the first sign, the Sun at 105 lies in the 4th sign, the Moon at 195 in the
  // 7th and Mercury at 225 in the 8th.
  place(c, MARS, 15);      // Aries
  place(c, SUN, 105);      // the 4th sign from Mars
  place(c, MOON, 195);     // the 7th
  place(c, MERCURY, 225);  // the 8th
  WheelScene scene;
  WheelFrame f;
  f.cx = 300;
  f.cy = 300;
  f.start = M_PI;
  // The body mask keeps Mars and the bits of 0xF, and the frame starts at π with its centre at
  // (300, 300).
  addHinduAspects(scene, f, AspectRadii{200, 200, 0, 0}, table.get(), nullptr, &c, 4, 1u << MARS | 0xF, ~0u, 0);
  // An arrow belongs to Mars when its path's first element sits on Mars's point at radius 200.
  const QPointF mars = f.at(200, f.angleOf(deg2rad(15.0L)));
  std::vector<QColor> fromMars;
  for (const WheelItem& i : scene.items)
    if (QLineF(i.shape.path.elementAt(0), mars).length() < 1e-6) fromMars.push_back(i.shape.pen->colour);
  ASSERT_EQ(fromMars.size(), 3u);
  EXPECT_EQ(fromMars[0], QColor(255, 0, 0));  // onto the Sun, 4th sign
  EXPECT_EQ(fromMars[1], QColor(0, 0, 0));    // onto the Moon, 7th
  EXPECT_EQ(fromMars[2], QColor(0, 255, 0));  // onto Mercury, 8th
  // The red line is on the picture, its head a third of the way.
  const QImage image = renderScene(scene, 600, 600);
  const QPointF sun = f.at(200, f.angleOf(deg2rad(105.0L)));
  // The halfway point of the Mars to Sun line must carry ink, and at least one pixel in the 3 by 3
  // block around it must be pure red.
  const QPointF mid = mars + (sun - mars) * 0.5;
  EXPECT_TRUE(wheeltest::inkNear(image, mid.x(), mid.y(), 1));
  bool red = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      red = red || (image.pixel(int(mid.x()) + dx, int(mid.y()) + dy) & 0xFFFFFF) == 0xFF0000;
  EXPECT_TRUE(red);
}

// --- House labels ------------------------------------------------------

// A label just outside the rim where there is room, the arrow running to
// the rim; brought in along its cusp's ray, whole inside the area, where the
// rim leaves too little, the arrow then ending where the ray meets it.
TEST_F(Wheel, AHouseLabelLiesOnItsRayInsideTheArea) {
  WheelFrame f;
  f.cx = 300;
  f.cy = 200;
  const QSizeF box(30, 14);
  // d is half the diagonal of the 30 by 14 box, hypot(15, 7) ≈ 16.55. A free label's centre
  // therefore sits one half-diagonal beyond the 150 pixel rim.
  const double d = std::hypot(15.0, 7.0);
  const QRectF wide(0, 0, 600, 400), tight(110, 20, 380, 360);
  for (int degrees = 0; degrees < 360; degrees += 5) {
    SCOPED_TRACE(degrees);
    const double a = degrees * M_PI / 180;
    const HouseLabelPlace free = layoutHouseLabel(f, 150, a, box, wide);
    EXPECT_EQ(free.box.size(), box);
    EXPECT_NEAR(QLineF(QPointF(f.cx, f.cy), free.box.center()).length(), 150 + d, 1e-9);
    EXPECT_EQ(free.arrowEnd, 150);
    // An empty area sets no limit, giving the same box as the wide one.
    EXPECT_EQ(layoutHouseLabel(f, 150, a, box, QRectF()).box, free.box);
    // At 0 degrees, a label outside the 180 pixel rim would centre at x = 300 + 196.55 and end
    // near 511.55, past the tight area's right edge at 110 + 380 = 490, so it has to be brought
    // in.
    const HouseLabelPlace in = layoutHouseLabel(f, 180, a, box, tight);
    EXPECT_TRUE(tight.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(in.box))
        << in.box.left() << " " << in.box.top() << " " << in.box.right() << " " << in.box.bottom();
    const QLineF ray(QPointF(f.cx, f.cy), in.box.center());
    EXPECT_LE(ray.length(), 180 + d + 1e-9);
    // Even when pulled in, the label's centre must stay on its cusp's direction, within a
    // millionth of a degree.
    EXPECT_NEAR(std::remainder(ray.angle() - degrees, 360.0), 0, 1e-6);
    // The arrow's tip on the label's edge, or short of it at the rim.
    EXPECT_LE(in.arrowEnd, 180);
    const QPointF tip = f.at(in.arrowEnd, a);
    // The tip never lies strictly inside the label's box.
    EXPECT_FALSE(in.box.adjusted(1e-6, 1e-6, -1e-6, -1e-6).contains(tip));
    if (in.arrowEnd < 180) {
      EXPECT_TRUE(in.box.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(tip));
    }
  }
}

// Every house label of the drawing lies inside the wheel's part of it, read
// whole: the houses at every turn, both directions, turned to the horizon or
// not, with the panel at the right or without, in a small window and a
// large or zoomed one, the inside chart's labels and the outside chart's.
TEST_F(Wheel, EveryHouseLabelOfTheDrawingLiesInsideTheWheel) {
  // Colours used by no other text, so the label texts can be picked out of the scene by colour
  // alone.
  options->insideHousesColour = 0x0000FE;
  options->outsideHousesColour = 0x00FE00;
  const QSize sizes[] = {{600, 400}, {900, 500}, {1200, 800}, {2400, 1600}, {3000, 1400}, {1000, 2000}};
  int labels = 0;
  for (const QSize size : sizes)
    for (const int infos : {0, 1})
      for (const int direction : {1, -1})
        for (const int horizon : {0, 1})
          for (int ascendant = 0; ascendant < 360; ascendant += 5) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " infos " << infos
                                            << " direction " << direction << " horizon " << horizon
                                            << " ascendant " << ascendant);
            CarteduCiel in = handChart(ascendant), out = handChart(ascendant + 17);
            options->zodiacDirection = static_cast<int8_t>(direction);
            WheelRequest q = request(size.width(), size.height(), &in, &out);
            // Offsetting the rectangle by (40, 30) checks that labels follow the request's origin
            // and are not tied to (0, 0).
            q.left = 40;
            q.top = 30;
            q.right += 40;
            q.bottom += 30;
            q.settings = ChartDisplaySettings{};
            q.settings.infosRight = static_cast<uint8_t>(infos);
            q.settings.horizontalHorizon = static_cast<uint8_t>(horizon);
            WheelGeometry g;
            const WheelScene scene = buildChartWheel(q, &g);
            // The wheel's share runs from the request's left edge to the panel's left edge when
            // the panel is shown, otherwise the full width.
            const QRectF wheel(q.left, q.top, infos ? g.panel.left() - q.left : size.width(), size.height());
            int seen = 0;
            for (const WheelItem& item : scene.items) {
              if (item.kind != WheelItem::Text) continue;
              if (item.text.colour != colourOf(0x0000FE) && item.text.colour != colourOf(0x00FE00)) continue;
              ++seen;
              // (A millionth of a pixel for the rounding of sines and cosines.)
              EXPECT_TRUE(wheel.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(item.text.box))
                  << item.text.text.toStdString() << " " << item.text.box.left() << " " << item.text.box.top()
                  << " " << item.text.box.right() << " " << item.text.box.bottom();
            }
            // Twelve cusp labels for each of the two charts.
            EXPECT_EQ(seen, 24);
            labels += seen;
            // There are 6 × 2 × 2 × 2 × 72 = 3456 combinations, so returning at the first failing
            // one reports a fault once instead of thousands of times.
            if (::testing::Test::HasFailure()) return;
          }
  EXPECT_GT(labels, 0);
}

// A chart of the movable zodiac whose house VIII lies at the wheel's left
// edge, drawn in a zoomed window: the ink of every label lies inside the
// wheel, none past its left edge (where VIII would read "III").
TEST_F(Wheel, TheLabelAtTheLeftEdgeIsDrawnWhole) {
  options->insideHousesColour = 0xFF0000;  // blue
  // Sign and nakshatra colouring are switched off so the blue pixel count below reads only the
  // labels' ink.
  options->colourSigns = 0;
  options->colourNakshatras = 0;
  options->astro.movableZodiac = 1;
  CarteduCiel c = handChart();
  for (int i = 0; i < 12; ++i) {
    // Fixed cusps fall at 60 + 30i degrees and movable cusps at 210 + 30i; movable cusp 5 is 210 +
    // 150 = 360, reduced to 0 degrees.
    c.fixhouses[i] = deg2rad(reduceDegrees(60.0L + 30 * i));
    c.movablehouses[i] = deg2rad(reduceDegrees(210.0L + 30 * i));
  }
  const int w = 2400, h = 1600, margin = 100;
  WheelRequest q = request(w, h, &c);
  q.left = q.top = margin;
  q.right = margin + w;
  q.bottom = margin + h;
  q.settings = ChartDisplaySettings{};
  q.settings.showExaltations = 0;
  q.settings.houseBits = 2;
  WheelGeometry g;
  buildChartWheel(q, &g);
  // House VIII (cusp 5 as the houses count against the signs) at 180 degrees.
  EXPECT_NEAR(g.frame.angleOf(c.movablehouses[5]), M_PI, 1e-9);
  const QImage image = wheeltest::render(q, w + 2 * margin, h + 2 * margin);
  // mkpath creates the screenshot folder if it is absent, so the save below can write the picture
  // for inspection.
  QDir().mkpath(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots"));
  image.save(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots/wheel-movable-zodiac-labels.png"));
  // A QRect built from two corner points includes both, hence the panel's left edge and the bottom
  // minus one.
  const QRect wheel(QPoint(q.left, q.top), QPoint(static_cast<int>(g.panel.left()) - 1, q.bottom - 1));
  int blue = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // A pixel counts as blue only when its blue exceeds both its red and its green by at least
      // 80.
      if (p.blue() - p.red() < 80 || p.blue() - p.green() < 80) continue;
      ++blue;
      if (!wheel.contains(x, y)) ++outside;
    }
  EXPECT_GT(blue, 0);
  EXPECT_EQ(outside, 0);
}

// --- Hover records -----------------------------------------------------

TEST_F(Wheel, HoverTextsOfGlyphsAndCusps) {
  CarteduCiel c = handChart(0);
  // 135.5 degrees lies 15.5 degrees into Leo, which starts at 120, and is expected to appear as
  // 15d30.
  place(c, MERCURY, 135.5L, true);
  WheelScene scene;
  WheelFrame f;
  // One hover record per glyph; its text starts with the body's name and retrograde mark, then
  // position, latitude and azimuth lines.
  addPlanetRing(scene, WheelPen{}, f, 200, 40, true, kOuterMarks | kInnerMarks, options.get(), &c, ~0u, true);
  ASSERT_EQ(scene.hovers.size(), 1u);
  EXPECT_EQ(scene.hovers[0].text.rfind("Mercury Retro. ", 0), 0u) << scene.hovers[0].text;
  EXPECT_NE(scene.hovers[0].text.find("15d30"), std::string::npos);
  EXPECT_NE(scene.hovers[0].text.find("Leo Latitude:"), std::string::npos);
  EXPECT_NE(scene.hovers[0].text.find("\nAzimut:"), std::string::npos);
  // The marks are 4 pixels long on a ring of width 40.
  const QPainterPath& mark = scene.items[0].shape.path;
  EXPECT_NEAR(QLineF(mark.elementAt(0), mark.elementAt(1)).length(), 4, 1.5);

  WheelScene houses;
  addHouseCusps(houses, f, 200, 50, 5, 1, 0, c.fixhouses, 12, options.get(), &c);
  ASSERT_EQ(houses.hovers.size(), 12u);
  // By default, cusp index 1 is labelled XII and cusp 11 is labelled II.
  EXPECT_EQ(houses.hovers[1].text.rfind("XII ", 0), 0u);
  EXPECT_EQ(houses.hovers[11].text.rfind("II ", 0), 0u);
  EXPECT_NE(houses.hovers[0].text.find("\nAzimut: "), std::string::npos);
  options->astro.signsAndHousesSameDirection = 1;
  WheelScene counted;
  addHouseCusps(counted, f, 200, 50, 5, 1, 0, c.fixhouses, 12, options.get(), &c);
  // With signs and houses counted the same way, cusp index 1 is labelled II.
  EXPECT_EQ(counted.hovers[1].text.rfind("II ", 0), 0u);
  // Undefined cusps are skipped.
  for (long double& cusp : c.fixhouses) cusp = MYLONGDOUBLERROR;
  WheelScene none;
  addHouseCusps(none, f, 200, 50, 5, 1, 0, c.fixhouses, 12, options.get(), &c);
  EXPECT_TRUE(none.items.empty());
  EXPECT_TRUE(none.hovers.empty());
}

TEST_F(Wheel, DrawingHandsItsHoverObjectsToTheHolder) {
  CarteduCiel c = handChart();
  place(c, SUN, 10);
  place(c, MOON, 200);
  std::unique_ptr<MemTabObjetEcran> list;
  WheelRequest q = request(600, 600, &c);
  q.hoverList = &list;
  // The holder starts empty. Painting fills it with one hover object per planet glyph, two here,
  // with the Sun's first.
  wheeltest::render(q, 600, 600);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].hintText.rfind("Sun", 0), 0u);
}

// --- Data panel --------------------------------------------------------

TEST_F(Wheel, PanelBlocks) {
  CarteduCiel in = handChart(), out = handChart();
  // 1.5 solar days are expected to read as 1.5041 sidereal days, about 1.5 × 1.0027379.
  out.birthdatehourut = in.birthdatehourut + 1.5L;
  std::strcpy(out.person.firstname, "First");
  std::strcpy(out.person.lastname, "Other");
  // Domification 9 is expected to print as HINDU, while the hand chart's own value prints as
  // PLACIDUS.
  out.domification = 9;
  const auto one = dataPanelBlocks(nullptr, &in, options.get());
  // With one chart there are two blocks: the bold astrology heading, then the inside chart's
  // details.
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].text, "Sidereal Astrology\n");
  EXPECT_TRUE(one[0].bold);
  EXPECT_EQ(one[1].text.rfind("Last  (Inside)\n", 0), 0u) << one[1].text;
  EXPECT_EQ(one[1].text.find("Birth Date Hour Local"), std::string::npos);
  EXPECT_NE(one[1].text.find("House division:PLACIDUS\n"), std::string::npos);
  const auto two = dataPanelBlocks(&out, &in, options.get());
  // A second chart adds an italic outside block and a block of the differences between the two
  // dates.
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two[2].text.rfind("\nFirst Other  (Outside)\n", 0), 0u);
  EXPECT_TRUE(two[2].italic);
  EXPECT_NE(two[2].text.find("House division:HINDU\n"), std::string::npos);
  EXPECT_EQ(two[3].text.rfind("\nDifference days=1.5000\nDifference sideral days=1.5041\n", 0), 0u)
      << two[3].text;
  options->astro.movableZodiac = 1;
  EXPECT_EQ(dataPanelBlocks(nullptr, &in, options.get())[0].text, "Tropical Astrology\n");

  WheelScene empty;
  // A panel of zero width adds no items.
  addDataPanel(empty, QRectF(0, 0, 0, 100), nullptr, &in, options.get(), 96);
  EXPECT_TRUE(empty.items.empty());
  WheelScene written;
  addDataPanel(written, QRectF(0, 0, 200, 300), nullptr, &in, options.get(), 96);
  ASSERT_EQ(written.items.size(), 2u);
  // The second text item is placed below the top of the panel.
  EXPECT_GT(written.items[1].text.box.y(), 0);
}

TEST(WheelFonts, StoredHeightsInPixels) {
  LogFont f;
  f.height = -11;
  // A negative stored height gives its magnitude in pixels, and a positive one is taken as pixels
  // directly.
  EXPECT_EQ(logFontPixels(f, 96), 11);
  f.height = 8;
  EXPECT_EQ(logFontPixels(f, 96), 8);
  f.height = 0;
  // A zero height falls back to 8 points, which at 96 dots per inch is 8 × 96 / 72 ≈ 10.67 pixels.
  EXPECT_NEAR(logFontPixels(f, 96), 8 * 96.0 / 72, 1e-9);
}

}  // namespace
