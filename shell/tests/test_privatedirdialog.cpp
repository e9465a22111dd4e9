// The private-directory dialog: the new folder gets copies of the options and
// aspects files unless it has its own, is stored, and the application reads
// its options and aspects from it; any failure leaves the old directory in
// force and the new folder as it was.
#include <gtest/gtest.h>

#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/otheruser.h"
#include "shell/tests/settingsworld.h"

namespace {

using shell::DlgRepertoirePrive;

class PrivateDirectoryDialog : public SettingsWorld {
 protected:
  // Types the folder into 1543 and presses OK; true when the dialog closed.
  bool choose(const std::string& folder) {
    bool closed = false;
    run<DlgRepertoirePrive>(10602, [&](DlgRepertoirePrive& d) {
      current = textOf(d, 1542).toStdString();
      setText(d, 1543, QString::fromStdString(folder));
      click(d, 1);
      closed = d.result() == QDialog::Accepted;
      if (!closed) focusedOnNew = focused(d, 1543);
    });
    return closed;
  }
  std::map<std::string, std::vector<uint8_t>> contents(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      files[e.path().filename().string()] = readBytes(e.path());
    return files;
  }
  bool focusedOnNew = false;
  std::string current;  // what 1542 showed
};

TEST_F(PrivateDirectoryDialog, CopiesStoresAndReloads) {
  options().defaultCountry[0] = 'X';  // in memory only: the copy is of the file
  const Options* old = app->holders.options.get();
  const auto oldFiles = contents(privateDir);
  const std::filesystem::path fresh = root / "fresh";
  std::filesystem::create_directory(fresh);
  // Typed with a trailing '/': stored as typed, no doubled separator.
  ASSERT_TRUE(choose(fresh.string() + "/"));
  EXPECT_EQ(current, privateDir.string());
  EXPECT_EQ(storedPath(), fresh.string() + "/");
  EXPECT_EQ(readBytes(fresh / kOptionsFileName), readBytes(privateDir / kOptionsFileName));
  EXPECT_EQ(readBytes(fresh / "aspectsk244.kvt"), readBytes(privateDir / "aspectsk244.kvt"));
  EXPECT_NE(app->holders.options.get(), old);
  EXPECT_STREQ(options().defaultCountry, "USA");
  EXPECT_EQ(app->holders.aspects->getCount(), 5u);
  EXPECT_EQ(contents(privateDir), oldFiles);  // the old folder is never written
  for (const auto& e : std::filesystem::directory_iterator(fresh))
    EXPECT_TRUE(e.path().filename() == kOptionsFileName || e.path().filename() == "aspectsk244.kvt")
        << e.path();
}

// A folder with an options file of its own keeps it, and it becomes the
// application's; the same folder again changes nothing.
TEST_F(PrivateDirectoryDialog, KeepsTheFilesTheFolderHas) {
  const std::filesystem::path own = root / "own";
  std::filesystem::create_directory(own);
  std::unique_ptr<Options> theirs = makeDefaultOptions();
  std::snprintf(theirs->defaultCountry, sizeof theirs->defaultCountry, "%s", "India");
  std::vector<uint8_t> bytes(Options::kStoredSize);
  encodeOptions(*theirs, bytes.data());
  writeBytes(own / kOptionsFileName, bytes);
  ASSERT_TRUE(choose(own.string()));
  EXPECT_EQ(readBytes(own / kOptionsFileName), bytes);
  EXPECT_STREQ(options().defaultCountry, "India");

  const auto files = contents(own);
  ASSERT_TRUE(choose(own.string()));
  EXPECT_EQ(contents(own), files);
  EXPECT_EQ(storedPath(), own.string());
  for (const auto& m : messages.messages()) ADD_FAILURE() << m.caption << " " << m.text;
}

// Refused: the box under "Error", the focus on 1543, nothing stored. Left
// empty, as it starts, the field changes nothing: no box, nothing stored or
// read again.
TEST_F(PrivateDirectoryDialog, RefusesWhatCannotBeTheDirectory) {
  const Options* before = app->holders.options.get();
  EXPECT_TRUE(choose(""));
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(app->holders.options.get(), before);
  EXPECT_EQ(storedPath(), privateDir.string());
  // The longest folder the directory reader finds again is 257 bytes long.
  std::filesystem::path deep = root;
  while (deep.string().size() < 258 - 101) deep /= std::string(100, 'd');
  deep /= std::string(258 - deep.string().size() - 1, 'e');
  ASSERT_EQ(deep.string().size(), 258u);
  std::filesystem::create_directories(deep);
  std::filesystem::create_directory(root / "relative");
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(root);
  for (const std::string& folder : {(root / "missing").string(), std::string("relative"), std::string(" "),
                                    deep.string(), (root / "program/libmedeph.so").string()}) {
    SCOPED_TRACE(folder);
    messages.clear();
    focusedOnNew = false;
    EXPECT_FALSE(choose(folder));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "Not a correct value for this field\nNew private Korvanta directory: an existing folder, named from "
              "the root (beginning with /), at most 257 characters.");
    EXPECT_EQ(messages.messages()[0].caption, "Error");
    EXPECT_TRUE(focusedOnNew);
    EXPECT_EQ(storedPath(), privateDir.string());
  }
  std::filesystem::current_path(cwd);
  // One byte shorter is taken.
  const std::filesystem::path fits = deep.parent_path() / std::string(deep.filename().string().size() - 1, 'e');
  std::filesystem::create_directory(fits);
  EXPECT_TRUE(choose(fits.string()));
}

