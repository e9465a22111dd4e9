#include "ephemeris/exacteph/testpoints.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/cnumeric.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"

namespace {

// A real written as an angle without unit: 13 decimals, zero-padded to 16
// characters; "ERROR" for MYLONGDOUBLERROR.
std::string valueText(long double x) {
  if (isError(x)) return "ERROR";
  char text[64];
  CNumericScope numeric;
  std::snprintf(text, sizeof text, "%016.13Lf", x);
  return text;
}

long double decimalValue(const mystring& s) {
  long double value;
  return s.getDecimal(value) ? value : MYLONGDOUBLERROR;
}

// The value that a coordinate number selects among the six of a state.
long double selectCoordinate(const long double* state, int target, int coordinate) {
  if (target == kJplNutations) {
    if (coordinate >= 1 && coordinate <= 2) return state[coordinate - 1];
    if (coordinate >= 3 && coordinate <= 4) return state[coordinate];
    return MYLONGDOUBLERROR;
  }
  if (coordinate >= 1 && coordinate <= 6) return state[coordinate - 1];
  return MYLONGDOUBLERROR;
}

std::string bodyText(int code) {
  return std::to_string(code) + "(" + jplBodyName(code) + ")";
}

// The report line of one test line; counts it in lines, errors and largest.
std::string checkLine(const JplFile& file, const std::string& text, int32_t& lines, int32_t& errors,
                      long double& largest) {
  mystring line(text.c_str());
  line.collapseRepeats(" ");
  line.tokenize(" ");
  mystring field[7];
  for (int i = 0; i < 7; ++i) field[i] = line.getToken(i);

  static const char* const kMissing[7] = {"ms_de error ", "ms_date error ", "ms_jed error ",
                                          "ms_t error ",  "ms_c error ",    "ms_x error ",
                                          "ms_coordinates error "};
  std::string notes;
  for (int i = 0; i < 7; ++i)
    if (field[i].isNullOrEmpty()) notes += kMissing[i];
  int denum, target, centre, coordinate;
  if (!field[0].getInt(denum)) notes += "ms_de getInt error ";
  if (denum != file.header().denum) notes += "DENUM error ";
  const long double jd = decimalValue(field[2]);
  if (isError(jd)) notes += "ld_jed getDecimalValue error ";
  if (!field[3].getInt(target)) notes += "ms_t getInt error ";
  if (!field[4].getInt(centre)) notes += "ms_c getInt error ";
  if (!field[5].getInt(coordinate)) notes += "ms_x getInt ";
  const long double expected = decimalValue(field[6]);
  if (isError(expected)) notes += " ld_coordinate getDecimalValue error ";
  if (!notes.empty()) return notes + "Skipping line " + line.getTextOrEmpty();

  ++lines;
  long double state[6];
  char message[500] = {};
  if (!jplRelativeState(file, jd, target, centre, state, true, message, sizeof message)) {
    ++errors;
    mystring day;
    day.appendDecimal(jd);
    return std::string("Computation error ") + message + " ld_jed=" + day.getText() +
           " t=" + std::to_string(target) + " c=" + std::to_string(centre) +
           " x=" + std::to_string(coordinate);
  }
  const long double computed = selectCoordinate(state, target, coordinate);
  std::string report;
  long double difference = MYLONGDOUBLERROR;
  if (isValid(computed) && isValid(expected)) {
    difference = guardedFabs(expected - computed);
    if (difference > largest) largest = difference;
  } else {
    report = " my_result is MYLONGDOUBLERROR ";
  }
  return report + "planet= " + bodyText(target) + " center= " + bodyText(centre) +
         " my_result=" + valueText(computed) + " jpl result=" + field[6].getText() +
         " diff=" + valueText(difference);
}

}  // namespace

bool jplCheckTestPoints(const JplFile& file, const char* testFile, const char* reportFile,
                        int32_t* errorCount, double* largestDifference, int32_t* linesChecked) {
  if (!file.isOpen() || !reportFile || !errorCount || !largestDifference || !linesChecked)
    return false;
  std::ifstream test;
  if (testFile) test.open(testFile, std::ios::binary);
  if (!test) {
    *errorCount = 0;
    *largestDifference = 0;
    *linesChecked = 0;
    return false;
  }
  // The report file is not created: it must exist. It is started anew by
  // the rule of every writer (foundation/atomicfile.h).
  const int fd = openFileToWrite(reportFile, {WriteStart::anew, false});
  if (fd < 0) return false;
  std::FILE* report = fdopen(fd, "w");
  if (!report) {
    ::close(fd);
    return false;
  }
  int32_t lines = 0, errors = 0;
  long double largest = 0;
  std::string text;
  while (std::getline(test, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string reportLine = checkLine(file, text, lines, errors, largest);
    std::fputs(reportLine.c_str(), report);
    std::fputs("\r\n", report);
  }
  std::fclose(report);
  *errorCount = errors;
  *largestDifference = static_cast<double>(largest);
  *linesChecked = lines;
  return true;
}
