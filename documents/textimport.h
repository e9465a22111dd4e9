// The text import: a text file of chart lines (chartline.h, fields joined by
// a separator) becomes one horoscope file per line in a target folder. A line
// without longitude, latitude or UT date-hour takes them from the cities and
// time-zone files; each chart is computed and written as "<last>_<first><n>.xml"
// with the first number n from 0 that is free. An optional log file receives
// the course of the import, one entry a line ("caption: text" or the text).
//
// File names: blanks, the separator and '/' are removed from the names, a
// base left as "_" is "noname", the name goes from Windows-1252 to UTF-8, and
// the file is created only when it does not exist (never replaced) directly in
// the target folder. Each base's next number is remembered during a run, so
// that many lines of one person cost no repeated probing. Lines of more than
// 999 characters are refused whole.
#pragma once

#include <cstdio>
#include <string>

#include "platform/windowhandle.h"

class CarteduCiel;
struct Options;

inline constexpr int kImportLineLimit = 999;

// The import log: a text file opened for appending; without a file the
// entries are dropped.
class ImportLog {
 public:
  ImportLog() = default;
  ~ImportLog() { close(); }
  ImportLog(const ImportLog&) = delete;
  ImportLog& operator=(const ImportLog&) = delete;

  bool open(const std::string& path);
  void close();
  // "caption: text" (or the text alone for an empty caption) and CR LF.
  void entry(const std::string& caption, const std::string& text);

 private:
  std::FILE* file_ = nullptr;
};

// Fills the chart from one line and computes it; true when the chart is ready
// to be written. Warnings and errors go to the log.
bool importHoroscopeLine(const std::string& line, const std::string& separator, CarteduCiel& chart,
                         ImportLog& log, WindowHandle owner, Options* const* holder);

// Imports every line of the file; true when every line was imported. False
// at once (no log) when a path or the separator is empty, there is no options
// record, the target folder does not exist or the log is the file to import.
bool importHoroscopesFromText(const std::string& importFile, const std::string& targetDirectory,
                              const std::string& logFile, const std::string& separator, WindowHandle owner,
                              Options* const* holder, bool breakOnError);

// The file name base of a chart: "<last>_<first>" without blanks, separator
// or '/', "noname" when only "_" is left; Windows-1252 bytes.
std::string importFileBase(const char* lastName, const char* firstName, const std::string& separator);
