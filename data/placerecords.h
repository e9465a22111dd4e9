// Records of the place files below the countries folder: the country and state
// directory, the cities files and the time-zone regime files. The files are raw
// little-endian records without a header; texts are single-byte ANSI inside
// their fixed width; long doubles take 10 bytes.
//
// Each codec writes only the bytes of the fields, leaving padding bytes as the
// caller's buffer holds them, and reads every text field bounded by its width.
// The same codecs serve the lists of these records (mylist) and the records
// held inside others (the home city of the options).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/myangle.h"
#include "foundation/mydatehour.h"
#include "foundation/mymath.h"
#include "foundation/recordcodec.h"

// One country or state of the directory file.
struct RepertoirePaysEtat {
  char name[60] = {};
  // Folder of a country (inside the countries folder) or of a state (inside
  // its country's folder).
  char directory[261] = {};
  // For a state, the name of the country that owns it; empty for a country.
  char owner[60] = {};
};

// The lists of place records take at most kMaxCount records of a file: a
// larger file is refused. A damaged record (below) is left out of the list.
//
// A directory record is damaged when it names no country or state or no
// folder (its name or its directory empty), or a field holds a control byte:
// a record of zeros is damaged. The readers take a directory as a path
// (the Windows form "parts\\oh" included), so a directory that is not one
// folder name is no damage: the tools' editor and the rebuild from name.txt
// refuse it with folderNameIntact, as they refuse what a reader leaves out.
template <>
struct RecordCodec<RepertoirePaysEtat> {
  static constexpr size_t kStoredSize = 381;
  static constexpr uint32_t kMaxCount = 100000;  // countries and states
  static constexpr RecordDamage kOnDamage = RecordDamage::skipRecord;
  static void encode(const RepertoirePaysEtat& r, uint8_t* bytes);
  static void decode(const uint8_t* bytes, RepertoirePaysEtat& r);
  static bool intact(const RepertoirePaysEtat& r);
  // A name (or a directory as the readers take it): not empty, no control byte.
  static bool nameIntact(const char* text);
  // A folder name of the countries tree (a directory, or an owner that is
  // given): not empty, not "." nor "..", no '/' or '\', no control byte.
  static bool folderNameIntact(const char* text);
};

// One city of a cities file; also the home city of the options and the birth
// place of a chart.
struct Ville {
  char county[31] = {};
  char city[35] = {};
  long double longitude = MYLONGDOUBLERROR;  // hours, east positive
  long double latitude = MYLONGDOUBLERROR;   // degrees, north positive
  int16_t timezone = -1;                     // number of the zone file, -1 none
};

// Where a place can lie: from 12 hours west to 12 hours east and from 90
// degrees south to 90 degrees north, both ends included. Every way a place
// comes in (the cities files, their editor and text lines, the dialogs, the
// text import, the script that computes a chart) asks here. A coordinate
// typed as text holds hundredths of seconds, so a bound typed exactly may read
// a hair beyond it: the ends take that hair. A dialog may leave out 12 hours
// west (the meridian of 12 hours east) or the poles. A value that is not a
// number lies nowhere.
struct CoordinateEnds {
  bool west = true;
  bool poles = true;
};
bool isLongitudeOnEarth(long double hours, CoordinateEnds ends = {});
bool isLatitudeOnEarth(long double degrees, CoordinateEnds ends = {});

// What the reading of a typed coordinate found.
enum class PlaceReading {
  taken,          // a coordinate on Earth (within the ends)
  notCoordinate,  // no angle of the coordinate's kind: text around it, a letter of the other pair
  noUnit,         // a plain number, without its hour or degree mark
  offEarth,       // a coordinate, but no place within the ends
};
// The one reader of a typed coordinate, for every way a place comes in (the
// dialogs, the tools' editor columns and text lines, the text import, the
// horoscope file, the scripts): the whole text is an angle with its hour or
// degree mark (foundation/textforms.h, AngleKind::longitude or latitude). A
// longitude takes E or W, or a sign, and is given in hours (east positive);
// a latitude takes N or S, or a sign, and is given in degrees (north
// positive). The value is written for taken and offEarth.
// Zero is zero whatever its letter or sign: 0 W, 0 S and -0 give the same
// value as 0 E and 0 N.
PlaceReading longitudeFromText(const char* text, long double& hours, CoordinateEnds ends = {});
PlaceReading latitudeFromText(const char* text, long double& degrees, CoordinateEnds ends = {});

