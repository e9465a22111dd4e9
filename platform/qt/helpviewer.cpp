#include "platform/qt/helpviewer.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QWhatsThis>
#include <QWidget>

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
  keepUsable();
  browser_->setSource(QUrl::fromLocalFile(path));
  browser_->setWindowTitle(browser_->documentTitle().isEmpty() ? QStringLiteral("Korvanta help")
                                                               : browser_->documentTitle());
  browser_->show();
  browser_->raise();
  browser_->activateWindow();
  return reinterpret_cast<uintptr_t>(browser_.data());
}

uintptr_t QtHelpViewer::showPopup(WindowHandle item, const std::string& text) {
  auto* control = static_cast<QWidget*>(item);
  // Just below the middle of the control, as a tooltip would come.
  const QPoint at = control ? control->mapToGlobal(QPoint(control->width() / 2, control->height()))
                            : QCursor::pos();
  // Rich text, one paragraph per line of the text.
  QString shown;
  for (const QString& paragraph : fromAnsi(text).split(QLatin1Char('\n')))
    shown += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>");
  QWhatsThis::showText(at, shown, control);
  return 1;
}

void QtHelpViewer::keepUsable() {
  // A modal dialog blocks every window but its own: while one runs, the
  // browser is a window of that dialog, and it leaves the dialog when the
  // dialog ends (for the dialog below it, if any, or for itself).
  QWidget* modal = QApplication::activeModalWidget();
  if (!browser_ || browser_->parentWidget() == modal || modal == browser_) return;
  const QRect geometry = browser_->geometry();
  const bool visible = browser_->isVisible();
  browser_->setParent(modal, Qt::Window);
  browser_->setGeometry(geometry);
  if (visible) browser_->show();
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    QObject::connect(dialog, &QDialog::finished, browser_, [this] { keepUsable(); });
}

}  // namespace korvanta
