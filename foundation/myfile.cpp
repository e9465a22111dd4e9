#include "foundation/myfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/atomicfile.h"
#include "foundation/wholefile.h"

namespace {

bool hasFlag(myopen flags, myopen flag) {
  return (static_cast<unsigned>(flags) & static_cast<unsigned>(flag)) != 0;
}

bool statusOf(const char* path, struct stat& status) {
  return path && *path && ::stat(path, &status) == 0;
}

ssize_t readRetrying(int fd, void* buffer, size_t n) {
  ssize_t got;
  do {
    got = ::read(fd, buffer, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

bool fileExists(const char* path) { return path && *path && ::access(path, F_OK) == 0; }

bool nameTaken(const char* path) {
  struct stat status;
  if (!path || !*path) {
    errno = EINVAL;
    return true;
  }
  if (::lstat(path, &status) == 0) {
    errno = 0;
    return true;
  }
  return errno != ENOENT;
}

bool isDirectory(const char* path) {
  struct stat status;
  return statusOf(path, status) && S_ISDIR(status.st_mode);
}

bool isRegularFile(const char* path) {
  struct stat status;
  return statusOf(path, status) && S_ISREG(status.st_mode);
}

bool makeDirectory(const char* path) { return path && makeFolder(path, 0755); }

bool isSameFile(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return false;
  struct stat sa {}, sb {};
  if (::stat(a, &sa) == 0 && ::stat(b, &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return std::strcmp(a, b) == 0;
}

myfile::myfile(const char* path) { name_.assign(path); }

myfile::myfile(const mystring& path) { name_.assign(path); }

void myfile::setName(const char* path) {
  close();
  name_.assign(path);
}

void myfile::setNameText(const mystring& path) {
  close();
  name_.assign(path);
}

bool myfile::exists() const { return fileExists(name_.getText()); }

bool myfile::isDirectory() const { return ::isDirectory(name_.getText()); }

bool myfile::isRegularFile() const { return ::isRegularFile(name_.getText()); }

int64_t myfile::size() const {
  struct stat status;
  return statusOf(name_.getText(), status) ? static_cast<int64_t>(status.st_size) : -1;
}

bool myfile::open(myopen flags) {
  close();
  if (name_.isNullOrEmpty()) return false;
  const bool reading = hasFlag(flags, myopen::read), writing = hasFlag(flags, myopen::write);
  if (!reading && !writing) return false;
  if (!writing) {
    // Read alone: a file read from its start to its end, never what is not
    // a regular file.
    descriptor_ = openFileToRead(name_.getText());
    return descriptor_ >= 0;
  }
  // Written by the rule of every writer (foundation/atomicfile.h): through
  // links, only a regular file, never another user's, never a wait.
  WriteOpening how;
  how.start = hasFlag(flags, myopen::truncate) ? WriteStart::anew : WriteStart::inPlace;
  how.create = hasFlag(flags, myopen::create);
  how.alsoRead = reading;
  how.newMode = 0644;
  descriptor_ = openFileToWrite(name_.getText(), how);
  return descriptor_ >= 0;
}

bool myfile::close() {
  if (descriptor_ < 0) return true;
  const bool ok = ::close(descriptor_) == 0;
  descriptor_ = -1;
  return ok;
}

bool myfile::read(char* buffer, int n) { return n > 0 && readBytes(buffer, static_cast<size_t>(n)) > 0; }

int64_t myfile::readBytes(void* buffer, size_t n) {
  if (!isOpen() || !buffer) return -1;
  size_t total = 0;
  while (total < n) {
    const ssize_t got = readRetrying(descriptor_, static_cast<char*>(buffer) + total, n - total);
    if (got < 0) return -1;
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(total);
}

bool myfile::write(const char* buffer, int n) { return n > 0 && writeBytes(buffer, static_cast<size_t>(n)); }

bool myfile::writeBytes(const void* buffer, size_t n) {
  if (!isOpen() || (n > 0 && !buffer)) return false;
  const char* p = static_cast<const char*>(buffer);
  while (n > 0) {
    const ssize_t put = ::write(descriptor_, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

bool myfile::readUntil(mystring& out, const char* terminator) {
  if (!isOpen()) return false;
  out.assign("");
  const size_t n = terminator ? std::strlen(terminator) : 0;
  // File offset of the chunk being read, to leave the file just after the terminator.
  off_t chunkStart = n ? ::lseek(descriptor_, 0, SEEK_CUR) : 0;
  while (true) {
    const ssize_t got = readRetrying(descriptor_, chunk_, sizeof chunk_ - 1);
    if (got <= 0) return !out.isEmpty();
    chunk_[got] = '\0';
    const int32_t before = out.getLength();
    // Every byte read, zero bytes included: nothing of a chunk is dropped.
    if (!out.appendBytes(chunk_, static_cast<int32_t>(got))) return false;
    if (n) {
      const int32_t from = before > static_cast<int32_t>(n) ? before - static_cast<int32_t>(n) + 1 : 0;
      const char* hit = static_cast<const char*>(
          memmem(out.getText() + from, static_cast<size_t>(out.getLength() - from), terminator, n));
      if (hit) {
        const int32_t at = static_cast<int32_t>(hit - out.getText());
        // The terminator ends inside this chunk's text, which starts the chunk.
        const off_t after = chunkStart + (at + static_cast<int32_t>(n) - before);
        out.truncate(at, nullptr);
        return chunkStart >= 0 && ::lseek(descriptor_, after, SEEK_SET) == after;
      }
    }
    chunkStart += got;
  }
}

bool myfile::readLine(mystring& out) {
  if (!readUntil(out, "\n")) return false;
  if (out.getLength() > 0 && *out.at(out.getLength() - 1) == '\r') out.truncate(out.getLength() - 1, nullptr);
  return true;
}

bool myfile::writeText(const mystring& text, const char* terminator) {
  if (!isOpen() || text.isNull()) return false;
  return writeBytes(text.getText(), static_cast<size_t>(text.getLength())) &&
         (!terminator || writeBytes(terminator, std::strlen(terminator)));
}

bool myfile::writeAll(const mystring& text) {
  if (text.isNull() || !open(myopen::write | myopen::create | myopen::truncate)) return false;
  const bool written = writeBytes(text.getText(), static_cast<size_t>(text.getLength()));
  return close() && written;
}

bool myfile::readAll(mystring& out) {
  if (!open(myopen::read)) return false;
  struct stat status;
  bool ok;
  if (::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      status.st_size < INT32_MAX - 1) {
    // A regular file is read in one piece into a buffer of its size; what it
    // may have grown by since is read after it.
    const int32_t expected = static_cast<int32_t>(status.st_size);
    out.assign("");
    const int64_t got = out.padRight('\0', expected) ? readBytes(out.at(0), static_cast<size_t>(expected)) : -1;
    ok = got >= 0;
    if (ok) out.truncate(static_cast<int32_t>(got), nullptr);
    mystring rest;
    if (ok && got == expected && readUntil(rest, nullptr)) ok = out.appendBytes(rest.getText(), rest.getLength());
    ok = ok && out.getLength() > 0;
  } else {
    ok = readUntil(out, nullptr);
  }
  close();
  return ok;
}

bool myfile::uniqueFileName(const char* directory, const char* base, const char* extension,
                            char* out, int size, const char* separator) {
  if (!out || size <= 0) return false;
  out[0] = '\0';
  if (!directory || !base || !extension || !separator) return false;
  for (int n = 0; n <= 99998; ++n) {
    mystring name(base);
    mystring candidate(directory);
    if (!name.appendInt(n) || !name.append(separator) || !name.append(extension)) return false;
    if (!name.isValidFileName() || !candidate.appendWithSeparator(name.getText(), "/")) return false;
    if (!candidate.isValidPath() || candidate.getLength() > size - 1) return false;
    if (!nameTaken(candidate.getText())) {
      copyBounded(out, candidate.getText(), static_cast<unsigned>(size));
      return true;
    }
    if (errno != 0) return false;  // the name cannot be looked at: nor can any other of the folder
  }
  return false;
}
