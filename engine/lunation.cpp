#include "engine/lunation.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ephemerisbinding.h"
#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/texttrim.h"
#include "foundation/typedfields.h"

namespace {

// Bisections stop when the bracket is narrower than this (0.01 second).
constexpr long double kBisectionWidth = 1.1566e-7L;
constexpr int kMaxBisectionSteps = 500;
// A quarter of a mean lunar month, and the steps by which a bound is moved
// back to bracket a phase: the Moon's elongation grows by 81 to 108 degrees
// in a quarter, so a bracket of a quarter is never ambiguous.
constexpr long double kQuarter = 7.5L;
constexpr int kMaxQuarterSteps = 8;
constexpr int kMaxDaySteps = 5;
// Within this many radians of the conjunction a moment is its own new moon.
constexpr long double kConjunction = 1e-6L;

constexpr int kMessageSize = 256;
constexpr int kElementSize = 2000;
constexpr int kEclipseFieldSize = 500;

// The position queries' message buffer, shared by every lunation.
char message[kMessageSize];

// The elongations already asked for during one lunation's searches: the
// searches of its phases meet at the same moments (the bounds they share).
struct Remembered {
  long double t, elongation;
};
constexpr int kRemembered = 16;
Remembered remembered[kRemembered];
int rememberedCount = 0, rememberedNext = 0;

void forgetElongations() { rememberedCount = rememberedNext = 0; }

// Elongation of the Moon from the Sun at t (radians, not reduced), both
// longitudes in the ecliptic and equinox of t itself. A phase is an instant:
// it does not depend on the zodiac's zero date, whose ecliptic, tilted
// against that of t, would shift the longitude of a Moon away from its node
// (a zero date two thousand years back moves a quarter by some three
// minutes).
bool libraryElongation(long double t, long double& elongation);

bool sunMoonPositions(long double t, long double& elongation) {
  for (int i = 0; i < rememberedCount; ++i)
    if (remembered[i].t == t) {
      elongation = remembered[i].elongation;
      return true;
    }
  if (!libraryElongation(t, elongation)) return false;
  remembered[rememberedNext] = {t, elongation};
  rememberedNext = (rememberedNext + 1) % kRemembered;
  if (rememberedCount < kRemembered) ++rememberedCount;
  return true;
}

bool libraryElongation(long double t, long double& elongation) {
  double sunLongitude, moonLongitude, latitude, distance;
  uint8_t retrograde;
  if (!bindGetPlanetGeoEclipticPosition(static_cast<double>(t), static_cast<double>(t), "SUN",
                                        &sunLongitude, &latitude, &distance, &retrograde,
                                        message, kMessageSize - 1) ||
      !bindGetPlanetGeoEclipticPosition(static_cast<double>(t), static_cast<double>(t), "MOON",
                                        &moonLongitude, &latitude, &distance, &retrograde,
                                        message, kMessageSize - 1)) {
    return false;
  }
  elongation = static_cast<long double>(moonLongitude) - sunLongitude;
  return isValid(elongation);
}

// The elongation at t measured from phaseAngle, in [0, 2 pi): below pi just
// after the phase, above pi before it.
bool phaseDistance(long double t, long double phaseAngle, long double& e) {
  long double d;
  if (!sunMoonPositions(t, d)) return false;
  e = reduceRadians(d - phaseAngle);
  return true;
}

// The elongation at t from phaseAngle, in [-pi, pi): negative before the
// phase, positive after it.
bool phaseOffset(long double t, long double phaseAngle, long double& offset) {
  long double e;
  if (!phaseDistance(t, phaseAngle, e)) return false;
  offset = e < getPi() ? e : e - getTwoPi();
  return true;
}

// The instant between lower (before it) and upper (after it) at which the
// elongation reaches phaseAngle; both bounds within a quarter of it; found to
// kBisectionWidth. The bracket is halved until it spans at most 8 days: the
// Moon gains at most 16.5 degrees a day on the Sun, so the offset then stays
// below 180 degrees across it, is continuous, and the sign change it brackets
// is the phase, not the turn of the offset at 180 degrees. Then false position
// with the Illinois rule keeps a bracket and closes it in a few positions
// where halving needs some twenty-five.
long double bisectPhase(long double lower, long double upper,
                        long double phaseAngle) {
  constexpr long double kContinuousSpan = 8.0L;
  long double offsetLower = 0, offsetUpper = 0;
  bool knowLower = false, knowUpper = false;
  int steps = 0;
  while (upper - lower > kContinuousSpan) {
    if (++steps > kMaxBisectionSteps || lower > upper) return MYLONGDOUBLERROR;
    const long double mid = (lower + upper) * 0.5L;
    long double offset;
    if (!phaseOffset(mid, phaseAngle, offset)) return MYLONGDOUBLERROR;
    if (offset >= 0) {
      upper = mid;
      offsetUpper = offset;
      knowUpper = true;
    } else {
      lower = mid;
      offsetLower = offset;
      knowLower = true;
    }
  }
  if ((!knowLower && !phaseOffset(lower, phaseAngle, offsetLower)) ||
      (!knowUpper && !phaseOffset(upper, phaseAngle, offsetUpper)))
    return MYLONGDOUBLERROR;
  if (offsetLower >= 0 || offsetUpper < 0) return MYLONGDOUBLERROR;
  // Each new point stays a quarter of the final width inside the bracket, so
  // that once the phase is found the bracket closes around it.
  const long double margin = kBisectionWidth * 0.25L;
  int kept = 0;  // -1: the lower bound moved last, +1: the upper one
  while (upper - lower > kBisectionWidth) {
    if (++steps > kMaxBisectionSteps) return MYLONGDOUBLERROR;
    long double t = upper - offsetUpper * (upper - lower) / (offsetUpper - offsetLower);
    if (!(t >= lower + margin)) t = lower + margin;
    if (t > upper - margin) t = upper - margin;
    long double offset;
    if (!phaseOffset(t, phaseAngle, offset)) return MYLONGDOUBLERROR;
    if (offset >= 0) {
      upper = t;
      offsetUpper = offset;
      if (kept == 1) offsetLower *= 0.5L;
      kept = 1;
    } else {
      lower = t;
      offsetLower = offset;
      if (kept == -1) offsetUpper *= 0.5L;
      kept = -1;
    }
  }
  return (lower + upper) * 0.5L;
}

// The mean lunation in days and the new moon of 2000 January 6 (JDE).
constexpr long double kMeanLunation = 29.530588861L;
constexpr long double kFirstLunation = 2451550.09766L;

// The moment of a phase predicted from the mean lunation and the largest
// periodic terms of the Sun's and the Moon's motions: within an hour or two
// of the true phase, which the library's positions then find. lunationNumber
// counts the new moons from that of 2000 January 6; its fraction is the phase
// (0 new moon, 0.25 first quarter, 0.5 full moon, 0.75 last quarter).
long double predictedPhase(long double lunationNumber) {
  const long double k = lunationNumber;
  const long double T = k / 1236.85L;
  const long double jde = kFirstLunation + kMeanLunation * k + 0.00015437L * T * T;
  const long double M = deg2rad(reduceDegrees(2.5534L + 29.1053567L * k));
  const long double Mp = deg2rad(reduceDegrees(201.5643L + 385.81693528L * k));
  const long double F = deg2rad(reduceDegrees(160.7108L + 390.67050284L * k));
  const long double fraction = k - guardedFloor(k);
  long double correction;
  if (fraction < 0.125L || fraction > 0.875L)
    correction = -0.4072L * guardedSin(Mp) + 0.17241L * guardedSin(M) + 0.01608L * guardedSin(2 * Mp) +
                 0.01039L * guardedSin(2 * F) + 0.00739L * guardedSin(Mp - M) - 0.00514L * guardedSin(Mp + M);
  else if (fraction > 0.375L && fraction < 0.625L)
    correction = -0.40614L * guardedSin(Mp) + 0.17302L * guardedSin(M) + 0.01614L * guardedSin(2 * Mp) +
                 0.01043L * guardedSin(2 * F) + 0.00734L * guardedSin(Mp - M) - 0.00515L * guardedSin(Mp + M);
  else
    correction = -0.62801L * guardedSin(Mp) + 0.17172L * guardedSin(M) - 0.01183L * guardedSin(Mp + M) +
                 0.00862L * guardedSin(2 * Mp) + 0.00804L * guardedSin(2 * F) +
                 (fraction < 0.5L ? 1 : -1) * (0.00306L - 0.00038L * guardedCos(M) + 0.00026L * guardedCos(Mp));
  return jde + correction;
}

// Half the width of the bracket put around a predicted phase (0.1 day: the
// prediction errs by less than an hour; the Moon gains 1.2 degrees in it).
constexpr long double kPredictionMargin = 0.1L;

// The phase near `predicted`, found with the library's positions in a bracket
// of the prediction, or the error value when the bracket does not hold it.
long double phaseNearPrediction(long double predicted, long double phaseAngle) {
  const long double lower = predicted - kPredictionMargin, upper = predicted + kPredictionMargin;
  long double before, after;
  if (!phaseOffset(lower, phaseAngle, before) || !phaseOffset(upper, phaseAngle, after))
    return MYLONGDOUBLERROR;
  if (!(before < 0 && after >= 0)) return MYLONGDOUBLERROR;
  return bisectPhase(lower, upper, phaseAngle);
}

long double walkBackToNewMoon(long double t, EclipseInfo& eclipse);

// The new moon at or before t, with its solar-eclipse record: first near the
// predicted new moon, then, when t lies too close to a new moon for the
// prediction to tell which one, by the search that walks back from t.
long double previousNewMoon(long double t, EclipseInfo& eclipse) {
  if (!isValid(t)) return MYLONGDOUBLERROR;
  if (fabsl(t - 2451545.0L) < 1e6L) {
    const long double k = guardedFloor((t - kFirstLunation) / kMeanLunation);
    for (long double candidate : {k + 1, k, k - 1}) {
      const long double predicted = predictedPhase(candidate);
      if (predicted - kPredictionMargin > t) continue;  // surely after t
      if (predicted + kPredictionMargin > t) break;     // t too close: walk back from t
      const long double found = phaseNearPrediction(predicted, 0);
      if (isError(found)) break;
      testSolarEclipse(eclipse, found);
      return found;
    }
  }
  return walkBackToNewMoon(t, eclipse);
}

// The new moon at or before t, found by walking back from t a quarter at a
// time, with its solar-eclipse record.
long double walkBackToNewMoon(long double t, EclipseInfo& eclipse) {
  long double d;
  if (!sunMoonPositions(t, d)) return MYLONGDOUBLERROR;
  const long double pi = getPi();
  if (fabsl(reduceRadians(d + pi) - pi) <= kConjunction) {
    testSolarEclipse(eclipse, t);
    return t;
  }
  // Move the lower bound back a quarter at a time, following the elongation
  // gained since t, until it lies before the conjunction: a Moon slower than
  // its mean motion may need one quarter more than the elongation suggests.
  long double upper = t, eUpper = reduceRadians(d), sinceNewMoon = eUpper;
  for (int step = 0;; ++step) {
    if (step == kMaxQuarterSteps) return MYLONGDOUBLERROR;
    const long double lower = upper - kQuarter;
    long double eLower;
    if (!phaseDistance(lower, 0, eLower)) return MYLONGDOUBLERROR;
    const long double atLower = sinceNewMoon - reduceRadians(eUpper - eLower);
    if (atLower < 0) {
      const long double found = bisectPhase(lower, upper, 0);
      if (isError(found)) return MYLONGDOUBLERROR;
      testSolarEclipse(eclipse, found);
      return found;
    }
    upper = lower;
    eUpper = eLower;
    sinceNewMoon = atLower;
  }
}

// The first quarter (1), full moon (2) or last quarter (3) after the new
// moon n; the full moon gets its lunar-eclipse record.
long double findMoonPhase(long double n, int phase, EclipseInfo& eclipse) {
  if (!isValid(n) || phase < 1 || phase > 3) return MYLONGDOUBLERROR;
  const long double pi = getPi();
  const long double phaseAngle = phase * pi * 0.5L;
  if (fabsl(n - 2451545.0L) < 1e6L) {
    // The phase predicted after the lunation of n, when it falls where the
    // search below would look for it.
    const long double k = roundl((n - kFirstLunation) / kMeanLunation) + phase * 0.25L;
    const long double predicted = predictedPhase(k);
    if (predicted > n + 1 && predicted < n + kQuarter * (phase + 1)) {
      const long double found = phaseNearPrediction(predicted, phaseAngle);
      if (!isError(found)) {
        eclipse.iseclipse = false;
        if (phase == 2) testLunarEclipse(eclipse, found);
        return found;
      }
    }
  }
  long double lower = n + 3.75L + kQuarter * (phase - 1);
  long double upper = lower + kQuarter;
  // Widen the bracket by days until the phase lies inside it.
  long double e;
  for (int step = 0;; ++step) {
    if (!phaseDistance(lower, phaseAngle, e)) return MYLONGDOUBLERROR;
    if (e >= pi) break;
    if (step == kMaxDaySteps) return MYLONGDOUBLERROR;
    lower -= 1;
  }
  for (int step = 0;; ++step) {
    if (!phaseDistance(upper, phaseAngle, e)) return MYLONGDOUBLERROR;
    if (e < pi) break;
    if (step == kMaxDaySteps) return MYLONGDOUBLERROR;
    upper += 1;
  }
  const long double found = bisectPhase(lower, upper, phaseAngle);
  if (isError(found)) return MYLONGDOUBLERROR;
  eclipse.iseclipse = false;
  if (phase == 2) testLunarEclipse(eclipse, found);
  return found;
}

struct SinCos {
  long double s, c;
};

SinCos sinCosDegrees(long double angle) {
  const long double r = deg2rad(reduceDegrees(angle));
  return {guardedSin(r), guardedCos(r)};
}

void appendLine(mystring& text, const char* open, const char* value, const char* close) {
  text.append(open);
  text.append(value);
  text.append(close);
  text.append("\n");
}

void appendNumber(mystring& text, const char* open, long double value, int decimals,
                  const char* close) {
  myangle number;
  number.setNumber(value);
  appendLine(text, open, number.toText(decimals).getText(), close);
}

// The content of the n-th element `tag` of text, in a buffer of `size`
// bytes; false when it is absent or blank.
bool element(const mystring& text, const char* open, const char* close, char* buffer, int size,
             int n = 0) {
  text.extractBetween(open, close, buffer, size, n);
  return !mystring(buffer).isNullOrBlank();
}

// Whether the text holds the n-th element `tag` (an empty one too).
bool hasElement(const mystring& text, const char* open, int n = 0) {
  const std::string_view t(text.getTextOrEmpty());
  size_t at = t.find(open);
  for (; at != std::string_view::npos && n > 0; --n) at = t.find(open, at + 1);
  return at != std::string_view::npos;
}

// A value of the stored form that is not of its kind: false, with the
// reason naming its element, when the caller asks for one.
bool badValue(std::string* why, const char* name, const char* within) {
  if (why) *why = std::string("bad <") + name + "> in " + within;
  return false;
}

// A flag as the writer writes it, 0 or 1, the whole text (readFlagField).
bool flagValue(const char* text, bool& out) {
  const std::optional<bool> value = readFlagField(trimmedView(text));
  if (!value) return false;
  out = *value;
  return true;
}

// A decimal number, the whole text, or one of the words of the invalid
// values: "ERROR" (invalid) and "NA" (not applicable).
bool numberValue(const char* text, long double& out) {
  const std::string_view t = trimmedView(text);
  std::optional<long double> value = readInvalidValueWord(t);
  if (!value) value = readDecimalField(t, {-LDBL_MAX, LDBL_MAX});
  if (!value) return false;
  out = *value;
  return true;
}

}  // namespace

