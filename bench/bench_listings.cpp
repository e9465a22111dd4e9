// The cost of the text listings: the whole listing of a computed chart (RTF
// and HTML, with a small star list), and the conversion of a 1 MB plain text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "display/listings/listings.h"
#include "engine/ephemerisbinding.h"
#include "platform/desktop.h"
#include "platform/programdir.h"

namespace {

void BM_ChartListing(benchmark::State& state) {
  const auto format = static_cast<TextFormat>(state.range(0));
  resetDesktopLook();
  const std::unique_ptr<Options> options = makeDefaultOptions(946728000);
  setProgramDirectory(KORVANTA_BIN_DIR);
  auto chart = std::make_unique<CarteduCiel>();
  chart->birthdatehourut.setFields(1999, 8, 1, 10, 0, 0, false);
  chart->birthdatehourlocale.setFields(1999, 8, 1, 12, 0, 0, false);
  chart->birthplace.longitude = 2.3372L / 15;
  chart->birthplace.latitude = 48.8567L;
  const signed char placidus = PLACIDUS;
  if (!CarteduCiel::Compute(chart.get(), 0, &options->astro.zeroDate, &placidus, EPHEMERIS_MEDIUM, nullptr,
                            options->chutes)) {
    state.SkipWithError("medium-accuracy library not built or not loadable");
    return;
  }
  const std::unique_ptr<HinduAspectList> hinduAspects = defaultHinduAspects();
  auto stars = std::make_unique<mylist_star>();
  for (int i = 0; i < 20; ++i) {
    star s;
    s.rightAscension.setHours(i);
    s.declination.setDegrees(3.0L * i - 30);
    s.properMotionRightAscension.setHours(0);
    s.properMotionDeclination.setDegrees(0);
    s.referenceDate.setJDET(2451545.0L + i);  // a new date for each star: no cached position
    stars->append(s);
  }
  const FixedTextMeasure measure(96, 12);
  std::unique_ptr<TMemFTxt> text;
  for (auto _ : state) {
    const bool ok = writeChartListing(chart.get(), &options, &hinduAspects, &stars, &text, measure, format);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text->GetLength());
  unloadEphemerisLibrary();
  setProgramDirectory("");
}

void BM_InterpretationText(benchmark::State& state) {
  const auto format = static_cast<TextFormat>(state.range(0));
  std::string plain;
  while (plain.size() < (1u << 20)) plain += "The {Moon} in the \\seventh house: <b>partners</b> & friends.\r\n";
  const FixedTextMeasure measure(96, 12);
  const std::unique_ptr<Options> none;
  for (auto _ : state) {
    state.PauseTiming();
    auto text = std::make_unique<TMemFTxt>(static_cast<int>(plain.size()) + 1, 1000);
    text->AppendBytes(plain.data(), static_cast<unsigned>(plain.size()));
    state.ResumeTiming();
    const bool ok = formatInterpretationText(&text, measure, &none, format);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}

}  // namespace

BENCHMARK(BM_ChartListing)->ArgName("format")->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterpretationText)->ArgName("format")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
