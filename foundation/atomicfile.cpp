#include "foundation/atomicfile.h"
#include "foundation/fileseen.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <cerrno>
#include <functional>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "foundation/outsidetext.h"
#include "foundation/temporaries.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"

namespace {

// The most symbolic links followed to the file a path names, as the system
// follows them.
constexpr int kMostLinks = 40;

// An open descriptor, closed when it goes; errno is kept.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  // The descriptor, no longer closed when this goes.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      const int savedErrno = errno;
      ::close(fd_);
      errno = savedErrno;
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Removes `name` of the folder open as `folder`, a file of the write's own,
// after the write failed: errno keeps why it failed. False, the failure.
bool removeAfterFailure(int folder, const char* name) {
  const int savedErrno = errno;
  ::unlinkat(folder, name, 0);
  errno = savedErrno;
  return false;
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

// Writes the bytes into the new file `name` of the folder open as `folder`,
// open as `fd`, gives it the owner and group of `owner` when given and the
// mode `mode` when it is not negative, flushes and closes it. False, with
// the file removed and errno telling why, when that fails.
bool fillNewFile(int folder, const std::string& name, int fd, const void* data, std::size_t size, int mode,
                 const struct stat* owner) {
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
  if (ok) return true;
  errno = savedErrno;
  return removeAfterFailure(folder, name.c_str());
}

// Writes the bytes into a new file beside `name` of the folder open as
// `folder`, with the owner and group of `owner` when given and the mode
// `mode` when it is not negative, flushes and closes it; its name (from
// that folder) in `tempName`. False, with nothing left behind and errno
// telling why, when that fails.
bool writeTemporaryAt(int folder, const std::string& name, const void* data, std::size_t size, int mode,
                      std::string& tempName, bool* createFailed, const struct stat* owner = nullptr) {
  if (createFailed) *createFailed = false;
  if (name.empty() || (size > 0 && data == nullptr)) {
    errno = EINVAL;
    return false;
  }
  // A file that takes the mode of the one it replaces is readable by its
  // owner alone until it has that mode: what it replaces may be private.
  const int fd = createTemporaryAt(folder, name, tempName, mode >= 0 ? 0600 : 0666);
  if (fd < 0) {
    if (createFailed) *createFailed = true;
    return false;
  }
  return fillNewFile(folder, tempName, fd, data, size, mode, owner);
}

// mayReplaceFile's rule for the file `name` of the folder open as
// `folder`, whose status `st` was looked at already.
bool mayWriteFile(int folder, const char* name, const struct stat& st) {
  if (::geteuid() == 0) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) return true;
    errno = EACCES;
    return false;
  }
  return ::faccessat(folder, name, W_OK, AT_EACCESS) == 0;
}

}  // namespace

bool mayReplaceFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 || mayWriteFile(AT_FDCWD, path.c_str(), st);
}

// ---------------------------------------------------------------- walking a path

