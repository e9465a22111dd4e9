/*
 * Builds the Qt settings dialogs: the private directory, colours, directories and files,
 * interface, drawing, ephemeris accuracy and fonts. Each dialog owns a form object that holds the
 * values and does the checks, and makes widgets named by numeric ids so that control(id) can find
 * them again. A dialog copies the widgets into its form (toForm, or inline before OK), lets the
 * form accept or refuse, and on a refusal shows the box and focuses the named control while the
 * dialog stays open. SettingsDialog holds the shared pieces: lookup by id, the standard button
 * wiring, refresh events posted to the parent, and context help. runSettingsCommand maps a menu
 * command to one of these dialogs and runs it modally.
 */
#include "shell/settingsdialogs.h"

#include <algorithm>
#include <functional>

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "foundation/typedfields.h"
#include "platform/desktop.h"
#include "platform/qt/ansi.h"
#include "platform/qt/choosersqt.h"
#include "platform/qt/colourswatch.h"
#include "platform/qt/events.h"
#include "platform/qt/modal.h"
#include "shell/app.h"
#include "shell/dialogcontrols.h"
#include "shell/frame.h"
#include "platform/qt/plaintext.h"

namespace shell {

using korvanta::ColourSwatch;
using korvanta::fromAnsi;
using korvanta::stringText;
using korvanta::toAnsi;

namespace {

// Windows-1252 bytes of an edit's text; false when it holds a character the
// code page cannot write.
bool ansiOf(const QString& text, std::string& bytes) {
  // The check is a round trip: the text is converted to code-page bytes and back, and any text
  // that does not come back unchanged is refused; `bytes` is written either way.
  bytes = toAnsi(text);
  return fromAnsi(bytes) == text;
}

// The swatch is named by its id so that control(id) finds it when the dialog fills it from the
// form or reads it back; `parent` owns it.
ColourSwatch* swatch(QWidget* parent, int id) {
  auto* s = new ColourSwatch(parent);
  s->setObjectName(name(id));
  return s;
}

// The zodiac origin's number edit: what is typed stays as typed, every key
// of it (400 is not cut to 40, 10.5 keeps its point whatever the locale), for
// OK to read the whole text and refuse by name what is no origin; the arrows
// are the form's (DrawingForm::stepOrigin), which the dialog hands them.
class OriginAngleBox : public QAbstractSpinBox {
 public:
  // Room for six digits, plus 24 pixels for the arrows.
  explicit OriginAngleBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 24);
  }
  void setText(const QString& text) { lineEdit()->setText(text); }
  // Set by the dialog; while it is empty the arrows do nothing.
  std::function<void(int)> onStep;
  // Replaces the spin box's own stepping, which would rewrite the text: the step count, +1 or -1
  // per click, goes to the dialog's handler.
  void stepBy(int steps) override {
    if (onStep) onStep(steps);
  }

 protected:
  // Every keystroke is accepted, so the line edit never drops or fixes a character and OK sees
  // exactly what was typed.
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
  // At an end of the range the arrow past it rests; on any other text both
  // arrows answer (a text that is no origin is refused by them).
  StepEnabled stepEnabled() const override {
    // Example: "359" enables only down, "0" enables only up, and "12" enables both; a text that
    // does not read as an integer from 0 to 359 (such as "abc", "-5" or "400") gives nothing, and
    // both arrows stay on.
    const std::optional<int64_t> value = readIntegerField(toAnsi(text()), 0, 359, FieldSign::refused);
    StepEnabled enabled = StepNone;
    if (!value || *value < 359) enabled |= StepUpEnabled;
    if (!value || *value > 0) enabled |= StepDownEnabled;
    return enabled;
  }
};

}  // namespace

// ---------------------------------------------------------------- shared

SettingsDialog::SettingsDialog(QWidget* parent, const char* caption, int resource) : QDialog(parent) {
  // The dialog is named by its resource id, in the same way as its controls.
  setObjectName(name(resource));
  setWindowTitle(QString::fromLatin1(caption));
}

// Null when no child carries that id; callers that cast the result and dereference it rely on the
// constructor having made that control.
QWidget* SettingsDialog::control(int id) const { return findChild<QWidget*>(name(id)); }

QPushButton* SettingsDialog::addButton(int id, const char* text) {
  // The button is made through the shared helper with this dialog as parent and the id as its
  // name; showState later finds button 2861 by that id.
  return pushButton(this, id, QString::fromLatin1(text));
}

