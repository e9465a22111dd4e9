#include "ephemeris/quickeph/quicktheory.h"

#include "ephemeris/common/meannode.h"
#include "ephemeris/common/multiples.h"
#include "ephemeris/quickeph/quickseriesdata.h"
#include "foundation/mymath.h"

using namespace quickeph;

namespace {

constexpr long double kJ2000 = 2451545.0L;
constexpr long double kOneOverCentury = 1.0L / 36525.0L;
constexpr long double kOneOverEarthRadiiPerAu = 1.0L / 23454.8L;
constexpr long double kStep = 1.0L;  // days between the two evaluations of a rate

// Revolutions at J2000.0 and revolutions per day of the fundamental arguments.
struct ArgumentRow {
  long double a, b;
};
constexpr ArgumentRow kArgumentRows[kArgumentCount] = {
    {0.0L, 0.0L},                     // 0  not used
    {0.606434L, 0.03660110129L},      // 1  Lm   Moon, mean longitude
    {0.374897L, 0.03629164709L},      // 2  Gm   Moon, mean anomaly
    {0.259091L, 0.0367481952L},       // 3  Fm   Moon, argument of latitude
    {0.827362L, 0.03386319198L},      // 4  D    Moon, mean elongation from the Sun
    {0.347343L, -0.00014709391L},     // 5  Om   Moon, longitude of the ascending node
    {0.0L, 0.0L},                     // 6  not used
    {0.779072L, 0.00273790931L},      // 7  Ls   Sun, mean longitude
    {0.993126L, 0.0027377785L},       // 8  Gs   Sun, mean anomaly
    {0.700695L, 0.011367714L},        // 9  Lme  Mercury, mean longitude
    {0.485541L, 0.01136759566L},      // 10 Gme  Mercury, mean anomaly
    {0.566441L, 0.01136762384L},      // 11 Fme  Mercury, argument of latitude
    {0.505498L, 0.00445046867L},      // 12 Lv   Venus, mean longitude
    {0.140023L, 0.00445036173L},      // 13 Gv   Venus, mean anomaly
    {0.292498L, 0.00445040017L},      // 14 Fv   Venus, argument of latitude
    {0.987353L, 0.00145575328L},      // 15 Lma  Mars, mean longitude
    {0.053856L, 0.00145561327L},      // 16 Gma  Mars, mean anomaly
    {0.849694L, 0.00145569465L},      // 17 Fma  Mars, argument of latitude
    {0.089608L, 0.00023080893L},      // 18 Lj   Jupiter, mean longitude
    {0.056531L, 0.00023080893L},      // 19 Gj   Jupiter, mean anomaly
    {0.814794L, 0.00023080893L},      // 20 Fj   Jupiter, argument of latitude
    {0.133295L, 0.00009294371L},      // 21 Lsa  Saturn, mean longitude
    {0.882987L, 0.00009294371L},      // 22 Gsa  Saturn, mean anomaly
    {0.821218L, 0.00009294371L},      // 23 Fsa  Saturn, argument of latitude
    {0.870169L, 0.00003269438L},      // 24 Lu   Uranus, mean longitude
    {0.400589L, 0.00003269438L},      // 25 Gu   Uranus, mean anomaly
    {0.664614L, 0.00003265562L},      // 26 Fu   Uranus, argument of latitude
    {0.846912L, 0.00001672092L},      // 27 Ln   Neptune, mean longitude
    {0.725368L, 0.00001672092L},      // 28 Gn   Neptune, mean anomaly
    {0.480856L, 0.00001663715L},      // 29 Fn   Neptune, argument of latitude
    {0.0L, 0.0L},                     // 30 not used
    {0.663854L, 0.00001115482L},      // 31 Lp   Pluto, mean longitude
    {0.04102L, 0.00001104864L},       // 32 Gp   Pluto, mean anomaly
    {0.357355L, 0.00001104864L},      // 33 Fp   Pluto, argument of latitude
};

// Index of the argument that is the base of each body's longitude.
constexpr int kBaseArgument[kSeriesCount] = {7, 9, 12, 15, 18, 21, 24, 27, 31, 1};

// The arguments at a date and the multiples of them that the series use.
// Two dates are kept: a rate evaluates every body at t and at t + 1 day.
struct ArgumentsAt {
  long double t = MYLONGDOUBLERROR;
  long double value[kArgumentCount] = {};
  Multiples<kArgumentCount> multiples;
};
ArgumentsAt gArguments[2];
int gLastArguments = 0;

// The compact form of a coordinate's terms (made at its first use, kept for
// the run): multipliers gathered by argument, no constant phase.
const CompactSeries& compactOf(const QuickCoordinate& c) {
  return madeOnce(c.terms, [&] {
    CompactSeries series;
    series.build(
        c.count, kArgumentCount,
        [&](size_t i, size_t k) {
          int m = 0;
          for (unsigned j = 0; j < c.terms[i].argCount; ++j)
            if (c.terms[i].arg[j] == k) m += c.terms[i].mult[j];
          return m;
        },
        [](size_t) -> long double { return 0; });
    return series;
  });
}

// The largest multiple of each argument that any series uses.
const int (&argumentReach())[kArgumentCount] {
  static const auto reach = [] {
    struct Reach {
      int of[kArgumentCount] = {};
    } r;
    for (const QuickSeries& s : kQuickSeries)
      for (const QuickCoordinate* c : {&s.lon, &s.lat, &s.rad}) compactOf(*c).widen(r.of);
    return r;
  }();
  return reach.of;
}

const ArgumentsAt& argumentsAt(long double t) {
  for (int i = 0; i < 2; ++i)
    if (gArguments[i].t == t && !isError(t)) {
      gLastArguments = i;
      return gArguments[i];
    }
  const int i = 1 - gLastArguments;
  ArgumentsAt& a = gArguments[i];
  for (int k = 0; k < kArgumentCount; ++k)
    a.value[k] = revolutionsToRadians(kArgumentRows[k].a + kArgumentRows[k].b * t);
  a.multiples.set(a.value, argumentReach());
  a.t = t;
  gLastArguments = i;
  return a;
}

// The sum of a coordinate's terms: the sine (or cosine) of each argument,
// an integer combination of the fundamental arguments, by angle addition
// from their multiples.
long double evaluate(const QuickCoordinate& c, long double T, const ArgumentsAt& arguments) {
  long double sum = c.poly[0] + (c.poly[1] + c.poly[2] * T) * T;
  compactOf(c).forEach(arguments.multiples, [&](size_t i, double cosine, double sine) {
    const QuickTerm& term = c.terms[i];
    const long double amplitude = term.amp[0] + (term.amp[1] + term.amp[2] * T) * T;
    sum += amplitude * (term.cosine ? cosine : sine);
  });
  return sum;
}

struct Spherical {
  long double L, B, R;
};

// One body's series at one Julian day: longitude reduced to [0, 2pi),
// latitude in radians, radius in the series' own unit.
Spherical evaluateSeries(QuickSeriesBody body, long double jd) {
  const long double t = jd - kJ2000;
  const long double T = t * kOneOverCentury + 1;
  const ArgumentsAt& arguments = argumentsAt(t);
  const QuickSeries& s = kQuickSeries[body];
  long double base = arguments.value[kBaseArgument[body]];
  if (body == kSeriesEarth) base += getPi();
  return {reduceRadians(base + arcsec2rad(evaluate(s.lon, T, arguments))),
          arcsec2rad(evaluate(s.lat, T, arguments)), evaluate(s.rad, T, arguments)};
}

void heliocentric(QuickSeriesBody body, long double jd, long double* L, long double* B,
                  long double* R, long double* dL, long double* dB, long double* dR) {
  const Spherical p0 = evaluateSeries(body, jd);
  const Spherical p1 = evaluateSeries(body, jd + kStep);
  long double dLon = reduceRadians(p1.L - p0.L);
  if (dLon > getPi()) dLon -= getTwoPi();
  *L = p0.L;
  *B = p0.B;
  *R = p0.R;
  *dL = dLon / kStep;
  *dB = (p1.B - p0.B) / kStep;
  *dR = (p1.R - p0.R) / kStep;
}

}  // namespace

