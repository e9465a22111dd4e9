// The files SQLite writes for the export, through the door
// (foundation/atomicfile.h). SQLite opens the database file by its name, and
// when it writes, the journal, WAL and shared-memory files beside it (the
// name with "-journal", "-wal", "-shm"): from the first DbFileOpening on,
// every opening by which SQLite's file layer would write a file, in this
// process, is made by openFileToWrite. Its rule then holds at the moment
// SQLite opens each file, not only when the name was looked at: a link is
// followed only as the door follows it, only a regular file is opened, and
// another user's file is refused to a writer that is not root. The files
// SQLite names after the database are files the program derives from the
// one the user named: they are written and read only when they are new or
// the writer's own with one name, root's too, and removed only when they are
// the writer's own (a journal another user planted, or a hard link they
// made to a file of the writer's, is neither written nor played back, a log
// of theirs never read). SQLite's
// own temporary files (made exclusively, removed at once) and what else it
// opens to read alone are opened as SQLite opens them.
#pragma once

#include <sys/types.h>

#include <QString>

// The last file the door refused SQLite on this thread, and why (errno):
// taken once, an empty name when none was refused since it was last taken
// or since the last DbFileOpening::check.
struct DbFileRefusal {
  QString file;
  int why = 0;
};
DbFileRefusal takeDbFileRefusal();

// One opening of a database file by SQLite on this thread: check names the
// file, SQLite then opens it, and opened says whether SQLite holds that
// very file.
class DbFileOpening {
 public:
  DbFileOpening() = default;
  DbFileOpening(const DbFileOpening&) = delete;
  DbFileOpening& operator=(const DbFileOpening&) = delete;
  ~DbFileOpening();

  // Looks at the database file `file` by the door's rule, as an opening to
  // write it in place that makes nothing: false, errno telling why (ENOENT
  // when no file holds the name, EISDIR, EINVAL for what is not a regular
  // file, EACCES, EPERM, ELOOP; ENOTSUP when SQLite's openings cannot be
  // taken through the door). Then the first file SQLite opens to write on
  // this thread must be that very file (its device and inode), or SQLite's
  // opening is refused.
  bool check(const QString& file);

  // The name to give SQLite: the file, with the links the door followed
  // followed.
  const QString& target() const { return target_; }

  // After SQLite's opening: whether SQLite opened the file checked, through
  // the door. False when it opened none, or when another file had taken the
  // name meanwhile.
  bool opened();

 private:
  QString target_;
  bool armed_ = false;
};
