#include <gtest/gtest.h>

#include <cstring>

#include "engine/houses.h"
#include "engine/riseset.h"
#include "engine/tests/ownsunscan.h"
#include "engine/tests/vedicfixtures.h"
#include "engine/vedicchart.h"
#include "engine/vedictables.h"
#include "foundation/precession.h"
#include "foundation/siderealtime.h"

namespace {

constexpr long double kLondonLongitude = 0;  // hours
constexpr long double kLondonLatitude = 51.5L;

mydatehour at(int year, int month, int day, int hour, int minute) {
  mydatehour d;
  EXPECT_TRUE(d.setFields(year, month, day, hour, minute, 0, false));
  return d;
}

// The ascendant at a moment and place (longitude in hours), radians.
long double ascendantAt(const mydatehour& moment, long double longitude, long double latitude) {
  const long double jdET = moment.jdET();
  return ascendantLongitude(localSiderealTime(moment.jdUT(), deg2rad(longitude * 15)),
                            obliquityOfEcliptic(&jdET, &jdET), deg2rad(latitude));
}

// The ascendant at London.
long double ascendantAt(const mydatehour& moment) { return ascendantAt(moment, kLondonLongitude, kLondonLatitude); }

Journee vedicDay(const mydatehour& moment) {
  Journee day;
  signed char hour;
  EXPECT_TRUE(day.Compute(hour, moment, kLondonLongitude, kLondonLatitude));
  return day;
}

TEST(Lords, ByTheVedicDay) {
  // 2000-01-01 was a Saturday; a birth on Sunday before sunrise belongs to it.
  const struct { mydatehour birth; int8_t day; } cases[] = {
      {at(2000, 1, 2, 5, 0), SATURN},
      {at(2000, 1, 2, 10, 0), SUN},
      {at(2000, 1, 1, 10, 0), SATURN},
  };
  for (const auto& c : cases) {
    const Journee day = vedicDay(c.birth);
    int8_t y, m, d, h;
    ASSERT_TRUE(computeLords(y, m, d, h, day.previoussunrise, 1, kLondonLongitude));
    EXPECT_EQ(d, c.day);
    EXPECT_EQ(h, c.day);  // the first hour belongs to the day's lord
    ASSERT_TRUE(computeLords(y, m, d, h, day.previoussunrise, 8, kLondonLongitude));
    EXPECT_EQ(h, c.day);  // and so does the eighth
    EXPECT_EQ(m, SATURN);  // 2000-01-01, a Saturday, opens the month and the year
    EXPECT_EQ(y, SATURN);
  }
  const Journee day = vedicDay(at(2000, 1, 2, 10, 0));
  int8_t y, m, d, h;
  // Sunday: hours run Sun, Venus, Mercury, Moon, Saturn, Jupiter, Mars.
  const int8_t sundayHours[] = {SUN, VENUS, MERCURY, MOON, SATURN, JUPITER, MARS, SUN};
  for (int hour = 1; hour <= 8; ++hour) {
    ASSERT_TRUE(computeLords(y, m, d, h, day.previoussunrise, hour, kLondonLongitude));
    EXPECT_EQ(h, sundayHours[hour - 1]) << hour;
  }
  EXPECT_FALSE(computeLords(y, m, d, h, day.previoussunrise, 0, kLondonLongitude));
  EXPECT_EQ(h, -1);
  EXPECT_FALSE(computeLords(y, m, d, h, day.previoussunrise, 25, kLondonLongitude));
  EXPECT_FALSE(computeLords(y, m, d, h, mydatehour(), 3, kLondonLongitude));
  EXPECT_EQ(d, -1);
}

TEST(DerivedPoints, GulikaFromTheLastSaturday) {
  // A Saturday birth less than half a day after sunrise: the moment falls
  // before that sunrise.
  const mydatehour saturday = at(2000, 1, 1, 9, 0);
  const Journee day = vedicDay(saturday);
  const long double h = saturday - day.previoussunrise;
  ASSERT_LT(h, 0.5L);
  const long double t = (4 * h - 2) * 0.4L;
  ASSERT_LT(t, 0);
  int error = -1;
  const long double gulika = computeGulika(saturday, kLondonLongitude, kLondonLatitude, error);
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(static_cast<double>(gulika), static_cast<double>(ascendantAt(day.previoussunrise + t / 24)), 1e-12);

  // A Tuesday noon birth goes back day by day to Saturday's sunrise: h spans
  // three days.
  const mydatehour tuesday = at(2000, 1, 4, 12, 0);
  const Journee saturdayNoon = vedicDay(at(2000, 1, 1, 12, 0));
  const long double h2 = tuesday - saturdayNoon.previoussunrise;
  ASSERT_GT(h2, 3);
  EXPECT_NEAR(static_cast<double>(computeGulika(tuesday, kLondonLongitude, kLondonLatitude, error)),
              static_cast<double>(ascendantAt(saturdayNoon.previoussunrise + (4 * h2 - 2) * 0.4L / 24)), 1e-12);
  EXPECT_EQ(error, 0);

  // No Vedic day near the pole in winter.
  EXPECT_TRUE(isError(computeGulika(saturday, 0, 85, error)));
  EXPECT_EQ(error, 1);
  EXPECT_TRUE(isError(computeMandi(saturday, 0, 85, error)));
  EXPECT_EQ(error, 1);
}

// On a grid of places and years (every latitude band from the equator to
// both poles, four longitudes, births 23 days and some hours apart, and
// beyond the polar circles a minute after every sunrise and before every
// next sunrise of a Vedic day longer than a day and a half, at the edges of
// the polar days and nights), every birth that has a Vedic day has its
// GULIKA and its MANDI; those without one have neither. (Stepping back a
// civil day at a time skipped a weekday where the sunrise drifts across the
// birth's clock time, and GULIKA was ERROR on days with a sunrise.)
TEST(DerivedPoints, GulikaOnEveryBirthThatHasAVedicDay) {
  const long double latitudes[] = {0,  20,   45,  55,  60,   63,   65,   66,   67,   70,   75,   80,
                                   85, 88, 89, 89.5L, 89 + 59 / 60.0L, 90};
  const long double longitudes[] = {-179, -120, 0, 179};
  int withDay = 0, without = 0;
  for (int year : {1903, 1962, 1999, 2037, 2091}) {
    for (long double north : latitudes) {
      for (int side : {1, -1}) {
        if (north == 0 && side == -1) continue;
        const long double latitude = side * north;
        for (long double degrees : longitudes) {
          const long double longitude = degrees / 15;
          mydatehour start;
          ASSERT_TRUE(start.setFields(year, 1, 1, 0, 0, 0, false));
          std::vector<mydatehour> births;
          for (int day = 0; day < 365; day += 23) births.push_back(start + day + ((day * 7 + year) % 24) / 24.0L);
          if (north > 66) {
            // The Vedic days of the year, one after the other.
            mydatehour moment = start;
            for (int step = 0; step < 1000 && moment < start + 365; ++step) {
              Journee day;
              signed char hour;
              if (!day.Compute(hour, moment, longitude, latitude)) {
                moment += 1;
                continue;
              }
              if (day.nextsunrise - day.previoussunrise > 1.5L) {
                births.push_back(day.previoussunrise + 1 / 1440.0L);
                births.push_back(day.nextsunrise + -1 / 1440.0L);
              }
              moment = day.nextsunrise + 1 / 86400.0L;
            }
          }
          for (const mydatehour& birth : births) {
            SCOPED_TRACE(testing::Message() << birth.toText().getText() << " at " << double(latitude) << ", "
                                            << double(degrees));
            Journee vedic;
            signed char hour;
            const bool hasDay = vedic.Compute(hour, birth, longitude, latitude);
            int gulikaError = -1, mandiError = -1;
            const long double gulika = computeGulika(birth, longitude, latitude, gulikaError);
            const long double mandi = computeMandi(birth, longitude, latitude, mandiError);
            EXPECT_EQ(gulikaError, hasDay ? 0 : 1);
            EXPECT_EQ(isValid(gulika), hasDay);
            EXPECT_EQ(mandiError, hasDay ? 0 : 1);
            EXPECT_EQ(isValid(mandi), hasDay);
            ++(hasDay ? withDay : without);
          }
        }
      }
    }
  }
  // Both kinds are in the grid.
  EXPECT_GT(withDay, 5000);
  EXPECT_GT(without, 2000);
}

// GULIKA is the ascendant of the Vedic day of the last sunrise that falls on
// a Saturday at the place, found by the independent scan of the program's
// Sun, going back sunrise by sunrise: for the births of the faults seen and
// for births near the poles, where it may lie years back.
TEST(DerivedPoints, GulikaFromTheLastSaturdaySunriseOfTheOwnSun) {
  const struct {
    const char* what;
    long double longitude, latitude;  // hours, degrees
    int year, month, day, hour, minute;
    long double seconds;
  } cases[] = {
      {"20 S 179 W", -179 / 15.0L, -20, 1903, 10, 8, 17, 36, 57.6L},
      {"55 S 120 W", -120 / 15.0L, -55, 1962, 8, 9, 15, 44, 38.4L},
      {"89 30 N 179 W", -179 / 15.0L, 89.5L, 2037, 3, 18, 12, 0, 0},
      {"89 59 S, an hour after the yearly sunrise", 0, -(89 + 59 / 60.0L), 1999, 9, 21, 23, 36, 0},
      {"the north pole, hours before its yearly sunrise", 5, 90, 2091, 3, 18, 12, 0, 0},
      {"the north pole, at its yearly sunset", 5, 90, 2091, 9, 24, 7, 13, 5.5L},
      {"70 N, in the last days before the polar night", 0, 70, 1999, 11, 24, 11, 0, 0},
      {"Paris", 2.3375L / 15, 48.8567L, 2024, 5, 16, 9, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mydatehour birth;
    ASSERT_TRUE(birth.setFields(c.year, c.month, c.day, c.hour, c.minute, c.seconds, false));
    ownsun::ModelEvents own = ownsun::eventsAt(c.longitude, c.latitude);
    long double rise = own.around(birth.jdUT()).rise;
    for (int back = 0;; ++back) {
      ASSERT_TRUE(isValid(rise));
      ASSERT_LT(back, 400);
      mydatehour local;
      local.setJDUT(rise + c.longitude / 24);
      if (local.weekDay() == 6) break;
      rise = own.around(rise - 1e-6L).rise;
    }
    // The program's own Vedic day of that sunrise gives the moment.
    Journee saturday;
    signed char hour;
    mydatehour after;
    after.setJDUT(rise + 2 / 86400.0L);
    ASSERT_TRUE(saturday.Compute(hour, after, c.longitude, c.latitude));
    EXPECT_NEAR(double(saturday.previoussunrise.jdUT() - rise), 0, 1 / 86400.0);
    const long double h = birth - saturday.previoussunrise;
    int error = -1;
    const long double gulika = computeGulika(birth, c.longitude, c.latitude, error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(double(gulika),
                double(ascendantAt(saturday.previoussunrise + (4 * h - 2) * 0.4L / 24, c.longitude, c.latitude)),
                1e-12);
  }
}

TEST(DerivedPoints, MandiByTheGhatisOfTheWeekday) {
  const struct { mydatehour birth; int ghatis; } cases[] = {
      {at(2000, 1, 1, 12, 0), 2},   // Saturday
      {at(2000, 1, 2, 12, 0), 24},  // Sunday
      {at(2000, 1, 5, 12, 0), 14},  // Wednesday
  };
  for (const auto& c : cases) {
    const Journee day = vedicDay(c.birth);
    const long double length = day.sunset - day.previoussunrise;
    int error = -1;
    const long double mandi = computeMandi(c.birth, kLondonLongitude, kLondonLatitude, error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(static_cast<double>(mandi),
                static_cast<double>(ascendantAt(day.previoussunrise + length * c.ghatis / 30)), 1e-12);
  }
}

TEST(DerivedPoints, ArudhaIsTheMiddleOfItsSign) {
  CarteduCiel chart;
  chart.zerodate = at(2000, 1, 1, 12, 0);
  chart.birthjdet = chart.zerodate.jdET();  // no ayanamsa
  chart.fixgeoplanetpositions[AS].longitude = 10;     // Aries, lord Mars
  chart.fixgeoplanetpositions[MARS].longitude = 100;  // Cancer: 2 x 3 - 0 = Libra
  EXPECT_NEAR(static_cast<double>(computeArudha(chart)), static_cast<double>(deg2rad(195.0L)), 1e-15);
  chart.fixgeoplanetpositions[AS].longitude = 200;    // Libra, lord Venus
  chart.fixgeoplanetpositions[VENUS].longitude = 5;   // Aries: 0 - 6 -> Libra
  EXPECT_NEAR(static_cast<double>(computeArudha(chart)), static_cast<double>(deg2rad(195.0L)), 1e-15);
  chart.fixgeoplanetpositions[VENUS].longitude = MYLONGDOUBLERROR;
  EXPECT_TRUE(isError(computeArudha(chart)));
  chart.fixgeoplanetpositions[AS].longitude = MYLONGDOUBLERROR;
  EXPECT_TRUE(isError(computeArudha(chart)));
  chart.fixgeoplanetpositions[AS].longitude = 10;
  chart.birthjdet = MYLONGDOUBLERROR;
  EXPECT_TRUE(isError(computeArudha(chart)));
}

TEST(Vedhas, TransitsAgainstTheNatalMoon) {
  Positions natal({0, 10});  // Moon in Aries
  Positions transit({75, 200, 300, 300, 250, 300, 300});  // Sun Gemini (3), Mars Sagittarius (9)
  std::unique_ptr<MemTabplanete_vedha> list;
  ASSERT_TRUE(computeVedhas(natal, transit, list));
  ASSERT_TRUE(list);
  bool sunMars = false;
  for (uint32_t i = 0; i < list->getCount(); ++i) {
    const planete_vedha* v = list->at(i);
    if (v->planet == SUN) {
      EXPECT_EQ(v->annuller, MARS);
      sunMars = true;
    }
  }
  EXPECT_TRUE(sunMars);

  // Saturn in Sagittarius instead of Mars: an exception pair, nothing for the Sun.
  transit[MARS] = 10;
  transit[SATURN] = 250;
  ASSERT_TRUE(computeVedhas(natal, transit, list));
  for (uint32_t i = 0; i < list->getCount(); ++i) EXPECT_NE(list->at(i)->planet, SUN);

  // An undefined natal Moon or transit planet gives nothing for it.
  natal[MOON] = MYLONGDOUBLERROR;
  ASSERT_TRUE(computeVedhas(natal, transit, list));
  EXPECT_EQ(list->getCount(), 0u);
  EXPECT_FALSE(computeVedhas(nullptr, transit, list));
  clearVedhas(list.get());
  clearVedhas(nullptr);
}

TEST(Qualities, NaturalQualities) {
  const struct { int body; int8_t quality; } cases[] = {
      {SUN, -1}, {MOON, 1}, {MERCURY, -1}, {VENUS, 1}, {MARS, -1}, {JUPITER, 1}, {SATURN, -1}, {AS, 0},
      {MH, 0}, {RAHU, -1}, {KETHU, -1}, {URANUS, 0}, {PLUTO, 0}, {FORTUNE, 1}, {GULIKA, -1}, {MANDI, -1},
      {ARUDHA, 1}, {18, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(naturalQuality(c.body, 1, -1), c.quality) << c.body;
  const int days[][2] = {{7, -1}, {8, 1}, {22, 1}, {23, -1}, {-1, -1}};
  for (const auto& d : days) EXPECT_EQ(moonNaturalQuality(d[0]), d[1]) << d[0];
}

TEST(Qualities, MercuryCloseToTheSun) {
  AspectTable table;
  // Mercury 3 degrees east of the Sun, Jupiter opposite Mercury: malefic anyway.
  Positions p({100, 103, 103, 103, 103, 283, 103});
  ASSERT_TRUE(computeAspectTable(table, p, kPlanetCount));
  EXPECT_EQ(mercuryNaturalQuality(table, 1), -1);
  // 3 degrees west: judged by the aspects; Jupiter opposite makes it benefic,
  // Saturn opposite malefic.
  Positions west({100, 97, 97, 97, 97, 277, 97});
  ASSERT_TRUE(computeAspectTable(table, west, kPlanetCount));
  EXPECT_EQ(mercuryNaturalQuality(table, 1), 1);
  Positions westSaturn({100, 97, 97, 97, 97, 97, 277});
  ASSERT_TRUE(computeAspectTable(table, westSaturn, kPlanetCount));
  EXPECT_EQ(mercuryNaturalQuality(table, 1), -1);
}

TEST(Qualities, SimplifiedFunctionalQuality) {
  const struct { int planet, sign; int8_t quality, note; } cases[] = {
      {SATURN, 0, -1, 1}, {VENUS, 0, -1, -1}, {SATURN, 1, 2, 0}, {MOON, 2, 0, -1}, {SUN, 3, 0, -1},
      {SATURN, 4, -1, -1}, {MARS, 6, -1, -1}, {JUPITER, 7, 1, -1}, {VENUS, 8, -1, 1}, {SATURN, 8, 0, -1},
      {VENUS, 9, 2, 0}, {MARS, 10, 1, 0}, {MARS, 11, 2, -1}, {MOON, 11, 1, 0}, {RAHU, 0, 0, 0}, {SUN, 12, 0, 0}};
  for (const auto& c : cases) {
    int8_t note = 7;
    EXPECT_EQ(functionalQuality(c.planet, c.sign, note), c.quality) << c.planet << " " << c.sign;
    EXPECT_EQ(note, c.note) << c.planet << " " << c.sign;
  }
}

// A chart whose positions are the worked chart of the strengths, at London.
struct VedicChart {
  CarteduCiel chart;
  opts_chutes falls;
  VedicChart(const mydatehour& birth, long double latitude) {
    falls.setDefaults();
    chart.birthdatehourut = birth;
    chart.birthjdut = birth.jdUT();
    chart.birthjdet = birth.jdET();
    chart.zerodate = birth;
    chart.birthplace.longitude = kLondonLongitude;
    chart.birthplace.latitude = latitude;
    const Positions p({10, 100, 25, 50, 280, 95, 200, 91, 0, 150, 330, 20, 40, 60, 80, 120, 140, 160});
    for (int b = 0; b < kBodyCount; ++b) {
      chart.fixgeoplanetpositions[b] = chart.movablegeoplanetpositions[b] = p.p[b];
      chart.movablehelioplanetpositions[b] = p.p[b];
      chart.radec[b].dec = 5;
    }
    for (int h = 0; h < kHouseCount; ++h) chart.fixhouses[h] = chart.movablehouses[h] = deg2rad(reduceDegrees(91 + 30 * h));
  }
};

long double sumOfFields(const PlanetStrength& s) {
  return s.aexaltation + s.asubs + s.amoola + s.asexsignnav + s.acfd + s.asexdecan + s.aorientation + s.ahour +
         s.alunation + s.athirdday + s.aymdh + s.adeclination + s.awar + s.ahelio + s.aown + s.aaspectsp;
}

TEST(VedicTables, AllStepsOnAChart) {
  VedicChart v(at(2000, 1, 2, 10, 0), kLondonLatitude);
  ASSERT_TRUE(ComputeVedicTables(v.chart, v.falls));
  const CarteduCiel& c = v.chart;
  EXPECT_EQ(c.subs[SUN][1], 4);
  EXPECT_EQ(c.planetfriendships[SUN][SUN][0], 3);
  EXPECT_GE(c.solarhour, 1);
  EXPECT_LE(c.solarhour, 12);  // a morning birth
  EXPECT_EQ(c.lords.daylord, SUN);
  EXPECT_EQ(c.lords.yearlord, SATURN);
  int8_t y, m, d, h;
  ASSERT_TRUE(computeLords(y, m, d, h, c.sunriseset.previoussunrise, c.solarhour, kLondonLongitude));
  EXPECT_EQ(c.lords.hourlord, h);
  const long double natural[kPlanetCount] = {60, 51.43L, 25.7L, 42.85L, 17.14L, 34.28L, 8.57L};
  for (int p = 0; p < kPlanetCount; ++p) {
    const PlanetStrength& s = c.planetstrengths[p];
    EXPECT_EQ(s.idplanet, p);
    EXPECT_NEAR(s.atotal, sumOfFields(s), 1e-9L) << p;
    EXPECT_EQ(s.aown, natural[p]);
    EXPECT_EQ(s.athirdday, p == JUPITER || p == (c.solarhour <= 4 ? MERCURY : SUN) ? 60 : 0) << p;
  }
  EXPECT_EQ(c.planetstrengths[SUN].aymdh, 45 + (c.lords.hourlord == SUN ? 60 : 0));
  for (int k = 0; k < kHouseCount; ++k) {
    const HouseStrength& s = c.housestrengths[k];
    EXPECT_EQ(s.idhouse, k + 1);
    EXPECT_NEAR(s.atotal, s.ahlord + s.ahdigbala + s.aaspectsh, 1e-9L);
  }
  EXPECT_EQ(c.housestrengths[0].ahlord, c.planetstrengths[MOON].atotal);
  EXPECT_TRUE(c.naturalqualitymoon == 1 || c.naturalqualitymoon == -1);
  EXPECT_TRUE(c.naturalqualitymercury == 1 || c.naturalqualitymercury == -1);
}

TEST(VedicTables, WithoutAVedicDayTheTimeStrengthsAreSkipped) {
  VedicChart v(at(2000, 1, 2, 10, 0), 85);  // polar night
  ASSERT_TRUE(ComputeVedicTables(v.chart, v.falls));
  EXPECT_EQ(v.chart.lords.daylord, -1);
  EXPECT_EQ(v.chart.lords.hourlord, -1);
  for (int p = 0; p < kPlanetCount; ++p) {
    EXPECT_EQ(v.chart.planetstrengths[p].athirdday, 0);
    EXPECT_EQ(v.chart.planetstrengths[p].aymdh, 0);
  }
}

TEST(VedicTables, StopsAtTheFirstFailingStep) {
  VedicChart v(at(2000, 1, 2, 10, 0), kLondonLatitude);
  v.chart.fixgeoplanetpositions[MH].longitude = MYLONGDOUBLERROR;  // the directional step fails
  EXPECT_FALSE(ComputeVedicTables(v.chart, v.falls));
  EXPECT_EQ(v.chart.subs[SUN][1], 4);  // done before
  EXPECT_EQ(v.chart.planetstrengths[SUN].aown, 0);  // never reached
  EXPECT_EQ(v.chart.lords.daylord, 0);
}

TEST(VedicTables, FunctionalQualities) {
  VedicChart v(at(2000, 1, 2, 10, 0), kLondonLatitude);
  CarteduCiel& c = v.chart;
  c.fixgeoplanetpositions[MARS].longitude = 241;  // Sagittarius, navamsa int(72.3) = 72: Aries
  ASSERT_TRUE(ComputeVedicTables(c, v.falls));
  ASSERT_TRUE(computePlanetQualities(c));
  // Venus at 50 is in Taurus, which it rules.
  for (int col = 0; col < 18; ++col) EXPECT_EQ(c.planetsqualities[VENUS][col], 1) << col;
  EXPECT_NE(c.subs[VENUS][kNavamsaColumn], 1);
  // Mars rules its navamsa sign only.
  EXPECT_EQ(c.planetsqualities[MARS][18], 1);
  // Counted from the Sun in Aries, Mars rules houses 1 (+1) and 8 (no change): -1 + 1.
  EXPECT_EQ(c.planetsqualities[MARS][SUN], 0);
  // From the cusps (Cancer first), it rules houses 5 (+1 gives 0) and 10 (0 - (-1)).
  EXPECT_EQ(c.planetsqualities[MARS][AS], 1);
  // Houses 3 and 6 from the Moon in Cancer are Virgo and Sagittarius: Mercury
  // rules the 3rd and 12th, Jupiter the 6th and 9th (-1 then +1 over its natural 1).
  EXPECT_EQ(c.planetsqualities[JUPITER][MOON], 1);
  // Saturn from the Sun in Aries: houses 10 and 11, -1 -> 1 -> 0.
  EXPECT_EQ(c.planetsqualities[SATURN][SUN], 0);
}

star starAt(int32_t id, long double raHours, long double decDegrees, const mydatehour& reference) {
  star s;
  s.valid = true;
  s.id = id;
  s.rightAscension.setHours(raHours);
  s.declination.setDegrees(decDegrees);
  s.properMotionRightAscension.setHours(0);
  s.properMotionDeclination.setDegrees(0);
  s.referenceDate = reference;
  return s;
}

TEST(Stars, NearestToALongitude) {
  const mydatehour j2000 = at(2000, 1, 1, 12, 0);
  mylist_star stars;
  stars.append(starAt(11, 0, 0, j2000));     // longitude 0
  stars.append(star());                      // cannot be placed
  stars.append(starAt(12, 0.2L, 0, j2000));  // about 3.3 degrees
  stars.append(starAt(13, 23.9L, 0, j2000)); // about 358.5 degrees
  int32_t id;
  int error;
  EXPECT_TRUE(findStarNearLongitude(2.5L, 5, j2000, j2000, &stars, id, error));
  EXPECT_EQ(id, 12);
  EXPECT_EQ(error, 1);
  EXPECT_TRUE(findStarNearLongitude(357.5L, 5, j2000, j2000, &stars, id, error));
  EXPECT_EQ(id, 13);
  EXPECT_TRUE(findStarNearLongitude(0, 5, j2000, j2000, &stars, id, error));
  EXPECT_EQ(id, 11);
  EXPECT_FALSE(findStarNearLongitude(0, 0, j2000, j2000, &stars, id, error));  // an orb of 0
  EXPECT_EQ(id, -1);
  EXPECT_FALSE(findStarNearLongitude(180, 5, j2000, j2000, &stars, id, error));
  EXPECT_FALSE(findStarNearLongitude(0, 5, j2000, j2000, nullptr, id, error));
  EXPECT_EQ(error, 1);
  // The list's records keep their stored caches.
  EXPECT_FALSE(stars.at(0)->GetLongitude().isValid());
}

}  // namespace
