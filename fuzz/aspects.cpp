// Fuzz target: the aspects file of the private directory, then, for a list
// not shown before, what the program does with its aspects: the wheel's
// aspect lines and the search of the primary directions with its listing.
#include <memory>
#include <string>

#include "data/aspects.h"
#include "fuzz/fuzzworld.h"

namespace {

// Every field of every aspect, byte for byte: two lists with the same key
// draw and search alike.
std::string keyOf(const MemTabAspects& list) {
  std::string key;
  for (uint32_t i = 0; i < list.getCount(); ++i) {
    const Aspect& a = *list.at(i);
    fuzzworld::addToKey(key, a.draw);
    key.append(a.name, sizeof a.name);
    fuzzworld::addToKey(key, a.angle);
    fuzzworld::addToKey(key, a.orb);
    fuzzworld::addToKey(key, a.colour);
    fuzzworld::addToKey(key, a.penWidth);
    fuzzworld::addToKey(key, a.penStyle);
  }
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  fuzzworld::writePrivateFile(kAspectsFileName, data, size);
  std::unique_ptr<MemTabAspects> aspects(loadAspectsFrom(fuzzworld::privateDirectory().c_str()));
  fuzzworld::removeKeptCopies();
  if (!aspects || !fuzzworld::firstShowing(keyOf(*aspects))) return 0;
  std::unique_ptr<Options> options = fuzzworld::testOptions();
  const CarteduCiel& chart = fuzzworld::parisChart();
  fuzzworld::drawWheel(&chart, &chart, options.get(), nullptr, aspects.get(), nullptr,
                       fuzzworld::WheelParts::lists);
  fuzzworld::listDirections(chart, *aspects);
  return 0;
}
