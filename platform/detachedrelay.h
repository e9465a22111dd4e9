// A relay process that carries what is written into a descriptor to where the
// descriptor led, on its own, however late its reader reads and whether or
// not the program still runs by then. The scripting layer puts one in front
// of a channel that it closes for good while bytes a script wrote are still
// held for it and its reader may never read (scripting/interpreters.cpp): the
// program then closes the channel at once and never waits for its reader, and
// the reader still gets every byte.
#pragma once

#include <sys/types.h>

#include <string>

// The name a relay goes by in the process list (its command line and its
// short name), so that it is not taken for the program itself.
extern const char kRelayName[];

// Puts a relay between the descriptor and the file it refers to (the write
// end of a pipe or FIFO, a socket, a terminal): from now on the descriptor is
// the write end of a fresh pipe, or of a fresh socket pair when it was a
// socket (whose users send rather than write), its close-on-exec flag kept,
// blocking; a forked relay takes the bytes as they come, holding as many as
// it must in its own memory, and writes them on to the old file as fast as
// its reader reads. The relay ends once every copy of the new write end is
// closed and all it took is written, or when the old file's reader has gone
// (what it still held is dropped then, as a pipe drops it). It keeps no other
// descriptor of the program's open, and leaves the old file's mode as it was
// (whoever else shares it finds it unchanged): it writes no more than a pipe
// takes at once when the file says it has room, and sends to a socket without
// waiting. It names itself kRelayName.
// Answers the relay's process id, for the caller to reap once it has ended;
// -1 with the system's reason when the relay could not be put in place, the
// descriptor then unchanged.
pid_t interposeDetachedRelay(int fd, std::string* reason);
