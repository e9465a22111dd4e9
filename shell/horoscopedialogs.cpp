/*
 * Builds the Qt dialogs over plain form objects: the new horoscope, the cities list, the time
 * zones list and the home city, and wires two of them into Parts. Each dialog copies its widgets
 * into its form (toForm, readPlace, readDate), calls one form action and copies the form back
 * (fromForm). Any InputError is then shown through showError, which finds the failing control by
 * its number as object name. FormDialog gives the edits a room property, and keptAsTyped refuses
 * unstorable or over-long text before any form action sees it. The nested city and zone lists run
 * modally through the CityChooser and RegimeChooser closures.
 */
#include "shell/horoscopedialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <ctime>

#include "documents/birthvalues.h"
#include "documents/displayedchart.h"
#include "foundation/typedfields.h"
#include "platform/msgbox.h"
#include "platform/qt/ansi.h"
#include "platform/qt/modal.h"
#include "platform/qt/waitcursor.h"
#include "platform/strings.h"
#include "shell/app.h"
#include "shell/dialogcontrols.h"
#include "shell/frame.h"
#include "shell/parts.h"
#include "platform/qt/plaintext.h"

namespace shell {

using korvanta::fromAnsi;
using korvanta::toAnsi;

namespace {

// Only for the fixed ASCII labels of this file; typed and stored text goes through the ANSI
// conversions below.
QString text(const char* latin1) { return QString::fromLatin1(latin1); }

void addRow(QGridLayout* grid, int row, int column, const char* label, QWidget* field) {
  grid->addWidget(korvanta::plainLabel(text(label)), row, column);
  grid->addWidget(field, row, column + 1);
}

// Edit text to stored bytes by the program's ANSI conversion; showText is the reverse.
std::string textOf(const QLineEdit* edit) { return toAnsi(edit->text()); }

void showText(QLineEdit* edit, const std::string& value) { edit->setText(fromAnsi(value)); }

}  // namespace

// Writes through the PlaceTexts view into the strings it refers to (a form's, via placeTextsOf).
// The feedback box is read-only and is never read back.
void readPlace(const PlaceEdits& e, const PlaceTexts& t) {
  t.city = textOf(e.city);
  t.county = textOf(e.county);
  t.state = textOf(e.state);
  t.country = textOf(e.country);
  t.longitude = textOf(e.longitude);
  t.latitude = textOf(e.latitude);
}

void showPlace(const PlaceEdits& e, const PlaceTexts& t) {
  showText(e.city, t.city);
  showText(e.county, t.county);
  showText(e.state, t.state);
  showText(e.country, t.country);
  showText(e.longitude, t.longitude);
  showText(e.latitude, t.latitude);
  // Feedback is shown only; readPlace has no counterpart for it.
  e.feedback->setPlainText(fromAnsi(t.feedback));
}

namespace {

// Painting is held off while the list is cleared and refilled, so a page of lines is drawn once
// rather than per item.
void showLines(QListWidget* list, const std::vector<std::string>& lines) {
  list->setUpdatesEnabled(false);
  list->clear();
  for (const std::string& line : lines) list->addItem(fromAnsi(line));
  list->setUpdatesEnabled(true);
}

}  // namespace

FormDialog::FormDialog(QWidget* parent, const char* helpTopic) : QDialog(parent), helpTopic_(helpTopic) {}

namespace {
// The property of an edit that holds the room of its record.
constexpr const char* kRoomProperty = "room";
}  // namespace

// Every edit is named by its control number and carries its record's room. keptAsTyped reads the
// room back, and only a positive room gets a length check.
QLineEdit* FormDialog::edit(int id, int room) {
  QLineEdit* e = lineEdit(this, id);
  e->setProperty(kRoomProperty, room);
  return e;
}

QPushButton* FormDialog::button(int id, const QString& label) { return pushButton(this, id, label); }

QPlainTextEdit* FormDialog::feedbackField(int id) {
  auto* field = new QPlainTextEdit(this);
  field->setObjectName(name(id));
  field->setReadOnly(true);
  field->setFixedHeight(60);
  return field;
}

// The box shows the error text under the string-table caption. Control 0 means no control is
// focused afterwards.
void FormDialog::showError(const InputError& error) {
  msgbox::show(korvanta::windowHandle(this), error.text, stringTableText(error.caption), msgbox::exclamation);
  if (error.control == 0) return;
  // The lookup works because every control here is given its control number as object name.
  auto* control = findChild<QWidget*>(QString::number(error.control));
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    // With selectAll the whole bad text is selected so typing replaces it; otherwise the caret
    // stays without a selection.
    if (error.selectAll) line->selectAll();
    else line->deselect();
  }
}

