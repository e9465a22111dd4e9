#include <gtest/gtest.h>

#include <QDir>
#include <QScrollBar>

#include <fstream>
#include <sstream>

#include "display/chartwindow.h"
#include "display/chartwindowdialogs.h"  // the types chartwindow.h holds in QPointers
#include "display/textwindowinterp.h"
#include "foundation/memftxt.h"
#include "platform/qt/tests/markuptexts.h"
#include "shell/tests/shellworld.h"
#include "shell/wiring.h"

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

// Cascaded children step one title bar, keep reaching the client's right and
// bottom edges, and start again at the corner before one would be smaller
// than the least size.
TEST(Cascade, StepsOneTitleBarAndStartsAgainBeforeAChildGetsSmall) {
  struct Case {
    int count;
    QSize area, least;
    int step;
    std::vector<QRect> places;
  };
  const Case cases[] = {
      {3, {800, 600}, {400, 300}, 25, {{0, 0, 800, 600}, {25, 25, 775, 575}, {50, 50, 750, 550}}},
      // 600 - 12 x 25 = 300 is still large enough; 13 steps are not.
      {14, {800, 600}, {400, 300}, 25, {}},
      // The least size is at most the client: a small client stacks at the corner.
      {2, {200, 150}, {400, 300}, 25, {{0, 0, 200, 150}, {0, 0, 200, 150}}},
      // The width runs out first.
      {3, {500, 900}, {460, 300}, 30, {{0, 0, 500, 900}, {30, 30, 470, 870}, {0, 0, 500, 900}}},
  };
  for (const Case& c : cases) {
    const std::vector<QRect> places = shell::cascadePlaces(c.count, c.area, c.step, c.least);
    ASSERT_EQ(places.size(), static_cast<size_t>(c.count));
    if (!c.places.empty()) {
      EXPECT_EQ(places, c.places) << c.count << " in " << c.area.width() << " x " << c.area.height();
      continue;
    }
    EXPECT_EQ(places[12], QRect(300, 300, 500, 300));
    EXPECT_EQ(places[13], QRect(0, 0, 800, 600));
  }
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

// Closing the active child gives the activation back to the child used
// before it, neither the next one made nor the oldest.
TEST_F(MdiChildren, ClosingTheActiveChildActivatesTheOneUsedBeforeIt) {
  openText();
  openText();
  openText();
  QMdiSubWindow* first = child(0);
  QMdiSubWindow* second = child(1);
  QMdiSubWindow* third = child(2);
  frame()->client()->setActiveSubWindow(first);
  frame()->client()->setActiveSubWindow(second);
  ASSERT_EQ(frame()->client()->activeSubWindow(), second);
  second->close();
  QApplication::processEvents();
  EXPECT_EQ(frame()->client()->activeSubWindow(), first);
  // The newest child closed: not the oldest one, the one used before.
  openText();
  QMdiSubWindow* fourth = child(2);
  frame()->client()->setActiveSubWindow(third);
  frame()->client()->setActiveSubWindow(fourth);
  fourth->close();
  QApplication::processEvents();
  EXPECT_EQ(frame()->client()->activeSubWindow(), third);
}

// A client made smaller than its children shows scroll bars, the children
// keeping their places; once every child fits again, none shows.
TEST_F(MdiChildren, ScrollBarsShowWhileChildrenReachBeyondTheClient) {
  QMdiArea* client = frame()->client();
  openText();
  frame()->grab();  // painted: from now on a new size leaves the child where it is
  ASSERT_TRUE(frame()->client()->placementSettled());
  EXPECT_FALSE(client->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(client->verticalScrollBar()->isVisible());

  frame()->resize(frame()->size() - QSize(300, 200));
  QApplication::processEvents();
  EXPECT_EQ(child(0)->geometry(), QRect(0, 0, 800, 600));
  EXPECT_TRUE(client->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(client->verticalScrollBar()->isVisible());
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(frame()->grab().save(folder + QStringLiteral("/mdi-scroll-bars.png")));

  frame()->resize(frame()->size() + QSize(300, 200));
  QApplication::processEvents();
  EXPECT_FALSE(client->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(client->verticalScrollBar()->isVisible());
}

TEST_F(MdiChildren, ANewChildWhileAnotherIsMaximisedOpensMaximisedOverTheWholeClient) {
  openText();
  child(0)->showMaximized();
  QApplication::processEvents();
  openText(QStringLiteral("Second"));
  QApplication::processEvents();
  QMdiSubWindow* second = child(1);
  EXPECT_TRUE(second->isMaximized());
  EXPECT_EQ(second->geometry(), QRect(0, 0, 800, 600));
  EXPECT_EQ(frame()->client()->activeSubWindow(), second);
  // Its text fills what the frame leaves inside the client.
  EXPECT_EQ(second->mapTo(frame()->client()->viewport(), second->widget()->geometry().topLeft()).y(),
            second->contentsRect().top());
  // Restored, it comes back to its place on the cascade.
  second->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(second->geometry(), QRect(20, 20, 780, 580));
  // With nothing maximised a new child opens normal.
  child(0)->showNormal();
  openText();
  EXPECT_FALSE(child(2)->isMaximized());
  EXPECT_EQ(child(2)->geometry(), QRect(40, 40, 760, 560));
}

TEST_F(MdiChildren, CascadeKeepsEveryChildLargeWithItsTitleBarInSight) {
  for (int i = 0; i < 4; ++i) openText(QStringLiteral("Text %1").arg(i));
  child(1)->showMaximized();
  frame()->client()->setActiveSubWindow(child(2));
  QApplication::processEvents();
  frame()->EvCommand(10701);
  QApplication::processEvents();
  const QList<QMdiSubWindow*> stack = frame()->client()->subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(stack.size(), 4);
  const int step = stack.at(1)->x() - stack.at(0)->x();
  EXPECT_GE(step, 15);  // a title bar
  EXPECT_LE(step, 40);
  for (int i = 0; i < stack.size(); ++i) {
    QMdiSubWindow* w = stack.at(i);
    SCOPED_TRACE(w->windowTitle().toStdString());
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->geometry(), QRect(i * step, i * step, 800 - i * step, 600 - i * step));
    EXPECT_GE(w->width(), 400);
    EXPECT_GE(w->height(), 300);
  }
  // The active child stays on top.
  EXPECT_EQ(stack.back(), child(2));
  frame()->EvCommand(10702);  // the tiles as before
  EXPECT_EQ(child(0)->geometry().height(), 150);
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

// A child given its title (a script's result under the script's menu text)
// shows it as it stands: maximised, the frame's title carries it whole,
// "[*]" included.
TEST_F(MdiChildren, AChildsGivenTitleShowsAsTyped) {
  shell::ChildOpener opener(frame()->client());
  for (const std::string& text : markuptest::markupTexts()) {
    const QString typed = korvanta::fromAnsi(text);
    QWidget* made = opener.openChild(new QTextEdit, typed, display::kMdiScriptResult, 2856);
    ASSERT_NE(made, nullptr);
    made->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(markuptest::shownTitle(*frame()).contains(QStringLiteral("[") + typed + QStringLiteral("]")))
        << markuptest::shownTitle(*frame()).toStdString();
    made->close();
    QApplication::processEvents();
  }
}

TEST_F(MdiChildren, EachKindOfWindowShowsItsOwnIcon) {
  shell::ChildOpener opener(frame()->client());
  // Listing, wheel, ashtakavarga drawing and its periods listed, directions,
  // interpretation text and script result.
  const int icons[] = {950, 960, 970, 550, 2855, 2856};
  constexpr size_t kKinds = sizeof icons / sizeof icons[0];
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
    for (size_t j = i + 1; j < seen.size(); ++j)
      EXPECT_NE(seen[i], seen[j]) << icons[i] << " / " << (j < kKinds ? icons[j] : 1);
  }
}

// The program's own windows, as main wires them.
class WiredWindows : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    shell::wireParts();
  }
  QList<QMdiSubWindow*> children() const { return frame()->client()->subWindowList(); }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The chart at `index` of the open-chart list, renamed in memory and marked modified.
  void changeChart(int index, const std::string& name) {
    EnrCarteDuCielAffiche* chart = app->holders.openCharts->at(index);
    ASSERT_NE(chart, nullptr);
    std::snprintf(chart->chart.person.lastname, sizeof chart->chart.person.lastname, "%s", name.c_str());
    chart->modified = 1;
  }
  int boxesStartingWith(const std::string& text) const {
    int n = 0;
    for (const msgbox::Message& m : messages.messages()) n += m.text.rfind(text, 0) == 0;
    return n;
  }
};

TEST_F(WiredWindows, FilesOfTheCommandLineFitTheClientTheUserFirstSees) {
  const std::string a = writeSampleHoroscope(root, "Alpha");
  const std::string b = writeSampleHoroscope(root, "Beta");
  start({"korvanta", QString::fromStdString(a), QString::fromStdString(b)});
  ASSERT_EQ(children().size(), 4);  // a listing and its wheel each
  frame()->resize(1100, 760);
  frame()->show();
  QApplication::processEvents();
  ASSERT_TRUE(frame()->client()->placementSettled());
  const QSize area = frame()->client()->viewport()->size();
  ASSERT_GT(area.width(), 900);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(children().at(i)->geometry(), QRect(20 * i, 20 * i, area.width() - 20 * i, area.height() - 20 * i))
        << i;
  // Once shown, a new size of the frame leaves them where they are, and the
  // next child goes on from the last.
  frame()->resize(1000, 700);
  QApplication::processEvents();
  EXPECT_EQ(children().at(0)->geometry(), QRect(0, 0, area.width(), area.height()));
  ASSERT_TRUE(frame()->OpenHoroscope(a, false));
  const QSize now = frame()->client()->viewport()->size();
  EXPECT_EQ(children().at(4)->geometry(), QRect(80, 80, now.width() - 80, now.height() - 80));
}

// Three modified charts, the first shown in its listing and its wheel: the
// frame's close asks each chart once before any window closes.
TEST_F(WiredWindows, FrameCloseAsksEveryModifiedChartOnceBeforeAnyWindowCloses) {
  start();
  frame()->show();
  std::vector<std::string> files;
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    files.push_back(writeSampleHoroscope(root, name));
    ASSERT_TRUE(frame()->OpenHoroscope(files.back(), files.size() == 1));
  }
  ASSERT_EQ(children().size(), 4);
  ASSERT_EQ(app->holders.openCharts->count(), 3);
  for (int i = 0; i < 3; ++i) changeChart(i, "Changed" + std::to_string(i));
  const std::string question = "Do you want to save horoscope: ";

  // No for the first, Cancel for the second: every window stays, the
  // program runs on, nothing is written.
  messages.clear();
  messages.queueAnswer(msgbox::Answer::no);
  messages.queueAnswer(msgbox::Answer::cancel);
  EXPECT_FALSE(app->closeMainWindow());
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(children().size(), 4);
  EXPECT_EQ(app->holders.openCharts->count(), 3);
  EXPECT_EQ(boxesStartingWith(question), 2);
  for (const std::string& file : files) EXPECT_EQ(contents(file).find("Changed"), std::string::npos) << file;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(app->holders.openCharts->at(i)->modified & 1, 1);

  // Yes to everything: the first is asked again (its No was for the close
  // given up), each is written over its file after the confirmation, and
  // every window closes.
  messages.clear();
  EXPECT_TRUE(app->closeMainWindow());
  EXPECT_EQ(frame(), nullptr);
  EXPECT_EQ(boxesStartingWith(question), 3);
  int confirmations = 0;
  for (const msgbox::Message& m : messages.messages())
    confirmations += std::find(files.begin(), files.end(), m.text) != files.end();
  EXPECT_EQ(confirmations, 3);
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_NE(contents(files[i]).find("Changed" + std::to_string(i)), std::string::npos) << files[i];
}

