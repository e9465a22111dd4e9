// The Qt viewer of the help binding (platform/help.h): one browser window,
// made at the first page and reused by every later request, shows the pages.
#pragma once

#include <QPointer>
#include <QTextBrowser>

#include "platform/help.h"


namespace korvanta {

class QtHelpViewer final : public help::Viewer {
 public:
  ~QtHelpViewer() override;
  uintptr_t showPage(WindowHandle owner, const std::string& pagePath) override;
  // The browser window, null before the first page or after it was closed.
  QTextBrowser* browser() const { return browser_; }

 private:
  QPointer<QTextBrowser> browser_;
};

}  // namespace korvanta