void FormDialog::showHelp() { showDialogHelp(this, helpTopic_); }

// Checks the fields in the order given and stops at the first that fails. Characters outside ANSI
// are checked first; for chart text only those refusedInChartText keeps count. The length against
// the room is checked only when the characters passed: an edit of room 29 holding 30 characters is
// refused by textLengthRefusal. Later fields go unchecked once one fails.
bool FormDialog::keptAsTyped(std::initializer_list<NamedEdit> fields) {
  for (const NamedEdit& field : fields) {
    std::u32string outside = korvanta::charactersOutsideAnsi(field.edit->text());
    if (field.chartText) outside = refusedInChartText(std::move(outside));
    std::string text = korvanta::unstorableCharactersMessage(outside, field.name);
    const int room = field.edit->property(kRoomProperty).toInt();
    if (text.empty() && room > 0) text = textLengthRefusal(field.name, static_cast<size_t>(room), textOf(field.edit));
    if (text.empty()) continue;
    // The failing edit is focused with its text selected, under caption 3293.
    showError(InputError{field.edit->objectName().toInt(), 0, true, 3293, std::move(text)});
    return false;
  }
  return true;
}

// Person fields first, then the four place names, which are chart text when chartPlace is set,
// then the coordinates, which never are.
bool FormDialog::keptAsTyped(std::initializer_list<NamedEdit> fields, const PlaceEdits& place, bool chartPlace) {
  return keptAsTyped(fields) && keptAsTyped({{place.city, "City", chartPlace},
                                             {place.county, "County", chartPlace},
                                             {place.state, "State", chartPlace},
                                             {place.country, "Country", chartPlace},
                                             {place.longitude, "Longitude"},
                                             {place.latitude, "Latitude"}});
}

bool FormDialog::event(QEvent* e) {
  // Context-help requests are handled before the dialog's own event handling.
  if (contextHelpEvent(this, e)) return true;
  return QDialog::event(e);
}

// The nested lists of a dialog, run modally over it.
CityChooser citiesList(QWidget* owner, OptionsHolder options) {
  // The closure keeps the owner and holder by value, so the form can call it later. Each call
  // builds a fresh list dialog, and only an accepted list counts as a choice.
  return [owner, options](Ville& city, std::string& state, std::string& country) {
    DlgListeVilles list(owner, options, city, state, country);
    return korvanta::runModal(list) == QDialog::Accepted;
  };
}

RegimeChooser zonesList(QWidget* owner) {
  return [owner](RegimeHoraire& regime) {
    DlgListeZones list(owner, regime);
    return korvanta::runModal(list) == QDialog::Accepted;
  };
}

// ---------------------------------------------------------------- New horoscope

namespace {

// Date parts stay as typed text for the form to parse; era and Julian come from the check boxes.
DateFields readDate(const DateControls& c) {
  DateFields d;
  d.month = textOf(c.month);
  d.day = textOf(c.day);
  d.year = textOf(c.year);
  d.hour = textOf(c.hour);
  d.minute = textOf(c.minute);
  d.second = textOf(c.second);
  d.era = c.era->isChecked();
  d.julian = c.julian->isChecked();
  return d;
}

void showDate(const DateControls& c, const DateFields& d) {
  showText(c.month, d.month);
  showText(c.day, d.day);
  showText(c.year, d.year);
  showText(c.hour, d.hour);
  showText(c.minute, d.minute);
  showText(c.second, d.second);
  c.era->setChecked(d.era);
  c.julian->setChecked(d.julian);
}

}  // namespace

