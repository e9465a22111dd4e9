// The build's check that the system's reasons reach the user through one
// conversion (foundation/outsidetext.h): strerror and its kin give the
// locale's translation in the locale's encoding (UTF-8 on a desktop), while
// every box, window and log of both programs holds Windows-1252 text. The
// check reads the program folders' sources as C++ text (comments and string
// contents are never read as code) and names, with its file and line, each
// place that reads a reason around outsidetext::systemReason:
//   strerror, strerror_r, strerror_l, strerrordesc_np and sys_errlist;
//   gai_strerror (the address lookup's reasons);
//   a message() called on an error code or a system error
//   (std::error_code, std::system_error: ".message()", "->message()"), and
//   one called with the error's number on an error category
//   (std::generic_category().message(e), code.category().message(v));
//   a what() called on an exception (std::filesystem::filesystem_error and
//   std::system_error put the system's reason in it);
//   dlerror, the loader's translated reason, anywhere but platform/dynlib.cpp,
//   which reads it inside an OutsideMessagesScope and converts it.
// foundation/outsidetext.cpp, the conversion itself, may read them all.
// Tests, benchmarks and fuzz targets are no part of the programs.
//
//   reasoncheck <source root>
//       exit 0 when no reason goes around the conversion; otherwise the list.
//   reasoncheck --marked <folder>
//       the check of the check: every line of the folder's files that ends
//       with the comment "// named" must be named, and no other.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cmake/sourcecheck/sourcecheck.h"

namespace {

using sourcecheck::Found;
using sourcecheck::identifierChar;

// The names that read the system's reason, as whole identifiers.
const char* const kReasonReaders[] = {"strerror", "strerror_r", "strerror_l", "strerrordesc_np", "sys_errlist",
                                      "gai_strerror"};
// Members whose empty call gives a text holding the system's reason.
const char* const kReasonMembers[] = {"message", "what"};

// Where the code before `at` ends, blanks passed over.
size_t blanksBack(const std::string& code, size_t at) {
  while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1]))) --at;
  return at;
}

// Where the object ends whose member the name at `start` is ("x.name",
// "x -> name": one past the x), or npos when the name is no member.
size_t objectEnd(const std::string& code, size_t start) {
  const size_t before = blanksBack(code, start);
  if (before >= 1 && code[before - 1] == '.') return before - 1;
  if (before >= 2 && code[before - 1] == '>' && code[before - 2] == '-') return before - 2;
  return std::string::npos;
}

// Whether the name from `start` to `end` (one past its last letter) is a
// member called with no argument: "x.name()", "x->name ( )".
bool emptyMemberCall(const std::string& code, size_t start, size_t end) {
  if (objectEnd(code, start) == std::string::npos) return false;
  size_t after = end;
  while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) ++after;
  if (after >= code.size() || code[after] != '(') return false;
  ++after;
  while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) ++after;
  return after < code.size() && code[after] == ')';
}

// Whether the name from `start` is a member called on what a function whose
// name ends in "category" gives, called with no argument:
// "std::system_category().message(e)", "code.category ( ) . message(v)".
// The category's message is the system's reason for the number it is given.
bool calledOnCategory(const std::string& code, size_t start) {
  size_t at = objectEnd(code, start);
  if (at == std::string::npos) return false;
  at = blanksBack(code, at);
  if (at == 0 || code[at - 1] != ')') return false;
  at = blanksBack(code, at - 1);
  if (at == 0 || code[at - 1] != '(') return false;
  const size_t nameEnd = blanksBack(code, at - 1);
  size_t nameStart = nameEnd;
  while (nameStart > 0 && identifierChar(code[nameStart - 1])) --nameStart;
  const std::string name = code.substr(nameStart, nameEnd - nameStart);
  static const std::string kCategory = "category";
  return name.size() >= kCategory.size() &&
         name.compare(name.size() - kCategory.size(), kCategory.size(), kCategory) == 0;
}

// `relative`: the file's path from the root, which says what it may read.
std::vector<Found> namedIn(const std::string& text, const std::string& relative) {
  if (relative == "foundation/outsidetext.cpp") return {};
  const bool loaderReader = relative == "platform/dynlib.cpp";
  const std::string code = sourcecheck::codeOf(text);
  std::vector<Found> found;
  for (size_t at = 0; at < code.size();) {
    if (!identifierChar(code[at]) || (at > 0 && identifierChar(code[at - 1]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < code.size() && identifierChar(code[end])) ++end;
    const std::string word = code.substr(at, end - at);
    if (std::find(std::begin(kReasonReaders), std::end(kReasonReaders), word) != std::end(kReasonReaders))
      found.push_back({sourcecheck::lineOf(code, at), word + " read around outsidetext::systemReason"});
    else if (word == "dlerror" && !loaderReader)
      found.push_back({sourcecheck::lineOf(code, at), "the loader's reason read outside platform/dynlib.cpp"});
    else if (std::find(std::begin(kReasonMembers), std::end(kReasonMembers), word) != std::end(kReasonMembers) &&
             emptyMemberCall(code, at, end))
      found.push_back({sourcecheck::lineOf(code, at),
                       word + "() of an error or exception, which holds the system's reason raw"});
    else if (word == "message" && calledOnCategory(code, at))
      found.push_back({sourcecheck::lineOf(code, at), "message() of an error category, the system's reason raw"});
    at = end;
  }
  return found;
}

// The folders of both programs and of what they load.
const std::vector<std::string> kProgramFolders = {"foundation", "platform", "data",      "engine", "ephemeris",
                                                  "documents",  "display",  "scripting", "shell",  "tools"};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--marked")
    return sourcecheck::checkMarked(argv[2], kProgramFolders, namedIn);
  if (argc == 2)
    return sourcecheck::checkTree(
        argv[1], kProgramFolders, namedIn,
        "The system's reason reaches the user through outsidetext::systemReason (the loader's through "
        "platform/dynlib.cpp): Windows-1252, in the user's language where it fits, else English.",
        "Every system's reason goes through the one conversion.");
  std::cerr << "usage: reasoncheck <source root>\n       reasoncheck --marked <folder>\n";
  return 2;
}
