#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "documents/horoscopexml.h"
#include "documents/xmlelements.h"
#include "documents/tests/birthvaluecases.h"
#include "documents/tests/charttexts.h"
#include "documents/tests/samplechart.h"
#include "foundation/tests/hostiledates.h"

namespace {

std::string toXml(const CarteduCiel& c) {
  const mystring text = horoscopeToXml(c);
  return std::string(text.getText(), static_cast<size_t>(text.getLength()));
}

std::unique_ptr<CarteduCiel> sample() {
  auto c = std::make_unique<CarteduCiel>();
  fillSampleChart(*c);
  return c;
}

bool read(const std::string& text, CarteduCiel& into, std::string* why = nullptr) {
  return ReadXml(&into, mystring(text.c_str()), why);
}

// Replaces the first occurrence of `from` (which must be there).
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Removes the element from its start tag through its end tag and line feed.
std::string without(const std::string& text, const std::string& name) {
  const size_t b = text.find("<" + name + ">");
  const std::string end = "</" + name + ">\n";
  const size_t e = text.find(end, b);
  EXPECT_NE(b, std::string::npos) << name;
  return text.substr(0, b) + text.substr(e + end.size());
}

// The content of the first element `name` replaced by `value`.
std::string withValue(const std::string& text, const std::string& name, const std::string& value,
                      size_t from = 0) {
  const std::string open = "<" + name + ">";
  const size_t b = text.find(open, from);
  const size_t e = text.find("</" + name + ">", b);
  EXPECT_NE(b, std::string::npos) << name;
  return text.substr(0, b + open.size()) + value + text.substr(e);
}

bool near(long double a, long double b, long double tolerance) { return std::fabs(a - b) <= tolerance; }

TEST(HoroscopeXml, WritesTheValueFormsOfTheFile) {
  auto c = sample();
  c->birthplace.longitude = -5.5L;
  c->birthplace.latitude = -33.875L;
  c->movablegeoplanetpositions[0].longitude = 215.12837L;
  c->birthjdut = 2451545.5L;
  c->meanrasunspeed = 0.5L;
  c->movablehouses[3] = MYLONGDOUBLERROR;
  const std::string xml = toXml(*c);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<horoscope>\n<version>\n"
                      "<major>2</major>\n<minor>4</minor>\n<release>4</release>\n</version>\n"
                      "<id>2000 01 01 12 -0.1 51.5</id>\n<person>\n<lastname>Smith</lastname>\n"
                      "<firstname>Anne</firstname>\n<sex>2</sex>\n</person>\n"
                      "<birthdatehourut>2000-01-01 12:00:00.00 GD</birthdatehourut>\n",
                      0),
            0u);
  for (const char* piece : {
           "<planetposition>\n<idplanet>0</idplanet>\n<longitude> 215d07'42.13200\"</longitude>\n",
           "<longitude>05h30'00.00\" W</longitude>\n<latitude> 33d52'30.00\" S</latitude>\n"
           "<timezone>12</timezone>\n</birthplace>\n<state>England</state>\n"
           "<country>United Kingdom</country>\n<zerodate>0285-01-01 00:00:00.00 JD</zerodate>\n",
           "<birthjdut>2451545.500000000</birthjdut>\n",
           "<meanrasunspeed>00.500000000000</meanrasunspeed>\n</horoscope>\n",
           "<houseposition>\n<nhouse>4</nhouse>\n<longitude>ERROR</longitude>\n</houseposition>\n",
           "<planetfriendships>\n<fs><tp>0</tp><p>0</p><rfs>-2</rfs><nfs>-2</nfs>\n</fs>\n",
           "<psub>\n<pid>0</pid>\n<sub>\n<n>0</n>\n<d>0</d>\n</sub><sub>\n<n>1</n>\n",
           "</sub></psub>\n",
           "<planetstrengths>\n<strengthdetail><idplanet>0</idplanet>\n"
           "<aexaltation>10.500000000</aexaltation>\n",
           "<atotal>356.500000000</atotal>\n</strengthdetail></planetstrengths>\n",
           "<strengthdetail><idhouse>0</idhouse>\n<ahlord>00.000000000</ahlord>\n",
           "<pq>\n<idp>0</idp>\n<ccq><cc>0</cc><q>-2</q>\n</ccq>\n",
           "<signsbindus><sign>\n<idsign>0</idsign>\n<ba>\n<a>0</a><bbr>0</bbr><bar>1</bar>\n</ba>\n",
           "<lunation>\n<moonday>",
           "</lunation>\n<planetfriendships>",
           "<fmaccuracy>2</fmaccuracy>\n<fmpath2binary>/usr/share/korvanta/lnxp1959p2060.405"
           "</fmpath2binary>\n",
       })
    EXPECT_NE(xml.find(piece), std::string::npos) << piece;
  EXPECT_EQ(xml.find('\r'), std::string::npos);
}

