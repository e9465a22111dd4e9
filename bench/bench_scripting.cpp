// The cost of the script commands: one script on a computed chart asking,
// for the 18 bodies, every position, sign, house and lord command in both
// zodiacs, the cusps and lords of the 12 houses, and every Hindu aspect
// (HAspectedBy and HFriendShip for the 18 x 18 pairs in rasi and navamsa,
// HQualityOfAspect with reference 18). Reported per script and per command
// (first-cut target: at most 2 us a command). The run's setup, which reads
// the options, stars, interpretation list and Hindu aspects, is timed on its
// own. Everything lives in a temporary private directory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/options.h"
#include "engine/ephemerisbinding.h"
#include "platform/programdir.h"
#include "platform/registry.h"
#include "scripting/context.h"
#include "scripting/interpreters.h"
#include "scripting/tclbinding.h"

namespace {

namespace fs = std::filesystem;

// A private directory with the options file, started Tcl and a run whose
// current horoscope is computed; undone at the end.
class ScriptBench {
 public:
  ScriptBench() {
    char pattern[] = "/tmp/korvanta-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    fs::create_directories(folder_ / "private");
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    registry::writeValue("2.4.4", "PATH", (folder_ / "private").string());
    setProgramDirectory(KORVANTA_BIN_DIR);
    options_ = loadOptions(nullptr, false);
    if (!options_) return;
    options_->ephemerisAccuracy = EPHEMERIS_LOW;
    options_->astro.houseSystem = 4;
    saveOptions(options_.get());
    if (startTclTk(&interp_, &options_) || !interp_) return;
    errors_ = std::make_unique<TMemFTxt>(1000, 500);
    output_ = std::make_unique<TMemFTxt>(18000, 2000);
    if (!setupScriptContext(nullptr, &errors_, &output_)) return;
    ready_ = eval(
                 "ComputeHoroscope -datehourUT 1999-08-01 10:00:00 -place_longitude {2d20'14\" E} "
                 "-place_latitude {48d51'24\" N} -name Durand") == TCL_OK;
  }
  ~ScriptBench() {
    teardownScriptContext();
    stopTclTk(&interp_);
    unloadEphemerisLibrary();
    setProgramDirectory("");
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    unsetenv("XDG_CONFIG_HOME");
  }
  bool ready() const { return ready_; }
  int eval(const std::string& code) {
    Tcl_Obj* script = tcl::Tcl_NewStringObj(code.data(), static_cast<int>(code.size()));
    takeTclObject(script);
    const int status = tcl::Tcl_EvalObjEx(interp_, script, TCL_EVAL_GLOBAL);
    releaseTclObject(script);
    return status;
  }
  Tcl_Interp* interp() const { return interp_; }
  TextSlot errors_, output_;

 private:
  fs::path folder_;
  std::unique_ptr<Options> options_;
  Tcl_Interp* interp_ = nullptr;
  bool ready_ = false;
};

// The commands of the script, each one that succeeds on the chart.
std::vector<std::string> scriptCommands(ScriptBench& bench) {
  std::vector<std::string> candidates;
  for (int b = 0; b < 18; ++b) {
    const std::string n = std::to_string(b);
    for (const char* c : {"FixLongOfPlanet ", "MovLongOfPlanet ", "FixSignOccupiedByPlanet ", "MovSignOccupiedByPlanet "})
      candidates.push_back(c + n);
    for (const char* z : {" -mov", " -fix"}) {
      candidates.push_back("LongOfPlanet " + n + z);
      candidates.push_back("LatOfPlanet " + n + z);
      candidates.push_back("SignOfPlanet " + n + z + " -rasi");
      candidates.push_back("LordOfPlanet " + n + z + " -rasi");
    }
    candidates.push_back("SignOfPlanet " + n + " -fix -nav");
    candidates.push_back("LordOfPlanet " + n + " -fix -nav");
    if (b == 7 || b == 8) continue;  // the ascendant and the midheaven have no house
    candidates.push_back("HouseOccupiedByPlanet " + n);
    candidates.push_back("HouseOccupiedByPlanet2 -center " + n);
    candidates.push_back("HouseOfPlanet " + n + " -rasi -shsd");
    candidates.push_back("HouseOfPlanet " + n + " -nav -shod");
  }
  for (int h = 1; h <= 12; ++h) {
    const std::string n = std::to_string(h);
    for (const char* c : {"FixLongOfHouse ", "FixLongOfHouse2 ", "MovLongOfHouse ", "FixLordOfHouse ", "FixLordOfHouse2 ",
                          "MovLordOfHouse ", "MovLordOfHouse2 "})
      candidates.push_back(c + n);
    for (const char* z : {" -mov", " -fix"}) {
      candidates.push_back("LongOfHouse " + n + z + " -shsd -rasi");
      candidates.push_back("SignOfHouse " + n + z + " -shsd -rasi");
      candidates.push_back("LordOfHouse " + n + z + " -shod -rasi");
    }
    candidates.push_back("SignOfHouse " + n + " -fix -shsd -nav");
    candidates.push_back("LordOfHouse " + n + " -fix -shsd -nav");
  }
  for (int a = 0; a < 18; ++a)
    for (int b = 0; b < 18; ++b) {
      const std::string pair = std::to_string(a) + " " + std::to_string(b);
      for (const char* c : {" -rasi", " -nav"}) {
        candidates.push_back("HAspectedBy " + pair + c);
        candidates.push_back("HFriendShip " + pair + c);
      }
      candidates.push_back("HQualityOfAspect " + pair + " 18");
    }
  std::vector<std::string> kept;
  for (const std::string& c : candidates)
    if (bench.eval(c) == TCL_OK) kept.push_back(c);
  return kept;
}

void BM_ChartCommandsScript(benchmark::State& state) {
  ScriptBench bench;
  if (!bench.ready()) {
    state.SkipWithError("Tcl or the low-accuracy ephemeris library is not available");
    return;
  }
  const std::vector<std::string> commands = scriptCommands(bench);
  std::string code;
  for (const std::string& c : commands) code += c + "\n";
  Tcl_Obj* script = tcl::Tcl_NewStringObj(code.data(), static_cast<int>(code.size()));
  takeTclObject(script);
  for (auto _ : state) {
    const int status = tcl::Tcl_EvalObjEx(bench.interp(), script, TCL_EVAL_GLOBAL);
    if (status != TCL_OK) {
      state.SkipWithError("the script failed");
      break;
    }
  }
  releaseTclObject(script);
  state.counters["commands"] = static_cast<double>(commands.size());
  state.counters["per_command"] =
      benchmark::Counter(static_cast<double>(commands.size()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChartCommandsScript)->Unit(benchmark::kMicrosecond);

void BM_RunSetup(benchmark::State& state) {
  ScriptBench bench;
  if (!bench.ready()) {
    state.SkipWithError("Tcl or the low-accuracy ephemeris library is not available");
    return;
  }
  teardownScriptContext();
  for (auto _ : state) {
    const bool ok = setupScriptContext(nullptr, &bench.errors_, &bench.output_);
    benchmark::DoNotOptimize(ok);
    teardownScriptContext();
  }
}
BENCHMARK(BM_RunSetup)->Unit(benchmark::kMicrosecond);

}  // namespace
