// The sign, house, lord and longitude commands: where the bodies and cusps
// of the current horoscope stand. They read CurrentHoroscope and compute
// nothing: the houses and lords come from the engine's lookups. An answer
// made from a place or cusp the chart lacks is the command's error (chartHas).
#include <cmath>

#include "engine/vedictables.h"
#include "foundation/mymath.h"
#include "foundation/names.h"
#include "platform/strings.h"
#include "scripting/commandkit.h"
#include "scripting/commands.h"
#include "scripting/commandtable.h"

namespace {

CarteduCiel& chart() { return CurrentHoroscope; }
const BodyPosition& movable(int body) { return CurrentHoroscope.movablegeoplanetpositions[body]; }
const BodyPosition& fixed(int body) { return CurrentHoroscope.fixgeoplanetpositions[body]; }
const long double* cusps(bool movableZodiac) {
  return movableZodiac ? CurrentHoroscope.movablehouses : CurrentHoroscope.fixhouses;
}
int answerHouse(Tcl_Interp* interp, bool found, int house, const char* failure) {
  return answerComputedInt(interp, found, house, failure);
}
ChartValue cuspOf(bool movableZodiac) { return movableZodiac ? ChartValue::movableCusp : ChartValue::fixedCusp; }
ChartValue placeOf(bool movableZodiac) { return movableZodiac ? ChartValue::movablePlace : ChartValue::fixedPlace; }
// The navamsa houses are whole signs counted from the ascendant's navamsa sign.
bool hasNavamsaHouses() { return chartHas(ChartValue::fixedSigns, AS); }

// A navamsa house h (0..11) from the sign distance, numbered in the direction.
int navamsaHouse(int sign, bool opposite) {
  int h = normalizeSign(sign - navamsaAscendantSign());
  if (opposite) h = (12 - h) % 12;
  return h + 1;
}

}  // namespace

// The one-number commands of this group.
const OneNumberShape kFixSignOccupiedByPlanet = {
    kMustByNumber, kBadNumberOfPlanet, 0, kLastBody, false, [](Tcl_Interp* i, int b) {
      return answerComputedInt(i, chartHas(ChartValue::fixedSigns, b), chart().subs[b][0],
                               "***Error*** FixSignOccupiedByPlanet: cannot find longitude of planet ");
    }};
const OneNumberShape kMovSignOccupiedByPlanet = {
    kMustByNumber, kBadNumberOfPlanet, 0, kLastBody, false, [](Tcl_Interp* i, int b) {
      return answerComputedInt(i, chartHas(ChartValue::movablePlace, b), signOf(movable(b).longitude),
                               "***Error*** MovSignOccupiedByPlanet: cannot find longitude of planet ");
    }};
namespace {
// The longitude in degrees of cusp index c, or the error naming the command.
int answerCusp(Tcl_Interp* interp, bool movableZodiac, int c, const char* error) {
  return answerComputed(interp, chartHas(cuspOf(movableZodiac), c), rad2deg(cusps(movableZodiac)[c]), error);
}
// The first lord of the house's sign, or the error naming the command.
int answerHouseLord(Tcl_Interp* interp, int house, int rank, bool movableZodiac, bool opposite, const char* error) {
  const int lord = movableZodiac ? lordOfMovableHouse(house, rank, opposite, &chart())
                                 : lordOfFixedHouse(house, rank, opposite, &chart());
  return answerComputedInt(interp, chartHas(cuspOf(movableZodiac), cuspIndexOfHouse(house, opposite)), lord, error);
}
}  // namespace
const OneNumberShape kFixLongOfHouse = {
    "***Error*** : FixLongOfHouse argument must by a number ", "***Error*** : FixLongOfHouse bad number of house ",
    1, 12, false, [](Tcl_Interp* i, int n) {
      return answerCusp(i, false, n - 1, "***Error*** FixLongOfHouse: cannot find the cusp of house ");
    }};
const OneNumberShape kFixLongOfHouse2 = {
    "***Error*** : FixLongOfHouse2 argument must by a number ",
    "***Error*** : FixLongOfHouse2 bad number of house ", 1, 12, false, [](Tcl_Interp* i, int n) {
      return answerCusp(i, false, cuspIndexOfHouse(n, true),
                        "***Error*** FixLongOfHouse2: cannot find the cusp of house ");
    }};
const OneNumberShape kMovLongOfHouse = {
    kArgumentMustByNumber, kBadNumberOfHouse, 1, 12, false, [](Tcl_Interp* i, int n) {
      return answerCusp(i, true, n - 1, "***Error*** MovLongOfHouse: cannot find the cusp of house ");
    }};
