// An angle: a long double in its unit (radians, degrees or hours), with the
// letter convention that decides how its sign is written and the language of
// its names. +infinity is ERROR (not computed), -infinity is NA (not available).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/mylanguage.h"
#include "foundation/mystring.h"
#include "foundation/textforms.h"

class myangle {
 public:
  // Units.
  static constexpr int32_t NoUnit = 0;
  static constexpr int32_t Radians = 1;
  static constexpr int32_t Degrees = 2;
  static constexpr int32_t Hours = 3;
  // Letter conventions: West and South are the negative values.
  static constexpr int32_t NoLetters = 0;
  static constexpr int32_t EastWest = 1;
  static constexpr int32_t NorthSouth = 2;

  myangle();
  myangle(const myangle&) = default;

  bool invalidate();
  bool setError();
  bool setNA();
  bool setRadians(long double v);
  bool setDegrees(long double v);
  bool setHours(long double v);
  // A plain number: kept without unit, so not a valid angle.
  bool setNumber(long double v);
  bool useEastWest();
  bool useNorthSouth();

  bool isValid() const;
  bool isError() const;
  bool isNA() const;
  bool hasNoUnit() const;
  // A stored form read from a file holds a known unit and letter convention
  // and a value that is a number: ERROR and NA, or a finite value of less than
  // kStoredMagnitudeBound in its unit. False for anything else (damage).
  static constexpr long double kStoredMagnitudeBound = 100000.0L;
  bool isStoredFormIntact() const;
  // The angle as it should be written with that many decimals: zero, in the
  // same unit and letters, when it would be written as a negative zero (a
  // text that reads back as zero must be written as zero); else itself.
  myangle withoutNegativeZero(int decimals) const;
  int32_t unit() const { return unit_; }
  int32_t letterConvention() const { return letters_; }

  // Each writes ERROR first; false with ERROR (or NA for an NA angle) when the
  // angle is invalid or has no unit.
  bool getRadians(long double& out) const;
  bool getDegrees(long double& out) const;
  bool getHours(long double& out) const;
  long double radians() const;
  long double degrees() const;
  long double hours() const;
  long double rawValue() const { return value_; }

  bool convertToDegrees();
  bool convertToHours();

  myangle& operator=(const myangle& other) = default;
  bool operator==(const myangle& other) const;
  myangle& operator*=(long double f);
  myangle& operator+=(const myangle& other);

  // "ERROR", "NA", or the text form with `decimals` decimals of the seconds:
  // degrees " 12d30'00.00\"", hours "05h30'00.00\"" (a letter after, or a sign
  // before), radians and plain numbers as numbers.
  mystring toText(int decimals) const;
  // The same text made in `out`, whose buffer is reused when it has room.
  void textInto(mystring& out, int decimals) const;
  // toText, bounded by the buffer size; false only for a null buffer.
  bool format(char* buffer, int size, int decimals) const;
  // "ERROR" or "NA" and true when the angle holds one of them; else nothing
  // is written and false.
  bool invalidText(char* buffer, int size) const;
  bool invalidTextString(mystring& out) const;
  // Reads a text form; "NA" and "ERROR" set those values but give false.
  bool parse(const char* text);
  bool parseText(const mystring& text);
  // Reads the text of a typed field of that kind (textforms.h
  // angleOfKindFromText); the angle is set only when it is taken, else it is
  // invalid.
  AngleReading parseAs(AngleKind kind, const char* text);
  // The position of an ecliptic longitude in degrees inside its sign: the text
  // of the degrees within the sign, and the sign 0 (Aries) .. 11 (-1 on failure).
  bool formatInSign(char* buffer, int size, int decimals, signed char& sign) const;
  // Units, minutes, seconds (`decimals` decimals) and the letter of the
  // convention ("?" without one; all four "?" on failure), in degrees or hours.
  bool splitText(mystring& whole, mystring& minutes, mystring& seconds, mystring& letter,
                 bool inDegrees, int decimals) const;

  // The raw values of a and b when their units agree, else both converted to
  // `unit`; false when exactly one of them has no unit.
  static bool valuesInUnit(const myangle& a, const myangle& b, int unit, long double& outA,
                           long double& outB);

 private:
  // A negative value (minus zero included) whose text form with that many
  // decimals shows only zeros: written as it is, its minus sign (or W, or S)
  // would not come back when the text is read.
  bool writesNegativeZero(int decimals) const;

  friend void encodeAngle(uint8_t* record, size_t offset, const myangle& a);
  friend myangle decodeAngle(const uint8_t* record, size_t offset);

  bool set(long double v, int32_t unit);
  bool convertTo(int32_t target);

  mylanguage language_;
  long double value_;
  int32_t unit_;
  int32_t letters_;
};

// a < b, both taken in the unit of a (see myangle::valuesInUnit); false when
// they cannot be compared.
bool operator<(const myangle& a, const myangle& b);

// Stored form inside binary records: 32 bytes, little-endian. Offsets 0 language
// word (int32), 8 value (80-bit, 10 bytes), 20 unit (int32), 24 letter convention
// (int32); the other bytes are padding, written as zero and never read.
constexpr size_t kAngleStoredSize = 32;
void encodeAngle(uint8_t* record, size_t offset, const myangle& a);
myangle decodeAngle(const uint8_t* record, size_t offset);
