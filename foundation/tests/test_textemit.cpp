/*
 * Tests the text emitters, which write one fragment of a document in one of five formats: two RTF
 * variants, HTML, and plain text with CR LF or LF line ends. Each emitter fills a caller's buffer
 * with a NUL-terminated string and returns whether it knew the format. Most of them write nothing
 * for plain text. Other tests cover escaping text into a TMemFTxt, replacing the colour and font
 * table groups inside RTF already built, the stored byte form of LogFont, and the order of colour
 * bytes in Rgb.
 */
#include "foundation/textemit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr TextFormat kRtfTabs = TextFormat::rtfTabs;
constexpr TextFormat kRtfTable = TextFormat::rtfTable;
constexpr TextFormat kHtml = TextFormat::html;
constexpr TextFormat kCrLf = TextFormat::textCrLf;
constexpr TextFormat kLf = TextFormat::textLf;
// The order of this array matters: StructuralStepsInEveryFormat reads texts[i] by position here,
// so its columns are RTF with tabs, RTF with a table, HTML, CR LF text and LF text.
const TextFormat kAllFormats[] = {kRtfTabs, kRtfTable, kHtml, kCrLf, kLf};

// Sets only the face, height, weight and pitchAndFamily; every other field keeps LogFont's
// default. The tests pass a negative height in dots, so -16 at 96 dpi becomes 12 points.
LogFont font(const char* face, int height, int weight = 400, int pitchAndFamily = 0) {
  LogFont f;
  f.setFaceName(face);
  f.height = height;
  f.weight = weight;
  f.pitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
  return f;
}

// 96 dots per inch; "W" is 12 dots wide: 180 twips per character.
const FixedTextMeasure kScreen(96, 12);

using Emitter = std::function<bool(char*, int, TextFormat)>;

// Wraps every emitter in one signature so the format-wide tests can loop over them. The font,
// colours and widths are static, so the lambdas can use them without capturing, and they outlive
// the std::function objects returned here.
std::vector<std::pair<const char*, Emitter>> allEmitters() {
  static const LogFont f = font("Arial", -16, 700);
  static const Rgb colours[] = {{255, 0, 0}};
  static const int widths[] = {10, 5, 8};
  return {
      {"DocumentStart", emitDocumentStart},
      {"DocumentEnd", emitDocumentEnd},
      {"LineBreak", emitLineBreak},
      {"BoldStart", emitBoldStart},
      {"BoldEnd", emitBoldEnd},
      {"TableStart",
       [](char* b, int s, TextFormat t) { return emitTableStart(b, s, t, 3, widths, f, kScreen); }},
      {"TableEnd", emitTableEnd},
      {"RowStart", emitRowStart},
      {"RowEnd", emitRowEnd},
      {"CellStart", emitCellStart},
      {"CellEnd", emitCellEnd},
      {"ColorTable", [](char* b, int s, TextFormat t) { return emitColorTable(b, s, colours, 1, t); }},
      {"FontTable", [](char* b, int s, TextFormat t) { return emitFontTable(b, s, &f, 1, t); }},
      {"FontStart",
       [](char* b, int s, TextFormat t) { return emitFontStart(b, s, t, f, 0, colours[0], 0, kScreen); }},
      {"FontEnd", [](char* b, int s, TextFormat t) { return emitFontEnd(b, s, t, f); }},
  };
}

// The 400-byte buffer is read back as a C string, so this relies on the emitter terminating it in
// every format. Pass ok only when the return value is wanted.
std::string run(const Emitter& e, TextFormat format, bool* ok = nullptr) {
  char buffer[400];
  const bool result = e(buffer, sizeof buffer, format);
  if (ok) *ok = result;
  return buffer;
}

// The values 5 and -1 lie outside the five formats. They must return false and also overwrite
// "left over" with an empty string, so a caller that ignores the result still appends nothing.
TEST(TextEmit, UnknownFormatsFailWithAnEmptyBuffer) {
  for (const auto& [name, e] : allEmitters()) {
    for (const int value : {5, -1}) {
      char buffer[64] = "left over";
      EXPECT_FALSE(e(buffer, sizeof buffer, static_cast<TextFormat>(value))) << name << " " << value;
      EXPECT_STREQ(buffer, "") << name << " " << value;
    }
    for (const TextFormat format : kAllFormats) {
      bool ok = false;
      run(e, format, &ok);
      EXPECT_TRUE(ok) << name << " " << static_cast<int>(format);
    }
  }
}

