#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/detachedrelay.h"

namespace {

// Bytes that show their own order.
std::string numbered(size_t size) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ',';
  bytes.resize(size);
  return bytes;
}

bool writeAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Whether the descriptor has something to read (or its end) within a minute.
bool readable(int fd) {
  pollfd watched = {fd, POLLIN, 0};
  return poll(&watched, 1, 60'000) == 1;
}

std::string readToEnd(int fd) {
  std::string bytes;
  char chunk[8192];
  while (readable(fd)) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

// The relay's exit status once it has ended (within a minute), -1 otherwise.
int endOf(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whatever is written into the descriptor reaches the pipe's reader, in
// order and whole, though the reader reads only after the writer has
// written it all and closed: the writer never waits for the reader, however
// much more than the pipe holds it writes. The relay then ends by itself.
TEST(DetachedRelay, EverythingWrittenReachesALateReaderAndTheWriterNeverWaits) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{67000}, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string reason;
    const pid_t relay = interposeDetachedRelay(ends[1], &reason);
    ASSERT_GT(relay, 0) << reason;
    const std::string bytes = numbered(size);
    auto written = std::async(std::launch::async, [&] { return writeAll(ends[1], bytes); });
    const bool inTime = written.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    EXPECT_TRUE(inTime) << "the writer waited for the reader";
    std::string got;
    if (inTime) {
      EXPECT_TRUE(written.get());
      close(ends[1]);
      got = readToEnd(ends[0]);
    } else {
      got = readToEnd(ends[0]);  // lets the writer go
      written.get();
      close(ends[1]);
    }
    EXPECT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes);
    EXPECT_EQ(endOf(relay), 0);
    close(ends[0]);
  }
}

// The relay holds none of the program's other descriptors: a pipe the
// program closes meanwhile ends for its reader at once.
TEST(DetachedRelay, TheRelayHoldsNoOtherDescriptor) {
  int relayed[2];
  int other[2];
  ASSERT_EQ(pipe(relayed), 0);
  ASSERT_EQ(pipe(other), 0);
  const pid_t relay = interposeDetachedRelay(relayed[1], nullptr);
  ASSERT_GT(relay, 0);
  close(other[1]);
  ASSERT_TRUE(readable(other[0]));
  char byte = 0;
  EXPECT_EQ(read(other[0], &byte, 1), 0);  // its end, not a wait
  close(other[0]);
  close(relayed[1]);
  EXPECT_EQ(readToEnd(relayed[0]), "");
  EXPECT_EQ(endOf(relay), 0);
  close(relayed[0]);
}

// A reader that has gone ends the relay: what it held is dropped, as a
// pipe drops it.
TEST(DetachedRelay, AReaderGoneEndsTheRelay) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const pid_t relay = interposeDetachedRelay(ends[1], nullptr);
  ASSERT_GT(relay, 0);
  EXPECT_TRUE(writeAll(ends[1], numbered(1000)));
  close(ends[1]);
  EXPECT_EQ(endOf(relay), 1);
}

// The descriptor keeps its number and its close-on-exec flag, set or not.
TEST(DetachedRelay, TheDescriptorKeepsItsCloseOnExecFlag) {
  for (const int flag : {0, O_CLOEXEC}) {
    SCOPED_TRACE(flag);
    int ends[2];
    ASSERT_EQ(pipe2(ends, flag), 0);
    const pid_t relay = interposeDetachedRelay(ends[1], nullptr);
    ASSERT_GT(relay, 0);
    EXPECT_EQ(fcntl(ends[1], F_GETFD) & FD_CLOEXEC, flag ? FD_CLOEXEC : 0);
    EXPECT_TRUE(writeAll(ends[1], "kept"));
    close(ends[1]);
    EXPECT_EQ(readToEnd(ends[0]), "kept");
    EXPECT_EQ(endOf(relay), 0);
    close(ends[0]);
  }
}

TEST(DetachedRelay, ADescriptorThatIsNotOpenIsRefusedWithTheReason) {
  std::string reason;
  EXPECT_EQ(interposeDetachedRelay(-1, &reason), -1);
  EXPECT_EQ(reason, "Bad file descriptor");
}

}  // namespace
