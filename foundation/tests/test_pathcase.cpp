#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/pathcase.h"
#include "foundation/tests/tempfolder.h"

namespace {

class PathCase : public TempFolderTest {};

TEST_F(PathCase, MissingComponentsTakeTheirCaseInsensitiveMatch) {
  std::filesystem::create_directories(dir_ / "Countries" / "usa");
  writeWhole(path("Countries/usa/z12.kvt"), "zone");
  writeWhole(path("Countries/usa/LonLat.kvt"), "a");
  writeWhole(path("Countries/usa/lonlat.KVT"), "b");
  writeWhole(path("Countries/usa/lonlat.kvt"), "exact");
  const struct {
    const char* asked;
    const char* found;
  } cases[] = {
      {"Countries/usa/Z12.kvt", "Countries/usa/z12.kvt"},
      {"COUNTRIES/USA/Z12.KVT", "Countries/usa/z12.kvt"},
      {"countries/usa/lonlat.kvt", "Countries/usa/lonlat.kvt"},  // exact name first
      {"Countries/usa/LONLAT.kvt", "Countries/usa/LonLat.kvt"},  // else first in byte order
      {"Countries/usa/Z-1.kvt", "Countries/usa/Z-1.kvt"},        // nothing matches: as asked
      {"countries/none/z12.kvt", "Countries/none/z12.kvt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchPathIgnoringCase(path(c.asked)), path(c.found)) << c.asked;
  EXPECT_EQ(matchPathIgnoringCase(""), "");
}

}  // namespace
