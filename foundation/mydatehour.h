// A date and hour: calendar fields (Julian or Gregorian calendar) together with
// the Julian days in Universal Time and in Ephemeris Time, which differ by
// Delta T. Invalid after construction and after any failed operation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/mylanguage.h"
#include "foundation/mystring.h"

class mydatehour {
 public:
  // The first day of the Gregorian calendar, 1582-10-15 0h: a Julian day set
  // below it is written in the Julian calendar.
  static constexpr long double GregorianStart = 2299160.5L;

  mydatehour();
  mydatehour(const mydatehour& other) = default;
  ~mydatehour() = default;

  // Invalid, with Delta T switched back on; the calendar flag and language stay.
  void reset();
  void copyFrom(const mydatehour& other);
  mydatehour& operator=(const mydatehour& other) = default;

  // From a Julian day in UT or in ET; the calendar follows GregorianStart.
  // The caller tests isValid().
  void setJDUT(long double jd);
  void setJDET(long double jd);
  // From calendar fields in the given calendar. The day is not checked against
  // the length of the month: 2000-02-31 becomes 2000-03-02.
  bool setFields(int year, int month, int day, int hour, int minute, long double seconds,
                 bool julian);
  // A date-hour text by the one rule of dateHourFromText (foundation/textforms.h):
  // "[sign]year-month-day[ hour[:minute[:seconds]]][ JD|GD]"; without a mark,
  // negative years and dates before 1582-10-15 are Julian. A day, month, hour,
  // minute or second out of its range in that calendar is refused.
  bool setFromText(const mystring& text);
  // The local clock as it is (no time-zone correction), Gregorian calendar.
  bool setToNow();
  bool startOfMonth();
  bool startOfYear();
  bool switchToGregorian();
  // When switched off, ET = UT. A valid date-hour recomputes its Julian days.
  bool setDeltaTOff(bool off);

  bool isValid() const;
  // A stored form read from a file is either not valid (the unset date-hour,
  // whatever its Julian days hold) or a valid date-hour whose fields are in
  // their ranges (the day within its month) and whose two Julian days are finite and within
  // kStoredJulianDayBound of day 0. False for anything else (damage).
  static constexpr long double kStoredJulianDayBound = 1.0e8L;
  bool isStoredFormIntact() const;
  int year() const;
  int month() const;
  int day() const;
  int weekDay() const;  // 0 Sunday .. 6 Saturday
  int hour() const;
  int minute() const;
  long double seconds() const;
  long double decimalHour() const;
  // The decimal hour without a validity test; false only for a null out.
  bool getDecimalHour(long double* out) const;
  long double jdUT() const { return jdUT_; }
  long double jdET() const { return jdET_; }
  bool isJulianCalendar() const { return julian_; }
  bool isDeltaTOff() const { return deltaTOff_; }

  // "2000-01-01 12:00:00.00 GD" (" JD" for the Julian calendar), bounded by the
  // buffer size; "ERROR" and false for an invalid date-hour or a size below 2.
  bool format(char* buffer, int size) const;
  mystring toText() const;
  // "Saturday January 1, 2000 12h0' 0.00\" GD" in the language of the date-hour.
  mystring toLongText() const;

  // Moves by a number of days, keeping the calendar.
  bool addDays(long double days);
  mydatehour& operator+=(long double days);
  // JD UT difference in days.
  long double operator-(const mydatehour& other) const;
  // Equal when both Julian days are; the order is that of JD UT. No validity
  // test: an invalid date-hour comes after every valid one.
  bool operator==(const mydatehour& other) const;
  bool operator<(const mydatehour& other) const { return jdUT_ < other.jdUT_; }
  bool operator>(const mydatehour& other) const { return jdUT_ > other.jdUT_; }
  bool operator<=(const mydatehour& other) const { return jdUT_ <= other.jdUT_; }
  bool operator>=(const mydatehour& other) const { return jdUT_ >= other.jdUT_; }

 private:
  friend void encodeDateHour(uint8_t* record, size_t offset, const mydatehour& d);
  friend mydatehour decodeDateHour(const uint8_t* record, size_t offset);

  bool invalidate();
  bool computeJD();
  bool computeFields();
  // ET minus UT, in days, at the Julian day jd.
  long double deltaT(long double jd) const;

  int16_t year_;
  int8_t month_;
  int8_t day_;
  int8_t hour_;
  int8_t minute_;
  long double seconds_;
  int8_t weekday_;
  bool julian_ = false;
  bool deltaTOff_ = false;
  mylanguage language_;
  long double jdUT_;
  long double jdET_;
};

mydatehour operator+(const mydatehour& d, long double days);

// Stored form inside binary records: 64 bytes, little-endian. Offsets 0 year
// (int16), 2 month, 3 day, 4 hour, 5 minute (int8), 8 seconds (80-bit, 10 bytes),
// 18 weekday (int8), 19 Julian-calendar flag, 20 Delta-T-off flag (0 or 1),
// 24 language word (int32), 32 JD UT, 48 JD ET (80-bit each); the other bytes
// are padding, written as zero and never read. Decoding uses the record as
// stored: nothing is recomputed.
constexpr size_t kDateHourStoredSize = 64;
void encodeDateHour(uint8_t* record, size_t offset, const mydatehour& d);
mydatehour decodeDateHour(const uint8_t* record, size_t offset);
