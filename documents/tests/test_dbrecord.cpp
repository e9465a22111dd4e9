// The database record of a chart: the catalogue, the lookups and the values.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "documents/dbrecord.h"
#include "data/tests/privatefixture.h"
#include "engine/carteduciel.h"
#include "foundation/mystring.h"

namespace {

// The fixture gives one chart known birth data, place, lords, cusps, sub-divisions and bindus,
// then builds `fields` from it for the tests to read. `PrivateWorld::SetUp` runs first. The
// `messages` the later tests inspect are not declared in this fixture.
class ChartRecord : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    // 59.5 seconds: the tests expect "Second" to be 59 and the encoded hour to be 13:45:59.500.
    chart.birthdatehourut.setFields(1990, 7, 4, 13, 45, 59.5L, false);
    // The longitude is read as hours here. -0.5 gives "Is West" 1, 0.5 decimal hours, 0.5 × 15 =
    // 7.5 decimal degrees, and an encoded hour of 0:30.
    chart.birthplace.longitude = -0.5L;
    // A negative latitude gives "Is South" 1 and an absolute value of 33.25.
    chart.birthplace.latitude = -33.25L;
    chart.person.sex = 3;
    chart.lords.yearlord = 18;
    chart.lords.monthlord = 19;
    chart.lords.daylord = 14;
    for (int i = 0; i < 12; ++i) {
      // The tests expect the SHSD column to give cusp 2 as 2 degrees. The SHOD column gives house
      // 1 as 1, house 2 as 12 and house 12 as 2, so after the first house it reads the cusps in
      // reverse order.
      chart.movablehouses[i] = (i + 1) * 3.14159265358979323846L / 180.0L;  // cusp n at n degrees
    }
    // Field ids of the sub-divisions follow 247 + division × 18 + body. For example, `subs[0][3]`
    // is 247 + 3 × 18 = 301 ("Sun 1/7"), and `subs[17][12]` is 247 + 216 + 17 = 480 ("Arudha
    // 1/60").
    chart.subs[0][3] = 4;   // Sun 1/7: Leo
    chart.subs[17][12] = 11;  // Arudha 1/60: Pisces
    chart.subs[0][7] = 12;    // Sun 1/4: no sign
    // Bindu ids follow 481 + sign × 14 + index. For example, `[0][1]` is 482 and `[11][13]` is 481
    // + 154 + 13 = 648, the last field.
    chart.signsbindus[0][1] = 5;    // Aries, Sun, after reduction
    chart.signsbindus[11][13] = 3;  // Pisces, Saturn, after reduction
    // This marker value makes the Moon's geocentric latitude come back as null rather than as a
    // number.
    chart.movablegeoplanetpositions[1].latitude = -MYLONGDOUBLERROR;
    ASSERT_TRUE(buildChartFieldList(fields, &chart));
  }

  // `EXPECT` is used rather than `ASSERT`, so an unknown name records a failure but still returns
  // an empty `QVariant`, and the loop in the calling test goes on.
  QVariant value(const char* name) {
    QVariant v;
    const int id = programFieldIdByName(fields, name);
    EXPECT_GE(id, 0) << name;
    EXPECT_NE(fieldValueById(fields, id, v), FieldValueState::missing) << name;
    return v;
  }

  CarteduCiel chart;
  MemTablf fields;
};

// Building with no chart gives the bare catalogue. Each entry's number equals its index and its
// kind is `none`. Its order must match the list built from a chart, because ids are positions in
// both.
TEST_F(ChartRecord, TheCatalogueHas649UniqueNamesWithoutValues) {
  MemTablf catalogue;
  ASSERT_TRUE(buildChartFieldList(catalogue, nullptr));
  ASSERT_EQ(catalogue.size(), size_t(kProgramFieldCount));
  std::set<std::string> names;
  for (size_t i = 0; i < catalogue.size(); ++i) {
    EXPECT_EQ(catalogue[i].number, int(i));
    EXPECT_EQ(catalogue[i].kind, FieldKind::none);
    names.insert(catalogue[i].name);
  }
  EXPECT_EQ(names.size(), catalogue.size());
  ASSERT_EQ(fields.size(), catalogue.size());
  for (size_t i = 0; i < catalogue.size(); ++i) EXPECT_STREQ(fields[i].name, catalogue[i].name);
}

