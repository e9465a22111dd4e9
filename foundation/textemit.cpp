/*
 * Writes the markup of each structural step of a report in one of five formats (two RTF, HTML and
 * two plain text) into a caller's fixed buffer. The fixed steps look their text up in a five-entry
 * Pieces array indexed by the format value. Table starts, fonts and the RTF colour and font tables
 * build a std::string first. Every step ends in emit, which empties the buffer for a format value
 * outside 0 to 4. Escaping is shared through escapeOf and forEachEscapedPiece by escaped (face
 * names) and appendEscapedText (a TMemFTxt), and the two replace functions swap a table already
 * written in a TMemFTxt for a newly built one.
 */
#include "foundation/textemit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The bound follows the enum's values; a sixth format needs this bound and every Pieces array
// widened together.
bool isKnown(TextFormat format) {
  const auto value = static_cast<int32_t>(format);
  return value >= 0 && value <= 4;
}

bool isRtf(TextFormat format) {
  return format == TextFormat::rtfTabs || format == TextFormat::rtfTable;
}

// Empties the buffer, then copies the text cut to size - 1 bytes.
void copyOut(char* buffer, int size, std::string_view text) {
  // A null buffer or a size of 0 or less is left untouched. A size of 1 gets only the terminator,
  // and a size of 4 with "\par " keeps "\pa" plus the terminator.
  if (!buffer || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  if (n > 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The step's text for a known format, or an empty buffer and false.
bool emit(char* buffer, int size, TextFormat format, std::string_view text) {
  if (!isKnown(format)) {
    copyOut(buffer, size, {});
    return false;
  }
  copyOut(buffer, size, text);
  return true;
}

// The text of one step in each of the five formats, in format order.
using Pieces = const char* const[5];

bool emitPieces(char* buffer, int size, TextFormat format, Pieces& pieces) {
  // The array is indexed only after isKnown holds, so an unknown value never reads past it.
  return emit(buffer, size, format, isKnown(format) ? pieces[static_cast<int>(format)] : "");
}

int verticalDpi(const TextMeasure& measure) {
  const int dpi = measure.dpiY();
  // A zero or negative resolution falls back to 96 dots per inch, here and in horizontalDpi.
  return dpi > 0 ? dpi : 96;
}

int horizontalDpi(const TextMeasure& measure) {
  const int dpi = measure.dpiX();
  return dpi > 0 ? dpi : 96;
}

// Truncation toward zero, held inside the int range.
int truncateToInt(float x) {
  // 2147483520 is the largest float below 2^31, so every value that passes both tests converts
  // without overflow; a NaN fails the first test and gives the int maximum.
  if (!(x < 2147483520.0f)) return std::numeric_limits<int>::max();
  if (!(x > -2147483520.0f)) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

// "\'80" to "\'ff": the RTF escapes of the bytes above 0x7F, which stand
// for their characters in the code page the document declares (1252).
struct HexEscapes {
  char text[128][4];
};

// Built at compile time: entry i is the escape of byte 0x80 + i, so 0xE9 sits at index 0x69 and
// reads \'e9. The four characters have no terminator, which is why escapeOf builds its view with
// an explicit length of 4.
constexpr HexEscapes makeHexEscapes() {
  constexpr char kHex[] = "0123456789abcdef";
  HexEscapes escapes{};
  for (int i = 0; i < 128; ++i) {
    const int byte = 0x80 + i;
    escapes.text[i][0] = '\\';
    escapes.text[i][1] = '\'';
    escapes.text[i][2] = kHex[byte >> 4];
    escapes.text[i][3] = kHex[byte & 15];
  }
  return escapes;
}

constexpr HexEscapes kHexEscapes = makeHexEscapes();

// The escape of one byte of text in the format; an empty view when the byte
// stands as it is. HTML: &amp; &lt; &gt; &quot; (the other bytes are
// Windows-1252, which the document declares); RTF: a backslash before \ {
// and }, and \'hh for every byte above 0x7F; plain text: none.
std::string_view escapeOf(TextFormat format, char c) {
  if (format == TextFormat::html) {
    switch (c) {
      case '&': return "&amp;";
      case '<': return "&lt;";
      case '>': return "&gt;";
      case '"': return "&quot;";
      default: return {};
    }
  }
  if (isRtf(format)) {
    switch (c) {
      case '\\': return "\\\\";
      case '{': return "\\{";
      case '}': return "\\}";
      default: break;
    }
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 to 0xFF map to indices 0 to 127.
    if (byte >= 0x80) return {kHexEscapes.text[byte - 0x80], 4};
    return {};
  }
  return {};
}

// Hands the text escaped for the format to `piece`, in pieces: each run of
// bytes that need no escape as it stands (a text without any in one piece),
// each escape by itself. False as soon as a piece is refused.
template <typename Piece>
bool forEachEscapedPiece(TextFormat format, std::string_view text, Piece piece) {
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view escape = escapeOf(format, text[i]);
    if (escape.empty()) continue;
    // The run before an escape is handed over first. With HTML text "a<b", "a" and then "&lt;" are
    // handed over, run moves to 2, and "b" follows at the end.
    if ((i > run && !piece(text.substr(run, i - run))) || !piece(escape)) return false;
    run = i + 1;
  }
  // A text that ends in an escaped byte leaves run equal to its size, so no empty piece is handed
  // over.
  return run == text.size() || piece(text.substr(run));
}

std::string escaped(TextFormat format, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachEscapedPiece(format, text, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

const char* familyWord(int pitchAndFamily) {
  // Only the high nibble counts, so 0x22 gives "fswiss".
  switch (pitchAndFamily & 0xF0) {
    case 0x10: return "froman";
    case 0x20: return "fswiss";
    case 0x30: return "fmodern";
    case 0x40: return "fscript";
    case 0x50: return "fdecor";
    default: return "fnil";
  }
}

std::string colorTable(const Rgb* colours, int n) {
  std::string out = "{\\colortbl";
  // A null array gives the empty table "{\colortbl}" and a newline. Entry i is colour number i,
  // the number emitFontStart writes after \cf.
  for (int i = 0; colours && i < n; ++i) {
    out += "\\red" + std::to_string(colours[i].red) + "\\green" + std::to_string(colours[i].green) +
           "\\blue" + std::to_string(colours[i].blue) + ";";
  }
  return out + "}\n";
}

std::string fontTable(const LogFont* fonts, int n) {
  std::string out = "{\\fonttbl";
  for (int i = 0; fonts && i < n; ++i) {
    const LogFont& font = fonts[i];
    // Font i becomes \f i, matching the fontNumber given to emitFontStart. The face name is read
    // up to its first NUL or the whole array, so a name that fills the field is still read within
    // it.
    out += "{\\f" + std::to_string(i) + "\\" + familyWord(font.pitchAndFamily) + " " +
           escaped(TextFormat::rtfTabs, {font.faceName, strnlen(font.faceName, sizeof font.faceName)}) +
           ";}";
  }
  return out + "}\n";
}

bool isBold(const LogFont& font) { return font.weight > 400; }

}  // namespace

bool emitDocumentStart(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1024\n",
                          "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1024\n",
                          "<HTML><HEAD><META CHARSET=\"windows-1252\"></HEAD><BODY>\n", "", ""};
  return emitPieces(buffer, size, format, pieces);
}

bool emitDocumentEnd(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"\\par }\n", "\\par }\n", "\n</BODY></HTML>\n", "", ""};
  return emitPieces(buffer, size, format, pieces);
}

bool emitLineBreak(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"\\par ", "\\par ", "<BR>\n", "\r\n", "\n"};
  return emitPieces(buffer, size, format, pieces);
}

bool emitBoldStart(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"\\b ", "\\b ", "<B>", "", ""};
  return emitPieces(buffer, size, format, pieces);
}

