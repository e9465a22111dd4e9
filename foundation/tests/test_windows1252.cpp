#include <gtest/gtest.h>

#include <string>

#include "foundation/mystring.h"
#include "foundation/windows1252.h"

namespace {

// Texts a user types, in Windows-1252 bytes and in UTF-8: the letters that
// Windows-1252 holds between 0x80 and 0x9F, and the five bytes it leaves
// unassigned, which stand for the control characters of the same number.
TEST(Windows1252, ConvertsEachByteAndBackUnchanged) {
  const struct {
    const char* ansi;
    const char* utf8;
  } cases[] = {
      {"\x80 12", "\u20AC 12"},
      {"\x93quoted\x94 \x91single\x92", "\u201Cquoted\u201D \u2018single\u2019"},
      {"\x8C" "uvre \x99 \x8A" "koda \x96 \x97", "\u0152uvre \u2122 \u0160koda \u2013 \u2014"},
      {"Andr\xE9 M\xFCller", "Andr\u00E9 M\u00FCller"},
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
      // An unassigned byte beside the others changes nothing of them.
      {"\x80\x81\x8C\x8D\x99\x9D\x93", "\u20AC\u0081\u0152\u008D\u2122\u009D\u201C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows1252::toUtf8(c.ansi), c.utf8) << c.ansi;
    EXPECT_EQ(windows1252::fromUtf8(c.utf8), c.ansi) << c.utf8;
    EXPECT_EQ(windows1252::fromUtf16(windows1252::toUtf16(c.ansi)), c.ansi);
  }
}

TEST(Windows1252, EveryByteRoundTripsAndWhatItCannotHoldIsAQuestionMark) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(windows1252::fromUtf8(windows1252::toUtf8(all)), all);
  EXPECT_EQ(windows1252::fromUtf16(windows1252::toUtf16(all)), all);
  EXPECT_EQ(windows1252::toUnicode(0x9F), U'\u0178');
  EXPECT_EQ(windows1252::fromUtf8("\u03A9 \u4E2D \U0001F600 x"), "? ? ? x");
  EXPECT_EQ(windows1252::fromUtf16(u"\U0001F600"), "?");  // one character, one mark
  EXPECT_EQ(windows1252::fromUtf8("a\xC3"), "a?");        // cut in the middle of a character
}

// The text class converts through the same table: a text holding an
// unassigned byte still converts, byte by byte.
TEST(Windows1252, TextClassConvertsThroughTheSameTable) {
  mycodepage utf8;
  utf8.setUtf8();
  mystring s("\x80\x81 \x99");
  ASSERT_TRUE(s.convertCodePage(mycodepage(), utf8));
  EXPECT_STREQ(s.getText(), "\u20AC\u0081 \u2122");
  ASSERT_TRUE(s.convertCodePage(utf8, mycodepage()));
  EXPECT_STREQ(s.getText(), "\x80\x81 \x99");
  // What it cannot hold still fails the text class's conversion, as before.
  mystring han("\u4E2D!");
  han.setCodePage(utf8);
  mystring ansi("x");
  EXPECT_FALSE(ansi.append(han));
  EXPECT_STREQ(ansi.getText(), "x");
}

}  // namespace

