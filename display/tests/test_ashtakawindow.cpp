#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QTimer>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

#include "display/ashtakawindow.h"
#include "display/balloon.h"
#include "display/chartwheel.h"
#include "display/tests/gregoriancount.h"
#include "display/tests/parischart.h"
#include "display/tests/textwindowfixture.h"
#include "display/tests/wheeltestsupport.h"
#include "engine/ephemerisbinding.h"
#include "platform/qt/events.h"
#include "platform/programdir.h"

#ifndef KORVANTA_HAVE_MEDEPH
#define KORVANTA_HAVE_MEDEPH 0
#endif

namespace {

using display::AshtakaWindowState;
using display::TWDessinAshtaka;

mydatehour at(int year, int month, int day) {
  mydatehour d;
  d.setFields(year, month, day, 0, 0, 0, false);
  return d;
}

// The Paris chart, computed once, and the window's world of the text windows.
class AshtakaDrawing : public textwindowtest::TextWindowWorld {
 protected:
  void SetUp() override {
    if (!KORVANTA_HAVE_MEDEPH) GTEST_SKIP() << "the medium-accuracy library is not built";
    TextWindowWorld::SetUp();
    setProgramDirectory(KORVANTA_BIN_DIR);
    options_ = paristest::mediumOptions();
    options_->tooltips = 1;
    options_->drawingPenWidth = 1;
    ASSERT_TRUE(paristest::computeParisChart(paris, *options_));
    display::setWheelTooSmallThresholds(QSize(200, 150));
    previousRefresh_ = TWDessinAshtaka::setFrameRefresh([this](QWidget*, uint32_t mask, uint32_t bits) {
      refreshes.emplace_back(mask, bits);
      // The frame passes it on to every window.
      for (const auto& frame : opener_.frames)
        for (QWidget* w : frame->findChildren<QWidget*>()) {
          korvanta::RefreshEvent e(mask, bits);
          QCoreApplication::sendEvent(w, &e);
        }
    });
  }
  void TearDown() override {
    if (!KORVANTA_HAVE_MEDEPH) return;
    TWDessinAshtaka::setFrameRefresh(previousRefresh_);
    display::resetWheelTooSmallThresholds();
    TextWindowWorld::TearDown();
    unloadEphemerisLibrary();
    setProgramDirectory("");
  }
  // A window over the chart at 2026-01-01, shown at that size.
  std::unique_ptr<TWDessinAshtaka> window(QSize size = QSize(1000, 600)) {
    auto w = std::make_unique<TWDessinAshtaka>(nullptr, &options_, at(2026, 1, 1), &paris);
    w->SetupWindow();
    w->resize(size);
    w->show();
    QApplication::processEvents();
    w->repaint();
    return w;
  }
  static void moveMouse(QWidget& w, QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
  }
  static const EnrAshtaka& firstOf(TWDessinAshtaka& w) { return *w.state().periods()->at(0); }
  // Go to year refused: one box says the year is bad, and the window stays
  // at the day `jd` of `year`.
  void expectGoToYearRefused(TWDessinAshtaka& w, double jd, int year) {
    boxes_.clear();
    w.command(display::CM_ASHTAKA_GO_TO_YEAR);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages().back().text, "Ann\xE9" "e non valide ou hors intervalle");
    EXPECT_EQ(w.state().currentJD(), jd);
    EXPECT_EQ(w.state().start().year(), year);
  }

  CarteduCiel paris;
  std::vector<std::pair<uint32_t, uint32_t>> refreshes;

 private:
  TWDessinAshtaka::FrameRefresh previousRefresh_;
};

TEST_F(AshtakaDrawing, ThePeriodsAreTheEnginesAtTheStartDate) {
  auto w = window();
  const double jd = static_cast<double>((at(2026, 1, 1) - paris.birthdatehourut) + paris.birthjdut);
  EXPECT_DOUBLE_EQ(w->state().currentJD(), jd);
  std::unique_ptr<MemTabEnrAshtaka> direct;
  ASSERT_TRUE(computeAshtakaTransits(direct, jd, &paris, options_->astaka));
  const MemTabEnrAshtaka* shown = w->state().periods();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->getCount(), direct->getCount());
  for (uint32_t i = 0; i < shown->getCount(); ++i) {
    EXPECT_EQ(shown->at(i)->start, direct->at(i)->start) << i;
    EXPECT_EQ(shown->at(i)->antaraLord, direct->at(i)->antaraLord) << i;
  }
  EXPECT_EQ(w->windowTitle().toStdString(),
            "List of lunar periods Dupont Jean(" + std::string(options_->astaka.zeroDate.toText().getText()) +
                ", 365.25)");
}

