#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

#include "platform/qt/keyboardindicators.h"
#include "platform/qt/tests/qtapp.h"

using namespace korvanta;

namespace {

// Answers what the test sets, as the X server would.
class FakeLocks final : public KeyboardLockSource {
 public:
  std::optional<KeyboardLocks> read() override { return locks; }
  std::optional<KeyboardLocks> locks = KeyboardLocks{};
};

// A window with the indicators under a rich text, a plain text and a line.
class Indicators : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = setKeyboardLockSource(&fake_);
    KeyboardIndicators::instance().setOvertype(false);
    auto* layout = new QVBoxLayout(&window_);
    rich_ = new QTextEdit(&window_);
    plain_ = new QPlainTextEdit(&window_);
    line_ = new QLineEdit(&window_);
    bar_ = new ModeIndicators(&window_);
    for (QWidget* w : {static_cast<QWidget*>(rich_), static_cast<QWidget*>(plain_),
                       static_cast<QWidget*>(line_), static_cast<QWidget*>(bar_)})
      layout->addWidget(w);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_, 60000));
  }
  void TearDown() override {
    KeyboardIndicators::instance().setOvertype(false);
    setKeyboardLockSource(previous_);
  }
  QLabel* label(const char* name) const { return bar_->findChild<QLabel*>(QString::fromLatin1(name)); }
  QString text(const char* name) const { return label(name)->text(); }
  // A key as the window system delivers it: to the window, then the focus.
  void key(Qt::Key k) { QTest::keyClick(window_.windowHandle(), k); }
  void focus(QWidget* w) {
    w->setFocus();
    QCoreApplication::processEvents();
  }

  bool applicationFirst_ = (testApplication(), true);
  FakeLocks fake_;
  KeyboardLockSource* previous_ = nullptr;
  QWidget window_;
  QTextEdit* rich_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  QLineEdit* line_ = nullptr;
  ModeIndicators* bar_ = nullptr;
};

TEST_F(Indicators, LocksFollowTheKeyboardAtKeysAndFocusChanges) {
  focus(rich_);
  EXPECT_EQ(text("CAPS"), "");
  EXPECT_EQ(text("NUM"), "");

  // Caps Lock turned on: shown at the next key, Num Lock stays off.
  fake_.locks = KeyboardLocks{true, false};
  EXPECT_EQ(text("CAPS"), "") << "read only at key and focus events";
  key(Qt::Key_CapsLock);
  EXPECT_EQ(text("CAPS"), "CAPS");
  EXPECT_EQ(text("NUM"), "");

  // Num Lock turned on elsewhere: shown when the focus moves.
  fake_.locks = KeyboardLocks{true, true};
  focus(line_);
  EXPECT_EQ(text("NUM"), "NUM");
  fake_.locks = KeyboardLocks{false, false};
  key(Qt::Key_A);
  EXPECT_EQ(text("CAPS"), "");
  EXPECT_EQ(text("NUM"), "");
  EXPECT_FALSE(label("CAPS")->isHidden());
  EXPECT_FALSE(label("NUM")->isHidden());

  // Where the locks cannot be read the two indicators are hidden; Overtype stays.
  fake_.locks.reset();
  key(Qt::Key_A);
  EXPECT_TRUE(label("CAPS")->isHidden());
  EXPECT_TRUE(label("NUM")->isHidden());
  EXPECT_FALSE(label("OVR")->isHidden());
}

TEST_F(Indicators, InsertInATextControlTogglesOvertype) {
  focus(rich_);
  rich_->setPlainText("abc");
  rich_->moveCursor(QTextCursor::Start);
  EXPECT_EQ(text("OVR"), "");

  key(Qt::Key_Insert);
  EXPECT_EQ(text("OVR"), "OVR");
  EXPECT_TRUE(rich_->overwriteMode());
  key(Qt::Key_X);
  EXPECT_EQ(rich_->toPlainText(), "xbc") << "typing overwrites";

  // The next text control to get the focus types in the same mode.
  focus(plain_);
  EXPECT_TRUE(plain_->overwriteMode());
  key(Qt::Key_Insert);
  EXPECT_EQ(text("OVR"), "");
  EXPECT_FALSE(plain_->overwriteMode());
  focus(rich_);
  EXPECT_FALSE(rich_->overwriteMode());
  key(Qt::Key_Y);
  EXPECT_EQ(rich_->toPlainText(), "xybc") << "typing inserts again";

  // Insert with a modifier (Shift+Insert pastes) or outside a text control: no change.
  QTest::keyClick(window_.windowHandle(), Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(text("OVR"), "");
  focus(line_);
  key(Qt::Key_Insert);
  EXPECT_EQ(text("OVR"), "");
}

}  // namespace
