// The one QApplication of a test program, made at the first use.
#pragma once

#include <QApplication>

inline QApplication& testApplication() {
  static int argc = 1;
  static char name[] = "korvanta-tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own globals may be gone by the time statics are.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
