// The build's check that every write of both programs goes through the one
// door (foundation/atomicfile.h): it reads the source tree as C++ text and
// names, with its file and line, each place that makes, replaces, removes or
// changes a file by another way:
//   fopen / freopen with a mode that writes ("w", "a", "+") or one not
//   written out; popen with "w" or a mode not written out; an std::ofstream
//   made (not a pointer or a reference to one), and std::fstream unless
//   opened to read alone; a QFile, QSaveFile or other file device opened
//   WriteOnly, ReadWrite, Append, Truncate or NewOnly, a QFile or QSaveFile
//   opened with a mode not written out, and a QTemporaryFile opened at all;
//   open / openat with a flag that writes (O_WRONLY, O_RDWR, O_CREAT,
//   O_TRUNC, O_APPEND, O_TMPFILE) or flags not written out (a variable, a
//   parameter), the system's open taken as a pointer and any call through
//   such a pointer or through SQLite's own (xGetSystemCall), and
//   posix_spawn_file_actions_addopen the same; a system call made by its
//   number (syscall) that opens, makes, removes or changes a file, or whose
//   number is not written out; sqlite3_open and sqlite3_open_v2 (a
//   database file opened to write); tmpfile; creat and the mkstemp family;
//   rename / renameat /
//   renameat2; unlink / unlinkat, remove (C's, of one argument), rmdir;
//   chmod / fchmod / fchmodat, chown / fchown / lchown / fchownat; truncate
//   / ftruncate; mkdir / mkdirat, mkdtemp, mkfifo, mknod; symlink / link and
//   their *at forms; std::filesystem's rename, copy, copy_file,
//   copy_symlink, remove, remove_all, create_directory, create_directories,
//   create_symlink, create_directory_symlink, create_hard_link, permissions
//   and resize_file; QFile's rename, copy, remove, link, resize,
//   setPermissions and moveToTrash; QDir's rename, remove, mkdir, mkpath,
//   rmdir, rmpath and removeRecursively; a QSqlDatabase given a file name
//   (setDatabaseName); a printer given a file (setOutputFileName); a
//   process's output sent to a file (QProcess::setStandardOutputFile and
//   setStandardErrorFile); an SVG drawing given a file
//   (QSvgGenerator::setFileName); an image saved (QImage, QPixmap: save
//   with a file); and a QSettings, QPdfWriter, QTextDocumentWriter,
//   QImageWriter, QLockFile or QTemporaryDir made (not one that writes into
//   a QBuffer).
// Comments, string contents and #include lines are never read as code. The
// places that must keep such a write (the door itself, test fixtures, a file
// the run made itself) are named with their reason in one allow list
// (allowed.txt beside this file), a whole file or only some forms in it.
//
//   writecheck <source root> <allow list>
//       exit 0 when no write outside the door is left; otherwise the list.
//   writecheck --marked <folder> [<allow list>]
//       the check of the check: every line of the folder's files that ends
//       with the comment "// written" must be named, and no other; with an
//       allow list, those ending with "// allowed" must be named and allowed
//       by it, and no line marked written may be.
#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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
  std::string form;  // the way of writing, as the allow list names it ("unlink", "QFile::remove")
  std::string what;
};

class FileScan {
 public:
  FileScan(std::string name, const std::string& text) : name_(std::move(name)), t_(tokenize(text)) {
    findAliases();
    findMemberScopes();
    findOpenPointers();
  }

