// What the platform services share (message boxes, the folder picker, the
// file dialogs, the notices, the help viewer, the choosers): one installed
// implementation each, swapped by its set function, which returns the previous
// one; a scope that installs one for its lifetime; the answer queue of their
// recording implementations (tests).
#pragma once

#include <deque>
#include <utility>

// Installs the service through `install` for the lifetime of the object, then
// puts the previous one back.
template <typename Service, Service* (*install)(Service*)>
class ScopedService {
 public:
  explicit ScopedService(Service& service) : previous_(install(&service)) {}
  ~ScopedService() { install(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  Service* previous_;
};

// The next queued answer, taken off the queue; `otherwise` when it is empty.
template <typename T>
T takeQueued(std::deque<T>& queue, T otherwise = T{}) {
  if (queue.empty()) return otherwise;
  T next = std::move(queue.front());
  queue.pop_front();
  return next;
}
