#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>

#include <csignal>
#include <cstring>
#include <set>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "data/aspects.h"
#include "documents/displayedchart.h"
#include "documents/horoscopefile.h"
#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "display/balloon.h"
#include "display/chartwindow.h"
#include "display/chartwindowdialogs.h"
#include "display/mdichild.h"
#include "display/picture.h"
#include "display/printer.h"
#include "display/textwindowchart.h"
#include "display/textwindowservices.h"
#include "display/tests/wheeltestsupport.h"
#include "engine/ephemerisbinding.h"
#include "engine/hinduaspects.h"
#include "engine/tests/samevedicday.h"
#include "engine/tests/withlibrary.h"
#include "platform/filedialogs.h"
#include "platform/msgbox.h"
#include "platform/qt/events.h"
#include "platform/qt/tests/markuptexts.h"

using namespace display;
using wheeltest::handChart;
using wheeltest::place;

namespace {

// A chart window over displayed charts of an open-chart list, with boxes
// and file dialogs recorded.
class ChartWindowWorld {
 public:
  ChartWindowWorld() {
    wheeltest::app();
    setWheelTooSmallThresholds(QSize(100, 100));
    options = wheeltest::plainOptions();
    options->tooltips = 1;
    createOpenCharts(&openCharts);
  }
  ~ChartWindowWorld() {
    windows.clear();
    destroyOpenCharts(&openCharts);
    resetWheelTooSmallThresholds();
  }

  EnrCarteDuCielAffiche* addChart(const CarteduCiel& chart, int modified = 1) {
    auto made = std::make_unique<EnrCarteDuCielAffiche>();
    made->chart = chart;
    made->modified = modified;
    EnrCarteDuCielAffiche* raw = made.get();
    addOpenChart(&openCharts, made);
    return raw;
  }
  ChartWindowContext context() {
    ChartWindowContext c;
    c.openCharts = &openCharts;
    c.options = &options;
    c.stars = &stars;
    c.aspects = &aspects;
    c.hinduAspects = &hinduAspects;
    return c;
  }
  TWAstroCarte* window(EnrCarteDuCielAffiche* inside, EnrCarteDuCielAffiche* outside = nullptr,
                       QSize size = QSize(600, 400)) {
    windows.push_back(std::make_unique<TWAstroCarte>(nullptr, QString(), context(), inside, outside));
    TWAstroCarte* w = windows.back().get();
    w->resize(size);
    w->show();
    QCoreApplication::processEvents();
    w->grab();
    return w;
  }

  std::unique_ptr<Options> options;
  std::unique_ptr<mylist_star> stars;
  std::unique_ptr<MemTabAspects> aspects;
  std::unique_ptr<HinduAspectList> hinduAspects;
  OpenChartsHolder openCharts;
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter presenting{boxes};
  filedialogs::RecordingFileDialogs files;
  filedialogs::ScopedFileDialogs picking{files};
  std::vector<std::unique_ptr<TWAstroCarte>> windows;
};

class ChartWindow : public ::testing::Test, public ChartWindowWorld {};

void moveMouse(QWidget* target, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
}

void pressOn(QWidget* target, Qt::MouseButton button) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), button, button,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
}

const ObjetEcran* recordStartingWith(const TWAstroCarte* w, const char* text) {
  if (!w->hoverList()) return nullptr;
  for (const ObjetEcran& o : *w->hoverList())
    if (o.hintText.rfind(text, 0) == 0) return &o;
  return nullptr;
}

bool sendRefresh(QWidget* w, uint32_t mask, uint32_t bits) {
  korvanta::RefreshEvent e(mask, bits);
  return QCoreApplication::sendEvent(w, &e);
}

// --- Hover test and balloons -------------------------------------------

TEST(HoverMoves, StrictlyInsideStaggeredAndScrolled) {
  MemTabObjetEcran list(3);
  list[0].centreX = 100, list[0].centreY = 100, list[0].radius = 5;
  list[1].centreX = 100, list[1].centreY = 100, list[1].radius = 8;
  list[2].centreX = 500, list[2].centreY = 300, list[2].radius = 6;
  // Exactly at the radius: no balloon for the first.
  HoverMove m = wheelHoverMoves(list, QPoint(105, 100), QPoint(0, 0));
  ASSERT_EQ(m.open.size(), 1u);
  EXPECT_EQ(m.open[0].index, 1u);
  // Two under the pointer: the second 10 pixels right and down.
  m = wheelHoverMoves(list, QPoint(102, 101), QPoint(0, 0));
  ASSERT_EQ(m.open.size(), 2u);
  EXPECT_EQ(m.open[0].at, QPoint(100, 100));
  EXPECT_EQ(m.open[1].at, QPoint(110, 110));
  // A picture scrolled by (200, 100): the point drawn at (500, 300).
  m = wheelHoverMoves(list, QPoint(302, 201), QPoint(200, 100));
  ASSERT_EQ(m.open.size(), 1u);
  EXPECT_EQ(m.open[0].index, 2u);
  EXPECT_EQ(m.open[0].at, QPoint(300, 200));
  // Shown records are not opened again.
  list[2].shown = true;
  EXPECT_TRUE(wheelHoverMoves(list, QPoint(302, 201), QPoint(200, 100)).open.empty());
}

