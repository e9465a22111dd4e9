// A private file the program finds damaged, replaced by its defaults: the one
// sequence of the aspects, the interpretation list, the Hindu aspects and
// the options.
#pragma once

#include <functional>
#include <string>

#include "platform/windowhandle.h"

// How the damaged file is kept before the defaults are written over it.
enum class DamagedKeeping {
  setAside,  // renamed, whatever its size (setDamagedAside)
  copy,      // copied beside it (keepDamagedCopy); set aside when too large to copy
};

// What the defaults are called in the box: "The five default aspects"
// (plural: "replace it", "are used"), "The default list" ("replaces it",
// "is used").
struct DefaultsName {
  const char* subject;
  bool plural;
};

// What became of a damaged file: the path it is kept under (empty when it
// could not be kept), whether it was set aside rather than copied, whether
// the new contents were written, and errno of the step that failed.
struct DamagedReplacement {
  std::string kept;
  bool setAside = false;
  bool written = false;
  int error = 0;
};

// The one sequence: keeps the damaged file `path` as `keeping` says (a file
// too large to be copied is set aside instead) and, only once it is kept,
// writes over it with `write` (false, errno telling why, when it could not).
// Nothing is written over a file that could not be kept.
DamagedReplacement keepThenReplace(const std::string& path, DamagedKeeping keeping,
                                   const std::function<bool()>& write);

// Keeps the damaged file `path` as `keeping` says and, only once it is kept,
// writes the defaults over it with `writeDefaults` (false, errno telling
// why, when it could not). A symbolic link stays: the file it names is kept
// and then written. `found` is what is wrong with the file, whole sentences
// each ending in "\n". Then one warning box under "Cannot read file:" (owned
// by `owner`) names the file, says what was found, where it is kept, and
// whether the defaults were written, with the reason when they were not;
// when the file could not be kept it says why and that it is left as it is.
// True when the defaults were written.
bool replaceDamagedFile(const std::string& path, const std::string& found, DamagedKeeping keeping,
                        DefaultsName defaults, const std::function<bool()>& writeDefaults,
                        WindowHandle owner = nullptr);
