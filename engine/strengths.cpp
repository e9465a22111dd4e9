#include "engine/strengths.h"

#include <algorithm>
#include <cmath>

#include "engine/vedictables.h"
#include "foundation/mydatehour.h"
#include "foundation/siderealtime.h"

namespace {

// Moolatrikona ranges, lower bound included.
constexpr long double kMoola[kPlanetCount][2] = {
    {120, 140}, {34, 60}, {166, 170}, {180, 190}, {0, 18}, {240, 253}, {300, 320}};
// Disc diameters of the planets that go to war (Sun and Moon never do).
constexpr long double kDiameter[kPlanetCount] = {-1, -1, 6.6L, 16.6L, 9.4L, 190.4L, 158.0L};
constexpr long double kNatural[kPlanetCount] = {60, 51.43L, 25.7L, 42.85L, 17.14L, 34.28L, 8.57L};

// Strength of planet p from an odd-or-even sign number.
bool prefersOddSignNumbers(int p) { return p == MOON || p == VENUS; }

// The special aspects of Mars, Jupiter and Saturn added to a cast value.
long double withSpecialAspect(int planet, long double angle, long double value) {
  auto within = [angle](long double lo, long double hi) { return angle > lo && angle < hi; };
  switch (planet) {
    case MARS: return within(90, 120) || within(210, 240) ? value + 15 : value;
    case JUPITER: return within(120, 150) || within(240, 270) ? value + 30 : value;
    case SATURN: return within(60, 90) || within(270, 300) ? value + 45 : value;
    default: return value;
  }
}

// Values cast by the seven planets on row `row`, special aspects included.
void castValues(const AspectTable& table, int row, long double v[kPlanetCount]) {
  for (int j = 0; j < kPlanetCount; ++j)
    v[j] = withSpecialAspect(j, table[row][j].angle, table[row][j].value);
}

long double sumOfFirstTwelve(const PlanetStrength& s) {
  return s.aexaltation + s.asubs + s.amoola + s.asexsignnav + s.acfd + s.asexdecan + s.aorientation +
         s.ahour + s.alunation + s.athirdday + s.aymdh + s.adeclination;
}

}  // namespace

long double arcDistance(long double a, long double b) {
  const long double x = reduceDegrees(a - b);
  return x > 180 ? 360 - x : x;
}

long double aspectValue(long double x) {
  if (x <= 30) return 0;
  if (x <= 60) return (x - 30) / 2;
  if (x <= 90) return x - 45;
  if (x <= 120) return 90 - x / 2;
  if (x <= 150) return 150 - x;
  if (x <= 180) return 2 * x - 300;
  if (x <= 300) return 150 - x / 2;
  return 0;
}

bool computeExaltationStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions,
                               const opts_chutes& fallPoints, const mydatehour& zeroDate) {
  if (!strengths || !positions) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    long double fall;
    const bool known = precessedLongitude(p, fallPoints, zeroDate).getDegrees(fall);
    strengths[p].aexaltation = known ? arcDistance(positions[p].longitude, fall) / 3 : 0;
  }
  return true;
}

bool computeSubdivisionStrength(PlanetStrength strengths[kPlanetCount], const SubdivisionTable& subs,
                                const FriendshipTable& friendships) {
  if (!strengths) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    long double sum = 0;
    for (int column = 0; column < 7; ++column) {
      const int ruler = rulerOfSign(subs[p][column], 0);
      if (isBody(ruler)) sum += relationshipDignity(friendships[p][ruler][0]);
    }
    strengths[p].asubs = sum;
  }
  return true;
}

bool computeMoolaStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions,
                          const FriendshipTable& friendships) {
  if (!strengths || !positions) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    const long double l = positions[p].longitude;
    const bool inside = l >= kMoola[p][0] && l < kMoola[p][1];
    long double value = 0;
    if (inside) value = p == MOON ? 45 - relationshipDignity(friendships[MOON][VENUS][0]) : 15;
    strengths[p].amoola = value;
  }
  return true;
}

