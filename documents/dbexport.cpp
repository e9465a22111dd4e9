#include "documents/dbexport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMetaType>
#include <QSqlField>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/qttext/qttext.h"
#include "data/privatedir.h"
#include "engine/carteduciel.h"
#include "foundation/atomicfile.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

DbLoginPrompt& loginPrompt() {
  static DbLoginPrompt prompt;
  return prompt;
}

// The run's trace: steps only, never the password or a value. Its lines are
// Windows-1252, as every log of the program, names and paths converted.
class DbTrace {
 public:
  explicit DbTrace(const std::string& privateDirectory) {
    if (privateDirectory.empty()) return;
    const std::string path = privateDirectory + "/" + kDbTraceFileName;
    // Started anew by the rule of every writer: a file the program derives,
    // so never another user's, root's neither; a FIFO refused at once, a
    // link written through.
    fd_ = openFileToWrite(path, {WriteStart::anew, true, false, 0600, true});
    if (fd_ >= 0) ::fchmod(fd_, 0600);
  }
  ~DbTrace() {
    if (fd_ >= 0) ::close(fd_);
  }
  DbTrace(const DbTrace&) = delete;
  DbTrace& operator=(const DbTrace&) = delete;

  void line(const std::string& text) {
    if (fd_ < 0) return;
    const std::string l = text + "\r\n";
    ssize_t ignored = ::write(fd_, l.data(), l.size());
    (void)ignored;
  }
  void error(const std::string& step, const DbError& e) {
    // The database's text may quote values: only the step and the objects.
    line(step + " failed (table " + korvanta::toAnsi(e.table) + ", field " + korvanta::toAnsi(e.field) + ")");
  }

 private:
  int fd_ = -1;
};

std::string privateDirectoryOf(WindowHandle owner) {
  char buffer[kPrivateDirectoryBufferSize] = {};
  if (!getPrivateDirectory(buffer, sizeof buffer, owner)) return {};
  return buffer;
}

std::string targetText(const DbTarget& t) {
  if (t.kind == DbTarget::Kind::postgresql) {
    // The address's other options by their keywords only.
    std::string options;
    for (const auto& option : t.options)
      options += (options.empty() ? " options " : ", ") + korvanta::toAnsi(option.first);
    return "QPSQL " + korvanta::toAnsi(databaseServer(t)) + ":" + std::to_string(t.port) + "/" + korvanta::toAnsi(t.database) +
           options;
  }
  if (t.kind == DbTarget::Kind::sqlite) return "QSQLITE " + korvanta::toAnsi(t.file);
  return "no database";
}

void notInstalledBox(WindowHandle owner) {
  msgbox::show(owner, "Error Initializing Borland Database Engine (BDE May not be installed)", "BDE Mess",
               msgbox::Icon::error);
}

// Opens the database as the run and the test do; false after the boxes.
bool openDatabase(DbBackend& backend, const std::string& privateDirectory, const std::string& name,
                  const std::string& login, const std::string& password, WindowHandle owner,
                  bool askLogin, DbTrace& trace, QString* shown = nullptr) {
  // Whole: a name cut short could name another file or database.
  std::string n = name, l = login, p = password;
  if (askLogin) {
    const DbLoginPrompt& prompt = loginPrompt();
    if (!prompt || !prompt(n, l, p)) {
      trace.line("login cancelled");
      DbError e;
      e.text = QStringLiteral("Login cancelled");
      showDbError(owner, e);
      return false;
    }
  }
  const DbTarget target = parseDatabaseName(n, privateDirectory);
  const std::string user = l.empty() ? korvanta::toAnsi(target.user) : l;
  trace.line("open " + targetText(target) + (target.kind == DbTarget::Kind::postgresql ? " user " + user : ""));
  if (target.kind != DbTarget::Kind::invalid && !backend.driverAvailable(target.driver)) {
    trace.line("driver " + korvanta::toAnsi(target.driver) + " not installed");
    notInstalledBox(owner);
    return false;
  }
  DbError error;
  if (!backend.open(target, l, p, error)) {
    trace.error("open", error);
    showDbError(owner, error);
    return false;
  }
  // The server the connection reached, as libpq reports it: the one that
  // holds the rows, where the environment took the connection elsewhere
  // than the address's host.
  const DbServerReached reached = backend.serverReached();
  if (shown) *shown = databaseShown(target, reached);
  trace.line(reached.port.isEmpty() ? std::string("opened") : "opened on " + korvanta::toAnsi(serverShown(reached)));
  return true;
}

