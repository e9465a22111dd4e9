// How the boxes of the database export name the database.
#include <gtest/gtest.h>

#include <QString>

#include "documents/dbbackend.h"

namespace {

// A database's, a host's and a file's name stand in the text as typed,
// whatever placeholders they seem to hold ("%1" once took the host's place,
// "%2" the port's).
TEST(DatabaseShown, NamesTheDatabaseAsTyped) {
  const QString names[] = {QStringLiteral("charts%1"), QStringLiteral("%2%3"),    QStringLiteral("a%L1b"),
                           QStringLiteral("100%%"),    QStringLiteral("%1%2%3"), QStringLiteral("<b>Zo</b>&amp;%1[*]%s")};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    DbTarget server;
    server.kind = DbTarget::Kind::postgresql;
    server.database = name;
    server.host = QStringLiteral("db%3.example");
    server.port = 5433;
    EXPECT_EQ(databaseShown(server).toStdString(),
              "the database " + name.toStdString() + " on db%3.example:5433");
    server.host = name;
    EXPECT_EQ(databaseShown(server).toStdString(),
              "the database " + name.toStdString() + " on " + name.toStdString() + ":5433");
    DbTarget file;
    file.kind = DbTarget::Kind::sqlite;
    file.file = QStringLiteral("/charts/") + name + QStringLiteral(".sqlite");
    EXPECT_EQ(databaseShown(file), QStringLiteral("the database file ") + file.file);
  }
}

}  // namespace
