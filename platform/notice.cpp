#include "platform/notice.h"

#include <utility>

namespace {
notice::Notices* g_notices = nullptr;
}

namespace notice {

int RecordingNotices::show(WindowHandle, const std::string& text) {
  entries_.push_back({text, false});
  return static_cast<int>(entries_.size()) - 1;
}

void RecordingNotices::hide(int token) {
  if (token >= 0 && token < static_cast<int>(entries_.size())) entries_[token].hidden = true;
}

Notices* setNotices(Notices* notices) { return std::exchange(g_notices, notices); }

ScopedNotice::ScopedNotice(WindowHandle owner, const std::string& text) {
  if (g_notices) {
    shownBy_ = g_notices;
    token_ = g_notices->show(owner, text);
  }
}

ScopedNotice::~ScopedNotice() {
  if (shownBy_) shownBy_->hide(token_);
}

}  // namespace notice
