// The Qt viewer of the help binding (platform/help.h): one help window, made
// at the first page and reused by every later request, shows the pages with
// Back, Forward and Contents buttons and the page's title as its title; the
// context pop-ups are "What's This" texts shown under their control.
//
// The window opens wholly on the screen, with room above it for the window
// manager's title bar, whichever window asked: beside the dialog that asked
// when the screen has room on one of its sides, else in the middle. Escape
// closes it. Links are followed inside the help folder only: a web or mail
// link goes to the desktop's browser or mail program, a link to a page
// missing from the help folder says so, and any other link (a file outside
// the help folder, another scheme) is refused with a message; the page shown
// stays. What a page loads (the page itself, pictures, style sheets) is read
// only from regular files inside the help folder (helpbooks.h): a picture
// elsewhere, on a device or a FIFO is left out and the page shows without it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTextBrowser>

#include "platform/help.h"

class QAction;
class QUrl;

namespace korvanta {

class QtHelpViewer final : public help::Viewer {
 public:
  ~QtHelpViewer() override;
  uintptr_t showPage(WindowHandle owner, const std::string& pagePath) override;
  // `item` is the control's QWidget (or null).
  uintptr_t showPopup(WindowHandle item, const std::string& text) override;
  // The browser of the help window, null before the first page or after the
  // window was closed.
  QTextBrowser* browser() const { return browser_; }
  // The help window itself (its buttons are the actions "back", "forward"
  // and "contents"), null likewise.
  QMainWindow* window() const { return window_; }

  // The room left above the window for the window manager's title bar.
  static constexpr int kTitleBarRoom = 40;
  // The least width of the window placed beside a dialog.
  static constexpr int kLeastWidthBeside = 360;

 private:
  void makeWindow();
  // Sets the window's size and place inside the available area of the
  // screen the user works on: beside the dialog `asker` where it fits.
  void place(QWidget* asker);
  // Keeps the window out of the reach of the modal dialog that runs, if any.
  void keepUsable();
  // A click on a link of the page.
  void follow(const QUrl& link);
  // The window's title and the buttons' states for the page shown.
  void pageChanged();
  QPointer<QMainWindow> window_;
  QPointer<QTextBrowser> browser_;
  QAction* contents_ = nullptr;
};

}  // namespace korvanta
