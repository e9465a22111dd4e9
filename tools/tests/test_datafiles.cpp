#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/myfile.h"
#include "foundation/temporaries.h"
#include "foundation/tests/linemarks.h"
#include "foundation/tests/lookalikenames.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/temporarynames.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/unreadfifo.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "tools/tests/toolsfixture.h"
#include "tools/textforms.h"

namespace {

Ville city(const char* name, const char* county, int16_t zone = 1) {
  Ville v;
  std::strcpy(v.city, name);
  std::strcpy(v.county, county);
  v.longitude = 1.5L;
  v.latitude = 45.25L;
  v.timezone = zone;
  return v;
}

RegimeHoraire regime(const char* start, const char* end, long double correction) {
  RegimeHoraire r;
  EXPECT_TRUE(r.start.setFromText(mystring(start))) << start;
  EXPECT_TRUE(r.end.setFromText(mystring(end))) << end;
  r.correction = correction;
  return r;
}

const char* const kCityLines[] = {
    "Paris@\xCEle-de-France@00h09'23.71\" E@ 48d51'12.28\" N@1@\r\n",
    "Lyon@Auvergne-Rh\xF4ne-Alpes@00h19'20.00\" E@ 45d45'00.00\" N@1@\r\n",
    "Nice@Provence@00h29'00.00\" E@ 43d42'00.00\" N@1@\r\n",
};

// The cities of kCityLines, as their lines give them.
std::vector<Ville> citiesOfLines() {
  std::vector<Ville> cities;
  for (const char* line : kCityLines) {
    Ville v;
    EXPECT_TRUE(villeFromTextLine(&v, line)) << line;
    cities.push_back(v);
  }
  return cities;
}

}  // namespace

using Sorting = ToolsTest;

TEST_F(Sorting, EqualKeysKeepFileOrderAndNamesSortByBytes) {
  const std::vector<Ville> cities = {city("aachen", "NRW"), city("Saint-Denis", "R\xE9union"),
                                     city("\xC9vry", "IDF"), city("Zurich", "ZH"),
                                     city("Saint-Denis", "\xCEle-de-France"), city("Saint-Denis", "Aisne")};
  writeWhole(path("lonlat.kvt"), recordsBytes(cities));
  ASSERT_EQ(sortDataFile(DataKind::cities, path("lonlat.kvt").c_str(), path("lonlat.sort").c_str()).count, 6);
  const auto sorted = readRecords<Ville>(path("lonlat.sort"));
  ASSERT_EQ(sorted.size(), 6u);
  const char* expected[][2] = {{"Saint-Denis", "R\xE9union"}, {"Saint-Denis", "\xCEle-de-France"},
                               {"Saint-Denis", "Aisne"},      {"Zurich", "ZH"},
                               {"aachen", "NRW"},             {"\xC9vry", "IDF"}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_STREQ(sorted[i].city, expected[i][0]) << i;
    EXPECT_STREQ(sorted[i].county, expected[i][1]) << i;
  }
  EXPECT_EQ(readWhole(path("lonlat.kvt")), recordsBytes(cities));  // the source is never changed

  // Regimes by start only; one record stays as it is; an empty source gives an empty file, a 105-byte
  // one nothing at all.
  const std::vector<RegimeHoraire> regimes = {regime("2000-01-01 00:00:00.00 GD", "2001-01-01 00:00:00.00 GD", 1),
                                              regime("1990-01-01 00:00:00.00 GD", "1991-01-01 00:00:00.00 GD", 2),
                                              regime("2000-01-01 00:00:00.00 GD", "2000-06-01 00:00:00.00 GD", 3)};
  writeWhole(path("z1.kvt"), recordsBytes(regimes));
  sortDataFile(DataKind::timeZones, path("z1.kvt").c_str(), path("z1.sort").c_str());
  const auto byStart = readRecords<RegimeHoraire>(path("z1.sort"));
  ASSERT_EQ(byStart.size(), 3u);
  EXPECT_EQ(byStart[0].correction, 2);
  EXPECT_EQ(byStart[1].correction, 1);
  EXPECT_EQ(byStart[2].correction, 3);
  writeWhole(path("one.kvt"), recordsBytes(std::vector<Ville>{cities[0]}));
  sortDataFile(DataKind::cities, path("one.kvt").c_str(), path("one.sort").c_str());
  EXPECT_EQ(readWhole(path("one.sort")), readWhole(path("one.kvt")));
  writeWhole(path("empty.kvt"), "");
  writeWhole(path("empty.sort"), "old contents");
  EXPECT_EQ(sortDataFile(DataKind::cities, path("empty.kvt").c_str(), path("empty.sort").c_str()).count, 0);
  EXPECT_EQ(readWhole(path("empty.sort")), "");
  writeWhole(path("bad.kvt"), std::string(105, 'x'));
  writeWhole(path("bad.sort"), "old contents");
  const FileJobResult bad = sortDataFile(DataKind::cities, path("bad.kvt").c_str(), path("bad.sort").c_str());
  EXPECT_EQ(bad.status, FileJobResult::badFileType);
  EXPECT_EQ(readWhole(path("bad.sort")), "old contents");
  EXPECT_TRUE(boxes_.messages().empty());
}

// A source that is no file of records is named with the reason, in every
// job that reads one.
TEST_F(Sorting, ASourceThatIsNoFileOfRecordsSaysWhy) {
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  writeWhole(path("short.kvt"), std::string(205, 'x'));
  const struct {
    const char* source;
    std::string reason;
  } cases[] = {{"pipe", "not a regular file"},
               {"short.kvt", "its length, 205 bytes, is not a whole number of 104-byte records"},
               {"missing.kvt", "No such file or directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const FileJobResult sorted = sortDataFile(DataKind::cities, path(c.source).c_str(), path("out.sort").c_str());
    EXPECT_EQ(sorted.status, FileJobResult::badFileType);
    EXPECT_EQ(sorted.reason, c.reason);
    EXPECT_EQ(binaryToText(DataKind::cities, path(c.source).c_str(), path("out.txt").c_str()).reason, c.reason);
    EXPECT_EQ(recordFileProblem(path(c.source).c_str(), 104), c.reason);
    EXPECT_FALSE(std::filesystem::exists(path("out.sort")));
  }
  writeWhole(path("whole.kvt"), std::string(208, 'x'));
  EXPECT_EQ(recordFileProblem(path("whole.kvt").c_str(), 104), "");
}

TEST_F(Sorting, SameFileByAnyPath) {
  writeWhole(path("z1.kvt"), "");
  EXPECT_TRUE(isSameFile(path("z1.kvt").c_str(), path("z1.kvt").c_str()));
  EXPECT_TRUE(isSameFile(path("z1.kvt").c_str(), (dir_ / "." / "z1.kvt").string().c_str()));
  EXPECT_TRUE(isSameFile(path("z1.kvt").c_str(), (dir_ / ".." / dir_.filename() / "z1.kvt").string().c_str()));
  EXPECT_FALSE(isSameFile(path("z1.kvt").c_str(), path("z2.kvt").c_str()));
}

using Transfers = ToolsTest;

TEST_F(Transfers, BinaryToText) {
  writeWhole(path("empty.kvt"), "");
  FileJobResult r = binaryToText(DataKind::cities, path("empty.kvt").c_str(), path("empty.txt").c_str());
  EXPECT_EQ(r.status, FileJobResult::done);
  EXPECT_EQ(r.count, 0);
  EXPECT_TRUE(std::filesystem::exists(path("empty.txt")));

  writeWhole(path("bad.kvt"), std::string(105, '\0'));
  r = binaryToText(DataKind::cities, path("bad.kvt").c_str(), path("bad.txt").c_str());
  EXPECT_EQ(r.status, FileJobResult::badFileType);
  EXPECT_FALSE(std::filesystem::exists(path("bad.txt")));

  // Lines keep the order of the file; a star that is not valid is left out, without a beep.
  const std::vector<Ville> cities = citiesOfLines();
  writeWhole(path("lonlat.kvt"), recordsBytes(cities));
  r = binaryToText(DataKind::cities, path("lonlat.kvt").c_str(), path("lonlat.txt").c_str());
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(readWhole(path("lonlat.txt")), std::string(kCityLines[0]) + kCityLines[1] + kCityLines[2]);
  star invalid;
  writeWhole(path("stars.kvt"), recordsBytes(std::vector<star>{invalid}));
  r = binaryToText(DataKind::stars, path("stars.kvt").c_str(), path("stars.txt").c_str());
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.leftOut, (std::vector<uint32_t>{0}));
  EXPECT_EQ(gToolsBeeps, 0);
}

