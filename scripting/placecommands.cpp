// The birth place and moment of the current horoscope in script forms, angle
// conversions, the Sun's mean speed in right ascension, the obliquity of the
// ecliptic, the local sidereal time and the arc of a primary direction.
#include <cmath>
#include <string>

#include "data/placerecords.h"
#include "engine/primarydirections.h"
#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"
#include "foundation/precession.h"
#include "foundation/siderealtime.h"
#include "scripting/commandkit.h"
#include "scripting/commands.h"
#include "scripting/commandtable.h"

namespace {

// Every command in this file reads CurrentHoroscope through this reference.
CarteduCiel& chart() { return CurrentHoroscope; }

// An angle written with two decimals of seconds into the message buffer.
int answerAngle(Tcl_Interp* interp, const myangle& angle) {
  // The context's shared messageBuffer is overwritten by each call and then answered as text.
  TclContext& c = scriptContext();
  angle.format(c.messageBuffer, kMessageBufferSize, 2);
  return answerText(interp, c.messageBuffer);
}

// Every word after the command name followed by one blank, in the message
// buffer (cut to 499 characters); the joined text.
std::string joinWords(int objc, Tcl_Obj* const objv[]) {
  std::string joined;
  for (int i = 1; i < objc; ++i) {
    // Words a and b give "a b " with a trailing blank, which stays in the last piece that
    // EpsilonAngle cuts out.
    joined += wordText(objv[i]);
    joined += ' ';
  }
  TclContext& c = scriptContext();
  copyMessage(c.messageBuffer, joined.c_str());
  // The buffer is returned rather than joined, so callers search the cut text.
  return c.messageBuffer;
}

// The text goes through a mystring into setFromText; its bool is the whole answer, and no message
// is given here.
bool readDate(const std::string& text, mydatehour& date) { return date.setFromText(mystring(text.c_str())); }

// D2R and R2D: one real.
int convertAngle(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* noDouble,
                 long double (*convert)(long double)) {
  if (objc != 2) return reportUsage(interp, row);
  // A finite real, and an answer a Tcl real holds (R2D of 1e308 does not).
  double value = 0;
  if (!readFiniteDouble(objv[1], value)) return reportCommandError(interp, noDouble);
  // Availability is passed as true. The same message serves both an unreadable input and an answer
  // that answerComputed does not accept.
  return answerComputed(interp, true, convert(value), noDouble);
}

}  // namespace

// LongitudeOfBirthPlace [-degrees] [-noformat]: each word must be one of the two switches, in any
// order, and a repeated switch is accepted; anything else is a usage error.
int cmdLongitudeOfBirthPlace(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc > 3) return reportUsage(interp, row);
  bool degrees = false, noFormat = false;
  for (int i = 1; i < objc; ++i) {
    if (wordIs(objv[i], "-degrees"))
      degrees = true;
    else if (wordIs(objv[i], "-noformat"))
      noFormat = true;
    else
      return reportUsage(interp, row);
  }
  const long double hours = chart().birthplace.longitude;
  // The stored longitude is in hours of 15 degrees each, so 2 hours answers 30 with -degrees
  // -noformat and 2 without -degrees.
  const long double value = degrees ? hours * 15 : hours;
  if (noFormat) return answerDouble(interp, value);
  // The formatted path passes the hours and the degrees flag to longitudeAngle, not the converted
  // value.
  return answerAngle(interp, longitudeAngle(hours, 2, degrees));
}

int cmdLatitudeOfBirthPlace(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // Only -noformat may follow, and it answers the raw stored latitude instead of a formatted
  // angle.
  if (objc > 2 || (objc == 2 && !wordIs(objv[1], "-noformat"))) return reportUsage(interp, row);
  const long double latitude = chart().birthplace.latitude;
  if (objc == 2) return answerDouble(interp, latitude);
  return answerAngle(interp, latitudeAngle(latitude, 2));
}

int cmdD2R(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return convertAngle(row, interp, objc, objv, "*** Error D2R *** cannot get double ", deg2rad);
}
int cmdR2D(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return convertAngle(row, interp, objc, objv, "*** Error R2D *** cannot get double ", rad2deg);
}

