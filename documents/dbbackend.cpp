#include "documents/dbbackend.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "documents/dbfile.h"
#include "foundation/atomicfile.h"
#include "foundation/outsidetext.h"
#include "platform/qttext/qttext.h"

QString databaseShown(const DbTarget& t) {
  if (t.kind == DbTarget::Kind::sqlite) return QStringLiteral("the database file ") + t.file;
  // One arg() call: a placeholder in the database's name is not taken for
  // the host's or the port's.
  if (t.kind == DbTarget::Kind::postgresql)
    return QStringLiteral("the database %1 on %2:%3").arg(t.database, databaseServer(t), QString::number(t.port));
  return QStringLiteral("the database");
}

QString databaseServer(const DbTarget& t) { return t.host.isEmpty() ? t.hostaddr : t.host; }

QString serverShown(const DbServerReached& s) {
  if (s.address.isEmpty()) return s.host + QLatin1Char(':') + s.port;
  const QString reached = s.address + QLatin1Char(':') + s.port;
  if (s.host.isEmpty() || s.host == s.address) return reached;
  return reached + QStringLiteral(" (host ") + s.host + QLatin1Char(')');
}

QString databaseShown(const DbTarget& t, const DbServerReached& reached) {
  if (t.kind != DbTarget::Kind::postgresql || reached.port.isEmpty()) return databaseShown(t);
  // One arg() call: a placeholder in the database's name is not taken for the server's.
  return QStringLiteral("the database %1 on %2").arg(t.database, serverShown(reached));
}