bool emitBoldEnd(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"\\b0 ", "\\b0 ", "</B>", "", ""};
  return emitPieces(buffer, size, format, pieces);
}

bool emitTableStart(char* buffer, int size, TextFormat format, int columnCount,
                    const int* columnWidths, const LogFont& font, const TextMeasure& measure) {
  if (!isRtf(format)) {
    static Pieces pieces = {"", "", "<P><TABLE BORDER = 1>\n", "", ""};
    return emitPieces(buffer, size, format, pieces);
  }
  // The fallback width is the height's absolute value capped at the int maximum. It is used only
  // when widthOfW does not succeed.
  int charWidth = static_cast<int>(std::min<int64_t>(std::llabs(font.height), std::numeric_limits<int>::max()));
  int measured = 0;
  if (measure.widthOfW(font, measured)) charWidth = measured;
  // RTF positions are in twips, 1440 per inch. A character 8 dots wide at 96 dpi is 120 twips, so
  // widths {10, 5, 7} give \tx1200\tx1800 for rtfTabs (no stop after the last column) and
  // \cellx1200\cellx1800\cellx2640 for rtfTable, the sums being cumulative.
  const float twipsPerChar =
      static_cast<float>(charWidth) * 1440.0f / static_cast<float>(horizontalDpi(measure));
  // Null widths mean no columns, so only the header is written.
  const int columns = columnWidths ? columnCount : 0;
  std::string out;
  int sum = 0;
  if (format == TextFormat::rtfTabs) {
    out = "\n\\pard";
    for (int i = 0; i < columns - 1; ++i) {
      sum += columnWidths[i];
      out += "\\tx" + std::to_string(truncateToInt(static_cast<float>(sum) * twipsPerChar));
    }
  } else {
    // Each table defines its own row: without \trowd a word processor
    // adds these cells to those of the table before.
    out = "\n\\par \\trowd";
    for (int i = 0; i < columns; ++i) {
      sum += columnWidths[i];
      out += "\\cellx" + std::to_string(truncateToInt(static_cast<float>(sum) * twipsPerChar));
    }
  }
  return emit(buffer, size, format, out);
}

