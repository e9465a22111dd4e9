// Checks run as another, ordinary user, and the number of a process that has
// ended, for the tests of what the programs may replace and remove.
//
// asNobody runs its body in a forked child (inChildProcess) that has become
// the user and group "nobody" (65534) for good; the body returns what failed
// (empty when every check held) and that text comes back to the test. Only
// root can change user: a test calls skipUnlessRoot() first.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

inline constexpr uid_t kNobody = 65534;

#define SKIP_UNLESS_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a check as another user"

// Runs `body` in a forked child and gives back the text it returned; a
// child that ended abnormally adds a line saying so.
inline std::string inChildProcess(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    ::close(fds[0]);
    const std::string result = body();
    for (size_t at = 0; at < result.size();) {
      const ssize_t n = ::write(fds[1], result.data() + at, result.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\nthe child process ended abnormally";
  return out;
}

inline std::string asNobody(const std::function<std::string()>& body) {
  return inChildProcess([&]() -> std::string {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      return "cannot become nobody";
    return body();
  });
}

// The number of a process that has just ended (and been waited for).
inline pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// What a test plants as a user's: a folder, a file holding `bytes`, a link
// to `to`, made at `at` and given to `owner` (and to the group of the same
// number), the folder and the file with `mode`. Only root can give them.
inline void makeOwnedFolder(const std::filesystem::path& at, uid_t owner, mode_t mode) {
  std::filesystem::create_directory(at);
  ASSERT_EQ(::chown(at.c_str(), owner, owner), 0);
  ASSERT_EQ(::chmod(at.c_str(), mode), 0);
}
inline void makeOwnedFile(const std::filesystem::path& at, const std::string& bytes, uid_t owner, mode_t mode) {
  std::ofstream(at, std::ios::binary) << bytes;
  ASSERT_EQ(::chown(at.c_str(), owner, owner), 0);
  ASSERT_EQ(::chmod(at.c_str(), mode), 0);
}
inline void makeOwnedLink(const std::filesystem::path& to, const std::filesystem::path& at, uid_t owner) {
  std::filesystem::create_symlink(to, at);
  ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
}

// The regular files under `folder`, at any depth, each looked at without
// following a link: a link another user planted is neither followed nor
// taken for a file, whatever the system's own rule for links in shared
// folders (fs.protected_symlinks), which would refuse the look.
inline std::vector<std::filesystem::path> regularFilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.symlink_status().type() == std::filesystem::file_type::regular) files.push_back(e.path());
  return files;
}

// Gives what stands at `at` the access list `list`, in the system's short
// text form ("u::rw-,g::r--,o::r--,u:12345:rw-,m::rw-"), by the system's
// ACL library.
inline void setAccessList(const std::filesystem::path& at, const std::string& list) {
  const acl_t parsed = ::acl_from_text(list.c_str());
  ASSERT_NE(parsed, nullptr) << list;
  const int set = ::acl_set_file(at.c_str(), ACL_TYPE_ACCESS, parsed);
  const int error = errno;
  ::acl_free(parsed);
  ASSERT_EQ(set, 0) << at << ": " << std::strerror(error);
}