namespace {

// Whether a connection option's keyword names a secret: the login's
// password, the client key's (sslpassword).
bool namesAPassword(const QByteArray& keyword) { return keyword.contains("password"); }

// Whether a PostgreSQL address libpq cannot read holds a password: its
// message would quote the part it stumbled on. A user part "user:password@"
// (libpq reads it up to the first '@' before any '/'), or a query key that
// decodes to a password's keyword.
bool addressMayHoldPassword(const QByteArray& address) {
  const qsizetype from = address.indexOf("://") + 3;
  for (qsizetype i = from; i < address.size() && address[i] != '/'; ++i) {
    if (address[i] == '@') {
      if (address.mid(from, i - from).contains(':')) return true;
      break;
    }
  }
  const qsizetype query = address.indexOf('?');
  if (query < 0) return false;
  for (const QByteArray& pair : address.mid(query + 1).split('&')) {
    const QByteArray key = QByteArray::fromPercentEncoding(pair.left(pair.indexOf('='))).trimmed().toLower();
    if (namesAPassword(key)) return true;
  }
  return false;
}

DbTarget refusedAddress(const QString& problem) {
  DbTarget t;
  t.problem = problem;
  return t;
}

// A PostgreSQL address as libpq reads it, each part checked.
DbTarget parsePostgresAddress(QString text) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  // libpq knows its two schemes in lower case only.
  const qsizetype scheme = text.indexOf(QStringLiteral("://"));
  text = text.left(scheme).toLower() + text.mid(scheme);
  const QByteArray address = text.toUtf8();
  char* message = nullptr;
  PQconninfoOption* read = PQconninfoParse(address.constData(), &message);
  if (read == nullptr) {
    const QString why = message != nullptr ? QString::fromUtf8(message).trimmed() : QString();
    PQfreemem(message);
    if (addressMayHoldPassword(address))
      return refusedAddress(QStringLiteral("A password in the database name is refused"));
    return refusedAddress(QStringLiteral("PostgreSQL does not read the database address: ") +
                          (why.isEmpty() ? QStringLiteral("no reason given") : why));
  }
  DbTarget t;
  t.kind = DbTarget::Kind::postgresql;
  t.driver = QStringLiteral("QPSQL");
  QString port;
  for (const PQconninfoOption* o = read; o->keyword != nullptr && t.kind != DbTarget::Kind::invalid; ++o) {
    if (o->val == nullptr) continue;
    const QString keyword = QString::fromUtf8(o->keyword);
    const QString value = QString::fromUtf8(o->val);
    auto refuse = [&t](const QString& problem) {
      t = refusedAddress(problem);
    };
    if (namesAPassword(o->keyword)) {
      refuse(QStringLiteral("A password in the database name is refused"));
    } else if (value.contains(QLatin1Char(';'))) {
      refuse(QStringLiteral("The database address's %1 holds a ';', which the connection cannot pass").arg(keyword));
    } else if ((keyword == QLatin1String("host") || keyword == QLatin1String("hostaddr") ||
                keyword == QLatin1String("port")) &&
               value.contains(QLatin1Char(','))) {
      refuse(QStringLiteral("The database address names more than one server (its %1)").arg(keyword));
    } else if (keyword == QLatin1String("host")) {
      t.host = value;  // empty: none, as libpq takes it
    } else if (keyword == QLatin1String("hostaddr")) {
      t.hostaddr = value;
    } else if (keyword == QLatin1String("port")) {
      port = value;
    } else if (keyword == QLatin1String("dbname")) {
      t.database = value;
    } else if (keyword == QLatin1String("user")) {
      t.user = value;
    } else if (keyword == QLatin1String("connect_timeout")) {
      bool number = false;
      const int seconds = value.trimmed().toInt(&number);
      if (!number || seconds < 1)
        refuse(QStringLiteral("The database address's connect_timeout is no positive number of seconds"));
      t.connectTimeout = seconds;
    } else if (keyword == QLatin1String("client_encoding") &&
               value.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0 &&
               value.compare(QLatin1String("UNICODE"), Qt::CaseInsensitive) != 0) {
      refuse(QStringLiteral("The database address's client_encoding is not UTF8, the only one the program speaks"));
    } else {
      t.options.emplace_back(keyword, value);
    }
  }
  PQconninfoFree(read);
  if (t.kind == DbTarget::Kind::invalid) return t;
  // libpq connects to hostaddr when given, else to host; with neither it
  // would take a server from the environment or its own default socket: an
  // address names its server.
  if (t.host.isEmpty() && t.hostaddr.isEmpty())
    return refusedAddress(QStringLiteral("The database address names no server (host or hostaddr)"));
  if (t.database.isEmpty()) return refusedAddress(QStringLiteral("The database address names no database"));
  if (!port.isEmpty()) {
    bool number = false;
    t.port = port.toInt(&number);
    if (!number || t.port < 1 || t.port > 65535)
      return refusedAddress(QStringLiteral("The database address's port is not a port number"));
  }
  return t;
}

// A value as libpq's connection string takes it: in quotes, '\\' and '\'' escaped.
QString conninfoValue(QString value) {
  value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QLatin1Char('\'') + value + QLatin1Char('\'');
}

}  // namespace

DbTarget parseDatabaseName(const std::string& name, const std::string& privateDirectory) {
  DbTarget t;
  const QString text = korvanta::pathText(name).trimmed();
  if (text.isEmpty()) {
    t.problem = QStringLiteral("No database name");
    return t;
  }
  if (text.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive) ||
      text.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive))
    return parsePostgresAddress(text);
  t.kind = DbTarget::Kind::sqlite;
  t.driver = QStringLiteral("QSQLITE");
  const QString base = korvanta::pathText(privateDirectory);
  t.file = QDir::isAbsolutePath(text) || base.isEmpty() ? text : QDir(base).filePath(text);
  return t;
}

