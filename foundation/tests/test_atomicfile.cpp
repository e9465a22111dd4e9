#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <iterator>

#include "foundation/atomicfile.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/tempfolder.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileContents : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    target = path("f.bin");
    writeWhole(target, "old");
  }
  std::string target;
};

TEST_F(ReplaceFileContents, ReplacesKeepingModeAndLeavesNoTemporary) {
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(replaceFileContents(target, "new contents", 12));
  EXPECT_EQ(readWhole(target), "new contents");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFileContents, FailedWriteKeepsTheOldFile) {
  // Missing folder, a folder in the way, and a write cut short by the file-size limit.
  EXPECT_FALSE(replaceFileContents(dir_ / "missing" / "f.bin", "x", 1));
  fs::create_directory(dir_ / "folder");
  EXPECT_FALSE(replaceFileContents(dir_ / "folder", "x", 1));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));

  bool written;
  {
    ScopedFileSizeLimit limit(2);
    written = replaceFileContents(target, "much longer", 11);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(readWhole(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// A copy is kept beside the file; a copy of the same bytes is taken again,
// an earlier copy of other bytes is never replaced, and what cannot be read
// gives no copy and its reason.
TEST_F(ReplaceFileContents, CopyKeptBesideNeverReplacesAnEarlierOne) {
  EXPECT_EQ(keepCopyBeside(target, ".damaged"), target + ".damaged");
  EXPECT_EQ(keepCopyBeside(target, ".damaged"), target + ".damaged");
  EXPECT_FALSE(fs::exists(target + ".damaged.2"));

  writeWhole(target, "newer");
  EXPECT_EQ(keepCopyBeside(target, ".damaged"), target + ".damaged.2");
  EXPECT_EQ(readWhole(target + ".damaged"), "old");
  EXPECT_EQ(readWhole(target + ".damaged.2"), "newer");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);

  fs::create_directory(dir_ / "folder");
  errno = 0;
  EXPECT_EQ(keepCopyBeside((dir_ / "folder").string(), ".damaged"), "");
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(keepCopyBeside(path("missing"), ".damaged"), "");
  EXPECT_EQ(errno, ENOENT);

  // A copy that cannot be written whole leaves nothing behind.
  std::string copy;
  {
    ScopedFileSizeLimit limit(2);
    copy = keepCopyBeside(target, ".cut");
  }
  EXPECT_EQ(copy, "");
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

}  // namespace

namespace {

class KeepDamagedCopy : public TempFolderTest {};

// The copy goes beside the file; the same bytes again reuse it, other bytes
// take the next free name, and no older copy is ever overwritten.
TEST_F(KeepDamagedCopy, CopiesBesideWithoutOverwritingAnOlderCopy) {
  const std::string file = path("list.kvt");
  writeWhole(file, "first");
  EXPECT_EQ(keepDamagedCopy(file), file + ".damaged");
  EXPECT_EQ(readWhole(file + ".damaged"), "first");
  EXPECT_EQ(keepDamagedCopy(file), file + ".damaged");
  writeWhole(file, "second");
  EXPECT_EQ(keepDamagedCopy(file), file + ".damaged.2");
  EXPECT_EQ(readWhole(file + ".damaged"), "first");
  EXPECT_EQ(readWhole(file + ".damaged.2"), "second");
  writeWhole(file, "first");
  EXPECT_EQ(keepDamagedCopy(file), file + ".damaged");
  EXPECT_FALSE(fs::exists(file + ".damaged.3"));
  EXPECT_EQ(readWhole(file), "first");

  errno = 0;
  EXPECT_EQ(keepDamagedCopy(path("missing.kvt")), "");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(fs::exists(path("missing.kvt.damaged")));
}

}  // namespace
