#include "platform/detachedrelay.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "foundation/outsidetext.h"

const char kRelayName[] = "korvanta-relay";

namespace {

// Where the program's command line lies in its memory, with its environment
// when that follows at once: what the kernel shows as a process's command
// line. A relay writes its name over its own copy of it.
struct CommandLineArea {
  char* start = nullptr;
  size_t size = 0;
};

// Read once from the kernel's account of the program (fields 48 to 51 of
// its stat line: where the arguments and the environment start and end).
CommandLineArea commandLineArea() {
  static const CommandLineArea area = [] {
    CommandLineArea found;
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    const size_t name = line.rfind(')');
    if (name == std::string::npos) return found;
    std::istringstream rest(line.substr(name + 1));
    std::vector<unsigned long long> fields;  // from field 3 on
    for (std::string word; rest >> word;) fields.push_back(std::strtoull(word.c_str(), nullptr, 10));
    if (fields.size() < 49) return found;
    const unsigned long long argStart = fields[45], argEnd = fields[46], envStart = fields[47], envEnd = fields[48];
    if (argStart == 0 || argEnd <= argStart) return found;
    found.start = reinterpret_cast<char*>(static_cast<uintptr_t>(argStart));
    found.size = static_cast<size_t>((envStart == argEnd && envEnd > envStart ? envEnd : argEnd) - argStart);
    return found;
  }();
  return area;
}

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

// The relay's name in place of the program's: its short name, and its
// command line where the program's left room for it (the kernel reads the
// command line on into the environment when its last byte is not a zero).
void nameItself(const CommandLineArea& area) {
  prctl(PR_SET_NAME, kRelayName, 0, 0, 0);
  const size_t length = std::strlen(kRelayName);
  if (!area.start || area.size <= length) return;
  for (size_t i = 0; i < area.size; ++i) area.start[i] = i < length ? kRelayName[i] : '\0';
}

// What the relay writes on at once, without waiting for the reader and
// without changing the old file's mode, which others may share: to a socket,
// a send that does not wait; otherwise no more than a pipe takes at once,
// which fits whenever the file says it has room.
ssize_t writeOn(int out, bool socket, const char* bytes, size_t size) {
  if (socket) return send(out, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  return write(out, bytes, std::min(size, size_t{PIPE_BUF}));
}

[[noreturn]] void relay(int in, int out, bool socket, long highest, const CommandLineArea& area) {
  signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write, not a signal
  closeAllBut(in, out, highest);
  nameItself(area);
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
      const ssize_t put = writeOn(out, socket, buffer + head, tail - head);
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
  if (reason) *reason = outsidetext::systemReason(error);
  return -1;
}

}  // namespace

pid_t interposeDetachedRelay(int fd, std::string* reason) {
  const int descriptorFlags = fcntl(fd, F_GETFD);
  if (descriptorFlags < 0) return failed(reason, errno);
  struct stat file {};
  if (fstat(fd, &file) != 0) return failed(reason, errno);
  const bool socket = S_ISSOCK(file.st_mode);
  const int target = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (target < 0) return failed(reason, errno);
  int ends[2] = {-1, -1};
  if ((socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) : pipe2(ends, O_CLOEXEC)) != 0) {
    const int error = errno;
    close(target);
    return failed(reason, error);
  }
  const long openMax = sysconf(_SC_OPEN_MAX);
  const long highest = openMax > 0 ? openMax - 1 : 1023;
  const CommandLineArea area = commandLineArea();
  const pid_t pid = fork();
  if (pid == 0) relay(ends[0], target, socket, highest, area);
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
