// Reader of the JPL DE200, DE405 and DE406 binary ephemeris files.
//
// The file is a sequence of records of equal length (N doubles, N fixed by the
// ephemeris number): the header record, the record of the constants' values,
// then the coefficient records, each covering the same number of days with
// Chebyshev series of every body. Positions are in km and km per day (the
// nutations and librations in radians and radians per day) in the file's
// equatorial frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Body codes of the file (the library's body index plus one).
enum JplBodyCode : int32_t {
  kJplMercury = 1,
  kJplVenus = 2,
  kJplEarth = 3,
  kJplMars = 4,
  kJplJupiter = 5,
  kJplSaturn = 6,
  kJplUranus = 7,
  kJplNeptune = 8,
  kJplPluto = 9,
  kJplMoon = 10,
  kJplSun = 11,
  kJplSolarSystemBarycenter = 12,
  kJplEarthMoonBarycenter = 13,
  kJplNutations = 14,
  kJplLibrations = 15,
  kJplRahu = 16,
  kJplKethu = 17,
};
constexpr int32_t kJplNoCode = static_cast<int32_t>(0x80000001);

constexpr int32_t kJplBodyCount = 17;

// Body code of an upper-case name, kJplNoCode for any other name.
int32_t jplBodyCode(const char* name);
// Name of a body code (MERCURY for 1 ... KETHU for 17), "NOT FOUND" for any other.
const char* jplBodyName(int32_t code);
// The names of the codes 1 to 17 in order.
std::span<const char* const> jplBodyNames();
// Series (1 to 13) holding a body code, kJplNoCode when none does.
int32_t jplSeriesOfBody(int32_t code);
// Components per sub-interval of a series: 2 for the nutations, else 3.
int32_t jplComponentCount(int32_t series);
// Doubles per record for an ephemeris number (200, 405, 406), else -1.
int32_t jplRecordLength(int32_t denum);

// The header record as stored: its first 2856 bytes, little-endian.
struct JplHeaderRecord {
  static constexpr int kStoredSize = 2856;
  static constexpr int kConstantCount = 400;
  static constexpr int kSeriesCount = 12;  // pointer table entries; librations apart

  char title[252];                       // three lines of 84 characters
  char constantNames[kConstantCount][6];  // blank-padded
  double firstDay, lastDay, recordSpan;  // Julian days covered, days per record
  int32_t constantCount;
  double au, emrat;                      // copies; the values used come from the constants record
  int32_t pointers[kSeriesCount][3];     // first coefficient (1-based), coefficients, sub-intervals
  int32_t denum;
  int32_t librationPointer[3];

  void encode(uint8_t* bytes) const;
  static JplHeaderRecord decode(const uint8_t* bytes);
};

// An open ephemeris file with its header and the values of its constants.
class JplFile {
 public:
  JplFile() = default;
  JplFile(const JplFile&) = delete;
  JplFile& operator=(const JplFile&) = delete;
  ~JplFile() { close(); }

  // Opens the file for reading and reads its header and constants (the
  // header is checked: a known ephemeris number, a usable span and pointers
  // that stay inside a record; then every record the span needs must be
  // there, begin with its own first and last day and hold coefficients that
  // are not all zero). False with a message when it cannot, in Windows-1252
  // as every message the program shows.
  bool open(const char* path, char* message, unsigned messageSize);
  void close();
  bool isOpen() const { return fd_ >= 0; }

  const JplHeaderRecord& header() const { return header_; }
  // The value of the first constant whose name begins with `name`
  // (blanks of the stored names ignored), MYLONGDOUBLERROR when none does.
  long double constant(const char* name) const;

  // The coefficients of data record k (counted from 0); null when the file
  // cannot deliver it. The pointer stays valid until the next call.
  const double* record(int32_t k) const;

  // The last interpolated state of each series (code 0 to kJplBodyCount), so
  // that the bodies of one date interpolate the Sun, the Earth-Moon
  // barycentre and the Moon once. recall is false when that series was last
  // interpolated at another date (or never since the file was opened).
  bool recall(int32_t code, long double jd, long double* state) const;
  void remember(int32_t code, long double jd, const long double* state) const;

 private:
  struct Remembered {
    bool valid = false;
    long double jd = 0;
    long double state[6] = {};
  };
  void forgetInterpolations() const;

  bool readHeader(char* message, unsigned messageSize);
  // Whether each of the first `needed` data records holds the days the
  // header's span gives it and coefficients that are not all zero; false
  // with a message naming the first that does not, and its days.
  bool checkRecords(uint64_t needed, char* message, unsigned messageSize);

  int fd_ = -1;
  JplHeaderRecord header_{};
  double constants_[JplHeaderRecord::kConstantCount] = {};
  int32_t recordLength_ = -1;
  mutable std::vector<double> record_;
  mutable std::vector<uint8_t> bytes_;
  mutable int32_t recordIndex_ = -1;  // index of the record held in record_, -1 none
  mutable Remembered remembered_[kJplBodyCount + 1];
  // The constants every position asks for, looked up once at opening.
  static constexpr const char* kFrequentConstants[3] = {"AU", "EMRAT", "DENUM"};
  long double frequent_[3] = {};
  long double searchConstant(const char* name) const;
};

// Raw series values of a body at a Julian day: x, y, z, vx, vy, vz (km and km
// per day; radians for the nutations and librations). False with a message.
bool jplInterpolate(const JplFile& file, long double jd, int32_t code, long double* out,
                    char* message, unsigned messageSize);

// Position and velocity of the target relative to the centre (six values),
// in AU and AU per day when inAu is set (never for nutations and librations).
bool jplRelativeState(const JplFile& file, long double jd, int32_t target, int32_t centre,
                      long double* out, bool inAu, char* message, unsigned messageSize);
