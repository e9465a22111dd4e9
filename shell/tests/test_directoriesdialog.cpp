// The directories and files dialog: every check with its string and focus,
// what it accepts, the restart note and the new stars list.
#include <gtest/gtest.h>

#include "documents/startupcheck.h"
#include "shell/tests/settingsworld.h"

namespace {

using shell::DlgOptRepertoires;

class DirectoriesDialog : public SettingsWorld {
 protected:
  void SetUp() override {
    SettingsWorld::SetUp();
    std::ofstream(root / "editor.txt") << "not a program";
    std::filesystem::create_directory(root / "folder");
  }
  // Sets the edits, presses OK; true when the dialog closed. `focus`
  // receives the control focused after a refusal.
  bool ok(const std::map<int, std::string>& edits, int* focus = nullptr) {
    bool closed = false;
    run<DlgOptRepertoires>(10611, [&](DlgOptRepertoires& d) {
      for (const auto& [id, text] : edits) setText(d, id, QString::fromStdString(text));
      click(d, 1);
      closed = d.result() == QDialog::Accepted;
      if (focus && d.focusWidget()) *focus = d.focusWidget()->objectName().toInt();
    });
    return closed;
  }
  std::string file(const char* name, size_t size) {
    const std::filesystem::path p = root / name;
    writeBytes(p, std::vector<uint8_t>(size, 0));
    return p.string();
  }
};

// Each refusal says the Part's message and, below it, the field's name and
// what it takes.
TEST_F(DirectoriesDialog, RefusesWithItsStringAndFocus) {
  const std::string missing = (root / "missing").string();
  const std::string longPath = "/" + std::string(299, 'p');  // 300 bytes
  const std::string wrong = "Not a correct value for this field\n";
  const std::string folder = " an existing folder, at most 259 characters.";
  const std::string name = " a name in Western European letters (Windows-1252), at most 59 characters.";
  const std::string saveFile =
      "Horoscope save file: a file (new or existing, not a folder) in an existing folder, at most 259 characters.";
  const std::string stars =
      "Stars file: nothing, or an existing stars file (its size a multiple of 736 bytes), at most 259 characters.";
  struct Refused {
    int edit;
    std::string text;
    std::string message;
  };
  const std::vector<Refused> cases = {
      {1811, missing, wrong + "Horoscope files directory:" + folder},
      {1804, (root / "editor.txt").string(), wrong + "Interpretation script file:" + folder},
      {1802, missing, "Not a valid path.\nCountries directory:" + folder},
      {1812, (root / "folder").string(),
       wrong + "Ini file for database access: an existing file, at most 259 characters."},
      {1825, (root / "missing/save.txt").string(), wrong + saveFile},
      {1825, "save.txt", wrong + saveFile},
      {1825, (root / "folder").string(), wrong + saveFile},
      {1825, (root / "folder").string() + "/", wrong + saveFile},
      {1810, file("737.skvt", 737), wrong + stars},
      {1810, missing, wrong + stars},
      {1808, (root / "editor.txt").string(),
       wrong + "Text editor: nothing, or an existing program file that may be run, at most 259 characters."},
      {1814, longPath, wrong + "TCL DLL path: a path, at most 259 characters."},
      {1811, (root / "folder").string() + "/" + std::string(260, 'x'), wrong + "Horoscope files directory:" + folder},
      {1801, std::string(60, 'c'), wrong + "Default country:" + name},
      {1813, std::string(60, 's'), wrong + "Default State:" + name},
      {1801, "\u65E5\u672C", wrong + "Default country:" + name},  // not Windows-1252
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << " " << c.text.substr(0, 80));
    const std::vector<uint8_t> before = recordBytes(options());
    const std::vector<uint8_t> file = readBytes(optionsFile());
    messages.clear();
    int focus = 0;
    EXPECT_FALSE(ok({{c.edit, c.text}}, &focus));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, c.message);
    EXPECT_EQ(messages.messages()[0].caption, "Error");
    EXPECT_EQ(focus, c.edit);
    EXPECT_EQ(recordBytes(options()), before);
    EXPECT_EQ(readBytes(optionsFile()), file);
  }
}

