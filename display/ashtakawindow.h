// The ashtakavarga drawing window: the dasa, bhukti and antara periods of one
// chart over about a year around a date, drawn as a picture with a time
// scale, two buttons (and the Right and Left keys) that move the year one
// period later or earlier, hover hints in a balloon, and a popup menu to go to
// another year, list the periods, save the picture and open the help page.
//
// AshtakaWindowState holds everything but the widgets: the chart copy, the
// Julian day around which the periods are computed and its steps, the caption,
// the place of the buttons and the hover search.
//
// The window's year is that Julian day. The periods around it come from the
// natal Moon and the dasa settings alone, never from the ephemeris, so the
// range of the ephemeris in use does not bound it. Its one bound is the
// calendar's, the Gregorian one the window shows its dates in: a day is in
// range when it falls in the years -32767 to 32767 of that calendar, and the
// periods listed around it are those that begin and end on a date-hour (at
// the calendar's two ends a period that crosses it is left out). Go to year
// (6 June of the year typed, Gregorian) and the two arrows both move the year
// through that one rule (moveTo) and are refused alike: Go to year takes
// every year the arrows reach.
//
// TWDessinAshtaka draws the picture once into a cached image (dropped by
// every rebuild: a resize, a refresh of its kind, a step, another year) and
// only copies it on other paints.
//
// The period list lives in a shared holder: the listing windows opened by
// "Details" keep a weak reference to it, so once this window is gone their
// rebuilds find nothing and never read a freed list.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/balloon.h"
#include "display/textwindowashtaka.h"
#include "display/wheelhover.h"
#include "engine/carteduciel.h"
#include "foundation/mydatehour.h"

class QMenu;
class QPushButton;

namespace display {

// Commands of the window and of its popup menu.
enum AshtakaCommand : int {
  CM_ASHTAKA_CONVERT = 400,
  CM_ASHTAKA_DETAILS = 407,
  CM_ASHTAKA_HELP = 408,
  CM_ASHTAKA_GO_TO_YEAR = 409,
  CM_ASHTAKA_FORWARD = 2803,
  CM_ASHTAKA_BACK = 2804,
};

// Where the two buttons go for a client rectangle.
struct AshtakaButtons {
  QRect back;     // "&<-"
  QRect forward;  // "-&>"
};

// The squared distance under which a hover object shows its hint.
inline constexpr float kAshtakaHoverDistance = 20.0f;

class AshtakaWindowState {
 public:
  // `chart` may be null: nothing is then computed or drawn.
  AshtakaWindowState(const std::unique_ptr<Options>* options, const mydatehour& start, const CarteduCiel* chart);

  const Options* options() const { return options_ ? options_->get() : nullptr; }
  const std::unique_ptr<Options>* optionsHolder() const { return options_; }
  const CarteduCiel* chart() const { return chart_ ? &*chart_ : nullptr; }
  const mydatehour& start() const { return start_; }
  double currentJD() const { return currentJD_; }
  void setCurrentJD(double jd) { currentJD_ = jd; }
  // The shared holder of the period list (its list is null until computed).
  const std::shared_ptr<AshtakaPeriodsHolder>& periodsHolder() const { return periods_; }
  const MemTabEnrAshtaka* periods() const { return periods_->get(); }

  // The Julian day of the start date-hour, then the periods around it.
  bool setUp();
  bool ComputePeriods();
  // One period later or earlier; false (nothing changed) without periods,
  // or when the day reached is out of the window's range (see above), and
  // then `outOfRange` (when given) is set.
  bool stepForward(bool* outOfRange = nullptr);
  bool stepBack(bool* outOfRange = nullptr);
  // The calendar's last year, and the first's opposite.
  static constexpr int kCalendarYear = 32767;
  // "Go to year": 6 June (Gregorian) of the year the whole text writes
  // (digits, a sign in front, blanks around) as the new start; false,
  // nothing changed, for any other text or a year out of the window's range
  // (see above).
  bool goToYear(const std::string& text);
  // Whether the window may be centred on that day: the day falls in the
  // calendar's years (see above). When it is and `periods` is given, it
  // receives the periods listed around it, those of the options' settings
  // that begin and end on a date-hour (null when there are none to list:
  // no chart, no settings).
  bool isInRange(double jd, std::unique_ptr<MemTabEnrAshtaka>* periods = nullptr) const;

