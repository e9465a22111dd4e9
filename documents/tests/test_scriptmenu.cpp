#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST_F(ScriptMenu, OneBadLineDiscardsTheList) {
  const char* bad[] = {
      "0;a.tcl;A;TCL\n1 ;b.tcl;B;TCL\n",  // a blank before the first ';'
      "0;a.tcl;A;TCL\n\n1;b.tcl;B;TCL\n",  // an empty line
      "0;a.tcl;A;TCL\n   \n",             // a trailing line of blanks
      "0;a.tcl;A\n",                       // three fields
      "0;a.tcl;A;TCLX\n",                  // neither TCL nor TK
      ";a.tcl;A;TCL\n",                    // no position
      "x1;a.tcl;A;TCL\n",
  };
  for (const char* text : bad) {
    EXPECT_EQ(readText(text), nullptr) << text;
    EXPECT_EQ(readWhole(menuPath()), text);  // left for the user to mend
  }
}

// A file of more entries than any menu shows is refused like a bad one;
// comment lines count for nothing.
TEST_F(ScriptMenu, MoreEntriesThanAMenuShowsDiscardTheList) {
  std::string text;
  for (uint32_t i = 0; i < kMaxScriptMenuEntries; ++i)
    text += "# comment\r\n" + std::to_string(i) + ";s.tcl;S;TCL\r\n";
  const ScriptMenuHolder full = readText(text);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->getCount(), kMaxScriptMenuEntries);
  EXPECT_EQ(readText(text + "0;s.tcl;S;TCL\r\n"), nullptr);
}

// A FIFO in place of the file (no program writes to it) is refused at once
// as not a regular file: no list, no default written over it, no wait.
TEST_F(ScriptMenu, AFifoIsRefusedAsNotARegularFile) {
  usePrivateDirectory(root);
  UnwrittenFifo fifo(menuPath());
  ScriptMenuHolder list = std::make_unique<MemTab_script_tcl_tk>();
  std::string reason;
  EXPECT_FALSE(readScriptMenu(&list, menuPath().c_str(), &reason));
  EXPECT_FALSE(fifo.readerWaited());
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_EQ(loadScriptMenu(), nullptr);
  EXPECT_FALSE(fifo.readerWaited());
  EXPECT_TRUE(std::filesystem::is_fifo(menuPath()));
}

}  // namespace
