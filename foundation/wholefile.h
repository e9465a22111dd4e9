// Opening a file to read it whole: the one way in for every reader that takes
// a file from its start to its end (settings and list files, scripts, help
// pages and their pictures, horoscopes, data files, imports).
//
// Only a regular file is read. A FIFO would block the open or the first read
// until some other program writes to it, and a device such as /dev/zero never
// ends: both, and sockets, are refused with the reason kNotRegularFile; a
// folder is refused with the system's "Is a directory". The open itself
// never waits (it is made non-blocking, and blocking again once the file is
// known to be regular), so a refusal is immediate.
//
// Failures come back as a reason that the reader shows after the file's path
// under its own message; errno is set as well (EINVAL for what is not a
// regular file, EFBIG for a file over the reader's bound) for the readers
// that only fail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr const char* kNotRegularFile = "not a regular file";
// Why a write refuses a link at a name it never follows (a file the program
// derives from one the user named), or links that never end (ELOOP).
inline constexpr const char* kLinkNotFollowed = "a symbolic link stands there, which is not followed, or links that never end";
// Why a write refuses a file the program derives from one the user named
// that has more than one name (EMLINK): a hard link, which another user may
// have made to a file of the writer's, is not the writer's own file.
inline constexpr const char* kMoreThanOneName =
    "the file there has more than one name (a hard link), so it is not taken as the writer's own";

// Opens the file read-only (close-on-exec): its descriptor, which the caller
// closes, or -1 with `reason` (when given) saying why: the system's text of a
// failed open, "Is a directory", or kNotRegularFile.
int openFileToRead(const char* path, std::string* reason = nullptr);

// Why the file cannot be opened to read (the reason openFileToRead gives),
// or empty when it can.
std::string reasonNotToRead(const char* path);

// The same as a binary stdio stream ("rb"), null when refused.
std::FILE* openStreamToRead(const char* path, std::string* reason = nullptr);

// The whole file into `out` (empty for an empty file), read to its end also
// when the system gives its size as 0 (/proc). False, with `out` empty, for a
// refused open, for a file of more than maxBytes bytes (reason "the file is
// larger than ..." with the bound, and nothing read beyond it) or a read that
// failed (the system's text).
bool readWholeFile(const char* path, std::string& out, std::string* reason, uint64_t maxBytes);

// The same for `name` of the folder open as `folder` (a descriptor, which
// may be open as a place only), never through a link at `name` (ELOOP).
bool readWholeFileAt(int folder, const char* name, std::string& out, std::string* reason, uint64_t maxBytes);

// The same for the regular file open as `fd` (read from where it stands),
// which it closes: a reader that opened the file by a rule of its own
// (openToActOn, foundation/atomicfile.h) reads what that rule looked at.
bool readWholeDescriptor(int fd, std::string& out, std::string* reason, uint64_t maxBytes);

// "the file is larger than 1 MiB": the reason of a file over the bound.
std::string largerThanText(uint64_t maxBytes);
