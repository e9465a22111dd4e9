// The script commands on a computed chart: every answer against the engine's
// values for the same birth data, then the failures, the documented cases and
// the mended ones.
#include <fcntl.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/houses.h"
#include "engine/primarydirections.h"
#include "engine/riseset.h"
#include "engine/tests/cuspgrid.h"
#include "engine/vedicchart.h"
#include "engine/vedictables.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"
#include "foundation/siderealtime.h"
#include "foundation/names.h"
#include "foundation/tests/otheruser.h"
#include "platform/strings.h"
#include "scripting/commandkit.h"
#include "scripting/commandtable.h"
#include "scripting/tests/commandworld.h"

namespace {

// The answer of a command that needs a current horoscope when there is none. eval has already put
// "ERROR: " before the message, and the trailing blank belongs to the message itself, so
// comparisons must keep it.
constexpr char kNoChart[] = "ERROR: ***Error*** Bad current horoscope number ";

// Formats a date the way the date commands do. A failed format gives a text that no command
// answers, so the comparison fails visibly instead of matching an empty answer by accident.
std::string dateText(const mydatehour& date) {
  char text[100] = {};
  return date.format(text, sizeof text) ? text : "FORMAT FAILED";
}
// The eclipse commands' text for the same eclipse. The buffer starts zeroed, so the result is a
// terminated string whatever describeEclipse writes into it.
std::string eclipseText(const EclipseInfo& e) {
  char text[500] = {};
  describeEclipse(text, sizeof text, e);
  return text;
}

// One script and the answer eval must give for it. DocumentedCases uses a null answer for a script
// whose value depends on the chart and is only compared with another spelling of the same query.
struct Case {
  const char* script;
  const char* answer;  // "ERROR: " and the message for a failure
};

}  // namespace

// Switch words compare without case for ASCII letters only. A shorter or longer word never
// matches, a non-ASCII byte must match byte for byte, and two words that differ in a letter stay
// different whatever their case.
TEST(CommandWords, OnlyAsciiLettersFoldTheirCase) {
  struct Pair {
    const char* a;
    const char* b;
    bool equal;
  };
  const Pair pairs[] = {
      {"-MOV", "-mov", true},     {"-NoCenter", "-nocenter", true}, {"-mo", "-mov", false},
      {"-movx", "-mov", false},   {"", "", true},                   {"-m\xC9v", "-m\xE9v", false},
      {"-\xE9", "-\xE9", true},   {"-SHSD", "-shod", false},
  };
  for (const Pair& p : pairs) EXPECT_EQ(equalsIgnoringCase(p.a, p.b), p.equal) << p.a << " " << p.b;
}

using CommandAnswers = CommandWorld;

// For every body, each command answers what the engine computed for the same birth data in SetUp.
// Several spellings of one query (a dedicated command, a general command with switches, switches
// in capitals) must all give the same value.
TEST_F(CommandAnswers, PositionsSignsAndSubdivisionsOfEveryBody) {
  const CarteduCiel& e = expected;
  for (int b = 0; b < kBodyCount; ++b) {
    const std::string n = std::to_string(b);
    SCOPED_TRACE("body " + n);
    // expectReal compares as doubles: the answer passes through Tcl as a double, while the engine
    // keeps long doubles, so the expectation is narrowed the same way first.
    expectReal("FixLongOfPlanet " + n, e.fixgeoplanetpositions[b].longitude);
    expectReal("LongOfPlanet " + n + " -fix", e.fixgeoplanetpositions[b].longitude);
    // Latitude has no dedicated fixed or movable command: LatOfPlanet takes the table as a switch.
    expectReal("LatOfPlanet " + n + " -mov", e.movablegeoplanetpositions[b].latitude);
    expectReal("LatOfPlanet " + n + " -fix", e.fixgeoplanetpositions[b].latitude);
    const long double movable = e.movablegeoplanetpositions[b].longitude;
    expectReal("MovLongOfPlanet " + n, movable);
    expectReal("LongOfPlanet " + n + " -mov", movable);
    int8_t sign = -1;
    // The movable sign comes from the engine's sign lookup on the movable longitude. The fixed
    // zodiac's signs come from the chart's subdivision table instead: column 0 for -rasi and
    // column 4 for -nav, whatever the case of the switch.
    EXPECT_EQ(eval("MovSignOccupiedByPlanet " + n), number(signOfLongitude(movable, sign)));
    EXPECT_EQ(eval("SignOfPlanet " + n + " -mov -rasi"), number(signOfLongitude(movable, sign)));
    EXPECT_EQ(eval("FixSignOccupiedByPlanet " + n), number(e.subs[b][0]));
    EXPECT_EQ(eval("SignOfPlanet " + n + " -fix -rasi"), number(e.subs[b][0]));
    EXPECT_EQ(eval("SignOfPlanet " + n + " -FIX -nav"), number(e.subs[b][4]));
    // All thirteen subdivisions, numbered 0 to 12, answer the table's columns directly, in the
    // order FixSubOfPlanet takes them (subdivision first, body second).
    for (int sub = 0; sub < 13; ++sub)
      EXPECT_EQ(eval("FixSubOfPlanet " + std::to_string(sub) + " " + n), number(e.subs[b][sub]));
    // PlanetIsRetro reads the movable table's retrograde flag and answers 1 or 0.
    EXPECT_EQ(eval("PlanetIsRetro " + n), number(e.movablegeoplanetpositions[b].isretro ? 1 : 0));
    // Without a switch AltitudeAzimuthOfPlanet answers the elevation, exactly as -altitude does;
    // -azimuth picks the other field.
    expectReal("AltitudeAzimuthOfPlanet " + n, e.azimuthelevation[b].elevation);
    expectReal("AltitudeAzimuthOfPlanet " + n + " -altitude", e.azimuthelevation[b].elevation);
    expectReal("AltitudeAzimuthOfPlanet " + n + " -azimuth", e.azimuthelevation[b].azimuth);
    char name[32];
    planetName(b, name, sizeof name);
    EXPECT_EQ(eval("NameOfPlanet " + n), name);
    // Heliocentric places exist only for Mercury to Saturn and Uranus to Pluto. Every other body,
    // the Sun and Moon included, gets an error, and the wording differs between HelioLong and
    // HelioLat.
    const bool helio = (b >= MERCURY && b <= SATURN) || (b >= URANUS && b <= PLUTO);
    if (helio) {
      expectReal("HelioLong " + n + " -mov", e.movablehelioplanetpositions[b].longitude);
      expectReal("HelioLong " + n + " -fix", e.fixhelioplanetpositions[b].longitude);
      expectReal("HelioLat " + n + " -mov", e.movablehelioplanetpositions[b].latitude);
      expectReal("HelioLat " + n + " -fix", e.fixhelioplanetpositions[b].latitude);
    } else {
      EXPECT_EQ(eval("HelioLong " + n + " -mov"), "ERROR: *** Error HelioLong *** bad planet number ");
      EXPECT_EQ(eval("HelioLat " + n + " -fix"), "ERROR: ***Error*** : HelioLat bad number of planet ");
    }
    // Lords in both zodiacs and ranks.
    for (int rank = 0; rank < 3; ++rank) {
      // -first, -second and -third select ranks 0, 1 and 2 of rulerOfSign. The lord is checked for
      // the movable sign, the fixed sign and the fixed navamsa sign.
      const char* rankWord[] = {"-first", "-second", "-third"};
      EXPECT_EQ(eval("LordOfPlanet " + n + " -mov -rasi " + rankWord[rank]),
                number(rulerOfSign(signOfLongitude(movable, sign), rank)));
      EXPECT_EQ(eval("LordOfPlanet " + n + " -fix -rasi " + rankWord[rank]), number(rulerOfSign(e.subs[b][0], rank)));
      EXPECT_EQ(eval("LordOfPlanet " + n + " -fix -nav " + rankWord[rank]), number(rulerOfSign(e.subs[b][4], rank)));
    }
    // The ascendant and midheaven mark cusps themselves and get no house, so the house checks stop
    // here for them.
    if (b == AS || b == MH) continue;
    // The four combinations of counting against the signs (-shod) and centred cusps (-center) are
    // checked against houseOfBody. HouseOccupiedByPlanet2 is the -shod form, and its -center
    // switch comes before the body number rather than after it.
    for (int opposite = 0; opposite < 2; ++opposite)
      for (int centres = 0; centres < 2; ++centres) {
        int8_t house = -1;
        ASSERT_TRUE(houseOfBody(b, &e, house, opposite, centres));
        const std::string words = std::string(opposite ? " -shod" : " -shsd") + (centres ? " -center" : "");
        EXPECT_EQ(eval("HouseOfPlanet " + n + words + " -rasi"), number(house)) << words;
        const std::string occupied = opposite ? "HouseOccupiedByPlanet2 " : "HouseOccupiedByPlanet ";
        EXPECT_EQ(eval(occupied + (centres ? "-center " : "") + n), number(house)) << words;
      }
    // Navamsa houses count whole signs from the ascendant's navamsa sign, and h is that distance,
    // 0 to 11. -shsd answers h+1, and -shod counts the other way, (12-h)%12+1. For h=3 that gives
    // houses 4 and 10; for h=0 both give house 1.
    const int h = normalizeSign(e.subs[b][4] - e.subs[AS][4]);
    EXPECT_EQ(eval("HouseOfPlanet " + n + " -nav -shsd"), number(h + 1));
    EXPECT_EQ(eval("HouseOfPlanet " + n + " -nav -shod"), number((12 - h) % 12 + 1));
  }
}

// Every house from 1 to 12 under every spelling, then the names and third lords of the twelve
// signs and the names of the thirteen subdivisions.
TEST_F(CommandAnswers, HousesCuspsAndLordsOfEveryHouse) {
  const CarteduCiel& e = expected;
  for (int house = 1; house <= 12; ++house) {
    const std::string n = std::to_string(house);
    SCOPED_TRACE("house " + n);
    // same is the cusp index of house n. opposite is its index when houses run against the signs:
    // house 1 gives (13-1)%12 = 0, house 2 gives 11 and house 12 gives 1.
    const int same = house - 1, opposite = (13 - house) % 12;
    // Cusps are kept in radians and the commands answer degrees, so the expectation converts
    // before comparing.
    expectReal("FixLongOfHouse " + n, rad2deg(e.fixhouses[same]));
    expectReal("FixLongOfHouse2 " + n, rad2deg(e.fixhouses[opposite]));
    expectReal("MovLongOfHouse " + n, rad2deg(e.movablehouses[same]));
    expectReal("LongOfHouse " + n + " -mov -shsd -rasi", rad2deg(e.movablehouses[same]));
    expectReal("LongOfHouse " + n + " -fix -shod -rasi", rad2deg(e.fixhouses[opposite]));
    // A rasi sign of a house is the sign of its cusp. A navamsa sign counts whole signs from the
    // ascendant's navamsa sign, forward by same or by opposite.
    EXPECT_EQ(eval("SignOfHouse " + n + " -fix -shsd -rasi"), number(signOfCusp(e.fixhouses[same])));
    EXPECT_EQ(eval("SignOfHouse " + n + " -mov -shod -rasi"), number(signOfCusp(e.movablehouses[opposite])));
    EXPECT_EQ(eval("SignOfHouse " + n + " -fix -shsd -nav"), number(normalizeSign(e.subs[AS][4] + same)));
    EXPECT_EQ(eval("SignOfHouse " + n + " -fix -shod -nav"), number(normalizeSign(e.subs[AS][4] + opposite)));
    // The forms ending in 2 pass true as the direction argument of the engine's lord lookups, i.e.
    // houses counted against the signs.
    EXPECT_EQ(eval("FixLordOfHouse " + n), number(lordOfFixedHouse(house, 0, false, &e)));
    EXPECT_EQ(eval("FixLordOfHouse2 " + n), number(lordOfFixedHouse(house, 0, true, &e)));
    EXPECT_EQ(eval("MovLordOfHouse " + n), number(lordOfMovableHouse(house, 0, false, &e)));
    EXPECT_EQ(eval("MovLordOfHouse2 " + n), number(lordOfMovableHouse(house, 0, true, &e)));
    for (int rank = 0; rank < 3; ++rank) {
      const std::string r = rank == 0 ? "" : rank == 1 ? " -second" : " -third";
      EXPECT_EQ(eval("LordOfHouse " + n + " -mov -shsd -rasi" + r), number(lordOfMovableHouse(house, rank, false, &e)));
      EXPECT_EQ(eval("LordOfHouse " + n + " -fix -shod -rasi" + r), number(lordOfFixedHouse(house, rank, true, &e)));
      // Navamsa lords count from the ascendant's navamsa sign. For -shod the offset 1-house equals
      // opposite modulo 12: house 2 gives -1, which is 11.
      EXPECT_EQ(eval("LordOfHouse " + n + " -fix -shsd -nav" + r),
                number(rulerOfSign(normalizeSign(e.subs[AS][4] + house - 1), rank)));
      EXPECT_EQ(eval("LordOfHouse " + n + " -fix -shod -nav" + r),
                number(rulerOfSign(normalizeSign(e.subs[AS][4] - house + 1), rank)));
    }
    // StrengthOfHouse answers the engine's total divided by 60.
    expectReal("StrengthOfHouse " + n, e.housestrengths[same].atotal / 60);
  }
  for (int sign = 0; sign < 12; ++sign) {
    char name[32];
    loadResourceString(3188 + sign, name, sizeof name);
    // NameOfSign answers the sign's resource text unchanged; -third asks for rank 2 of the ruler.
    EXPECT_EQ(eval("NameOfSign " + std::to_string(sign)), name);
    EXPECT_EQ(eval("LordOfSign " + std::to_string(sign) + " -third"), number(rulerOfSign(sign, 2)));
  }
  for (int sub = 0; sub < 13; ++sub) {
    char name[16];
    subdivisionName(sub, name, sizeof name);
    // NameOfSub answers the engine's subdivisionName text for each of the thirteen subdivisions.
    EXPECT_EQ(eval("NameOfSub " + std::to_string(sub)), name);
  }
}

// Over every ordered pair of bodies: the Hindu aspect in both chart types, the stored friendships
// and a sample of the aspect-quality columns. Then come each body's qualities and strengths, and
// the bindus of every sign.
TEST_F(CommandAnswers, HinduAspectsFriendshipsQualitiesBindusAndStrengths) {
  const CarteduCiel& e = expected;
  for (int a = 0; a < kBodyCount; ++a)
    for (int b = 0; b < kBodyCount; ++b) {
      const std::string pair = std::to_string(a) + " " + std::to_string(b);
      for (int nav = 0; nav < 2; ++nav) {
        const char* chartWord = nav ? " -nav" : " -rasi";
        // The engine's test gets the expected chart in both chart arguments and the default Hindu
        // aspect list, the same list SetUp saved for the run as hindus_aspects.ini.
        EXPECT_EQ(eval("HAspectedBy " + pair + chartWord),
                  number(hinduAspectOnPlanet(a, b, &e, &e, nav, aspects.get(), nullptr) ? 1 : 0))
            << pair << chartWord;
        // HFriendShip answers the stored friendship of the pair, indexed by nav as 0 for -rasi and
        // 1 for -nav.
        EXPECT_EQ(eval("HFriendShip " + pair + chartWord), number(e.planetfriendships[a][b][nav])) << pair;
      }
      // Columns 0, 6, 12 and 18 of the nineteen are sampled for each pair, to keep the pair loop
      // short.
      for (int column = 0; column <= 18; column += 6) {
        // Starts at 99 so that a value the engine left unset shows as a mismatch rather than as a
        // plausible quality.
        int8_t quality = 99;
        combinedAspectQuality(a, b, column, &e, aspects.get(), &quality);
        EXPECT_EQ(eval("HQualityOfAspect " + pair + " " + std::to_string(column)), number(quality)) << pair;
      }
    }
  for (int b = 0; b < kBodyCount; ++b) {
    const std::string n = std::to_string(b);
    // HQualityOfPlanet is checked over all nineteen columns, 0 to 18, for every body.
    for (int reference = 0; reference <= 18; ++reference)
      EXPECT_EQ(eval("HQualityOfPlanet " + n + " " + std::to_string(reference)),
                number(e.planetsqualities[b][reference]));
    // StrengthOfPlanet answers the total as a percentage of the body's minimum shadbala, taken in
    // the same units (times 60). Bodies beyond the strength table answer 0.0 rather than an error,
    // and so does GetKalaBala.
    if (b < kPlanetStrengthCount) {
      const PlanetStrength& s = e.planetstrengths[b];
      expectReal("StrengthOfPlanet " + n, s.atotal * 100 / (minimumShadbala(b) * 60));
      // GetKalaBala is the sum of four time components of the strength.
      expectReal("GetKalaBala " + n, s.ahour + s.athirdday + s.alunation + s.aymdh);
    } else {
      EXPECT_EQ(real("StrengthOfPlanet " + n), 0.0) << n;
      EXPECT_EQ(real("GetKalaBala " + n), 0.0) << n;
    }
  }
  // Twelve signs by the seven ashtaka planets. Each planet has two columns: -br, which is also the
  // default, at planet*2, and -ar at planet*2+1.
  for (int sign = 0; sign < 12; ++sign)
    for (int planet = 0; planet < 7; ++planet) {
      const std::string words = "NumberOfBindus " + std::to_string(sign) + " " + std::to_string(planet);
      EXPECT_EQ(eval(words), number(e.signsbindus[sign][planet * 2]));
      EXPECT_EQ(eval(words + " -br"), number(e.signsbindus[sign][planet * 2]));
      EXPECT_EQ(eval(words + " -ar"), number(e.signsbindus[sign][planet * 2 + 1]));
    }
}

