#include "engine/vedicchart.h"

#include <cmath>

#include "engine/houses.h"
#include "engine/vedictables.h"
#include "foundation/precession.h"
#include "foundation/siderealtime.h"

namespace {

// The planetary hours follow each other in this order.
constexpr int8_t kHourOrder[kPlanetCount] = {SATURN, JUPITER, MARS, SUN, VENUS, MERCURY, MOON};

// Mandi's moment in ghatis after sunrise, by weekday.
constexpr int kMandiGhatis[7] = {24, 22, 18, 14, 10, 6, 2};
// How far before a birth GULIKA looks for a sunrise on a Saturday, days.
// A week of days holds one, unless the sunrise drifts across midnight;
// near the poles, where the Sun rises once a year and its weekday moves on
// by one or two a year, the years back to one are fewer than twenty.
constexpr long double kSaturdaySunriseReach = 20 * 365.25L;

struct VedhaPair {
  int8_t good;     // house of the good transit counted from the natal Moon
  int8_t annulling;  // house of the transit that annuls it
};
struct VedhaRow {
  int count;
  VedhaPair pairs[9];
};
constexpr VedhaRow kVedhas[kPlanetCount] = {
    {4, {{3, 9}, {6, 12}, {10, 4}, {11, 5}}},                                                // Sun
    {6, {{1, 5}, {3, 9}, {6, 12}, {7, 2}, {10, 4}, {11, 8}}},                                // Moon
    {6, {{2, 5}, {4, 3}, {6, 9}, {8, 1}, {10, 7}, {11, 12}}},                                // Mercury
    {9, {{1, 8}, {2, 7}, {3, 1}, {4, 10}, {5, 9}, {8, 5}, {9, 11}, {11, 6}, {12, 3}}},       // Venus
    {3, {{3, 12}, {6, 9}, {11, 5}}},                                                         // Mars
    {5, {{2, 12}, {5, 4}, {7, 3}, {9, 10}, {11, 8}}},                                        // Jupiter
    {3, {{3, 12}, {6, 9}, {12, 5}}},                                                         // Saturn
};

// The quality and maraka note of each planet by the ascendant's sign.
struct QualityNote {
  int8_t quality;
  int8_t note;
};
constexpr QualityNote kFunctional[kSignCount][kPlanetCount] = {
    //  Sun       Moon      Mercury   Venus     Mars      Jupiter   Saturn
    {{1, 0},  {0, 0},  {-1, 0}, {-1, -1}, {0, 0},   {1, 0},   {-1, 1}},   // Aries
    {{0, 0},  {-1, 0}, {0, 0},  {-1, 0},  {0, 0},   {-1, 0},  {2, 0}},    // Taurus
    {{-1, 0}, {0, -1}, {0, 0},  {2, 0},   {-1, 0},  {-1, 0},  {0, 0}},    // Gemini
    {{0, -1}, {0, 0},  {-1, 0}, {-1, 0},  {2, 0},   {1, 0},   {0, 0}},    // Cancer
    {{0, 0},  {0, 0},  {-1, 0}, {-1, 0},  {2, 0},   {0, 0},   {-1, -1}},  // Leo
    {{0, -1}, {-1, 0}, {0, 0},  {2, 0},   {-1, 0},  {0, 0},   {0, 0}},    // Virgo
    {{-1, 0}, {0, 0},  {1, 0},  {0, 0},   {-1, -1}, {-1, 0},  {2, 0}},    // Libra
    {{0, 0},  {0, 0},  {-1, 0}, {-1, 0},  {0, 0},   {1, -1},  {0, 0}},    // Scorpio
    {{1, 0},  {0, 0},  {0, 0},  {-1, 1},  {2, 0},   {1, 0},   {0, -1}},   // Sagittarius
    {{0, 0},  {-1, 0}, {1, 0},  {2, 0},   {-1, 0},  {-1, 0},  {0, 0}},    // Capricorn
    {{0, 0},  {-1, 0}, {0, 0},  {2, 0},   {1, 0},   {-1, 0},  {0, 0}},    // Aquarius
    {{-1, 0}, {1, 0},  {-1, 0}, {-1, 0},  {2, -1},  {1, 0},   {-1, 0}},   // Pisces
};

int8_t signOf(long double longitude) {
  int8_t sign;
  return signOfLongitude(longitude, sign);
}

// The weekday of a moment moved from UT to the place's mean time.
int localWeekDay(const mydatehour& moment, long double longitudeHours) {
  const mydatehour local = moment + longitudeHours / 24;
  return local.isValid() ? local.weekDay() : -1;
}

// The ascendant, in radians, at a moment and place.
long double ascendantAt(const mydatehour& moment, long double longitudeHours, long double latitudeDegrees) {
  const long double jdET = moment.jdET();
  const long double siderealTime = localSiderealTime(moment.jdUT(), deg2rad(longitudeHours * 15));
  return ascendantLongitude(siderealTime, obliquityOfEcliptic(&jdET, &jdET), deg2rad(latitudeDegrees));
}

void clearStrengths(CarteduCiel& chart) {
  for (int p = 0; p < kPlanetCount; ++p) {
    PlanetStrength& s = chart.planetstrengths[p];
    s = PlanetStrength{};
    s.idplanet = p;
    s.aexaltation = s.asubs = s.amoola = s.asexsignnav = s.acfd = s.asexdecan = s.aorientation = s.ahour =
        s.alunation = s.athirdday = s.aymdh = s.adeclination = s.awar = s.ahelio = s.aown = s.aaspectsp =
            s.atotal = 0;
  }
  for (int h = 0; h < kHouseCount; ++h) {
    HouseStrength& s = chart.housestrengths[h];
    s.idhouse = h + 1;
    s.ahlord = s.ahdigbala = s.aaspectsh = s.atotal = 0;
  }
}

// Whether every cusp is either placed or one the house system could not
// place (ERROR, far from the equator): the houses of such cusps hold ERROR
// and the rest of the chart is still made.
bool cuspsPlacedOrUnplaceable(const long double cusps[kHouseCount]) {
  for (int h = 0; h < kHouseCount; ++h)
    if (!isValid(cusps[h]) && !isError(cusps[h])) return false;
  return true;
}

}  // namespace

