#include "foundation/textforms.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/typedfields.h"

namespace {

const long double kOneOver60 = 1.0L / 60.0L;
const long double kOneOver3600 = 1.0L / 3600.0L;

// Windows-1252: é is 0xE9, û is 0xFB.
const char* const kFrenchMonths[12] = {"Janvier", "F\xE9vrier", "Mars",      "Avril",
                                       "Mai",     "Juin",       "Juillet",   "Ao\xFB" "t",
                                       "Septembre", "Octobre",  "Novembre",  "D\xE9" "cembre"};
const char* const kEnglishMonths[12] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
const char* const kFrenchWeekdays[7] = {"Dimanche", "Lundi",    "Mardi", "Mercredi",
                                        "Jeudi",    "Vendredi", "Samedi"};
const char* const kEnglishWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};

bool isFrench(const mylanguage& language) { return language.word() == mylanguage::French; }

}  // namespace

mystring monthName(const mylanguage& language, int month) {
  if (month < 1 || month > 12) return mystring("???");
  return mystring(isFrench(language) ? kFrenchMonths[month - 1] : kEnglishMonths[month - 1]);
}

mystring weekdayName(const mylanguage& language, int weekday) {
  if (weekday < 0 || weekday > 6) return mystring("???");
  return mystring(isFrench(language) ? kFrenchWeekdays[weekday] : kEnglishWeekdays[weekday]);
}

const mystring& degreeMark(const mylanguage&) {
  static const mystring mark("d");
  return mark;
}
const mystring& hourMark(const mylanguage&) {
  static const mystring mark("h");
  return mark;
}
const mystring& minuteMark(const mylanguage&) {
  static const mystring mark("'");
  return mark;
}
const mystring& secondMark(const mylanguage&) {
  static const mystring mark("\"");
  return mark;
}
const mystring& eastLetter(const mylanguage&) {
  static const mystring mark("E");
  return mark;
}
const mystring& westLetter(const mylanguage&) {
  static const mystring mark("W");
  return mark;
}
const mystring& northLetter(const mylanguage&) {
  static const mystring mark("N");
  return mark;
}
const mystring& southLetter(const mylanguage&) {
  static const mystring mark("S");
  return mark;
}
const mystring& julianMark(const mylanguage&) {
  static const mystring mark("JD");
  return mark;
}
const mystring& gregorianMark(const mylanguage&) {
  static const mystring mark("GD");
  return mark;
}
const mystring& decimalMark(const mylanguage&) {
  static const mystring mark(".");
  return mark;
}

long double magnitudeShownBelow(long double magnitude, long double limit, int decimals) {
  if (!(magnitude >= 0 && magnitude < limit)) return magnitude;
  // The seconds as the text rounds them (splitSexagesimal's rounding).
  long double perSecond = 1;
  if (decimals > 0) intPower(10.0L, decimals, perSecond);
  const long double last = roundNearest(limit * 3600 * perSecond) - 1;
  if (roundNearest(magnitude * 3600 * perSecond) <= last) return magnitude;
  return last / perSecond / 3600;
}

namespace {
// The text of angleTextInto in `text`; false, with the text untouched, when it
// is "ERROR". Made by one format, sign and letter included.
bool formatAngle(mystring& text, const mylanguage& language, long double magnitude, int unit, int letters,
                 bool negative, int decimals) {
  char secondsFormat[32];
  if (decimals >= 0) std::snprintf(secondsFormat, sizeof secondsFormat, "%%0%d.%dLf", decimals + 3, decimals);
  else std::snprintf(secondsFormat, sizeof secondsFormat, "%s", "%.Lf");
  if (!(magnitude >= 0) || isError(magnitude)) return false;
  if (unit == myangle::NoUnit || unit == myangle::Radians) {
    if (!text.format(secondsFormat, negative ? -magnitude : magnitude)) text.assign("???");
    return true;
  }
  if (unit != myangle::Degrees && unit != myangle::Hours) return false;
  // Beyond the split's range (596,523 units) the text would be meaningless.
  if (!(magnitude * 3600 < 2147483647.0L)) return false;
  const char* sign = "";
  const char* letter = "";
  if (letters == myangle::EastWest)
    letter = (negative ? westLetter(language) : eastLetter(language)).getText();
  else if (letters == myangle::NorthSouth)
    letter = (negative ? southLetter(language) : northLetter(language)).getText();
  else
    sign = negative ? "-" : " ";
  char pattern[96];
  std::snprintf(pattern, sizeof pattern, "%%s%s%s%%02d%s%s%s%%s%%s", unit == myangle::Degrees ? "%3d" : "%02d",
                (unit == myangle::Degrees ? degreeMark(language) : hourMark(language)).getText(),
                minuteMark(language).getText(), secondsFormat, secondMark(language).getText());
  // A full turn is never written for an angle below it: 360d00'00.00" is
  // 359d59'59.99", 24h00'00.00" is 23h59'59.99".
  magnitude = magnitudeShownBelow(magnitude, unit == myangle::Degrees ? 360 : 24, decimals);
  bool ignored;
  int whole;
  signed char minutes;
  long double seconds;
  // Without decimals the seconds are written rounded to a whole number: they
  // are split so rounded, and 59.7 seconds carry into the minutes.
  if (!splitSexagesimal(magnitude, ignored, whole, minutes, seconds, decimals < 0 ? 0 : decimals))
    return false;
  if (!text.format(pattern, sign, whole, static_cast<int>(minutes), seconds, *letter ? " " : "", letter))
    text.assign("???");
  return true;
}
}  // namespace

