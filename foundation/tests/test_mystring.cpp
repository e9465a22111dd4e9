#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/mymath.h"
#include "foundation/mystring.h"
#include "foundation/tests/commalocale.h"

namespace {

const long double NA = -MYLONGDOUBLERROR;

std::string text(const mystring& s) { return s.isNull() ? std::string("<null>") : std::string(s.getText()); }

mycodepage utf8() {
  mycodepage cp;
  cp.setUtf8();
  return cp;
}

TEST(MyString, NullEmptyAndBlank) {
  mystring s;
  EXPECT_TRUE(s.isNull());
  EXPECT_FALSE(s.isEmpty());
  EXPECT_STREQ(s.getTextOrEmpty(), "");
  EXPECT_EQ(s.getLength(), -1);
  EXPECT_EQ(s.getDecimals(), 9);
  EXPECT_EQ(s.getCodePage().getCodePage(), MYCODEPAGE_WINDOWS1252);
  s.assign("");
  EXPECT_FALSE(s.isNull());
  EXPECT_TRUE(s.isEmpty());
  EXPECT_TRUE(s.isNullOrBlank());
  EXPECT_FALSE(s.isBlank());
  s.assign("   ");
  EXPECT_TRUE(s.isBlank());
  s.assign(s.getText() + 1);  // its own text
  EXPECT_EQ(text(s), "  ");
  EXPECT_EQ(s.getTextOrEmpty(), s.getText());
  s.assign(static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.isNull());
}

TEST(MyString, CopyKeepsDecimalsAndCodePageButNotTokens) {
  mystring a("x,y");
  a.setCodePage(utf8());
  ASSERT_EQ(a.tokenize(","), 2);
  mystring b(a);
  EXPECT_EQ(text(b), "x,y");
  EXPECT_EQ(b.getCodePage().getCodePage(), MYCODEPAGE_UTF8);
  EXPECT_TRUE(b.getToken(0).isNull());
  EXPECT_EQ(text(a.getToken(1)), "y");
  a.append("!");  // appending keeps the tokens
  EXPECT_EQ(text(a.getToken(1)), "y");
  mystring moved(std::move(a));
  EXPECT_EQ(text(moved), "x,y!");
  EXPECT_TRUE(a.isNull());  // NOLINT: a moved-from string is null
}

TEST(MyString, SetDecimal) {
  struct Case {
    long double x;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {MYLONGDOUBLERROR, 9, "ERROR"},
      {std::nanl(""), 2, "ERROR"},
      {NA, 9, "NA"},
      {1.5L, 9, "1.500000000"},
      {-0.4L, 0, "0"},
      {-0.001L, 2, "-0.00"},
      {2.5L, 0, "2"},  // an exact tie goes to the even neighbour
      {3.5L, 0, "4"},
      {0.125L, 2, "0.12"},
      {1.005L, 2, "1.00"},  // 1.005 is stored just below the tie
      {2.675L, 2, "2.67"},
      {-123456789.0L, 0, "-123456789"},
      {1234567.891L, 1, "1234567.9"},
  };
  for (const auto& c : cases) {
    mystring s("previous");
    EXPECT_TRUE(s.setDecimal(c.x, c.decimals));
    EXPECT_EQ(text(s), c.expected) << static_cast<double>(c.x) << " with " << c.decimals;
  }
  mystring big;
  EXPECT_TRUE(big.setDecimal(ldexpl(1.0L, 10000), 2));  // 2^10000: 3011 digits, nothing cut
  ASSERT_EQ(big.getLength(), 3014);
  EXPECT_EQ(std::string(big.getText(), 8), "19950631");
  EXPECT_EQ(std::string(big.at(3008)), "376.00");
}

TEST_F(CommaLocale, NumbersKeepThePoint) {
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5");  // the locale is really in force
  mystring s;
  s.setDecimal(2.5L, 1);
  EXPECT_EQ(text(s), "2.5");
  s.appendDecimal(0.25L);
  EXPECT_EQ(text(s), "2.50.250000000");
  long double x = 0;
  EXPECT_TRUE(mystring("-1234.75").getDecimal(x));
  EXPECT_EQ(x, -1234.75L);
  EXPECT_FALSE(mystring("1,5").getDecimal(x));
  EXPECT_TRUE(isError(x));
  s.setLong(1234567L);
  EXPECT_EQ(text(s), "1234567");
  int i = 0;
  EXPECT_TRUE(mystring("1234567").getInt(i));
  EXPECT_EQ(i, 1234567);
  // Every printf-style helper writes numbers the same way: identifiers,
  // reports and files are read back by other programs.
  EXPECT_TRUE(s.format("%.2f %.1Lf", 0.5, 2.25L));
  EXPECT_EQ(text(s), "0.50 2.2");
  char bounded[16];
  EXPECT_EQ(formatBounded(bounded, sizeof bounded, "%011.8Lf", 1.5L), 11);
  EXPECT_STREQ(bounded, "01.50000000");
  // The process locale is back once the conversions are done.
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  EXPECT_STREQ(probe, "2,5");
}

TEST(MyString, GetDecimal) {
  struct Case {
    const char* text;
    bool ok;
    long double value;  // ERROR, NA or the value read
  };
  const Case cases[] = {
      {"ERROR", false, MYLONGDOUBLERROR}, {"NA", false, NA},       {"-.5", true, -0.5L},
      {"12.5", true, 12.5L},              {"+3", true, 3.0L},      {"5.", false, MYLONGDOUBLERROR},
      {" 5", false, MYLONGDOUBLERROR},    {".5", false, MYLONGDOUBLERROR},
      {"1e5", false, MYLONGDOUBLERROR},   {"1.2.3", false, MYLONGDOUBLERROR},
      {"-", false, MYLONGDOUBLERROR},     {"", false, MYLONGDOUBLERROR},
  };
  for (const auto& c : cases) {
    long double x = 7;
    EXPECT_EQ(mystring(c.text).getDecimal(x), c.ok) << c.text;
    if (isError(c.value))
      EXPECT_TRUE(isError(x)) << c.text;
    else
      EXPECT_EQ(x, c.value) << c.text;
  }
  // The words read the same from a UTF-8 text (a script's).
  mystring na("NA");
  na.setCodePage(utf8());
  long double x = 0;
  EXPECT_FALSE(na.getDecimal(x));
  EXPECT_TRUE(isNA(x));
  // A value beyond the range of long double is no number.
  mystring huge("1");
  huge.padRight('0', 5000);
  EXPECT_FALSE(huge.getDecimal(x));
  EXPECT_TRUE(isError(x));
}

TEST(MyString, Shapes) {
  struct Case {
    const char* text;
    bool decimal, integer, zero;
  };
  const Case cases[] = {
      {"12.5", true, false, false}, {"-.5", true, false, false}, {"+3", true, true, false},
      {"-", true, true, false},     {"1e5", false, false, false}, {"0", true, true, true},
      {"000", true, true, true},    {" -0 ", false, false, true}, {"+0", true, true, true},
      {"-00", true, true, true},    {"0.0", true, false, false}, {"   ", false, false, false},
      {"3-", false, false, false},
  };
  for (const auto& c : cases) {
    const mystring s(c.text);
    EXPECT_EQ(s.isDecimal(), c.decimal) << '"' << c.text << '"';
    EXPECT_EQ(s.isInteger(), c.integer) << '"' << c.text << '"';
    EXPECT_EQ(s.isZero(), c.zero) << '"' << c.text << '"';
  }
  EXPECT_FALSE(mystring().isZero());
  EXPECT_FALSE(mystring().isDecimal());
}

TEST(MyString, GetIntBounds) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {" -12 ", true, -12},
      {"0", true, 0},
      {"-0", true, 0},
      {"2147483647", false, MYINTERROR},
      {"2147483646", true, 2147483646},
      {"-2147483647", true, -2147483647},
      {"-2147483648", false, MYINTERROR},
      {"99999999999999999999", false, MYINTERROR},
      {"12a", false, MYINTERROR},
      {"1.0", false, MYINTERROR},
      {"+-5", false, MYINTERROR},
      {"-", false, MYINTERROR},
      {"", false, MYINTERROR},
      {"  ", false, MYINTERROR},
      {"+42", true, 42},
      {"-7", true, -7},
      {"+000", true, 0},
      {"7-", false, MYINTERROR},
  };
  for (const auto& c : cases) {
    int out = 7;
    EXPECT_EQ(mystring(c.text).getInt(out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.value) << '"' << c.text << '"';
  }
  long double big = 0;
  EXPECT_TRUE(mystring("99999999999999999999").getIntegerValue(big));
  EXPECT_EQ(big, 99999999999999999999.0L);
  // Short runs of digits are added up, long ones left to strtold: the same
  // values on both sides of the 18 digits, leading zeros counted.
  const struct {
    const char* text;
    bool ok;
    long double value;
  } values[] = {
      {"999999999999999999", true, 999999999999999999.0L},
      {"-1000000000000000000", true, -1000000000000000000.0L},
      {"000000000000000000000000007", true, 7.0L},
      {"-000000000000000012", true, -12.0L},
      {"-+0", false, MYLONGDOUBLERROR},
      {"-+00000000000000000000", false, MYLONGDOUBLERROR},
  };
  for (const auto& v : values) {
    long double value = 0;
    EXPECT_EQ(mystring(v.text).getIntegerValue(value), v.ok) << v.text;
    EXPECT_EQ(value, v.value) << v.text;
  }
  int out = 0;
  EXPECT_FALSE(mystring().getInt(out));
  EXPECT_EQ(out, MYINTERROR);
}

