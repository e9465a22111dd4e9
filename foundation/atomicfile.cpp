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

// Writes the bytes into a new file beside `path`, with the mode `mode` when it
// is not negative, flushes and closes it; its name in `tempPath`. False, with
// nothing left behind and errno telling why, when that fails.
bool writeTemporaryBeside(const std::string& path, const void* data, std::size_t size, int mode,
                          std::string& tempPath, bool* createFailed) {
  if (createFailed) *createFailed = false;
  if (path.empty() || (size > 0 && data == nullptr)) {
    errno = EINVAL;
    return false;
  }
  const int fd = createTemporaryBeside(path, tempPath);
  if (fd < 0) {
    if (createFailed) *createFailed = true;
    return false;
  }
  bool ok = writeWhole(fd, data, size);
  if (ok && mode >= 0) ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  int savedErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(tempPath.c_str());
    errno = savedErrno;
  }
  return ok;
}

}  // namespace

bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         bool* createFailed) {
  // A replaced file keeps its mode.
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const int mode = replacing ? static_cast<int>(old.st_mode & 07777) : -1;
  std::string tempPath;
  if (!writeTemporaryBeside(path, data, size, mode, tempPath, createFailed)) return false;
  if (::rename(tempPath.c_str(), path.c_str()) == 0) return true;
  const int savedErrno = errno;
  ::unlink(tempPath.c_str());
  errno = savedErrno;
  return false;
}

bool createFileWithContents(const std::string& path, const void* data, std::size_t size) {
  std::string tempPath;
  if (!writeTemporaryBeside(path, data, size, -1, tempPath, nullptr)) return false;
  // A link never replaces a file that holds the name.
  const bool linked = ::link(tempPath.c_str(), path.c_str()) == 0;
  const int savedErrno = errno;
  ::unlink(tempPath.c_str());
  if (!linked) errno = savedErrno;
  return linked;
}

namespace {

// The whole regular file; false with errno when it cannot be read.
bool readRegularFile(const std::string& path, std::string& bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == 0) errno = EIO;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

}  // namespace

std::string keepCopyBeside(const std::string& path, const std::string& suffix) {
  std::string bytes;
  if (!readRegularFile(path, bytes)) return {};
  for (int n = 1; n < 1000; ++n) {
    const std::string copy = path + suffix + (n == 1 ? std::string() : "." + std::to_string(n));
    if (createFileWithContents(copy, bytes.data(), bytes.size())) return copy;
    if (errno != EEXIST) return {};
    std::string held;
    if (readRegularFile(copy, held) && held == bytes) return copy;
  }
  errno = EEXIST;
  return {};
}

std::string keepDamagedCopy(const std::string& path) { return keepCopyBeside(path, ".damaged"); }
