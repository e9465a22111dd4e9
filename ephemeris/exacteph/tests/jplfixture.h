// Helpers of the ephemeris-file tests: the published test points and small
// ephemeris files written by the tests themselves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ephemeris/exacteph/jplfile.h"
#include "foundation/recordbytes.h"
#include "foundation/tests/tempfolder.h"

namespace jpltest {

inline std::string dataPath(const char* name) {
  return std::string(KORVANTA_DATA_DIR) + "/jpl/" + name;
}

// One data line of a published test-point file.
struct TestPoint {
  int denum;
  long double jd;
  int target, centre, coordinate;
  long double value;
};

// The data lines (after the line "EOT") whose date falls in [first, last].
inline std::vector<TestPoint> readTestPoints(const std::string& path, long double first,
                                             long double last) {
  std::ifstream in(path);
  std::vector<TestPoint> points;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    if (!data) {
      data = line.rfind("EOT", 0) == 0;
      continue;
    }
    std::istringstream fields(line);
    std::string date, jd, value;
    TestPoint p{};
    if (!(fields >> p.denum >> date >> jd >> p.target >> p.centre >> p.coordinate >> value)) continue;
    p.jd = std::strtold(jd.c_str(), nullptr);
    p.value = std::strtold(value.c_str(), nullptr);
    if (p.jd >= first && p.jd <= last) points.push_back(p);
  }
  return points;
}

// Tolerance of a test point: 1e-13, the tolerance of JPL's own check, or the
// spacing of doubles at the expected value when that is coarser. The published
// values are doubles computed in double precision: those of the Moon's third
// libration angle (2000 to 2700 radians) are rounded to 4.5e-13, and the exact
// Chebyshev sums differ from them by up to 3.5e-13.
inline long double tolerance(long double expected) {
  const double v = std::fabs(static_cast<double>(expected));
  return std::max(1e-13L, static_cast<long double>(std::nextafter(v, HUGE_VAL) - v));
}

// A new temporary folder, removed with the object.
class TempDir {
 public:
  const std::filesystem::path& path() const { return folder_.dir(); }
  std::string file(const char* name) const { return folder_.path(name); }

 private:
  ScopedTempFolder folder_{"korvanta-exacteph"};
};

// A small ephemeris file: header, constants and data records of n doubles.
struct SyntheticFile {
  JplHeaderRecord header{};
  std::vector<std::pair<std::string, double>> constants;
  std::vector<std::vector<double>> records;
  int32_t n = 0;

  void write(const std::string& path) const {
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 8 * (2 + records.size()), 0);
    header.encode(bytes.data());
    for (size_t j = 0; j < constants.size(); ++j)
      recordbytes::putDouble(bytes.data(), static_cast<size_t>(n) * 8 + 8 * j, constants[j].second);
    for (size_t k = 0; k < records.size(); ++k)
      for (size_t i = 0; i < records[k].size() && i < static_cast<size_t>(n); ++i)
        recordbytes::putDouble(bytes.data(), (k + 2) * static_cast<size_t>(n) * 8 + 8 * i,
                               records[k][i]);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// The layout of a DE406 file: 728 doubles a record, 64 days a record, no
// nutations or librations; `records` records from JD 2451536.5, filled with
// `coefficient`(record, index) from index 2 on.
template <typename Coefficient>
SyntheticFile de406Layout(int records, Coefficient coefficient) {
  SyntheticFile f;
  f.n = 728;
  std::memset(f.header.title, ' ', sizeof f.header.title);
  std::memset(f.header.constantNames, ' ', sizeof f.header.constantNames);
  f.constants = {{"DENUM", 406}, {"AU", 149597870.691}, {"EMRAT", 81.30056}};
  for (size_t j = 0; j < f.constants.size(); ++j)
    std::memcpy(f.header.constantNames[j], f.constants[j].first.data(), f.constants[j].first.size());
  f.header.constantCount = static_cast<int32_t>(f.constants.size());
  f.header.firstDay = 2451536.5;
  f.header.recordSpan = 64;
  f.header.lastDay = f.header.firstDay + 64.0 * records;
  f.header.au = 149597870.691;
  f.header.emrat = 81.30056;
  const int32_t pointers[12][3] = {{3, 14, 4},   {171, 12, 1}, {207, 9, 2},  {261, 10, 1},
                                   {291, 6, 1},  {309, 6, 1},  {327, 6, 1},  {345, 6, 1},
                                   {363, 6, 1},  {381, 12, 8}, {669, 12, 1}, {705, 0, 0}};
  std::memcpy(f.header.pointers, pointers, sizeof pointers);
  f.header.denum = 406;
  for (int k = 0; k < records; ++k) {
    std::vector<double> r(728, 0.0);
    r[0] = f.header.firstDay + 64.0 * k;
    r[1] = r[0] + 64;
    for (int i = 2; i < 704; ++i) r[i] = coefficient(k, i);
    f.records.push_back(r);
  }
  return f;
}

}  // namespace jpltest
