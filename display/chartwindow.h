// The chart window: the wheel of one displayed chart (the inside chart) and,
// optionally, of a second one superposed around it (the outside chart). It
// keeps the fourteen display settings, a zoom of 1 to 4 with scroll bars, a
// cached picture of the zoomed size (dropped on a refresh, a resize or a
// zoom), the hover objects of the last drawing with their balloons, and the
// three companion dialogs (Movings, Planets, Informations).
//
// It is a view of its displayed charts: it attaches itself to both, asks
// them before closing and hands them back to the open-chart list when it
// goes. It answers the program's window events 0x9400 to 0x9403
// (platform/qt/events.h). Its context menu (11000) is set, item by item,
// from ceCommand, a pure function of the window's state.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "documents/displayedchart.h"
#include "display/chartwheel.h"
#include "display/textwindowcommon.h"
#include "display/wheelhover.h"

class QMenu;

namespace display {

class DlgTransits;
class DlgSelectionPlanetes;
class DlgInformations;

// The application's holders that the window reads (none owned): the same as
// the listing windows'.
using ChartWindowContext = TextWindowContext;

// What the context menu shows for one command.
struct CommandState {
  bool enabled = true;
  bool checked = false;
  QString text;  // empty: the menu's own text
};

// The facts ceCommand decides from.
struct ChartWindowFacts {
  ChartDisplaySettings settings;
  float zoom = 1;
  bool hasInside = false;
  bool hasOutside = false;
  bool movingShown = false;
  bool chooserShown = false;
  bool informationsShown = false;
};
CommandState ceCommand(const ChartWindowFacts& facts, int id);

// The caption: "<outside part> - <inside part>"; a modified chart's part is
// its file path, or its person's name without one, followed by "*".
QString chartWindowCaption(const EnrCarteDuCielAffiche* outside, const EnrCarteDuCielAffiche* inside);

// The pixel offset of the visible part of a zoomed picture for scroll
// positions 0..29 and 0..39.
QPoint zoomedScrollOffset(QSize client, float zoom, int horizontalPosition, int verticalPosition);

// Settings for a superposed outside chart.
ChartDisplaySettings superposeDefaults(ChartDisplaySettings settings);

// The menu commands of the window.
enum ChartCommand : int {
  CM_SUPERPOSE_WITH = 361,
  CM_SUPERPOSE_NOW = 362,
  CM_HIDE_OUTSIDE = 363,
  CM_HORIZONTAL_HORIZON = 364,
  CM_NICE_PLANETS = 365,
  CM_INFOS_RIGHT = 366,
  CM_HIDE_STARS = 367,
  CM_HIDE_SIGNS = 368,
  CM_HIDE_EXALTATIONS = 369,
  CM_HIDE_GRADUATIONS = 370,
  CM_HIDE_NAKS = 371,
  CM_ASPECTS_ON_HOUSES = 372,
  CM_OUTSIDE_HOUSES = 374,
  CM_INSIDE_HOUSES = 375,
  CM_MOVING_DIALOG = 389,
  CM_PLANET_CHOOSER = 390,
  CM_INFORMATIONS = 391,
  CM_DETAILS_INSIDE = 392,
  CM_DETAILS_OUTSIDE = 393,
  CM_PERMUTE = 394,
  CM_ZOOM2 = 396,
  CM_ZOOM3 = 397,
  CM_ZOOM4 = 398,
  CM_ZOOM1 = 399,
  CM_CONVERT_TO = 400,
  CM_PRINT = 401,
  CM_HELP = 402,
  CM_RECOMPUTE = 412,
};

class TWAstroCarte : public QAbstractScrollArea, public ChartView {
  Q_OBJECT

 public:
  // `inside` and `outside` may be null or point to null; the window attaches
  // itself to the charts it is given.
  TWAstroCarte(QWidget* parent, const QString& title, const ChartWindowContext& context,
               EnrCarteDuCielAffiche* inside, EnrCarteDuCielAffiche* outside);
  ~TWAstroCarte() override;

  // ChartView.
  WindowHandle viewWindow() const override { return const_cast<TWAstroCarte*>(this); }
  void chartMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void chartDestroyed(EnrCarteDuCielAffiche* chart) override;
  // The outside chart is never written over the inside chart's file; the
  // inside chart keeps a file both name and never takes the outside's other one.

  void SetSuperposeDefaults(bool repaint);
  void LoadDisplayDefaults();
  void ConfirmSettings() { confirmed_ = settings_; }
  void RestoreSettings() { settings_ = confirmed_; }
  // The refresh of message 0x9400.
  void EvRefresh(uint32_t mask, uint32_t bits);
  // Runs a menu command.
  void command(int id);
  CommandState commandState(int id) const;
  ChartWindowFacts facts() const;
  // The close test: asks the charts, then detaches; false keeps the window.
  bool CanClose();
  // The main window closes every window: the save questions of both charts
  // now (false: cancelled), or, without `ask`, the answers "No" forgotten.
  bool CloseQuestions(bool ask);

