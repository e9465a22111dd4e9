// Fuzz target: the aspects file of the private directory, then what the
// program does with its aspects: the wheel's aspect lines and the search of
// the primary directions with its listing.
#include <memory>

#include "data/aspects.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  fuzzworld::writePrivateFile(kAspectsFileName, data, size);
  std::unique_ptr<MemTabAspects> aspects(loadAspectsFrom(fuzzworld::privateDirectory().c_str()));
  fuzzworld::removeKeptCopies();
  if (!aspects) return 0;
  std::unique_ptr<Options> options = fuzzworld::testOptions();
  const CarteduCiel& chart = fuzzworld::parisChart();
  fuzzworld::drawWheel(&chart, &chart, options.get(), nullptr, aspects.get(), nullptr,
                       fuzzworld::WheelParts::lists);
  fuzzworld::listDirections(chart, *aspects);
  return 0;
}
