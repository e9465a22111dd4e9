// When a child process of the program ends, the kernel signals it (SIGCHLD);
// this turns the signal into a descriptor that the program's event loop can
// watch, so that whoever started a child without waiting for it can reap it
// as soon as it has ended, rather than leave it <defunct> until some later
// call. The handler only notes the end: it reaps nothing itself, so that every
// other waiter of the program (Tcl's exec, Qt's processes) still gets its own
// child's status.
#pragma once

#include <string>

// Installs once, for the whole process, a handler of SIGCHLD that writes one
// byte into a pipe and then calls the handler that was there before (a
// handler installed later that calls it in turn keeps it working). Answers
// the pipe's read end (non-blocking, close-on-exec), readable whenever a
// child has ended (or stopped, for a handler before that asked for it) since
// the last drainChildEnds; the same descriptor at every call. -1 with the
// reason when there is none: the pipe could not be made, or the system reaps
// the program's children itself (SIGCHLD ignored, or SA_NOCLDWAIT), which
// nothing here changes.
int childEndsDescriptor(std::string* reason);

// Reads away what the descriptor holds.
void drainChildEnds(int fd);
