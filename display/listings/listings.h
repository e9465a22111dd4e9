// The text listings of the chart display: a computed chart, the primary
// directions found by a search, the ashtakavarga transit periods, and a plain
// text (a script's output) turned into a document. Each is written in one pass
// into a caller-owned TMemFTxt in the TextFormat the caller chooses (RTF with
// tab stops, RTF with table rows, HTML, plain text with CR LF or with LF),
// only through the text emitters; every text that is not markup is escaped
// for the format. Texts are Windows-1252 bytes.
//
// The text holder: when it is empty the listing creates the buffer and keeps
// it there; when it holds one, the buffer is cleared and reused. The buffer
// stays in the holder afterwards, also on failure; the caller frees it.
// A buffer that cannot grow during the writing shows string 3287 "Error while
// trying to create result text file" and gives false.
//
// Fonts and colours are numbered 0 normal text, 1 title text, 2 eclipse text,
// taken from the options record (globalFont, titleFont, eclipseFont and the
// three text colours of the same names). The measure is the device the text
// is laid out for (the screen): it turns font heights into points and
// column widths in characters into twips.
//
// Called by the text windows on the user-interface thread; no state is kept
// between calls.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/aspects.h"
#include "data/options.h"
#include "data/stars.h"
#include "engine/ashtakavarga.h"
#include "engine/carteduciel.h"
#include "engine/hinduaspects.h"
#include "engine/primarydirections.h"
#include "foundation/memftxt.h"
#include "foundation/textemit.h"
#include "foundation/textstyle.h"

// The system's fixed-pitch font and window-text colour: what the listings
// written without an options record use for their three fonts and colours.
// The program passes its toolkit's fixed font and palette; the font's height
// is always set to 12 points on the measure's device (-mulDiv(12, dpiY, 72)).
struct SystemTextStyle {
  LogFont fixedFont;
  Rgb windowText;
};

// The style of a program without a display: "DejaVu Sans Mono" (modern family,
// fixed pitch: 0x31), weight 400, black. The height is left for the listing.
SystemTextStyle headlessSystemTextStyle();

// The complete listing of one chart: birth data, precession, the position
// tables, houses, sunrise and sunset, lunation, the Vedic tables, and the
// azimuth and elevation of the bodies and of the fixed stars, in 23 sections.
// The stars' cached horizontal positions are updated (the star list holder may
// be null or hold no list: the star table then has no rows). The Hindu aspects
// are only handed on to the aspect-quality table.
// False for a null text holder (nothing made), a buffer that cannot be made
// (the holder is left empty), a null chart or options holder or options record
// (the buffer stays, empty), or a buffer that could not grow.
bool writeChartListing(const CarteduCiel* chart, const std::unique_ptr<Options>* optionsHolder,
                       const std::unique_ptr<HinduAspectList>* hinduAspectsHolder,
                       const std::unique_ptr<mylist_star>* starsHolder,
                       std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                       TextFormat format);

// The primary directions as a titled table (promissor, aspect, significator
// with " (c)" for a converse direction, arc, date), then the number found.
// The title may be null (an empty title run); it is cut to 249 characters.
// Without an options record (or holder) the fonts and colours come from
// `system`, or the headless style when that is null. False for a null text
// holder, a null aspect or direction list, or a buffer that could not grow.
bool writeDirectionsListing(const char* title, const MemTabAspects* aspects,
                            const MemTabEnrDirection* directions,
                            const std::unique_ptr<Options>* optionsHolder,
                            std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                            TextFormat format, const SystemTextStyle* system = nullptr);

// The ashtakavarga transit periods: per period a bold line with its start,
// end and length in whole days, then the dasa, bhukti and antara lords with
// four quality labels each. Fonts and colours as writeDirectionsListing.
// False for a null text holder, a null or empty period list (the buffer then
// stays, empty), or a buffer that could not grow (then a box captioned string
// 3287 with an empty text).
bool writeAshtakaListing(const MemTabEnrAshtaka* periods, const std::unique_ptr<Options>* optionsHolder,
                         const char* title, std::unique_ptr<TMemFTxt>* textHolder,
                         const TextMeasure& measure, TextFormat format,
                         const SystemTextStyle* system = nullptr);

// The label of a quality ("VB", "B", "N", "M", "VM"), or "NA" for one the
// chart lacks a place for: what every quality table and list shows.
std::string qualityLabelOrUnknown(std::optional<int8_t> quality);
// The four qualities that a level (0 dasa, 1 bhukti, 2 antara) of a period
// shows in the ashtakavarga list and in its drawing's hover text, in this
// order: heading "AS", "NAV" (the navamsa column), "Moo", "Av", each with its
// label (shownAshtakaQualities).
std::array<std::pair<std::string, std::string>, 4> ashtakaQualityLabels(const EnrAshtaka& period, int level);

// Turns the plain text held in the buffer into a document of the format, in
// place: RTF escapes "\", "{" and "}" and makes every line end "\par "; HTML
// makes every line end "<p>" and passes the text's own markup through; plain
// text with CR LF or LF gets those line ends; any other format leaves the text
// as it is. The prologue, the font and colour tables and a run of the normal
// font are put before it, the end of that run and the epilogue after it.
// Fonts and colours as writeDirectionsListing. False, without a change, for a
// null holder or one without a buffer; false, after the box of string 3287,
// for an empty text or a buffer that could not grow.
bool formatInterpretationText(std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                              const std::unique_ptr<Options>* optionsHolder, TextFormat format,
                              const SystemTextStyle* system = nullptr);

// The names the text windows know these operations by.
inline bool buildChartListing(const CarteduCiel* chart, const std::unique_ptr<Options>* optionsHolder,
                              const std::unique_ptr<HinduAspectList>* hinduAspectsHolder,
                              const std::unique_ptr<mylist_star>* starsHolder,
                              std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                              TextFormat format) {
  return writeChartListing(chart, optionsHolder, hinduAspectsHolder, starsHolder, textHolder, measure,
                           format);
}
inline bool buildAshtakaListing(const MemTabEnrAshtaka* periods,
                                const std::unique_ptr<Options>* optionsHolder, const char* title,
                                std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                                TextFormat format, const SystemTextStyle* system = nullptr) {
  return writeAshtakaListing(periods, optionsHolder, title, textHolder, measure, format, system);
}
inline bool buildDirectionsListing(const char* title, const MemTabAspects* aspects,
                                   const MemTabEnrDirection* directions,
                                   const std::unique_ptr<Options>* optionsHolder,
                                   std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                                   TextFormat format, const SystemTextStyle* system = nullptr) {
  return writeDirectionsListing(title, aspects, directions, optionsHolder, textHolder, measure, format,
                                system);
}
inline bool convertPlainTextToRtf(std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                                  const std::unique_ptr<Options>* optionsHolder,
                                  TextFormat format = TextFormat::rtfTabs,
                                  const SystemTextStyle* system = nullptr) {
  return formatInterpretationText(textHolder, measure, optionsHolder, format, system);
}

// Whether the heliocentric position of a body (0..17) is not shown for an
// ephemeris accuracy code in the movable (tableKind 0) or fixed (1) table:
// low accuracy shows none in the fixed table and only Mercury to Saturn and
// Uranus to Pluto in the movable one; high and medium accuracy show only those
// in both; any other code shows every body.
bool isHelioPositionUnavailable(int body, int accuracy, int tableKind);

// The order of a strength ranking: the indexes of `values` from the
// largest value down, equal values in index order; a value that cannot be
// known (ERROR, NA, not a number) after every known one, in index order.
namespace listing {
std::vector<int> strongestFirst(const long double* values, int count);
}  // namespace listing
