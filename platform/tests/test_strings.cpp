#include "platform/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StringTable, TextsAsTheProgramsSpellThem) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {3102, "Korvanta"},
      {3188, "Aries"},
      {3197, "Capricorn"},
      {3225, "CAMPANUS"},
      {3230, "HINDU"},
      {3171, "Retro."},
      {3293, "Bad input"},
      {3294, "Error"},
      {3348, "Countries directoy"},  // misspelt in the table itself
      {3364, "Sun"},
      {3378, "For"},
      {3379, "NAV"},
      {3422, "Cannot start transaction!\nIt is safe to continue ONLY if you are the only person "
             "connected to the database.\nDo you wish to continue?"},
      {3476, "Fixed heliocentric ecliptic longitudes and latitudes of planets, equinoxe of \"zero date\""},
      {3353, "Azimuth and elevation of stars, N=0\xB0, S=180\xB0, E=90\xB0, W=270\xB0"},
      {3571, "Ann\xE9" "e non valide ou hors intervalle"},
      {3609, "AS"},
      {3612, "MH"},
      {10401, " Prediction"},
      {10703, "Verticale tile"},
      {2500, "Korvanta tools"},
      {2528, "Total line in output file: %d "},
      {2101, "Edit a Korvanta file with cities longitude and latitude"},  // the first number
      {10802, "About..."},                                                // the last
  };
  for (const Case& c : cases) {
    ASSERT_NE(stringTableText(c.id), nullptr) << c.id;
    EXPECT_STREQ(stringTableText(c.id), c.text) << c.id;
  }
  for (const int missing : {0, -1, 2100, 2127, 3100, 3379 + 1000, 10803, 99999}) EXPECT_EQ(stringTableText(missing), nullptr) << missing;
}

TEST(StringTable, BlocksIndexedByAnOffsetAreComplete) {
  // Texts looked up as a base number plus an index.
  struct Block {
    int first, count;
  } blocks[] = {{3173, 15}, {3188, 12}, {3204, 12}, {3225, 6}, {3364, 15}, {3380, 5},
                {3449, 8},  {3478, 17}, {3541, 27}, {3597, 12}, {3609, 12}, {3141, 5}};
  for (const Block& b : blocks)
    for (int id = b.first; id < b.first + b.count; ++id) EXPECT_NE(stringTableText(id), nullptr) << id;
}

TEST(LoadResourceString, CopiesAtMostSizeMinusTwoCharacters) {
  struct Case {
    int id;
    int size;
    const char* expected;
  } cases[] = {
      {3105, 100, "Cannot open file:"},
      {3105, 5, "Can"},
      {3105, 3, "C"},
      {3105, 2, ""},
      {3105, 1, ""},
      {3105, 19, "Cannot open file:"},  // 17 characters fit in 19 - 2
      {3105, 18, "Cannot open file"},
      {4242, 100, ""},  // no such text
  };
  for (const Case& c : cases) {
    char buffer[100];
    std::memset(buffer, 'z', sizeof buffer);
    loadResourceString(c.id, buffer, c.size);
    EXPECT_STREQ(buffer, c.expected) << c.id << " size " << c.size;
  }
  char untouched[4] = "abc";
  loadResourceString(3105, untouched, 0);
  EXPECT_STREQ(untouched, "abc");
  loadResourceString(3105, nullptr, 10);  // no buffer: nothing
}

TEST(LoadResourceString, RotatingBuffersAlternate) {
  resetRotatingStrings();
  const char* first = loadResourceStringRotating(3293);
  const char* second = loadResourceStringRotating(3294);
  EXPECT_NE(first, second);
  EXPECT_STREQ(first, "Bad input");
  EXPECT_STREQ(second, "Error");  // a message and its caption, held together
  const char* third = loadResourceStringRotating(4242);
  EXPECT_EQ(third, first);
  EXPECT_STREQ(third, "");
  EXPECT_STREQ(second, "Error");
  EXPECT_EQ(loadResourceStringRotating(3102), second);
}

}  // namespace
