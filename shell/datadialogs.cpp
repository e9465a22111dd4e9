/*
 * Builds the Qt dialogs of the data menu (export to text, import from text, export to a database,
 * database options, database login) and registers the commands that open them, along with the new
 * chart's backup-line and database hooks in Parts. Each dialog owns a form object that does the
 * work. Before a step the dialog copies its controls into the form with toForm, and afterwards it
 * copies the form back with fromForm, so the form's fields are the only state the steps share.
 * Every control carries its number as its object name, so focusControl can find the line edit that
 * a refused form points to. Path texts go through pathText and pathBytes; the other texts go
 * through fromAnsi and toAnsi.
 */
#include "shell/datadialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/chartline.h"
#include "documents/chartloader.h"
#include "documents/dbexportfiles.h"
#include "documents/textimport.h"
#include "data/options.h"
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

// The label is read as Latin-1, so each label written here must keep to characters of that set.
QPushButton* button(QWidget* parent, int id, const char* text) {
  return pushButton(parent, id, QString::fromLatin1(text));
}

// Extended selection lets several files be picked at once; Remove hands all of them to the form
// through selectedTexts.
QListWidget* fileList(QWidget* parent, int id) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::number(id));
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return l;
}

void showList(QListWidget* list, const std::vector<std::string>& files) {
  list->clear();
  for (const std::string& f : files) list->addItem(pathText(f));
}

// The texts are turned back into path bytes, the same conversion toForm uses, so they match the
// entries that showList made from form.files.
std::vector<std::string> selectedTexts(QListWidget* list) {
  std::vector<std::string> out;
  for (QListWidgetItem* item : list->selectedItems()) out.push_back(pathBytes(item->text()));
  return out;
}

// The Help button of a dialog: its page of the dialogs' help; greyed in a
// dialog without a page.
void helpButton(QDialog* dialog, QBoxLayout* row, const char* topic) {
  // The Help button is numbered 9, beside OK (1) and Cancel (2).
  QPushButton* help = button(dialog, 9, "Help");
  row->addWidget(help);
  // DbExportDialog and DbOptionsDialog pass no topic, so their Help stays greyed.
  if (!topic) {
    help->setEnabled(false);
    return;
  }
  // Only the pointer to the topic is captured, so it must live as long as the dialog; every caller
  // here passes a string literal.
  QObject::connect(help, &QPushButton::clicked, dialog, [dialog, topic] { showDialogHelp(dialog, topic); });
}

// The database name, login and password fields of the database dialogs.
QFormLayout* connectionFields(QWidget* dialog, const int ids[3], const char* loginLabel, ConnectionEdits& edits) {
  // The layout is returned without a parent. The caller's addLayout adopts it, together with the
  // edits that were created on the dialog.
  auto* fields = new QFormLayout;
  edits.name = lineEdit(dialog, ids[0]);
  edits.login = lineEdit(dialog, ids[1]);
  edits.password = lineEdit(dialog, ids[2]);
  edits.password->setEchoMode(QLineEdit::Password);
  fields->addRow(korvanta::plainLabel(QStringLiteral("Database name:")), edits.name);
  fields->addRow(korvanta::plainLabel(QString::fromLatin1(loginLabel)), edits.login);
  fields->addRow(korvanta::plainLabel(QStringLiteral("Password:")), edits.password);
  return fields;
}

// The connection texts of a database form into its edits and back.
template <typename Form>
void showConnection(const ConnectionEdits& edits, const Form& form) {
  // The database name is treated as a path, while login and password are ANSI texts, matching the
  // reverse conversions in readConnection.
  edits.name->setText(pathText(form.databaseName));
  edits.login->setText(fromAnsi(form.login));
  edits.password->setText(fromAnsi(form.password));
}

// This works for any form that has the databaseName, login and password members; each of the three
// database dialogs uses it.
template <typename Form>
void readConnection(const ConnectionEdits& edits, Form& form) {
  form.databaseName = pathBytes(edits.name->text());
  form.login = toAnsi(edits.login->text());
  form.password = toAnsi(edits.password->text());
}

