// A FIFO that no program writes to, for the readers that must refuse it at
// once. Should a reader wait on it all the same (the fault the tests look
// for), a helper thread opens and closes its writing end every few seconds:
// the waiting reader then sees the end of the file and goes on, and the test
// fails on what the reader made of it instead of hanging.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// A FIFO and a helper thread that, every few seconds, lets a program that
// waits on it go on (`look`, true when it found one waiting).
class WatchedFifo {
 public:
  WatchedFifo(std::string path, std::function<bool(const std::string&)> look)
      : path_(std::move(path)), look_(std::move(look)) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!done_.wait_for(lock, std::chrono::seconds(3), [this] { return finished_; }))
        if (look_(path_)) waited_ = true;
    });
  }
  ~WatchedFifo() { finish(); }
  WatchedFifo(const WatchedFifo&) = delete;
  WatchedFifo& operator=(const WatchedFifo&) = delete;

  const std::string& path() const { return path_; }
  void finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 protected:
  bool waited() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waited_;
  }

 private:
  std::string path_;
  std::function<bool(const std::string&)> look_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool waited_ = false;
  std::thread thread_;
};

class UnwrittenFifo : public WatchedFifo {
 public:
  explicit UnwrittenFifo(std::string path)
      : WatchedFifo(std::move(path), [](const std::string& fifo) {
          // Succeeds only while a reader has the FIFO open (or waits to).
          const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd < 0) return false;
          ::close(fd);
          return true;
        }) {}
  // Whether a reader was found waiting on the FIFO.
  bool readerWaited() { return waited(); }
};