TEST_F(AshtakaDrawing, ForwardThenBackGivesTheFirstPeriodAgain) {
  auto w = window();
  const EnrAshtaka first = firstOf(*w);
  const int drawings = w->pictureDrawings();
  w->command(display::CM_ASHTAKA_FORWARD);
  const EnrAshtaka next = firstOf(*w);
  EXPECT_GT(next.start, first.start);
  EXPECT_NEAR(static_cast<double>(next.start - first.end), 0.0, 2.0);
  QApplication::processEvents();
  w->repaint();
  EXPECT_GT(w->pictureDrawings(), drawings);  // a step draws anew
  w->command(display::CM_ASHTAKA_BACK);
  EXPECT_EQ(firstOf(*w).start, first.start);
  EXPECT_EQ(firstOf(*w).antaraLord, first.antaraLord);
  // Each step told the frame: ashtakavarga texts, rebuild.
  ASSERT_EQ(refreshes.size(), 2u);
  EXPECT_EQ(refreshes[0], std::make_pair(2u, 1u));
  // The arrow keys do the same.
  w->activateWindow();
  w->setFocus();
  QApplication::processEvents();
  QTest::keyClick(w.get(), Qt::Key_Right);
  EXPECT_EQ(firstOf(*w).start, next.start);
  QTest::keyClick(w.get(), Qt::Key_Left);
  EXPECT_EQ(firstOf(*w).start, first.start);
}

TEST_F(AshtakaDrawing, AStepBackFromAFirstPeriodAtTheEdgeGoesThreeDays) {
  auto w = window();
  const double half = options_->astaka.yearLength * 0.5 + 1;
  w->state().setCurrentJD(static_cast<double>(firstOf(*w).start.jdUT()) + half);  // b = 0
  const double before = w->state().currentJD();
  ASSERT_TRUE(w->state().stepBack());
  EXPECT_NEAR(w->state().currentJD(), before - 3, 1e-9);
  // Without periods the steps do nothing.
  TWDessinAshtaka empty(nullptr, &options_, at(2026, 1, 1), nullptr);
  empty.SetupWindow();
  EXPECT_FALSE(empty.state().stepForward());
  EXPECT_FALSE(empty.state().stepBack());
}