TEST(MyString, IntegersWritten) {
  mystring s("abc");
  ASSERT_EQ(s.tokenize("b"), 2);
  s.setInt(-42);
  EXPECT_EQ(text(s), "-42");
  EXPECT_TRUE(s.getToken(0).isNull());  // setInt starts from a cleared string
  s.appendInt(7);
  EXPECT_EQ(text(s), "-427");
  mystring n;
  n.appendInt(5);
  EXPECT_EQ(text(n), "5");
}

TEST(MyString, AppendAndPrepend) {
  mystring s;
  s.append(mystring("abc"));
  EXPECT_EQ(text(s), "abc");
  s.append(mystring());
  s.append(mystring(""));
  s.append(static_cast<const char*>(nullptr));
  EXPECT_EQ(text(s), "abc");
  s.append(s);  // itself
  EXPECT_EQ(text(s), "abcabc");
  s.append(s.at(4));  // a piece of its own text
  EXPECT_EQ(text(s), "abcabcbc");
  mystring n;
  n.append(mystring());
  EXPECT_TRUE(n.isNull());
  n.append(static_cast<const char*>(nullptr));
  EXPECT_TRUE(n.isNull());

  mystring p("b");
  EXPECT_FALSE(p.prepend(""));
  EXPECT_FALSE(p.prepend(nullptr));
  EXPECT_TRUE(p.prepend("a"));
  EXPECT_EQ(text(p), "ab");
  mystring q;
  EXPECT_TRUE(q.prepend("x"));
  EXPECT_EQ(text(q), "x");

  // Many appends grow the text without losing any byte.
  mystring many;
  for (int i = 0; i < 1000; ++i) many.append("0123456789");
  EXPECT_EQ(many.getLength(), 10000);
  EXPECT_EQ(std::string(many.at(9990)), "0123456789");
}

