// The chart text line, its file and the text export form.
#include <gtest/gtest.h>

#include <climits>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "data/placerecords.h"
#include "documents/birthvalues.h"
#include "documents/chartline.h"
#include "documents/horoscopefile.h"
#include "documents/horoscopexml.h"
#include "documents/textexportform.h"
#include "documents/textimportform.h"
#include "documents/tests/chartstore.h"
#include "documents/tests/charttexts.h"
#include "documents/tests/othertexts.h"
#include "documents/tests/samplechart.h"
#include "data/tests/privatefixture.h"
#include "engine/carteduciel.h"
#include "foundation/mystring.h"
#include "foundation/windows1252.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/unreadfifo.h"
#include "platform/filedialogs.h"

namespace {

CarteduCiel sampleChart(const char* last = "Doe", const char* first = "Jane") {
  CarteduCiel c;
  copyBounded(c.person.lastname, last, sizeof c.person.lastname);
  copyBounded(c.person.firstname, first, sizeof c.person.firstname);
  c.person.sex = 2;
  c.birthdatehourlocale.setFields(1975, 4, 3, 14, 5, 30, false);
  c.birthdatehourut.setFields(1975, 4, 3, 13, 5, 30, false);
  copyBounded(c.birthplace.city, "Paris", sizeof c.birthplace.city);
  copyBounded(c.birthplace.county, "Paris", sizeof c.birthplace.county);
  copyBounded(c.state, "Ile-de-France", sizeof c.state);
  copyBounded(c.country, "France", sizeof c.country);
  c.birthplace.longitude = -5.5L;
  c.birthplace.latitude = 48.85L;
  return c;
}

TEST(ChartLine, HoldsElevenFieldsEachFollowedByTheSeparator) {
  const CarteduCiel c = sampleChart();
  EXPECT_EQ(horoscopeLine(c, ";"),
            "Doe;Jane;Woman;1975-04-03 14:05:30.00 GD;Paris;Paris;Ile-de-France;France;"
            "05h30'00.00\" W; 48d51'00.00\" N;1975-04-03 13:05:30.00 GD;\r\n");
}

TEST(ChartLine, EdgeFields) {
  struct Case {
    const char* what;
    void (*change)(CarteduCiel&);
    const char* separator;
    const char* start;
  };
  const Case cases[] = {
      {"empty first name", [](CarteduCiel& c) { c.person.firstname[0] = 0; }, ";", "Doe;;Woman;"},
      {"sex 3", [](CarteduCiel& c) { c.person.sex = 3; }, ";", "Doe;Jane;;1975"},
      {"sex 0", [](CarteduCiel& c) { c.person.sex = 0; }, ";", "Doe;Jane;Neuter;"},
      {"invalid local date", [](CarteduCiel& c) { c.birthdatehourlocale = mydatehour(); }, ";", "Doe;Jane;Woman;ERROR;Paris"},
      {"tab", [](CarteduCiel&) {}, "\t", "Doe\tJane\tWoman\t"},
      {"long separator", [](CarteduCiel&) {}, "<=====>", "Doe<=====>Jane<=====>"},
  };
  for (const Case& c : cases) {
    CarteduCiel chart = sampleChart();
    c.change(chart);
    const std::string line = horoscopeLine(chart, c.separator);
    EXPECT_EQ(line.rfind(c.start, 0), 0u) << c.what << ": " << line;
  }
}

// Texts are written as their Windows-1252 bytes. Only a line whose bytes
// would pass for UTF-8 as well, which the import reads as UTF-8, ends with
// the mark after its last separator; a text that begins as a byte-order mark
// is quoted. Every other line is written as before, byte for byte.
TEST(ChartLine, OnlyALineThatWouldPassForUtf8IsMarked) {
  const struct {
    const char* last;
    const char* separator;
    bool marked;
    const char* start;
  } cases[] = {
      {"Doe", ";", false, "Doe;Jane;"},
      {"M\xFCller", ";", false, "M\xFCller;Jane;"},
      {"\xC3\xA9lise", ";", true, "\xC3\xA9lise;Jane;"},
      {"\xC3\xA9lise M\xFCller", ";", false, "\xC3\xA9lise M\xFCller;"},
      {"Doe", "\xDF\xA9", true, "Doe\xDF\xA9Jane\xDF\xA9"},
      {"Doe", "\xE9\x80\x80", true, "Doe\xE9\x80\x80Jane\xE9\x80\x80"},
      {"Doe", "\xE9", false, "Doe\xE9Jane\xE9"},
      {"\xEF\xBB\xBF" "Doe", ";", true, "\"\xEF\xBB\xBF" "Doe\";Jane;"},
      {"\xFF\xFE" "Doe", ";", false, "\"\xFF\xFE" "Doe\";Jane;"},
      {"\xFE\xFF", ";", false, "\"\xFE\xFF\";Jane;"},
      {"\xFF", ";", false, "\xFF;Jane;"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.last);
    std::string line = horoscopeLine(sampleChart(k.last, "Jane"), k.separator);
    EXPECT_EQ(line.rfind(k.start, 0), 0u) << line;
    const std::string end = std::string(" GD") + k.separator + (k.marked ? "\xFF" : "") + "\r\n";
    EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    line.resize(line.size() - 2);
    EXPECT_EQ(windows1252::readLineText(line).text, line) << "read as it was written";
    const std::vector<std::string> fields = splitHoroscopeLine(line, k.separator);
    ASSERT_EQ(fields.size(), 12u) << line;
    EXPECT_EQ(fields[0], k.last);
    EXPECT_EQ(fields[11], k.marked ? "\xFF" : "");
  }
}

// A line never begins as a byte-order mark (the UTF-8 one, or UTF-16's
// either way round), which the import would take for the mark of a file the
// line begins: not by its first text alone, nor by that text and the
// separator after it together ("\xFE" before "\xFF", an empty text before
// "\xFF\xFE", "\xEF" before "\xBB\xBF"), nor by an empty text, the
// separator and the next text. The first text then goes between quotes and
// is split back whole; every other line is written as before.
TEST(ChartLine, ALineNeverBeginsAsAByteOrderMark) {
  std::vector<std::string> firsts = {"", "\xFE", "\xFF", "\xEF", "\xEF\xBB", "\xEF\xBB\xBF", "\xFF\xFE", "Doe"};
  for (int b = 0x21; b < 0x100; ++b)
    if (!windows1252::isUnassigned(static_cast<unsigned char>(b))) firsts.emplace_back(1, static_cast<char>(b));
  const std::string separators[] = {"\xFF", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF", "\xBB\xBF", "\xBB", ";"};
  const std::string_view marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  for (const std::string& sep : separators) {
    for (const std::string& first : firsts) {
      for (const char* second : {"Jane", "\xFE", ""}) {
        SCOPED_TRACE(windows1252::toUtf8(first + " | " + sep + " | " + second));
        const std::string fields = horoscopeLineFields(sampleChart(first.c_str(), second), sep);
        for (const std::string_view mark : marks) EXPECT_NE(fields.substr(0, mark.size()), mark);
        const std::vector<std::string> split = splitHoroscopeLine(fields, sep);
        ASSERT_EQ(split.size(), 12u) << fields;
        EXPECT_EQ(split[0], first);
        EXPECT_EQ(split[1], second);
        EXPECT_EQ(split[4], "Paris");
        // Quoted only where it has to be.
        const bool quoted = fields.front() == '"';
        bool needed = false;
        const std::string plain = first + sep + second;
        for (const std::string_view mark : marks) needed = needed || plain.substr(0, mark.size()) == mark;
        if (!needed && first.find(sep) == std::string::npos && first.find('"') == std::string::npos &&
            (first + sep).find(sep) == first.size()) {
          EXPECT_FALSE(quoted) << fields;
        }
        if (needed) {
          EXPECT_TRUE(quoted) << fields;
        }
      }
    }
  }
  EXPECT_EQ(horoscopeLine(sampleChart("\xFE", "Jane"), "\xFF").rfind("\"\xFE\"\xFFJane\xFF", 0), 0u);
  EXPECT_EQ(horoscopeLine(sampleChart("", "Jane"), "\xFF\xFE").rfind("\"\"\xFF\xFEJane", 0), 0u);
  EXPECT_EQ(horoscopeLine(sampleChart("\xEF", "Jane"), "\xBB\xBF").rfind("\"\xEF\"\xBB\xBFJane", 0), 0u);
  EXPECT_EQ(horoscopeLine(sampleChart("", "\xFE"), "\xFF").rfind("\"\"\xFF\xFE\xFF", 0), 0u);
}

// A chart's texts hold no control character where the line is written:
// each of U+0001-U+001F and of the five bytes Windows-1252 leaves empty is
// a blank, whichever text holds it, so that a line end never ends the line
// early and the import reads one chart from it.
TEST(ChartLine, ControlCharactersOfTheTextsAreWrittenAsBlanks) {
  for (const char control : textControlBytes()) {
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(std::to_string(static_cast<unsigned char>(control)) + " in text " + std::to_string(i));
      CarteduCiel c = sampleChart();
      std::snprintf(chartTexts(c)[static_cast<size_t>(i)], 8, "A%cB", control);
      for (const char* sep : {";", "\t"}) {
        std::string line = horoscopeLine(c, sep);
        ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
        line.resize(line.size() - 2);
        EXPECT_EQ(line.find(control), control == '\t' && *sep == '\t' ? line.find('\t') : std::string::npos) << line;
        const std::vector<std::string> fields = splitHoroscopeLine(line, sep);
        ASSERT_EQ(fields.size(), 12u) << line;
        EXPECT_EQ(fields[static_cast<size_t>(i < 2 ? i : i + 2)], "A B");
      }
    }
  }
}

// Zero is one place whatever its letter. A longitude of zero typed E, W or
// with a sign and a latitude of zero typed N, S or with a sign read as the
// one zero; a chart holding a minus zero, or a value West or South that its
// texts show as zero, is written as the zero chart is: one identifier (the
// database's chart id), one horoscope file, one text line. Each text the
// writers give reads back as that zero.
TEST(ChartLine, AZeroPlaceIsOneWhateverItsLetterInEveryWriter) {
  CarteduCiel zero = sampleChart();
  zero.birthplace.longitude = 0;
  zero.birthplace.latitude = 0;
  ASSERT_TRUE(CarteduCiel::MakeId(&zero, 0));
  EXPECT_EQ(std::string(zero.id).substr(std::string(zero.id).size() - 23), "00.00000000 00.00000000");
  const std::string file = std::string(horoscopeToXml(zero).getText());
  const std::string line = horoscopeLine(zero, ";");
  EXPECT_NE(line.find(";00h00'00.00\" E;  0d00'00.00\" N;"), std::string::npos) << line;

  const char* const longitudes[] = {"00h00'00.00\" E", "00h00'00.00\" W", "0h", "-0h", "+0h", "0d W", "-0d00'00\""};
  const char* const latitudes[] = {"0d00'00.00\" N", "0d00'00.00\" S", "0d", "-0d", "0d S", "0h N"};
  std::vector<std::pair<std::string, std::pair<long double, long double>>> places;
  for (const char* lon : longitudes) {
    for (const char* lat : latitudes) {
      long double hours = 1, degrees = 1;
      ASSERT_EQ(longitudeFromText(lon, hours), PlaceReading::taken) << lon;
      ASSERT_EQ(latitudeFromText(lat, degrees), PlaceReading::taken) << lat;
      EXPECT_FALSE(std::signbit(hours)) << lon;
      EXPECT_FALSE(std::signbit(degrees)) << lat;
      places.push_back({std::string(lon) + " " + lat, {hours, degrees}});
    }
  }
  places.push_back({"minus zero held", {-0.0L, -0.0L}});
  places.push_back({"west and south below the last decimal", {-1e-9L, -1e-9L}});
  for (const auto& [what, place] : places) {
    SCOPED_TRACE(what);
    CarteduCiel c = sampleChart();
    c.birthplace.longitude = place.first;
    c.birthplace.latitude = place.second;
    ASSERT_TRUE(CarteduCiel::MakeId(&c, 0));
    EXPECT_STREQ(c.id, zero.id);
    EXPECT_EQ(std::string(horoscopeToXml(c).getText()), file);
    EXPECT_EQ(horoscopeLine(c, ";"), line);
    const std::vector<std::string> fields = splitHoroscopeLine(line.substr(0, line.size() - 2), ";");
    ASSERT_EQ(fields.size(), 12u);
    long double hours = 1, degrees = 1;
    ASSERT_EQ(longitudeFromText(fields[8].c_str(), hours), PlaceReading::taken);
    ASSERT_EQ(latitudeFromText(fields[9].c_str(), degrees), PlaceReading::taken);
    EXPECT_TRUE(hours == 0 && !std::signbit(hours));
    EXPECT_TRUE(degrees == 0 && !std::signbit(degrees));
  }
}

TEST(ChartLine, ALongLineIsWrittenWhole) {
  CarteduCiel c = sampleChart();
  const std::string sep(259, '#');
  const std::string line = horoscopeLine(c, sep);
  EXPECT_GT(line.size(), 11 * 259u);
  EXPECT_EQ(line.substr(line.size() - 261), sep + "\r\n");
}

class LineFile : public PrivateWorld {};

TEST_F(LineFile, LinesAreAppendedAndAFailedWriteLeavesNoHalfLine) {
  const std::string path = (root / "backup.txt").string();
  const CarteduCiel c = sampleChart();
  {
    ChartLineFile f;
    ASSERT_TRUE(f.open(path));
    EXPECT_TRUE(writeHoroscopeLine(&f, &c, kBackupSeparator));
    EXPECT_FALSE(writeHoroscopeLine(&f, nullptr, ";"));
    EXPECT_FALSE(writeHoroscopeLine(nullptr, &c, ";"));
  }
  const std::string one = horoscopeLine(c, ";");
  EXPECT_EQ(readWhole(path), one);

  // A file size limit lets only part of the next line through.
  ChartLineFile f;
  ASSERT_TRUE(f.open(path));
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = one.size() + 20;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = writeHoroscopeLine(&f, &c, ";");
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(readWhole(path), one);
}

// Every failure to append a line gives the system's reason; the file keeps
// what it held.
TEST_F(LineFile, AppendingGivesTheSystemsReason) {
  const CarteduCiel c = sampleChart();
  std::filesystem::create_directory(root / "folder");
  const struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {(root / "folder").string(), "Is a directory"},
      {(root / "no" / "such.txt").string(), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    std::string reason;
    EXPECT_FALSE(appendHoroscopeLine(k.path, c, ";", reason));
    EXPECT_EQ(reason, k.reason);
  }
  const std::string path = (root / "backup.txt").string();
  std::string reason = "stale";
  ASSERT_TRUE(appendHoroscopeLine(path, c, ";", reason));
  EXPECT_EQ(reason, "");
  const std::string one = horoscopeLine(c, ";");
  bool appended;
  {
    ScopedFileSizeLimit limit(one.size() + 20);
    appended = appendHoroscopeLine(path, c, ";", reason);
  }
  EXPECT_FALSE(appended);
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(readWhole(path), one);
}

TEST_F(LineFile, AFileThatCannotBeOpenedIsRefused) {
  ChartLineFile f;
  EXPECT_FALSE(f.open((root / "no" / "such.txt").string()));
  const CarteduCiel c = sampleChart();
  EXPECT_FALSE(writeHoroscopeLine(&f, &c, ";"));
}

class TextExport : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    scoped = std::make_unique<filedialogs::ScopedFileDialogs>(dialogs);
    charts["a.xml"] = sampleChart("Ann", "A");
    charts["b.xml"] = sampleChart("Bob", "B");
    form.exportPath = (root / "out.txt").string();
  }
  void TearDown() override {
    scoped.reset();
    PrivateWorld::TearDown();
  }
  ChartLoader loader() { return store.loader(); }
  std::string out() { return readWhole(form.exportPath); }
  // Exports a.xml with the separator typed so, to no file made before.
  bool exportWith(const std::string& typed) {
    messages.clear();
    std::error_code ignored;
    std::filesystem::remove(form.exportPath, ignored);
    form.separator = typed;
    form.files = {"a.xml"};
    return form.exportFiles(loader());
  }

  filedialogs::RecordingFileDialogs dialogs;
  std::unique_ptr<filedialogs::ScopedFileDialogs> scoped;
  ChartStore store;
  std::map<std::string, CarteduCiel>& charts = store.charts;
  TextExportForm form;
};