TEST(TextEmit, StructuralStepsInEveryFormat) {
  struct Case {
    const char* name;
    Emitter emitter;
    const char* texts[5];
  } cases[] = {
      {"DocumentStart", emitDocumentStart,
       {"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1024\n", "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1024\n",
        "<HTML><HEAD><META CHARSET=\"windows-1252\"></HEAD><BODY>\n", "", ""}},
      {"DocumentEnd", emitDocumentEnd, {"\\par }\n", "\\par }\n", "\n</BODY></HTML>\n", "", ""}},
      {"LineBreak", emitLineBreak, {"\\par ", "\\par ", "<BR>\n", "\r\n", "\n"}},
      {"BoldStart", emitBoldStart, {"\\b ", "\\b ", "<B>", "", ""}},
      {"BoldEnd", emitBoldEnd, {"\\b0 ", "\\b0 ", "</B>", "", ""}},
      {"TableEnd", emitTableEnd, {"\n", "\\pard\n", "</TABLE></P>\n", "", ""}},
      {"RowStart", emitRowStart, {"\n\\par ", "\n\\intbl\n", "<TR>\n", "\r\n", "\n"}},
      {"RowEnd", emitRowEnd, {"", "\\row\n", "</TR>", "", ""}},
      {"CellStart", emitCellStart, {"", "", "<TD>", "", ""}},
      {"CellEnd", emitCellEnd, {"\\tab ", "\\cell\n", "</TD>", "\t", "\t"}},
  };
  // Each row's five texts are compared with kAllFormats in the same order; an empty entry means
  // the step writes nothing in that format.
  for (const Case& c : cases)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(run(c.emitter, kAllFormats[i]), c.texts[i]) << c.name << " " << i;
}

// A short buffer still returns true. Five bytes keep four characters and the terminator, a
// one-byte buffer keeps only the terminator, and a null buffer is accepted whatever size is given.
TEST(TextEmit, TextIsCutToTheBuffer) {
  char buffer[5] = "xxxx";
  EXPECT_TRUE(emitDocumentStart(buffer, sizeof buffer, kRtfTabs));
  EXPECT_STREQ(buffer, "{\\rt");
  char one[1] = {'x'};
  EXPECT_TRUE(emitLineBreak(one, 1, kHtml));
  EXPECT_EQ(one[0], '\0');
  EXPECT_TRUE(emitLineBreak(nullptr, 10, kHtml));
}

// A COLORREF keeps red in its low byte, so 0xFF8000 gives red 0, green 0x80 (128) and blue 0xFF
// (255). With no colours the group is still written, and HTML succeeds with an empty string.
TEST(TextEmit, ColorTable) {
  const Rgb colours[] = {{255, 0, 0}, Rgb::fromColorRef(0xFF8000)};  // (0, 128, 255)
  char buffer[200];
  ASSERT_TRUE(emitColorTable(buffer, sizeof buffer, colours, 2, kRtfTable));
  EXPECT_STREQ(buffer, "{\\colortbl\\red255\\green0\\blue0;\\red0\\green128\\blue255;}\n");
  ASSERT_TRUE(emitColorTable(buffer, sizeof buffer, colours, 0, kRtfTabs));
  EXPECT_STREQ(buffer, "{\\colortbl}\n");
  ASSERT_TRUE(emitColorTable(buffer, sizeof buffer, colours, 2, kHtml));
  EXPECT_STREQ(buffer, "");
}

// Only the high nibble picks the family word: 0x22 and 0x12 give swiss and roman, and the pitch
// nibble in 0x31 changes nothing. 0x00, 0x60 and 0xF0 fall to fnil. A four-byte buffer cuts
// "fswiss" to three letters and the terminator.
TEST(TextEmit, FontTableFamilies) {
  struct Case {
    int pitchAndFamily;
    const char* word;
  } cases[] = {{0x22, "fswiss"}, {0x12, "froman"}, {0x31, "fmodern"}, {0x42, "fscript"},
               {0x50, "fdecor"}, {0x00, "fnil"},   {0x60, "fnil"},    {0xF0, "fnil"}};
  for (const Case& c : cases) {
    const LogFont f = font("Arial", -16, 400, c.pitchAndFamily);
    char buffer[200];
    ASSERT_TRUE(emitFontTable(buffer, sizeof buffer, &f, 1, kRtfTabs));
    EXPECT_EQ(std::string(buffer), std::string("{\\fonttbl{\\f0\\") + c.word + " Arial;}}\n");
    rtfFontFamily(buffer, sizeof buffer, c.pitchAndFamily);
    EXPECT_STREQ(buffer, c.word);
  }
  char small[4];
  rtfFontFamily(small, sizeof small, 0x22);
  EXPECT_STREQ(small, "fsw");
}

