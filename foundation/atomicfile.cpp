#include "foundation/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <cerrno>

#include "foundation/temporaries.h"
#include "foundation/wholefile.h"

namespace {

// The most symbolic links followed to the file a path names, as the system
// follows them.
constexpr int kMostLinks = 40;

// Where the file's name starts in `path`.
size_t nameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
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

// Gives the file open as `fd` the owner of `old`, and its group where the
// system allows it: a user's own file of a group the user is not in keeps
// the group the new file was made with. False, with errno (EPERM), only
// when the owner cannot be kept: another user's file.
bool takeOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid != old.st_uid) return ::fchown(fd, old.st_uid, old.st_gid) == 0;
  if (now.st_gid == old.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return true;
  return errno == EPERM;
}

// Writes the bytes into a new file beside `path`, with the owner and group of
// `owner` when given and the mode `mode` when it is not negative, flushes and
// closes it; its name in `tempPath`. False, with nothing left behind and
// errno telling why, when that fails.
bool writeTemporaryBeside(const std::string& path, const void* data, std::size_t size, int mode,
                          std::string& tempPath, bool* createFailed, const struct stat* owner = nullptr) {
  if (createFailed) *createFailed = false;
  if (path.empty() || (size > 0 && data == nullptr)) {
    errno = EINVAL;
    return false;
  }
  // A file that takes the mode of the one it replaces is readable by its
  // owner alone until it has that mode: what it replaces may be private.
  const int fd = createTemporaryBeside(path, tempPath, mode >= 0 ? 0600 : 0666);
  if (fd < 0) {
    if (createFailed) *createFailed = true;
    return false;
  }
  bool ok = writeWhole(fd, data, size);
  // The owner first: a change of owner may clear the set-user-ID bits.
  if (ok && owner) ok = takeOwner(fd, *owner);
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

bool mayReplaceFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;
  if (::geteuid() == 0) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) return true;
    errno = EACCES;
    return false;
  }
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

namespace {

// Whether the system lets this writer follow the link `link` (its own status
// in `st`): in a folder every user may write that keeps each entry to its
// owner (sticky, as /tmp), only a link of the writer or of the folder's owner
// is followed, so that no user leads another's write to a file of the
// other's choosing. False, with errno EACCES as the system answers, for any
// other link there.
bool mayFollowLink(const std::string& link, const struct stat& st) {
  if (st.st_uid == ::geteuid()) return true;
  const size_t start = nameStart(link);
  const std::string folder = start == 0 ? std::string(".") : start == 1 ? std::string("/") : link.substr(0, start - 1);
  struct stat holder {};
  if (::stat(folder.c_str(), &holder) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  if ((holder.st_mode & kShared) != kShared || st.st_uid == holder.st_uid) return true;
  errno = EACCES;
  return false;
}

}  // namespace

bool writtenFile(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;  // a new file there
    if (!S_ISLNK(st.st_mode)) return true;
    if (hops == kMostLinks) break;
    if (!mayFollowLink(target, st)) return false;
    std::string named(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), named.data(), named.size());
    if (n < 0) return false;
    if (n == 0 || static_cast<size_t>(n) >= named.size()) {
      errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    named.resize(static_cast<size_t>(n));
    target = named[0] == '/' ? named : target.substr(0, nameStart(target)) + named;
  }
  errno = ELOOP;
  return false;
}

bool mayReplaceTarget(const std::string& path, std::string& target) {
  if (!writtenFile(path, target)) return false;
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return true;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  return mayReplaceFile(target);
}

std::string fileErrorText(int error) {
  return error == EINVAL ? std::string(kNotRegularFile) : std::string(std::strerror(error));
}

bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         bool* createFailed) {
  if (createFailed) *createFailed = false;
  // Through links to the file they name; only a regular file is replaced,
  // and one its user may not write is left as it is.
  std::string target;
  if (!mayReplaceTarget(path, target)) return false;
  // A replaced file keeps its mode, owner and group.
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  const int mode = replacing ? static_cast<int>(old.st_mode & 07777) : -1;
  sweepTemporariesBeside(target);
  std::string tempPath;
  if (!writeTemporaryBeside(target, data, size, mode, tempPath, createFailed, replacing ? &old : nullptr))
    return false;
  if (::rename(tempPath.c_str(), target.c_str()) == 0) return true;
  const int savedErrno = errno;
  ::unlink(tempPath.c_str());
  errno = savedErrno;
  return false;
}

namespace {

int systemLink(const char* from, const char* to) { return ::link(from, to); }

int systemRenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

constexpr NamingCalls kSystemNamingCalls{systemLink, systemRenameNoReplace};
std::atomic<const NamingCalls*> namingCalls{&kSystemNamingCalls};

// What a file system answers for a way of naming it does not have.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM ||
         error == EMLINK;
}

}  // namespace

void setNamingCallsForTesting(const NamingCalls* calls) {
  namingCalls.store(calls ? calls : &kSystemNamingCalls);
}

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  const NamingCalls* calls = namingCalls.load();
  if (calls->renameNoReplace(from.c_str(), to.c_str()) == 0) return true;
  if (!unsupported(errno)) return false;
  if (calls->link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (!unsupported(errno)) return false;
  // The name taken by a file of our own first: the rename then replaces
  // nothing but that empty file.
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  const int savedErrno = errno;
  ::unlink(to.c_str());
  errno = savedErrno;
  return false;
}

bool createFileWithContents(const std::string& path, const void* data, std::size_t size) {
  std::string tempPath;
  if (!writeTemporaryBeside(path, data, size, -1, tempPath, nullptr)) return false;
  if (renameWithoutReplacing(tempPath, path)) return true;
  const int savedErrno = errno;
  ::unlink(tempPath.c_str());
  errno = savedErrno;
  return false;
}

namespace {

// `path` + `suffix`, then with ".2", ".3" and so on: the names a kept copy takes.
std::string copyName(const std::string& path, const std::string& suffix, int n) {
  return path + suffix + (n == 1 ? std::string() : "." + std::to_string(n));
}
constexpr int kMostCopies = 1000;

}  // namespace

std::string keepCopyBeside(const std::string& path, const std::string& suffix) {
  // Through a link, beside the file it names: where that file is written.
  std::string target;
  if (!writtenFile(path, target)) return {};
  sweepTemporariesBeside(target);
  std::string bytes;
  if (!readWholeFile(target.c_str(), bytes, nullptr, kMaxCopiedBytes)) return {};
  for (int n = 1; n < kMostCopies; ++n) {
    const std::string copy = copyName(target, suffix, n);
    if (createFileWithContents(copy, bytes.data(), bytes.size())) return copy;
    if (errno != EEXIST) return {};
    std::string held;
    if (readWholeFile(copy.c_str(), held, nullptr, bytes.size()) && held == bytes) return copy;
  }
  errno = EEXIST;
  return {};
}

