/*
 * Converts between Windows-1252 bytes and Unicode, and judges whether a line is UTF-8. A table of
 * 256 code points, built once through iconv on first use, backs toUnicode and fromUnicode. The
 * whole-text converters go through those two one character at a time, giving '?' for malformed
 * input or a character with no byte. Utf8Scan checks UTF-8 validity piece by piece, keeping its
 * state across feed calls. judgeLine strips a leading byte-order mark and scans the rest, and
 * readLineText, utf8LinesText and markedLine choose from that verdict whether a line is converted,
 * kept, or marked.
 */
#include "foundation/windows1252.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace windows1252 {
namespace {

// The 256 code points, read once from the C library's own Windows-1252 table;
// a byte it refuses (the five unassigned ones) stands for itself.
struct Table {
  // Bytes below 0x80 keep their own value without asking iconv. If iconv_open fails, every byte
  // maps to itself.
  Table() {
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    for (unsigned b = 0; b < 256; ++b) {
      codePoint[b] = static_cast<char32_t>(b);
      if (b < 0x80 || cd == reinterpret_cast<iconv_t>(-1)) continue;
      char in[1] = {static_cast<char>(b)};
      unsigned char out[8] = {};
      char* src = in;
      char* dst = reinterpret_cast<char*>(out);
      size_t inLeft = 1;
      size_t outLeft = sizeof out;
      // Resets the conversion state, so one byte's conversion cannot carry into the next.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // outLeft == 4 means exactly one UTF-32 unit was written. In any other case the byte keeps
      // its own value. The four output bytes are joined little-endian.
      if (iconv(cd, &src, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) && outLeft == 4)
        codePoint[b] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  std::array<char32_t, 256> codePoint{};
};

// A function-local static, so the table is built on the first call only, and its initialisation is
// thread-safe.
const Table& table() {
  static const Table t;
  return t;
}

// The next code point of UTF-8 text, advancing i; 0xFFFFFFFF for a malformed sequence.
char32_t nextUtf8(std::string_view text, size_t& i) {
  // i moves past the lead byte first. On a bad continuation byte, i stays on that byte, so the
  // next call reads it as a lead of its own.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  // Leads F0–F4 take 3 continuation bytes, E0 and up take 2, and C2–DF take 1. Any other lead,
  // such as 80–C1, gives -1; leads F5 and up land in the 2 case and are refused on the next line.
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (extra < 0 || lead >= 0xF5) return 0xFFFFFFFF;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. For
  // example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  char32_t cp = lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFFFFFF;
    cp = cp << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

// Writes one to three bytes depending on the code point's size; for example, 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t toUnicode(unsigned char byte) { return table().codePoint[byte]; }

char fromUnicode(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<char>(codePoint);
  const Table& t = table();
  // Above 0x9F every byte is its own code point; the 32 bytes from 0x80 hold the rest.
  if (codePoint >= 0xA0 && codePoint <= 0xFF) return static_cast<char>(codePoint);
  // A linear search of the 32 bytes 0x80–0x9F, whose code points come from the table.
  for (unsigned b = 0x80; b < 0xA0; ++b)
    if (t.codePoint[b] == codePoint) return static_cast<char>(b);
  return '?';
}

std::u16string toUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char c : bytes) out += static_cast<char16_t>(toUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A valid surrogate pair is consumed as one unit and gives a single '?'. A lone surrogate also
    // gives '?'.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ++i;
    out += u >= 0xD800 && u < 0xE000 ? '?' : fromUnicode(u);  // no character above U+FFFF has a byte
  }
  return out;
}

std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) appendUtf8(out, toUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string fromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = nextUtf8(text, i);
    out += cp == 0xFFFFFFFF ? '?' : fromUnicode(cp);
  }
  return out;
}