// Fonts are numbered \f0, \f1, \f2 in the order given. A brace or backslash in a face name gets a
// backslash before it, and the byte 0xE7 becomes \'e7. Plain text writes no table at all.
TEST(TextEmit, FontTableNumbersTheFontsAndEscapesFaceNames) {
  const LogFont fonts[] = {font("Arial", -16, 400, 0x22), font("Odd{Face}\\", -16, 400, 0x12),
                           font("Fran\xE7" "ais", -16, 400, 0x22)};
  char buffer[200];
  ASSERT_TRUE(emitFontTable(buffer, sizeof buffer, fonts, 3, kRtfTable));
  EXPECT_STREQ(buffer,
               "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Odd\\{Face\\}\\\\;}{\\f2\\fswiss Fran\\'e7ais;}}\n");
  ASSERT_TRUE(emitFontTable(buffer, sizeof buffer, fonts, 2, kLf));
  EXPECT_STREQ(buffer, "");
}

TEST(TextEmit, FontStartAndEnd) {
  LogFont f = font("Arial", -16, 700);
  f.italic = 1;
  const Rgb red{255, 0, 0};
  char buffer[200];
  ASSERT_TRUE(emitFontStart(buffer, sizeof buffer, kHtml, f, 0, red, 0, kScreen));
  EXPECT_STREQ(buffer, "<SPAN STYLE=\"Font-Size: 12pt\"><FONT  FACE=\"Arial\" COLOR = \"#ff0000\">\n<B><I>");
  ASSERT_TRUE(emitFontEnd(buffer, sizeof buffer, kHtml, f));
  EXPECT_STREQ(buffer, "</I></B></FONT></SPAN>\n");

  ASSERT_TRUE(emitFontStart(buffer, sizeof buffer, kRtfTabs, f, 1, red, 2, kScreen));
  EXPECT_STREQ(buffer, "{\\f1\\fs24\\cf2\\b\\i\n");
  ASSERT_TRUE(emitFontEnd(buffer, sizeof buffer, kRtfTable, f));
  EXPECT_STREQ(buffer, "}\n");

  f.underline = 1;
  f.strikeOut = 1;
  f.weight = 400;
  f.italic = 0;
  const Rgb teal{0, 128, 255};
  ASSERT_TRUE(emitFontStart(buffer, sizeof buffer, kRtfTable, f, 0, teal, 0, kScreen));
  EXPECT_STREQ(buffer, "{\\f0\\fs24\\cf0\\ul\\strike\n");
  ASSERT_TRUE(emitFontStart(buffer, sizeof buffer, kHtml, f, 0, teal, 0, kScreen));
  EXPECT_STREQ(buffer, "<SPAN STYLE=\"Font-Size: 12pt\"><FONT  FACE=\"Arial\" COLOR = \"#0080ff\">\n<U><S>");
  ASSERT_TRUE(emitFontEnd(buffer, sizeof buffer, kHtml, f));
  EXPECT_STREQ(buffer, "</S></U></FONT></SPAN>\n");

  for (const TextFormat plain : {kCrLf, kLf}) {
    ASSERT_TRUE(emitFontStart(buffer, sizeof buffer, plain, f, 0, teal, 0, kScreen));
    EXPECT_STREQ(buffer, "");
    ASSERT_TRUE(emitFontEnd(buffer, sizeof buffer, plain, f));
    EXPECT_STREQ(buffer, "");
  }
}