TEST(Balloon, StaysInsideItsParentOnTheRightAndBelow) {
  EXPECT_EQ(TWBulleTexte::placeInside(QPoint(392, 10), QSize(60, 20), QSize(400, 300)), QPoint(340, 10));
  EXPECT_EQ(TWBulleTexte::placeInside(QPoint(10, 290), QSize(60, 20), QSize(400, 300)), QPoint(10, 280));
  // Taller than its parent: a negative top, not clamped.
  EXPECT_EQ(TWBulleTexte::placeInside(QPoint(10, 10), QSize(60, 400), QSize(400, 300)).y(), -100);
  wheeltest::app();
  QWidget parent;
  parent.resize(400, 300);
  ObjetEcran record;
  record.hintText = "Sun  10d00'00.00\" Aries";
  auto* b = new TWBulleTexte(&parent, 395, 50, &record, 0x80FFFF, 0, "Arial", 8);
  EXPECT_EQ(b->geometry().right() + 1, 400);
  EXPECT_EQ(b->text(), QString::fromLatin1(record.hintText.c_str()));
  // Right clicks toggle the pin; a left click pins a shown record, and
  // closes (hides) the balloon of a record that is not shown.
  pressOn(b, Qt::RightButton);
  EXPECT_TRUE(record.pinned);
  pressOn(b, Qt::RightButton);
  EXPECT_FALSE(record.pinned);
  record.shown = true;
  pressOn(b, Qt::LeftButton);
  EXPECT_TRUE(record.pinned);
  // Dragging by 15 pixels to the right moves it by exactly that.
  const QRect before = b->geometry();
  QMouseEvent drag(QEvent::MouseMove, QPointF(17, 2), b->mapToGlobal(QPointF(17, 2)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(b, &drag);
  EXPECT_EQ(b->geometry(), before.translated(15, 0));
  record.shown = false;
  b->show();
  pressOn(b, Qt::LeftButton);
  EXPECT_TRUE(b->isHidden());
  b->setRecord(nullptr);
}

// The up-down's arrows write the count stepped from what the field reads;
// on a text that is no count they say why with the box of "Mo&ve" and leave
// it as typed; the chart never moves.
TEST_F(ChartWindow, TheArrowsStepTheCountOrRefuseItAsTyped) {
  EnrCarteDuCielAffiche* chart = addChart(handChart(), 0);
  window(chart)->command(CM_MOVING_DIALOG);
  const DlgTransits* d = windows.back()->movingDialog();
  QLineEdit* days = d->findChild<QLineEdit*>("2418");
  const QList<QToolButton*> arrows = d->findChild<QWidget*>("2417")->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
  QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
  const struct {
    const char* typed;
    QToolButton* arrow;
    const char* shown;
    bool refused;
  } cases[] = {{"2H", up, "3H", false},            {"30 min", up, "31 min", false},
               {"3M", up, "4M", false},            {"1.5", up, "2.5", false},
               {"99999", up, "16383", false},      {"16383", up, "-16383", false},
               {"2 jours", down, "1 jours", false}, {"abc", up, "abc", true},
               {"2 semaines", down, "2 semaines", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    boxes.clear();
    days->setText(QString::fromLatin1(k.typed));
    k.arrow->click();
    EXPECT_EQ(days->text().toStdString(), k.shown);
    if (k.refused) {
      ASSERT_EQ(boxes.messages().size(), 1u);
      EXPECT_EQ(boxes.messages()[0].text, kDayCountRefusal);
    } else {
      EXPECT_TRUE(boxes.messages().empty());
    }
  }
  EXPECT_EQ(chart->modified, 0);
}

TEST_F(ChartWindow, EnterMovesOnlyFromTheDayCount) {
  CarteduCiel c = handChart();
  EnrCarteDuCielAffiche* chart = addChart(c, 0);
  TWAstroCarte* w = window(chart);
  w->command(CM_MOVING_DIALOG);
  DlgTransits* d = w->movingDialog();
  QLineEdit* days = d->findChild<QLineEdit*>("2418");
  days->setText("2");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  d->findChild<QPushButton*>("2402")->setFocus();
  QCoreApplication::sendEvent(d, &enter);
  EXPECT_EQ(chart->modified, 0);
  const long double before = chart->chart.birthdatehourut.jdUT();
  QApplication::setActiveWindow(d);
  days->setFocus();
  if (!days->hasFocus()) GTEST_SKIP() << "no keyboard focus offscreen";
  QCoreApplication::sendEvent(days, &enter);
  QCoreApplication::processEvents();  // the move runs once the key is handled
  EXPECT_NEAR(static_cast<double>(chart->chart.birthdatehourut.jdUT() - before), 2.0, 1e-9);
  EXPECT_EQ(chart->modified, 1);

  // A count that is refused: its box comes once the key is handled, never
  // while the key is still on its way (the box would take that key's Enter
  // for its own and the count would be refused again), and the repeats of
  // an Enter held down move and refuse nothing.
  days->setText("abc");
  struct DuringTheKey final : msgbox::Presenter {
    bool keyOnItsWay = false;
    std::vector<bool> shownOnTheWay;
    msgbox::Answer present(const msgbox::Message&) override {
      shownOnTheWay.push_back(keyOnItsWay);
      return msgbox::Answer::ok;
    }
  } presenter;
  msgbox::ScopedPresenter scope(presenter);
  presenter.keyOnItsWay = true;
  QCoreApplication::sendEvent(days, &enter);
  presenter.keyOnItsWay = false;
  QCoreApplication::processEvents();
  ASSERT_EQ(presenter.shownOnTheWay.size(), 1u);
  EXPECT_FALSE(presenter.shownOnTheWay[0]);
  const long double moved = chart->chart.birthdatehourut.jdUT();
  QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  for (int i = 0; i < 3; ++i) QCoreApplication::sendEvent(days, &repeated);
  QCoreApplication::processEvents();
  EXPECT_EQ(presenter.shownOnTheWay.size(), 1u);
  EXPECT_EQ(chart->chart.birthdatehourut.jdUT(), moved);
}

TEST(HoverRecords, MoveTheirBalloonAndCloseItOnce) {
  wheeltest::app();
  QWidget parent;
  MemTabObjetEcran list(1);
  list[0].hintText = "x";
  list[0].shown = true;
  list[0].balloon = new TWBulleTexte(&parent, 0, 0, &list[0], 0x80FFFF, 0, "Arial", 8);
  QPointer<TWBulleTexte> balloon = list[0].balloon.data();
  ObjetEcran moved(std::move(list[0]));
  EXPECT_FALSE(list[0].balloon);
  EXPECT_EQ(moved.balloon.data(), balloon.data());
  EXPECT_EQ(balloon->record(), &moved);
  list.clear();  // the moved-from record closes nothing
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(balloon);
  moved.closeBalloon();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(balloon);
}

TEST_F(ChartWindow, MouseOverAGlyphOpensItsBalloonUntilItLeaves) {
  CarteduCiel c = handChart();
  place(c, SUN, 10);
  place(c, MOON, 200);
  TWAstroCarte* w = window(addChart(c));
  const ObjetEcran* sun = recordStartingWith(w, "Sun");
  ASSERT_NE(sun, nullptr);
  moveMouse(w->viewport(), QPoint(sun->centreX, sun->centreY));
  ASSERT_TRUE(sun->balloon);
  EXPECT_TRUE(sun->shown);
  EXPECT_EQ(sun->balloon->text().left(3), QString("Sun"));
  EXPECT_EQ(sun->balloon->parentWidget(), w->viewport());
  // Far away the balloon closes.
  moveMouse(w->viewport(), QPoint(2, 2));
  EXPECT_FALSE(sun->balloon);
  EXPECT_FALSE(sun->shown);
}

TEST_F(ChartWindow, PinnedBalloonSurvivesLeavingAndClosesOnRedraw) {
  CarteduCiel c = handChart();
  place(c, SUN, 10);
  TWAstroCarte* w = window(addChart(c));
  const ObjetEcran* sun = recordStartingWith(w, "Sun");
  ASSERT_NE(sun, nullptr);
  moveMouse(w->viewport(), QPoint(sun->centreX, sun->centreY));
  ASSERT_TRUE(sun->balloon);
  QPointer<TWBulleTexte> balloon = sun->balloon.data();
  pressOn(balloon, Qt::LeftButton);
  EXPECT_TRUE(sun->pinned);
  moveMouse(w->viewport(), QPoint(2, 2));
  EXPECT_TRUE(sun->balloon);
  sendRefresh(w, korvanta::kRefreshChartPicture, 4);
  w->grab();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(balloon);
}

TEST_F(ChartWindow, TooltipsOffDropTheHoverList) {
  CarteduCiel c = handChart();
  place(c, SUN, 10);
  TWAstroCarte* w = window(addChart(c));
  ASSERT_NE(w->hoverList(), nullptr);
  options->tooltips = 0;
  moveMouse(w->viewport(), QPoint(5, 5));
  EXPECT_EQ(w->hoverList(), nullptr);
}

// --- Picture cache, zoom and refresh ------------------------------------

TEST_F(ChartWindow, ZoomedPictureIsCopiedFromItsScrolledPart) {
  EXPECT_EQ(zoomedScrollOffset(QSize(400, 300), 4, 29, 0), QPoint(1200, 0));
  EXPECT_EQ(zoomedScrollOffset(QSize(400, 300), 4, 0, 39), QPoint(0, 900));
  EXPECT_EQ(zoomedScrollOffset(QSize(400, 300), 1, 29, 39), QPoint(0, 0));
  CarteduCiel c = handChart();
  TWAstroCarte* w = window(addChart(c));
  EXPECT_EQ(w->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  w->command(CM_ZOOM4);
  EXPECT_EQ(w->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w->horizontalScrollBar()->maximum(), 29);
  EXPECT_EQ(w->verticalScrollBar()->maximum(), 39);
  QCoreApplication::processEvents();
  w->horizontalScrollBar()->setValue(29);
  w->grab();
  const QSize client = w->viewport()->size();
  ASSERT_NE(w->picture(), nullptr);
  EXPECT_EQ(w->picture()->width(), 4 * client.width());
  EXPECT_EQ(w->scrollOffset().x(), zoomedScrollOffset(client, 4, 29, 0).x());
  EXPECT_TRUE(w->commandState(CM_ZOOM4).checked);
  w->command(CM_ZOOM1);
  EXPECT_EQ(w->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The data panel's text grows with the zoom as the wheel does: at zoom 2 the
// panel's lines reach twice as far down the picture as unzoomed.
TEST_F(ChartWindow, AZoomedPictureScalesItsDataPanel) {
  options->informationRight = 1;
  options->drawingBackgroundColour = 0xFFFFFF;
  CarteduCiel c = handChart();
  std::strcpy(c.birthplace.city, "Paris");
  TWAstroCarte* w = window(addChart(c, 0), nullptr, QSize(700, 400));
  // The lowest row with ink beside the wheel (a square as high as the picture).
  auto panelBottom = [](const QImage* picture) {
    const QImage rgb = picture->convertToFormat(QImage::Format_RGB32);
    int bottom = -1;
    for (int y = 0; y < rgb.height(); ++y)
      for (int x = rgb.height(); x < rgb.width(); ++x)
        if ((rgb.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) bottom = y;
    return bottom;
  };
  ASSERT_NE(w->picture(), nullptr);
  const int unzoomed = panelBottom(w->picture());
  w->command(CM_ZOOM2);
  QCoreApplication::processEvents();
  w->grab();
  ASSERT_NE(w->picture(), nullptr);
  const int zoomed = panelBottom(w->picture());
  ASSERT_GT(unzoomed, 20);
  // Fonts round their line heights: about twice, not exactly.
  EXPECT_GT(static_cast<double>(zoomed) / unzoomed, 1.6) << unzoomed << " then " << zoomed;
  EXPECT_LT(static_cast<double>(zoomed) / unzoomed, 2.4) << unzoomed << " then " << zoomed;
}

// A wheel in a child frame of an MDI area, resized there (as a tile, a
// cascade or the user's drag does), shows the whole wheel of its new size at
// once: the picture a window made at that size shows, with no band of the
// old picture's background beside it.
TEST_F(ChartWindow, ResizedOrTiledWindowDrawsTheWholeWheelOfItsNewSize) {
  EnrCarteDuCielAffiche* chart = addChart(handChart());
  QMdiArea area;
  area.resize(1000, 900);
  area.show();
  auto open = [&] {
    auto* wheel = new TWAstroCarte(nullptr, QString(), context(), chart, nullptr);
    QMdiSubWindow* child = area.addSubWindow(wheel);
    child->show();
    return wheel;
  };
  auto resizeWheel = [&](TWAstroCarte* wheel, QSize size) {
    QWidget* child = wheel->parentWidget();
    child->resize(child->size() - wheel->size() + size);
    QCoreApplication::processEvents();
  };
  auto expectWholeWheel = [&](TWAstroCarte* wheel) {
    // The screen shows what the window draws now, not an older picture.
    const auto [screen, shown] = wheeltest::shownOnScreen(wheel);
    EXPECT_TRUE(screen == shown) << "on screen " << wheel->width() << " x " << wheel->height();
    ASSERT_EQ(shown.size(), wheel->size());
    ASSERT_NE(wheel->picture(), nullptr);
    EXPECT_EQ(wheel->picture()->size(), wheel->viewport()->size());
    const QImage made =
        window(chart, nullptr, wheel->size())->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shown == made) << wheel->width() << " x " << wheel->height();
  };
  TWAstroCarte* first = open();
  first->parentWidget()->move(20, 20);
  resizeWheel(first, QSize(400, 300));
  first->grab();
  ASSERT_EQ(first->picture()->size(), QSize(400, 300));
  resizeWheel(first, QSize(900, 800));
  EXPECT_EQ(first->size(), QSize(900, 800));
  expectWholeWheel(first);

  first->parentWidget()->showMaximized();
  QCoreApplication::processEvents();
  expectWholeWheel(first);
  first->parentWidget()->showNormal();
  QCoreApplication::processEvents();
  expectWholeWheel(first);
  area.hide();
  resizeWheel(first, QSize(700, 500));
  area.show();
  QCoreApplication::processEvents();
  expectWholeWheel(first);
  TWAstroCarte* second = open();
  resizeWheel(second, QSize(400, 300));
  second->grab();
  area.tileSubWindows();
  QCoreApplication::processEvents();
  for (TWAstroCarte* wheel : {first, second}) {
    EXPECT_NE(wheel->size(), QSize(400, 300));
    expectWholeWheel(wheel);
  }
}

TEST_F(ChartWindow, OnlyAChartPictureRefreshRedraws) {
  CarteduCiel c = handChart();
  TWAstroCarte* w = window(addChart(c));
  const int drawn = w->pictureDrawings();
  sendRefresh(w, 7, 1);
  w->grab();
  EXPECT_EQ(w->pictureDrawings(), drawn);
  EXPECT_NE(w->picture(), nullptr);
  sendRefresh(w, 8, 0);
  w->grab();
  EXPECT_EQ(w->pictureDrawings(), drawn + 1);
  // Zoom 1 again still draws anew.
  w->command(CM_ZOOM1);
  w->grab();
  EXPECT_EQ(w->pictureDrawings(), drawn + 2);
}

TEST_F(ChartWindow, CancelAfterATestBringsBackTheWindowsChoice) {
  CarteduCiel c = handChart();
  TWAstroCarte* w = window(addChart(c));
  ASSERT_EQ(w->settings().infosRight, 1);
  w->command(CM_INFOS_RIGHT);
  EXPECT_EQ(w->settings().infosRight, 0);
  EXPECT_EQ(w->confirmedSettings().infosRight, 0);
  sendRefresh(w, 24, 8);  // "Test": the options' values
  EXPECT_EQ(w->settings().infosRight, 1);
  sendRefresh(w, 24, 0x10);  // Cancel after the test
  EXPECT_EQ(w->settings().infosRight, 0);
}

QImage noPicture(QSize) { return QImage(); }

TEST_F(ChartWindow, PictureThatCannotBeMadeIsReportedOnceAndDrawnStraight) {
  CarteduCiel c = handChart();
  TWAstroCarte* w = window(addChart(c));
  QCoreApplication::processEvents();
  boxes.clear();
  const auto previous = TWAstroCarte::setPictureMaker(noPicture);
  sendRefresh(w, 8, 4);
  const QImage first = w->grab().toImage();
  w->grab();
  w->grab();
  QCoreApplication::processEvents();
  TWAstroCarte::setPictureMaker(previous);
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0].text, "Cannot create bitmap with the wanted size.");
  EXPECT_EQ(boxes.messages()[0].caption, "Error");
  // The wheel is on the window all the same.
  int ink = 0;
  for (int y = 0; y < first.height(); y += 3)
    for (int x = 0; x < first.width(); x += 3) ink += (first.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(ink, 50);
}

TEST_F(ChartWindow, ZoomedPictureThatCannotBeMadeFallsBackToOne) {
  CarteduCiel c = handChart();
  TWAstroCarte* w = window(addChart(c));
  w->command(CM_ZOOM3);
  QCoreApplication::processEvents();
  boxes.clear();
  const auto previous = TWAstroCarte::setPictureMaker(noPicture);
  sendRefresh(w, 8, 4);  // paints at once: the zoomed picture fails
  TWAstroCarte::setPictureMaker(previous);
  QCoreApplication::processEvents();
  w->grab();
  EXPECT_EQ(w->zoomFactor(), 1.0f);
  EXPECT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(w->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  ASSERT_NE(w->picture(), nullptr);
  EXPECT_EQ(w->picture()->size(), w->viewport()->size());
}

// --- Menu, caption and flags -------------------------------------------

TEST_F(ChartWindow, MenuWithOnlyAnInsideChart) {
  CarteduCiel c = handChart();
  TWAstroCarte* w = window(addChart(c));
  EXPECT_EQ(w->caption(), QString(" - Last*"));
  QMenu* menu = w->contextMenu();
  emit menu->aboutToShow();
  auto action = [&](int id) { return menu->findChild<QAction*>(QString::number(id)); };
  ASSERT_NE(action(363), nullptr);
  EXPECT_FALSE(action(363)->isEnabled());
  EXPECT_FALSE(action(393)->isEnabled());
  EXPECT_FALSE(action(394)->isEnabled());
  EXPECT_TRUE(action(392)->isEnabled());
  EXPECT_TRUE(action(399)->isChecked());
  EXPECT_EQ(action(389)->text(), QString("Show &moving dialog"));
  w->command(CM_MOVING_DIALOG);
  emit menu->aboutToShow();
  EXPECT_EQ(action(389)->text(), QString("Hide &moving dialog"));
  w->command(CM_MOVING_DIALOG);
  EXPECT_FALSE(w->movingDialog()->isVisible());
  EXPECT_NE(w->movingDialog(), nullptr);  // kept for the next use
  // Aspect modes are radio-like.
  w->command(381);
  emit menu->aboutToShow();
  EXPECT_TRUE(action(381)->isChecked());
  EXPECT_FALSE(action(380)->isChecked());
  EXPECT_EQ(w->settings().occidentalAspectMode, 0u);

  korvanta::ModifiedFlagsEvent flags;
  QCoreApplication::sendEvent(w, &flags);
  EXPECT_TRUE(flags.answered);
  EXPECT_EQ(flags.flags, std::vector<int32_t>{1});
}

TEST_F(ChartWindow, SuperposeDefaultsKeepHousesAndClearNodesAndFortune) {
  ChartDisplaySettings s;
  s.houseBits = 2;
  s.showSigns = 1;
  const ChartDisplaySettings d = superposeDefaults(s);
  EXPECT_EQ(d.showSigns, 0);
  EXPECT_EQ(d.showGraduations, 1);
  EXPECT_EQ(d.occidentalAspectMode, 24u);
  EXPECT_EQ(d.houseBits, 2u);
  EXPECT_EQ(d.insidePlanetSet & (1u << 9 | 1u << 14), 0u);
  EXPECT_EQ(d.insidePlanetSet & 1u, 1u);
}

// --- Superposition ------------------------------------------------------

TEST_F(ChartWindow, SuperposeWarnsOfADifferentZeroYearAndEphemeris) {
  // The JPL file is compared only between two charts computed from one: a
  // chart made at another accuracy keeps the path of the options, unused.
  struct Case {
    long double zeroShift;
    int accuracy;
    const char* path;
    int otherAccuracy;
    const char* otherPath;
    bool zeroWarning, ephemerisWarning;
  };
  const Case cases[] = {{0.05L, EPHEMERIS_HIGH, "/a/de405.bin", EPHEMERIS_HIGH, "/a/de405.bin", false, false},
                        {0.2L, EPHEMERIS_HIGH, "/a/de405.bin", EPHEMERIS_HIGH, "/a/de405.bin", true, false},
                        {0, EPHEMERIS_HIGH, "/a/de405.bin", EPHEMERIS_HIGH, "/b/de405.bin", false, false},
                        {0, EPHEMERIS_HIGH, "C:\\jpl\\de405.bin", EPHEMERIS_HIGH, "/b/de405.bin", false, false},
                        {0, EPHEMERIS_HIGH, "/a/de405.bin", EPHEMERIS_HIGH, "/a/de406.bin", false, true},
                        {0, EPHEMERIS_MEDIUM, "/a/de405.bin", EPHEMERIS_MEDIUM, "", false, false},
                        {0, EPHEMERIS_MEDIUM, "/a/de405.bin", EPHEMERIS_MEDIUM, "/a/de406.bin", false, false},
                        {0, EPHEMERIS_MEDIUM, "", EPHEMERIS_LOW, "", false, true},
                        {0, EPHEMERIS_HIGH, "/a/de405.bin", EPHEMERIS_MEDIUM, "/a/de405.bin", false, true}};
  for (const Case& k : cases) {
    CarteduCiel in = handChart();
    in.fmaccuracy = static_cast<signed char>(k.accuracy);
    std::strcpy(in.fmpath2binary, k.path);
    TWAstroCarte* w = window(addChart(in));
    auto other = std::make_unique<EnrCarteDuCielAffiche>();
    other->chart = handChart();
    other->chart.zerodate = in.zerodate + k.zeroShift;
    other->chart.fmaccuracy = static_cast<signed char>(k.otherAccuracy);
    std::strcpy(other->chart.fmpath2binary, k.otherPath);
    boxes.clear();
    EnrCarteDuCielAffiche* raw = other.get();
    ASSERT_TRUE(w->Superpose(std::move(other)));
    EXPECT_EQ(w->outsideChart(), raw);
    EXPECT_EQ(raw->CountWindows(), 1);
    EXPECT_NE(openCharts->indexOf(raw), -1);
    bool zero = false, ephemeris = false;
    for (const auto& m : boxes.messages()) {
      zero = zero || m.text.find("Precessional zero year") != std::string::npos;
      ephemeris = ephemeris || m.text.find("ephemeris accuracy") != std::string::npos;
    }
    EXPECT_EQ(zero, k.zeroWarning) << static_cast<double>(k.zeroShift);
    EXPECT_EQ(ephemeris, k.ephemerisWarning) << k.accuracy << " " << k.path << " / " << k.otherAccuracy << " "
                                             << k.otherPath;
  }
}

TEST_F(ChartWindow, PermuteHideAndClosingHandTheChartsBack) {
  CarteduCiel in = handChart(), out = handChart();
  std::strcpy(out.person.lastname, "Other");
  EnrCarteDuCielAffiche* a = addChart(in, 0);
  EnrCarteDuCielAffiche* b = addChart(out, 0);
  TWAstroCarte* w = window(a, b);
  w->command(CM_PERMUTE);
  EXPECT_EQ(w->insideChart(), b);
  EXPECT_EQ(w->outsideChart(), a);
  w->command(CM_HIDE_OUTSIDE);
  EXPECT_EQ(w->outsideChart(), nullptr);
  EXPECT_EQ(openCharts->indexOf(a), -1);  // no view left: deleted
  EXPECT_EQ(openCharts->count(), 1);
  w->command(CM_PERMUTE);  // one chart: nothing
  EXPECT_EQ(w->insideChart(), b);
  windows.clear();
  EXPECT_EQ(openCharts->count(), 0);
}

TEST_F(ChartWindow, CancelOnTheOutsideChartKeepsTheWindowOnBoth) {
  CarteduCiel in = handChart(), out = handChart();
  std::strcpy(out.person.lastname, "Other");
  EnrCarteDuCielAffiche* a = addChart(in, 1);
  EnrCarteDuCielAffiche* b = addChart(out, 1);
  TWAstroCarte* w = window(a, b);
  boxes.queueAnswer(msgbox::Answer::no);      // the inside chart: not saved
  boxes.queueAnswer(msgbox::Answer::cancel);  // the outside chart: cancel
  EXPECT_FALSE(w->CanClose());
  EXPECT_EQ(a->CountWindows(), 1);
  EXPECT_EQ(b->CountWindows(), 1);
  ASSERT_EQ(boxes.messages().size(), 2u);
  EXPECT_EQ(boxes.messages()[0].text.rfind("Do you want to save horoscope: ", 0), 0u);
}

TEST_F(ChartWindow, FailedOrCancelledSaveIsReportedOnce) {
  CarteduCiel in = handChart(), out = handChart();
  TWAstroCarte* w = window(addChart(in, 1), addChart(out, 1));
  boxes.clear();
  files.queueCancelled();
  files.queueCancelled();
  korvanta::SaveEvent save(false);
  QCoreApplication::sendEvent(w, &save);
  EXPECT_TRUE(save.handled);
  EXPECT_FALSE(save.result);
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0].text, "Error while saving file or canceled operation.");
  EXPECT_EQ(boxes.messages()[0].caption, "Error");
}

// A chart whose moment is not valid cannot be read back: neither Save nor
// Save As writes it, and the one box says why.
TEST_F(ChartWindow, AChartWithoutAValidMomentIsNeverWritten) {
  printertest::TempFolder folder;
  const std::string good = folder.path("durand.xml");
  std::ofstream(good) << "the good file";
  CarteduCiel c = handChart();
  EnrCarteDuCielAffiche* chart = addChart(c, 1);
  std::strcpy(chart->filePath, good.c_str());
  TWAstroCarte* w = window(chart);
  chart->chart.birthdatehourut = mydatehour();
  for (const bool saveAs : {false, true}) {
    boxes.clear();
    files.clear();
    files.queueChosen({folder.path("other.xml")});
    korvanta::SaveEvent save(saveAs);
    QCoreApplication::sendEvent(w, &save);
    EXPECT_FALSE(save.result) << saveAs;
    EXPECT_TRUE(files.requests().empty()) << "no dialog: " << saveAs;
    ASSERT_EQ(boxes.messages().size(), 1u) << saveAs;
    EXPECT_EQ(boxes.messages()[0].text, good + "\nNot a valid date.");
    EXPECT_EQ(boxes.messages()[0].caption, "Error");
    std::ifstream in(good);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the good file") << saveAs;
    EXPECT_FALSE(std::filesystem::exists(folder.path("other.xml"))) << saveAs;
    EXPECT_EQ(chart->modified, 1);
  }
}

// The two charts of a window from one file (a horoscope superposed with
// itself), both moved: one Save writes the inside chart there and never the
// outside one over it; the outside chart gets a name of its own, or stays
// modified with a box that says why.
TEST_F(ChartWindow, TwoChartsOfOneFileAreNeverWrittenOverEachOther) {
  auto lastNameIn = [](const std::string& path) {
    std::ifstream in(path);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const size_t from = text.find("<lastname>"), to = text.find("</lastname>");
    return from == std::string::npos || to == std::string::npos ? std::string("?") : text.substr(from + 10, to - from - 10);
  };
  struct Case {
    const char* chosen;  // the outside chart's name in its save dialog ("": cancelled)
    bool outsideWritten;
  };
  for (const Case k : {Case{"other.xml", true}, Case{"anna.xml", false}, Case{"link.xml", false}, Case{"", false}}) {
    SCOPED_TRACE(k.chosen);
    printertest::TempFolder folder;
    const std::string anna = folder.path("anna.xml");
    std::ofstream(anna) << "anna";
    std::filesystem::create_symlink(anna, folder.path("link.xml"));
    CarteduCiel in = handChart(), out = handChart();
    std::strcpy(in.person.lastname, "Inside");
    std::strcpy(out.person.lastname, "Outside");
    EnrCarteDuCielAffiche* a = addChart(in, 1);
    EnrCarteDuCielAffiche* b = addChart(out, 1);
    std::strcpy(a->filePath, anna.c_str());
    std::strcpy(b->filePath, anna.c_str());
    TWAstroCarte* w = window(a, b);
    boxes.clear();
    files.clear();
    boxes.queueAnswer(msgbox::Answer::yes);  // write the inside chart over anna.xml
    if (*k.chosen)
      files.queueChosen({folder.path(k.chosen)});
    else
      files.queueCancelled();
    korvanta::SaveEvent save(false);
    QCoreApplication::sendEvent(w, &save);
    EXPECT_EQ(save.result, k.outsideWritten);

    EXPECT_EQ(lastNameIn(anna), "Inside");
    EXPECT_EQ(a->modified, 0);
    EXPECT_EQ(b->modified, k.outsideWritten ? 0 : 1);
    ASSERT_EQ(files.requests().size(), 1u);  // the outside chart's dialog
    ASSERT_GE(boxes.messages().size(), 2u);
    EXPECT_EQ(boxes.messages()[1].text,
              anna + "\nThis file holds the other horoscope of the window. Choose another name for this one.");
    if (k.outsideWritten) {
      EXPECT_EQ(lastNameIn(folder.path("other.xml")), "Outside");
      EXPECT_EQ(std::string(b->filePath), folder.path("other.xml"));
    } else if (*k.chosen) {
      ASSERT_EQ(boxes.messages().size(), 3u);
      EXPECT_EQ(boxes.messages()[2].text,
                folder.path(k.chosen) + "\nThis file holds the other horoscope of the window.");
      EXPECT_EQ(boxes.messages()[2].caption, "Cannot create file!");
      EXPECT_EQ(std::string(b->filePath), anna);
    }

    // Closing asks again for the outside chart, and again never writes it there.
    if (!k.outsideWritten) {
      boxes.clear();
      files.clear();
      boxes.queueAnswer(msgbox::Answer::yes);  // save the outside chart?
      files.queueChosen({anna});
      EXPECT_FALSE(w->CanClose());
      EXPECT_EQ(lastNameIn(anna), "Inside");
      EXPECT_EQ(b->modified, 1);
      b->modified = 0;  // let the window go
    }
  }
}

// A write that fails (here a file-size limit: the disk is full for the
// writer) shows one box with the path and the system's reason, and leaves the
// old file as it was.
TEST_F(ChartWindow, AFailedSaveShowsOneBoxWithThePathAndTheReason) {
  printertest::TempFolder folder;
  const std::string old = folder.path("durand.xml");
  std::ofstream(old) << "old";
  TWAstroCarte* w = window(addChart(handChart(), 1));
  boxes.clear();
  files.queueChosen({old});
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  korvanta::SaveEvent save(true);
  QCoreApplication::sendEvent(w, &save);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousSignal);
  EXPECT_FALSE(save.result);
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0].text, old + "\n" + std::strerror(EFBIG));
  EXPECT_EQ(boxes.messages()[0].caption, "Cannot create file!");
  std::ifstream in(old);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.dir()), {}), 1) << "no temporary file left";
}

