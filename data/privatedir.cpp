#include "data/privatedir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/folderpicker.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

const char kSection[] = "2.4.4";
const char kValueName[] = "PATH";

bool isFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies at most size - 1 characters and terminates.
void copyInto(char* buffer, int size, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

bool readPrivateDirectoryKey(char* buffer, int size) {
  if (!buffer || size < 2) return false;
  buffer[0] = '\0';
  std::string value;
  if (!registry::readValue(kSection, kValueName, value)) return false;
  if (value.size() >= static_cast<size_t>(size)) return false;
  copyInto(buffer, size, value);
  if (!value.empty() && !isFolder(value))
    msgbox::show(nullptr, value, loadResourceStringRotating(3528), msgbox::Icon::warning);
  return true;
}

bool writePrivateDirectoryKey(const char* directory) {
  if (!directory) return false;
  if (registry::writeValue(kSection, kValueName, directory)) return true;
  msgbox::show(nullptr, loadResourceStringRotating(3286), loadResourceStringRotating(3294),
               msgbox::Icon::error);
  return false;
}

bool getPrivateDirectory(char* buffer, int size, WindowHandle owner) {
  if (!buffer || size < 1) return false;
  buffer[0] = '\0';
  if (size < 2) return false;

  readPrivateDirectoryKey(buffer, size - 1);
  if (buffer[0] != '\0') return true;

  // The folder "private" of the user's data folder, made when missing (its
  // parents too), so that a first start needs no picker.
  const std::string fallback = userDataPath("private");
  if (!fallback.empty()) {
    std::error_code ignored;
    if (!isFolder(fallback) && std::filesystem::create_directories(fallback, ignored))
      std::filesystem::permissions(fallback, std::filesystem::perms::owner_all, ignored);
    if (isFolder(fallback) && writePrivateDirectoryKey(fallback.c_str())) {
      copyInto(buffer, size, fallback);
      return true;
    }
  }

  char title[298];
  loadResourceString(3108, title, sizeof title);
  for (;;) {
    bool failed = false;
    const std::unique_ptr<char[]> chosen = browseForFolder(owner, title, &failed);
    if (!chosen && !failed) {
      buffer[0] = '\0';
      return false;
    }
    if (failed) continue;
    std::string path = chosen.get();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    const bool written = writePrivateDirectoryKey(path.c_str());
    copyInto(buffer, size, path);
    if (written) return true;
  }
}
