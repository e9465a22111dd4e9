// The tools' texts as text editors write them today: Windows-1252 or UTF-8,
// with or without the UTF-8 mark, lines of both kinds in one file, lines
// ended by LF, CR LF or a CR alone, the last one with no end. Every reader
// (Text to Cities, Text to Time zone, Text to Stars, Rebuild with its
// name.txt) takes each of them alike, the main program's lookup then finds
// every record by its name, and Regenerate writes the texts back in the one
// form Rebuild reads again into the same files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/stars.h"
#include "documents/citylookup.h"
#include "foundation/windows1252.h"
#include "tools/tests/toolsfixture.h"
#include "tools/textforms.h"

namespace fs = std::filesystem;

namespace {

// The texts of a small tree, each line as Windows-1252 bytes without its end.
const std::vector<std::string> kIvoryName = {"C\xF4te d'Ivoire"};
const std::vector<std::string> kIvoryCities = {
    "Abidjan@Lagunes \x80@00h16'01.00\" W@  5d19'00.00\" N@1@",
    "Bouak\xE9@Vall\xE9" "e du Bandama@00h20'12.00\" W@  7d41'00.00\" N@1@",
    "\x8C" "uf@Gb\xEAk\xEA@00h20'00.00\" W@  7d00'00.00\" N@2@",
};
const std::vector<std::string> kIvoryZone1 = {
    "1900-01-01 00:00:00.00 GD@1960-01-01 00:00:00.00 GD@-01h00'000\"@Heure d'\xE9t\xE9",
    "1960-01-01 00:00:00.00 GD@2100-01-01 00:00:00.00 GD@ 00h00'000\"@Temps universel \x80",
};
const std::vector<std::string> kIvoryZone2 = {
    "1900-01-01 00:00:00.00 GD@2100-01-01 00:00:00.00 GD@ 02h00'000\"@\x8C" "uvre",
};
const std::vector<std::string> kAustriaName = {"\xD6sterreich"};
const std::vector<std::string> kCarinthiaName = {"K\xE4rnten;\xD6sterreich"};
const std::vector<std::string> kCarinthiaCities = {
    "V\xF6lkermarkt@K\xE4rnten@00h58'00.00\" E@ 46d39'00.00\" N@1@",
};
const std::vector<std::string> kCarinthiaZone1 = {
    "1900-01-01 00:00:00.00 GD@2100-01-01 00:00:00.00 GD@-01h00'000\"@Mitteleurop\xE4ische Zeit",
};
const std::vector<std::string> kStars = {
    "# \xC9toiles nomm\xE9" "es",
    "33719@2000-01-01 12:00:00.00 GD@Cital\xE1@6.29@G0V@ 07h00'18.03\"@-  5d22'01.80\"@-00h00'00.00775\"@"
    "   0d00'00.08030\"@Monoc\xE9ros",
    "7@2000-01-01 12:00:00.00 GD@\x8A" "aula \x80@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ 00h00'00.00000\"@"
    "   0d00'00.00000\"@\xC9toile",
};

enum class Encoding { windows1252, utf8, utf8Marked, mixed };

struct EncodingCase {
  const char* what;
  Encoding encoding;
};
const EncodingCase kEncodings[] = {
    {"Windows-1252", Encoding::windows1252},
    {"UTF-8", Encoding::utf8},
    {"UTF-8 with its mark", Encoding::utf8Marked},
    {"UTF-8 and Windows-1252 lines", Encoding::mixed},
};

struct LineEndCase {
  const char* what;
  const char* end;
  bool atLast;  // the last line has its end too
};
const LineEndCase kLineEnds[] = {
    {"LF", "\n", true},         {"CR LF", "\r\n", true},        {"CR", "\r", true},
    {"CR LF, none at the end", "\r\n", false}, {"CR, none at the end", "\r", false},
};

// The text of some lines as an editor would save them. Mixed: the first
// line of each file in UTF-8, the next in Windows-1252, and so on.
std::string textOf(const std::vector<std::string>& lines, Encoding encoding, const char* end, bool atLast) {
  std::string text = encoding == Encoding::utf8Marked ? std::string(windows1252::kUtf8ByteOrderMark) : "";
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool utf8 = encoding == Encoding::utf8 || encoding == Encoding::utf8Marked ||
                      (encoding == Encoding::mixed && i % 2 == 0);
    text += utf8 ? windows1252::toUtf8(lines[i]) : lines[i];
    if (i + 1 < lines.size() || atLast) text += end;
  }
  return text;
}

