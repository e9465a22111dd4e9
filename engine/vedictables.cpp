#include "engine/vedictables.h"

#include <cmath>

#include "foundation/mystring.h"

namespace {

constexpr int8_t kNone = 99;

// Natural relationships of the seven planets and the two nodes toward the
// seven planets (columns Sun .. Saturn); the diagonal is 4.
constexpr int8_t kPlanetRelations[9][kPlanetCount] = {
    {4, 1, 0, -1, 1, 1, -1},     // Sun
    {1, 4, 1, 0, 0, 0, 0},       // Moon
    {1, -1, 4, 1, 0, 0, 0},      // Mercury
    {-1, -1, 1, 4, 0, 0, 1},     // Venus
    {1, 1, -1, 0, 4, 1, 0},      // Mars
    {1, 1, -1, -1, 1, 4, 0},     // Jupiter
    {-1, -1, 1, 1, -1, 0, 4},    // Saturn
    {-1, -1, 1, 1, -1, 0, 1},    // Rahu
    {1, 1, 0, -1, 1, 0, -1},     // Kethu
};

constexpr int8_t kRulers[kSignCount][3] = {
    {MARS, PLUTO, -1},           // Aries
    {VENUS, -1, -1},             // Taurus
    {MERCURY, -1, -1},           // Gemini
    {MOON, -1, -1},              // Cancer
    {SUN, RAHU, -1},             // Leo
    {MERCURY, -1, -1},           // Virgo
    {VENUS, -1, -1},             // Libra
    {MARS, PLUTO, -1},           // Scorpio
    {JUPITER, NEPTUNE, -1},      // Sagittarius
    {SATURN, URANUS, -1},        // Capricorn
    {SATURN, URANUS, KETHU},     // Aquarius
    {JUPITER, NEPTUNE, -1},      // Pisces
};

constexpr int8_t kWeekdayLords[7] = {SUN, MOON, MARS, MERCURY, JUPITER, VENUS, SATURN};

constexpr long double kMinimumShadbala[kPlanetCount] = {5, 6, 7, 5.5L, 5, 6.5L, 5};

constexpr const char* kSubdivisionNames[kSubdivisionCount] = {
    "1/1", "1/2", "1/3", "1/7", "1/9", "1/12", "1/30", "1/4", "1/5", "1/10", "1/11", "1/16", "1/60"};

// Signs of the "1/5" and "1/16" subdivisions for an even sign number; an odd
// one reads the lists backwards.
constexpr int8_t kPanchamsaSigns[5] = {0, 9, 8, 2, 1};
constexpr int8_t kShodasamsaSigns[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 9, 2, 0, 4};

// Longitudes beyond this are no position on the circle: their integer parts
// would not fit the integers used below.
constexpr long double kLongitudeLimit = 1e8L;

// Integer part (toward zero) of a value known to fit an int.
int whole(long double x) { return static_cast<int>(x); }

bool isEven(int n) { return (n & 1) == 0; }

template <int N>
int8_t fromList(const int8_t (&list)[N], int k, bool reversed) {
  if (k < 0 || k >= N) return -1;
  return list[reversed ? N - 1 - k : k];
}

int8_t trimsamsaSign(int s, long double d) {
  if (isEven(s)) {
    if (d <= 5) return 0;     // Aries
    if (d <= 10) return 10;   // Aquarius
    if (d <= 18) return 8;    // Sagittarius
    if (d <= 25) return 2;    // Gemini
    return 1;                 // Taurus
  }
  if (d <= 5) return 1;       // Taurus
  if (d <= 12) return 2;      // Gemini
  if (d <= 20) return 8;      // Sagittarius
  if (d <= 25) return 10;     // Aquarius
  return 0;                   // Aries
}

}  // namespace

bool isUsableLongitude(long double longitude) {
  return std::isfinite(longitude) && std::fabs(longitude) < kLongitudeLimit;
}

KnownPlaces knownPlaces(const CarteduCiel& chart) {
  KnownPlaces known;
  known.planets = true;
  for (int b = 0; b < kBodyCount; ++b) {
    known.body[b] = isUsableLongitude(chart.fixgeoplanetpositions[b].longitude);
    if (isPlanet(b) && !known.body[b]) known.planets = false;
    known.inOwnSign[b] = occupiesOwnSign(b, 0, &chart.subs);
  }
  known.cusps = true;
  for (int h = 0; h < kHouseCount; ++h) {
    known.cusp[h] = signOfCusp(chart.fixhouses[h]) >= 0;
    if (!known.cusp[h]) known.cusps = false;
  }
  known.vedicDay = chart.sunriseset.previoussunrise.isValid();
  return known;
}

int KnownPlaces::qualityGap(int v, int j) const {
  if (!isBody(v) || !planets || !body[v]) return 1;
  const int reference = j == kNavamsaQualityColumn ? static_cast<int>(AS) : j;
  if (!isBody(reference) || !body[reference]) return 2;
  if (j == AS && !cusps && rulesASign(v) && !inOwnSign[v]) return 2;
  return 0;
}