// Windows-1252 names whose bytes would pass for UTF-8 ("\xC3\xA9lise"), and a
// name that begins with the bytes of the UTF-8 mark, come back through the
// texts the tools write as the files held them: such a line carries the mark
// of a Windows-1252 line after its last separator, and a line whose first
// bytes are the UTF-8 mark's, which its reader would pass over, is written in
// UTF-8. A line of plain Windows-1252 gets no mark.
TEST_F(Transfers, NamesThatWouldPassForUtf8ComeBackAsTheFileHeldThem) {
  const char* const mark = "\xFF\r\n";
  const std::vector<Ville> cities = {city("\xEF\xBB\xBFParis", ""), city("\xC3\xA9lise", ""),
                                     city("Z\xFCrich", "ZH"), city("Lyon", "R\xC3\xB4ne")};
  writeWhole(path("lonlat.kvt"), recordsBytes(cities));
  ASSERT_EQ(binaryToText(DataKind::cities, path("lonlat.kvt").c_str(), path("lonlat.txt").c_str()).count, 4);
  std::string text = readWhole(path("lonlat.txt"));
  EXPECT_EQ(text.rfind("\xC3\xAF\xC2\xBB\xC2\xBFParis@@", 0), 0u) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\xFF'), 2) << text;
  EXPECT_NE(text.find("1@" + std::string(mark) + "Z\xFCrich@ZH@"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 5), "1@" + std::string(mark));
  ASSERT_EQ(textToCities(path("lonlat.txt").c_str(), path("again.kvt").c_str()), 4);
  EXPECT_EQ(readWhole(path("again.kvt")), recordsBytes(cities));
  // Regenerate writes the same text.
  ASSERT_TRUE(regenerateCitiesText(path("lonlat.kvt").c_str(), path("regenerated.txt").c_str()));
  EXPECT_EQ(readWhole(path("regenerated.txt")), text);

  std::vector<RegimeHoraire> periods = {regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1),
                                        regime("2000-03-26 02:00:00.00 GD", "2000-10-29 03:00:00.00 GD", -2)};
  std::strcpy(periods[0].comment, "Hiver");
  std::strcpy(periods[1].comment, "\xC3\xA9t\xC3\xA9");
  writeWhole(path("z1.kvt"), recordsBytes(periods));
  ASSERT_EQ(binaryToText(DataKind::timeZones, path("z1.kvt").c_str(), path("z1.txt").c_str()).count, 2);
  text = readWhole(path("z1.txt"));
  EXPECT_EQ(text.substr(text.size() - 9), "\xC3\xA9t\xC3\xA9@" + std::string(mark)) << text;
  EXPECT_NE(text.find("@Hiver\r\n"), std::string::npos) << text;
  ASSERT_EQ(textToTimeZone(path("z1.txt").c_str(), path("again.kvt").c_str()), 2);
  EXPECT_EQ(readWhole(path("again.kvt")), recordsBytes(periods));

  std::vector<star> stars(2);
  const std::string starLine = "@2000-01-01 12:00:00.00 GD@Name@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ "
                               "00h00'00.00000\"@   0d00'00.00000\"@";
  ASSERT_TRUE(starFromTextLine(&stars[0], ("1" + starLine + "Etoile\r\n").c_str()));
  ASSERT_TRUE(starFromTextLine(&stars[1], ("2" + starLine + "Etoile\r\n").c_str()));
  std::strcpy(stars[0].comment, "\xC3\x89toile");
  std::strcpy(stars[1].name, "\xC3\x89toile");
  writeWhole(path("stars.kvt"), recordsBytes(stars));
  ASSERT_EQ(binaryToText(DataKind::stars, path("stars.kvt").c_str(), path("stars.txt").c_str()).count, 2);
  text = readWhole(path("stars.txt"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\xFF'), 2) << text;
  ASSERT_EQ(textToStars(path("stars.txt").c_str(), path("again.kvt").c_str()), 2);
  EXPECT_EQ(readWhole(path("again.kvt")), recordsBytes(stars));

  // The directories text, which no job reads back, is marked alike.
  RepertoirePaysEtat austria;
  std::strcpy(austria.name, "\xC3\x96sterreich");
  std::strcpy(austria.directory, "Austria");
  writeWhole(path("dircountries.kvt"), recordsBytes(std::vector<RepertoirePaysEtat>{austria}));
  ASSERT_EQ(binaryToText(DataKind::directories, path("dircountries.kvt").c_str(), path("dircountries.txt").c_str()).count,
            1);
  EXPECT_EQ(readWhole(path("dircountries.txt")), "\xC3\x96sterreich\tAustria\t\t\t" + std::string(mark));
  EXPECT_TRUE(boxes_.messages().empty());
}

// The three transfers to binary read each line by the one verdict on a
// line's text: a UTF-8 mark at the start of the first line or of a later one
// (texts joined into one) is passed over whatever follows it, ASCII,
// Windows-1252 bytes or UTF-8, and no name keeps its bytes; U+FEFF anywhere
// else, at the start of a later field, inside or at the end of any field, is
// a character Windows-1252 cannot hold, and refuses its line.
TEST_F(Transfers, AMarkStartingALineIsPassedOverAndUFeffElsewhereRefused) {
  using ToBinary = int (*)(const char*, const char*, std::string*, std::string*);
  const std::string place = "@00h09'23.71\" E@ 48d51'12.28\" N@1@";
  const std::string star = "@2000-01-01 12:00:00.00 GD@";
  const std::string starRest = "@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ 00h00'00.00000\"@   0d00'00.00000\"@";
  const struct {
    const char* what;
    ToBinary toBinary;
    std::function<std::string(const std::string&)> lineOf;  // a line holding the name
    std::string before;                                     // another record's line
    std::function<std::string(const std::string&)> nameIn;  // the name as the binary file holds it
  } kinds[] = {
      {"cities", textToCities, [&](const std::string& n) { return n + "@Andorra" + place; }, "Canillo@Andorra" + place,
       [&](const std::string& file) { return std::string(readRecords<Ville>(file).back().city); }},
      {"time zones", textToTimeZone,
       [](const std::string& n) { return "2000-03-26 02:00:00.00 GD@2000-10-29 03:00:00.00 GD@-02h00'000\"@" + n; },
       "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@winter",
       [&](const std::string& file) { return std::string(readRecords<RegimeHoraire>(file).back().comment); }},
      {"stars", textToStars, [&](const std::string& n) { return "2" + star + n + starRest + "Etoile"; },
       "1" + star + "Alpha" + starRest + "Etoile",
       [&](const std::string& file) { return std::string(readRecords<::star>(file).back().name); }},
  };
  for (const auto& kind : kinds) {
    for (const linemarks::Name& name : linemarks::namesAfterAMark())
      for (const linemarks::MarkedFile& file : linemarks::markedFiles(kind.before, kind.lineOf(name.inLine))) {
        SCOPED_TRACE(std::string(kind.what) + ", " + name.what + ", " + file.what);
        writeWhole(path("marked.txt"), file.text);
        std::string refusal;
        EXPECT_EQ(kind.toBinary(path("marked.txt").c_str(), path("marked.kvt").c_str(), nullptr, &refusal),
                  std::string(file.what).find("later") == std::string::npos ? 1 : 2)
            << refusal;
        EXPECT_EQ(kind.nameIn(path("marked.kvt")), name.kept);
      }
    std::vector<std::string> fields;
    const std::string line = kind.lineOf("Sant Julia");
    for (size_t at = 0;;) {
      const size_t next = line.find('@', at);
      fields.push_back(line.substr(at, next - at));
      if (next == std::string::npos) break;
      at = next + 1;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::string& field = fields[i];
      if (field.empty()) continue;
      for (const linemarks::MarkedFile& placed : linemarks::withFeff(field)) {
        if (i == 0 && std::string(placed.what).find("start") != std::string::npos) continue;  // the mark
        SCOPED_TRACE(std::string(kind.what) + ", field " + std::to_string(i) + ": " + placed.what);
        std::string feff;
        for (size_t k = 0; k < fields.size(); ++k) feff += (k ? "@" : "") + (k == i ? placed.text : fields[k]);
        writeWhole(path("feff.txt"), kind.before + "\r\n" + feff + "\r\n");
        std::filesystem::remove(path("feff.kvt"));
        std::string refusal;
        EXPECT_EQ(kind.toBinary(path("feff.txt").c_str(), path("feff.kvt").c_str(), nullptr, &refusal), -1) << feff;
        EXPECT_EQ(refusal.rfind("Line 2: ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find(linemarks::kFeffRefused), std::string::npos) << refusal;
        EXPECT_FALSE(std::filesystem::exists(path("feff.kvt")));
      }
    }
  }
}

namespace {

// Texts of every byte: each byte alone, between letters, first and last;
// every pair of bytes above ASCII (many of them UTF-8 by chance, some the
// mark's or the Windows-1252 mark's); the UTF-8 mark and a piece of it
// before a letter; a UTF-8 euro sign and a four-byte character.
std::vector<std::string> textsOfEveryByte() {
  std::vector<std::string> texts;
  for (int b = 1; b < 0x100; ++b) {
    const std::string c(1, static_cast<char>(b));
    for (const std::string& t : {c, "a" + c + "z", c + "az", "az" + c}) texts.push_back(t);
  }
  for (int x = 0x80; x < 0x100; ++x)
    for (int y = 0x80; y < 0x100; ++y) texts.push_back({static_cast<char>(x), static_cast<char>(y)});
  for (const char* t : {"\xEF\xBB\xBF" "a", "\xEF\xBB" "a", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) texts.push_back(t);
  return texts;
}

}  // namespace

// What a transfer to text writes, the transfer back reads as it was: the
// records of every text of one byte or two (textsOfEveryByte) in each text
// field of a city, a period and a star go to text; every record the text
// holds comes back byte for byte, in order, and those it does not hold are
// the records left out (a text the line cannot carry: "@", a line end, a
// blank at an end ...), never one read back as another nor a text refused.
TEST_F(Transfers, EveryTextATransferWritesComesBackAsItWas) {
  const std::vector<std::string> texts = textsOfEveryByte();
  const auto expectBack = [&](DataKind kind, const auto& records, int (*toBinary)(const char*, const char*, std::string*,
                                                                               std::string*)) {
    using T = typename std::decay_t<decltype(records)>::value_type;
    writeWhole(path("records.kvt"), recordsBytes(records));
    const FileJobResult r = binaryToText(kind, path("records.kvt").c_str(), path("records.txt").c_str());
    ASSERT_EQ(r.status, FileJobResult::done) << r.reason;
    std::vector<T> kept;
    size_t leftOut = 0;
    for (uint32_t i = 0; i < records.size(); ++i) {
      if (leftOut < r.leftOut.size() && r.leftOut[leftOut] == i) ++leftOut;
      else kept.push_back(records[i]);
    }
    ASSERT_EQ(leftOut, r.leftOut.size());
    EXPECT_EQ(r.count, static_cast<int>(kept.size()));
    std::string why, refusal;
    EXPECT_EQ(toBinary(path("records.txt").c_str(), path("back.kvt").c_str(), &why, &refusal),
              static_cast<int>(kept.size()))
        << why << " " << refusal;
    const std::string back = readWhole(path("back.kvt")), expected = recordsBytes(kept);
    EXPECT_EQ(back.size(), expected.size());
    for (size_t i = 0; i < kept.size() && !HasFailure(); ++i) {
      const size_t at = i * RecordCodec<T>::kStoredSize;
      EXPECT_EQ(back.substr(at, RecordCodec<T>::kStoredSize), expected.substr(at, RecordCodec<T>::kStoredSize))
          << "record " << i;
    }
    // The texts a line carries are most of them.
    EXPECT_GT(kept.size(), records.size() / 2);
  };

  std::vector<Ville> cities;
  for (const std::string& t : texts) {
    cities.push_back(city(t.c_str(), "County"));
    cities.push_back(city("Town", t.c_str()));
  }
  expectBack(DataKind::cities, cities, textToCities);

  std::vector<RegimeHoraire> periods;
  for (const std::string& t : texts) {
    periods.push_back(regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1));
    std::strcpy(periods.back().comment, t.c_str());
  }
  expectBack(DataKind::timeZones, periods, textToTimeZone);

  star model;
  ASSERT_TRUE(starFromTextLine(&model, "7@2000-01-01 12:00:00.00 GD@Seven@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ "
                                       "00h00'00.00000\"@   0d00'00.00000\"@kept\r\n"));
  std::vector<star> stars;
  for (const std::string& t : texts) {
    stars.push_back(model);
    std::strcpy(stars.back().name, t.c_str());
    stars.push_back(model);
    std::strcpy(stars.back().spectrum, t.c_str());
    stars.push_back(model);
    std::strcpy(stars.back().comment, t.c_str());
  }
  expectBack(DataKind::stars, stars, textToStars);
  EXPECT_TRUE(boxes_.messages().empty()) << boxes_.messages()[0].text;
}

// What a transfer writes, its reverse reads: a star of catalogue number 0
// (the editor's "no number", which a stars file may hold) has no line: it
// is left out and named, where "0@..." was once written and then refused
// with the whole text. A city of zone 0 (z0.kvt) comes back as it was.
TEST_F(Transfers, WhatATransferWritesItsReverseReads) {
  star numbered;
  ASSERT_TRUE(starFromTextLine(&numbered, "7@2000-01-01 12:00:00.00 GD@Seven@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ "
                                          "00h00'00.00000\"@   0d00'00.00000\"@kept\r\n"));
  star zero = numbered, negative = numbered;
  zero.id = 0;
  negative.id = -5;
  writeWhole(path("stars.kvt"), recordsBytes(std::vector<star>{zero, numbered, negative}));
  FileJobResult r = binaryToText(DataKind::stars, path("stars.kvt").c_str(), path("stars.txt").c_str());
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.leftOut, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(readWhole(path("stars.txt")).rfind("7@", 0), 0u);
  EXPECT_EQ(textToStars(path("stars.txt").c_str(), path("back.kvt").c_str()), 1);

  std::vector<Ville> cities = citiesOfLines();
  cities[1].timezone = 0;
  writeWhole(path("lonlat.kvt"), recordsBytes(cities));
  r = binaryToText(DataKind::cities, path("lonlat.kvt").c_str(), path("lonlat.txt").c_str());
  EXPECT_EQ(r.count, 3);
  EXPECT_TRUE(r.leftOut.empty());
  EXPECT_EQ(textToCities(path("lonlat.txt").c_str(), path("back.kvt").c_str()), 3);
  EXPECT_EQ(readWhole(path("back.kvt")), recordsBytes(cities));
}

TEST_F(Transfers, TextToBinaryStopsAtARefusedLine) {
  // Cities: the third line is refused; nothing is written.
  writeWhole(path("lonlat.txt"), std::string(kCityLines[0]) + kCityLines[1] + "Bad@@1h@north@1@\r\n" + kCityLines[2]);
  EXPECT_EQ(textToCities(path("lonlat.txt").c_str(), path("lonlat.kvt").c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(path("lonlat.kvt")));
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].caption, "Line not valid:");
  // The field it could not take, and its file.
  EXPECT_EQ(boxes_.messages()[0].text, "Line 3: Bad@@1h@north@1@\nLatitude not valid\n" + path("lonlat.txt"));
  EXPECT_TRUE(boxes_.messages()[0].taskModal);

  // A last line without a line end converts like the others.
  writeWhole(path("two.txt"), std::string(kCityLines[0]) + "Lyon@@00h19'20.00\" E@ 45d45'00.00\" N@1@");
  EXPECT_EQ(textToCities(path("two.txt").c_str(), path("two.kvt").c_str()), 2);
  // A source that cannot be read is named with the reason.
  boxes_.clear();
  EXPECT_EQ(textToCities(path("missing.txt").c_str(), path("never.kvt").c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(path("never.kvt")));
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Bad file type\n" + path("missing.txt") + "\nNo such file or directory");

  // Stars: comments after blanks are skipped; a '#' after text is no comment.
  const std::string star1 = "1@2000-01-01 12:00:00.00 GD@One@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ 00h00'00.00000\"@   0d00'00.00000\"@first\r\n";
  const std::string star2 = "2@2000-01-01 12:00:00.00 GD@Two@2.00@B1@ 02h00'00.00\"@   2d00'00.00\"@ 00h00'00.00000\"@   0d00'00.00000\"@has # inside\r\n";
  writeWhole(path("stars.txt"), "  \t# comment\r\n" + star1 + star2);
  boxes_.clear();
  EXPECT_EQ(textToStars(path("stars.txt").c_str(), path("stars.kvt").c_str()), 2);
  EXPECT_TRUE(boxes_.messages().empty());
  FileJobResult back = binaryToText(DataKind::stars, path("stars.kvt").c_str(), path("back.txt").c_str());
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(readWhole(path("back.txt")), star1 + star2);
  // The third star is refused: the stars file stays as it was.
  const std::string before = readWhole(path("stars.kvt"));
  writeWhole(path("stars.txt"), "  \t# comment\r\n" + star1 + star2 + "3@x@Three@@@@@@@\r\n" + star1);
  EXPECT_EQ(textToStars(path("stars.txt").c_str(), path("stars.kvt").c_str()), -1);
  EXPECT_EQ(readWhole(path("stars.kvt")), before);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].caption, "Line not valid:");
  EXPECT_EQ(boxes_.messages()[0].text.rfind("Line 4: ", 0), 0u);

  // A destination that cannot be written: -1 with the system's reason (the
  // command shows it).
  writeWhole(path("stars.txt"), star1);
  std::string why;
  EXPECT_EQ(textToStars(path("stars.txt").c_str(), path("no/such/folder.kvt").c_str(), &why), -1);
  EXPECT_EQ(why, "No such file or directory");
}

// Each line of the table that the transfer cannot read whole is refused with
// its number; the destination stays as it was, and no line is cut into two
// records.
TEST_F(Transfers, BadLinesAreRefusedWithTheirNumber) {
  const std::string good = std::string(kCityLines[0]) + kCityLines[1];
  const std::string tail = "@00h00'00.00\" E@ 0d00'00.00\" N@1@\r\n";
  // A county of one letter padded with TABs, which the reader takes out: the
  // length is the line's, not the county's.
  const std::string longCity = "A@b" + std::string(396 - tail.size(), '\t') + tail;  // 399 bytes
  const std::string fullCity = "A@b" + std::string(395 - tail.size(), '\t') + tail;  // 398 bytes
  ASSERT_EQ(longCity.size(), 399u);
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"longitude without its unit", "Paris@@48.85@ 48d51'12.28\" N@1@\r\n"},
      {"latitude without its unit", "Paris@@00h09'23.71\" E@48.85@1@\r\n"},
      {"longitude beyond 12 hours", "Far@@12h30'00.00\" E@ 1d00'00.00\" N@1@\r\n"},
      {"line longer than its record", longCity},
      {"line holding a NUL byte", std::string("Pa\0ris@@00h09'23.71\" E@ 48d51'12.28\" N@1@\r\n", 43)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    writeWhole(path("lonlat.txt"), good + c.line + kCityLines[2]);
    writeWhole(path("lonlat.kvt"), "old");
    EXPECT_EQ(textToCities(path("lonlat.txt").c_str(), path("lonlat.kvt").c_str()), -1);
    EXPECT_EQ(readWhole(path("lonlat.kvt")), "old");
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].caption, "Line not valid:");
    EXPECT_EQ(boxes_.messages()[0].text.rfind("Line 3: ", 0), 0u) << boxes_.messages()[0].text;
  }

  // A line of 398 bytes, its line end included, is still whole.
  boxes_.clear();
  writeWhole(path("full.txt"), good + fullCity);
  EXPECT_EQ(textToCities(path("full.txt").c_str(), path("full.kvt").c_str()), 3);
  EXPECT_TRUE(boxes_.messages().empty());

  // Time zones: a correction of 770,707 hours is refused on its line.
  const std::string zone = "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@CET\r\n";
  writeWhole(path("z1.txt"), zone + "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ 770707h00'000\"@x\r\n");
  boxes_.clear();
  EXPECT_EQ(textToTimeZone(path("z1.txt").c_str(), path("z1.kvt").c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(path("z1.kvt")));
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text.rfind("Line 2: ", 0), 0u);

  // Stars: a long comment line is refused too, never read as a star.
  const std::string star1 = "1@2000-01-01 12:00:00.00 GD@One@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ 00h00'00.00000\"@   0d00'00.00000\"@first\r\n";
  writeWhole(path("stars.txt"), "# short\r\n" + star1 + "# " + std::string(500, 'c') + "\r\n" + star1);
  boxes_.clear();
  EXPECT_EQ(textToStars(path("stars.txt").c_str(), path("stars.kvt").c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(path("stars.kvt")));
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text.rfind("Line 3: ", 0), 0u);
}