QString postgresConnectionOptions(const DbTarget& target, const QString& user) {
  QStringList parts;
  // Only those given: an empty one would stand for libpq's default instead
  // of the environment's (PGHOST) that libpq takes for an address without it.
  if (!target.host.isEmpty()) parts << QStringLiteral("host=") + conninfoValue(target.host);
  if (!target.hostaddr.isEmpty()) parts << QStringLiteral("hostaddr=") + conninfoValue(target.hostaddr);
  parts << QStringLiteral("port=") + conninfoValue(QString::number(target.port))
        << QStringLiteral("dbname=") + conninfoValue(target.database);
  if (!user.isEmpty()) parts << QStringLiteral("user=") + conninfoValue(user);
  parts << QStringLiteral("connect_timeout=") + conninfoValue(QString::number(target.connectTimeout));
  for (const auto& [keyword, value] : target.options) parts << keyword + QLatin1Char('=') + conninfoValue(value);
  return parts.join(QLatin1Char(' '));
}

QString quoteIdentifier(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString quoteTableName(const QString& listed, bool withSchema) {
  const qsizetype dot = listed.indexOf(QLatin1Char('.'));
  if (withSchema && dot > 0) {
    return quoteIdentifier(listed.left(dot)) + QLatin1Char('.') + quoteIdentifier(listed.mid(dot + 1));
  }
  return quoteIdentifier(listed);
}

namespace {

// The drivers write a date before year 1 as an empty text: such a date and
// timestamp are bound as the text each database reads. PostgreSQL counts the
// years before Christ with "BC"; SQLite keeps the astronomical year (1 BC is 0).
QVariant boundValue(const QVariant& value, bool postgres) {
  const int kind = value.metaType().id();
  QDate date;
  QTime time;
  if (kind == QMetaType::QDate) {
    date = value.toDate();
  } else if (kind == QMetaType::QDateTime) {
    const QDateTime moment = value.toDateTime().toUTC();
    date = moment.date();
    time = moment.time();
  }
  if (!date.isValid() || date.year() >= 1) return value;
  const int bc = -date.year();  // the year before Christ: 1 BC is year -1
  const int astronomical = 1 - bc;
  QString text = postgres ? QString::asprintf("%04d-%02d-%02d", bc, date.month(), date.day())
                          : QString::asprintf("%s%04d-%02d-%02d", astronomical < 0 ? "-" : "", -astronomical,
                                              date.month(), date.day());
  if (time.isValid()) text += (postgres ? QStringLiteral(" ") : QStringLiteral("T")) + time.toString(QStringLiteral("HH:mm:ss.zzz"));
  if (postgres)
    text += QStringLiteral(" BC");
  else if (time.isValid())
    text += QLatin1Char('Z');  // as the driver writes a timestamp of year 1 on
  return text;
}

// A SQLite failure that came of a file the door refused SQLite (a journal
// another user planted beside the database): the file and the door's reason
// after SQLite's own words.
void addRefusedFile(DbError& error) {
  const DbFileRefusal refused = takeDbFileRefusal();
  if (refused.file.isEmpty()) return;
  error.text += QStringLiteral(" (%1: %2)").arg(refused.file, korvanta::fromAnsi(fileErrorText(refused.why)));
}

// The error of a statement, sorted: a value the database refuses (PostgreSQL's
// data exceptions and integrity violations; SQLite's size, constraint and type
// refusals) concerns the row only, and a SQLite file that another program
// keeps locked says so.
DbError statementError(const QSqlError& e, bool postgres, const QString& table = {}) {
  DbError error = dbErrorFrom(e, table);
  const QString code = e.nativeErrorCode();
  if (postgres) {
    error.valueRefused = code.startsWith(QStringLiteral("22")) || code.startsWith(QStringLiteral("23"));
    error.full = code == QStringLiteral("53100");  // disk_full
    // The server's reason alone, its first line: neither the statement that
    // libpq quotes after it ("LINE n:" in English, "LIGNE n :" in French...:
    // the chart's values and a caret) nor a DETAIL that quotes the whole row.
    const qsizetype end = error.text.indexOf(QLatin1Char('\n'));
    if (end > 0) error.text = error.text.left(end).trimmed();
  } else {
    bool number = false;
    const int primary = code.toInt(&number) & 0xFF;  // an extended code holds the primary one in its low byte
    if (number) {
      error.valueRefused = primary == 18 || primary == 19 || primary == 20;  // TOOBIG, CONSTRAINT, MISMATCH
      error.locked = primary == 5 || primary == 6;                             // BUSY, LOCKED
      error.readOnly = primary == 8;                                           // READONLY
      error.full = primary == 13;                                              // FULL
      if (error.locked)
        error.text = QStringLiteral("The database file is locked by another program (%1)").arg(error.text);
    }
    addRefusedFile(error);
  }
  if (error.text.isEmpty()) error.text = QStringLiteral("The database gives no reason");
  return error;
}

const QString kChartMark = QStringLiteral("korvanta_chart");

// What is written to the standard error while a connection is made. libpq
// says there alone why it passed over a password file (another user may read
// it, or it is no plain file), and a failed connection's box must carry that
// reason. While the copy lives the standard error goes into a memory file;
// `end` puts it back, writes on to it what was written meanwhile (as it would
// have been) and answers that text (its first kMostKept bytes).
class StandardErrorCopy {
 public:
  static constexpr size_t kMostKept = 2000;

  StandardErrorCopy() {
    std::fflush(stderr);
    memory_ = memfd_create("korvanta-stderr", MFD_CLOEXEC);
    if (memory_ < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || dup2(memory_, STDERR_FILENO) < 0) {
      if (saved_ >= 0) close(saved_);
      close(memory_);
      memory_ = saved_ = -1;
    }
  }
  StandardErrorCopy(const StandardErrorCopy&) = delete;
  StandardErrorCopy& operator=(const StandardErrorCopy&) = delete;
  ~StandardErrorCopy() { end(); }

  std::string end() {
    std::string kept;
    if (memory_ < 0) return kept;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    char buffer[4096];
    off_t at = 0;
    for (;;) {
      const ssize_t n = pread(memory_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += n;
      if (kept.size() < kMostKept) kept.append(buffer, std::min(static_cast<size_t>(n), kMostKept - kept.size()));
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(STDERR_FILENO, buffer + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += w;
      }
    }
    close(memory_);
    memory_ = saved_ = -1;
    return kept;
  }

 private:
  int memory_ = -1;
  int saved_ = -1;
};

// A connection the server closed: libpq's message holds the server's reason,
// when it gave one, on a line of its own after its word for the severity
// ("FATAL:  terminating connection ..."); libpq's own words follow it.
QString lostConnectionText(const QString& libpqSaid) {
  static const QRegularExpression serverLine(QStringLiteral("^\\p{Lu}+:\\s+(\\S.*)$"),
                                             QRegularExpression::MultilineOption);
  QString text = QStringLiteral("The connection to the database was lost");
  const QRegularExpressionMatch said = serverLine.match(libpqSaid);
  if (said.hasMatch()) text += QStringLiteral("; the server said: ") + said.captured(1).trimmed();
  return text;
}

// Why the SQLite database file `file` is not opened (errno `why`).
DbError databaseFileRefused(const QString& file, int why) {
  DbError error;
  if (why == ENOENT) {
    error.text = QStringLiteral("No database file of that name: ") + file;
    return error;
  }
  error.about = QStringLiteral("The database file %1 is not written.").arg(file);
  error.text = why == EAGAIN ? QStringLiteral("Another file took its name while it was opened")
                             : korvanta::fromAnsi(fileErrorText(why));
  return error;
}

}  // namespace

struct QtSqlBackend::Prepared {
  QString table;
  QStringList columns;
  QSqlQuery query;
};

QtSqlBackend::QtSqlBackend() {
  static std::atomic<int> serial{0};
  connection_ = QStringLiteral("korvanta-export-%1").arg(++serial);
}

QtSqlBackend::~QtSqlBackend() { close(); }

bool QtSqlBackend::driverAvailable(const QString& driver) { return QSqlDatabase::isDriverAvailable(driver); }

bool QtSqlBackend::open(const DbTarget& target, const std::string& login, const std::string& password,
                        DbError& error) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  close();
  error = DbError{};
  if (target.kind == DbTarget::Kind::invalid) {
    error.text = target.problem;
    return false;
  }
  // SQLite's file: an existing one only (the export appends to the tables it
  // holds), one the door writes, and no other when SQLite opens it.
  std::optional<DbFileOpening> file;
  if (target.kind == DbTarget::Kind::sqlite && !file.emplace().check(target.file)) {
    error = databaseFileRefused(target.file, errno);
    return false;
  }
  postgres_ = target.kind == DbTarget::Kind::postgresql;
  QString user;
  if (postgres_) {
    const QString loginText = korvanta::fromAnsi(login);
    if (!target.user.isEmpty() && !loginText.isEmpty() && loginText != target.user) {
      error.text = QStringLiteral("The database address names a user other than the login: give the user in one "
                                  "place only");
      return false;
    }
    user = loginText.isEmpty() ? target.user : loginText;
    waitSeconds_ = dbWaitSeconds();
    bound_ = std::make_unique<ServerWaitBound>();
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(target.driver, connection_);
    if (postgres_) {
      // Every part of the address, as libpq reads it; the password apart.
      db.setConnectOptions(postgresConnectionOptions(target, user));
      // Empty: libpq's own password or service file answers.
      if (!password.empty()) db.setPassword(korvanta::fromAnsi(password));
    } else {
      db.setDatabaseName(file->target());
    }
    std::optional<StandardErrorCopy> libpqSays;
    if (postgres_) {
      libpqSays.emplace();
      bound_->lookForNewSockets(target.port);
    }
    // The driver's open makes the connection (libpq bounds it by
    // connect_timeout) and then asks the server its first statements.
    const std::chrono::milliseconds openBound = std::chrono::seconds(target.connectTimeout) + silentBound(waitSeconds_);
    WatchedCall call(bound_.get(), openBound);
    const bool opened = db.open();
    const bool timedOut = call.end();
    const QString said = libpqSays ? QString::fromLocal8Bit(libpqSays->end()).trimmed() : QString();
    if (postgres_) {
      PGconn* connection = pgConnection();
      if (connection != nullptr && PQstatus(connection) == CONNECTION_OK) {
        bound_->keep(PQsocket(connection));
      } else if (opened || timedOut) {
        // Logged in, then lost before the driver's first statements were answered.
        if (timedOut) {
          error.text =
              QStringLiteral("The server did not answer its first statements within %1 s: the connection was closed")
                  .arg(openBound.count() / 1000);
          error.timedOut = true;
        } else {
          error.text = lostConnectionText(
              connection != nullptr ? QString::fromUtf8(PQerrorMessage(connection)) : db.lastError().databaseText());
        }
        error.lost = true;
        db.close();
        db.setPassword(QString());
        return false;
      }
    }
    if (!opened) {
      error = dbErrorFrom(db.lastError());
      if (error.text.isEmpty()) error.text = QStringLiteral("The database cannot be opened");
      if (!said.isEmpty()) error.text += QLatin1Char('\n') + said;
      db.setPassword(QString());
      return false;
    }
    if (file && !file->opened()) {
      db.close();
      error = databaseFileRefused(target.file, EAGAIN);
      return false;
    }
    db.setPassword(QString());
  }
  if (postgres_) {
    // Timestamps are UTC: the session's zone must not shift them. The
    // server's own bounds on a lock and on a statement.
    for (const QString& statement :
         {QStringLiteral("SET TIME ZONE 'UTC'"), QStringLiteral("SET lock_timeout = %1").arg(waitSeconds_ * 1000),
          QStringLiteral("SET statement_timeout = %1").arg(statementBound(waitSeconds_).count())}) {
      if (!run(statement, error)) {
        if (error.lost && !error.timedOut) error.text = lostConnectionText(libpqMessage());
        return false;
      }
    }
  }
  return true;
}

void QtSqlBackend::close() {
  prepared_.clear();
  inTransaction_ = chartMarked_ = false;
  if (bound_) bound_->forget();
  if (QSqlDatabase::contains(connection_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(connection_, false);
      if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
  }
  bound_.reset();
}

WatchedCall QtSqlBackend::watched() {
  return WatchedCall(postgres_ ? bound_.get() : nullptr, silentBound(waitSeconds_));
}

PGconn* QtSqlBackend::pgConnection() {
  if (!postgres_ || !QSqlDatabase::contains(connection_)) return nullptr;
  const QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (db.driver() == nullptr) return nullptr;
  // Qt's driver hands its libpq connection as "PGconn*", its type named as
  // the struct it is.
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
    return nullptr;
  return *static_cast<PGconn* const*>(handle.constData());
}

DbServerReached QtSqlBackend::serverReached() {
  PGconn* connection = pgConnection();
  if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) return {};
  const auto text = [](const char* said) { return said != nullptr ? QString::fromUtf8(said) : QString(); };
  return {text(PQhost(connection)), text(PQhostaddr(connection)), text(PQport(connection))};
}

QString QtSqlBackend::libpqMessage() {
  PGconn* connection = pgConnection();
  return connection != nullptr ? QString::fromUtf8(PQerrorMessage(connection)) : QString();
}

void QtSqlBackend::explainWait(DbError& error, const QSqlError& cause, WatchedCall& call) {
  const bool timedOut = call.end();
  if (!postgres_) return;
  const QString code = cause.nativeErrorCode();
  const QString seconds = QString::number(waitSeconds_);
  if (timedOut) {
    error.text = QStringLiteral("The server did not answer within %1 s: the connection was closed")
                     .arg(silentBound(waitSeconds_).count() / 1000);
    error.timedOut = error.lost = true;
    error.valueRefused = false;
  } else if (code == QStringLiteral("55P03")) {  // lock_not_available: the session's lock_timeout
    error.text =
        QStringLiteral("Another connection held a lock this needed for more than %1 s (%2)").arg(seconds, error.text);
    error.timedOut = true;
  } else if (code == QStringLiteral("57014") && call.taken() >= statementBound(waitSeconds_)) {
    // query_canceled once the session's statement_timeout has passed
    error.text = QStringLiteral("The server took more than %1 s over one statement (%2)")
                     .arg(QString::number(statementBound(waitSeconds_).count() / 1000), error.text);
    error.timedOut = true;
  } else {
    PGconn* connection = pgConnection();
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) {
      error.lost = true;
      if (cause.databaseText().trimmed().isEmpty()) error.text = lostConnectionText(libpqMessage());
    }
  }
}