// The row "OK", "Cancel", the extra buttons and "Help" of a dialog that
// closes with OK.
QHBoxLayout* okCancelRow(QDialog* dialog, std::initializer_list<QPushButton*> extra, const char* helpTopic) {
  // OK is the default button, so Enter in a line edit triggers it.
  auto* row = new QHBoxLayout;
  QPushButton* ok = button(dialog, 1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = button(dialog, 2, "Cancel");
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  for (QPushButton* b : extra) row->addWidget(b);
  helpButton(dialog, row, helpTopic);
  // accept is virtual, so the overrides in ImportTextDialog, DbOptionsDialog and DbLoginDialog run
  // through this connection and can keep the dialog open.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

// A button that runs a step of the form between copying the controls into the
// form and back.
template <typename Dialog>
void formStep(Dialog* dialog, QPushButton* b, std::function<void()> step) {
  // Without toForm first, the step would work on values from before the user's last edits. Without
  // fromForm afterwards, a change the step made (a chosen path, added or removed files) would not
  // appear.
  QObject::connect(b, &QPushButton::clicked, dialog, [dialog, step] {
    dialog->toForm();
    step();
    dialog->fromForm();
  });
}

// Focuses a control by its number and selects its text.
void focusControl(QWidget* dialog, int id) {
  // A focus number of 0 means the form names no control. A number whose control is not a line edit
  // is ignored.
  if (id == 0) return;
  if (auto* e = dialog->findChild<QLineEdit*>(QString::number(id))) {
    e->setFocus();
    e->selectAll();
  }
}

}  // namespace

// ---------------------------------------------------------------- 29000

TextExportDialog::TextExportDialog(QWidget* parent) : QDialog(parent), form(this) {
  // The object name is the dialog's number, the same numbering the controls' object names use.
  setObjectName(QStringLiteral("29000"));
  answerContextHelp(this);  // F1 on a control: its pop-up
  setWindowTitle(QStringLiteral("Export horoscopes to file"));
  auto* layout = new QVBoxLayout(this);
  auto* pathRow = new QHBoxLayout;
  exportPath_ = lineEdit(this, 29006);
  QPushButton* choose = button(this, 29004, "...");
  pathRow->addWidget(korvanta::plainLabel(QStringLiteral("File path:"), this));
  pathRow->addWidget(exportPath_, 1);
  pathRow->addWidget(choose);
  layout->addLayout(pathRow);
  auto* separatorRow = new QHBoxLayout;
  separator_ = lineEdit(this, 29005);
  separatorRow->addWidget(korvanta::plainLabel(QStringLiteral("Separator:"), this));
  separatorRow->addWidget(separator_);
  separatorRow->addStretch(1);
  layout->addLayout(separatorRow);
  layout->addWidget(korvanta::plainLabel(QStringLiteral("Horoscopes to export:"), this));
  files_ = fileList(this, 29003);
  layout->addWidget(files_, 1);
  auto* listButtons = new QHBoxLayout;
  QPushButton* add = button(this, 29002, "&Add...");
  QPushButton* remove = button(this, 29001, "&Remove");
  listButtons->addWidget(add);
  listButtons->addWidget(remove);
  listButtons->addStretch(1);
  layout->addLayout(listButtons);
  auto* buttons = new QHBoxLayout;
  QPushButton* exportButton = button(this, 1, "&Export");
  QPushButton* close = button(this, 2, "&Close");
  buttons->addStretch(1);
  buttons->addWidget(exportButton);
  buttons->addWidget(close);
  helpButton(this, buttons, "html/dialogs/h_dlg_export_txt.htm");
  layout->addLayout(buttons);
  // The controls are filled from the form's starting state before any button is connected.
  fromForm();

  // Each of these four buttons runs its form step between toForm and fromForm, so the path, the
  // separator and the file list are current on both sides of the step.
  formStep(this, choose, [this] { form.chooseExportFile(); });
  formStep(this, add, [this] { form.addFiles(); });
  formStep(this, remove, [this] { form.removeFiles(selectedTexts(files_)); });
  formStep(this, exportButton, [this] { form.exportFiles(horoscopeFileLoader()); });
  // Close only rejects. Text typed since the last step is never copied into the form.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TextExportDialog::toForm() {
  form.exportPath = pathBytes(exportPath_->text());
  form.separator = toAnsi(separator_->text());
}

void TextExportDialog::fromForm() {
  exportPath_->setText(pathText(form.exportPath));
  separator_->setText(fromAnsi(form.separator));
  showList(files_, form.files);
}

// ---------------------------------------------------------------- 1600

ImportTextDialog::ImportTextDialog(QWidget* parent, std::string& importFile, std::string& targetDirectory,
                                   std::string& logFile, std::string& separator, bool& breakOnError)
    : QDialog(parent), form(importFile, targetDirectory, logFile, separator, breakOnError, this) {
  setObjectName(QStringLiteral("1600"));
  answerContextHelp(this);  // F1 on a control: its pop-up
  setWindowTitle(QStringLiteral("Import txt dialog"));
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  // Builds one path row: the edit is written through the reference parameter, and the "..."
  // chooser button is returned so the caller can connect it.
  auto pathRow = [&](const char* label, int id, int chooser, QLineEdit*& field) {
    auto* row = new QHBoxLayout;
    field = lineEdit(this, id);
    // Forty average character widths keep a long path readable.
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 40);  // a whole path in sight
    row->addWidget(field, 1);
    QPushButton* b = button(this, chooser, "...");
    row->addWidget(b);
    fields->addRow(korvanta::plainLabel(QString::fromLatin1(label)), row);
    return b;
  };
  QPushButton* chooseImport = pathRow("Text file to import:", 1605, 1607, importFile_);
  QPushButton* chooseTarget = pathRow("Target directory:", 1604, 1608, targetDirectory_);
  QPushButton* chooseLog = pathRow("Log file:", 1603, 1609, logFile_);
  separator_ = lineEdit(this, 1602);
  fields->addRow(korvanta::plainLabel(QStringLiteral("Separator string:")), separator_);
  layout->addLayout(fields);
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* optionsLayout = new QVBoxLayout(options);
  breakOnError_ = new QCheckBox(QStringLiteral("B&reak on all error"), options);
  breakOnError_->setObjectName(QStringLiteral("1601"));
  optionsLayout->addWidget(breakOnError_);
  layout->addWidget(options);
  layout->addLayout(okCancelRow(this, {}, "html/dialogs/adlgimporttxt.htm"));
  fromForm();

  // Turns a form member that chooses a path into a click handler. After the choice, focus goes to
  // whatever control the form names, for example after it has refused the choice.
  auto chooser = [this](void (ImportTextForm::*choose)()) {
    return [this, choose] {
      toForm();
      (form.*choose)();
      fromForm();
      focusControl(this, form.focusControl());
    };
  };
  connect(chooseImport, &QPushButton::clicked, this, chooser(&ImportTextForm::chooseImportFile));
  connect(chooseTarget, &QPushButton::clicked, this, chooser(&ImportTextForm::chooseTargetDirectory));
  connect(chooseLog, &QPushButton::clicked, this, chooser(&ImportTextForm::chooseLogFile));
}

