// The interpretation file list dialog: lines checked into boxes and
// selections, edits of the lines, and an OK that saves the list file first
// and then rebuilds every index.
#include <gtest/gtest.h>

#include <QListWidget>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>

#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/otheruser.h"
#include "platform/notice.h"
#include "platform/strings.h"
#include "shell/astrodialogs.h"
#include "shell/tests/settingsworld.h"

namespace {

// Writes into one folder fail as on a full disk (ENOSPC) while an object
// lives: the system call itself answers so, whoever makes it.
std::atomic<bool> folderFull{false};
std::string fullFolder;

class ScopedFullFolder {
 public:
  explicit ScopedFullFolder(const std::filesystem::path& folder) {
    fullFolder = folder.string() + "/";
    folderFull = true;
  }
  ~ScopedFullFolder() { folderFull = false; }
};

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (folderFull.load() && size > 0) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(fullFolder, 0) == 0) {
      errno = ENOSPC;
      return -1;
    }
  }
  return ::syscall(SYS_write, fd, data, size);
}

namespace {

using shell::DlgListInter;

class InterpretationListDialog : public SettingsWorld {
 protected:
  std::string text(int i) const {
    return (root / "program" / ("txtinterpretation/us/inter_us" + std::to_string(i) + ".txt")).string();
  }
  std::filesystem::path listFile() const { return privateDir / kInterpretationListFileName; }
  std::filesystem::path indexFile(int id) const { return privateDir / ("index" + std::to_string(id) + ".kvt"); }

  // The lines of the application's list.
  std::vector<std::string> appLines() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < app->holders.interpretation->getCount(); ++i)
      out.push_back(shell::InterpretationListForm::lineOf(*app->holders.interpretation->at(i)));
    return out;
  }
  static QListWidget* listOf(QDialog& d) { return d.findChild<QListWidget*>("5001"); }
  static void selectRow(QDialog& d, int row) { listOf(d)->setCurrentRow(row); }

  // The texts and captions of the boxes shown since the last look.
  std::vector<std::pair<std::string, std::string>> boxes() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const msgbox::Message& m : messages.messages()) out.emplace_back(m.text, m.caption);
    messages.clear();
    return out;
  }
  // A file of that many bytes.
  std::string file(const std::string& name, size_t bytes) {
    const std::filesystem::path p = root / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
    return p.string();
  }
  // A file that exists and cannot be opened for reading.
  std::string unreadable() {
    if (geteuid() != 0) {
      const std::string p = file("locked.txt", 10);
      std::filesystem::permissions(p, std::filesystem::perms::none);
      return p;
    }
    return "/proc/sys/vm/compact_memory";  // write only, even for the superuser
  }
};