  // "List of lunar periods <last> <first>"; empty without a chart.
  std::string title() const;
  // The title, then "(<zero date-hour>, <year length>)" of the settings the
  // periods were computed with (before any, those of the options).
  std::string caption() const;

  static AshtakaButtons buttonPlaces(const QRect& client, int penWidth);
  // The first hover object in list order whose centre lies at a squared
  // distance under 20 from the point; -1 when none. `distance` receives the
  // squared distance of the last object tested.
  static int hoverSearch(const MemTabObjetEcran& list, QPoint point, float* distance = nullptr);

 private:
  double jdOf(const mydatehour& date) const;
  bool step(bool forward, bool* outOfRange);
  // The one way to another year: centres the window on `jd` and keeps the
  // periods isInRange computed when the day is in range; false, nothing
  // changed, otherwise.
  bool moveTo(double jd);

  const std::unique_ptr<Options>* options_;
  mydatehour start_;
  std::optional<CarteduCiel> chart_;
  std::shared_ptr<AshtakaPeriodsHolder> periods_ = std::make_shared<AshtakaPeriodsHolder>();
  // The window's year: the day the periods are listed around (see above).
  double currentJD_ = 0;
};

class TWDessinAshtaka : public QWidget {
  Q_OBJECT

 public:
  TWDessinAshtaka(QWidget* parent, const std::unique_ptr<Options>* options, const mydatehour& start,
                  const CarteduCiel* chart);
  ~TWDessinAshtaka() override;

  // The periods, then the first caption.
  void SetupWindow();
  // Caption, hover reset when asked, the picture dropped and painted again.
  void Rebuild(bool resetHovers);
  void ResetHoverObjects();
  void command(int id);
  void EvRefresh(uint32_t mask, uint32_t bits);

  AshtakaWindowState& state() { return state_; }
  const QImage* picture() const { return picture_.isNull() ? nullptr : &picture_; }
  int pictureDrawings() const { return drawings_; }
  MemTabObjetEcran* hoverList() const { return hoverList_.get(); }
  TWBulleTexte* balloon() const { return balloon_.data(); }
  const ObjetEcran& hoverCopy() const { return hoverCopy_; }
  float hoverDistance() const { return hoverDistance_; }
  QPushButton* forwardButton() const { return forward_; }
  QPushButton* backButton() const { return back_; }
  bool tooSmall() const { return tooSmall_; }
  // The popup menu as the right button shows it.
  QMenu* popupMenu();

  // The text asked for by "Go to year" (caption, prompt); nothing when the
  // user cancels. Tests put their own answer in place.
  using YearInput = std::function<std::optional<std::string>(QWidget* owner)>;
  static YearInput setYearInput(YearInput input);
  // How the window's refresh (2, 1) reaches the main frame after its period
  // list changed; by default sent to the top-level window.
  using FrameRefresh = std::function<void(QWidget* from, uint32_t mask, uint32_t bits)>;
  static FrameRefresh setFrameRefresh(FrameRefresh refresh);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void DrawPicture(QPainter& painter, const QRect& rect);
  void periodsChanged();
  void goToYear();
  void sayYearRefused();
  void details();

  AshtakaWindowState state_;
  QImage picture_;
  int drawings_ = 0;
  bool tooSmall_ = false;
  std::unique_ptr<MemTabObjetEcran> hoverList_;
  QPointer<TWBulleTexte> balloon_;
  ObjetEcran hoverCopy_;
  float hoverDistance_ = 0;
  QPushButton* forward_ = nullptr;
  QPushButton* back_ = nullptr;
  QMenu* menu_ = nullptr;
};

// Opens the drawing of a chart (copied) around a date through the installed
// MDI child opener (kind 8, icon 970); null when none could be opened.
TWDessinAshtaka* openAshtakaDrawingWindow(const std::unique_ptr<Options>* options, const mydatehour& start,
                                          const CarteduCiel* chart);

}  // namespace display
