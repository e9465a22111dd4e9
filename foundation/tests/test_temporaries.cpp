// The one name form of the temporaries, its parser, the sweep that removes
// only what no writer can still own, and its cost: a folder is read once,
// not at every write.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "foundation/atomicfile.h"
#include "foundation/temporaries.h"
#include "foundation/tests/lookalikenames.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/tests/temporarynames.h"

namespace {

// The folder whose readings are counted (by its device and inode), and the count.
std::atomic<dev_t> countedDevice{0};
std::atomic<ino_t> countedInode{0};
std::atomic<int> folderReadings{0};

}  // namespace

// Every listing of a folder in this program starts here: counted for the
// folder a test watches, then the system's own.
extern "C" DIR* opendir(const char* name) {
  using Open = DIR* (*)(const char*);
  static const Open system = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "opendir"));
  struct stat st {};
  if (countedInode.load() != 0 && ::stat(name, &st) == 0 && st.st_dev == countedDevice.load() &&
      st.st_ino == countedInode.load())
    ++folderReadings;
  return system(name);
}

namespace fs = std::filesystem;

namespace {

TEST(TemporaryNames, OneParserReadsThisVersionsFormAndNothingElse) {
  const std::string host32(32, 'h');
  const struct {
    std::string name;
    bool temporary;
    std::string host;
    std::uint64_t space;
    pid_t pid;
  } cases[] = {
      {"optionsk244.kvt.~box-1.4026531836.18206.0", true, "box-1", 4026531836u, 18206},
      {"out.pdf.~box.7.42.12.pdf", true, "box", 7, 42},
      {"index1.kvt.~box.7.2147483647.0", true, "box", 7, 2147483647},
      {"a.damaged.2.~box.7.9.1", true, "box", 7, 9},
      {"f.~" + host32 + ".18446744073709551615.9.4294967295", true, host32, 18446744073709551615u, 9},
      // The names earlier versions gave, which a user's own files may bear.
      {"optionsk244.kvt.~18206.0", false, "", 0, 0},
      {"report.~2024.1", false, "", 0, 0},
      {"Budget 2023.~12.1", false, "", 0, 0},
      {"chart.pdf.~print.aB3xYz.pdf", false, "", 0, 0},
      {"scan.~print.abcdef.pdf", false, "", 0, 0},
      {"index12.kvt.Q1w2E3", false, "", 0, 0},
      {"index1.kvt.backup", false, "", 0, 0},
      // Not of the form.
      {"optionsk244.kvt", false, "", 0, 0},
      {".~box.7.9.1", false, "", 0, 0},
      {"f.~box.7.09.1", false, "", 0, 0},        // a process number with a leading zero
      {"f.~box.7.0.1", false, "", 0, 0},         // process 0
      {"f.~box.7.2147483648.1", false, "", 0, 0}, // past the largest process number
      {"f.~box.7.99999999999.1", false, "", 0, 0},
      {"f.~box.7.+9.1", false, "", 0, 0},
      {"f.~box.7.-9.1", false, "", 0, 0},
      {"f.~box.7.9.01", false, "", 0, 0},
      {"f.~box.7.9.4294967296", false, "", 0, 0},  // past the largest count
      {"f.~box.7.9.+1", false, "", 0, 0},
      {"f.~box.07.9.1", false, "", 0, 0},
      {"f.~box.18446744073709551616.9.1", false, "", 0, 0},  // past the largest space
      {"f.~box.7.9", false, "", 0, 0},
      {"f.~box.7.9.1.kept", false, "", 0, 0},
      {"f.~box.7.9.1.txt", false, "", 0, 0},       // an extension no writer gives
      {"f.~box.7.9.1.pdf.pdf", false, "", 0, 0},
      {"f.~b_x.7.9.1", false, "", 0, 0},
      {"f.~b x.7.9.1", false, "", 0, 0},
      {"f.~.7.9.1", false, "", 0, 0},
      {"f.~" + host32 + "h.7.9.1", false, "", 0, 0},  // a longer host than any written
      {"notes.txt", false, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TemporaryName> name = parseTemporaryName(c.name);
    ASSERT_EQ(name.has_value(), c.temporary);
    if (!name) continue;
    EXPECT_EQ(name->host, c.host);
    EXPECT_EQ(name->space, c.space);
    EXPECT_EQ(name->pid, c.pid);
  }
}

// What this process makes, the parser reads back as its own; a name cut to
// the longest a folder takes keeps whole characters and its suffix. The
// names of two-byte characters run over a range of lengths, and begin with
// none to three one-byte letters, so that the cut falls inside a character
// in some of them whatever the length of the suffix (the digits of this
// process's number, of the count, the host's letters).
TEST(TemporaryNames, WhatIsMadeIsReadBackAsThisProcesssOwn) {
  char pattern[] = "/tmp/korvanta-temporaries-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  std::vector<std::pair<std::string, size_t>> bases = {{"list.kvt", 8}};  // (name, letters before the é's)
  for (size_t letters = 0; letters < 4; ++letters)
    for (size_t characters = (NAME_MAX - 40) / 2; characters <= NAME_MAX / 2; ++characters) {
      std::string base(letters, 'a');
      for (size_t i = 0; i < characters; ++i) base += "\xc3\xa9";  // é, two bytes each
      bases.emplace_back(base, letters);
    }
  int cutInside = 0;
  for (const auto& [base, letters] : bases) {
    for (const char* extension : {static_cast<const char*>(nullptr), "pdf"}) {
      SCOPED_TRACE(testing::Message() << base.size() << " bytes, " << letters << " letters, "
                                      << (extension ? extension : "no extension"));
      std::string made;
      const int fd = createTemporaryAt(AT_FDCWD, (dir / base).string(), made, 0600, extension);
      ASSERT_GE(fd, 0) << std::strerror(errno);
      ::close(fd);
      ::unlink(made.c_str());
      const std::string name = fs::path(made).filename().string();
      EXPECT_LE(name.size(), size_t{NAME_MAX});
      EXPECT_EQ(name.find(".~" + temporaryHost() + "."), name.rfind(".~"));
      if (extension) {
        EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
      }
      const std::optional<TemporaryName> read = parseTemporaryName(name);
      ASSERT_TRUE(read.has_value()) << name;
      EXPECT_EQ(read->host, temporaryHost());
      EXPECT_EQ(read->space, temporarySpace());
      EXPECT_EQ(read->pid, ::getpid());
      // Whole characters: no lone first byte of a character before the suffix.
      const std::string kept = name.substr(0, name.rfind(".~"));
      ASSERT_GE(kept.size(), letters);
      EXPECT_EQ((kept.size() - letters) % 2, 0u) << kept.size();
      const size_t room = NAME_MAX - (name.size() - kept.size());
      if (room < base.size() && (room - letters) % 2 == 1) ++cutInside;
    }
  }
  EXPECT_GT(cutInside, 0) << "no name had its cut fall inside a character";
  fs::remove_all(dir);
}

// Only an extension the parser knows is given to a temporary: the sweep
// would never remove another.
TEST(TemporaryNames, AnExtensionTheSweepWouldNotKnowIsRefused) {
  char pattern[] = "/tmp/korvanta-temporaries-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  std::string made;
  errno = 0;
  EXPECT_EQ(createTemporaryAt(AT_FDCWD, (dir / "out.txt").string(), made, 0600, "txt"), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

class TemporarySweep : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    forgetSweptFoldersForTesting();
  }
  // A file of that name, last written `age` seconds ago.
  void leave(const std::string& name, long age) {
    writeWhole(path(name), "left");
    const struct timeval then[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
    ASSERT_EQ(::utimes(path(name).c_str(), then), 0);
  }
};

// A temporary is removed only when no writer can still own it: a process
// of this machine and process-number space that has ended, or any writer
// once it is older than a write takes. A live writer this program cannot see
// (another machine sharing the folder, another process-number space) keeps
// its temporary; so does this process, and so does a running process.
// Nothing but temporaries of this version's form is ever touched.
TEST_F(TemporarySweep, RemovesOnlyWhatNoWriterCanOwn) {
  const pid_t ended = endedProcess();
  const long fresh = 5, old = kTemporaryLifetime + 60;
  const struct {
    std::string name;
    long age;
    bool removed;
  } cases[] = {
      {temporaryOf("options.kvt", ended), fresh, true},
      {temporaryOf("out.pdf", ended, temporaryHost(), temporarySpace(), ".pdf"), fresh, true},
      {temporaryOf("index1.kvt", ended), fresh, true},
      {temporaryOf("options.kvt.damaged", ended), fresh, true},
      {temporaryOf("options.kvt", ::getpid()), fresh, false},
      {temporaryOf("options.kvt", ::getppid()), fresh, false},
      {temporaryOf("shared.kvt", ended, "another-machine"), fresh, false},
      {temporaryOf("shared.kvt", ended, temporaryHost(), temporarySpace() + 1), fresh, false},
      {temporaryOf("old-shared.kvt", ended, "another-machine"), old, true},
      {temporaryOf("old-shared.kvt", ended, temporaryHost(), temporarySpace() + 1), old, true},
      // The names earlier versions gave, which a user's own files may bear,
      // are never removed, however old.
      {"options.kvt.~" + std::to_string(ended) + ".0", fresh, false},
      {"options.kvt.~" + std::to_string(ended) + ".1", old, false},
      {"chart.pdf.~print.aB3xYz.pdf", fresh, false},
      {"chart.pdf.~print.zzzzzz.pdf", old, false},
      {"index1.kvt.Q1w2E3", fresh, false},
      {"index1.kvt.Q1w2E4", old, false},
      {"notes.txt", old, false},
      {"options.kvt", old, false},
  };
  for (const auto& c : cases) leave(c.name, c.age);
  // A folder and a link of a temporary's name are never removed.
  fs::create_directory(path(temporaryOf("folder", ended)));
  fs::create_symlink("notes.txt", path(temporaryOf("link", ended)));

  removeStaleTemporariesIn(dir_.string());
  for (const auto& c : cases) EXPECT_EQ(fs::exists(path(c.name)), !c.removed) << c.name << " age " << c.age;
  EXPECT_TRUE(fs::is_directory(path(temporaryOf("folder", ended))));
  EXPECT_TRUE(fs::is_symlink(path(temporaryOf("link", ended))));
}

// A temporary is the program's own only when its owner is the running user:
// another user's file of this version's form, left by a process of this
// machine that has ended or older than any write takes, is that user's and
// stays, when root sweeps a folder as when an ordinary user sweeps a folder
// of its own, and when root saves into a shared sticky folder where another
// user left one; the running user's own files of the same forms go.
TEST_F(TemporarySweep, AnotherUsersFileOfTheFormIsNeverRemoved) {
  SKIP_UNLESS_ROOT();
  const pid_t ended = endedProcess();
  const long fresh = 5, old = kTemporaryLifetime + 60;
  const struct {
    std::string name;
    long age;
  } forms[] = {
      {temporaryOf("notes.txt", ended), fresh},
      {temporaryOf("out.pdf", ended, temporaryHost(), temporarySpace(), ".pdf"), fresh},
      {temporaryOf("chart.xml", ::getpid()), old},
      {temporaryOf("shared.kvt", ended, "another-machine"), old},
  };
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  // In `folder` of `owner`: each form as the writer's ("mine.") and as the
  // other user's ("theirs."); the sweep as the writer; what failed.
  const auto sweepAs = [&](const std::string& folder, uid_t writer, uid_t other) {
    fs::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), writer, writer), 0);
    for (const auto& f : forms)
      for (const auto& [prefix, owner] : {std::pair<std::string, uid_t>{"mine.", writer}, {"theirs.", other}}) {
        const std::string name = fs::path(folder).filename().string() + "/" + prefix + f.name;
        leave(name, f.age);
        EXPECT_EQ(::chown(path(name).c_str(), owner, owner), 0);
      }
    const auto sweep = [&] {
      removeStaleTemporariesIn(folder);
      std::string out;
      for (const auto& f : forms) {
        if (fs::exists(fs::path(folder) / ("mine." + f.name))) out += "kept its own " + f.name + "\n";
        if (!fs::exists(fs::path(folder) / ("theirs." + f.name))) out += "removed another's " + f.name + "\n";
      }
      return out;
    };
    return writer == 0 ? sweep() : asNobody(sweep);
  };
  EXPECT_EQ(sweepAs(path("roots"), 0, kNobody), "");
  EXPECT_EQ(sweepAs(path("nobodys"), kNobody, 0), "");

