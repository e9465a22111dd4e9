// The database the export writes to, behind a small interface: the run asks
// for the tables and their columns, begins, commits and rolls back one
// transaction, and appends one row at a time naming only the columns it sets.
// QtSqlBackend speaks to SQLite (QSQLITE, a file that must exist already and
// that the door writes: documents/dbfile.h) and to PostgreSQL (QPSQL, named
// by a PostgreSQL address "postgresql://[user@]host[:port]/dbname[?k=v&...]");
// tests put a fake in its place to refuse what a server rarely refuses.
#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/dberror.h"
#include "documents/dbwait.h"

// Where to connect, read from the options' database name.
struct DbTarget {
  enum class Kind { invalid, sqlite, postgresql };
  Kind kind = Kind::invalid;
  QString driver;      // "QSQLITE" or "QPSQL"
  QString file;        // SQLite: the database file
  QString host;        // PostgreSQL: the server's name (or its socket's folder)
  QString hostaddr;    // PostgreSQL: the server's numeric address, connected to when given
  int port = 5432;
  QString database;
  QString user;        // PostgreSQL: the address's user, when it names one
  int connectTimeout = 10;  // seconds
  // PostgreSQL: every other connection option the address sets, as libpq
  // reads it (keyword, value).
  std::vector<std::pair<QString, QString>> options;
  QString problem;     // with invalid: why the name was refused (never the name itself)
};

// A name beginning "postgresql://" or "postgres://" (the scheme in any case)
// is a PostgreSQL address, read by libpq's own rules: its user, host, port,
// database and every query parameter are the connection's options. It is
// refused, naming the part, when libpq does not read it, when it holds a
// password, names no server (neither host nor hostaddr) or more than one, no
// database, a port that is no
// port, a connect_timeout that is no positive number, a client_encoding other
// than UTF-8, or a ';' in a value (Qt's driver would make it a blank). Any
// other non-empty name is a SQLite file, a relative name taken in
// `privateDirectory`.
DbTarget parseDatabaseName(const std::string& name, const std::string& privateDirectory);
// The database as a box names it: "the database file <file>", "the database
// <database> on <server>:<port>", each name as it stands.
QString databaseShown(const DbTarget& target);
// A PostgreSQL target's server as libpq names it: its host, else its hostaddr.
QString databaseServer(const DbTarget& target);

// The server an open PostgreSQL connection reached, as libpq reports it for
// that connection: its host (a name, a numeric address or a socket's
// folder), the numeric address it connected to (empty over a socket) and its
// port. Where the environment (PGHOSTADDR) or a name's resolution took the
// connection elsewhere than the database address's host, `address` says
// where the rows go.
struct DbServerReached {
  QString host;
  QString address;
  QString port;
};
// The server reached as the boxes and the trace name it: "<address>:<port>",
// with " (host <host>)" after it where the host is another text; the
// socket's folder and port over a socket.
QString serverShown(const DbServerReached& server);
// The database of an open connection as a box names it: "the database
// <database> on " and the server reached, when the connection told it (a
// PostgreSQL one); else databaseShown.
QString databaseShown(const DbTarget& target, const DbServerReached& reached);

// The connection options of a PostgreSQL target as libpq's connection string
// ("keyword='value' ..."; '\\' and '\'' escaped): host and hostaddr when
// given, port, database, `user` when not empty, connect_timeout and the
// address's other options.
QString postgresConnectionOptions(const DbTarget& target, const QString& user);

class DbBackend {
 public:
  virtual ~DbBackend() = default;

