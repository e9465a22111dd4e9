/*
 * Packs and unpacks three fixed-width records (country or state folder entries, cities, time
 * regimes) at constant byte offsets, and checks whether their values are usable. It also reads and
 * formats geographic coordinates and maps zone file names to zone numbers. Each encode/decode pair
 * places the same fields through the recordbytes helpers, and the static asserts tie the offsets
 * to each stored size. Coordinate text passes through coordinateFromText and then the on-earth
 * bounds. Zone files are named "z<number>.<extension>": zoneFileNumber parses such a name,
 * zoneFilePath finds the one on disk, and zoneFilePassedOver explains why another name is not
 * used.
 */
#include "data/placerecords.h"

#include <strings.h>

#include <cstring>

#include "foundation/myangle.h"
#include "foundation/pathcase.h"
#include "foundation/recordbytes.h"

using namespace recordbytes;

namespace {

// RepertoirePaysEtat
constexpr size_t kNameAt = 0, kDirectoryAt = 60, kOwnerAt = 321;
// Ville
constexpr size_t kCountyAt = 0, kCityAt = 31, kLongitudeAt = 72, kLatitudeAt = 88, kTimezoneAt = 98;
// RegimeHoraire
constexpr size_t kStartAt = 0, kEndAt = 64, kCorrectionAt = 128, kCommentAt = 138;

// The offsets are file format, and these asserts pin the padding between fields. For Ville, the
// timezone at 98, plus 2 bytes and 4 pad bytes, ends the record at 104. For RegimeHoraire, the end
// at 64 plus a 64-byte date-hour puts the correction at 128, and its 10 bytes plus 10 more reach
// the comment at 138.
static_assert(kOwnerAt + sizeof RepertoirePaysEtat::owner == RecordCodec<RepertoirePaysEtat>::kStoredSize);
static_assert(kCityAt + sizeof Ville::city + 6 == kLongitudeAt);
static_assert(kTimezoneAt + 2 + 4 == RecordCodec<Ville>::kStoredSize);
static_assert(kEndAt + kDateHourStoredSize + 10 == kCommentAt);
static_assert(kCommentAt + sizeof RegimeHoraire::comment + 2 == RecordCodec<RegimeHoraire>::kStoredSize);

}  // namespace

// Each text width comes from its in-memory array, so a slot is written exactly as wide as the
// field it holds.
void RecordCodec<RepertoirePaysEtat>::encode(const RepertoirePaysEtat& r, uint8_t* p) {
  putText(p, kNameAt, sizeof r.name, r.name);
  putText(p, kDirectoryAt, sizeof r.directory, r.directory);
  putText(p, kOwnerAt, sizeof r.owner, r.owner);
}

void RecordCodec<RepertoirePaysEtat>::decode(const uint8_t* p, RepertoirePaysEtat& r) {
  getText(p, kNameAt, sizeof r.name, r.name);
  getText(p, kDirectoryAt, sizeof r.directory, r.directory);
  getText(p, kOwnerAt, sizeof r.owner, r.owner);
}

namespace {
// Bytes are read as unsigned, so any byte from 0x80 up counts as text; only bytes below 0x20 and
// DEL (0x7F) count as control bytes.
bool holdsControlByte(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 0x20 || *p == 0x7F) return true;
  return false;
}
}  // namespace

// A null pointer, an empty text, or any control byte fails.
bool RecordCodec<RepertoirePaysEtat>::nameIntact(const char* text) {
  return text && *text && !holdsControlByte(text);
}

// Rejecting "." and "..", and any slash or backslash, keeps the name a single entry inside its
// parent folder.
bool RecordCodec<RepertoirePaysEtat>::folderNameIntact(const char* text) {
  if (!nameIntact(text)) return false;
  if (std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0) return false;
  return std::strpbrk(text, "/\\") == nullptr;
}

// The owner may be empty, but the name and the directory may not.
bool RecordCodec<RepertoirePaysEtat>::intact(const RepertoirePaysEtat& r) {
  return nameIntact(r.name) && nameIntact(r.directory) && !holdsControlByte(r.owner);
}

void RecordCodec<Ville>::encode(const Ville& v, uint8_t* p) {
  putText(p, kCountyAt, sizeof v.county, v.county);
  putText(p, kCityAt, sizeof v.city, v.city);
  putFloat80(p, kLongitudeAt, v.longitude);
  putFloat80(p, kLatitudeAt, v.latitude);
  putI16(p, kTimezoneAt, v.timezone);
}