  std::vector<Hit> hits() {
    // The system's calls that make, remove or change a file by its name or
    // descriptor, called bare or qualified (::, std::), and what they do.
    static const std::map<std::string, std::string> systemCalls = {
        {"creat", "makes a file"},         {"creat64", "makes a file"},
        {"mkstemp", "makes a file"},       {"mkstemps", "makes a file"},
        {"mkostemp", "makes a file"},      {"mkostemps", "makes a file"},
        {"mkstemp64", "makes a file"},     {"mkdtemp", "makes a folder"},
        {"mkdirat", "makes a folder"},
        {"mkfifo", "makes a FIFO"},        {"mkfifoat", "makes a FIFO"},
        {"mknod", "makes a file"},         {"mknodat", "makes a file"},
        {"unlink", "removes a file"},      {"unlinkat", "removes a file"},
        {"chmod", "changes a file's mode"}, {"fchmod", "changes a file's mode"},
        {"fchmodat", "changes a file's mode"}, {"lchmod", "changes a file's mode"},
        {"chown", "changes a file's owner"}, {"fchown", "changes a file's owner"},
        {"lchown", "changes a file's owner"}, {"fchownat", "changes a file's owner"},
        {"truncate", "cuts a file"},       {"ftruncate", "cuts a file"},
        {"truncate64", "cuts a file"},     {"ftruncate64", "cuts a file"},
        {"symlink", "makes a link"},       {"symlinkat", "makes a link"},
        {"linkat", "makes a link"},
        {"tmpfile", "makes a file"},       {"tmpfile64", "makes a file"},
        {"sqlite3_open", "opens a database file to write"},
        {"sqlite3_open16", "opens a database file to write"},
    };
    // std::filesystem's ways of making, removing and changing files.
    static const std::map<std::string, std::string> filesystemCalls = {
        {"remove_all", "removes files"},
        {"create_directory", "makes a folder"},
        {"create_directories", "makes folders"},
        {"create_symlink", "makes a link"},
        {"create_directory_symlink", "makes a link"},
        {"create_hard_link", "makes a link"},
        {"permissions", "changes a file's mode"},
        {"resize_file", "cuts a file"},
    };
    // The classes that write the file they are made with.
    static const std::map<std::string, std::string> writingClasses = {
        {"QSettings", "writes its settings file"},
        {"QPdfWriter", "writes a PDF file"},
        {"QTextDocumentWriter", "writes a document file"},
        {"QImageWriter", "writes an image file"},
        {"QLockFile", "makes and removes a lock file"},
        {"QTemporaryDir", "makes a folder and removes it with all it holds"},
    };
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].kind != Token::identifier) continue;
      const std::string& w = t_[i].text;
      if (w == "fopen" || w == "fopen64" || w == "freopen" || w == "freopen64") fopenCall(i);
      else if (w == "popen") popenCall(i);
      else if (w == "ofstream" || w == "wofstream" || w == "basic_ofstream") ofstreamUse(i);
      else if (w == "fstream" || w == "wfstream" || w == "basic_fstream") fstreamUse(i);
      else if (w == "open" || w == "open64" || w == "openat" || w == "openat2") openCall(i);
      else if (w == "rename" || w == "renameat" || w == "renameat2") renameCall(i);
      else if (w == "copy_file" || w == "copy_symlink") plainCall(i, "std::filesystem::" + w, "std::filesystem::" + w + " writes a file");
      else if (w == "copy") copyCall(i);
      else if (w == "remove") removeCall(i);
      else if (w == "link" || w == "resize" || w == "setPermissions" || w == "moveToTrash") fileCall(i);
      else if (w == "mkdir" || w == "mkpath" || w == "rmdir" || w == "rmpath") folderCall(i);
      else if (w == "removeRecursively") memberCall(i, "QDir::removeRecursively", "removes a folder and all it holds");
      else if (w == "setDatabaseName") memberCall(i, "setDatabaseName", "a database given a file name to write");
      else if (w == "setOutputFileName") memberCall(i, "setOutputFileName", "a printer given a file to write");
      else if (w == "setStandardOutputFile" || w == "setStandardErrorFile")
        memberCall(i, "QProcess::" + w, "a process's output sent to a file");
      else if (w == "setFileName") svgFileCall(i);
      else if (w == "sqlite3_open_v2") openV2Call(i);
      else if (w == "posix_spawn_file_actions_addopen") spawnOpenCall(i);
      else if (w == "syscall") syscallCall(i);
      else if (openPointers_.count(w) && is(i + 1, "(") && reach(i).empty() && calledBare(i))
        add(i, "open", "open called through a pointer, its flags unseen");
      else if (w == "save") saveCall(i);
      else if (w == "createNativeFile") qualifiedCall(i, "QTemporaryFile", "QTemporaryFile::createNativeFile makes a file");
      else if (auto c = writingClasses.find(w); c != writingClasses.end()) classUse(i, w + " " + c->second);
      else if (auto f = filesystemCalls.find(w); f != filesystemCalls.end() && filesystemCall(i))
        add(i, "std::filesystem::" + w, "std::filesystem::" + w + " " + f->second);
      else if (auto c = systemCalls.find(w); c != systemCalls.end()) plainCall(i, w, w + " " + c->second);
    }
    return std::move(hits_);
  }

 private:
  const Token* at(size_t i) const { return i < t_.size() ? &t_[i] : nullptr; }
  bool is(size_t i, const char* text) const { return i < t_.size() && t_[i].text == text && t_[i].kind == Token::punctuation; }
  bool word(size_t i, const char* text) const { return i < t_.size() && t_[i].kind == Token::identifier && t_[i].text == text; }
  void add(size_t i, const std::string& form, const std::string& what) {
    hits_.push_back({name_, t_[i].line, form, what});
  }

  // The names that stand for std::filesystem here: "filesystem" and the
  // aliases a "namespace x = std::filesystem" gives. And the file's own
  // names: a variable or lambda it declares with auto, and a function it
  // declares or defines, which a bare call of that name reaches instead of
  // the system's.
  void findAliases() {
    aliases_.insert("filesystem");
    for (size_t i = 0; i + 3 < t_.size(); ++i)
      if (word(i, "namespace") && t_[i + 1].kind == Token::identifier && is(i + 2, "="))
        for (size_t k = i + 3; k < t_.size() && !is(k, ";"); ++k)
          if (word(k, "filesystem")) aliases_.insert(t_[i + 1].text);
    // The braces: for each token, the block it stands in (its '{' and the
    // matching '}'), and whether that block is a class's body.
    std::vector<size_t> open;
    std::vector<bool> classBody;
    std::vector<std::pair<size_t, size_t>> block(t_.size(), {0, t_.size()});
    std::vector<bool> inClass(t_.size(), false);
    for (size_t i = 0; i < t_.size(); ++i) {
      if (is(i, "}") && !open.empty()) {
        for (size_t k = open.back(); k < i; ++k)
          if (block[k].first == open.back()) block[k].second = i;
        open.pop_back();
        classBody.pop_back();
      }
      block[i].first = open.empty() ? 0 : open.back();
      inClass[i] = !classBody.empty() && classBody.back();
      if (is(i, "{")) {
        open.push_back(i);
        classBody.push_back(opensClassBody(i));
      }
    }
    for (size_t i = 1; i + 1 < t_.size(); ++i) {
      if (t_[i].kind != Token::identifier || !reach(i).empty()) continue;
      size_t before = i - 1;
      while (before > 0 && (is(before, "&") || is(before, "*"))) --before;
      // A variable or lambda of its block, from its declaration on.
      if (word(before, "auto") && (is(i + 1, "=") || is(i + 1, "{") || is(i + 1, "(")))
        own_.push_back({t_[i].text, i, block[i].second});
      // A function of the file's own, not a member of a class.
      else if (is(i + 1, "(") && !inClass[i] && !calledBare(i) && declaresFunction(i + 1))
        own_.push_back({t_[i].text, 0, t_.size()});
      // A member function a class of the file declares, which its other
      // members call bare.
      else if (is(i + 1, "(") && inClass[i] && !calledBare(i) && declaresFunction(i + 1))
        classMembers_[className(block[i].first)].insert(t_[i].text);
    }
  }

  // The system's open taken as a value at i (not called): `::open` or
  // `&open` given to a name or a function, or returned. (A bare `open`
  // there is as often a variable of that name.)
  bool openTaken(size_t i) const {
    static const std::set<std::string> opens = {"open", "open64", "openat", "openat2", "creat", "creat64"};
    if (t_[i].kind != Token::identifier || !opens.count(t_[i].text) || is(i + 1, "(")) return false;
    // A name followed by a member or an element is a variable of that name
    // (`&open.back()->text`), never the function.
    if (is(i + 1, ".") || is(i + 1, "->") || is(i + 1, "[")) return false;
    const std::string r = reach(i);
    if (r != "" && r != "global") return false;
    size_t before = r == "global" ? i - 1 : i;
    const bool address = before > 0 && is(before - 1, "&");
    if (address) --before;
    if ((r != "global" && !address) || before == 0) return false;
    const Token& p = t_[before - 1];
    return (p.kind == Token::punctuation && (p.text == "=" || p.text == "(" || p.text == "," || p.text == "{" ||
                                              p.text == "?" || p.text == ":")) ||
           word(before - 1, "return");
  }

  // The names that hold the system's open as a pointer: given it where they
  // are declared or assigned (`int (*f)(const char*, int, ...) = ::open`,
  // `f = &open`), or given SQLite's own open from its table of system calls
  // (`f = ...xGetSystemCall(vfs, "open")`). A call through one of them opens
  // a file with flags the check does not see.
  void findOpenPointers() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (!is(i, "=")) continue;
      // The statement's end, and whether its value is such an open.
      bool holdsOpen = false;
      size_t end = i + 1;
      for (; end < t_.size() && !is(end, ";") && !is(end, "}"); ++end) {
        if (openTaken(end)) holdsOpen = true;
        if (word(end, "xGetSystemCall") && is(end + 1, "(")) {
          for (const auto& a : arguments(end + 1)) {
            std::string text;
            if (literalText(a, text) && (text == "open" || text == "openDirectory")) holdsOpen = true;
          }
        }
      }
      if (!holdsOpen) continue;
      // The name given it: `(*name)` in a declarator, or the name before '='.
      size_t start = i;
      while (start > 0 && !is(start - 1, ";") && !is(start - 1, "{") && !is(start - 1, "}")) --start;
      std::string name;
      for (size_t k = start; k + 2 < i; ++k)
        if (is(k, "(") && is(k + 1, "*") && t_[k + 2].kind == Token::identifier) name = t_[k + 2].text;
      if (name.empty() && i > 0 && t_[i - 1].kind == Token::identifier) name = t_[i - 1].text;
      if (!name.empty()) openPointers_.insert(name);
    }
  }

  // Whether the brace at `brace` opens a class's body: "class", "struct" or
  // "union" since the statement began.
  bool opensClassBody(size_t brace) const {
    for (size_t k = brace; k-- > 0 && !is(k, ";") && !is(k, "{") && !is(k, "}") && !is(k, ")");)
      if (word(k, "class") || word(k, "struct") || word(k, "union")) return true;
    return false;
  }

  // The name of the class whose body opens with the brace at `brace`.
  std::string className(size_t brace) const {
    for (size_t k = brace; k-- > 0 && !is(k, ";") && !is(k, "}");)
      if ((word(k, "class") || word(k, "struct") || word(k, "union")) && k + 1 < brace &&
          t_[k + 1].kind == Token::identifier)
        return t_[k + 1].text;
    return {};
  }

  // The brace that closes the one at `open`.
  size_t closing(size_t open) const {
    int depth = 0;
    for (size_t k = open; k < t_.size(); ++k) {
      if (is(k, "{")) ++depth;
      if (is(k, "}") && --depth == 0) return k;
    }
    return t_.size();
  }

  // The stretches where a class's members are reached bare: its body, and
  // the bodies of its member functions defined outside it (`C::f(...) {`).
  void findMemberScopes() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (is(i, "{") && opensClassBody(i)) {
        std::string cls = className(i);
        if (!cls.empty()) memberScopes_.push_back({i, closing(i), std::move(cls)});
      }
      if (t_[i].kind == Token::identifier && is(i + 1, "(") && i >= 2 && is(i - 1, "::") &&
          t_[i - 2].kind == Token::identifier && declaresFunction(i + 1)) {
        size_t k = i + 1;
        while (k < t_.size() && !is(k, "{") && !is(k, ";")) ++k;
        if (is(k, "{")) memberScopes_.push_back({k, closing(k), t_[i - 2].text});
      }
    }
  }

  // Whether the bare call at i reaches a member function of the class in
  // whose scope it stands.
  bool callsOwnMember(size_t i) const {
    for (const MemberScope& m : memberScopes_) {
      if (i <= m.from || i >= m.to) continue;
      const auto members = classMembers_.find(m.cls);
      if (members != classMembers_.end() && members->second.count(t_[i].text)) return true;
    }
    return false;
  }

  // Whether the bare name at i is one the file declares itself there.
  bool ownName(size_t i) const {
    for (const OwnName& o : own_)
      if (o.name == t_[i].text && o.from < i && i < o.to) return true;
    return false;
  }

  // Whether the parentheses at `open` close a function's declaration or
  // definition: a parameter list followed by ';', '{', "const", "override",
  // "noexcept" or "->".
  bool declaresFunction(size_t open) const {
    int depth = 0;
    for (size_t k = open; k < t_.size(); ++k) {
      if (is(k, "(")) ++depth;
      if (is(k, ")") && --depth == 0) {
        const size_t next = k + 1;
        return is(next, ";") || is(next, "{") || is(next, "->") || word(next, "const") || word(next, "override") ||
               word(next, "noexcept");
      }
    }
    return false;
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
      if (i >= 2 && t_[i - 2].kind == Token::identifier && !statementWord(t_[i - 2].text)) return t_[i - 2].text;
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
    if (p.kind == Token::identifier) return statementWord(p.text);
    // "&&" is the logical and, a single '&' or '*' a declarator.
    if (p.text == "&" && i >= 2 && is(i - 2, "&")) return true;
    if (p.kind == Token::punctuation) return p.text != "*" && p.text != "&" && p.text != "~" && p.text != ">";
    return true;
  }

  // The words after which an expression starts, never a type.
  static bool statementWord(const std::string& w) {
    static const std::set<std::string> statements = {"return", "co_return", "else", "do", "throw", "case", "co_await"};
    return statements.count(w) > 0;
  }

  bool anyIdentifier(std::pair<size_t, size_t> range, const std::set<std::string>& names) const {
    for (size_t k = range.first; k < range.second; ++k)
      if (t_[k].kind == Token::identifier && names.count(t_[k].text)) return true;
    return false;
  }

  // The text of an argument written out as string literals alone; false
  // when any of it is not.
  bool literalText(const std::pair<size_t, size_t>& arg, std::string& text) const {
    bool spelled = true;
    for (size_t k = arg.first; k < arg.second; ++k) {
      if (t_[k].kind == Token::literal)
        text += t_[k].text;
      else
        spelled = false;
    }
    return spelled;
  }

  void fopenCall(size_t i) {
    const std::string r = reach(i);
    if (r == "member" || !is(i + 1, "(")) return;
    const auto args = arguments(i + 1);
    if (args.size() < 2) return;
    std::string mode;
    const bool spelled = literalText(args[1], mode);
    if (!spelled || mode.empty())
      add(i, t_[i].text, t_[i].text + " with a mode not written out");
    else if (mode.find_first_of("wa+") != std::string::npos)
      add(i, t_[i].text, t_[i].text + " \"" + mode + "\" writes a file");
  }

  // popen with a mode that writes to the command ("w"), or one not written
  // out: the command's output goes where the command says, a file too.
  void popenCall(size_t i) {
    if (!libraryCall(i)) return;
    const auto args = arguments(i + 1);
    if (args.size() < 2) return;
    std::string mode;
    const bool spelled = literalText(args[1], mode);
    if (!spelled || mode.empty())
      add(i, "popen", "popen with a mode not written out");
    else if (mode.find('w') != std::string::npos)
      add(i, "popen", "popen \"" + mode + "\" runs a command that may write a file");
  }

  void fstreamUse(size_t i) {
    // To read alone only when its mode says in, and nothing that writes.
    bool in = false, writes = false;
    for (size_t k = i + 1; k < t_.size() && !is(k, ";"); ++k) {
      if (t_[k].kind != Token::identifier) continue;
      if (t_[k].text == "in") in = true;
      if (t_[k].text == "out" || t_[k].text == "app" || t_[k].text == "trunc") writes = true;
    }
    if (!in || writes) add(i, "std::" + t_[i].text, "std::" + t_[i].text + " writes a file");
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
    return t_[r].kind == Token::identifier && declaredAs(t_[r].text, types);
  }

  // What the open flags of the argument `arg` say: written out as O_ flags
  // that only read, as ones that write, or not written out (a variable, a
  // parameter, a number).
  enum class Flags { reading, writing, unknown };
  Flags openFlags(const std::pair<size_t, size_t>& arg) const {
    static const std::set<std::string> writes = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"};
    bool unknown = arg.first >= arg.second, writing = false;
    for (size_t k = arg.first; k < arg.second; ++k) {
      const Token& x = t_[k];
      if (x.kind == Token::identifier) {
        if (x.text.rfind("O_", 0) != 0) unknown = true;
        if (writes.count(x.text)) writing = true;
      } else if (x.kind != Token::punctuation) {
        unknown = true;
      }
    }
    return writing ? Flags::writing : unknown ? Flags::unknown : Flags::reading;
  }

  // Names the call at i by the open flags of its argument `flagsAt`.
  void byOpenFlags(size_t i, const std::vector<std::pair<size_t, size_t>>& args, size_t flagsAt,
                   const std::string& form) {
    const Flags flags = args.size() > flagsAt ? openFlags(args[flagsAt]) : Flags::unknown;
    if (flags == Flags::writing)
      add(i, form, form + " with a flag that writes");
    else if (flags == Flags::unknown)
      add(i, form, form + " with flags not written out");
  }

  void openCall(size_t i) {
    if (openTaken(i)) {
      add(i, t_[i].text, "the system's " + t_[i].text + " taken as a pointer: its calls open files unseen");
      return;
    }
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    const auto args = arguments(i + 1);
    if (r == "member") {
      static const std::set<std::string> writing = {"WriteOnly", "ReadWrite", "Append", "Truncate", "NewOnly"};
      static const std::set<std::string> streams = {"out", "app", "trunc"};
      static const std::set<std::string> devices = {"QBuffer", "QProcess", "QTcpSocket", "QLocalSocket",
                                                    "QUdpSocket", "QSslSocket", "QSerialPort"};
      // The words a mode written out is made of.
      static const std::set<std::string> modeWords = {
          "QIODevice", "QIODeviceBase", "QFile",     "QFileDevice", "QSaveFile",    "OpenModeFlag", "OpenMode",
          "NotOpen",   "ReadOnly",      "WriteOnly", "ReadWrite",   "Append",       "Truncate",     "Text",
          "Unbuffered", "NewOnly",      "ExistingOnly", "std", "ios", "ios_base", "in", "binary", "ate"};
      if (receiverIs(i, {"QTemporaryFile"})) {
        add(i, "QTemporaryFile::open", "QTemporaryFile::open makes a file");
        return;
      }
      for (const auto& a : args)
        if (anyIdentifier(a, writing) || anyIdentifier(a, streams)) {
          if (!receiverIs(i, devices)) add(i, "QFile::open", "a file opened for writing");
          return;
        }
      // A file opened with a mode held in a variable or a parameter.
      if (!args.empty() && receiverIs(i, {"QFile", "QSaveFile", "QFileDevice"})) {
        bool spelled = true;
        for (size_t k = args.back().first; k < args.back().second; ++k)
          if (t_[k].kind != Token::punctuation && (t_[k].kind != Token::identifier || !modeWords.count(t_[k].text)))
            spelled = false;
        if (!spelled) add(i, "QFile::open", "a file opened with a mode not written out");
      }
      return;
    }
    // The system's open: ::open, or a bare open that this file does not
    // declare itself (another class's open, Qt's or the program's own, is
    // qualified, reached as a member or declared here), with a path and
    // flags.
    const size_t flagsAt = (t_[i].text == "openat" || t_[i].text == "openat2") ? 2 : 1;
    if (r != "global" && r != "") return;
    if (r == "" && !calledBare(i)) return;
    bool anyFlag = false;
    for (const auto& a : args)
      for (size_t k = a.first; k < a.second; ++k)
        if (t_[k].kind == Token::identifier && t_[k].text.rfind("O_", 0) == 0) anyFlag = true;
    // Bare, without an O_ flag: the system's unless the file has an open
    // of its own (a function, or a member its class's members call bare).
    if (r == "" && !anyFlag && (ownName(i) || callsOwnMember(i) || args.size() <= flagsAt)) return;
    byOpenFlags(i, args, flagsAt, t_[i].text);
  }

  // std::ofstream made: a variable, a temporary, one made with new or as a
  // template's argument; not a pointer or a reference to one, which writes
  // nothing by itself.
  void ofstreamUse(size_t i) {
    size_t next = i + 1;
    if (is(next, "<")) {
      int depth = 0;
      for (; next < t_.size(); ++next) {
        if (is(next, "<")) ++depth;
        if (is(next, ">") && --depth == 0) break;
      }
      ++next;
    }
    if (is(next, "*") || is(next, "&")) return;
    add(i, "std::" + t_[i].text, "std::" + t_[i].text + " writes a file");
  }

  // setFileName on an SVG drawing: QSvgGenerator writes its file. QFile's
  // and the others' setFileName only name a file.
  void svgFileCall(size_t i) {
    if (is(i + 1, "(") && reach(i) == "member" && receiverIs(i, {"QSvgGenerator"}))
      add(i, "QSvgGenerator::setFileName", "an SVG drawing given a file to write");
  }

  // Whether the call at i is of a library's function (SQLite's, the
  // system's), not of a member: reached through a scope, or called bare
  // where this file does not declare that name itself.
  bool libraryCall(size_t i) const {
    if (!is(i + 1, "(")) return false;
    const std::string r = reach(i);
    return r != "member" && (r != "" || (calledBare(i) && !ownName(i)));
  }

  // sqlite3_open_v2 with flags that write (SQLITE_OPEN_READWRITE,
  // SQLITE_OPEN_CREATE) or not written out.
  void openV2Call(size_t i) {
    if (!libraryCall(i)) return;
    const auto args = arguments(i + 1);
    bool reading = args.size() > 2;
    for (size_t k = reading ? args[2].first : 0; reading && k < args[2].second; ++k) {
      const Token& x = t_[k];
      if ((x.kind == Token::identifier && (x.text.rfind("SQLITE_OPEN_", 0) != 0 || x.text == "SQLITE_OPEN_READWRITE" ||
                                           x.text == "SQLITE_OPEN_CREATE")) ||
          (x.kind != Token::identifier && x.kind != Token::punctuation))
        reading = false;
    }
    if (!reading) add(i, "sqlite3_open_v2", "sqlite3_open_v2 opens a database file to write");
  }

  // posix_spawn_file_actions_addopen: the spawned process opens a file
  // with these flags.
  void spawnOpenCall(size_t i) {
    if (!is(i + 1, "(") || reach(i) == "member") return;
    byOpenFlags(i, arguments(i + 1), 3, "posix_spawn_file_actions_addopen");
  }

  // syscall(SYS_..., ...): a system call by its number, named when it
  // opens, makes, removes or changes a file, or when the number is not
  // written out.
  void syscallCall(size_t i) {
    if (!libraryCall(i)) return;
    static const std::set<std::string> files = {
        "SYS_open",     "SYS_openat",    "SYS_openat2",   "SYS_creat",   "SYS_rename",   "SYS_renameat",
        "SYS_renameat2", "SYS_unlink",   "SYS_unlinkat",  "SYS_rmdir",   "SYS_mkdir",    "SYS_mkdirat",
        "SYS_mknod",    "SYS_mknodat",   "SYS_link",      "SYS_linkat",  "SYS_symlink",  "SYS_symlinkat",
        "SYS_chmod",    "SYS_fchmod",    "SYS_fchmodat",  "SYS_fchmodat2", "SYS_chown",  "SYS_fchown",
        "SYS_lchown",   "SYS_fchownat",  "SYS_truncate",  "SYS_ftruncate", "SYS_open_by_handle_at"};
    const auto args = arguments(i + 1);
    if (args.empty()) return;
    const auto& number = args[0];
    const bool named = number.second == number.first + 1 && t_[number.first].kind == Token::identifier &&
                       t_[number.first].text.rfind("SYS_", 0) == 0;
    if (!named)
      add(i, "syscall", "a system call by a number not written out");
    else if (files.count(t_[number.first].text))
      add(i, "syscall", "the system call " + t_[number.first].text + " made by its number");
  }

  // A call of the system's function: ::f, std::f, or a bare f that this
  // file does not declare itself.
  void plainCall(size_t i, const std::string& form, const std::string& what) {
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    if (r == "" ? (!calledBare(i) || ownName(i))
                : (r != "global" && r != "std" && !aliases_.count(r)))
      return;
    add(i, form, what);
  }

  // std::filesystem's function at i: reached through "filesystem" or an
  // alias of it, and called.
  bool filesystemCall(size_t i) const { return is(i + 1, "(") && aliases_.count(reach(i)) > 0; }

  // Whether the call at i, reached as `r`, is QFile's: static (QFile::f)
  // or on a QFile, a QSaveFile or a QTemporaryFile of this file.
  bool onFile(size_t i, const std::string& r) const {
    static const std::set<std::string> files = {"QFile", "QSaveFile", "QTemporaryFile"};
    return r == "QFile" || (r == "member" && receiverIs(i, files));
  }

  // remove: C's remove(path) (one argument; std::remove of three is the
  // algorithm), std::filesystem's, and QFile's and QDir's.
  void removeCall(size_t i) {
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    if (aliases_.count(r)) {
      add(i, "std::filesystem::remove", "std::filesystem::remove removes a file");
    } else if (onFile(i, r)) {
      add(i, "QFile::remove", "QFile::remove removes a file");
    } else if (r == "member" && receiverIs(i, {"QDir"})) {
      add(i, "QDir::remove", "QDir::remove removes a file");
    } else if ((r == "global" || r == "std" || (r.empty() && calledBare(i) && !ownName(i))) &&
               arguments(i + 1).size() == 1) {
      add(i, "remove", "remove removes a file");
    }
  }

  // QFile's link, resize, setPermissions and moveToTrash, static or on a
  // QFile; a bare or :: link is the system's.
  void fileCall(size_t i) {
    if (!is(i + 1, "(")) return;
    const std::string& w = t_[i].text;
    const std::string r = reach(i);
    static const std::map<std::string, std::string> does = {{"link", "makes a link"},
                                                            {"resize", "cuts or lengthens a file"},
                                                            {"setPermissions", "changes a file's mode"},
                                                            {"moveToTrash", "removes a file"}};
    if (onFile(i, r))
      add(i, "QFile::" + w, "QFile::" + w + " " + does.at(w));
    else if (w == "link")
      plainCall(i, "link", "link makes a link");
  }

  // QDir's mkdir, mkpath, rmdir and rmpath, on a QDir; a bare or :: mkdir
  // and rmdir are the system's.
  void folderCall(size_t i) {
    if (!is(i + 1, "(")) return;
    const std::string& w = t_[i].text;
    const std::string r = reach(i);
    if (r == "member") {
      if (receiverIs(i, {"QDir"}))
        add(i, "QDir::" + w, "QDir::" + w + (w[0] == 'm' ? " makes a folder" : " removes a folder"));
    } else if (w == "mkdir" || w == "rmdir") {
      plainCall(i, w, w + (w == "mkdir" ? " makes a folder" : " removes a folder"));
    }
  }

  // A call of a member function that only the classes that write files have.
  void memberCall(size_t i, const std::string& form, const std::string& what) {
    if (is(i + 1, "(") && reach(i) == "member") add(i, form, what);
  }

  // A call of a class's static function.
  void qualifiedCall(size_t i, const std::string& owner, const std::string& what) {
    if (is(i + 1, "(") && reach(i) == owner) add(i, owner + "::" + t_[i].text, what);
  }

  // save(file, ...) on an image (QImage, QPixmap, QPicture, QBitmap, or
  // what a function returns): a save given nothing (QPainter's) writes no
  // file, nor one into a QBuffer.
  void saveCall(size_t i) {
    if (!is(i + 1, "(") || reach(i) != "member") return;
    const auto args = arguments(i + 1);
    if (args.empty()) return;
    for (size_t k = args[0].first; k < args[0].second; ++k)
      if (t_[k].kind == Token::identifier && declaredAs(t_[k].text, {"QBuffer", "QByteArray"})) return;
    add(i, "QImage::save", "an image saved to a file");
  }

  // A use of a class at i that makes one: a variable of it, a temporary, or
  // one made with new; not a pointer, a reference or its name alone, nor
  // one made to write into a QBuffer.
  void classUse(size_t i, const std::string& what) {
    if (reach(i) == "member" || i + 1 >= t_.size()) return;
    if (i > 0 && (word(i - 1, "class") || word(i - 1, "struct") || word(i - 1, "friend"))) return;
    const Token& next = t_[i + 1];
    if (next.kind != Token::identifier && !is(i + 1, "(") && !is(i + 1, "{")) return;
    const size_t open = next.kind == Token::identifier ? i + 2 : i + 1;
    const auto args = is(open, "(") || is(open, "{") ? arguments(open) : decltype(arguments(open)){};
    if (!args.empty())
      for (size_t k = args[0].first; k < args[0].second; ++k)
        if (t_[k].kind == Token::identifier && declaredAs(t_[k].text, {"QBuffer"})) return;
    add(i, t_[i].text, what);
  }

  // Whether `name` is declared in this file with one of `types`.
  bool declaredAs(const std::string& name, const std::set<std::string>& types) const {
    for (size_t k = 0; k + 1 < t_.size(); ++k) {
      if (t_[k].kind != Token::identifier || !types.count(t_[k].text)) continue;
      size_t d = k + 1;
      while (d < t_.size() && (is(d, "*") || is(d, "&"))) ++d;
      if (d < t_.size() && t_[d].kind == Token::identifier && t_[d].text == name) return true;
    }
    return false;
  }

  void renameCall(size_t i) {
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    static const std::set<std::string> files = {"QFile", "QSaveFile", "QTemporaryFile", "QDir", "QFileInfo"};
    if (r == "member") {
      if (receiverIs(i, files)) add(i, "QFile::rename", "a file renamed");
      return;
    }
    if (r == "" ? calledBare(i) : (r == "global" || r == "std" || aliases_.count(r) || files.count(r)))
      add(i, t_[i].text, t_[i].text + " renames a file");
  }

  void copyCall(size_t i) {
    if (!is(i + 1, "(")) return;
    const std::string r = reach(i);
    static const std::set<std::string> files = {"QFile", "QSaveFile", "QTemporaryFile"};
    if (r == "member") {
      if (receiverIs(i, files)) add(i, "QFile::copy", "a file copied");
      return;
    }
    if (aliases_.count(r) || files.count(r)) add(i, aliases_.count(r) ? "std::filesystem::copy" : "QFile::copy", "a file copied");
  }

  std::string name_;
  std::vector<Token> t_;
  std::set<std::string> aliases_;
  struct OwnName {
    std::string name;
    size_t from, to;  // the tokens it names in
  };
  std::vector<OwnName> own_;
  std::set<std::string> openPointers_;
  struct MemberScope {
    size_t from, to;  // its braces
    std::string cls;
  };
  std::vector<MemberScope> memberScopes_;
  std::map<std::string, std::set<std::string>> classMembers_;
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
      all.push_back({file, 0, "", "cannot be read"});
      continue;
    }
    for (Hit& h : FileScan(file, text).hits()) all.push_back(std::move(h));
  }
  return all;
}