  // Root's save beside another user's leftover in a shared folder.
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string leftover = "shared/" + temporaryOf("notes.txt", ended);
  leave(leftover, old);
  ASSERT_EQ(::chown(path(leftover).c_str(), kNobody, kNobody), 0);
  ASSERT_TRUE(replaceFileContents(path("shared/chart.xml"), "saved", 5));
  EXPECT_TRUE(fs::exists(path(leftover)));
  EXPECT_EQ(readWhole(path("shared/chart.xml")), "saved");
}

// A user's files whose names look like the temporaries of earlier versions,
// days old, survive a save beside them, a copy kept beside them and the
// sweep of their folder; the temporary a stopped run of this version left
// there goes.
TEST_F(TemporarySweep, AUsersFilesThatLookLikeOldTemporariesAreNeverRemoved) {
  leaveLookAlikes(dir_);
  const std::string stopped = temporaryOf("chart.xml", endedProcess());
  leave(stopped, 3 * 24 * 60 * 60);
  ASSERT_TRUE(replaceFileContents(path("chart.xml"), "saved", 5));
  EXPECT_FALSE(fs::exists(path(stopped)));
  EXPECT_EQ(keepCopyBeside(path("chart.xml"), ".damaged"), path("chart.xml.damaged"));
  removeStaleTemporariesIn(dir_.string());
  EXPECT_EQ(lookAlikesGone(dir_), "");
}

