/*
 * Computes a chart's ashtakavarga bindus and the Vimshottari dasa periods around a date.
 * computeBindus puts each planet's unreduced count in byte 2p of every sign, copies it to byte
 * 2p+1 and sums into byte 14. trikonaReduction and then ekadhipatyaReduction rewrite only the odd
 * bytes, and only the latter writes their sum into byte 15, so it runs last. dasaCycleStart finds
 * when the cycle running at birth began, findDasaPeriod locates the antara holding a JD, and
 * computeAshtakaTransits walks the antaras across a year around a centre date.
 */
#include "engine/ashtakavarga.h"

#include <algorithm>
#include <cmath>

#include "engine/vedictables.h"
#include "foundation/precession.h"

namespace {

constexpr int kContributorCount = 8;  // the seven planets, then the AS
constexpr int kContributor[kContributorCount] = {SUN, MOON, MERCURY, VENUS, MARS, JUPITER, SATURN, AS};
// The number of non-zero entries of kContributions that computeBindus must count.
constexpr int kBinduTotal = 337;

// For each planet and contributor, the houses counted from the contributor's
// sign (1 its own sign) in which it gives the planet a bindu; 0 pads a row.
constexpr int8_t kContributions[kPlanetCount][kContributorCount][9] = {
    {  // Sun
        {1, 2, 4, 7, 8, 9, 10, 11}, {3, 6, 10, 11}, {3, 5, 6, 9, 10, 11, 12}, {6, 7, 12},
        {1, 2, 4, 7, 8, 9, 10, 11}, {5, 6, 9, 11}, {1, 2, 4, 7, 8, 9, 10, 11}, {3, 4, 6, 10, 11, 12}},
    {  // Moon
        {3, 6, 7, 8, 10, 11}, {1, 3, 6, 7, 10, 11}, {1, 3, 4, 5, 7, 8, 10, 11}, {3, 4, 5, 7, 9, 10, 11},
        {2, 3, 5, 6, 9, 10, 11}, {1, 4, 7, 8, 10, 11, 12}, {3, 5, 6, 11}, {3, 6, 10, 11}},
    {  // Mercury
        {5, 6, 9, 11, 12}, {2, 4, 6, 8, 10, 11}, {1, 3, 5, 6, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 8, 9, 11},
        {1, 2, 4, 7, 8, 9, 10, 11}, {6, 8, 11, 12}, {1, 2, 4, 7, 8, 9, 10, 11}, {1, 2, 4, 6, 8, 10, 11}},
    {  // Venus
        {8, 11, 12}, {1, 2, 3, 4, 5, 8, 9, 11, 12}, {3, 5, 6, 9, 11}, {1, 2, 3, 4, 5, 8, 9, 10, 11},
        {3, 5, 6, 9, 11, 12}, {5, 8, 9, 10, 11}, {3, 4, 5, 8, 9, 10, 11}, {1, 2, 3, 4, 5, 8, 9, 11}},
    {  // Mars
        {3, 5, 6, 10, 11}, {3, 6, 11}, {3, 5, 6, 11}, {6, 8, 11, 12},
        {1, 2, 4, 7, 8, 10, 11}, {6, 10, 11, 12}, {1, 4, 7, 8, 9, 10, 11}, {1, 3, 6, 10, 11}},
    {  // Jupiter
        {1, 2, 3, 4, 7, 8, 9, 10, 11}, {2, 5, 7, 9, 11}, {1, 2, 4, 5, 6, 9, 10, 11}, {2, 5, 6, 9, 10, 11},
        {1, 2, 4, 7, 8, 10, 11}, {1, 2, 3, 4, 7, 8, 10, 11}, {3, 5, 6, 12}, {1, 2, 4, 5, 6, 7, 9, 10, 11}},
    {  // Saturn
        {1, 2, 4, 7, 8, 10, 11}, {3, 6, 11}, {6, 8, 9, 10, 11, 12}, {6, 11, 12},
        {3, 5, 6, 10, 11, 12}, {5, 6, 11, 12}, {3, 5, 6, 11}, {1, 3, 4, 6, 10, 11}},
};

// The pairs of signs with one ruler, in the order they are reduced.
constexpr int kSameRulerPairs[5][2] = {{9, 10}, {8, 11}, {7, 0}, {6, 1}, {5, 2}};

// Odd byte 2p+1 of a sign holds planet p's reduced bindus, while the even byte 2p keeps the
// unreduced count.
int8_t& reduced(BindusTable& b, int sign, int planet) { return b[sign][2 * planet + 1]; }

void sumReduced(BindusTable& b) {
  for (int s = 0; s < kSignCount; ++s) {
    int sum = 0;
    for (int p = 0; p < kPlanetCount; ++p) sum += reduced(b, s, p);
    b[s][15] = static_cast<int8_t>(sum);
  }
}

// The cycle length of the settings: the end of the last antara.
double cycleLength(const CAstaka& settings) { return settings.periods[CAstaka::kPeriodCount - 1].endDays; }

// An offset from the cycle start brought into [0, T); false when it cannot be.
bool positionInCycle(long double offset, double T, double& k) {
  // The offset is taken as a double. T must be positive and finite and x finite, else false. fmod
  // keeps the sign of x: x = -10 and T = 100 give -10, then 90.
  const double x = static_cast<double>(offset);
  if (!(T > 0) || !std::isfinite(T) || !std::isfinite(x)) return false;
  k = std::fmod(x, T);
  if (k < 0) k += T;
  return true;
}

// Antara 0 starts at day 0 of the cycle, and each other antara starts at the end of the one before
// it.
double periodStart(const CAstaka& settings, int i) { return i == 0 ? 0.0 : settings.periods[i - 1].endDays; }

}  // namespace

