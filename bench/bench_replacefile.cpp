// Saving one file 2,000 times beside 20,000 other files and beside none.
// Target: the full folder within 3 times the empty one (a save reads its
// folder once per process, never at each write).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/temporaries.h"

namespace fs = std::filesystem;

static void BM_TwoThousandSavesBeside(benchmark::State& state) {
  char pattern[] = "/tmp/korvanta-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  const int others = static_cast<int>(state.range(0));
  for (int i = 0; i < others; ++i) std::ofstream(dir / ("chart" + std::to_string(i) + ".xml")) << "x";
  const std::string file = (dir / "now.xml").string();
  const std::string contents(2048, 'c');
  for (auto _ : state) {
    // Each round as a new start: the folder is swept once more.
    forgetSweptFoldersForTesting();
    for (int i = 0; i < 2000; ++i)
      if (!replaceFileContents(file, contents.data(), contents.size())) state.SkipWithError("a save failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_TwoThousandSavesBeside)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
