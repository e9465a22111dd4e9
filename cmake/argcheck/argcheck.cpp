// The build's check that no user's text becomes a placeholder: QString::arg()
// fills the lowest placeholder ("%1" to "%99", "%L1") of the text it is
// called on, and that text includes what an earlier arg() put in. A name
// "Zo%1" given by one call is filled by the next: "Page %2 of %3" built by
// .arg(name).arg(page).arg(count) shows "Zo1" and "Page %2 of 3". The rule:
// every text built with arg() takes all its arguments in one call, the
// multi-argument form (numbers through QString::number), with its template
// written where it is called. The check reads the program folders' sources
// as C++ text (comments and string contents are never read as code) and
// names, with its file and line:
//   an arg() called on what another arg() made (".arg(a).arg(b)", on one
//   line or over several, or through parentheses that hold the earlier
//   call: "(x.arg(a)).arg(b)", "QString(x.arg(a)).arg(b)",
//   "(c ? x.arg(a) : y).arg(b)"), whatever the earlier argument holds: a
//   number there today can be a name tomorrow;
//   an arg() called on a text held in a variable or a member
//   ("text.arg(n)", "p->text.arg(n)"), which may be what an earlier arg()
//   made.
// Its template may be a literal (QStringLiteral, QLatin1String, "..."_s), a
// call that gives one (tr(), a string table's text) or a QString made on
// the spot. Tests may chain.
//
//   argcheck <source root>
//       exit 0 when no such call is left; otherwise the list.
//   argcheck --marked <folder>
//       the check of the check: every line of the folder's files that ends
//       with the comment "// named" must be named, and no other.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "cmake/sourcecheck/sourcecheck.h"

namespace {

using sourcecheck::Found;
using sourcecheck::identifierChar;

size_t skipBlanksBack(const std::string& code, size_t at) {  // at: one past; returns one past the last non-blank
  while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1]))) --at;
  return at;
}

// The position of the "(" that opens the ")" at `close`, or npos.
size_t openingOf(const std::string& code, size_t close) {
  int depth = 0;
  for (size_t k = close + 1; k-- > 0;) {
    if (code[k] == ')') ++depth;
    if (code[k] == '(' && --depth == 0) return k;
  }
  return std::string::npos;
}

// Whether an "arg" called as a member ends at `end` (one past its last
// letter): "x.arg", "x->arg", blanks allowed before the name.
bool memberArgEndsAt(const std::string& code, size_t end, size_t* accessAt) {
  if (end < 3 || code.compare(end - 3, 3, "arg") != 0) return false;
  if (end > 3 && identifierChar(code[end - 4])) return false;
  const size_t before = skipBlanksBack(code, end - 3);
  if (before >= 1 && code[before - 1] == '.') {
    *accessAt = before - 1;
    return true;
  }
  if (before >= 2 && code[before - 1] == '>' && code[before - 2] == '-') {
    *accessAt = before - 2;
    return true;
  }
  return false;
}

// Whether the parentheses opened at `open` and closed at `close` hold an
// arg() call at their own level: "(x.arg(a))", "QString(x.arg(a))",
// "(c ? x.arg(a) : y)", what is called on them is what that arg() made.
bool holdsArgCall(const std::string& code, size_t open, size_t close) {
  int depth = 0;
  for (size_t k = open + 1; k < close; ++k) {
    if (code[k] == '(') {
      size_t access = 0;
      if (depth == 0 && memberArgEndsAt(code, skipBlanksBack(code, k), &access)) return true;
      ++depth;
    } else if (code[k] == ')') {
      --depth;
    }
  }
  return false;
}

std::vector<Found> namedIn(const std::string& text, const std::string&) {
  const std::string code = sourcecheck::codeOf(text);
  std::vector<Found> found;
  auto lineOf = [&](size_t at) { return sourcecheck::lineOf(code, at); };
  for (size_t at = code.find("arg"); at != std::string::npos; at = code.find("arg", at + 3)) {
    size_t access = 0;
    if (!memberArgEndsAt(code, at + 3, &access)) continue;
    size_t after = at + 3;
    while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) ++after;
    if (after >= code.size() || code[after] != '(') continue;
    // What it is called on.
    const size_t receiverEnd = skipBlanksBack(code, access);
    if (receiverEnd == 0) continue;
    const char last = code[receiverEnd - 1];
    if (last == ')') {
      const size_t open = openingOf(code, receiverEnd - 1);
      if (open == std::string::npos) continue;
      size_t inner = 0;
      if (memberArgEndsAt(code, skipBlanksBack(code, open), &inner) || holdsArgCall(code, open, receiverEnd - 1))
        found.push_back({lineOf(at), "an arg() called on what an earlier arg() made"});
    } else if (identifierChar(last) || last == ']') {
      // A literal's suffix ("..."_s) is a template written where it is called.
      size_t start = receiverEnd;
      while (start > 0 && identifierChar(code[start - 1])) --start;
      if (start > 0 && code[start - 1] == '"') continue;
      found.push_back({lineOf(at), "an arg() called on a text held in a variable"});
    }
  }
  return found;
}

// The folders of both programs.
const std::vector<std::string> kProgramFolders = {"foundation", "platform", "data",      "engine", "documents",
                                                  "display",    "scripting", "shell", "tools"};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--marked") return sourcecheck::checkMarked(argv[2], {"."}, namedIn);
  if (argc == 2)
    return sourcecheck::checkTree(
        argv[1], kProgramFolders, namedIn,
        "Each text built with arg() takes all its arguments in one call, on a template written there.",
        "Every arg() call takes all its arguments at once.");
  std::cerr << "usage: argcheck <source root>\n       argcheck --marked <folder>\n";
  return 2;
}
