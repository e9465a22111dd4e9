#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/privatedir.h"
#include "data/tests/privatefixture.h"
#include "foundation/temporaries.h"
#include "foundation/tests/lookalikenames.h"
#include "foundation/tests/moderefusal.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/temporarynames.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/windows1252.h"

namespace fs = std::filesystem;

namespace {

const char kPickerTitle[] = "Give the name of the Korvanta private directory Please.";

class PrivateDirectory : public PrivateWorld {
 protected:
  // The settings file, made when missing, and its folders given to `user`,
  // who may then store the private directory in it.
  void giveSettingsTo(uid_t user) {
    ASSERT_TRUE(registry::writeValue("2.4.4", "PATH", ""));
    for (const fs::path& p : {root / "config", root / "config" / "KORVANTA_COMPANY",
                              root / "config" / "KORVANTA_COMPANY" / "Korvanta_US.ini"})
      ASSERT_EQ(::chown(p.c_str(), user, user), 0) << p;
  }
};

TEST_F(PrivateDirectory, StoredValueWins) {
  fs::create_directory(root / "mine");
  fs::create_directories(root / "userdata" / "korvanta" / "private");
  usePrivateDirectory(root / "mine");
  char buffer[kPrivateDirectoryBufferSize];
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "mine").string());
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_TRUE(picker.requests().empty());
}

// A run's first look at its private folder removes the temporaries a
// stopped run left there, whether or not their files are written again (the
// options' temporary after a kill during Options OK); a running writer's,
// another machine's and the user's own files stay. Later looks do not read
// the folder again.
TEST_F(PrivateDirectory, TheFirstLookOfARunRemovesWhatStoppedRunsLeft) {
  const fs::path mine = root / "mine";
  fs::create_directory(mine);
  usePrivateDirectory(mine);
  const pid_t ended = endedProcess();
  const std::string killed = temporaryOf("optionsk244.kvt", ended);
  const std::string running = temporaryOf("optionsk244.kvt", ::getppid());
  const std::string elsewhere = temporaryOf("optionsk244.kvt", ended, "another-machine");
  for (const std::string& name : {killed, running, elsewhere}) writeWhole(mine / name, "left");
  // The user's own files whose names look like an earlier version's
  // temporaries, days old, are never removed.
  leaveLookAlikes(mine);
  forgetSweptFoldersForTesting();  // a new start
  char buffer[kPrivateDirectoryBufferSize];
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_FALSE(fs::exists(mine / killed));
  EXPECT_TRUE(fs::exists(mine / running));
  EXPECT_TRUE(fs::exists(mine / elsewhere));
  EXPECT_EQ(lookAlikesGone(mine), "");
  // Left later, in the same run: the next start's.
  writeWhole(mine / killed, "left");
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_TRUE(fs::exists(mine / killed));
}

TEST_F(PrivateDirectory, FirstStartMakesAndTakesThePrivateFolderOfTheUserData) {
  fs::create_directory(root / "program" / "private");  // no longer looked for
  char buffer[kPrivateDirectoryBufferSize];
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "userdata" / "korvanta" / "private").string());
  EXPECT_EQ(storedPath(), (root / "userdata" / "korvanta" / "private").string());
  EXPECT_TRUE(fs::is_directory(root / "userdata" / "korvanta" / "private"));
  EXPECT_EQ(fs::status(root / "userdata" / "korvanta" / "private").permissions() & fs::perms::all,
            fs::perms::owner_all);
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_TRUE(picker.requests().empty());

  // It is made again when it has gone and the settings were lost.
  fs::remove_all(root / "userdata");
  fs::remove_all(root / "config");
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_TRUE(fs::is_directory(root / "userdata" / "korvanta" / "private"));
}

