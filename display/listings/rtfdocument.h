// The rich text that the text windows show, read from and written to RTF
// without any GUI library.
//
// The reader takes what the listing writers and the interpretation text
// converter emit, and what the writer below emits: groups, the font and
// colour tables, \f \fs \cf \b \i \ul \strike (and their 0 forms, \ulnone,
// \plain), \par \pard \tab \txN \line, table rows (\intbl, \cellxN as tab
// stops, \cell as a tab, \row as the end of a paragraph), the escaped
// characters \\ \{ \}, \'hh in Windows-1252 and \uN with \ucN. Unknown
// control words are skipped, as are groups marked {\* ...} and the groups
// that hold no text (style sheet, information, pictures, headers...).
//
// Input is untrusted: the reader bounds the group depth, the length of a
// control word and its number, the table indexes and the tab stops, and
// answers a hostile or cut text with an error, never a crash.
//
// Texts in the model are UTF-8; Windows-1252 bytes are decoded with the
// foundation's code-page conversion.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/textstyle.h"

namespace rtf {

struct CharFormat {
  int font = -1;         // number in the font table; -1: the document's default font
  int halfPoints = 24;   // size in half points
  int colour = 0;        // index in the colour table (\cf, 0 the first entry); a missing index: automatic
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct Run {
  CharFormat format;
  std::string text;  // UTF-8; '\t' a tab, '\n' a line break inside the paragraph
};

struct Paragraph {
  std::vector<int> tabStops;  // twips from the left edge, in the order given
  std::vector<Run> runs;
  std::string text() const;
};

struct Font {
  std::string name;    // UTF-8
  std::string family;  // RTF family word without the backslash: "fmodern", "fswiss"...; empty: none
};

struct Colour {
  bool automatic = true;  // the entry without components: the window's text colour
  Rgb rgb;
};

struct Document {
  int defaultFont = 0;
  std::map<int, Font> fonts;   // by number
  std::vector<Colour> colours;  // by index
  std::vector<Paragraph> paragraphs;

  // The paragraphs' texts joined by "\n".
  std::string plainText() const;
  // The font of a run (its own, else the default), null when the table has none.
  const Font* fontOf(const CharFormat& format) const;
  // The colour of a run: the table's entry of its index, the first one (0)
  // included, as the listings put their normal text colour there; null when
  // that entry is automatic (";" alone) or the table has none.
  const Colour* colourOf(const CharFormat& format) const;
};

// Bounds of the reader.
inline constexpr int kMaxGroupDepth = 100;
inline constexpr int kMaxControlWordLength = 32;
inline constexpr int kMaxNumberDigits = 10;
inline constexpr int kMaxFontNumber = 32767;
inline constexpr int kMaxColours = 1024;
inline constexpr int kMaxTabStops = 256;
inline constexpr int kMaxTwips = 31680 * 100;  // a hundred 22-inch pages across
inline constexpr int kMaxHalfPoints = 3276;

// Reads an RTF text into doc (replaced whole). False, with a reason and the
// byte offset where reading stopped in error, when the text is not RTF, is cut
// short or passes a bound; doc then holds what was read up to that point.
bool read(std::string_view bytes, Document& doc, std::string* error = nullptr);

// Writes the document as RTF of the subset the reader takes: ASCII, with
// \'hh for the other characters of Windows-1252 and \uN? (after \uc1) beyond.
std::string write(const Document& doc);

// The code point of a Windows-1252 byte (the program's one converter: the
// five bytes the code page leaves undefined stand for the control characters
// of the same number), and the byte of a code point (-1 when Windows-1252 has
// none).
char32_t decodeWindows1252(unsigned char byte);
int encodeWindows1252(char32_t codePoint);

// UTF-8 helpers: appends a code point; decodes the next code point of text
// from offset i (advanced), U+FFFD for a malformed sequence.
void appendUtf8(std::string& out, char32_t codePoint);
char32_t nextUtf8(std::string_view text, size_t& i);

}  // namespace rtf