// The GIF of the wheel holds only colours of the picture itself (its PNG), with
// no dithering: the white background stays white everywhere, although the
// smoothed picture has more than 256 colours.
TEST_F(ChartWindow, TheGifOfTheWheelHasOnlyThePicturesColours) {
  options->smoothingMode = 4;
  options->informationRight = 1;
  CarteduCiel c = handChart();
  for (int body = SUN; body <= SATURN; ++body) place(c, body, 20.0L + 41 * body);
  TWAstroCarte* w = window(addChart(c), nullptr, QSize(700, 500));
  ASSERT_NE(w->picture(), nullptr);
  printertest::TempFolder folder;
  const QString png = QString::fromStdString(folder.path("wheel.png"));
  const QString gif = QString::fromStdString(folder.path("wheel.gif"));
  ASSERT_TRUE(writePictureFile(png, "image/png", 100, *w->picture()));
  ASSERT_TRUE(writePictureFile(gif, "image/gif", 100, *w->picture()));
  const QImage fromPng = QImage(png).convertToFormat(QImage::Format_RGB32);
  const QImage fromGif = QImage(gif).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(fromGif.size(), fromPng.size());
  std::set<QRgb> pngColours, gifColours;
  int whites = 0, whitesKept = 0;
  for (int y = 0; y < fromPng.height(); ++y) {
    for (int x = 0; x < fromPng.width(); ++x) {
      pngColours.insert(fromPng.pixel(x, y));
      gifColours.insert(fromGif.pixel(x, y));
      if (fromPng.pixel(x, y) == qRgb(255, 255, 255)) {
        ++whites;
        whitesKept += fromGif.pixel(x, y) == qRgb(255, 255, 255);
      }
    }
  }
  EXPECT_GT(pngColours.size(), 256u) << "a smoothed wheel";
  for (const QRgb colour : gifColours) EXPECT_TRUE(pngColours.count(colour)) << "the GIF adds " << std::hex << colour;
  EXPECT_GT(whites, 0);
  EXPECT_EQ(whitesKept, whites) << "white pixels turned to another colour";
}

