// The forms of the database export, options and login dialogs.
#include <gtest/gtest.h>

#include <filesystem>

#include "documents/dbdialogs.h"
#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "platform/filedialogs.h"

namespace {

class DbDialogs : public PrivateWorld {
 protected:
  // The private directory is chosen before loadOptions, so the options come from root and ok()
  // saves them there; the options file that test 126 reads is under root for this reason.
  void SetUp() override {
    PrivateWorld::SetUp();
    usePrivateDirectory(root);
    options = loadOptions(nullptr, false);
    // Everything below writes into this record and holder points into it, so the test stops here
    // if loading failed.
    ASSERT_NE(options, nullptr);
    copyBounded(options->databaseName, "charts.sqlite", sizeof options->databaseName);
    copyBounded(options->databaseLogin, "me", sizeof options->databaseLogin);
    copyBounded(options->databasePassword, "typed once", sizeof options->databasePassword);
    copyBounded(options->databaseIniFile, "/maps/access.ini", sizeof options->databaseIniFile);
    // The forms take the address of this pointer (an Options**) and reach the record through it;
    // test 192 passes a null record instead.
    holder = options.get();
    // The file dialogs go to the recording ones while scoped lives; TearDown resets it before the
    // base teardown runs.
    scoped = std::make_unique<filedialogs::ScopedFileDialogs>(dialogs);
  }
  void TearDown() override {
    scoped.reset();
    PrivateWorld::TearDown();
  }
  std::unique_ptr<Options> options;
  Options* holder = nullptr;
  filedialogs::RecordingFileDialogs dialogs;
  std::unique_ptr<filedialogs::ScopedFileDialogs> scoped;
};

// With no file chosen, the run callback is never called and a single error box is shown.
TEST_F(DbDialogs, ExportWithAnEmptyListRunsNothing) {
  DbExportForm form(&holder);
  bool ran = false;
  EXPECT_FALSE(form.exportFiles([&](const DbExportRequest&) { return ran = true; }));
  EXPECT_FALSE(ran);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "No horoscope to export");
  EXPECT_EQ(messages.messages()[0].caption, "Error exporting horoscope:");
}

// The run reports 2 exported and 1 refused through counts, so it returns true, but the box gives
// both numbers with an exclamation icon and no success text. The callback fails if no counts
// pointer is passed.
TEST_F(DbDialogs, ARunThatLeftChartsOutCountsThemInsteadOfSayingSuccess) {
  DbExportForm form(&holder);
  dialogs.queueChosen({"/h/a.xml", "/h/b.xml", "/h/c.xml"});
  form.addFiles();
  EXPECT_TRUE(form.exportFiles([](const DbExportRequest& r) {
    if (r.counts == nullptr) return false;
    *r.counts = DbExportCounts{2, 1};
    return true;
  }));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "DBE Message");
  EXPECT_EQ(messages.messages()[0].text, "2 chart(s) exported, 1 chart(s) refused.");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::exclamation);
}

// The same path chosen twice stays in the list twice. The same list is then run twice: once
// returning true and once returning false.
TEST_F(DbDialogs, ExportRunsWithTheFieldsAndKeepsTheList) {
  DbExportForm form(&holder);
  EXPECT_EQ(form.databaseName, "charts.sqlite");
  EXPECT_EQ(form.password, "typed once");
  dialogs.queueChosen({"/h/a.xml", "/h/a.xml"});
  form.addFiles();
  EXPECT_EQ(dialogs.requests()[0].title, "Choose horoscopes to append to list");
  // 150 bytes is more than the options keep (99, as test 156 shows); the export form still passes
  // it on uncut.
  form.login = std::string(150, 'L');
  std::vector<DbExportRequest> runs;
  for (bool outcome : {true, false}) {
    EXPECT_EQ(form.exportFiles([&](const DbExportRequest& r) {
      runs.push_back(r);
      return outcome;
    }), outcome);
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].files, (std::vector<std::string>{"/h/a.xml", "/h/a.xml"}));
  EXPECT_EQ(runs[0].accessFile, "/maps/access.ini");
  EXPECT_EQ(runs[0].login, std::string(150, 'L'));  // whole: the export dialog's fields are not stored
  EXPECT_FALSE(runs[0].askLogin);
  EXPECT_EQ(std::string(options->databaseLogin), "me");  // not stored
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].caption, "DBE Message");
  EXPECT_EQ(messages.messages()[0].text, "Export was successfully done.");
  EXPECT_EQ(messages.messages()[1].text, "An error occurs while exporting horoscopes record!");
  EXPECT_EQ(messages.messages()[1].icon, msgbox::exclamation);
  // Both entries have the same name, yet the size only drops from 2 to 1: one entry goes for each
  // name given.
  form.removeFiles({"/h/a.xml"});
  EXPECT_EQ(form.files.size(), 1u);
}

