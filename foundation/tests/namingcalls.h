// A file system that lacks the ways of naming a file without replacing one:
// for the life of the object, a rename that refuses to replace fails with
// `renameError` and a hard link with `linkError` (0: the system's call). A
// file system without hard links (vfat, exFAT) answers EINVAL and EPERM.
#pragma once

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/atomicfile.h"

class ScopedNamingCalls {
 public:
  ScopedNamingCalls(int renameError, int linkError) {
    renameError_ = renameError;
    linkError_ = linkError;
    setNamingCallsForTesting(&kCalls);
  }
  ~ScopedNamingCalls() { setNamingCallsForTesting(nullptr); }
  ScopedNamingCalls(const ScopedNamingCalls&) = delete;
  ScopedNamingCalls& operator=(const ScopedNamingCalls&) = delete;

 private:
  static int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    if (renameError_ == 0) return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
    errno = renameError_;
    return -1;
  }
  static int link(int fromFolder, const char* from, int toFolder, const char* to) {
    if (linkError_ == 0) return ::linkat(fromFolder, from, toFolder, to, 0);
    errno = linkError_;
    return -1;
  }
  static constexpr NamingCalls kCalls{link, renameNoReplace};
  static inline int renameError_ = 0;
  static inline int linkError_ = 0;
};