TEST(MyString, PadAndTruncate) {
  mystring s("ab");
  EXPECT_FALSE(s.padRight('.', 2));
  EXPECT_TRUE(s.padRight('.', 5));
  EXPECT_EQ(text(s), "ab...");
  EXPECT_TRUE(s.truncate(9, "~"));
  EXPECT_EQ(text(s), "ab...");
  EXPECT_TRUE(s.truncate(3, "~"));
  EXPECT_EQ(text(s), "ab.~");
  EXPECT_TRUE(s.truncate(1, nullptr));
  EXPECT_EQ(text(s), "a");
}

// Bytes are appended as they are, zero bytes included; no bytes may be given
// as a null pointer (an empty view), which makes a null string empty.
TEST(MyString, AppendBytes) {
  mystring s("ab");
  EXPECT_TRUE(s.appendBytes("c\0d", 3));
  EXPECT_EQ(s.getLength(), 5);
  EXPECT_EQ(std::string(s.getText(), 5), std::string("abc\0d", 5));
  EXPECT_TRUE(s.appendBytes(nullptr, 0));
  EXPECT_EQ(s.getLength(), 5);
  EXPECT_FALSE(s.appendBytes(nullptr, 1));
  mystring empty;
  EXPECT_TRUE(empty.appendBytes(nullptr, 0));
  EXPECT_TRUE(empty.isEmpty());
}

