#include "documents/chartline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/carteduciel.h"
#include "foundation/myangle.h"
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

}  // namespace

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
  for (const std::string& f : fields) line += f + separator;
  return line + "\r\n";
}

bool ChartLineFile::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

bool ChartLineFile::close() {
  if (fd_ < 0) return true;
  const int r = ::close(fd_);
  fd_ = -1;
  return r == 0;
}

bool writeHoroscopeLine(ChartLineFile* file, const CarteduCiel* chart, const char* separator) {
  if (file == nullptr || !file->isOpen() || chart == nullptr || separator == nullptr) return false;
  const std::string line = horoscopeLine(*chart, separator);
  struct stat st {};
  if (::fstat(file->descriptor(), &st) != 0) return false;
  // A write cut short is followed by another, which tells why it stopped.
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(file->descriptor(), line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (done == line.size()) return true;
  // A line written in part would spoil the next one: cut it away.
  if (done > 0) {
    const int saved = errno;
    const int cut = ::ftruncate(file->descriptor(), st.st_size);
    static_cast<void>(cut);
    errno = saved;  // the write's reason, not the cut's
  }
  return false;
}

bool appendHoroscopeLine(const std::string& path, const CarteduCiel& chart, const char* separator,
                         std::string& reason) {
  reason.clear();
  ChartLineFile file;
  errno = 0;
  if (file.open(path) && writeHoroscopeLine(&file, &chart, separator) && file.close()) return true;
  reason = std::strerror(errno ? errno : EIO);
  return false;
}
