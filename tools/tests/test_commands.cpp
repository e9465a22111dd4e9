#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/unreadfifo.h"
#include "platform/filedialogs.h"
#include "platform/folderpicker.h"
#include "platform/help.h"
#include "platform/programdir.h"
#include "platform/strings.h"
#include "tools/commands.h"
#include "tools/tests/toolsfixture.h"
#include "tools/textforms.h"

namespace {

// Why a source of that length is no file of records of that size.
std::string lengthFault(int length, int recordSize) {
  return "its length, " + std::to_string(length) + " bytes, is not a whole number of " + std::to_string(recordSize) +
         "-byte records";
}

class RecordingHost : public ToolsHost {
 public:
  WindowHandle frame() override { return this; }
  void setBusy(bool busy) override { busyCalls.push_back(busy); }
  void runEditor(RecordEditor& editor) override {
    editor.loadPage();
    editorRecords.push_back(editor.count());
  }
  void runCalculator(Calculator c) override { calculators.push_back(c); }
  std::vector<bool> busyCalls;
  std::vector<uint32_t> editorRecords;
  std::vector<Calculator> calculators;
};

}  // namespace

TEST(ToolsMenu, TheTableOfCommands) {
  std::set<int> ids;
  std::vector<std::string> menus;
  for (const ToolsCommand& c : kToolsCommands) {
    ids.insert(c.id);
    if (menus.empty() || menus.back() != c.menu) menus.push_back(c.menu);
    if (c.id == 2127)
      EXPECT_EQ(toolsCommandHint(c.id), nullptr);
    else
      EXPECT_NE(toolsCommandHint(c.id), nullptr) << c.id;
    EXPECT_EQ(c.separatorAfter, c.id == 2116 || c.id == 2129) << c.id;
  }
  EXPECT_EQ(ids.size(), 23u);
  EXPECT_EQ(menus, (std::vector<std::string>{"&Edit", "&Sort", "&Transfer", "&Miscellaneous", "&?"}));
  EXPECT_STREQ(toolsCommandHint(2118), "Import a Korvanta Time Zone file from a text file. ");
  EXPECT_EQ(toolsAboutText(),
            "KorvantaTools US 2.4.4\nPlace data: GeoNames (www.geonames.org), CC BY 4.0, modified; time zones: "
            "IANA tz database (public domain).");
  RecordingHost host;
  EXPECT_FALSE(runToolsCommand(2105, host));
}

class Commands : public ToolsTest {
 protected:
  filedialogs::RecordingFileDialogs dialogs_;
  filedialogs::ScopedFileDialogs scopedDialogs_{dialogs_};
  folderpicker::RecordingFolderPicker picker_;
  folderpicker::ScopedFolderPicker scopedPicker_{picker_};
  RecordingHost host_;
};