// A folder another user could change is refused as at start: the box names
// the folder, the link or the file once, and why; nothing is stored,
// copied or read again.
TEST_F(PrivateDirectoryDialog, RefusesAFolderAnotherUserCouldChangeNamingItOnce) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const std::filesystem::path shared = root / "shared", theirs = root / "theirs", open = root / "open",
                              holding = root / "holding";
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(shared, 0, 01777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(theirs, kAnother, 0755));
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(theirs, shared / "planted", kAnother));
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(root / "gone", shared / "dangling", kAnother));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(open, 0, 0777));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(holding, 0, 0700));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFile(holding / kOptionsFileName, "x", kAnother, 0644));
  // A team's folder (3775: its members add entries, each kept to its owner)
  // where a member's link leads to a folder that would be taken.
  const std::filesystem::path team = root / "team", ours = root / "ours";
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(team, 0, 03775));
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(ours, 0, 0700));
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(ours, team / "member", kAnother));
  const Options* before = app->holders.options.get();
  const auto oldFiles = contents(privateDir);
  const struct {
    std::filesystem::path typed;
    std::string refusal;           // after "New private Korvanta directory: "
    std::filesystem::path folder;  // the folder it names, looked at without following a link
  } cases[] = {
      {shared / "planted",
       (shared / "planted").string() + " is a link that another user made in a folder every user may write", theirs},
      {shared / "dangling",
       (shared / "dangling").string() + " is a link that another user made in a folder every user may write", {}},
      {shared / "planted" / "sub",
       (shared / "planted" / "sub").string() + ": " + (shared / "planted").string() +
           " is a link that another user made in a folder every user may write",
       theirs},
      {theirs, theirs.string() + " belongs to another user (user number 12345)", theirs},
      {team / "member",
       (team / "member").string() + " is a link that another user made (user number 12345), who may change where it leads",
       ours},
      {open, "every user may write " + open.string(), open},
      {holding, (holding / kOptionsFileName).string() + ": it belongs to another user (user number 12345)", holding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto files = c.folder.empty() ? decltype(contents(c.folder)){} : contents(c.folder);
    messages.clear();
    focusedOnNew = false;
    EXPECT_FALSE(choose(c.typed.string()));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "Not a correct value for this field\nNew private Korvanta directory: " + c.refusal + ".");
    EXPECT_EQ(messages.messages()[0].caption, "Error");
    EXPECT_TRUE(focusedOnNew);
    EXPECT_EQ(storedPath(), privateDir.string());
    if (!c.folder.empty()) {
      EXPECT_EQ(contents(c.folder), files);
    }
  }
  for (const char* link : {"planted", "dangling"}) EXPECT_TRUE(std::filesystem::is_symlink(shared / link));
  EXPECT_TRUE(std::filesystem::is_symlink(team / "member"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root / "gone")));
  EXPECT_EQ(app->holders.options.get(), before);
  EXPECT_EQ(contents(privateDir), oldFiles);
}

