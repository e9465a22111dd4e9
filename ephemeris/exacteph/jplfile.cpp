#include "ephemeris/exacteph/jplfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "foundation/cnumeric.h"
#include "foundation/mydatehour.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"
#include "foundation/outsidetext.h"
#include "foundation/recordbytes.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"

namespace {

// Writes a message into the caller's buffer, cut to its size; numbers in the
// "C" conventions.
void setMessage(char* message, unsigned size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void setMessage(char* message, unsigned size, const char* fmt, ...) {
  if (!message || size == 0) return;
  CNumericScope numeric;
  va_list args;
  va_start(args, fmt);
  vformatBounded(message, static_cast<int>(std::min(size, 0x7fffffffu)), fmt, args);
  va_end(args);
}

// Offsets of the header record.
constexpr size_t kTitleAt = 0;
constexpr size_t kNamesAt = 252;
constexpr size_t kSpanAt = 2652;
constexpr size_t kConstantCountAt = 2676;
constexpr size_t kAuAt = 2680;
constexpr size_t kEmratAt = 2688;
constexpr size_t kPointersAt = 2696;
constexpr size_t kDenumAt = 2840;
constexpr size_t kLibrationPointerAt = 2844;
static_assert(kLibrationPointerAt + 12 == JplHeaderRecord::kStoredSize);
static_assert(kNamesAt + 6 * JplHeaderRecord::kConstantCount == kSpanAt);

constexpr int32_t kLibrationSeries = 13;
// The bytes of a data record read first when the file is taken: its two
// days and its first six coefficients.
constexpr size_t kRecordHeadBytes = 64;
constexpr int32_t kNutationSeries = 12;

bool readFully(int fd, void* buffer, size_t size, off_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = pread(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// A pointer entry either marks a series the file does not hold (no
// coefficients) or keeps every coefficient block of the series inside a
// record of n doubles.
bool pointerFits(const int32_t entry[3], int32_t components, int32_t n) {
  if (entry[1] == 0 && entry[0] >= 0 && entry[2] >= 0) return true;
  // Each factor at most n first: their product then stays far inside int64.
  if (entry[0] < 3 || entry[1] < 1 || entry[2] < 1 || entry[1] > n || entry[2] > n) return false;
  const int64_t end = int64_t{entry[0]} - 1 + int64_t{entry[1]} * components * entry[2];
  return end <= n;
}

// "1959-12-10": the calendar day of a Julian day, for a reader who does not
// count in Julian days.
std::string calendarDay(double jd) {
  mydatehour date;
  date.setDeltaTOff(true);
  date.setJDUT(jd);
  if (!date.isValid()) return "?";
  char text[48];
  formatBounded(text, sizeof text, "%d-%02d-%02d", date.year(), date.month(), date.day());
  return text;
}

}  // namespace

namespace {
const char* const kBodyNames[kJplBodyCount] = {
    "MERCURY", "VENUS",  "EARTH",     "MARS",   "JUPITER",
    "SATURN",  "URANUS", "NEPTUNE",   "PLUTO",  "MOON",
    "SUN",     "SOLAR_SYSTEM_BARYCENTER", "EARTH_MOON_BARYCENTER",
    "NUTATIONS", "LIBRATIONS", "RAHU", "KETHU"};
}  // namespace

int32_t jplBodyCode(const char* name) {
  if (!name) return kJplNoCode;
  for (int32_t i = 0; i < kJplBodyCount; ++i)
    if (std::strcmp(name, kBodyNames[i]) == 0) return i + 1;
  return kJplNoCode;
}

std::span<const char* const> jplBodyNames() { return kBodyNames; }

const char* jplBodyName(int32_t code) {
  return code >= 1 && code <= kJplBodyCount ? kBodyNames[code - 1] : "NOT FOUND";
}

int32_t jplSeriesOfBody(int32_t code) {
  if (code >= kJplMercury && code <= kJplSun) return code;
  switch (code) {
    case kJplEarthMoonBarycenter: return kJplEarth;
    case kJplSolarSystemBarycenter:
    case kJplNutations: return kNutationSeries;
    case kJplLibrations: return kLibrationSeries;
    default: return kJplNoCode;
  }
}

int32_t jplComponentCount(int32_t series) { return series == kNutationSeries ? 2 : 3; }

int32_t jplRecordLength(int32_t denum) {
  switch (denum) {
    case 200: return 826;
    case 405: return 1018;
    case 406: return 728;
    default: return -1;
  }
}

void JplHeaderRecord::encode(uint8_t* bytes) const {
  using namespace recordbytes;
  std::memcpy(bytes + kTitleAt, title, sizeof title);
  std::memcpy(bytes + kNamesAt, constantNames, sizeof constantNames);
  putDouble(bytes, kSpanAt, firstDay);
  putDouble(bytes, kSpanAt + 8, lastDay);
  putDouble(bytes, kSpanAt + 16, recordSpan);
  putI32(bytes, kConstantCountAt, constantCount);
  putDouble(bytes, kAuAt, au);
  putDouble(bytes, kEmratAt, emrat);
  for (int s = 0; s < kSeriesCount; ++s)
    for (int j = 0; j < 3; ++j) putI32(bytes, kPointersAt + 12 * s + 4 * j, pointers[s][j]);
  putI32(bytes, kDenumAt, denum);
  for (int j = 0; j < 3; ++j) putI32(bytes, kLibrationPointerAt + 4 * j, librationPointer[j]);
}

JplHeaderRecord JplHeaderRecord::decode(const uint8_t* bytes) {
  using namespace recordbytes;
  JplHeaderRecord h{};
  std::memcpy(h.title, bytes + kTitleAt, sizeof h.title);
  std::memcpy(h.constantNames, bytes + kNamesAt, sizeof h.constantNames);
  h.firstDay = getDouble(bytes, kSpanAt);
  h.lastDay = getDouble(bytes, kSpanAt + 8);
  h.recordSpan = getDouble(bytes, kSpanAt + 16);
  h.constantCount = getI32(bytes, kConstantCountAt);
  h.au = getDouble(bytes, kAuAt);
  h.emrat = getDouble(bytes, kEmratAt);
  for (int s = 0; s < kSeriesCount; ++s)
    for (int j = 0; j < 3; ++j) h.pointers[s][j] = getI32(bytes, kPointersAt + 12 * s + 4 * j);
  h.denum = getI32(bytes, kDenumAt);
  for (int j = 0; j < 3; ++j) h.librationPointer[j] = getI32(bytes, kLibrationPointerAt + 4 * j);
  return h;
}

bool JplFile::open(const char* path, char* message, unsigned messageSize) {
  close();
  if (!path) {
    setMessage(message, messageSize, "no ephemeris file name");
    return false;
  }
  // Never waits on what is not a regular file (a FIFO, a device).
  std::string reason;
  fd_ = openFileToRead(path, &reason);
  if (fd_ < 0) {
    setMessage(message, messageSize, "cannot open %s: %s", windows1252::fromPath(path).c_str(), reason.c_str());
    return false;
  }
  if (!readHeader(message, messageSize)) {
    close();
    return false;
  }
  return true;
}

bool JplFile::readHeader(char* message, unsigned messageSize) {
  uint8_t bytes[JplHeaderRecord::kStoredSize];
  if (!readFully(fd_, bytes, sizeof bytes, 0)) {
    setMessage(message, messageSize, "cannot read the header record");
    return false;
  }
  header_ = JplHeaderRecord::decode(bytes);
  recordLength_ = jplRecordLength(header_.denum);
  if (recordLength_ < 1) {
    setMessage(message, messageSize, "unknown ephemeris number %d (200, 405 or 406 expected)",
               header_.denum);
    return false;
  }
  const double first = header_.firstDay, last = header_.lastDay, span = header_.recordSpan;
  if (!std::isfinite(first) || !std::isfinite(last) || !std::isfinite(span) || !(span > 0) ||
      !(last > first) || (last - first) / span > 1e9) {
    setMessage(message, messageSize,
               "invalid span: first day %.6f, last day %.6f, %.6f days per record", first, last,
               span);
    return false;
  }
  for (int32_t s = 1; s <= JplHeaderRecord::kSeriesCount + 1; ++s) {
    const int32_t* entry = s == kLibrationSeries ? header_.librationPointer : header_.pointers[s - 1];
    if (!pointerFits(entry, jplComponentCount(s), recordLength_)) {
      setMessage(message, messageSize,
                 "invalid pointer of series %d: first coefficient %d, %d coefficients, %d "
                 "sub-intervals in a record of %d doubles",
                 s, entry[0], entry[1], entry[2], recordLength_);
      return false;
    }
  }
  uint8_t values[8 * JplHeaderRecord::kConstantCount];
  if (!readFully(fd_, values, sizeof values, off_t{recordLength_} * 8)) {
    setMessage(message, messageSize, "cannot read the constants record");
    return false;
  }
  for (int j = 0; j < JplHeaderRecord::kConstantCount; ++j)
    constants_[j] = recordbytes::getDouble(values, 8 * static_cast<size_t>(j));
  // Every record the header's span needs must be there: a download cut short
  // would otherwise give charts without planets past the cut.
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    setMessage(message, messageSize, "cannot read the file's size: %s", outsidetext::systemReason(errno).c_str());
    return false;
  }
  const uint64_t recordBytes = uint64_t(recordLength_) * 8;
  const uint64_t needed = static_cast<uint64_t>(std::ceil((last - first) / span - 1e-9));
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const uint64_t held = size / recordBytes > 2 ? size / recordBytes - 2 : 0;
  if (held < needed) {
    const double heldLast = first + span * static_cast<double>(held);
    if (held == 0)
      setMessage(message, messageSize,
                 "the file is cut short: it holds none of the %llu records its header's span needs "
                 "(Julian days %.1f to %.1f, %s to %s)",
                 static_cast<unsigned long long>(needed), first, last, calendarDay(first).c_str(),
                 calendarDay(last).c_str());
    else
      setMessage(message, messageSize,
                 "the file is cut short: it holds %llu of the %llu records its header's span needs; "
                 "it covers Julian days %.1f to %.1f (%s to %s) of %.1f to %.1f (%s to %s)",
                 static_cast<unsigned long long>(held), static_cast<unsigned long long>(needed), first,
                 heldLast, calendarDay(first).c_str(), calendarDay(heldLast).c_str(), first, last,
                 calendarDay(first).c_str(), calendarDay(last).c_str());
    return false;
  }
  if (!checkRecords(needed, message, messageSize)) return false;
  record_.assign(static_cast<size_t>(recordLength_), 0.0);
  bytes_.assign(static_cast<size_t>(recordLength_) * 8, 0);
  recordIndex_ = -1;
  forgetInterpolations();
  for (int j = 0; j < 3; ++j) frequent_[j] = searchConstant(kFrequentConstants[j]);
  return true;
}

bool JplFile::checkRecords(uint64_t needed, char* message, unsigned messageSize) {
  // Each data record begins with the first and the last day it covers: the
  // header's first day plus its index times the span, and the next record's
  // first day; its coefficients follow. A record zeroed or overwritten inside
  // a file of full length would otherwise be found only when a date in it is
  // asked for, and give charts without planets there.
  const double first = header_.firstDay, span = header_.recordSpan;
  const uint64_t recordBytes = uint64_t(recordLength_) * 8;
  // The days and the first coefficients of each record are read; the rest
  // only where those coefficients are all zero.
  const size_t head = std::min<size_t>(kRecordHeadBytes, recordBytes);
  std::vector<uint8_t> bytes(recordBytes);
  // Bytes from..to of record k (0 the first) into the same place of
  // `bytes`; false with the message when they cannot be read.
  auto readPart = [&](uint64_t k, size_t from, size_t to) {
    if (readFully(fd_, bytes.data() + from, to - from, static_cast<off_t>((k + 2) * recordBytes + from))) return true;
    setMessage(message, messageSize, "cannot read data record %llu of %llu", static_cast<unsigned long long>(k + 1),
               static_cast<unsigned long long>(needed));
    return false;
  };
  // Whether the coefficients read from..to are all zero.
  auto zeroFrom = [&](size_t from, size_t to) {
    for (size_t i = from; i + 8 <= to; i += 8)
      if (recordbytes::getDouble(bytes.data(), i) != 0) return false;
    return true;
  };
  for (uint64_t k = 0; k < needed; ++k) {
    if (!readPart(k, 0, head)) return false;
    const double start = first + span * static_cast<double>(k), end = first + span * static_cast<double>(k + 1);
    const double heldStart = recordbytes::getDouble(bytes.data(), 0), heldEnd = recordbytes::getDouble(bytes.data(), 8);
    if (heldStart != start || heldEnd != end) {
      setMessage(message, messageSize,
                 "the file is damaged: data record %llu of %llu should cover Julian days %.1f to %.1f (%s to "
                 "%s) but gives %.10g to %.10g",
                 static_cast<unsigned long long>(k + 1), static_cast<unsigned long long>(needed), start, end,
                 calendarDay(start).c_str(), calendarDay(end).c_str(), heldStart, heldEnd);
      return false;
    }
    // Its days right and every coefficient zero: the record was cleared
    // after its days.
    if (!zeroFrom(16, head)) continue;
    if (!readPart(k, head, recordBytes)) return false;
    if (!zeroFrom(head, recordBytes)) continue;
    setMessage(message, messageSize,
               "the file is damaged: data record %llu of %llu, for Julian days %.1f to %.1f (%s to %s), holds "
               "its days but no coefficients: all are zero",
               static_cast<unsigned long long>(k + 1), static_cast<unsigned long long>(needed), start, end,
               calendarDay(start).c_str(), calendarDay(end).c_str());
    return false;
  }
  return true;
}

void JplFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  header_ = JplHeaderRecord{};
  recordLength_ = -1;
  recordIndex_ = -1;
  forgetInterpolations();
}

void JplFile::forgetInterpolations() const {
  for (Remembered& r : remembered_) r.valid = false;
}

bool JplFile::recall(int32_t code, long double jd, long double* state) const {
  if (code < 0 || code > kJplBodyCount) return false;
  const Remembered& r = remembered_[code];
  if (!r.valid || r.jd != jd) return false;
  for (int j = 0; j < 6; ++j) state[j] = r.state[j];
  return true;
}

void JplFile::remember(int32_t code, long double jd, const long double* state) const {
  if (code < 0 || code > kJplBodyCount) return;
  Remembered& r = remembered_[code];
  r.valid = true;
  r.jd = jd;
  for (int j = 0; j < 6; ++j) r.state[j] = state[j];
}

long double JplFile::constant(const char* name) const {
  if (!name || !*name || !isOpen()) return MYLONGDOUBLERROR;
  for (int j = 0; j < 3; ++j)
    if (std::strcmp(name, kFrequentConstants[j]) == 0) return frequent_[j];
  return searchConstant(name);
}

long double JplFile::searchConstant(const char* name) const {
  const size_t length = std::strlen(name);
  if (length > 6) return MYLONGDOUBLERROR;
  for (int j = 0; j < JplHeaderRecord::kConstantCount; ++j) {
    char stored[7] = {};
    int n = 0;
    for (char c : header_.constantNames[j])
      if (c != ' ') stored[n++] = c;
    if (std::memcmp(stored, name, length) == 0) return constants_[j];
  }
  return MYLONGDOUBLERROR;
}

const double* JplFile::record(int32_t k) const {
  if (!isOpen() || k < 0) return nullptr;
  if (k == recordIndex_) return record_.data();
  recordIndex_ = -1;
  const off_t offset = (off_t{k} + 2) * recordLength_ * 8;
  if (!readFully(fd_, bytes_.data(), bytes_.size(), offset)) return nullptr;
  for (size_t i = 0; i < record_.size(); ++i) record_[i] = recordbytes::getDouble(bytes_.data(), 8 * i);
  recordIndex_ = k;
  return record_.data();
}

bool jplInterpolate(const JplFile& file, long double jd, int32_t code, long double* out,
                    char* message, unsigned messageSize) {
  if (!file.isOpen()) {
    setMessage(message, messageSize, "binary file not open");
    return false;
  }
  if (file.recall(code, jd, out)) return true;
  const JplHeaderRecord& h = file.header();
  const int32_t n = jplRecordLength(h.denum);
  if (n < 1) {
    setMessage(message, messageSize, "cannot get array size");
    return false;
  }
  if (!(jd >= h.firstDay && jd <= h.lastDay)) {
    setMessage(message, messageSize, "jj out of range");
    return false;
  }
  const long double recordSpan = h.recordSpan;
  const double* record = file.record(static_cast<int32_t>(floorl((jd - h.firstDay) / recordSpan)));
  if (!record) {
    setMessage(message, messageSize, "cannot read record");
    return false;
  }
  const long double jj0 = record[0], jj1 = record[1];
  if (!(jj0 <= jd && jd < jj1)) {
    setMessage(message, messageSize, "jjte out of range jj0=%3.12f jj=%3.12f jj1=%3.12f",
               record[0], static_cast<double>(jd), record[1]);
    return false;
  }
  const int32_t s = jplSeriesOfBody(code) - 1;
  if (s < 0) {
    setMessage(message, messageSize, "error id planet %d", s);
    return false;
  }
  const int32_t* entry = code == kJplLibrations ? h.librationPointer : h.pointers[s];
  const int32_t first = entry[0], count = entry[1], subIntervals = entry[2];
  const int32_t components = jplComponentCount(s + 1);
  static const char* const kCoefficientErrors[] = {"error reading x coeff", "error reading y coeff",
                                                   "error reading z coeff"};
  if (subIntervals < 1 || count < 1) {  // a series the file does not hold
    setMessage(message, messageSize, "%s", kCoefficientErrors[0]);
    return false;
  }
  const long double span = recordSpan / subIntervals;
  // Rounding must not take a date of the record's last sub-interval past it,
  // nor dates that a record claims beyond its span out of the int32 range.
  const long double sub = floorl((jd - jj0) / span);
  const int32_t i = sub < subIntervals - 1 ? static_cast<int32_t>(sub) : subIntervals - 1;
  const double* block[3] = {};
  for (int32_t m = 0; m < components; ++m) {
    const int64_t b = int64_t{first} + int64_t{count} * (int64_t{i} * components + m) - 1;
    if (b < 0 || b + count > n) {
      setMessage(message, messageSize, "%s", kCoefficientErrors[m]);
      return false;
    }
    block[m] = record + b;
  }
  const long double start = jj0 + span * i;
  const long double x = (jd - start) * 2 / span - 1;
  if (x < -1 || x > 1) {
    setMessage(message, messageSize, "Normalized time error");
    return false;
  }
  for (int j = 0; j < 6; ++j) out[j] = 0;
  // The Chebyshev polynomials and their derivatives by the three-term
  // recurrence: T0 = 1, T1 = x, T(n+1) = 2x T(n) - T(n-1), and
  // T'(n+1) = 2 T(n) + 2x T'(n) - T'(n-1).
  long double t0 = 1, t1 = x, d0 = 0, d1 = 1;
  const long double twoX = 2 * x;
  for (int32_t k = 0; k < count; ++k) {
    long double value, derivative;
    if (k == 0) {
      value = 1;
      derivative = 0;
    } else if (k == 1) {
      value = x;
      derivative = 1;
    } else {
      value = twoX * t1 - t0;
      derivative = 2 * t1 + twoX * d1 - d0;
      t0 = t1;
      t1 = value;
      d0 = d1;
      d1 = derivative;
    }
    for (int32_t m = 0; m < components; ++m) {
      out[m] += block[m][k] * value;
      out[3 + m] += block[m][k] * derivative;
    }
  }
  const long double rate = 2 / span;
  for (int m = 0; m < 3; ++m) out[3 + m] *= rate;
  file.remember(code, jd, out);
  return true;
}

namespace {

// The state of one body for the relative state: the Earth and the Moon from
// the Earth-Moon barycentre and the geocentric Moon.
bool bodyState(const JplFile& file, long double jd, int32_t code, long double emrat,
               long double* state, char* message, unsigned messageSize) {
  if (!jplInterpolate(file, jd, code, state, message, messageSize)) return false;
  if (code != kJplEarth && code != kJplMoon) return true;
  long double other[6];
  if (!jplInterpolate(file, jd, code == kJplEarth ? kJplMoon : kJplEarth, other, message,
                      messageSize))
    return false;
  const long double share = 1 / (1 + emrat);
  for (int j = 0; j < 6; ++j) {
    if (code == kJplEarth)  // state: barycentre, other: geocentric Moon
      state[j] -= other[j] * share;
    else  // state: geocentric Moon, other: barycentre
      state[j] += other[j] - state[j] * share;
  }
  return true;
}

}  // namespace

bool jplRelativeState(const JplFile& file, long double jd, int32_t target, int32_t centre,
                      long double* out, bool inAu, char* message, unsigned messageSize) {
  for (int j = 0; j < 6; ++j) out[j] = MYLONGDOUBLERROR;
  // A missing constant is MYLONGDOUBLERROR (+infinity): it must not pass as a value.
  const long double au = file.constant("AU");
  if (!isValid(au) || !(au > 0)) {
    setMessage(message, messageSize, "Cannot find AU");
    return false;
  }
  const long double emrat = file.constant("EMRAT");
  if (!isValid(emrat) || !(emrat > 0)) {
    setMessage(message, messageSize, "Cannot find EMRAT");
    return false;
  }
  if (target == centre) {
    for (int j = 0; j < 6; ++j) out[j] = 0;
    return true;
  }
  long double t[6] = {}, c[6] = {};
  if (target != kJplSolarSystemBarycenter &&
      !bodyState(file, jd, target, emrat, t, message, messageSize))
    return false;
  if (centre != kJplSolarSystemBarycenter && centre != 0 &&
      !bodyState(file, jd, centre, emrat, c, message, messageSize))
    return false;
  const bool scale = inAu && target != kJplNutations && target != kJplLibrations;
  for (int j = 0; j < 6; ++j) out[j] = scale ? (t[j] - c[j]) / au : t[j] - c[j];
  return true;
}
