// Every field of the tools program that takes a place or an angle, with its
// kind: the editors' columns, the text lines the transfers read, and the
// calculators. Each keeps what is typed or refuses it naming the field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/tests/anglefieldcases.h"
#include "foundation/myangle.h"
#include "tools/calculators.h"
#include "tools/textforms.h"

namespace {

using namespace anglefieldcases;

// An editor column of a record: the value the record holds after the text,
// or the column's message.
template <typename T, typename Value>
Outcome column(bool (*textToField)(int, T&, const char*, char*, int), int index, const std::string& text,
               Value value) {
  // A fresh value-initialized record for each text, so a value stored by an earlier case can never
  // make a later case look taken.
  T record{};
  char message[300] = "";
  // On refusal the Outcome holds no value and the column's message; on success it holds what the
  // accessor reads from the record and no message.
  if (!textToField(index, record, text.c_str(), message, sizeof message)) return {{}, message};
  return {value(record), {}};
}

// Builds one Cities text line holding the name Paris, an empty county, the two coordinates and
// zone 1, so that a refusal can only come from the coordinate under test.
Outcome cityLine(const std::string& longitude, const std::string& latitude, bool wantLongitude) {
  Ville v;
  std::string why;
  const std::string line = "Paris@@" + longitude + "@" + latitude + "@1@";
  // The reason the line reader reports becomes the Outcome's message, which is compared with the
  // field's expected refusal.
  if (!villeFromTextLine(&v, line.c_str(), &why)) return {{}, why};
  return {wantLongitude ? v.longitude : v.latitude, {}};
}

TEST(ToolsAngleFields, CitiesAndTimeZonesTakeTheirOwnKind) {
  // The first case of each list is the partner coordinate while the other one is tested, so each
  // list must begin with a text its field takes.
  const std::string paris = latitudes().front().text, parisLongitude = longitudes().front().text;
  const auto longitudeOf = [](const Ville& v) { return v.longitude; };
  const auto latitudeOf = [](const Ville& v) { return v.latitude; };
  const auto correctionOf = [](const RegimeHoraire& r) { return r.correction; };
  // The editor columns and the text-line readers for the same kind share one case list and one
  // message, so both paths must take and refuse exactly the same texts.
  const Field fields[] = {
      {"Cities editor, Longitude", longitudes(), "Longitude not valid",
       [&](const std::string& t) { return column<Ville>(villeTextToField, 2, t, longitudeOf); }},
      {"Cities editor, Latitude", latitudes(), "Latitude not valid",
       [&](const std::string& t) { return column<Ville>(villeTextToField, 3, t, latitudeOf); }},
      {"Text to Cities, longitude", longitudes(), "Longitude not valid",
       [&](const std::string& t) { return cityLine(t, paris, true); }},
      {"Text to Cities, latitude", latitudes(), "Latitude not valid",
       [&](const std::string& t) { return cityLine(parisLongitude, t, false); }},
      {"Time zones editor, Correction", corrections(), "Correction not valid",
       [&](const std::string& t) { return column<RegimeHoraire>(regimeHoraireTextToField, 2, t, correctionOf); }},
      {"Text to Time zone, correction", corrections(), "Correction not valid",
       [&](const std::string& t) -> Outcome {
         RegimeHoraire r;
         std::string why;
         // Both period dates and the comment are fixed valid texts, so only the correction under
         // test can make the time-zone line refused.
         const std::string line = "1990-01-01 00:00:00.00 GD@1990-12-31 00:00:00.00 GD@" + t + "@comment";
         if (!regimeHoraireFromTextLine(&r, line.c_str(), &why)) return {{}, why};
         return {r.correction, {}};
       }},
  };
  for (const Field& f : fields) expectEachCase(f);
}

// Right ascension and its motion take E or W, as a longitude; declination
// and its motion N or S, as a latitude; each up to its own bound. Values in
// degrees.
TEST(ToolsAngleFields, StarsTakeTheLettersOfTheirCoordinate) {
  // Hours become degrees at 15 per hour: 4h is 60 degrees, 35 minutes of time are 8.75 degrees and
  // 55.24 seconds about 0.23 degrees, about 68.98 degrees in all.
  const long double ra = 4 * 15 + 35 * 15 * kMinute + 55.24L * 15 * kSecond;
  const long double dec = 16 + 30 * kMinute + 33.40L * kSecond;
  const long double motion = 0.00437L * 15 * kSecond;
  // Hours or degrees, optionally followed by E, or by W to negate; 24h is the bound and reads as
  // 360. N or S, a second letter, a bare number, an exponent and anything past 360 degrees are
  // refused.
  const std::vector<Case> rightAscensions = {
      {"04h35'55.24\"", ra},       {"04h35'55.24\" E", ra},     {"04h35'55.24\" W", -ra},
      {"200d", 200},               {"24h", 360},                {"04h35'55.24\" N", {}},
      {"04h35'55.24\" S", {}},     {"200d E", {}},              {"13h W", {}},
      {"4h E W", {}},              {"4h x", {}},                {"4hx", {}},
      {"1e1h", {}},                {"30", {}},                  {"360d00'00.01\"", {}},
      {"99999999999h", {}},        {pasted("4h"), {}},
      // A sign once, in front; a blank between the parts, never inside a number.
      {"- 04h35'55.24\"", -ra},    {"04h 35' 55.24\"", ra},     {"-0-4h35'", {}},
      {"--4h", {}},                {"4h+35'", {}},              {"+4h E", {}},
      {"1 2h", {}},                {"04h35'5 5.24\"", {}},
  };
  // Declination mirrors this with N and S; 90 degrees is its bound, so 90d00'00.01" N is refused.
  const std::vector<Case> declinations = {
      {"16d30'33.40\"", dec},       {"16d30'33.40\" N", dec},     {"16d30'33.40\" S", -dec},
      {"-90d", -90},                {"16d30'33.40\" E", {}},      {"16d W", {}},
      {"16d N S", {}},              {"16d N x", {}},              {"1e1d", {}},
      {"16.5", {}},                 {"90d00'00.01\" N", {}},      {pasted("16d N"), {}},
      {"-  16d30'33.40\"", -dec},   {"-1-6d", {}},                {"--16d", {}},
      {"16d+30' N", {}},            {"1 6d", {}},
  };
  // The right-ascension motion has a bound far below a right ascension's: 1h is already refused.
  const std::vector<Case> rightAscensionMotions = {
      {"00h00'00.00437\"", motion}, {"00h00'00.00437\" E", motion}, {"00h00'00.00437\" N", {}},
      {"00h00'00.00437\" S", {}},   {"0h x", {}},                   {"1h", {}},
  };
  const std::vector<Case> declinationMotions = {
      {"-0d00'00.18940\"", -0.18940L * kSecond}, {"0d00'00.18940\" S", -0.18940L * kSecond},
      {"0d00'00.18940\" W", {}},                 {"0d00'00.18940\" E", {}},
      {"0d x", {}},                              {"2d", {}},
      {"-  0d00'00.18940\"", -0.18940L * kSecond}, {"-0d00'0-0.18940\"", {}},
      {"0d00'00.1 8940\" S", {}},
  };
  // cases, messages and the angle list inside degreesOf share the index i, so all three must
  // follow the order of star columns 5 to 8 and of the four angles on a star line.
  const std::vector<Case>* cases[] = {&rightAscensions, &declinations, &rightAscensionMotions, &declinationMotions};
  const char* messages[] = {"Not a valid longitude", "Not a valid latitude", "Not a valid proper motion ar",
                            "Not a valid proper motion dec"};
  for (int i = 0; i < 4; ++i) {
    // i is captured by value, so each pass reads the coordinate that belongs to it.
    const auto degreesOf = [i](const star& s) {
      const myangle* angles[] = {&s.rightAscension, &s.declination, &s.properMotionRightAscension,
                                 &s.properMotionDeclination};
      return angles[i]->degrees();
    };
    expectEachCase({std::string("Stars editor, ") + messages[i], *cases[i], messages[i],
                    [&](const std::string& t) { return column<star>(starTextToField, 5 + i, t, degreesOf); }});
    expectEachCase({std::string("Text to Stars, ") + messages[i], *cases[i], messages[i],
                    [&](const std::string& t) -> Outcome {
                      // The three angles not under test keep fixed valid texts, so only the angle
                      // at index i can refuse the line.
                      std::string angles[4] = {"04h35'55.24\"", "16d30'33.40\"", "00h00'00.00437\"",
                                               "-0d00'00.18940\""};
                      angles[i] = t;
                      // The star line holds the ID, epoch, name, magnitude, spectrum, the four
                      // angles and a comment, separated by @.
                      const std::string line = "21421@2000-01-01 12:00:00.00 GD@Aldebaran@0.87@K5@" + angles[0] +
                                               "@" + angles[1] + "@" + angles[2] + "@" + angles[3] + "@Alpha Tauri";
                      star s;
                      std::string why;
                      if (!starFromTextLine(&s, line.c_str(), &why)) return {{}, why};
                      return {degreesOf(s), {}};
                    }});
  }
}

// The calculators: an ayanamsa has a sign and no letter; the ecliptic
// longitude and latitude of a change of equinox take the letters of their
// pair. A text longer than the 199 characters a field is read is refused,
// not cut to another angle.
TEST(ToolsAngleFields, TheCalculatorsTakeTheirOwnKind) {
  // An ayanamsa takes a signed angle in degrees or hours but no E, W, N or S, and no bare number
  // or exponent; every refusal must name the Ayanamsa.
  const struct {
    const char* text;
    bool taken;
  } ayanamsas[] = {{"23d51'10\"", true}, {"-0d30'", true}, {"1h35'", true}, {"23d51'10\" E", false},
                   {"23d51'10\" N", false}, {"23d W", false}, {"23.85", false}, {"23d x", false},
                   {"2e1d", false}};
  for (const auto& c : ayanamsas) {
    SCOPED_TRACE(c.text);
    Aya2DateForm form;
    form.date = "2000-01-01 12:00:00.00 GD";
    form.ayanamsa = c.text;
    std::string message;
    const bool computed = form.compute(message);
    if (c.taken) {
      EXPECT_TRUE(computed) << message;
    } else {
      EXPECT_FALSE(computed);
      EXPECT_EQ(message, "Not a valid Ayanamsa");
    }
  }
  // 250 blanks push the letter that follows past the 199 characters a field is read, so a field
  // cut there would lose the letter; the case requires a refusal instead.
  const std::string longBlank(250, ' ');
  const struct {
    std::string longitude, latitude;
    const char* refusal;  // null: computed
    // The expected longitude and latitude in degrees, read only when the case is computed.
    long double degrees, latitudeDegrees;
  } equinoxes[] = {
      {"123d45'06\"", "-5d04'03\"", nullptr, 123 + 45 * kMinute + 6 * kSecond, -(5 + 4 * kMinute + 3 * kSecond)},
      {"10d W", "5d S", nullptr, -10, -5},
      {"123d45'06\" N", "-5d04'03\"", "Not a valid longitude", 0, 0},
      {"123d E x", "-5d04'03\"", "Not a valid longitude", 0, 0},
      {"123.75", "-5d04'03\"", "Not a valid longitude", 0, 0},
      {"10d" + longBlank + "W", "5d", "Not a valid longitude", 0, 0},
      {"123d", "5d04'03\" E", "Not a valid latitude", 0, 0},
      {"123d", "5d W", "Not a valid latitude", 0, 0},
      {"123d", "-5.07", "Not a valid latitude", 0, 0},
      {"123d", "5d" + longBlank + "S", "Not a valid latitude", 0, 0},
      // A latitude from the south pole to the north pole, in degrees or hours.
      {"123d", "90d N", nullptr, 123, 90},
      {"123d", "-90d", nullptr, 123, -90},
      {"123d", "6h S", nullptr, 123, -90},
      {"123d", "100d", "Not a valid latitude", 0, 0},
      {"123d", "100d N", "Not a valid latitude", 0, 0},
      {"123d", "-100d", "Not a valid latitude", 0, 0},
      {"123d", "90d00'00.01\" S", "Not a valid latitude", 0, 0},
      {"123d", "7h N", "Not a valid latitude", 0, 0},
      // A sign once, in front of the number; a blank never inside a number.
      {"123d", "-  5d04'03\"", nullptr, 123, -(5 + 4 * kMinute + 3 * kSecond)},
      {"123d", "-4-8d", "Not a valid latitude", 0, 0},
      {"123d", "5d+4' N", "Not a valid latitude", 0, 0},
      {"123d", "1 2d", "Not a valid latitude", 0, 0},
      {"-1-2d", "5d", "Not a valid longitude", 0, 0},
      {"1 23d", "5d", "Not a valid longitude", 0, 0},
  };
  for (const auto& c : equinoxes) {
    // The trace keeps only the first 20 characters of each text, so the long-blank cases stay
    // readable.
    SCOPED_TRACE(c.longitude.substr(0, 20) + " " + c.latitude.substr(0, 20));
    ChangeEquinoxForm form;
    // Equal initial and final equinoxes leave the position unchanged, so the output must equal the
    // typed angle within 1e-8 degrees; 6h S, for example, must give -90.
    form.initialEquinox = form.finalEquinox = "2000-01-01 12:00:00.00 GD";
    form.longitude = c.longitude;
    form.latitude = c.latitude;
    // A valid distance, so that only the longitude or the latitude can cause a refusal.
    form.distance = "1";
    std::string message;
    const bool computed = form.compute(message);
    if (!c.refusal) {
      ASSERT_TRUE(computed) << message;
      myangle lon, lat;
      // The outputs are read back with the same myangle parser as the inputs before their degrees
      // are compared.
      ASSERT_TRUE(lon.parse(form.newLongitude.c_str()));
      ASSERT_TRUE(lat.parse(form.newLatitude.c_str()));
      // At a pole every longitude is the same point.
      if (fabsl(c.latitudeDegrees) < 90) {
        // std::remainder folds the difference into -180..180, so a result a whole turn away, such
        // as 350 for -10, still matches.
        EXPECT_NEAR(std::remainder(static_cast<double>(lon.degrees() - c.degrees), 360.0), 0.0, 1e-8);
      }
      EXPECT_NEAR(static_cast<double>(lat.degrees() - c.latitudeDegrees), 0.0, 1e-8);
    } else {
      EXPECT_FALSE(computed);
      EXPECT_EQ(message, c.refusal);
    }
  }
}

}  // namespace