TEST_F(PrivateDirectory, FirstStartWithoutAUserDataFolderAsksAndStoresWithoutTrailingSlash) {
  writeBytes(root / "userdata", {'x'});  // a file in the way: the folder cannot be made
  const std::string chosen = (root / "chosen").string() + "/";
  picker.queueChoice({true, chosen});
  char buffer[kPrivateDirectoryBufferSize];
  int owner = 0;
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, &owner));
  ASSERT_EQ(picker.requests().size(), 1u);
  EXPECT_EQ(picker.requests()[0].title, kPickerTitle);
  EXPECT_EQ(picker.requests()[0].owner, &owner);
  EXPECT_EQ(std::string(buffer), (root / "chosen").string());
  EXPECT_EQ(storedPath(), (root / "chosen").string());
}

TEST_F(PrivateDirectory, PickerFailureAsksAgainAndCancelGivesUp) {
  writeBytes(root / "userdata", {'x'});
  picker.queueChoice({true, ""});  // a folder without a file-system path
  char buffer[kPrivateDirectoryBufferSize];
  std::strcpy(buffer, "stale");
  EXPECT_FALSE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(picker.requests().size(), 2u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(storedPath(), "");
  EXPECT_FALSE(getPrivateDirectory(nullptr, 259, nullptr));
}

TEST_F(PrivateDirectory, WithoutAnInstalledPickerNothingWaits) {
  picking.reset();  // a program without a display
  writeBytes(root / "userdata", {'x'});
  char buffer[kPrivateDirectoryBufferSize];
  for (int call = 0; call < 2; ++call) {
    EXPECT_FALSE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "");
  }
  // What is wrong is still said, once.
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_NE(messages.messages()[0].text.find((root / "userdata").string() + " is not a folder"), std::string::npos);
}

TEST_F(PrivateDirectory, SectionWithoutValueFallsBackSilently) {
  ASSERT_TRUE(registry::writeValue("2.4.4", "OTHER", "x"));
  fs::create_directories(root / "userdata" / "korvanta" / "private");
  char buffer[kPrivateDirectoryBufferSize];
  EXPECT_FALSE(readPrivateDirectoryKey(buffer, sizeof buffer - 1));
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "userdata" / "korvanta" / "private").string());
  EXPECT_TRUE(messages.messages().empty());
}

// A stored folder that is gone is made again where its parent is. One that
// cannot be (its parent gone too, or a file in its place): one box with the
// path, the reason and what to do, however often the program asks, then the
// picker; the folder chosen is stored. Cancelled, nothing is asked again.
TEST_F(PrivateDirectory, AMissingStoredFolderIsMadeAgainOrOneBoxThenThePicker) {
  writeBytes(root / "a-file", {'x'});
  const std::string gone = "it cannot be made again: No such file or directory.";
  const struct {
    const char* what;
    fs::path stored;
    std::string reason;  // empty: made again, no box, no picker
    bool choose;
  } cases[] = {
      {"gone, its parent there", root / "gone", "", false},
      {"gone with its parent, then a folder chosen", root / "lost" / "private", gone, true},
      {"a file in its place", root / "a-file", "it is not a folder.", false},
      {"gone with its parent, the picker cancelled", root / "lost" / "private", gone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    usePrivateDirectory(c.stored);
    messages.clear();
    picker = folderpicker::RecordingFolderPicker();
    const fs::path chosen = root / "chosen";
    if (c.choose) picker.queueChoice({true, chosen.string()});
    const bool had = c.reason.empty() || c.choose;
    char buffer[kPrivateDirectoryBufferSize];
    for (int call = 0; call < 8; ++call) EXPECT_EQ(getPrivateDirectory(buffer, sizeof buffer, nullptr), had);
    if (c.reason.empty()) {
      EXPECT_TRUE(fs::is_directory(c.stored));
      EXPECT_EQ(fs::status(c.stored).permissions() & fs::perms::all, fs::perms::owner_all);
      EXPECT_EQ(std::string(buffer), c.stored.string());
      EXPECT_TRUE(picker.requests().empty());
      EXPECT_TRUE(messages.messages().empty());
      continue;
    }
    EXPECT_EQ(picker.requests().size(), 1u);
    ASSERT_EQ(messages.messages().size(), 1u);
    const msgbox::Message& m = messages.messages()[0];
    const std::string said = c.stored.string() + "\n" + c.reason + "\nChoose a folder for the program's files";
    EXPECT_NE(m.text.find(said), std::string::npos) << m.text;
    EXPECT_EQ(m.icon, msgbox::Icon::warning);
    if (c.choose) {
      EXPECT_EQ(std::string(buffer), chosen.string());
      EXPECT_EQ(storedPath(), chosen.string());
    } else {
      EXPECT_STREQ(buffer, "");
      EXPECT_EQ(storedPath(), c.stored.string());
    }
  }
}

TEST_F(PrivateDirectory, StoredPathOf258CharactersCountsAsNone) {
  // An existing folder of 258 characters, made of levels the file system takes.
  std::string longPath = root.string();
  while (longPath.size() + 51 < 258) longPath += "/" + std::string(50, 'p');
  longPath += "/" + std::string(258 - longPath.size() - 1, 'q');
  ASSERT_EQ(longPath.size(), 258u);
  fs::create_directories(longPath);
  fs::create_directories(longPath.substr(0, 257));
  usePrivateDirectory(longPath);
  fs::create_directories(root / "userdata" / "korvanta" / "private");
  char buffer[kPrivateDirectoryBufferSize];
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "userdata" / "korvanta" / "private").string());

  longPath.pop_back();  // 257 characters fit
  usePrivateDirectory(longPath);
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), longPath);
}

