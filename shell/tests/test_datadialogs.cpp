/*
 * Drives the shell's data dialogs (text import, text and database export, database options and
 * login) the way a user would and checks what each run leaves behind. Most tests fire a frame
 * command under a modal hook whose callback fills fields and clicks buttons, found by their
 * numeric object names. They then compare the recorded message boxes, written files or stored
 * options with exact expectations. Other tests build the dialogs directly to check help buttons,
 * field refusal, copying fields back, and rendering. The fixture registers the data commands
 * before starting the shell, so the frame can dispatch them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <memory>

#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/unwrittenfifo.h"
#include "platform/help.h"
#include "shell/datadialogs.h"
#include "shell/tests/shellworld.h"
#include "platform/qt/tests/markuptexts.h"

namespace fs = std::filesystem;

namespace {

// Finds the child whose object name is the decimal id, with QLineEdit as the default type for text
// fields; a missing child records a nonfatal failure naming the id and yields null, so the test
// goes on.
template <typename T = QLineEdit>
T* control(QDialog& dialog, int id) {
  T* c = dialog.findChild<T*>(QString::number(id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

// Clicks only a button that was found, so a missing id costs one recorded failure rather than a
// crash.
void click(QDialog& dialog, int id) {
  if (QPushButton* b = control<QPushButton>(dialog, id)) b->click();
}

class DataDialogs : public ShellWorld {
 protected:
  // Commands are added to the parts before start() so the frame dispatches them; messages are
  // cleared so boxes from starting up never count against a test.
  void SetUp() override {
    ShellWorld::SetUp();
    shell::addDataCommands(shell::parts());
    start();
    messages.clear();
  }
  // Runs the command with `drive` playing the user in its dialog.
  void run(int command, std::function<int(QDialog&)> drive) {
    korvanta::ScopedModalHook hook([&](QDialog& d) {
      ++dialogsRun;
      return drive(d);
    });
    frame()->EvCommand(command);
  }
  // Flattens each recorded box to "caption/text" so a whole sequence of boxes compares in one
  // expectation.
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& m : messages.messages()) out.push_back(m.caption + "/" + m.text);
    return out;
  }
  // Writes a sample horoscope under root and returns its path, for queuing as a file-dialog
  // choice.
  std::string horoscope(const std::string& name) { return writeSampleHoroscope(root, name); }
  // Counts dialogs seen by the hook; the import test expects 1, so a refused OK keeps the same
  // dialog open instead of reopening it.
  int dialogsRun = 0;
};

TEST_F(DataDialogs, ImportRefusesAnEmptyFileAndOkReachesTheImport) {
  // The temporary stream creates an empty file and closes it at the end of the statement.
  std::ofstream(root / "lines.txt");  // no line: nothing to fail
  run(10503, [&](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("1600"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import txt dialog"));
    // The destination folder field starts from the options' horoscope folder and the separator
    // field starts from ";".
    EXPECT_EQ(control(d, 1604)->text().toStdString(), app->holders.options->horoscopeDirectory);
    EXPECT_EQ(control(d, 1602)->text(), QStringLiteral(";"));
    // OK with no import file: the import is refused with one error box and the dialog stays open
    // with result 0.
    click(d, 1);
    EXPECT_EQ(d.result(), 0);  // still open
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error/Not a valid txt file to import"});
    // Focus is only checked when the dialog is actually shown.
    EXPECT_TRUE(control(d, 1605)->hasFocus() || !d.isVisible());
    control(d, 1605)->setText(QString::fromStdString((root / "lines.txt").string()));
    control(d, 1604)->setText(QString::fromStdString(root.string()));
    click(d, 1);
    return d.result();
  });
  EXPECT_EQ(dialogsRun, 1);
  // Two boxes in all: the first refusal, then the success of the second OK.
  ASSERT_EQ(messages.messages().size(), 2u);
  const std::string last = boxes().back();
  EXPECT_EQ(last, "Import Success/Please see log file (if any) for details\n0 chart(s) were written.");
}

// A file "février.txt" in a folder "Éphémérides": the names typed in the
// dialog reach the import as the file system's bytes, and the file is found.
TEST_F(DataDialogs, ImportFindsAFileWhoseNameIsNotAscii) {
  const fs::path folder = root / "\xC3\x89ph\xC3\xA9m\xC3\xA9rides";
  fs::create_directory(folder);
  std::ofstream(folder / "f\xC3\xA9vrier.txt");  // no line: nothing to fail
  run(10503, [&](QDialog& d) {
    // The file name is typed as Unicode text after the folder's decoded name, so the import must
    // encode it back to the very bytes the file was created with to find it.
    control(d, 1605)->setText(QString::fromUtf8("%1/février.txt").arg(QFile::decodeName(folder.c_str())));
    control(d, 1604)->setText(QFile::decodeName(folder.c_str()));
    click(d, 1);
    return d.result();
  });
  // A single success box shows that no error came before it.
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(boxes().back(), "Import Success/Please see log file (if any) for details\n0 chart(s) were written.");
}

// A log the import cannot write is said in the one box of the run, with its
// path and the reason, never "Please see log file".
TEST_F(DataDialogs, ImportSaysWhenItsLogCannotBeWritten) {
  std::ofstream(root / "lines.txt");  // no line: nothing to fail
  fs::create_directory(root / "log.d");
  // A log whose writes fail: the disk full for the writer (the file-size
  // limit, which the log alone has reached).
  const std::string full = (root / "full.log").string();
  std::ofstream(full) << std::string(4096, 'x');
  // The first two cases fail when the log is opened, so nothing is imported and the box is an
  // Error; the third opens the log, but its writes fail, so the import still runs and the success
  // box carries the write error.
  const struct {
    std::string log, box;
    rlim_t limit;  // 0: none
  } cases[] = {
      {(root / "log.d").string(),
       "Error/Cannot open log file\n" + (root / "log.d").string() + "\nIs a directory\nNothing was imported.", 0},
      {"/dev/full", "Error/Cannot open log file\n/dev/full\nnot a regular file\nNothing was imported.", 0},
      {full,
       "Import Success/Cannot write log file\n" + full +
           "\nFile too large\nEvery line was imported; the log does not hold the run.\n0 chart(s) were written.",
       4096},
  };
  for (const auto& c : cases) {
    messages.clear();
    std::unique_ptr<ScopedFileSizeLimit> limit;
    // The limit exists only for the case that needs it and is reset right after the run, so the
    // next case and the test's own file work are not limited.
    if (c.limit) limit = std::make_unique<ScopedFileSizeLimit>(c.limit);
    run(10503, [&](QDialog& d) {
      control(d, 1605)->setText(QString::fromStdString((root / "lines.txt").string()));
      control(d, 1604)->setText(QString::fromStdString(root.string()));
      control(d, 1603)->setText(QString::fromStdString(c.log));
      click(d, 1);
      return d.result();
    });
    limit.reset();
    // Each case must end in exactly one box.
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
  }
}

// An import file the system does not let the run read: the box gives the
// system's reason after its own text, the log the same.
TEST_F(DataDialogs, ImportFailuresGiveTheSystemsReason) {
  // The expected text "not a regular file" means the import refuses the fifo before reading from
  // it; the check after the loop confirms that no reader waited on it.
  UnwrittenFifo fifo((root / "fifo.txt").string());
  const std::string log = (root / "import.log").string();
  const struct {
    std::string file, said;
  } cases[] = {
      {fifo.path(), "Cannot open as read only file:\n" + fifo.path() + "\nnot a regular file"},
      {"/proc/self/mem", "Error reading file:\n/proc/self/mem\nInput/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    messages.clear();
    run(10503, [&](QDialog& d) {
      control(d, 1605)->setText(QString::fromStdString(c.file));
      control(d, 1604)->setText(QString::fromStdString(root.string()));
      control(d, 1603)->setText(QString::fromStdString(log));
      click(d, 1);
      return d.result();
    });
    // Both cases share the same box frame: zero charts written and the first error appended after
    // "First error: ".
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error/Error while importing text file. Please see log file (if any) "
                                                "for details\n0 chart(s) were written.\nFirst error: " + c.said});
  }
  EXPECT_FALSE(fifo.readerWaited());
  // The log is read in binary to keep its CRLF line ends; after both cases it must still hold the
  // fifo case's line, whose message and path are joined by ": ".
  std::ifstream in(log, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find("Cannot open as read only file:: " + fifo.path() + ": not a regular file\r\n"),
            std::string::npos)
      << text;
}

// The box of a run that failed says, with or without a log, how many charts
// were written, how many lines were not, and the first error with its line.
TEST_F(DataDialogs, TheImportBoxGivesTheCountsAndTheFirstError) {
  const std::string good = "Doe;John;Man;1980-05-17 14:30:00 GD;Paris;Paris;Ile-de-France;France;00h09'21.00\" E;"
                           "48d51'00.00\" N;1980-05-17 12:30:00 GD;\r\n";
  std::ofstream(root / "lines.txt") << good << "Roe;Ann;F;1980-13-40;Paris\r\n" << good << "x;y\r\n";
  // The empty log path runs without a log, and the box must be the same with or without one.
  for (const std::string& log : {std::string(), (root / "import.log").string()}) {
    messages.clear();
    run(10503, [&](QDialog& d) {
      control(d, 1605)->setText(QString::fromStdString((root / "lines.txt").string()));
      control(d, 1604)->setText(QString::fromStdString(root.string()));
      control(d, 1603)->setText(QString::fromStdString(log));
      click(d, 1);
      return d.result();
    });
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error/Error while importing text file. Please see log file (if any) "
                                                "for details\n2 chart(s) were written; 2 line(s) were not imported.\n"
                                                "First error: Line 2: Bad local date/hour string"});
  }
}

TEST_F(DataDialogs, ImportCancelledRunsNothing) {
  run(10503, [](QDialog& d) {
    // Cancel is id 2: the dialog closes without importing and no box appears.
    click(d, 2);
    return d.result();
  });
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(DataDialogs, TextExportRefusesAnEmptyListAndExportsTheChosenFiles) {
  const fs::path out = root / "export.txt";
  run(10504, [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export horoscopes to file"));
    control(d, 29006)->setText(QString::fromStdString(out.string()));
    click(d, 1);
    // Exactly one box after the first OK, so the empty list does not close the dialog.
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error exporting horoscope:/No horoscope to export"});
    fileDialogs.queueChosen({horoscope("Smith"), horoscope("Jones")});
    // The queued paths answer the file dialog opened by this button; both land in the list, in the
    // order they were chosen.
    click(d, 29002);
    EXPECT_EQ(control<QListWidget>(d, 29003)->count(), 2);
    click(d, 1);
    click(d, 2);
    return d.result();
  });
  std::ifstream in(out, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // A match of rfind at offset 0 means the output starts with Smith's line; Jones follows on a
  // later CRLF line.
  EXPECT_EQ(text.rfind("Smith;", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nJones;"), std::string::npos) << text;
}

TEST_F(DataDialogs, DatabaseExportRefusesAnEmptyListAndRunsOtherwise) {
  run(10502, [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export horoscopes to database"));
    // The password field hides what is typed.
    EXPECT_EQ(control(d, 29106)->echoMode(), QLineEdit::Password);
    click(d, 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error exporting horoscope:/No horoscope to export"});
    fileDialogs.queueChosen({horoscope("Smith")});
    click(d, 29102);
    control(d, 29104)->setText(QString::fromStdString((root / "no such.db").string()));
    // The export runs against a database path that does not exist, so a second box, different from
    // the empty-list refusal, is expected, with an exclamation icon on the last one.
    click(d, 1);  // the run: no database there
    click(d, 2);
    return d.result();
  });
  ASSERT_GE(messages.messages().size(), 2u);
  EXPECT_NE(boxes()[1], boxes()[0]);
  EXPECT_EQ(messages.messages().back().icon, msgbox::exclamation);
}

TEST_F(DataDialogs, DatabaseOptionsStoreTheFieldsAtOk) {
  run(10616, [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Database Connexion"));
    control(d, 21001)->setText("charts.db");
    control(d, 21002)->setText("astro");
    control(d, 21003)->setText("secret");
    control<QCheckBox>(d, 21004)->setChecked(true);
    // The test button leaves the dialog open after its Error box, so OK can still store the
    // fields.
    click(d, 21006);  // the test fails: no such database
    EXPECT_FALSE(messages.messages().empty());
    if (!messages.messages().empty()) {
      EXPECT_EQ(messages.messages().back().caption, "Error");
    }
    click(d, 1);
    return d.result();
  });
  EXPECT_STREQ(app->holders.options->databaseName, "charts.db");
  EXPECT_STREQ(app->holders.options->databaseLogin, "astro");
  // The checked box is stored as 1 in the live options.
  EXPECT_EQ(app->holders.options->saveToDatabase, 1);
  // The password stays in memory only.
  const auto stored = loadOptions(nullptr, false);
  EXPECT_STREQ(stored->databaseName, "charts.db");
  EXPECT_STREQ(stored->databasePassword, "");
}

// The Help button opens the dialog's page; the database dialogs without a
// page show theirs greyed.
TEST_F(DataDialogs, HelpButtonsOpenTheirPageOrAreGreyed) {
  // Links the built help folder into the test's program folder so initHtmlHelp finds its pages
  // there; the recording viewer takes requests instead of showing pages.
  fs::create_directory_symlink(KORVANTA_BIN_DIR "/help", root / "program" / "help");
  initHtmlHelp();
  help::RecordingHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  Options* options = app->holders.options.get();
  std::string a = "charts.db", b = "me", c, m = "Connection refused";
  shell::DbExportDialog exportDb(frame(), &options);
  shell::DbOptionsDialog dbOptions(frame(), &options);
  shell::DbLoginDialog login(frame(), a, b, c, m, true);
  // Both database dialogs must have a Help button with id 9, and it must be disabled.
  for (QDialog* d : {static_cast<QDialog*>(&exportDb), static_cast<QDialog*>(&dbOptions)}) {
    SCOPED_TRACE(d->objectName().toStdString());
    QPushButton* help = control<QPushButton>(*d, 9);
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isEnabled());
  }
  QPushButton* help = control<QPushButton>(login, 9);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isEnabled());
  // The login dialog's enabled Help sends exactly one request, for its own page.
  help->click();
  ASSERT_EQ(viewer.requests().size(), 1u);
  EXPECT_NE(viewer.requests()[0].pagePath.find("html/dialogs/adlglogdb.htm"), std::string::npos);
}

TEST_F(DataDialogs, ThrowingDialogIsARunTimeError) {
  // An exception escaping the driver comes back out of the command, and the frame turns it into
  // the one "Run time error" box.
  run(10504, [](QDialog&) -> int { throw std::runtime_error("broken"); });
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error/Run time error"});
}

// A connection text longer than the options keep is said, its field
// selected, and the dialog stays open with nothing stored.
TEST_F(DataDialogs, DatabaseOptionsSelectTheFieldTheyRefuse) {
  Options* options = app->holders.options.get();
  const std::string storedLogin = options->databaseLogin;
  for (const int field : {21001, 21002, 21003}) {
    SCOPED_TRACE(field);
    // A fresh dialog is built for each field and shown, so that visibility and focus mean
    // something.
    shell::DbOptionsDialog dialog(frame(), &options);
    dialog.show();
    // One hundred characters, which the test expects to be refused as 100 bytes.
    control(dialog, field)->setText(QString(100, QLatin1Char('x')));
    messages.clear();
    click(dialog, 1);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find("is 100 bytes long"), std::string::npos);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_NE(dialog.focusWidget(), nullptr);
    EXPECT_EQ(dialog.focusWidget()->objectName(), QString::number(field));
    EXPECT_EQ(control(dialog, field)->selectedText(), control(dialog, field)->text());
    // The stored login must be unchanged, so a refusal stores none of the fields.
    EXPECT_EQ(options->databaseLogin, storedLogin);
  }
}

TEST_F(DataDialogs, LoginDialogCopiesItsFieldsBack) {
  std::string name = "charts.db", login = "me", password, message = "Please log in";
  shell::DbLoginDialog dialog(nullptr, name, login, password, message, false);
  // With the last argument false, field 20002 is disabled, and label 20003 shows the message it
  // was given.
  EXPECT_FALSE(control(dialog, 20002)->isEnabled());
  EXPECT_EQ(dialog.findChild<QLabel*>("20003")->text(), QStringLiteral("Please log in"));
  control(dialog, 20001)->setText("pw");
  // OK writes the typed password back through the reference; the name stays as passed.
  click(dialog, 1);
  EXPECT_EQ(password, "pw");
  EXPECT_EQ(name, "charts.db");

  // A message that came from a server or a file shows as it stands.
  for (const std::string& text : markuptest::markupTexts()) {
    std::string said = text;
    shell::DbLoginDialog shown(nullptr, name, login, password, said, false);
    // Each markup sample must appear as literal text in every label, never interpreted.
    markuptest::expectLabelsPlain(shown, korvanta::fromAnsi(text), "Database Connexion");
  }
}

}  // namespace

namespace {

// Each dialog as the user sees it, kept under build/screenshots/ for a look.
TEST_F(DataDialogs, DialogsRender) {
  // Screenshots go beside the build folder; mkpath creates it when absent.
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  Options* options = app->holders.options.get();
  std::string a = "charts.db", b = "me", c, m = "Connection refused";
  std::string f1, f2 = "/home/me/horoscopes", f3, sep = ";";
  bool brk = false;
  shell::TextExportDialog exportText(frame());
  // The import dialog is built on references to its file, folder, log and separator strings and
  // the flag.
  shell::ImportTextDialog importText(frame(), f1, f2, f3, sep, brk);
  shell::DbExportDialog exportDb(frame(), &options);
  shell::DbOptionsDialog dbOptions(frame(), &options);
  shell::DbLoginDialog login(frame(), a, b, c, m, true);
  for (QDialog* d : std::initializer_list<QDialog*>{&exportText, &importText, &exportDb, &dbOptions, &login}) {
    // Unshown dialogs are sized to their hint and grabbed off screen, then saved as
    // dialog-<objectName>.png.
    d->adjustSize();
    const QImage picture = d->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(folder + "/dialog-" + d->objectName() + ".png"));
  }
}

}  // namespace
