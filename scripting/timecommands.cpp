// The time and Vedic commands: the Vedic day, the lunation and its eclipses,
// the lords of time, strengths, bindus, Hindu aspects, friendships and
// qualities, the star conjoined with a body; the conversions that need no
// chart and the debug switch.
#include <cmath>
#include <string>

#include "data/options.h"
#include "engine/hinduaspects.h"
#include "engine/lunation.h"
#include "engine/riseset.h"
#include "engine/vedicchart.h"
#include "engine/vedictables.h"
#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"
#include "platform/strings.h"
#include "scripting/commandkit.h"
#include "scripting/commands.h"
#include "scripting/commandtable.h"
#include "scripting/tclbinding.h"

namespace {

// All the commands here read the one global horoscope through these two accessors, and moon()
// hands out its lunation read-only.
CarteduCiel& chart() { return CurrentHoroscope; }
const lunation& moon() { return CurrentHoroscope.lunation; }

// The description is written into the script context's shared message buffer, bounded by
// kMessageBufferSize, and that buffer is the text the command answers.
int answerEclipse(Tcl_Interp* interp, const EclipseInfo& eclipse) {
  TclContext& c = scriptContext();
  describeEclipse(c.messageBuffer, kMessageBufferSize, eclipse);
  return answerText(interp, c.messageBuffer);
}

// Appends text to a run's text when there is one.
void appendTo(TextSlot* slot, const char* text) {
  // Both the slot pointer and the run text it holds may be null, and either one skips the append
  // silently.
  if (slot && *slot) (*slot)->Append(text);
}

}  // namespace

namespace {

// The error of a command whose answer the chart's Vedic day lacks: where the
// Sun does not rise or set there, it says so in words, else `otherwise`.
std::string withoutTheDay(const char* command, const char* otherwise) {
  // noSunriseOrSunset gives an empty string when the Sun does rise and set for the birth moment
  // and place, and only then is the caller's fallback text used.
  const std::string why =
      noSunriseOrSunset(chart().birthdatehourut, chart().birthplace.longitude, chart().birthplace.latitude);
  // For example, an empty reason with the fallback "x. " for SunSetUT yields "***Error*** SunSetUT
  // x. ", while a non-empty reason r yields "***Error*** SunSetUT r. ".
  return "***Error*** " + std::string(command) + " " + (why.empty() ? std::string(otherwise) : why + ". ");
}

// A sunrise or sunset of the chart's Vedic day.
int answerSunEvent(Tcl_Interp* i, const mydatehour& event, const char* command) {
  constexpr char kNoText[] = "can't translate date to string. ";
  // A valid event that still cannot be written gets the plain conversion error. An invalid event
  // is explained by withoutTheDay, so where the Sun never rises the message says so.
  const std::string failure =
      event.isValid() ? "***Error*** " + std::string(command) + " " + kNoText : withoutTheDay(command, kNoText);
  return answerDateHour(i, event, failure.c_str());
}

// A lord of time, counted from the sunrise that opens the Vedic day.
int answerLord(Tcl_Interp* i, signed char lord, const char* command) {
  // The stored lord is answered only when the chart found its Vedic day. Otherwise the value is
  // not used, and the error gives the reason.
  if (chartHas(ChartValue::vedicDay)) return answerInt(i, lord);
  return reportCommandError(i, withoutTheDay(command, "cannot find the sunrise before the birth. ").c_str());
}

}  // namespace

