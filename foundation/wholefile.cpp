/*
 * Opens files read-only and reads them whole into a string, never past a caller's byte bound.
 * openToRead opens with openat while non-blocking, so a FIFO cannot stall the open. It checks with
 * fstat that the descriptor is a regular file, then makes it blocking again. readOpened reads an
 * open descriptor up to the bound plus one byte, and always closes it. The public functions
 * combine the two: readWholeFile and readWholeFileAt open and then read, readWholeDescriptor only
 * reads, and openStreamToRead wraps the descriptor in a stdio stream. Each failure sets errno and
 * fills `reason` when the caller passes one.
 */
#include "foundation/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/outsidetext.h"

namespace {

// A null `reason` means the caller wants no text, so every reason is optional.
void setReason(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
}

}  // namespace

// The bound in the largest unit that divides it exactly: 1048576 gives "1 MiB", 2048 gives "2
// KiB", 1536 gives "1536 bytes", and 1 gives "1 byte".
std::string largerThanText(uint64_t maxBytes) {
  constexpr uint64_t kKiB = 1024, kMiB = kKiB * kKiB;
  std::string bound;
  // A larger unit is taken only when it divides exactly, so the text never rounds the bound.
  if (maxBytes >= kMiB && maxBytes % kMiB == 0)
    bound = std::to_string(maxBytes / kMiB) + " MiB";
  else if (maxBytes >= kKiB && maxBytes % kKiB == 0)
    bound = std::to_string(maxBytes / kKiB) + " KiB";
  else
    bound = std::to_string(maxBytes) + (maxBytes == 1 ? " byte" : " bytes");
  return "the file is larger than " + bound;
}

namespace {

// Opens `path`, named from the folder open as `folder`, as openFileToRead
// does; never through a link at its last part when `noFollow` is set.
int openToRead(int folder, const char* path, bool noFollow, std::string* reason) {
  // A null or empty path fails as a missing file, before any system call is made.
  if (!path || !*path) {
    errno = ENOENT;
    setReason(reason, outsidetext::systemReason(ENOENT));
    return -1;
  }
  int fd;
  do {
    // O_NONBLOCK lets a FIFO with no writer open at once instead of waiting. O_NOFOLLOW makes a
    // link at the last part of the path fail.
    fd = noFollow ? ::openat(folder, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW)
                  : ::openat(folder, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    setReason(reason, outsidetext::systemReason(errno));
    return -1;
  }
  struct stat st;
  int refused = 0;
  // The checks use fstat on the descriptor, so they judge the very file that was opened, not
  // whatever the path names later.
  if (::fstat(fd, &st) != 0)
    refused = errno;
  else if (S_ISDIR(st.st_mode))
    refused = EISDIR;
  else if (!S_ISREG(st.st_mode))
    refused = EINVAL;
  if (refused == 0) {
    // A regular file reads the same either way; later reads may wait as usual.
    const int status = ::fcntl(fd, F_GETFL);
    // Clears only O_NONBLOCK and keeps every other status flag.
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) refused = errno;
  }
  if (refused != 0) {
    ::close(fd);
    setReason(reason, refused == EINVAL ? std::string(kNotRegularFile) : outsidetext::systemReason(refused));
    // Set after close, so close cannot overwrite the code the caller sees.
    errno = refused;
    return -1;
  }
  return fd;
}

// The whole of the file open as `fd` into `out`, as readWholeFile reads it;
// `fd` is closed.
bool readOpened(int fd, std::string& out, std::string* reason, uint64_t maxBytes) {
  int error = 0;
  bool tooLarge = false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    tooLarge = true;
  } else {
    // The reservation may be 0 for files whose size the system reports as 0; the loop below still
    // reads them to their end.
    out.reserve(static_cast<size_t>(st.st_size));
    // Up to the bound and one byte more, which tells that the file grew past it.
    char chunk[65536];
    for (;;) {
      const uint64_t room = maxBytes - out.size() + 1;
      const size_t want = room < sizeof chunk ? static_cast<size_t>(room) : sizeof chunk;
      const ssize_t got = ::read(fd, chunk, want);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = errno;
        break;
      }
      // A read of 0 bytes is the end of the file.
      if (got == 0) break;
      if (out.size() + static_cast<uint64_t>(got) > maxBytes) {
        tooLarge = true;
        break;
      }
      out.append(chunk, static_cast<size_t>(got));
    }
  }
  ::close(fd);
  if (tooLarge) error = EFBIG;
  if (error == 0) return true;
  // On any failure `out` is emptied, so a partial read is never handed back.
  out.clear();
  setReason(reason, tooLarge ? largerThanText(maxBytes) : outsidetext::systemReason(error));
  errno = error;
  return false;
}

}  // namespace

// AT_FDCWD resolves a relative path from the working directory, and links are followed.
int openFileToRead(const char* path, std::string* reason) { return openToRead(AT_FDCWD, path, false, reason); }

std::string reasonNotToRead(const char* path) {
  std::string reason;
  const int fd = openFileToRead(path, &reason);
  if (fd >= 0) ::close(fd);
  // An empty string means the open succeeded; the descriptor is closed again at once.
  return fd >= 0 ? std::string() : reason;
}

std::FILE* openStreamToRead(const char* path, std::string* reason) {
  const int fd = openFileToRead(path, reason);
  if (fd < 0) return nullptr;
  // On success the stream owns the descriptor, and fclose closes it. On failure it is closed here.
  std::FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    setReason(reason, outsidetext::systemReason(error));
    errno = error;
  }
  return stream;
}

bool readWholeFile(const char* path, std::string& out, std::string* reason, uint64_t maxBytes) {
  out.clear();
  const int fd = openFileToRead(path, reason);
  // readOpened runs only on a valid descriptor, and it closes that descriptor either way.
  return fd >= 0 && readOpened(fd, out, reason, maxBytes);
}

bool readWholeDescriptor(int fd, std::string& out, std::string* reason, uint64_t maxBytes) {
  out.clear();
  // The caller's descriptor is closed even when the read fails.
  return readOpened(fd, out, reason, maxBytes);
}

bool readWholeFileAt(int folder, const char* name, std::string& out, std::string* reason, uint64_t maxBytes) {
  out.clear();
  // noFollow is set, so a link at `name` fails the open.
  const int fd = openToRead(folder, name, true, reason);
  return fd >= 0 && readOpened(fd, out, reason, maxBytes);
}
