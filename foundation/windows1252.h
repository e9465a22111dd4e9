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

// Whether bytes read in pieces are valid UTF-8 (no overlong form, no
// surrogate, nothing above U+10FFFF, no character cut at the end), and
// whether they are plain ASCII. A byte-order mark is a character like any
// other here: the caller passes over it.
class Utf8Scan {
 public:
  void feed(std::string_view bytes);
  bool isValid() const { return valid_ && pending_ == 0; }
  bool isAscii() const { return !nonAscii_; }

 private:
  int pending_ = 0;                   // continuation bytes still due
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
  bool valid_ = true;
  bool nonAscii_ = false;
};
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Whether a text begins with the bytes of the UTF-8 byte-order mark.
inline bool beginsWithUtf8Mark(std::string_view text) {
  return text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
}

// The one verdict on the text of a line of a file (its line end taken off),
// which every reader of lines asks (the text import, the tools program's
// texts and Rebuild, the scripts, the interpretation texts): a UTF-8
// byte-order mark at its start is passed over, whatever follows (each file of
// several joined into one leaves its own at the start of a line); what
// follows is UTF-8 text when it is valid UTF-8 (plain ASCII is: both read
// it alike), any other line Windows-1252 bytes, whatever the other lines of
// the file are. A whole text read at once (a map, a script) is judged the
// same way line by line.
struct LineBytes {
  std::string_view text;  // the line after its mark
  bool utf8 = false;      // valid UTF-8
  bool ascii = false;     // plain ASCII (and so UTF-8 too)
};
LineBytes judgeLine(std::string_view line);

// A line as the readers of lines take it (judgeLine): UTF-8 text becomes the
// Windows-1252 bytes of its letters, any other line stays as its bytes;
// the mark at its start is no part of it. A UTF-8 line's character that
// Windows-1252 has no byte for (U+FEFF, the mark itself, wherever else it
// stands, among them) is named in `outside` and stands as '?' in the text,
// for the reader to refuse.
struct LineText {
  std::string text;        // the line as Windows-1252 bytes
  bool utf8 = false;       // it was read as UTF-8 (plain ASCII included)
  std::u32string outside;  // the characters of a UTF-8 line that Windows-1252 has no byte for ('?' in text)
};
LineText readLineText(std::string_view line);
// A whole text of lines (ended by LF, CR LF or CR alone) as UTF-8, each line
// read by judgeLine: a UTF-8 line as it stands, a Windows-1252 one converted,
// the mark at the start of each passed over; the line ends kept.
std::string utf8LinesText(std::string_view text);

// A writer of Windows-1252 lines writes each so that its reader gives it
// back (readLineText): a line whose bytes would pass for UTF-8 text
// ("\xC3\xA9lise") takes kWindows1252Mark after its last separator, as a
// field of its own that its readers pass over (that separator put after the
// line first when it does not end with one): a letter no UTF-8 text holds,
// so that the line reads as it was written. A line that begins with the
// bytes of the mark ("\xEF\xBB\xBF" as Windows-1252 letters), which the
// reader would pass over, is written as UTF-8 text, which reads back as its
// letters. Any other line as it stands.
inline constexpr std::string_view kWindows1252Mark = "\xFF";  // y with diaeresis
std::string markedLine(std::string line, std::string_view separator = {});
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
