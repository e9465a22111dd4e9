#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/recordeditor.h"
#include "tools/tests/toolsfixture.h"
#include "tools/textforms.h"

namespace {

Ville numberedCity(int i) {
  Ville v;
  std::snprintf(v.city, sizeof v.city, "City %02d", i);
  std::strcpy(v.county, "County");
  v.longitude = 0.5L;
  v.latitude = 45.0L;
  v.timezone = 1;
  return v;
}

}  // namespace

class Editor : public ToolsTest {
 protected:
  FILE* openWith(const std::string& bytes) {
    writeWhole(path("file.kvt"), bytes);
    file_ = std::fopen(path("file.kvt").c_str(), "r+b");
    return file_;
  }
  FILE* openCities(int count) {
    std::vector<Ville> cities;
    for (int i = 0; i < count; ++i) cities.push_back(numberedCity(i));
    return openWith(recordsBytes(cities));
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
    ToolsTest::TearDown();
  }
  void typeCity(RecordEditor& e, int row, const char* name) {
    e.type(row, 0, name);
    e.type(row, 1, "");
    e.type(row, 2, "01h00'00.00\" E");
    e.type(row, 3, " 10d00'00.00\" N");
    e.type(row, 4, "2");
  }
  FILE* file_ = nullptr;

  // Records as files made elsewhere hold them: values finer than the editor
  // shows them (angles in hours, seconds of a date or an angle beyond two
  // decimals), computed star positions, bytes after a text's terminating zero.
  static std::string starsFile() {
    std::vector<star> stars(2);
    for (star& s : stars) {
      EXPECT_TRUE(starFromTextLine(&s, "49669@2000-01-01 12:00:00.00 GD@Regulus@1.36@B8IV@ 10h08'22.31\"@"
                                       "  11d58'01.90\"@-00h00'00.01700\"@   0d00'00.00490\"@Alpha Leonis\r\n"));
      EXPECT_TRUE(s.ComputeEclipticPosition(s.referenceDate, s.referenceDate));
    }
    return recordsBytes(stars);
  }

  static std::string citiesFile() {
    std::vector<Ville> cities(3);
    for (int i = 0; i < 3; ++i) {
      cities[i] = numberedCity(i);
      cities[i].longitude = 0.15658623456L + i;
      cities[i].latitude = 48.853411234L;
    }
    std::string bytes = recordsBytes(cities);
    bytes[104 + 31 + 10] = 'x';  // after the name "City 01" and its zero
    return bytes;
  }

  static std::string zonesFile() {
    std::vector<RegimeHoraire> zones(2);
    for (int i = 0; i < 2; ++i) {
      zones[i].start.setFields(1999 + i, 10, 31, 3, 0, 12.3456L, false);
      zones[i].end.setFields(2000 + i, 3, 26, 2, 0, 0.0L, false);
      zones[i].correction = -1.0123456789L;
      std::strcpy(zones[i].comment, "Winter");
    }
    return recordsBytes(zones);
  }

  static std::string directoriesFile() {
    std::vector<RepertoirePaysEtat> entries(2);
    std::strcpy(entries[0].name, "France");
    std::strcpy(entries[0].directory, "France");
    std::strcpy(entries[1].name, "Texas");
    std::strcpy(entries[1].directory, "texas");
    std::strcpy(entries[1].owner, "USA");
    std::string bytes = recordsBytes(entries);
    for (int i = 0; i < 2; ++i) bytes[381 * i + 60 + 10] = 'y';  // after each directory's zero
    return bytes;
  }

  static std::string fileOf(DataKind kind) {
    switch (kind) {
      case DataKind::cities: return citiesFile();
      case DataKind::timeZones: return zonesFile();
      case DataKind::directories: return directoriesFile();
      case DataKind::stars: break;
    }
    return starsFile();
  }
};