TEST_F(TextExport, ExportsTheListAndExportingAgainAppends) {
  dialogs.queueChosen({"a.xml", "b.xml"});
  form.addFiles();
  ASSERT_EQ(dialogs.requests().size(), 1u);
  EXPECT_EQ(dialogs.requests()[0].title, "Choose horoscopes to append to export file");
  EXPECT_EQ(dialogs.requests()[0].filter, "(Korvanta horoscope file *.xml)|*.xml|");
  EXPECT_EQ(dialogs.requests()[0].flags, 0x1A04u);
  EXPECT_EQ(dialogs.requests()[0].maxPathLength, PATH_MAX - 1);  // whole paths, however long
  EXPECT_EQ(form.files, (std::vector<std::string>{"a.xml", "b.xml"}));
  form.separator = "\\t";
  ASSERT_TRUE(form.exportFiles(loader()));
  const std::string lines = horoscopeLine(charts["a.xml"], "\t") + horoscopeLine(charts["b.xml"], "\t");
  EXPECT_EQ(out(), lines);
  ASSERT_TRUE(form.exportFiles(loader()));
  EXPECT_EQ(out(), lines + lines);
  EXPECT_EQ(form.files.size(), 2u);
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text, "Export was successfull");
  EXPECT_EQ(messages.messages()[0].caption, "Success");
}

