// Fuzz target: a stars file, then the chart listing's star table and the
// wheel's star ring, which compute every star's position for the chart.
#include <memory>
#include <string>

#include "data/stars.h"
#include "foundation/mystring.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  const std::string path = fuzzworld::writePrivateFile("fuzz.skvt", data, size);
  std::unique_ptr<mylist_star> stars(loadStarsFile(path.c_str()));
  if (!stars) return 0;
  for (uint32_t i = 0; i < stars->getCount(); ++i) {
    mystring description;
    stars->at(i)->Describe(description, " ");
  }
  std::unique_ptr<Options> options = fuzzworld::testOptions();
  options->showStars = 1;
  const CarteduCiel& chart = fuzzworld::parisChart();
  fuzzworld::listChartLists(chart, options, nullptr, stars.get());
  fuzzworld::drawWheel(&chart, nullptr, options.get(), stars.get(), nullptr, nullptr,
                       fuzzworld::WheelParts::lists);
  return 0;
}