bool QtSqlBackend::run(const QString& statement, DbError& error) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  WatchedCall call = watched();
  if (q.exec(statement)) return true;
  error = statementError(q.lastError(), postgres_);
  explainWait(error, q.lastError(), call);
  return false;
}

bool QtSqlBackend::tables(QStringList& out, DbError& error) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  // The database is asked first, so that one that cannot be read (a file
  // another program keeps locked, a server gone) says so; inside the run's
  // transaction SQLite then keeps the file readable for the listing below.
  const QString probe = postgres_ ? QStringLiteral("SELECT 1 FROM pg_catalog.pg_class LIMIT 1")
                                  : QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1");
  if (!run(probe, error)) return false;
  {
    WatchedCall call = watched();
    out = db.tables(QSql::Tables);
    if (call.end()) {
      explainWait(error, db.lastError(), call);
      return false;
    }
  }
  if (!out.isEmpty() || postgres_) return true;
  // An empty listing is no table only when the file itself holds none: a
  // listing that failed while the file was locked (and the lock then went)
  // is no "No such table".
  QSqlQuery count(db);
  if (!count.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")) || !count.next()) {
    error = statementError(count.lastError(), false);
    return false;
  }
  if (count.value(0).toLongLong() == 0) return true;
  out = db.tables(QSql::Tables);
  if (!out.isEmpty()) return true;
  error.text = QStringLiteral("The database file could not list its tables; it may be locked by another program");
  error.locked = true;
  return false;
}

