// Fixed stars: one record of the stars file, its description and its
// positions for a date, each position kept in a cache inside the record.
//
// The file is a plain sequence of 736-byte little-endian records without a
// header; the caches travel with the record, so a file saved after a
// computation carries the last positions and their keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/myangle.h"
#include "foundation/mydatehour.h"
#include "foundation/mylist.h"
#include "foundation/mystring.h"
#include "foundation/recordcodec.h"

struct Options;

class star {
 public:
  static constexpr size_t kStoredSize = 736;
  static constexpr int kNameSize = 30;      // at most 29 characters
  static constexpr int kSpectrumSize = 5;   // at most 4 characters
  static constexpr int kCommentSize = 100;  // at most 99 characters

  // Not valid, id -1, empty texts, every angle ERROR without unit and every
  // date-hour not valid.
  star();

  const char* GetName() const { return name; }
  const char* GetComment() const { return comment; }
  const char* GetSpectrum() const { return spectrum; }
  int32_t GetId() const { return id; }
  // Copies of the cached positions; they do not compute.
  myangle GetLongitude() const { return eclipticLongitude; }
  myangle GetLatitude() const { return eclipticLatitude; }
  myangle GetAzimuth() const { return azimuth; }
  myangle GetElevation() const { return elevation; }

  // "name comment<separator>Mag: 1.35 Spect: B7" and true for a valid record;
  // "ERROR" and false otherwise.
  bool Describe(mystring& out, const char* separator) const;

  // Ecliptic longitude and latitude (radians) of the star seen at the
  // observation date, referred to the ecliptic and equinox of `equinox`. A
  // repeat call with the same two dates uses the cache. On failure both are
  // ERROR without unit and the cache key is dropped.
  bool ComputeEclipticPosition(const mydatehour& equinox, const mydatehour& observation);
  // Azimuth and elevation (as the horizon conversion gives them) at a date,
  // local sidereal time and geographic latitude. An invalid date empties the
  // cache; a failed conversion keeps the previous one.
  bool ComputeHorizontalPosition(const mydatehour& date, const myangle& siderealTime,
                                 const myangle& latitude);

  // The stored members, in file order.
  bool valid = false;
  int32_t id = -1;
  char name[kNameSize] = {};
  long double magnitude = 0;
  char spectrum[kSpectrumSize] = {};
  myangle rightAscension;  // at the reference date, any unit
  myangle declination;
  myangle properMotionRightAscension;  // per Julian year of 365.25 days
  myangle properMotionDeclination;
  char comment[kCommentSize] = {};
  mydatehour referenceDate;  // epoch and equinox of the coordinates
  // Cache of the ecliptic position and its key.
  mydatehour eclipticEquinox;
  mydatehour eclipticObservation;
  myangle eclipticLongitude;
  myangle eclipticLatitude;
  // Cache of the horizontal position and its key.
  mydatehour horizontalDate;
  myangle azimuth;
  myangle elevation;
  myangle horizontalSiderealTime;
  myangle horizontalLatitude;

 private:
  // Right ascension (hours) and declination (degrees) carried by the proper
  // motion from the reference date to `date`; false when not computable.
  bool movedPosition(const mydatehour& date, long double& hours, long double& degrees) const;
  void dropEclipticCache();
};

// The 736-byte stored form. The unused bytes between fields are left as the
// caller's buffer holds them and never read; every text is read bounded by
// its field.
void encodeStar(uint8_t* record, size_t offset, const star& s);
star decodeStar(const uint8_t* record, size_t offset);

// A damaged star is left out of the list, the other stars are read: a
// magnitude that is not a finite number within +-kMaxMagnitude, an angle or
// date-hour whose stored form is damaged (see isStoredFormIntact), a
// declination beyond 90 degrees, a right ascension beyond a full turn or a
// yearly proper motion beyond one degree. A file of more than kMaxCount
// stars is refused (with a box, see loadStarsFile). The checks of one field
// are those that intact makes of it: the editor and the text form refuse
// with them what a reader would leave out.
template <>
struct RecordCodec<star> {
  static constexpr size_t kStoredSize = star::kStoredSize;
  static constexpr long double kMaxMagnitude = 30;
  static constexpr long double kMaxRightAscension = 360;  // degrees, either way
  static constexpr long double kMaxDeclination = 90;      // degrees, either way
  static constexpr long double kMaxProperMotion = 1;      // degrees a year, either coordinate
  static constexpr uint32_t kMaxCount = 1000000;  // beyond the largest star catalogues
  static constexpr RecordDamage kOnDamage = RecordDamage::skipRecord;
  static void encode(const star& value, uint8_t* bytes) { encodeStar(bytes, 0, value); }
  static void decode(const uint8_t* bytes, star& value) { value = decodeStar(bytes, 0); }
  // Empty when intact; else the first damaged field, with the star's name.
  static std::string damage(const star& value);
  static bool intact(const star& value) { return damage(value).empty(); }
  static bool magnitudeIntact(long double magnitude);
  // An angle whose stored form is sound and that lies within maxDegrees of
  // 0; ERROR, NA and an angle without unit are kept as they are.
  static bool angleIntact(const myangle& angle, long double maxDegrees);
};

// The stars list: a whole stars file, each record as stored, caches included.
using mylist_star = mylist<star>;

// A new list holding the intact stars of the file at path, owned by the
// caller; empty (without a message) when the file is missing or empty. The
// whole records of a file that ends with a cut one are read. When a star is
// left out (damaged, or the cut record at the end), or an existing file
// cannot be read, one warning box under "Cannot read file:" names the file
// and says what was left out and how many stars are used. A file of more than
// maxCount whole stars (a cut record after them or not) (at most the codec's kMaxCount; tests give a smaller one) is
// refused with an error box under "Cannot read file:" naming the file, its
// count and the bound; nothing of it is read and the list stays empty. Null
// only when memory runs out.
mylist_star* loadStarsFile(const char* path, uint32_t maxCount = RecordCodec<star>::kMaxCount);

// The stars of the options' stars file (see loadStarsFile); null when the
// holder or the record it holds is null.
mylist_star* loadStars(const std::unique_ptr<Options>* holder);