// The upper-case name resolves to the same id as its mixed-case spelling, so lookups by name
// ignore case. An unknown name gives -1.
TEST_F(ChartRecord, NamesAndNumbersMatch) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"id field", 0},
      {"ARIES BINDUS IN SUN ASHTAKAVARGA AFTER REDUCTION", 482},
      {"Aries Bindus in Sun Ashtakavarga Before Reduction", 481},
      {"Pisces Bindus in Saturn Ashtakavarga After Reduction", 648},
      {"Sun 1/1", 247},
      {"Moon 1/1", 248},
      {"Sun 1/7", 301},
      {"Sun 1/4", 373},
      {"Arudha 1/60", 480},
      {"Mov Longitude degrees House 1 SHSD", 29},
      {"Fix Longitude degrees House 12 SHOD", 76},
      {"House division type", 77},
      {"Sun Geo Mov Longitude Degrees", 78},
      {"Arudha Helio Fix Latitude Degrees", 221},
      {"Sun Strength", 222},
      {"House 12 Strength SHSD", 240},
      {"Hour Lord", 246},
      {"Zero JD ET", 28},
      {"no such field", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(programFieldIdByName(fields, c.name), c.number) << c.name;
  }
  char name[40];
  ASSERT_TRUE(programFieldNameById(fields, 246, name, sizeof name));
  EXPECT_STREQ(name, "Hour Lord");
  // 649 is one past the last id (648), so the name lookup fails and the value is missing.
  EXPECT_FALSE(programFieldNameById(fields, 649, name, sizeof name));
  QVariant v;
  EXPECT_EQ(fieldValueById(fields, 649, v), FieldValueState::missing);
}

TEST_F(ChartRecord, ValuesComeFromTheChart) {
  const struct {
    const char* name;
    QVariant expected;
  } cases[] = {
      {"Sex", QString("?")},
      {"Year Lord", QString("Earth")},
      {"Month Lord", QString("Unknown planet")},
      {"Day Lord", QString("Fortun")},
      {"Second", 59},
      {"Hour UT Encode", QTime(13, 45, 59, 500)},
      {"Date UT Encode", QDate(1990, 7, 4)},
      {"City Longitude Is West", 1},
      {"City Longitude Decimal Hours Abs", 0.5},
      {"City Longitude Decimal Degrees Abs", 7.5},
      {"City Longitude Hours Encode Abs", QTime(0, 30, 0)},
      {"City Latitude Decimal Degrees Abs", 33.25},
      {"City Latitude Is South", 1},
      {"Mov Longitude degrees House 1 SHOD", 1.0},
      {"Mov Longitude degrees House 2 SHOD", 12.0},
      {"Mov Longitude degrees House 12 SHOD", 2.0},
      {"Mov Longitude degrees House 2 SHSD", 2.0},
      {"Sun 1/7", QString("Leo")},
      {"Arudha 1/60", QString("Pisces")},
      {"Sun 1/4", QString("Unknown sign")},
      {"Aries Bindus in Sun Ashtakavarga After Reduction", 5},
      {"Pisces Bindus in Saturn Ashtakavarga After Reduction", 3},
      {"House division type", QString("CAMPANUS")},
  };
  for (const auto& c : cases) {
    const QVariant v = value(c.name);
    // Doubles are compared within 1e-9. Strings, times, dates and integers must match exactly.
    if (c.expected.metaType().id() == QMetaType::Double) {
      EXPECT_NEAR(v.toDouble(), c.expected.toDouble(), 1e-9) << c.name;
    } else {
      EXPECT_EQ(v, c.expected) << c.name;
    }
  }
  // The moment joins the encoded date and hour as a UTC date-time.
  EXPECT_EQ(value("Date/Hour UT Encode").toDateTime(),
            QDateTime(QDate(1990, 7, 4), QTime(13, 45, 59, 500), Qt::UTC));
}

