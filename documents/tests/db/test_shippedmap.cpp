// The database that the program folder ships: its SQL makes the two tables
// of its access map, and a chart computed with the default options goes into
// both, on SQLite and on PostgreSQL, and reads back.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "data/options.h"
#include "documents/tests/db/dbworld.h"
#include "engine/ephemerisbinding.h"
#include "foundation/mymath.h"
#include "platform/programdir.h"

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which
// makeTables then rejects through its count assertion.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture runs each test once per engine. It points the program folder at the build so that
// the default options find their access map and ephemeris library.
class ShippedDatabase : public DbWorld {
 protected:
  void SetUp() override {
    DbWorld::SetUp();
    // The program folder is not set when the base setup skipped this engine or failed fatally.
    if (IsSkipped() || HasFatalFailure()) return;
    setProgramDirectory(KORVANTA_BIN_DIR);  // the built program folder
  }
  void TearDown() override {
    // The library is unloaded before the base teardown, so the next run of a test starts without
    // it.
    unloadEphemerisLibrary();
    DbWorld::TearDown();
  }

  // Runs the statements of the shipped SQL file of this engine.
  void makeTables() {
    // The SQL file is chosen by engine, such as korvanta_sqlite.sql on SQLite, and is read from
    // the program folder of the source tree rather than from the build.
    const std::string file = std::string(KORVANTA_PROGRAM_FOLDER_SOURCE "/db/korvanta_") +
                             (onPostgres() ? "postgresql" : "sqlite") + ".sql";
    std::istringstream lines(readText(file));
    std::string text, line;
    // Lines that start with "--" are dropped, so any semicolon in them cannot split a statement. A
    // comment after code on the same line is kept.
    while (std::getline(lines, line))
      if (line.rfind("--", 0) != 0) text += line + "\n";
    size_t made = 0;
    // The text is split at each semicolon. For example, "A;\nB;\n" gives the pieces "A", "\nB" and
    // "\n", and the last one is skipped as blank.
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find(';', start);
      if (end == std::string::npos) end = text.size();
      const std::string statement = text.substr(start, end - start);
      if (statement.find_first_not_of(" \n") == std::string::npos) continue;
      sql(statement);
      ++made;
    }
    // At least two statements are required, one for each table of the access map. An unreadable
    // file gives zero statements and fails here, naming its path.
    ASSERT_GE(made, 2u) << file;
  }

  // A NULL column becomes NaN, so EXPECT_NEAR fails on a missing value instead of comparing 0.
  static double number(const QVariant& v) { return v.isNull() ? NAN : v.toDouble(); }
};

