#include "data/placerecords.h"

#include "foundation/recordbytes.h"

using namespace recordbytes;

namespace {

// RepertoirePaysEtat
constexpr size_t kNameAt = 0, kDirectoryAt = 60, kOwnerAt = 321;
// Ville
constexpr size_t kCountyAt = 0, kCityAt = 31, kLongitudeAt = 72, kLatitudeAt = 88, kTimezoneAt = 98;
// RegimeHoraire
constexpr size_t kStartAt = 0, kEndAt = 64, kCorrectionAt = 128, kCommentAt = 138;

static_assert(kOwnerAt + sizeof RepertoirePaysEtat::owner == RecordCodec<RepertoirePaysEtat>::kStoredSize);
static_assert(kCityAt + sizeof Ville::city + 6 == kLongitudeAt);
static_assert(kTimezoneAt + 2 + 4 == RecordCodec<Ville>::kStoredSize);
static_assert(kEndAt + kDateHourStoredSize + 10 == kCommentAt);
static_assert(kCommentAt + sizeof RegimeHoraire::comment + 2 == RecordCodec<RegimeHoraire>::kStoredSize);

}  // namespace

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

bool isLongitudeOnEarth(long double hours, CoordinateEnds ends) {
  constexpr long double kMax = RecordCodec<Ville>::kMaxLongitude;
  // Written so that a value that is not a number fails.
  return hours <= kMax + kCoordinateSlack &&
         (ends.west ? hours >= -kMax - kCoordinateSlack : hours > -kMax + kCoordinateSlack);
}

bool isLatitudeOnEarth(long double degrees, CoordinateEnds ends) {
  constexpr long double kMax = RecordCodec<Ville>::kMaxLatitude;
  if (ends.poles) return degrees >= -kMax - kCoordinateSlack && degrees <= kMax + kCoordinateSlack;
  return degrees > -kMax + kCoordinateSlack && degrees < kMax - kCoordinateSlack;
}

bool RecordCodec<Ville>::longitudeIntact(long double hours) { return isLongitudeOnEarth(hours); }

bool RecordCodec<Ville>::latitudeIntact(long double degrees) { return isLatitudeOnEarth(degrees); }

bool RecordCodec<Ville>::timezoneIntact(long number) { return number >= kMinTimezone && number <= kMaxTimezone; }

bool RecordCodec<Ville>::intact(const Ville& v) {
  return longitudeIntact(v.longitude) && latitudeIntact(v.latitude) && timezoneIntact(v.timezone);
}

bool isZoneCorrection(long double hours) { return hours >= -16 && hours <= 16; }

bool RecordCodec<RegimeHoraire>::correctionIntact(long double hours) {
  return isZoneCorrection(hours) || hours == RegimeHoraire::kLocalMeanTime;
}

bool RecordCodec<RegimeHoraire>::boundsInOrder(const RegimeHoraire& r) { return !(r.start > r.end); }

bool RecordCodec<RegimeHoraire>::intact(const RegimeHoraire& r) {
  return r.start.isStoredFormIntact() && r.end.isStoredFormIntact() && correctionIntact(r.correction);
}
