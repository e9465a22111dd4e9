/*
 * Implements myangle, a long double tagged with a unit, a letter convention and a language, where
 * +infinity stands for ERROR and -infinity for NA. Every setter goes through set, which
 * invalidates first, so a fresh value always starts with NoLetters. The getters share convertible
 * and then convert from the stored unit, leaving the stored value alone; only convertTo rewrites
 * it. Text leaves through textInto (format, formatInSign and splitText build on it) and enters
 * through parse and parseAs, both handing the syntax to textforms. encodeAngle and decodeAngle
 * copy the four fields to and from a 32-byte record slot.
 */
#include "foundation/myangle.h"

#include <cmath>
#include <cstring>

#include "foundation/mymath.h"
#include "foundation/recordbytes.h"
#include "foundation/textforms.h"

namespace {
// The long doubles nearest 1/15 (degrees to hours) and 1/30 (degrees to signs).
const long double kOneOver15 = 1.0L / 15.0L;

// Offsets of the stored form.
constexpr size_t kLanguageAt = 0;
// The unused bytes are 4..7, 18..19 and 28..31; encodeAngle zeroes them with its memset.
constexpr size_t kValueAt = 8;
constexpr size_t kUnitAt = 20;
constexpr size_t kLettersAt = 24;
// The end of the last field plus four padding bytes must equal kAngleStoredSize, so moving an
// offset without resizing the slot stops the build.
static_assert(kLettersAt + 4 + 4 == kAngleStoredSize, "stored angle layout");
}  // namespace

// A new angle is ERROR with no unit and no letters.
myangle::myangle() { invalidate(); }

// language_ is kept. It answers true so that a bool method can end with it, as convertTo does for
// an angle without a unit.
bool myangle::invalidate() {
  value_ = MYLONGDOUBLERROR;
  unit_ = NoUnit;
  letters_ = NoLetters;
  return true;
}

// Because invalidate runs first, every setter drops the letter convention; call useEastWest or
// useNorthSouth after setting the value.
bool myangle::set(long double v, int32_t unit) {
  invalidate();
  value_ = v;
  unit_ = unit;
  return true;
}

bool myangle::setError() { return set(MYLONGDOUBLERROR, NoUnit); }
bool myangle::setNA() { return set(-MYLONGDOUBLERROR, NoUnit); }
bool myangle::setRadians(long double v) { return set(v, Radians); }
bool myangle::setDegrees(long double v) { return set(v, Degrees); }
bool myangle::setHours(long double v) { return set(v, Hours); }
bool myangle::setNumber(long double v) { return set(v, NoUnit); }

// A convention is only set on an angle that has none; with NorthSouth already set this answers
// false and leaves it.
bool myangle::useEastWest() {
  if (letters_ == NoLetters) letters_ = EastWest;
  return letters_ == EastWest;
}

bool myangle::useNorthSouth() {
  if (letters_ == NoLetters) letters_ = NorthSouth;
  return letters_ == NorthSouth;
}

bool myangle::isError() const { return ::isError(value_); }
bool myangle::isNA() const { return !::isError(value_) && ::isNA(value_); }
bool myangle::hasNoUnit() const { return unit_ == NoUnit; }
// A value with NoUnit, as setNumber makes it, is never valid, even when it is finite.
bool myangle::isValid() const { return ::isValid(value_) && unit_ != NoUnit; }
bool myangle::isStoredFormIntact() const {
  if (unit_ < NoUnit || unit_ > Hours || letters_ < NoLetters || letters_ > NorthSouth) return false;
  // Only NaN differs from itself; no stored form may hold it, while the two infinities pass as
  // ERROR and NA.
  if (value_ != value_) return false;
  return std::isinf(value_) || std::fabs(value_) < kStoredMagnitudeBound;
}

// signbit also catches minus zero. The text must hold at least one '0', and no digit 1..9. For
// example, -0.000001 degrees is 0.0036 seconds of arc, which shows only zeros at two decimals.
bool myangle::writesNegativeZero(int decimals) const {
  if (!std::signbit(value_) || std::isinf(value_) || value_ != value_) return false;
  // A magnitude of one unit or more writes a digit other than zero.
  if (fabsl(value_) >= 1) return false;
  // thread_local gives each thread its own reused buffer, so no text is allocated on each call and
  // threads never share one.
  thread_local mystring t;
  textInto(t, decimals);
  const char* p = t.getText();
  if (!p || !std::strchr(p, '0')) return false;
  for (; *p; ++p)
    if (*p >= '1' && *p <= '9') return false;
  return true;
}

myangle myangle::withoutNegativeZero(int decimals) const {
  myangle a = *this;
  // The copy keeps unit, letters and language; only the value becomes plus zero.
  if (writesNegativeZero(decimals)) a.value_ = 0;
  return a;
}

