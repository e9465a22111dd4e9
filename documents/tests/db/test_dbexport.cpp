// The export run on real databases: SQLite files and a PostgreSQL server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "documents/tests/db/dbworld.h"
#include "documents/dbexportfiles.h"
#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "foundation/myfile.h"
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

TEST_P(Export, ARowRefusedByAConstraintLeavesEveryTableAsItWas) {
  sql("CREATE TABLE people (lastname VARCHAR(30) CHECK (lastname <> 'Third'), firstname VARCHAR(30), "
      "ident VARCHAR(100))");
  sql("CREATE TABLE places (city VARCHAR(40), west INTEGER)");
  sql("INSERT INTO people VALUES ('Earlier', 'E', 'x')");
  sql("INSERT INTO places VALUES ('Lyon', 0)");
  const std::string before = dump("people") + dump("places");
  const std::vector<std::string> files = {addChart("1.xml", makeChart("First", "1")),
                                          addChart("2.xml", makeChart("Second", "2")),
                                          addChart("3.xml", makeChart("Third", "3"))};
  EXPECT_FALSE(run(files, std::string("[places]\nCity Name = city\n") + kPeopleMap));
  EXPECT_EQ(dump("people") + dump("places"), before);
  EXPECT_TRUE(shown("Error appending to table people")) << allBoxes();
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages().back().text, "Change to your data base were ABORTED.");
  EXPECT_EQ(messages.messages().back().caption, "DBE Rollback");
}

TEST_P(Export, AFileThatCannotBeLoadedRollsBackTheChartsBeforeIt) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  const std::vector<std::string> files = {addChart("1.xml", makeChart("First", "1")),
                                          addChart("2.xml", makeChart("Second", "2")), "missing.xml"};
  EXPECT_FALSE(run(files, kPeopleMap));
  EXPECT_EQ(dump("people"), "");
  ASSERT_GE(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text, "missing.xml");
  EXPECT_EQ(messages.messages()[1].text, "Change to your data base were ABORTED.");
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

TEST_P(Export, AValueTheColumnRefusesIsLeftOutAndTheRowGoesOn) {
  sql("CREATE TABLE people (lastname VARCHAR(30), year INTEGER NOT NULL DEFAULT 7, firstname VARCHAR(30))");
  // The longitude is undefined: NULL is refused by the NOT NULL column, whose default stands.
  CarteduCiel c = makeChart("Ann", "A");
  c.birthplace.longitude = MYLONGDOUBLERROR;
  ASSERT_TRUE(run({addChart("a.xml", c)},
                  "[people]\nName = lastname\nCity Longitude Decimal Hours Abs = year\nFirst Name = firstname\n"))
      << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|7|A|\n");
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  EXPECT_EQ(messages.messages()[0].caption, "BDE Error");
  EXPECT_NE(messages.messages()[0].text.find("table name = people"), std::string::npos);
  EXPECT_NE(messages.messages()[0].text.find("field name = year"), std::string::npos);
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

TEST_P(Export, HoroscopeFilesOnDiskAreReadAndASingleChartLeavesNoTemporaryFile) {
  sql("CREATE TABLE people (lastname VARCHAR(30), firstname VARCHAR(30), ident VARCHAR(100))");
  const std::string file = (root / "ann.xml").string();
  CarteduCiel ann;
  fillSampleChart(ann);
  copyBounded(ann.id, "chart id", sizeof ann.id);
  copyBounded(ann.person.lastname, "Ann", sizeof ann.person.lastname);
  copyBounded(ann.person.firstname, "A", sizeof ann.person.firstname);
  ASSERT_TRUE(myfile(file.c_str()).writeAll(horoscopeToXml(ann)));
  DbExportRequest r;
  r.files = {file, file};
  r.accessFile = writeMap(kPeopleMap);
  r.databaseName = name;
  r.login = login;
  r.password = password;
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

TEST_P(PostgresNames, ATextLongerThanItsColumnIsLeftOutAndTheRowGoesOn) {
  sql("CREATE TABLE people (lastname VARCHAR(3) DEFAULT 'dft', firstname VARCHAR(30))");
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Annabelle", "A"))}, "[people]\nName = lastname\nFirst Name = firstname\n"))
      << allBoxes();
  EXPECT_EQ(dump("people"), "dft|A|\n");
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_NE(messages.messages()[0].text.find("field name = lastname"), std::string::npos);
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

INSTANTIATE_TEST_SUITE_P(Engines, SqliteName, ::testing::Values(Engine::sqlite), engineName);

}  // namespace
