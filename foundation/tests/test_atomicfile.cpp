#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/fileseen.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/namingcalls.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/tests/temporarynames.h"
#include "foundation/tests/unreadfifo.h"
#include "foundation/wholefile.h"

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

// A private file's new contents are never readable by others on their way:
// the temporary beside it is its owner's alone until it takes the old mode.
TEST_F(ReplaceFileContents, APrivateFilesContentsAreNeverOpenToOthersWhileWritten) {
  chmod(target.c_str(), 0600);
  const std::string contents(64 << 20, 's');
  std::atomic<bool> done{false};
  std::atomic<size_t> seenCount{0};
  std::vector<mode_t> seen;  // the modes of the temporaries seen meanwhile
  std::thread watcher([&] {
    while (!done) {
      for (const auto& e : fs::directory_iterator(dir_)) {
        struct stat st {};
        if (e.path() != target && ::stat(e.path().c_str(), &st) == 0) {
          seen.push_back(st.st_mode & 0777);
          ++seenCount;
        }
      }
    }
  });
  // Written again until the watcher has seen a temporary, for a minute at most.
  bool replaced = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (replaced && seenCount == 0 && std::chrono::steady_clock::now() < deadline)
    replaced = replaceFileContents(target, contents.data(), contents.size());
  done = true;
  watcher.join();
  EXPECT_TRUE(replaced);
  EXPECT_FALSE(seen.empty()) << "no temporary was seen while the file was written";
  for (const mode_t m : seen) EXPECT_EQ(m & 077, 0u) << std::oct << m;
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A replace of the file as it was seen writes only while it is still that
// file: whatever another program did since (a save renamed over it, a cut, a
// write in place with its times put back, a removal, a file made where none
// was) leaves the file as that program left it, with ESTALE and no
// temporary; a change of mode alone is no change of what it holds, and the
// replace refuses it for its own reason. What the replace made is seen as
// its own by the next one.
TEST_F(ReplaceFileContents, ASeenFileIsReplacedOnlyWhileItIsTheOneSeen) {
  const struct {
    const char* what;
    bool there;  // a file at the name when it is seen
    void (*act)(const std::string& file);
  } changes[] = {
      {"nothing", true, [](const std::string&) {}},
      {"nothing, no file", false, [](const std::string&) {}},
      {"saved by renaming over", true,
       [](const std::string& file) {
         writeWhole(file + ".other", "other's");
         ASSERT_EQ(rename((file + ".other").c_str(), file.c_str()), 0);
       }},
      {"cut", true, [](const std::string& file) { ASSERT_EQ(truncate(file.c_str(), 1), 0); }},
      {"written in place", true,
       [](const std::string& file) {
         std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the clock's grain
         const int fd = open(file.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(write(fd, "OLD", 3), 3);
         close(fd);
       }},
      {"made read-only", true, [](const std::string& file) { ASSERT_EQ(chmod(file.c_str(), 0444), 0); }},
      {"removed", true, [](const std::string& file) { ASSERT_EQ(unlink(file.c_str()), 0); }},
      {"made", false, [](const std::string& file) { writeWhole(file, "made"); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    unlink(target.c_str());
    if (change.there) writeWhole(target, "old");
    FileSeen seen;
    ASSERT_TRUE(seeFile(target, seen));
    EXPECT_EQ(seen.exists, change.there);
    change.act(target);
    ASSERT_FALSE(HasFatalFailure());
    const bool unchanged = std::string(change.what).rfind("nothing", 0) == 0;
    const bool readOnly = std::string(change.what) == "made read-only";
    const bool left = access(target.c_str(), F_OK) == 0;
    const std::string before = left ? readWhole(target) : std::string();
    FileSeen written;
    errno = 0;
    EXPECT_EQ(replaceSeenFileContents(target, "mine", 4, seen, &written), unchanged);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), left || unchanged ? 1 : 0);
    if (!unchanged) {
      EXPECT_EQ(errno, readOnly ? EACCES : ESTALE);
      EXPECT_EQ(access(target.c_str(), F_OK) == 0, left);
      if (left) {
        EXPECT_EQ(readWhole(target), before);
      }
      continue;
    }
    EXPECT_EQ(readWhole(target), "mine");
    FileSeen now;
    ASSERT_TRUE(seeFile(target, now));
    EXPECT_EQ(now, written);
    EXPECT_TRUE(replaceSeenFileContents(target, "mine again", 10, written, &written));
    EXPECT_EQ(readWhole(target), "mine again");
  }
}

// A file seen as none is given its name only while the name holds nothing:
// another program making the file at the very moment the name is given
// (here, inside the naming call) keeps its file, and nothing of ours stays.
int linkPlain(int fromFolder, const char* from, int toFolder, const char* to) {
  return linkat(fromFolder, from, toFolder, to, 0);
}
int makeTheirsThenRename(int fromFolder, const char* from, int toFolder, const char* to) {
  const int fd = openat(toFolder, to, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) {
    EXPECT_EQ(write(fd, "theirs", 6), 6);
    close(fd);
  }
  return renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

TEST_F(ReplaceFileContents, AFileMadeAsTheNameIsGivenIsKept) {
  const NamingCalls racing{linkPlain, makeTheirsThenRename};
  unlink(target.c_str());
  FileSeen seen;
  ASSERT_TRUE(seeFile(target, seen));
  ASSERT_FALSE(seen.exists);
  setNamingCallsForTesting(&racing);
  errno = 0;
  const bool replaced = replaceSeenFileContents(target, "mine", 4, seen);
  const int error = errno;
  setNamingCallsForTesting(nullptr);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(error, ESTALE);
  EXPECT_EQ(readWhole(target), "theirs");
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

// The one rule of what may be replaced: a file read-only for everyone is left
// as it is, for root too, with EACCES; one its user may write is replaced and
// keeps its mode. Nothing is left beside it either way.
TEST_F(ReplaceFileContents, AFileReadOnlyForEveryoneIsLeftAsItIs) {
  const struct {
    mode_t mode;
    bool replaced;
  } cases[] = {{0444, false}, {0400, false}, {0000, false}, {0644, true}, {0600, true}, {0200, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode);
    writeWhole(target, "old");
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    EXPECT_EQ(mayReplaceFile(target), c.replaced);
    errno = 0;
    EXPECT_EQ(replaceFileContents(target, "new", 3), c.replaced);
    if (!c.replaced) {
      EXPECT_EQ(errno, EACCES);
    }
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    chmod(target.c_str(), 0600);
    EXPECT_EQ(readWhole(target), c.replaced ? "new" : "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
  EXPECT_TRUE(mayReplaceFile(path("missing")));
}

// Root replacing another user's file gives the new file that user and group
// and the whole mode, set-user-ID bit included.
TEST_F(ReplaceFileContents, AnotherUsersFileKeepsItsOwner) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(target.c_str(), 04640), 0);
  ASSERT_TRUE(replaceFileContents(target, "new", 3));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 04640u);
  EXPECT_EQ(readWhole(target), "new");
}

// An ordinary user, in a folder of its own: its files are replaced unless
// read-only, also one of a group the user is not in (what an administrator's
// chown leaves), which stays the user's, keeps its mode and takes the user's
// group, as the system allows no other; another user's file is never
// replaced, neither when the user may not write it nor when it may (its
// owner could not be kept).
TEST_F(ReplaceFileContents, AnOrdinaryUserReplacesOnlyItsOwnWritableFiles) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  const struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    int error;  // 0: replaced
  } cases[] = {
      {"own.bin", kNobody, kNobody, 0644, 0},
      {"ownlocked.bin", kNobody, kNobody, 0444, EACCES},
      {"rootgroup.xml", kNobody, 0, 0664, 0},
      {"rootgroupprivate.xml", kNobody, 0, 0600, 0},
      {"roots.bin", 0, 0, 0644, EACCES},
      {"rootswritable.bin", 0, 0, 0666, EPERM},
      {"rootsinusersgroup.bin", 0, kNobody, 0666, EPERM},
  };
  fs::remove(target);
  for (const Case& c : cases) {
    writeWhole(path(c.name), "old");
    ASSERT_EQ(chown(path(c.name).c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(path(c.name).c_str(), c.mode), 0);
  }
  const std::string failed = asNobody([&] {
    std::string out;
    for (const Case& c : cases) {
      errno = 0;
      const bool replaced = replaceFileContents(path(c.name), "new", 3);
      if (replaced != (c.error == 0) || (!replaced && errno != c.error))
        out += std::string(c.name) + ": " + (replaced ? "replaced" : std::strerror(errno)) + "\n";
    }
    return out;
  });
  EXPECT_EQ(failed, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct stat st {};
    ASSERT_EQ(stat(path(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.error == 0 ? kNobody : c.group);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(readWhole(path(c.name)), c.error == 0 ? "new" : "old");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 7);
}

// A write of a file removes the temporaries that ended processes of this
// machine left beside it (of that file or of another), and nothing else:
// not those of running processes, not other names, not an earlier
// version's names younger than a write could take.
TEST_F(ReplaceFileContents, TemporariesOfEndedProcessesAreRemoved) {
  forgetSweptFoldersForTesting();
  const pid_t ended = endedProcess();
  const std::string endedText = std::to_string(ended);
  const std::string longName(NAME_MAX, 'n');
  const std::string cutLong = temporaryOf(longName, ended);
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {temporaryOf("f.bin", ended), true},
      {cutLong.substr(cutLong.size() - NAME_MAX), true},
      {temporaryOf("f.bin.damaged", ended), true},
      {temporaryOf("g.bin", ended), true},
      {temporaryOf("f.bin", ::getpid()), false},
      {temporaryOf("f.bin", ::getppid()), false},
      {"f.bin.~" + endedText + ".0", false},
      {"f.bin.~0.0", false},
      {temporaryOf("f.bin", ended) + ".kept", false},
      {"f.bin.~" + endedText + ".x", false},
  };
  for (const auto& c : cases) writeWhole(path(c.name), "left");
  writeWhole(path(longName), "old");
  ASSERT_TRUE(replaceFileContents(target, "new", 3));
  ASSERT_TRUE(replaceFileContents(path(longName), "new", 3));
  for (const auto& c : cases) EXPECT_EQ(fs::exists(path(c.name)), !c.removed) << c.name;
  EXPECT_EQ(readWhole(target), "new");
  EXPECT_EQ(readWhole(path(longName)), "new");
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

// A link is the user's: setting it aside keeps the link and sets aside, by
// renaming, the file it names, beside that file, whatever its size; a write
// through the link then makes a new file there. A link to nothing, and what
// is not a file, are not set aside.
TEST_F(ReplaceFileContents, SettingALinkAsideKeepsTheLink) {
  fs::create_directory(dir_ / "real");
  const std::string real = path("real/list.kvt");
  writeWhole(real, "old");
  ASSERT_EQ(::truncate(real.c_str(), off_t{100} << 20), 0);  // beyond any copy
  const std::string link = path("link.ini");
  fs::create_symlink("real/list.kvt", link);
  EXPECT_EQ(setAsideBeside(link, ".damaged"), real + ".damaged");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::file_size(real + ".damaged"), std::uintmax_t{100} << 20);
  EXPECT_FALSE(fs::exists(link + ".damaged"));
  EXPECT_FALSE(fs::exists(real));
  ASSERT_TRUE(replaceFileContents(link, "new", 3));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readWhole(real), "new");

  fs::remove(real);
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

// Only a regular file, or a name that holds none, is replaced: a FIFO (one
// with a reader waiting on it too), a character device and a socket are
// refused as not a regular file and stay as they were; a folder is refused
// as one. Nothing is left beside them.
TEST_F(ReplaceFileContents, OnlyARegularFileIsReplaced) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::vector<std::string> others = {"fifo"};
  if (::geteuid() == 0) {
    // A node of its own: the system's devices are never written to.
    ASSERT_EQ(::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    others.push_back("null");
  }
  fs::create_directory(dir_ / "folder");
  for (const std::string& name : others) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(replaceFileContents(path(name), "new", 3));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(fileErrorText(errno), "not a regular file");
    std::string target;
    EXPECT_FALSE(mayReplaceTarget(path(name), target));
    // Through a link alike.
    fs::create_symlink(name, path(name + ".link"));
    EXPECT_FALSE(replaceFileContents(path(name + ".link"), "new", 3));
    EXPECT_EQ(fileErrorText(errno), "not a regular file");
    EXPECT_TRUE(fs::is_symlink(path(name + ".link")));
  }
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing reached the reader
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  if (others.size() > 1) {
    EXPECT_TRUE(fs::is_character_file(path("null")));
  }
  errno = 0;
  EXPECT_FALSE(replaceFileContents(path("folder"), "new", 3));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(fileErrorText(errno), "Is a directory");
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

// Every write goes through a link to the file it names and keeps the link,
// also a chain of links and a relative one in another folder; a link to
// nothing is written at the path it names; links that never end, and a
// link to nothing in a missing folder, are refused with the reason.
TEST_F(ReplaceFileContents, AWriteGoesThroughALink) {
  fs::create_directory(dir_ / "shared");
  writeWhole(path("shared/real.kvt"), "old");
  ASSERT_EQ(chmod(path("shared/real.kvt").c_str(), 0640), 0);
  fs::create_symlink("shared/real.kvt", path("one"));
  fs::create_symlink(path("one"), path("two"));
  fs::create_symlink("shared/later.kvt", path("dangling"));
  fs::create_symlink("missing/later.kvt", path("nowhere"));
  fs::create_symlink("loop.b", path("loop.a"));
  fs::create_symlink("loop.a", path("loop.b"));

  for (const char* link : {"one", "two"}) {
    SCOPED_TRACE(link);
    const std::string text = std::string("through ") + link;
    ASSERT_TRUE(replaceFileContents(path(link), text.data(), text.size()));
    EXPECT_TRUE(fs::is_symlink(path(link)));
    EXPECT_EQ(readWhole(path("shared/real.kvt")), text);
    struct stat st {};
    ASSERT_EQ(stat(path("shared/real.kvt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  std::string target;
  ASSERT_TRUE(writtenFile(path("two"), target));
  EXPECT_EQ(target, path("shared/real.kvt"));

  ASSERT_TRUE(replaceFileContents(path("dangling"), "new", 3));
  EXPECT_TRUE(fs::is_symlink(path("dangling")));
  EXPECT_EQ(readWhole(path("shared/later.kvt")), "new");

  errno = 0;
  EXPECT_FALSE(replaceFileContents(path("nowhere"), "new", 3));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(fs::is_symlink(path("nowhere")));
  errno = 0;
  EXPECT_FALSE(replaceFileContents(path("loop.a"), "new", 3));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(fs::is_symlink(path("loop.a")));
  EXPECT_TRUE(fs::is_symlink(path("loop.b")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "shared"), fs::directory_iterator()), 2);
}

// A link in a folder every user may write that keeps each entry to its owner
// (1777, as /tmp) is followed only when the writer or the folder's owner made
// it, as the system follows links there: root's write through a link that
// `nobody` made there, to root's private file or to a name not made yet in a
// root-only folder, is refused at whichever hop of a chain the link stands,
// by every way the door writes, and leaves the file as it was and makes
// nothing. The same link in an ordinary folder, and nobody's link in a
// sticky folder of nobody's own, are followed.
TEST_F(ReplaceFileContents, AnotherUsersLinkInAStickySharedFolderIsNotFollowed) {
  SKIP_UNLESS_ROOT();
  const fs::path secret = dir_ / "secret", shared = dir_ / "shared", ordinary = dir_ / "ordinary",
                 nobodys = dir_ / "nobodys";
  for (const fs::path& folder : {secret, shared, ordinary, nobodys}) fs::create_directory(folder);
  ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(nobodys.c_str(), 01777), 0);
  ASSERT_EQ(::chown(nobodys.c_str(), kNobody, kNobody), 0);
  const std::string shadow = (secret / "shadow").string();
  writeWhole(shadow, "root's own");
  ASSERT_EQ(::chmod(shadow.c_str(), 0600), 0);
  makeOwnedLink(shadow, shared / "planted.xml", kNobody);
  makeOwnedLink(secret / "new.xml", shared / "dangling.xml", kNobody);
  makeOwnedLink(shared / "planted.xml", shared / "chain.xml", 0);         // root's, then nobody's
  makeOwnedLink(shared / "dangling.xml", ordinary / "hop.xml", kNobody);  // followed, then not
  const std::string refused[] = {(shared / "planted.xml").string(), (shared / "dangling.xml").string(),
                                 (shared / "chain.xml").string(), (ordinary / "hop.xml").string()};
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    std::string target;
    errno = 0;
    EXPECT_FALSE(writtenFile(path, target));
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    EXPECT_FALSE(mayReplaceTarget(path, target));
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    EXPECT_FALSE(replaceFileContents(path, "planted", 7));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(fileErrorText(errno), "Permission denied");
    EXPECT_EQ(keepCopyBeside(path, ".damaged"), "");
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(setAsideBeside(path, ".damaged"), "");
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(fs::is_symlink(path));
  }
  EXPECT_EQ(readWhole(shadow), "root's own");
  EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 3);

  // Followed: root's own link in the shared folder, nobody's link in an
  // ordinary folder and in a sticky folder nobody owns.
  const fs::path followed[] = {shared / "roots.xml", ordinary / "nobodys.xml", nobodys / "nobodys.xml"};
  makeOwnedLink(shadow, followed[0], 0);
  makeOwnedLink(shadow, followed[1], kNobody);
  makeOwnedLink(shadow, followed[2], kNobody);
  for (const fs::path& path : followed) {
    SCOPED_TRACE(path);
    const std::string text = "through " + path.string();
    ASSERT_TRUE(replaceFileContents(path.string(), text.data(), text.size())) << std::strerror(errno);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readWhole(shadow), text);
  }
}

// An ordinary user in a shared sticky folder: a save through another user's
// link there (one that leads to the user's own start-up file) is refused and
// the file is left as it was, while the user's own link in the same folder,
// one of the folder's owner, and another user's link in an ordinary folder
// are written through.
TEST_F(ReplaceFileContents, AnOrdinaryUserIsNotLedByAnotherUsersLink) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const fs::path home = dir_ / "home", shared = dir_ / "shared", links = dir_ / "home" / "links";
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  for (const fs::path& folder : {home, shared, links}) fs::create_directory(folder);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  for (const fs::path& folder : {home, links}) ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
  const struct Case {
    fs::path link;
    uid_t owner;
    const char* file;  // in home
    bool followed;
  } cases[] = {
      {shared / "another.xml", kAnother, ".bashrc", false},
      {shared / "own.xml", kNobody, "own.xml", true},
      {shared / "roots.xml", 0, "roots.xml", true},
      {links / "another.xml", kAnother, "ordinary.xml", true},
  };
  for (const Case& c : cases) {
    const std::string file = (home / c.file).string();
    writeWhole(file, "mine");
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    fs::create_symlink(file, c.link);
    ASSERT_EQ(::lchown(c.link.c_str(), c.owner, c.owner), 0);
  }
  const std::string failed = asNobody([&] {
    std::string out;
    for (const Case& c : cases) {
      errno = 0;
      const bool written = replaceFileContents(c.link.string(), "saved", 5);
      if (written != c.followed || (!written && errno != EACCES))
        out += c.link.string() + ": " + (written ? "written" : std::strerror(errno)) + "\n";
    }
    return out;
  });
  EXPECT_EQ(failed, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(readWhole((home / c.file).string()), c.followed ? "saved" : "mine");
    EXPECT_TRUE(fs::is_symlink(c.link));
  }
}

// The system's rule for links in a shared folder holds at every step of a
// path, not only at its last part: another user's link in a folder every
// user may write that keeps each entry to its owner (1777, as /tmp) is not
// followed where it stands for a folder of the path, at the end of a chain
// that starts with the writer's own link, nor after a link the rule lets
// through, whether the path is whole or taken from the current folder, and
// whatever "." and ".." it holds; as root and as an ordinary user. Every
// way the door writes refuses it (EACCES, "Permission denied") and leaves
// the writer's file as it was and its folder without a new name. The links
// the rule follows (the writer's own, the shared folder's owner's, another
// user's link in an ordinary folder or in a sticky folder of its own) are
// written through. The system, where it is set to keep the rule
// (fs.protected_symlinks, read here, never changed), keeps it only for a
// link at the end of a path: a plain open of each path is refused there
// and nowhere else; where it is not set, nowhere.
TEST_F(ReplaceFileContents, ALinkAtAnyStepOfAPathIsFollowedOnlyByTheSystemsRule) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const struct Case {
    const char* path;  // from the writer's folder
    bool written;      // through to home/vdir/f.xml
    bool lastPart = false;  // the link refused stands at the end of the path
  } cases[] = {
      {"shared/a_file", false, true},               // the last part
      {"shared/a_dir/f.xml", false},                // a folder of the path
      {"shared/a_dir/new.xml", false},              // ... to a name not made yet
      {"shared/a_rel/f.xml", false},                // ... a link to a path from its own folder
      {"shared/r_chain/f.xml", false},              // the writer's link to another user's, as a folder
      {"shared/r_last", false},                     // the writer's last part through another user's folder link
      {"home/links/hop/f.xml", false},              // a link the rule follows, then one it does not
      {"shared/a_dir/../vdir/f.xml", false},        // ".." after another user's link
      {"home/.././shared//a_dir/f.xml", false},     // ".", ".." and "//" before it
      {"shared/r_dir/f.xml", true},                 // the writer's own link, as a folder
      {"shared/o_dir/f.xml", true},                 // the shared folder's owner's link
      {"shared/adir/inner/f.xml", true},            // another user's link in an ordinary folder of its own
      {"a_sticky/s/f.xml", true},                   // another user's link in a sticky folder of its own
      {"home/links/ahop/f.xml", true},              // another user's link in the writer's folder
      {"shared/r_dir/../vdir/f.xml", true},         // ".." after the writer's own link
      {"shared/../home/vdir/f.xml", true},
  };
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int systemRule = 0;
  setting >> systemRule;
  // Each case in the folder `run`, whole and from there; what failed.
  const auto tryEvery = [&](const fs::path& run) {
    std::string out;
    const fs::path file = run / "home/vdir/f.xml";
    const auto fail = [&](const std::string& path, const std::string& what) { out += path + ": " + what + "\n"; };
    if (::chdir(run.c_str()) != 0) return std::string("cannot go to the folder\n");
    for (const Case& c : cases)
      for (const std::string& path : {std::string(c.path), (run / c.path).string()}) {
        writeWhole(file.string(), "mine");
        // Whether an answer is the case's: done, or refused for the link.
        const auto wrong = [&](bool done) { return done != c.written || (!done && errno != EACCES); };
        std::string target;
        errno = 0;
        const bool walked = writtenFile(path, target);
        if (wrong(walked)) fail(path, "writtenFile: " + std::string(std::strerror(errno)));
        if (walked && fs::absolute(target).lexically_normal() != file) fail(path, "the target " + target);
        errno = 0;
        if (wrong(mayWriteTarget(path, target))) fail(path, "mayWriteTarget");
        errno = 0;
        if (wrong(mayReplaceTarget(path, target))) fail(path, "mayReplaceTarget");
        errno = 0;
        if (wrong(replaceFileContents(path, "saved", 5)) || (!c.written && fileErrorText(errno) != "Permission denied"))
          fail(path, "replaceFileContents: " + std::string(std::strerror(errno)));
        errno = 0;
        const int fd = openFileToWrite(path);
        if (wrong(fd >= 0)) fail(path, "openFileToWrite");
        if (fd >= 0 && (::write(fd, "+", 1) != 1 || ::close(fd) != 0)) fail(path, "appending");
        const std::string suffix = "/f.xml", made = path.substr(0, path.size() - suffix.size()) + "/made.xml";
        if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
          errno = 0;
          if (wrong(createFileWithContents(made, "made", 4)))
            fail(made, "createFileWithContents: " + std::string(std::strerror(errno)));
          fs::remove(run / "home/vdir/made.xml");
        }
        if (!c.written) {
          if (!keepCopyBeside(path, ".kept").empty() || errno != EACCES) fail(path, "keepCopyBeside");
          if (!setAsideBeside(path, ".aside").empty() || errno != EACCES) fail(path, "setAsideBeside");
        }
        if (readWhole(file.string()) != (c.written ? "saved+" : "mine")) fail(path, "holds " + readWhole(file.string()));
        if (std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()) != 1)
          fail(path, "a new name beside the file");
        errno = 0;
        const int plain = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if ((plain < 0 && errno == EACCES) != (systemRule == 1 && c.lastPart))
          fail(path, "the system's own walk differs from its setting " + std::to_string(systemRule));
        if (plain >= 0) ::close(plain);
      }
    return out;
  };
  // The folders for a writer and another user: the writer's file and its
  // links, root's sticky shared folder with links of all three, another
  // user's ordinary folder and sticky folder.
  const auto plant = [&](const fs::path& run, uid_t writer, uid_t another) {
    makeOwnedFolder(run, 0, 0755);
    makeOwnedFolder(run / "home", writer, 0755);
    makeOwnedFolder(run / "home/vdir", writer, 0755);
    makeOwnedFolder(run / "home/links", writer, 0755);
    makeOwnedFolder(run / "shared", 0, 01777);
    makeOwnedFolder(run / "shared/adir", another, 0755);
    makeOwnedFolder(run / "a_sticky", another, 01777);
    const std::string vdir = (run / "home/vdir").string();
    writeWhole(vdir + "/f.xml", "mine");
    ASSERT_EQ(::chown((vdir + "/f.xml").c_str(), writer, writer), 0);
    makeOwnedLink(vdir + "/f.xml", run / "shared/a_file", another);
    makeOwnedLink(vdir, run / "shared/a_dir", another);
    makeOwnedLink("../home/vdir", run / "shared/a_rel", another);
    makeOwnedLink("a_dir", run / "shared/r_chain", writer);
    makeOwnedLink("a_dir/f.xml", run / "shared/r_last", writer);
    makeOwnedLink(vdir, run / "shared/r_dir", writer);
    makeOwnedLink(vdir, run / "shared/o_dir", 0);
    makeOwnedLink(vdir, run / "shared/adir/inner", another);
    makeOwnedLink(vdir, run / "a_sticky/s", another);
    makeOwnedLink("../../shared/a_dir", run / "home/links/hop", another);
    makeOwnedLink(vdir, run / "home/links/ahop", another);
  };
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const int back = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(back, 0);
  plant(dir_ / "root", 0, kNobody);
  EXPECT_EQ(tryEvery(dir_ / "root"), "");
  plant(dir_ / "nobody", kNobody, kAnother);
  EXPECT_EQ(asNobody([&] { return tryEvery(dir_ / "nobody"); }), "");
  ASSERT_EQ(::fchdir(back), 0);
  ::close(back);
  RecordProperty("fs.protected_symlinks", systemRule);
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

