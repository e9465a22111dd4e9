// A print server of the test's own: a CUPS scheduler started on a socket in
// a temporary folder, with its own configuration, spool and logs, which
// libcups of this process asks while it lives. The machine's print system,
// if it has one, is neither asked nor touched: a test sees the printers it
// made and no others, whatever the machine has.
//
// Queues are raw, on the device /dev/null, made and changed with the print
// system's own tools (lpadmin, cupsreject, cupsdisable). A paused queue keeps
// its jobs: the document of each is the spool file the scheduler keeps.
// The scheduler and the tools are found where Debian installs them, in the
// administrator's folders (/usr/sbin) as on the PATH, so that an ordinary
// account, whose PATH has no /usr/sbin, starts the same ones as root.
//
// Without a scheduler installed (cupsd; scripts/install-deps installs it)
// the server is not there (ok() false, why() says so): the tests that need
// it are skipped, except under CI (CI set), where that is a failure.
#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "display/tests/printertestsupport.h"

namespace printertest {

class PrintServer {
 public:
  PrintServer() {
    saveEnvironment();
    // Until the server answers, and after it ends, this process asks a
    // socket where nothing listens: never the machine's print system.
    pointAt(folder_.path("cups.sock"));
    const std::string cupsd = findProgram("cupsd");
    if (cupsd.empty()) {
      why_ = "no CUPS scheduler (cupsd) installed";
      return;
    }
    for (const char* sub : {"spool", "spool/tmp", "log", "cache", "state"})
      std::filesystem::create_directories(folder_.dir() / sub);
    writeConfiguration();
    server_.setProgram(QString::fromStdString(cupsd));
    server_.setArguments({"-f", "-c", QString::fromStdString(folder_.path("cupsd.conf")), "-s",
                          QString::fromStdString(folder_.path("cups-files.conf"))});
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setProcessEnvironment(toolEnvironment());
    server_.start();
    if (!server_.waitForStarted(10000)) {
      why_ = "cupsd did not start";
      return;
    }
    for (int wait = 0; wait < 200 && server_.state() == QProcess::Running; ++wait) {
      if (answers()) return;
      QThread::msleep(50);
    }
    why_ = "cupsd does not answer on " + socket() + ": " + server_.readAll().toStdString() + log();
    stop();
  }
  ~PrintServer() {
    stop();
    restoreEnvironment();
  }
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  std::string socket() const { return folder_.path("cups.sock"); }

  // A queue that takes jobs; `isDefault`: the default destination of this
  // process (as the print system's default and LPDEST alike).
  bool addQueue(const std::string& name, bool isDefault = false) {
    if (!tool("lpadmin", {"-p", name, "-E", "-v", "file:///dev/null", "-m", "raw"})) return false;
    if (!isDefault) return true;
    ::setenv("LPDEST", name.c_str(), 1);
    return tool("lpadmin", {"-d", name});
  }
  // The queue refuses new jobs, with the administrator's reason.
  bool refuse(const std::string& name, const std::string& reason) { return tool("cupsreject", {"-r", reason, name}); }
  // The queue takes jobs and holds them: nothing of it prints.
  bool pause(const std::string& name) { return tool("cupsdisable", {name}); }
  bool remove(const std::string& name) { return tool("lpadmin", {"-x", name}); }

