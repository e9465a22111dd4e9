// The Qt help viewer: one help window for the pages, reused, on the screen
// whichever window asked; links are followed in it inside the help folder,
// also while a modal dialog that asked for the page is open; Back, Forward and
// Contents move through the pages and the title follows; a link that leaves
// the help is not followed inside the window, one to a missing page says so;
// a page loads its pictures from the help folder only; Escape closes the
// window; it comes beside the dialog that asked; pop-up texts come just under
// their control.
#include "platform/qt/helpviewer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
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

// Ends the test program with a failure when the test is still in the same
// step a while later: a step that would wait for good (a FIFO opened for
// reading, a device read to its end) fails instead of hanging the suite.
class Watchdog {
 public:
  explicit Watchdog(const char* step) : step_(step), thread_([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; })) {
      std::fprintf(stderr, "blocked: %s\n", step_);
      std::_Exit(3);
    }
  }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  const char* step_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// A page whose pictures name a FIFO inside the help folder, /dev/zero and a
// system file outside it shows at once with its own picture only; a style
// sheet outside the help is not read either.
TEST_F(HelpViewer, APageLoadsOnlyRegularFilesOfTheHelpFolder) {
  const std::filesystem::path folder = dir_ / "help/Dorudud_ar/html/sujets";
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "good.png").string())));
  ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  std::ofstream(dir_ / "outside.css") << "p { color: #00ff00 }";
  write("pictures.htm", "<html><head><title>Pictures</title>"
                        "<link rel=\"stylesheet\" type=\"text/css\" href=\"../../../../outside.css\"></head><body>"
                        "<p>Before</p><img src=\"pipe.png\"><img src=\"/dev/zero\">"
                        "<img src=\"file:///etc/passwd\"><img src=\"good.png\"><p>After</p></body></html>");
  korvanta::QtHelpViewer viewer;
  {
    Watchdog watchdog("a page with a FIFO, /dev/zero and /etc/passwd as pictures");
    ASSERT_NE(viewer.showPage(nullptr, page("pictures.htm")), 0u);
    QApplication::processEvents();
    viewer.window()->grab();
  }
  QTextBrowser* browser = viewer.browser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(viewer.window()->windowTitle(), QStringLiteral("Pictures"));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("After")));
  const QUrl base = QUrl::fromLocalFile(QString::fromStdString(page("pictures.htm")));
  const QVariant good = browser->document()->resource(QTextDocument::ImageResource, base.resolved(QUrl("good.png")));
  EXPECT_EQ(good.userType(), QMetaType::QPixmap);
  for (const char* refused : {"pipe.png", "/dev/zero", "file:///etc/passwd", "../../../../outside.css"}) {
    Watchdog watchdog(refused);
    const QVariant got = browser->loadResource(QTextDocument::ImageResource, base.resolved(QUrl(refused)));
    EXPECT_TRUE(got.toByteArray().isEmpty()) << refused;
  }
  EXPECT_NE(browser->document()->toHtml().indexOf(QStringLiteral("Before")), -1);
  const QString folderShots = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folderShots);
  EXPECT_TRUE(viewer.window()->grab().save(folderShots + QStringLiteral("/help-refused-pictures.png")));
}

// Escape closes the help window, whichever part of it has the focus.
TEST_F(HelpViewer, EscapeClosesTheWindow) {
  korvanta::QtHelpViewer viewer;
  viewer.showPage(nullptr, page("one.htm"));
  QMainWindow* window = viewer.window();
  ASSERT_NE(window, nullptr);
  window->activateWindow();
  viewer.browser()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(viewer.browser(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(viewer.window() == nullptr || !viewer.window()->isVisible());
  // The next page opens the window again.
  EXPECT_NE(viewer.showPage(nullptr, page("two.htm")), 0u);
  ASSERT_NE(viewer.window(), nullptr);
  EXPECT_TRUE(viewer.window()->isVisible());
}

// The window asked for by a dialog comes beside it, on the side with room,
// leaving the dialog in sight; wholly on the screen all the same.
TEST_F(HelpViewer, TheWindowComesBesideTheDialogThatAsked) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const bool leftSide : {true, false}) {
    SCOPED_TRACE(leftSide ? "dialog at the left" : "dialog at the right");
    korvanta::QtHelpViewer viewer;
    QDialog dialog;
    dialog.resize(260, 180);
    dialog.move(leftSide ? area.left() + 10 : area.right() - 270, area.top() + 60);
    dialog.show();
    QApplication::processEvents();
    viewer.showPage(&dialog, page("one.htm"));
    ASSERT_NE(viewer.window(), nullptr);
    const QRect help = viewer.window()->geometry();
    EXPECT_FALSE(help.intersects(dialog.frameGeometry()))
        << help.x() << "," << help.y() << " " << help.width() << "x" << help.height();
    EXPECT_TRUE(area.contains(help));
    EXPECT_GE(help.width(), korvanta::QtHelpViewer::kLeastWidthBeside);
    EXPECT_GE(help.top() - area.top(), korvanta::QtHelpViewer::kTitleBarRoom);
    EXPECT_EQ(help.left() > dialog.frameGeometry().right(), leftSide);
  }
}

// A link to a page that the help folder lacks says that the page does not
// exist and names it; the page shown stays.
TEST_F(HelpViewer, ALinkToAMissingPageSaysItDoesNotExist) {
  write("broken.htm", "<html><head><title>Broken</title></head><body>"
                      "<p><a href=\"gone.htm\">A page gone</a></p>"
                      "<p><a href=\"../newfolder/gone.htm\">In a folder gone</a></p></body></html>");
  korvanta::QtHelpViewer viewer;
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scope(boxes);
  viewer.showPage(nullptr, page("broken.htm"));
  for (const char* link : {"A page gone", "In a folder gone"}) {
    SCOPED_TRACE(link);
    boxes.clear();
    clickLink(viewer.browser(), QLatin1String(link));
    EXPECT_EQ(shown(viewer.browser()), page("broken.htm"));
    ASSERT_EQ(boxes.messages().size(), 1u);
    const std::string& text = boxes.messages().front().text;
    EXPECT_EQ(text.find("out of the help"), std::string::npos) << text;
    EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
    EXPECT_NE(text.find("gone.htm"), std::string::npos) << text;
  }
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
