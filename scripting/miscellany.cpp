// The scripts' horoscope-list and miscellaneous commands.
#include "documents/interpretation.h"
#include "data/options.h"
#include "engine/hinduaspects.h"
#include "engine/vedictables.h"
#include "foundation/mystring.h"
#include "platform/msgbox.h"
#include "scripting/commandkit.h"
#include "scripting/commandtable.h"
#include "scripting/commands.h"
#include "scripting/tclbinding.h"

// exit: the program and its interpreters stay; the script is told so and goes on.
int cmdExit(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  // The box is task-modal, so the script waits until it is dismissed before going on.
  msgbox::showTaskModal(
      "Direct call to exit function not allowed, please use destroy on the main window or return", "Error",
      msgbox::Icon::error);
  // The answer is TCL_OK, not TCL_ERROR, so no enclosing catch or error handler fires and
  // evaluation goes on with the command after the `exit` call.
  return TCL_OK;
}

namespace {

// All chart commands read the global CurrentHoroscope through this reference, so RemoveHoroscope's
// copy into it changes what they all see.
CarteduCiel& chart() { return CurrentHoroscope; }
// Null when the run carries no options; every caller checks before reading a field.
const Options* runOptions() { return scriptContext().options.get(); }
// Null when no stars file is loaded for the run; the star commands turn that into their "not
// loaded" error.
const mylist_star* runStars() { return scriptContext().stars.get(); }

}  // namespace

const NoArgumentShape kIsCurrentHoroscopeValid = {[](Tcl_Interp* i) { return answerBool(i, hasCurrentHoroscope()); }};
// currentIndex counts from 0 while scripts count from 1: index 0 answers 1. RemoveHoroscope
// subtracts the 1 again.
const NoArgumentShape kGetCurrentHoroscopeNumber = {
    [](Tcl_Interp* i) { return answerLong(i, static_cast<long>(scriptContext().currentIndex) + 1); }};
// The array's own size is passed along, so the answer reads no further than that fixed-size field.
const NoArgumentShape kBirthCounty = {
    [](Tcl_Interp* i) { return answerField(i, chart().birthplace.county, sizeof chart().birthplace.county); }};
const NoArgumentShape kBirthCity = {
    [](Tcl_Interp* i) { return answerField(i, chart().birthplace.city, sizeof chart().birthplace.city); }};
const NoArgumentShape kBirthTZ = {[](Tcl_Interp* i) { return answerInt(i, chart().birthplace.timezone); }};
const NoArgumentShape kBirthState = {[](Tcl_Interp* i) { return answerField(i, chart().state, sizeof chart().state); }};
const NoArgumentShape kBirthCountry = {
    [](Tcl_Interp* i) { return answerField(i, chart().country, sizeof chart().country); }};
const NoArgumentShape kGetHoroscopeCount = {[](Tcl_Interp* i) {
  const TclContext& c = scriptContext();
  // A run without a horoscope list answers 0 instead of an error.
  return answerLong(i, c.horoscopes ? static_cast<long>(c.horoscopes->getCount()) : 0);
}};
// Always the fixed body count, whatever the chart holds.
const NoArgumentShape kGetPlanetCount = {[](Tcl_Interp* i) { return answerLong(i, kBodyCount); }};
// The three settings of the run's options; 0 when the run has none.
const NoArgumentShape kGetAstroType = {
    [](Tcl_Interp* i) { return answerInt(i, runOptions() ? runOptions()->astro.movableZodiac : 0); }};
const NoArgumentShape kIsSHSD = {
    [](Tcl_Interp* i) { return answerInt(i, runOptions() ? runOptions()->astro.signsAndHousesSameDirection : 0); }};
const NoArgumentShape kIsHouseCuspCenter = {
    [](Tcl_Interp* i) { return answerInt(i, runOptions() ? runOptions()->astro.houseCentreOnCusp : 0); }};
// Unlike GetHoroscopeCount, a missing list is an error here, not 0.
const NoArgumentShape kGetStarsCount = {[](Tcl_Interp* i) {
  if (!runStars()) return reportCommandError(i, "***Error*** : GetStarsCount Stars file not loaded in memory ");
  return answerLong(i, static_cast<long>(runStars()->getCount()));
}};
// Always "US", whatever the options say.
const NoArgumentShape kGetLang = {[](Tcl_Interp* i) { return answerText(i, "US"); }};
const NoArgumentShape kGetHoroscopeDirectory = {[](Tcl_Interp* i) {
  if (!runOptions())
    return reportCommandError(i, "***Error**** Usage: GetHoroscopeDirectory null options pointer ");
  // The directory is a fixed-size array; its size bounds what answerPath reads.
  return answerPath(i, runOptions()->horoscopeDirectory, sizeof runOptions()->horoscopeDirectory);
}};
// The argument must be a number from 0 to kLastBody; the two messages cover a non-number and a
// number outside that range.
const OneNumberShape kGetKalaBala = {
    "***Error GetKalaBala*** first argument must by a number ", "***Error GetKalaBala*** : bad number of planet ", 0,
    kLastBody, false, [](Tcl_Interp* i, int b) {
      // Bodies from kPlanetStrengthCount up to kLastBody have no strength entry and answer 0.0
      // rather than an error.
      if (b >= kPlanetStrengthCount) return answerDouble(i, 0.0L);
      const PlanetStrength& s = chart().planetstrengths[b];
      // Kala bala is the sum of the four strength parts; whether the chart's planet places are
      // known decides between that sum and the error message.
      return answerComputed(i, knownPlaces(chart()).planets, s.ahour + s.athirdday + s.alunation + s.aymdh,
                            "***Error GetKalaBala*** : cannot compute the strength of planet ");
    }};

