#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/aspects.h"
#include "foundation/recordbytes.h"
#include "foundation/tests/tempfolder.h"

namespace {

// A 52-byte record laid out by hand.
std::string aspectImage(uint8_t draw, const char* name, float angle, float orb, uint32_t colour,
                        float width, int32_t style) {
  uint8_t bytes[52] = {};
  bytes[0] = draw;
  std::memcpy(bytes + 1, name, std::strlen(name));
  recordbytes::putFloat(bytes, 32, angle);
  recordbytes::putFloat(bytes, 36, orb);
  recordbytes::putU32(bytes, 40, colour);
  recordbytes::putFloat(bytes, 44, width);
  recordbytes::putI32(bytes, 48, style);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

struct Expected {
  const char* name;
  bool draw;
  float angle, orb;
  uint32_t colour;
  int32_t style;
};

constexpr Expected kDefaults[] = {
    {"Conjunction", false, 0, 5, 0xFFFFFF, 0}, {"Sextil", true, 60, 4, 0xFF0000, 0},
    {"Square", true, 90, 4, 0x0000FF, 1},      {"Trine", true, 120, 4, 0xFF0000, 0},
    {"Opposition", true, 180, 7, 0x000000, 2},
};

void expectDefaults(const MemTabAspects& list) {
  ASSERT_EQ(list.getCount(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    const Aspect& a = *list.at(i);
    EXPECT_STREQ(a.name, kDefaults[i].name);
    EXPECT_EQ(a.draw, kDefaults[i].draw);
    EXPECT_EQ(a.angle, kDefaults[i].angle);
    EXPECT_EQ(a.orb, kDefaults[i].orb);
    EXPECT_EQ(a.colour, kDefaults[i].colour);
    EXPECT_EQ(a.penWidth, 1.5f);
    EXPECT_EQ(a.penStyle, kDefaults[i].style);
  }
}

std::string defaultFileImage() {
  std::string image;
  for (const Expected& e : kDefaults)
    image += aspectImage(e.draw, e.name, e.angle, e.orb, e.colour, 1.5f, e.style);
  return image;
}

TEST(AspectRecord, HandMadeRecordRoundTrips) {
  const std::string image = aspectImage(1, "Quincunx", 150, 2.5f, 0x00336699, 0.75f, 4);
  const Aspect a = decodeRecord<Aspect>(reinterpret_cast<const uint8_t*>(image.data()));
  EXPECT_TRUE(a.draw);
  EXPECT_STREQ(a.name, "Quincunx");
  EXPECT_EQ(a.angle, 150.0f);
  EXPECT_EQ(a.orb, 2.5f);
  EXPECT_EQ(a.colour, 0x00336699u);
  EXPECT_EQ(a.penWidth, 0.75f);
  EXPECT_EQ(a.penStyle, 4);
  uint8_t out[52];
  encodeRecord(a, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 52), image);

  // A name without terminator is cut at its field.
  std::string unterminated = image;
  std::memset(unterminated.data() + 1, 'Q', 31);
  const Aspect cut = decodeRecord<Aspect>(reinterpret_cast<const uint8_t*>(unterminated.data()));
  EXPECT_EQ(std::strlen(cut.name), 30u);
}

TEST(AspectDefaults, FiveSortedDefaultsAddedOnlyToAnEmptyList) {
  std::unique_ptr<MemTabAspects> list(makeDefaultAspects());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isSorted());
  expectDefaults(*list);

  addDefaultAspects(list.get());
  EXPECT_EQ(list->getCount(), 5u);
  addDefaultAspects(nullptr);
}

class AspectsFile : public TempFolderTest {
 protected:
  std::string file() const { return path(kAspectsFileName); }
  std::unique_ptr<MemTabAspects> load() {
    return std::unique_ptr<MemTabAspects>(loadAspectsFrom(dir_.c_str()));
  }
};

TEST_F(AspectsFile, TwoRecordsAreReadSortedByAngleAndTheFileIsKept) {
  const std::string image = aspectImage(1, "Square", 90, 3, 0xFF, 1, 1) +
                            aspectImage(0, "Semi-sextile", 30, 1, 0xFF00, 2, 3);
  ASSERT_EQ(image.size(), 104u);
  writeWhole(file(), image);
  const auto list = load();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), 2u);
  EXPECT_STREQ(list->at(0)->name, "Semi-sextile");
  EXPECT_EQ(list->at(0)->angle, 30.0f);
  EXPECT_STREQ(list->at(1)->name, "Square");
  EXPECT_TRUE(list->isSorted());
  EXPECT_STREQ(list->getName().getText(), file().c_str());
  EXPECT_EQ(readWhole(file()), image);
}