bool isIntegerType(int id) {
  switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

bool isNumber(const QVariant& v) {
  const int id = v.metaType().id();
  return isIntegerType(id) || id == QMetaType::Double || id == QMetaType::Float;
}

QString findListed(const QStringList& tables, const QString& wanted) {
  for (const QString& t : tables) {
    if (t.compare(wanted, Qt::CaseInsensitive) == 0) return t;
  }
  return {};
}

// The access map of a run, read before the database is opened; false after
// one box naming the file and why it cannot serve.
bool readAccessMap(const std::string& path, AccessProfile& profile, std::vector<std::string>& tableNames,
                   WindowHandle owner) {
  if (path.empty()) return false;
  std::string reason;
  std::string text;
  if (!readWholeFile(path.c_str(), text, &reason, kMaxAccessFileSize)) {
    // reason given: missing, a folder, not a regular file, too large
  } else if (text.empty()) {
    reason = "The file is empty.";
  } else {
    profile.loadText(text);
    if (readIniTableNames(tableNames, profile) && !tableNames.empty()) return true;
    reason = "The file names no table: no line [table name] before the fields.";
  }
  msgbox::show(owner, "The access map " + windows1252::fromPath(path) + " cannot be used.\n" + reason,
               loadResourceStringRotating(3418), msgbox::exclamation);
  return false;
}

}  // namespace

void setDbLoginPrompt(DbLoginPrompt prompt) { loginPrompt() = std::move(prompt); }

bool verifyColumnValue(const QSqlField& column, const QVariant& value, QString& why) {
  auto refuse = [&why](const QString& reason) {
    why = reason;
    return false;
  };
  if (value.isNull())
    return column.requiredStatus() != QSqlField::Required ||
           refuse(QStringLiteral("The column does not accept an empty value"));
  const int type = column.metaType().id();
  const int kind = value.metaType().id();
  if (isIntegerType(type)) {
    if (kind == QMetaType::Double)
      return value.toDouble() == std::floor(value.toDouble()) ||
             refuse(QStringLiteral("The column takes whole numbers only"));
    return isIntegerType(kind) || refuse(QStringLiteral("The column takes numbers only"));
  }
  if (type == QMetaType::Double || type == QMetaType::Float)
    return isNumber(value) || refuse(QStringLiteral("The column takes numbers only"));
  if (type == QMetaType::QDate || type == QMetaType::QDateTime)
    return kind == QMetaType::QDate || kind == QMetaType::QDateTime ||
           refuse(QStringLiteral("The column takes dates only"));
  if (type == QMetaType::QTime)
    return kind == QMetaType::QTime || refuse(QStringLiteral("The column takes times only"));
  if (type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::UnknownType)
    return column.length() <= 0 || kind != QMetaType::QString ||
           value.toString().size() <= column.length() ||
           refuse(QStringLiteral("The text is longer than the column"));
  return refuse(QStringLiteral("The column's type takes no such value"));
}

bool chartRow(const QSqlRecord& columns, const std::vector<DbFieldMap>& map, const MemTablf& fields,
              QStringList& names, QVariantList& values, DbError& refused) {
  names.clear();
  values.clear();
  for (const DbFieldMap& entry : map) {
    QVariant value;
    if (fieldValueById(fields, entry.programFieldNumber, value) == FieldValueState::missing) {
      refused.text = korvanta::fromAnsi(loadResourceStringRotating(3421));
      refused.field = korvanta::fromAnsi(entry.programFieldName);
      return false;
    }
    const QSqlField column = columns.field(entry.tableFieldNumber - 1);
    QString why;
    if (!verifyColumnValue(column, value, why)) {
      refused.text = why;
      refused.field = column.name();
      return false;
    }
    const qsizetype at = names.indexOf(entry.columnName);
    if (at >= 0) {
      values[at] = value;
    } else {
      names << entry.columnName;
      values << value;
    }
  }
  return true;
}