TEST_F(Commands, SortAndTransfersThroughTheirDialogs) {
  Ville b, a;
  std::strcpy(b.city, "B");
  std::strcpy(a.city, "A");
  a.timezone = b.timezone = 1;
  a.longitude = b.longitude = 1;
  a.latitude = b.latitude = 2;
  writeWhole(path("lonlat.kvt"), recordsBytes(std::vector<Ville>{b, a}));

  // The same file by two paths ends the command silently.
  dialogs_.queueChosen({path("lonlat.kvt")});
  dialogs_.queueChosen({(dir_ / "." / "lonlat.kvt").string()});
  EXPECT_TRUE(runToolsCommand(2107, host_));
  EXPECT_EQ(readRecords<Ville>(path("lonlat.kvt"))[0].city, std::string("B"));
  EXPECT_TRUE(host_.busyCalls.empty());
  ASSERT_EQ(dialogs_.requests().size(), 2u);
  EXPECT_EQ(dialogs_.requests()[0].title, "Give source file please.");
  EXPECT_EQ(dialogs_.requests()[0].fileName, "lonlat.kvt");
  EXPECT_EQ(dialogs_.requests()[0].filter, "(*.*)|*.*|");
  EXPECT_EQ(dialogs_.requests()[1].title, "Give destination file.");
  EXPECT_EQ(dialogs_.requests()[1].fileName, "lonlat.sort");
  EXPECT_TRUE(dialogs_.requests()[1].flags & filedialogs::kOverwritePrompt);

  dialogs_.clear();
  dialogs_.queueChosen({path("lonlat.kvt")});
  dialogs_.queueChosen({path("lonlat.sort")});
  EXPECT_TRUE(runToolsCommand(2107, host_));
  EXPECT_EQ(readRecords<Ville>(path("lonlat.sort"))[0].city, std::string("A"));
  EXPECT_EQ(host_.busyCalls, (std::vector<bool>{true, false}));
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Total line in output file: 2 ");
  boxes_.clear();

  // Time zone to text: the destination defaults to the source and ".txt".
  writeWhole(path("z12.kvt"), "");
  dialogs_.clear();
  dialogs_.queueChosen({path("z12.kvt")});
  dialogs_.queueChosen({path("z12.kvt.txt")});
  runToolsCommand(2114, host_);
  EXPECT_EQ(dialogs_.requests()[1].fileName, path("z12.kvt") + ".txt");
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Total line in output file: 0 ");
  EXPECT_EQ(boxes_.messages()[0].caption, "Transfer");

  // Cities to text of a 105-byte file: "Bad file type" and no text.
  writeWhole(path("bad.kvt"), std::string(105, 'x'));
  boxes_.clear();
  dialogs_.queueChosen({path("bad.kvt")});
  dialogs_.queueChosen({path("bad.txt")});
  runToolsCommand(2113, host_);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Bad file type\n" + path("bad.kvt") + "\n" + lengthFault(105, 104));
  EXPECT_EQ(boxes_.messages()[0].caption, "Error");
  EXPECT_FALSE(std::filesystem::exists(path("bad.txt")));

  // Text to cities: the count even when it is 0.
  writeWhole(path("in.txt"), "A@@1h@2d@1@\r\nB@@1h@2d@1@\r\n");
  boxes_.clear();
  dialogs_.queueChosen({path("in.txt")});
  dialogs_.queueChosen({path("out.kvt")});
  runToolsCommand(2117, host_);
  EXPECT_EQ(boxes_.messages().at(0).text, "Total line in output file: 2 ");
}

