/*
 * Builds the astrology settings dialogs and the command switch that opens them. Each dialog lays
 * out controls named by number and fills them from its form. It reads them back through
 * control(id) when a field changes or OK is pressed, and shows the refusals the form returns. The
 * two list dialogs, interpretation files and aspects, keep the form's selected index and the
 * QListWidget's current row in step. They block signals whenever the code itself moves the row or
 * fills the fields, so that the change handlers never write half-filled values back into the form.
 * runAstrologyCommand owns the chosen dialog for one modal run.
 */
#include "shell/astrodialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/ansi.h"
#include "platform/qt/colourswatch.h"
#include "platform/qt/modal.h"
#include "platform/strings.h"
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

QLabel* label(QWidget* parent, const char* text) { return korvanta::plainLabel(QString::fromLatin1(text), parent); }

// The button is named by its number, as every other control here, so that control(id) can read it
// back in okPressed or showZeroDateState.
QRadioButton* radio(QWidget* parent, int id, const char* text) {
  auto* r = new QRadioButton(QString::fromLatin1(text), parent);
  r->setObjectName(name(id));
  return r;
}

// A ColorRef keeps red in its low byte, green in the next and blue in the third: 0x0000FF gives
// (255, 0, 0), 0xFF0000 gives (0, 0, 255).
QColor colourOf(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The pen styles of an aspect by number; any other number draws solid.
Qt::PenStyle penStyleOf(int32_t style) {
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine};
  // Index 2 gives DotLine; -1 or 5, outside the five entries, fall back to SolidLine instead of
  // reading past the table.
  return style >= 0 && style < static_cast<int32_t>(std::size(kStyles)) ? kStyles[style] : Qt::SolidLine;
}

}  // namespace

void drawAspectSample(QPainter& painter, const QRect& rect, ColorRef background,
                      const std::optional<Aspect>& aspect) {
  painter.fillRect(rect, colourOf(background));
  if (!aspect) return;
  // The pen and antialiasing are saved and restored so that they do not leak into the caller's
  // painter after the sample is drawn.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(colourOf(aspect->colour));
  pen.setWidthF(static_cast<double>(aspect->penWidth));
  pen.setStyle(penStyleOf(aspect->penStyle));
  painter.setPen(pen);
  // The middle of the rectangle, kept as a double: top 10 and height 24 give y = 22.0, height 25
  // gives 22.5.
  const double y = rect.top() + rect.height() / 2.0;
  painter.drawLine(QPointF(rect.left(), y), QPointF(rect.left() + rect.width(), y));
  painter.restore();
}

// ---------------------------------------------------------------- 5000