bool computeOddEvenStrength(PlanetStrength strengths[kPlanetCount], const SubdivisionTable& subs) {
  if (!strengths) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    long double value = 0;
    for (int sign : {int{subs[p][0]}, int{subs[p][kNavamsaColumn]}}) {
      if (!isSign(sign)) continue;
      const bool oddNumber = (sign & 1) != 0;
      if (oddNumber == prefersOddSignNumbers(p)) value += 15;
    }
    strengths[p].asexsignnav = value;
  }
  return true;
}

bool computeSignQualityStrength(PlanetStrength strengths[kPlanetCount], const SubdivisionTable& subs) {
  if (!strengths) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    const int sign = subs[p][0];
    strengths[p].acfd = isSign(sign) ? 60.0L / (1 << (sign % 3)) : 0;
  }
  return true;
}

bool computeDecanateStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions) {
  if (!strengths || !positions) return false;
  // The decanate (0, 1 or 2) in which each planet is strong.
  constexpr int kStrongDecanate[kPlanetCount] = {0, 2, 1, 2, 0, 0, 1};
  for (int p = 0; p < kPlanetCount; ++p) {
    int8_t sign;
    if (signOfLongitude(positions[p].longitude, sign) == -1) {
      strengths[p].asexdecan = MYLONGDOUBLERROR;
      continue;
    }
    const int k = static_cast<int>((positions[p].longitude - 30 * static_cast<long double>(sign)) / 10);
    strengths[p].asexdecan = k == kStrongDecanate[p] ? 15 : 0;
  }
  return true;
}

bool computeDirectionalStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions) {
  if (!strengths || !positions) return false;
  const long double a = positions[AS].longitude, m = positions[MH].longitude;
  if (!isValid(a) || !isValid(m)) return false;
  const long double point[kPlanetCount] = {m + 180, m, a + 180, m, m + 180, a + 180, a};
  for (int p = 0; p < kPlanetCount; ++p) strengths[p].aorientation = arcDistance(positions[p].longitude, point[p]) / 3;
  return true;
}

bool computeAspectTable(AspectTable& table, const BodyPosition* positions, int count) {
  if (count < 0 || count > 12 || (count > 0 && !positions)) return false;
  for (auto& row : table)
    for (auto& cell : row) cell = AspectCell{};
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      table[i][j].angle = reduceDegrees(positions[i].longitude - positions[j].longitude);
      table[i][j].value = aspectValue(table[i][j].angle);
    }
  }
  return true;
}

bool computeHourStrength(PlanetStrength strengths[kPlanetCount], const mydatehour& birthUT,
                         long double longitudeHours) {
  if (!strengths) return false;
  long double hour;
  birthUT.getDecimalHour(&hour);
  const long double t = 15 * hour + 15 * longitudeHours - rad2deg(equationOfTime(birthUT));
  const long double d = arcDistance(t, 0) / 3;  // 60 at true noon
  for (int p = 0; p < kPlanetCount; ++p) {
    switch (p) {
      case MOON: case MARS: case SATURN: strengths[p].ahour = 60 - d; break;
      case MERCURY: strengths[p].ahour = 60; break;
      default: strengths[p].ahour = d; break;
    }
  }
  return true;
}

bool computeLunationStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions,
                             int moonQuality, int mercuryQuality) {
  if (!strengths || !positions) return false;
  const long double b = arcDistance(positions[MOON].longitude, positions[SUN].longitude) / 3;
  const long double c = 60 - b;
  strengths[SUN].alunation = c;
  strengths[MOON].alunation = moonQuality == 1 ? 2 * b : 2 * c;
  strengths[MERCURY].alunation = mercuryQuality == 1 ? b : c;
  strengths[VENUS].alunation = b;
  strengths[MARS].alunation = c;
  strengths[JUPITER].alunation = b;
  strengths[SATURN].alunation = c;
  return true;
}

