/*
 * Tests the RTF reader and writer against several kinds of input: small listings built through the
 * same emitters the listings use, reference files on disk, hand-written snippets, and texts broken
 * by random edits. emittedListing and the golden-file helpers produce the input, rtf::read fills a
 * Document, and the checks look at its font table, colour table, runs, tab stops and UTF-8
 * plainText. Hostile and mutated texts must either fail with an error or be read without crashing.
 * Write-then-read tests check that rtf::write gives pure ASCII, which the reader turns back into
 * the same document.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "display/listings/rtfdocument.h"
#include "foundation/memftxt.h"
#include "foundation/textemit.h"

namespace {

// A small listing written through the report emitters, as the listings write
// theirs: two fonts, three colours, a table laid out with tab stops.
std::string emittedListing(TextFormat format) {
  TMemFTxt out(1000, 100);
  // Each emitter fills b and returns a bool, so b has to hold the longest single piece any emitter
  // writes.
  char b[512];
  // put ignores the emitter's bool and appends whatever b holds at that moment.
  const auto put = [&](bool) { out.Append(b); };
  LogFont fonts[2];
  fonts[0].setFaceName("DejaVu Sans Mono");
  // The reader test below expects this font's family as fmodern and the second font's as froman.
  fonts[0].pitchAndFamily = 0x31;
  fonts[0].height = -16;
  fonts[1].setFaceName("DejaVu Serif");
  fonts[1].pitchAndFamily = 0x12;
  fonts[1].height = -20;
  // Weight 700 is the one setting that should read back as bold on the title run.
  fonts[1].weight = 700;
  const Rgb colours[3] = {{0, 0, 0}, {0xFF, 0, 0}, {0, 0x80, 0}};
  // At 96 dpi and 12 px per character, one column is 12/96 inch, or 180 twips. The -20 px title
  // font is 15 points, which is 30 half-points.
  const FixedTextMeasure measure(96, 12);
  put(emitDocumentStart(b, sizeof b, format));
  put(emitFontTable(b, sizeof b, fonts, 2, format));
  put(emitColorTable(b, sizeof b, colours, 3, format));
  put(emitFontStart(b, sizeof b, format, fonts[1], 1, colours[1], 1, measure));
  // Text is not passed through put but through appendEscapedText, so that its braces, backslash
  // and high byte come out as the format's escapes.
  appendEscapedText(out, format, "Birth data {Ren\xE9} \\");
  put(emitFontEnd(b, sizeof b, format, fonts[1]));
  put(emitLineBreak(b, sizeof b, format));
  put(emitFontStart(b, sizeof b, format, fonts[0], 0, colours[0], 0, measure));
  // The widths count characters. With 180 twips each, the stops fall at 10×180 = 1800 and 1800 +
  // 8×180 = 3240, and the table format adds 3240 + 6×180 = 4320.
  const int widths[3] = {10, 8, 6};
  put(emitTableStart(b, sizeof b, format, 3, widths, fonts[0], measure));
  for (int row = 0; row < 2; ++row) {
    put(emitRowStart(b, sizeof b, format));
    for (const char* cell : {"Sun", "12d34", "R"}) {
      put(emitCellStart(b, sizeof b, format));
      appendEscapedText(out, format, cell);
      put(emitCellEnd(b, sizeof b, format));
    }
    put(emitRowEnd(b, sizeof b, format));
  }
  put(emitTableEnd(b, sizeof b, format));
  put(emitFontEnd(b, sizeof b, format, fonts[0]));
  put(emitDocumentEnd(b, sizeof b, format));
  return std::string(out.GetText(), out.GetLength());
}

// rfind with a start position of 0 tests only for a prefix. The pointer refers into doc and is
// null when no paragraph matches.
const rtf::Paragraph* paragraphStarting(const rtf::Document& doc, const std::string& start) {
  for (const rtf::Paragraph& p : doc.paragraphs)
    if (p.text().rfind(start, 0) == 0) return &p;
  return nullptr;
}

TEST(RtfReader, ReadsTheEmittedListingWithFontsColoursAndTabStops) {
  rtf::Document doc;
  std::string error;
  ASSERT_TRUE(rtf::read(emittedListing(TextFormat::rtfTabs), doc, &error)) << error;
  ASSERT_EQ(doc.fonts.size(), 2u);
  EXPECT_EQ(doc.fonts.at(0).name, "DejaVu Sans Mono");
  EXPECT_EQ(doc.fonts.at(0).family, "fmodern");
  EXPECT_EQ(doc.fonts.at(1).family, "froman");
  ASSERT_EQ(doc.colours.size(), 3u);
  EXPECT_EQ(doc.colours[1].rgb, (Rgb{0xFF, 0, 0}));

  const rtf::Paragraph* title = paragraphStarting(doc, "Birth data");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Birth data {Ren\xC3\xA9} \\");  // "é" decoded from Windows-1252
  const rtf::CharFormat& f = title->runs.front().format;
  EXPECT_EQ(f.font, 1);
  EXPECT_EQ(f.halfPoints, 30);  // 20 px at 96 dpi = 15 points
  EXPECT_EQ(f.colour, 1);
  EXPECT_TRUE(f.bold);

  const rtf::Paragraph* row = paragraphStarting(doc, "Sun");
  ASSERT_NE(row, nullptr);
  // Each cell's end becomes a tab, so the row's text ends in one.
  EXPECT_EQ(row->text(), "Sun\t12d34\tR\t");
  // 12 px a character at 96 dpi is 180 twips: columns of 10 and 8 characters.
  EXPECT_EQ(row->tabStops, (std::vector<int>{1800, 3240}));
  EXPECT_FALSE(row->runs.front().format.bold);
}

TEST(RtfReader, TableRowsBecomeTabbedParagraphs) {
  rtf::Document doc;
  std::string error;
  ASSERT_TRUE(rtf::read(emittedListing(TextFormat::rtfTable), doc, &error)) << error;
  const rtf::Paragraph* row = paragraphStarting(doc, "Sun");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(), "Sun\t12d34\tR\t");
  // Unlike the tab format, the table format gives the last column a stop too.
  EXPECT_EQ(row->tabStops, (std::vector<int>{1800, 3240, 4320}));
}

// Three kinds of material add no text: the \* groups, the generator, stylesheet and info groups,
// and unknown words such as \viewkind4 and \foo12. \~ and each \' escape add one character.
TEST(RtfReader, SkipsUnknownWordsAndIgnorableGroups) {
  rtf::Document doc;
  ASSERT_TRUE(rtf::read("{\\rtf1{\\*\\generator X;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}"
                        "\\viewkind4\\foo12 A{\\*\\unknown hidden}B\\~C\\'e9\\'80}",
                        doc));
  EXPECT_EQ(doc.plainText(), "AB\xC2\xA0" "C\xC3\xA9\xE2\x82\xAC");
}

TEST(RtfReader, SymbolWordsStandForTheirCharacters) {
  rtf::Document doc;
  ASSERT_TRUE(rtf::read("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote x}", doc));
  EXPECT_EQ(doc.plainText(), "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D" "x");
}

TEST(RtfReader, UnicodeEscapesSkipTheirFallback) {
  struct Case {
    const char* rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1 \\u8364?x}", "\xE2\x82\xAC" "x"},
      {"{\\rtf1 \\uc2\\u8364\\'80\\'80x}", "\xE2\x82\xAC" "x"},
      {"{\\rtf1 \\uc0\\u1488 x}", "\xD7\x90x"},
      {"{\\rtf1 \\u-3913?}", "\xEF\x82\xB7"},            // U+F0B7 written signed
      {"{\\rtf1 \\u-10179?\\u-8694?}", "\xF0\x9F\x98\x8A"},  // a surrogate pair
      {"{\\rtf1 \\u-1?}", "\xEF\xBF\xBD"},                // U+FFFF is no character
      {"{\\rtf1 {\\uc3\\u8364?}x}", "\xE2\x82\xAC" "x"},   // the group's end stops the skip
  };
  for (const Case& c : cases) {
    rtf::Document doc;
    std::string error;
    ASSERT_TRUE(rtf::read(c.rtf, doc, &error)) << c.rtf << ": " << error;
    EXPECT_EQ(doc.plainText(), c.text) << c.rtf;
  }
}

// Control characters, raw or escaped, are dropped: the writer has no form
// for them, so what a window shows would change when saved.
TEST(RtfReader, ControlCharactersAreNotText) {
  // These are four spellings of the same control bytes. Each must read as "ab\tc", and the
  // writer's output must read back the same.
  const char* cases[] = {
      "{\\rtf1 a\x0b\x01\x1f" "b\\tab c}",      // raw bytes
      "{\\rtf1 a\\'0b\\'01b\\tab c}",             // escaped bytes
      "{\\rtf1 a\\u11?\\u31?b\\tab c}",           // code points
      "{\\rtf1 a\\\x0b\x0b" "b\\tab c}",         // a control symbol, then a raw byte
  };
  for (const char* text : cases) {
    rtf::Document doc, again;
    std::string error;
    ASSERT_TRUE(rtf::read(text, doc, &error)) << text << ": " << error;
    EXPECT_EQ(doc.plainText(), "ab\tc") << text;
    ASSERT_TRUE(rtf::read(rtf::write(doc), again, &error)) << error;
    EXPECT_EQ(again.plainText(), doc.plainText()) << text;
  }
}

// A run ends at each format change, which gives eight runs, a through h. The group around f makes
// only f bold, and g is plain again. \plain clears the earlier words before \fs40 sets h's size.
TEST(RtfReader, FormattingWordsAndTheirZeroForms) {
  rtf::Document doc;
  ASSERT_TRUE(rtf::read("{\\rtf1 \\b\\i\\ul\\strike a\\b0 b\\i0 c\\ulnone d\\strike0 e{\\b f}g\\plain\\fs40 h}", doc));
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  const auto& runs = doc.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 8u);
  EXPECT_TRUE(runs[0].format.bold && runs[0].format.italic && runs[0].format.underline && runs[0].format.strike);
  EXPECT_FALSE(runs[1].format.bold);
  EXPECT_FALSE(runs[2].format.italic);
  EXPECT_FALSE(runs[3].format.underline);
  EXPECT_FALSE(runs[4].format.strike);
  EXPECT_TRUE(runs[5].format.bold);
  EXPECT_FALSE(runs[6].format.bold);
  EXPECT_EQ(runs[7].format.halfPoints, 40);
}

// The cases are: no text at all, no RTF header, a size that overflows, negative colour and tab
// numbers, a hex escape that is cut short or closed by a brace, a trailing backslash, an unclosed
// group and an overlong word. Each must fail with a non-empty error, and \f99999 must fail too.
TEST(RtfReader, HostileTextsGiveAnErrorNeverACrash) {
  // 100000 open groups must give an error that mentions "deep".
  const std::string deep = "{\\rtf1 " + std::string(100000, '{');
  const char* const cases[] = {
      "",
      "plain text",
      "{\\rtf1 \\fs99999999999 x}",
      "{\\rtf1 \\f99999 x}",
      "{\\rtf1 \\cf-3 x}",
      "{\\rtf1 \\tx-5 x}",
      "{\\rtf1 x\\'4",
      "{\\rtf1 x\\'4}",
      "{\\rtf1 x\\",
      "{\\rtf1 x",
      "{\\rtf1 \\abcdefghijabcdefghijabcdefghijabcdefghij x}",
  };
  for (const char* text : cases) {
    rtf::Document doc;
    std::string error;
    EXPECT_FALSE(rtf::read(text, doc, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  rtf::Document doc;
  std::string error;
  EXPECT_FALSE(rtf::read(deep, doc, &error));
  EXPECT_NE(error.find("deep"), std::string::npos);

  // 256 tab stops, then a paragraph end repeated: 5 bytes each would hold a
  // kilobyte of tab stops.
  std::string tabs = "{\\rtf1 \\pard";
  for (int i = 1; i <= 256; ++i) tabs += "\\tx" + std::to_string(i * 10);
  for (int i = 0; i < 20000; ++i) tabs += "\\par ";
  // Each \par keeps the 256 stops for the next paragraph. Over 20000 paragraphs the reader must
  // give up, and its error must name tab stops.
  EXPECT_FALSE(rtf::read(tabs + "}", doc, &error));
  EXPECT_NE(error.find("tab stops"), std::string::npos);
}

// In contrast with the failing \fs above, a size that fits an int is clamped to kMaxHalfPoints.
// \fs0 falls back to 24 half-points, and a colour index the table lacks gives no colour.
TEST(RtfReader, ExtremeButLegalValuesAreBounded) {
  rtf::Document doc;
  ASSERT_TRUE(rtf::read("{\\rtf1 \\fs2147483647 a\\fs0 b\\cf1000 c}", doc));
  const auto& runs = doc.paragraphs.at(0).runs;
  EXPECT_EQ(runs[0].format.halfPoints, rtf::kMaxHalfPoints);
  EXPECT_EQ(runs[1].format.halfPoints, 24);
  EXPECT_EQ(doc.colourOf(runs[2].format), nullptr);  // beyond the table: automatic
  // The snippet has no font table, so no run has a font.
  EXPECT_EQ(doc.fontOf(runs[2].format), nullptr);
}

// \cfN names entry N of the colour table, the first (0) as any other: the
// listings put their normal text colour there. Only an entry without
// components (";" alone), or an index the table lacks, is the window's own.
TEST(RtfReader, EveryColourIndexNamesItsEntryTheFirstIncluded) {
  const struct {
    const char* table;
    const char* text;
    std::vector<const char*> expected;  // each run's colour: "rrggbb", or "" for the window's
  } cases[] = {
      {"{\\colortbl\\red37\\green141\\blue153;\\red255\\green0\\blue0;}", "\\cf0 a\\cf1 b\\cf2 c",
       {"258d99", "ff0000", ""}},
      {"{\\colortbl\\red37\\green141\\blue153;}", "a{\\cf0\\b b}", {"258d99", "258d99"}},  // no \cf: entry 0
      {"{\\colortbl;\\red255\\green0\\blue0;}", "\\cf0 a\\cf1 b", {"", "ff0000"}},
      {"", "\\cf0 a\\cf3 b", {"", ""}},
  };
  for (const auto& c : cases) {
    rtf::Document doc;
    // The colour table goes between the header and the paragraph, so each case changes only the
    // table and the runs.
    ASSERT_TRUE(rtf::read(std::string("{\\rtf1 ") + c.table + "\\pard " + c.text + "\\par }", doc)) << c.text;
    const auto& runs = doc.paragraphs.at(0).runs;
    ASSERT_EQ(runs.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < runs.size(); ++i) {
      const rtf::Colour* colour = doc.colourOf(runs[i].format);
      // shown stays empty when colourOf returns null, which is what an empty string in expected
      // stands for.
      char shown[8] = "";
      if (colour) std::snprintf(shown, sizeof shown, "%02x%02x%02x", colour->rgb.red, colour->rgb.green, colour->rgb.blue);
      EXPECT_STREQ(shown, c.expected[i]) << c.table << " " << c.text << " run " << i;
    }
  }
  // What the writer writes, the reader reads: an explicit first entry too.
  rtf::Document doc;
  // Entry 0 is given explicitly. The run's CharFormat{} names no colour, so the read-back run must
  // take entry 0's components.
  doc.colours = {rtf::Colour{false, {0x25, 0x8d, 0x99}}, rtf::Colour{}};
  doc.paragraphs.push_back({{}, {{rtf::CharFormat{}, "normal"}}});
  rtf::Document back;
  ASSERT_TRUE(rtf::read(rtf::write(doc), back));
  ASSERT_NE(back.colourOf(back.paragraphs.at(0).runs.at(0).format), nullptr);
  EXPECT_EQ(back.colourOf(back.paragraphs.at(0).runs.at(0).format)->rgb, (Rgb{0x25, 0x8d, 0x99}));
}

// The fixed seed makes every run of the test mutate the same way. Each round makes one to eight
// edits of four kinds: overwrite a byte, erase up to four bytes, insert one of a few
// RTF-significant characters, or truncate. The read result is ignored: the test checks only that
// read and plainText finish.
TEST(RtfReader, SeededMutationsOfAListingNeverCrash) {
  std::mt19937 random(20261214);
  for (const TextFormat format : {TextFormat::rtfTabs, TextFormat::rtfTable}) {
    const std::string original = emittedListing(format);
    for (int round = 0; round < 3000; ++round) {
      std::string text = original;
      const int edits = 1 + static_cast<int>(random() % 8);
      for (int e = 0; e < edits; ++e) {
        const size_t at = random() % text.size();
        switch (random() % 4) {
          case 0: text[at] = static_cast<char>(random() % 256); break;
          case 1: text.erase(at, 1 + random() % 4); break;
          case 2: text.insert(at, 1, "{}\\'0123456789-u"[random() % 16]); break;
          case 3: text.resize(at); break;
        }
        // An emptied text is reset to "{", because the next edit takes random() % text.size().
        if (text.empty()) text = "{";
      }
      rtf::Document doc;
      rtf::read(text, doc);
      (void)doc.plainText();
    }
  }
}

std::string goldenFile(const char* name) {
  // The directory comes from the KORVANTA_LISTINGS_GOLDEN_DIR macro. A missing file reads as an
  // empty string.
  std::ifstream in(std::string(KORVANTA_LISTINGS_GOLDEN_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fromWindows1252(const std::string& bytes) {
  std::string text;
  // The golden plain text is decoded one byte at a time, so it compares with the reader's UTF-8
  // plainText.
  for (const char c : bytes) rtf::appendUtf8(text, rtf::decodeWindows1252(static_cast<unsigned char>(c)));
  return text;
}

// A listing's text without the blanks that pad its cells (before a tab) and
// end its lines.
std::string unpadded(const std::string& text) {
  // It drops blanks before each tab or newline, then the newlines and blanks at the end. For
  // example, "ab  \tc \n\n" becomes "ab\tc".
  std::string out;
  for (const char c : text) {
    if (c == '\t' || c == '\n') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    out += c;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TEST(RtfReader, TheReferenceListingsReadAsTheirPlainText) {
  const std::string plainText = unpadded(fromWindows1252(goldenFile("chart-lf.txt")));
  ASSERT_GT(plainText.size(), 10000u);
  // Table rows end their own paragraph, so format 1 holds one more empty
  // line after each table: it is compared with empty lines collapsed.
  const auto collapsed = [](std::string text) {
    // Each pass removes one newline from a run of three, so "\n\n\n\n" shrinks to "\n\n", a single
    // blank line.
    for (size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  };
  for (const char* name : {"chart-tabs.rtf", "chart-table.rtf"}) {
    rtf::Document doc;
    std::string error;
    ASSERT_TRUE(rtf::read(goldenFile(name), doc, &error)) << name << ": " << error;
    const bool table = std::string(name) == "chart-table.rtf";
    const std::string text = table ? collapsed(unpadded(doc.plainText())) : unpadded(doc.plainText());
    const std::string plain = table ? collapsed(plainText) : plainText;
    // The two strings agree up to at, so the line start found in text is the same offset in plain.
    // Both excerpts then start at that line.
    if (text != plain) {
      // The first line that differs.
      size_t at = 0;
      while (at < text.size() && at < plain.size() && text[at] == plain[at]) ++at;
      const size_t line = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
      ADD_FAILURE() << name << " differs at byte " << at << ":\n" << text.substr(line, 120) << "\n"
                    << plain.substr(line, 120);
    }
    EXPECT_EQ(doc.fonts.size(), 3u) << name;
    EXPECT_EQ(doc.colours.size(), 3u) << name;
    EXPECT_NE(text.find("Durand Am\xC3\xA9lie Woman"), std::string::npos) << name;
    const rtf::Paragraph* sun = paragraphStarting(doc, "Sun\t");
    ASSERT_NE(sun, nullptr) << name;
    // These stops are 15 and 45 reference columns of 180 twips, with the table format adding a
    // stop for the last column.
    const std::vector<int> stops = table ? std::vector<int>{2700, 8100, 10800} : std::vector<int>{2700, 8100};
    EXPECT_EQ(sun->tabStops, stops) << name;
    EXPECT_EQ(sun->runs.front().format.halfPoints, 18) << name;  // written \fs-18
  }
}

// The edits here draw from a smaller alphabet and may erase up to sixteen bytes. Truncation keeps
// at least one byte, so the index stays in range.
TEST(RtfReader, SeededMutationsOfTheReferenceListingsNeverCrash) {
  std::mt19937 random(1999);
  for (const char* name : {"chart-tabs.rtf", "chart-table.rtf"}) {
    const std::string original = goldenFile(name);
    ASSERT_FALSE(original.empty());
    for (int round = 0; round < 300; ++round) {
      std::string text = original;
      for (int e = 0; e < 1 + static_cast<int>(random() % 6); ++e) {
        const size_t at = random() % text.size();
        switch (random() % 3) {
          case 0: text[at] = "{}\\'u-9;x"[random() % 10]; break;
          case 1: text.erase(at, 1 + random() % 16); break;
          case 2: text.resize(std::max<size_t>(1, at)); break;
        }
      }
      rtf::Document doc;
      rtf::read(text, doc);
      (void)doc.plainText();
    }
  }
}

// The input includes a font name with braces and non-ASCII letters, tab and newline characters,
// and characters inside and outside Windows-1252. It also has an empty paragraph, and two formats
// that differ in font, bold, underline, colour and size.
TEST(RtfWriter, WriteThenReadKeepsRunsColoursTabsAndCharacters) {
  rtf::Document doc;
  doc.fonts[0] = {"DejaVu Sans Mono", "fmodern"};
  doc.fonts[1] = {"Caf\xC3\xA9 {Serif}", "froman"};
  doc.colours = {rtf::Colour{}, rtf::Colour{false, {0x12, 0x34, 0x56}}};
  rtf::Paragraph p;
  p.tabStops = {720, 2880};
  rtf::CharFormat plain;
  plain.font = 0;
  rtf::CharFormat strong = plain;
  strong.font = 1;
  strong.bold = strong.underline = true;
  strong.colour = 1;
  strong.halfPoints = 36;
  // "é", "€" (both Windows-1252), "Ω" and "😊" (neither), braces and a backslash.
  p.runs = {{plain, "a\tb\\{c}\xC3\xA9\xE2\x82\xAC"}, {strong, "\xCE\xA9 \xF0\x9F\x98\x8A\nz"}};
  doc.paragraphs = {p, rtf::Paragraph{}, rtf::Paragraph{{}, {{plain, "last"}}}};

  const std::string bytes = rtf::write(doc);
  // Every byte is below 0x80, so any character above ASCII has to be written as an escape.
  for (const char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "the writer's RTF is ASCII";
  EXPECT_NE(bytes.find("\\u937?"), std::string::npos);

  rtf::Document back;
  std::string error;
  ASSERT_TRUE(rtf::read(bytes, back, &error)) << error;
  EXPECT_EQ(back.fonts.at(1).name, doc.fonts.at(1).name);
  EXPECT_EQ(back.fonts.at(1).family, "froman");
  ASSERT_EQ(back.colours.size(), 2u);
  // A default Colour is written as an empty entry and read back as automatic.
  EXPECT_TRUE(back.colours[0].automatic);
  EXPECT_EQ(back.colours[1].rgb, (Rgb{0x12, 0x34, 0x56}));
  ASSERT_EQ(back.paragraphs.size(), 3u);
  EXPECT_EQ(back.paragraphs[0].tabStops, p.tabStops);
  ASSERT_EQ(back.paragraphs[0].runs.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.paragraphs[0].runs[i].text, p.runs[i].text);
    EXPECT_EQ(back.paragraphs[0].runs[i].format, p.runs[i].format);
  }
  EXPECT_EQ(back.paragraphs[1].text(), "");
  EXPECT_EQ(back.paragraphs[2].text(), "last");
}

// Bytes the code page leaves unassigned, such as 0x81, decode to the same code point and encode
// back to the same byte. A character with no byte in the code page encodes to -1.
TEST(Windows1252, DecodesThroughTheCodePageAndEncodesBack) {
  EXPECT_EQ(rtf::decodeWindows1252(0xE9), U'\u00E9');
  EXPECT_EQ(rtf::decodeWindows1252(0x80), U'\u20AC');
  EXPECT_EQ(rtf::decodeWindows1252(0x9F), U'\u0178');  // not the Latin-1 control
  EXPECT_EQ(rtf::decodeWindows1252(0x81), U'\u0081');  // as Windows decodes it
  EXPECT_EQ(rtf::encodeWindows1252(U'\u0081'), 0x81);
  EXPECT_EQ(rtf::encodeWindows1252(U'?'), '?');
  EXPECT_EQ(rtf::encodeWindows1252(U'\u20AC'), 0x80);
  EXPECT_EQ(rtf::encodeWindows1252(U'\u03A9'), -1);
}

}  // namespace
