#include "foundation/pathcase.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <strings.h>

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The first name of the folder, in byte order, that equals name ignoring
// ASCII case; empty when none does.
std::string matchIn(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::string();
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    const char* candidate = entry->d_name;
    if (strcasecmp(candidate, name.c_str()) != 0) continue;
    if (best.empty() || std::strcmp(candidate, best.c_str()) < 0) best = candidate;
  }
  closedir(dir);
  return best;
}

}  // namespace

std::string matchPathIgnoringCase(const std::string& path) {
  if (path.empty() || exists(path)) return path;
  std::string resolved;
  size_t at = 0;
  if (path[0] == '/') {
    resolved = "/";
    at = 1;
  }
  bool matching = true;  // false once a component matched nothing
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string name = path.substr(at, slash - at);
    const std::string folder = resolved;
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    if (name.empty() || name == "." || name == ".." || !matching) {
      resolved += name;
    } else if (exists(resolved + name)) {
      resolved += name;
    } else {
      const std::string match = matchIn(folder, name);
      if (match.empty()) matching = false;
      resolved += match.empty() ? name : match;
    }
    at = slash + 1;
  }
  return resolved;
}