TEST(MyString, RemoveCollapseReplace) {
  struct Case {
    const char* text;
    const char* op;  // "remove", "collapse" or "replace"
    const char* a;
    const char* b;
    bool ok;
    const char* expected;
  };
  const Case cases[] = {
      {"aaa", "remove", "a", nullptr, true, ""},
      {"abcabc", "remove", "bc", nullptr, true, "aa"},
      {"abbc", "remove", "bc", nullptr, true, "ab"},
      {" 1 2  3 ", "remove", " ", nullptr, true, "123"},
      {"xyz", "remove", "q", nullptr, true, "xyz"},
      {"\xe9t\xe9", "remove", "\xe9", nullptr, true, "t"},
      {"abc", "remove", "", nullptr, false, "abc"},
      {"", "remove", "a", nullptr, false, ""},
      {"a   b  c", "collapse", " ", nullptr, true, "a b c"},
      {"xyxyxyz xy", "collapse", "xy", nullptr, true, "xyz xy"},
      {"aXXb", "replace", "XX", "Y", true, "aYb"},
      {"aXb", "replace", "X", "XX", true, "aXXb"},  // inserted text is not searched again
      {"XXX", "replace", "XX", "ab", true, "abX"},
      {"abc", "replace", "z", "y", true, "abc"},
      {"abc", "replace", "a", "", false, "abc"},
  };
  for (const auto& c : cases) {
    mystring s(c.text);
    bool ok = false;
    if (std::strcmp(c.op, "remove") == 0) ok = s.removeAll(c.a);
    if (std::strcmp(c.op, "collapse") == 0) ok = s.collapseRepeats(c.a);
    if (std::strcmp(c.op, "replace") == 0) ok = s.replaceAll(c.a, c.b);
    EXPECT_EQ(ok, c.ok) << c.op << " " << c.text;
    EXPECT_EQ(text(s), c.expected) << c.op << " " << c.text;
    EXPECT_EQ(s.getLength(), static_cast<int>(std::strlen(c.expected)));
  }
  mystring self("abab");
  EXPECT_TRUE(self.removeAll(self));
  EXPECT_TRUE(self.isEmpty());
}

TEST(MyString, Trim) {
  mystring s("--a-b--");
  EXPECT_TRUE(s.trim("-"));
  EXPECT_EQ(text(s), "a-b");
  mystring all("xxxx");
  EXPECT_TRUE(all.trimLeft("xx"));
  EXPECT_TRUE(all.isEmpty());
  mystring odd("xxx");
  EXPECT_TRUE(odd.trimRight("xx"));
  EXPECT_EQ(text(odd), "x");
  EXPECT_FALSE(odd.trim(""));
  mystring blank("   ");
  EXPECT_FALSE(blank.trim(" "));  // nothing is left for the left trim
  EXPECT_TRUE(blank.isEmpty());
}

TEST(MyString, UnescapeControls) {
  mystring s("a\\nbc");
  EXPECT_TRUE(s.unescapeControls());
  EXPECT_EQ(s.getLength(), 4);
  EXPECT_EQ(text(s), "a\nbc");
  mystring all("\\f\\n\\r\\t\\v");
  all.unescapeControls();
  EXPECT_EQ(text(all), "\f\n\r\t\v");
}

