#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/tests/hostiledates.h"
#include "tools/textforms.h"

namespace {

struct FieldCase {
  int column;
  const char* text;
  const char* refusal;  // null: accepted
};

template <typename T, typename F>
void expectFieldCases(F textToField, const FieldCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    T record{};
    char message[299] = "untouched";
    const bool ok = textToField(cases[i].column, record, cases[i].text, message, sizeof message);
    if (cases[i].refusal) {
      EXPECT_FALSE(ok) << cases[i].column << " '" << cases[i].text << "'";
      EXPECT_STREQ(message, cases[i].refusal) << cases[i].column << " '" << cases[i].text << "'";
    } else {
      EXPECT_TRUE(ok) << cases[i].column << " '" << cases[i].text << "': " << message;
    }
  }
}

}  // namespace

TEST(CityForms, ColumnChecks) {
  const FieldCase cases[] = {
      {0, "Paris", nullptr},
      {0, "", "City name not valid: the name is empty"},  // the lookup would find it for an empty field
      {0, "A city name of exactly 34 letters!", nullptr},
      {0, "A city name of exactly 35 letters!!", "City name not valid: at most 34 characters (35 given)."},
      {1, "Île-de-France", nullptr},
      {1, "A county name of 31 characters.", "County not valid: at most 30 characters (31 given)."},
      {2, "00h09'23.71\" E", nullptr},
      {2, "12.5", "Longitude not valid"},
      {2, "ERROR", "Longitude not valid"},
      {2, "30", "Longitude not valid"},
      // At most 12 hours (180 degrees) either way, in every form.
      {2, "12h W", nullptr},
      {2, "-12h", nullptr},
      {2, "179d59'45\" W", nullptr},           // 11h59'59.00" W
      {2, "179d59'59.99\" W", "Longitude not valid"},  // 11h59'59.9993" W: more than the line keeps
      {2, "13h W", "Longitude not valid"},
      {2, "200d", "Longitude not valid"},
      {2, "-12h00'00.01\"", "Longitude not valid"},
      {3, " 48d51'12.28\" N", nullptr},
      {3, "48.85", "Latitude not valid"},
      {3, "30", "Latitude not valid"},
      // At most 90 degrees either way.
      {3, "90d S", nullptr},
      {3, "6h", nullptr},
      {3, " 95d00'00.00\" N", "Latitude not valid"},
      {3, "-91d", "Latitude not valid"},
      {3, "6h00'00.01\"", "Latitude not valid"},
      {4, "0", nullptr},  // zone file z0.kvt, as the line and the file take it
      {4, "", "Time Zone not valid"},
      {4, "word", "Time Zone not valid"},
      {4, "-1", nullptr},
      {4, "12", nullptr},
  };
  expectFieldCases<Ville>(villeTextToField, cases, std::size(cases));
}

TEST(CityForms, FieldToTextAndLine) {
  Ville v;
  char line[400];
  ASSERT_TRUE(villeFromTextLine(&v, "Paris@\xCEle-de-France@00h09'23.71\" E@ 48d51'12.28\" N@1@\r\n"));
  EXPECT_STREQ(v.city, "Paris");
  EXPECT_STREQ(v.county, "\xCEle-de-France");
  EXPECT_NEAR(static_cast<double>(v.longitude), 0.156586, 1e-6);
  EXPECT_NEAR(static_cast<double>(v.latitude), 48.853411, 1e-6);
  ASSERT_TRUE(villeToTextLine(v, line, sizeof line));
  EXPECT_STREQ(line, "Paris@\xCEle-de-France@00h09'23.71\" E@ 48d51'12.28\" N@1@\r\n");

  char small[20];
  EXPECT_FALSE(villeFieldToText(0, v, small, sizeof small));
  EXPECT_STREQ(small, "ERROR");

  // Empty county and zone: an empty county and zone 1, as a zone that is no
  // number; a written zone 0 (z0.kvt, which the binary file holds and the
  // editor takes) stays 0.
  ASSERT_TRUE(villeFromTextLine(&v, "Nowhere@@01h00'00.00\" W@ 10d00'00.00\" S@@"));
  EXPECT_STREQ(v.county, "");
  EXPECT_EQ(v.timezone, 1);
  EXPECT_NEAR(static_cast<double>(v.longitude), -1.0, 1e-12);
  // A zone that is no number is refused, not taken for zone 1.
  std::string why;
  EXPECT_FALSE(villeFromTextLine(&v, "Nowhere@@01h00'00.00\" W@ 10d00'00.00\" S@none@", &why));
  EXPECT_EQ(why, "Time Zone not valid");
  ASSERT_TRUE(villeFromTextLine(&v, "Nowhere@@01h00'00.00\" W@ 10d00'00.00\" S@0@"));
  EXPECT_EQ(v.timezone, 0);
  // A bad latitude fails (more refusals in LineReadersRefuseWhatTheyCannotStore).
  EXPECT_FALSE(villeFromTextLine(&v, "Bad@@01h00'00.00\" W@north@3@"));
  // A 40-character name is refused in a line as in the editor, never cut.
  EXPECT_FALSE(
      villeFromTextLine(&v, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ@@01h00'00.00\" W@ 10d00'00.00\" S@2@", &why));
  EXPECT_EQ(why, "City name not valid: at most 34 characters (40 given).");
  EXPECT_FALSE(villeFromTextLine(&v, ""));
  EXPECT_FALSE(villeFromTextLine(nullptr, "x@@1h@1d@1@"));
}