bool computeBindus(BindusTable* bindus, const SubdivisionTable* subs) {
  if (!bindus || !subs) return false;
  BindusTable& b = *bindus;
  for (auto& row : b)
    for (auto& cell : row) cell = 0;
  // Every entry of the table is counted; a contributor without a sign (a
  // chart computed without positions) places none of its bindus.
  int count = 0;
  for (int p = 0; p < kPlanetCount; ++p) {
    for (int k = 0; k < kContributorCount; ++k) {
      const int sign = (*subs)[kContributor[k]][0];
      for (int8_t house : kContributions[p][k]) {
        if (house == 0) break;
        ++count;
        // House 1 is the contributor's own sign, so a contributor in sign 3 gives its house 4 to
        // sign 6. An entry is counted even when the sign is invalid, so the total check does not
        // depend on the chart.
        if (isSign(sign)) ++b[normalizeSign(sign + house - 1)][2 * p];
      }
    }
  }
  for (int s = 0; s < kSignCount; ++s) {
    int sum = 0;
    for (int p = 0; p < kPlanetCount; ++p) {
      // The odd byte starts as a copy, so the reductions work on it while the unreduced count
      // stays in the even byte.
      b[s][2 * p + 1] = b[s][2 * p];
      sum += b[s][2 * p];
    }
    b[s][14] = static_cast<int8_t>(sum);
  }
  return count == kBinduTotal;
}

bool trikonaReduction(BindusTable* bindus) {
  if (!bindus) return false;
  BindusTable& b = *bindus;
  // Signs t, t+4 and t+8 form a trine. Three equal counts, or two or more zeros, clear all three.
  // With no zero, the least is subtracted, so 3, 5, 4 become 0, 2, 1. Exactly one zero leaves them
  // as they are.
  for (int t = 0; t < 4; ++t) {
    for (int p = 0; p < kPlanetCount; ++p) {
      int8_t* v[3] = {&reduced(b, t, p), &reduced(b, t + 4, p), &reduced(b, t + 8, p)};
      const int zeros = (*v[0] == 0) + (*v[1] == 0) + (*v[2] == 0);
      if ((*v[0] == *v[1] && *v[1] == *v[2]) || zeros >= 2) {
        for (int8_t* x : v) *x = 0;
      } else if (zeros == 0) {
        const int8_t least = std::min({*v[0], *v[1], *v[2]});
        for (int8_t* x : v) *x = static_cast<int8_t>(*x - least);
      }
    }
  }
  return true;
}