bool QtSqlBackend::columns(const QString& table, QSqlRecord& out, DbError& error) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  WatchedCall call = watched();
  out = db.record(table);
  if (out.isEmpty()) {
    error = dbErrorFrom(db.lastError(), table);
    explainWait(error, db.lastError(), call);
    if (error.text.isEmpty()) error.text = QStringLiteral("The table gives no columns");
    return false;
  }
  return true;
}

bool QtSqlBackend::begin(DbError& error) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  chartMarked_ = false;
  WatchedCall call = watched();
  inTransaction_ = db.transaction();
  if (inTransaction_) return true;
  error = dbErrorFrom(db.lastError());
  explainWait(error, db.lastError(), call);
  if (error.text.isEmpty()) error.text = QStringLiteral("No transaction");
  return false;
}

bool QtSqlBackend::commit(DbError& error) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  prepared_.clear();
  inTransaction_ = chartMarked_ = false;
  if (postgres_) {
    // libpq sends nothing on a connection it already knows to be lost: the
    // server ends that transaction without the COMMIT.
    PGconn* connection = pgConnection();
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) {
      error.text = lostConnectionText(libpqMessage());
      error.lost = error.commitUnsent = true;
      return false;
    }
  }
  WatchedCall call = watched();
  if (db.commit()) return true;
  error = dbErrorFrom(db.lastError());
  explainWait(error, db.lastError(), call);
  if (!postgres_) addRefusedFile(error);
  return false;
}