TEST(MyString, ChangeCaseInWindows1252AndUtf8) {
  mystring ansi("\xe9t\xe9 \xb5 \xff");  // "été µ ÿ" in Windows-1252
  EXPECT_TRUE(ansi.toUpper());
  // The micro sign has no upper case in Windows-1252 and stays; ÿ becomes Ÿ (0x9F).
  EXPECT_EQ(text(ansi), "\xc9T\xc9 \xb5 \x9f");
  EXPECT_TRUE(ansi.changeCase(false));
  EXPECT_EQ(text(ansi), "\xe9t\xe9 \xb5 \xff");

  mystring u("\xc3\xa9t\xc3\xa9");  // "été" in UTF-8
  u.setCodePage(utf8());
  EXPECT_TRUE(u.toUpper());
  EXPECT_EQ(text(u), "\xc3\x89T\xc3\x89");

  mystring bad("\xff\xfe");  // not UTF-8
  bad.setCodePage(utf8());
  EXPECT_FALSE(bad.toUpper());
  EXPECT_EQ(text(bad), "\xff\xfe");
  EXPECT_FALSE(mystring().toUpper());
  mystring empty("");
  EXPECT_TRUE(empty.toUpper());
}

TEST(MyString, AppendConvertsBetweenCodePages) {
  mystring e_utf8("\xc3\xa9");  // "é" in UTF-8
  e_utf8.setCodePage(utf8());

  mystring ansi("caf");
  EXPECT_TRUE(ansi.append(e_utf8));
  EXPECT_EQ(text(ansi), "caf\xe9");  // one Windows-1252 byte

  mystring other("caf");
  other.setCodePage(utf8());
  EXPECT_TRUE(other.append(e_utf8));
  EXPECT_EQ(text(other), "caf\xc3\xa9");  // the two bytes unchanged

  mystring back("caf\xe9");
  EXPECT_TRUE(back.convertCodePage(mycodepage(), utf8()));
  EXPECT_EQ(text(back), "caf\xc3\xa9");
  EXPECT_EQ(back.getCodePage().getCodePage(), MYCODEPAGE_WINDOWS1252);  // the attribute stays
  back.setCodePage(utf8());
  EXPECT_TRUE(back.convertToAnsi());
  EXPECT_EQ(text(back), "caf\xe9");
  EXPECT_EQ(back.getCodePage().getCodePage(), MYCODEPAGE_UTF8);

  // A character that Windows-1252 cannot hold fails the conversion, text unchanged.
  mystring greek("\xce\xa9");  // Ω
  greek.setCodePage(utf8());
  EXPECT_FALSE(greek.convertToAnsi());
  EXPECT_EQ(text(greek), "\xce\xa9");
  mystring target("x");
  EXPECT_FALSE(target.append(greek));
  EXPECT_EQ(text(target), "x");
}

TEST(MyString, WideText) {
  const mycodepage ansi;
  EXPECT_EQ(mystring::multiByteToWide(ansi, "\xe9\x80", nullptr, 0), 3);
  wchar_t wide[3];
  EXPECT_EQ(mystring::multiByteToWide(ansi, "\xe9\x80", wide, 3), 3);
  EXPECT_EQ(wide[0], L'\u00e9');
  EXPECT_EQ(wide[1], L'\u20ac');  // the euro sign
  EXPECT_EQ(wide[2], L'\0');
  EXPECT_EQ(mystring::multiByteToWide(ansi, "\xe9\x80", wide, 2), 0);  // too small
  char bytes[4];
  EXPECT_EQ(mystring::wideToMultiByte(utf8(), L"\u00e9", bytes, 4), 3);
  EXPECT_STREQ(bytes, "\xc3\xa9");

  const mystring s("\xe9t\xe9");
  const auto w = s.toWide();
  ASSERT_TRUE(w);
  EXPECT_EQ(std::wstring(w.get()), L"\u00e9t\u00e9");
  EXPECT_FALSE(mystring().toWide());

  mystring u;
  u.setCodePage(utf8());
  EXPECT_TRUE(u.setWide(L"\u00e9"));
  EXPECT_EQ(text(u), "\xc3\xa9");
  EXPECT_TRUE(u.setWide(L""));
  EXPECT_TRUE(u.isEmpty());
}

