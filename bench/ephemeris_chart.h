// The chart of the ephemeris benchmarks: the twelve bodies the main program
// asks for, at 400 dates spread over 1960-2060 (so that no cache answers from
// an earlier call), computed by a library loaded at run time as the main
// program loads it, and the same bodies from Swiss Ephemeris (the peer) doing
// the same work: geometric positions on the mean ecliptic and equinox of date
// (no light time, aberration, deflection or nutation), with speeds.
#pragma once

#include <benchmark/benchmark.h>
#include <swephexp.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ephemeris/common/ephemeris_api.h"
#include "foundation/planet_position.h"
#include "platform/dynlib.h"

namespace ephemeris_bench {

inline const double kFirstDate = 2436934.5;  // 1960-01-01, inside the DE405 file's span
inline const double kSpanDays = 36524.0;     // to 2060-01-01
inline const int kDates = 400;
inline const double kZeroDate = 2415020.5;
// What the libraries compute, asked of the peer.
inline const int32_t kSameWorkFlags = SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL | SEFLG_NONUT;
inline const char* const kChartBodies[12] = {"SUN",    "MOON",    "MERCURY", "VENUS", "MARS", "JUPITER",
                                             "SATURN", "URANUS", "NEPTUNE", "PLUTO", "RAHU", "KETHU"};

// The dates in an order that jumps across the span (a stride prime to 400).
inline double nextDate(long& step) {
  const long k = (step++ * 151) % kDates;
  return kFirstDate + 0.3 + kSpanDays * static_cast<double>(k) / kDates;
}

// One chart per iteration: _computePositions, then _getPosition of each body.
// directory and fileName go to _LoadEphemeris.
inline void chartOfLibrary(benchmark::State& state, const char* library, const char* directory,
                           const char* fileName) {
  DynamicLibrary lib((std::string(KORVANTA_BIN_DIR) + "/" + library).c_str());
  const auto load = lib.function<ephemeris_api::LoadEphemeris>("_LoadEphemeris");
  const auto release = lib.function<ephemeris_api::FreeEphemeris>("_FreeEphemeris");
  const auto compute = lib.function<ephemeris_api::ComputePositions>("_computePositions");
  const auto position = lib.function<ephemeris_api::GetPosition>("_getPosition");
  if (!load || !release || !compute || !position || !load(directory, fileName)) {
    state.SkipWithError(("cannot load " + std::string(library) + ": " + dynamicLibraryError()).c_str());
    return;
  }
  planet_position record;
  long step = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(compute(nextDate(step), kZeroDate));
    for (const char* body : kChartBodies) benchmark::DoNotOptimize(position(body, &record));
    benchmark::ClobberMemory();
  }
  release();
}

// The same bodies from Swiss Ephemeris (the nodes as one mean node), with
// the ephemeris chosen by flags.
inline void chartOfSwissEphemeris(benchmark::State& state, int32_t flags) {
  const int bodies[] = {SE_SUN,    SE_MOON,   SE_MERCURY, SE_VENUS, SE_MARS,     SE_JUPITER,
                        SE_SATURN, SE_URANUS, SE_NEPTUNE, SE_PLUTO, SE_MEAN_NODE};
  double xx[6];
  char error[AS_MAXCH];
  long step = 0;
  for (auto _ : state) {
    const double jd = nextDate(step);
    for (int body : bodies) {
      if (swe_calc(jd, body, flags | kSameWorkFlags, xx, error) < 0) {
        state.SkipWithError(error);
        return;
      }
      benchmark::DoNotOptimize(xx);
    }
    benchmark::ClobberMemory();
  }
  swe_close();
}

// Keeps the time of each benchmark while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.iterations > 0) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints time(ours) / time(peer) when both ran.
  void printRatio(const char* ours, const char* peer, const char* what) const {
    const auto a = seconds_.find(ours), b = seconds_.find(peer);
    if (a != seconds_.end() && b != seconds_.end() && b->second > 0)
      std::printf("%s: %.2f\n", what, a->second / b->second);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace ephemeris_bench