std::string setAsideBeside(const std::string& path, const std::string& suffix) {
  // A link is the user's: it stays, and what it points to is set aside.
  std::string target;
  if (!writtenFile(path, target)) return {};
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return {};
  }
  for (int n = 1; n < kMostCopies; ++n) {
    const std::string aside = copyName(target, suffix, n);
    if (renameWithoutReplacing(target, aside)) return aside;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

std::string keepDamagedCopy(const std::string& path) { return keepCopyBeside(path, ".damaged"); }

std::string setDamagedAside(const std::string& path) { return setAsideBeside(path, ".damaged"); }

// ---------------------------------------------------------------- writing in place

namespace {

// How many times a name that changes between its look and its open is
// looked at again before the opening gives up (EAGAIN).
constexpr int kMostLooks = 8;

// The checks of the door on what a write of `path` reaches: the file in
// `target`, its status in `st` when `exists`.
bool checkWriteTarget(const std::string& path, std::string& target, struct stat& st, bool& exists) {
  if (!mayReplaceTarget(path, target)) return false;
  exists = ::lstat(target.c_str(), &st) == 0;
  if (!exists) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // Another user's file, which a replace could not give back its owner.
  if (::geteuid() != 0 && st.st_uid != ::geteuid()) {
    errno = EPERM;
    return false;
  }
  return true;
}

}  // namespace

bool mayWriteTarget(const std::string& path, std::string& target) {
  struct stat st {};
  bool exists = false;
  return checkWriteTarget(path, target, st, exists);
}

int openFileToWrite(const std::string& path, const WriteOpening& how, OpenedToWrite* opened) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  for (int look = 0; look < kMostLooks; ++look) {
    std::string target;
    struct stat checked {};
    bool exists = false;
    if (!checkWriteTarget(path, target, checked, exists)) return -1;
    if (!exists && !how.create) {
      errno = ENOENT;
      return -1;
    }
    // Not a step further than the checks went: no link followed, nothing
    // made over a name that now holds a file, never a wait.
    int flags = (how.alsoRead ? O_RDWR : O_WRONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    if (how.start == WriteStart::append) flags |= O_APPEND;
    if (!exists) flags |= O_CREAT | O_EXCL;
    int fd;
    do {
      fd = ::open(target.c_str(), flags, how.newMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      // The name changed since it was checked: look at it again.
      if (exists ? (errno == ENOENT || errno == ELOOP || errno == ENXIO) : errno == EEXIST) continue;
      return -1;
    }
    struct stat now {};
    const bool same = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) &&
                      (!exists || (now.st_dev == checked.st_dev && now.st_ino == checked.st_ino));
    if (!same) {
      ::close(fd);
      if (exists) continue;
      errno = EINVAL;
      return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    bool ok = status >= 0 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
    if (ok && exists && how.start == WriteStart::anew) ok = ::ftruncate(fd, 0) == 0;
    if (!ok) {
      const int savedErrno = errno;
      ::close(fd);
      errno = savedErrno;
      return -1;
    }
    if (opened) *opened = {target, !exists, now.st_dev, now.st_ino};
    return fd;
  }
  errno = EAGAIN;
  return -1;
}

bool removeIfCreatedEmpty(const OpenedToWrite& opened) {
  if (!opened.created || opened.target.empty()) return false;
  const int savedErrno = errno;
  struct stat st {};
  const bool ours = ::lstat(opened.target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
                    st.st_dev == opened.device && st.st_ino == opened.inode;
  const bool removed = ours && ::unlink(opened.target.c_str()) == 0;
  errno = savedErrno;
  return removed;
}

// ---------------------------------------------------------------- folders

bool makeFolder(const std::string& path, mode_t mode) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const size_t start = nameStart(name);
  if (name.empty() || start == name.size() || name.compare(start, std::string::npos, ".") == 0 ||
      name.compare(start, std::string::npos, "..") == 0) {
    errno = name.empty() ? ENOENT : EEXIST;
    return false;
  }
  const std::string above = start == 0 ? std::string(".") : start == 1 ? std::string("/") : name.substr(0, start - 1);
  std::string reached;
  if (!writtenFile(above, reached)) return false;
  const std::string made = (reached == "/" ? reached : reached + "/") + name.substr(start);
  return ::mkdir(made.c_str(), mode) == 0;
}

bool makeFolders(const std::string& path, mode_t mode) {
  struct stat st {};
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // Each folder from the top down: those there are passed, the others made.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const bool last = end == std::string::npos || path.find_first_not_of('/', end) == std::string::npos;
    const std::string folder = last ? path : path.substr(0, end);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      if (!makeFolder(folder, last ? mode : 0777) &&
          !(errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return false;
    }
    if (last) return true;
  }
}