const OneNumberShape kNameOfPlanet = {
    kMustByNumber, kBadNumberOfPlanet, 0, kLastBody, false,
    [](Tcl_Interp* i, int b) {
      TclContext& c = scriptContext();
      planetName(b, c.messageBuffer, kMessageBufferSize);
      return answerText(i, c.messageBuffer);
    }};
const OneNumberShape kNameOfSub = {
    kMustByNumber, "***Error*** : bad number of sub ", 0, 12, false,
    [](Tcl_Interp* i, int n) {
      TclContext& c = scriptContext();
      subdivisionName(n, c.messageBuffer, kMessageBufferSize);
      return answerText(i, c.messageBuffer);
    }};
const OneNumberShape kNameOfSign = {
    kMustByNumber, kBadNumberOfPlanet, 0, 11, false,
    [](Tcl_Interp* i, int s) {
      TclContext& c = scriptContext();
      loadResourceString(3188 + s, c.messageBuffer, kMessageBufferSize);
      return answerText(i, c.messageBuffer);
    }};
const OneNumberShape kFixLordOfHouse = {
    kArgumentMustByNumber, kBadNumberOfHouse, 1, 12, false, [](Tcl_Interp* i, int n) {
      return answerHouseLord(i, n, 0, false, false, "***Error*** FixLordOfHouse: cannot find the cusp of house ");
    }};
const OneNumberShape kFixLordOfHouse2 = {
    kFirstArgumentMustByNumber, kBadNumberOfHouse, 1, 12, false, [](Tcl_Interp* i, int n) {
      return answerHouseLord(i, n, 0, false, true, "***Error*** FixLordOfHouse2: cannot find the cusp of house ");
    }};
const OneNumberShape kMovLordOfHouse = {
    kArgumentMustByNumber, kBadNumberOfHouse, 1, 12, false, [](Tcl_Interp* i, int n) {
      return answerHouseLord(i, n, 0, true, false, "***Error*** MovLordOfHouse: cannot find the cusp of house ");
    }};
const OneNumberShape kMovLordOfHouse2 = {
    kFirstArgumentMustByNumber, kBadNumberOfHouse, 1, 12, false, [](Tcl_Interp* i, int n) {
      return answerHouseLord(i, n, 0, true, true, "***Error*** MovLordOfHouse2: cannot find the cusp of house ");
    }};
const OneNumberShape kFixLongOfPlanet = {
    kArgumentMustByNumber, kBadNumberOfPlanet, 0, kLastBody, false, [](Tcl_Interp* i, int b) {
      return answerComputed(i, chartHas(ChartValue::fixedPlace, b), fixed(b).longitude,
                            "***Error*** FixLongOfPlanet: cannot find longitude of planet ");
    }};
const OneNumberShape kMovLongOfPlanet = {
    kArgumentMustByNumber, kBadNumberOfPlanet, 0, kLastBody, false, [](Tcl_Interp* i, int b) {
      return answerComputed(i, chartHas(ChartValue::movablePlace, b), movable(b).longitude,
                            "***Error***  MovLongOfPlanet: connot find longitude of planet ");
    }};

int cmdSignOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 4) return reportUsage(interp, row);
  int body = 0;
  if (!readNumber(interp, objv[1], 0, kLastBody, "***Error*** SignOfPlanet: nplanet must by a number ",
                  "***Error*** SignOfPlanet: bad number of planet ", body))
    return TCL_ERROR;
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kZodiacWords | kChartWords, kZodiacGroup | kChartGroup,
                           "SignOfPlanet", s) != TCL_OK)
    return TCL_ERROR;
  if (s.movable)
    return answerComputedInt(interp, chartHas(ChartValue::movablePlace, body), signOf(movable(body).longitude),
                             "***Error*** SignOfPlanet : cannot get movable longitude of planet");
  return answerComputedInt(interp, chartHas(ChartValue::fixedSigns, body), chart().subs[body][s.navamsa ? 4 : 0],
                           "***Error*** SignOfPlanet : cannot get fixed longitude of planet");
}

int cmdSignOfPoint(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return reportUsage(interp, row);
  double value = 0;
  if (!readDouble(objv[1], value))
    return reportCommandError(interp, "***Error*** SignOfPoint: point_longitude must by a number ");
  if (!(value >= 0 && value < 360))
    return reportCommandError(interp, "***Error*** SignOfPoint: point_longitude must by in [0, 360[ ");
  return answerInt(interp, static_cast<int>(value / 30));
}