// ------------------------------------------------------------------ eclipses

void EclipseInfo::clear() {
  central = total = partial = annular = north = nearequator = ascnode = penumbra = false;
  magnitude = MYLONGDOUBLERROR;
  maxiet = MYLONGDOUBLERROR;
  iseclipse = false;
  forsun = false;
}

EclipseElements eclipseElements(long double jd, bool solar) {
  const long double t = (jd - 2415020) * (1.0L / 36525);
  const long double t2 = t * t, t3 = t2 * t;
  // The lunation of the syzygy tested: the nearest whole number of mean
  // lunations since the new moon of 1900 January 0 (a half more for a full
  // moon). A true syzygy lies within a day of its mean one, so this is the
  // same lunation in every century.
  const long double count = (jd - 2415020.75933L) / 29.53058868L;
  const long double k = solar ? roundNearest(count) : roundNearest(count - 0.5L) + 0.5L;
  const long double m = reduceDegrees(359.2242L + 29.10535608L * k - 0.000033L * t2 - 0.00000347L * t3);
  const long double mp =
      reduceDegrees(306.0253L + 385.81691806L * k + 0.0107306L * t2 + 0.00001236L * t3);
  const long double f =
      reduceDegrees(21.2964L + 390.67050646L * k - 0.0016528L * t2 - 0.00000239L * t3);
  const SinCos sm = sinCosDegrees(m), smp = sinCosDegrees(mp), sf = sinCosDegrees(f);
  const SinCos s2m = sinCosDegrees(2 * m), s2mp = sinCosDegrees(2 * mp);
  const SinCos sSum = sinCosDegrees(m + mp), sDiff = sinCosDegrees(m - mp);
  const long double sin2f = guardedSin(deg2rad(2 * f));

  EclipseElements e;
  e.u = 0.0059L + 0.0046L * sm.c - 0.0182L * smp.c + 0.0004L * s2mp.c - 0.0005L * sSum.c;
  const long double s = 5.19595L - 0.0048L * sm.c + 0.0020L * s2m.c - 0.3283L * smp.c -
                        0.0060L * sSum.c + 0.0041L * sDiff.c;
  const long double c = 0.2070L * sm.s + 0.0024L * s2m.s - 0.0390L * smp.s + 0.0115L * s2mp.s -
                        0.0073L * sSum.s - 0.0067L * sDiff.s + 0.0117L * sin2f;
  e.gamma = s * sf.s + c * sf.c;
  e.magnitude = 0;
  if (solar) {
    const long double m0 = 0.5460L + 2 * e.u;
    e.magnitude = m0 != 0 ? (1.5432L + e.u - guardedFabs(e.gamma)) / m0 : 0;
  }
  e.argumentOfLatitude = f;
  const long double a = reduceDegrees(166.56L + 132.87L * t - 0.009173L * t2);
  long double jde = 2415020.75933L + 29.53058868L * k + 0.0001178L * t2 - 0.000000155L * t3 +
                    0.00033L * guardedSin(deg2rad(a));
  jde += (0.1734L - 0.000393L * t) * sm.s + 0.0021L * s2m.s - 0.4068L * smp.s +
         0.0161L * s2mp.s - 0.0051L * sSum.s - 0.0074L * sDiff.s - 0.0104L * sin2f;
  e.greatestEclipse = jde;
  return e;
}