// HQualityOfAspect takes two bodies (0..kLastBody each) and a third number of 0..18, e.g.
// "HQualityOfAspect 0 1 5", and answers the combined quality.
int cmdHQualityOfAspect(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int values[3] = {};
  // A wrong word count and an unreadable number both give the usage text; only range faults get
  // their own message.
  if (objc != 4) return reportUsage(interp, row);
  for (int k = 0; k < 3; ++k)
    if (!readInt(objv[k + 1], values[k])) return reportUsage(interp, row);
  static const char* const kOutOfRange[3] = {"*** Error *** HQualityOfAspect: first argument out of range ",
                                             "*** Error *** HQualityOfAspect: second argument out of range ",
                                             "*** Error *** HQualityOfAspect: third argument out of range "};
  // The range check is per argument and stops at the first fault, so "0 99 40" reports only the
  // second argument.
  const int highest[3] = {kLastBody, kLastBody, 18};
  for (int k = 0; k < 3; ++k)
    if (values[k] < 0 || values[k] > highest[k]) return reportCommandError(interp, kOutOfRange[k]);
  // The error of the first argument whose place the quality lacks.
  if (const int gap = knownPlaces(chart()).aspectQualityGap(values[0], values[1], values[2]); gap != 0)
    return reportCommandError(interp, kOutOfRange[gap - 1]);
  // The 99 is what gets answered if combinedAspectQuality leaves the value unwritten.
  int8_t quality = 99;
  // The run's Hindu aspect table is passed along with the current chart.
  combinedAspectQuality(values[0], values[1], values[2], &chart(), scriptContext().hinduAspects.get(), &quality);
  return answerInt(interp, quality);
}

int cmdAltitudeAzimuthOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // The forms are "AltitudeAzimuthOfPlanet body" or "AltitudeAzimuthOfPlanet body
  // -Altitude|-Azimuth"; without the third word the altitude (elevation) is answered.
  if (objc != 2 && objc != 3) return reportUsage(interp, row);
  bool azimuth = false;
  if (objc == 3) {
    if (wordIs(objv[2], "-Azimuth"))
      azimuth = true;
    else if (!wordIs(objv[2], "-Altitude"))
      return reportCommandError(
          interp, "***Error AltitudeAzimuthOfPlanet*** if present, third argument must be -Altitude or -Azimuth ");
  }
  int body = 0;
  if (!readNumber(interp, objv[1], 0, kLastBody, "***Error AltitudeAzimuthOfPlanet*** first argument must by a number ",
                  "***Error AltitudeAzimuthOfPlanet*** : bad number of planet ", body))
    return TCL_ERROR;
  const BodyAzimuthElevation& e = chart().azimuthelevation[body];
  // The value is answered only when the chart has the movable place of that body; otherwise the
  // message.
  return answerComputed(interp, chartHas(ChartValue::movablePlace, body), azimuth ? e.azimuth : e.elevation,
                        "***Error AltitudeAzimuthOfPlanet*** : bad number of planet ");
}

// nfii counts the interpretation texts of a file number, 1 when none is given; a negative count
// from countInterpretationTexts means the file was not found.
int cmdNfii(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc > 2) return reportUsage(interp, row);
  int file = 1;
  if (objc == 2 && !readInt(objv[1], file))
    return reportCommandError(interp, "*** Error *** nfii: if present, first argument must be a number ");
  const int32_t count = countInterpretationTexts(file);
  if (count < 0) return reportCommandError(interp, "*** Error *** nfii: cannot find file ");
  return answerLong(interp, count);
}

// NameOfStar, CommentOfStar, IdOfStar: nstar, a position in the run's list.
namespace {
// Holds the three messages and the answer of one star command, so NameOfStar, CommentOfStar and
// IdOfStar share one checking path.
struct StarQuery {
  const char* notNumber;
  const char* notLoaded;
  const char* outOfRange;
  int (*answer)(Tcl_Interp* interp, const star& s);
};
int starQuery(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const StarQuery& q) {
  if (objc != 2) return reportUsage(interp, row);
  int position = 0;
  // The number is checked before the stars list, so a non-number reports that even when no stars
  // file is loaded.
  if (!readInt(objv[1], position)) return reportCommandError(interp, q.notNumber);
  if (!runStars()) return reportCommandError(interp, q.notLoaded);
  // The unsigned cast is done only after the negative case is ruled out; with 10 stars, positions
  // 0..9 pass.
  if (position < 0 || static_cast<uint32_t>(position) >= runStars()->getCount())
    return reportCommandError(interp, q.outOfRange);
  return q.answer(interp, *runStars()->at(static_cast<uint32_t>(position)));
}
}  // namespace

