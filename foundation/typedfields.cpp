#include "foundation/typedfields.h"

#include <stdlib.h>

#include <cmath>

#include "foundation/cnumeric.h"
#include "foundation/mymath.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of digits from `at` on.
size_t digitsFrom(std::string_view text, size_t at) {
  size_t n = 0;
  while (at + n < text.size() && isDigit(text[at + n])) ++n;
  return n;
}

// The length of the sign in front of a text without its blanks (0 or 1);
// npos when the field takes none and the text has one.
size_t signLength(std::string_view t, FieldSign sign) {
  const bool hasSign = !t.empty() && (t[0] == '-' || t[0] == '+');
  if (!hasSign) return 0;
  return sign == FieldSign::taken ? 1 : std::string_view::npos;
}

}  // namespace

std::string_view withoutBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<int64_t> readIntegerField(std::string_view text, int64_t low, int64_t high, FieldSign sign) {
  const std::string_view t = withoutBlanks(text);
  const bool negative = !t.empty() && t[0] == '-';
  const size_t start = signLength(t, sign);
  if (start >= t.size() || digitsFrom(t, start) != t.size() - start) return std::nullopt;
  // Accumulated toward the sign, stopping once it passes the range: a number
  // of any length is read without overflow.
  int64_t value = 0;
  for (size_t i = start; i < t.size(); ++i) {
    const int digit = t[i] - '0';
    if (negative) {
      if (value < (low + digit) / 10) return std::nullopt;
      value = value * 10 - digit;
    } else {
      if (value > (high - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<bool> readFlagField(std::string_view text) {
  const std::optional<int64_t> value = readIntegerField(text, 0, 1);
  if (!value) return std::nullopt;
  return *value == 1;
}

bool DecimalRange::contains(long double value) const {
  if (!std::isfinite(value)) return false;
  const bool aboveLow = lowIncluded ? value >= low : value > low;
  const bool belowHigh = highIncluded ? value <= high : value < high;
  return aboveLow && belowHigh;
}

std::optional<long double> readDecimalField(std::string_view text, const DecimalRange& range, FieldSign sign) {
  const std::string_view t = withoutBlanks(text);
  const size_t start = signLength(t, sign);
  if (start == std::string_view::npos) return std::nullopt;
  const size_t whole = digitsFrom(t, start);
  if (whole == 0) return std::nullopt;
  size_t end = start + whole;
  if (end < t.size() && t[end] == '.') {
    const size_t fraction = digitsFrom(t, end + 1);
    if (fraction == 0) return std::nullopt;
    end += 1 + fraction;
  }
  if (end != t.size()) return std::nullopt;
  const std::string number(t);
  char* stop = nullptr;
  const long double value = strtold_l(number.c_str(), &stop, cLocale());
  if (stop != number.c_str() + number.size() || !range.contains(value)) return std::nullopt;
  return value;
}

std::optional<long double> readInvalidValueWord(std::string_view text) {
  if (text == "ERROR") return MYLONGDOUBLERROR;
  if (text == "NA") return -MYLONGDOUBLERROR;
  return std::nullopt;
}

std::string textLengthRefusal(std::string_view name, size_t capacity, std::string_view text) {
  if (text.size() <= capacity) return {};
  return std::string(name) + ": at most " + std::to_string(capacity) + " characters (" +
         std::to_string(text.size()) + " given).";
}