using TimeZoneCheck = ToolsTest;

TEST_F(TimeZoneCheck, Rules) {
  const char* a = "2000-01-01 00:00:00.00 GD";
  const char* b = "2000-03-26 02:00:00.00 GD";
  const char* c = "2000-10-29 03:00:00.00 GD";
  struct Case {
    std::vector<RegimeHoraire> regimes;
    bool passes;
    long count;
    const char* message;
  } cases[] = {
      {{regime(a, b, -1), regime(b, c, -2)}, true, 2, nullptr},
      {{regime(a, b, -1), regime("2000-03-26 02:00:01.00 GD", c, -2)}, false, 1, "Mismatch begin/end date"},
      {{regime(a, b, -12.5)}, true, 1, nullptr},
      {{regime(a, b, 12), regime(b, c, -14), regime(c, c, 7777)}, true, 3, nullptr},
      {{regime(a, b, 16.5)}, false, 0, "Bad time zone correction"},
      {{regime(b, a, 99)}, false, 0, "End date must be past begin date"},
      {{}, true, 0, nullptr},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    boxes_.clear();
    writeWhole(path("z.kvt"), recordsBytes(cases[i].regimes));
    FILE* f = std::fopen(path("z.kvt").c_str(), "rb");
    long count = -1;
    EXPECT_EQ(checkTimeZoneFile(f, count, true), cases[i].passes) << i;
    std::fclose(f);
    EXPECT_EQ(count, cases[i].count) << i;
    if (cases[i].message) {
      ASSERT_EQ(boxes_.messages().size(), 1u) << i;
      EXPECT_EQ(boxes_.messages()[0].text, cases[i].message) << i;
      EXPECT_EQ(boxes_.messages()[0].caption, "Error record number: " + std::to_string(cases[i].count)) << i;
    } else {
      EXPECT_TRUE(boxes_.messages().empty()) << i;
    }
  }
  writeWhole(path("z.kvt"), std::string(201, '\0'));
  FILE* f = std::fopen(path("z.kvt").c_str(), "rb");
  long count = -1;
  EXPECT_FALSE(checkTimeZoneFile(f, count, true));
  std::fclose(f);
  EXPECT_TRUE(boxes_.messages().empty());
  EXPECT_FALSE(checkTimeZoneFile(nullptr, count, true));
}

using Regeneration = ToolsTest;

TEST_F(Regeneration, NamesAndFailures) {
  const std::string zone = recordsBytes(std::vector<RegimeHoraire>{
      regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1)});
  const std::vector<Ville> cities = citiesOfLines();
  makeFolder("countries/France");
  makeFolder("countries/Empty");
  writeWhole(path("countries/France/LONLAT.KVT"), recordsBytes(cities));
  for (const char* name : {"z007.kvt", "Z3.kvt", "z0.kvt", "z3.kvt.bak", "z4.kvt.txt", "z5.kvt"})
    writeWhole(path("countries/France/") + name, zone);
  writeWhole(path("countries/Empty/lonlat.kvt"), "");
  // A link back to the countries folder: a loop, never walked twice.
  ASSERT_EQ(symlink(path("countries").c_str(), path("countries/France/loop").c_str()), 0);
  // A name the walk cannot look at: named with the system's reason.
  ASSERT_EQ(symlink(path("gone").c_str(), path("countries/Empty/lonlat.txt.old").c_str()), 0);

  FILE* log = std::fopen(path("rebuild.log").c_str(), "w+");
  // The loop and the name that is no zone's fail their steps, logged.
  EXPECT_FALSE(regenerateFolderTexts(path("countries").c_str(), log));
  std::fclose(log);
  EXPECT_EQ(readWhole(path("countries/France/lonlat.txt")),
            std::string(kCityLines[0]) + kCityLines[1] + kCityLines[2]);
  // Zone 0 and a capital Z are zone files, as the lookup takes them.
  for (const char* present : {"z0.txt", "z3.txt", "z5.txt"})
    EXPECT_TRUE(std::filesystem::exists(path("countries/France/") + present)) << present;
  for (const char* absent : {"Z3.txt", "z007.txt", "z7.txt", "z4.txt", "z4.kvt.txt.txt"})
    EXPECT_FALSE(std::filesystem::exists(path("countries/France/") + absent)) << absent;
  const std::string logText = readWhole(path("rebuild.log"));
  EXPECT_NE(logText.find("Cannot open directory " + path("countries/France/loop") +
                         ": a link leads back to a folder above it\n"),
            std::string::npos)
      << logText;
  EXPECT_NE(logText.find("*** " + path("countries/France/z007.kvt") +
                         " passed over: no zone number in its name (z0 to z32767)\n"),
            std::string::npos)
      << logText;
  EXPECT_NE(logText.find("Cannot stat " + path("countries/Empty/lonlat.txt.old") + ": " + std::strerror(ENOENT) + "\n"),
            std::string::npos)
      << logText;
  EXPECT_EQ(logText.find(path("countries/Empty/lonlat.kvt")), std::string::npos) << logText;  // no error
  EXPECT_EQ(readWhole(path("countries/Empty/lonlat.txt")), "");

  // A text that cannot be written: logged with the system's reason.
  makeFolder("countries/Busy/lonlat.txt");
  writeWhole(path("countries/Busy/lonlat.kvt"), recordsBytes(cities));
  log = std::fopen(path("busy.log").c_str(), "w+");
  regenerateFolderTexts(path("countries/Busy").c_str(), log);
  std::fclose(log);
  EXPECT_NE(readWhole(path("busy.log")).find(path("countries/Busy/lonlat.txt") + ": Is a directory\n"),
            std::string::npos)
      << readWhole(path("busy.log"));
  EXPECT_TRUE(std::filesystem::is_directory(path("countries/Busy/lonlat.txt")));

  // A binary file of the wrong length: its box names it and says why, and
  // the log says which translation failed.
  makeFolder("countries/Bad");
  writeWhole(path("countries/Bad/lonlat.kvt"), std::string(105, 'x'));
  boxes_.clear();
  log = std::fopen(path("bad.log").c_str(), "w+");
  EXPECT_FALSE(regenerateFolderTexts(path("countries/Bad").c_str(), log));
  std::fclose(log);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Bad file type\n" + path("countries/Bad/lonlat.kvt") +
                                           "\nits length, 105 bytes, is not a whole number of 104-byte records");
  EXPECT_EQ(boxes_.messages()[0].caption, "Error");
  EXPECT_NE(readWhole(path("bad.log")).find("*** Error translating " + path("countries/Bad/lonlat.kvt")),
            std::string::npos);
  // The reason is in the log too, not only in the box shown during the run.
  EXPECT_NE(readWhole(path("bad.log")).find(path("countries/Bad/lonlat.kvt") +
                                            ": its length, 105 bytes, is not a whole number of 104-byte records\n"),
            std::string::npos)
      << readWhole(path("bad.log"));

  // A folder that cannot be listed fails itself.
  log = std::fopen(path("second.log").c_str(), "w+");
  EXPECT_FALSE(regenerateFolderTexts(path("nowhere").c_str(), log));
  std::fclose(log);
  EXPECT_EQ(readWhole(path("second.log")), "Cannot open directory " + path("nowhere") + "\n");
}

// After a job that was stopped (its process gone) left temporaries beside
// the texts, Regenerate's first write into the folder sweeps them while its
// walk still has them listed: they are gone rightly, and the job reports
// success with every text written. The folder holds many of them, so that
// some come after the binary files in any listing order.
TEST_F(Regeneration, TemporariesAStoppedJobLeftAreNoFailure) {
  makeFolder("countries/France");
  forgetSweptFoldersForTesting();
  const pid_t ended = endedProcess();
  std::vector<std::string> left;
  for (const char* base : {"lonlat.txt", "z1.txt"})
    for (int n = 0; n < 20; ++n) {
      std::string name = temporaryOf(base, ended);
      name.replace(name.rfind('.') + 1, std::string::npos, std::to_string(n));
      left.push_back(name);
      writeWhole(path("countries/France/" + name), "left");
    }
  writeWhole(path("countries/France/lonlat.kvt"), recordsBytes(citiesOfLines()));
  writeWhole(path("countries/France/z1.kvt"), recordsBytes(std::vector<RegimeHoraire>{
                                                  regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1)}));
  const RebuildResult r = regenerateCountriesTexts(path("countries").c_str(), path("regenerate.log").c_str(), nullptr);
  EXPECT_TRUE(r.walkOk) << readWhole(path("regenerate.log"));
  EXPECT_EQ(readWhole(path("regenerate.log")), "");
  // Nothing logged: the end sends no one to the log.
  ASSERT_EQ(boxes_.messages().size(), 1u) << (boxes_.messages().empty() ? "" : boxes_.messages()[0].text);
  EXPECT_EQ(boxes_.messages()[0].text, "Regeneration finished.");
  EXPECT_EQ(boxes_.messages()[0].caption, "End of Job");
  EXPECT_EQ(readWhole(path("countries/France/lonlat.txt")), std::string(kCityLines[0]) + kCityLines[1] + kCityLines[2]);
  EXPECT_TRUE(std::filesystem::exists(path("countries/France/z1.txt")));
  for (const std::string& name : left) EXPECT_FALSE(std::filesystem::exists(path("countries/France/" + name))) << name;
}