int cmdNameOfStar(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // Static, so the table is built once on the first call and reused.
  static const StarQuery q = {"***Error*** : NameOfStar must by a number ",
                              "***Error*** : NameOfStar Stars file not loaded in memory ",
                              "***Error*** : NameOfStar cannot read record, out of range ",
                              [](Tcl_Interp* i, const star& s) { return answerText(i, s.GetName()); }};
  return starQuery(row, interp, objc, objv, q);
}
int cmdCommentOfStar(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const StarQuery q = {"***Error*** : CommentOfStar must by a number ",
                              "***Error*** : CommentOfStar Stars file not loaded in memory ",
                              "***Error*** : CommentOfStar cannot read record, out of range ",
                              [](Tcl_Interp* i, const star& s) { return answerText(i, s.GetComment()); }};
  return starQuery(row, interp, objc, objv, q);
}
int cmdIdOfStar(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const StarQuery q = {"***Error*** : IdOfStar must by a number ",
                              "***Error*** : IdOfStar Stars file not loaded in memory ",
                              "***Error*** : IdOfStar cannot read record, out of range ",
                              [](Tcl_Interp* i, const star& s) { return answerInt(i, s.GetId()); }};
  return starQuery(row, interp, objc, objv, q);
}

// IdStar2Num searches the loaded stars in order and answers the 0-based position of the first one
// with that id, the same position NameOfStar takes, or -1 when none has it.
int cmdIdStar2Num(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return reportUsage(interp, row);
  long id = 0;
  if (!readLong(objv[1], id)) return reportCommandError(interp, "***Error*** : IdStar2Num idstar must by a number ");
  if (!runStars()) return reportCommandError(interp, "***Error*** : IdStar2Num Stars file not loaded in memory ");
  for (uint32_t k = 0; k < runStars()->getCount(); ++k)
    if (static_cast<long>(runStars()->at(k)->GetId()) == id) return answerLong(interp, static_cast<long>(k));
  return answerLong(interp, -1);
}

int cmdJD2UTDate(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) return reportUsage(interp, row);
  double jd = 0;
  if (!readDouble(objv[1], jd))
    return reportCommandError(interp, "*** Error JD2UTDate *** errror parsing jd first argument ");
  // The second word says whether jd counts in ET or UT; any word but these two is an error.
  const bool et = wordIs(objv[2], "-ET");
  if (!et && !wordIs(objv[2], "-UT"))
    return reportCommandError(interp, "*** Error JD2UTDate *** errror parsing second argument ");
  mydatehour date;
  if (et)
    date.setJDET(jd);
  else
    date.setJDUT(jd);
  // A Julian day that is no date the program can write (infinite, or beyond
  // the years it counts) fails as the other date commands fail.
  return answerDateHour(interp, date, "*** Error JD2UTDate *** jd first argument is no date ");
}

// RemoveHoroscope [position] removes the horoscope at a 1-based position, or the last one when no
// position is given.
int cmdRemoveHoroscope(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc > 2) return reportUsage(interp, row);
  long index = -1;  // the last horoscope
  if (objc == 2) {
    long position = 0;
    if (!readLong(objv[1], position))
      return reportCommandError(interp, "*** Error RemoveHoroscope *** error parsing position argument ");
    if (position == 0)
      return reportCommandError(interp, "*** Error RemoveHoroscope *** error position cannot be zero ");
    // Position 3 gives index 2. A negative position, e.g. -1, gives index -2, which the range
    // check below turns into a silent no-op.
    index = position - 1;
  }
  TclContext& c = scriptContext();
  // An empty or missing list is an error even when a position is given.
  if (!c.horoscopes || c.horoscopes->getCount() == 0)
    return reportCommandError(interp, "*** Error RemoveHoroscope *** empty horoscope list ");
  const long count = static_cast<long>(c.horoscopes->getCount());
  if (objc == 1) index = count - 1;
  // A position past the end (e.g. 7 in a list of 5) removes nothing and still answers TCL_OK.
  if (index < 0 || index >= count) return TCL_OK;  // nothing to remove
  const bool wasCurrent = index == c.currentIndex;
  c.horoscopes->removeAt(static_cast<uint32_t>(index));
  // Removing at or before the current entry shifts it down, so it keeps pointing at the same
  // chart: current 4, removing index 2, becomes 3. When the current entry itself is removed, the
  // one before it becomes current.
  if (c.currentIndex >= index) --c.currentIndex;
  // The commands read CurrentHoroscope: when the chart it held is gone, it
  // takes the chart that is now current.
  if (wasCurrent && hasCurrentHoroscope())
    CurrentHoroscope = *c.horoscopes->at(static_cast<uint32_t>(c.currentIndex));
  return TCL_OK;
}
