// The bound on every wait for a PostgreSQL server after the login. The
// server's own time-outs (a lock, a statement) end what it is doing and say
// why; a server that says nothing at all (alive, its system still answering
// TCP and keepalives, but no reply to a statement) is something libpq waits
// for without end. While a call to the server is watched and its time runs
// out, the connection's socket is shut down: libpq's wait then ends as for a
// connection the server closed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

// The longest the program waits for a lock on the server, in seconds: the
// environment's KORVANTA_DB_WAIT (a whole number from 1 to 3600), else 30.
// The session's lock time-out is this; its statement time-out a second
// more (a statement that waited for a lock says so); the program's own bound
// on a server that says nothing a few seconds more again.
int dbWaitSeconds();
std::chrono::milliseconds statementBound(int waitSeconds);
std::chrono::milliseconds silentBound(int waitSeconds);

class ServerWaitBound {
 public:
  ServerWaitBound();
  ~ServerWaitBound();
  ServerWaitBound(const ServerWaitBound&) = delete;
  ServerWaitBound& operator=(const ServerWaitBound&) = delete;

  // The connection's socket once the driver has made it: a copy of the
  // descriptor is kept until `forget`, so that its number never names
  // another file when the bound shuts it down.
  void keep(int socket);
  void forget();
  // While the driver makes the connection (its socket not yet known): the
  // sockets opened from now on whose peer is the server's `port` (TCP, or
  // its Unix socket ".s.PGSQL.port") are the connection's.
  void lookForNewSockets(int port);

  // A watched call: `start` before, `stop` after; `stop` is true when the
  // time ran out and the connection was shut down.
  void start(std::chrono::milliseconds limit);
  bool stop();

 private:
  void run();
  void shutDownConnection();  // with mutex_ held

  std::mutex mutex_;
  std::condition_variable changed_;
  bool ending_ = false;
  bool armed_ = false;
  bool fired_ = false;
  std::chrono::steady_clock::time_point deadline_;
  int socket_ = -1;
  int newSocketsPort_ = -1;
  std::set<int> earlier_;  // the descriptors open before the connection was made
  // Last: the watch starts only once every member it reads has its value.
  std::thread thread_;
};

// Watches one call: started at construction, stopped by `end` (or the destructor).
class WatchedCall {
 public:
  WatchedCall(ServerWaitBound* bound, std::chrono::milliseconds limit)
      : bound_(bound), started_(std::chrono::steady_clock::now()) {
    if (bound_) bound_->start(limit);
  }
  ~WatchedCall() { end(); }
  WatchedCall(const WatchedCall&) = delete;
  WatchedCall& operator=(const WatchedCall&) = delete;
  // True when the time ran out.
  bool end() {
    if (bound_) {
      timedOut_ = bound_->stop();
      bound_ = nullptr;
    }
    return timedOut_;
  }
  // How long the call has taken so far.
  std::chrono::steady_clock::duration taken() const { return std::chrono::steady_clock::now() - started_; }

 private:
  ServerWaitBound* bound_;
  std::chrono::steady_clock::time_point started_;
  bool timedOut_ = false;
};
