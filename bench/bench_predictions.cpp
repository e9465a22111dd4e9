// The prediction commands on the Paris chart (1987-06-21 07:45 UT), computed
// with the medium-accuracy library:
// - the solar return's OK: the search of the return, its whole chart and the
//   first picture of the wheel that shows it around the natal chart; target
//   under 250 ms;
// - the primary directions of every body for ages 0 to 120 and their listing
//   window ready to show; target under 50 ms (the control lays out the rest
//   of a long listing while idle: measured whole too);
// - one step of the ashtakavarga drawing with its 1000 x 600 picture (what a
//   held arrow key repeats); target under 20 ms.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

#include "bench/qt_main.h"
#include "data/aspects.h"
#include "documents/displayedchart.h"
#include "display/ashtakawindow.h"
#include "display/balloon.h"
#include "display/chartwheel.h"
#include "display/chartwindow.h"
#include "display/chartwindowdialogs.h"
#include "display/tests/parischart.h"
#include "display/textwindowdirections.h"
#include "engine/ephemerisbinding.h"
#include "platform/programdir.h"
#include "shell/predictionforms.h"

namespace {

struct World {
  std::unique_ptr<Options> options = paristest::mediumOptions();
  std::unique_ptr<MemTabAspects> aspects{makeDefaultAspects()};
  std::unique_ptr<mylist_star> stars;
  std::unique_ptr<HinduAspectList> hindu;
  CarteduCiel paris;
  bool ready = false;

  World() {
    setProgramDirectory(KORVANTA_BIN_DIR);
    options->tooltips = 1;
    ready = paristest::computeParisChart(paris, *options);
  }
};

void BM_SolarReturnOk(benchmark::State& state) {
  World w;
  if (!w.ready) return state.SkipWithError("no chart");
  OpenChartsHolder open;
  createOpenCharts(&open);
  display::TextWindowContext context;
  context.openCharts = &open;
  context.options = &w.options;
  context.aspects = &w.aspects;
  context.stars = &w.stars;
  context.hinduAspects = &w.hindu;
  std::unique_ptr<display::TWAstroCarte> wheel;
  for (auto _ : state) {
    state.PauseTiming();
    wheel.reset();
    createOpenCharts(&open);
    auto natal = std::make_unique<EnrCarteDuCielAffiche>();
    natal->chart = w.paris;
    natal->modified = 0;
    shell::SolarReturnForm form(
        &w.options, &open, &natal, nullptr, [] {
          mydatehour d;
          d.setFields(2026, 3, 1, 0, 0, 0, false);
          return d;
        },
        [&](EnrCarteDuCielAffiche* inside, EnrCarteDuCielAffiche* outside) {
          wheel = std::make_unique<display::TWAstroCarte>(nullptr, QString(), context, inside, outside);
          wheel->resize(900, 700);
          wheel->SetSuperposeDefaults(false);
          benchmark::DoNotOptimize(wheel->grab());  // the first picture
          return true;
        });
    form.setUp();
    form.city = "Paris";
    form.longitude = shell::longitudeText(paristest::kParisLongitudeHours);
    form.latitude = shell::latitudeText(paristest::kParisLatitude);
    std::optional<shell::InputError> error;
    state.ResumeTiming();
    if (!form.ok(error)) return state.SkipWithError("no return");
  }
  wheel.reset();
  destroyOpenCharts(&open);
}
BENCHMARK(BM_SolarReturnOk)->Unit(benchmark::kMillisecond);

// The directions and their listing window, ready to show; with wholeLayout,
// the whole listing laid out at once too, as when the user drags the scroll
// bar to the end before the control has laid it out while idle.
void directionsAndListing(benchmark::State& state, bool wholeLayout) {
  World w;
  if (!w.ready) return state.SkipWithError("no chart");
  shell::PrimaryDirectionsForm form(&w.paris, w.aspects.get());
  form.setUp();
  size_t count = 0;
  for (auto _ : state) {
    std::unique_ptr<MemTabEnrDirection> list;
    std::string title;
    std::optional<shell::InputError> error;
    if (!form.ok(list, title, error)) return state.SkipWithError("no directions");
    display::TWDirectionsTexte window(nullptr, QString(), w.aspects.get(), list.get(), title.c_str(), &w.options);
    window.resize(800, 600);
    window.SetupWindow();
    if (wholeLayout) {
      QTextDocument* doc = window.document();
      benchmark::DoNotOptimize(doc->documentLayout()->blockBoundingRect(doc->lastBlock()));
    }
    count = list->getCount();
  }
  state.counters["directions"] = static_cast<double>(count);
}

void BM_PrimaryDirectionsAndListing(benchmark::State& state) { directionsAndListing(state, false); }
BENCHMARK(BM_PrimaryDirectionsAndListing)->Unit(benchmark::kMillisecond);

void BM_PrimaryDirectionsAndListingLaidOutWhole(benchmark::State& state) { directionsAndListing(state, true); }
BENCHMARK(BM_PrimaryDirectionsAndListingLaidOutWhole)->Unit(benchmark::kMillisecond);

void BM_PrimaryDirectionsSearchOnly(benchmark::State& state) {
  World w;
  if (!w.ready) return state.SkipWithError("no chart");
  shell::PrimaryDirectionsForm form(&w.paris, w.aspects.get());
  form.setUp();
  for (auto _ : state) {
    std::unique_ptr<MemTabEnrDirection> list;
    std::string title;
    std::optional<shell::InputError> error;
    benchmark::DoNotOptimize(form.ok(list, title, error));
  }
}
BENCHMARK(BM_PrimaryDirectionsSearchOnly)->Unit(benchmark::kMillisecond);

void BM_AshtakaStepWithPicture(benchmark::State& state) {
  World w;
  if (!w.ready) return state.SkipWithError("no chart");
  mydatehour start;
  start.setFields(2026, 1, 1, 0, 0, 0, false);
  display::TWDessinAshtaka window(nullptr, &w.options, start, &w.paris);
  display::TWDessinAshtaka::setFrameRefresh([](QWidget*, uint32_t, uint32_t) {});
  window.SetupWindow();
  window.resize(1000, 600);
  bool forward = true;
  for (auto _ : state) {
    window.command(forward ? display::CM_ASHTAKA_FORWARD : display::CM_ASHTAKA_BACK);
    forward = !forward;
    benchmark::DoNotOptimize(window.grab());  // the new picture, drawn and copied
  }
  state.counters["pictures"] = window.pictureDrawings();
}
BENCHMARK(BM_AshtakaStepWithPicture)->Unit(benchmark::kMillisecond);

void BM_AshtakaTransitsOfAYear(benchmark::State& state) {
  World w;
  if (!w.ready) return state.SkipWithError("no chart");
  std::unique_ptr<MemTabEnrAshtaka> list;
  double jd = static_cast<double>(w.paris.birthjdut) + 14000;
  for (auto _ : state) benchmark::DoNotOptimize(computeAshtakaTransits(list, jd += 1, &w.paris, w.options->astaka));
}
BENCHMARK(BM_AshtakaTransitsOfAYear)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runDrawingBenchmarks<QApplication>(argc, argv); }
