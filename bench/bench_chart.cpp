// The cost of computing one complete chart with each ephemeris library.
#include <benchmark/benchmark.h>

#include "engine/carteduciel.h"
#include "engine/ephemerisbinding.h"
#include "foundation/optschutes.h"
#include "platform/programdir.h"

namespace {

// Computes the chart of a birth over and over with one library.
void computeChart(benchmark::State& state, signed char accuracy, const mydatehour& birth, long double longitudeHours,
                  long double latitude) {
  const char* binaryPath =
      accuracy == EPHEMERIS_HIGH ? KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405" : nullptr;
  setProgramDirectory(KORVANTA_BIN_DIR);
  if (!selectEphemeris(accuracy, binaryPath)) {
    state.SkipWithError("library not built or not loadable");
    return;
  }
  opts_chutes falls;
  falls.setDefaults();
  CarteduCiel chart;
  chart.birthdatehourut = birth;
  chart.birthplace.longitude = longitudeHours;
  chart.birthplace.latitude = latitude;
  chart.zerodate.setFields(285, 3, 20, 0, 0, 0, true);
  const signed char placidus = PLACIDUS;
  for (auto _ : state) {
    const bool ok = CarteduCiel::Compute(&chart, 0, nullptr, &placidus, accuracy, binaryPath, falls);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(chart.movablegeoplanetpositions[0].longitude);
    benchmark::DoNotOptimize(chart.sunriseset.sunset);
  }
  unloadEphemerisLibrary();
  setProgramDirectory("");
}

void BM_CompleteChart(benchmark::State& state) {
  mydatehour birth;
  birth.setFields(1987, 6, 21, 7, 45, 0, false);
  computeChart(state, static_cast<signed char>(state.range(0)), birth, 2 + 20 / 60.0L, 48.85L);
}

// A chart with the medium library at the edges of the midnight sun and the
// polar night, where the Vedic day, Gulika and Mandi search the short
// series' Sun over days and weeks: 66 N on the last day of the midnight
// sun, 87 N on its first, 89 N at the equinox and 69 39 N in the polar night;
// and the north pole hours before its yearly sunrise, where Gulika goes back
// sunrise by sunrise to a Saturday's eleven years before.
void BM_PolarChart(benchmark::State& state) {
  const struct {
    int year, month, day, hour, minute;
    long double longitudeHours, latitude;
  } births[] = {{2025, 6, 24, 14, 0, (18 + 57 / 60.0L) / 15, 66},
                {2025, 3, 26, 10, 20, -(150 + 18 / 60.0L) / 15, 87},
                {2025, 3, 20, 6, 40, (18 + 57 / 60.0L) / 15, 89},
                {2025, 12, 21, 12, 0, (18 + 57 / 60.0L) / 15, 69 + 39 / 60.0L},
                {2000, 3, 18, 12, 0, -179 / 15.0L, 90}};
  const auto& b = births[state.range(0)];
  mydatehour birth;
  birth.setFields(b.year, b.month, b.day, b.hour, b.minute, 0, false);
  computeChart(state, EPHEMERIS_MEDIUM, birth, b.longitudeHours, b.latitude);
}

}  // namespace

BENCHMARK(BM_PolarChart)->ArgName("birth")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_CompleteChart)
    ->ArgName("accuracy")
    ->Arg(EPHEMERIS_MEDIUM)
    ->Arg(EPHEMERIS_LOW)
    ->Arg(EPHEMERIS_HIGH)
    ->Unit(benchmark::kMicrosecond);