int cmdSignOfHouse(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 5) return reportUsage(interp, row);
  int house = 0;
  if (!readNumber(interp, objv[1], 1, 12, "***Error*** SignOfHouse: argument must by a number ",
                  "***Error*** SignOfHouse:  bad number of house ", house))
    return TCL_ERROR;
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kZodiacWords | kChartWords | kDirectionWords,
                           kZodiacGroup | kChartGroup | kDirectionGroup, "SignOfHouse", s) != TCL_OK)
    return TCL_ERROR;
  constexpr char kNoCusp[] = "***Error*** SignOfHouse: cannot find the cusp of house ";
  const int c = cuspIndexOfHouse(house, s.opposite);
  if (s.navamsa)
    return answerComputedInt(interp, hasNavamsaHouses(), normalizeSign(navamsaAscendantSign() + c), kNoCusp);
  return answerComputedInt(interp, chartHas(cuspOf(s.movable), c), signOf(rad2deg(cusps(s.movable)[c])), kNoCusp);
}

int cmdLongOfHouse(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 5) return reportUsage(interp, row);
  int house = 0;
  if (!readNumber(interp, objv[1], 1, 12, "***Error*** LongOfHouse: argument must by a number ",
                  "***Error*** LongOfHouse:  bad number of house ", house))
    return TCL_ERROR;
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kZodiacWords | kChartWords | kDirectionWords,
                           kZodiacGroup | kChartGroup | kDirectionGroup, "LongOfHouse", s) != TCL_OK)
    return TCL_ERROR;
  if (s.navamsa)
    return reportCommandError(
        interp, "***Error*** LongOfHouse:  cannot get the longitude of house for navamsa horoscope ");
  return answerCusp(interp, s.movable, cuspIndexOfHouse(house, s.opposite),
                    "***Error*** LongOfHouse: cannot find the cusp of house ");
}

// HouseOccupiedByPlanet and HouseOccupiedByPlanet2: [-center] nplanet, the
// second numbering the houses against the signs.
namespace {
int houseOccupied(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool opposite) {
  if (objc != 2 && objc != 3) return reportUsage(interp, row);
  if (objc == 3 && !wordIs(objv[1], "-center")) return reportUsage(interp, row);
  int body = 0;
  if (!readNumber(interp, objv[objc - 1], 0, kLastBody, kMustByNumber, kBadNumberOfPlanet, body, true))
    return TCL_ERROR;
  int8_t house = -1;
  const bool found = houseOfBody(body, &chart(), house, opposite, objc == 3);
  return answerHouse(interp, found, house, "***Error*** : can't find house ");
}
}  // namespace

int cmdHouseOccupiedByPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return houseOccupied(row, interp, objc, objv, false);
}
int cmdHouseOccupiedByPlanet2(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return houseOccupied(row, interp, objc, objv, true);
}

int cmdHouseOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 5) return reportUsage(interp, row);
  int body = 0;
  if (!readNumber(interp, objv[1], 0, kLastBody, "***Error*** HouseOfPlanet: must by a number ",
                  "***Error*** HouseOfPlanet: bad number of planet ", body, true))
    return TCL_ERROR;
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kChartWords | kDirectionWords | kCentreWords,
                           kChartGroup | kDirectionGroup, "HouseOfPlanet", s) != TCL_OK)
    return TCL_ERROR;
  constexpr char kNotFound[] = "***Error*** HouseOfPlanet: can't find house ";
  if (s.navamsa)
    return answerHouse(interp, hasNavamsaHouses() && chartHas(ChartValue::fixedSigns, body),
                       navamsaHouse(chart().subs[body][4], s.opposite), kNotFound);
  int8_t house = -1;
  const bool found = houseOfBody(body, &chart(), house, s.opposite, s.centres);
  return answerHouse(interp, found, house, kNotFound);
}

int cmdHouseOfPoint(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 6) return reportUsage(interp, row);
  constexpr char kNotFound[] = "***Error*** HouseOfPoint: can't find house ";
  double value = 0;
  if (!readLongitudeDegrees(objv[1], value))
    return reportCommandError(interp, "***Error*** HouseOfPoint: must by a number ");
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kZodiacWords | kChartWords | kDirectionWords | kCentreWords,
                           kZodiacGroup | kChartGroup | kDirectionGroup, "HouseOfPoint", s) != TCL_OK)
    return TCL_ERROR;
  if (s.navamsa) {
    // The sign is taken modulo 12 before it becomes an integer.
    const int sign = static_cast<int>(std::fmod(std::trunc(value / 30), 12.0));
    return answerHouse(interp, hasNavamsaHouses(), navamsaHouse(sign, s.opposite), kNotFound);
  }
  int8_t house = -1;
  const bool found = houseOfLongitude(value, &chart(), house, s.opposite, s.centres, !s.movable);
  return answerHouse(interp, found, house, kNotFound);
}