// A horoscope file older than the speed has none.
const NoArgumentShape kMeanRASunSpeed = {[](Tcl_Interp* i) {
  // No current-horoscope check is made here; the stored speed is read whatever it holds.
  return answerComputed(i, true, chart().meanrasunspeed,
                        "*** Error *** MeanRASunSpeed: cannot find the mean speed of the Sun ");
}};
const NoArgumentShape kBirthDateHourUT = {[](Tcl_Interp* i) {
  return answerDateHour(i, chart().birthdatehourut, "*** Error *** BirthDateHourUT cannot find date/hour ");
}};

int cmdEpsilonAngle(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // With no argument, the obliquity is taken at the current horoscope's birth moment with its zero
  // date as the reference epoch. The row is unused, so no form of the words gives a usage report.
  if (objc == 1) {
    if (!hasCurrentHoroscope()) return reportCommandError(interp, kBadCurrentHoroscope);
    const long double epoch = chart().zerodate.jdET();
    const long double jd = chart().birthdatehourut.jdET();
    return answerDouble(interp, obliquityOfEcliptic(&epoch, &jd));
  }
  const std::string joined = joinWords(objc, objv);
  // Cut at the first "-date", then at the next "-date_ref" after it.
  const size_t dateMark = joined.find("-date");
  const size_t dateStart = dateMark == std::string::npos ? std::string::npos : dateMark + 5;
  const size_t refMark = dateStart == std::string::npos ? std::string::npos : joined.find("-date_ref", dateStart);
  std::string dateText, refText;
  if (dateStart != std::string::npos)
    dateText = joined.substr(dateStart, refMark == std::string::npos ? std::string::npos : refMark - dateStart);
  if (refMark != std::string::npos) refText = joined.substr(refMark + 9);
  mydatehour date, reference;
  // Emptiness is checked before parsing, so "-date -date_ref R" gives a date text of one blank,
  // which passes here and then fails as an invalid date.
  if (dateText.empty()) return reportCommandError(interp, "*** Error *** EpsilonAngle missing first date ");
  if (!readDate(dateText, date)) return reportCommandError(interp, "*** Error *** EpsilonAngle first date is not valid ");
  if (refText.empty()) return reportCommandError(interp, "*** Error *** EpsilonAngle missing ref date ");
  if (!readDate(refText, reference)) return reportCommandError(interp, "*** Error *** EpsilonAngle ref date is not valid ");
  // The reference date gives the epoch, which is passed first, and the date gives the moment, as
  // in the no-argument case.
  const long double epoch = reference.jdET();
  const long double jd = date.jdET();
  return answerDouble(interp, obliquityOfEcliptic(&epoch, &jd));
}

int cmdSiderealTime(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // With no argument, the command answers the sidereal time stored in the current horoscope.
  if (objc == 1) {
    if (!hasCurrentHoroscope()) return reportCommandError(interp, kBadCurrentHoroscope);
    return answerDouble(interp, chart().siderealtime);
  }
  // At least three words are needed: some date text, the -place_longitude switch and a longitude.
  if (objc < 4) return reportUsage(interp, row);
  const std::string joined = joinWords(objc, objv);
  constexpr char kMark[] = "-place_longitude";
  const size_t mark = joined.find(kMark);
  if (mark == std::string::npos)
    return reportCommandError(interp, "*** Error *** SiderealTime cannot find -place_longitude option. ");
  // A place's longitude, read as every way a place comes in reads it.
  long double hours = 0;
  // sizeof kMark - 1 is 16, the switch's length without its terminator, so the longitude text
  // starts just after the switch.
  const PlaceReading longitude = longitudeFromText(joined.substr(mark + sizeof kMark - 1).c_str(), hours);
  // Malformed or off-Earth longitudes fail before the date is read, but a longitude without a unit
  // fails only after it. Such a longitude with a bad date therefore reports the date.
  if (longitude == PlaceReading::notCoordinate || longitude == PlaceReading::offEarth)
    return reportCommandError(interp, "*** Error *** SiderealTime invalid argument after -place_longitude ");
  mydatehour date;
  // Everything before the switch is the date text, so the switch must follow the date.
  if (!readDate(joined.substr(0, mark), date))
    return reportCommandError(interp, "*** Error *** SiderealTime cannot find date/hour from string ");
  if (longitude == PlaceReading::noUnit)
    return reportCommandError(interp, "*** Error *** SiderealTime cannot get radians value of place longitude");
  myangle place;
  place.setHours(hours);
  // The hours become radians through myangle, and the time comes from the date's UT Julian day,
  // not ET.
  return answerDouble(interp, localSiderealTime(date.jdUT(), place.radians()));
}

