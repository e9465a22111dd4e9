#include "documents/chartline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "data/placerecords.h"
#include "documents/birthvalues.h"
#include "engine/carteduciel.h"
#include "foundation/myangle.h"
#include "foundation/windows1252.h"
#include "platform/strings.h"

namespace {

std::string angleText(long double value, bool hours) {
  const myangle a = hours ? longitudeAngle(value, 2) : latitudeAngle(value, 2);
  char buffer[64];
  a.format(buffer, sizeof buffer, 2);
  return buffer;
}

// Whether the text begins as the import's byte-order marks do: the first
// line of a file that began so would lose them, or be read as UTF-16.
bool beginsLikeAByteOrderMark(const std::string& text) {
  for (const std::string_view mark : {windows1252::kUtf8ByteOrderMark, std::string_view("\xFF\xFE"),
                                      std::string_view("\xFE\xFF")})
    if (std::string_view(text).substr(0, mark.size()) == mark) return true;
  return false;
}

// The text between double quotes, each quote inside doubled.
std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (const char c : text) {
    q += c;
    if (c == '"') q += '"';
  }
  return q + '"';
}

// The field as the line holds it: quoted when it begins with a quote or a
// byte-order mark, or when the import, which splits at the first separator
// it finds, would find one before the field's end: inside the field, or
// begun by its last characters and ended by the separator that follows it
// ("Ends|" before "||").
std::string lineField(const std::string& text, const std::string& separator) {
  const bool splits = (text + separator).find(separator) < text.size();
  if (!splits && (text.empty() || text.front() != '"') && !beginsLikeAByteOrderMark(text)) return text;
  return quoted(text);
}

// What the end of a file shows of its lines, read through its descriptor in
// the units of its text (bytes, or UTF-16 in its byte order): the last line
// end within its last bytes (CR LF, LF or CR alone; empty when there is
// none), and whether the file ends with one (an empty file, or one of its
// mark alone, does; so does one whose end cannot be read, which is left as
// it stands). A UTF-16 file cut inside its last unit says so.
struct FileEnd {
  std::string lastLineEnd;
  bool ended = true;
  bool halfUnit = false;
};

FileEnd fileEnd(int fd, const FileLayout& layout) {
  FileEnd end;
  struct stat st {};
  const off_t start = static_cast<off_t>(layout.mark);
  const off_t unit = layout.text == FileText::bytes ? 1 : 2;
  if (::fstat(fd, &st) != 0 || st.st_size <= start) return end;
  if ((st.st_size - start) % unit != 0) {
    end.halfUnit = true;
    return end;
  }
  const auto readAt = [fd](off_t from, size_t size, std::string& bytes) {
    bytes.assign(size, '\0');
    size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(fd, bytes.data() + got, size - got, from + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    return got == size;
  };
  const auto unitAt = [&](const std::string& bytes, size_t i) {
    return textUnitAt(bytes, i * static_cast<size_t>(unit), layout.text);
  };
  constexpr off_t kLooked = 65536;  // far more than a line the import reads; a whole number of units
  const off_t from = st.st_size - start > kLooked ? st.st_size - kLooked : start;
  std::string tail;
  if (!readAt(from, static_cast<size_t>(st.st_size - from), tail)) return end;
  const size_t units = tail.size() / static_cast<size_t>(unit);
  const unsigned last = unitAt(tail, units - 1);
  end.ended = last == '\n' || last == '\r';
  size_t k = units;
  while (k > 0 && unitAt(tail, k - 1) != '\n' && unitAt(tail, k - 1) != '\r') --k;
  if (k == 0) return end;
  if (unitAt(tail, k - 1) == '\r') {
    end.lastLineEnd = "\r";  // a CR that no LF follows
    return end;
  }
  // A LF: the unit before it tells, read before the tail when it begins there.
  std::string before;
  const bool afterReturn = k > 1 ? unitAt(tail, k - 2) == '\r'
                                 : from > start && readAt(from - unit, static_cast<size_t>(unit), before) &&
                                       unitAt(before, 0) == '\r';
  end.lastLineEnd = afterReturn ? "\r\n" : "\n";
  return end;
}

const char* textName(FileText text) {
  return text == FileText::utf16le ? "UTF-16 (little-endian)" : "UTF-16 (big-endian)";
}

}  // namespace

