// The chart text line: a chart's person, place and both birth date-hours as
// eleven fields, each followed by the separator, ended by CR LF. The backup
// file (separator ";") and the text export append such lines; the text import
// reads them back.
//
// Fields: last name, first name, sex ("Neuter", "Man", "Woman", empty for
// another code), local date-hour (short form, "ERROR" when invalid), city,
// county, state, country, longitude (hours with E/W), latitude (degrees with
// N/S), UT date-hour. Texts are the chart's bytes, each control character a
// blank (chartText, birthvalues.h: a line end inside a text would end the
// line); a field in which the separator would be found before its end
// (inside it, or begun by its last characters and ended by the separator
// after it, as "Ends|" before "||"), or that begins with a double quote or
// with the bytes of a byte-order mark, is written between double quotes with
// each quote inside doubled, so that the import reads it back whole. A line
// whose first bytes would still read as a byte-order mark (its first text and
// the separator together: "\xFE" before "\xFF", an empty text before
// "\xFF\xFE"), which the import would take for the mark of the file the line
// begins, has its first text quoted too.
//
// The texts are Windows-1252 bytes, and the import reads a line that is valid
// UTF-8 as UTF-8 (windows1252::judgeLine). A line whose Windows-1252 bytes
// happen to be valid UTF-8 ("\xC3\xA9lise", or the separator "\xDF\xA9")
// therefore ends with kWindows1252Mark after its last separator: a letter
// that is never found in UTF-8, so that the import reads the line as
// Windows-1252, as it was written (windows1252::markedLine). Readers take the
// mark for a twelfth field and pass over it, as they pass over every field
// after the eleventh.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "documents/linelayout.h"
#include "foundation/atomicfile.h"
#include "foundation/windows1252.h"

class CarteduCiel;

inline constexpr const char* kBackupSeparator = ";";
// The longest line the import reads, its line end not counted.
inline constexpr size_t kChartLineLimit = 999;
// "\xFF" (y with diaeresis): a byte that no UTF-8 text holds; the mark of
// every writer of lines (foundation/windows1252.h).
inline constexpr std::string_view kWindows1252Mark = windows1252::kWindows1252Mark;

// The fields of a line as horoscopeLine writes them: split at each separator
// outside double quotes, a quoted field's quotes taken away (a doubled quote
// inside gives one). A field that begins with a quote but is not closed
// before a separator or the end is taken as it stands. The line's end
// (CR, LF) must be taken off before; the empty text after the last
// separator is a field too.
std::vector<std::string> splitHoroscopeLine(const std::string& line, const std::string& separator);

// Why a line written with this separator could not be read back, or empty:
// no separator, a separator that holds a double quote or a line end, that
// begins or ends with a blank (the import trims its lines), or one so long
// that a chart's line, with its Windows-1252 mark, could pass kChartLineLimit.
std::string separatorProblem(const std::string& separator);

// The separator as typed in the export or the import dialog: "\t" stands
// for a tab, and a backslash before anything else is refused ("Only \t
// escape sequence is supported"); then separatorProblem. The one check of
// both dialogs, so that the import takes every separator the export takes.
// The problem, or empty with the separator in `separator`.
std::string typedSeparatorProblem(const std::string& typed, std::string& separator);

// The fields of the chart's line, each followed by the separator, as the
// line holds them (above), without the mark and the line end that the file
// it goes to adds (horoscopeLine, ChartLineFile).
std::string horoscopeLineFields(const CarteduCiel& chart, const std::string& separator);

// The whole line as a file of bytes holds it: the fields, the mark when they
// would pass for UTF-8, CR LF.
std::string horoscopeLine(const CarteduCiel& chart, const std::string& separator);

// A text file of lines, opened for appending (created when missing) by the
// rule of every writer (openFileToWrite, foundation/atomicfile.h): through
// links, only a regular file, never another user's, a FIFO refused at once.
//
// Lines are written as the file is written, as the import judges it
// (fileLayout, linelayout.h): a UTF-8 file takes UTF-8 lines, one that begins
// with the UTF-8 byte-order mark each ended as its last line is, one without
// it (whose every line reads as UTF-8, plain ASCII included, as another
// program saves it) ended by CR LF; a UTF-16 file (either byte order, with or
// without its mark) takes UTF-16 lines in its byte order, each ended as the
// file's last line is (CR LF when it has no line end); any other file of
// bytes (empty, new, or holding a line of Windows-1252 bytes) takes
// Windows-1252 lines (horoscopeLine) ended by CR LF. A UTF-16 file whose
// last character is cut (an odd number of bytes) is refused when it is
// opened, before anything is written: a line added after it could not be
// read. The first line appended starts on a line of its own: a file whose
// last line has no line end (one another program wrote) gets first the line
// end its own lines use (in a file of bytes LF alone, else CR LF); nothing
// else in it is touched. A file its user may write but not read is appended
// to as a file of bytes, as it stands.
class ChartLineFile {
 public:
  ChartLineFile() = default;
  ~ChartLineFile() { close(); }
  ChartLineFile(const ChartLineFile&) = delete;
  ChartLineFile& operator=(const ChartLineFile&) = delete;

  // False when refused: errno tells why (fileErrorText words it), or, for a
  // file whose text cannot take a line, refusal() does.
  bool open(const std::string& path);
  bool close();
  // Closes after a run that failed: a file this opening made and that no
  // line reached is removed, so that the run leaves no new empty file; a
  // file that was there before keeps what it held.
  void closeAfterFailure();
  bool isOpen() const { return fd_ >= 0; }
  // Why the file opened last cannot take lines; empty when errno says it.
  const std::string& refusal() const { return refusal_; }

  // How long the line of these fields (horoscopeLineFields) is as the import
  // reads it from this file: bytes or UTF-16 units, its end not counted.
  size_t readLength(const std::string& fields) const;
  // Appends the line of these fields whole, as the file is written, after the
  // line end the file lacks (see above). False when the write fails (errno
  // tells why); then the file is cut back to its length before, so that no
  // part of it remains.
  bool append(const std::string& fields);

 private:
  // The bytes of a Windows-1252 text in the file's encoding.
  std::string encoded(std::string_view text) const;

  int fd_ = -1;
  OpenedToWrite opened_;
  FileLayout layout_;
  std::string missing_;          // the line end the file lacks before the first line
  std::string lineEnd_ = "\r\n";  // the end of each line written
  std::string refusal_;
};

// Appends the chart's line, as the file is written. False for a null file
// or chart, or when the write fails (errno tells why); then the file is cut
// back to its length before, so that no part of the line remains.
bool writeHoroscopeLine(ChartLineFile* file, const CarteduCiel* chart, const char* separator);

// Opens the file at `path` for appending (made when missing), appends the
// chart's line and closes it. False, with the reason in `reason`
// (fileErrorText, or the refusal of a file whose text cannot take a line),
// when any of the three fails; a file it made is then removed.
bool appendHoroscopeLine(const std::string& path, const CarteduCiel& chart, const char* separator,
                         std::string& reason);
