// Replacing a file so that a failed write loses nothing, and keeping a copy
// of a file before it is replaced.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

// The rule of shared folders, whatever the system's setting and for root
// too: in a folder that keeps each entry to its owner (sticky, as /tmp) and
// that others may write, a file (regular or FIFO) that another user owns
// than the writer and the folder's owner is never written, replaced or
// opened to write (EACCES), and a file the program derives from one the
// user named (SQLite's -journal, -wal and -shm, a temporary, a trace, a log
// or a list beside it, a kept copy, the files a tool names itself in a
// folder the user chose) is written only when it is new or the writer's
// own (EPERM), in any folder. Where its bytes are written into the file
// itself or the file is read to act on (a file opened in place, a journal
// played back) it is taken only while it has one name (EMLINK): a hard
// link, which another user may make to a file of the writer's, is not the
// writer's own file. Where a new file is renamed over it, its other names
// (a hard-link backup) keep its old bytes, and a second name is no fault.
// Such a file is never opened through a link at its own name, whoever made
// the link and in whatever folder it stands (ELOOP): it is made new where
// no entry of any kind holds the name, or it is the writer's own regular
// file (isOwnDerivedFile).
// Every function below keeps it for root; an ordinary account keeps the
// rule it had, which is stricter: it writes no other user's file (EPERM).

// The one way every writer of both programs replaces a file. Where `path`
// is a symbolic link, the file it names is written and the link stays; a
// link to nothing is written at the path it names; another user's link in a
// shared sticky folder, at any step of the path, is refused (writtenFile).
// The file is named, made and renamed from the folder the walk of the path
// reached, never by the path again. Only a
// regular file, or a name that holds none, is replaced: a folder is refused
// (EISDIR), and so is anything else, a FIFO, a device, a socket (EINVAL,
// fileErrorText: kNotRegularFile). The bytes go into a new file beside it,
// flushed to disk and renamed over it. On any failure the temporary file is
// removed, the file is left as it was and errno tells why. A new file gets
// the mode 0666 less the umask; a replaced file keeps its mode and its
// owner, and its group where the system allows it (a user's own file of a
// group the user is not in takes the user's group). It is not replaced at
// all when mayReplaceFile refuses it (EACCES), when the rule of shared
// folders refuses it to root (EACCES) or when its owner cannot be kept
// (EPERM: another user's file that an ordinary account may write).
// Stale temporaries of its folder are removed at the first write into it in
// this process (sweepTemporariesBeside, foundation/temporaries.h).
// `createFailed`, when given, tells whether the failure came from creating
// the temporary file.
bool replaceFileContents(const std::string& path, const void* data, std::size_t size,
                         bool* createFailed = nullptr);

// replaceFileContents for a file the program derives from one the user
// named (a text or a binary file a tool names itself in a folder the user
// chose): a link at its name is refused (ELOOP), never followed, and an
// existing file is replaced only when it is the writer's own regular file
// (isOwnDerivedFile, DerivedUse::replaced), root's too. Another name of
// that file keeps its bytes.
bool replaceDerivedFileContents(const std::string& path, const void* data, std::size_t size);

// How the program uses an existing file it derives from one the user named:
// it writes or reads the file where it stands (inPlace), or renames a new
// file over it (replaced), which leaves the bytes under its other names.
enum class DerivedUse { inPlace, replaced };

// The one rule of an existing file the program derives from one the user
// named, on its status `st` (taken without following a link, or of the
// file as opened): the writer's own regular file, with one name where it
// is used in place. False, errno telling why: EISDIR, EINVAL for anything
// but a regular file, EMLINK for a file used in place that has more than
// one name (told before the owner, for root as for an ordinary account),
// EPERM for another user's file.
bool isOwnDerivedFile(const struct stat& st, DerivedUse use = DerivedUse::inPlace);

// The file a write of `path` replaces, into `target`: `path` walked part by
// part as the system walks it, each symbolic link followed, in a folder of
// the path as at its last part, as far as the last one names nothing when
// it names a file not made yet; ".." goes up from the folder reached. The
// target holds no link, no "." and no "..". A link is followed only where
// the system's rule for links in shared folders would follow it for this
// writer, whether or not the system is set to keep that rule: in a folder
// every user may write that keeps each entry to its owner (sticky, as
// /tmp), a link made by another user than the writer and the folder's owner
// is not followed, at whatever step of the path and hop of a chain it
// stands, whether or not what it names exists (EACCES). Every function of
// the door walks a path so. False, errno telling why (EACCES for such a
// link, ELOOP for links that never end, ENOENT or ENOTDIR for a folder of
// the path that is missing or no folder, ENAMETOOLONG, or why a folder or a
// link cannot be read). A path that names a folder gives that folder, which
// every writer refuses (EISDIR).
bool writtenFile(const std::string& path, std::string& target);

