// Fuzz target: a horoscope file. What opens is saved and reopened (a file
// that opened must read back after saving, with the same text), then shown
// in one view chosen from the input (fuzzworld::viewOf): listed (in RTF or
// HTML), drawn as a wheel (alone or with the Paris chart inside; see
// fuzzworld::variantOf), searched for primary directions, or its
// ashtakavarga periods drawn.
#include <memory>
#include <string>

#include "documents/horoscopefile.h"
#include "documents/horoscopexml.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  const std::string path = fuzzworld::writePrivateFile("fuzz.xml", data, size);
  auto chart = std::make_unique<CarteduCiel>();
  if (!loadHoroscopeFile(path.c_str(), chart.get(), nullptr, false)) return 0;

  const mystring saved = horoscopeToXml(*chart);
  auto again = std::make_unique<CarteduCiel>();
  std::string error;
  if (!ReadXml(again.get(), saved, &error)) fuzzworld::fail(("a file that opened is refused once saved: " + error).c_str());
  if (std::string(horoscopeToXml(*again).getTextOrEmpty()) != saved.getTextOrEmpty()) fuzzworld::fail("a saved file reads back different");

  std::unique_ptr<Options> options = fuzzworld::testOptions();
  std::unique_ptr<HinduAspectList> hindu = defaultHinduAspects();
  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
  switch (fuzzworld::viewOf(data, size, 4)) {
    case 0: {
      std::unique_ptr<mylist_star> stars;
      fuzzworld::listChart(*chart, options, hindu, stars, fuzzworld::listingFormatFor(data, size));
      break;
    }
    case 1: {
      const bool withParis = (fuzzworld::variantOf(data, size) & 2) != 0;
      fuzzworld::drawWheel(chart.get(), withParis ? &fuzzworld::parisChart() : nullptr, options.get(), nullptr,
                           aspects.get(), hindu.get());
      break;
    }
    case 2:
      fuzzworld::listDirections(*chart, *aspects);
      break;
    default:
      fuzzworld::drawAshtakavarga(*chart, options);
  }
  return 0;
}
