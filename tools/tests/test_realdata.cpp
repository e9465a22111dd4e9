// The public place and star data through the tools' own jobs, and the files
// the build made from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/mylist.h"
#include "tools/tests/toolsfixture.h"
#include "tools/textforms.h"

namespace fs = std::filesystem;

namespace {

// The public place tree is only read here; the rebuild test works on a copy of it.
const std::string kPlaces = std::string(KORVANTA_DATA_DIR) + "/places/countries";
const std::string kStarsText = std::string(KORVANTA_DATA_DIR) + "/stars/stars.txt";
const std::string kStarsFile = std::string(KORVANTA_BIN_DIR) + "/stars/stars2000_min.skvt";

// Takes "lonlat.txt" and any "z….txt" name; the length test needs at least one character between
// 'z' and ".txt", so "z.txt" itself is not taken.
bool isPlaceText(const std::string& name) {
  return name == "lonlat.txt" || (name.size() > 5 && name[0] == 'z' && name.ends_with(".txt"));
}

}  // namespace

using RealTree = ToolsTest;

// The text tree rebuilt without an error, then regenerated from its binary
// files: every cities and zone text comes back byte for byte.
TEST_F(RealTree, RebuildThenRegenerateGivesTheSameTexts) {
  const std::string copy = path("countries");
  // The rebuild writes its binary files into the tree it walks, hence the copy.
  copyTreeToChange(kPlaces, copy);
  const RebuildResult r = rebuildCountriesDirectory(copy.c_str(), path("rebuild.log").c_str(), nullptr);
  ASSERT_TRUE(r.walkOk) << readWhole(path("rebuild.log")).substr(0, 2000);
  ASSERT_TRUE(r.directoryWritten);
  // A clean run leaves no "***" anywhere in the log.
  EXPECT_EQ(readWhole(path("rebuild.log")).find("***"), std::string::npos);

  const auto directory = readRecords<RepertoirePaysEtat>(copy + "/dircountries.kvt");
  ASSERT_EQ(directory.size(), 297u);
  // strcmp below zero for each neighbouring pair means strictly ascending names, so a duplicate
  // name fails too.
  for (size_t i = 1; i < directory.size(); ++i)
    EXPECT_LT(std::strcmp(directory[i - 1].name, directory[i].name), 0) << directory[i].name;

  // Remove the texts, regenerate them from the binary files, compare.
  int texts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(copy))
    if (entry.is_regular_file() && isPlaceText(entry.path().filename().string())) {
      fs::remove(entry.path());
      ++texts;
    }
  // 746 texts in all must be removed, so that each one compared later was written by the
  // regeneration.
  EXPECT_EQ(texts, 245 + 51 + 450);
  FILE* log = std::fopen(path("regenerate.log").c_str(), "w+");
  EXPECT_TRUE(regenerateFolderTexts(copy.c_str(), log));
  std::fclose(log);
  EXPECT_EQ(readWhole(path("regenerate.log")), "");
  int compared = 0;
  // Walking the untouched source tree means that a text the regeneration failed to write makes
  // readWhole of the copy differ, and compared must equal the count removed.
  for (const auto& entry : fs::recursive_directory_iterator(kPlaces)) {
    if (!entry.is_regular_file() || !isPlaceText(entry.path().filename().string())) continue;
    const std::string relative = fs::relative(entry.path(), kPlaces).string();
    ASSERT_EQ(readWhole(copy + "/" + relative), readWhole(entry.path().string())) << relative;
    ++compared;
  }
  EXPECT_EQ(compared, texts);
  // Exactly one box, the job's closing one: any error box would add to the count.
  EXPECT_TRUE(boxes_.messages().size() == 1 && boxes_.messages()[0].caption == "End of Job");
}

