#include "platform/programdir.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex overrideMutex;
std::string overrideFolder;

// The user's folder variables as fixUserFolders took them.
struct FixedVariable {
  const char* name;
  bool set = false;
  std::string value;
};
bool gFolderVariablesFixed = false;
FixedVariable gFolderVariables[] = {{"HOME", false, {}}, {"XDG_DATA_HOME", false, {}}, {"XDG_CONFIG_HOME", false, {}}};

}  // namespace

void fixUserFolders(bool fixed) {
  std::lock_guard<std::mutex> lock(overrideMutex);
  gFolderVariablesFixed = fixed;
  for (FixedVariable& variable : gFolderVariables) {
    const char* value = fixed ? std::getenv(variable.name) : nullptr;
    variable.set = value != nullptr;
    variable.value = value ? value : "";
  }
}

const char* userFolderVariable(const char* name) {
  {
    std::lock_guard<std::mutex> lock(overrideMutex);
    if (gFolderVariablesFixed)
      for (const FixedVariable& variable : gFolderVariables)
        if (std::strcmp(variable.name, name) == 0) return variable.set ? variable.value.c_str() : nullptr;
  }
  return std::getenv(name);
}

std::string programDirectory() {
  {
    std::lock_guard<std::mutex> lock(overrideMutex);
    if (!overrideFolder.empty()) return overrideFolder;
  }
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string exe(path, static_cast<size_t>(n));
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

void setProgramDirectory(const std::string& folder) {
  std::lock_guard<std::mutex> lock(overrideMutex);
  overrideFolder = folder;
}

std::string userDataDirectory() {
  auto under = [](const char* base, const char* rest) {
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder == "/") folder.clear();
    return folder + rest;
  };
  const char* data = userFolderVariable("XDG_DATA_HOME");
  if (data && data[0] == '/') return under(data, "/korvanta");
  const char* home = userFolderVariable("HOME");
  if (home && home[0] == '/') return under(home, "/.local/share/korvanta");
  return {};
}

std::string userDataPath(const std::string& name) {
  const std::string folder = userDataDirectory();
  return folder.empty() ? std::string() : folder + "/" + name;
}
