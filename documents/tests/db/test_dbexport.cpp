// The export run on real databases: SQLite files and a PostgreSQL server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

#include "documents/tests/db/dbworld.h"
#include "documents/dbexportfiles.h"
#include "documents/dbfile.h"
#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/folderfilesystem.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/strings.h"

namespace {

const char* kPeopleMap =
    "[people]\n"
    "Id Field = ident\n"
    "Name = lastname\n"
    "First Name = firstname\n";

class Export : public DbWorld {};

TEST_P(Export, UndefinedValuesArriveAsNullAndUnmappedColumnsKeepTheirDefault) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), lat DOUBLE PRECISION, "
      "jd DOUBLE PRECISION, note VARCHAR(10) DEFAULT 'kept', ident VARCHAR(100))");
  CarteduCiel c = makeChart("Doe", "Jane");
  c.birthjdut = 2444406.0L;
  ASSERT_TRUE(run({addChart("a.xml", c)}, std::string(kPeopleMap) +
                                              "Sun Geo Mov Latitude Degrees = lat\n"
                                              "Julian Day UT = jd\n"))
      << allBoxes();
  EXPECT_EQ(dump("people"), "Doe|Jane|NULL|2444406|kept|chart id|\n");
  EXPECT_TRUE(messages.messages().empty()) << allBoxes();
}

TEST_P(Export, EachChartGoesToEveryTableOfTheMap) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  sql("CREATE TABLE places (city VARCHAR(40), west INTEGER)");
  const std::string a = addChart("a.xml", makeChart("Ann", "A"));
  const std::string b = addChart("b.xml", makeChart("Bob", "B"));
  ASSERT_TRUE(run({a, b}, std::string(kPeopleMap) + "[places]\nCity Name = city\nCity Longitude Is West = west\n"))
      << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|A|chart id|\nBob|B|chart id|\n");
  EXPECT_EQ(dump("places"), "Paris|1|\nParis|1|\n");
}

TEST_P(Export, TheSameFileTwiceGivesTwoRows) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  const std::string a = addChart("a.xml", makeChart("Ann", "A"));
  ASSERT_TRUE(run({a, a}, kPeopleMap)) << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|A|chart id|\nAnn|A|chart id|\n");
}

// A row the database itself refuses (here a CHECK constraint) leaves that
// chart out whole, its row in the table before taken back too, and the
// other charts are written.
TEST_P(Export, AChartARowOfWhichTheDatabaseRefusesIsLeftOutWholeAndTheOthersWritten) {
  sql("CREATE TABLE people (lastname VARCHAR(30) CHECK (lastname <> 'Third'), firstname VARCHAR(30), "
      "ident VARCHAR(100))");
  sql("CREATE TABLE places (city VARCHAR(40), west INTEGER)");
  sql("INSERT INTO people VALUES ('Earlier', 'E', 'x')");
  sql("INSERT INTO places VALUES ('Lyon', 0)");
  const std::vector<std::string> files = {addChart("1.xml", makeChart("First", "1")),
                                          addChart("3.xml", makeChart("Third", "3")),
                                          addChart("2.xml", makeChart("Second", "2"))};
  DbExportCounts counts;
  EXPECT_TRUE(run(files, std::string("[places]\nCity Name = city\n") + kPeopleMap, &counts)) << allBoxes();
  EXPECT_EQ(dump("people"), "Earlier|E|x|\nFirst|1|chart id|\nSecond|2|chart id|\n");
  EXPECT_EQ(dump("places"), "Lyon|0|\nParis|NULL|\nParis|NULL|\n");
  EXPECT_EQ(counts.exported, 2);
  EXPECT_EQ(counts.refused, 1);
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  for (const char* part : {"The chart \"Third 3\" (3.xml) is not exported.", "table name = people"})
    EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
  EXPECT_NE(allBoxes().find(onPostgres() ? "check constraint" : "CHECK constraint failed"), std::string::npos)
      << allBoxes();
}

TEST_P(Export, AFileThatCannotBeLoadedRollsBackTheChartsBeforeIt) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  const std::vector<std::string> files = {addChart("1.xml", makeChart("First", "1")),
                                          addChart("2.xml", makeChart("Second", "2")), "missing.xml"};
  EXPECT_FALSE(run(files, kPeopleMap));
  EXPECT_EQ(dump("people"), "");
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  EXPECT_EQ(messages.messages()[0].text,
            "missing.xml\nNo such file or directory\nThe export stopped and was rolled back: none of the 3 chart(s) "
            "was written.");
}

TEST_P(Export, AQuotedMixedCaseColumnIsWritten) {
  sql("CREATE TABLE people (\"LastName\" VARCHAR(30), \"First \"\"Name\"\"\" VARCHAR(30))");
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Ann", "A"))},
                  "[people]\nName = LastName\nFirst Name = First \"Name\"\n"))
      << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|A|\n");
}

TEST_P(Export, TextIsBoundNotSpliced) {
  sql("CREATE TABLE t (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  ASSERT_TRUE(run({addChart("a.xml", makeChart("x'); DROP TABLE t; --", "\xE9l\xE8ne"))},
                  "[t]\nName = lastname\nFirst Name = firstname\n"))
      << allBoxes();
  EXPECT_EQ(dump("t"), "x'); DROP TABLE t; --|\xC3\xA9l\xC3\xA8ne|NULL|\n");
}

// The five places Windows-1252 leaves empty, and the other control
// characters, reach the database as every writer of a chart's texts writes
// them: blanks.
TEST_P(Export, ControlCharactersOfTheTextsArriveAsBlanks) {
  sql("CREATE TABLE t (lastname VARCHAR(30), firstname VARCHAR(30), city VARCHAR(40))");
  CarteduCiel c = makeChart("A\x81" "B\x8D" "C\x8F" "D\x90" "E\x9D" "F", "L\nF\rT\tV\x0B" "F\x0C");
  copyBounded(c.birthplace.city, "S\nFake;Garbage", sizeof c.birthplace.city);
  ASSERT_TRUE(run({addChart("a.xml", c)}, "[t]\nName = lastname\nFirst Name = firstname\nCity Name = city\n"))
      << allBoxes();
  EXPECT_EQ(dump("t"), "A B C D E F|L F T V F |S Fake;Garbage|\n");
}

TEST_P(Export, AMapNamingNoTableOfTheDatabaseOpensNone) {
  sql("CREATE TABLE t (lastname VARCHAR(30), firstname VARCHAR(30))");
  sql("INSERT INTO t VALUES ('kept', 'k')");
  EXPECT_FALSE(run({addChart("a.xml", makeChart("Ann", "A"))},
                   "[t\"; DROP TABLE t; --]\nName = lastname\n"));
  EXPECT_EQ(dump("t"), "kept|k|\n");
  EXPECT_TRUE(shown("Error opening table:")) << allBoxes();
}

TEST_P(Export, ColumnsAreMatchedWithoutRegardToCaseAndTheLaterKeyWins) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30))");
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Ann", "A"))},
                  "[PEOPLE]\nname = LASTNAME\nFIRST NAME =  firstname \nid field = firstname\n"))
      << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|chart id|\n");
}

