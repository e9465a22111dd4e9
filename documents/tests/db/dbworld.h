// A database for each test: a SQLite file in the test's folder, or a fresh
// database on the throwaway PostgreSQL cluster the test run started (its
// address in the file KORVANTA_PG_CONNECTION). Charts come from a loader that
// hands out charts made in the test, by file name.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <fstream>
#include <map>
#include <string>

#include "documents/dbexport.h"
#include "documents/tests/chartstore.h"
#include "data/tests/privatefixture.h"
#include "engine/carteduciel.h"

// Each DbWorld test runs once per engine; engineName gives gtest the suffix, so a test shows as
// …/SQLite or …/PostgreSQL.
enum class Engine { sqlite, postgresql };

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::sqlite ? "SQLite" : "PostgreSQL";
}

// What the run's connection file tells of the cluster: available only when no "unavailable" line
// gave a reason and a port was given.
struct PgServer {
  bool available = false;
  std::string reason;
  std::string host, port, user, password;

  // The connection file that pgcluster.sh start writes.
  static PgServer read(const std::string& connection = KORVANTA_PG_CONNECTION) {
    PgServer s;
    std::ifstream in(connection);
    if (!in) {
      s.reason = "the cluster was not started (run the tests through ctest)";
      return s;
    }
    std::string line;
    // Each line is split at its first '=', so "password=a=b" gives the password "a=b"; lines
    // without '=' and unknown keys are skipped, and a repeated key keeps its last value.
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string k = line.substr(0, eq), v = line.substr(eq + 1);
      if (k == "unavailable") s.reason = v;
      if (k == "host") s.host = v;
      if (k == "port") s.port = v;
      if (k == "user") s.user = v;
      if (k == "password") s.password = v;
    }
    // A file that names no port leaves the server unavailable with an empty reason.
    s.available = s.reason.empty() && !s.port.empty();
    return s;
  }
};

// A chart whose birth data are fixed but for the names and year: UT 15 June at 10:30:15.25 in the
// Gregorian calendar, longitude -0.5, latitude 48.5, city Paris.
inline CarteduCiel makeChart(const char* last, const char* first, int year = 1980) {
  CarteduCiel c;
  copyBounded(c.id, "chart id", sizeof c.id);
  copyBounded(c.person.lastname, last, sizeof c.person.lastname);
  copyBounded(c.person.firstname, first, sizeof c.person.firstname);
  c.person.sex = 1;
  c.birthdatehourut.setFields(year, 6, 15, 10, 30, 15.25L, false);
  c.birthplace.longitude = -0.5L;
  c.birthplace.latitude = 48.5L;
  copyBounded(c.birthplace.city, "Paris", sizeof c.birthplace.city);
  return c;
}

