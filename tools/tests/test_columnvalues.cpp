// Every number and text column of the tools' editors and every field of their
// text lines: fed trailing letters, an exponent, a value one past each bound,
// a huge value, a pasted long text and a value at each bound, each is kept
// exactly (the column shows it back, the line gives it) or refused naming its
// field. A column and its line field take and refuse the same texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tools/calculators.h"
#include "tools/tests/toolsfixture.h"
#include "tools/textforms.h"

namespace {

// 10000 digits: long enough to pass any column's length limit, yet all digits, so a number column
// cannot refuse it for a letter.
const std::string kPasted(10000, '1');
// 40 nines, beyond the range of every integer column, yet still only digits.
const std::string kHuge(40, '9');
std::string many(size_t n, char c = 'a') { return std::string(n, c); }

// One typed text of a column: the text the column shows back once taken, or
// the refusal.
struct ColumnCase {
  // The editor's column index, handed to both converters for the record.
  int column;
  std::string text;
  std::string shown;    // when taken
  std::string refusal;  // empty: taken
};

template <typename T>
void expectColumns(bool (*textToField)(int, T&, const char*, char*, int),
                   bool (*fieldToText)(int, const T&, char*, int), std::initializer_list<ColumnCase> cases) {
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " '" + c.text.substr(0, 30) + "'");
    // A fresh record for each case, so a value stored by one case cannot satisfy the check of the
    // next.
    T record{};
    char message[299] = "";
    const bool taken = textToField(c.column, record, c.text.c_str(), message, sizeof message);
    // A refused case checks only the return value and the message; the record is not read.
    if (!c.refusal.empty()) {
      EXPECT_FALSE(taken);
      EXPECT_EQ(std::string(message), c.refusal);
      continue;
    }
    ASSERT_TRUE(taken) << message;
    char shown[300] = "";
    // A taken text must come back through fieldToText unchanged apart from trimming, so a value
    // that was cut or rounded shows as a mismatch; " 7 ", for example, must show as 7.
    ASSERT_TRUE(fieldToText(c.column, record, shown, sizeof shown));
    EXPECT_EQ(std::string(shown), c.shown);
  }
}

// The length refusal: longer("County not valid", 30, 31) gives "County not valid: at most 30
// characters (31 given).".
std::string longer(const char* head, size_t room, size_t given) {
  return std::string(head) + ": at most " + std::to_string(room) + " characters (" + std::to_string(given) +
         " given).";
}

}  // namespace

TEST(ColumnValues, CitiesEditorNamesAndZoneNumber) {
  const std::string zone = "Time Zone not valid";
  // Column 0 holds a 34-character name and column 1 a 30-character county. Zone column 4 takes
  // whole numbers from -1 to 32767 with blanks trimmed, and refuses -2, decimals, trailing
  // letters, exponents and hex.
  expectColumns<Ville>(villeTextToField, villeFieldToText,
                       {
                           {0, many(34), many(34), ""},
                           {0, many(35), "", longer("City name not valid", 34, 35)},
                           {0, kPasted, "", longer("City name not valid", 34, 10000)},
                           {1, many(30), many(30), ""},
                           {1, many(31), "", longer("County not valid", 30, 31)},
                           {1, kPasted, "", longer("County not valid", 30, 10000)},
                           {4, "-1", "-1", ""},
                           {4, "32767", "32767", ""},
                           {4, " 7 ", "7", ""},
                           {4, "12.7", "", zone},
                           {4, "5abc", "", zone},
                           {4, "2e1", "", zone},
                           {4, "0x10", "", zone},
                           {4, "0", "0", ""},  // z0.kvt, as the line and the file take it
                           {4, "-2", "", zone},
                           {4, "32768", "", zone},
                           {4, kHuge, "", zone},
                           {4, kPasted, "", zone},
                       });
}

TEST(ColumnValues, TimeZoneEditorComment) {
  // Column 3, the comment, holds at most 59 characters.
  expectColumns<RegimeHoraire>(regimeHoraireTextToField, regimeHoraireFieldToText,
                               {
                                   {3, many(59), many(59), ""},
                                   {3, many(60), "", longer("Comment not valid", 59, 60)},
                                   {3, kPasted, "", longer("Comment not valid", 59, 10000)},
                               });
}

