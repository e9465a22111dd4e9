/*
 * Keeps one "C" locale for the whole process, and uses it to check whether a refused number would
 * parse if its single comma were a decimal point.
 */
#include "foundation/cnumeric.h"

#include <stdlib.h>

#include <algorithm>

locale_t cLocale() {
  // Made once, on the first call; every later call returns the same object.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

std::string decimalCommaHint(const std::string& typed) {
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::string t = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  const size_t comma = t.find(',');
  if (comma == std::string::npos || std::count(t.begin(), t.end(), ',') != 1) return {};
  // Digits on both sides: "6,5", "365,2422", not "6," or ",5".
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (comma == 0 || !digit(t[comma - 1]) || comma + 1 >= t.size() || !digit(t[comma + 1])) return {};
  t[comma] = '.';
  char* end = nullptr;
  strtod_l(t.c_str(), &end, cLocale());
  // The whole trimmed text must parse: "6,5" becomes "6.5" and gives the hint, while "6,5x" stops
  // at 'x' and gives none.
  if (!end || *end != '\0') return {};
  return "\nType a decimal point, not a comma.";
}
