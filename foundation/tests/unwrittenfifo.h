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
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class UnwrittenFifo {
 public:
  explicit UnwrittenFifo(std::string path) : path_(std::move(path)) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!done_.wait_for(lock, std::chrono::seconds(3), [this] { return finished_; })) {
        // Succeeds only while a reader has the FIFO open (or waits to).
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          waited_ = true;
          ::close(fd);
        }
      }
    });
  }
  ~UnwrittenFifo() { finish(); }
  UnwrittenFifo(const UnwrittenFifo&) = delete;
  UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

  const std::string& path() const { return path_; }
  // Whether a reader was found waiting on the FIFO.
  bool readerWaited() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waited_;
  }
  void finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::string path_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool waited_ = false;
  std::thread thread_;
};