// Points are -height × 72 / dpi. For example, -15 at 96 dpi gives 11.25, so 11 and \fs22; -14
// gives 10.5, which rounds to 11; -16 at 120 dpi gives 9.6, which rounds to 10. A positive height
// is not flipped to its absolute value, so 16 gives -12pt.
TEST(TextEmit, FontSizesRoundHalfAwayFromZero) {
  struct Case {
    int height, dpi;
    const char* rtf;
    const char* points;
  } cases[] = {
      {-16, 96, "\\fs24", "12pt"},  {-15, 96, "\\fs22", "11pt"},   // 11.25
      {-14, 96, "\\fs22", "11pt"},                                 // 10.5 goes away from zero
      {-13, 96, "\\fs20", "10pt"},  {-16, 120, "\\fs20", "10pt"},  // 9.6
      {16, 96, "\\fs-24", "-12pt"},                                // a positive height is kept as it is
  };
  for (const Case& c : cases) {
    const LogFont f = font("Arial", c.height);
    const FixedTextMeasure device(c.dpi, 10);
    char buffer[200];
    emitFontStart(buffer, sizeof buffer, kRtfTabs, f, 0, Rgb{}, 0, device);
    EXPECT_NE(std::string(buffer).find(c.rtf), std::string::npos) << buffer;
    emitFontStart(buffer, sizeof buffer, kHtml, f, 0, Rgb{}, 0, device);
    EXPECT_NE(std::string(buffer).find(std::string("Font-Size: ") + c.points), std::string::npos) << buffer;
  }
}

// One character is 1440 × 12 / 96 = 180 twips. The widths 10, 5 and 8 add up to 10, 15 and 23
// characters, giving boundaries at 1800, 2700 and 4140. With tabs, only the stops between columns
// are written, so three columns give two \tx and one column gives none.
TEST(TextEmit, TableStartTabStopsAndCellBoundaries) {
  const LogFont f = font("Courier", -12);
  const int widths[] = {10, 5, 8};
  char buffer[200];
  ASSERT_TRUE(emitTableStart(buffer, sizeof buffer, kRtfTabs, 3, widths, f, kScreen));
  EXPECT_STREQ(buffer, "\n\\pard\\tx1800\\tx2700");
  ASSERT_TRUE(emitTableStart(buffer, sizeof buffer, kRtfTable, 3, widths, f, kScreen));
  EXPECT_STREQ(buffer, "\n\\par \\trowd\\cellx1800\\cellx2700\\cellx4140");

  ASSERT_TRUE(emitTableStart(buffer, sizeof buffer, kRtfTabs, 1, widths, f, kScreen));
  EXPECT_STREQ(buffer, "\n\\pard");
  ASSERT_TRUE(emitTableStart(buffer, sizeof buffer, kRtfTable, 0, widths, f, kScreen));
  EXPECT_STREQ(buffer, "\n\\par \\trowd");

  // "W" cannot be measured: the font's height is the character width (12 dots).
  const FixedTextMeasure unmeasurable(96, 0);
  ASSERT_TRUE(emitTableStart(buffer, sizeof buffer, kRtfTable, 3, widths, f, unmeasurable));
  EXPECT_STREQ(buffer, "\n\\par \\trowd\\cellx1800\\cellx2700\\cellx4140");

  // 7 dots at 96 dpi: 105 twips a character, truncated after multiplying.
  const FixedTextMeasure narrow(96, 7);
  const int odd[] = {3, 3};
  ASSERT_TRUE(emitTableStart(buffer, sizeof buffer, kRtfTable, 2, odd, f, narrow));
  EXPECT_STREQ(buffer, "\n\\par \\trowd\\cellx315\\cellx630");

  ASSERT_TRUE(emitTableStart(buffer, sizeof buffer, kHtml, 3, widths, f, kScreen));
  EXPECT_STREQ(buffer, "<P><TABLE BORDER = 1>\n");
  ASSERT_TRUE(emitTableStart(buffer, sizeof buffer, kCrLf, 3, widths, f, kScreen));
  EXPECT_STREQ(buffer, "");
}

