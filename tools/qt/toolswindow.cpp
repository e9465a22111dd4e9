/*
 * Builds the tools program's Qt windows: a main window whose menus come from the command table, a
 * client widget that paints a bitmap, a paged record editor dialog and the calculator dialogs. The
 * record editor dialog only displays the RecordEditor: each keystroke, button and Enter is passed
 * to the editor, and refresh then shows the texts, indexes and focus the editor holds. Every
 * control's objectName is its number as text, and CalculatorDialog finds its fields again by that
 * name. Every way of closing the editor goes through tryClose, so unsaved rows always get the
 * editor's save question.
 */
#include "tools/qt/toolswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/help.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/qt/ansi.h"
#include "platform/qt/keyboardindicators.h"
#include "platform/qt/modal.h"
#include "platform/qt/plaintext.h"

namespace korvanta {

namespace {

// A control number becomes decimal text, e.g. 5009 becomes "5009", which is what findChild looks
// up.
QString idName(int id) { return QString::number(id); }

QPushButton* addButton(QWidget* parent, QLayout* layout, int id, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(idName(id));
  // With autoDefault on, a focused button in a dialog would become the default and take the Enter
  // meant for the fields.
  button->setAutoDefault(false);
  layout->addWidget(button);
  return button;
}

}  // namespace

// ---------------------------------------------------------------- client

SkyClient::SkyClient(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);  // the system's window colour
}

QString SkyClient::picturePath() {
  const std::string folder = programDirectory();
  // Without a program directory the bare relative name is used, so it is resolved against the
  // working directory.
  return korvanta::pathText(folder.empty() ? std::string("sky.bmp") : folder + "/sky.bmp");
}

void SkyClient::loadPicture() {
  // Cleared before the load so that a missing or bad file is not loaded again at every paint.
  loadPending_ = false;  // a failed load is not tried again
  loaded_ = picture_.load(picturePath(), "BMP");
}

void SkyClient::paintEvent(QPaintEvent*) {
  if (loadPending_) loadPicture();
  if (!loaded_) return;  // the background shows the window colour
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), picture_, picture_.rect());  // the whole client, proportions not kept
}

// ---------------------------------------------------------------- main window

ToolsMainWindow::ToolsMainWindow(QWidget* parent) : QMainWindow(parent), client_(new SkyClient(this)) {
  // The string table text is cut to at most 198 characters.
  setWindowTitle(stringText(2500).left(198));
  setCentralWidget(client_);
  QMenu* menu = nullptr;
  QString menuName;
  // A new menu starts whenever a command's menu name differs from the previous command's, so each
  // menu's commands must be consecutive in the table; a name that comes back later makes a second
  // menu of that name.
  for (const ToolsCommand& c : kToolsCommands) {
    if (!menu || menuName != QString::fromLatin1(c.menu)) {
      menuName = QString::fromLatin1(c.menu);
      menu = menuBar()->addMenu(menuName);
    }
    QAction* action = menu->addAction(fromAnsi(c.item));
    action->setObjectName(idName(c.id));
    if (const char* hint = toolsCommandHint(c.id)) action->setStatusTip(fromAnsi(hint));
    // The id is copied so that the lambda captures the number, not the loop's reference.
    const int id = c.id;
    connect(action, &QAction::triggered, this, [this, id] { runToolsCommand(id, *this); });
    if (c.separatorAfter) menu->addSeparator();
  }
  QFont font = statusBar()->font();
  font.setPointSize(10);
  font.setBold(false);
  font.setItalic(false);
  statusBar()->setFont(font);
  statusBar()->addPermanentWidget(new ModeIndicators(statusBar()));
  resize(640, 480);
  move(0, 0);
}

// Pops every wait cursor still pushed, so the application's override cursor stack is left as it
// was found.
ToolsMainWindow::~ToolsMainWindow() {
  while (busyDepth_ > 0) setBusy(false);
}