TEST_F(Editor, BadFileTypeAndNewFile) {
  RecordEditor bad(recordKind(DataKind::cities), openWith(std::string(105, 'x')));
  EXPECT_TRUE(bad.inError());
  EXPECT_EQ(gToolsBeeps, 1);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Bad file type");
  EXPECT_EQ(boxes_.messages()[0].caption, "Error");
  EXPECT_TRUE(bad.closeEditor());
  std::fclose(file_);
  file_ = nullptr;
  EXPECT_EQ(readWhole(path("file.kvt")), std::string(105, 'x'));

  RecordEditor e(recordKind(DataKind::cities), openWith(""));
  e.loadPage();
  EXPECT_EQ(e.firstInPageText(), "0");
  EXPECT_EQ(e.lastInFileText(), "");
  for (int r = 0; r < 12; ++r) EXPECT_TRUE(e.rowIsEmpty(r));
  typeCity(e, 0, "Newtown");
  ASSERT_TRUE(e.save());
  EXPECT_EQ(e.count(), 1u);
  EXPECT_EQ(e.lastInFileText(), "0");
  EXPECT_EQ(e.text(0, 0), "Newtown");
  EXPECT_EQ(e.text(0, 4), "2");
  EXPECT_EQ(e.focusRow, 1);  // the first empty row
}

TEST_F(Editor, PagingOverCounts) {
  enum Action { First, PrevPage, Prev, Next, NextPage, Last };
  struct Case {
    int count;
    std::vector<std::pair<Action, uint32_t>> steps;  // action, first-in-page after it
  } cases[] = {
      {0, {{Next, 0}, {NextPage, 0}, {Last, 0}, {Prev, 0}}},
      {1, {{NextPage, 0}, {Last, 0}, {Next, 1}, {Next, 1}, {Prev, 0}}},
      {12, {{NextPage, 11}, {Next, 12}, {Last, 11}, {PrevPage, 0}}},
      {13, {{NextPage, 12}, {NextPage, 12}, {Next, 13}, {PrevPage, 1}, {First, 0}}},
      {25, {{NextPage, 12}, {NextPage, 24}, {NextPage, 24}, {PrevPage, 12}, {Last, 24}, {Prev, 23}, {First, 0}}},
  };
  for (const Case& c : cases) {
    if (file_) std::fclose(file_);
    RecordEditor e(recordKind(DataKind::cities), openCities(c.count));
    e.loadPage();
    EXPECT_EQ(e.lastFilledRow(), std::min(c.count, 12) - 1);
    for (const auto& [action, expected] : c.steps) {
      switch (action) {
        case First: e.first(); break;
        case PrevPage: e.previousPage(); break;
        case Prev: e.previous(); break;
        case Next: e.next(); break;
        case NextPage: e.nextPage(); break;
        case Last: e.last(); break;
      }
      ASSERT_EQ(e.firstInPage(), expected) << "count " << c.count << " action " << action;
      const uint32_t shown = std::min<uint32_t>(12, c.count - std::min<uint32_t>(c.count, expected));
      EXPECT_EQ(e.lastFilledRow(), static_cast<int>(shown) - 1) << "count " << c.count;
      if (shown > 0) {
        EXPECT_EQ(e.text(0, 0), numberedCity(static_cast<int>(expected)).city);
      }
    }
  }
}

TEST_F(Editor, SaveWritesOnlyChangedRowsOverTheirOwnBytes) {
  // Two stars with fine proper motions and cached positions, as a file holds them.
  std::vector<star> stars(2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(starFromTextLine(&stars[i], "49669@2000-01-01 12:00:00.00 GD@Regulus@1.36@B8IV@ 10h08'22.31\"@"
                                            "  11d58'01.90\"@-00h00'00.01700\"@   0d00'00.00490\"@Alpha Leonis\r\n"));
    ASSERT_TRUE(stars[i].ComputeEclipticPosition(stars[i].referenceDate, stars[i].referenceDate));
  }
  const std::string before = recordsBytes(stars);
  RecordEditor e(recordKind(DataKind::stars), openWith(before));
  e.loadPage();
  EXPECT_EQ(e.text(0, 7), "-  0d00'00.25\"");  // the editor shows degrees with 2 decimals
  e.type(0, 1, "Regulus A");
  e.type(0, 5, " 152d10'00.00\"");
  ASSERT_TRUE(e.save());
  std::fflush(file_);
  const auto after = readRecords<star>(path("file.kvt"));
  ASSERT_EQ(after.size(), 2u);
  const std::string bytes = readWhole(path("file.kvt"));
  EXPECT_EQ(bytes.substr(736), before.substr(736));  // the untouched star keeps every byte
  EXPECT_STREQ(after[0].name, "Regulus A");
  EXPECT_TRUE(after[0].valid);
  EXPECT_FALSE(after[0].eclipticLongitude.isValid());  // it moved: its cache was dropped
  EXPECT_TRUE(after[1].eclipticLongitude.isValid());
  EXPECT_EQ(after[1].properMotionRightAscension.rawValue(), stars[1].properMotionRightAscension.rawValue());

  // A row typed past the end starts from a fresh record.
  e.next();
  e.next();
  EXPECT_EQ(e.firstInPage(), 2u);
  const char* fields[] = {"7", "New", "2000-01-01 12:00:00.00 GD", "2.5", "A0", "10d", "20d", "0d", "0d", "c"};
  for (int c = 0; c < 10; ++c) e.type(0, c, fields[c]);
  ASSERT_TRUE(e.save());
  EXPECT_EQ(e.count(), 3u);
  std::fflush(file_);
  const auto three = readRecords<star>(path("file.kvt"));
  ASSERT_EQ(three.size(), 3u);
  EXPECT_TRUE(three[2].valid);
  EXPECT_EQ(three[2].id, 7);
}