namespace {
// The shared start of the three getters: false, with ERROR or NA in out, when
// the angle cannot be converted.
bool convertible(long double value, int32_t unit, long double& out) {
  // ERROR is written first, so a NoUnit angle also comes back with ERROR in out.
  out = MYLONGDOUBLERROR;
  if (isError(value)) return false;
  if (isNA(value)) {
    out = -MYLONGDOUBLERROR;
    return false;
  }
  return unit == myangle::Radians || unit == myangle::Degrees || unit == myangle::Hours;
}
}  // namespace

bool myangle::getRadians(long double& out) const {
  if (!convertible(value_, unit_, out)) return false;
  if (unit_ == Radians) out = value_;
  else if (unit_ == Degrees) out = deg2rad(value_);
  else out = deg2rad(value_ * 15);
  return true;
}

bool myangle::getDegrees(long double& out) const {
  if (!convertible(value_, unit_, out)) return false;
  if (unit_ == Radians) out = rad2deg(value_);
  else if (unit_ == Degrees) out = value_;
  else out = value_ * 15;
  return true;
}

bool myangle::getHours(long double& out) const {
  if (!convertible(value_, unit_, out)) return false;
  // For example, pi radians gives 180 degrees, and times 1/15 that is 12 hours.
  if (unit_ == Radians) out = rad2deg(value_) * kOneOver15;
  else if (unit_ == Degrees) out = value_ * kOneOver15;
  else out = value_;
  return true;
}

long double myangle::radians() const {
  long double v;
  // The bool is dropped on purpose: an angle that cannot be converted hands back ERROR or NA as
  // the value itself.
  getRadians(v);
  return v;
}

long double myangle::degrees() const {
  long double v;
  getDegrees(v);
  return v;
}

long double myangle::hours() const {
  long double v;
  getHours(v);
  return v;
}

// ERROR and NA are refused and keep their value. An angle without a unit becomes ERROR and the
// call answers true. The value is read before unit_ changes, because degrees() and hours() convert
// from the present unit; any target but Degrees takes the hours value.
bool myangle::convertTo(int32_t target) {
  if (isError() || isNA()) return false;
  if (unit_ == target) return true;
  if (unit_ != Radians && unit_ != Degrees && unit_ != Hours) return invalidate();
  value_ = target == Degrees ? degrees() : hours();
  unit_ = target;
  return true;
}

bool myangle::convertToDegrees() { return convertTo(Degrees); }
bool myangle::convertToHours() { return convertTo(Hours); }

// Raw values are compared, so 180 degrees and 12 hours are unequal; the language counts too.
bool myangle::operator==(const myangle& other) const {
  return unit_ == other.unit_ && letters_ == other.letters_ && value_ == other.value_ &&
         language_ == other.language_;
}

myangle& myangle::operator*=(long double f) {
  // ERROR stays as it is; every other value is multiplied, NA and unit-free numbers included.
  if (!::isError(value_)) value_ = f * value_;
  return *this;
}

bool myangle::valuesInUnit(const myangle& a, const myangle& b, int unit, long double& outA,
                           long double& outB) {
  outA = MYLONGDOUBLERROR;
  outB = MYLONGDOUBLERROR;
  // Equal units, two NoUnit angles included, hand back the raw values with no conversion, whatever
  // unit asks for.
  if (a.unit_ == b.unit_) {
    outA = a.value_;
    outB = b.value_;
    return true;
  }
  if (a.unit_ == NoUnit || b.unit_ == NoUnit) return false;
  if (unit == Radians) {
    outA = a.radians();
    outB = b.radians();
  } else if (unit == Degrees) {
    outA = a.degrees();
    outB = b.degrees();
  } else if (unit == Hours) {
    outA = a.hours();
    outB = b.hours();
  }
  return true;
}

myangle& myangle::operator+=(const myangle& other) {
  long double own, added;
  // The other angle is taken in this angle's unit: 10 degrees plus 1 hour gives 10 + 15 = 25
  // degrees. When exactly one of them has no unit, the value becomes ERROR but the unit is kept.
  if (valuesInUnit(*this, other, unit_, own, added)) value_ = added + own;
  else value_ = MYLONGDOUBLERROR;
  return *this;
}

bool operator<(const myangle& a, const myangle& b) {
  long double va, vb;
  // Angles that cannot be compared give false both ways, so neither a < b nor b < a holds.
  if (!myangle::valuesInUnit(a, b, a.unit(), va, vb)) return false;
  return va < vb;
}

mystring myangle::toText(int decimals) const {
  mystring text;
  textInto(text, decimals);
  return text;
}

void myangle::textInto(mystring& out, int decimals) const {
  if (isError()) out.assign("ERROR");
  else if (isNA()) out.assign("NA");
  else angleTextInto(out, language_, fabsl(value_), unit_, letters_, value_ < 0, decimals);
}

bool myangle::format(char* buffer, int size, int decimals) const {
  if (!buffer) return false;
  copyBounded(buffer, toText(decimals).getText(), size < 0 ? 0 : size);
  return true;
}

bool myangle::invalidText(char* buffer, int size) const {
  mystring text;
  // A null buffer is allowed; the answer still tells whether the angle is ERROR or NA.
  if (!invalidTextString(text)) return false;
  if (buffer) copyBounded(buffer, text.getText(), size < 0 ? 0 : size);
  return true;
}

