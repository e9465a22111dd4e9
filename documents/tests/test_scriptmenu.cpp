#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/scriptmenu.h"
#include "data/tests/privatefixture.h"
#include "foundation/mymath.h"
#include "foundation/tests/unwrittenfifo.h"

namespace {

class ScriptMenu : public PrivateWorld {
 protected:
  std::string menuPath() const { return (root / kScriptMenuFileName).string(); }
  // Reads a file holding `text`; null when refused.
  ScriptMenuHolder readText(const std::string& text) {
    writeWhole(menuPath(), text);
    ScriptMenuHolder list = std::make_unique<MemTab_script_tcl_tk>();
    const bool read = readScriptMenu(&list, menuPath().c_str());
    EXPECT_EQ(read, list != nullptr);
    return list;
  }
};

TEST_F(ScriptMenu, MissingFileIsWrittenWithTheDefaults) {
  usePrivateDirectory(root);
  const ScriptMenuHolder list = loadScriptMenu();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(readWhole(menuPath()),
            "#menu position; filename; menu txt; TCL or TK\r\n"
            "0; interpre.tcl;Interpreter an horoscope...; TCL\r\n"
            "1; yogas.tcl;Scan for horoscope yogas...; TCL\r\n"
            "2; rs.tcl;Interpreter a sidereal solar return...; TCL\r\n"
            "3; ;Run a TCL script...; TCL\r\n");
  ASSERT_EQ(list->getCount(), 4u);
  const char* files[] = {"interpre.tcl", "yogas.tcl", "rs.tcl", ""};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list->at(i)->menuPosition, static_cast<int32_t>(i));
    EXPECT_STREQ(list->at(i)->fileName, files[i]);
    EXPECT_EQ(list->at(i)->tcl, 1);
  }
  EXPECT_STREQ(list->at(3)->menuText, "Run a TCL script...");
  // An existing file is never overwritten.
  EXPECT_FALSE(writeDefaultScriptMenu(menuPath().c_str()));
}

TEST_F(ScriptMenu, LinesAreReadInFileOrder) {
  const std::string longName(300, 'n');
  const ScriptMenuHolder list = readText("# a comment; may hold ; anything\n"
                                        "5;myscript.tk;My Tk script;tk\r\n"
                                        "+7;" + longName + ";  Spaced text  ; Tcl ;extra\n"
                                        "99999999999;big.tcl;Big;TCL");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), 3u);
  EXPECT_EQ(list->at(0)->menuPosition, 5);
  EXPECT_STREQ(list->at(0)->fileName, "myscript.tk");
  EXPECT_STREQ(list->at(0)->menuText, "My Tk script");
  EXPECT_EQ(list->at(0)->tcl, 0);
  EXPECT_EQ(list->at(1)->menuPosition, 7);
  EXPECT_EQ(std::string(list->at(1)->fileName), longName.substr(0, 258));
  EXPECT_STREQ(list->at(1)->menuText, "Spaced text");
  EXPECT_EQ(list->at(1)->tcl, 1);
  EXPECT_EQ(list->at(2)->menuPosition, MYINTERROR);
}

