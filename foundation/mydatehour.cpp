/*
 * Implements mydatehour, a calendar date and time kept together with its Julian day in UT and in
 * ET, where ET is UT plus Delta T. Two conversions keep these in step. computeJD turns the fields
 * into jdUT_ and jdET_, and computeFields turns jdUT_ back into fields and a weekday. Setters that
 * take fields go through setFields, which runs both; setters that take a Julian day, and addDays,
 * run only computeFields. Every failure goes through invalidate, which fills in the unset markers
 * and answers false. julian_ chooses the calendar, deltaTOff_ sets Delta T to zero, and
 * encodeDateHour and decodeDateHour copy every field to and from a 64-byte slot.
 */
#include "foundation/mydatehour.h"

#include <cmath>
#include <ctime>

#include "foundation/mymath.h"
#include "foundation/recordbytes.h"
#include "foundation/textforms.h"

namespace {

// Constants used by multiplication: the long doubles nearest to them.
const long double kOneOver60 = 1.0L / 60.0L;
const long double kOneOver3600 = 1.0L / 3600.0L;
const long double kOneOver24 = 1.0L / 24.0L;
const long double kOneOver153 = 1.0L / 153.0L;
const long double kOneOver36524_25 = 1.0L / 36524.25L;
const long double kOneOver36525 = 1.0L / 36525.0L;
const long double kOneOver86400 = 1.0L / 86400.0L;

// No valid date can carry this year, because setFields and fieldsOfJulianDay accept only years
// above it.
constexpr int16_t kUnsetYear = -32768;
// -128 fails every range test in isValid, so any byte field left unset makes the whole value
// invalid.
constexpr int8_t kUnsetByte = -128;

// Delta T (ET - UT) in seconds on January 1, 0h (Gregorian) of every even year
// from 1620 to 2020.
constexpr int kDeltaTFirstYear = 1620;
constexpr long double kDeltaTSeconds[] = {
    124,  115,  106,  98,   91,   85,   79,   74,   70,   65,   62,   58,   55,   53,   50,
    48,   46,   44,   42,   40,   37,   35,   33,   31,   28,   26,   24,   22,   20,   18,
    16,   14,   13,   12,   11,   10,   9,    9,    9,    9,    9,    9,    9,    9,    10,
    10,   10,   10,   10,   11,   11,   11,   11,   11,   11,   11,   11,   12,   12,   12,
    12,   12,   13,   13,   13,   13,   14,   14,   14,   15,   15,   15,   15,   16,   16,
    16,   16,   16,   17,   17,   17,   17,   17,   17,   17,   17,   16,   16,   15,   14,
    13.7L, 13.1L, 12.7L, 12.5L, 12.5L, 12.5L, 12.5L, 12.5L, 12.5L, 12.3L, 12,    11.4L, 10.6L, 9.6L, 8.6L,
    7.5L, 6.6L, 6,    5.7L, 5.6L, 5.7L, 5.9L, 6.2L, 6.5L, 6.8L, 7.1L, 7.3L, 7.5L, 7.7L, 7.8L,
    7.9L, 7.5L, 6.4L, 5.4L, 2.9L, 1.6L, -1,   -2.7L, -3.6L, -4.7L, -5.4L, -5.2L, -5.5L, -5.6L, -5.8L,
    -5.9L, -6.2L, -6.4L, -6.1L, -4.7L, -2.7L, 0,    2.6L, 5.4L, 7.7L, 10.5L, 13.4L, 16,   18.2L, 20.2L,
    21.2L, 22.4L, 23.5L, 23.9L, 24.3L, 24,   23.9L, 23.9L, 23.7L, 24,   24.3L, 25.3L, 26.2L, 27.3L, 28.2L,
    29.1L, 30,   30.7L, 31.4L, 32.2L, 33.1L, 34,   35,   36.5L, 38.3L, 40.2L, 42.2L, 44.5L, 46.5L, 48.5L,
    50.5L, 52.2L, 53.8L, 54.9L, 55.8L, 56.9L, 58.3L, 60,   62,   64,   66,   68,   70,   72,   74,
    76,   78,   80,   82,   84,   86};
// There are 201 rows: (2020 - 1620) / 2 + 1.
constexpr int kDeltaTRows = sizeof(kDeltaTSeconds) / sizeof(kDeltaTSeconds[0]);
static_assert(kDeltaTRows == 201, "one row per even year 1620..2020");

// Julian day of January 1, 0h, Gregorian, of a positive year.
constexpr long double januaryFirst(int year) {
  const int y = year - 1;
  // For 2020, y = 2019: 307 + 736935 + 504 - 20 + 5 + 1721118.5 = 2458849.5, the value the
  // assertion below checks.
  return 307 + 365 * y + y / 4 - y / 100 + y / 400 + 1721118.5L;
}
static_assert(januaryFirst(1620) == 2312752.5L && januaryFirst(2020) == 2458849.5L);

// Row i is January 1 of year 1620 + 2i, so row 200 is 2020.
long double tableDay(int row) { return januaryFirst(kDeltaTFirstYear + 2 * row); }

long double deltaTSeconds(long double x) {
  const long double first = tableDay(0);
  const long double last = tableDay(kDeltaTRows - 1);
  // An exact end day is answered from its row directly; the search below needs x strictly between
  // the end days.
  if (x == last) return kDeltaTSeconds[kDeltaTRows - 1];
  if (x == first) return kDeltaTSeconds[0];
  if (x > first && x < last) {
    // The row i with day(i) <= x < day(i + 1).
    int lo = 0, hi = kDeltaTRows - 1;
    // The loop keeps tableDay(lo) <= x < tableDay(hi) and stops when hi = lo + 1.
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (tableDay(mid) <= x) lo = mid;
      else hi = mid;
    }
    const long double d0 = tableDay(lo), d1 = tableDay(lo + 1);
    const long double v0 = kDeltaTSeconds[lo], v1 = kDeltaTSeconds[lo + 1];
    // The value is linear between two rows. January 1, 2019 lies 365 of the 730 days between rows
    // 199 (84 s) and 200 (86 s), which gives 85 s.
    return v0 + (x - d0) * (v1 - v0) / (d1 - d0);
  }
  // Before 1620 and after 2020 a quadratic is used instead, in t, counted in units of 36525 days
  // from day 2415020; t is negative before that day.
  const long double t = (x - 2415020) * kOneOver36525;
  return 4.87L + 35.06L * t + 36.79L * t * t;
}

