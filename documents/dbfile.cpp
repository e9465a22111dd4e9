#include "documents/dbfile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "foundation/atomicfile.h"
#include "platform/qttext/qttext.h"

namespace {

using OpenCall = int (*)(const char* path, int flags, int mode);

// The system's open, as SQLite's file layer had it before the door took its place.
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

// SQLite's open: what writes goes through the door; an exclusive create (a
// temporary of SQLite's own, which follows no link and replaces nothing)
// and an opening to read alone go to the system.
int doorOpen(const char* path, int flags, int mode) {
  const int access = flags & O_ACCMODE;
  if ((access == O_RDONLY && (flags & (O_CREAT | O_TRUNC | O_APPEND)) == 0) || (flags & O_EXCL) != 0)
    return systemOpen(path, flags, mode);
  WriteOpening how;
  how.start = (flags & O_APPEND) != 0  ? WriteStart::append
              : (flags & O_TRUNC) != 0 ? WriteStart::anew
                                       : WriteStart::inPlace;
  how.create = (flags & O_CREAT) != 0;
  how.alsoRead = access == O_RDWR;
  how.newMode = static_cast<mode_t>(mode);
  OpenedToWrite opened;
  int fd = openFileToWrite(path, how, &opened);
  if (fd < 0 && errno != ENOENT) {
    const int why = errno;
    refusal = {korvanta::pathText(path), why};
    errno = why;
  }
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

// Puts the door in the place of the system's open in SQLite's file layer,
// once: false when that layer offers no such place.
bool doorInstalled() {
  static bool installed = false;
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* files = sqlite3_vfs_find(nullptr);
    if (files == nullptr || files->iVersion < 3 || files->xGetSystemCall == nullptr) return;
    systemOpen = reinterpret_cast<OpenCall>(files->xGetSystemCall(files, "open"));
    installed = systemOpen != nullptr &&
                files->xSetSystemCall(files, "open", reinterpret_cast<sqlite3_syscall_ptr>(doorOpen)) == SQLITE_OK;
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
