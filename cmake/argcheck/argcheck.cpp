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
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with comments and the contents of string and character literals
// blanked (line breaks kept, so that offsets give the same lines).
std::string codeOf(const std::string& text) {
  std::string code = text;
  const size_t n = text.size();
  size_t i = 0;
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (code[k] != '\n') code[k] = ' ';
  };
  while (i < n) {
    const char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const size_t end = text.find('\n', i);
      blank(i, end == std::string::npos ? n : end);
      i = end == std::string::npos ? n : end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      blank(i, stop);
      i = stop;
    } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' && (i == 0 || !identifierChar(text[i - 1]) ||
                                                                 text[i - 1] == 'u' || text[i - 1] == 'U' ||
                                                                 text[i - 1] == 'L' || text[i - 1] == '8')) {
      // A raw string: R"delimiter( ... )delimiter".
      const size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open + 1);
      const size_t stop = end == std::string::npos ? n : end + close.size();
      blank(i + 2, stop - 1);
      i = stop;
    } else if (c == '"' || (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      // A string or a character (not a digit separator: 1'000).
      size_t k = i + 1;
      while (k < n && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
      blank(i + 1, k);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return code;
}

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

struct Found {
  int line;
  const char* why;
};

std::vector<Found> namedIn(const std::string& text) {
  const std::string code = codeOf(text);
  std::vector<Found> found;
  auto lineOf = [&](size_t at) { return 1 + static_cast<int>(std::count(code.begin(), code.begin() + at, '\n')); };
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

std::vector<fs::path> sourcesUnder(const fs::path& root, const std::vector<std::string>& folders) {
  std::vector<fs::path> files;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      if (relative.find("/tests/") != std::string::npos || relative.rfind("tests/", 0) == 0) continue;
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string lineText(const std::string& text, int line) {
  std::istringstream in(text);
  std::string l;
  for (int k = 0; k < line && std::getline(in, l); ++k) {
  }
  const size_t first = l.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : l.substr(first);
}

int checkTree(const fs::path& root) {
  int count = 0;
  for (const fs::path& file :
       sourcesUnder(root, {"foundation", "platform", "data", "engine", "documents", "display", "scripting", "shell",
                           "tools"})) {
    const std::string text = readWhole(file);
    for (const Found& f : namedIn(text)) {
      std::cout << fs::relative(file, root).generic_string() << ":" << f.line << ": " << f.why << ": "
                << lineText(text, f.line) << "\n";
      ++count;
    }
  }
  if (count) {
    std::cout << "Each text built with arg() takes all its arguments in one call, on a template written there.\n";
    return 1;
  }
  std::cout << "Every arg() call takes all its arguments at once.\n";
  return 0;
}

int checkMarked(const fs::path& folder) {
  std::set<std::pair<std::string, int>> marked, named;
  for (const fs::path& file : sourcesUnder(folder, {"."})) {
    const std::string text = readWhole(file);
    const std::string name = fs::relative(file, folder).generic_string();
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      if (line.size() >= 8 && line.compare(line.size() - 8, 8, "// named") == 0) marked.insert({name, number});
    }
    for (const Found& f : namedIn(text)) named.insert({name, f.line});
  }
  int wrong = 0;
  for (const auto& m : marked)
    if (!named.count(m)) {
      std::cout << m.first << ":" << m.second << ": marked named but not named\n";
      ++wrong;
    }
  for (const auto& m : named)
    if (!marked.count(m)) {
      std::cout << m.first << ":" << m.second << ": named but not marked so\n";
      ++wrong;
    }
  if (marked.empty()) {
    std::cout << "no line is marked\n";
    return 1;
  }
  if (wrong == 0) std::cout << "Each marked call is named, and nothing else.\n";
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--marked") return checkMarked(argv[2]);
  if (argc == 2) return checkTree(argv[1]);
  std::cerr << "usage: argcheck <source root>\n       argcheck --marked <folder>\n";
  return 2;
}
