/*
 * Tests where the main frame docks the speed bar and status bar, and how their toggles behave.
 * Each test runs a fresh application from the ShellWorld fixture. startWith saves the bar options
 * to disk, drops the running app and starts again, so the frame lays the bars out from the saved
 * values. Toggles go through frame()->EvCommand, and what reaches the disk is read back with
 * loadOptions. The keyboard test installs a fixed lock source before starting and puts the
 * previous source back at its end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStatusTipEvent>
#include <QStatusBar>
#include <QToolBar>

#include "platform/qt/keyboardindicators.h"
#include "shell/tests/shellworld.h"

namespace {

// startWith needs two starts: the first gives an options holder that can be edited and saved, and
// the second makes the frame build its bars from what was saved.
class Bars : public ShellWorld {
 protected:
  // Stores the bar settings, then starts.
  void startWith(uint8_t show, uint8_t horizontal, uint8_t left, uint8_t top, uint8_t status,
                 uint8_t statusTop) {
    // This first run only supplies app->holders.options to edit; its own bars still follow the old
    // settings.
    start();
    Options& o = *app->holders.options;
    o.showSpeedBar = show;
    o.speedBarHorizontal = horizontal;
    o.speedBarLeft = left;
    o.speedBarTop = top;
    o.showStatusBar = status;
    o.statusBarTop = statusTop;
    // If the save failed, the restart would read the old settings and every case would test the
    // wrong layout.
    ASSERT_TRUE(saveOptions(&o));
    // Dropping the app and clearing the recorded boxes keeps messages from the first run out of
    // the checks on the second.
    app.reset();
    messages.clear();
    start();
  }
};

TEST_F(Bars, SpeedBarDocksWhereTheOptionsSay) {
  // Each row maps the three saved flags to a dock area and orientation. For example, horizontal=1,
  // left=1, top=0 expects the bottom area with a horizontal bar, and horizontal=0, left=0, top=1
  // expects the right area with a vertical bar.
  const struct {
    uint8_t horizontal, left, top;
    Qt::ToolBarArea area;
    Qt::Orientation orientation;
  } cases[] = {
      {1, 0, 1, Qt::TopToolBarArea, Qt::Horizontal},
      {1, 1, 0, Qt::BottomToolBarArea, Qt::Horizontal},
      {0, 1, 1, Qt::LeftToolBarArea, Qt::Vertical},
      {0, 0, 1, Qt::RightToolBarArea, Qt::Vertical},
  };
  for (const auto& c : cases) {
    startWith(1, c.horizontal, c.left, c.top, 0, 0);
    QToolBar* bar = frame()->speedBar();
    ASSERT_NE(bar, nullptr);
    // The streamed flags name the failing row, since every row runs inside one test.
    EXPECT_EQ(frame()->toolBarArea(bar), c.area) << int(c.horizontal) << int(c.left) << int(c.top);
    EXPECT_EQ(bar->orientation(), c.orientation);
    EXPECT_TRUE(frame()->speedBarVisible());
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Toolbar"));
  }
}

// Actions are listed as objectName=data, with '|' for a separator. Each button's name and data
// both equal its command number, and each number also names a child widget of the bar.
TEST_F(Bars, SpeedBarButtonsCarryTheirCommands) {
  start();
  QToolBar* bar = frame()->speedBar();
  QStringList names;
  for (QAction* a : bar->actions())
    names << (a->isSeparator() ? QStringLiteral("|") : a->objectName() + "=" + a->data().toString());
  EXPECT_EQ(names.join(' '), QStringLiteral("10301=10301 10302=10302 10304=10304 | 10307=10307"));
  for (const char* n : {"10301", "10302", "10304", "10307"})
    EXPECT_NE(bar->findChild<QWidget*>(QString::fromLatin1(n)), nullptr) << n;
}

TEST_F(Bars, SpeedBarTwiceRestoresAndIsSavedAtClose) {
  startWith(1, 1, 0, 1, 0, 0);
  // One toggle hides the bar and unchecks the command's menu action.
  frame()->EvCommand(10704);
  EXPECT_FALSE(frame()->speedBarVisible());
  EXPECT_FALSE(frame()->actions(10704).front()->isChecked());
  frame()->EvCommand(10704);
  EXPECT_TRUE(frame()->speedBarVisible());
  EXPECT_EQ(frame()->toolBarArea(frame()->speedBar()), Qt::TopToolBarArea);
  // The third toggle leaves the bar hidden, so the save at close must turn showSpeedBar from 1 to
  // 0.
  frame()->EvCommand(10704);  // hidden when the program ends
  // Nothing is written at the toggle.
  EXPECT_EQ(loadOptions(nullptr, false)->showSpeedBar, 1);
  // barChanged records that the layout now differs from the file; closeMainWindow then writes it.
  EXPECT_TRUE(frame()->barChanged());
  ASSERT_TRUE(app->closeMainWindow());
  EXPECT_EQ(loadOptions(nullptr, false)->showSpeedBar, 0);
}

TEST_F(Bars, NoStatusBarMeansNoClockUntilAsked) {
  // The status bar is off but statusBarTop is set. So no status bar, clock label or QStatusBar
  // child may exist until the status bar command is sent.
  startWith(1, 1, 0, 1, 0, 1);
  EXPECT_EQ(frame()->korvantaStatusBar(), nullptr);
  EXPECT_EQ(frame()->findChild<QLabel*>(QStringLiteral("clock")), nullptr);
  EXPECT_EQ(frame()->findChild<QStatusBar*>(), nullptr);

  frame()->EvCommand(10705);
  QStatusBar* bar = frame()->korvantaStatusBar();
  ASSERT_NE(bar, nullptr);
  QLabel* clock = frame()->findChild<QLabel*>(QStringLiteral("clock"));
  ASSERT_NE(clock, nullptr);
  EXPECT_FALSE(clock->text().isEmpty());
  EXPECT_TRUE(frame()->actions(10705).front()->isChecked());
  // statusBarTop: above the client, not in the window's bottom slot.
  auto* holder = frame()->findChild<QToolBar*>(QStringLiteral("statusBarTop"));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(frame()->toolBarArea(holder), Qt::TopToolBarArea);

  // Menu hints reach the bar at the top as well.
  QAction* open = frame()->popup(10300)->actions().at(1);
  QStatusTipEvent tip(open->statusTip());
  QApplication::sendEvent(frame(), &tip);
  EXPECT_EQ(bar->currentMessage(), QStringLiteral("Open horoscope..."));

  // Clearing statusBarTop and placing the bar again removes the top holder toolbar and gives the
  // bar to the frame itself.
  app->holders.options->statusBarTop = 0;
  frame()->PlaceStatusBar();
  EXPECT_EQ(frame()->findChild<QToolBar*>(QStringLiteral("statusBarTop")), nullptr);
  ASSERT_NE(frame()->korvantaStatusBar(), nullptr);
  EXPECT_EQ(frame()->korvantaStatusBar()->parentWidget(), frame());

  // A second toggle removes the bar and its clock completely, not just hides them.
  frame()->EvCommand(10705);
  EXPECT_EQ(frame()->korvantaStatusBar(), nullptr);
  EXPECT_EQ(frame()->findChild<QLabel*>(QStringLiteral("clock")), nullptr);
}

// The keyboard as the X server would report it: Caps Lock on, Num Lock off.
class CapsOnly final : public korvanta::KeyboardLockSource {
 public:
  // Every read reports Caps on and Num off, so the labels do not depend on the real keyboard.
  std::optional<korvanta::KeyboardLocks> read() override { return korvanta::KeyboardLocks{true, false}; }
};

TEST_F(Bars, StatusBarShowsTheKeyboardIndicatorsBeforeTheClock) {
  CapsOnly keyboard;
  // The source is installed before start, so the status bar built at startup reads it.
  korvanta::KeyboardLockSource* previous = korvanta::setKeyboardLockSource(&keyboard);
  startWith(1, 1, 0, 1, 1, 0);
  // The frame is given a size and shown so that the layout assigns real positions to the labels.
  frame()->resize(800, 300);
  frame()->show();
  QStatusBar* bar = frame()->korvantaStatusBar();
  ASSERT_NE(bar, nullptr);
  auto text = [&](const char* name) {
    QLabel* label = bar->findChild<QLabel*>(QString::fromLatin1(name));
    return label && !label->isHidden() ? label->text() : QStringLiteral("<none>");
  };
  EXPECT_EQ(text("CAPS"), "CAPS");
  EXPECT_EQ(text("NUM"), "");
  EXPECT_EQ(text("OVR"), "");
  QLabel* caps = bar->findChild<QLabel*>(QStringLiteral("CAPS"));
  QLabel* clock = bar->findChild<QLabel*>(QStringLiteral("clock"));
  ASSERT_TRUE(caps && clock);
  // Pending layout events must run before the label positions are compared.
  QApplication::processEvents();
  EXPECT_LT(caps->mapTo(bar, QPoint()).x(), clock->mapTo(bar, QPoint()).x());
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  // The grabbed bar is saved beside the build folder so it can be looked at.
  EXPECT_TRUE(bar->grab().save(folder + "/status_bar_indicators.png"));
  korvanta::setKeyboardLockSource(previous);
}

}  // namespace
