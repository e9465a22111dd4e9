// The text import: a text file of chart lines (chartline.h, fields joined by
// a separator) becomes one horoscope file per line in a target folder. A line
// without longitude, latitude or UT date-hour takes them from the cities and
// time-zone files; each chart is computed and written as "<last>_<first><n>.xml"
// with the first number n from 0 that is free. An optional log file receives
// the course of the import, one entry a line ("caption: text" or the text).
//
// Texts: each control character of a field (a tab, a vertical tab, a form
// feed, the controls of the five bytes Windows-1252 leaves empty ...) is a
// blank, as every reader and writer of a chart's texts holds it (chartText,
// birthvalues.h); the log says which, a tab aside.
//
// File names: blanks, the separator and '/' are removed from the names, a
// base left as "_" is "noname", the name goes from Windows-1252 to UTF-8, and
// the file is created only when it does not exist (never replaced) directly in
// the target folder. Each base's next number is remembered during a run, so
// that many lines of one person cost no repeated probing. Lines end with LF,
// CR LF or CR alone. Lines of more than 999 characters are refused whole.
//
// Encodings (linelayout.h): a file with a UTF-16 byte-order mark, or
// without one whose byte pairs, over the whole file, hold their NULs on one
// side far more than on the other and whose line ends and surrogate pairs
// agree, is read as UTF-16 (little or big end first), a line that is not
// valid UTF-16 refused with that reason. Any other file is read line by
// line by the one verdict of every reader of lines (windows1252::judgeLine,
// the rule by which the chart line's writer marks a Windows-1252 line that
// would pass for UTF-8): a UTF-8 byte-order mark at the start of any line is
// passed over, whatever follows it (files joined into one leave theirs
// there); then a line that is valid UTF-8 is read as UTF-8, any other as
// Windows-1252; in a file that holds lines of both kinds the log says for
// each line how it was read. In a UTF-8 line (or a UTF-16 one) the character
// U+FEFF anywhere else, at the start of a later field as inside one, is
// refused as every character Windows-1252 cannot hold. A line holding a NUL
// character is refused with that reason.
#pragma once

#include <cstdio>
#include <string>

#include "documents/chartline.h"
#include "platform/windowhandle.h"

class CarteduCiel;
struct Options;

inline constexpr int kImportLineLimit = static_cast<int>(kChartLineLimit);

// The import log: a text file opened for appending; without a file the
// entries are dropped. Every write is checked: after the first that fails
// the log takes no more entries and keeps the system's reason. Its entries
// are Windows-1252 text, as the program's boxes: a UTF-8 line of the import
// file, a path (windows1252::fromPath) and the system's reasons
// (foundation/outsidetext.h) are converted to it.
class ImportLog {
 public:
  ImportLog() = default;
  ~ImportLog() { close(); }
  ImportLog(const ImportLog&) = delete;
  ImportLog& operator=(const ImportLog&) = delete;

  // False, with the reason in failure(), when the file cannot be opened for appending.
  bool open(const std::string& path);
  // False when an entry, or the close itself, could not be written whole.
  bool close();
  // "caption: text" (or the text alone for an empty caption) and CR LF.
  void entry(const std::string& caption, const std::string& text);
  // An entry that says why a line was not imported or the run failed; the
  // first since takeError is kept, with or without a file, for the run's box.
  void error(const std::string& caption, const std::string& text);
  // That first error as "caption: text" (the caption "Import Error" left
  // out), forgotten; empty when there was none.
  std::string takeError();
  // The system's reason of the first open or write that failed; empty while none has.
  const std::string& failure() const { return failure_; }

 private:
  std::FILE* file_ = nullptr;
  std::string failure_;
  std::string error_;
};

// What a run did, for its box: the charts written, the lines not imported
// (an empty line is none), why the first of them was not, or why the run
// failed before its lines, and the line at which "B&reak on all error"
// stopped the run (0 when it read to the end).
struct ImportReport {
  bool ran = false;  // the run read its file, or tried to: not stopped before (by a log it cannot open ...)
  long written = 0;
  long notImported = 0;
  std::string firstError;
  long stoppedAt = 0;
};

// The report worded for the run's box, each part on a line of its own:
// "3 chart(s) were written; 7 line(s) were not imported.", "First error:
// Line 4: ...", "The import stopped at line 4 (Break on all error); the
// lines after it were not read."
std::string importReportText(const ImportReport& report);

// Fills the chart from one line and computes it; true when the chart is ready
// to be written. Warnings and errors go to the log, "Line n: " before every
// warning and before the errors about a field when the line number is given.
// A control character of a field is a blank (chartText), with a warning
// naming the field (a tab aside, which the import has always taken out). A
// value outside its range (documents/birthvalues.h: a text longer than the
// chart keeps, a date's year or seconds, U.T. - Legal) refuses the line, the
// error naming the field; the word ERROR (the text export's word for an
// unknown value) in a date or coordinate field reads as the empty field.
// With `utf8` the line is UTF-8 text (see importHoroscopesFromText): a letter
// Windows-1252 cannot hold refuses the line, as New horoscope refuses it.
// A chart the ephemeris gives no planets is refused with the reason
// (chartRefusalText), also in `refusal` when given.
bool importHoroscopeLine(const std::string& line, const std::string& separator, CarteduCiel& chart,
                         ImportLog& log, WindowHandle owner, Options* const* holder, long lineNumber = 0,
                         bool utf8 = false, std::string* refusal = nullptr);

// Imports every line of the file; true when every line was imported. False
// at once (no log) when a path or the separator is empty, there is no options
// record, the target folder is not a whole path (isWholeFolderPath) or does
// not exist, or the log is the file to import. A log that cannot be opened
// stops the run before any line is read; a log write that fails lets the
// run go on without its log. In both cases `logFailure` (when given) holds
// the message for the user: the log's path, the system's reason and what
// became of the run; it is empty when the log holds the whole run. While the
// ephemeris gives no planets the run stops at the first line it refuses for
// that (every other line would be refused alike): `refusal` (when given)
// then holds the text of the one box, the reason and the line it stopped at.
// A file the system refuses to the run (the import file cannot be opened or
// read, a chart's file cannot be written) is logged with the path and the
// system's reason; `failure` (when given) holds the first of them: what
// failed, the file and the reason, each on its own line. `report` (when
// given) holds what the run did (ImportReport), whether or not it has a log.
bool importHoroscopesFromText(const std::string& importFile, const std::string& targetDirectory,
                              const std::string& logFile, const std::string& separator, WindowHandle owner,
                              Options* const* holder, bool breakOnError, std::string* logFailure = nullptr,
                              std::string* refusal = nullptr, std::string* failure = nullptr,
                              ImportReport* report = nullptr);

// A folder named from the root ("/..."): a relative one would depend on the
// folder the program was started in.
bool isWholeFolderPath(const std::string& folder);

// The file name base of a chart: "<last>_<first>" without blanks, separator
// or '/', "noname" when only "_" is left; Windows-1252 bytes.
std::string importFileBase(const char* lastName, const char* firstName, const std::string& separator);
