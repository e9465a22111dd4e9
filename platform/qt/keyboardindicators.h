// The mode indicators of the status bars of both programs: "CAPS" and "NUM"
// while Caps Lock and Num Lock are on, "OVR" while typing overwrites.
//
// The lock states are the keyboard's own, read from the X server's keyboard
// indicators (XKB) through a KeyboardLockSource; they are read again after
// every key press or release that reaches the program and whenever the focus
// or the active window changes. Where no source can read them (the offscreen
// or Wayland platforms) the two lock indicators stay hidden.
//
// Overtype is the program's own state: the Insert key pressed in a text
// control (QTextEdit, QPlainTextEdit) turns it on or off, and every text
// control that gets the focus types in that mode.
//
// Tests install a fake source (setKeyboardLockSource) and read the labels,
// named "CAPS", "NUM" and "OVR".
#pragma once

#include <QObject>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace korvanta {

struct KeyboardLocks {
  bool capsLock = false;
  bool numLock = false;
  friend bool operator==(const KeyboardLocks&, const KeyboardLocks&) = default;
};

class KeyboardLockSource {
 public:
  virtual ~KeyboardLockSource() = default;
  // The present lock states; nothing when they cannot be read here.
  virtual std::optional<KeyboardLocks> read() = 0;
};

// The X server's keyboard indicators, or null when the program does not run
// on X (or was built without the XKB client library).
std::unique_ptr<KeyboardLockSource> makeX11KeyboardLockSource();

// Installs the source the indicators read (null: the platform's own, made at
// the first use); returns the previous installed one.
KeyboardLockSource* setKeyboardLockSource(KeyboardLockSource* source);

// The program-wide state behind the indicators, watching the application's
// key and focus events from its first use.
class KeyboardIndicators final : public QObject {
  Q_OBJECT
 public:
  static KeyboardIndicators& instance();

  // Nothing when the locks cannot be read.
  const std::optional<KeyboardLocks>& locks() const { return locks_; }
  bool overtype() const { return overtype_; }
  void setOvertype(bool on);
  // Reads the locks again.
  void refresh();

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyboardIndicators();
  void applyOvertype(QWidget* control) const;

  std::optional<KeyboardLocks> locks_;
  bool overtype_ = false;
};

// The three indicators, recessed, for the permanent part of a status bar.
class ModeIndicators final : public QWidget {
 public:
  explicit ModeIndicators(QWidget* parent = nullptr);

 private:
  void display(const KeyboardIndicators& state);
  QLabel* caps_;
  QLabel* num_;
  QLabel* overtype_;
};

}  // namespace korvanta