TEST_F(AspectsFile, DamagedOrMissingFileIsReplacedByTheDefaults) {
  for (const char* content : {"53 bytes", "", "missing"}) {
    std::filesystem::remove(file());
    if (std::string(content) == "53 bytes")
      writeWhole(file(), std::string(53, '\x01'));
    else if (std::string(content).empty())
      writeWhole(file(), "");
    const auto list = load();
    ASSERT_NE(list, nullptr) << content;
    expectDefaults(*list);
    EXPECT_STREQ(list->getName().getText(), file().c_str()) << content;
    EXPECT_EQ(readWhole(file()), defaultFileImage()) << content;
  }
}

// One damaged record among good ones damages the whole file: the five
// defaults replace it, so no search or drawing ever sees the bad number.
TEST_F(AspectsFile, RecordWithANumberOutOfItsRangeIsDamageAndGivesTheDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float angle, orb, width;
    int32_t style;
  } cases[] = {
      {"NaN angle", nan, 3, 1, 0},        {"+inf angle", inf, 3, 1, 0},
      {"-inf angle", -inf, 3, 1, 0},      {"angle above 180", 180.5f, 3, 1, 0},
      {"negative angle", -1, 3, 1, 0},    {"NaN orb", 90, nan, 1, 0},
      {"+inf orb", 90, inf, 1, 0},        {"-inf orb", 90, -inf, 1, 0},
      {"orb of 0", 90, 0, 1, 0},          {"orb above 180", 90, 181, 1, 0},
      {"NaN pen width", 90, 3, nan, 0},   {"infinite pen width", 90, 3, inf, 0},
      {"pen width of 0", 90, 3, 0, 0},    {"huge pen width", 90, 3, 1e30f, 0},
      {"pen style 5", 90, 3, 1, 5},       {"pen style -1", 90, 3, 1, -1},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(file());
    writeWhole(file(), aspectImage(1, "Good", 60, 4, 0xFF, 1, 0) +
                           aspectImage(1, "Bad", c.angle, c.orb, 0xFF, c.width, c.style));
    const auto list = load();
    ASSERT_NE(list, nullptr) << c.what;
    expectDefaults(*list);
    EXPECT_EQ(readWhole(file()), defaultFileImage()) << c.what;
  }
  // The bounds themselves are good values.
  std::filesystem::remove(file());
  writeWhole(file(), aspectImage(1, "Edge", 180, 180, 0xFF, 1000, 4) +
                         aspectImage(1, "Zero", 0, 0.01f, 0xFF, 0.01f, 0));
  const auto edge = load();
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->getCount(), 2u);
}

TEST_F(AspectsFile, FileOfMoreRecordsThanAnyoneKeepsIsReplacedByTheDefaults) {
  std::string image;
  for (uint32_t i = 0; i <= RecordCodec<Aspect>::kMaxCount; ++i)
    image += aspectImage(1, "Many", 60, 4, 0xFF, 1, 0);
  writeWhole(file(), image);
  const auto list = load();
  ASSERT_NE(list, nullptr);
  expectDefaults(*list);
}

TEST_F(AspectsFile, NoDirectoryOrUnwritableDirectoryGivesTheDefaults) {
  const auto none = std::unique_ptr<MemTabAspects>(loadAspectsFrom(nullptr));
  ASSERT_NE(none, nullptr);
  expectDefaults(*none);

  const std::string missing = path("no-such-folder");
  const auto unwritable = std::unique_ptr<MemTabAspects>(loadAspectsFrom(missing.c_str()));
  ASSERT_NE(unwritable, nullptr);
  expectDefaults(*unwritable);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace

#include "data/tests/privatefixture.h"

namespace {

class AspectsOfThePrivateDirectory : public PrivateWorld {};

TEST_F(AspectsOfThePrivateDirectory, ReadFromAndWrittenToThePrivateDirectory) {
  std::filesystem::create_directory(root / "mine");
  usePrivateDirectory(root / "mine");
  std::unique_ptr<MemTabAspects> list(loadAspects());
  ASSERT_NE(list, nullptr);
  expectDefaults(*list);
  EXPECT_EQ(readWhole((root / "mine" / kAspectsFileName).string()), defaultFileImage());
}

TEST_F(AspectsOfThePrivateDirectory, NoPrivateDirectoryGivesTheDefaultsWithoutWriting) {
  // No stored value, no folder beside the program, and the picker is cancelled.
  std::unique_ptr<MemTabAspects> list(loadAspects());
  ASSERT_NE(list, nullptr);
  expectDefaults(*list);
  EXPECT_EQ(picker.requests().size(), 1u);
  EXPECT_TRUE(list->getName().isNullOrEmpty());
}

}  // namespace