namespace {

class OpenFileToWrite : public TempFolderTest {
 protected:
  // Writes `bytes` through the door; errno when it refused, 0 when written.
  static int writeThrough(const std::string& file, const WriteOpening& how, const std::string& bytes,
                          OpenedToWrite* opened = nullptr) {
    errno = 0;
    const int fd = openFileToWrite(file, how, opened);
    if (fd < 0) return errno ? errno : -1;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return written ? 0 : -1;
  }
};

// Appending, starting anew and writing in place reach only a regular file or
// a name that holds none, through links to the file they name; what is
// refused (a FIFO no program reads, at once; a folder, a device, a file
// read-only for everyone, root's too; a missing file where none may be
// made) is left as it was.
TEST_F(OpenFileToWrite, WritesOnlyARegularFileThroughItsLinks) {
  fs::create_directory(dir_ / "real");
  fs::create_directory(dir_ / "folder");
  writeWhole(path("real/file"), "old");
  fs::create_symlink("real/file", path("link"));
  fs::create_symlink("real/later", path("dangling"));
  writeWhole(path("locked"), "old");
  ASSERT_EQ(chmod(path("locked").c_str(), 0444), 0);
  UnreadFifo fifo(path("fifo"));
  fs::create_symlink("fifo", path("fifo.link"));
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  const WriteOpening append{}, anew{WriteStart::anew}, inPlace{WriteStart::inPlace};
  const WriteOpening existing{WriteStart::append, false};
  const struct Case {
    const char* name;
    WriteOpening how;
    int error;
    const char* file;  // where the bytes went, and what it then holds
    const char* holds;
  } cases[] = {
      {"new", append, 0, "new", "ab"},
      {"real/file", append, 0, "real/file", "oldab"},
      {"link", append, 0, "real/file", "oldabab"},
      {"link", inPlace, 0, "real/file", "abdabab"},
      {"link", anew, 0, "real/file", "ab"},
      {"dangling", anew, 0, "real/later", "ab"},
      {"missing", existing, ENOENT, nullptr, nullptr},
      {"fifo", append, EINVAL, nullptr, nullptr},
      {"fifo.link", anew, EINVAL, nullptr, nullptr},
      {"folder", append, EISDIR, nullptr, nullptr},
      {"locked", append, EACCES, "locked", "old"},
      {"null", anew, EINVAL, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "null" && ::geteuid() != 0) continue;
    SCOPED_TRACE(c.name);
    std::string target;
    // The check alone knows nothing of whether a missing file may be made.
    EXPECT_EQ(mayWriteTarget(path(c.name), target), c.error == 0 || c.error == ENOENT);
    EXPECT_EQ(writeThrough(path(c.name), c.how, "ab"), c.error) << std::strerror(c.error);
    if (c.file) {
      EXPECT_EQ(readWhole(path(c.file)), c.holds);
    }
  }
  EXPECT_FALSE(fifo.writerWaited());
  EXPECT_TRUE(fs::is_symlink(path("link")));
  EXPECT_TRUE(fs::is_symlink(path("dangling")));
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  EXPECT_FALSE(fs::exists(path("missing")));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  EXPECT_EQ(fileErrorText(EINVAL), "not a regular file");
}

// An ordinary user writes its own files in place and makes new ones, but
// never another user's, not even one open to everyone; root writes another
// user's file and leaves it that user's.
TEST_F(OpenFileToWrite, AnotherUsersFileIsWrittenByRootAlone) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  const struct Case {
    const char* name;
    uid_t owner;
    int error;
  } cases[] = {{"own.log", kNobody, 0}, {"roots.log", 0, EPERM}, {"new.log", 0, 0}};
  for (const Case& c : cases) {
    if (std::string(c.name) == "new.log") continue;
    writeWhole(path(c.name), "old");
    ASSERT_EQ(chown(path(c.name).c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(path(c.name).c_str(), 0666), 0);
  }
  const std::string failed = asNobody([&] {
    std::string out;
    for (const Case& c : cases)
      for (const WriteStart start : {WriteStart::append, WriteStart::anew}) {
        const int error = writeThrough(path(c.name), {start}, "new");
        std::string target;
        if (error != c.error || mayWriteTarget(path(c.name), target) != (c.error == 0))
          out += std::string(c.name) + ": " + std::strerror(error) + "\n";
      }
    return out;
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(readWhole(path("roots.log")), "old");
  EXPECT_EQ(readWhole(path("own.log")), "new");
  EXPECT_EQ(readWhole(path("new.log")), "new");
  ASSERT_EQ(chown(path("roots.log").c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(writeThrough(path("roots.log"), {}, "+root"), 0);
  struct stat st {};
  ASSERT_EQ(stat(path("roots.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(readWhole(path("roots.log")), "old+root");
}

// What an opening made and left empty goes again; a file it did not make,
// one written to, or another file now at that name stays.
TEST_F(OpenFileToWrite, OnlyAFileTheOpeningMadeAndLeftEmptyIsRemoved) {
  writeWhole(path("kept"), "");
  const struct Case {
    const char* name;
    const char* bytes;
    bool replacedMeanwhile;
    bool removed;
  } cases[] = {
      {"made", "", false, true}, {"kept", "", false, false}, {"written", "x", false, false}, {"other", "", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedToWrite opened;
    ASSERT_EQ(writeThrough(path(c.name), {}, c.bytes, &opened), 0);
    EXPECT_EQ(opened.created, std::string(c.name) != "kept");
    EXPECT_EQ(opened.target, path(c.name));
    if (c.replacedMeanwhile) {
      // Made while the first still stands: another file, whatever numbers the system reuses.
      writeWhole(path(c.name) + ".new", "");
      fs::rename(path(c.name) + ".new", path(c.name));
    }
    EXPECT_EQ(removeIfCreatedEmpty(opened), c.removed);
    EXPECT_EQ(fs::exists(path(c.name)), !c.removed);
  }
}

}  // namespace

namespace {

// The rule of shared folders (atomicfile.h) over its whole table: the
// owner of what stands at the name (the writer, the folder's owner, another
// user, root) x the folder it stands in (the writer's own, one every user
// may write that keeps each entry to its owner, one only its group may
// write that keeps each entry to its owner, one every user may write that
// does not) x what stands there (nothing, a regular file, a FIFO, a
// link to a file of the writer's own, a link to nothing, a link to another
// user's file), for a write in place, a replace and an opening of a file
// the program derives from one the user named, which no link at its name
// leads anywhere; as root and as an ordinary user.
class SharedFolderRule : public TempFolderTest {
 protected:
  enum class Role { writer, folderOwner, another, root };
  enum class Folder { own, sticky, stickyGroup, ordinary };
  enum class Kind { none, regular, fifo, link, dangling, theirsLink };
  enum class Opening { inPlace, replace, derived };

  static constexpr uid_t kFolderOwner = 23456;
  static constexpr uid_t kAnother = 12345;

  struct Case {
    Folder folder;
    Role owner;
    Kind kind;
    Opening opening;
    std::string name;  // in the case's folder, and of the link's target in `targets`
  };

  static uid_t uidOf(Role role, uid_t writer, Folder folder) {
    switch (role) {
      case Role::writer: return writer;
      case Role::folderOwner: return folder == Folder::own ? writer : kFolderOwner;
      case Role::another: return kAnother;
      case Role::root: return 0;
    }
    return writer;
  }

  // What the rule says of a case, stated apart from the door: 0 when the
  // write goes ahead, else the errno of the refusal.
  static int ruleSays(const Case& c, uid_t writer) {
    if (c.kind == Kind::none) return 0;
    if (c.kind == Kind::fifo) return EINVAL;  // never opened to write, whoever owns it
    const bool link = c.kind == Kind::link || c.kind == Kind::dangling || c.kind == Kind::theirsLink;
    // A derived file is never opened through a link at its name, in any folder.
    if (link && c.opening == Opening::derived) return ELOOP;
    const uid_t owner = uidOf(c.owner, writer, c.folder);
    const uid_t folderOwner = uidOf(Role::folderOwner, writer, c.folder);
    // Another user's, not the folder owner's, in a folder that keeps each
    // entry to its owner: a link is not followed where every user may
    // write the folder, a file not written where others (its group too) may.
    const bool another = owner != writer && owner != folderOwner;
    const bool sticky = c.folder == Folder::sticky || c.folder == Folder::stickyGroup;
    if (link && another && c.folder == Folder::sticky) return EACCES;
    // A link followed leads to the writer's own file, to a name not made
    // yet in the writer's folder, or to another user's file there.
    if (c.kind == Kind::link || c.kind == Kind::dangling) return 0;
    if (c.kind == Kind::theirsLink) return writer == 0 ? 0 : EPERM;
    if (owner == writer) return 0;
    if (writer != 0) return EPERM;  // an ordinary account: no other user's file, as before
    if (another && sticky) return EACCES;
    if (c.opening == Opening::derived) return EPERM;
    return 0;
  }

  static const char* nameOf(Folder f) {
    switch (f) {
      case Folder::own: return "own";
      case Folder::sticky: return "sticky";
      case Folder::stickyGroup: return "stickygroup";
      case Folder::ordinary: return "ordinary";
    }
    return "";
  }

  // Every case, its name telling it.
  static std::vector<Case> table() {
    std::vector<Case> cases;
    const char* roles[] = {"writer", "folderowner", "another", "root"};
    const char* kinds[] = {"none", "regular", "fifo", "link", "dangling", "theirslink"};
    const char* openings[] = {"inplace", "replace", "derived"};
    for (const Folder folder : {Folder::own, Folder::sticky, Folder::stickyGroup, Folder::ordinary})
      for (int role = 0; role < 4; ++role)
        for (int kind = 0; kind < 6; ++kind)
          for (int opening = 0; opening < 3; ++opening) {
            if (kind == 0 && role > 0) continue;  // nothing there: no owner
            cases.push_back({folder, static_cast<Role>(role), static_cast<Kind>(kind), static_cast<Opening>(opening),
                             std::string(nameOf(folder)) + "-" + roles[role] + "-" + kinds[kind] + "-" +
                                 openings[opening]});
          }
    return cases;
  }

  // The folders and what stands in them for the writer `writer`, under `run`.
  void plant(const fs::path& run, uid_t writer) {
    makeOwnedFolder(run, writer, 0755);
    makeOwnedFolder(run / "targets", writer, 0755);
    makeOwnedFolder(run / "own", writer, 0755);
    makeOwnedFolder(run / "sticky", kFolderOwner, 01777);
    makeOwnedFolder(run / "stickygroup", kFolderOwner, 01770);
    ASSERT_EQ(::chown((run / "stickygroup").c_str(), kFolderOwner, kNobody), 0);  // nobody's group may write it
    makeOwnedFolder(run / "ordinary", kFolderOwner, 0777);
    for (const Case& c : table()) {
      const fs::path at = run / nameOf(c.folder) / c.name;
      const uid_t owner = uidOf(c.owner, writer, c.folder);
      if (c.kind == Kind::regular) writeWhole(at.string(), "planted");
      if (c.kind == Kind::fifo) {
        ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
      }
      if (c.kind == Kind::link || c.kind == Kind::dangling || c.kind == Kind::theirsLink) {
        const fs::path target = run / "targets" / c.name;
        if (c.kind != Kind::dangling) {
          writeWhole(target.string(), c.kind == Kind::link ? "mine" : "theirs");
          const uid_t targetOwner = c.kind == Kind::link ? writer : kAnother;
          ASSERT_EQ(::chown(target.c_str(), targetOwner, targetOwner), 0);
          ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        }
        makeOwnedLink(target, at, owner);
      }
      if (c.kind == Kind::regular || c.kind == Kind::fifo) {
        ASSERT_EQ(::chown(at.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(at.c_str(), 0666), 0);
      }
    }
  }

  // Each case written by the door: what differs from the rule.
  static std::string writeEvery(const fs::path& run, uid_t writer) {
    std::string out;
    for (const Case& c : table()) {
      const std::string at = (run / nameOf(c.folder) / c.name).string();
      errno = 0;
      bool done = false;
      if (c.opening == Opening::replace) {
        done = replaceFileContents(at, "replaced", 8);
      } else {
        WriteOpening how;
        how.derived = c.opening == Opening::derived;
        const int fd = openFileToWrite(at, how);
        done = fd >= 0 && ::write(fd, "+", 1) == 1;
        if (fd >= 0) ::close(fd);
      }
      const int got = done ? 0 : errno;
      if (got != ruleSays(c, writer))
        out += c.name + ": " + (done ? std::string("written") : std::strerror(got)) + ", the rule says " +
               (ruleSays(c, writer) == 0 ? std::string("written") : std::strerror(ruleSays(c, writer))) + "\n";
    }
    return out;
  }

  // What each case left: the file written where the rule lets it be, and
  // everything else as it was planted.
  void checkLeft(const fs::path& run, uid_t writer) {
    for (const Case& c : table()) {
      SCOPED_TRACE(c.name);
      const fs::path at = run / nameOf(c.folder) / c.name;
      const bool written = ruleSays(c, writer) == 0;
      const std::string wrote = c.opening == Opening::replace ? "replaced" : "+";
      switch (c.kind) {
        case Kind::none:
          EXPECT_EQ(readWhole(at.string()), wrote);
          break;
        case Kind::regular:
          EXPECT_EQ(readWhole(at.string()), written ? (c.opening == Opening::replace ? wrote : "planted" + wrote)
                                                    : std::string("planted"));
          break;
        case Kind::fifo:
          EXPECT_TRUE(fs::is_fifo(at));
          break;
        case Kind::link:
        case Kind::theirsLink: {
          EXPECT_TRUE(fs::is_symlink(at));
          const std::string planted = c.kind == Kind::link ? "mine" : "theirs";
          EXPECT_EQ(readWhole((run / "targets" / c.name).string()),
                    written ? (c.opening == Opening::replace ? wrote : planted + wrote) : planted);
          break;
        }
        case Kind::dangling:
          // No file is made where the link points unless the write goes ahead.
          EXPECT_TRUE(fs::is_symlink(at));
          EXPECT_EQ(fs::exists(run / "targets" / c.name), written);
          if (written) {
            EXPECT_EQ(readWhole((run / "targets" / c.name).string()), wrote);
          }
          break;
      }
    }
    // Nothing else was made: no temporary left, no name taken.
    for (const char* folder : {"own", "sticky", "stickygroup", "ordinary"}) {
      size_t expected = 0;
      for (const Case& c : table()) expected += std::string(nameOf(c.folder)) == folder;
      EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(run / folder), fs::directory_iterator())),
                expected)
          << folder;
    }
  }
};

TEST_F(SharedFolderRule, HoldsOverOwnersFoldersAndWhatStandsThere) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  plant(dir_ / "root", 0);
  EXPECT_EQ(writeEvery(dir_ / "root", 0), "");
  checkLeft(dir_ / "root", 0);
  plant(dir_ / "nobody", kNobody);
  EXPECT_EQ(asNobody([&] { return writeEvery(dir_ / "nobody", kNobody); }), "");
  checkLeft(dir_ / "nobody", kNobody);

  // Where the system keeps the rule for regular files itself, a plain open
  // that may create is refused exactly where the door refuses root's write
  // (its first setting keeps it in folders every user may write alone).
  std::ifstream setting("/proc/sys/fs/protected_regular");
  int systemRule = 0;
  setting >> systemRule;
  RecordProperty("fs.protected_regular", systemRule);
  if (systemRule == 0) return;
  for (const Case& c : table()) {
    if (c.kind != Kind::regular || c.opening != Opening::inPlace) continue;
    if (systemRule == 1 && c.folder == Folder::stickyGroup) continue;
    SCOPED_TRACE(c.name);
    const std::string at = (dir_ / "root" / nameOf(c.folder) / c.name).string();
    errno = 0;
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    EXPECT_EQ(fd < 0 && errno == EACCES, ruleSays(c, 0) == EACCES);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace

namespace {

// The program's own new files are made from the folder the door's walk
// reached: through another user's link to a folder, in a shared sticky
// folder, neither the printer's or a rebuild's temporary nor a script's
// result is made, and nothing is left in the folder the link names; in the
// writer's own folder they are made new, never over a name that holds
// anything.
class ProgramsOwnFiles : public TempFolderTest {};

TEST_F(ProgramsOwnFiles, AreMadeOnlyWhereTheDoorWrites) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const fs::path secret = dir_ / "secret", shared = dir_ / "shared", mine = dir_ / "mine";
  ASSERT_NO_FATAL_FAILURE(makeSecretAndShared(secret, shared));
  fs::create_directory(mine);
  writeWhole((secret / "f.pdf").string(), "root's");
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(secret, shared / "theirs", kAnother));

  std::string made;
  errno = 0;
  EXPECT_EQ(createTemporaryToWrite((shared / "theirs" / "f.pdf").string(), made, 0600, "pdf"), -1);
  EXPECT_EQ(errno, EACCES);
  errno = 0;
  EXPECT_FALSE(createNewFileIn((shared / "theirs").string(), "out", "result", 6, made));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(made, "");
  errno = 0;
  EXPECT_FALSE(createNewFileIn((shared / "theirs" / "deeper").string(), "out", "result", 6, made));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator()), 1);
  EXPECT_EQ(readWhole((secret / "f.pdf").string()), "root's");

  // In the writer's own folder: a temporary of the one name form beside
  // the file, and a result file "out" + six letters and digits, mode 0600,
  // holding the bytes whole; each time a new one.
  const int fd = createTemporaryToWrite((mine / "f.pdf").string(), made, 0600, "pdf");
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ::close(fd);
  EXPECT_EQ(fs::path(made).parent_path(), mine);
  EXPECT_TRUE(parseTemporaryName(fs::path(made).filename().string()).has_value()) << made;
  EXPECT_TRUE(removeOwnFile(made));
  std::string first, second;
  ASSERT_TRUE(createNewFileIn(mine.string(), "out", "result", 6, first)) << std::strerror(errno);
  ASSERT_TRUE(createNewFileIn(mine.string() + "/", "out", "", 0, second)) << std::strerror(errno);
  EXPECT_NE(first, second);
  for (const std::string& file : {first, second}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(fs::path(file).parent_path(), mine);
    const std::string name = fs::path(file).filename().string();
    EXPECT_EQ(name.size(), 9u);
    EXPECT_EQ(name.rfind("out", 0), 0u);
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 3),
              std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  EXPECT_EQ(readWhole(first), "result");
  EXPECT_EQ(readWhole(second), "");
  // A FIFO where the temporary's file stands: refused, nothing made.
  ASSERT_EQ(::mkfifo((mine / "pipe").c_str(), 0600), 0);
  errno = 0;
  EXPECT_EQ(createTemporaryToWrite((mine / "pipe").string(), made, 0600), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(std::distance(fs::directory_iterator(mine), fs::directory_iterator()), 3);
}

// A new file of the program's own is made only in a folder named: an
// empty name names no folder (ENOENT), and nothing is made, at the root
// folder neither.
TEST_F(ProgramsOwnFiles, ANewFileIsMadeOnlyInAFolderNamed) {
  std::string made = "left from before";
  errno = 0;
  EXPECT_FALSE(createNewFileIn("", "korvanta-r1-out", "result", 6, made));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(made, "");
}

// removeOwnFile removes only the writer's own file, never through a link
// the door does not follow and never what the link names.
TEST_F(ProgramsOwnFiles, OnlyTheWritersOwnFileIsRemoved) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  writeWhole(path("own"), "own");
  writeWhole(path("theirs"), "theirs");
  ASSERT_EQ(::chown(path("theirs").c_str(), kAnother, kAnother), 0);
  fs::create_symlink(path("own"), path("link"));
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(dir_, shared / "planted", kAnother));
  fs::create_directory(dir_ / "folder");
  const struct {
    std::string path;
    int why;  // 0: removed
  } cases[] = {
      {path("theirs"), EPERM},       {(shared / "planted" / "own").string(), EACCES}, {path("folder"), EISDIR},
      {path("folder") + "/", EISDIR}, {path("missing"), ENOENT},                       {path("link"), 0},
      {path("own"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    EXPECT_EQ(removeOwnFile(c.path), c.why == 0);
    if (c.why != 0) {
      EXPECT_EQ(errno, c.why);
    }
  }
  EXPECT_EQ(readWhole(path("theirs")), "theirs");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_FALSE(fs::exists(path("own")));
}

// Every door of a file the program derives from one the user named, each
// writing (or checking) `p`; `derived` false for the door of a file the
// user named, to compare; `inPlace` for one that writes or checks the file
// where it stands.
struct DerivedDoor {
  const char* name;
  std::function<bool(const std::string&)> write;
  bool derived;
  bool inPlace;
};
std::vector<DerivedDoor> derivedDoors() {
  return {
      {"opened anew", [](const std::string& p) {
         WriteOpening how;
         how.start = WriteStart::anew;
         how.derived = true;
         const int fd = openFileToWrite(p, how);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       }, true, true},
      {"opened in place to read too", [](const std::string& p) {
         WriteOpening how;
         how.start = WriteStart::inPlace;
         how.alsoRead = true;
         how.derived = true;
         const int fd = openFileToWrite(p, how);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       }, true, true},
      {"replaced", [](const std::string& p) { return replaceDerivedFileContents(p, "new", 3); }, true, false},
      {"checked", [](const std::string& p) {
         std::string target;
         return mayWriteTarget(p, target, true);
       }, true, true},
      {"a temporary beside it", [](const std::string& p) {
         std::string made;
         const int fd = createTemporaryToWrite(p, made, 0600, nullptr, true);
         if (fd < 0) return false;
         ::close(fd);
         return removeOwnFile(made);
       }, true, false},
      {"named by the user, replaced", [](const std::string& p) { return replaceFileContents(p, "new", 3); }, false,
       false},
  };
}

// A file the program derives from one the user named, written or read
// where it stands, is the writer's own only while it has one name: a hard
// link (which another user may make to a file of the writer's they may
// read and write, or to any file where the system lets them) is not. Every
// such door refuses it (EMLINK, whose reason names the hard link) and
// leaves the bytes under the other name as they were; the same file with
// one name is taken. Where a new file is renamed over the derived file's
// name (its replace, and the temporary made for it), the other name keeps
// the old bytes, and a second name is no fault (a hard-link backup of the
// folder, say). A file the user named is written with its second name, as
// before.
TEST_F(ProgramsOwnFiles, ADerivedFileWithASecondNameIsNotTheWritersOwn) {
  const std::vector<DerivedDoor> doors = derivedDoors();
  int n = 0;
  for (const DerivedDoor& door : doors)
    for (const bool secondName : {false, true}) {
      SCOPED_TRACE(std::string(door.name) + (secondName ? ", a second name" : ", one name"));
      const std::string file = path("journal" + std::to_string(++n)), notes = path("notes" + std::to_string(n));
      writeWhole(file, "the writer's notes");
      if (secondName) {
        ASSERT_EQ(::link(file.c_str(), notes.c_str()), 0);
      }
      errno = 0;
      const bool written = door.write(file);
      const int why = errno;
      const bool refused = secondName && door.derived && door.inPlace;
      EXPECT_EQ(written, !refused);
      if (refused) {
        EXPECT_EQ(why, EMLINK);
        EXPECT_EQ(readWhole(file), "the writer's notes");
      }
      // The other name keeps the old bytes, whether the file was refused or
      // a new one took its name.
      if (secondName) {
        EXPECT_EQ(readWhole(notes), "the writer's notes");
      }
      if (written && std::string(door.name).find("replaced") != std::string::npos) {
        EXPECT_EQ(readWhole(file), "new");
      }
    }
  EXPECT_EQ(fileErrorText(EMLINK), kMoreThanOneName);
  // A copy kept beside a file is no copy of the same bytes under a second name.
  writeWhole(path("list.kvt"), "damaged bytes");
  writeWhole(path("elsewhere"), "damaged bytes");
  ASSERT_EQ(::link(path("elsewhere").c_str(), path("list.kvt.damaged").c_str()), 0);
  EXPECT_EQ(keepCopyBeside(path("list.kvt"), ".damaged"), path("list.kvt.damaged.2"));
}

// A hard link at a derived file's name whose other name is another user's:
// to that user's file (one every user may write), or to a file of the
// writer's whose other name stands in that user's folder (the kernel lets
// a user link a file it may read and write, and any file where
// fs.protected_hardlinks is 0; the test makes the links as root). Another
// user's file is never written or replaced, and a second name is refused
// wherever the file is written or read where it stands; a replace of the
// writer's own file puts a new file at its name and leaves their name
// with the old bytes. Root and an ordinary account are refused alike, the
// hard link named as such where it is the refusal.
TEST_F(ProgramsOwnFiles, AHardLinkToAnotherUsersNameIsRefusedAlikeForRootAndAnOrdinaryAccount) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const std::vector<DerivedDoor> doors = derivedDoors();
  for (const uid_t writer : {uid_t{0}, kNobody}) {
    const fs::path run = dir_ / (writer == 0 ? "root" : "nobody"), theirs = run / "theirs";
    makeOwnedFolder(run, writer, 0755);
    makeOwnedFolder(theirs, kAnother, 0755);
    makeOwnedFile(theirs / "notes", "their notes", kAnother, 0666);
    struct Case {
      std::string at, other, door;
      bool theirFile;  // the file is theirs; else the writer's, their name beside it
      int refusal;     // 0: written
    };
    std::vector<Case> cases;
    for (const DerivedDoor& door : doors) {
      if (!door.derived) continue;
      const std::string name = std::to_string(cases.size());
      Case toTheirs{(run / ("journal" + name)).string(), (theirs / "notes").string(), door.name, true,
                    door.inPlace ? EMLINK : EPERM};
      ASSERT_EQ(::link(toTheirs.other.c_str(), toTheirs.at.c_str()), 0);
      cases.push_back(toTheirs);
      Case mine{(run / ("mine" + name)).string(), (theirs / ("copy" + name)).string(), door.name, false,
                door.inPlace ? EMLINK : 0};
      makeOwnedFile(mine.at, "the writer's notes", writer, 0644);
      ASSERT_EQ(::link(mine.at.c_str(), mine.other.c_str()), 0);
      cases.push_back(mine);
    }
    const auto writeEach = [&] {
      std::string out;
      for (const Case& c : cases)
        for (const DerivedDoor& door : doors) {
          if (door.name != c.door) continue;
          errno = 0;
          const bool written = door.write(c.at);
          const int why = errno;
          if (written != (c.refusal == 0) || (!written && why != c.refusal))
            out += c.at + " (" + c.door + "): " + (written ? "written" : fileErrorText(why)) + "\n";
        }
      return out;
    };
    EXPECT_EQ(writer == 0 ? writeEach() : asNobody(writeEach), "") << (writer == 0 ? "root" : "nobody");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.at + " (" + c.door + ")");
      EXPECT_EQ(readWhole(c.other), c.theirFile ? "their notes" : "the writer's notes");
      struct stat st {};
      ASSERT_EQ(::stat(c.other.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, c.theirFile ? kAnother : writer);
      const bool replaced = c.refusal == 0 && std::string(c.door) == "replaced";
      EXPECT_EQ(readWhole(c.at), replaced ? "new" : c.theirFile ? "their notes" : "the writer's notes");
    }
  }
}

// A copy kept beside a file takes a name of its own: another user's file
// of the copy's name, even holding the same bytes, is passed over and left
// as it was, in a shared sticky folder and in an ordinary one alike.
TEST_F(ProgramsOwnFiles, AKeptCopyIsNeverAnotherUsersFile) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  for (const mode_t mode : {mode_t{01777}, mode_t{0755}}) {
    const fs::path folder = dir_ / (mode == 01777 ? "shared" : "ordinary");
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    const std::string file = (folder / "list.kvt").string();
    writeWhole(file, "damaged bytes");
    writeWhole(file + ".damaged", "damaged bytes");
    ASSERT_EQ(::chown((file + ".damaged").c_str(), kAnother, kAnother), 0);
    EXPECT_EQ(keepCopyBeside(file, ".damaged"), file + ".damaged.2");
    EXPECT_EQ(readWhole(file + ".damaged.2"), "damaged bytes");
    struct stat st {};
    ASSERT_EQ(::stat((file + ".damaged").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kAnother);
  }
}

// A table of what the program acts on, tried as root and as an ordinary
// user: `plant` makes a run's folders under `dir` for the user it is given,
// and `tryEvery`, run as that user, gives what went otherwise than the
// table says (empty when nothing did).
void asRootAndAsNobody(const fs::path& dir, const std::function<void(const fs::path&, uid_t)>& plant,
                       const std::function<std::string(const fs::path&)>& tryEvery) {
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  plant(dir / "root", 0);
  EXPECT_EQ(tryEvery(dir / "root"), "");
  plant(dir / "nobody", kNobody);
  EXPECT_EQ(asNobody([&] { return tryEvery(dir / "nobody"); }), "");
}

// What the program reads to act on, over the ways a path can be another
// user's to change: a link another user planted in a shared sticky folder,
// a folder or a file of another user, one every user or another group may
// write, one another user or group may write through its access list (as
// far as its mask lets them); as root and as an ordinary user. A shared sticky folder on the
// way is no fault; the folder that holds what is read, or the folder a path
// names, must be writable by the user alone.
TEST_F(ProgramsOwnFiles, WhatIsActedOnIsTheUsersAlone) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  constexpr gid_t kAnotherGroup = 12345;
  // The folders for a user under `run`, and the cases: the path, and the
  // beginning of the reason (empty: taken).
  const auto plant = [&](const fs::path& run, uid_t user) {
    makeOwnedFolder(run, 0, 0755);
    makeOwnedFolder(run / "shared", 0, 01777);
    makeOwnedFolder(run / "shared/mine", user, 0700);
    makeOwnedFile(run / "shared/mine/lib.so", "x", user, 0644);
    makeOwnedFile(run / "shared/mine/open.so", "x", user, 0666);
    makeOwnedFile(run / "shared/mine/group.so", "x", user, 0664);
    ASSERT_EQ(::chown((run / "shared/mine/group.so").c_str(), user, kAnotherGroup), 0);
    makeOwnedFile(run / "shared/mine/roots.so", "x", 0, 0644);
    makeOwnedFile(run / "shared/mine/theirs.so", "x", kAnother, 0644);
    ASSERT_EQ(::mkfifo((run / "shared/mine/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::chown((run / "shared/mine/fifo").c_str(), user, user), 0);
    makeOwnedFile(run / "shared/loose.so", "x", user, 0644);
    makeOwnedFolder(run / "shared/open", user, 0777);
    makeOwnedFolder(run / "shared/theirs", kAnother, 0755);
    makeOwnedFile(run / "shared/theirs/lib.so", "x", kAnother, 0644);
    makeOwnedLink(run / "shared/theirs", run / "shared/planted", kAnother);
    makeOwnedLink(run / "shared/mine", run / "shared/own", user);
    // Access lists, set by the system's ACL library: another user or
    // group given write, or read alone, or write the mask takes away, or
    // the user itself named.
    const std::string self = std::to_string(user);
    const struct {
      const char* path;
      std::string list;
    } lists[] = {
        {"shared/mine/acluser.so", "u::rw-,g::r--,o::r--,u:12345:rw-,m::rw-"},
        {"shared/mine/aclgroup.so", "u::rw-,g::r--,o::r--,g:12345:rw-,m::rw-"},
        {"shared/mine/aclread.so", "u::rw-,g::r--,o::r--,u:12345:r--,g:12345:r--,m::r--"},
        {"shared/mine/aclmasked.so", "u::rw-,g::r--,o::r--,u:12345:rw-,m::r--"},
        {"shared/mine/aclself.so", "u::rw-,g::r--,o::r--,u:0:rw-," + (user == 0 ? "" : "u:" + self + ":rw-,") + "m::rw-"},
        {"shared/aclfolder", "u::rwx,g::r-x,o::r-x,u:12345:rwx,m::rwx"},
        {"shared/aclkept", "u::rwx,g::r-x,o::r-x,u:12345:r-x,m::r-x"},
    };
    makeOwnedFolder(run / "shared/aclfolder", user, 0755);
    makeOwnedFile(run / "shared/aclfolder/lib.so", "x", user, 0644);
    makeOwnedFolder(run / "shared/aclkept", user, 0755);
    makeOwnedFile(run / "shared/aclkept/lib.so", "x", user, 0644);
    for (const auto& l : lists) {
      const fs::path at = run / l.path;
      if (!fs::exists(at)) makeOwnedFile(at, "x", user, 0644);
      setAccessList(at, l.list);
    }
  };
  struct Case {
    const char* path;  // under the run's folder
    const char* why;   // the reason's start, after the run's folder; empty when taken
  };
  const Case cases[] = {
      {"shared/mine/lib.so", ""},
      {"shared/mine/roots.so", ""},
      {"shared/mine/new.so", ""},
      {"shared/mine", ""},
      {"shared/own/lib.so", ""},
      {"shared/mine/open.so", "every user may write it"},
      {"shared/mine/group.so", "other users of its group may write it"},
      {"shared/mine/theirs.so", "it belongs to another user"},
      {"shared/mine/fifo", "not a regular file"},
      {"shared/loose.so", "every user may write {}/shared"},
      {"shared/open", "every user may write {}/shared/open"},
      {"shared/open/new.so", "every user may write {}/shared/open"},
      {"shared/theirs", "{}/shared/theirs belongs to another user"},
      {"shared/theirs/lib.so", "{}/shared/theirs belongs to another user"},
      {"shared/planted/lib.so", "{}/shared/planted is a link that another user made"},
      {"shared/planted", "{}/shared/planted is a link that another user made"},
      {"shared/mine/acluser.so", "user number 12345 may write it through its access list"},
      {"shared/mine/aclgroup.so", "users of group number 12345 may write it through its access list"},
      {"shared/mine/aclread.so", ""},
      {"shared/mine/aclmasked.so", ""},
      {"shared/mine/aclself.so", ""},
      {"shared/aclfolder", "user number 12345 may write {}/shared/aclfolder through its access list"},
      {"shared/aclfolder/lib.so", "user number 12345 may write {}/shared/aclfolder through its access list"},
      {"shared/aclkept", ""},
      {"shared/aclkept/lib.so", ""},
  };
  const auto tryEvery = [&](const fs::path& run) {
    std::string out;
    for (const Case& c : cases) {
      std::string expected = c.why;
      if (const size_t at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, run.string());
      std::string why;
      errno = 0;
      const bool taken = mayActOn((run / c.path).string(), why);
      if (taken != expected.empty() || why.rfind(expected, 0) != 0 || (!taken && errno != EACCES && errno != EINVAL))
        out += std::string(c.path) + ": " + (taken ? "taken" : why) + "\n";
    }
    return out;
  };
  asRootAndAsNobody(dir_, plant, tryEvery);
}

// The fields of each line of the system's file `file` of users or groups.
std::vector<std::vector<std::string>> entriesOf(const char* file) {
  std::vector<std::vector<std::string>> entries;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string>& fields = entries.emplace_back();
    size_t from = 0;
    for (size_t colon; (colon = line.find(':', from)) != std::string::npos; from = colon + 1)
      fields.push_back(line.substr(from, colon - from));
    fields.push_back(line.substr(from));
  }
  return entries;
}

// A group that holds the user alone (one a system gives each user, with
// files 0664 and folders 0775 where the user's mask is 002) is the user's
// own: what it may write is taken, a folder passed, the folder that holds
// the file and the file alike. (A group that holds another user is refused:
// WhatIsActedOnIsTheUsersAlone.)
TEST_F(ProgramsOwnFiles, WhatTheUsersOwnGroupMayWriteIsTheUsers) {
  SKIP_UNLESS_ROOT();
  // Root's group 0 holds root alone where no other user has it as their
  // group and none is listed in it, as the system's own files say.
  for (const auto& group : entriesOf("/etc/group"))
    if (group.size() >= 4 && group[2] == "0" && !group[3].empty() && group[3] != "root")
      GTEST_SKIP() << "the group 0 of this system lists " << group[3];
  for (const auto& user : entriesOf("/etc/passwd"))
    if (user.size() >= 4 && user[3] == "0" && user[0] != "root")
      GTEST_SKIP() << "the group 0 of this system is the group of " << user[0];
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(dir_ / "mine", 0, 0775));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(dir_ / "mine/deeper", 0, 0775));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFile(dir_ / "mine/deeper/lib.so", "x", 0, 0664));
  for (const char* path : {"mine", "mine/deeper", "mine/deeper/lib.so", "mine/deeper/new.so"}) {
    SCOPED_TRACE(path);
    std::string why = "left from before";
    EXPECT_TRUE(mayActOn((dir_ / path).string(), why));
    EXPECT_EQ(why, "");
  }
}

// What a setting names to load or to run is handed on by one rule: a bare
// name to the system's own search, a path that reaches nothing to the
// loader, which says so, and any other path only when mayActOn takes it,
// with the reason it gives.
TEST_F(ProgramsOwnFiles, WhatASettingNamesIsHandedOnByOneRule) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const fs::path shared = dir_ / "shared", mine = dir_ / "mine", theirs = dir_ / "theirs";
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(shared, 0, 01777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(mine, 0, 0700));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(theirs, kAnother, 0755));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFile(mine / "lib.so", "x", 0, 0644));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFile(mine / "open.so", "x", 0, 0666));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFile(theirs / "lib.so", "x", kAnother, 0644));
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(theirs, shared / "planted", kAnother));
  const struct {
    std::string named;
    bool handedOn;
    std::string why;
  } cases[] = {
      {"libtcl8.6.so", true, ""},
      {"", true, ""},
      {(mine / "lib.so").string(), true, ""},
      {(mine / "new.so").string(), true, ""},
      {(mine / "gone" / "lib.so").string(), true, ""},
      {(mine / "open.so").string(), false, "every user may write it"},
      {(theirs / "lib.so").string(), false, theirs.string() + " belongs to another user (user number 12345)"},
      {(shared / "planted" / "lib.so").string(), false,
       (shared / "planted").string() + " is a link that another user made in a folder every user may write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    std::string why = "left from before";
    EXPECT_EQ(mayLoadOrRun(c.named, why), c.handedOn);
    EXPECT_EQ(why, c.why);
  }
}

