#include "platform/qt/helpviewer.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/outsidetext.h"
#include "platform/helpbooks.h"
#include "platform/msgbox.h"
#include "platform/qt/modal.h"
#include "platform/qttext/qttext.h"
#include "platform/qt/plaintext.h"

namespace korvanta {

namespace {

const char* const kHelpCaption = "Korvanta help";

// A button of the help window: its text, its keys (shown in its tip) and its
// icon.
QAction* addButton(QToolBar* bar, const char* name, const QString& text, const QKeySequence& keys,
                   QStyle::StandardPixmap icon) {
  QAction* action = bar->addAction(bar->style()->standardIcon(icon), text);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setToolTip(text + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                     QLatin1Char(')'));
  return action;
}

// The browser of the help window: whatever a page loads (the page itself, its
// pictures, its style sheets) is read only from a regular file inside the
// help folder, of bounded size; anything else (a file elsewhere, a device, a
// FIFO, another scheme) is not loaded and the page shows without it.
class HelpBrowser final : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int /*type*/, const QUrl& name) override {
    QUrl url = name;
    if (url.isRelative()) {
      const QUrl base = document()->baseUrl();
      url = (base.isEmpty() ? source() : base).resolved(name);
    }
    std::string bytes;
    if (url.isLocalFile() && help::readHelpFile(pathBytes(url.toLocalFile()), bytes, nullptr))
      return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // An empty answer, not a null one: the document would read a null one's
    // file itself.
    return QByteArray("");
  }
};

}  // namespace

QtHelpViewer::~QtHelpViewer() { delete window_.data(); }

