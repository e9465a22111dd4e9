#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/mylist.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/otheruser.h"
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
      cities[i].longitude = 0.25L + i;
      cities[i].latitude = 48.5L;
    }
    std::string bytes = recordsBytes(cities);
    bytes[104 + 31 + 10] = 'x';  // after the name "City 01" and its zero
    return bytes;
  }

  static std::string zonesFile() {
    std::vector<RegimeHoraire> zones(2);
    for (int i = 0; i < 2; ++i) {
      zones[i].start.setFields(1999 + i, 10, 31, 3, 0, 12.25L, false);
      zones[i].end.setFields(2000 + i, 3, 26, 2, 0, 0.0L, false);
      zones[i].correction = -1.25L;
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
  RecordEditor bad(recordKind(DataKind::cities), openWith(std::string(105, 'x')), path("file.kvt"));
  EXPECT_TRUE(bad.inError());
  EXPECT_EQ(gToolsBeeps, 1);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Bad file type");
  EXPECT_EQ(boxes_.messages()[0].caption, "Error");
  EXPECT_TRUE(bad.closeEditor());
  std::fclose(file_);
  file_ = nullptr;
  EXPECT_EQ(readWhole(path("file.kvt")), std::string(105, 'x'));

  RecordEditor e(recordKind(DataKind::cities), openWith(""), path("file.kvt"));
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
    RecordEditor e(recordKind(DataKind::cities), openCities(c.count), path("file.kvt"));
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
  RecordEditor e(recordKind(DataKind::stars), openWith(before), path("file.kvt"));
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
  RecordEditor e(recordKind(DataKind::cities), openWith(""), path("file.kvt"));
  e.loadPage();
  typeCity(e, 0, "One");
  typeCity(e, 2, "Three");  // row 1 left empty between them: a city without a name
  EXPECT_FALSE(e.save());
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "City name not valid: the name is empty");
  EXPECT_EQ(boxes_.messages()[0].caption, "Error");
  EXPECT_EQ(e.focusRow, 1);
  EXPECT_EQ(e.focusColumn, 0);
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
  RecordEditor zone(recordKind(DataKind::cities), file_, path("file.kvt"));
  zone.loadPage();
  typeCity(zone, 0, "Below");
  zone.type(0, 4, "-2");
  boxes_.clear();
  EXPECT_FALSE(zone.save());
  EXPECT_EQ(boxes_.messages()[0].text, "Time Zone not valid");
}

