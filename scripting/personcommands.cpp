// The person of the current horoscope, further positions (subdivisions,
// latitudes, retrograde flags, heliocentric values), the house system and
// the ayanamsa of the fixed zodiac.
#include "data/options.h"
#include "engine/vedictables.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"
#include "platform/strings.h"
#include "scripting/commandkit.h"
#include "scripting/commands.h"
#include "scripting/commandtable.h"

namespace {

// Every command in this file reads the horoscope through this reference to CurrentHoroscope, so
// each answer reflects whatever that global holds at call time.
CarteduCiel& chart() { return CurrentHoroscope; }

// Heliocentric values exist for Mercury to Saturn and Uranus to Pluto.
bool hasHelioPosition(int body) {
  // Both ranges are inclusive. Any other body number from 0 to kLastBody, for example one below
  // MERCURY, makes HelioLong and HelioLat answer their noHelio message before any table is read.
  return (body >= MERCURY && body <= SATURN) || (body >= URANUS && body <= PLUTO);
}

}  // namespace

// The size passed is sizeof the lastname array member, so answerField gets the field's full
// capacity in bytes; the same holds for firstname below.
const NoArgumentShape kName = {
    [](Tcl_Interp* i) { return answerField(i, chart().person.lastname, sizeof chart().person.lastname); }};
const NoArgumentShape kFirstName = {
    [](Tcl_Interp* i) { return answerField(i, chart().person.firstname, sizeof chart().person.firstname); }};
const NoArgumentShape kSex = {[](Tcl_Interp* i) {
  // The codes map 0 to N, 1 to M and 2 to F; any other value, for example 3 or -1, answers a
  // question mark rather than an error.
  const int sex = chart().person.sex;
  return answerInMessageBuffer(i, sex == 0 ? "N" : sex == 1 ? "M" : sex == 2 ? "F" : "?");
}};
// A body without a place has no motion either.
const OneNumberShape kPlanetIsRetro = {
    kFirstArgumentMustByNumber, kBadNumberOfPlanet, 0, kLastBody, false, [](Tcl_Interp* i, int b) {
      // Only the movable geocentric table is read, and there is no -fix switch; any nonzero
      // isretro flag answers 1, so flags of 1 and of 2 both give 1.
      return answerComputedInt(i, chartHas(ChartValue::movablePlace, b),
                               chart().movablegeoplanetpositions[b].isretro != 0 ? 1 : 0,
                               "***Error*** PlanetIsRetro: cannot find longitude of planet ");
    }};

// FixSubOfPlanet sub body: the subdivision comes first in the command but second in the index
// subs[body][sub], and availability is judged by the fixed signs of that body.
int cmdFixSubOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) return reportUsage(interp, row);
  int sub = 0, body = 0;
  // The subdivision accepts 0 to 12, both ends included. The || short-circuits, so the body is not
  // read when the subdivision fails, and the caller adds no message of its own before returning
  // TCL_ERROR.
  if (!readNumber(interp, objv[1], 0, 12, kFirstArgumentMustByNumber, "***Error*** : first argument is out of range ",
                  sub) ||
      !readNumber(interp, objv[2], 0, kLastBody, "***Error*** : second argument must by a number ",
                  "***Error*** : second argument is out of range ", body))
    return TCL_ERROR;
  return answerComputedInt(interp, chartHas(ChartValue::fixedSigns, body), chart().subs[body][sub],
                           "***Error*** FixSubOfPlanet: cannot find longitude of planet ");
}

// LatOfPlanet, HelioLong, HelioLat: nPlanet -mov|-fix.
namespace {
// One static record per command drives positionQuery: the name for switch parsing, three messages,
// and two flags that choose among four tables and two fields.
struct PositionQuery {
  const char* name;
  const char* notNumber;
  const char* outOfRange;
  const char* noHelio;  // null: every body
  bool helio;
  bool latitude;
};
// The checks run in order: argument count, body number, heliocentric support, then the optional
// zodiac switch from index 2. The first failure returns TCL_ERROR before any position table is
// indexed.
int positionQuery(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const PositionQuery& q) {
  if (objc != 2 && objc != 3) return reportUsage(interp, row);
  int body = 0;
  // A number outside 0 to kLastBody gives outOfRange even for a heliocentric command, because this
  // check runs before hasHelioPosition.
  if (!readNumber(interp, objv[1], 0, kLastBody, q.notNumber, q.outOfRange, body)) return TCL_ERROR;
  if (q.noHelio && !hasHelioPosition(body)) return reportCommandError(interp, q.noHelio);
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kZodiacWords, kZodiacGroup, q.name, s) != TCL_OK) return TCL_ERROR;
  const BodyPosition* table = q.helio ? (s.movable ? chart().movablehelioplanetpositions
                                                   : chart().fixhelioplanetpositions)
                                      : (s.movable ? chart().movablegeoplanetpositions
                                                   : chart().fixgeoplanetpositions);
  // The ChartValue names the same table as above, so chartHas judges the value that is actually
  // answered. When that value is missing, commands with a noHelio message report it, and
  // LatOfPlanet reports its outOfRange text.
  const ChartValue place = q.helio ? (s.movable ? ChartValue::movableHelioPlace : ChartValue::fixedHelioPlace)
                                   : (s.movable ? ChartValue::movablePlace : ChartValue::fixedPlace);
  // ERROR and NA are no place: the command's message, never an infinite number.
  return answerComputed(interp, chartHas(place, body), q.latitude ? table[body].latitude : table[body].longitude,
                        q.noHelio ? q.noHelio : q.outOfRange);
}
}  // namespace

int cmdLatOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // Geocentric latitude with a null noHelio, so every body from 0 to kLastBody is accepted.
  static const PositionQuery q = {"LatOfPlanet", "***Error*** : LatOfPlanet first argument must by a number ",
                                  "***Error*** : LatOfPlanet bad number of planet ", nullptr, false, true};
  return positionQuery(row, interp, objc, objv, q);
}
int cmdHelioLong(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // Heliocentric longitude. The third message both refuses bodies without heliocentric values and
  // reports a missing value.
  static const PositionQuery q = {"HelioLong", "*** Error HelioLong *** first argument must by a number ",
                                  "*** Error HelioLong *** bad number of planet ",
                                  "*** Error HelioLong *** bad planet number ", true, false};
  return positionQuery(row, interp, objc, objv, q);
}
int cmdHelioLat(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const PositionQuery q = {"HelioLat", "*** Error HelioLat *** first argument must by a number ",
                                  "*** Error HelioLat *** bad number of planet ",
                                  "***Error*** : HelioLat bad number of planet ", true, true};
  return positionQuery(row, interp, objc, objv, q);
}

int cmdAyanamsa(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // No argument reads the current horoscope's birth moment and zero date, and two arguments give
  // both Julian days in ET; a single argument is a usage error.
  if (objc != 1 && objc != 3) return reportUsage(interp, row);
  long double jd, zero;
  if (objc == 1) {
    if (!hasCurrentHoroscope()) return reportCommandError(interp, kBadCurrentHoroscope);
    jd = chart().birthdatehourut.jdET();
    zero = chart().zerodate.jdET();
  } else {
    double a = 0, b = 0;
    // Both words must first parse as reals: the first fails into usage, the second into an error
    // carrying the usage text. Only then are they read again as dates.
    if (!readDouble(objv[1], a)) return reportUsage(interp, row);
    if (!readDouble(objv[2], b)) return reportCommandError(interp, "***Error*** Usage: Ayanamsa [jd_et jd_zero_et]");
    // Each a Julian day of a date: the precession has no value at 1e308.
    if (!readJulianDay(objv[1], jd)) return reportCommandError(interp, "***Error*** Ayanamsa: jd_et is no date ");
    if (!readJulianDay(objv[2], zero))
      return reportCommandError(interp, "***Error*** Ayanamsa: jd_zero_et is no date ");
  }
  long double radians = 0;
  // computeAyanamsa gives radians, which are answered in degrees through rad2deg.
  if (!computeAyanamsa(jd, zero, &radians))
    return reportCommandError(interp, "***Error*** Ayanamsa : cannot compute ayanamsa value ");
  return answerDouble(interp, rad2deg(radians));
}

// Aya2JDET value [jd_zero_et] turns an ayanamsa value into a Julian day in ET. Without a second
// argument the zero day comes from the global options, not from the current horoscope as in
// Ayanamsa.
int cmdAya2JDET(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2 && objc != 3) return reportUsage(interp, row);
  // Finite reals: an infinite ayanamsa or zero day names its parameter.
  double value = 0, zero = 0;
  if (!readFiniteDouble(objv[1], value))
    return reportCommandError(interp, "***Error*** Usage: Aya2JDET cannot get double from first parameter ");
  long double zeroJd;
  if (objc == 3) {
    if (!readFiniteDouble(objv[2], zero))
      return reportCommandError(interp, "***Error*** Usage: Aya2JDET cannot get double from second parameter ");
    zeroJd = zero;
  } else {
    const TclContext& c = scriptContext();
    if (!c.options)
      return reportCommandError(interp, "***Fatal Error*** Aya2JDET: cannot find zero jd et from options ");
    zeroJd = c.options->astro.zeroDate.jdET();
  }
  long double jd = 0;
  // Two fixed Julian-day limits follow the zero day; any failure of ayanamsaToJD answers the year
  // message below.
  if (!ayanamsaToJD(value, zeroJd, 625398.5L, 2816877.5L, &jd))
    return reportCommandError(interp, "***Error*** Aya2JDET: cannot compute year from ayanamsa value ");
  return answerDouble(interp, jd);
}

// ZeroJDET [-global]: without the switch it answers the current horoscope's zero date, which must
// exist. With -global it answers the options' zero date and needs no horoscope; any other word is
// an error, not a usage report.
int cmdZeroJDET(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 1 && objc != 2) return reportUsage(interp, row);
  if (objc == 2) {
    if (!wordIs(objv[1], "-global"))
      return reportCommandError(interp, "*** ZeroJDET error *** last string parameter must by \"-global\" if present ");
    const TclContext& c = scriptContext();
    if (!c.options) return reportCommandError(interp, "*** ZeroJET error *** cannot find options! ");
    return answerDouble(interp, c.options->astro.zeroDate.jdET());
  }
  if (!hasCurrentHoroscope()) return reportCommandError(interp, kBadCurrentHoroscope);
  return answerDouble(interp, chart().zerodate.jdET());
}

int cmdTypeOfHouse(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 1 && objc != 2) return reportUsage(interp, row);
  if (objc == 2 && !wordIs(objv[1], "-name")) return reportUsage(interp, row);
  const int code = chart().domification;
  // No horoscope check is made: the code is read as stored, and without -name even a code outside
  // 0 to 5 is answered unchanged.
  if (objc == 1) return answerInt(interp, code);
  // The houses treat every code outside the named ones as HINDU.
  constexpr int kFirstSystemText = 3225, kHindu = 5;
  TclContext& c = scriptContext();
  // Resource ids run from 3225, so code 2 loads 3227, while code 9 or -1 falls back to 3225 + 5,
  // which is 3230.
  loadResourceString(kFirstSystemText + (code >= 0 && code <= kHindu ? code : kHindu), c.messageBuffer,
                     kMessageBufferSize);
  return answerText(interp, c.messageBuffer);
}
