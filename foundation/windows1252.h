// The program's one conversion between Windows-1252 bytes (the ANSI code page
// of names, places, comments and messages) and Unicode.
//
// Byte by byte and never failing: every byte 0x01-0xFF has exactly one code
// point, the five bytes that Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) included, which stand for the control characters of the same
// number as Windows' own conversion does. Back to bytes, a character that
// Windows-1252 cannot hold becomes '?'. Every byte read in and written back
// out is the same byte.
#pragma once

#include <string>
#include <string_view>

namespace windows1252 {

// The Unicode code point of one byte.
char32_t toUnicode(unsigned char byte);
// The byte of a code point; '?' when Windows-1252 has none for it.
char fromUnicode(char32_t codePoint);
// One of the five bytes Windows-1252 leaves unassigned: kept through the
// conversions, but no letter a text may hold.
inline bool isUnassigned(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}
// A control character a text of Windows-1252 can hold: U+0001 to U+001F
// (tab and line ends included) and the controls of the five unassigned
// bytes (U+0081, U+008D, U+008F, U+0090, U+009D). None is a letter: they
// would end a line of text, spoil a file name, or stand for nothing.
inline bool isTextControl(char32_t codePoint) {
  return (codePoint >= 0x01 && codePoint <= 0x1F) || (codePoint < 0x100 && isUnassigned(static_cast<unsigned char>(codePoint)));
}

// Whole texts, to and from UTF-16 and UTF-8. Malformed UTF-16 or UTF-8 input
// gives '?' for each bad unit.
std::u16string toUtf16(std::string_view bytes);
std::string fromUtf16(std::u16string_view text);
std::string toUtf8(std::string_view bytes);
std::string fromUtf8(std::string_view text);

// Whether a text read in pieces is UTF-8 rather than Windows-1252: valid
// UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF, no character
// cut at the end) holding at least one byte above 0x7F. A plain ASCII text
// is both and counts as Windows-1252. A byte-order mark is a character like
// any other here: the caller passes over it.
class Utf8Scan {
 public:
  void feed(std::string_view bytes);
  bool isUtf8() const { return valid_ && pending_ == 0 && nonAscii_; }

 private:
  int pending_ = 0;                   // continuation bytes still due
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
  bool valid_ = true;
  bool nonAscii_ = false;
};
// The same for a whole text, after a byte-order mark, which is passed over.
bool isUtf8Text(std::string_view text);
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Whether a text begins with the UTF-8 byte-order mark, and the text
// without it.
inline bool beginsWithUtf8Mark(std::string_view text) {
  return text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
}
inline std::string_view withoutUtf8Mark(std::string_view text) {
  return beginsWithUtf8Mark(text) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

// A line of a text file as the readers of lines take it (the text import,
// the tools program's texts): a line that is valid UTF-8 (isUtf8Text, its
// line end taken off before) is UTF-8 text, any other line Windows-1252
// bytes, whatever the other lines of the file are; a byte-order mark at its
// start is passed over in a UTF-8 line. A writer of Windows-1252
// lines that one of them would pass for UTF-8 ("\xC3\xA9lise") puts
// kWindows1252Mark after the line's last separator, as a field of its own
// that its readers pass over: a letter no UTF-8 text holds, so that the line
// reads as it was written.
inline constexpr std::string_view kWindows1252Mark = "\xFF";  // y with diaeresis
// A Windows-1252 line (its end not included) as every writer of lines gives
// it: when its bytes would pass for UTF-8 (isUtf8Text), kWindows1252Mark
// after its last separator, that separator put after the line first when
// it does not end with one; any other line as it stands.
std::string markedLine(std::string line, std::string_view separator = {});
struct LineText {
  std::string text;        // the line as Windows-1252 bytes
  bool utf8 = false;       // it was read as UTF-8
  std::u32string outside;  // the characters of a UTF-8 line that Windows-1252 has no byte for ('?' in text)
};
LineText readLineText(std::string_view line);
// Such characters named for a message: "U+03A3 U+03C9".
std::string characterNumbers(const std::u32string& characters);
// Their refusal: "the character U+03A3 cannot be stored: the program keeps
// its texts in Windows-1252 (Western European letters)" ("the characters"
// for more than one).
std::string unstorableCharactersText(const std::u32string& characters);

// A path (the file system's bytes: UTF-8 names) as Windows-1252 text, for a
// message that shows it.
inline std::string fromPath(std::string_view path) { return fromUtf8(path); }

}  // namespace windows1252