// Each time command's text must be exactly the engine's formatted date or eclipse description. The
// lunar day and the four lords answer as numbers, and the birth moment in the date format with its
// calendar letters.
TEST_F(CommandAnswers, TimeLunationAndEclipses) {
  const CarteduCiel& e = expected;
  const lunation& l = e.lunation;
  const std::pair<const char*, std::string> texts[] = {
      {"SunRiseUT", dateText(e.sunriseset.previoussunrise)},
      {"SunSetUT", dateText(e.sunriseset.sunset)},
      {"FirstNewMoonUT", dateText(l.GetPreviousNewMoon())},
      {"FirstQuarterUT", dateText(l.GetFirstQuarter())},
      {"FullMoonUT", dateText(l.GetFullMoon())},
      {"LastQuarterUT", dateText(l.GetLastQuarter())},
      {"SecondNewMoonUT", dateText(l.GetNextNewMoon())},
      {"IsFirstNewMoonEclipse", eclipseText(l.GetPreviousNewMoonEclipse())},
      {"IsFullMoonEclipse", eclipseText(l.GetFullMoonEclipse())},
      {"IsSecondNewMoonEclipse", eclipseText(l.GetNextNewMoonEclipse())},
      {"MoonDay", number(l.GetMoonDay())},
      {"YearLord", number(e.lords.yearlord)},
      {"MonthLord", number(e.lords.monthlord)},
      {"DayLord", number(e.lords.daylord)},
      {"HourLord", number(e.lords.hourlord)},
      {"BirthDateHourUT", "1999-08-01 10:00:00.00 GD"},
  };
  for (const auto& [command, answer] : texts) EXPECT_EQ(eval(command), answer) << command;
  // The lunar month of 1999-08-01 holds the partial lunar eclipse of July 28
  // and ends with the total solar eclipse of August 11.
  EXPECT_EQ(eval("IsFullMoonEclipse").rfind("Lunar eclipse", 0), 0u);
  EXPECT_EQ(eval("IsSecondNewMoonEclipse").rfind("Solar eclipse", 0), 0u);
  // The mean right-ascension speed and the sidereal time come straight from the chart. The
  // obliquity and the ayanamsa are recomputed from the chart's zero date and birth moment, and the
  // ayanamsa is converted from radians.
  expectReal("MeanRASunSpeed", e.meanrasunspeed);
  expectReal("SiderealTime", e.siderealtime);
  const long double zero = e.zerodate.jdET(), jd = e.birthdatehourut.jdET();
  expectReal("EpsilonAngle", obliquityOfEcliptic(&zero, &jd));
  long double ayanamsa = 0;
  computeAyanamsa(jd, zero, &ayanamsa);
  expectReal("Ayanamsa", rad2deg(ayanamsa));
  // Without a switch the zero date is the chart's. -GLOBAL, in any case, reads the zero date of
  // the options.
  expectReal("ZeroJDET", zero);
  expectReal("ZeroJDET -GLOBAL", options->astro.zeroDate.jdET());
}

// Checks the current horoscope's person, place and house system, the run's option values, and the
// lists of stars and interpretation paragraphs written by SetUp.
TEST_F(CommandAnswers, PersonPlaceOptionsAndList) {
  const Case cases[] = {
      {"Name", "Durand"},
      {"FirstName", "Am\xC3\xA9lie"},  // the characters of "Am\xE9lie", as Tcl holds them
      {"Sex", "F"},
      {"BirthCity", "Paris"},
      {"BirthCounty", "Seine"},
      {"BirthState", "Ile-de-France"},
      {"BirthCountry", "France"},
      {"BirthTZ", "-1"},
      {"TypeOfHouse", "4"},
      {"TypeOfHouse -NAME", "PLACIDUS"},
      {"LongitudeOfBirthPlace -degrees", "  2d20'14.00\" E"},
      {"LatitudeOfBirthPlace", " 48d51'24.00\" N"},
      {"IsCurrentHoroscopeValid", "1"},
      {"GetCurrentHoroscopeNumber", "1"},
      {"GetHoroscopeCount", "1"},
      {"GetPlanetCount", "18"},
      {"GetAstroType", "0"},
      {"isSHSD", "0"},
      {"isHouseCuspCenter", "0"},
      {"GetLang", "US"},
      {"GetHoroscopeDirectory", "/charts/here"},
      {"GetStarsCount", "3"},
      {"NameOfStar 1", "Regulus"},
      {"CommentOfStar 2", "Alpha Virginis"},
      {"IdOfStar 0", "11"},
      {"IdStar2Num 13", "2"},
      {"IdStar2Num 14", "-1"},
      {"nfii", "3"},
      {"nfii 2", "3"},
      {"AstroIdStr2nTxt first", "1"},
      {"AstroIdStr2nTxt third 2", "3"},
      {"AstroIdStr2nTxt First", "-1"},
      {"GetPRDebug", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.script), c.answer) << c.script;
  // The birth longitude is stored in hours, because SetUp divides the degrees by 15. -noformat
  // answers those hours and adding -Degrees answers degrees; -degrees may be given twice, while
  // three times is refused among the failures.
  const long double hours = expected.birthplace.longitude;
  expectReal("LongitudeOfBirthPlace -noformat", hours);
  expectReal("LongitudeOfBirthPlace -NOFORMAT -Degrees", hours * 15);
  expectReal("LatitudeOfBirthPlace -noformat", expected.birthplace.latitude);
  EXPECT_EQ(eval("LongitudeOfBirthPlace -degrees -degrees"), "  2d20'14.00\" E");
}

// Every refusal, word for word as the command builds it, spelling included. The Tcl error result
// and the run's error text must both hold the same message.
TEST_F(CommandAnswers, EveryFailureGivesItsMessage) {
  const Case cases[] = {
      // Word counts.
      {"FixSignOccupiedByPlanet", "***Error*** Usage: FixSignOccupiedByPlanet nplanet "},
      {"MovSignOccupiedByPlanet 1 2", "***Error*** Usage: MovSignOccupiedByPlanet nplanet "},
      {"SignOfPlanet 1 -mov -rasi -x", "***Error*** Usage: SignOfPlanet nplanet -mov|-fix -rasi|-nav "},
      {"SignOfPoint", "***Error*** Usage: SignOfPoint point_longitude_degrees "},
      {"SignOfHouse 1 -fix -shsd -rasi -x", "***Error*** Usage: SignOfHouse nHouse {-mov|-fix} {-shsd|-shod} {-nav|-rasi} "},
      {"NameOfPlanet", "***Error**** Usage: NameOfPlanet nplanet "},
      {"NameOfSub", "***Error**** Usage: NameOfSub nsub "},
      {"NameOfSign 1 2", "***Error*** Usage: NameOfSign nsign "},
      {"HouseOccupiedByPlanet 4 -center", "***Error*** Usage: HouseOccupiedByPlanet [-center] nplanet "},
      {"HouseOccupiedByPlanet2 -center 1 2", "***Error*** Usage: HouseOccupiedByPlanet2 [-center] nplanet "},
      {"HouseOfPlanet", "***Error*** Usage: HouseOfPlanet nplanet [-center] -shsd|-shod -rasi|-nav "},
      {"HouseOfPoint 1 2 3 4 5 6", "***Error*** Usage: HouseOfPoint point_longitude [-center] {-shsd|-shod} {-rasi|-nav} {-fix|-mov} "},
      {"FixLordOfHouse 1 2", "***Error*** Usage: FixLordOfHouse nHouse "},
      {"FixLordOfHouse2", "***Error*** Usage: FixLordOfHouse2 nHouse "},
      {"MovLordOfHouse 1 2", "***Error*** Usage: MovLordOfHouse nHouse "},
      {"MovLordOfHouse2", "***Error*** Usage: MovLordOfHouse2 nHouse "},
      {"LordOfHouse 1 -fix -shsd -rasi -second -x", "***Error*** Usage: LordOfHouse nHouse [-second] -fix|-mov -shod|-shsd -rasi|-nav "},
      {"LordOfPlanet", "***Error*** Usage: LordOfPlanet nPlanet [{-second|third}] {-rasi|-nav} {-mov|-fix}"},
      {"LordOfSign 0 -first -second -third", "***Error*** Usage: LordOfSign nSign [-second]"},
      {"FixLongOfPlanet", "***Error*** Usage: FixLongOfPlanet nPlanet "},
      {"MovLongOfPlanet 1 2", "***Error*** Usage: MovLongOfPlanet nPlanet "},
      {"LongOfPlanet 1 -mov -fix", "***Error*** Usage: LongOfPlanet nPlanet [-mov] "},
      {"SetLongOfPlanet 1", "***Error*** Usage: SetLongOfPlanet nPlanet degrees_longitude [-mov] "},
      {"FixLongOfHouse 1 2", "***Error*** Usage: FixLongOfHouse nHouse "},
      {"FixLongOfHouse2", "***Error*** Usage: FixLongOfHouse2 nHouse "},
      {"MovLongOfHouse 1 2", "***Error*** Usage: MovLongOfHouse nHouse "},
      {"LongOfHouse", "***Error*** Usage: LongOfHouse nHouse -mov|-fix -shsd|-shod -rasi|-nav"},
      {"Name x", "***Error*** Name need no parameter "},
      {"FirstName x", "***Error*** FirtsName need no parameter "},
      {"Sex x", "***Error*** Sex need no parameter "},
      {"AstroIdStr2nTxt", "***Error*** Usage: AstroIdStr2nTxt id_str id_file"},
      {"PutAstroTxt", "***Error*** Usage: PutAstroTxt numberofText [id_file] [-notitle] [-nocomments] [-idstr] [-notxt] "},
      {"PutTxt", "***Error*** Usage: PutTxt [-nonewline] [-noprint] string"},
      {"FixSubOfPlanet 0", "***Error*** Usage: FixSubOfPlanet nSub nPlanet "},
      {"LatOfPlanet 1 -mov -fix", "***Error*** Usage: LatOfPlanet nPlanet {-mov|-fix} "},
      {"PlanetIsRetro", "***Error*** Usage: PlanetIsRetro nPlanet "},
      {"HelioLong", "***Error*** Usage: HelioLong nPlanet {-mov|-fix} "},
      {"HelioLat 2", "***Error***\"HelioLat\": -mov or -fix must be specified."},
      {"HelioLat 2 -mov -fix", "***Error*** Usage: HelioLat nPlanet -mov|fix "},
      {"Ayanamsa 1", "***Error*** Usage: Ayanamsa [jd_et jd_zero_et] "},
      {"Aya2JDET 0.1 2451545 3", "***Error*** Usage: Aya2JDET decimal_radians_ayanamsa_value [jd_zero_et] "},
      {"ZeroJDET a b", "***Error*** Usage ZeroJDET [-global] "},
      {"TypeOfHouse -names", "***Error*** Usage: TypeOfHouse [-name] "},
      {"SunRiseUT 1", "***Error*** SunRiseUT need no paramaters "},
      {"SunSetUT 1", "***Error*** SunSetUT need no paramaters "},
      {"DateUT2JD -ET", "***Error*** Usage: DateUT2JD [-ET] MM/DD/YYYY HHhMM'SS\" "},
      {"StrengthOfPlanet 1 2", "***Error*** Usage: StrengthOfPlanet nPlanet "},
      {"StrengthOfHouse", "***Error*** Usage: StrengthOfHouse nHouse "},
      {"FirstNewMoonUT 1", "***Error*** FirstNewMoonUT need no paramaters "},
      {"IsFirstNewMoonEclipse 1", "***Error*** IsFirstNewMoonEclipse need no paramaters "},
      {"FirstQuarterUT 1", "***Error*** FirstQuarterUT need no paramaters "},
      {"FullMoonUT 1", "***Error*** FullMoonUT need no paramater "},
      {"IsFullMoonEclipse 1", "***Error*** IsFullMoonEclipse need no paramaters "},
      {"LastQuarterUT 1", "***Error***  LastQuarterUT need no paramaters "},
      {"SecondNewMoonUT 1", "***Error*** SecondNewMoonUT need no paramaters "},
      {"IsSecondNewMoonEclipse 1", "***Error*** IsSecondNewMoonEclipse need no paramaters "},
      {"MoonDay 1", "***Error*** MoonDay need no paramaters "},
      {"YearLord 1", "***Error*** YearLord need no paramaters "},
      {"MonthLord 1", "***Error*** MonthLord need no paramaters "},
      {"DayLord 1", "***Error*** DayLord need no paramaters "},
      {"HourLord 1", "***Error*** HourLord need no paramaters "},
      {"ToZ360", "*** Error *** Usage: ToZ360 number "},
      {"FormatSignLongitude 1 2", "*** Error *** Usage: FormatSignLongitude longitude_degrees "},
      {"HAspectedBy 1 x -rasi", "*** Error *** Usage: HAspectedBy np_aspected np_aspecting -rasi|-nav"},
      {"HFriendShip 1", "*** Error *** Usage: HFriendShip np_aspected np_aspecting -rasi|-nav "},
      {"SetPRDebug -maybe", "Usage: SetPRDebug [-on] [-off] "},
      {"GetPRDebug 1", "*** Error *** GetPRDebug needs no parameters "},
      {"NumberOfBindus 0 0 -BR -AR", "Usage: NumberOfBindus nsign nasthaka [-BR] | [-AR] "},
      {"StarConjunctionWith 0", "Usage: StarConjunctionWith nplanet degree_orbe "},
      {"HQualityOfPlanet 1 x", "*** Error *** Usage: HQualityOfPlanet n_planet n_crosschecking "},
      {"LongitudeOfBirthPlace -degrees -degrees -degrees", "*** Error *** Usage: LongitudeOfBirthPlace [-degrees] [-noformat] "},
      {"LatitudeOfBirthPlace -noformat -noformat", "*** Error *** Usage: LatitudeOfBirthPlace [-noformat] "},
      {"D2R", "*** Error *** Usage: D2R number "},
      {"R2D 1 2", "*** Error *** Usage: R2D number "},
      {"MeanRASunSpeed 1", "*** Error *** Usage: MeanRASunSpeed"},
      {"BirthDateHourUT 1", "*** Error *** BirthDateHourUT needs no parameters "},
      {"SiderealTime a -place_longitude", "*** Error *** Usage: SiderealTime [MM/DD/YYYY at HHhMM'SS\" -place_longitude HHhMM'SS\" E/W] "},
      {"PrimaryDirection 1", "*** Error *** Usage: PrimaryDirection longitudeA_rads latitudeA_rads longitudeB_rads latitudeB_rads place_latitude_rads sidereal_time_rads epsilon_rads mean_sun_ra_speed_rads"},
      {"IsCurrentHoroscopeValid 1", "*** Error *** IsCurrentHoroscopeValid: needs no arguments "},
      {"GetCurrentHoroscopeNumber 1", "*** Error *** GetCurrentHoroscopeNumber: needs no arguments "},
      {"HQualityOfAspect 1 2", "*** Error *** Usage: HQualityOfAspect np_aspected np_aspecting n_crosschecking "},
      {"AltitudeAzimuthOfPlanet", "***Error*** Usage: AltitudeAzimuthOfPlanet nplanet [-Altitude | -Azimuth]"},
      {"nfii 1 2", "*** Error *** Usage: nfii [id_file] "},
      {"BirthCounty 1", "***Error*** BirthCounty need no parameter "},
      {"BirthCity 1", "***Error*** BirthCity need no parameter "},
      {"BirthTZ 1", "***Error*** BirthTZ need no parameter "},
      {"BirthState 1", "***Error*** BirthState need no parameter "},
      {"BirthCountry 1", "***Error*** BirthCountry need no parameter "},
      {"GetHoroscopeCount 1", "***Error*** GetHoroscopeCount need no parameter "},
      {"GetAstroType 1", "***Error*** GetAstroType need no parameter "},
      {"isSHSD 1", "***Error*** isSHSD need no parameter "},
      {"isHouseCuspCenter 1", "***Error*** isHouseCuspCenter need no parameter "},
      {"GetStarsCount 1", "***Error*** GetStarsCount need no parameter "},
      {"NameOfStar", "***Error*** Usage: NameOfStar nstar "},
      {"CommentOfStar 0 1", "***Error*** Usage: CommentOfStar nstar "},
      {"IdStar2Num", "***Error*** Usage: IdStar2Num idstar "},
      {"IdOfStar 0 1", "***Error*** Usage: IdOfStar nstar "},
      {"GetLang 1", "***Error*** Usage: GetLang "},
      {"GetKalaBala", "***Error*** Usage: GetKalaBala nplanet "},
      {"GetPlanetCount 1", "***Error*** GetPlanetCount need no parameter "},
      {"JD2UTDate 1", "***Error*** Usage: JD2UTDate jd_decimal_value -ET|-UT "},
      {"RemoveHoroscope 1 2", "***Error*** Usage: RemoveHoroscope [position from 1]"},
      {"GetHoroscopeDirectory 1", "***Error**** Usage: GetHoroscopeDirectory need no parameter "},
      // Words that are not numbers.
      {"FixSignOccupiedByPlanet x", "***Error*** : must by a number "},
      {"SignOfPlanet 1.5 -fix -rasi", "***Error*** SignOfPlanet: nplanet must by a number "},
      {"SignOfPoint NaN", "***Error*** SignOfPoint: point_longitude must by a number "},
      {"SignOfHouse x -fix -rasi -shsd", "***Error*** SignOfHouse: argument must by a number "},
      {"FixLongOfHouse2 x", "***Error*** : FixLongOfHouse2 argument must by a number "},
      {"HouseOfPoint abc -fix -rasi -shsd", "***Error*** HouseOfPoint: must by a number "},
      {"FixLordOfHouse2 x", "***Error*** : first argument must by a number "},
      {"LordOfSign x", "***Error*** LordOfSign: first argument must by a number "},
      {"SetLongOfPlanet 1 x -mov", "***Error*** SetLongOfPlanet: secong argument must by a double "},
      {"PutAstroTxt x", "***Error*** : first must by a number of paragraph "},
      {"FixSubOfPlanet 0 x", "***Error*** : second argument must by a number "},
      {"HelioLong x -mov", "*** Error HelioLong *** first argument must by a number "},
      {"Aya2JDET x", "***Error*** Usage: Aya2JDET cannot get double from first parameter "},
      {"Aya2JDET 0.1 x", "***Error*** Usage: Aya2JDET cannot get double from second parameter "},
      {"Ayanamsa 1 x", "***Error*** Usage: Ayanamsa [jd_et jd_zero_et]"},
      {"ToZ360 x", "*** Error ToZ360 *** cannot get double "},
      {"StrengthOfPlanet x", "***Error*** : first argument must by a number "},
      {"StarConjunctionWith 1 x", "Error: StarConjunctionWith: second argument orbe must be a decimal number "},
      {"D2R x", "*** Error D2R *** cannot get double "},
      {"R2D x", "*** Error R2D *** cannot get double "},
      {"PrimaryDirection 0 0 0 0 0 0 x 0", "*** Error *** PrimaryDirection: cannot get double epsilon_rads "},
      {"AltitudeAzimuthOfPlanet x", "***Error AltitudeAzimuthOfPlanet*** first argument must by a number "},
      {"nfii x", "*** Error *** nfii: if present, first argument must be a number "},
      {"NameOfStar x", "***Error*** : NameOfStar must by a number "},
      {"IdStar2Num x", "***Error*** : IdStar2Num idstar must by a number "},
      {"GetKalaBala x", "***Error GetKalaBala*** first argument must by a number "},
      {"JD2UTDate x -UT", "*** Error JD2UTDate *** errror parsing jd first argument "},
      {"RemoveHoroscope x", "*** Error RemoveHoroscope *** error parsing position argument "},
      // Out of range.
      {"MovSignOccupiedByPlanet 18", "***Error*** : bad number of planet "},
      {"SignOfPoint 360", "***Error*** SignOfPoint: point_longitude must by in [0, 360[ "},
      {"SignOfPoint Inf", "***Error*** SignOfPoint: point_longitude must by in [0, 360[ "},
      {"SignOfHouse 13 -fix -rasi -shsd", "***Error*** SignOfHouse:  bad number of house "},
      {"FixLongOfHouse 0", "***Error*** : FixLongOfHouse bad number of house "},
      {"LongOfHouse 13 -fix -shsd -rasi", "***Error*** LongOfHouse:  bad number of house "},
      {"NameOfSub 13", "***Error*** : bad number of sub "},
      {"NameOfSign 12", "***Error*** : bad number of planet "},
      {"HouseOccupiedByPlanet 7", "***Error*** : bad number of planet "},
      {"HouseOfPlanet 8 -rasi -shsd", "***Error*** HouseOfPlanet: bad number of planet "},
      {"LordOfHouse 0 -fix -rasi -shsd", "***Error*** LordOfHouse: bad number of house "},
      {"LordOfSign 12", "***Error*** LordOfSign: bad number of sign must be between 0 and 11 "},
      {"LordOfPlanet -1 -fix -rasi", "***Error*** LordOfPlanet: bad number of planet"},
      {"LongOfPlanet 18 -fix", "***Error*** LongOfPlanet: bad number of planet "},
      {"SetLongOfPlanet 18 0 -fix", "***Error*** SetLongOfPlanet: bad number of planet "},
      {"PutAstroTxt 0", "***Error*** : first text paragraph number must start at 1. "},
      {"FixSubOfPlanet 13 0", "***Error*** : first argument is out of range "},
      {"FixSubOfPlanet 0 18", "***Error*** : second argument is out of range "},
      {"LatOfPlanet 18 -fix", "***Error*** : LatOfPlanet bad number of planet "},
      {"HelioLong 18 -mov", "*** Error HelioLong *** bad number of planet "},
      {"StrengthOfHouse 0", "***Error*** : bad number of planet "},
      {"HAspectedBy 18 0 -rasi", "*** Error *** Bad number of planet "},
      {"HFriendShip 0 18 -nav", "*** Error HFriendShip *** Bad number of planet "},
      {"NumberOfBindus 12 0", "Error: NumberOfBindus: first argument nsign must be from 0 to 11 "},
      {"NumberOfBindus 0 7", "Error: NumberOfBindus: second argument nashtaka must be from 0 to 6, Sun to Saturn "},
      {"StarConjunctionWith 18 1", "Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 "},
      {"HQualityOfPlanet 18 0", "*** Error *** HQualityOfPlanet: Bad number of planet as first argument "},
      {"HQualityOfPlanet 0 19", "*** Error *** HQualityOfPlanet: Bad number of crosschecking as second argument "},
      {"HQualityOfAspect 18 0 0", "*** Error *** HQualityOfAspect: first argument out of range "},
      {"HQualityOfAspect 0 18 0", "*** Error *** HQualityOfAspect: second argument out of range "},
      {"HQualityOfAspect 0 0 19", "*** Error *** HQualityOfAspect: third argument out of range "},
      {"PrimaryDirection 6.283185307179586 0 0 0 0 0 0.4 0", "*** Error *** PrimaryDirection: longitudeA must by between [0, 2Pi[ "},
      {"PrimaryDirection 0 0 0 0 0 0 0 0", "*** Error *** PrimaryDirection: epsilon_rads must be as a mininum between ]0, Pi/2[ "},
      {"PrimaryDirection 0 2 0 0 0 0 0.4 0", "*** Error *** PrimaryDirection: latitudeA must be between ]-pi/2, pi/2[ "},
      {"AltitudeAzimuthOfPlanet 18", "***Error AltitudeAzimuthOfPlanet*** : bad number of planet "},
      {"AltitudeAzimuthOfPlanet x -up", "***Error AltitudeAzimuthOfPlanet*** if present, third argument must be -Altitude or -Azimuth "},
      {"NameOfStar -1", "***Error*** : NameOfStar cannot read record, out of range "},
      {"CommentOfStar 3", "***Error*** : CommentOfStar cannot read record, out of range "},
      {"IdOfStar 3", "***Error*** : IdOfStar cannot read record, out of range "},
      {"GetKalaBala 18", "***Error GetKalaBala*** : bad number of planet "},
      {"RemoveHoroscope 0", "*** Error RemoveHoroscope *** error position cannot be zero "},
      // Switch words.
      {"SignOfPlanet 0 -mov -nav", "***Error***\"SignOfPlanet\": -nav and -mov not supported."},
      {"SignOfPlanet 0 -center", "***Error***\"SignOfPlanet\": bad argument -center"},
      {"SignOfPlanet 0 -fix", "***Error***\"SignOfPlanet\": -rasi or -nav must be specified."},
      {"SignOfHouse 1 -fix -rasi", "***Error***\"SignOfHouse\": -shsd or -shod must be specified."},
      {"LongOfHouse 1 -fix -shsd -nav", "***Error*** LongOfHouse:  cannot get the longitude of house for navamsa horoscope "},
      {"LongOfHouse 1 -mov -shsd -nav", "***Error***\"LongOfHouse\": -nav and -mov not supported."},
      {"LordOfSign 0 -first -second", "***Error***\"LordOfSign\": only one option -first -second -third can be given."},
      {"HouseOfPoint 1 -mov -fix -rasi -shsd", "***Error***\"HouseOfPoint\": -mov and -fix cannot be both specified."},
      {"HouseOfPlanet 0 -rasi -nav -shsd", "***Error***\"HouseOfPlanet\": -rasi and -nav cannot be both specified."},
      {"HouseOfPlanet 0 -rasi -shsd -shod", "***Error***\"HouseOfPlanet\": -shsd and -shod cannot be both specified."},
      {"HouseOfPoint 10 -fix -nav -shsd -center", "***Error***\"HouseOfPoint\": -center and -nav cannot be both specified."},
      {"HAspectedBy 0 1", "***Error***\"HAspectedBy\": -rasi or -nav must be specified."},
      {"NumberOfBindus 99 99 -XX", "Error: NumberOfBindus: third argument must be -BR or -AR "},
      {"ZeroJDET -local", "*** ZeroJDET error *** last string parameter must by \"-global\" if present "},
      {"JD2UTDate 2451545 -TT", "*** Error JD2UTDate *** errror parsing second argument "},
      // The commands' own failures.
      {"DateUT2JD -et 2000-01-01 12:00:00", "***Error*** DateUT2JD can't get date "},
      {"EpsilonAngle -date_ref 2000-01-01 -date 2000-01-01", "*** Error *** EpsilonAngle first date is not valid "},
      {"EpsilonAngle -date 2000-01-01", "*** Error *** EpsilonAngle missing ref date "},
      {"EpsilonAngle x", "*** Error *** EpsilonAngle missing first date "},
      {"EpsilonAngle -date 2000-13-01 -date_ref 2000-01-01", "*** Error *** EpsilonAngle first date is not valid "},
      {"EpsilonAngle -date 2000-01-01 -date_ref 2000-01-01 99", "*** Error *** EpsilonAngle ref date is not valid "},
      {"SiderealTime 2000-01-01 12:00:00 x", "*** Error *** SiderealTime cannot find -place_longitude option. "},
      {"SiderealTime 2000-01-01 -place_longitude zz", "*** Error *** SiderealTime invalid argument after -place_longitude "},
      {"SiderealTime 2000-41-01 -place_longitude 2h", "*** Error *** SiderealTime cannot find date/hour from string "},
      {"SiderealTime 2000-01-01 -place_longitude 2", "*** Error *** SiderealTime cannot get radians value of place longitude"},
      {"nfii 7", "*** Error *** nfii: cannot find file "},
      {"Aya2JDET 4", "***Error*** Aya2JDET: cannot compute year from ayanamsa value "},
  };
  for (const Case& c : cases) {
    // A fresh error text for each case, so errors() holds this case's message only.
    errorText = std::make_unique<TMemFTxt>(1000, 500);
    EXPECT_EQ(eval(c.script), std::string("ERROR: ") + c.answer) << c.script;
    EXPECT_EQ(errors(), c.answer) << c.script;
  }
}

