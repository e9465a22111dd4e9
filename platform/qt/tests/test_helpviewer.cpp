// The Qt help viewer: one help window for the pages, reused, on the screen
// whichever window asked; links are followed in it inside the help folder,
// also while a modal dialog that asked for the page is open; Back, Forward and
// Contents move through the pages and the title follows; a link that leaves
// the help is not followed inside the window; pop-up texts come just under
// their control.
#include "platform/qt/helpviewer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/qt/tests/qtapp.h"

namespace {

// Takes the links the desktop would open.
class Desktop : public QObject {
  Q_OBJECT
 public:
  Desktop() {
    for (const char* scheme : {"http", "https", "mailto"})
      QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
  }
  ~Desktop() override {
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
  }
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

class HelpViewer : public testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    char pattern[] = "/tmp/korvanta-helpviewer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setProgramDirectory(dir_.string());
    // A book beside the "program": its contents page and two pages, the
    // first linking to the second; a page outside the help folder.
    std::filesystem::create_directories(dir_ / "help/Dorudud_ar/html/sujets");
    write("welcome.htm", "<html><head><title>Contents</title></head><body>"
                         "<p><a href=\"one.htm\">To page one</a></p>"
                         "<p><a href=\"http://example.org/astrology\">On the web</a></p>"
                         "<p><a href=\"mailto:someone@example.org\">By mail</a></p>"
                         "<p><a href=\"file:///etc/passwd\">A system file</a></p>"
                         "<p><a href=\"../../../../outside.htm\">Beside the help</a></p>"
                         "<p><a href=\"ftp://example.org/\">By another scheme</a></p></body></html>");
    write("one.htm", "<html><head><title>Page one</title></head><body><p>"
                     "<a href=\"two.htm\">To the second page</a></p></body></html>");
    write("two.htm", "<html><head><title>Page two</title></head><body><p>Second.</p></body></html>");
    std::ofstream(dir_ / "outside.htm") << "<html><head><title>Outside</title></head><body>Out</body></html>";
  }
  void TearDown() override {
    setProgramDirectory("");
    std::filesystem::remove_all(dir_);
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "help/Dorudud_ar/html/sujets" / name) << text;
  }
  std::string page(const std::string& name) const { return (dir_ / "help/Dorudud_ar/html/sujets" / name).string(); }
  static std::string shown(QTextBrowser* b) { return b ? b->source().toLocalFile().toStdString() : std::string(); }

  // A click in the middle of the link whose text holds `words`.
  static void clickLink(QTextBrowser* browser, const QString& words) {
    QApplication::processEvents();
    const QString text = browser->toPlainText();
    ASSERT_GE(text.indexOf(words), 0) << words.toStdString();
    QTextCursor cursor(browser->document());
    cursor.setPosition(text.indexOf(words) + 1);
    browser->setTextCursor(cursor);
    browser->ensureCursorVisible();
    const QPoint at = browser->cursorRect(cursor).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }

  // Whether input to a window is refused because of a modal window: a key
  // sent to it through the window system reaches none of its widgets.
  static bool isBlocked(QWidget* window) {
    struct Seen : QObject {
      QWidget* window = nullptr;
      bool any = false;
      bool eventFilter(QObject* to, QEvent* e) override {
        auto* widget = qobject_cast<QWidget*>(to);
        if (e->type() == QEvent::KeyPress && widget && widget->window() == window) any = true;
        return false;
      }
    } seen;
    seen.window = window;
    qApp->installEventFilter(&seen);
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    qApp->removeEventFilter(&seen);
    return !seen.any;
  }

  std::filesystem::path dir_;
};

