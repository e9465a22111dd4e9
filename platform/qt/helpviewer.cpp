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

#include <cerrno>

#include "platform/helpbooks.h"
#include "platform/msgbox.h"
#include "platform/qttext/qttext.h"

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

}  // namespace

QtHelpViewer::~QtHelpViewer() { delete window_.data(); }

void QtHelpViewer::makeWindow() {
  // A window of its own: the help stays while the dialog that asked closes.
  window_ = new QMainWindow;
  window_->setObjectName(QStringLiteral("help"));
  window_->setAttribute(Qt::WA_DeleteOnClose);
  window_->setWindowTitle(QLatin1String(kHelpCaption));
  browser_ = new QTextBrowser(window_);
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

void QtHelpViewer::place() {
  // The screen of the window the user works in, else the first one.
  QWidget* near = QApplication::activeModalWidget();
  if (!near) near = QApplication::activeWindow();
  QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The client area inside the screen, a title bar's room above it and a
  // frame's width around it; centred.
  const int margin = 8;
  const QSize room(area.width() - 2 * margin, area.height() - kTitleBarRoom - margin);
  const QSize size = window_->size().boundedTo(room);
  const int left = area.left() + margin + (room.width() - size.width()) / 2;
  const int top = area.top() + kTitleBarRoom + (room.height() - size.height()) / 2;
  window_->setGeometry(QRect(QPoint(left, top), size));
}

uintptr_t QtHelpViewer::showPage(WindowHandle, const std::string& pagePath) {
  const QString path = pathText(pagePath);
  if (!QFileInfo(path).isReadable()) {
    errno = EACCES;
    return 0;
  }
  if (!window_) makeWindow();
  const bool shown = window_->isVisible();
  keepUsable();
  if (!shown) place();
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
  window_->setWindowTitle(title.isEmpty() ? QLatin1String(kHelpCaption) : title);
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