// Whether replaceFileContents would replace what `path` names: false, errno
// telling why, as it refuses (EISDIR, EINVAL for what is not a regular file,
// EACCES, ELOOP, and why writtenFile refuses); the file written in `target`.
bool mayReplaceTarget(const std::string& path, std::string& target);

// The reason to show for errno `error` of a write: kNotRegularFile for
// EINVAL, kLinkNotFollowed for ELOOP, kMoreThanOneName for EMLINK, the
// system's text otherwise (outsidetext::systemReason: Windows-1252, in the
// user's language where it fits, else English).
std::string fileErrorText(int error);

// The one rule for every file the programs replace: false, with errno telling
// why, for an existing file its user may not write. A privileged user may
// write anything, so for root a file read-only for everyone counts as not
// writable, as the user meant it. True for a path that names no file.
bool mayReplaceFile(const std::string& path);

// Writes `size` bytes as the new file `path`: written whole and flushed beside
// it, then given its name only when no file holds that name. The folders of
// the path are walked as writtenFile walks them; the last part is never
// followed (a link there holds the name). Stale temporaries of the folder
// it reaches are removed first, as replaceFileContents removes them. False
// when it could not (errno EEXIST when the name is taken); nothing is left
// behind.
bool createFileWithContents(const std::string& path, const void* data, std::size_t size);

// Gives the file `from` the name `to` only when no file holds that name:
// false with errno EEXIST when one does. Where the file system renames
// without replacing, that is one step; else a hard link; and where it has
// neither (vfat, exFAT, some network shares) the name is first taken with
// an exclusive create and `from` renamed over that empty file of its own.
bool renameWithoutReplacing(const std::string& from, const std::string& to);

// The most bytes keepCopyBeside copies: the private files are kept whole
// far below it; a larger file is set aside (setAsideBeside), never copied.
inline constexpr std::size_t kMaxCopiedBytes = 64u << 20;

// Keeps a copy of the regular file `path` beside it, under `path` + `suffix`,
// or, when that name holds other bytes, `path` + `suffix` + ".2", ".3" and so
// on: an earlier copy is never replaced. A copy that already holds the same
// bytes is taken as the one kept. Where `path` is a symbolic link, the copy
// is of the file it names and beside that file (writtenFile), the file a
// write through the link replaces. The copy's path; empty when none could be
// made (the file cannot be read, is over kMaxCopiedBytes: EFBIG, or no copy
// written), errno telling why. A copy's temporary file left by a run that
// was stopped while writing it is removed first (the folder's first sweep).
std::string keepCopyBeside(const std::string& path, const std::string& suffix);

// Sets the file `path` aside, under the first free name of those
// keepCopyBeside takes, by renaming it: no byte is copied, whatever its
// size, and `path` no longer names it. Where `path` is a symbolic link the
// link stays and the file it names is set aside beside that file
// (writtenFile), so that a write through the link puts a new file there.
// The new path; empty, errno telling why, when nothing was set aside.
std::string setAsideBeside(const std::string& path, const std::string& suffix);

// The copy kept of a file the program found damaged: keepCopyBeside with
// the suffix ".damaged".
std::string keepDamagedCopy(const std::string& path);

// A damaged file set aside: setAsideBeside with the suffix ".damaged".
std::string setDamagedAside(const std::string& path);

// For tests: the calls that give a file a second name, answering as a file
// system without them does (EPERM, EINVAL); null restores the system's.
// Each takes its names as the *at calls do: from the folders open as
// `fromFolder` and `toFolder` (AT_FDCWD: the current folder).
struct NamingCalls {
  int (*link)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*renameNoReplace)(int fromFolder, const char* from, int toFolder, const char* to);
};
void setNamingCallsForTesting(const NamingCalls* calls);

// ---------------------------------------------------------------- writing in place
//
// The door's second opening: the writers that append to a file or write it
// anew where it stands (logs, traces, the text export and the backup line, a
// record file written over) open it here, by the rule replaceFileContents
// keeps. Through symbolic links as writtenFile follows them; only a regular
// file, or a name that holds none; a FIFO, a device or a socket is refused
// before it is opened (EINVAL, fileErrorText: kNotRegularFile), a folder
// with EISDIR. The open itself never waits (O_NONBLOCK until the file is
// known to be regular, then cleared), never takes a terminal (O_NOCTTY) and
// is closed on exec. A file its user may not write is refused as
// mayReplaceFile refuses it (EACCES: root too, for a file read-only for
// everyone), and another user's file as replaceFileContents refuses it: to
// a writer that is not root always (EPERM), to root where the rule of
// shared folders says (EACCES, EPERM for a derived file). What is opened is the file
// that was checked, named from the folder the walk of the path reached: a
// name that changes meanwhile is looked at again, never opened by name a
// second time unchecked.