std::vector<std::string> splitHoroscopeLine(const std::string& line, const std::string& separator) {
  std::vector<std::string> fields;
  if (separator.empty()) return {line};
  size_t at = 0;
  for (;;) {
    if (at < line.size() && line[at] == '"') {
      // A quoted field ends at a single quote that a separator or the end follows.
      std::string text;
      size_t i = at + 1;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] != '"') {
          text += line[i++];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          text += '"';
          i += 2;
        } else {
          closed = i + 1 == line.size() || line.compare(i + 1, separator.size(), separator) == 0;
          break;
        }
      }
      if (closed) {
        fields.push_back(std::move(text));
        at = i + 1;
        if (at == line.size()) return fields;
        at += separator.size();
        continue;
      }
    }
    const size_t next = line.find(separator, at);
    if (next == std::string::npos) {
      fields.push_back(line.substr(at));
      return fields;
    }
    fields.push_back(line.substr(at, next - at));
    at = next + separator.size();
  }
}

std::string separatorProblem(const std::string& separator) {
  if (separator.empty()) return "Separator connot be empty";
  if (separator.find_first_of("\"\r\n") != std::string::npos)
    return "The separator holds a double quote or a line end: the import could not read the lines back.";
  if (separator.front() == ' ' || separator.back() == ' ')
    return "The separator begins or ends with a blank, which the import takes off the ends of a line: it could "
           "not read the lines back.";
  // The widest chart the line can hold: every text at its full width.
  const auto made = std::make_unique<CarteduCiel>();
  CarteduCiel& widest = *made;
  std::memset(widest.person.lastname, 'W', sizeof widest.person.lastname - 1);
  std::memset(widest.person.firstname, 'W', sizeof widest.person.firstname - 1);
  std::memset(widest.birthplace.city, 'W', sizeof widest.birthplace.city - 1);
  std::memset(widest.birthplace.county, 'W', sizeof widest.birthplace.county - 1);
  std::memset(widest.state, 'W', sizeof widest.state - 1);
  std::memset(widest.country, 'W', sizeof widest.country - 1);
  widest.person.sex = 0;
  widest.birthdatehourlocale.setFields(-12000, 12, 31, 23, 59, 59, false);
  widest.birthdatehourut.setFields(-12000, 12, 31, 23, 59, 59, false);
  widest.birthplace.longitude = -11.999L;
  widest.birthplace.latitude = -89.999L;
  // Without CR LF; with the mark that a line whose texts pass for UTF-8 takes.
  const size_t longest = horoscopeLine(widest, separator).size() - 2 + kWindows1252Mark.size();
  if (longest <= kChartLineLimit) return {};
  return "The separator is too long: a chart's line could take " + std::to_string(longest) +
         " characters, and the import reads lines of at most " + std::to_string(kChartLineLimit) + ".";
}

std::string typedSeparatorProblem(const std::string& typed, std::string& separator) {
  separator.clear();
  std::string made;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] != '\\') {
      made += typed[i];
    } else if (i + 1 < typed.size() && typed[i + 1] == 't') {
      made += '\t';
      ++i;
    } else {
      return "Only \\t escape sequence is supported";
    }
  }
  if (std::string problem = separatorProblem(made); !problem.empty()) return problem;
  separator = std::move(made);
  return {};
}

std::string horoscopeLineFields(const CarteduCiel& chart, const std::string& separator) {
  const char* sex = chart.person.sex >= 0 && chart.person.sex <= 2
                        ? loadResourceStringRotating(3154 + chart.person.sex)
                        : "";
  const std::string fields[11] = {
      chartText(chart.person.lastname),
      chartText(chart.person.firstname),
      sex,
      chart.birthdatehourlocale.toText().getText(),
      chartText(chart.birthplace.city),
      chartText(chart.birthplace.county),
      chartText(chart.state),
      chartText(chart.country),
      angleText(chart.birthplace.longitude, true),
      angleText(chart.birthplace.latitude, false),
      chart.birthdatehourut.toText().getText(),
  };
  std::string line;
  for (const std::string& f : fields) line += lineField(f, separator) + separator;
  // The first text and the separator after it may begin as a mark together
  // ("\xFE" before "\xFF"): the text is quoted, and the line begins with
  // the quote.
  if (beginsLikeAByteOrderMark(line))
    line = quoted(fields[0]) + line.substr(lineField(fields[0], separator).size());
  return line;
}

