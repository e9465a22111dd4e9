// The tools program's menu: its 23 commands and what each one does, over the
// platform services (file dialogs, boxes, folder picker) and a host that the
// window supplies for what only a window can do (the busy cursor, the editor
// and calculator dialogs, the help viewer).
#pragma once

#include <cstdio>
#include <string>

#include "platform/windowhandle.h"
#include "tools/recordeditor.h"

struct ToolsCommand {
  int id;
  const char* menu;
  const char* item;
  bool separatorAfter;
};

// The menu in its order: Edit, Sort, Transfer, Miscellaneous, "&?".
inline constexpr int kToolsCommandCount = 23;
extern const ToolsCommand kToolsCommands[kToolsCommandCount];

// The status-bar hint of a command: the string with its number (none for 2127).
const char* toolsCommandHint(int id);

// The product's notice line in the About box.
extern const char* const kToolsNotice;
inline constexpr const char* kToolsHelpFile = "korvantatools_us.chm";

// Calculator dialogs.
enum class Calculator { ayanamsaToZeroDate = 2541, zeroDateToAyanamsa = 2550, changeEquinox = 1000 };

class ToolsHost {
 public:
  virtual ~ToolsHost() = default;
  virtual WindowHandle frame() { return nullptr; }
  // The hourglass while a job runs; false restores the arrow.
  virtual void setBusy(bool) {}
  // Runs the editor dialog modally over an editor that is not in its error state.
  virtual void runEditor(RecordEditor&) {}
  virtual void runCalculator(Calculator) {}
  // Shows a help topic of a help file beside the program (the help binding
  // by default); 0 when it cannot, with errno telling why.
  virtual int showHelp(WindowHandle owner, const char* file, const char* topic);
};

// Runs one menu command to its end; false for a number that is no command.
bool runToolsCommand(int id, ToolsHost& host);

// The About box's text: name, version, line feed, notice.
std::string toolsAboutText();