  // Superposition, time shift, recompute and saving of the charts.
  bool Superpose(std::unique_ptr<EnrCarteDuCielAffiche> chart);
  void ShiftChart(bool outside, double minutes);
  // False, with one box and the chart unchanged, when the ephemeris gives
  // the recomputed chart no planets; true also without that chart.
  bool RecomputeChart(bool outside, bool fromOptions, bool reset);
  bool SaveCharts(bool saveAs, bool confirm);
  std::vector<int32_t> modifiedFlags() const;

  // State the tests and the companion dialogs read.
  ChartDisplaySettings& settings() { return settings_; }
  const ChartDisplaySettings& confirmedSettings() const { return confirmed_; }
  float zoomFactor() const { return zoom_; }
  QPoint scrollOffset() const { return scrollOffset_; }
  const QImage* picture() const { return picture_.isNull() ? nullptr : &picture_; }
  MemTabObjetEcran* hoverList() const { return hoverList_.get(); }
  EnrCarteDuCielAffiche* insideChart() const { return inside_; }
  EnrCarteDuCielAffiche* outsideChart() const { return outside_; }
  EnrCarteDuCielAffiche* const* insideSlot() const { return &inside_; }
  EnrCarteDuCielAffiche* const* outsideSlot() const { return &outside_; }
  const mydatehour& ownTimeUT(bool outside) const { return outside ? outsideOwnUT_ : insideOwnUT_; }
  const Options* options() const;
  QString caption() const { return chartWindowCaption(outside_, inside_); }
  int pictureDrawings() const { return drawings_; }
  DlgTransits* movingDialog() const { return moving_; }
  DlgSelectionPlanetes* planetChooser() const { return chooser_; }
  DlgInformations* informationsDialog() const { return informations_; }
  // The context menu as it would show now.
  QMenu* contextMenu();

  // Makes the cached picture of a size (a null image when it cannot);
  // tests put another maker in place to see the failure.
  using PictureMaker = QImage (*)(QSize);
  static PictureMaker setPictureMaker(PictureMaker maker);

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Hands the charts back (a chart left without views leaves the open-chart
  // list) and forgets them.
  void releaseCharts();
  void dropPicture();
  // The refresh with these bits; painted at once or at the next paint.
  void refresh(uint32_t bits, bool paintNow);
  // The viewport took its size: a new picture at that size.
  void viewportResized();
  void updateCaption();
  // The wheel of the window's charts, holders and settings, without a
  // rectangle or hover list.
  WheelRequest wheelRequest() const;
  void drawPicture(QPainter& painter, const QRect& rect);
  void attachTo(EnrCarteDuCielAffiche* chart);
  void setZoom(float zoom);
  void showScrollBars(bool shown);
  void openDetails(EnrCarteDuCielAffiche* chart);
  void toggleMoving();
  void toggleChooser();
  void toggleInformations();
  void superposeWithFile();
  void superposeWithNow();
  // Asks the outside chart whether it may close, then hands it back; false
  // (nothing changed) when it may not.
  bool releaseOutside();
  void hideOutside();
  void permute();
  void print();
  void settingChanged();  // the refresh of every setting command

  ChartWindowContext context_;
  EnrCarteDuCielAffiche* inside_ = nullptr;
  EnrCarteDuCielAffiche* outside_ = nullptr;
  mydatehour insideOwnUT_, insideOwnLocal_, outsideOwnUT_, outsideOwnLocal_;
  ChartDisplaySettings settings_;
  ChartDisplaySettings confirmed_;
  float zoom_ = 1;
  QPoint scrollOffset_;
  QImage picture_;
  bool drawStraight_ = false;  // the picture could not be made: draw onto the window
  bool painting_ = false;
  int drawings_ = 0;
  std::unique_ptr<MemTabObjetEcran> hoverList_;
  QPointer<DlgTransits> moving_;
  QPointer<DlgSelectionPlanetes> chooser_;
  QPointer<DlgInformations> informations_;
  QMenu* menu_ = nullptr;
};

// Opens a wheel window on a displayed chart through the installed MDI child
// opener (kind 2, icon 960); null when none could be opened.
TWAstroCarte* openChartWindow(const ChartWindowContext& context, EnrCarteDuCielAffiche* inside,
                              EnrCarteDuCielAffiche* outside = nullptr, const QString& title = QString());

// Makes the calculations window's "Horoscope picture" command open the wheel
// window; the program calls it at start-up.
void installChartWindowOpener();

}  // namespace display