TEST(ColumnValues, StarsEditorNumbersAndTexts) {
  const std::string id = "Not a valid ID", magnitude = "Not a valid magnitude";
  // Column 0 takes plain digits from 1 to 2147483646 only, so 0, 2147483647 and any sign are
  // refused. Column 3 takes a decimal magnitude from -30 to 30, and an empty text reads as 0.
  // Columns 1, 4 and 9 allow 29, 4 and 99 characters.
  expectColumns<star>(starTextToField, starFieldToText,
                      {
                          {0, "7", "7", ""},
                          {0, "2147483646", "2147483646", ""},
                          {0, "1", "1", ""},
                          {0, " 7 ", "7", ""},
                          {0, "7x", "", id},
                          // Digits only: no sign, no blank inside.
                          {0, "-1", "", id},
                          {0, "-2147483647", "", id},
                          {0, "+7", "", id},
                          {0, " +7", "", id},
                          {0, "- 7", "", id},
                          {0, "1 2", "", id},
                          {0, "7.5", "", id},
                          {0, "2e1", "", id},
                          {0, "0", "", id},
                          {0, "2147483647", "", id},
                          {0, "-2147483648", "", id},
                          {0, kHuge, "", id},
                          {0, kPasted, "", id},
                          {3, "1.5", "1.5", ""},
                          {3, "30", "30", ""},
                          {3, "-30", "-30", ""},
                          {3, "", "0", ""},
                          {3, "1e1", "", magnitude},
                          {3, "0x10", "", magnitude},
                          {3, "1.5x", "", magnitude},
                          {3, "inf", "", magnitude},
                          {3, "30.01", "", magnitude},
                          {3, kHuge, "", magnitude},
                          {3, kPasted, "", magnitude},
                          {1, many(29), many(29), ""},
                          {1, many(30), "", longer("Not a valid name", 29, 30)},
                          {1, kPasted, "", longer("Not a valid name", 29, 10000)},
                          {4, "B8IV", "B8IV", ""},
                          {4, "B8IVa", "", longer("Not a valid spectrum", 4, 5)},
                          {9, many(99), many(99), ""},
                          {9, many(100), "", longer("Not a valid comment", 99, 100)},
                      });
}

TEST(ColumnValues, DirectoriesEditorNames) {
  // Limits of 59, 259 and 59 characters for country, directory and owner; only the directory also
  // gets the 10000-character paste.
  expectColumns<RepertoirePaysEtat>(repertoirePaysEtatTextToField, repertoirePaysEtatFieldToText,
                                    {
                                        {0, many(59), many(59), ""},
                                        {0, many(60), "", longer("Country name not valid", 59, 60)},
                                        {1, many(259), many(259), ""},
                                        {1, many(260), "", longer("Directory name not valid", 259, 260)},
                                        {1, kPasted, "", longer("Directory name not valid", 259, 10000)},
                                        {2, many(59), many(59), ""},
                                        {2, many(60), "", longer("Owner name not valid", 59, 60)},
                                    });
}