// Every sort and transfer whose destination cannot be written names it with
// the system's reason, and the destination stays as it was: a folder, a
// device and a file read-only for everyone, root included (refused before
// anything is written), and a file that cannot grow.
TEST_F(Commands, AnUnwritableDestinationIsNamedWithItsReasonAndKeptAsItWas) {
  const std::string cityLines = "A@@1h@2d@1@\r\nB@@1h@2d@1@\r\nC@@1h@2d@1@\r\n";
  const std::string zoneLines =
      "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@winter\r\n"
      "2000-03-26 02:00:00.00 GD@2000-10-29 03:00:00.00 GD@-02h00'000\"@summer\r\n";
  const std::string starLine =
      "1@2000-01-01 12:00:00.00 GD@One@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ 00h00'00.00000\"@   "
      "0d00'00.00000\"@first\r\n";
  writeWhole(path("cities.txt"), cityLines);
  writeWhole(path("zones.txt"), zoneLines);
  writeWhole(path("stars.txt"), starLine + starLine);
  ASSERT_EQ(textToCities(path("cities.txt").c_str(), path("cities.kvt").c_str()), 3);
  ASSERT_EQ(textToTimeZone(path("zones.txt").c_str(), path("zones.kvt").c_str()), 2);
  ASSERT_EQ(textToStars(path("stars.txt").c_str(), path("stars.kvt").c_str()), 2);
  RepertoirePaysEtat chile, peru;
  std::strcpy(chile.name, "Chile, a country name long enough to fill a line");
  std::strcpy(chile.directory, "Chile");
  std::strcpy(peru.name, "Peru, a country name long enough to fill a line");
  std::strcpy(peru.directory, "Peru");
  writeWhole(path("dirs.kvt"), recordsBytes(std::vector<RepertoirePaysEtat>{peru, chile}));
  const struct {
    int command;
    const char* source;
  } commands[] = {{2107, "cities.kvt"}, {2108, "dirs.kvt"}, {2109, "zones.kvt"},  {2110, "stars.kvt"},
                  {2113, "cities.kvt"}, {2114, "zones.kvt"}, {2115, "dirs.kvt"},  {2116, "stars.kvt"},
                  {2117, "cities.txt"}, {2118, "zones.txt"}, {2119, "stars.txt"}};
  makeFolder("folder");
  ASSERT_EQ(symlink("/dev/null", path("device").c_str()), 0);
  writeWhole(path("locked"), "old");
  ASSERT_EQ(chmod(path("locked").c_str(), 0444), 0);
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    for (const char* destination : {"folder", "device", "locked", "full"}) {
      SCOPED_TRACE(destination);
      writeWhole(path("full"), "old");
      boxes_.clear();
      dialogs_.clear();
      dialogs_.queueChosen({path(c.source)});
      dialogs_.queueChosen({path(destination)});
      {
        ScopedFileSizeLimit limit(std::string(destination) == "full" ? 60 : RLIM_INFINITY);
        EXPECT_TRUE(runToolsCommand(c.command, host_));
      }
      const char* reason = std::string(destination) == "folder"   ? "Is a directory"
                           : std::string(destination) == "device" ? "not a regular file"
                           : std::string(destination) == "locked" ? "Permission denied"
                                                                  : "File too large";
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text,
                "Cannot open file for writing, giving up\n" + path(destination) + "\n" + reason);
      EXPECT_EQ(boxes_.messages()[0].caption, "Cannot open file for writing, giving up");
      EXPECT_TRUE(std::filesystem::is_directory(path("folder")));
      EXPECT_TRUE(std::filesystem::is_empty(path("folder")));
      EXPECT_TRUE(std::filesystem::is_symlink(path("device")));
      EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
      EXPECT_EQ(readWhole(path("full")), "old");
      EXPECT_EQ(readWhole(path("locked")), "old");
      for (const auto& e : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
    }
  }

  // A link to a regular file: the file it names takes the output, the link stays.
  writeWhole(path("target.sort"), "old");
  ASSERT_EQ(symlink(path("target.sort").c_str(), path("link.sort").c_str()), 0);
  boxes_.clear();
  dialogs_.queueChosen({path("cities.kvt")});
  dialogs_.queueChosen({path("link.sort")});
  runToolsCommand(2107, host_);
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.sort")));
  EXPECT_EQ(readRecords<Ville>(path("target.sort")).size(), 3u);
  // A sort that succeeds says how many records it wrote.
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Total line in output file: 3 ");
  EXPECT_EQ(boxes_.messages()[0].caption, "Sort");
}