bool ekadhipatyaReduction(BindusTable* bindus, const SubdivisionTable* subs) {
  if (!bindus || !subs) return false;
  BindusTable& b = *bindus;
  // A sign is occupied when any of the eight contributors, the AS included, stands in it.
  bool occupied[kSignCount] = {};
  for (int k : kContributor) {
    const int sign = (*subs)[k][0];
    if (isSign(sign)) occupied[sign] = true;
  }
  for (int p = 0; p < kPlanetCount; ++p) {
    for (const auto& pair : kSameRulerPairs) {
      int8_t& x = reduced(b, pair[0], p);
      int8_t& y = reduced(b, pair[1], p);
      // A pair with a zero on either side is left as it is, and so is a pair whose two signs are
      // both occupied.
      if (x == 0 || y == 0) continue;
      const bool ox = occupied[pair[0]], oy = occupied[pair[1]];
      if (!ox && !oy) {
        // With both signs unoccupied, equal counts clear both; otherwise both take the smaller, so
        // 4 and 6 become 4 and 4.
        if (x == y) x = y = 0;
        else x = y = std::min(x, y);
      } else if (ox != oy) {
        // Only the unoccupied sign changes: with 3 in the occupied sign, 5 in the other becomes 3
        // and 2 becomes 0.
        int8_t& free = ox ? y : x;
        const int8_t held = ox ? x : y;
        free = free > held ? held : 0;
      }
    }
  }
  sumReduced(b);
  return true;
}

bool dasaCycleStart(const BodyPosition& moon, const mydatehour& birth, const CAstaka& settings,
                    long double& jd) {
  jd = MYLONGDOUBLERROR;
  if (!birth.isValid() || !settings.zeroDate.isValid()) return false;
  const long double from = birth.jdET(), to = settings.zeroDate.jdET();
  const long double lon = deg2rad(moon.longitude), lat = deg2rad(moon.latitude), one = 1;
  long double outLon, outLat, outDistance;
  // The Moon is precessed from the birth epoch to the settings' zero date, both in ET, so its
  // longitude is read in the settings' zodiac.
  precessEcliptic(&from, &to, &lon, &lat, &one, &outLon, &outLat, &outDistance);
  if (!isValid(outLon)) return false;
  const long double L = reduceDegrees(rad2deg(outLon));
  // Nakshatras of 13 1/3 degrees; nine dasas repeat three times around the zodiac.
  const int nakshatra = static_cast<int>(std::floor(L * 3 / 40));
  // into is the degrees already passed in the nakshatra, and into*3/40 is the fraction of that
  // lord's period already run. With L = 20: nakshatra 1, into 6 2/3, fraction 1/2.
  const long double into = L - nakshatra * 40.0L / 3;
  const int n = nakshatra % CAstaka::kLordCount;
  long double elapsed = settings.dasaLords[n].years * settings.yearLength * (into * 3 / 40);
  // The full periods of the lords before n are added. With L = 20, elapsed is lord 0's years plus
  // half of lord 1's, times yearLength days.
  for (int i = 0; i < n; ++i) elapsed += settings.dasaLords[i].years * settings.yearLength;
  if (!std::isfinite(elapsed)) return false;
  // The result is a JD UT, counted back from the birth by the elapsed days.
  jd = birth.jdUT() - elapsed;
  return true;
}

bool findDasaPeriod(long double cycleStart, long double jd, int8_t& dasaLord, int8_t& bhuktiLord,
                    int8_t& antaraLord, int& index, const CAstaka& settings) {
  dasaLord = bhuktiLord = antaraLord = -1;
  index = -1;
  double k;
  if (!positionInCycle(jd - cycleStart, cycleLength(settings), k)) return false;
  const auto& periods = settings.periods;
  // The first antara whose end lies after k; an end met exactly belongs to
  // the next antara, and the end of the cycle to the first.
  const auto found = std::upper_bound(periods.begin(), periods.end(), k,
                                      [](double v, const DasaPeriod& e) { return v < e.endDays; });
  // upper_bound needs the ends in ascending order. A k that reaches the last end, the cycle
  // length, wraps to antara 0.
  const int i = found == periods.end() ? 0 : static_cast<int>(found - periods.begin());
  dasaLord = periods[i].lords[0];
  bhuktiLord = periods[i].lords[1];
  antaraLord = periods[i].lords[2];
  index = i;
  return true;
}

