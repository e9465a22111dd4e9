// The build's check that every write of both programs goes through the one
// door (foundation/atomicfile.h): it reads the source tree as C++ text and
// names, with its file and line, each place that opens a file for writing or
// renames or copies one by another way:
//   fopen / freopen with a mode that writes ("w", "a", "+") or one not
//   written out; std::ofstream, and std::fstream unless opened to read alone;
//   a QFile, QSaveFile or other file device opened WriteOnly, ReadWrite,
//   Append, Truncate or NewOnly; open / openat with a flag that writes
//   (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND, O_TMPFILE) or flags not
//   written out; creat; rename / renameat / renameat2; std::filesystem's
//   rename, copy, copy_file and copy_symlink; QFile's and QDir's rename and
//   copy.
// Comments, string contents and #include lines are never read as code. The
// places that must keep such a write (the door itself, test fixtures) are
// named with their reason in one allow list (allowed.txt beside this file).
//
//   writecheck <source root> <allow list>
//       exit 0 when no write outside the door is left; otherwise the list.
//   writecheck --marked <folder>
//       the check of the check: every line of the folder's files that ends
//       with the comment "// written" must be named, and no other.
#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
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

struct Token {
  enum Kind { identifier, number, literal, character, punctuation } kind;
  std::string text;  // a literal's contents, escapes as written
  int line;
};

bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of a C++ file: comments and #include lines left out.
std::vector<Token> tokenize(const std::string& s) {
  std::vector<Token> out;
  int line = 1;
  bool lineStart = true;  // only blanks since the last line end
  size_t i = 0;
  const size_t n = s.size();
  auto count = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (s[k] == '\n') ++line;
  };
  // A quoted text from the opening quote at i; its end after the closing one.
  auto quoted = [&](char quote) {
    const size_t start = i + 1;
    size_t k = start;
    while (k < n && s[k] != quote && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
    std::string text = s.substr(start, std::min(k, n) - start);
    count(i, k);
    i = std::min(k + 1, n);
    return text;
  };
  while (i < n) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
      lineStart = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < n && s[i + 1] == '\n') {
      i += 2;
      ++line;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') i += (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      count(i, stop);
      i = stop;
      continue;
    }
    const bool atLineStart = lineStart;
    lineStart = false;
    if (c == '#' && atLineStart) {
      size_t k = i + 1;
      while (k < n && (s[k] == ' ' || s[k] == '\t')) ++k;
      if (s.compare(k, 7, "include") == 0) {
        while (i < n && s[i] != '\n') ++i;
        continue;
      }
      out.push_back({Token::punctuation, "#", line});
      ++i;
      continue;
    }
    if (identifierStart(c)) {
      size_t k = i;
      while (k < n && identifierChar(s[k])) ++k;
      const std::string word = s.substr(i, k - i);
      if (k < n && s[k] == '"' && (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        // R"delimiter( ... )delimiter"
        const size_t open = s.find('(', k + 1);
        if (open == std::string::npos) break;
        const std::string close = ")" + s.substr(k + 1, open - k - 1) + "\"";
        const size_t end = s.find(close, open + 1);
        const size_t stop = end == std::string::npos ? n : end + close.size();
        out.push_back({Token::literal, s.substr(open + 1, (end == std::string::npos ? n : end) - open - 1), line});
        count(i, stop);
        i = stop;
        continue;
      }
      if (k < n && (s[k] == '"' || s[k] == '\'') && (word == "u8" || word == "u" || word == "U" || word == "L")) {
        i = k;
        const int at = line;
        const char quote = s[k];
        std::string text = quoted(quote);
        out.push_back({quote == '"' ? Token::literal : Token::character, std::move(text), at});
        continue;
      }
      out.push_back({Token::identifier, word, line});
      i = k;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t k = i + 1;
      while (k < n) {
        if (identifierChar(s[k]) || s[k] == '.' || (s[k] == '\'' && k + 1 < n && identifierChar(s[k + 1]))) {
          ++k;
        } else if ((s[k] == '+' || s[k] == '-') && std::strchr("eEpP", s[k - 1]) != nullptr) {
          ++k;
        } else {
          break;
        }
      }
      out.push_back({Token::number, s.substr(i, k - i), line});
      i = k;
      continue;
    }
    if (c == '"' || c == '\'') {
      const int at = line;
      std::string text = quoted(c);
      out.push_back({c == '"' ? Token::literal : Token::character, std::move(text), at});
      continue;
    }
    if (i + 1 < n && ((c == ':' && s[i + 1] == ':') || (c == '-' && s[i + 1] == '>'))) {
      out.push_back({Token::punctuation, s.substr(i, 2), line});
      i += 2;
      continue;
    }
    out.push_back({Token::punctuation, std::string(1, c), line});
    ++i;
  }
  return out;
}