uint32_t KnownPlaces::unknownQualityColumns(int v) const {
  uint32_t unknown = 0;
  for (int j = 0; j < kQualityColumnCount; ++j)
    if (!quality(v, j)) unknown |= 1u << j;
  return unknown;
}

int KnownPlaces::aspectQualityGap(int a, int b, int j) const {
  if (!isBody(a) || !body[a]) return 1;
  const int gap = qualityGap(b, j);
  return gap == 0 ? 0 : gap + 1;
}

int normalizeSign(int n) {
  const int r = n % kSignCount;
  return r < 0 ? r + kSignCount : r;
}

int8_t signOfLongitude(long double longitude, int8_t& sign) {
  sign = -1;
  if (isUsableLongitude(longitude)) {
    const int s = whole(longitude / 30);
    if (s >= INT8_MIN && s <= INT8_MAX) sign = static_cast<int8_t>(s);
  }
  return sign;
}

int8_t signOfCusp(long double cuspRadians) {
  int8_t sign;
  return signOfLongitude(reduceDegrees(rad2deg(cuspRadians)), sign);
}

int8_t subdivisionSign(int column, long double L) {
  if (!isUsableLongitude(L)) return -1;
  const int s = whole(L / 30);
  const long double d = L - 30 * static_cast<long double>(s);
  const bool even = isEven(s);
  switch (column) {
    case 0:
      return static_cast<int8_t>(normalizeSign(s));
    case 1:
      return isEven(whole((L + 15) / 30)) ? 4 : 3;
    case 2:
      return static_cast<int8_t>(normalizeSign(s + 4 * whole(d / 10)));
    case 3:
      return static_cast<int8_t>(normalizeSign(whole(7 * L / 30)));
    case 4:
      return static_cast<int8_t>(normalizeSign(whole(3 * L / 10)));
    case 5:
      return static_cast<int8_t>(normalizeSign(s + whole(2 * d / 5)));
    case 6:
      return trimsamsaSign(s, d);
    case 7:
      return static_cast<int8_t>(normalizeSign(s + 3 * whole(2 * d / 15)));
    case 8:
      return fromList(kPanchamsaSigns, whole(d / 6), !even);
    case 9:
      return static_cast<int8_t>(normalizeSign(s + whole(d / 3) + (even ? 0 : 10)));
    case 10:
      return static_cast<int8_t>(normalizeSign(s - 1 - whole(11 * d / 30)));
    case 11:
      return fromList(kShodasamsaSigns, whole(8 * d / 15), !even);
    case 12: {
      const int k = whole(2 * d);
      return static_cast<int8_t>(normalizeSign(even ? s + k + 1 : s + 60 - k));
    }
    default:
      return -1;
  }
}

bool computeSubdivisionSigns(SubdivisionTable& subs, const BodyPosition* positions, int count) {
  if (count < 0 || count > kBodyCount || (count > 0 && !positions)) return false;
  for (auto& row : subs)
    for (auto& cell : row) cell = -1;
  for (int b = 0; b < count; ++b)
    for (int c = 0; c < kSubdivisionCount; ++c) subs[b][c] = subdivisionSign(c, positions[b].longitude);
  return true;
}

int8_t naturalRelationship(int from, int to) {
  if (!isBody(from) || !isBody(to)) return kNone;
  if (from == to) return 4;
  if (!isPlanet(to)) return kNone;
  if (isPlanet(from)) return kPlanetRelations[from][to];
  if (from == RAHU) return kPlanetRelations[7][to];
  if (from == KETHU) return kPlanetRelations[8][to];
  return kNone;
}

bool computeFriendships(FriendshipTable& friendships, const SubdivisionTable& subs) {
  // A body regards those in the 2nd, 3rd, 4th, 10th, 11th and 12th signs
  // from it as temporal friends.
  auto temporal = [](int difference) {
    switch (normalizeSign(difference)) {
      case 1: case 2: case 3: case 9: case 10: case 11:
        return 1;
      default:
        return -1;
    }
  };
  for (int i = 0; i < kBodyCount; ++i) {
    for (int j = 0; j < kBodyCount; ++j) {
      const int natural = naturalRelationship(i, j);
      friendships[i][j][0] = static_cast<int8_t>(natural + temporal(subs[i][0] - subs[j][0]));
      friendships[i][j][1] = static_cast<int8_t>(
          natural + temporal(subs[i][kNavamsaColumn] - subs[j][kNavamsaColumn]));
    }
  }
  return true;
}

int8_t rulerOfSign(int sign, int rank) {
  if (!isSign(sign) || rank < 0 || rank > 2) return -1;
  return kRulers[sign][rank];
}

bool rulesASign(int body) {
  if (!isBody(body)) return false;
  for (const auto& rulers : kRulers)
    for (const int8_t ruler : rulers)
      if (ruler == body) return true;
  return false;
}