// A line whose value has no unit, is ERROR or NA, or lies outside its range
// is refused: nothing is stored that the line writer could not write back or
// that a reader of the binary file would take for damage.
TEST(LineForms, LineReadersRefuseWhatTheyCannotStore) {
  const char* cityLines[] = {
      "Plain@@12.5@ 10d00'00.00\" S@3@",           // longitude without unit
      "Plain@@01h00'00.00\" W@48.85@3@",           // latitude without unit
      "Error@@ERROR@ 10d00'00.00\" S@3@",          // invalid longitude
      "NA@@01h00'00.00\" W@NA@3@",                 // latitude not available
      "East@@13h00'00.00\" E@ 10d00'00.00\" S@3@",  // beyond 12 hours
      "North@@01h00'00.00\" W@ 91d00'00.00\" N@3@",  // beyond 90 degrees
      "Zone@@01h00'00.00\" W@ 10d00'00.00\" S@-2@",  // no zone file -2
      "Wide@@01h00'00.00\" W@ 10d00'00.00\" S@70000@",  // beyond the zone number's 16 bits
  };
  for (const char* line : cityLines) {
    Ville v;
    EXPECT_FALSE(villeFromTextLine(&v, line)) << line;
  }
  const char* zoneLines[] = {
      "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ 770707h00'000\"@huge",
      "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ 25h00'000\"@beyond a day",
      "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ERROR@invalid",
      "1999-02-29 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@no such start",
      "1999-10-31 03:00:00.00 GD@2000-02-30 02:00:00.00 GD@-01h00'000\"@no such end",
  };
  for (const char* line : zoneLines) {
    RegimeHoraire r;
    EXPECT_FALSE(regimeHoraireFromTextLine(&r, line)) << line;
  }
  const char* starLines[] = {
      "1@2000-01-01 12:00:00.00 GD@X@1@A0@152.1@ 1d00'00.00\"@ 0h@ 0d@plain right ascension",
      "1@2000-01-01 12:00:00.00 GD@X@1@A0@ 01h00'00.00\"@ERROR@ 0h@ 0d@invalid declination",
      "1@2000-01-01 12:00:00.00 GD@X@1@A0@ 01h00'00.00\"@ 91d00'00.00\"@ 0h@ 0d@beyond the pole",
      "1@2000-01-01 12:00:00.00 GD@X@1e999@A0@ 01h00'00.00\"@ 1d@ 0h@ 0d@infinite magnitude",
      "1@2000-01-01 12:00:00.00 GD@X@99@A0@ 01h00'00.00\"@ 1d@ 0h@ 0d@magnitude out of range",
      "1@2000-01-01 12:00:00.00 GD@X@1@A0@ 01h00'00.00\"@ 1d@ 2d@ 0d@proper motion of 2 degrees",
      "1@2001-02-29 12:00:00.00 GD@X@1@A0@ 01h00'00.00\"@ 1d@ 0h@ 0d@no such reference date",
  };
  for (const char* line : starLines) {
    star s;
    EXPECT_FALSE(starFromTextLine(&s, line)) << line;
    EXPECT_FALSE(s.valid) << line;
  }
}