// Many writes of one file in a folder of many files read that folder once:
// the first write sweeps it, the others pay nothing for the files beside.
// A new start sweeps it once again.
TEST_F(TemporarySweep, AWriteDoesNotReadItsFolderEachTime) {
  for (int i = 0; i < 500; ++i) writeWhole(path("chart" + std::to_string(i) + ".xml"), "x");
  const pid_t ended = endedProcess();
  struct stat st {};
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  countedDevice = st.st_dev;
  countedInode = st.st_ino;
  folderReadings = 0;
  const std::string file = path("chart.xml");
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(replaceFileContents(file, "saved", 5)) << i;
  EXPECT_TRUE(keepCopyBeside(file, ".damaged") == file + ".damaged");
  EXPECT_EQ(folderReadings.load(), 1);

  // A run that stops while it writes leaves its temporary; the next start
  // removes it at its first write.
  leave(temporaryOf("chart.xml", ended), 1);
  ASSERT_TRUE(replaceFileContents(file, "saved", 5));
  EXPECT_TRUE(fs::exists(path(temporaryOf("chart.xml", ended))));
  forgetSweptFoldersForTesting();
  ASSERT_TRUE(replaceFileContents(file, "saved", 5));
  EXPECT_FALSE(fs::exists(path(temporaryOf("chart.xml", ended))));
  EXPECT_EQ(folderReadings.load(), 2);
  countedInode = 0;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 502);
}

}  // namespace
