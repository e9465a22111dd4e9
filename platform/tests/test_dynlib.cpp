#include <elf.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/tests/tempfolder.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/windows1252.h"
#include "platform/dynlib.h"

namespace {

namespace fs = std::filesystem;

struct ChildLoad {
  bool finished = false;  // within the deadline
  int status = 0;         // as waitpid gives it
  std::string said;       // "loaded", or the refusal's reason
};

// Loads `path` in a forked child, so that a load that stops with a signal or
// waits for ever fails the case instead of the whole test program.
ChildLoad loadInChild(const std::string& path) {
  ChildLoad result;
  int channel[2];
  if (::pipe(channel) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    DynamicLibraryHandle library = openDynamicLibrary(path.c_str());
    const std::string said = library ? std::string("loaded") : dynamicLibraryError();
    if (::write(channel[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(channel[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char chunk[512];
  for (;;) {
    pollfd p{channel[0], POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline) break;
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t got = ::read(channel[0], chunk, sizeof chunk);
    if (got <= 0) {
      result.finished = true;
      break;
    }
    result.said.append(chunk, static_cast<size_t>(got));
  }
  ::close(channel[0]);
  if (!result.finished) ::kill(child, SIGKILL);
  ::waitpid(child, &result.status, 0);
  return result;
}

TEST(DynamicLibrary, RefusesWhatCannotBeLoaded) {
  EXPECT_EQ(openDynamicLibrary(nullptr), nullptr);
  EXPECT_EQ(openDynamicLibrary("libm.so.6"), nullptr);  // by absolute path only
  EXPECT_EQ(dynamicLibraryError(), "not an absolute path");
  EXPECT_EQ(openDynamicLibrary("/nonexistent/libnothing.so"), nullptr);
  EXPECT_NE(dynamicLibraryError().find("libnothing.so"), std::string::npos);
  EXPECT_EQ(dynamicLibrarySymbol(nullptr, "cos"), nullptr);
  EXPECT_FALSE(closeDynamicLibrary(nullptr));
  DynamicLibrary none("/nonexistent/libnothing.so");
  EXPECT_FALSE(none.isOpen());
  EXPECT_EQ(none.function<void (*)()>("anything"), nullptr);
}

TEST(DynamicLibrary, NamedLibrariesComeFromTheLoadersSearch) {
  DynamicLibraryHandle libm = openNamedDynamicLibrary("libm.so.6");
  ASSERT_NE(libm, nullptr);
  EXPECT_NE(dynamicLibrarySymbol(libm, "cos"), nullptr);
  EXPECT_TRUE(closeDynamicLibrary(libm));

  EXPECT_EQ(openNamedDynamicLibrary("libnothing-at-all.so"), nullptr);
  EXPECT_NE(dynamicLibraryError().find("libnothing-at-all.so"), std::string::npos);
  EXPECT_EQ(openNamedDynamicLibrary("./libm.so.6"), nullptr);  // never the current folder
  EXPECT_EQ(openNamedDynamicLibrary(""), nullptr);
  EXPECT_EQ(openNamedDynamicLibrary(nullptr), nullptr);
}

// A library file that is no regular file or is shorter than its headers say
// is refused with the path and why, before the loader waits on it or maps
// pages that are not there.
TEST(DynamicLibrary, ADamagedLibraryFileIsRefusedWithItsReason) {
  const fs::path whole = fs::path(KORVANTA_BIN_DIR) / "libmedeph.so";
  if (!fs::is_regular_file(whole)) GTEST_SKIP() << "no ephemeris library in this build";
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const ScopedTempFolder made("korvanta-dynlib");
  ASSERT_FALSE(made.dir().empty());
  const fs::path& folder = made.dir();
  auto copyOf = [&](const char* name, size_t length) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(length));
    return path.string();
  };
  const std::string fifo = (folder / "fifo.so").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Where the loaded segments end: past it lie only the sections the loader
  // never maps, and the section table.
  ASSERT_GE(bytes.size(), sizeof(Elf64_Ehdr));
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  size_t segmentsEnd = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + i * header.e_phentsize, sizeof segment);
    if (segment.p_type == PT_LOAD) segmentsEnd = std::max<size_t>(segmentsEnd, segment.p_offset + segment.p_filesz);
  }
  ASSERT_LT(segmentsEnd, bytes.size());
  std::string bigEndian = bytes;
  bigEndian[EI_DATA] = ELFDATA2MSB;
  const std::string bigEndianPath = (folder / "big-endian.so").string();
  std::ofstream(bigEndianPath, std::ios::binary).write(bigEndian.data(), static_cast<std::streamsize>(bigEndian.size()));
  const std::string cutShort = "the file is cut short: its headers describe ";
  const struct {
    std::string path, reason;
  } cases[] = {
      {copyOf("whole.so", bytes.size()), "loaded"},
      {copyOf("quarter.so", segmentsEnd / 4), cutShort},  // its loaded segments cut: SIGBUS once mapped
      {copyOf("half.so", segmentsEnd / 2), cutShort},
      {copyOf("no-last-segment-byte.so", segmentsEnd - 1), cutShort},
      // Cut after its loaded segments: the section table is gone, which the
      // loader never reads.
      {copyOf("no-section-table.so", segmentsEnd), "loaded"},
      {copyOf("no-last-byte.so", bytes.size() - 1), "loaded"},
      {bigEndianPath, "a big-endian library: this machine loads little-endian libraries only"},
      {fifo, "not a regular file"},
      {folder.string(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ChildLoad load = loadInChild(c.path);
    ASSERT_TRUE(load.finished) << "the load still waits";
    ASSERT_TRUE(WIFEXITED(load.status)) << "stopped by signal " << WTERMSIG(load.status);
    if (c.reason == "loaded") {
      EXPECT_EQ(load.said, "loaded");
      continue;
    }
    EXPECT_EQ(load.said.rfind(c.path + ": " + c.reason, 0), 0u) << load.said;
  }
  // A library named by absolute path for the scripting is looked at alike.
  EXPECT_EQ(openNamedDynamicLibrary(fifo.c_str()), nullptr);
  EXPECT_EQ(dynamicLibraryError(), fifo + ": not a regular file");
}

// The loader's reasons reach the user as every outside text does: in the
// user's language where Windows-1252 holds it, else in English (the loader
// is asked in English then), the path at their start as every path is
// shown; never the locale's UTF-8 bytes.
TEST(DynamicLibrary, TheLoadersReasonIsInTheUsersLanguageElseEnglish) {
  const ScopedTempFolder scratch("korvanta-loader");
  const fs::path folder = scratch.dir() / "Biblioth\xC3\xA8que";
  fs::create_directories(folder);
  // Long enough for the loader to read a header, and no ELF file.
  const std::string junk = (folder / "libjunk.so").string();
  std::ofstream(junk, std::ios::binary) << std::string(4096, 'x');
  inEachLanguage([&](const SystemSays& says) {
    EXPECT_EQ(openDynamicLibrary(junk.c_str()), nullptr);
    EXPECT_EQ(dynamicLibraryError(), windows1252::fromPath(junk) + ": " + says.notElf);
    EXPECT_EQ(openNamedDynamicLibrary("libnothing-at-all.so"), nullptr);
    EXPECT_EQ(dynamicLibraryError(), std::string("libnothing-at-all.so: ") + says.noLibrary);
  });
}

}  // namespace