// Settings that cannot keep the folder: the folder is used all the same,
// and the box says once which settings file, why, and what is kept.
TEST_F(PrivateDirectory, SettingsThatCannotKeepTheFolderAreToldOnceAndTheFolderUsed) {
  const fs::path fallback = root / "userdata" / "korvanta" / "private";
  fs::create_directories(root / "config");
  PrivateWorld::writeBytes(root / "config" / "KORVANTA_COMPANY", {'x'});  // a file in the way
  char buffer[kPrivateDirectoryBufferSize];
  for (int call = 0; call < 3; ++call) {
    ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
    EXPECT_EQ(std::string(buffer), fallback.string());
  }
  EXPECT_TRUE(picker.requests().empty());
  ASSERT_EQ(messages.messages().size(), 1u);
  const msgbox::Message& m = messages.messages()[0];
  EXPECT_EQ(m.text, "Error writing to the registry!\n" + registry::settingsFilePath() + "\nthe folder " +
                        (root / "config" / "KORVANTA_COMPANY").string() +
                        " cannot be made: Not a directory.\nThe private directory " + fallback.string() +
                        " is used until the program ends. Mend the settings file's folder, or start the program "
                        "with HOME naming your home folder, so that it is kept.");
  EXPECT_EQ(m.caption, "Error");

  // The dialog's own write says the same reason under its first line.
  messages.clear();
  EXPECT_FALSE(writePrivateDirectoryKey((root / "chosen").c_str()));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Error writing to the registry!\n" + registry::settingsFilePath() +
                                             "\nthe folder " + (root / "config" / "KORVANTA_COMPANY").string() +
                                             " cannot be made: Not a directory");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::error);
}

