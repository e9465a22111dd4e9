#include "foundation/memftxt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/tests/tempfolder.h"

namespace {

std::string content(const TMemFTxt& t) { return std::string(t.GetText(), t.GetLength()); }

// Every byte from the length up to the capacity is zero.
bool tailIsZero(const TMemFTxt& t) {
  for (int32_t i = static_cast<int32_t>(t.GetLength()); i < t.GetCapacity(); ++i)
    if (t.GetText()[i] != '\0') return false;
  return true;
}

TEST(MemFTxt, AppendGrowsByNeedPlusStep) {
  TMemFTxt t(10, 5);
  EXPECT_EQ(t.GetCapacity(), 10);
  EXPECT_EQ(t.GetLength(), 0u);
  ASSERT_EQ(t.Append("abcdefghij"), 0);
  EXPECT_EQ(t.GetCapacity(), 26);  // 10 + (10 + 1) + 5
  EXPECT_EQ(t.GetLength(), 10u);
  EXPECT_EQ(t.GetReadPosition(), 10u);
  EXPECT_EQ(t.GetLongestAppend(), 10u);
  EXPECT_TRUE(tailIsZero(t));

  ASSERT_EQ(t.Append("xyz"), 0);  // fits: no growth
  EXPECT_EQ(t.GetCapacity(), 26);
  EXPECT_EQ(content(t), "abcdefghijxyz");
  EXPECT_EQ(t.GetLongestAppend(), 10u);
}

TEST(MemFTxt, AppendResultCodes) {
  TMemFTxt t(8, 4);
  EXPECT_EQ(t.Append(nullptr), 1);
  EXPECT_EQ(t.Append(""), 0);
  EXPECT_EQ(t.GetLength(), 0u);
  EXPECT_EQ(t.AppendBytes(nullptr, 3), 1);
  EXPECT_EQ(t.AppendBytes("abc", 0), 0);
  EXPECT_EQ(t.GetLength(), 0u);
  // A piece of a longer text: only n bytes, still terminated.
  EXPECT_EQ(t.AppendBytes("abcdef", 2), 0);
  EXPECT_STREQ(t.GetText(), "ab");
}

TEST(MemFTxt, AppendFromItsOwnTextSurvivesGrowth) {
  TMemFTxt t(4, 0);
  ASSERT_EQ(t.Append("abc"), 0);
  ASSERT_EQ(t.AppendBytes(t.GetText(), 3), 0);
  EXPECT_EQ(content(t), "abcabc");
}

TEST(MemFTxt, BufferWithoutInitialSizeStillWorks) {
  TMemFTxt t(0, 0);
  EXPECT_FALSE(t.Clear());  // no buffer yet
  ASSERT_EQ(t.Append("hello"), 0);
  EXPECT_STREQ(t.GetText(), "hello");
  EXPECT_TRUE(tailIsZero(t));
  EXPECT_GT(t.GetCapacity(), 5);
}

TEST(MemFTxt, ReadInPiecesAfterRewind) {
  TMemFTxt t(16, 4);
  t.Append("abcdef");
  char piece[8] = {};
  EXPECT_EQ(t.Read(piece, 4), 0u);  // the appends left the position at the end
  t.Seek(0, 0);
  ASSERT_EQ(t.Read(piece, 4), 4u);
  EXPECT_EQ(std::string(piece, 4), "abcd");
  ASSERT_EQ(t.Read(piece, 4), 2u);
  EXPECT_EQ(std::string(piece, 2), "ef");
  EXPECT_EQ(t.Read(piece, 4), 0u);
  EXPECT_EQ(t.Read(nullptr, 4), 0u);
}

TEST(MemFTxt, SeekOrigins) {
  TMemFTxt t(16, 4);
  t.Append("abcdef");
  t.Seek(2, 0);
  t.Seek(1, 1);
  EXPECT_EQ(t.GetReadPosition(), 3u);
  t.Seek(-2, 2);
  EXPECT_EQ(t.GetReadPosition(), 4u);
  t.Seek(5, 7);  // any other origin is from the start
  EXPECT_EQ(t.GetReadPosition(), 5u);
}

TEST(MemFTxt, EraseMovesDownAndZeroesTheTail) {
  TMemFTxt t(16, 4);
  t.Append("abcdefg");
  t.Seek(1, 0);
  ASSERT_TRUE(t.Erase(2, 3));
  EXPECT_EQ(content(t), "abfg");
  EXPECT_EQ(t.GetLength(), 4u);
  EXPECT_TRUE(tailIsZero(t));
  EXPECT_EQ(t.GetReadPosition(), 1u);
  EXPECT_FALSE(t.Erase(5, 3));
  EXPECT_FALSE(t.Erase(0xFFFFFFFFu, 2));  // no wrap-around
  EXPECT_EQ(content(t), "abfg");
}

TEST(MemFTxt, Insert) {
  struct Case {
    unsigned offset;
    const char* text;
    bool ok;
    const char* expected;
  } cases[] = {
      {0, "xy", true, "xyabc"}, {1, "xy", true, "axybc"}, {3, "xy", true, "abcxy"},
      {9, "xy", true, "abcxy"}, {1, "", false, "abc"},    {1, nullptr, false, "abc"},
  };
  for (const Case& c : cases) {
    TMemFTxt t(4, 1);  // small, so that inserting grows the buffer
    t.Append("abc");
    EXPECT_EQ(t.Insert(c.offset, c.text), c.ok) << c.offset;
    EXPECT_EQ(content(t), c.expected) << c.offset;
    EXPECT_TRUE(tailIsZero(t));
  }
}

TEST(MemFTxt, InsertKeepsReadPositionAndLongestAppend) {
  TMemFTxt t(32, 4);
  t.Append("abc");
  t.Seek(1, 0);
  ASSERT_TRUE(t.Insert(0, "longer text"));
  EXPECT_EQ(t.GetReadPosition(), 1u);
  EXPECT_EQ(t.GetLongestAppend(), 3u);
}

TEST(MemFTxt, InsertOfItsOwnText) {
  TMemFTxt t(4, 0);
  t.Append("abc");
  ASSERT_TRUE(t.Insert(1, t.GetText()));
  EXPECT_EQ(content(t), "aabcbc");
}

TEST(MemFTxt, Find) {
  TMemFTxt t(16, 4);
  t.Append("abcb");
  unsigned found = 99;
  ASSERT_TRUE(t.Find(2, "b", found));
  EXPECT_EQ(found, 3u);
  ASSERT_TRUE(t.Find(0, "b", found));
  EXPECT_EQ(found, 1u);
  EXPECT_FALSE(t.Find(4, "b", found));
  EXPECT_FALSE(t.Find(0, "x", found));
  EXPECT_FALSE(t.Find(0, nullptr, found));
}

TEST(MemFTxt, ReplaceAll) {
  struct Case {
    std::string text, from, to;
    unsigned offset;
    bool ok;
    std::string expected;
  } cases[] = {
      {"a\r\nb\r\n", "\r\n", "\n", 0, true, "a\nb\n"},
      {"a\nb", "\n", "\r\n", 0, true, "a\r\nb"},
      {"a\nb\nc\n", "\n", "\r\n", 2, true, "a\nb\r\nc\r\n"},  // from the offset on
      {"abc", "x", "yyy", 0, true, "abc"},                    // nothing to grow for
      {"aaaa", "aa", "b", 0, true, "bb"},                      // no overlap
      {"aaa", "a", "aa", 0, true, "aaaaaa"},                   // no rescanning of inserted text
      {"abab", "ab", "cd", 0, true, "cdcd"},
      {"abc", "", "x", 0, false, "abc"},
      {"abc", "a", "", 0, false, "abc"},
      {"abc", "a", "b", 3, false, "abc"},
  };
  for (const Case& c : cases) {
    TMemFTxt t(8, 2);
    t.Append(c.text.c_str());
    EXPECT_EQ(t.ReplaceAll(c.from.c_str(), c.to.c_str(), c.offset), c.ok) << c.text;
    EXPECT_EQ(content(t), c.expected) << c.text;
    EXPECT_EQ(t.GetLength(), c.expected.size());
    EXPECT_TRUE(tailIsZero(t)) << c.text;
    EXPECT_EQ(t.GetReadPosition(), 0u);
  }
}

TEST(MemFTxt, ReplaceAllGrowsLikeReserve) {
  TMemFTxt t(8, 2);
  t.Append("a\nb\nc\n");  // length 6, capacity 8
  ASSERT_TRUE(t.ReplaceAll("\n", "\r\n", 0));
  EXPECT_EQ(t.GetCapacity(), 8 + 3 + 2);  // room for 3 more bytes, plus the step
  EXPECT_EQ(content(t), "a\r\nb\r\nc\r\n");
}

TEST(MemFTxt, ClearEmptiesButKeepsTheMemory) {
  TMemFTxt t(4, 4);
  t.Append("abcdefgh");
  const int32_t capacity = t.GetCapacity();
  ASSERT_TRUE(t.Clear());
  EXPECT_EQ(t.GetLength(), 0u);
  EXPECT_EQ(t.GetReadPosition(), 0u);
  EXPECT_EQ(t.GetCapacity(), capacity);
  EXPECT_TRUE(tailIsZero(t));
}

class MemFTxtFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempFolder("korvanta-memftxt");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(MemFTxtFile, SaveWritesExactlyTheText) {
  TMemFTxt t(16, 4);
  t.Append("abc");
  const auto path = dir_ / "out.txt";
  ASSERT_TRUE(t.SaveToFile(path.c_str()));
  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "abc");
}

TEST_F(MemFTxtFile, SaveOfAnEmptyTextCreatesAnEmptyFileAndFails) {
  TMemFTxt t(16, 4);
  const auto path = dir_ / "empty.txt";
  EXPECT_FALSE(t.SaveToFile(path.c_str()));
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(MemFTxtFile, SaveFailures) {
  TMemFTxt t(16, 4);
  t.Append("abc");
  EXPECT_FALSE(t.SaveToFile(nullptr));
  EXPECT_FALSE(t.SaveToFile(""));
  EXPECT_FALSE(t.SaveToFile((dir_ / "missing" / "out.txt").c_str()));
}

}  // namespace