TEST_F(DirectoriesDialog, AcceptsAndStores) {
  const std::string newBackup = (root / "folder/new-save.txt").string();
  struct Accepted {
    int edit;
    std::string text;
    std::string stored;
    char* (*field)(Options&);
  };
  const std::vector<Accepted> cases = {
      {1810, file("none.skvt", 0), "", [](Options& o) { return o.starsFile; }},
      {1810, file("two.skvt", 1472), "", [](Options& o) { return o.starsFile; }},
      {1810, "", "", [](Options& o) { return o.starsFile; }},
      {1808, "", "", [](Options& o) { return o.textEditor; }},
      {1808, " /usr/bin/true ", "/usr/bin/true", [](Options& o) { return o.textEditor; }},
      {1825, newBackup, "", [](Options& o) { return o.backupFile; }},
      {1801, std::string(59, 'c'), "", [](Options& o) { return o.defaultCountry; }},
      {1813, "Kerala", "", [](Options& o) { return o.defaultState; }},
      {1815, std::string(259, 'k'), "", [](Options& o) { return o.tkLibraryPath; }},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << " " << c.text.substr(0, 80));
    messages.clear();
    EXPECT_TRUE(ok({{c.edit, c.text}}));
    const std::string expected = c.stored.empty() ? c.text : c.stored;
    EXPECT_EQ(c.field(options()), expected);
    Options again = stored();
    EXPECT_EQ(c.field(again), expected);
    EXPECT_TRUE(messages.messages().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(newBackup));
}

// Every value the dialog takes passes the check at the next start, without
// a box: one rule for both. The settings the start does not check are taken
// too, and the start says nothing of them.
TEST_F(DirectoriesDialog, WhatItTakesPassesTheCheckAtStart) {
  const std::string folder = (root / "folder").string();
  const std::string missing = (root / "missing").string();
  const std::string ini = file("access.ini", 10);
  const std::string stars = file("two.skvt", 1472);
  // Every checked path in place: the check at start passes, no box.
  ASSERT_TRUE(ok({{1811, folder}, {1804, folder}, {1810, stars}, {1802, folder}, {1812, ini}}));
  messages.clear();
  ASSERT_TRUE(checkConfiguration(nullptr, &app->holders.options));
  ASSERT_TRUE(messages.messages().empty()) << messages.messages()[0].text;
  const struct {
    int edit;
    std::string value, inPlace;  // the value tried, and the one put back after
    bool taken;
  } cases[] = {
      {1811, folder, folder, true},   {1811, ini, folder, false},    {1811, missing, folder, false},
      {1811, "", folder, false},      {1804, folder, folder, true},  {1804, "", folder, false},
      {1804, ini, folder, false},     {1810, "", stars, true},       {1810, file("none.skvt", 0), stars, true},
      {1810, stars, stars, true},     {1810, file("cut.skvt", 737), stars, false},
      {1810, folder, stars, false},   {1810, missing, stars, false}, {1802, folder, folder, true},
      {1802, missing, folder, false}, {1802, "", folder, false},     {1812, ini, ini, true},
      {1812, "", ini, false},         {1812, folder, ini, false},    {1812, missing, ini, false},
      {1808, "", "", true},           {1825, folder + "/save.txt", folder + "/save.txt", true},
      {1814, "", "", true},           {1801, "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << " \"" << c.value << "\"");
    messages.clear();
    EXPECT_EQ(ok({{c.edit, c.value}}), c.taken);
    if (!c.taken) continue;
    messages.clear();
    EXPECT_TRUE(checkConfiguration(nullptr, &app->holders.options));
    for (const auto& m : messages.messages()) ADD_FAILURE() << m.caption << "\n" << m.text;
    ASSERT_TRUE(ok({{c.edit, c.inPlace}}));
  }
}

// Only a typed Tcl path gives the restart note; a new stars file gives a new
// list at once and the pictures' refresh.
TEST_F(DirectoriesDialog, RestartNoteAndStars) {
  EXPECT_TRUE(ok({{1815, "/opt/tk/libtk8.6.so"}}));
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_TRUE(takeRefreshes().empty());

  EXPECT_TRUE(ok({{1814, "/opt/tcl/libtcl8.6.so"}}));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "You must restart Korvanta if you want to use the new tcl dll.");
  EXPECT_EQ(messages.messages()[0].caption, "Korvanta");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::information);

  const mylist_star* old = app->holders.stars.get();
  EXPECT_TRUE(ok({{1810, file("two.skvt", 1472)}}));
  ASSERT_NE(app->holders.stars.get(), nullptr);
  EXPECT_NE(app->holders.stars.get(), old);
  EXPECT_EQ(app->holders.stars->getCount(), 2u);
  EXPECT_EQ(takeRefreshes(), (Refreshes{{8, 4}}));
}

