// The notice service: a small modeless "please wait" window shown during a
// long step (the index rebuild of an interpretation file, string 3410).
//
// showNotice returns a token; the notice stays until endNotice (or the
// ScopedNotice's end). The GUI installs a presenter that shows a real window;
// tests install a RecordingNotices. Without one nothing is shown, and a
// program without a display never waits.
#pragma once

#include <string>
#include <vector>

#include "platform/service.h"
#include "platform/windowhandle.h"

namespace notice {

class Notices {
 public:
  virtual ~Notices() = default;
  // Shows the text; returns a token for hide (any value the presenter likes).
  virtual int show(WindowHandle owner, const std::string& text) = 0;
  virtual void hide(int token) = 0;
};

class RecordingNotices final : public Notices {
 public:
  struct Entry {
    std::string text;
    bool hidden = false;
  };
  int show(WindowHandle owner, const std::string& text) override;
  void hide(int token) override;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Installs a presenter (nullptr: nothing shown); returns the previous one.
Notices* setNotices(Notices* notices);

// Shows a notice for the lifetime of the object.
class ScopedNotice {
 public:
  ScopedNotice(WindowHandle owner, const std::string& text);
  ~ScopedNotice();
  ScopedNotice(const ScopedNotice&) = delete;
  ScopedNotice& operator=(const ScopedNotice&) = delete;

 private:
  Notices* shownBy_ = nullptr;
  int token_ = -1;
};

using ScopedNotices = ScopedService<Notices, setNotices>;

}  // namespace notice
