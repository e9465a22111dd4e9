#include "foundation/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "foundation/wholefile.h"

namespace {

// The most symbolic links followed to the file a path names, as the system
// follows them.
constexpr int kMostLinks = 40;

// The name of a temporary of the file named `name`: that name, cut where the
// whole would pass the longest name a folder takes (a file of the longest
// name can be replaced as well), then the suffix ".~PID.N".
std::string temporaryName(const std::string& name, const std::string& suffix) {
  const size_t room = NAME_MAX - std::min<size_t>(suffix.size(), NAME_MAX);
  return name.substr(0, std::min(name.size(), room)) + suffix;
}

// Where the file's name starts in `path`.
size_t nameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Opens a file of a new name beside `path` for writing, made with `mode`
// (less the umask); -1 when none can be made.
int createTemporaryBeside(const std::string& path, std::string& tempPath, mode_t mode) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".~%ld.%u", static_cast<long>(getpid()), counter++);
    const size_t start = nameStart(path);
    tempPath = path.substr(0, start) + temporaryName(path.substr(start), suffix);
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// The process number in `entry` when it is the name of a temporary of the
// file named `name` (temporaryName with ".~PID.N", as createTemporaryBeside
// makes them); 0 for any other name.
pid_t temporaryProcess(const std::string& name, const std::string& entry) {
  const auto isNumber = [&](size_t from, size_t to, bool zeroAlone) {
    if (from >= to || to - from > 10) return false;
    if (entry[from] == '0' && (!zeroAlone || to - from > 1)) return false;
    for (size_t i = from; i < to; ++i)
      if (entry[i] < '0' || entry[i] > '9') return false;
    return true;
  };
  const size_t dot = entry.rfind('.');
  if (dot == std::string::npos || dot < 3 || !isNumber(dot + 1, entry.size(), true)) return 0;
  const size_t tilde = entry.rfind(".~", dot - 3);
  if (tilde == std::string::npos || !isNumber(tilde + 2, dot, false)) return 0;
  const long long pid = std::stoll(entry.substr(tilde + 2, dot - tilde - 2));
  if (pid <= 0 || pid > INT_MAX) return 0;
  return entry == temporaryName(name, entry.substr(tilde)) ? static_cast<pid_t>(pid) : 0;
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

void removeStaleTemporaries(const std::string& path) {
  const size_t start = nameStart(path);
  const std::string name = path.substr(start);
  if (name.empty()) return;
  const std::string folder = start == 0 ? std::string(".") : path.substr(0, start);
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  const int savedErrno = errno;
  while (const dirent* entry = ::readdir(listing)) {
    const pid_t pid = temporaryProcess(name, entry->d_name);
    if (pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH) ::unlinkat(dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
  errno = savedErrno;
}

bool writtenFile(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;  // a new file there
    if (!S_ISLNK(st.st_mode)) return true;
    if (hops == kMostLinks) break;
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
  removeStaleTemporaries(target);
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

// Whether `name` is the temporary file (createTemporaryBeside) of a copy
// `copyBase` or `copyBase`.N, written by a process that is no longer
// running.
bool isStaleCopyTemporary(const std::string& name, const std::string& copyBase) {
  const size_t mark = name.rfind(".~");
  if (mark == std::string::npos || name.compare(0, copyBase.size(), copyBase) != 0) return false;
  // What lies between the copy's name and the mark: nothing, or ".N".
  const std::string number = name.substr(copyBase.size(), mark - std::min(mark, copyBase.size()));
  if (mark < copyBase.size() ||
      (!number.empty() && (number.size() < 2 || number[0] != '.' ||
                           number.find_first_not_of("0123456789", 1) != std::string::npos)))
    return false;
  const std::string tail = name.substr(mark + 2);  // PID.counter
  const size_t dot = tail.find('.');
  if (dot == 0 || dot == std::string::npos || tail.find_first_not_of("0123456789.") != std::string::npos ||
      tail.find('.', dot + 1) != std::string::npos || dot + 1 == tail.size())
    return false;
  const long pid = std::strtol(tail.substr(0, dot).c_str(), nullptr, 10);
  if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of copies of `path` + `suffix` that a stopped
// run left behind.
void removeStaleCopyTemporaries(const std::string& path, const std::string& suffix) {
  const int savedErrno = errno;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string copyBase = path.substr(slash == std::string::npos ? 0 : slash + 1) + suffix;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (isStaleCopyTemporary(e->d_name, copyBase)) ::unlinkat(::dirfd(d), e->d_name, 0);
    ::closedir(d);
  }
  errno = savedErrno;
}

}  // namespace

std::string keepCopyBeside(const std::string& path, const std::string& suffix) {
  // Through a link, beside the file it names: where that file is written.
  std::string target;
  if (!writtenFile(path, target)) return {};
  removeStaleCopyTemporaries(target, suffix);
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