TEST(HoroscopeXml, ReadsBackWhatItWrote) {
  auto c = sample();
  auto back = std::make_unique<CarteduCiel>();
  ASSERT_TRUE(read(toXml(*c), *back));
  EXPECT_STREQ(back->id, c->id);
  EXPECT_STREQ(back->person.lastname, "Smith");
  EXPECT_EQ(back->person.sex, 2);
  EXPECT_TRUE(back->birthdatehourut == c->birthdatehourut);
  EXPECT_TRUE(back->birthdatehourlocale == c->birthdatehourlocale);
  EXPECT_TRUE(back->zerodate.isJulianCalendar());
  EXPECT_TRUE(near(back->birthjdet, c->birthjdet, 1e-9L));
  EXPECT_TRUE(near(back->birthplace.longitude, c->birthplace.longitude, 0.01L / 3600));
  EXPECT_TRUE(near(back->birthplace.latitude, 51.5L, 1e-9L));
  EXPECT_EQ(back->birthplace.timezone, 12);
  EXPECT_STREQ(back->state, "England");
  EXPECT_EQ(back->domification, 4);
  EXPECT_TRUE(near(back->siderealtime, c->siderealtime, 1e-5L / 3600 * M_PI / 12 * 1.01L));
  for (int i = 0; i < kBodyCount; ++i) {
    const BodyPosition &a = c->fixgeoplanetpositions[i], &b = back->fixgeoplanetpositions[i];
    EXPECT_EQ(b.idplanet, a.idplanet);
    EXPECT_TRUE(near(b.longitude, a.longitude, 0.6e-5L / 3600)) << i;
    EXPECT_TRUE(near(b.latitude, a.latitude, 0.6e-5L / 3600)) << i;
    EXPECT_TRUE(near(b.distance, a.distance, 1e-12L)) << i;
    EXPECT_EQ(b.isretro, a.isretro);
    EXPECT_TRUE(near(back->radec[i].ra, c->radec[i].ra, 0.6e-5L / 3600)) << i;
    EXPECT_TRUE(near(back->azimuthelevation[i].elevation, c->azimuthelevation[i].elevation, 1e-8L));
  }
  for (int i = 0; i < kHouseCount; ++i)
    EXPECT_TRUE(near(back->fixhouses[i], c->fixhouses[i], 1e-9L)) << i;
  EXPECT_TRUE(back->sunriseset.sunset == c->sunriseset.sunset);
  EXPECT_EQ(back->solarhour, 6);
  EXPECT_EQ(std::memcmp(back->planetfriendships, c->planetfriendships, sizeof c->planetfriendships), 0);
  EXPECT_EQ(std::memcmp(back->subs, c->subs, sizeof c->subs), 0);
  EXPECT_EQ(back->lords.monthlord, 4);
  EXPECT_TRUE(near(back->planetstrengths[6].atotal, 356.5L, 1e-9L));
  EXPECT_TRUE(near(back->planetstrengths[2].aorientation, 45.123456789L, 1e-9L));
  EXPECT_EQ(back->housestrengths[11].idhouse, 11);
  EXPECT_EQ(back->naturalqualitymoon, -1);
  EXPECT_EQ(std::memcmp(back->planetsqualities, c->planetsqualities, sizeof c->planetsqualities), 0);
  EXPECT_EQ(std::memcmp(back->signsbindus, c->signsbindus, sizeof c->signsbindus), 0);
  EXPECT_EQ(back->fmaccuracy, 2);
  EXPECT_STREQ(back->fmpath2binary, c->fmpath2binary);
  EXPECT_TRUE(near(back->meanrasunspeed, 0.0172L, 1e-12L));
  // Written again, the text is the same, byte for byte.
  EXPECT_EQ(toXml(*back), toXml(*c));
}

TEST(HoroscopeXml, TextBytesSurviveEscapingAndCodePage) {
  auto c = sample();
  // "é", "&", "<" and an end tag of its own.
  std::strcpy(c->person.lastname, "D\xE9 & <x></lastname>");
  std::strcpy(c->birthplace.city, "Trinidad\x01Tab\there");
  const std::string xml = toXml(*c);
  EXPECT_NE(xml.find("<lastname>D\xE9 &amp; &lt;x&gt;&lt;/lastname&gt;</lastname>"), std::string::npos);
  EXPECT_NE(xml.find("<city>Trinidad Tab here</city>"), std::string::npos);
  auto back = std::make_unique<CarteduCiel>();
  ASSERT_TRUE(read(xml, *back));
  EXPECT_STREQ(back->person.lastname, "D\xE9 & <x></lastname>");
  EXPECT_EQ(toXml(*back), xml);
}

// The texts of an element as a reader that follows the file's declaration
// (ISO-8859-1) gives them, in UTF-16.
std::u16string standardText(const std::string& xml, const char* name) {
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  while (!reader.atEnd())
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(name))
      return reader.readElementText().toStdU16String();
  ADD_FAILURE() << "no <" << name << "> or " << reader.errorString().toStdString();
  return {};
}

// Windows-1252 has letters at 0x80-0x9F where ISO-8859-1, which the file
// declares, has control characters: they are written as character references,
// every other byte as it stands, and each comes back as its byte.
TEST(HoroscopeXml, LettersBeyondIso88591AreCharacterReferences) {
  auto c = sample();
  std::strcpy(c->person.lastname, "D\x9C" "uf Zo\xEB M\xFCller \x80");  // "Dœuf Zoë Müller €"
  std::strcpy(c->person.firstname, "\x8A\x9A\x9F");                    // "ŠšŸ"
  const std::string xml = toXml(*c);
  EXPECT_NE(xml.find("<lastname>D&#339;uf Zo\xEB M\xFCller &#8364;</lastname>"), std::string::npos);
  EXPECT_NE(xml.find("<firstname>&#352;&#353;&#376;</firstname>"), std::string::npos);
  EXPECT_EQ(standardText(xml, "lastname"), u"D\u0153uf Zo\u00EB M\u00FCller \u20AC");
  EXPECT_EQ(standardText(xml, "firstname"), u"\u0160\u0161\u0178");
  auto back = std::make_unique<CarteduCiel>();
  ASSERT_TRUE(read(xml, *back));
  EXPECT_STREQ(back->person.lastname, c->person.lastname);
  EXPECT_STREQ(back->person.firstname, c->person.firstname);
  EXPECT_EQ(toXml(*back), xml);

  // Every byte of 0x80-0x9F: the 27 letters as references, the five bytes
  // Windows-1252 leaves empty (controls, no letters) as blanks; each reads
  // back as it was written.
  char all[33] = {};
  for (int i = 0; i < 32; ++i) all[i] = static_cast<char>(0x80 + i);
  std::memcpy(c->person.lastname, all, 29);
  c->person.lastname[29] = '\0';
  std::strcpy(c->person.firstname, all + 29);
  const std::string every = toXml(*c);
  int references = 0;
  for (size_t at = every.find("&#"); at != std::string::npos; at = every.find("&#", at + 1)) ++references;
  EXPECT_EQ(references, 27);
  std::string written(all, 32);
  for (const char unassigned : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
    EXPECT_EQ(every.find(unassigned), std::string::npos) << int(static_cast<unsigned char>(unassigned));
    written[static_cast<size_t>(static_cast<unsigned char>(unassigned) - 0x80)] = ' ';
  }
  ASSERT_TRUE(read(every, *back));
  EXPECT_EQ(std::string(back->person.lastname) + back->person.firstname, written);
  EXPECT_EQ(toXml(*back), every);
}

