// Data-file names are looked up without regard to ASCII letter case, as the
// files were named on a system whose file names ignore case: the lookup asks
// for "Z12.kvt" where the tools program wrote "z12.kvt".
//
// Each component of a path that does not exist as written is replaced by a
// name of its folder that equals it ignoring ASCII case (the first such name
// in byte order). Components that match nothing are kept as written, so the
// caller's open fails and reports the path it asked for.
#pragma once

#include <string>

// The path with each missing component replaced by its case-insensitive
// match on disk; the path itself when it exists or nothing matches.
std::string matchPathIgnoringCase(const std::string& path);