bool myangle::invalidTextString(mystring& out) const {
  // out is emptied first, so an angle that holds a value leaves it empty.
  out.assign("");
  if (isError()) return out.assign("ERROR");
  if (isNA()) return out.assign("NA");
  return false;
}

bool myangle::parse(const char* text) {
  invalidate();
  if (!text) return false;
  if (std::strcmp(text, "NA") == 0) {
    setNA();
    return false;
  }
  // invalidate has already made the angle ERROR, so only the false answer is left to give.
  if (std::strcmp(text, "ERROR") == 0) return false;
  int unit, letters;
  long double magnitude;
  bool negative;
  if (!angleFromText(language_, text, unit, letters, magnitude, negative)) {
    invalidate();
    return false;
  }
  value_ = negative ? -magnitude : magnitude;
  unit_ = unit;
  letters_ = letters;
  return true;
}

bool myangle::parseText(const mystring& text) { return parse(text.getText()); }

AngleReading myangle::parseAs(AngleKind kind, const char* text) {
  invalidate();
  int unit, letters;
  long double magnitude;
  bool negative;
  const AngleReading reading = angleOfKindFromText(language_, kind, text, unit, letters, magnitude, negative);
  // Any reading other than taken leaves the angle ERROR with no unit, and the reading goes back to
  // the caller.
  if (reading != AngleReading::taken) return reading;
  value_ = negative ? -magnitude : magnitude;
  unit_ = unit;
  letters_ = letters;
  return reading;
}

bool myangle::formatInSign(char* buffer, int size, int decimals, signed char& sign) const {
  // An ERROR or NA angle writes its text and answers false, leaving sign untouched.
  if (invalidText(buffer, size)) return false;
  auto fail = [&] {
    if (buffer) copyBounded(buffer, "ERROR", size < 0 ? 0 : size);
    sign = -1;
    return false;
  };
  if (unit_ != Degrees) return fail();
  const long double r = reduceDegrees(value_);
  // The sign by the division the engine and the scripts use, so that a
  // longitude a hair below a sign's end stays in that sign here too.
  const long double s = guardedFloor(r / 30);
  if (!(s >= 0 && s <= 11)) return fail();
  // For example, a reduced longitude of 75 gives s = 2 and rest = 15, so the text shows 15 degrees
  // and the sign is 2.
  const long double rest = r - 30 * s;
  if (!(rest >= 0 && rest < 30)) return fail();
  myangle inSign;
  // Never 30 degrees inside a sign.
  inSign.setDegrees(magnitudeShownBelow(rest, 30, decimals));
  // inSign is built fresh, so it has the default language and no letters, not those of this angle.
  inSign.format(buffer, size, decimals);
  sign = static_cast<signed char>(s);
  return true;
}

bool myangle::splitText(mystring& whole, mystring& minutes, mystring& seconds, mystring& letter,
                        bool inDegrees, int decimals) const {
  // Every part is "?" first, so an invalid angle and a failed split both leave all four parts as
  // "?", and the letter stays "?" under NoLetters.
  for (mystring* part : {&whole, &minutes, &seconds, &letter}) part->assign("?");
  if (!isValid()) return false;
  const long double value = inDegrees ? degrees() : hours();
  bool negative;
  int units;
  signed char minutesPart;
  long double secondsPart;
  if (::isError(value) ||
      !splitSexagesimal(value, negative, units, minutesPart, secondsPart, decimals))
    return false;
  whole.setInt(units);
  minutes.setInt(minutesPart);
  seconds.setDecimal(secondsPart, decimals);
  const mylanguage& l = language_;
  if (letters_ == EastWest) letter = negative ? westLetter(l) : eastLetter(l);
  if (letters_ == NorthSouth) letter = negative ? southLetter(l) : northLetter(l);
  return true;
}

void encodeAngle(uint8_t* record, size_t offset, const myangle& a) {
  using namespace recordbytes;
  uint8_t* p = record + offset;
  // The whole slot is zeroed first, so the padding bytes are always zero; the record must hold
  // offset + kAngleStoredSize bytes.
  std::memset(p, 0, kAngleStoredSize);
  putI32(p, kLanguageAt, a.language_.word());
  putFloat80(p, kValueAt, a.value_);
  putI32(p, kUnitAt, a.unit_);
  putI32(p, kLettersAt, a.letters_);
}

myangle decodeAngle(const uint8_t* record, size_t offset) {
  using namespace recordbytes;
  const uint8_t* p = record + offset;
  // Each field of the default angle is overwritten with no checks; isStoredFormIntact tells
  // whether the result can be used.
  myangle a;
  a.language_ = mylanguage(getI32(p, kLanguageAt));
  a.value_ = getFloat80(p, kValueAt);
  a.unit_ = getI32(p, kUnitAt);
  a.letters_ = getI32(p, kLettersAt);
  return a;
}
