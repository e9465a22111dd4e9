// The export run's steps over a fake database that refuses on demand.
#include <gtest/gtest.h>

#include <QSqlField>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "documents/dbexport.h"
#include "data/tests/privatefixture.h"
#include "engine/carteduciel.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/unreadfifo.h"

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
  bool tables(QStringList& out, DbError& e) override {
    calls.push_back("tables");
    out = QStringList(columnsOf.keys());
    if (!unreadable.isEmpty()) e.text = unreadable;
    return unreadable.isEmpty();
  }
  bool columns(const QString& table, QSqlRecord& out, DbError&) override {
    calls.push_back("columns " + table.toStdString());
    out = columnsOf.value(table);
    return true;
  }
  bool begin(DbError& e) override { return step("begin", refuseBegin, e); }
  bool commit(DbError& e) override {
    e.commitUnsent = refuseCommit && commitUnsent;
    return step("commit", refuseCommit, e);
  }
  bool rollback(DbError& e) override { return step("rollback", refuseRollback, e); }
  bool markChart(DbError& e) override { return step("mark", ++marks == refuseMark, e); }
  bool dropChart(DbError& e) override { return step("drop", false, e); }
  bool keepChart(DbError& e) override { return step("keep", false, e); }
  bool insert(const QString& table, const QStringList& cols, const QVariantList& values, DbError& e) override {
    calls.push_back("insert " + table.toStdString() + " (" + cols.join(",").toStdString() + ")");
    rows.push_back(values);
    if (++inserts == refuseInsert) {
      e.text = "refused row";
      e.valueRefused = refuseAsValue;
      if (refuseAsValue) e.field = cols.value(0);
      return false;
    }
    return true;
  }
  bool connectionLost() override { return lost; }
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
  bool refuseAsValue = false;  // the refused insert is a value the database refuses
  bool lost = false;           // the connection is gone after a failure
  bool commitUnsent = false;   // the refused commit never left the program
  QString unreadable;          // why the table list cannot be read
  int refuseInsert = 0, inserts = 0;
  int refuseMark = 0, marks = 0;  // the mark before that chart's rows fails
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
  // The fixture's two tables on a connection gone after the first failure,
  // whose rollback fails.
  static void loseConnection(FakeBackend& backend) {
    backend.addTable("people", {"lastname", "firstname"});
    backend.addTable("places", {"city"});
    backend.refuseRollback = true;
    backend.lost = true;
  }
  void writeMap(const std::string& text) {
    writeWhole(request.accessFile, text);
  }
  // Charts named after their files.
  static ChartLoader load() {
    return [](const std::string& path, CarteduCiel& c, std::string&) {
      copyBounded(c.person.lastname, path.c_str(), sizeof c.person.lastname);
      c.birthdatehourut.setFields(2000, 1, 1, 12, 0, 0, false);
      return true;
    };
  }
  bool run() { return exportHoroscopesToDatabase(request, fake, load()); }
  std::string allText() const {
    std::string all;
    for (const auto& m : messages.messages()) all += m.caption + ": " + m.text + "\n";
    return all;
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
                            "mark", "insert people (lastname,firstname)", "insert places (city)", "keep",
                            "mark", "insert people (lastname,firstname)", "insert places (city)", "keep",
                            "commit", "close"}));
  EXPECT_EQ(fake.opened.kind, DbTarget::Kind::sqlite);
  EXPECT_EQ(fake.opened.file.toStdString(), (root / "charts.sqlite").string());
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ExportRun, AChartWhoseDateCannotBeEncodedIsLeftOutWholeWithOneBox) {
  writeMap("[people]\nName = lastname\nDate UT Encode = firstname\n");
  request.files = {"a"};
  DbExportCounts counts;
  request.counts = &counts;
  const bool ok = exportHoroscopesToDatabase(request, fake, [](const std::string&, CarteduCiel& c, std::string&) {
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
  // After the transaction question, one box: the failure and what stays.
  ASSERT_EQ(captions(), (std::vector<std::string>{"BDE Error", "BDE Error", "BDE Error"}));
  const auto& last = messages.messages().back();
  for (const char* part : {"stopped at the chart", "table name = places", "  ERROR refused row\r\n",
                           "the records of 3 chart(s)"})
    EXPECT_NE(last.text.find(part), std::string::npos) << part << " in " << last.text;
  EXPECT_EQ(last.text.find("ABORTED"), std::string::npos);
}

TEST_F(ExportRun, ARefusedRowRollsBackAndSaysSo) {
  fake.refuseInsert = 3;
  EXPECT_FALSE(run());
  EXPECT_TRUE(fake.contains("rollback"));
  EXPECT_FALSE(fake.contains("commit"));
  // One box: the chart, the table, the database's reason and the rollback.
  ASSERT_EQ(captions(), (std::vector<std::string>{"BDE Error"}));
  const std::string box = messages.messages()[0].text;
  for (const char* part : {"stopped at the chart \"", "\r\n   table name = people\r\n  ERROR refused row\r\n"
                           "The export was rolled back: nothing of it was written."})
    EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
}

TEST_F(ExportRun, ARefusedRollbackSaysTheRollbackFailed) {
  fake.refuseInsert = 1;
  fake.refuseRollback = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(captions(), (std::vector<std::string>{"BDE Error", "BDE Error", "DBE Rollback"}));
  EXPECT_EQ(messages.messages()[2].text, "Rollback failed! Check your database fields for error please.");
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

// A map that cannot serve ends the run before the database, with one box
// naming the file and why.
TEST_F(ExportRun, AnUnusableAccessFileEndsTheRunBeforeTheDatabaseNamingIt) {
  const struct {
    const char* text;  // null: no file at all
    const char* reason;
  } cases[] = {
      {nullptr, "No such file or directory"},
      {"", "The file is empty."},
      {"no section\n", "The file names no table"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.reason);
    messages.clear();
    request.accessFile = (root / "map.ini").string();
    std::filesystem::remove(request.accessFile);
    if (k.text) writeMap(k.text);
    EXPECT_FALSE(run());
    ASSERT_EQ(messages.messages().size(), 1u);
    const std::string box = messages.messages()[0].text;
    EXPECT_EQ(box.rfind("The access map " + request.accessFile + " cannot be used.\n", 0), 0u) << box;
    EXPECT_NE(box.find(k.reason), std::string::npos) << box;
  }
  request.accessFile.clear();
  EXPECT_FALSE(run());
  EXPECT_TRUE(fake.calls.empty());
}

// A map line without a value is named with its section.
TEST_F(ExportRun, AMapLineWithoutAColumnIsNamed) {
  writeMap("[people]\nName = lastname\nFirst Name =\n");
  EXPECT_FALSE(run());
  EXPECT_FALSE(fake.contains("insert"));
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages()[0].text, "The access map names no column for \"First Name\" in [people].");
}

// A value the database refuses leaves that chart out alone: its rows go back
// to the mark before its first one and the run goes on. Without a
// transaction its earlier rows stay, and its box says where.
TEST_F(ExportRun, AValueTheDatabaseRefusesLeavesOnlyThatChartOut) {
  for (const bool transaction : {true, false}) {
    SCOPED_TRACE(transaction ? "in a transaction" : "without a transaction");
    fake.calls.clear();
    fake.inserts = 0;
    messages.clear();
    fake.refuseBegin = !transaction;
    fake.refuseAsValue = true;
    fake.refuseInsert = 4;  // b's row in places
    if (!transaction) {
      messages.queueAnswer(msgbox::Answer::ok);
      messages.queueAnswer(msgbox::Answer::yes);
    }
    DbExportCounts counts;
    request.counts = &counts;
    EXPECT_TRUE(run());
    EXPECT_EQ(counts.exported, 2);
    EXPECT_EQ(counts.refused, 1);
    EXPECT_EQ(fake.contains("drop"), transaction);
    EXPECT_EQ(fake.contains("commit"), transaction);
    EXPECT_FALSE(fake.contains("rollback"));
    EXPECT_EQ(fake.inserts, 6) << "c is written after b";
    const std::string box = messages.messages().back().text;
    EXPECT_EQ(messages.messages().back().caption, "BDE Error");
    for (const char* part : {"The chart \"b\" (b) is not exported.\r\n   table name = places\r\n"
                             "   field name = city\r\n  ERROR refused row"})
      EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
    EXPECT_EQ(box.find("its rows in people stay in the database") != std::string::npos, !transaction) << box;
  }
}

// A run that the database ends (a lost connection, a file it cannot read)
// says so once, in one box: the chart it stopped at, the table, the reason,
// and that nothing of it was written; the closing box is left out. So does
// a server gone before a chart's mark.
TEST_F(ExportRun, ALostConnectionSaysTheServerRolledTheRunBack) {
  const struct {
    const char* what;
    int refuseInsert, refuseMark;
    const char* reason;
  } cases[] = {
      {"a row", 3, 0, "   table name = people\r\n  ERROR refused row\r\n"},
      {"a mark", 0, 2, "  ERROR no mark\r\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    messages.clear();
    FakeBackend lost;
    loseConnection(lost);
    lost.refuseInsert = k.refuseInsert;
    lost.refuseMark = k.refuseMark;
    DbExportCounts counts;
    request.counts = &counts;
    EXPECT_FALSE(exportHoroscopesToDatabase(request, lost, load()));
    EXPECT_FALSE(lost.contains("commit"));
    EXPECT_TRUE(counts.endTold);
    ASSERT_EQ(captions(), (std::vector<std::string>{"BDE Error"}));
    EXPECT_EQ(messages.messages()[0].text,
              "The export to the database file " + (root / "charts.sqlite").string() +
                  " stopped at the chart \"b\" (b).\r\n" + k.reason +
                  "The connection to the database was lost, so the server rolled the export back: no chart of "
                  "this run was written.");
  }
}

// A connection lost at the commit: when the COMMIT was sent and no answer
// came, the server may hold every chart, and the box says that this is not
// known and which tables to look at; only a COMMIT that never left is a
// rollback. Neither is followed by a rollback of the program's own.
TEST_F(ExportRun, AConnectionLostAtTheCommitSaysWhatIsKnownOfIt) {
  const std::string prefix = "The export to the database file " + (root / "charts.sqlite").string() +
                             " could not be committed.\r\n  ERROR no commit\r\n";
  const struct {
    bool unsent;
    std::string end;
  } cases[] = {
      {false,
       "The connection to the database was lost after the commit was sent and before the server answered: whether "
       "the charts of this run were written is not known. Look at the tables people, places before exporting them "
       "again."},
      {true,
       "The connection to the database was lost, so the server rolled the export back: no chart of this run was "
       "written."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.unsent ? "never sent" : "sent");
    messages.clear();
    FakeBackend lost;
    loseConnection(lost);
    lost.refuseCommit = true;
    lost.commitUnsent = k.unsent;
    DbExportCounts counts;
    request.counts = &counts;
    EXPECT_FALSE(exportHoroscopesToDatabase(request, lost, load()));
    EXPECT_FALSE(lost.contains("rollback"));
    EXPECT_TRUE(counts.endTold);
    EXPECT_EQ(counts.exported, 0);
    ASSERT_EQ(captions(), (std::vector<std::string>{"BDE Error"})) << allText();
    EXPECT_EQ(messages.messages()[0].text, prefix + k.end);
  }
  // With one table, the box names it alone.
  request.counts = nullptr;  // the loop's counts are gone
  messages.clear();
  FakeBackend one;
  one.addTable("people", {"lastname", "firstname"});
  one.refuseCommit = one.refuseRollback = one.lost = true;
  writeMap("[people]\nName = lastname\n");
  EXPECT_FALSE(exportHoroscopesToDatabase(request, one, load()));
  ASSERT_EQ(messages.messages().size(), 1u) << allText();
  EXPECT_NE(messages.messages()[0].text.find("Look at the table people before exporting them again."),
            std::string::npos)
      << allText();
}

// A horoscope file that cannot be read stops the run with one box: the
// file, why, and what became of the run: rolled back, none written; without
// a transaction, how many charts stay written and which were not. The
// dialog adds no box of its own.
TEST_F(ExportRun, AFileThatCannotBeReadStopsTheRunWithOneBoxSayingWhatBecameOfIt) {
  const auto loadAllBut = [](const std::string& unreadable) -> ChartLoader {
    return [unreadable](const std::string& path, CarteduCiel& c, std::string& why) {
      if (path == unreadable) {
        why = "bad <siderealtime>";
        return false;
      }
      return load()(path, c, why);
    };
  };
  request.files = {"a", "b", "c", "d"};
  for (const bool transaction : {true, false}) {
    SCOPED_TRACE(transaction ? "in a transaction" : "without a transaction");
    messages.clear();
    fake.calls.clear();
    fake.refuseBegin = !transaction;
    if (!transaction) {
      messages.queueAnswer(msgbox::Answer::ok);
      messages.queueAnswer(msgbox::Answer::yes);
    }
    DbExportCounts counts;
    request.counts = &counts;
    EXPECT_FALSE(exportHoroscopesToDatabase(request, fake, loadAllBut("b")));
    EXPECT_TRUE(counts.endTold);
    EXPECT_EQ(fake.contains("rollback"), transaction);
    EXPECT_FALSE(fake.contains("commit"));
    ASSERT_FALSE(messages.messages().empty());
    const msgbox::Message& box = messages.messages().back();
    EXPECT_EQ(box.caption, "Cannot open file:");
    EXPECT_EQ(box.text, transaction ? "b\nbad <siderealtime>\nThe export stopped and was rolled back: none of the 4 "
                                      "chart(s) was written."
                                    : "b\nbad <siderealtime>\n1 of 4 chart(s) were written before the export "
                                      "stopped.\nNot written: b and the 2 file(s) after it in the list.\nNo "
                                      "transaction was open: the records of the charts written remain in the "
                                      "database.");
    EXPECT_EQ(captions().size(), transaction ? 1u : 3u) << allText();
  }
}

TEST_F(ExportRun, ATableListTheDatabaseCannotGiveIsNotAMissingTable) {
  fake.unreadable = "The database file is locked by another program (database is locked)";
  DbExportCounts counts;
  request.counts = &counts;
  EXPECT_FALSE(run());
  EXPECT_FALSE(fake.contains("columns"));
  EXPECT_TRUE(counts.endTold);
  ASSERT_EQ(captions(), (std::vector<std::string>{"BDE Error"}));
  EXPECT_NE(messages.messages()[0].text.find("stopped before its first chart"), std::string::npos);
  EXPECT_NE(messages.messages()[0].text.find("locked by another program"), std::string::npos);
  EXPECT_NE(messages.messages()[0].text.find("The export was rolled back: nothing of it was written."),
            std::string::npos);
  EXPECT_EQ(allText().find("No such table"), std::string::npos);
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
  EXPECT_EQ(captions(), (std::vector<std::string>{"BDE Error"}));  // one box for one failure
}

// The run's trace is a file the program derives from the database it
// names: a FIFO no program reads is passed over at once, and so is a link
// at its name, which is never written through (the run goes on without a
// trace): the link stays and the file it names is left as it was.
TEST_F(ExportRun, TheTraceGoesOnlyToARegularFileNeverThroughALink) {
  const std::string trace = (root / kDbTraceFileName).string();
  {
    UnreadFifo fifo(trace);
    EXPECT_TRUE(run());
    EXPECT_FALSE(fifo.writerWaited());
    EXPECT_TRUE(std::filesystem::is_fifo(trace));
  }
  std::filesystem::remove(trace);
  std::filesystem::create_directory(root / "traces");
  writeWhole((root / "traces/run.dbg").string(), "an earlier run\r\n");
  std::filesystem::create_symlink(root / "traces/run.dbg", trace);
  EXPECT_TRUE(run());
  EXPECT_TRUE(std::filesystem::is_symlink(trace));
  EXPECT_EQ(readWhole((root / "traces/run.dbg").string()), "an earlier run\r\n");
  // Its own file there: started anew.
  std::filesystem::remove(trace);
  writeWhole(trace, "an earlier run\r\n");
  EXPECT_TRUE(run());
  const std::string written = readWhole(trace);
  EXPECT_EQ(written.rfind("export of 3 horoscope file(s)", 0), 0u) << written;
  EXPECT_NE(written.find("committed"), std::string::npos) << written;
}

// An ordinary user's run never cuts another user's trace, not even one open
// to everyone: it goes on without a trace.
TEST_F(ExportRun, AnotherUsersTraceIsLeftAsItIs) {
  SKIP_UNLESS_ROOT();
  const std::filesystem::path shared = root / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  usePrivateDirectory(shared);
  const std::string trace = (shared / kDbTraceFileName).string();
  writeWhole(trace, "root's run\r\n");
  ASSERT_EQ(::chmod(trace.c_str(), 0666), 0);
  // The settings, private to their user, readable by the other one here.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "config"))
    ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
  ASSERT_EQ(::chmod((root / "config").c_str(), 0755), 0);
  const std::string failed = asNobody([&] {
    if (storedPath() != shared.string()) return "the private directory cannot be read: " + storedPath();
    return run() ? std::string() : "the run failed: " + allText();
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(readWhole(trace), "root's run\r\n");
}

}  // namespace