// A link on the way to what the program acts on is followed only where it
// is the user's or root's: its owner may put another link in its place at
// any moment, between the check and the read, wherever the owner may write
// its folder, in a group's folder that keeps each entry to its owner (3775)
// as in one every user may write (1777), where the system's own rule for
// links stops. In each kind of folder, a link of the user, of root and of
// another user, standing at the path's last part, as a folder of the path
// and as the second hop of a chain of links; a folder the others of its
// group may write (2775) is refused before any link of it is looked at. As
// root and as an ordinary user; openToActOn gives the same verdict, and
// reads the file the rule took.
TEST_F(ProgramsOwnFiles, ALinkOnTheWayIsFollowedOnlyWhenItIsTheUsersOrRoots) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  constexpr gid_t kTeam = 12340;  // a group of no user of this system
  const struct {
    const char* folder;
    mode_t mode;
    gid_t group;
  } folders[] = {{"open", 01777, 0}, {"team", 03775, kTeam}, {"group", 02775, kTeam}, {"closed", 0755, 0}};
  enum Owner { user, root, another };
  // The reason's start after the run's folder, by folder and the link's
  // owner (empty: taken); {} is the link, {F} the folder.
  const char* const expected[4][3] = {
      {"", "", "{} is a link that another user made in a folder every user may write"},
      {"", "", "{} is a link that another user made (user number 12345), who may change where it leads"},
      {"other users of its group may write {F}", "other users of its group may write {F}",
       "other users of its group may write {F}"},
      {"", "", "{} is a link that another user made (user number 12345), who may change where it leads"},
  };
  const auto plant = [&](const fs::path& run, uid_t reader) {
    makeOwnedFolder(run, 0, 0755);
    makeOwnedFolder(run / "mine", reader, 0700);
    makeOwnedFile(run / "mine/text", "the user's text", reader, 0644);
    for (const auto& f : folders) {
      makeOwnedFolder(run / f.folder, 0, f.mode);
      ASSERT_EQ(::chown((run / f.folder).c_str(), 0, f.group), 0);
      ASSERT_EQ(::chmod((run / f.folder).c_str(), f.mode), 0);
      const std::pair<const char*, uid_t> owners[] = {{"user", reader}, {"root", 0}, {"another", kAnother}};
      for (const auto& [name, owner] : owners) {
        makeOwnedLink(run / "mine/text", run / f.folder / (std::string(name) + "-file"), owner);
        makeOwnedLink(run / "mine", run / f.folder / (std::string(name) + "-folder"), owner);
        makeOwnedLink(run / f.folder / (std::string(name) + "-file"), run / "mine" / (std::string("hop-") + f.folder + "-" + name), reader);
      }
    }
  };
  const auto tryEvery = [&](const fs::path& run) {
    std::string out;
    for (size_t f = 0; f < 4; ++f) {
      for (const Owner owner : {user, root, another}) {
        const std::string who = owner == user ? "user" : owner == root ? "root" : "another";
        const std::string folder = (run / folders[f].folder).string();
        std::string want = expected[f][owner];
        const struct {
          std::string path;  // under the run's folder
          std::string link;  // the link the reason names
        } places[] = {
            {std::string(folders[f].folder) + "/" + who + "-file", who + "-file"},
            {std::string(folders[f].folder) + "/" + who + "-folder/text", who + "-folder"},
            {"mine/hop-" + std::string(folders[f].folder) + "-" + who, who + "-file"},
        };
        for (const auto& place : places) {
          std::string reason = want;
          if (const size_t at = reason.find("{F}"); at != std::string::npos) reason.replace(at, 3, folder);
          if (const size_t at = reason.find("{}"); at != std::string::npos) reason.replace(at, 2, folder + "/" + place.link);
          const std::string path = (run / place.path).string();
          std::string why;
          bool byTheRule = false;
          errno = 0;
          const bool taken = mayActOn(path, why, &byTheRule);
          if (taken != reason.empty() || why != reason || (!taken && (errno != EACCES || !byTheRule)))
            out += place.path + ": " + (taken ? "taken" : why) + "\n";
          // The reader's opening: the same verdict, and the file taken read whole.
          std::string opened;
          byTheRule = false;
          const int fd = openToActOn(path, opened, &byTheRule);
          std::string bytes;
          if (fd >= 0 && !readWholeDescriptor(fd, bytes, nullptr, 100)) bytes = "unread";
          if ((fd >= 0) != reason.empty() || opened != reason || (fd < 0 && !byTheRule) ||
              (fd >= 0 && bytes != "the user's text"))
            out += place.path + " opened: " + (fd >= 0 ? bytes : opened) + "\n";
        }
      }
    }
    return out;
  };
  asRootAndAsNobody(dir_, plant, tryEvery);
}