struct Hit {
  std::string file;
  int line;
  std::string what;
};

class FileScan {
 public:
  FileScan(std::string name, const std::string& text) : name_(std::move(name)), t_(tokenize(text)) {
    findAliases();
  }

  std::vector<Hit> hits() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].kind != Token::identifier) continue;
      const std::string& w = t_[i].text;
      if (w == "fopen" || w == "fopen64" || w == "freopen" || w == "freopen64") fopenCall(i);
      else if (w == "ofstream" || w == "wofstream" || w == "basic_ofstream") add(i, "std::" + w + " writes a file");
      else if (w == "fstream" || w == "wfstream" || w == "basic_fstream") fstreamUse(i);
      else if (w == "open" || w == "open64" || w == "openat" || w == "openat2") openCall(i);
      else if (w == "creat" || w == "creat64") plainCall(i, w + " makes a file");
      else if (w == "rename" || w == "renameat" || w == "renameat2") renameCall(i);
      else if (w == "copy_file" || w == "copy_symlink") plainCall(i, "std::filesystem::" + w + " writes a file");
      else if (w == "copy") copyCall(i);
    }
    return std::move(hits_);
  }

 private:
  const Token* at(size_t i) const { return i < t_.size() ? &t_[i] : nullptr; }
  bool is(size_t i, const char* text) const { return i < t_.size() && t_[i].text == text && t_[i].kind == Token::punctuation; }
  bool word(size_t i, const char* text) const { return i < t_.size() && t_[i].kind == Token::identifier && t_[i].text == text; }
  void add(size_t i, const std::string& what) { hits_.push_back({name_, t_[i].line, what}); }

  // The names that stand for std::filesystem here: "filesystem" and the
  // aliases a "namespace x = std::filesystem" gives.
  void findAliases() {
    aliases_.insert("filesystem");
    for (size_t i = 0; i + 3 < t_.size(); ++i)
      if (word(i, "namespace") && t_[i + 1].kind == Token::identifier && is(i + 2, "="))
        for (size_t k = i + 3; k < t_.size() && !is(k, ";"); ++k)
          if (word(k, "filesystem")) aliases_.insert(t_[i + 1].text);
  }

  // The arguments of the call whose '(' is at `open`: each a range of tokens.
  std::vector<std::pair<size_t, size_t>> arguments(size_t open) const {
    std::vector<std::pair<size_t, size_t>> args;
    if (!is(open, "(")) return args;
    int depth = 0;
    size_t start = open + 1;
    for (size_t k = open; k < t_.size(); ++k) {
      const std::string& x = t_[k].text;
      if (t_[k].kind != Token::punctuation) continue;
      if (x == "(" || x == "[" || x == "{") {
        ++depth;
      } else if (x == ")" || x == "]" || x == "}") {
        if (--depth == 0) {
          if (k > start || !args.empty()) args.push_back({start, k});
          return args;
        }
      } else if (x == "," && depth == 1) {
        args.push_back({start, k});
        start = k + 1;
      }
    }
    return args;
  }

  // How the name at i is reached: "member" (a.f, a->f), "global" (::f),
  // the qualifier's name (std::f, QFile::f) or "" for a bare name.
  std::string reach(size_t i) const {
    if (i == 0) return "";
    if (is(i - 1, ".") || is(i - 1, "->")) return "member";
    if (is(i - 1, "::")) {
      if (i >= 2 && t_[i - 2].kind == Token::identifier) return t_[i - 2].text;
      if (i >= 2 && is(i - 2, ">")) return "template";
      return "global";
    }
    return "";
  }

  // Whether a bare name at i is called (rather than declared or defined):
  // what stands before it is no type name.
  bool calledBare(size_t i) const {
    if (i == 0) return true;
    const Token& p = t_[i - 1];
    if (p.kind == Token::identifier) {
      static const std::set<std::string> statements = {"return", "co_return", "else", "do", "throw", "case", "co_await"};
      return statements.count(p.text) > 0;
    }
    if (p.kind == Token::punctuation) return p.text != "*" && p.text != "&" && p.text != "~" && p.text != ">";
    return true;
  }

  bool anyIdentifier(std::pair<size_t, size_t> range, const std::set<std::string>& names) const {
    for (size_t k = range.first; k < range.second; ++k)
      if (t_[k].kind == Token::identifier && names.count(t_[k].text)) return true;
    return false;
  }

  void fopenCall(size_t i) {
    const std::string r = reach(i);
    if (r == "member" || !is(i + 1, "(")) return;
    const auto args = arguments(i + 1);
    if (args.size() < 2) return;
    std::string mode;
    bool spelled = true;
    for (size_t k = args[1].first; k < args[1].second; ++k) {
      if (t_[k].kind == Token::literal)
        mode += t_[k].text;
      else
        spelled = false;
    }
    if (!spelled || mode.empty())
      add(i, t_[i].text + " with a mode not written out");
    else if (mode.find_first_of("wa+") != std::string::npos)
      add(i, t_[i].text + " \"" + mode + "\" writes a file");
  }

  void fstreamUse(size_t i) {
    // To read alone only when its mode says in, and nothing that writes.
    bool in = false, writes = false;
    for (size_t k = i + 1; k < t_.size() && !is(k, ";"); ++k) {
      if (t_[k].kind != Token::identifier) continue;
      if (t_[k].text == "in") in = true;
      if (t_[k].text == "out" || t_[k].text == "app" || t_[k].text == "trunc") writes = true;
    }
    if (!in || writes) add(i, "std::" + t_[i].text + " writes a file");
  }

  // The type a member call's receiver is declared with in this file, when it
  // is one of those named: `Type name`, `Type* name`, `Type& name`, or a
  // temporary `Type(...)`.
  bool receiverIs(size_t i, const std::set<std::string>& types) const {
    if (i < 2) return false;
    size_t r = i - 2;  // before '.' or '->'
    if (is(r, ")")) {
      int depth = 0;
      for (size_t k = r + 1; k-- > 0;) {
        if (is(k, ")")) ++depth;
        if (is(k, "(") && --depth == 0) return k > 0 && t_[k - 1].kind == Token::identifier && types.count(t_[k - 1].text);
      }
      return false;
    }
    if (t_[r].kind != Token::identifier) return false;
    const std::string& name = t_[r].text;
    for (size_t k = 0; k + 1 < t_.size(); ++k) {
      if (t_[k].kind != Token::identifier || !types.count(t_[k].text)) continue;
      size_t d = k + 1;
      while (d < t_.size() && (is(d, "*") || is(d, "&"))) ++d;
      if (d < t_.size() && t_[d].kind == Token::identifier && t_[d].text == name) return true;
    }
    return false;
  }

  void openCall(size_t i) {
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    const auto args = arguments(i + 1);
    if (r == "member") {
      static const std::set<std::string> writing = {"WriteOnly", "ReadWrite", "Append", "Truncate", "NewOnly"};
      static const std::set<std::string> streams = {"out", "app", "trunc"};
      static const std::set<std::string> devices = {"QBuffer", "QProcess", "QTcpSocket", "QLocalSocket",
                                                    "QUdpSocket", "QSslSocket", "QSerialPort"};
      for (const auto& a : args)
        if (anyIdentifier(a, writing) || anyIdentifier(a, streams)) {
          if (!receiverIs(i, devices)) add(i, "a file opened for writing");
          return;
        }
      return;
    }
    // The system's open: ::open, or a bare open given O_ flags. Another
    // class's open (Qt's, the program's own) is qualified or takes none.
    const size_t flagsAt = (t_[i].text == "openat" || t_[i].text == "openat2") ? 2 : 1;
    if (r != "global" && r != "") return;
    if (r == "" && !calledBare(i)) return;
    bool anyFlag = false;
    for (const auto& a : args)
      for (size_t k = a.first; k < a.second; ++k)
        if (t_[k].kind == Token::identifier && t_[k].text.rfind("O_", 0) == 0) anyFlag = true;
    if (r == "" && !anyFlag) return;
    if (args.size() <= flagsAt) {
      add(i, t_[i].text + " with flags not written out");
      return;
    }
    static const std::set<std::string> writes = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"};
    bool unknown = false, writing = false;
    for (size_t k = args[flagsAt].first; k < args[flagsAt].second; ++k) {
      const Token& x = t_[k];
      if (x.kind == Token::identifier) {
        if (x.text.rfind("O_", 0) != 0) unknown = true;
        if (writes.count(x.text)) writing = true;
      } else if (x.kind != Token::punctuation) {
        unknown = true;
      }
    }
    if (writing)
      add(i, t_[i].text + " with a flag that writes");
    else if (unknown)
      add(i, t_[i].text + " with flags not written out");
  }

  void plainCall(size_t i, const std::string& what) {
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    if (r == "member") return;
    if (r == "" && !calledBare(i)) return;
    add(i, what);
  }

  void renameCall(size_t i) {
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    static const std::set<std::string> files = {"QFile", "QSaveFile", "QTemporaryFile", "QDir", "QFileInfo"};
    if (r == "member") {
      if (receiverIs(i, files)) add(i, "a file renamed");
      return;
    }
    if (r == "" ? calledBare(i) : (r == "global" || r == "std" || aliases_.count(r) || files.count(r)))
      add(i, t_[i].text + " renames a file");
  }

  void copyCall(size_t i) {
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    static const std::set<std::string> files = {"QFile", "QSaveFile", "QTemporaryFile"};
    if (r == "member") {
      if (receiverIs(i, files)) add(i, "a file copied");
      return;
    }
    if (aliases_.count(r) || files.count(r)) add(i, "a file copied");
  }

  std::string name_;
  std::vector<Token> t_;
  std::set<std::string> aliases_;
  std::vector<Hit> hits_;
};

