// Fuzz target: the options record of the private directory. The input is
// the record (cut or padded with zeros to its stored size, so that the
// mutations reach its fields rather than the wrong-size path). What the
// program then does with it: a chart computed with its astrology settings,
// then one view of it chosen from the input (fuzzworld::viewOf): the listing
// in its fonts and colours (in RTF or HTML), the wheel with its drawing
// settings (alone or with the Paris chart inside; see fuzzworld::variantOf),
// or the ashtakavarga periods with their picture.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "data/options.h"
#include "foundation/mydatehour.h"
#include "foundation/optschutes.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  std::vector<uint8_t> record(Options::kStoredSize, 0);
  std::copy_n(data, std::min(size, record.size()), record.begin());
  fuzzworld::writePrivateFile(kOptionsFileName, record.data(), record.size());
  std::unique_ptr<Options> options = loadOptions(nullptr, false);
  if (!options) return 0;

  // Computed with the low-accuracy library whatever the record asks: the
  // fuzz build holds only that one. The chart depends on the record only
  // through what the computation is given, as loaded: the zodiac's origin
  // date, the house system and the fall points. Most mutations of an input
  // leave them alone, so the charts computed are kept by their stored forms
  // (64 at most: one made, one dropped, so that the fuzzer's leak check,
  // which looks for an input that allocates more than it frees, is not set
  // off) and taken again: a kept chart is the one the input computes alone.
  static std::map<std::vector<uint8_t>, std::unique_ptr<CarteduCiel>> computed;
  std::vector<uint8_t> key(kDateHourStoredSize + 1 + kOptsChutesStoredSize);
  encodeDateHour(key.data(), 0, options->astro.zeroDate);
  key[kDateHourStoredSize] = options->astro.houseSystem;
  encodeOptsChutes(key.data(), kDateHourStoredSize + 1, options->chutes);
  if (computed.size() >= 64 && computed.count(key) == 0) computed.erase(computed.begin());
  std::unique_ptr<CarteduCiel>& kept = computed[key];
  if (!kept) {
    kept = std::make_unique<CarteduCiel>(fuzzworld::parisChart());
    const signed char houses = static_cast<signed char>(options->astro.houseSystem);
    (void)CarteduCiel::Compute(kept.get(), 0, &options->astro.zeroDate, &houses, 1, "", options->chutes);
  }
  CarteduCiel chart = *kept;

  std::unique_ptr<HinduAspectList> hindu = defaultHinduAspects();
  switch (fuzzworld::viewOf(data, size, 3)) {
    case 0: {
      std::unique_ptr<mylist_star> stars;
      fuzzworld::listChart(chart, options, hindu, stars, fuzzworld::listingFormatFor(data, size));
      break;
    }
    case 1: {
      std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
      const bool withParis = (fuzzworld::variantOf(data, size) & 2) != 0;
      fuzzworld::drawWheel(&chart, withParis ? &fuzzworld::parisChart() : nullptr, options.get(), nullptr,
                           aspects.get(), hindu.get());
      break;
    }
    default:
      fuzzworld::drawAshtakavarga(fuzzworld::parisChart(), options);
  }
  return 0;
}