namespace {

// Whether the system lets this writer follow the link whose status is
// `link`, standing in the folder whose status is `folder`: in a folder
// every user may write that keeps each entry to its owner (sticky, as
// /tmp), only a link of the writer or of the folder's owner is followed, so
// that no user leads another's write to a file of the other's choosing.
// False, with errno EACCES as the system answers, for any other link there.
// The door keeps this rule whether or not the system is set to keep it.
bool mayFollowLink(const struct stat& link, const struct stat& folder) {
  if (link.st_uid == ::geteuid()) return true;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  if ((folder.st_mode & kShared) != kShared || link.st_uid == folder.st_uid) return true;
  errno = EACCES;
  return false;
}

// Opens `name` of the folder open as `folder` as a place only (O_PATH):
// nothing is read or written through it, a FIFO does not wait.
int openPlace(int folder, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(folder, name, O_PATH | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// What the link open as the place `link` (status `st`) names; false, errno
// telling why, when it cannot be read or names nothing.
bool readLink(int link, const struct stat& st, std::string& named) {
  named.assign(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
  const ssize_t n = ::readlinkat(link, "", named.data(), named.size());
  if (n < 0) return false;
  if (n == 0 || static_cast<size_t>(n) >= named.size()) {
    errno = n == 0 ? ENOENT : ENAMETOOLONG;
    return false;
  }
  named.resize(static_cast<size_t>(n));
  return true;
}

// The parts of `path` between its slashes pushed on `pending`, the first
// last (the part walked next is at the back). A path that ends with a slash
// names a folder: a last part "." says so.
void pushParts(std::vector<std::string>& pending, const std::string& path) {
  std::vector<std::string> parts;
  for (size_t from = 0; from < path.size();) {
    size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    if (slash > from) parts.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  if (!parts.empty() && path.back() == '/') parts.emplace_back(".");
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// Whether the last part of a path is followed when it is a link: to the
// file it names (every write through it), or kept (a new name given only
// when nothing, not even a link, holds it).
enum class LastLink { followed, kept };

// Where a write of a path lands: the folder that holds the file, open as a
// place; the file's name in it, which is no link when it is followed ("."
// where the path ends at a folder); and the file's path, every link of it
// followed, no "." or ".." left.
struct Landing {
  Descriptor folder;
  std::string name;
  std::string target;
};

// The path of `name` in the folder reached by `folders` from the root
// (`absolute`) or the current folder; without a name, the folder's own.
std::string pathOf(bool absolute, const std::vector<std::string>& folders, const std::string& name) {
  std::string path = absolute ? "/" : "";
  for (const std::string& f : folders) path += f + "/";
  if (!name.empty()) return path + name;
  if (path.size() > 1) path.pop_back();
  return path.empty() ? std::string(".") : path;
}

// What a walk is asked besides its landing: each folder it enters, with
// that folder's path (`entered`, which may refuse it, errno telling why),
// each link it is about to follow, with the link's status and path
// (`following`, which may refuse it likewise), and the path of the link the
// rule of shared folders refused, when that is why it failed.
struct WalkWatch {
  std::function<bool(int folder, const std::string& path)> entered;
  std::function<bool(const struct stat& link, const std::string& path)> following;
  std::string refusedLink;
};

// Walks `path` part by part from the root or the current folder, as the
// system walks it, each folder opened from the one before: a link met at
// any part, in a folder of the path, at its last part or at any hop of a
// chain, is followed only where mayFollowLink lets this writer follow it,
// and ".." goes up from the folder reached, as the system goes. What is
// then opened, made or renamed is named from the folder reached, never by
// the path again: no name changed meanwhile leads the write elsewhere.
// False, errno telling why: EACCES for a link the rule refuses, ELOOP for
// more links than the system follows, ENOENT or ENOTDIR for a folder of the
// path that is missing or no folder, ENAMETOOLONG for a path longer than
// the system takes, or why a folder cannot be opened. A `watch` is told of
// each folder entered, and of the link refused.
bool walkToWrite(const std::string& path, LastLink lastLink, Landing& landing, WalkWatch* watch = nullptr) {
  const std::string whole = path.c_str();  // as far as the system reads it
  if (whole.empty() || whole.size() >= PATH_MAX) {
    errno = whole.empty() ? ENOENT : ENAMETOOLONG;
    return false;
  }
  bool absolute = whole[0] == '/';
  std::vector<std::string> folders;  // the reached folder's path from the root or the current folder
  Descriptor folder(openPlace(AT_FDCWD, absolute ? "/" : ".", O_DIRECTORY));
  if (folder.get() < 0) return false;
  const auto enter = [&] {
    return !watch || !watch->entered || watch->entered(folder.get(), pathOf(absolute, folders, ""));
  };
  if (!enter()) return false;
  std::vector<std::string> pending;
  pushParts(pending, whole);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    if (part == "." || part == "..") {
      if (part == ".") continue;
      Descriptor up(openPlace(folder.get(), "..", O_DIRECTORY));
      if (up.get() < 0) return false;
      folder = std::move(up);
      if (!folders.empty() && folders.back() != "..")
        folders.pop_back();
      else if (!absolute)
        folders.emplace_back("..");
      if (!enter()) return false;
      continue;
    }
    Descriptor step(openPlace(folder.get(), part.c_str(), O_NOFOLLOW));
    struct stat st {};
    if (step.get() < 0 || ::fstat(step.get(), &st) != 0) {
      if (!last || errno != ENOENT) return false;
      st.st_mode = 0;  // a name not made yet: the new file's
    }
    if (S_ISLNK(st.st_mode) && (!last || lastLink == LastLink::followed)) {
      if (++links > kMostLinks) {
        errno = ELOOP;
        return false;
      }
      struct stat holder {};
      std::string named;
      if (::fstat(folder.get(), &holder) != 0) return false;
      if (!mayFollowLink(st, holder)) {
        if (watch) watch->refusedLink = pathOf(absolute, folders, part);
        return false;
      }
      if (watch && watch->following && !watch->following(st, pathOf(absolute, folders, part))) return false;
      if (!readLink(step.get(), st, named)) return false;
      if (named[0] == '/') {
        folder.reset(openPlace(AT_FDCWD, "/", O_DIRECTORY));
        if (folder.get() < 0) return false;
        folders.clear();
        absolute = true;
        if (!enter()) return false;
      }
      pushParts(pending, named);
      continue;
    }
    if (last) {
      landing.folder = std::move(folder);
      landing.name = part;
      landing.target = pathOf(absolute, folders, part);
      return true;
    }
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    folder = std::move(step);
    folders.push_back(part);
    if (!enter()) return false;
  }
  // The path ends at a folder ("/", ".", "..", a slash at its end): the
  // folder itself, named "." in it.
  landing.folder = std::move(folder);
  landing.name = ".";
  landing.target = pathOf(absolute, folders, "");
  return true;
}

// walkToWrite to the name a new file or folder takes, never followed (a
// link there holds it): false, errno EEXIST, when the path ends at a folder
// ("/", ".", "..", a slash at its end), which holds the name already.
bool walkToNewName(const std::string& path, Landing& landing) {
  if (!walkToWrite(path, LastLink::kept, landing)) return false;
  if (landing.name != ".") return true;
  errno = EEXIST;
  return false;
}

// The one look at the file a write lands on, its status in `st` when
// `exists`: only a regular file, or a name that holds none. False, errno
// telling why (EISDIR for a folder, EINVAL for anything else, or why it
// cannot be looked at).
bool lookAtLanding(const Landing& landing, struct stat& st, bool& exists) {
  exists = ::fstatat(landing.folder.get(), landing.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) {
    // A link stands there only where the walk kept the last part: a
    // derived file, never opened through a link (ELOOP, as the system
    // answers an opening that follows no link at its last part).
    errno = S_ISDIR(st.st_mode) ? EISDIR : S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
    return false;
  }
  return true;
}

// Whether the writer may write the existing file whose status is `st`,
// standing in the folder open as `folder`, by its owner: the writer's own
// always. An ordinary account writes no other user's file (EPERM: a replace
// could not give it back its owner). Root keeps the rule of shared folders
// (atomicfile.h): EACCES for another user's file, not the folder's owner's,
// in a folder that keeps each entry to its owner and that others may
// write; EPERM for another user's file that the program derives from the
// one the user named (`derived`).
bool ownerAllows(int folder, const struct stat& st, bool derived) {
  const uid_t writer = ::geteuid();
  if (st.st_uid == writer) return true;
  if (writer != 0) {
    errno = EPERM;
    return false;
  }
  struct stat holder {};
  if (::fstat(folder, &holder) != 0) return false;
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (shared && st.st_uid != holder.st_uid) {
    errno = EACCES;
    return false;
  }
  if (derived) {
    errno = EPERM;
    return false;
  }
  return true;
}

// The checks of the door on the file a write lands on, its status in `st`
// when `exists`: lookAtLanding's; one its user may write (mayReplaceFile);
// and one its owner lets the writer write (ownerAllows: a `derived` file
// the writer's own alone: isOwnDerivedFile). The same for a write in place
// and a replace, but for a derived file's other names: a file written or
// read where it stands has one name, while one `replaced` by a rename may
// have more, which keep its bytes. A second name is refused before the
// owner is asked, so that root's refusal and an ordinary account's say the
// same of it.
bool checkLanding(const Landing& landing, bool derived, struct stat& st, bool& exists, bool replaced = false) {
  if (!lookAtLanding(landing, st, exists)) return false;
  if (!exists) return true;
  if (!mayWriteFile(landing.folder.get(), landing.name.c_str(), st)) return false;
  const DerivedUse use = replaced ? DerivedUse::replaced : DerivedUse::inPlace;
  if (derived && use == DerivedUse::inPlace && st.st_nlink > 1) {
    errno = EMLINK;
    return false;
  }
  return ownerAllows(landing.folder.get(), st, derived) && (!derived || isOwnDerivedFile(st, use));
}

// Where a replace of `path` lands: the path walked and the file checked
// (checkLanding), its status in `old` when `replacing`, and the stale
// temporaries of the folder reached removed, before anything is made there.
// How the walk to a write meets a link at the path's last part: followed,
// or, for a file the program derives from one the user named, kept, so
// that the look at the landing finds the link and refuses it.
LastLink lastLinkOf(bool derived) { return derived ? LastLink::kept : LastLink::followed; }

bool landToReplace(const std::string& path, Landing& landing, struct stat& old, bool& replacing, bool derived) {
  if (!walkToWrite(path, lastLinkOf(derived), landing) || !checkLanding(landing, derived, old, replacing, true))
    return false;
  sweepTemporariesBeside(landing.target);
  return true;
}

}  // namespace

bool writtenFile(const std::string& path, std::string& target) {
  target = path;
  Landing landing;
  if (!walkToWrite(path, LastLink::followed, landing)) return false;
  target = landing.target;
  return true;
}

// The door's check of a file to be replaced or written in place (a file
// the program derives when `derived`), without opening it: `target` names
// it with no link in it.
static bool mayWriteLanding(const std::string& path, bool derived, std::string& target) {
  target = path;
  Landing landing;
  struct stat st {};
  bool exists = false;
  if (!walkToWrite(path, lastLinkOf(derived), landing)) return false;
  target = landing.target;
  return checkLanding(landing, derived, st, exists);
}

bool mayReplaceTarget(const std::string& path, std::string& target) {
  return mayWriteLanding(path, false, target);
}

std::string fileErrorText(int error) {
  return error == EINVAL  ? std::string(kNotRegularFile)
         : error == ELOOP  ? std::string(kLinkNotFollowed)
         : error == EMLINK ? std::string(kMoreThanOneName)
                           : outsidetext::systemReason(error);
}

bool isOwnDerivedFile(const struct stat& st, DerivedUse use) {
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // The second name before the owner: root's refusal and an ordinary
  // account's name a hard link alike.
  if (use == DerivedUse::inPlace && st.st_nlink > 1) {
    errno = EMLINK;
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    errno = EPERM;
    return false;
  }
  return true;
}

namespace {

bool renameWithoutReplacingAt(int fromFolder, const char* from, int toFolder, const char* to);

bool notSeen() {
  errno = ESTALE;
  return false;
}

// Whether the name `name` of the folder open as `folder` still holds the
// file `seen` describes (or nothing, when it says none was there).
bool stillSeen(int folder, const std::string& name, const FileSeen& seen) {
  struct stat now {};
  if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT && !seen.exists;
  return seen.exists && fileSeenOf(now) == seen;
}

// The one replace of both: with `seen`, only while the file is still the
// one it describes, and what the new file is in `written`.
bool replaceContents(const std::string& path, const void* data, std::size_t size, bool* createFailed,
                     const FileSeen* seen, FileSeen* written, bool derived = false) {
  if (createFailed) *createFailed = false;
  // Through links to the file they name; only a regular file is replaced,
  // and one its user may not write is left as it is. A replaced file keeps
  // its mode, owner and group.
  Landing landing;
  struct stat old {};
  bool replacing = false;
  if (!landToReplace(path, landing, old, replacing, derived)) return false;
  if (seen && (replacing != seen->exists || (replacing && fileSeenOf(old) != *seen))) return notSeen();
  const int mode = replacing ? static_cast<int>(old.st_mode & 07777) : -1;
  const int folder = landing.folder.get();
  std::string tempName;
  if (!writeTemporaryAt(folder, landing.name, data, size, mode, tempName, createFailed, replacing ? &old : nullptr))
    return false;
  struct stat made {};
  if (written && ::fstatat(folder, tempName.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
    return removeAfterFailure(folder, tempName.c_str());
  if (seen && !stillSeen(folder, landing.name, *seen)) {
    notSeen();
    return removeAfterFailure(folder, tempName.c_str());
  }
  // Seen as no file: the name is given only while it holds none, so a file
  // another program makes at the last moment is not replaced either.
  if (seen && !seen->exists) {
    if (!renameWithoutReplacingAt(folder, tempName.c_str(), folder, landing.name.c_str())) {
      if (errno == EEXIST) notSeen();
      return removeAfterFailure(folder, tempName.c_str());
    }
  } else if (::renameat(folder, tempName.c_str(), folder, landing.name.c_str()) != 0) {
    return removeAfterFailure(folder, tempName.c_str());
  }
  if (written) {
    // The name looked at once more: were it another file by then, what was
    // made is kept, and no later look takes that other file for it.
    struct stat now {};
    const bool ours = ::fstatat(folder, landing.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      now.st_dev == made.st_dev && now.st_ino == made.st_ino;
    *written = fileSeenOf(ours ? now : made);
  }
  return true;
}

}  // namespace

bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         bool* createFailed) {
  return replaceContents(path, data, size, createFailed, nullptr, nullptr);
}

bool replaceDerivedFileContents(const std::string& path, const void* data, std::size_t size) {
  return replaceContents(path, data, size, nullptr, nullptr, nullptr, true);
}

bool replaceSeenFileContents(const std::string& path, const void* data, std::size_t size, const FileSeen& seen,
                             FileSeen* written) {
  return replaceContents(path, data, size, nullptr, &seen, written);
}

FileSeen fileSeenOf(const struct stat& st) {
  FileSeen seen;
  seen.exists = true;
  seen.device = st.st_dev;
  seen.inode = st.st_ino;
  seen.size = st.st_size;
  seen.modifiedSeconds = st.st_mtim.tv_sec;
  seen.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return seen;
}

bool seeFile(const std::string& path, FileSeen& seen) {
  seen = FileSeen{};
  Landing landing;
  if (!walkToWrite(path, LastLink::followed, landing)) return false;
  struct stat st {};
  if (::fstatat(landing.folder.get(), landing.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  seen = fileSeenOf(st);
  return true;
}

namespace {

int systemLink(int fromFolder, const char* from, int toFolder, const char* to) {
  return ::linkat(fromFolder, from, toFolder, to, 0);
}

int systemRenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
  return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

constexpr NamingCalls kSystemNamingCalls{systemLink, systemRenameNoReplace};
std::atomic<const NamingCalls*> namingCalls{&kSystemNamingCalls};

// What a file system answers for a way of naming it does not have.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM ||
         error == EMLINK;
}

// renameWithoutReplacing with `from` and `to` named from the folders open
// as `fromFolder` and `toFolder`.
bool renameWithoutReplacingAt(int fromFolder, const char* from, int toFolder, const char* to) {
  const NamingCalls* calls = namingCalls.load();
  if (calls->renameNoReplace(fromFolder, from, toFolder, to) == 0) return true;
  if (!unsupported(errno)) return false;
  if (calls->link(fromFolder, from, toFolder, to) == 0) {
    ::unlinkat(fromFolder, from, 0);
    return true;
  }
  if (!unsupported(errno)) return false;
  // The name taken by a file of our own first: the rename then replaces
  // nothing but that empty file.
  const int fd = ::openat(toFolder, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return ::renameat(fromFolder, from, toFolder, to) == 0 || removeAfterFailure(toFolder, to);
}

// createFileWithContents for `name` of the folder open as `folder`.
bool createFileAt(int folder, const std::string& name, const void* data, std::size_t size) {
  std::string tempName;
  if (!writeTemporaryAt(folder, name, data, size, -1, tempName, nullptr)) return false;
  return renameWithoutReplacingAt(folder, tempName.c_str(), folder, name.c_str()) ||
         removeAfterFailure(folder, tempName.c_str());
}

}  // namespace

void setNamingCallsForTesting(const NamingCalls* calls) {
  namingCalls.store(calls ? calls : &kSystemNamingCalls);
}

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  return renameWithoutReplacingAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

bool createFileWithContents(const std::string& path, const void* data, std::size_t size) {
  // The folders of the path walked by the door's rule; the name itself is
  // never followed: a link there holds it.
  Landing landing;
  if (!walkToNewName(path, landing)) return false;
  sweepTemporariesBeside(landing.target);
  return createFileAt(landing.folder.get(), landing.name, data, size);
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
  Landing landing;
  if (!walkToWrite(path, LastLink::followed, landing)) return {};
  sweepTemporariesBeside(landing.target);
  const int folder = landing.folder.get();
  std::string bytes;
  if (!readWholeFileAt(folder, landing.name.c_str(), bytes, nullptr, kMaxCopiedBytes)) return {};
  for (int n = 1; n < kMostCopies; ++n) {
    const std::string copy = copyName(landing.name, suffix, n);
    if (createFileAt(folder, copy, bytes.data(), bytes.size())) return copyName(landing.target, suffix, n);
    if (errno != EEXIST) return {};
    // A copy of the same bytes is the one kept only when it is the
    // writer's own: another user's file of that name is passed over.
    std::string held;
    struct stat st {};
    if (::fstatat(folder, copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && isOwnDerivedFile(st) &&
        readWholeFileAt(folder, copy.c_str(), held, nullptr, bytes.size()) && held == bytes)
      return copyName(landing.target, suffix, n);
  }
  errno = EEXIST;
  return {};
}

std::string setAsideBeside(const std::string& path, const std::string& suffix) {
  // A link is the user's: it stays, and what it points to is set aside.
  Landing landing;
  if (!walkToWrite(path, LastLink::followed, landing)) return {};
  struct stat st {};
  bool exists = false;
  if (!lookAtLanding(landing, st, exists) || !exists) return {};
  const int folder = landing.folder.get();
  for (int n = 1; n < kMostCopies; ++n) {
    const std::string aside = copyName(landing.name, suffix, n);
    if (renameWithoutReplacingAt(folder, landing.name.c_str(), folder, aside.c_str()))
      return copyName(landing.target, suffix, n);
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

}  // namespace

bool mayWriteTarget(const std::string& path, std::string& target, bool derived) {
  return mayWriteLanding(path, derived, target);
}

int openFileToWrite(const std::string& path, const WriteOpening& how, OpenedToWrite* opened) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  for (int look = 0; look < kMostLooks; ++look) {
    Landing landing;
    struct stat checked {};
    bool exists = false;
    if (!walkToWrite(path, lastLinkOf(how.derived), landing) || !checkLanding(landing, how.derived, checked, exists))
      return -1;
    if (!exists && !how.create) {
      errno = ENOENT;
      return -1;
    }
    // Not a step further than the checks went: the file named from the
    // folder they reached, no link followed, nothing made over a name that
    // now holds a file, never a wait.
    int flags = (how.alsoRead ? O_RDWR : O_WRONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    if (how.start == WriteStart::append) flags |= O_APPEND;
    if (!exists) flags |= O_CREAT | O_EXCL;
    int fd;
    do {
      fd = ::openat(landing.folder.get(), landing.name.c_str(), flags, how.newMode);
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
    // The file as opened: a derived one that took a second name since it
    // was looked at is not the writer's own either.
    if (how.derived && !isOwnDerivedFile(now)) {
      const int savedErrno = errno;
      if (!exists) removeIfCreatedEmpty({landing.target, true, now.st_dev, now.st_ino});
      ::close(fd);
      errno = savedErrno;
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
    if (opened) *opened = {landing.target, !exists, now.st_dev, now.st_ino};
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

bool removeOwnFile(const std::string& path) {
  Landing landing;
  if (!walkToNewName(path, landing)) {
    if (errno == EEXIST) errno = EISDIR;  // the path ends at a folder
    return false;
  }
  struct stat st {};
  if (::fstatat(landing.folder.get(), landing.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    errno = EPERM;
    return false;
  }
  return ::unlinkat(landing.folder.get(), landing.name.c_str(), 0) == 0;
}

// ---------------------------------------------------------------- new files of the program's own

int createTemporaryToWrite(const std::string& path, std::string& tempPath, mode_t mode, const char* extension,
                           bool derived) {
  tempPath.clear();
  Landing landing;
  struct stat st {};
  bool exists = false;
  if (!landToReplace(path, landing, st, exists, derived)) return -1;
  std::string name;
  const int fd = createTemporaryAt(landing.folder.get(), landing.name, name, mode, extension);
  if (fd < 0) return -1;
  const size_t slash = landing.target.rfind('/');
  tempPath = (slash == std::string::npos ? std::string() : landing.target.substr(0, slash + 1)) + name;
  return fd;
}

bool createNewFileIn(const std::string& folder, const std::string& prefix, const void* data, std::size_t size,
                     std::string& path) {
  path.clear();
  if (prefix.empty() || prefix.find('/') != std::string::npos || (size > 0 && data == nullptr)) {
    errno = EINVAL;
    return false;
  }
  // An empty name names no folder (the walk of "/" alone would reach the root).
  if (folder.c_str()[0] == '\0') {
    errno = ENOENT;
    return false;
  }
  // The folder itself, reached as a write reaches a path that ends at one.
  Landing landing;
  if (!walkToWrite(folder + "/", LastLink::followed, landing)) return false;
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mutex drawing;
  static std::mt19937_64 draw{std::random_device{}()};
  const std::string there = landing.target == "/" ? std::string("/") : landing.target + "/";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    {
      const std::lock_guard<std::mutex> hold(drawing);
      for (int k = 0; k < 6; ++k) name += kLetters[draw() % (sizeof kLetters - 1)];
    }
    int fd;
    do {
      fd = ::openat(landing.folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (!fillNewFile(landing.folder.get(), name, fd, data, size, -1, nullptr)) return false;
    path = there + name;
    return true;
  }
  errno = EEXIST;
  return false;
}

// ---------------------------------------------------------------- what the program acts on

namespace {

// Whether the group `group` holds no user but the one running: none other
// has it as their own group, none other is listed in it, and that user is
// in it.
bool groupOfTheUserAlone(gid_t group) {
  static std::mutex listing;
  const std::lock_guard<std::mutex> hold(listing);
  const uid_t user = ::geteuid();
  std::vector<char> text(1 << 16);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(user, &entry, text.data(), text.size(), &found) != 0 || found == nullptr) return false;
  const std::string name = entry.pw_name;
  bool member = entry.pw_gid == group;
  std::vector<char> groupText(1 << 16);
  struct group g {};
  struct group* held = nullptr;
  if (::getgrgid_r(group, &g, groupText.data(), groupText.size(), &held) != 0 || held == nullptr) return false;
  for (char** listed = g.gr_mem; listed && *listed; ++listed) {
    if (name != *listed) return false;
    member = true;
  }
  bool alone = true;
  ::setpwent();
  for (;;) {
    struct passwd* other = nullptr;
    if (::getpwent_r(&entry, text.data(), text.size(), &other) != 0 || other == nullptr) break;
    if (other->pw_gid == group && other->pw_uid != user) {
      alone = false;
      break;
    }
  }
  ::endpwent();
  return alone && member;
}

// An access list read by the system's ACL library, freed when it goes.
class AccessList {
 public:
  explicit AccessList(acl_t list) : list_(list) {}
  AccessList(const AccessList&) = delete;
  AccessList& operator=(const AccessList&) = delete;
  ~AccessList() {
    if (list_ != nullptr) ::acl_free(list_);
  }
  acl_t get() const { return list_; }

 private:
  acl_t list_;
};

// Who besides the running user and root may write what is open as `place`
// (any descriptor, a place alone too), status `st`, by its mode bits and,
// where it has one, its access list (named users, named groups, the owning
// group, others, each as far as the mask lets it): the words that say so
// of `named`; empty when no one may. A list that cannot be read counts as
// one that lets others write.
std::string othersWhoMayWrite(int place, const struct stat& st, const std::string& named) {
  // The list of the file itself, named through the descriptor: no name of
  // the path is looked at again.
  const std::string self = "/proc/self/fd/" + std::to_string(place);
  const int extended = ::acl_extended_file(self.c_str());
  if (extended == 0 || (extended < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))) {
    if ((st.st_mode & S_IWOTH) != 0) return "every user may write " + named;
    if ((st.st_mode & S_IWGRP) != 0 && !groupOfTheUserAlone(st.st_gid))
      return "other users of its group may write " + named;
    return {};
  }
  const auto unread = [&] {
    return "the access list of " + named + " cannot be read (" + outsidetext::systemReason(errno) +
           "): others may write it";
  };
  if (extended < 0) return unread();
  const AccessList list(::acl_get_file(self.c_str(), ACL_TYPE_ACCESS));
  if (list.get() == nullptr) return unread();
  const auto writes = [](acl_entry_t entry) {
    acl_permset_t permissions = nullptr;
    return ::acl_get_permset(entry, &permissions) == 0 && ::acl_get_perm(permissions, ACL_WRITE) == 1;
  };
  // The mask bounds every entry but the owner's and others'.
  bool maskWrites = true;
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(list.get(), which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    if (::acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK) maskWrites = writes(entry);
  }
  const uid_t user = ::geteuid();
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(list.get(), which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    if (::acl_get_tag_type(entry, &tag) != 0) return unread();
    if (!writes(entry)) continue;
    if (tag == ACL_OTHER) return "every user may write " + named;
    if (!maskWrites) continue;
    if (tag == ACL_USER) {
      const auto* uid = static_cast<const uid_t*>(::acl_get_qualifier(entry));
      if (uid == nullptr) return unread();
      const uid_t other = *uid;
      ::acl_free(const_cast<uid_t*>(uid));
      if (other != user && other != 0)
        return "user number " + std::to_string(other) + " may write " + named + " through its access list";
    } else if (tag == ACL_GROUP_OBJ && !groupOfTheUserAlone(st.st_gid)) {
      return "other users of its group may write " + named;
    } else if (tag == ACL_GROUP) {
      const auto* gid = static_cast<const gid_t*>(::acl_get_qualifier(entry));
      if (gid == nullptr) return unread();
      const gid_t group = *gid;
      ::acl_free(const_cast<gid_t*>(gid));
      if (!groupOfTheUserAlone(group))
        return "users of group number " + std::to_string(group) + " may write " + named + " through its access list";
    }
  }
  return {};
}

// Why what is open as `place` (status `st`, path `path`) may not be acted
// on: a folder the path passes (`passed`), or the folder that holds what is
// read, the folder named, or the file read (`path` empty: "it"). Empty when
// it may. A folder the path passes may be written by others when it keeps
// each entry to its owner.
std::string whyNotTheUsers(const std::string& path, int place, const struct stat& st, bool passed) {
  const std::string named = path.empty() ? std::string("it") : windows1252::fromPath(path);
  if (st.st_uid != ::geteuid() && st.st_uid != 0)
    return named + " belongs to another user (user number " + std::to_string(st.st_uid) + ")";
  if (passed && (st.st_mode & S_ISVTX) != 0) return {};
  return othersWhoMayWrite(place, st, named);
}

}  // namespace

namespace {

// The words of a refusal of the system met on the way to what is acted on.
std::string systemsWords(int error) {
  return error == EINVAL ? std::string(kNotRegularFile) : outsidetext::systemReason(error);
}

// Walks `path` as the rule of what the program acts on walks it, to the
// folder that holds what it names (`landing`): every folder entered and
// every link followed looked at as it is passed, the link by its owner (the
// user or root: then no one else can change where it leads). False, errno
// telling why, `why` the reason and `byTheRule`, when given, whether the
// rule refused (false when it is true).
bool walkToActOn(const std::string& path, Landing& landing, std::string& why, bool* byTheRule) {
  why.clear();
  if (byTheRule) *byTheRule = false;
  std::string whole = path.c_str();
  if (!whole.empty() && whole[0] != '/') {
    // From the root, so that every folder above the current one is looked at.
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) {
      why = systemsWords(errno);
      return false;
    }
    whole = std::string(here) + "/" + whole;
  }
  WalkWatch watch;
  watch.entered = [&](int folder, const std::string& at) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return false;
    why = whyNotTheUsers(at, folder, st, true);
    if (why.empty()) return true;
    errno = EACCES;
    return false;
  };
  watch.following = [&](const struct stat& link, const std::string& at) {
    if (link.st_uid == ::geteuid() || link.st_uid == 0) return true;
    why = windows1252::fromPath(at) + " is a link that another user made (user number " +
          std::to_string(link.st_uid) +
          "), who may change where it leads";
    errno = EACCES;
    return false;
  };
  if (walkToWrite(whole, LastLink::followed, landing, &watch)) return true;
  const int error = errno;
  // The rule refused a link or a folder on the way; else the system did.
  if (byTheRule) *byTheRule = !watch.refusedLink.empty() || !why.empty();
  if (!watch.refusedLink.empty())
    why = windows1252::fromPath(watch.refusedLink) +
          " is a link that another user made in a folder every user may write";
  else if (why.empty())
    why = systemsWords(error);
  errno = error;
  return false;
}

// The path of the folder that holds the file a walk landed on.
std::string holderOf(const Landing& landing) {
  const size_t slash = landing.target.rfind('/');
  return slash == 0 ? std::string("/") : landing.target.substr(0, slash);
}

}  // namespace

bool mayActOn(const std::string& path, std::string& why, bool* byTheRule) {
  Landing landing;
  if (!walkToActOn(path, landing, why, byTheRule)) return false;
  // The folder the path names, or the file and the folder that holds it.
  // Each looked at through a place of its own, its status and its access
  // list read from the same file.
  struct stat folder {};
  struct stat st {};
  const bool itself = landing.name == ".";
  bool missing = false;
  if (::fstat(landing.folder.get(), &folder) != 0) {
    why = systemsWords(errno);
    return false;
  }
  Descriptor file;
  if (!itself) {
    file.reset(openPlace(landing.folder.get(), landing.name.c_str(), O_NOFOLLOW));
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0) {
      if (errno != ENOENT) {
        why = systemsWords(errno);
        return false;
      }
      missing = true;
    }
  }
  if (itself) {
    why = whyNotTheUsers(landing.target, landing.folder.get(), folder, false);
  } else if (!missing && S_ISDIR(st.st_mode)) {
    why = whyNotTheUsers(landing.target, file.get(), st, false);
  } else {
    why = whyNotTheUsers(holderOf(landing), landing.folder.get(), folder, false);
    if (why.empty() && !missing) {
      if (!S_ISREG(st.st_mode)) {
        why = kNotRegularFile;
        errno = EINVAL;
        return false;
      }
      why = whyNotTheUsers("", file.get(), st, false);
    }
  }
  if (why.empty()) return true;
  if (byTheRule) *byTheRule = true;
  errno = EACCES;
  return false;
}

int openToActOn(const std::string& path, std::string& why, bool* byTheRule) {
  Landing landing;
  if (!walkToActOn(path, landing, why, byTheRule)) return -1;
  const auto systemRefused = [&why](int error) {
    why = systemsWords(error);
    errno = error;
    return -1;
  };
  const auto ruleRefused = [&why, byTheRule](std::string reason) {
    why = std::move(reason);
    if (byTheRule) *byTheRule = true;
    errno = EACCES;
    return -1;
  };
  // A path that ends at a folder names no file to read, nor does a folder
  // at its last part (looked at, not opened).
  if (landing.name == ".") return systemRefused(EISDIR);
  {
    const Descriptor place(openPlace(landing.folder.get(), landing.name.c_str(), O_NOFOLLOW));
    struct stat seen {};
    if (place.get() >= 0 && ::fstat(place.get(), &seen) == 0 && S_ISDIR(seen.st_mode)) return systemRefused(EISDIR);
  }
  // The folder that holds the file first: nothing is opened in a folder
  // another user could change.
  struct stat folder {};
  if (::fstat(landing.folder.get(), &folder) != 0) return systemRefused(errno);
  if (std::string refused = whyNotTheUsers(holderOf(landing), landing.folder.get(), folder, false); !refused.empty())
    return ruleRefused(std::move(refused));
  // The file named from that folder, never through a link at its name (the
  // walk followed the last one), never waiting (a FIFO), never taking a
  // terminal; then looked at as opened: what is read is what was checked.
  int fd;
  do {
    fd = ::openat(landing.folder.get(), landing.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return systemRefused(errno);
  Descriptor file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return systemRefused(errno);
  if (!S_ISREG(st.st_mode)) return systemRefused(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  if (std::string refused = whyNotTheUsers("", fd, st, false); !refused.empty()) return ruleRefused(std::move(refused));
  // A regular file reads the same either way; its reads may wait as usual.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return systemRefused(errno);
  why.clear();
  return file.release();
}

bool mayLoadOrRun(const std::string& named, std::string& why) {
  why.clear();
  if (named.find('/') == std::string::npos || mayActOn(named, why)) return true;
  if (errno != ENOENT) return false;
  why.clear();
  return true;
}

// ---------------------------------------------------------------- folders

bool makeFolder(const std::string& path, mode_t mode) {
  std::string name = path.c_str();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // The folder above reached by the door's walk; the new folder's own name
  // is never followed, and it is made in the folder the walk reached.
  Landing landing;
  return walkToNewName(name, landing) && ::mkdirat(landing.folder.get(), landing.name.c_str(), mode) == 0;
}

bool reachesFolder(const std::string& path) {
  Landing landing;
  if (!walkToWrite(path, LastLink::followed, landing)) return false;
  struct stat st {};
  if (::fstatat(landing.folder.get(), landing.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

bool makeFolders(const std::string& path, mode_t mode) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // Each folder from the top down: those the walk reaches are passed, the
  // missing ones made; a link the door does not follow stops it.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const bool last = end == std::string::npos || path.find_first_not_of('/', end) == std::string::npos;
    const std::string folder = last ? path : path.substr(0, end);
    if (!reachesFolder(folder)) {
      if (errno != ENOENT) return false;
      if (!makeFolder(folder, last ? mode : 0777) && !(errno == EEXIST && reachesFolder(folder))) return false;
    }
    if (last) return true;
  }
}