TEST(TimeZoneForms, ColumnsAndLines) {
  const FieldCase cases[] = {
      {0, "2000-03-26 02:00:00.00 GD", nullptr},
      {0, "yesterday", "Start Date/hour not valid"},
      {1, "2000-13-40 02:00:00.00 GD", "End Date/hour not valid"},
      {0, "1990-02-31 02:00:00.00 GD", "Start Date/hour not valid"},
      {1, "1991-02-29 02:00:00.00 GD", "End Date/hour not valid"},
      {1, "2000-02-29 02:00:00.00 GD", nullptr},
      {2, "-1", "Correction not valid"},
      {2, "-01h00'00\"", nullptr},
      {3, "a comment longer than its field is refused, never cut; one of seventy",
       "Comment not valid: at most 59 characters (69 given)."},
      {3, "a comment of fifty-nine characters, the room of its field!!", nullptr},
  };
  expectFieldCases<RegimeHoraire>(regimeHoraireTextToField, cases, std::size(cases));

  RegimeHoraire r;
  const char* text = "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@Europe/Paris CET UT+01:00\r\n";
  ASSERT_TRUE(regimeHoraireFromTextLine(&r, text));
  EXPECT_NEAR(static_cast<double>(r.correction), -1.0, 1e-12);
  EXPECT_STREQ(r.comment, "Europe/Paris CET UT+01:00");
  char line[400];
  ASSERT_TRUE(regimeHoraireToTextLine(r, line, sizeof line));
  EXPECT_STREQ(line, text);
  // Three fields: an empty comment; a correction without its mark fails.
  ASSERT_TRUE(regimeHoraireFromTextLine(&r, "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ 7777h00'000\""));
  EXPECT_STREQ(r.comment, "");
  EXPECT_EQ(r.correction, 7777.0L);
  EXPECT_FALSE(regimeHoraireFromTextLine(&r, "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-1@x"));

  // A comment longer than its field is refused in a line as in the editor,
  // never cut; one at its room reads whole and comes back the same.
  const std::string longComment = std::string(58, 'c') + " tail";
  std::string why;
  EXPECT_FALSE(regimeHoraireFromTextLine(
      &r, ("1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@" + longComment).c_str(), &why));
  EXPECT_EQ(why, "Comment not valid: at most 59 characters (63 given).");
  ASSERT_TRUE(regimeHoraireFromTextLine(
      &r, ("1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@" + std::string(59, 'c')).c_str()));
  EXPECT_EQ(std::string(r.comment), std::string(59, 'c'));
  ASSERT_TRUE(regimeHoraireToTextLine(r, line, sizeof line));
  RegimeHoraire again;
  ASSERT_TRUE(regimeHoraireFromTextLine(&again, line));
  char lineAgain[400];
  ASSERT_TRUE(regimeHoraireToTextLine(again, lineAgain, sizeof lineAgain));
  EXPECT_STREQ(lineAgain, line);
  // A period without its dates has no line: "ERROR" could not be read back.
  RegimeHoraire undated;
  undated.correction = 1;
  EXPECT_FALSE(regimeHoraireToTextLine(undated, line, sizeof line));
}

TEST(DirectoryForms, NamesAndLine) {
  struct {
    const char* text;
    bool usable;
  } names[] = {{"France", true},     {"Bosnia_and_Herzegovina", true}, {"Georgia (USA)", true},
               {"", false},          {".", false},                     {"..", false},
               {"USA/Alabama", false}, {"a\\b", false},                {"tab\there", false},
               {"line\nend", false}};
  for (const auto& n : names) EXPECT_EQ(isUsableDirectoryName(n.text), n.usable) << n.text;

  const FieldCase cases[] = {
      {0, "", "Country name not valid: the name is empty"},  // nobody could look it up
      {0, "A country name that is sixty characters long, which is too..",
       "Country name not valid: at most 59 characters (60 given)."},
      {1, "Georgia", nullptr},
      {1, "..", "Directory name not valid"},
      {1, "", "Directory name not valid"},
      {2, "", nullptr},
      {2, "USA", nullptr},
      {2, "U/SA", "Owner name not valid"},
  };
  expectFieldCases<RepertoirePaysEtat>(repertoirePaysEtatTextToField, cases, std::size(cases));

  RepertoirePaysEtat entry;
  std::strcpy(entry.name, "Alabama");
  std::strcpy(entry.directory, "Alabama");
  std::strcpy(entry.owner, "USA");
  char line[400];
  ASSERT_TRUE(repertoirePaysEtatToTextLine(entry, line, sizeof line));
  EXPECT_STREQ(line, "Alabama\tAlabama\tUSA\t\t\r\n");
}

TEST(StarForms, ColumnsAndLines) {
  const FieldCase cases[] = {
      {0, "0", "Not a valid ID"},
      {0, "49669", nullptr},
      {2, "sometime", "Not a valid ref date"},
      {2, "2001-02-30", "Not a valid ref date"},
      {2, "1900-02-29 GD", "Not a valid ref date"},
      {2, "1900-02-29 JD", nullptr},
      {3, "1.35", nullptr},
      {3, "", nullptr},
      {3, "1.35x", "Not a valid magnitude"},
      {5, "10h08'22.31\"", nullptr},
      {5, "north", "Not a valid longitude"},
      {6, "dec", "Not a valid latitude"},
      {7, "?", "Not a valid proper motion ar"},
      {8, "?", "Not a valid proper motion dec"},
      // An angle must carry its unit: a plain number, ERROR and NA are refused.
      {5, "30", "Not a valid longitude"},
      {6, "-12.5", "Not a valid latitude"},
      {7, "0", "Not a valid proper motion ar"},
      {8, "0.001", "Not a valid proper motion dec"},
      {5, "ERROR", "Not a valid longitude"},
      {6, "NA", "Not a valid latitude"},
      {6, "-12d30'", nullptr},
      {7, "-0h00'00.017\"", nullptr},
  };
  expectFieldCases<star>(starTextToField, cases, std::size(cases));

  const char* regulus =
      "49669@2000-01-01 12:00:00.00 GD@Regulus@1.36@B7V@ 10h08'22.31\"@  11d58'01.90\"@-00h00'00.01659\"@"
      "   0d00'00.00560\"@Alpha Leonis (32 Leo), HR 3982, HD 87901, HIP 49669\r\n";
  star s;
  ASSERT_TRUE(starFromTextLine(&s, regulus));
  char line[400];
  ASSERT_TRUE(starToTextLine(s, line, sizeof line));
  EXPECT_STREQ(line, regulus);
  char column[300];
  ASSERT_TRUE(starFieldToText(5, s, column, sizeof column));
  EXPECT_STREQ(column, " 152d05'34.65\"");

  // A missing comment reads as empty; an empty spectrum fails and clears the flag.
  ASSERT_TRUE(starFromTextLine(&s, "1@2000-01-01 12:00:00.00 GD@X@1@A0@ 01h00'00.00\"@ 1d00'00.00\"@ 0h@ 0d"));
  EXPECT_STREQ(s.comment, "");
  EXPECT_FALSE(starFromTextLine(&s, "1@2000-01-01 12:00:00.00 GD@X@1@ @ 01h00'00.00\"@ 1d@ 0h@ 0d@c"));
  EXPECT_FALSE(s.valid);
  EXPECT_FALSE(starToTextLine(s, line, sizeof line));
  EXPECT_STREQ(line, "ERROR");

  // A right ascension typed as a plain number is refused and the stored one
  // kept; one stored without unit shows ERROR.
  const myangle kept = s.rightAscension;
  EXPECT_FALSE(starTextToField(5, s, "152.1", column, sizeof column));
  EXPECT_TRUE(s.rightAscension == kept);
  s.rightAscension.setNumber(152.1L);
  EXPECT_FALSE(starFieldToText(5, s, column, sizeof column));
  EXPECT_STREQ(column, "ERROR");
}

