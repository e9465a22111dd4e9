// The tools program's countries-directory rebuild over the whole public
// place tree (297 folders, 118,475 cities, 450 zone files). Target: under 10 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/msgbox.h"
#include "tools/datafiles.h"

namespace fs = std::filesystem;

static void BM_RebuildWholePlaceTree(benchmark::State& state) {
  char pattern[] = "/tmp/korvanta-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  fs::copy(std::string(KORVANTA_DATA_DIR) + "/places/countries", dir / "countries", fs::copy_options::recursive);
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter quiet(boxes);
  for (auto _ : state) {
    const RebuildResult r =
        rebuildCountriesDirectory((dir / "countries").c_str(), (dir / "rebuild.log").c_str(), nullptr);
    if (!r.walkOk || !r.directoryWritten) state.SkipWithError("the rebuild failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_RebuildWholePlaceTree)->Unit(benchmark::kMillisecond)->Iterations(3);
