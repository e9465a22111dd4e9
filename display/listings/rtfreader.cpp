/*
 * Converts between Windows-1252, code points and UTF-8, and implements the Document queries and
 * the RTF reader. Reader::run walks the bytes once: '{' pushes a copy of the enclosing GroupState
 * and '}' pops it, so formatting set inside a group is undone when it closes. Control sequences
 * and plain bytes are routed by the group's destination to the text, the font table, the colour
 * table or nowhere. Text code points collect in runs of the current paragraph, which \par, \row or
 * a backslash-newline moves into the document. Bounds either stop the reader with a reason or set
 * overflow_; run turns both into a message with the byte offset.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "display/listings/rtfdocument.h"
#include "foundation/windows1252.h"

namespace rtf {

// ------------------------------------------------------------------ encodings

char32_t decodeWindows1252(unsigned char byte) { return windows1252::toUnicode(byte); }

int encodeWindows1252(char32_t codePoint) {
  const char byte = windows1252::fromUnicode(codePoint);
  // A '?' answer for any code point other than '?' itself is taken to mean the code page has no
  // byte for it.
  return byte == '?' && codePoint != U'?' ? -1 : static_cast<unsigned char>(byte);
}

void appendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF are written as U+FFFD, so the output is always valid
  // UTF-8.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes, e.g. U+00E9: 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t nextUtf8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  // The caller must ensure i < text.size(); only the continuation bytes are checked against the
  // end.
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, least = 0x10000;
  } else {
    // A stray continuation byte or a lead of 0xF8 and above costs one byte and gives U+FFFD.
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // A bad continuation byte is not consumed, so the next call starts decoding from it.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  // Overlong forms are rejected, e.g. C0 80 decodes to 0, which is below 0x80.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

// ------------------------------------------------------------------ model

std::string Paragraph::text() const {
  std::string out;
  for (const Run& run : runs) out += run.text;
  return out;
}

std::string Document::plainText() const {
  std::string out;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) out += '\n';
    out += paragraphs[i].text();
  }
  return out;
}

const Font* Document::fontOf(const CharFormat& format) const {
  auto it = fonts.find(format.font >= 0 ? format.font : defaultFont);
  // A font number missing from the table falls back to the default font's entry.
  if (it == fonts.end()) it = fonts.find(defaultFont);
  return it == fonts.end() ? nullptr : &it->second;
}

const Colour* Document::colourOf(const CharFormat& format) const {
  // A negative index or one past the table gives null, the same as an automatic entry.
  if (format.colour < 0 || format.colour >= static_cast<int>(colours.size())) return nullptr;
  const Colour& c = colours[static_cast<size_t>(format.colour)];
  return c.automatic ? nullptr : &c;
}

// ------------------------------------------------------------------ reader

namespace {

// Tab stops kept by all the paragraphs of a document together.
constexpr size_t kMaxStoredTabStops = 4'000'000;

enum class Destination { text, fontTable, colourTable, skip };

// Copied whole into each new group, so a change inside the group is lost when it closes.
struct GroupState {
  Destination destination = Destination::text;
  CharFormat chr;
  std::vector<int> tabStops;
  int unicodeSkip = 1;  // \ucN
};

// Groups whose content is not text.
// The character a symbol control word stands for; 0 for any other word.
char32_t symbolOf(std::string_view word) {
  static constexpr std::pair<std::string_view, char32_t> kSymbols[] = {
      {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},   {"lquote", 0x2018},
      {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};
  for (const auto& [symbolWord, character] : kSymbols)
    if (word == symbolWord) return character;
  return 0;
}

bool isSkippedDestination(std::string_view word) {
  static const char* const kWords[] = {
      "stylesheet", "info",     "pict",       "header",     "headerl",   "headerr",  "headerf",
      "footer",     "footerl",  "footerr",    "footerf",    "footnote",  "object",   "listtable",
      "listoverridetable",      "revtbl",     "rsidtbl",    "generator", "xmlnstbl", "themedata",
      "colorschememapping",     "latentstyles", "datastore", "fldinst",  "filetbl",  "private",
      "author",     "operator", "title",      "subject",    "keywords",  "comment",  "doccomm",
      "annotation", "atnid",    "atnauthor",  "bkmkstart",  "bkmkend",   "pntext",   "pntxta",
      "pntxtb",     "nonshppict", "shppict",  "blipuid",    "template",  "userprops", "mmathPr"};
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

class Reader {
 public:
  Reader(std::string_view in, Document& doc) : in_(in), doc_(doc) {}

  bool run(std::string* error) {
    doc_ = Document{};
    // The document is reset first, so even a text rejected here leaves doc empty.
    if (in_.substr(0, 5) != "{\\rtf") return fail("not an RTF text", error);
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        if (static_cast<int>(stack_.size()) >= kMaxGroupDepth) return fail("groups nested too deep", error);
        stack_.push_back(stack_.empty() ? GroupState{} : stack_.back());
        // Marks that the next control word may name a destination.
        groupStart_ = true;
        skipping_ = 0;
        continue;
      }
      if (c == '}') {
        ++pos_;
        if (stack_.empty()) return fail("a closing brace without its group", error);
        skipping_ = 0;
        if (stack_.size() == 1) {
          finish();
          // Anything after the outermost closing brace is ignored.
          return true;  // the document's group is closed: the rest is not read
        }
        closeGroup();
        continue;
      }
      if (stack_.empty()) return fail("text outside the document's group", error);
      if (c == '\\') {
        if (!controlSequence()) return fail(reason_, error);
        if (overflow_) return fail("too many colours or tab stops", error);
        groupStart_ = false;
        continue;
      }
      ++pos_;
      groupStart_ = false;
      // Raw line breaks and zero bytes are layout in RTF, not content.
      if (c == '\r' || c == '\n' || c == '\0') continue;
      character(static_cast<unsigned char>(c), /*fromEscape=*/false);
      if (overflow_) return fail("too many colours or tab stops", error);
    }
    finish();
    // The last paragraph is kept even when the closing brace is missing, so doc holds what was
    // read.
    return fail("the text ends inside a group", error);
  }

 private:
  GroupState& state() { return stack_.back(); }

  bool fail(const char* reason, std::string* error) {
    // The offset is the position reached, already past the byte that failed, e.g. past the '{'
    // that went too deep.
    if (error) *error = std::string(reason) + " at byte " + std::to_string(pos_);
    return false;
  }
  bool stop(const char* reason) {
    reason_ = reason;
    return false;
  }

  void closeGroup() {
    const Destination closing = stack_.back().destination;
    stack_.pop_back();
    // An entry still being collected when its group closes is stored without needing its ';'.
    if (closing == Destination::fontTable && !fontName_.empty()) finishFont();
    // The open font number is dropped once back outside the font table.
    if (!stack_.empty() && stack_.back().destination != Destination::fontTable) fontNumber_ = -1;
  }

  void finish() {
    // A trailing paragraph without runs is dropped.
    if (!paragraph_.runs.empty()) endParagraph();
  }

  // --- text

  void character(unsigned char byte, bool fromEscape) {
    if (skipping_ > 0) {
      --skipping_;
      return;
    }
    switch (state().destination) {
      case Destination::text:
        addCodePoint(byte < 0x80 ? byte : decodeWindows1252(byte));
        break;
      case Destination::fontTable:
        // Only an unescaped ';' ends an entry, so \'3b stays in the name.
        if (byte == ';' && !fromEscape) {
          finishFont();
        } else if (fontNumber_ >= 0 && fontName_.size() < 256) {
          appendUtf8(fontName_, byte < 0x80 ? byte : decodeWindows1252(byte));
        }
        break;
      case Destination::colourTable:
        if (byte == ';' && !fromEscape) {
          if (static_cast<int>(doc_.colours.size()) >= kMaxColours) {
            overflow_ = true;
            return;
          }
          // An entry with no colour words stays automatic.
          doc_.colours.push_back(colour_);
          colour_ = Colour{};
        }
        break;
      case Destination::skip:
        break;
    }
  }

  void addCodePoint(char32_t cp) {
    if (state().destination != Destination::text) return;
    // Control characters other than the tab and the line break have no
    // place in the text: the writer could not give them back.
    if (cp < 0x20 && cp != '\t' && cp != '\n') return;
    std::vector<Run>& runs = paragraph_.runs;
    // A new run starts only when the format changes, so bold "ab" then plain "c" gives two runs.
    if (runs.empty() || !(runs.back().format == state().chr)) runs.push_back(Run{state().chr, {}});
    appendUtf8(runs.back().text, cp);
  }

  void endParagraph() {
    // Every paragraph keeps its own tab stops: a short text repeating \par
    // after many \tx must not make the model grow without bound.
    storedTabStops_ += state().tabStops.size();
    // The sum covers all paragraphs, e.g. 256 stops each let 15625 paragraphs through and stop the
    // 15626th.
    if (storedTabStops_ > kMaxStoredTabStops) {
      overflow_ = true;
      return;
    }
    paragraph_.tabStops = state().tabStops;
    doc_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = Paragraph{};
  }

  void finishFont() {
    if (fontNumber_ >= 0) {
      // The entry is created or overwritten; a family from an earlier entry of the same number
      // survives when none is given now.
      Font& font = doc_.fonts[fontNumber_];
      font.name = fontName_;
      if (!fontFamily_.empty()) font.family = fontFamily_;
    }
    fontName_.clear();
    fontFamily_.clear();
    fontNumber_ = -1;
  }

  // --- control words and symbols

  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool controlSequence() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) return stop("the text ends after a backslash");
    const char c = in_[pos_];
    if (!isLetter(c)) return controlSymbol(c);
    const size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) {
      // Words are capped at 32 letters; a 33rd letter stops the reader.
      if (pos_ - start >= static_cast<size_t>(kMaxControlWordLength)) return stop("control word too long");
      ++pos_;
    }
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasNumber = false;
    int64_t number = 0;
    bool negative = false;
    // A '-' counts only when a digit follows it.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    const size_t digits = pos_;
    while (pos_ < in_.size() && isDigit(in_[pos_])) {
      // At most 10 digits are read into 64 bits, which cannot overflow before the int32 range
      // check.
      if (pos_ - digits >= static_cast<size_t>(kMaxNumberDigits)) return stop("number too long");
      number = number * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (pos_ > digits) {
      hasNumber = true;
      if (negative) number = -number;
      if (number > INT32_MAX || number < INT32_MIN) return stop("number out of range");
    }
    // One blank is the word's delimiter and is consumed, not kept as text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    return controlWord(word, hasNumber, static_cast<int>(number));
  }

  bool controlSymbol(char c) {
    ++pos_;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        // Escaped with fromEscape true, so they never end a table entry.
        character(static_cast<unsigned char>(c), true);
        return true;
      case '\'': {
        if (pos_ + 2 > in_.size()) return stop("a cut \\' escape");
        const int hi = hexValue(in_[pos_]), lo = hexValue(in_[pos_ + 1]);
        if (hi < 0 || lo < 0) return stop("a \\' escape without two hexadecimal digits");
        pos_ += 2;
        // e.g. \'e9 gives 14*16+9 = 233, decoded through Windows-1252 in the text.
        character(static_cast<unsigned char>(hi * 16 + lo), true);
        return true;
      }
      case '*':
        // \* counts only right after '{'; elsewhere it is ignored.
        if (groupStart_) ignorableNext_ = true;
        return true;
      case '~':
        charOrSkip(0xA0);
        return true;
      case '_':
        charOrSkip(0x2011);
        return true;
      case '-':
        // An optional hyphen is dropped, though it still uses up a fallback character.
        if (skipping_ > 0) --skipping_;
        return true;
      case '\r':
      case '\n':
        if (state().destination == Destination::text) endParagraph();
        return true;
      default:
        if (skipping_ > 0) --skipping_;
        return true;
    }
  }

  void charOrSkip(char32_t cp) {
    if (skipping_ > 0) {
      --skipping_;
      return;
    }
    addCodePoint(cp);
  }

  bool controlWord(std::string_view w, bool hasNumber, int n) {
    // run clears groupStart_ after the \* symbol, so ignorableNext_ carries the group start on to
    // the word that follows it.
    const bool atGroupStart = groupStart_ || ignorableNext_;
    const bool ignorable = ignorableNext_;
    ignorableNext_ = false;
    GroupState& s = state();

    if (skipping_ > 0 && w != "u") {  // a control word stands for one skipped character
      --skipping_;
      return true;
    }
    if (s.destination == Destination::skip) return true;

    // Destinations.
    if (atGroupStart) {
      // The font and colour tables are read even when marked with \*.
      if (w == "fonttbl") {
        s.destination = Destination::fontTable;
        fontNumber_ = -1;
        return true;
      }
      if (w == "colortbl") {
        s.destination = Destination::colourTable;
        colour_ = Colour{};
        return true;
      }
      if (ignorable || isSkippedDestination(w)) {
        s.destination = Destination::skip;
        return true;
      }
    }

    if (s.destination == Destination::fontTable) {
      if (w == "f") {
        if (!hasNumber || n < 0 || n > kMaxFontNumber) return stop("font number out of range");
        if (!fontName_.empty()) finishFont();
        fontNumber_ = n;
        fontFamily_.clear();
      } else if (w == "fnil" || w == "froman" || w == "fswiss" || w == "fmodern" || w == "fscript" ||
                 w == "fdecor" || w == "ftech" || w == "fbidi") {
        fontFamily_ = std::string(w);
      }
      return true;
    }
    if (s.destination == Destination::colourTable) {
      // Colour components are clamped to 0..255, and a missing number counts as 0.
      const int value = std::clamp(hasNumber ? n : 0, 0, 255);
      if (w == "red") colour_.automatic = false, colour_.rgb.red = static_cast<uint8_t>(value);
      if (w == "green") colour_.automatic = false, colour_.rgb.green = static_cast<uint8_t>(value);
      if (w == "blue") colour_.automatic = false, colour_.rgb.blue = static_cast<uint8_t>(value);
      return true;
    }

    // Text properties.
    const bool on = !hasNumber || n != 0;
    if (w == "par") {
      endParagraph();
    } else if (w == "pard") {
      // \pard and \trowd clear only the current group's stops.
      s.tabStops.clear();
    } else if (w == "tx" || w == "cellx") {
      if (!hasNumber || n < 0 || n > kMaxTwips) return stop("tab stop out of range");
      if (static_cast<int>(s.tabStops.size()) >= kMaxTabStops) return stop("too many tab stops");
      s.tabStops.push_back(n);
    } else if (w == "trowd") {
      s.tabStops.clear();
    } else if (w == "tab" || w == "cell") {
      addCodePoint('\t');
    } else if (w == "row") {
      endParagraph();
    } else if (w == "line") {
      addCodePoint('\n');
    } else if (w == "plain") {
      s.chr = CharFormat{};
    } else if (w == "f") {
      if (!hasNumber || n < 0 || n > kMaxFontNumber) return stop("font number out of range");
      s.chr.font = n;
    } else if (w == "fs") {
      // A negative size (written for a font whose height is a cell height)
      // stands for its absolute value.
      s.chr.halfPoints = (!hasNumber || n == 0 || n == INT32_MIN) ? 24 : std::min(std::abs(n), kMaxHalfPoints);
    } else if (w == "cf") {
      if (!hasNumber || n < 0 || n >= kMaxColours) return stop("colour index out of range");
      s.chr.colour = n;
    } else if (w == "b") {
      s.chr.bold = on;
    } else if (w == "i") {
      s.chr.italic = on;
    } else if (w == "ul") {
      s.chr.underline = on;
    } else if (w == "ulnone") {
      s.chr.underline = false;
    } else if (w == "strike") {
      s.chr.strike = on;
    } else if (w == "deff") {
      if (!hasNumber || n < 0 || n > kMaxFontNumber) return stop("font number out of range");
      doc_.defaultFont = n;
    } else if (w == "uc") {
      if (!hasNumber || n < 0 || n > 10) return stop("\\uc out of range");
      s.unicodeSkip = n;
    } else if (w == "u") {
      if (!hasNumber) return true;
      unicode(n < 0 ? n + 65536 : n);
      // Set after decoding, so the fallback characters that follow are dropped.
      skipping_ = s.unicodeSkip;
    } else if (const char32_t symbol = symbolOf(w)) {
      addCodePoint(symbol);
    }
    return true;
  }

  void unicode(int value) {
    // Values outside 16 bits give U+FFFD and drop any pending high surrogate.
    if (value < 0 || value > 0xFFFF) {
      highSurrogate_ = 0;
      addCodePoint(0xFFFD);
      return;
    }
    const char32_t cp = static_cast<char32_t>(value);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (highSurrogate_) addCodePoint(0xFFFD);
      highSurrogate_ = cp;
      return;
    }
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      if (highSurrogate_) {
        // e.g. 0xD83D then 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        addCodePoint(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00));
        highSurrogate_ = 0;
      } else {
        addCodePoint(0xFFFD);
      }
      return;
    }
    if (highSurrogate_) addCodePoint(0xFFFD);
    highSurrogate_ = 0;
    // The noncharacters U+FFFE and U+FFFF are replaced with U+FFFD.
    addCodePoint(cp == 0xFFFF || cp == 0xFFFE ? 0xFFFD : cp);
  }

  std::string_view in_;
  Document& doc_;
  size_t pos_ = 0;
  std::vector<GroupState> stack_;
  Paragraph paragraph_;
  bool groupStart_ = false;
  bool ignorableNext_ = false;
  int skipping_ = 0;
  char32_t highSurrogate_ = 0;
  // -1 while no \f entry is open in the font table.
  int fontNumber_ = -1;
  std::string fontName_;
  std::string fontFamily_;
  Colour colour_;
  // Checked by run after each step and turned into a failure.
  bool overflow_ = false;
  size_t storedTabStops_ = 0;
  // Set by stop and reported by run when controlSequence fails.
  const char* reason_ = "";
};

}  // namespace

bool read(std::string_view bytes, Document& doc, std::string* error) {
  Reader reader(bytes, doc);
  return reader.run(error);
}

}  // namespace rtf
