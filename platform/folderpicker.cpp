/*
 * Hands each folder request to the one picker installed in a file-wide pointer and turns its
 * answer into a fixed-size, NUL-terminated buffer. The picker starts in the folder that
 * fieldStartFolder finds from the field, falling back to the user's data folder.
 */
#include "platform/folderpicker.h"

#include <cstring>
#include <utility>

#include "platform/filedialogs.h"
#include "platform/programdir.h"

namespace {
folderpicker::FolderPicker* g_picker = nullptr;
}

namespace folderpicker {

Choice RecordingFolderPicker::pick(WindowHandle owner, const std::string& title, const std::string& start) {
  requests_.push_back({owner, title, start});
  return takeQueued(choices_);
}

FolderPicker* setFolderPicker(FolderPicker* picker) { return std::exchange(g_picker, picker); }

}  // namespace folderpicker

std::unique_ptr<char[]> browseForFolder(WindowHandle owner, const char* title, bool* failed,
                                        const std::string& field) {
  // Cleared first, so that a null return from a cancel or from having no picker reads as no
  // failure.
  if (failed) *failed = false;
  if (!g_picker) return nullptr;
  const folderpicker::Choice choice =
      g_picker->pick(owner, title ? title : "", filedialogs::fieldStartFolder(field, userDataDirectory()));
  if (!choice.chosen) return nullptr;
  // A path of 260 bytes still fits, leaving the last byte for its NUL; 261 or more fails.
  if (choice.path.empty() || choice.path.size() >= static_cast<size_t>(kFolderPathBufferSize)) {
    if (failed) *failed = true;
    return nullptr;
  }
  auto buffer = std::make_unique<char[]>(kFolderPathBufferSize);  // zero-filled
  std::memcpy(buffer.get(), choice.path.data(), choice.path.size());
  return buffer;
}
