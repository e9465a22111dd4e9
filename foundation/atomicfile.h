// Replacing a file so that a failed write loses nothing, and keeping a copy
// of a file before it is replaced.
#pragma once

#include <cstddef>
#include <string>

// Writes `size` bytes into a new file beside `path`, flushes it to disk and
// renames it over `path`. On any failure the temporary file is removed, `path`
// is left as it was and errno tells why. A new file gets the mode 0666 less the
// umask; a replaced file keeps its mode, its owner and its group, and is not
// replaced at all when mayReplaceFile refuses it (EACCES) or when its owner
// cannot be kept (EPERM: another user's file that this user may write).
// Temporaries of `path` left by processes no longer running are removed first
// (removeStaleTemporaries). `createFailed`, when given, tells whether the
// failure came from creating the temporary file.
bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         bool* createFailed = nullptr);

// The one rule for every file the programs replace: false, with errno telling
// why, for an existing file its user may not write. A privileged user may
// write anything, so for root a file read-only for everyone counts as not
// writable, as the user meant it. True for a path that names no file.
bool mayReplaceFile(const std::string& path);

// Removes the temporary files that writes of `path` by processes no longer
// running left beside it: names of exactly the form the writes give them
// (the file's name, ".~", the process number, ".", a count) whose process is
// gone. Those of running processes, this one included, are left alone.
void removeStaleTemporaries(const std::string& path);

// Writes `size` bytes as the new file `path`: written whole and flushed beside
// it, then given its name only when no file holds that name. False when it
// could not (errno EEXIST when the name is taken); nothing is left behind.
bool createFileWithContents(const std::string& path, const void* data, std::size_t size);

// Keeps a copy of the regular file `path` beside it, under `path` + `suffix`,
// or, when that name holds other bytes, `path` + `suffix` + ".2", ".3" and so
// on: an earlier copy is never replaced. A copy that already holds the same
// bytes is taken as the one kept. The copy's path; empty when none could be
// made (the file cannot be read, or no copy written), errno telling why.
std::string keepCopyBeside(const std::string& path, const std::string& suffix);

// The copy kept of a file the program found damaged: keepCopyBeside with
// the suffix ".damaged".
std::string keepDamagedCopy(const std::string& path);