// The six texts of the birth data go as every writer of a chart's texts
// writes them: each control character, those of the five bytes
// Windows-1252 leaves empty among them, a blank; every letter as it is.
TEST_F(ChartRecord, TheTextsGoWithABlankForEachControlCharacter) {
  std::strcpy(chart.person.lastname, "A\x81" "B\x8D" "C\x8F" "D\x90" "E\x9D" "F");
  std::strcpy(chart.person.firstname, "Zo\xEB\x0B" "x");
  // The newline becomes a blank; the semicolons and the rest of the text are kept.
  std::strcpy(chart.birthplace.city, "S\nFake;Garbage");
  std::strcpy(chart.birthplace.county, "\x01\x1F");
  std::strcpy(chart.state, "Tab\there");
  std::strcpy(chart.country, "\x80uro\x0C");
  // `fields` was already built from the fixture's texts, so it is cleared and built again from the
  // new ones.
  fields.clear();
  ASSERT_TRUE(buildChartFieldList(fields, &chart));
  EXPECT_EQ(value("Name"), QString("A B C D E F"));
  EXPECT_EQ(value("First Name"), QString::fromUtf8("Zo\u00EB x"));
  EXPECT_EQ(value("City Name"), QString("S Fake;Garbage"));
  // Each of the two control characters becomes its own blank.
  EXPECT_EQ(value("County Name"), QString("  "));
  EXPECT_EQ(value("State Name"), QString("Tab here"));
  EXPECT_EQ(value("Country Name"), QString::fromUtf8("\u20ACuro "));
}

// The time and the moment hold the seconds the chart holds, to the
// hundredth: 59.99 is stored as 59.990, never cut to 59.989.
TEST_F(ChartRecord, TheTimeHoldsTheHundredthsOfTheChart) {
  // The milliseconds are the hundredths times ten. For example, 0.07 seconds must give 70
  // milliseconds and not 69.
  const struct {
    long double seconds;
    int whole, milliseconds;
  } cases[] = {
      {59.99L, 59, 990}, {0.07L, 0, 70}, {12.29L, 12, 290}, {30.01L, 30, 10}, {59.5L, 59, 500}, {0.0L, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<double>(k.seconds));
    CarteduCiel c;
    ASSERT_TRUE(c.birthdatehourut.setFields(1990, 7, 4, 23, 59, k.seconds, false));
    MemTablf list;
    ASSERT_TRUE(buildChartFieldList(list, &c));
    QVariant time, moment, second;
    ASSERT_EQ(fieldValueById(list, programFieldIdByName(list, "Hour UT Encode"), time), FieldValueState::value);
    ASSERT_EQ(fieldValueById(list, programFieldIdByName(list, "Date/Hour UT Encode"), moment), FieldValueState::value);
    ASSERT_EQ(fieldValueById(list, programFieldIdByName(list, "Second"), second), FieldValueState::value);
    EXPECT_EQ(time.toTime(), QTime(23, 59, k.whole, k.milliseconds));
    EXPECT_EQ(moment.toDateTime(), QDateTime(QDate(1990, 7, 4), QTime(23, 59, k.whole, k.milliseconds), Qt::UTC));
    EXPECT_EQ(second.toInt(), k.whole);
  }
  // A moment the chart computed (a move by days) holds its hundredths as well.
  CarteduCiel moved;
  ASSERT_TRUE(moved.birthdatehourut.setFields(1990, 7, 4, 12, 0, 59.99L, false));
  // Adding 1.0 moves the moment by one day, so the expected hour stays 12:00:59.990.
  moved.birthdatehourut += 1.0L;
  MemTablf list;
  ASSERT_TRUE(buildChartFieldList(list, &moved));
  QVariant time;
  ASSERT_EQ(fieldValueById(list, programFieldIdByName(list, "Hour UT Encode"), time), FieldValueState::value);
  EXPECT_EQ(time.toTime(), QTime(12, 0, 59, 990));
}

