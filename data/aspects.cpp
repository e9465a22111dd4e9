#include "data/aspects.h"

#include <cstring>
#include <new>
#include <string>

#include "data/privatedir.h"
#include "foundation/recordbytes.h"
#include "platform/strings.h"

namespace {

constexpr size_t kDrawAt = 0, kNameAt = 1, kAngleAt = 32, kOrbAt = 36, kColourAt = 40,
                 kPenWidthAt = 44, kPenStyleAt = 48;
static_assert(kPenStyleAt + 4 == RecordCodec<Aspect>::kStoredSize, "stored aspect layout");

struct DefaultAspect {
  int nameId;
  bool draw;
  float angle, orb;
  uint32_t colour;
  int32_t penStyle;
};

constexpr DefaultAspect kDefaults[] = {
    {3327, false, 0, 5, 0xFFFFFF, ASPECT_SOLID}, {3136, true, 60, 4, 0xFF0000, ASPECT_SOLID},
    {3137, true, 90, 4, 0x0000FF, ASPECT_DASH},  {3138, true, 120, 4, 0xFF0000, ASPECT_SOLID},
    {3139, true, 180, 7, 0x000000, ASPECT_DOT},
};
constexpr float kDefaultPenWidth = 1.5f;

}  // namespace

void RecordCodec<Aspect>::encode(const Aspect& value, uint8_t* bytes) {
  using namespace recordbytes;
  putU8(bytes, kDrawAt, value.draw ? 1 : 0);
  putText(bytes, kNameAt, Aspect::kNameSize, value.name);
  putFloat(bytes, kAngleAt, value.angle);
  putFloat(bytes, kOrbAt, value.orb);
  putU32(bytes, kColourAt, value.colour);
  putFloat(bytes, kPenWidthAt, value.penWidth);
  putI32(bytes, kPenStyleAt, value.penStyle);
}

void RecordCodec<Aspect>::decode(const uint8_t* bytes, Aspect& value) {
  using namespace recordbytes;
  value.draw = getU8(bytes, kDrawAt) != 0;
  getText(bytes, kNameAt, Aspect::kNameSize, value.name);
  value.angle = getFloat(bytes, kAngleAt);
  value.orb = getFloat(bytes, kOrbAt);
  value.colour = getU32(bytes, kColourAt);
  value.penWidth = getFloat(bytes, kPenWidthAt);
  value.penStyle = getI32(bytes, kPenStyleAt);
}

bool RecordCodec<Aspect>::intact(const Aspect& a) {
  // Written so that a value that is not a number fails every test.
  return a.angle >= 0 && a.angle <= 180 && a.orb > 0 && a.orb <= 180 && a.penWidth > 0 &&
         a.penWidth <= kMaxPenWidth && a.penStyle >= ASPECT_SOLID && a.penStyle <= ASPECT_DASH_DOT_DOT;
}

void addDefaultAspects(MemTabAspects* list) {
  if (!list || list->getCount() > 0) return;
  for (const DefaultAspect& d : kDefaults) {
    Aspect a;
    a.draw = d.draw;
    const char* name = stringTableText(d.nameId);
    if (name) std::strncpy(a.name, name, Aspect::kNameSize - 1);
    a.angle = d.angle;
    a.orb = d.orb;
    a.colour = d.colour;
    a.penWidth = kDefaultPenWidth;
    a.penStyle = d.penStyle;
    if (!list->append(a)) return;
  }
}

MemTabAspects* makeDefaultAspects() {
  auto* list = new (std::nothrow) MemTabAspects;
  if (!list) return nullptr;
  addDefaultAspects(list);
  list->sort();
  return list;
}

MemTabAspects* loadAspectsFrom(const char* privateDirectory) {
  if (!privateDirectory) return makeDefaultAspects();
  std::string path = privateDirectory;
  if (path.empty() || path.back() != '/') path += '/';
  path += kAspectsFileName;

  auto* list = new (std::nothrow) MemTabAspects;
  if (!list) return nullptr;
  if (!list->loadFromFile(path.c_str())) {
    delete list;
    list = makeDefaultAspects();
    if (!list) return nullptr;
    list->saveToFile(path.c_str(), true, true);
  }
  list->sort();
  return list;
}

MemTabAspects* loadAspects() {
  char directory[kPrivateDirectoryBufferSize + 1] = {};
  if (!getPrivateDirectory(directory, kPrivateDirectoryBufferSize, nullptr))
    return makeDefaultAspects();
  return loadAspectsFrom(directory);
}
