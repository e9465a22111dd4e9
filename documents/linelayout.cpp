#include "documents/linelayout.h"

#include <unistd.h>

#include <QChar>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "documents/chartline.h"
#include "foundation/windows1252.h"

namespace {

// Whether a file without a byte-order mark is UTF-16, and which end first,
// judged over all its bytes. In UTF-16 text the Latin letters, digits,
// separators and line ends of chart lines (U+0001 to U+00FF) hold a NUL
// byte, all on the same side of their pairs: the second in UTF-16LE, the
// first in UTF-16BE. A character U+xx00 (U+0100, U+0300, U+3000, U+4E00 ...)
// holds its NUL on the other side, but such characters are few beside the
// dates and coordinates of each line. A file of bytes holds no NUL, or a few
// as damage, scattered on both sides, or blocks of them that the file system
// left zeroed, which count for neither side. So, pairs of two NULs left out,
// the file is UTF-16 in one byte order when:
// - one pair in eight at least has its NUL on that side, and more than twice
//   as many pairs have it there as on the other side;
// - read in that order, it holds at least as many line ends (U+000A, U+000D)
//   as read in the other;
// - read in that order, at most one unit in 32 is a surrogate without its pair.
// A line that is not valid UTF-16 is then refused by itself, with the reason.
class Utf16Evidence {
 public:
  void feed(std::string_view bytes) {
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (size_++ % 2 == 0) {
        first_ = b;
        continue;
      }
      if (first_ == 0 && b == 0) {
        ++nulPairs_;
        continue;
      }
      little_.take(static_cast<char16_t>(b << 8 | first_));
      big_.take(static_cast<char16_t>(first_ << 8 | b));
    }
  }
  FileText verdict() const {
    const size_t pairs = size_ / 2 - nulPairs_;
    if (little_.holds(big_, pairs)) return FileText::utf16le;
    if (big_.holds(little_, pairs)) return FileText::utf16be;
    return FileText::bytes;
  }

 private:
  // The file read as UTF-16 in one byte order.
  struct Order {
    size_t latin = 0;       // units whose high byte is NUL
    size_t lineEnds = 0;    // U+000A and U+000D
    size_t unpaired = 0;    // surrogates without their pair
    bool highOpen = false;  // a high surrogate waits for its low one
    void take(char16_t unit) {
      if (unit <= 0xFF) ++latin;
      if (unit == u'\n' || unit == u'\r') ++lineEnds;
      const bool high = QChar::isHighSurrogate(unit), low = QChar::isLowSurrogate(unit);
      if (highOpen != low) ++unpaired;  // a high one not followed by a low one, or a low one alone
      highOpen = high;
    }
    bool holds(const Order& other, size_t pairs) const {
      const size_t open = highOpen ? 1 : 0;
      return pairs > 0 && latin * 8 >= pairs && latin > 2 * other.latin && lineEnds >= other.lineEnds &&
             (unpaired + open) * 32 <= pairs;
    }
  };
  Order little_, big_;
  size_t size_ = 0;
  size_t nulPairs_ = 0;
  unsigned first_ = 0;  // the first byte of the pair being read
};

}  // namespace

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool LineReader::next(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  bool any = false;
  size_t units = 0;
  for (;;) {
    if (size_ - at_ < unit_) {
      if (ended_) {
        if (at_ < size_) {  // half a unit
          any = true;
          if (!tooLong) line.append(buffer_ + at_, size_ - at_);
          at_ = size_;
        }
        return any && !failed_;
      }
      fill();
      continue;
    }
    if (skip_ > 0) {
      const size_t n = std::min(skip_, size_ - at_);
      at_ += n;
      skip_ -= n;
      continue;
    }
    // The LF of a CR LF that ended the last line, wherever the reads cut the pair.
    if (afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      if (unitAt(at_) == '\n') {
        at_ += unit_;
        continue;
      }
    }
    any = true;
    size_t end = at_;
    while (size_ - end >= unit_ && unitAt(end) != '\n' && unitAt(end) != '\r') end += unit_;
    if (!tooLong) {
      line.append(buffer_ + at_, end - at_);
      units += (end - at_) / unit_;
      if (units > kChartLineLimit) {
        tooLong = true;
        line.clear();
      }
    }
    at_ = end;
    if (size_ - end >= unit_) {
      afterCarriageReturn_ = unitAt(end) == '\r';
      at_ += unit_;
      return true;
    }
  }
}

void LineReader::fill() {
  const size_t kept = size_ - at_;
  std::memmove(buffer_, buffer_ + at_, kept);
  at_ = 0;
  size_ = kept;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer_ + size_, sizeof buffer_ - size_, offset_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      error_ = errno;
    }
    if (n <= 0) {
      ended_ = true;
      return;
    }
    size_ += static_cast<size_t>(n);
    offset_ += n;
    return;
  }
}

FileLayout fileLayout(int fd, bool judgeLines) {
  FileLayout layout;
  std::string chunk(LineReader::kReadSize, '\0');
  off_t offset = 0;
  const auto readChunk = [&] {
    size_t got = 0;
    while (got < chunk.size()) {
      const ssize_t n = ::pread(fd, chunk.data() + got, chunk.size() - got, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
      offset += n;
    }
    return std::string_view(chunk.data(), got);
  };
  const std::string_view start = readChunk();
  if (start.substr(0, 2) == "\xFF\xFE") {
    layout = {FileText::utf16le, 2};
  } else if (start.substr(0, 2) == "\xFE\xFF") {
    layout = {FileText::utf16be, 2};
  } else if (windows1252::beginsWithUtf8Mark(start)) {
    layout.mark = windows1252::kUtf8ByteOrderMark.size();
    layout.utf8 = true;
  } else {
    Utf16Evidence evidence;
    for (std::string_view part = start; !part.empty(); part = readChunk()) evidence.feed(part);
    layout.text = evidence.verdict();
  }
  if (judgeLines && layout.text == FileText::bytes) {
    auto reader = std::make_unique<LineReader>(fd, layout);
    std::string line;
    bool tooLong = false, utf8 = false, ansi = false, any = false;
    while (reader->next(line, tooLong) && !(utf8 && ansi)) {
      const windows1252::LineBytes judged = windows1252::judgeLine(line);
      any = any || !judged.text.empty() || tooLong;
      if (!judged.utf8)
        ansi = true;
      else if (!judged.ascii)
        utf8 = true;
    }
    layout.linesDisagree = utf8 && ansi;
    layout.utf8 = layout.utf8 || (any && !ansi);
  }
  return layout;
}

