// The dialogs of the Data menu and of the database options: thin QDialogs
// over the forms that hold their fields, checks and runs (text export 29000,
// text import 1600, database export 29100, database options 21000, database
// login 20000). Each control carries its number as objectName; the dialog
// copies values between its controls and its form and focuses the control the
// form names. They run through runModal.
#pragma once

#include <QDialog>

#include <string>

#include "documents/dbdialogs.h"
#include "documents/textexportform.h"
#include "documents/textimportform.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace shell {

struct Parts;

// Registers the Data commands 10502-10504 and the database options 10616, and
// the login prompt of the database runs.
void addDataCommands(Parts& parts);

// The database name, login and password edits of the database dialogs.
struct ConnectionEdits {
  QLineEdit *name, *login, *password;
};

class TextExportDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit TextExportDialog(QWidget* parent);
  TextExportForm form;
  void toForm();
  void fromForm();

 private:
  QLineEdit* exportPath_;
  QLineEdit* separator_;
  QListWidget* files_;
};

class ImportTextDialog final : public QDialog {
  Q_OBJECT
 public:
  ImportTextDialog(QWidget* parent, std::string& importFile, std::string& targetDirectory,
                   std::string& logFile, std::string& separator, bool& breakOnError);
  ImportTextForm form;

  void accept() override;

 private:
  void toForm();
  void fromForm();
  QLineEdit* importFile_;
  QLineEdit* targetDirectory_;
  QLineEdit* logFile_;
  QLineEdit* separator_;
  QCheckBox* breakOnError_;
};

class DbExportDialog final : public QDialog {
  Q_OBJECT
 public:
  DbExportDialog(QWidget* parent, Options* const* holder);
  DbExportForm form;
  void toForm();
  void fromForm();

 private:
  ConnectionEdits connection_;
  QListWidget* files_;
};

class DbOptionsDialog final : public QDialog {
  Q_OBJECT
 public:
  DbOptionsDialog(QWidget* parent, Options* const* holder);
  DbOptionsForm form;

  void accept() override;

 private:
  void toForm();
  ConnectionEdits connection_;
  QCheckBox* prefix_;
  QCheckBox* save_;
};

class DbLoginDialog final : public QDialog {
  Q_OBJECT
 public:
  DbLoginDialog(QWidget* parent, std::string& name, std::string& login, std::string& password,
                std::string& message, bool loginEditable);
  DbLoginForm form;

  void accept() override;

 private:
  ConnectionEdits connection_;
};

}  // namespace shell
