// The database export run: horoscope files become one row each in every
// table the access map names, all inside one transaction, so that a run that
// fails leaves the tables as they were. The connection test opens and closes
// the database only.
//
// A run: read the access map's table names (a map that cannot serve is named
// in a box); open the database; begin the transaction (refused: the user may
// go on without one); find each table and its columns among the database's
// own; read each table's map; then for each file load the chart, build its
// record (dbrecord.h) and its row for every table, then append them in map
// order after a mark (a chart any of whose rows cannot be made, or a value of
// which the database refuses, is left out whole with one box, its rows taken
// back to the mark; without a transaction its earlier rows stay, and the box
// says so); commit, or roll back and say so (a lost connection: the server
// rolled the run back). The boxes that name the database and the trace name
// the server the connection reached, as libpq reports it for the open
// connection (dbbackend.h serverReached), not only the one the address names:
// the environment (PGHOSTADDR) may take it elsewhere. The run's trace,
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

// What a run did: the charts whose rows were committed and the charts left
// out whole because a value could not be written.
struct DbExportCounts {
  int exported = 0;
  int refused = 0;
  // The run's own box told why it stopped and what became of it: the
  // caller adds no other.
  bool endTold = false;
};

struct DbExportRequest {
  std::vector<std::string> files;  // horoscope files, in export order
  std::string accessFile;          // the access map
  std::string databaseName;
  std::string login;
  std::string password;            // empty: the client library's own password file answers
  WindowHandle owner = nullptr;    // owns the run's boxes
  bool askLogin = false;           // run the login prompt before opening
  DbExportCounts* counts = nullptr;  // filled at the end of the run when given
  // The files are passing copies of charts never saved: the boxes name the
  // chart alone, never a file that is gone when they are read.
  bool unsavedCharts = false;
};

// True when the transaction, when there is one, was committed with the row of
// every chart that could be exported whole, in every table. A chart that cannot
// be (a date, a missing field, a value its column or the database refuses)
// writes no row: one box names the chart, its file, the table, the column and
// the reason, and the run goes on. Any other failure of the database ends the
// run and rolls it back.
bool exportHoroscopesToDatabase(const DbExportRequest& request, DbBackend& backend,
                                const ChartLoader& load);

// The chart's row for one table: each mapped value, the later of two keys on
// one column winning. False, with the field and the reason in `refused`, when
// a mapped field is missing from the list or its column refuses the value
// (type, length, NULL): the chart is then left out whole.
bool chartRow(const QSqlRecord& columns, const std::vector<DbFieldMap>& map, const MemTablf& fields,
              QStringList& names, QVariantList& values, DbError& refused);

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
