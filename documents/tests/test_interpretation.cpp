#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "documents/interpretation.h"
#include "data/tests/privatefixture.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/temporaries.h"
#include "foundation/tests/namingcalls.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/unreadfifo.h"
#include "platform/notice.h"

namespace {

namespace fs = std::filesystem;

const std::string kLongTitle(450, 't');

// Three passages: a quoted identifier with an empty title, an anchor written
// with capitals and blanks, and the last one running to the end of the file;
// a bold tag, a comment and an anchor too long to count are passage text.
const std::string kText =
    "Intro before any anchor.\n"
    "<a name=\"sun_aries\"></a>Sun in Aries <b>bold</b><!-- note -->.\n"
    "<A  NAME = moon >  Moon title  < / a >Moon passage<br>\n"
    "<a name=long>" + kLongTitle + "</a>still the Moon\n"
    "<a name=mars>Mars</a>Mars to the end";

class Interpretation : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    privateDir = root / "private";
    fs::create_directory(privateDir);
    usePrivateDirectory(privateDir);
    texts = root / "program" / "txtinterpretation" / "us";
    fs::create_directories(texts);
    writeWhole(textPath(1), kText);
    writeWhole(textPath(2), "No anchor at all <b>here</b>.");
    noticing = std::make_unique<notice::ScopedNotices>(notices);
  }
  void TearDown() override {
    noticing.reset();
    PrivateWorld::TearDown();
  }
  std::string textPath(int i) const { return (texts / ("inter_us" + std::to_string(i) + ".txt")).string(); }
  std::string indexPath(int i) const { return (privateDir / ("index" + std::to_string(i) + ".kvt")).string(); }

  // Passage n of file id: the text, or "FAILED: " and the message.
  std::string passage(int32_t id, int32_t n, bool title = false, bool identifier = false,
                      bool keepComments = false) {
    char* out = reinterpret_cast<char*>(1);
    char message[300] = "untouched";
    if (!getInterpretationText(id, n, &list, title, identifier, true, keepComments, &out, message,
                               sizeof message)) {
      EXPECT_EQ(out, nullptr);
      return std::string("FAILED: ") + message;
    }
    std::string text = out;
    std::free(out);
    return text;
  }

  fs::path privateDir, texts;
  InterpretationListHolder list;
  notice::RecordingNotices notices;
  std::unique_ptr<notice::ScopedNotices> noticing;
};

TEST_F(Interpretation, DefaultListIsMadeIndexedAndSaved) {
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), 3u);
  EXPECT_STREQ(list->at(0)->path, textPath(1).c_str());
  EXPECT_EQ(list->at(0)->state, 0);
  EXPECT_EQ(list->at(1)->state, 0);
  EXPECT_STREQ(list->at(2)->path, "");
  EXPECT_EQ(list->at(2)->state, kInterpretationNoTextFile);
  EXPECT_EQ(fs::file_size(privateDir / "interlistk244.kvt"), 3u * 304);
  EXPECT_TRUE(messages.messages().empty());
  // The wait notice was shown for each index built, and taken away.
  ASSERT_EQ(notices.entries().size(), 2u);
  EXPECT_EQ(notices.entries()[0].text, "Creation of index for interpretation text file. Please wait...");
  EXPECT_TRUE(notices.entries()[1].hidden);
  // Read again: nothing to rebuild.
  list = loadInterpretationList();
  EXPECT_EQ(notices.entries().size(), 2u);
  EXPECT_EQ(list->at(0)->state, 0);
}

TEST_F(Interpretation, AnchorsMakeTheIndex) {
  list = loadInterpretationList();
  EXPECT_EQ(countInterpretationTexts(1), 3);
  EXPECT_EQ(countInterpretationTexts(2), 0);
  EXPECT_EQ(countInterpretationTexts(9), -1);
  std::FILE* index = std::fopen(indexPath(1).c_str(), "rb");
  ASSERT_NE(index, nullptr);
  uint8_t bytes[408];
  ASSERT_EQ(std::fread(bytes, 1, 408, index), 408u);
  const InterpretationIndexEntry first = decodeRecord<InterpretationIndexEntry>(bytes);
  EXPECT_STREQ(first.identifier, "\"sun_aries\"");
  EXPECT_STREQ(first.title, "sun_aries");
  EXPECT_EQ(first.start, static_cast<int32_t>(kText.find("<a name=\"sun")));
  EXPECT_EQ(first.end, static_cast<int32_t>(kText.find("Sun in")));
  ASSERT_EQ(std::fread(bytes, 1, 408, index), 408u);
  const InterpretationIndexEntry second = decodeRecord<InterpretationIndexEntry>(bytes);
  EXPECT_STREQ(second.identifier, "moon");
  EXPECT_STREQ(second.title, "Moon title");
  EXPECT_EQ(findIndexEntry(index, "mars"), 2);
  EXPECT_EQ(findIndexEntry(index, "Mars"), -1);
  std::fclose(index);

  int32_t found = 7;
  char message[300];
  EXPECT_TRUE(findInterpretationByIdString(1, "sun_aries", &list, found, message, sizeof message));
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(findInterpretationByIdString(1, "nothing", &list, found, message, sizeof message));
  EXPECT_EQ(found, -1);
  EXPECT_FALSE(findInterpretationByIdString(1, "", &list, found, message, sizeof message));
  EXPECT_FALSE(findInterpretationByIdString(3, "moon", &list, found, message, sizeof message));
  // File 3 of the defaults was missing: its path was emptied, and the
  // message names the file it expected, and why.
  EXPECT_EQ(std::string(message), " Error opening file: " + textPath(3) + ": No such file or directory");
}

