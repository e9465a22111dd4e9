#include "foundation/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

namespace {

bool isDigits(const std::string& s, size_t most) {
  return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string::npos;
}

// A count or a number written without leading zeros ("0" alone is zero).
bool isPlainNumber(const std::string& s, size_t most) { return isDigits(s, most) && (s[0] != '0' || s.size() == 1); }

bool isAlphanumeric(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// The longest host a name carries: what hostOfThisMachine keeps.
constexpr size_t kMostHostLetters = 32;

bool isHostToken(const std::string& s) {
  return !s.empty() && s.size() <= kMostHostLetters &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return c == '-' || isAlphanumeric(std::string(1, char(c))); });
}

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A plain number of at most `most` digits no larger than `largest`.
std::optional<unsigned long long> numberUpTo(const std::string& s, size_t most, unsigned long long largest) {
  if (!isPlainNumber(s, most)) return std::nullopt;
  errno = 0;
  const unsigned long long value = std::strtoull(s.c_str(), nullptr, 10);
  if (errno == ERANGE || value > largest) return std::nullopt;
  return value;
}

// A process number of a name: 1 to the largest a process can have.
std::optional<pid_t> processNumber(const std::string& s) {
  const std::optional<unsigned long long> value = numberUpTo(s, 10, static_cast<unsigned long long>(INT_MAX));
  if (!value || *value == 0) return std::nullopt;
  return static_cast<pid_t>(*value);
}

// The parts of `s` between dots.
std::vector<std::string> dotParts(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t dot; (dot = s.find('.', from)) != std::string::npos; from = dot + 1) parts.push_back(s.substr(from, dot - from));
  parts.push_back(s.substr(from));
  return parts;
}

// The extensions a writer gives its temporaries (the printer's PDF).
constexpr const char* kTemporaryExtensions[] = {"pdf"};

bool isTemporaryExtension(const char* extension) {
  return std::any_of(std::begin(kTemporaryExtensions), std::end(kTemporaryExtensions),
                     [extension](const char* known) { return std::strcmp(known, extension) == 0; });
}

std::string hostOfThisMachine() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  std::string host;
  for (const char* p = name; *p && host.size() < 32; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    host += (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? char(c) : '-';
  }
  return host.empty() ? std::string("host") : host;
}

// The folder part of `path` as the sweeps name it: "." for a bare name, no
// trailing '/' (but "/" itself).
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::mutex sweptMutex;
std::set<std::string>& sweptFolders() {
  static std::set<std::string> folders;
  return folders;
}

// The file name `name` cut, at a whole UTF-8 character, so that it and
// `suffix` fit the longest name a folder takes.
std::string cutToFit(const std::string& name, size_t suffix) {
  const size_t room = NAME_MAX - std::min<size_t>(suffix, NAME_MAX);
  if (name.size() <= room) return name;
  size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

std::optional<TemporaryName> parseTemporaryName(const std::string& entry) {
  if (entry.empty() || entry.find('/') != std::string::npos) return std::nullopt;
  std::string stem = entry;
  for (const char* extension : kTemporaryExtensions) {
    const std::string end = std::string(".") + extension;
    if (endsWith(entry, end)) stem = entry.substr(0, entry.size() - end.size());
  }
  const size_t mark = stem.rfind(".~");
  if (mark == std::string::npos || mark == 0) return std::nullopt;
  const std::vector<std::string> parts = dotParts(stem.substr(mark + 2));
  if (parts.size() != 4 || !isHostToken(parts[0])) return std::nullopt;
  const std::optional<unsigned long long> space = numberUpTo(parts[1], 20, UINT64_MAX);
  const std::optional<pid_t> pid = processNumber(parts[2]);
  if (!space || !pid || !numberUpTo(parts[3], 10, UINT_MAX)) return std::nullopt;
  TemporaryName name;
  name.host = parts[0];
  name.space = *space;
  name.pid = *pid;
  return name;
}

const std::string& temporaryHost() {
  static const std::string host = hostOfThisMachine();
  return host;
}

std::uint64_t temporarySpace() {
  static const std::uint64_t space = [] {
    struct stat st {};
    return ::stat("/proc/self/ns/pid", &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
  }();
  return space;
}

bool temporaryIsStale(const TemporaryName& name, std::time_t modified, std::time_t now) {
  if (now - modified >= kTemporaryLifetime) return true;
  // Younger than that: only a writer this process can see may be declared gone.
  if (name.host != temporaryHost() || temporarySpace() == 0 || name.space != temporarySpace() ||
      name.pid == ::getpid())
    return false;
  const int savedErrno = errno;
  const bool gone = ::kill(name.pid, 0) == -1 && errno == ESRCH;
  errno = savedErrno;
  return gone;
}

int createTemporaryAt(int folder, const std::string& path, std::string& tempPath, mode_t mode,
                      const char* extension) {
  static std::atomic<unsigned> counter{0};
  // A name the sweep would not know is never made.
  if (extension && !isTemporaryExtension(extension)) {
    errno = EINVAL;
    return -1;
  }
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[160];
    std::snprintf(suffix, sizeof suffix, ".~%s.%llu.%ld.%u%s%s", temporaryHost().c_str(),
                  static_cast<unsigned long long>(temporarySpace()), static_cast<long>(::getpid()), counter++,
                  extension ? "." : "", extension ? extension : "");
    tempPath = path.substr(0, start) + cutToFit(path.substr(start), std::char_traits<char>::length(suffix)) + suffix;
    const int fd = ::openat(folder, tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void removeStaleTemporariesIn(const std::string& folder) {
  const int savedErrno = errno;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) {
    errno = savedErrno;
    return;
  }
  const std::time_t now = std::time(nullptr);
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(listing)) {
    const std::optional<TemporaryName> name = parseTemporaryName(entry->d_name);
    if (!name) continue;
    struct stat st {};
    if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // Only this user's: a file of another user is not this program's to
    // remove, whatever its name and age, and root's sweep spares it too.
    if (st.st_uid != user) continue;
    if (temporaryIsStale(*name, st.st_mtime, now)) ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
  errno = savedErrno;
}

void sweepTemporariesOf(const std::string& folder) {
  std::string key = folder.empty() ? std::string(".") : folder;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  {
    const std::lock_guard<std::mutex> lock(sweptMutex);
    if (!sweptFolders().insert(key).second) return;
  }
  removeStaleTemporariesIn(key);
}

void sweepTemporariesBeside(const std::string& path) { sweepTemporariesOf(folderOf(path)); }

void forgetSweptFoldersForTesting() {
  const std::lock_guard<std::mutex> lock(sweptMutex);
  sweptFolders().clear();
}
