// The computed chart: one person's birth data and everything the engine
// derives from it. A plain record with every member inline; the member names
// are the element names of the horoscope file.
//
// Conventions: positions in degrees, right ascension in hours, house cusps,
// sidereal time and the Sun's motion in right ascension in radians, the
// birth-place longitude in hours (East positive) and latitude in degrees
// (North positive). MYLONGDOUBLERROR: not computed or failed; its negative
// (NA): not applicable; a body index of -1: a row never filled.
#pragma once

#include <cstdint>

#include "data/placerecords.h"
#include "engine/houses.h"
#include "engine/lunation.h"
#include "engine/riseset.h"
#include "foundation/mydatehour.h"
#include "foundation/mymath.h"

struct opts_chutes;

// The rows of every 18-row table of the chart.
enum BodyIndex : int32_t {
  SUN = 0,
  MOON = 1,
  MERCURY = 2,
  VENUS = 3,
  MARS = 4,
  JUPITER = 5,
  SATURN = 6,
  AS = 7,  // ascendant, cusp 1
  MH = 8,  // midheaven, cusp 10
  RAHU = 9,
  KETHU = 10,
  URANUS = 11,
  NEPTUNE = 12,
  PLUTO = 13,
  FORTUNE = 14,
  GULIKA = 15,
  MANDI = 16,
  ARUDHA = 17,
};
constexpr int kBodyCount = 18;
constexpr int kPlanetStrengthCount = 7;  // SUN to SATURN

// The upper-case name of a body ("SUN" ... "ARUDHA"), by which the ephemeris
// library is asked for the twelve it knows; null outside 0..17.
const char* bodyUpperCaseName(int body);
// The short name of a body ("Sun", "Moo", ... "For"); null for GULIKA,
// MANDI, ARUDHA and numbers outside the table, which have none.
const char* bodyShortName(int body);
// True for the six points the engine derives itself (AS, MH, FORTUNE,
// GULIKA, MANDI, ARUDHA).
bool isDerivedBody(int body);

// One body in one frame (element planetposition).
struct BodyPosition {
  int32_t idplanet = -1;  // library body number, or BodyIndex for a derived point
  long double longitude = MYLONGDOUBLERROR;
  long double latitude = MYLONGDOUBLERROR;
  long double distance = MYLONGDOUBLERROR;  // astronomical units
  uint8_t isretro = 0;
};

// Horizontal coordinates (element planetazimuthelevation).
struct BodyAzimuthElevation {
  int32_t idplanet = -1;
  long double azimuth = MYLONGDOUBLERROR;
  long double elevation = MYLONGDOUBLERROR;
};

// Equatorial coordinates of date (element planetradec).
struct BodyRaDec {
  long double ra = MYLONGDOUBLERROR;   // hours
  long double dec = MYLONGDOUBLERROR;  // degrees
  int32_t idplanet = -1;
};

// The six-fold strength of one planet, in virupas (element strengthdetail).
struct PlanetStrength {
  int32_t idplanet = -1;
  long double aexaltation = MYLONGDOUBLERROR;
  long double asubs = MYLONGDOUBLERROR;
  long double amoola = MYLONGDOUBLERROR;
  long double asexsignnav = MYLONGDOUBLERROR;
  long double acfd = MYLONGDOUBLERROR;
  long double asexdecan = MYLONGDOUBLERROR;
  long double aorientation = MYLONGDOUBLERROR;
  long double ahour = MYLONGDOUBLERROR;
  long double alunation = MYLONGDOUBLERROR;
  long double athirdday = MYLONGDOUBLERROR;
  long double aymdh = MYLONGDOUBLERROR;
  long double adeclination = MYLONGDOUBLERROR;
  long double awar = MYLONGDOUBLERROR;
  long double ahelio = MYLONGDOUBLERROR;
  long double aown = MYLONGDOUBLERROR;
  long double aaspectsp = MYLONGDOUBLERROR;
  long double atotal = MYLONGDOUBLERROR;
};