bool computeThirdOfDayStrength(PlanetStrength strengths[kPlanetCount], int planetaryHour) {
  if (!strengths || planetaryHour < 1 || planetaryHour > 24) return false;
  // Rulers of the three parts of the day, then of the night.
  constexpr int kPartRuler[6] = {MERCURY, SUN, SATURN, MOON, VENUS, MARS};
  const int ruler = kPartRuler[(planetaryHour - 1) / 4];
  for (int p = 0; p < kPlanetCount; ++p)
    strengths[p].athirdday = p == ruler || p == JUPITER ? 60 : 0;
  return true;
}

bool computeTimeLordStrength(PlanetStrength strengths[kPlanetCount], int yearLord, int monthLord,
                             int dayLord, int hourLord) {
  if (!strengths) return false;
  for (int p = 0; p < kPlanetCount; ++p) strengths[p].aymdh = 0;
  const int lords[4] = {yearLord, monthLord, dayLord, hourLord};
  for (int i = 0; i < 4; ++i) {
    if (!isPlanet(lords[i])) return false;
    strengths[lords[i]].aymdh += 15 * (i + 1);
  }
  return true;
}

bool computeDeclinationStrength(PlanetStrength strengths[kPlanetCount], const BodyRaDec* radec) {
  if (!strengths || !radec) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    const long double d = std::clamp(radec[p].dec, -24.0L, 24.0L);
    long double s;
    switch (p) {
      case SUN: s = 2 * (d + 24); break;
      case MOON: case SATURN: s = 24 - d; break;
      case MERCURY: s = std::fabs(d) + 24; break;
      default: s = d + 24; break;
    }
    strengths[p].adeclination = s * 5 / 4;
  }
  return true;
}

bool computeWarStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* positions) {
  if (!strengths || !positions) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    strengths[p].atotal = sumOfFirstTwelve(strengths[p]);
    strengths[p].awar = 0;
  }
  for (int i = MERCURY; i <= SATURN; ++i) {
    for (int j = i + 1; j <= SATURN; ++j) {
      const long double d = reduceDegrees(positions[j].longitude - positions[i].longitude);
      const long double e =
          std::fabs((strengths[j].atotal - strengths[i].atotal) / (kDiameter[j] - kDiameter[i]));
      if (d <= 1) {  // j up to one degree ahead of i
        strengths[i].awar = e;
        strengths[j].awar = -e;
      } else if (d >= 359) {
        strengths[j].awar = e;
        strengths[i].awar = -e;
      }
    }
  }
  return true;
}

bool computeMotionStrength(PlanetStrength strengths[kPlanetCount], const BodyPosition* helio,
                           long double sunPlus180) {
  if (!strengths || !helio) return false;
  strengths[SUN].ahelio = 0;
  strengths[MOON].ahelio = 0;
  for (int p = MERCURY; p <= SATURN; ++p)
    strengths[p].ahelio = arcDistance(helio[p].longitude, sunPlus180 - 180) / 3;
  return true;
}

bool computeNaturalStrength(PlanetStrength strengths[kPlanetCount]) {
  if (!strengths) return false;
  for (int p = 0; p < kPlanetCount; ++p) strengths[p].aown = kNatural[p];
  return true;
}

bool computePlanetAspectStrength(PlanetStrength strengths[kPlanetCount], const AspectTable& table,
                                 int moonQuality, int mercuryQuality) {
  if (!strengths) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    long double v[kPlanetCount];
    castValues(table, p, v);
    strengths[p].aaspectsp = (-v[SUN] + moonQuality * v[MOON] + mercuryQuality * v[MERCURY] + v[VENUS] -
                              v[MARS] + v[JUPITER] - v[SATURN]) /
                             4;
  }
  return true;
}

