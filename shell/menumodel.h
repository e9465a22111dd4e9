// The main menu as data: popups, items, command numbers and texts, built from
// the string table and the script menu, and the rules that decide which items
// run. The frame turns the model into Qt menus; tests read it directly.
//
// Command numbers are the menu items' numbers; a popup is known by its title
// number. Script items are numbered 10310 + the entry's menu position; only
// positions 0 to 90 are script commands, so an item whose number would fall on
// another command (position 92 gives 10402) is greyed instead of running it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell {

inline constexpr int kFirstScriptCommand = 10310;
inline constexpr int kLastScriptCommand = 10400;

// One entry of the script menu as the frame uses it (texts Windows-1252).
struct ScriptEntry {
  int position = -1;
  std::string fileName;  // absolute, or relative to the options' scriptDirectory; blank: ask for a file
  std::string menuText;
  bool tcl = true;  // false: a Tk script
};

struct MenuItem {
  int command = 0;        // 0 for a separator
  std::string text;       // Windows-1252
  bool scriptItem = false;
  bool isSeparator() const { return command == 0; }
};

struct MenuPopup {
  int title = 0;  // its title's string number
  std::string text;
  std::vector<MenuItem> items;
};

// The popups in order: File, Interpretation (only when `scripts` holds an
// entry; items in the order given), Prediction, Data, Options, Windows, Help.
std::vector<MenuPopup> buildMenuModel(const std::vector<ScriptEntry>* scripts);

// Sorts the entries by menu position; entries of the same position keep their
// order, and the first of them is the one the menu and the commands find.
void sortScriptEntries(std::vector<ScriptEntry>& entries);

// Whether a number is a script command (positions 0 to 90).
bool isScriptCommand(int command);

// The first entry whose position gives that command, or null.
const ScriptEntry* findScriptEntry(const std::vector<ScriptEntry>& sorted, int command);

// The answer of the active window to the modified-flags question: none (no
// chart to save), or one flag per chart shown.
using ModifiedFlags = std::optional<std::vector<int32_t>>;
// Save: an answer whose flags' OR has bit 0 set. Save as: any answer.
bool saveEnabled(const ModifiedFlags& flags);
bool saveAsEnabled(const ModifiedFlags& flags);

}  // namespace shell