// Regenerate over a tree: an empty binary file is an empty text; a step
// that fails is logged and every other file of its folder and of the tree
// is still written; the end says that something failed, sub-folders included.
TEST_F(Regeneration, AFailureStopsNothingAndTheEndSaysSo) {
  const std::vector<Ville> cities = citiesOfLines();
  const std::string zone = recordsBytes(std::vector<RegimeHoraire>{
      regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1)});
  makeFolder("countries/France");
  makeFolder("countries/USA/Alabama");
  writeWhole(path("countries/France/lonlat.kvt"), recordsBytes(cities));
  writeWhole(path("countries/USA/Alabama/lonlat.kvt"), "");
  writeWhole(path("countries/USA/Alabama/z3.kvt"), std::string(7, 'x'));  // fails, in any listing order
  for (const char* name : {"z1.kvt", "z2.kvt", "z4.kvt", "z5.kvt"}) {
    writeWhole(path("countries/USA/Alabama/") + name, zone);
    writeWhole(path("countries/USA/Alabama/") + std::string(name, 2) + ".txt", "stale text\r\n");
  }

  const RebuildResult r = regenerateCountriesTexts(path("countries").c_str(), path("regenerate.log").c_str(), nullptr);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.walkOk);
  EXPECT_TRUE(r.logWritten);
  EXPECT_EQ(readWhole(path("countries/USA/Alabama/lonlat.txt")), "");
  char zoneLine[400];
  ASSERT_TRUE(regimeHoraireToTextLine(regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1), zoneLine,
                                      sizeof zoneLine));
  for (const char* name : {"z1.txt", "z2.txt", "z4.txt", "z5.txt"})
    EXPECT_EQ(readWhole(path("countries/USA/Alabama/") + name), zoneLine) << name;
  EXPECT_EQ(readWhole(path("countries/France/lonlat.txt")),
            std::string(kCityLines[0]) + kCityLines[1] + kCityLines[2]);
  EXPECT_NE(readWhole(path("regenerate.log")).find("*** Error translating " + path("countries/USA/Alabama/z3.kvt")),
            std::string::npos);
  // The source's box, the failure, and the end that says so.
  ASSERT_EQ(boxes_.messages().size(), 3u);
  EXPECT_EQ(boxes_.messages()[1].text, "Error during rebuid, please check log file");
  EXPECT_EQ(boxes_.messages()[2].caption, "End of Job");
  EXPECT_EQ(boxes_.messages()[2].text,
            "Regeneration finished. Please check the log file for errors\nSome texts were not written; the log names them.");
  EXPECT_EQ(boxes_.messages()[2].icon, msgbox::Icon::warning);

  // Nothing failed: the end alone, and no log to read (it is empty).
  std::filesystem::remove(path("countries/USA/Alabama/z3.kvt"));
  boxes_.clear();
  EXPECT_TRUE(regenerateCountriesTexts(path("countries").c_str(), path("regenerate.log").c_str(), nullptr).walkOk);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Regeneration finished.");
  EXPECT_EQ(readWhole(path("regenerate.log")), "");
}

// A log that cannot hold the run (a full disk): the tree jobs say so with
// its path and the reason, and send no one to it.
TEST_F(Regeneration, ALogOnAFullDiskIsNamedAndNotPointedTo) {
  makeFolder("countries/Chile");
  writeWhole(path("countries/Chile/name.txt"), "Chile");
  writeWhole(path("countries/Chile/lonlat.kvt"), std::string(7, 'x'));  // a step to log
  const std::string full = "/dev/full";
  FILE* log = std::fopen(full.c_str(), "w");
  ASSERT_NE(log, nullptr);
  RebuildResult r = regenerateCountriesTexts(path("countries").c_str(), log, full, nullptr);
  EXPECT_FALSE(r.logWritten);
  const std::string cannot = "Cannot write log file; it does not hold this run\n" + full + "\nNo space left on device";
  auto texts = [&] {
    std::vector<std::string> t;
    for (const auto& m : boxes_.messages()) t.push_back(m.text);
    return t;
  };
  ASSERT_EQ(boxes_.messages().size(), 4u);  // the source's box first
  EXPECT_EQ(texts()[1], cannot);
  EXPECT_EQ(texts()[2], "Error during rebuild: some steps failed");
  EXPECT_EQ(texts()[3], "Regeneration finished.\nSome texts were not written.");

  boxes_.clear();
  log = std::fopen(full.c_str(), "w");
  ASSERT_NE(log, nullptr);
  r = rebuildCountriesDirectory(path("countries").c_str(), log, full, nullptr);
  EXPECT_TRUE(r.directoryWritten);
  EXPECT_FALSE(r.logWritten);
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_EQ(texts()[0], cannot);
  EXPECT_EQ(texts()[1], "Rebuild finish.");
  for (const std::string& text : texts()) EXPECT_EQ(text.find("check the log"), std::string::npos) << text;
}

using Rebuild = ToolsTest;


// The tree jobs' logs are each one text of one encoding, Windows-1252 as
// their boxes, in every language: the name a record holds, the folder's
// name (the file system's UTF-8 bytes), the paths and the system's reason
// (in the user's language where Windows-1252 holds it, else in English) are
// all converted to it; Regenerate's box names the file it could not write
// and why alike.
TEST_F(Rebuild, TheLogsAreWindows1252Throughout) {
  const std::string folder = path("countries/Cura\xC3\xA7" "ao"), shown = windows1252::fromPath(folder);
  makeFolder("countries/Cura\xC3\xA7" "ao");
  writeWhole(folder + "/name.txt", "Cura\xE7" "ao");
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += kCityLines[i % 3];  // 40 records of 104 bytes, 40 lines of 60
  inEachLanguage([&](const SystemSays& says) {
    writeWhole(folder + "/lonlat.txt", lines);
    std::filesystem::remove(folder + "/lonlat.kvt");
    {
      ScopedFileSizeLimit limit(2048);
      EXPECT_FALSE(rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr).walkOk);
    }
    const std::string rebuilt = readWhole(path("rebuild.log"));
    EXPECT_FALSE(holdsUtf8Letter(rebuilt)) << rebuilt;
    EXPECT_NE(rebuilt.find("Record added to dircountries.tmp Country=Cura\xE7" "ao Owner= Directory= Cura\xE7" "ao \n"),
              std::string::npos)
        << rebuilt;
    // The line that names the temporary beside lonlat.kvt, with the reason.
    const size_t named = rebuilt.find("\n" + shown + "/lonlat.kvt.~");
    ASSERT_NE(named, std::string::npos) << rebuilt;
    const std::string line = rebuilt.substr(named + 1, rebuilt.find('\n', named + 1) - named - 1);
    EXPECT_EQ(line.substr(line.rfind(": ")), ": " + std::string(says.efbig)) << line;

    writeWhole(folder + "/lonlat.kvt", recordsBytes(std::vector<Ville>(40, citiesOfLines()[0])));
    boxes_.clear();
    {
      ScopedFileSizeLimit limit(2048);
      EXPECT_FALSE(
          regenerateCountriesTexts(path("countries").c_str(), path("regenerate.log").c_str(), nullptr).walkOk);
    }
    const std::string regenerated = readWhole(path("regenerate.log"));
    EXPECT_FALSE(holdsUtf8Letter(regenerated)) << regenerated;
    EXPECT_NE(regenerated.find("\n" + shown + "/lonlat.txt: " + says.efbig + "\n"), std::string::npos)
        << regenerated;
    ASSERT_FALSE(boxes_.messages().empty());
    EXPECT_EQ(boxes_.messages()[0].text, "Error during rebuid, please check log file\nFiles not written: 1\n" +
                                             shown + "/lonlat.txt: " + says.efbig);
  });
}

TEST_F(Rebuild, FranceUsaAlabama) {
  makeFolder("countries/France");
  makeFolder("countries/USA/Alabama");
  writeWhole(path("countries/France/name.txt"), "France");
  writeWhole(path("countries/USA/name.txt"), "USA");
  writeWhole(path("countries/USA/Alabama/name.txt"), "Alabama;USA");
  writeWhole(path("countries/France/lonlat.txt"), std::string(kCityLines[2]) + kCityLines[0] + kCityLines[1]);
  writeWhole(path("countries/France/Z7.txt"),
             "2000-03-26 02:00:00.00 GD@2000-10-29 03:00:00.00 GD@-02h00'000\"@summer\r\n"
             "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@winter\r\n");
  // A gap between the regimes: written and logged; no temporary file stays.
  writeWhole(path("countries/USA/Alabama/z2.txt"),
             "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ 06h00'000\"@a\r\n"
             "2000-03-27 02:00:00.00 GD@2000-10-29 03:00:00.00 GD@ 05h00'000\"@b\r\n");
  writeWhole(path("countries/France/NAME.TXT"), "Ignored");
  writeWhole(path("countries/France/Lonlat.txt"), "ignored");
  ASSERT_EQ(symlink(path("countries/USA").c_str(), path("countries/USA/Alabama/up").c_str()), 0);

  const RebuildResult r =
      rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.walkOk);  // the zone file with a gap
  EXPECT_TRUE(r.directoryWritten);
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_EQ(boxes_.messages()[0].text, "Error during rebuid, please check log file");
  EXPECT_EQ(boxes_.messages()[1].caption, "End of Job");

  const auto temporary = readRecords<RepertoirePaysEtat>(path("countries/dircountries.tmp"));
  ASSERT_EQ(temporary.size(), 3u);
  auto at = [&](const char* name) {
    for (size_t i = 0; i < temporary.size(); ++i)
      if (std::strcmp(temporary[i].name, name) == 0) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(at("Alabama"), at("USA"));  // sub-folders first
  const auto directory = readRecords<RepertoirePaysEtat>(path("countries/dircountries.kvt"));
  ASSERT_EQ(directory.size(), 3u);
  const char* expected[][3] = {{"Alabama", "Alabama", "USA"}, {"France", "France", ""}, {"USA", "USA", ""}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(directory[i].name, expected[i][0]);
    EXPECT_STREQ(directory[i].directory, expected[i][1]);
    EXPECT_STREQ(directory[i].owner, expected[i][2]);
  }
  const auto cities = readRecords<Ville>(path("countries/France/lonlat.kvt"));
  ASSERT_EQ(cities.size(), 3u);
  EXPECT_STREQ(cities[0].city, "Lyon");
  EXPECT_STREQ(cities[2].city, "Paris");
  EXPECT_FALSE(std::filesystem::exists(path("countries/France/lonlat.tmp")));
  const auto zone = readRecords<RegimeHoraire>(path("countries/France/z7.kvt"));
  ASSERT_EQ(zone.size(), 2u);
  EXPECT_STREQ(zone[0].comment, "winter");
  EXPECT_FALSE(std::filesystem::exists(path("countries/France/z7.tmp")));
  EXPECT_TRUE(std::filesystem::exists(path("countries/USA/Alabama/z2.kvt")));
  EXPECT_FALSE(std::filesystem::exists(path("countries/USA/Alabama/z2.tmp")));
  for (const char* folder : {"countries/France", "countries/USA/Alabama"})
    for (const auto& e : std::filesystem::directory_iterator(path(folder)))
      EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
  const std::string logText = readWhole(path("rebuild.log"));
  EXPECT_NE(logText.find("*** Error time zone file " + path("countries/USA/Alabama/z2.kvt") + " has errors \n"),
            std::string::npos);
  EXPECT_NE(logText.find("*** Error rebuilding directory Alabama\n"), std::string::npos);
  EXPECT_NE(logText.find("*** Error rebuilding directory USA\n"), std::string::npos);
  EXPECT_NE(logText.find("Record added to dircountries.tmp Country=Alabama Owner=USA Directory= Alabama \n"),
            std::string::npos);
}