TEST_F(Editor, RefusalsAndQuestions) {
  RecordEditor e(recordKind(DataKind::cities), openWith(""));
  e.loadPage();
  typeCity(e, 0, "One");
  typeCity(e, 2, "Three");  // row 1 left empty between them
  EXPECT_FALSE(e.save());
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Longitude not valid");
  EXPECT_EQ(boxes_.messages()[0].caption, "Error");
  EXPECT_EQ(e.focusRow, 1);
  EXPECT_EQ(e.focusColumn, 2);
  EXPECT_TRUE(e.selectAll);
  EXPECT_EQ(e.count(), 0u);  // nothing written

  // Closing asks; Yes with the refused field keeps the editor open.
  boxes_.clear();
  boxes_.queueAnswer(msgbox::Answer::yes);
  EXPECT_FALSE(e.closeEditor());
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_EQ(boxes_.messages()[0].text, "Changed records. Do you want to save?");
  EXPECT_EQ(boxes_.messages()[0].caption, "Confirmation ");
  // No closes without writing.
  boxes_.queueAnswer(msgbox::Answer::no);
  EXPECT_TRUE(e.closeEditor());
  std::fflush(file_);
  EXPECT_EQ(readWhole(path("file.kvt")), "");

  // A refused zone number in a typed row.
  RecordEditor zone(recordKind(DataKind::cities), file_);
  zone.loadPage();
  typeCity(zone, 0, "Zero");
  zone.type(0, 4, "0");
  boxes_.clear();
  EXPECT_FALSE(zone.save());
  EXPECT_EQ(boxes_.messages()[0].text, "Time Zone not valid");
}

TEST_F(Editor, GoToAndDeleteAt) {
  RecordEditor e(recordKind(DataKind::cities), openCities(13));
  e.loadPage();
  EXPECT_EQ(e.goTo("5\r\n"), "5");
  EXPECT_EQ(e.text(0, 0), "City 05");
  EXPECT_EQ(e.goTo("13"), "5");  // the count itself moves nothing
  EXPECT_EQ(e.goTo("word"), "5");
  EXPECT_EQ(e.goTo("-1"), "5");

  // No to the question changes nothing.
  boxes_.queueAnswer(msgbox::Answer::no);
  EXPECT_EQ(e.deleteAt("6"), "5");
  EXPECT_EQ(e.count(), 13u);
  EXPECT_EQ(boxes_.messages().back().text, "Do you want to delete record City 06 n\xB0: 6");
  boxes_.queueAnswer(msgbox::Answer::yes);
  EXPECT_EQ(e.deleteAt("6"), "5");
  EXPECT_EQ(e.count(), 12u);
  EXPECT_EQ(e.text(1, 0), "City 07");
  std::fflush(file_);
  EXPECT_EQ(readWhole(path("file.kvt")).size(), 12u * 104u);

  // The only record of a page whose first-in-page becomes the count: an empty page stays.
  e.last();
  EXPECT_EQ(e.firstInPage(), 11u);
  boxes_.queueAnswer(msgbox::Answer::yes);
  EXPECT_EQ(e.deleteAt("11"), "11");
  EXPECT_EQ(e.count(), 11u);
  EXPECT_EQ(e.lastFilledRow(), -1);
  EXPECT_EQ(e.lastInFileText(), "10");
}