bool QtSqlBackend::rollback(DbError& error) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  // The statements are freed after the rollback: an aborted transaction refuses it.
  WatchedCall call = watched();
  bool ok = db.rollback();
  if (!ok) {
    error = dbErrorFrom(db.lastError());
    explainWait(error, db.lastError(), call);
  }
  call.end();
  if (!ok && !postgres_) {
    // SQLite ends the transaction itself after some failures (a full disk,
    // an I/O error): a transaction that can begin anew shows that nothing of
    // the run is left to undo.
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("BEGIN"))) {
      QSqlQuery end(db);
      ok = end.exec(QStringLiteral("ROLLBACK"));
    }
  }
  prepared_.clear();
  inTransaction_ = chartMarked_ = false;
  return ok;
}

bool QtSqlBackend::markChart(DbError& error) {
  chartMarked_ = run(QStringLiteral("SAVEPOINT ") + kChartMark, error);
  return chartMarked_;
}

bool QtSqlBackend::dropChart(DbError& error) {
  chartMarked_ = false;
  return run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kChartMark, error) &&
         run(QStringLiteral("RELEASE SAVEPOINT ") + kChartMark, error);
}

bool QtSqlBackend::keepChart(DbError& error) {
  chartMarked_ = false;
  return run(QStringLiteral("RELEASE SAVEPOINT ") + kChartMark, error);
}