// Integer words are read whole: a word beyond the 32-bit range never wraps
// into a valid number (-4294967295 would be the Moon, 4294967297 the first
// house), it gets the command's number message before any lookup; the two
// 32-bit bounds are numbers, which the commands' ranges then judge.
TEST_F(CommandAnswers, IntegerWordsBeyond32BitsAreNoNumbers) {
  struct Row {
    const char* script;     // % stands for the word
    const char* notNumber;  // the command's number message
    const char* atBounds;   // what 2147483647 and -2147483648 give; null: anything else
    bool failsAtBounds;     // atBounds is a failure message
  };
  // One row for each command that reads an integer word. Every word beyond 32 bits must give the
  // row's not-a-number message, while the two bounds are read as numbers and then judged by the
  // command's own range.
  const Row rows[] = {
      {"NameOfPlanet %", "***Error*** : must by a number ", "***Error*** : bad number of planet ", true},
      {"LongOfPlanet % -mov", "***Error*** LongOfPlanet: argument must by a number ",
       "***Error*** LongOfPlanet: bad number of planet ", true},
      {"MovLongOfHouse %", "***Error*** : argument must by a number ", "***Error*** : bad number of house ", true},
      {"NameOfSign %", "***Error*** : must by a number ", "***Error*** : bad number of planet ", true},
      {"NameOfSub %", "***Error*** : must by a number ", "***Error*** : bad number of sub ", true},
      {"HouseOccupiedByPlanet %", "***Error*** : must by a number ", "***Error*** : bad number of planet ", true},
      {"SignOfHouse % -fix -rasi -shsd", "***Error*** SignOfHouse: argument must by a number ",
       "***Error*** SignOfHouse:  bad number of house ", true},
      {"LordOfSign %", "***Error*** LordOfSign: first argument must by a number ",
       "***Error*** LordOfSign: bad number of sign must be between 0 and 11 ", true},
      {"LordOfPlanet % -fix -rasi", "***Error*** LordOfPlanet: first argument must by a number ",
       "***Error*** LordOfPlanet: bad number of planet", true},
      {"FixSubOfPlanet % 0", "***Error*** : first argument must by a number ",
       "***Error*** : first argument is out of range ", true},
      {"FixSubOfPlanet 0 %", "***Error*** : second argument must by a number ",
       "***Error*** : second argument is out of range ", true},
      {"StrengthOfHouse %", "***Error*** : first argument must by a number ", "***Error*** : bad number of planet ",
       true},
      {"NumberOfBindus % 0", "Error: NumberOfBindus: first argument nsign must be from 0 to 11 ",
       "Error: NumberOfBindus: first argument nsign must be from 0 to 11 ", true},
      {"StarConjunctionWith % 1", "Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 ",
       "Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 ", true},
      {"HQualityOfPlanet % 0", "*** Error *** Usage: HQualityOfPlanet n_planet n_crosschecking ",
       "*** Error *** HQualityOfPlanet: Bad number of planet as first argument ", true},
      {"HQualityOfAspect 0 0 %", "*** Error *** Usage: HQualityOfAspect np_aspected np_aspecting n_crosschecking ",
       "*** Error *** HQualityOfAspect: third argument out of range ", true},
      {"HFriendShip % 0 -nav", "*** Error *** Usage: HFriendShip np_aspected np_aspecting -rasi|-nav ",
       "*** Error HFriendShip *** Bad number of planet ", true},
      {"AltitudeAzimuthOfPlanet %", "***Error AltitudeAzimuthOfPlanet*** first argument must by a number ",
       "***Error AltitudeAzimuthOfPlanet*** : bad number of planet ", true},
      {"GetKalaBala %", "***Error GetKalaBala*** first argument must by a number ",
       "***Error GetKalaBala*** : bad number of planet ", true},
      {"NameOfStar %", "***Error*** : NameOfStar must by a number ",
       "***Error*** : NameOfStar cannot read record, out of range ", true},
      {"nfii %", "*** Error *** nfii: if present, first argument must be a number ", "*** Error *** nfii: cannot find file ",
       true},
      {"IdStar2Num %", "***Error*** : IdStar2Num idstar must by a number ", "-1", false},
      {"RemoveHoroscope %", "*** Error RemoveHoroscope *** error parsing position argument ", "", false},
      {"AstroIdStr2nTxt first %", "***Error*** AstroIdStr2nTxt cannot get interpretation file number", nullptr, true},
      {"PutAstroTxt %", "***Error*** : first must by a number of paragraph ", nullptr, true},
  };
  // The two ends of the 32-bit range, which must be read as numbers.
  const char* const bounds[] = {"2147483647", "-2147483648"};
  // Just past each end, two values that wrapping would turn into 1, a real written with an
  // exponent, and 2 to the 63rd, which is beyond even 64 bits. None of these may be read as an
  // integer.
  const char* const beyond[] = {"2147483648",  "-2147483649", "4294967297", "-4294967295",
                                "1e30",        "9223372036854775808"};
  // Puts the word in place of the row's first %.
  auto with = [](const char* script, const char* word) {
    std::string text = script;
    return text.replace(text.find('%'), 1, word);
  };
  for (const Row& row : rows) {
    for (const char* word : beyond) {
      const std::string script = with(row.script, word);
      errorText = std::make_unique<TMemFTxt>(1000, 500);
      // The Tcl result and the fresh error text must both carry the command's number message.
      EXPECT_EQ(eval(script), std::string("ERROR: ") + row.notNumber) << script;
      EXPECT_EQ(errors(), row.notNumber) << script;
    }
    for (const char* word : bounds) {
      const std::string script = with(row.script, word);
      const std::string answer = eval(script);
      // A null atBounds only requires that the bound was accepted as a number; what the command
      // then answers is not pinned. failsAtBounds false covers commands that answer plainly at the
      // bounds: -1 for an unknown star id, nothing for a removal beyond the list.
      if (row.atBounds) {
        EXPECT_EQ(answer, (row.failsAtBounds ? "ERROR: " : "") + std::string(row.atBounds)) << script;
      } else {
        EXPECT_NE(answer, std::string("ERROR: ") + row.notNumber) << script;
      }
    }
  }
  // The words the wrap turned into valid numbers.
  EXPECT_EQ(eval("NameOfPlanet -4294967295"), "ERROR: ***Error*** : must by a number ");
  // -4294967286 plus 2 to the 32nd is 10, which would be a valid house.
  EXPECT_EQ(eval("MovLongOfHouse -4294967286"), "ERROR: ***Error*** : argument must by a number ");
  // A word in range still answers, so the refusals above do not come from a command that refuses
  // everything.
  EXPECT_EQ(eval("NameOfPlanet 1"), "Moon");
}

// After the only chart is removed, every command flagged needsChart in the command table fails
// with the no-chart message before its words are read. A word that is no number would otherwise
// give a usage or number message. Commands that need no chart keep answering.
TEST_F(CommandAnswers, WithoutCurrentHoroscopeTheChartCommandsFailFirst) {
  // The removal without a position takes the last chart, here SetUp's only one.
  ASSERT_EQ(eval("RemoveHoroscope"), "");
  ASSERT_EQ(eval("IsCurrentHoroscopeValid"), "0");
  int chartCommands = 0;
  for (const ScriptCommand& row : scriptCommands()) {
    if (!row.needsChart) continue;
    ++chartCommands;
    EXPECT_EQ(eval(std::string(row.name) + " not even a number"), kNoChart) << row.name;
  }
  // Guards against a table in which no command is flagged, which would pass the loop vacuously.
  EXPECT_GT(chartCommands, 0);
  const Case cases[] = {
      {"Ayanamsa", kNoChart},
      {"ZeroJDET", kNoChart},
      {"EpsilonAngle", kNoChart},
      {"SiderealTime", kNoChart},
      {"GetCurrentHoroscopeNumber", "0"},
      {"GetHoroscopeCount", "0"},
      {"SignOfPoint 359.99", "11"},
      {"NameOfPlanet 14", "Fortun"},
      {"LordOfSign 0", "4"},
      {"RemoveHoroscope", "ERROR: *** Error RemoveHoroscope *** empty horoscope list "},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.script), c.answer) << c.script;
  // -global reads the zero date of the options and needs no chart.
  EXPECT_NE(eval("ZeroJDET -global"), kNoChart);
}