// Retyping one cell changes that field's bytes only: every other field of the
// record, and every other record, keeps its bytes although the page shows
// them rounded. A cell typed back to the text it showed changes nothing.
TEST_F(Editor, OneRetypedCellChangesOnlyItsField) {
  struct Case {
    DataKind kind;
    int row, column;
    const char* typed;
    size_t fieldAt, fieldWidth;  // the bytes of the field in the stored record
  } cases[] = {
      {DataKind::stars, 0, 3, "1.4", 40, 10},              // magnitude
      {DataKind::stars, 1, 9, "Regulus, Alpha Leonis", 184, 100},  // comment
      {DataKind::cities, 1, 3, " 45d00'00.00\" S", 88, 10},  // latitude
      {DataKind::cities, 2, 0, "Somewhere", 31, 35},        // name
      {DataKind::timeZones, 0, 3, "Summer", 138, 60},       // comment
      {DataKind::timeZones, 1, 2, "-02h00'00.00\"", 128, 10},  // correction
      {DataKind::directories, 1, 2, "United States", 321, 60},  // owner
      {DataKind::directories, 0, 0, "French Republic", 0, 60},  // name
      {DataKind::stars, 1, 5, nullptr, 0, 0},   // right ascension typed as shown
      {DataKind::cities, 0, 2, nullptr, 0, 0},  // longitude typed as shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " row " << c.row << " column "
                                    << c.column);
    if (file_) std::fclose(file_);
    const std::string before = fileOf(c.kind);
    RecordEditor e(recordKind(c.kind), openWith(before));
    e.loadPage();
    const std::string typed = c.typed ? std::string(c.typed) : e.text(c.row, c.column);
    e.type(c.row, c.column, typed);
    ASSERT_TRUE(e.save());
    EXPECT_EQ(e.text(c.row, c.column), typed);
    std::fflush(file_);
    const std::string after = readWhole(path("file.kvt"));
    ASSERT_EQ(after.size(), before.size());
    const size_t size = recordKind(c.kind).recordSize;
    const size_t from = c.row * size + c.fieldAt, to = from + c.fieldWidth;
    for (size_t i = 0; i < after.size(); ++i)
      if (i < from || i >= to) {
        ASSERT_EQ(after[i], before[i]) << "byte " << i % size << " of record " << i / size;
      }
    if (c.typed) {
      EXPECT_NE(after.substr(from, c.fieldWidth), before.substr(from, c.fieldWidth));
    }
  }
}

// A unitless angle in any angle column, or a place beyond the poles or 12
// hours, is refused with the column's message: the focus goes to the cell and
// nothing is written.
TEST_F(Editor, AnglesWithoutUnitOrOutOfRangeAreRefused) {
  struct Case {
    DataKind kind;
    int column;
    const char* typed;
    const char* message;
  } cases[] = {
      {DataKind::stars, 5, "30", "Not a valid longitude"},
      {DataKind::stars, 6, "30", "Not a valid latitude"},
      {DataKind::stars, 7, "30", "Not a valid proper motion ar"},
      {DataKind::stars, 8, "30", "Not a valid proper motion dec"},
      {DataKind::cities, 2, "30", "Longitude not valid"},
      {DataKind::cities, 3, "30", "Latitude not valid"},
      {DataKind::timeZones, 2, "30", "Correction not valid"},
      {DataKind::cities, 3, "95d00'00.00\" N", "Latitude not valid"},
      {DataKind::cities, 3, "-91d", "Latitude not valid"},
      {DataKind::cities, 2, "200d", "Longitude not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " '" << c.typed << "'");
    if (file_) std::fclose(file_);
    boxes_.clear();
    const std::string before = fileOf(c.kind);
    RecordEditor e(recordKind(c.kind), openWith(before));
    e.loadPage();
    e.type(0, c.kind == DataKind::stars ? 1 : c.kind == DataKind::cities ? 0 : 3, "Renamed");  // a sound change
    e.type(1, c.column, c.typed);
    EXPECT_FALSE(e.save());
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, c.message);
    EXPECT_EQ(boxes_.messages()[0].caption, "Error");
    EXPECT_EQ(e.focusRow, 1);
    EXPECT_EQ(e.focusColumn, c.column);
    EXPECT_TRUE(e.selectAll);
    std::fflush(file_);
    EXPECT_EQ(readWhole(path("file.kvt")), before);
    EXPECT_EQ(e.text(1, c.column), c.typed);  // the typed text stays to be mended
  }
}