TEST_F(AshtakaDrawing, GoToYearStartsAtTheSixthOfJuneOrSaysTheYearIsBad) {
  auto w = window();
  auto previous = TWDessinAshtaka::setYearInput([](QWidget*) { return std::optional<std::string>("1990"); });
  w->command(display::CM_ASHTAKA_GO_TO_YEAR);
  const mydatehour& s = w->state().start();
  EXPECT_EQ(std::make_tuple(s.year(), s.month(), s.day(), s.hour(), s.minute()), std::make_tuple(1990, 6, 6, 0, 0));
  EXPECT_LT(firstOf(*w).start, at(1990, 6, 6));
  EXPECT_GT(firstOf(*w).start, at(1989, 6, 1));
  const double jd = w->state().currentJD();
  TWDessinAshtaka::setYearInput([](QWidget*) { return std::optional<std::string>("abc"); });
  w->command(display::CM_ASHTAKA_GO_TO_YEAR);
  ASSERT_FALSE(boxes_.messages().empty());
  EXPECT_EQ(boxes_.messages().back().text, "Ann\xE9" "e non valide ou hors intervalle");
  EXPECT_EQ(boxes_.messages().back().caption, "Korvanta");
  EXPECT_EQ(w->state().currentJD(), jd);

  // The periods come from the natal Moon: at high accuracy a year outside
  // the JPL file in use (1959-2060) is taken as at medium accuracy.
  std::snprintf(options_->binaryEphemerisPath, sizeof options_->binaryEphemerisPath, "%s",
                KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405");
  TWDessinAshtaka::setYearInput([](QWidget*) { return std::optional<std::string>("1879"); });
  for (int accuracy : {0, 2}) {
    options_->ephemerisAccuracy = accuracy;
    boxes_.clear();
    w->command(display::CM_ASHTAKA_GO_TO_YEAR);
    EXPECT_TRUE(boxes_.messages().empty()) << accuracy;
    EXPECT_EQ(w->state().start().year(), 1879) << accuracy;
  }
  TWDessinAshtaka::setYearInput(previous);
}

// The year of a day, Gregorian.
int yearOf(double jd) {
  mydatehour d;
  d.setJDUT(jd);
  d.switchToGregorian();
  return d.year();
}

class AshtakaYears : public AshtakaDrawing {
 protected:
  void SetUp() override {
    AshtakaDrawing::SetUp();
    if (IsSkipped()) return;
    previousInput_ = TWDessinAshtaka::setYearInput([this](QWidget*) { return std::optional<std::string>(typed); });
  }
  void TearDown() override {
    if (previousInput_) TWDessinAshtaka::setYearInput(previousInput_);
    AshtakaDrawing::TearDown();
  }
  // Go to year with that text: whether it was taken (no box, the start on
  // 6 June of the year) or refused (one box, nothing changed).
  bool goTo(TWDessinAshtaka& w, int year) {
    typed = std::to_string(year);
    const double jd = w.state().currentJD();
    const mydatehour start = w.state().start();
    boxes_.clear();
    w.command(display::CM_ASHTAKA_GO_TO_YEAR);
    if (boxes_.messages().empty()) {
      const mydatehour& s = w.state().start();
      EXPECT_EQ(std::make_tuple(s.year(), s.month(), s.day(), s.hour(), s.isJulianCalendar()),
                std::make_tuple(year, 6, 6, 0, false));
      EXPECT_NEAR(w.state().currentJD(), gregorianJD(year, 6, 6), 1e-6);
      return true;
    }
    EXPECT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages().back().text, "Ann\xE9" "e non valide ou hors intervalle");
    EXPECT_EQ(w.state().currentJD(), jd);
    EXPECT_EQ(w.state().start(), start);
    return false;
  }
  // One arrow: whether it moved (no box) or was refused (the box, nothing
  // changed).
  bool arrow(TWDessinAshtaka& w, bool forward) {
    const double jd = w.state().currentJD();
    const mydatehour first = firstOf(w).start;
    boxes_.clear();
    w.command(forward ? display::CM_ASHTAKA_FORWARD : display::CM_ASHTAKA_BACK);
    if (boxes_.messages().empty()) return true;
    EXPECT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages().back().text, "Ann\xE9" "e non valide ou hors intervalle");
    EXPECT_EQ(w.state().currentJD(), jd);
    EXPECT_EQ(firstOf(w).start, first);
    return false;
  }
  // The window shows the engine's periods around its day, one after the
  // other without a gap, each on date-hours: all of them, but those that
  // begin or end past the calendar's years (Gregorian, by the independent
  // count above) at its two ends.
  void expectEnginesPeriods(TWDessinAshtaka& w) {
    std::unique_ptr<MemTabEnrAshtaka> direct;
    ASSERT_TRUE(computeAshtakaTransits(direct, w.state().currentJD(), &paris, options_->astaka));
    std::vector<const EnrAshtaka*> inCalendar;
    for (uint32_t i = 0; i < direct->getCount(); ++i) {
      // Its bounds as instants, from its length where a date-hour could not
      // hold one.
      const EnrAshtaka* p = direct->at(i);
      const double start = static_cast<double>(p->start.jdUT()), end = static_cast<double>(p->end.jdUT());
      const double from = std::isfinite(start) ? start : end - p->days;
      const double to = std::isfinite(end) ? end : start + p->days;
      if (gregorianJD(-32767, 1, 1) <= from && to < gregorianJD(32768, 1, 1)) inCalendar.push_back(p);
    }
    const MemTabEnrAshtaka* shown = w.state().periods();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->getCount(), inCalendar.size());
    ASSERT_GT(shown->getCount(), 0u);
    for (uint32_t i = 0; i < shown->getCount(); ++i) {
      EXPECT_TRUE(shown->at(i)->start.isValid() && shown->at(i)->end.isValid()) << i;
      EXPECT_FALSE(shown->at(i)->start.isJulianCalendar()) << i;
      EXPECT_EQ(shown->at(i)->start, inCalendar[i]->start) << i;
      EXPECT_EQ(shown->at(i)->end, inCalendar[i]->end) << i;
      if (i > 0) {
        EXPECT_NEAR(static_cast<double>(shown->at(i)->start - shown->at(i - 1)->end), 0.0, 1e-6) << i;
      }
    }
  }

  std::string typed;

 private:
  TWDessinAshtaka::YearInput previousInput_;
};