// A home the program cannot use: one box, at the first of the program's
// many asks, naming the path and why; the picker is shown once and, once
// cancelled, not again in the run. A data folder whose path the settings
// cannot hold is used for the run.
TEST_F(PrivateDirectory, AnUnusableHomeIsToldOnce) {
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  writeBytes(root / "homefile", {'x'});
  const fs::path broken = root / "data\nfolder";
  const struct {
    const char* what;
    std::string home;       // empty: unset
    std::string dataHome;   // empty: unset
    bool found;
    std::vector<std::string> said;  // what the one box says
  } cases[] = {
      {"no HOME", "", "", false, {"$HOME/.local/share/korvanta/private\nHOME is not set."}},
      {"HOME is a file", (root / "homefile").string(), "", false,
       {(root / "homefile/.local/share/korvanta/private").string() + "\nit cannot be made: " +
        (root / "homefile").string() + " is not a folder."}},
      {"a line break in the data folder's path", "", broken.string(), true,
       {"Error writing to the registry!\n",
        "the private directory's path holds a line break, which the settings file cannot keep."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    picker = folderpicker::RecordingFolderPicker();
    if (!c.home.empty()) setenv("HOME", c.home.c_str(), 1);
    else unsetenv("HOME");
    if (c.dataHome.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", c.dataHome.c_str(), 1);
    char buffer[kPrivateDirectoryBufferSize];
    for (int call = 0; call < 5; ++call) EXPECT_EQ(getPrivateDirectory(buffer, sizeof buffer, nullptr), c.found);
    if (c.found) {
      EXPECT_EQ(std::string(buffer), (broken / "korvanta/private").string());
    }
    EXPECT_EQ(picker.requests().size(), c.found ? 0u : 1u);
    ASSERT_EQ(messages.messages().size(), 1u);
    for (const std::string& part : c.said)
      EXPECT_NE(messages.messages()[0].text.find(part), std::string::npos) << messages.messages()[0].text;
    EXPECT_EQ(storedPath(), "");
  }
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

// The boxes of the private folder and of the settings file give the
// system's reason in the user's language where Windows-1252 holds it, else
// in English, and the paths as every path is shown: a data folder its user
// may not write, a settings folder with a file in its way.
TEST_F(PrivateDirectory, TheSystemsReasonIsInTheUsersLanguageElseEnglish) {
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const fs::path config = root / "R\xC3\xA9glages";
  fs::create_directory(config);
  PrivateWorld::writeBytes(config / "KORVANTA_COMPANY", {'x'});  // a file in the way
  const std::string settings = (config / "KORVANTA_COMPANY/Korvanta_US.ini").string();
  inEachLanguage([&](const SystemSays& says) {
    // A data folder of its own for each language: a run tells a problem once.
    const fs::path data = root / ("Donn\xC3\xA9" "es " + std::string(says.user.locale));
    fs::create_directory(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    messages.clear();
    picker = folderpicker::RecordingFolderPicker();
    char buffer[kPrivateDirectoryBufferSize];
    {
      const ModeRefusal unwritable(data.string(), 0555);
      ASSERT_TRUE(unwritable.holds());
      EXPECT_FALSE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
    }
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_FALSE(writePrivateDirectoryKey((root / "chosen").c_str()));
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ASSERT_EQ(messages.messages().size(), 2u);
    const std::string& made = messages.messages()[0].text;
    EXPECT_NE(made.find("\n" + windows1252::fromPath((data / "korvanta/private").string()) +
                        "\nit cannot be made: " + says.eacces + ".\n"),
              std::string::npos)
        << made;
    EXPECT_EQ(messages.messages()[1].text, "Error writing to the registry!\n" + windows1252::fromPath(settings) +
                                               "\nthe folder " +
                                               windows1252::fromPath((config / "KORVANTA_COMPANY").string()) +
                                               " cannot be made: " + says.enotdir);
    for (const msgbox::Message& m : messages.messages()) EXPECT_FALSE(holdsUtf8Letter(m.text)) << m.text;
  });
}

TEST_F(PrivateDirectory, ReaderRefusesTinyBuffers) {
  usePrivateDirectory(root);
  char buffer[2] = {'z', 'z'};
  EXPECT_FALSE(readPrivateDirectoryKey(nullptr, 259));
  EXPECT_FALSE(readPrivateDirectoryKey(buffer, 1));
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_FALSE(writePrivateDirectoryKey(nullptr));
}

}  // namespace

namespace {

// A private directory another user could change is not taken, wherever it
// comes from: another user's link in a shared sticky folder, another user's
// folder there, a folder of root's every user may write, and a folder of
// root's own that holds another user's options file, a private file every
// user may write or another user's index file. One box names the folder or
// the file and why, the picker follows, and when it is cancelled there is
// no private directory for the run: nothing is read or written there. A
// folder picked that another user could change is told and the user asked
// again; a folder of the user's own is taken.
TEST_F(PrivateDirectory, AFolderAnotherUserCouldChangeIsNotTaken) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  makeOwnedFolder(root / "shared", 0, 01777);
  makeOwnedFolder(root / "theirs", kAnother, 0755);
  makeOwnedFile(root / "theirs" / kOptionsFileName, "x", kAnother, 0644);
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(root / "theirs", root / "shared" / "planted", kAnother));
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(root / "gone", root / "shared" / "dangling", kAnother));
  makeOwnedFolder(root / "shared" / "their folder", kAnother, 0777);
  makeOwnedFolder(root / "open", 0, 0777);
  makeOwnedFolder(root / "options", 0, 0700);
  makeOwnedFile(root / "options" / kOptionsFileName, "x", kAnother, 0644);
  makeOwnedFolder(root / "aspects", 0, 0700);
  makeOwnedFile(root / "aspects" / kAspectsFileName, "x", 0, 0666);
  makeOwnedFolder(root / "index", 0, 0700);
  makeOwnedFile(root / "index" / "index7.kvt", "x", kAnother, 0644);
  makeOwnedFolder(root / "mine", 0, 0700);
  makeOwnedFile(root / "mine" / kOptionsFileName, "x", 0, 0644);
  // A team's folder (3775: its members add entries, each kept to its
  // owner), where a member's link leads to root's folder.
  makeOwnedFolder(root / "team", 0, 03775);
  makeOwnedFolder(root / "ours", 0, 0700);
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(root / "ours", root / "team" / "member", kAnother));
  const std::string another = "belongs to another user (user number 12345)";
  const auto planted = [&](const char* name) {
    return (root / "shared" / name).string() + " is a link that another user made in a folder every user may write";
  };
  const struct {
    fs::path stored;
    fs::path named;  // in the box
    std::string reason;
  } cases[] = {
      {root / "shared" / "planted", root / "shared" / "planted", planted("planted")},
      {root / "shared" / "dangling", root / "shared" / "dangling", planted("dangling")},
      {root / "shared" / "planted" / "not made", root / "shared" / "planted" / "not made", planted("planted")},
      {root / "shared" / "their folder", root / "shared" / "their folder",
       (root / "shared" / "their folder").string() + " " + another},
      {root / "open", root / "open", "every user may write " + (root / "open").string()},
      {root / "team" / "member", root / "team" / "member",
       (root / "team" / "member").string() +
           " is a link that another user made (user number 12345), who may change where it leads"},
      {root / "options", root / "options" / kOptionsFileName, "it " + another},
      {root / "aspects", root / "aspects" / kAspectsFileName, "every user may write it"},
      {root / "index", root / "index" / "index7.kvt", "it " + another},
  };
  const auto text = [](const fs::path& p) {
    const std::vector<uint8_t> bytes = readBytes(p);
    return std::string(bytes.begin(), bytes.end());
  };
  std::map<fs::path, std::string> before;
  for (const fs::path& file : regularFilesUnder(root))
    if (file.string().rfind((root / "config").string(), 0) != 0) before[file] = text(file);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    usePrivateDirectory(c.stored);
    messages.clear();
    picker = folderpicker::RecordingFolderPicker();
    char buffer[kPrivateDirectoryBufferSize];
    for (int call = 0; call < 3; ++call) EXPECT_FALSE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(picker.requests().size(), 1u);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find(c.named.string() + "\n" + c.reason + ".\n"), std::string::npos)
        << messages.messages()[0].text;
    const PrivateDirectoryRefusal refused = whyNoPrivateDirectory();
    EXPECT_EQ(refused.path, c.named.string());
    EXPECT_EQ(refused.reason, c.reason);
    EXPECT_EQ(judgePrivateDirectory(c.stored.string()).path, c.named.string());
    EXPECT_EQ(storedPath(), c.stored.string());
  }
  // Picked: a folder another user could change is told and asked again; a
  // folder of the user's own is taken and stored.
  usePrivateDirectory(root / "open");
  messages.clear();
  picker = folderpicker::RecordingFolderPicker();
  picker.queueChoice({true, (root / "shared" / "planted").string()});
  picker.queueChoice({true, (root / "mine").string()});
  char buffer[kPrivateDirectoryBufferSize];
  ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
  EXPECT_EQ(std::string(buffer), (root / "mine").string());
  EXPECT_EQ(storedPath(), (root / "mine").string());
  EXPECT_EQ(picker.requests().size(), 2u);
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_NE(messages.messages()[1].text.find((root / "shared" / "planted").string() + " is a link"), std::string::npos);
  EXPECT_EQ(judgePrivateDirectory((root / "mine").string()).path, "");
  // Nothing was written anywhere but in the settings, and nothing made
  // where a link points.
  for (const auto& [path, bytes] : before) EXPECT_EQ(text(path), bytes) << path;
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "gone")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "theirs" / "not made")));
}

}  // namespace

