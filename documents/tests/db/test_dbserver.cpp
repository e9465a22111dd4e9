// A PostgreSQL server as the export meets it: every part of its address
// honoured or refused, every wait on it bounded, a connection it closes said
// to be lost.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "documents/tests/db/cuttingrelay.h"
#include "documents/tests/db/dbworld.h"
#include "documents/tests/db/fakeserver.h"
#include "foundation/tests/userlanguage.h"

namespace {

// The bound the tests use: KORVANTA_DB_WAIT for the test's time.
class ShortWait {
 public:
  explicit ShortWait(const char* seconds) { setenv("KORVANTA_DB_WAIT", seconds, 1); }
  ~ShortWait() { unsetenv("KORVANTA_DB_WAIT"); }
};

// What libpq reads from a connection string or an address; empty with its
// message when it reads nothing.
std::map<std::string, std::string> libpqReads(const std::string& text, std::string* message = nullptr) {
  std::map<std::string, std::string> out;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
  if (options == nullptr) {
    if (message) *message = error ? error : "";
    PQfreemem(error);
    return out;
  }
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
    if (o->val != nullptr) out[o->keyword] = o->val;
  PQconninfoFree(options);
  return out;
}

// ---------------------------------------------------------------- the address

// The variables of the environment by which libpq names a server, a port and
// a database, set for the scope (or cleared), and put back after it; or the
// variables given, set to the values given.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(bool set) {
    for (const auto& [variable, value] : kValues) keep(variable, set ? value : nullptr);
  }
  explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [variable, value] : values) keep(variable, value.c_str());
  }
  ~ScopedEnvironment() {
    for (const auto& [variable, value] : saved_) {
      if (value)
        setenv(variable, value->c_str(), 1);
      else
        unsetenv(variable);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Saves the variable and sets it to `value` (clears it for none).
  void keep(const char* variable, const char* value) {
    const char* old = getenv(variable);
    saved_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(variable, value, 1);
    else
      unsetenv(variable);
  }

  static constexpr std::pair<const char*, const char*> kValues[] = {
      {"PGHOST", "/nowhere/socket"}, {"PGHOSTADDR", "127.0.0.9"}, {"PGPORT", "7777"}, {"PGDATABASE", "other"}};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Each address is honoured (libpq reads from the connection the program makes
// exactly what it reads from the address, besides the defaults the program
// states: port 5432, connect_timeout 10) or refused with a reason naming the
// part (and never quoting a password).
TEST(PostgresAddress, EveryPartIsHonouredOrRefusedNamingIt) {
  const struct {
    const char* address;
    const char* refusal;  // nullptr: honoured
  } cases[] = {
      {"postgresql://127.0.0.1:5555/charts?sslmode=require", nullptr},
      {"postgresql://127.0.0.1:5555/charts?host=127.0.0.2&dbname=postgres", nullptr},
      {"postgresql://ann@127.0.0.1/charts", nullptr},
      {"postgresql://ann@127.0.0.1:5432/charts?application_name=a%27b%5Cc%20d", nullptr},
      {"postgresql://127.0.0.1/charts?application_name=x%27%20host%3D10.255.255.1%20port%3D1", nullptr},
      {"postgresql://127.0.0.1/charts#part", nullptr},
      {"postgresql://127.0.0.1/a%2Fb", nullptr},
      {"postgresql://127.0.0.1/charts?options=-c%20search_path%3Darchive&target_session_attrs=read-write", nullptr},
      {"postgresql://127.0.0.1/charts?connect_timeout=3&keepalives=0", nullptr},
      {"postgresql://127.0.0.1/charts?client_encoding=utf8", nullptr},
      {"POSTGRES://127.0.0.1/charts?sslmode=disable", nullptr},
      {"postgres://[::1]:5433/charts", nullptr},
      {"postgresql://127.0.0.1/charts?host=%2Ftmp%2Fpg&port=6000", nullptr},
      {"postgresql://127.0.0.1/charts?hostaddr=127.0.0.3", nullptr},
      {"postgresql:///charts?hostaddr=127.0.0.1&port=5465", nullptr},
      {"postgresql://?hostaddr=%3A%3A1&dbname=charts", nullptr},
      {"postgresql://db.example/charts?hostaddr=127.0.0.1&sslmode=verify-full", nullptr},
      {"postgresql:///charts?host=db.example&hostaddr=127.0.0.1", nullptr},
      {"postgresql:///charts?host=&hostaddr=127.0.0.1", nullptr},
      {"postgresql://%2Fvar%2Frun%2Fpostgresql/charts", nullptr},
      {"postgresql://%2Ftmp:6000/charts", nullptr},
      {"postgresql:///charts?host=%2Ftmp%2Fpg", nullptr},
      {"postgresql:///charts?host=%2Ftmp%2Fpg&hostaddr=127.0.0.1", nullptr},
      {"postgresql://ann:secret@127.0.0.1/charts", "password"},
      {"postgresql://127.0.0.1/charts?password=secret", "password"},
      {"postgresql://ann:se%zzcret@127.0.0.1/charts", "password"},
      {"postgresql://127.0.0.1/charts?pass%77ord=se%zzcret", "password"},
      {"postgresql://127.0.0.1/charts?sslpassword=secret", "password"},
      {"postgresql://127.0.0.1/charts?sslpassword=se%zzcret", "password"},
      {"postgresql://127.0.0.1/charts?ssl%70assword=se%zzcret", "password"},
      {"postgresql://127.0.0.1/charts?application_name=x%3Bhost%3D10.255.255.1", "application_name"},
      {"postgresql://127.0.0.1,127.0.0.2/charts", "more than one server"},
      {"postgresql://127.0.0.1/charts?hostaddr=127.0.0.1,127.0.0.2", "more than one server"},
      {"postgresql://127.0.0.1/charts?foo=1", "\"foo\""},
      {"postgresql://127.0.0.1/charts?sslmode", "\"sslmode\""},
      {"postgresql:///charts", "no server (host or hostaddr)"},
      {"postgresql:///charts?host=", "no server"},
      {"postgresql:///charts?hostaddr=", "no server"},
      {"postgresql:///charts?host=&hostaddr=", "no server"},
      {"postgresql:///charts?port=5465", "no server"},
      {"postgresql:///charts?hostaddr=127.0.0.1,127.0.0.2", "more than one server"},
      {"postgresql:///charts?hostaddr=127.0.0.1&password=secret", "password"},
      {"postgresql://127.0.0.1/", "no database"},
      {"postgresql://127.0.0.1:99999/charts", "port"},
      {"postgresql://127.0.0.1:x/charts", "port"},
      {"postgresql://127.0.0.1/charts?connect_timeout=0", "connect_timeout"},
      {"postgresql://127.0.0.1/charts?client_encoding=LATIN1", "client_encoding"},
  };
  // The reader looks at the address alone: the environment's server,
  // port and database change no verdict and add nothing.
  for (const bool withEnvironment : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address + std::string(withEnvironment ? " with PGHOST" : ""));
    ScopedEnvironment environment(withEnvironment);
    const DbTarget t = parseDatabaseName(c.address, "/private");
    if (c.refusal != nullptr) {
      EXPECT_EQ(t.kind, DbTarget::Kind::invalid);
      EXPECT_NE(t.problem.toStdString().find(c.refusal), std::string::npos) << t.problem.toStdString();
      EXPECT_EQ(t.problem.toStdString().find("secret"), std::string::npos) << t.problem.toStdString();
      EXPECT_EQ(t.problem.toStdString().find("cret"), std::string::npos) << t.problem.toStdString();
      continue;
    }
    ASSERT_EQ(t.kind, DbTarget::Kind::postgresql) << t.problem.toStdString();
    // libpq knows its schemes in lower case only.
    std::string normal = c.address;
    for (size_t i = 0; i < normal.find("://"); ++i) normal[i] = static_cast<char>(std::tolower(normal[i]));
    std::string why;
    auto asked = libpqReads(normal, &why);
    ASSERT_FALSE(asked.empty()) << why;
    const std::string made = postgresConnectionOptions(t, t.user).toStdString();
    auto got = libpqReads(made, &why);
    ASSERT_FALSE(got.empty()) << made << ": " << why;
    for (const auto& [keyword, value] : asked) {
      // libpq takes an empty value as none given.
      if (value.empty()) continue;
      EXPECT_EQ(got[keyword], value) << keyword << " in " << made;
    }
    for (const char* named : {"host", "hostaddr"})
      EXPECT_FALSE(got.count(named) && got[named].empty()) << named << " empty in " << made;
    // The box names the server libpq names: its host, else its hostaddr.
    const std::string server = !asked["host"].empty() ? asked["host"] : asked["hostaddr"];
    EXPECT_EQ(databaseShown(t).toStdString(),
              "the database " + asked["dbname"] + " on " + server + ":" + (asked.count("port") ? asked["port"] : "5432"));
    for (const auto& [keyword, value] : got) {
      if (asked.count(keyword)) continue;
      const bool stated = (keyword == "port" && value == "5432") || (keyword == "connect_timeout" && value == "10");
      EXPECT_TRUE(stated) << keyword << "=" << value << " added in " << made;
    }
  }
}

// The parts the server sees: an address's host= and dbname= parameters over
// its host and path, its application_name, its user; TLS asked of a server
// that has none is a failed connection, never a plain one.
class PostgresAddressLive : public DbWorld {
 protected:
  void SetUp() override {
    DbWorld::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sql("CREATE TABLE people (lastname VARCHAR(30), app TEXT DEFAULT current_setting('application_name'), "
        "who TEXT DEFAULT current_user, server TEXT DEFAULT host(inet_server_addr()))");
  }
};

TEST_P(PostgresAddressLive, TheServerSeesEveryPartOfTheAddress) {
  // The cluster listens on 127.0.0.1 alone: the address's host (127.0.0.2)
  // answers only when its host= parameter is dropped.
  name = "postgresql://" + pg.user + "@127.0.0.2:" + pg.port + "/postgres?host=" + pg.host + "&dbname=" +
         pgDatabase() + "&application_name=korvanta%20export";
  login.clear();
  ASSERT_TRUE(run({addChart("a.xml", makeChart("Ann", "A"))}, "[people]\nName = lastname\n")) << allBoxes();
  EXPECT_EQ(dump("people"), "Ann|korvanta export|" + pg.user + "|" + pg.host + "|\n");
}

// A server named by its numeric address alone (hostaddr) is the one
// reached, whatever server the environment names.
TEST_P(PostgresAddressLive, AServerNamedByHostaddrAloneIsTheOneReached) {
  name = "postgresql:///" + pgDatabase() + "?hostaddr=" + pg.host + "&port=" + pg.port;
  for (const bool withEnvironment : {false, true}) {
    SCOPED_TRACE(withEnvironment ? "with PGHOST" : "without");
    ScopedEnvironment environment(withEnvironment);
    messages.clear();
    sql("DELETE FROM people");
    EXPECT_TRUE(testDatabaseConnection(name, login, password, nullptr)) << allBoxes();
    ASSERT_TRUE(run({addChart("a.xml", makeChart("Ann", "A"))}, "[people]\nName = lastname\n")) << allBoxes();
    const std::string rows = dump("people");
    EXPECT_EQ(rows.rfind("Ann|", 0), 0u) << rows;
    EXPECT_NE(rows.find("|" + pg.host + "|\n"), std::string::npos) << rows;
  }
}

TEST_P(PostgresAddressLive, TlsAskedOfAServerWithoutItIsRefused) {
  const std::string plain = name;
  for (const char* mode : {"require", "verify-full"}) {
    SCOPED_TRACE(mode);
    messages.clear();
    name = plain + "?sslmode=" + mode;
    EXPECT_FALSE(testDatabaseConnection(name, login, password, nullptr));
    EXPECT_NE(allBoxes().find("SSL"), std::string::npos) << allBoxes();
    EXPECT_FALSE(run({addChart("a.xml", makeChart("Ann", "A"))}, "[people]\nName = lastname\n"));
  }
  EXPECT_EQ(dump("people"), "");
  messages.clear();
  EXPECT_TRUE(testDatabaseConnection(plain + "?sslmode=disable", login, password, nullptr)) << allBoxes();
}

TEST_P(PostgresAddressLive, AUserOtherThanTheLoginIsRefusedAndAPasswordNeverShown) {
  const std::string at = name.substr(std::string("postgresql://").size());
  EXPECT_FALSE(testDatabaseConnection("postgresql://someone@" + at, login, password, nullptr));
  EXPECT_NE(allBoxes().find("names a user other than the login"), std::string::npos) << allBoxes();
  messages.clear();
  EXPECT_TRUE(testDatabaseConnection("postgresql://" + pg.user + "@" + at, login, password, nullptr)) << allBoxes();
  for (const std::string& named : {"postgresql://" + pg.user + ":" + pg.password + "@" + at,
                                   name + "?password=" + pg.password}) {
    messages.clear();
    EXPECT_FALSE(testDatabaseConnection(named, login, "", nullptr));
    EXPECT_NE(allBoxes().find("password in the database name is refused"), std::string::npos) << allBoxes();
    EXPECT_EQ(allBoxes().find(pg.password), std::string::npos) << allBoxes();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgresAddressLive, ::testing::Values(Engine::postgresql), engineName);

// ---------------------------------------------------------------- waits

class ServerWaits : public DbWorld {
 protected:
  void SetUp() override {
    DbWorld::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sql("CREATE TABLE korvanta_chart (lastname VARCHAR(30), firstname VARCHAR(30))");
  }
  static constexpr const char* kMap = "[korvanta_chart]\nName = lastname\nFirst Name = firstname\n";
};

// Another client holds the table locked for longer than the bound: one box
// names the table and what the export waited for, and nothing is written.
TEST_P(ServerWaits, ALockHeldLongerThanTheBoundGivesOneBoxAndNothingWritten) {
  ShortWait wait("1");
  QSqlDatabase holder = open(pgDatabase(), "holder-" + std::to_string(getpid()));
  ASSERT_TRUE(holder.isOpen());
  {
    QSqlQuery q(holder);
    ASSERT_TRUE(q.exec("BEGIN"));
    ASSERT_TRUE(q.exec("LOCK TABLE korvanta_chart IN ACCESS EXCLUSIVE MODE"));
  }
  const bool ok = run({addChart("a.xml", makeChart("Ann", "A")), addChart("b.xml", makeChart("Bob", "B"))}, kMap);
  {
    QSqlQuery q(holder);
    EXPECT_TRUE(q.exec("ROLLBACK"));
  }
  holder.close();
  holder = QSqlDatabase();
  QSqlDatabase::removeDatabase(QString::fromStdString("holder-" + std::to_string(getpid())));
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  for (const char* part : {"stopped at the chart \"Ann A\" (a.xml).", "table name = korvanta_chart",
                           "Another connection held a lock this needed for more than 1 s",
                           "The export was rolled back: nothing of it was written."})
    EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
  EXPECT_EQ(box.find("LINE"), std::string::npos) << "not the statement: " << box;
  EXPECT_EQ(dump("korvanta_chart"), "");
}

// The server stops answering in the middle of a run (its process for the
// export's connection stopped): the program's own bound ends the wait, one
// box says what it waited for, and nothing is written.
TEST_P(ServerWaits, AServerThatStopsAnsweringMidRunGivesOneBoxAndNothingWritten) {
  ShortWait wait("1");
  std::vector<int> stopped;
  ChartLoader inner = store.loader();
  const std::vector<std::string> files = {addChart("a.xml", makeChart("Ann", "A")),
                                          addChart("b.xml", makeChart("Bob", "B"))};
  const bool ok = run(files, kMap, nullptr, [&](const std::string& path, CarteduCiel& c, std::string& why) {
    if (path == "b.xml") {
      QSqlQuery q(db());
      EXPECT_TRUE(q.exec(QString::fromStdString("SELECT pid FROM pg_stat_activity WHERE datname = '" + pgDatabase() +
                                                "' AND pid <> pg_backend_pid()")));
      while (q.next()) stopped.push_back(q.value(0).toInt());
      for (int pid : stopped) EXPECT_EQ(kill(pid, SIGSTOP), 0);
    }
    return inner(path, c, why);
  });
  for (int pid : stopped) kill(pid, SIGCONT);
  EXPECT_EQ(stopped.size(), 1u);
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
  const std::string box = messages.messages()[0].text;
  for (const char* part : {"stopped at the chart \"Bob B\" (b.xml).", "The server did not answer within 3 s",
                           "no chart of this run was written."})
    EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
  EXPECT_EQ(dump("korvanta_chart"), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerWaits, ::testing::Values(Engine::postgresql), engineName);

// ---------------------------------------------------------------- a connection cut

// The connection goes between the program and the server (a network drop, a
// pooler, a server that crashes), cut by a relay in between. Lost after the
// COMMIT was sent and before its answer came, the server holds every chart
// of the run: the box says that whether they were written is not known and
// names the table to look at. Lost before, the server rolls the run back and
// the box says so.
class ConnectionCut : public ServerWaits {};

TEST_P(ConnectionCut, ACommitSentAndNeverAnsweredIsNotCalledRolledBack) {
  ShortWait wait("2");
  const struct {
    const char* what;
    const char* statement;
    int nth;
    CuttingRelay::Cut cut;
    const char* answer;  // the server's dropped answer
    std::vector<std::string> said, unsaid;
    const char* rows;
  } cases[] = {
      {"after the COMMIT was sent", "COMMIT", 1, CuttingRelay::Cut::afterTheAnswer, "COMMIT",
       {" could not be committed.\r\n  ERROR ",
        "\r\nThe connection to the database was lost after the commit was sent and before the server answered: "
        "whether the charts of this run were written is not known. Look at the table korvanta_chart before "
        "exporting them again."},
       {"rolled"},
       "Ann|A|\nBob|B|\n"},
      {"before the second chart's mark", "SAVEPOINT", 2, CuttingRelay::Cut::beforePassing, "",
       {" stopped at the chart \"Bob B\" (b.xml).\r\n  ERROR ",
        "\r\nThe connection to the database was lost, so the server rolled the export back: no chart of this run "
        "was written."},
       {"not known", "Rollback failed"},
       ""},
  };
  const std::vector<std::string> files = {addChart("a.xml", makeChart("Ann", "A")),
                                          addChart("b.xml", makeChart("Bob", "B"))};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    messages.clear();
    sql("DELETE FROM korvanta_chart");
    CuttingRelay relay(std::stoi(pg.port), k.statement, k.nth, k.cut);
    ASSERT_NE(relay.port(), 0);
    name = "postgresql://" + pg.host + ":" + std::to_string(relay.port()) + "/" + pgDatabase() +
           "?sslmode=disable&gssencmode=disable";
    DbExportCounts counts;
    EXPECT_FALSE(run(files, kMap, &counts));
    EXPECT_TRUE(relay.cut());
    EXPECT_EQ(relay.droppedAnswer(), k.answer);
    EXPECT_TRUE(counts.endTold);
    ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
    const std::string box = messages.messages()[0].text;
    for (const std::string& part : k.said) EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
    for (const std::string& part : k.unsaid) EXPECT_EQ(allBoxes().find(part), std::string::npos) << part;
    EXPECT_EQ(dump("korvanta_chart"), k.rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionCut, ::testing::Values(Engine::postgresql), engineName);

// ---------------------------------------------------------------- in the user's language

class MessagesInTheUsersLanguage : public DbWorld {};

// A connection that fails, in each user's language: libpq's own words, and
// the system's reason they quote, in French with their letters under fr_FR;
// under ru_RU, whose letters Windows-1252 lacks, in English, the words of
// C.UTF-8. The server's words (here English, the cluster's) are as it gave
// them.
TEST_P(MessagesInTheUsersLanguage, LibpqsWordsAreTheUsersOrEnglish) {
  // A port of 127.0.0.1 that nobody serves while the test runs: bound, never listened on.
  const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(closed, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&at), &size), 0);
  const std::string nobody = "postgresql://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/charts";
  const struct {
    const char* what;
    std::string name;
    std::string password;
    const char* english;  // in the box under C.UTF-8
    const char* french;   // in the box under fr_FR.UTF-8, in Windows-1252
  } failures[] = {
      {"a server nobody serves", nobody, password, "failed: Connection refused",
       "a \xE9" "chou\xE9 : Connexion refus\xE9" "e"},
      {"a password the server refuses", name, "Wr0ngPassw0rdZ",
       "failed: FATAL:  password authentication failed for user \"korvanta\"",
       "a \xE9" "chou\xE9 : FATAL:  password authentication failed for user \"korvanta\""},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    std::map<std::string, std::string> shown;
    for (const UserLocale& user : {kCUtf8, kFrench, kRussian}) {
      UserLanguage language(user.locale, user.language);
      if (!language.taken()) {
        ADD_FAILURE() << user.locale << " is not installed (scripts/install-deps makes it)";
        continue;
      }
      messages.clear();
      EXPECT_FALSE(testDatabaseConnection(f.name, login, f.password, nullptr));
      ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
      shown[user.locale] = messages.messages()[0].text;
    }
    const std::string& english = shown[kCUtf8.locale];
    const std::string& french = shown[kFrench.locale];
    EXPECT_NE(english.find(f.english), std::string::npos) << english;
    EXPECT_EQ(shown[kRussian.locale], english);
    EXPECT_NE(french, english);
    EXPECT_NE(french.find(f.french), std::string::npos) << french;
    EXPECT_FALSE(holdsUtf8Letter(french)) << french;
  }
  ::close(closed);
}

// The server's own words are in its language (lc_messages, here asked in
// the address), whatever the user's: the letters Windows-1252 holds, '?' for
// each other. The box gives its reason alone, the same in every user's
// language: never the statement libpq quotes after it in the user's language
// ("LIGNE 1 :" in French), which holds the chart's values.
TEST_P(MessagesInTheUsersLanguage, TheServersWordsKeepTheLettersThatFit) {
  const struct {
    const char* column;  // its SQL type
    const char* field;   // the program's field mapped to it
    void (*spoil)(CarteduCiel&);
    const char* english;  // the reason of a server in English
  } refusals[] = {
      {"TIMESTAMP", "Date/Hour UT Encode",
       [](CarteduCiel& c) { c.birthdatehourut.setFields(-4750, 3, 1, 12, 0, 0, false); },
       "timestamp out of range: \"4751-03-01 12:00:00.000 BC\""},
      {"NUMERIC(6,1)", "Julian Day UT", [](CarteduCiel& c) { c.birthjdut = 2444406.0L; }, "numeric field overflow"},
  };
  const char* const head = "The chart \"Bad X\" (Bad.xml) is not exported.\r\n   table name = moments\r\n"
                           "   field name = value\r\n  ERROR ";
  for (const auto& r : refusals) {
    for (const char* server : {"C", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
      std::map<std::string, std::string> reasons;
      for (const UserLocale& user : {kCUtf8, kFrench, kRussian}) {
        SCOPED_TRACE(std::string(r.column) + ", server " + server + ", user " + user.locale);
        UserLanguage language(user.locale, user.language);
        if (!language.taken()) {
          ADD_FAILURE() << user.locale << " is not installed (scripts/install-deps makes it)";
          continue;
        }
        messages.clear();
        sql("DROP TABLE IF EXISTS moments");
        sql(std::string("CREATE TABLE moments (lastname VARCHAR(30), value ") + r.column + ")");
        CarteduCiel bad = makeChart("Bad", "X");
        r.spoil(bad);
        DbExportRequest request = this->request(std::string("[moments]\nName = lastname\n") + r.field + " = value\n");
        request.databaseName = name + "?options=-c%20lc_messages%3D" + server;
        request.files = {addChart("Bad.xml", bad)};
        QtSqlBackend backend;
        exportHoroscopesToDatabase(request, backend, store.loader());
        ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
        const std::string box = messages.messages()[0].text;
        ASSERT_EQ(box.rfind(head, 0), 0u) << box;
        reasons[user.locale] = box.substr(std::strlen(head));
      }
      SCOPED_TRACE(std::string(r.column) + ", server " + server);
      const std::string& reason = reasons[kCUtf8.locale];
      EXPECT_EQ(reasons[kFrench.locale], reason);
      EXPECT_EQ(reasons[kRussian.locale], reason);
      EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
      EXPECT_FALSE(holdsUtf8Letter(reason)) << reason;
      if (std::string(server) == "C") {
        EXPECT_EQ(reason, r.english);
      } else {
        EXPECT_NE(reason, r.english);
        // French keeps every letter; Russian keeps those Windows-1252 holds.
        const bool french = std::string(server) == "fr_FR.UTF-8";
        EXPECT_EQ(reason.find('?') == std::string::npos, french) << reason;
        EXPECT_EQ(std::any_of(reason.begin(), reason.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
                  french)
            << reason;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, MessagesInTheUsersLanguage, ::testing::Values(Engine::postgresql), engineName);

// ---------------------------------------------------------------- a server of the test's own

class OwnServer : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    usePrivateDirectory(root);
  }
  std::string allBoxes() const {
    std::string all;
    for (const auto& m : messages.messages()) all += m.caption + ": " + m.text + "\n";
    return all;
  }
  // An export of one chart to the server; false with its boxes.
  bool exportTo(const FakeServer& server) {
    DbExportRequest r;
    r.files = {store.add("a.xml", makeChart("Ann", "A"))};
    r.accessFile = (root / "access.ini").string();
    std::ofstream(r.accessFile, std::ios::binary) << "[people]\nName = lastname\n";
    r.databaseName = address(server);
    r.login = "korvanta";
    r.password = "pw";
    QtSqlBackend backend;
    return exportHoroscopesToDatabase(r, backend, store.loader());
  }
  static std::string address(const FakeServer& server) {
    return "postgresql://127.0.0.1:" + std::to_string(server.port()) + "/charts?connect_timeout=2";
  }
  ChartStore store;
};

// A server that completes the login and never answers the first statement:
// the export and the connection test each end with one box that says what
// the program waited for.
TEST_F(OwnServer, AServerSilentAfterTheLoginGivesOneBox) {
  ShortWait wait("1");
  FakeServer server(FakeServer::After::silent);
  ASSERT_NE(server.port(), 0);
  EXPECT_FALSE(exportTo(server));
  EXPECT_FALSE(testDatabaseConnection(address(server), "korvanta", "pw", nullptr));
  EXPECT_EQ(server.logins(), 2);
  ASSERT_EQ(messages.messages().size(), 2u) << allBoxes();
  for (const auto& m : messages.messages())
    EXPECT_NE(m.text.find("The server did not answer its first statements within 5 s"), std::string::npos) << m.text;
}

// A server that accepts the login and closes at a statement: the box says
// the connection was lost, and the server's reason when it gave one where
// the program can hear it (the driver's own first statements keep no reason).
TEST_F(OwnServer, AConnectionClosedAfterTheLoginIsSaidToBeLost) {
  // The statements of an open: the driver's, then the program's three.
  int opening = 0;
  {
    FakeServer answering(FakeServer::After::silent, 1000);
    ASSERT_TRUE(testDatabaseConnection(address(answering), "korvanta", "pw", nullptr)) << allBoxes();
    opening = answering.statements();
    ASSERT_GE(opening, 3);
  }
  const std::string lost = "  ERROR The connection to the database was lost";
  const std::string said = "; the server said: terminating connection due to administrator command";
  const struct {
    FakeServer::After after;
    int answered;
    std::string box;
  } cases[] = {
      {FakeServer::After::close, 0, lost},
      {FakeServer::After::closeSaying, 0, lost},
      {FakeServer::After::close, opening - 3, lost},
      {FakeServer::After::closeSaying, opening - 3, lost + said},
      {FakeServer::After::closeSaying, opening - 1, lost + said},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.answered) + " answered: " + c.box);
    messages.clear();
    FakeServer server(c.after, c.answered);
    EXPECT_FALSE(exportTo(server));
    EXPECT_FALSE(testDatabaseConnection(address(server), "korvanta", "pw", nullptr));
    ASSERT_EQ(messages.messages().size(), 2u) << allBoxes();
    for (const auto& m : messages.messages())
      EXPECT_EQ(m.text.substr(m.text.size() - std::min(m.text.size(), c.box.size())), c.box) << m.text;
  }
}

// ---------------------------------------------------------------- the server the environment names

// Two throwaway clusters of the test's own on one port: the one an address
// names, on 127.0.0.1, and another on 127.0.0.2 that the same login opens.
// With PGHOSTADDR naming the other (and PGPORT its port), libpq connects to
// it although the address names host=127.0.0.1 alone: the boxes and the
// trace name the server that holds the rows, as libpq reports the open
// connection, so that a user looks there.
class EnvironmentServer : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    usePrivateDirectory(root);
    named_ = (root / "named").string();
    other_ = (root / "other").string();
    const bool started = cluster("start", named_) == 0;
    named = PgServer::read(named_ + "/connection");
    const bool otherStarted =
        started && named.available && cluster("start", other_, " 127.0.0.2 " + named.port) == 0;
    other = PgServer::read(other_ + "/connection");
    if (!otherStarted || !other.available) {
      const std::string why = !named.reason.empty() ? named.reason
                              : !other.reason.empty() ? other.reason
                                                      : std::string("pgcluster.sh start failed");
      if (getenv("CI") != nullptr) FAIL() << "PostgreSQL: " << why;
      GTEST_SKIP() << "PostgreSQL: " << why;
    }
    // The same login on both, and on both the table the export writes,
    // each row saying which server holds it.
    ASSERT_TRUE(statement(other, "ALTER USER " + other.user + " PASSWORD '" + named.password + "'"));
    other.password = named.password;
    for (const PgServer* s : {&named, &other})
      ASSERT_TRUE(statement(*s, "CREATE TABLE people (lastname VARCHAR(30), server TEXT DEFAULT "
                                "host(inet_server_addr()) || ':' || current_setting('port'))"));
  }
  void TearDown() override {
    cluster("stop", other_);
    cluster("stop", named_);
    PrivateWorld::TearDown();
  }
  int cluster(const char* command, const std::string& folder, const std::string& more = "") {
    return std::system(("'" KORVANTA_PGCLUSTER "' " + std::string(command) + " '" + folder + "'" + more +
                        " >/dev/null 2>&1")
                           .c_str());
  }
  // A connection of the test's own, under that name, to the server's
  // database postgres, reached at its own address whatever the environment
  // names; open when it could be made.
  static QSqlDatabase connectTo(const PgServer& server, const char* name) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
    db.setConnectOptions(QString::fromStdString("hostaddr=" + server.host));
    db.setPort(std::stoi(server.port));
    db.setUserName(QString::fromStdString(server.user));
    db.setPassword(QString::fromStdString(server.password));
    db.setDatabaseName("postgres");
    db.open();
    return db;
  }
  // Runs one statement on the server's database postgres.
  bool statement(const PgServer& server, const std::string& sql) {
    bool ok = false;
    {
      QSqlDatabase db = connectTo(server, "environment-admin");
      if (db.isOpen()) {
        QSqlQuery q(db);
        ok = q.exec(QString::fromStdString(sql));
        if (!ok) ADD_FAILURE() << sql << ": " << q.lastError().text().toStdString();
        rows_.clear();
        while (q.next())
          rows_ += q.value(0).toString().toStdString() + "|" + q.value(1).toString().toStdString() + "\n";
        db.close();
      } else {
        ADD_FAILURE() << db.lastError().text().toStdString();
      }
    }
    QSqlDatabase::removeDatabase("environment-admin");
    return ok;
  }
  std::string rows(const PgServer& server) {
    return statement(server, "SELECT lastname, server FROM people ORDER BY 1") ? rows_ : "<unread>";
  }
  bool exportTo(const std::string& address, const std::vector<std::string>& files) {
    DbExportRequest r;
    r.files = files;
    r.accessFile = (root / "access.ini").string();
    std::ofstream(r.accessFile, std::ios::binary) << "[people]\nName = lastname\n";
    r.databaseName = address;
    r.login = named.user;
    r.password = named.password;
    QtSqlBackend backend;
    return exportHoroscopesToDatabase(r, backend, store.loader());
  }
  std::string trace() const {
    std::ifstream in(root / "KORVANTA_DB.DBG");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::string allBoxes() const {
    std::string all;
    for (const auto& m : messages.messages()) all += m.caption + ": " + m.text + "\n";
    return all;
  }

  PgServer named, other;
  ChartStore store;

 private:
  std::string named_, other_, rows_;
};

TEST_F(EnvironmentServer, TheBoxesAndTheTraceNameTheServerTheConnectionReached) {
  const std::string port = named.port;
  const std::string address = "postgresql://127.0.0.1:" + port + "/postgres?sslmode=disable&gssencmode=disable";
  const std::string elsewhere = "127.0.0.2:" + port + " (host 127.0.0.1)";
  const std::vector<std::string> files = {store.add("a.xml", makeChart("Ann", "A")),
                                          store.add("b.xml", makeChart("Bob", "B"))};
  {
    ScopedEnvironment environment({{"PGHOSTADDR", "127.0.0.2"}, {"PGPORT", other.port}});
    // The rows go to the other server; the trace names it after the
    // address's own server.
    ASSERT_TRUE(exportTo(address, {files[0]})) << allBoxes();
    EXPECT_EQ(rows(other), "Ann|127.0.0.2:" + port + "\n");
    EXPECT_EQ(rows(named), "");
    EXPECT_NE(trace().find("open QPSQL 127.0.0.1:" + port + "/postgres"), std::string::npos) << trace();
    EXPECT_NE(trace().find("\r\nopened on " + elsewhere + "\r\n"), std::string::npos) << trace();

    // A run that stops names the other server: another client holds its
    // table locked against writes past the bound (its columns stay readable).
    setenv("KORVANTA_DB_WAIT", "1", 1);
    {
      QSqlDatabase holder = connectTo(other, "environment-holder");
      ASSERT_TRUE(holder.isOpen());
      QSqlQuery q(holder);
      ASSERT_TRUE(q.exec("BEGIN"));
      ASSERT_TRUE(q.exec("LOCK TABLE people IN EXCLUSIVE MODE"));
      messages.clear();
      EXPECT_FALSE(exportTo(address, files));
      EXPECT_TRUE(q.exec("ROLLBACK"));
      holder.close();
    }
    QSqlDatabase::removeDatabase("environment-holder");
    unsetenv("KORVANTA_DB_WAIT");
    ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
    const std::string stopped =
        "The export to the database postgres on " + elsewhere + " stopped at the chart \"Ann A\" (a.xml).";
    EXPECT_EQ(messages.messages()[0].text.rfind(stopped, 0), 0u) << messages.messages()[0].text;

    // A commit sent and never answered: the box that says to look at the
    // tables names the server that holds them.
    messages.clear();
    CuttingRelay relay(std::stoi(port), "COMMIT", 1, CuttingRelay::Cut::afterTheAnswer, INADDR_LOOPBACK + 1);
    ASSERT_NE(relay.port(), 0);
    const std::string relayed = "127.0.0.2:" + std::to_string(relay.port()) + " (host 127.0.0.1)";
    EXPECT_FALSE(exportTo("postgresql://127.0.0.1:" + std::to_string(relay.port()) +
                              "/postgres?sslmode=disable&gssencmode=disable",
                          {files[1]}));
    EXPECT_TRUE(relay.cut());
    ASSERT_EQ(messages.messages().size(), 1u) << allBoxes();
    const std::string box = messages.messages()[0].text;
    EXPECT_EQ(box.rfind("The export to the database postgres on " + relayed + " could not be committed.", 0), 0u)
        << box;
    EXPECT_NE(box.find("Look at the table people before exporting them again."), std::string::npos) << box;
    EXPECT_EQ(rows(other), "Ann|127.0.0.2:" + port + "\nBob|127.0.0.2:" + port + "\n");
  }
  // Without the environment the address's own server is reached and named.
  messages.clear();
  ASSERT_TRUE(exportTo(address, {files[1]})) << allBoxes();
  EXPECT_EQ(rows(named), "Bob|127.0.0.1:" + port + "\n");
  EXPECT_NE(trace().find("\r\nopened on 127.0.0.1:" + port + "\r\n"), std::string::npos) << trace();
}

}  // namespace