bool QtSqlBackend::connectionLost() {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  if (!postgres_) return false;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (!db.isOpen()) return true;
  QSqlQuery q(db);
  WatchedCall call = watched();
  if (q.exec(QStringLiteral("SELECT 1"))) return false;
  if (call.end()) return true;
  return q.lastError().nativeErrorCode() != QStringLiteral("25P02");  // a transaction merely aborted
}

// Each value alone, in a statement that writes no row: the database still
// converts the value to its column's type, length and precision. A failing
// probe is taken back to the chart's mark, so that the transaction goes on.
QString QtSqlBackend::refusingColumn(const QString& table, const QStringList& columns, const QVariantList& values) {
  if (inTransaction_ && !chartMarked_) return {};
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  DbError ignored;
  for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
    QSqlQuery probe(db);
    if (!probe.prepare(QStringLiteral("INSERT INTO ") + quoteTableName(table, postgres_) + QStringLiteral(" (") +
                       quoteIdentifier(columns[i]) + QStringLiteral(") SELECT ? WHERE 1 = 0")))
      return {};
    probe.bindValue(0, boundValue(values[i], postgres_));
    WatchedCall call = watched();
    if (!probe.exec()) {
      if (call.end()) return {};
      if (inTransaction_ && !run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kChartMark, ignored)) return {};
      return columns[i];
    }
  }
  return {};
}