// Both writers of lines (the text export and the backup line) start on a
// line of their own in a file another program wrote without a line end after
// its last line: first the line end its lines use (LF alone, else CR LF),
// then the lines. What the file held stays byte for byte before them; a file
// that is empty or ends with a line end (LF, CR LF, CR alone) gets nothing
// more; a write that fails takes the added line end away with the line.
TEST_F(TextExport, AnAppendStartsOnALineOfItsOwn) {
  const std::string a = horoscopeLine(charts["a.xml"], ";"), b = horoscopeLine(charts["b.xml"], ";");
  const std::string pad(65535, 'x');  // a last line that fills all the end the writer looks at
  const struct {
    const char* what;
    std::string before;
    const char* added;  // the line end put before the first new line
  } cases[] = {
      {"LF lines, the last without its end", "Roe;Ann\nDoe;Jane", "\n"},
      {"CR LF lines, the last without its end", "Roe;Ann\r\nDoe;Jane", "\r\n"},
      {"CR LF, then LF last", "Roe;Ann\r\nRoe;Bob\nDoe;Jane", "\n"},
      {"one line, no line end at all", "Doe;Jane", "\r\n"},
      {"CR alone between lines, none at the end", "Roe;Ann\rDoe;Jane", "\r\n"},
      {"an empty file", "", ""},
      {"ends with LF", "Roe;Ann\nDoe;Jane\n", ""},
      {"ends with CR LF", "Roe;Ann\r\nDoe;Jane\r\n", ""},
      {"ends with CR alone", "Roe;Ann\rDoe;Jane\r", ""},
      {"a LF just inside the end looked at", "ab\n" + pad, "\n"},
      {"a CR LF cut by the end looked at", "a\r\n" + pad, "\r\n"},
      {"no line end within the end looked at", "a\n" + pad + "x", "\r\n"},
  };
  const std::string path = (root / "lines.txt").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The text export: two charts, the first after the line end, then again.
    messages.clear();
    writeWhole(path, c.before);
    form.exportPath = path;
    form.separator = ";";
    form.files = {"a.xml", "b.xml"};
    ASSERT_TRUE(form.exportFiles(loader()));
    EXPECT_EQ(readWhole(path), c.before + c.added + a + b);
    ASSERT_TRUE(form.exportFiles(loader()));
    EXPECT_EQ(readWhole(path), c.before + c.added + a + b + a + b);
    // The backup line.
    writeWhole(path, c.before);
    std::string reason;
    ASSERT_TRUE(appendHoroscopeLine(path, charts["a.xml"], ";", reason)) << reason;
    ASSERT_TRUE(appendHoroscopeLine(path, charts["b.xml"], ";", reason)) << reason;
    EXPECT_EQ(readWhole(path), c.before + c.added + a + b);
    // A write that fails leaves the file as it was, without the line end.
    if (c.before.empty()) continue;
    writeWhole(path, c.before);
    bool appended;
    {
      ScopedFileSizeLimit limit(c.before.size() + 1);
      appended = appendHoroscopeLine(path, charts["a.xml"], ";", reason);
    }
    EXPECT_FALSE(appended);
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(readWhole(path), c.before);
  }
}