TEST_F(Editor, GoToAndDeleteAt) {
  RecordEditor e(recordKind(DataKind::cities), openCities(13), path("file.kvt"));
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
    RecordEditor e(recordKind(c.kind), openWith(before), path("file.kvt"));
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
    RecordEditor e(recordKind(c.kind), openWith(before), path("file.kvt"));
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

namespace {

// The records of a file that the list reader keeps (it leaves a damaged one out).
template <typename T>
size_t keptByReader(const std::string& file) {
  mylist<T> list;
  return list.loadFromFile(file.c_str()) ? list.getCount() : 0;
}

size_t keptByReader(DataKind kind, const std::string& file) {
  switch (kind) {
    case DataKind::cities: return keptByReader<Ville>(file);
    case DataKind::timeZones: return keptByReader<RegimeHoraire>(file);
    case DataKind::directories: return keptByReader<RepertoirePaysEtat>(file);
    case DataKind::stars: break;
  }
  return keptByReader<star>(file);
}

// Whether a stored record's line is written and read back (directories have
// no line reader).
template <typename T>
bool lineReadBack(const std::string& stored, bool (*toLine)(const T&, char*, int), bool (*fromLine)(T*, const char*)) {
  const T record = decodeRecord<T>(reinterpret_cast<const uint8_t*>(stored.data()));
  char line[400];
  T back{};
  return toLine(record, line, sizeof line) && fromLine(&back, line);
}

bool lineReadBack(DataKind kind, const std::string& stored) {
  switch (kind) {
    case DataKind::cities:
      return lineReadBack<Ville>(stored, villeToTextLine, villeFromTextLine);
    case DataKind::timeZones:
      return lineReadBack<RegimeHoraire>(stored, regimeHoraireToTextLine, regimeHoraireFromTextLine);
    case DataKind::directories:
      return true;
    case DataKind::stars:
      break;
  }
  return lineReadBack<star>(stored, starToTextLine, starFromTextLine);
}

}  // namespace

// Each column refuses a value that the readers would take for damage, that
// its field cannot hold, or that the line form could not carry: its message,
// the focus on the cell, the file as it was. What a column accepts, the list
// reader keeps, and the record's line is written and read back.
TEST_F(Editor, ColumnsStoreOnlyWhatTheReadersRead) {
  struct Case {
    DataKind kind;
    int column;
    const char* typed;
    const char* message;  // null: accepted
  } cases[] = {
      {DataKind::stars, 0, "3000000000", "Not a valid ID"},
      {DataKind::stars, 0, "2147483647", "Not a valid ID"},  // beyond what a line reads back
      {DataKind::stars, 0, "2147483646", nullptr},
      {DataKind::stars, 1, "Regulus@A", "Not a valid name"},
      {DataKind::stars, 1, "Regulus ", "Not a valid name"},
      {DataKind::stars, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZab cd", "Not a valid name: at most 29 characters (31 given)."},
      {DataKind::stars, 3, "50", "Not a valid magnitude"},
      {DataKind::stars, 3, "nan", "Not a valid magnitude"},
      {DataKind::stars, 3, "-30", nullptr},
      {DataKind::stars, 4, "B@", "Not a valid spectrum"},
      {DataKind::stars, 5, "400d", "Not a valid longitude"},
      {DataKind::stars, 5, "24h00'01\"", "Not a valid longitude"},
      {DataKind::stars, 5, "360d", nullptr},
      {DataKind::stars, 6, "95d", "Not a valid latitude"},
      {DataKind::stars, 6, "-90d", nullptr},
      {DataKind::stars, 7, "2d", "Not a valid proper motion ar"},
      {DataKind::stars, 7, "0h00'03.99\"", nullptr},
      {DataKind::stars, 8, "-1d00'01\"", "Not a valid proper motion dec"},
      {DataKind::stars, 8, "-1d", nullptr},
      {DataKind::stars, 9, "Alpha\nLeonis", "Not a valid comment"},
      {DataKind::cities, 0, "Lyon@France", "City name not valid"},
      {DataKind::cities, 0, "Ly\non", "City name not valid"},
      {DataKind::cities, 0, "Lyon", nullptr},
      {DataKind::cities, 1, "Rh\xF4ne\r", "Field not valid"},
      {DataKind::cities, 4, "-5", "Time Zone not valid"},
      {DataKind::cities, 4, "70000", "Time Zone not valid"},
      {DataKind::cities, 4, "32768", "Time Zone not valid"},
      {DataKind::cities, 4, "32767", nullptr},
      {DataKind::cities, 4, "-1", nullptr},
      {DataKind::timeZones, 2, "30h", "Correction not valid"},
      {DataKind::timeZones, 2, "99h", "Correction not valid"},
      {DataKind::timeZones, 2, "-16h00'01\"", "Correction not valid"},
      {DataKind::timeZones, 2, "24h", "Correction not valid"},
      {DataKind::timeZones, 2, "-14h", nullptr},           // Kiribati, UT+14
      {DataKind::timeZones, 2, "15h56'00\"", nullptr},  // Manila's mean time before 1845
      {DataKind::timeZones, 2, "7777h", nullptr},  // local mean time
      {DataKind::timeZones, 3, "Winter@CET", "Comment not valid"},
      {DataKind::timeZones, 3, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx yz",
       "Comment not valid: at most 59 characters (61 given)."},
      {DataKind::timeZones, 3, "CET UT+01:00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " column " << c.column << " '"
                                    << c.typed << "'");
    if (file_) std::fclose(file_);
    boxes_.clear();
    const std::string before = fileOf(c.kind);
    RecordEditor e(recordKind(c.kind), openWith(before), path("file.kvt"));
    e.loadPage();
    e.type(1, c.column, c.typed);
    const bool saved = e.save();
    const std::string after = readWhole(path("file.kvt"));
    if (c.message) {
      EXPECT_FALSE(saved);
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text, c.message);
      EXPECT_EQ(boxes_.messages()[0].caption, "Error");
      EXPECT_EQ(e.focusRow, 1);
      EXPECT_EQ(e.focusColumn, c.column);
      EXPECT_EQ(after, before);
      EXPECT_EQ(e.text(1, c.column), c.typed);
    } else {
      EXPECT_TRUE(saved);
      EXPECT_TRUE(boxes_.messages().empty());
      const size_t size = recordKind(c.kind).recordSize;
      EXPECT_NE(after, before);
      EXPECT_EQ(keptByReader(c.kind, path("file.kvt")), after.size() / size);
      EXPECT_TRUE(lineReadBack(c.kind, after.substr(size, size)));
    }
  }
}

// A save made by a move that does not reload the page leaves in the page the
// texts it wrote: a cell then typed back to its first text is a change, and
// the next save writes it.
TEST_F(Editor, ACellTypedBackAfterASaveIsWritten) {
  enum Move { First, Previous, PreviousPage, NextPage, Last, GoToCount, GoToWord, DeleteAtCount };
  const std::pair<int, Move> cases[] = {{13, First},   {13, Previous},  {13, PreviousPage}, {1, NextPage},
                                        {1, Last},     {13, GoToCount}, {13, GoToWord},     {13, DeleteAtCount}};
  for (const auto& [count, move] : cases) {
    SCOPED_TRACE(testing::Message() << "count " << count << " move " << move);
    if (file_) std::fclose(file_);
    boxes_.clear();
    RecordEditor e(recordKind(DataKind::cities), openCities(count), path("file.kvt"));
    e.loadPage();
    e.type(0, 0, "Lyon");
    boxes_.queueAnswer(msgbox::Answer::yes);  // "Changed records. Do you want to save?"
    switch (move) {
      case First: e.first(); break;
      case Previous: e.previous(); break;
      case PreviousPage: e.previousPage(); break;
      case NextPage: e.nextPage(); break;
      case Last: e.last(); break;
      case GoToCount: e.goTo(std::to_string(count)); break;
      case GoToWord: e.goTo("word"); break;
      case DeleteAtCount: e.deleteAt(std::to_string(count)); break;
    }
    ASSERT_EQ(e.firstInPage(), 0u);
    ASSERT_STREQ(readRecords<Ville>(path("file.kvt")).at(0).city, "Lyon");
    e.type(0, 0, "City 00");
    ASSERT_TRUE(e.save());
    EXPECT_STREQ(readRecords<Ville>(path("file.kvt")).at(0).city, "City 00");
    EXPECT_EQ(boxes_.messages().size(), 1u);  // the question only
  }
}

// A write that fails (a file-size limit stands for a full disk) leaves the
// file as it was and no temporary file beside it, and says so in one box with
// the path and the system's reason. The editor stays open with the typed row,
// which a later save writes; a delete that fails can be asked again.
TEST_F(Editor, AFailedWriteLeavesTheFileAsItWas) {
  const std::string reason = std::string("Cannot write in file:\n") + path("file.kvt") + "\n" + std::strerror(EFBIG);
  for (DataKind kind : {DataKind::cities, DataKind::timeZones, DataKind::directories, DataKind::stars}) {
    for (const bool deleting : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << (deleting ? " delete" : " append"));
      if (file_) std::fclose(file_);
      boxes_.clear();
      const std::string before = fileOf(kind);
      const size_t size = recordKind(kind).recordSize;
      const uint32_t count = static_cast<uint32_t>(before.size() / size);
      RecordEditor e(recordKind(kind), openWith(before), path("file.kvt"));
      e.last();
      {
        // Enough for the file as it is, not for the file a save or a delete writes.
        ScopedFileSizeLimit limit(deleting ? before.size() - size - 1 : before.size() + size - 1);
        if (deleting) {
          boxes_.queueAnswer(msgbox::Answer::yes);  // "Do you want to delete record ..."
          e.deleteAt("0");
        } else {
          const std::vector<const char*> row = freshRow(kind);
          for (size_t c = 0; c < row.size(); ++c) e.type(1, static_cast<int>(c), row[c]);
          EXPECT_FALSE(e.save());
        }
      }
      ASSERT_FALSE(boxes_.messages().empty());
      EXPECT_EQ(boxes_.messages().back().text, reason);
      EXPECT_EQ(boxes_.messages().back().caption, "Error");
      EXPECT_EQ(boxes_.messages().size(), deleting ? 2u : 1u);
      EXPECT_EQ(readWhole(path("file.kvt")), before);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "no temporary file left";
      EXPECT_FALSE(e.inError());
      EXPECT_EQ(e.count(), count);
      EXPECT_EQ(e.lastInFileText(), std::to_string(count - 1));
      // Without the limit the same command goes through.
      boxes_.clear();
      if (deleting) {
        boxes_.queueAnswer(msgbox::Answer::yes);
        e.deleteAt("0");
        EXPECT_EQ(readWhole(path("file.kvt")), before.substr(size));
      } else {
        EXPECT_TRUE(e.anyModified());
        EXPECT_EQ(e.text(1, 0), freshRow(kind)[0]);
        EXPECT_TRUE(e.save());
        EXPECT_EQ(readWhole(path("file.kvt")).substr(0, before.size()), before);
        EXPECT_EQ(keptByReader(kind, path("file.kvt")), count + 1u);
      }
      EXPECT_EQ(boxes_.messages().size(), deleting ? 1u : 0u);
    }
  }
}

