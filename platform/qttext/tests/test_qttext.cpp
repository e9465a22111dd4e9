#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "platform/qttext/qttext.h"

namespace {

using namespace korvanta;

// Names typed by users reach the windows and come back byte for byte, the
// five bytes Windows-1252 leaves unassigned among them.
TEST(QtText, AnsiTextsCrossBothWaysUnchanged) {
  const struct {
    const char* ansi;
    const char* utf8;
  } cases[] = {
      {"\x80 \xE9", "€ é"},
      {"\x93Le Caf\xE9\x94 \x96 \x8C" "dipe\x99", "“Le Café” – Œdipe™"},
      {"\x91\x92\x84\x85\x8A\x9A\x9F", "‘’„…ŠšŸ"},
      {"Na\x81ve \x8D\x8F\x90\x9D \x80", "Na\u0081ve \u008D\u008F\u0090\u009D €"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fromAnsi(c.ansi), QString::fromUtf8(c.utf8)) << c.ansi;
    EXPECT_EQ(toAnsi(QString::fromUtf8(c.utf8)), c.ansi) << c.utf8;
  }
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(toAnsi(fromAnsi(all)), all);
  EXPECT_EQ(toAnsi(QString::fromUtf8("Ω 中")), "? ?");
  EXPECT_TRUE(fromAnsi(static_cast<const char*>(nullptr)).isEmpty());
}

// The characters a typed text loses to the code page are named, each once;
// Western names lose none.
TEST(QtText, CharactersOutsideAnsiAreNamedOnce) {
  const struct {
    const char* utf8;
    std::u32string outside;
    const char* numbers;
  } cases[] = {
      {"Zoë Müller", U"", ""},
      {"São Paulo? “Œdipe” €", U"", ""},
      {"Σωκράτης", U"Σωκράτης", "U+03A3 U+03C9 U+03BA U+03C1 U+03AC U+03C4 U+03B7 U+03C2"},
      {"村上 春樹", U"村上春樹", "U+6751 U+4E0A U+6625 U+6A39"},
      {"Anna Ωmega Ω", U"Ω", "U+03A9"},
      {"Ren\xF0\x9F\x99\x82", U"\U0001F642", "U+1F642"},
      // The controls of the bytes Windows-1252 leaves unassigned are no letters.
      {"A\xC2\x81" "b\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC2\x81", U"\u0081\u008D\u008F\u0090\u009D",
       "U+0081 U+008D U+008F U+0090 U+009D"},
  };
  for (const auto& c : cases) {
    const std::u32string outside = charactersOutsideAnsi(QString::fromUtf8(c.utf8));
    EXPECT_EQ(outside, c.outside) << c.utf8;
    EXPECT_EQ(characterNumbers(outside), c.numbers) << c.utf8;
  }
}

// A path keeps the file system's bytes; it never goes through the code page.
TEST(QtText, PathsCrossAsTheFileSystemsBytes) {
  const std::string bytes = "/tmp/\xC3\x89ph\xC3\xA9m\xC3\xA9rides/Andr\xC3\xA9 M\xC3\xBCller.xml";
  const QString shown = pathText(bytes);
  EXPECT_EQ(shown, QString::fromUtf8("/tmp/Éphémérides/André Müller.xml"));
  EXPECT_EQ(pathBytes(shown), bytes);
  EXPECT_TRUE(pathText(static_cast<const char*>(nullptr)).isEmpty());
}

}  // namespace
