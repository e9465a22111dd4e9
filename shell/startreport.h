// A look at what a start of the program shows, for the first-start tests:
// with the environment variable KORVANTA_REPORT_WINDOWS set (to anything),
// every modal dialog of the run is printed on stdout as
//   dialog: <class> | <title> | <text>
// and closed at once without waiting, and a moment after the main window is
// up every visible top-level window is printed as
//   window: <class> | <title> | maximized (or normal)
// followed by "started", and the program ends 2.5 seconds later (time for a
// screenshot of the display). Without the variable nothing
// changes.
#pragma once

#include <memory>

class QWidget;

namespace korvanta {
class ScopedModalHook;
}

namespace shell {

class StartReport {
 public:
  static bool requested();
  // Installs the hook that prints and closes the modal dialogs.
  StartReport();
  ~StartReport();
  // Once the event loop runs: the top-level windows, then the end of the run.
  void reportAfterStart();

 private:
  std::unique_ptr<korvanta::ScopedModalHook> hook_;
};

}  // namespace shell