int cmdPrimaryDirection(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 9) return reportUsage(interp, row);
  const long double pi = getPi();
  // kTurn accepts [0, 2π), kLatitude the open interval (-π/2, π/2), kObliquity the open interval
  // (0, π/2), and kAny only requires a finite value.
  enum Range { kTurn, kLatitude, kObliquity, kAny };
  struct Argument {
    const char* noDouble;
    const char* outOfRange;
    Range range;
  };
  // Row k describes argument k+1: longitudeA, latitudeA, longitudeB, latitudeB, place latitude,
  // sidereal time, obliquity and mean Sun speed in right ascension.
  static const Argument kArguments[8] = {
      {"*** Error *** PrimaryDirection: cannot get double longitudeA ",
       "*** Error *** PrimaryDirection: longitudeA must by between [0, 2Pi[ ", kTurn},
      {"*** Error *** PrimaryDirection: cannot get double latitudeA ",
       "*** Error *** PrimaryDirection: latitudeA must be between ]-pi/2, pi/2[ ", kLatitude},
      {"*** Error *** PrimaryDirection: cannot get double longitudeB ",
       "*** Error *** PrimaryDirection: longitudeB must by between [0, 2Pi[ ", kTurn},
      {"*** Error *** PrimaryDirection: cannot get double latitudeB ",
       "*** Error *** PrimaryDirection: latitudeB must be between ]-pi/2, pi/2[ ", kLatitude},
      {"*** Error *** PrimaryDirection: cannot get double place_latitude_rads ",
       "*** Error *** PrimaryDirection: place_latitude_rads must be between ]-pi/2, pi/2[ ", kLatitude},
      {"*** Error *** PrimaryDirection: cannot get double sidereal_time_rads ",
       "*** Error *** PrimaryDirection: sidereal_time_rads must be between [0, 2Pi[ ", kTurn},
      {"*** Error *** PrimaryDirection: cannot get double epsilon_rads ",
       "*** Error *** PrimaryDirection: epsilon_rads must be as a mininum between ]0, Pi/2[ ", kObliquity},
      {"*** Error *** PrimaryDirection: cannot get double mean_sun_ra_speed_rads ",
       "*** Error *** PrimaryDirection: mean_sun_ra_speed_rads must be finite ", kAny},
  };
  long double values[8];
  for (int k = 0; k < 8; ++k) {
    double v = 0;
    // The first failing argument stops the command, with parsing checked before range. A latitudeA
    // of 1.6 reads but exceeds π/2 ≈ 1.5708, so it reports latitudeA's range message. A NaN that
    // reads still fails every comparison, so each range kind refuses it.
    if (!readDouble(objv[k + 1], v)) return reportCommandError(interp, kArguments[k].noDouble);
    const long double x = v;
    bool inRange = true;
    switch (kArguments[k].range) {
      case kTurn: inRange = x >= 0 && x < 2 * pi; break;
      case kLatitude: inRange = x > -pi / 2 && x < pi / 2; break;
      case kObliquity: inRange = x > 0 && x < pi / 2; break;
      case kAny: inRange = std::isfinite(x); break;
    }
    if (!inRange) return reportCommandError(interp, kArguments[k].outOfRange);
    values[k] = x;
  }
  long double arc = 0;
  // The command takes the place latitude before the sidereal time; the arc
  // takes the sidereal time first.
  if (!primaryDirectionArc(values[0], values[1], values[2], values[3], values[5], values[4], values[6], values[7],
                           &arc))
    return reportCommandError(interp, "*** Error *** PrimaryDirection: error computing age of the direction ");
  return answerDouble(interp, arc);
}