// Each kind of bad line gives its own box, then the general one, with the
// offending (or the earlier equal) line selected; nothing changes.
TEST_F(InterpretationListDialog, BadLinesGiveTheirBoxesAndSelection) {
  const std::string general = "Error processing file list";
  const std::string item = "Item is not valid. Number of item = ";
  const std::string idTakes = "\nId: digits only, a number from 1 to 2147483647.";
  // Line 1's file named in capitals: another file, the same line to the list.
  const std::string upper = (std::filesystem::path(text(1)).parent_path() / "INTER_US1.TXT").string();
  std::filesystem::copy_file(text(1), upper);
  // An existing file whose path takes 300 bytes in fewer than 259 characters.
  const std::string first(120, 'a');
  std::string second;
  while ((root / first / second / "t.txt").string().size() + 2 <= 300) second += "\xc3\xa9";
  while ((root / first / second / "t.txt").string().size() < 300) second += "b";
  const std::string deepPath = file(first + "/" + second + "/t.txt", 5);
  ASSERT_EQ(deepPath.size(), 300u);
  const std::string lockedPath = unreadable();
  const std::string openPath = file("open.txt", 5);
  std::filesystem::permissions(openPath, std::filesystem::perms::all);
  // A text past 2 GiB, sparse: it costs no disk.
  const std::string hugePath = (root / "huge.txt").string();
  std::ofstream(hugePath, std::ios::binary) << "<a name=first>First</a>";
  std::filesystem::resize_file(hugePath, (uintmax_t{1} << 31) + 100);

  struct Case {
    const char* name;
    std::string id, path;  // what the added line (a copy of line 0) becomes
    std::vector<std::pair<std::string, std::string>> boxes;
    int selected;
  } cases[] = {
      {"same line in another case", "1", upper, {{"Duplicated file was found.", "Error"}}, 0},
      {"missing", "4", (root / "none.txt").string(),
       {{(root / "none.txt").string() + "\nNo such file or directory", "Error: file does not exist:"}}, 3},
      {"no path", "4", "", {{"\nNo such file or directory", "Error: file does not exist:"}}, 3},
      {"empty", "4", file("empty.txt", 0), {{(root / "empty.txt").string(), "Error: file size is invalid:"}}, 3},
      {"unreadable", "4", lockedPath, {{lockedPath + "\nPermission denied", "Error: file cannot open as read only file:"}}, 3},
      {"a folder", "4", root.string(), {{root.string() + "\nIs a directory", "Error: file cannot open as read only file:"}}, 3},
      {"every user may write it", "4", openPath,
       {{openPath + "\nevery user may write it", "Error: file cannot open as read only file:"}}, 3},
      {"past 2 GiB", "4", hugePath,
       {{hugePath + "\nit holds 2147483748 bytes, more than the 2147483647 bytes an index addresses",
         "Error: file is too large:"}},
       3},
      {"no identifier", "", upper, {{item + "4" + idTakes, "Error"}}, 3},
      {"identifier too large", "9999999999", upper, {{item + "4" + idTakes, "Error"}}, 3},
      {"identifier with a sign", "+4", upper, {{item + "4" + idTakes, "Error"}}, 3},
      {"identifier 1 twice", "1", upper + "x", {{item + "1", "Error"}}, 0},
      {"300-byte path", "4", deepPath, {{item + "4\nPath: at most 259 characters (300 given).", "Error"}}, 3},
  };
  std::filesystem::copy_file(text(1), upper + "x");

  const std::vector<std::string> before = appLines();
  const std::vector<uint8_t> fileBefore = readBytes(listFile());
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    takeRefreshes();
    run<DlgListInter>(10612, [&](DlgListInter& d) {
      selectRow(d, 0);
      click(d, 5003);
      ASSERT_EQ(listOf(d)->currentRow(), 3);
      setText(d, 5006, QString::fromStdString(c.id));
      setText(d, 5005, QFile::decodeName(QByteArray::fromStdString(c.path)));
      boxes();
      click(d, 1);
      if (c.boxes.size() == 1 && c.boxes[0].first.rfind(item, 0) == 0) {
        EXPECT_EQ(boxes(), c.boxes);
      } else {
        auto expected = c.boxes;
        expected.emplace_back(general, "Error");
        EXPECT_EQ(boxes(), expected);
      }
      EXPECT_EQ(listOf(d)->currentRow(), c.selected);
      EXPECT_TRUE(d.isVisible());
      click(d, 2);
    });
    EXPECT_EQ(appLines(), before);
    EXPECT_EQ(readBytes(listFile()), fileBefore);
    EXPECT_TRUE(takeRefreshes().empty());
  }
}

TEST_F(InterpretationListDialog, FieldsRewriteLinesAddCopiesDeleteKeepsOne) {
  run<DlgListInter>(10612, [&](DlgListInter& d) {
    QListWidget* list = listOf(d);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(textOf(d, 5006), "1");
    EXPECT_EQ(textOf(d, 5005).toStdString(), text(1));
    // The fields rewrite the selected line, blanks around them removed.
    selectRow(d, 1);
    setText(d, 5005, QStringLiteral("  /x/y.txt "));
    EXPECT_EQ(list->item(1)->text(), "2 /x/y.txt");
    // Add copies the selection to the end and selects it.
    click(d, 5003);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3)->text(), "2 /x/y.txt");
    EXPECT_EQ(list->currentRow(), 3);
    // Deleting the last selects the new last; the first, the new first.
    click(d, 5002);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(textOf(d, 5006), "3");
    selectRow(d, 0);
    click(d, 5002);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(textOf(d, 5006), "2");
    click(d, 5002);
    click(d, 5002);
    EXPECT_EQ(list->count(), 1);  // the last line stays
    // Browse puts the chosen file into the path field and the line.
    fileDialogs.queueChosen({text(3)});
    click(d, 5004);
    ASSERT_EQ(fileDialogs.requests().size(), 1u);
    EXPECT_EQ(fileDialogs.requests()[0].title, "Interpretation text file");
    EXPECT_EQ(fileDialogs.requests()[0].filter, "(*.txt)|*.txt|(*.*)|*.*|");
    EXPECT_EQ(list->item(0)->text().toStdString(), "3 " + text(3));
    click(d, 2);
  });
  EXPECT_EQ(app->holders.interpretation->getCount(), 3u);
}

