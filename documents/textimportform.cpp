/*
 * Backs the import dialog: the constructor copies the creator's five values, each text cut to 259
 * characters, and keeps references to the originals. The three browse methods replace a field with
 * the chosen path. ok() checks the fields in order and writes them back only when every check
 * passes. Each method leaves in focus_ the control to focus next, 0 after a successful ok().
 */
#include "documents/textimportform.h"

#include "documents/chartline.h"
#include "documents/textexportform.h"
#include "documents/textimport.h"
#include "foundation/myfile.h"
#include "foundation/mystring.h"
#include "foundation/windows1252.h"
#include "platform/folderpicker.h"
#include "platform/msgbox.h"

namespace {

// Cuts a text to its first 259 characters; a shorter text comes back whole.
std::string field(const std::string& text) { return text.substr(0, 259); }

// A path chosen in an open dialog, or empty.
std::string chooseFile(WindowHandle owner, const char* title, const char* filter, uint32_t flags,
                       const std::string& startFolder) {
  filedialogs::FileDialogRequest r;
  r.kind = filedialogs::Kind::Open;
  r.owner = owner;
  r.initialDirectory = startFolder;
  r.title = title;
  r.filter = filter;
  r.flags = flags;
  // The dialog takes paths of at most 258 characters, and only the first chosen path is used.
  r.maxPathLength = 258;
  const std::vector<std::string> paths = chosenPaths(r);
  return paths.empty() ? std::string() : paths.front();
}

}  // namespace

// The members start as truncated copies, and the references are written only by a successful ok(),
// so cancelling the dialog leaves the creator's values as they were.
ImportTextForm::ImportTextForm(std::string& importFile, std::string& targetDirectory, std::string& logFile,
                               std::string& separator, bool& breakOnError, WindowHandle owner)
    : importFile(field(importFile)),
      targetDirectory(field(targetDirectory)),
      logFile(field(logFile)),
      separator(field(separator)),
      breakOnError(breakOnError),
      importFileOut_(importFile),
      targetDirectoryOut_(targetDirectory),
      logFileOut_(logFile),
      separatorOut_(separator),
      breakOut_(breakOnError),
      owner_(owner) {}

void ImportTextForm::chooseImportFile() {
  const std::string p = chooseFile(owner_, "Import txt file", "(TXT file *.txt)|*.txt|",
                                    filedialogs::kHideReadOnly | filedialogs::kPathMustExist |
                                        filedialogs::kFileMustExist,
                                    filedialogs::fieldStartFolder(importFile, horoscopeFolder));
  // A cancelled dialog returns an empty path and leaves the field unchanged.
  if (!p.empty()) importFile = p;
  focus_ = 1605;
}

void ImportTextForm::chooseTargetDirectory() {
  bool failed = false;
  const auto chosen = browseForFolder(owner_, "Target Directory", &failed, targetDirectory);
  if (chosen) {
    const std::string p = chosen.get();
    // A longer folder is dropped, and the field keeps its previous text.
    if (p.size() <= 258) targetDirectory = p;
  }
  focus_ = 1604;
}

void ImportTextForm::chooseLogFile() {
  const std::string p = chooseFile(owner_, "Log file", "(Log file *.log)|*.log|",
                                    filedialogs::kHideReadOnly | filedialogs::kPathMustExist,
                                    filedialogs::fieldStartFolder(logFile, horoscopeFolder));
  if (!p.empty()) logFile = p;
  focus_ = 1603;
}

bool ImportTextForm::ok() {
  // Fields edited since construction are cut to 259 characters again before they are checked.
  importFile = field(importFile);
  targetDirectory = field(targetDirectory);
  logFile = field(logFile);
  separator = field(separator);
  auto refuse = [&](const std::string& text, const char* caption, int control) {
    msgbox::show(owner_, text, caption, msgbox::exclamation);
    // Each refusal shows the warning box, names the control of the failed field and makes ok()
    // return false.
    focus_ = control;
    return false;
  };
  if (importFile.empty()) return refuse("Not a valid txt file to import", "Error", 1605);
  if (!fileExists(importFile.c_str())) return refuse(windows1252::fromPath(importFile), "Import txt file does not exist", 1605);
  if (targetDirectory.empty()) return refuse("Not a valid target directory", "Error", 1604);
  if (!isWholeFolderPath(targetDirectory))
    return refuse(windows1252::fromPath(targetDirectory) +
                      "\nThe folder is relative: give its whole path, from / (the charts would go where the "
                      "program was started).",
                  "Not a valid target directory", 1604);
  std::string folder = targetDirectory;
  // One trailing separator is dropped for the existence check, but a lone "/" is kept: "/data/" is
  // tested as "/data", while the field itself keeps its slash.
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (!isDirectory(folder.c_str())) return refuse(windows1252::fromPath(targetDirectory), "Target directory does not exist", 1604);
  // An empty log file passes; a given one must be a valid path.
  if (!logFile.empty() && !mystring(logFile.c_str()).isValidPath())
    return refuse(windows1252::fromPath(logFile), "Not a valid path for log file:", 1603);
  if (isSameFile(importFile.c_str(), logFile.c_str()))
    return refuse(windows1252::fromPath(logFile) + "\nThe log file is the file to import: the import would read its own log.",
                  "Not a valid path for log file:", 1603);
  if (separator.empty()) return refuse("Not a valid separator string", "Error", 1602);
  // The export's own check: every separator it takes is taken here.
  std::string typed;
  // typed receives the separator as the export would use it, and a non-empty problem text is shown
  // as it stands.
  if (const std::string problem = typedSeparatorProblem(separator, typed); !problem.empty())
    return refuse(problem, "Error", 1602);
  separator = typed;
  // Written back only here, after every check, so a refused OK leaves the creator's texts
  // untouched.
  importFileOut_ = importFile;
  targetDirectoryOut_ = targetDirectory;
  logFileOut_ = logFile;
  separatorOut_ = separator;
  breakOut_ = breakOnError;
  focus_ = 0;
  return true;
}
