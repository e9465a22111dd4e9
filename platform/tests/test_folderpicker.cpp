#include "platform/folderpicker.h"
#include "platform/filedialogs.h"
#include "foundation/tests/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

TEST(FolderPicker, WithoutAPickerTheRequestIsCancelledAtOnce) {
  bool failed = true;
  EXPECT_EQ(browseForFolder(nullptr, "Private Korvanta directory", &failed), nullptr);
  EXPECT_FALSE(failed);
  EXPECT_EQ(browseForFolder(nullptr, nullptr, nullptr), nullptr);
}

TEST(FolderPicker, Outcomes) {
  folderpicker::RecordingFolderPicker picker;
  folderpicker::ScopedFolderPicker scope(picker);
  int owner = 0;

  bool failed = true;
  EXPECT_EQ(browseForFolder(&owner, "Title", &failed), nullptr);  // nothing queued: cancelled
  EXPECT_FALSE(failed);

  picker.queueChoice({true, "/home/astro/private"});
  auto path = browseForFolder(&owner, "Title", &failed);
  ASSERT_NE(path, nullptr);
  EXPECT_FALSE(failed);
  EXPECT_STREQ(path.get(), "/home/astro/private");
  for (int i = 19; i < kFolderPathBufferSize; ++i) ASSERT_EQ(path[i], '\0') << i;

  picker.queueChoice({true, ""});  // a folder without a file-system path
  EXPECT_EQ(browseForFolder(&owner, "Title", &failed), nullptr);
  EXPECT_TRUE(failed);

  picker.queueChoice({true, "/" + std::string(259, 'd')});  // 260 bytes: fits
  EXPECT_NE(browseForFolder(&owner, "Title", &failed), nullptr);
  EXPECT_FALSE(failed);
  picker.queueChoice({true, "/" + std::string(260, 'd')});  // would be cut: refused
  EXPECT_EQ(browseForFolder(&owner, "Title", &failed), nullptr);
  EXPECT_TRUE(failed);

  ASSERT_EQ(picker.requests().size(), 5u);
  EXPECT_EQ(picker.requests()[0].owner, &owner);
  EXPECT_EQ(picker.requests()[0].title, "Title");
}

// A picker opened from a field starts in the field's folder when it exists,
// else in the user's data folder; without a field, in the user's data folder.
TEST(FolderPicker, StartsInTheFieldsFolderElseTheUsersDataFolder) {
  namespace fs = std::filesystem;
  const ScopedTempFolder made("korvanta-picker");
  ASSERT_FALSE(made.dir().empty());
  const fs::path& root = made.dir();
  const fs::path data = root / "data";
  fs::create_directories(data / "korvanta");
  fs::create_directories(root / "charts");
  std::optional<std::string> oldData;
  if (const char* old = std::getenv("XDG_DATA_HOME")) oldData = old;
  setenv("XDG_DATA_HOME", data.c_str(), 1);

  folderpicker::RecordingFolderPicker picker;
  folderpicker::ScopedFolderPicker scope(picker);
  const std::string fallback = (data / "korvanta").string();
  const struct {
    std::string field;
    std::string start;
  } cases[] = {
      {(root / "charts").string(), (root / "charts").string()},
      {(root / "charts" / "gone").string(), (root / "charts").string()},  // its folder exists
      {(root / "gone" / "deeper").string(), fallback},
      {"", fallback},
      {"charts", fallback},  // relative: never the folder the program started in
  };
  for (const auto& c : cases) browseForFolder(nullptr, "Title", nullptr, c.field);
  browseForFolder(nullptr, "Title", nullptr);
  ASSERT_EQ(picker.requests().size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(picker.requests()[i].start, cases[i].start) << cases[i].field;
  EXPECT_EQ(picker.requests().back().start, fallback);

  // A user data folder that does not exist yet leaves the choice to the picker.
  fs::remove_all(data);
  browseForFolder(nullptr, "Title", nullptr, "");
  EXPECT_EQ(picker.requests().back().start, "");

  if (oldData) setenv("XDG_DATA_HOME", oldData->c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

}  // namespace