bool timeInRange(int month, int day, int hour, int minute, long double seconds) {
  // The day is only checked against 1..31 here, not against the length of its month.
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
         minute >= 0 && minute <= 59 && seconds >= 0 && seconds < 60;
}

// The calendar date and hour of a Julian day, seconds rounded to 1/100 (the
// hour may come out as 24).
struct Fields {
  // After rounding, hour can come out as 24; computeFields handles that case.
  int year, month, day, hour;
  signed char minute;
  long double seconds;
};

// The years are found by division by 365.25: a product with the reciprocal
// falls a hair below the whole year on every fourth March 1 (1999-03-01 would
// come out as 1999-02-29).
bool fieldsOfJulianDay(long double j, bool julian, Fields& f) {
  long double z, frac, y, r;
  if (julian) {
    z = guardedFloor(j - 1721116.5L);
    frac = (j - 1721116.5L) - z;
    // y is counted from March, as computeJD counts it, so January and February fall in year y
    // until m > 12 moves them to y + 1.
    y = guardedFloor((z - 0.25L) / 365.25L);
    r = z - guardedFloor(365.25L * y);
  } else {
    z = guardedFloor(j - 1721118.5L);
    frac = (j - 1721118.5L) - z;
    const long double g = z - 0.25L;
    const long double a = guardedFloor(g * kOneOver36524_25);
    // c turns the Gregorian day count into a Julian-style count, so the same division by 365.25
    // serves both calendars.
    const long double c = a - guardedFloor(0.25L * a);
    y = guardedFloor((c + g) / 365.25L);
    r = c + z - guardedFloor(365.25L * y);
  }
  long double m = truncateTowardZero((5 * r + 456) * kOneOver153);
  // d keeps the fraction of the day, and the hour comes from (d - day) * 24.
  const long double d = r - truncateTowardZero((153 * m - 457) * 0.2L) + frac;
  if (m > 12) {
    m -= 12;
    y += 1;
  }
  // Refuse what the fields cannot hold before converting.
  if (!(y > kUnsetYear && y <= 32767 && m >= 1 && m <= 12 && d >= 1 && d < 32)) return false;
  f.year = static_cast<int>(truncateTowardZero(y));
  f.month = static_cast<int>(m);
  f.day = static_cast<int>(truncateTowardZero(d));
  bool negative;
  // The hour is split with two decimals of seconds; the sign is not needed.
  return splitSexagesimal((d - f.day) * 24, negative, f.hour, f.minute, f.seconds, 2);
}

}  // namespace

mydatehour::mydatehour() { reset(); }


