/*
 * Builds the main menu as plain data and answers the questions the frame asks of it: which
 * commands are script commands, which script entry a command runs, and whether Save and Save as
 * are enabled. `popup` turns a title number and a list of command numbers into a popup, looking
 * each text up in the string table. `buildMenuModel` puts the fixed popups around an optional
 * script popup whose item numbers come from the entries' positions. `findScriptEntry` expects
 * entries already ordered by `sortScriptEntries`, so that the first match is the one the menu
 * shows.
 */
#include "shell/menumodel.h"

#include <algorithm>

#include "platform/strings.h"

namespace shell {

namespace {

// A zero in `commands` becomes a separator item with no text. A number the string table does not
// know keeps an empty text rather than failing.
MenuPopup popup(int title, std::initializer_list<int> commands) {
  MenuPopup p;
  p.title = title;
  if (const char* t = stringTableText(title)) p.text = t;
  for (int command : commands) {
    MenuItem item;
    item.command = command;
    if (command != 0)
      if (const char* t = stringTableText(command)) item.text = t;
    p.items.push_back(item);
  }
  return p;
}

// Texts come from a buffer of 300 characters: at most 298 are kept.
std::string menuText(const std::string& text) { return text.size() > 298 ? text.substr(0, 298) : text; }

}  // namespace

std::vector<MenuPopup> buildMenuModel(const std::vector<ScriptEntry>* scripts) {
  std::vector<MenuPopup> menu;
  // Each 0 in this list places a separator between the items around it.
  menu.push_back(popup(10300, {10301, 10302, 10303, 10304, 10305, 0, 10307, 0, 10306}));
  // A null pointer and an empty list both leave out the whole script popup, so the popups after it
  // move up one place.
  if (scripts && !scripts->empty()) {
    MenuPopup interpretation = popup(10309, {});
    for (const ScriptEntry& entry : *scripts) {
      MenuItem item;
      // The command is derived from the entry's position, not its place in the list: position 3
      // gives 10313. Items keep the order of `scripts` as given.
      item.command = kFirstScriptCommand + entry.position;
      item.text = menuText(entry.menuText);
      item.scriptItem = true;
      interpretation.items.push_back(item);
    }
    menu.push_back(interpretation);
  }
  menu.push_back(popup(10401, {10402, 10403, 10404}));
  menu.push_back(popup(10501, {10502, 10503, 10504}));
  menu.push_back(popup(10601, {10602, 10603, 10604, 10605, 10609, 10610, 10606, 10607, 10608, 10611,
                               10612, 10613, 10614, 10615, 10616}));
  menu.push_back(popup(10700, {10701, 10702, 10703, 10704, 10705}));
  menu.push_back(popup(10800, {10801, 10802}));
  return menu;
}

void sortScriptEntries(std::vector<ScriptEntry>& entries) {
  // A stable sort keeps entries of equal position in their given order, which `findScriptEntry`
  // relies on to return the first of them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ScriptEntry& a, const ScriptEntry& b) { return a.position < b.position; });
}

bool isScriptCommand(int command) {
  // Both ends are included, so 10310 to 10400 are script commands (positions 0 to 90). Position 92
  // gives 10402, which falls outside and is not one.
  return command >= kFirstScriptCommand && command <= kLastScriptCommand;
}

const ScriptEntry* findScriptEntry(const std::vector<ScriptEntry>& sorted, int command) {
  if (!isScriptCommand(command)) return nullptr;
  // This is a linear scan, so the first entry with a matching position wins. For example, command
  // 10315 looks for position 5.
  for (const ScriptEntry& entry : sorted)
    if (entry.position == command - kFirstScriptCommand) return &entry;
  return nullptr;
}

bool saveEnabled(const ModifiedFlags& flags) {
  // With no answer there is no chart, so Save is off.
  if (!flags) return false;
  int32_t all = 0;
  // Bit 0 of any one chart's flag enables Save: {2, 1} ORs to 3 and enables it, while {2, 4} gives
  // 6 and does not. An empty list gives 0, leaving Save off while Save as stays on.
  for (int32_t f : *flags) all |= f;
  return (all & 1) != 0;
}

bool saveAsEnabled(const ModifiedFlags& flags) { return flags.has_value(); }

}  // namespace shell