struct Allowance {
  std::string pattern;
  std::set<std::string> forms;  // empty: every form
  std::string reason;
  int line;
  bool used = false;

  bool allows(const Hit& h) const {
    return fnmatch(pattern.c_str(), h.file.c_str(), 0) == 0 && (forms.empty() || forms.count(h.form) > 0);
  }
};

// The allow list: one pattern a line (fnmatch, '*' matching '/' too, from
// the source root); then, in brackets, the forms it allows there, separated
// by commas ("[unlink,mkstemp]", as the check names them), when it allows
// only those; and after blanks the reason. '#' starts a comment line.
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
    Allowance a{line.substr(start, end - start), {}, line.substr(reason), number};
    if (a.reason[0] == '[') {
      const size_t close = a.reason.find(']');
      const size_t after = close == std::string::npos ? std::string::npos : a.reason.find_first_not_of(" \t", close + 1);
      std::istringstream forms(close == std::string::npos ? std::string() : a.reason.substr(1, close - 1));
      for (std::string form; std::getline(forms, form, ',');) {
        const size_t b = form.find_first_not_of(' '), e = form.find_last_not_of(' ');
        if (b != std::string::npos) a.forms.insert(form.substr(b, e - b + 1));
      }
      if (a.forms.empty() || after == std::string::npos) {
        std::cerr << path.string() << ":" << number
                  << ": an allowance of forms needs the forms, in brackets, and then its reason\n";
        ok = false;
        continue;
      }
      a.reason = a.reason.substr(after);
    }
    out.push_back(std::move(a));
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
      if (a.allows(h)) isAllowed = a.used = true;
    if (isAllowed) continue;
    std::cout << h.file << ":" << h.line << ": " << h.what << " outside the door (foundation/atomicfile.h) ["
              << h.form << "]\n";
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

