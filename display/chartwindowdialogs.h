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

// The days of a typed count (Windows-1252), its whole text: a number (a sign
// in front, digits with at most one decimal point) then at most one unit,
// blanks around them aside ("90", "2H", "30MN", "1Y", "3M", "1.5 d", "-1Y",
// "3 hours", "30 min", "2 jours"). A unit is one of the codes (MN minutes, H
// hours, S seconds, D or J days, M months of 30.4375 days, Y or A years of
// 365.25 days) or a word naming one of those units: minute(s), min, mn;
// hour(s), heure(s); second(s), sec; day(s), jour(s); month(s), mois;
// year(s), an(s), ann\xE9e(s); letter case ignored. None for anything else
// ("2 semaines", "5x", "1 5", "2HH").
std::optional<double> readDayCount(const std::string& text);
// The box of "Mo&ve" when the count is none, naming the field and its units.
inline constexpr const char* kDayCountRefusal =
    "Day count: a number of days, or a number followed by one unit: MN, min or minute(s); H, hour(s) or "
    "heure(s); S, sec or second(s); D, J, day(s) or jour(s); M, month(s) or mois; Y, A, year(s), an(s) or "
    "ann\xE9" "e(s).";
// The same, 0 when no number is read.
double parseDayCount(const std::string& text);

// The range of the day count's up-down, in days.
inline constexpr double kDayCountArrowLow = -16383, kDayCountArrowHigh = 16383;

class MovingsForm {
 public:
  bool outside = false;  // "&Inside" is checked at first
  bool sidereal = false;
  std::string dayCount;
  // The order of a step command (2402..2415); none for other commands.
  std::optional<TimeShiftOrder> step(int command) const;
  // An arrow of the up-down (+1 or -1): the number of the count the field's
  // reader reads (readDayCount) stepped by one in the unit typed, which
  // stays as typed ("2H" up is "3H", "30 min" down is "29 min", "90" up is
  // "91", "-1Y" up is "0Y", "1.5 d" up is "2.5 d"), within -16383..16383
  // wrapping at the ends as the up-down does; a number beyond the range is
  // brought to its nearest end ("99999" up is "16383"); an empty field
  // starts from 0 days. The field's new text; none for a text the reader
  // refuses, which stays as typed (the box of "Mo&ve" says why).
  std::optional<std::string> arrowStep(int delta) const;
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
  // An arrow of the up-down 2417 (+1 up, -1 down), as MovingsForm::arrowStep
  // says; a text that is not a count is refused as "Mo&ve" refuses it.
  void runArrow(int delta);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void readControls();
  // The box of a text that is no count ("Bad input"), the count given the
  // focus with its text selected.
  void refuseDayCount();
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
