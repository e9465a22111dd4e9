// The private directory: the folder that holds the files the program writes
// for its user (options, aspects, lists, script output). Its path is the value
// PATH of section 2.4.4 of the per-user settings file; when there is none, the
// folder "private" of the user's data folder (~/.local/share/korvanta/private,
// made when missing) is taken, and failing that the user is asked for a
// folder.
#pragma once

#include "platform/windowhandle.h"

// The buffer size every caller passes.
inline constexpr int kPrivateDirectoryBufferSize = 259;

// True with the directory in `buffer` (at most size - 1 characters): the stored
// value, whether or not that folder still exists; else the folder "private"
// of the user's data folder when it exists or can be made (then stored); else
// the folder the user picks (stored, without a trailing '/'). False, with an empty buffer, when
// the user gives up the picker or the buffer is null.
bool getPrivateDirectory(char* buffer, int size, WindowHandle owner);

// True when the stored value was read into `buffer` (at most size - 1
// characters; a longer value counts as none). A value that names no folder is
// still returned, after a warning box.
bool readPrivateDirectoryKey(char* buffer, int size);

// Stores the directory; on failure shows "Error writing to the registry!" and
// returns false.
bool writePrivateDirectoryKey(const char* directory);
