#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/memftxt.h"
#include "foundation/myfile.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/tests/unreadfifo.h"

namespace {

class MyFile : public TempFolderTest {};

TEST_F(MyFile, NoNameAnswersNothing) {
  myfile files[] = {myfile(), myfile(static_cast<const char*>(nullptr)), myfile("")};
  for (myfile& f : files) {
    EXPECT_FALSE(f.exists());
    EXPECT_FALSE(f.isDirectory());
    EXPECT_FALSE(f.isRegularFile());
    EXPECT_EQ(f.size(), -1);
    EXPECT_FALSE(f.open(myopen::read));
  }
  EXPECT_FALSE(fileExists(nullptr));
  EXPECT_FALSE(fileExists(""));
  EXPECT_FALSE(makeDirectory(nullptr));
}

TEST_F(MyFile, StatusQuestions) {
  writeWhole(path("empty"), "");
  writeWhole(path("five"), "12345");
  ASSERT_TRUE(makeDirectory(path("sub").c_str()));
  EXPECT_FALSE(makeDirectory(path("sub").c_str()));  // exists already
  EXPECT_FALSE(makeDirectory(path("no/such/sub").c_str()));

  myfile empty(path("empty").c_str()), five(path("five").c_str());
  myfile sub(mystring(path("sub").c_str())), missing(path("missing").c_str());
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(five.size(), 5);
  EXPECT_EQ(missing.size(), -1);
  EXPECT_TRUE(five.exists() && five.isRegularFile() && !five.isDirectory());
  EXPECT_TRUE(sub.exists() && sub.isDirectory() && !sub.isRegularFile());
  EXPECT_FALSE(missing.exists() || missing.isDirectory() || missing.isRegularFile());
  EXPECT_TRUE(isDirectory(path("sub").c_str()));
  EXPECT_TRUE(isRegularFile(path("five").c_str()));
  EXPECT_FALSE(isRegularFile(path("sub").c_str()));
}

// One file by any of its names (a link, "." and ".." in the path); missing
// files by their text alone; an empty or null name is no file.
TEST_F(MyFile, SameFileByAnyName) {
  writeWhole(path("a.log"), "a");
  writeWhole(path("b.log"), "b");
  ASSERT_EQ(::symlink("a.log", path("link.log").c_str()), 0);
  const std::string a = path("a.log");
  const std::string up = (dir_ / ".." / dir_.filename() / "a.log").string();
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {a, a, true},
      {a, (dir_ / "." / "a.log").string(), true},
      {a, up, true},
      {path("link.log"), a, true},
      {a, path("b.log"), false},
      {a, path("missing.log"), false},
      {path("missing.log"), path("missing.log"), true},
      {path("missing.log"), (dir_ / "." / "missing.log").string(), false},
      {a, "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isSameFile(c.first.c_str(), c.second.c_str()), c.same) << c.first << " " << c.second;
    EXPECT_EQ(isSameFile(c.second.c_str(), c.first.c_str()), c.same) << c.second << " " << c.first;
  }
  EXPECT_FALSE(isSameFile(a.c_str(), nullptr));
  EXPECT_FALSE(isSameFile(nullptr, nullptr));
}

// The foundation's writers by name (a file opened to write, a whole text
// written, a memory text saved) take only a regular file: a FIFO no program
// reads is refused at once and stays as it is.
TEST_F(MyFile, WritersByNameRefuseAFifoAtOnce) {
  UnreadFifo fifo(path("fifo"));
  myfile f(fifo.path().c_str());
  for (const myopen flags : {myopen::write, myopen::readWrite, myopen::write | myopen::create | myopen::truncate})
    EXPECT_FALSE(f.open(flags));
  EXPECT_FALSE(f.writeAll(mystring("x")));
  TMemFTxt text(16, 4);
  text.Append("abc");
  EXPECT_FALSE(text.SaveToFile(fifo.path().c_str()));
  EXPECT_FALSE(fifo.writerWaited());
  struct stat st {};
  ASSERT_EQ(lstat(fifo.path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(MyFile, OpenFlags) {
  const std::string p = path("f");
  myfile f(p.c_str());
  EXPECT_FALSE(f.open(myopen::write));  // a missing file is not created
  EXPECT_FALSE(f.open(myopen::truncate));  // neither read nor write
  const mode_t saved = umask(022);
  ASSERT_TRUE(f.open(myopen::write | myopen::create | myopen::truncate));
  umask(saved);
  EXPECT_TRUE(f.isOpen());
  EXPECT_TRUE(f.write("abcdef", 6));
  EXPECT_FALSE(f.write("x", 0));
  char c;
  EXPECT_FALSE(f.read(&c, 1));  // write-only
  EXPECT_TRUE(f.close());
  EXPECT_FALSE(f.isOpen());
  struct stat st {};
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  ASSERT_TRUE(f.open(myopen::write | myopen::truncate));
  EXPECT_TRUE(f.write("xy", 2));
  f.close();
  EXPECT_EQ(readWhole(p), "xy");

  ASSERT_TRUE(f.open(myopen::readWrite));
  EXPECT_TRUE(f.write("Z", 1));
  char rest[4] = {};
  EXPECT_TRUE(f.read(rest, 3));
  EXPECT_STREQ(rest, "y");
  EXPECT_FALSE(f.read(rest, 3));  // end of file
  f.setName(path("other").c_str());  // closes
  EXPECT_FALSE(f.isOpen());
  EXPECT_FALSE(f.write("x", 1));
  EXPECT_EQ(readWhole(p), "Zy");
}

TEST_F(MyFile, ReadUntilCrLf) {
  writeWhole(path("t"), "ab\r\ncd");
  myfile f(path("t").c_str());
  ASSERT_TRUE(f.open(myopen::read));
  mystring line("old");
  EXPECT_TRUE(f.readUntil(line, "\r\n"));
  EXPECT_STREQ(line.getText(), "ab");
  EXPECT_TRUE(f.readUntil(line, "\r\n"));
  EXPECT_STREQ(line.getText(), "cd");
  EXPECT_FALSE(f.readUntil(line, "\r\n"));
  EXPECT_TRUE(line.isEmpty());
  f.close();
  EXPECT_FALSE(f.readUntil(line, "\r\n"));  // closed
}

TEST_F(MyFile, ReadUntilEmptyLinesAndLongLines) {
  const std::string longLine(1000, 'L');
  writeWhole(path("t"), "\r\n" + longLine + "\r\nend");
  myfile f(path("t").c_str());
  ASSERT_TRUE(f.open(myopen::read));
  mystring line;
  EXPECT_TRUE(f.readUntil(line, "\r\n"));
  EXPECT_TRUE(line.isEmpty());
  EXPECT_TRUE(f.readUntil(line, "\r\n"));
  EXPECT_EQ(std::string(line.getText()), longLine);
  EXPECT_TRUE(f.readUntil(line, "\r\n"));
  EXPECT_STREQ(line.getText(), "end");
}

// The reads take 255 bytes at a time: a terminator on either side of, or
// across, the boundary still cuts the text there, and the file goes on right after it.
TEST_F(MyFile, ReadUntilAcrossTheChunkBoundary) {
  for (int before : {252, 253, 254, 255, 256, 509, 510}) {
    const std::string head(static_cast<size_t>(before), 'x');
    writeWhole(path("t"), head + "\r\ntail\r\n");
    myfile f(path("t").c_str());
    ASSERT_TRUE(f.open(myopen::read));
    mystring line;
    ASSERT_TRUE(f.readUntil(line, "\r\n")) << before;
    EXPECT_EQ(line.getLength(), before);
    char next[5] = {};
    ASSERT_TRUE(f.read(next, 4)) << before;
    EXPECT_STREQ(next, "tail") << before;
  }
  // A longer terminator across the boundary.
  writeWhole(path("t"), std::string(250, 'x') + "<end-of-record>rest");
  myfile f(path("t").c_str());
  ASSERT_TRUE(f.open(myopen::read));
  mystring part;
  ASSERT_TRUE(f.readUntil(part, "<end-of-record>"));
  EXPECT_EQ(part.getLength(), 250);
  ASSERT_TRUE(f.readUntil(part, nullptr));
  EXPECT_STREQ(part.getText(), "rest");
}

TEST_F(MyFile, ReadLineTakesLfAndCrLf) {
  writeWhole(path("t"), "one\ntwo\r\n\nthree");
  myfile f(path("t").c_str());
  ASSERT_TRUE(f.open(myopen::read));
  mystring line;
  for (const char* expected : {"one", "two", "", "three"}) {
    ASSERT_TRUE(f.readLine(line));
    EXPECT_STREQ(line.getText(), expected);
  }
  EXPECT_FALSE(f.readLine(line));
}

TEST_F(MyFile, ReadAllAndWriteAll) {
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += static_cast<char>('a' + i % 26);
  writeWhole(path("big"), thousand);
  writeWhole(path("empty"), "");
  mystring text;
  EXPECT_TRUE(myfile(path("big").c_str()).readAll(text));
  EXPECT_EQ(std::string(text.getText()), thousand);
  EXPECT_FALSE(myfile(path("empty").c_str()).readAll(text));
  EXPECT_FALSE(myfile(path("missing").c_str()).readAll(text));
  // A file whose size the system gives as 0 is read to its end all the same.
  EXPECT_TRUE(myfile("/proc/self/status").readAll(text));
  EXPECT_NE(std::string(text.getText()).find("\nPid:"), std::string::npos);

  myfile out(path("big").c_str());
  EXPECT_TRUE(out.writeAll(mystring("")));
  EXPECT_EQ(out.size(), 0);
  EXPECT_FALSE(out.isOpen());
  EXPECT_FALSE(out.writeAll(mystring()));
  EXPECT_TRUE(out.writeAll(mystring("caf\xe9\r\n")));
  EXPECT_EQ(readWhole(path("big")), "caf\xe9\r\n");
  EXPECT_FALSE(myfile(path("no/such/file").c_str()).writeAll(mystring("x")));
}

// Whole files are bytes: a zero byte anywhere, the last of a 255-byte chunk
// or the first of the next one included, is kept with everything after it.
TEST_F(MyFile, ReadAllKeepsZeroBytes) {
  for (const size_t at : {size_t{0}, size_t{100}, size_t{254}, size_t{255}, size_t{999}}) {
    std::string bytes(1000, 'a');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    bytes[at] = '\0';
    writeWhole(path("zero"), bytes);
    mystring text;
    ASSERT_TRUE(myfile(path("zero").c_str()).readAll(text)) << at;
    ASSERT_EQ(text.getLength(), 1000) << at;
    EXPECT_EQ(std::string(text.getText(), 1000), bytes) << at;
  }
}

TEST_F(MyFile, WriteText) {
  myfile f(path("t").c_str());
  EXPECT_FALSE(f.writeText(mystring("x"), "\r\n"));  // closed
  ASSERT_TRUE(f.open(myopen::write | myopen::create | myopen::truncate));
  EXPECT_TRUE(f.writeText(mystring("line"), "\r\n"));
  EXPECT_TRUE(f.writeText(mystring(""), "\r\n"));
  EXPECT_TRUE(f.writeText(mystring("last"), nullptr));
  EXPECT_FALSE(f.writeText(mystring(), "\r\n"));
  f.close();
  EXPECT_EQ(readWhole(path("t")), "line\r\n\r\nlast");
}

TEST_F(MyFile, UniqueFileNameInARealFolder) {
  const std::string folder = dir_.string();
  char out[MYMAXPATH];
  ASSERT_TRUE(myfile::uniqueFileName(folder.c_str(), "Smith", "xml", out, sizeof out, "."));
  EXPECT_EQ(std::string(out), folder + "/Smith0.xml");
  writeWhole(folder + "/Smith0.xml", "");
  ASSERT_TRUE(myfile::uniqueFileName((folder + "/").c_str(), "Smith", "xml", out, sizeof out, "."));
  EXPECT_EQ(std::string(out), folder + "/Smith1.xml");
  // A link to nothing holds its name, as for the creation that follows.
  std::filesystem::create_symlink(folder + "/nothing", folder + "/Smith1.xml");
  ASSERT_TRUE(myfile::uniqueFileName(folder.c_str(), "Smith", "xml", out, sizeof out, "."));
  EXPECT_EQ(std::string(out), folder + "/Smith2.xml");
  std::filesystem::remove(folder + "/Smith1.xml");

  std::strcpy(out, "stale");
  EXPECT_FALSE(myfile::uniqueFileName(folder.c_str(), "a/b", "xml", out, sizeof out, "."));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(myfile::uniqueFileName("relative", "Smith", "xml", out, sizeof out, "."));
  // A name that does not fit the caller's buffer is refused, never cut.
  const int exact = static_cast<int>(folder.size() + std::strlen("/Smith1.xml")) + 1;
  EXPECT_FALSE(myfile::uniqueFileName(folder.c_str(), "Smith", "xml", out, exact - 1, "."));
  EXPECT_TRUE(myfile::uniqueFileName(folder.c_str(), "Smith", "xml", out, exact, "."));
  EXPECT_FALSE(myfile::uniqueFileName(folder.c_str(), "Smith", "xml", nullptr, 10, "."));
  // A path longer than a stored path field is refused.
  const std::string longBase(MYMAXPATH - static_cast<int>(folder.size()), 'n');
  EXPECT_FALSE(myfile::uniqueFileName(folder.c_str(), longBase.c_str(), "x", out, 1000, "."));
}

}  // namespace
