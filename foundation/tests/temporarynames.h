// The name a writer of this machine and process-number space gives a
// temporary of `base`, as if it were process `pid`: what a stopped run of
// the programs leaves behind.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "foundation/temporaries.h"

inline std::string temporaryOf(const std::string& base, pid_t pid, const std::string& host = temporaryHost(),
                               std::uint64_t space = temporarySpace(), const std::string& extension = "") {
  return base + ".~" + host + "." + std::to_string(space) + "." + std::to_string(pid) + ".3" + extension;
}