TEST_F(Rebuild, NameEndingsAndEmptyTree) {
  makeFolder("countries/Chile");
  writeWhole(path("countries/Chile/name.txt"), "Chile\r\n");
  writeWhole(path("countries/name.txt"), "Everything;");
  RebuildResult r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_TRUE(r.walkOk);
  const auto directory = readRecords<RepertoirePaysEtat>(path("countries/dircountries.kvt"));
  ASSERT_EQ(directory.size(), 2u);
  EXPECT_STREQ(directory[0].name, "Chile");  // the line end a text editor leaves is taken off
  EXPECT_STREQ(directory[1].name, "Everything");
  EXPECT_STREQ(directory[1].directory, "countries");  // the chosen folder's own name
  EXPECT_STREQ(directory[1].owner, "");

  makeFolder("empty");
  writeWhole(path("empty/dircountries.kvt"), "old");
  boxes_.clear();
  r = rebuildCountriesDirectory(path("empty").c_str(), path("rebuild2.log").c_str(), nullptr);
  EXPECT_TRUE(r.walkOk);
  EXPECT_FALSE(r.directoryWritten);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Cannot load dircountries.tmp file\n" + path("empty/dircountries.tmp"));
  EXPECT_EQ(readWhole(path("empty/dircountries.kvt")), "old");

  boxes_.clear();
  r = rebuildCountriesDirectory(path("empty").c_str(), path("no/such/rebuild.log").c_str(), nullptr);
  EXPECT_FALSE(r.started);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Cannot open log file\n" + path("no/such/rebuild.log") +
                                           "\nNo such file or directory");
}

// The list of folders a rebuild makes beside the folder the user chose is
// a file the tools derive from that choice: over the folder chosen (one
// every user may write that keeps each entry to its owner, one every user
// may write that does not, the writer's own) and what stands at its name
// (nothing, a link to nothing, a link to a file of the writer's, a link to
// another user's file, a FIFO, another user's file), as root and as an
// ordinary account, it is made only where nothing stands: never through a
// link, nothing made where a link points, another user's file never
// written, root's neither; one box names it and why, and what stood there
// is left as it was.
TEST_F(Rebuild, TheListOfFoldersIsMadeOnlyWhereNothingStands) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  enum class Stands { nothing, dangling, ownLink, theirLink, fifo, theirFile };
  const char* standsNames[] = {"nothing", "dangling", "ownlink", "theirlink", "fifo", "theirfile"};
  const struct {
    const char* name;
    mode_t mode;
  } folders[] = {{"sticky", 01777}, {"open", 0777}, {"own", 0755}};
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  for (const uid_t writer : {uid_t{0}, kNobody}) {
    const std::filesystem::path run = dir_ / (writer == 0 ? "root" : "nobody");
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run, 0, 0755));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "targets", writer, 0755));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "theirs", kAnother, 0755));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "logs", writer, 0755));
    struct Case {
      std::string name;
      std::filesystem::path chosen;
      Stands stands;
      std::string why;  // the box's reason; empty: written
    };
    std::vector<Case> cases;
    for (const auto& folder : folders)
      for (int stands = 0; stands < 6; ++stands) {
        Case c{std::string(folder.name) + "-" + standsNames[stands], {}, static_cast<Stands>(stands), {}};
        c.chosen = run / c.name;
        ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(c.chosen, std::string(folder.name) == "own" ? writer : 0, folder.mode));
        ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(c.chosen / "Chile", writer, 0755));
        ASSERT_NO_FATAL_FAILURE(makeOwnedFile(c.chosen / "Chile" / "name.txt", "Chile\r\n", writer, 0644));
        const std::filesystem::path at = c.chosen / "dircountries.tmp";
        // In the writer's own folder what stands there is the writer's; elsewhere another user's.
        const uid_t planter = std::string(folder.name) == "own" ? writer : kAnother;
        switch (c.stands) {
          case Stands::nothing: break;
          case Stands::dangling:
            makeOwnedLink(run / "targets" / c.name, at, planter);
            c.why = kLinkNotFollowed;
            break;
          case Stands::ownLink:
            ASSERT_NO_FATAL_FAILURE(makeOwnedFile(run / "targets" / c.name, "the writer's", writer, 0644));
            makeOwnedLink(run / "targets" / c.name, at, planter);
            c.why = kLinkNotFollowed;
            break;
          case Stands::theirLink:
            ASSERT_NO_FATAL_FAILURE(makeOwnedFile(run / "theirs" / c.name, "theirs", kAnother, 0666));
            makeOwnedLink(run / "theirs" / c.name, at, planter);
            c.why = kLinkNotFollowed;
            break;
          case Stands::fifo:
            ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
            ASSERT_EQ(::chown(at.c_str(), planter, planter), 0);
            c.why = kNotRegularFile;
            break;
          case Stands::theirFile:
            ASSERT_NO_FATAL_FAILURE(makeOwnedFile(at, "theirs", kAnother, 0666));
            c.why = writer == 0 && std::string(folder.name) == "sticky" ? std::strerror(EACCES) : std::strerror(EPERM);
            break;
        }
        cases.push_back(c);
      }
    const auto rebuildEvery = [&] {
      std::string out;
      for (const Case& c : cases) {
        boxes_.clear();
        const std::string log = (run / "logs" / (c.name + ".log")).string();
        const RebuildResult r = rebuildCountriesDirectory(c.chosen.c_str(), log.c_str(), nullptr);
        std::string boxes;
        for (const msgbox::Message& m : boxes_.messages()) boxes += m.text + "\n";
        const std::string expected =
            "Cannot create dircountries.tmp file\n" + (c.chosen / "dircountries.tmp").string() + "\n" + c.why + "\n";
        // Written: the job's end is told, and nothing else.
        if (c.why.empty() ? !r.directoryWritten || boxes.rfind("Rebuild finish", 0) != 0
                          : r.directoryWritten || boxes != expected)
          out += c.name + ": " + (r.directoryWritten ? "written " : "") + boxes + "\n";
      }
      return out;
    };
    EXPECT_EQ(writer == 0 ? rebuildEvery() : asNobody(rebuildEvery), "") << (writer == 0 ? "root" : "nobody");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::filesystem::path at = c.chosen / "dircountries.tmp";
      EXPECT_EQ(std::filesystem::exists(c.chosen / "dircountries.kvt"), c.why.empty());
      switch (c.stands) {
        case Stands::nothing: break;
        case Stands::dangling: EXPECT_FALSE(std::filesystem::exists(run / "targets" / c.name)); break;
        case Stands::ownLink: EXPECT_EQ(readWhole((run / "targets" / c.name).string()), "the writer's"); break;
        case Stands::theirLink: EXPECT_EQ(readWhole((run / "theirs" / c.name).string()), "theirs"); break;
        case Stands::fifo: EXPECT_TRUE(std::filesystem::is_fifo(at)); break;
        case Stands::theirFile: EXPECT_EQ(readWhole(at.string()), "theirs"); break;
      }
      if (c.stands != Stands::nothing && c.stands != Stands::fifo && c.stands != Stands::theirFile) {
        EXPECT_TRUE(std::filesystem::is_symlink(at));
      }
    }
  }
}

// A text that stops at a bad line leaves neither a binary file nor its
// temporary file; a file of the job that cannot be written is named with the
// system's reason, in its box or in the log.
TEST_F(Rebuild, FailedStepsLeaveNoTemporaryFileAndSayWhy) {
  makeFolder("countries/France");
  writeWhole(path("countries/France/name.txt"), "France");
  writeWhole(path("countries/France/lonlat.txt"), std::string(kCityLines[0]) + "Bad@@1h@north@1@\r\n");
  writeWhole(path("countries/France/z1.txt"), "1999-02-29 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ 01h00'000\"@\r\n");
  RebuildResult r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_FALSE(r.walkOk);
  EXPECT_TRUE(r.directoryWritten);
  for (const char* absent : {"lonlat.tmp", "lonlat.kvt", "z1.tmp", "z1.kvt"})
    EXPECT_FALSE(std::filesystem::exists(path("countries/France/") + absent)) << absent;
  for (const auto& e : std::filesystem::directory_iterator(path("countries/France")))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
  EXPECT_NE(readWhole(path("rebuild.log")).find("*** Error translating " + path("countries/France/lonlat.txt")),
            std::string::npos);
  // The refused line's box names its file; the log names the line.
  bool named = false;
  for (const auto& m : boxes_.messages())
    named = named || (m.caption == "Line not valid:" &&
                      m.text == "Line 2: Bad@@1h@north@1@\nLatitude not valid\n" + path("countries/France/lonlat.txt"));
  EXPECT_TRUE(named);
  EXPECT_NE(readWhole(path("rebuild.log"))
                .find(path("countries/France/lonlat.txt") + ": Line 2: Bad@@1h@north@1@ (Latitude not valid)\n"),
            std::string::npos)
      << readWhole(path("rebuild.log"));

  // The cities' binary file is a folder: logged with the reason, no temporary file.
  writeWhole(path("countries/France/lonlat.txt"), kCityLines[0]);
  std::filesystem::remove(path("countries/France/z1.txt"));
  makeFolder("countries/France/lonlat.kvt");
  boxes_.clear();
  r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_FALSE(r.walkOk);
  EXPECT_FALSE(std::filesystem::exists(path("countries/France/lonlat.tmp")));
  EXPECT_NE(readWhole(path("rebuild.log")).find(path("countries/France/lonlat.kvt") + ": Is a directory\n"),
            std::string::npos)
      << readWhole(path("rebuild.log"));
  std::filesystem::remove(path("countries/France/lonlat.kvt"));

  // The log or the directory file cannot be written: the box names it and why.
  std::filesystem::remove(path("countries/dircountries.kvt"));
  for (const char* folder : {"log.d", "countries/dircountries.kvt"}) makeFolder(folder);
  boxes_.clear();
  r = rebuildCountriesDirectory(path("countries").c_str(), path("log.d").c_str(), nullptr);
  EXPECT_FALSE(r.started);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Cannot open log file\n" + path("log.d") + "\nIs a directory");
  boxes_.clear();
  r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_FALSE(r.directoryWritten);
  ASSERT_FALSE(boxes_.messages().empty());
  EXPECT_EQ(boxes_.messages().back().text,
            "Cannot write dircountries.kvt file\n" + path("countries/dircountries.kvt") + "\nIs a directory");
  EXPECT_TRUE(std::filesystem::is_directory(path("countries/dircountries.kvt")));
}

TEST_F(Rebuild, PathsTooLongFailTheirStepUncut) {
  // Folder names that bring a path past 260 bytes: never cut, logged.
  std::string deep = "countries";
  for (int i = 0; i < 6; ++i) deep += "/" + std::string(40, 'a' + i);
  makeFolder(deep);
  writeWhole(path("countries/name.txt"), "Top");
  const RebuildResult r =
      rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_FALSE(r.walkOk);
  EXPECT_TRUE(r.directoryWritten);
  EXPECT_NE(readWhole(path("rebuild.log")).find("*** Error rebuilding directory "), std::string::npos);
}

// The temporaries a stopped rebuild left beside its files (its process gone)
// go at the next rebuild; those of a running process, and the user's own
// files, stay.
TEST_F(Rebuild, TemporariesOfAStoppedRunGoAtTheNext) {
  makeFolder("countries/France");
  writeWhole(path("countries/France/name.txt"), "France");
  writeWhole(path("countries/France/lonlat.txt"), kCityLines[0]);
  forgetSweptFoldersForTesting();
  const pid_t ended = endedProcess();
  const std::string left[] = {temporaryOf("lonlat.tmp", ended), temporaryOf("lonlat.kvt", ended),
                              "../" + temporaryOf("dircountries.kvt", ended)};
  const std::string running = temporaryOf("lonlat.kvt", ::getpid());
  for (const std::string& name : left) writeWhole(path("countries/France/" + name), "left");
  writeWhole(path("countries/France/" + running), "running");
  // The user's own files whose names look like an earlier version's
  // temporaries, days old, stay through Rebuild and Regenerate.
  for (const char* folder : {"countries", "countries/France"}) leaveLookAlikes(path(folder));
  const RebuildResult r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_TRUE(r.walkOk);
  EXPECT_TRUE(r.directoryWritten);
  for (const std::string& name : left) EXPECT_FALSE(std::filesystem::exists(path("countries/France/" + name))) << name;
  EXPECT_EQ(readWhole(path("countries/France/" + running)), "running");
  EXPECT_EQ(readRecords<Ville>(path("countries/France/lonlat.kvt")).size(), 1u);
  forgetSweptFoldersForTesting();  // a new run
  EXPECT_TRUE(regenerateCountriesTexts(path("countries").c_str(), path("regenerate.log").c_str(), nullptr).walkOk);
  for (const char* folder : {"countries", "countries/France"}) EXPECT_EQ(lookAlikesGone(path(folder)), "") << folder;
}