// The columns of the CHECK constraint that the server's reason names
// ("... violates check constraint "name""), from the catalogue: a probe of
// each value alone writes no row, so no CHECK ever sees it.
QString QtSqlBackend::checkedColumns(const QString& table, const QString& reason) {
  const qsizetype close = reason.lastIndexOf(QLatin1Char('"'));
  const qsizetype open = close > 0 ? reason.lastIndexOf(QLatin1Char('"'), close - 1) : -1;
  if (open < 0) return {};
  const QString constraint = reason.mid(open + 1, close - open - 1);
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  if (!q.prepare(QStringLiteral("SELECT a.attname FROM pg_catalog.pg_constraint c JOIN pg_catalog.pg_attribute a "
                                "ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey) "
                                "WHERE c.contype = 'c' AND c.conname = ? AND c.conrelid = CAST(? AS regclass) "
                                "ORDER BY a.attnum")))
    return {};
  q.bindValue(0, constraint);
  q.bindValue(1, quoteTableName(table, true));
  WatchedCall call = watched();
  if (!q.exec()) {
    if (call.end()) return {};
    DbError ignored;
    if (inTransaction_) run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kChartMark, ignored);
    return {};
  }
  QStringList names;
  while (q.next()) names << q.value(0).toString();
  return names.join(QStringLiteral(", "));
}

bool QtSqlBackend::insert(const QString& table, const QStringList& columns, const QVariantList& values,
                          DbError& error) {
  const outsidetext::OutsideMessagesScope libpqInEnglish;
  Prepared* p = nullptr;
  for (auto& candidate : prepared_) {
    if (candidate->table == table && candidate->columns == columns) p = candidate.get();
  }
  if (p == nullptr) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    auto fresh = std::make_unique<Prepared>();
    fresh->table = table;
    fresh->columns = columns;
    fresh->query = QSqlQuery(db);
    QString sql = QStringLiteral("INSERT INTO ") + quoteTableName(table, postgres_);
    if (columns.isEmpty()) {
      sql += QStringLiteral(" DEFAULT VALUES");
    } else {
      QStringList names, marks;
      for (const QString& c : columns) {
        names << quoteIdentifier(c);
        marks << QStringLiteral("?");
      }
      sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
             marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    WatchedCall call = watched();
    if (!fresh->query.prepare(sql)) {
      error = statementError(fresh->query.lastError(), postgres_, table);
      explainWait(error, fresh->query.lastError(), call);
      return false;
    }
    prepared_.push_back(std::move(fresh));
    p = prepared_.back().get();
  }
  for (int i = 0; i < values.size(); ++i) p->query.bindValue(i, boundValue(values[i], postgres_));
  WatchedCall call = watched();
  if (!p->query.exec()) {
    error = statementError(p->query.lastError(), postgres_, table);
    explainWait(error, p->query.lastError(), call);
    if (error.valueRefused && error.field.isEmpty()) {
      // The statement failed whole: back to the chart's mark before probing.
      DbError ignored;
      if (!inTransaction_ || (chartMarked_ && run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kChartMark, ignored)))
        error.field = refusingColumn(table, columns, values);
      if (error.field.isEmpty() && postgres_ && p->query.lastError().nativeErrorCode() == QStringLiteral("23514"))
        error.field = checkedColumns(table, error.text);
    }
    return false;
  }
  return true;
}