bool isSource(const fs::path& p) {
  static const std::set<std::string> extensions = {".cpp", ".cc", ".cxx", ".c", ".h", ".hpp", ".hh", ".inc"};
  return extensions.count(p.extension().string()) > 0;
}

bool readText(const fs::path& p, std::string& text) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Every source file below root, as paths relative to it, sorted: hidden
// folders and build trees (a folder with a CMakeCache.txt) left out.
std::vector<std::string> sourceFiles(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code e;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, e);
       it != fs::recursive_directory_iterator(); it.increment(e)) {
    if (e) break;
    const fs::path& p = it->path();
    if (it->is_directory(e)) {
      if (p.filename().string().rfind('.', 0) == 0 || fs::exists(p / "CMakeCache.txt", e)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(e) && isSource(p)) files.push_back(fs::relative(p, root, e).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<Hit> scanTree(const fs::path& root) {
  std::vector<Hit> all;
  for (const std::string& file : sourceFiles(root)) {
    std::string text;
    if (!readText(root / file, text)) {
      all.push_back({file, 0, "cannot be read"});
      continue;
    }
    for (Hit& h : FileScan(file, text).hits()) all.push_back(std::move(h));
  }
  return all;
}

struct Allowance {
  std::string pattern;
  std::string reason;
  int line;
  bool used = false;
};

// The allow list: one pattern a line (fnmatch, '*' matching '/' too, from
// the source root) and after blanks the reason; '#' starts a comment line.
bool readAllowances(const fs::path& path, std::vector<Allowance>& out) {
  std::string text;
  if (!readText(path, text)) {
    std::cerr << path.string() << ": cannot be read\n";
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  bool ok = true;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t end = line.find_first_of(" \t", start);
    const size_t reason = end == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", end);
    if (reason == std::string::npos) {
      std::cerr << path.string() << ":" << number << ": an allowance without its reason\n";
      ok = false;
      continue;
    }
    out.push_back({line.substr(start, end - start), line.substr(reason), number});
  }
  return ok;
}

int checkTree(const fs::path& root, const fs::path& allowPath) {
  std::vector<Allowance> allowed;
  if (!readAllowances(allowPath, allowed)) return 2;
  int outside = 0;
  for (const Hit& h : scanTree(root)) {
    bool isAllowed = false;
    for (Allowance& a : allowed)
      if (fnmatch(a.pattern.c_str(), h.file.c_str(), 0) == 0) isAllowed = a.used = true;
    if (isAllowed) continue;
    std::cout << h.file << ":" << h.line << ": " << h.what << " outside the door (foundation/atomicfile.h)\n";
    ++outside;
  }
  for (const Allowance& a : allowed)
    if (!a.used) std::cout << allowPath.string() << ":" << a.line << ": note: " << a.pattern << " allows nothing now\n";
  if (outside == 0) {
    std::cout << "Every write goes through the door.\n";
    return 0;
  }
  std::cout << outside << " write(s) outside the door: write through foundation/atomicfile.h, or name the file "
            << "with its reason in " << allowPath.string() << "\n";
  return 1;
}

// The check of the check: the lines named are exactly those marked.
int checkMarked(const fs::path& folder) {
  std::set<std::pair<std::string, int>> marked, named;
  for (const std::string& file : sourceFiles(folder)) {
    std::string text;
    if (!readText(folder / file, text)) return 2;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.size() >= 10 && line.compare(line.size() - 10, 10, "// written") == 0) marked.insert({file, number});
    }
  }
  for (const Hit& h : scanTree(folder)) {
    named.insert({h.file, h.line});
    std::cout << h.file << ":" << h.line << ": " << h.what << "\n";
  }
  int wrong = 0;
  for (const auto& m : marked)
    if (!named.count(m)) {
      std::cout << m.first << ":" << m.second << ": marked but not named\n";
      ++wrong;
    }
  for (const auto& m : named)
    if (!marked.count(m)) {
      std::cout << m.first << ":" << m.second << ": named but not marked\n";
      ++wrong;
    }
  if (marked.empty()) {
    std::cout << "no line is marked\n";
    return 1;
  }
  std::cout << (wrong == 0 ? "Each marked write is named, and nothing else.\n" : "") ;
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--marked") return checkMarked(argv[2]);
  if (argc == 3) return checkTree(argv[1], argv[2]);
  std::cerr << "usage: writecheck <source root> <allow list>\n       writecheck --marked <folder>\n";
  return 2;
}
