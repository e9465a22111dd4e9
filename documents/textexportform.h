// The form of the dialog "Export horoscopes to file" (29000): the export
// file (29006, chosen with "..." 29004), the separator (29005, ";" at first)
// and the list of horoscope files (29003, "&Add..." 29002, "&Remove" 29001).
// "&Export" (1) appends one chart line per listed file to the export file
// and keeps the dialog open with its list. Boxes go through the message-box
// service, owned by the dialog; the files are chosen through the file-dialog
// service.
#pragma once

#include <string>
#include <vector>

#include "documents/chartloader.h"
#include "platform/filedialogs.h"
#include "platform/windowhandle.h"

// Runs the dialog, a failure reported in its box owned by request.owner; the
// chosen paths, none after a cancel or a failure. Shared by the exchange dialogs.
std::vector<std::string> chosenPaths(const filedialogs::FileDialogRequest& request);

// Adds the chosen files at the end of the list, in the dialog's order,
// duplicates included; a failed dialog is reported. The dialog starts in the
// horoscope folder given. Shared by the export dialogs.
void addChosenFiles(WindowHandle owner, const char* title, const std::string& horoscopeFolder,
                    std::vector<std::string>& list);
// For each selected text, removes the first list entry with exactly that text.
void removeListEntries(const std::vector<std::string>& selected, std::vector<std::string>& list);

class TextExportForm {
 public:
  explicit TextExportForm(WindowHandle owner = nullptr) : owner_(owner) {}

  std::string exportPath;        // 29006
  std::string separator = ";";   // 29005
  std::vector<std::string> files;  // 29003, in list order
  // Where the file dialogs start: "&Add..." always, "..." when the export
  // path names no existing folder (the options' horoscope folder).
  std::string horoscopeFolder;

  // 29004: the save dialog "Choose file to export to"; OK fills exportPath.
  void chooseExportFile();
  // 29002: the open dialog "Choose horoscopes to append to export file".
  void addFiles();
  // 29001.
  void removeFiles(const std::vector<std::string>& selected) { removeListEntries(selected, files); }
  // 1: the export run; true when every file's line was written.
  bool exportFiles(const ChartLoader& load);

 private:
  WindowHandle owner_;
};
