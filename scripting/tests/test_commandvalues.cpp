// The script commands that take a value: each answers what its page says for
// the values at its bounds, and fails with a Tcl error naming the argument
// for an infinite, huge or out-of-range one (never an answer such as
// "ERROR", Inf or 0.0 made from nothing).
#include <string>

#include "documents/tests/birthvaluecases.h"
#include "foundation/tests/hostiledates.h"
#include "scripting/context.h"
#include "scripting/tests/commandworld.h"

namespace {

struct ValueCase {
  const char* script;
  const char* answer;  // "ERROR: " and the message for a failure
};

}  // namespace

using CommandValues = CommandWorld;

TEST_F(CommandValues, EachAnswersItsPageOrFailsNamingTheArgument) {
  const ValueCase cases[] = {
      // JD2UTDate: a Julian day that is no date fails as the date commands do.
      {"JD2UTDate 2451545.0 -UT", "2000-01-01 12:00:00.00 GD"},
      {"JD2UTDate Inf -UT", "ERROR: *** Error JD2UTDate *** jd first argument is no date "},
      {"JD2UTDate -Inf -ET", "ERROR: *** Error JD2UTDate *** jd first argument is no date "},
      {"JD2UTDate 1e308 -UT", "ERROR: *** Error JD2UTDate *** jd first argument is no date "},
      {"JD2UTDate 1e10 -UT", "ERROR: *** Error JD2UTDate *** jd first argument is no date "},
      {"JD2UTDate -1e10 -ET", "ERROR: *** Error JD2UTDate *** jd first argument is no date "},
      // ToZ360: 0 to 360, 360 excluded; an infinite number has no place.
      {"ToZ360 -30", "330.0"},
      {"ToZ360 360", "0.0"},
      {"ToZ360 -1e-20", "0.0"},
      {"ToZ360 1e308", "296.0"},
      {"ToZ360 -1e308", "64.0"},
      {"ToZ360 Inf", "ERROR: *** Error ToZ360 *** number must be finite "},
      {"ToZ360 -Inf", "ERROR: *** Error ToZ360 *** number must be finite "},
      // Ayanamsa: two Julian days of dates.
      {"Ayanamsa 2451545 2451545", "0.0"},
      {"Ayanamsa 1e308 2451545", "ERROR: ***Error*** Ayanamsa: jd_et is no date "},
      {"Ayanamsa Inf 2451545", "ERROR: ***Error*** Ayanamsa: jd_et is no date "},
      {"Ayanamsa 2451545 -1e10", "ERROR: ***Error*** Ayanamsa: jd_zero_et is no date "},
      // PrimaryDirection: the Sun's speed is a finite number (0 or below: the arc).
      {"PrimaryDirection 1 0.1 1 0.1 0.5 2 0.4 0.01", "0.0"},
      {"PrimaryDirection 1 0.1 1 0.1 0.5 2 0.4 -1", "0.0"},
      {"PrimaryDirection 1 0.1 2 -0.1 0.8 3 0.409 Inf",
       "ERROR: *** Error *** PrimaryDirection: mean_sun_ra_speed_rads must be finite "},
      {"PrimaryDirection 1 0.1 2 -0.1 0.8 3 0.409 -Inf",
       "ERROR: *** Error *** PrimaryDirection: mean_sun_ra_speed_rads must be finite "},
      // StarConjunctionWith: nplanet 0 to 14 as its message says; a finite orb.
      {"StarConjunctionWith 15 2", "ERROR: Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 "},
      {"StarConjunctionWith 16 2", "ERROR: Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 "},
      {"StarConjunctionWith -1 2", "ERROR: Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 "},
      {"StarConjunctionWith 0 Inf",
       "ERROR: Error: StarConjunctionWith: second argument orbe must be a decimal number "},
      // DateUT2JD: the hour is optional.
      {"DateUT2JD", "ERROR: ***Error*** Usage: DateUT2JD [-ET] MM/DD/YYYY HHhMM'SS\" "},
      {"DateUT2JD -ET", "ERROR: ***Error*** Usage: DateUT2JD [-ET] MM/DD/YYYY HHhMM'SS\" "},
      {"DateUT2JD 2000-01-01", "2451544.5"},
      {"DateUT2JD 2000-01-01 12:00:00", "2451545.0"},
      {"DateUT2JD 2000-13-01", "ERROR: ***Error*** DateUT2JD can't get date "},
      // SetLongOfPlanet: a longitude the chart can hold, any number of turns
      // (its page: no reduction), never one whose sign cannot be counted.
      {"SetLongOfPlanet 0 Inf -mov", "ERROR: ***Error*** SetLongOfPlanet: secong argument must by a double "},
      {"SetLongOfPlanet 0 -Inf -fix", "ERROR: ***Error*** SetLongOfPlanet: secong argument must by a double "},
      {"SetLongOfPlanet 0 1e308 -mov", "ERROR: ***Error*** SetLongOfPlanet: secong argument must by a double "},
      {"SetLongOfPlanet 0 -1e8 -fix", "ERROR: ***Error*** SetLongOfPlanet: secong argument must by a double "},
      {"SetLongOfPlanet 0 NaN -mov", "ERROR: ***Error*** SetLongOfPlanet: secong argument must by a double "},
      // HouseOfPoint: a point longitude likewise, in either zodiac and chart.
      {"HouseOfPoint Inf -shsd -rasi -fix", "ERROR: ***Error*** HouseOfPoint: must by a number "},
      {"HouseOfPoint -1e308 -shsd -nav -mov", "ERROR: ***Error*** HouseOfPoint: must by a number "},
      {"HouseOfPoint 1e8 -shod -rasi -mov", "ERROR: ***Error*** HouseOfPoint: must by a number "},
      // D2R and R2D: a finite real, and an answer a Tcl real holds.
      {"D2R 180", "3.141592653589793"},
      {"D2R Inf", "ERROR: *** Error D2R *** cannot get double "},
      {"R2D -Inf", "ERROR: *** Error R2D *** cannot get double "},
      {"R2D 1e308", "ERROR: *** Error R2D *** cannot get double "},
      // Aya2JDET: two finite reals, each named when it is not.
      {"Aya2JDET Inf", "ERROR: ***Error*** Usage: Aya2JDET cannot get double from first parameter "},
      {"Aya2JDET 0.4 -Inf", "ERROR: ***Error*** Usage: Aya2JDET cannot get double from second parameter "},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(eval(c.script), c.answer) << c.script;
  // Bodies 0 and 14 are taken: a star number, or -1 for none within the orb.
  // ... and the Sun, whose longitude the refused values left as computed, still answers.
  for (const char* script : {"StarConjunctionWith 0 1", "StarConjunctionWith 14 1", "LatOfPlanet 0 -mov",
                             "FixSignOccupiedByPlanet 0"})
    EXPECT_EQ(eval(script).rfind("ERROR", 0), std::string::npos) << script;
  // Any number of turns just below the bound is a longitude.
  EXPECT_EQ(eval("SetLongOfPlanet 1 400 -mov"), "1");
  EXPECT_EQ(eval("MovLongOfPlanet 1"), "400.0");
  EXPECT_EQ(eval("SetLongOfPlanet 1 -99999999 -fix"), "1");
  EXPECT_EQ(eval("FixLongOfPlanet 1"), "-99999999.0");
  mydatehour midnight;
  midnight.setJDUT(2451544.5L);
  expectReal("DateUT2JD -ET 2000-01-01", midnight.jdET());
}

// ComputeHoroscope takes each value of the birth data it holds at the bound
// of its range and fails one past it naming the option, as New horoscope,
// the import and the horoscope file take and refuse it: a text is never cut.
TEST_F(CommandValues, ComputeHoroscopeTakesEachBirthValueWithinItsRangeOrFailsNamingTheOption) {
  using namespace birthvaluecases;
  // The values' own ranges, at the medium accuracy, whose dates are the
  // calendar's (the low one computes the years 1800 to 2199 only).
  scriptContext().options->ephemerisAccuracy = EPHEMERIS_MEDIUM;
  const auto feed = [&](const Birth& b) {
    Outcome o;
    const std::string answer = eval("ComputeHoroscope -datehourUT {" + b.ut.text() + "} -place_longitude {" +
                                    b.longitude + "} -place_latitude {" + b.latitude + "} -name {" + b.lastName +
                                    "} -first_name {" + b.firstName + "} -sex F -city_name {" + b.city +
                                    "} -county_name {" + b.county + "} -state_name {" + b.state +
                                    "} -country_name {" + b.country + "}");
    o.taken = answer.rfind("ERROR: ", 0) != 0;
    o.refusal = answer;
    if (o.taken) o.chart = CurrentHoroscope;
    return o;
  };
  const auto names = [](const Outcome& o, const Case& c) {
    const std::string head = "ERROR: *** Error *** ComputeHoroscope: ";
    switch (c.refused) {
      case Field::lastName: return o.refusal == head + "-name: at most 29 characters (30 given). ";
      case Field::firstName: return o.refusal == head + "-first_name: at most 29 characters (30 given). ";
      case Field::city: return o.refusal == head + "-city_name: at most 34 characters (35 given). ";
      case Field::county: return o.refusal == head + "-county_name: at most 30 characters (31 given). ";
      case Field::state: return o.refusal == head + "-state_name: at most 59 characters (60 given). ";
      case Field::country: return o.refusal == head + "-country_name: at most 59 characters (60 given). ";
      case Field::ut:
        return o.refusal.rfind(head + "-datehourUT: ", 0) == 0 ||
               o.refusal == head + "cannot translate string to date hour " ||
               o.refusal == head + "date hour out of the range of the ephemeris ";
      case Field::longitude: return o.refusal == head + "place longitude out of range ";
      case Field::latitude: return o.refusal == head + "place latitude out of range ";
      default: return false;
    }
  };
  expectEachCase("ComputeHoroscope", feed, names, true);
  // The report's names: 36 characters, a 40-character city, an 80-character
  // country; nothing is added to the list.
  const std::string count = eval("GetHoroscopeCount");
  EXPECT_EQ(eval("ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 2d -place_latitude 48d -name " +
                 std::string(36, 'N')),
            "ERROR: *** Error *** ComputeHoroscope: -name: at most 29 characters (36 given). ");
  EXPECT_EQ(eval("ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 2d -place_latitude 48d -name N "
                 "-city_name " + std::string(40, 'C')),
            "ERROR: *** Error *** ComputeHoroscope: -city_name: at most 34 characters (40 given). ");
  EXPECT_EQ(eval("ComputeHoroscope -datehourUT 2000-01-01 -place_longitude 2d -place_latitude 48d -name N "
                 "-country_name " + std::string(80, 'K')),
            "ERROR: *** Error *** ComputeHoroscope: -country_name: at most 59 characters (80 given). ");
  EXPECT_EQ(eval("ComputeHoroscope -datehourUT {2000-01-01 12:00:59.996} -place_longitude 2d -place_latitude 48d "
                 "-name N"),
            "ERROR: *** Error *** ComputeHoroscope: -datehourUT: the seconds are not from 0 to 59.99 ");
  EXPECT_EQ(eval("GetHoroscopeCount"), count);
}

// Texts cross between a script and the program as characters: the options
// of ComputeHoroscope are kept in Windows-1252 and counted in characters, a
// character it cannot hold is refused naming the option, and what the
// program answers and prints comes back as the same characters (once the
// UTF-8 bytes were kept: "Ren\xC3\xA9" shown as "RenÃ©", 15 é refused as 30).
TEST_F(CommandValues, TextsCrossAsCharactersBothWays) {
  const std::string head = "ComputeHoroscope -datehourUT {2000-01-01 12:00:00} -place_longitude 2d -place_latitude 48d ";
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "\xC3\xA9";  // é, 15 times (30 bytes in UTF-8)
  ASSERT_EQ(eval(head + "-name Ren\xC3\xA9 -first_name " + fifteen +
                 " -city_name Stra\xC3\x9F" "e -county_name \xE2\x82\xAC -state_name \xC3\x85land -country_name "
                 "{\xC5\x92uvre \xC5\xA0}"),
            "2");
  EXPECT_STREQ(CurrentHoroscope.person.lastname, "Ren\xE9");
  EXPECT_STREQ(CurrentHoroscope.person.firstname, std::string(15, '\xE9').c_str());
  EXPECT_STREQ(CurrentHoroscope.birthplace.city, "Stra\xDF" "e");
  EXPECT_STREQ(CurrentHoroscope.birthplace.county, "\x80");
  EXPECT_STREQ(CurrentHoroscope.state, "\xC5land");
  EXPECT_STREQ(CurrentHoroscope.country, "\x8Cuvre \x8A");
  // Answered as the same characters; printed in the program's text.
  EXPECT_EQ(eval("Name"), "Ren\xC3\xA9");
  EXPECT_EQ(eval("BirthCity"), "Stra\xC3\x9F" "e");
  EXPECT_EQ(eval("BirthCounty"), "\xE2\x82\xAC");
  EXPECT_EQ(eval("BirthCountry"), "\xC5\x92uvre \xC5\xA0");
  EXPECT_EQ(eval("string length [FirstName]"), "15");
  outputText->Clear();
  EXPECT_EQ(eval("PutTxt -nonewline \"[Name] [BirthCity] [BirthCounty]\""), "Ren\xC3\xA9 Stra\xC3\x9F" "e \xE2\x82\xAC");
  EXPECT_EQ(output(), "Ren\xE9 Stra\xDF" "e \x80");
  // A Windows-1252 text made by the script is its characters too.
  EXPECT_EQ(eval(head + "-name [encoding convertto cp1252 Ren\xC3\xA9]"), "3");
  EXPECT_STREQ(CurrentHoroscope.person.lastname, "Ren\xE9");

  // One character Windows-1252 cannot hold refuses the chart naming its option.
  const std::string kCannot = " cannot be stored: the program keeps its texts in Windows-1252 (Western European letters). ";
  const std::string p = "ERROR: *** Error *** ComputeHoroscope: ";
  const struct {
    std::string options;
    std::string answer;
  } refused[] = {
      {"-name \xE4\xB8\xAD", p + "-name: the character U+4E2D" + kCannot},
      {"-name X -first_name {Ren\xC3\xA9 \xE4\xB8\xAD \xD7\x90}", p + "-first_name: the characters U+4E2D U+05D0" + kCannot},
      {"-name X -city_name \xF0\x9F\x98\x80", p + "-city_name: the character U+1F600" + kCannot},
      {"-name X -country_name [format %c 0x100]", p + "-country_name: the character U+0100" + kCannot},
      {"-name [encoding convertto cp1252 \xE2\x82\xAC]", p + "-name: the character U+0080" + kCannot},
      {"-name " + fifteen + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       p + "-name: at most 29 characters (30 given). "},
  };
  for (const auto& r : refused) EXPECT_EQ(eval(head + r.options), r.answer) << r.options;
  EXPECT_EQ(eval("GetHoroscopeCount"), "3");
  // PutTxt prints the program's text: a character it cannot hold is refused.
  outputText->Clear();
  EXPECT_EQ(eval("PutTxt -nonewline \xE4\xB8\xAD"),
            "ERROR: ***Error*** PutTxt: the character U+4E2D" + kCannot);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(eval("PutTxt -noprint \xE4\xB8\xAD"), "\xE4\xB8\xAD\n");
  // A word named in an error comes back as typed; the error text holds its
  // program's form.
  EXPECT_EQ(eval("SignOfPlanet 0 -m\xC3\xA9v"), "ERROR: ***Error***\"SignOfPlanet\": bad argument -m\xC3\xA9v");
  EXPECT_NE(errors().find("bad argument -m\xE9v"), std::string::npos) << errors();
}

// Every command that takes a text names the same characters it cannot hold,
// however the script made the word: one written in the script, or one Tcl
// built from its characters (once the title of SetCurrentHoroscope, read
// from Tcl's own byte form, named U+FFFD for the U+1F600 that a name named).
// U+0000 is one of them: the text would end there (once "a\0b" made a chart
// named "a").
TEST_F(CommandValues, TheCommandsTakingTextsRefuseTheSameCharacters) {
  const std::string compute =
      "ComputeHoroscope -datehourUT {2000-01-01 12:00:00} -place_longitude 2d -place_latitude 48d -name ";
  const std::string kCannot = " cannot be stored: the program keeps its texts in Windows-1252 (Western European letters). ";
  const struct {
    const char* word;
    const char* characters;
  } words[] = {
      {"\xE4\xB8\xAD", "the character U+4E2D"},
      {"{Ren\xC3\xA9 \xE4\xB8\xAD \xD7\x90}", "the characters U+4E2D U+05D0"},
      {"\xF0\x9F\x98\x80", "the character U+1F600"},
      {"[string range x\xF0\x9F\x98\x80 1 end]", "the character U+1F600"},
      {"[string reverse \xF0\x9F\x98\x80\xE4\xB8\xAD]", "the characters U+4E2D U+1F600"},
      {"[encoding convertto cp1252 \xE2\x82\xAC]", "the character U+0080"},
      {"a\\0b", "the character U+0000"},
      {"\"\xE4\xB8\xAD a\\0b\"", "the characters U+0000 U+4E2D"},
  };
  for (const auto& w : words) {
    SCOPED_TRACE(w.word);
    EXPECT_EQ(eval(compute + w.word), "ERROR: *** Error *** ComputeHoroscope: -name: " + (w.characters + kCannot));
    EXPECT_EQ(eval(std::string("SetCurrentHoroscope -title ") + w.word),
              "ERROR: ***Error*** SetCurrentHoroscope -title: " + (w.characters + kCannot));
    EXPECT_EQ(eval(std::string("AstroIdStr2nTxt ") + w.word),
              "ERROR: ***Error*** AstroIdStr2nTxt id_str: " + (w.characters + kCannot));
    EXPECT_EQ(eval(std::string("PutTxt ") + w.word), "ERROR: ***Error*** PutTxt: " + (w.characters + kCannot));
  }
}

// A date-hour given to a script command is read by the one rule of its text.
TEST_F(CommandValues, DatesOfTheCommandsFollowTheOneRule) {
  for (const char* text : hostiledates::kHostileDates) {
    EXPECT_EQ(eval(std::string("DateUT2JD {") + text + "}"), "ERROR: ***Error*** DateUT2JD can't get date ") << text;
    EXPECT_EQ(eval(std::string("ComputeHoroscope -datehourUT {") + text +
                   "} -place_longitude 2d -place_latitude 48d -name X"),
              "ERROR: *** Error *** ComputeHoroscope: cannot translate string to date hour ")
        << text;
  }
  for (const hostiledates::TakenDate& t : hostiledates::kTakenDates)
    expectReal(std::string("DateUT2JD {") + t.text + "}", t.julian ? 2451558.0L : 2451545.0L);
}
