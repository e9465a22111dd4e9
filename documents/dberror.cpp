#include "documents/dberror.h"

#include <QRegularExpression>

#include "foundation/outsidetext.h"
#include "platform/qttext/qttext.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

DbError dbErrorFrom(const QSqlError& error, const QString& table, const QString& field) {
  DbError e;
  e.text = error.databaseText().trimmed();
  // PostgreSQL puts its severity before its reason ("ERROR:  ", "FATAL:  ",
  // in the server's language): the box has its own word for it.
  static const QRegularExpression severity(QStringLiteral("^\\p{Lu}+:\\s+"));
  e.text.remove(severity);
  // Qt's PostgreSQL driver adds the error's code on a line of its own, "()"
  // when there is none: the box names no codes.
  const QString code = QLatin1Char('(') + error.nativeErrorCode() + QLatin1Char(')');
  if (e.text.endsWith(code)) e.text = e.text.chopped(code.size()).trimmed();
  if (e.text.isEmpty()) e.text = error.driverText().trimmed();
  if (e.text.isEmpty()) e.text = error.text().trimmed();
  e.table = table;
  e.field = field;
  return e;
}

std::string databaseText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return outsidetext::toWindows1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), {},
                                    outsidetext::Encoding::utf8);
}

std::string dbErrorText(const DbError& error) {
  constexpr size_t kBoxLimit = 938;
  std::string head;
  if (!error.about.isEmpty()) head += korvanta::toAnsi(error.about) + "\r\n";
  if (!error.table.isEmpty()) head += "   table name = " + korvanta::toAnsi(error.table) + "\r\n";
  if (!error.field.isEmpty()) head += "   field name = " + korvanta::toAnsi(error.field) + "\r\n";
  head += "  ERROR ";
  const std::string tail = error.consequence.isEmpty() ? std::string() : "\r\n" + korvanta::toAnsi(error.consequence);
  std::string reason = databaseText(error.text);
  const size_t own = head.size() + tail.size();
  const size_t room = own < kBoxLimit ? kBoxLimit - own : 0;
  if (reason.size() > room) {
    const std::string cut = "...";
    reason = room > cut.size() ? reason.substr(0, room - cut.size()) + cut : cut;
  }
  return head + reason + tail;
}

void showDbError(WindowHandle owner, const DbError& error) {
  msgbox::show(owner, dbErrorText(error), loadResourceStringRotating(3418), msgbox::exclamation);
}

