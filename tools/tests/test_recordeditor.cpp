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
  ASSERT_TRUE(e.save());
  std::fflush(file_);
  const auto after = readRecords<star>(path("file.kvt"));
  ASSERT_EQ(after.size(), 2u);
  const std::string bytes = readWhole(path("file.kvt"));
  EXPECT_EQ(bytes.substr(736), before.substr(736));  // the untouched star keeps every byte
  EXPECT_STREQ(after[0].name, "Regulus A");
  EXPECT_TRUE(after[0].valid);
  EXPECT_FALSE(after[0].eclipticLongitude.isValid());  // its cache was dropped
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