// A field whose chart value is undefined reports the `null` state, which is neither a value nor
// missing. The Moon's latitude was set to the marker in `SetUp`; the other three are not set by
// the fixture.
TEST_F(ChartRecord, UndefinedFloatsAreHandedOverAsNull) {
  for (const char* name : {"Moon Geo Mov Latitude Degrees", "Sun Geo Mov Latitude Degrees", "Julian Day UT",
                           "Sun Strength"}) {
    QVariant v;
    EXPECT_EQ(fieldValueById(fields, programFieldIdByName(fields, name), v), FieldValueState::null) << name;
  }
}

// A longitude of exactly zero counts as east, so "Is West" is 0.
TEST_F(ChartRecord, LongitudeZeroIsEast) {
  chart.birthplace.longitude = 0;
  fields.clear();
  ASSERT_TRUE(buildChartFieldList(fields, &chart));
  EXPECT_EQ(value("City Longitude Is West"), QVariant(0));
}

// Years are astronomical. -99 is 100 BC, which `QDate` numbers -100, and year 0 becomes `QDate`
// year -1. A Julian date is shifted to its Gregorian day, so Julian 1500-02-29 becomes 1500-03-10,
// and Julian -4712-01-01 is Julian Day 0.
TEST_F(ChartRecord, TheDateIsTheGregorianDayTheMomentFallsOnWhateverTheYearAndCalendar) {
  const struct {
    int year, month, day;
    bool julian;
    QDate expected;
  } cases[] = {
      {-99, 7, 12, true, QDate(-100, 7, 10)},   // 100 BC: QDate has no year 0
      {1500, 2, 29, true, QDate(1500, 3, 10)},  // a leap day of the Julian calendar only
      {0, 3, 1, false, QDate(-1, 3, 1)},
      {-4712, 1, 1, true, QDate::fromJulianDay(0)},
      {1990, 7, 4, false, QDate(1990, 7, 4)},
  };
  for (const auto& c : cases) {
    CarteduCiel old;
    // A time just before midnight checks that the seconds do not carry the date over into the next
    // day.
    ASSERT_TRUE(old.birthdatehourut.setFields(c.year, c.month, c.day, 23, 59, 59.75L, c.julian)) << c.year;
    MemTablf list;
    ASSERT_TRUE(buildChartFieldList(list, &old)) << c.year;
    QVariant date, moment;
    ASSERT_EQ(fieldValueById(list, programFieldIdByName(list, "Date UT Encode"), date), FieldValueState::value);
    ASSERT_EQ(fieldValueById(list, programFieldIdByName(list, "Date/Hour UT Encode"), moment),
              FieldValueState::value);
    EXPECT_EQ(date.toDate(), c.expected) << c.year;
    EXPECT_EQ(moment.toDateTime(), QDateTime(c.expected, QTime(23, 59, 59, 750), Qt::UTC)) << c.year;
  }
  // None of these dates, however old, may raise a message.
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ChartRecord, AnUndefinedDateStopsTheBuildWithTheFieldAndTheReason) {
  CarteduCiel undated;
  MemTablf list;
  // A chart whose date was never set cannot be encoded, so the build stops at "Date UT Encode".
  // The list keeps the seven fields built before it.
  EXPECT_FALSE(buildChartFieldList(list, &undated));
  EXPECT_EQ(list.size(), 7u) << "the fields before Date UT Encode";
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "BDE Error");
  EXPECT_NE(messages.messages()[0].text.find("field name = Date UT Encode"), std::string::npos);
  // Taken by the caller, the reason shows no box.
  messages.clear();
  list.clear();
  DbError refused;
  // When a `DbError` is passed, the failing field and the reason are written into it instead of
  // being shown as a "BDE Error" message.
  EXPECT_FALSE(buildChartFieldList(list, &undated, nullptr, &refused));
  EXPECT_EQ(refused.field, "Date UT Encode");
  EXPECT_EQ(refused.text, "The date cannot be encoded");
  EXPECT_TRUE(messages.messages().empty());
}

}  // namespace
