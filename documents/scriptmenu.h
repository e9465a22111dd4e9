// The script menu file "menu_tcl_tkk244.ini" of the private directory: which
// Tcl and Tk scripts the Interpretation menu lists, under which text and at
// which position. Read once at start-up; a missing file is first written with
// the four default entries (CR LF line ends). Blank lines are passed over; a
// bad line is left out and the other lines make the menu, and one box says
// which lines were left out and why. The file is never rewritten.
//
// A line is a comment ("#...") or four fields separated by ';':
//   position;script file;menu text;TCL or TK
// the position an integer written right before the first ';', the other
// fields trimmed of blanks, the kind in any letter case. Each line is read
// by the one verdict of every reader of lines (windows1252::judgeLine): a
// UTF-8 line's texts are its letters (a menu text holding a character
// Windows-1252 lacks is a bad line), any other line's its Windows-1252
// bytes; the script file is a path, the file system's bytes either way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/privatedir.h"
#include "foundation/mylist.h"
#include "foundation/recordreport.h"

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

// The list of the private directory's file (written first when missing);
// when a line was left out, or the file cannot be read, one warning box under
// "Cannot read file:" names the file and says which lines and why. Null when
// the private directory is unavailable or the file cannot be read.
ScriptMenuHolder loadScriptMenu();
// Replaces the holder's list by the entries of the file's good lines in file
// order, passing over comments and blank lines; each bad line (and each line
// after kMaxScriptMenuEntries entries) goes to the report, when given, with
// its number and why. False with an empty holder (and the system's error in
// the report; a file that is not a regular file or too large: the reason too,
// foundation/wholefile.h) for a file that can neither be read nor made.
bool readScriptMenu(ScriptMenuHolder* holder, const char* path, RecordFileReport* report = nullptr);
// More entries than any menu can show: the lines after them are left out.
inline constexpr uint32_t kMaxScriptMenuEntries = 1000;
// A larger file is not read.
inline constexpr uint64_t kMaxScriptMenuFileSize = 16 * 1024 * 1024;
// The line of an entry as the file holds it, CR LF ended, which
// readScriptMenu reads back as the entry: its texts in Windows-1252, the
// line marked where its bytes would pass for UTF-8 (windows1252::markedLine).
// The texts hold no ';' and no line end.
std::string scriptMenuLine(const script_tcl_tk& entry);
// Writes the default file, a line of scriptMenuLine an entry; false when it
// exists already (it is never overwritten) or cannot be written.
bool writeDefaultScriptMenu(const char* path);