TEST_F(ChartWindow, SuperposeWithAHoroscopeFile) {
  printertest::TempFolder folder;
  const std::string path = folder.path("other.xml");
  {
    EnrCarteDuCielAffiche other;
    fillSampleChart(other.chart);
    std::strcpy(other.chart.person.lastname, "FromFile");
    files.queueChosen({path});
    ASSERT_TRUE(other.Save(nullptr, options.get(), true, false));
  }
  TWAstroCarte* w = window(addChart(handChart()));
  files.queueCancelled();
  w->command(CM_SUPERPOSE_WITH);
  EXPECT_EQ(w->outsideChart(), nullptr);
  files.queueChosen({path});
  w->command(CM_SUPERPOSE_WITH);
  ASSERT_NE(w->outsideChart(), nullptr);
  EXPECT_STREQ(w->outsideChart()->chart.person.lastname, "FromFile");
  EXPECT_EQ(w->outsideChart()->modified, 0);
  EXPECT_EQ(w->settings().occidentalAspectMode, 24u);
  EXPECT_EQ(w->settings().showSigns, 0);
  EXPECT_EQ(w->caption(), QString::fromStdString(path) + " - Last*");
}

TEST_F(ChartWindow, InformationsShowBothCharts) {
  CarteduCiel in = handChart(), out = handChart();
  std::strcpy(out.person.lastname, "Other");
  out.birthdatehourut = in.birthdatehourut + 1.5L;
  TWAstroCarte* w = window(addChart(in), addChart(out));
  w->command(CM_INFORMATIONS);
  ASSERT_NE(w->informationsDialog(), nullptr);
  const QString text = w->informationsDialog()->text();
  EXPECT_TRUE(text.startsWith("Last "));
  EXPECT_TRUE(text.contains("(Inside)\nOther "));
  EXPECT_TRUE(text.contains("(Outside)\nDifference days=1.500000000\n"));
  EXPECT_EQ(informationsText(nullptr, &in).find("Difference"), std::string::npos);
}

// The charts' names show as they were typed in the wheel window's title and
// in the Informations box, whatever markup they seem to hold.
TEST_F(ChartWindow, TheChartsNamesShowAsTyped) {
  for (const std::string& text : markuptest::markupTexts()) {
    SCOPED_TRACE(text);
    CarteduCiel in = handChart(), out = handChart();
    std::snprintf(in.person.lastname, sizeof in.person.lastname, "%s", text.c_str());
    std::snprintf(out.person.firstname, sizeof out.person.firstname, "%s", text.c_str());
    TWAstroCarte* w = window(addChart(in), addChart(out));
    const QString shown = korvanta::fromAnsi(text);
    EXPECT_TRUE(markuptest::shownTitle(*w).contains(shown)) << markuptest::shownTitle(*w).toStdString();
    w->command(CM_INFORMATIONS);
    ASSERT_NE(w->informationsDialog(), nullptr);
    markuptest::expectLabelsPlain(*w->informationsDialog(), shown, "Informations");
    EXPECT_GE(w->informationsDialog()->text().count(shown), 2);
    w->informationsDialog()->close();
  }
}

TEST_F(ChartWindow, PlanetChooserChangesTheGlyphsDrawn) {
  options->bodyColours[SUN][0] = 0x0301C8;
  options->showStars = options->showSigns = options->showExaltations = options->showGraduations = 0;
  options->showMoonNakshatra = 0;
  options->houseDisplay = 0;
  options->occidentalAspectMode = 0;
  CarteduCiel c = handChart();
  place(c, SUN, 40);
  place(c, MOON, 250);
  TWAstroCarte* w = window(addChart(c));
  auto sunPixels = [&] {
    int n = 0;
    wheeltest::centroidAngle(*w->picture(), qRgb(0xC8, 0x01, 0x03), 0, 0, &n);
    return n;
  };
  ASSERT_NE(w->picture(), nullptr);
  EXPECT_GT(sunPixels(), 20);
  w->command(CM_PLANET_CHOOSER);
  DlgSelectionPlanetes* d = w->planetChooser();
  ASSERT_NE(d, nullptr);
  d->findChild<QTabBar*>("2651")->setCurrentIndex(1);  // "Inside"
  d->findChild<QCheckBox*>("2652")->setChecked(false);  // "&Sun"
  d->findChild<QPushButton*>("2666")->click();          // "Appl&y"
  w->grab();
  EXPECT_EQ(sunPixels(), 0);
  EXPECT_FALSE(w->settings().insidePlanetSet & 1u);
  EXPECT_TRUE(w->settings().insidePlanetSet & (1u << AS | 1u << MH));
  d->findChild<QPushButton*>("2665")->click();  // "&Init"
  w->grab();
  EXPECT_GT(sunPixels(), 20);
}