void ImportTextDialog::toForm() {
  form.importFile = pathBytes(importFile_->text());
  form.targetDirectory = pathBytes(targetDirectory_->text());
  form.logFile = pathBytes(logFile_->text());
  form.separator = toAnsi(separator_->text());
  form.breakOnError = breakOnError_->isChecked();
}

void ImportTextDialog::fromForm() {
  importFile_->setText(pathText(form.importFile));
  targetDirectory_->setText(pathText(form.targetDirectory));
  logFile_->setText(pathText(form.logFile));
  separator_->setText(fromAnsi(form.separator));
  breakOnError_->setChecked(form.breakOnError);
}

// form.ok decides whether the dialog may close. On refusal the dialog stays open and the control
// the form names gets focus with its text selected.
void ImportTextDialog::accept() {
  toForm();
  if (form.ok()) {
    QDialog::accept();
    return;
  }
  focusControl(this, form.focusControl());
}

// ---------------------------------------------------------------- 29100

DbExportDialog::DbExportDialog(QWidget* parent, Options* const* holder) : QDialog(parent), form(holder, this) {
  // The form receives the address of the caller's options pointer, not the options themselves.
  setObjectName(QStringLiteral("29100"));
  answerContextHelp(this);  // F1 on a control: its pop-up
  setWindowTitle(QStringLiteral("Export horoscopes to database"));
  auto* layout = new QVBoxLayout(this);
  static constexpr int kFields[3] = {29104, 29105, 29106};
  QFormLayout* fields = connectionFields(this, kFields, "Login:", connection_);
  layout->addLayout(fields);
  layout->addWidget(korvanta::plainLabel(QStringLiteral("Horoscopes to export:"), this));
  files_ = fileList(this, 29103);
  layout->addWidget(files_, 1);
  auto* listButtons = new QHBoxLayout;
  QPushButton* add = button(this, 29102, "Add...");
  QPushButton* remove = button(this, 29101, "Remove");
  listButtons->addWidget(add);
  listButtons->addWidget(remove);
  listButtons->addStretch(1);
  layout->addLayout(listButtons);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  auto* buttons = new QHBoxLayout;
  QPushButton* exportButton = button(this, 1, "Export");
  QPushButton* close = button(this, 2, "Close");
  buttons->addStretch(1);
  buttons->addWidget(exportButton);
  buttons->addWidget(close);
  // A null topic greys the Help button.
  helpButton(this, buttons, nullptr);
  layout->addLayout(buttons);
  fromForm();

  formStep(this, add, [this] { form.addFiles(); });
  formStep(this, remove, [this] { form.removeFiles(selectedTexts(files_)); });
  // The export goes through exportHoroscopesToDatabase with the connection texts and files that
  // toForm and the form hold.
  formStep(this, exportButton, [this] {
    form.exportFiles([](const DbExportRequest& request) { return exportHoroscopesToDatabase(request); });
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void DbExportDialog::toForm() {
  readConnection(connection_, form);
}

// This dialog has no options check boxes; only the connection texts and the file list are shown
// back.
void DbExportDialog::fromForm() {
  showConnection(connection_, form);
  showList(files_, form.files);
}

// ---------------------------------------------------------------- 21000

DbOptionsDialog::DbOptionsDialog(QWidget* parent, Options* const* holder) : QDialog(parent), form(holder, this) {
  // There is no fromForm. The constructor fills the edits and check boxes from the form once,
  // below.
  setObjectName(QStringLiteral("21000"));
  setWindowTitle(QStringLiteral("Database Connexion"));
  auto* layout = new QVBoxLayout(this);
  static constexpr int kFields[3] = {21001, 21002, 21003};
  QFormLayout* fields = connectionFields(this, kFields, "Login:", connection_);
  layout->addLayout(fields);
  prefix_ = new QCheckBox(QStringLiteral("&Prefix horoscope id with machine IP"), this);
  prefix_->setObjectName(QStringLiteral("21005"));
  save_ = new QCheckBox(QStringLiteral("&Default save horoscope to database"), this);
  save_->setObjectName(QStringLiteral("21004"));
  layout->addWidget(prefix_);
  layout->addWidget(save_);
  QPushButton* test = button(this, 21006, "&Test");
  layout->addLayout(okCancelRow(this, {test}, nullptr));
  showConnection(connection_, form);
  prefix_->setChecked(form.prefixIdWithIp);
  save_->setChecked(form.saveToDatabase);

  // Test copies the controls into the form before testing, so it tries the name, login and
  // password as typed, not the ones the dialog opened with.
  connect(test, &QPushButton::clicked, this, [this] {
    toForm();
    form.test([](const std::string& name, const std::string& login, const std::string& password,
                 WindowHandle owner) { return testDatabaseConnection(name, login, password, owner); });
  });
}

void DbOptionsDialog::toForm() {
  readConnection(connection_, form);
  form.prefixIdWithIp = prefix_->isChecked();
  form.saveToDatabase = save_->isChecked();
}

// Same rule as ImportTextDialog::accept: a refused form keeps the dialog open and focuses the
// control it names.
void DbOptionsDialog::accept() {
  toForm();
  if (form.ok()) QDialog::accept();
  else focusControl(this, form.focusControl());
}

// ---------------------------------------------------------------- 20000

DbLoginDialog::DbLoginDialog(QWidget* parent, std::string& name, std::string& login, std::string& password,
                             std::string& message, bool loginEditable)
    : QDialog(parent),
      form(name, 260, login, 260, password, 260, message, 300, loginEditable) {
  setObjectName(QStringLiteral("20000"));
  setWindowTitle(QStringLiteral("Database Connexion"));
  auto* layout = new QVBoxLayout(this);
  static constexpr int kFields[3] = {20004, 20002, 20001};
  QFormLayout* fields = connectionFields(this, kFields, "User:", connection_);
  // The login edit is greyed unless the form allows it to be changed.
  connection_.login->setEnabled(form.loginEditable());
  layout->addLayout(fields);
  auto* messageLabel = korvanta::plainLabel(fromAnsi(form.message), this);
  messageLabel->setObjectName(QStringLiteral("20003"));
  messageLabel->setWordWrap(true);
  layout->addWidget(messageLabel);
  layout->addLayout(okCancelRow(this, {}, "html/dialogs/adlglogdb.htm"));
  showConnection(connection_, form);
}

// The dialog closes as accepted whatever form.ok returns.
void DbLoginDialog::accept() {
  readConnection(connection_, form);
  form.ok();
  QDialog::accept();
}

// ---------------------------------------------------------------- commands

void addDataCommands(Parts& parts) {
  // Unlike the other commands, this one does nothing, and says nothing, when no options are
  // loaded.
  parts.commands[10502] = [](MDIFPCadre& frame) {
    if (!frame.holders().options) return;
    Options* options = frame.holders().options.get();
    // The dialog only lives inside this lambda, so the address of the local pointer stays valid
    // for as long as the form can use it.
    DbExportDialog dialog(&frame, &options);
    korvanta::runModal(dialog);
  };
  parts.commands[10503] = [](MDIFPCadre& frame) {
    if (!frame.EnsureOptions()) return;
    std::string importFile;
    // The target directory starts at the options' horoscope directory, and the separator starts as
    // ";".
    std::string targetDirectory = frame.holders().options->horoscopeDirectory;
    std::string logFile;
    std::string separator = ";";
    bool breakOnError = false;
    bool accepted = false;
    {
      // The inner braces destroy the dialog before the import starts, so it is off the screen
      // during the run.
      ImportTextDialog dialog(&frame, importFile, targetDirectory, logFile, separator, breakOnError);
      // The form is given the horoscope directory as its folder, separately from the editable
      // target path.
      dialog.form.horoscopeFolder = targetDirectory;
      accepted = korvanta::runModal(dialog) == QDialog::Accepted;
    }
    if (!accepted) return;
    bool imported = false;
    std::string logFailure, refusal, failure;
    ImportReport report;
    {
      // The wait cursor covers only the import. Its scope ends before any message box is shown.
      korvanta::WaitCursor wait;
      Options* options = frame.holders().options.get();
      // The return value, the three failure texts and the report together choose which single
      // message box follows.
      imported = importHoroscopesFromText(importFile, targetDirectory, logFile, separator, &frame, &options,
                                          breakOnError, &logFailure, &refusal, &failure, &report);
    }
    // What the run did, with or without a log: the charts written, the lines
    // not imported and the first error.
    const std::string outcome = report.ran ? "\n" + importReportText(report) : std::string();
    // A file the system refused to the run that the report does not name:
    // the box gives the system's reason too.
    const std::string why =
        failure.empty() || report.firstError.find(failure) != std::string::npos ? std::string() : "\n" + failure;
    // While the ephemeris gives no planets, one box says why and where the
    // run stopped; a log that does not hold the run is never the place to look.
    if (!refusal.empty())
      msgbox::show(&frame, refusal + (logFailure.empty() ? std::string() : "\n" + logFailure) + why,
                   loadResourceStringRotating(3294), msgbox::Icon::error);
    else if (!logFailure.empty())
      msgbox::show(&frame, logFailure + outcome + why, imported ? "Import Success" : "Error", msgbox::Icon::warning);
    else if (imported)
      msgbox::show(&frame, "Please see log file (if any) for details" + outcome, "Import Success",
                   msgbox::Icon::information);
    else
      msgbox::show(&frame, "Error while importing text file. Please see log file (if any) for details" + outcome + why,
                   "Error", msgbox::Icon::warning);
  };
  // The dialog opens even when EnsureOptions fails; it then simply has no horoscope folder.
  parts.commands[10504] = [](MDIFPCadre& frame) {
    frame.EnsureOptions();
    TextExportDialog dialog(&frame);
    if (frame.holders().options) dialog.form.horoscopeFolder = frame.holders().options->horoscopeDirectory;
    korvanta::runModal(dialog);
  };
  // The options pointer may be null here; the form receives its address either way.
  parts.commands[10616] = [](MDIFPCadre& frame) {
    Options* options = frame.holders().options.get();
    DbOptionsDialog dialog(&frame, &options);
    korvanta::runModal(dialog);
  };
  // The login prompt has no parent window, starts with an empty message and lets the login be
  // changed. It returns true only when the dialog is accepted.
  setDbLoginPrompt([](std::string& name, std::string& login, std::string& password) {
    std::string message;
    DbLoginDialog dialog(nullptr, name, login, password, message, true);
    return korvanta::runModal(dialog) == QDialog::Accepted;
  });
  // The new chart's backup line and database record.
  parts.appendBackupLine = [](const EnrCarteDuCielAffiche& chart, const char* backupFile, std::string& reason) {
    // A null backup file name is passed on as an empty path.
    return appendHoroscopeLine(backupFile ? backupFile : "", chart.chart, kBackupSeparator, reason);
  };
  // The database target (access file, name, login and password) comes entirely from the options;
  // nothing is asked of the user here.
  parts.saveToDatabase = [](EnrCarteDuCielAffiche& chart, const Options& options, QWidget* owner) {
    DbExportRequest request;
    request.accessFile = options.databaseIniFile;
    request.databaseName = options.databaseName;
    request.login = options.databaseLogin;
    request.password = options.databasePassword;
    request.owner = owner;
    return saveChartToDatabase(&chart.chart, request);
  };
}

}  // namespace shell