// The text the tools write of those lines: Windows-1252, CR LF.
std::string toolsText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

template <typename T>
std::vector<T> recordsOf(const std::vector<std::string>& lines, bool (*fromLine)(T*, const char*)) {
  std::vector<T> records;
  for (const std::string& line : lines) {
    if (line[0] == '#') continue;
    T record{};
    EXPECT_TRUE(fromLine(&record, (line + "\r\n").c_str())) << line;
    records.push_back(record);
  }
  return records;
}

struct Found {
  bool ok = false;
  std::string city, longitude, date, feedback;
};

// The main program's lookup of a city, its legal time converted.
Found lookUp(const std::string& countries, const std::string& countryName, const std::string& stateName,
             const std::string& cityName, const char* legal) {
  char country[60], state[60], county[31] = "", city[35], lon[50], lat[50], date[50], feedback[400] = "";
  copyBounded(country, countryName.c_str(), sizeof country);
  copyBounded(state, stateName.c_str(), sizeof state);
  copyBounded(city, cityName.c_str(), sizeof city);
  copyBounded(date, legal, sizeof date);
  int16_t zone = 0;
  Found found;
  found.ok = lookUpCity(country, sizeof country, state, sizeof state, county, sizeof county, city, sizeof city, lon,
                        sizeof lon, lat, sizeof lat, date, sizeof date, feedback, sizeof feedback,
                        countries.c_str(), "", "", zone, true);
  found.city = city;
  found.longitude = lon;
  found.date = date;
  found.feedback = feedback;
  return found;
}

class EditorsTexts : public ToolsTest {
 protected:
  // The tree in one encoding and with one line end.
  void writeTree(const std::string& root, Encoding encoding, const LineEndCase& end) {
    const auto write = [&](const std::string& file, const std::vector<std::string>& lines) {
      fs::create_directories(fs::path(root + "/" + file).parent_path());
      writeWhole(root + "/" + file, textOf(lines, encoding, end.end, end.atLast));
    };
    write("Ivory/name.txt", kIvoryName);
    write("Ivory/lonlat.txt", kIvoryCities);
    write("Ivory/z1.txt", kIvoryZone1);
    write("Ivory/z2.txt", kIvoryZone2);
    write("Austria/name.txt", kAustriaName);
    write("Austria/Carinthia/name.txt", kCarinthiaName);
    write("Austria/Carinthia/lonlat.txt", kCarinthiaCities);
    write("Austria/Carinthia/z1.txt", kCarinthiaZone1);
  }

  // Every city of the tree found by the main program's lookup, by its name,
  // with the legal time of 1950-06-01 12:00 converted by its zone's period.
  void expectEveryCityFound(const std::string& countries) {
    const struct {
      std::string country, state, city, longitude, ut, period;
    } cities[] = {
        {kIvoryName[0], "", "Abidjan", "00h16'01.00\" W", "1950-06-01 11:00:00.00 GD", "Heure d'\xE9t\xE9"},
        {kIvoryName[0], "", "Bouak\xE9", "00h20'12.00\" W", "1950-06-01 11:00:00.00 GD", "Heure d'\xE9t\xE9"},
        {kIvoryName[0], "", "\x8C" "uf", "00h20'00.00\" W", "1950-06-01 14:00:00.00 GD", "\x8C" "uvre"},
        {kAustriaName[0], "K\xE4rnten", "V\xF6lkermarkt", "00h58'00.00\" E", "1950-06-01 11:00:00.00 GD",
         "Mitteleurop\xE4ische Zeit"},
    };
    for (const auto& c : cities) {
      SCOPED_TRACE(c.city);
      const Found f = lookUp(countries, c.country, c.state, c.city, "1950-06-01 12:00");
      ASSERT_TRUE(f.ok) << f.feedback;
      EXPECT_EQ(f.city, c.city) << f.feedback;
      EXPECT_EQ(f.longitude, c.longitude) << f.feedback;
      EXPECT_EQ(f.date, c.ut) << f.feedback;
      EXPECT_NE(f.feedback.find("Ok, correction found.\r\n" + c.period), std::string::npos) << f.feedback;
    }
  }

