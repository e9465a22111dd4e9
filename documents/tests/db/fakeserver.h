// A PostgreSQL server of the test's own, on 127.0.0.1 only: it completes the
// login (refusing TLS, asking no password), answers the first `answered`
// statements of a connection (as done, with no rows), and then never
// answers, or closes the connection, with the server's reason or without one.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "documents/tests/db/loopbackservice.h"

class FakeServer : public LoopbackService {
 public:
  // What follows once the `answered` statements are used up: silent reads and counts on but never
  // answers, close drops the connection, closeSaying first sends a FATAL error with SQLSTATE
  // 57P01.
  enum class After { silent, close, closeSaying };

  explicit FakeServer(After after, int answered = 0) : after_(after), answered_(answered) {
    start([this] { serve(); });
  }
  ~FakeServer() { stop(); }

  // Atomic, as the serving thread counts while the test reads.
  int logins() const { return logins_; }
  int statements() const { return statements_; }

 private:
  struct Client {
    int fd;
    std::string in;
    bool started = false;
    int statements = 0;
  };

  // Big-endian, the byte order the protocol's lengths and codes use.
  static std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  }
  // The length counts itself and the body but not the type byte: message('Z', "I") is 'Z', then 0,
  // 0, 0, 5, then 'I'.
  static std::string message(char type, const std::string& body) {
    return std::string(1, type) + be32(static_cast<uint32_t>(body.size() + 4)) + body;
  }
  static uint32_t read32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
  }
  static void send(int fd, const std::string& bytes) {
    ssize_t ignored = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    (void)ignored;
  }
  // Authentication done with no password, the server's parameters, a backend key and ReadyForQuery
  // idle, sent at once after the startup packet.
  static std::string loggedIn() {
    using namespace std::string_literals;
    std::string out = message('R', be32(0));
    for (const auto& [k, v] : {std::pair{"server_version"s, "15.0"s}, {"server_encoding"s, "UTF8"s},
                               {"client_encoding"s, "UTF8"s}, {"standard_conforming_strings"s, "on"s},
                               {"integer_datetimes"s, "on"s}, {"DateStyle"s, "ISO, MDY"s}})
      out += message('S', k + '\0' + v + '\0');
    out += message('K', be32(4242) + be32(1717));
    out += message('Z', "I");
    return out;
  }

  // False when the client is done with.
  bool handle(Client& c) {
    for (;;) {
      // The startup packet and the requests before it have no type byte: length at 0, code at 4,
      // so 8 bytes are needed.
      if (!c.started) {
        if (c.in.size() < 8) return true;
        const uint32_t length = read32(c.in, 0);
        if (c.in.size() < length) return true;
        const uint32_t code = read32(c.in, 4);
        // Erased before the check, so after a refusal the client's next packet is read from the
        // same buffer.
        c.in.erase(0, length);
        if (code == 80877103u || code == 80877104u) {  // TLS or GSS encryption asked: refused
          send(c.fd, "N");
          continue;
        }
        c.started = true;
        ++logins_;
        send(c.fd, loggedIn());
        continue;
      }
      // After startup a message is its type byte plus a length that counts itself, length + 1
      // bytes in all.
      if (c.in.size() < 5) return true;
      const uint32_t length = read32(c.in, 1);
      if (c.in.size() < length + 1) return true;
      const char type = c.in[0];
      c.in.erase(0, length + 1);
      // Terminate ends the client without counting as a statement.
      if (type == 'X') return false;
      // Every other message counts, so an extended query's Parse, Bind, Execute and Sync count as
      // several statements.
      ++statements_;
      // With answered 2, the first two messages get "SELECT 0" and ReadyForQuery and the third
      // gets the After behaviour.
      if (++c.statements <= answered_) {
        using namespace std::string_literals;
        send(c.fd, message('C', "SELECT 0\0"s) + message('Z', "I"));
        continue;
      }
      // Silent: the message is consumed and later ones are still read and counted.
      if (after_ == After::silent) continue;
      if (after_ == After::closeSaying) {
        using namespace std::string_literals;
        send(c.fd, message('E', "SFATAL\0VFATAL\0C57P01\0M"s +
                                    "terminating connection due to administrator command\0\0"s));
      }
      return false;
    }
  }

  void serve() {
    std::vector<Client> clients;
    for (;;) {
      std::vector<pollfd> fds{{stopDescriptor(), POLLIN, 0}, {listener(), POLLIN, 0}};
      for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
      // No timeout, as only the stop descriptor ends the loop; a failed poll is retried.
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) break;
      if (fds[1].revents & POLLIN) {
        const int fd = ::accept4(listener(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) clients.push_back({fd, {}, false, 0});
      }
      // Clients sit at i - 2 behind the stop descriptor and the listener; one accepted in this
      // pass is not in fds yet and waits for the next poll.
      for (size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        Client& c = clients[i - 2];
        char buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        bool keep = n > 0;
        if (keep) {
          c.in.append(buffer, static_cast<size_t>(n));
          keep = handle(c);
        }
        // Closed clients are marked -1 and erased only after the loop, so indexes stay aligned
        // with fds while it runs.
        if (!keep) {
          ::close(c.fd);
          c.fd = -1;
        }
      }
      std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    }
    for (const Client& c : clients) ::close(c.fd);
  }

  After after_;
  int answered_;
  std::atomic<int> logins_{0};
  std::atomic<int> statements_{0};
};