// The six texts of the birth data hold no control character, written or
// read: each of U+0001-U+001F and of the five controls of the bytes
// Windows-1252 leaves empty (U+0081, U+008D, U+008F, U+0090, U+009D) is
// written as a blank, whichever text holds it. A file holding one that XML
// lets it hold (a tab, a line end, the five), as its byte or as a character
// reference, reads with a blank in its place, the other texts as they were;
// one holding another (XML forbids them) is refused.
TEST(HoroscopeXml, AControlCharacterInATextIsABlankWrittenAndRead) {
  const char* const kTexts[6] = {"lastname", "firstname", "city", "county", "state", "country"};
  const auto textOf = [](const CarteduCiel& c, int i) -> std::string { return chartTexts(c)[static_cast<size_t>(i)]; };
  const std::string xml = toXml(*sample());
  for (const unsigned control : textControlBytes()) {
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(std::string(kTexts[i]) + " " + std::to_string(control));
      const std::string reference = "&#" + std::to_string(control) + ";";
      // A raw CR or CR LF is a line end, which XML reads as LF.
      const std::string raw(1, static_cast<char>(control));
      const bool xmlHolds = control == '\t' || control == '\n' || control == '\r' || control > 0x7F;
      for (const std::string& held : {reference, raw}) {
        auto back = std::make_unique<CarteduCiel>();
        const bool taken = read(withValue(xml, kTexts[i], "A" + held + "B"), *back);
        ASSERT_EQ(taken, xmlHolds);
        if (!taken) continue;
        EXPECT_EQ(textOf(*back, i), "A B");
        for (int j = 0; j < 6; ++j) {
          if (j == i) continue;
          EXPECT_EQ(textOf(*back, j), textOf(*sample(), j));
        }
      }
      auto chart = sample();
      std::strcpy(chartTexts(*chart)[static_cast<size_t>(i)], ("A" + raw + "B").c_str());
      const std::string written = toXml(*chart);
      EXPECT_NE(written.find("<" + std::string(kTexts[i]) + ">A B</"), std::string::npos);
    }
  }
}

// Files written before the references hold the raw bytes: they read as
// before, and saved again they change only at those letters.
TEST(HoroscopeXml, RawWindows1252BytesOfOlderFilesReadAsBefore) {
  auto c = sample();
  std::strcpy(c->person.lastname, "D\x9C" "uf \x80");
  const std::string xml = toXml(*c);
  const std::string older = replaced(replaced(xml, "&#339;", "\x9C"), "&#8364;", "\x80");
  ASSERT_NE(older, xml);
  auto back = std::make_unique<CarteduCiel>();
  ASSERT_TRUE(read(older, *back));
  EXPECT_STREQ(back->person.lastname, "D\x9C" "uf \x80");
  EXPECT_EQ(toXml(*back), xml);
}

// Each case changes a written file; the file is refused or read.
struct Edit {
  const char* what;
  std::string (*edit)(const std::string&);
  bool accepted;
};

const Edit kEdits[] = {
    {"no <sex>", [](const std::string& x) { return without(x, "sex"); }, false},
    {"sex 3", [](const std::string& x) { return replaced(x, "<sex>2</sex>", "<sex>3</sex>"); }, false},
    {"no <zerodate>", [](const std::string& x) { return without(x, "zerodate"); }, false},
    // A cusp its house system could not place, as the writer writes it.
    {"ERROR cusp",
     [](const std::string& x) {
       const size_t b = x.find("<longitude>", x.find("<nhouse>2</nhouse>")) + 11;
       return x.substr(0, b) + "ERROR" + x.substr(x.find("</longitude>", b));
     },
     true},
    {"ERROR sidereal time",
     [](const std::string& x) {
       const size_t b = x.find("<siderealtime>") + 14;
       return x.substr(0, b) + "ERROR" + x.substr(x.find("</siderealtime>"));
     },
     false},
    {"17 positions",
     [](const std::string& x) {
       const size_t b = x.find("<planetposition>", x.find("<fixgeoplanetpositions>"));
       const size_t e = x.find("</planetposition>\n", b) + 18;
       return x.substr(0, b) + x.substr(e);
     },
     false},
    {"empty <lords>",
     [](const std::string& x) {
       return x.substr(0, x.find("<lords>") + 7) + "  " + x.substr(x.find("</lords>"));
     },
     false},
    {"no <lunation>", [](const std::string& x) { return without(x, "lunation"); }, false},
    {"no <state>", [](const std::string& x) { return without(x, "state"); }, true},
    {"no <id>", [](const std::string& x) { return without(x, "id"); }, true},
    {"no <sunriseset>", [](const std::string& x) { return without(x, "sunriseset"); }, true},
    {"no <birthdatehourlocale>", [](const std::string& x) { return without(x, "birthdatehourlocale"); }, true},
    {"other version",
     [](const std::string& x) { return replaced(x, "<major>2</major>", "<major>9</major>"); }, true},
    {"CR LF",
     [](const std::string& x) {
       std::string out;
       for (char ch : x) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
       return out;
     },
     true},
    {"bare & of an older file",
     [](const std::string& x) {
       return replaced(x, "<country>United Kingdom</country>", "<country>Trinidad & Tobago</country>");
     },
     true},
};

