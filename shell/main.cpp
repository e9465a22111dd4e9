// The main program: checks that windows can be shown, makes the QApplication,
// installs the Qt presenters of the platform services and the parts of the
// program, runs the application object's start-up, the main window (maximized)
// and the event loop, then closes the window and shuts down in order.
#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <optional>

#include "platform/desktop.h"
#include "platform/programdir.h"
#include "platform/qt/choosersqt.h"
#include "platform/qt/displaycheck.h"
#include "platform/qt/ansi.h"
#include "platform/qt/helpviewer.h"
#include "platform/qt/presenters.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/startreport.h"
#include "shell/wiring.h"

namespace {

// The desktop's look as Qt reports it: the fixed font, the screen's
// resolution, the window colours.
void takeDesktopLook() {
  DesktopLook look = desktopLook();
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  look.fixedFont.setFaceName(korvanta::toAnsi(fixed.family()).c_str());
  if (QScreen* screen = QGuiApplication::primaryScreen()) look.logPixelsY = static_cast<int>(screen->logicalDotsPerInchY());
  const QPalette palette = QApplication::palette();
  auto colourRef = [](const QColor& c) {
    return static_cast<ColorRef>(c.red() | (c.green() << 8) | (c.blue() << 16));
  };
  look.windowTextColour = colourRef(palette.color(QPalette::WindowText));
  look.windowColour = colourRef(palette.color(QPalette::Base));
  setDesktopLook(look);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails with its reason ("File too
  // large"), which the save reports, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // The program's folders stay where they are now, whatever a script later
  // sets in the environment.
  fixUserFolders(true);
  korvanta::DisplayCheck display(argc, argv);
  if (!display.available()) {
    std::fprintf(stderr, "%s\n", korvanta::noDisplayMessage("korvanta", "make run", display.why()).c_str());
    return 1;
  }
  QApplication application(argc, argv);
  display.letGo();  // Qt holds the display now
  QApplication::setApplicationName(QStringLiteral("Korvanta"));
  takeDesktopLook();
  korvanta::QtServices services;
  korvanta::QtChoosers choosers;
  korvanta::QtHelpViewer helpViewer;
  help::ScopedViewer helpScope(helpViewer);
  shell::wireParts();

  std::optional<shell::StartReport> report;
  if (shell::StartReport::requested()) report.emplace();

  int result = 0;
  {
    shell::TKorvantaApp app;
    shell::MDIFPCadre* frame = app.InitMainWindow(QApplication::arguments());
    QObject::connect(frame, &shell::MDIFPCadre::frameClosed, &application, &QApplication::quit);
    // The whole screen, with the title bar on it.
    frame->showMaximized();
    if (report) report->reportAfterStart();
    result = QApplication::exec();
    // The windows go before the charts and options they show.
    app.deleteMainWindow();
  }
  return result;
}
