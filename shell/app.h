// The application object: the holders of the configuration and of every
// shared list, filled by the start-up in a fixed order and freed by the
// shutdown in a fixed order. `main` makes the QApplication first, then this
// object (start-up), then the main window (InitMainWindow); after the event
// loop it closes and deletes the frame with its windows, and only then
// destroys this object, so no window outlives the charts and options it shows.
//
// Start-up never stops: a step that fails is reported in a box (by the step or
// here) and the next step runs; a holder whose load failed stays empty, and
// every user of a holder checks it.
#pragma once

#include <QStringList>

#include <memory>
#include <vector>

#include "data/aspects.h"
#include "documents/displayedchart.h"
#include "documents/interpretation.h"
#include "documents/scriptmenu.h"
#include "data/options.h"
#include "data/stars.h"
#include "engine/hinduaspects.h"
#include "shell/menumodel.h"

struct Tcl_Interp;

namespace display {
class TImprimante;
}

namespace shell {

class MDIFPCadre;

// What the application owns and the frame, windows and dialogs read through.
struct Holders {
  std::unique_ptr<Options> options;
  std::unique_ptr<MemTabAspects> aspects;
  std::unique_ptr<mylist_star> stars;
  std::unique_ptr<HinduAspectList> hinduAspects;
  // The interpretation text files.
  InterpretationListHolder interpretation;
  // The script menu (null: no Interpretation menu).
  ScriptMenuHolder scriptMenu;
  // The displayed charts that windows show.
  OpenChartsHolder openCharts;
  Tcl_Interp* mainInterpreter = nullptr;
};

class TKorvantaApp {
 public:
  // Runs the whole start-up.
  TKorvantaApp();
  // The shutdown (the frame must be gone by then: closeMainWindow).
  ~TKorvantaApp();
  TKorvantaApp(const TKorvantaApp&) = delete;
  TKorvantaApp& operator=(const TKorvantaApp&) = delete;

  // Makes the main frame around its MDI client, sets it up with the program
  // arguments (the first is the program itself) and returns it.
  MDIFPCadre* InitMainWindow(const QStringList& arguments);
  MDIFPCadre* mainWindow() const { return frame_; }
  // Closes the frame when it is still open (its windows may refuse: false) and
  // deletes it with every window it holds.
  bool closeMainWindow();
  // Deletes the frame and its windows without asking (end of the program).
  void deleteMainWindow();

  // The application's printer, the same for the whole run; null when it
  // could not be made.
  display::TImprimante* GetPrinter() const { return printer_.get(); }

  Holders holders;
  // True when the scripting layer reported a failure at start-up.
  bool scriptingFailed = false;

 private:
  void startUp();
  void shutDown();
  MDIFPCadre* frame_ = nullptr;
  std::unique_ptr<display::TImprimante> printer_;
};

}  // namespace shell
