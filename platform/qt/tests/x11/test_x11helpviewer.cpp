// The help window against a real X server (run under xvfb-run): asked for by
// a modal dialog, it is mapped wholly on the screen with room above it for
// the window manager's title bar, as the X server itself reports it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "platform/qt/helpviewer.h"
#include "platform/qt/tests/qtapp.h"

namespace {

// The place of a window on the X server's screen, as xdotool reads it.
QPoint serverPosition(WId window) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
  if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0) return {-1, -1};
  QPoint at(-1, -1);
  for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
    if (line.startsWith("X=")) at.setX(line.mid(2).toInt());
    if (line.startsWith("Y=")) at.setY(line.mid(2).toInt());
  }
  return at;
}

TEST(X11HelpViewer, AWindowAskedForByAModalDialogIsMappedOnTheScreen) {
  testApplication();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under an X server";
  ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is missing (scripts/install-deps)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string page = dir.filePath(QStringLiteral("page.htm")).toStdString();
  std::ofstream(page) << "<html><head><title>A page</title></head><body>Text</body></html>";

  korvanta::QtHelpViewer viewer;
  QDialog dialog;
  dialog.resize(300, 200);
  bool modal = false;
  bool exposed = false;
  QRect geometry;
  QPoint onServer(-1, -1);
  QTimer::singleShot(0, &dialog, [&] {
    modal = QApplication::activeModalWidget() == &dialog;
    viewer.showPage(&dialog, page);
    QMainWindow* window = viewer.window();
    exposed = window && QTest::qWaitForWindowExposed(window, 60000);
    if (exposed) {
      geometry = window->geometry();
      onServer = serverPosition(window->winId());
    }
    dialog.reject();
  });
  dialog.exec();
  ASSERT_TRUE(modal) << "the dialog did not run modal";
  ASSERT_TRUE(exposed) << "the help window never came up";
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(area.contains(geometry)) << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x"
                                       << geometry.height();
  EXPECT_GE(geometry.top() - area.top(), korvanta::QtHelpViewer::kTitleBarRoom);
  EXPECT_EQ(onServer, geometry.topLeft());
}

}  // namespace
