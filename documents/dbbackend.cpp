#include "documents/dbbackend.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

#include "platform/qttext/qttext.h"

DbTarget parseDatabaseName(const std::string& name, const std::string& privateDirectory) {
  DbTarget t;
  const QString text = korvanta::pathText(name).trimmed();
  if (text.isEmpty()) {
    t.problem = QStringLiteral("No database name");
    return t;
  }
  if (text.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
      t.problem = QStringLiteral("Not a valid database address");
      return t;
    }
    if (!url.password().isEmpty()) {
      t.problem = QStringLiteral("A password in the database name is refused");
      return t;
    }
    QString path = url.path();
    if (path.startsWith('/')) path.remove(0, 1);
    if (path.isEmpty() || path.contains('/')) {
      t.problem = QStringLiteral("The database address names no database");
      return t;
    }
    t.kind = DbTarget::Kind::postgresql;
    t.driver = QStringLiteral("QPSQL");
    t.host = url.host();
    t.port = url.port(5432);
    t.database = path;
    return t;
  }
  t.kind = DbTarget::Kind::sqlite;
  t.driver = QStringLiteral("QSQLITE");
  const QString base = korvanta::pathText(privateDirectory);
  t.file = QDir::isAbsolutePath(text) || base.isEmpty() ? text : QDir(base).filePath(text);
  return t;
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
  close();
  error = DbError{};
  if (target.kind == DbTarget::Kind::invalid) {
    error.text = target.problem;
    return false;
  }
  if (target.kind == DbTarget::Kind::sqlite) {
    // An existing file only: the export appends to the tables it holds.
    const QFileInfo info(target.file);
    if (!info.exists() || !info.isFile()) {
      error.text = QStringLiteral("No database file of that name: ") + target.file;
      return false;
    }
  }
  postgres_ = target.kind == DbTarget::Kind::postgresql;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(target.driver, connection_);
    if (postgres_) {
      db.setHostName(target.host);
      db.setPort(target.port);
      db.setDatabaseName(target.database);
      db.setUserName(korvanta::fromAnsi(login));
      // Empty: libpq's own password or service file answers.
      if (!password.empty()) db.setPassword(korvanta::fromAnsi(password));
      db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
      db.setDatabaseName(target.file);
    }
    if (!db.open()) {
      error = dbErrorFrom(db.lastError());
      if (error.text.isEmpty()) error.text = QStringLiteral("The database cannot be opened");
      db.setPassword(QString());
      return false;
    }
    db.setPassword(QString());
    if (postgres_) {
      // Timestamps are UTC: the session's zone must not shift them.
      QSqlQuery zone(db);
      if (!zone.exec(QStringLiteral("SET TIME ZONE 'UTC'"))) {
        error = dbErrorFrom(zone.lastError());
        return false;
      }
    }
  }
  return true;
}

void QtSqlBackend::close() {
  prepared_.clear();
  if (!QSqlDatabase::contains(connection_)) return;
  {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isOpen()) db.close();
  }
  QSqlDatabase::removeDatabase(connection_);
}

QStringList QtSqlBackend::tables() {
  return QSqlDatabase::database(connection_, false).tables(QSql::Tables);
}

bool QtSqlBackend::columns(const QString& table, QSqlRecord& out, DbError& error) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  out = db.record(table);
  if (out.isEmpty()) {
    error = dbErrorFrom(db.lastError(), table);
    if (error.text.isEmpty()) error.text = QStringLiteral("The table gives no columns");
    return false;
  }
  return true;
}

bool QtSqlBackend::begin(DbError& error) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (db.transaction()) return true;
  error = dbErrorFrom(db.lastError());
  if (error.text.isEmpty()) error.text = QStringLiteral("No transaction");
  return false;
}

bool QtSqlBackend::commit(DbError& error) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  prepared_.clear();
  if (db.commit()) return true;
  error = dbErrorFrom(db.lastError());
  return false;
}

bool QtSqlBackend::rollback(DbError& error) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  // The statements are freed after the rollback: an aborted transaction refuses it.
  const bool ok = db.rollback();
  if (!ok) error = dbErrorFrom(db.lastError());
  prepared_.clear();
  return ok;
}

bool QtSqlBackend::insert(const QString& table, const QStringList& columns, const QVariantList& values,
                          DbError& error) {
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
    if (!fresh->query.prepare(sql)) {
      error = dbErrorFrom(fresh->query.lastError(), table);
      return false;
    }
    prepared_.push_back(std::move(fresh));
    p = prepared_.back().get();
  }
  for (int i = 0; i < values.size(); ++i) p->query.bindValue(i, boundValue(values[i], postgres_));
  if (!p->query.exec()) {
    error = dbErrorFrom(p->query.lastError(), table);
    return false;
  }
  return true;
}