// HTML escapes the ampersand, double quote and angle brackets but leaves braces and backslashes
// alone. RTF escapes only the braces and backslash, and plain text is copied unchanged. A return
// of 0 means success.
TEST(TextEmit, EscapedTextForEachFormat) {
  const char* text = "Tom & \"Jerry\" <b> {C:\\dir}";
  struct Case {
    TextFormat format;
    const char* expected;
  } cases[] = {
      {kHtml, "Tom &amp; &quot;Jerry&quot; &lt;b&gt; {C:\\dir}"},
      {kRtfTabs, "Tom & \"Jerry\" <b> \\{C:\\\\dir\\}"},
      {kRtfTable, "Tom & \"Jerry\" <b> \\{C:\\\\dir\\}"},
      {kCrLf, text},
      {kLf, text},
  };
  for (const Case& c : cases) {
    TMemFTxt out(8, 8);
    ASSERT_EQ(appendEscapedText(out, c.format, text), 0);
    EXPECT_STREQ(out.GetText(), c.expected) << static_cast<int>(c.format);
  }
  // Special characters at both ends and side by side; an empty text adds nothing.
  const struct {
    TextFormat format;
    const char* text;
    const char* expected;
  } edges[] = {
      {kHtml, "<<&>>", "&lt;&lt;&amp;&gt;&gt;"},
      {kRtfTable, "{}\\", "\\{\\}\\\\"},
      {kHtml, "", ""},
      // RTF writes every byte above 0x7F as \'hh, in the code page the
      // document declares; HTML and plain text keep the Windows-1252 bytes.
      {kRtfTabs, "D\x9Cuf Zo\xEB M\xFCller \x80\xFF{", "D\\'9cuf Zo\\'eb M\\'fcller \\'80\\'ff\\{"},
      {kRtfTable, "\xB0", "\\'b0"},
      {kHtml, "Zo\xEB & \x9C", "Zo\xEB &amp; \x9C"},
      {kLf, "Zo\xEB \x9C", "Zo\xEB \x9C"},
  };
  for (const auto& e : edges) {
    TMemFTxt out(8, 8);
    ASSERT_EQ(appendEscapedText(out, e.format, e.text), 0) << e.text;
    EXPECT_STREQ(out.GetText(), e.expected) << e.text;
  }
  TMemFTxt out(8, 8);
  // A null text returns 1 rather than 0.
  EXPECT_EQ(appendEscapedText(out, kHtml, nullptr), 1);
}

// The face is written inside a quoted attribute, so quotes and angle brackets in it are escaped;
// without that, the name could close the attribute and the tag.
TEST(TextEmit, HtmlFaceNameIsEscaped) {
  const LogFont f = font("A\"><script>", -16);
  char buffer[200];
  ASSERT_TRUE(emitFontStart(buffer, sizeof buffer, kHtml, f, 0, Rgb{}, 0, kScreen));
  EXPECT_STREQ(buffer,
               "<SPAN STYLE=\"Font-Size: 12pt\"><FONT  FACE=\"A&quot;&gt;&lt;script&gt;\" COLOR = \"#000000\">\n");
}

// Fills t and returns its address, which is the pointer form the replace functions take.
TMemFTxt* holding(TMemFTxt& t, const char* text) {
  t.Append(text);
  return &t;
}

// The new table brings its own line feed and the old one stays in place, so each replacement adds
// one. When no \colortbl group is found the call fails and leaves the text as it was. The
// two-character "{}", zero colours, null colours and null text all fail as well.
TEST(TextEmit, ReplaceColorTable) {
  const Rgb colours[] = {{255, 0, 0}};
  TMemFTxt t(16, 16);
  holding(t, "{\\rtf1{\\colortbl\\red0\\green0\\blue0;}\nX}");
  ASSERT_TRUE(replaceRtfColorTable(colours, 1, &t));
  // The old table's line feed stays behind the new one.
  EXPECT_STREQ(t.GetText(), "{\\rtf1{\\colortbl\\red255\\green0\\blue0;}\n\nX}");

  TMemFTxt none(16, 16);
  holding(none, "{\\rtf1 no table}");
  EXPECT_FALSE(replaceRtfColorTable(colours, 1, &none));
  EXPECT_STREQ(none.GetText(), "{\\rtf1 no table}");

  TMemFTxt tiny(16, 16);
  holding(tiny, "{}");
  EXPECT_FALSE(replaceRtfColorTable(colours, 1, &tiny));
  EXPECT_FALSE(replaceRtfColorTable(colours, 0, &t));
  EXPECT_FALSE(replaceRtfColorTable(nullptr, 1, &t));
  EXPECT_FALSE(replaceRtfColorTable(colours, 1, nullptr));
}