void angleTextInto(mystring& text, const mylanguage& language, long double magnitude, int unit, int letters,
                   bool negative, int decimals) {
  if (!formatAngle(text, language, magnitude, unit, letters, negative, decimals)) text.assign("ERROR");
  else if (text.isZero()) text.assign("0");
}

namespace {
// angleFromText, the range of East and West checked only when asked.
bool readAngleText(const mylanguage& language, const char* text, bool boundEastWest, int& unit, int& letters,
                   long double& magnitude, bool& negative) {
  if (!text) return false;
  // Work strings kept for the thread: a horoscope file holds hundreds of
  // angles, and their buffers are reused from one to the next.
  thread_local mystring t;
  t.assign(text);
  t.trim(" ");
  if (t.isNullOrBlank()) return false;

  const mystring& east = eastLetter(language);
  const mystring& west = westLetter(language);
  const mystring& north = northLetter(language);
  const mystring& south = southLetter(language);
  const mystring& unitMark = t.contains(hourMark(language)) ? hourMark(language) : degreeMark(language);
  unit = myangle::NoUnit;
  if (t.contains(degreeMark(language))) unit = myangle::Degrees;
  if (t.contains(hourMark(language))) unit = myangle::Hours;

  letters = myangle::NoLetters;
  negative = false;
  const bool hasNorth = t.contains(north), hasSouth = t.contains(south);
  const bool hasEast = t.contains(east), hasWest = t.contains(west);
  if (hasNorth) letters = myangle::NorthSouth;
  if (hasSouth) {
    letters = myangle::NorthSouth;
    negative = true;
  }
  if (hasEast) letters = myangle::EastWest;
  if (hasWest) {
    letters = myangle::EastWest;
    negative = true;
  }
  // Every letter found taken out, then the blanks at the ends (the one
  // before the letter).
  if (hasEast) t.removeAll(east);
  if (hasWest) t.removeAll(west);
  if (hasNorth) t.removeAll(north);
  if (hasSouth) t.removeAll(south);
  t.trim(" ");
  if (t.isNullOrEmpty()) return false;

  // A sign, once, in front of the number, and never with a letter; the
  // blanks after it are those a written angle has ("-  3d30'00.00\"").
  int32_t from = 0;
  if (t.getText()[0] == '-' || t.getText()[0] == '+') {
    if (letters != myangle::NoLetters) return false;
    negative = t.getText()[0] == '-';
    from = 1;
    while (from < t.getLength() && t.getText()[from] == ' ') ++from;
  }

  // Each number is read as a field of digits reads it, without a sign: the
  // sign, when there is one, stands in front of the angle.
  const auto span = [&](int32_t b, int32_t e) { return std::string_view(t.getText() + b, static_cast<size_t>(e - b)); };
  if (unit == myangle::NoUnit) {
    const std::optional<long double> number =
        readDecimalField(span(from, t.getLength()), {0, LDBL_MAX}, FieldSign::refused);
    if (number) magnitude = *number;
    return number.has_value();
  }
  if (from == t.getLength()) return false;

  // The pieces before the unit, minute and second marks, each mark looked
  // for after the one before; the text after the last mark found is the
  // last piece. A piece is a number with blanks around it at most: a blank
  // stands between the parts of an angle, never inside a number.
  const mystring* marks[] = {&unitMark, &minuteMark(language), &secondMark(language)};
  int32_t begin[4] = {from, 0, 0, 0}, end[4] = {0, 0, 0, 0};
  int found = 0;
  for (const mystring* mark : marks) {
    const int32_t at = begin[found];
    const void* hit = memmem(t.getText() + at, static_cast<size_t>(t.getLength() - at), mark->getText(),
                             static_cast<size_t>(mark->getLength()));
    if (!hit) break;
    end[found] = static_cast<int32_t>(static_cast<const char*>(hit) - t.getText());
    begin[found + 1] = end[found] + mark->getLength();
    ++found;
  }
  end[found] = t.getLength();
  if (found == 3 && end[3] > begin[3]) return false;  // text after the seconds
  // Piece i, empty when the text has fewer pieces; a missing minute or
  // second, or one of blanks only, is 0.
  const auto pieceAt = [&](int i) { return i > found ? std::string_view() : span(begin[i], end[i]); };
  const auto missing = [](std::string_view p) { return p.find_first_not_of(' ') == std::string_view::npos; };
  const std::string_view minutePiece = pieceAt(1), secondPiece = pieceAt(2);
  const std::optional<int64_t> whole = readIntegerField(pieceAt(0), 0, INT_MAX - 1, FieldSign::refused);
  const std::optional<int64_t> minutes =
      missing(minutePiece) ? 0 : readIntegerField(minutePiece, 0, 59, FieldSign::refused);
  const std::optional<long double> seconds =
      missing(secondPiece) ? 0 : readDecimalField(secondPiece, {0, 60, true, false}, FieldSign::refused);
  if (!whole || !minutes || !seconds) return false;
  magnitude = *whole + *minutes * kOneOver60 + *seconds * kOneOver3600;
  if (boundEastWest && letters == myangle::EastWest) {
    const long double limit = unit == myangle::Hours ? 12 : 180;
    if (!(magnitude >= 0 && magnitude <= limit)) return false;
  }
  return true;
}

// The number of times a letter occurs in the text.
int occurrences(const char* text, char letter) {
  int n = 0;
  for (const char* p = text; *p; ++p) n += *p == letter;
  return n;
}
}  // namespace

