// Aspect figures of the wheel: Western aspect lines and Hindu aspect arrows,
// between bodies and from bodies to house cusps, within each chart and
// between the two charts.
#include <algorithm>
#include <cmath>

#include "data/aspects.h"
#include "display/chartwheelpainters.h"
#include "engine/carteduciel.h"
#include "engine/hinduaspects.h"
#include "engine/vedictables.h"
#include "foundation/mymath.h"

namespace display {

namespace {

// Folds a difference above 180 degrees, so 300 becomes 60. For reduced inputs the result is the
// angle the shorter way round, 0 to 180.
long double separation(long double a, long double b) {
  long double s = reduceDegrees(a - b);
  if (s > 180) s = 360 - s;
  return s;
}

// Draws one line for every drawn aspect of the list that the separation s forms.
void linesForSeparation(WheelScene& scene, const MemTabAspects& list, long double s, QPointF from, QPointF to) {
  // Every drawn aspect whose angle lies within its orb of s gets a line, so overlapping orbs stack
  // several lines. For example, s = 118 against a 120 aspect with orb 8 is 2 off and is drawn.
  for (uint32_t k = 0; k < list.getCount(); ++k) {
    const Aspect* a = list.at(k);
    if (!a->draw) continue;
    if (separation(s, a->angle) > a->orb) continue;
    WheelPen pen;
    pen.colour = colourOf(a->colour);
    pen.width = a->penWidth;
    pen.dash = a->penStyle;
    addLine(scene, pen, from.x(), from.y(), to.x(), to.y());
  }
}

bool drawnBody(int b, uint32_t set, const BodyPosition* positions) {
  // The ascendant and midheaven never take part, nor any body without a valid longitude.
  return b != AS && b != MH && isBodySelected(b, set) && isValid(positions[b].longitude);
}

QPointF bodyPoint(const WheelFrame& f, const BodyPosition* positions, int b, double radius) {
  return f.at(radius, f.angleOf(deg2rad(positions[b].longitude)));
}

void withinChart(WheelScene& scene, const WheelFrame& f, const MemTabAspects& list, const CarteduCiel* chart,
                 uint32_t set, double radius, int zodiac) {
  const BodyPosition* p = positionsInUse(chart, zodiac);
  set &= ~0x180u;
  // Each unordered pair of the first 18 bodies is tried once, with i below j.
  for (int i = 0; i < 18; ++i) {
    if (!drawnBody(i, set, p)) continue;
    for (int j = i + 1; j < 18; ++j) {
      if (!drawnBody(j, set, p)) continue;
      linesForSeparation(scene, list, separation(p[j].longitude, p[i].longitude), bodyPoint(f, p, j, radius),
                         bodyPoint(f, p, i, radius));
    }
  }
}

void bodiesToCusps(WheelScene& scene, const WheelFrame& f, const MemTabAspects& list, const CarteduCiel* bodies,
                   uint32_t set, double bodyRadius, const CarteduCiel* houses, double cuspRadius, int zodiac) {
  const BodyPosition* p = positionsInUse(bodies, zodiac);
  const long double* cusps = cuspsInUse(houses, zodiac);
  set &= ~0x180u;
  for (int b = 0; b < 18; ++b) {
    if (!drawnBody(b, set, p)) continue;
    for (int h = 0; h < 12; ++h) {
      if (!isValid(cusps[h])) continue;
      // Cusps are held in radians and go straight into angleOf, while body longitudes are degrees,
      // hence rad2deg here and deg2rad in bodyPoint.
      linesForSeparation(scene, list, separation(rad2deg(cusps[h]), p[b].longitude), bodyPoint(f, p, b, bodyRadius),
                         f.at(cuspRadius, f.angleOf(cusps[h])));
    }
  }
}

// The pen of a Hindu arrow: the table's colour (stored 0x00BBGGRR) with the
// table's alpha, its size and dash style.
WheelPen hinduPen(int32_t alpha, uint32_t colour, float size, int32_t dash) {
  WheelPen pen;
  // An alpha outside 0 to 255 is clamped into that range.
  pen.colour = colourOf(colour, std::clamp(alpha, 0, 255));
  pen.width = size;
  pen.dash = dash;
  return pen;
}

struct HinduCase {
  uint32_t bit;
  bool aspectingOutside;
  bool aspectedOutside;
  uint32_t houseBit;
};
// Bit 1 is outside to outside, 4 inside to inside, 8 outside to inside and 16 inside to outside.
// houseBit is the houseBits flag of the aspected chart's cusps: 1 for outside, 2 for inside.
constexpr HinduCase kHinduCases[4] = {
    {1, true, true, 1}, {4, false, false, 2}, {8, true, false, 2}, {16, false, true, 1}};

}  // namespace

void addWesternAspects(WheelScene& scene, const WheelFrame& f, const AspectRadii& r, const MemTabAspects* aspects,
                       const CarteduCiel* outside, const CarteduCiel* inside, uint32_t mode, uint32_t outsideSet,
                       uint32_t insideSet, int zodiac) {
  if (!aspects) return;
  // Mode bit 1 draws the outside chart's own aspects at rOut, and bit 4 the inside chart's at rIn.
  if ((mode & 1) && outside) withinChart(scene, f, *aspects, outside, outsideSet, r.rOut, zodiac);
  if ((mode & 4) && inside) withinChart(scene, f, *aspects, inside, insideSet, r.rIn, zodiac);
  // Cross-chart lines need two distinct charts and bit 8 or 16. Both bits together still draw a
  // single pass: every inside body against every outside body, as ordered pairs rather than i
  // below j.
  if (!outside || !inside || outside == inside || !(mode & (8 | 16))) return;
  const BodyPosition* pi = positionsInUse(inside, zodiac);
  const BodyPosition* po = positionsInUse(outside, zodiac);
  for (int i = 0; i < 18; ++i) {
    if (!drawnBody(i, insideSet, pi)) continue;
    for (int j = 0; j < 18; ++j) {
      if (!drawnBody(j, outsideSet, po)) continue;
      linesForSeparation(scene, *aspects, separation(po[j].longitude, pi[i].longitude),
                         bodyPoint(f, po, j, r.rOut), bodyPoint(f, pi, i, r.rIn));
    }
  }
}

void addWesternAspectsToHouses(WheelScene& scene, const WheelFrame& f, const AspectRadii& r,
                               const MemTabAspects* aspects, const CarteduCiel* outside, const CarteduCiel* inside,
                               uint32_t mode, uint32_t houseBits, uint32_t outsideSet, uint32_t insideSet,
                               int zodiac) {
  if (!aspects) return;
  if ((mode & 1) && (houseBits & 1) && outside)
    bodiesToCusps(scene, f, *aspects, outside, outsideSet, r.rOut, outside, r.cuspStartOut, zodiac);
  if ((mode & 4) && (houseBits & 2) && inside)
    bodiesToCusps(scene, f, *aspects, inside, insideSet, r.rIn, inside, r.cuspStartIn, zodiac);
  if (!outside || !inside || outside == inside) return;
  // Bit 8 takes outside bodies to inside cusps and bit 16 inside bodies to outside cusps, each
  // only when the cusps' chart shows its houses.
  if ((mode & 8) && (houseBits & 2))
    bodiesToCusps(scene, f, *aspects, outside, outsideSet, r.rOut, inside, r.cuspStartIn, zodiac);
  if ((mode & 16) && (houseBits & 1))
    bodiesToCusps(scene, f, *aspects, inside, insideSet, r.rIn, outside, r.cuspStartOut, zodiac);
}

void addHinduAspects(WheelScene& scene, const WheelFrame& f, const AspectRadii& r, const HinduAspectList* list,
                     const CarteduCiel* outside, const CarteduCiel* inside, uint32_t mode, uint32_t outsideSet,
                     uint32_t insideSet, int zodiac) {
  if (!list) return;
  for (const HinduCase& c : kHinduCases) {
    if (!(mode & c.bit)) continue;
    const CarteduCiel* from = c.aspectingOutside ? outside : inside;
    const CarteduCiel* to = c.aspectedOutside ? outside : inside;
    if (!from || !to) continue;
    const uint32_t fromSet = c.aspectingOutside ? outsideSet : insideSet;
    const uint32_t toSet = c.aspectedOutside ? outsideSet : insideSet;
    const double fromRadius = c.aspectingOutside ? r.rOut : r.rIn;
    const double toRadius = c.aspectedOutside ? r.rOut : r.rIn;
    // The selector is 1 when the aspecting chart is the outside one; it is passed by address to
    // the aspect test.
    const uint8_t selector = c.aspectingOutside ? 1 : 0;
    const BodyPosition* pf = positionsInUse(from, zodiac);
    const BodyPosition* pt = positionsInUse(to, zodiac);
    // Aspecting bodies run from the first up to SATURN. Aspected ones run up to KETHU, skipping
    // the ascendant and midheaven.
    for (int p = 0; p <= SATURN; ++p) {
      if (!isBodySelected(p, fromSet)) continue;
      for (int b = 0; b <= KETHU; ++b) {
        if (b == AS || b == MH || !isBodySelected(b, toSet)) continue;
        int32_t alpha = 255, dash = 0;
        uint32_t colour = 0;
        float size = 1;
        // The test fills alpha, colour, size and dash for the arrow; the starting values stand
        // unless the call writes them.
        if (!hinduAspectOnPlanet(b, p, to, from, false, list, &selector,
                                 HinduAspectPen{&alpha, &colour, &size, &dash}))
          continue;
        // Validity is checked only after an aspect matched, and an invalid end skips the arrow.
        if (!isValid(pf[p].longitude) || !isValid(pt[b].longitude)) continue;
        const QPointF a = bodyPoint(f, pf, p, fromRadius), e = bodyPoint(f, pt, b, toRadius);
        // The arrow runs from the aspecting body to the aspected one.
        addArrowLine(scene, hinduPen(alpha, colour, size, dash), a.x(), a.y(), e.x(), e.y(), 3, 5.0, 150.0);
      }
    }
  }
}

void addHinduAspectsToHouses(WheelScene& scene, const WheelFrame& f, const AspectRadii& r,
                             const HinduAspectList* list, const CarteduCiel* outside, const CarteduCiel* inside,
                             uint32_t mode, uint32_t houseBits, uint32_t outsideSet, uint32_t insideSet,
                             int zodiac) {
  if (!list) return;
  for (const HinduCase& c : kHinduCases) {
    // A case is skipped unless its mode bit is set and the aspected chart shows its houses.
    if (!(mode & c.bit) || !(houseBits & c.houseBit)) continue;
    const CarteduCiel* from = c.aspectingOutside ? outside : inside;
    const CarteduCiel* to = c.aspectedOutside ? outside : inside;
    if (!from || !to) continue;
    const uint32_t fromSet = (c.aspectingOutside ? outsideSet : insideSet) & ~0x180u;
    const double fromRadius = c.aspectingOutside ? r.rOut : r.rIn;
    const double cuspRadius = c.aspectedOutside ? r.cuspStartOut : r.cuspStartIn;
    const uint8_t selector = c.aspectingOutside ? 1 : 0;
    const BodyPosition* pf = positionsInUse(from, zodiac);
    const long double* cusps = cuspsInUse(to, zodiac);
    for (int p = 0; p <= SATURN; ++p) {
      if (!isBodySelected(p, fromSet)) continue;
      for (int h = 0; h < 12; ++h) {
        int32_t alpha = 255, dash = 0;
        uint32_t colour = 0;
        float size = 1;
        if (!hinduAspectOnHouse(h, p, to, from, list, &selector, HinduAspectPen{&alpha, &colour, &size, &dash}))
          continue;
        if (!isValid(pf[p].longitude) || !isValid(cusps[h])) continue;
        // The arrow ends where the cusp's own arrow starts on the aspected chart.
        const QPointF a = bodyPoint(f, pf, p, fromRadius), e = f.at(cuspRadius, f.angleOf(cusps[h]));
        addArrowLine(scene, hinduPen(alpha, colour, size, dash), a.x(), a.y(), e.x(), e.y(), 3, 5.0, 150.0);
      }
    }
  }
}

}  // namespace display