// The end of the group is found by matching nested braces, so \f0's own group is kept inside the
// table. Braces escaped in a face name are not counted. Each replacement leaves one more line feed
// before the "x".
TEST(TextEmit, ReplaceFontTableTakesExactlyTheNestedGroup) {
  const LogFont times = font("Times", -16, 400, 0x12);
  TMemFTxt t(8, 8);
  holding(t, "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}x}");
  ASSERT_TRUE(replaceRtfFontTable(&times, 1, &t));
  EXPECT_STREQ(t.GetText(), "{\\rtf1{\\fonttbl{\\f0\\froman Times;}}\nx}");

  // Braces escaped inside a face name are text: a second replacement still
  // finds the end of the group.
  const LogFont odd = font("A}B", -16, 400, 0x22);
  ASSERT_TRUE(replaceRtfFontTable(&odd, 1, &t));
  EXPECT_STREQ(t.GetText(), "{\\rtf1{\\fonttbl{\\f0\\fswiss A\\}B;}}\n\nx}");
  ASSERT_TRUE(replaceRtfFontTable(&times, 1, &t));
  EXPECT_STREQ(t.GetText(), "{\\rtf1{\\fonttbl{\\f0\\froman Times;}}\n\n\nx}");
}

// The font table group here never closes, so the replacement fails and the text is left exactly as
// it was.
TEST(TextEmit, ReplaceFontTableFailures) {
  const LogFont times = font("Times", -16, 400, 0x12);
  const char* unbalanced = "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}";
  TMemFTxt t(8, 8);
  holding(t, unbalanced);
  EXPECT_FALSE(replaceRtfFontTable(&times, 1, &t));
  EXPECT_STREQ(t.GetText(), unbalanced);

  TMemFTxt none(8, 8);
  holding(none, "{\\rtf1 x}");
  EXPECT_FALSE(replaceRtfFontTable(&times, 1, &none));
  EXPECT_FALSE(replaceRtfFontTable(&times, 0, &t));
  EXPECT_FALSE(replaceRtfFontTable(nullptr, 1, &t));
  EXPECT_FALSE(replaceRtfFontTable(&times, 1, nullptr));
}

// In the stored form, height sits at byte 0 as four little-endian bytes (-13 is F3 FF FF FF).
// Weight sits at byte 16 (700 is 0x02BC), pitchAndFamily at byte 27, and the face name fills bytes
// 28 to 59, with byte 59 a terminator here.
TEST(TextEmit, LogFontStoredForm) {
  LogFont f = font("Courier New", -13, 700, 0x31);
  f.width = 7;
  f.escapement = -1;
  f.orientation = 2;
  f.italic = 1;
  f.underline = 1;
  f.strikeOut = 1;
  f.charSet = 0xEE;
  f.outPrecision = 3;
  f.clipPrecision = 2;
  f.quality = 5;
  uint8_t bytes[LogFont::kStoredSize];
  encodeLogFont(bytes, 0, f);
  EXPECT_EQ(bytes[0], 0xF3);  // -13, little-endian
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(bytes[16], 0xBC);  // 700
  EXPECT_EQ(bytes[17], 0x02);
  EXPECT_EQ(bytes[27], 0x31);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 28)), "Courier New");
  EXPECT_EQ(bytes[59], 0);
  const LogFont back = decodeLogFont(bytes, 0);
  EXPECT_EQ(back.height, -13);
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.escapement, -1);
  EXPECT_EQ(back.orientation, 2);
  EXPECT_EQ(back.weight, 700);
  EXPECT_EQ(back.italic, 1);
  EXPECT_EQ(back.underline, 1);
  EXPECT_EQ(back.strikeOut, 1);
  EXPECT_EQ(back.charSet, 0xEE);
  EXPECT_EQ(back.outPrecision, 3);
  EXPECT_EQ(back.clipPrecision, 2);
  EXPECT_EQ(back.quality, 5);
  EXPECT_EQ(back.pitchAndFamily, 0x31);
  EXPECT_STREQ(back.faceName, "Courier New");

  // An unterminated face name in a file is read cut to 31 bytes.
  std::fill(bytes + 28, bytes + 60, 'x');
  EXPECT_EQ(std::string(decodeLogFont(bytes, 0).faceName), std::string(31, 'x'));
}

// colorRef puts red in the low byte: {1, 2, 3} gives 0x030201, and fromColorRef reverses this.
TEST(TextEmit, RgbIsAColorRef) {
  EXPECT_EQ(Rgb::fromColorRef(0x00FF8000), (Rgb{0, 128, 255}));
  EXPECT_EQ((Rgb{255, 0, 0}.colorRef()), 0x0000FFu);
  EXPECT_EQ((Rgb{1, 2, 3}.colorRef()), 0x030201u);
}

}  // namespace