void testSolarEclipse(EclipseInfo& record, long double jd) {
  const EclipseElements e = eclipseElements(jd, true);
  record.clear();
  record.forsun = true;
  record.magnitude = e.magnitude;
  record.maxiet = jd;
  const SinCos f = sinCosDegrees(e.argumentOfLatitude);
  const long double gamma = guardedFabs(e.gamma);
  if (guardedFabs(f.s) > 0.36L || gamma > 1.5432L + e.u) return;
  record.iseclipse = true;
  const long double w = 1 - e.gamma * e.gamma;
  const long double wp = w >= 0 ? 0.00464L * guardedSqrt(w) : 0;
  if (gamma < 0.9972L) {
    record.central = true;
    if (e.u < 0) {
      record.total = true;
    } else if (e.u > 0.0047L) {
      record.annular = true;
    } else if (e.u <= wp) {
      record.annular = record.total = true;
    } else {
      record.annular = true;
    }
  } else if (gamma >= 0.9972L + guardedFabs(e.u)) {
    record.partial = true;
  } else if (e.u < 0) {
    record.total = true;
  } else if (e.u <= wp) {
    record.annular = record.total = true;
  } else {
    record.annular = true;
  }
  // The partial formula above measures how far the Moon reaches into the
  // Sun's disc; once the shadow axis meets the Earth the magnitude is instead
  // the ratio of the apparent diameters of the Moon and the Sun at greatest
  // eclipse, from the umbral radius taken down to the surface where the axis
  // meets it (wp nearer than the fundamental plane) and the difference of the
  // penumbral and umbral radii, 0.5461, which stands for the Sun's diameter.
  if (record.total || record.annular) {
    const long double m0 = 0.5461L + 2 * (e.u - wp);
    if (m0 != 0) record.magnitude = 0.5461L / m0;
  }
  record.north = e.gamma > 0;
  record.nearequator = gamma < 0.25L;
  record.ascnode = f.c > 0;
  record.maxiet = e.greatestEclipse;
}

