#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/aspects.h"
#include "foundation/recordbytes.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/namingcalls.h"
#include "foundation/tests/tempfolder.h"
#include "platform/msgbox.h"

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
  msgbox::MessageRecorder messages;
  msgbox::ScopedPresenter presenter{messages};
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

// A file that is not a whole number of records is replaced by the defaults
// once a copy of it is kept and said so; an empty or missing one silently.
TEST_F(AspectsFile, BadlySizedEmptyOrMissingFileIsReplacedByTheDefaults) {
  const std::string cut = aspectImage(1, "Mine", 45, 2, 0xFF, 1, 0) + "x";
  for (const char* content : {"53 bytes", "", "missing"}) {
    SCOPED_TRACE(content);
    std::filesystem::remove(file());
    std::filesystem::remove(file() + ".damaged");
    messages.clear();
    if (std::string(content) == "53 bytes")
      writeWhole(file(), cut);
    else if (std::string(content).empty())
      writeWhole(file(), "");
    const auto list = load();
    ASSERT_NE(list, nullptr);
    expectDefaults(*list);
    EXPECT_STREQ(list->getName().getText(), file().c_str());
    EXPECT_EQ(readWhole(file()), defaultFileImage());
    if (std::string(content) == "53 bytes") {
      EXPECT_EQ(readWhole(file() + ".damaged"), cut);
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
      EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::warning);
      EXPECT_EQ(messages.messages()[0].text,
                file() + "\nThe file is 53 bytes long, not a whole number of 52-byte records.\n"
                         "The five default aspects replace it.\nA copy of the old file is kept as " +
                    file() + ".damaged.");
    } else {
      EXPECT_FALSE(std::filesystem::exists(file() + ".damaged"));
      EXPECT_TRUE(messages.messages().empty());
    }
  }
}

// The user's six aspects, one of them added by the user and one with a pen
// style no line has: the five others are used, the box names the record and
// its field, and loading writes nothing (a copy is kept for the day the
// aspects dialog rewrites the file without the record).
TEST_F(AspectsFile, DamagedRecordIsLeftOutSaidSoAndTheFileKept) {
  const std::string image = aspectImage(0, "Conjunction", 0, 6, 0xFFFFFF, 1.5f, 0) +
                            aspectImage(1, "Sextil", 60, 3.5f, 0xFF0000, 1.5f, 0) +
                            aspectImage(1, "Biseptile", 102.857143f, 1.5f, 0x00FF00, 1, 3) +
                            aspectImage(1, "Square", 90, 4, 0x0000FF, 1.5f, 5) +
                            aspectImage(1, "Trine", 120, 4, 0xFF0000, 1.5f, 0) +
                            aspectImage(1, "Opposition", 180, 7, 0, 1.5f, 2);
  ASSERT_EQ(image.size(), 312u);
  writeWhole(file(), image);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    messages.clear();
    const auto list = load();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list->getCount(); ++i) names.push_back(list->at(i)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Conjunction", "Sextil", "Biseptile", "Trine", "Opposition"}));
    EXPECT_EQ(list->at(2)->angle, 102.857143f);
    EXPECT_STREQ(list->getName().getText(), file().c_str());
    EXPECT_EQ(readWhole(file()), image);
    EXPECT_EQ(readWhole(file() + ".damaged"), image);
    EXPECT_FALSE(std::filesystem::exists(file() + ".damaged.2"));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
    EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::warning);
    EXPECT_EQ(messages.messages()[0].text,
              file() + "\nRecord 4 was left out: the pen style of \"Square\" is 5, not 0 to 4.\n"
                       "The other 5 aspects are used. The file is not changed until you change the aspects.\n"
                       "A copy of the file is kept as " + file() + ".damaged.");
  }
}