long double revolutionsToRadians(long double x) {
  if (isError(x)) return x;
  return (x - guardedFloor(x)) * getTwoPi();
}

void quickFundamentalArguments(long double t) { argumentsAt(t); }

long double quickArgument(int index, long double t) {
  if (index < 0 || index >= kArgumentCount) return MYLONGDOUBLERROR;
  return revolutionsToRadians(kArgumentRows[index].a + kArgumentRows[index].b * t);
}

QuickSums quickSeriesSums(int body, long double jd) {
  if (body < 0 || body >= kSeriesCount) return {MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR};
  const long double t = jd - kJ2000;
  const long double T = t * kOneOverCentury + 1;
  const ArgumentsAt& arguments = argumentsAt(t);
  const QuickSeries& s = kQuickSeries[body];
  return {evaluate(s.lon, T, arguments), evaluate(s.lat, T, arguments), evaluate(s.rad, T, arguments)};
}

#define QUICK_BODY(function, series)                                                          \
  void function(long double jd, long double* L, long double* B, long double* R, long double* dL, \
                long double* dB, long double* dR) {                                           \
    heliocentric(series, jd, L, B, R, dL, dB, dR);                                            \
  }
QUICK_BODY(quickEarth, kSeriesEarth)
QUICK_BODY(quickMercury, kSeriesMercury)
QUICK_BODY(quickVenus, kSeriesVenus)
QUICK_BODY(quickMars, kSeriesMars)
QUICK_BODY(quickJupiter, kSeriesJupiter)
QUICK_BODY(quickSaturn, kSeriesSaturn)
QUICK_BODY(quickUranus, kSeriesUranus)
QUICK_BODY(quickNeptune, kSeriesNeptune)
QUICK_BODY(quickPluto, kSeriesPluto)
#undef QUICK_BODY