// An ordinary user's sort or transfer, in a folder of its own, replaces
// neither its own read-only file nor another user's file: the box names it
// with the reason, and the file keeps its bytes and its owner.
TEST_F(Commands, AnOrdinaryUsersJobLeavesFilesItMayNotWriteAsTheyWere) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  writeWhole(path("cities.txt"), "A@@1h@2d@1@\r\nB@@1h@2d@1@\r\n");
  ASSERT_EQ(textToCities(path("cities.txt").c_str(), path("cities.kvt").c_str()), 2);
  const struct Case {
    const char* destination;
    uid_t owner;
    mode_t mode;
  } cases[] = {{"roots.sort", 0, 0644}, {"locked.sort", kNobody, 0444}};
  for (const Case& c : cases) {
    writeWhole(path(c.destination), "old");
    ASSERT_EQ(chown(path(c.destination).c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(path(c.destination).c_str(), c.mode), 0);
  }
  const std::string failed = asNobody([&] {
    std::string out;
    for (const Case& c : cases) {
      for (const auto& [command, source] : {std::pair{2107, "cities.kvt"}, std::pair{2117, "cities.txt"}}) {
        boxes_.clear();
        dialogs_.clear();
        dialogs_.queueChosen({path(source)});
        dialogs_.queueChosen({path(c.destination)});
        runToolsCommand(command, host_);
        const std::string expected =
            "Cannot open file for writing, giving up\n" + path(c.destination) + "\nPermission denied";
        if (boxes_.messages().size() != 1 || boxes_.messages()[0].text != expected)
          out += std::to_string(command) + " " + c.destination + ": " +
                 (boxes_.messages().empty() ? std::string("no box") : boxes_.messages().back().text) + "\n";
      }
    }
    return out;
  });
  EXPECT_EQ(failed, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    struct stat st {};
    ASSERT_EQ(stat(path(c.destination).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(readWhole(path(c.destination)), "old");
  }
}

// An ordinary user's sort into its own file of a group the user is not in
// (what an administrator's chown leaves) writes it: the file stays the
// user's, with its mode, and takes the user's group. A link to nothing is
// written at the path it names.
TEST_F(Commands, AnOrdinaryUsersSortWritesItsOwnFileOfTheRootGroup) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  writeWhole(path("cities.txt"), "A@@1h@2d@1@\r\nB@@1h@2d@1@\r\n");
  ASSERT_EQ(textToCities(path("cities.txt").c_str(), path("cities.kvt").c_str()), 2);
  writeWhole(path("mine.sort"), "old");
  ASSERT_EQ(chown(path("mine.sort").c_str(), kNobody, 0), 0);
  ASSERT_EQ(chmod(path("mine.sort").c_str(), 0664), 0);
  ASSERT_EQ(symlink("later.sort", path("dangling.sort").c_str()), 0);
  ASSERT_EQ(lchown(path("dangling.sort").c_str(), kNobody, kNobody), 0);
  const std::string failed = asNobody([&] {
    std::string out;
    for (const char* destination : {"mine.sort", "dangling.sort"}) {
      boxes_.clear();
      dialogs_.clear();
      dialogs_.queueChosen({path("cities.kvt")});
      dialogs_.queueChosen({path(destination)});
      runToolsCommand(2107, host_);
      if (boxes_.messages().size() != 1 || boxes_.messages()[0].caption != "Sort")
        out += std::string(destination) + ": " +
               (boxes_.messages().empty() ? std::string("no box") : boxes_.messages().back().text) + "\n";
    }
    return out;
  });
  EXPECT_EQ(failed, "");
  struct stat st {};
  ASSERT_EQ(stat(path("mine.sort").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(readRecords<Ville>(path("mine.sort")).size(), 2u);
  EXPECT_TRUE(std::filesystem::is_symlink(path("dangling.sort")));
  EXPECT_EQ(readRecords<Ville>(path("later.sort")).size(), 2u);
}

// A job that stops at a line it cannot read or at a source that is no file
// of its kind writes nothing: an existing destination keeps every byte, the
// box says why, and no count is shown.
TEST_F(Commands, AJobThatStopsKeepsItsDestinationAndSaysWhy) {
  const std::string city = "Lyon@@00h19'20.00\" E@ 45d45'00.00\" N@1@\r\n";
  const std::string zone = "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'000\"@winter\r\n";
  const std::string star =
      "1@2000-01-01 12:00:00.00 GD@One@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ 00h00'00.00000\"@   "
      "0d00'00.00000\"@first\r\n";
  makeFolder("folder.txt");
  const struct {
    int command;
    const char* source;
    std::string bytes;  // of the source
    const char* caption;
    std::string text;  // of the one box; "Line N: " for the start of a refused line's box
  } cases[] = {
      {2117, "bad-line.txt", city + city + "Bad@@1h@north@1@\r\n" + city, "Line not valid:", "Line 3: "},
      {2118, "bad-line.txt", zone + "1999-10-31 03:00:00.00 GD@x@-01h00'000\"@\r\n", "Line not valid:", "Line 2: "},
      {2119, "bad-line.txt", star + "2@x@Two@@@@@@@\r\n", "Line not valid:", "Line 2: "},
      {2117, "folder.txt", "", "Error", "Bad file type\n" + path("folder.txt") + "\nIs a directory"},
      {2107, "damaged.kvt", std::string(105, 'x'), "Error", "Bad file type\n" + path("damaged.kvt") + "\n" + lengthFault(105, 104)},
      {2108, "damaged.kvt", std::string(380, 'x'), "Error", "Bad file type\n" + path("damaged.kvt") + "\n" + lengthFault(380, 381)},
      {2109, "damaged.kvt", std::string(199, 'x'), "Error", "Bad file type\n" + path("damaged.kvt") + "\n" + lengthFault(199, 200)},
      {2110, "damaged.kvt", std::string(737, 'x'), "Error", "Bad file type\n" + path("damaged.kvt") + "\n" + lengthFault(737, 736)},
      {2113, "damaged.kvt", std::string(105, 'x'), "Error", "Bad file type\n" + path("damaged.kvt") + "\n" + lengthFault(105, 104)},
      {2116, "damaged.kvt", std::string(735, 'x'), "Error", "Bad file type\n" + path("damaged.kvt") + "\n" + lengthFault(735, 736)},
  };
  const std::string existing = std::string(208, '\x01') + "an existing destination";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.source);
    if (!c.bytes.empty()) writeWhole(path(c.source), c.bytes);
    writeWhole(path("destination"), existing);
    boxes_.clear();
    dialogs_.clear();
    dialogs_.queueChosen({path(c.source)});
    dialogs_.queueChosen({path("destination")});
    EXPECT_TRUE(runToolsCommand(c.command, host_));
    EXPECT_EQ(readWhole(path("destination")), existing);
    ASSERT_EQ(boxes_.messages().size(), 1u) << boxes_.messages().back().text;
    EXPECT_EQ(boxes_.messages()[0].caption, c.caption);
    if (c.text.rfind("Line ", 0) == 0)
      EXPECT_EQ(boxes_.messages()[0].text.rfind(c.text, 0), 0u) << boxes_.messages()[0].text;
    else
      EXPECT_EQ(boxes_.messages()[0].text, c.text);
  }
}

// A job that leaves out records of its source, damaged ones or ones that no
// text line could carry, says how many and which in its closing box (record
// numbers from 0, as the editor counts); cities and time zones beep for each.
// The regeneration logs each one with its file.
TEST_F(Commands, AJobThatLeavesRecordsOutSaysWhich) {
  std::vector<Ville> cities(5);
  const char* names[] = {"Paris", "Damaged", "Lyon", "At@sign", "Nice"};
  for (size_t i = 0; i < cities.size(); ++i) {
    std::strcpy(cities[i].city, names[i]);
    cities[i].longitude = 0.5L;
    cities[i].latitude = 45;
    cities[i].timezone = 1;
  }
  cities[1].latitude = 95;  // beyond the pole: damaged
  writeWhole(path("cities.kvt"), recordsBytes(cities));
  std::vector<Ville> manyDamaged(12, cities[1]);
  manyDamaged.push_back(cities[0]);
  writeWhole(path("many.kvt"), recordsBytes(manyDamaged));

  RegimeHoraire winter, damagedZone, summer;
  ASSERT_TRUE(regimeHoraireFromTextLine(&winter, "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h@w\r\n"));
  ASSERT_TRUE(regimeHoraireFromTextLine(&summer, "2000-03-26 02:00:00.00 GD@2000-10-29 03:00:00.00 GD@-02h@s\r\n"));
  damagedZone = summer;
  damagedZone.correction = 99;
  writeWhole(path("zones.kvt"), recordsBytes(std::vector<RegimeHoraire>{winter, damagedZone, summer}));

  star good, damagedStar;
  ASSERT_TRUE(starFromTextLine(&good, "1@2000-01-01 12:00:00.00 GD@One@1.00@A0@ 01h00'00.00\"@   1d00'00.00\"@ "
                                      "00h00'00.00000\"@   0d00'00.00000\"@first\r\n"));
  damagedStar = good;
  ASSERT_TRUE(damagedStar.declination.setDegrees(95));
  writeWhole(path("stars.kvt"), recordsBytes(std::vector<star>{damagedStar, good}));

  // A directory record of zeros names no country: damaged, as a city beyond the pole.
  std::vector<RepertoirePaysEtat> directories(5);
  const char* countries[] = {"France", "Spain", "Italy", "", "Chile"};
  for (size_t i = 0; i < directories.size(); ++i) {
    std::strcpy(directories[i].name, countries[i]);
    std::strcpy(directories[i].directory, countries[i]);
  }
  writeWhole(path("dircountries.kvt"), recordsBytes(directories));

  const struct {
    int command;
    const char* source;
    const char* text;
    int beeps;
  } cases[] = {
      {2113, "cities.kvt", "Total line in output file: 3 \nRecords left out: 2 (records 1, 3)", 2},
      {2107, "cities.kvt", "Total line in output file: 4 \nRecords left out: 1 (record 1)", 0},
      {2107, "many.kvt", "Total line in output file: 1 \nRecords left out: 12 (records 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, ...)",
       0},
      {2114, "zones.kvt", "Total line in output file: 2 \nRecords left out: 1 (record 1)", 1},
      {2109, "zones.kvt", "Total line in output file: 2 \nRecords left out: 1 (record 1)", 0},
      {2116, "stars.kvt", "Total line in output file: 1 \nRecords left out: 1 (record 0)", 0},
      {2110, "stars.kvt", "Total line in output file: 1 \nRecords left out: 1 (record 0)", 0},
      {2115, "dircountries.kvt", "Total line in output file: 4 \nRecords left out: 1 (record 3)", 0},
      {2108, "dircountries.kvt", "Total line in output file: 4 \nRecords left out: 1 (record 3)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.source);
    boxes_.clear();
    dialogs_.clear();
    gToolsBeeps = 0;
    dialogs_.queueChosen({path(c.source)});
    dialogs_.queueChosen({path("out")});
    runToolsCommand(c.command, host_);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, c.text);
    EXPECT_EQ(boxes_.messages()[0].icon, msgbox::Icon::warning);
    EXPECT_EQ(gToolsBeeps, c.beeps);
  }
  // The last sort wrote the directories without the record it left out.
  EXPECT_EQ(readWhole(path("out")).size(), 4u * RecordCodec<RepertoirePaysEtat>::kStoredSize);

  makeFolder("countries/France");
  writeWhole(path("countries/France/lonlat.kvt"), recordsBytes(cities));
  boxes_.clear();
  boxes_.queueAnswer(msgbox::Answer::yes);
  dialogs_.clear();
  dialogs_.queueChosen({path("regenerate.log")});
  picker_.queueChoice({true, path("countries")});
  runToolsCommand(2126, host_);
  const std::string kvt = path("countries/France/lonlat.kvt");
  EXPECT_EQ(readWhole(path("regenerate.log")),
            "*** Record 1 of " + kvt + " left out\n*** Record 3 of " + kvt + " left out\n");
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_EQ(boxes_.messages()[1].text,
            "Regeneration finished. Please check the log file for errors\nRecords left out: 2, named in the log\n" + kvt +
                " record 1\n" + kvt + " record 3");
  EXPECT_EQ(boxes_.messages()[1].caption, "End of Job");
}

// Edit on a file that cannot be opened for writing opens no editor and says
// so, with the path and the reason; a FIFO no program reads is refused at
// once.
TEST_F(Commands, EditOnAFileThatCannotBeOpenedForWritingSaysWhy) {
  makeFolder("folder.kvt");
  writeWhole(path("locked.kvt"), "");
  chmod(path("locked.kvt").c_str(), 0444);
  UnreadFifo fifo(path("fifo.kvt"));
  struct Case {
    const char* file;
    const char* reason;
  };
  // A file marked read-only is refused, to a privileged user too.
  const std::vector<Case> cases = {{"folder.kvt", "Is a directory"},
                                   {"no/such/new.kvt", "No such file or directory"},
                                   {"locked.kvt", "Permission denied"},
                                   {"fifo.kvt", "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    boxes_.clear();
    dialogs_.clear();
    dialogs_.queueChosen({path(c.file)});
    boxes_.queueAnswer(msgbox::Answer::yes);  // create it, when asked
    EXPECT_TRUE(runToolsCommand(2104, host_));
    EXPECT_TRUE(host_.editorRecords.empty());
    ASSERT_FALSE(boxes_.messages().empty());
    EXPECT_EQ(boxes_.messages().back().text,
              "Cannot open file for writing, giving up\n" + path(c.file) + "\n" + c.reason);
    EXPECT_EQ(boxes_.messages().back().caption, "Cannot open file for writing, giving up");
    EXPECT_EQ(boxes_.messages().back().icon, msgbox::Icon::error);
  }
  EXPECT_FALSE(fifo.writerWaited());
}

TEST_F(Commands, EditorCheckAndTreeJobs) {
  writeWhole(path("bad.kvt"), std::string(105, 'x'));
  dialogs_.queueChosen({path("bad.kvt")});
  runToolsCommand(2101, host_);
  EXPECT_TRUE(host_.editorRecords.empty());
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Bad file type");
  // A name that is no file becomes a new empty file only when the user says so:
  // the question's default is No, so Enter on it creates nothing.
  boxes_.clear();
  dialogs_.queueChosen({path("new.kvt")});
  runToolsCommand(2104, host_);
  EXPECT_TRUE(host_.editorRecords.empty());
  EXPECT_FALSE(std::filesystem::exists(path("new.kvt")));
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text,
            path("new.kvt") + "\nThis file does not exist. Do you want to create a new empty file?");
  EXPECT_EQ(boxes_.messages()[0].caption, "Confirmation ");
  EXPECT_EQ(boxes_.messages()[0].buttons, msgbox::Buttons::yesNo);
  EXPECT_EQ(boxes_.messages()[0].defaultButton, msgbox::Answer::no);
  boxes_.queueAnswer(msgbox::Answer::yes);
  dialogs_.queueChosen({path("new.kvt")});
  runToolsCommand(2104, host_);
  EXPECT_EQ(host_.editorRecords, (std::vector<uint32_t>{0}));
  EXPECT_TRUE(std::filesystem::exists(path("new.kvt")));

  // Check: an empty zone file passes with 0 records.
  writeWhole(path("z1.kvt"), "");
  boxes_.clear();
  dialogs_.queueChosen({path("z1.kvt")});
  runToolsCommand(2122, host_);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "File seems Ok. 0 records were checked");
  EXPECT_EQ(boxes_.messages()[0].caption, "OK");
  // A file that is no file of periods: its path and the reason.
  writeWhole(path("z2.kvt"), std::string(205, 'x'));
  ASSERT_EQ(mkfifo(path("z3.kvt").c_str(), 0600), 0);
  const struct {
    const char* name;
    const char* reason;
  } unchecked[] = {{"z2.kvt", "its length, 205 bytes, is not a whole number of 200-byte records"},
                   {"z3.kvt", "not a regular file"}};
  for (const auto& c : unchecked) {
    boxes_.clear();
    dialogs_.queueChosen({path(c.name)});
    runToolsCommand(2122, host_);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, path(c.name) + "\n" + c.reason);
    EXPECT_EQ(boxes_.messages()[0].caption, "Error processing file");
  }
  // A file that passes but that the lookup and the tree jobs pass over as
  // zone file: the closing box says so and why.
  const struct {
    const char* name;
    const char* note;  // empty: none
  } named[] = {{"Z1.kvt", "zone 1's file is z1.kvt"}, {"z01.kvt", "no zone number in its name (z0 to z32767)"},
               {"z0.kvt", ""}};
  for (const auto& c : named) {
    writeWhole(path(c.name), "");
    boxes_.clear();
    dialogs_.queueChosen({path(c.name)});
    runToolsCommand(2122, host_);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    const std::string note = *c.note ? std::string("\nThe place lookup, Regenerate and Rebuild pass this file over: ") + c.note
                                     : std::string();
    EXPECT_EQ(boxes_.messages()[0].text, "File seems Ok. 0 records were checked" + note) << c.name;
  }

  // The tree jobs: No to the backup question ends them; then log, folder, job.
  boxes_.clear();
  boxes_.queueAnswer(msgbox::Answer::no);
  runToolsCommand(2125, host_);
  EXPECT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].caption, "DO A BACKUP");
  makeFolder("countries/Chile");
  writeWhole(path("countries/Chile/name.txt"), "Chile");
  boxes_.clear();
  boxes_.queueAnswer(msgbox::Answer::yes);
  dialogs_.queueChosen({path("rebuild.log")});
  picker_.queueChoice({true, path("countries")});
  runToolsCommand(2125, host_);
  EXPECT_EQ(picker_.requests().back().title, "Please choose your countries directory");
  EXPECT_EQ(boxes_.messages().back().text, "Rebuild finish. Please check the log file for errors");
  EXPECT_EQ(readRecords<RepertoirePaysEtat>(path("countries/dircountries.kvt")).size(), 1u);

  boxes_.clear();
  boxes_.queueAnswer(msgbox::Answer::yes);
  dialogs_.queueChosen({path("regenerate.log")});
  picker_.queueChoice({true, path("nowhere")});
  runToolsCommand(2126, host_);
  ASSERT_EQ(boxes_.messages().size(), 3u);
  EXPECT_EQ(boxes_.messages()[1].text, "Error during rebuid, please check log file");
  EXPECT_EQ(boxes_.messages()[2].caption, "End of Job");
  EXPECT_EQ(readWhole(path("regenerate.log")), "Cannot open directory " + path("nowhere") + "\n");
}