bool emitTableEnd(char* buffer, int size, TextFormat format) {
  // rtfTable ends with \pard, which leaves the table paragraph settings that \intbl opened in each
  // row.
  static Pieces pieces = {"\n", "\\pard\n", "</TABLE></P>\n", "", ""};
  return emitPieces(buffer, size, format, pieces);
}

bool emitRowStart(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"\n\\par ", "\n\\intbl\n", "<TR>\n", "\r\n", "\n"};
  return emitPieces(buffer, size, format, pieces);
}

bool emitRowEnd(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"", "\\row\n", "</TR>", "", ""};
  return emitPieces(buffer, size, format, pieces);
}

bool emitCellStart(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"", "", "<TD>", "", ""};
  return emitPieces(buffer, size, format, pieces);
}

bool emitCellEnd(char* buffer, int size, TextFormat format) {
  static Pieces pieces = {"\\tab ", "\\cell\n", "</TD>", "\t", "\t"};
  return emitPieces(buffer, size, format, pieces);
}

bool emitColorTable(char* buffer, int size, const Rgb* colours, int n, TextFormat format) {
  // For the known non-RTF formats, an empty buffer and true.
  return emit(buffer, size, format, isRtf(format) ? colorTable(colours, n) : "");
}

bool emitFontTable(char* buffer, int size, const LogFont* fonts, int n, TextFormat format) {
  return emit(buffer, size, format, isRtf(format) ? fontTable(fonts, n) : "");
}

