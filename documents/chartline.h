// The chart text line: a chart's person, place and both birth date-hours as
// eleven fields, each followed by the separator, ended by CR LF. The backup
// file (separator ";") and the text export append such lines; the text import
// reads them back.
//
// Fields: last name, first name, sex ("Neuter", "Man", "Woman", empty for
// another code), local date-hour (short form, "ERROR" when invalid), city,
// county, state, country, longitude (hours with E/W), latitude (degrees with
// N/S), UT date-hour. Texts are the chart's bytes, unquoted.
#pragma once

#include <string>

class CarteduCiel;

inline constexpr const char* kBackupSeparator = ";";

// The whole line, CR LF included.
std::string horoscopeLine(const CarteduCiel& chart, const std::string& separator);

// A text file of lines, opened for appending (created when missing).
class ChartLineFile {
 public:
  ChartLineFile() = default;
  ~ChartLineFile() { close(); }
  ChartLineFile(const ChartLineFile&) = delete;
  ChartLineFile& operator=(const ChartLineFile&) = delete;

  bool open(const std::string& path);
  bool close();
  bool isOpen() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// Appends the chart's line. False for a null file or chart, or when the
// write fails (errno tells why); then the file is cut back to its length
// before, so that no part of the line remains.
bool writeHoroscopeLine(ChartLineFile* file, const CarteduCiel* chart, const char* separator);

// Opens the file at `path` for appending (made when missing), appends the
// chart's line and closes it. False, with the system's reason in `reason`,
// when any of the three fails.
bool appendHoroscopeLine(const std::string& path, const CarteduCiel& chart, const char* separator,
                         std::string& reason);
