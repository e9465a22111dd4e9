/*
 * Checks whether a date-hour falls in the range an ephemeris accuracy can compute. The fixed
 * calendar bounds are checked first. Then low accuracy is limited to its series' days, and high
 * accuracy to the span read from the binary file. ephemerisRangeRefusal turns a refusal into its
 * message, and isSameEphemeris compares two computations by accuracy and file name.
 */
#include "documents/ephemerisrange.h"

#include "engine/ephemerisbinding.h"
#include "ephemeris/exacteph/jplfile.h"
#include "ephemeris/quickeph/quickspan.h"
#include "foundation/mystring.h"

std::optional<EphemerisSpan> binaryEphemerisSpan(const std::string& path, std::string* reason) {
  JplFile file;
  char message[500] = {};
  if (!file.open(path.c_str(), message, sizeof message)) {
    if (reason) *reason = message;
    return std::nullopt;
  }
  // Cleared on success so the caller never sees a stale message.
  if (reason) reason->clear();
  return EphemerisSpan{file.header().firstDay, file.header().lastDay};
}

bool isInCalendarRange(const mydatehour& date, int accuracy) {
  if (!date.isValid()) return false;
  const char* to = nullptr;
  switch (accuracy) {
    case 0: to = "3000-05-06 GD"; break;
    case 1:
    case 2: to = "3000-06-05 GD"; break;
    default: return true;
  }
  mydatehour from, until;
  from.setFromText(mystring("-3000-02-23 JD"));
  until.setFromText(mystring(to));
  // Both ends are excluded, and the comparison is in UT, while the file spans below are compared
  // in ET.
  return date.jdUT() > from.jdUT() && date.jdUT() < until.jdUT();
}

bool isInEphemerisRange(const mydatehour& date, int accuracy, const char* binaryPath) {
  if (!isInCalendarRange(date, accuracy)) return false;
  // The low accuracy's series hold over a few centuries only; outside them
  // the library computes nothing.
  if (accuracy == EPHEMERIS_LOW) return quickeph::computesDay(date.jdET());
  // The bounds above are those of the longest file: the file in use may
  // cover far less, and outside it the library computes nothing.
  if (accuracy != EPHEMERIS_HIGH || !binaryPath || !*binaryPath) return true;
  const std::optional<EphemerisSpan> span = binaryEphemerisSpan(binaryPath);
  // A file the reader refuses adds no bound: the calendar bounds already checked stand.
  if (!span) return true;
  const long double jd = date.jdET();
  // Half-open, because lastDay is the end of the last record: a day equal to it is out.
  return jd >= span->firstDay && jd < span->lastDay;
}

std::string ephemerisRangeRefusal(const mydatehour& date, int accuracy, const char* binaryPath) {
  if (isInEphemerisRange(date, accuracy, binaryPath)) return {};
  std::string text = "Date out of range.";
  // Only a valid date refused at low accuracy gets the extra years sentence; the others get the
  // bare text.
  if (accuracy != EPHEMERIS_LOW || !date.isValid()) return text;
  text += "\nLow accuracy computes the years " + std::to_string(quickeph::kFirstYear) + " to " +
          std::to_string(quickeph::kLastYear) + " only";
  // Medium is tested without a path, so only its fixed bounds count.
  if (isInEphemerisRange(date, EPHEMERIS_MEDIUM)) text += "; Medium accuracy computes this date (Options > Ephemeris accuracy)";
  return text + ".";
}

namespace {

std::string ephemerisFileName(const char* path) {
  if (!path) return {};
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

}  // namespace

bool isSameEphemeris(int accuracyA, const char* pathA, int accuracyB, const char* pathB) {
  if (accuracyA != accuracyB) return false;
  // Only the name is compared, so "/a/de.bin" and "C:\b\de.bin" count as the same ephemeris at
  // high accuracy.
  return accuracyA != EPHEMERIS_HIGH || ephemerisFileName(pathA) == ephemerisFileName(pathB);
}