TEST_F(Interpretation, PassagesAreReadThroughTheIndex) {
  list = loadInterpretationList();
  const std::string notFound = "FAILED: Cannot find interpretation for file: ";
  const struct {
    int32_t id, n;
    bool title, identifier, keep;
    std::string expected;
  } cases[] = {
      {1, 1, false, false, false, "Sun in Aries <b>bold</b>.\n"},
      {1, 1, false, false, true, "Sun in Aries <b>bold</b><!-- note -->.\n"},
      {1, 1, true, true, false, "\"sun_aries\"sun_ariesSun in Aries <b>bold</b>.\n"},
      {1, 2, false, false, false, "Moon passage<br>\n<a name=long>" + kLongTitle + "</a>still the Moon\n"},
      {1, 3, true, false, false, "MarsMars to the end"},
      {1, 0, false, false, false, notFound + indexPath(1)},
      {1, 4, false, false, false, notFound + indexPath(1)},
      {2, 1, false, false, false, notFound + indexPath(2)},
      {3, 1, false, false, false, "FAILED:  Error opening file: " + textPath(3) + ": No such file or directory"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(passage(c.id, c.n, c.title, c.identifier, c.keep), c.expected) << c.id << "/" << c.n;
  char* out = nullptr;
  char message[8] = "x";
  EXPECT_FALSE(getInterpretationText(9, 1, &list, false, false, true, false, &out, message, 8));
  EXPECT_STREQ(message, "");  // an unlisted file: no message
  EXPECT_FALSE(getInterpretationText(1, 0, &list, false, false, true, false, &out, message, 8));
  EXPECT_STREQ(message, "Cannot ");  // cut to the buffer
}

// An interpretation text runs the Tcl it holds, so it is read only where the
// program may act on it, as the menu's scripts: a text another user owns,
// one every user may write, one another user may write through its access
// list, one in a folder every user may write. One box names the file and
// why, its passages cannot be read, their refusal saying why too (nothing of
// it reaches the interpreter),
// and a text that changes hands after it was indexed is refused when it is
// opened, with the same reason.
TEST_F(Interpretation, ATextAnotherUserCouldChangeIsNotRead) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const fs::path open = root / "open";
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(open, 0, 0755));
  const std::string inOpen = (open / "inter_us1.txt").string();
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string file;
    std::string reason;
  } cases[] = {
      {"another user's", [](const std::string& f) { ASSERT_EQ(::chown(f.c_str(), kAnother, kAnother), 0); },
       textPath(1), "it belongs to another user (user number 12345)"},
      {"every user's to write", [](const std::string& f) { ASSERT_EQ(::chmod(f.c_str(), 0666), 0); }, textPath(1),
       "every user may write it"},
      {"another user's to write by its access list",
       [](const std::string& f) { setAccessList(f, "u::rw-,g::r--,o::r--,u:12345:rw-,m::rw-"); }, textPath(1),
       "user number 12345 may write it through its access list"},
      {"in a folder every user may write",
       [&](const std::string&) { ASSERT_EQ(::chmod(open.c_str(), 0777), 0); }, inOpen,
       "every user may write " + open.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(privateDir / "interlistk244.kvt");
    fs::remove(textPath(1));
    writeWhole(c.file, kText);
    if (c.file != textPath(1)) fs::create_symlink(c.file, textPath(1));
    // Indexed while it is the user's alone; then changed hands.
    list = loadInterpretationList();
    ASSERT_EQ(list->at(0)->state, 0);
    c.make(c.file);
    EXPECT_EQ(passage(1, 1), "FAILED: Cannot open file: " + textPath(1) + ": " + c.reason);
    // Looked at afresh: one box, and no passage.
    messages.clear();
    list = loadInterpretationList();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find("\n" + textPath(1) + ": " + c.reason), std::string::npos)
        << messages.messages()[0].text;
    EXPECT_EQ(list->at(0)->state & kInterpretationNoTextFile, kInterpretationNoTextFile);
    EXPECT_EQ(passage(1, 1), "FAILED:  Error opening file: " + textPath(1) + ": " + c.reason);
    EXPECT_EQ(passage(2, 1).rfind("FAILED: Cannot find interpretation", 0), 0u);  // the other text is read
    fs::remove(c.file);
    fs::remove(textPath(1));
  }
}

// A text is refused for its true reason, whatever the system's own rule for
// links in shared folders: behind another user's link in a folder every
// user may write that keeps each entry to its owner (1777, as /tmp), to a
// text or to nothing, one box names that link and why and nothing follows
// it; behind a folder its user may not search, the system refuses it: no
// box says another user could change it, and its passage gives the
// system's reason. The first as root, the last as an ordinary account (root
// may search any folder).
TEST_F(Interpretation, ATextIsRefusedForItsTrueReason) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const fs::path shared = root / "shared", planted = shared / "inter_us1.txt";
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(shared, 0, 01777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(root / "secret", 0, 0700));
  writeWhole((root / "secret" / "inter_us1.txt").string(), kText);
  const std::string linkReason = planted.string() + " is a link that another user made in a folder every user may write";
  for (const fs::path& to : {root / "secret" / "inter_us1.txt", root / "secret" / "gone.txt"}) {
    SCOPED_TRACE(to);
    fs::remove(privateDir / "interlistk244.kvt");
    fs::remove(textPath(1));
    fs::remove(planted);
    // The user's own link at the text's name leads to the other user's.
    ASSERT_NO_FATAL_FAILURE(makeOwnedLink(to, planted, kAnother));
    fs::create_symlink(planted, textPath(1));
    messages.clear();
    list = loadInterpretationList();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text.rfind("An interpretation file is not read: another user could change", 0), 0u)
        << messages.messages()[0].text;
    EXPECT_NE(messages.messages()[0].text.find("\n" + textPath(1) + ": " + linkReason), std::string::npos)
        << messages.messages()[0].text;
    EXPECT_EQ(list->at(0)->state & kInterpretationNoTextFile, kInterpretationNoTextFile);
    EXPECT_TRUE(fs::is_symlink(planted));
  }
  EXPECT_EQ(readWhole((root / "secret" / "inter_us1.txt").string()), kText);
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "secret" / "gone.txt")));

  // Behind a folder its user may not search: the texts and the private
  // folder given to an ordinary account, indexed, then the texts' folder
  // closed to it.
  fs::remove(textPath(1));
  writeWhole(textPath(1), kText);
  fs::remove(privateDir / "interlistk244.kvt");
  messages.clear();
  list = loadInterpretationList();
  ASSERT_EQ(list->at(0)->state, 0);
  for (const fs::path& at : {root / "config", privateDir}) {
    ASSERT_EQ(::chown(at.c_str(), kNobody, kNobody), 0);
    for (const auto& e : fs::recursive_directory_iterator(at)) ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(texts.c_str(), 0700), 0);
  const std::string failed = asNobody([&] {
    std::string out;
    const std::string read = passage(1, 1);
    if (read != "FAILED: Cannot open file: " + textPath(1) + ": Permission denied") out += "the passage: " + read + "\n";
    messages.clear();
    list = loadInterpretationList();
    for (const msgbox::Message& m : messages.messages()) out += "a box: " + m.text + "\n";
    if (!list || (list->at(0)->state & kInterpretationNoTextFile) == 0) out += "the text was taken\n";
    // The scripts' look for a passage by its identifier gives the same reason.
    int32_t found = -1;
    char message[300] = {};
    if (list && (findInterpretationByIdString(1, "mars", &list, found, message, sizeof message) ||
                 std::string(message) != " Error opening file: " + textPath(1) + ": Permission denied"))
      out += std::string("the scripts' look: ") + message + "\n";
    return out;
  });
  EXPECT_EQ(failed, "");
}

