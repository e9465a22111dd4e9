/*
 * Fills the shared parts table with small lambdas that forward to the display windows, the
 * printer, the help viewer, the Tcl/Tk scripting layer and the menu dialogs. Each lambda takes
 * what the frame's caller hands it, such as the frame, an owner widget or a script path, and
 * reaches the frame's holders only when it is called. The windows are given those holders through
 * windowContext.
 */
#include "shell/wiring.h"

#include <QString>

#include "display/chartwindow.h"
#include "display/chartwindowdialogs.h"  // the types chartwindow.h holds in QPointers
#include "display/mdichild.h"
#include "display/printer.h"
#include "display/textwindowchart.h"
#include "display/textwindowinterp.h"
#include "display/textwindowservices.h"
#include "platform/help.h"
#include "scripting/interpreters.h"
#include "scripting/qtnotifier.h"
#include "scripting/runner.h"
#include "shell/app.h"
#include "shell/astrodialogs.h"
#include "shell/datadialogs.h"
#include "shell/frame.h"
#include "shell/horoscopedialogs.h"
#include "shell/parts.h"
#include "shell/predictiondialogs.h"
#include "shell/settingsdialogs.h"

namespace shell {

// The context holds pointers into h, not copies, so it answers the holders only while they live;
// each part call builds a fresh one from the frame.
display::TextWindowContext windowContext(Holders& h) {
  display::TextWindowContext context;
  context.openCharts = &h.openCharts;
  context.options = &h.options;
  context.aspects = &h.aspects;
  context.stars = &h.stars;
  context.hinduAspects = &h.hinduAspects;
  return context;
}

void wireParts() {
  Parts& p = parts();
  // The text windows.
  display::setHelpCall([](QWidget* owner, const char* file, unsigned command, const char* topic) {
    // Any nonzero result of htmlHelp becomes 1 and zero stays 0, so the display layer sees only
    // success or failure.
    return htmlHelp(owner, file, command, topic) != 0 ? 1 : 0;
  });
  display::installChartWindowOpener();  // the listing's picture: the wheel
  // True when a listing window was opened, false when openChartListingWindow gave null.
  p.chartListing = [](MDIFPCadre& frame, EnrCarteDuCielAffiche* chart, bool picture) {
    return display::openChartListingWindow(windowContext(frame.holders()), chart, picture) != nullptr;
  };
  p.interpretationWindow = [](MDIFPCadre& frame, const QString& title, std::unique_ptr<TMemFTxt>* text,
                              int kind) {
    return display::openInterpretationWindow(title, text, &frame.holders().options, kind) != nullptr;
  };
  p.pageSetup = [](QWidget* owner) {
    // With no application printer, page setup does nothing.
    if (display::TImprimante* printer = display::applicationPrinter()) printer->PageSetup(owner);
  };
  // The scripting layer.
  p.startTclTk = [](Tcl_Interp** slot, const std::unique_ptr<Options>* options) {
    return startTclTk(slot, options);
  };
  p.stopTclTk = [](Tcl_Interp** slot) { return stopTclTk(slot); };
  p.runTclScript = [](const char* path, Tcl_Interp** slot, std::unique_ptr<TMemFTxt>* errors,
                      std::unique_ptr<TMemFTxt>* output, QWidget* owner, bool named) {
    // The flag picks the script's source: true gives ScriptFrom::setting, false gives
    // ScriptFrom::chosen. The Tk lambda below does the same.
    return runTclScript(path, slot, errors, output, owner, named ? ScriptFrom::setting : ScriptFrom::chosen);
  };
  p.runTkScript = [](const char* path, std::unique_ptr<TMemFTxt>* errors, std::unique_ptr<TMemFTxt>* output,
                     QWidget* owner, bool named) {
    return runTkScript(path, errors, output, owner, named ? ScriptFrom::setting : ScriptFrom::chosen);
  };
  p.stopScript = [] { return stopScript(); };
  p.scriptCommandOnTop = [] { return scriptCommandOnTop(); };
  // The Data menu and the database options.
  addDataCommands(p);
  // The new-chart, recompute and home-city dialogs.
  addNewChartDialogs(p);
  // The settings and astrology dialogs of the Options menu.
  for (int command : {10602, 10603, 10607, 10608, 10611, 10613, 10614})
    p.commands[command] = [command](MDIFPCadre& frame) { runSettingsCommand(frame, command); };
  // Each lambda captures its own id by value, so the entry for 10604 calls runAstrologyCommand
  // with 10604.
  for (int command : {10604, 10605, 10606, 10609, 10610, 10612})
    p.commands[command] = [command](MDIFPCadre& frame) { runAstrologyCommand(frame, command); };
  // The Prediction menu: solar return, ashtakavarga drawing, primary directions.
  addPredictionCommands(p);
}

}  // namespace shell
