/*
 * Tests the text form of one Hindu aspect record, the list of records kept in hindus_aspects.ini,
 * and the lookups that use such a list on charts. One group of tests parses and formats single
 * lines and checks the built-in defaults. Another group uses the PrivateWorld fixture to load,
 * save and repair the file. In that group usePrivateDirectory runs before loadHinduAspects, and
 * the fixture's messages and picker record what the user would be shown or asked. The last tests
 * place bodies in chosen signs and check which body aspects which, which pen is returned, and how
 * qualities combine.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <functional>
#include <string>

#include "data/tests/privatefixture.h"
#include "engine/hinduaspects.h"
#include "engine/vedictables.h"
#include "foundation/tests/unwrittenfifo.h"

namespace fs = std::filesystem;

namespace {

using Pen = aspect_hindou::Pen;

// Compares all four fields exactly, size included, because the expected sizes are the very values
// written in the parsed text.
bool samePen(const Pen& a, const Pen& b) {
  return a.color == b.color && a.alpha == b.alpha && a.size == b.size && a.dashStyle == b.dashStyle;
}

// Equal only if the body, all twelve aspected flags and the four pens of every distance match; it
// stops at the first difference.
bool sameRecord(const aspect_hindou& a, const aspect_hindou& b) {
  if (a.planet != b.planet) return false;
  for (int d = 0; d < 12; ++d) {
    if (a.aspected[d] != b.aspected[d]) return false;
    for (int p = 0; p < 4; ++p)
      if (!samePen(a.pens[d][p], b.pens[d][p])) return false;
  }
  return true;
}

// One parsed line and what it must give: the body (255 when unusable), the distances set and the
// first pen of the first distance.
struct ParseCase {
  const char* line;
  uint8_t planet;
  std::vector<int> distances;
  Pen pen0;  // pen 0 of the first distance; the other pens cleared
};

// Every line is accepted, even an empty, comment or broken one, so only the fields show what was
// kept. For example, "4@3:255 FF0000 2.5 1" gives body 4, distance 3 and pen {FF0000, 255, 2.5,
// 1}. In "18@6" and "abc@6" the body becomes 255 but distance 6 is kept. Distances 12 and -1 drop
// out together with their pens, and a non-number alpha clears the whole pen.
TEST(HinduAspectLine, ParseTable) {
  // A default-constructed pen, the value that every pen a line does not give keeps.
  const Pen cleared;
  const ParseCase cases[] = {
      {"4@3:255 FF0000 2.5 1", 4, {3}, {0xFF0000, 255, 2.5f, 1}},
      {"7@0", 7, {0}, cleared},
      {"18@6", 255, {6}, cleared},
      {"5@12:1 000001 1.0 1@-1:1 000001 1.0 1@4", 5, {4}, cleared},
      {"3@6:128 00ff", 3, {6}, {0x00FF, 128, 1.0f, 0}},  // a pen read up to the first missing value
      {"3@6:x 00ff 2.0 1", 3, {6}, cleared},
      {"2@11:  64   abcdef   3.25   4  ", 2, {11}, {0xABCDEF, 64, 3.25f, 4}},
      {"1@5:@7", 1, {5, 7}, cleared},
      {"", 255, {}, cleared},
      {"#comment", 255, {}, cleared},
      {"abc@6", 255, {6}, cleared},
      // A pen value outside its range is ignored by itself; the others are read.
      {"3@6:256 00ff 2.0 1", 3, {6}, {0x00FF, 255, 2.0f, 1}},
      {"3@6:-1 00ff 2.0 1", 3, {6}, {0x00FF, 255, 2.0f, 1}},
      {"3@6:128 00ff nan 1", 3, {6}, {0x00FF, 128, 1.0f, 1}},
      {"3@6:128 00ff inf 1", 3, {6}, {0x00FF, 128, 1.0f, 1}},
      {"3@6:128 00ff -inf 1", 3, {6}, {0x00FF, 128, 1.0f, 1}},
      {"3@6:128 00ff 1e30 1", 3, {6}, {0x00FF, 128, 1.0f, 1}},
      {"3@6:128 00ff 0 1", 3, {6}, {0x00FF, 128, 1.0f, 1}},
      {"3@6:128 00ff 2.0 5", 3, {6}, {0x00FF, 128, 2.0f, 0}},
      {"3@6:128 00ff 2.0 -1", 3, {6}, {0x00FF, 128, 2.0f, 0}},
  };
  // Each case checks all twelve distances, then only pen 0 of the first distance; pens 1 to 3 must
  // stay cleared.
  for (const auto& c : cases) {
    aspect_hindou r;
    EXPECT_TRUE(r.parseLine(c.line));
    EXPECT_EQ(r.getPlanet(), c.planet) << c.line;
    for (int d = 0; d < 12; ++d) {
      const bool expected = std::find(c.distances.begin(), c.distances.end(), d) != c.distances.end();
      EXPECT_EQ(r.isAspected(d), expected) << c.line << " distance " << d;
    }
    // A line without distances has no pen to look at.
    if (c.distances.empty()) continue;
    const int d = c.distances[0];
    EXPECT_TRUE(samePen(r.pens[d][0], c.pen0)) << c.line;
    for (int p = 1; p < 4; ++p) EXPECT_TRUE(samePen(r.pens[d][p], cleared)) << c.line << " pen " << p;
  }
}

// getColor returns the colour with red and blue exchanged, so 123456 reads as 0x563412. An index
// outside a distance 0..11 or a pen 0..3 gives 255, 0, 10.0 and 0, and that size differs from the
// 1.0 of a cleared pen.
TEST(HinduAspectLine, AccessorsOutsideTheirRanges) {
  aspect_hindou r;
  // The second pen begins after the ':' that ends pen 0.
  ASSERT_TRUE(r.parseLine("4@3:200 123456 2.5 3:10 FF0000 1.0 0"));
  EXPECT_EQ(r.getAlpha(3, 0), 200);
  EXPECT_EQ(r.getColor(3, 0), 0x563412u);  // red and blue exchanged
  EXPECT_EQ(r.getColor(3, 1), 0x0000FFu);
  EXPECT_EQ(r.getPenSize(3, 0), 2.5f);
  EXPECT_EQ(r.getDashStyle(3, 0), 3);
  // Each pair is distance and pen, with one of the two out of range each time.
  const int outside[][2] = {{-1, 0}, {12, 0}, {3, -1}, {3, 4}};
  for (const auto& o : outside) {
    EXPECT_EQ(r.getAlpha(o[0], o[1]), 255);
    EXPECT_EQ(r.getColor(o[0], o[1]), 0u);
    EXPECT_EQ(r.getPenSize(o[0], o[1]), 10.0f);
    EXPECT_EQ(r.getDashStyle(o[0], o[1]), 0);
  }
  EXPECT_FALSE(r.isAspected(12));
  EXPECT_FALSE(r.isAspected(-1));
}

// Only aspected distances are written, in increasing order, so 2 comes before 9 whatever the order
// in the line. Each distance writes all four pens, each ended by ':', and then '@'. The size takes
// two digits on each side of the point (12.5 gives "12.50"), and the colour is written in
// lower-case hex.
TEST(HinduAspectLine, WrittenForm) {
  aspect_hindou r;
  ASSERT_TRUE(r.parseLine("6@9:1 00FF00 12.5 2@2"));
  EXPECT_STREQ(formatHinduAspectLine(r).getText(),
               "6@2:255 ffffff 01.00 0:255 ffffff 01.00 0:255 ffffff 01.00 0:255 ffffff 01.00 0:@"
               "9:1 00ff00 12.50 2:255 ffffff 01.00 0:255 ffffff 01.00 0:255 ffffff 01.00 0:@");
  // A record with a body but no distance formats as an empty line.
  r.clear();
  r.planet = 3;
  EXPECT_STREQ(formatHinduAspectLine(r).getText(), "");
}

// Nine default records for bodies 0 to 6, 9 and 10, each with distance 6. Body 4 adds 3 and 7,
// body 5 adds 4 and 8, and body 6 adds 2 and 9. The listed colour fills all four pens of a
// distance, and the others keep black.
TEST(HinduAspectLine, BuiltInDefaults) {
  std::unique_ptr<HinduAspectList> list = defaultHinduAspects();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->getCount(), 9u);
  const struct { uint8_t body; std::vector<std::pair<int, uint32_t>> aspects; } expected[] = {
      {0, {{6, 0x000000}}}, {1, {{6, 0}}}, {2, {{6, 0}}}, {3, {{6, 0}}},
      {4, {{3, 0xFF0000}, {6, 0}, {7, 0x00FF00}}},
      {5, {{4, 0x0000FF}, {6, 0}, {8, 0x0000FF}}},
      {6, {{2, 0x0000FF}, {6, 0}, {9, 0}}},
      {9, {{6, 0}}}, {10, {{6, 0}}}};
  for (uint32_t i = 0; i < 9; ++i) {
    const aspect_hindou& r = *list->at(i);
    EXPECT_EQ(r.getPlanet(), expected[i].body);
    int count = 0;
    for (int d = 0; d < 12; ++d) count += r.isAspected(d);
    EXPECT_EQ(count, static_cast<int>(expected[i].aspects.size())) << i;
    // Every pen of each distance (the Sun's fourth after "0 :" included) read whole.
    for (const auto& [d, colour] : expected[i].aspects)
      for (int p = 0; p < 4; ++p) EXPECT_TRUE(samePen(r.pens[d][p], Pen{colour, 255, 1.0f, 0})) << i << " " << d << " " << p;
  }
  // The first default record equals what parseLine makes of this line, including the space before
  // the last ':'.
  aspect_hindou sun;
  sun.parseLine("0@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0");
  EXPECT_TRUE(sameRecord(sun, *list->at(0)));
}

// root comes from PrivateWorld. The folder name holds a space, so paths with spaces are exercised
// too.
class HinduAspectsFile : public PrivateWorld {
 protected:
  fs::path privateFolder() {
    const fs::path dir = root / "private data";
    fs::create_directories(dir);
    return dir;
  }
};

// With no file, the defaults are returned and written out: header comment lines first, then one
// formatted record per line, every line ended by CR LF. No folder is asked for, since the private
// directory is already set.
TEST_F(HinduAspectsFile, MissingFileIsWrittenFromTheDefaults) {
  const fs::path dir = privateFolder();
  usePrivateDirectory(dir.string() + "/");  // a trailing '/' is not doubled
  std::unique_ptr<HinduAspectList> list = loadHinduAspects();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getCount(), 9u);
  const std::string text = readWhole((dir / "hindus_aspects.ini").string());
  // Eighty-one characters: the whole first header line plus the "# " that opens the second.
  EXPECT_EQ(text.substr(0, 81),
            "# Syntax: id_planet@aspectingsign_1@aspectingsign_2@aspectingsign_3 and so on\r\n# ");
  EXPECT_NE(text.find("\r\n# with dashstyle  0=DashStyleSolid, 1=DashStyleDash, 2=DashStyleDot, "
                      "3=DashStyleDashDot, 4 =DashStyleDashDotDot\r\n"
                      "0@6:255 000000 01.00 0:255 000000 01.00 0:255 000000 01.00 0:255 000000 01.00 0:@\r\n"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_TRUE(picker.requests().empty());
}

// r is reused, so parseLine must start from a cleared record; otherwise "2" would keep earlier
// distances and the count after loading would not be 3.
TEST_F(HinduAspectsFile, SaveAndLoadRoundTrip) {
  const fs::path dir = privateFolder();
  usePrivateDirectory(dir);
  HinduAspectList list;
  aspect_hindou r;
  const char* lines[] = {"4@3:255 FF0000 2.5 1@11:7 ABCDEF 0.25 4:1 2 3 4:5 6 7 8:9 A 11 1",
                         "9@0", "2", "6@2@6@9"};
  for (const char* line : lines) {
    r.parseLine(line);
    ASSERT_TRUE(list.append(r));
  }
  ASSERT_TRUE(saveHinduAspects(&list, (dir / "hindus_aspects.ini").c_str()));
  std::unique_ptr<HinduAspectList> back = loadHinduAspects();
  ASSERT_TRUE(back);
  // A record without distances is written as an empty line, which makes no record.
  ASSERT_EQ(back->getCount(), 3u);
  EXPECT_TRUE(sameRecord(*back->at(0), *list.at(0)));
  EXPECT_TRUE(sameRecord(*back->at(1), *list.at(1)));
  EXPECT_TRUE(sameRecord(*back->at(2), *list.at(3)));
  // Both a null list and a folder that does not exist make the save fail.
  EXPECT_FALSE(saveHinduAspects(nullptr, (dir / "x.ini").c_str()));
  EXPECT_FALSE(saveHinduAspects(&list, (root / "no such folder" / "x.ini").c_str()));
}

// Lines may end in LF alone, start with tabs or spaces, use tabs between pen values and carry
// indented comments. The last line is read without any line end.
TEST_F(HinduAspectsFile, LinesEndedByLineFeedsTabsAndComments) {
  const fs::path dir = privateFolder();
  usePrivateDirectory(dir);
  writeWhole((dir / "hindus_aspects.ini").string(),
             "# a comment\n\t 5@4:255\t0000FF 1.0 0 \n  # indented comment\r\n\n3@6");
  std::unique_ptr<HinduAspectList> list = loadHinduAspects();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->getCount(), 2u);  // the empty line makes no record
  EXPECT_EQ(list->at(0)->getPlanet(), 5);
  EXPECT_TRUE(list->at(0)->isAspected(4));
  EXPECT_EQ(list->at(0)->pens[4][0].color, 0x0000FFu);
  EXPECT_EQ(list->at(1)->getPlanet(), 3);
}

// A small file never makes a large list: a megabyte of blank lines (of each
// kind) gives no record, and a megabyte of records stops at the bound.
TEST_F(HinduAspectsFile, LargeFileMakesNoLargeList) {
  // Whatever the line kind, the count stays within kMaxHinduAspectRecords and the capacity within
  // twice that bound. A megabyte of input therefore cannot make the list grow without limit.
  const fs::path dir = privateFolder();
  usePrivateDirectory(dir);
  const size_t megabyte = 1 << 20;
  const struct {
    const char* what;
    std::string line;
    uint32_t count;
  } cases[] = {
      {"CR LF lines", "\r\n", 0},
      {"LF lines", "\n", 0},
      {"blank lines", " \t \r\n", 0},
      {"comment lines", "# nothing\r\n", 0},
      {"record lines", "0@6\r\n", kMaxHinduAspectRecords},
  };
  for (const auto& c : cases) {
    std::string text;
    // Reserved up front so that building a megabyte by repeated appends does not reallocate.
    text.reserve(megabyte + c.line.size());
    while (text.size() < megabyte) text += c.line;
    writeWhole((dir / "hindus_aspects.ini").string(), text);
    std::unique_ptr<HinduAspectList> list = loadHinduAspects();
    ASSERT_TRUE(list) << c.what;
    EXPECT_EQ(list->getCount(), c.count) << c.what;
    EXPECT_LE(list->getCapacity(), 2 * kMaxHinduAspectRecords) << c.what;
  }
}

// A folder in place of the file is reported with the system's reason, and the defaults are used.
// The folder stays, since nothing is written over it.
TEST_F(HinduAspectsFile, UnreadableFileGivesTheDefaultsUnwritten) {
  const fs::path dir = privateFolder();
  usePrivateDirectory(dir);
  fs::create_directory(dir / "hindus_aspects.ini");  // exists, cannot be read as a file
  std::string reason;
  std::unique_ptr<HinduAspectList> list = loadHinduAspects(&reason);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getCount(), 9u);
  EXPECT_EQ(reason, "Is a directory");
  EXPECT_TRUE(fs::is_directory(dir / "hindus_aspects.ini"));
}

// A FIFO in place of the file (no program writes to it) is refused at once as
// not a regular file: the defaults, nothing written, and no wait at start.
TEST_F(HinduAspectsFile, AFifoIsRefusedAsNotARegularFile) {
  // UnwrittenFifo makes a FIFO that no program writes. readerWaited staying false shows the load
  // refused it without blocking on an open for reading.
  const fs::path dir = privateFolder();
  usePrivateDirectory(dir);
  UnwrittenFifo fifo((dir / "hindus_aspects.ini").string());
  std::string reason;
  std::unique_ptr<HinduAspectList> list = loadHinduAspects(&reason);
  EXPECT_FALSE(fifo.readerWaited());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getCount(), 9u);
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_TRUE(fs::is_fifo(dir / "hindus_aspects.ini"));
}

// Each damage is named in one box under the file's name, with why: a file
// that cannot be used at all is set aside and the defaults written in its
// place; lines that cannot be records are left out and a copy kept; what is
// not a file (a link to nothing, a folder, a FIFO) is left as it is.
TEST_F(HinduAspectsFile, EachDamageIsToldInOneBox) {
  // Each case starts from an emptied folder and clears messages just before loading, so exactly
  // one box is counted. A file with no usable line is renamed to .damaged and the defaults are
  // written. A file with some good lines is used, and a copy equal to it is kept. Links to
  // nothing, folders and FIFOs are left untouched.
  const fs::path dir = privateFolder();
  usePrivateDirectory(dir);
  const std::string file = (dir / "hindus_aspects.ini").string();
  const std::string whole = "0@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0:@\r\n";
  std::string random;
  // A fixed formula, so every run writes the same 4096 bytes.
  for (int i = 0; i < 4096; ++i) random += static_cast<char>((i * 7919 + 13) % 251);
  // The three outcomes for the damaged path, compared one case at a time in the switch below.
  enum class Kept { setAside, copied, leftAlone };
  const struct {
    const char* what;
    std::function<void()> make;
    const char* said;  // in the box
    uint32_t count;    // records used
    Kept kept;
  } cases[] = {
      {"random bytes", [&] { writeWhole(file, random); }, "lines were left out", 9, Kept::setAside},
      {"cut short", [&] { writeWhole(file, whole + "4@3:255 FF0000 1.0 0:255 FF"); },
       "Line 2 was left out: a pen is not alpha, colour, size and dash style.", 1, Kept::copied},
      {"empty", [&] { writeWhole(file, ""); }, "The file is empty", 9, Kept::setAside},
      {"a folder", [&] { fs::create_directory(file); }, "The file cannot be read: Is a directory.", 9,
       Kept::leftAlone},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
       "The file cannot be read: not a regular file.", 9, Kept::leftAlone},
      {"a link to nothing", [&] { fs::create_symlink(dir / "gone.ini", file); },
       "The file cannot be read: No such file or directory.", 9, Kept::leftAlone},
      {"a link to an empty file",
       [&] {
         // The relative target resolves beside the link, inside the same folder.
         writeWhole((dir / "real.ini").string(), "");
         fs::create_symlink("real.ini", file);
       },
       "The file is empty", 9, Kept::setAside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    c.make();
    messages.clear();
    std::unique_ptr<HinduAspectList> list = loadHinduAspects();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->getCount(), c.count);
    ASSERT_EQ(messages.messages().size(), 1u);
    const msgbox::Message& m = messages.messages()[0];
    EXPECT_EQ(m.caption, "Cannot read file:");
    // The box text opens with the file's full path on its own line.
    EXPECT_EQ(m.text.substr(0, m.text.find('\n')), file);
    EXPECT_NE(m.text.find(c.said), std::string::npos) << m.text;
    switch (c.kept) {
      case Kept::setAside:
        EXPECT_NE(m.text.find("The file is kept as " + file + ".damaged."), std::string::npos) << m.text;
        EXPECT_TRUE(fs::exists(file + ".damaged"));
        // This second load reads the file of defaults written by the first.
        EXPECT_EQ(loadHinduAspects()->getCount(), 9u);  // the defaults written in its place
        break;
      case Kept::copied:
        EXPECT_NE(m.text.find("A copy of it is kept as " + file + ".damaged."), std::string::npos) << m.text;
        // The file itself is unchanged, and the copy holds the same bytes.
        EXPECT_EQ(readWhole(file), readWhole(file + ".damaged"));
        break;
      case Kept::leftAlone:
        EXPECT_FALSE(fs::exists(file + ".damaged"));
        break;
    }
    // A link stays: what it points to is written, or nothing.
    if (std::string(c.what).find("link") != std::string::npos) {
      EXPECT_TRUE(fs::is_symlink(file));
    }
    // gone.ini is never created, so no case writes through the dangling link.
    EXPECT_FALSE(fs::exists(dir / "gone.ini"));
  }
}

// A file of a gigabyte (sparse) is not read: it is set aside at once, by
// renaming, and the defaults written in its place.
TEST_F(HinduAspectsFile, AHugeFileIsSetAsideUnread) {
  // resize_file makes the gigabyte sparse, so it costs no disk. The load must reject it on size
  // alone (over 4 MiB), rename it and write the small defaults file.
  const fs::path dir = privateFolder();
  usePrivateDirectory(dir);
  const fs::path file = dir / "hindus_aspects.ini";
  writeWhole(file.string(), "");
  fs::resize_file(file, std::uintmax_t{1} << 30);
  std::unique_ptr<HinduAspectList> list = loadHinduAspects();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getCount(), 9u);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, file.string() + "\nThe file cannot be read: the file is larger than 4 MiB.\n"
                                         "The default Hindu aspects replace it.\nThe file is kept as " +
                                             file.string() + ".damaged.");
  // The set-aside file keeps its full size, which shows it was renamed rather than copied.
  EXPECT_EQ(fs::file_size(file.string() + ".damaged"), std::uintmax_t{1} << 30);
  EXPECT_LT(fs::file_size(file), 4096u);
}

TEST_F(HinduAspectsFile, NoPrivateDirectoryGivesNoList) {
  // A plain file named userdata blocks making the user data folder. The fixture's picker is asked
  // once and cancels, so the load returns null.
  writeBytes(root / "userdata", {'x'});  // no user data folder can be made
  EXPECT_EQ(loadHinduAspects(), nullptr);
  EXPECT_EQ(picker.requests().size(), 1u);  // asked once, cancelled
  // Without any picker installed nothing waits either.
  folderpicker::FolderPicker* previous = folderpicker::setFolderPicker(nullptr);
  EXPECT_EQ(loadHinduAspects(), nullptr);
  folderpicker::setFolderPicker(previous);
}

class HinduAspectsCommaLocale : public HinduAspectsFile {
 protected:
  // The current locale name is copied into a string because the pointer setlocale returns may be
  // overwritten by the next setlocale call. When none of the four locales exists the test is
  // skipped, and TearDown still runs to restore the locale.
  void SetUp() override {
    HinduAspectsFile::SetUp();
    saved_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"})
      if (std::setlocale(LC_ALL, name)) return;
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, saved_.c_str());
    HinduAspectsFile::TearDown();
  }
  std::string saved_;
};

// Under a decimal-comma locale, 2.5 is still read from a point and written back as "02.50".
TEST_F(HinduAspectsCommaLocale, NumbersKeepTheDecimalPoint) {
  aspect_hindou r;
  r.parseLine("4@3:255 FF0000 2.5 1");
  EXPECT_EQ(r.pens[3][0].size, 2.5f);
  EXPECT_EQ(r.pens[3][0].dashStyle, 1);
  EXPECT_NE(std::string(formatHinduAspectLine(r).getText()).find("255 ff0000 02.50 1:"), std::string::npos);
}

// Two charts whose bodies sit in the signs given (column 0 and navamsa column).
struct SignChart {
  CarteduCiel chart;
  // Puts every body in sign rest in both column 0 and the navamsa column; signs count from 0, so 0
  // is Aries and 6 is Libra.
  explicit SignChart(int rest = 0) {
    for (int b = 0; b < kBodyCount; ++b) chart.subs[b][0] = chart.subs[b][kNavamsaColumn] = static_cast<int8_t>(rest);
  }
};

// The first body is the one aspected and the second the one aspecting. The distance is the
// aspected sign minus the aspecting sign, modulo 12. Saturn in 0 and the Moon in 6 are 6 apart
// both ways. The Sun in 2 and Mercury in 9 match distances 2 and 9 of Saturn's record, while Venus
// in 8 does not.
TEST(HinduAspectLookups, SaturnOnAriesAndMoonOnLibra) {
  std::unique_ptr<HinduAspectList> list = defaultHinduAspects();
  SignChart c(3);
  c.chart.subs[SATURN][0] = 0;
  c.chart.subs[MOON][0] = 6;
  EXPECT_TRUE(hinduAspectOnPlanet(MOON, SATURN, &c.chart, &c.chart, false, list.get(), nullptr));
  EXPECT_TRUE(hinduAspectOnPlanet(SATURN, MOON, &c.chart, &c.chart, false, list.get(), nullptr));
  // Saturn's third sign: Gemini; its tenth: Capricorn.
  c.chart.subs[SUN][0] = 2;
  c.chart.subs[MERCURY][0] = 9;
  c.chart.subs[VENUS][0] = 8;
  EXPECT_TRUE(hinduAspectOnPlanet(SUN, SATURN, &c.chart, &c.chart, false, list.get(), nullptr));
  EXPECT_TRUE(hinduAspectOnPlanet(MERCURY, SATURN, &c.chart, &c.chart, false, list.get(), nullptr));
  EXPECT_FALSE(hinduAspectOnPlanet(VENUS, SATURN, &c.chart, &c.chart, false, list.get(), nullptr));
  // The navamsa flag reads the navamsa column (all Cancer here: distance 0).
  EXPECT_FALSE(hinduAspectOnPlanet(MOON, SATURN, &c.chart, &c.chart, true, list.get(), nullptr));
  // Undefined signs, bodies and arguments.
  c.chart.subs[MARS][0] = -1;
  // A sign of -1, a body of 18 or -1, a null chart or a null list each give false.
  EXPECT_FALSE(hinduAspectOnPlanet(MARS, SATURN, &c.chart, &c.chart, false, list.get(), nullptr));
  EXPECT_FALSE(hinduAspectOnPlanet(18, SATURN, &c.chart, &c.chart, false, list.get(), nullptr));
  EXPECT_FALSE(hinduAspectOnPlanet(MOON, -1, &c.chart, &c.chart, false, list.get(), nullptr));
  EXPECT_FALSE(hinduAspectOnPlanet(MOON, SATURN, nullptr, &c.chart, false, list.get(), nullptr));
  EXPECT_FALSE(hinduAspectOnPlanet(MOON, SATURN, &c.chart, &c.chart, false, nullptr, nullptr));
}

// The first record of Mars that has the asked distance decides, so the later Mars record is never
// used. Mars in 5 and the Sun in 11 are 6 apart. The same chart on both sides picks pen 0 or 1 by
// selector; a different chart for Mars picks pen 2 or 3. The colour comes back with red and blue
// exchanged, so 110000 reads as 0x000011.
TEST(HinduAspectLookups, PenByChartsAndSelector) {
  HinduAspectList list;
  aspect_hindou r;
  r.parseLine("4@7:10 0000FF 1.0 1");  // Mars without the distance asked
  list.append(r);
  r.parseLine("4@6:1 110000 1.5 1:2 220000 2.5 2:3 330000 3.5 3:4 440000 4.5 4");
  list.append(r);
  r.parseLine("4@6:9 990000 9.5 0");  // a later record for Mars: never reached
  list.append(r);
  SignChart inner(0), outer(0);
  inner.chart.subs[MARS][0] = 5;
  inner.chart.subs[SUN][0] = 11;
  outer.chart.subs[MARS][0] = 5;
  const struct { CarteduCiel* marsChart; uint8_t selector; int alpha; uint32_t colour; float size; int dash; } cases[] = {
      {&inner.chart, 0, 1, 0x000011, 1.5f, 1},
      {&inner.chart, 1, 2, 0x000022, 2.5f, 2},
      {&outer.chart, 0, 3, 0x000033, 3.5f, 3},
      {&outer.chart, 1, 4, 0x000044, 4.5f, 4},
  };
  for (const auto& c : cases) {
    int32_t alpha = -1, dash = -1;
    uint32_t colour = 1;
    float size = -1;
    ASSERT_TRUE(hinduAspectOnPlanet(SUN, MARS, &inner.chart, c.marsChart, false, &list, &c.selector,
                                    {&alpha, &colour, &size, &dash}));
    EXPECT_EQ(alpha, c.alpha);
    EXPECT_EQ(colour, c.colour);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(dash, c.dash);
  }
  // Without a selector nothing is written.
  int32_t alpha = -1;
  // With no selector the aspect is still found, but the outputs are left as they were.
  EXPECT_TRUE(hinduAspectOnPlanet(SUN, MARS, &inner.chart, &inner.chart, false, &list, nullptr, {&alpha}));
  EXPECT_EQ(alpha, -1);
  // Onto a house: cusp 1 in Pisces, seven signs from Mars in Virgo.
  for (int h = 0; h < 12; ++h) inner.chart.fixhouses[h] = deg2rad(345 + 30.0L * h - (h ? 360 : 0));
  const uint8_t selector = 0;
  EXPECT_TRUE(hinduAspectOnHouse(0, MARS, &inner.chart, &inner.chart, &list, &selector, {&alpha}));
  EXPECT_EQ(alpha, 1);
  EXPECT_FALSE(hinduAspectOnHouse(2, MARS, &inner.chart, &inner.chart, &list, &selector));  // distance 8
  EXPECT_FALSE(hinduAspectOnHouse(12, MARS, &inner.chart, &inner.chart, &list, &selector));
  // A cusp holding MYLONGDOUBLERROR gives no aspect.
  inner.chart.fixhouses[0] = MYLONGDOUBLERROR;
  EXPECT_FALSE(hinduAspectOnHouse(0, MARS, &inner.chart, &inner.chart, &list, &selector));
}

// Saturn aspects the Moon at distance 6. The table gives the combined value for each pair of
// Saturn's quality in column 5 and the Moon's relationship toward Saturn. Quality 3 and relations
// 4 and 98 all give 99, while relation 3 still combines.
TEST(HinduAspectLookups, CombinedQuality) {
  std::unique_ptr<HinduAspectList> list = defaultHinduAspects();
  SignChart c(3);
  c.chart.subs[SATURN][0] = 0;
  c.chart.subs[MOON][0] = 6;
  // Saturn's quality plus the Moon's relationship toward Saturn.
  const struct { int quality, relation; int8_t combined; } cases[] = {
      {0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 1, 2}, {2, 3, 2}, {0, -1, -1}, {-1, -1, -1},
      {-2, -1, -2}, {-2, -2, -2}, {3, 0, 99}, {0, 4, 99}, {0, 98, 99},
  };
  for (const auto& k : cases) {
    c.chart.planetsqualities[SATURN][5] = static_cast<int8_t>(k.quality);
    c.chart.planetfriendships[MOON][SATURN][0] = static_cast<int8_t>(k.relation);
    int8_t quality = 0;
    EXPECT_TRUE(combinedAspectQuality(MOON, SATURN, 5, &c.chart, list.get(), &quality));
    EXPECT_EQ(quality, k.combined) << k.quality << " " << k.relation;
  }
  // Column 18 reads the navamsas, where Saturn does not aspect the Moon.
  int8_t quality = 0;
  // Column 18 uses the navamsa signs, where both bodies sit in 3, so there is no aspect: false,
  // with quality set to 99.
  EXPECT_FALSE(combinedAspectQuality(MOON, SATURN, 18, &c.chart, list.get(), &quality));
  EXPECT_EQ(quality, 99);
  // Column 19, body 18, a null chart and a null output each give false.
  EXPECT_FALSE(combinedAspectQuality(MOON, SATURN, 19, &c.chart, list.get(), &quality));
  EXPECT_FALSE(combinedAspectQuality(MOON, 18, 0, &c.chart, list.get(), &quality));
  EXPECT_FALSE(combinedAspectQuality(MOON, SATURN, 0, nullptr, list.get(), &quality));
  EXPECT_FALSE(combinedAspectQuality(MOON, SATURN, 0, &c.chart, list.get(), nullptr));
}

}  // namespace
