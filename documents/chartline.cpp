#include "documents/chartline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/carteduciel.h"
#include "foundation/myangle.h"
#include "foundation/windows1252.h"
#include "platform/strings.h"

namespace {

std::string angleText(long double value, bool hours) {
  myangle a;
  if (hours) {
    a.setHours(value);
    a.useEastWest();
  } else {
    a.setDegrees(value);
    a.useNorthSouth();
  }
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

// The field as the line holds it: quoted when it begins with a quote or a
// byte-order mark, or when the import, which splits at the first separator
// it finds, would find one before the field's end: inside the field, or
// begun by its last characters and ended by the separator that follows it
// ("Ends|" before "||").
std::string lineField(const std::string& text, const std::string& separator) {
  const bool splits = (text + separator).find(separator) < text.size();
  if (!splits && (text.empty() || text.front() != '"') && !beginsLikeAByteOrderMark(text)) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

// The line end a file lacks before a line appended to it, read through its
// descriptor: none when it is empty or ends with a line end (LF, or CR as
// older spreadsheets end lines); else LF when its last line end within its
// last bytes is a LF alone, CR LF when it is a CR LF or there is none. None
// either when its end cannot be read.
std::string missingLineEnd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) return {};
  constexpr off_t kLooked = 65536;  // far more than a line the import reads
  const off_t from = st.st_size > kLooked ? st.st_size - kLooked : 0;
  std::string tail(static_cast<size_t>(st.st_size - from), '\0');
  size_t got = 0;
  while (got < tail.size()) {
    const ssize_t n = ::pread(fd, tail.data() + got, tail.size() - got, from + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < tail.size()) return {};
  if (tail.back() == '\n' || tail.back() == '\r') return {};
  const size_t lf = tail.rfind('\n');
  if (lf == std::string::npos || (lf > 0 && tail[lf - 1] == '\r')) return "\r\n";
  if (lf > 0 || from == 0) return "\n";
  // The LF is the first byte looked at: the byte before it tells.
  char before = 0;
  return ::pread(fd, &before, 1, from - 1) == 1 && before == '\r' ? "\r\n" : "\n";
}

}  // namespace

bool lineReadsAsUtf8(std::string_view line) { return windows1252::isUtf8Text(line); }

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

std::string horoscopeLine(const CarteduCiel& chart, const std::string& separator) {
  const char* sex = chart.person.sex >= 0 && chart.person.sex <= 2
                        ? loadResourceStringRotating(3154 + chart.person.sex)
                        : "";
  const std::string fields[11] = {
      chart.person.lastname,
      chart.person.firstname,
      sex,
      chart.birthdatehourlocale.toText().getText(),
      chart.birthplace.city,
      chart.birthplace.county,
      chart.state,
      chart.country,
      angleText(chart.birthplace.longitude, true),
      angleText(chart.birthplace.latitude, false),
      chart.birthdatehourut.toText().getText(),
  };
  std::string line;
  for (const std::string& f : fields) line += lineField(f, separator) + separator;
  // Windows-1252 bytes that would be read as UTF-8 text are marked as such.
  if (lineReadsAsUtf8(line)) line += kWindows1252Mark;
  return line + "\r\n";
}

bool ChartLineFile::open(const std::string& path) {
  close();
  opened_ = OpenedToWrite();
  endLooked_ = false;
  lineEnd_.clear();
  // Open to read as well, so that the file's end can be looked at; a file
  // its user may write but not read is appended to as it stands.
  fd_ = openFileToWrite(path, {WriteStart::append, true, true}, &opened_);
  if (fd_ < 0 && errno == EACCES) {
    fd_ = openFileToWrite(path, {WriteStart::append}, &opened_);
    endLooked_ = fd_ >= 0;
  }
  return fd_ >= 0;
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

bool ChartLineFile::append(const std::string& line) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (!endLooked_) {
    lineEnd_ = missingLineEnd(fd_);
    endLooked_ = true;
  }
  const std::string bytes = lineEnd_ + line;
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
    lineEnd_.clear();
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
  return file->append(horoscopeLine(*chart, separator));
}

bool appendHoroscopeLine(const std::string& path, const CarteduCiel& chart, const char* separator,
                         std::string& reason) {
  reason.clear();
  ChartLineFile file;
  errno = 0;
  if (file.open(path) && writeHoroscopeLine(&file, &chart, separator) && file.close()) return true;
  reason = fileErrorText(errno ? errno : EIO);
  file.closeAfterFailure();
  return false;
}
