#include "data/aspects.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "data/damagedfile.h"
#include "data/privatedir.h"
#include "foundation/atomicfile.h"
#include "foundation/outsidetext.h"
#include "foundation/recordbytes.h"
#include "foundation/recordreport.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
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

namespace {

std::string numberText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

std::string RecordCodec<Aspect>::damage(const Aspect& a) {
  // Written so that a value that is not a number fails every test.
  const auto wrong = [&](const char* field, const std::string& value, const char* range) {
    return std::string("the ") + field + " of \"" + a.name + "\" is " + value + ", not " + range;
  };
  if (!(a.angle >= 0 && a.angle <= 180)) return wrong("angle", numberText(a.angle), "0 to 180");
  if (!(a.orb > 0 && a.orb <= 180)) return wrong("orb", numberText(a.orb), "above 0 and at most 180");
  if (!(a.penWidth > 0 && a.penWidth <= kMaxPenWidth))
    return wrong("pen width", numberText(a.penWidth), "above 0 and at most 1000");
  if (!(a.penStyle >= ASPECT_SOLID && a.penStyle <= ASPECT_DASH_DOT_DOT))
    return wrong("pen style", std::to_string(a.penStyle), "0 to 4");
  return {};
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

namespace {

constexpr DefaultsName kDefaultAspectsName{"The five default aspects", true};

// The sentence of a kept copy, or of the copy that could not be made.
std::string copySentence(const std::string& copy, int error, const char* what) {
  if (!copy.empty()) return std::string("A copy of ") + what + " is kept as " + windows1252::fromPath(copy) + ".";
  return std::string("No copy of ") + what + " could be kept: " + fileErrorText(error) + ".";
}

}  // namespace

MemTabAspects* loadAspectsFrom(const char* privateDirectory) {
  if (!privateDirectory) return makeDefaultAspects();
  std::string path = privateDirectory;
  if (path.empty() || path.back() != '/') path += '/';
  path += kAspectsFileName;

  // The list keeps the file's path as its name, and the aspects dialog saves
  // to it, but where a file that was not read whole is left as it is: a list
  // that remembers no file writes over no file that was not kept.
  std::unique_ptr<MemTabAspects> list(new (std::nothrow) MemTabAspects);
  if (!list) return nullptr;
  RecordFileReport report;
  const bool read = list->readRecords(path.c_str(), report);
  const auto useDefaults = [&] {
    list->removeAll();
    addDefaultAspects(list.get());
  };
  // The defaults over a damaged file, once it is kept; a list that was not
  // written over it remembers no file.
  const auto defaultsOver = [&](const std::string& found, DamagedKeeping keeping) {
    useDefaults();
    if (!replaceDamagedFile(path, found, keeping, kDefaultAspectsName,
                            [&] { return list->saveToFile(path.c_str(), true, true); }))
      list->forgetName();
  };
  constexpr uint64_t kSize = RecordCodec<Aspect>::kStoredSize;
  std::string said;  // what the box says under the file's name
  if (!read && report.size < 0 && report.error == ENOENT) {
    // The first start: the defaults, written without a word.
    useDefaults();
    list->saveToFile(path.c_str(), true, true);
  } else if (!read && report.error == EFBIG) {
    // Far beyond any list of aspects: set aside unread, whatever its size.
    defaultsOver("The file cannot be read: " + report.reason + ".\n", DamagedKeeping::setAside);
  } else if (!read) {
    useDefaults();
    list->forgetName();
    said = std::string("The file cannot be read: ") + outsidetext::systemReason(report.error) +
           ".\nThe five default aspects are used; the file is left as it is.";
  } else if (report.size == 0) {
    // Nothing to lose: the defaults, written without a word.
    useDefaults();
    list->saveToFile(path.c_str(), true, true);
  } else if (report.cutBytes > 0) {
    defaultsOver("The file is " + std::to_string(report.size) + " bytes long, not a whole number of " +
                     std::to_string(kSize) + "-byte records.\n",
                 DamagedKeeping::copy);
  } else if (report.leftSomethingOut()) {
    said = leftOutText(report, "record", kSize);
    const uint32_t kept = list->getCount();
    if (kept == 0) {
      useDefaults();
      said += "The five default aspects are used.";
    } else {
      said += kept == 1 ? std::string("The other aspect is used.")
                        : "The other " + std::to_string(kept) + " aspects are used.";
    }
    const std::string copy = keepDamagedCopy(path);
    if (copy.empty()) {
      said += "\n" + copySentence(copy, errno, "the file") + "\nThe file is left as it is: the aspects are not saved in it.";
      // Nothing written over what could not be kept.
      list->forgetName();
    } else {
      said += " The file is not changed until you change the aspects.\n" + copySentence(copy, errno, "the file");
    }
  }
  if (!said.empty())
    msgbox::show(nullptr, windows1252::fromPath(path) + "\n" + said, loadResourceStringRotating(3106),
                 msgbox::Icon::warning);  // "Cannot read file:"
  list->sort();
  return list.release();
}

MemTabAspects* loadAspects() {
  char directory[kPrivateDirectoryBufferSize + 1] = {};
  if (!getPrivateDirectory(directory, kPrivateDirectoryBufferSize, nullptr))
    return makeDefaultAspects();
  return loadAspectsFrom(directory);
}
