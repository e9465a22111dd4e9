#include "platform/qt/helpviewer.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include <cerrno>

#include "platform/qttext/qttext.h"

namespace korvanta {

QtHelpViewer::~QtHelpViewer() { delete browser_.data(); }

uintptr_t QtHelpViewer::showPage(WindowHandle, const std::string& pagePath) {
  const QString path = pathText(pagePath);
  if (!QFileInfo(path).isReadable()) {
    errno = EACCES;
    return 0;
  }
  if (!browser_) {
    // A window of its own: the help stays while the dialog that asked closes.
    browser_ = new QTextBrowser;
    browser_->setObjectName(QStringLiteral("help"));
    browser_->setAttribute(Qt::WA_DeleteOnClose);
    browser_->setOpenLinks(true);
    browser_->resize(720, 560);
  }
  browser_->setSource(QUrl::fromLocalFile(path));
  browser_->setWindowTitle(browser_->documentTitle().isEmpty() ? QStringLiteral("Korvanta help")
                                                               : browser_->documentTitle());
  browser_->show();
  browser_->raise();
  browser_->activateWindow();
  return reinterpret_cast<uintptr_t>(browser_.data());
}

}  // namespace korvanta
