// A chart with a value in every member, as a computation leaves it, for the
// tests of the horoscope files.
#pragma once

#include <cstring>

#include "engine/carteduciel.h"

// Each value is derived from its indexes, so neighbouring entries of a table differ. The same body
// also holds different numbers in different tables.
inline void fillSampleChart(CarteduCiel& c) {
  std::strcpy(c.id, "2000 01 01 12 -0.1 51.5");
  std::strcpy(c.person.lastname, "Smith");
  std::strcpy(c.person.firstname, "Anne");
  c.person.sex = 2;
  c.birthdatehourut.setFields(2000, 1, 1, 12, 0, 0, false);
  c.birthdatehourlocale.setFields(2000, 1, 1, 13, 0, 0, false);
  // 2451545.0 is the Julian day of 2000-01-01 12:00 UT, the instant set in birthdatehourut. The ET
  // value is 0.000738 days later, about 64 seconds.
  c.birthjdut = 2451545.0L;
  c.birthjdet = 2451545.000738L;
  std::strcpy(c.birthplace.county, "Greater London");
  std::strcpy(c.birthplace.city, "London");
  c.birthplace.longitude = -0.0083L;
  c.birthplace.latitude = 51.5L;
  c.birthplace.timezone = 12;
  std::strcpy(c.country, "United Kingdom");
  std::strcpy(c.state, "England");
  c.zerodate.setFields(285, 1, 1, 0, 0, 0, true);
  c.domification = 4;
  c.siderealtime = 4.8949612L;
  // Holds pointers to the four position tables, so one loop fills them all. The index t shifts
  // each table's longitudes by 7.123456 and its latitudes by 0.01.
  BodyPosition(*tables[])[kBodyCount] = {&c.movablehelioplanetpositions, &c.fixhelioplanetpositions,
                                         &c.movablegeoplanetpositions, &c.fixgeoplanetpositions};
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < kBodyCount; ++i) {
      BodyPosition& p = (*tables[t])[i];
      p.idplanet = i;
      // For example, body 2 of the movable geocentric table (t = 2) gets longitude 26.5 +
      // 14.246912 + 0.5 = 41.246912. Its latitude is 1.75 + 0.02 = 1.77.
      p.longitude = 13.25L * i + 7.123456L * t + 0.5L;
      p.latitude = (i % 3 - 1) * 1.75L + 0.01L * t;
      p.distance = 0.25L + i * 0.37L;
      // Only index sums divisible by four are retrograde, such as body 0 in the first table and
      // body 3 in the second.
      p.isretro = (i + t) % 4 == 0 ? 1 : 0;
    }
  }
  for (int i = 0; i < kBodyCount; ++i) {
    c.azimuthelevation[i] = {i, 10.5L * i, -45.0L + 5 * i};
    c.radec[i] = {0.75L * i + 0.1L, -20.0L + 2.5L * i, i};
  }
  for (int i = 0; i < kHouseCount; ++i) {
    c.movablehouses[i] = 0.5L * i + 0.1L;
    c.fixhouses[i] = 0.5L * i + 0.08L;
  }
  c.sunriseset.previoussunrise.setFields(2000, 1, 1, 8, 6, 12.5L, false);
  c.sunriseset.sunset.setFields(2000, 1, 1, 16, 1, 3.25L, false);
  c.sunriseset.nextsunrise.setFields(2000, 1, 2, 8, 6, 5, false);
  c.solarhour = 6;
  for (int i = 0; i < kBodyCount; ++i)
    for (int j = 0; j < kBodyCount; ++j) {
      // Both friendship values run from -2 to 2. For body 1 with body 3 they are (4 % 5) - 2 = 2
      // and (3 % 5) - 2 = 1.
      c.planetfriendships[i][j][0] = static_cast<signed char>((i + j) % 5 - 2);
      c.planetfriendships[i][j][1] = static_cast<signed char>((i * j) % 5 - 2);
    }
  for (int i = 0; i < kBodyCount; ++i)
    for (int j = 0; j < 13; ++j) c.subs[i][j] = static_cast<signed char>((i + 3 * j) % 12);
  c.lords = {0, 4, 6, 2};
  for (int i = 0; i < kPlanetStrengthCount; ++i) {
    PlanetStrength& s = c.planetstrengths[i];
    s.idplanet = i;
    s.aexaltation = 10.5L + i;
    s.asubs = 20.25L;
    s.amoola = 30;
    s.asexsignnav = 15;
    s.acfd = 7.5L;
    s.asexdecan = 15;
    s.aorientation = 45.123456789L;
    s.ahour = 0;
    s.alunation = 33.3L;
    s.athirdday = 10;
    s.aymdh = 15;
    s.adeclination = 22.2L;
    s.awar = -3.5L;
    s.ahelio = 0;
    s.aown = 1;
    s.aaspectsp = -12.75L;
    s.atotal = 350.5L + i;
  }
  for (int i = 0; i < kHouseCount; ++i) c.housestrengths[i] = {i, 1.5L * i, 20, -5.25L, 16.25L + i};
  c.naturalqualitymercury = 1;
  c.naturalqualitymoon = -1;
  for (int i = 0; i < kBodyCount; ++i)
    for (int j = 0; j < 19; ++j) c.planetsqualities[i][j] = static_cast<signed char>((i + j) % 5 - 2);
  for (int i = 0; i < kHouseCount; ++i)
    for (int j = 0; j < 16; ++j) c.signsbindus[i][j] = static_cast<signed char>((i + j) % 9);
  c.fmaccuracy = 2;
  std::strcpy(c.fmpath2binary, "/usr/share/korvanta/lnxp1959p2060.405");
  c.meanrasunspeed = 0.0172L;
}
