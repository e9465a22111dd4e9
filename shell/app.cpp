#include "shell/app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "documents/startupcheck.h"
#include "display/printer.h"
#include "engine/ephemerisbinding.h"
#include "platform/qt/ansi.h"
#include "platform/help.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "shell/parts.h"

namespace shell {

namespace {

// A box of the start-up: no owner window yet, so it blocks the whole program.
void startUpBox(int text, int caption, msgbox::Icon icon) {
  char captionText[200];
  char messageText[300];
  loadResourceString(caption, captionText, 199);
  loadResourceString(text, messageText, 299);
  msgbox::showTaskModal(messageText, captionText, icon);
}

// With no printer, printing goes to a PDF file: by default in the horoscope
// folder, which exists, rather than a documents folder that may not.
void pdfIntoHoroscopeFolder(QPrinter& printer, const Options* options) {
  if (!options || printer.outputFormat() != QPrinter::PdfFormat) return;
  const QString folder = QFile::decodeName(options->horoscopeDirectory);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  printer.setOutputFileName(QDir(folder).filePath(QFileInfo(printer.outputFileName()).fileName()));
}

}  // namespace

TKorvantaApp::TKorvantaApp() { startUp(); }

TKorvantaApp::~TKorvantaApp() {
  deleteMainWindow();
  shutDown();
}

void TKorvantaApp::startUp() {
  // 1. The options (the information box of a new options file is shown once).
  holders.options = loadOptions(nullptr, true);
  // The user's horoscope folder and backup file that the defaults name.
  if (holders.options) makeDefaultUserFiles(*holders.options);
  // 2. The configured folders and files, and the ephemeris library.
  checkConfiguration(nullptr, &holders.options);
  // 4. Aspects.
  holders.aspects.reset(loadAspects());
  // 5. The interpretation files.
  holders.interpretation = loadInterpretationList();
  // Without a private directory there is no list: that has been told.
  if (holders.interpretation && !checkInterpretationFiles(nullptr, &holders.interpretation))
    startUpBox(3530, 3531, msgbox::Icon::warning);
  // 6. The script menu.
  holders.scriptMenu = loadScriptMenu();
  // 7. Stars.
  holders.stars.reset(loadStars(&holders.options));
  // 8. The open charts.
  createOpenCharts(&holders.openCharts);
  // 9. The printer, which the print and page-setup commands reach.
  printer_ = std::make_unique<display::TImprimante>();
  display::applicationPrinterSlot() = printer_.get();
  pdfIntoHoroscopeFolder(printer_->printer(), holders.options.get());
  // 10. Tcl and Tk.
  if (parts().startTclTk && parts().startTclTk(&holders.mainInterpreter, &holders.options)) {
    scriptingFailed = true;
    startUpBox(3501, 3294, msgbox::Icon::warning);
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
  frame_ = new MDIFPCadre(korvanta::fromAnsi(caption), client, holders);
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
  // 2-5. Options, interpretation files, stars, aspects.
  holders.options.reset();
  holders.interpretation.reset();
  holders.stars.reset();
  holders.aspects.reset();
  // 6. The charts still open (their windows are gone already).
  destroyOpenCharts(&holders.openCharts);
  // 7. The script menu.
  holders.scriptMenu.reset();
  // 8. The printer.
  if (display::applicationPrinterSlot() == printer_.get()) display::applicationPrinterSlot() = nullptr;
  printer_.reset();
  // 10. Help.
  exitHtmlHelp();
  // 12. Hindu aspects.
  holders.hinduAspects.reset();
}

}  // namespace shell