// The check of the check: the lines named are exactly those marked, and
// with an allow list, those it allows exactly those marked allowed.
int checkMarked(const fs::path& folder, const fs::path& allowPath) {
  std::vector<Allowance> allowed;
  if (!allowPath.empty() && !readAllowances(allowPath, allowed)) return 2;
  std::set<std::pair<std::string, int>> marked, markedAllowed, named, namedAllowed;
  const auto endsWith = [](const std::string& line, const std::string& end) {
    return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
  };
  for (const std::string& file : sourceFiles(folder)) {
    std::string text;
    if (!readText(folder / file, text)) return 2;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (endsWith(line, "// written")) marked.insert({file, number});
      if (!allowPath.empty() && endsWith(line, "// allowed")) markedAllowed.insert({file, number});
    }
  }
  for (const Hit& h : scanTree(folder)) {
    bool isAllowed = false;
    for (const Allowance& a : allowed) isAllowed = isAllowed || a.allows(h);
    (isAllowed ? namedAllowed : named).insert({h.file, h.line});
    std::cout << h.file << ":" << h.line << ": " << h.what << " [" << h.form << "]" << (isAllowed ? " allowed" : "")
              << "\n";
  }
  int wrong = 0;
  const auto compare = [&](const std::set<std::pair<std::string, int>>& expected,
                           const std::set<std::pair<std::string, int>>& found, const char* mark) {
    for (const auto& m : expected)
      if (!found.count(m)) {
        std::cout << m.first << ":" << m.second << ": marked " << mark << " but not named so\n";
        ++wrong;
      }
    for (const auto& m : found)
      if (!expected.count(m)) {
        std::cout << m.first << ":" << m.second << ": named " << mark << " but not marked so\n";
        ++wrong;
      }
  };
  compare(marked, named, "written");
  compare(markedAllowed, namedAllowed, "allowed");
  if (marked.empty() || (!allowPath.empty() && markedAllowed.empty())) {
    std::cout << "no line is marked\n";
    return 1;
  }
  std::cout << (wrong == 0 ? "Each marked write is named, and nothing else.\n" : "");
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--marked")
    return checkMarked(argv[2], argc == 4 ? fs::path(argv[3]) : fs::path());
  if (argc == 3) return checkTree(argv[1], argv[2]);
  std::cerr << "usage: writecheck <source root> <allow list>\n       writecheck --marked <folder> [<allow list>]\n";
  return 2;
}