// An append writes in the file's own text and line ends: a file of three
// lines in UTF-16 (either byte order, with or without its mark) or in UTF-8
// with its mark, its lines ended by CR LF or by LF, its last line ended or
// not, takes the export's lines and the backup line in its text, without the
// mark of Windows-1252 lines, each ended as its lines are; what it held stays
// byte for byte before them. A UTF-16 file whose last character is cut is
// refused with the reason before anything is written to it.
TEST_F(TextExport, AnAppendWritesInTheFilesOwnTextAndLineEnds) {
  charts["a.xml"] = sampleChart("M\xFCller", "\xC9lise");
  charts["b.xml"] = sampleChart("\xC3\xA9lise", "Jo");  // would pass for UTF-8 as Windows-1252
  const std::string held[3] = {horoscopeLineFields(sampleChart("Roe", "Ann"), ";"),
                               horoscopeLineFields(sampleChart("Zo\xEB", "\x80"), ";"),
                               horoscopeLineFields(sampleChart("\xDF", "\xFF"), ";")};
  const std::string path = (root / "lines.txt").string();
  for (const OtherText& t : otherTexts()) {
    for (const std::string end : {"\r\n", "\n"}) {
      for (const bool ended : {true, false}) {
        SCOPED_TRACE(std::string(t.what) + (end == "\n" ? ", LF" : ", CR LF") + (ended ? "" : ", last line unended"));
        const auto as = [&](const std::string& ansi) { return t.bytesOf(ansi); };
        const std::string before = t.mark + as(held[0] + end + held[1] + end + held[2] + (ended ? end : ""));
        writeWhole(path, before);
        messages.clear();
        form.exportPath = path;
        form.separator = ";";
        form.files = {"a.xml", "b.xml"};
        ASSERT_TRUE(form.exportFiles(loader()));
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, "Export was successfull");
        std::string expected = before + as((ended ? "" : end) + horoscopeLineFields(charts["a.xml"], ";") + end +
                                           horoscopeLineFields(charts["b.xml"], ";") + end);
        EXPECT_EQ(readWhole(path), expected);
        std::string reason;
        ASSERT_TRUE(appendHoroscopeLine(path, charts["b.xml"], ";", reason)) << reason;
        expected += as(horoscopeLineFields(charts["b.xml"], ";") + end);
        EXPECT_EQ(readWhole(path), expected);
      }
    }
  }
  // A UTF-16 file cut inside its last character.
  for (const OtherText& t : otherTexts()) {
    if (!t.utf16) continue;
    SCOPED_TRACE(t.what);
    const std::string cut = t.mark + t.bytesOf(held[0] + "\r\n" + held[1]) + "x";
    writeWhole(path, cut);
    messages.clear();
    form.exportPath = path;
    form.files = {"a.xml"};
    EXPECT_FALSE(form.exportFiles(loader()));
    const std::string why = std::string("The file is UTF-16 (") + (t.bigEndian ? "big" : "little") +
                            "-endian) text whose last character is cut (it holds an odd number of bytes): a line "
                            "added after it could not be read. Nothing was written to it.";
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot open file:");
    EXPECT_EQ(messages.messages()[0].text, path + "\n" + why);
    std::string reason;
    EXPECT_FALSE(appendHoroscopeLine(path, charts["a.xml"], ";", reason));
    EXPECT_EQ(reason, why);
    EXPECT_EQ(readWhole(path), cut);
  }
}

