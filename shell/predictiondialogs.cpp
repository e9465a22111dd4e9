/*
 * Builds the Qt dialogs for primary directions and the sidereal solar return, each over its form,
 * plus the three Prediction commands that pick a horoscope file and then run a dialog or open a
 * window. Each dialog copies the form's values into widgets with fromForm, and copies them back
 * with toForm before any form action. When the form refuses, the dialog shows the InputError it
 * returns. The commands share predictionClock and pickChart, and addPredictionCommands registers
 * them under their menu numbers.
 */
#include "shell/predictiondialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/horoscopefile.h"
#include "data/options.h"
#include "display/ashtakawindow.h"
#include "display/balloon.h"
#include "display/chartwindow.h"
#include "display/chartwindowdialogs.h"
#include "display/mdichild.h"
#include "display/textwindowdirections.h"
#include "engine/carteduciel.h"
#include "platform/qt/ansi.h"
#include "platform/qt/modal.h"
#include "platform/qt/waitcursor.h"
#include "platform/strings.h"
#include "shell/app.h"
#include "shell/dialogcontrols.h"
#include "shell/frame.h"
#include "shell/parts.h"
#include "shell/wiring.h"
#include "platform/qt/plaintext.h"

#include <stdexcept>

namespace shell {

using korvanta::fromAnsi;
using korvanta::toAnsi;

// A function-local static, made from systemClock on the first call. Returning a reference lets a
// caller replace it, and every later command and dialog then reads the replacement.
Clock& predictionClock() {
  static Clock clock = systemClock();
  return clock;
}

namespace {

// For the fixed English captions written in this file; texts that come from forms go through
// fromAnsi instead.
QString latin(const char* text) { return QString::fromLatin1(text); }

// Named by its control number so the label can be found by that number. The minimum width keeps an
// empty or short text from collapsing its column.
QLabel* staticText(QWidget* parent, int id, const std::string& text) {
  auto* label = korvanta::plainLabel(fromAnsi(text), parent);
  label->setObjectName(QString::number(id));
  label->setMinimumWidth(160);
  return label;
}

// Builds one checkable item per name. An index past the end of checked starts unchecked, so a
// shorter vector is accepted: three names with checked {true} give checked, unchecked, unchecked.
QListWidget* checkList(QWidget* parent, int id, const std::vector<std::string>& names,
                       const std::vector<bool>& checked) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::number(id));
  for (size_t i = 0; i < names.size(); ++i) {
    auto* item = new QListWidgetItem(fromAnsi(names[i]), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(i < checked.size() && checked[i] ? Qt::Checked : Qt::Unchecked);
  }
  return list;
}

// One bool per item in item order, the shape the form's check vectors have, so toForm can assign
// the result directly.
std::vector<bool> checksOf(const QListWidget* list) {
  std::vector<bool> checked;
  for (int i = 0; i < list->count(); ++i) checked.push_back(list->item(i)->checkState() == Qt::Checked);
  return checked;
}

std::string textOf(const QLineEdit* edit) { return toAnsi(edit->text()); }

// Each of the three arrays must hold four entries, and every text pointer must be non-null,
// because each one is dereferenced.
QGroupBox* chartGroup(QWidget* parent, const char* caption, const char* const labels[4], const int ids[4],
                      const std::string* texts[4]) {
  auto* group = new QGroupBox(latin(caption), parent);
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(korvanta::plainLabel(latin(labels[i])), i, 0);
    grid->addWidget(staticText(group, ids[i], *texts[i]), i, 1);
  }
  return group;
}

}  // namespace

// ---------------------------------------------------------------- Primary directions