// Longitudes just under a sign's end: the seconds stop at 59.99 instead of rounding up to 60.00,
// which would read as the next sign's 0 degrees. For example, 359.9999999 stays in Pisces, sign
// 11.
TEST_F(CommandAnswers, PositionAHairBelowTheEndOfASign) {
  // The text gives the sign that SignOfPoint answers, at its last second.
  const struct {
    const char* longitude;
    const char* sign;
    const char* text;
  } cases[] = {
      {"359.9999999", "11", "  29d59'59.99\" Pisces"},
      {"29.9999999", "0", "  29d59'59.99\" Aries"},
      {"119.999999", "3", "  29d59'59.99\" Cancer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eval(std::string("FormatSignLongitude ") + c.longitude), c.text) << c.longitude;
    EXPECT_EQ(eval(std::string("SignOfPoint ") + c.longitude), c.sign) << c.longitude;
  }
}

// Answers stated for single values. 395.5 reduces by 360 to 35.5, which is 5d30' in Taurus.
// SetPRDebug without a switch turns debug over, so the rows run on, on, off, on, off.
TEST_F(CommandAnswers, DocumentedCases) {
  const Case cases[] = {
      {"JD2UTDate 2451545.0 -UT", "2000-01-01 12:00:00.00 GD"},
      {"FormatSignLongitude 45.5", "  15d30'00.00\" Taurus"},
      {"FormatSignLongitude 0", "   0d00'00.00\" Aries"},
      {"FormatSignLongitude 395.5", "   5d30'00.00\" Taurus"},
      // A huge finite value is a number like any other: the double 1e300 is a
      // whole multiple of 360, so it reduces to 0 degrees.
      {"FormatSignLongitude 1e300", "   0d00'00.00\" Aries"},
      {"ToZ360 -30", "330.0"},
      {"ToZ360 720", "0.0"},
      {"LordOfSign 0", "4"},
      {"LordOfSign 0 -second", "13"},
      {"LordOfSign 1 -second", "-1"},
      {"LordOfSign 10 -third", "10"},
      {"NameOfPlanet 14", "Fortun"},
      {"NameOfSign 9", "Capricorn"},
      {"SignOfPoint 359.99", "11"},
      {"Ayanamsa 2451545 2451545", "0.0"},
      {"StarConjunctionWith 0 0", "-1"},
      {"PrimaryDirection 1 0.1 1 0.1 0.5 2 0.4 0.01", "0.0"},
      {"HouseOccupiedByPlanet -CENTER 4", nullptr},
      {"SetPRDebug -on", "1"},
      {"GetPRDebug", "1"},
      {"SetPRDebug", "0"},
      {"SetPRDebug", "1"},
      {"SetPRDebug -OFF", "0"},
  };
  // A null answer is checked below against another spelling instead.
  for (const Case& c : cases) {
    if (c.answer) {
      EXPECT_EQ(eval(c.script), c.answer) << c.script;
    }
  }
  // 395.5 and 35.5 must format alike, since the reduction by 360 comes first.
  EXPECT_EQ(eval("FormatSignLongitude 35.5"), eval("FormatSignLongitude 395.5"));
  // The -CENTER answer depends on the chart, so it is compared with the lower-case spelling.
  EXPECT_EQ(eval("HouseOccupiedByPlanet -CENTER 4"), eval("HouseOccupiedByPlanet -center 4"));
  EXPECT_EQ(eval("SignOfPlanet 0 -fix -rasi"), eval("FixSignOccupiedByPlanet 0"));
  // House 1 takes cusp 0 both ways, since against(1) is 0. House 2 counted against the signs takes
  // cusp index 11, which is house 12's own cusp.
  EXPECT_EQ(eval("FixLongOfHouse 1"), eval("FixLongOfHouse2 1"));
  EXPECT_EQ(eval("FixLongOfHouse2 2"), eval("FixLongOfHouse 12"));
  // D2R of 180 gives pi and R2D of pi gives 180, both to the double.
  expectReal("D2R 180", getPi());
  expectReal("R2D 3.141592653589793", 180);
  // A noon UT date converts to Julian day 2451545.0. -ET applies the same UT-to-ET difference that
  // mydatehour applies.
  expectReal("DateUT2JD 2000-01-01 12:00:00", 2451545.0L);
  mydatehour noon;
  noon.setJDUT(2451545.0L);
  expectReal("DateUT2JD -ET 2000-01-01 12:00:00", noon.jdET());
  // JD2UTDate takes -et in lower case and turns the ET day back into the same UT moment.
  EXPECT_EQ(eval("JD2UTDate [DateUT2JD -ET 2000-01-01 12:00:00] -et"), "2000-01-01 12:00:00.00 GD");
  const long double epoch = noon.jdET();
  // With equal dates the command must answer the engine's obliquity for that ET moment, used as
  // both date and reference.
  expectReal("EpsilonAngle -date 2000-01-01 12:00:00 -date_ref 2000-01-01 12:00:00", obliquityOfEcliptic(&epoch, &epoch));
  // 30 degrees east is pi/6 radians, the longitude that localSiderealTime takes along with the UT
  // day.
  expectReal("SiderealTime 2000-01-01 12:00:00 -place_longitude 30d E", localSiderealTime(2451545.0L, getPi() / 6));
  // Aya2JDET finds back the day of an ayanamsa.
  const double zero = options->astro.zeroDate.jdET();
  long double ayanamsa = 0;
  computeAyanamsa(2451545.0L, zero, &ayanamsa);
  char value[64];
  std::snprintf(value, sizeof value, "Aya2JDET %.17g", static_cast<double>(ayanamsa));
  EXPECT_NEAR(real(value), 2451545.0, 1e-3);
  // StarConjunctionWith: the nearest star of the list within the orb.
  const std::string star = eval("StarConjunctionWith 0 180");
  EXPECT_TRUE(star == "11" || star == "12" || star == "13") << star;
  // The output holds one such line for each of the two calls that switched debug on.
  EXPECT_EQ(output(), "Debug is on\nDebug is on\n");
  long double arc = 0;
  // The word order differs from the engine call: the command's fifth and sixth words, 0.8 and 3,
  // are the engine's sixth and fifth arguments.
  ASSERT_TRUE(primaryDirectionArc(1, 0.1L, 2, -0.1L, 3, 0.8L, 0.409L, 0.0172L, &arc));
  expectReal("PrimaryDirection 1 0.1 2 -0.1 0.8 3 0.409 0.0172", arc);
}

// The run's star list is dropped. StarConjunctionWith still answers -1 and writes one warning to
// both the output and the error text, while the other star commands refuse.
TEST_F(CommandAnswers, WithoutStarsTheStarCommandsSaySo) {
  scriptContext().stars.reset();
  freshTexts();
  const char* warning =
      "*** Warning StarConjunctionWith ***  cannot find stars cunjunctions. Check stars file path please.\n";
  EXPECT_EQ(eval("StarConjunctionWith 0 10"), "-1");
  EXPECT_EQ(output(), warning);
  EXPECT_EQ(errors(), warning);
  const Case cases[] = {
      {"GetStarsCount", "ERROR: ***Error*** : GetStarsCount Stars file not loaded in memory "},
      {"NameOfStar 0", "ERROR: ***Error*** : NameOfStar Stars file not loaded in memory "},
      {"CommentOfStar 0", "ERROR: ***Error*** : CommentOfStar Stars file not loaded in memory "},
      {"IdOfStar 0", "ERROR: ***Error*** : IdOfStar Stars file not loaded in memory "},
      {"IdStar2Num 11", "ERROR: ***Error*** : IdStar2Num Stars file not loaded in memory "},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.script), c.answer) << c.script;
}

// The first cusp as a boundary. A point on it is in house 1 counted with the signs. Counted
// against the signs, 0.01 past it lies in house 12 and 0.01 before it in house 1.
TEST_F(CommandAnswers, HouseOfPointAtTheFirstCusp) {
  // The cusp's longitude as the script can write it: the double at or just
  // above the chart's value.
  const long double cusp = rad2deg(expected.fixhouses[0]);
  double at = static_cast<double>(cusp);
  // The long double cusp may round down to a double just below it, which would put the point in
  // the previous house. Stepping up once puts it on the cusp or just past it.
  if (at < cusp) at = std::nextafter(at, 1e9);
  char word[64];
  // %.17g prints the double so that Tcl reads back exactly the same value.
  std::snprintf(word, sizeof word, "%.17g", at);
  EXPECT_EQ(eval(std::string("HouseOfPoint ") + word + " -fix -rasi -shsd"), "1");
  std::snprintf(word, sizeof word, "%.17g", at + 0.01);
  EXPECT_EQ(eval(std::string("HouseOfPoint ") + word + " -fix -rasi -shod"), "12");
  std::snprintf(word, sizeof word, "%.17g", at - 0.01);
  EXPECT_EQ(eval(std::string("HouseOfPoint ") + word + " -fix -rasi -shod"), "1");
  // The navamsa houses count whole signs from the ascendant's navamsa sign.
  const int nav = expected.subs[AS][4];
  // 5 degrees into the ascendant's navamsa sign is house 1. 35 degrees lies in the next sign,
  // which is house 12 when counted against the signs.
  EXPECT_EQ(eval("HouseOfPoint " + std::to_string(nav * 30 + 5) + " -fix -nav -shsd"), "1");
  EXPECT_EQ(eval("HouseOfPoint " + std::to_string(nav * 30 + 35) + " -fix -nav -shod"), "12");
}

// Checks ComputeHoroscope's word checks, the name limit, the sex letters and the blanking of
// control characters. Each successful call appends a chart, makes it current and answers its
// number, so the answers here run 2 to 8.
TEST_F(CommandAnswers, ComputeHoroscopeOptions) {
  const std::string base = "ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 30d -place_latitude 10d -name";
  struct Row {
    std::string script;
    std::string answer;
  };
  const std::string usage =
      "ERROR: *** Error *** Usage: ComputeHoroscope \n -datehourUT YYYY-MM-DD HH:MM:SS \"\n"
      " -place_longitude HH h MM ' SS \" E/W\n -place_latitude  DD d MM ' SS \" N/S\n -name name_string \n"
      " [-first_name first_name_string] \n [-sex M/F/N]\n [-city_name city_name_string] \n"
      " [-county_name county_name_string] \n [-state_name state_name_string] \n"
      " [-country_name country_name_string] ";
  const std::string p = "ERROR: *** Error *** ComputeHoroscope: ";
  const Row rows[] = {
      {base, usage},  // 7 words
      {base + " " + std::string(499, 'x'), p + "string too long "},
      // Option words alone cannot push a value's start past the work area.
      {"ComputeHoroscope " + std::string(497, 'x') + " -name -sex -sex -sex -sex -sex -sex", p + "string too long "},
      {"ComputeHoroscope -place_longitude 30d -place_latitude 10d -name a b c d", p + "cannot find date and hour "},
      {"ComputeHoroscope -datehourUT 2000-01-01 -place_latitude 10d -name a b c", p + "cannot find longitude of birth place "},
      {"ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 1d -name a b c", p + "cannot find latitude of birth place "},
      {"ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 1d -place_latitude 1d a b", p + "cannot find name of the person "},
      {"ComputeHoroscope -datehourUT 2000-13-01 -place_longitude 30d -place_latitude 10d -name X", p + "cannot translate string to date hour "},
      {"ComputeHoroscope -datehourUT 2000-01-01 -place_longitude zz -place_latitude 10d -name X", p + "cannot translate string to place longitude "},
      {"ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 30 -place_latitude 10d -name X", p + "cannot get hours place longitude "},
      {"ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 30d -place_latitude zz -name X", p + "cannot translate string to place latitude "},
      {"ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 30d -place_latitude 10 -name X", p + "cannot get degrees from place latitude "},
      // A sex whose first letter is none of M, H, F, W and N (a capital E
      // with acute, a letter, a digit) is refused, not taken for N; one
      // Windows-1252 cannot hold (a dotted capital I) is refused as a text.
      {base + " X -sex \xC3\x89", p + "cannot translate string to sex (M, H, F, W or N) "},
      {base + " X -sex \xC4\xB0",
       p + "-sex: the character U+0130 cannot be stored: the program keeps its texts in Windows-1252 (Western "
           "European letters). "},
      {base + " X -sex Xavier", p + "cannot translate string to sex (M, H, F, W or N) "},
      {base + " X -sex 1", p + "cannot translate string to sex (M, H, F, W or N) "},
  };
  // substr keeps the failure report short for the scripts of some 500 characters.
  for (const Row& r : rows) EXPECT_EQ(eval(r.script), r.answer) << r.script.substr(0, 120);
  EXPECT_EQ(eval("GetHoroscopeCount"), "1");  // no failure appended anything
  // The failures left SetUp's chart current.
  EXPECT_EQ(eval("Name"), "Durand");
  // 8 words are enough: the hour counts as 0.
  EXPECT_EQ(eval(base + " Short"), "2");
  EXPECT_EQ(eval("GetCurrentHoroscopeNumber"), "2");
  // The hour missing from -datehourUT counts as midnight.
  EXPECT_EQ(eval("BirthDateHourUT"), "2000-01-01 00:00:00.00 GD");
  // 30 degrees of longitude read back as 2 hours. Without -sex and a time zone, Sex is N and
  // BirthTZ is -1.
  expectReal("LongitudeOfBirthPlace -noformat", 2);
  EXPECT_EQ(eval("Sex"), "N");
  EXPECT_EQ(eval("BirthTZ"), "-1");
  const std::string name40(40, 'n'), city34(34, 'c');
  // Option words fold case too. The 40-character first -name is replaced by the later -name before
  // its length is judged, so the chart is made, and the 34-character city fits.
  EXPECT_EQ(eval("ComputeHoroscope -DATEHOURut 2000-01-01 -place_longitude {30d W} -place_latitude 10d -name " + name40 +
                 " -city_name " + city34 + " -sex Woman -name Again"),
            "3");
  EXPECT_EQ(eval("Name"), "Again");  // the later value counts
  EXPECT_EQ(eval("BirthCity"), city34);
  EXPECT_EQ(eval("Sex"), "F");
  // W makes the longitude negative: -2 hours.
  expectReal("LongitudeOfBirthPlace -noformat", -2);
  // Longer than New horoscope's field: refused whole, never cut.
  EXPECT_EQ(eval(base + " " + name40), p + "-name: at most 29 characters (40 given). ");
  EXPECT_EQ(eval("Name"), "Again");
  // The sex comes from the first letter in either case: h gives M, a word starting with n gives N,
  // and w or Woman gives F.
  EXPECT_EQ(eval(base + " X -sex h"), "4");
  EXPECT_EQ(eval("Sex"), "M");
  EXPECT_EQ(eval(base + " X -sex none"), "5");
  EXPECT_EQ(eval("Sex"), "N");
  EXPECT_EQ(eval(base + " X -sex w"), "6");
  EXPECT_EQ(eval("Sex"), "F");
  // A control character of a text is a blank, as every way in keeps it.
  EXPECT_EQ(eval(base + " \"A\\vB\" -city_name \"P\\tQ\\fR\""), "7");
  // Tcl turns \v, \t and \f into control characters, and each one becomes a single blank in the
  // stored text.
  EXPECT_EQ(eval("Name"), "A B");
  EXPECT_EQ(eval("BirthCity"), "P Q R");
  // The controls of the five places Windows-1252 leaves empty are blanks
  // too, as the import and the horoscope file take them: no refusal.
  EXPECT_EQ(eval(base + " \"A\\x81B\" -first_name \"C\\x8dD\" -county_name \"E\\x8fF\" -state_name \"G\\x90H\" "
                        "-country_name \"I\\x9dJ\""),
            "8");
  EXPECT_EQ(eval("Name"), "A B");
  EXPECT_EQ(eval("FirstName"), "C D");
  EXPECT_EQ(eval("BirthCounty"), "E F");
  EXPECT_EQ(eval("BirthState"), "G H");
  EXPECT_EQ(eval("BirthCountry"), "I J");
}