// How openFileToWrite starts on what the file holds.
enum class WriteStart {
  append,   // every write at its end (O_APPEND)
  anew,     // its bytes cut away first: a log or trace started again
  inPlace,  // from its start, nothing cut
};

struct WriteOpening {
  WriteStart start = WriteStart::append;
  bool create = true;     // a name that holds no file becomes one; else ENOENT
  bool alsoRead = false;  // open to read as well
  mode_t newMode = 0666;  // a new file's mode, less the umask
  // A file the program derives from one the user named (a journal, a
  // trace, a list a rebuild makes): written only when it is new or the
  // writer's own regular file with one name, root's too (EPERM, EMLINK
  // otherwise: isOwnDerivedFile, looked at again on the file opened); a
  // link at its name is never followed, and refused (ELOOP), in any folder.
  bool derived = false;
};

// What openFileToWrite opened.
struct OpenedToWrite {
  std::string target;  // the file, with the links of the path followed
  bool created = false;  // made by this opening
  dev_t device = 0;
  ino_t inode = 0;
};

// Opens `path` to write by the rule above: the descriptor, which the caller
// closes, or -1 with errno telling why; `opened`, when given, says what.
int openFileToWrite(const std::string& path, const WriteOpening& how = {}, OpenedToWrite* opened = nullptr);

// Whether the door writes what `path` names, in place or by replacing it:
// the checks of openFileToWrite without opening anything, every step of the
// path walked as writtenFile walks it. False, errno telling why (EISDIR,
// EINVAL, EACCES, EPERM, ELOOP, ENOENT); the file in `target`, with no link
// in it: a writer that must hand the file on by name (to a library, to a
// printer) names that target, not the path, so that it reaches the file
// that was checked. With `derived`, the checks of a file the program
// derives from one the user named, written or read where it stands
// (WriteOpening::derived): a link at the last part is then refused
// (ELOOP), never followed, and a file with a second name too (EMLINK).
bool mayWriteTarget(const std::string& path, std::string& target, bool derived = false);

// Removes the file an opening made when nothing was written to it: only a
// file `opened` created, still the file of that name and still empty. True
// when it was removed; errno is kept.
bool removeIfCreatedEmpty(const OpenedToWrite& opened);

// Removes the file `path` names only when it is the writer's own: the path
// walked as writtenFile walks it, its last part never followed (a link
// there is removed when it is the writer's), and the name removed from the
// folder the walk reached. False, errno telling why (EPERM for another
// user's file, root's too; EISDIR for a folder; ENOENT; why the walk
// refused).
bool removeOwnFile(const std::string& path);

// ---------------------------------------------------------------- new files of the program's own
//
// The files the program makes for itself beside a file it writes (the
// printer's PDF before it takes its place, the rebuild's binary file before
// it is sorted) and in its own folders (a script's result): made from the
// folder the door's walk reached, exclusively, never over a name that holds
// anything, never through a link at the name.

// A new temporary (the one name form of foundation/temporaries.h) beside
// the file a replace of `path` writes: `path` walked and checked as
// mayWriteTarget walks and checks it (a file the replace that follows
// could not take is refused at once), the stale temporaries of the folder
// reached removed, and the temporary made in that folder with `mode` (less
// the umask), ending in "." + `extension` when one is given. Its path (the
// target's folder, no link in it, and its name) in `tempPath`; the
// descriptor (write only, close-on-exec), which the caller closes, or -1
// with errno telling why. With `derived`, `path` is checked as a file the
// program derives that the replace takes (replaceDerivedFileContents): a
// link at its name is refused, not followed to another folder, and another
// name of the file, which keeps its bytes, is no fault.
int createTemporaryToWrite(const std::string& path, std::string& tempPath, mode_t mode,
                           const char* extension = nullptr, bool derived = false);

// A new file in the folder `folder`, named `prefix` and six letters and
// digits that no entry of the folder holds, holding the `size` bytes of
// `data`: the folder walked as writtenFile walks a path, the file made
// there (mode 0600), written whole and flushed. Its path (the folder
// reached, no link in it, and its name) in `path`. False, errno telling
// why (ENOENT for an empty folder name), when it could not; nothing is then
// left behind.
bool createNewFileIn(const std::string& folder, const std::string& prefix, const void* data, std::size_t size,
                     std::string& path);

