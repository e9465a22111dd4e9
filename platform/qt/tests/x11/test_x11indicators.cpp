// The lock indicators against a real X server (run under xvfb-run): the
// keys pressed through the XTEST extension, as a user's keyboard would.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/qt/keyboardindicators.h"
#include "platform/qt/tests/qtapp.h"

using namespace korvanta;

namespace {

// Sends one key press and release with xdotool's key command; false when xdotool does not finish
// within ten seconds or exits with an error.
bool pressKey(const QString& keysym) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keysym});
  return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

TEST(X11Indicators, CapsAndNumLockFollowTheServersKeyboard) {
  testApplication();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under an X server";
  ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is missing (scripts/install-deps)";
  // The source reads the lock state from the X server, so each step can check the label against
  // the server's own view.
  const std::unique_ptr<KeyboardLockSource> source = makeX11KeyboardLockSource();
  ASSERT_TRUE(source);
  ASSERT_TRUE(source->read().has_value());

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* text = new QPlainTextEdit(&window);
  auto* bar = new ModeIndicators(&window);
  layout->addWidget(text);
  layout->addWidget(bar);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
  // The text field takes keyboard focus so the key presses land in this window.
  text->setFocus();

  // Each entry pairs a keysym with the object name of its label and a pointer to the KeyboardLocks
  // member holding its state, so one loop tests both locks.
  const struct {
    const char* keysym;
    const char* label;
    bool KeyboardLocks::*lock;
  } keys[] = {{"Caps_Lock", "CAPS", &KeyboardLocks::capsLock}, {"Num_Lock", "NUM", &KeyboardLocks::numLock}};
  for (const auto& k : keys) {
    QLabel* label = bar->findChild<QLabel*>(QString::fromLatin1(k.label));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isHidden()) << k.label;
    // The state before the press sets both expectations: with Caps Lock on, the label reads "CAPS"
    // now and empty after; with it off, the reverse.
    const bool before = source->read().value().*k.lock;
    const QString shown = before ? QString::fromLatin1(k.label) : QString();
    const QString toggled = before ? QString() : QString::fromLatin1(k.label);
    EXPECT_EQ(label->text(), shown) << k.label;
    ASSERT_TRUE(pressKey(QString::fromLatin1(k.keysym)));
    // The label changes only once the server's events arrive, so the test polls for up to a
    // minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == toggled; }, 60000)) << k.label;
    EXPECT_EQ(source->read().value().*k.lock, !before) << k.label;
    // Back as it was.
    ASSERT_TRUE(pressKey(QString::fromLatin1(k.keysym)));
    // Waiting for the original text makes sure the server is left as found before the next lock is
    // tested.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == shown; }, 60000)) << k.label;
  }
}

}  // namespace