TEST_F(Interpretation, ChangedTextFileRebuildsItsIndex) {
  list = loadInterpretationList();
  ASSERT_EQ(notices.entries().size(), 2u);
  const std::string changed = "<a name=one>One</a>first<a name=two>Two</a>second";
  writeWhole(textPath(2), changed);
  ASSERT_TRUE(checkInterpretationIndexes(&list));
  EXPECT_EQ(notices.entries().size(), 3u);
  EXPECT_EQ(countInterpretationTexts(2), 2);
  EXPECT_EQ(passage(2, 2), "second");
  // The list file holds the new status.
  MemTabInterpretation_File saved;
  ASSERT_TRUE(saved.loadFromFile((privateDir / "interlistk244.kvt").c_str()));
  EXPECT_EQ(saved.at(1)->status.size, changed.size());

  // A file whose times lie past 2038 is recorded on their low 32 bits and
  // found up to date at the next check.
  const struct timespec times[2] = {{2147483648L + 100, 0}, {2147483648L + 100, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, textPath(1).c_str(), times, 0), 0);
  ASSERT_TRUE(checkInterpretationIndexes(&list));
  EXPECT_EQ(notices.entries().size(), 4u);
  uint32_t at = 0;
  ASSERT_TRUE(findInterpretationFile(*list, 1, at));
  EXPECT_EQ(list->at(at)->status.modifyTime, 2147483748u);
  ASSERT_TRUE(checkInterpretationIndexes(&list));
  EXPECT_EQ(notices.entries().size(), 4u);
}

TEST_F(Interpretation, StaleIndexFailsCleanly) {
  list = loadInterpretationList();
  // The text shrinks behind the index's back (no check in between).
  writeWhole(textPath(1), "short");
  EXPECT_EQ(passage(1, 3), "FAILED: Cannot find interpretation for file: " + indexPath(1));
  EXPECT_EQ(passage(1, 1), "FAILED: Cannot find interpretation for file: " + indexPath(1));
}

// The one verdict on a text that every reader asks (the list's dialog, the
// check at start, the index check, the passages and the scripts'
// commands): the rule first, then the system, then the size, each with its
// own words. Where the rule refuses, and where the system does (root may
// search any folder: the folder it may not search is an ordinary
// account's), as root and as an ordinary account.
TEST_F(Interpretation, TheVerdictOnATextNamesTheRulesOrTheSystemsReason) {
  using Fault = InterpretationTextFault;
  struct Case {
    std::string path;
    Fault fault;
    std::string reason;
  };
  const auto judge = [](const std::vector<Case>& cases) {
    std::string out;
    for (const Case& c : cases) {
      const InterpretationTextVerdict v = judgeInterpretationText(c.path.c_str());
      if (v.fault != c.fault || v.reason != c.reason)
        out += c.path + ": " + std::to_string(static_cast<int>(v.fault)) + " " + v.reason + "\n";
    }
    return out;
  };
  const fs::path here = root / "verdict";
  fs::create_directory(here);
  writeWhole((here / "open.txt").string(), kText);
  ASSERT_EQ(::chmod((here / "open.txt").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo((here / "fifo").c_str(), 0600), 0);
  std::ofstream((here / "huge.txt").string(), std::ios::binary) << "<a name=first>First</a>";
  fs::resize_file(here / "huge.txt", (uintmax_t{1} << 31) + 100);
  fs::create_symlink(textPath(1), here / "mine");
  writeWhole((here / "empty.txt").string(), "");
  EXPECT_EQ(judge({
                {textPath(1), Fault::none, ""},
                {(here / "mine").string(), Fault::none, ""},
                {(here / "empty.txt").string(), Fault::none, ""},
                {(here / "gone.txt").string(), Fault::missing, "No such file or directory"},
                {(here / "gone" / "text.txt").string(), Fault::missing, "No such file or directory"},
                {"", Fault::missing, "No such file or directory"},
                {textPath(1) + "/text.txt", Fault::missing, "Not a directory"},
                {here.string(), Fault::unreadable, "Is a directory"},
                {(here / "fifo").string(), Fault::unreadable, "not a regular file"},
                {(here / "open.txt").string(), Fault::refused, "every user may write it"},
                {(here / "huge.txt").string(), Fault::tooLarge,
                 "it holds 2147483748 bytes, more than the 2147483647 bytes an index addresses"},
            }),
            "");
  EXPECT_EQ(judgeInterpretationText(textPath(1).c_str()).bytes, static_cast<int64_t>(kText.size()));
  if (::geteuid() != 0) {
    // A folder this account may not search.
    ASSERT_EQ(::chmod(here.c_str(), 0), 0);
    EXPECT_EQ(judge({{(here / "open.txt").string(), Fault::unreadable, "Permission denied"}}), "");
    ASSERT_EQ(::chmod(here.c_str(), 0755), 0);
    return;
  }
  // Another user's link, in a folder every user may write (1777), in a
  // group's folder that keeps each entry to its owner (3775), and in one
  // the others of its group may write (2775).
  constexpr uid_t kAnother = 12345;
  constexpr gid_t kTeam = 12340;
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const std::pair<const char*, mode_t> folders[] = {{"open", 01777}, {"team", 03775}, {"group", 02775}};
  for (const auto& [name, mode] : folders) {
    ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(root / name, 0, mode));
    ASSERT_EQ(::chown((root / name).c_str(), 0, kTeam), 0);
    ASSERT_EQ(::chmod((root / name).c_str(), mode), 0);
    ASSERT_NO_FATAL_FAILURE(makeOwnedLink(textPath(1), root / name / "text", kAnother));
  }
  const std::string link = " is a link that another user made";
  EXPECT_EQ(judge({
                {(root / "open/text").string(), Fault::refused,
                 (root / "open/text").string() + link + " in a folder every user may write"},
                {(root / "team/text").string(), Fault::refused,
                 (root / "team/text").string() + link + " (user number 12345), who may change where it leads"},
                {(root / "group/text").string(), Fault::refused,
                 "other users of its group may write " + (root / "group").string()},
            }),
            "");
  // Behind a folder its user may not search, for an ordinary account.
  ASSERT_EQ(::chmod(here.c_str(), 0700), 0);
  EXPECT_EQ(asNobody([&] { return judge({{(here / "open.txt").string(), Fault::unreadable, "Permission denied"}}); }),
            "");
}

