/*
 * Checks and cleans a chart's birth data. chartText puts a blank for each control character of a
 * text, byte for byte, and refusedInChartText keeps only the outside characters that no blank
 * covers. birthDateHourFromText parses a date-hour, then checks the year, the seconds and that
 * mydatehour kept each field as given, and leaves the first failure's reason in `refusal`.
 * birthCorrectionRefusal words a U.T. - legal difference that no zone correction allows.
 */
#include "documents/birthvalues.h"

#include <cmath>
#include <cstdio>

#include "data/placerecords.h"
#include "foundation/mystring.h"
#include "foundation/textforms.h"
#include "foundation/windows1252.h"

std::string chartText(std::string_view text, std::u32string* blanked) {
  std::string out(text);
  for (char& c : out) {
    const char32_t character = windows1252::toUnicode(static_cast<unsigned char>(c));
    if (!windows1252::isTextControl(character)) continue;
    // The find keeps each control once, in the order it first comes; the byte is blanked whether
    // or not it is recorded.
    if (blanked && blanked->find(character) == std::u32string::npos) *blanked += character;
    c = ' ';
  }
  return out;
}

std::u32string refusedInChartText(std::u32string outside) {
  std::erase_if(outside, windows1252::isTextControl);
  return outside;
}

bool isBirthSeconds(long double seconds) {
  // Rounding to hundredths comes first: 59.994 gives 5999 and passes, while 59.995 gives 6000 and
  // is refused as the next minute.
  return std::isfinite(seconds) && seconds >= 0 && std::llround(seconds * 100) <= 5999;
}

std::optional<mydatehour> birthDateHourFromText(std::string_view text, std::string* refusal) {
  const auto refuse = [&](std::string why) -> std::optional<mydatehour> {
    if (refusal) *refusal = std::move(why);
    return std::nullopt;
  };
  int day, month, year, hour, minute;
  long double seconds;
  bool julian;
  const std::string whole(text);
  if (!dateHourFromText(mylanguage(), mystring(whole.c_str()), day, month, year, hour, minute, seconds, julian))
    return refuse("not a date and hour");
  if (year < kBirthYearLow || year > kBirthYearHigh)
    return refuse("the year " + std::to_string(year) + " is not from " + std::to_string(kBirthYearLow) + " to " +
                  std::to_string(kBirthYearHigh));
  if (!isBirthSeconds(seconds)) return refuse("the seconds are not from 0 to 59.99");
  mydatehour date;
  // Reading every field back refuses any date whose fields setFields does not keep exactly as they
  // were given.
  if (!date.setFields(year, month, day, hour, minute, seconds, julian) || date.year() != year ||
      date.month() != month || date.day() != day || date.hour() != hour || date.minute() != minute)
    return refuse("not a date and hour");
  if (refusal) refusal->clear();
  return date;
}

std::string birthCorrectionRefusal(const mydatehour& local, const mydatehour& ut) {
  if (!local.isValid() || !ut.isValid()) return {};
  // In hundredths of a second, as the two date-hours were written.
  const long double hundredths = std::round((ut - local) * 8640000);
  if (isZoneCorrection(hundredths / 360000)) return {};
  // The difference as the two were typed, to the hundredth of a second: a
  // correction a hundredth past 16 hours is not shown as 16.00 hours.
  const long double whole = std::fabs(hundredths);
  const long long hours = static_cast<long long>(whole / 360000);
  // For example, a difference of 5760001 hundredths gives 16 hours with a rest of 1, written
  // 16h00'00.01".
  const long long rest = static_cast<long long>(whole - static_cast<long double>(hours) * 360000);
  char text[96];
  std::snprintf(text, sizeof text, "%s%lldh%02lld'%02lld.%02lld\"", hundredths < 0 ? "-" : "", hours, rest / 6000,
                rest % 6000 / 100, rest % 100);
  return std::string("U.T. - Legal is ") + text + ", not from -16 to 16 hours";
}
