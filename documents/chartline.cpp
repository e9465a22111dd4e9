#include "documents/chartline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  const ssize_t written = ::write(file->descriptor(), line.data(), line.size());
  if (written == static_cast<ssize_t>(line.size())) return true;
  // A line written in part would spoil the next one: cut it away.
  if (written > 0) {
    const int saved = errno;
    if (::ftruncate(file->descriptor(), st.st_size) != 0) errno = saved;
  }
  return false;
}
