/*
 * Connects three companion dialogs of a chart window to plain form state. The Movings dialog
 * copies its radio buttons, check box and day-count field into a MovingsForm before every action.
 * The form's step and arrowStep turn a button or an up-down arrow into a time-shift order or a new
 * field text, and each order goes to the chart window as an event. The Planets dialog edits the
 * window's planet sets in place through a PlanetsForm, copying its boxes into the form before any
 * tab change or Apply and back out afterwards. The Informations dialog rebuilds its label from
 * both charts each time Refresh runs.
 */
#include "display/chartwindowdialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <memory>

#include "data/planetset.h"
#include "documents/displayedchart.h"
#include "display/chartwheelpainters.h"
#include "display/listings/listingwriter.h"
#include "display/wheelscene.h"
#include "engine/carteduciel.h"
#include "engine/vedicchart.h"
#include "foundation/mystring.h"
#include "foundation/names.h"
#include "foundation/typedfields.h"
#include "platform/msgbox.h"
#include "platform/qttext/qttext.h"
#include "platform/qt/contexthelp.h"
#include "platform/qt/events.h"
#include "platform/strings.h"
#include "platform/qt/plaintext.h"

namespace display {

namespace {

// A string-table text turned into a QString for the widgets.
QString label(int id) { return ansiText(stringTableText(id)); }

}  // namespace

// ---- Movings -----------------------------------------------------------

namespace {

// The units of a day count, in days: the page's codes and the words that
// name the same units, in English and French (Windows-1252: "ann\xE9e").
struct DayUnit {
  // The unit as matched, in small letters; the empty name stands for a count typed with no unit,
  // which is read as days.
  const char* name;
  double days;
};
// kMonth is 365.25 / 12, one twelfth of the year used here.
constexpr double kMinute = 1.0 / 1440, kHour = 1.0 / 24, kSecond = 1.0 / 86400, kMonth = 30.4375, kYear = 365.25;
constexpr DayUnit kDayUnits[] = {
    {"", 1},           {"mn", kMinute},   {"min", kMinute},  {"minute", kMinute}, {"minutes", kMinute},
    {"h", kHour},      {"hour", kHour},   {"hours", kHour},  {"heure", kHour},    {"heures", kHour},
    {"s", kSecond},    {"sec", kSecond},  {"second", kSecond}, {"seconds", kSecond},
    {"d", 1},          {"j", 1},          {"day", 1},        {"days", 1},         {"jour", 1},
    {"jours", 1},      {"m", kMonth},     {"month", kMonth}, {"months", kMonth},  {"mois", kMonth},
    {"y", kYear},      {"a", kYear},      {"year", kYear},   {"years", kYear},    {"an", kYear},
    {"ans", kYear},    {"ann\xE9" "e", kYear}, {"ann\xE9" "es", kYear}};

// A unit's text in small letters (Windows-1252: \xC9 is \xE9's capital).
std::string smallLetters(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Only ASCII capitals change, plus the one accented capital below, so a capitalized word such
    // as "HEURES" still matches the table's small-letter entries.
    if (u >= 'A' && u <= 'Z') c = static_cast<char>(u - 'A' + 'a');
    else if (u == 0xC9) c = static_cast<char>(0xE9);
  }
  return out;
}

}  // namespace

std::optional<double> readDayCount(const std::string& typed) {
  // The number runs to the first character that cannot be in one; the unit
  // is all that follows, blanks between them aside.
  const std::string_view text(typed);
  // Blanks are in the number's set, so blanks between the number and the unit stay with the
  // number: for "1.5 d" the number is "1.5 " and the unit is "d".
  const size_t unitAt = text.find_first_not_of("0123456789.+- ");
  const std::string_view number = text.substr(0, std::min(unitAt, text.size()));
  std::string_view unit = unitAt == std::string_view::npos ? std::string_view() : text.substr(unitAt);
  // Trailing blanks go; for an empty or all-blank unit, npos + 1 wraps to 0 and the unit becomes
  // empty, which matches the table's entry for days.
  unit = unit.substr(0, unit.find_last_not_of(' ') + 1);
  const std::string name = smallLetters(unit);
  const DayUnit* found = nullptr;
  // The table's names are all distinct, so at most one entry matches.
  for (const DayUnit& u : kDayUnits)
    if (name == u.name) found = &u;
  // The unit is checked before the number, so "2 semaines" is refused without reading 2.
  if (!found) return std::nullopt;
  const std::optional<long double> value = readDecimalField(number, {-LDBL_MAX, LDBL_MAX});
  if (!value) return std::nullopt;
  // For "30MN" this is 30 × 1/1440 ≈ 0.0208 days; for "1Y" it is 365.25.
  const double days = static_cast<double>(*value) * found->days;
  // A huge number times a year's days can exceed the range of double; that count is refused
  // instead of returning infinity.
  if (!std::isfinite(days)) return std::nullopt;
  return days;
}

