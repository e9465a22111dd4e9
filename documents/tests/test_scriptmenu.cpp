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

// Each line is read by the one verdict of every reader of lines: the texts
// of a UTF-8 line (as a UTF-8 editor saves "Th\u00e8me") are its letters, those
// of any other line its Windows-1252 bytes, a byte-order mark starting a line
// is passed over; the script file is a path, its bytes as they stand either
// way. A UTF-8 menu text with a letter Windows-1252 lacks leaves its line out.
TEST_F(ScriptMenu, EachLineIsReadByItsOwnVerdictAndTheScriptFileStaysBytes) {
  const struct {
    const char* what;
    std::string line;
    const char* file;  // the entry's bytes; null: the line is left out
    const char* text;  // the menu text, or the reason the line is left out
  } cases[] = {
      {"UTF-8", "4; Cartes \xC3\xA9/th\xC3\xA8me.tcl; Th\xC3\xA8me \xC2\xAB\xC2\xA0x\xC2\xA0\xC2\xBB \xE2\x82\xAC; TCL",
       "Cartes \xC3\xA9/th\xC3\xA8me.tcl", "Th\xE8me \xAB\xA0x\xA0\xBB \x80"},
      {"Windows-1252", "4; th\xE8me.tcl; Th\xE8me \x80; TCL", "th\xE8me.tcl", "Th\xE8me \x80"},
      {"Windows-1252 text beside a UTF-8 file name", "4; Cartes \xC3\xA9/a.tcl; Th\xE8me; TCL",
       "Cartes \xC3\xA9/a.tcl", "Th\xE8me"},
      {"a byte-order mark first", "\xEF\xBB\xBF" "4; a.tcl; Th\xC3\xA8me; TCL", "a.tcl", "Th\xE8me"},
      {"marked by its writer", "4; a.tcl; \xC3\xA9lise; TCL;\xFF", "a.tcl", "\xC3\xA9lise"},
      {"a letter Windows-1252 lacks", "4; a.tcl; \xD0\xA2\xD0\xB5\xD0\xBC\xD0\xB0; TCL", nullptr,
       "Line 2 was left out: in its menu text, the characters U+0422 U+0435 U+043C U+0430 cannot be stored: the "
       "program keeps its texts in Windows-1252 (Western European letters).\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* end : {"\n", "\r\n"}) {
      writeWhole(menuPath(), "0; first.tcl; First; TCL" + std::string(end) + c.line + end);
      ScriptMenuHolder list;
      RecordFileReport report;
      ASSERT_TRUE(readScriptMenu(&list, menuPath().c_str(), &report));
      if (!c.file) {
        EXPECT_EQ(list->getCount(), 1u);
        EXPECT_EQ(leftOutText(report, "line", 0), c.text);
        continue;
      }
      EXPECT_EQ(leftOutText(report, "line", 0), "");
      ASSERT_EQ(list->getCount(), 2u);
      EXPECT_EQ(list->at(1)->menuPosition, 4);
      EXPECT_STREQ(list->at(1)->fileName, c.file);
      EXPECT_STREQ(list->at(1)->menuText, c.text);
      EXPECT_EQ(list->at(1)->tcl, 1);
    }
  }
}

// What the writer writes, the reader reads: every entry's texts and file
// name come back as they were, Windows-1252 letters that would pass for
// UTF-8 ("\xC3\xA9lise") among them.
TEST_F(ScriptMenu, WhatTheWriterWritesTheReaderReads) {
  const struct {
    int32_t position;
    const char* file;
    const char* text;
    uint8_t tcl;
  } entries[] = {
      {0, "interpre.tcl", "Interpreter an horoscope...", 1},
      {1, "", "Run a TCL script...", 1},
      {2, "th\xC3\xA8me.tk", "Th\xE8me", 0},
      {3, "a.tcl", "\xC3\xA9lise", 1},
      {4, "Cartes \xC3\xA9/b.tcl", "\xC3\xA9lise \xE8", 0},
      {-5, "/home/me/c.tcl", "\xAB\xA0x\xA0\xBB \x80 \x92 \x84\x93", 1},
      {90, "d.tcl", "\xEF\xBB\xBFmark", 1},
  };
  std::string text;
  for (const auto& e : entries) {
    script_tcl_tk entry;
    entry.menuPosition = e.position;
    copyBounded(entry.fileName, e.file, sizeof entry.fileName);
    copyBounded(entry.menuText, e.text, sizeof entry.menuText);
    entry.tcl = e.tcl;
    text += scriptMenuLine(entry);
  }
  const ScriptMenuHolder list = readText(text);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), std::size(entries));
  for (uint32_t i = 0; i < list->getCount(); ++i) {
    SCOPED_TRACE(entries[i].text);
    EXPECT_EQ(list->at(i)->menuPosition, entries[i].position);
    EXPECT_STREQ(list->at(i)->fileName, entries[i].file);
    EXPECT_STREQ(list->at(i)->menuText, entries[i].text);
    EXPECT_EQ(list->at(i)->tcl, entries[i].tcl);
  }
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