TEST(MyString, Comparison) {
  mystring a("Abc"), b("Abc"), c("abc");
  EXPECT_TRUE(a.equals(b));
  EXPECT_FALSE(a.equals(c));
  EXPECT_TRUE(a.equalsIgnoreCase(c));
  EXPECT_TRUE(mystring().equals(mystring()));
  EXPECT_FALSE(mystring().equals(mystring("")));
  mystring u("Abc");
  u.setCodePage(utf8());
  EXPECT_FALSE(a.equals(u));  // same bytes, another code page
  EXPECT_TRUE(a.differs(u));
  EXPECT_TRUE(a.equalsIgnoreCase(u));
  mystring eAnsi("\xc9t\xc9"), eUtf8("\xc3\xa9t\xc3\xa9");
  eUtf8.setCodePage(utf8());
  EXPECT_TRUE(eAnsi.equalsIgnoreCase(eUtf8));
  EXPECT_TRUE(mystring("abc").contains(mystring("bc")));
  EXPECT_FALSE(mystring("abc").contains(mystring()));
}

TEST(MyString, FindAndCutAtMarkers) {
  EXPECT_EQ(mystring("abcabc").find("ca"), 2);
  EXPECT_EQ(mystring("abc").find("x"), -1);
  EXPECT_EQ(mystring("").find("x"), -1);
  EXPECT_EQ(mystring().find("x"), -1);

  struct Case {
    const char* text;
    bool after;  // keepAfterLast, else keepBeforeLast
    bool ok;
    const char* expected;
  };
  const Case cases[] = {
      {"/dir/file.txt", false, true, "/dir"}, {"/file", false, true, "/"},
      {"file", false, false, "file"},         {"/dir/", true, true, ""},
      {"/dir/file.txt", true, true, "file.txt"}, {"", true, false, ""},
  };
  for (const auto& c : cases) {
    mystring s(c.text);
    EXPECT_EQ(c.after ? s.keepAfterLast("/") : s.keepBeforeLast("/"), c.ok) << c.text;
    EXPECT_EQ(text(s), c.expected) << c.text;
  }
  mystring n;
  EXPECT_FALSE(n.keepAfterLastOf("/"));
  EXPECT_TRUE(n.isNull());
}

TEST(MyString, ExtractBetween) {
  const mystring xml("<city>Rotterdam</city><city>Oslo</city><city></city>");
  char buffer[16];
  std::memset(buffer, 'Z', sizeof buffer);
  EXPECT_FALSE(xml.extractBetween("<city>", "</city>", buffer, 9, 0));  // one byte short
  EXPECT_STREQ(buffer, "result b");
  EXPECT_TRUE(xml.extractBetween("<city>", "</city>", buffer, 10, 0));
  EXPECT_STREQ(buffer, "Rotterdam");
  EXPECT_TRUE(xml.extractBetween("<city>", "</city>", buffer, 10, 1));
  EXPECT_STREQ(buffer, "Oslo");
  EXPECT_TRUE(xml.extractBetween("<city>", "</city>", buffer, 10, 2));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(xml.extractBetween("<city>", "</city>", buffer, 10, 3));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(xml.extractBetween("<c>", "</c>", buffer, 10, 0));   // no such element
  EXPECT_FALSE(xml.extractBetween("<c", "</city>", buffer, 10, 0));  // markers too short
  EXPECT_FALSE(xml.extractBetween("<city>", "</c>", buffer, 10, 0));
  EXPECT_FALSE(mystring("<city>x").extractBetween("<city>", "</city>", buffer, 10, 0));
  EXPECT_FALSE(xml.extractBetween("<city>", "</city>", nullptr, 10, 0));
  EXPECT_FALSE(xml.extractBetween("<city>", "</city>", buffer, 0, 0));
}

TEST(MyString, AppendWithSeparator) {
  mystring s;
  EXPECT_TRUE(s.appendWithSeparator("name", "/"));
  EXPECT_EQ(text(s), "/name");
  EXPECT_TRUE(s.appendWithSeparator(mystring("x"), mystring("/")));
  EXPECT_EQ(text(s), "/name/x");
  mystring d("/dir/");
  EXPECT_TRUE(d.appendWithSeparator("f", "/"));
  EXPECT_EQ(text(d), "/dir/f");
  EXPECT_FALSE(d.appendWithSeparator(nullptr, "/"));
  EXPECT_FALSE(d.appendWithSeparator(mystring(), mystring("/")));
  EXPECT_EQ(text(d), "/dir/f");
}