TEST_F(RealTree, TheBuildMadeTheCountriesFolder) {
  const std::string built = std::string(KORVANTA_BIN_DIR) + "/countries";
  // 297 directory records of 381 bytes each, 113157 bytes, the same count the rebuild test reads.
  EXPECT_EQ(fs::file_size(built + "/dircountries.kvt"), 297u * 381u);
  EXPECT_TRUE(fs::exists(built + "/France/lonlat.kvt"));
  EXPECT_TRUE(fs::exists(built + "/USA/New_York/z1.kvt"));
  // No temporary file may be left beside a written binary file.
  EXPECT_FALSE(fs::exists(built + "/France/lonlat.tmp"));
}

using RealStars = ToolsTest;

TEST_F(RealStars, TheBuiltStarsFile) {
  mylist<star> stars;
  ASSERT_TRUE(stars.loadFromFile(kStarsFile.c_str()));
  ASSERT_EQ(stars.getCount(), 372u);
  struct Expected {
    const char* name;
    // Each check is in arcseconds: Regulus at 10h08'22.31" is 36502.31 s of time, times 15 is
    // 547534.65", held to 0.01".
    long double raHours, decDegrees, longitude;  // longitude J2000 in degrees, <0: not checked
  } expected[] = {
      {"Regulus", 10 + 8 / 60.0L + 22.31L / 3600, 11 + 58 / 60.0L + 1.90L / 3600, 149 + 49 / 60.0L + 45 / 3600.0L},
      {"Spica", 13 + 25 / 60.0L + 11.57L / 3600, -(11 + 9 / 60.0L + 40.80L / 3600), 203 + 50 / 60.0L + 29 / 3600.0L},
      {"Aldebaran", 4 + 35 / 60.0L + 55.24L / 3600, 16 + 30 / 60.0L + 33.40L / 3600, -1},
  };
  for (const Expected& e : expected) {
    const star* found = nullptr;
    // A plain scan; if two stars shared a name the last one would be checked.
    for (uint32_t i = 0; i < stars.getCount(); ++i)
      if (std::strcmp(stars.at(i)->name, e.name) == 0) found = stars.at(i);
    ASSERT_NE(found, nullptr) << e.name;
    EXPECT_TRUE(found->valid);
    EXPECT_NEAR(static_cast<double>(found->rightAscension.hours() * 15 * 3600), static_cast<double>(e.raHours * 15 * 3600), 0.01)
        << e.name;
    EXPECT_NEAR(static_cast<double>(found->declination.degrees() * 3600), static_cast<double>(e.decDegrees * 3600), 0.01)
        << e.name;
    if (e.longitude < 0) continue;
    // Works on a copy, so the list's record keeps its stored fields.
    star s = *found;
    // The ecliptic longitude is computed at the star's own reference date and held to one
    // arcsecond.
    ASSERT_TRUE(s.ComputeEclipticPosition(s.referenceDate, s.referenceDate));
    EXPECT_NEAR(static_cast<double>(s.GetLongitude().degrees() * 3600), static_cast<double>(e.longitude * 3600), 1.0)
        << e.name;
  }
}

TEST_F(RealStars, TextToBinaryToTextIsByteIdentical) {
  ASSERT_EQ(textToStars(kStarsText.c_str(), path("stars.skvt").c_str()), 372);
  const FileJobResult back = binaryToText(DataKind::stars, path("stars.skvt").c_str(), path("stars.txt").c_str());
  EXPECT_EQ(back.count, 372);
  std::string original = readWhole(kStarsText), withoutComments;
  // Lines starting with '#' are dropped, since binaryToText writes none back; a last line without
  // '\n' runs to the text's end.
  for (size_t at = 0; at < original.size();) {
    size_t end = original.find('\n', at);
    end = end == std::string::npos ? original.size() : end + 1;
    if (original[at] != '#') withoutComments += original.substr(at, end - at);
    at = end;
  }
  EXPECT_EQ(readWhole(path("stars.txt")), withoutComments);
  // The conversion done here must match the build's stars file byte for byte.
  EXPECT_EQ(readWhole(path("stars.skvt")), readWhole(kStarsFile));
}