TEST_P(Export, DatesTimesAndTimestampsKeepTheDateHoursOwnNumbers) {
  sql(onPostgres() ? "CREATE TABLE moments (d DATE, t TIME, ts TIMESTAMP, h SMALLINT, s SMALLINT)"
                   : "CREATE TABLE moments (d DATE, t TIME, ts TIMESTAMP, h INTEGER, s INTEGER)");
  CarteduCiel c = makeChart("Ann", "A", 2021);
  // 2021-03-28 02:30 is a gap of the local clock in much of Europe.
  c.birthdatehourut.setFields(2021, 3, 28, 2, 30, 59.5L, false);
  ASSERT_TRUE(run({addChart("a.xml", c)}, "[moments]\nDate UT Encode = d\nHour UT Encode = t\n"
                                          "Date/Hour UT Encode = ts\nHour = h\nSecond = s\n"))
      << allBoxes();
  QSqlQuery q(db());
  ASSERT_TRUE(q.exec("SELECT d, t, ts, h, s FROM moments"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toDate(), QDate(2021, 3, 28));
  EXPECT_EQ(q.value(1).toTime(), QTime(2, 30, 59, 500));
  EXPECT_EQ(q.value(2).toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz"), "2021-03-28 02:30:59.500");
  EXPECT_EQ(q.value(3).toInt(), 2);
  EXPECT_EQ(q.value(4).toInt(), 59);
}

TEST_P(Export, AChartAValueOfWhichIsRefusedIsLeftOutWholeAndCounted) {
  sql("CREATE TABLE places (city VARCHAR(40), west INTEGER)");
  sql("CREATE TABLE people (lastname VARCHAR(30), jd DOUBLE PRECISION NOT NULL DEFAULT 7, firstname VARCHAR(30))");
  // Bob's Julian day is undefined: NULL is refused by the NOT NULL column.
  std::vector<std::string> files;
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    CarteduCiel c = makeChart(name, name);
    if (name[0] != 'B') c.birthjdut = 2444406.0L;
    files.push_back(addChart(std::string(name) + ".xml", c));
  }
  DbExportCounts counts;
  ASSERT_TRUE(run(files, "[places]\nCity Name = city\nCity Longitude Is West = west\n"
                         "[people]\nName = lastname\nJulian Day UT = jd\nFirst Name = firstname\n",
                  &counts))
      << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|2444406|Ann|\nCid|2444406|Cid|\n");
  EXPECT_EQ(dump("places"), "Paris|1|\nParis|1|\n") << "Bob's row in the table before is not written either";
  EXPECT_EQ(counts.exported, 2);
  EXPECT_EQ(counts.refused, 1);
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  EXPECT_EQ(messages.messages()[0].caption, "BDE Error");
  for (const char* part : {"\"Bob Bob\"", "Bob.xml", "The column does not accept an empty value",
                           "table name = people", "field name = jd"})
    EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
}

TEST_P(Export, ADateBeforeYearOneOrOfTheJulianCalendarIsWrittenOnItsGregorianDay) {
  sql(onPostgres() ? "CREATE TABLE moments (lastname VARCHAR(30), d DATE, t TIME, ts TIMESTAMP, y SMALLINT, "
                     "jul INTEGER, city VARCHAR(40))"
                   : "CREATE TABLE moments (lastname VARCHAR(30), d DATE, t TIME, ts TIMESTAMP, y INTEGER, "
                     "jul INTEGER, city VARCHAR(40))");
  const struct {
    const char* name;
    int year, month, day;
    const char* postgres;  // the date, the timestamp and the time as the database writes them
    const char* sqlite;
  } cases[] = {
      {"Caesar", -99, 7, 12, "0100-07-10 BC|0100-07-10 10:30:15.25 BC|", "-0099-07-10|-0099-07-10T10:30:15.250Z|"},
      {"Leap", 1500, 2, 29, "1500-03-10|1500-03-10 10:30:15.25|", "1500-03-10|1500-03-10T10:30:15.250Z|"},
      {"Older", -2999, 3, 1, "3000-02-05 BC|3000-02-05 10:30:15.25 BC|", "-2999-02-05|-2999-02-05T10:30:15.250Z|"},
  };
  std::vector<std::string> files;
  std::string expected;
  for (const auto& c : cases) {
    CarteduCiel chart = makeChart(c.name, "");
    ASSERT_TRUE(chart.birthdatehourut.setFields(c.year, c.month, c.day, 10, 30, 15.25L, true));
    files.push_back(addChart(std::string(c.name) + ".xml", chart));
    expected += std::string(c.name) + "|" + (onPostgres() ? c.postgres : c.sqlite) +
                (onPostgres() ? "10:30:15.25|" : "10:30:15.250|") +
                std::to_string(c.year) + "|1|Paris|\n";
  }
  DbExportCounts counts;
  ASSERT_TRUE(run(files, "[moments]\nName = lastname\nDate UT Encode = d\nHour UT Encode = t\n"
                         "Date/Hour UT Encode = ts\nYear = y\nIs Julian Date = jul\nCity Name = city\n",
                  &counts))
      << allBoxes();
  EXPECT_TRUE(messages.messages().empty()) << allBoxes();
  EXPECT_EQ(counts.refused, 0);
  QSqlQuery q(db());
  ASSERT_TRUE(q.exec(onPostgres() ? "SELECT lastname, d::text, ts::text, t::text, y, jul, city FROM moments "
                                    "ORDER BY lastname"
                                  : "SELECT lastname, d, ts, t, y, jul, city FROM moments ORDER BY lastname"));
  std::string got;
  while (q.next()) {
    for (int i = 0; i < 7; ++i) got += (q.value(i).isNull() ? "NULL" : q.value(i).toString().toStdString()) + "|";
    got += "\n";
  }
  // In the order of the names: Caesar, Leap, Older.
  EXPECT_EQ(got, expected);
}

TEST_P(Export, AColumnNameOfTheMapIsMatchedWhole) {
  const std::string thirty = "abcdefghijabcdefghijabcdefghij";
  const std::string forty = thirty + "_the_forty";
  sql("CREATE TABLE people (lastname VARCHAR(30), " + thirty + " VARCHAR(30), " + forty + " VARCHAR(30))");
  const std::string a = addChart("a.xml", makeChart("Ann", "A"));
  EXPECT_FALSE(run({a}, "[people]\nName = lastname\nFirst Name = " + thirty + "_not_this_one\n"));
  EXPECT_EQ(dump("people"), "");
  EXPECT_TRUE(shown(thirty + "_not_this_one")) << allBoxes();
  messages.clear();
  ASSERT_TRUE(run({a}, "[people]\nName = lastname\nFirst Name = " + forty + "\n")) << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|NULL|A|\n");
}

TEST_P(Export, TheTraceLiesInThePrivateDirectoryWithoutValues) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Secretive", "Person"))}, kPeopleMap));
  const auto trace = root / "KORVANTA_DB.DBG";
  struct stat st {};
  ASSERT_EQ(stat(trace.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(trace);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("committed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Secretive"), std::string::npos);
  if (!password.empty()) {
    EXPECT_EQ(text.find(password), std::string::npos);
  }
}

// The trace is a file the export derives: another user's file of its name
// in the private directory is neither started anew nor written, by root
// neither; the export goes on without its trace.
TEST_P(Export, AnotherUsersTraceIsNeverWritten) {
  SKIP_UNLESS_ROOT();
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  const std::string trace = (root / "KORVANTA_DB.DBG").string();
  ASSERT_NO_FATAL_FAILURE(makeOwnedFile(trace, "theirs", 12345, 0666));
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Ann", "A"))}, kPeopleMap)) << allBoxes();
  EXPECT_EQ(readWhole(trace), "theirs");
}

TEST_P(Export, HoroscopeFilesOnDiskAreReadAndASingleChartLeavesNoTemporaryFile) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  const std::string file = (root / "ann.xml").string();
  CarteduCiel ann;
  fillSampleChart(ann);
  copyBounded(ann.id, "chart id", sizeof ann.id);
  copyBounded(ann.person.lastname, "Ann", sizeof ann.person.lastname);
  copyBounded(ann.person.firstname, "A", sizeof ann.person.firstname);
  ASSERT_TRUE(myfile(file.c_str()).writeAll(horoscopeToXml(ann)));
  DbExportRequest r = request(kPeopleMap);
  r.files = {file, file};
  ASSERT_TRUE(exportHoroscopesToDatabase(r)) << allBoxes();

  const auto tmp = root / "tmp";
  std::filesystem::create_directory(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  CarteduCiel bob = ann;
  copyBounded(bob.person.lastname, "Bob", sizeof bob.person.lastname);
  copyBounded(bob.person.firstname, "B", sizeof bob.person.firstname);
  EXPECT_TRUE(saveChartToDatabase(&bob, r)) << allBoxes();
  r.databaseName = onPostgres() ? name + "_absent" : name + ".absent";
  EXPECT_FALSE(saveChartToDatabase(&bob, r));
  EXPECT_FALSE(saveChartToDatabase(nullptr, r));
  unsetenv("TMPDIR");
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  EXPECT_EQ(dump("people"), "Ann|A|chart id|\nAnn|A|chart id|\nBob|B|chart id|\n");
}

// A chart of New horoscope that the database refuses is named by its person:
// the passing file it was written to is gone when the box is read.
TEST_P(Export, ANewChartTheDatabaseRefusesIsNamedNotItsPassingFile) {
  sql("CREATE TABLE people (lastname VARCHAR(30) CHECK (lastname <> 'Annabelle'), firstname VARCHAR(30))");
  const auto tmp = root / "tmp";
  std::filesystem::create_directory(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  CarteduCiel chart;
  fillSampleChart(chart);
  copyBounded(chart.person.lastname, "Annabelle", sizeof chart.person.lastname);
  copyBounded(chart.person.firstname, "A", sizeof chart.person.firstname);
  DbExportRequest r = request("[people]\nName = lastname\nFirst Name = firstname\n");
  EXPECT_FALSE(saveChartToDatabase(&chart, r));
  unsetenv("TMPDIR");
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  EXPECT_EQ(box.rfind("The chart \"Annabelle A\" is not exported.\r\n   table name = people\r\n", 0), 0u) << box;
  EXPECT_EQ(box.find(tmp.string()), std::string::npos) << box;
  EXPECT_EQ(dump("people"), "");
}

// A new chart's passing file is made where the door writes: $TMPDIR through
// a link another user planted in a shared sticky folder is refused at once,
// and nothing is made in the folder the link names, not even for a moment.
TEST_P(Export, ANewChartsPassingFileIsNeverMadeThroughAnotherUsersLink) {
  SKIP_UNLESS_ROOT();
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30))");
  const auto theirs = root / "theirs", shared = root / "shared";
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(theirs, 12345, 0777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(shared, 0, 01777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(theirs, shared / "tmp", 12345));
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, theirs.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  CarteduCiel chart;
  fillSampleChart(chart);
  copyBounded(chart.person.lastname, "Ann", sizeof chart.person.lastname);
  DbExportRequest r = request("[people]\nName = lastname\nFirst Name = firstname\n");
  setenv("TMPDIR", (shared / "tmp").c_str(), 1);
  EXPECT_FALSE(saveChartToDatabase(&chart, r));
  unsetenv("TMPDIR");
  alignas(struct inotify_event) char events[4096];
  errno = 0;
  EXPECT_EQ(::read(watch, events, sizeof events), -1) << "a file was made in the other user's folder";
  EXPECT_EQ(errno, EAGAIN);
  ::close(watch);
  EXPECT_TRUE(std::filesystem::is_empty(theirs));
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  EXPECT_EQ(messages.messages()[0].caption, "GetLastError: Cannot get temporary filename");
  EXPECT_EQ(messages.messages()[0].text, (shared / "tmp").string() + ": " + std::strerror(EACCES));
  EXPECT_EQ(dump("people"), "");
}

// A new chart's passing file that cannot be written into a full $TMPDIR:
// one box names the file and the system's reason, and nothing is left.
TEST_P(Export, ANewChartsPassingFileInAFullFolderSaysWhy) {
  SKIP_UNLESS_ROOT();
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30))");
  const auto tmp = root / "tmp";
  std::filesystem::create_directory(tmp);
  CarteduCiel chart;
  fillSampleChart(chart);
  copyBounded(chart.person.lastname, "Ann", sizeof chart.person.lastname);
  DbExportRequest r = request("[people]\nName = lastname\nFirst Name = firstname\n");
  const std::optional<std::string> failed = onFolderFileSystem(tmp.string(), FolderFileSystem::full, [&] {
    setenv("TMPDIR", tmp.c_str(), 1);
    const bool saved = saveChartToDatabase(&chart, r);
    unsetenv("TMPDIR");
    std::string out;
    if (saved) out += "saved\n";
    if (messages.messages().size() != 1) return out + "boxes: " + allBoxes();
    const msgbox::Message& box = messages.messages()[0];
    const std::string start = tmp.string() + "/k24";
    if (box.caption != "Cannot write in file:" || box.text.rfind(start, 0) != 0 ||
        box.text.find("\n" + std::string(std::strerror(ENOSPC))) == std::string::npos)
      out += "box: " + box.caption + " / " + box.text + "\n";
    for (const auto& e : std::filesystem::directory_iterator(tmp))
      if (e.path().filename() != "filler") out += "left: " + e.path().string() + "\n";
    return out;
  });
  if (!failed) GTEST_SKIP() << "no file system can be mounted here";
  EXPECT_EQ(*failed, "");
  EXPECT_EQ(dump("people"), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, Export, ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

// ---------------------------------------------------------------- PostgreSQL only

class PostgresLogin : public DbWorld {};

TEST_P(PostgresLogin, AWrongPasswordIsShownNowhere) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  password = "Wr0ngPassw0rdZ";
  ::testing::internal::CaptureStderr();
  const bool ok = run({addChart("a.xml", makeChart("Ann", "A"))}, kPeopleMap);
  const bool tested = testDatabaseConnection(name, login, password, nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(tested);
  EXPECT_FALSE(messages.messages().empty());
  EXPECT_EQ(allBoxes().find(password), std::string::npos) << allBoxes();
  EXPECT_EQ(err.find(password), std::string::npos) << err;
  std::ifstream in(root / "KORVANTA_DB.DBG");
  const std::string trace((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(trace.find(password), std::string::npos) << trace;
  EXPECT_EQ(dump("people"), "");
}

TEST_P(PostgresLogin, AnEmptyPasswordLetsThePasswordFileAnswer) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  const auto file = root / "pgpass";
  std::ofstream(file) << pg.host << ":" << pg.port << ":*:" << pg.user << ":" << pg.password << "\n";
  chmod(file.c_str(), 0600);
  setenv("PGPASSFILE", file.c_str(), 1);
  password.clear();
  const bool ok = run({addChart("a.xml", makeChart("Ann", "A"))}, kPeopleMap);
  const bool tested = testDatabaseConnection(name, login, password, nullptr);
  unsetenv("PGPASSFILE");
  EXPECT_TRUE(ok) << allBoxes();
  EXPECT_TRUE(tested) << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|A|chart id|\n");
}

// A password file libpq passes over (another user may read it, or it is no
// plain file) leaves the connection without a password: the box of the
// failed connection says why, in libpq's own words, which also go to the
// standard error as before. A file of mode 0600 or less answers.
TEST_P(PostgresLogin, APasswordFileLibpqPassesOverIsNamedInTheBox) {
  const auto file = root / "pgpass";
  std::ofstream(file) << pg.host << ":" << pg.port << ":*:" << pg.user << ":" << pg.password << "\n";
  password.clear();
  const struct {
    const char* what;
    std::filesystem::path named;
    mode_t mode;
    bool connects;
  } cases[] = {
      {"0644", file, 0644, false}, {"0640", file, 0640, false}, {"0604", file, 0604, false},
      {"a folder", root, 0700, false}, {"0600", file, 0600, true}, {"0400", file, 0400, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    chmod(c.named.c_str(), c.mode);
    setenv("PGPASSFILE", c.named.c_str(), 1);
    messages.clear();
    ::testing::internal::CaptureStderr();
    const bool tested = testDatabaseConnection(name, login, password, nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tested, c.connects) << allBoxes();
    if (c.connects) {
      EXPECT_TRUE(messages.messages().empty()) << allBoxes();
      continue;
    }
    ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
    const std::string& box = messages.messages()[0].text;
    EXPECT_NE(box.find(c.named.string()), std::string::npos) << box;
    ASSERT_NE(said.find(c.named.string()), std::string::npos) << "libpq said nothing of the file: " << said;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) {
        EXPECT_NE(box.find(line), std::string::npos) << line << "\nnot in\n" << box;
      }
    }
  }
  unsetenv("PGPASSFILE");
  chmod(root.c_str(), 0700);
}

TEST_P(PostgresLogin, APasswordInTheDatabaseNameIsRefusedUnshown) {
  const std::string named = "postgresql://" + pg.user + ":" + pg.password + "@" + pg.host + ":" + pg.port + "/postgres";
  EXPECT_FALSE(testDatabaseConnection(named, login, "", nullptr));
  EXPECT_FALSE(messages.messages().empty());
  EXPECT_EQ(allBoxes().find(pg.password), std::string::npos) << allBoxes();
}

class PostgresNames : public DbWorld {};

TEST_P(PostgresNames, ATableOutsideTheDefaultSchemaIsNamedWithItsSchema) {
  sql("CREATE SCHEMA archive");
  sql("CREATE TABLE archive.\"People\" (lastname VARCHAR(30), firstname VARCHAR(30))");
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Ann", "A"))}, "[ARCHIVE.people]\nName = lastname\n")) << allBoxes();
  EXPECT_EQ(dump("archive.\"People\""), "Ann|NULL|\n");
}

TEST_P(PostgresNames, TimestampsStayInUtcWhateverTheSessionZone) {
  sql("ALTER DATABASE " + pgDatabase() + " SET timezone TO 'Europe/Paris'");
  sql("CREATE TABLE plain (ts TIMESTAMP, n INTEGER)");
  sql("CREATE TABLE zoned (tz TIMESTAMPTZ, n INTEGER)");
  CarteduCiel c = makeChart("Ann", "A", 2021);
  c.birthdatehourut.setFields(2021, 3, 28, 2, 30, 59.5L, false);
  ASSERT_TRUE(run({addChart("a.xml", c)}, "[plain]\nDate/Hour UT Encode = ts\n[zoned]\nDate/Hour UT Encode = tz\n"))
      << allBoxes();
  QSqlQuery q(db());
  ASSERT_TRUE(q.exec("SELECT ts::text, (SELECT (tz AT TIME ZONE 'UTC')::text FROM zoned) FROM plain"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().toStdString(), "2021-03-28 02:30:59.5");
  EXPECT_EQ(q.value(1).toString().toStdString(), "2021-03-28 02:30:59.5");
}

TEST_P(PostgresNames, AChartWithATextLongerThanItsColumnIsLeftOutWhole) {
  sql("CREATE TABLE people (lastname VARCHAR(3) DEFAULT 'dft', firstname VARCHAR(30))");
  DbExportCounts counts;
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Annabelle", "A")), addChart("b.xml", makeChart("Bo", "B"))},
                  "[people]\nName = lastname\nFirst Name = firstname\n", &counts))
      << allBoxes();
  EXPECT_EQ(dump("people"), "Bo|B|\n");
  EXPECT_EQ(counts.refused, 1);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_NE(messages.messages()[0].text.find("\"Annabelle A\""), std::string::npos);
  EXPECT_NE(messages.messages()[0].text.find("The text is longer than the column"), std::string::npos);
  EXPECT_NE(messages.messages()[0].text.find("field name = lastname"), std::string::npos);
}