  // The server ends, its socket gone; a job then finds no print system.
  void stop() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(10000)) {
        server_.kill();
        server_.waitForFinished(10000);
      }
    }
  }

  // The documents of the jobs the server holds, in the order they came.
  std::vector<std::string> documents() const {
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.dir() / "spool", ignored))
      if (entry.path().filename().string().rfind("d", 0) == 0) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  // The jobs of a queue as the print system lists them (lpstat -o).
  std::string jobs(const std::string& name) const {
    const std::string program = installedTool("lpstat");
    if (program.empty()) return {};
    QProcess lpstat;
    lpstat.setProcessEnvironment(toolEnvironment());
    lpstat.start(QString::fromStdString(program), {"-o", QString::fromStdString(name)});
    lpstat.waitForFinished(30000);
    return lpstat.readAllStandardOutput().toStdString();
  }

 private:
  // Where libcups of this process goes: the socket, for each thread that
  // asks it from now on (CUPS_SERVER) and for this one, which may have
  // asked before (cupsSetServer); no destination of the user's choosing.
  static void pointAt(const std::string& socket) {
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    cupsSetServer(socket.c_str());
  }
  void saveEnvironment() {
    for (const char* name : {"CUPS_SERVER", "LPDEST", "PRINTER"})
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      else saved_.emplace_back(name, std::nullopt);
  }
  void restoreEnvironment() {
    for (const auto& [name, value] : saved_)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    cupsSetServer(nullptr);
  }

  // A program of the print system: in the administrator's folders first
  // (the scheduler and lpadmin live there, off an ordinary PATH), else on
  // the PATH; empty when neither has it.
  static std::string findProgram(const char* name) {
    QString path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/sbin"});
    if (path.isEmpty()) path = QStandardPaths::findExecutable(name);
    return path.toStdString();
  }
  // A tool the server's tests need: a failure of the test when it is missing.
  static std::string installedTool(const char* name) {
    const std::string path = findProgram(name);
    if (path.empty()) ADD_FAILURE() << "no " << name << " installed (scripts/install-deps installs it)";
    return path;
  }

  // The scheduler's files, all in the folder: it listens on the socket only,
  // shares and browses nothing, and lets its user (here: every local user,
  // as only this process knows the socket) run its tools. Run by root it
  // runs its helpers as the user lp, as an installed one does; run by an
  // ordinary user, as that user.
  void writeConfiguration() const {
    const std::string d = folder_.dir().string();
    std::ofstream(folder_.path("cupsd.conf")) << "Listen " << socket() << "\n"
                                                 "LogLevel debug\n"
                                                 "Browsing No\n"
                                                 "WebInterface No\n"
                                                 "DefaultAuthType None\n"
                                                 "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                                 "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
    std::ofstream files(folder_.path("cups-files.conf"));
    files << "ServerRoot " << d << "\nStateDir " << d << "/state\nCacheDir " << d << "/cache\nRequestRoot " << d
          << "/spool\nTempDir " << d << "/spool/tmp\nPrintcap " << d << "/printcap\nAccessLog " << d
          << "/log/access_log\nErrorLog " << d << "/log/error_log\nPageLog " << d << "/log/page_log\n"
          << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nDocumentRoot /usr/share/cups/doc-root\n";
    if (::geteuid() == 0) {
      files << "SystemGroup root\n";
    } else {
      const passwd* user = ::getpwuid(::geteuid());
      const group* primary = ::getgrgid(::getegid());
      if (user) files << "User " << user->pw_name << "\n";
      if (primary) files << "Group " << primary->gr_name << "\nSystemGroup " << primary->gr_name << "\n";
    }
  }

  bool answers() const {
    http_t* http = httpConnect2(socket().c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                1000, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
  }

  std::string log() const {
    std::ifstream in(folder_.path("log/error_log"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  }

  // The scheduler and its tools: this server, and a system message bus
  // where none listens, so that no service of the machine (colord's
  // profiles of each printer, say) hears of the queues made here.
  QProcessEnvironment toolEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", QString::fromStdString(socket()));
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", QString::fromStdString("unix:path=" + folder_.path("no-bus")));
    return env;
  }
  bool tool(const char* program, const std::vector<std::string>& arguments) const {
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    const std::string found = installedTool(program);
    if (found.empty()) return false;
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(found), args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
      ADD_FAILURE() << program << " " << args.join(' ').toStdString() << ": " << process.readAll().toStdString();
      return false;
    }
    return true;
  }

  TempFolder folder_;
  QProcess server_;
  std::string why_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Skips the test when there is no print server to start, except under CI.
#define PRINT_SERVER_OR_SKIP(server)                                                     \
  if (!(server).ok()) {                                                                  \
    if (std::getenv("CI") != nullptr) FAIL() << "print server: " << (server).why();      \
    GTEST_SKIP() << "print server: " << (server).why();                                  \
  }

}  // namespace printertest