TEST_F(TextExport, RefusalsAndTheirBoxes) {
  struct Case {
    const char* what;
    std::string path;
    std::string separator;
    std::vector<std::string> files;
    std::string text, caption, written;
  };
  const std::string a = horoscopeLine(charts["a.xml"], ";");
  const Case cases[] = {
      {"no file", (root / "no/x.txt").string(), ";", {"a.xml"}, (root / "no/x.txt").string() + "\nNo such file or directory",
       "Cannot open file:", ""},
      {"name too long", (root / std::string(300, 'n')).string(), ";", {"a.xml"},
       (root / std::string(300, 'n')).string() + "\nFile name too long", "Cannot open file:", ""},
      {"no path", "", ";", {"a.xml"}, "File path: no file is named", "Cannot open file:", ""},
      {"empty separator", form.exportPath, "", {"a.xml"}, "Separator connot be empty", "Error", ""},
      {"empty list", form.exportPath, ";", {}, "No horoscope to export", "Error exporting horoscope:", ""},
      {"unreadable file", form.exportPath, ";", {"a.xml", "gone.xml", "b.xml"},
       "gone.xml\nNo such file or directory\n1 of 3 chart(s) were written before the export stopped.\nNot written: "
       "gone.xml and the 1 file(s) after it in the list.",
       "Cannot open file:", a},
  };
  for (const Case& c : cases) {
    messages.clear();
    std::error_code ignored;
    std::filesystem::remove(form.exportPath, ignored);
    form.exportPath = c.path;
    form.separator = c.separator;
    form.files = c.files;
    EXPECT_FALSE(form.exportFiles(loader())) << c.what;
    ASSERT_EQ(messages.messages().size(), 1u) << c.what;
    EXPECT_EQ(messages.messages()[0].text, c.text) << c.what;
    EXPECT_EQ(messages.messages()[0].caption, c.caption) << c.what;
    // A refusal before the first line creates no file.
    std::error_code unreadable;
    if (c.written.empty())
      EXPECT_FALSE(std::filesystem::exists(c.path, unreadable)) << c.what;
    else
      EXPECT_EQ(readWhole(c.path), c.written) << c.what;
  }
}

TEST_F(TextExport, RemovingDeletesTheFirstEqualEntry) {
  form.files = {"x", "y", "x", "z"};
  form.removeFiles({"x", "z", "absent"});
  EXPECT_EQ(form.files, (std::vector<std::string>{"y", "x"}));
  form.removeFiles({});
  EXPECT_EQ(form.files.size(), 2u);
  // An entry of any length: only that one, not one it begins like.
  const std::string longEntry = "/charts/" + std::string(300, 'l') + ".xml";
  form.files = {longEntry.substr(0, 259), longEntry, "y"};
  form.removeFiles({longEntry});
  EXPECT_EQ(form.files, (std::vector<std::string>{longEntry.substr(0, 259), "y"}));
}

// A path longer than the old 259-byte buffer is written under that very name.
TEST_F(TextExport, ALongPathIsWrittenUnderItsWholeName) {
  std::filesystem::path folder = root;
  while (folder.string().size() < 200) folder /= std::string(40, 'f');
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / (std::string(278 - folder.string().size() - 1 - 4, 'x') + ".txt");
  ASSERT_EQ(target.string().size(), 278u);
  form.exportPath = target.string();
  form.separator = ";";
  form.files = {"a.xml"};
  ASSERT_TRUE(form.exportFiles(loader()));
  EXPECT_EQ(readWhole(target.string()), horoscopeLine(charts["a.xml"], ";"));
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.path() != target ? 1 : 0;
  EXPECT_EQ(entries, 0u) << "nothing under another name";
}

TEST_F(TextExport, ChoosingTheExportFileAsksNoReplaceQuestion) {
  dialogs.queueChosen({"/tmp/chosen.txt"});
  form.chooseExportFile();
  EXPECT_EQ(form.exportPath, "/tmp/chosen.txt");
  ASSERT_EQ(dialogs.requests().size(), 1u);
  EXPECT_EQ(dialogs.requests()[0].kind, filedialogs::Kind::Save);
  EXPECT_EQ(dialogs.requests()[0].title, "Choose file to export to");
  EXPECT_EQ(dialogs.requests()[0].flags, 0x804u);
  EXPECT_EQ(dialogs.requests()[0].maxPathLength, PATH_MAX - 1);
  dialogs.queueFailed(filedialogs::kErrorBufferTooSmall);
  form.addFiles();
  EXPECT_EQ(messages.messages().size(), 1u);
  EXPECT_TRUE(form.files.empty());
}

// "..." starts in the folder of the export path when it exists, else in the
// horoscope folder; "&Add..." always in the horoscope folder.
TEST_F(TextExport, DialogsStartInThePathsFolderElseTheHoroscopeFolder) {
  const std::filesystem::path charts = root / "charts";
  const std::filesystem::path exports = root / "exports";
  std::filesystem::create_directories(charts);
  std::filesystem::create_directories(exports);
  form.horoscopeFolder = charts.string();
  const struct {
    std::string exportPath, start;
  } cases[] = {
      {(exports / "lines.txt").string(), exports.string()},  // a file not made yet, in an existing folder
      {exports.string(), exports.string()},
      {"", charts.string()},
      {(root / "gone" / "lines.txt").string(), charts.string()},
      {"lines.txt", charts.string()},  // relative: not the working folder
  };
  for (const auto& c : cases) {
    dialogs.clear();
    form.exportPath = c.exportPath;
    form.chooseExportFile();
    form.addFiles();
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].initialDirectory, c.start) << c.exportPath;
    EXPECT_EQ(dialogs.requests()[1].initialDirectory, charts.string()) << c.exportPath;
  }
}

}  // namespace

