#include "documents/dberror.h"

#include "platform/qttext/qttext.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

DbError dbErrorFrom(const QSqlError& error, const QString& table, const QString& field) {
  DbError e;
  e.text = error.databaseText().trimmed();
  if (e.text.isEmpty()) e.text = error.driverText().trimmed();
  if (e.text.isEmpty()) e.text = error.text().trimmed();
  e.table = table;
  e.field = field;
  return e;
}

std::string dbErrorText(const DbError& error) {
  std::string text = "  ERROR " + korvanta::toAnsi(error.text);
  text += "\r\n   table name = " + korvanta::toAnsi(error.table);
  text += "\r\n   field name = " + korvanta::toAnsi(error.field);
  if (text.size() > 938) text.resize(938);
  return text;
}

void showDbError(WindowHandle owner, const DbError& error) {
  msgbox::show(owner, dbErrorText(error), loadResourceStringRotating(3418), msgbox::exclamation);
}

