// The readers of typed values: what a dialog field, a record editor's column,
// a line of a text form, an imported field or a script's argument holds, read
// whole. One reader per kind of value, so that every way into the same data
// takes and refuses the same texts:
//  - an integer: blanks around it aside, an optional sign and decimal digits,
//    nothing else ("12", "-1", " 007 "; not "12.7", "5abc", "2e1", "0x10",
//    "- 1", "1 2");
//  - a decimal number: blanks around it aside, an optional sign, digits with
//    at most one decimal point between digits ("365.25", "-2", not ".5", "2.",
//    "2e1", "1.5px", "2,5", "inf"), read in the "C" conventions whatever the
//    user's locale;
//  - a text: at most as many bytes as its field holds (Windows-1252 text, one
//    byte a character).
// A number must lie within the range of its field, both ends included unless
// the range says otherwise; a number too large for the machine lies outside
// every range. Nothing is ever read in part: a refused text changes nothing.
// Callers word the refusal (naming the field) and add decimalCommaHint
// (foundation/cnumeric.h) for a decimal field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Whether a field takes a sign in front of its number: a field of digits
// only ("12", not "+12" nor "-0") takes none. The sign is looked for once the
// blanks around the text are aside, so " +5" is refused where "+5" is.
enum class FieldSign { taken, refused };

// The text without the blanks (' ') at its ends, as the readers here take
// it: a tab or any other character stays, for the reader to refuse.
std::string_view withoutBlanks(std::string_view text);

// The integer a whole text writes, when it lies from low to high.
std::optional<int64_t> readIntegerField(std::string_view text, int64_t low, int64_t high,
                                        FieldSign sign = FieldSign::taken);

// A flag as the stored files write it, 0 or 1, the whole text (an integer as
// above, of those two values): true for 1. None for any other text ("2",
// "-1", "yes"): a stored flag is never read as another value.
std::optional<bool> readFlagField(std::string_view text);

// The range of a decimal field; an end may be left out of it ("above 100").
struct DecimalRange {
  long double low;
  long double high;
  bool lowIncluded = true;
  bool highIncluded = true;
  bool contains(long double value) const;
};

// The decimal number a whole text writes, when it is finite and lies within
// the range.
std::optional<long double> readDecimalField(std::string_view text, const DecimalRange& range,
                                           FieldSign sign = FieldSign::taken);

// The value of a stored number written as one of the words of the two
// invalid values (foundation/mymath.h), the whole text: "ERROR"
// (MYLONGDOUBLERROR) and "NA" (its negative, not available); none for any
// other text.
std::optional<long double> readInvalidValueWord(std::string_view text);

// The refusal of a text too long for its field, naming the field and its
// room: "<name>: at most <capacity> characters (<length> given)."; empty when
// the text fits.
std::string textLengthRefusal(std::string_view name, size_t capacity, std::string_view text);
