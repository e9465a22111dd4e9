#include <gtest/gtest.h>

#include "shell/tests/shellworld.h"

namespace {

TEST(Cascade, StepsTwentyAndStartsAgainPastHalfTheClient) {
  QPoint position(0, 0);
  std::vector<QRect> places;
  for (int i = 0; i < 17; ++i) places.push_back(shell::nextChildPlace(position, 800, 600, true, i == 0));
  EXPECT_EQ(places[0], QRect(0, 0, 800, 600));
  EXPECT_EQ(places[1], QRect(20, 20, 780, 580));
  EXPECT_EQ(places[2], QRect(40, 40, 760, 560));
  EXPECT_EQ(places[14], QRect(280, 280, 520, 320));
  EXPECT_EQ(places[15], QRect(0, 0, 800, 600));  // y would reach 300 = 600 / 2
  EXPECT_EQ(places[16], QRect(20, 20, 780, 580));
}

class MdiChildren : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    start();
    frame()->show();
    // A client of exactly 800 x 600.
    const QSize extra = frame()->client()->size() - frame()->client()->viewport()->size();
    const QSize now = frame()->client()->size();
    frame()->resize(frame()->size() + QSize(800, 600) - now + extra);
    QApplication::processEvents();
    ASSERT_EQ(frame()->client()->viewport()->size(), QSize(800, 600));
  }
  QMdiSubWindow* child(int i) const { return frame()->client()->subWindowList().at(i); }
};

TEST_F(MdiChildren, NewChildrenCascadeFromTheNewestAndRestartWhenAllClosed) {
  openText();
  openText();
  EXPECT_EQ(child(0)->geometry(), QRect(0, 0, 800, 600));
  EXPECT_EQ(child(1)->geometry(), QRect(20, 20, 780, 580));
  // Activating the first does not change where the next one goes.
  frame()->client()->setActiveSubWindow(child(0));
  openText();
  EXPECT_EQ(child(2)->geometry(), QRect(40, 40, 760, 560));

  frame()->client()->closeAllSubWindows();
  QApplication::processEvents();
  ASSERT_TRUE(frame()->client()->subWindowList().isEmpty());
  openText();
  EXPECT_EQ(child(0)->geometry(), QRect(0, 0, 800, 600));
}

TEST_F(MdiChildren, TilesShareTheClient) {
  openText();
  openText();
  frame()->EvCommand(10702);  // one above the other
  EXPECT_EQ(child(0)->geometry(), QRect(0, 0, 800, 300));
  EXPECT_EQ(child(1)->geometry(), QRect(0, 300, 800, 300));
  frame()->EvCommand(10703);  // side by side
  EXPECT_EQ(child(0)->geometry(), QRect(0, 0, 400, 600));
  EXPECT_EQ(child(1)->geometry(), QRect(400, 0, 400, 600));
}

TEST_F(MdiChildren, MaximisedTextChildrenRefreshEveryWindowAfterTheEventLoop) {
  CountingText* first = openText();
  CountingText* second = openText();
  QApplication::processEvents();
  first->refreshes = second->refreshes = 0;

  // Not maximised: no refresh.
  frame()->client()->setActiveSubWindow(child(0));
  QApplication::processEvents();
  EXPECT_EQ(first->refreshes + second->refreshes, 0);

  child(0)->showMaximized();
  child(1)->showMaximized();
  QApplication::processEvents();
  first->refreshes = second->refreshes = 0;
  // Switching between maximised text children: the child losing and the
  // child gaining the activation both ask, and the frame posts.
  frame()->client()->setActiveSubWindow(child(0));
  EXPECT_EQ(first->refreshes, 0);
  QApplication::processEvents();
  EXPECT_EQ(first->refreshes, 2);
  EXPECT_EQ(second->refreshes, 2);
}

TEST_F(MdiChildren, MaximisedChildOfAnotherKindSendsNoRefresh) {
  CountingText* text = openText();
  auto* plain = new QWidget;
  auto* child = new shell::TMDIKorvantaChild(frame()->client(), "Wheel", plain, true, 2);
  child->create();
  child->showMaximized();
  QApplication::processEvents();
  text->refreshes = 0;
  frame()->client()->setActiveSubWindow(child);
  QApplication::processEvents();
  EXPECT_EQ(text->refreshes, 0);
}

TEST_F(MdiChildren, RefreshReachesEveryDescendantOnlyWhenPosted) {
  CountingText* text = openText();
  QApplication::processEvents();
  text->refreshes = 0;
  korvanta::RefreshEvent refresh(8, 4);
  QApplication::sendEvent(frame(), &refresh);
  EXPECT_EQ(text->refreshes, 0);
  QApplication::processEvents();
  EXPECT_EQ(text->refreshes, 1);
}

TEST_F(MdiChildren, OpenerWrapsDisplayWindows) {
  shell::ChildOpener opener(frame()->client());
  auto* text = new QTextEdit;
  text->setWindowTitle("Listing");
  QWidget* made = opener.openChild(text, QString(), display::kMdiChartListing, 950);
  auto* wrapped = qobject_cast<shell::TMDIKorvantaChild*>(made);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->widget(), text);
  EXPECT_EQ(wrapped->kind(), 1);
  EXPECT_EQ(wrapped->windowTitle(), QStringLiteral("Listing"));
  text->setWindowTitle("Listing*");
  EXPECT_EQ(wrapped->windowTitle(), QStringLiteral("Listing*"));
  EXPECT_EQ(opener.openChild(nullptr, "x", 1, 950), nullptr);
  // A child without a document window answers nothing.
  EXPECT_FALSE(wrapped->queryModified().has_value());
  EXPECT_FALSE(wrapped->sendSave(false));
}

TEST_F(MdiChildren, EachKindOfWindowShowsItsOwnIcon) {
  shell::ChildOpener opener(frame()->client());
  // Listing, wheel, ashtakavarga drawing, interpretation text, script result.
  const int icons[] = {950, 960, 970, 2855, 2856};
  std::vector<QImage> seen;
  for (int icon : icons) {
    QWidget* made = opener.openChild(new QTextEdit, QString(), display::kMdiChartListing, icon);
    ASSERT_NE(made, nullptr);
    ASSERT_FALSE(made->windowIcon().isNull()) << icon;
    seen.push_back(made->windowIcon().pixmap(16).toImage());
  }
  QWidget* unknown = opener.openChild(new QTextEdit, QString(), display::kMdiChartListing, 1);
  ASSERT_NE(unknown, nullptr);
  seen.push_back(unknown->windowIcon().pixmap(16).toImage());
  // No two kinds share a picture, and none falls back to the unknown kind's.
  for (size_t i = 0; i < seen.size(); ++i) {
    for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << icons[std::min<size_t>(i, 4)] << " / " << j << " " << i << " " << j;
  }
}

}  // namespace