TEST(MyString, FileNamesAndPaths) {
  struct Case {
    std::string text;
    bool fileName, path;
  };
  const Case cases[] = {
      {"file.txt", true, false},
      {"/dir/file.txt", false, true},
      {"/dir/", false, false},
      {"dir/file", false, false},
      {"/", false, true},
      {"//x", false, false},
      {"/a/../b/./c", false, true},
      {".hidden", true, false},
      {"name.", true, false},
      {"com1", true, false},
      {".", false, false},
      {"..", false, false},
      {"C:", true, false},
      {"a\tb", false, false},
      {"/dir/a\nb", false, false},
      {"", false, false},
      {std::string(255, 'n'), true, false},
      {std::string(256, 'n'), false, false},
      {"/" + std::string(255, 'n'), false, true},
      {"/" + std::string(254, 'a') + "/bcd", false, true},   // 259 bytes
      {"/" + std::string(254, 'a') + "/bcde", false, false},  // 260 bytes do not fit the field
  };
  for (const auto& c : cases) {
    const mystring s(c.text.c_str());
    EXPECT_EQ(s.isValidFileName(), c.fileName) << c.text;
    EXPECT_EQ(s.isValidPath(), c.path) << c.text;
  }
  EXPECT_FALSE(mystring().isValidPath());
  EXPECT_FALSE(mystring::isValidFileNameChar('/'));
  EXPECT_FALSE(mystring::isValidFileNameChar('\r'));
  EXPECT_TRUE(mystring::isValidFileNameChar(':'));
  EXPECT_TRUE(mystring::isValidFileNameChar('\\'));
}

TEST(MyString, Tokenize) {
  mystring s("a,,b");
  EXPECT_EQ(s.tokenize(","), 3);
  EXPECT_EQ(text(s.getToken(0)), "a");
  EXPECT_TRUE(s.getToken(1).isEmpty());
  EXPECT_EQ(text(s.getToken(2)), "b");
  EXPECT_TRUE(s.getToken(3).isNull());
  EXPECT_TRUE(s.getToken(-1).isNull());

  mystring t("a,");
  EXPECT_EQ(t.tokenize(","), 2);
  EXPECT_TRUE(t.getToken(1).isEmpty());
  EXPECT_EQ(t.tokenize(";"), 1);
  EXPECT_EQ(text(t.getToken(0)), "a,");
  EXPECT_EQ(t.tokenize("::"), 1);
  mystring colons("a::::b:::c");
  EXPECT_EQ(colons.tokenize("::"), 4);  // a, empty, b, ":c"
  EXPECT_EQ(text(colons.getToken(3)), ":c");
  EXPECT_EQ(t.tokenize(""), -1);
  EXPECT_TRUE(t.getToken(0).isNull());
  EXPECT_EQ(mystring("").tokenize(","), -1);
  EXPECT_EQ(mystring().tokenize(","), -1);

  mystring u("x;y");
  u.setCodePage(utf8());
  u.tokenize(";");
  EXPECT_EQ(u.getToken(1).getCodePage().getCodePage(), MYCODEPAGE_UTF8);
  u.clearTokens();
  EXPECT_TRUE(u.getToken(0).isNull());
}

TEST(MyString, TokenizeSequence) {
  mystring s("2004-05-06 12");
  EXPECT_EQ(s.tokenizeSequence({"-", "-", " "}), 4);
  EXPECT_EQ(text(s.getToken(0)), "2004");
  EXPECT_EQ(text(s.getToken(1)), "05");
  EXPECT_EQ(text(s.getToken(2)), "06");
  EXPECT_EQ(text(s.getToken(3)), "12");
  mystring part("2004-05");
  EXPECT_EQ(part.tokenizeSequence({"-", "-", " "}), 2);
  EXPECT_EQ(text(part.getToken(1)), "05");
  EXPECT_TRUE(part.getToken(2).isNull());
  mystring order("12:30 45");  // a separator found stops the scan there
  EXPECT_EQ(order.tokenizeSequence({" ", ":"}), 2);
  EXPECT_EQ(text(order.getToken(1)), "45");
  EXPECT_EQ(mystring().tokenizeSequence({"-"}), -1);
}

