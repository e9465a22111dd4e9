// Files a user may have named so that they look like the temporaries earlier
// versions made (a backup of an index, a report of a year, a copy of the
// options, a scan), left days old: no sweep may ever remove them.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline const char* const kLookAlikeNames[] = {
    "index1.kvt.backup", "report.~2024.1", "optionsk244.kvt.~2025.1", "Budget 2023.~12.1", "scan.~print.abcdef.pdf",
};

// Writes each of them in `folder`, last changed three days ago.
inline void leaveLookAlikes(const std::filesystem::path& folder) {
  const std::time_t then = std::time(nullptr) - 3 * 24 * 60 * 60;
  const struct timespec times[2] = {{then, 0}, {then, 0}};
  for (const char* name : kLookAlikeNames) {
    const std::filesystem::path file = folder / name;
    std::ofstream(file, std::ios::binary) << "the user's own";
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
  }
}

// Those of them no longer in `folder` as they were left, one name a line.
inline std::string lookAlikesGone(const std::filesystem::path& folder) {
  std::string gone;
  for (const char* name : kLookAlikeNames) {
    std::ifstream in(folder / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || bytes != "the user's own") gone += std::string(name) + "\n";
  }
  return gone;
}