void testLunarEclipse(EclipseInfo& record, long double jd) {
  const EclipseElements e = eclipseElements(jd, false);
  record.clear();
  record.forsun = false;
  record.magnitude = 0;
  record.maxiet = jd;
  const SinCos f = sinCosDegrees(e.argumentOfLatitude);
  if (guardedFabs(f.s) > 0.36L) return;
  const long double gamma = guardedFabs(e.gamma);
  const long double toUmbra = static_cast<long double>(1.0 / 0.545);
  const long double p = (1.5572L + e.u - gamma) * toUmbra;
  const long double q = (1.0129L - e.u - gamma) * toUmbra;
  if (p < 0 && q < 0) return;
  record.iseclipse = true;
  if (q >= 0) {
    record.magnitude = q;
    (q >= 1 ? record.total : record.partial) = true;
  } else {
    record.penumbra = true;
    record.magnitude = p;
  }
  record.north = e.gamma > 0;
  record.ascnode = f.c > 0;
  record.maxiet = e.greatestEclipse;
}

bool describeEclipse(char* buffer, int size, const EclipseInfo& eclipse) {
  mystring text("");
  if (eclipse.iseclipse) {
    text.append(eclipse.forsun ? "Solar eclipse" : "Lunar eclipse");
    if (eclipse.central) text.append(", central");
    if (eclipse.total) text.append(", total");
    if (eclipse.partial) text.append(", partial");
    if (eclipse.annular) text.append(", annular");
    if (eclipse.forsun) {
      text.append(eclipse.north ? ", north hemisphere" : ", south hemisphere");
      if (eclipse.nearequator) text.append(", near equator");
    }
    text.append(eclipse.ascnode ? ", ascendant moon node" : ", descendant moon node");
    if (!eclipse.forsun && eclipse.penumbra) text.append(", penumbra eclipse");
    char magnitude[100];
    formatBounded(magnitude, sizeof magnitude, " mag=%2.2Lf", eclipse.magnitude);
    text.append(magnitude);
  }
  copyBounded(buffer, text.getText(), static_cast<unsigned>(size));
  return true;
}

