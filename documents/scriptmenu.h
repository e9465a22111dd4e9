// The script menu file "menu_tcl_tkk244.ini" of the private directory: which
// Tcl and Tk scripts the Interpretation menu lists, under which text and at
// which position. Read once at start-up; a missing file is first written with
// the four default entries (CR LF line ends). One bad line anywhere (a blank
// line included) discards the whole list and leaves the file as it is: the
// program then runs without the Interpretation menu.
//
// A line is a comment ("#...") or four fields separated by ';':
//   position;script file;menu text;TCL or TK
// the position an integer written right before the first ';', the other
// fields trimmed of blanks, the kind in any letter case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/mylist.h"

struct script_tcl_tk {
  char fileName[260] = {};  // absolute, or relative to the options' script folder; empty: ask for a file
  char menuText[260] = {};
  int32_t menuPosition = -1;
  uint8_t tcl = 1;  // 1 Tcl script in the main interpreter, 0 Tk script
};

// Entries sort by menu position (the frame builds the menu in that order).
inline bool operator<(const script_tcl_tk& a, const script_tcl_tk& b) {
  return a.menuPosition < b.menuPosition;
}
inline int32_t listKey(const script_tcl_tk& e) { return e.menuPosition; }

using MemTab_script_tcl_tk = mylist<script_tcl_tk>;
using ScriptMenuHolder = std::unique_ptr<MemTab_script_tcl_tk>;

inline constexpr const char* kScriptMenuFileName = "menu_tcl_tkk244.ini";

// The list of the private directory's file (written first when missing);
// null when the private directory is unavailable or the file is refused.
ScriptMenuHolder loadScriptMenu();
// Replaces the holder's list by the file's entries in file order; false with
// an empty holder for a bad line, a file of more than kMaxScriptMenuEntries
// entries, or a file that can neither be read nor made. A file that is there
// but is not read (not a regular file, too large: foundation/wholefile.h)
// leaves its reason in `reason`, which is empty otherwise.
bool readScriptMenu(ScriptMenuHolder* holder, const char* path, std::string* reason = nullptr);
// More entries than any menu can show: such a file is refused like a bad one.
inline constexpr uint32_t kMaxScriptMenuEntries = 1000;
// A larger file is not read.
inline constexpr uint64_t kMaxScriptMenuFileSize = 16 * 1024 * 1024;
// Writes the default file; false when it exists already (it is never
// overwritten) or cannot be written.
bool writeDefaultScriptMenu(const char* path);
