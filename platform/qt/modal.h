// The one road of every modal dialog of the GUI (boxes, file and folder
// dialogs, the program's own dialogs): runModal. The program runs the
// dialog's own modal loop; tests replace the hook with one that drives the
// dialog (fills fields, presses buttons) and returns its result, so no test
// ever waits on a loop or a native dialog.
#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace korvanta {

using ModalHook = std::function<int(QDialog&)>;

// Runs the dialog modally through the installed hook (default: exec()).
int runModal(QDialog& dialog);

// Installs a hook (an empty one restores exec()); returns the previous one.
ModalHook setModalHook(ModalHook hook);

class ScopedModalHook {
 public:
  explicit ScopedModalHook(ModalHook hook) : previous_(setModalHook(std::move(hook))) {}
  ~ScopedModalHook() { setModalHook(std::move(previous_)); }
  ScopedModalHook(const ScopedModalHook&) = delete;
  ScopedModalHook& operator=(const ScopedModalHook&) = delete;

 private:
  ModalHook previous_;
};

// The widget behind a window handle of the platform services, and back.
inline QWidget* ownerWidget(void* handle) { return static_cast<QWidget*>(handle); }
inline void* windowHandle(QWidget* widget) { return widget; }

}  // namespace korvanta
