// The aspects file of the private directory: the aspects that the chart
// picture and the primary-directions search evaluate, as a list sorted by
// angle. A missing file is written with five defaults; a damaged record is
// left out and said so, and the file is rewritten only when the user changes
// the aspects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/privatedir.h"
#include "foundation/mylist.h"
#include "foundation/recordcodec.h"

// The aspects file's name inside the private directory: kAspectsFileName
// (data/privatedir.h).

// Pen styles of an aspect line (the names are strings 3141-3145).
enum AspectPenStyle : int32_t {
  ASPECT_SOLID = 0,
  ASPECT_DASH = 1,
  ASPECT_DOT = 2,
  ASPECT_DASH_DOT = 3,
  ASPECT_DASH_DOT_DOT = 4,
};

struct Aspect {
  static constexpr int kNameSize = 31;  // at most 30 characters
  bool draw = false;
  char name[kNameSize] = {};
  float angle = 0;     // degrees, 0 to 180; exactly 0 the conjunction, 180 the opposition
  float orb = 0;       // degrees
  uint32_t colour = 0;  // pen colour 0x00BBGGRR
  float penWidth = 0;
  int32_t penStyle = ASPECT_SOLID;
};

// The list's order: by angle.
inline bool operator<(const Aspect& a, const Aspect& b) { return a.angle < b.angle; }

// A damaged record (an angle outside [0, 180], an orb outside (0, 180], a pen
// width not above 0 or above kMaxPenWidth, any of them not a number or
// infinite, a pen style outside 0-4) is left out of the list, and so are the
// records after the first kMaxCount.
template <>
struct RecordCodec<Aspect> {
  static constexpr size_t kStoredSize = 52;
  static constexpr float kMaxPenWidth = 1000.0f;  // pixels; no line is drawn wider
  static constexpr uint32_t kMaxCount = 1000;     // no one keeps so many aspects
  static constexpr RecordDamage kOnDamage = RecordDamage::skipRecord;
  static void encode(const Aspect& value, uint8_t* bytes);
  static void decode(const uint8_t* bytes, Aspect& value);
  // Empty when intact; else the first field out of its range, with the
  // aspect's name and the range ("the pen style of "Biseptile" is 5, not 0 to 4").
  static std::string damage(const Aspect& value);
  static bool intact(const Aspect& value) { return damage(value).empty(); }
};

using MemTabAspects = mylist<Aspect>;

// Appends the five default aspects (conjunction, sextile, square, trine,
// opposition) to a list that is empty; a null list or one with records is
// left alone.
void addDefaultAspects(MemTabAspects* list);
// A new list of the five defaults, sorted; null when memory runs out.
MemTabAspects* makeDefaultAspects();

// The aspects of the file in a private directory, sorted by angle, owned by
// the caller. With no directory (null), the defaults, and nothing is written.
// A missing or empty file is written with the defaults, silently. A file
// that is not a whole number of records is replaced by the defaults after a
// copy of it is kept beside it (see keepDamagedCopy); when no copy can be
// made, or the file cannot be read, the defaults are used and the file is
// left as it is. A file far larger than any list of aspects (see
// mylist::readRecords) is not read: it is set aside under the copy's name
// (setDamagedAside) and the defaults written. A file of whole records gives its intact records (the
// defaults, when none is) and is never written; when a record is left out a
// copy of the file is kept too, for the aspects dialog rewrites the file
// without it. The list's name is the file's path, where the aspects dialog
// saves it, but where the file found is left as it is (it cannot be read,
// no copy of it can be made, or the defaults could not be written in its
// place): that list remembers no file, so that nothing writes over a file
// that was not kept. Every case but the missing or empty file shows one
// warning box under "Cannot read file:" naming the file and what was left
// out or replaced.
// Null only when memory runs out.
MemTabAspects* loadAspectsFrom(const char* privateDirectory);

// loadAspectsFrom the private directory (asked for without an owner window;
// none when the user gives up, and then nothing is written).
MemTabAspects* loadAspects();
