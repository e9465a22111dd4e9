// The export run's steps over a fake database that refuses on demand.
#include <gtest/gtest.h>

#include <QSqlField>

#include "documents/dbexport.h"
#include "data/tests/privatefixture.h"
#include "engine/carteduciel.h"

namespace {

class FakeBackend final : public DbBackend {
 public:
  bool open(const DbTarget& target, const std::string& login, const std::string& password,
            DbError& error) override {
    calls.push_back("open " + login + (password.empty() ? "" : " with password"));
    opened = target;
    if (refuseOpen) error.text = "refused";
    return !refuseOpen;
  }
  void close() override { calls.push_back("close"); }
  QStringList tables() override {
    calls.push_back("tables");
    return QStringList(columnsOf.keys());
  }
  bool columns(const QString& table, QSqlRecord& out, DbError&) override {
    calls.push_back("columns " + table.toStdString());
    out = columnsOf.value(table);
    return true;
  }
  bool begin(DbError& e) override { return step("begin", refuseBegin, e); }
  bool commit(DbError& e) override { return step("commit", refuseCommit, e); }
  bool rollback(DbError& e) override { return step("rollback", refuseRollback, e); }
  bool insert(const QString& table, const QStringList& cols, const QVariantList& values, DbError& e) override {
    calls.push_back("insert " + table.toStdString() + " (" + cols.join(",").toStdString() + ")");
    rows.push_back(values);
    if (++inserts == refuseInsert) {
      e.text = "refused row";
      return false;
    }
    return true;
  }
  bool driverAvailable(const QString& driver) override { return driver != missingDriver; }

  void addTable(const char* name, std::initializer_list<const char*> cols) {
    QSqlRecord r;
    for (const char* c : cols) r.append(QSqlField(c, QMetaType(QMetaType::QString)));
    columnsOf.insert(name, r);
  }
  bool contains(const std::string& prefix) const {
    for (const auto& c : calls) {
      if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  QMap<QString, QSqlRecord> columnsOf;
  std::vector<std::string> calls;
  std::vector<QVariantList> rows;
  DbTarget opened;
  bool refuseOpen = false, refuseBegin = false, refuseCommit = false, refuseRollback = false;
  int refuseInsert = 0, inserts = 0;
  QString missingDriver;

 private:
  bool step(const char* name, bool refuse, DbError& e) {
    calls.push_back(name);
    if (refuse) e.text = QString("no ") + name;
    return !refuse;
  }
};

class ExportRun : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    usePrivateDirectory(root);
    fake.addTable("people", {"lastname", "firstname"});
    fake.addTable("places", {"city"});
    request.accessFile = (root / "access.ini").string();
    writeMap("[people]\nName = lastname\nFirst Name = firstname\n[places]\nCity Name = city\n");
    request.databaseName = "charts.sqlite";
    request.login = "me";
    request.password = "pw";
    request.files = {"a", "b", "c"};
  }
  void writeMap(const std::string& text) {
    writeWhole(request.accessFile, text);
  }
  bool run() {
    return exportHoroscopesToDatabase(request, fake, [](const std::string& path, CarteduCiel& c, WindowHandle) {
      copyBounded(c.person.lastname, path.c_str(), sizeof c.person.lastname);
      c.birthdatehourut.setFields(2000, 1, 1, 12, 0, 0, false);
      return true;
    });
  }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& m : messages.messages()) out.push_back(m.caption);
    return out;
  }

  FakeBackend fake;
  DbExportRequest request;
};

TEST_F(ExportRun, EachChartGoesToTheTablesInMapOrderInsideOneTransaction) {
  request.files = {"a", "b"};
  ASSERT_TRUE(run());
  EXPECT_EQ(fake.calls, (std::vector<std::string>{
                            "open me with password", "begin", "tables", "columns people", "columns places",
                            "insert people (lastname,firstname)", "insert places (city)",
                            "insert people (lastname,firstname)", "insert places (city)", "commit", "close"}));
  EXPECT_EQ(fake.opened.kind, DbTarget::Kind::sqlite);
  EXPECT_EQ(fake.opened.file.toStdString(), (root / "charts.sqlite").string());
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ExportRun, AChartWhoseDateCannotBeEncodedIsLeftOutWholeWithOneBox) {
  writeMap("[people]\nName = lastname\nDate UT Encode = firstname\n");
  request.files = {"a"};
  DbExportCounts counts;
  request.counts = &counts;
  const bool ok = exportHoroscopesToDatabase(request, fake, [](const std::string&, CarteduCiel& c, WindowHandle) {
    copyBounded(c.person.lastname, "Undated", sizeof c.person.lastname);
    return true;
  });
  EXPECT_TRUE(ok);
  EXPECT_FALSE(fake.contains("insert"));
  EXPECT_EQ(counts.exported, 0);
  EXPECT_EQ(counts.refused, 1);
  ASSERT_EQ(captions(), (std::vector<std::string>{"BDE Error"}));
  const std::string box = messages.messages()[0].text;
  for (const char* part : {"\"Undated\"", "The date cannot be encoded", "field name = Date UT Encode"})
    EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
}

