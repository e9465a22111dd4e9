#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "foundation/tests/readablefd.h"
#include "platform/detachedrelay.h"

namespace {

// Bytes that show their own order.
std::string numbered(size_t size) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ',';
  bytes.resize(size);
  return bytes;
}

// Writes all the bytes, as a socket's users send them or a pipe's write them.
bool writeAll(int fd, const std::string& bytes, bool sends = false) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = sends ? send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                              : write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// The two ends of what a relay is put in front of: a pipe, a FIFO (named in
// a fresh folder) or a socket pair, whose writers send.
struct Ends {
  enum Kind { pipe, fifo, socket };
  explicit Ends(Kind kind) : kind(kind) {
    if (kind == pipe) {
      made = ::pipe(fds) == 0;
    } else if (kind == socket) {
      made = socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0;
    } else {
      char pattern[] = "/tmp/relayfifoXXXXXX";
      if (!mkdtemp(pattern)) return;
      folder = pattern;
      const std::string path = folder + "/fifo";
      if (mkfifo(path.c_str(), 0600) != 0) return;
      fds[0] = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      fds[1] = open(path.c_str(), O_WRONLY);
      made = fds[0] >= 0 && fds[1] >= 0;
      if (made) fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) & ~O_NONBLOCK);
    }
  }
  ~Ends() {
    for (const int fd : fds)
      if (fd >= 0) close(fd);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  void closeWriter() {
    close(fds[1]);
    fds[1] = -1;
  }
  static const char* name(Kind kind) { return kind == pipe ? "pipe" : kind == fifo ? "FIFO" : "socket"; }

  Kind kind;
  int fds[2] = {-1, -1};
  bool made = false;
  std::string folder;
};

std::string readToEnd(int fd) {
  std::string bytes;
  char chunk[8192];
  while (readableWithin(fd)) {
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

// Whatever is written into the descriptor reaches the reader at its other
// end (a pipe's, a FIFO's, a socket's), in order and whole, though the reader
// reads only after the writer has written it all and closed: the writer never
// waits for the reader, however much more than the pipe holds it writes. A
// socket's users send to it, which the relay's end takes too. The relay then
// ends by itself.
TEST(DetachedRelay, EverythingWrittenReachesALateReaderAndTheWriterNeverWaits) {
  for (const Ends::Kind kind : {Ends::pipe, Ends::fifo, Ends::socket}) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{67000}, size_t{3} << 20}) {
      SCOPED_TRACE(std::string(Ends::name(kind)) + " " + std::to_string(size));
      Ends ends(kind);
      ASSERT_TRUE(ends.made);
      std::string reason;
      const pid_t relay = interposeDetachedRelay(ends.fds[1], &reason);
      ASSERT_GT(relay, 0) << reason;
      const std::string bytes = numbered(size);
      auto written = std::async(std::launch::async, [&] { return writeAll(ends.fds[1], bytes, kind == Ends::socket); });
      const bool inTime = written.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
      EXPECT_TRUE(inTime) << "the writer waited for the reader";
      std::string got;
      if (inTime) {
        EXPECT_TRUE(written.get());
        ends.closeWriter();
        got = readToEnd(ends.fds[0]);
      } else {
        got = readToEnd(ends.fds[0]);  // lets the writer go
        written.get();
        ends.closeWriter();
      }
      EXPECT_EQ(got.size(), bytes.size());
      EXPECT_TRUE(got == bytes);
      EXPECT_EQ(endOf(relay), 0);
    }
  }
}

// The relay leaves the old file's mode as it was: whoever else holds the
// same open file (a program that a script gave it to) finds it blocking
// still, though the relay never waited for the reader.
TEST(DetachedRelay, TheOldFilesModeIsLeftAsItWas) {
  for (const Ends::Kind kind : {Ends::pipe, Ends::fifo, Ends::socket}) {
    SCOPED_TRACE(Ends::name(kind));
    Ends ends(kind);
    ASSERT_TRUE(ends.made);
    const int shared = dup(ends.fds[1]);
    ASSERT_GE(shared, 0);
    const pid_t relay = interposeDetachedRelay(ends.fds[1], nullptr);
    ASSERT_GT(relay, 0);
    // More than the pipe holds: the relay writes until the file is full.
    const std::string bytes = numbered(size_t{1} << 20);
    EXPECT_TRUE(writeAll(ends.fds[1], bytes, kind == Ends::socket));
    ends.closeWriter();
    ASSERT_TRUE(readableWithin(ends.fds[0]));  // the relay is at work
    EXPECT_EQ(fcntl(shared, F_GETFL) & O_NONBLOCK, 0);
    close(shared);
    EXPECT_TRUE(readToEnd(ends.fds[0]) == bytes);
    EXPECT_EQ(endOf(relay), 0);
  }
}

// A relay goes by its own name in the process list, its short name and its
// command line, not by the program's.
TEST(DetachedRelay, TheRelayNamesItselfAsOne) {
  Ends ends(Ends::pipe);
  ASSERT_TRUE(ends.made);
  const pid_t relay = interposeDetachedRelay(ends.fds[1], nullptr);
  ASSERT_GT(relay, 0);
  const std::string proc = "/proc/" + std::to_string(relay);
  std::string comm;
  std::string commandLine;
  // It names itself right after it has started.
  for (int i = 0; i < 3000 && comm != kRelayName; ++i) {
    std::ifstream(proc + "/comm") >> comm;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::getline(std::ifstream(proc + "/cmdline"), commandLine, '\0');
  EXPECT_EQ(comm, "korvanta-relay");
  EXPECT_EQ(commandLine, "korvanta-relay");
  ends.closeWriter();
  EXPECT_EQ(endOf(relay), 0);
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
  ASSERT_TRUE(readableWithin(other[0]));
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
  for (const Ends::Kind kind : {Ends::pipe, Ends::fifo, Ends::socket}) {
    SCOPED_TRACE(Ends::name(kind));
    Ends ends(kind);
    ASSERT_TRUE(ends.made);
    close(ends.fds[0]);
    ends.fds[0] = -1;
    const pid_t relay = interposeDetachedRelay(ends.fds[1], nullptr);
    ASSERT_GT(relay, 0);
    EXPECT_TRUE(writeAll(ends.fds[1], numbered(1000), kind == Ends::socket));
    ends.closeWriter();
    EXPECT_EQ(endOf(relay), 1);
  }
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