TEST_F(Interpretation, MissingTextFileIsIndexedWhenItComesBack) {
  list = loadInterpretationList();
  const std::string saved = readWhole(textPath(1));
  fs::rename(textPath(1), textPath(1) + ".away");
  ASSERT_TRUE(checkInterpretationIndexes(&list));
  EXPECT_EQ(list->at(0)->state, kInterpretationNoTextFile);
  EXPECT_EQ(passage(1, 1), "FAILED:  Error opening file: " + textPath(1) + ": No such file or directory");
  fs::rename(textPath(1) + ".away", textPath(1));
  ASSERT_TRUE(checkInterpretationIndexes(&list));
  EXPECT_EQ(passage(1, 3), "Mars to the end");
}

// A list file that is not a whole number of records is replaced by the
// defaults once a copy of it is kept, and said so.
TEST_F(Interpretation, BadlySizedListFileIsKeptAsACopyAndReplacedByTheDefaults) {
  const std::string listPath = (privateDir / "interlistk244.kvt").string();
  const std::string damaged(305, 'x');
  writeWhole(listPath, damaged);
  list = loadInterpretationList();
  ASSERT_EQ(list->getCount(), 3u);
  EXPECT_EQ(fs::file_size(listPath), 3u * 304);
  EXPECT_EQ(readWhole(listPath + ".damaged"), damaged);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::warning);
  EXPECT_EQ(messages.messages()[0].text,
            listPath + "\nThe file is 305 bytes long, not a whole number of 304-byte records.\n"
                       "The default list replaces it.\nA copy of the old file is kept as " + listPath + ".damaged.");
  // An empty list fails the check.
  InterpretationListHolder empty = std::make_unique<MemTabInterpretation_File>();
  EXPECT_FALSE(checkInterpretationIndexes(&empty));
}

// The user's entries 7 and 8: state bits of no meaning in entry 8 are no
// reason to lose the list (the entry is indexed again), and neither a start
// nor a script run puts the defaults in its place. An entry whose file number
// is 0 is left out and said so; the others stay, and a copy of the file is
// kept before the list is saved without it.
TEST_F(Interpretation, ListFileWithABadEntryKeepsTheUsersEntries) {
  const std::string listPath = (privateDir / "interlistk244.kvt").string();
  const struct {
    const char* what;
    int32_t id, state;
    std::vector<int32_t> kept;
    std::string said;
  } cases[] = {
      {"state bit 16", 8, 16, {7, 8}, ""},
      {"state -1", 8, -1, {7, 8}, ""},
      {"file number 0", 0, kInterpretationBuildIndex, {7},
       listPath + "\nRecord 2 was left out: its file number is 0 (the text file " + textPath(2) +
           ").\nThe other entries are used.\nA copy of the file is kept as " + listPath + ".damaged."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(listPath + ".damaged");
    MemTabInterpretation_File users;
    Interpretation_File seven, eight;
    seven.id = 7;
    std::strcpy(seven.path, textPath(1).c_str());
    seven.state = kInterpretationBuildIndex;
    eight.id = c.id;
    std::strcpy(eight.path, textPath(2).c_str());
    eight.state = c.state;
    ASSERT_TRUE(users.append(seven) && users.append(eight));
    ASSERT_TRUE(users.saveToFile(listPath.c_str(), true, false));
    const std::string stored = readWhole(listPath);
    for (int run = 0; run < 2; ++run) {  // the start, then a script run
      messages.clear();
      list = loadInterpretationList();
      ASSERT_NE(list, nullptr);
      std::vector<int32_t> ids;
      for (uint32_t i = 0; i < list->getCount(); ++i) ids.push_back(list->at(i)->id);
      EXPECT_EQ(ids, c.kept) << run;
      MemTabInterpretation_File onDisk;
      RecordFileReport report;
      ASSERT_TRUE(onDisk.readRecords(listPath.c_str(), report));
      ASSERT_GE(onDisk.getCount(), 1u);
      EXPECT_EQ(onDisk.at(0)->id, 7) << run;
      if (c.said.empty()) {
        EXPECT_TRUE(messages.messages().empty()) << run;
        EXPECT_EQ(list->at(1)->state, kInterpretationReady) << run;
      } else if (run == 0) {
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, c.said);
        EXPECT_EQ(readWhole(listPath + ".damaged"), stored);
      }
    }
    EXPECT_EQ(passage(7, 3), "Mars to the end");
  }
}