// The one verdict on a line: a UTF-8 mark at its start is passed over
// whatever follows it; then valid UTF-8 is UTF-8 (plain ASCII too), fed whole
// or a byte at a time; Windows-1252 letters, overlong forms, surrogates, code
// points past U+10FFFF and a character cut at the end are not.
TEST(Windows1252, TellsAUtf8LineFromAWindows1252One) {
  const struct {
    const char* what;
    std::string line;
    std::string_view after;  // the line after its mark
    bool utf8, ascii;
  } cases[] = {
      {"letters", "M\xC3\xBCller Jos\xC3\xA9", "M\xC3\xBCller Jos\xC3\xA9", true, false},
      {"after a mark", "\xEF\xBB\xBF" "M\xC3\xBCller", "M\xC3\xBCller", true, false},
      {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true, false},
      {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", true, false},
      {"plain ASCII", "Muller;Jose;", "Muller;Jose;", true, true},
      {"plain ASCII after a mark", "\xEF\xBB\xBF\"Smith\";Ann", "\"Smith\";Ann", true, true},
      {"a mark alone", "\xEF\xBB\xBF", "", true, true},
      {"two marks: the second is a character", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", true, false},
      {"Windows-1252", "M\xFCller", "M\xFCller", false, false},
      {"Windows-1252 after a mark", "\xEF\xBB\xBFM\xFCller", "M\xFCller", false, false},
      {"a mark inside is no mark", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF", true, false},
      {"overlong slash", "\xC0\xAF", "\xC0\xAF", false, false},
      {"overlong three bytes", "\xE0\x80\xAF", "\xE0\x80\xAF", false, false},
      {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80", false, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80", false, false},
      {"cut at the end", "Jos\xC3", "Jos\xC3", false, false},
      {"a lone continuation", "a\x80", "a\x80", false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const windows1252::LineBytes judged = windows1252::judgeLine(k.line);
    EXPECT_EQ(judged.text, k.after);
    EXPECT_EQ(judged.utf8, k.utf8);
    EXPECT_EQ(judged.ascii, k.ascii);
    windows1252::Utf8Scan scan;
    for (const char c : k.after) scan.feed(std::string_view(&c, 1));
    EXPECT_EQ(scan.isValid(), k.utf8);
  }
}

// A line as the readers of lines take it: UTF-8 text becomes the Windows-1252
// bytes of its letters, a letter Windows-1252 has no byte for is named (and
// stands as '?'); any other line stays as its bytes, a line with the mark of
// a Windows-1252 line among them.
TEST(Windows1252, ReadsALineAsUtf8OrAsWindows1252) {
  const struct {
    const char* what;
    std::string line;
    std::string text;
    bool utf8;
    std::u32string outside;
  } cases[] = {
      {"UTF-8", "Malm\xC3\xB6@Sk\xC3\xA5ne@", "Malm\xF6@Sk\xE5ne@", true, U""},
      {"the 0x80 row", "\xE2\x82\xAC \xC5\x92uvre \xE2\x80\x99", "\x80 \x8Cuvre \x92", true, U""},
      {"a mark passed over", "\xEF\xBB\xBF" "Malm\xC3\xB6", "Malm\xF6", true, U""},
      {"letters it has no byte for", "\xCE\xA3 \xCE\xA3 \xE2\x82\xAC \xF0\x9F\x98\x80 ?", "? ? \x80 ? ?", true,
       U"\u03A3\U0001F600"},
      {"Windows-1252", "Malm\xF6@Sk\xE5ne@", "Malm\xF6@Sk\xE5ne@", false, U""},
      {"marked", "\xC3\xA9lise@\xFF", "\xC3\xA9lise@\xFF", false, U""},
      {"plain ASCII", "Paris@", "Paris@", true, U""},
      {"a mark before ASCII", "\xEF\xBB\xBFParis", "Paris", true, U""},
      {"a mark before Windows-1252", "\xEF\xBB\xBF" "Malm\xF6@", "Malm\xF6@", false, U""},
      // U+FEFF anywhere but at the start is a character Windows-1252 has no byte for.
      {"U+FEFF after the mark", "\xEF\xBB\xBF\xEF\xBB\xBFParis", "?Paris", true, U"\uFEFF"},
      {"U+FEFF at the start of a field", "Paris@\xEF\xBB\xBF" "Second@", "Paris@?Second@", true, U"\uFEFF"},
      {"U+FEFF inside a field", "Bo\xEF\xBB\xBFm@", "Bo?m@", true, U"\uFEFF"},
      {"U+FEFF at the end", "Bom\xEF\xBB\xBF", "Bom?", true, U"\uFEFF"},
      // In a Windows-1252 line the same bytes are three letters.
      {"its bytes in Windows-1252", "Z\xFCrich@\xEF\xBB\xBF" "Second@", "Z\xFCrich@\xEF\xBB\xBF" "Second@", false,
       U""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const windows1252::LineText read = windows1252::readLineText(k.line);
    EXPECT_EQ(read.text, k.text);
    EXPECT_EQ(read.utf8, k.utf8);
    EXPECT_TRUE(read.outside == k.outside);
  }
  EXPECT_EQ(windows1252::characterNumbers(U"\u03A3\U0001F600"), "U+03A3 U+1F600");
}

// What every writer of Windows-1252 lines writes, the readers of lines read
// as it was written: a line that would pass for UTF-8 takes the mark after
// its last separator (put first when the line does not end with one), and
// then reads as its bytes; a line that begins with the bytes of a byte-order
// mark, which the reader would pass over, is written as UTF-8 text; any other
// line is written as it stands.
TEST(Windows1252, AMarkedLineReadsAsItWasWritten) {
  const struct {
    const char* what;
    std::string line, separator, written;
  } cases[] = {
      {"plain ASCII", "Paris@", "@", "Paris@"},
      {"Windows-1252 letters", "Malm\xF6@Sk\xE5ne@", "@", "Malm\xF6@Sk\xE5ne@"},
      {"letters that pass for UTF-8", "\xC3\xA9lise@", "@", "\xC3\xA9lise@\xFF"},
      {"no separator at its end", "1900@2000@0@\xC3\xA9t\xC3\xA9", "@", "1900@2000@0@\xC3\xA9t\xC3\xA9@\xFF"},
      {"tabs", "\xC3\xA9tats\t/x\t\t", "\t", "\xC3\xA9tats\t/x\t\t\xFF"},
      {"the separator given before", "\xC3\xA9lise;Jane;", "", "\xC3\xA9lise;Jane;\xFF"},
      {"after the bytes of a mark", "\xEF\xBB\xBF" "Malm\xC3\xB6@", "@",
       "\xC3\xAF\xC2\xBB\xC2\xBF" "Malm\xC3\x83\xC2\xB6@"},
      {"the bytes of a mark before ASCII", "\xEF\xBB\xBFParis@", "@", "\xC3\xAF\xC2\xBB\xC2\xBFParis@"},
      {"the bytes of a mark before Windows-1252", "\xEF\xBB\xBFZ\xFCrich@", "@",
       "\xC3\xAF\xC2\xBB\xC2\xBFZ\xC3\xBCrich@"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string written = windows1252::markedLine(k.line, k.separator);
    EXPECT_EQ(written, k.written);
    const windows1252::LineText read = windows1252::readLineText(written);
    EXPECT_EQ(read.text, windows1252::beginsWithUtf8Mark(k.line) ? k.line : written);
    EXPECT_TRUE(read.outside.empty());
  }
}

// A whole text of lines read at once is read line by line by the same
// verdict: each line UTF-8 or Windows-1252 by itself, the mark at the start
// of each passed over (texts joined into one), every line end kept as it
// stands.
TEST(Windows1252, ATextOfLinesIsReadLineByLine) {
  const struct {
    const char* what;
    std::string text, utf8;
  } cases[] = {
      {"UTF-8 after its mark", "\xEF\xBB\xBFRen\xC3\xA9\n", "Ren\xC3\xA9\n"},
      {"Windows-1252", "Ren\xE9\r\n\x80\r", "Ren\xC3\xA9\r\n\xE2\x82\xAC\r"},
      {"two joined texts, ASCII after the second mark", "\xEF\xBB\xBF" "a\r\n\xEF\xBB\xBF" "b\r\n", "a\r\nb\r\n"},
      {"Windows-1252 after the second mark", "\xEF\xBB\xBF" "a\n\xEF\xBB\xBFRen\xE9", "a\nRen\xC3\xA9"},
      {"UTF-8 after the second mark, after a CR", "a\r\xEF\xBB\xBFRen\xC3\xA9", "a\rRen\xC3\xA9"},
      {"lines of both kinds", "Ren\xC3\xA9\nRen\xE9\n\n", "Ren\xC3\xA9\nRen\xC3\xA9\n\n"},
      {"a mark inside a line stays", "a\xEF\xBB\xBF" "b", "a\xEF\xBB\xBF" "b"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(windows1252::utf8LinesText(k.text), k.utf8);
  }
}