DlgListInter::DlgListInter(QWidget* parent, InterpretationListHolder& list)
    : SettingsDialog(parent, "Interpretation file list", 5000), form_(list) {
  contextHelp = true;
  list_ = new QListWidget(this);
  list_->setObjectName(name(5001));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setMinimumSize(560, 180);
  // The Id and Path edits are found again by their numbers 5006 and 5005 in showSelected and
  // fieldsChanged.
  auto* id = lineEdit(this, 5006);
  auto* path = lineEdit(this, 5005);
  QPushButton* add = addButton(5003, "&Add");
  QPushButton* remove = addButton(5002, "&Delete");
  QPushButton* browse = addButton(5004, "&Browse...");
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "&Help");

  auto* grid = new QGridLayout(this);
  grid->addWidget(label(this, "Current file list:"), 0, 0, 1, 3);
  grid->addWidget(list_, 1, 0, 1, 3);
  grid->addWidget(label(this, "Id:"), 2, 0);
  grid->addWidget(id, 2, 1, 1, 2);
  grid->addWidget(label(this, "Path:"), 3, 0);
  grid->addWidget(path, 3, 1);
  grid->addWidget(browse, 3, 2);
  auto* edits = new QHBoxLayout;
  edits->addWidget(add);
  edits->addWidget(remove);
  edits->addStretch();
  grid->addLayout(edits, 4, 0, 1, 3);
  grid->addLayout(buttonRow({ok, cancel, helpButton}), 5, 0, 1, 3);

  // The list and fields are filled before any connect, so this first filling triggers no handler
  // and rewrites nothing in the form.
  fillList();
  showSelected(form_.selected);

  connect(list_, &QListWidget::currentRowChanged, this, &DlgListInter::showSelected);
  connect(id, &QLineEdit::textChanged, this, &DlgListInter::fieldsChanged);
  connect(path, &QLineEdit::textChanged, this, &DlgListInter::fieldsChanged);
  // form_.add appends at the back of form_.lines, so only that last line is added to the widget
  // instead of refilling it.
  connect(add, &QPushButton::clicked, this, [this] {
    if (!form_.add()) return;
    list_->addItem(pathText(form_.lines.back()));
    showSelected(form_.selected);
  });
  // After a removal every later row shifts up by one, so the whole list is rebuilt from
  // form_.lines.
  connect(remove, &QPushButton::clicked, this, [this] {
    if (!form_.remove()) return;
    fillList();
    showSelected(form_.selected);
  });
  // setText emits textChanged, which runs fieldsChanged and rewrites the selected line with the
  // chosen path; setModified marks the edit as changed as if typed.
  connect(browse, &QPushButton::clicked, this, [this, path] {
    if (form_.browse(korvanta::windowHandle(this))) {
      path->setText(pathText(form_.pathField));
      path->setModified(true);
    }
  });
  connect(ok, &QPushButton::clicked, this, &DlgListInter::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlglistinter.htm"); });
}

void DlgListInter::fillList() {
  // Blocked so that clear and the refill emit no currentRowChanged, which would otherwise call
  // showSelected with -1 while the list is half built.
  const QSignalBlocker blocker(list_);
  list_->clear();
  for (const std::string& line : form_.lines) list_->addItem(pathText(line));
}

void DlgListInter::showSelected(int row) {
  // The form decides which row is really selected; the list is then moved to form_.selected, not
  // to row, and its signal is blocked so that this move does not call showSelected again.
  form_.select(row);
  const QSignalBlocker listBlocker(list_);
  list_->setCurrentRow(form_.selected);
  auto* id = qobject_cast<QLineEdit*>(control(5006));
  auto* path = qobject_cast<QLineEdit*>(control(5005));
  // Both edits stay silent while filled: otherwise setting the id would call fieldsChanged with
  // the old path and rewrite the line with a mix of both.
  const QSignalBlocker idBlocker(id);
  const QSignalBlocker pathBlocker(path);
  id->setText(QString::fromStdString(form_.idField));
  path->setText(pathText(form_.pathField));
}

void DlgListInter::fieldsChanged() {
  form_.idField = qobject_cast<QLineEdit*>(control(5006))->text().toStdString();
  form_.pathField = pathBytes(qobject_cast<QLineEdit*>(control(5005))->text());
  // When rewrite reports false the list text is left alone; item returns null for a selection
  // outside the list, so nothing is written then.
  if (!form_.rewrite()) return;
  if (QListWidgetItem* item = list_->item(form_.selected)) item->setText(pathText(form_.lines[form_.selected]));
}

void DlgListInter::okPressed() {
  const InterpretationListForm::Outcome outcome = form_.ok();
  // Every box is shown first, then the list moves to the line the outcome names, and the dialog
  // closes only when the outcome says so.
  for (const Refusal& box : outcome.boxes) refuse(box);
  if (outcome.select >= 0) showSelected(outcome.select);
  if (outcome.close) accept();
}

// ---------------------------------------------------------------- 900

CarreExemple::CarreExemple(QWidget* parent, const AspectsForm& form) : QWidget(parent), form_(form) {
  setObjectName(name(905));
  setMinimumSize(120, 24);
}

