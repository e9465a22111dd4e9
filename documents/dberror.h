// The database error box: every failure the database reports to the export
// run, the connection test or the record builder is shown in one warning box
// under "BDE Error" (string 3418), naming the table and the column concerned.
// Never a password and never a bound value: callers pass the database's error
// text, which names objects, not data.
#pragma once

#include <QSqlError>
#include <QString>

#include "platform/windowhandle.h"

struct DbError {
  QString text;   // what went wrong
  QString table;  // the table concerned, when there is one
  QString field;  // the column concerned, when there is one
  // The database refused a value of the row (its type, range or length, or a
  // constraint), not the run: the chart may be left out and the run go on.
  bool valueRefused = false;
  // What stopped a write, for the trace: another program keeps the database
  // file locked (SQLite's BUSY, LOCKED), the file is read-only, the disk is full.
  bool locked = false;
  bool readOnly = false;
  bool full = false;
  // The server kept the program waiting past its bound (a lock, a statement,
  // a server that said nothing), or the connection was lost.
  bool timedOut = false;
  bool lost = false;
  // A commit on a connection already known to be lost: the COMMIT never left
  // the program, so the server ends the transaction without it. A commit
  // that failed on a lost connection without this was sent and not answered:
  // whether the server committed it is not known.
  bool commitUnsent = false;
  // The box's own sentences around the database's text: what was being done
  // (before the table) and what became of it (after the reason).
  QString about;
  QString consequence;
};

// The error of a Qt SQL call, with the table and column it concerns.
DbError dbErrorFrom(const QSqlError& error, const QString& table = {}, const QString& field = {});

// The box's text: `about` on a line of its own, "   table name = " and
// "   field name = " (each when known), "  ERROR " and the database's text,
// then `consequence`, lines joined by CR LF; the database's text through
// databaseText. Only the database's text is cut,
// so that the box stays within 938 characters; the box's own sentences are
// always whole.
std::string dbErrorText(const DbError& error);

// A text of the database (libpq's, the server's, Qt's driver's, which Qt
// hands decoded from UTF-8) as the program's Windows-1252, through the one
// conversion of outside texts (foundation/outsidetext.h): its letters where
// Windows-1252 holds them, '?' for each other. libpq's own words are English
// where the user's language does not fit, as the backend calls it inside an
// OutsideMessagesScope; the server's are in its own language (lc_messages).
std::string databaseText(const QString& text);

// Shows the box (exclamation icon, caption 3418) owned by `owner`.
void showDbError(WindowHandle owner, const DbError& error);

