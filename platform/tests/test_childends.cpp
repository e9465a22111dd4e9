#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "foundation/tests/readablefd.h"
#include "platform/childends.h"

namespace {


// Runs the check in a process of its own, so that the handler is installed
// there, after what the check sets up: the exit status says what held (0:
// all).
int inAProcessOfItsOwn(const std::function<int()>& check) {
  const pid_t helper = fork();
  if (helper == 0) _exit(check());
  int status = -1;
  if (waitpid(helper, &status, 0) != helper || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A child's end makes the descriptor readable, and the child is left to its
// own waiter, who gets its status; once drained, the descriptor is empty
// again. Every call answers the same descriptor.
TEST(ChildEnds, AChildsEndIsToldAndItsStatusStaysWithItsWaiter) {
  EXPECT_EQ(inAProcessOfItsOwn([] {
              const int fd = childEndsDescriptor(nullptr);
              if (fd < 0 || childEndsDescriptor(nullptr) != fd) return 1;
              drainChildEnds(fd);
              if (readableWithin(fd, std::chrono::milliseconds(0))) return 2;
              for (const int code : {0, 7}) {
                const pid_t child = fork();
                if (child == 0) _exit(code);
                if (child < 0 || !readableWithin(fd)) return 3;
                int status = -1;
                if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != code) return 4;
                drainChildEnds(fd);
                if (readableWithin(fd, std::chrono::milliseconds(0))) return 5;
              }
              return 0;
            }),
            0);
}

std::atomic<int> gEndsSeenBefore{0};
void countEnd(int) { ++gEndsSeenBefore; }

// The handler that was there before still hears of every end; where the
// system reaps the children itself (SIGCHLD ignored, however the program
// said so, or no ended child to be waited for), nothing is installed and it
// stays so.
TEST(ChildEnds, WhatWasThereBeforeKeepsWorking) {
  EXPECT_EQ(inAProcessOfItsOwn([] {
              signal(SIGCHLD, countEnd);
              const int fd = childEndsDescriptor(nullptr);
              if (fd < 0) return 1;
              const pid_t child = fork();
              if (child == 0) _exit(0);
              if (!readableWithin(fd)) return 2;
              if (waitpid(child, nullptr, 0) != child) return 3;
              return gEndsSeenBefore > 0 ? 0 : 4;
            }),
            0);
  const struct {
    const char* name;
    void (*handler)(int);
    int flags;
  } reapedBySystem[] = {
      {"ignored", SIG_IGN, 0},
      {"ignored, with SA_SIGINFO", SIG_IGN, SA_SIGINFO},
      {"no child to be waited for", SIG_DFL, SA_NOCLDWAIT},
      {"a handler, no child to be waited for", countEnd, SA_NOCLDWAIT},
  };
  for (const auto& c : reapedBySystem) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inAProcessOfItsOwn([&c] {
                struct sigaction set {};
                set.sa_handler = c.handler;
                set.sa_flags = c.flags;
                sigemptyset(&set.sa_mask);
                sigaction(SIGCHLD, &set, nullptr);
                std::string reason;
                if (childEndsDescriptor(&reason) >= 0) return 1;
                if (reason != "the system reaps the program's children itself") return 2;
                struct sigaction now {};
                sigaction(SIGCHLD, nullptr, &now);
                return now.sa_handler == c.handler && (now.sa_flags & (SA_SIGINFO | SA_NOCLDWAIT)) == c.flags ? 0 : 3;
              }),
              0);
  }
}

}  // namespace