DlgDirectionsPrimaires::DlgDirectionsPrimaires(QWidget* parent, const CarteduCiel* chart,
                                               const MemTabAspects* aspects,
                                               std::unique_ptr<MemTabEnrDirection>& list, std::string& title)
    : FormDialog(parent, "html/dialogs/adlgdp.htm"), form(chart, aspects), list_(list), title_(title) {
  setObjectName(QStringLiteral("2900"));
  setWindowTitle(QStringLiteral("Primary directions"));
  // Must run before the widgets below are built: the check lists take their names and initial
  // checks from the vectors that setUp fills.
  form.setUp();

  static const char* const labels[4] = {"Last Name:", "First Name:", "Birth Date TU:", "City:"};
  static const int ids[4] = {2921, 2924, 2922, 2923};
  const std::string* texts[4] = {&form.lastName, &form.firstName, &form.birthDate, &form.city};
  auto* group = chartGroup(this, "Choosen horoscope", labels, ids, texts);

  // Ages in years with decimals ("2.5"); the form refuses what does not read,
  // so that nothing typed is dropped without a word.
  firstAge_ = edit(2902, 32767);
  lastAge_ = edit(2903, 32767);
  firstAge_->setMaximumWidth(80);
  lastAge_->setMaximumWidth(80);
  sort_ = checkBox(this, 2925, "&Sort by age");
  latitude_ = checkBox(this, 2919, "With &latitude");
  sun_ = checkBox(this, 2929, "&RA Sun correction");

  auto* options = new QGridLayout;
  options->addWidget(korvanta::plainLabel(latin("Year old begin:")), 0, 0);
  options->addWidget(firstAge_, 0, 1);
  options->addWidget(korvanta::plainLabel(latin("Year old end:")), 1, 0);
  options->addWidget(lastAge_, 1, 1);
  options->addWidget(sort_, 0, 2);
  options->addWidget(latitude_, 1, 2);
  options->addWidget(sun_, 2, 2);
  options->setColumnStretch(3, 1);

  // The two lists on the left choose what is searched, and the two on the right the filter. Each
  // pair starts from the same names but keeps its own checks.
  bodies_ = checkList(this, 2928, form.bodyNames, form.bodies);
  aspects_ = checkList(this, 2920, form.aspectNames, form.aspects);
  filterBodies_ = checkList(this, 2927, form.bodyNames, form.filterBodies);
  filterBodies_->setAccessibleName(QStringLiteral("ListBox4"));
  filterAspects_ = checkList(this, 2950, form.aspectNames, form.filterAspects);

  auto* lists = new QGridLayout;
  lists->addWidget(korvanta::plainLabel(latin("Planets:")), 0, 0);
  lists->addWidget(korvanta::plainLabel(latin("Aspects:")), 0, 1);
  auto* filter = korvanta::plainLabel(latin("Filter:"));
  filter->setObjectName(QStringLiteral("101"));
  lists->addWidget(filter, 0, 2, 1, 2);
  lists->addWidget(bodies_, 1, 0);
  lists->addWidget(aspects_, 1, 1);
  lists->addWidget(filterBodies_, 1, 2);
  lists->addWidget(filterAspects_, 1, 3);

  auto* ok = button(1, QStringLiteral("OK"));
  ok->setDefault(true);
  auto* cancel = button(2, QStringLiteral("Cancel"));
  auto* help = button(9, QStringLiteral("Help"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(options);
  layout->addLayout(lists);
  layout->addLayout(buttonRow({ok, cancel, help}));

  connect(ok, &QPushButton::clicked, this, &DlgDirectionsPrimaires::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, &FormDialog::showHelp);
  // Covers only the ages and the check boxes; the four lists already got their checks when
  // checkList built them.
  fromForm();
}

void DlgDirectionsPrimaires::fromForm() {
  firstAge_->setText(fromAnsi(form.firstAge));
  lastAge_->setText(fromAnsi(form.lastAge));
  sort_->setChecked(form.sortByAge);
  latitude_->setChecked(form.withLatitude);
  sun_->setChecked(form.sunCorrection);
}

// Also reads the four lists, which fromForm never writes back. Every OK therefore sends the
// current checks, and the form refuses a list left with nothing checked.
void DlgDirectionsPrimaires::toForm() {
  form.firstAge = textOf(firstAge_);
  form.lastAge = textOf(lastAge_);
  form.sortByAge = sort_->isChecked();
  form.withLatitude = latitude_->isChecked();
  form.sunCorrection = sun_->isChecked();
  form.bodies = checksOf(bodies_);
  form.aspects = checksOf(aspects_);
  form.filterBodies = checksOf(filterBodies_);
  form.filterAspects = checksOf(filterAspects_);
}

// The dialog closes only on a successful ok. A failure that carries no error, as when the form has
// no chart, shows nothing and leaves the dialog open.
void DlgDirectionsPrimaires::okPressed() {
  toForm();
  std::optional<InputError> error;
  if (form.ok(list_, title_, error)) {
    accept();
    return;
  }
  if (error) showError(*error);
}

// ---------------------------------------------------------------- Solar return

DlgRevolutionSolaire::DlgRevolutionSolaire(QWidget* parent, OptionsHolder options, OpenChartsHolder* openCharts,
                                           std::unique_ptr<EnrCarteDuCielAffiche>* natal, Clock clock,
                                           ReturnWheelOpener wheel, CityChooser cities)
    : FormDialog(parent, "html/dialogs/adlgrs.htm"),
      form(options, openCharts, natal, cities ? std::move(cities) : citiesList(this, options), std::move(clock),
           std::move(wheel), korvanta::windowHandle(this)) {
  setObjectName(QStringLiteral("2851"));
  setWindowTitle(QStringLiteral("Sidereal solar return"));
  // Fills the natal texts from the command's chart, and sets the age as the clock's year minus the
  // birth year. For a birth thirty calendar years back, the age is "30" and the title is proposed
  // from it.
  form.setUp();

  static const char* const labels[4] = {"Name:", "First name:", "Birth date U.T.:", "City:"};
  static const int ids[4] = {2723, 2722, 2721, 2720};
  const std::string* texts[4] = {&form.natalLastName, &form.natalFirstName, &form.natalBirth, &form.natalCity};
  auto* group = chartGroup(this, "Selected horoscope", labels, ids, texts);

  age_ = edit(2714, 49);
  movable_ = checkBox(this, 2715, "S.S.R. in &movable zodiac");
  title_ = edit(2719, SolarReturnForm::kTitleRoom);
  place_.city = edit(2702, 34);
  place_.county = edit(2701, 30);
  place_.state = edit(2705, 59);
  place_.country = edit(2717, 59);
  place_.longitude = edit(2704, 49);
  place_.latitude = edit(2703, 49);
  place_.feedback = feedbackField(2716);
  auto* find = button(2718, latin("Find pla&ce longitude and latitude"));
  auto* home = button(2707, latin("&For my sweet home city"));
  auto* list = button(2706, latin("C&ities list..."));

  auto* grid = new QGridLayout;
  int row = 0;
  // Puts the caption in column 0 and the field in column 1, then moves to the next row. The check
  // box and the two place buttons have no caption and are placed straight into column 1.
  auto add = [&](const char* label, QWidget* field) {
    grid->addWidget(korvanta::plainLabel(latin(label)), row, 0);
    grid->addWidget(field, row++, 1);
  };
  add("Age:", age_);
  grid->addWidget(movable_, row++, 1);
  add("Title:", title_);
  add("City:", place_.city);
  add("County:", place_.county);
  add("State:", place_.state);
  add("Country:", place_.country);
  grid->addWidget(find, row++, 1);
  grid->addWidget(home, row++, 1);
  add("Longitude:", place_.longitude);
  add("Latitude:", place_.latitude);
  add("Feedback research:", place_.feedback);

  auto* buttons = new QHBoxLayout;
  auto* ok = button(1, QStringLiteral("OK"));
  ok->setDefault(true);
  auto* cancel = button(2, QStringLiteral("Cancel"));
  auto* help = button(9, latin("&Help"));
  buttons->addWidget(list);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &DlgRevolutionSolaire::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, &FormDialog::showHelp);
  // The title is copied into the form before ageChanged, so an edited title is seen. The title
  // follows the new age only while it still equals the one last proposed; a title the user changed
  // stays as typed.
  connect(age_, &QLineEdit::textEdited, this, [this] {
    form.age = textOf(age_);
    form.title = textOf(title_);
    form.ageChanged();
    title_->setText(fromAnsi(form.title));
  });
  // The city list and the home city go through run, which checks and copies the texts first and
  // shows the form's result afterwards.
  connect(list, &QPushButton::clicked, this, [this] { run(&SolarReturnForm::chooseCity); });
  connect(home, &QPushButton::clicked, this, [this] { run(&SolarReturnForm::homeCity); });
  // findPlace returns an error when the city is empty. fromForm still runs before the error box,
  // so whatever the lookup filled in is shown either way.
  connect(find, &QPushButton::clicked, this, [this] {
    if (!textsKept()) return;
    toForm();
    std::optional<InputError> error = form.findPlace();
    fromForm();
    if (error) showError(*error);
  });
  fromForm();
}

void DlgRevolutionSolaire::fromForm() {
  age_->setText(fromAnsi(form.age));
  movable_->setChecked(form.movable);
  title_->setText(fromAnsi(form.title));
  showPlace(place_, placeTextsOf(form));
}

void DlgRevolutionSolaire::toForm() {
  form.age = textOf(age_);
  form.movable = movable_->isChecked();
  form.title = textOf(title_);
  readPlace(place_, placeTextsOf(form));
}

// Called before every toForm in this dialog, so a text the user declines to keep stops the action
// before the form changes.
bool DlgRevolutionSolaire::textsKept() { return keptAsTyped({{title_, "Title", true}}, place_, true); }

// The form action runs between toForm and fromForm, so it sees the typed texts and the widgets
// then show what it changed.
void DlgRevolutionSolaire::run(void (SolarReturnForm::*action)()) {
  if (!textsKept()) return;
  toForm();
  (form.*action)();
  fromForm();
}

// The form may show its own message boxes during ok, while an InputError it returns is shown here.
// Accept happens only when the return chart was computed, listed and opened in a wheel.
void DlgRevolutionSolaire::okPressed() {
  if (!textsKept()) return;
  toForm();
  std::optional<InputError> error;
  if (form.ok(error)) {
    accept();
    return;
  }
  if (error) showError(*error);
}

// ---------------------------------------------------------------- The commands

namespace {


// The horoscope file the user picks, as a displayed chart of the command's;
// null when cancelled or refused (its box shown).
std::unique_ptr<EnrCarteDuCielAffiche> pickChart(MDIFPCadre& frame) {
  std::unique_ptr<EnrCarteDuCielAffiche> chart;
  // Without options no file is offered: the runtime error is shown and a null chart returned.
  if (!frame.EnsureOptions()) {
    frame.runTimeError();
    return chart;
  }
  // A failed open and a cancel both end with a reset, so a partly filled chart never reaches the
  // command.
  bool cancelled = false;
  if (!openHoroscopeFile(&chart, korvanta::windowHandle(&frame), korvanta::windowHandle(&frame),
                         frame.holders().options.get(), cancelled, nullptr) ||
      cancelled)
    chart.reset();
  return chart;
}

void solarReturnCommand(MDIFPCadre& frame) {
  std::unique_ptr<EnrCarteDuCielAffiche> natal = pickChart(frame);
  if (!natal) return;
  Holders& h = frame.holders();
  const display::TextWindowContext context = windowContext(h);
  // Returns false when there is no MDI child opener or openChild fails. Superposition defaults are
  // set only on a window that opened.
  ReturnWheelOpener wheel = [context](EnrCarteDuCielAffiche* inside, EnrCarteDuCielAffiche* outside) {
    display::MdiChildOpener* opener = display::mdiChildOpener();
    if (!opener) return false;
    korvanta::WaitCursor wait;
    auto* window = new display::TWAstroCarte(nullptr, QString(), context, inside, outside);
    if (!opener->openChild(window, QString(), display::kMdiChartListing, 960)) return false;
    window->SetSuperposeDefaults(true);
    return true;
  };
  try {
    // The natal holder is passed by address: an accepted OK moves the chart into the open charts
    // and the command's pointer is left empty. Any exception from the dialog ends in runTimeError.
    DlgRevolutionSolaire dialog(&frame, &h.options, &h.openCharts, &natal, predictionClock(), wheel);
    korvanta::runModal(dialog);
  } catch (...) {
    frame.runTimeError();
  }
  // A natal chart the wheel did not take goes with the command.
}

void ashtakavargaCommand(MDIFPCadre& frame) {
  // The time is read before the file dialog, so the drawing uses the moment the command started,
  // not the moment the file was picked.
  const mydatehour now = predictionClock()();
  std::unique_ptr<EnrCarteDuCielAffiche> chart = pickChart(frame);
  if (!chart) return;
  try {
    korvanta::WaitCursor wait;
    // A false return is turned into an exception, so both kinds of failure reach the same
    // runTimeError.
    if (!display::openAshtakaDrawingWindow(&frame.holders().options, now, &chart->chart))
      throw std::runtime_error("no window");
  } catch (...) {
    frame.runTimeError();
  }
}

void directionsCommand(MDIFPCadre& frame) {
  std::unique_ptr<EnrCarteDuCielAffiche> chart = pickChart(frame);
  if (!chart) return;
  Holders& h = frame.holders();
  try {
    std::unique_ptr<MemTabEnrDirection> list;
    std::string title;
    // The list and title are written only by an OK that ends the dialog. The directions window
    // therefore opens only when the dialog was accepted and the search produced a list.
    DlgDirectionsPrimaires dialog(&frame, &chart->chart, h.aspects.get(), list, title);
    if (korvanta::runModal(dialog) == QDialog::Accepted && list) {
      if (!display::openDirectionsWindow(h.aspects.get(), list.get(), title.c_str(), &h.options, &chart->chart))
        frame.runTimeError();
    }
  } catch (...) {
    frame.runTimeError();
  }
}

}  // namespace

// Keys are the menu command numbers; assigning to a key already present replaces its command.
void addPredictionCommands(Parts& parts) {
  parts.commands[10402] = solarReturnCommand;
  parts.commands[10403] = ashtakavargaCommand;
  parts.commands[10404] = directionsCommand;
}

}  // namespace shell