// A text the reader refuses moves by zero days.
double parseDayCount(const std::string& typed) { return readDayCount(typed).value_or(0); }

// Each fixed step is in minutes, and the sign gives the direction; in each pair of buttons, the
// even code steps forward and the odd code steps back.
std::optional<TimeShiftOrder> MovingsForm::step(int command) const {
  double minutes = 0;
  switch (command) {
    case 2402: minutes = 15; break;
    case 2403: minutes = -15; break;
    case 2414: minutes = 60; break;
    case 2415: minutes = -60; break;
    case 2412: minutes = 1440; break;
    case 2413: minutes = -1440; break;
    // 21600 minutes is 15 days, 43200 is 30 days and 525960 is 365.25 days.
    case 2410: minutes = 21600; break;
    case 2411: minutes = -21600; break;
    case 2408: minutes = 43200; break;
    case 2409: minutes = -43200; break;
    case 2406: minutes = 525960; break;
    case 2407: minutes = -525960; break;
    // The typed count goes from days to minutes: "2 jours" gives 2 × 1440 = 2880.
    case 2405: minutes = parseDayCount(dayCount) * 24 * 60; break;
    // Init is a reset: its minutes are unused and the Sidereal check does not scale them.
    case 2404: return TimeShiftOrder{outside, 0, true};
    default: return std::nullopt;
  }
  // With Sidereal checked, every shift counts in sidereal days, so one day becomes about 1436.07
  // minutes.
  if (sidereal) minutes *= kSiderealDay;
  return TimeShiftOrder{outside, minutes, false};
}

