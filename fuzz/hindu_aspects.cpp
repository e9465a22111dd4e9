// Fuzz target: "hindus_aspects.ini" of the private directory, read and
// checked as at start-up, then, for a list not shown before, the chart
// listing's Vedic tables (with the aspect-quality table) and the wheel's
// Hindu aspect lines.
// Blank and comment lines make no record: a file never holds more records
// than the lines its reader takes for records (hinduAspectRecordLines),
// unless it is replaced by the built-in list.
#include <memory>
#include <string>
#include <string_view>

#include "engine/hinduaspects.h"
#include "fuzz/fuzzworld.h"

namespace {

// Every field of every record, byte for byte: two lists with the same key
// list and draw alike.
std::string keyOf(const HinduAspectList& list) {
  std::string key;
  for (uint32_t i = 0; i < list.getCount(); ++i) {
    const aspect_hindou& r = *list.at(i);
    fuzzworld::addToKey(key, r.planet);
    for (int d = 0; d < aspect_hindou::kDistanceCount; ++d) {
      fuzzworld::addToKey(key, r.aspected[d]);
      for (const aspect_hindou::Pen& pen : r.pens[d]) {
        fuzzworld::addToKey(key, pen.color);
        fuzzworld::addToKey(key, pen.alpha);
        fuzzworld::addToKey(key, pen.size);
        fuzzworld::addToKey(key, pen.dashStyle);
      }
    }
  }
  return key;
}

// The built-in list, which the program may take in place of a file.
bool isDefaultList(const HinduAspectList& list) {
  const std::unique_ptr<HinduAspectList> defaults = defaultHinduAspects();
  if (!defaults || defaults->getCount() != list.getCount()) return false;
  for (uint32_t i = 0; i < list.getCount(); ++i)
    if (std::string(formatHinduAspectLine(*list.at(i)).getTextOrEmpty()) !=
        formatHinduAspectLine(*defaults->at(i)).getTextOrEmpty())
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  fuzzworld::writePrivateFile("hindus_aspects.ini", data, size);
  std::unique_ptr<HinduAspectList> hindu = loadHinduAspects();
  // The copies kept of earlier damaged inputs go: each kept copy is one more
  // name the next set-aside tries and one more file it reads.
  fuzzworld::removeKeptCopies();
  if (!hindu) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && hindu->getCount() > hinduAspectRecordLines(text) && !isDefaultList(*hindu))
    fuzzworld::fail("blank or comment lines of hindus_aspects.ini became records");

  if (!fuzzworld::firstShowing(keyOf(*hindu))) return 0;
  std::unique_ptr<Options> options = fuzzworld::testOptions();
  const CarteduCiel& chart = fuzzworld::parisChart();
  fuzzworld::listChartLists(chart, options, hindu.get(), nullptr);
  fuzzworld::drawWheel(&chart, &chart, options.get(), nullptr, nullptr, hindu.get(),
                       fuzzworld::WheelParts::lists);
  return 0;
}