std::string horoscopeLine(const CarteduCiel& chart, const std::string& separator) {
  return windows1252::markedLine(horoscopeLineFields(chart, separator)) + "\r\n";
}

bool ChartLineFile::open(const std::string& path) {
  close();
  opened_ = OpenedToWrite();
  layout_ = FileLayout();
  missing_.clear();
  lineEnd_ = "\r\n";
  refusal_.clear();
  // Open to read as well, so that the file's text and end can be looked at;
  // a file its user may write but not read is appended to as it stands.
  fd_ = openFileToWrite(path, {WriteStart::append, true, true}, &opened_);
  if (fd_ < 0 && errno == EACCES) return (fd_ = openFileToWrite(path, {WriteStart::append}, &opened_)) >= 0;
  if (fd_ < 0) return false;
  // The import's own judgement of the file's text: its lines go in it.
  layout_ = fileLayout(fd_);
  const FileEnd end = fileEnd(fd_, layout_);
  if (end.halfUnit) {
    refusal_ = std::string("The file is ") + textName(layout_.text) +
               " text whose last character is cut (it holds an odd number of bytes): a line added after it could "
               "not be read. Nothing was written to it.";
    close();
    errno = EILSEQ;
    return false;
  }
  // A file of its own encoding's mark, or of UTF-16, ends its lines as its last
  // line ends; a file of bytes without a mark takes CR LF.
  const bool ownEncoding = layout_.text != FileText::bytes || layout_.mark > 0;
  if (ownEncoding && !end.lastLineEnd.empty()) lineEnd_ = end.lastLineEnd;
  if (!end.ended) missing_ = ownEncoding ? lineEnd_ : end.lastLineEnd == "\n" ? "\n" : "\r\n";
  return true;
}

bool ChartLineFile::close() {
  if (fd_ < 0) return true;
  const int r = ::close(fd_);
  fd_ = -1;
  return r == 0;
}

void ChartLineFile::closeAfterFailure() {
  const int saved = errno;
  close();
  removeIfCreatedEmpty(opened_);
  opened_ = OpenedToWrite();
  errno = saved;
}

std::string ChartLineFile::encoded(std::string_view text) const {
  if (layout_.text == FileText::bytes) return layout_.utf8 ? windows1252::toUtf8(text) : std::string(text);
  std::string bytes;
  for (const char16_t unit : windows1252::toUtf16(text)) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += layout_.text == FileText::utf16be ? high : low;
    bytes += layout_.text == FileText::utf16be ? low : high;
  }
  return bytes;
}

size_t ChartLineFile::readLength(const std::string& fields) const {
  if (layout_.text != FileText::bytes) return windows1252::toUtf16(fields).size();
  if (layout_.utf8) return windows1252::toUtf8(fields).size();
  return windows1252::markedLine(fields).size();
}

bool ChartLineFile::append(const std::string& fields) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // A file of Windows-1252 bytes takes the Windows-1252 line with its mark;
  // a file of another text the line's letters in it.
  const bool plain = layout_.text == FileText::bytes && !layout_.utf8;
  const std::string bytes = encoded(missing_ + (plain ? windows1252::markedLine(fields) : fields) + lineEnd_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  // A write cut short is followed by another, which tells why it stopped.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (done == bytes.size()) {
    missing_.clear();
    return true;
  }
  // A line written in part would spoil the next one: cut it away.
  if (done > 0) {
    const int saved = errno;
    const int cut = ::ftruncate(fd_, st.st_size);
    static_cast<void>(cut);
    errno = saved;  // the write's reason, not the cut's
  }
  return false;
}

bool writeHoroscopeLine(ChartLineFile* file, const CarteduCiel* chart, const char* separator) {
  if (file == nullptr || !file->isOpen() || chart == nullptr || separator == nullptr) return false;
  return file->append(horoscopeLineFields(*chart, separator));
}

bool appendHoroscopeLine(const std::string& path, const CarteduCiel& chart, const char* separator,
                         std::string& reason) {
  reason.clear();
  ChartLineFile file;
  errno = 0;
  if (file.open(path) && writeHoroscopeLine(&file, &chart, separator) && file.close()) return true;
  reason = !file.refusal().empty() ? file.refusal() : fileErrorText(errno ? errno : EIO);
  file.closeAfterFailure();
  return false;
}
