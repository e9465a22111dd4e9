/*
 * Reports on stdout, one line each, every modal dialog and, after start-up, every visible
 * top-level window. The constructor installs a modal hook that prints the dialog and returns
 * Rejected as its result. reportAfterStart relies on the event loop's timers: after 1.5 seconds it
 * prints the windows and "started", then exits 2.5 seconds later.
 */
#include "shell/startreport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "platform/qt/modal.h"

namespace shell {

namespace {

void printLine(const char* kind, const QWidget& w, const QString& detail) {
  // Newlines in the detail become spaces, so a message box's multi-line text stays on one report
  // line.
  const QString line = QStringLiteral("%1: %2 | %3 | %4")
                           .arg(QLatin1String(kind), QLatin1String(w.metaObject()->className()),
                                w.windowTitle(), QString(detail).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  // Flushed at once, so a reader of a piped stdout gets each line before the program exits.
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

bool StartReport::requested() { return std::getenv("KORVANTA_REPORT_WINDOWS") != nullptr; }

StartReport::StartReport()
    : hook_(std::make_unique<korvanta::ScopedModalHook>([](QDialog& d) {
        const auto* box = qobject_cast<QMessageBox*>(&d);
        printLine("dialog", d, box ? box->text() : QString());
        return static_cast<int>(QDialog::Rejected);
      })) {}

StartReport::~StartReport() = default;

void StartReport::reportAfterStart() {
  QTimer::singleShot(1500, qApp, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      printLine("window", *w, w->isMaximized() ? QStringLiteral("maximized") : QStringLiteral("normal"));
    }
    std::printf("started\n");
    std::fflush(stdout);
    // A moment more on screen, for a screenshot of the display.
    QTimer::singleShot(2500, qApp, [] { QApplication::exit(0); });
  });
}

}  // namespace shell