TEST(HoroscopeXml, RefusesOrReadsEditedFiles) {
  const std::string xml = toXml(*sample());
  for (const Edit& e : kEdits) {
    auto c = std::make_unique<CarteduCiel>();
    EXPECT_EQ(read(e.edit(xml), *c), e.accepted) << e.what;
  }
  auto c = std::make_unique<CarteduCiel>();
  ASSERT_TRUE(read(replaced(xml, "<country>United Kingdom</country>",
                            "<country>Trinidad & Tobago &#233; &foo;</country>"),
                   *c));
  EXPECT_STREQ(c->country, "Trinidad & Tobago \xE9 &foo;");
}

// The first <longitude> from `from` on without its degree mark.
std::string withoutDegreeMark(const std::string& text, size_t from) {
  const size_t mark = text.find('d', text.find("<longitude>", from) + 11);
  return text.substr(0, mark) + text.substr(mark + 1);
}

// A value that cannot be read is refused with the element's name, never
// stored as the invalid value: such a file, once saved, could not reopen.
TEST(HoroscopeXml, UnreadableAnglesAndHouseNumbersAreRefusedWithTheElementsName) {
  const std::string xml = toXml(*sample());
  const size_t fixHouses = xml.find("<fixhouses>");
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"bare sidereal time", withValue(xml, "siderealtime", "1.5"), "bad <siderealtime>"},
      {"bare sidereal time with blanks", withValue(xml, "siderealtime", "  18.25 "), "bad <siderealtime>"},
      {"bare movable cusp", withValue(xml, "longitude", "123.5", xml.find("<movablehouses>")),
       "bad <longitude> in <houseposition> of <movablehouses>"},
      {"bare fixed cusp", withValue(xml, "longitude", "99", fixHouses),
       "bad <longitude> in <houseposition> of <fixhouses>"},
      // Twelve cusps but one house named twice: the fourth would stay unset.
      {"repeated house number", replaced(xml, "<nhouse>4</nhouse>", "<nhouse>2</nhouse>"),
       "bad <nhouse> in <houseposition> of <movablehouses>"},
      {"house number 13", withValue(xml, "nhouse", "13", fixHouses),
       "bad <nhouse> in <houseposition> of <fixhouses>"},
      {"house number 0", withValue(xml, "nhouse", "0", fixHouses),
       "bad <nhouse> in <houseposition> of <fixhouses>"},
      // A stored position: the Sun's longitude without its degree mark, a
      // bare latitude, a distance that is not a number.
      {"Sun without degree mark", withoutDegreeMark(xml, xml.find("<movablegeoplanetpositions>")),
       "bad <longitude> in <planetposition> of <movablegeoplanetpositions>"},
      {"bare planet longitude", withValue(xml, "longitude", "12.5", xml.find("<fixgeoplanetpositions>")),
       "bad <longitude> in <planetposition> of <fixgeoplanetpositions>"},
      {"bare planet latitude", withValue(xml, "latitude", "1.25", xml.find("<fixhelioplanetpositions>")),
       "bad <latitude> in <planetposition> of <fixhelioplanetpositions>"},
      {"empty planet latitude", withValue(xml, "latitude", " ", xml.find("<movablehelioplanetpositions>")),
       "bad <latitude> in <planetposition> of <movablehelioplanetpositions>"},
      {"distance not a number", withValue(xml, "distance", "far", xml.find("<movablegeoplanetpositions>")),
       "bad <distance> in <planetposition> of <movablegeoplanetpositions>"},
  };
  for (const auto& c : cases) {
    auto chart = std::make_unique<CarteduCiel>();
    std::string why;
    EXPECT_FALSE(read(c.text, *chart, &why)) << c.what;
    EXPECT_EQ(why, c.reason) << c.what;
  }
}

// A stored code out of its range is no value (the scripts would answer it,
// a house system 99 would be named HINDU): refused like the other
// unreadable values.
TEST(HoroscopeXml, StoredCodesOutOfTheirRangeAreRefused) {
  const std::string xml = toXml(*sample());
  const size_t lastSub = xml.rfind("<d>");
  const struct {
    const char* what;
    std::string text;
    const char* reason;  // "" when read
  } cases[] = {
      {"house system 99", withValue(xml, "domification", "99"), "bad <domification>"},
      {"house system 6", withValue(xml, "domification", "6"), "bad <domification>"},
      {"house system -1", withValue(xml, "domification", "-1"), "bad <domification>"},
      {"house system 261 (5 in its low byte)", withValue(xml, "domification", "261"), "bad <domification>"},
      {"house system not a number", withValue(xml, "domification", "four"), "bad <domification>"},
      {"house system 0", withValue(xml, "domification", "0"), ""},
      {"house system 5", withValue(xml, "domification", " 5 "), ""},
      {"first subdivision 99", withValue(xml, "d", "99"), "bad <d> in <subs>"},
      {"last subdivision 12", withValue(xml, "d", "12", lastSub), "bad <d> in <subs>"},
      {"a subdivision -2", withValue(xml, "d", "-2", lastSub), "bad <d> in <subs>"},
      {"a subdivision 267 (11 in its low byte)", withValue(xml, "d", "267"), "bad <d> in <subs>"},
      {"a subdivision of no place", withValue(xml, "d", "-1", lastSub), ""},
      {"a subdivision 11", withValue(xml, "d", "11"), ""},
  };
  for (const auto& c : cases) {
    auto chart = std::make_unique<CarteduCiel>();
    std::string why;
    EXPECT_EQ(read(c.text, *chart, &why), *c.reason == '\0') << c.what;
    EXPECT_EQ(why, c.reason) << c.what;
  }
}