namespace {

// A private directory not made yet, stored or the data folder's own, is
// made only where the rule lets the program act on it: in another user's
// folder, in one other members of its group may write, or in one every
// user may write, nothing is made, not even for a moment. The one box
// names the folder and the rule's reason, the picker follows, and the
// folder it would have been made in is left as it was. As root and as an
// ordinary account, for whom each of those folders is writable.
TEST_F(PrivateDirectory, NothingIsMadeWhereTheRuleRefusesThePlace) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  constexpr gid_t kTeam = 12346;  // a group of no one in particular: it may hold others
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  for (const uid_t writer : {uid_t{0}, kNobody}) {
    ASSERT_NO_FATAL_FAILURE(giveSettingsTo(writer));
    const fs::path run = root / (writer == 0 ? "root" : "nobody");
    makeOwnedFolder(run, writer, 0755);
    makeOwnedFolder(run / "theirs", kAnother, 0777);
    makeOwnedFolder(run / "team", writer, 02775);
    ASSERT_EQ(::chown((run / "team").c_str(), writer, kTeam), 0);
    makeOwnedFolder(run / "open", 0, 01777);
    const struct {
      fs::path stored;     // empty: none stored, the data folder's own is looked for
      fs::path dataHome;
      fs::path place;      // the folder it would be made in
      std::string reason;  // the box's, after the folder's path
    } cases[] = {
        {run / "theirs" / "private", {}, run / "theirs",
         (run / "theirs").string() + " belongs to another user (user number 12345)"},
        {run / "team" / "private", {}, run / "team", "other users of its group may write " + (run / "team").string()},
        {run / "open" / "private", {}, run / "open", "every user may write " + (run / "open").string()},
        {{}, run / "theirs" / "data", run / "theirs",
         (run / "theirs").string() + " belongs to another user (user number 12345)"},
        {{}, run / "team" / "data", run / "team", "other users of its group may write " + (run / "team").string()},
    };
    const auto lookEach = [&] {
      std::string out;
      for (const auto& c : cases) {
        const std::string folder = !c.stored.empty() ? c.stored.string() : (c.dataHome / "korvanta/private").string();
        registry::writeValue("2.4.4", "PATH", c.stored.string());
        setenv("XDG_DATA_HOME", (c.dataHome.empty() ? run / "unused" : c.dataHome).c_str(), 1);
        messages.clear();
        picker = folderpicker::RecordingFolderPicker();
        char buffer[kPrivateDirectoryBufferSize];
        if (getPrivateDirectory(buffer, sizeof buffer, nullptr)) out += folder + ": taken\n";
        if (picker.requests().size() != 1) out += folder + ": no picker\n";
        if (messages.messages().size() != 1 ||
            messages.messages()[0].text.find(folder + "\n" + c.reason + ".\n") == std::string::npos)
          out += folder + ": " + (messages.messages().empty() ? "no box" : messages.messages()[0].text) + "\n";
        std::error_code ignored;
        if (!fs::is_empty(c.place, ignored)) out += c.place.string() + ": something was made there\n";
      }
      return out;
    };
    EXPECT_EQ(writer == 0 ? lookEach() : asNobody(lookEach), "") << (writer == 0 ? "root" : "nobody");
  }
}

