// The file-dialog service: the open and save dialogs of the common-dialog kind.
//
// A caller fills a FileDialogRequest with the settings the dialog needs (title,
// filter in the "(text)|pattern|(text)|pattern|" form, filter index from 1,
// default extension, initial folder and file name, the behaviour flags) and
// gets the full paths chosen, a cancel, or a failure code that
// reportFileDialogError turns into its box. The GUI installs a presenter that
// shows a real dialog (platform/qt/); tests install a RecordingFileDialogs
// that keeps the requests and answers from a queue. With none installed every
// request is answered as cancelled at once, so a program without a display
// never waits on a dialog.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/service.h"
#include "platform/windowhandle.h"

namespace filedialogs {

// Behaviour flags, with the values of the common-dialog flags they stand for.
enum Flags : uint32_t {
  kOverwritePrompt = 0x0002,  // save: ask before replacing an existing file
  kHideReadOnly = 0x0004,     // no read-only box (always true here)
  kAllowMultiSelect = 0x0200,
  kPathMustExist = 0x0800,
  kFileMustExist = 0x1000,
};

enum class Kind { Open, Save };

struct FileDialogRequest {
  Kind kind = Kind::Open;
  WindowHandle owner = nullptr;
  std::string title;             // empty: the dialog's default title
  std::string filter;            // "(Korvanta horoscope file *.xml)|*.xml|"; empty: every file
  int filterIndex = 1;           // from 1
  std::string defaultExtension;  // without the dot; added to a name typed without one
  std::string initialDirectory;  // empty: the presenter's own choice
  std::string fileName;          // the name the dialog starts with
  uint32_t flags = 0;            // Flags
  // The longest path the caller can take: 259 is the path buffer of the
  // Windows dialogs less its NUL, for a caller that keeps the path in a field
  // of that width; a caller that only reads or writes the file takes
  // kLongestPath, so that only what Linux refuses is refused.
  int maxPathLength = 259;
};

// The longest path Linux takes (PATH_MAX less its NUL).
inline constexpr int kLongestPath = PATH_MAX - 1;

enum class Outcome { Chosen, Cancelled, Failed };

// Failure codes, as the common dialogs report them.
inline constexpr uint32_t kErrorBufferTooSmall = 0x3003;  // kFileDialogBufferTooSmall
inline constexpr uint32_t kErrorGeneral = 0xFFFF;

struct FileDialogResult {
  Outcome outcome = Outcome::Cancelled;
  std::vector<std::string> paths;  // full paths, in the order of the dialog's list
  int filterIndex = 1;             // the filter in force when the dialog closed
  uint32_t errorCode = 0;          // with Failed
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual FileDialogResult run(const FileDialogRequest& request) = 0;
};

// Keeps every request; answers from a queue (cancelled when it is empty).
class RecordingFileDialogs final : public FileDialogs {
 public:
  FileDialogResult run(const FileDialogRequest& request) override;
  void queueResult(FileDialogResult result) { results_.push_back(std::move(result)); }
  void queueChosen(std::vector<std::string> paths, int filterIndex = 1);
  void queueCancelled();
  void queueFailed(uint32_t errorCode);
  const std::vector<FileDialogRequest>& requests() const { return requests_; }
  void clear() { requests_.clear(); results_.clear(); }

 private:
  std::vector<FileDialogRequest> requests_;
  std::deque<FileDialogResult> results_;
};

// Installs a presenter (nullptr: every request is cancelled); returns the previous one.
FileDialogs* setFileDialogs(FileDialogs* dialogs);

using ScopedFileDialogs = ScopedService<FileDialogs, setFileDialogs>;

// Runs a dialog through the installed presenter. A chosen path longer than
// request.maxPathLength makes the result Failed with kErrorBufferTooSmall,
// the paths chosen kept in it so that its box can name them.
FileDialogResult runFileDialog(const FileDialogRequest& request);

// The folder a dialog opened from a field starts in: the field's value when
// it is an existing folder, else the folder that holds it when that exists,
// else `otherwise` when that is an existing folder, else empty (the
// presenter's own choice). Only absolute paths count: a relative one would
// name a folder of wherever the program happened to be started.
std::string fieldStartFolder(const std::string& value, const std::string& otherwise);

// Splits "(text)|pattern|(text)|pattern|" into (text, pattern) pairs; a
// trailing piece without its pattern is dropped.
std::vector<std::pair<std::string, std::string>> splitFilter(const std::string& filter);

// The extension of a filter's pattern ("*.rtf" gives "rtf"); empty for a
// pattern that is not one "*.ext", and for an index outside the filter.
std::string filterExtension(const std::string& filter, int filterIndex);

// The extension of the file name a path ends with: the text after its last
// ".", when that is 1 to 5 letters or digits and the name does not begin
// with it; empty otherwise ("Dr. Smith" and ".profile" have none).
std::string nameExtension(const std::string& path);
// The path a save dialog's answer names for the chosen type: as chosen when
// its name has an extension, else with "." and the type's extension added.
std::string pathWithExtension(const std::string& path, const std::string& extension);

}  // namespace filedialogs

// reportFileDialogError (platform/messages.h) shows the box of a Failed result.