void RecordCodec<Ville>::decode(const uint8_t* p, Ville& v) {
  getText(p, kCountyAt, sizeof v.county, v.county);
  getText(p, kCityAt, sizeof v.city, v.city);
  v.longitude = getFloat80(p, kLongitudeAt);
  v.latitude = getFloat80(p, kLatitudeAt);
  v.timezone = getI16(p, kTimezoneAt);
}

void RecordCodec<RegimeHoraire>::encode(const RegimeHoraire& r, uint8_t* p) {
  encodeDateHour(p, kStartAt, r.start);
  encodeDateHour(p, kEndAt, r.end);
  putFloat80(p, kCorrectionAt, r.correction);
  putText(p, kCommentAt, sizeof r.comment, r.comment);
}

void RecordCodec<RegimeHoraire>::decode(const uint8_t* p, RegimeHoraire& r) {
  r.start = decodeDateHour(p, kStartAt);
  r.end = decodeDateHour(p, kEndAt);
  r.correction = getFloat80(p, kCorrectionAt);
  getText(p, kCommentAt, sizeof r.comment, r.comment);
}

namespace {
// The hair a coordinate read from hundredths of seconds may lie beyond its bound.
constexpr long double kCoordinateSlack = 1e-9L;
}  // namespace

// The east bound always includes kMax. With ends.west, -kMax itself is accepted; without it, the
// west end is exclusive. Every comparison is false for NaN.
bool isLongitudeOnEarth(long double hours, CoordinateEnds ends) {
  constexpr long double kMax = RecordCodec<Ville>::kMaxLongitude;
  // Written so that a value that is not a number fails.
  return hours <= kMax + kCoordinateSlack &&
         (ends.west ? hours >= -kMax - kCoordinateSlack : hours > -kMax + kCoordinateSlack);
}

// With poles, both ends are inclusive with slack. Otherwise both ends are exclusive and narrowed
// by the slack, so a value within 1e-9 of a pole fails.
bool isLatitudeOnEarth(long double degrees, CoordinateEnds ends) {
  constexpr long double kMax = RecordCodec<Ville>::kMaxLatitude;
  if (ends.poles) return degrees >= -kMax - kCoordinateSlack && degrees <= kMax + kCoordinateSlack;
  return degrees > -kMax + kCoordinateSlack && degrees < kMax - kCoordinateSlack;
}

namespace {
// A coordinate of that kind in hours (a longitude) or degrees (a latitude).
PlaceReading coordinateFromText(const char* text, AngleKind kind, long double& value) {
  int unit, letters;
  long double magnitude;
  bool negative;
  // A malformed reading is no coordinate. A missing unit is passed up for the caller to report.
  const AngleReading reading = angleOfKindFromText(mylanguage(), kind, text, unit, letters, magnitude, negative);
  if (reading == AngleReading::malformed) return PlaceReading::notCoordinate;
  if (reading == AngleReading::noUnit) return PlaceReading::noUnit;
  myangle a;
  const long double signedMagnitude = negative ? -magnitude : magnitude;
  // The magnitude is set in the unit the text used, then read back in the kind's own unit. A
  // conversion that fails gives notCoordinate.
  if (unit == myangle::Hours) a.setHours(signedMagnitude);
  else a.setDegrees(signedMagnitude);
  if (!(kind == AngleKind::longitude ? a.getHours(value) : a.getDegrees(value))) return PlaceReading::notCoordinate;
  // A zero West or South is the zero East or North is: never a minus zero,
  // which a writer could show with its sign.
  if (value == 0) value = 0;
  // East or West beyond 12 hours is a longitude, but no place.
  return reading == AngleReading::taken ? PlaceReading::taken : PlaceReading::offEarth;
}
}  // namespace

// Only a taken reading can become offEarth, and only when it lies outside the bounds that `ends`
// allows. Every other reading is returned unchanged.
PlaceReading longitudeFromText(const char* text, long double& hours, CoordinateEnds ends) {
  const PlaceReading reading = coordinateFromText(text, AngleKind::longitude, hours);
  if (reading == PlaceReading::taken && !isLongitudeOnEarth(hours, ends)) return PlaceReading::offEarth;
  return reading;
}

PlaceReading latitudeFromText(const char* text, long double& degrees, CoordinateEnds ends) {
  const PlaceReading reading = coordinateFromText(text, AngleKind::latitude, degrees);
  if (reading == PlaceReading::taken && !isLatitudeOnEarth(degrees, ends)) return PlaceReading::offEarth;
  return reading;
}