bool ComputeVedicTables(CarteduCiel& chart, const opts_chutes& fallPoints) {
  PlanetStrength* strengths = chart.planetstrengths;
  const BodyPosition* fixed = chart.fixgeoplanetpositions;
  clearStrengths(chart);
  if (!computeExaltationStrength(strengths, fixed, fallPoints, chart.zerodate)) return false;
  if (!computeSubdivisionSigns(chart.subs, fixed, kBodyCount)) return false;
  if (!computeFriendships(chart.planetfriendships, chart.subs)) return false;
  if (!computeSubdivisionStrength(strengths, chart.subs, chart.planetfriendships) ||
      !computeMoolaStrength(strengths, fixed, chart.planetfriendships) ||
      !computeOddEvenStrength(strengths, chart.subs) || !computeSignQualityStrength(strengths, chart.subs) ||
      !computeDecanateStrength(strengths, fixed) || !computeDirectionalStrength(strengths, fixed))
    return false;

  chart.lunation.Compute(chart.birthdatehourut, chart.zerodate);
  AspectTable aspects;
  if (!computeAspectTable(aspects, fixed, kPlanetCount)) return false;
  chart.naturalqualitymoon = moonNaturalQuality(chart.lunation.GetMoonDay());
  chart.naturalqualitymercury = mercuryNaturalQuality(aspects, chart.naturalqualitymoon);
  const int moonQuality = chart.naturalqualitymoon, mercuryQuality = chart.naturalqualitymercury;

  const long double longitude = chart.birthplace.longitude;
  const bool day =
      chart.sunriseset.Compute(chart.solarhour, chart.birthdatehourut, longitude, chart.birthplace.latitude);
  Lords& lords = chart.lords;
  lords.yearlord = lords.monthlord = lords.daylord = lords.hourlord = -1;
  if (day) {
    int8_t y, m, d, h;
    const bool found =
        computeLords(y, m, d, h, chart.sunriseset.previoussunrise, chart.solarhour, longitude);
    lords.yearlord = y;
    lords.monthlord = m;
    lords.daylord = d;
    lords.hourlord = h;
    if (!found) return false;
  }

  if (!computeHourStrength(strengths, chart.birthdatehourut, longitude) ||
      !computeLunationStrength(strengths, fixed, moonQuality, mercuryQuality))
    return false;
  if (day && (!computeThirdOfDayStrength(strengths, chart.solarhour) ||
              !computeTimeLordStrength(strengths, lords.yearlord, lords.monthlord, lords.daylord,
                                       lords.hourlord)))
    return false;
  if (!computeDeclinationStrength(strengths, chart.radec) || !computeWarStrength(strengths, fixed) ||
      !computeMotionStrength(strengths, chart.movablehelioplanetpositions,
                             chart.movablegeoplanetpositions[SUN].longitude + 180) ||
      !computeNaturalStrength(strengths) ||
      !computePlanetAspectStrength(strengths, aspects, moonQuality, mercuryQuality))
    return false;
  computeStrengthTotals(strengths);

  AspectTable houseAspects;
  if (!computeHouseAspectTable(houseAspects, chart.fixhouses, kHouseCount, fixed, kPlanetCount))
    return false;
  const bool lordsKnown = computeHouseLordStrength(chart.housestrengths, chart.fixhouses, strengths);
  const bool directionsKnown = computeHouseDirectionalStrength(chart.housestrengths, chart.fixhouses);
  if (((!lordsKnown || !directionsKnown) && !cuspsPlacedOrUnplaceable(chart.fixhouses)) ||
      !computeHouseAspectStrength(chart.housestrengths, houseAspects, moonQuality))
    return false;
  computeHouseTotals(chart.housestrengths);
  return true;
}