TEST(SortKeys, BytesAndUnits) {
  Ville zurich, aachen, accented;
  std::strcpy(zurich.city, "Zurich");
  std::strcpy(aachen.city, "aachen");
  std::strcpy(accented.city, "\xC9vry");
  EXPECT_TRUE(villeLess(zurich, aachen));
  EXPECT_TRUE(villeLess(aachen, accented));  // bytes above 0x7F come last
  star hours, degrees, plain;
  hours.rightAscension.setHours(1);     // 15 degrees
  degrees.rightAscension.setDegrees(20);
  plain.rightAscension.setNumber(0);
  EXPECT_TRUE(starLess(hours, degrees));
  EXPECT_FALSE(starLess(degrees, hours));
  EXPECT_FALSE(starLess(plain, hours));
  EXPECT_FALSE(starLess(hours, plain));
}

namespace {

// A record whose text field holds the separator, a TAB or a line end, or a
// blank at an end, gets no line: read back, it would be another record.
TEST(LineForms, LineWritersLeaveOutNamesTheLineCannotCarry) {
  const char* names[] = {"a@b", "tab\there", "line\nend", " lead", "trail "};
  char line[400];
  for (const char* name : names) {
    Ville v;
    v.longitude = 1;
    v.latitude = 2;
    v.timezone = 1;
    std::strcpy(v.city, "Plain");
    std::strcpy(v.county, name);
    EXPECT_FALSE(villeToTextLine(v, line, sizeof line)) << name;
    std::strcpy(v.county, "");
    std::strcpy(v.city, name);
    EXPECT_FALSE(villeToTextLine(v, line, sizeof line)) << name;
    std::strcpy(v.city, "Plain");
    EXPECT_TRUE(villeToTextLine(v, line, sizeof line));

    RegimeHoraire r;
    ASSERT_TRUE(regimeHoraireFromTextLine(&r, "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@ok"));
    std::strcpy(r.comment, name);
    EXPECT_FALSE(regimeHoraireToTextLine(r, line, sizeof line)) << name;
  }
}

}  // namespace

namespace {

// What the line reader stores, the line writer can give back: a name with a
// line end inside it is refused at reading.
TEST(LineForms, ACityNameWithACarriageReturnIsRefused) {
  Ville v;
  EXPECT_FALSE(villeFromTextLine(&v, "\rartica@Cuyuni@03h54'29.26\" W@  6d24'28.76\" N@0@"));
  EXPECT_FALSE(villeFromTextLine(&v, "Bartica@Cu\ryuni@03h54'29.26\" W@  6d24'28.76\" N@0@"));
  EXPECT_TRUE(villeFromTextLine(&v, "Bartica@Cuyuni@03h54'29.26\" W@  6d24'28.76\" N@0@\r\n"));
}

}  // namespace