// A stored folder behind a folder its user may not search may well be
// there: it is not called gone, and nothing is tried there. The start's
// one box says it cannot be reached and why, naming that folder, and the
// picker follows; the verdict the options dialog gives (judgePrivateDirectory)
// says the same. As an ordinary account: root may search any folder.
TEST_F(PrivateDirectory, AStoredFolderTheSystemDoesNotLetTheUserReachIsSaidSo) {
  const bool asRoot = ::geteuid() == 0;
  const uid_t user = asRoot ? kNobody : ::geteuid();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  fs::create_directories(root / "closed" / "mine");
  if (asRoot) {
    ASSERT_EQ(::chown((root / "closed" / "mine").c_str(), user, user), 0);
    ASSERT_NO_FATAL_FAILURE(giveSettingsTo(user));
  }
  ASSERT_EQ(::chmod((root / "closed").c_str(), asRoot ? 0700 : 0600), 0);
  const std::string reason = "it cannot be reached: " + std::string(std::strerror(EACCES)) + " (the folder " +
                             (root / "closed").string() + " may not be searched)";
  const auto lookEach = [&] {
    std::string out;
    for (const fs::path& stored : {root / "closed" / "mine", root / "closed" / "mine" / "deeper"}) {
      registry::writeValue("2.4.4", "PATH", stored.string());
      messages.clear();
      picker = folderpicker::RecordingFolderPicker();
      char buffer[kPrivateDirectoryBufferSize];
      if (getPrivateDirectory(buffer, sizeof buffer, nullptr)) out += stored.string() + ": taken\n";
      if (picker.requests().size() != 1) out += stored.string() + ": no picker\n";
      const std::string said = "The program's folder for its own files (options, aspects, lists) cannot be reached.\n" +
                               stored.string() + "\n" + reason + ".\n";
      if (messages.messages().size() != 1 || messages.messages()[0].text.rfind(said, 0) != 0)
        out += (messages.messages().empty() ? "no box" : messages.messages()[0].text) + "\n";
      if (whyNoPrivateDirectory().path != stored.string() || whyNoPrivateDirectory().reason != reason)
        out += "told to scripts: " + whyNoPrivateDirectory().reason + "\n";
      const PrivateDirectoryVerdict verdict = judgePrivateDirectory(stored.string());
      if (verdict.state != PrivateDirectoryVerdict::State::unreachable || verdict.path != stored.string() ||
          verdict.reason != reason)
        out += "the verdict: " + verdict.path + ": " + verdict.reason + "\n";
    }
    return out;
  };
  EXPECT_EQ(asRoot ? asNobody(lookEach) : lookEach(), "");
  ASSERT_EQ(::chmod((root / "closed").c_str(), 0700), 0);
  // The folder was there all along, and nothing was made in it.
  EXPECT_TRUE(fs::is_empty(root / "closed" / "mine"));
}

}  // namespace