// The Vedic day opens at the sunrise before the birth, so previoussunrise is read rather than a
// later one.
const NoArgumentShape kSunRiseUT = {[](Tcl_Interp* i) {
  return answerSunEvent(i, chart().sunriseset.previoussunrise, "SunRiseUT");
}};
const NoArgumentShape kSunSetUT = {[](Tcl_Interp* i) {
  return answerSunEvent(i, chart().sunriseset.sunset, "SunSetUT");
}};
// The five phase commands each read one moment already stored in the lunation, from the new moon
// before to the next one, and each has its own fixed error text.
const NoArgumentShape kFirstNewMoonUT = {[](Tcl_Interp* i) {
  return answerDateHour(i, moon().GetPreviousNewMoon(), "***Error*** FirstNewMoonUT can't translate date to string. ");
}};
const NoArgumentShape kFirstQuarterUT = {[](Tcl_Interp* i) {
  return answerDateHour(i, moon().GetFirstQuarter(), "***Error*** FirstQuarterUT can't translate date to string. ");
}};
const NoArgumentShape kFullMoonUT = {[](Tcl_Interp* i) {
  return answerDateHour(i, moon().GetFullMoon(), "***Error*** FullMoonUT can't translate date to string. ");
}};
const NoArgumentShape kLastQuarterUT = {[](Tcl_Interp* i) {
  return answerDateHour(i, moon().GetLastQuarter(), "***Error***  LastQuarterUT can't translate date to string. ");
}};
const NoArgumentShape kSecondNewMoonUT = {[](Tcl_Interp* i) {
  return answerDateHour(i, moon().GetNextNewMoon(), "***Error*** SecondNewMoonUT can't translate date to string. ");
}};
// The three eclipse commands ask the lunation for one syzygy each, and answerEclipse turns it into
// text.
const NoArgumentShape kIsFirstNewMoonEclipse = {
    [](Tcl_Interp* i) { return answerEclipse(i, moon().GetPreviousNewMoonEclipse()); }};
const NoArgumentShape kIsFullMoonEclipse = {[](Tcl_Interp* i) { return answerEclipse(i, moon().GetFullMoonEclipse()); }};
const NoArgumentShape kIsSecondNewMoonEclipse = {
    [](Tcl_Interp* i) { return answerEclipse(i, moon().GetNextNewMoonEclipse()); }};
const NoArgumentShape kMoonDay = {[](Tcl_Interp* i) {
  // GetMoonDay is read only after isMoonDayKnown, because the lunation may have failed to find the
  // lunar day.
  if (!moon().isMoonDayKnown()) return reportCommandError(i, "***Error*** MoonDay: cannot find the lunar day ");
  return answerInt(i, moon().GetMoonDay());
}};
const NoArgumentShape kYearLord = {[](Tcl_Interp* i) { return answerLord(i, chart().lords.yearlord, "YearLord"); }};
const NoArgumentShape kMonthLord = {
    [](Tcl_Interp* i) { return answerLord(i, chart().lords.monthlord, "MonthLord"); }};
const NoArgumentShape kDayLord = {[](Tcl_Interp* i) { return answerLord(i, chart().lords.daylord, "DayLord"); }};
const NoArgumentShape kHourLord = {[](Tcl_Interp* i) { return answerLord(i, chart().lords.hourlord, "HourLord"); }};
// The debug flag is a byte, and any non-zero value answers true.
const NoArgumentShape kGetPRDebug = {[](Tcl_Interp* i) { return answerBool(i, scriptContext().debug != 0); }};

// The total strength as a percentage of the required minimum; 0 for the
// bodies without a minimum (the ascendant to Arudha).
const OneNumberShape kStrengthOfPlanet = {
    kFirstArgumentMustByNumber, kBadNumberOfPlanet, 0, kLastBody, false, [](Tcl_Interp* i, int b) {
      // The minimum is scaled by 60 to the units of atotal. For example, a minimum of 5 gives 300,
      // and an atotal of 450 then answers 450 * 100 / 300 = 150.
      const long double required = minimumShadbala(b) * 60;
      // A body past the strength count, or one with no positive minimum, answers 0 before
      // planetstrengths is indexed. This also avoids dividing by zero.
      if (b >= kPlanetStrengthCount || required <= 0) return answerDouble(i, 0.0L);
      // The strength is answered only from the planet places the chart knows, as knownPlaces
      // reports them, and the given error text is used otherwise.
      return answerComputed(i, knownPlaces(chart()).planets, chart().planetstrengths[b].atotal * 100 / required,
                            "***Error*** StrengthOfPlanet: cannot compute the strength of planet ");
    }};
