// The texts, other than Windows-1252 bytes, in which another program may
// have written a file of chart lines that the export then appends to: UTF-16
// either way round, with or without its byte-order mark, and UTF-8 with its
// mark; and a Windows-1252 text written in each.
#pragma once

#include <string>
#include <vector>

#include "foundation/windows1252.h"

// UTF-16 text as bytes, little or big end first, with or without its mark.
inline std::string utf16Bytes(std::u16string units, bool bigEndian, bool mark = false) {
  if (mark) units.insert(units.begin(), char16_t{0xFEFF});
  std::string bytes;
  for (const char16_t u : units) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

struct OtherText {
  const char* what;
  bool utf16, bigEndian;
  std::string mark;

  // The text's bytes in this encoding, the mark left out.
  std::string bytesOf(const std::string& ansi) const {
    if (!utf16) return windows1252::toUtf8(ansi);
    return utf16Bytes(windows1252::toUtf16(ansi), bigEndian);
  }
};

inline const std::vector<OtherText>& otherTexts() {
  static const std::vector<OtherText> texts = {{"UTF-16LE with its mark", true, false, "\xFF\xFE"},
                                               {"UTF-16LE without a mark", true, false, ""},
                                               {"UTF-16BE with its mark", true, true, "\xFE\xFF"},
                                               {"UTF-16BE without a mark", true, true, ""},
                                               {"UTF-8 with its mark", false, false, "\xEF\xBB\xBF"}};
  return texts;
}
