// What reading one of the program's files left out, and the text that tells
// the user: every loader that keeps what reads and leaves out what does not
// fills one report and shows it in one box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecordFileReport {
  struct LeftOut {
    uint64_t number;  // the record's (or line's) number in the file, from 1
    std::string why;  // the field and what is wrong with it
  };
  int64_t size = -1;  // bytes of the file; -1 when its status cannot be read
  int error = 0;      // errno of a failed open or read; 0 when the file was read
  std::string reason;  // the reader's words for a file it did not read, when it has them
  uint64_t records = 0;           // whole records in the file
  std::vector<LeftOut> leftOut;   // the damaged records, in file order
  uint64_t beyondBound = 0;       // records after the most a file may hold, left out
  uint64_t bound = 0;             // that most
  uint64_t cutBytes = 0;          // bytes after the last whole record, left out

  bool leftSomethingOut() const { return !leftOut.empty() || beyondBound > 0 || cutBytes > 0; }
};

// The lines that say what was left out, one sentence a line, without the
// file's name: "Record 4 was left out: pen style 5, not 0 to 4.", or for
// several "3 of 372 records were left out:" followed by one line a record
// (the first `named` of them, then "and N more."), the records beyond the
// bound and the bytes of a cut record. `noun` is the singular of what the
// file holds ("record", "line"); `recordSize` names the size of a whole one
// in the cut-record sentence. Empty when nothing was left out.
std::string leftOutText(const RecordFileReport& report, const std::string& noun, uint64_t recordSize,
                        std::size_t named = 8);
