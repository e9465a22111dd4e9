// The Vedic day around a birth (the sunrise before it, the sunset and the
// next sunrise, found by a scan of the Sun's height) and the words where the
// Sun neither rises nor sets: at a middle latitude, at the edges of the
// midnight sun and of the polar night, inside a polar night whose Vedic day
// reaches back weeks, and near the pole.
#include <benchmark/benchmark.h>

#include "engine/riseset.h"

namespace {

struct Birth {
  int year, month, day, hour, minute;
  long double longitudeDegrees, latitude;
};

const Birth kBirths[] = {
    {1987, 6, 21, 7, 45, 2 + 20 / 60.0L, 48.85L},         // Paris
    {2025, 6, 24, 14, 0, 18.95L, 66},                     // the last day of the midnight sun
    {2025, 10, 11, 22, 34, 18.95L, -82},                  // the first night after it, 82 S
    {2025, 12, 21, 12, 0, 18 + 57 / 60.0L, 69.65L},       // the polar night at Tromso
    {2025, 3, 26, 10, 20, -(150 + 18 / 60.0L), 87},       // the first day of light at 87 N
    {2025, 3, 20, 6, 40, 18.95L, 89.5L},                  // days and nights of minutes
};

void BM_VedicDay(benchmark::State& state) {
  const Birth& b = kBirths[state.range(0)];
  mydatehour moment;
  moment.setFields(b.year, b.month, b.day, b.hour, b.minute, 0, false);
  for (auto _ : state) {
    Journee day;
    signed char hour = 0;
    const bool found = day.Compute(hour, moment, b.longitudeDegrees / 15, b.latitude);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(day.sunset);
  }
}

void BM_NoSunriseOrSunset(benchmark::State& state) {
  const Birth& b = kBirths[state.range(0)];
  mydatehour moment;
  moment.setFields(b.year, b.month, b.day, b.hour, b.minute, 0, false);
  for (auto _ : state) benchmark::DoNotOptimize(noSunriseOrSunset(moment, b.longitudeDegrees / 15, b.latitude));
}

}  // namespace

BENCHMARK(BM_VedicDay)->ArgName("birth")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoSunriseOrSunset)->ArgName("birth")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
