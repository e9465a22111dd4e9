// What the build's source checks share (cmake/argcheck, cmake/reasoncheck):
// a source file read as C++ text, with comments, #include lines and the
// contents of string and character literals blanked, so that only code is
// named; the source files of some folders (tests left out, as no part of the
// programs); and the check of a check, on a fixture whose lines that must
// be named end with the comment "// named".
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sourcecheck {

namespace fs = std::filesystem;

inline std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with comments, #include lines and the contents of string and
// character literals blanked (line breaks kept, so that offsets give the
// same lines). Any other directive (a macro) is read as code.
inline std::string codeOf(const std::string& text) {
  std::string code = text;
  const size_t n = text.size();
  size_t i = 0;
  bool lineStart = true;
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (code[k] != '\n') code[k] = ' ';
  };
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (lineStart && c == '#') {
      size_t word = i + 1;
      while (word < n && (text[word] == ' ' || text[word] == '\t')) ++word;
      if (text.compare(word, 7, "include") == 0) {
        const size_t end = text.find('\n', i);
        blank(i, end == std::string::npos ? n : end);
        i = end == std::string::npos ? n : end;
        continue;
      }
    }
    if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const size_t end = text.find('\n', i);
      blank(i, end == std::string::npos ? n : end);
      i = end == std::string::npos ? n : end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      blank(i, stop);
      i = stop;
    } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
               (i == 0 || !identifierChar(text[i - 1]) || text[i - 1] == 'u' || text[i - 1] == 'U' ||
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

// The line (from 1) of an offset of a text.
inline int lineOf(const std::string& code, size_t at) {
  return 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The .cpp and .h files under the folders of `root`, tests left out, in order.
inline std::vector<fs::path> sourcesUnder(const fs::path& root, const std::vector<std::string>& folders) {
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

// Line `line` (from 1) of a text, its leading blanks left out.
inline std::string lineText(const std::string& text, int line) {
  std::istringstream in(text);
  std::string l;
  for (int k = 0; k < line && std::getline(in, l); ++k) {
  }
  const size_t first = l.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : l.substr(first);
}

// A place a check names: its line and why.
struct Found {
  int line;
  std::string why;
};
// What a check names in a file: its text and its path from the root.
using Namer = std::function<std::vector<Found>(const std::string& text, const std::string& relative)>;

// Names every place of the folders' files: 0 when none, else 1 after the
// list and `rule`, the rule those places break.
inline int checkTree(const fs::path& root, const std::vector<std::string>& folders, const Namer& named,
                     const std::string& rule, const std::string& kept) {
  int count = 0;
  for (const fs::path& file : sourcesUnder(root, folders)) {
    const std::string text = readWhole(file);
    const std::string relative = fs::relative(file, root).generic_string();
    for (const Found& f : named(text, relative)) {
      std::cout << relative << ":" << f.line << ": " << f.why << ": " << lineText(text, f.line) << "\n";
      ++count;
    }
  }
  std::cout << (count ? rule : kept) << "\n";
  return count ? 1 : 0;
}

// The check of the check: every line of the folder's files that ends with
// "// named" is named, and no other.
inline int checkMarked(const fs::path& folder, const std::vector<std::string>& folders, const Namer& named) {
  std::set<std::pair<std::string, int>> marked, found;
  for (const fs::path& file : sourcesUnder(folder, folders)) {
    const std::string text = readWhole(file);
    const std::string name = fs::relative(file, folder).generic_string();
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      if (line.size() >= 8 && line.compare(line.size() - 8, 8, "// named") == 0) marked.insert({name, number});
    }
    for (const Found& f : named(text, name)) found.insert({name, f.line});
  }
  int wrong = 0;
  for (const auto& m : marked)
    if (!found.count(m)) {
      std::cout << m.first << ":" << m.second << ": marked named but not named\n";
      ++wrong;
    }
  for (const auto& m : found)
    if (!marked.count(m)) {
      std::cout << m.first << ":" << m.second << ": named but not marked so\n";
      ++wrong;
    }
  if (marked.empty()) {
    std::cout << "no line is marked\n";
    return 1;
  }
  if (wrong == 0) std::cout << "Each marked line is named, and nothing else.\n";
  return wrong == 0 ? 0 : 1;
}

}  // namespace sourcecheck
