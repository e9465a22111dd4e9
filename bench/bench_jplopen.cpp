// Taking a JPL DE file: its header, constants and the days of every record
// (one read per record), as the library, the accuracy dialog, the start-up
// check and the range check each do. The real files of the public data hold
// 1143 records of 32 days (1959-2060); lnxp1600p2200.405 holds about 6,900
// and a DE406 file of 6,000 years about 34,000, in proportion.
#include <benchmark/benchmark.h>

#include <string>

#include "ephemeris/exacteph/jplfile.h"

namespace {

void openFile(benchmark::State& state, const char* name) {
  const std::string path = std::string(KORVANTA_DATA_DIR) + "/jpl/" + name;
  for (auto _ : state) {
    JplFile file;
    char message[500] = {};
    if (!file.open(path.c_str(), message, sizeof message)) {
      state.SkipWithError(message);
      return;
    }
    benchmark::DoNotOptimize(file.header().lastDay);
  }
  state.counters["records"] = 1143;
}

void BM_JplOpenDe405(benchmark::State& state) { openFile(state, "lnxp1959p2060.405"); }
BENCHMARK(BM_JplOpenDe405)->Unit(benchmark::kMicrosecond);

void BM_JplOpenDe200(benchmark::State& state) { openFile(state, "lnxp1959p2060.200"); }
BENCHMARK(BM_JplOpenDe200)->Unit(benchmark::kMicrosecond);

}  // namespace