TEST_F(WiredWindows, NoAtTheFrameCloseClosesWithoutAskingAgain) {
  start();
  frame()->show();
  const std::string file = writeSampleHoroscope(root, "Alpha");
  ASSERT_TRUE(frame()->OpenHoroscope(file, true));
  changeChart(0, "Changed");
  messages.clear();
  messages.queueAnswer(msgbox::Answer::no);
  EXPECT_TRUE(app->closeMainWindow());
  EXPECT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(contents(file).find("Changed"), std::string::npos);
}

// A script's changed text and a changed chart: both asked, Cancel on the
// chart keeps both windows, and the next close asks both again.
TEST_F(WiredWindows, AChangedScriptTextIsAskedWithTheChartsAndAskedAgainAfterACancel) {
  start();
  frame()->show();
  auto text = std::make_unique<TMemFTxt>(1000, 500);
  text->Append("Sun in Leo");
  display::TWInterpretationTexte* result =
      display::openInterpretationWindow("Result", &text, &app->holders.options, display::kMdiScriptResult);
  ASSERT_NE(result, nullptr);
  result->document()->setModified(true);
  ASSERT_TRUE(frame()->OpenHoroscope(writeSampleHoroscope(root, "Alpha"), false));
  changeChart(0, "Changed");
  const std::string textQuestion = "The text in the ";

  messages.clear();
  messages.queueAnswer(msgbox::Answer::no);      // the script's text
  messages.queueAnswer(msgbox::Answer::cancel);  // the chart
  EXPECT_FALSE(app->closeMainWindow());
  EXPECT_EQ(children().size(), 2);
  EXPECT_EQ(boxesStartingWith(textQuestion), 1);
  EXPECT_EQ(boxesStartingWith("Do you want to save horoscope: "), 1);

  messages.clear();
  messages.queueAnswer(msgbox::Answer::no);
  messages.queueAnswer(msgbox::Answer::no);
  EXPECT_TRUE(app->closeMainWindow());
  EXPECT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(boxesStartingWith(textQuestion), 1);
}