TEST(MyString, FormatHasNoLengthLimit) {
  mystring s("old");
  EXPECT_FALSE(s.format(nullptr));
  const std::string big(5000, 'x');
  EXPECT_TRUE(s.format("<%s>%d", big.c_str(), 42));
  EXPECT_EQ(s.getLength(), 5004);
  EXPECT_EQ(std::string(s.at(4999)), "xx>42");
  // Its own text may be an argument.
  mystring t("ab");
  EXPECT_TRUE(t.format("%s-%s", t.getText(), t.getText()));
  EXPECT_EQ(text(t), "ab-ab");
}

TEST(BoundedHelpers, CopyBounded) {
  char target[8];
  std::memset(target, 'Z', sizeof target);
  EXPECT_EQ(copyBounded(target, "abc", 1), target);
  EXPECT_STREQ(target, "");
  EXPECT_EQ(target[1], 'Z');
  copyBounded(target, "abcdefghij", 8);
  EXPECT_STREQ(target, "abcdefg");
  std::memset(target, 'Z', sizeof target);
  copyBounded(target, "ab", 8);
  EXPECT_STREQ(target, "ab");
  for (int i = 2; i < 8; ++i) EXPECT_EQ(target[i], '\0');  // zero-filled
  target[0] = 'Q';
  copyBounded(target, "abc", 0);  // no room: nothing written
  EXPECT_EQ(target[0], 'Q');
  copyBounded(target, nullptr, 8);
  EXPECT_STREQ(target, "");
}

TEST(BoundedHelpers, AppendPathComponent) {
  struct Case {
    const char* path;
    const char* name;
    int size;
    const char* expected;  // null: refused, path unchanged
  };
  const Case cases[] = {
      {"/dir/", "x", 16, "/dir/x"}, {"/dir", "x", 16, "/dir/x"}, {"", "x", 16, "x"},
      {"/dir", "x", 7, "/dir/x"},   {"/dir", "xy", 7, nullptr},  {"", "abcdefgh", 8, nullptr},
  };
  for (const auto& c : cases) {
    char path[16];
    std::strcpy(path, c.path);
    char* result = appendPathComponent(path, c.name, c.size);
    if (c.expected) {
      EXPECT_EQ(result, path);
      EXPECT_STREQ(path, c.expected);
    } else {
      EXPECT_EQ(result, nullptr);
      EXPECT_STREQ(path, c.path);
    }
  }
  char path[8] = "/d";
  EXPECT_EQ(appendPathComponent(nullptr, "x", 8), nullptr);
  EXPECT_EQ(appendPathComponent(path, nullptr, 8), nullptr);
}

TEST(BoundedHelpers, FormatBoundedReportsTheWholeLength) {
  char target[8];
  EXPECT_EQ(formatBounded(target, sizeof target, "%d-%s", 12, "abcdef"), 9);
  EXPECT_STREQ(target, "12-abcd");
  EXPECT_EQ(formatBounded(target, sizeof target, "%s", "ok"), 2);
  EXPECT_STREQ(target, "ok");
  // Arguments may point into the target.
  EXPECT_EQ(formatBounded(target, sizeof target, "%s%s", target, target), 4);
  EXPECT_STREQ(target, "okok");
  // Beyond the 2048 bytes of scratch space nothing is lost.
  static char large[4000];
  const std::string big(3000, 'y');
  EXPECT_EQ(formatBounded(large, sizeof large, "%s!", big.c_str()), 3001);
  EXPECT_EQ(std::strlen(large), 3001u);
  EXPECT_EQ(large[3000], '!');
  EXPECT_EQ(formatBounded(nullptr, 0, "%d", 12345), 5);
}

}  // namespace