class RecordingOpener : public MdiChildOpener {
 public:
  QWidget* openChild(QWidget* client, const QString& title, int kind, int icon) override {
    kinds.push_back(kind);
    icons.push_back(icon);
    titles.push_back(title);
    frames.emplace_back(client);
    return client;
  }
  std::vector<int> kinds, icons;
  std::vector<QString> titles;
  std::vector<std::unique_ptr<QWidget>> frames;
};

TEST_F(ChartWindow, HoroscopePictureCommandOpensTheWheelInAChildFrame) {
  RecordingOpener opener;
  MdiChildOpener* previous = setMdiChildOpener(&opener);
  ChartPictureOpener previousPicture = setChartPictureOpener(nullptr);
  installChartWindowOpener();
  ASSERT_TRUE(hasChartPictureOpener());
  EnrCarteDuCielAffiche* chart = addChart(handChart());
  ChartPictureOpener installed = setChartPictureOpener(std::move(previousPicture));
  ASSERT_TRUE(installed(nullptr, context(), chart, nullptr, "Last*"));
  ASSERT_EQ(opener.kinds, std::vector<int>{kMdiChartWheel});
  EXPECT_EQ(opener.icons[0], 960);
  auto* wheel = qobject_cast<TWAstroCarte*>(opener.frames[0].get());
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->insideChart(), chart);
  EXPECT_EQ(chart->CountWindows(), 1);
  // Details about the inside chart: a calculations window beside it.
  wheel->command(CM_DETAILS_INSIDE);
  ASSERT_EQ(opener.kinds.size(), 2u);
  EXPECT_EQ(opener.kinds[1], kMdiChartListing);
  EXPECT_EQ(opener.icons[1], 960);
  EXPECT_NE(qobject_cast<TWAstroTexte*>(opener.frames[1].get()), nullptr);
  EXPECT_EQ(chart->CountWindows(), 2);
  opener.frames.pop_back();  // the details window goes first
  EXPECT_EQ(chart->CountWindows(), 1);
  opener.frames.pop_back();  // the wheel, the chart's last view, takes the chart with it
  EXPECT_EQ(openCharts->indexOf(chart), -1);
  setMdiChildOpener(previous);
  // Without an opener the details cannot be shown: "Run time error".
  EnrCarteDuCielAffiche* other = addChart(handChart());
  TWAstroCarte* w = window(other);
  boxes.clear();
  w->command(CM_DETAILS_INSIDE);
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0].text, "Run time error");
}

// Whichever window saves either chart of a superposition, that chart never
// goes into the file of the other one: the wheel's own Save, and File > Save
// in the calculations window of either chart ("Details about ... horoscope").
TEST_F(ChartWindow, EitherChartOfASuperpositionKeepsOutOfTheOthersFileFromAnyWindow) {
  const std::string ownName = "Choose another name for this one.";
  struct Case {
    const char* what;
    const char* insideFile;   // "" for a chart never saved
    const char* outsideFile;
    bool savesOutside;        // else the inside chart is saved
    bool fromDetails;         // the chart's calculations window, else the wheel
    bool saveAs;
    const char* chosen;       // the name picked in the save dialog: the other chart's file
    bool asksAnotherName;     // a first box says the chart's own file is the other one's
  };
  const Case cases[] = {
      {"outside chart moved, both from self.xml, saved from its details", "self.xml", "self.xml", true, true, false,
       "self.xml", true},
      {"unsaved outside chart named as the inside's file from its details", "self.xml", "", true, true, false,
       "self.xml", false},
      {"unsaved inside chart (Now) named as the outside's file from the wheel", "", "outer.xml", false, false, false,
       "outer.xml", false},
      {"inside chart saved as the outside's file from its details", "self.xml", "outer.xml", false, true, true,
       "outer.xml", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    printertest::TempFolder folder;
    for (const char* name : {"self.xml", "outer.xml"}) std::ofstream(folder.path(name)) << name;
    CarteduCiel in = handChart(), out = handChart();
    std::strcpy(in.person.lastname, "Inside");
    std::strcpy(out.person.lastname, "Outside");
    EnrCarteDuCielAffiche* a = addChart(in, k.savesOutside ? 0 : 1);
    EnrCarteDuCielAffiche* b = addChart(out, k.savesOutside ? 1 : 0);
    if (*k.insideFile) std::strcpy(a->filePath, folder.path(k.insideFile).c_str());
    if (*k.outsideFile) std::strcpy(b->filePath, folder.path(k.outsideFile).c_str());
    EnrCarteDuCielAffiche* saved = k.savesOutside ? b : a;
    const std::string savedFile = saved->filePath;
    TWAstroCarte* w = window(a, b);
    RecordingOpener opener;
    MdiChildOpener* previous = setMdiChildOpener(&opener);
    QWidget* saver = w;
    if (k.fromDetails) {
      w->command(k.savesOutside ? CM_DETAILS_OUTSIDE : CM_DETAILS_INSIDE);
      ASSERT_EQ(opener.frames.size(), 1u);
      saver = opener.frames[0].get();
      ASSERT_NE(qobject_cast<TWAstroTexte*>(saver), nullptr);
    }
    boxes.clear();
    files.clear();
    files.queueChosen({folder.path(k.chosen)});
    korvanta::SaveEvent save(k.saveAs);
    QCoreApplication::sendEvent(saver, &save);
    EXPECT_FALSE(save.result);

    for (const char* name : {"self.xml", "outer.xml"}) {
      std::ifstream kept(folder.path(name));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), name) << "written over";
    }
    EXPECT_EQ(saved->modified, 1);
    EXPECT_EQ(std::string(saved->filePath), savedFile);
    EXPECT_EQ(files.requests().size(), 1u);
    const std::string held = folder.path(k.chosen) + "\nThis file holds the other horoscope of the window.";
    ASSERT_EQ(boxes.messages().size(), k.asksAnotherName ? 2u : 1u);
    if (k.asksAnotherName) {
      EXPECT_EQ(boxes.messages()[0].text, savedFile + "\nThis file holds the other horoscope of the window. " + ownName);
    }
    EXPECT_EQ(boxes.messages().back().text, held);
    EXPECT_EQ(boxes.messages().back().caption, "Cannot create file!");
    opener.frames.clear();
    setMdiChildOpener(previous);
    a->modified = b->modified = 0;  // let the window go
  }
}

TEST_F(ChartWindow, HelpShowsTheWheelsTopic) {
  TWAstroCarte* w = window(addChart(handChart()));
  std::string file, topic;
  HelpCall previous = setHelpCall([&](QWidget*, const char* f, unsigned, const char* t) {
    file = f;
    topic = t;
    return 1;
  });
  w->command(CM_HELP);
  setHelpCall(std::move(previous));
  EXPECT_EQ(file, "Dorudud_ar.ade>default_dlg");
  EXPECT_EQ(topic, "html/dialogs/acarteciel.htm");
}

TEST_F(ChartWindow, PrintsItsWheelAndSavesItsPicture) {
  printertest::TempFolder folder;
  std::strcpy(options->horoscopeDirectory, folder.dir().c_str());
  CarteduCiel c = handChart();
  place(c, SUN, 10);
  TWAstroCarte* w = window(addChart(c));
  // Printing: one page through the application's printer.
  printertest::AcceptingPrintDialogs dialogs;
  PrintDialogs* previousDialogs = setPrintDialogs(&dialogs);
  TImprimante printer;
  printertest::printToPdf(printer, folder.path("korvanta.pdf"));
  printer.printer().setResolution(300);
  TImprimante* previousPrinter = applicationPrinterSlot();
  applicationPrinterSlot() = &printer;
  w->command(CM_PRINT);
  applicationPrinterSlot() = previousPrinter;
  setPrintDialogs(previousDialogs);
  EXPECT_EQ(dialogs.calls, 1);
  // The file is named after the chart, in the horoscope folder.
  EXPECT_FALSE(std::filesystem::exists(folder.path("korvanta.pdf")));
  EXPECT_EQ(printertest::pdfPageCount(folder.path("Last - wheel.pdf")), 1);
  const QString text = printertest::pdfText(folder.path("Last - wheel.pdf"));
  // The house labels are on the page.
  if (!text.isEmpty()) {
    EXPECT_TRUE(text.contains("MH") && text.contains("IC")) << text.toStdString();
  }
  // Printed as the screen draws it, labels included, inside the page's margins.
  const QImage page = printertest::pdfPage(folder.path("Last - wheel.pdf"), 300);
  const QRect ink = printertest::inkBounds(page), allowed = printertest::chartArea(printer.printer(), 300);
  EXPECT_TRUE(!ink.isEmpty() && allowed.contains(ink)) << ink.left() << "," << ink.top() << " " << ink.width() << "x"
                                                      << ink.height() << " not inside " << allowed.left() << ","
                                                      << allowed.top() << " " << allowed.width() << "x"
                                                      << allowed.height();
  // Without a printer the command does nothing.
  w->command(CM_PRINT);
  // "Convert to": the cached picture as a PNG file.
  files.queueChosen({folder.path("wheel.png")}, 4);
  w->command(CM_CONVERT_TO);
  QImage saved(QString::fromStdString(folder.path("wheel.png")));
  EXPECT_EQ(saved.size(), w->picture()->size());
  EXPECT_EQ(files.requests().back().initialDirectory, folder.dir().string()) << "starts in the horoscope folder";
}

// Without a printer, each print goes to a PDF file named after its chart in
// the horoscope folder; a file that exists is replaced only after the
// question, answered Yes.
TEST_F(ChartWindow, PrintsToAFileNamedAfterItsChartAndAsksBeforeReplacing) {
  printertest::TempFolder folder;
  std::strcpy(options->horoscopeDirectory, folder.dir().c_str());
  CarteduCiel first = handChart();
  place(first, SUN, 10);
  std::strcpy(first.person.firstname, "Marie");
  std::strcpy(first.person.lastname, "Durand");
  CarteduCiel second = handChart(40);
  place(second, MOON, 100);
  std::strcpy(second.person.firstname, "Jean");
  std::strcpy(second.person.lastname, "Dupont/Martin");
  TWAstroCarte* marie = window(addChart(first));
  TWAstroCarte* jean = window(addChart(second));

  printertest::AcceptingPrintDialogs dialogs;
  PrintDialogs* previousDialogs = setPrintDialogs(&dialogs);
  TImprimante printer;  // as without a printer: PDF into a file
  printertest::printToPdf(printer, folder.path("korvanta.pdf"));
  printer.printer().setResolution(72);
  TImprimante* previousPrinter = applicationPrinterSlot();
  applicationPrinterSlot() = &printer;
  const std::string marieFile = folder.path("Marie Durand - wheel.pdf");
  const std::string jeanFile = folder.path("Jean Dupont_Martin - wheel.pdf");
  marie->command(CM_PRINT);
  jean->command(CM_PRINT);
  EXPECT_EQ(printertest::pdfPageCount(marieFile), 1);
  EXPECT_EQ(printertest::pdfPageCount(jeanFile), 1);
  EXPECT_TRUE(boxes.messages().empty()) << "no question for new files";

  auto mark = [&](const std::string& file) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "earlier print";
  };
  auto content = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  mark(marieFile);
  boxes.queueAnswer(msgbox::Answer::no);
  marie->command(CM_PRINT);
  ASSERT_EQ(boxes.messages().size(), 1u);
  const msgbox::Message& question = boxes.messages()[0];
  EXPECT_EQ(question.buttons, msgbox::Buttons::yesNo);
  EXPECT_NE(question.text.find("Marie Durand - wheel.pdf already exists."), std::string::npos) << question.text;
  EXPECT_EQ(content(marieFile), "earlier print") << "No leaves the file as it was";

  boxes.queueAnswer(msgbox::Answer::yes);
  marie->command(CM_PRINT);
  EXPECT_EQ(boxes.messages().size(), 2u);
  EXPECT_EQ(printertest::pdfPageCount(marieFile), 1) << "Yes replaces it";
  EXPECT_EQ(printertest::pdfPageCount(jeanFile), 1) << "the other chart's file is untouched";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.dir()), {}), 2);
  applicationPrinterSlot() = previousPrinter;
  setPrintDialogs(previousDialogs);
}