// Calls nest: each true pushes a wait cursor and counts it, and each false pops one only while the
// count is positive. For example, true, true, false leaves one wait cursor, and any extra false is
// ignored.
void ToolsMainWindow::setBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyDepth_;
  } else if (busyDepth_ > 0) {
    QApplication::restoreOverrideCursor();
    --busyDepth_;
  }
}

void ToolsMainWindow::runEditor(RecordEditor& editor) {
  RecordEditorDialog dialog(editor, this);
  // runModal blocks until the dialog ends, so the stack dialog never outlives the editor it refers
  // to.
  runModal(dialog);
}

void ToolsMainWindow::runCalculator(Calculator calculator) {
  CalculatorDialog dialog(calculator, this);
  runModal(dialog);
}

// ---------------------------------------------------------------- record editor

RecordEditorDialog::RecordEditorDialog(RecordEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
  const RecordKind& kind = editor.kind();
  setObjectName(idName(kind.dialogId));
  setWindowTitle(QString::fromLatin1(kind.caption));
  auto* outer = new QVBoxLayout(this);
  // Cells are stored row by row at row * fields + column; with 12 rows of 5 fields there are 60
  // cells, and cell (2, 3) is at 13.
  cells_.resize(static_cast<size_t>(kind.rows * kind.fields));
  auto makeCell = [&](int row, int column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(idName(editor.editId(row, column)));
    cells_[static_cast<size_t>(row * kind.fields + column)] = edit;
    // A folder name keeps the file system's bytes; any other text is
    // Windows-1252, and a letter it cannot hold makes the save refuse the cell.
    connect(edit, &QLineEdit::textEdited, this, [this, row, column](const QString& text) {
      const RecordKind& kind = editor_.kind();
      if (column == kind.pathColumn)
        editor_.type(row, column, korvanta::pathBytes(text));
      else
        editor_.type(row, column, toAnsi(text),
                     unstorableTextMessage(text, kind.labels[static_cast<size_t>(column)]));
    });
    // Enter in a grid field closes the editor.
    connect(edit, &QLineEdit::returnPressed, this, [this] { tryClose(); });
    return edit;
  };
  if (kind.kind == DataKind::stars) {
    // Each star takes several lines, with a frame line between the stars.
    static const int kPlaces[10][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4},
                                       {2, 0}, {2, 1}, {2, 2}, {2, 3}, {4, 0}};
    // kPlaces gives each field's label a grid place, and the field goes one grid row below it. It
    // holds ten places, so this layout needs a field count of ten or fewer.
    for (int r = 0; r < kind.rows; ++r) {
      auto* frame = new QFrame(this);
      frame->setFrameShape(QFrame::Box);
      auto* grid = new QGridLayout(frame);
      for (int c = 0; c < kind.fields; ++c) {
        grid->addWidget(korvanta::plainLabel(fromAnsi(kind.labels[static_cast<size_t>(c)]), frame), kPlaces[c][0],
                        kPlaces[c][1]);
        QLineEdit* edit = makeCell(r, c);
        // makeCell creates the edit under the dialog; here it is moved into the star's frame.
        edit->setParent(frame);
        // The tenth field (index 9) spans five grid columns, across the whole width of the frame.
        grid->addWidget(edit, kPlaces[c][0] + 1, kPlaces[c][1], 1, c == 9 ? 5 : 1);
      }
      outer->addWidget(frame);
    }
  } else {
    // The grid has no parent until addLayout below adopts it into the outer layout.
    auto* grid = new QGridLayout();
    for (int c = 0; c < kind.fields; ++c)
      grid->addWidget(korvanta::plainLabel(fromAnsi(kind.labels[static_cast<size_t>(c)]), this), 0, c);
    for (int r = 0; r < kind.rows; ++r)
      for (int c = 0; c < kind.fields; ++c) grid->addWidget(makeCell(r, c), r + 1, c);
    outer->addLayout(grid);
  }
  auto* indexes = new QHBoxLayout();
  indexes->addWidget(korvanta::plainLabel(QStringLiteral("First in page:"), this));
  firstInPage_ = korvanta::plainLabel(QString(), this);
  firstInPage_->setObjectName(idName(5009));
  indexes->addWidget(firstInPage_);
  indexes->addWidget(korvanta::plainLabel(QStringLiteral("Last in file:"), this));
  lastInFile_ = korvanta::plainLabel(QString(), this);
  lastInFile_->setObjectName(idName(5010));
  indexes->addWidget(lastInFile_);
  indexes->addStretch();
  outer->addLayout(indexes);

  auto* buttons = new QHBoxLayout();
  auto addField = [&](int id, const char* label) {
    buttons->addWidget(korvanta::plainLabel(QString::fromLatin1(label), this));
    // The whole text typed or pasted is read: cut to 14 characters,
    // "00000000000000012" would name record 0.
    auto* field = new QLineEdit(this);
    field->setObjectName(idName(id));
    field->setFixedWidth(70);
    buttons->addWidget(field);
    return field;
  };
  // Each navigation button runs its editor member through command, which refreshes afterwards; the
  // editor asks about unsaved changes first.
  connect(addButton(this, buttons, 5000, "|<"), &QPushButton::clicked, this, [this] { command(&RecordEditor::first); });
  connect(addButton(this, buttons, 5001, "<<"), &QPushButton::clicked, this,
          [this] { command(&RecordEditor::previousPage); });
  connect(addButton(this, buttons, 5002, "<"), &QPushButton::clicked, this, [this] { command(&RecordEditor::previous); });
  goTo_ = addField(5003, "Go to:");
  connect(addButton(this, buttons, 5004, ">"), &QPushButton::clicked, this, [this] { command(&RecordEditor::next); });
  connect(addButton(this, buttons, 5005, ">>"), &QPushButton::clicked, this, [this] { command(&RecordEditor::nextPage); });
  connect(addButton(this, buttons, 5006, ">|"), &QPushButton::clicked, this, [this] { command(&RecordEditor::last); });
  deleteAt_ = addField(5007, "Del at:");
  // The display is refreshed whether or not the save succeeds; after a refusal the editor's focus
  // fields point at the cell to mend.
  connect(addButton(this, buttons, 5008, "&Save"), &QPushButton::clicked, this, [this] {
    editor_.save();
    refresh();
  });
  connect(addButton(this, buttons, 2, "&Close"), &QPushButton::clicked, this, [this] { tryClose(); });
  outer->addLayout(buttons);
  // Enter in the Go to and Del at fields runs their command.
  connect(goTo_, &QLineEdit::returnPressed, this, [this] {
    // goTo returns the first index of the page now shown, and this replaces what was typed, so an
    // index that cannot be used shows the current page's first index again.
    const std::string shown = editor_.goTo(toAnsi(goTo_->text()));
    refresh();
    goTo_->setText(fromAnsi(shown));
    goTo_->setFocus();
  });
  connect(deleteAt_, &QLineEdit::returnPressed, this, [this] {
    // deleteAt likewise returns the page's first index, which replaces the typed number.
    const std::string shown = editor_.deleteAt(toAnsi(deleteAt_->text()));
    refresh();
    deleteAt_->setText(fromAnsi(shown));
    deleteAt_->setFocus();
  });
  // The first page must be loaded before refresh, or the cells would show empty texts.
  editor_.loadPage();
  refresh();
}