// The one text form of a place's coordinates, for every writer of one (the
// dialogs, the lookup's texts, the horoscope file, the text export, the
// listing, the scripts): an hours angle with its E or W (in degrees when
// asked), a degrees angle with its N or S, for a text of `decimals` decimals
// of the seconds. A coordinate whose text shows only zeros is written as
// zero, with E or N: the place reads back as the same zero whichever way it
// was written.
myangle longitudeAngle(long double hours, int decimals, bool inDegrees = false);
myangle latitudeAngle(long double degrees, int decimals);

// A city is damaged when its longitude or latitude is no place on Earth (not
// a finite number of hours within +-12 or of degrees within +-90), or its
// zone number is below -1. The checks of one field are those that intact
// makes of it: whatever else stores a city (the editor, the text form)
// refuses with them what a reader would leave out.
template <>
struct RecordCodec<Ville> {
  static constexpr size_t kStoredSize = 104;
  static constexpr long double kMaxLongitude = 12;  // hours, either way
  static constexpr long double kMaxLatitude = 90;   // degrees, either way
  static constexpr long kMinTimezone = -1;          // no zone file
  static constexpr long kMaxTimezone = INT16_MAX;   // what the 16 bits hold
  static constexpr uint32_t kMaxCount = 1000000;  // cities of one country or state
  static constexpr RecordDamage kOnDamage = RecordDamage::skipRecord;
  static void encode(const Ville& v, uint8_t* bytes);
  static void decode(const uint8_t* bytes, Ville& v);
  static bool intact(const Ville& v);
  static bool longitudeIntact(long double hours);
  static bool latitudeIntact(long double degrees);
  // A zone number (read wider than the field) that the field holds as it is.
  static bool timezoneIntact(long number);
};

// True when `hours` (UT - legal) is a correction some real zone has kept:
// from -16 to 16 hours. Today's zones reach UT+14 (Kiribati, -14); the local
// mean times across the date line go further (Manila before 1845 at UT-15:56,
// so 15.93; Sitka before 1867 at UT+14:58:47). The one bound of the zone
// files, their editor and check in the tools, and the home city's U.T. - Legal.
bool isZoneCorrection(long double hours);

// One period of a time-zone regime file. Its bounds are legal times whose
// Julian day is taken as if they were UT.
struct RegimeHoraire {
  // The correction that means "local mean time of the place".
  static constexpr long double kLocalMeanTime = 7777.0L;
  mydatehour start;
  mydatehour end;
  long double correction = MYLONGDOUBLERROR;  // hours to add to the legal time to get UT
  char comment[60] = {};
};

// A regime is damaged when a bound's stored date-hour is damaged (see
// mydatehour::isStoredFormIntact) or its correction is neither a finite
// number of hours that isZoneCorrection takes nor the local-mean-time mark;
// the editor, the text form and the tools' check refuse such a correction with
// correctionIntact.
template <>
struct RecordCodec<RegimeHoraire> {
  static constexpr size_t kStoredSize = 200;
  static constexpr uint32_t kMaxCount = 1000000;  // periods of one zone
  static constexpr RecordDamage kOnDamage = RecordDamage::skipRecord;
  static void encode(const RegimeHoraire& r, uint8_t* bytes);
  static void decode(const uint8_t* bytes, RegimeHoraire& r);
  static bool intact(const RegimeHoraire& r);
  static bool correctionIntact(long double hours);
  // A period whose end is not before its start. The readers take either
  // order; the coherence check, the text form and the editor refuse an end
  // before the start with this one check.
  static bool boundsInOrder(const RegimeHoraire& r);
};

// The zone files of a folder of the countries tree: zone n (a city's zone
// number, 0 to INT16_MAX) is "z<n>.kvt", its text "z<n>.txt", n written
// without sign or leading zero. Names are compared ignoring ASCII case, as
// every data file's is: "Z1.kvt" is zone 1's file too. The one test of the
// main program's lookup, the tools' Regenerate, Rebuild and coherence check.
//
// zoneFileNumber: the zone of a file name with that extension ("kvt" or
// "txt"), false when the name is none.
bool zoneFileNumber(const std::string& name, const char* extension, int& number);
// The path of zone n's file in folder: the name the tools write ("z1.kvt")
// when it is there, else the first name in byte order that equals it ignoring
// case, else the name the tools write.
std::string zoneFilePath(const std::string& folder, int number, const char* extension);
// Why the file `name` of folder, whose name looks like a zone file's (begins
// with 'z' or 'Z' and ends with the extension), is passed over as zone file:
// no zone number between, or another file of the folder is that zone's file;
// empty when it is its zone's file or does not look like one at all.
std::string zoneFilePassedOver(const std::string& folder, const std::string& name, const char* extension);