// An index that no longer points at the anchors of its text, its text file
// unchanged, is rebuilt at the next check: not used as it is.
TEST_F(Interpretation, IndexThatDoesNotPointAtItsTextIsRebuilt) {
  list = loadInterpretationList();
  const std::string index = readWhole(indexPath(1));
  ASSERT_EQ(index.size(), 3u * 408);
  std::string shifted = index;
  shifted[408 + 400] = static_cast<char>(shifted[408 + 400] + 1);
  std::string renamed = index;
  renamed[408] = 'M';
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"garbage of the same size", std::string(index.size(), '\x5A')},
      {"zeros of the same size", std::string(index.size(), '\0')},
      {"cut after two entries", index.substr(0, 2 * 408)},
      {"cut inside an entry", index.substr(0, 2 * 408 + 100)},
      {"cut to nothing", ""},
      {"first entry gone", index.substr(408)},
      {"middle entry gone", index.substr(0, 408) + index.substr(2 * 408)},
      {"an anchor moved by one byte", shifted},
      {"an identifier changed", renamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWhole(indexPath(1), c.bytes);
    ASSERT_TRUE(checkInterpretationIndexes(&list));
    EXPECT_EQ(readWhole(indexPath(1)), index);
    EXPECT_EQ(countInterpretationTexts(1), 3);
    EXPECT_EQ(passage(1, 2), "Moon passage<br>\n<a name=long>" + kLongTitle + "</a>still the Moon\n");
    EXPECT_EQ(passage(1, 3), "Mars to the end");
  }
  // A sound index is left as it is, and a text without anchors keeps its empty one.
  const size_t built = notices.entries().size();
  ASSERT_TRUE(checkInterpretationIndexes(&list));
  EXPECT_EQ(notices.entries().size(), built);
  EXPECT_EQ(countInterpretationTexts(2), 0);
}

// A text of tags read through its buffer: anchors among many other tags,
// one across the buffer's edge, are indexed, and the index agrees with the
// text at the next check (nothing rebuilt).
TEST_F(Interpretation, TagHeavyTextIsIndexedAcrossTheBuffer) {
  std::string text;
  const std::string tags = "<b>word</b> ";
  while (text.size() < (size_t{1} << 20) - 7) text += tags;
  text.resize((size_t{1} << 20) - 7);
  writeWhole(textPath(1), text + kText.substr(kText.find("<a name=\"sun")));
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(countInterpretationTexts(1), 3);
  EXPECT_EQ(passage(1, 1, true, true), "\"sun_aries\"sun_ariesSun in Aries <b>bold</b>.\n");
  EXPECT_EQ(passage(1, 3), "Mars to the end");
  const size_t built = notices.entries().size();
  ASSERT_TRUE(checkInterpretationIndexes(&list));
  EXPECT_EQ(notices.entries().size(), built);
}

// An index that cannot be written (a folder in its place) is named with
// the reason in one box, and the folder is left as it is.
TEST_F(Interpretation, IndexThatCannotBeWrittenIsTold) {
  fs::create_directory(indexPath(1));
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(messages.messages().size(), 1u);
  const msgbox::Message& m = messages.messages()[0];
  EXPECT_EQ(m.caption, "Cannot write in file:");
  EXPECT_NE(m.text.find("\n" + indexPath(1) + ": Is a directory"), std::string::npos) << m.text;
  EXPECT_TRUE(fs::is_directory(indexPath(1)));
  EXPECT_EQ(passage(1, 1).substr(0, 8), "FAILED: ");
}