// A refusal with both an empty text and an empty caption shows no box and only moves the focus; a
// focus of 0 names no control.
void SettingsDialog::refuse(const Refusal& refusal) {
  if (!refusal.text.empty() || !refusal.caption.empty())
    msgbox::show(korvanta::windowHandle(this), refusal.text, refusal.caption, refusal.icon);
  if (QWidget* w = refusal.focus ? control(refusal.focus) : nullptr) {
    w->setFocus();
    // All the text is selected so that the next keystroke replaces the refused entry.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) box->selectAll();
  }
}

// OK runs `onOk` and closes only when it returns no refusal; a null `test` wires nothing. `topic`
// is captured as a pointer, and every caller passes a string literal.
void SettingsDialog::wireButtons(QPushButton* ok, QPushButton* cancel, QPushButton* test,
                                 QPushButton* helpButton, const char* topic,
                                 std::function<std::optional<Refusal>()> onOk, std::function<void()> onTest) {
  // `onOk` is moved into the connection, so the caller's copy is not needed after this call.
  connect(ok, &QPushButton::clicked, this, [this, onOk = std::move(onOk)] { acceptUnless(onOk()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (test) connect(test, &QPushButton::clicked, this, std::move(onTest));
  connect(helpButton, &QPushButton::clicked, this, [this, topic] { help(topic); });
}

// The refresh goes to the parent as a posted event, so it is handled after this handler returns;
// with no parent nothing is sent, and Qt takes ownership of the posted event.
void SettingsDialog::post(uint32_t mask, uint32_t bits) {
  if (QWidget* target = parentWidget())
    QCoreApplication::postEvent(target, new korvanta::RefreshEvent(mask, bits));
}

// A refused OK leaves the dialog open with the user's entries intact.
void SettingsDialog::acceptUnless(const std::optional<Refusal>& refusal) {
  if (refusal) refuse(*refusal);
  else accept();
}

bool SettingsDialog::event(QEvent* event) {
  // Only dialogs that set contextHelp get the help event; once handled it is consumed and not
  // passed on to QDialog.
  if (contextHelp && contextHelpEvent(this, event)) return true;
  return QDialog::event(event);
}

void SettingsDialog::help(const char* topic) { showDialogHelp(this, topic); }

// ---------------------------------------------------------------- 1540

DlgRepertoirePrive::DlgRepertoirePrive(QWidget* parent, std::unique_ptr<Options>& options,
                                       std::unique_ptr<MemTabAspects>& aspects)
    : SettingsDialog(parent, "Private Korvanta directory", 1540), form_(options, aspects) {
  contextHelp = true;
  auto* layout = new QGridLayout(this);
  auto* current = lineEdit(this, 1542);
  current->setReadOnly(true);
  newEdit_ = lineEdit(this, 1543);
  newEdit_->setMinimumWidth(360);
  QPushButton* browse = addButton(1541, "&Browse...");
  layout->addWidget(korvanta::plainLabel(QStringLiteral("Current private Korvanta directory:"), this), 0, 0, 1, 2);
  layout->addWidget(current, 1, 0, 1, 2);
  layout->addWidget(korvanta::plainLabel(QStringLiteral("New private Korvanta directory:"), this), 2, 0, 1, 2);
  layout->addWidget(newEdit_, 3, 0);
  layout->addWidget(browse, 3, 1);
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "Help");
  layout->addLayout(buttonRow({ok, cancel, helpButton}), 4, 0, 1, 2);

  // The form is set up before the texts are read, so both edits show the values it filled in.
  form_.setup(korvanta::windowHandle(this));
  current->setText(pathText(form_.current));
  newEdit_->setText(pathText(form_.newDirectory));

  // The edit changes only when the form reports that a folder was chosen.
  connect(browse, &QPushButton::clicked, this, [this] {
    if (form_.browse(korvanta::windowHandle(this))) newEdit_->setText(pathText(form_.newDirectory));
  });
  connect(ok, &QPushButton::clicked, this, &DlgRepertoirePrive::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlgprivdir.htm"); });
}

void DlgRepertoirePrive::okPressed() {
  // The typed path goes into the form before the check, so an edited text counts, not just one
  // picked with Browse.
  form_.newDirectory = pathBytes(newEdit_->text());
  acceptUnless(form_.ok(korvanta::windowHandle(this)));
}

// ---------------------------------------------------------------- 1650

namespace {

// A titled box of rows, each an id and its label; makeGroup turns every row into a label and a
// swatch carrying that id.
struct SwatchGroup {
  const char* title;
  std::vector<std::pair<int, const char*>> rows;
};

}  // namespace

DlgOptCouleurs::DlgOptCouleurs(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Colors", 1650),
      form_(options, poster()) {
  const SwatchGroup general{"General",
                            {{1742, "Normal text:"},
                             {1782, "Background text:"},
                             {1743, "Title text:"},
                             {1740, "Background drawing:"},
                             {1744, "Eclipse text:"},
                             {1741, "Pen drawing:"}}};
  const SwatchGroup nakshatras{"Nakshatras",
                               {{1791, "Ketu:"}, {1792, "Venus:"}, {1793, "Sun:"}, {1794, "Moon:"},
                                {1795, "Mars:"}, {1796, "Rahu:"}, {1797, "Jupiter:"}, {1798, "Saturn:"},
                                {1799, "Mercury:"}}};
  const SwatchGroup signs{"Signs",
                          {{2010, "Aries:"}, {2011, "Taurus:"}, {2012, "Gemini:"}, {2013, "Cancer:"},
                           {2014, "Leo:"}, {2015, "Virgo:"}, {2016, "Libra:"}, {2017, "Scorpio:"},
                           {2018, "Sagittarius:"}, {2019, "Capricornus:"}, {2009, "Aquarius:"},
                           {2007, "Pisces:"}}};
  const SwatchGroup spectra{"Spectra",
                            {{1651, "O:"}, {1652, "B:"}, {1653, "A:"}, {1654, "F:"}, {1655, "G:"},
                             {1656, "K:"}, {1657, "M:"}, {1658, "R:"}, {1659, "N:"}, {1660, "S:"}}};
  const SwatchGroup houses{"Houses", {{1780, "Inside:"}, {1781, "Outside:"}}};

  auto makeGroup = [this](const SwatchGroup& g) {
    auto* box = new QGroupBox(QString::fromLatin1(g.title), this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const auto& [id, label] : g.rows) {
      grid->addWidget(korvanta::plainLabel(QString::fromLatin1(label), box), row, 0);
      grid->addWidget(swatch(box, id), row, 1);
      ++row;
    }
    return box;
  };

  // The planets: two swatches a body.
  auto* planets = new QGroupBox(QStringLiteral("Planets"), this);
  auto* planetGrid = new QGridLayout(planets);
  const char* bodies[] = {"Sun:", "Moon:", "Mercury:", "Venus:", "Mars:", "Jupiter:", "Saturn:",
                          "Rahu:", "Ketu:", "Uranus:", "Neptune:", "Pluto:", "Fortune:"};
  // Bodies 7 and 8 are skipped in the id numbering. Example: the Sun (k 0) gets swatches 1680 and
  // 1681, Rahu (k 7, body 9) gets 1698 and 1699, and Fortune (k 12, body 14) gets 1708 and 1709.
  for (int k = 0; k < 13; ++k) {
    const int body = k < 7 ? k : k + 2;
    planetGrid->addWidget(korvanta::plainLabel(QString::fromLatin1(bodies[k]), planets), k, 0);
    planetGrid->addWidget(swatch(planets, 1680 + 2 * body), k, 1);
    planetGrid->addWidget(swatch(planets, 1681 + 2 * body), k, 2);
  }

  auto* columns = new QHBoxLayout;
  auto* first = new QVBoxLayout;
  first->addWidget(makeGroup(general));
  first->addWidget(makeGroup(houses));
  first->addStretch();
  columns->addLayout(first);
  columns->addWidget(planets);
  auto* third = new QVBoxLayout;
  third->addWidget(makeGroup(nakshatras));
  third->addStretch();
  columns->addLayout(third);
  columns->addWidget(makeGroup(signs));
  auto* fifth = new QVBoxLayout;
  fifth->addWidget(makeGroup(spectra));
  fifth->addStretch();
  columns->addLayout(fifth);

  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* test = addButton(2112, "Test");
  QPushButton* helpButton = addButton(9, "Help");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(buttonRow({ok, cancel, test, helpButton}));

  // A form id with no swatch in this dialog gives a null control and a null cast and is skipped;
  // toForm skips it the same way, so its colour stays as the form holds it.
  for (const auto& [id, colour] : form_.swatches)
    if (auto* s = qobject_cast<ColourSwatch*>(control(id))) s->setColour(colour);

  // OK never refuses here. Test sends the current swatches to the form without closing the dialog.
  wireButtons(ok, cancel, test, helpButton, "html/dialogs/adlgcouleurs.htm",
              [this]() -> std::optional<Refusal> {
                toForm();
                form_.ok();
                return std::nullopt;
              },
              [this] {
                toForm();
                form_.test();
              });
}

// Together with done(), this makes form_.close() run whenever the dialog ends, and again when it
// is destroyed.
DlgOptCouleurs::~DlgOptCouleurs() { form_.close(); }

// Runs for OK, Cancel and Escape alike, before the dialog closes.
void DlgOptCouleurs::done(int result) {
  form_.close();
  QDialog::done(result);
}

void DlgOptCouleurs::toForm() {
  for (auto& [id, colour] : form_.swatches)
    if (auto* s = qobject_cast<ColourSwatch*>(control(id))) colour = s->colour();
}

// ---------------------------------------------------------------- 1800

DlgOptRepertoires::DlgOptRepertoires(QWidget* parent, std::unique_ptr<Options>& options,
                                     std::unique_ptr<mylist_star>& stars)
    : SettingsDialog(parent, "Directories and files", 1800),
      form_(options, stars, poster()) {
  contextHelp = true;
  auto* grid = new QGridLayout;
  int row = 0;
  // A field with a browse button holds a path (pathText/pathBytes); one without holds a name in
  // Windows-1252 (fromAnsi/ansiOf), with a narrower edit.
  for (const DirectoryField& f : directoryFields()) {
    QLineEdit* edit = lineEdit(this, f.edit);
    edit->setMinimumWidth(f.button ? 380 : 160);
    const bool isName = f.button == 0;
    edit->setText(isName ? fromAnsi(form_.texts[f.edit]) : pathText(form_.texts[f.edit]));
    // textEdited fires only for the user's typing, not for setText, so a path filled in by
    // browsing does not set this flag.
    connect(edit, &QLineEdit::textEdited, this, [this, id = f.edit] { form_.modified[id] = true; });
    grid->addWidget(korvanta::plainLabel(QString::fromLatin1(f.label), this), row, 0);
    grid->addWidget(edit, row, 1);
    if (f.button) {
      QPushButton* dots = addButton(f.button, "...");
      dots->setFixedWidth(32);
      grid->addWidget(dots, row, 2);
      // The form gets every current text before browsing; the edit is rewritten only when the form
      // reports a choice, while focus and selection return to it in any case.
      connect(dots, &QPushButton::clicked, this, [this, f, edit] {
        toForm();
        if (form_.browse(f.button, korvanta::windowHandle(this))) edit->setText(pathText(form_.texts[f.edit]));
        edit->setFocus();
        edit->selectAll();
      });
    }
    ++row;
  }
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "&Help");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttonRow({ok, cancel, helpButton}));
  connect(ok, &QPushButton::clicked, this, &DlgOptRepertoires::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlgrep.htm"); });
}

// Each name field is still converted, since ansiOf runs before `all` is tested, but only the first
// one that fails is refused. Example: if fields 2 and 4 fail, both hold their converted bytes and
// the box names field 2.
bool DlgOptRepertoires::toForm() {
  bool all = true;
  for (const DirectoryField& f : directoryFields()) {
    // Each field's edit was made in the constructor, so the cast is not null.
    const QString text = qobject_cast<QLineEdit*>(control(f.edit))->text();
    if (f.button) {
      form_.texts[f.edit] = pathBytes(text);
    } else if (!ansiOf(text, form_.texts[f.edit]) && all) {
      all = false;
      refuse(DirectoriesForm::refusal(f));
    }
  }
  return all;
}

void DlgOptRepertoires::okPressed() {
  if (!toForm()) return;
  std::optional<Refusal> refusal = form_.ok(korvanta::windowHandle(this));
  // The editor's text is kept as checked (without its blanks).
  qobject_cast<QLineEdit*>(control(1808))->setText(pathText(form_.texts[1808]));
  acceptUnless(refusal);
}

// ---------------------------------------------------------------- 2000

DlgOptInterface::DlgOptInterface(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Interface", 2000), form_(options) {
  contextHelp = true;
  auto* speed = new QGroupBox(QStringLiteral("Speed bar"), this);
  auto* speedLayout = new QVBoxLayout(speed);
  speedLayout->addWidget(checkBox(speed, 2020, "Show &speed bar"));
  speedLayout->addWidget(checkBox(speed, 2025, "Hori&zontal speed bar"));
  speedLayout->addWidget(checkBox(speed, 2024, "&Left speed bar"));
  speedLayout->addWidget(checkBox(speed, 2021, "&Top speed bar"));
  auto* status = new QGroupBox(QStringLiteral("Status bar"), this);
  auto* statusLayout = new QVBoxLayout(status);
  statusLayout->addWidget(checkBox(status, 2022, "Sh&ow status bar"));
  statusLayout->addWidget(checkBox(status, 2023, "To&p status bar"));
  statusLayout->addStretch();
  auto* groups = new QHBoxLayout;
  groups->addWidget(speed);
  groups->addWidget(status);
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "&Help");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(buttonRow({ok, cancel, helpButton}));
  // The ids in form_.boxes match the check boxes made above, one for one.
  for (const auto& [id, on] : form_.boxes) qobject_cast<QCheckBox*>(control(id))->setChecked(on);
  // This dialog has no check that can refuse: every box is copied into the form, the form applies
  // them, and the dialog closes.
  connect(ok, &QPushButton::clicked, this, [this] {
    for (auto& [id, on] : form_.boxes) on = qobject_cast<QCheckBox*>(control(id))->isChecked();
    form_.ok();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlginter.htm"); });
}

// ---------------------------------------------------------------- 2100

DlgOptDessin::DlgOptDessin(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Drawing", 2100),
      form_(options, poster()) {
  contextHelp = true;
  auto* picture = new QGroupBox(QStringLiteral("Type of picture"), this);
  auto* pictureList = new QComboBox(picture);
  pictureList->setObjectName(name(2101));
  (new QVBoxLayout(picture))->addWidget(pictureList);

  auto* origin = new QGroupBox(QStringLiteral("Zodiac origin angle"), this);
  auto* originLayout = new QHBoxLayout(origin);
  auto* angle = new OriginAngleBox(origin);  // the number edit 2110 with its up-down 2109
  angle->setObjectName(name(2110));
  // The widgets go into the form first so that it steps from the typed text; when the form refuses
  // that text, the box is shown and the edit keeps what was typed.
  angle->onStep = [this, angle](int steps) {
    toForm();
    if (const std::optional<Refusal> refusal = form_.stepOrigin(steps)) refuse(*refusal);
    else angle->setText(fromAnsi(form_.angle));
  };
  originLayout->addWidget(korvanta::plainLabel(QStringLiteral("Degrees [0..359]:"), origin));
  originLayout->addWidget(angle);

  auto* planets = new QGroupBox(QStringLiteral("Planets to show"), this);
  auto* planetLayout = new QGridLayout(planets);
  auto* planetTabs = new QTabBar(planets);
  planetTabs->setObjectName(name(2126));
  planetTabs->addTab(stringText(3301));
  planetTabs->addTab(stringText(3302));
  planetLayout->addWidget(planetTabs, 0, 0, 1, 3);
  const char* bodies[] = {"Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn",
                          "Rahu", "Ketu", "Uranus", "Neptune", "Pluto", "Fortune"};
  // Three columns under the tab bar on row 0. Example: Fortune (k 12, id 2125) goes to row 5,
  // column 0.
  for (int k = 0; k < 13; ++k) planetLayout->addWidget(checkBox(planets, 2113 + k, bodies[k]), 1 + k / 3, k % 3);

  auto* aspects = new QGroupBox(QStringLiteral("Aspects"), this);
  auto* aspectLayout = new QVBoxLayout(aspects);
  auto* aspectTabs = new QTabBar(aspects);
  aspectTabs->setObjectName(name(2127));
  aspectTabs->addTab(stringText(3434));
  aspectTabs->addTab(stringText(3435));
  aspectLayout->addWidget(aspectTabs);
  aspectLayout->addWidget(checkBox(aspects, 2104, "&Outside horoscope"));
  aspectLayout->addWidget(checkBox(aspects, 2102, "Inside horosco&pe"));
  aspectLayout->addWidget(checkBox(aspects, 2103, "O&utside on Inside"));
  aspectLayout->addWidget(checkBox(aspects, 2130, "In&side on Outside"));

  auto* houses = new QGroupBox(QStringLiteral("Houses"), this);
  auto* houseLayout = new QVBoxLayout(houses);
  houseLayout->addWidget(checkBox(houses, 2108, "Show outsid&e houses"));
  houseLayout->addWidget(checkBox(houses, 2107, "Show insi&de houses"));

  auto* flags = new QGroupBox(QStringLiteral("Options"), this);
  auto* flagLayout = new QGridLayout(flags);
  const std::pair<int, const char*> flagBoxes[] = {
      {2105, "Use &Wingdings for signs"}, {2111, "Horizontal hori&zon"}, {2106, "&Counterclockwise"},
      {2128, "&Nice drawing for planets"}, {2129, "&Activate tooltips help"}, {2131, "H&ide stars"},
      {2132, "Hide Moon Na&k"}, {2136, "Hide Signs"}, {2137, "Hide Graduations"},
      {2138, "Hide E&xaltations"}, {2133, "Co&lor signs"}, {2135, "Colo&r Naks"},
      {2134, "Show informations right side of drawin&g"}, {2139, "Show aspects on houses"}};
  int i = 0;
  for (const auto& [id, text] : flagBoxes) {
    // Two columns, so the 14 boxes fill 7 rows.
    flagLayout->addWidget(checkBox(flags, id, text), i / 2, i % 2);
    ++i;
  }

  auto* misc = new QGroupBox(QStringLiteral("Misc."), this);
  auto* miscLayout = new QHBoxLayout(misc);
  auto* smoothing = new QComboBox(misc);
  smoothing->setObjectName(name(2140));
  miscLayout->addWidget(korvanta::plainLabel(QStringLiteral("Smoothing Mode:"), misc));
  miscLayout->addWidget(smoothing);

  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* test = addButton(2112, "&Test");
  QPushButton* helpButton = addButton(9, "&Help");

  auto* grid = new QGridLayout;
  grid->addWidget(picture, 0, 0);
  grid->addWidget(origin, 0, 1);
  grid->addWidget(planets, 1, 0);
  grid->addWidget(aspects, 1, 1);
  grid->addWidget(houses, 2, 0);
  grid->addWidget(misc, 2, 1);
  grid->addWidget(flags, 3, 0, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttonRow({ok, cancel, test, helpButton}));

  // Without a record both lists stay empty, and fromForm then clears the picture selection.
  if (form_.hasRecord()) {
    pictureList->addItem(stringText(3258));
    for (const char* mode : kSmoothingModes) smoothing->addItem(QString::fromLatin1(mode));
  }
  // Called after the lists are filled, so the form's indices refer to existing items.
  fromForm();

  // The order matters: toForm stores the boxes of the tab being left before the form changes tab,
  // then fromForm shows the values of the new tab.
  connect(planetTabs, &QTabBar::currentChanged, this, [this](int tab) {
    toForm();
    form_.selectPlanetTab(tab);
    fromForm();
  });
  connect(aspectTabs, &QTabBar::currentChanged, this, [this](int tab) {
    toForm();
    form_.selectAspectTab(tab);
    fromForm();
  });
  // OK and Test refuse what the form refuses, the dialog left open.
  connect(ok, &QPushButton::clicked, this, [this] {
    toForm();
    acceptUnless(form_.ok());
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(test, &QPushButton::clicked, this, [this] {
    toForm();
    if (std::optional<Refusal> refusal = form_.test()) refuse(*refusal);
  });
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlgdessin.htm"); });
}

DlgOptDessin::~DlgOptDessin() { form_.close(); }

void DlgOptDessin::done(int result) {
  form_.close();
  QDialog::done(result);
}

void DlgOptDessin::toForm() {
  form_.picture = qobject_cast<QComboBox*>(control(2101))->currentIndex();
  // An empty list reports -1, which is stored as 0; the picture index keeps -1.
  form_.smoothing = std::max(0, qobject_cast<QComboBox*>(control(2140))->currentIndex());
  form_.angle = toAnsi(qobject_cast<QAbstractSpinBox*>(control(2110))->text());
  for (auto& [id, on] : form_.boxes) on = qobject_cast<QCheckBox*>(control(id))->isChecked();
}

void DlgOptDessin::fromForm() {
  auto* pictureList = qobject_cast<QComboBox*>(control(2101));
  // An index past the end of the list shows no selection. Example: with no record the count is 0,
  // so any index gives -1.
  pictureList->setCurrentIndex(form_.picture < pictureList->count() ? form_.picture : -1);
  qobject_cast<QComboBox*>(control(2140))->setCurrentIndex(form_.smoothing);
  // OriginAngleBox declares no Q_OBJECT, so qobject_cast cannot be used on it and dynamic_cast is
  // used.
  dynamic_cast<OriginAngleBox*>(control(2110))->setText(fromAnsi(form_.angle));
  for (const auto& [id, on] : form_.boxes) qobject_cast<QCheckBox*>(control(id))->setChecked(on);
  // With signals blocked, setting the index does not fire currentChanged, whose handler would call
  // toForm and overwrite the form with the widgets of the old tab.
  for (auto [id, tab] : {std::pair{2126, form_.planetTab}, std::pair{2127, form_.aspectTab}}) {
    auto* bar = qobject_cast<QTabBar*>(control(id));
    const QSignalBlocker quiet(bar);
    bar->setCurrentIndex(tab);
  }
}

// ---------------------------------------------------------------- 2860

DlgFMAccuracy::DlgFMAccuracy(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Ephemeris Accuracy", 2860), form_(options) {
  contextHelp = true;
  auto* group = new QGroupBox(QStringLiteral("Ephemeris Accuracy"), this);
  auto* groupLayout = new QGridLayout(group);
  auto* buttons = new QButtonGroup(this);
  // Each radio's id doubles as its button-group id, so idClicked reports the resource id.
  const std::pair<int, const char*> radios[] = {{2865, "&Low"}, {2864, "&Medium"}, {2863, "&High"}};
  int row = 0;
  for (const auto& [id, text] : radios) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), group);
    radio->setObjectName(name(id));
    buttons->addButton(radio, id);
    groupLayout->addWidget(radio, row++, 0, 1, 2);
  }
  groupLayout->addWidget(korvanta::plainLabel(QStringLiteral("Path to binary file:"), group), row++, 0, 1, 2);
  QLineEdit* path = lineEdit(group, 2862);
  path->setMinimumWidth(320);
  groupLayout->addWidget(path, row, 0);
  QPushButton* dots = addButton(2861, "...");
  // The button is moved into the group box, where its row sits.
  dots->setParent(group);
  dots->setFixedWidth(32);
  groupLayout->addWidget(dots, row, 1);
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "&Help");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttonRow({ok, cancel, helpButton}));

  path->setText(pathText(form_.path));
  showState();
  connect(buttons, &QButtonGroup::idClicked, this, [this](int id) {
    // Maps the radio ids to the form's levels: 2865 (Low) is 1, 2864 (Medium) is 2, 2863 (High) is
    // 0.
    form_.check(id == 2865 ? 1 : id == 2864 ? 2 : 0);
    showState();
  });
  connect(dots, &QPushButton::clicked, this, [this, path] {
    if (form_.browse(korvanta::windowHandle(this))) path->setText(pathText(form_.path));
  });
  connect(ok, &QPushButton::clicked, this, &DlgFMAccuracy::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/hdlgaccuracy.htm"); });
}

void DlgFMAccuracy::showState() {
  // The reverse of that mapping; a level outside 0 to 2 checks no radio and leaves the buttons as
  // they are.
  const int radio = form_.checked == 1 ? 2865 : form_.checked == 2 ? 2864 : form_.checked == 0 ? 2863 : 0;
  if (radio) qobject_cast<QRadioButton*>(control(radio))->setChecked(true);
  auto* path = qobject_cast<QLineEdit*>(control(2862));
  // The path edit and its browse button follow the form, which decides from the chosen level.
  path->setEnabled(form_.pathEnabled());
  path->setReadOnly(!form_.pathEnabled());
  control(2861)->setEnabled(form_.pathEnabled());
}

void DlgFMAccuracy::okPressed() {
  // The typed path goes into the form before the check, as in the private-directory dialog.
  form_.path = pathBytes(qobject_cast<QLineEdit*>(control(2862))->text());
  acceptUnless(form_.ok(korvanta::windowHandle(this)));
}

// ---------------------------------------------------------------- 20020

DlgKorvantaFonte::DlgKorvantaFonte(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Font dialog", 20020),
      form_(options, poster(), korvanta::fontDpiY()) {
  contextHelp = true;
  auto* grid = new QGridLayout;
  // Each of the four rows takes its ids and label from fontRows().
  for (int r = 0; r < 4; ++r) {
    const FontRow& row = fontRows()[r];
    QLineEdit* face = lineEdit(this, row.face);
    face->setReadOnly(true);
    face->setMinimumWidth(200);
    // A size typed here is taken as "Change..." takes one when the box is
    // left; a text that is no size stays as typed, for OK, Test or
    // "Change..." to refuse by name (Enter is OK).
    QLineEdit* size = lineEdit(this, row.size);
    size->setFixedWidth(48);
    // An accepted size is shown again as the form writes it; a refused one stays as typed, with no
    // box, until OK, Test or Change... names it.
    connect(size, &QLineEdit::editingFinished, this, [this, r, size] {
      if (!form_.typeSize(r, toAnsi(size->text())).has_value()) showRow(r);
    });
    QPushButton* change = addButton(row.change, "Change...");
    auto* colour = new ColourSwatch(this);
    // The swatch is named from the Change button's id; it is only reached through the connection
    // made below.
    colour->setObjectName(QStringLiteral("%1-colour").arg(row.change));
    colour->setColour(form_.rows[r].colour);
    grid->addWidget(korvanta::plainLabel(QString::fromLatin1(row.label), this), r, 0);
    grid->addWidget(face, r, 1);
    grid->addWidget(size, r, 2);
    grid->addWidget(colour, r, 3);
    grid->addWidget(change, r, 4);
    // The typed sizes are taken first, so a pending bad size is refused before the font chooser
    // opens; the rows are redrawn after the change, refused or not.
    connect(change, &QPushButton::clicked, this, [this, r] {
      if (std::optional<Refusal> refusal = takeTypedSizes()) {
        refuse(*refusal);
        return;
      }
      if (std::optional<Refusal> refusal = form_.change(r, korvanta::windowHandle(this))) refuse(*refusal);
      showRows();
    });
    // A colour change goes straight to the form, with no OK or Test needed.
    connect(colour, &ColourSwatch::colourChanged, this, [this, r](ColorRef c) { form_.setColour(r, c); });
  }
  QPushButton* ok = addButton(1, "Ok");
  ok->setDefault(true);
  QPushButton* test = addButton(20030, "&Test");
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "&Help");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttonRow({ok, test, cancel, helpButton}));
  showRows();
  // OK applies the fonts only when every typed size is accepted, and returns the first refusal to
  // acceptUnless.
  wireButtons(
      ok, cancel, test, helpButton, "html/dialogs/adlgfonte.htm",
      [this] {
        std::optional<Refusal> refusal = takeTypedSizes();
        if (!refusal) form_.ok();
        return refusal;
      },
      [this] {
        if (std::optional<Refusal> refusal = takeTypedSizes())
          refuse(*refusal);
        else
          form_.test();
      });
}

DlgKorvantaFonte::~DlgKorvantaFonte() { form_.close(); }

void DlgKorvantaFonte::done(int result) {
  form_.close();
  QDialog::done(result);
}

void DlgKorvantaFonte::showRows() {
  for (int r = 0; r < 4; ++r) showRow(r);
}

void DlgKorvantaFonte::showRow(int r) {
  // Without a record the edits keep whatever text they hold.
  if (!form_.hasRecord()) return;
  const FontRow& row = fontRows()[r];
  qobject_cast<QLineEdit*>(control(row.face))->setText(fromAnsi(form_.faceText(r)));
  qobject_cast<QLineEdit*>(control(row.size))->setText(QString::fromStdString(form_.sizeText(r)));
}

// Stops at the first refusal. Example: if row 2 is refused, rows 0 and 1 have been taken and
// redrawn, and row 3 is not read.
std::optional<Refusal> DlgKorvantaFonte::takeTypedSizes() {
  for (int r = 0; r < 4; ++r) {
    auto* size = qobject_cast<QLineEdit*>(control(fontRows()[r].size));
    if (std::optional<Refusal> refusal = form_.typeSize(r, toAnsi(size->text()))) return refusal;
    showRow(r);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- commands

void runSettingsCommand(MDIFPCadre& frame, int command) {
  // The dialogs receive references to the frame's own holders of the options, aspects and stars.
  Holders& h = frame.holders();
  std::unique_ptr<QDialog> dialog;
  switch (command) {
    case 10602: dialog = std::make_unique<DlgRepertoirePrive>(&frame, h.options, h.aspects); break;
    case 10603: dialog = std::make_unique<DlgFMAccuracy>(&frame, h.options); break;
    case 10607: dialog = std::make_unique<DlgKorvantaFonte>(&frame, h.options); break;
    case 10608: dialog = std::make_unique<DlgOptCouleurs>(&frame, h.options); break;
    case 10611: dialog = std::make_unique<DlgOptRepertoires>(&frame, h.options, h.stars); break;
    case 10613: dialog = std::make_unique<DlgOptInterface>(&frame, h.options); break;
    case 10614: dialog = std::make_unique<DlgOptDessin>(&frame, h.options); break;
    // Any other command opens no dialog.
    default: return;
  }
  // The dialog lives until runModal returns and is destroyed at the end of this function, which
  // runs the destructors that close the forms.
  korvanta::runModal(*dialog);
}

}  // namespace shell
