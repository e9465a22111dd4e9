// The Qt help viewer: one browser window for the pages, reused; links are
// followed in it, also while a modal dialog that asked for the page is open;
// pop-up texts come just under their control.
#include "platform/qt/helpviewer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDialog>
#include <QLineEdit>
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

#include "platform/qt/tests/qtapp.h"

namespace {

class HelpViewer : public testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    char pattern[] = "/tmp/korvanta-helpviewer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Two pages, the first linking to the second.
    write("one.htm", "<html><head><title>Page one</title></head><body><p>"
                     "<a href=\"two.htm\">To the second page</a></p></body></html>");
    write("two.htm", "<html><head><title>Page two</title></head><body><p>Second.</p></body></html>");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string page(const std::string& name) const { return (dir_ / name).string(); }
  static std::string shown(QTextBrowser* b) { return b ? b->source().toLocalFile().toStdString() : std::string(); }

  // A click in the middle of the browser's first link.
  static void clickFirstLink(QTextBrowser* browser) {
    QApplication::processEvents();
    const QString text = browser->toPlainText();
    QTextCursor cursor(browser->document());
    cursor.setPosition(text.indexOf(QStringLiteral("second")));
    const QPoint at = browser->cursorRect(cursor).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }

  // Whether input to the widget's window is refused because of a modal
  // window: a key sent through the window system does not reach it.
  static bool isBlocked(QWidget* w) {
    struct Seen : QObject {
      bool any = false;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) any = true;
        return false;
      }
    } seen;
    w->installEventFilter(&seen);
    QTest::keyClick(w->windowHandle(), Qt::Key_Down);
    w->removeEventFilter(&seen);
    return !seen.any;
  }

  std::filesystem::path dir_;
};

TEST_F(HelpViewer, OneWindowShowsEachPageUnderItsTitleAndFollowsLinks) {
  korvanta::QtHelpViewer viewer;
  EXPECT_NE(viewer.showPage(nullptr, page("two.htm")), 0u);
  QTextBrowser* browser = viewer.browser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(viewer.showPage(nullptr, page("one.htm")), reinterpret_cast<uintptr_t>(browser));
  EXPECT_EQ(browser->windowTitle(), QStringLiteral("Page one"));
  clickFirstLink(browser);
  EXPECT_EQ(shown(browser), page("two.htm"));
  EXPECT_EQ(viewer.showPage(nullptr, page("missing.htm")), 0u);
  EXPECT_EQ(errno, EACCES);
}

// The Help button of a modal dialog: the page can be read and its links
// followed while the dialog is open, and the window stays when the dialog
// closes.
TEST_F(HelpViewer, APageAskedForByAModalDialogIsNotBlockedByIt) {
  korvanta::QtHelpViewer viewer;
  QDialog dialog;
  dialog.resize(200, 100);
  std::string during;
  bool blocked = false;
  QTimer::singleShot(0, &dialog, [&] {
    viewer.showPage(&dialog, page("one.htm"));
    QApplication::processEvents();
    blocked = QApplication::activeModalWidget() == &dialog && viewer.browser() &&
              viewer.browser()->windowHandle() && isBlocked(viewer.browser());
    clickFirstLink(viewer.browser());
    during = shown(viewer.browser());
    dialog.reject();
  });
  dialog.exec();
  EXPECT_FALSE(blocked);
  EXPECT_EQ(during, page("two.htm"));
  ASSERT_NE(viewer.browser(), nullptr);
  EXPECT_TRUE(viewer.browser()->isVisible());
  // Once the dialog is gone the window stays and is used again.
  viewer.showPage(nullptr, page("one.htm"));
  clickFirstLink(viewer.browser());
  EXPECT_EQ(shown(viewer.browser()), page("two.htm"));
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