// The periods around a day come from the natal Moon and the dasa settings,
// never from the ephemeris. At each library's range ends (the JPL file of
// 1959-2060 at high accuracy; -3000 and 3000 at every accuracy) Go to year
// takes the years on both sides, and the arrows walk across the end both
// ways, showing the engine's periods without a gap; Go to year takes each
// year the arrows reached.
TEST_F(AshtakaYears, GoToYearAndTheArrowsCrossEveryLibrarysRangeEnds) {
  auto w = window();
  const struct {
    int accuracy;
    const char* file;
    std::vector<int> ends;
  } libraries[] = {
      {0, KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405", {1959, 2060}},
      {0, "", {-3000, 3000}},
      {1, "", {-3000, 3000}},
      {2, "", {-3000, 3000}},
  };
  for (const auto& library : libraries) {
    options_->ephemerisAccuracy = library.accuracy;
    std::snprintf(options_->binaryEphemerisPath, sizeof options_->binaryEphemerisPath, "%s", library.file);
    for (int end : library.ends) {
      SCOPED_TRACE(std::to_string(library.accuracy) + " " + library.file + " " + std::to_string(end));
      for (int year : {end - 1, end, end + 1}) {
        EXPECT_TRUE(goTo(*w, year)) << year;
        expectEnginesPeriods(*w);
      }
      // The arrows from two years before the end to two years past it, and
      // back; Go to year takes every year they showed.
      ASSERT_TRUE(goTo(*w, end - 2));
      std::set<int> reached;
      for (bool forward : {true, false}) {
        for (int steps = 0; forward ? yearOf(w->state().currentJD()) <= end + 2
                                    : yearOf(w->state().currentJD()) >= end - 2;
             ++steps) {
          ASSERT_LT(steps, 400);
          const mydatehour first = firstOf(*w).start;
          ASSERT_TRUE(arrow(*w, forward)) << yearOf(w->state().currentJD());
          EXPECT_TRUE(forward ? firstOf(*w).start > first : firstOf(*w).start < first);
          expectEnginesPeriods(*w);
          reached.insert(yearOf(w->state().currentJD()));
        }
      }
      EXPECT_TRUE(reached.count(end - 1) && reached.count(end) && reached.count(end + 1));
      for (int year : reached) EXPECT_TRUE(goTo(*w, year)) << year;
    }
  }
}

// The one bound is the calendar's, the Gregorian one of the window's dates,
// the same for both ways. Go to year takes every year from -32767 to 32767
// (the ends, around them and a grid across) and centres on its Gregorian 6
// June, before 1582 too, showing the engine's periods without those that
// cross the calendar's ends; it refuses the years past them. From each end
// the arrows walk out to the calendar's last days, there say the same box
// as Go to year, the window kept, and walk back in; across the grid they
// move both ways.
TEST_F(AshtakaYears, GoToYearAndTheArrowsTakeEveryYearOfTheCalendar) {
  auto w = window();
  std::vector<int> years = {-32767, -32766, -32765, -32764, -1, 0, 1, 1581, 1582, 1583, 32765, 32766, 32767};
  for (int year = -32767; year <= 32767; year += 2731) years.push_back(year);
  for (int year : years) {
    SCOPED_TRACE(year);
    ASSERT_TRUE(goTo(*w, year));
    expectEnginesPeriods(*w);
    const MemTabEnrAshtaka& shown = *w->state().periods();
    EXPECT_LE(shown.at(0)->start.jdUT(), gregorianJD(year, 6, 6));
    EXPECT_GE(shown.at(shown.getCount() - 1)->end.jdUT(), gregorianJD(year, 6, 6));
    // One period later and back: the same first period again.
    const mydatehour first = firstOf(*w).start;
    EXPECT_TRUE(arrow(*w, true));
    expectEnginesPeriods(*w);
    EXPECT_TRUE(arrow(*w, false));
    expectEnginesPeriods(*w);
    EXPECT_EQ(firstOf(*w).start, first);
  }
  for (int year : {-32768, 32768, -40000, 40000, -2147483647, 2147483647}) EXPECT_FALSE(goTo(*w, year)) << year;

  for (const int far : {32767, -32767}) {
    SCOPED_TRACE(far);
    const bool forward = far > 0;
    const double calendarStart = gregorianJD(-32767, 1, 1), calendarEnd = gregorianJD(32768, 1, 1);
    ASSERT_TRUE(goTo(*w, far - (forward ? 1 : -1)));
    std::set<int64_t> reached;
    bool refused = false;
    for (int steps = 0; steps < 400 && !refused; ++steps) {
      refused = !arrow(*w, forward);
      expectEnginesPeriods(*w);
      const double day = w->state().currentJD();
      EXPECT_TRUE(calendarStart <= day && day < calendarEnd) << day;
      reached.insert(gregorianYear(day));
    }
    ASSERT_TRUE(refused);
    EXPECT_FALSE(arrow(*w, forward));
    // Refused at the calendar's last days only: the last of the longest
    // period (a little over 200 days) away at the most.
    const double day = w->state().currentJD();
    EXPECT_LT(forward ? calendarEnd - day : day - calendarStart, 210) << day;
    EXPECT_TRUE(reached.count(far));
    // Go to year takes every year the arrows showed; back the other way
    // they move again.
    for (int64_t year : reached) EXPECT_TRUE(goTo(*w, static_cast<int>(year))) << year;
    EXPECT_TRUE(arrow(*w, !forward));
  }

  // The picture at each end.
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  for (int year : {-32767, 32767}) {
    ASSERT_TRUE(goTo(*w, year));
    QApplication::processEvents();
    w->repaint();
    EXPECT_TRUE(w->grab().save(folder + QStringLiteral("/ashtakavarga-window-year-%1.png").arg(year)));
  }
}

// The whole text typed or pasted is the year: digits, a sign in front, blanks
// around; anything else, however long, is refused and nothing changes.
TEST_F(AshtakaDrawing, GoToYearReadsTheWholeTextAsAYear) {
  auto w = window();
  const struct {
    std::string text;
    int year;  // 0: refused
  } cases[] = {
      {"1990", 1990},  {" 1991 ", 1991}, {"+1992", 1992},  {"-100", -100},
      {"1990.0", 0},   {"19 90", 0},     {"1990 JD", 0},   {"1990 GD", 0},  {"- 1990", 0},
      {"--1990", 0},   {"+-1990", 0},    {"1990-06", 0},   {"1990x", 0},    {"", 0},
      {"2000" + std::string(296, ' ') + "junk", 0},        {std::string(10000, '1'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    const int before = w->state().start().year();
    EXPECT_EQ(w->state().goToYear(c.text), c.year != 0);
    EXPECT_EQ(w->state().start().year(), c.year != 0 ? c.year : before);
  }

  // Pasted into the program's own "Year:" box, the text reaches the reader
  // whole: the year followed by blanks and more is no year.
  ASSERT_TRUE(w->state().goToYear("1990"));
  const double jd = w->state().currentJD();
  QTimer answer;
  answer.callOnTimeout([&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QInputDialog*>(top);
      if (!box || !box->isVisible()) continue;
      box->setTextValue(QString::fromLatin1("2000") + QString(296, QLatin1Char(' ')) + QStringLiteral("junk"));
      box->accept();
      answer.stop();
    }
  });
  answer.start(10);
  expectGoToYearRefused(*w, jd, 1990);
}

TEST_F(AshtakaDrawing, ASixthOfTheScreenDrawsAndOnePixelLessIsTooSmall) {
  for (const auto& [size, small] : {std::make_pair(QSize(200, 150), false), std::make_pair(QSize(199, 150), true),
                                    std::make_pair(QSize(200, 149), true)}) {
    SCOPED_TRACE(size.width() * 1000 + size.height());
    auto w = window(size);
    EXPECT_EQ(w->tooSmall(), small);
    ASSERT_NE(w->picture(), nullptr);
    if (small) {
      EXPECT_TRUE(w->hoverList()->empty());
    }
  }
}

// Resized in its child frame (a tile or a drag), the drawing shows at once
// what a drawing made at the new size shows.
TEST_F(AshtakaDrawing, ResizedInItsChildFrameDrawsAtTheNewSize) {
  QMdiArea area;
  area.resize(1000, 900);
  area.show();
  auto* drawing = new TWDessinAshtaka(nullptr, &options_, at(2026, 1, 1), &paris);
  drawing->SetupWindow();
  QMdiSubWindow* child = area.addSubWindow(drawing);
  child->move(20, 20);
  child->show();
  for (const QSize size : {QSize(400, 300), QSize(900, 800)}) {
    child->resize(child->size() - drawing->size() + size);
    QApplication::processEvents();
    const auto [screen, shown] = wheeltest::shownOnScreen(drawing);
    EXPECT_TRUE(screen == shown) << "on screen " << size.width() << " x " << size.height();
    ASSERT_EQ(shown.size(), size);
    ASSERT_NE(drawing->picture(), nullptr);
    EXPECT_EQ(drawing->picture()->size(), size);
    EXPECT_FALSE(drawing->tooSmall());
    const QImage made = window(size)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shown == made) << size.width() << " x " << size.height();
  }
}

TEST_F(AshtakaDrawing, ButtonsOfAThreeHundredPixelHighWindow) {
  auto w = window(QSize(800, 300));
  EXPECT_EQ(w->backButton()->geometry(), QRect(100, 227, 100, 50));
  EXPECT_EQ(w->forwardButton()->geometry(), QRect(600, 227, 100, 50));
  EXPECT_EQ(AshtakaWindowState::buttonPlaces(QRect(0, 0, 800, 300), 0).back, QRect(100, 225, 100, 50));
}

TEST_F(AshtakaDrawing, TheHoverSearchTakesTheFirstObjectUnderTwenty) {
  display::MemTabObjetEcran list(2);
  list[0].centreX = 100;
  list[0].centreY = 100;
  list[0].hintText = "first";
  list[1].centreX = 101;
  list[1].centreY = 100;
  float d = 0;
  EXPECT_EQ(AshtakaWindowState::hoverSearch(list, QPoint(103, 103), &d), 0);  // 9 + 9 = 18 from the first
  EXPECT_EQ(AshtakaWindowState::hoverSearch(list, QPoint(97, 100) + QPoint(0, 0), &d), 0);
  EXPECT_EQ(AshtakaWindowState::hoverSearch(list, QPoint(104, 102), &d), 1);  // 20 from the first, 13 from the second
  EXPECT_EQ(AshtakaWindowState::hoverSearch(list, QPoint(110, 110), &d), -1);
  EXPECT_FLOAT_EQ(d, 181.0f);  // the last tested

  // On the window: a balloon with the cell's text at 19, none at 20.
  auto w = window();
  ASSERT_NE(w->hoverList(), nullptr);
  ASSERT_FALSE(w->hoverList()->empty());
  const display::ObjetEcran& cell = w->hoverList()->front();
  const std::string text = cell.hintText;
  moveMouse(*w, QPoint(cell.centreX + 3, cell.centreY + 3));  // 9 + 9 = 18
  ASSERT_NE(w->balloon(), nullptr);
  EXPECT_EQ(w->hoverCopy().hintText, text);
  EXPECT_EQ(w->balloon()->record(), &w->hoverCopy());
  EXPECT_EQ(w->balloon()->text().toStdString(), text);
  moveMouse(*w, QPoint(cell.centreX + 4, cell.centreY + 2));  // 16 + 4 = 20
  QApplication::processEvents();
  EXPECT_EQ(w->balloon(), nullptr);
  moveMouse(*w, QPoint(cell.centreX - 4, cell.centreY + 1));  // 16 + 1 = 17
  EXPECT_NE(w->balloon(), nullptr);
  // Tooltips off: no list, no balloon.
  options_->tooltips = 0;
  moveMouse(*w, QPoint(cell.centreX, cell.centreY));
  QApplication::processEvents();
  EXPECT_EQ(w->hoverList(), nullptr);
  EXPECT_EQ(w->balloon(), nullptr);
  w->Rebuild(true);
  w->repaint();
  EXPECT_EQ(w->hoverList(), nullptr);
}

TEST_F(AshtakaDrawing, OnlyItsOwnRefreshDrawsAnew) {
  auto w = window();
  const int drawings = w->pictureDrawings();
  korvanta::RefreshEvent other(0x0F, 0xFF);
  EXPECT_TRUE(QCoreApplication::sendEvent(w.get(), &other));
  w->repaint();
  EXPECT_EQ(w->pictureDrawings(), drawings);
  korvanta::RefreshEvent own(0x10, 0);
  EXPECT_TRUE(QCoreApplication::sendEvent(w.get(), &own));
  w->repaint();
  EXPECT_EQ(w->pictureDrawings(), drawings + 1);
}

TEST_F(AshtakaDrawing, DetailsFollowTheStepsAndOutliveTheDrawing) {
  auto* w = display::openAshtakaDrawingWindow(&options_, at(2026, 1, 1), &paris);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(opener_.requests.size(), 1u);
  EXPECT_EQ(opener_.requests[0].kind, 8);
  EXPECT_EQ(opener_.requests[0].icon, 970);
  w->command(display::CM_ASHTAKA_DETAILS);
  ASSERT_EQ(opener_.requests.size(), 2u);
  EXPECT_EQ(opener_.requests[1].kind, 16);
  EXPECT_EQ(opener_.requests[1].icon, 550);
  auto* listing = opener_.frames[1]->findChild<display::TWAshtakaTexte*>();
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(listing->periodsShown().at(0)->start, firstOf(*w).start);
  w->command(display::CM_ASHTAKA_FORWARD);
  EXPECT_EQ(listing->periodsShown().at(0)->start, firstOf(*w).start);
  // The periods of a text (its fonts and colours may be written anew).
  const auto periodsOf = [&] {
    const std::string t(listing->text()->GetText(), listing->text()->GetLength());
    return t.substr(t.find("Start date"));
  };
  const std::string text = periodsOf();
  // The drawing goes; the listing's rebuilds find nothing and keep their text.
  opener_.frames[0].reset();
  for (uint32_t mask : {7u, 2u}) {
    listing->EvRefresh(mask, 1);
    EXPECT_EQ(periodsOf(), text);
  }
}

TEST_F(AshtakaDrawing, ThePopupMenuAndConvertWritesThePicture) {
  auto w = window();
  QMenu* menu = w->popupMenu();
  ASSERT_EQ(menu->actions().size(), 4);
  const char* texts[] = {"Go to year...", "&Details", "C&onvert to...", "&Help"};
  const int ids[] = {409, 407, 400, 408};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(menu->actions()[i]->text().toStdString(), texts[i]);
    EXPECT_EQ(menu->actions()[i]->data().toInt(), ids[i]);
  }
  const std::string path = folder_.path("ashtaka.png");
  dialogs_.queueChosen({path}, 4);
  w->command(display::CM_ASHTAKA_CONVERT);
  ASSERT_TRUE(std::filesystem::exists(path));
  QImage saved(QString::fromStdString(path));
  EXPECT_EQ(saved.size(), QSize(1000, 600));
  EXPECT_EQ(saved.pixelColor(500, 100), w->picture()->pixelColor(500, 100));
}