bool angleFromText(const mylanguage& language, const char* text, int& unit, int& letters,
                   long double& magnitude, bool& negative) {
  return readAngleText(language, text, true, unit, letters, magnitude, negative);
}

AngleReading angleOfKindFromText(const mylanguage& language, AngleKind kind, const char* text, int& unit,
                                 int& letters, long double& magnitude, bool& negative) {
  if (!text) return AngleReading::malformed;
  // The letters of the two conventions, and which of them the kind takes.
  const char east = *eastLetter(language).getText(), west = *westLetter(language).getText();
  const char north = *northLetter(language).getText(), south = *southLetter(language).getText();
  const char all[5] = {east, west, north, south, '\0'};
  bool takes[4] = {false, false, false, false};
  if (kind == AngleKind::longitude) takes[0] = takes[1] = true;
  if (kind == AngleKind::latitude) takes[2] = takes[3] = true;
  // At most one letter, the last character of the text (blanks aside), of the kind's pair.
  size_t end = std::strlen(text);
  while (end > 0 && text[end - 1] == ' ') --end;
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    const int n = occurrences(text, all[i]);
    if (n > 0 && !takes[i]) return AngleReading::malformed;
    count += n;
  }
  if (count > 1) return AngleReading::malformed;
  if (count == 1 && std::strchr(all, text[end - 1]) == nullptr) return AngleReading::malformed;
  if (kind == AngleKind::zodiacDegrees && std::strstr(text, hourMark(language).getText()))
    return AngleReading::malformed;
  if (!readAngleText(language, text, false, unit, letters, magnitude, negative)) return AngleReading::malformed;
  if (unit == myangle::NoUnit) return AngleReading::noUnit;
  if (letters == myangle::EastWest && !(magnitude <= (unit == myangle::Hours ? 12 : 180)))
    return AngleReading::beyondEastWest;
  return AngleReading::taken;
}

mystring dateHourShortText(const mylanguage& language, int day, int month, int year, int hour,
                           int minute, long double seconds, bool julian) {
  mystring text;
  text.format("%04d-%02d-%02d %02d:%02d:%05.2f ", year, month, day, hour, minute,
              static_cast<double>(seconds));
  text.append(julian ? julianMark(language) : gregorianMark(language));
  return text;
}

mystring dateHourLongText(const mylanguage& language, int weekday, int day, int month, int year,
                          int hour, int minute, long double seconds, bool julian) {
  mystring text = weekdayName(language, weekday);
  mystring number;
  if (isFrench(language)) {
    number.format(" %d ", day);
    text.append(number);
    text.append(monthName(language, month));
    number.format(" %d", year);
    text.append(number);
  } else {
    text.append(" ");
    text.append(monthName(language, month));
    number.format(" %d, %d", day, year);
    text.append(number);
  }
  number.format(" %d", hour);
  text.append(number);
  text.append(hourMark(language));
  number.format("%d", minute);
  text.append(number);
  text.append(minuteMark(language));
  number.format("%5.2f", static_cast<double>(seconds));
  text.append(number);
  text.append(secondMark(language));
  text.append(" ");
  text.append(julian ? julianMark(language) : gregorianMark(language));
  if (year <= 0) {
    number.format(" (%d %s)", 1 - year, isFrench(language) ? "avant J.C." : "B.C.");
    text.append(number);
  }
  return text;
}