std::optional<std::string> MovingsForm::arrowStep(int delta) const {
  // An empty field holds no count yet: the up-down starts from 0 days.
  const size_t start = dayCount.find_first_not_of(' ');
  // An empty or all-blank field steps to "1" or "-1", with no unit.
  if (start == std::string::npos) return delta > 0 ? std::string("1") : std::string("-1");
  // The whole text must pass the reader first, so a text that Mo&ve refuses is refused here too.
  if (!readDayCount(dayCount)) return std::nullopt;
  // The count read is a number (no blank inside) then the unit as typed,
  // with the blanks before it: the number steps, the unit stays.
  const size_t numberEnd = std::min(dayCount.find_first_not_of("0123456789.+-", start), dayCount.size());
  const std::optional<long double> number =
      readDecimalField(std::string_view(dayCount).substr(start, numberEnd - start), {-LDBL_MAX, LDBL_MAX});
  if (!number) return std::nullopt;
  const double typed = static_cast<double>(*number);
  // A number outside the range is only brought to its nearest end and not stepped: 99999 becomes
  // 16383.
  double value = std::clamp(typed, kDayCountArrowLow, kDayCountArrowHigh);
  if (value == typed) {
    value += delta;
    // This wraps as the up-down does: 16383 up gives 16384, which is past the top, so the result
    // is -16383.
    if (value > kDayCountArrowHigh) value = kDayCountArrowLow;
    if (value < kDayCountArrowLow) value = kDayCountArrowHigh;
  }
  // The number with as many decimals as it needs, at most nine, with the
  // decimal point whatever the locale: the text the reader reads next.
  mystring text;
  text.setDecimal(value, 9);
  std::string out = text.getTextOrEmpty();
  if (out.find('.') != std::string::npos) {
    // Only decimals are trimmed, and only when there is a point, so a text like "2.500000000"
    // becomes "2.5" and "3.000000000" becomes "3".
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  // A small negative value rounded to nine decimals can print as "-0.000000000", which the
  // trimming turns into "-0".
  if (out == "-0") out = "0";
  std::string unit = dayCount.substr(numberEnd);
  // The unit keeps the blanks in front of it but loses those after it.
  unit.erase(unit.find_last_not_of(' ') + 1);
  return out + unit;
}

// Lays out a grid: the two radio buttons on row 0, then five rows of step buttons (backward in
// column 0, forward in column 1), then the count with its up-down beside Mo&ve, and Sidereal
// beside Init. Each control's object name is its command or control number.
DlgTransits::DlgTransits(QWidget* parent, QWidget* chartWindow) : QDialog(parent), chartWindow_(chartWindow) {
  setObjectName("4000");
  setWindowTitle("Movings");
  setModal(false);
  korvanta::answerContextHelp(this);  // F1 on a control: its pop-up
  auto* grid = new QGridLayout(this);
  outside_ = new QRadioButton("&Outside", this);
  outside_->setObjectName("2400");
  inside_ = new QRadioButton("&Inside", this);
  inside_->setObjectName("2401");
  // Inside is checked at first, which matches MovingsForm's outside = false.
  inside_->setChecked(true);
  grid->addWidget(outside_, 0, 0);
  grid->addWidget(inside_, 0, 1);
  const struct {
    int id;
    const char* text;
  } kButtons[] = {{2403, "-15 &mn"},   {2402, "+15 m&n"},    {2415, "-1 &hour"}, {2414, "+1 ho&ur"},
                  {2413, "-1 &day"},   {2412, "+1  d&ay"},   {2411, "-15 da&ys"}, {2410, "+15 day&s"},
                  {2407, "-1 yea&r"},  {2406, "+1 y&ear"}};
  int row = 1;
  for (size_t i = 0; i < std::size(kButtons); i += 2, ++row) {
    for (size_t k = 0; k < 2; ++k) {
      auto* b = new QPushButton(kButtons[i + k].text, this);
      b->setObjectName(QString::number(kButtons[i + k].id));
      // No push button is auto-default, so a focused button does not take Enter; the key reaches
      // keyPressEvent instead.
      b->setAutoDefault(false);
      const int id = kButtons[i + k].id;
      // The command number is captured by value, so each button runs its own command through
      // runCommand.
      connect(b, &QPushButton::clicked, this, [this, id] { runCommand(id); });
      grid->addWidget(b, row, static_cast<int>(k));
    }
  }
  days_ = new QLineEdit(this);
  days_->setObjectName("2418");
  auto* updown = new QWidget(this);
  updown->setObjectName("2417");
  auto* updownLayout = new QVBoxLayout(updown);
  updownLayout->setContentsMargins(0, 0, 0, 0);
  updownLayout->setSpacing(0);
  // The two arrows are stacked with no margins: up steps by +1 and down by -1.
  for (int delta : {1, -1}) {
    auto* arrow = new QToolButton(updown);
    arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
    arrow->setFixedSize(16, 10);
    connect(arrow, &QToolButton::clicked, this, [this, delta] { runArrow(delta); });
    updownLayout->addWidget(arrow);
  }
  auto* dayRow = new QHBoxLayout;
  dayRow->addWidget(days_);
  dayRow->addWidget(updown);
  grid->addLayout(dayRow, row, 0);
  auto* move = new QPushButton("Mo&ve", this);
  move->setObjectName("2405");
  move->setAutoDefault(false);
  connect(move, &QPushButton::clicked, this, [this] { runCommand(2405); });
  // row++ moves on to the last row, for Sidereal and Init.
  grid->addWidget(move, row++, 1);
  sidereal_ = new QCheckBox("Sidera&l", this);
  sidereal_->setObjectName("2419");
  grid->addWidget(sidereal_, row, 0);
  auto* init = new QPushButton("Ini&t", this);
  init->setObjectName("2404");
  init->setAutoDefault(false);
  connect(init, &QPushButton::clicked, this, [this] { runCommand(2404); });
  grid->addWidget(init, row, 1);
}

// Runs before each action, so the form always sees the widgets' current state; the count becomes
// Windows-1252 bytes for the reader.
void DlgTransits::readControls() {
  form_.outside = outside_->isChecked();
  form_.sidereal = sidereal_->isChecked();
  form_.dayCount = korvanta::toAnsi(days_->text());
}

void DlgTransits::refuseDayCount() {
  msgbox::show(this, kDayCountRefusal, stringTableText(3293), msgbox::exclamation);
  days_->setFocus();
  // The selection lets the next keystroke replace the refused count.
  days_->selectAll();
}

void DlgTransits::runCommand(int command) {
  readControls();
  // Only Mo&ve uses the typed count; checking it here shows the box instead of moving by
  // parseDayCount's 0.
  if (command == 2405 && !readDayCount(form_.dayCount)) return refuseDayCount();
  const std::optional<TimeShiftOrder> order = form_.step(command);
  // Unknown commands do nothing, and so does any command once the chart window is gone, since
  // QPointer becomes null.
  if (!order || !chartWindow_) return;
  korvanta::TimeShiftEvent event(order->outside, order->minutes, order->reset);
  // sendEvent delivers at once, so the window has already shifted when runCommand returns.
  QCoreApplication::sendEvent(chartWindow_, &event);
}

void DlgTransits::runArrow(int delta) {
  readControls();
  const std::optional<std::string> stepped = form_.arrowStep(delta);
  if (!stepped) return refuseDayCount();
  // The stepped text holds bytes of the typed field; fromLatin1 maps each byte to one character.
  days_->setText(QString::fromLatin1(stepped->c_str()));
}

void DlgTransits::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter moves by the typed count when the count has the focus, else
    // nothing. The move runs once the key is handled: a box it shows must not
    // take this key's Enter for its own.
    if (days_->hasFocus() && !event->isAutoRepeat())
      QMetaObject::invokeMethod(this, [this] { runCommand(2405); }, Qt::QueuedConnection);
    // Enter stops here whatever the focus, and never reaches QDialog's own handling of the key.
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- Planets -----------------------------------------------------------

PlanetsForm::PlanetsForm(uint32_t* outsideSet, uint32_t* insideSet, uint32_t* houseBits)
    : outsideSet_(outsideSet),
      insideSet_(insideSet),
      houseBits_(houseBits),
      savedOutside_(outsideSet ? *outsideSet : 0),
      savedInside_(insideSet ? *insideSet : 0),
      savedHouses_(houseBits ? *houseBits : 0) {}

// For a null set, the checks keep their values.
void PlanetsForm::showPlanetChecks() {
  const uint32_t* s = set(tab);
  if (!s) return;
  checks = planetChecksOf(*s);
}

// Does nothing for a null set; otherwise the set's new value comes from planetSetWithChecks,
// applied to its current value and the boxes.
void PlanetsForm::storePlanetChecks() {
  uint32_t* s = set(tab);
  if (!s) return;
  *s = planetSetWithChecks(*s, checks);
}

// Storing before the tab changes puts the boxes into the tab being left. That set is written at
// once, but the window redraws only on Apply.
void PlanetsForm::selectTab(int newTab) {
  storePlanetChecks();
  tab = newTab;
  showPlanetChecks();
}

// Restores all three values taken at construction, house bits included, then shows the selected
// tab's set; nothing is redrawn here.
void PlanetsForm::init() {
  if (outsideSet_) *outsideSet_ = savedOutside_;
  if (insideSet_) *insideSet_ = savedInside_;
  if (houseBits_) *houseBits_ = savedHouses_;
  showPlanetChecks();
}

DlgSelectionPlanetes::DlgSelectionPlanetes(QWidget* parent, QWidget* chartWindow, uint32_t* outsideSet,
                                           uint32_t* insideSet, uint32_t* houseBits)
    : QDialog(parent), form_(outsideSet, insideSet, houseBits), chartWindow_(chartWindow) {
  setObjectName("2650");
  setWindowTitle("Planets");
  setModal(false);
  korvanta::answerContextHelp(this);  // F1 on a control: its pop-up
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("2651");
  tabs_->addTab(label(3301));
  tabs_->addTab(label(3302));
  layout->addWidget(tabs_);
  const char* kTexts[13] = {"&Sun",  "M&oon",  "&Mercury", "&Venus",   "M&ars",  "&Jupiter", "Sa&turn",
                            "&Rahu", "&Ketu", "&Uranus",  "&Neptune", "&Pluto", "&Fortune"};
  auto* grid = new QGridLayout;
  // i % 7 and i / 7 put the first seven boxes in column 0 and the other six in column 1; the
  // object names run from 2652 to 2664.
  for (int i = 0; i < 13; ++i) {
    boxes_[i] = new QCheckBox(kTexts[i], this);
    boxes_[i]->setObjectName(QString::number(2652 + i));
    grid->addWidget(boxes_[i], i % 7, i / 7);
  }
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  auto* applyButton = new QPushButton("Appl&y", this);
  applyButton->setObjectName("2666");
  auto* initButton = new QPushButton("&Init", this);
  initButton->setObjectName("2665");
  applyButton->setAutoDefault(false);
  initButton->setAutoDefault(false);
  buttons->addWidget(applyButton);
  buttons->addWidget(initButton);
  layout->addLayout(buttons);
  connect(applyButton, &QPushButton::clicked, this, &DlgSelectionPlanetes::apply);
  connect(initButton, &QPushButton::clicked, this, &DlgSelectionPlanetes::initValues);
  // Connected only after the boxes exist. The boxes are read while the form's tab is still the old
  // one, so selectTab stores them in the set being left.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    fromControls();
    form_.selectTab(index);
    toControls();
  });
  // At start the boxes show tab 0's set.
  form_.showPlanetChecks();
  toControls();
}