TEST_F(AshtakaDrawing, TooltipsOffKeepTheGlyphsOfTheLords) {
  // The option adds the balloons only: the picture is the same with it off,
  // glyphs included, and it has no hover objects.
  auto with = window(QSize(1000, 600));
  ASSERT_NE(with->hoverList(), nullptr);
  ASSERT_FALSE(with->hoverList()->empty());
  const QImage withTooltips = with->picture()->copy();
  options_->tooltips = 0;
  auto without = window(QSize(1000, 600));
  EXPECT_EQ(without->hoverList(), nullptr);
  const QImage withoutTooltips = without->picture()->copy();
  ASSERT_EQ(withoutTooltips.size(), withTooltips.size());
  EXPECT_TRUE(withoutTooltips == withTooltips);
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(without->grab().save(folder + QStringLiteral("/ashtakavarga-window-no-tooltips.png")));
}

TEST_F(AshtakaDrawing, PictureWithABalloonForALook) {
  auto w = window(QSize(1000, 600));
  ASSERT_NE(w->hoverList(), nullptr);
  ASSERT_GT(w->hoverList()->size(), 3u);
  const display::ObjetEcran& cell = (*w->hoverList())[1];
  moveMouse(*w, QPoint(cell.centreX + 1, cell.centreY + 1));
  ASSERT_NE(w->balloon(), nullptr);
  QApplication::processEvents();
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(w->grab().save(folder + QStringLiteral("/ashtakavarga-window.png")));
}