bool quickBodyPosition(unsigned index, long double jd, long double* L, long double* B,
                       long double* R, long double* dL, long double* dB, long double* dR) {
  *L = *B = *R = *dL = *dB = *dR = MYLONGDOUBLERROR;
  switch (index) {
    case kQuickMercury: quickMercury(jd, L, B, R, dL, dB, dR); return true;
    case kQuickVenus: quickVenus(jd, L, B, R, dL, dB, dR); return true;
    case kQuickMars: quickMars(jd, L, B, R, dL, dB, dR); return true;
    case kQuickJupiter: quickJupiter(jd, L, B, R, dL, dB, dR); return true;
    case kQuickSaturn: quickSaturn(jd, L, B, R, dL, dB, dR); return true;
    case kQuickUranus: quickUranus(jd, L, B, R, dL, dB, dR); return true;
    case kQuickNeptune: quickNeptune(jd, L, B, R, dL, dB, dR); return true;
    case kQuickPluto: quickPluto(jd, L, B, R, dL, dB, dR); return true;
    case kQuickEarth: quickEarth(jd, L, B, R, dL, dB, dR); return true;
    default: return false;
  }
}

void quickMoonPosition(long double jd, long double* L, long double* B, long double* R) {
  const Spherical p = evaluateSeries(kSeriesMoon, jd);
  *L = p.L;
  *B = p.B;
  *R = p.R * kOneOverEarthRadiiPerAu;
}

void quickMeanNode(long double jd, long double* longitude, unsigned char* retrograde) {
  meanLunarNodeAtCenturies((jd - kJ2000) * kOneOverCentury, longitude, retrograde);
}
