// The folder-picker service and browseForFolder.
//
// The GUI installs a picker that shows a real folder dialog; tests install a
// RecordingFolderPicker. Without one, every request is answered as cancelled at
// once, so a program without a display never waits on a picker.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/service.h"
#include "platform/windowhandle.h"

namespace folderpicker {

struct Choice {
  bool chosen = false;  // false: the user cancelled
  std::string path;     // the chosen folder; empty when it has no file-system path
};

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // `start`: the folder the picker shows first; empty: its own choice.
  virtual Choice pick(WindowHandle owner, const std::string& title, const std::string& start) = 0;
};

// Keeps every request and answers from a queue (cancelled when empty).
class RecordingFolderPicker final : public FolderPicker {
 public:
  struct Request {
    WindowHandle owner;
    std::string title;
    std::string start;
  };
  Choice pick(WindowHandle owner, const std::string& title, const std::string& start) override;
  void queueChoice(Choice choice) { choices_.push_back(std::move(choice)); }
  const std::vector<Request>& requests() const { return requests_; }

 private:
  std::vector<Request> requests_;
  std::deque<Choice> choices_;
};

// Installs a picker (nullptr: every request is cancelled); returns the previous one.
FolderPicker* setFolderPicker(FolderPicker* picker);

using ScopedFolderPicker = ScopedService<FolderPicker, setFolderPicker>;

}  // namespace folderpicker

// Size of the buffer browseForFolder returns: a path of at most 260 bytes and its NUL.
inline constexpr int kFolderPathBufferSize = 261;

// Asks the user for a folder. Cancelled: null, *failed false. A folder whose
// path is empty or does not fit the buffer: null, *failed true. Otherwise a
// zero-filled buffer of kFolderPathBufferSize bytes holding the path.
// `field`: the value of the field the picker fills; the picker starts in that
// folder when it exists, else in the user's data folder (fieldStartFolder,
// platform/filedialogs.h).
std::unique_ptr<char[]> browseForFolder(WindowHandle owner, const char* title, bool* failed,
                                        const std::string& field = {});
