#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "data/damagedfile.h"
#include "foundation/atomicfile.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/tempfolder.h"
#include "platform/msgbox.h"

namespace {

namespace fs = std::filesystem;

class DamagedFile : public TempFolderTest {
 protected:
  msgbox::MessageRecorder messages;
  msgbox::ScopedPresenter presenter{messages};
};

// Kept (set aside or copied), then the defaults written, and one box that
// says truly what became of each: the defaults written in its place, or used
// unwritten with the reason, or the file left as it is when it could not be
// kept (and then nothing is written).
TEST_F(DamagedFile, OneBoxSaysWhatWasKeptAndWhetherTheDefaultsWereWritten) {
  const std::string file = path("list.kvt");
  const struct Case {
    const char* what;
    DamagedKeeping keeping;
    DefaultsName name;
    bool writes;        // what writeDefaults answers
    bool folderLocked;  // the file can neither be copied nor set aside
    const char* said;   // after the file's name and what was found
  } cases[] = {
      {"set aside, written", DamagedKeeping::setAside, {"The defaults", true}, true, false,
       "The defaults replace it.\nThe file is kept as @.damaged."},
      {"copied, written", DamagedKeeping::copy, {"The default list", false}, true, false,
       "The default list replaces it.\nA copy of the old file is kept as @.damaged."},
      {"set aside, not written", DamagedKeeping::setAside, {"The defaults", true}, false, false,
       "The file is kept as @.damaged.\nThe defaults are used, but they could not be written in the file: "
       "No space left on device."},
      {"copied, not written", DamagedKeeping::copy, {"The default list", false}, false, false,
       "A copy of the old file is kept as @.damaged.\nThe default list is used, but it could not be written in "
       "the file: No space left on device."},
      {"not set aside", DamagedKeeping::setAside, {"The defaults", true}, true, true,
       "It could not be set aside: Permission denied.\nThe defaults are used; the file is left as it is."},
      {"not copied", DamagedKeeping::copy, {"The default list", false}, true, true,
       "No copy of it could be kept: Permission denied.\nThe default list is used; the file is left as it is."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.folderLocked && ::geteuid() == 0) continue;  // root writes in any folder
    fs::remove(file + ".damaged");
    writeWhole(file, "damaged");
    messages.clear();
    int calls = 0;
    if (c.folderLocked) ::chmod(dir_.c_str(), 0500);
    const bool written = replaceDamagedFile(file, "The file is cut.\n", c.keeping, c.name, [&] {
      ++calls;
      if (!c.writes) errno = ENOSPC;
      return c.writes && replaceFileContents(file, "defaults", 8);
    });
    ::chmod(dir_.c_str(), 0700);
    EXPECT_EQ(written, c.writes && !c.folderLocked);
    EXPECT_EQ(calls, c.folderLocked ? 0 : 1);
    std::string said = c.said;
    for (size_t at; (at = said.find('@')) != std::string::npos;) said.replace(at, 1, file);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, file + "\nThe file is cut.\n" + said);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
    EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::warning);
    if (!c.folderLocked) {
      EXPECT_EQ(readWhole(file + ".damaged"), "damaged");
    }
    EXPECT_EQ(readWhole(file), written ? "defaults" : c.keeping == DamagedKeeping::copy || c.folderLocked
                                                          ? "damaged"
                                                          : "");
  }
}

// Through a link the file it names is kept and written, the link stays; a
// file too large to be copied (100 MB, sparse) is set aside whole instead.
TEST_F(DamagedFile, ALinkStaysAndAFileTooLargeToCopyIsSetAside) {
  fs::create_directory(dir_ / "shared");
  const std::string real = path("shared/list.kvt"), link = path("list.kvt");
  writeWhole(real, "damaged");
  ASSERT_EQ(::truncate(real.c_str(), off_t{100} << 20), 0);
  fs::create_symlink("shared/list.kvt", link);
  EXPECT_TRUE(replaceDamagedFile(link, "Too large.\n", DamagedKeeping::copy, {"The defaults", true},
                                 [&] { return replaceFileContents(link, "defaults", 8); }));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readWhole(real), "defaults");
  EXPECT_EQ(fs::file_size(real + ".damaged"), std::uintmax_t{100} << 20);
  EXPECT_FALSE(fs::exists(link + ".damaged"));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            link + "\nToo large.\nThe defaults replace it.\nThe file is kept as " + real + ".damaged.");
}

// A copy that fails for want of room (a file-size limit, as a full disk)
// sets nothing aside: the file stays where it was, under its name, and
// nothing is written; the box says why.
TEST_F(DamagedFile, ACopyWithoutRoomSetsNothingAside) {
  const std::string file = path("list.kvt");
  writeWhole(file, std::string(8192, 'd'));
  int calls = 0;
  bool written;
  {
    ScopedFileSizeLimit limit(4096);
    written = replaceDamagedFile(file, "The file is cut.\n", DamagedKeeping::copy, {"The defaults", true}, [&] {
      ++calls;
      return replaceFileContents(file, "defaults", 8);
    });
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(readWhole(file), std::string(8192, 'd'));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, file + "\nThe file is cut.\nNo copy of it could be kept: File too large.\n"
                                                "The defaults are used; the file is left as it is.");
}

}  // namespace