// ---------------------------------------------------------------- what the program acts on
//
// What the program reads to act on (its options and the other files of its
// private folder, the libraries it loads and the programs and scripts it
// runs from the paths they name) is read only where the door would write,
// and only from what belongs to the user or root and no one else may write.
// Every link of the path is followed only as writtenFile follows it, and
// only when it is the user's or root's, at whatever step of the path and
// hop of a chain it stands, the last part too, in any folder: the owner of
// a link may put another in its place at any time (a group's shared folder
// keeps each entry to its owner, not from its owner), so no other user's
// link leads to what is acted on. Every folder the walk passes belongs to
// the user or root, and others may write it only when it keeps each entry
// to its owner (sticky, as /tmp); the folder that holds the file, or the
// folder the path names, and the file itself belong to the user or root
// and no one else may write them. "No one else": not every user, and not a
// group that holds any user but this one (a group of the user's own, as a
// system gives each user, is the user's); where the file or folder has an
// access list, read by the system's ACL library, no named user but this one
// and root, and no named group or owning group that holds another user, may
// write it as far as its mask lets them (a list that cannot be read counts
// as one that lets others write). Nothing another user can change then
// stands between a check and the read that follows it; a reader that opens
// the file itself opens it here (openToActOn), so that it reads the very
// file the rule looked at, even where the path reached nothing when it was
// looked at.

// Whether `path` may be read to act on by the rule above: true for a
// regular file or a folder that keeps it, and for a name that holds nothing
// in a folder that keeps it (nothing there to read). False, errno telling
// why (EACCES for what the rule refuses, EINVAL for what is neither a
// regular file nor a folder, or why the walk failed), and `why` the reason
// to show after the path: the link, the folder or the file the rule
// refuses, and why; where the system refused the walk (a folder its user
// may not search: EACCES too), the system's reason; Windows-1252 text for
// a message, its paths shown as windows1252::fromPath shows them.
// `byTheRule`, when given, tells which: true only where the rule refused,
// so that a caller names a refusal of the system as the system's.
bool mayActOn(const std::string& path, std::string& why, bool* byTheRule = nullptr);

// Opens the regular file `path` to read it to act on, by the rule above:
// the path walked as mayActOn walks it, each folder and link looked at as
// it is passed, the folder reached checked before anything is opened in
// it, the file opened from that folder (read only, close-on-exec, never
// through a link at its name, never waiting on a FIFO, never taking a
// terminal), and checked as opened. The descriptor, which the caller closes
// and reads from, or -1 with errno, `why` and `byTheRule` as mayActOn gives
// them; what mayActOn takes and this cannot open is the system's refusal:
// a name that holds nothing (ENOENT), a folder (EISDIR), anything else but
// a regular file (EINVAL, kNotRegularFile), with the system's reason.
int openToActOn(const std::string& path, std::string& why, bool* byTheRule = nullptr);

// Whether what a setting names to load or to run (a library, a program, a
// script) may be handed on to the loader or to the system: a bare name (no
// '/') is left to the system's own search of its folders, and a path that
// reaches nothing (ENOENT) to the loader or the runner, which says so; any
// other path only when mayActOn takes it. False, errno and `why` as mayActOn
// gives them; `why` empty when true. What is handed on is the path, which
// the loader or the system walks again: the check can only be on the path,
// and it holds because no link or folder another user could change is on
// it. A reader that reads the file itself opens it by openToActOn instead.
bool mayLoadOrRun(const std::string& named, std::string& why);

// ---------------------------------------------------------------- folders
//
// The folders the programs make (the private folder, the settings folder,
// the user's data and horoscope folders) are made where the door would
// write a file of that name: the folder a new one is made in is reached as
// writtenFile reaches a file, so that a link on the way is followed only
// where the door follows it; the new folder's own name is never followed
// (a link there, even to nothing, takes the name: EEXIST).

// Makes the folder `path`, one level, with `mode` less the umask. False,
// errno telling why (EEXIST when the name is taken, EACCES for a link on the
// way that the door does not follow, ENOENT when the folder above is missing).
bool makeFolder(const std::string& path, mode_t mode);

// Whether the door's walk of `path` reaches a folder there, each link
// followed only as writtenFile follows it, the last part too: false, errno
// telling why (ENOENT when the name holds nothing, ENOTDIR when it holds no
// folder, EACCES for a link the door does not follow, or why the walk
// failed). A caller asks it, never the system's own walk, whether a folder
// is there, so that another user's link is never followed to answer.
bool reachesFolder(const std::string& path);

// Makes the folder `path` and the missing folders above it, each as
// makeFolder makes it: those above with 0777, `path` itself with `mode`
// (less the umask). A folder that is there already counts only where the
// door's walk reaches it (a link on the way that the door does not follow:
// EACCES). True when `path` is a folder at the end; false, errno telling
// why, otherwise.
bool makeFolders(const std::string& path, mode_t mode);
