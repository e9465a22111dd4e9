#include "platform/detachedrelay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The relay's side, in the forked process: only calls that are safe there
// (the program had other threads), and it never returns.

// Closes every descriptor but the two, through close_range where the kernel
// has it, otherwise one by one up to the highest the program could hold.
void closeAllBut(int a, int b, long highest) {
  if (a > b) std::swap(a, b);
  const unsigned lo = static_cast<unsigned>(a);
  const unsigned hi = static_cast<unsigned>(b);
  bool ranged = (lo == 0 || close_range(0, lo - 1, 0) == 0) && (hi <= lo + 1 || close_range(lo + 1, hi - 1, 0) == 0) &&
                close_range(hi + 1, ~0U, 0) == 0;
  if (ranged) return;
  for (long fd = 0; fd <= highest; ++fd)
    if (fd != a && fd != b) close(static_cast<int>(fd));
}

[[noreturn]] void relay(int in, int out, long highest) {
  signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write, not a signal
  closeAllBut(in, out, highest);
  // A blocking write would wait until the reader has taken all of it, and
  // take nothing in meanwhile. The old file's write end is the relay's own
  // by now: the program's descriptor no longer refers to it.
  if (const int flags = fcntl(out, F_GETFL); flags >= 0) fcntl(out, F_SETFL, flags | O_NONBLOCK);
  char* buffer = nullptr;
  size_t capacity = 0;
  size_t head = 0;  // the first byte not yet written on
  size_t tail = 0;  // the end of what was taken
  bool taking = true;
  for (;;) {
    if (!taking && head == tail) _exit(0);
    pollfd watched[2] = {};
    nfds_t count = 0;
    int inAt = -1;
    int outAt = -1;
    if (taking) {
      inAt = static_cast<int>(count);
      watched[count++] = {in, POLLIN, 0};
    }
    if (head < tail) {
      outAt = static_cast<int>(count);
      watched[count++] = {out, POLLOUT, 0};
    }
    if (poll(watched, count, -1) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (inAt >= 0 && watched[inAt].revents != 0) {
      if (tail == capacity && head > 0) {
        std::memmove(buffer, buffer + head, tail - head);
        tail -= head;
        head = 0;
      }
      if (tail == capacity) {
        // Everything is taken, however slowly the reader reads: the
        // writer never waits for the reader.
        const size_t grown = capacity ? capacity * 2 : size_t{1} << 16;
        void* room = buffer ? mremap(buffer, capacity, grown, MREMAP_MAYMOVE)
                            : mmap(nullptr, grown, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (room == MAP_FAILED) _exit(1);
        buffer = static_cast<char*>(room);
        capacity = grown;
      }
      const ssize_t got = read(in, buffer + tail, capacity - tail);
      if (got > 0) {
        tail += static_cast<size_t>(got);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        taking = false;
        close(in);
      }
    }
    if (outAt >= 0 && watched[outAt].revents != 0) {
      const ssize_t put = write(out, buffer + head, tail - head);
      if (put > 0) {
        head += static_cast<size_t>(put);
        if (head == tail) head = tail = 0;
      } else if (put < 0 && errno != EINTR && errno != EAGAIN) {
        _exit(1);  // the reader has gone
      }
    }
  }
}

pid_t failed(std::string* reason, int error) {
  if (reason) *reason = std::strerror(error);
  return -1;
}

}  // namespace

pid_t interposeDetachedRelay(int fd, std::string* reason) {
  const int descriptorFlags = fcntl(fd, F_GETFD);
  if (descriptorFlags < 0) return failed(reason, errno);
  const int target = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (target < 0) return failed(reason, errno);
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) {
    const int error = errno;
    close(target);
    return failed(reason, error);
  }
  const long openMax = sysconf(_SC_OPEN_MAX);
  const long highest = openMax > 0 ? openMax - 1 : 1023;
  const pid_t pid = fork();
  if (pid == 0) relay(ends[0], target, highest);
  const int forkError = errno;
  close(ends[0]);
  close(target);
  if (pid < 0) {
    close(ends[1]);
    return failed(reason, forkError);
  }
  if (dup3(ends[1], fd, (descriptorFlags & FD_CLOEXEC) ? O_CLOEXEC : 0) < 0) {
    // The relay finds nothing to carry and ends at once.
    const int error = errno;
    close(ends[1]);
    waitpid(pid, nullptr, 0);
    return failed(reason, error);
  }
  close(ends[1]);
  return pid;
}