// julian_, deltaTOff_ and language_ are kept. The false answer lets a failing step end with return
// invalidate().
bool mydatehour::invalidate() {
  year_ = kUnsetYear;
  month_ = day_ = hour_ = minute_ = weekday_ = kUnsetByte;
  seconds_ = jdUT_ = jdET_ = MYLONGDOUBLERROR;
  return false;
}

void mydatehour::reset() {
  invalidate();
  // Unlike invalidate, this also turns Delta T back on.
  deltaTOff_ = false;
}

void mydatehour::copyFrom(const mydatehour& other) { *this = other; }

long double mydatehour::deltaT(long double jd) const {
  if (deltaTOff_) return 0;
  // The table gives seconds and the Julian days count days; 86 s is about 0.000995 of a day.
  return deltaTSeconds(jd) * kOneOver86400;
}

bool mydatehour::computeJD() {
  if (!timeInRange(month_, day_, hour_, minute_, seconds_)) return invalidate();
  long double y = year_, m = month_;
  const long double d = day_;
  // January and February become months 13 and 14 of the year before, so any leap day falls at the
  // end of the counted year. For 2020-01-01 at 0h Gregorian: m = 13, y = 2019, b = 306, and j0 = 1
  // + 306 + 736935 + 504 - 20 + 5 + 1721118.5 = 2458849.5. A day past the month's end flows on
  // into the next month's days.
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  const long double b = truncateTowardZero((153 * m - 457) * 0.2L);
  long double j0;
  if (julian_) {
    j0 = d + b + 365 * y + guardedFloor(0.25L * y) + 1721116.5L;
  } else {
    j0 = d + b + 365 * y + guardedFloor(0.25L * y) - guardedFloor(0.01L * y) +
         guardedFloor(0.0025L * y) + 1721118.5L;
  }
  jdUT_ = j0 + (hour_ + minute_ * kOneOver60 + seconds_ * kOneOver3600) * kOneOver24;
  // Delta T is taken at the UT day.
  jdET_ = jdUT_ + deltaT(jdUT_);
  return true;
}

bool mydatehour::computeFields() {
  if (!::isValid(jdUT_)) return invalidate();
  long double j = jdUT_;
  Fields f;
  if (!fieldsOfJulianDay(j, julian_, f)) return invalidate();
  if (f.hour == 24) {
    // A time that rounds to 24:00:00.00 is midnight of the next day.
    j = jdUT_ + 0.25L;
    if (!fieldsOfJulianDay(j, julian_, f)) return invalidate();
    f.hour = 0;
    f.minute = 0;
    f.seconds = 0;
  }
  // The floor counts whole days, and the +1 fixes the start of the week: 2020-01-01 (2458849.5)
  // gives 2458851 mod 7 = 3, a Wednesday, so 0 is Sunday. The loop turns a negative remainder into
  // 0..6.
  long double w = guardedFmod(guardedFloor(j + 0.5L) + 1, 7);
  while (w < 0) w += 7;
  if (!timeInRange(f.month, f.day, f.hour, f.minute, f.seconds) || !(w >= 0 && w <= 6))
    return invalidate();
  year_ = static_cast<int16_t>(f.year);
  month_ = static_cast<int8_t>(f.month);
  day_ = static_cast<int8_t>(f.day);
  hour_ = static_cast<int8_t>(f.hour);
  minute_ = f.minute;
  seconds_ = f.seconds;
  weekday_ = static_cast<int8_t>(w);
  return true;
}

void mydatehour::setJDUT(long double jd) {
  jdUT_ = jd;
  // The answer of computeFields is dropped, so a Julian day that cannot be converted leaves the
  // object invalid without telling the caller.
  jdET_ = jd + deltaT(jd);
  julian_ = jd < GregorianStart;
  computeFields();
}

void mydatehour::setJDET(long double jd) {
  jdET_ = jd;
  // Here Delta T is taken at the ET day, not at the UT day, and the calendar is chosen from the ET
  // day too.
  jdUT_ = jd - deltaT(jd);
  julian_ = jd < GregorianStart;
  computeFields();
}

bool mydatehour::setFields(int year, int month, int day, int hour, int minute,
                           long double seconds, bool julian) {
  if (year <= kUnsetYear || year > 32767 || !timeInRange(month, day, hour, minute, seconds))
    return invalidate();
  year_ = static_cast<int16_t>(year);
  month_ = static_cast<int8_t>(month);
  day_ = static_cast<int8_t>(day);
  hour_ = static_cast<int8_t>(hour);
  minute_ = static_cast<int8_t>(minute);
  seconds_ = seconds;
  julian_ = julian;
  // The round trip through the Julian day fills in the weekday, and it carries a day past the
  // month's end, such as February 30, into the next month.
  return computeJD() && computeFields();
}