// A text is read line by line as every reader of lines reads: a line that
// is valid UTF-8 is UTF-8, any other Windows-1252, a mark at the start
// passed over. Identifiers, titles and passages come out in the program's
// Windows-1252, and an accented identifier is found; a passage that begins
// or ends inside a line takes that whole line's kind.
TEST_F(Interpretation, EachLineIsReadAsUtf8OrWindows1252) {
  // "<a name="A1">Été à Paris</a>Passage: café, naïve, €uro" and an anchor "Été".
  const std::string utf8 =
      "<a name=\"A1\">\xC3\x89t\xC3\xA9 \xC3\xA0 Paris</a>Passage: caf\xC3\xA9, na\xC3\xAFve, \xE2\x82\xACuro\r\n"
      "<a name=\"\xC3\x89t\xC3\xA9\">\xC3\x89t\xC3\xA9</a>Summer\n";
  const std::string windows1252 =
      "<a name=\"A1\">\xC9t\xE9 \xE0 Paris</a>Passage: caf\xE9, na\xEFve, \x80uro\r\n"
      "<a name=\"\xC9t\xE9\">\xC9t\xE9</a>Summer\n";
  const std::string shownFirst = "Passage: caf\xE9, na\xEFve, \x80uro\r\n";
  const struct {
    const char* what;
    std::string text;
    std::string idString;  // asked for, in Windows-1252
    int32_t found;         // its passage from 0, -1 for none
    int32_t n;
    std::string title, passage;
  } cases[] = {
      {"UTF-8", utf8, "\xC9t\xE9", 1, 1, "\xC9t\xE9 \xE0 Paris", shownFirst},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, "\xC9t\xE9", 1, 1, "\xC9t\xE9 \xE0 Paris", shownFirst},
      {"Windows-1252", windows1252, "\xC9t\xE9", 1, 1, "\xC9t\xE9 \xE0 Paris", shownFirst},
      {"UTF-8, the last passage", utf8, "A1", 0, 2, "\xC9t\xE9", "Summer\n"},
      {"a UTF-8 line and a Windows-1252 line in one passage",
       "<a name=x>x</a>\ncaf\xC3\xA9\ncaf\xE9\n", "x", 0, 1, "x", "\ncaf\xE9\ncaf\xE9\n"},
      // The bytes after the anchor would pass for UTF-8; the line does not.
      {"a Windows-1252 anchor on the first line of a passage",
       "<a name=\"\xE9t\xE9\">\xE9t\xE9</a>\xC3\xA9t\xC3\xA9\n", "\xE9t\xE9", 0, 1, "\xE9t\xE9", "\xC3\xA9t\xC3\xA9\n"},
      {"a Windows-1252 anchor on the last line of a passage",
       "<a name=a>a</a>\xC3\xA9t\xC3\xA9\n\xC3\xA9<a name=\"\xE9\">b</a>", "\xE9", 1, 1, "a", "\xE9t\xE9\n\xC3\xA9"},
      {"a UTF-8 anchor on the last line of a passage",
       "<a name=a>a</a>\xC3\xA9t\xE9\ncaf\xC3\xA9 <a name=\"\xC3\xA9\">b</a>", "\xE9", 1, 1, "a", "\xC3\xA9t\xE9\ncaf\xE9 "},
      {"a UTF-8 identifier not asked in UTF-8", utf8, "\xC3\x89t\xC3\xA9", -1, 1, "\xC9t\xE9 \xE0 Paris", shownFirst},
      {"a letter Windows-1252 has not", "<a name=s>\xCE\xA3</a>\xCE\xA3 caf\xC3\xA9", "s", 0, 1, "?", "? caf\xE9"},
      // The mark starting a line is passed over whatever follows it, on a
      // line read whole as on a line a passage ends in; U+FEFF elsewhere
      // is a letter Windows-1252 has not.
      {"a mark starting a Windows-1252 line inside a passage",
       "<a name=x>x</a>\n\xEF\xBB\xBF" "caf\xE9\n", "x", 0, 1, "x", "\ncaf\xE9\n"},
      {"a mark starting a Windows-1252 line a passage ends in",
       "<a name=a>a</a>\n\xEF\xBB\xBF" "caf\xE9<a name=b>b</a>", "b", 1, 1, "a", "\ncaf\xE9"},
      {"a mark starting an ASCII line a passage ends in",
       "<a name=a>a</a>\n\xEF\xBB\xBF" "cafe<a name=b>b</a>", "b", 1, 1, "a", "\ncafe"},
      {"a mark starting a UTF-8 line a passage ends in",
       "<a name=a>a</a>\n\xEF\xBB\xBF" "caf\xC3\xA9<a name=b>b</a>", "b", 1, 1, "a", "\ncaf\xE9"},
      {"U+FEFF just after an anchor", "<a name=s>\xEF\xBB\xBFT</a>\xEF\xBB\xBFp\n", "s", 0, 1, "?T", "?p\n"},
      {"U+FEFF starting an identifier", "<a name=\"\xEF\xBB\xBFs\">t</a>p", "?s", 0, 1, "t", "p"},
      // The mark is passed over at a line's start only; inside a line it is a
      // letter Windows-1252 has not.
      {"a mark at the start of a later line", "<a name=m>m</a>x\n\xEF\xBB\xBF" "caf\xC3\xA9\n", "m", 0, 1, "m",
       "x\ncaf\xE9\n"},
      {"a mark inside a line, after an anchor", "<a name=m>m</a>\xEF\xBB\xBF" "caf\xC3\xA9\n", "m", 0, 1, "m",
       "?caf\xE9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWhole(textPath(1), c.text);
    list = loadInterpretationList();
    ASSERT_NE(list, nullptr);
    int32_t found = 7;
    char message[300] = {};
    ASSERT_TRUE(findInterpretationByIdString(1, c.idString.c_str(), &list, found, message, sizeof message)) << message;
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(passage(1, c.n, true), c.title + c.passage);
    EXPECT_EQ(passage(1, c.n, false), c.passage);
    // The index holds the identifiers as the program's text; read again, it
    // agrees with its text and is not rebuilt.
    const size_t noticed = notices.entries().size();
    list = loadInterpretationList();
    EXPECT_EQ(notices.entries().size(), noticed);
  }
  EXPECT_TRUE(messages.messages().empty());
}

// A text larger than the index's 32-bit offsets can address (a sparse file
// past 2 GiB, with anchors at 0 and beyond 2^31) is not indexed: one box at
// the list's check names it with its size, its passages are refused naming
// why, and the other files are indexed as ever.
TEST_F(Interpretation, ATextPastTwoGibibytesIsRefusedAtTheList) {
  const std::string path = textPath(1);
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    const std::string first = "<a name=first>First</a>one", last = "<a name=last>Last</a>two";
    const off_t far = (off_t{1} << 31) + 100;
    ASSERT_EQ(::pwrite(fd, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
    ASSERT_EQ(::pwrite(fd, last.data(), last.size(), far), static_cast<ssize_t>(last.size()));
    ::close(fd);
  }
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  ASSERT_LT(st.st_blocks, 1024) << "the file is sparse";
  const std::string size = std::to_string(st.st_size);
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(messages.messages().size(), 1u);
  const msgbox::Message& box = messages.messages()[0];
  EXPECT_EQ(box.caption, "Cannot read file:");
  EXPECT_EQ(box.icon, msgbox::Icon::warning);
  const std::string why = "it holds " + size + " bytes, more than the 2147483647 bytes an index addresses";
  EXPECT_NE(box.text.find("\n" + path + ": " + why), std::string::npos) << box.text;
  EXPECT_FALSE(fs::exists(indexPath(1)));
  EXPECT_NE(list->at(0)->state, kInterpretationReady);
  EXPECT_EQ(passage(1, 1), "FAILED:  Error opening file: " + path + ": " + why);
  int32_t found = 7;
  char message[300] = {};
  EXPECT_FALSE(findInterpretationByIdString(1, "last", &list, found, message, sizeof message));
  EXPECT_EQ(std::string(message), " Error opening file: " + path + ": " + why);
  // The other file is indexed.
  EXPECT_EQ(list->at(1)->state, kInterpretationReady);
  EXPECT_EQ(interpretationTextTooLarge(2147483647), "");
  EXPECT_EQ(interpretationTextTooLarge(2147483648), "it holds 2147483648 bytes, more than the 2147483647 bytes an index addresses");
}

// A list file of a gigabyte (sparse) is not read: set aside by renaming and
// the defaults written in its place.
TEST_F(Interpretation, HugeListFileIsSetAsideUnread) {
  const std::string listPath = (privateDir / "interlistk244.kvt").string();
  writeWhole(listPath, "");
  fs::resize_file(listPath, std::uintmax_t{1} << 30);
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getCount(), 3u);
  EXPECT_EQ(fs::file_size(listPath), 3u * 304);
  EXPECT_EQ(fs::file_size(listPath + ".damaged"), std::uintmax_t{1} << 30);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, listPath +
                                             "\nThe file cannot be read: the file is larger than 118750 KiB.\n"
                                             "The default list replaces it.\nThe file is kept as " +
                                             listPath + ".damaged.");
}

