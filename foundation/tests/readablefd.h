// Whether a descriptor has something to read (or its end), waited for with
// a deadline, for the tests that read what another process writes. A wait
// that a signal cuts short (SIGCHLD at the end of a child, where the program
// handles it) goes on until the deadline.
#pragma once

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

// At the deadline or after it, whether it is readable at once.
inline bool readableBy(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watched = {fd, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (ready >= 0 || errno != EINTR) return ready == 1;
  }
}

// Within that wait: a minute unless told.
inline bool readableWithin(int fd, std::chrono::milliseconds wait = std::chrono::minutes(1)) {
  return readableBy(fd, std::chrono::steady_clock::now() + wait);
}
