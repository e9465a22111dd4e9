// The program's own window messages, as Qt events whose types are the
// message numbers (they lie in Qt's user range).
//
// 0x9400 refresh: posted by the option dialogs to the frame, which posts it
//   to every descendant window; `mask` names the kinds of window that act on
//   it, `bits` what to rebuild.
// 0x9401 time shift: sent by the Movings dialog to its chart window.
// 0x9402 save: sent by the frame to the active child's client; answered in
//   the event (handled or not).
// 0x9403 modified flags: sent by the frame to the active child's client; the
//   answer is carried in the event.
// 0x9404 close questions: sent by the frame to every child's client before
//   any window closes; the window asks its save questions (a document
//   answered once is not asked again) and says whether the user cancelled.
//   Sent again with `ask` false when the close was given up: the windows
//   forget the answers "No".
#pragma once

#include <QEvent>

#include <cstdint>
#include <vector>

namespace korvanta {

inline constexpr QEvent::Type kRefreshEventType = static_cast<QEvent::Type>(0x9400);
inline constexpr QEvent::Type kTimeShiftEventType = static_cast<QEvent::Type>(0x9401);
inline constexpr QEvent::Type kSaveEventType = static_cast<QEvent::Type>(0x9402);
inline constexpr QEvent::Type kModifiedFlagsEventType = static_cast<QEvent::Type>(0x9403);
inline constexpr QEvent::Type kCloseQuestionsEventType = static_cast<QEvent::Type>(0x9404);

// Kinds of window named by a refresh mask.
enum RefreshKind : uint32_t {
  kRefreshChartText = 0x01,
  kRefreshAshtakaText = 0x02,
  kRefreshDirectionsText = 0x04,
  kRefreshChartPicture = 0x08,
  kRefreshAshtakaDrawing = 0x10,
};

class RefreshEvent final : public QEvent {
 public:
  RefreshEvent(uint32_t mask, uint32_t bits) : QEvent(kRefreshEventType), mask_(mask), bits_(bits) {}
  uint32_t mask() const { return mask_; }
  uint32_t bits() const { return bits_; }

 private:
  uint32_t mask_;
  uint32_t bits_;
};

// 0x9401: shift the inside (outside = false) or outside chart by `minutes`,
// or put it back to its own time (reset = true).
class TimeShiftEvent final : public QEvent {
 public:
  TimeShiftEvent(bool outside, double minutes, bool reset = false)
      : QEvent(kTimeShiftEventType), outside_(outside), minutes_(minutes), reset_(reset) {}
  bool outside() const { return outside_; }
  double minutes() const { return minutes_; }
  bool reset() const { return reset_; }

 private:
  bool outside_;
  double minutes_;
  bool reset_;
};

class SaveEvent final : public QEvent {
 public:
  explicit SaveEvent(bool saveAs) : QEvent(kSaveEventType), saveAs_(saveAs) {}
  bool saveAs() const { return saveAs_; }
  bool handled = false;  // set by the window that saved (or tried to)
  bool result = false;   // what the save answered

 private:
  bool saveAs_;
};

class ModifiedFlagsEvent final : public QEvent {
 public:
  ModifiedFlagsEvent() : QEvent(kModifiedFlagsEventType) {}
  bool answered = false;
  std::vector<int32_t> flags;  // one a chart shown: a listing one, a wheel inside then outside
};

class CloseQuestionsEvent final : public QEvent {
 public:
  explicit CloseQuestionsEvent(bool ask) : QEvent(kCloseQuestionsEventType), ask_(ask) {}
  bool ask() const { return ask_; }
  bool refused = false;  // set by the window whose question was cancelled

 private:
  bool ask_;
};

}  // namespace korvanta