// The lines of a text form take and refuse what the editor's columns take and
// refuse: a zone is the whole number, a text is never cut.
TEST(ColumnValues, TextLinesTakeWhatTheColumnsTake) {
  // The shared longitude and latitude with their separators, so each city line below differs only
  // in name, county, zone or what follows the zone.
  const std::string place = "@01h00'00.00\" E@ 10d00'00.00\" N@";
  const struct {
    std::string line;
    int zone;             // when taken
    std::string refusal;  // empty: taken
  } cities[] = {
      {"Town@@" + place.substr(1) + "7@\r\n", 7, ""},
      {"Town@" + place + "@\r\n", 1, ""},  // an empty zone is zone 1
      {"Town@" + place + "0@\r\n", 0, ""},
      {"Town@" + place + "-1@\r\n", -1, ""},
      {"Town@" + place + "32767@\r\n", 32767, ""},
      {"Town@" + place + "7\r\n", 7, ""},  // no separator after the zone
      {"Town@" + place + "abc@\r\n", 0, "Time Zone not valid"},
      {"Town@" + place + "12.7@\r\n", 0, "Time Zone not valid"},
      {"Town@" + place + "5abc@\r\n", 0, "Time Zone not valid"},
      {"Town@" + place + "32768@\r\n", 0, "Time Zone not valid"},
      {"Town@" + place + kHuge + "@\r\n", 0, "Time Zone not valid"},
      {many(34) + "@" + place + "1@\r\n", 1, ""},
      {many(48) + "@" + place + "1@\r\n", 0, longer("City name not valid", 34, 48)},
      {"Town@" + many(31) + place + "1@\r\n", 0, longer("County not valid", 30, 31)},
      // A city without a name, which the lookup would find for an empty field.
      {"@County" + place + "1@\r\n", 0, "City name not valid: the name is empty"},
      {" \t @County" + place + "1@\r\n", 0, "City name not valid: the name is empty"},
      // After the record's fields: empty fields, or the mark of a Windows-1252
      // line last; anything else is a field too many.
      {"Town@" + place + "7@\xFF\r\n", 7, ""},
      {"Town@" + place + "7@@\r\n", 7, ""},
      {"Town@" + place + "7@x@\r\n", 0, "Too many fields: a city line has 5"},
      {"Town@" + place + "7@\xFF@\r\n", 0, "Too many fields: a city line has 5"},
      {"Town@" + place + "7@Town@" + place + "7@\r\n", 0, "Too many fields: a city line has 5"},
      {"\r\n", 0, "The line is empty"},
  };
  // For a taken line only the zone is compared, which checks that an empty zone reads as 1 and
  // that a missing final separator still gives 7.
  for (const auto& c : cities) {
    SCOPED_TRACE(c.line.substr(0, 60));
    Ville v;
    std::string why;
    const bool taken = villeFromTextLine(&v, c.line.c_str(), &why);
    if (!c.refusal.empty()) {
      EXPECT_FALSE(taken);
      EXPECT_EQ(why, c.refusal);
      continue;
    }
    ASSERT_TRUE(taken) << why;
    EXPECT_EQ(v.timezone, c.zone);
  }

  // The first three fields of a time-zone line; the comment appended to it has the 59-character
  // limit of the editor column.
  const std::string period = "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@";
  RegimeHoraire r;
  std::string why;
  EXPECT_TRUE(regimeHoraireFromTextLine(&r, (period + many(59) + "\r\n").c_str(), &why)) << why;
  EXPECT_FALSE(regimeHoraireFromTextLine(&r, (period + many(60) + "\r\n").c_str(), &why));
  EXPECT_EQ(why, longer("Comment not valid", 59, 60));
  // A \xFF after the last separator is taken as the trailing mark and a lone \r ends the line; the
  // comment must read back as c, without the mark.
  EXPECT_TRUE(regimeHoraireFromTextLine(&r, (period + "c@\xFF\r").c_str(), &why)) << why;
  EXPECT_STREQ(r.comment, "c");
  // Any other text after the comment counts as a fifth field and refuses the line.
  EXPECT_FALSE(regimeHoraireFromTextLine(&r, (period + "c@x\n").c_str(), &why));
  EXPECT_EQ(why, "Too many fields: a time-zone line has 4");

  // Only the ID, name, magnitude, spectrum and comment vary; the epoch and the four angles are
  // fixed valid texts.
  const auto starLine = [](const std::string& id, const std::string& name, const std::string& magnitude,
                           const std::string& spectrum, const std::string& comment) {
    return id + "@2000-01-01 12:00:00.00 GD@" + name + "@" + magnitude + "@" + spectrum +
           "@ 10h08'22.31\"@  11d58'01.90\"@-00h00'00.01700\"@   0d00'00.00490\"@" + comment + "\r\n";
  };
  const struct {
    std::string line;
    std::string refusal;  // empty: taken
  } stars[] = {
      {starLine("7", many(29), "1.36", "B8IV", many(99)), ""},
      {starLine("7x", "Regulus", "1.36", "B8IV", "c"), "Not a valid ID"},
      {starLine("-1", "Regulus", "1.36", "B8IV", "c"), "Not a valid ID"},
      {starLine("+7", "Regulus", "1.36", "B8IV", "c"), "Not a valid ID"},
      {starLine("0", "Regulus", "1.36", "B8IV", "c"), "Not a valid ID"},
      {starLine("7", many(30), "1.36", "B8IV", "c"), longer("Not a valid name", 29, 30)},
      {starLine("7", "Regulus", "1.36", "B8IVa", "c"), longer("Not a valid spectrum", 4, 5)},
      {starLine("7", "Regulus", "1.36", "B8IV", many(100)), longer("Not a valid comment", 99, 100)},
      {starLine("7", "Regulus", "1e1", "B8IV", "c"), "Not a valid magnitude"},
      {starLine("7", many(29), "1.36", "B8IV", many(99) + "@\xFF"), ""},
      {starLine("7", many(29), "1.36", "B8IV", many(99) + "@x"), "Too many fields: a star line has 10"},
  };
  for (const auto& c : stars) {
    SCOPED_TRACE(c.line.substr(0, 60));
    star s;
    std::string refused;
    const bool taken = starFromTextLine(&s, c.line.c_str(), &refused);
    // Every taken star line uses a 29-character name and a 99-character comment, the two limits,
    // so reading them back shows that nothing was cut.
    if (c.refusal.empty()) {
      EXPECT_TRUE(taken) << refused;
      EXPECT_EQ(std::string(s.name), many(29));
      EXPECT_EQ(std::string(s.comment), many(99));
    } else {
      EXPECT_FALSE(taken);
      EXPECT_EQ(refused, c.refusal);
    }
  }
}

