// The Qt viewer of the help binding (platform/help.h): one browser window,
// made at the first page and reused by every later request, shows the pages;
// the context pop-ups are "What's This" texts shown under their control.
#pragma once

#include <QPointer>
#include <QTextBrowser>

#include "platform/help.h"


namespace korvanta {

class QtHelpViewer final : public help::Viewer {
 public:
  ~QtHelpViewer() override;
  uintptr_t showPage(WindowHandle owner, const std::string& pagePath) override;
  // `item` is the control's QWidget (or null).
  uintptr_t showPopup(WindowHandle item, const std::string& text) override;
  // The browser window, null before the first page or after it was closed.
  QTextBrowser* browser() const { return browser_; }

 private:
  // Keeps the browser out of the reach of the modal dialog that runs, if any.
  void keepUsable();
  QPointer<QTextBrowser> browser_;
};

}  // namespace korvanta