mystring EclipseInfo::ToXml() const {
  mystring text("<eclipse>\n");
  const struct {
    const char* open;
    const char* close;
    bool value;
  } flags[] = {{"<central>", "</central>", central},     {"<total>", "</total>", total},
               {"<partial>", "</partial>", partial},     {"<annular>", "</annular>", annular},
               {"<north>", "</north>", north},           {"<nearequator>", "</nearequator>", nearequator},
               {"<ascnode>", "</ascnode>", ascnode},     {"<penumbra>", "</penumbra>", penumbra}};
  for (const auto& flag : flags) appendLine(text, flag.open, flag.value ? "1" : "0", flag.close);
  appendNumber(text, "<magnitude>", magnitude, 5, "</magnitude>");
  appendNumber(text, "<maxiet>", maxiet, 9, "</maxiet>");
  appendLine(text, "<iseclipse>", iseclipse ? "1" : "0", "</iseclipse>");
  appendLine(text, "<forsun>", forsun ? "1" : "0", "</forsun>");
  text.append("</eclipse>\n");
  return text;
}

bool EclipseInfo::FromXml(const char* content, std::string* why) {
  clear();
  const mystring text(content);
  char field[kEclipseFieldSize];
  const char* const within = "<eclipse> of <lunation>";
  const struct {
    const char* name;
    const char* open;
    const char* close;
    bool* flag;
    long double* number;
  } fields[] = {{"central", "<central>", "</central>", &central, nullptr},
                {"total", "<total>", "</total>", &total, nullptr},
                {"partial", "<partial>", "</partial>", &partial, nullptr},
                {"annular", "<annular>", "</annular>", &annular, nullptr},
                {"north", "<north>", "</north>", &north, nullptr},
                {"nearequator", "<nearequator>", "</nearequator>", &nearequator, nullptr},
                {"ascnode", "<ascnode>", "</ascnode>", &ascnode, nullptr},
                {"penumbra", "<penumbra>", "</penumbra>", &penumbra, nullptr},
                {"magnitude", "<magnitude>", "</magnitude>", nullptr, &magnitude},
                {"maxiet", "<maxiet>", "</maxiet>", nullptr, &maxiet},
                {"iseclipse", "<iseclipse>", "</iseclipse>", &iseclipse, nullptr},
                {"forsun", "<forsun>", "</forsun>", &forsun, nullptr}};
  for (const auto& f : fields) {
    // A field left empty is written, and not of its kind.
    if (!element(text, f.open, f.close, field, sizeof field))
      return hasElement(text, f.open) ? badValue(why, f.name, within) : false;
    if (f.flag ? !flagValue(field, *f.flag) : !numberValue(field, *f.number)) return badValue(why, f.name, within);
  }
  return true;
}