bool computeStrengthTotals(PlanetStrength strengths[kPlanetCount]) {
  if (!strengths) return false;
  for (int p = 0; p < kPlanetCount; ++p) {
    const PlanetStrength& s = strengths[p];
    strengths[p].atotal = sumOfFirstTwelve(s) + s.awar + s.ahelio + s.aown + s.aaspectsp;
  }
  return true;
}

bool computeHouseAspectTable(AspectTable& table, const long double* cusps, int cuspCount,
                             const BodyPosition* positions, int planetCount) {
  if (cuspCount < 0 || cuspCount > 12 || planetCount < 0 || planetCount > 12) return false;
  if ((cuspCount > 0 && !cusps) || (planetCount > 0 && !positions)) return false;
  for (auto& row : table)
    for (auto& cell : row) cell = AspectCell{};
  for (int h = 0; h < cuspCount; ++h) {
    for (int j = 0; j < planetCount; ++j) {
      table[h][j].angle = reduceDegrees(rad2deg(cusps[h]) - positions[j].longitude);
      // A cusp that could not be placed receives no aspect that can be known.
      table[h][j].value = isError(table[h][j].angle) ? MYLONGDOUBLERROR : aspectValue(table[h][j].angle);
    }
  }
  return true;
}

bool computeHouseLordStrength(HouseStrength houses[12], const long double* cusps,
                              const PlanetStrength strengths[kPlanetCount]) {
  if (!houses || !cusps || !strengths) return false;
  bool all = true;
  for (int h = 0; h < 12; ++h) {
    const int lord = rulerOfSign(signOfCusp(cusps[h]), 0);
    if (isPlanet(lord)) {
      houses[h].ahlord = strengths[lord].atotal;
    } else {
      houses[h].ahlord = MYLONGDOUBLERROR;
      all = false;
    }
  }
  return all;
}

bool computeHouseDirectionalStrength(HouseStrength houses[12], const long double* cusps) {
  if (!houses || !cusps) return false;
  constexpr int kHuman = 6, kWatery = 9, kScorpio = 0, kQuadruped = 3;
  bool all = true;
  for (int h = 0; h < 12; ++h) {
    const long double l = rad2deg(cusps[h]);
    if (!isValid(l)) {
      houses[h].ahdigbala = MYLONGDOUBLERROR;
      all = false;
      continue;
    }
    auto in = [l](long double lo, long double hi) { return l >= lo && l < hi; };
    int kind;
    if (in(60, 90) || in(150, 210) || in(240, 255) || in(300, 330)) kind = kHuman;
    else if (in(90, 120) || in(285, 300) || l >= 330) kind = kWatery;
    else if (in(210, 240)) kind = kScorpio;
    else kind = kQuadruped;  // below 60, [120, 150) or [255, 285)
    int k = normalizeSign(h - kind);
    if (k >= 7) k = 12 - k;
    houses[h].ahdigbala = 10 * k;
  }
  return all;
}

bool computeHouseAspectStrength(HouseStrength houses[12], const AspectTable& table, int moonQuality) {
  if (!houses) return false;
  for (int h = 0; h < 12; ++h) {
    long double v[kPlanetCount];
    castValues(table, h, v);
    if (std::any_of(v, v + kPlanetCount, [](long double x) { return isError(x); })) {
      houses[h].aaspectsh = MYLONGDOUBLERROR;
      continue;
    }
    houses[h].aaspectsh = -v[SUN] / 4 + moonQuality * v[MOON] / 4 + v[MERCURY] + v[VENUS] / 4 -
                          v[MARS] / 4 + v[JUPITER] - v[SATURN] / 4;
  }
  return true;
}

bool computeHouseTotals(HouseStrength houses[12]) {
  if (!houses) return false;
  for (int h = 0; h < 12; ++h) houses[h].atotal = houses[h].ahlord + houses[h].ahdigbala + houses[h].aaspectsh;
  return true;
}
