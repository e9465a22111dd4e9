// The script commands that take a value: each answers what its page says for
// the values at its bounds, and fails with a Tcl error naming the argument
// for an infinite, huge or out-of-range one (never an answer such as
// "ERROR", Inf or 0.0 made from nothing).
#include <string>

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
  };
  for (const ValueCase& c : cases) EXPECT_EQ(eval(c.script), c.answer) << c.script;
  // Bodies 0 and 14 are taken: a star number, or -1 for none within the orb.
  for (const char* script : {"StarConjunctionWith 0 1", "StarConjunctionWith 14 1"})
    EXPECT_EQ(eval(script).rfind("ERROR", 0), std::string::npos) << script;
  mydatehour midnight;
  midnight.setJDUT(2451544.5L);
  expectReal("DateUT2JD -ET 2000-01-01", midnight.jdET());
}
