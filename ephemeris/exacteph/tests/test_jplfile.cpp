#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ephemeris/exacteph/jplfile.h"
#include "foundation/tests/unwrittenfifo.h"
#include "ephemeris/exacteph/tests/jplfixture.h"
#include "foundation/mymath.h"

namespace {

using jpltest::dataPath;
using jpltest::SyntheticFile;
using jpltest::TempDir;

constexpr long double kFirst = 2436912.5L, kLast = 2473488.5L;

// The test-point coordinate among the six state values (nutations: two angles
// and their rates).
int stateIndex(int target, int coordinate) {
  if (target == kJplNutations) return coordinate <= 2 ? coordinate - 1 : coordinate;
  return coordinate - 1;
}

double smoothCoefficient(int record, int index) {
  return 1e6 * std::sin(0.37 * index + 1.1 * record) / (1 + index % 14);
}

// Chebyshev sum and its derivative by the three-term recurrence.
void chebyshev(const double* c, int count, long double x, long double& value, long double& slope) {
  long double t0 = 1, t1 = x, d0 = 0, d1 = 1;
  value = c[0] + (count > 1 ? c[1] * x : 0);
  slope = count > 1 ? c[1] : 0;
  for (int n = 2; n < count; ++n) {
    const long double t2 = 2 * x * t1 - t0, d2 = 2 * t1 + 2 * x * d1 - d0;
    value += c[n] * t2;
    slope += c[n] * d2;
    t0 = t1, t1 = t2, d0 = d1, d1 = d2;
  }
}

// The bytes of the real DE405 file.
std::vector<char> realDe405() {
  std::ifstream in(dataPath("lnxp1959p2060.405"), std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the bytes to `path`, `count` of them from `at` set to zero.
void writeZeroed(std::vector<char> bytes, size_t at, size_t count, const std::string& path) {
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, '\0');
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class De405 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(file_.open(dataPath("lnxp1959p2060.405").c_str(), message_, sizeof message_))
        << message_;
  }
  JplFile file_;
  char message_[500] = {};
};

TEST_F(De405, ReadsTheHeaderAndTheConstants) {
  const JplHeaderRecord& h = file_.header();
  EXPECT_EQ(h.denum, 405);
  EXPECT_EQ(h.firstDay, 2436912.5);
  EXPECT_EQ(h.lastDay, 2473488.5);
  EXPECT_EQ(h.recordSpan, 32.0);
  EXPECT_EQ(h.pointers[9][0], 441);
  EXPECT_EQ(h.pointers[9][1], 13);
  EXPECT_EQ(h.pointers[9][2], 8);
  EXPECT_EQ(h.librationPointer[0], 899);
  EXPECT_EQ(0, std::strncmp(h.title, "JPL Planetary Ephemeris DE405/LE405", 35));
  EXPECT_EQ(file_.constant("DENUM"), 405.0L);
  EXPECT_EQ(file_.constant("AU"), static_cast<long double>(149597870.691));
  EXPECT_EQ(file_.constant("EMRAT"), static_cast<long double>(81.30056));
  EXPECT_TRUE(isError(file_.constant("")));
  EXPECT_TRUE(isError(file_.constant(nullptr)));
  EXPECT_TRUE(isError(file_.constant("NOSUCH")));
}

TEST(JplFile, EveryTestPointInTheSpanAgreesWithinJplTolerance) {
  for (const char* name : {"405", "200"}) {
    SCOPED_TRACE(name);
    JplFile file;
    char message[500] = {};
    ASSERT_TRUE(file.open(dataPath((std::string("lnxp1959p2060.") + name).c_str()).c_str(),
                          message, sizeof message));
    const auto points = jpltest::readTestPoints(dataPath((std::string("testpo.") + name).c_str()),
                                                kFirst, kLast);
    EXPECT_EQ(points.size(), 1201u);
    for (const auto& p : points) {
      long double state[6];
      ASSERT_TRUE(jplRelativeState(file, p.jd, p.target, p.centre, state, true, message,
                                   sizeof message))
          << message << " at " << static_cast<double>(p.jd) << " t=" << p.target;
      const long double diff = fabsl(state[stateIndex(p.target, p.coordinate)] - p.value);
      EXPECT_LE(diff, jpltest::tolerance(p.value))
          << static_cast<double>(p.jd) << " t=" << p.target << " c=" << p.centre << " x=" << p.coordinate;
    }
  }
}

// The interpolation as the cosine form writes it: T_n(x) = cos(n theta) and
// T'_n(x) = n sin(n theta) / sin(theta), with x = cos(theta).
bool cosineFormInterpolation(const JplFile& file, long double jd, int32_t code, long double* out) {
  const JplHeaderRecord& h = file.header();
  const double* record = file.record(static_cast<int32_t>(floorl((jd - h.firstDay) / h.recordSpan)));
  const int32_t s = jplSeriesOfBody(code) - 1;
  if (!record || s < 0) return false;
  const int32_t* entry = code == kJplLibrations ? h.librationPointer : h.pointers[s];
  const int32_t count = entry[1], subIntervals = entry[2], components = jplComponentCount(s + 1);
  const long double span = h.recordSpan / subIntervals;
  const int32_t i = std::min<int32_t>(static_cast<int32_t>(floorl((jd - record[0]) / span)), subIntervals - 1);
  const long double x = (jd - (record[0] + span * i)) * 2 / span - 1;
  const long double theta = acosl(x), w = sqrtl(1 - x * x);
  for (int j = 0; j < 6; ++j) out[j] = 0;
  for (int32_t m = 0; m < components; ++m) {
    const double* block = record + entry[0] - 1 + count * (i * components + m);
    for (int32_t k = 0; k < count; ++k) {
      out[m] += block[k] * cosl(k * theta);
      // At the ends, the limits: T'_n(1) = n^2, T'_n(-1) = (-1)^(n+1) n^2.
      const long double endSlope = (x > 0 || k % 2 == 1 ? 1.0L : -1.0L) * k * k;
      out[3 + m] += block[k] * (w != 0 ? k * sinl(k * theta) / w : endSlope);
    }
    out[3 + m] *= 2 / span;
  }
  return true;
}

TEST(JplFile, RecurrenceAgreesWithTheCosineFormAtEveryTestPoint) {
  for (const char* name : {"405", "200"}) {
    SCOPED_TRACE(name);
    JplFile file;
    char message[500] = {};
    ASSERT_TRUE(file.open(dataPath((std::string("lnxp1959p2060.") + name).c_str()).c_str(), message,
                          sizeof message));
    const auto points = jpltest::readTestPoints(dataPath((std::string("testpo.") + name).c_str()), kFirst, kLast);
    int compared = 0;
    for (const auto& p : points) {
      for (int32_t code : {p.target, p.centre}) {
        if (code < 1 || code > kJplLibrations || code == kJplSolarSystemBarycenter) continue;
        long double fast[6], reference[6];
        if (!cosineFormInterpolation(file, p.jd, code, reference)) continue;  // a series the file lacks
        ASSERT_TRUE(jplInterpolate(file, p.jd, code, fast, message, sizeof message)) << message;
        long double scale = 0, rateScale = 0;
        for (int m = 0; m < 3; ++m) {
          scale = std::max(scale, fabsl(reference[m]));
          rateScale = std::max(rateScale, fabsl(reference[3 + m]));
        }
        for (int m = 0; m < 3; ++m) {
          EXPECT_LE(fabsl(fast[m] - reference[m]), 1e-12L * scale) << p.jd << " code " << code;
          EXPECT_LE(fabsl(fast[3 + m] - reference[3 + m]), 1e-12L * rateScale) << p.jd << " code " << code;
        }
        ++compared;
      }
    }
    EXPECT_GT(compared, 1000);
  }
}

TEST_F(De405, InterpolationErrors) {
  long double out[6];
  const struct {
    long double jd;
    int32_t code;
    const char* message;
  } cases[] = {
      {kFirst - 0.5L, kJplMars, "jj out of range"},
      {kLast + 0.5L, kJplMars, "jj out of range"},
      {std::nanl(""), kJplMars, "jj out of range"},
      // The last day covered points past the last record.
      {kLast, kJplMars, "cannot read record"},
      {2451545.0L, kJplRahu, "error id planet -2147483648"},
      {2451545.0L, 0, "error id planet -2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(jplInterpolate(file_, c.jd, c.code, out, message_, sizeof message_));
    EXPECT_STREQ(message_, c.message);
  }
  // The message is cut to the caller's buffer.
  char small[8];
  EXPECT_FALSE(jplInterpolate(file_, kFirst - 1, kJplMars, out, small, sizeof small));
  EXPECT_STREQ(small, "jj out ");
  // The first day covered is the start of the first record (x = -1).
  EXPECT_TRUE(jplInterpolate(file_, kFirst, kJplMars, out, message_, sizeof message_)) << message_;
  file_.close();
  EXPECT_FALSE(jplInterpolate(file_, 2451545.0L, kJplMars, out, message_, sizeof message_));
  EXPECT_STREQ(message_, "binary file not open");
}

TEST(JplFile, De200HasNoLibrations) {
  JplFile file;
  char message[500] = {};
  ASSERT_TRUE(file.open(dataPath("lnxp1959p2060.200").c_str(), message, sizeof message));
  long double out[6];
  EXPECT_FALSE(jplInterpolate(file, 2451545.0L, kJplLibrations, out, message, sizeof message));
  EXPECT_STREQ(message, "error reading x coeff");
  EXPECT_TRUE(jplInterpolate(file, 2451545.0L, kJplNutations, out, message, sizeof message));
  EXPECT_EQ(out[2], 0.0L);  // the nutations have no third component
  EXPECT_EQ(out[5], 0.0L);
}

TEST_F(De405, RelativeStates) {
  const long double au = file_.constant("AU"), emrat = file_.constant("EMRAT");
  const long double jd = 2451545.0L;
  long double a[6], b[6], raw[6];
  // A target equal to its centre needs no record.
  EXPECT_TRUE(jplRelativeState(file_, kLast + 100, kJplMars, kJplMars, a, true, message_, sizeof message_));
  for (long double v : a) EXPECT_EQ(v, 0.0L);
  // The Sun relative to the barycentre is its series; the reverse its negative.
  ASSERT_TRUE(jplInterpolate(file_, jd, kJplSun, raw, message_, sizeof message_));
  ASSERT_TRUE(jplRelativeState(file_, jd, kJplSun, kJplSolarSystemBarycenter, a, true, message_, sizeof message_));
  ASSERT_TRUE(jplRelativeState(file_, jd, kJplSolarSystemBarycenter, kJplSun, b, false, message_, sizeof message_));
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(a[j], raw[j] / au);
    EXPECT_EQ(b[j], -raw[j]);
  }
  // The Earth seen from the Moon is the geocentric Moon turned round, and the
  // barycentre lies 1/(1 + EMRAT) of the way from the Earth to the Moon.
  ASSERT_TRUE(jplInterpolate(file_, jd, kJplMoon, raw, message_, sizeof message_));
  ASSERT_TRUE(jplRelativeState(file_, jd, kJplEarth, kJplMoon, a, false, message_, sizeof message_));
  ASSERT_TRUE(jplRelativeState(file_, jd, kJplEarthMoonBarycenter, kJplEarth, b, false, message_, sizeof message_));
  for (int j = 0; j < 6; ++j) {
    EXPECT_NEAR(static_cast<double>(a[j]), static_cast<double>(-raw[j]), 1e-6 * std::fabs(static_cast<double>(raw[j])));
    EXPECT_NEAR(static_cast<double>(b[j]), static_cast<double>(raw[j] / (1 + emrat)), 1e-6 * std::fabs(static_cast<double>(raw[j])));
  }
  // Nutations are never divided by the AU.
  ASSERT_TRUE(jplInterpolate(file_, jd, kJplNutations, raw, message_, sizeof message_));
  ASSERT_TRUE(jplRelativeState(file_, jd, kJplNutations, 0, a, true, message_, sizeof message_));
  for (int j = 0; j < 6; ++j) EXPECT_EQ(a[j], raw[j]);
  EXPECT_LT(fabsl(a[0]), 1e-4L);  // under 20 arcseconds
  // A failure leaves the outputs invalid.
  EXPECT_FALSE(jplRelativeState(file_, kLast + 1, kJplMars, kJplSun, a, true, message_, sizeof message_));
  EXPECT_STREQ(message_, "jj out of range");
  for (long double v : a) EXPECT_TRUE(isError(v));
}

TEST(JplFile, De406LayoutAgreesWithTheChebyshevRecurrence) {
  TempDir dir;
  const SyntheticFile f = jpltest::de406Layout(3, smoothCoefficient);
  const std::string path = dir.file("de406.bin");
  f.write(path);
  JplFile file;
  char message[500] = {};
  ASSERT_TRUE(file.open(path.c_str(), message, sizeof message)) << message;
  EXPECT_EQ(file.constant("DENUM"), 406.0L);
  const struct {
    int32_t code;
    int record, subInterval;
    long double fraction;  // of the sub-interval, 0 = its start (x = -1)
  } cases[] = {
      {kJplMars, 1, 0, 0.3L},   {kJplMoon, 1, 5, 0.0L},   {kJplMoon, 2, 7, 0.999L},
      {kJplMercury, 0, 3, 0.5L}, {kJplSun, 2, 0, 0.0L},   {kJplEarthMoonBarycenter, 0, 1, 0.75L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const int32_t* p = f.header.pointers[jplSeriesOfBody(c.code) - 1];
    const long double span = 64.0L / p[2];
    const long double jd = f.header.firstDay + 64.0L * c.record + span * (c.subInterval + c.fraction);
    long double out[6];
    ASSERT_TRUE(jplInterpolate(file, jd, c.code, out, message, sizeof message)) << message;
    const long double start = f.header.firstDay + 64.0L * c.record + span * c.subInterval;
    const long double x = (jd - start) * 2 / span - 1;
    for (int m = 0; m < 3; ++m) {
      const double* block = f.records[c.record].data() + p[0] - 1 + p[1] * (3 * c.subInterval + m);
      long double value, slope;
      chebyshev(block, p[1], x, value, slope);
      EXPECT_NEAR(static_cast<double>(out[m]), static_cast<double>(value), 1e-9);
      EXPECT_NEAR(static_cast<double>(out[3 + m]), static_cast<double>(slope * 2 / span), 1e-9);
    }
  }
  long double out[6];
  EXPECT_FALSE(jplInterpolate(file, 2451600.0L, kJplNutations, out, message, sizeof message));
  EXPECT_STREQ(message, "error reading x coeff");
}

// The message of an interpolation that must fail in a file written from f
// after a sound file of the same layout was opened there: the records'
// days are checked when the file is taken, and the interpolation still
// refuses a record changed since.
std::string failedInterpolation(const SyntheticFile& f, long double jd, int32_t body) {
  TempDir dir;
  const std::string path = dir.file("f.bin");
  jpltest::de406Layout(static_cast<int>(f.records.size()), smoothCoefficient).write(path);
  JplFile file;
  char message[500] = {};
  if (!file.open(path.c_str(), message, sizeof message)) return std::string("open: ") + message;
  {
    // Over the same inode, which the open file reads.
    const std::string changed = dir.file("changed.bin");
    f.write(changed);
    std::ifstream in(changed, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  long double out[6];
  if (jplInterpolate(file, jd, body, out, message, sizeof message)) return "no failure";
  return message;
}

TEST(JplFile, RecordDatesThatDisagreeWithTheHeaderFailCleanly) {
  SyntheticFile f = jpltest::de406Layout(2, smoothCoefficient);
  f.records[0][0] += 1;  // record 0 starts a day late
  EXPECT_EQ(failedInterpolation(f, 2451537.0L, kJplMars),
            "jjte out of range jj0=2451537.500000000000 jj=2451537.000000000000 jj1=2451600.500000000000");
}

TEST(JplFile, DatesPastTheSubIntervalsOfARecordFailCleanly) {
  // Record 1 claims more than its 64 days: a date of that claim lies past the
  // end of its last sub-interval of Mars (one) or Mercury (four), also when
  // the claim counts more sub-intervals than an int32 holds.
  const struct {
    double start, end;
    int32_t body;
  } claims[] = {{0, 200, kJplMars}, {0, 200, kJplMercury}, {-1e12, 1e12, kJplMars}, {-1e12, 1e12, kJplMercury}};
  for (const auto& c : claims) {
    SCOPED_TRACE(c.start);
    SCOPED_TRACE(c.body);
    SyntheticFile f = jpltest::de406Layout(2, smoothCoefficient);
    f.records[1][0] = f.header.firstDay + c.start;
    f.records[1][1] = f.header.firstDay + c.end;
    EXPECT_EQ(failedInterpolation(f, f.header.firstDay + 100.0L, c.body), "Normalized time error");
  }
}

// A file that lacks records its header's span needs (a download cut short)
// is refused with the days it holds, never read up to the cut and then
// answered with nothing past it.
TEST(JplFile, AFileCutShortIsRefusedWithTheSpanItHolds) {
  TempDir dir;
  const std::string whole = dataPath("lnxp1959p2060.405");
  const std::uintmax_t size = std::filesystem::file_size(whole);
  ASSERT_EQ(size, 9324880u);
  const struct {
    const char* what;
    std::uintmax_t bytes;
    const char* message;
  } cases[] = {
      {"cut to half", size / 2,
       "the file is cut short: it holds 570 of the 1143 records its header's span needs; it covers Julian "
       "days 2436912.5 to 2455152.5 (1959-12-10 to 2009-11-17) of 2436912.5 to 2473488.5 (1959-12-10 to "
       "2060-01-30)"},
      {"the last double missing", size - 8,
       "the file is cut short: it holds 1142 of the 1143 records its header's span needs; it covers Julian "
       "days 2436912.5 to 2473456.5 (1959-12-10 to 2059-12-29) of 2436912.5 to 2473488.5 (1959-12-10 to "
       "2060-01-30)"},
      {"no data record", 2 * 8144,
       "the file is cut short: it holds none of the 1143 records its header's span needs (Julian days "
       "2436912.5 to 2473488.5, 1959-12-10 to 2060-01-30)"},
  };
  std::ifstream in(whole, std::ios::binary);
  std::vector<char> bytes(size);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("cut.405");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(c.bytes));
    JplFile cut;
    char message[500] = {};
    EXPECT_FALSE(cut.open(path.c_str(), message, sizeof message));
    EXPECT_STREQ(message, c.message);
    EXPECT_FALSE(cut.isOpen());
  }
  // Bytes past the last record (a padded copy) take nothing away.
  const std::string padded = dir.file("padded.405");
  {
    std::ofstream out(padded, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.write("\0\0\0\0", 4);
  }
  JplFile file;
  char message[500] = {};
  EXPECT_TRUE(file.open(padded.c_str(), message, sizeof message)) << message;
  long double state[6];
  EXPECT_TRUE(jplInterpolate(file, 2473488.5L - 1, kJplVenus, state, message, sizeof message)) << message;
}

// A file of full length whose records do not hold the days the header's
// span gives them (zeroed or overwritten inside) is refused when it is
// taken, naming the first such record and the days it should cover, rather
// than answering nothing for the dates inside it.
TEST(JplFile, ARecordWithoutItsOwnDaysIsRefusedWhenTheFileIsTaken) {
  TempDir dir;
  const std::vector<char> real = realDe405();
  ASSERT_EQ(real.size(), 9324880u);
  const struct {
    const char* what;
    size_t at, count;  // bytes of the real DE405 file set to zero
    const char* message;
  } zeroed[] = {
      // dd if=/dev/zero of=de.405 bs=1 seek=5000000 count=200000 conv=notrunc
      {"200,000 zero bytes at 5,000,000", 5000000, 200000,
       "the file is damaged: data record 613 of 1143 should cover Julian days 2456496.5 to 2456528.5 "
       "(2013-07-23 to 2013-08-24) but gives 0 to 0"},
      {"the last record's days", 9324880 - 8144, 16,
       "the file is damaged: data record 1143 of 1143 should cover Julian days 2473456.5 to 2473488.5 "
       "(2059-12-29 to 2060-01-30) but gives 0 to 0"},
      {"the first record's last day", 2 * 8144 + 8, 8,
       "the file is damaged: data record 1 of 1143 should cover Julian days 2436912.5 to 2436944.5 "
       "(1959-12-10 to 1960-01-11) but gives 2436912.5 to 0"},
  };
  for (const auto& c : zeroed) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("zeroed.405");
    writeZeroed(real, c.at, c.count, path);
    JplFile file;
    char message[500] = {};
    EXPECT_FALSE(file.open(path.c_str(), message, sizeof message));
    EXPECT_STREQ(message, c.message);
    EXPECT_FALSE(file.isOpen());
  }

  // Records of a small file whose days are shifted, swapped, not numbers or
  // do not continue the record before.
  const struct {
    const char* what;
    int record;
    double start, end;  // days from the header's first day
    const char* message;
  } changed[] = {
      {"a day late", 0, 1, 64,
       "the file is damaged: data record 1 of 3 should cover Julian days 2451536.5 to 2451600.5 "
       "(1999-12-24 to 2000-02-26) but gives 2451537.5 to 2451600.5"},
      {"the next record's days", 1, 128, 192,
       "the file is damaged: data record 2 of 3 should cover Julian days 2451600.5 to 2451664.5 "
       "(2000-02-26 to 2000-04-30) but gives 2451664.5 to 2451728.5"},
      {"its end before its start", 2, 192, 128,
       "the file is damaged: data record 3 of 3 should cover Julian days 2451664.5 to 2451728.5 "
       "(2000-04-30 to 2000-07-03) but gives 2451728.5 to 2451664.5"},
      {"not a number", 1, std::nan(""), 128,
       "the file is damaged: data record 2 of 3 should cover Julian days 2451600.5 to 2451664.5 "
       "(2000-02-26 to 2000-04-30) but gives nan to 2451664.5"},
  };
  for (const auto& c : changed) {
    SCOPED_TRACE(c.what);
    SyntheticFile f = jpltest::de406Layout(3, smoothCoefficient);
    f.records[static_cast<size_t>(c.record)][0] = f.header.firstDay + c.start;
    f.records[static_cast<size_t>(c.record)][1] = f.header.firstDay + c.end;
    const std::string path = dir.file("changed.bin");
    f.write(path);
    JplFile file;
    char message[500] = {};
    EXPECT_FALSE(file.open(path.c_str(), message, sizeof message));
    EXPECT_STREQ(message, c.message);
  }
  // The real files hold every record's own days.
  for (const char* name : {"lnxp1959p2060.405", "lnxp1959p2060.200"}) {
    JplFile file;
    char message[500] = {};
    EXPECT_TRUE(file.open(dataPath(name).c_str(), message, sizeof message)) << name << ": " << message;
  }
}

// A record that keeps its own days but whose coefficients were all set to
// zero is refused when the file is taken, naming the record and its days,
// rather than letting a chart in it fail with no reason; a record with one
// coefficient left is a file's own business, and is taken.
TEST(JplFile, ARecordWithItsDaysButNoCoefficientsIsRefusedWhenTheFileIsTaken) {
  TempDir dir;
  const std::vector<char> real = realDe405();
  ASSERT_EQ(real.size(), 9324880u);
  constexpr size_t kRecordBytes = 8144;
  const struct {
    const char* what;
    size_t record;  // 1 the first data record
    size_t from, to;  // bytes of the record set to zero
    const char* message;
  } cases[] = {
      {"record 613 after its days", 613, 16, kRecordBytes,
       "the file is damaged: data record 613 of 1143, for Julian days 2456496.5 to 2456528.5 (2013-07-23 to "
       "2013-08-24), holds its days but no coefficients: all are zero"},
      {"the first record after its days", 1, 16, kRecordBytes,
       "the file is damaged: data record 1 of 1143, for Julian days 2436912.5 to 2436944.5 (1959-12-10 to "
       "1960-01-11), holds its days but no coefficients: all are zero"},
      {"the last record after its days", 1143, 16, kRecordBytes,
       "the file is damaged: data record 1143 of 1143, for Julian days 2473456.5 to 2473488.5 (2059-12-29 to "
       "2060-01-30), holds its days but no coefficients: all are zero"},
      {"record 613 but its first coefficient", 613, 24, kRecordBytes, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("cleared.405");
    writeZeroed(real, (c.record + 1) * kRecordBytes + c.from, c.to - c.from, path);
    JplFile file;
    char message[500] = {};
    EXPECT_EQ(file.open(path.c_str(), message, sizeof message), c.message == nullptr) << message;
    if (c.message) {
      EXPECT_STREQ(message, c.message);
    }
  }
  // A small file of another layout: its second record's coefficients zero.
  SyntheticFile f = jpltest::de406Layout(3, smoothCoefficient);
  std::fill(f.records[1].begin() + 2, f.records[1].end(), 0.0);
  const std::string path = dir.file("small.bin");
  f.write(path);
  JplFile file;
  char message[500] = {};
  EXPECT_FALSE(file.open(path.c_str(), message, sizeof message));
  EXPECT_STREQ(message,
               "the file is damaged: data record 2 of 3, for Julian days 2451600.5 to 2451664.5 (2000-02-26 to "
               "2000-04-30), holds its days but no coefficients: all are zero");
}

TEST(JplFile, RefusesFilesItCannotRead) {
  TempDir dir;
  const auto base = jpltest::de406Layout(2, smoothCoefficient);
  const struct {
    const char* what;
    void (*change)(SyntheticFile&);
    const char* message;
  } cases[] = {
      {"unknown ephemeris number", [](SyntheticFile& f) { f.header.denum = 407; },
       "unknown ephemeris number 407 (200, 405 or 406 expected)"},
      {"zero span", [](SyntheticFile& f) { f.header.recordSpan = 0; },
       "invalid span: first day 2451536.500000, last day 2451664.500000, 0.000000 days per record"},
      {"span not a number", [](SyntheticFile& f) { f.header.recordSpan = std::nan(""); },
       "invalid span: first day 2451536.500000, last day 2451664.500000, nan days per record"},
      {"last day before the first", [](SyntheticFile& f) { f.header.lastDay = f.header.firstDay - 64; },
       "invalid span: first day 2451536.500000, last day 2451472.500000, 64.000000 days per record"},
      {"no sub-interval", [](SyntheticFile& f) { f.header.pointers[9][2] = 0; },
       "invalid pointer of series 10: first coefficient 381, 12 coefficients, 0 sub-intervals in a "
       "record of 728 doubles"},
      {"coefficients past the record", [](SyntheticFile& f) { f.header.pointers[10][0] = 700; },
       "invalid pointer of series 11: first coefficient 700, 12 coefficients, 1 sub-intervals in a "
       "record of 728 doubles"},
      {"coefficients beyond any count",
       [](SyntheticFile& f) {
         f.header.pointers[10][1] = 0x7fffffff;
         f.header.pointers[10][2] = 0x7fffffff;
       },
       "invalid pointer of series 11: first coefficient 669, 2147483647 coefficients, 2147483647 "
       "sub-intervals in a record of 728 doubles"},
      {"coefficients before the record", [](SyntheticFile& f) { f.header.pointers[0][0] = 1; },
       "invalid pointer of series 1: first coefficient 1, 14 coefficients, 4 sub-intervals in a "
       "record of 728 doubles"},
      {"librations past the record",
       [](SyntheticFile& f) {
         f.header.librationPointer[0] = 705;
         f.header.librationPointer[1] = 10;
         f.header.librationPointer[2] = 1;
       },
       "invalid pointer of series 13: first coefficient 705, 10 coefficients, 1 sub-intervals in a "
       "record of 728 doubles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SyntheticFile f = base;
    c.change(f);
    const std::string path = dir.file("bad.bin");
    f.write(path);
    JplFile file;
    char message[500] = {};
    EXPECT_FALSE(file.open(path.c_str(), message, sizeof message));
    EXPECT_STREQ(message, c.message);
    EXPECT_FALSE(file.isOpen());
  }

  // A file shorter than its header, one without its constants, none at all.
  std::vector<uint8_t> header(JplHeaderRecord::kStoredSize, 0);
  base.header.encode(header.data());
  const std::string path = dir.file("short.bin");
  const struct {
    size_t bytes;
    const char* message;
  } shortFiles[] = {{100, "cannot read the header record"},
                    {728 * 8 + 100, "cannot read the constants record"}};
  for (const auto& s : shortFiles) {
    SCOPED_TRACE(s.message);
    std::vector<uint8_t> bytes(s.bytes, 0);
    std::memcpy(bytes.data(), header.data(), std::min(bytes.size(), header.size()));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    JplFile file;
    char message[500] = {};
    EXPECT_FALSE(file.open(path.c_str(), message, sizeof message));
    EXPECT_STREQ(message, s.message);
  }
  JplFile file;
  char message[500] = {};
  EXPECT_FALSE(file.open(dir.file("missing.bin").c_str(), message, sizeof message));
  EXPECT_EQ(std::string(message), "cannot open " + dir.file("missing.bin") + ": No such file or directory");
  // A FIFO no program writes to is refused at once.
  UnwrittenFifo fifo(dir.file("fifo.405"));
  EXPECT_FALSE(file.open(fifo.path().c_str(), message, sizeof message));
  EXPECT_EQ(std::string(message), "cannot open " + fifo.path() + ": not a regular file");
  EXPECT_FALSE(fifo.readerWaited());
}

TEST(JplFile, MissingConstantsFailTheRelativeState) {
  TempDir dir;
  for (const char* missing : {"AU", "EMRAT"}) {
    SCOPED_TRACE(missing);
    SyntheticFile f = jpltest::de406Layout(1, smoothCoefficient);
    for (size_t j = 0; j < f.constants.size(); ++j)
      if (f.constants[j].first == missing) std::memcpy(f.header.constantNames[j], "XXXXXX", 6);
    f.write(dir.file("f.bin"));
    JplFile file;
    char message[500] = {};
    ASSERT_TRUE(file.open(dir.file("f.bin").c_str(), message, sizeof message));
    long double out[6];
    EXPECT_FALSE(jplRelativeState(file, 2451540.0L, kJplMars, kJplSun, out, true, message, sizeof message));
    EXPECT_EQ(std::string(message), std::string("Cannot find ") + missing);
  }
}

TEST(JplBodies, CodesAndSeries) {
  EXPECT_EQ(jplBodyCode("MERCURY"), 1);
  EXPECT_EQ(jplBodyCode("LIBRATIONS"), 15);
  EXPECT_EQ(jplBodyCode("KETHU"), 17);
  EXPECT_EQ(jplBodyCode("Sun"), kJplNoCode);
  EXPECT_EQ(jplBodyCode(nullptr), kJplNoCode);
  EXPECT_EQ(jplSeriesOfBody(kJplEarth), 3);
  EXPECT_EQ(jplSeriesOfBody(kJplEarthMoonBarycenter), 3);
  EXPECT_EQ(jplSeriesOfBody(kJplSolarSystemBarycenter), 12);
  EXPECT_EQ(jplSeriesOfBody(kJplNutations), 12);
  EXPECT_EQ(jplSeriesOfBody(kJplLibrations), 13);
  EXPECT_EQ(jplSeriesOfBody(kJplRahu), kJplNoCode);
  EXPECT_EQ(jplComponentCount(12), 2);
  EXPECT_EQ(jplComponentCount(13), 3);
  EXPECT_EQ(jplRecordLength(200), 826);
  EXPECT_EQ(jplRecordLength(405), 1018);
  EXPECT_EQ(jplRecordLength(406), 728);
  EXPECT_EQ(jplRecordLength(404), -1);
}

}  // namespace