bool computeAshtakaTransits(std::unique_ptr<MemTabEnrAshtaka>& list, long double centreJD,
                            const CarteduCiel* chart, const CAstaka& settings) {
  if (!list) list = std::make_unique<MemTabEnrAshtaka>();
  if (!chart) return false;
  const long double halfWindow = settings.yearLength * 0.5L + 1;
  long double S;
  if (!dasaCycleStart(chart->movablegeoplanetpositions[MOON], chart->birthdatehourut, settings, S))
    return false;
  const long double t = centreJD - halfWindow;
  const long double windowEnd = centreJD + halfWindow;
  int8_t lords[3];
  int i;
  if (!findDasaPeriod(S, t, lords[0], lords[1], lords[2], i, settings)) return false;
  // The start of the repetition of the cycle that holds t, a whole number of
  // cycles from S, taken so that it agrees with the antara found.
  const double T = cycleLength(settings);
  const KnownPlaces known = knownPlaces(*chart);
  double k = 0;
  positionInCycle(t - S, T, k);
  long double base = T * std::floor((t - S) / T);
  const long double drift = (t - S - base) - k;
  // k comes from double arithmetic while base is a long double. When they disagree by more than
  // half a cycle, base moves by one cycle so that t - S - base matches k.
  if (drift > T / 2) base += T;
  else if (drift < -T / 2) base -= T;

  // The window spans about a year; no list of a sound table comes near this.
  constexpr uint32_t kMostPeriods = 100000;
  uint32_t filled = 0;
  for (;; ++i) {
    // Past the last antara, the walk wraps to antara 0 of the next repetition of the cycle.
    if (i == CAstaka::kPeriodCount) {
      i = 0;
      base += T;
    }
    const long double start = S + base + periodStart(settings, i);
    const long double end = S + base + settings.periods[i].endDays;
    // The walk stops at the first antara that starts after the window; the first period listed may
    // start before the window.
    if (start > windowEnd) break;
    if (filled == kMostPeriods) return false;
    EnrAshtaka period;
    period.start.setJDUT(start);
    period.start.switchToGregorian();
    period.end.setJDUT(end);
    period.end.switchToGregorian();
    period.days = static_cast<double>(end - start);
    const DasaPeriod& entry = settings.periods[i];
    period.dasaLord = entry.lords[0];
    period.bhuktiLord = entry.lords[1];
    period.antaraLord = entry.lords[2];
    for (int r = 0; r < 3; ++r) {
      const int lord = entry.lords[r];
      for (int c = 0; c < kQualityColumnCount; ++c)
        period.qualities[r][c] = isBody(lord) ? chart->planetsqualities[lord][c] : 0;
      period.unknownQualities[r] = isBody(lord) ? known.unknownQualityColumns(lord) : 0;
    }
    // Existing entries are overwritten in order and new ones appended; entries left beyond filled
    // are removed after the loop.
    const bool stored = filled < list->getCount() ? list->setValue(filled, period) : list->append(period);
    if (!stored) return false;
    ++filled;
  }
  while (list->getCount() > filled) list->removeAt(list->getCount() - 1);
  return true;
}

ShownAshtakaQualities shownAshtakaQualities(const EnrAshtaka& period, int level) {
  ShownAshtakaQualities shown;
  if (level < 0 || level > 2) return shown;
  const int8_t* row = period.qualities[level];
  const uint32_t unknown = period.unknownQualities[level];
  const auto cell = [&](int column) -> std::optional<int8_t> {
    // A set bit in the unknown mask makes that column NA.
    if ((unknown >> column) & 1u) return std::nullopt;
    return row[column];
  };
  shown.ascendant = cell(AS);
  shown.navamsa = cell(kNavamsaQualityColumn);
  shown.moon = cell(MOON);
  shown.average = rowMeanQualityClass(row, unknown);
  return shown;
}
