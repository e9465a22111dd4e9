// Numbers are written and read with the "C" conventions (decimal point '.',
// no grouping) whatever the user's locale: the graphical program runs under the
// user's locale, where the decimal mark may be a comma.
#pragma once

#include <locale.h>

#include <string>

// The "C" locale object, created once for the whole program.
locale_t cLocale();

// Switches the calling thread to the "C" locale for the lifetime of the object
// (printf-style conversions have no variant taking a locale).
class CNumericScope {
 public:
  CNumericScope() : saved_(uselocale(cLocale())) {}
  ~CNumericScope() { uselocale(saved_); }
  CNumericScope(const CNumericScope&) = delete;
  CNumericScope& operator=(const CNumericScope&) = delete;

 private:
  locale_t saved_;
};

// What a refusal of a decimal number adds when the typed text (blanks around
// it aside) would be a number with a point in place of its one comma, as a
// keyboard of a locale with a decimal comma types it, on a line of its own:
// "\nType a decimal point, not a comma." Empty for any other text.
std::string decimalCommaHint(const std::string& typed);