TEST_P(ShippedDatabase, AChartOfTheDefaultOptionsFillsBothTablesAndReadsBack) {
  makeTables();
  const std::unique_ptr<Options> o = makeDefaultOptions();
  ASSERT_NE(o, nullptr);
  CarteduCiel chart;
  // The apostrophe checks that the name reads back unchanged through the SQL of either engine.
  copyBounded(chart.person.lastname, "O'Hara", sizeof chart.person.lastname);
  copyBounded(chart.person.firstname, "Anne", sizeof chart.person.firstname);
  // Sex 2 is expected back as "F" in column 3.
  chart.person.sex = 2;
  copyBounded(chart.birthplace.city, "London", sizeof chart.birthplace.city);
  copyBounded(chart.country, "United Kingdom", sizeof chart.country);
  // The longitude of 0.1275 degrees west, divided by 15, gives hours. It must read back as 0.1275
  // degrees with longitude_west set to 1.
  chart.birthplace.longitude = -0.1275L / 15;  // hours, west negative
  chart.birthplace.latitude = 51.5072L;
  chart.birthdatehourut.setFields(1990, 7, 14, 6, 45, 30.0L, false);
  chart.birthdatehourlocale.setFields(1990, 7, 14, 7, 45, 30.0L, false);
  // Compute takes the house system through a pointer to signed char, so the option is first
  // narrowed into a local variable.
  const signed char houseSystem = static_cast<signed char>(o->astro.houseSystem);
  ASSERT_TRUE(CarteduCiel::Compute(&chart, o->prefixIdWithIp, &o->astro.zeroDate, &houseSystem,
                                   static_cast<signed char>(o->ephemerisAccuracy), o->binaryEphemerisPath,
                                   o->chutes));

  DbExportRequest r;
  // Only one chart is exported, so each table must hold exactly one row, which the final q.next()
  // checks confirm.
  r.files = {addChart("anne.xml", chart)};
  r.accessFile = o->databaseIniFile;  // the map the defaults name, beside the program
  r.databaseName = name;
  r.login = login;
  r.password = password;
  QtSqlBackend backend;
  // The collected messages are appended so that a failure shows them.
  ASSERT_TRUE(exportHoroscopesToDatabase(r, backend, store.loader())) << allBoxes();
  EXPECT_TRUE(messages.messages().empty()) << allBoxes();

  QSqlQuery q(db());
  ASSERT_TRUE(q.exec("SELECT chart_id, last_name, first_name, sex, birth_year_ut, birth_month_ut, birth_day_ut, "
                     "birth_hour_ut, birth_minute_ut, birth_second_ut, birth_moment_ut, julian_day_ut, city, "
                     "country, longitude_degrees, longitude_west, latitude_degrees, latitude_south, "
                     "house_system FROM korvanta_chart"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().toStdString(), chart.id);
  EXPECT_EQ(q.value(1).toString(), "O'Hara");
  EXPECT_EQ(q.value(2).toString(), "Anne");
  EXPECT_EQ(q.value(3).toString(), "F");
  // Year, month and day are packed into one number, 1990*10000 + 7*100 + 14 = 19900714, so a
  // single comparison checks all three.
  EXPECT_EQ(q.value(4).toInt() * 10000 + q.value(5).toInt() * 100 + q.value(6).toInt(), 19900714);
  // In the same way, 6*10000 + 45*100 + 30 = 64530.
  EXPECT_EQ(q.value(7).toInt() * 10000 + q.value(8).toInt() * 100 + q.value(9).toInt(), 64530);
  EXPECT_EQ(q.value(10).toDateTime().toString("yyyy-MM-dd HH:mm:ss"), "1990-07-14 06:45:30");
  EXPECT_NEAR(number(q.value(11)), static_cast<double>(chart.birthjdut), 1e-6);
  EXPECT_EQ(q.value(12).toString(), "London");
  EXPECT_EQ(q.value(13).toString(), "United Kingdom");
  EXPECT_NEAR(number(q.value(14)), 0.1275, 1e-9);
  EXPECT_EQ(q.value(15).toInt(), 1);
  EXPECT_NEAR(number(q.value(16)), 51.5072, 1e-9);
  EXPECT_EQ(q.value(17).toInt(), 0);
  // The house system taken from the default options must be stored as HINDU.
  EXPECT_EQ(q.value(18).toString(), "HINDU");
  EXPECT_FALSE(q.next());

  ASSERT_TRUE(q.exec("SELECT chart_id, sun_longitude, moon_longitude, moon_latitude, ascendant_longitude, "
                     "sun_sidereal_longitude, pluto_longitude, arudha_longitude, house1_cusp, house10_cusp, "
                     "house12_sidereal_cusp FROM korvanta_positions"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().toStdString(), chart.id);
  const BodyPosition* tropical = chart.movablegeoplanetpositions;
  const BodyPosition* sidereal = chart.fixgeoplanetpositions;
  // Each entry pairs a column of the query with a value of the chart. The house cusps are held in
  // radians and are converted to degrees here.
  const struct {
    int column;
    long double expected;
  } positions[] = {
      {1, tropical[0].longitude}, {2, tropical[1].longitude}, {3, tropical[1].latitude},
      {4, tropical[7].longitude}, {5, sidereal[0].longitude}, {6, tropical[13].longitude},
      {7, tropical[17].longitude}, {8, rad2deg(chart.movablehouses[0])}, {9, rad2deg(chart.movablehouses[9])},
      {10, rad2deg(chart.fixhouses[11])},
  };
  for (const auto& p : positions) {
    // The test stops on an expected value that is not valid, naming its column, because the
    // comparison would then prove nothing.
    ASSERT_TRUE(isValid(p.expected)) << p.column;
    EXPECT_NEAR(number(q.value(p.column)), static_cast<double>(p.expected), 1e-9) << p.column;
  }
  // The Sun of mid-July lies in Cancer in the tropical zodiac.
  EXPECT_GT(number(q.value(1)), 90.0);
  EXPECT_LT(number(q.value(1)), 120.0);
  EXPECT_FALSE(q.next());
}

// Every test of the fixture runs once on SQLite and once on PostgreSQL, and engineName gives each
// run its name.
INSTANTIATE_TEST_SUITE_P(Engines, ShippedDatabase, ::testing::Values(Engine::sqlite, Engine::postgresql),
                         engineName);

}  // namespace