QLineEdit* RecordEditorDialog::cell(int row, int column) const {
  // at() throws for a row or column outside the page instead of reading past the vector.
  return cells_.at(static_cast<size_t>(row * editor_.kind().fields + column));
}

void RecordEditorDialog::refresh() {
  const RecordKind& kind = editor_.kind();
  for (int r = 0; r < kind.rows; ++r)
    for (int c = 0; c < kind.fields; ++c) {
      // An unstorable cell keeps the text the user typed rather than the editor's stored text.
      if (editor_.isUnstorable(r, c)) continue;  // shown as typed, to be mended
      const std::string& text = editor_.text(r, c);
      cell(r, c)->setText(c == kind.pathColumn ? korvanta::pathText(text) : fromAnsi(text));
    }
  firstInPage_->setText(fromAnsi(editor_.firstInPageText()));
  lastInFile_->setText(fromAnsi(editor_.lastInFileText()));
  // Focus is set only for a cell inside the page. loadPage asks for row filled % rows, so a full
  // page puts the focus back on row 0.
  if (editor_.focusRow >= 0 && editor_.focusRow < kind.rows && editor_.focusColumn >= 0 &&
      editor_.focusColumn < kind.fields) {
    QLineEdit* focus = cell(editor_.focusRow, editor_.focusColumn);
    focus->setFocus();
    if (editor_.selectAll) focus->selectAll();
  }
}