// OK without a change indexes every file again and writes the list anew,
// with the wait notice; an edit reaches the application's list and the file.
TEST_F(InterpretationListDialog, OkRebuildsIndexesAndSavesTheList) {
  notice::RecordingNotices notices;
  notice::ScopedNotices showing(notices);
  std::filesystem::remove(indexFile(2));
  const int64_t listTime = mtimeOf(listFile());
  const int64_t indexTime = mtimeOf(indexFile(1));
  run<DlgListInter>(10612, [&](DlgListInter& d) {
    click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_TRUE(std::filesystem::exists(indexFile(2)));
  EXPECT_NE(mtimeOf(indexFile(1)), indexTime);
  EXPECT_NE(mtimeOf(listFile()), listTime);
  ASSERT_EQ(notices.entries().size(), 3u);
  EXPECT_EQ(notices.entries()[0].text, stringTableText(3410));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(app->holders.interpretation->at(i)->state, kInterpretationReady);
  EXPECT_TRUE(takeRefreshes().empty());

  const std::string extra = file("extra.txt", 40);
  run<DlgListInter>(10612, [&](DlgListInter& d) {
    selectRow(d, 2);
    setText(d, 5006, "7");
    setText(d, 5005, QString::fromStdString(extra));
    click(d, 1);
  });
  InterpretationListHolder reread = loadInterpretationList();
  ASSERT_EQ(reread->getCount(), 3u);
  EXPECT_EQ(reread->at(2)->id, 7);
  EXPECT_STREQ(reread->at(2)->path, extra.c_str());
  EXPECT_EQ(appLines(), std::vector<std::string>({"1 " + text(1), "2 " + text(2), "7 " + extra}));
  EXPECT_TRUE(std::filesystem::exists(indexFile(7)));
}

// A list file that cannot be written (a full disk, a file-size limit) is
// named in the box with the system's reason, and leaves the list, its file
// and the indexes as they were; Cancel afterwards keeps them so.
TEST_F(InterpretationListDialog, FailedSaveNamesTheFileAndChangesNothing) {
  const std::vector<std::string> before = appLines();
  const std::vector<uint8_t> fileBefore = readBytes(listFile());
  const int64_t indexTime = mtimeOf(indexFile(1));
  const struct {
    const char* what;
    bool fullDisk;
    const char* reason;
  } cases[] = {{"full disk", true, "No space left on device"}, {"file-size limit", false, "File too large"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run<DlgListInter>(10612, [&](DlgListInter& d) {
      selectRow(d, 0);
      click(d, 5002);  // a line deleted
      {
        std::optional<ScopedFullFolder> full;
        std::optional<ScopedFileSizeLimit> limit;
        if (c.fullDisk) {
          full.emplace(privateDir);
        } else {
          limit.emplace(100);
        }
        click(d, 1);
      }
      EXPECT_EQ(boxes(), (std::vector<std::pair<std::string, std::string>>{
                             {listFile().string() + "\n" + c.reason, "Cannot write in file:"}}));
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(appLines(), before);
      EXPECT_EQ(readBytes(listFile()), fileBefore);
      click(d, 2);
    });
    EXPECT_EQ(appLines(), before);
    EXPECT_EQ(readBytes(listFile()), fileBefore);
    EXPECT_EQ(mtimeOf(indexFile(1)), indexTime);
    for (const auto& e : std::filesystem::directory_iterator(privateDir))
      EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
  }
}

// A text behind a link another member made in the team's folder (root's,
// 3775: the members may add entries, each kept to its owner), which the
// member may put another link in place of at any time, is refused at OK
// with the link named, whatever it leads to (root's own text here), and
// nothing changes. The folder's owner is root, the member another account,
// which only root can make.
TEST_F(InterpretationListDialog, ATextBehindAnotherMembersLinkInTheTeamsFolderIsRefused) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const std::filesystem::path team = root / "team";
  ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(team, 0, 03775));
  ASSERT_NO_FATAL_FAILURE(makeOwnedLink(text(1), team / "text", 12345));
  const std::string link = (team / "text").string();
  const std::vector<std::string> before = appLines();
  const std::vector<uint8_t> fileBefore = readBytes(listFile());
  run<DlgListInter>(10612, [&](DlgListInter& d) {
    selectRow(d, 0);
    click(d, 5003);
    setText(d, 5006, QStringLiteral("4"));
    setText(d, 5005, QFile::decodeName(QByteArray::fromStdString(link)));
    boxes();
    click(d, 1);
    EXPECT_EQ(boxes(), (std::vector<std::pair<std::string, std::string>>{
                           {link + "\n" + link + " is a link that another user made (user number 12345), who may "
                                                  "change where it leads",
                            "Error: file cannot open as read only file:"},
                           {"Error processing file list", "Error"}}));
    EXPECT_EQ(listOf(d)->currentRow(), 3);
    click(d, 2);
  });
  EXPECT_EQ(appLines(), before);
  EXPECT_EQ(readBytes(listFile()), fileBefore);
}

}  // namespace
