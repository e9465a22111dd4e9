// A fresh temporary folder for each test, and whole-file helpers.
//
// A test's folder is made new, under a name no one else has taken (mkdtemp),
// and removed at its end: never a fixed name in the shared /tmp, where
// another user's run, or what it left, could stand in its way.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A new folder of this caller's alone, /tmp/<prefix>-XXXXXX, mode 0700; an
// empty path (and a failure of the test) when none can be made.
inline std::filesystem::path makeTempFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder " << pattern;
    return {};
  }
  return pattern;
}

// A folder made new by makeTempFolder, removed with all it holds when the
// object ends (however the test ends).
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const std::string& prefix) : dir_(makeTempFolder(prefix)) {}
  ~ScopedTempFolder() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// A copy of the folder `from` made at `to`, its folders and files the
// user's to change, whatever the original's modes: the public data may be
// read-only, and a copy that kept those modes could be changed by root and
// by no one else.
inline void copyTreeToChange(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  fs::create_directory(to);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const fs::path copy = to / fs::relative(entry.path(), from);
    if (entry.is_directory())
      fs::create_directory(copy);
    else
      fs::copy_file(entry.path(), copy);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  }
}

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempFolder("korvanta-foundation");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Root's folder `secret`, closed to others (0700), and `shared`, a folder
  // every user may write that keeps each entry to its owner (1777, as /tmp).
  static void makeSecretAndShared(const std::filesystem::path& secret, const std::filesystem::path& shared) {
    std::filesystem::create_directory(secret);
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  }
  static void writeWhole(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path dir_;
};