namespace {

// A field holding the separator, or beginning with a double quote, is quoted;
// splitting the line gives every field back as it was, the empty text after
// the last separator included.
TEST(ChartLine, FieldsHoldingTheSeparatorAreQuotedAndSplitBack) {
  const struct {
    const char* last;
    const char* separator;
    const char* start;  // the line's first field as written
  } cases[] = {
      {"A;B", ";", "\"A;B\";Jane;"},
      {"\"Q\"", ";", "\"\"\"Q\"\"\";Jane;"},
      {"O\"Neil", ";", "O\"Neil;Jane;"},
      {"A;B", "<=>", "A;B<=>Jane<=>"},
      {"x<=>y", "<=>", "\"x<=>y\"<=>Jane<=>"},
      {";", ";", "\";\";Jane;"},
      {"", ";", ";Jane;"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.last);
    const CarteduCiel c = sampleChart(k.last, "Jane");
    std::string line = horoscopeLine(c, k.separator);
    EXPECT_EQ(line.rfind(k.start, 0), 0u) << line;
    line.resize(line.size() - 2);  // CR LF
    const std::vector<std::string> fields = splitHoroscopeLine(line, k.separator);
    ASSERT_EQ(fields.size(), 12u) << line;
    EXPECT_EQ(fields[0], k.last);
    EXPECT_EQ(fields[1], "Jane");
    EXPECT_EQ(fields[4], "Paris");
    EXPECT_EQ(fields[11], "");
  }
  // A quote that is not closed before a separator is the field's own.
  EXPECT_EQ(splitHoroscopeLine("\"ab;c", ";"), (std::vector<std::string>{"\"ab", "c"}));
  EXPECT_EQ(splitHoroscopeLine("\"ab\"x;c", ";"), (std::vector<std::string>{"\"ab\"x", "c"}));
}

// The export never writes a line its import cannot read: a separator that
// would make a line longer than the import reads, or that holds a quote or a
// line end, is refused whole (never cut) before the export file is made.
TEST_F(TextExport, ASeparatorTheImportCouldNotReadIsRefused) {
  const struct {
    std::string typed;
    const char* says;  // "" for accepted
  } cases[] = {
      {std::string(90, '#'), "The separator is too long: a chart's line could take "},
      {std::string(300, '#'), "The separator is too long: a chart's line could take "},
      {"\"", "The separator holds a double quote or a line end"},
      {"\\n", "Only \\t escape sequence is supported"},  // the import's one escape
      {"\\r", "Only \\t escape sequence is supported"},
      {"\t\n", "The separator holds a double quote or a line end"},  // a line end typed in the field
      {", ", "The separator begins or ends with a blank"},
      {std::string(40, '#'), ""},
      {";", ""},
  };
  charts["a.xml"] = sampleChart(std::string(29, 'L').c_str(), std::string(29, 'F').c_str());
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    EXPECT_EQ(exportWith(k.typed), *k.says == '\0');
    ASSERT_EQ(messages.messages().size(), 1u);
    if (*k.says) {
      EXPECT_EQ(messages.messages()[0].text.rfind(k.says, 0), 0u) << messages.messages()[0].text;
      EXPECT_EQ(messages.messages()[0].caption, "Error");
      EXPECT_FALSE(std::filesystem::exists(form.exportPath));
    } else {
      const std::string line = out();
      EXPECT_LE(line.size() - 2, kChartLineLimit);
      EXPECT_EQ(line, horoscopeLine(charts["a.xml"], k.typed));
    }
  }
}

// A write that fails (the disk full for the writer: a file-size limit) names
// the export file, the system's reason and how many charts were written;
// never a chart that was read fine. The file keeps the whole lines only.
TEST_F(TextExport, AFailedWriteNamesTheExportFileAndTheChartsWritten) {
  charts["c.xml"] = sampleChart("Cid", "C");
  form.separator = ";";
  form.files = {"a.xml", "b.xml", "c.xml"};
  const std::string first = horoscopeLine(charts["a.xml"], ";");
  bool exported;
  {
    ScopedFileSizeLimit limit(first.size() + 20);
    exported = form.exportFiles(loader());
  }
  EXPECT_FALSE(exported);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            form.exportPath +
                "\nFile too large\n1 of 3 chart(s) were written before the export stopped.\nNot written: b.xml and "
                "the 1 file(s) after it in the list.");
  EXPECT_EQ(messages.messages()[0].caption, "Error writing the export file:");
  EXPECT_EQ(out(), first);
}

}  // namespace