void CarreExemple::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Painted from the form's current values, so calling update() after any change to the fields
  // shows the aspect as it now stands.
  drawAspectSample(painter, rect(), form_.background(), form_.sample());
}

DlgAspects::DlgAspects(QWidget* parent, std::unique_ptr<MemTabAspects>& aspects,
                       std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Aspects", 900),
      form_(aspects, options, poster()) {
  contextHelp = true;
  list_ = new QListWidget(this);
  list_->setObjectName(name(911));
  list_->setMinimumSize(540, 160);
  auto* nameEdit = lineEdit(this, 910);
  auto* angle = lineEdit(this, 909);
  auto* orb = lineEdit(this, 908);
  auto* swatch = new ColourSwatch(this);
  swatch->setObjectName(name(912));
  auto* width = lineEdit(this, 907);
  auto* type = new QComboBox(this);
  type->setObjectName(name(906));
  // The pen type entries come from string table texts 3141 to 3145: five entries, as many as the
  // styles penStyleOf knows; the combo index is stored as the aspect's pen type.
  for (int id = 3141; id <= 3145; ++id) type->addItem(stringText(id));
  // The sample keeps a reference to form_, which lives as long as the dialog that owns the sample.
  sample_ = new CarreExemple(this, form_);
  auto* draw = checkBox(this, 904, "D&raw the aspect");
  QPushButton* remove = addButton(902, "&Delete");
  QPushButton* add = addButton(903, "&Add");
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "&Help");

  auto* fieldsGrid = new QGridLayout;
  const std::pair<const char*, QWidget*> rows[] = {
      {"Aspect name:", nameEdit}, {"Degrees:", angle}, {"Orb:", orb},      {"Pen color:", swatch},
      {"Pen size:", width},       {"Pen type:", type}, {"Example:", sample_}};
  int r = 0;
  // One label and one widget per grid row: the seven rows fill rows 0 to 6, the draw box goes on
  // row 7 and the Add and Delete buttons on row 8.
  for (const auto& [text, widget] : rows) {
    fieldsGrid->addWidget(label(this, text), r, 0);
    fieldsGrid->addWidget(widget, r++, 1);
  }
  fieldsGrid->addWidget(draw, r++, 0, 1, 2);
  auto* edits = new QHBoxLayout;
  edits->addWidget(add);
  edits->addWidget(remove);
  edits->addStretch();
  fieldsGrid->addLayout(edits, r, 0, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, "Available aspects:"));
  layout->addWidget(list_);
  layout->addLayout(fieldsGrid);
  layout->addLayout(buttonRow({ok, cancel, helpButton}));

  // The list is filled and the first aspect shown before the connects below, so this start-up
  // filling writes nothing back into the form.
  for (const std::string& line : form_.lines) list_->addItem(fromAnsi(line));
  showSelected(0);
  // Mouse presses reach the viewport rather than the list itself, so the filter goes there to stop
  // a press before the list moves.
  list_->viewport()->installEventFilter(this);

  connect(list_, &QListWidget::currentRowChanged, this, &DlgAspects::showSelected);
  // Each keystroke in these edits goes through fieldsChanged, so the aspect, its list line and the
  // sample follow the fields live.
  for (QLineEdit* edit : {nameEdit, angle, orb, width})
    connect(edit, &QLineEdit::textChanged, this, &DlgAspects::fieldsChanged);
  connect(draw, &QCheckBox::clicked, this, &DlgAspects::fieldsChanged);
  connect(type, &QComboBox::currentIndexChanged, this, &DlgAspects::fieldsChanged);
  connect(swatch, &ColourSwatch::colourChanged, this, &DlgAspects::fieldsChanged);
  connect(add, &QPushButton::clicked, this, &DlgAspects::addPressed);
  connect(remove, &QPushButton::clicked, this, &DlgAspects::deletePressed);
  connect(ok, &QPushButton::clicked, this, &DlgAspects::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlgaspects.htm"); });
}

