/*
 * Bounds the waits for a PostgreSQL server. ServerWaitBound runs a watcher thread that sleeps
 * until start arms a deadline. If the deadline passes while the call is still armed, the thread
 * shuts down the connection's socket and marks the call as fired, and stop reports that. Before
 * calls are watched, either keep (a known socket) or lookForNewSockets (a connection still being
 * made) must have told it what to shut down; otherwise the timeout fires with nothing to shut
 * down.
 */
#include "documents/dbwait.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int dbWaitSeconds() {
  constexpr int kDefault = 30;
  const char* text = std::getenv("KORVANTA_DB_WAIT");
  // Only a whole decimal from 1 to 3600 counts: "", "0", "30s" and "5000" all give 30.
  if (text == nullptr || *text == '\0') return kDefault;
  char* end = nullptr;
  errno = 0;
  const long seconds = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || seconds < 1 || seconds > 3600) return kDefault;
  return static_cast<int>(seconds);
}

// For example, 30 seconds gives a bound of 31 seconds.
std::chrono::milliseconds statementBound(int waitSeconds) { return std::chrono::seconds(waitSeconds + 1); }

// For example, 30 gives 31+5=36 seconds, and 2 gives 3+2=5.
std::chrono::milliseconds silentBound(int waitSeconds) {
  // The server's own time-out comes first and says why: a few seconds more
  // for its answer to arrive.
  return statementBound(waitSeconds) + std::chrono::seconds(std::min(waitSeconds, 5));
}

namespace {

std::vector<int> openDescriptors() {
  std::vector<int> out;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return out;
  // The directory's own descriptor is closed before returning, so it is left out. Without /proc
  // the list is empty.
  const int own = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    out.push_back(static_cast<int>(fd));
  }
  closedir(dir);
  return out;
}

// Whether `fd` is a socket connected to the server's port: TCP to `port`, or
// a Unix socket whose path ends in ".s.PGSQL.<port>".
bool isServerSocket(int fd, int port) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return false;
  if (peer.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port) == port;
  if (peer.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port) == port;
  if (peer.ss_family == AF_UNIX) {
    const auto& un = reinterpret_cast<const sockaddr_un&>(peer);
    // The path length comes from the size the system returned, bounded by strnlen.
    const size_t room = size > offsetof(sockaddr_un, sun_path) ? size - offsetof(sockaddr_un, sun_path) : 0;
    const std::string path(un.sun_path, strnlen(un.sun_path, room));
    const std::string tail = "/.s.PGSQL." + std::to_string(port);
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
  }
  return false;
}

}  // namespace

ServerWaitBound::ServerWaitBound() : thread_([this] { run(); }) {}

// ending_ is set under the lock so that run sees it before it waits again; the kept copy is closed
// only after the thread has ended.
ServerWaitBound::~ServerWaitBound() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
  forget();
}

void ServerWaitBound::keep(int socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (socket_ >= 0) ::close(socket_);
  // The duplicate, numbered 3 or above and close-on-exec, stays open even after the driver closes
  // its own descriptor. Keeping a socket ends the search for new ones.
  socket_ = socket >= 0 ? fcntl(socket, F_DUPFD_CLOEXEC, 3) : -1;
  newSocketsPort_ = -1;
  earlier_.clear();
}

void ServerWaitBound::forget() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  newSocketsPort_ = -1;
  earlier_.clear();
}

void ServerWaitBound::lookForNewSockets(int port) {
  const std::vector<int> now = openDescriptors();
  std::lock_guard<std::mutex> lock(mutex_);
  // Any descriptor missing from this snapshot is taken to be new, and belongs to the connection
  // once its peer is the port.
  earlier_ = std::set<int>(now.begin(), now.end());
  newSocketsPort_ = port;
}

void ServerWaitBound::start(std::chrono::milliseconds limit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = true;
    fired_ = false;
    // Each start clears fired_ and sets a new deadline; the notify wakes the thread so it waits
    // for this deadline.
    deadline_ = std::chrono::steady_clock::now() + limit;
  }
  changed_.notify_all();
}

bool ServerWaitBound::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_ = false;
  return fired_;
}

// shutdown, not close: the driver's descriptor stays valid, and its pending read ends as if the
// server had closed the connection.
void ServerWaitBound::shutDownConnection() {
  if (socket_ >= 0) {
    ::shutdown(socket_, SHUT_RDWR);
    return;
  }
  if (newSocketsPort_ < 0) return;
  for (const int fd : openDescriptors()) {
    if (earlier_.count(fd) == 0 && isServerSocket(fd, newSocketsPort_)) ::shutdown(fd, SHUT_RDWR);
  }
}

void ServerWaitBound::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!ending_) {
    if (!armed_) {
      changed_.wait(lock);
      continue;
    }
    const auto deadline = deadline_;
    // Waking for any other reason loops back. The timeout acts only if the call is still armed, no
    // later start has moved the deadline, and no end is pending.
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && armed_ && deadline_ == deadline &&
        !ending_) {
      // The call is still waiting: its connection is still the one watched.
      shutDownConnection();
      fired_ = true;
      armed_ = false;
    }
  }
}