namespace {
// A piece of a date-hour: one decimal digit or more, nothing else.
bool allDigits(std::string_view piece) {
  return !piece.empty() && piece.find_first_not_of("0123456789") == std::string_view::npos;
}

// The pieces of a text cut at each separator, when there are from `least` to
// `most` of them; none otherwise (so "12:00:00:00" is no hour).
bool cutAt(std::string_view text, char separator, size_t least, size_t most, std::string_view (&pieces)[3],
           size_t& count) {
  count = 0;
  for (;;) {
    const size_t at = text.find(separator);
    if (count == most) return false;
    pieces[count++] = text.substr(0, at);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return count >= least;
}
}  // namespace

bool dateHourFromText(const mylanguage& language, const mystring& text, int& day, int& month,
                      int& year, int& hour, int& minute, long double& seconds, bool& julian) {
  if (text.isNull()) return false;
  std::string_view t = withoutBlanks(std::string_view(text.getText(), static_cast<size_t>(text.getLength())));
  if (t.empty()) return false;

  // The calendar mark, when there is one, ends the text after a blank.
  bool marked = false, julianMarked = false;
  for (const mystring* mark : {&julianMark(language), &gregorianMark(language)}) {
    const std::string_view m(mark->getText(), static_cast<size_t>(mark->getLength()));
    if (t.size() > m.size() && t.substr(t.size() - m.size()) == m && t[t.size() - m.size() - 1] == ' ') {
      marked = true;
      julianMarked = mark == &julianMark(language);
      t = withoutBlanks(t.substr(0, t.size() - m.size()));
      break;
    }
  }

  // The date, then the hour after the blanks that follow it.
  const size_t blank = t.find(' ');
  std::string_view date = t.substr(0, blank);
  const std::string_view clock = blank == std::string_view::npos ? std::string_view() : withoutBlanks(t.substr(blank));
  bool negativeYear = false;
  if (!date.empty() && (date[0] == '-' || date[0] == '+')) {
    negativeYear = date[0] == '-';
    date.remove_prefix(1);
  }
  std::string_view datePieces[3], clockPieces[3];
  size_t dateCount = 0, clockCount = 0;
  if (!cutAt(date, '-', 3, 3, datePieces, dateCount)) return false;
  if (!clock.empty() && !cutAt(clock, ':', 1, 3, clockPieces, clockCount)) return false;
  for (size_t i = 0; i < dateCount; ++i)
    if (!allDigits(datePieces[i])) return false;
  for (size_t i = 0; i < clockCount && i < 2; ++i)
    if (!allDigits(clockPieces[i])) return false;

  const std::optional<int64_t> y = readIntegerField(datePieces[0], 0, INT_MAX, FieldSign::refused);
  const std::optional<int64_t> m = readIntegerField(datePieces[1], 1, 12, FieldSign::refused);
  const std::optional<int64_t> d = readIntegerField(datePieces[2], 1, 31, FieldSign::refused);
  const std::optional<int64_t> h = clockCount > 0 ? readIntegerField(clockPieces[0], 0, 23, FieldSign::refused) : 0;
  const std::optional<int64_t> mi = clockCount > 1 ? readIntegerField(clockPieces[1], 0, 59, FieldSign::refused) : 0;
  const std::optional<long double> s =
      clockCount > 2 ? readDecimalField(clockPieces[2], {0, 60, true, false}, FieldSign::refused) : 0.0L;
  if (!y || !m || !d || !h || !mi || !s) return false;
  // A blank inside the seconds ("05 .5") is no number: the reader of a
  // decimal field passes over blanks at its ends only.
  if (clockCount > 2 && clockPieces[2].find(' ') != std::string_view::npos) return false;
  const int signedYear = negativeYear ? -static_cast<int>(*y) : static_cast<int>(*y);
  const int mm = static_cast<int>(*m), dd = static_cast<int>(*d);

  // Negative years and dates before 1582-10-15 are Julian when unmarked.
  const bool inJulian = marked ? julianMarked
                               : signedYear < 1582 || (signedYear == 1582 && (mm < 10 || (mm == 10 && dd < 15)));
  // A day past the month's end does not exist in that calendar.
  if (dd > daysInMonth(signedYear, mm, inJulian)) return false;
  year = signedYear;
  month = mm;
  day = dd;
  hour = static_cast<int>(*h);
  minute = static_cast<int>(*mi);
  seconds = *s;
  julian = inJulian;
  return true;
}

int daysInMonth(int year, int month, bool julian) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month != 2) return kDays[month - 1];
  // Years before 1 count astronomically (0 is 1 B.C.), so the remainders are
  // taken toward minus infinity.
  const auto divides = [year](int n) { return ((year % n) + n) % n == 0; };
  const bool leap = julian ? divides(4) : divides(4) && (!divides(100) || divides(400));
  return leap ? 29 : 28;
}