// --- Dialog forms --------------------------------------------------------

// The whole count is read: a number, then at most one unit of those the
// page names, by its code or its word; any other text is no count, and
// "Mo&ve" moves by nothing.
TEST(MovingsForm, TypedCountsAndSteps) {
  struct Case {
    std::string text;
    std::optional<double> minutes;  // nothing: no count
  };
  const double month = 30.4375 * 1440, year = 525960;
  const Case cases[] = {
      // Every example of the page.
      {"90", 129600},       {"2H", 120},          {"30MN", 30},         {"1Y", 525960},
      {"3M", 3 * month},    {"1.5 d", 2160},      {"3 hours", 180},
      // The codes in either case, a sign, blanks around.
      {"2j", 2880},         {"30mn", 30},         {"-1Y", -525960},     {"+2 h", 120},
      {" 90 ", 129600},     {"1A", 525960},       {"10S", 10.0 / 60},   {"0", 0},
      // The words of the page's units, in English and French, in any case.
      {"30 min", 30},       {"1 minute", 1},      {"5 minutes", 5},     {"2MN", 2},
      {"1 hour", 60},       {"2 heures", 120},    {"1 Heure", 60},      {"3HOURS", 180},
      {"30 sec", 0.5},      {"1 second", 1.0 / 60}, {"90 seconds", 1.5},
      {"2 days", 2880},     {"1 day", 1440},      {"3 jours", 4320},    {"1 jour", 1440},
      {"1 month", month},   {"2 months", 2 * month}, {"3 mois", 3 * month},
      {"1 year", year},     {"2 years", 2 * year}, {"1 an", year},      {"2 ans", 2 * year},
      {"1 ann\xE9" "e", year}, {"2 ann\xE9" "es", 2 * year}, {"1 ANN\xC9" "E", year},
      // A unit the page does not name, a unit letter inside a word, more
      // than one unit, text after the unit.
      {"2 semaines", {}},   {"5 Dollars", {}},    {"5x", {}},           {"1 week", {}},
      {"2HH", {}},          {"2 H M", {}},        {"2H3", {}},          {"1Y junk", {}},
      {"1 mins", {}},       {"1 hr", {}},         {"1 annee", {}},      {"1 jours heures", {}},
      // No number, a sign or a blank inside it, an exponent, a comma.
      {"abc", {}},          {"", {}},             {"  ", {}},           {"M3", {}},
      {"Y", {}},            {"MN", {}},           {"- 1Y", {}},         {"--1Y", {}},
      {"1-2", {}},          {"1 5", {}},          {"1 5D", {}},         {"1e1", {}},
      {"1,5", {}},          {".5", {}},           {"1.", {}},           {std::string(400, '9') + "Y", {}},
      {std::string(10000, '1') + "x", {}},
  };
  MovingsForm form;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text.substr(0, 20));
    const std::optional<double> days = readDayCount(k.text);
    ASSERT_EQ(days.has_value(), k.minutes.has_value()) << days.value_or(0);
    form.dayCount = k.text;
    EXPECT_NEAR(form.step(2405)->minutes, k.minutes.value_or(0), 1e-6);
  }
  form.sidereal = true;
  EXPECT_NEAR(form.step(2414)->minutes, 59.836174, 1e-6);
  EXPECT_NEAR(form.step(2412)->minutes, 1436.068175, 1e-6);
  form.outside = true;
  const TimeShiftOrder init = *form.step(2404);
  EXPECT_TRUE(init.reset);
  EXPECT_TRUE(init.outside);
  EXPECT_FALSE(form.step(2401).has_value());
}

// The arrows step the number of the count the field's reader reads by one
// in the unit typed, the unit left as typed, within -16383 to 16383
// (wrapping at the ends, as the up-down does); a number beyond the range
// comes to its nearest end; an empty field starts from 0 days; a text that
// is no count is not stepped (once "2H" up gave 1.083333333, the count
// turned into days plus one day).
TEST(MovingsForm, ArrowsStepTheNumberInTheUnitTyped) {
  const struct {
    const char* text;
    int delta;
    std::optional<std::string> stepped;
  } cases[] = {
      {"90", 1, "91"},             {"2H", 1, "3H"},             {"30 min", 1, "31 min"},
      {"30 min", -1, "29 min"},    {"-1Y", 1, "0Y"},            {"-1Y", -1, "-2Y"},
      {"1.5 d", 1, "2.5 d"},       {"1.5 d", -1, "0.5 d"},      {"30MN", -1, "29MN"},
      {"3M", 1, "4M"},             {"1.5", 1, "2.5"},           {"2", -1, "1"},
      {"0", -1, "-1"},             {"-1", 1, "0"},              {"3 hours", 1, "4 hours"},
      {"2 jours", 1, "3 jours"},   {"1 ann\xE9" "e", 1, "2 ann\xE9" "e"}, {" 2H  ", 1, "3H"},
      {"+2 h", 1, "3 h"},          {"0.1 mn", -1, "-0.9 mn"},   {"10S", -1, "9S"},
      {"16383", 1, "-16383"},      {"-16383", -1, "16383"},     {"16382.5", 1, "-16383"},
      {"16383H", 1, "-16383H"},    {"99999", 1, "16383"},       {"99999", -1, "16383"},
      {"-99999 min", 1, "-16383 min"}, {"1000Y", -1, "999Y"},   {"", 1, "1"},
      {"  ", -1, "-1"},            {"abc", 1, {}},              {"2 semaines", -1, {}},
      {"1 5", 1, {}},              {"--1", 1, {}},              {"2HH", 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.delta > 0 ? " up" : " down"));
    MovingsForm form;
    form.dayCount = c.text;
    EXPECT_EQ(form.arrowStep(c.delta), c.stepped);
    // What the arrow writes, the field's reader reads.
    if (c.stepped) {
      EXPECT_TRUE(readDayCount(*c.stepped).has_value());
    }
  }
}

TEST(PlanetsForm, TabsStoreWhatTheyLeave) {
  uint32_t outside = 0xFFFFFFFF, inside = 0xFFFFFFFF, houses = 3;
  PlanetsForm form(&outside, &inside, &houses);
  form.showPlanetChecks();
  form.checks[0] = false;  // "&Sun" on the "Outside" tab
  form.selectTab(1);
  EXPECT_EQ(outside & 1u, 0u);
  EXPECT_TRUE(form.checks[0]);  // the inside set still has the Sun
  form.checks[0] = false;
  form.storePlanetChecks();
  EXPECT_EQ(inside & 1u, 0u);
  EXPECT_EQ(inside & 0x180u, 0x180u);  // AS and MH stay
  form.init();
  EXPECT_EQ(inside, 0xFFFFFFFFu);
  EXPECT_EQ(outside, 0xFFFFFFFFu);
}

// --- With the medium-accuracy library ------------------------------------

class ChartWindowWithMedeph : public WithLibrary<EPHEMERIS_MEDIUM>, public ChartWindowWorld {
 protected:
  // The chart of a birth at 12:00 UT that day at that place (longitude in
  // hours), computed with the options' zero date and house system 4.
  CarteduCiel computedAt(int year, int month, int day, long double longitude, long double latitude,
                         const char* name) {
    CarteduCiel c;
    c.birthdatehourut.setFields(year, month, day, 12, 0, 0, false);
    c.birthplace.longitude = longitude;
    c.birthplace.latitude = latitude;
    std::strcpy(c.person.lastname, name);
    const signed char houses = 4;
    EXPECT_TRUE(CarteduCiel::Compute(&c, 0, &options->astro.zeroDate, &houses, EPHEMERIS_MEDIUM, "",
                                     options->chutes));
    return c;
  }
  // Paris, 2000-01-day at 12:00 UT, 13:00 legal time.
  CarteduCiel computed(int day) {
    CarteduCiel c = computedAt(2000, 1, day, 2.35L / 15, 48.85L, day == 1 ? "Inner" : "Outer");
    c.birthdatehourlocale.setFields(2000, 1, day, 13, 0, 0, false);
    return c;
  }
  // The window's moving dialog, its moves counted in days (its count box 2418).
  static DlgTransits* moveDialogInDays(TWAstroCarte* w) {
    w->command(CM_MOVING_DIALOG);
    DlgTransits* d = w->movingDialog();
    if (d) d->findChild<QRadioButton*>("2400")->setChecked(true);
    return d;
  }
  void SetUp() override {
    WithLibrary<EPHEMERIS_MEDIUM>::SetUp();
    options->ephemerisAccuracy = EPHEMERIS_MEDIUM;
    options->binaryEphemerisPath[0] = '\0';
  }
  // Save As of both charts of the window, into inner.xml and outer.xml in
  // the folder: whether the window took the command and saved.
  bool saveBothAs(TWAstroCarte* w, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    files.queueChosen({(dir / "inner.xml").string()});
    files.queueChosen({(dir / "outer.xml").string()});
    korvanta::SaveEvent save(true);
    QCoreApplication::sendEvent(w, &save);
    return save.handled && save.result;
  }
};

