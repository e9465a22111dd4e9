// The private directory: the folder that holds the files the program writes
// for its user (options, aspects, lists, script output). Its path is the value
// PATH of section 2.4.4 of the per-user settings file; when there is none, the
// folder "private" of the user's data folder (~/.local/share/korvanta/private,
// made when missing) is taken, and failing that the user is asked for a
// folder.
//
// What keeps the program from a folder of its own (no home folder, a data
// folder that cannot be made, a stored folder that is gone or that cannot
// be reached, settings that cannot keep the path) is told in
// one box per run, with the path, the reason and what the user may do; a
// folder that cannot be stored is used until the program ends, and once the
// user has cancelled the picker it is not shown again in that run.
#pragma once

#include <string>

#include "platform/windowhandle.h"

// The files of the private directory that the program reads to act on, by
// name, and the interpretation index files "indexN.kvt" beside them. The
// directory is taken only when it, and each of these files that it holds,
// is what the door lets the program act on (mayActOn,
// foundation/atomicfile.h): reached through no link another user planted,
// the user's or root's, and written by no one else.
inline constexpr const char* kOptionsFileName = "optionsk244.kvt";
inline constexpr const char* kAspectsFileName = "aspectsk244.kvt";
inline constexpr const char* kInterpretationListFileName = "interlistk244.kvt";
inline constexpr const char* kScriptMenuFileName = "menu_tcl_tkk244.ini";
inline constexpr const char* kHinduAspectsFileName = "hindus_aspects.ini";

// The buffer size every caller passes.
inline constexpr int kPrivateDirectoryBufferSize = 259;

// True with the directory in `buffer` (at most size - 1 characters): the stored
// value when that folder exists or can be made again (when it cannot, or
// cannot be reached: its one box with the path, the reason and what to do,
// then the folder the user picks); else the folder "private"
// of the user's data folder when it exists or can be made (then stored); else
// the folder the user picks (stored, without a trailing '/'). A folder the
// settings cannot keep is still returned (after its one box) for this run.
// A folder that another user could change, or that holds such a file of
// those named above, is not taken, wherever it comes from, and none is made
// in a folder another user could change: one box names the folder or the
// file and why, then the user may pick another one; the program goes on
// with its defaults when the user gives up.
// False, with an empty buffer, when the user gives up the picker (or has in
// this run, for the same home) or the buffer is null. The first time a run
// is given a folder, the temporaries stopped runs left there are removed
// (sweepTemporariesOf).
bool getPrivateDirectory(char* buffer, int size, WindowHandle owner);

// Why the last getPrivateDirectory gave no folder: the folder or file
// concerned (the file system's bytes) and the reason its box gave
// (Windows-1252 text); both empty when the user gave up a picker that
// nothing preceded, or when it gave one.
struct PrivateDirectoryRefusal {
  std::string path;
  std::string reason;
};
PrivateDirectoryRefusal whyNoPrivateDirectory();

// The one verdict on `folder` as the private directory, with its words,
// which the start and the options dialog both give:
//   usable       a folder the rule lets the program act on;
//   refused      the rule does not let it be taken: `path` is the folder,
//                or a file of it, or for a folder not made yet the folder
//                it would be made in, that another user could change, and
//                `reason` why; nothing is to be made there;
//   unreachable  the system does not let the user reach it (a folder on
//                the way the user may not search), so it may well be
//                there: `reason` says so with the system's reason, and
//                names that folder ("it cannot be reached: Permission
//                denied (the folder /srv/team may not be searched)");
//   absent       no folder stands there (gone, a file in its place, a
//                folder above missing): `reason` is the system's.
struct PrivateDirectoryVerdict {
  enum class State { usable, refused, unreachable, absent };
  State state = State::usable;
  std::string path;
  std::string reason;
};
PrivateDirectoryVerdict judgePrivateDirectory(const std::string& folder);

// True when the stored value was read into `buffer` (at most size - 1
// characters; a longer value counts as none). A value that names no folder is
// still returned, without a box.
bool readPrivateDirectoryKey(char* buffer, int size);

// Stores the directory; on failure shows "Error writing to the registry!"
// with the settings file's path and the reason, and returns false.
bool writePrivateDirectoryKey(const char* directory);