// A house's strength counts the planets' strengths and the ascendant.
const OneNumberShape kStrengthOfHouse = {
    kFirstArgumentMustByNumber, kBadNumberOfPlanet, 1, 12, false,
    [](Tcl_Interp* i, int n) {
      // House n, from 1 to 12, is stored at n - 1, and its atotal is divided by 60. For example,
      // an atotal of 540 answers 9.
      return answerComputed(i, knownPlaces(chart()).withAscendant(), chart().housestrengths[n - 1].atotal / 60,
                            "***Error*** StrengthOfHouse: cannot compute the strength of house ");
    }};

// -ET is recognised only as the first word, and it switches the answer from the universal-time day
// number to the ephemeris-time one.
int cmdDateUT2JD(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // The hour may be left out: "DateUT2JD 2000-01-01" is midnight.
  const bool et = objc > 1 && std::string(wordText(objv[1])) == "-ET";
  const int first = et ? 2 : 1;
  if (objc <= first) return reportUsage(interp, row);
  // All the remaining words are joined, so a date and hour given as separate words are read as one
  // text.
  Tcl_Obj* joined = tcl::Tcl_ConcatObj(objc - first, objv + first);
  // The joined object is held for the read and released afterwards, even when reading fails. A
  // join that returns null counts as an unreadable date.
  takeTclObject(joined);
  mydatehour date;
  const bool read = joined && date.setFromText(mystring(wordText(joined)));
  releaseTclObject(joined);
  if (!read) return reportCommandError(interp, "***Error*** DateUT2JD can't get date ");
  return answerDouble(interp, et ? date.jdET() : date.jdUT());
}

int cmdToZ360(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return reportUsage(interp, row);
  double value = 0;
  // Only an unreadable word fails here. reduceDegrees then brings the value into a single turn,
  // and answerComputed reports a non-finite value with its own message.
  if (!readDouble(objv[1], value)) return reportCommandError(interp, "*** Error ToZ360 *** cannot get double ");
  // An infinite number of degrees has no place in a turn.
  return answerComputed(interp, true, reduceDegrees(value), "*** Error ToZ360 *** number must be finite ");
}

int cmdFormatSignLongitude(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return reportUsage(interp, row);
  constexpr char kNoDouble[] = "*** Error FormatSignLongitude *** cannot get double ";
  double value = 0;
  // An infinite value has no place in a sign.
  if (!readDouble(objv[1], value) || !std::isfinite(value)) return reportCommandError(interp, kNoDouble);
  // The position inside the sign as the listings write it (never 30 degrees
  // of a sign); a value too large to reduce is taken as 0 degrees of Aries.
  myangle angle;
  // The value is reduced into one turn before formatting, so a longitude past 360 is written in
  // the sign it falls in.
  angle.setDegrees(reduceDegrees(value));
  constexpr int kTextSize = 300;
  char text[kTextSize] = {};
  signed char sign = -1;
  // formatInSign also sets sign. If the first call fails, both text and sign come from a second
  // call at 0 degrees before sign selects a name.
  if (!angle.formatInSign(text, kTextSize, 2, sign)) {
    angle.setDegrees(0);
    angle.formatInSign(text, kTextSize, 2, sign);
  }
  char name[64] = {};
  // The sign's name is the resource whose number is the base plus the sign index from
  // formatInSign.
  loadResourceString(3188 + sign, name, sizeof name);
  std::string whole = std::string(text) + " " + name;
  // The joined answer is cut to the formatting buffer's size less one, the same bound the text
  // itself keeps.
  if (whole.size() > kTextSize - 1) whole.resize(kTextSize - 1);
  return answerInMessageBuffer(interp, whole.c_str());
}