TEST_F(HelpViewer, OneWindowShowsEachPageUnderItsTitleAndFollowsLinks) {
  korvanta::QtHelpViewer viewer;
  EXPECT_NE(viewer.showPage(nullptr, page("two.htm")), 0u);
  QMainWindow* window = viewer.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(viewer.showPage(nullptr, page("one.htm")), reinterpret_cast<uintptr_t>(window));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Page one"));
  clickLink(viewer.browser(), QStringLiteral("second"));
  EXPECT_EQ(shown(viewer.browser()), page("two.htm"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Page two"));
  EXPECT_EQ(viewer.showPage(nullptr, page("missing.htm")), 0u);
  EXPECT_EQ(errno, EACCES);
}

// The Help button of a modal dialog: the window lies on the screen with room
// for its title bar, the page can be read and its links followed while the
// dialog is open, and the window stays when the dialog closes.
TEST_F(HelpViewer, APageAskedForByAModalDialogIsOnTheScreenAndNotBlockedByIt) {
  korvanta::QtHelpViewer viewer;
  QDialog dialog;
  dialog.resize(200, 100);
  std::string during;
  bool modal = false;
  bool window = false;
  bool blocked = true;
  QRect geometry;
  QTimer::singleShot(0, &dialog, [&] {
    viewer.showPage(&dialog, page("one.htm"));
    QApplication::processEvents();
    modal = QApplication::activeModalWidget() == &dialog;
    window = viewer.window() && viewer.window()->windowHandle();
    if (window) {
      blocked = isBlocked(viewer.window());
      geometry = viewer.window()->geometry();
      clickLink(viewer.browser(), QStringLiteral("second"));
      during = shown(viewer.browser());
    }
    dialog.reject();
  });
  dialog.exec();
  ASSERT_TRUE(modal) << "the dialog did not run modal";
  ASSERT_TRUE(window) << "no help window";
  EXPECT_FALSE(blocked);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(area.contains(geometry)) << geometry.x() << "," << geometry.y();
  EXPECT_GE(geometry.top() - area.top(), korvanta::QtHelpViewer::kTitleBarRoom);
  EXPECT_EQ(during, page("two.htm"));
  ASSERT_NE(viewer.window(), nullptr);
  EXPECT_TRUE(viewer.window()->isVisible());
  EXPECT_EQ(viewer.window()->geometry(), geometry);
  // Once the dialog is gone the window stays and is used again.
  viewer.showPage(nullptr, page("one.htm"));
  clickLink(viewer.browser(), QStringLiteral("second"));
  EXPECT_EQ(shown(viewer.browser()), page("two.htm"));
}

TEST_F(HelpViewer, BackForwardAndContentsMoveThroughThePagesAndTheTitleFollows) {
  korvanta::QtHelpViewer viewer;
  viewer.showPage(nullptr, page("one.htm"));
  QMainWindow* window = viewer.window();
  ASSERT_NE(window, nullptr);
  QApplication::processEvents();
  QAction* back = window->findChild<QAction*>(QStringLiteral("back"));
  QAction* forward = window->findChild<QAction*>(QStringLiteral("forward"));
  QAction* contents = window->findChild<QAction*>(QStringLiteral("contents"));
  ASSERT_TRUE(back && forward && contents);
  EXPECT_FALSE(back->isEnabled());
  EXPECT_FALSE(forward->isEnabled());
  EXPECT_TRUE(contents->isEnabled());
  clickLink(viewer.browser(), QStringLiteral("second"));
  ASSERT_EQ(shown(viewer.browser()), page("two.htm"));
  EXPECT_TRUE(back->isEnabled());
  // The buttons, then their keys.
  back->trigger();
  EXPECT_EQ(shown(viewer.browser()), page("one.htm"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Page one"));
  EXPECT_TRUE(forward->isEnabled());
  forward->trigger();
  EXPECT_EQ(shown(viewer.browser()), page("two.htm"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Page two"));
  contents->trigger();
  EXPECT_EQ(shown(viewer.browser()), page("welcome.htm"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Contents"));
  window->activateWindow();
  QApplication::processEvents();
  QTest::keySequence(window, QKeySequence::Back);
  EXPECT_EQ(shown(viewer.browser()), page("two.htm"));
  QTest::keySequence(window, QKeySequence::Forward);
  EXPECT_EQ(shown(viewer.browser()), page("welcome.htm"));
  viewer.showPage(nullptr, page("one.htm"));
  QTest::keyClick(window, Qt::Key_Home, Qt::AltModifier);
  EXPECT_EQ(shown(viewer.browser()), page("welcome.htm"));
}

TEST_F(HelpViewer, ALinkThatLeavesTheHelpLeavesThePageInPlace) {
  korvanta::QtHelpViewer viewer;
  Desktop desktop;
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scope(boxes);
  viewer.showPage(nullptr, page("welcome.htm"));
  ASSERT_NE(viewer.window(), nullptr);
  struct Case {
    const char* link;
    const char* desktopGets;  // empty: refused with a message
  };
  for (const Case& c : {Case{"On the web", "http://example.org/astrology"},
                        Case{"By mail", "mailto:someone@example.org"}, Case{"A system file", ""},
                        Case{"Beside the help", ""}, Case{"By another scheme", ""}}) {
    SCOPED_TRACE(c.link);
    desktop.opened.clear();
    boxes.clear();
    clickLink(viewer.browser(), QLatin1String(c.link));
    EXPECT_EQ(shown(viewer.browser()), page("welcome.htm"));
    EXPECT_EQ(viewer.window()->windowTitle(), QStringLiteral("Contents"));
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QLatin1String(c.link)));
    if (*c.desktopGets) {
      ASSERT_EQ(desktop.opened.size(), 1);
      EXPECT_EQ(desktop.opened.front(), QUrl(QLatin1String(c.desktopGets)));
      EXPECT_TRUE(boxes.messages().empty());
    } else {
      EXPECT_TRUE(desktop.opened.empty());
      ASSERT_EQ(boxes.messages().size(), 1u);
      EXPECT_NE(boxes.messages().front().text.find("out of the help"), std::string::npos);
    }
  }
  // A link inside the book is still followed.
  clickLink(viewer.browser(), QStringLiteral("page one"));
  EXPECT_EQ(shown(viewer.browser()), page("one.htm"));
}

TEST_F(HelpViewer, APopUpComesUnderItsControl) {
  korvanta::QtHelpViewer viewer;
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QLineEdit(&dialog);
  layout->addWidget(edit);
  dialog.show();
  QApplication::processEvents();
  EXPECT_NE(viewer.showPopup(edit, "First & second.\nAnother paragraph."), 0u);
  QApplication::processEvents();
  QWidget* popup = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QWhatsThat") popup = w;
  ASSERT_NE(popup, nullptr);
  const QPoint under = edit->mapToGlobal(QPoint(edit->width() / 2, edit->height()));
  EXPECT_LE(std::abs(popup->geometry().top() - under.y()), 30);
  EXPECT_TRUE(popup->geometry().contains(QPoint(under.x(), popup->geometry().center().y())));
  QWhatsThis::hideText();
}

}  // namespace

#include "test_helpviewer.moc"
