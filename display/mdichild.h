// How a display window puts itself on the screen: every document window
// (listings, wheels, the ashtakavarga drawing, script output) is wrapped in
// an MDI child frame of the main window. The shell installs the opener that
// makes its `TMDIKorvantaChild` in its MDI client; tests install a fake that
// records the requests (or shows the window on its own).
#pragma once

#include <QString>

class QWidget;

namespace display {

// The kinds of wrapped window, as the creators give them.
enum MdiKind : int {
  kMdiChartListing = 1,    // a chart listing, or the wheel of a solar return
  kMdiChartWheel = 2,      // a wheel opened from a chart listing
  kMdiDirections = 4,      // a primary-directions listing
  kMdiAshtakaDrawing = 8,  // the ashtakavarga drawing
  kMdiAshtakaListing = 16, // the listing opened from the drawing
  kMdiScriptResult = 32,   // a script's "Result"
  kMdiScriptErrors = 64,   // a script's "TCL-TK Error"
};

class MdiChildOpener {
 public:
  virtual ~MdiChildOpener() = default;
  // Wraps `client` (which the child frame then owns) in a child frame titled
  // `title` (empty: the client's own window title) and shows it. Returns the
  // child frame, or null when none could be made (the client is then deleted).
  virtual QWidget* openChild(QWidget* client, const QString& title, int kind, int icon) = 0;
};

// The installed opener (null: none; a window that needs one then fails).
inline MdiChildOpener*& mdiChildOpenerSlot() {
  static MdiChildOpener* opener = nullptr;
  return opener;
}
inline MdiChildOpener* mdiChildOpener() { return mdiChildOpenerSlot(); }
inline MdiChildOpener* setMdiChildOpener(MdiChildOpener* opener) {
  MdiChildOpener* previous = mdiChildOpenerSlot();
  mdiChildOpenerSlot() = opener;
  return previous;
}

}  // namespace display