void QtHelpViewer::makeWindow() {
  // A window of its own: the help stays while the dialog that asked closes.
  window_ = new QMainWindow;
  window_->setObjectName(QStringLiteral("help"));
  window_->setAttribute(Qt::WA_DeleteOnClose);
  window_->setWindowTitle(QLatin1String(kHelpCaption));
  browser_ = new HelpBrowser(window_);
  browser_->setObjectName(QStringLiteral("page"));
  // Links are followed by follow(), which keeps them inside the help.
  browser_->setOpenLinks(false);
  window_->setCentralWidget(browser_);
  QToolBar* bar = window_->addToolBar(QStringLiteral("Navigation"));
  bar->setObjectName(QStringLiteral("navigation"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* back = addButton(bar, "back", QStringLiteral("Back"), QKeySequence(QKeySequence::Back),
                            QStyle::SP_ArrowBack);
  QAction* forward = addButton(bar, "forward", QStringLiteral("Forward"),
                               QKeySequence(QKeySequence::Forward), QStyle::SP_ArrowForward);
  contents_ = addButton(bar, "contents", QStringLiteral("Contents"),
                        QKeySequence(Qt::ALT | Qt::Key_Home), QStyle::SP_DirHomeIcon);
  back->setEnabled(false);
  forward->setEnabled(false);
  // Escape closes the window, as it closes a dialog.
  auto* close = new QAction(window_);
  close->setObjectName(QStringLiteral("close"));
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  close->setShortcutContext(Qt::WindowShortcut);
  window_->addAction(close);
  QObject::connect(close, &QAction::triggered, window_, &QWidget::close);
  QTextBrowser* browser = browser_;
  QObject::connect(back, &QAction::triggered, browser, &QTextBrowser::backward);
  QObject::connect(forward, &QAction::triggered, browser, &QTextBrowser::forward);
  QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  QObject::connect(contents_, &QAction::triggered, browser, [this] {
    const std::string page = help::contentsPageOf(pathBytes(browser_->source().toLocalFile()));
    if (!page.empty()) browser_->setSource(QUrl::fromLocalFile(pathText(page)));
  });
  QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [this](const QUrl& link) { follow(link); });
  QObject::connect(browser, &QTextBrowser::sourceChanged, browser, [this] { pageChanged(); });
  window_->resize(720, 560);
}

void QtHelpViewer::place(QWidget* asker) {
  // The window that asked, else the one the user works in.
  QWidget* near = asker ? asker->window() : nullptr;
  if (!near || !near->isVisible()) near = QApplication::activeModalWidget();
  if (!near) near = QApplication::activeWindow();
  QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The client area inside the screen, a title bar's room above it and a
  // frame's width around it.
  const int margin = 8;
  const QSize room(area.width() - 2 * margin, area.height() - kTitleBarRoom - margin);
  QSize size = window_->size().boundedTo(room);
  const int top = area.top() + kTitleBarRoom;
  const int bottom = area.top() + kTitleBarRoom + room.height();  // just below the lowest line
  // Beside a dialog that asked, on the side with room for the window (the
  // right one first), so that the dialog stays in sight.
  if (qobject_cast<QDialog*>(near)) {
    const QRect dialog = near->frameGeometry();
    const int right = area.right() - margin - (dialog.right() + margin);
    const int left = dialog.left() - margin - (area.left() + margin);
    const int least = std::min(size.width(), kLeastWidthBeside);
    const bool onRight = right >= size.width() || (right >= least && right >= left);
    if (onRight || left >= least) {
      size.setWidth(std::min(size.width(), onRight ? right : left));
      const int x = onRight ? dialog.right() + 1 + margin : dialog.left() - margin - size.width();
      const int y = std::clamp(near->geometry().top(), top, std::max(top, bottom - size.height()));
      window_->setGeometry(QRect(QPoint(x, y), size));
      return;
    }
  }
  // Centred.
  const int left = area.left() + margin + (room.width() - size.width()) / 2;
  window_->setGeometry(QRect(QPoint(left, top + (room.height() - size.height()) / 2), size));
}

uintptr_t QtHelpViewer::showPage(WindowHandle owner, const std::string& pagePath) {
  const QString path = pathText(pagePath);
  if (!QFileInfo(path).isReadable()) {
    errno = EACCES;
    return 0;
  }
  if (!window_) makeWindow();
  const bool shown = window_->isVisible();
  keepUsable();
  if (!shown) place(ownerWidget(owner));
  browser_->setSource(QUrl::fromLocalFile(path));
  pageChanged();
  window_->show();
  window_->raise();
  window_->activateWindow();
  return reinterpret_cast<uintptr_t>(window_.data());
}

void QtHelpViewer::pageChanged() {
  if (!window_) return;
  const QString title = browser_->documentTitle();
  window_->setWindowTitle(title.isEmpty() ? QLatin1String(kHelpCaption) : plainTitle(title));
  contents_->setEnabled(!help::contentsPageOf(pathBytes(browser_->source().toLocalFile())).empty());
}

void QtHelpViewer::follow(const QUrl& link) {
  const QUrl target = browser_->source().resolved(link);
  const QString scheme = target.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
      scheme == QLatin1String("mailto")) {
    if (!QDesktopServices::openUrl(target))
      msgbox::show(window_.data(),
                   "No program of the desktop opens this link:\n" + toAnsi(target.toDisplayString()),
                   kHelpCaption, msgbox::Icon::warning);
    return;
  }
  if (target.isLocalFile() && help::insideHelp(pathBytes(target.toLocalFile()))) {
    browser_->setSource(target);
    return;
  }
  if (target.isLocalFile() && help::missingInsideHelp(pathBytes(target.toLocalFile()))) {
    msgbox::show(window_.data(),
                 "The page this link leads to does not exist:\n" + toAnsi(target.toLocalFile()) + "\n" +
                     outsidetext::systemReason(ENOENT),
                 kHelpCaption, msgbox::Icon::warning);
    return;
  }
  msgbox::show(window_.data(),
               "This link leads out of the help and is not followed:\n" +
                   toAnsi(target.isLocalFile() ? target.toLocalFile() : target.toDisplayString()),
               kHelpCaption, msgbox::Icon::warning);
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
  // A modal dialog blocks every window but its own: while one runs, the help
  // is a window of that dialog, and it leaves the dialog when the dialog ends
  // (for the dialog below it, if any, or for itself). A window on the screen
  // keeps its place and size.
  QWidget* modal = QApplication::activeModalWidget();
  if (!window_ || window_->parentWidget() == modal || modal == window_) return;
  const QRect geometry = window_->geometry();
  const bool visible = window_->isVisible();
  window_->setParent(modal, Qt::Window);
  if (visible) {
    window_->setGeometry(geometry);
    window_->show();
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    QObject::connect(dialog, &QDialog::finished, window_, [this] { keepUsable(); });
}

}  // namespace korvanta