namespace {

// What became of a run whose connection the database lost.
const char* const kServerRolledBack =
    "The connection to the database was lost, so the server rolled the export back: no chart of this run was "
    "written.";

// What became of a run whose COMMIT was sent and never answered: the
// server may have committed it just before the connection went.
QString commitOutcomeUnknown(const QStringList& tables) {
  return QStringLiteral("The connection to the database was lost after the commit was sent and before the server "
                        "answered: whether the charts of this run were written is not known. Look at the %1 %2 "
                        "before exporting them again.")
      .arg(tables.size() == 1 ? QStringLiteral("table") : QStringLiteral("tables"),
           tables.join(QStringLiteral(", ")));
}

// The run's end when the database can no longer be reached.
void connectionLostBox(WindowHandle owner) {
  msgbox::show(owner, kServerRolledBack, loadResourceStringRotating(3423), msgbox::exclamation);
}

// The chart as the boxes name it: its person and, when it has one, its file.
QString chartShown(const std::string& file, const CarteduCiel& chart, bool withFile) {
  const QString who = (korvanta::fromAnsi(chart.person.lastname) + QLatin1Char(' ') +
                       korvanta::fromAnsi(chart.person.firstname)).trimmed();
  return withFile ? QStringLiteral("\"%1\" (%2)").arg(who, korvanta::pathText(file)) : QStringLiteral("\"%1\"").arg(who);
}

// The one box of a chart left out of the run: the chart, its file, the
// table, the column, the reason, and what stays of it.
void chartRefusedBox(WindowHandle owner, const QString& chart, DbError refused, const QString& consequence = {}) {
  refused.about = QStringLiteral("The chart %1 is not exported.").arg(chart);
  refused.consequence = consequence;
  showDbError(owner, refused);
}

}  // namespace