// HAspectedBy and HFriendShip: np_aspected np_aspecting -rasi|-nav.
namespace {
// PairQuery holds what differs between the two pair commands: the name used in switch errors, the
// out-of-range message, and the function that answers once both bodies have passed their checks.
struct PairQuery {
  const char* name;
  const char* outOfRange;
  int (*answer)(Tcl_Interp* interp, int a, int b, bool navamsa);
};
// The numbers are read before the switches and range-checked after them, so a bad switch is
// reported by parseCommandSwitches ahead of any range error.
int pairQuery(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const PairQuery& q) {
  if (objc != 3 && objc != 4) return reportUsage(interp, row);
  int a = 0, b = 0;
  if (!readInt(objv[1], a) || !readInt(objv[2], b)) return reportUsage(interp, row);
  CommandSwitches s;
  // Only the optional fourth word is parsed as a chart switch, and it sets s.navamsa for the
  // answer.
  if (parseCommandSwitches(interp, objc, objv, 3, kChartWords, kChartGroup, q.name, s) != TCL_OK) return TCL_ERROR;
  if (a < 0 || a > kLastBody || b < 0 || b > kLastBody) return reportCommandError(interp, q.outOfRange);
  // No aspect or relationship is judged from places the chart lacks.
  if (!knownPlaces(chart()).pair(a, b)) return reportCommandError(interp, q.outOfRange);
  return q.answer(interp, a, b, s.navamsa);
}
}  // namespace

int cmdHAspectedBy(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // The table is static, so it is built on the first call. The same chart is passed for both
  // bodies, and the Hindu aspect table held by the script context decides whether b aspects a. A
  // true result answers 1 and a false one answers 0.
  static const PairQuery q = {"HAspectedBy", "*** Error *** Bad number of planet ", [](Tcl_Interp* i, int a, int b, bool nav) {
                                return answerInt(i, hinduAspectOnPlanet(a, b, &chart(), &chart(), nav,
                                                                        scriptContext().hinduAspects.get(), nullptr)
                                                        ? 1
                                                        : 0);
                              }};
  return pairQuery(row, interp, objc, objv, q);
}
int cmdHFriendShip(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const PairQuery q = {"HFriendShip", "*** Error HFriendShip *** Bad number of planet ",
                              [](Tcl_Interp* i, int a, int b, bool nav) {
                                // Each pair keeps two answers: index 0 for the rasi chart and 1
                                // for the navamsa.
                                return answerInt(i, chart().planetfriendships[a][b][nav ? 1 : 0]);
                              }};
  return pairQuery(row, interp, objc, objv, q);
}

int cmdSetPRDebug(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // With no argument the flag toggles. -on and -off set it directly, and any other word is a usage
  // error that leaves the flag unchanged.
  if (objc != 1 && objc != 2) return reportUsage(interp, row);
  TclContext& c = scriptContext();
  uint8_t debug = c.debug ? 0 : 1;
  if (objc == 2) {
    if (wordIs(objv[1], "-on"))
      debug = 1;
    else if (wordIs(objv[1], "-off"))
      debug = 0;
    else
      return reportUsage(interp, row);
  }
  c.debug = debug;
  // Only switching on is announced, on both the output and error runs. The length leaves out the
  // terminating null.
  if (debug) {
    constexpr char kOn[] = "Debug is on\n";
    constexpr int kLength = sizeof kOn - 1;
    emitRunText(c.outputText, TCL_STDOUT, kOn, kLength, true);
    emitRunText(c.errorText, TCL_STDERR, kOn, kLength, true);
  }
  return answerBool(interp, debug != 0);
}