  // The binary files of the tree, each as its bytes.
  static std::vector<std::string> binaries(const std::string& root) {
    std::vector<std::string> bytes;
    for (const char* file : {"dircountries.kvt", "Ivory/lonlat.kvt", "Ivory/z1.kvt", "Ivory/z2.kvt",
                             "Austria/Carinthia/lonlat.kvt", "Austria/Carinthia/z1.kvt"})
      bytes.push_back(readWhole(root + "/" + file));
    return bytes;
  }
};

}  // namespace

TEST_F(EditorsTexts, EveryReaderTakesEveryEncodingAndLineEnd) {
  const std::vector<Ville> cities = recordsOf<Ville>(kIvoryCities, villeFromTextLine);
  const std::vector<RegimeHoraire> periods = recordsOf<RegimeHoraire>(kIvoryZone1, regimeHoraireFromTextLine);
  ASSERT_STREQ(cities[1].city, "Bouak\xE9");
  ASSERT_STREQ(cities[2].city, "\x8C" "uf");
  ASSERT_STREQ(periods[1].comment, "Temps universel \x80");
  const std::vector<star> stars = recordsOf<star>(kStars, starFromTextLine);
  ASSERT_STREQ(stars[0].name, "Cital\xE1");
  for (const EncodingCase& encoding : kEncodings) {
    for (const LineEndCase& end : kLineEnds) {
      SCOPED_TRACE(std::string(encoding.what) + ", " + end.what);
      boxes_.clear();
      const std::string root = path("countries");
      fs::remove_all(root);
      fs::remove_all(path("single"));
      fs::create_directories(path("single"));

      // Text to Cities, Text to Time zone, Text to Stars.
      writeWhole(path("single/lonlat.txt"), textOf(kIvoryCities, encoding.encoding, end.end, end.atLast));
      EXPECT_EQ(textToCities(path("single/lonlat.txt").c_str(), path("single/lonlat.kvt").c_str()), 3);
      EXPECT_EQ(readWhole(path("single/lonlat.kvt")), recordsBytes(cities));
      writeWhole(path("single/z1.txt"), textOf(kIvoryZone1, encoding.encoding, end.end, end.atLast));
      EXPECT_EQ(textToTimeZone(path("single/z1.txt").c_str(), path("single/z1.kvt").c_str()), 2);
      EXPECT_EQ(readWhole(path("single/z1.kvt")), recordsBytes(periods));
      writeWhole(path("single/stars.txt"), textOf(kStars, encoding.encoding, end.end, end.atLast));
      EXPECT_EQ(textToStars(path("single/stars.txt").c_str(), path("single/stars.kvt").c_str()), 2);
      std::unique_ptr<mylist_star> read(loadStarsFile(path("single/stars.kvt").c_str()));
      ASSERT_TRUE(read);
      ASSERT_EQ(read->getCount(), 2u);
      for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_STREQ(read->at(i)->GetName(), stars[i].name);
        EXPECT_STREQ(read->at(i)->GetComment(), stars[i].comment);
      }
      EXPECT_TRUE(boxes_.messages().empty()) << boxes_.messages()[0].text;

      // Rebuild of the tree, name.txt included; the lookup finds every city.
      writeTree(root, encoding.encoding, end);
      const RebuildResult rebuilt = rebuildCountriesDirectory(root.c_str(), path("rebuild.log").c_str(), nullptr);
      EXPECT_TRUE(rebuilt.walkOk) << readWhole(path("rebuild.log"));
      ASSERT_TRUE(rebuilt.directoryWritten);
      EXPECT_EQ(readWhole(path("rebuild.log")).find("***"), std::string::npos) << readWhole(path("rebuild.log"));
      EXPECT_EQ(readWhole(root + "/Ivory/lonlat.kvt"), recordsBytes(cities));
      const auto directory = readRecords<RepertoirePaysEtat>(root + "/dircountries.kvt");
      ASSERT_EQ(directory.size(), 3u);
      EXPECT_STREQ(directory[0].name, "C\xF4te d'Ivoire");
      EXPECT_STREQ(directory[1].name, "K\xE4rnten");
      EXPECT_STREQ(directory[1].owner, "\xD6sterreich");
      EXPECT_STREQ(directory[2].name, "\xD6sterreich");
      expectEveryCityFound(root);

      // Regenerate writes each text in the tools' own form, which Rebuild
      // reads again into the very same files.
      const std::vector<std::string> built = binaries(root);
      EXPECT_TRUE(regenerateCountriesTexts(root.c_str(), path("regenerate.log").c_str(), nullptr).walkOk);
      EXPECT_EQ(readWhole(root + "/Ivory/lonlat.txt"), toolsText(kIvoryCities));
      EXPECT_EQ(readWhole(root + "/Ivory/z1.txt"), toolsText(kIvoryZone1));
      EXPECT_EQ(readWhole(root + "/Austria/Carinthia/lonlat.txt"), toolsText(kCarinthiaCities));
      EXPECT_TRUE(rebuildCountriesDirectory(root.c_str(), path("rebuild.log").c_str(), nullptr).walkOk);
      EXPECT_EQ(binaries(root), built);
      expectEveryCityFound(root);
    }
  }
}

