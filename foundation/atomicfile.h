// Replacing a file so that a failed write loses nothing.
#pragma once

#include <cstddef>
#include <string>

// Writes `size` bytes into a new file beside `path`, flushes it to disk and
// renames it over `path`. On any failure the temporary file is removed, `path`
// is left as it was and errno tells why. A new file gets the mode 0666 less the
// umask; a replaced file keeps its mode. `createFailed`, when given, tells
// whether the failure came from creating the temporary file.
bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         bool* createFailed = nullptr);

// Keeps a copy of the file at `path` beside it before the program replaces it
// or leaves part of it unused: path + ".damaged", or ".damaged2", ".damaged3"
// and so on when that name holds other bytes (an older copy is never
// overwritten); a copy already holding the same bytes is used again. The
// copy's path, or empty with errno telling why when no copy could be made.
std::string keepDamagedCopy(const std::string& path);