void RecordEditorDialog::command(void (RecordEditor::*action)()) {
  (editor_.*action)();
  refresh();
}

void RecordEditorDialog::tryClose() {
  // A refused save or a failed close keeps the dialog open; refresh then shows the cell the editor
  // wants mended.
  if (editor_.closeEditor()) {
    closing_ = true;
    QDialog::done(QDialog::Rejected);  // the editor always ends as cancelled
  } else {
    refresh();
  }
}

// Escape and any other call to done go through tryClose; only closing_, set once the editor
// agrees, lets the base done end the dialog.
void RecordEditorDialog::done(int result) {
  if (closing_) return QDialog::done(result);
  tryClose();
}

void RecordEditorDialog::closeEvent(QCloseEvent* event) {
  // The event is always ignored; when the editor agrees, tryClose ends the dialog itself through
  // done.
  event->ignore();
  if (!closing_) tryClose();
}

void RecordEditorDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F1: {
      const std::string file = std::string(kToolsHelpFile) + ">default_dlg";
      // A zero result from htmlHelp is treated as failure and reported with the help file's name.
      if (htmlHelp(korvanta::windowHandle(this), file.c_str(), help::kDisplayTopic, editor_.kind().helpTopic) == 0)
        showLastError(file.c_str());
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Swallowing Enter keeps QDialog from pressing a default button; the returnPressed
      // connections handle it instead.
      return;  // the fields handle Enter themselves
    default:
      QDialog::keyPressEvent(event);
  }
}

// ---------------------------------------------------------------- calculators