// Numbers are collected as raw text and the form parses them, so a bad angle or orb is refused by
// the form, not here; unstorableName is empty when the name can be stored.
AspectFields DlgAspects::fields() const {
  AspectFields f;
  const auto* nameEdit = qobject_cast<QLineEdit*>(control(910));
  f.name = toAnsi(nameEdit->text());
  f.unstorableName = unstorableTextMessage(nameEdit, "Aspect name");
  f.angle = qobject_cast<QLineEdit*>(control(909))->text().toStdString();
  f.orb = qobject_cast<QLineEdit*>(control(908))->text().toStdString();
  f.width = qobject_cast<QLineEdit*>(control(907))->text().toStdString();
  f.colour = qobject_cast<ColourSwatch*>(control(912))->colour();
  f.penType = qobject_cast<QComboBox*>(control(906))->currentIndex();
  f.draw = qobject_cast<QCheckBox*>(control(904))->isChecked();
  return f;
}

void DlgAspects::showSelected(int row) {
  // Fields that do not read leave the aspect they show selected, with the
  // field's message.
  if (row != form_.selected && !takeFields()) {
    // Put back before the message, and again once the key or drag that moved
    // the list is handled: the list may highlight after it moved its line.
    QTimer::singleShot(0, this, &DlgAspects::showSelectedLine);
    return;
  }
  // select gives the newly selected aspect's fields, or nothing, in which case the fields keep
  // what they show.
  const std::optional<AspectFields> f = form_.select(row);
  showSelectedLine();
  if (f) {
    // The fields are filled without taking them back into the aspect.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // Each blocker lives to the end of this block, so all seven controls stay silent until every
    // field is filled; otherwise setting the name would run fieldsChanged with the old angle and
    // orb and store a mixed aspect.
    for (int id : {910, 909, 908, 907, 912, 906, 904})
      blockers.push_back(std::make_unique<QSignalBlocker>(control(id)));
    qobject_cast<QLineEdit*>(control(910))->setText(fromAnsi(f->name));
    qobject_cast<QLineEdit*>(control(909))->setText(QString::fromStdString(f->angle));
    qobject_cast<QLineEdit*>(control(908))->setText(QString::fromStdString(f->orb));
    qobject_cast<QLineEdit*>(control(907))->setText(QString::fromStdString(f->width));
    qobject_cast<ColourSwatch*>(control(912))->setColour(f->colour);
    qobject_cast<QComboBox*>(control(906))->setCurrentIndex(f->penType);
    qobject_cast<QCheckBox*>(control(904))->setChecked(f->draw);
  }
  sample_->update();
}

void DlgAspects::showSelectedLine() {
  const QSignalBlocker listBlocker(list_);
  // ClearAndSelect leaves no other line highlighted beside the current one.
  list_->setCurrentRow(form_.selected, QItemSelectionModel::ClearAndSelect);
}

bool DlgAspects::eventFilter(QObject* watched, QEvent* event) {
  // The list moves its highlight after its current line on a press: a press
  // on another line is let through only once the fields are taken.
  if (watched == list_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    // indexAt is invalid on empty space below the last line; such a press is let through since it
    // selects no other aspect.
    const QModelIndex at = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Returning true swallows the press, so the list neither moves its current row nor its
    // highlight.
    if (at.isValid() && at.row() != form_.selected && !takeFields()) return true;
  }
  return SettingsDialog::eventFilter(watched, event);
}

void DlgAspects::fieldsChanged() {
  // When update reports false nothing changed in the form, so the list line and the sample are
  // left as they are.
  if (!form_.update(fields())) return;
  if (QListWidgetItem* item = list_->item(form_.selected)) item->setText(fromAnsi(form_.lines[form_.selected]));
  sample_->update();
}

void DlgAspects::addPressed() {
  // A refused add shows its box and leaves the list and fields untouched.
  if (std::optional<Refusal> refusal = form_.add(fields())) {
    refuse(*refusal);
    return;
  }
  // An item is appended only when the form now holds more lines than the list; the new line is the
  // form's last.
  if (static_cast<int>(form_.lines.size()) > list_->count()) list_->addItem(fromAnsi(form_.lines.back()));
  showSelected(form_.selected);
}