bool exportHoroscopesToDatabase(const DbExportRequest& request, DbBackend& backend,
                                const ChartLoader& load) {
  WindowHandle owner = request.owner;
  const std::string privateDirectory = privateDirectoryOf(owner);

  // The access file must exist and hold something before anything is opened.
  AccessProfile profile;
  std::vector<std::string> tableNames;
  if (!readAccessMap(request.accessFile, profile, tableNames, owner)) return false;

  DbTrace trace(privateDirectory);
  trace.line("export of " + std::to_string(request.files.size()) + " horoscope file(s) to " +
             std::to_string(tableNames.size()) + " table(s)");
  QString database;
  if (!openDatabase(backend, privateDirectory, request.databaseName, request.login, request.password,
                    owner, request.askLogin, trace, &database)) {
    backend.close();
    return false;
  }

  bool result = true;
  bool inTransaction = false;
  int chartsWritten = 0;
  int chartsRefused = 0;
  // The failure of the database that ended the run (its tables could not be
  // listed, or a chart's mark, row or keep, or the commit failed): told once,
  // at the end, in one box with what became of the run.
  DbError stopped;
  bool stoppedAppending = false;
  // The horoscope file that ended the run because it could not be read:
  // told at the end, in one box with what became of the run.
  bool stoppedAtFile = false;
  size_t unreadAt = 0;
  std::string unreadReason;
  auto stop = [&](const DbError& error, const QString& about) {
    stopped = error;
    stopped.about = about;
    stoppedAppending = true;
  };
  {
    DbError error;
    if (backend.begin(error)) {
      inTransaction = true;
      trace.line("transaction begun");
    } else {
      trace.error("begin", error);
      showDbError(owner, error);
      const msgbox::Answer answer =
          msgbox::show(owner, loadResourceStringRotating(3422), loadResourceStringRotating(3418),
                       msgbox::exclamation, msgbox::Buttons::yesNo);
      if (answer != msgbox::Answer::yes) {
        trace.line("stopped without a transaction");
        backend.close();
        return false;
      }
      trace.line("going on without a transaction");
    }
  }

  struct OpenTable {
    QString listed;
    QSqlRecord columns;
    std::vector<DbFieldMap> map;
  };
  std::vector<OpenTable> tables;
  QStringList listed;
  DbError listError;
  if (!backend.tables(listed, listError)) {
    // A database that cannot list its tables (locked, gone) has none missing.
    trace.error("list tables", listError);
    stop(listError, QStringLiteral("The export to %1 stopped before its first chart.").arg(database));
    result = false;
  }
  for (size_t n = 0; n < tableNames.size() && result; ++n) {
    const std::string& name = tableNames[n];
    OpenTable t;
    t.listed = findListed(listed, korvanta::fromAnsi(name));
    DbError error;
    error.table = korvanta::fromAnsi(name);
    if (t.listed.isEmpty()) error.text = QStringLiteral("No such table in the database");
    if (t.listed.isEmpty() || !backend.columns(t.listed, t.columns, error)) {
      DbError opening;
      opening.table = t.listed;
      trace.error("open table", opening);
      showDbError(owner, error);
      msgbox::showTaskModal(name, "Error opening table:", msgbox::Icon::error);
      result = false;
      break;
    }
    trace.line("table " + korvanta::toAnsi(t.listed) + " opened");
    tables.push_back(std::move(t));
  }

  if (result) {
    MemTablf catalogue;
    buildChartFieldList(catalogue, nullptr);
    for (size_t i = 0; i < tables.size(); ++i) {
      std::string name = tableNames[i];
      if (!readFieldMap(name, tables[i].columns, tables[i].map, profile, catalogue, owner)) {
        trace.line("map of table " + korvanta::toAnsi(tables[i].listed) + " unreadable");
        result = false;
        break;
      }
      trace.line("table " + korvanta::toAnsi(tables[i].listed) + ": " + std::to_string(tables[i].map.size()) +
                 " mapped field(s)");
    }
  }

  if (result) {
    auto chart = std::make_unique<CarteduCiel>();
    for (size_t f = 0; f < request.files.size() && result; ++f) {
      *chart = CarteduCiel();
      if (!load || !load(request.files[f], *chart, unreadReason)) {
        trace.line("horoscope file " + std::to_string(f + 1) + " cannot be loaded");
        stoppedAtFile = true;
        unreadAt = f;
        result = false;
        break;
      }
      // The chart's rows are all made before the first is written: a chart
      // that cannot be exported whole writes none.
      MemTablf fields;
      DbError refused;
      bool whole = buildChartFieldList(fields, chart.get(), owner, &refused);
      std::vector<std::pair<QStringList, QVariantList>> rows(tables.size());
      for (size_t i = 0; i < tables.size() && whole; ++i) {
        whole = chartRow(tables[i].columns, tables[i].map, fields, rows[i].first, rows[i].second, refused);
        if (!whole) refused.table = tables[i].listed;
      }
      if (!whole) {
        trace.error("chart " + std::to_string(f + 1) + " refused", refused);
        chartRefusedBox(owner, chartShown(request.files[f], *chart, !request.unsavedCharts), refused);
        ++chartsRefused;
        continue;
      }
      // Inside the transaction the chart's rows follow a mark: a value the
      // database refuses takes them back to it, and the run goes on.
      const QString stoppedAt = QStringLiteral("The export to %1 stopped at the chart %2.")
                                    .arg(database, chartShown(request.files[f], *chart, !request.unsavedCharts));
      auto markStep = [&](const char* step, bool (DbBackend::*call)(DbError&)) {
        DbError error;
        if (!inTransaction || (backend.*call)(error)) return true;
        trace.error(step + std::string(" chart ") + std::to_string(f + 1), error);
        stop(error, stoppedAt);
        return false;
      };
      if (!markStep("mark before", &DbBackend::markChart)) {
        result = false;
        break;
      }
      QStringList written;  // the tables that hold a row of this chart
      bool leftOut = false;
      for (size_t i = 0; i < tables.size(); ++i) {
        DbError error;
        if (!backend.insert(tables[i].listed, rows[i].first, rows[i].second, error)) {
          if (error.table.isEmpty()) error.table = tables[i].listed;
          const std::string which = "chart " + std::to_string(f + 1);
          if (error.valueRefused)
            trace.line(which + " refused by table " + korvanta::toAnsi(tables[i].listed));
          else
            trace.line(which + " not appended to table " + korvanta::toAnsi(tables[i].listed) +
                       (error.locked     ? ": the database file is locked"
                        : error.readOnly ? ": the database file is read-only"
                        : error.full     ? ": the disk is full"
                        : error.timedOut ? ": the server kept it waiting past its bound"
                        : error.lost     ? ": the connection was lost"
                                         : ": the database failed"));
          DbError undo;
          if (error.valueRefused && (!inTransaction || backend.dropChart(undo))) {
            chartRefusedBox(owner, chartShown(request.files[f], *chart, !request.unsavedCharts), error,
                            !inTransaction && !written.isEmpty()
                                ? QStringLiteral("No transaction is open: its rows in %1 stay in the database.")
                                      .arg(written.join(QStringLiteral(", ")))
                                : QString());
            ++chartsRefused;
            leftOut = true;
            break;
          }
          if (error.valueRefused) trace.error("back to the mark", undo);
          stop(error, stoppedAt);
          if (!written.isEmpty()) ++chartsWritten;  // without a transaction its first rows stay
          result = false;
          break;
        }
        written << tables[i].listed;
      }
      if (!result) break;
      if (leftOut) continue;
      if (!markStep("keep", &DbBackend::keepChart)) {
        result = false;
        break;
      }
      ++chartsWritten;
      trace.line("chart " + std::to_string(f + 1) + " appended");
    }
  }

  if (inTransaction) {
    DbError error;
    bool lostAtCommit = false;
    if (result) {
      if (!backend.commit(error)) {
        trace.error("commit", error);
        result = false;
        lostAtCommit = backend.connectionLost();
        stop(error, QStringLiteral("The export to %1 could not be committed.").arg(database));
        if (lostAtCommit && error.commitUnsent) {
          trace.line("connection lost before the commit was sent: rolled back by the server");
          stopped.consequence = QString::fromLatin1(kServerRolledBack);
          showDbError(owner, stopped);
        } else if (lostAtCommit) {
          trace.line("connection lost after the commit was sent: its outcome is not known");
          QStringList written;
          for (const OpenTable& t : tables) written << t.listed;
          stopped.consequence = commitOutcomeUnknown(written);
          showDbError(owner, stopped);
        }
        // Else a commit the database refuses (a full disk) leaves the
        // transaction to be rolled back, and told with it.
      } else {
        trace.line("committed");
      }
    }
    // The run's one box for a file it could not read: the file, why, and what became of the run.
    const auto fileStopBox = [&](const std::string& outcome) {
      exportStoppedAtFile(owner, request.files[unreadAt], unreadReason, outcome);
    };
    if (!result && !lostAtCommit) {
      const bool rolledBack = backend.rollback(error);
      if (rolledBack && stoppedAtFile) {
        trace.line("rolled back");
        fileStopBox(exportStoppedText(0, request.files, unreadAt, true));
      } else if (rolledBack && stoppedAppending) {
        trace.line("rolled back");
        stopped.consequence = QStringLiteral("The export was rolled back: nothing of it was written.");
        showDbError(owner, stopped);
      } else if (rolledBack) {
        trace.line("rolled back");
        msgbox::show(owner, loadResourceStringRotating(3424), loadResourceStringRotating(3423), msgbox::exclamation);
      } else if (backend.connectionLost()) {
        // The server ends a transaction whose connection is gone: nothing of it stays.
        trace.line("connection lost: rolled back by the server");
        if (stoppedAtFile) {
          fileStopBox(kServerRolledBack);
        } else if (stoppedAppending) {
          stopped.consequence = QString::fromLatin1(kServerRolledBack);
          showDbError(owner, stopped);
        } else {
          connectionLostBox(owner);
        }
      } else {
        trace.error("rollback", error);
        if (stoppedAtFile) fileStopBox("The export stopped at this file.");
        if (stoppedAppending) showDbError(owner, stopped);
        showDbError(owner, error);
        msgbox::show(owner, loadResourceStringRotating(3425), loadResourceStringRotating(3423), msgbox::exclamation);
      }
    }
  } else if (!result && stoppedAtFile) {
    // Without a transaction nothing can be undone: say what stays and what was not written.
    exportStoppedAtFile(owner, request.files[unreadAt], unreadReason,
                        exportStoppedText(static_cast<size_t>(chartsWritten), request.files, unreadAt) +
                            "\nNo transaction was open: the records of the charts written remain in the database.");
  } else if (!result && stoppedAppending) {
    // Without a transaction nothing can be undone: say what stays.
    stopped.consequence = QStringLiteral("No transaction was open: the records of %1 chart(s) written before the "
                                         "error remain in the database.")
                              .arg(chartsWritten);
    showDbError(owner, stopped);
  } else if (!result) {
    // Without a transaction nothing can be undone: say what stays.
    char text[300];
    formatBounded(text, sizeof text,
                  "No transaction was open: the records of %d chart(s) written before the error "
                  "remain in the database.",
                  chartsWritten);
    msgbox::show(owner, text, loadResourceStringRotating(3423), msgbox::exclamation);
  }
  backend.close();
  if (request.counts != nullptr) {
    request.counts->exported = result ? chartsWritten : 0;
    request.counts->refused = chartsRefused;
    request.counts->endTold = stoppedAppending || stoppedAtFile;
  }
  trace.line(result ? "export done" : "export failed");
  return result;
}

bool testDatabaseConnection(const std::string& name, const std::string& login,
                            const std::string& password, WindowHandle owner, DbBackend& backend) {
  if (name.empty()) return false;
  const std::string privateDirectory = privateDirectoryOf(owner);
  DbTrace trace(privateDirectory);
  trace.line("connection test");
  const bool ok = openDatabase(backend, privateDirectory, name, login, password, owner, false, trace);
  backend.close();
  trace.line(ok ? "connection test succeeded" : "connection test failed");
  return ok;
}

bool testDatabaseConnection(const std::string& name, const std::string& login,
                            const std::string& password, WindowHandle owner) {
  QtSqlBackend backend;
  return testDatabaseConnection(name, login, password, owner, backend);
}
