// The forms of the three database dialogs: "Export horoscopes to database"
// (29100), "Database Connexion" for the options (21000) and the login
// "Database Connexion" (20000). Each holds the dialog's fields, its checks
// and its runs; the widgets only copy values in and out. Boxes go through the
// message-box service, owned by the dialog; files are chosen through the
// file-dialog service.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "documents/dbexport.h"
#include "platform/windowhandle.h"

struct Options;

// Runs one export (the export dialog's button 1).
using DbExportRunner = std::function<bool(const DbExportRequest& request)>;
// Tests one connection (the options dialog's "&Test").
using DbConnectionTester = std::function<bool(const std::string& name, const std::string& login,
                                              const std::string& password, WindowHandle owner)>;

class DbExportForm {
 public:
  // The fields start from the options' connection texts.
  DbExportForm(Options* const* holder, WindowHandle owner = nullptr);

  std::string databaseName;  // 29104
  std::string login;         // 29105
  std::string password;      // 29106 (masked)
  std::vector<std::string> files;  // 29103, in the order added

  // 29102: the open dialog "Choose horoscopes to append to list", in the
  // options' horoscope folder.
  void addFiles();
  // 29101: each selected text removes the first entry equal to it.
  void removeFiles(const std::vector<std::string>& selected);
  // 1: exports the list with the options' access map and the three fields
  // (not stored in the options); the list and fields stay.
  bool exportFiles(const DbExportRunner& run);

 private:
  Options* const* holder_;
  WindowHandle owner_;
};

class DbOptionsForm {
 public:
  // Without an options record the fields stay empty and OK stores nothing.
  DbOptionsForm(Options* const* holder, WindowHandle owner = nullptr);

  std::string databaseName;  // 21001
  std::string login;         // 21002
  std::string password;      // 21003 (masked; kept in memory, never in the file)
  bool prefixIdWithIp = false;  // 21005
  bool saveToDatabase = false;  // 21004

  // 1: stores the fields in the options record and saves the options file.
  // A field longer than the options keep (99 bytes) is refused with a box
  // saying which and why; false, nothing stored, and focusControl() names
  // the field for the dialog to select.
  bool ok();
  // 21006: a connection test with the fields; the options are not changed.
  bool test(const DbConnectionTester& tester);
  // The control of the field the last OK refused; 0 after an OK that stored.
  int focusControl() const { return focus_; }

 private:
  Options* const* holder_;
  WindowHandle owner_;
  int focus_ = 0;
};

class DbLoginForm {
 public:
  // Each text is bounded by its caller's buffer size (the size less one;
  // size 0 for a missing buffer).
  DbLoginForm(std::string& name, int nameSize, std::string& login, int loginSize, std::string& password,
              int passwordSize, std::string& message, int messageSize, bool loginEditable);

  std::string databaseName;  // 20004
  std::string login;         // 20002 (disabled when not editable)
  std::string password;      // 20001 (masked)
  std::string message;       // 20003
  bool loginEditable() const { return loginEditable_; }

  // 1: copies the fields back into the caller's texts, bounded.
  void ok();

 private:
  struct Target {
    std::string* text;
    int size;
  };
  Target name_, login_, password_, message_;
  bool loginEditable_;
};
