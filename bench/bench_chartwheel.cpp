// One chart wheel at a time: two superposed charts with every ring shown,
// Western and Hindu aspects within and between the charts, 300 fixed stars,
// drawn antialiased into a 1000 x 1000 image. Target: under 10 ms a wheel.
// Beside it: the same with the aspects to the house cusps as well (several
// hundred more lines), the figures alone (no painting) and the painting alone.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

#include "bench/qt_main.h"
#include "data/aspects.h"
#include "data/options.h"
#include "data/stars.h"
#include "display/chartwheel.h"
#include "display/tests/wheeltestsupport.h"
#include "engine/hinduaspects.h"

namespace {

CarteduCiel fullChart(long double shift) {
  CarteduCiel c = wheeltest::handChart(17 + shift);
  for (int b = 0; b < 18; ++b) wheeltest::place(c, b, 23.7L * b + shift, b % 5 == 2);
  return c;
}

struct Superposed {
  std::unique_ptr<Options> options = makeDefaultOptions(0);
  std::unique_ptr<MemTabAspects> aspects{makeDefaultAspects()};
  std::unique_ptr<HinduAspectList> hindu = defaultHinduAspects();
  std::unique_ptr<mylist_star> stars = wheeltest::syntheticStars(300);
  CarteduCiel inside = fullChart(0), outside = fullChart(41);
  std::unique_ptr<display::MemTabObjetEcran> hovers;
  display::WheelRequest q;

  Superposed() {
    options->smoothingMode = 4;
    q.right = 1000;
    q.bottom = 1000;
    q.insideChart = &inside;
    q.outsideChart = &outside;
    q.options = options.get();
    q.stars = stars.get();
    q.aspects = aspects.get();
    q.hinduAspects = hindu.get();
    q.settings = display::displaySettingsFromOptions(options.get());
    q.settings.occidentalAspectMode = 29;
    q.settings.hinduAspectMode = 29;
    q.settings.aspectsOnHouses = 0;
    q.hoverList = &hovers;
  }
};

void BM_SuperposedWheel(benchmark::State& state) {
  Superposed w;
  w.q.settings.aspectsOnHouses = static_cast<uint8_t>(state.range(0));
  QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    display::drawChartWheel(painter, w.q);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_SuperposedWheel)->ArgName("aspectsOnHouses")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SuperposedWheelFigures(benchmark::State& state) {
  Superposed w;
  for (auto _ : state) benchmark::DoNotOptimize(display::buildChartWheel(w.q));
}
BENCHMARK(BM_SuperposedWheelFigures)->Unit(benchmark::kMillisecond);

void BM_SuperposedWheelPaintingOnly(benchmark::State& state) {
  Superposed w;
  const display::WheelScene scene = display::buildChartWheel(w.q);
  QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    display::paintWheelScene(painter, scene);
  }
}
BENCHMARK(BM_SuperposedWheelPaintingOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runDrawingBenchmarks<QGuiApplication>(argc, argv); }
