// The refusal a user meets on a file or folder whose mode keeps them out
// (EACCES, "Permission denied"), met alike by an ordinary account and by
// root, for the tests of the texts that name the system's reason.
//
// For its lifetime a ModeRefusal gives `path` the mode asked (0 for a file
// that may not be read, 0555 for a folder that may not be written) and, in
// a process run by root, makes the calling thread meet files as the user
// nobody (its file-system user, setfsuid): root's way past the modes is
// then gone for that thread alone, and back at the end. The folders above
// `path` must let others search them (0755) for root's thread to reach it.
#pragma once

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

class ModeRefusal {
 public:
  static constexpr uid_t kNobody = 65534;

  ModeRefusal(const std::string& path, mode_t mode) : path_(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) mode_ = st.st_mode & 07777;
    ::chmod(path.c_str(), mode);
    if (::geteuid() == 0) {
      ::setfsuid(kNobody);
      asNobody_ = ::setfsuid(static_cast<uid_t>(-1)) == kNobody;
    }
  }
  ~ModeRefusal() {
    if (asNobody_) ::setfsuid(0);
    ::chmod(path_.c_str(), mode_);
  }
  ModeRefusal(const ModeRefusal&) = delete;
  ModeRefusal& operator=(const ModeRefusal&) = delete;

  // Whether the path now refuses this thread what its mode refuses: its
  // reading, for a file; the making of an entry in it, for a folder.
  bool holds() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return errno == EACCES;
    if (S_ISDIR(st.st_mode)) {
      const std::string probe = path_ + "/.probe";
      if (::mkdir(probe.c_str(), 0700) == 0) {
        ::rmdir(probe.c_str());
        return false;
      }
      return errno == EACCES;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return false;
    }
    return errno == EACCES;
  }

 private:
  std::string path_;
  mode_t mode_ = 0700;
  bool asNobody_ = false;
};