bool occupiesOwnSign(int body, int column, const SubdivisionTable* subs) {
  if (!subs || !isBody(body) || column < 0 || column > kBodyCount) return false;
  const int sign = (*subs)[body][column == kBodyCount ? kNavamsaColumn : 0];
  if (!isSign(sign)) return false;
  for (int rank = 0; rank < 3; ++rank)
    if (rulerOfSign(sign, rank) == body) return true;
  return false;
}

int8_t weekdayLord(int weekday) { return weekday >= 0 && weekday < 7 ? kWeekdayLords[weekday] : -1; }

long double minimumShadbala(int planet) {
  if (isPlanet(planet)) return kMinimumShadbala[planet];
  return planet >= 7 && planet <= 15 ? 0 : -1;
}

long double relationshipDignity(int relationship) {
  switch (relationship) {
    case 3: return 30;
    case 2: return 22.5L;
    case 1: return 15;
    case 0: return 7.5L;
    case -1: return 3.75L;
    case -2: return 1.875L;
    default: return 0;
  }
}

int signGlyphChar(int sign) { return isSign(sign) ? sign + 94 : '?'; }

void subdivisionName(int index, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const bool known = index >= 0 && index < kSubdivisionCount;
  copyBounded(buffer, known ? kSubdivisionNames[index] : "?", static_cast<unsigned>(size));
}

bool isBodySelected(int body, uint32_t mask) {
  return body >= 0 && body <= FORTUNE && ((mask >> body) & 1u) != 0;
}

int relationshipLabelId(int relationship) {
  return relationship >= -2 && relationship <= 3 ? 3454 - relationship : 3449;
}

int aspectQualityLabelId(int quality) {
  if (quality >= 2) return 3384;
  if (quality <= -2) return 3380;
  return 3382 + quality;
}

int8_t meanQualityClass(const int8_t* values, int count) {
  if (!values || count <= 0) return 0;
  long double sum = 0;
  for (int i = 0; i < count; ++i) sum += values[i];
  const long double m = sum / count;
  if (m < -1.5L) return -2;
  if (m < -0.5L) return -1;
  if (m <= 0.5L) return 0;
  if (m <= 1.5L) return 1;
  return 2;
}

std::optional<int8_t> rowMeanQualityClass(const int8_t* row, uint32_t unknownColumns) {
  constexpr uint32_t kAllColumns = (1u << kQualityColumnCount) - 1;
  if (!row || (unknownColumns & kAllColumns) != 0) return std::nullopt;
  return meanQualityClass(row, kQualityColumnCount);
}

int8_t lordOfHouseAmongCusps(int house, int rank, bool opposite, const long double cusps[12]) {
  if (!cusps || house < 1 || house > 12) return -1;
  const int index = opposite ? (13 - house) % 12 : house - 1;
  return rulerOfSign(signOfCusp(cusps[index]), rank);
}

bool houseOfLongitudeAmongCusps(long double longitude, const long double cusps[12], int8_t& house,
                                bool opposite, bool centres) {
  house = -1;
  if (!cusps || !isValid(longitude)) return false;
  for (int i = 0; i < 12; ++i) {
    const long double previous = cusps[(i + 11) % 12];
    const long double cusp = cusps[i];
    const long double next = cusps[(i + 1) % 12];
    if (!isValid(previous) || !isValid(cusp) || !isValid(next)) continue;
    const long double p = rad2deg(previous), c = rad2deg(cusp), n = rad2deg(next);
    long double start = c, end = n;
    if (centres) {
      start = reduceDegrees(c - reduceDegrees(c - p) / 2);
      end = reduceDegrees(c + reduceDegrees(n - c) / 2);
    }
    if (reduceDegrees(longitude - start) < reduceDegrees(end - start)) {
      if (!opposite) house = static_cast<int8_t>(i + 1);
      else house = static_cast<int8_t>(centres ? (12 - i) % 12 + 1 : 12 - i);
      return true;
    }
  }
  return false;
}

bool isPlanetRetrograde(int body, const CarteduCiel* chart) {
  return chart && isBody(body) && chart->movablegeoplanetpositions[body].isretro != 0;
}

int8_t lordOfFixedHouse(int house, int rank, bool opposite, const CarteduCiel* chart) {
  return chart ? lordOfHouseAmongCusps(house, rank, opposite, chart->fixhouses) : -1;
}

int8_t lordOfMovableHouse(int house, int rank, bool opposite, const CarteduCiel* chart) {
  return chart ? lordOfHouseAmongCusps(house, rank, opposite, chart->movablehouses) : -1;
}

bool houseOfLongitude(long double longitude, const CarteduCiel* chart, int8_t& house, bool opposite,
                      bool centres, bool fixed) {
  house = -1;
  if (!chart) return false;
  return houseOfLongitudeAmongCusps(longitude, fixed ? chart->fixhouses : chart->movablehouses, house,
                                    opposite, centres);
}

bool houseOfBody(int body, const CarteduCiel* chart, int8_t& house, bool opposite, bool centres) {
  house = -1;
  if (!chart || !isBody(body)) return false;
  return houseOfLongitude(chart->fixgeoplanetpositions[body].longitude, chart, house, opposite, centres, true);
}
