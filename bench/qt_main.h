// The main of the benchmarks that draw: a Qt application of type App (it
// renders offscreen unless the environment names another platform) and the
// chart wheel's smallest size lowered so that every wheel is drawn whole.
#pragma once

#include <benchmark/benchmark.h>

#include <QSize>

#include <cstdlib>

#include "display/chartwheel.h"

template <typename App>
int runDrawingBenchmarks(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  App app(argc, argv);
  display::setWheelTooSmallThresholds(QSize(100, 100));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
