// How a text file of chart lines is written, as the text import reads it
// and as the writer of lines follows it when it appends (chartline.h).
//
// UTF-16 in either byte order is known by its byte-order mark or, without
// one, by what its byte pairs hold over the whole file: in UTF-16 text the
// Latin letters, digits, separators and line ends of chart lines hold a NUL
// byte, all on the same side of their pairs, which a file of bytes never
// shows. Any other file is bytes, each line read by the verdict of every
// reader of lines (windows1252::judgeLine): a UTF-8 byte-order mark at its
// start passed over, then UTF-8 when it is valid UTF-8 (plain ASCII is),
// else Windows-1252, whatever the other lines are. Such a file is UTF-8 text
// when it holds a line and every line of it reads as UTF-8 (a file of plain
// ASCII is), or when it begins with the mark. Lines end with LF, CR LF or CR
// alone, each kind anywhere in one file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

enum class FileText { bytes, utf16le, utf16be };

struct FileLayout {
  FileText text = FileText::bytes;
  size_t mark = 0;             // the byte-order mark's bytes at the start
  bool linesDisagree = false;  // bytes: some lines UTF-8 beyond ASCII, some Windows-1252
  bool utf8 = false;           // bytes: UTF-8 text (above)
};

// The unit of text that begins at byte `at` of bytes of that text: a byte,
// or a UTF-16 unit in its byte order (two bytes from `at`).
inline unsigned textUnitAt(std::string_view bytes, size_t at, FileText text) {
  const auto b = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  if (text == FileText::bytes) return b(at);
  return text == FileText::utf16be ? b(at) << 8 | b(at + 1) : b(at + 1) << 8 | b(at);
}

// The layout of the file open as `fd`, read from its start whatever the
// descriptor's offset: its mark, or whether it is UTF-16 without one (read
// once through); with `judgeLines`, for a file of bytes whether its lines
// disagree and whether it is UTF-8 text (read once through again).
FileLayout fileLayout(int fd, bool judgeLines = true);

// Whether every byte is below 0x80.
bool isAscii(std::string_view text);

// Lines of a file, ended by LF, CR LF or CR alone (as older spreadsheets
// save them), each kind anywhere in one file; a line longer than the import
// reads (kChartLineLimit units) is reported as such and its whole text
// skipped. A UTF-16 file is read by 16-bit units: a line holds the bytes of
// its units, and a byte left alone at the end of the file belongs to the last
// line. The file is read from its start, whatever the descriptor's offset,
// which is left as it is.
class LineReader {
 public:
  LineReader(int fd, const FileLayout& layout)
      : fd_(fd), unit_(layout.text == FileText::bytes ? 1 : 2), text_(layout.text), skip_(layout.mark) {}

  // False at the end of the file or on a read error (see failed()).
  bool next(std::string& line, bool& tooLong);
  bool failed() const { return failed_; }
  // The system's error of the read that failed.
  int error() const { return error_; }

  static constexpr size_t kReadSize = 65536;

 private:
  unsigned unitAt(size_t i) const { return textUnitAt(std::string_view(buffer_, size_), i, text_); }
  // Reads on, keeping the part of a unit that the last read cut.
  void fill();

  int fd_;
  size_t unit_;
  FileText text_;
  size_t skip_;
  char buffer_[kReadSize];
  off_t offset_ = 0;  // of the file's next byte to read
  size_t at_ = 0, size_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  int error_ = 0;
  bool afterCarriageReturn_ = false;
};