// A null prefill reaches the form as an empty string. The caller's chart, backup and database
// flags are touched only by okPressed.
DlgNouvelleCarte::DlgNouvelleCarte(QWidget* parent, EnrCarteDuCielAffiche& chart, bool& backup, bool& database,
                                   OptionsHolder options, const char* prefill)
    : FormDialog(parent, "html/dialogs/adlgnc.htm"),
      form(options, prefill ? prefill : "", citiesList(this, options), zonesList(this)),
      chart_(chart),
      backup_(backup),
      database_(database) {
  setObjectName(QStringLiteral("600"));
  setWindowTitle(QStringLiteral("New horoscope"));

  auto* top = new QVBoxLayout(this);
  auto* person = new QGridLayout;
  // The second number is the room of the record field; keptAsTyped refuses longer text.
  lastName_ = edit(218, 29);
  firstName_ = edit(217, 29);
  addRow(person, 0, 0, "Last Name:", lastName_);
  addRow(person, 1, 0, "First Name:", firstName_);
  auto* sexBox = new QGroupBox(QStringLiteral("Sexe"), this);
  auto* sexRow = new QHBoxLayout(sexBox);
  neuter_ = new QRadioButton(QStringLiteral("&N"), sexBox);
  woman_ = new QRadioButton(QStringLiteral("&F"), sexBox);
  man_ = new QRadioButton(QStringLiteral("&M"), sexBox);
  neuter_->setObjectName(QStringLiteral("214"));
  woman_->setObjectName(QStringLiteral("215"));
  man_->setObjectName(QStringLiteral("216"));
  for (QRadioButton* r : {neuter_, woman_, man_}) sexRow->addWidget(r);
  person->addWidget(sexBox, 0, 2, 2, 1);
  top->addLayout(person);

  // Builds one date group. The local and UT groups share it, differing only in titles, shortcut
  // letters and ids.
  auto dateGroup = [this](const char* title, const int ids[8], const char* eraText, const char* julianText,
                          DateControls& c) {
    auto* group = new QGroupBox(text(title), this);
    auto* grid = new QGridLayout(group);
    c.month = edit(ids[0], 2);
    c.day = edit(ids[1], 2);
    c.year = edit(ids[2], 5);
    c.hour = edit(ids[3], 2);
    c.minute = edit(ids[4], 2);
    c.second = edit(ids[5], 5);  // hundredths too ("56.78"), as a horoscope file holds them
    c.era = checkBox(group, ids[6], eraText);
    c.julian = checkBox(group, ids[7], julianText);
    addRow(grid, 0, 0, "Month:", c.month);
    addRow(grid, 0, 2, "Day:", c.day);
    addRow(grid, 0, 4, "Year:", c.year);
    addRow(grid, 1, 0, "Hour:", c.hour);
    addRow(grid, 1, 2, "Minute:", c.minute);
    addRow(grid, 1, 4, "Second:", c.second);
    grid->addWidget(c.era, 0, 6);
    grid->addWidget(c.julian, 1, 6);
    return group;
  };
  // Ids in the order the group reads them: month, day, year, hour, minute, second, era, Julian.
  static const int kLocalIds[8] = {237, 238, 236, 234, 233, 232, 235, 231};
  static const int kUtIds[8] = {229, 230, 228, 226, 225, 224, 227, 223};
  top->addWidget(dateGroup("Local date and hour:", kLocalIds, "&B.C.E", "&Julian date", local_));

  auto* place = new QGridLayout;
  place_.city = edit(211, 34);
  place_.county = edit(210, 30);
  place_.state = edit(209, 59);
  place_.country = edit(208, 59);
  addRow(place, 0, 0, "City:", place_.city);
  addRow(place, 0, 2, "County:", place_.county);
  addRow(place, 1, 0, "State:", place_.state);
  addRow(place, 1, 2, "Country:", place_.country);
  QPushButton* correction = button(207, QStringLiteral("&Correction to hour, find longitude and latitude"));
  place->addWidget(correction, 2, 0, 1, 4);
  place_.feedback = feedbackField(202);
  place->addWidget(korvanta::plainLabel(QStringLiteral("Search feedback:")), 3, 0);
  place->addWidget(place_.feedback, 3, 1, 1, 3);
  top->addLayout(place);

  // The UT group sits below the place fields, and the coordinates sit under it, so the layout
  // reads local time, place, UT, coordinates.
  top->addWidget(dateGroup("Date and Hour Universal Time (UT):", kUtIds, "B.C.&E", "J&ulian Date", ut_));
  auto* coordinates = new QGridLayout;
  place_.longitude = edit(206, 49);
  place_.latitude = edit(205, 49);
  addRow(coordinates, 0, 0, "Longitude:", place_.longitude);
  addRow(coordinates, 0, 2, "Latitude:", place_.latitude);
  top->addLayout(coordinates);

  auto* boxes = new QHBoxLayout;
  backupBox_ = checkBox(this, 913, "Backup &Txt");
  databaseBox_ = checkBox(this, 222, "Save to &DB");
  boxes->addWidget(backupBox_);
  boxes->addWidget(databaseBox_);
  boxes->addStretch(1);
  top->addLayout(boxes);

  auto* buttons = new QHBoxLayout;
  QPushButton* ok = button(1, QStringLiteral("OK"));
  ok->setDefault(true);
  QPushButton* cancel = button(2, QStringLiteral("Cancel"));
  QPushButton* forNow = button(200, QStringLiteral("For No&w"));
  QPushButton* cities = button(201, QStringLiteral("C&ities..."));
  QPushButton* daylight = button(219, QStringLiteral("Da&ylight Saving ..."));
  QPushButton* helpButton = button(220, QStringLiteral("Help"));
  for (QPushButton* b : {ok, cancel, forNow, cities, daylight, helpButton}) buttons->addWidget(b);
  top->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, [this] { okPressed(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The form takes the widgets as they stand, fills its now values and is shown again in full,
  // with no keptAsTyped check first.
  connect(forNow, &QPushButton::clicked, this, [this] {
    toForm();
    form.forNow();
    fromForm();
  });
  connect(cities, &QPushButton::clicked, this, [this] { run(&BirthDataForm::chooseCity); });
  connect(correction, &QPushButton::clicked, this, [this] {
    // The wait cursor lasts until the lambda returns, covering the place-file search.
    korvanta::WaitCursor wait;
    run(&BirthDataForm::correction);
  });
  connect(daylight, &QPushButton::clicked, this, [this] { run(&BirthDataForm::daylightSaving); });
  connect(helpButton, &QPushButton::clicked, this, [this] { showHelp(); });

  // The form is set up after the widgets exist; fromForm then shows its starting values.
  move(20, 20);
  form.setUp();
  fromForm();
}

void DlgNouvelleCarte::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  // Raised to the front once shown, so keyboard input goes to the new dialog.
  activateWindow();
}

void DlgNouvelleCarte::toForm() {
  form.lastName = textOf(lastName_);
  form.firstName = textOf(firstName_);
  // With no radio checked, the sex reads as neuter.
  form.sex = woman_->isChecked() ? BirthDataForm::kWoman
             : man_->isChecked() ? BirthDataForm::kMan
                                 : BirthDataForm::kNeuter;
  form.local = readDate(local_);
  readPlace(place_, placeTextsOf(form));
  form.ut = readDate(ut_);
  form.backup = backupBox_->isChecked();
  form.database = databaseBox_->isChecked();
}

void DlgNouvelleCarte::fromForm() {
  showText(lastName_, form.lastName);
  showText(firstName_, form.firstName);
  (form.sex == BirthDataForm::kWoman ? woman_ : form.sex == BirthDataForm::kMan ? man_ : neuter_)->setChecked(true);
  showDate(local_, form.local);
  showPlace(place_, placeTextsOf(form));
  showDate(ut_, form.ut);
  backupBox_->setChecked(form.backup);
  databaseBox_->setChecked(form.database);
}

bool DlgNouvelleCarte::textsKept() {
  return keptAsTyped({{lastName_, "Last Name", true}, {firstName_, "First Name", true}}, place_, true);
}

// The common road of the form buttons. The texts are checked, the widgets are copied in and the
// action runs. The form is copied back even when the action fails, so any partial result shows
// before the error box.
void DlgNouvelleCarte::run(std::optional<InputError> (BirthDataForm::*action)()) {
  if (!textsKept()) return;
  toForm();
  const std::optional<InputError> error = (form.*action)();
  fromForm();
  if (error) showError(*error);
}

// The chart is filled by form.ok inside the caller's record. The backup and database choices reach
// the caller only when OK succeeds, and a failure without an error closes nothing and shows
// nothing.
void DlgNouvelleCarte::okPressed() {
  if (!textsKept()) return;
  toForm();
  std::optional<InputError> error;
  bool backup = false;
  bool database = false;
  if (form.ok(chart_.chart, backup, database, error)) {
    backup_ = backup;
    database_ = database;
    accept();
  } else if (error) {
    showError(*error);
  }
}

// ---------------------------------------------------------------- Cities list

DlgListeVilles::DlgListeVilles(QWidget* parent, OptionsHolder options, Ville& city, std::string& state,
                               std::string& country)
    : FormDialog(parent, "html/dialogs/adlglv.htm"),
      form(options, korvanta::windowHandle(this)),
      city_(city),
      state_(state),
      country_(country) {
  setObjectName(QStringLiteral("700"));
  setWindowTitle(QStringLiteral("Cities list"));
  auto* top = new QVBoxLayout(this);
  auto* fields = new QGridLayout;
  countries_ = new QComboBox(this);
  countries_->setObjectName(QStringLiteral("701"));
  // 259 bytes is the room of the file path; letters and pager follow below.
  file_ = edit(702, 259);
  addRow(fields, 0, 0, "Available countries:", countries_);
  addRow(fields, 1, 0, "File:", file_);
  top->addLayout(fields);

  auto* letters = new QGridLayout;
  // 26 letter buttons in two rows of 13, numbered from 703. For example, N is i = 13, which gives
  // id 716 at row 1, column 0.
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
    QPushButton* b = button(703 + i, QStringLiteral("&") + QChar(letter));
    b->setFixedWidth(28);
    letters->addWidget(b, i / 13, i % 13);
    letters_.push_back(b);
    // The letter is captured by value, so each button jumps to its own letter.
    connect(b, &QPushButton::clicked, this, [this, letter] {
      const std::optional<InputError> error = form.jumpToLetter(letter);
      fromForm();
      if (error) showError(*error);
    });
  }
  top->addLayout(letters);

  auto* pager = new QHBoxLayout;
  previous_ = button(729, QStringLiteral("&<<"));
  next_ = button(730, QStringLiteral(">&>"));
  pager->addWidget(korvanta::plainLabel(QStringLiteral("Cities:")));
  pager->addStretch(1);
  pager->addWidget(previous_);
  pager->addWidget(next_);
  top->addLayout(pager);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("731"));
  list_->setMinimumSize(520, 260);
  top->addWidget(list_);

  auto* buttons = new QHBoxLayout;
  QPushButton* choose = button(1, QStringLiteral("Choose"));
  choose->setDefault(true);
  QPushButton* cancel = button(2, QStringLiteral("Cancel"));
  QPushButton* browse = button(732, QStringLiteral("Browse..."));
  QPushButton* helpButton = button(733, QStringLiteral("&?"));
  for (QPushButton* b : {choose, cancel, browse, helpButton}) buttons->addWidget(b);
  top->addLayout(buttons);

  connect(choose, &QPushButton::clicked, this, [this] { this->choose(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { this->choose(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, [this] {
    // The chooser starts from the path as typed, read as path bytes.
    form.file = pathBytes(file_->text());
    form.browse();
    fromForm();
  });
  connect(next_, &QPushButton::clicked, this, [this] {
    form.nextPage();
    fromForm();
  });
  connect(previous_, &QPushButton::clicked, this, [this] {
    form.previousPage();
    fromForm();
  });
  connect(helpButton, &QPushButton::clicked, this, [this] { showHelp(); });
  // fromForm refilling or resetting the combo fires this signal. The showing_ flag stops that from
  // reloading the country the form already holds.
  connect(countries_, &QComboBox::currentTextChanged, this, [this](const QString& entry) {
    if (showing_) return;
    korvanta::WaitCursor wait;
    form.selectCountry(toAnsi(entry));
    fromForm();
  });

  move(10, 10);
  form.setUp();
  fromForm();
}

void DlgListeVilles::fromForm() {
  showing_ = true;
  // The combo is rebuilt only when the count of entries changes; otherwise only its current entry
  // is set.
  if (countries_->count() != static_cast<int>(form.countries.size())) {
    countries_->clear();
    for (const std::string& c : form.countries) countries_->addItem(fromAnsi(c));
  }
  countries_->setCurrentText(fromAnsi(form.country));
  showing_ = false;
  file_->setText(pathText(form.file));
  // With a notice and no lines, the notice is the single item. It is enabled but not selectable,
  // so choose passes -1.
  if (!form.notice.empty() && form.lines.empty()) {
    list_->clear();
    auto* item = new QListWidgetItem(fromAnsi(form.notice), list_);
    item->setFlags(Qt::ItemIsEnabled);
  } else {
    showLines(list_, form.lines);
  }
  // The pager and letters are enabled only while the form allows letters.
  previous_->setEnabled(form.previousEnabled && form.lettersEnabled());
  next_->setEnabled(form.nextEnabled && form.lettersEnabled());
  for (QPushButton* b : letters_) b->setEnabled(form.lettersEnabled());
}

void DlgListeVilles::choose() {
  std::optional<InputError> error;
  // -1 when no row is both current and selected; form.choose decides what that means.
  const int line = list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
  if (form.choose(line, city_, state_, country_, error)) accept();
  else if (error) showError(*error);
}

// ---------------------------------------------------------------- Time zones list

DlgListeZones::DlgListeZones(QWidget* parent, RegimeHoraire& regime)
    : FormDialog(parent, "html/dialogs/adlglh.htm"), form(korvanta::windowHandle(this)), regime_(regime) {
  setObjectName(QStringLiteral("800"));
  setWindowTitle(QStringLiteral("Time zones list"));
  auto* top = new QVBoxLayout(this);
  auto* fileRow = new QHBoxLayout;
  file_ = edit(807, 259);
  QPushButton* read = button(804, QStringLiteral("&Read file"));
  QPushButton* browse = button(801, QStringLiteral("&Browse..."));
  fileRow->addWidget(korvanta::plainLabel(QStringLiteral("File:")));
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(read);
  fileRow->addWidget(browse);
  top->addLayout(fileRow);
  auto* pager = new QHBoxLayout;
  previous_ = button(806, QStringLiteral("&<<"));
  next_ = button(805, QStringLiteral(">&>"));
  pager->addStretch(1);
  pager->addWidget(previous_);
  pager->addWidget(next_);
  top->addLayout(pager);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("802"));
  // Room for the two dates, the correction and a comment of a few words.
  list_->setMinimumSize(940, 240);
  // Long lines scroll sideways instead of widening the dialog.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  top->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  QPushButton* choose = button(1, QStringLiteral("Choose"));
  choose->setDefault(true);
  QPushButton* cancel = button(2, QStringLiteral("Cancel"));
  QPushButton* helpButton = button(803, QStringLiteral("&Help"));
  for (QPushButton* b : {choose, cancel, helpButton}) buttons->addWidget(b);
  top->addLayout(buttons);

  // Each list step first hands the typed file path to the form, then runs under a wait cursor and
  // shows the result.
  auto step = [this](void (ZonesListForm::*action)()) {
    return [this, action] {
      form.file = pathBytes(file_->text());
      korvanta::WaitCursor wait;
      (form.*action)();
      fromForm();
    };
  };
  connect(read, &QPushButton::clicked, this, step(&ZonesListForm::readFile));
  connect(browse, &QPushButton::clicked, this, step(&ZonesListForm::browse));
  connect(next_, &QPushButton::clicked, this, step(&ZonesListForm::nextPage));
  connect(previous_, &QPushButton::clicked, this, step(&ZonesListForm::previousPage));
  connect(choose, &QPushButton::clicked, this, [this] { this->choose(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { this->choose(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { showHelp(); });
  move(10, 10);
  // No setUp here: the list starts from the form's initial state.
  fromForm();
}

void DlgListeZones::fromForm() {
  file_->setText(pathText(form.file));
  showLines(list_, form.lines);
  // Visibility and enabling are separate: the pager can be shown yet disabled at either end.
  previous_->setVisible(form.pagerVisible);
  next_->setVisible(form.pagerVisible);
  previous_->setEnabled(form.previousEnabled);
  next_->setEnabled(form.nextEnabled);
}

void DlgListeZones::choose() {
  std::optional<InputError> error;
  // The same selection rule as the cities list: -1 when nothing is selected.
  const int line = list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
  if (form.choose(line, regime_, error)) accept();
  else if (error) showError(*error);
}

// ---------------------------------------------------------------- Home city

DlgVotreVille::DlgVotreVille(QWidget* parent, OptionsHolder options)
    : FormDialog(parent, "html/dialogs/adlgvville.htm"),
      form(options, citiesList(this, options), zonesList(this)) {
  setObjectName(QStringLiteral("2500"));
  setWindowTitle(QStringLiteral("My sweet home city"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  place_.city = edit(2502, 34);
  place_.county = edit(2501, 30);
  place_.state = edit(2505, 59);
  place_.country = edit(2516, 59);
  place_.longitude = edit(2504, 49);
  place_.latitude = edit(2503, 49);
  correction_ = edit(2517, 49);
  addRow(grid, 0, 0, "City:", place_.city);
  addRow(grid, 0, 2, "County:", place_.county);
  addRow(grid, 1, 0, "State:", place_.state);
  addRow(grid, 1, 2, "Country:", place_.country);
  QPushButton* find = button(207, QStringLiteral("Find time longitude and latitude &correction"));
  grid->addWidget(find, 2, 0, 1, 4);
  addRow(grid, 3, 0, "Longitude:", place_.longitude);
  addRow(grid, 3, 2, "Latitude:", place_.latitude);
  addRow(grid, 4, 0, "U.T. - Legal =", correction_);
  place_.feedback = feedbackField(2509);
  grid->addWidget(korvanta::plainLabel(QStringLiteral("Search feedback:")), 5, 0);
  grid->addWidget(place_.feedback, 5, 1, 1, 3);
  top->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  QPushButton* ok = button(1, QStringLiteral("OK"));
  ok->setDefault(true);
  QPushButton* cancel = button(2, QStringLiteral("Cancel"));
  QPushButton* cities = button(2508, QStringLiteral("C&ities list..."));
  QPushButton* zones = button(2507, QStringLiteral("&Time zone list..."));
  QPushButton* helpButton = button(9, QStringLiteral("&Help"));
  for (QPushButton* b : {ok, cancel, cities, zones, helpButton}) buttons->addWidget(b);
  top->addLayout(buttons);

  // The current time is passed so the correction is that of the computer's zone now.
  connect(find, &QPushButton::clicked, this, [this] {
    if (!textsKept()) return;
    toForm();
    korvanta::WaitCursor wait;
    form.find(std::time(nullptr));
    fromForm();
  });
  connect(cities, &QPushButton::clicked, this, [this] {
    if (!textsKept()) return;
    toForm();
    form.chooseCity(std::time(nullptr));
    fromForm();
  });
  connect(zones, &QPushButton::clicked, this, [this] {
    if (!textsKept()) return;
    toForm();
    form.chooseRegime();
    fromForm();
  });
  // OK accepts only when form.ok succeeds, and the options are written and saved there.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (!textsKept()) return;
    toForm();
    std::optional<InputError> error;
    if (form.ok(error)) accept();
    else if (error) showError(*error);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { showHelp(); });
  // The form is set up from the options before the widgets are filled.
  form.setUp();
  fromForm();
}

// The place edits are checked before the correction; the dialog has no person fields.
bool DlgVotreVille::textsKept() { return keptAsTyped({}, place_) && keptAsTyped({{correction_, "U.T. - Legal"}}); }

void DlgVotreVille::toForm() {
  readPlace(place_, placeTextsOf(form));
  form.correction = textOf(correction_);
}

void DlgVotreVille::fromForm() {
  showPlace(place_, placeTextsOf(form));
  showText(correction_, form.correction);
}

// ---------------------------------------------------------------- Wiring

void addNewChartDialogs(Parts& p) {
  // The dialog is parented to the frame and uses the frame's options holder; it counts only when
  // accepted.
  p.newChartDialog = [](MDIFPCadre& frame, EnrCarteDuCielAffiche& chart, bool& backup, bool& database,
                        const char* file) {
    DlgNouvelleCarte dialog(&frame, chart, backup, database, &frame.holders().options, file);
    return korvanta::runModal(dialog) == QDialog::Accepted;
  };
  p.commands[10615] = [](MDIFPCadre& frame) {
    // Tries to load options first. A holder still empty afterwards is handled by the form, which
    // shows nothing and writes nothing.
    frame.EnsureOptions();
    DlgVotreVille dialog(&frame, &frame.holders().options);
    korvanta::runModal(dialog);
  };
}

}  // namespace shell