// Blank lines are passed over; a bad line is left out, the good lines stay,
// and the file is left as it is.
TEST_F(ScriptMenu, BadLinesAreLeftOutAndBlankLinesPassedOver) {
  const struct {
    const char* text;
    std::vector<int32_t> positions;
    std::string said;  // the report of the lines left out
  } cases[] = {
      {"0;a.tcl;A;TCL\n\n1;b.tcl;B;TCL\n", {0, 1}, ""},
      {"0;a.tcl;A;TCL\n   \n", {0}, ""},
      {"\r\n0;a.tcl;A;TCL\r\n\r\n", {0}, ""},
      {"0;a.tcl;A;TCL\n1 ;b.tcl;B;TCL\n2;c.tcl;C;TCL\n", {0, 2},
       "Line 2 was left out: its menu position \"1 \" is not a whole number written right before the first \";\".\n"},
      {"0;a.tcl;A\n1;b.tcl;B;TK\n", {1}, "Line 1 was left out: it has fewer than four fields separated by \";\".\n"},
      {"# c\n0;a.tcl;A;TCLX\n", {}, "Line 2 was left out: its kind \"TCLX\" is neither TCL nor TK.\n"},
      {";a.tcl;A;TCL\n\nx1;a.tcl;A;TCL\n5;e.tcl;E;tk", {5},
       "2 of 3 lines were left out:\n"
       "line 1: its menu position \"\" is not a whole number written right before the first \";\"\n"
       "line 3: its menu position \"x1\" is not a whole number written right before the first \";\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeWhole(menuPath(), c.text);
    ScriptMenuHolder list;
    RecordFileReport report;
    ASSERT_TRUE(readScriptMenu(&list, menuPath().c_str(), &report));
    ASSERT_NE(list, nullptr);
    std::vector<int32_t> positions;
    for (uint32_t i = 0; i < list->getCount(); ++i) positions.push_back(list->at(i)->menuPosition);
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(leftOutText(report, "line", 0), c.said);
    EXPECT_EQ(readWhole(menuPath()), c.text);  // left for the user to mend
  }
}

// At start-up the lines left out are said in one box; a file without a bad
// line says nothing.
TEST_F(ScriptMenu, LoadingSaysWhichLinesWereLeftOut) {
  usePrivateDirectory(root);
  writeWhole(menuPath(), "0; interpre.tcl;Interpret...; TCL\r\n\r\n1; yogas.tcl;Yogas...; TCK\r\n3; ;Run...; TCL\r\n");
  const ScriptMenuHolder list = loadScriptMenu();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getCount(), 2u);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::warning);
  EXPECT_EQ(messages.messages()[0].text,
            menuPath() + "\nLine 3 was left out: its kind \"TCK\" is neither TCL nor TK.\n"
                         "The other items are in the Interpretation menu.");

  messages.clear();
  writeWhole(menuPath(), "0; interpre.tcl;Interpret...; TCL\r\n\r\n");
  EXPECT_EQ(loadScriptMenu()->getCount(), 1u);
  EXPECT_TRUE(messages.messages().empty());
}

// Lines after the most entries a menu shows are left out; comment lines
// count for nothing.
TEST_F(ScriptMenu, LinesBeyondTheMostEntriesAMenuShowsAreLeftOut) {
  std::string text;
  for (uint32_t i = 0; i < kMaxScriptMenuEntries; ++i)
    text += "# comment\r\n" + std::to_string(i) + ";s.tcl;S;TCL\r\n";
  const ScriptMenuHolder full = readText(text);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->getCount(), kMaxScriptMenuEntries);
  writeWhole(menuPath(), text + "0;s.tcl;S;TCL\r\n");
  ScriptMenuHolder more;
  RecordFileReport report;
  ASSERT_TRUE(readScriptMenu(&more, menuPath().c_str(), &report));
  EXPECT_EQ(more->getCount(), kMaxScriptMenuEntries);
  EXPECT_EQ(leftOutText(report, "line", 0), "Line 2001 was left out: the menu holds 1000 items already.\n");
}

// A FIFO in place of the file (no program writes to it) is refused at once
// as not a regular file: no list, no default written over it, no wait.
TEST_F(ScriptMenu, AFifoIsRefusedAsNotARegularFile) {
  usePrivateDirectory(root);
  UnwrittenFifo fifo(menuPath());
  ScriptMenuHolder list = std::make_unique<MemTab_script_tcl_tk>();
  RecordFileReport report;
  EXPECT_FALSE(readScriptMenu(&list, menuPath().c_str(), &report));
  EXPECT_FALSE(fifo.readerWaited());
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(report.reason, "not a regular file");
  EXPECT_EQ(loadScriptMenu(), nullptr);
  EXPECT_FALSE(fifo.readerWaited());
  EXPECT_TRUE(std::filesystem::is_fifo(menuPath()));
}

}  // namespace