namespace {

// A zero written negative is written as zero, without W or S or a minus
// sign, which reading the line back would not give again; a tiny value that
// the line would write as zero is one it cannot give back: no line.
TEST(LineForms, ATinyNegativeValueIsWrittenAsZero) {
  Ville v;
  v.longitude = -0.0L;
  v.latitude = -0.0L;
  v.timezone = 1;
  std::strcpy(v.city, "Zero");
  char line[400];
  ASSERT_TRUE(villeToTextLine(v, line, sizeof line));
  EXPECT_STREQ(line, "Zero@@00h00'00.00\" E@  0d00'00.00\" N@1@\r\n");
  Ville again;
  ASSERT_TRUE(villeFromTextLine(&again, line));
  char lineAgain[400];
  ASSERT_TRUE(villeToTextLine(again, lineAgain, sizeof lineAgain));
  EXPECT_STREQ(lineAgain, line);
  for (long double tiny : {-1e-7L, -1e-9L}) {
    v.longitude = tiny;
    EXPECT_FALSE(villeToTextLine(v, line, sizeof line));
    v.longitude = 0;
    v.latitude = tiny;
    EXPECT_FALSE(villeToTextLine(v, line, sizeof line));
    v.latitude = 0;
  }

  // The stars keep their angles as read: a right ascension and a
  // declination read as negative zeros.
  star st;
  ASSERT_TRUE(starFromTextLine(&st, "677@2000-01-01 12:00:00.00 GD@Alpheratz@2.07@B8@00h00'00.00\" W@"
                                    "-  0d00'00.00\"@ 00h00'00.00032\"@-  0d00'00.00820\"@HD 886"));
  ASSERT_TRUE(starToTextLine(st, line, sizeof line));
  EXPECT_STREQ(line,
               "677@2000-01-01 12:00:00.00 GD@Alpheratz@2.07@B8@00h00'00.00\" E@   0d00'00.00\"@ 00h00'00.00032\"@"
               "-  0d00'00.00820\"@HD 886\r\n");
  star stAgain;
  ASSERT_TRUE(starFromTextLine(&stAgain, line));
  ASSERT_TRUE(starToTextLine(stAgain, lineAgain, sizeof lineAgain));
  EXPECT_STREQ(lineAgain, line);
  char column[100];
  ASSERT_TRUE(starFieldToText(5, st, column, sizeof column));
  EXPECT_EQ(std::string(column).find('W'), std::string::npos) << column;
}

}  // namespace

namespace {

// Every value the binary readers take comes back from its line as it was,
// or the line writer leaves its record out (it is then named) and the line
// reader and the editor's column refuse it where it is typed.
TEST(LineForms, ValuesComeBackFromTheirLineOrAreRefusedWhereTheyEnter) {
  char line[400];
  // A city of zone 0 through its line and back.
  Ville city;
  ASSERT_TRUE(villeFromTextLine(&city, "Paris@@00h09'23.71\" E@ 48d51'12.28\" N@1@\r\n"));
  city.timezone = 0;
  ASSERT_TRUE(villeToTextLine(city, line, sizeof line));
  Ville back;
  ASSERT_TRUE(villeFromTextLine(&back, line));
  EXPECT_EQ(back.timezone, 0);

  // Magnitudes: what two decimals keep passes everywhere; 1.234 nowhere.
  const char* regulus = "49669@2000-01-01 12:00:00.00 GD@Regulus@%s@B7V@ 10h08'22.31\"@  11d58'01.90\"@"
                        "-00h00'00.01659\"@   0d00'00.00560\"@c\r\n";
  const struct {
    const char* magnitude;
    bool kept;
  } magnitudes[] = {{"1.36", true}, {"-1.46", true}, {"0", true}, {"12.30", true}, {"1.234", false}, {"0.005", false}};
  for (const auto& m : magnitudes) {
    const char* magnitude = m.magnitude;
    const bool kept = m.kept;
    SCOPED_TRACE(magnitude);
    char text[400];
    std::snprintf(text, sizeof text, regulus, magnitude);
    star s;
    EXPECT_EQ(starFromTextLine(&s, text), kept);
    char message[299] = "";
    EXPECT_EQ(starTextToField(3, s, magnitude, message, sizeof message), kept);
    if (!kept) {
      EXPECT_STREQ(message, "Not a valid magnitude");
    }
    // A star file written elsewhere holding such a magnitude: no line.
    std::snprintf(text, sizeof text, regulus, "1");
    ASSERT_TRUE(starFromTextLine(&s, text));
    s.magnitude = std::strtold(magnitude, nullptr);
    EXPECT_EQ(starToTextLine(s, line, sizeof line), kept);
    if (kept) {
      star again;
      ASSERT_TRUE(starFromTextLine(&again, line));
      EXPECT_EQ(again.magnitude, s.magnitude);
    }
  }
}

// The editor's columns refuse what the line reader refuses: an empty star
// name or spectral type, a TAB or a line end in a country name.
TEST(LineForms, EditorColumnsRefuseWhatTheLinesCannotHold) {
  const FieldCase starCases[] = {
      {1, "", "Not a valid name"},
      {4, "", "Not a valid spectrum"},
      {1, "Regulus", nullptr},
      {4, "B7V", nullptr},
  };
  expectFieldCases<star>(starTextToField, starCases, std::size(starCases));
  const FieldCase directoryCases[] = {
      {0, "Bosnia\tHerzegovina", "Country name not valid"},
      {0, "Line\r\nend", "Country name not valid"},
      {0, "Bosnia and Herzegovina", nullptr},
  };
  expectFieldCases<RepertoirePaysEtat>(repertoirePaysEtatTextToField, directoryCases, std::size(directoryCases));

  // Records written elsewhere with such fields get no line.
  char line[400];
  star s;
  ASSERT_TRUE(starFromTextLine(&s, "1@2000-01-01 12:00:00.00 GD@X@1@A0@ 01h00'00.00\"@ 1d00'00.00\"@ 0h@ 0d"));
  ASSERT_TRUE(starToTextLine(s, line, sizeof line));
  for (char* field : {s.name, s.spectrum}) {
    const char kept = field[0];
    field[0] = '\0';
    EXPECT_FALSE(starToTextLine(s, line, sizeof line));
    field[0] = kept;
  }
  RepertoirePaysEtat entry;
  std::strcpy(entry.name, "Bosnia\tHerzegovina");
  std::strcpy(entry.directory, "Bosnia");
  EXPECT_FALSE(repertoirePaysEtatToTextLine(entry, line, sizeof line));
}

// A period whose end is before its start: refused by the line reader, as the
// coherence check refuses it (the editor's row: test_recordeditor.cpp).
TEST(LineForms, APeriodEndingBeforeItsStartIsRefused) {
  RegimeHoraire r;
  EXPECT_FALSE(regimeHoraireFromTextLine(&r, "1891-03-16 00:00:00.00 GD@1800-01-01 00:00:00.00 GD@-00h09'21\"@x"));
  ASSERT_TRUE(regimeHoraireFromTextLine(&r, "1891-03-16 00:00:00.00 GD@1891-03-16 00:00:00.00 GD@-00h09'21\"@x"));
  // A file written elsewhere holding such a period: it has no line.
  char line[400];
  EXPECT_TRUE(regimeHoraireToTextLine(r, line, sizeof line));
  ASSERT_TRUE(r.end.setFromText(mystring("1800-01-01")));
  EXPECT_FALSE(regimeHoraireToTextLine(r, line, sizeof line));
}

}  // namespace

