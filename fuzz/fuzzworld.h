// The world every fuzz target runs in: a private directory of its own in a
// temporary folder (named in the per-user settings), the program folder of
// the build (for the ephemeris libraries and the place files), boxes
// answered at once without being kept, and the things a reader's result is
// handed to: a chart of Paris computed with the low-accuracy library, the
// default options, the listings and the drawings' layouts.
//
// A target calls fuzzworld::setUp() first in each run (cheap after the first
// call). A fault that the sanitizers cannot see (a hang-free but wrong
// result the program relies on) is reported with fuzzworld::fail(), which
// aborts so that both libFuzzer and the replay driver count it as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/aspects.h"
#include "data/options.h"
#include "data/stars.h"
#include "engine/carteduciel.h"
#include "engine/hinduaspects.h"

namespace fuzzworld {

// Prepares the world once; afterwards only forgets the boxes shown.
void setUp();

// The private directory, ending without '/'.
const std::string& privateDirectory();
// A scratch folder emptied by each call (inside the temporary folder).
std::string freshScratchFolder();

// Writes the bytes to a file of the private directory (replaced whole) and
// returns its path.
std::string writePrivateFile(const char* name, const uint8_t* data, size_t size);
// Writes the bytes to a path (replaced whole); false when it cannot.
bool writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);

// Default options of a fixed moment with the low-accuracy library.
std::unique_ptr<Options> testOptions();
// The Paris chart of 1987-06-21 07:45 UT, computed once with those options.
const CarteduCiel& parisChart();

// What the program does with a chart: the listing (RTF table and HTML), and the
// wheel's figures (with the given lists; any may be null).
void listChart(const CarteduCiel& chart, const std::unique_ptr<Options>& options,
               const std::unique_ptr<HinduAspectList>& hinduAspects,
               const std::unique_ptr<mylist_star>& stars);
void drawWheel(const CarteduCiel* outside, const CarteduCiel* inside, const Options* options,
               mylist_star* stars, const MemTabAspects* aspects, const HinduAspectList* hinduAspects);
// The primary directions of the chart's ten planets for every aspect of the
// list (the first twelve), ages 0 to 100, and their listing.
void listDirections(const CarteduCiel& chart, const MemTabAspects& aspects);
// The ashtakavarga periods of the chart around its birth and the next 30
// years with the options' settings, their listing and their picture's layout.
void drawAshtakavarga(const CarteduCiel& chart, const std::unique_ptr<Options>& options);

// Reports a finding and aborts.
[[noreturn]] void fail(const char* what);

}  // namespace fuzzworld