// The four Edit dialogs start in the folder of the program folder that holds
// their kind of file, with its default name; without that folder, where the
// dialog chooses.
TEST_F(Commands, EditDialogsStartWhereTheirFilesLive) {
  const struct {
    int command;
    const char* folder;
    const char* name;
  } cases[] = {
      {2101, "countries", "lonlat.kvt"},
      {2102, "countries", "z1.kvt"},
      {2103, "countries", "dircountries.kvt"},
      {2104, "stars", "stars2000_min.skvt"},
  };
  struct ProgramFolder {
    explicit ProgramFolder(const std::string& folder) { setProgramDirectory(folder); }
    ~ProgramFolder() { setProgramDirectory(""); }
  } program(path("program"));
  makeFolder("program/countries");
  makeFolder("program/stars");
  for (const auto& c : cases) {
    dialogs_.clear();
    runToolsCommand(c.command, host_);
    ASSERT_EQ(dialogs_.requests().size(), 1u);
    EXPECT_EQ(dialogs_.requests()[0].initialDirectory, path("program") + "/" + c.folder) << c.command;
    EXPECT_EQ(dialogs_.requests()[0].fileName, c.name);
  }
  std::filesystem::remove_all(path("program/stars"));
  dialogs_.clear();
  runToolsCommand(2104, host_);
  EXPECT_EQ(dialogs_.requests().at(0).initialDirectory, "");
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(Commands, CalculatorsHelpAndAbout) {
  for (int id : {2123, 2124, 2127}) runToolsCommand(id, host_);
  EXPECT_EQ(host_.calculators, (std::vector<Calculator>{Calculator::ayanamsaToZeroDate,
                                                        Calculator::zeroDateToAyanamsa, Calculator::changeEquinox}));
  // A program folder without the help book: the binding reports the missing
  // page.
  setProgramDirectory(dir_.string());
  initHtmlHelp();
  runToolsCommand(2129, host_);
  exitHtmlHelp();
  setProgramDirectory("");
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].caption, "GetLastError: korvantatools_us.chm");
  runToolsCommand(2130, host_);
  EXPECT_EQ(boxes_.messages()[1].caption, "KorvantaTools US");
  EXPECT_EQ(boxes_.messages()[1].text, toolsAboutText());
  EXPECT_EQ(boxes_.messages()[1].icon, msgbox::Icon::information);
}
