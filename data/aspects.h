// The aspects file of the private directory: the aspects that the chart
// picture and the primary-directions search evaluate, as a list sorted by
// angle. A missing or damaged file is replaced at once by five defaults.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/mylist.h"
#include "foundation/recordcodec.h"

// The aspects file's name inside the private directory.
constexpr const char* kAspectsFileName = "aspectsk244.kvt";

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
// infinite, a pen style outside 0-4) makes the whole file damaged, and so
// does a file of more than kMaxCount records: the defaults replace it.
template <>
struct RecordCodec<Aspect> {
  static constexpr size_t kStoredSize = 52;
  static constexpr float kMaxPenWidth = 1000.0f;  // pixels; no line is drawn wider
  static constexpr uint32_t kMaxCount = 1000;     // no one keeps so many aspects
  static constexpr RecordDamage kOnDamage = RecordDamage::refuseFile;
  static void encode(const Aspect& value, uint8_t* bytes);
  static void decode(const uint8_t* bytes, Aspect& value);
  static bool intact(const Aspect& value);
};

using MemTabAspects = mylist<Aspect>;

// Appends the five default aspects (conjunction, sextile, square, trine,
// opposition) to a list that is empty; a null list or one with records is
// left alone.
void addDefaultAspects(MemTabAspects* list);
// A new list of the five defaults, sorted; null when memory runs out.
MemTabAspects* makeDefaultAspects();

// The aspects of the file in a private directory, sorted by angle, owned by
// the caller. With no directory (null), the defaults, and nothing is written;
// a file that is missing, empty, not a whole number of records, damaged or
// unreadable is replaced by the defaults, which are also returned (a failed write goes
// unreported). Null only when memory runs out.
MemTabAspects* loadAspectsFrom(const char* privateDirectory);

// loadAspectsFrom the private directory (asked for without an owner window;
// none when the user gives up, and then nothing is written).
MemTabAspects* loadAspects();