// Values that pass the program's own checks and that the server refuses: the
// chart is left out whole with one box naming it, its file, the table, the
// column and the server's reason; the five good charts of the run are written.
TEST_P(PostgresNames, FiveGoodChartsAndOneTheServerRefusesWriteFiveAndCountOne) {
  const struct {
    const char* column;  // its SQL type
    const char* field;   // the program's field mapped to it
    void (*spoil)(CarteduCiel&);
    const char* reason;  // the server's words
  } cases[] = {
      {"TIMESTAMP", "Date/Hour UT Encode",
       [](CarteduCiel& c) { c.birthdatehourut.setFields(-4750, 3, 1, 12, 0, 0, false); }, "out of range"},
      {"NUMERIC(6,1)", "Julian Day UT", [](CarteduCiel& c) { c.birthjdut = 2444406.0L; }, "numeric field overflow"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.column);
    messages.clear();
    sql("DROP TABLE IF EXISTS moments");
    sql("DROP TABLE IF EXISTS people");
    sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30))");
    sql(std::string("CREATE TABLE moments (lastname VARCHAR(30), value ") + k.column + ")");
    std::vector<std::string> files;
    for (const char* name : {"Ann", "Bob", "Cid", "Bad", "Dan", "Eve"}) {
      CarteduCiel c = makeChart(name, "X");
      if (std::string(name) == "Bad") k.spoil(c);
      files.push_back(addChart(std::string(name) + ".xml", c));
    }
    DbExportCounts counts;
    EXPECT_TRUE(run(files,
                    std::string("[people]\nName = lastname\nFirst Name = firstname\n[moments]\nName = lastname\n") +
                        k.field + " = value\n",
                    &counts))
        << allBoxes();
    EXPECT_EQ(counts.exported, 5);
    EXPECT_EQ(counts.refused, 1);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT string_agg(lastname, ',' ORDER BY lastname) FROM people "
                       "UNION ALL SELECT string_agg(lastname, ',' ORDER BY lastname) FROM moments"));
    for (int table = 0; table < 2; ++table) {
      ASSERT_TRUE(q.next());
      EXPECT_EQ(q.value(0).toString().toStdString(), "Ann,Bob,Cid,Dan,Eve");
    }
    ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
    const std::string box = messages.messages()[0].text;
    for (const std::string& part : {std::string("The chart \"Bad X\" (Bad.xml) is not exported."),
                                   std::string(k.reason), std::string("table name = moments"),
                                   std::string("field name = value")})
      EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
    EXPECT_EQ(box.find("LINE"), std::string::npos) << "not the statement with the chart's values: " << box;
    EXPECT_EQ(box.find("ERROR:"), std::string::npos) << "the server's word for its severity is the box's own: " << box;
  }
}

