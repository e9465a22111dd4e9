// A service of the test's own on a free port of 127.0.0.1 (or of another
// loopback address the service names): a listening socket and a thread that serves it until the test ends it (the stop
// descriptor then becomes readable). A derived class calls stop() first in
// its destructor, before the members its thread reads go.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <utility>

class LoopbackService {
 public:
  LoopbackService(const LoopbackService&) = delete;
  LoopbackService& operator=(const LoopbackService&) = delete;

  // 0 when no port could be had.
  int port() const { return port_; }

 protected:
  LoopbackService() = default;
  ~LoopbackService() {
    stop();
    for (int fd : {listener_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }

  // Listens on a free port of `address` (a loopback address, host order)
  // and runs `serve` on the service's thread.
  template <typename Serve>
  void start(Serve serve, in_addr_t address = INADDR_LOOPBACK) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    socklen_t size = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
        ::pipe2(stop_, O_CLOEXEC) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread(std::move(serve));
  }
  void stop() {
    if (!thread_.joinable()) return;
    ssize_t ignored = ::write(stop_[1], "x", 1);
    (void)ignored;
    thread_.join();
  }
  int listener() const { return listener_; }
  int stopDescriptor() const { return stop_[0]; }

 private:
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};