namespace {

// Whatever the separator, every field comes back whole: texts that hold it,
// that end with its first characters or begin with its last ones (so that the
// separator after a field could be found a little early, "Ends|" before
// "||"), that are nothing but it, or that begin with a quote.
TEST(ChartLine, EveryTextComesBackWholeWhateverTheSeparator) {
  const std::string separators[] = {";", ";;", "||", "::", "<->", "\t", ",", "|", "<=>", "--", "aba", "#", "xx"};
  for (const std::string& sep : separators) {
    std::vector<std::string> texts = {sep, sep + sep, "x" + sep, sep + "x", "\"" + sep, "a\"b", "M" + sep + "an"};
    for (size_t k = 1; k < sep.size(); ++k) {
      texts.push_back("x" + sep.substr(0, k));  // ends with its first characters
      texts.push_back(sep.substr(k) + "x");     // begins with its last ones
      texts.push_back(sep.substr(0, k));
      texts.push_back(sep.substr(k));
    }
    for (const std::string& text : texts) {
      SCOPED_TRACE("separator \"" + sep + "\", text \"" + text + "\"");
      // The text in every free field, each beside the next.
      CarteduCiel c = sampleChart(text.c_str(), text.c_str());
      for (char* field : {c.birthplace.city, c.birthplace.county}) std::strcpy(field, text.c_str());
      std::strcpy(c.state, (text + "S").c_str());
      std::strcpy(c.country, text.c_str());
      std::string line = horoscopeLine(c, sep);
      line.resize(line.size() - 2);  // CR LF
      const std::vector<std::string> fields = splitHoroscopeLine(line, sep);
      // A tab is no letter of a text: a blank, as every writer writes it.
      const std::string held = chartText(text);
      ASSERT_EQ(fields.size(), 12u) << line;
      EXPECT_EQ(fields[0], held) << line;
      EXPECT_EQ(fields[1], held) << line;
      EXPECT_EQ(fields[2], "Woman") << line;
      EXPECT_EQ(fields[3], c.birthdatehourlocale.toText().getText()) << line;
      EXPECT_EQ(fields[4], held) << line;
      EXPECT_EQ(fields[5], held) << line;
      EXPECT_EQ(fields[6], held + "S") << line;
      EXPECT_EQ(fields[7], held) << line;
      EXPECT_EQ(fields[8], "05h30'00.00\" W") << line;
      EXPECT_EQ(fields[10], c.birthdatehourut.toText().getText()) << line;
      EXPECT_EQ(fields[11], "") << line;
    }
  }
  // Only where the separator would be found before the text's end: a text
  // that ends with the separator's first characters is quoted, one that
  // begins with its last ones reads back unquoted.
  EXPECT_EQ(horoscopeLine(sampleChart("Ends|", "Man"), "|").rfind("\"Ends|\"|Man|Woman|", 0), 0u);
  EXPECT_EQ(horoscopeLine(sampleChart("Smith;", "John"), ";;").rfind("\"Smith;\";;John;;Woman;;", 0), 0u);
  EXPECT_EQ(horoscopeLine(sampleChart(";Smith", "John"), ";;").rfind(";Smith;;John;;", 0), 0u);
}

// The export dialog and the import dialog take the same separators, by one
// check: what the export writes with a separator, the import reads with it.
TEST_F(TextExport, TheExportAndTheImportTakeTheSameSeparators) {
  const std::string importFile = (root / "in.txt").string();
  std::ofstream(importFile) << "x";
  const struct {
    std::string typed;
    const char* separator;  // as the export writes it; null: refused by both
  } cases[] = {
      {";", ";"},         {"\\t", "\t"},      {"\\t;\\t", "\t;\t"}, {"<->", "<->"},   {"||", "||"},
      {"\xDF\xA9", "\xDF\xA9"},  {"\xE9\x80\x80", "\xE9\x80\x80"},  // bytes that are UTF-8 too
      {"\\f", nullptr},   {"\\v", nullptr},   {"\\", nullptr},      {"a\\b", nullptr}, {"\\n", nullptr},
      {"\\r", nullptr},   {"x\\", nullptr},   {"\"", nullptr},      {", ", nullptr},   {std::string(90, '#'), nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    EXPECT_EQ(exportWith(k.typed), k.separator != nullptr);
    std::string file = importFile, folder = root.string(), log, sep = k.typed;
    bool brk = false;
    ImportTextForm importForm(file, folder, log, sep, brk);
    EXPECT_EQ(importForm.ok(), k.separator != nullptr);
    if (k.separator == nullptr) {
      ASSERT_EQ(messages.messages().size(), 2u);
      EXPECT_EQ(messages.messages()[0].text, messages.messages()[1].text) << "the same reason in both";
      EXPECT_FALSE(std::filesystem::exists(form.exportPath));
    } else {
      EXPECT_EQ(out(), horoscopeLine(charts["a.xml"], k.separator));
      EXPECT_EQ(sep, k.separator);
    }
  }
}

// The text export and the New horoscope's backup line write by the rule of
// every writer: a FIFO no program reads is refused at once, with the reason;
// a link is written through to the file it names, a link to nothing at the
// path it names, the links kept.
TEST_F(TextExport, BothLineWritersTakeOnlyARegularFileThroughItsLinks) {
  std::filesystem::create_directory(root / "real");
  writeWhole((root / "real/lines.txt").string(), "old\r\n");
  std::filesystem::create_symlink(root / "real/lines.txt", root / "link.txt");
  std::filesystem::create_symlink(root / "real/later.txt", root / "dangling.txt");
  UnreadFifo fifo((root / "fifo.txt").string());
  const std::string a = horoscopeLine(charts["a.xml"], ";");
  const struct {
    const char* name;
    const char* reason;  // "" when written
    const char* file;    // where the lines went
    std::string before;
  } cases[] = {
      {"fifo.txt", "not a regular file", nullptr, ""},
      {"link.txt", "", "real/lines.txt", "old\r\n"},
      {"dangling.txt", "", "real/later.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (root / c.name).string();
    messages.clear();
    form.exportPath = path;
    form.separator = ";";
    form.files = {"a.xml"};
    EXPECT_EQ(form.exportFiles(loader()), *c.reason == '\0');
    ASSERT_EQ(messages.messages().size(), 1u);
    std::string reason = "stale";
    EXPECT_EQ(appendHoroscopeLine(path, charts["a.xml"], ";", reason), *c.reason == '\0');
    EXPECT_EQ(reason, c.reason);
    if (*c.reason) {
      EXPECT_EQ(messages.messages()[0].text, path + "\n" + c.reason);
      EXPECT_EQ(messages.messages()[0].caption, "Cannot open file:");
    } else {
      EXPECT_EQ(messages.messages()[0].text, "Export was successfull");
      EXPECT_TRUE(std::filesystem::is_symlink(path));
      EXPECT_EQ(readWhole((root / c.file).string()), c.before + a + a);
    }
  }
  EXPECT_FALSE(fifo.writerWaited());
  EXPECT_TRUE(std::filesystem::is_fifo(root / "fifo.txt"));
}

// An ordinary user's export or backup line never reaches another user's
// file, not even one open to everyone; its own files in the same folder
// take the lines, one it may write but not read too.
TEST_F(TextExport, AnotherUsersFileOpenToEveryoneIsRefused) {
  SKIP_UNLESS_ROOT();
  const std::filesystem::path shared = root / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  const std::string roots = (shared / "roots.txt").string(), own = (shared / "own.txt").string();
  writeWhole(roots, "root's\r\n");
  ASSERT_EQ(::chmod(roots.c_str(), 0666), 0);
  form.separator = ";";
  form.files = {"a.xml"};
  const std::string failed = asNobody([&] {
    std::string out;
    std::string reason;
    form.exportPath = roots;
    messages.clear();
    if (form.exportFiles(loader())) out += "the export wrote root's file\n";
    if (messages.messages().empty() || messages.messages()[0].text != roots + "\nOperation not permitted")
      out += "the export's box: " + (messages.messages().empty() ? "" : messages.messages()[0].text) + "\n";
    if (appendHoroscopeLine(roots, charts["a.xml"], ";", reason) || reason != "Operation not permitted")
      out += "the backup line: " + reason + "\n";
    form.exportPath = own;
    if (!form.exportFiles(loader()) || !appendHoroscopeLine(own, charts["a.xml"], ";", reason))
      out += "its own file: " + reason + "\n";
    // Its own file that it may write but not read takes the lines as before.
    const std::string writeOnly = (shared / "writeonly.txt").string();
    writeWhole(writeOnly, "");
    if (::chmod(writeOnly.c_str(), 0200) != 0) out += "no write-only file\n";
    form.exportPath = writeOnly;
    if (!form.exportFiles(loader()) || !appendHoroscopeLine(writeOnly, charts["a.xml"], ";", reason))
      out += "its own write-only file: " + reason + "\n";
    return out;
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(readWhole(roots), "root's\r\n");
  const std::string a = horoscopeLine(charts["a.xml"], ";");
  EXPECT_EQ(readWhole(own), a + a);
  EXPECT_EQ(readWhole((shared / "writeonly.txt").string()), a + a);
}

// An export of horoscope files whose second is damaged stops there with one
// box: the file, why it was refused, how many charts were written and which
// were not; the file keeps the line written before it. The last file of
// the list damaged: only it was not written.
TEST_F(TextExport, AStopAtADamagedFileSaysWhatWasWrittenAndWhatWasNot) {
  std::vector<std::string> files;
  CarteduCiel first;
  for (const char* who : {"Ann", "Bad", "Cid", "Dan"}) {
    files.push_back((root / (std::string(who) + ".xml")).string());
    CarteduCiel c;
    fillSampleChart(c);  // a chart as a computation leaves it, which the reader takes
    copyBounded(c.person.lastname, who, sizeof c.person.lastname);
    if (files.size() == 1) first = c;
    const mystring xml = horoscopeToXml(c);
    std::string bytes(xml.getText(), static_cast<size_t>(xml.getLength()));
    if (std::string(who) == "Bad") bytes.resize(bytes.size() / 2);  // cut short, as a copy stopped midway
    writeWhole(files.back(), bytes);
  }
  std::string reason;
  CarteduCiel refused;
  ASSERT_FALSE(readHoroscopeFile(files[1].c_str(), &refused, reason));
  ASSERT_FALSE(reason.empty());
  form.separator = ";";
  form.files = files;
  EXPECT_FALSE(form.exportFiles(horoscopeFileLoader()));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            files[1] + "\n" + reason +
                "\n1 of 4 chart(s) were written before the export stopped.\nNot written: " + files[1] +
                " and the 2 file(s) after it in the list.");
  EXPECT_EQ(messages.messages()[0].caption, "Cannot open file:");
  EXPECT_EQ(out(), horoscopeLine(first, ";"));

  messages.clear();
  std::filesystem::remove(form.exportPath);
  form.files = {files[0], files[2], files[1]};
  EXPECT_FALSE(form.exportFiles(horoscopeFileLoader()));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, files[1] + "\n" + reason +
                                             "\n2 of 3 chart(s) were written before the export stopped.\nNot written: " +
                                             files[1] + ".");
}

// The export and the backup line append through no link another user
// planted in a shared sticky folder for a folder of the path: root's file in
// the folder it names keeps what it held, with one box giving the reason,
// and no new file is made there; through root's own link to that folder
// the lines are appended.
TEST_F(TextExport, NoLineGoesThroughAnotherUsersFolderLinkInASharedFolder) {
  SKIP_UNLESS_ROOT();
  const std::filesystem::path vdir = root / "secret" / "vdir", shared = root / "shared";
  std::filesystem::create_directories(vdir);
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod((root / "secret").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string lines = (vdir / "lines.txt").string();
  writeWhole(lines, "root's\r\n");
  std::filesystem::create_symlink(vdir, shared / "b_dirlink");
  ASSERT_EQ(::lchown((shared / "b_dirlink").c_str(), kNobody, kNobody), 0);
  std::filesystem::create_symlink(vdir, shared / "r_own");
  form.separator = ";";
  form.files = {"a.xml"};
  for (const char* name : {"b_dirlink/lines.txt", "b_dirlink/new.txt"}) {
    SCOPED_TRACE(name);
    const std::string path = (shared / name).string();
    messages.clear();
    form.exportPath = path;
    EXPECT_FALSE(form.exportFiles(loader()));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, path + "\nPermission denied");
    EXPECT_EQ(messages.messages()[0].caption, "Cannot open file:");
    std::string reason;
    EXPECT_FALSE(appendHoroscopeLine(path, charts["a.xml"], ";", reason));
    EXPECT_EQ(reason, "Permission denied");
  }
  EXPECT_EQ(readWhole(lines), "root's\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vdir), std::filesystem::directory_iterator()), 1);
  form.exportPath = (shared / "r_own/lines.txt").string();
  EXPECT_TRUE(form.exportFiles(loader()));
  EXPECT_EQ(readWhole(lines), "root's\r\n" + horoscopeLine(charts["a.xml"], ";"));
}

// An export or a backup line that stops before its first line is whole (a
// full disk: the file-size limit; a chart that cannot be read) leaves no new
// empty file behind; a file that was there keeps what it held.
TEST_F(TextExport, AFailedRunLeavesNoNewEmptyFile) {
  const std::string a = horoscopeLine(charts["a.xml"], ";");
  const std::string existing = (root / "existing.txt").string();
  writeWhole(existing, "");
  const struct {
    const char* what;
    std::string path;
    std::vector<std::string> files;
    size_t limit;  // 0: none
  } cases[] = {
      {"disk full, new file", (root / "new.txt").string(), {"a.xml"}, 20},
      {"chart unreadable, new file", (root / "new.txt").string(), {"gone.xml", "a.xml"}, 0},
      {"disk full, empty file there before", existing, {"a.xml"}, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool wasThere = std::filesystem::exists(c.path);
    form.exportPath = c.path;
    form.separator = ";";
    form.files = c.files;
    bool exported, appended = false;
    std::string reason;
    {
      std::unique_ptr<ScopedFileSizeLimit> limit;
      if (c.limit) limit = std::make_unique<ScopedFileSizeLimit>(c.limit);
      exported = form.exportFiles(loader());
      if (c.limit) appended = appendHoroscopeLine(c.path, charts["a.xml"], ";", reason);
    }
    EXPECT_FALSE(exported);
    EXPECT_FALSE(appended);
    EXPECT_EQ(std::filesystem::exists(c.path), wasThere);
    if (wasThere) {
      EXPECT_EQ(readWhole(c.path), "");
    }
  }
}

}  // namespace
