// A relay of the test's own between the program and a PostgreSQL server, on
// 127.0.0.1 (or another loopback address, the server's and its own): it
// passes every byte both ways until the client sends the statement it waits
// for, then cuts the connection, either before passing that statement on
// (the server never sees it) or after passing it and waiting for the
// server's answer, which it drops (the client never sees it). It reads the
// client's messages of the plain protocol (no TLS: the test's address says
// sslmode=disable); a statement is recognised in a simple query ('Q') and in
// an extended one ('P' ... up to its Sync). Every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "documents/tests/db/loopbackservice.h"

class CuttingRelay : public LoopbackService {
 public:
  enum class Cut { beforePassing, afterTheAnswer };

  // Cuts at the `nth` statement beginning with `statement` (case ignored).
  // The relay listens on `address` and reaches the server's port there.
  CuttingRelay(int serverPort, std::string statement, int nth, Cut cut, in_addr_t address = INADDR_LOOPBACK)
      : serverPort_(serverPort), statement_(std::move(statement)), nth_(nth), cut_(cut), address_(address) {
    for (char& c : statement_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    start([this] { serve(); }, address_);
  }
  ~CuttingRelay() { stop(); }

  // Whether the connection was cut at the statement.
  bool cut() const { return cut_done_; }
  // After a cut past the statement: the tag of the server's dropped answer
  // ("COMMIT" for a commit done), or empty when none came.
  std::string droppedAnswer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
  }

 private:
  static constexpr auto kBound = std::chrono::seconds(20);

  static uint32_t read32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
  }
  static bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  // Whether a message's query text (the body of 'Q'; of 'P' after the
  // statement's name) begins with the statement waited for.
  bool names(char type, const std::string& body) const {
    size_t at = 0;
    if (type == 'P') {
      at = body.find('\0');
      if (at == std::string::npos) return false;
      ++at;
    }
    while (at < body.size() && std::isspace(static_cast<unsigned char>(body[at]))) ++at;
    std::string text = body.substr(at, statement_.size());
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text == statement_;
  }

  int connectToServer() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address_);
    a.sin_port = htons(static_cast<uint16_t>(serverPort_));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }

  // Reads the server's answer to the statement passed on, up to its
  // ReadyForQuery, and keeps the tag of its CommandComplete.
  void dropAnswer(int server) {
    std::string in, tag;
    const auto end = std::chrono::steady_clock::now() + kBound;
    for (;;) {
      while (in.size() >= 5 && in.size() >= read32(in, 1) + 1) {
        const char type = in[0];
        const size_t length = read32(in, 1);
        if (type == 'C') tag = std::string(in.c_str() + 5);
        in.erase(0, length + 1);
        if (type == 'Z') {
          std::lock_guard<std::mutex> lock(mutex_);
          dropped_ = tag;
          return;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{server, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
      char buffer[4096];
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      in.append(buffer, static_cast<size_t>(n));
    }
  }

  // Relays one client until either side closes, the cut, the test's end or the bound.
  void relay(int client) {
    const int server = connectToServer();
    if (server < 0) return;
    std::string from;  // the client's bytes not yet passed on
    bool started = false;
    bool waiting = false;  // an extended statement that is the one waited for, up to its Sync
    int seen = 0;
    const auto end = std::chrono::steady_clock::now() + kBound;
    for (bool open = true; open;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd fds[] = {{stopDescriptor(), POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}};
      if (left.count() <= 0 || ::poll(fds, 3, static_cast<int>(left.count())) <= 0 || fds[0].revents != 0) break;
      char buffer[8192];
      if (fds[2].revents != 0) {
        const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
        if (n <= 0 || !sendAll(client, buffer, static_cast<size_t>(n))) break;
      }
      if (fds[1].revents == 0) continue;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      from.append(buffer, static_cast<size_t>(n));
      // Whole messages only: the startup packet and the requests before it
      // have no type byte.
      for (;;) {
        const size_t header = started ? 5 : 4;
        if (from.size() < header) break;
        const size_t length = read32(from, started ? 1 : 0) + (started ? 1 : 0);
        if (length < header || from.size() < length) break;
        const char type = started ? from[0] : '\0';
        if (!started) started = read32(from, 4) != 80877103u && read32(from, 4) != 80877104u;
        bool cutHere = false;
        if ((type == 'Q' || type == 'P') && names(type, from.substr(5, length - 5)) && ++seen == nth_) {
          cutHere = type == 'Q' || cut_ == Cut::beforePassing;
          waiting = !cutHere;
        } else if (waiting && type == 'S') {
          cutHere = true;
        }
        if (cutHere && cut_ == Cut::beforePassing) {
          cut_done_ = true;
          open = false;
          break;
        }
        if (!sendAll(server, from.data(), length)) {
          open = false;
          break;
        }
        from.erase(0, length);
        if (cutHere) {
          dropAnswer(server);
          cut_done_ = true;
          open = false;
          break;
        }
      }
    }
    ::close(server);
  }

  void serve() {
    const auto end = std::chrono::steady_clock::now() + kBound;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd fds[] = {{stopDescriptor(), POLLIN, 0}, {listener(), POLLIN, 0}};
      if (left.count() <= 0 || ::poll(fds, 2, static_cast<int>(left.count())) <= 0 || fds[0].revents != 0) return;
      const int client = ::accept4(listener(), nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      if (!cut_done_) relay(client);
      ::close(client);
    }
  }

  int serverPort_;
  std::string statement_;
  int nth_;
  Cut cut_;
  in_addr_t address_;
  std::atomic<bool> cut_done_{false};
  mutable std::mutex mutex_;
  std::string dropped_;
};