// ------------------------------------------------------------------ lunation

lunation::lunation() {
  previousNewMoonEclipse_.clear();
  fullMoonEclipse_.clear();
  nextNewMoonEclipse_.clear();
  Reset();
}

void lunation::Reset() {
  moonDay_ = MYINTERROR;
  error_[0] = '\0';
}

void lunation::SetError(const char* text) {
  if (text != nullptr) copyBounded(error_, text, 255);
}

bool lunation::Compute(const mydatehour& moment, const mydatehour& zeroDate) {
  const long double t = moment.jdET(), z = zeroDate.jdET();
  if (!isValid(t) || !isValid(z)) {
    SetError("bad julian days");
    return false;
  }
  // Each search starts with an empty message; a failure keeps the library's.
  EclipseInfo scratch;
  scratch.clear();
  forgetElongations();
  long double found[5];
  for (int i = 0; i < 5; ++i) {
    message[0] = '\0';
    if (i == 0) found[i] = previousNewMoon(t, previousNewMoonEclipse_);
    else if (i == 2) found[i] = findMoonPhase(found[0], 2, fullMoonEclipse_);
    else if (i < 4) found[i] = findMoonPhase(found[0], i, scratch);
    else found[i] = previousNewMoon(found[3] + 15, nextNewMoonEclipse_);
    if (isError(found[i])) {
      SetError(message);
      return false;
    }
  }
  previousNewMoon_.setJDET(found[0]);
  firstQuarter_.setJDET(found[1]);
  fullMoon_.setJDET(found[2]);
  lastQuarter_.setJDET(found[3]);
  nextNewMoon_.setJDET(found[4]);
  error_[0] = '\0';
  const long double span = nextNewMoon_ - previousNewMoon_;
  const long double elapsed = moment - previousNewMoon_;
  const int32_t m = floorFloatToInt(static_cast<float>(guardedFloor(30 * elapsed / span)));
  moonDay_ = m == 30 ? 30 : m + 1;
  return true;
}

