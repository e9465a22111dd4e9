// The tools program: one window whose menu maintains the place and star files.
#include <QApplication>
#include <QTextBrowser>

#include <csignal>
#include <cstdio>

#include "platform/help.h"
#include "platform/qt/displaycheck.h"
#include "platform/qt/helpviewer.h"
#include "platform/qt/presenters.h"
#include "tools/datafiles.h"
#include "tools/qt/toolswindow.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails with its reason ("File too
  // large"), which the save reports, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  korvanta::DisplayCheck display(argc, argv);
  if (!display.available()) {
    std::fprintf(stderr, "%s\n",
                 korvanta::noDisplayMessage("korvantatools", "build/bin/korvantatools", display.why()).c_str());
    return 1;
  }
  QApplication app(argc, argv);
  display.letGo();  // Qt holds the display now
  korvanta::QtServices services;
  korvanta::QtHelpViewer viewer;
  help::ScopedViewer helpViewer(viewer);
  // The jobs' and the editor's simple beep is the window system's bell.
  setToolsBeep(&QApplication::beep);
  initHtmlHelp();
  int result;
  {
    korvanta::ToolsMainWindow window;
    window.show();
    result = app.exec();
  }
  exitHtmlHelp();
  return result;
}