  // False with the error when the database cannot be opened.
  virtual bool open(const DbTarget& target, const std::string& login, const std::string& password,
                    DbError& error) = 0;
  virtual void close() = 0;
  // The tables, as the database lists them ("schema.table" outside the default
  // schema); false with the reason when the database cannot list them (a file
  // locked by another program, a lost connection).
  virtual bool tables(QStringList& out, DbError& error) = 0;
  // The columns of a listed table, in table order; false when it has none to give.
  virtual bool columns(const QString& table, QSqlRecord& out, DbError& error) = 0;
  virtual bool begin(DbError& error) = 0;
  // A commit that fails on a lost connection sets the error's commitUnsent
  // when the COMMIT never left the program; else it was sent, and whether the
  // server committed the transaction before the connection went is not known.
  virtual bool commit(DbError& error) = 0;
  virtual bool rollback(DbError& error) = 0;
  // Inside the transaction, the rows of one chart: markChart before its
  // first row, then dropChart takes back every row since the mark (the
  // transaction goes on) or keepChart keeps them.
  virtual bool markChart(DbError& error) = 0;
  virtual bool dropChart(DbError& error) = 0;
  virtual bool keepChart(DbError& error) = 0;
  // Appends one row: the columns (names as the table gives them) and their
  // values, bound; no column at all appends a row of defaults. A refused
  // value sets the error's valueRefused and, when the database's own text
  // does not, names the column that refuses it.
  virtual bool insert(const QString& table, const QStringList& columns, const QVariantList& values,
                      DbError& error) = 0;
  // After a failure: true when the database can no longer be reached (the
  // server then ends the transaction itself, committing nothing unless its
  // COMMIT was sent: see commit).
  virtual bool connectionLost() = 0;
  // Whether the driver's plug-in exists.
  virtual bool driverAvailable(const QString& driver) = 0;
  // While open: the server the connection reached (PostgreSQL); nothing for
  // a database that is a file, or when the connection cannot tell.
  virtual DbServerReached serverReached() { return {}; }
};

// A name as an SQL identifier: '"' around it, inner '"' doubled.
QString quoteIdentifier(const QString& name);
// A listed table name as SQL: "schema"."table" for PostgreSQL names outside
// the default schema, else the quoted name.
QString quoteTableName(const QString& listed, bool withSchema);

// Each call of it that reaches libpq (and parseDatabaseName's reading of an
// address) is made inside an outsidetext::OutsideMessagesScope: libpq's own
// words, and the system's reasons it quotes, are English where the user's
// language does not fit Windows-1252, and the boxes show them through
// databaseText.
class QtSqlBackend final : public DbBackend {
 public:
  QtSqlBackend();
  ~QtSqlBackend() override;
  bool open(const DbTarget& target, const std::string& login, const std::string& password,
            DbError& error) override;
  void close() override;
  bool tables(QStringList& out, DbError& error) override;
  bool columns(const QString& table, QSqlRecord& out, DbError& error) override;
  bool begin(DbError& error) override;
  bool commit(DbError& error) override;
  bool rollback(DbError& error) override;
  bool markChart(DbError& error) override;
  bool dropChart(DbError& error) override;
  bool keepChart(DbError& error) override;
  bool insert(const QString& table, const QStringList& columns, const QVariantList& values,
              DbError& error) override;
  bool connectionLost() override;
  bool driverAvailable(const QString& driver) override;
  DbServerReached serverReached() override;

 private:
  bool run(const QString& statement, DbError& error);
  // The bound of one call to a PostgreSQL server (none for SQLite).
  WatchedCall watched();
  // A failed call's error, once its watch is ended: what the program waited
  // for when a bound was reached (the server's on a lock or a statement, the
  // program's on a server that said nothing), or that the connection is lost.
  void explainWait(DbError& error, const QSqlError& cause, WatchedCall& call);
  // PostgreSQL: libpq's connection, and its last message.
  struct pg_conn* pgConnection();
  QString libpqMessage();
  // The column of `columns` whose value alone the table refuses, or empty.
  QString refusingColumn(const QString& table, const QStringList& columns, const QVariantList& values);
  QString checkedColumns(const QString& table, const QString& reason);

  QString connection_;
  bool postgres_ = false;
  bool inTransaction_ = false;
  bool chartMarked_ = false;
  struct Prepared;
  std::vector<std::unique_ptr<Prepared>> prepared_;
  std::unique_ptr<ServerWaitBound> bound_;
  int waitSeconds_ = 30;
};