// "&Add..." starts in the options' horoscope folder, whatever folder the
// program was started in.
TEST_F(DbDialogs, AddingFilesStartsInTheHoroscopeFolder) {
  const std::filesystem::path charts = root / "charts";
  std::filesystem::create_directories(charts);
  const struct {
    std::string folder, start;
  } cases[] = {
      {charts.string(), charts.string()},
      {"", ""},
      {(root / "gone").string(), ""},
  };
  for (const auto& c : cases) {
    // Clearing the dialogs makes requests()[0] belong to this case alone.
    dialogs.clear();
    // The three cases are an existing folder, which is used as the start folder; an empty name,
    // which gives an empty start; and a folder that does not exist, which also gives an empty
    // start.
    copyBounded(options->horoscopeDirectory, c.folder.c_str(), sizeof options->horoscopeDirectory);
    DbExportForm form(&holder);
    form.addFiles();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].initialDirectory, c.start) << c.folder;
  }
}

// An empty name fails before the tester callback is reached, and one error box is shown.
TEST_F(DbDialogs, OptionsTestWithAnEmptyNameFailsWithoutTheDatabase) {
  DbOptionsForm form(&holder);
  form.databaseName.clear();
  bool called = false;
  EXPECT_FALSE(form.test([&](auto&, auto&, auto&, WindowHandle) { return called = true; }));
  EXPECT_FALSE(called);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Error");
  EXPECT_EQ(messages.messages()[0].text, "Failure while trying to connect to database");
}

// test() only calls the tester and shows a box, leaving the options as they were. ok() copies the
// fields into the record and saves the file. The password stays in memory but is never written to
// the file.
TEST_F(DbDialogs, OptionsOkStoresTheFieldsAndTheFileNeverHoldsThePassword) {
  DbOptionsForm form(&holder);
  std::vector<std::string> tested;
  EXPECT_TRUE(form.test([&](const std::string& n, const std::string&, const std::string&, WindowHandle) {
    tested.push_back(n);
    return true;
  }));
  EXPECT_EQ(messages.messages()[0].caption, "Data base connection succeeded");
  EXPECT_EQ(messages.messages()[0].text, "Data base connection succeeded");
  // Cancel after a test: nothing changed.
  EXPECT_STREQ(options->databaseName, "charts.sqlite");

  form.databaseName = "postgresql://db.example/charts";
  form.password = "s3cret-pass";
  form.saveToDatabase = true;
  form.prefixIdWithIp = true;
  ASSERT_TRUE(form.ok());
  EXPECT_STREQ(options->databaseName, "postgresql://db.example/charts");
  EXPECT_STREQ(options->databasePassword, "s3cret-pass");
  EXPECT_EQ(options->saveToDatabase, 1);
  EXPECT_EQ(options->prefixIdWithIp, 1);
  const auto bytes = readBytes(root / kOptionsFileName);
  const std::string file(bytes.begin(), bytes.end());
  EXPECT_NE(file.find("postgresql://db.example/charts"), std::string::npos);
  EXPECT_EQ(file.find("s3cret-pass"), std::string::npos);
}