// Two records on one line, and a UTF-8 line holding a letter Windows-1252
// has no byte for: every reader refuses the line by its number and why,
// writes nothing, and Rebuild logs it.
TEST_F(EditorsTexts, ALineNoRecordCanHoldIsRefusedByItsNumber) {
  const std::string sigma = "\xCE\xA3";  // U+03A3 in UTF-8
  const struct {
    const char* what;
    TextToBinary reader;
    const char* file;
    std::vector<std::string> lines;  // the second is refused
    std::string why;
  } cases[] = {
      {"two cities on a line", textToCities, "lonlat.txt",
       {kIvoryCities[0], kIvoryCities[0] + kIvoryCities[1], kIvoryCities[2]},
       "Too many fields: a city line has 5"},
      {"two periods on a line", textToTimeZone, "z1.txt",
       {kIvoryZone1[0], kIvoryZone1[1] + kIvoryZone1[1]}, "Too many fields: a time-zone line has 4"},
      {"two stars on a line", textToStars, "stars.txt", {kStars[1], kStars[2] + "@" + kStars[2]},
       "Too many fields: a star line has 10"},
      {"a city with a Greek letter", textToCities, "lonlat.txt",
       {kIvoryCities[0], windows1252::toUtf8(kIvoryCities[1]) + sigma, kIvoryCities[2]},
       "The character U+03A3 cannot be stored: the program keeps its texts in Windows-1252 (Western European "
       "letters)"},
      {"a period with a Greek letter", textToTimeZone, "z1.txt",
       {kIvoryZone1[0], "2000-01-01 00:00:00.00 GD@2100-01-01 00:00:00.00 GD@ 00h00'000\"@" + sigma},
       "The character U+03A3 cannot be stored: the program keeps its texts in Windows-1252 (Western European "
       "letters)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* end : {"\r\n", "\r"}) {
      boxes_.clear();
      writeWhole(path(c.file), textOf(c.lines, Encoding::windows1252, end, true));
      writeWhole(path("out.kvt"), "old");
      std::string refusal;
      EXPECT_EQ(c.reader(path(c.file).c_str(), path("out.kvt").c_str(), nullptr, &refusal), -1);
      EXPECT_EQ(readWhole(path("out.kvt")), "old");
      EXPECT_EQ(refusal.rfind("Line 2: ", 0), 0u) << refusal;
      EXPECT_EQ(refusal.substr(refusal.size() - std::min(refusal.size(), c.why.size() + 1)), c.why + ")")
          << refusal;
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].caption, "Line not valid:");
    }
  }

  // Rebuild: the text is logged with the line and why, its binary file not written.
  makeFolder("countries/Ivory");
  writeWhole(path("countries/Ivory/name.txt"), kIvoryName[0]);
  writeWhole(path("countries/Ivory/lonlat.txt"), textOf(cases[0].lines, Encoding::utf8, "\r", false));
  const RebuildResult r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_FALSE(r.walkOk);
  EXPECT_FALSE(fs::exists(path("countries/Ivory/lonlat.kvt")));
  EXPECT_NE(readWhole(path("rebuild.log")).find(path("countries/Ivory/lonlat.txt") + ": Line 2: "), std::string::npos)
      << readWhole(path("rebuild.log"));
  EXPECT_NE(readWhole(path("rebuild.log")).find("(Too many fields: a city line has 5)"), std::string::npos);
}