// Every number with a range, tried with NaN, the infinities and values beyond
// it: the record is left out and the box names its field.
TEST_F(AspectsFile, RecordWithANumberOutOfItsRangeIsLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float angle, orb, width;
    int32_t style;
    const char* said;
  } cases[] = {
      {"NaN angle", nan, 3, 1, 0, "the angle of \"Bad\" is nan, not 0 to 180"},
      {"+inf angle", inf, 3, 1, 0, "the angle of \"Bad\" is inf, not 0 to 180"},
      {"-inf angle", -inf, 3, 1, 0, "the angle of \"Bad\" is -inf, not 0 to 180"},
      {"angle above 180", 180.5f, 3, 1, 0, "the angle of \"Bad\" is 180.5, not 0 to 180"},
      {"negative angle", -1, 3, 1, 0, "the angle of \"Bad\" is -1, not 0 to 180"},
      {"NaN orb", 90, nan, 1, 0, "the orb of \"Bad\" is nan, not above 0 and at most 180"},
      {"+inf orb", 90, inf, 1, 0, "the orb of \"Bad\" is inf, not above 0 and at most 180"},
      {"-inf orb", 90, -inf, 1, 0, "the orb of \"Bad\" is -inf, not above 0 and at most 180"},
      {"orb of 0", 90, 0, 1, 0, "the orb of \"Bad\" is 0, not above 0 and at most 180"},
      {"orb above 180", 90, 181, 1, 0, "the orb of \"Bad\" is 181, not above 0 and at most 180"},
      {"NaN pen width", 90, 3, nan, 0, "the pen width of \"Bad\" is nan, not above 0 and at most 1000"},
      {"infinite pen width", 90, 3, inf, 0, "the pen width of \"Bad\" is inf, not above 0 and at most 1000"},
      {"pen width of 0", 90, 3, 0, 0, "the pen width of \"Bad\" is 0, not above 0 and at most 1000"},
      {"huge pen width", 90, 3, 1e30f, 0, "the pen width of \"Bad\" is 1e+30, not above 0 and at most 1000"},
      {"pen style 5", 90, 3, 1, 5, "the pen style of \"Bad\" is 5, not 0 to 4"},
      {"pen style -1", 90, 3, 1, -1, "the pen style of \"Bad\" is -1, not 0 to 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    const std::string image =
        aspectImage(1, "Good", 60, 4, 0xFF, 1, 0) + aspectImage(1, "Bad", c.angle, c.orb, 0xFF, c.width, c.style);
    writeWhole(file(), image);
    const auto list = load();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 1u);
    EXPECT_STREQ(list->at(0)->name, "Good");
    EXPECT_EQ(readWhole(file()), image);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find(std::string("\nRecord 2 was left out: ") + c.said +
                                               ".\nThe other aspect is used."),
              std::string::npos)
        << messages.messages()[0].text;
  }
  // The bounds themselves are good values.
  messages.clear();
  writeWhole(file(), aspectImage(1, "Edge", 180, 180, 0xFF, 1000, 4) +
                         aspectImage(1, "Zero", 0, 0.01f, 0xFF, 0.01f, 0));
  const auto edge = load();
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->getCount(), 2u);
  EXPECT_TRUE(messages.messages().empty());
}

// With no record left, the defaults are used, and the file is still not
// written; a folder in the file's place cannot be read and is left alone.
TEST_F(AspectsFile, NothingReadableGivesTheDefaultsWithoutWriting) {
  const std::string image = aspectImage(1, "Bad", 90, 3, 0xFF, 1, 9) + aspectImage(1, "Worse", 400, 3, 0xFF, 1, 0);
  writeWhole(file(), image);
  const auto list = load();
  ASSERT_NE(list, nullptr);
  expectDefaults(*list);
  EXPECT_STREQ(list->getName().getText(), file().c_str());
  EXPECT_EQ(readWhole(file()), image);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            file() + "\n2 of 2 records were left out:\n"
                     "record 1: the pen style of \"Bad\" is 9, not 0 to 4\n"
                     "record 2: the angle of \"Worse\" is 400, not 0 to 180\n"
                     "The five default aspects are used. The file is not changed until you change the aspects.\n"
                     "A copy of the file is kept as " + file() + ".damaged.");

  messages.clear();
  std::filesystem::remove(file());
  std::filesystem::create_directory(file());
  const auto folder = load();
  ASSERT_NE(folder, nullptr);
  expectDefaults(*folder);
  EXPECT_TRUE(std::filesystem::is_directory(file()));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, file() + "\nThe file cannot be read: " + std::strerror(EISDIR) +
                                             ".\nThe five default aspects are used; the file is left as it is.");
}

// Records after the most a file may hold are left out, the others kept.
TEST_F(AspectsFile, RecordsBeyondTheMostAFileHoldsAreLeftOut) {
  std::string image;
  for (uint32_t i = 0; i <= RecordCodec<Aspect>::kMaxCount; ++i)
    image += aspectImage(1, "Many", 60, 4, 0xFF, 1, 0);
  writeWhole(file(), image);
  const auto list = load();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getCount(), RecordCodec<Aspect>::kMaxCount);
  EXPECT_EQ(readWhole(file()), image);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_NE(messages.messages()[0].text.find("\nRecord 1001 was left out: the file may hold at most 1000.\n"),
            std::string::npos)
      << messages.messages()[0].text;
}