// A list of 100 MB, below the reader's bound but beyond any copy, is set
// aside once like every damaged private file (renamed, still sparse), the
// defaults written in its place: the next start says nothing.
TEST_F(Interpretation, AListTooLargeToCopyIsSetAsideOnce) {
  const std::string listPath = (privateDir / "interlistk244.kvt").string();
  writeWhole(listPath, "");
  fs::resize_file(listPath, std::uintmax_t{100} << 20);
  struct stat before {};
  ASSERT_EQ(::stat(listPath.c_str(), &before), 0);
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getCount(), 3u);
  EXPECT_EQ(fs::file_size(listPath), 3u * 304);
  struct stat aside {};
  ASSERT_EQ(::stat((listPath + ".damaged").c_str(), &aside), 0);
  EXPECT_EQ(aside.st_ino, before.st_ino);
  EXPECT_EQ(aside.st_size, off_t{100} << 20);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            listPath + "\nThe file is 104857600 bytes long, not a whole number of 304-byte records.\n"
                       "The default list replaces it.\nThe file is kept as " + listPath + ".damaged.");
  messages.clear();
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_FALSE(fs::exists(listPath + ".damaged.2"));
}

// The list kept as a link to a shared file: a damaged one is copied beside
// the shared file and the defaults written through the link, which stays;
// defaults that cannot be written are said so, and the list then remembers
// no file.
TEST_F(Interpretation, ADamagedLinkedListIsWrittenThroughTheLink) {
  const std::string listPath = (privateDir / "interlistk244.kvt").string();
  fs::create_directory(root / "shared");
  const std::string shared = (root / "shared" / "list.kvt").string();
  const std::string damaged(305, 'x');
  writeWhole(shared, damaged);
  fs::create_symlink(shared, listPath);
  list = loadInterpretationList();
  ASSERT_EQ(list->getCount(), 3u);
  EXPECT_TRUE(fs::is_symlink(listPath));
  EXPECT_EQ(fs::file_size(shared), 3u * 304);
  EXPECT_EQ(readWhole(shared + ".damaged"), damaged);
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages()[0].text,
            listPath + "\nThe file is 305 bytes long, not a whole number of 304-byte records.\n"
                       "The default list replaces it.\nA copy of the old file is kept as " + shared + ".damaged.");

  fs::remove(shared + ".damaged");
  writeWhole(shared, damaged);
  messages.clear();
  {
    ScopedFileSizeLimit limit(400);  // the copy fits, the defaults do not
    list = loadInterpretationList();
  }
  ASSERT_EQ(list->getCount(), 3u);
  EXPECT_EQ(readWhole(shared), damaged);
  EXPECT_TRUE(list->getName().isNullOrEmpty());
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages()[0].text,
            listPath + "\nThe file is 305 bytes long, not a whole number of 304-byte records.\n"
                       "A copy of the old file is kept as " + shared + ".damaged.\n"
                       "The default list is used, but it could not be written in the file: File too large.");
}

// A list with an entry left out keeps a copy before it is saved without it,
// also on a folder without hard links; where no copy can be made at all the
// list forgets its file, and the file stays as it was with every entry.
TEST_F(Interpretation, NoEntryIsDroppedWithoutACopy) {
  const std::string listPath = (privateDir / "interlistk244.kvt").string();
  MemTabInterpretation_File users;
  Interpretation_File seven, zero;
  seven.id = 7;
  std::strcpy(seven.path, textPath(1).c_str());
  seven.state = kInterpretationBuildIndex;
  zero.id = 0;
  std::strcpy(zero.path, textPath(2).c_str());
  ASSERT_TRUE(users.append(seven) && users.append(zero));
  const struct {
    const char* what;
    int renameError, linkError;
    bool copied;
  } cases[] = {
      {"no hard links", EINVAL, EPERM, true},
      {"no name can be given", EIO, EIO, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(listPath + ".damaged");
    ASSERT_TRUE(users.saveToFile(listPath.c_str(), true, false));
    const std::string stored = readWhole(listPath);
    messages.clear();
    {
      const ScopedNamingCalls calls(c.renameError, c.linkError);
      list = loadInterpretationList();
    }
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 1u);
    ASSERT_EQ(messages.messages().size(), 1u);
    if (c.copied) {
      EXPECT_EQ(readWhole(listPath + ".damaged"), stored);
      EXPECT_EQ(fs::file_size(listPath), 304u);  // saved without the entry, after the copy
    } else {
      EXPECT_NE(messages.messages()[0].text.find("No copy of the file could be kept: Input/output error."),
                std::string::npos);
      EXPECT_FALSE(fs::exists(listPath + ".damaged"));
      EXPECT_EQ(list->getName().getText(), nullptr);
      ASSERT_TRUE(checkInterpretationIndexes(&list));
      EXPECT_EQ(readWhole(listPath), stored);
    }
  }
}

