#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data/privatedir.h"
#include "data/tests/privatefixture.h"

namespace fs = std::filesystem;

namespace {

const char kPickerTitle[] = "Give the name of the Korvanta private directory Please.";

using PrivateDirectory = PrivateWorld;

TEST_F(PrivateDirectory, StoredValueWins) {
  fs::create_directory(root / "mine");
  fs::create_directories(root / "userdata" / "korvanta" / "private");
  usePrivateDirectory(root / "mine");
  char buffer[kPrivateDirectoryBufferSize];
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "mine").string());
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_TRUE(picker.requests().empty());
}

TEST_F(PrivateDirectory, FirstStartMakesAndTakesThePrivateFolderOfTheUserData) {
  fs::create_directory(root / "program" / "private");  // no longer looked for
  char buffer[kPrivateDirectoryBufferSize];
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "userdata" / "korvanta" / "private").string());
  EXPECT_EQ(storedPath(), (root / "userdata" / "korvanta" / "private").string());
  EXPECT_TRUE(fs::is_directory(root / "userdata" / "korvanta" / "private"));
  EXPECT_EQ(fs::status(root / "userdata" / "korvanta" / "private").permissions() & fs::perms::all,
            fs::perms::owner_all);
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_TRUE(picker.requests().empty());

  // It is made again when it has gone and the settings were lost.
  fs::remove_all(root / "userdata");
  fs::remove_all(root / "config");
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_TRUE(fs::is_directory(root / "userdata" / "korvanta" / "private"));
}

TEST_F(PrivateDirectory, FirstStartWithoutAUserDataFolderAsksAndStoresWithoutTrailingSlash) {
  writeBytes(root / "userdata", {'x'});  // a file in the way: the folder cannot be made
  const std::string chosen = (root / "chosen").string() + "/";
  picker.queueChoice({true, chosen});
  char buffer[kPrivateDirectoryBufferSize];
  int owner = 0;
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, &owner));
  ASSERT_EQ(picker.requests().size(), 1u);
  EXPECT_EQ(picker.requests()[0].title, kPickerTitle);
  EXPECT_EQ(picker.requests()[0].owner, &owner);
  EXPECT_EQ(std::string(buffer), (root / "chosen").string());
  EXPECT_EQ(storedPath(), (root / "chosen").string());
}

TEST_F(PrivateDirectory, PickerFailureAsksAgainAndCancelGivesUp) {
  writeBytes(root / "userdata", {'x'});
  picker.queueChoice({true, ""});  // a folder without a file-system path
  char buffer[kPrivateDirectoryBufferSize];
  std::strcpy(buffer, "stale");
  EXPECT_FALSE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(picker.requests().size(), 2u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(storedPath(), "");
  EXPECT_FALSE(getPrivateDirectory(nullptr, 259, nullptr));
}

TEST_F(PrivateDirectory, WithoutAnInstalledPickerNothingWaits) {
  picking.reset();  // a program without a display
  writeBytes(root / "userdata", {'x'});
  char buffer[kPrivateDirectoryBufferSize];
  EXPECT_FALSE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(PrivateDirectory, SectionWithoutValueFallsBackSilently) {
  ASSERT_TRUE(registry::writeValue("2.4.4", "OTHER", "x"));
  fs::create_directories(root / "userdata" / "korvanta" / "private");
  char buffer[kPrivateDirectoryBufferSize];
  EXPECT_FALSE(readPrivateDirectoryKey(buffer, sizeof buffer - 1));
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "userdata" / "korvanta" / "private").string());
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(PrivateDirectory, MissingFolderIsWarnedAboutButStillUsed) {
  usePrivateDirectory(root / "gone");
  char buffer[kPrivateDirectoryBufferSize];
  for (int call = 0; call < 2; ++call) ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "gone").string());
  ASSERT_EQ(messages.messages().size(), 2u);  // on every call
  const msgbox::Message& m = messages.messages()[0];
  EXPECT_EQ(m.text, (root / "gone").string());
  EXPECT_EQ(m.caption, "Check your configuration. Directory not find:");
  EXPECT_EQ(m.icon, msgbox::Icon::warning);
  EXPECT_EQ(m.owner, nullptr);
}

TEST_F(PrivateDirectory, StoredPathOf258CharactersCountsAsNone) {
  std::string longPath = "/" + std::string(257, 'p');
  ASSERT_EQ(longPath.size(), 258u);
  usePrivateDirectory(longPath);
  fs::create_directories(root / "userdata" / "korvanta" / "private");
  char buffer[kPrivateDirectoryBufferSize];
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "userdata" / "korvanta" / "private").string());

  longPath.pop_back();  // 257 characters fit
  usePrivateDirectory(longPath);
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), longPath);
}

TEST_F(PrivateDirectory, SettingsWriteFailureReportsAndFallsToThePicker) {
  fs::create_directories(root / "userdata" / "korvanta" / "private");
  fs::create_directories(root / "config");
  PrivateWorld::writeBytes(root / "config" / "KORVANTA_COMPANY", {'x'});  // a file in the way
  picker.queueChoice({true, (root / "chosen").string()});
  char buffer[kPrivateDirectoryBufferSize];
  EXPECT_FALSE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  // The fallback's write and the chosen folder's write both failed; then cancel.
  EXPECT_EQ(picker.requests().size(), 2u);
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text, "Error writing to the registry!");
  EXPECT_EQ(messages.messages()[0].caption, "Error");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::error);
  EXPECT_STREQ(buffer, "");
}

TEST_F(PrivateDirectory, ReaderRefusesTinyBuffers) {
  usePrivateDirectory(root);
  char buffer[2] = {'z', 'z'};
  EXPECT_FALSE(readPrivateDirectoryKey(nullptr, 259));
  EXPECT_FALSE(readPrivateDirectoryKey(buffer, 1));
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_FALSE(writePrivateDirectoryKey(nullptr));
}

}  // namespace
