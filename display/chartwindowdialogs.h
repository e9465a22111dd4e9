// The three companion dialogs of the chart window: Movings shifts the inside
// or the outside chart in time, Planets chooses the bodies drawn for each
// chart, Informations shows both charts' data. Each is a form (state, checks
// and texts, no widgets; tests drive it) and a thin QDialog over the chart
// window that copies values in and out and sends the window its events.
#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CarteduCiel;
class EnrCarteDuCielAffiche;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;

namespace display {

// ---- Movings -----------------------------------------------------------

// A sidereal day in solar days.
inline constexpr double kSiderealDay = 0.99726956568341969836;

// What a step asks of the chart window: a shift in minutes, or the reset of
// the chart to its own time.
struct TimeShiftOrder {
  bool outside = false;
  double minutes = 0;
  bool reset = false;
};

// The days of a typed count, its whole text: a number (a sign in front,
// digits with at most one decimal point) then at most one unit (MN minutes,
// D or J days, H hours, S seconds, M months of 30.4375 days, Y or A years of
// 365.25 days; letter case ignored), blanks around them aside ("1.5 d",
// "-1Y"); none for anything else ("1 min", "5x", "3 hours", "1 5").
std::optional<double> readDayCount(const std::string& text);
// The box of "Mo&ve" when the count is none, naming the field.
inline constexpr const char* kDayCountRefusal =
    "Day count: a number of days, or a number followed by one unit: MN, H, S, D or J, M, Y or A.";
// The same, 0 when no number is read.
double parseDayCount(const std::string& text);

class MovingsForm {
 public:
  bool outside = false;  // "&Inside" is checked at first
  bool sidereal = false;
  std::string dayCount;
  // The order of a step command (2402..2415); none for other commands.
  std::optional<TimeShiftOrder> step(int command) const;
};

class DlgTransits : public QDialog {
  Q_OBJECT

 public:
  // `chartWindow` receives the time-shift events.
  DlgTransits(QWidget* parent, QWidget* chartWindow);
  MovingsForm& form() { return form_; }
  // Runs a step command as its button does. "Mo&ve" with a text that is not
  // a count says so ("Bad input") and gives the count the focus.
  void runCommand(int command);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void readControls();
  MovingsForm form_;
  QPointer<QWidget> chartWindow_;
  QRadioButton* outside_;
  QRadioButton* inside_;
  QLineEdit* days_;
  QCheckBox* sidereal_;
};

// ---- Planets -----------------------------------------------------------

class PlanetsForm {
 public:
  // Edits the window's values in place; their first values stay for "Init".
  PlanetsForm(uint32_t* outsideSet, uint32_t* insideSet, uint32_t* houseBits);

  int tab = 0;  // 0 "Outside", 1 "Inside"
  std::array<bool, 13> checks{};

  // The boxes take the bits of the selected tab's set.
  void showPlanetChecks();
  // The selected tab's set takes the boxes (its other bits stay).
  void storePlanetChecks();
  // Leaving a tab stores its boxes first.
  void selectTab(int newTab);
  // "Init": the first values back, the boxes shown.
  void init();

 private:
  uint32_t* set(int which) const { return which == 0 ? outsideSet_ : insideSet_; }
  uint32_t* outsideSet_;
  uint32_t* insideSet_;
  uint32_t* houseBits_;
  uint32_t savedOutside_, savedInside_, savedHouses_;
};

class DlgSelectionPlanetes : public QDialog {
  Q_OBJECT

 public:
  DlgSelectionPlanetes(QWidget* parent, QWidget* chartWindow, uint32_t* outsideSet, uint32_t* insideSet,
                       uint32_t* houseBits);
  PlanetsForm& form() { return form_; }
  void ShowPlanetChecks();
  // "Appl&y": the boxes into the set, then the window redraws.
  void apply();
  void initValues();

 private:
  void toControls();
  void fromControls();
  PlanetsForm form_;
  QPointer<QWidget> chartWindow_;
  QTabBar* tabs_;
  std::array<QCheckBox*, 13> boxes_{};
};

// ---- Informations ------------------------------------------------------

// Both charts' lines, the difference of their dates and the vedhas of the
// outside planets on the inside Moon.
std::string informationsText(const CarteduCiel* outside, const CarteduCiel* inside);

class DlgInformations : public QDialog {
  Q_OBJECT

 public:
  DlgInformations(QWidget* parent, EnrCarteDuCielAffiche* const* outside, EnrCarteDuCielAffiche* const* inside);
  void Refresh();
  QString text() const;

 private:
  EnrCarteDuCielAffiche* const* outside_;
  EnrCarteDuCielAffiche* const* inside_;
  QLabel* label_;
};

}  // namespace display