bool computePlanetQualities(CarteduCiel& chart) {
  for (auto& row : chart.planetsqualities)
    for (auto& cell : row) cell = 0;
  const int8_t firstNavamsa = subdivisionSign(kNavamsaColumn, reduceDegrees(rad2deg(chart.fixhouses[0])));
  // The three rulers of each house for each reference ascendant.
  int8_t rulers[kQualityColumnCount][kHouseCount][3];
  for (int c = 0; c < kQualityColumnCount; ++c) {
    const int8_t first =
        c == kNavamsaQualityColumn ? firstNavamsa : signOf(chart.fixgeoplanetpositions[c].longitude);
    for (int h = 0; h < kHouseCount; ++h) {
      int sign;
      if (c == AS) sign = signOfCusp(chart.fixhouses[h]);
      else sign = isSign(first) ? normalizeSign(first + h) : -1;
      for (int rank = 0; rank < 3; ++rank) rulers[c][h][rank] = rulerOfSign(sign, rank);
    }
  }
  const int moonQuality = chart.naturalqualitymoon, mercuryQuality = chart.naturalqualitymercury;
  for (int b = 0; b < kBodyCount; ++b) {
    const int natural = naturalQuality(b, moonQuality, mercuryQuality);
    for (int c = 0; c < kQualityColumnCount; ++c) {
      if (occupiesOwnSign(b, c, &chart.subs)) {
        chart.planetsqualities[b][c] = 1;
        continue;
      }
      int q = natural;
      for (int h = 0; h < kHouseCount; ++h) {
        for (int rank = 0; rank < 3; ++rank) {
          if (rulers[c][h][rank] != b) continue;
          const int house = h + 1;
          if (house == 1 || house == 5 || house == 9) {
            q = b == MOON ? 0 : q + 1;
          } else if (house == 2 || house == 8 || house == 12) {
            if (b == SUN || b == MOON) q = 0;
          } else if (house == 3 || house == 6 || house == 11) {
            q = q - 1;
          } else {  // 4, 7, 10
            q = q == natural ? -natural : q - natural;
          }
        }
      }
      chart.planetsqualities[b][c] = static_cast<int8_t>(q);
    }
  }
  return true;
}

int8_t naturalQuality(int body, int moonQuality, int mercuryQuality) {
  switch (body) {
    case SUN: case MARS: case SATURN: case RAHU: case KETHU: case GULIKA: case MANDI:
      return -1;
    case VENUS: case JUPITER: case FORTUNE: case ARUDHA:
      return 1;
    case MOON:
      return static_cast<int8_t>(moonQuality);
    case MERCURY:
      return static_cast<int8_t>(mercuryQuality);
    default:
      return 0;
  }
}

int8_t moonNaturalQuality(int moonDay) { return moonDay >= 8 && moonDay <= 22 ? 1 : -1; }

int8_t mercuryNaturalQuality(const AspectTable& table, int moonQuality) {
  const AspectCell* row = table[MERCURY];
  if (row[SUN].angle < 5) return -1;
  const long double s = -row[SUN].value + moonQuality * row[MOON].value + row[VENUS].value - row[MARS].value +
                        row[JUPITER].value - row[SATURN].value;
  return s >= 0 ? 1 : -1;
}

bool computeLords(int8_t& yearLord, int8_t& monthLord, int8_t& dayLord, int8_t& hourLord,
                  const mydatehour& previousSunrise, int planetaryHour, long double longitudeHours) {
  yearLord = monthLord = dayLord = hourLord = -1;
  if (planetaryHour < 1 || planetaryHour > 24 || !previousSunrise.isValid()) return false;
  mydatehour moment = previousSunrise + longitudeHours / 24;
  if (!moment.isValid()) return false;
  dayLord = weekdayLord(moment.weekDay());
  mydatehour month = moment, year = moment;
  if (month.startOfMonth()) monthLord = weekdayLord(month.weekDay());
  if (year.startOfYear()) yearLord = weekdayLord(year.weekDay());
  if (dayLord < 0 || monthLord < 0 || yearLord < 0) return false;
  for (int i = 0; i < kPlanetCount; ++i) {
    if (kHourOrder[i] != dayLord) continue;
    hourLord = kHourOrder[(planetaryHour + i - 1) % kPlanetCount];
    return true;
  }
  return false;
}