TEST_F(ExportRun, NoToTheTransactionQuestionOpensNoTable) {
  fake.refuseBegin = true;
  messages.queueAnswer(msgbox::Answer::ok);
  messages.queueAnswer(msgbox::Answer::no);
  EXPECT_FALSE(run());
  EXPECT_FALSE(fake.contains("tables"));
  EXPECT_FALSE(fake.contains("insert"));
  EXPECT_EQ(captions(), (std::vector<std::string>{"BDE Error", "BDE Error"}));
  EXPECT_EQ(messages.messages()[1].buttons, msgbox::Buttons::yesNo);
  EXPECT_EQ(messages.messages()[1].text.rfind("Cannot start transaction!\nIt is safe", 0), 0u);
}

TEST_F(ExportRun, WithoutATransactionAFailedRunSaysWhatRemains) {
  fake.refuseBegin = true;
  fake.refuseInsert = 6;  // the third chart's second row
  messages.queueAnswer(msgbox::Answer::ok);
  messages.queueAnswer(msgbox::Answer::yes);
  EXPECT_FALSE(run());
  EXPECT_FALSE(fake.contains("rollback"));
  ASSERT_FALSE(messages.messages().empty());
  const auto& last = messages.messages().back();
  EXPECT_EQ(last.caption, "DBE Rollback");
  EXPECT_NE(last.text.find("the records of 3 chart(s)"), std::string::npos) << last.text;
  EXPECT_EQ(last.text.find("ABORTED"), std::string::npos);
}

TEST_F(ExportRun, ARefusedRowRollsBackAndSaysSo) {
  fake.refuseInsert = 3;
  EXPECT_FALSE(run());
  EXPECT_TRUE(fake.contains("rollback"));
  EXPECT_FALSE(fake.contains("commit"));
  EXPECT_EQ(captions(), (std::vector<std::string>{"BDE Error", "", "DBE Rollback"}));
  EXPECT_EQ(messages.messages()[1].text, "Error appending to table people");
  EXPECT_TRUE(messages.messages()[1].taskModal);
  EXPECT_EQ(messages.messages()[2].text, "Change to your data base were ABORTED.");
}

TEST_F(ExportRun, ARefusedRollbackSaysTheRollbackFailed) {
  fake.refuseInsert = 1;
  fake.refuseRollback = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(captions(), (std::vector<std::string>{"BDE Error", "", "BDE Error", "DBE Rollback"}));
  EXPECT_EQ(messages.messages()[3].text, "Rollback failed! Check your database fields for error please.");
}

TEST_F(ExportRun, ARefusedCommitFailsTheRun) {
  fake.refuseCommit = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(captions(), (std::vector<std::string>{"BDE Error"}));
  EXPECT_NE(messages.messages()[0].text.find("no commit"), std::string::npos);
}

TEST_F(ExportRun, AMissingDriverSaysTheEngineIsNotInstalled) {
  fake.missingDriver = "QSQLITE";
  EXPECT_FALSE(run());
  EXPECT_FALSE(fake.contains("open"));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "BDE Mess");
  EXPECT_EQ(messages.messages()[0].text, "Error Initializing Borland Database Engine (BDE May not be installed)");
}

TEST_F(ExportRun, AnUnusableAccessFileEndsTheRunBeforeTheDatabase) {
  for (const char* text : {"", "no section\n"}) {
    writeMap(text);
    EXPECT_FALSE(run());
  }
  request.accessFile = (root / "absent.ini").string();
  EXPECT_FALSE(run());
  request.accessFile.clear();
  EXPECT_FALSE(run());
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ExportRun, AMisspeltKeyStopsTheRunBeforeAnyChart) {
  writeMap("[people]\nNmae = lastname\n");
  EXPECT_FALSE(run());
  EXPECT_FALSE(fake.contains("insert"));
  EXPECT_EQ(captions(), (std::vector<std::string>{"Error getting infos for Korvanta field (may not exists):",
                                                  "DBE Rollback"}));
}

TEST_F(ExportRun, TheLoginPromptCanChangeTheLoginOrCancel) {
  request.askLogin = true;
  request.files = {"a"};
  EXPECT_FALSE(run());  // no prompt: cancelled
  EXPECT_FALSE(fake.contains("open"));
  setDbLoginPrompt([](std::string&, std::string& login, std::string& password) {
    login = "typed";
    password.clear();
    return true;
  });
  EXPECT_TRUE(run());
  setDbLoginPrompt(nullptr);
  EXPECT_TRUE(fake.contains("open typed"));
}

TEST_F(ExportRun, TheConnectionTestOpensAndClosesOnly) {
  EXPECT_FALSE(testDatabaseConnection("", "me", "pw", nullptr, fake));
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(testDatabaseConnection("x.sqlite", "me", "pw", nullptr, fake));
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"open me with password", "close"}));
  fake.refuseOpen = true;
  EXPECT_FALSE(testDatabaseConnection("x.sqlite", "me", "pw", nullptr, fake));
  EXPECT_EQ(captions(), (std::vector<std::string>{"BDE Error", "BDE Error"}));
}

}  // namespace
