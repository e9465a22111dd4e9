// The windows, dialogs and services the frame reaches but does not build
// itself: the chart listing, the interpretation text window, the scripting
// layer, the option and prediction dialogs, the printer. The program wires
// them in one place (shell/wiring.cpp) before it makes the frame; tests set
// fakes. A command whose part is missing is greyed: nothing pretends to run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/memftxt.h"

class QWidget;
class QString;
class EnrCarteDuCielAffiche;
struct Options;
struct Tcl_Interp;

namespace shell {

class MDIFPCadre;

struct Parts {
  // Starts Tcl and Tk into the main-interpreter slot; true when a step failed.
  std::function<bool(Tcl_Interp** slot, const std::unique_ptr<Options>* options)> startTclTk;
  // Deletes the interpreters and frees the libraries; true when freeing failed.
  std::function<bool(Tcl_Interp** slot)> stopTclTk;
  // Runs a Tcl script in the main interpreter / a Tk script in a fresh one;
  // true when it ran without error. A script the script menu names
  // (`named`) is read only by the rule of what the program acts on, from
  // the file the rule looked at (ScriptFrom::setting, scripting/runner.h).
  std::function<bool(const char* path, Tcl_Interp** slot, std::unique_ptr<TMemFTxt>* errors,
                     std::unique_ptr<TMemFTxt>* output, QWidget* owner, bool named)>
      runTclScript;
  std::function<bool(const char* path, std::unique_ptr<TMemFTxt>* errors,
                     std::unique_ptr<TMemFTxt>* output, QWidget* owner, bool named)>
      runTkScript;
  // Stops the script now running (asked from an event served during its run);
  // false when there is none to stop.
  std::function<bool()> stopScript;
  // Whether a script command is what runs now (a box or dialog shown now is
  // the script's), rather than an event of the user's served during a run.
  std::function<bool()> scriptCommandOnTop;

  // Opens the interpretation text window on a text (copied while it is made,
  // word wrap on) in a child frame of that kind, through the frame's opener
  // (display/mdichild.h); false when it could not be opened.
  std::function<bool(MDIFPCadre& frame, const QString& title, std::unique_ptr<TMemFTxt>* text, int kind)>
      interpretationWindow;

  // Opens the listing window of a displayed chart of the open-chart list in a
  // child frame through the frame's opener; with `picture` it opens the
  // chart's wheel too. False when it could not be opened.
  std::function<bool(MDIFPCadre& frame, EnrCarteDuCielAffiche* chart, bool picture)> chartListing;

  // Dialogs and commands by command number (option dialogs, the prediction
  // commands, the Data dialogs): each runs its dialog modally and returns.
  std::map<int, std::function<void(MDIFPCadre& frame)>> commands;

  // The new-horoscope dialog over a chart to fill: true for OK. `file` is the
  // horoscope file whose data prefill it, or null.
  std::function<bool(MDIFPCadre& frame, EnrCarteDuCielAffiche& chart, bool& backup, bool& database,
                     const char* file)>
      newChartDialog;
  // Appends the chart's line to the backup file; false, with the system's
  // reason, when it failed.
  std::function<bool(const EnrCarteDuCielAffiche& chart, const char* backupFile, std::string& reason)>
      appendBackupLine;
  // Saves the chart to the database of the options; false when it failed.
  std::function<bool(EnrCarteDuCielAffiche& chart, const Options& options, QWidget* owner)> saveToDatabase;

  // The printer's page set-up (File menu).
  std::function<void(QWidget* owner)> pageSetup;
};

// The parts of the running program.
Parts& parts();

}  // namespace shell