// The strength of one house.
struct HouseStrength {
  int32_t idhouse = -1;
  long double ahlord = MYLONGDOUBLERROR;
  long double ahdigbala = MYLONGDOUBLERROR;
  long double aaspectsh = MYLONGDOUBLERROR;
  long double atotal = MYLONGDOUBLERROR;
};

struct Person {
  char lastname[30] = {};
  char firstname[30] = {};
  signed char sex = 0;  // 0 not given, 1 male, 2 female
};

// The lords of the year, month, day and hour of the birth.
struct Lords {
  signed char yearlord = 0;
  signed char monthlord = 0;
  signed char daylord = 0;
  signed char hourlord = 0;
};

class CarteduCiel {
 public:
  // Every coordinate ERROR, every body index -1, texts empty, date-hours
  // invalid; the Vedic tables zero.
  CarteduCiel();

  // Computes the chart from the birth data written into it (see
  // engine/chartcompute.h): identifier, Julian days, sidereal time, houses,
  // positions, coordinates, then the Vedic tables, bindus and qualities.
  // Only the birth data (person, the two birth date-hours, place, country,
  // state, zero date and house system) are read: whatever an earlier
  // computation left (a moved or recomputed chart's Vedic day) is cleared
  // first.
  // False when a step fails, and for a chart the ephemeris gave no positions
  // (hasEphemerisPositions): every caller refuses such a chart, with the
  // reason (documents/startupcheck.h, chartRefusalText).
  static bool Compute(CarteduCiel* chart, uint8_t addressPrefix, const mydatehour* zeroDate,
                      const signed char* houseSystem, signed char accuracy,
                      const char* binaryPath, const opts_chutes& falls);
  // Writes the identifier: "[address] yyyyy mm dd hour -longitude latitude".
  static bool MakeId(CarteduCiel* chart, uint8_t addressPrefix);

  char id[100] = {};
  Person person;
  mydatehour birthdatehourut;      // the moment of every computation
  mydatehour birthdatehourlocale;  // the same moment in legal time, as entered
  long double birthjdut = MYLONGDOUBLERROR;
  long double birthjdet = MYLONGDOUBLERROR;
  Ville birthplace;
  char country[60] = {};
  char state[60] = {};
  mydatehour zerodate;  // equinox of the fixed zodiac
  signed char domification = 0;  // house system code
  long double siderealtime = MYLONGDOUBLERROR;  // local sidereal time, radians
  BodyPosition movablehelioplanetpositions[kBodyCount];
  BodyPosition fixhelioplanetpositions[kBodyCount];
  BodyPosition movablegeoplanetpositions[kBodyCount];
  BodyPosition fixgeoplanetpositions[kBodyCount];
  BodyAzimuthElevation azimuthelevation[kBodyCount];
  BodyRaDec radec[kBodyCount];
  long double movablehouses[kHouseCount];  // cusps 1..12 of date, radians
  long double fixhouses[kHouseCount];      // the same at the zero date
  Journee sunriseset;
  signed char solarhour = -1;  // planetary hour 1..24, -1 when not computed
  ::lunation lunation;
  signed char planetfriendships[kBodyCount][kBodyCount][2] = {};
  signed char subs[kBodyCount][13] = {};
  Lords lords;
  PlanetStrength planetstrengths[kPlanetStrengthCount];
  HouseStrength housestrengths[kHouseCount];
  signed char naturalqualitymercury = 0;
  signed char naturalqualitymoon = 0;
  signed char planetsqualities[kBodyCount][19] = {};
  signed char signsbindus[kHouseCount][16] = {};
  signed char fmaccuracy = 0;  // ephemeris accuracy code used
  char fmpath2binary[260] = {};
  long double meanrasunspeed = MYLONGDOUBLERROR;  // radians per day
};
