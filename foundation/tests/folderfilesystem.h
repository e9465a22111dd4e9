// A folder on a file system of its own, full or read-only, for the tests of
// writers whose reason must be the system's own ("No space left on device",
// "Read-only file system"), as a user's full disk or read-only mount gives it.
//
// onFolderFileSystem runs its body in a forked child that has a mount
// namespace of its own, where a small tmpfs is mounted on the folder: every
// block of it taken, or mounted read-only. No other process sees the mount,
// and it ends with the child. The body returns what failed (empty when every
// check held) and that text comes back to the test; nullopt when the system
// does not let the child mount (not root, or no mount in this container):
// the test then skips that case.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "foundation/tests/otheruser.h"

enum class FolderFileSystem { full, readOnly };

inline std::optional<std::string> onFolderFileSystem(const std::string& folder, FolderFileSystem kind,
                                                     const std::function<std::string()>& body) {
  constexpr const char* kNoMount = "no mount here";
  const std::string out = inChildProcess([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", kind == FolderFileSystem::readOnly ? MS_RDONLY : 0,
                "size=64k,mode=0755") != 0)
      return kNoMount;
    if (kind == FolderFileSystem::full) {
      const std::string filler = folder + "/filler";
      const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0) return "the filler cannot be made";
      const char block[4096] = {};
      while (::write(fd, block, sizeof block) > 0) {
      }
      const int error = errno;
      ::close(fd);
      if (error != ENOSPC) return "the folder did not fill";
    }
    return body();
  });
  if (out == kNoMount) return std::nullopt;
  return out;
}