CalculatorDialog::CalculatorDialog(Calculator which, QWidget* parent) : QDialog(parent), which_(which) {
  setObjectName(idName(static_cast<int>(which)));
  auto* grid = new QGridLayout(this);
  auto* buttons = new QHBoxLayout();
  // Assigned in both branches, so the connection below always has a button.
  QPushButton* computeButton;
  if (which == Calculator::changeEquinox) {
    setWindowTitle(QStringLiteral("Change equinox reference"));
    addEdit(1003, "initial Equinox:", 0);
    addEdit(1004, "final Equinox:", 1);
    addEdit(1008, "Longitude ecliptic degres:", 2);
    addEdit(1009, "Latitude ecliptic degres:", 3);
    addEdit(1010, "Distance:", 4);
    // The result fields are read only; compute fills them.
    addEdit(1013, "Longitude ecliptic degres:", 5, true);
    addEdit(1015, "Latitude ecliptic degres:", 6, true);
    addEdit(1017, "Distance:", 7, true);
    ignoreDeltaT_ = new QCheckBox(QStringLiteral("Ignorer DeltaT"), this);
    ignoreDeltaT_->setObjectName(idName(1020));
    grid->addWidget(ignoreDeltaT_, 8, 1);
    computeButton = addButton(this, buttons, 1011, "Compute");
    QPushButton* close = addButton(this, buttons, 1, "Close");
    close->setDefault(true);  // Enter ends the dialog
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
  } else {
    const bool toZero = which == Calculator::ayanamsaToZeroDate;
    setWindowTitle(toZero ? QStringLiteral("Aya2Date") : QStringLiteral("Date to Ayanamsa"));
    addEdit(2544, "Date/Hour:", 0);
    if (toZero)
      addEdit(2543, "Ayanamsa \xB0:", 1);
    else
      addEdit(2551, "Zero Date/Hour:", 1);
    grid->addWidget(korvanta::plainLabel(toZero ? QStringLiteral("Zero Date:") : QStringLiteral("Ayanamsa:"), this), 2, 0);
    result_ = korvanta::plainLabel(QString(), this);
    result_->setObjectName(idName(toZero ? 2542 : 2552));
    result_->setMinimumWidth(220);
    grid->addWidget(result_, 2, 1);
    computeButton = addButton(this, buttons, 1, "&Compute");
    computeButton->setDefault(true);  // Enter computes
    connect(addButton(this, buttons, 2, toZero ? "C&lose" : "Cl&ose"), &QPushButton::clicked, this,
            &QDialog::reject);
    addButton(this, buttons, 9, "Help");  // does nothing, as F1
  }
  // The Compute button is connected here, after either branch has created it.
  connect(computeButton, &QPushButton::clicked, this, &CalculatorDialog::compute);
  grid->addLayout(buttons, 9, 0, 1, 2);
}

QLineEdit* CalculatorDialog::addEdit(int id, const char* label, int row, bool readOnly) {
  // Relies on the dialog's layout being the QGridLayout created in the constructor, so addEdit may
  // only be called after that.
  auto* layout = static_cast<QGridLayout*>(this->layout());
  layout->addWidget(korvanta::plainLabel(fromAnsi(label), this), row, 0);
  auto* edit = new QLineEdit(this);
  edit->setObjectName(idName(id));
  edit->setReadOnly(readOnly);
  edit->setMinimumWidth(220);
  layout->addWidget(edit, row, 1);
  return edit;
}

// Finds the field by its number as objectName, so the id must be one this calculator created with
// addEdit.
QLineEdit* CalculatorDialog::edit(int id) const { return findChild<QLineEdit*>(idName(id)); }

void CalculatorDialog::compute() {
  std::string message;
  auto text = [this](int id) { return toAnsi(edit(id)->text()); };
  bool ok;
  switch (which_) {
    case Calculator::ayanamsaToZeroDate: {
      // The result member starts empty and is filled by compute.
      Aya2DateForm form{text(2544), text(2543), {}};
      ok = form.compute(message);
      result_->setText(fromAnsi(form.zeroDate));
      break;
    }
    case Calculator::zeroDateToAyanamsa: {
      Date2AyaForm form{text(2544), text(2551), {}};
      ok = form.compute(message);
      result_->setText(fromAnsi(form.ayanamsa));
      break;
    }
    case Calculator::changeEquinox:
    default: {
      ChangeEquinoxForm form;
      form.initialEquinox = text(1003);
      form.finalEquinox = text(1004);
      form.longitude = text(1008);
      form.latitude = text(1009);
      form.distance = text(1010);
      form.ignoreDeltaT = ignoreDeltaT_->isChecked();
      // The output fields change only on success; after a failure they keep their previous values.
      if ((ok = form.compute(message))) {
        edit(1013)->setText(fromAnsi(form.newLongitude));
        edit(1015)->setText(fromAnsi(form.newLatitude));
        edit(1017)->setText(fromAnsi(form.newDistance));
      }
      break;
    }
  }
  // On failure the form's message is shown with an empty caption and no icon.
  if (!ok) msgbox::show(korvanta::windowHandle(this), message, std::string(), msgbox::Icon::none);
}

}  // namespace korvanta
