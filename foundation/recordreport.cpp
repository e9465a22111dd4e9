#include "foundation/recordreport.h"

#include <cctype>

namespace {

std::string capitalised(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

std::string plural(const std::string& noun, uint64_t n) { return n == 1 ? noun : noun + "s"; }

}  // namespace

std::string leftOutText(const RecordFileReport& report, const std::string& noun, uint64_t recordSize,
                        std::size_t named) {
  std::string text;
  const uint64_t damaged = report.leftOut.size();
  if (damaged == 1 && report.beyondBound == 0) {
    const RecordFileReport::LeftOut& one = report.leftOut.front();
    text += capitalised(noun) + " " + std::to_string(one.number) + " was left out: " + one.why + ".\n";
  } else if (damaged > 0) {
    const uint64_t total = report.records > 0 ? report.records : damaged;
    text += std::to_string(damaged + report.beyondBound) + " of " + std::to_string(total) + " " +
            plural(noun, total) + " were left out:\n";
    for (std::size_t i = 0; i < report.leftOut.size() && i < named; ++i)
      text += noun + " " + std::to_string(report.leftOut[i].number) + ": " + report.leftOut[i].why + "\n";
    if (report.leftOut.size() > named)
      text += "and " + std::to_string(report.leftOut.size() - named) + " more " +
              plural(noun, report.leftOut.size() - named) + " like these.\n";
  }
  if (report.beyondBound > 0) {
    const uint64_t first = report.bound + 1, last = report.bound + report.beyondBound;
    text += (first == last ? capitalised(noun) + " " + std::to_string(first) + " was"
                           : capitalised(plural(noun, 2)) + " " + std::to_string(first) + " to " +
                                 std::to_string(last) + " were") +
            " left out: the file may hold at most " + std::to_string(report.bound) + ".\n";
  }
  if (report.cutBytes > 0) {
    const bool one = report.cutBytes == 1;
    text += "The last " + std::to_string(report.cutBytes) + " " + plural("byte", report.cutBytes) +
            (one ? " was left out: it is not" : " were left out: they are not") + " a whole " + noun +
            " of " + std::to_string(recordSize) + " bytes.\n";
  }
  return text;
}