namespace {

// One value typed in an editor's column and written in the same field of a
// text line: each form either takes it and gives it back exactly through the
// binary record, the line and the record again, or refuses it with the
// message that names the field.
struct TripCase {
  int column;        // of the editor
  int lineField;     // of the text line
  const char* text;  // the value as typed
  const char* refusal;  // null: taken and kept
};

template <typename T>
std::string storedBytes(const T& record) {
  uint8_t bytes[RecordCodec<T>::kStoredSize] = {};
  encodeRecord(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The record as a file holds it, through its line and back into a new record.
template <typename T>
void expectKeptThroughTheLine(const T& typed, bool (*toLine)(const T&, char*, int),
                              bool (*fromLine)(T*, const char*, std::string*), const std::string& trace) {
  const T stored = decodeRecord<T>(reinterpret_cast<const uint8_t*>(storedBytes(typed).data()));
  char line[400];
  ASSERT_TRUE(toLine(stored, line, sizeof line)) << trace;
  T back{};
  std::string why;
  ASSERT_TRUE(fromLine(&back, line, &why)) << trace << ": " << line << why;
  EXPECT_EQ(storedBytes(back), storedBytes(stored)) << trace << ": " << line;
}

template <typename T>
void expectTrips(const std::vector<const char*>& row, const std::vector<std::string>& lineFields,
                 bool (*textToField)(int, T&, const char*, char*, int), bool (*toLine)(const T&, char*, int),
                 bool (*fromLine)(T*, const char*, std::string*), const TripCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const TripCase& c = cases[i];
    const std::string trace = "column " + std::to_string(c.column) + " '" + c.text + "'";
    // The editor's column, in a row whose other columns are sound.
    T record{};
    char message[299] = "";
    for (size_t column = 0; column < row.size(); ++column)
      ASSERT_TRUE(textToField(static_cast<int>(column), record, row[column], message, sizeof message))
          << column << ": " << message;
    if constexpr (std::is_same_v<T, star>) record.valid = true;  // as the editor saves it
    const bool taken = textToField(c.column, record, c.text, message, sizeof message);
    EXPECT_EQ(taken, c.refusal == nullptr) << trace;
    if (c.refusal) {
      EXPECT_STREQ(message, c.refusal) << trace;
    }
    if (taken) expectKeptThroughTheLine(record, toLine, fromLine, trace + " (editor)");

    // The text reader, the same value in its field of a sound line.
    std::string line;
    for (size_t f = 0; f < lineFields.size(); ++f)
      line += (f ? "@" : "") + (static_cast<int>(f) == c.lineField ? std::string(c.text) : lineFields[f]);
    line += "\r\n";
    T read{};
    std::string why;
    const bool readOk = fromLine(&read, line.c_str(), &why);
    EXPECT_EQ(readOk, c.refusal == nullptr) << trace << ": " << line;
    if (c.refusal) {
      EXPECT_EQ(why, c.refusal) << trace;
    }
    if (readOk) expectKeptThroughTheLine(read, toLine, fromLine, trace + " (line)");
  }
}

}  // namespace

// Every field of every record kind with one decimal more than its line keeps.
TEST(LineForms, EveryFieldIsKeptExactlyOrRefusedWithItsName) {
  const TripCase cities[] = {
      {2, 2, "00h19'23.21\" E", nullptr},
      {2, 2, "00h19'23.2106\" E", "Longitude not valid"},
      {2, 2, "05h41'00.122\" W", "Longitude not valid"},
      {2, 2, "85d15'01.83\" W", "Longitude not valid"},  // 05h41'00.122" W
      {2, 2, "85d15'00\" W", nullptr},                   // 05h41'00.00" W exactly
      {3, 3, " 45d44'54.46\" N", nullptr},
      {3, 3, " 45d44'54.4649\" N", "Latitude not valid"},
      {3, 3, "45d44'54.465\" S", "Latitude not valid"},
      {0, 0, "Town", nullptr},
      {1, 1, "County", nullptr},
      {4, 4, "7", nullptr},
  };
  expectTrips<Ville>({"Newtown", "", "01h00'00.00\" E", " 10d00'00.00\" N", "2"}, {"Newtown", "", "01h00'00.00\" E", " 10d00'00.00\" N", "2"}, villeTextToField,
                     villeToTextLine, villeFromTextLine, cities, std::size(cities));

  const TripCase zones[] = {
      {0, 0, "2001-01-01 00:00:00.12 GD", nullptr},
      {0, 0, "2001-01-01 00:00:00.125 GD", "Start Date/hour not valid"},
      {0, 0, "2001-01-01 00:00:00.4567 GD", "Start Date/hour not valid"},
      {1, 1, "2001-06-01 00:00:00.99 GD", nullptr},
      {1, 1, "2001-06-01 00:00:00.125 GD", "End Date/hour not valid"},
      {2, 2, "06h00'00\"", nullptr},
      {2, 2, "-06h00'01\"", nullptr},
      {2, 2, "06h00'00.40\"", "Correction not valid"},
      {2, 2, "-00h09'21.5\"", "Correction not valid"},
      {2, 2, "7777h", nullptr},
      {3, 3, "A comment", nullptr},
  };
  expectTrips<RegimeHoraire>({"2001-01-01 00:00", "2001-06-01 00:00", "-1h", "New period"},
                             {"2001-01-01 00:00:00.00 GD", "2001-06-01 00:00:00.00 GD", "-01h00'00\"", "New period"},
                             regimeHoraireTextToField, regimeHoraireToTextLine, regimeHoraireFromTextLine, zones,
                             std::size(zones));

  const TripCase stars[] = {
      {2, 1, "2000-01-01 12:00:00.25 GD", nullptr},
      {2, 1, "2000-01-01 12:00:00.125 GD", "Not a valid ref date"},
      {3, 3, "1.36", nullptr},
      {3, 3, "1.365", "Not a valid magnitude"},
      {5, 5, "02h05'48.90\"", nullptr},
      {5, 5, "02h05'48.9012\"", "Not a valid longitude"},
      {5, 5, "31d27'13.5\"", nullptr},
      {5, 5, "31d27'13.505\"", "Not a valid longitude"},
      {6, 6, " 11d58'01.90\"", nullptr},
      {6, 6, " 11d58'01.905\"", "Not a valid latitude"},
      {7, 7, "-00h00'00.01659\"", nullptr},
      {7, 7, "-00h00'00.016591\"", "Not a valid proper motion ar"},
      {8, 8, "-0d00'00.16123\"", nullptr},
      {8, 8, "-0d00'00.1612345\"", "Not a valid proper motion dec"},
      {1, 2, "Regulus", nullptr},
      {4, 4, "B7V", nullptr},
  };
  expectTrips<star>({"7", "New", "2000-01-01 12:00:00.00 GD", "2.5", "A0", "10d", "20d", "0d", "0d", "c"},
                    {"7", "2000-01-01 12:00:00.00 GD", "New", "2.5", "A0", "10d", "20d", "0d", "0d", "c"},
                    starTextToField, starToTextLine, starFromTextLine, stars, std::size(stars));

  // Directories have no text reader: what the editor takes, Directories to
  // text writes as it is; a control byte is refused in every column.
  const struct {
    int column;
    const char* text;
    const char* refusal;
  } directories[] = {
      {0, "Bosnia and Herzegovina", nullptr},
      {0, "Germany\r", "Country name not valid"},
      {0, "Germ\x01" "any", "Country name not valid"},
      {0, "Alabama\tUSA", "Country name not valid"},
      {1, "Bosnia", nullptr},
      {1, "Bos\tnia", "Directory name not valid"},
      {2, "USA", nullptr},
      {2, "US\x7F", "Owner name not valid"},
  };
  for (const auto& c : directories) {
    RepertoirePaysEtat entry{};
    char message[100] = "";
    const char* const row[] = {"Spain", "Spain", ""};
    for (int column = 0; column < 3; ++column)
      ASSERT_TRUE(repertoirePaysEtatTextToField(column, entry, row[column], message, sizeof message));
    const bool taken = repertoirePaysEtatTextToField(c.column, entry, c.text, message, sizeof message);
    EXPECT_EQ(taken, c.refusal == nullptr) << c.text;
    if (!taken) {
      EXPECT_STREQ(message, c.refusal) << c.text;
      continue;
    }
    char line[400];
    ASSERT_TRUE(repertoirePaysEtatToTextLine(entry, line, sizeof line)) << c.text;
    const std::string expected = std::string(entry.name) + "\t" + entry.directory + "\t" + entry.owner + "\t\t\r\n";
    EXPECT_EQ(std::string(line), expected);
    EXPECT_NE(expected.find(c.text), std::string::npos) << c.text;
  }
}

// One verdict for each value, in the editor's column and in the line: a
// date-hour by the one rule of its text, a tab inside a field refused
// (it was once deleted: "00h09'<TAB>23.71" was 9'23.71"), tabs around a
// field taken as blanks.
TEST(LineForms, DatesAndTabsHaveOneVerdictInTheColumnsAndTheLines) {
  const std::string zoneTail = "@2000-03-26 02:00:00.00 GD@-01h00'00\"@winter";
  const std::string starHead = "1@";
  const std::string starTail = "@X@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ 00h00'00.00000\"@   0d00'00.00000\"@c";
  for (const char* text : hostiledates::kHostileDates) {
    SCOPED_TRACE(text);
    RegimeHoraire r;
    star s;
    char message[299];
    EXPECT_FALSE(regimeHoraireTextToField(0, r, text, message, sizeof message));
    EXPECT_STREQ(message, "Start Date/hour not valid");
    EXPECT_FALSE(regimeHoraireTextToField(1, r, text, message, sizeof message));
    EXPECT_STREQ(message, "End Date/hour not valid");
    EXPECT_FALSE(starTextToField(2, s, text, message, sizeof message));
    EXPECT_STREQ(message, "Not a valid ref date");
    std::string why;
    EXPECT_FALSE(regimeHoraireFromTextLine(&r, (std::string(text) + zoneTail).c_str(), &why));
    EXPECT_EQ(why, "Start Date/hour not valid");
    EXPECT_FALSE(starFromTextLine(&s, (starHead + text + starTail).c_str(), &why));
    EXPECT_EQ(why, "Not a valid ref date");
  }
  for (const hostiledates::TakenDate& t : hostiledates::kTakenDates) {
    SCOPED_TRACE(t.text);
    RegimeHoraire r;
    ASSERT_TRUE(regimeHoraireFromTextLine(&r, (std::string(t.text) + zoneTail).c_str()));
    EXPECT_NEAR(static_cast<double>(r.start.jdUT()), t.julian ? 2451558.0 : 2451545.0, 1e-9);
  }

  const char* const city = "Paris@@00h09'23.71\" E@ 48d51'12.28\" N@1@";
  const char* const zone = "2000-01-01 12:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'00\"@winter";
  const char* const starLine =
      "1@2000-01-01 12:00:00.00 GD@X@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ 00h00'00.00000\"@   0d00'00.00000\"@c";
  // Each field with a tab inside it, in each kind of line.
  const struct {
    int kind;  // 0 city, 1 zone, 2 star
    const char* from;
    const char* to;
    const char* why;
  } tabs[] = {
      {0, "Paris", "Pa\tris", "City name not valid"},
      {0, "@@", "@Hi\tlls@", "County not valid"},
      {0, "00h09'23.71", "00h09'\t23.71", "Longitude not valid"},
      {0, " 48d51'12.28", " 4\t8d51'12.28", "Latitude not valid"},
      {0, "@1@", "@1\t2@", "Time Zone not valid"},
      {1, "2000-01-01 12", "2000-01-01\t12", "Start Date/hour not valid"},
      {1, "2000-03-26 02", "2000-03-26\t02", "End Date/hour not valid"},
      {1, "-01h00", "-01h\t00", "Correction not valid"},
      {1, "winter", "win\tter", "Comment not valid"},
      {2, "1@2000", "1\t1@2000", "Not a valid ID"},
      {2, "@X@", "@X\tY@", "Not a valid name"},
      {2, "1.00", "1\t.00", "Not a valid magnitude"},
      {2, "A0", "A\t0", "Not a valid spectrum"},
      {2, "01h00'00.00", "01h\t00'00.00", "Not a valid longitude"},
      {2, "@c", "@c\td", "Not a valid comment"},
  };
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.to);
    std::string line = t.kind == 0 ? city : t.kind == 1 ? zone : starLine;
    line.replace(line.find(t.from), std::strlen(t.from), t.to);
    std::string why;
    Ville v;
    RegimeHoraire r;
    star s;
    const bool read = t.kind == 0   ? villeFromTextLine(&v, line.c_str(), &why)
                      : t.kind == 1 ? regimeHoraireFromTextLine(&r, line.c_str(), &why)
                                    : starFromTextLine(&s, line.c_str(), &why);
    EXPECT_FALSE(read);
    EXPECT_EQ(why, t.why);
  }
  // Tabs around a field are blanks around it.
  Ville v;
  ASSERT_TRUE(villeFromTextLine(&v, "\tParis \t@@\t00h09'23.71\" E\t@ 48d51'12.28\" N@\t1\t@"));
  EXPECT_STREQ(v.city, "Paris");
  EXPECT_EQ(v.timezone, 1);
}
