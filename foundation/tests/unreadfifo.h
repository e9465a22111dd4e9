// A FIFO that no program reads, for the writers that must refuse it at once
// (the counterpart of UnwrittenFifo). Should a writer wait on it all the same
// (the fault the tests look for), a helper thread opens its reading end
// every few seconds and takes what came: the waiting writer then goes on,
// and the test fails on writerWaited() instead of hanging. SIGPIPE is
// ignored meanwhile, so that a writer left without a reader fails its write
// rather than ending the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>

#include "foundation/tests/unwrittenfifo.h"

class UnreadFifo : public WatchedFifo {
 public:
  explicit UnreadFifo(std::string path)
      : WatchedFifo(std::move(path), [](const std::string& fifo) {
          // Opening the reading end lets a waiting writer go on; it is seen
          // by what it writes or by its close (the system says nothing of a
          // FIFO no writer ever opened).
          const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd < 0) return false;
          bool seen = false;
          struct pollfd p {fd, POLLIN, 0};
          for (int i = 0; i < 20 && ::poll(&p, 1, 100) >= 0; ++i) {
            if (p.revents == 0) continue;
            seen = true;
            char buffer[4096];
            if (::read(fd, buffer, sizeof buffer) <= 0) break;
          }
          ::close(fd);
          return seen;
        }),
        previous_(std::signal(SIGPIPE, SIG_IGN)) {}
  ~UnreadFifo() {
    finish();
    std::signal(SIGPIPE, previous_);
  }
  // Whether a writer was found waiting on the FIFO (or writing to it).
  bool writerWaited() { return waited(); }

 private:
  void (*previous_)(int);
};