// The build's rebuild under a file-size limit: every write past it fails with
// its reason in the log, and the program ends with its own status instead of
// being killed by the limit's signal.
TEST_F(Rebuild, AFileSizeLimitGivesTheReasonNotTheSignal) {
  makeFolder("countries/France");
  writeWhole(path("countries/France/name.txt"), "France");
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += kCityLines[i % 3];  // 40 records of 104 bytes
  writeWhole(path("countries/France/lonlat.txt"), lines);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 2048;
    std::signal(SIGXFSZ, SIG_DFL);  // as a shell starts a program
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || quiet < 0 || ::dup2(quiet, 2) < 0) ::_exit(100);
    ::execl(KORVANTA_BIN_DIR "/korvantatools_build", "korvantatools_build", "places", path("countries").c_str(),
            path("rebuild.log").c_str(), static_cast<char*>(nullptr));
    ::_exit(101);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The line names the temporary beside lonlat.kvt and the reason.
  const std::string logText = readWhole(path("rebuild.log"));
  const size_t named = logText.find("\n" + path("countries/France/lonlat.kvt.~"));
  ASSERT_NE(named, std::string::npos) << logText;
  const size_t end = logText.find('\n', named + 1);
  EXPECT_EQ(logText.substr(end - 16, 16), ": File too large") << logText;
  EXPECT_FALSE(std::filesystem::exists(path("countries/France/lonlat.kvt")));
  for (const auto& e : std::filesystem::directory_iterator(path("countries/France")))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

// The rebuild's temporary files are named as every temporary is: files a
// user keeps under the names earlier versions used ("lonlat.tmp", "z7.tmp")
// are neither written over nor removed.
TEST_F(Rebuild, AUsersFilesUnderTheOldTemporaryNamesStay) {
  makeFolder("countries/France");
  writeWhole(path("countries/France/name.txt"), "France");
  writeWhole(path("countries/France/lonlat.txt"), kCityLines[0]);
  writeWhole(path("countries/France/z7.txt"),
             "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@winter\r\n");
  for (const char* kept : {"lonlat.tmp", "z7.tmp"}) writeWhole(path("countries/France/") + kept, "mine");
  const RebuildResult r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_TRUE(r.walkOk) << readWhole(path("rebuild.log"));
  for (const char* kept : {"lonlat.tmp", "z7.tmp"}) EXPECT_EQ(readWhole(path("countries/France/") + kept), "mine");
  EXPECT_EQ(readRecords<Ville>(path("countries/France/lonlat.kvt")).size(), 1u);
  EXPECT_EQ(readRecords<RegimeHoraire>(path("countries/France/z7.kvt")).size(), 1u);
}