// A folder behind one its user may not search may well be there: it is
// refused with the start's words (judgePrivateDirectory), that it cannot
// be reached, the system's reason and the folder that may not be
// searched, never the words of a folder that is not there; nothing is
// stored. As an ordinary account (root may search any folder): the dialog
// itself when the test runs as one, its form as "nobody" when it runs as
// root.
TEST_F(PrivateDirectoryDialog, AFolderTheSystemDoesNotLetTheUserReachIsRefusedWithTheSystemsReason) {
  const bool asRoot = ::geteuid() == 0;
  const std::filesystem::path closed = root / "closed", behind = closed / "mine";
  std::filesystem::create_directories(behind);
  if (asRoot) {
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(::chown(behind.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(closed.c_str(), asRoot ? 0700 : 0600), 0);
  const std::string said = "Not a correct value for this field\nNew private Korvanta directory: " + behind.string() +
                           ": it cannot be reached: " + std::strerror(EACCES) + " (the folder " + closed.string() +
                           " may not be searched).";
  if (asRoot) {
    EXPECT_EQ(asNobody([&]() -> std::string {
                std::unique_ptr<Options> options;
                std::unique_ptr<MemTabAspects> aspects;
                shell::PrivateDirectoryForm form(options, aspects);
                form.newDirectory = behind.string();
                const std::optional<shell::Refusal> refused = form.ok(nullptr);
                if (!refused) return "taken";
                return refused->text == said && refused->focus == 1543 ? "" : refused->text;
              }),
              "");
  } else {
    messages.clear();
    EXPECT_FALSE(choose(behind.string()));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, said);
    EXPECT_TRUE(focusedOnNew);
  }
  ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
  EXPECT_EQ(storedPath(), privateDir.string());
  EXPECT_TRUE(std::filesystem::is_empty(behind));
}

// A copy that fails half-way, or a refused store: the box, this OK's copies
// removed, the old directory in force and untouched.
TEST_F(PrivateDirectoryDialog, AFailureLeavesTheOldDirectoryInForce) {
  const auto oldFiles = contents(privateDir);
  const Options* old = app->holders.options.get();
  const std::filesystem::path target = root / "target";
  std::filesystem::create_directory(target);
  {
    ScopedFileSizeLimit limit(10000);
    EXPECT_FALSE(choose(target.string()));
  }
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot write in file:");
  EXPECT_EQ(messages.messages()[0].text, (target / kOptionsFileName).string() + "\nFile too large");
  EXPECT_TRUE(std::filesystem::is_empty(target));

  // The settings cannot hold a line break: the store fails after the copies.
  messages.clear();
  const std::filesystem::path odd = root / "two\nlines";
  std::filesystem::create_directory(odd);
  EXPECT_FALSE(choose(odd.string()));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Error writing to the registry!\n" + registry::settingsFilePath() +
                                             "\nthe value holds a line break, which a settings file cannot hold");
  EXPECT_TRUE(std::filesystem::is_empty(odd));

  EXPECT_EQ(storedPath(), privateDir.string());
  EXPECT_EQ(app->holders.options.get(), old);
  EXPECT_EQ(contents(privateDir), oldFiles);
}

// Browse puts the picked folder into 1543; Cancel after it changes nothing.
TEST_F(PrivateDirectoryDialog, BrowseThenCancel) {
  picker.queueChoice({true, (root / "program").string()});
  run<DlgRepertoirePrive>(10602, [&](DlgRepertoirePrive& d) {
    click(d, 1541);
    EXPECT_EQ(textOf(d, 1543).toStdString(), (root / "program").string());
    click(d, 2);
  });
  ASSERT_EQ(picker.requests().size(), 1u);
  EXPECT_EQ(picker.requests()[0].title, "Private Korvanta directory");
  EXPECT_EQ(storedPath(), privateDir.string());
  EXPECT_FALSE(std::filesystem::exists(root / "program" / kOptionsFileName));
}

}  // namespace