int cmdLordOfHouse(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 6) return reportUsage(interp, row);
  int house = 0;
  if (!readNumber(interp, objv[1], 1, 12, "***Error*** LordOfHouse: first argument must by a number ",
                  "***Error*** LordOfHouse: bad number of house ", house))
    return TCL_ERROR;
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kZodiacWords | kChartWords | kDirectionWords | kRankWords,
                           kZodiacGroup | kChartGroup | kDirectionGroup, "LordOfHouse", s) != TCL_OK)
    return TCL_ERROR;
  constexpr char kNoCusp[] = "***Error*** LordOfHouse: cannot find the cusp of house ";
  if (s.navamsa) {
    const int step = s.opposite ? -(house - 1) : house - 1;
    return answerComputedInt(interp, hasNavamsaHouses(),
                             rulerOfSign(normalizeSign(navamsaAscendantSign() + step), s.rank), kNoCusp);
  }
  return answerHouseLord(interp, house, s.rank, s.movable, s.opposite, kNoCusp);
}

int cmdLordOfSign(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 4) return reportUsage(interp, row);
  int sign = 0;
  if (!readNumber(interp, objv[1], 0, 11, "***Error*** LordOfSign: first argument must by a number ",
                  "***Error*** LordOfSign: bad number of sign must be between 0 and 11 ", sign))
    return TCL_ERROR;
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kRankWords, 0, "LordOfSign", s) != TCL_OK) return TCL_ERROR;
  return answerInt(interp, rulerOfSign(sign, s.rank));
}

int cmdLordOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 5) return reportUsage(interp, row);
  int body = 0;
  if (!readNumber(interp, objv[1], 0, kLastBody, "***Error*** LordOfPlanet: first argument must by a number ",
                  "***Error*** LordOfPlanet: bad number of planet", body))
    return TCL_ERROR;
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kZodiacWords | kChartWords | kRankWords,
                           kZodiacGroup | kChartGroup, "LordOfPlanet", s) != TCL_OK)
    return TCL_ERROR;
  if (s.movable)
    return answerComputedInt(interp, chartHas(ChartValue::movablePlace, body),
                             rulerOfSign(signOf(movable(body).longitude), s.rank),
                             "***Error*** LordOfPlanet : cannot get movable longitude of planet");
  return answerComputedInt(interp, chartHas(ChartValue::fixedSigns, body),
                           rulerOfSign(chart().subs[body][s.navamsa ? 4 : 0], s.rank),
                           "***Error*** LordOfPlanet : cannot get fixed longitude of planet");
}

int cmdLongOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2 && objc != 3) return reportUsage(interp, row);
  int body = 0;
  if (!readNumber(interp, objv[1], 0, kLastBody, "***Error*** LongOfPlanet: argument must by a number ",
                  "***Error*** LongOfPlanet: bad number of planet ", body))
    return TCL_ERROR;
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 2, kZodiacWords, kZodiacGroup, "LongOfPlanet", s) != TCL_OK)
    return TCL_ERROR;
  return answerComputed(interp, chartHas(placeOf(s.movable), body),
                        s.movable ? movable(body).longitude : fixed(body).longitude,
                        "***Error*** LongOfPlanet: cannot find longitude of planet ");
}

int cmdSetLongOfPlanet(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3 && objc != 4) return reportUsage(interp, row);
  int body = 0;
  if (!readNumber(interp, objv[1], 0, kLastBody, "***Error*** SetLongOfPlanet: first argument must by a number ",
                  "***Error*** SetLongOfPlanet: bad number of planet ", body))
    return TCL_ERROR;
  // A longitude the chart can hold: later commands count its sign.
  double value = 0;
  if (!readLongitudeDegrees(objv[2], value))
    return reportCommandError(interp, "***Error*** SetLongOfPlanet: secong argument must by a double ");
  CommandSwitches s;
  if (parseCommandSwitches(interp, objc, objv, 3, kZodiacWords, kZodiacGroup, "SetLongOfPlanet", s) != TCL_OK)
    return TCL_ERROR;
  BodyPosition* table = s.movable ? chart().movablegeoplanetpositions : chart().fixgeoplanetpositions;
  table[body].longitude = value;
  return answerBool(interp, true);
}