// The tree jobs' logs and the rebuild's directory file are created or
// started anew by the rule of every writer: a FIFO no program reads is
// refused at once with the reason and the job does not start; a link is
// written through to the file it names and stays; an ordinary user's job
// never empties another user's log, not even one open to everyone.
TEST_F(Rebuild, LogsAndTheDirectoryFileGoOnlyWhereEveryWriterMay) {
  makeFolder("countries/Chile");
  writeWhole(path("countries/Chile/name.txt"), "Chile");
  using Job = RebuildResult (*)(const char*, const char*, void*);
  const struct {
    const char* name;
    Job run;
  } jobs[] = {{"rebuild", rebuildCountriesDirectory}, {"regeneration", regenerateCountriesTexts}};
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.name);
    {
      UnreadFifo fifo(path("fifo.log"));
      boxes_.clear();
      EXPECT_FALSE(job.run(path("countries").c_str(), fifo.path().c_str(), nullptr).started);
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text, "Cannot open log file\n" + fifo.path() + "\nnot a regular file");
      EXPECT_FALSE(fifo.writerWaited());
    }
    std::filesystem::remove(path("fifo.log"));
    makeFolder("logs");
    writeWhole(path("logs/tree.log"), "an earlier run\n");
    std::filesystem::create_symlink(path("logs/tree.log"), path("link.log"));
    boxes_.clear();
    EXPECT_TRUE(job.run(path("countries").c_str(), path("link.log").c_str(), nullptr).walkOk);
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.log")));
    EXPECT_EQ(readWhole(path("logs/tree.log")).find("an earlier run"), std::string::npos);
    std::filesystem::remove(path("link.log"));
  }
  std::filesystem::remove(path("countries/dircountries.tmp"));  // the rebuild's above
  {
    UnreadFifo fifo(path("countries/dircountries.tmp"));
    boxes_.clear();
    EXPECT_FALSE(rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr).started);
    ASSERT_FALSE(boxes_.messages().empty());
    EXPECT_EQ(boxes_.messages().back().text,
              "Cannot create dircountries.tmp file\n" + fifo.path() + "\nnot a regular file");
    EXPECT_FALSE(fifo.writerWaited());
  }
  if (::geteuid() != 0) return;  // only root can run a job as another user
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  writeWhole(path("rebuild.log"), "root's log\n");
  ASSERT_EQ(::chmod(path("rebuild.log").c_str(), 0666), 0);
  const std::string failed = asNobody([&] {
    std::string out;
    for (const auto& job : jobs) {
      boxes_.clear();
      if (job.run(path("countries").c_str(), path("rebuild.log").c_str(), nullptr).started)
        out += std::string(job.name) + " started\n";
      if (boxes_.messages().empty() ||
          boxes_.messages()[0].text != "Cannot open log file\n" + path("rebuild.log") + "\nOperation not permitted")
        out += "box: " + (boxes_.messages().empty() ? std::string() : boxes_.messages()[0].text) + "\n";
    }
    return out;
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(readWhole(path("rebuild.log")), "root's log\n");
}

// name.txt as a text editor saves it: the line end at its end is taken off;
// any other control byte is refused by the directories editor's own check,
// with the file named, and no record of it is written.
TEST_F(Rebuild, NameFilesAreCheckedAsTheDirectoriesEditorChecksANames) {
  const struct {
    const char* content;
    const char* name;   // null: refused
    const char* owner;
    const char* refusal;
  } cases[] = {
      {"Germany\r\n", "Germany", "", nullptr},
      {"Germany\n", "Germany", "", nullptr},
      {"Alabama;USA\n", "Alabama", "USA", nullptr},
      {"Alabama;USA\r\n", "Alabama", "USA", nullptr},
      {"Ger\tmany\n", nullptr, nullptr, "Country name not valid"},
      {"Germany\r\n\r\n", nullptr, nullptr, "Country name not valid"},
      {"Alabama;US\x01", nullptr, nullptr, "Owner name not valid"},
      // As a text editor saves it today: the UTF-8 mark, UTF-8, a CR alone.
      {"\xEF\xBB\xBFGermany\r\n", "Germany", "", nullptr},
      {"\xEF\xBB\xBFK\xC3\xA4rnten;\xC3\x96sterreich\n", "K\xE4rnten", "\xD6sterreich", nullptr},
      {"K\xE4rnten;\xD6sterreich\r", "K\xE4rnten", "\xD6sterreich", nullptr},
      {"R\xC3\x83\xC2\xA9union", "R\xC3\xA9union", "", nullptr},  // UTF-8 of the name R\xC3\xA9union
      {"Germany \xCE\xA3", nullptr, nullptr, "The character U+03A3 cannot be stored"},
      // No name, which nobody could look up.
      {"\r\n", nullptr, nullptr, "Country name not valid: the name is empty"},
      {";", nullptr, nullptr, "Country name not valid: the name is empty"},
      {"  ;USA\n", nullptr, nullptr, "Country name not valid: the name is empty"},
      {"\xEF\xBB\xBF", nullptr, nullptr, "Country name not valid: the name is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
    std::filesystem::remove_all(path("countries"));
    makeFolder("countries/Germany");
    writeWhole(path("countries/Germany/name.txt"), c.content);
    writeWhole(path("countries/name.txt"), "World");
    boxes_.clear();
    const RebuildResult r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
    const auto directory = readRecords<RepertoirePaysEtat>(path("countries/dircountries.kvt"));
    const std::string log = readWhole(path("rebuild.log"));
    if (c.name) {
      EXPECT_TRUE(r.walkOk) << log;
      ASSERT_EQ(directory.size(), 2u);
      EXPECT_STREQ(directory[0].name, c.name);
      EXPECT_STREQ(directory[0].owner, c.owner);
      EXPECT_STREQ(directory[0].directory, "Germany");
    } else {
      EXPECT_FALSE(r.walkOk);
      ASSERT_EQ(directory.size(), 1u);  // the other folder's record only
      EXPECT_STREQ(directory[0].name, "World");
      EXPECT_NE(log.find("*** Error " + path("countries/Germany/name.txt") + ": " + c.refusal), std::string::npos)
          << log;
      EXPECT_EQ(log.find("Country=Ger"), std::string::npos) << log;
      EXPECT_EQ(log.find("Country= "), std::string::npos) << log;
    }
  }
}

// A text that is a link to its binary file (or the binary a link to its
// text): Regenerate and Rebuild pass the pair over with the one same-file
// test of the sorts and transfers, log it, and keep the binary file.
TEST_F(Rebuild, ATextThatIsItsBinaryFileLeavesTheBinaryAsItWas) {
  const std::vector<Ville> cities = citiesOfLines();
  const std::string bytes = recordsBytes(cities);
  const std::string zone = recordsBytes(std::vector<RegimeHoraire>{
      regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1)});
  makeFolder("countries/USA/Alabama");
  writeWhole(path("countries/USA/name.txt"), "USA");
  writeWhole(path("countries/USA/Alabama/name.txt"), "Alabama;USA");
  writeWhole(path("countries/USA/Alabama/lonlat.kvt"), bytes);
  writeWhole(path("countries/USA/Alabama/z2.kvt"), zone);
  ASSERT_EQ(symlink("lonlat.kvt", path("countries/USA/Alabama/lonlat.txt").c_str()), 0);
  ASSERT_EQ(symlink(path("countries/USA/Alabama/z2.kvt").c_str(), path("countries/USA/Alabama/z2.txt").c_str()), 0);

  const RebuildResult regenerated =
      regenerateCountriesTexts(path("countries").c_str(), path("regenerate.log").c_str(), nullptr);
  EXPECT_FALSE(regenerated.walkOk);
  EXPECT_EQ(readWhole(path("countries/USA/Alabama/lonlat.kvt")), bytes);
  EXPECT_EQ(readWhole(path("countries/USA/Alabama/z2.kvt")), zone);
  // Each pair named in the log, the file the job reads first.
  const auto expectPairLogged = [&](const std::string& log, const char* read, const char* written) {
    for (const std::string stem : {"lonlat", "z2"}) {
      const std::string folder = path("countries/USA/Alabama/");
      EXPECT_NE(log.find("*** " + folder + stem + read + " passed over: " + folder + stem + written +
                         " is the same file; the binary file is kept\n"),
                std::string::npos)
          << log;
    }
  };
  expectPairLogged(readWhole(path("regenerate.log")), ".kvt", ".txt");

  const RebuildResult rebuilt =
      rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_FALSE(rebuilt.walkOk);
  EXPECT_EQ(readWhole(path("countries/USA/Alabama/lonlat.kvt")), bytes);
  EXPECT_EQ(readWhole(path("countries/USA/Alabama/z2.kvt")), zone);
  expectPairLogged(readWhole(path("rebuild.log")), ".txt", ".kvt");
  EXPECT_FALSE(std::filesystem::exists(path("countries/USA/Alabama/lonlat.tmp")));
}

// A text of more records than the readers take is refused at the line past
// the bound, which the refusal names; a binary file of more records is
// refused by every reader of the tools with the bound named.
TEST_F(Transfers, MoreRecordsThanTheReadersTakeAreRefusedWithTheBound) {
  constexpr uint32_t kBound = RecordCodec<Ville>::kMaxCount;
  ASSERT_EQ(kBound, 1000000u);
  {
    std::FILE* f = std::fopen(path("lonlat.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (uint32_t i = 0; i <= kBound; ++i) std::fputs("A@@00h09'23.71\" E@ 48d51'12.28\" N@1@\r\n", f);
    ASSERT_EQ(std::fclose(f), 0);
  }
  writeWhole(path("lonlat.kvt"), "kept");
  std::string why, refusal;
  EXPECT_EQ(textToCities(path("lonlat.txt").c_str(), path("lonlat.kvt").c_str(), &why, &refusal), -1);
  EXPECT_EQ(refusal, "Line 1000001: A@@00h09'23.71\" E@ 48d51'12.28\" N@1@ (The file would hold more than the 1000000 "
                     "records its readers take)");
  EXPECT_EQ(readWhole(path("lonlat.kvt")), "kept");
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_NE(boxes_.messages()[0].text.find("more than the 1000000 records its readers take"), std::string::npos);

  // A binary file of one record more (a sparse file): each job names the bound.
  {
    std::FILE* f = std::fopen(path("big.kvt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(kBound + 1) * 104), 0);
    ASSERT_EQ(std::fclose(f), 0);
  }
  const std::string bound = "it holds 1000001 records, more than the 1000000 records its readers take";
  for (const FileJobResult& r : {binaryToText(DataKind::cities, path("big.kvt").c_str(), path("big.txt").c_str()),
                                 sortDataFile(DataKind::cities, path("big.kvt").c_str(), path("big.sort").c_str())}) {
    EXPECT_EQ(r.status, FileJobResult::badFileType);
    EXPECT_EQ(r.reason, bound);
  }
}

// The directory records of a rebuild on a full disk: none is logged as
// added, the log says why, and the box names the file and the reason.
TEST_F(Rebuild, AFullDiskForTheDirectoryFileIsNamedAndNothingIsLoggedAsAdded) {
  makeFolder("countries/Andorra");
  writeWhole(path("countries/Andorra/name.txt"), "Andorra");
  writeWhole(path("countries/dircountries.kvt"), "old");
  FILE* dir = std::fopen("/dev/full", "w");
  ASSERT_NE(dir, nullptr);
  FILE* log = std::fopen(path("rebuild.log").c_str(), "w+");
  ASSERT_NE(log, nullptr);
  const RebuildResult r =
      rebuildCountriesDirectory(path("countries").c_str(), log, path("rebuild.log"), dir, "/dev/full", nullptr);
  EXPECT_FALSE(r.walkOk);
  EXPECT_FALSE(r.directoryWritten);
  const std::string logText = readWhole(path("rebuild.log"));
  EXPECT_EQ(logText.find("Record added"), std::string::npos) << logText;
  EXPECT_NE(logText.find("*** Error cannot write the record of " + path("countries/Andorra/name.txt") +
                         " to dircountries.tmp: No space left on device\n"),
            std::string::npos)
      << logText;
  ASSERT_FALSE(boxes_.messages().empty());
  EXPECT_EQ(boxes_.messages().back().text, "Cannot write dircountries.tmp file\n/dev/full\nNo space left on device");
  EXPECT_EQ(readWhole(path("countries/dircountries.kvt")), "old");
}

// The zone file the fuzzer found: Time zone to text leaves out, and names,
// the records whose line would read back as another; the text it writes
// reads back whole, each record as it was.
TEST_F(Transfers, ZoneRecordsWhoseLineReadsBackAsAnotherAreLeftOutAndNamed) {
  const std::string input =
      readWhole(std::string(KORVANTA_FUZZ_REGRESSIONS) + "/place_records/zone-record-whose-line-reads-back-as-another.kvt");
  ASSERT_GT(input.size(), 1u);
  writeWhole(path("z1.kvt"), input.substr(1));  // the first byte chose the kind
  const FileJobResult written = binaryToText(DataKind::timeZones, path("z1.kvt").c_str(), path("z1.txt").c_str());
  ASSERT_EQ(written.status, FileJobResult::done);
  EXPECT_FALSE(written.leftOut.empty());
  EXPECT_NE(leftOutText(written.leftOut).find("Records left out: "), std::string::npos);
  ASSERT_EQ(textToTimeZone(path("z1.txt").c_str(), path("again.kvt").c_str()), written.count);
  // Each record written comes back as the file held it.
  const auto before = readRecords<RegimeHoraire>(path("z1.kvt"));
  const auto after = readRecords<RegimeHoraire>(path("again.kvt"));
  size_t next = 0;
  for (uint32_t i = 0; i < before.size(); ++i) {
    if (std::find(written.leftOut.begin(), written.leftOut.end(), i) != written.leftOut.end()) continue;
    ASSERT_LT(next, after.size());
    char a[400], b[400];
    ASSERT_TRUE(regimeHoraireToTextLine(before[i], a, sizeof a));
    ASSERT_TRUE(regimeHoraireToTextLine(after[next++], b, sizeof b));
    EXPECT_STREQ(a, b) << "record " << i;
    EXPECT_EQ(before[i].start.jdUT(), after[next - 1].start.jdUT()) << i;
    EXPECT_EQ(before[i].end.jdUT(), after[next - 1].end.jdUT()) << i;
    EXPECT_EQ(before[i].correction, after[next - 1].correction) << i;
  }
  EXPECT_EQ(next, after.size());
}

// Rebuild reads its texts and each folder's name.txt by the same verdict: a
// name after a mark is stored without it, whatever follows it.
TEST_F(Rebuild, AMarkStartingALineIsNoPartOfAName) {
  const std::string place = "@Andorra@00h06'00.00\" E@ 42d30'00.00\" N@1@";
  for (const linemarks::Name& name : linemarks::namesAfterAMark())
    for (const linemarks::MarkedFile& file : linemarks::markedFiles("Canillo" + place, name.inLine + place)) {
      SCOPED_TRACE(std::string(name.what) + ", " + file.what);
      std::filesystem::remove_all(path("countries"));
      makeFolder("countries/Andorra");
      writeWhole(path("countries/Andorra/name.txt"), linemarks::kMark + name.inLine + ";Europe\r\n");
      writeWhole(path("countries/Andorra/lonlat.txt"), file.text);
      boxes_.clear();
      const RebuildResult r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
      EXPECT_TRUE(r.walkOk) << readWhole(path("rebuild.log"));
      const auto directory = readRecords<RepertoirePaysEtat>(path("countries/dircountries.kvt"));
      ASSERT_EQ(directory.size(), 1u);
      EXPECT_EQ(std::string(directory[0].name), name.kept);
      EXPECT_STREQ(directory[0].owner, "Europe");
      const auto cities = readRecords<Ville>(path("countries/Andorra/lonlat.kvt"));
      std::vector<std::string> names;
      for (const Ville& v : cities) names.push_back(v.city);
      EXPECT_NE(std::find(names.begin(), names.end(), name.kept), names.end()) << testing::PrintToString(names);
      for (const std::string& n : names) EXPECT_EQ(n.find("\xEF\xBB\xBF"), std::string::npos) << n;
    }
}

// A countries folder shared by a group (3775 or 2775) or by everyone
// (0777), where another member put a link at a name Rebuild or Regenerate
// writes (lonlat.txt, z1.txt; lonlat.kvt, z1.kvt, dircountries.kvt) to a
// file of the writer's that the member may not even read (0600): the
// names are the job's own choice, so the link is never followed, whatever
// the folder and whoever runs the job, root too. The file it names is left
// byte for byte, the link stays, the log names the file and why (the
// directory file's own box names it, the log being closed by then), and
// one box names it; the other files of the folder are written.
TEST_F(Rebuild, AnotherMembersLinkAtANameTheJobsWriteIsNeverFollowed) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  constexpr gid_t kGroup = 12346;
  const std::string precious = "the writer's own text, which no one else may read\n";
  const std::string zone = recordsBytes(std::vector<RegimeHoraire>{
      regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1)});
  char zoneLine[400];
  ASSERT_TRUE(regimeHoraireToTextLine(regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1), zoneLine,
                                      sizeof zoneLine));
  std::string cityLines;
  for (const char* line : kCityLines) cityLines += line;
  enum class Job { regenerate, rebuild };
  const struct Name {
    Job job;
    const char* file;  // in American_Samoa, or beside it for the directory file
  } names[] = {{Job::regenerate, "lonlat.txt"}, {Job::regenerate, "z1.txt"}, {Job::rebuild, "lonlat.kvt"},
               {Job::rebuild, "z1.kvt"},        {Job::rebuild, "dircountries.kvt"}};
  const mode_t modes[] = {03775, 02775, 0777};
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  for (const uid_t writer : {uid_t{0}, kNobody}) {
    const std::filesystem::path run = dir_ / (writer == 0 ? "root" : "nobody");
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run, 0, 0755));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "home", writer, 0700));
    struct Case {
      std::filesystem::path countries, at, target;
      Job job;
    };
    std::vector<Case> cases;
    for (const mode_t mode : modes)
      for (const Name& n : names) {
        const std::string label = std::to_string(mode) + "-" + n.file;
        const std::filesystem::path countries = run / ("countries-" + label);
        const std::filesystem::path samoa = countries / "American_Samoa";
        ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(countries, writer, mode));
        ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(samoa, writer, mode));
        for (const std::filesystem::path& folder : {countries, samoa})
          ASSERT_EQ(::chown(folder.c_str(), writer, mode == 0777 ? writer : kGroup), 0);
        ASSERT_NO_FATAL_FAILURE(makeOwnedFile(samoa / "name.txt", "American Samoa", writer, 0664));
        if (n.job == Job::regenerate) {
          ASSERT_NO_FATAL_FAILURE(makeOwnedFile(samoa / "lonlat.kvt", recordsBytes(citiesOfLines()), writer, 0664));
          ASSERT_NO_FATAL_FAILURE(makeOwnedFile(samoa / "z1.kvt", zone, writer, 0664));
        } else {
          ASSERT_NO_FATAL_FAILURE(makeOwnedFile(samoa / "lonlat.txt", cityLines, writer, 0664));
          ASSERT_NO_FATAL_FAILURE(makeOwnedFile(samoa / "z1.txt", zoneLine, writer, 0664));
        }
        Case c{countries, (std::string(n.file) == "dircountries.kvt" ? countries : samoa) / n.file,
               run / "home" / ("precious-" + label + ".txt"), n.job};
        ASSERT_NO_FATAL_FAILURE(makeOwnedFile(c.target, precious, writer, 0600));
        makeOwnedLink(c.target, c.at, kAnother);
        cases.push_back(c);
      }
    const auto runEvery = [&] {
      std::string out;
      for (const Case& c : cases) {
        boxes_.clear();
        const std::string log = (run / "home" / "rebuild.log").string();
        const RebuildResult r = c.job == Job::regenerate
                                    ? regenerateCountriesTexts(c.countries.c_str(), log.c_str(), nullptr)
                                    : rebuildCountriesDirectory(c.countries.c_str(), log.c_str(), nullptr);
        const std::string logText = readWhole(log);
        const std::string named = c.at.string() + (c.at.filename() == "dircountries.kvt" ? "\n" : ": ") +
                                  kLinkNotFollowed;
        int naming = 0;
        std::string boxes;
        for (const msgbox::Message& m : boxes_.messages()) {
          boxes += m.text + "\n";
          if (m.text.find(named) != std::string::npos) ++naming;
        }
        if (r.walkOk && c.at.filename() != "dircountries.kvt") out += c.at.string() + ": the walk did not fail\n";
        if (naming != 1) out += c.at.string() + ": not named in one box: " + boxes;
        if (c.at.filename() != "dircountries.kvt" && logText.find(c.at.string() + ": " + kLinkNotFollowed + "\n") ==
                                                         std::string::npos)
          out += c.at.string() + ": not named in the log: " + logText;
      }
      return out;
    };
    EXPECT_EQ(writer == 0 ? runEvery() : asNobody(runEvery), "") << (writer == 0 ? "root" : "nobody");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.at);
      EXPECT_EQ(readWhole(c.target.string()), precious);
      EXPECT_TRUE(std::filesystem::is_symlink(c.at));
      const std::filesystem::path samoa = c.countries / "American_Samoa";
      // What the job names elsewhere is written.
      if (c.job == Job::regenerate) {
        for (const char* text : {"lonlat.txt", "z1.txt"})
          EXPECT_TRUE(samoa / text == c.at || std::filesystem::is_regular_file(samoa / text)) << text;
      } else {
        for (const char* binary : {"lonlat.kvt", "z1.kvt"})
          EXPECT_TRUE(samoa / binary == c.at || std::filesystem::is_regular_file(samoa / binary)) << binary;
        // No temporary of the job left anywhere.
        for (const std::filesystem::path& folder : {samoa, run / "home"})
          for (const auto& e : std::filesystem::directory_iterator(folder))
            EXPECT_FALSE(parseTemporaryName(e.path().filename().string()).has_value()) << e.path();
      }
    }
  }
}