// The "..." buttons: their titles and filters; a chosen path replaces the
// edit's text and counts as a change.
TEST_F(DirectoriesDialog, PickersFillTheEdits) {
  const std::string tcl = file("libtcl.so", 10);
  fileDialogs.queueChosen({tcl});
  picker.queueChoice({true, (root / "folder").string()});
  fileDialogs.queueChosen({(root / "folder/backup.txt").string()});
  run<DlgOptRepertoires>(10611, [&](DlgOptRepertoires& d) {
    click(d, 1823);
    EXPECT_EQ(textOf(d, 1814).toStdString(), tcl);
    EXPECT_TRUE(focused(d, 1814));
    click(d, 1821);
    EXPECT_EQ(textOf(d, 1811).toStdString(), (root / "folder").string());
    click(d, 1824);
    click(d, 1817);  // cancelled: the text stays
    click(d, 1);
  });
  ASSERT_EQ(fileDialogs.requests().size(), 3u);
  EXPECT_EQ(fileDialogs.requests()[0].filter, "(Shared library *.so*)|*.so*|");
  EXPECT_EQ(fileDialogs.requests()[0].title, "TCL DLL");
  EXPECT_EQ(fileDialogs.requests()[1].flags, filedialogs::kPathMustExist | filedialogs::kHideReadOnly);
  EXPECT_EQ(fileDialogs.requests()[2].filter, "(All files *)|*|");
  EXPECT_EQ(picker.requests()[0].title, "Horoscopes home directory");
  EXPECT_STREQ(options().tclLibraryPath, tcl.c_str());
  EXPECT_STREQ(options().backupFile, (root / "folder/backup.txt").c_str());
  ASSERT_EQ(messages.messages().size(), 1u);  // the Tcl note
}

// Every "..." starts in the folder of its edit's path when that exists; else
// a file dialog starts in the horoscope folder and a folder picker in the
// user's data folder, never in the folder the program was started from.
TEST_F(DirectoriesDialog, PickersStartInTheFieldsFolder) {
  const std::filesystem::path charts = root / "charts";
  const std::filesystem::path userData = root / "userdata" / "korvanta";
  std::filesystem::create_directories(charts);
  std::filesystem::create_directories(userData);
  copyBounded(options().horoscopeDirectory, charts.c_str(), sizeof options().horoscopeDirectory);
  const std::string folder = (root / "folder").string();
  const struct {
    int edit, button;
    std::string value, start;
    bool picker;
  } cases[] = {
      {1814, 1823, folder + "/libtcl.so", folder, false},  // need not exist: its folder does
      {1814, 1823, "", charts.string(), false},
      {1814, 1823, "libtcl.so", charts.string(), false},  // relative
      {1825, 1824, folder + "/backup.txt", folder, false},
      {1825, 1824, (root / "gone/backup.txt").string(), charts.string(), false},
      {1811, 1821, folder, folder, true},
      {1811, 1821, "", userData.string(), true},
      {1802, 1818, (root / "gone").string(), root.string(), true},  // the folder that would hold it
      {1804, 1820, "", userData.string(), true},
  };
  run<DlgOptRepertoires>(10611, [&](DlgOptRepertoires& d) {
    for (const auto& c : cases) {
      setText(d, c.edit, QString::fromStdString(c.value));
      click(d, c.button);  // cancelled
    }
    click(d, 2);
  });
  size_t files = 0, folders = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + " " + c.value);
    if (c.picker) {
      ASSERT_LT(folders, picker.requests().size());
      EXPECT_EQ(picker.requests()[folders++].start, c.start);
    } else {
      ASSERT_LT(files, fileDialogs.requests().size());
      EXPECT_EQ(fileDialogs.requests()[files++].initialDirectory, c.start);
    }
  }
}

}  // namespace