// The server goes away in the middle of a run (an administrator ends the
// session): one box says that the server rolled it back, with the chart and
// the reason, and never that the rollback failed; no row was written.
TEST_P(PostgresNames, AConnectionLostMidRunSaysTheServerRolledItBack) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  const std::vector<std::string> files = {addChart("a.xml", makeChart("Ann", "A")),
                                          addChart("b.xml", makeChart("Bob", "B"))};
  ChartLoader inner = store.loader();
  const bool ok = run(files, kPeopleMap, nullptr, [&](const std::string& path, CarteduCiel& c, std::string& why) {
    if (path == "b.xml") {
      QSqlQuery end(db());
      EXPECT_TRUE(end.exec(QString::fromStdString("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                                  pgDatabase() + "' AND pid <> pg_backend_pid()")));
    }
    return inner(path, c, why);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(dump("people"), "");
  // One box: the chart the run stopped at, the server's reason, what became of it.
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  EXPECT_NE(box.find("stopped at the chart \"Bob B\" (b.xml)."), std::string::npos) << box;
  EXPECT_NE(box.find("  ERROR terminating connection"), std::string::npos) << box;
  EXPECT_EQ(box.find("(57P01)"), std::string::npos) << box;
  const std::string end =
      "The connection to the database was lost, so the server rolled the export back: no chart of this run was "
      "written.";
  EXPECT_EQ(box.substr(box.size() - std::min(box.size(), end.size())), end) << box;
  EXPECT_EQ(allBoxes().find("Rollback failed"), std::string::npos) << allBoxes();
}

// The real database with a transaction that cannot begin: the run goes on
// without one when the user says so.
class WithoutTransaction final : public DbBackend {
 public:
  bool open(const DbTarget& target, const std::string& login, const std::string& password, DbError& error) override {
    return inner.open(target, login, password, error);
  }
  void close() override { inner.close(); }
  bool tables(QStringList& out, DbError& error) override { return inner.tables(out, error); }
  bool columns(const QString& table, QSqlRecord& out, DbError& error) override {
    return inner.columns(table, out, error);
  }
  bool begin(DbError& error) override {
    error.text = QStringLiteral("no transaction here");
    return false;
  }
  bool commit(DbError& error) override { return inner.commit(error); }
  bool rollback(DbError& error) override { return inner.rollback(error); }
  bool markChart(DbError& error) override { return inner.markChart(error); }
  bool dropChart(DbError& error) override { return inner.dropChart(error); }
  bool keepChart(DbError& error) override { return inner.keepChart(error); }
  bool insert(const QString& table, const QStringList& columns, const QVariantList& values, DbError& error) override {
    return inner.insert(table, columns, values, error);
  }
  bool connectionLost() override { return inner.connectionLost(); }
  bool driverAvailable(const QString& driver) override { return inner.driverAvailable(driver); }
  QtSqlBackend inner;
};

// A CHECK the server enforces, on a row whose values fill its DETAIL ("Failing
// row contains (...)"): the box names the chart, its file, the table and the
// column first, then the server's reason without the row; without a
// transaction its last sentence names the tables that keep the chart's rows,
// whole, however long the server's text.
TEST_P(PostgresNames, ACheckRefusalNamesTheTableAndTheColumnAndWhatStays) {
  for (const bool transaction : {true, false}) {
    SCOPED_TRACE(transaction ? "in a transaction" : "without a transaction");
    messages.clear();
    sql("DROP TABLE IF EXISTS moments");
    sql("DROP TABLE IF EXISTS people");
    sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), filler TEXT DEFAULT repeat('7', 900))");
    sql("CREATE TABLE moments (lastname VARCHAR(30) CONSTRAINT no_bad CHECK (lastname <> 'Bad'), "
        "filler TEXT DEFAULT repeat('8', 900))");
    std::vector<std::string> files;
    for (const char* who : {"Ann", "Bad", "Cid"}) files.push_back(addChart(std::string(who) + ".xml", makeChart(who, "X")));
    DbExportRequest r = request("[people]\nName = lastname\nFirst Name = firstname\n[moments]\nName = lastname\n");
    DbExportCounts counts;
    r.counts = &counts;
    r.files = files;
    WithoutTransaction plain;
    QtSqlBackend backend;
    if (!transaction) {
      messages.queueAnswer(msgbox::Answer::ok);
      messages.queueAnswer(msgbox::Answer::yes);  // go on without a transaction
    }
    EXPECT_TRUE(exportHoroscopesToDatabase(r, transaction ? static_cast<DbBackend&>(backend) : plain, store.loader()))
        << allBoxes();
    EXPECT_EQ(counts.exported, 2);
    EXPECT_EQ(counts.refused, 1);
    EXPECT_EQ(dump("moments").find("Bad"), std::string::npos);
    EXPECT_EQ(dump("people").find("Bad|X|") != std::string::npos, !transaction) << dump("people");
    ASSERT_FALSE(messages.messages().empty());
    const std::string box = messages.messages().back().text;
    EXPECT_EQ(box.rfind("The chart \"Bad X\" (Bad.xml) is not exported.\r\n   table name = moments\r\n"
                        "   field name = lastname\r\n  ERROR ",
                        0),
              0u)
        << box;
    EXPECT_NE(box.find("no_bad"), std::string::npos) << box;
    EXPECT_EQ(box.find("Failing row"), std::string::npos) << box;
    EXPECT_EQ(box.find("888"), std::string::npos) << box;
    EXPECT_LE(box.size(), 938u);
    const std::string stays = "\r\nNo transaction is open: its rows in people stay in the database.";
    EXPECT_EQ(box.size() >= stays.size() && box.compare(box.size() - stays.size(), stays.size(), stays) == 0,
              !transaction)
        << box;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgresLogin, ::testing::Values(Engine::postgresql), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, PostgresNames, ::testing::Values(Engine::postgresql), engineName);

// ---------------------------------------------------------------- SQLite names

class SqliteName : public DbWorld {};

TEST_P(SqliteName, ARelativeNameIsTakenInThePrivateDirectoryAndNeverCreated) {
  EXPECT_TRUE(testDatabaseConnection("charts.sqlite", "", "", nullptr)) << allBoxes();
  EXPECT_FALSE(testDatabaseConnection("absent.sqlite", "", "", nullptr));
  EXPECT_FALSE(std::filesystem::exists(root / "absent.sqlite"));
  EXPECT_FALSE(testDatabaseConnection("", "", "", nullptr));
}

TEST_P(SqliteName, ATextForAnIntegerColumnLeavesNoRowOfTheChart) {
  sql("CREATE TABLE people (lastname VARCHAR(30), sex INTEGER)");
  DbExportCounts counts;
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Ann", "A"))}, "[people]\nName = lastname\nSex = sex\n", &counts))
      << allBoxes();
  EXPECT_EQ(dump("people"), "");
  EXPECT_EQ(counts.exported, 0);
  EXPECT_EQ(counts.refused, 1);
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  EXPECT_NE(messages.messages()[0].text.find("The column takes numbers only"), std::string::npos);
  EXPECT_NE(messages.messages()[0].text.find("field name = sex"), std::string::npos);
}

// A file at a path of 100 bytes and more is opened by its whole name.
TEST_P(SqliteName, AFileAtALongPathIsOpenedWhole) {
  for (const size_t length : {size_t{100}, size_t{180}}) {
    std::filesystem::path folder = root / "f";
    const size_t fixed = (root / "charts.sqlite").string().size() + 2;  // and "f/"
    ASSERT_LT(fixed + 1, length);
    folder += std::string(length - fixed, 'd');
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "charts.sqlite").string();
    ASSERT_EQ(file.size(), length);
    std::filesystem::copy_file(root / "charts.sqlite", file, std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(testDatabaseConnection(file, "", "", nullptr)) << allBoxes();
    EXPECT_TRUE(messages.messages().empty()) << allBoxes();
  }
}

// Another program writing the file keeps it locked: the run says so, and
// not that a table is missing.
TEST_P(SqliteName, AFileLockedByAnotherWriterIsSaidToBeLocked) {
  sql("CREATE TABLE moments (lastname VARCHAR(30))");
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-writer");
    other.setDatabaseName(QString::fromStdString(name));
    ASSERT_TRUE(other.open());
    QSqlQuery hold(other);
    ASSERT_TRUE(hold.exec("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(run({addChart("a.xml", makeChart("Ann", "A"))}, "[moments]\nName = lastname\n"));
    hold.exec("ROLLBACK");
    other.close();
  }
  QSqlDatabase::removeDatabase("other-writer");
  EXPECT_NE(allBoxes().find("locked by another program"), std::string::npos) << allBoxes();
  EXPECT_EQ(allBoxes().find("No such table"), std::string::npos) << allBoxes();
}

// Another program holds the file while the run lists its tables and lets it
// go a little later, while the run still waits on it (past the 5 seconds one
// statement waits for a lock, before a second one gives up): the run never
// takes the file for one without the table. It says locked, or writes its row.
TEST_P(SqliteName, ALockLetGoWhileTheRunWaitsIsNoMissingTable) {
  sql("CREATE TABLE moments (lastname VARCHAR(30))");
  std::promise<bool> held;
  std::thread other([&] {
    {
      QSqlDatabase o = QSqlDatabase::addDatabase("QSQLITE", "other-holder");
      o.setDatabaseName(QString::fromStdString(name));
      QSqlQuery hold(o);
      const bool holding = o.open() && hold.exec("BEGIN EXCLUSIVE");
      held.set_value(holding);
      if (holding) {
        std::this_thread::sleep_for(std::chrono::milliseconds(7500));
        hold.exec("ROLLBACK");
      }
      hold.finish();
      o.close();
    }
    QSqlDatabase::removeDatabase("other-holder");
  });
  const bool holding = held.get_future().get();
  const bool ok = holding && run({addChart("a.xml", makeChart("Ann", "A"))}, "[moments]\nName = lastname\n");
  other.join();
  ASSERT_TRUE(holding);
  EXPECT_EQ(allBoxes().find("No such table"), std::string::npos) << allBoxes();
  if (ok) {
    EXPECT_EQ(dump("moments"), "Ann|\n");
  } else {
    EXPECT_NE(allBoxes().find("locked by another program"), std::string::npos) << allBoxes();
  }
}

// The disk fills while the charts are written (for the writer: a file-size
// limit just above the file's size): one box names the database file, the
// reason, that the run was rolled back and nothing written; the file holds
// no row of the run and stays whole.
TEST_P(SqliteName, AFullDiskGivesOneBoxAndLeavesNoRow) {
  // Each row takes a page of its own: the run needs room on the disk.
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), filler TEXT DEFAULT (hex(randomblob(2000))))");
  std::vector<std::string> files;
  for (int i = 0; i < 7; ++i)
    files.push_back(addChart("c" + std::to_string(i) + ".xml", makeChart(std::string(29, 'L').c_str(), "X")));
  const auto before = std::filesystem::file_size(name);
  bool ok;
  {
    // Room for the run's trace, not for the first page the journal keeps.
    ASSERT_GT(before, 2000u);
    ScopedFileSizeLimit limit(2000);
    ok = run(files, "[people]\nName = lastname\nFirst Name = firstname\n");
  }
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  EXPECT_EQ(box.rfind("The export to the database file " + name + " stopped at the chart \"", 0), 0u) << box;
  EXPECT_NE(box.find("   table name = people\r\n  ERROR "), std::string::npos) << box;
  // SQLite's own words: "database or disk is full" for a full disk, an I/O
  // error for a write beyond the size limit.
  EXPECT_TRUE(box.find("  ERROR database or disk is full\r\n") != std::string::npos ||
              box.find("  ERROR disk I/O error\r\n") != std::string::npos)
      << box;
  EXPECT_NE(box.find("\r\nThe export was rolled back: nothing of it was written."), std::string::npos) << box;
  EXPECT_EQ(dump("people"), "");
  QSqlQuery check(db());
  ASSERT_TRUE(check.exec("PRAGMA integrity_check"));
  ASSERT_TRUE(check.next());
  EXPECT_EQ(check.value(0).toString().toStdString(), "ok");
  std::ifstream in(root / "KORVANTA_DB.DBG");
  const std::string trace((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(trace.find("rolled back"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("rollback failed"), std::string::npos) << trace;
}

// Another program holds the file for writing while the run appends: one box
// says the file is locked and that nothing was written; the trace says
// locked, never that a chart was refused.
TEST_P(SqliteName, AFileLockedWhileAppendingGivesOneBoxAndTheTraceSaysLocked) {
  sql("CREATE TABLE moments (lastname VARCHAR(30), firstname VARCHAR(30))");
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-appender");
    other.setDatabaseName(QString::fromStdString(name));
    other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(other.open());
    QSqlQuery hold(other);
    ASSERT_TRUE(hold.exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(hold.exec("INSERT INTO moments VALUES ('other', 'O')"));
    EXPECT_FALSE(run({addChart("a.xml", makeChart("Ann", "A"))}, "[moments]\nName = lastname\n"));
    hold.exec("ROLLBACK");
    other.close();
  }
  QSqlDatabase::removeDatabase("other-appender");
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  EXPECT_NE(messages.messages()[0].text.find("locked by another program"), std::string::npos) << allBoxes();
  EXPECT_NE(messages.messages()[0].text.find("nothing of it was written"), std::string::npos) << allBoxes();
  EXPECT_EQ(dump("moments"), "");
  std::ifstream in(root / "KORVANTA_DB.DBG");
  const std::string trace((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(trace.find("chart 1 not appended to table moments: the database file is locked"), std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("refused"), std::string::npos) << trace;
}

// A commit SQLite refuses (another program still reads the file when the
// run commits, past the wait for its lock) commits nothing: the box says that
// the export was rolled back, and the file holds no row of it.
TEST_P(SqliteName, ACommitTheFileRefusesIsRolledBackAndWritesNothing) {
  sql("CREATE TABLE moments (lastname VARCHAR(30), firstname VARCHAR(30))");
  bool reading = false;
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-reader");
    other.setDatabaseName(QString::fromStdString(name));
    ASSERT_TRUE(other.open());
    QSqlQuery hold(other);
    ChartLoader inner = store.loader();
    const bool ok = run({addChart("a.xml", makeChart("Ann", "A")), addChart("b.xml", makeChart("Bob", "B"))},
                        "[moments]\nName = lastname\n", nullptr,
                        [&](const std::string& path, CarteduCiel& c, std::string& why) {
                          // The run holds the file for writing: a reader may still come in.
                          if (path == "b.xml")
                            reading = hold.exec("BEGIN") && hold.exec("SELECT count(*) FROM moments") && hold.next();
                          return inner(path, c, why);
                        });
    EXPECT_FALSE(ok);
    hold.finish();
    QSqlQuery(other).exec("ROLLBACK");
    other.close();
  }
  QSqlDatabase::removeDatabase("other-reader");
  EXPECT_TRUE(reading);
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  EXPECT_EQ(box.rfind("The export to the database file " + name + " could not be committed.\r\n", 0), 0u) << box;
  const std::string end = "\r\nThe export was rolled back: nothing of it was written.";
  EXPECT_EQ(box.substr(box.size() - std::min(box.size(), end.size())), end) << box;
  EXPECT_EQ(dump("moments"), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, SqliteName, ::testing::Values(Engine::sqlite), engineName);

// ---------------------------------------------------------------- the SQLite file through the door

namespace fs = std::filesystem;

// The SQLite file is written by the rule of every file the programs write
// (foundation/atomicfile.h): what the door refuses, the export refuses before
// SQLite opens it, with one box naming the file and the door's reason; no
// row is written and the file is left byte for byte as it was.
class SqliteFile : public DbWorld {
 protected:
  void SetUp() override {
    DbWorld::SetUp();
    sql("CREATE TABLE people (lastname VARCHAR(30))");
  }
  // A copy of the test's empty database at `at`, owned by `owner`.
  void copyTo(const fs::path& at, uid_t owner = 0, mode_t mode = 0644) {
    fs::copy_file(name, at);
    ASSERT_EQ(::chown(at.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(at.c_str(), mode), 0);
  }
  // Root's database `secret`/victim.sqlite in a folder of root's alone, and
  // `shared`, a folder every user may write that keeps each entry to its
  // owner (1777, as /tmp).
  void rootsDatabaseBesideASharedFolder(const fs::path& secret, const fs::path& shared) {
    ASSERT_NO_FATAL_FAILURE(makeSecretAndShared(secret, shared));
    copyTo(secret / "victim.sqlite");
  }
  // One chart into the database `database`.
  bool exportTo(const std::string& database) {
    name = database;
    return run({addChart("a.xml", makeChart("Ann", "A"))}, "[people]\nName = lastname\n");
  }
  // The box of a file the door refuses.
  static std::string refusal(const std::string& database, int why) {
    return "The database file " + database + " is not written.\r\n  ERROR " + fileErrorText(why);
  }
  // The rows of the database file `file`, read alone.
  static std::string rows(const std::string& file) {
    std::string out;
    {
      QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "sqlitefile-reader");
      reader.setConnectOptions("QSQLITE_OPEN_READONLY");
      reader.setDatabaseName(QString::fromStdString(file));
      QSqlQuery q(reader);
      if (!reader.open() || !q.exec("SELECT lastname FROM people")) return "<unread>";
      while (q.next()) out += q.value(0).toString().toStdString() + "\n";
    }
    QSqlDatabase::removeDatabase("sqlitefile-reader");
    return out;
  }
  // The rows of root's database `file`, read alone, with what planted
  // files stand beside it set aside for the read and put back.
  static std::string rowsOfOwn(const std::string& file) {
    const std::string aside = file + ".aside";
    fs::create_directory(aside);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
      if (fs::exists(fs::symlink_status(file + suffix))) fs::rename(file + suffix, aside + "/" + suffix);
    const std::string out = rows(file);
    for (const auto& e : fs::directory_iterator(aside)) fs::rename(e.path(), file + e.path().filename().string());
    fs::remove(aside);
    return out;
  }
  // A hot journal as another user makes it: that user's own copy of the
  // database, holding a row of theirs, changed by a writer that ended
  // before it could end its transaction. Its bytes.
  std::string hotJournalOfAnotherUsersDatabase() {
    const fs::path theirs = root / "theirs.sqlite";
    copyTo(theirs, 0, 0644);
    const pid_t child = ::fork();
    if (child == 0) {
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(theirs.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(1);
      sqlite3_exec(db, "INSERT INTO people VALUES ('Theirs')", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; UPDATE people SET lastname = 'Gone';", nullptr, nullptr, nullptr);
      for (int i = 0; i < 200; ++i)
        sqlite3_exec(db, "INSERT INTO people VALUES (hex(randomblob(400)))", nullptr, nullptr, nullptr);
      ::_exit(0);  // the transaction never ends
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const std::string bytes = readWhole(theirs.string() + "-journal");
    fs::remove(theirs.string() + "-journal");
    fs::remove(theirs);
    return bytes;
  }
  // What a writer of another user's database in write-ahead logging leaves
  // when it ends without a checkpoint: that user's own copy of `model`
  // (a database in write-ahead logging) given a row of theirs, whose pages
  // stand in the log alone. The log's bytes.
  std::string walOfAnotherUsersDatabase(const fs::path& model) {
    const fs::path theirs = root / "theirs-wal.sqlite";
    fs::copy_file(model, theirs);
    const pid_t child = ::fork();
    if (child == 0) {
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(theirs.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(1);
      if (sqlite3_exec(db, "INSERT INTO people VALUES ('Theirs')", nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(1);
      ::_exit(0);  // no checkpoint: the row is in the log alone
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const std::string bytes = readWhole(theirs.string() + "-wal");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(theirs.string() + suffix);
    return bytes;
  }
  // A copy of the test's database in write-ahead logging, at `at`.
  void makeWalModel(const fs::path& at) {
    fs::copy_file(name, at);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(at.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  static constexpr uid_t kAnother = 12345;
};

// As root: another user's link in a shared sticky folder (alone, or at the
// end of root's own link there), a FIFO, a folder and a file read-only for
// everyone are refused as the door refuses them; root's own link there and
// another user's link in an ordinary folder are written through.
TEST_P(SqliteFile, WhatTheDoorRefusesTheExportRefusesAsRoot) {
  SKIP_UNLESS_ROOT();
  const fs::path secret = root / "secret", shared = root / "shared", ordinary = root / "ordinary";
  ASSERT_NO_FATAL_FAILURE(rootsDatabaseBesideASharedFolder(secret, shared));
  fs::create_directory(ordinary);
  copyTo(secret / "readonly.sqlite", 0, 0444);
  copyTo(secret / "own.sqlite");
  copyTo(secret / "through.sqlite");
  makeOwnedLink(secret / "victim.sqlite", shared / "planted.sqlite", kAnother);
  makeOwnedLink(shared / "planted.sqlite", shared / "chain.sqlite", 0);
  ASSERT_EQ(::mkfifo((shared / "fifo.sqlite").c_str(), 0666), 0);
  fs::create_directory(shared / "folder.sqlite");
  makeOwnedLink(secret / "own.sqlite", shared / "roots.sqlite", 0);
  makeOwnedLink(secret / "through.sqlite", ordinary / "another.sqlite", kAnother);
  const struct Case {
    fs::path database;
    fs::path file;  // what a write of it reaches
    bool written;
  } cases[] = {
      {shared / "planted.sqlite", secret / "victim.sqlite", false},
      {shared / "chain.sqlite", secret / "victim.sqlite", false},
      {shared / "fifo.sqlite", shared / "fifo.sqlite", false},
      {shared / "folder.sqlite", shared / "folder.sqlite", false},
      {secret / "readonly.sqlite", secret / "readonly.sqlite", false},
      {shared / "roots.sqlite", secret / "own.sqlite", true},
      {ordinary / "another.sqlite", secret / "through.sqlite", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    messages.clear();
    std::string target;
    errno = 0;
    ASSERT_EQ(mayWriteTarget(c.database.string(), target), c.written);
    const int why = errno;
    const std::string before = fs::is_regular_file(c.file) ? readWhole(c.file.string()) : "";
    EXPECT_EQ(exportTo(c.database.string()), c.written) << allBoxes();
    if (c.written) {
      EXPECT_EQ(rows(c.file.string()), "Ann\n");
      EXPECT_TRUE(messages.messages().empty()) << allBoxes();
    } else {
      ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
      EXPECT_EQ(messages.messages()[0].text, refusal(c.database.string(), why));
      EXPECT_TRUE((fs::is_regular_file(c.file) ? readWhole(c.file.string()) : "") == before) << "the file changed";
    }
    EXPECT_EQ(fs::is_symlink(c.database), c.database != c.file);
  }
  EXPECT_TRUE(fs::is_empty(shared / "folder.sqlite"));
  for (const char* left : {"victim.sqlite", "readonly.sqlite"}) EXPECT_EQ(rows((secret / left).string()), "");
  // Nothing beside them: no journal was made.
  EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator()), 4);
}

// As an ordinary user: another user's database open to everyone and another
// user's link to the user's own database are refused, and so is a database
// whose journal another user planted beside it in a shared sticky folder
// (a file open to everyone, or a link to the user's own file): the journal
// is not written, so nothing of the user's database reaches another user's
// file. The user's own database is written.
TEST_P(SqliteFile, AnOrdinaryUserWritesOnlyItsOwnDatabaseFile) {
  SKIP_UNLESS_ROOT();
  const fs::path shared = root / "shared", home = root / "home";
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  for (const fs::path& folder : {shared, home}) fs::create_directory(folder);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  copyTo(shared / "roots.sqlite", 0, 0666);
  copyTo(home / "mine.sqlite", kNobody);
  copyTo(home / "kept.sqlite", kNobody);
  makeOwnedLink(home / "kept.sqlite", shared / "another.sqlite", kAnother);
  copyTo(shared / "journalled.sqlite", kNobody);
  writeWhole((shared / "journalled.sqlite-journal").string(), "");
  ASSERT_EQ(::chown((shared / "journalled.sqlite-journal").c_str(), kAnother, kAnother), 0);
  ASSERT_EQ(::chmod((shared / "journalled.sqlite-journal").c_str(), 0666), 0);
  copyTo(shared / "linked.sqlite", kNobody);
  writeWhole((home / "notes.txt").string(), "the user's notes");
  ASSERT_EQ(::chown((home / "notes.txt").c_str(), kNobody, kNobody), 0);
  makeOwnedLink(home / "notes.txt", shared / "linked.sqlite-journal", kAnother);
  writeMap("[people]\nName = lastname\n");
  ASSERT_EQ(::chmod((root / "access.ini").c_str(), 0644), 0);
  // The settings, private to their user, readable by the other one here.
  for (const auto& e : fs::recursive_directory_iterator(root / "config"))
    ASSERT_EQ(::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644), 0);
  ASSERT_EQ(::chmod((root / "config").c_str(), 0755), 0);
  std::map<fs::path, std::string> before;
  for (const fs::path& file : regularFilesUnder(root)) before[file] = readWhole(file.string());
  const std::string failed = asNobody([&] {
    std::string out;
    const struct {
      fs::path database;
      const char* reason;  // empty: written
    } cases[] = {
        {shared / "roots.sqlite", "Operation not permitted"},
        {shared / "another.sqlite", "Permission denied"},
        {shared / "journalled.sqlite", "journalled.sqlite-journal: Operation not permitted)\r\n"},
        {shared / "linked.sqlite", "linked.sqlite-journal: a symbolic link stands there"},
        {home / "mine.sqlite", ""},
    };
    for (const auto& c : cases) {
      messages.clear();
      const bool written = exportTo(c.database.string());
      std::string boxes;
      for (const msgbox::Message& m : messages.messages()) boxes += m.text + "\n";
      const bool told = messages.messages().size() == 1 && boxes.find(c.reason) != std::string::npos;
      if (written != (*c.reason == '\0') || (!written && !told))
        out += c.database.string() + (written ? ": written\n" : ": " + boxes);
    }
    return out;
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(rows((home / "mine.sqlite").string()), "Ann\n");
  for (const auto& [file, bytes] : before) {
    if (file == home / "mine.sqlite") continue;
    EXPECT_TRUE(readWhole(file.string()) == bytes) << file << " changed";
  }
  EXPECT_TRUE(fs::is_symlink(shared / "another.sqlite"));
  EXPECT_TRUE(fs::is_symlink(shared / "linked.sqlite-journal"));
}

// A database file the door refuses (one read-only for everyone, root's
// too) is named in its box with the system's reason in the user's language
// where Windows-1252 holds it, else in English; the run's trace names the
// file in Windows-1252 as the box does, the trace all of one encoding.
TEST_P(SqliteFile, ARefusedFileGivesTheSystemsReasonInTheUsersLanguage) {
  const fs::path folder = root / "Donn\xC3\xA9" "es", database = folder / "M\xC3\xBCller.sqlite";
  fs::create_directory(folder);
  fs::copy_file(name, database);
  ASSERT_EQ(::chmod(database.c_str(), 0444), 0);
  const std::string shown = windows1252::fromPath(database.string());
  inEachLanguage([&](const SystemSays& says) {
    messages.clear();
    EXPECT_FALSE(exportTo(database.string()));
    ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
    EXPECT_EQ(messages.messages()[0].text, "The database file " + shown + " is not written.\r\n  ERROR " + says.eacces);
    const std::string trace = readWhole((root / "KORVANTA_DB.DBG").string());
    EXPECT_NE(trace.find("open QSQLITE " + shown + "\r\n"), std::string::npos) << trace;
    EXPECT_FALSE(holdsUtf8Letter(trace)) << trace;
  });
}

// Another user's link to a folder, in a shared sticky folder, on the way to
// root's database: refused as the door refuses such a link at every step of
// a path.
TEST_P(SqliteFile, AnotherUsersLinkToAFolderOnTheWayIsRefused) {
  SKIP_UNLESS_ROOT();
  const fs::path secret = root / "secret", shared = root / "shared";
  ASSERT_NO_FATAL_FAILURE(rootsDatabaseBesideASharedFolder(secret, shared));
  makeOwnedLink(secret, shared / "dirlink", kAnother);
  const std::string database = (shared / "dirlink" / "victim.sqlite").string();
  std::string target;
  errno = 0;
  ASSERT_FALSE(mayWriteTarget(database, target)) << "the door follows another user's link to a folder on the way";
  const int why = errno;
  const std::string before = readWhole((secret / "victim.sqlite").string());
  EXPECT_FALSE(exportTo(database));
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  EXPECT_EQ(messages.messages()[0].text, refusal(database, why));
  EXPECT_TRUE(readWhole((secret / "victim.sqlite").string()) == before) << "root's database changed";
}

// Root's database, with a row of root's, in a folder every user may write
// that keeps each entry to its owner (1777, as /tmp), and what another user
// planted beside it there: an empty journal that user holds open, the
// log and shared memory that turn SQLite to write-ahead logging, a hot
// journal made of that user's own database. Root's export writes into none
// of them, plays nothing back and maps nothing of theirs: each planted file
// stays as it was, root's rows are root's, and one box names the file and
// the reason. The same files beside root's database in a folder of root's
// own that others may write without that rule are refused too: files the
// program derives from the database are written only when new or root's.
TEST_P(SqliteFile, RootsExportWritesNoFileAnotherUserPlantedBesideIt) {
  SKIP_UNLESS_ROOT();
  const fs::path shared = root / "shared", open = root / "open";
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(shared, 0, 01777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(open, 0, 0777));
  sql("INSERT INTO people VALUES ('Old')");
  const std::string original = name;
  const std::string hot = hotJournalOfAnotherUsersDatabase();
  ASSERT_FALSE(hot.empty());
  ASSERT_NE(hot[0], '\0');
  const struct Case {
    const char* database;
    std::vector<std::pair<std::string, std::string>> files;  // suffix, bytes
    const char* refused;  // the suffix the box names
  } cases[] = {
      {"journal.sqlite", {{"-journal", ""}}, "-journal"},
      {"wal.sqlite", {{"-wal", std::string(4096, 'w')}, {"-shm", ""}}, "-wal"},
      {"hot.sqlite", {{"-journal", hot}}, "-journal"},
  };
  for (const fs::path& folder : {shared, open})
    for (const Case& c : cases) {
      const fs::path database = folder / c.database;
      SCOPED_TRACE(database);
      name = original;
      copyTo(database, 0, 0600);
      for (const auto& [suffix, bytes] : c.files)
        ASSERT_NO_FATAL_FAILURE(makeOwnedFile(database.string() + suffix, bytes, kAnother, 0666));
      // The user holds the journal open, as the one who planted it would.
      const int held = ::open((database.string() + c.files[0].first).c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(held, 0);
      const std::string before = readWhole(database.string());
      messages.clear();
      EXPECT_FALSE(exportTo(database.string()));
      ::close(held);
      ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
      const std::string why = folder == shared ? "Permission denied" : "Operation not permitted";
      EXPECT_NE(messages.messages()[0].text.find(database.string() + c.refused + ": " + why), std::string::npos)
          << allBoxes();
      for (const auto& [suffix, bytes] : c.files) {
        const std::string file = database.string() + suffix;
        EXPECT_TRUE(readWhole(file) == bytes) << file << " changed";
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_uid, kAnother);
      }
      EXPECT_TRUE(readWhole(database.string()) == before) << "root's database changed";
      EXPECT_EQ(rowsOfOwn(database.string()), "Old\n");
    }
}

// A hard link another user made beside a database, to a file of the
// writer's that holds what that user put in it: a hot journal of a database
// of their own, or the log of one in write-ahead logging. The link is the
// writer's own file by its owner, but it has a second name: it is neither
// written nor played back. As an ordinary account in a folder it shares
// with a group (3775), to a notes file of the account's (0664); as root in
// a folder every user may write that keeps each entry to its owner (1777),
// to a file of root's open to everyone (0666). The database and the notes
// are left byte for byte, and one box names the file and why. (The test
// makes the links as root; whether the other user could make them is the
// system's protected_hardlinks, which lets a user link a file it may read
// and write, and any file when it is off.)
TEST_P(SqliteFile, AJournalOrALogHardLinkedBesideTheDatabaseIsNotPlayedBack) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  sql("INSERT INTO people VALUES ('Old')");
  const fs::path walModel = root / "wal-model.sqlite";
  ASSERT_NO_FATAL_FAILURE(makeWalModel(walModel));
  const std::string model = name;
  const std::string hot = hotJournalOfAnotherUsersDatabase();
  const std::string wal = walOfAnotherUsersDatabase(walModel);
  ASSERT_FALSE(hot.empty());
  ASSERT_FALSE(wal.empty());
  writeMap("[people]\nName = lastname\n");
  ASSERT_EQ(::chmod((root / "access.ini").c_str(), 0644), 0);
  for (const auto& e : fs::recursive_directory_iterator(root / "config"))
    ASSERT_EQ(::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644), 0);
  ASSERT_EQ(::chmod((root / "config").c_str(), 0755), 0);
  constexpr gid_t kGroup = 12346;
  for (const uid_t writer : {uid_t{0}, kNobody}) {
    const fs::path folder = root / (writer == 0 ? "sticky" : "group");
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), writer, writer == 0 ? 0 : kGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), writer == 0 ? 01777 : 03775), 0);
    const struct Case {
      const char* database;
      const std::string* leftOver;
      const char* suffix;
    } cases[] = {{"charts.sqlite", &hot, "-journal"}, {"logged.sqlite", &wal, "-wal"}};
    std::map<fs::path, std::string> before;
    for (const Case& c : cases) {
      const fs::path database = folder / c.database, notes = folder / (std::string(c.database) + ".notes");
      fs::copy_file(std::string(c.suffix) == "-wal" ? walModel : fs::path(model), database);
      ASSERT_EQ(::chown(database.c_str(), writer, writer), 0);
      ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
      ASSERT_NO_FATAL_FAILURE(makeOwnedFile(notes, *c.leftOver, writer, writer == 0 ? 0666 : 0664));
      ASSERT_EQ(::chown(notes.c_str(), writer, writer == 0 ? 0 : kGroup), 0);
      ASSERT_EQ(::link(notes.c_str(), (database.string() + c.suffix).c_str()), 0);
      before[database] = readWhole(database.string());
      before[notes] = *c.leftOver;
    }
    const auto exportEach = [&] {
      std::string out;
      for (const Case& c : cases) {
        const std::string database = (folder / c.database).string();
        messages.clear();
        const bool written = exportTo(database);
        std::string boxes;
        for (const msgbox::Message& m : messages.messages()) boxes += m.text + "\n";
        const bool told = messages.messages().size() == 1 &&
                          boxes.find(database + c.suffix + ": " + kMoreThanOneName) != std::string::npos;
        if (written || !told) out += database + (written ? ": written\n" : ": " + boxes);
      }
      return out;
    };
    EXPECT_EQ(writer == 0 ? exportEach() : asNobody(exportEach), "") << (writer == 0 ? "root" : "nobody");
    for (const auto& [file, bytes] : before) EXPECT_TRUE(readWhole(file.string()) == bytes) << file << " changed";
  }
}

// A file SQLite names after the database (its -journal, or in write-ahead
// logging its -wal and -shm) is never opened through a link at its name,
// in a folder every user may write that keeps each entry to its owner, in
// one every user may write that does not, and in the writer's own: over
// what stands at that name (nothing, a link to nothing, a link to a file of
// the writer's, a link to another user's file, a FIFO), as root and as an
// ordinary account. Nothing stands there: the export is written. Anything
// else: no file is made where a link points, what it points to and the
// database are left byte for byte, nothing is played back, and one box
// names the file and why.
TEST_P(SqliteFile, AFileBesideTheDatabaseIsNeverOpenedThroughALink) {
  SKIP_UNLESS_ROOT();
  enum class Stands { nothing, dangling, ownLink, theirLink, fifo };
  const char* standsNames[] = {"nothing", "dangling", "ownlink", "theirlink", "fifo"};
  const char* folders[] = {"sticky", "open", "own"};
  const char* suffixes[] = {"-journal", "-wal", "-shm"};
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  writeMap("[people]\nName = lastname\n");
  ASSERT_EQ(::chmod((root / "access.ini").c_str(), 0644), 0);
  for (const auto& e : fs::recursive_directory_iterator(root / "config"))
    ASSERT_EQ(::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644), 0);
  ASSERT_EQ(::chmod((root / "config").c_str(), 0755), 0);
  // A database in write-ahead logging, which opens its -wal and -shm at once.
  const fs::path walDatabase = root / "wal-model.sqlite";
  fs::copy_file(name, walDatabase);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(walDatabase.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string model = name;
  struct Case {
    fs::path database;
    std::string suffix;
    Stands stands;
  };
  for (const uid_t writer : {uid_t{0}, kNobody}) {
    const fs::path run = root / (writer == 0 ? "root" : "nobody");
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run, 0, 0755));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "sticky", 0, 01777));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "open", 0, 0777));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "own", writer, 0755));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "targets", writer, 0755));
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(run / "theirs", kAnother, 0755));
    std::vector<Case> cases;
    for (const char* folder : folders)
      for (const char* suffix : suffixes)
        for (int stands = 0; stands < 5; ++stands) {
          const std::string base = std::string(folder) + suffix + "-" + standsNames[stands];
          Case c{run / folder / (base + ".sqlite"), suffix, static_cast<Stands>(stands)};
          fs::copy_file(std::string(suffix) == "-journal" ? fs::path(model) : walDatabase, c.database);
          ASSERT_EQ(::chown(c.database.c_str(), writer, writer), 0);
          ASSERT_EQ(::chmod(c.database.c_str(), 0644), 0);
          const fs::path at = c.database.string() + suffix;
          // In the writer's own folder the link is the writer's; elsewhere another user's.
          const uid_t planter = std::string(folder) == "own" ? writer : kAnother;
          switch (c.stands) {
            case Stands::nothing: break;
            case Stands::dangling: makeOwnedLink(run / "targets" / base, at, planter); break;
            case Stands::ownLink:
              ASSERT_NO_FATAL_FAILURE(makeOwnedFile(run / "targets" / base, "the writer's", writer, 0644));
              makeOwnedLink(run / "targets" / base, at, planter);
              break;
            case Stands::theirLink:
              ASSERT_NO_FATAL_FAILURE(makeOwnedFile(run / "theirs" / base, "theirs", kAnother, 0666));
              makeOwnedLink(run / "theirs" / base, at, planter);
              break;
            case Stands::fifo:
              ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
              ASSERT_EQ(::chown(at.c_str(), planter, planter), 0);
              break;
          }
          cases.push_back(c);
        }
    std::map<fs::path, std::string> before;
    for (const fs::path& file : regularFilesUnder(run)) before[file] = readWhole(file.string());
    const auto exportEvery = [&] {
      std::string out;
      for (const Case& c : cases) {
        messages.clear();
        const bool written = exportTo(c.database.string());
        std::string boxes;
        for (const msgbox::Message& m : messages.messages()) boxes += m.text + "\n";
        if (c.stands == Stands::nothing) {
          if (!written || !boxes.empty()) out += c.database.string() + ": not written: " + boxes;
          continue;
        }
        const std::string why = c.stands == Stands::fifo ? kNotRegularFile : kLinkNotFollowed;
        const bool told = messages.messages().size() == 1 &&
                          boxes.find(c.database.string() + c.suffix + ": " + why) != std::string::npos;
        if (written || !told) out += c.database.string() + (written ? ": written\n" : ": " + boxes);
      }
      return out;
    };
    EXPECT_EQ(writer == 0 ? exportEvery() : asNobody(exportEvery), "") << (writer == 0 ? "root" : "nobody");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.database);
      const fs::path at = c.database.string() + c.suffix;
      if (c.stands == Stands::nothing) {
        EXPECT_EQ(rows(c.database.string()), "Ann\n");
        continue;
      }
      EXPECT_TRUE(readWhole(c.database.string()) == before[c.database]) << "the database changed";
      EXPECT_TRUE(c.stands == Stands::fifo ? fs::is_fifo(fs::symlink_status(at)) : fs::is_symlink(at));
    }
    // Nothing made where a link points, nothing written into what a link names.
    for (const fs::path& folder : {run / "targets", run / "theirs"})
      for (const auto& e : fs::directory_iterator(folder)) {
        const auto kept = before.find(e.path());
        ASSERT_TRUE(kept != before.end()) << e.path() << " was made";
        EXPECT_TRUE(readWhole(e.path().string()) == kept->second) << e.path() << " changed";
      }
  }
}

