// The main window under a real window manager (openbox on a virtual X
// display of its own): whatever the user does with the frame's buttons, its
// title bar, with its minimise, maximise and close buttons, stays on the
// screen. What the X server says of the window is read with xwininfo and
// xprop, and the window manager is worked with xdotool, as a user's mouse.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <filesystem>
#include <fstream>

#include "shell/tests/shellworld.h"

namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The frame of a window as the X server has it: the window's place on the
// screen widened by the frame extents the window manager puts on it.
QRect outerFrameOnX(WId window) {
  const QString id = QString::number(window);
  const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
  const QString extents = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
  auto number = [&](const char* label) {
    const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
    return re.match(info).captured(1).toInt();
  };
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
  const int left = m.captured(1).toInt(), right = m.captured(2).toInt(), top = m.captured(3).toInt(),
            bottom = m.captured(4).toInt();
  return QRect(number("Absolute upper-left X") - left, number("Absolute upper-left Y") - top,
               number("Width") + left + right, number("Height") + top + bottom);
}

bool windowManagerRunning() {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 60000) {
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")}).isEmpty()) return true;
    QThread::msleep(50);
  }
  return false;
}

// The rule the frame is fitted by (clientOnScreen), over its cases, on an
// area that does not start at the screen's origin (a second screen on the
// right, a panel above): in each direction where the frame (the client with
// the window manager's borders) is larger than the area, it fills the area;
// a frame whose top lies above the area comes down to the area's top;
// anything else keeps its place and size, off the area's sides included.
TEST(FrameFit, TheFrameFillsTheAreaWhereLargerAndItsTopComesDownIntoIt) {
  const QRect area(1600, 30, 1280, 994);
  const QMargins borders(1, 20, 1, 5);  // left, top (the title bar), right, bottom
  const struct {
    const char* what;
    QRect client;
    QRect fitted;
  } cases[] = {
      {"inside", QRect(1700, 100, 800, 600), QRect(1700, 100, 800, 600)},
      {"the frame exactly the area", QRect(1601, 50, 1278, 969), QRect(1601, 50, 1278, 969)},
      {"the client the whole area", QRect(1600, 30, 1280, 994), QRect(1601, 50, 1278, 969)},
      {"wider", QRect(1650, 200, 1400, 500), QRect(1601, 200, 1278, 500)},
      {"taller", QRect(1700, 100, 600, 1000), QRect(1700, 50, 600, 969)},
      {"the title bar above", QRect(1700, 40, 600, 400), QRect(1700, 50, 600, 400)},
      {"far above", QRect(1700, -500, 600, 400), QRect(1700, 50, 600, 400)},
      {"above and past the left side", QRect(1500, 10, 600, 400), QRect(1500, 50, 600, 400)},
      {"past the right side and the bottom", QRect(2700, 900, 600, 400), QRect(2700, 900, 600, 400)},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::clientOnScreen(c.client, borders, area), c.fitted) << c.what;
}

class FrameUnderAWindowManager : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    testApplication();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) GTEST_SKIP() << "openbox is not installed";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is missing";
    const std::filesystem::path config = root / "openbox.xml";
    // A double click on a title bar maximises or restores, as by default.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                             "<mouse><doubleClickTime>500</doubleClickTime><context name=\"Titlebar\">"
                             "<mousebind button=\"Left\" action=\"DoubleClick\"><action name=\"ToggleMaximize\"/>"
                             "</mousebind></context></mouse></openbox_config>\n";
    manager_.start(openbox, {QStringLiteral("--config-file"), QString::fromStdString(config.string())});
    ASSERT_TRUE(manager_.waitForStarted());
    ASSERT_TRUE(windowManagerRunning()) << "openbox did not take the display";
  }
  void TearDown() override {
    app.reset();
    if (manager_.state() != QProcess::NotRunning) {
      manager_.terminate();
      manager_.waitForFinished();
    }
    ShellWorld::TearDown();
  }
  // Double-clicks the frame's title bar, as a user does to maximise or restore.
  static void doubleClickTitleBar(const QRect& outer) {
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(outer.center().x()),
                                    QString::number(outer.top() + 8), QStringLiteral("click"),
                                    QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                                    QStringLiteral("80"), QStringLiteral("1")});
  }

  QProcess manager_;
};

// Started maximised as the program starts; restored with the title bar's
// double click (the window manager gives back the size it was first shown
// with, the whole screen), maximised and restored again, minimised and
// brought back: each time the whole frame, its title bar first, is on the
// screen.
TEST_F(FrameUnderAWindowManager, TheTitleBarStaysOnTheScreenAfterRestore) {
  app = std::make_unique<shell::TKorvantaApp>();
  shell::MDIFPCadre* frame = app->InitMainWindow({QStringLiteral("korvanta")});
  ASSERT_NE(frame, nullptr);
  frame->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, 60000));
  const QRect area = frame->screen()->availableGeometry();
  const auto onScreen = [&] {
    const QRect outer = outerFrameOnX(frame->winId());
    return outer.isValid() && area.contains(outer);
  };
  const auto state = [&](bool maximised) {
    return QTest::qWaitFor(
        [&] { return frame->isMaximized() == maximised && frame->windowHandle()->frameMargins().top() > 0; }, 60000);
  };
  ASSERT_TRUE(state(true));
  ASSERT_TRUE(QTest::qWaitFor(onScreen, 60000)) << "maximised";

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    doubleClickTitleBar(outerFrameOnX(frame->winId()));
    ASSERT_TRUE(state(false)) << "not restored";
    // The window manager and the program have settled.
    QTest::qWait(500);
    EXPECT_TRUE(QTest::qWaitFor(onScreen, 60000));
    const QRect outer = outerFrameOnX(frame->winId());
    EXPECT_GE(outer.top(), area.top()) << "the title bar above the screen";
    EXPECT_GE(outer.left(), area.left());
    EXPECT_LE(outer.right(), area.right());
    EXPECT_LE(outer.bottom(), area.bottom());
    if (round == 0) {
      doubleClickTitleBar(outer);
      ASSERT_TRUE(state(true)) << "not maximised again";
    }
  }

  frame->showMinimized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isMinimized(); }, 60000));
  run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(frame->winId())});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isMinimized(); }, 60000));
  QTest::qWait(500);
  EXPECT_TRUE(QTest::qWaitFor(onScreen, 60000)) << "brought back from the task bar";
}

}  // namespace
