#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <filesystem>
#include <iterator>

#include "foundation/atomicfile.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/namingcalls.h"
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

// The file systems a copy or a setting aside meets: one that renames
// without replacing, one with hard links only, and one with neither (vfat,
// exFAT, a share without unix extensions).
const struct {
  const char* what;
  int renameError, linkError;
} kFileSystems[] = {
    {"renames without replacing", 0, 0},
    {"hard links only", EINVAL, 0},
    {"neither", EINVAL, EPERM},
};

TEST_F(ReplaceFileContents, NoEarlierFileIsReplacedOnAnyFileSystem) {
  for (const auto& c : kFileSystems) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / c.what;
    fs::create_directory(folder);
    const std::string file = (folder / "list.kvt").string();
    writeWhole(file, "one");
    writeWhole(file + ".damaged", "earlier");
    const ScopedNamingCalls calls(c.renameError, c.linkError);

    EXPECT_EQ(keepCopyBeside(file, ".damaged"), file + ".damaged.2");
    EXPECT_EQ(readWhole(file), "one");
    writeWhole(file, "two");
    EXPECT_EQ(setAsideBeside(file, ".damaged"), file + ".damaged.3");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readWhole(file + ".damaged"), "earlier");
    EXPECT_EQ(readWhole(file + ".damaged.2"), "one");
    EXPECT_EQ(readWhole(file + ".damaged.3"), "two");

    const std::string made = (folder / "made").string();
    EXPECT_TRUE(createFileWithContents(made, "x", 1));
    errno = 0;
    EXPECT_FALSE(createFileWithContents(made, "y", 1));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readWhole(made), "x");
    // Nothing else: no temporary file, no empty name taken.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
  }
}

// Where no name can be given at all, no copy is made and nothing is left.
TEST_F(ReplaceFileContents, NoCopyWhereNoNameCanBeGiven) {
  const ScopedNamingCalls calls(EIO, EIO);
  errno = 0;
  EXPECT_EQ(keepCopyBeside(target, ".damaged"), "");
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(readWhole(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A file of a gigabyte (sparse) is never copied: the copy is refused at once,
// and setting it aside renames the file itself, whatever its size.
TEST_F(ReplaceFileContents, AHugeFileIsSetAsideNotCopied) {
  const std::string huge = path("huge.kvt");
  const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
  ::close(fd);
  struct stat before {}, after {};
  ASSERT_EQ(::stat(huge.c_str(), &before), 0);

  errno = 0;
  EXPECT_EQ(keepCopyBeside(huge, ".damaged"), "");
  EXPECT_EQ(errno, EFBIG);
  EXPECT_FALSE(fs::exists(huge + ".damaged"));

  EXPECT_EQ(setAsideBeside(huge, ".damaged"), huge + ".damaged");
  EXPECT_FALSE(fs::exists(huge));
  ASSERT_EQ(::stat((huge + ".damaged").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, off_t{1} << 30);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// A link is the user's: setting it aside keeps the link and copies what it
// points to; a link to nothing, and what is not a file, are not set aside.
TEST_F(ReplaceFileContents, SettingALinkAsideKeepsTheLink) {
  const std::string link = path("link.ini");
  fs::create_symlink("f.bin", link);
  EXPECT_EQ(setAsideBeside(link, ".damaged"), link + ".damaged");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(fs::is_symlink(link + ".damaged"));
  EXPECT_EQ(readWhole(link + ".damaged"), "old");
  EXPECT_EQ(readWhole(target), "old");

  fs::remove(target);
  errno = 0;
  EXPECT_EQ(setAsideBeside(link, ".damaged"), "");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(fs::is_symlink(link));

  fs::create_directory(dir_ / "folder");
  errno = 0;
  EXPECT_EQ(setAsideBeside((dir_ / "folder").string(), ".damaged"), "");
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
}

// A run stopped while writing a copy (here by the file-size limit's signal)
// leaves its temporary file; the next copy of that file removes it.
TEST_F(ReplaceFileContents, ACopyLeftHalfWrittenIsRemovedByTheNext) {
  writeWhole(target, std::string(65536, 'x'));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    keepCopyBeside(target, ".damaged");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  ASSERT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // the half copy

  EXPECT_EQ(keepCopyBeside(target, ".damaged"), target + ".damaged");
  EXPECT_EQ(readWhole(target + ".damaged"), std::string(65536, 'x'));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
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
