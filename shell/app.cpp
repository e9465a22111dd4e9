#include "shell/app.h"

#include "engine/ephemerisbinding.h"
#include "platform/help.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "shell/parts.h"

namespace shell {

TKorvantaApp::TKorvantaApp() { startUp(); }

TKorvantaApp::~TKorvantaApp() {
  deleteMainWindow();
  shutDown();
}

void TKorvantaApp::startUp() {
  // 1. The options (the information box of a new options file is shown once).
  holders.options = loadOptions(nullptr, true);
  // 4. Aspects.
  holders.aspects.reset(loadAspects());
  // 6. The script menu.
  holders.scriptMenu = loadScriptMenu();
  // 7. Stars.
  holders.stars.reset(loadStars(&holders.options));
  // 8. The open charts.
  createOpenCharts(&holders.openCharts);
  // 10. Tcl and Tk.
  if (parts().startTclTk && parts().startTclTk(&holders.mainInterpreter, &holders.options)) {
    scriptingFailed = true;
    char caption[200];
    char text[300];
    loadResourceString(3294, caption, 199);
    loadResourceString(3501, text, 299);
    msgbox::Message box;
    box.text = text;
    box.caption = caption;
    box.icon = msgbox::Icon::warning;
    box.taskModal = true;
    msgbox::show(box);
  }
  // 11. Help.
  initHtmlHelp();
  // 12. Hindu aspects.
  holders.hinduAspects = loadHinduAspects();
}

MDIFPCadre* TKorvantaApp::InitMainWindow(const QStringList& arguments) {
  if (frame_) return frame_;
  char caption[200];
  loadResourceString(3102, caption, 199);
  auto* client = new MDIFPClient;
  frame_ = new MDIFPCadre(QString::fromLatin1(caption), client, holders);
  frame_->SetupWindow(arguments);
  return frame_;
}

bool TKorvantaApp::closeMainWindow() {
  if (!frame_) return true;
  if (!frame_->close()) return false;
  deleteMainWindow();
  return true;
}

void TKorvantaApp::deleteMainWindow() {
  if (!frame_) return;
  // Whatever the frame would have stored or stopped at its close happens now.
  MDIFPCadre* frame = frame_;
  frame_ = nullptr;
  delete frame;
}

void TKorvantaApp::shutDown() {
  // 1. The ephemeris library.
  unloadEphemerisLibrary();
  // 2-5. Options, stars, aspects.
  holders.options.reset();
  holders.stars.reset();
  holders.aspects.reset();
  // 6. The charts still open (their windows are gone already).
  destroyOpenCharts(&holders.openCharts);
  // 7. The script menu.
  holders.scriptMenu.reset();
  // 10. Help.
  exitHtmlHelp();
  // 12. Hindu aspects.
  holders.hinduAspects.reset();
}

}  // namespace shell