// With inDegrees, hours are scaled by 15, so 2 hours give 30 degrees before the East/West form is
// applied.
myangle longitudeAngle(long double hours, int decimals, bool inDegrees) {
  myangle a;
  if (inDegrees)
    a.setDegrees(hours * 15);
  else
    a.setHours(hours);
  a.useEastWest();
  return a.withoutNegativeZero(decimals);
}

myangle latitudeAngle(long double degrees, int decimals) {
  myangle a;
  a.setDegrees(degrees);
  a.useNorthSouth();
  return a.withoutNegativeZero(decimals);
}

// Stored cities are checked with the default ends of the on-earth tests.
bool RecordCodec<Ville>::longitudeIntact(long double hours) { return isLongitudeOnEarth(hours); }

bool RecordCodec<Ville>::latitudeIntact(long double degrees) { return isLatitudeOnEarth(degrees); }

// Both bounds are inclusive.
bool RecordCodec<Ville>::timezoneIntact(long number) { return number >= kMinTimezone && number <= kMaxTimezone; }

bool RecordCodec<Ville>::intact(const Ville& v) {
  return longitudeIntact(v.longitude) && latitudeIntact(v.latitude) && timezoneIntact(v.timezone);
}

// Both ends are inclusive, so -16 and 16 pass and NaN fails.
bool isZoneCorrection(long double hours) { return hours >= -16 && hours <= 16; }

// The kLocalMeanTime marker is the one value allowed outside the zone range.
bool RecordCodec<RegimeHoraire>::correctionIntact(long double hours) {
  return isZoneCorrection(hours) || hours == RegimeHoraire::kLocalMeanTime;
}

// Written as !(start > end), so equal bounds pass and only operator> is needed.
bool RecordCodec<RegimeHoraire>::boundsInOrder(const RegimeHoraire& r) { return !(r.start > r.end); }

// Order is not part of intactness; boundsInOrder checks it separately.
bool RecordCodec<RegimeHoraire>::intact(const RegimeHoraire& r) {
  return r.start.isStoredFormIntact() && r.end.isStoredFormIntact() && correctionIntact(r.correction);
}

namespace {

// An empty folder gives the bare name, and a folder already ending in '/' gets no second slash.
std::string inFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Whether a name begins with 'z' or 'Z' and ends with "." and the extension,
// ignoring case.
bool looksLikeZoneFile(const std::string& name, const char* extension) {
  // `tail` counts the extension and its dot. For "z12.tz" with "tz", tail is 3, name[3] is '.',
  // and "tz" matches. The size test needs at least one byte before the tail.
  const size_t tail = std::strlen(extension) + 1;
  return name.size() > tail && (name[0] == 'z' || name[0] == 'Z') && name[name.size() - tail] == '.' &&
         strcasecmp(name.c_str() + name.size() - tail + 1, extension) == 0;
}

}  // namespace

// The digits lie between the 'z' and the dot: for "z12.tz", the length is 6 - 2 - 2 = 2, giving
// "12". Empty digits, more than five digits, a leading zero (so "z07" is never 7), a non-digit, or
// a value above kMaxTimezone all fail. The five-digit cap keeps `value` from overflowing.
bool zoneFileNumber(const std::string& name, const char* extension, int& number) {
  if (!extension || !looksLikeZoneFile(name, extension)) return false;
  const std::string digits = name.substr(1, name.size() - std::strlen(extension) - 2);
  if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return false;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > RecordCodec<Ville>::kMaxTimezone) return false;
  number = static_cast<int>(value);
  return true;
}

// The name is built in lower-case form, and the actual file is then looked up through
// matchPathIgnoringCase.
std::string zoneFilePath(const std::string& folder, int number, const char* extension) {
  return matchPathIgnoringCase(inFolder(folder, "z" + std::to_string(number) + "." + extension));
}

// Empty when the name is not zone-file shaped, or when it is the very file chosen for its number.
// Otherwise the text gives the reason the file is skipped: either no valid number, or the name of
// the file chosen for that zone.
std::string zoneFilePassedOver(const std::string& folder, const std::string& name, const char* extension) {
  if (!extension || !looksLikeZoneFile(name, extension)) return std::string();
  int number;
  if (!zoneFileNumber(name, extension, number))
    return "no zone number in its name (z0 to z" + std::to_string(RecordCodec<Ville>::kMaxTimezone) + ")";
  const std::string chosen = zoneFilePath(folder, number, extension);
  if (chosen == inFolder(folder, name)) return std::string();
  // Only the chosen file's own name is reported, not its folder.
  const size_t slash = chosen.rfind('/');
  return "zone " + std::to_string(number) + "'s file is " + (slash == std::string::npos ? chosen : chosen.substr(slash + 1));
}
