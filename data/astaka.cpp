/*
 * Sets up and stores the dasa timeline. The constructor sets the zero date and the year length,
 * then loads the default lords. Setting the lords sums their years and rebuilds the 729-row table,
 * so dasaLords and totalYears must be set before buildDasaPeriodTable runs. The codec writes and
 * reads every field at a fixed offset in the stored form. Decode checks nothing; intact and its
 * three checks judge a decoded value before it is used.
 */
#include "data/astaka.h"

#include <cmath>

#include "data/storedforms.h"
#include "foundation/recordbytes.h"

namespace {

// The zero date's stored form fills the bytes before offset 64. The nine lords take 9 × 16 = 144
// bytes from offset 80, ending at 224. The periods take 729 × 16 = 11,664 bytes from 224, ending
// at 11,888.
constexpr size_t kZeroDateAt = 0, kYearLengthAt = 64, kTotalYearsAt = 72, kLordsAt = 80,
                 kPeriodsAt = 224;
// Each lord slot holds an int32 lord at +0 and a double at +8; bytes +4 to +7 are never written.
constexpr size_t kLordSize = 16, kLordYearsAt = 8;
// Each period slot holds the double endDays at +0 and the three int8 lords at +8 to +10.
constexpr size_t kPeriodSize = 16, kPeriodLordsAt = 8;
static_assert(kLordsAt + CAstaka::kLordCount * kLordSize == kPeriodsAt);
static_assert(kPeriodsAt + CAstaka::kPeriodCount * kPeriodSize == RecordCodec<CAstaka>::kStoredSize);

struct DefaultPair {
  int32_t lord;
  double years;
};
// Kethu, Venus, Sun, Moon, Mars, Rahu, Jupiter, Saturn, Mercury.
constexpr DefaultPair kVimshottari[CAstaka::kLordCount] = {
    {10, 7}, {3, 20}, {0, 6}, {1, 10}, {4, 7}, {9, 18}, {5, 16}, {6, 19}, {2, 17}};

// Rejects NaN and infinity as well as zero and negatives.
bool positiveNumber(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

CAstaka::CAstaka() {
  zeroDate.setFields(-134, 1, 21, 0, 0, 0.0L, true);
  yearLength = 365.25;
  setDefaultVimshottariDasa();
}

void CAstaka::setDefaultVimshottariDasa() {
  // The default years sum to 120.
  for (int i = 0; i < kLordCount; ++i) dasaLords[i] = {kVimshottari[i].lord, kVimshottari[i].years};
  totalYears = 0.0;
  for (const DasaLord& d : dasaLords) totalYears += d.years;
  // The result is ignored here: the default pairs and a year length above zero pass every check.
  buildDasaPeriodTable();
}

bool CAstaka::buildDasaPeriodTable() {
  const double T = totalYears, Y = yearLength;
  // Every check comes before any row is written, so a refusal leaves the old table whole.
  if (!positiveNumber(T) || !positiveNumber(Y)) return false;
  for (const DasaLord& d : dasaLords)
    if (!std::isfinite(d.years) || d.years < 0.0) return false;

  // Running sum, so each row's endDays is the cumulative end rather than a length.
  double end = 0.0;
  for (int j = 0; j < kLordCount; ++j) {
    const double qj = dasaLords[j].years / T;
    for (int k = 0; k < kLordCount; ++k) {
      // The bhukti order starts at the dasa lord and wraps around; for example, j = 8 and k = 2
      // give a = 1.
      const int a = (k + j) % kLordCount;
      const double qa = dasaLords[a].years / T;
      for (int l = 0; l < kLordCount; ++l) {
        const int b = (l + a) % kLordCount;
        const double qb = dasaLords[b].years / T;
        // Worked example with the defaults, j = k = l = 0: (7/120)³ × 120 × 365.25 ≈ 8.70 days.
        // Because each level's fractions sum to 1, the last end comes to T × Y = 43,830 days. The
        // long double product limits rounding.
        const double d = static_cast<double>(static_cast<long double>(qb) * qa * qj * T * Y);
        // Rows are indexed 81j + 9k + l, which is also their time order.
        DasaPeriod& row = periods[81 * j + 9 * k + l];
        end += d;
        row.endDays = end;
        row.lords[0] = static_cast<int8_t>(dasaLords[j].lord);
        row.lords[1] = static_cast<int8_t>(dasaLords[a].lord);
        row.lords[2] = static_cast<int8_t>(dasaLords[b].lord);
      }
    }
  }
  return true;
}

void RecordCodec<CAstaka>::encode(const CAstaka& a, uint8_t* p) {
  using namespace recordbytes;
  // Only the bytes the fields cover are written; the date keeps its old bytes when it is
  // unchanged.
  putDateHourKeepingBytes(p, kZeroDateAt, a.zeroDate);
  putDouble(p, kYearLengthAt, a.yearLength);
  putDouble(p, kTotalYearsAt, a.totalYears);
  for (int i = 0; i < CAstaka::kLordCount; ++i) {
    putI32(p, kLordsAt + kLordSize * i, a.dasaLords[i].lord);
    putDouble(p, kLordsAt + kLordSize * i + kLordYearsAt, a.dasaLords[i].years);
  }
  for (int r = 0; r < CAstaka::kPeriodCount; ++r) {
    const size_t at = kPeriodsAt + kPeriodSize * r;
    putDouble(p, at, a.periods[r].endDays);
    for (int n = 0; n < 3; ++n) putI8(p, at + kPeriodLordsAt + n, a.periods[r].lords[n]);
  }
}

void RecordCodec<CAstaka>::decode(const uint8_t* p, CAstaka& a) {
  using namespace recordbytes;
  a.zeroDate = decodeDateHour(p, kZeroDateAt);
  a.yearLength = getDouble(p, kYearLengthAt);
  a.totalYears = getDouble(p, kTotalYearsAt);
  for (int i = 0; i < CAstaka::kLordCount; ++i) {
    a.dasaLords[i].lord = getI32(p, kLordsAt + kLordSize * i);
    a.dasaLords[i].years = getDouble(p, kLordsAt + kLordSize * i + kLordYearsAt);
  }
  for (int r = 0; r < CAstaka::kPeriodCount; ++r) {
    const size_t at = kPeriodsAt + kPeriodSize * r;
    a.periods[r].endDays = getDouble(p, at);
    for (int n = 0; n < 3; ++n) a.periods[r].lords[n] = getI8(p, at + kPeriodLordsAt + n);
  }
}

bool RecordCodec<CAstaka>::intact(const CAstaka& a) {
  // The checks short-circuit in this order, so later checks only see an intact zero date.
  return a.zeroDate.isStoredFormIntact() && yearLengthIntact(a.yearLength) && lordsIntact(a) && tableIntact(a);
}

// Written so that a value that is not a number fails every test.
bool RecordCodec<CAstaka>::yearLengthIntact(double yearLength) {
  // NaN fails both comparisons and so is rejected.
  return yearLength > 100.0 && yearLength < kMaxYearLength;
}

bool RecordCodec<CAstaka>::lordsIntact(const CAstaka& a) {
  double sum = 0.0;
  for (const DasaLord& d : a.dasaLords) {
    // The years test is negated so that NaN years fail it.
    if (d.lord < 0 || d.lord > 17 || !(d.years >= 0.0 && d.years <= kMaxLordYears)) return false;
    sum += d.years;
  }
  // The tolerance is relative: a sum of 120 allows a gap of up to 1.2e-7. A total of zero or NaN
  // fails.
  return a.totalYears > 0.0 && std::fabs(a.totalYears - sum) <= 1e-9 * sum;
}

bool RecordCodec<CAstaka>::tableIntact(const CAstaka& a) {
  const double cycle = a.totalYears * a.yearLength;
  double previous = 0.0;
  for (const DasaPeriod& p : a.periods) {
    // The negated form rejects NaN. Equal ends are allowed, because a lord with zero years gives
    // empty periods. The 1e-9 slack absorbs rounding in the cumulative sum.
    if (!(p.endDays >= previous && p.endDays <= cycle * (1.0 + 1e-9))) return false;
    for (int8_t lord : p.lords)
      if (lord < 0 || lord > 17) return false;
    previous = p.endDays;
  }
  return true;
}
