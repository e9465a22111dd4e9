// Settings of the Vimshottari dasa timeline: the zero date, the length of a
// year, the nine period lords with their years, and the table of the 729
// third-level periods (dasa, bhukti, antara) derived from them. Stored inside
// the options record.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "foundation/mydatehour.h"
#include "foundation/recordcodec.h"

struct DasaLord {
  int32_t lord = -1;                 // BodyIndex
  double years = HUGE_VAL;           // invalid until set
};

struct DasaPeriod {
  double endDays = 0.0;              // end of the period, in days from the start of the cycle
  int8_t lords[3] = {-1, -1, -1};    // BodyIndex of the dasa, bhukti and antara lord
};

class CAstaka {
 public:
  static constexpr int kLordCount = 9;
  static constexpr int kPeriodCount = 729;

  // Zero date -134-01-21 00:00:00.00 (Julian calendar), years of 365.25 days
  // and the Vimshottari lords with their table.
  CAstaka();

  // The nine Vimshottari pairs, their total, then the table.
  void setDefaultVimshottariDasa();

  // Rebuilds `periods` from `dasaLords`, `totalYears` and `yearLength`. False,
  // with the table left as it was, when the year length or the total is not a
  // number above zero or a lord's years are negative or not finite: such
  // settings would give infinite or empty periods.
  bool buildDasaPeriodTable();

  mydatehour zeroDate;
  double yearLength = 0.0;           // days
  double totalYears = 0.0;           // sum of the nine years
  std::array<DasaLord, kLordCount> dasaLords;
  std::array<DasaPeriod, kPeriodCount> periods;  // 81 j + 9 k + l, in time order
};

// The 11,888-byte stored form. Bytes that no field covers are left as the
// buffer holds them; the zero date keeps its bytes when unchanged.
template <>
struct RecordCodec<CAstaka> {
  static constexpr size_t kStoredSize = 11888;
  // Bounds of what a file may hold: the ashtakavarga dialog takes year
  // lengths above 100 days and below this; a lord rules a finite number of
  // years up to kMaxLordYears.
  static constexpr double kMaxYearLength = 100000.0;
  static constexpr double kMaxLordYears = 1000.0;
  static void encode(const CAstaka& a, uint8_t* bytes);
  static void decode(const uint8_t* bytes, CAstaka& a);
  // False (damage) unless the zero date's stored form is intact and the
  // three parts below are.
  static bool intact(const CAstaka& a);
  // A year length in (100, kMaxYearLength) days.
  static bool yearLengthIntact(double yearLength);
  // Every lord a body 0-17 with a finite number of years in [0,
  // kMaxLordYears], and a total above 0 that is their sum.
  static bool lordsIntact(const CAstaka& a);
  // The table's periods end at finite days that never go back and stay
  // within the cycle of the total and the year length, each with lords 0-17.
  static bool tableIntact(const CAstaka& a);
};
