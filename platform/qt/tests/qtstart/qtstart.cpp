// Starts Qt as the programs do, with nothing of theirs: an application, a
// window shown, the events so far handled; status 0 when that held. Where Qt
// gives up it says why and ends the process (here with status 2, without a
// core dump). The display check's tests hold its answers against this one.
#include <QApplication>
#include <QWidget>

#include <unistd.h>

#include <cstdio>

namespace {

void endOnFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtFatalMsg) _exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(endOnFatal);
  QApplication application(argc, argv);
  QWidget window;
  window.show();
  QApplication::processEvents();
  return 0;
}
