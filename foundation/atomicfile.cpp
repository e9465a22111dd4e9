#include "foundation/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Opens a file of a new name beside `path` for writing; -1 when none can be made.
int createTemporaryBeside(const std::string& path, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".~%ld.%u", static_cast<long>(getpid()), counter++);
    // The file's own name, cut where the whole would pass the longest name a
    // folder takes: a file of the longest name can be replaced as well.
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t room = NAME_MAX - std::strlen(suffix);
    tempPath = path.substr(0, nameStart + std::min(path.size() - nameStart, room)) + suffix;
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The whole file; false when it cannot be read.
bool readAllBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeWhole(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         bool* createFailed) {
  if (createFailed) *createFailed = false;
  if (path.empty() || (size > 0 && data == nullptr)) {
    errno = EINVAL;
    return false;
  }
  std::string tempPath;
  const int fd = createTemporaryBeside(path, tempPath);
  if (fd < 0) {
    if (createFailed) *createFailed = true;
    return false;
  }
  struct stat old {};
  bool ok = writeWhole(fd, data, size);
  if (ok && ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  int savedErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(tempPath.c_str());
    errno = savedErrno;
  }
  return ok;
}

std::string keepDamagedCopy(const std::string& path) {
  errno = 0;
  std::string bytes;
  if (path.empty() || !readAllBytes(path, bytes)) {
    if (errno == 0) errno = EIO;
    return {};
  }
  for (int n = 1; n <= 100; ++n) {
    const std::string copy = path + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
    struct stat st {};
    if (::stat(copy.c_str(), &st) == 0) {
      std::string held;
      if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == bytes.size() &&
          readAllBytes(copy, held) && held == bytes)
        return copy;
      continue;
    }
    if (errno != ENOENT) return {};
    if (!replaceFileContents(copy, bytes.data(), bytes.size())) return {};
    return copy;
  }
  errno = EEXIST;
  return {};
}