// The settings changed while a drawing's periods are shown (Options >
// Ashtakavargas: zero date 390-03-21 JD, years of 360 days), and another
// chart's drawing steps: every periods window is rebuilt, and each names the
// settings its periods were computed with, in its caption and in the header
// Convert to writes, until its own drawing computes them anew.
TEST_F(AshtakaDrawing, EachCaptionNamesTheSettingsOfItsOwnPeriods) {
  const std::string before = std::string(options_->astaka.zeroDate.toText().getText()) + ", 365.25)";
  const std::string after = "0390-03-21 00:00:00.00 JD, 360.00)";
  auto* drawing = display::openAshtakaDrawingWindow(&options_, at(2026, 1, 1), &paris);
  ASSERT_NE(drawing, nullptr);
  drawing->command(display::CM_ASHTAKA_DETAILS);
  auto* listing = opener_.frames[1]->findChild<display::TWAshtakaTexte*>();
  ASSERT_NE(listing, nullptr);
  const auto endsWith = [](const QString& text, const std::string& end) {
    return text.toStdString().size() >= end.size() &&
           text.toStdString().compare(text.toStdString().size() - end.size(), end.size(), end) == 0;
  };
  ASSERT_TRUE(endsWith(listing->title(), before)) << listing->title().toStdString();
  const uint32_t countBefore = listing->periodsShown().getCount();
  const mydatehour firstBefore = listing->periodsShown().at(0)->start;

  ASSERT_TRUE(options_->astaka.zeroDate.setFields(390, 3, 21, 0, 0, 0, true));
  options_->astaka.yearLength = 360;
  ASSERT_TRUE(options_->astaka.buildDasaPeriodTable());
  CarteduCiel other = paris;
  std::snprintf(other.person.lastname, sizeof other.person.lastname, "%s", "Martin");
  auto* second = display::openAshtakaDrawingWindow(&options_, at(2026, 1, 1), &other);
  ASSERT_NE(second, nullptr);
  second->command(display::CM_ASHTAKA_FORWARD);  // every periods window rebuilt
  korvanta::RefreshEvent options(0x1F, 6);        // as the options dialogs post
  for (const auto& frame : opener_.frames)
    for (QWidget* w : frame->findChildren<QWidget*>()) QCoreApplication::sendEvent(w, &options);

  EXPECT_TRUE(endsWith(listing->title(), before)) << listing->title().toStdString();
  EXPECT_TRUE(endsWith(listing->parentWidget()->windowTitle(), before));
  EXPECT_TRUE(endsWith(drawing->windowTitle(), before)) << drawing->windowTitle().toStdString();
  EXPECT_TRUE(endsWith(second->windowTitle(), after)) << second->windowTitle().toStdString();
  ASSERT_EQ(listing->periodsShown().getCount(), countBefore);
  EXPECT_EQ(listing->periodsShown().at(0)->start, firstBefore);
  dialogs_.queueChosen({folder_.path("ashtaka.txt")}, 5);
  listing->EvCommand(display::kCmConvertTo);
  std::string file = readFile(folder_.path("ashtaka.txt"));
  EXPECT_NE(file.find(before), std::string::npos) << file.substr(0, 120);
  EXPECT_EQ(file.find(after), std::string::npos) << file.substr(0, 120);

  // Its own drawing steps: its periods are those of the new settings, and
  // so are both captions and the header.
  drawing->command(display::CM_ASHTAKA_FORWARD);
  EXPECT_TRUE(endsWith(listing->title(), after)) << listing->title().toStdString();
  EXPECT_TRUE(endsWith(drawing->windowTitle(), after)) << drawing->windowTitle().toStdString();
  dialogs_.queueChosen({folder_.path("ashtaka2.txt")}, 5);
  listing->EvCommand(display::kCmConvertTo);
  file = readFile(folder_.path("ashtaka2.txt"));
  EXPECT_NE(file.find(after), std::string::npos) << file.substr(0, 120);
}

}  // namespace
