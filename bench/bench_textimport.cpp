// The text import: 10,000 lines of different people, and 10,000 lines of one
// person (whose file numbers climb to 9,999), each chart computed with the
// low-accuracy ephemeris library and written as a horoscope file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "documents/textimport.h"
#include "data/options.h"
#include "engine/ephemerisbinding.h"
#include "platform/programdir.h"

namespace {

namespace fs = std::filesystem;

void runImport(benchmark::State& state, bool onePerson) {
  setProgramDirectory(KORVANTA_BIN_DIR);
  auto options = makeDefaultOptions();
  options->ephemerisAccuracy = EPHEMERIS_LOW;
  options->binaryEphemerisPath[0] = 0;
  Options* holder = options.get();
  char pattern[] = "/tmp/korvanta-bench-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path input = root / "in.txt";
  {
    std::ofstream out(input, std::ios::binary);
    for (int i = 0; i < 10000; ++i) {
      char line[300];
      // With i = 13 and onePerson false the line starts "Person13" and both dates read 1913-02-14
      // 13:13:00, since 1900+13%120, 1+13%12, 1+13%28, 13%24 and 13%60 give 1913, 2, 14, 13 and
      // 13; with onePerson every line starts "Same0".
      std::snprintf(line, sizeof line,
                    "%s%d;First;Woman;%04d-%02d-%02d %02d:%02d:00 GD;Paris;Paris;Ile;France;"
                    "00h09'21.00\" E;48d51'00.00\" N;%04d-%02d-%02d %02d:%02d:00 GD;\r\n",
                    onePerson ? "Same" : "Person", onePerson ? 0 : i, 1900 + i % 120, 1 + i % 12, 1 + i % 28,
                    i % 24, i % 60, 1900 + i % 120, 1 + i % 12, 1 + i % 28, i % 24, i % 60);
      out << line;
    }
  }
  for (auto _ : state) {
    // Emptying and recreating the target folder is left out of the time, and each timed import
    // starts with no chart files left from the run before.
    state.PauseTiming();
    const fs::path target = root / "charts";
    fs::remove_all(target);
    fs::create_directory(target);
    state.ResumeTiming();
    if (!importHoroscopesFromText(input, target, "", ";", nullptr, &holder, false)) {
      state.SkipWithError("the import failed");
      // SkipWithError does not end the loop itself, so the break is needed.
      break;
    }
  }
  // Ten thousand input lines per iteration, so the reported rate is lines per second.
  state.SetItemsProcessed(state.iterations() * 10000);
  fs::remove_all(root);
  unloadEphemerisLibrary();
}

void BM_ImportTenThousandPeople(benchmark::State& state) { runImport(state, false); }
void BM_ImportTenThousandLinesOfOnePerson(benchmark::State& state) { runImport(state, true); }

BENCHMARK(BM_ImportTenThousandPeople)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ImportTenThousandLinesOfOnePerson)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