bool emitFontStart(char* buffer, int size, TextFormat format, const LogFont& font, int fontNumber,
                   const Rgb& colour, int colourNumber, const TextMeasure& measure) {
  std::string out;
  // A height of -16 at 96 dpi gives -12 points, written as \fs24 in RTF (half-points) and "12pt"
  // in HTML. The sizes are widened to int64_t before negating, so no int value overflows.
  const int points = mulDiv(font.height, 72, verticalDpi(measure));
  if (isRtf(format)) {
    out = "{\\f" + std::to_string(fontNumber) + "\\fs" + std::to_string(-2 * int64_t{points}) + "\\cf" +
          std::to_string(colourNumber);
    // Italic, underline and strike-out count only when their field is exactly 1.
    if (isBold(font)) out += "\\b";
    if (font.italic == 1) out += "\\i";
    if (font.underline == 1) out += "\\ul";
    if (font.strikeOut == 1) out += "\\strike";
    out += "\n";
  } else if (format == TextFormat::html) {
    char hex[8];
    // Six hex digits and the terminator fit the eight bytes.
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", colour.red, colour.green, colour.blue);
    out = "<SPAN STYLE=\"Font-Size: " + std::to_string(-int64_t{points}) + "pt\"><FONT  FACE=\"" +
          escaped(format, {font.faceName, strnlen(font.faceName, sizeof font.faceName)}) +
          "\" COLOR = \"#" + hex + "\">\n";
    if (isBold(font)) out += "<B>";
    if (font.italic == 1) out += "<I>";
    if (font.underline == 1) out += "<U>";
    if (font.strikeOut == 1) out += "<S>";
  }
  return emit(buffer, size, format, out);
}

bool emitFontEnd(char* buffer, int size, TextFormat format, const LogFont& font) {
  std::string out;
  if (isRtf(format)) {
    out = "}\n";
  } else if (format == TextFormat::html) {
    // The closing tags come in the reverse order of emitFontStart's opening ones and are chosen
    // from the font's fields, so the same font must be passed to both for the tags to nest.
    if (font.strikeOut == 1) out += "</S>";
    if (font.underline == 1) out += "</U>";
    if (font.italic == 1) out += "</I>";
    if (isBold(font)) out += "</B>";
    out += "</FONT></SPAN>\n";
  }
  return emit(buffer, size, format, out);
}

void rtfFontFamily(char* buffer, int size, int pitchAndFamily) {
  // No format check is made here: any pitch-and-family value gives a word, and nothing signals
  // truncation.
  copyOut(buffer, size, familyWord(pitchAndFamily));
}

int appendEscapedText(TMemFTxt& out, TextFormat format, const char* text) {
  // A null text is a failure with nothing appended. After a refused piece, the pieces already
  // appended stay in the text.
  if (!text) return 1;
  const bool appended = forEachEscapedPiece(format, text, [&out](std::string_view piece) {
    return out.AppendBytes(piece.data(), static_cast<unsigned>(piece.size())) == 0;
  });
  return appended ? 0 : 1;
}

bool replaceRtfColorTable(const Rgb* colours, int n, TMemFTxt* text) {
  // The first "}" after the header closes the table, since colorTable writes no inner braces. The
  // erase count includes that brace.
  if (!colours || n <= 0 || !text || text->GetLength() <= 2) return false;
  unsigned start = 0, end = 0;
  if (!text->Find(0, "{\\colortbl", start) || !text->Find(start, "}", end)) return false;
  if (!text->Erase(start, end - start + 1)) return false;
  return text->Insert(start, colorTable(colours, n).c_str());
}

bool replaceRtfFontTable(const LogFont* fonts, int n, TMemFTxt* text) {
  if (!fonts || n <= 0 || !text || text->GetLength() <= 2) return false;
  unsigned start = 0;
  if (!text->Find(0, "{\\fonttbl", start)) return false;
  // Walk the group to its closing brace; escaped characters (\{, \}, \\) are
  // text, not braces.
  text->Seek(static_cast<int>(start + 1), 0);
  int depth = 1;
  char c = 0;
  while (text->Read(&c, 1) == 1) {
    if (c == '\\') {
      if (text->Read(&c, 1) != 1) break;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      // After the '}' is read, the read position is one past it, so end - start spans the whole
      // group with both braces.
      const unsigned end = text->GetReadPosition();  // just after the closing brace
      if (!text->Erase(start, end - start)) return false;
      return text->Insert(start, fontTable(fonts, n).c_str());
    }
  }
  // Reaching the end of the text before the depth falls to 0 returns false before any erase.
  return false;
}