// What the rule takes and the system refuses to open is named with the
// system's reason, never as the rule's: a name that holds nothing, a folder,
// a FIFO (refused at once, never waited on); a regular file, through a link
// of the user's, is read from the descriptor the rule checked. For any
// account.
TEST_F(ProgramsOwnFiles, OpenToActOnGivesTheSystemsReasonForWhatItCannotRead) {
  writeWhole(path("text"), "bytes to act on");
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "text", dir_ / "link");
  const struct {
    const char* name;
    const char* why;  // empty: opened
    int error;
  } cases[] = {
      {"text", "", 0},
      {"link", "", 0},
      {"missing", "No such file or directory", ENOENT},
      {"missing/text", "No such file or directory", ENOENT},
      {"text/below", "Not a directory", ENOTDIR},
      {"folder", "Is a directory", EISDIR},
      {"folder/", "Is a directory", EISDIR},
      {"fifo", kNotRegularFile, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why = "left from before";
    bool byTheRule = true;
    errno = 0;
    const int fd = openToActOn(path(c.name), why, &byTheRule);
    EXPECT_EQ(why, c.why);
    EXPECT_FALSE(byTheRule);
    if (c.error != 0) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
      continue;
    }
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    std::string bytes;
    EXPECT_TRUE(readWholeDescriptor(fd, bytes, nullptr, 100));
    EXPECT_EQ(bytes, "bytes to act on");
  }
}

}  // namespace