// The name is looked at, then SQLite opens it: another user's file that the
// check let root write (in a folder every user may write that does not keep
// each entry to its owner), replaced meanwhile by that user's link to
// root's database, is not the file SQLite is let write. SQLite opens what
// the name now names to read alone, and the opening is refused; root's
// database is left as it was.
TEST_P(SqliteFile, AFileThatTakesTheNameAfterTheCheckIsNotWritten) {
  SKIP_UNLESS_ROOT();
  const fs::path secret = root / "secret", shared = root / "shared", open = root / "open";
  ASSERT_NO_FATAL_FAILURE(rootsDatabaseBesideASharedFolder(secret, shared));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(open, 0, 0777));
  copyTo(open / "theirs.sqlite", kAnother, 0666);
  const std::string database = (open / "theirs.sqlite").string();
  const std::string before = readWhole((secret / "victim.sqlite").string());
  DbFileOpening opening;
  ASSERT_TRUE(opening.check(QString::fromStdString(database))) << std::strerror(errno);
  fs::remove(database);
  makeOwnedLink(secret / "victim.sqlite", database, kAnother);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sqlitefile-swapped");
    db.setDatabaseName(opening.target());
    db.open();
    EXPECT_FALSE(opening.opened());
    QSqlQuery q(db);
    EXPECT_FALSE(q.exec("INSERT INTO people VALUES ('Ann')"));
    db.close();
  }
  QSqlDatabase::removeDatabase("sqlitefile-swapped");
  EXPECT_TRUE(readWhole((secret / "victim.sqlite").string()) == before) << "root's database changed";

  // Unchanged, the same name is opened and held.
  fs::remove(database);
  copyTo(database, kAnother, 0666);
  ASSERT_TRUE(opening.check(QString::fromStdString(database)));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sqlitefile-same");
    db.setDatabaseName(opening.target());
    EXPECT_TRUE(db.open());
    EXPECT_TRUE(opening.opened());
    db.close();
  }
  QSqlDatabase::removeDatabase("sqlitefile-same");
}