// The private file kept as a link to a shared one: the defaults that
// replace a damaged file are written through the link (the shared file,
// set aside first beside itself), the link stays; and the box says truly
// when the defaults could not be written.
TEST_F(AspectsFile, ADamagedLinkedFileIsSetAsideAndWrittenThroughTheLink) {
  std::filesystem::create_directory(dir_ / "shared");
  const std::string shared = path("shared/aspects.kvt");
  const std::string cut = aspectImage(1, "Mine", 45, 2, 0xFF, 1, 0) + "x";
  writeWhole(shared, cut);
  std::filesystem::create_symlink(shared, file());
  auto list = load();
  ASSERT_NE(list, nullptr);
  expectDefaults(*list);
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_EQ(readWhole(shared), defaultFileImage());
  EXPECT_EQ(readWhole(shared + ".damaged"), cut);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            file() + "\nThe file is 53 bytes long, not a whole number of 52-byte records.\n"
                     "The five default aspects replace it.\nA copy of the old file is kept as " +
                shared + ".damaged.");

  // The copy fits under the file-size limit, the defaults do not.
  std::filesystem::remove(shared + ".damaged");
  writeWhole(shared, cut);
  messages.clear();
  {
    ScopedFileSizeLimit limit(100);
    list = load();
  }
  ASSERT_NE(list, nullptr);
  expectDefaults(*list);
  EXPECT_EQ(readWhole(shared), cut);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            file() + "\nThe file is 53 bytes long, not a whole number of 52-byte records.\n"
                     "A copy of the old file is kept as " + shared + ".damaged.\n"
                     "The five default aspects are used, but they could not be written in the file: "
                     "File too large.");
}

// Nothing is ever written over a damaged file that was not kept: where no
// copy of it can be made (no name can be given beside it), or the defaults
// were not written in its place, the list remembers no file, so that a
// later save (the aspects dialog's OK) leaves the file as it is; the box
// says so. A file that was kept keeps the list's name.
TEST_F(AspectsFile, AListWritesNothingOverADamagedFileThatWasNotKept) {
  const std::string cut = aspectImage(1, "Mine", 45, 2, 0xFF, 1, 0) + "x";
  const std::string leftOut = aspectImage(1, "Mine", 45, 2, 0xFF, 1, 0) + aspectImage(1, "Bad", 90, 3, 0xFF, 1, 9);
  const struct Case {
    const char* what;
    std::string image;
    bool namesGiven;  // a copy can be made beside the file
    rlim_t limit;     // a file-size limit while the list is read; 0: none
    bool named;
    const char* said;  // the end of the box
  } cases[] = {
      {"cut, no copy", cut, false, 0, false,
       "No copy of it could be kept: Input/output error.\nThe five default aspects are used; the file is left as it "
       "is."},
      {"left out, no copy", leftOut, false, 0, false,
       "No copy of the file could be kept: Input/output error.\nThe file is left as it is: the aspects are not "
       "saved in it."},
      {"cut, copied, defaults not written", cut, true, 100, false,
       "The five default aspects are used, but they could not be written in the file: File too large."},
      {"left out, copied", leftOut, true, 0, true, "A copy of the file is kept as @.damaged."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file() + ".damaged");
    writeWhole(file(), c.image);
    messages.clear();
    std::unique_ptr<MemTabAspects> list;
    {
      std::unique_ptr<ScopedNamingCalls> noNames;
      if (!c.namesGiven) noNames = std::make_unique<ScopedNamingCalls>(EIO, EIO);
      std::unique_ptr<ScopedFileSizeLimit> limit;
      if (c.limit) limit = std::make_unique<ScopedFileSizeLimit>(c.limit);
      list = load();
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(readWhole(file()), c.image);
    EXPECT_EQ(list->getName().isNullOrEmpty(), !c.named);
    ASSERT_EQ(messages.messages().size(), 1u);
    std::string said = c.said;
    if (const size_t at = said.find('@'); at != std::string::npos) said.replace(at, 1, file());
    const std::string& text = messages.messages()[0].text;
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), said.size())), said) << text;
    // The save the aspects dialog makes.
    const bool saved = list->saveToFile(nullptr, true, false);
    EXPECT_EQ(saved, c.named);
    if (!c.named) {
      EXPECT_EQ(readWhole(file()), c.image);
    }
  }
}

// A file of a gigabyte (sparse) is far beyond any list: not read, set aside
// by renaming, whatever its size, and the defaults written in its place.
TEST_F(AspectsFile, HugeFileIsSetAsideUnread) {
  writeWhole(file(), "");
  std::filesystem::resize_file(file(), std::uintmax_t{1} << 30);
  const auto list = load();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getCount(), 5u);
  EXPECT_EQ(std::filesystem::file_size(file() + ".damaged"), std::uintmax_t{1} << 30);
  EXPECT_EQ(std::filesystem::file_size(file()), 5u * 52);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, file() +
                                             "\nThe file cannot be read: the file is larger than 208000 bytes.\n"
                                             "The five default aspects replace it.\nThe file is kept as " +
                                             file() + ".damaged.");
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
  // No stored value, no user data folder can be made, and the picker is cancelled.
  writeBytes(root / "userdata", {'x'});
  std::unique_ptr<MemTabAspects> list(loadAspects());
  ASSERT_NE(list, nullptr);
  expectDefaults(*list);
  EXPECT_EQ(picker.requests().size(), 1u);
  EXPECT_TRUE(list->getName().isNullOrEmpty());
}

}  // namespace
