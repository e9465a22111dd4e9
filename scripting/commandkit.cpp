#include "scripting/commandkit.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/vedictables.h"
#include "scripting/commandtable.h"
#include "scripting/scripttext.h"
#include "scripting/tclbinding.h"

const char* wordText(Tcl_Obj* word) {
  const char* text = word ? tcl::Tcl_GetStringFromObj(word, nullptr) : nullptr;
  return text ? text : "";
}

bool equalsIgnoringCase(const char* a, const char* b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  for (; *a && *b; ++a, ++b)
    if (lower(static_cast<unsigned char>(*a)) != lower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

bool wordIs(Tcl_Obj* word, const char* text) { return equalsIgnoringCase(wordText(word), text); }

namespace {
// The word read whole as a 64-bit integer, then kept only inside the 32-bit
// range: Tcl's own int reading would wrap -4294967295 into 1.
bool readInt32(Tcl_Obj* word, int32_t& value) {
  Tcl_WideInt wide = 0;
  if (tcl::Tcl_GetWideIntFromObj(nullptr, word, &wide) != TCL_OK) return false;
  if (wide < INT32_MIN || wide > INT32_MAX) return false;
  value = static_cast<int32_t>(wide);
  return true;
}
}  // namespace

bool readInt(Tcl_Obj* word, int& value) { return readInt32(word, value); }
bool readLong(Tcl_Obj* word, long& value) {
  int32_t narrow = 0;
  if (!readInt32(word, narrow)) return false;
  value = narrow;
  return true;
}
bool readDouble(Tcl_Obj* word, double& value) {
  return tcl::Tcl_GetDoubleFromObj(nullptr, word, &value) == TCL_OK;
}
bool readFiniteDouble(Tcl_Obj* word, double& value) { return readDouble(word, value) && std::isfinite(value); }
bool readLongitudeDegrees(Tcl_Obj* word, double& value) {
  return readFiniteDouble(word, value) && isUsableLongitude(value);
}
bool readJulianDay(Tcl_Obj* word, long double& jd) {
  double value = 0;
  if (!readFiniteDouble(word, value)) return false;
  mydatehour date;
  date.setJDET(value);
  if (!date.isValid()) return false;
  jd = value;
  return true;
}

namespace {
int answerObject(Tcl_Interp* interp, Tcl_Obj* object) {
  if (object) tcl::Tcl_SetObjResult(interp, object);
  return TCL_OK;
}
}  // namespace

int answerInt(Tcl_Interp* interp, int value) { return answerObject(interp, tcl::Tcl_NewIntObj(value)); }
int answerLong(Tcl_Interp* interp, long value) { return answerObject(interp, tcl::Tcl_NewLongObj(value)); }
int answerDouble(Tcl_Interp* interp, long double value) {
  return answerObject(interp, tcl::Tcl_NewDoubleObj(static_cast<double>(value)));
}
int answerComputed(Tcl_Interp* interp, bool known, long double value, const char* error) {
  if (!known || !std::isfinite(static_cast<double>(value))) return reportCommandError(interp, error);
  return answerDouble(interp, value);
}
int answerComputedInt(Tcl_Interp* interp, bool known, int value, const char* error) {
  if (!known) return reportCommandError(interp, error);
  return answerInt(interp, value);
}
int answerBool(Tcl_Interp* interp, bool value) { return answerObject(interp, tcl::Tcl_NewBooleanObj(value ? 1 : 0)); }
int answerText(Tcl_Interp* interp, const char* text) { return answerObject(interp, newScriptText(text)); }
int answerField(Tcl_Interp* interp, const char* field, size_t size) {
  return answerObject(interp, newScriptText(std::string_view(field, strnlen(field, size))));
}
int answerPath(Tcl_Interp* interp, const char* path, size_t size) {
  return answerObject(interp, tcl::Tcl_NewStringObj(path, static_cast<int>(strnlen(path, size))));
}
int answerInMessageBuffer(Tcl_Interp* interp, const char* text) {
  TclContext& c = scriptContext();
  copyMessage(c.messageBuffer, text);
  return answerText(interp, c.messageBuffer);
}

int answerDateHour(Tcl_Interp* interp, const mydatehour& date, const char* failure) {
  TclContext& c = scriptContext();
  if (!date.format(c.messageBuffer, kMessageBufferSize)) return reportCommandError(interp, failure);
  return answerText(interp, c.messageBuffer);
}

namespace {

struct SwitchName {
  uint32_t bit;
  const char* word;
};
constexpr SwitchName kSwitchNames[] = {
    {kMov, "-mov"},       {kFix, "-fix"},           {kNav, "-nav"},     {kRasi, "-rasi"},
    {kShsd, "-shsd"},     {kShod, "-shod"},         {kCenter, "-center"}, {kNoCenter, "-nocenter"},
    {kFirst, "-first"},   {kSecond, "-second"},     {kThird, "-third"},
};

std::string switchMessage(const char* name, const std::string& reason) {
  return std::string("***Error***\"") + name + "\": " + reason;
}
int switchFailure(Tcl_Interp* interp, const char* name, const char* reason) {
  return reportCommandError(interp, switchMessage(name, reason).c_str());
}

bool both(uint32_t given, uint32_t words) { return (given & words) == words; }

}  // namespace

int parseCommandSwitches(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int start, uint32_t accepted,
                         uint32_t required, const char* name, CommandSwitches& out) {
  out = CommandSwitches{};
  for (int i = start; i < objc; ++i) {
    const char* word = wordText(objv[i]);
    if (!*word) continue;
    bool known = false;
    for (const SwitchName& s : kSwitchNames) {
      if ((accepted & s.bit) && equalsIgnoringCase(word, s.word)) {
        out.given |= s.bit;
        known = true;
        break;
      }
    }
    if (!known) {
      TclContext& c = scriptContext();
      // The word is named in the program's text, as its characters.
      copyMessage(c.workBuffer, switchMessage(name, "bad argument " + scriptText(objv[i]).bytes).c_str());
      return reportCommandError(interp, c.workBuffer);
    }
  }
  const uint32_t g = out.given;
  if ((required & kZodiacGroup) && !(g & kZodiacWords))
    return switchFailure(interp, name, "-mov or -fix must be specified.");
  if ((required & kChartGroup) && !(g & kChartWords))
    return switchFailure(interp, name, "-rasi or -nav must be specified.");
  if ((required & kDirectionGroup) && !(g & kDirectionWords))
    return switchFailure(interp, name, "-shsd or -shod must be specified.");
  if (both(g, kZodiacWords)) return switchFailure(interp, name, "-mov and -fix cannot be both specified.");
  if (both(g, kChartWords)) return switchFailure(interp, name, "-rasi and -nav cannot be both specified.");
  if (both(g, kDirectionWords)) return switchFailure(interp, name, "-shsd and -shod cannot be both specified.");
  if (both(g, kCentreWords)) return switchFailure(interp, name, "-center and -nocenter cannot be both specified.");
  if (both(g, kNav | kMov)) return switchFailure(interp, name, "-nav and -mov not supported.");
  if (both(g, kCenter | kNav)) return switchFailure(interp, name, "-center and -nav cannot be both specified.");
  const int ranks = !!(g & kFirst) + !!(g & kSecond) + !!(g & kThird);
  if (ranks > 1) return switchFailure(interp, name, "only one option -first -second -third can be given.");
  out.movable = g & kMov;
  out.navamsa = g & kNav;
  out.opposite = g & kShod;
  out.centres = g & kCenter;
  out.rank = (g & kSecond) ? 1 : (g & kThird) ? 2 : 0;
  return TCL_OK;
}

bool readNumber(Tcl_Interp* interp, Tcl_Obj* word, int low, int high, const char* notNumber,
                const char* outOfRange, int& number, bool noAngles) {
  if (!readInt(word, number)) {
    reportCommandError(interp, notNumber);
    return false;
  }
  if (number < low || number > high || (noAngles && (number == AS || number == MH))) {
    reportCommandError(interp, outOfRange);
    return false;
  }
  return true;
}

bool chartHas(ChartValue value, int index) {
  const CarteduCiel& chart = CurrentHoroscope;
  const bool body = isBody(index);
  const bool cusp = index >= 0 && index < kHouseCount;
  switch (value) {
    case ChartValue::fixedPlace: return body && knownPlaces(chart).body[index];
    case ChartValue::fixedSigns: return body && knownPlaces(chart).body[index] && chart.subs[index][0] >= 0;
    case ChartValue::movablePlace: return body && isUsableLongitude(chart.movablegeoplanetpositions[index].longitude);
    case ChartValue::fixedHelioPlace:
      return body && isUsableLongitude(chart.fixhelioplanetpositions[index].longitude);
    case ChartValue::movableHelioPlace:
      return body && isUsableLongitude(chart.movablehelioplanetpositions[index].longitude);
    case ChartValue::fixedCusp: return cusp && knownPlaces(chart).cusp[index];
    case ChartValue::movableCusp: return cusp && signOfCusp(chart.movablehouses[index]) >= 0;
    case ChartValue::vedicDay: return knownPlaces(chart).vedicDay;
  }
  return false;
}

int cuspIndexOfHouse(int house, bool opposite) { return opposite ? (13 - house) % 12 : house - 1; }

int signOf(long double longitude) {
  int8_t sign = -1;
  return signOfLongitude(longitude, sign);
}

int navamsaAscendantSign() { return CurrentHoroscope.subs[AS][4]; }

namespace {
const ScriptCommand& rowOf(ClientData row) { return *static_cast<const ScriptCommand*>(row); }
}  // namespace

int cmdNoArgument(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const[]) {
  if (objc != 1) return reportUsage(interp, row);
  return static_cast<const NoArgumentShape*>(rowOf(row).shape)->answer(interp);
}

int cmdOneNumber(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) return reportUsage(interp, row);
  const OneNumberShape& shape = *static_cast<const OneNumberShape*>(rowOf(row).shape);
  int number = 0;
  if (!readNumber(interp, objv[1], shape.low, shape.high, shape.notNumber, shape.outOfRange, number, shape.noAngles))
    return TCL_ERROR;
  return shape.answer(interp, number);
}
