// The database export run: horoscope files become one row each in every
// table the access map names, all inside one transaction, so that a run that
// fails leaves the tables as they were. The connection test opens and closes
// the database only.
//
// A run: read the access map's table names; open the database; begin the
// transaction (refused: the user may go on without one); find each table and
// its columns among the database's own; read each table's map; then for each
// file load the chart, build its record (dbrecord.h) and append one row to
// every table in map order; commit, or roll back and say so. The run's trace,
// "KORVANTA_DB.DBG", is written anew in the private directory (mode 0600); it
// names the steps and never holds the password or a value.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "documents/accessmap.h"
#include "documents/chartloader.h"
#include "documents/dbbackend.h"
#include "documents/dbrecord.h"
#include "platform/windowhandle.h"


inline constexpr const char* kDbTraceFileName = "KORVANTA_DB.DBG";

struct DbExportRequest {
  std::vector<std::string> files;  // horoscope files, in export order
  std::string accessFile;          // the access map
  std::string databaseName;
  std::string login;
  std::string password;            // empty: the client library's own password file answers
  WindowHandle owner = nullptr;    // owns the run's boxes
  bool askLogin = false;           // run the login prompt before opening
};

// True when every chart was appended to every table and the transaction,
// when there is one, was committed.
bool exportHoroscopesToDatabase(const DbExportRequest& request, DbBackend& backend,
                                const ChartLoader& load);

// Appends the chart's row to one table: each mapped value that the column
// accepts, the later of two keys on one column winning. A mapped field
// missing from the list: box 3421 and the column left out; a value the column
// refuses (type, length, NULL): the database error box and the column left
// out. False (after the boxes) when the table refuses the row.
bool appendChartRecord(DbBackend& backend, const QString& table, const QSqlRecord& columns,
                       const std::vector<DbFieldMap>& map, const MemTablf& fields, WindowHandle owner);

// Whether the column takes the value; `why` says what it refuses.
bool verifyColumnValue(const QSqlField& column, const QVariant& value, QString& why);

// True when the database could be opened. An empty name is false at once.
bool testDatabaseConnection(const std::string& name, const std::string& login,
                            const std::string& password, WindowHandle owner, DbBackend& backend);
bool testDatabaseConnection(const std::string& name, const std::string& login,
                            const std::string& password, WindowHandle owner);

// The login prompt that a run asking for a login shows: it receives the
// database name, login and password to edit and returns false on Cancel.
// None installed counts as Cancel.
using DbLoginPrompt = std::function<bool(std::string& name, std::string& login, std::string& password)>;
void setDbLoginPrompt(DbLoginPrompt prompt);