INSTANTIATE_TEST_SUITE_P(Engines, SqliteFile, ::testing::Values(Engine::sqlite), engineName);

// ---------------------------------------------------------------- a server that stops

// A throwaway cluster of the test's own, which the test stops in the middle
// of a run; the other tests go on with the shared one.
class StoppingServer : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    usePrivateDirectory(root);
    folder_ = (root / "pg").string();
    const int started = cluster("start");
    pg = PgServer::read(folder_ + "/connection");
    if (started != 0 || !pg.available) {
      const std::string why = pg.reason.empty() ? std::string("pgcluster.sh start failed") : pg.reason;
      if (getenv("CI") != nullptr) FAIL() << "PostgreSQL: " << why;
      GTEST_SKIP() << "PostgreSQL: " << why;
    }
  }
  void TearDown() override {
    cluster("stop");
    PrivateWorld::TearDown();
  }
  int cluster(const char* command) {
    return std::system(("'" KORVANTA_PGCLUSTER "' " + std::string(command) + " '" + folder_ + "' >/dev/null 2>&1").c_str());
  }
  std::string name() const { return "postgresql://" + pg.host + ":" + pg.port + "/postgres"; }
  std::string allBoxes() const {
    std::string all;
    for (const auto& m : messages.messages()) all += m.caption + ": " + m.text + "\n";
    return all;
  }

  PgServer pg;
  ChartStore store;

 private:
  std::string folder_;
};

