// The texts every reader of lines is tried with (the text import, the tools
// program's transfers and Rebuild, the scripts): a UTF-8 byte-order mark at
// the start of the first line and of a later one (files joined into one),
// followed by plain ASCII, by Windows-1252 bytes and by UTF-8; and the
// character U+FEFF at the start, inside and at the end of a field of a UTF-8
// line, which no reader stores.
#pragma once

#include <string>
#include <vector>

namespace linemarks {

inline const std::string kMark = "\xEF\xBB\xBF";

// What follows the mark: a name as the line holds it, and as the program
// keeps it (Windows-1252).
struct Name {
  const char* what;
  std::string inLine;
  std::string kept;
};
inline std::vector<Name> namesAfterAMark() {
  return {{"ASCII", "Ordino", "Ordino"},
          {"Windows-1252 bytes", "Sant Juli\xE0", "Sant Juli\xE0"},
          {"UTF-8", "Sant Juli\xC3\xA0", "Sant Juli\xE0"}};
}

// A file of lines whose last one is `line`, with the mark before it: as the
// first line of the file, or after a line of its own (another file's, joined
// before it). `before` is the line the second kind starts with.
struct MarkedFile {
  const char* what;
  std::string text;
};
inline std::vector<MarkedFile> markedFiles(const std::string& before, const std::string& line,
                                           const std::string& end = "\r\n") {
  return {{"the mark before the first line", kMark + line + end},
          {"the mark before a later line", before + end + kMark + line + end},
          {"the mark before a later line, after a marked first", kMark + before + end + kMark + line + end}};
}

// A field's text with U+FEFF (its UTF-8 bytes) at its start, inside it and at
// its end. Each of them is refused with these words.
// A field of one character has no inside.
inline std::vector<MarkedFile> withFeff(const std::string& field) {
  std::vector<MarkedFile> placed = {{"U+FEFF at the start of the field", kMark + field},
                                    {"U+FEFF at the end of the field", field + kMark}};
  const size_t half = field.size() / 2;
  if (half > 0) placed.push_back({"U+FEFF inside the field", field.substr(0, half) + kMark + field.substr(half)});
  return placed;
}
inline constexpr const char* kFeffRefused = "character U+FEFF cannot be stored";

}  // namespace linemarks
