// A relay process that carries what is written into a descriptor to where the
// descriptor led, on its own, however late its reader reads and whether or
// not the program still runs by then. The scripting layer puts one in front
// of a command pipe that it closes for good while bytes a script wrote are
// still held for it (scripting/interpreters.cpp): the program then closes the
// pipe at once and never waits for its reader, and the reader still gets
// every byte.
#pragma once

#include <sys/types.h>

#include <string>

// Puts a relay between the descriptor and the file it refers to (the write
// end of a pipe): from now on the descriptor is the write end of a fresh
// pipe (its close-on-exec flag kept, blocking) whose bytes a forked relay
// takes as they come, holding as many as it must in its own memory, and
// writes on to the old file as fast as its reader reads. The relay ends once
// every copy of the new write end is closed and all it took is written, or
// when the old file's reader has gone (what it still held is dropped then,
// as a pipe drops it). It keeps no other descriptor of the program's open,
// and writes to the old file in non-blocking mode (it holds the file's only
// write end then, unless the program shared it elsewhere before).
// Answers the relay's process id, for the caller to reap once it has ended;
// -1 with the system's reason when the relay could not be put in place, the
// descriptor then unchanged.
pid_t interposeDetachedRelay(int fd, std::string* reason);