bool mydatehour::setFromText(const mystring& text) {
  invalidate();
  int year, month, day, hour, minute;
  long double seconds;
  bool julian;
  if (!dateHourFromText(language_, text, day, month, year, hour, minute, seconds, julian))
    return false;
  return setFields(year, month, day, hour, minute, seconds, julian);
}

bool mydatehour::setToNow() {
  reset();
  const std::time_t now = std::time(nullptr);
  std::tm local;
  // localtime_r gives local time in the Gregorian calendar; a leap second's tm_sec of 60 fails
  // timeInRange in setFields.
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return false;
  return setFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec, false);
}

bool mydatehour::startOfMonth() {
  if (!isValid()) return false;
  // The calendar is kept, so a Julian-calendar date moves to the first of its Julian month.
  return setFields(year_, month_, 1, 0, 0, 0, julian_);
}

bool mydatehour::startOfYear() {
  if (!isValid()) return false;
  return setFields(year_, 1, 1, 0, 0, 0, julian_);
}

bool mydatehour::switchToGregorian() {
  if (!isValid()) return false;
  // The moment in jdUT_ stays the same; only the fields are written again in the Gregorian
  // calendar.
  if (!julian_) return true;
  julian_ = false;
  return computeFields();
}

bool mydatehour::setDeltaTOff(bool off) {
  if (off == deltaTOff_) return true;
  deltaTOff_ = off;
  // On an invalid value only the flag is stored; on a valid one both Julian days are computed
  // again from the fields.
  if (!isValid()) return true;
  return computeJD();
}

bool mydatehour::isValid() const {
  // The hour may be 24, because stored records can hold 24:00 (see format); the year is not
  // tested.
  return month_ >= 1 && month_ <= 12 && day_ >= 1 && day_ <= 31 && hour_ >= 0 && hour_ <= 24 &&
         minute_ >= 0 && minute_ <= 59 && seconds_ >= 0 && seconds_ < 60 && weekday_ >= 0 &&
         weekday_ <= 6 && !::isError(jdUT_) && !::isError(jdET_);
}

// A date-hour that is not valid is taken as not set, as every user of one
// tests; a valid one must have Julian days that the arithmetic can use.
bool mydatehour::isStoredFormIntact() const {
  if (!isValid()) return true;
  // The day is checked against its month's length only here, and both Julian days must be finite
  // and below kStoredJulianDayBound.
  return day_ <= daysInMonth(year_, month_, julian_) && std::isfinite(jdUT_) && std::isfinite(jdET_) && std::fabs(jdUT_) < kStoredJulianDayBound &&
         std::fabs(jdET_) < kStoredJulianDayBound;
}

// Each getter hands back an unset marker, or ERROR for the seconds, on an invalid value.
int mydatehour::year() const { return isValid() ? year_ : kUnsetYear; }
int mydatehour::month() const { return isValid() ? month_ : kUnsetByte; }
int mydatehour::day() const { return isValid() ? day_ : kUnsetByte; }
int mydatehour::weekDay() const { return isValid() ? weekday_ : kUnsetByte; }
int mydatehour::hour() const { return isValid() ? hour_ : kUnsetByte; }
int mydatehour::minute() const { return isValid() ? minute_ : kUnsetByte; }
long double mydatehour::seconds() const { return isValid() ? seconds_ : MYLONGDOUBLERROR; }

long double mydatehour::decimalHour() const {
  long double h = MYLONGDOUBLERROR;
  if (isValid()) getDecimalHour(&h);
  return h;
}

bool mydatehour::getDecimalHour(long double* out) const {
  if (!out) return false;
  *out = hour_ + minute_ * kOneOver60 + seconds_ * kOneOver3600;
  return true;
}

bool mydatehour::format(char* buffer, int size) const {
  if (!buffer) return false;
  if (hour_ == 24 && isValid()) {
    // Only a stored record holds 24:00 (the time-zone files close a day so);
    // the text, whose hours run from 0 to 23, gives the same moment as 00:00
    // of the next day, so that it reads back.
    mydatehour next = *this;
    if (next.setFields(year_, month_, day_, 0, minute_, seconds_, julian_) && next.addDays(1))
      return next.format(buffer, size);
  }
  mystring text;
  // A buffer with room for fewer than two bytes gets "ERROR", cut to the room there is, and false.
  if (size >= 2 && isValid())
    text = dateHourShortText(language_, day_, month_, year_, hour_, minute_, seconds_, julian_);
  // A blank text from dateHourShortText also writes "ERROR" and answers false.
  const bool ok = !text.isNullOrBlank();
  copyBounded(buffer, ok ? text.getText() : "ERROR", size < 0 ? 0 : size);
  return ok;
}