void DlgAspects::deletePressed() {
  // The row is taken before remove, which changes form_.selected.
  const int row = form_.selected;
  if (!form_.remove()) return;
  {
    // Blocked so that taking the item out does not run showSelected for the row that moves in,
    // which would take the stale fields into it; takeItem hands over the item, hence the delete.
    const QSignalBlocker blocker(list_);
    delete list_->takeItem(row);
  }
  showSelected(form_.selected);
}

bool DlgAspects::takeFields() {
  const std::optional<Refusal> refusal = form_.take(fields());
  if (refusal) {
    // The list goes back to the selected aspect's line before the box appears, so the box and the
    // highlight name the same aspect.
    showSelectedLine();
    refuse(*refusal);
    return false;
  }
  if (QListWidgetItem* item = list_->item(form_.selected)) item->setText(fromAnsi(form_.lines[form_.selected]));
  return true;
}

void DlgAspects::okPressed() {
  // What the fields show is what is stored, or the dialog stays open.
  if (!takeFields()) return;
  // A refusal from the form's own check is shown and the dialog is accepted after it.
  if (std::optional<Refusal> refusal = form_.ok()) refuse(*refusal);
  accept();
}

// ---------------------------------------------------------------- 2867

DlgNaks::DlgNaks(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Nakshatras", 2867),
      form_(options, poster()) {
  contextHelp = true;
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  // Name edits are numbered 111 + i and meaning edits 140 + i: row 0 uses 111 and 140, row 5 uses
  // 116 and 145; the two ranges stay apart while kNakshatraCount is at most 29.
  for (int i = 0; i < Options::kNakshatraCount; ++i) {
    auto* nameEdit = lineEdit(this, 111 + i);
    auto* meaning = lineEdit(this, 140 + i);
    nameEdit->setText(fromAnsi(form_.names[i]));
    meaning->setText(fromAnsi(form_.meanings[i]));
    nameEdit->setMinimumWidth(130);
    meaning->setMinimumWidth(380);
    const QString nameLabel = i == 17 ? QStringLiteral("Nak18:") : QStringLiteral("Nak %1:").arg(i + 1);
    grid->addWidget(korvanta::plainLabel(nameLabel, this), i, 0);
    grid->addWidget(nameEdit, i, 1);
    grid->addWidget(korvanta::plainLabel(QStringLiteral("Nak Txt %1:").arg(i + 1), this), i, 2);
    grid->addWidget(meaning, i, 3);
  }
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttonRow({ok, cancel}));
  connect(ok, &QPushButton::clicked, this, [this] {
    // A name or meaning Windows-1252 cannot hold is refused, never saved as '?'.
    for (int i = 0; i < Options::kNakshatraCount; ++i) {
      const std::string number = std::to_string(i + 1);
      for (const auto& [id, name] : {std::pair{111 + i, "Nak " + number}, std::pair{140 + i, "Nak Txt " + number}}) {
        std::string text = unstorableTextMessage(qobject_cast<QLineEdit*>(control(id)), name.c_str());
        if (text.empty()) continue;
        refuse(Refusal{std::move(text), stringTableText(3294), msgbox::Icon::warning, id});
        return;
      }
    }
    // Only once all fields passed are the texts converted and stored in the form.
    for (int i = 0; i < Options::kNakshatraCount; ++i) {
      form_.names[i] = toAnsi(qobject_cast<QLineEdit*>(control(111 + i))->text());
      form_.meanings[i] = toAnsi(qobject_cast<QLineEdit*>(control(140 + i))->text());
    }
    acceptUnless(form_.ok());
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------- 1550

DlgOptAstro::DlgOptAstro(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "G\xe9n\xe9ral", 1550),
      form_(options, poster()) {
  contextHelp = true;
  auto* astrology = new QGroupBox(QStringLiteral("Astrology"), this);
  auto* fixed = radio(astrology, 1553, "&Fixed");
  auto* movable = radio(astrology, 1552, "&Movable");
  // The group makes Fixed and Movable exclusive, so at most one of them is checked.
  auto* zodiacs = new QButtonGroup(this);
  zodiacs->addButton(fixed);
  zodiacs->addButton(movable);
  auto* astrologyLayout = new QVBoxLayout(astrology);
  astrologyLayout->addWidget(fixed);
  astrologyLayout->addWidget(movable);

  auto* houses = new QGroupBox(QStringLiteral("House Division"), this);
  auto* system = new QComboBox(houses);
  system->setObjectName(name(1554));
  // Six house systems from string table texts 3225 to 3230; the combo index is the stored house
  // system.
  for (int id = 3225; id <= 3230; ++id) system->addItem(stringText(id));
  auto* same = checkBox(houses, 1652, "Signs and &houses same direction");
  auto* centre = checkBox(houses, 1653, "House center on &cusp");
  auto* housesLayout = new QVBoxLayout(houses);
  housesLayout->addWidget(system);
  housesLayout->addWidget(same);
  housesLayout->addWidget(centre);

  auto* zero = lineEdit(this, 1555);
  zero->setMinimumWidth(220);
  auto* ayanamsa = new QGroupBox(QStringLiteral("Ayanamsa"), this);
  auto* year2000 = lineEdit(ayanamsa, 1556);
  auto* era = lineEdit(ayanamsa, 1559);
  // The ayanamsa values are only a preview: read-only and skipped by Tab.
  for (QLineEdit* e : {year2000, era}) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
  }
  auto* ayanamsaLayout = new QGridLayout(ayanamsa);
  ayanamsaLayout->addWidget(label(ayanamsa, "Ayanamsa for 2000:"), 0, 0);
  ayanamsaLayout->addWidget(year2000, 0, 1);
  ayanamsaLayout->addWidget(label(ayanamsa, "Aquarius Era:"), 1, 0);
  ayanamsaLayout->addWidget(era, 1, 1);

  QPushButton* korvanta = addButton(1562, "&Korvanta Default");
  QPushButton* raman = addButton(1561, "&Raman");
  QPushButton* fagan = addButton(1560, "Fa&gan-Bradley");
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(1551, "Help");

  auto* grid = new QGridLayout(this);
  grid->addWidget(astrology, 0, 0);
  grid->addWidget(houses, 0, 1);
  auto* zeroRow = new QHBoxLayout;
  zeroRow->addWidget(label(this, "Zero Date UT:"));
  zeroRow->addWidget(zero, 1);
  grid->addLayout(zeroRow, 1, 0, 1, 2);
  grid->addWidget(ayanamsa, 2, 0, 1, 2);
  auto* presets = new QHBoxLayout;
  presets->addWidget(korvanta);
  presets->addWidget(raman);
  presets->addWidget(fagan);
  presets->addStretch();
  grid->addLayout(presets, 3, 0, 1, 2);
  grid->addLayout(buttonRow({ok, cancel, helpButton}), 4, 0, 1, 2);

  zero->setText(fromAnsi(form_.zeroDate));
  system->setCurrentIndex(form_.houseSystem);
  fixed->setChecked(form_.fixed);
  movable->setChecked(form_.movable);
  same->setChecked(form_.sameDirection);
  centre->setChecked(form_.cuspCentre);
  // The preview is computed once from the stored zero date, then again on every edit of it.
  showPreview();

  connect(zero, &QLineEdit::textChanged, this, &DlgOptAstro::showPreview);
  const std::pair<QPushButton*, const char*> presetTexts[] = {
      {fagan, "222-03-13 15:19:32.89 JD"}, {raman, "390-03-21"}, {korvanta, "-134-01-21 00:00:00.00 JD"}};
  // A preset only replaces the zero date text; that change runs showPreview through textChanged,
  // and nothing is stored until OK.
  for (const auto& [button, preset] : presetTexts)
    connect(button, &QPushButton::clicked, this, [zero, preset = preset] { zero->setText(QString::fromLatin1(preset)); });
  connect(ok, &QPushButton::clicked, this, &DlgOptAstro::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlgoa.htm"); });
}

void DlgOptAstro::showPreview() {
  // The preview is worked out from the text as typed; it does not touch the form.
  const AyanamsaPreview p = ayanamsaPreview(toAnsi(qobject_cast<QLineEdit*>(control(1555))->text()));
  qobject_cast<QLineEdit*>(control(1556))->setText(fromAnsi(p.year2000));
  qobject_cast<QLineEdit*>(control(1559))->setText(fromAnsi(p.aquariusEra));
}

void DlgOptAstro::okPressed() {
  // Every control is copied into the form before ok() checks it, and Fixed and Movable are stored
  // each on its own.
  form_.zeroDate = toAnsi(qobject_cast<QLineEdit*>(control(1555))->text());
  form_.houseSystem = qobject_cast<QComboBox*>(control(1554))->currentIndex();
  form_.fixed = qobject_cast<QRadioButton*>(control(1553))->isChecked();
  form_.movable = qobject_cast<QRadioButton*>(control(1552))->isChecked();
  form_.sameDirection = qobject_cast<QCheckBox*>(control(1652))->isChecked();
  form_.cuspCentre = qobject_cast<QCheckBox*>(control(1653))->isChecked();
  acceptUnless(form_.ok());
}

// ---------------------------------------------------------------- 3000

DlgAstaka::DlgAstaka(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Asthakavargas options", 3000),
      form_(options, poster()) {
  contextHelp = true;
  auto* zero = lineEdit(this, 3002);
  zero->setMinimumWidth(220);
  auto* year = lineEdit(this, 3004);
  QPushButton* defaults = addButton(3006, "Default &Korvanta");
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "Help");
  auto* grid = new QGridLayout(this);
  grid->addWidget(label(this, "Zero date ashavargas:"), 0, 0);
  grid->addWidget(zero, 0, 1);
  grid->addWidget(label(this, "Year duration in days:"), 1, 0);
  grid->addWidget(year, 1, 1);
  grid->addWidget(defaults, 2, 0);
  grid->addLayout(buttonRow({ok, cancel, helpButton}), 3, 0, 1, 2);
  zero->setText(fromAnsi(form_.zeroDate));
  year->setText(fromAnsi(form_.year));
  // The form is reset to its defaults and shown again; the values are kept only when OK passes the
  // form's check.
  connect(defaults, &QPushButton::clicked, this, [this, zero, year] {
    form_.defaults();
    zero->setText(fromAnsi(form_.zeroDate));
    year->setText(fromAnsi(form_.year));
  });
  connect(ok, &QPushButton::clicked, this, &DlgAstaka::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlgastaka.htm"); });
}

void DlgAstaka::okPressed() {
  form_.zeroDate = toAnsi(qobject_cast<QLineEdit*>(control(3002))->text());
  form_.year = toAnsi(qobject_cast<QLineEdit*>(control(3004))->text());
  acceptUnless(form_.ok());
}

// ---------------------------------------------------------------- 2866

DlgExaltations::DlgExaltations(QWidget* parent, std::unique_ptr<Options>& options)
    : SettingsDialog(parent, "Planet exaltations", 2866),
      form_(options, poster()) {
  contextHelp = true;
  auto* degrees = new QGroupBox(QStringLiteral("Exaltation Degrees"), this);
  auto* degreesGrid = new QGridLayout(degrees);
  for (size_t k = 0; k < ExaltationsForm::kBodies.size(); ++k) {
    // Each degree edit is numbered 5111 plus its body number from kBodies, and okPressed reads it
    // back by the same sum.
    auto* edit = lineEdit(degrees, 5111 + ExaltationsForm::kBodies[k], ExaltationsForm::kFieldLength);
    edit->setText(fromAnsi(form_.degrees[k]));
    // Six edits per column pair: k = 7 lands on row 1, columns 2 and 3.
    const int row = static_cast<int>(k % 6), column = static_cast<int>(k / 6) * 2;
    degreesGrid->addWidget(label(degrees, ExaltationsForm::kLabels[k]), row, column);
    degreesGrid->addWidget(edit, row, column + 1);
  }
  auto* group = new QGroupBox(QStringLiteral("Options"), this);
  auto* absolute = radio(group, 5132, "&Absolute longitudes");
  auto* fix = radio(group, 5131, "&Fix longitudes");
  auto* zero = lineEdit(group, 5130);
  zero->setMinimumWidth(200);
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(absolute, 0, 0, 1, 2);
  groupLayout->addWidget(fix, 1, 0, 1, 2);
  groupLayout->addWidget(label(group, "Zero date:"), 2, 0);
  groupLayout->addWidget(zero, 2, 1);
  QPushButton* ok = addButton(1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = addButton(2, "Cancel");
  QPushButton* helpButton = addButton(9, "Help");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(degrees);
  layout->addWidget(group);
  layout->addLayout(buttonRow({ok, cancel, helpButton}));

  // Exactly one of the two radios starts checked, from form_.absolute.
  absolute->setChecked(form_.absolute);
  fix->setChecked(!form_.absolute);
  zero->setText(fromAnsi(form_.zeroDate));
  // The zero date state is set once before the connect, then again each time Absolute is toggled.
  showZeroDateState();
  connect(absolute, &QRadioButton::toggled, this, &DlgExaltations::showZeroDateState);
  connect(ok, &QPushButton::clicked, this, &DlgExaltations::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] { help("html/dialogs/adlgexalt.htm"); });
}

void DlgExaltations::showZeroDateState() {
  const bool absolute = qobject_cast<QRadioButton*>(control(5132))->isChecked();
  auto* zero = qobject_cast<QLineEdit*>(control(5130));
  // With absolute longitudes the zero date is both read-only and greyed out, and it is editable
  // only with Fix.
  zero->setReadOnly(absolute);
  zero->setEnabled(!absolute);
}

void DlgExaltations::okPressed() {
  for (size_t k = 0; k < ExaltationsForm::kBodies.size(); ++k)
    form_.degrees[k] = toAnsi(qobject_cast<QLineEdit*>(control(5111 + ExaltationsForm::kBodies[k]))->text());
  form_.absolute = qobject_cast<QRadioButton*>(control(5132))->isChecked();
  // The zero date text is stored even when Absolute is checked, since the greyed field keeps its
  // text.
  form_.zeroDate = toAnsi(qobject_cast<QLineEdit*>(control(5130))->text());
  acceptUnless(form_.ok());
}

// ---------------------------------------------------------------- commands

void runAstrologyCommand(MDIFPCadre& frame, int command) {
  // The dialogs take the holders' pointers by reference, so what they change is what the frame and
  // the windows read afterwards.
  Holders& h = frame.holders();
  std::unique_ptr<QDialog> dialog;
  switch (command) {
    case 10604: dialog = std::make_unique<DlgOptAstro>(&frame, h.options); break;
    case 10605: dialog = std::make_unique<DlgAstaka>(&frame, h.options); break;
    case 10606: dialog = std::make_unique<DlgAspects>(&frame, h.aspects, h.options); break;
    case 10609: dialog = std::make_unique<DlgExaltations>(&frame, h.options); break;
    case 10610: dialog = std::make_unique<DlgNaks>(&frame, h.options); break;
    case 10612: dialog = std::make_unique<DlgListInter>(&frame, h.interpretation); break;
    // Any other command opens nothing.
    default: return;
  }
  // The dialog is destroyed when this function returns, after runModal.
  korvanta::runModal(*dialog);
}

}  // namespace shell