void Utf8Scan::feed(std::string_view bytes) {
  for (const char c : bytes) {
    // Once the scan is invalid it stays invalid, and the rest of the input is ignored.
    if (!valid_) return;
    const unsigned char b = static_cast<unsigned char>(c);
    if (pending_ > 0) {
      // Each continuation byte must fall in [low_, high_]. After the first one, the range returns
      // to 80–BF. pending_ carries over between calls, so a character split across two feeds is
      // accepted.
      if (b < low_ || b > high_) {
        valid_ = false;
        return;
      }
      --pending_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    nonAscii_ = true;
    if (b >= 0xC2 && b <= 0xDF) {
      pending_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      pending_ = 2;
      // For example, E0 80 80 is refused at its second byte, which is below A0.
      if (b == 0xE0) low_ = 0xA0;   // no overlong form
      if (b == 0xED) high_ = 0x9F;  // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
      pending_ = 3;
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;  // nothing above U+10FFFF
    } else {
      // This covers leads 80–C1 and F5–FF.
      valid_ = false;
    }
  }
}

LineBytes judgeLine(std::string_view line) {
  LineBytes read;
  // The mark is removed before scanning, so a marked line is judged by what follows it.
  read.text = beginsWithUtf8Mark(line) ? line.substr(kUtf8ByteOrderMark.size()) : line;
  Utf8Scan scan;
  scan.feed(read.text);
  read.utf8 = scan.isValid();
  read.ascii = scan.isAscii();
  return read;
}

LineText readLineText(std::string_view line) {
  const LineBytes judged = judgeLine(line);
  LineText read;
  read.utf8 = judged.utf8;
  // Invalid UTF-8 keeps its bytes as Windows-1252. ASCII reads the same either way, so it is
  // copied without conversion.
  if (!read.utf8 || judged.ascii) {
    read.text.assign(judged.text);
    return read;
  }
  read.text.reserve(judged.text.size());
  for (size_t i = 0; i < judged.text.size();) {
    const char32_t cp = nextUtf8(judged.text, i);
    const char byte = fromUnicode(cp);
    // A '?' that did not come from '?' itself names an unstorable character. Each such character
    // is recorded once, in the order first seen.
    if (byte == '?' && cp != U'?' && read.outside.find(cp) == std::u32string::npos) read.outside += cp;
    read.text += byte;
  }
  return read;
}

std::string utf8LinesText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) end = text.size();
    const LineBytes line = judgeLine(text.substr(0, end));
    out += line.utf8 ? std::string(line.text) : toUtf8(line.text);
    size_t next = end;
    // CR LF counts as one line end, and CR alone or LF alone as one too. For example, "a\r\nb"
    // yields the line "a", the end "\r\n", then "b".
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    out.append(text.substr(end, next - end));
    text.remove_prefix(next);
  }
  return out;
}

std::string markedLine(std::string line, std::string_view separator) {
  const LineBytes read = judgeLine(line);
  // A shorter text means the line began with the mark's bytes. Converting the whole line to UTF-8
  // turns them into letters whose bytes no longer begin with the mark.
  if (read.text.size() != line.size()) return toUtf8(line);
  // Invalid UTF-8 or plain ASCII already reads back as it was written.
  if (!read.utf8 || read.ascii) return line;
  if (!line.ends_with(separator)) line += separator;
  // The mark's byte is one Utf8Scan refuses as a lead, so the marked line is no longer valid UTF-8
  // and is read as Windows-1252.
  return line += kWindows1252Mark;
}

std::string characterNumbers(const std::u32string& characters) {
  std::string out;
  for (const char32_t c : characters) {
    char number[16];
    // %04X pads to at least four hex digits: 0x41 gives "U+0041", and 0x1F600 gives "U+1F600".
    // Every character after the first is preceded by a space.
    std::snprintf(number, sizeof number, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += number;
  }
  return out;
}

std::string unstorableCharactersText(const std::u32string& characters) {
  // The singular form is used only for exactly one character.
  return (characters.size() == 1 ? "the character " : "the characters ") + characterNumbers(characters) +
         " cannot be stored: the program keeps its texts in Windows-1252 (Western European letters)";
}

}  // namespace windows1252
