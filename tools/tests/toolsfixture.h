// A temporary folder, a recorder of the boxes shown and a count of the beeps,
// for the tests of the tools program's jobs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/recordcodec.h"
#include "foundation/tests/tempfolder.h"
#include "platform/msgbox.h"
#include "tools/datafiles.h"

inline int gToolsBeeps = 0;

// The column texts of a sound new record of each kind, as typed in an editor's row.
inline std::vector<const char*> freshRow(DataKind kind) {
  switch (kind) {
    case DataKind::cities: return {"Newtown", "", "01h00'00.00\" E", " 10d00'00.00\" N", "2"};
    case DataKind::timeZones: return {"2001-01-01 00:00", "2001-06-01 00:00", "-1h", "New period"};
    case DataKind::directories: return {"Spain", "Spain", ""};
    case DataKind::stars: break;
  }
  return {"7", "New", "2000-01-01 12:00:00.00 GD", "2.5", "A0", "10d", "20d", "0d", "0d", "c"};
}

class ToolsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    gToolsBeeps = 0;
    previousBeep_ = setToolsBeep([] { ++gToolsBeeps; });
  }
  void TearDown() override {
    setToolsBeep(previousBeep_);
    TempFolderTest::TearDown();
  }

  // The stored bytes of some records, one after the other.
  template <typename T>
  static std::string recordsBytes(const std::vector<T>& records) {
    std::string bytes;
    for (const T& r : records) {
      uint8_t b[RecordCodec<T>::kStoredSize];
      encodeRecord(r, b);
      bytes.append(reinterpret_cast<const char*>(b), sizeof b);
    }
    return bytes;
  }

  template <typename T>
  static std::vector<T> readRecords(const std::string& file) {
    const std::string bytes = readWhole(file);
    std::vector<T> records;
    for (size_t at = 0; at + RecordCodec<T>::kStoredSize <= bytes.size(); at += RecordCodec<T>::kStoredSize)
      records.push_back(decodeRecord<T>(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    return records;
  }

  void makeFolder(const std::string& relative) { std::filesystem::create_directories(path(relative)); }

  msgbox::MessageRecorder boxes_;
  msgbox::ScopedPresenter presenter_{boxes_};

 private:
  ToolsBeepHook previousBeep_ = nullptr;
};