// The wheel tiled, a cascade of two charts, and a new chart while a wheel is
// maximised, kept under build/screenshots/ for a look.
TEST_F(WiredWindows, TiledCascadedAndMaximisedWheelsForALook) {
  const std::string a = writeSampleHoroscope(root, "Alpha");
  start({"korvanta", QString::fromStdString(a)});
  frame()->resize(1200, 850);
  frame()->show();
  QApplication::processEvents();
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  auto wheelOf = [](QMdiSubWindow* child) { return qobject_cast<display::TWAstroCarte*>(child->widget()); };
  auto expectWholeWheels = [&] {
    for (QMdiSubWindow* child : children()) {
      display::TWAstroCarte* wheel = wheelOf(child);
      if (!wheel || child->isMinimized()) continue;
      wheel->grab();
      ASSERT_NE(wheel->picture(), nullptr);
      EXPECT_EQ(wheel->picture()->size(), wheel->viewport()->size());
    }
  };

  frame()->EvCommand(10703);
  QApplication::processEvents();
  expectWholeWheels();
  EXPECT_TRUE(frame()->grab().save(folder + QStringLiteral("/windows-tiled.png")));

  ASSERT_TRUE(frame()->OpenHoroscope(writeSampleHoroscope(root, "Beta"), true));
  frame()->EvCommand(10701);
  QApplication::processEvents();
  expectWholeWheels();
  for (QMdiSubWindow* child : children()) EXPECT_GE(child->height(), frame()->client()->viewport()->height() / 2);
  EXPECT_TRUE(frame()->grab().save(folder + QStringLiteral("/windows-cascade.png")));

  children().at(1)->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(frame()->OpenHoroscope(writeSampleHoroscope(root, "Gamma"), true));
  QApplication::processEvents();
  QMdiSubWindow* newest = children().back();
  EXPECT_TRUE(newest->isMaximized());
  EXPECT_EQ(newest->geometry(), QRect(QPoint(0, 0), frame()->client()->viewport()->size()));
  expectWholeWheels();
  EXPECT_TRUE(frame()->grab().save(folder + QStringLiteral("/windows-maximised-new.png")));
}

}  // namespace