// What New horoscope refuses is refused here too, and makes no chart: a
// place off the Earth, a date the ephemeris in use does not compute.
TEST_F(CommandAnswers, ComputeHoroscopeRefusesWhatNewHoroscopeRefuses) {
  // The chart count follows the list. It starts at 1 from SetUp and grows by one for each row
  // whose expected answer is empty; a refusal must change neither the count nor the current
  // number.
  const std::string p = "ERROR: *** Error *** ComputeHoroscope: ";
  const std::string latitude = p + "place latitude out of range ", longitude = p + "place longitude out of range ";
  const std::string date = p + "date hour out of the range of the ephemeris ";
  const std::string lowYears =
      p + "date hour out of the range of the ephemeris: Low accuracy computes the years 1800 to 2199 only";
  const std::string mediumTakesIt = "; Medium accuracy computes this date (Options > Ephemeris accuracy). ";
  // Longitude and latitude go in braces, so their blanks and quotes reach the command as one word
  // each.
  const auto compute = [](const std::string& when, const std::string& lon, const std::string& lat) {
    return "ComputeHoroscope -datehourUT " + when + " -place_longitude {" + lon + "} -place_latitude {" + lat +
           "} -name Edge";
  };
  const struct {
    std::string script;
    std::string answer;  // "" for a chart made
  } rows[] = {
      {compute("2000-01-01", "2d E", "95d N"), latitude},
      {compute("2000-01-01", "2d E", "90d00'01\" S"), latitude},
      {compute("2000-01-01", "200d", "10d N"), longitude},  // E and W letters stop at 180d
      {compute("2000-01-01", "-12h00'01\"", "10d N"), longitude},
      // The low accuracy of these options computes the years 1800 to 2199: the
      // error names them and, where it does, that the medium accuracy takes the date.
      {compute("4000-01-01", "2d E", "10d N"), lowYears + ". "},
      {compute("{1799-12-31 23:59:00}", "2d E", "10d N"), lowYears + mediumTakesIt},
      {compute("{1800-01-01 00:01:00}", "2d E", "10d N"), ""},
      {compute("{2199-12-31 23:00:00}", "2d E", "10d N"), ""},
      {compute("{2200-01-01 00:00:00}", "2d E", "10d N"), lowYears + mediumTakesIt},
      {compute("-2999-06-01", "2d E", "10d N"), lowYears + mediumTakesIt},
      {compute("10000-01-01", "2d E", "10d N"), p + "-datehourUT: the year 10000 is not from -4999 to 5000 "},
      {compute("2000-01-01", "180d W", "10d S"), ""},  // the ends are places
      {compute("2000-01-01", "12h", "60d N"), ""},
  };
  int count = 1;
  for (const auto& r : rows) {
    const std::string answer = eval(r.script);
    if (r.answer.empty()) ++count;
    // A made chart answers its new number; a refusal answers its message.
    EXPECT_EQ(answer, r.answer.empty() ? std::to_string(count) : r.answer) << r.script;
    EXPECT_EQ(eval("GetHoroscopeCount"), std::to_string(count)) << r.script;
    EXPECT_EQ(eval("GetCurrentHoroscopeNumber"), std::to_string(count)) << r.script;
  }
  // At high accuracy the JPL file in use bounds the date (this one 1959-2060).
  Options& o = *scriptContext().options;
  // At high accuracy a date outside the file gets the plain range message, naming no years, and
  // adds no chart.
  o.ephemerisAccuracy = EPHEMERIS_HIGH;
  std::snprintf(o.binaryEphemerisPath, sizeof o.binaryEphemerisPath, "%s", KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405");
  EXPECT_EQ(eval(compute("1900-01-01", "2d E", "10d N")), date);
  EXPECT_EQ(eval(compute("2061-01-01", "2d E", "10d N")), date);
  EXPECT_EQ(eval("GetHoroscopeCount"), std::to_string(count));
}

// While the ephemeris gives no planets (a JPL file zeroed inside or cut
// short, the library missing), no chart joins the list: the error says why.
TEST_F(CommandAnswers, ComputeHoroscopeRefusesAChartWithoutPlanets) {
  // Reads the whole ephemeris file, then makes a copy with 200000 bytes zeroed from offset
  // 5000000. Each case writes its own bytes to a private file named in the options the commands
  // read.
  std::ifstream in(KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405", std::ios::binary);
  const std::string de405((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string inside = de405;
  inside.replace(5000000, 200000, 200000, '\0');
  const std::string jpl = (root / "de.405").string();
  const std::string p = "ERROR: *** Error *** ComputeHoroscope: The horoscope is not computed: the ephemeris gives "
                        "no positions.\n";
  const struct {
    const char* what;
    signed char accuracy;
    std::string bytes;
    const char* program;
    std::string reason;
  } cases[] = {
      {"zeroed inside", EPHEMERIS_HIGH, inside, KORVANTA_BIN_DIR,
       "An error occurs while initializing the ephemeris: please check your configuration.\n" + jpl +
           "\nthe file is damaged: data record 613 of 1143 should cover Julian days 2456496.5 to 2456528.5 "
           "(2013-07-23 to 2013-08-24) but gives 0 to 0\nChoose another accuracy or file in Options > Ephemeris "
           "accuracy."},
      {"cut to half", EPHEMERIS_HIGH, de405.substr(0, de405.size() / 2), KORVANTA_BIN_DIR,
       "An error occurs while initializing the ephemeris: please check your configuration.\n" + jpl +
           "\nthe file is cut short: it holds 570 of the 1143 records"},
      {"no library", EPHEMERIS_LOW, de405, "/nonexistent-korvanta-folder",
       "Error loading ephemeris dll\n/nonexistent-korvanta-folder/libquickeph.so\n"},
  };
  Options& o = *scriptContext().options;
  std::snprintf(o.binaryEphemerisPath, sizeof o.binaryEphemerisPath, "%s", jpl.c_str());
  // Each case unloads the ephemeris library, so the next computation loads it again from the
  // program directory the case sets. The third case points that directory at a folder without the
  // library.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWhole(jpl, c.bytes);
    unloadEphemerisLibrary();
    setProgramDirectory(c.program);
    o.ephemerisAccuracy = static_cast<uint8_t>(c.accuracy);
    const std::string answer =
        eval("ComputeHoroscope -datehourUT 2014-03-01 12:00:00 -place_longitude 2d -place_latitude 48d -name None");
    // Only the start is pinned, the message and then the case's reason; whatever follows is not
    // checked.
    EXPECT_EQ(answer.substr(0, p.size() + c.reason.size()), p + c.reason);
    // The failed computation leaves SetUp's chart alone in the list.
    EXPECT_EQ(eval("GetHoroscopeCount"), "1");
  }
  // Later code and TearDown expect the build's program directory again.
  setProgramDirectory(KORVANTA_BIN_DIR);
}

// Removal by position and by default, and which chart is current afterwards as the list shrinks
// under it.
TEST_F(CommandAnswers, RemoveHoroscopeKeepsTheCurrentChartTrue) {
  const std::string second =
      "ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 30d -place_latitude 10d -name Second";
  const std::string third = "ComputeHoroscope -datehourUT 2001-01-01 -place_longitude 30d -place_latitude 10d -name Third";
  ASSERT_EQ(eval(second), "2");
  ASSERT_EQ(eval(third), "3");
  // Without a number the last goes; the current was the last: now the second.
  EXPECT_EQ(eval("RemoveHoroscope"), "");
  EXPECT_EQ(eval("GetHoroscopeCount"), "2");
  EXPECT_EQ(eval("GetCurrentHoroscopeNumber"), "2");
  EXPECT_EQ(eval("Name"), "Second");
  // A position beyond the list removes nothing; one beyond 32 bits is no number.
  EXPECT_EQ(eval("RemoveHoroscope 3"), "");
  EXPECT_EQ(eval("RemoveHoroscope 4294967297"), "ERROR: *** Error RemoveHoroscope *** error parsing position argument ");
  EXPECT_EQ(eval("RemoveHoroscope -4"), "");
  EXPECT_EQ(eval("GetHoroscopeCount"), "2");
  // Removing another chart leaves the current one as the script changed it.
  EXPECT_EQ(eval("SetLongOfPlanet 1 123.5 -mov"), "1");
  EXPECT_EQ(eval("RemoveHoroscope 1"), "");
  EXPECT_EQ(eval("GetCurrentHoroscopeNumber"), "1");
  EXPECT_EQ(eval("MovLongOfPlanet 1"), "123.5");
  EXPECT_EQ(eval("Name"), "Second");
  // Removing the current first chart leaves none.
  ASSERT_EQ(eval(third), "2");
  ASSERT_EQ(eval("SetCurrentHoroscope -nh 1"), "1");
  EXPECT_EQ(eval("RemoveHoroscope 1"), "");
  EXPECT_EQ(eval("GetCurrentHoroscopeNumber"), "0");
  EXPECT_EQ(eval("Name"), kNoChart);
  // The current second of two removed: the first answers under its number.
  ASSERT_EQ(eval(second), "2");
  EXPECT_EQ(eval("RemoveHoroscope 2"), "");
  EXPECT_EQ(eval("GetCurrentHoroscopeNumber"), "1");
  EXPECT_EQ(eval("Name"), "Third");
}

// 400 is stored as given, and the engine's lookup makes sign 13 of it, since 400 / 30 is about
// 13.3. Values with no countable sign are refused when set, and damaged values planted in the
// chart make the commands fail.
TEST_F(CommandAnswers, UndefinedAndHugeValuesNeverBecomeIntegersUnchecked) {
  // The sign of a stored longitude goes through the engine's sign lookup.
  EXPECT_EQ(eval("SetLongOfPlanet 1 400 -mov"), "1");
  EXPECT_EQ(eval("MovLongOfPlanet 1"), "400.0");
  EXPECT_EQ(eval("MovSignOccupiedByPlanet 1"), "13");
  // A script cannot store a longitude whose sign cannot be counted; one
  // that a chart holds all the same (a damaged value) is no place: the
  // commands made from it fail.
  for (const char* value : {"1e300", "Inf", "1e400", "NaN"})
    EXPECT_EQ(eval("SetLongOfPlanet 1 " + std::string(value) + " -mov"),
              "ERROR: ***Error*** SetLongOfPlanet: secong argument must by a double ")
        << value;
  // The refused values left 400 in place.
  EXPECT_EQ(eval("MovLongOfPlanet 1"), "400.0");
  // CurrentHoroscope is the chart the commands read. Writing to it directly plants a value that no
  // command would store.
  CurrentHoroscope.movablegeoplanetpositions[1].longitude = 1e300L;
  EXPECT_EQ(eval("LordOfPlanet 1 -mov -rasi"), "ERROR: ***Error*** LordOfPlanet : cannot get movable longitude of planet");
  EXPECT_EQ(eval("MovSignOccupiedByPlanet 1"), "ERROR: ***Error*** MovSignOccupiedByPlanet: cannot find longitude of planet ");
  EXPECT_EQ(eval("MovLongOfPlanet 1"), "ERROR: ***Error***  MovLongOfPlanet: connot find longitude of planet ");
  CurrentHoroscope.movablegeoplanetpositions[1].longitude = HUGE_VALL;
  EXPECT_EQ(eval("MovLongOfPlanet 1"), "ERROR: ***Error***  MovLongOfPlanet: connot find longitude of planet ");
  EXPECT_EQ(eval("SignOfPlanet 1 -mov -rasi"), "ERROR: ***Error*** SignOfPlanet : cannot get movable longitude of planet");
  EXPECT_EQ(eval("LordOfPlanet 1 -mov -rasi"), "ERROR: ***Error*** LordOfPlanet : cannot get movable longitude of planet");
  CurrentHoroscope.fixgeoplanetpositions[1].longitude = HUGE_VALL;
  EXPECT_EQ(eval("LongOfPlanet 1 -fix"), "ERROR: ***Error*** LongOfPlanet: cannot find longitude of planet ");
  EXPECT_EQ(eval("FixLongOfPlanet 1"), "ERROR: ***Error*** FixLongOfPlanet: cannot find longitude of planet ");
  // Huge and infinite points are no longitude: refused naming the argument.
  for (const char* point : {"1e300 -fix -nav -shsd", "-1e300 -fix -nav -shod", "Inf -fix -nav -shsd",
                            "Inf -fix -rasi -shsd", "1e300 -fix -rasi -shsd"})
    EXPECT_EQ(eval("HouseOfPoint " + std::string(point)), "ERROR: ***Error*** HouseOfPoint: must by a number ") << point;
  // A large but finite navamsa point is accepted as a number.
  EXPECT_EQ(eval("HouseOfPoint -99999999 -fix -nav -shod").rfind("ERROR", 0), std::string::npos);
  EXPECT_EQ(eval("FormatSignLongitude Inf"), "ERROR: *** Error FormatSignLongitude *** cannot get double ");
  EXPECT_EQ(eval("FormatSignLongitude -1e400"), "ERROR: *** Error FormatSignLongitude *** cannot get double ");
  // The house system's name for a code without a text of its own.
  CurrentHoroscope.domification = 9;
  EXPECT_EQ(eval("TypeOfHouse -name"), "HINDU");
  CurrentHoroscope.domification = -3;
  EXPECT_EQ(eval("TypeOfHouse -name"), "HINDU");
  // A sex code outside the known ones answers "?".
  CurrentHoroscope.person.sex = 7;
  EXPECT_EQ(eval("Sex"), "?");
}

// A chart whose places could not be computed (a date outside the ephemeris
// file, an old file): the answers made from the places are errors, never a
// number made from nothing.
TEST_F(CommandAnswers, ValuesMadeFromMissingPlacesAreErrors) {
  // One place missing at a time: the values made from it are errors, naming
  // the argument whose place is missing; the others still answer.
  const CarteduCiel whole = CurrentHoroscope;
  // Each gap empties one body in all four position tables of a copy of the computed chart. The
  // commands made from that body must refuse, while the listed others must still answer.
  const std::string quality = "ERROR: *** Error *** HQualityOfPlanet: Bad number of ";
  const std::string aspect = "ERROR: *** Error *** HQualityOfAspect: ";
  const std::string houseStrength = "ERROR: ***Error*** StrengthOfHouse: cannot compute the strength of house ";
  // NumberOfBindus reports a missing place with its nashtaka-range message.
  const std::string bindus = "ERROR: Error: NumberOfBindus: second argument nashtaka must be from 0 to 6, Sun to Saturn ";
  const struct {
    int missing;
    std::vector<std::pair<std::string, std::string>> errors;
    std::vector<std::string> answering;
  } gaps[] = {
      {GULIKA,
       {{"HQualityOfPlanet 0 15", quality + "crosschecking as second argument "},
        {"HQualityOfPlanet 15 0", quality + "planet as first argument "},
        {"HQualityOfAspect 15 0 7", aspect + "first argument out of range "},
        {"HQualityOfAspect 0 15 7", aspect + "second argument out of range "},
        {"HQualityOfAspect 0 1 15", aspect + "third argument out of range "},
        {"HFriendShip 0 15 -rasi", "ERROR: *** Error HFriendShip *** Bad number of planet "},
        {"HAspectedBy 15 0 -nav", "ERROR: *** Error *** Bad number of planet "},
        {"StarConjunctionWith 15 2", "ERROR: Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 "}},
       {"HQualityOfPlanet 0 14", "HQualityOfPlanet 16 18", "HQualityOfAspect 0 1 7", "HQualityOfAspect 0 1 18",
        "StrengthOfHouse 1", "StrengthOfPlanet 0", "NumberOfBindus 0 0 -AR", "HFriendShip 0 16 -rasi"}},
      {AS,
       {{"StrengthOfHouse 4", houseStrength},
        {"NumberOfBindus 0 0 -AR", bindus},
        {"HQualityOfPlanet 0 7", quality + "crosschecking as second argument "},
        {"HQualityOfPlanet 0 18", quality + "crosschecking as second argument "},
        {"HQualityOfAspect 0 1 18", aspect + "third argument out of range "}},
       {"StrengthOfPlanet 0", "GetKalaBala 0", "HQualityOfPlanet 0 1", "HQualityOfAspect 0 1 2", "HFriendShip 0 1 -nav"}},
      {MARS,
       {{"StrengthOfPlanet 0", "ERROR: ***Error*** StrengthOfPlanet: cannot compute the strength of planet "},
        {"StrengthOfHouse 1", houseStrength},
        {"NumberOfBindus 3 6", bindus},
        {"HQualityOfPlanet 0 1", quality + "planet as first argument "},
        {"HFriendShip 0 4 -rasi", "ERROR: *** Error HFriendShip *** Bad number of planet "}},
       // A relationship and a Hindu aspect are made from the two bodies' signs alone.
       {"HFriendShip 0 1 -rasi", "HAspectedBy 1 0 -rasi", "FixLongOfPlanet 0"}},
  };
  for (const auto& gap : gaps) {
    SCOPED_TRACE("missing body " + std::to_string(gap.missing));
    // The whole chart is put back first, so each gap lacks exactly one body.
    CurrentHoroscope = whole;
    for (BodyPosition* table : {CurrentHoroscope.movablegeoplanetpositions, CurrentHoroscope.fixgeoplanetpositions,
                                CurrentHoroscope.movablehelioplanetpositions, CurrentHoroscope.fixhelioplanetpositions})
      table[gap.missing].longitude = table[gap.missing].latitude = MYLONGDOUBLERROR;
    for (const auto& [command, answer] : gap.errors) EXPECT_EQ(eval(command), answer) << command;
    for (const std::string& command : gap.answering) EXPECT_EQ(eval(command).rfind("ERROR", 0), std::string::npos) << command;
  }

  // Every place missing.
  CurrentHoroscope = whole;
  // Every body's place is missing, the strengths are not finite or are made from nothing, a house
  // strength is left at 120, the mean Sun speed is missing and the lunation's dates are unknown.
  // Every command made from these must refuse, whatever finite value the chart still holds.
  for (BodyPosition* table : {CurrentHoroscope.movablegeoplanetpositions, CurrentHoroscope.fixgeoplanetpositions,
                              CurrentHoroscope.movablehelioplanetpositions, CurrentHoroscope.fixhelioplanetpositions})
    for (int b = 0; b < kBodyCount; ++b) table[b].longitude = table[b].latitude = MYLONGDOUBLERROR;
  for (int p = 0; p < kPlanetCount; ++p) {
    CurrentHoroscope.planetstrengths[p].atotal = std::nan("");
    CurrentHoroscope.planetstrengths[p].ahour = p;  // finite, but made from nothing
  }
  CurrentHoroscope.housestrengths[0].atotal = 120;
  CurrentHoroscope.meanrasunspeed = MYLONGDOUBLERROR;  // as a file without it is read
  EclipseInfo none;
  none.clear();
  // The cleared eclipse's own XML, so that each of the three eclipses reads back empty.
  const std::string eclipse = none.ToXml().getText();
  const std::string xml = "<lunation>\n<moonday>-2147483646</moonday>\n<previousnewmoon>ERROR</previousnewmoon>\n" +
                          eclipse + "<firstquarter>ERROR</firstquarter>\n<fullmoon>ERROR</fullmoon>\n" + eclipse +
                          "<lastquarter>ERROR</lastquarter>\n<nextnewmoon>ERROR</nextnewmoon>\n" + eclipse +
                          "</lunation>\n";
  // The lunation is loaded through its XML reader with every date marked ERROR, which the reader
  // must accept.
  ASSERT_TRUE(CurrentHoroscope.lunation.FromXml(mystring(xml.c_str())));
  const std::pair<const char*, const char*> answers[] = {
      {"FixLongOfPlanet 0", "ERROR: ***Error*** FixLongOfPlanet: cannot find longitude of planet "},
      {"LongOfPlanet 4 -fix", "ERROR: ***Error*** LongOfPlanet: cannot find longitude of planet "},
      {"StrengthOfPlanet 1", "ERROR: ***Error*** StrengthOfPlanet: cannot compute the strength of planet "},
      {"StrengthOfPlanet 2", "ERROR: ***Error*** StrengthOfPlanet: cannot compute the strength of planet "},
      {"StrengthOfHouse 1", "ERROR: ***Error*** StrengthOfHouse: cannot compute the strength of house "},
      {"GetKalaBala 3", "ERROR: ***Error GetKalaBala*** : cannot compute the strength of planet "},
      {"MoonDay", "ERROR: ***Error*** MoonDay: cannot find the lunar day "},
      {"LatOfPlanet 2 -fix", "ERROR: ***Error*** : LatOfPlanet bad number of planet "},
      {"LatOfPlanet 2 -mov", "ERROR: ***Error*** : LatOfPlanet bad number of planet "},
      {"HelioLong 4 -mov", "ERROR: *** Error HelioLong *** bad planet number "},
      {"HelioLat 4 -fix", "ERROR: ***Error*** : HelioLat bad number of planet "},
      {"AltitudeAzimuthOfPlanet 1 -Azimuth", "ERROR: ***Error AltitudeAzimuthOfPlanet*** : bad number of planet "},
      {"AltitudeAzimuthOfPlanet 1", "ERROR: ***Error AltitudeAzimuthOfPlanet*** : bad number of planet "},
      {"HAspectedBy 0 1 -rasi", "ERROR: *** Error *** Bad number of planet "},
      {"HFriendShip 0 1 -nav", "ERROR: *** Error HFriendShip *** Bad number of planet "},
      {"HQualityOfPlanet 5 0", "ERROR: *** Error *** HQualityOfPlanet: Bad number of planet as first argument "},
      {"HQualityOfAspect 0 1 0", "ERROR: *** Error *** HQualityOfAspect: first argument out of range "},
      {"StarConjunctionWith 1 2", "ERROR: Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 "},
      {"NumberOfBindus 0 0 -AR", "ERROR: Error: NumberOfBindus: second argument nashtaka must be from 0 to 6, Sun to Saturn "},
      {"MeanRASunSpeed", "ERROR: *** Error *** MeanRASunSpeed: cannot find the mean speed of the Sun "},
  };
  for (const auto& [command, answer] : answers) EXPECT_EQ(eval(command), answer) << command;
}

// The quality towards the ascendant (column 7) takes the house lords from the
// twelve cusps: where one has no place, HQualityOfPlanet is the error of its
// second argument for a body that may rule that house and is not in its own
// sign, and so is HQualityOfAspect's third for an aspect on it; the other
// columns, and every column of an ordinary chart, answer the chart's value.
// Over the six house systems and latitudes to 82 degrees.
TEST_F(CommandAnswers, TheQualityTowardsTheCuspsIsAnErrorWhereAMissingCuspMayBeItsHouse) {
  // For each grid chart and each placed body, column 7 (the ascendant's) must be the error exactly
  // where the grid helper says the quality towards the cusps is unknown. Columns 0, 1 and 18
  // always answer the chart's value, and an aspect quality in column 18 is never an error.
  const std::string quality = "ERROR: *** Error *** HQualityOfPlanet: Bad number of crosschecking as second argument ";
  const std::string aspect = "ERROR: *** Error *** HQualityOfAspect: third argument out of range ";
  int errors = 0, answers = 0;
  for (const cuspgrid::GridChart& g : cuspgrid::gridCharts({9})) {
    SCOPED_TRACE(g.what());
    // The grid chart replaces the current horoscope directly; ComputeHoroscope is not involved.
    CurrentHoroscope = cuspgrid::computeGridChart(g, EPHEMERIS_LOW, options->chutes);
    const CarteduCiel& chart = CurrentHoroscope;
    const auto placed = [&](int b) { return isValid(chart.fixgeoplanetpositions[b].longitude); };
    for (int v = 0; v < kBodyCount; ++v) {
      // Only bodies with a fixed longitude are asked about; the others have their own refusals.
      if (!placed(v)) continue;
      const std::string n = std::to_string(v);
      const bool unknown = cuspgrid::qualityTowardsTheCuspsUnknown(chart, v);
      ++(unknown ? errors : answers);
      EXPECT_EQ(eval("HQualityOfPlanet " + n + " 7"), unknown ? quality : number(chart.planetsqualities[v][AS])) << n;
      for (const int j : {0, 1, 18})
        EXPECT_EQ(eval("HQualityOfPlanet " + n + " " + std::to_string(j)), number(chart.planetsqualities[v][j])) << n;
      if (unknown) {
        EXPECT_EQ(eval("HQualityOfAspect 1 " + n + " 7"), aspect) << n;
      }
      EXPECT_EQ(eval("HQualityOfAspect 1 " + n + " 18").rfind("ERROR", 0), std::string::npos) << n;
    }
  }
  // Both outcomes must occur, or the grid would test only one side.
  EXPECT_GT(errors, 0);
  EXPECT_GT(answers, 0);
}

namespace {

// The kinds of answer the help promises: a sign 0..11, a house 1..12, a body
// that rules (-1 too where a lord of a further rank may be missing), a lord
// of time 0..6, 0 or 1, a finite real, any integer, a text.
enum class Kind { sign, house, lord, lordOrNone, weekLord, flag, real, integer, text };

// A form of a command: what its answer is made from, read from the chart's
// own fields as its listing reads them (ERROR, NA and "?" where they are
// missing), the kind of answer where the chart has them and the error where
// it lacks one.
struct Form {
  const char* command;  // '#' stands for the body (0..last) or the house (1..12)
  // bodies runs # over 0 to last, houses over 1 to 12, and once runs the command a single time.
  enum { bodies, houses, once } over;
  // The kind required of the answer where the chart has the values.
  Kind kind;
  std::function<bool(const CarteduCiel&, int)> has;  // the chart has what the answer is made from
  const char* error;    // the answer where it lacks it; null: the words of the missing Vedic day
  bool lacksSomewhere;  // some chart of the table lacks it
  // Ends the body loop early for commands whose tables are shorter, such as the strengths and
  // StarConjunctionWith.
  int last = kBodyCount - 1;
  bool noAngles = false;  // bodies 7 and 8 have no house
  // Where `has` is false: whether the answer may still be a number (a house
  // among cusps some of which are missing: the engine's house lookup
  // decides which it skips); else it is the error.
  std::function<bool(const CarteduCiel&, int)> mayHave = nullptr;
};

bool placed(long double value) { return isValid(value); }
bool fixedPlace(const CarteduCiel& c, int b) { return placed(c.fixgeoplanetpositions[b].longitude); }
bool movablePlace(const CarteduCiel& c, int b) { return placed(c.movablegeoplanetpositions[b].longitude); }
// True only when every body below kPlanetCount has a fixed place; strengths and bindus are made
// from all of them.
bool planetsPlaced(const CarteduCiel& c) {
  for (int b = 0; b < kPlanetCount; ++b)
    if (!fixedPlace(c, b)) return false;
  return true;
}
int against(int house) { return (13 - house) % 12; }  // the cusp of a house counted against the signs

// A single missing cusp makes the rasi house of a body unknown for these forms.
bool everyCuspPlaced(const long double cusps[kHouseCount]) {
  for (int i = 0; i < kHouseCount; ++i)
    if (!placed(cusps[i])) return false;
  return true;
}

// Whether the answer is a number of its kind.
bool ofKind(const std::string& answer, Kind kind) {
  // An error is never of any kind. A text is any other answer, the empty one included.
  if (answer.rfind("ERROR", 0) == 0) return false;
  if (kind == Kind::text) return true;
  char* end = nullptr;
  const double value = std::strtod(answer.c_str(), &end);
  // strtod reads nothing from an empty answer yet leaves end at its terminator, so the empty case
  // must be refused explicitly. Trailing characters, Inf and NaN are refused too.
  if (answer.empty() || *end != '\0' || !std::isfinite(value)) return false;
  if (kind == Kind::real) return true;
  // The integer kinds refuse a fraction. The range checks follow: a sign 0 to 11, a house 1 to 12,
  // a lord below kBodyCount (or -1), a week lord below kPlanetCount.
  if (value != std::trunc(value)) return false;
  switch (kind) {
    case Kind::sign: return value >= 0 && value <= 11;
    case Kind::house: return value >= 1 && value <= 12;
    case Kind::lord: return value >= 0 && value < kBodyCount;
    case Kind::lordOrNone: return value >= -1 && value < kBodyCount;
    case Kind::weekLord: return value >= 0 && value < kPlanetCount;
    case Kind::flag: return value == 0 || value == 1;
    default: return true;
  }
}

}  // namespace

// Every command on the charts of the six house systems at latitudes from the
// equator to the poles, where PLACIDUS and ABENRAGEL leave cusps without a
// place, the midnight sun and the polar night leave the birth without its
// Vedic day (hence its lords) and the polar night Gulika and Mandi without a
// place, and on 70 N, 2000-01-01 12:00 UT: an answer made from a value the
// chart lacks is the command's error, never a number (Inf, -1, a house
// counted from a missing navamsa sign); an answer made from values it has is
// a number of the kind the help promises. Every command of the table is
// named here, by what its answers are made from.
TEST_F(CommandAnswers, NoCommandAnswersANumberMadeFromAValueTheChartLacks) {
  using C = const CarteduCiel&;
  // The predicates say, for body or house n, whether the chart holds what a form's answer is made
  // from.
  const auto always = [](C, int) { return true; };
  const auto fixedCusp = [](C c, int n) { return placed(c.fixhouses[n - 1]); };
  // House n counted against the signs takes cusp against(n), so house 2 needs cusp 11.
  const auto fixedCuspAgainst = [](C c, int n) { return placed(c.fixhouses[against(n)]); };
  const auto movableCusp = [](C c, int n) { return placed(c.movablehouses[n - 1]); };
  const auto movableCuspAgainst = [](C c, int n) { return placed(c.movablehouses[against(n)]); };
  // Navamsa houses need only the ascendant's fixed place, since they count whole signs from its
  // navamsa sign.
  const auto navamsaHouses = [](C c, int) { return fixedPlace(c, AS); };
  const auto vedicDay = [](C c, int) { return c.sunriseset.previoussunrise.isValid(); };
  // A rasi house needs the body's place and all twelve fixed cusps.
  const auto housed = [](C c, int b) { return fixedPlace(c, b) && everyCuspPlaced(c.fixhouses); };
  const char* const fixedSign = "***Error*** SignOfPlanet : cannot get fixed longitude of planet";
  const char* const fixedLord = "***Error*** LordOfPlanet : cannot get fixed longitude of planet";
  // A null error means the Vedic-day words: ***Error***, the command's name, then
  // noSunriseOrSunset's reason and a full stop.
  const Form forms[] = {
      // Signs, houses, lords and longitudes of the bodies.
      {"FixSignOccupiedByPlanet #", Form::bodies, Kind::sign, fixedPlace,
       "***Error*** FixSignOccupiedByPlanet: cannot find longitude of planet ", true},
      {"MovSignOccupiedByPlanet #", Form::bodies, Kind::sign, movablePlace,
       "***Error*** MovSignOccupiedByPlanet: cannot find longitude of planet ", true},
      {"SignOfPlanet # -fix -rasi", Form::bodies, Kind::sign, fixedPlace, fixedSign, true},
      {"SignOfPlanet # -fix -nav", Form::bodies, Kind::sign, fixedPlace, fixedSign, true},
      {"SignOfPlanet # -mov -rasi", Form::bodies, Kind::sign, movablePlace,
       "***Error*** SignOfPlanet : cannot get movable longitude of planet", true},
      {"HouseOfPlanet # -shsd -nav", Form::bodies, Kind::house,
       [](C c, int b) { return fixedPlace(c, b) && fixedPlace(c, AS); }, "***Error*** HouseOfPlanet: can't find house ",
       true, kBodyCount - 1, true},
      {"HouseOfPlanet # -shod -nav", Form::bodies, Kind::house,
       [](C c, int b) { return fixedPlace(c, b) && fixedPlace(c, AS); }, "***Error*** HouseOfPlanet: can't find house ",
       true, kBodyCount - 1, true},
      {"HouseOfPlanet # -shsd -rasi", Form::bodies, Kind::house, housed, "***Error*** HouseOfPlanet: can't find house ",
       true, kBodyCount - 1, true, fixedPlace},
      {"HouseOccupiedByPlanet #", Form::bodies, Kind::house, housed, "***Error*** : can't find house ", true,
       kBodyCount - 1, true, fixedPlace},
      {"HouseOccupiedByPlanet2 #", Form::bodies, Kind::house, housed, "***Error*** : can't find house ", true,
       kBodyCount - 1, true, fixedPlace},
      {"LordOfPlanet # -fix -rasi", Form::bodies, Kind::lord, fixedPlace, fixedLord, true},
      {"LordOfPlanet # -second -fix -nav", Form::bodies, Kind::lordOrNone, fixedPlace, fixedLord, true},
      {"LordOfPlanet # -mov -rasi", Form::bodies, Kind::lord, movablePlace,
       "***Error*** LordOfPlanet : cannot get movable longitude of planet", true},
      {"FixLongOfPlanet #", Form::bodies, Kind::real, fixedPlace, "***Error*** FixLongOfPlanet: cannot find longitude of planet ", true},
      {"MovLongOfPlanet #", Form::bodies, Kind::real, movablePlace,
       "***Error***  MovLongOfPlanet: connot find longitude of planet ", true},
      {"LongOfPlanet # -fix", Form::bodies, Kind::real, fixedPlace, "***Error*** LongOfPlanet: cannot find longitude of planet ", true},
      {"LongOfPlanet # -mov", Form::bodies, Kind::real, movablePlace, "***Error*** LongOfPlanet: cannot find longitude of planet ", true},
      // Houses.
      {"FixLongOfHouse #", Form::houses, Kind::real, fixedCusp, "***Error*** FixLongOfHouse: cannot find the cusp of house ", true},
      {"FixLongOfHouse2 #", Form::houses, Kind::real, fixedCuspAgainst,
       "***Error*** FixLongOfHouse2: cannot find the cusp of house ", true},
      {"MovLongOfHouse #", Form::houses, Kind::real, movableCusp, "***Error*** MovLongOfHouse: cannot find the cusp of house ", true},
      {"LongOfHouse # -fix -shsd -rasi", Form::houses, Kind::real, fixedCusp, "***Error*** LongOfHouse: cannot find the cusp of house ", true},
      {"LongOfHouse # -fix -shod -rasi", Form::houses, Kind::real, fixedCuspAgainst,
       "***Error*** LongOfHouse: cannot find the cusp of house ", true},
      {"LongOfHouse # -mov -shsd -rasi", Form::houses, Kind::real, movableCusp, "***Error*** LongOfHouse: cannot find the cusp of house ", true},
      {"LongOfHouse # -mov -shod -rasi", Form::houses, Kind::real, movableCuspAgainst,
       "***Error*** LongOfHouse: cannot find the cusp of house ", true},
      {"SignOfHouse # -fix -shsd -rasi", Form::houses, Kind::sign, fixedCusp, "***Error*** SignOfHouse: cannot find the cusp of house ", true},
      {"SignOfHouse # -mov -shod -rasi", Form::houses, Kind::sign, movableCuspAgainst,
       "***Error*** SignOfHouse: cannot find the cusp of house ", true},
      {"SignOfHouse # -fix -shod -nav", Form::houses, Kind::sign, navamsaHouses,
       "***Error*** SignOfHouse: cannot find the cusp of house ", false},
      {"FixLordOfHouse #", Form::houses, Kind::lord, fixedCusp, "***Error*** FixLordOfHouse: cannot find the cusp of house ", true},
      {"FixLordOfHouse2 #", Form::houses, Kind::lord, fixedCuspAgainst,
       "***Error*** FixLordOfHouse2: cannot find the cusp of house ", true},
      {"MovLordOfHouse #", Form::houses, Kind::lord, movableCusp, "***Error*** MovLordOfHouse: cannot find the cusp of house ", true},
      {"MovLordOfHouse2 #", Form::houses, Kind::lord, movableCuspAgainst,
       "***Error*** MovLordOfHouse2: cannot find the cusp of house ", true},
      {"LordOfHouse # -fix -shsd -rasi", Form::houses, Kind::lord, fixedCusp, "***Error*** LordOfHouse: cannot find the cusp of house ", true},
      {"LordOfHouse # -mov -shod -rasi", Form::houses, Kind::lord, movableCuspAgainst,
       "***Error*** LordOfHouse: cannot find the cusp of house ", true},
      {"LordOfHouse # -second -fix -shod -rasi", Form::houses, Kind::lordOrNone, fixedCuspAgainst,
       "***Error*** LordOfHouse: cannot find the cusp of house ", true},
      {"LordOfHouse # -fix -shsd -nav", Form::houses, Kind::lord, navamsaHouses,
       "***Error*** LordOfHouse: cannot find the cusp of house ", false},
      {"HouseOfPoint 100 -fix -shsd -nav", Form::once, Kind::house, navamsaHouses,
       "***Error*** HouseOfPoint: can't find house ", false},
      {"HouseOfPoint 100 -mov -shsd -rasi", Form::once, Kind::house, [](C c, int) { return everyCuspPlaced(c.movablehouses); },
       "***Error*** HouseOfPoint: can't find house ", false, 0, false, always},
      {"TypeOfHouse", Form::once, Kind::integer, always, "", false},
      // Positions of the bodies.
      {"FixSubOfPlanet 4 #", Form::bodies, Kind::sign, fixedPlace, "***Error*** FixSubOfPlanet: cannot find longitude of planet ", true},
      {"FixSubOfPlanet 12 #", Form::bodies, Kind::sign, fixedPlace, "***Error*** FixSubOfPlanet: cannot find longitude of planet ", true},
      {"LatOfPlanet # -fix", Form::bodies, Kind::real, fixedPlace, "***Error*** : LatOfPlanet bad number of planet ", true},
      {"PlanetIsRetro #", Form::bodies, Kind::flag, movablePlace, "***Error*** PlanetIsRetro: cannot find longitude of planet ", true},
      {"HelioLong # -mov", Form::bodies, Kind::real,
       [](C c, int b) { return ((b >= 2 && b <= 6) || (b >= 11 && b <= 13)) && placed(c.movablehelioplanetpositions[b].longitude); },
       "*** Error HelioLong *** bad planet number ", false},
      {"HelioLat # -fix", Form::bodies, Kind::real,
       [](C c, int b) { return ((b >= 2 && b <= 6) || (b >= 11 && b <= 13)) && placed(c.fixhelioplanetpositions[b].longitude); },
       "***Error*** : HelioLat bad number of planet ", false},
      {"AltitudeAzimuthOfPlanet # -Azimuth", Form::bodies, Kind::real, movablePlace,
       "***Error AltitudeAzimuthOfPlanet*** : bad number of planet ", true},
      {"Name", Form::once, Kind::text, always, "", false},
      {"FirstName", Form::once, Kind::text, always, "", false},
      {"Sex", Form::once, Kind::text, always, "", false},
      {"Ayanamsa", Form::once, Kind::real, always, "", false},
      {"ZeroJDET", Form::once, Kind::real, always, "", false},
      // The Vedic day, lunation, strengths and Vedic techniques.
      {"SunRiseUT", Form::once, Kind::text, [](C c, int) { return c.sunriseset.previoussunrise.isValid(); }, nullptr, true},
      {"SunSetUT", Form::once, Kind::text, [](C c, int) { return c.sunriseset.sunset.isValid(); }, nullptr, true},
      {"YearLord", Form::once, Kind::weekLord, vedicDay, nullptr, true},
      {"MonthLord", Form::once, Kind::weekLord, vedicDay, nullptr, true},
      {"DayLord", Form::once, Kind::weekLord, vedicDay, nullptr, true},
      {"HourLord", Form::once, Kind::weekLord, vedicDay, nullptr, true},
      {"MoonDay", Form::once, Kind::integer, always, "", false},
      {"FirstNewMoonUT", Form::once, Kind::text, always, "", false},
      {"IsFirstNewMoonEclipse", Form::once, Kind::text, always, "", false},
      {"FirstQuarterUT", Form::once, Kind::text, always, "", false},
      {"FullMoonUT", Form::once, Kind::text, always, "", false},
      {"IsFullMoonEclipse", Form::once, Kind::text, always, "", false},
      {"LastQuarterUT", Form::once, Kind::text, always, "", false},
      {"SecondNewMoonUT", Form::once, Kind::text, always, "", false},
      {"IsSecondNewMoonEclipse", Form::once, Kind::text, always, "", false},
      {"StrengthOfPlanet #", Form::bodies, Kind::real, [](C c, int) { return planetsPlaced(c); },
       "***Error*** StrengthOfPlanet: cannot compute the strength of planet ", false, kPlanetCount - 1},
      {"GetKalaBala #", Form::bodies, Kind::real, [](C c, int) { return planetsPlaced(c); },
       "***Error GetKalaBala*** : cannot compute the strength of planet ", false, kPlanetCount - 1},
      {"StrengthOfHouse #", Form::houses, Kind::real,
       [](C c, int n) { return planetsPlaced(c) && fixedPlace(c, AS) && placed(c.fixhouses[n - 1]); },
       "***Error*** StrengthOfHouse: cannot compute the strength of house ", true},
      {"HAspectedBy # 0 -nav", Form::bodies, Kind::flag, fixedPlace, "*** Error *** Bad number of planet ", true},
      {"HFriendShip 1 # -rasi", Form::bodies, Kind::integer, fixedPlace, "*** Error HFriendShip *** Bad number of planet ", true},
      {"NumberOfBindus 3 0 -AR", Form::once, Kind::integer, [](C c, int) { return planetsPlaced(c) && fixedPlace(c, AS); },
       "Error: NumberOfBindus: second argument nashtaka must be from 0 to 6, Sun to Saturn ", false},
      {"StarConjunctionWith # 2", Form::bodies, Kind::integer, fixedPlace,
       "Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 ", false, 14},
      {"HQualityOfPlanet # 1", Form::bodies, Kind::integer, fixedPlace,
       "*** Error *** HQualityOfPlanet: Bad number of planet as first argument ", true},
      {"HQualityOfPlanet 0 #", Form::bodies, Kind::integer,
       [](C c, int j) { return fixedPlace(c, j) && (j != AS || !cuspgrid::qualityTowardsTheCuspsUnknown(c, SUN)); },
       "*** Error *** HQualityOfPlanet: Bad number of crosschecking as second argument ", true},
      {"HQualityOfAspect 1 # 0", Form::bodies, Kind::integer, fixedPlace,
       "*** Error *** HQualityOfAspect: second argument out of range ", true},
      // The birth place and moment, sidereal time.
      {"LongitudeOfBirthPlace -noformat", Form::once, Kind::real, always, "", false},
      {"LatitudeOfBirthPlace -noformat", Form::once, Kind::real, always, "", false},
      {"MeanRASunSpeed", Form::once, Kind::real, always, "", false},
      {"BirthDateHourUT", Form::once, Kind::text, always, "", false},
      {"EpsilonAngle", Form::once, Kind::real, always, "", false},
      {"SiderealTime", Form::once, Kind::real, always, "", false},
      {"BirthCounty", Form::once, Kind::text, always, "", false},
      {"BirthCity", Form::once, Kind::text, always, "", false},
      {"BirthTZ", Form::once, Kind::integer, always, "", false},
      {"BirthState", Form::once, Kind::text, always, "", false},
      {"BirthCountry", Form::once, Kind::text, always, "", false},
  };
  // The commands that answer nothing made from the current horoscope's
  // values: no chart, the options, the run's lists and files, a value given.
  const std::set<std::string> fromNoChartValue = {
      "SignOfPoint", "NameOfPlanet", "NameOfSub", "NameOfSign", "LordOfSign", "SetLongOfPlanet",
      "AstroIdStr2nTxt", "PutAstroTxt", "PutTxt", "Aya2JDET", "DateUT2JD", "ToZ360", "FormatSignLongitude",
      "SetPRDebug", "GetPRDebug", "SetCurrentHoroscope", "D2R", "R2D", "PrimaryDirection", "ComputeHoroscope",
      "IsCurrentHoroscopeValid", "GetCurrentHoroscopeNumber", "nfii", "GetHoroscopeCount", "GetAstroType", "isSHSD",
      "isHouseCuspCenter", "GetStarsCount", "NameOfStar", "CommentOfStar", "IdStar2Num", "IdOfStar", "GetLang",
      "exit", "GetPlanetCount", "JD2UTDate", "RemoveHoroscope", "GetHoroscopeDirectory"};
  // Every command of the table must appear in a form or in the no-chart list, and the sizes must
  // agree, so neither list holds a name the table lacks.
  std::set<std::string> named = fromNoChartValue;
  for (const Form& f : forms) named.insert(std::string(f.command).substr(0, std::string(f.command).find(' ')));
  for (const ScriptCommand& command : scriptCommands())
    EXPECT_TRUE(named.count(command.name)) << command.name << " is in no row of this table";
  EXPECT_EQ(named.size(), scriptCommands().size());

  // The grid charts, plus each house system at 70 degrees north at noon UT of one day.
  std::vector<cuspgrid::GridChart> charts = cuspgrid::gridCharts({9});
  for (signed char system : {CAMPANUS, ALCABITUS, ABENRAGEL, REGIOMONTANUS, PLACIDUS, HINDU})
    charts.push_back({system, 70.0L, 2000, 1, 1, 12});
  // Counts, per form, how often its inputs were present and how often absent over all charts.
  std::vector<int> lacking(std::size(forms)), having(std::size(forms));
  for (const cuspgrid::GridChart& g : charts) {
    SCOPED_TRACE(g.what());
    CurrentHoroscope = cuspgrid::computeGridChart(g, EPHEMERIS_LOW, options->chutes);
    // The predicates read this copy, taken before any command of the form loop runs.
    const CarteduCiel chart = CurrentHoroscope;
    // The reason the Vedic day is missing, used in the error of the forms whose error is null.
    const std::string why =
        noSunriseOrSunset(chart.birthdatehourut, chart.birthplace.longitude, chart.birthplace.latitude);
    for (size_t k = 0; k < std::size(forms); ++k) {
      const Form& f = forms[k];
      const int first = f.over == Form::houses ? 1 : 0;
      // A once form runs a single pass with n = 0.
      const int last = f.over == Form::houses ? kHouseCount : f.over == Form::bodies ? f.last : 0;
      for (int n = first; n <= last; ++n) {
        if (f.over == Form::bodies && f.noAngles && (n == AS || n == MH)) continue;
        std::string command = f.command;
        if (const size_t at = command.find('#'); at != std::string::npos) command.replace(at, 1, std::to_string(n));
        const std::string name = command.substr(0, command.find(' '));
        const std::string answer = eval(command);
        const std::string error = "ERROR: " + (f.error ? f.error : "***Error*** " + name + " " + why + ". ");
        // Where the values are present the answer must be of its kind, and where they are absent
        // it must be exactly the error. The exception is mayHave, which lets a house among partly
        // missing cusps be either.
        if (f.has(chart, n)) {
          ++having[k];
          EXPECT_TRUE(ofKind(answer, f.kind)) << command << " -> " << answer;
        } else if (f.mayHave && f.mayHave(chart, n)) {
          EXPECT_TRUE(answer == error || ofKind(answer, f.kind)) << command << " -> " << answer;
        } else {
          ++lacking[k];
          EXPECT_EQ(answer, error) << command;
        }
      }
    }
  }
  // The charts hold what each command is checked for.
  for (size_t k = 0; k < std::size(forms); ++k) {
    EXPECT_GT(having[k], 0) << forms[k].command;
    if (forms[k].lacksSomewhere) {
      EXPECT_GT(lacking[k], 0) << forms[k].command;
    }
  }
}

// A polar night (80 degrees north at the winter solstice) has no sunrise:
// Gulika and Mandi, counted from it, are missing, and so is every value
// made from them, as the chart listing shows NA there.
TEST_F(CommandAnswers, APolarNightLacksGulikaAndMandiOnly) {
  // HINDU is set in the options the commands read, and the polar chart then becomes chart 2.
  scriptContext().options->astro.houseSystem = HINDU;
  ASSERT_EQ(eval("ComputeHoroscope -datehourUT 2000-12-21 12:00:00 -place_longitude 0d -place_latitude {80d N} "
                 "-name Polar"),
            "2");
  for (int b = 0; b < kBodyCount; ++b)
    EXPECT_EQ(eval("FixLongOfPlanet " + std::to_string(b)).rfind("ERROR", 0) == 0, b == GULIKA || b == MANDI) << b;
  const std::string quality = "ERROR: *** Error *** HQualityOfPlanet: Bad number of ";
  const std::string aspect = "ERROR: *** Error *** HQualityOfAspect: ";
  const std::pair<const char*, std::string> answers[] = {
      {"HQualityOfPlanet 0 15", quality + "crosschecking as second argument "},
      {"HQualityOfPlanet 0 16", quality + "crosschecking as second argument "},
      {"HQualityOfPlanet 16 3", quality + "planet as first argument "},
      {"HQualityOfAspect 0 1 16", aspect + "third argument out of range "},
      {"HQualityOfAspect 0 15 7", aspect + "second argument out of range "},
      {"HQualityOfAspect 15 0 18", aspect + "first argument out of range "},
  };
  // Qualities naming body 15 or 16 fail on the argument that names it.
  for (const auto& [command, answer] : answers) EXPECT_EQ(eval(command), answer) << command;
  // Column 14, the ascendant column, the house strength and the house system's name still answer.
  for (const char* command : {"HQualityOfPlanet 0 14", "HQualityOfAspect 0 1 7", "StrengthOfHouse 1", "TypeOfHouse -name"})
    EXPECT_EQ(eval(command).rfind("ERROR", 0), std::string::npos) << command;
}

// A longitude a script gives a body the chart lacks (Gulika and Mandi in a
// polar night) is read back, but makes no sign: SetLongOfPlanet recomputes
// nothing derived, so the body still has no sign, subdivision, navamsa,
// lord or navamsa house, and each of those commands is its error, as before
// the longitude was given, never -1 or a house counted from the missing
// navamsa sign. A body the chart has keeps its signs as they were made.
TEST_F(CommandAnswers, ALongitudeAScriptGivesABodyTheChartLacksMakesNoSign) {
  scriptContext().options->astro.houseSystem = HINDU;
  ASSERT_EQ(eval("ComputeHoroscope -datehourUT 2000-12-21 12:00:00 -place_longitude 0d -place_latitude {80d N} "
                 "-name Polar"),
            "2");
  const std::pair<const char*, std::string> made[] = {
      {"FixSignOccupiedByPlanet #", "***Error*** FixSignOccupiedByPlanet: cannot find longitude of planet "},
      {"SignOfPlanet # -fix -rasi", "***Error*** SignOfPlanet : cannot get fixed longitude of planet"},
      {"SignOfPlanet # -fix -nav", "***Error*** SignOfPlanet : cannot get fixed longitude of planet"},
      {"LordOfPlanet # -fix -rasi", "***Error*** LordOfPlanet : cannot get fixed longitude of planet"},
      {"LordOfPlanet # -fix -nav", "***Error*** LordOfPlanet : cannot get fixed longitude of planet"},
      {"FixSubOfPlanet 0 #", "***Error*** FixSubOfPlanet: cannot find longitude of planet "},
      {"FixSubOfPlanet 4 #", "***Error*** FixSubOfPlanet: cannot find longitude of planet "},
      {"HouseOfPlanet # -shsd -nav", "***Error*** HouseOfPlanet: can't find house "},
      {"HouseOfPlanet # -shod -nav", "***Error*** HouseOfPlanet: can't find house "},
  };
  const auto with = [](const char* form, int body) {
    std::string command = form;
    command.replace(command.find('#'), 1, std::to_string(body));
    return command;
  };
  std::string before;
  // The Sun's answers before any longitude is set, joined into one text so they can be compared
  // afterwards.
  for (const auto& [form, error] : made) before += eval(with(form, SUN)) + " ";
  for (const int body : {GULIKA, MANDI, SUN}) {
    SCOPED_TRACE(body);
    // Each body accepts 100 degrees and reads it back as 100.0.
    ASSERT_EQ(eval("SetLongOfPlanet " + std::to_string(body) + " 100 -fix"), "1");
    EXPECT_EQ(eval("FixLongOfPlanet " + std::to_string(body)), "100.0");
    // The Sun's derived values are compared as a whole after the loop.
    if (body == SUN) continue;
    for (const auto& [form, error] : made) EXPECT_EQ(eval(with(form, body)), "ERROR: " + error) << form;
  }
  std::string after;
  for (const auto& [form, error] : made) after += eval(with(form, SUN)) + " ";
  // Setting the Sun's longitude left its sign, lord and houses as the computation made them.
  EXPECT_EQ(after, before);
  // The reference itself must hold no error, or the comparison would prove nothing.
  EXPECT_EQ(before.find("ERROR"), std::string::npos) << before;
}

// Tromso on the first day of light after the polar night (Monday
// 2000-01-17, sunrise 10:27 UT): a birth in that short day has its sunrise,
// the Moon as lord of the day and a lord of the hour; in the polar night the
// sunrise is said to be missing in words, and so are the lords counted from it.
TEST_F(CommandAnswers, TheFirstDayOfLightHasItsSunriseAndLords) {
  // Three births in the short day between sunrise and sunset. Each must have a sunrise and a
  // sunset matching to the minute, the Moon (1) as day lord, and an hour lord other than -1.
  for (const char* hour : {"10:40:00", "11:00:00", "11:15:00"}) {
    SCOPED_TRACE(hour);
    ASSERT_EQ(eval(std::string("ComputeHoroscope -datehourUT 2000-01-17 ") + hour +
                   " -place_longitude {18d57 E} -place_latitude {69d39 N} -name Light")
                  .rfind("ERROR", 0),
              std::string::npos);
    EXPECT_EQ(eval("SunRiseUT").rfind("2000-01-17 10:27:", 0), 0u) << eval("SunRiseUT");
    EXPECT_EQ(eval("SunSetUT").rfind("2000-01-17 11:21:", 0), 0u) << eval("SunSetUT");
    EXPECT_EQ(eval("DayLord"), "1");
    EXPECT_NE(eval("HourLord"), "-1");
  }
  // A birth in the polar night at the same place: the sunrise and each of the four lords give the
  // polar-night words instead of a value.
  ASSERT_EQ(eval("ComputeHoroscope -datehourUT 2000-12-21 12:00:00 -place_longitude {18d57 E} "
                 "-place_latitude {69d39 N} -name Night")
                .rfind("ERROR", 0),
            std::string::npos);
  EXPECT_EQ(eval("SunRiseUT"), "ERROR: ***Error*** SunRiseUT no sunrise: the Sun stays below the horizon (polar night). ");
  for (const char* lord : {"YearLord", "MonthLord", "DayLord", "HourLord"})
    EXPECT_EQ(eval(lord), "ERROR: ***Error*** " + std::string(lord) +
                              " no sunrise: the Sun stays below the horizon (polar night). ");
}

// Tromso on the first night after the midnight sun (2024-07-24 22:50 UT)
// and on the last day of light (2023-11-26 10:30 UT): the Vedic day opens at
// the last sunrise before the birth, weeks back for the first, and the
// lords and Gulika follow. So at the edges of the midnight sun and the polar
// night of 2025, where the Sun sets or rises within hours or a day or night
// of minutes lies between: the nearest sunrise before the birth, never the
// words; Gulika, counted from the Vedic day of the last sunrise on a
// Saturday, also at 89 30 N, however far back it lies. At the south pole on
// the June solstice the Sun stays 23.4 degrees below the horizon: polar
// night, in words.
TEST_F(CommandAnswers, TheEdgesOfPolarDaysHaveTheirVedicDayAndThePolesTheirWords) {
  // Each birth names the sunrise and sunset prefixes to expect, some only to the tens of minutes,
  // the day lord, and whether Gulika has a place. The hour lord must be one digit from 0 to 6, and
  // body 16 must always have a place.
  const char* const tromso = "-place_longitude {18d57 E} -place_latitude {69d39 N}";
  const struct {
    const char* when;
    const char* place;
    const char* sunrise;
    const char* sunset;
    const char* dayLord;
    bool gulika;
  } births[] = {
      {"2024-07-24 22:50:00", tromso, "2024-05-17 23:0", "2024-07-24 22:2", "6", true},
      {"2023-11-26 10:30:00", tromso, "2023-11-26 10:1", "2023-11-26 10:4", "0", true},
      {"2025-10-11 22:34:15", "-place_longitude {18d57'00.00\" E} -place_latitude {82d00'00.00\" S}",
       "2025-10-11 22:32:45", "2026-03-01 22:23:08", "6", true},
      {"2025-03-26 10:20:02", "-place_longitude {150d18 W} -place_latitude {87d N}", "2025-03-26 10:13:46",
       "2025-09-17 08:14:29", "2", true},
      {"2025-06-24 14:00:00", "-place_longitude {18d57 E} -place_latitude {66d N}", "2025-06-16 22:53:11",
       "2025-06-24 22:41:56", "4", true},
      {"2025-06-24 10:56:38", "-place_longitude {18d57 E} -place_latitude {66d N}", "2025-06-16 22:53:11",
       "2025-06-24 22:41:56", "4", true},
      {"2025-08-03 10:45:00", "-place_longitude {18d57 E} -place_latitude {72d N}", "2025-05-08 22:54:55",
       "2025-08-03 22:19:42", "3", true},
      {"2025-09-13 22:15:00", "-place_longitude {18d57 E} -place_latitude {87d S}", "2025-09-13 10:28:55",
       "2025-09-13 11:00:33", "6", true},
      {"2025-07-13 23:00:00", "-place_longitude {18d57 E} -place_latitude {69d S}", "2025-05-28 10:21:14",
       "2025-05-28 11:01:15", "2", true},
      {"2025-03-20 06:40:00", "-place_longitude {18d57 E} -place_latitude {89d30 N}", "2025-03-20 00:11:42",
       "2025-09-23 18:20:32", "5", true},
  };
  for (const auto& b : births) {
    SCOPED_TRACE(testing::Message() << b.when << " " << b.place);
    ASSERT_EQ(eval(std::string("ComputeHoroscope -datehourUT ") + b.when + " " + b.place + " -name Edge")
                  .rfind("ERROR", 0),
              std::string::npos);
    EXPECT_EQ(eval("SunRiseUT").rfind(b.sunrise, 0), 0u) << eval("SunRiseUT");
    EXPECT_EQ(eval("SunSetUT").rfind(b.sunset, 0), 0u) << eval("SunSetUT");
    EXPECT_EQ(eval("DayLord"), b.dayLord);
    const std::string hourLord = eval("HourLord");
    EXPECT_TRUE(hourLord.size() == 1 && hourLord[0] >= '0' && hourLord[0] <= '6') << hourLord;
    EXPECT_EQ(eval("FixLongOfPlanet 16").rfind("ERROR", 0), std::string::npos) << eval("FixLongOfPlanet 16");
    EXPECT_EQ(eval("FixLongOfPlanet 15").rfind("ERROR", 0) == 0, !b.gulika) << eval("FixLongOfPlanet 15");
  }
  // At the south pole in the southern winter, both SunRiseUT and SunSetUT give the polar-night
  // words; the sunset's message also says "no sunrise".
  ASSERT_EQ(eval("ComputeHoroscope -datehourUT 2000-06-21 12:00:00 -place_longitude 0d -place_latitude {90d S} "
                 "-name Pole")
                .rfind("ERROR", 0),
            std::string::npos);
  EXPECT_EQ(eval("SunRiseUT"), "ERROR: ***Error*** SunRiseUT no sunrise: the Sun stays below the horizon (polar night). ");
  EXPECT_EQ(eval("SunSetUT"), "ERROR: ***Error*** SunSetUT no sunrise: the Sun stays below the horizon (polar night). ");
}

// Interpretation texts saved by today's editors (UTF-8, with or without a
// mark) read as those in Windows-1252: the paragraph's title and text go to
// the output in the program's letters, and an accented id string is found,
// by a command as by a script.
TEST_F(CommandAnswers, InterpretationTextsInUtf8OrWindows1252) {
  namespace fs = std::filesystem;
  // File 2 is rewritten in each encoding and the run's context rebuilt so the new text is read.
  // The answers and the output must not depend on the file's encoding.
  const fs::path texts = root / "program" / "txtinterpretation" / "us";
  // "<a name="A1">Été à Paris</a>Passage: café, naïve, €uro" and an anchor "Été".
  const std::string utf8 =
      "<a name=\"A1\">\xC3\x89t\xC3\xA9 \xC3\xA0 Paris</a>Passage: caf\xC3\xA9, na\xC3\xAFve, \xE2\x82\xACuro\n"
      "<a name=\"\xC3\x89t\xC3\xA9\">\xC3\x89t\xC3\xA9</a>Summer <? PutTxt -nonewline [Name] ?>\n";
  const std::string windows1252 =
      "<a name=\"A1\">\xC9t\xE9 \xE0 Paris</a>Passage: caf\xE9, na\xEFve, \x80uro\n"
      "<a name=\"\xC9t\xE9\">\xC9t\xE9</a>Summer <? PutTxt -nonewline [Name] ?>\n";
  const struct {
    const char* what;
    std::string text;
  } kinds[] = {{"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8}, {"Windows-1252", windows1252}, {"UTF-8", utf8}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    writeWhole((texts / "inter_us2.txt").string(), kind.text);
    // The run's copy of the list, read again.
    ASSERT_TRUE(teardownScriptContext());
    ASSERT_TRUE(setupScriptContext(&owner, &errorText, &outputText));
    ASSERT_EQ(eval(commandtest::kCompute), "1");
    // Tcl hands the accented id over as UTF-8, and it must find the anchor in every file encoding.
    EXPECT_EQ(eval("AstroIdStr2nTxt \xC3\x89t\xC3\xA9 2"), "2");
    // A1 is paragraph 1 of file 2.
    EXPECT_EQ(eval("AstroIdStr2nTxt A1 2"), "1");
    freshTexts();
    EXPECT_EQ(eval("PutAstroTxt 1 2"), "1");
    // The output is in Windows-1252 bytes whichever encoding the file used, and the title runs
    // straight into the text.
    EXPECT_EQ(output(), "\xC9t\xE9 \xE0 ParisPassage: caf\xE9, na\xEFve, \x80uro\n");
    freshTexts();
    EXPECT_EQ(eval("PutAstroTxt 2 2 -notitle"), "1");
    // The second paragraph's embedded code runs and writes the chart's name.
    EXPECT_EQ(output(), "Summer Durand\n");
  }
  // A script asks by the id string and puts both paragraphs.
  ASSERT_TRUE(runTcl("set n [AstroIdStr2nTxt \"\\u00c9t\\u00e9\" 2]\n"
                     "PutAstroTxt 1 2 -notitle\n"
                     "PutTxt $n\n"));
  // The paragraph comes first, then the number AstroIdStr2nTxt found, each on its own line, with
  // nothing in the error text.
  EXPECT_EQ(output(), "Passage: caf\xE9, na\xEFve, \x80uro\n2\n");
  EXPECT_EQ(errors(), "");
}

// PutAstroTxt writes a paragraph's title and text to the output, with or without the title, the
// HTML comment, the id string and the text, and runs its embedded code. Bad file or paragraph
// numbers fail.
TEST_F(CommandAnswers, InterpretationParagraphsGoToTheOutputWithTheirCode) {
  EXPECT_EQ(eval("PutAstroTxt 1"), "1");
  // Paragraph 1 of file 1 by default: the title then the text, with no separator.
  EXPECT_EQ(output(), "First alphaOne alpha.\n");
  freshTexts();
  EXPECT_EQ(eval("PutAstroTxt 2 -notitle"), "1");
  // The embedded PutTxt ran with the current chart's name.
  EXPECT_EQ(output(), "Before Durand after.\n");
  freshTexts();
  EXPECT_EQ(eval("PutAstroTxt 3 2 -notitle"), "1");
  // The HTML comment is kept unless -nocomments is given.
  EXPECT_EQ(output(), "Third beta<!-- hidden --> text.\n");
  freshTexts();
  EXPECT_EQ(eval("PutAstroTxt 3 -nocomments -idstr -notxt"), "1");
  // -idstr puts the anchor's id before the title; -notxt drops the text and, with it, the newline.
  EXPECT_EQ(output(), "thirdThird title");
  freshTexts();
  // The message is searched for inside a longer answer, and nothing reaches the output.
  const std::string fileFive = eval("PutAstroTxt 3 2 5");
  EXPECT_EQ(fileFive.rfind("ERROR: ", 0), 0u);
  EXPECT_NE(fileFive.find("***Error*** : cannot read korvanta paragraph text n\xC2\xB0 = 3 in interpretation file n\xC2\xB0 = 5. "),
            std::string::npos)
      << fileFive;
  EXPECT_EQ(output(), "");
  // Paragraph 4 is beyond file 1's three paragraphs.
  EXPECT_EQ(eval("PutAstroTxt 4").rfind("ERROR: Cannot find interpretation for file: ", 0), 0u);
  // Debug mode brings the indexes up to date first.
  EXPECT_EQ(eval("SetPRDebug -on"), "1");
  freshTexts();
  EXPECT_EQ(eval("PutAstroTxt 1 2 -notitle"), "1");
  // With debug on, paragraph 1 of file 2 is read as the file now stands.
  EXPECT_EQ(output(), "One beta.\n");
  // An id string of 1,000 characters is cut into the message, never past it.
  const std::string longId(1000, 'i');
  // File 9 does not exist, so the failure message quotes the long id.
  const std::string failed = eval("AstroIdStr2nTxt " + longId + " 9");
  ASSERT_EQ(failed.rfind("ERROR: ", 0), 0u);
  EXPECT_NE(failed.find("***Error*** : AstroIdStr2nTxt file= 9 idstr = iii"), std::string::npos);
  // The command's own part is formatted into 300 characters.
  EXPECT_EQ(failed.substr(failed.find("***Error*** : AstroIdStr2nTxt")).size(), 299u);
}

// A group's shared folder (root's, 3775: its members may add entries there,
// each kept to its owner, and the system's own rule for links does not
// reach it) where another member keeps replacing what stands at a text's
// name while a script reads the text's passages: by a link of the member's
// renamed over the name, alternately to root's text and to the member's
// copy, whose passage runs code; or by a folder of the member's, holding
// that copy, made at the text's folder's name and taken away again. No
// passage of the copy is ever read and its code leaves no mark: the rule
// follows no link another user made, and the text is read from the file
// the rule looked at, never opened by its name again. The reader is root,
// the member a second account, which only root can act as.
TEST_F(CommandAnswers, ATextAnotherMemberKeepsReplacingIsNeverReadFromTheirFile) {
  // Runs only as root, since the member process must switch to a second user and group.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as a second account, which replaces the text while it is read";
  namespace fs = std::filesystem;
  constexpr uid_t kMember = 12345;
  constexpr gid_t kTeam = 12340;
  // The test's root folder is opened to others, so the member can reach the team folder and its
  // own folder.
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const fs::path team = root / "team", theirs = root / "theirs", mark = root / "mark";
  // The team folder belongs to root and group kTeam, with set-group-id and sticky bits (03775).
  // The group can write to it; others cannot.
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(team, 0, 03775));
  ASSERT_EQ(::chown(team.c_str(), 0, kTeam), 0);
  ASSERT_EQ(::chmod(team.c_str(), 03775), 0);
  // The member's own folder holds its copy, and only the member can change it.
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(theirs, kMember, 0755));
  // Root's text and the member's copy, their anchors at the same offsets:
  // the index of either finds the passages of the other.
  const std::string code = "<? close [open {" + mark.string() + "} w] ?>theirs";
  const auto textWith = [](const std::string& passage) {
    return "<a name=one>One</a>" + passage + "\n<a name=two>Two</a>end\n";
  };
  // ours pads its passage with dots to the code passage's length, so both texts put their anchors
  // at the same offsets.
  const std::string ours = textWith("ours" + std::string(code.size() - 4, '.')), copy = textWith(code);
  const fs::path oursPath = root / "ours.txt", copyPath = theirs / "copy.txt";
  writeWhole(oursPath.string(), ours);
  ASSERT_NO_FATAL_FAILURE(makeOwnedFile(copyPath, copy, kMember, 0644));
  // The interpretation list SetUp wrote in the private directory; its first entry is pointed at
  // the shared name below.
  const std::string listPath = (root / "private" / kInterpretationListFileName).string();

  enum class Way { link, folder };
  for (const Way way : {Way::link, Way::folder}) {
    SCOPED_TRACE(way == Way::link ? "a link renamed over the name" : "a folder made at the name");
    // Every name the member's process uses, made before it starts (it only
    // calls the system).
    const std::string text = (team / "text").string(), next = (team / ".next").string();
    const std::string sub = (team / "sub").string(), subNew = (team / "sub.new").string(),
                      subOld = (team / "sub.old").string(), subNewText = subNew + "/text",
                      subOldText = subOld + "/text";
    std::string listed;
    // In the link way the name starts as the member's link to root's text. In the folder way
    // root's own folder and text stand at the name while the list is read, and are removed before
    // the reads.
    if (way == Way::link) {
      listed = text;
      ASSERT_NO_FATAL_FAILURE(makeOwnedLink(oursPath, text, kMember));
    } else {
      // Root's folder there while the list is checked, gone when the reads begin.
      listed = sub + "/text";
      fs::create_directory(sub);
      writeWhole(listed, ours);
    }
    MemTabInterpretation_File list;
    ASSERT_TRUE(list.loadFromFile(listPath.c_str()));
    Interpretation_File entry = *list.at(0);
    // %s through snprintf copies the path into the entry's fixed field and terminates it.
    std::snprintf(entry.path, sizeof entry.path, "%s", listed.c_str());
    ASSERT_TRUE(list.setValue(0, entry));
    ASSERT_TRUE(list.saveToFile(listPath.c_str(), true, false));
    // The context is rebuilt so the run reads the edited list.
    ASSERT_TRUE(teardownScriptContext());
    ASSERT_TRUE(setupScriptContext(&owner, &errorText, &outputText));
    ASSERT_EQ(eval(commandtest::kCompute), "1");
    if (way == Way::folder) fs::remove_all(sub);

    // A pipe used only as a stop signal. The member sees end of file once the parent closes the
    // write end; until then the non-blocking read returns -1 and the loop goes on.
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::fcntl(stop[0], F_SETFL, O_NONBLOCK), 0);
    const pid_t member = ::fork();
    ASSERT_GE(member, 0);
    if (member == 0) {
      ::close(stop[1]);
      // Drops root for the member's group and user, setting all three ids of each, so the process
      // cannot switch back. Exit codes 2 to 5 name the step that failed.
      if (::setgroups(1, &kTeam) != 0 || ::setresgid(kTeam, kTeam, kTeam) != 0 ||
          ::setresuid(kMember, kMember, kMember) != 0)
        ::_exit(2);
      for (unsigned i = 0;; ++i) {
        char byte;
        if (::read(stop[0], &byte, 1) == 0) ::_exit(0);
        // The link way makes a new link at .next, to root's text or to the copy in turn, and
        // renames it over the name, so the name is never absent.
        if (way == Way::link) {
          if (::symlink(i % 2 ? copyPath.c_str() : oursPath.c_str(), next.c_str()) != 0 ||
              ::rename(next.c_str(), text.c_str()) != 0)
            ::_exit(3);
          continue;
        }
        // The folder way builds sub.new holding the copy, renames it to sub, then renames it away
        // and deletes it, so a folder with the copy stands at sub only briefly.
        if (::mkdir(subNew.c_str(), 0755) != 0) ::_exit(4);
        const int fd = ::open(subNewText.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, copy.data(), copy.size()) != static_cast<ssize_t>(copy.size()) || ::close(fd) != 0 ||
            ::rename(subNew.c_str(), sub.c_str()) != 0 || ::rename(sub.c_str(), subOld.c_str()) != 0 ||
            ::unlink(subOldText.c_str()) != 0 || ::rmdir(subOld.c_str()) != 0)
          ::_exit(5);
      }
    }
    ::close(stop[0]);
    int reads = 0, theirsRead = 0;
    std::string refused;
    {
      // Each refusal is also written on the standard error: not thousands
      // of lines in the test's log.
      const int savedError = ::dup(2);
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      ::dup2(null, 2);
      for (int i = 0; i < 3000; ++i) {
        freshTexts();
        const std::string answer = eval("PutAstroTxt 1 1 -notitle");
        // Counts successful reads and keeps the last refusal; any output containing "theirs"
        // counts as a read of the copy.
        if (answer == "1") ++reads;
        else refused = answer;
        if (output().find("theirs") != std::string::npos) ++theirsRead;
      }
      ::dup2(savedError, 2);
      ::close(savedError);
      ::close(null);
    }
    ::close(stop[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(member, &status, 0), member);
    // The member must have run its loop to the end, every step succeeding.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_EQ(theirsRead, 0);
    // Nothing the member could lead elsewhere is read at all: the link is
    // named, or the folder, or the name that held nothing.
    EXPECT_EQ(reads, 0);
    if (way == Way::link) {
      // The refusal names the path twice and the member's user number, kMember.
      EXPECT_NE(refused.find(text + ": " + text + " is a link that another user made (user number 12345)"),
                std::string::npos)
          << refused;
    }
    // Removes any mark and the name left by this way before the next way starts.
    fs::remove(mark);
    fs::remove(text);
  }
}