// ToolsTest supplies the test folder through path, the writeWhole and readWhole helpers, and
// boxes_, which records the message boxes shown.
class ColumnTransfers : public ToolsTest {};

// Text to Cities writes nothing for a zone that is no number ("all lines
// written" would send the city to another zone file): the line is named.
TEST_F(ColumnTransfers, TextToCitiesRefusesTheLineOfAZoneThatIsNoNumber) {
  const std::string good = "Paris@@00h09'23.71\" E@ 48d51'12.28\" N@1@\r\n";
  for (const char* zone : {"abc", "12.7"}) {
    SCOPED_TRACE(zone);
    // boxes_ is cleared for each zone text, so the count of one message holds for each pass on its
    // own.
    boxes_.clear();
    writeWhole(path("lonlat.txt"), good + "Lyon@@00h19'23.21\" E@ 45d44'54.46\" N@" + zone + "@\r\n");
    // The target starts as "old", so the test can tell that no new content was written over it.
    writeWhole(path("lonlat.kvt"), "old");
    EXPECT_EQ(textToCities(path("lonlat.txt").c_str(), path("lonlat.kvt").c_str()), -1);
    EXPECT_EQ(readWhole(path("lonlat.kvt")), "old");
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].caption, "Line not valid:");
    EXPECT_EQ(boxes_.messages()[0].text.rfind("Line 2: ", 0), 0u) << boxes_.messages()[0].text;
    EXPECT_NE(boxes_.messages()[0].text.find("\nTime Zone not valid\n"), std::string::npos);
  }
}

// The change of equinox reads a distance as a number, the whole text, and
// every field whole: a date is never cut to a length that drops what follows.
TEST(ColumnValues, EquinoxCalculatorReadsItsFieldsWhole) {
  // Every input is valid except the initial date and the distance under test, so each refusal
  // names one of those two.
  const auto form = [](const std::string& initial, const std::string& distance) {
    ChangeEquinoxForm f;
    f.initialEquinox = initial;
    f.finalEquinox = "2000-01-01 12:00:00.00 GD";
    f.longitude = "100d";
    f.latitude = "0d";
    f.distance = distance;
    return f;
  };
  // This date is 25 characters long; with 180 blanks after it, xyz begins at character 206, past
  // the 199 read, so reading the field whole is the only way to see and refuse it.
  const std::string date = "1900-01-01 12:00:00.00 GD";
  const struct {
    std::string initial, distance;
    const char* refusal;  // null: computed
  } cases[] = {
      {date, "1.5", nullptr},
      {date, "0", nullptr},
      {date, "1.5 N", "Not a valid distance"},
      {date, "2d", "Not a valid distance"},
      {date, "1e1", "Not a valid distance"},
      {date, "-1", "Not a valid distance"},
      {date, kPasted + "x", "Not a valid distance"},
      {date + many(180, ' ') + "xyz", "1", "Not a valid initial date"},
  };
  // A distance must be a plain number of zero or more, read whole: a letter, a unit, an exponent,
  // a minus sign, or an x after 10000 digits refuses it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initial.substr(0, 30) + " / " + c.distance.substr(0, 20));
    ChangeEquinoxForm f = form(c.initial, c.distance);
    std::string message;
    const bool computed = f.compute(message);
    if (!c.refusal) {
      EXPECT_TRUE(computed) << message;
      continue;
    }
    EXPECT_FALSE(computed);
    EXPECT_EQ(message, c.refusal);
  }
}