mystring lunation::ToXml() const {
  mystring text("<lunation>\n<moonday>");
  text.appendInt(moonDay_);
  text.append("</moonday>\n");
  appendLine(text, "<previousnewmoon>", previousNewMoon_.toText().getText(), "</previousnewmoon>");
  text.append(previousNewMoonEclipse_.ToXml());
  appendLine(text, "<firstquarter>", firstQuarter_.toText().getText(), "</firstquarter>");
  appendLine(text, "<fullmoon>", fullMoon_.toText().getText(), "</fullmoon>");
  text.append(fullMoonEclipse_.ToXml());
  appendLine(text, "<lastquarter>", lastQuarter_.toText().getText(), "</lastquarter>");
  appendLine(text, "<nextnewmoon>", nextNewMoon_.toText().getText(), "</nextnewmoon>");
  text.append(nextNewMoonEclipse_.ToXml());
  text.append("</lunation>\n");
  return text;
}

bool lunation::FromXml(const mystring& text, std::string* why) {
  Reset();
  if (why) why->clear();
  char buffer[kElementSize];
  text.extractBetween("<lunation>", "</lunation>", buffer, sizeof buffer, 0);
  const mystring content(buffer);
  if (!element(content, "<moonday>", "</moonday>", buffer, sizeof buffer))
    return hasElement(content, "<moonday>") ? badValue(why, "moonday", "<lunation>") : false;
  const std::optional<int64_t> day = readIntegerField(trimmedView(buffer), INT32_MIN, INT32_MAX);
  if (!day) return badValue(why, "moonday", "<lunation>");
  moonDay_ = static_cast<int32_t>(*day);
  struct Step {
    const char* name;
    const char* open;
    const char* close;
    mydatehour* date;
    EclipseInfo* eclipse;
    int n;
  };
  const Step steps[] = {
      {"previousnewmoon", "<previousnewmoon>", "</previousnewmoon>", &previousNewMoon_, nullptr, 0},
      {"eclipse", "<eclipse>", "</eclipse>", nullptr, &previousNewMoonEclipse_, 0},
      {"firstquarter", "<firstquarter>", "</firstquarter>", &firstQuarter_, nullptr, 0},
      {"fullmoon", "<fullmoon>", "</fullmoon>", &fullMoon_, nullptr, 0},
      {"eclipse", "<eclipse>", "</eclipse>", nullptr, &fullMoonEclipse_, 1},
      {"lastquarter", "<lastquarter>", "</lastquarter>", &lastQuarter_, nullptr, 0},
      {"nextnewmoon", "<nextnewmoon>", "</nextnewmoon>", &nextNewMoon_, nullptr, 0},
      {"eclipse", "<eclipse>", "</eclipse>", nullptr, &nextNewMoonEclipse_, 2},
  };
  for (const Step& s : steps) {
    if (!element(content, s.open, s.close, buffer, sizeof buffer, s.n))
      return s.date && hasElement(content, s.open, s.n) ? badValue(why, s.name, "<lunation>") : false;
    if (s.date != nullptr) {
      // "ERROR" is a date-hour that was not found (the writer's form of an
      // invalid one); any other text is a date-hour, or no lunation.
      s.date->reset();
      const std::string_view value = trimmedView(buffer);
      if (value != "ERROR" && !s.date->setFromText(mystring(std::string(value).c_str()))) {
        s.date->reset();
        return badValue(why, s.name, "<lunation>");
      }
    } else {
      // An eclipse cut short keeps what it read; one with a bad field refuses all.
      std::string bad;
      if (!s.eclipse->FromXml(buffer, &bad) && !bad.empty()) {
        if (why) *why = bad;
        return false;
      }
    }
  }
  return true;
}
