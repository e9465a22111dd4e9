// The temporary files both programs make beside the files they write (a
// replaced file's new contents, a kept copy on its way, an interpretation
// index being built, a printed PDF before it takes its place), their one
// name form and the one sweep that removes those their writers left behind.
//
// A temporary of `dir/name` is `dir/name.~HOST.NS.PID.N`, with ".EXT" after
// it where the writer needs an extension (".pdf" for the printer, the only
// one): HOST is the machine's name (1 to 32 letters, digits and '-'), NS the
// number of the process-number space the writer runs in, PID its process
// number (1 or more) and N a count, each number in decimal without a sign or
// a leading zero. Only a regular file of exactly this form whose owner is
// the running user is a temporary of the program: another user's file of
// that form is that user's, never removed, by root neither. A temporary is
// stale, and removed, only when no writer can still own it:
// older than any write takes (kTemporaryLifetime), or written on this
// machine in this process-number space by a process that has ended. A
// temporary of a writer this program cannot see (another machine sharing
// the folder, another process-number space) is left alone until it is that
// old.
//
// Every other name is the user's and is never removed, however old and
// whatever it looks like: also the names earlier versions gave their
// temporaries (`name.~N.N`, `name.~print.XXXXXX.pdf`, `indexN.kvt.XXXXXX`),
// which a user's own files may bear (`report.~2024.1`, `index1.kvt.backup`).
//
// A folder is swept at most once per process: the first write into it, and
// at start the private folder, pay for one listing; later writes pay none.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// No write keeps a temporary this long (seconds): one this old is stale
// whoever made it.
inline constexpr std::time_t kTemporaryLifetime = 24 * 60 * 60;

// What a temporary's name tells of its writer.
struct TemporaryName {
  std::string host;
  std::uint64_t space = 0;
  pid_t pid = 0;
};

// The one parser: what `entry` (a name in a folder, no '/') tells when it is
// the name of a temporary of the form above; nothing for any other name.
std::optional<TemporaryName> parseTemporaryName(const std::string& entry);

// The host and process-number space this process writes into its names.
const std::string& temporaryHost();
std::uint64_t temporarySpace();

// Whether a temporary of that name, modified at `modified`, can no longer be
// owned by a running writer at `now`.
bool temporaryIsStale(const TemporaryName& name, std::time_t modified, std::time_t now);

// Creates, with O_EXCL and `mode` (less the umask), a new temporary beside
// `path` named from the folder open as `folder` (a descriptor, which may be
// open as a place only; AT_FDCWD: the current folder; a link at `path`:
// beside the link), ending in "." + `extension` when one is given (only an
// extension the parser knows: EINVAL otherwise); the file's name is cut at
// a whole character where the whole would pass the longest name a folder
// takes. Its name from that folder in `tempPath`; the open descriptor
// (write only, close-on-exec), or -1 with errno. The program's writers make
// theirs through the door (foundation/atomicfile.h: replaceFileContents,
// createTemporaryToWrite), from the folder its walk reached.
int createTemporaryAt(int folder, const std::string& path, std::string& tempPath, mode_t mode,
                      const char* extension = nullptr);

// Removes the stale temporaries of `folder` (regular files of the running
// user only; links, folders and other users' files are never touched);
// errno is kept.
void removeStaleTemporariesIn(const std::string& folder);

// removeStaleTemporariesIn on the folder that holds `path`, the first time
// in this process that folder is named; at once otherwise.
void sweepTemporariesBeside(const std::string& path);
// The same for a folder named as such.
void sweepTemporariesOf(const std::string& folder);

// For tests: the folders swept so far are forgotten, as at a new start.
void forgetSweptFoldersForTesting();