// A date on a day its month does not have in its calendar is damage, refused
// like the other unreadable values, never moved into the next month.
TEST(HoroscopeXml, ADayTheMonthDoesNotHaveIsRefused) {
  const std::string xml = toXml(*sample());
  const struct {
    const char* element;
    const char* value;
    const char* reason;  // none: read
  } cases[] = {
      {"birthdatehourut", "1990-02-31 10:00:00.00 GD", "bad <birthdatehourut>: not a date and hour"},
      {"birthdatehourut", "1991-02-29 10:00:00.00 GD", "bad <birthdatehourut>: not a date and hour"},
      {"birthdatehourut", "1900-02-29 10:00:00.00 GD", "bad <birthdatehourut>: not a date and hour"},
      {"birthdatehourut", "1900-02-29 10:00:00.00 JD", nullptr},
      {"birthdatehourut", "2000-02-29 10:00:00.00 GD", nullptr},
      {"zerodate", "0285-02-30 00:00:00.00 JD", "bad <zerodate>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto chart = std::make_unique<CarteduCiel>();
    std::string why;
    // The local date-hour the same moment, as a birth's two are.
    const std::string text =
        std::string(c.element) == "birthdatehourut" ? withValue(xml, "birthdatehourlocale", c.value) : xml;
    EXPECT_EQ(read(withValue(text, c.element, c.value), *chart, &why), c.reason == nullptr);
    if (c.reason) {
      EXPECT_EQ(why, c.reason);
    } else {
      EXPECT_EQ(std::string(chart->birthdatehourut.toText().getText()), c.value);
    }
  }
}

// Each value of the birth data is read at the bound of its range and refused
// one past it naming its element, as New horoscope, the import and the
// script command take and refuse it; a zone number too.
TEST(HoroscopeXml, EachBirthValueIsReadWithinItsRangeOrRefusedNamingItsElement) {
  using namespace birthvaluecases;
  const std::string xml = toXml(*sample());
  const auto feed = [&](const Birth& b) {
    std::string text = xml;
    const struct {
      const char* name;
      std::string value;
    } values[] = {{"lastname", b.lastName},  {"firstname", b.firstName},          {"county", b.county},
                  {"city", b.city},          {"state", b.state},                  {"country", b.country},
                  {"birthdatehourut", b.ut.text()}, {"birthdatehourlocale", b.local.text()}};
    for (const auto& v : values) text = withValue(text, v.name, v.value);
    text = withValue(text, "longitude", b.longitude, text.find("<birthplace>"));
    text = withValue(text, "latitude", b.latitude, text.find("<birthplace>"));
    Outcome o;
    o.taken = read(text, o.chart, &o.refusal);
    return o;
  };
  const auto names = [](const Outcome& o, const Case& c) {
    const auto begins = [&](const std::string& head) { return o.refusal.rfind(head, 0) == 0; };
    switch (c.refused) {
      case Field::lastName: return begins("<lastname>: at most 29 characters (30 given).");
      case Field::firstName: return begins("<firstname>: at most 29 characters (30 given).");
      case Field::city: return begins("<city>: at most 34 characters (35 given).");
      case Field::county: return begins("<county>: at most 30 characters (31 given).");
      case Field::state: return begins("<state>: at most 59 characters (60 given).");
      case Field::country: return begins("<country>: at most 59 characters (60 given).");
      case Field::local: return begins("bad <birthdatehourlocale>: ");
      case Field::ut: return begins("bad <birthdatehourut>: ") || begins("<birthdatehourut> ");
      case Field::correction: return begins("<birthdatehourlocale> and <birthdatehourut>: U.T. - Legal is ");
      case Field::longitude: return begins("<longitude> in <birthplace>");
      case Field::latitude: return begins("<latitude> in <birthplace>");
      case Field::none: break;
    }
    return false;
  };
  expectEachCase("horoscope file", feed, names);
  // A birth without its legal time (ComputeHoroscope's) keeps none.
  for (const char* none : {"ERROR", ""}) {
    auto c = std::make_unique<CarteduCiel>();
    ASSERT_TRUE(read(withValue(xml, "birthdatehourlocale", none), *c)) << none;
    EXPECT_FALSE(c->birthdatehourlocale.isValid());
  }
  // The zone number of the birth place: -1 (none) to what 16 bits hold.
  const struct {
    const char* zone;
    bool read;
  } zones[] = {{"-1", true}, {"32767", true}, {"-2", false}, {"32768", false}, {"70000", false}};
  for (const auto& z : zones) {
    auto c = std::make_unique<CarteduCiel>();
    std::string why;
    EXPECT_EQ(read(withValue(xml, "timezone", z.zone), *c, &why), z.read) << z.zone << " " << why;
    if (z.read) {
      EXPECT_EQ(c->birthplace.timezone, std::stoi(z.zone));
    } else {
      EXPECT_EQ(why, "bad <timezone> in <birthplace>: " + std::string(z.zone) + " is no zone number (-1 to 32767)");
    }
  }
}

// Every element is read by the one reader of its kind and refused naming
// the element: an angle with a letter anywhere ("4N8d" was 48 degrees,
// "<siderealtime>1S8h..." a negative sidereal time), without its unit or with
// text around it; an integer written otherwise than in digits ("12.7", "--1"
// was -1 as a zone number, an empty zone none); a number with an exponent
// or a comma; a date-hour off the one rule of its text; a text holding a
// character Windows-1252 cannot hold (once '?' without a word).
TEST(HoroscopeXml, EveryElementIsReadByTheReaderOfItsKind) {
  const std::string xml = toXml(*sample());
  struct Element {
    const char* name;
    const char* after;  // the element is the first of its name after this text
    std::string reason;
  };
  const auto refused = [&](const Element& e, const std::string& value) {
    const size_t from = *e.after ? xml.find(e.after) : 0;
    EXPECT_NE(from, std::string::npos) << e.after;
    auto chart = std::make_unique<CarteduCiel>();
    std::string why;
    EXPECT_FALSE(read(withValue(xml, e.name, value, from), *chart, &why)) << e.name << " " << value;
    return why;
  };
  const Element angles[] = {
      {"longitude", "<movablehelioplanetpositions>", "bad <longitude> in <planetposition> of <movablehelioplanetpositions>"},
      {"latitude", "<fixgeoplanetpositions>", "bad <latitude> in <planetposition> of <fixgeoplanetpositions>"},
      {"azimuth", "", "bad <azimuth> in <planetazimuthelevation>"},
      {"elevation", "", "bad <elevation> in <planetazimuthelevation>"},
      {"ra", "", "bad <ra> in <planetradec>"},
      {"dec", "", "bad <dec> in <planetradec>"},
      {"longitude", "<movablehouses>", "bad <longitude> in <houseposition> of <movablehouses>"},
      {"longitude", "<fixhouses>", "bad <longitude> in <houseposition> of <fixhouses>"},
      {"siderealtime", "", "bad <siderealtime>"},
  };
  const char* const hostileAngles[] = {"4N8d",         " 48d5W1'00.00000\"", " 48d51'N S",     "1S8h51'11.54841\"",
                                       " 48d51' N",    "N 48d51'",           "48d51'00.00\" E", "12.5",
                                       "--48d",        "-+48d",              "4 8d",            "48d51'00\" x",
                                       "48d60'",       "48d51'60\"",         "",                "48d\t51'"};
  for (const Element& e : angles)
    for (const char* value : hostileAngles) EXPECT_EQ(refused(e, value), e.reason) << value;

  const Element integers[] = {
      {"sex", "", "no sex 0, 1 or 2 in <person>"},
      {"domification", "", "bad <domification>"},
      {"solarhour", "", "bad <solarhour>"},
      {"idplanet", "<radec>", "bad <idplanet> in <planetradec>"},
      {"idplanet", "<azimuthelevation>", "bad <idplanet> in <planetazimuthelevation>"},
      {"idplanet", "", "bad <idplanet> in <planetposition> of <movablehelioplanetpositions>"},
      {"isretro", "", "bad <isretro> in <planetposition> of <movablehelioplanetpositions>"},
      {"nhouse", "<fixhouses>", "bad <nhouse> in <houseposition> of <fixhouses>"},
      {"yearlord", "", "bad <yearlord> in <lords>"},
      {"hourlord", "", "bad <hourlord> in <lords>"},
      {"rfs", "", "bad <rfs> in <planetfriendships>"},
      {"nfs", "", "bad <nfs> in <planetfriendships>"},
      {"d", "", "bad <d> in <subs>"},
      {"q", "", "bad <q> in <planetsqualities>"},
      {"bbr", "", "bad <bbr> in <signsbindus>"},
      {"bar", "", "bad <bar> in <signsbindus>"},
      {"fmaccuracy", "", "bad <fmaccuracy>"},
      {"naturalqualitymercury", "", "bad <naturalqualitymercury>"},
      {"idplanet", "<planetstrengths>", "bad <idplanet> in <strengthdetail> of <planetstrengths>"},
      {"idhouse", "", "bad <idhouse> in <strengthdetail> of <housestrengths>"},
      {"moonday", "", "bad <moonday> in <lunation>"},
      {"central", "", "bad <central> in <eclipse> of <lunation>"},
      {"forsun", "", "bad <forsun> in <eclipse> of <lunation>"},
  };
  const char* const hostileIntegers[] = {"12.7", "abc", "1e2", "", "--1", "-+1", "+-1", "1 2", "0x10", "1,0", "4N"};
  for (const Element& e : integers)
    for (const char* value : hostileIntegers)
      EXPECT_EQ(refused(e, value), *value || std::string(e.name) != "domification" ? e.reason : "no <domification>")
          << value;
  for (const char* value : hostileIntegers)
    EXPECT_EQ(refused({"timezone", "", ""}, value),
              "bad <timezone> in <birthplace>: " + std::string(value) + " is no zone number (-1 to 32767)");
  // A byte keeps no larger number.
  for (const char* value : {"128", "-129", "255", "256"})
    EXPECT_EQ(refused({"rfs", "", ""}, value), "bad <rfs> in <planetfriendships>") << value;
  // Every flag of the file is 0 or 1, read by the one reader of flags: any
  // other integer is refused naming its element, never read as 0 or 1.
  std::vector<Element> flags;
  for (const char* table : {"<movablegeoplanetpositions>", "<fixgeoplanetpositions>", "<movablehelioplanetpositions>",
                            "<fixhelioplanetpositions>"})
    flags.push_back({"isretro", table, ""});
  for (const char* flag :
       {"central", "total", "partial", "annular", "north", "nearequator", "ascnode", "penumbra", "iseclipse", "forsun"})
    flags.push_back({flag, "", ""});
  for (const Element& e : flags) {
    const std::string reason = std::string("bad <") + e.name + "> in " +
                               (*e.after ? std::string("<planetposition> of ") + e.after : "<eclipse> of <lunation>");
    for (const char* value : {"-1", "2", "100", "7", "-0 1", "1.0", "01x"})
      EXPECT_EQ(refused(e, value), reason) << e.name << " " << e.after << " " << value;
  }

  const Element numbers[] = {
      {"birthjdut", "", "bad <birthjdut>"},
      {"distance", "", "bad <distance> in <planetposition> of <movablehelioplanetpositions>"},
      {"aexaltation", "", "bad <aexaltation> in <strengthdetail> of <planetstrengths>"},
      {"ahlord", "", "bad <ahlord> in <strengthdetail> of <housestrengths>"},
      {"meanrasunspeed", "", "bad <meanrasunspeed>"},
      {"magnitude", "", "bad <magnitude> in <eclipse> of <lunation>"},
      {"maxiet", "", "bad <maxiet> in <eclipse> of <lunation>"},
  };
  for (const Element& e : numbers)
    for (const char* value : {"1e2", "1,5", "abc", "", "--1", ".5", "2.", "inf", "nan", "0x10", "1 2", "12d"})
      EXPECT_EQ(refused(e, value), e.reason) << value;

  const Element dates[] = {
      {"birthdatehourut", "", "bad <birthdatehourut>: not a date and hour"},
      {"birthdatehourlocale", "", "bad <birthdatehourlocale>: not a date and hour"},
      {"zerodate", "", "bad <zerodate>"},
      {"sunset", "", "bad <sunset> in <sunriseset>"},
      {"fullmoon", "", "bad <fullmoon> in <lunation>"},
  };
  for (const Element& e : dates)
    for (const char* value : hostiledates::kHostileDates) EXPECT_EQ(refused(e, value), e.reason) << value;

  const Element texts[] = {{"id", "", "<id>"},       {"lastname", "", "<lastname>"}, {"firstname", "", "<firstname>"},
                           {"county", "", "<county>"}, {"city", "", "<city>"},         {"state", "", "<state>"},
                           {"country", "", "<country>"}, {"fmpath2binary", "", "<fmpath2binary>"}};
  const std::string kCannotBeStored = " cannot be stored: the program keeps its texts in Windows-1252 (Western European letters).";
  for (const Element& e : texts) {
    EXPECT_EQ(refused(e, "&#20013;"), e.reason + ": the character U+4E2D" + kCannotBeStored);
    EXPECT_EQ(refused(e, "Ren&#233; &#20013;&#1488; &#128512;&#20013;"),
              e.reason + ": the characters U+4E2D U+05D0 U+1F600" + kCannotBeStored);
  }
  // Longer than its field: refused, never cut.
  EXPECT_EQ(refused({"id", "", ""}, std::string(100, 'x')), "<id>: at most 99 characters (100 given).");
  EXPECT_EQ(refused({"fmpath2binary", "", ""}, std::string(260, 'x')),
            "<fmpath2binary>: at most 259 characters (260 given).");
}

// What the reader takes it writes back in a form it takes again, whatever
// tolerated value the file held.
TEST(HoroscopeXml, WhatOpensCanBeSavedAndReopened) {
  const std::string xml = toXml(*sample());
  const std::string opened[] = {
      xml,
      withValue(xml, "longitude", "ERROR", xml.find("<movablehelioplanetpositions>")),
      withValue(xml, "longitude", "NA", xml.find("<fixgeoplanetpositions>")),
      withValue(xml, "distance", "ERROR", xml.find("<movablehelioplanetpositions>")),
      withValue(xml, "siderealtime", " 10d00'00.00000\""),  // degrees are an angle too
      withValue(xml, "meanrasunspeed", "NA"),
  };
  for (const std::string& text : opened) {
    auto first = std::make_unique<CarteduCiel>();
    std::string why;
    ASSERT_TRUE(read(text, *first, &why)) << why;
    auto second = std::make_unique<CarteduCiel>();
    EXPECT_TRUE(read(toXml(*first), *second, &why)) << why;
    EXPECT_EQ(toXml(*second), toXml(*first));
  }
}

TEST(HoroscopeXml, ToleratedValuesTakeTheirDocumentedMeaning) {
  const std::string xml = toXml(*sample());
  auto c = std::make_unique<CarteduCiel>();
  // A planet longitude ERROR reads as the invalid value.
  ASSERT_TRUE(read(replaced(xml, "<longitude>   0d30'00.00000\"</longitude>",
                            "<longitude>ERROR</longitude>"),
                   *c));
  EXPECT_TRUE(isError(c->movablehelioplanetpositions[0].longitude));
  // (House numbers outside 1-12 or named twice are refused: see
  // UnreadableAnglesAndHouseNumbersAreRefusedWithTheElementsName.)
  // Fewer <fs> than pairs: the missing pairs keep their earlier values.
  c = std::make_unique<CarteduCiel>();
  c->planetfriendships[17][17][0] = 77;
  const size_t lastFs = xml.rfind("<fs>");
  ASSERT_TRUE(read(xml.substr(0, lastFs) + xml.substr(xml.find("</planetfriendships>")), *c));
  EXPECT_EQ(c->planetfriendships[17][17][0], 77);
  EXPECT_EQ(c->planetfriendships[17][16][0], sample()->planetfriendships[17][16][0]);
  // Positions go by their order in the table, not by <idplanet>.
  c = std::make_unique<CarteduCiel>();
  const size_t t = xml.find("<movablegeoplanetpositions>\n") + 28;
  const size_t second = xml.find("<planetposition>", t + 1);
  const size_t third = xml.find("<planetposition>", second + 1);
  const std::string swapped = xml.substr(0, t) + xml.substr(second, third - second) +
                              xml.substr(t, second - t) + xml.substr(third);
  ASSERT_TRUE(read(swapped, *c));
  EXPECT_EQ(c->movablegeoplanetpositions[0].idplanet, 1);
  EXPECT_EQ(c->movablegeoplanetpositions[1].idplanet, 0);
}

TEST(HoroscopeXml, OverlongValuesReadAsTooSmallBuffers) {
  // A value as long as its work area (255 bytes inside <person>) reads as the
  // text "result buffer too small"; one byte less is read as it stands.
  const std::string xml = toXml(*sample());
  auto c = std::make_unique<CarteduCiel>();
  ASSERT_TRUE(read(replaced(xml, "<lastname>Smith", "<lastname>" + std::string(255, 'w')), *c));
  EXPECT_STREQ(c->person.lastname, "result buffer too small");
  // Shorter, it is the text of the file, refused when longer than its field.
  std::string why;
  EXPECT_FALSE(read(replaced(xml, "<lastname>Smith", "<lastname>" + std::string(254, 'w')), *c, &why));
  EXPECT_EQ(why, "<lastname>: at most 29 characters (254 given).");
  ASSERT_TRUE(read(replaced(xml, "<lastname>Smith", "<lastname>" + std::string(29, 'w')), *c));
  EXPECT_EQ(std::string(c->person.lastname), std::string(29, 'w'));
}

TEST(HoroscopeXml, ReadsElementsInAnyOrder) {
  std::string xml = toXml(*sample());
  // The person and the country moved to the end, on one line.
  const size_t pb = xml.find("<person>"), pe = xml.find("</person>\n") + 10;
  const std::string person = xml.substr(pb, pe - pb);
  xml.erase(pb, pe - pb);
  xml = without(xml, "country");
  xml = replaced(xml, "</horoscope>", person + "<country>Wales</country></horoscope>");
  auto c = std::make_unique<CarteduCiel>();
  ASSERT_TRUE(read(xml, *c));
  EXPECT_STREQ(c->person.lastname, "Smith");
  EXPECT_STREQ(c->country, "Wales");
}

TEST(HoroscopeXml, RefusesHostileOrBrokenFilesWithLineAndColumn) {
  const std::string xml = toXml(*sample());
  const std::string body = xml.substr(xml.find("<horoscope>"));
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"2 MiB", replaced(xml, "<id>", "<id>" + std::string(2 * 1024 * 1024, 'x'))},
      {"nested entities",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE horoscope [<!ENTITY a \"aaaaaaaaaa\">"
       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;\">]>\n" +
           replaced(body, "<lastname>Smith", "<lastname>&c;")},
      {"deep nesting", replaced(xml, "<id>", std::string("<x>") + "<x><x><x><x><x><x><x><x><x><x><x><x><x><x><x><x>" +
                                                 "</x></x></x></x></x></x></x></x></x></x></x></x></x></x></x></x></x><id>")},
      {"truncated", xml.substr(0, xml.size() / 2)},
      {"raw < in a value", replaced(xml, "<lastname>Smith", "<lastname>Sm<ith")},
  };
  for (const Case& k : cases) {
    auto c = std::make_unique<CarteduCiel>();
    std::string why;
    EXPECT_FALSE(read(k.text, *c, &why)) << k.what;
    EXPECT_EQ(why.rfind("line ", 0), 0u) << k.what << ": " << why;
    EXPECT_NE(why.find(", column "), std::string::npos) << k.what;
    EXPECT_STREQ(c->person.lastname, "") << k.what;
  }
}