namespace {

// The settings file picks the folder whose files the program acts on: one
// another user could change (in that user's folder, in a folder every user
// may write, or itself writable by another user through its access list) is
// not read. One box names the file and why; the default folder is taken and
// nothing is stored in that file; the folder it names is left untouched.
TEST_F(PrivateDirectory, ASettingsFileAnotherUserCouldChangeIsNotRead) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  makeOwnedFolder(root / "named", 0, 0700);
  const std::string text = "[2.4.4]\nPATH=" + (root / "named").string() + "\n";
  const auto plant = [&](const fs::path& config, uid_t owner, mode_t folderMode) {
    makeOwnedFolder(config, owner, folderMode);
    makeOwnedFolder(config / "KORVANTA_COMPANY", owner, folderMode);
    makeOwnedFile(config / "KORVANTA_COMPANY" / "Korvanta_US.ini", text, owner, 0644);
  };
  plant(root / "theirs", kAnother, 0755);
  plant(root / "open", 0, 0777);
  plant(root / "acl", 0, 0755);
  setAccessList(root / "acl/KORVANTA_COMPANY/Korvanta_US.ini", "u::rw-,g::r--,o::r--,u:12345:rw-,m::rw-");
  // Root's own settings, reached through a member's link in a team's
  // folder (3775: its members add entries, each kept to its owner).
  plant(root / "ours", 0, 0700);
  makeOwnedFolder(root / "team", 0, 03775);
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(root / "ours", root / "team" / "config", kAnother));
  const struct {
    fs::path config;
    std::string reason;
  } cases[] = {
      {root / "theirs", (root / "theirs").string() + " belongs to another user (user number 12345)"},
      {root / "open", "every user may write " + (root / "open").string()},
      {root / "acl", "user number 12345 may write it through its access list"},
      {root / "team" / "config", (root / "team" / "config").string() +
                                     " is a link that another user made (user number 12345), who may change where it leads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    setenv("XDG_CONFIG_HOME", c.config.c_str(), 1);
    fs::remove_all(root / "userdata");
    messages.clear();
    char buffer[kPrivateDirectoryBufferSize];
    for (int call = 0; call < 2; ++call) ASSERT_TRUE(getPrivateDirectory(buffer, sizeof buffer, nullptr));
    EXPECT_EQ(std::string(buffer), (root / "userdata" / "korvanta" / "private").string());
    ASSERT_EQ(messages.messages().size(), 1u);
    const std::string file = (c.config / "KORVANTA_COMPANY" / "Korvanta_US.ini").string();
    EXPECT_EQ(messages.messages()[0].text.rfind("The settings file is not read: another user could change", 0), 0u)
        << messages.messages()[0].text;
    EXPECT_NE(messages.messages()[0].text.find(file + "\n" + c.reason + ".\n"), std::string::npos)
        << messages.messages()[0].text;
    std::string value;
    EXPECT_FALSE(registry::readValue("2.4.4", "PATH", value));
    EXPECT_EQ(registry::whySettingsFileRefused(), c.reason);
    const std::vector<uint8_t> bytes = readBytes(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    EXPECT_TRUE(fs::is_empty(root / "named"));
  }
}

// A settings file behind a folder its user may not search is the system's
// to refuse, not one another user could change: no box says so, and the
// one box of the run, that the settings cannot keep the folder the program
// takes, names the file and the system's reason. As an ordinary account:
// root may search any folder.
TEST_F(PrivateDirectory, ASettingsFileTheSystemRefusesIsNamedAsTheSystemsRefusal) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  makeOwnedFolder(root / "closed", 0, 0700);
  makeOwnedFolder(root / "closed" / "config", kNobody, 0755);
  makeOwnedFolder(root / "closed" / "config" / "KORVANTA_COMPANY", kNobody, 0755);
  makeOwnedFile(root / "closed" / "config" / "KORVANTA_COMPANY" / "Korvanta_US.ini", "[2.4.4]\nPATH=/\n", kNobody,
                0644);
  makeOwnedFolder(root / "data", kNobody, 0755);
  const std::string settings = (root / "closed" / "config" / "KORVANTA_COMPANY" / "Korvanta_US.ini").string();
  const std::string failed = asNobody([&] {
    setenv("XDG_CONFIG_HOME", (root / "closed" / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    std::string out;
    if (!registry::whySettingsFileRefused().empty())
      out += "refused by the rule: " + registry::whySettingsFileRefused() + "\n";
    messages.clear();
    char buffer[kPrivateDirectoryBufferSize];
    if (!getPrivateDirectory(buffer, sizeof buffer, nullptr)) out += "no private directory\n";
    else if (std::string(buffer) != (root / "data" / "korvanta" / "private").string()) out += "took " + std::string(buffer) + "\n";
    if (messages.messages().size() != 1) out += std::to_string(messages.messages().size()) + " boxes\n";
    for (const msgbox::Message& m : messages.messages())
      if (m.text.find("another user") != std::string::npos || m.text.find(settings + "\n") == std::string::npos ||
          m.text.find(": Permission denied.\n") == std::string::npos)
        out += "a box: " + m.text + "\n";
    return out;
  });
  EXPECT_EQ(failed, "");
}

}  // namespace
