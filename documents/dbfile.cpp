#include "documents/dbfile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/atomicfile.h"
#include "platform/qttext/qttext.h"

namespace {

using OpenCall = int (*)(const char* path, int flags, int mode);

// The system's open, as SQLite's file layer had it before the door took its
// place: only what reads alone, and SQLite's own exclusive temporaries, go
// to it.
OpenCall systemOpen = nullptr;

// The database file this thread's next SQLite opening must be.
struct Pin {
  bool waiting = false;  // no file opened to write since check
  bool held = false;     // the first one was the file checked
  dev_t device = 0;
  ino_t inode = 0;
};
thread_local Pin pin;
thread_local DbFileRefusal refusal;

// Notes the file the door refused SQLite, and why (errno, kept): the first
// reason given for a file, which a later opening of it to read alone
// (SQLite's second try) does not replace.
void noteRefusal(const char* path) {
  const int why = errno;
  const QString file = korvanta::pathText(path);
  if (refusal.file != file) refusal = {file, why};
  errno = why;
}

// Whether SQLite names `path` after a database: its rollback journal, its
// write-ahead log or their shared memory, beside the database the user
// named. The database itself is the opening the check pinned.
bool besideADatabase(const char* path) {
  const std::string_view name(path);
  for (const std::string_view end : {std::string_view("-journal"), std::string_view("-wal"), std::string_view("-shm")})
    if (name.size() > end.size() && name.substr(name.size() - end.size()) == end) return true;
  return false;
}

// SQLite's opening of a file beside a database to read alone: the file is
// read only where the door would write it, as a derived file, and only
// when it is the writer's own with one name (a journal that another user
// planted, or linked by a second name to a file of the writer's, is never
// played back, a log of theirs never read as part of the database).
// A refusal gives the door's reason.
int openBesideToRead(const char* path, int flags, int mode) {
  std::string target;
  if (!mayWriteTarget(path, target, true) && errno != ENOENT) {
    noteRefusal(path);
    return -1;
  }
  const int fd = systemOpen(path, flags | O_NOFOLLOW, mode);
  if (fd < 0) return fd;
  // The file as opened, by the one rule of derived files: the writer's own,
  // with one name (a hard link another user made is not played back).
  struct stat st {};
  if (::fstat(fd, &st) == 0 && isOwnDerivedFile(st)) return fd;
  const int why = errno;
  ::close(fd);
  errno = why;
  noteRefusal(path);
  return -1;
}

// SQLite's open: what writes goes through the door; an exclusive create (a
// temporary of SQLite's own, which follows no link and replaces nothing)
// and an opening to read alone go to the system. The files SQLite names
// after the database are the program's derived files: written, and read,
// only when they are new or the writer's own.
int doorOpen(const char* path, int flags, int mode) {
  const int access = flags & O_ACCMODE;
  const bool derived = !pin.waiting && besideADatabase(path);
  if ((access == O_RDONLY && (flags & (O_CREAT | O_TRUNC | O_APPEND)) == 0) || (flags & O_EXCL) != 0)
    return derived && (flags & O_EXCL) == 0 ? openBesideToRead(path, flags, mode) : systemOpen(path, flags, mode);
  WriteOpening how;
  how.start = (flags & O_APPEND) != 0  ? WriteStart::append
              : (flags & O_TRUNC) != 0 ? WriteStart::anew
                                       : WriteStart::inPlace;
  how.create = (flags & O_CREAT) != 0;
  how.alsoRead = access == O_RDWR;
  how.newMode = static_cast<mode_t>(mode);
  how.derived = derived;
  OpenedToWrite opened;
  int fd = openFileToWrite(path, how, &opened);
  if (fd < 0 && errno != ENOENT) noteRefusal(path);
  if (pin.waiting) {
    pin.waiting = false;
    if (fd >= 0 && (opened.device != pin.device || opened.inode != pin.inode)) {
      removeIfCreatedEmpty(opened);
      ::close(fd);
      fd = -1;
      errno = EACCES;
    }
    pin.held = fd >= 0;
  }
  return fd;
}

// SQLite's removal of a journal or a log: only the writer's own file goes,
// through the door (removeOwnFile); another user's file of that name stays.
int doorUnlink(const char* path) {
  if (removeOwnFile(path)) return 0;
  if (errno != ENOENT) noteRefusal(path);
  return -1;
}

// SQLite gives a journal or a log that root makes the owner of the
// database: it stays the writer's own, as every file the program derives
// from one the user named, so that the writer alone may write and remove it.
int keepOwner(int, uid_t, gid_t) { return 0; }

// Puts the door in the place of the system's open, unlink and fchown in
// SQLite's file layer, once: false when that layer offers no such place.
bool doorInstalled() {
  static bool installed = false;
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* files = sqlite3_vfs_find(nullptr);
    if (files == nullptr || files->iVersion < 3 || files->xGetSystemCall == nullptr) return;
    systemOpen = reinterpret_cast<OpenCall>(files->xGetSystemCall(files, "open"));
    const auto put = [files](const char* name, auto* call) {
      return files->xSetSystemCall(files, name, reinterpret_cast<sqlite3_syscall_ptr>(call)) == SQLITE_OK;
    };
    installed = systemOpen != nullptr && put("open", doorOpen) && put("unlink", doorUnlink) &&
                put("fchown", keepOwner);
  });
  return installed;
}

}  // namespace

DbFileRefusal takeDbFileRefusal() { return std::exchange(refusal, DbFileRefusal{}); }

DbFileOpening::~DbFileOpening() {
  if (armed_) pin = Pin{};
}

bool DbFileOpening::check(const QString& file) {
  if (!doorInstalled()) {
    errno = ENOTSUP;
    return false;
  }
  WriteOpening how;
  how.start = WriteStart::inPlace;
  how.create = false;
  how.alsoRead = true;
  OpenedToWrite opened;
  const int fd = openFileToWrite(korvanta::pathBytes(file), how, &opened);
  if (fd < 0) return false;
  ::close(fd);
  target_ = korvanta::pathText(opened.target);
  pin = Pin{true, false, opened.device, opened.inode};
  refusal = {};
  armed_ = true;
  return true;
}

bool DbFileOpening::opened() {
  const bool held = armed_ && pin.held;
  pin = Pin{};
  armed_ = false;
  return held;
}