// "line L, column C: " where Qt's stream reader stops on the text as it
// stands (at its error, or at a document type declaration).
std::string positionQtGives(const std::string& text) {
  QXmlStreamReader reader(QByteArray::fromStdString(text));
  reader.setNamespaceProcessing(false);
  while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::DTD) {
  }
  return "line " + std::to_string(reader.lineNumber()) + ", column " + std::to_string(reader.columnNumber()) + ": ";
}

TEST(HoroscopeXml, ErrorPositionsAreThoseOfTheFileAsItStands) {
  // Files on one line put the fault on the XML declaration's line, where the
  // reader works with room of its own after the declaration.
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  const std::string cases[] = {
      declaration + "<horoscope><id>x</idd></horoscope>",
      declaration + "<horoscope><id>x</id>",
      declaration + "  <horoscope><id>x</id></horoscope><extra/>",
      declaration + "<horoscope><id>x<</id></horoscope>",
      declaration + "<!DOCTYPE horoscope><horoscope/>",
      declaration,
      declaration + "\n<horoscope><id>x</idd></horoscope>",
      "<?xml version=\"1.0\"?><horoscope><id>x</id><id></horoscope>",
      "<horoscope><id>x</idd></horoscope>",
  };
  for (const std::string& text : cases) {
    auto c = std::make_unique<CarteduCiel>();
    std::string why;
    EXPECT_FALSE(read(text, *c, &why)) << text;
    EXPECT_EQ(why.substr(0, positionQtGives(text).size()), positionQtGives(text)) << text << "\n" << why;
  }
}

}  // namespace

// An element's text is all the character data directly inside it, the blanks
// and line breaks between its children included, in Windows-1252 bytes.
TEST(XmlElements, ElementTextIsItsCharacterDataInWindows1252) {
  XmlDocument document;
  std::string error;
  const QByteArray file(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<root>a<b>caf\xc3\xa9 \xe2\x82\xac \xce\xa9</b>\n\t<c/> \r\n<![CDATA[ x ]]>z</root>");
  ASSERT_TRUE(parseXmlElements(file, document, error)) << error;
  const XmlElement* root = document.top.firstChild;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "root");
  // The parser gives a CR LF as one LF, as XML asks.
  EXPECT_EQ(root->text, "a\n\t \n x z");
  ASSERT_NE(root->find("b"), nullptr);
  // Beyond Latin-1, the euro sign is its Windows-1252 byte; omega, which
  // Windows-1252 lacks, is '?'.
  EXPECT_EQ(root->find("b")->text, "caf\xe9 \x80 ?");
  ASSERT_NE(root->find("c"), nullptr);
  EXPECT_EQ(root->find("c")->text, "");
}