void DlgSelectionPlanetes::toControls() {
  // boxes_ and checks both hold 13 entries, one per body.
  for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(form_.checks[i]);
}

void DlgSelectionPlanetes::fromControls() {
  for (size_t i = 0; i < boxes_.size(); ++i) form_.checks[i] = boxes_[i]->isChecked();
}

// Rereads the selected tab's set into the boxes, dropping any box changes not yet applied.
void DlgSelectionPlanetes::ShowPlanetChecks() {
  form_.showPlanetChecks();
  toControls();
}

void DlgSelectionPlanetes::apply() {
  fromControls();
  // The set is written even when the chart window is gone; only the redraw needs the window.
  form_.storePlanetChecks();
  if (!chartWindow_) return;
  korvanta::RefreshEvent event(korvanta::kRefreshChartPicture, 4);
  QCoreApplication::sendEvent(chartWindow_, &event);
}

// Init is the restore followed by an Apply, so the window redraws with the first values.
void DlgSelectionPlanetes::initValues() {
  form_.init();
  toControls();
  apply();
}

// ---- Informations ------------------------------------------------------

std::string informationsText(const CarteduCiel* outside, const CarteduCiel* inside) {
  // The text is empty when both charts are null.
  std::string t;
  // Each chart's line holds the last name, first name, UT date in long form, city, and the label
  // of that chart's side.
  auto line = [&](const CarteduCiel& c, int which) {
    const mystring ut = c.birthdatehourut.toLongText();
    t += listing::field(c.person.lastname) + " " +
         listing::field(c.person.firstname) + " " +
         (ut.getText() ? ut.getText() : "") + " " +
         listing::field(c.birthplace.city) + " (" +
         listing::text(which) + ")\n";
  };
  // The inside chart's line comes first, then the outside chart's.
  if (inside) line(*inside, 3302);
  if (outside) line(*outside, 3301);
  if (inside && outside) {
    mystring difference;
    // The outside date minus the inside date, with nine decimals.
    difference.setDecimal(outside->birthdatehourut - inside->birthdatehourut, 9);
    t += listing::text(3581) + "=" + (difference.getText() ? difference.getText() : "") + "\n";
    // The vedha lines appear only when both charts are present.
    t += vedhaLines(*inside, *outside);
  }
  return t;
}

// Holds pointers to the window's chart pointers, so a later Refresh sees whichever charts the
// window shows at that time.
DlgInformations::DlgInformations(QWidget* parent, EnrCarteDuCielAffiche* const* outside,
                                 EnrCarteDuCielAffiche* const* inside)
    : QDialog(parent), outside_(outside), inside_(inside) {
  setObjectName("2801");
  setWindowTitle("Informations");
  setModal(false);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  label_ = korvanta::plainLabel(QString(), this);
  label_->setObjectName("2802");
  label_->setMinimumSize(498, 260);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setWordWrap(true);
  layout->addWidget(label_);
  // The label is filled once here; later changes appear only through Refresh.
  Refresh();
}

void DlgInformations::Refresh() {
  // Without the outer pointers the label keeps its text; a null chart only drops its own line.
  if (!outside_ || !inside_) return;
  const EnrCarteDuCielAffiche* o = *outside_;
  const EnrCarteDuCielAffiche* i = *inside_;
  label_->setText(ansiText(informationsText(o ? &o->chart : nullptr, i ? &i->chart : nullptr)));
}

// The label's text as Refresh last set it.
QString DlgInformations::text() const { return label_->text(); }

}  // namespace display