// A text Rebuild cannot look at (a link to nothing, a link the system does
// not follow for the writer, a FIFO) is passed over, never dropped without a
// word: the log names each with why, and the end box says how many.
TEST_F(Rebuild, ATextThatCannotBeLookedAtIsNamedInTheLogAndCounted) {
  makeFolder("countries/American_Samoa");
  makeFolder("countries/Tonga");
  writeWhole(path("countries/American_Samoa/name.txt"), "American Samoa");
  writeWhole(path("countries/Tonga/name.txt"), "Tonga");
  ASSERT_EQ(::symlink(path("nowhere/lonlat.txt").c_str(), path("countries/American_Samoa/lonlat.txt").c_str()), 0);
  ASSERT_EQ(::symlink(path("gone.txt").c_str(), path("countries/Tonga/z3.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo(path("countries/Tonga/lonlat.txt").c_str(), 0600), 0);
  const RebuildResult r = rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
  EXPECT_FALSE(r.walkOk);
  EXPECT_TRUE(r.directoryWritten);
  const std::string logText = readWhole(path("rebuild.log"));
  for (const auto& [text, why] : std::vector<std::pair<std::string, std::string>>{
           {"countries/American_Samoa/lonlat.txt", "a symbolic link to nothing stands there"},
           {"countries/Tonga/z3.txt", "a symbolic link to nothing stands there"},
           {"countries/Tonga/lonlat.txt", kNotRegularFile}})
    EXPECT_NE(logText.find("*** " + path(text) + " passed over: " + why + "\n"), std::string::npos) << logText;
  ASSERT_FALSE(boxes_.messages().empty());
  EXPECT_EQ(boxes_.messages().back().caption, "End of Job");
  EXPECT_EQ(boxes_.messages().back().text,
            "Rebuild finish. Please check the log file for errors\nTexts left out: 3; the log names them and why.");

  // As root, another user's link in a folder every user may write that keeps
  // each entry to its owner: the system follows it or not by its own
  // setting (protected_symlinks); where it does not, the text is named so.
  if (::geteuid() != 0) return;
  constexpr uid_t kAnother = 12345;
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(dir_ / "sticky", 0, 01777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(dir_ / "sticky" / "Fiji", 0, 01777));
  writeWhole(path("sticky/Fiji/name.txt"), "Fiji");
  ASSERT_NO_FATAL_FAILURE(makeOwnedFile(dir_ / "theirs.txt", kCityLines[0], kAnother, 0644));
  makeOwnedLink(dir_ / "theirs.txt", dir_ / "sticky" / "Fiji" / "lonlat.txt", kAnother);
  const bool followed = readWhole("/proc/sys/fs/protected_symlinks").rfind("0", 0) == 0;
  boxes_.clear();
  const RebuildResult shared = rebuildCountriesDirectory(path("sticky").c_str(), path("sticky.log").c_str(), nullptr);
  EXPECT_EQ(shared.walkOk, followed);
  EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path("sticky/Fiji/lonlat.kvt"))), followed);
  const std::string named = "*** " + path("sticky/Fiji/lonlat.txt") + " passed over: it cannot be looked at: " +
                            std::strerror(EACCES) + "\n";
  EXPECT_EQ(readWhole(path("sticky.log")).find(named) != std::string::npos, !followed) << readWhole(path("sticky.log"));
  ASSERT_FALSE(boxes_.messages().empty());
  EXPECT_EQ(boxes_.messages().back().text.find("Texts left out: 1;") != std::string::npos, !followed)
      << boxes_.messages().back().text;
}

// A text Rebuild can look at but not read (another member's text that only
// its owner may read) is passed over as a text it cannot look at: the log
// names the text with the system's reason, not a temporary's name, and the
// end box counts it; the folder's other texts are rebuilt. As an ordinary
// account (root reads every file).
TEST_F(Rebuild, ATextThatCannotBeReadIsNamedWithTheSystemsReasonAndCounted) {
  const bool asRoot = ::geteuid() == 0;
  makeFolder("countries/Tonga");
  makeFolder("home");
  writeWhole(path("countries/Tonga/name.txt"), "Tonga");
  writeWhole(path("countries/Tonga/lonlat.txt"), kCityLines[0]);
  char zoneLine[400];
  ASSERT_TRUE(regimeHoraireToTextLine(regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1), zoneLine,
                                      sizeof zoneLine));
  writeWhole(path("countries/Tonga/z4.txt"), zoneLine);
  if (asRoot) {
    constexpr uid_t kAnother = 12345;
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    for (const char* owned : {"countries", "countries/Tonga", "countries/Tonga/name.txt", "countries/Tonga/lonlat.txt",
                              "home"})
      ASSERT_EQ(::chown(path(owned).c_str(), kNobody, kNobody), 0) << owned;
    ASSERT_EQ(::chown(path("countries/Tonga/z4.txt").c_str(), kAnother, kAnother), 0);
  }
  ASSERT_EQ(::chmod(path("countries/Tonga/z4.txt").c_str(), asRoot ? 0600 : 0000), 0);
  const auto rebuild = [&] {
    boxes_.clear();
    const RebuildResult r =
        rebuildCountriesDirectory(path("countries").c_str(), path("home/rebuild.log").c_str(), nullptr);
    std::string out;
    if (r.walkOk) out += "the walk did not fail\n";
    if (!r.directoryWritten) out += "no dircountries.kvt\n";
    const std::string logText = readWhole(path("home/rebuild.log"));
    if (logText.find("*** " + path("countries/Tonga/z4.txt") + " passed over: it cannot be read: " +
                     std::strerror(EACCES) + "\n") == std::string::npos ||
        logText.find("Error translating") != std::string::npos)
      out += "the log: " + logText;
    if (boxes_.messages().empty() ||
        boxes_.messages().back().text !=
            "Rebuild finish. Please check the log file for errors\nTexts left out: 1; the log names them and why.")
      out += "the end: " + (boxes_.messages().empty() ? std::string() : boxes_.messages().back().text) + "\n";
    if (!std::filesystem::exists(path("countries/Tonga/lonlat.kvt"))) out += "no lonlat.kvt\n";
    if (std::filesystem::exists(path("countries/Tonga/z4.kvt"))) out += "a z4.kvt\n";
    return out;
  };
  EXPECT_EQ(asRoot ? asNobody(rebuild) : rebuild(), "");
  ASSERT_EQ(::chmod(path("countries/Tonga/z4.txt").c_str(), 0600), 0);
}

// A hard-link backup of a countries folder made beside it (cp -al countries
// countries.bak) shares every file of the tree with it. Rebuild and
// Regenerate put a new file in the place of each file they write (a new
// dircountries.tmp too, before writing into it), so the backup keeps every
// byte it had, and the tree gets the bytes a plain run gives: the same
// binary files, directory files and texts, compared whole.
TEST_F(Rebuild, AHardLinkBackupBesideTheTreeIsNoFaultAndKeepsItsBytes) {
  // A tree of two versions, each folder with one sub-folder at most, so
  // that its walk, and dircountries.tmp, have one order.
  const auto texts = [&](int version) {
    std::map<std::string, std::string> t;
    t["USA/name.txt"] = "USA";
    t["USA/Alabama/name.txt"] = version == 1 ? "Alabama;USA" : "Alabama State;USA";
    t["USA/lonlat.txt"] = version == 1 ? std::string(kCityLines[0]) + kCityLines[1]
                                       : std::string(kCityLines[2]) + kCityLines[0] + kCityLines[1];
    t["USA/Alabama/z2.txt"] =
        version == 1 ? "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ 06h00'000\"@a\r\n"
                     : "2000-03-26 02:00:00.00 GD@2000-10-29 03:00:00.00 GD@ 05h00'000\"@b\r\n"
                       "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@ 06h00'000\"@a\r\n";
    return t;
  };
  // Each text written as a new file, as an editor that saves by renaming
  // does: a text written in place would change the backup's too.
  const auto plant = [&](const std::string& tree, int version) {
    makeFolder(tree + "/USA/Alabama");
    for (const auto& [name, bytes] : texts(version)) {
      std::filesystem::remove(path(tree + "/" + name));
      writeWhole(path(tree + "/" + name), bytes);
    }
  };
  // Every regular file under a tree, by its path in the tree.
  const auto filesOf = [&](const std::string& tree) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path(tree)))
      if (e.is_regular_file())
        files[std::filesystem::relative(e.path(), path(tree)).string()] = readWhole(e.path().string());
    return files;
  };
  const auto run = [&](bool regenerate, const std::string& tree) {
    boxes_.clear();
    const std::string log = path(tree + ".log");
    const RebuildResult r = regenerate ? regenerateCountriesTexts(path(tree).c_str(), log.c_str(), nullptr)
                                       : rebuildCountriesDirectory(path(tree).c_str(), log.c_str(), nullptr);
    EXPECT_TRUE(r.walkOk) << readWhole(log);
    std::string boxes;
    for (const msgbox::Message& m : boxes_.messages()) boxes += m.text + "\n";
    EXPECT_EQ(boxes, regenerate ? "Regeneration finished.\n" : "Rebuild finish. Please check the log file for errors\n");
  };
  plant("plain1", 1);
  run(false, "plain1");
  run(true, "plain1");
  plant("plain2", 2);
  run(false, "plain2");

  plant("countries", 1);
  run(false, "countries");
  std::filesystem::copy(path("countries"), path("countries.bak"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
  const auto backup = filesOf("countries.bak");
  ASSERT_EQ(backup.size(), 8u);  // 4 texts, 2 binary files, 2 directory files
  struct stat st {};
  ASSERT_EQ(::stat(path("countries/dircountries.tmp").c_str(), &st), 0);
  ASSERT_EQ(st.st_nlink, 2u);

  run(true, "countries");
  EXPECT_EQ(filesOf("countries"), filesOf("plain1"));
  EXPECT_EQ(filesOf("countries.bak"), backup);
  plant("countries", 2);
  run(false, "countries");
  EXPECT_EQ(filesOf("countries"), filesOf("plain2"));
  EXPECT_EQ(filesOf("countries.bak"), backup);
}

// A hard link at a name Rebuild writes whose file is another member's (one
// every user may write, which the kernel lets a member link where
// fs.protected_hardlinks is 0; the test makes the links as root): the
// binary files are not replaced ("Operation not permitted": another user's
// file), and dircountries.tmp, written where it stands, is neither written
// nor given a new file (its second name told), for root as for an
// ordinary account, in the same words. The member's files keep their
// bytes.
TEST_F(Rebuild, AHardLinkToAnotherMembersFileIsNeitherWrittenNorReplaced) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  char zoneLine[400];
  ASSERT_TRUE(regimeHoraireToTextLine(regime("2000-01-01 00:00:00.00 GD", "2000-03-26 02:00:00.00 GD", -1), zoneLine,
                                      sizeof zoneLine));
  for (const uid_t writer : {uid_t{0}, kNobody}) {
    const std::filesystem::path run = dir_ / (writer == 0 ? "root" : "nobody"), theirs = run / "theirs";
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run, writer, 0755));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(theirs, kAnother, 0755));
    // Two trees: one whose binary files are their files, one whose
    // dircountries.tmp is.
    std::vector<std::filesystem::path> theirFiles;
    for (const char* tree : {"binaries", "directory"}) {
      const std::filesystem::path countries = run / tree, samoa = countries / "American_Samoa";
      ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(countries, writer, 0755));
      ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(samoa, writer, 0755));
      ASSERT_NO_FATAL_FAILURE(makeOwnedFile(samoa / "name.txt", "American Samoa", writer, 0644));
      ASSERT_NO_FATAL_FAILURE(makeOwnedFile(samoa / "lonlat.txt", kCityLines[0], writer, 0644));
      ASSERT_NO_FATAL_FAILURE(makeOwnedFile(samoa / "z1.txt", zoneLine, writer, 0644));
      const std::vector<std::filesystem::path> names =
          std::string(tree) == "binaries" ? std::vector<std::filesystem::path>{samoa / "lonlat.kvt", samoa / "z1.kvt"}
                                          : std::vector<std::filesystem::path>{countries / "dircountries.tmp"};
      for (const std::filesystem::path& name : names) {
        const std::filesystem::path file = theirs / (std::string(tree) + "-" + name.filename().string());
        ASSERT_NO_FATAL_FAILURE(makeOwnedFile(file, "their bytes", kAnother, 0666));
        ASSERT_EQ(::link(file.c_str(), name.c_str()), 0);
        theirFiles.push_back(file);
      }
    }
    const auto rebuildEach = [&] {
      std::string out;
      boxes_.clear();
      RebuildResult r = rebuildCountriesDirectory((run / "binaries").c_str(), (run / "binaries.log").c_str(), nullptr);
      std::string boxes;
      for (const msgbox::Message& m : boxes_.messages()) boxes += m.text + "\n";
      const std::string samoa = (run / "binaries" / "American_Samoa").string();
      if (r.walkOk || boxes.find("Files not written: 2\n") == std::string::npos ||
          boxes.find(samoa + "/lonlat.kvt: " + std::strerror(EPERM) + "\n") == std::string::npos ||
          boxes.find(samoa + "/z1.kvt: " + std::strerror(EPERM) + "\n") == std::string::npos)
        out += "binaries: " + boxes;
      boxes_.clear();
      r = rebuildCountriesDirectory((run / "directory").c_str(), (run / "directory.log").c_str(), nullptr);
      const std::string said = "Cannot create dircountries.tmp file\n" + (run / "directory" / "dircountries.tmp").string() +
                               "\n" + kMoreThanOneName;
      if (r.started || boxes_.messages().size() != 1 || boxes_.messages()[0].text != said)
        out += "directory: " + (boxes_.messages().empty() ? std::string() : boxes_.messages()[0].text) + "\n";
      return out;
    };
    EXPECT_EQ(writer == 0 ? rebuildEach() : asNobody(rebuildEach), "") << (writer == 0 ? "root" : "nobody");
    for (const std::filesystem::path& file : theirFiles) {
      EXPECT_EQ(readWhole(file.string()), "their bytes") << file;
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_nlink, 2u) << file;
    }
  }
}