long double computeGulika(const mydatehour& birth, long double longitudeHours, long double latitudeDegrees,
                          int& error) {
  error = 1;
  // Back Vedic day by Vedic day, from sunrise to sunrise, to the last whose
  // sunrise falls on a Saturday at the place.
  Journee day;
  if (!findVedicDayBack(day, birth, longitudeHours, latitudeDegrees, kSaturdaySunriseReach,
                        [&](const mydatehour& sunrise) { return localWeekDay(sunrise, longitudeHours) == 6; }))
    return MYLONGDOUBLERROR;
  const long double h = birth - day.previoussunrise;
  const long double t = (4 * h - 2) * 0.4L;
  const long double result = ascendantAt(day.previoussunrise + t / 24, longitudeHours, latitudeDegrees);
  error = 0;
  return result;
}

long double computeMandi(const mydatehour& birth, long double longitudeHours, long double latitudeDegrees,
                         int& error) {
  error = 1;
  Journee day;
  signed char hour;
  if (!day.Compute(hour, birth, longitudeHours, latitudeDegrees)) return MYLONGDOUBLERROR;
  const long double length = day.sunset - day.previoussunrise;
  const int w = localWeekDay(day.previoussunrise, longitudeHours);
  const int ghatis = w >= 0 && w < 7 ? kMandiGhatis[w] : 0;
  const long double result =
      ascendantAt(day.previoussunrise + length * ghatis / 30, longitudeHours, latitudeDegrees);
  error = 0;
  return result;
}

long double computeArudha(const CarteduCiel& chart) {
  long double ayanamsa;
  if (!computeAyanamsa(chart.birthjdet, chart.zerodate.jdET(), &ayanamsa)) return MYLONGDOUBLERROR;
  const int s = signOf(chart.fixgeoplanetpositions[AS].longitude);
  const int lord = rulerOfSign(s, 0);
  if (!isBody(lord)) return MYLONGDOUBLERROR;
  const int t = signOf(chart.fixgeoplanetpositions[lord].longitude);
  if (!isSign(t)) return MYLONGDOUBLERROR;
  const int r = normalizeSign(2 * t - s);
  return reduceRadians(getTwoPi() * r / 12 + getTwoPi() / 24 + ayanamsa);
}

void clearVedhas(MemTabplanete_vedha* list) {
  if (list) list->removeElements();
}

bool computeVedhas(const BodyPosition* natal, const BodyPosition* transit,
                   std::unique_ptr<MemTabplanete_vedha>& list) {
  if (!list) list = std::make_unique<MemTabplanete_vedha>();
  clearVedhas(list.get());
  if (!natal || !transit) return false;
  const int moon = signOf(natal[MOON].longitude);
  if (!isSign(moon)) return true;
  int house[kPlanetCount];  // 1..12 from the natal Moon; 0 without a sign
  for (int i = 0; i < kPlanetCount; ++i) {
    const int sign = signOf(transit[i].longitude);
    house[i] = isSign(sign) ? normalizeSign(sign - moon) + 1 : 0;
  }
  auto exception = [](int i, int j) {
    return (i == SUN && j == SATURN) || (i == SATURN && j == SUN) || (i == MOON && j == MERCURY) ||
           (i == MERCURY && j == MOON);
  };
  for (int i = 0; i < kPlanetCount; ++i) {
    for (int j = 0; j < kPlanetCount; ++j) {
      if (j == i || exception(i, j) || house[i] == 0 || house[j] == 0) continue;
      for (int k = 0; k < kVedhas[i].count; ++k) {
        const VedhaPair& pair = kVedhas[i].pairs[k];
        if (pair.good == house[i] && pair.annulling == house[j]) {
          if (!list->append(planete_vedha{static_cast<int8_t>(i), static_cast<int8_t>(j)})) return false;
          break;
        }
      }
    }
  }
  return true;
}

int8_t functionalQuality(int planet, int ascendantSign, int8_t& note) {
  note = 0;
  if (!isPlanet(planet) || !isSign(ascendantSign)) return 0;
  note = kFunctional[ascendantSign][planet].note;
  return kFunctional[ascendantSign][planet].quality;
}

bool findStarNearLongitude(long double longitude, long double orb, const mydatehour& date,
                           const mydatehour& equinox, const mylist_star* stars, int32_t& id, int& error) {
  error = 0;
  id = -1;
  if (!stars) {
    error = 1;
    return false;
  }
  bool found = false;
  long double best = 0;
  for (uint32_t i = 0; i < stars->getCount(); ++i) {
    star s = *stars->at(i);
    long double starLongitude;
    if (!s.ComputeEclipticPosition(equinox, date) || !s.GetLongitude().getDegrees(starLongitude)) {
      error = 1;
      continue;
    }
    const long double d = arcDistance(starLongitude, longitude);
    if (d < orb && (!found || d < best)) {
      found = true;
      best = d;
      id = s.GetId();
    }
  }
  return found;
}
