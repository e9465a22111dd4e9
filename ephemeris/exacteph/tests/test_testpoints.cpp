/*
 * Checks jplCheckTestPoints. It reads a test-point file and compares each line with the open
 * binary file. It writes a CR LF report and returns the line count, the error count and the
 * largest difference. The fixture opens a data file per test and puts the report in a temporary
 * directory. It seeds every output with -7, so an output that was never written can be seen. The
 * report is always created beforehand with touch, because a missing report is refused.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ephemeris/exacteph/testpoints.h"
#include "ephemeris/exacteph/tests/jplfixture.h"
#include "foundation/tests/unreadfifo.h"

namespace {

using jpltest::dataPath;
using jpltest::TempDir;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at CR LF; a last piece without CR LF gets a "<no CR LF>" marker, so a missing terminator
// fails the comparison. An empty file gives no lines.
std::vector<std::string> reportLines(const std::string& path) {
  const std::string text = readAll(path);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Creates the report and marks it, so tests can see whether a failing call left it untouched.
void touch(const std::string& path) { std::ofstream(path) << "old contents"; }

class CheckTestPoints : public ::testing::Test {
 protected:
  void open(const char* suffix) {
    char message[500];
    ASSERT_TRUE(file_.open(dataPath((std::string("lnxp1959p2060.") + suffix).c_str()).c_str(),
                           message, sizeof message))
        << message;
  }
  bool check(const std::string& test) {
    return jplCheckTestPoints(file_, test.c_str(), report_.c_str(), &errors_, &largest_, &lines_);
  }

  JplFile file_;
  TempDir dir_;
  std::string report_ = dir_.file("report.txt");
  int32_t errors_ = -7, lines_ = -7;
  double largest_ = -7;
};

// The published files: their header lines are skipped, points outside the
// binary file's span are computation errors, the others agree.
TEST_F(CheckTestPoints, PublishedFiles) {
  const struct {
    const char* suffix;
    int32_t lines, errors;
    double largest;
    const char* firstError;
  } cases[] = {
      // The Moon's third libration angle (about 2500 radians) is published
      // as a double: its last bit is 4.5e-13.
      {"405", 7214, 7214 - 1201, 4.6e-13,
       "Computation error jj out of range ld_jed=2305447.500000000 t=8 c=3 x=1"},
      {"200", 6833, 6833 - 1201, 1e-13,
       "Computation error jj out of range ld_jed=2305447.500000000 t=7 c=3 x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    open(c.suffix);
    touch(report_);
    ASSERT_TRUE(check(dataPath((std::string("testpo.") + c.suffix).c_str())));
    // In both files, 1201 of the counted lines fall inside the binary file's span; the rest are
    // computation errors.
    EXPECT_EQ(lines_, c.lines);
    EXPECT_EQ(errors_, c.errors);
    EXPECT_GT(largest_, 0.0);
    EXPECT_LE(largest_, c.largest);
    const auto report = reportLines(report_);
    // Six skipped header lines, then one report line per counted line.
    ASSERT_EQ(report.size(), static_cast<size_t>(c.lines + 6));
    for (int i = 0; i < 6; ++i) EXPECT_NE(report[i].find("Skipping line "), std::string::npos) << report[i];
    EXPECT_NE(report[2].find("Skipping line KSIZE= "), std::string::npos) << report[2];
    // The first data line is dated 2305447.5, before the span, so it is reported as a computation
    // error.
    EXPECT_EQ(report[6], c.firstError);
  }
}

// Only the points inside the span, with LF line ends: no error at all.
TEST_F(CheckTestPoints, EveryPointInTheSpanAgreesWithLfLineEnds) {
  open("405");
  // The span 2436912.5 to 2473488.5 gives the expected number of points.
  const auto points = jpltest::readTestPoints(dataPath("testpo.405"), 2436912.5L, 2473488.5L);
  std::istringstream all(readAll(dataPath("testpo.405")));
  std::string line, inSpan;
  bool data = false;
  while (std::getline(all, line)) {
    // The published file ends its lines with CR LF; dropping the CR lets the kept lines be
    // rewritten with LF.
    line.pop_back();  // CR
    if (data) {
      std::istringstream f(line);
      std::string de, date;
      long double jd;
      if (f >> de >> date >> jd && jd >= 2436912.5L && jd <= 2473488.5L) inSpan += line + "\n";
    }
    // The flag is set after the test above, so the EOT line itself is never kept; only the lines
    // after it are.
    data = data || line.rfind("EOT", 0) == 0;
  }
  const std::string test = dir_.file("inspan.405");
  std::ofstream(test) << inSpan;
  touch(report_);
  ASSERT_TRUE(check(test));
  EXPECT_EQ(lines_, static_cast<int32_t>(points.size()));
  EXPECT_EQ(errors_, 0);
  EXPECT_LE(largest_, 4.6e-13);
  // Without header lines, the report holds exactly one line per point.
  EXPECT_EQ(reportLines(report_).size(), points.size());
}

TEST_F(CheckTestPoints, LinesOfEveryKind) {
  open("405");
  // The fourth to sixth lines are counted; only the sixth, with planet 16, is counted as an error.
  const char* const kLines[] = {
      " 405 2000.01.01 2451545.0 3 11 1 0.5",
      "200  2000.01.01 2451545.0  3 11  1  0.5",
      "405  2000.01.01 2451545.0  3 11  1  1.5e-3",
      "405  2000.01.01 2451545.0  3 11  7  0.5",
      "405  1967.07.01 2439672.5 14  0  3      -0.0000002139524",
      "405  2000.01.01 2451545.0 16  3  1  0.5",
      "405  2000.01.01",
  };
  const char* const kReport[] = {
      "ms_de error ms_de getInt error DENUM error ld_jed getDecimalValue error ms_t getInt error "
      "Skipping line  405 2000.01.01 2451545.0 3 11 1 0.5",
      "DENUM error Skipping line 200 2000.01.01 2451545.0 3 11 1 0.5",
      " ld_coordinate getDecimalValue error Skipping line 405 2000.01.01 2451545.0 3 11 1 1.5e-3",
      " my_result is MYLONGDOUBLERROR planet= 3(EARTH) center= 11(SUN) my_result=ERROR jpl "
      "result=0.5 diff=ERROR",
      "planet= 14(NUTATIONS) center= 0(NOT FOUND) my_result=-0.0000002139524 jpl "
      "result=-0.0000002139524 diff=00.0000000000000",
      "Computation error error id planet -2147483648 ld_jed=2451545.000000000 t=16 c=3 x=1",
      "ms_jed error ms_t error ms_c error ms_x error ms_coordinates error ld_jed getDecimalValue "
      "error ms_t getInt error ms_c getInt error ms_x getInt  ld_coordinate getDecimalValue error "
      "Skipping line 405 2000.01.01",
  };
  for (const char* ending : {"\r\n", "\n"}) {
    SCOPED_TRACE(ending[0] == '\r' ? "CR LF" : "LF");
    std::string text;
    for (const char* l : kLines) text += std::string(l) + ending;
    // Drops the final ending, so the parser must accept a last line without a terminator.
    text.resize(text.size() - std::strlen(ending));  // the last line may lack its end
    const std::string test = dir_.file("lines.txt");
    std::ofstream(test, std::ios::binary) << text;
    touch(report_);
    ASSERT_TRUE(check(test));
    EXPECT_EQ(lines_, 3);
    EXPECT_EQ(errors_, 1);
    // The nutation rate, the only line compared, published to 13 decimals.
    EXPECT_GT(largest_, 0.0);
    // Only the nutation line is compared, and it is published to 13 decimals, which bounds the
    // largest difference.
    EXPECT_LT(largest_, 5e-14);
    const auto report = reportLines(report_);
    ASSERT_EQ(report.size(), std::size(kReport));
    for (size_t i = 0; i < report.size(); ++i) EXPECT_EQ(report[i], kReport[i]);
  }
}

TEST_F(CheckTestPoints, NumbersIgnoreTheLocale) {
  // A decimal-comma locale would change the parsed numbers if parsing depended on the locale.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  open("405");
  const std::string test = dir_.file("one.txt");
  std::ofstream(test) << "405  1967.07.01 2439672.5 14  0  3      -0.0000002139524\n";
  touch(report_);
  const bool ok = check(test);
  // Restored before any assertion, so a failure cannot leave the locale set for later tests.
  std::setlocale(LC_ALL, "C");
  ASSERT_TRUE(ok);
  EXPECT_EQ(lines_, 1);
  EXPECT_EQ(reportLines(report_)[0],
            "planet= 14(NUTATIONS) center= 0(NOT FOUND) my_result=-0.0000002139524 jpl "
            "result=-0.0000002139524 diff=00.0000000000000");
}

TEST_F(CheckTestPoints, Failures) {
  // No binary file open: false, outputs untouched.
  touch(report_);
  // With no binary file open, the call returns false, errors_ keeps -7 and the report keeps its
  // contents.
  EXPECT_FALSE(check(dataPath("testpo.405")));
  EXPECT_EQ(errors_, -7);
  EXPECT_EQ(readAll(report_), "old contents");
  open("405");
  // A report file that does not exist is not created.
  const std::string missingReport = dir_.file("none.txt");
  EXPECT_FALSE(jplCheckTestPoints(file_, dataPath("testpo.405").c_str(), missingReport.c_str(),
                                  &errors_, &largest_, &lines_));
  EXPECT_EQ(errors_, -7);
  EXPECT_FALSE(std::filesystem::exists(missingReport));
  // A report that is a FIFO no program reads is refused at once.
  {
    UnreadFifo fifo(dir_.file("fifo.txt"));
    EXPECT_FALSE(jplCheckTestPoints(file_, dataPath("testpo.405").c_str(), fifo.path().c_str(), &errors_,
                                    &largest_, &lines_));
    // The call returned without blocking on opening the FIFO for writing.
    EXPECT_FALSE(fifo.writerWaited());
  }
  // A test file that cannot be read: false, zero counts, report untouched.
  EXPECT_FALSE(check(dir_.file("missing.txt")));
  EXPECT_EQ(errors_, 0);
  EXPECT_EQ(lines_, 0);
  EXPECT_EQ(largest_, 0.0);
  EXPECT_EQ(readAll(report_), "old contents");
}

}  // namespace
