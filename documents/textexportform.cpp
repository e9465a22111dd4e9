#include "documents/textexportform.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "documents/chartline.h"
#include "documents/horoscopefile.h"
#include "engine/carteduciel.h"
#include "foundation/mystring.h"
#include "foundation/outsidetext.h"
#include "foundation/windows1252.h"
#include "platform/messages.h"
#include "platform/msgbox.h"

std::vector<std::string> chosenPaths(const filedialogs::FileDialogRequest& request) {
  filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  if (result.outcome == filedialogs::Outcome::Failed) reportFileDialogError(request.owner, result.errorCode);
  if (result.outcome != filedialogs::Outcome::Chosen) return {};
  return std::move(result.paths);
}

void addChosenFiles(WindowHandle owner, const char* title, const std::string& horoscopeFolder,
                    std::vector<std::string>& list) {
  filedialogs::FileDialogRequest r;
  r.kind = filedialogs::Kind::Open;
  r.owner = owner;
  r.title = title;
  r.initialDirectory = filedialogs::fieldStartFolder({}, horoscopeFolder);
  r.maxPathLength = PATH_MAX - 1;  // the list holds whole paths, however long
  r.filter = kHoroscopeFilter;
  r.defaultExtension = kHoroscopeExtension;
  r.filterIndex = 1;
  r.flags = filedialogs::kAllowMultiSelect | filedialogs::kFileMustExist | filedialogs::kPathMustExist |
            filedialogs::kHideReadOnly;
  for (std::string& p : chosenPaths(r)) list.push_back(std::move(p));
}

void removeListEntries(const std::vector<std::string>& selected, std::vector<std::string>& list) {
  for (const std::string& text : selected) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == text) {
        list.erase(it);
        break;
      }
    }
  }
}

void TextExportForm::chooseExportFile() {
  filedialogs::FileDialogRequest r;
  r.kind = filedialogs::Kind::Save;
  r.owner = owner_;
  r.title = "Choose file to export to";
  r.filter = "(*.*)|*.*|";
  r.initialDirectory = filedialogs::fieldStartFolder(exportPath, horoscopeFolder);
  r.maxPathLength = PATH_MAX - 1;
  r.flags = filedialogs::kHideReadOnly | filedialogs::kPathMustExist;  // appends: no replace question
  const std::vector<std::string> paths = chosenPaths(r);
  if (!paths.empty()) exportPath = paths.front();
}

void TextExportForm::addFiles() { addChosenFiles(owner_, "Choose horoscopes to append to export file", horoscopeFolder, files); }

bool TextExportForm::exportFiles(const ChartLoader& load) {
  auto chart = std::make_unique<CarteduCiel>();
  // The whole path: a file is never written under another name than the one given.
  const std::string& path = exportPath;
  // What can be refused before the export file is touched is: a refused
  // export creates no file.
  // The separator whole, as typed: one cut short would write other lines.
  // The import's own check: it takes every separator the export takes.
  std::string sep;
  if (const std::string problem = typedSeparatorProblem(separator, sep); !problem.empty()) {
    msgbox::show(owner_, problem, "Error", msgbox::Icon::error);
    return false;
  }
  if (files.empty()) {
    msgbox::show(owner_, "No horoscope to export", "Error exporting horoscope:", msgbox::Icon::error);
    return false;
  }
  ChartLineFile file;
  if (!file.open(path)) {
    // The box never stands empty: an empty path says that no file is named.
    const std::string why = file.refusal().empty() ? fileErrorText(errno) : file.refusal();
    msgbox::show(owner_,
                 path.empty() ? std::string("File path: no file is named") : windows1252::fromPath(path) + "\n" + why,
                 "Cannot open file:", msgbox::Icon::error);
    return false;
  }
  // An export that stops leaves no new empty file behind: a file it made
  // goes again while no line has reached it.
  struct CloseOnFailure {
    ChartLineFile& file;
    bool done = false;
    ~CloseOnFailure() {
      if (!done) file.closeAfterFailure();
    }
  } onFailure{file};
  // A write or the close that fails concerns the export file, not the chart
  // just read: the box names the file, the system's reason and how far the
  // export went (a line written in part has been taken away).
  size_t written = 0;
  auto stopped = [&](int error) {
    msgbox::show(owner_,
                 windows1252::fromPath(path) + "\n" + outsidetext::systemReason(error ? error : EIO) + "\n" +
                     exportStoppedText(written, files, written),
                 "Error writing the export file:", msgbox::Icon::error);
    return false;
  };
  for (const std::string& entry : files) {
    *chart = CarteduCiel();
    // A file that cannot be read stops the run: its one box says so, with
    // the lines written before it.
    std::string reason;
    if (!load || !load(entry, *chart, reason)) {
      exportStoppedAtFile(owner_, entry, reason, exportStoppedText(written, files, written));
      return false;
    }
    // The line as the file takes it (Windows-1252, UTF-8 or UTF-16), as long
    // as the import reads it there.
    const std::string fields = horoscopeLineFields(*chart, sep);
    if (file.readLength(fields) > kChartLineLimit) {
      msgbox::show(owner_,
                   windows1252::fromPath(entry) + "\nThe chart's line would be longer than the " +
                       std::to_string(kChartLineLimit) + " characters the import reads: choose a shorter separator.\n" +
                       exportStoppedText(written, files, written),
                   "Error exporting horoscope:", msgbox::Icon::error);
      return false;
    }
    errno = 0;
    if (!file.append(fields)) return stopped(errno);
    ++written;
  }
  errno = 0;
  if (!file.close()) return stopped(errno);
  onFailure.done = true;
  msgbox::show(owner_, "Export was successfull", "Success", msgbox::Icon::information);
  return true;
}
