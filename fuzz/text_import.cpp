// Fuzz target: the text import of chart lines (separator ";"), with the
// build's countries folder for the lines that name only a place. Every file
// it writes lies directly in the target folder and opens as a horoscope
// file; for one input in four (chosen from its bytes, see fuzzworld::viewOf)
// the first chart it makes is listed too (in RTF or HTML, see
// fuzzworld::variantOf): the listing of charts read from files is the
// horoscope_xml target's work, here it only shows that an imported chart
// lists.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "documents/horoscopefile.h"
#include "documents/textimport.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  const std::string folder = fuzzworld::freshScratchFolder();
  const std::string target = folder + "/charts";
  std::filesystem::create_directory(target);
  const std::string source = folder + "/import.txt";
  fuzzworld::writeFile(source, std::string_view(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<Options> options = fuzzworld::testOptions();
  std::snprintf(options->countriesDirectory, sizeof options->countriesDirectory, "%s", KORVANTA_BIN_DIR "/countries");
  Options* holder = options.get();
  importHoroscopesFromText(source, target, folder + "/import.log", ";", nullptr, &holder, false);

  bool listed = fuzzworld::viewOf(data, size, 4) != 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::filesystem::path& p = entry.path();
    if (p == source || p == folder + "/import.log" || p == target) continue;
    if (p.parent_path() != target) fuzzworld::fail("the import wrote outside its target folder");
    auto chart = std::make_unique<CarteduCiel>();
    if (!loadHoroscopeFile(p.c_str(), chart.get(), nullptr, false))
      fuzzworld::fail("a horoscope file written by the import does not open");
    if (listed) continue;
    // One listing an input: the charts of one import are made alike.
    std::unique_ptr<HinduAspectList> hindu;
    std::unique_ptr<mylist_star> stars;
    fuzzworld::listChart(*chart, options, hindu, stars, fuzzworld::listingFormatFor(data, size));
    listed = true;
  }
  return 0;
}
