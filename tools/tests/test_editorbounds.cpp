// The record editors keep what their readers read: a save never makes a file
// longer than the bound the lists of its kind take (Cities to text, Sort and
// the main program's lookup would refuse it), and the record that would pass
// it is refused by its number, nothing written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/recordeditor.h"
#include "tools/tests/toolsfixture.h"

namespace {

constexpr DataKind kKinds[] = {DataKind::cities, DataKind::timeZones, DataKind::directories, DataKind::stars};

}  // namespace

class EditorBound : public ToolsTest {
 protected:
  // A file of `count` records of the kind, made sparse: records of zeros.
  FILE* openFileOf(const RecordKind& kind, uint64_t count) {
    if (stream_) std::fclose(stream_);
    file = path("records.kvt");
    { std::FILE* made = std::fopen(file.c_str(), "wb"); std::fclose(made); }
    std::filesystem::resize_file(file, count * kind.recordSize);
    stream_ = std::fopen(file.c_str(), "r+b");
    return stream_;
  }
  void typeRow(RecordEditor& editor, DataKind kind, int row) {
    const std::vector<const char*> texts = freshRow(kind);
    for (size_t c = 0; c < texts.size(); ++c) editor.type(row, static_cast<int>(c), texts[c]);
  }
  uint64_t fileSize() const { return std::filesystem::file_size(file); }
  void TearDown() override {
    if (stream_) std::fclose(stream_);
    ToolsTest::TearDown();
  }
  std::string file;

 private:
  FILE* stream_ = nullptr;
};

TEST_F(EditorBound, EachEditorRefusesTheRecordPastItsReadersBound) {
  for (DataKind k : kKinds) {
    const RecordKind& kind = recordKind(k);
    SCOPED_TRACE(kind.caption);
    ASSERT_TRUE(kind.maxCount > 0);
    FILE* stream = openFileOf(kind, kind.maxCount);
    RecordEditor editor(kind, stream, file);
    ASSERT_FALSE(editor.inError());
    editor.last();
    editor.next();  // the empty page after the last record
    ASSERT_EQ(editor.firstInPage(), kind.maxCount);
    typeRow(editor, k, 0);
    boxes_.clear();
    EXPECT_FALSE(editor.save());
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, "Record " + std::to_string(kind.maxCount) +
                                        " not saved: the file would hold more than the " +
                                        std::to_string(kind.maxCount) + " records its readers take.");
    EXPECT_EQ(boxes_.messages()[0].caption, "Error");
    EXPECT_EQ(editor.focusRow, 0);
    EXPECT_EQ(editor.focusColumn, 0);
    EXPECT_EQ(fileSize(), uint64_t{kind.maxCount} * kind.recordSize);
    EXPECT_EQ(editor.count(), kind.maxCount);
    // The row stays typed, to be taken back or kept by No.
    EXPECT_TRUE(editor.anyChanged());
  }
}

// The record that reaches the bound is saved; the one after it is refused.
TEST_F(EditorBound, TheLastRecordTheReadersTakeIsSavedAndNotOneMore) {
  const RecordKind& kind = recordKind(DataKind::directories);
  FILE* stream = openFileOf(kind, kind.maxCount - 1);
  RecordEditor editor(kind, stream, file);
  ASSERT_FALSE(editor.inError());
  editor.last();
  ASSERT_EQ(editor.firstInPage(), kind.maxCount - 2);
  typeRow(editor, DataKind::directories, 1);
  boxes_.clear();
  ASSERT_TRUE(editor.save()) << (boxes_.messages().empty() ? "" : boxes_.messages()[0].text);
  EXPECT_TRUE(boxes_.messages().empty());
  EXPECT_EQ(editor.count(), kind.maxCount);
  EXPECT_EQ(fileSize(), uint64_t{kind.maxCount} * kind.recordSize);
  typeRow(editor, DataKind::directories, 2);
  EXPECT_FALSE(editor.save());
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text.rfind("Record 100000 not saved: ", 0), 0u) << boxes_.messages()[0].text;
  EXPECT_EQ(editor.focusRow, 2);
  EXPECT_EQ(fileSize(), uint64_t{kind.maxCount} * kind.recordSize);
}
