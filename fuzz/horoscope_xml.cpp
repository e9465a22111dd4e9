// Fuzz target: a horoscope file. What opens is listed, drawn as a wheel
// (alone and with the Paris chart inside), and saved and reopened: a file
// that opened must read back after saving, with the same text.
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
  std::unique_ptr<mylist_star> stars;
  fuzzworld::listChart(*chart, options, hindu, stars);
  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
  fuzzworld::drawWheel(chart.get(), nullptr, options.get(), nullptr, aspects.get(), hindu.get());
  fuzzworld::drawWheel(chart.get(), &fuzzworld::parisChart(), options.get(), nullptr, aspects.get(), hindu.get());
  fuzzworld::listDirections(*chart, *aspects);
  fuzzworld::drawAshtakavarga(*chart, options);
  return 0;
}
