// The table generator refuses data that do not match the library's series.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/tests/tempfolder.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class TableGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/medeph_tablegen_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    const fs::path source = KORVANTA_DATA_DIR;
    fs::create_directories(root_ / "data");
    copyTreeToChange(source / "vsop87", root_ / "data" / "vsop87");
    copyTreeToChange(source / "elp2000-82b", root_ / "data" / "elp2000-82b");
    fs::create_directories(root_ / "out");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Replaces the first occurrence of `from` in a data file.
  void edit(const std::string& file, const std::string& from, const std::string& to) {
    const fs::path path = root_ / "data" / file;
    std::string text = readAll(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    writeAll(path, text);
  }

  bool generate() {
    const std::string command = std::string("'") + KORVANTA_BIN_DIR + "/medeph_tablegen' '" +
                                (root_ / "data").string() + "' '" + (root_ / "out").string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  fs::path root_;
};

TEST_F(TableGenerator, WritesTheTablesOfThePublishedData) {
  ASSERT_TRUE(generate());
  for (const char* file : {"vsop87_tables.cpp", "vsop87_full_tables.cpp", "elp82b_tables.cpp"})
    EXPECT_GT(fs::file_size(root_ / "out" / file), 100000u) << file;
}

TEST_F(TableGenerator, FailsOnAQuotedRowThatDiffers) {
  edit("elp2000-82b/ELP10", " 26.54261  14.24883", " 26.54261  14.24884");
  EXPECT_FALSE(generate());
}

TEST_F(TableGenerator, FailsOnASeriesTooShort) {
  // The Earth's L0 reduced to 558 terms, its header saying so.
  edit("vsop87/VSOP87D.ear", "*T**0    559 TERMS", "*T**0    558 TERMS");
  const fs::path path = root_ / "data" / "vsop87/VSOP87D.ear";
  std::string text = readAll(path);
  const size_t line = text.find("\n 4310    2 ") + 1;
  text.erase(line, text.find('\n', line) + 1 - line);
  writeAll(path, text);
  EXPECT_FALSE(generate());
}

TEST_F(TableGenerator, FailsOnASeriesOfAnotherLength) {
  // ELP14 is used whole: one term more is a different series.
  std::string text = readAll(root_ / "data" / "elp2000-82b/ELP14");
  const size_t second = text.find('\n') + 1;
  text.insert(second, text.substr(second, text.find('\n', second) + 1 - second));
  writeAll(root_ / "data" / "elp2000-82b/ELP14", text);
  EXPECT_FALSE(generate());
}

TEST_F(TableGenerator, FailsOnOtherArgumentConstants) {
  edit("vsop87/vsop87.txt", "1.75347045953", "1.75347045954");
  EXPECT_FALSE(generate());
}

TEST_F(TableGenerator, FailsOnAMissingFile) {
  fs::remove(root_ / "data" / "elp2000-82b/ELP36");
  EXPECT_FALSE(generate());
}

}  // namespace