TEST_F(ChartWindowWithMedeph, MovingsShiftResetAndRecompute) {
  EnrCarteDuCielAffiche* in = addChart(computed(1), 0);
  EnrCarteDuCielAffiche* out = addChart(computed(10), 0);
  TWAstroCarte* w = window(in, out);
  const long double ut0 = in->chart.birthdatehourut.jdUT();
  const long double local0 = in->chart.birthdatehourlocale.jdUT();
  w->command(CM_MOVING_DIALOG);
  DlgTransits* d = w->movingDialog();
  ASSERT_NE(d, nullptr);

  // +1 hour on the inside chart.
  d->findChild<QPushButton*>("2414")->click();
  EXPECT_NEAR(static_cast<double>(in->chart.birthdatehourut.jdUT() - ut0), 1.0 / 24, 1e-9);
  EXPECT_NEAR(static_cast<double>(in->chart.birthdatehourlocale.jdUT() - local0), 1.0 / 24, 1e-9);
  EXPECT_EQ(in->modified, 1);
  EXPECT_TRUE(w->caption().endsWith("Inner*"));
  d->findChild<QPushButton*>("2414")->click();
  // "Init" goes back to the times of the attachment, not of the last shift.
  d->findChild<QPushButton*>("2404")->click();
  EXPECT_EQ(in->chart.birthdatehourut.jdUT(), ut0);
  EXPECT_EQ(in->chart.birthdatehourlocale.jdUT(), local0);

  // A count of 0 does nothing.
  in->modified = 0;
  d->findChild<QLineEdit*>("2418")->setText("0");
  d->findChild<QPushButton*>("2405")->click();
  EXPECT_EQ(in->modified, 0);

  // +1 day on the outside chart: recomputed and redrawn, the inside untouched.
  const int drawn = w->pictureDrawings();
  const long double insideMoon = in->chart.fixgeoplanetpositions[MOON].longitude;
  CarteduCiel fresh = computed(11);
  d->findChild<QRadioButton*>("2400")->setChecked(true);
  d->findChild<QPushButton*>("2412")->click();
  w->grab();
  EXPECT_NEAR(static_cast<double>(out->chart.fixgeoplanetpositions[MOON].longitude),
              static_cast<double>(fresh.fixgeoplanetpositions[MOON].longitude), 1e-9);
  EXPECT_EQ(in->chart.fixgeoplanetpositions[MOON].longitude, insideMoon);
  EXPECT_EQ(in->modified, 0);
  EXPECT_EQ(out->modified, 1);
  EXPECT_GT(w->pictureDrawings(), drawn);

  // Save As writes both charts.
  {
    printertest::TempFolder folder;
    EXPECT_TRUE(saveBothAs(w, folder.dir()));
    EXPECT_TRUE(std::filesystem::exists(folder.dir() / "inner.xml"));
    EXPECT_TRUE(std::filesystem::exists(folder.dir() / "outer.xml"));
    EXPECT_EQ(out->modified, 0);
  }

  // Recompute: both charts with the options' zero date and house system.
  w->command(CM_RECOMPUTE);
  EXPECT_EQ(in->modified, 1);
  EXPECT_EQ(out->modified, 1);
  EXPECT_EQ(in->chart.domification, static_cast<signed char>(options->astro.houseSystem));
}

// A chart moved or recomputed in place gets the Vedic day of its new moment,
// or none: 70 N 0 E, 1999-11-10 12:00 UT, moved by "15" days three times
// into the polar night kept its sunrise of 1999-11-10 09:20:37.10 (with
// "Solar hour: ERROR" and "?" for the lords), and Save wrote it. Each way in:
// the moving dialog on the inside and on the superposed outside chart, Init,
// and Recompute of a chart that holds the day of another moment (as a file
// an earlier version saved does).
TEST_F(ChartWindowWithMedeph, AMovedOrRecomputedChartHasTheDayOfItsNewMoment) {
  auto at = [&](int year, int month, int day, const char* name) {
    return computedAt(year, month, day, 0, 70, name);
  };
  const CarteduCiel november = at(1999, 11, 10, "Inner"), christmas = at(1999, 12, 25, "Inner");
  ASSERT_TRUE(november.sunriseset.previoussunrise.isValid());
  ASSERT_EQ(std::string(november.sunriseset.previoussunrise.toText().getText()), "1999-11-10 09:20:37.10 GD");
  ASSERT_FALSE(christmas.sunriseset.previoussunrise.isValid());
  auto expectDayOf = [](const CarteduCiel& chart, const CarteduCiel& fresh) {
    SCOPED_TRACE(chart.birthdatehourut.toText().getText());
    EXPECT_EQ(chart.birthdatehourut.jdUT(), fresh.birthdatehourut.jdUT());
    expectSameVedicDay(chart, fresh);
  };

  EnrCarteDuCielAffiche* in = addChart(november, 0);
  CarteduCiel outer = november;
  std::strcpy(outer.person.lastname, "Outer");
  EnrCarteDuCielAffiche* out = addChart(outer, 0);
  TWAstroCarte* w = window(in, out);
  w->command(CM_MOVING_DIALOG);
  DlgTransits* d = w->movingDialog();
  ASSERT_NE(d, nullptr);
  QLineEdit* count = d->findChild<QLineEdit*>("2418");
  QPushButton* move = d->findChild<QPushButton*>("2405");
  count->setText("15");
  for (int i = 0; i < 3; ++i) move->click();
  expectDayOf(in->chart, christmas);
  EXPECT_EQ(in->chart.solarhour, -1);
  EXPECT_EQ(in->chart.lords.daylord, -1);

  // Saved, the file holds no day either.
  {
    printertest::TempFolder folder;
    EXPECT_TRUE(saveBothAs(w, folder.dir()));
    CarteduCiel read;
    ASSERT_TRUE(loadHoroscopeFile(folder.path("inner.xml").c_str(), &read, nullptr, false));
    EXPECT_FALSE(read.sunriseset.previoussunrise.isValid());
    EXPECT_FALSE(read.sunriseset.nextsunrise.isValid());
  }

  // Init: back to its own time and its own day.
  d->findChild<QPushButton*>("2404")->click();
  expectDayOf(in->chart, november);

  // The outside chart, into the polar night and out of it again.
  d->findChild<QRadioButton*>("2400")->setChecked(true);
  for (int i = 0; i < 3; ++i) move->click();
  expectDayOf(out->chart, at(1999, 12, 25, "Outer"));
  count->setText("-45");
  move->click();
  expectDayOf(out->chart, november);

  // Recompute of a chart that holds the day of another moment.
  in->chart = christmas;
  in->chart.sunriseset = november.sunriseset;
  in->chart.solarhour = november.solarhour;
  w->command(CM_RECOMPUTE);
  expectDayOf(in->chart, christmas);
}

// A move whose result leaves the ephemeris (or the calendar) is refused with
// "Date out of range.", and a count that is not one with its own message:
// the chart keeps its time, positions and modified flag.
TEST_F(ChartWindowWithMedeph, AMoveOutOfRangeIsRefusedAndTheChartKept) {
  EnrCarteDuCielAffiche* in = addChart(computed(1), 0);
  EnrCarteDuCielAffiche* out = addChart(computed(10), 0);
  TWAstroCarte* w = window(in, out);
  DlgTransits* d = moveDialogInDays(w);
  ASSERT_NE(d, nullptr);
  QLineEdit* count = d->findChild<QLineEdit*>("2418");
  const long double ut = out->chart.birthdatehourut.jdUT();
  const long double local = out->chart.birthdatehourlocale.jdUT();
  const long double moon = out->chart.fixgeoplanetpositions[MOON].longitude;
  const struct {
    const char* typed;
    const char* box;
  } cases[] = {
      {"1000000Y", "Date out of range."}, {"-1000000Y", "Date out of range."},
      {"1500Y", "Date out of range."},    {"-6000Y", "Date out of range."},
      {"99999999999999999999999Y", "Date out of range."}, {"abc", kDayCountRefusal},
      {"", kDayCountRefusal}, {"Y", kDayCountRefusal}, {"1 week", kDayCountRefusal},
      {"2 semaines", kDayCountRefusal}, {"5 Dollars", kDayCountRefusal}, {"1 5", kDayCountRefusal},
  };
  const auto expectRefused = [&](const char* typed, const std::string& box) {
    boxes.clear();
    count->setText(typed);
    d->findChild<QPushButton*>("2405")->click();
    ASSERT_EQ(boxes.messages().size(), 1u) << typed;
    EXPECT_EQ(boxes.messages()[0].text, box) << typed;
    EXPECT_EQ(boxes.messages()[0].caption, "Bad input") << typed;
    EXPECT_EQ(out->chart.birthdatehourut.jdUT(), ut) << typed;
    EXPECT_EQ(out->chart.birthdatehourlocale.jdUT(), local) << typed;
    EXPECT_EQ(out->chart.fixgeoplanetpositions[MOON].longitude, moon) << typed;
    EXPECT_EQ(out->modified, 0) << typed;
  };
  for (const auto& k : cases) expectRefused(k.typed, k.box);
  // At low accuracy a move past the years its series hold (1800 to 2199) is
  // refused with one box naming them and Medium.
  options->ephemerisAccuracy = EPHEMERIS_LOW;
  for (const char* typed : {"-201Y", "200Y", "-3000Y"})
    expectRefused(typed,
                  "Date out of range.\nLow accuracy computes the years 1800 to 2199 only; Medium accuracy computes "
                  "this date (Options > Ephemeris accuracy).");
  // To its last year the move is made, at low accuracy.
  boxes.clear();
  count->setText("199Y");
  d->findChild<QPushButton*>("2405")->click();
  EXPECT_TRUE(boxes.messages().empty());
  EXPECT_EQ(out->chart.fmaccuracy, EPHEMERIS_LOW);
  EXPECT_EQ(out->modified, 1);
  count->setText("-199Y");  // and back
  d->findChild<QPushButton*>("2405")->click();
  EXPECT_TRUE(boxes.messages().empty());
  out->modified = 0;
  options->ephemerisAccuracy = EPHEMERIS_MEDIUM;
  // Within the range the move is made.
  boxes.clear();
  count->setText("900Y");
  d->findChild<QPushButton*>("2405")->click();
  EXPECT_TRUE(boxes.messages().empty());
  EXPECT_NEAR(static_cast<double>(out->chart.birthdatehourut.jdUT() - ut), 900 * 365.25, 1e-6);
  EXPECT_EQ(out->modified, 1);
  EXPECT_EQ(in->modified, 0);
}