// A pipe or a device is refused before any page is shown, with its path and
// the reason; nothing typed can then be lost to it.
TEST_F(Editor, OnlyARegularFileOpens) {
  ASSERT_EQ(mkfifo(path("pipe.kvt").c_str(), 0600), 0);
  for (const std::string& name : {path("pipe.kvt"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    boxes_.clear();
    FILE* f = std::fopen(name.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    {
      RecordEditor e(recordKind(DataKind::cities), f, name);
      EXPECT_TRUE(e.inError());
    }
    std::fclose(f);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, "Bad file type\n" + name + "\nnot a regular file");
  }
}

// A save that cannot be done always shows why, and Close asks while typed
// rows are unsaved, also once the file could no longer be read.
TEST_F(Editor, AFailedSaveSpeaksAndCloseAsks) {
  std::fclose(openCities(3));
  file_ = std::fopen(path("file.kvt").c_str(), "ab");  // a stream that cannot be read
  RecordEditor e(recordKind(DataKind::cities), file_, path("file.kvt"));
  EXPECT_FALSE(e.inError());
  e.loadPage();
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Cannot read file:\n" + path("file.kvt") + "\nBad file descriptor");
  EXPECT_TRUE(e.inError());
  e.type(0, 0, "Renamed");
  boxes_.clear();
  EXPECT_FALSE(e.save());  // again: never silent
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text,
            "Cannot write in file:\n" + path("file.kvt") + "\nthe file could not be read; nothing was saved");
  EXPECT_EQ(e.text(0, 0), "Renamed");

  boxes_.clear();
  boxes_.queueAnswer(msgbox::Answer::yes);
  EXPECT_FALSE(e.closeEditor());  // Yes: the save fails and says so; the editor stays
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_EQ(boxes_.messages()[0].text, "Changed records. Do you want to save?");
  EXPECT_EQ(boxes_.messages()[1].caption, "Error");
  boxes_.queueAnswer(msgbox::Answer::no);
  EXPECT_TRUE(e.closeEditor());
}

// A cell typed back to the text it was loaded with is no change: nothing to
// ask about when the page moves or the editor closes.
TEST_F(Editor, ACellTypedBackToItsTextIsNoChange) {
  RecordEditor e(recordKind(DataKind::cities), openCities(20), path("file.kvt"));
  e.loadPage();
  const std::string name = e.text(0, 0);
  e.type(0, 0, "Other");
  e.type(0, 0, name);
  e.nextPage();
  EXPECT_TRUE(boxes_.messages().empty());
  EXPECT_EQ(e.firstInPage(), 12u);
  e.type(1, 0, "Other");
  e.type(1, 0, e.text(2, 0));  // another row's text is a change
  e.type(1, 0, "City 13");
  EXPECT_TRUE(e.closeEditor());
  EXPECT_TRUE(boxes_.messages().empty());
  e.type(1, 0, "Other");
  boxes_.queueAnswer(msgbox::Answer::no);
  EXPECT_TRUE(e.closeEditor());
  EXPECT_EQ(boxes_.messages().size(), 1u);
}

// The time-zone editor refuses a period whose end is before its start, as
// the text form and the coherence check do; the file stays as it was.
TEST_F(Editor, APeriodEndingBeforeItsStartIsRefused) {
  const std::string before = zonesFile();
  RecordEditor e(recordKind(DataKind::timeZones), openWith(before), path("file.kvt"));
  e.loadPage();
  const struct {
    int column;
    const char* text;
    const char* refusal;
  } cases[] = {{1, "1800-01-01", "End Date/hour not valid"}, {0, "2100-01-01", "Start Date/hour not valid"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    e.loadPage();
    boxes_.clear();
    e.type(0, c.column, c.text);
    EXPECT_FALSE(e.save());
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, c.refusal);
    EXPECT_EQ(e.focusColumn, c.column);
    EXPECT_EQ(readWhole(path("file.kvt")), before);
  }
  // Both ends moved together later in time: accepted.
  e.loadPage();
  boxes_.clear();
  e.type(0, 0, "2100-01-01");
  e.type(0, 1, "2100-06-01");
  EXPECT_TRUE(e.save());
  EXPECT_TRUE(boxes_.messages().empty());
}

// A file that became read-only for everyone while it was open in the editor,
// and, for an ordinary user, another user's file: Save writes nothing over it
// and says so with the path and the reason; the typed row stays.
TEST_F(Editor, SaveLeavesAFileItMayNotWriteAsItWas) {
  const std::string before = citiesFile();
  const std::string refusal = std::string("Cannot write in file:\n") + path("file.kvt") + "\nPermission denied";
  // What went wrong in one save of a new row; empty when it was refused as it should be.
  const auto refusedSave = [&](RecordEditor& e) {
    boxes_.clear();
    e.last();
    const std::vector<const char*> row = freshRow(DataKind::cities);
    for (size_t c = 0; c < row.size(); ++c) e.type(1, static_cast<int>(c), row[c]);
    std::string out;
    if (e.save()) out += "saved\n";
    if (boxes_.messages().size() != 1 || boxes_.messages()[0].text != refusal)
      out += boxes_.messages().empty() ? std::string("no box\n") : boxes_.messages().back().text + "\n";
    if (!e.anyModified()) out += "the typed row is lost\n";
    return out;
  };
  {
    RecordEditor e(recordKind(DataKind::cities), openWith(before), path("file.kvt"));
    ASSERT_EQ(chmod(path("file.kvt").c_str(), 0444), 0);
    EXPECT_EQ(refusedSave(e), "");
    EXPECT_EQ(readWhole(path("file.kvt")), before);
  }
  if (::geteuid() != 0) return;
  // Root's file in an ordinary user's folder.
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(path("file.kvt").c_str(), 0644), 0);
  std::fclose(file_);
  RecordEditor e(recordKind(DataKind::cities), openWith(before), path("file.kvt"));
  EXPECT_EQ(asNobody([&] { return refusedSave(e); }), "");
  struct stat st {};
  ASSERT_EQ(stat(path("file.kvt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(readWhole(path("file.kvt")), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "no temporary file left";
}

// Another program changes the file while the editor holds its pages: a save
// or a delete over it writes nothing, says so in one question (No by
// default) and keeps what was typed; the file stays as the other program
// left it. Yes reads the file again, and the next save keeps both.
TEST_F(Editor, ASaveOverWhatAnotherWroteSaysSoAndLosesNothing) {
  const std::string file = path("file.kvt");
  const std::string changed = file +
                              "\nThis file changed since the editor read it: another program saved, wrote or cut it. "
                              "Nothing was saved.\nDo you want to read it again? What you typed on this page is then "
                              "dropped.";
  const size_t size = recordKind(DataKind::cities).recordSize;
  struct Other {
    const char* what;
    uint32_t count;  // the records the file holds afterwards
    void (*act)(const std::string& file, size_t size);
  };
  const Other others[] = {
      // Another editor (B) adds a city and saves: its new file is renamed over.
      {"saved by another editor", 11,
       [](const std::string& file, size_t) {
         FILE* f = std::fopen(file.c_str(), "rb");
         ASSERT_NE(f, nullptr);
         {
           RecordEditor b(recordKind(DataKind::cities), f, file);
           b.loadPage();
           b.type(10, 0, "NewFromB");
           b.type(10, 1, "");
           b.type(10, 2, "01h00'00.00\" E");
           b.type(10, 3, " 10d00'00.00\" N");
           b.type(10, 4, "2");
           EXPECT_TRUE(b.save());
         }
         std::fclose(f);
       }},
      {"cut in place", 5, [](const std::string& file, size_t size) {
         ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(5 * size)), 0);
       }},
      // The same size, written where it stands.
      {"written in place", 10, [](const std::string& file, size_t) {
         std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the clock's grain
         FILE* f = std::fopen(file.c_str(), "r+b");
         ASSERT_NE(f, nullptr);
         std::fputs("Zity", f);
         std::fclose(f);
       }},
  };
  for (const Other& other : others) {
    for (const bool deleting : {false, true}) {
      SCOPED_TRACE(std::string(other.what) + (deleting ? " delete" : " save"));
      if (file_) std::fclose(file_);
      boxes_.clear();
      RecordEditor a(recordKind(DataKind::cities), openCities(10), file);
      a.loadPage();
      other.act(file, size);
      ASSERT_FALSE(testing::Test::HasFatalFailure());
      const std::string left = readWhole(file);
      ASSERT_EQ(left.size(), other.count * size);
      boxes_.clear();
      if (deleting) {
        boxes_.queueAnswer(msgbox::Answer::no);  // the question above
        a.deleteAt("2");
      } else {
        a.type(2, 1, "Other county");
        EXPECT_FALSE(a.save());
        EXPECT_EQ(a.text(2, 1), "Other county");
        EXPECT_TRUE(a.isChanged(2, 1));
      }
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text, changed);
      EXPECT_EQ(boxes_.messages()[0].caption, "Confirmation ");
      EXPECT_EQ(boxes_.messages()[0].buttons, msgbox::Buttons::yesNo);
      EXPECT_EQ(msgbox::defaultAnswer(boxes_.messages()[0]), msgbox::Answer::no);
      EXPECT_EQ(readWhole(file), left);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "no temporary file left";
      EXPECT_FALSE(a.inError());
      EXPECT_EQ(a.count(), 10u);

      // Yes: the file read again, as the other program left it.
      boxes_.clear();
      boxes_.queueAnswer(msgbox::Answer::yes);
      if (deleting) {
        a.deleteAt("2");
      } else {
        EXPECT_FALSE(a.save());
      }
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text, changed);
      EXPECT_EQ(readWhole(file), left);
      EXPECT_EQ(a.count(), other.count);
      EXPECT_FALSE(a.anyChanged());
      if (other.count == 11) {
        EXPECT_EQ(a.text(10, 0), "NewFromB");
      }

      // The next save or delete keeps what the other program wrote.
      boxes_.clear();
      std::vector<Ville> expected = readRecords<Ville>(file);
      if (deleting) {
        boxes_.queueAnswer(msgbox::Answer::yes);  // "Do you want to delete record ..."
        a.deleteAt("2");
        expected.erase(expected.begin() + 2);
      } else {
        a.type(2, 1, "Other county");
        EXPECT_TRUE(a.save());
        std::strcpy(expected[2].county, "Other county");
      }
      EXPECT_EQ(boxes_.messages().size(), deleting ? 1u : 0u);
      EXPECT_EQ(readWhole(file), recordsBytes(expected));
    }
  }
}

// A file cut while the editor is open: the page that reaches past its new
// end says so with the file's path, and a save says why it cannot be done.
TEST_F(Editor, AFileCutWhileOpenCannotBeReadAndSaysSo) {
  RecordEditor e(recordKind(DataKind::cities), openCities(10), path("file.kvt"));
  e.loadPage();
  ASSERT_EQ(truncate(path("file.kvt").c_str(), static_cast<off_t>(5 * recordKind(DataKind::cities).recordSize)), 0);
  e.next();
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Cannot read file:\n" + path("file.kvt") + "\nthe file is shorter than it was");
  EXPECT_TRUE(e.inError());
  e.type(0, 0, "Renamed");
  EXPECT_FALSE(e.save());
  EXPECT_EQ(boxes_.messages().back().text,
            "Cannot write in file:\n" + path("file.kvt") + "\nthe file could not be read; nothing was saved");
  EXPECT_EQ(readWhole(path("file.kvt")).size(), 5 * recordKind(DataKind::cities).recordSize);
}
