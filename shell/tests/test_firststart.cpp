// A new user's first start on the program folder as the build lays it out:
// no stored private directory, fresh user folders. The defaults find all
// they name: no picker, no box but the options notice, the directories
// dialog takes them as they are, the database export writes through the
// shipped map, the Interpretation items name scripts that exist, and
// printing without a printer goes to the horoscope folder.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "display/printer.h"
#include "display/tests/printserver.h"
#include "shell/tests/settingsworld.h"

namespace fs = std::filesystem;

namespace {

class FirstStart : public SettingsWorld {
 protected:
  void SetUp() override {
    SettingsWorld::SetUp();  // a start on the test's own folders, then none of it
    endForStartsWithoutScripting();
    fs::remove_all(root / "config");
    setProgramDirectory(KORVANTA_BIN_DIR);
    messages.clear();
    start();
  }
  fs::path userData() const { return root / "userdata" / "korvanta"; }
  const Options& options() const { return *app->holders.options; }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& m : messages.messages()) out.push_back(m.caption + "/" + m.text);
    return out;
  }
};

TEST_F(FirstStart, NeedsNoPickerAndShowsOnlyTheOptionsNoticeOnce) {
  EXPECT_EQ(boxes(), std::vector<std::string>{"File creation/Option file created with default values."});
  EXPECT_TRUE(picker.requests().empty());
  EXPECT_EQ(storedPath(), (userData() / "private").string());
  EXPECT_STREQ(options().horoscopeDirectory, (userData() / "horoscopes").c_str());
  EXPECT_STREQ(options().backupFile, (userData() / "horoscopes/save.txt").c_str());
  EXPECT_TRUE(fs::is_regular_file(userData() / "horoscopes/save.txt"));
  EXPECT_TRUE(fs::is_regular_file(userData() / "private" / kOptionsFileName));

  app.reset();
  messages.clear();
  start();
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  EXPECT_TRUE(picker.requests().empty());
}

TEST_F(FirstStart, DirectoriesDialogTakesTheDefaults) {
  messages.clear();  // the start's notice
  bool accepted = false;
  run<shell::DlgOptRepertoires>(10611, [&](shell::DlgOptRepertoires& d) {
    click(d, 1);
    accepted = d.result() == QDialog::Accepted;
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(boxes(), std::vector<std::string>{});
}

TEST_F(FirstStart, InterpretationItemsNameScriptsThatExist) {
  ASSERT_NE(app->holders.scriptMenu, nullptr);
  std::vector<std::string> named;
  for (uint32_t i = 0; i < app->holders.scriptMenu->getCount(); ++i) {
    const std::string file = app->holders.scriptMenu->at(i)->fileName;
    if (file.empty()) continue;  // the item that asks for a script
    named.push_back(file);
    EXPECT_TRUE(fs::is_regular_file(fs::path(options().scriptDirectory) / file)) << file;
  }
  EXPECT_EQ(named, (std::vector<std::string>{"interpre.tcl", "yogas.tcl", "rs.tcl"}));
  // Their passages come from the three shipped texts, all ready.
  ASSERT_NE(app->holders.interpretation, nullptr);
  ASSERT_EQ(app->holders.interpretation->getCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(app->holders.interpretation->at(i)->state, 0) << i;
}

TEST_F(FirstStart, DatabaseExportWritesThroughTheShippedMap) {
  // The user makes a database from the shipped SQL in the private directory.
  const std::string database = (userData() / "private" / "charts.sqlite").string();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "firststart");
    db.setDatabaseName(QString::fromStdString(database));
    ASSERT_TRUE(db.open());
    std::ifstream in(KORVANTA_BIN_DIR "/db/korvanta_sqlite.sql");
    std::string text, line;
    while (std::getline(in, line))
      if (line.rfind("--", 0) != 0) text += line + "\n";
    std::istringstream statements(text);
    for (std::string statement; std::getline(statements, statement, ';');) {
      if (statement.find_first_not_of(" \n") == std::string::npos) continue;
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QString::fromStdString(statement))) << statement;
    }
  }
  QSqlDatabase::removeDatabase("firststart");

  const std::string horoscope = writeSampleHoroscope(root, "Smith");
  messages.clear();
  korvanta::ScopedModalHook hook([&](QDialog& d) {
    fileDialogs.queueChosen({horoscope});
    d.findChild<QPushButton*>("29102")->click();
    d.findChild<QLineEdit*>("29104")->setText("charts.sqlite");  // relative to the private directory
    d.findChild<QPushButton*>("1")->click();
    d.findChild<QPushButton*>("2")->click();
    return d.result();
  });
  frame()->EvCommand(10502);
  for (const auto& m : messages.messages()) EXPECT_NE(m.icon, msgbox::Icon::error) << m.caption << "/" << m.text;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "firststart");
    db.setDatabaseName(QString::fromStdString(database));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT c.last_name, c.city, p.sun_longitude FROM korvanta_chart c "
                       "JOIN korvanta_positions p ON p.chart_id = c.chart_id"));
    ASSERT_TRUE(q.next()) << testing::PrintToString(boxes());
    EXPECT_EQ(q.value(0).toString(), "Smith");
    EXPECT_EQ(q.value(1).toString(), "London");
    EXPECT_NEAR(q.value(2).toDouble(), 13.25 * 0 + 7.123456 * 2 + 0.5, 1e-6);  // the sample chart's Sun
    EXPECT_FALSE(q.next());
  }
  QSqlDatabase::removeDatabase("firststart");
}

TEST_F(FirstStart, WithoutAPrinterPrintingGoesToTheHoroscopeFolder) {
  // Started again where no print system answers, whatever printers the
  // machine has: libcups asks the socket of a server of the test's own,
  // stopped.
  app.reset();
  printertest::PrintServer none;
  none.stop();
  messages.clear();
  start();
  display::TImprimante* printer = display::applicationPrinter();
  ASSERT_NE(printer, nullptr);
  ASSERT_EQ(printer->printer().outputFormat(), QPrinter::PdfFormat);
  const QFileInfo output(printer->printer().outputFileName());
  EXPECT_EQ(output.absolutePath().toStdString(), (userData() / "horoscopes").string());
  EXPECT_TRUE(output.dir().exists());
}

}  // namespace
