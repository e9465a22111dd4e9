// The private directory: the folder that holds the files the program writes
// for its user (options, aspects, lists, script output). Its path is the value
// PATH of section 2.4.4 of the per-user settings file; when there is none, the
// folder "private" of the user's data folder (~/.local/share/korvanta/private,
// made when missing) is taken, and failing that the user is asked for a
// folder.
//
// What keeps the program from a folder of its own (no home folder, a data
// folder that cannot be made, a stored folder that is gone, settings that
// cannot keep the path) is told in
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
// value when that folder exists (when it does not: its one box with the path,
// the reason and what to do, then the folder the user picks); else the folder "private"
// of the user's data folder when it exists or can be made (then stored); else
// the folder the user picks (stored, without a trailing '/'). A folder the
// settings cannot keep is still returned (after its one box) for this run.
// A folder that another user could change, or that holds such a file of
// those named above, is not taken, wherever it comes from: one box names
// the folder or the file and why, then the user may pick another one; the
// program goes on with its defaults when the user gives up.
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

// Why `folder` would not be taken as the private directory: the folder or
// file concerned and why; both empty when it would.
PrivateDirectoryRefusal untrustedPrivateDirectory(const std::string& folder);

// True when the stored value was read into `buffer` (at most size - 1
// characters; a longer value counts as none). A value that names no folder is
// still returned, without a box.
bool readPrivateDirectoryKey(char* buffer, int size);

// Stores the directory; on failure shows "Error writing to the registry!"
// with the settings file's path and the reason, and returns false.
bool writePrivateDirectoryKey(const char* directory);
