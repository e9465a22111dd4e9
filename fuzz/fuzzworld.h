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
#include "foundation/textemit.h"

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
// Removes the copies that the loaders keep of a damaged private file
// (name.damaged, name.damaged.2, ...), so that each input starts without them.
void removeKeptCopies();
// True the first time a key (the bytes of every field of a list the reader
// gave) is seen since the memory was last emptied: a target whose showing of
// a list depends on the list alone shows each list once, and spends the other
// inputs on reading and checking. The keys are kept by their hash, at most
// 65,536 of them; a collision only spares one showing.
bool firstShowing(std::string_view key);
// Appends the bytes of a value to a key.
template <typename T>
void addToKey(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
// Writes the bytes to a path (replaced whole); false when it cannot.
bool writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);

// Default options of a fixed moment with the low-accuracy library.
std::unique_ptr<Options> testOptions();
// The Paris chart of 1987-06-21 07:45 UT, computed once with those options.
const CarteduCiel& parisChart();

// Where a target can show its result in two ways that cost alike (the
// listing in RTF or HTML, the wheel alone or with a second chart), each
// input takes one of them, chosen from its bytes: the fuzzer reaches both
// while each input pays for one, and an input takes the same way at every
// run. Bit 0 of variantOf() chooses the listing's format (listingFormatFor),
// bit 1 the wheel.
unsigned variantOf(const uint8_t* data, size_t size);
TextFormat listingFormatFor(const uint8_t* data, size_t size);
// Where a chart read from the input feeds several independent views (its
// listing, its wheel, its directions, its ashtakavarga), each input shows
// it in one of them, the same one at every run: which of `count`, from the
// bits of variantOf() above the two used for the variants.
unsigned viewOf(const uint8_t* data, size_t size, unsigned count);

// What the program does with a chart: the listing in the format given, and
// the wheel's figures (with the given lists; any may be null).
void listChart(const CarteduCiel& chart, const std::unique_ptr<Options>& options,
               const std::unique_ptr<HinduAspectList>& hinduAspects,
               const std::unique_ptr<mylist_star>& stars, TextFormat format);
// The sections of the chart listing that show the lists (the Vedic tables
// for the Hindu aspects, the sky tables for the stars; either may be null),
// as an RTF table: the rest of the listing does not read them.
void listChartLists(const CarteduCiel& chart, const std::unique_ptr<Options>& options,
                    const HinduAspectList* hinduAspects, mylist_star* stars);
// The wheel whole, as the options show it, or only the parts that read the
// lists: the planet rings and the houses with the star ring and every kind
// of aspect line (to the houses too), without the signs, nakshatras,
// graduations, exaltation marks and data panel, which read none of them,
// for the lights and the bodies of the special Hindu aspects (Mars, Jupiter,
// Saturn) only, and with hover texts only when there are stars (the others
// name no aspect).
enum class WheelParts { whole, lists };
void drawWheel(const CarteduCiel* outside, const CarteduCiel* inside, const Options* options,
               mylist_star* stars, const MemTabAspects* aspects, const HinduAspectList* hinduAspects,
               WheelParts parts = WheelParts::whole);
// The primary directions of the Sun, the Moon and Mars for every aspect of
// the list (the first twelve), ages 0 to 100, with and without latitude, and
// their listing. Three bodies reach every path of the search that an aspect
// takes (the search visits each body against every aspected point, so its
// cost grows with the square of the bodies).
void listDirections(const CarteduCiel& chart, const MemTabAspects& aspects);
// The ashtakavarga periods of the chart around its birth with the options'
// settings, their listing and their picture's layout.
void drawAshtakavarga(const CarteduCiel& chart, const std::unique_ptr<Options>& options);

// Reports a finding and aborts.
[[noreturn]] void fail(const char* what);

}  // namespace fuzzworld
