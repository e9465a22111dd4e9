// What a reader saw of a file, and the door's replace of that file only
// while it is still what the reader saw: an editor that reads a file and
// saves it later never writes over what another program saved meanwhile.
// The replace is replaceFileContents's (foundation/atomicfile.h), with its
// rules and its walk of the path.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

// Whether the file was there, its device and inode (a save that renames a
// new file over it makes another), its size and the time of its last change
// of content, to the nanosecond (a write in place, a cut). A change of its
// mode or owner alone is no change of what it holds.
struct FileSeen {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedSeconds = 0, modifiedNanoseconds = 0;
  bool operator==(const FileSeen&) const = default;
};

// What the status `st` says of a file that is there.
FileSeen fileSeenOf(const struct stat& st);

// What `path` names now, where a write of it lands (writtenFile's walk):
// `exists` false when the name holds nothing. False, errno telling why,
// when it cannot be looked at.
bool seeFile(const std::string& path, FileSeen& seen);

// replaceFileContents, only while the file it replaces is still the one
// `seen` describes (no file, when `seen` says none was there): looked at from
// its folder before anything is written and once more right before the new
// file takes its name. When another program replaced, wrote or cut it since
// (or made it), nothing is written and false comes back with errno ESTALE.
// `written`, when given, receives what the new file is once it has the
// name.
bool replaceSeenFileContents(const std::string& path, const void* data, std::size_t size, const FileSeen& seen,
                             FileSeen* written = nullptr);