// The server stops while the charts are written (its cluster shut down
// between two charts): one box names the database, the chart it stopped at,
// the server's reason and that the server rolled the run back; the dialog
// adds no box of its own.
TEST_F(StoppingServer, AServerThatStopsMidRunGivesOneBox) {
  {
    QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "stopping-admin");
    admin.setHostName(QString::fromStdString(pg.host));
    admin.setPort(std::stoi(pg.port));
    admin.setUserName(QString::fromStdString(pg.user));
    admin.setPassword(QString::fromStdString(pg.password));
    admin.setDatabaseName("postgres");
    ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
    QSqlQuery q(admin);
    ASSERT_TRUE(q.exec("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))"));
    admin.close();
  }
  QSqlDatabase::removeDatabase("stopping-admin");
  const std::vector<std::string> files = {store.add("a.xml", makeChart("Ann", "A")),
                                          store.add("b.xml", makeChart("Bob", "B")),
                                          store.add("c.xml", makeChart("Cid", "C"))};
  ChartLoader inner = store.loader();
  DbExportRequest r;
  DbExportCounts counts;
  r.counts = &counts;
  r.files = files;
  r.accessFile = (root / "access.ini").string();
  std::ofstream(r.accessFile, std::ios::binary) << kPeopleMap;
  r.databaseName = name();
  r.login = pg.user;
  r.password = pg.password;
  QtSqlBackend backend;
  const bool ok = exportHoroscopesToDatabase(r, backend, [&](const std::string& path, CarteduCiel& c, std::string& why) {
    if (path == "b.xml") {
      EXPECT_EQ(cluster("stop"), 0);
    }
    return inner(path, c, why);
  });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(counts.endTold) << "the dialog adds no closing box";
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  EXPECT_EQ(box.rfind("The export to the database postgres on " + pg.host + ":" + pg.port +
                          " stopped at the chart \"Bob B\" (b.xml).\r\n",
                      0),
            0u)
      << box;
  const std::string end =
      "\r\nThe connection to the database was lost, so the server rolled the export back: no chart of this run was "
      "written.";
  EXPECT_EQ(box.substr(box.size() - std::min(box.size(), end.size())), end) << box;
  // The server's reason alone: neither its word for the severity nor the code the driver adds ("()" for none).
  EXPECT_EQ(box.find("ERROR ERROR"), std::string::npos) << box;
  EXPECT_EQ(box.find("()"), std::string::npos) << box;
  EXPECT_EQ(allBoxes().find("Rollback failed"), std::string::npos) << allBoxes();
}

}  // namespace