class DbWorld : public PrivateWorld, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    usePrivateDirectory(root);
    // The serial is shared by every DbWorld test in the process; with the process id it keeps
    // names apart between tests and between runs at once, e.g. pid 4100's second test opens
    // "dbworld-4100-2" and, on PostgreSQL, creates "kt_4100_2".
    static int serial = 0;
    connection_ = "dbworld-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    // SQLite needs no server: the file sits in the test's private root, its path is the name an
    // export gets, and login and password stay empty.
    if (engine() == Engine::sqlite) {
      file_ = (root / "charts.sqlite").string();
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", QString::fromStdString(connection_));
      db.setDatabaseName(QString::fromStdString(file_));
      ASSERT_TRUE(db.open());
      name = file_;
    } else {
      pg = PgServer::read();
      if (!pg.available) {
        // Under CI a missing cluster fails the test rather than skipping it.
        if (getenv("CI") != nullptr) FAIL() << "PostgreSQL: " << pg.reason;
        GTEST_SKIP() << "PostgreSQL: " << pg.reason;
      }
      // database_ is set before the CREATE, so TearDown also tries to drop it when the CREATE
      // failed.
      database_ = "kt_" + std::to_string(getpid()) + "_" + std::to_string(serial);
      {
        QSqlDatabase admin = open("postgres", connection_ + "-admin");
        ASSERT_TRUE(admin.isOpen()) << admin.lastError().text().toStdString();
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec(QString::fromStdString("CREATE DATABASE " + database_)))
            << q.lastError().text().toStdString();
      }
      QSqlDatabase::removeDatabase(QString::fromStdString(connection_ + "-admin"));
      QSqlDatabase db = open(database_, connection_);
      ASSERT_TRUE(db.isOpen());
      // The address an export is given as its database name, with the cluster's login and
      // password.
      name = "postgresql://" + pg.host + ":" + pg.port + "/" + database_;
      login = pg.user;
      password = pg.password;
    }
  }

  // The test's connection is closed and removed first, then its PostgreSQL database is dropped
  // through a fresh admin connection; WITH (FORCE) ends any session still on it, and the drop's
  // result is not checked.
  void TearDown() override {
    if (!connection_.empty()) {
      {
        // Passing false fetches the handle without opening it again.
        QSqlDatabase db = QSqlDatabase::database(QString::fromStdString(connection_), false);
        db.close();
      }
      QSqlDatabase::removeDatabase(QString::fromStdString(connection_));
    }
    if (!database_.empty()) {
      {
        QSqlDatabase admin = open("postgres", connection_ + "-admin");
        QSqlQuery q(admin);
        q.exec(QString::fromStdString("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)"));
      }
      QSqlDatabase::removeDatabase(QString::fromStdString(connection_ + "-admin"));
    }
    PrivateWorld::TearDown();
  }

  Engine engine() const { return GetParam(); }
  const std::string& pgDatabase() const { return database_; }
  bool onPostgres() const { return engine() == Engine::postgresql; }

  // Adds a PostgreSQL connection under `connection` to the cluster read in SetUp and tries to open
  // it; callers check isOpen. stoi throws when the port is not a number.
  QSqlDatabase open(const std::string& database, const std::string& connection) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", QString::fromStdString(connection));
    db.setHostName(QString::fromStdString(pg.host));
    db.setPort(std::stoi(pg.port));
    db.setUserName(QString::fromStdString(pg.user));
    db.setPassword(QString::fromStdString(pg.password));
    db.setDatabaseName(QString::fromStdString(database));
    db.open();
    return db;
  }

  QSqlDatabase db() { return QSqlDatabase::database(QString::fromStdString(connection_)); }

  // A failing statement fails the test with the statement and the driver's error.
  void sql(const std::string& statement) {
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QString::fromStdString(statement)))
        << statement << ": " << q.lastError().text().toStdString();
  }

  // The whole table as text, one row a line, in a stable order.
  std::string dump(const std::string& table) {
    QSqlQuery q(db());
    // Ordering by the first two columns needs a table of at least two; a missing table or any
    // failed query gives "<no table>".
    if (!q.exec(QString::fromStdString("SELECT * FROM " + table + " ORDER BY 1, 2"))) return "<no table>";
    std::string out;
    while (q.next()) {
      for (int i = 0; i < q.record().count(); ++i) {
        // Each value is ended by '|', so an empty text and NULL stay apart.
        out += q.value(i).isNull() ? "NULL" : q.value(i).toString().toStdString();
        out += "|";
      }
      out += "\n";
    }
    return out;
  }

  // Written in binary so line ends stay as given; every call writes over the same file in the
  // root.
  std::string writeMap(const std::string& text) {
    const std::string p = (root / "access.ini").string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Registers a chart under a file name and returns that name.
  std::string addChart(const std::string& file, const CarteduCiel& chart) { return store.add(file, chart); }

  // A request to export to the test's database by the map `map`, written
  // as its access file.
  DbExportRequest request(const std::string& map) {
    DbExportRequest r;
    r.accessFile = writeMap(map);
    r.databaseName = name;
    r.login = login;
    r.password = password;
    return r;
  }

  // The run over the charts of the store, or of `loader` when one is given.
  bool run(const std::vector<std::string>& files, const std::string& map, DbExportCounts* counts = nullptr,
           ChartLoader loader = {}) {
    DbExportRequest r = request(map);
    r.counts = counts;
    r.files = files;
    QtSqlBackend backend;
    return exportHoroscopesToDatabase(r, backend, loader ? loader : store.loader());
  }

  // Whether any recorded message shows the text in its caption or its body.
  bool shown(const std::string& text) const {
    for (const auto& m : messages.messages()) {
      if (m.text.find(text) != std::string::npos || m.caption.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string allBoxes() const {
    std::string all;
    for (const auto& m : messages.messages()) all += m.caption + ": " + m.text + "\n";
    return all;
  }

  PgServer pg;
  std::string name, login, password;
  ChartStore store;

 private:
  std::string connection_, file_, database_;
};
