// The form of the dialog "Import txt dialog" (1600): the text file to import
// (1605, "..." 1607), the target folder (1604, "..." 1608), the log file
// (1603, "..." 1609), the separator (1602) and "B&reak on all error" (1601).
// It edits its creator's texts: OK checks the fields in order, shows the
// first failure in a warning box and names the control to focus; when all
// pass, the separator's "\t" becomes a tab and the texts are written back.
#pragma once

#include <string>

#include "platform/windowhandle.h"

class ImportTextForm {
 public:
  ImportTextForm(std::string& importFile, std::string& targetDirectory, std::string& logFile,
                 std::string& separator, bool& breakOnError, WindowHandle owner = nullptr);

  std::string importFile;       // 1605
  std::string targetDirectory;  // 1604
  std::string logFile;          // 1603
  std::string separator;        // 1602
  bool breakOnError;            // 1601
  // Where the file dialogs start when their field names no existing folder
  // (the options' horoscope folder); the folder picker starts in the target
  // folder, else in the user's data folder.
  std::string horoscopeFolder;

  // The buttons "...": a chosen path replaces the field; each names the
  // field to focus (focusControl).
  void chooseImportFile();       // 1607
  void chooseTargetDirectory();  // 1608
  void chooseLogFile();          // 1609
  // 1: true when every check passed and the creator's texts were written.
  bool ok();

  // The control to focus with its text selected (0: none).
  int focusControl() const { return focus_; }

 private:
  std::string& importFileOut_;
  std::string& targetDirectoryOut_;
  std::string& logFileOut_;
  std::string& separatorOut_;
  bool& breakOut_;
  WindowHandle owner_;
  int focus_ = 0;
};