mystring mydatehour::toText() const {
  char buffer[100];
  // The 100-byte buffer bounds the text.
  format(buffer, sizeof buffer);
  return mystring(buffer);
}

mystring mydatehour::toLongText() const {
  mystring text;
  if (isValid())
    text = dateHourLongText(language_, weekday_, day_, month_, year_, hour_, minute_, seconds_,
                            julian_);
  // Unlike toText, the long text includes the weekday.
  return text.isNullOrBlank() ? mystring("ERROR") : text;
}

bool mydatehour::addDays(long double days) {
  jdUT_ += days;
  // ET is recomputed with Delta T at the new UT day. julian_ is not chosen again, so the calendar
  // stays the same across GregorianStart.
  jdET_ = jdUT_ + deltaT(jdUT_);
  return computeFields();
}

mydatehour& mydatehour::operator+=(long double days) {
  addDays(days);
  return *this;
}

mydatehour operator+(const mydatehour& d, long double days) {
  mydatehour moved(d);
  moved.addDays(days);
  return moved;
}

// The difference is in days of UT.
long double mydatehour::operator-(const mydatehour& other) const { return jdUT_ - other.jdUT_; }

bool mydatehour::operator==(const mydatehour& other) const {
  // Only the moment is compared, so the same moment written in the Julian and in the Gregorian
  // calendar compares equal.
  return jdUT_ == other.jdUT_ && jdET_ == other.jdET_;
}

namespace {
// The unused bytes are 6..7, 21..23, 28..31, 42..47 and 58..63.
constexpr size_t kYearAt = 0, kMonthAt = 2, kDayAt = 3, kHourAt = 4, kMinuteAt = 5;
constexpr size_t kSecondsAt = 8, kWeekdayAt = 18, kJulianAt = 19, kDeltaTOffAt = 20;
constexpr size_t kLanguageAt = 24, kJdUTAt = 32, kJdETAt = 48;
static_assert(kJdETAt + 10 + 6 == kDateHourStoredSize, "stored date-hour layout");
}  // namespace

void encodeDateHour(uint8_t* record, size_t offset, const mydatehour& d) {
  using namespace recordbytes;
  uint8_t* p = record + offset;
  // The zeroed slot makes every padding byte zero; the two flags are stored as 0 or 1.
  std::memset(p, 0, kDateHourStoredSize);
  putI16(p, kYearAt, d.year_);
  putI8(p, kMonthAt, d.month_);
  putI8(p, kDayAt, d.day_);
  putI8(p, kHourAt, d.hour_);
  putI8(p, kMinuteAt, d.minute_);
  putFloat80(p, kSecondsAt, d.seconds_);
  putI8(p, kWeekdayAt, d.weekday_);
  putU8(p, kJulianAt, d.julian_ ? 1 : 0);
  putU8(p, kDeltaTOffAt, d.deltaTOff_ ? 1 : 0);
  putI32(p, kLanguageAt, d.language_.word());
  putFloat80(p, kJdUTAt, d.jdUT_);
  putFloat80(p, kJdETAt, d.jdET_);
}

mydatehour decodeDateHour(const uint8_t* record, size_t offset) {
  using namespace recordbytes;
  const uint8_t* p = record + offset;
  mydatehour d;
  d.year_ = getI16(p, kYearAt);
  d.month_ = getI8(p, kMonthAt);
  d.day_ = getI8(p, kDayAt);
  d.hour_ = getI8(p, kHourAt);
  d.minute_ = getI8(p, kMinuteAt);
  d.seconds_ = getFloat80(p, kSecondsAt);
  d.weekday_ = getI8(p, kWeekdayAt);
  // Any byte other than zero reads as true. Nothing here is checked; isStoredFormIntact judges the
  // result.
  d.julian_ = getU8(p, kJulianAt) != 0;
  d.deltaTOff_ = getU8(p, kDeltaTOffAt) != 0;
  d.language_ = mylanguage(getI32(p, kLanguageAt));
  d.jdUT_ = getFloat80(p, kJdUTAt);
  d.jdET_ = getFloat80(p, kJdETAt);
  return d;
}
