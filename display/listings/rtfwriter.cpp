#include <string>

#include "display/listings/rtfdocument.h"

namespace rtf {

namespace {

void appendText(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // nextUtf8 returns the code point at i and moves i past it; the loop ends only because i
    // advances.
    const char32_t cp = nextUtf8(text, i);
    switch (cp) {
      case '\\': out += "\\\\"; continue;
      case '{': out += "\\{"; continue;
      case '}': out += "\\}"; continue;
      case '\t': out += "\\tab "; continue;
      case '\n': out += "\\line "; continue;
      default: break;
    }
    // Control characters other than tab and newline are dropped, not escaped.
    if (cp < 0x20) continue;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    // A negative result means the code point has no Windows-1252 byte; a byte is written as \' and
    // two lowercase hex digits.
    const int byte = encodeWindows1252(cp);
    if (byte >= 0) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\'";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
      continue;
    }
    // Beyond Windows-1252: a signed 16-bit \u, a surrogate pair above the BMP,
    // each followed by "?" for readers that know no \u.
    const auto unit = [&out](unsigned u) {
      out += "\\u" + std::to_string(u > 32767 ? static_cast<int>(u) - 65536 : static_cast<int>(u)) + "?";
    };
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(cp);
    }
  }
}

}  // namespace

std::string write(const Document& doc) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff" + std::to_string(doc.defaultFont) + "\\uc1\n";
  out += "{\\fonttbl";
  for (const auto& [number, font] : doc.fonts) {
    // A font with no family gets \fnil, so each entry still has a family keyword.
    out += "{\\f" + std::to_string(number) + "\\" + (font.family.empty() ? "fnil" : font.family) + " ";
    appendText(out, font.name);
    out += ";}";
  }
  out += "}\n{\\colortbl";
  for (const Colour& c : doc.colours) {
    // An automatic colour writes only its ";", an empty entry that still takes its index.
    if (!c.automatic) {
      out += "\\red" + std::to_string(c.rgb.red) + "\\green" + std::to_string(c.rgb.green) + "\\blue" +
             std::to_string(c.rgb.blue);
    }
    out += ";";
  }
  out += "}\n";
  for (const Paragraph& p : doc.paragraphs) {
    out += "\\pard";
    for (const int tab : p.tabStops) out += "\\tx" + std::to_string(tab);
    out += " ";
    for (const Run& run : p.runs) {
      const CharFormat& f = run.format;
      out += "{";
      // A negative font writes no \f, so the run keeps the \deff font from the header.
      if (f.font >= 0) out += "\\f" + std::to_string(f.font);
      // \cf is an index into the colour table above, counting its automatic entries.
      out += "\\fs" + std::to_string(f.halfPoints) + "\\cf" + std::to_string(f.colour);
      if (f.bold) out += "\\b";
      if (f.italic) out += "\\i";
      if (f.underline) out += "\\ul";
      if (f.strike) out += "\\strike";
      out += " ";
      appendText(out, run.text);
      out += "}";
    }
    out += "\\par\n";
  }
  out += "}\n";
  return out;
}

}  // namespace rtf
