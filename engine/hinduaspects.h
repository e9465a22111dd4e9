// Hindu aspects: for each aspecting body, the sign distances it aspects and,
// for each, the four pens of the drawing; their file "hindus_aspects.ini" in
// the private directory, the built-in defaults, and the lookups of an aspect
// between two bodies or onto a house.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/carteduciel.h"
#include "foundation/mylist.h"
#include "foundation/mystring.h"

class aspect_hindou {
 public:
  static constexpr int kDistanceCount = 12;  // 0 the body's own sign, 6 the seventh
  static constexpr int kPenCount = 4;  // inner chart, outer chart, inner onto outer, outer onto inner
  static constexpr uint8_t kNoPlanet = 255;

  struct Pen {
    uint32_t color = 0xFFFFFF;  // 0xRRGGBB as in the file
    int32_t alpha = 255;
    float size = 1.0f;
    int32_t dashStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  };

  aspect_hindou() { clear(); }
  // Planet 255, no distance aspected, every pen in its cleared state.
  void clear();
  // Clears the record and fills it from one line of the file; always true.
  bool parseLine(const char* line);

  uint8_t getPlanet() const { return planet; }
  bool isAspected(int distance) const;
  // Each with a distance 0..11 and a pen 0..3; outside them 255, 0, 10.0 and 0.
  int32_t getAlpha(int distance, int pen) const;
  // The colour as 0x00BBGGRR, red and blue exchanged.
  uint32_t getColor(int distance, int pen) const;
  float getPenSize(int distance, int pen) const;
  int32_t getDashStyle(int distance, int pen) const;

  uint8_t planet;
  bool aspected[kDistanceCount];
  Pen pens[kDistanceCount][kPenCount];

 private:
  const Pen* pen(int distance, int pen) const;
};

using HinduAspectList = mylist<aspect_hindou>;

// A file gives at most this many records (one per line that is neither blank
// nor a comment); eighteen bodies never need more. A pen size read from the
// file lies above 0 and at most kMaxHinduPenSize pixels.
inline constexpr uint32_t kMaxHinduAspectRecords = 1000;
inline constexpr float kMaxHinduPenSize = 100.0f;

// The written form of one record (without its line end); an empty text for a
// record without aspected distances.
mystring formatHinduAspectLine(const aspect_hindou& record);
// The lines of a text of "hindus_aspects.ini" that are records, as its reader
// takes them (lines end at LF; tabs, CR and the blanks at the ends aside, a
// line neither empty nor begun by '#'); the reader reads at most
// kMaxHinduAspectRecords of them.
size_t hinduAspectRecordLines(std::string_view text);
// The nine built-in bodies.
std::unique_ptr<HinduAspectList> defaultHinduAspects();
// The most bytes of a "hindus_aspects.ini" that is read: the program writes
// far less than a megabyte for kMaxHinduAspectRecords records.
inline constexpr uint64_t kMaxHinduAspectsFileSize = 4u << 20;

// The list of "hindus_aspects.ini" in the private directory, written from the
// defaults when missing; null when the private directory is unknown. Blank
// and comment lines make no record. Whatever else is wrong with the file is
// told in one warning box under "Cannot read file:" naming it and why:
// - a file that cannot be read (a link to nothing, a folder, a FIFO: see
//   foundation/wholefile.h) gives the defaults, the file left as it is, and
//   the system's reason also in `reason` (empty otherwise);
// - a file over kMaxHinduAspectsFileSize is not read: it is set aside
//   (renamed to ".damaged", see setAsideBeside) and the defaults written;
// - an empty file, or one of which no line can be used, is set aside the
//   same way and the defaults written;
// - lines that are no record the program could have written (a body number,
//   sign distances, pens of four values) are left out and named, the other
//   records used, a copy of the file kept beside it and the file left.
std::unique_ptr<HinduAspectList> loadHinduAspects(std::string* reason = nullptr);
// The comment lines, then one line per record, each ended by CR LF; the file
// is replaced whole. True when every line was written.
bool saveHinduAspects(const HinduAspectList* list, const char* path);

// The pen outputs of the lookups; any may be null.
struct HinduAspectPen {
  int32_t* alpha = nullptr;
  uint32_t* color = nullptr;  // 0x00BBGGRR
  float* size = nullptr;
  int32_t* dashStyle = nullptr;
};

// Whether body b of chartB aspects body a of chartA (signs from the navamsa
// column when `navamsa`). With a pen selector (1: b belongs to the outer
// chart) the pen of the first record that answers is written out.
bool hinduAspectOnPlanet(int a, int b, const CarteduCiel* chartA, const CarteduCiel* chartB, bool navamsa,
                         const HinduAspectList* list, const uint8_t* penSelector,
                         const HinduAspectPen& out = {});
// Whether body b of chartB aspects house index 0..11 of houseChart.
bool hinduAspectOnHouse(int house, int b, const CarteduCiel* houseChart, const CarteduCiel* chartB,
                        const HinduAspectList* list, const uint8_t* penSelector,
                        const HinduAspectPen& out = {});
// The quality -2..2 of body b's aspect on body a for reference column 0..18
// (18: from the navamsas), 99 when the tables hold no usable value.
bool combinedAspectQuality(int a, int b, int column, const CarteduCiel* chart, const HinduAspectList* list,
                           int8_t* quality);