// The options keep 99 bytes of each connection text: a longer one is refused
// whole with a box, never stored cut; the test takes it whole.
TEST_F(DbDialogs, OptionsRefuseATextLongerThanTheyKeepAndTheTestTakesItWhole) {
  // fits is 1 + 98 = 99 bytes; longer is 100 bytes, one past what the options keep.
  const std::string fits = "/" + std::string(98, 'n');
  const std::string longer = fits + "x";
  // Each pass sets one field through a member pointer, so the same checks run for the name, the
  // login and the password.
  for (const auto member : {&DbOptionsForm::databaseName, &DbOptionsForm::login, &DbOptionsForm::password}) {
    messages.clear();
    // Reset here because the previous pass's ok() stored fits into one of these fields.
    copyBounded(options->databaseName, "charts.sqlite", sizeof options->databaseName);
    copyBounded(options->databaseLogin, "me", sizeof options->databaseLogin);
    DbOptionsForm form(&holder);
    form.*member = longer;
    std::string tested;
    form.test([&](const std::string& n, const std::string& l, const std::string& p, WindowHandle) {
      tested = n + l + p;
      return true;
    });
    EXPECT_NE(tested.find(longer), std::string::npos);
    messages.clear();
    // A 100-byte field makes ok() fail with one box that gives the lengths but not the text. The
    // stored options stay unchanged and focusControl names a different control for each field.
    EXPECT_FALSE(form.ok());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find("is 100 bytes long; the options keep at most 99. Nothing was stored"),
              std::string::npos)
        << messages.messages()[0].text;
    EXPECT_EQ(messages.messages()[0].text.find(longer), std::string::npos) << "never the text itself";
    EXPECT_EQ(form.focusControl(), member == &DbOptionsForm::databaseName ? 21001
                                   : member == &DbOptionsForm::login      ? 21002
                                                                          : 21003);
    EXPECT_STREQ(options->databaseName, "charts.sqlite");
    EXPECT_STREQ(options->databaseLogin, "me");
    form.*member = fits;
    EXPECT_TRUE(form.ok());
    // After a successful ok(), focusControl returns 0.
    EXPECT_EQ(form.focusControl(), 0);
    EXPECT_EQ(std::string((*options).*(member == &DbOptionsForm::databaseName ? &Options::databaseName
                                     : member == &DbOptionsForm::login      ? &Options::databaseLogin
                                                                            : &Options::databasePassword)),
              fits);
  }
}

// With no record, the form starts with empty fields and ok() succeeds without anything to store
// into.
TEST_F(DbDialogs, OptionsWithoutARecordStoreNothing) {
  Options* none = nullptr;
  DbOptionsForm form(&none);
  EXPECT_TRUE(form.databaseName.empty());
  form.databaseName = "x";
  EXPECT_TRUE(form.ok());
}

TEST_F(DbDialogs, TheLoginFormCopiesBackWithinEachBuffer) {
  std::string name = "charts", login = "me", password, message = "Please log in";
  // The sizes are buffer capacities that count the terminator. Message "Please log in" in 6 bytes
  // shows as "Pleas". The login buffer is 4 bytes and the password buffer 0 bytes. The final false
  // makes the login not editable.
  DbLoginForm form(name, 100, login, 4, password, 0, message, 6, false);
  EXPECT_FALSE(form.loginEditable());
  EXPECT_EQ(form.message, "Pleas");
  EXPECT_EQ(form.login, "me");
  form.login = "someone";
  form.password = "pw";
  form.databaseName = "other";
  // ok() copies each field back within its own buffer: "someone" into 4 bytes becomes "som", a
  // 0-byte password stays empty, and the message is not written back.
  form.ok();
  EXPECT_EQ(name, "other");
  EXPECT_EQ(login, "som");
  EXPECT_EQ(password, "");
  EXPECT_EQ(message, "Pleas");
}

}  // namespace