// While the ephemeris gives no planets (here a JPL file zeroed inside), a
// move, a recompute and the chart for now are refused with one box each
// saying why: the charts keep their time, positions and modified flags.
TEST_F(ChartWindowWithMedeph, WithoutPlanetsAMoveARecomputeAndNowAreRefused) {
  EnrCarteDuCielAffiche* in = addChart(computed(1), 0);
  EnrCarteDuCielAffiche* out = addChart(computed(10), 0);
  TWAstroCarte* w = window(in, out);
  std::ifstream de405(KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(de405)), std::istreambuf_iterator<char>());
  bytes.replace(5000000, 200000, 200000, '\0');
  printertest::TempFolder folder;
  const std::string zeroed = folder.path("zeroed.405");
  std::ofstream(zeroed, std::ios::binary) << bytes;
  options->ephemerisAccuracy = EPHEMERIS_HIGH;
  std::snprintf(options->binaryEphemerisPath, sizeof options->binaryEphemerisPath, "%s", zeroed.c_str());
  const CarteduCiel inside = in->chart, outside = out->chart;
  w->command(CM_MOVING_DIALOG);
  DlgTransits* d = w->movingDialog();
  ASSERT_NE(d, nullptr);
  const std::string reason = "The horoscope is not computed: the ephemeris gives no positions.\n"
                             "An error occurs while initializing the ephemeris: please check your configuration.\n" +
                             zeroed + "\nthe file is damaged: data record 613 of 1143";
  const struct {
    const char* what;
    std::function<void()> act;
  } roads[] = {
      {"+1 hour", [&] { d->findChild<QPushButton*>("2414")->click(); }},
      {"Init", [&] { d->findChild<QPushButton*>("2404")->click(); }},
      {"Recompute", [&] { w->command(CM_RECOMPUTE); }},
      {"Superpose with now", [&] {
         w->command(CM_HIDE_OUTSIDE);
         w->command(CM_SUPERPOSE_NOW);
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.what);
    boxes.clear();
    r.act();
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].text.substr(0, reason.size()), reason);
    EXPECT_EQ(boxes.messages()[0].caption, "Error");
    EXPECT_EQ(in->chart.birthdatehourut.jdUT(), inside.birthdatehourut.jdUT());
    EXPECT_EQ(in->chart.fixgeoplanetpositions[MOON].longitude, inside.fixgeoplanetpositions[MOON].longitude);
    EXPECT_EQ(in->modified, 0);
  }
  EXPECT_EQ(w->outsideChart(), nullptr);  // hidden, and no chart for now took its place
  (void)outside;
}

TEST_F(ChartWindowWithMedeph, SuperposeWithNow) {
  EnrCarteDuCielAffiche* in = addChart(computed(1), 0);
  TWAstroCarte* w = window(in);
  const uint32_t houses = w->settings().houseBits;
  w->command(CM_SUPERPOSE_NOW);
  ASSERT_NE(w->outsideChart(), nullptr);
  const CarteduCiel& now = w->outsideChart()->chart;
  EXPECT_STREQ(now.person.lastname, "Now");
  EXPECT_TRUE(now.birthdatehourut.isValid());
  EXPECT_FALSE(now.birthdatehourlocale.isValid());
  EXPECT_EQ(now.domification, in->chart.domification);
  EXPECT_TRUE(now.zerodate == in->chart.zerodate);
  EXPECT_TRUE(isValid(now.fixgeoplanetpositions[MOON].longitude));
  EXPECT_EQ(w->outsideChart()->modified, 1);
  EXPECT_EQ(w->settings().houseBits, houses ^ 1u);
  EXPECT_TRUE(w->caption().startsWith("Now* - "));
}

// The real window, 900 x 600 with its data panel: one chart, then the same
// with a second chart superposed (solar-return style defaults).
TEST_F(ChartWindowWithMedeph, Screenshots) {
  stars = wheeltest::syntheticStars(120);
  aspects.reset(makeDefaultAspects());
  hinduAspects = defaultHinduAspects();
  options->smoothingMode = 4;
  options->informationRight = 1;
  options->hinduAspectMode = 0;
  const std::filesystem::path dir = std::filesystem::path(KORVANTA_BIN_DIR) / ".." / "screenshots";
  std::filesystem::create_directories(dir);
  CarteduCiel inner = computed(1);
  std::strcpy(inner.birthplace.city, "Paris");
  std::strcpy(inner.country, "France");
  TWAstroCarte* single = window(addChart(inner, 0), nullptr, QSize(900, 600));
  const QImage first = single->grab().toImage();
  EXPECT_EQ(first.size(), QSize(900, 600));
  EXPECT_TRUE(first.save(QString::fromStdString((dir / "wheel-single.png").string())));
  CarteduCiel outer = computed(10);
  std::strcpy(outer.person.firstname, "Anne");
  TWAstroCarte* both = window(addChart(inner, 0), addChart(outer, 0), QSize(900, 600));
  both->SetSuperposeDefaults(true);
  const QImage second = both->grab().toImage();
  EXPECT_TRUE(second.save(QString::fromStdString((dir / "wheel-superposed.png").string())));
  // The three companion dialogs of the superposed window.
  both->command(CM_MOVING_DIALOG);
  both->command(CM_PLANET_CHOOSER);
  both->command(CM_INFORMATIONS);
  QCoreApplication::processEvents();
  EXPECT_TRUE(both->movingDialog()->grab().save(QString::fromStdString((dir / "wheel-movings.png").string())));
  EXPECT_TRUE(both->planetChooser()->grab().save(QString::fromStdString((dir / "wheel-planets.png").string())));
  EXPECT_TRUE(
      both->informationsDialog()->grab().save(QString::fromStdString((dir / "wheel-informations.png").string())));
  ASSERT_NE(both->hoverList(), nullptr);
  int moons = 0;
  for (const ObjetEcran& o : *both->hoverList()) moons += o.hintText.rfind("Moon ", 0) == 0;
  EXPECT_EQ(moons, 2);  // one on each planet ring
}

}  // namespace

// A horoscope superposed with itself, or in another chart's wheel while its
// own windows show it, the copy moved a year on (before it is superposed, or
// in the wheel after Permute): whichever window saves the copy, before or
// after Permute or Hide, it never goes into the original's file, which stays
// byte for byte as it was; the original itself may still be saved there from
// any window.
TEST_F(ChartWindow, TheMovedCopyKeepsOutOfTheOriginalsFileAfterPermuteAndHide) {
  enum class Action { none, permute, hide, permuteHide };
  enum class Saver { wheel, listing, detailsInside, detailsOutside };
  struct Case {
    const char* what;
    Action action;
    Saver saver;
    bool detailsAfter;  // the details windows opened after the action, else before it
    bool elsewhere = false;  // superposed in another chart's wheel, not in the original's
    bool movedInWheel = false;  // moved in the wheel after Permute (before Hide), else before it is superposed
  };
  const Case cases[] = {
      {"wheel", Action::none, Saver::wheel, false},
      {"wheel after Permute", Action::permute, Saver::wheel, false},
      {"wheel after Hide", Action::hide, Saver::wheel, false},
      {"listing", Action::none, Saver::listing, false},
      {"listing after Permute", Action::permute, Saver::listing, false},
      {"listing after Hide", Action::hide, Saver::listing, false},
      {"details inside", Action::none, Saver::detailsInside, false},
      {"details inside after Permute", Action::permute, Saver::detailsInside, false},
      {"details inside opened after Permute (the copy)", Action::permute, Saver::detailsInside, true},
      {"details inside after Hide", Action::hide, Saver::detailsInside, false},
      {"details outside", Action::none, Saver::detailsOutside, false},
      {"details outside after Permute", Action::permute, Saver::detailsOutside, false},
      {"details outside opened after Permute (the original)", Action::permute, Saver::detailsOutside, true},
      {"details outside after Hide", Action::hide, Saver::detailsOutside, false},
      {"another wheel", Action::none, Saver::wheel, false, true, true},
      {"another wheel, Permute, Move", Action::permute, Saver::wheel, false, true, true},
      {"another wheel, the copy moved before, Permute", Action::permute, Saver::wheel, false, true, false},
      {"another wheel, Permute, Move, Hide", Action::permuteHide, Saver::wheel, false, true, true},
      {"another wheel, Move, Hide, details outside", Action::hide, Saver::detailsOutside, false, true, true},
      {"another wheel, Permute, Move, details inside", Action::permute, Saver::detailsInside, false, true, true},
      {"another wheel, details inside opened after Permute", Action::permute, Saver::detailsInside, true, true, true},
      {"another wheel, Permute, Move, details outside", Action::permute, Saver::detailsOutside, false, true, true},
      {"another wheel, the original's listing", Action::permute, Saver::listing, false, true, true},
  };
  for (const Case& k : cases) {
    for (const bool saveAs : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (saveAs ? ", Save as" : ", Save"));
      printertest::TempFolder folder;
      const std::string self = folder.path("self.xml");
      CarteduCiel original = handChart();
      std::strcpy(original.person.lastname, "Svensson");
      const mystring xml = horoscopeToXml(original);
      const std::string bytes(xml.getText(), static_cast<size_t>(xml.getLength()));
      std::ofstream(self, std::ios::binary) << bytes;
      EnrCarteDuCielAffiche* a = addChart(original, 0);
      std::strcpy(a->filePath, self.c_str());
      TWAstroCarte* own = window(a);
      TWAstroCarte* w = own;
      if (k.elsewhere) {
        CarteduCiel other = handChart();
        std::strcpy(other.person.lastname, "Berg");
        EnrCarteDuCielAffiche* berg = addChart(other, 0);
        std::strcpy(berg->filePath, folder.path("berg.xml").c_str());
        w = window(berg);
      }
      RecordingOpener opener;
      MdiChildOpener* previous = setMdiChildOpener(&opener);
      own->command(CM_DETAILS_INSIDE);  // the original's listing
      auto copy = std::make_unique<EnrCarteDuCielAffiche>();
      copy->chart = original;
      if (!k.movedInWheel) copy->chart.birthdatehourut = copy->chart.birthdatehourut + 365.0L;
      std::strcpy(copy->filePath, self.c_str());
      copy->modified = k.movedInWheel ? 0 : 1;
      EnrCarteDuCielAffiche* b = copy.get();
      boxes.clear();
      ASSERT_TRUE(w->Superpose(std::move(copy)));
      auto openDetails = [&] {
        w->command(CM_DETAILS_INSIDE);
        w->command(CM_DETAILS_OUTSIDE);
      };
      if (!k.detailsAfter) openDetails();
      boxes.clear();
      files.clear();
      for (int i = 0; i < 4; ++i) {
        boxes.queueAnswer(msgbox::Answer::yes);
        files.queueChosen({self});
      }
      if (k.action == Action::permute || k.action == Action::permuteHide) w->command(CM_PERMUTE);
      if (k.movedInWheel) {
        ASSERT_TRUE(w->insideChart() == b || w->outsideChart() == b);
        w->ShiftChart(w->outsideChart() == b, 365.0 * 24 * 60);
        ASSERT_EQ(b->modified, 1);
      }
      if (k.action == Action::hide || k.action == Action::permuteHide) w->command(CM_HIDE_OUTSIDE);
      if (k.detailsAfter) openDetails();
      QWidget* saver = w;
      if (k.saver != Saver::wheel) {
        const size_t at = k.saver == Saver::listing ? 0 : k.saver == Saver::detailsInside ? 1 : 2;
        ASSERT_GT(opener.frames.size(), at);
        saver = opener.frames[at].get();
      }
      korvanta::SaveEvent save(saveAs);
      QCoreApplication::sendEvent(saver, &save);

      std::ifstream kept(self, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes) << "the copy went into self.xml";
      EXPECT_EQ(b->modified, 1);
      EXPECT_EQ(std::string(b->filePath), self);
      a->modified = b->modified = 0;  // let the windows go
      opener.frames.clear();
      setMdiChildOpener(previous);
    }
  }
}
