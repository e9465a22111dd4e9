// Reading a file whole: a regular file is read to its end up to the reader's
// bound; anything else is refused at once with its reason.
#include "foundation/wholefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "foundation/myfile.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/tests/unwrittenfifo.h"

namespace {

using WholeFile = TempFolderTest;

TEST_F(WholeFile, RegularFilesAreReadToTheirEndWithinTheBound) {
  writeWhole(path("ten"), "0123456789");
  writeWhole(path("empty"), "");
  std::string text, reason;
  EXPECT_TRUE(readWholeFile(path("ten").c_str(), text, &reason, 10));
  EXPECT_EQ(text, "0123456789");
  EXPECT_TRUE(readWholeFile(path("empty").c_str(), text, &reason, 10));
  EXPECT_EQ(text, "");
  // One byte over the bound: refused, nothing kept.
  EXPECT_FALSE(readWholeFile(path("ten").c_str(), text, &reason, 9));
  EXPECT_EQ(text, "");
  EXPECT_EQ(reason, "the file is larger than 9 bytes");
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(largerThanText(1024 * 1024), "the file is larger than 1 MiB");
  EXPECT_EQ(largerThanText(4096), "the file is larger than 4 KiB");
  // A file whose size the system gives as 0 is read to its end all the same.
  EXPECT_TRUE(readWholeFile("/proc/self/status", text, &reason, 1 << 20));
  EXPECT_NE(text.find("\nPid:"), std::string::npos);
}

// What is not a regular file is refused without waiting or reading: a FIFO
// no program writes to, a device that never ends, a folder, nothing at all.
TEST_F(WholeFile, AnythingButARegularFileIsRefusedAtOnce) {
  UnwrittenFifo fifo(path("fifo"));
  std::filesystem::create_directory(path("folder"));
  const struct {
    std::string path, reason;
  } cases[] = {
      {fifo.path(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"/dev/null", "not a regular file"},
      {path("folder"), "Is a directory"},
      {path("missing"), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text = "old", reason;
    EXPECT_FALSE(readWholeFile(c.path.c_str(), text, &reason, 1 << 20));
    EXPECT_EQ(text, "");
    EXPECT_EQ(reason, c.reason);
    reason.clear();
    EXPECT_EQ(openFileToRead(c.path.c_str(), &reason), -1);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(openStreamToRead(c.path.c_str()), nullptr);
    EXPECT_EQ(reasonNotToRead(c.path.c_str()), c.reason);
    // The file object's reading goes the same way.
    myfile file(c.path.c_str());
    EXPECT_FALSE(file.open(myopen::read));
  }
  EXPECT_FALSE(fifo.readerWaited());
  writeWhole(path("regular"), "");
  EXPECT_EQ(reasonNotToRead(path("regular").c_str()), "");
}

}  // namespace
