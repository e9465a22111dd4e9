#include "platform/childends.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "foundation/outsidetext.h"

namespace {

int gReadEnd = -1;
int gWriteEnd = -1;
std::string gFailure;
struct sigaction gBefore {};

// Only what is safe in a signal handler: a write that never waits, and the
// handler that was there before.
void childEnded(int signal, siginfo_t* info, void* context) {
  const int saved = errno;
  const char byte = 0;
  if (gWriteEnd >= 0) {
    const ssize_t written = write(gWriteEnd, &byte, 1);
    (void)written;
  }
  if (gBefore.sa_handler != SIG_DFL && gBefore.sa_handler != SIG_IGN) {
    if (gBefore.sa_flags & SA_SIGINFO) {
      gBefore.sa_sigaction(signal, info, context);
    } else {
      gBefore.sa_handler(signal);
    }
  }
  errno = saved;
}

void install() {
  struct sigaction before {};
  if (sigaction(SIGCHLD, nullptr, &before) != 0) {
    gFailure = outsidetext::systemReason(errno);
    return;
  }
  // Ignored (with SA_SIGINFO or without), or asked to leave no ended child
  // to be waited for: the kernel reaps the children at once.
  if (before.sa_handler == SIG_IGN || (before.sa_flags & SA_NOCLDWAIT)) {
    gFailure = "the system reaps the program's children itself";
    return;
  }
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    gFailure = outsidetext::systemReason(errno);
    return;
  }
  gReadEnd = ends[0];
  gWriteEnd = ends[1];
  gBefore = before;
  struct sigaction mine {};
  mine.sa_sigaction = childEnded;
  sigemptyset(&mine.sa_mask);
  // Stops and continuations are told only where the handler before asked.
  const bool plain = before.sa_handler == SIG_DFL;
  mine.sa_flags = SA_SIGINFO | SA_RESTART | (plain ? SA_NOCLDSTOP : (before.sa_flags & (SA_NOCLDSTOP | SA_ONSTACK)));
  if (sigaction(SIGCHLD, &mine, nullptr) != 0) {
    gFailure = outsidetext::systemReason(errno);
    close(gReadEnd);
    close(gWriteEnd);
    gReadEnd = gWriteEnd = -1;
  }
}

}  // namespace

int childEndsDescriptor(std::string* reason) {
  static std::once_flag once;
  std::call_once(once, install);
  if (gReadEnd < 0 && reason) *reason = gFailure;
  return gReadEnd;
}

void drainChildEnds(int fd) {
  char bytes[256];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}