// An index entry out of its bounds (a start before the file, an end before
// its start or beyond the longest anchor, a passage past the text) fails the
// passage cleanly: no buffer of the size it claims is made.
TEST_F(Interpretation, DamagedIndexEntryFailsThePassage) {
  list = loadInterpretationList();
  const std::string index = readWhole(indexPath(1));
  ASSERT_EQ(index.size(), 3u * 408);
  const struct {
    const char* what;
    int entry;
    int32_t start, end;
  } cases[] = {
      {"start before the file", 0, -5, 10},
      {"end before the start", 0, 40, 30},
      {"anchor longer than any", 0, 30, 30 + 450},
      {"passage past the end of the text", 2, 2000000000, 2000000010},
      {"next anchor at a huge offset", 1, 2147483000, 2147483010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = index;
    for (int k = 0; k < 4; ++k) {
      damaged[408 * c.entry + 400 + k] = static_cast<char>((static_cast<uint32_t>(c.start) >> (8 * k)) & 0xFF);
      damaged[408 * c.entry + 404 + k] = static_cast<char>((static_cast<uint32_t>(c.end) >> (8 * k)) & 0xFF);
    }
    writeWhole(indexPath(1), damaged);
    const int n = c.entry == 1 ? 1 : c.entry + 1;  // entry 1 damaged: passage 1 ends at its start
    EXPECT_EQ(passage(1, n), "FAILED: Cannot find interpretation for file: " + indexPath(1));
  }
}

TEST(InterpretationComments, NestedBlocksGoWhole) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a<!-- one <!-- two --> still -->b", "ab"},
      {"x<!--c-->y<!--d-->z", "xyz"},
      {"p --> q <!-- r --> s", "p --> q <!-- r --> s"},  // an orphan "-->" stops the removal
      {"no comment", "no comment"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    const bool removed = stripHtmlComments(text.data());
    EXPECT_STREQ(text.c_str(), c.expected) << c.text;
    EXPECT_EQ(removed, std::strcmp(c.text, c.expected) != 0) << c.text;
  }
}

// The removal as the comment rule words it: each closed block is cut out in
// place and the scan resumes where the block began. Slow, but plainly right.
std::string commentsCutOneByOne(std::string text) {
  int depth = 0;
  long start = -1, end = -1;
  for (long i = 0; i < static_cast<long>(text.size());) {
    if (text.compare(i, 4, "<!--") == 0) {
      if (++depth == 1) start = i;
      i += 4;
    } else if (text.compare(i, 3, "-->") == 0) {
      --depth;
      end = i;
      i += 3;
    } else {
      ++i;
    }
    if (depth == 0 && start >= 0 && end >= 0 && start < end) {
      text.erase(start, end + 3 - start);
      i = start;
      start = end = -1;
    }
  }
  return text;
}

// The one-pass removal gives what cutting block by block gives, for texts
// built from the pieces that matter (openers, closers, their fragments).
TEST(InterpretationComments, OnePassRemovalMatchesCuttingBlockByBlock) {
  const char* pieces[] = {"<!--", "-->", "<!-", "--", "<", "!", "-", ">", "a", "b"};
  uint32_t seed = 12345;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int length = round % 24;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 16) % 10];
    }
    std::string inPlace = text;
    stripHtmlComments(inPlace.data());
    ASSERT_EQ(std::string(inPlace.c_str()), commentsCutOneByOne(text)) << text;
  }
}

}  // namespace

namespace {

// A presenter that stops the process dead when the wait notice shows: the
// program killed during "Creation of index...".
class KillingNotices final : public notice::Notices {
 public:
  int show(WindowHandle, const std::string&) override {
    ::kill(::getpid(), SIGKILL);
    return 0;
  }
  void hide(int) override {}
};

// A run killed while it builds an index (the wait notice shows while the
// text is read) leaves nothing beside it: the index is written only once it
// is whole. The next start builds it whole.
TEST_F(Interpretation, AKilledIndexRunLeavesNothingAndTheNextStartBuildsItWhole) {
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  writeWhole(textPath(1), kText + "\n<a name=venus>Venus</a>Venus to the end");
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(privateDir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> before = names();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KillingNotices killing;
    notice::setNotices(&killing);
    std::FILE* text = std::fopen(textPath(1).c_str(), "rb");
    buildInterpretationIndex(indexPath(1).c_str(), text);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(names(), before);

  // The next start: the private folder is looked up and swept once.
  forgetSweptFoldersForTesting();
  list = loadInterpretationList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(names(), before);
  EXPECT_EQ(countInterpretationTexts(1), 4);
}

// An index takes its place by the rule of every replaced file: through a
// link to the file it names (the link kept), keeping that file's mode; a
// FIFO in its place is refused at once and named with the reason, and so,
// for root too, is a file read-only for everyone; both are left as they are.
TEST_F(Interpretation, AnIndexIsWrittenByTheRuleOfEveryReplacedFile) {
  list = loadInterpretationList();
  ASSERT_EQ(countInterpretationTexts(1), 3);
  const std::string index = indexPath(1), kept = (root / "kept.kvt").string();
  const std::string built = readWhole(index);
  std::string text = kText;
  // The text changes: its index is built again at the next check.
  auto grow = [&] {
    text += "\n<a name=more" + std::to_string(text.size()) + ">More</a>more";
    writeWhole(textPath(1), text);
    messages.clear();
    ASSERT_TRUE(checkInterpretationIndexes(&list));
  };
  auto unwritten = [&](const std::string& reason) {
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot write in file:");
    const std::string& said = messages.messages()[0].text;
    EXPECT_NE(said.find("\n" + index + ": " + reason), std::string::npos) << said;
  };

  fs::rename(index, kept);
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  fs::create_symlink(kept, index);
  grow();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_TRUE(fs::is_symlink(index));
  EXPECT_EQ(fs::file_size(kept), 4u * 408);
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(countInterpretationTexts(1), 4);

  fs::remove(index);
  {
    UnreadFifo fifo(index);
    grow();
    unwritten("not a regular file");
    EXPECT_TRUE(fs::is_fifo(index));
    EXPECT_FALSE(fifo.writerWaited());
  }

  fs::remove(index);
  writeWhole(index, built);
  ASSERT_EQ(::chmod(index.c_str(), 0444), 0);
  grow();
  unwritten("Permission denied");
  EXPECT_EQ(readWhole(index), built);
}

}  // namespace