int cmdNumberOfBindus(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3 && objc != 4) return reportUsage(interp, row);
  bool afterReductions = false;
  // Without a third word the count before the -AR reduction is answered, the same as with -BR.
  if (objc == 4) {
    if (wordIs(objv[3], "-AR"))
      afterReductions = true;
    else if (!wordIs(objv[3], "-BR"))
      return reportCommandError(interp, "Error: NumberOfBindus: third argument must be -BR or -AR ");
  }
  int sign = 0, planet = 0;
  if (!readInt(objv[1], sign) || sign < 0 || sign > 11)
    return reportCommandError(interp, "Error: NumberOfBindus: first argument nsign must be from 0 to 11 ");
  if (!readInt(objv[2], planet) || planet < SUN || planet > SATURN)
    return reportCommandError(interp,
                              "Error: NumberOfBindus: second argument nashtaka must be from 0 to 6, Sun to Saturn ");
  if (!knownPlaces(chart()).withAscendant())
    return reportCommandError(interp,
                              "Error: NumberOfBindus: second argument nashtaka must be from 0 to 6, Sun to Saturn ");
  // Each sign row keeps two counts per planet side by side: column planet * 2 holds the count
  // without -AR and planet * 2 + 1 the count with it. For example, Saturn, 6, with -AR reads
  // column 13.
  return answerInt(interp, chart().signsbindus[sign][planet * 2 + (afterReductions ? 1 : 0)]);
}

int cmdStarConjunctionWith(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) return reportUsage(interp, row);
  int body = 0;
  // The bodies the message names, 0 to 14; no star is found beside a place
  // the chart lacks.
  constexpr int kLastConjoinedBody = 14;
  // chartHas is tested last, so it only ever sees a body from 0 to 14.
  if (!readInt(objv[1], body) || body < 0 || body > kLastConjoinedBody || !chartHas(ChartValue::fixedPlace, body))
    return reportCommandError(interp, "Error: StarConjunctionWith: first argument nplanet must be from 0 to 14 ");
  double orb = 0;
  if (!readFiniteDouble(objv[2], orb))
    return reportCommandError(interp, "Error: StarConjunctionWith: second argument orbe must be a decimal number ");
  TclContext& c = scriptContext();
  int problem = 1;
  int32_t id = -1;
  // Without options or a loaded star list, no search runs and problem stays 1, which leads to the
  // warning.
  if (c.options && c.stars)
    findStarNearLongitude(chart().fixgeoplanetpositions[body].longitude, orb, chart().birthdatehourut,
                          chart().zerodate, c.stars.get(), id, problem);
  // On any problem the warning is written to both the output and error runs, and the answer is -1
  // whatever id the search left.
  if (problem) {
    copyMessage(c.messageBuffer,
                "*** Warning StarConjunctionWith ***  cannot find stars cunjunctions. Check stars file path please.\n");
    appendTo(c.outputText, c.messageBuffer);
    appendTo(c.errorText, c.messageBuffer);
    id = -1;
  }
  return answerInt(interp, id);
}

int cmdHQualityOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) return reportUsage(interp, row);
  int body = 0, reference = 0;
  if (!readInt(objv[1], body) || !readInt(objv[2], reference)) return reportUsage(interp, row);
  if (body < 0 || body > kLastBody)
    return reportCommandError(interp, "*** Error *** HQualityOfPlanet: Bad number of planet as first argument ");
  // The reference runs from 0 to 18 and becomes the second index of planetsqualities.
  if (reference < 0 || reference > 18)
    return reportCommandError(interp,
                              "*** Error *** HQualityOfPlanet: Bad number of crosschecking as second argument ");
  // The error of the argument whose place the quality lacks.
  switch (knownPlaces(chart()).qualityGap(body, reference)) {
    case 0: break;
    // A gap of 1 blames the body's place, and any other non-zero gap blames the reference's place.
    case 1: return reportCommandError(interp, "*** Error *** HQualityOfPlanet: Bad number of planet as first argument ");
    default:
      return reportCommandError(interp,
                                "*** Error *** HQualityOfPlanet: Bad number of crosschecking as second argument ");
  }
  return answerInt(interp, chart().planetsqualities[body][reference]);
}
