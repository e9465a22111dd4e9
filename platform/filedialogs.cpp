/*
 * Hands each dialog request to the one presenter installed in a file-wide pointer and checks its
 * answer before the caller sees it; with no presenter a request comes back as a default result,
 * which is Cancelled. The other functions work only on text: the filter string split into (text,
 * pattern) pairs, the extension a chosen filter names, and the extension a path already has, so
 * that a save answer can get the filter's extension added.
 */
#include "platform/filedialogs.h"

#include <sys/stat.h>

#include <cctype>
#include <utility>

namespace {
filedialogs::FileDialogs* g_dialogs = nullptr;
}

namespace filedialogs {

FileDialogResult RecordingFileDialogs::run(const FileDialogRequest& request) {
  requests_.push_back(request);
  return takeQueued(results_);
}

void RecordingFileDialogs::queueChosen(std::vector<std::string> paths, int filterIndex) {
  FileDialogResult r;
  r.outcome = Outcome::Chosen;
  r.paths = std::move(paths);
  r.filterIndex = filterIndex;
  results_.push_back(std::move(r));
}

void RecordingFileDialogs::queueCancelled() { results_.push_back({}); }

void RecordingFileDialogs::queueFailed(uint32_t errorCode) {
  FileDialogResult r;
  r.outcome = Outcome::Failed;
  r.errorCode = errorCode;
  results_.push_back(std::move(r));
}

FileDialogs* setFileDialogs(FileDialogs* dialogs) { return std::exchange(g_dialogs, dialogs); }

FileDialogResult runFileDialog(const FileDialogRequest& request) {
  if (!g_dialogs) return {};
  FileDialogResult result = g_dialogs->run(request);
  if (result.outcome != Outcome::Chosen) return result;
  // A presenter that reports Chosen with no path at all is treated as a cancel.
  if (result.paths.empty()) {
    result.outcome = Outcome::Cancelled;
    return result;
  }
  // Extra paths are cut to the first before the length check, so only the kept path can fail it.
  if (result.paths.size() > 1 && !(request.flags & kAllowMultiSelect)) result.paths.resize(1);
  for (const std::string& p : result.paths) {
    // An empty path also fails; with the default maxPathLength of 259, a 260-byte path fails while
    // 259 bytes pass.
    if (p.empty() || static_cast<int>(p.size()) > request.maxPathLength) {
      result.outcome = Outcome::Failed;
      result.errorCode = kErrorBufferTooSmall;
      return result;
    }
  }
  return result;
}

namespace {

bool isAbsoluteFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string fieldStartFolder(const std::string& value, const std::string& otherwise) {
  if (isAbsoluteFolder(value)) return value;
  const size_t slash = value.rfind('/');
  if (slash != std::string::npos) {
    // For "/notes" the slash is at 0, so the holder is "/" rather than an empty string.
    const std::string holder = slash == 0 ? std::string("/") : value.substr(0, slash);
    if (isAbsoluteFolder(holder)) return holder;
  }
  return isAbsoluteFolder(otherwise) ? otherwise : std::string();
}

std::vector<std::pair<std::string, std::string>> splitFilter(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<std::string> pieces;
  size_t start = 0;
  // "A|*.a|B" gives pieces A, *.a and B, and only (A, *.a) is paired; a trailing '|' adds no empty
  // piece, since start then equals the size.
  while (start < filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    pieces.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) out.emplace_back(pieces[i], pieces[i + 1]);
  return out;
}

std::string filterExtension(const std::string& filter, int filterIndex) {
  const std::vector<std::pair<std::string, std::string>> pairs = splitFilter(filter);
  if (filterIndex < 1 || static_cast<size_t>(filterIndex) > pairs.size()) return {};
  const std::string& pattern = pairs[static_cast<size_t>(filterIndex - 1)].second;
  // "*.rtf" leaves "rtf"; "*.*" or "*.rtf;*.doc" leave text that nameExtension refuses, so the
  // result is empty.
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
  const std::string extension = pattern.substr(2);
  return nameExtension("x." + extension) == extension ? extension : std::string();
}

std::string nameExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  const std::string extension = name.substr(dot + 1);
  if (extension.empty() || extension.size() > 5) return {};
  for (const char c : extension)
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return extension;
}

// "chart" with "xml" gives "chart.xml"; "chart.txt" is returned as it is.
std::string pathWithExtension(const std::string& path, const std::string& extension) {
  if (extension.empty() || !nameExtension(path).empty()) return path;
  return path + "." + extension;
}

}  // namespace filedialogs
