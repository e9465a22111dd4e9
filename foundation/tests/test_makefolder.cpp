// The folders the programs make, made where the door writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "foundation/atomicfile.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/tempfolder.h"

namespace fs = std::filesystem;

namespace {

class MakeFolder : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    TempFolderTest::TearDown();
  }
  static mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
  }
  static size_t entries(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

 private:
  mode_t oldMask_ = 022;
};

// One level with the mode asked (less the umask); a name taken, a folder
// above that is missing and a link at the name itself (even to nothing) make
// nothing, and say why.
TEST_F(MakeFolder, OneLevelIsMadeAndNothingElse) {
  const fs::path made = dir_ / "made";
  ASSERT_TRUE(makeFolder(made.string(), 0750)) << std::strerror(errno);
  EXPECT_EQ(modeOf(made), S_IFDIR | 0750u);
  ASSERT_TRUE(makeFolder((made / "inner/").string(), 0777)) << std::strerror(errno);
  EXPECT_EQ(modeOf(made / "inner"), S_IFDIR | 0755u);
  fs::create_symlink(dir_ / "elsewhere", dir_ / "dangling");
  const struct {
    fs::path path;
    int why;
  } refused[] = {{made, EEXIST}, {dir_ / "missing" / "new", ENOENT}, {dir_ / "dangling", EEXIST}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path);
    errno = 0;
    EXPECT_FALSE(makeFolder(r.path.string(), 0700));
    EXPECT_EQ(errno, r.why);
  }
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// The folders above are made too: those with 0777, the last with its own
// mode (each less the umask); those there already are passed, and a file
// on the way stops it.
TEST_F(MakeFolder, TheMissingFoldersAboveAreMadeToo) {
  const fs::path last = dir_ / "a" / "b" / "c";
  ASSERT_TRUE(makeFolders(last.string(), 0700)) << std::strerror(errno);
  EXPECT_EQ(modeOf(dir_ / "a"), S_IFDIR | 0755u);
  EXPECT_EQ(modeOf(dir_ / "a" / "b"), S_IFDIR | 0755u);
  EXPECT_EQ(modeOf(last), S_IFDIR | 0700u);
  EXPECT_TRUE(makeFolders(last.string(), 0700));
  EXPECT_TRUE(makeFolders((dir_ / "a" / "b" / "d/").string(), 0700));
  EXPECT_EQ(modeOf(dir_ / "a" / "b" / "d"), S_IFDIR | 0700u);
  writeWhole(path("file"), "a file");
  EXPECT_FALSE(makeFolders((dir_ / "file" / "below").string(), 0700));
  EXPECT_EQ(readWhole(path("file")), "a file");
}

// In a folder every user may write that keeps each entry to its owner (1777,
// as /tmp), another user's link to a folder is not followed to make one
// there, alone or with those above it: root's private folder gets nothing.
// Root's own link there, and another user's link in an ordinary folder, are
// followed, as the door follows them to write a file.
TEST_F(MakeFolder, AnotherUsersLinkOnTheWayInASharedFolderIsNotFollowed) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const fs::path secret = dir_ / "secret", shared = dir_ / "shared", ordinary = dir_ / "ordinary";
  ASSERT_NO_FATAL_FAILURE(makeSecretAndShared(secret, shared));
  fs::create_directory(ordinary);
  makeOwnedLink(secret, shared / "theirs", kAnother);
  makeOwnedLink(secret, shared / "roots", 0);
  makeOwnedLink(secret, ordinary / "theirs", kAnother);
  for (const fs::path& refused : {shared / "theirs" / "made", shared / "theirs" / "made" / "below"}) {
    SCOPED_TRACE(refused);
    errno = 0;
    EXPECT_FALSE(makeFolder(refused.string(), 0700));
    if (refused.filename() == "made") {
      EXPECT_EQ(errno, EACCES);
    }
    errno = 0;
    EXPECT_FALSE(makeFolders(refused.string(), 0700));
    EXPECT_EQ(errno, EACCES);
  }
  EXPECT_EQ(entries(secret), 0u);
  // A folder that is there already, reached only through that link, is no
  // folder made: the answer is the refusal, not yes.
  fs::create_directory(secret / "there");
  for (const fs::path& refused : {shared / "theirs", shared / "theirs" / "there", shared / "theirs" / "there/"}) {
    SCOPED_TRACE(refused);
    errno = 0;
    EXPECT_FALSE(makeFolders(refused.string(), 0700));
    EXPECT_EQ(errno, EACCES);
  }
  fs::remove(secret / "there");
  ASSERT_TRUE(makeFolder((shared / "roots" / "own").string(), 0700)) << std::strerror(errno);
  ASSERT_TRUE(makeFolders((ordinary / "theirs" / "x" / "y").string(), 0700)) << std::strerror(errno);
  EXPECT_TRUE(fs::is_directory(secret / "own"));
  EXPECT_TRUE(fs::is_directory(secret / "x" / "y"));
  EXPECT_EQ(entries(secret), 2u);
}

}  // namespace
