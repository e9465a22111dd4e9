#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "documents/horoscopefile.h"
#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "foundation/temporaries.h"
#include "foundation/tests/lookalikenames.h"
#include "foundation/tests/moderefusal.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/tests/unwrittenfifo.h"
#include "platform/filedialogs.h"

namespace {

namespace fs = std::filesystem;

class HoroscopeFile : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    dialogs = std::make_unique<filedialogs::ScopedFileDialogs>(recorder);
    std::strcpy(options.horoscopeDirectory, root.c_str());
    chart = std::make_unique<EnrCarteDuCielAffiche>();
    fillSampleChart(chart->chart);
  }
  void TearDown() override {
    dialogs.reset();
    PrivateWorld::TearDown();
  }
  std::string file(const char* name) const { return (root / name).string(); }
  std::string xmlOf(const CarteduCiel& c) const {
    const mystring t = horoscopeToXml(c);
    return std::string(t.getText(), static_cast<size_t>(t.getLength()));
  }

  // Save as to `path` is refused with one box giving the reason, and the
  // chart stays modified.
  void expectSaveAsRefused(const std::string& path) {
    SCOPED_TRACE(path);
    messages.clear();
    recorder.queueChosen({path});
    bool reported = false;
    EXPECT_FALSE(chart->Save(nullptr, &options, true, false, &reported));
    EXPECT_TRUE(reported);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, path + "\nPermission denied");
    EXPECT_EQ(messages.messages()[0].caption, "Cannot create file!");
    EXPECT_EQ(chart->modified, 1);
  }

  // A link at `at` to `to`, owned by `owner`.
  static void plant(const std::string& to, const fs::path& at, uid_t owner) {
    fs::create_symlink(to, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
  }

  // As an ordinary user, the modified chart saved as `another` (through
  // another user's link) and then as `own` (through the user's own): what
  // went otherwise than refused then saved, followed by the boxes shown.
  std::string savedAsNobodyThrough(const fs::path& another, const fs::path& own) {
    messages.clear();
    chart->modified = 1;
    return asNobody([&] {
      std::string out;
      recorder.queueChosen({another.string()});
      if (chart->Save(nullptr, &options, true, false)) out += "saved through another user's link\n";
      recorder.queueChosen({own.string()});
      if (!chart->Save(nullptr, &options, true, false)) out += "not saved through the user's own link\n";
      for (const msgbox::Message& m : messages.messages()) out += m.text + "\n";
      return out;
    });
  }

  filedialogs::RecordingFileDialogs recorder;
  std::unique_ptr<filedialogs::ScopedFileDialogs> dialogs;
  Options options;
  std::unique_ptr<EnrCarteDuCielAffiche> chart;
};

TEST_F(HoroscopeFile, NewChartSavesThroughTheDialog) {
  const std::string path = file("smith.xml");
  recorder.queueChosen({path});
  ASSERT_TRUE(chart->Save(nullptr, &options, false, true));
  ASSERT_EQ(recorder.requests().size(), 1u);
  const filedialogs::FileDialogRequest& r = recorder.requests()[0];
  EXPECT_EQ(r.kind, filedialogs::Kind::Save);
  EXPECT_EQ(r.title, "Save Smith As");
  EXPECT_EQ(r.filter, "(Korvanta horoscope file *.xml)|*.xml|");
  EXPECT_EQ(r.defaultExtension, "xml");
  EXPECT_EQ(r.initialDirectory, root.string());
  EXPECT_EQ(r.fileName, "");
  EXPECT_EQ(r.flags, 0x806u);
  EXPECT_EQ(r.maxPathLength, PATH_MAX - 1);
  EXPECT_EQ(chart->modified, 0);
  EXPECT_STREQ(chart->filePath, path.c_str());
  EXPECT_EQ(readWhole(path), xmlOf(chart->chart));
  EXPECT_TRUE(messages.messages().empty());

  // Saved again without Save As: no dialog; with confirmation, a Yes/No box.
  chart->modified = 1;
  messages.queueAnswer(msgbox::Answer::no);
  EXPECT_FALSE(chart->Save(nullptr, &options, false, true));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, path);
  EXPECT_EQ(messages.messages()[0].caption, "Save Smith 2000-01-01 12:00:00.00 GD As :");
  EXPECT_EQ(messages.messages()[0].buttons, msgbox::Buttons::yesNo);
  EXPECT_EQ(chart->modified, 1);
  EXPECT_TRUE(chart->Save(nullptr, &options, false, false));
  EXPECT_EQ(recorder.requests().size(), 1u);
  EXPECT_EQ(chart->modified, 0);
}

// A chart saved beside the user's own files whose names look like an
// earlier version's temporaries, days old, removes none of them.
TEST_F(HoroscopeFile, ASaveRemovesNoFileOfTheUserBesideIt) {
  leaveLookAlikes(root);
  forgetSweptFoldersForTesting();  // the first save of a run
  recorder.queueChosen({file("smith.xml")});
  ASSERT_TRUE(chart->Save(nullptr, &options, true, false));
  EXPECT_EQ(readWhole(file("smith.xml")), xmlOf(chart->chart));
  EXPECT_EQ(lookAlikesGone(root), "");
}

TEST_F(HoroscopeFile, FailedSaveAsKeepsThePathAndTheFlag) {
  const std::string path = file("smith.xml");
  recorder.queueChosen({path});
  ASSERT_TRUE(chart->Save(nullptr, &options, false, false));
  chart->modified = 1;
  recorder.queueChosen({file("missing-folder/other.xml")});
  EXPECT_FALSE(chart->Save(nullptr, &options, true, false));
  EXPECT_EQ(recorder.requests().back().title, "Save smith.xml As");
  EXPECT_STREQ(chart->filePath, path.c_str());
  EXPECT_EQ(chart->modified, 1);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, file("missing-folder/other.xml") + "\nNo such file or directory");
  EXPECT_EQ(messages.messages()[0].caption, "Cannot create file!");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::error);
  // Cancelled dialog: nothing written, nothing shown.
  recorder.queueCancelled();
  EXPECT_FALSE(chart->Save(nullptr, &options, true, false));
  EXPECT_EQ(messages.messages().size(), 1u);
}

// Long names: a path beyond the old 259-byte buffer saves under its own
// name; a name the system refuses (over 255 bytes) gets one box with the path
// and the system's reason, and nothing is written.
TEST_F(HoroscopeFile, LongNamesSaveWholeOrAreRefusedWithTheSystemsReason) {
  std::filesystem::path folder = root;
  while (folder.string().size() < 120) folder /= std::string(30, 'f');
  std::filesystem::create_directories(folder);
  struct Case {
    size_t nameBytes;  // with ".xml"
    bool saved;
  };
  for (const Case& c : {Case{204, true}, Case{255, true}, Case{300, false}}) {
    SCOPED_TRACE(c.nameBytes);
    const std::string path = (folder / (std::string(c.nameBytes - 4, 'D') + ".xml")).string();
    ASSERT_GT(path.size(), 259u);
    messages.clear();
    chart->modified = 1;
    chart->filePath[0] = 0;
    recorder.queueChosen({path});
    bool reported = false;
    EXPECT_EQ(chart->Save(nullptr, &options, true, false, &reported), c.saved);
    if (c.saved) {
      EXPECT_TRUE(messages.messages().empty());
      EXPECT_STREQ(chart->filePath, path.c_str());
      EXPECT_EQ(readWhole(path), xmlOf(chart->chart));
    } else {
      EXPECT_TRUE(reported);
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_EQ(messages.messages()[0].text, path + "\nFile name too long");
      EXPECT_EQ(messages.messages()[0].caption, "Cannot create file!");
      EXPECT_EQ(chart->modified, 1);
    }
  }
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u) << "nothing else written";
}

TEST_F(HoroscopeFile, ReadOnlyFileIsRefusedAndKept) {
  const std::string path = file("locked.xml");
  writeWhole(path, "old contents");
  chmod(path.c_str(), 0444);
  std::strcpy(chart->filePath, path.c_str());
  bool reported = false;
  EXPECT_FALSE(chart->Save(nullptr, &options, false, false, &reported));
  EXPECT_TRUE(reported);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, path + "\nPermission denied");
  EXPECT_EQ(messages.messages()[0].caption, "Cannot create file!");
  EXPECT_EQ(chart->modified, 1);
  EXPECT_EQ(readWhole(path), "old contents");
}

// The boxes of a horoscope file the system refuses name the file and the
// system's reason in the user's language where Windows-1252 holds it, else
// in English, never the locale's UTF-8 bytes: a file its user may not write
// (Save), one its user may not read (Open), a folder that is not there
// (Save as).
TEST_F(HoroscopeFile, RefusalsGiveTheSystemsReasonInTheUsersLanguage) {
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const std::string locked = file("B\xC3\xA9r\xC3\xA9nice.xml"), shown = (root / "B\xE9r\xE9nice.xml").string();
  writeWhole(locked, xmlOf(chart->chart));
  const std::string missing = file("Dossier \xC3\xA9t\xC3\xA9/x.xml");
  inEachLanguage([&](const SystemSays& says) {
    messages.clear();
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    std::strcpy(chart->filePath, locked.c_str());
    chart->modified = 1;
    EXPECT_FALSE(chart->Save(nullptr, &options, false, false));
    ASSERT_EQ(::chmod(locked.c_str(), 0644), 0);
    recorder.queueChosen({missing});
    EXPECT_FALSE(chart->Save(nullptr, &options, true, false));
    {
      const ModeRefusal unreadable(locked, 0);
      ASSERT_TRUE(unreadable.holds());
      CarteduCiel read;
      EXPECT_FALSE(loadHoroscopeFile(locked.c_str(), &read, nullptr, true));
    }
    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[0].text, shown + "\n" + says.eacces);
    EXPECT_EQ(messages.messages()[1].text, (root / "Dossier \xE9t\xE9/x.xml").string() + "\n" + says.enoent);
    EXPECT_EQ(messages.messages()[2].text, shown + "\n" + says.eacces);
    EXPECT_EQ(messages.messages()[2].caption, "Cannot open file:");
  });
}

TEST_F(HoroscopeFile, SymbolicLinkIsFollowed) {
  fs::create_directory(root / "charts");
  const std::string target = file("charts/real.xml");
  writeWhole(target, "old");
  fs::create_symlink("charts/real.xml", root / "link.xml");
  std::strcpy(chart->filePath, file("link.xml").c_str());
  ASSERT_TRUE(chart->Save(nullptr, &options, false, false));
  EXPECT_TRUE(fs::is_symlink(root / "link.xml"));
  EXPECT_EQ(readWhole(target), xmlOf(chart->chart));
}

// In a shared folder every user may write and that keeps each entry to its
// owner (1777, as /tmp), Save as over a link that another user made there is
// refused with the reason and follows it nowhere: for root, the link's
// root-only target is left as it was and a link to a name not made yet makes
// nothing; for an ordinary user, the user's own start-up file the link leads
// to is left as it was, while the user's own link in that folder is saved
// through.
TEST_F(HoroscopeFile, SaveAsFollowsNoLinkAnotherUserPlantedInASharedFolder) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const fs::path secret = root / "secret", shared = root / "shared", home = root / "home";
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  for (const fs::path& folder : {secret, shared, home}) fs::create_directory(folder);
  ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  const std::string shadow = (secret / "shadow").string(), bashrc = (home / ".bashrc").string(),
                    own = (home / "own.xml").string();
  writeWhole(shadow, "root only");
  for (const std::string& f : {bashrc, own}) {
    writeWhole(f, "mine");
    ASSERT_EQ(::chown(f.c_str(), kNobody, kNobody), 0);
  }
  plant(shadow, shared / "chart.xml", kNobody);
  plant((secret / "new.xml").string(), shared / "new.xml", kNobody);
  plant(bashrc, shared / "bashrc.xml", kAnother);
  plant(own, shared / "own.xml", kNobody);

  for (const char* name : {"chart.xml", "new.xml"}) {
    expectSaveAsRefused((shared / name).string());
    EXPECT_TRUE(fs::is_symlink(shared / name));
  }
  EXPECT_EQ(readWhole(shadow), "root only");
  EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator()), 1);

  EXPECT_EQ(savedAsNobodyThrough(shared / "bashrc.xml", shared / "own.xml"),
            (shared / "bashrc.xml").string() + "\nPermission denied\n");
  EXPECT_EQ(readWhole(bashrc), "mine");
  EXPECT_EQ(readWhole(own), xmlOf(chart->chart));
}

// The same where the link stands for a folder of the path: Save as into
// another user's link to a folder, planted in a shared sticky folder, or
// through the user's own link that leads on to it, is refused with the
// reason; root's chart in the folder it names is left as it was and no new
// chart is made there. An ordinary user is refused the same way into its
// own folder, and the user's own link to a folder is saved through.
TEST_F(HoroscopeFile, SaveAsFollowsNoFolderLinkAnotherUserPlantedInASharedFolder) {
  SKIP_UNLESS_ROOT();
  constexpr uid_t kAnother = 12345;
  const fs::path vdir = root / "secret" / "vdir", shared = root / "shared", home = root / "home";
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  fs::create_directories(vdir);
  fs::create_directories(home / "charts");
  fs::create_directory(shared);
  ASSERT_EQ(::chmod((root / "secret").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  for (const fs::path& f : {home, home / "charts"}) ASSERT_EQ(::chown(f.c_str(), kNobody, kNobody), 0);
  const std::string roots = (vdir / "f.xml").string(), users = (home / "charts" / "f.xml").string();
  writeWhole(roots, "root's chart");
  writeWhole(users, "the user's chart");
  ASSERT_EQ(::chown(users.c_str(), kNobody, kNobody), 0);
  plant(vdir.string(), shared / "b_dirlink", kNobody);
  plant("b_dirlink", shared / "r_dirlink", 0);
  plant(vdir.string(), shared / "r_own", 0);
  plant((home / "charts").string(), shared / "x_dirlink", kAnother);
  plant((home / "charts").string(), shared / "n_own", kNobody);

  for (const char* name : {"b_dirlink/f.xml", "b_dirlink/new.xml", "r_dirlink/f.xml"})
    expectSaveAsRefused((shared / name).string());
  EXPECT_EQ(readWhole(roots), "root's chart");
  EXPECT_EQ(std::distance(fs::directory_iterator(vdir), fs::directory_iterator()), 1);
  recorder.queueChosen({(shared / "r_own/f.xml").string()});
  EXPECT_TRUE(chart->Save(nullptr, &options, true, false));
  EXPECT_EQ(readWhole(roots), xmlOf(chart->chart));

  EXPECT_EQ(savedAsNobodyThrough(shared / "x_dirlink/f.xml", shared / "n_own/f.xml"),
            (shared / "x_dirlink/f.xml").string() + "\nPermission denied\n");
  EXPECT_EQ(readWhole(users), xmlOf(chart->chart));
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "charts"), fs::directory_iterator()), 1);
}

// As an ordinary user: the user's own chart of a group the user is not in
// (what an administrator's chown leaves) is saved over and stays the user's;
// a FIFO in a chart's place is refused as not a regular file and kept.
TEST_F(HoroscopeFile, AUsersOwnChartOfTheRootGroupIsSavedAndAFifoRefused) {
  SKIP_UNLESS_ROOT();
  const std::string path = file("now.xml"), fifo = file("pipe.xml");
  writeWhole(path, "old contents");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& e : fs::recursive_directory_iterator(root)) ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(root.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(path.c_str(), kNobody, 0), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const std::string failed = asNobody([&] {
    std::string out;
    std::strcpy(chart->filePath, path.c_str());
    if (!chart->Save(nullptr, &options, false, false)) out += "not saved\n";
    std::strcpy(chart->filePath, fifo.c_str());
    if (chart->Save(nullptr, &options, false, false)) out += "the FIFO was replaced\n";
    for (const msgbox::Message& m : messages.messages()) out += m.text + "\n";
    return out;
  });
  EXPECT_EQ(failed, fifo + "\nnot a regular file\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(readWhole(path), xmlOf(chart->chart));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(HoroscopeFile, OpenDeliversTheFileAsAChart) {
  const std::string path = file("smith.xml");
  writeWhole(path, xmlOf(chart->chart));
  recorder.queueChosen({path});
  std::unique_ptr<EnrCarteDuCielAffiche> opened;
  bool cancelled = true;
  ASSERT_TRUE(openHoroscopeFile(&opened, nullptr, nullptr, &options, cancelled, nullptr));
  EXPECT_FALSE(cancelled);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->modified, 0);
  EXPECT_STREQ(opened->filePath, path.c_str());
  EXPECT_EQ(xmlOf(opened->chart), xmlOf(chart->chart));
  const filedialogs::FileDialogRequest& r = recorder.requests()[0];
  EXPECT_EQ(r.kind, filedialogs::Kind::Open);
  EXPECT_EQ(r.title, "Open horoscope file");
  EXPECT_EQ(r.flags, 0x1804u);
  EXPECT_EQ(r.initialDirectory, root.string());

  // Cancel: true and cancelled, nothing changed.
  recorder.queueCancelled();
  std::unique_ptr<EnrCarteDuCielAffiche> none;
  EXPECT_TRUE(openHoroscopeFile(&none, nullptr, nullptr, &options, cancelled, "Superpose"));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(recorder.requests().back().title, "Superpose");
  // A failed dialog: false.
  recorder.queueFailed(filedialogs::kErrorGeneral);
  EXPECT_FALSE(openHoroscopeFile(&none, nullptr, nullptr, &options, cancelled, nullptr));
  EXPECT_FALSE(cancelled);
  EXPECT_FALSE(openHoroscopeFile(nullptr, nullptr, nullptr, &options, cancelled, nullptr));
}

TEST_F(HoroscopeFile, RefusedFileLeavesEverythingAsItWas) {
  const std::string good = xmlOf(chart->chart);
  const size_t sidereal = good.find("<siderealtime>") + 14;
  const size_t doc = good.find("?>") + 2;
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;  // the box's line under the path
  } cases[] = {
      {"truncated.xml", good.substr(0, good.size() - 200), "line "},
      {"empty.xml", "", "the file is empty"},
      {"huge.xml", good.substr(0, good.find("<id>") + 4) + std::string(2 * 1024 * 1024, 'x') +
                       good.substr(good.find("</id>")), "the file is larger than 1 MiB"},
      {"nosex.xml", good.substr(0, good.find("<sex>")) + good.substr(good.find("</person>")),
       "no sex 0, 1 or 2 in <person>"},
      // A sidereal time written without its unit.
      {"unitless.xml", good.substr(0, sidereal) + "1.5" + good.substr(good.find("</siderealtime>")),
       "bad <siderealtime>"},
      {"nul.xml", good.substr(0, 100) + '\0' + good.substr(100),
       "The file holds a NUL byte (at byte 100): a horoscope file holds none."},
      {"dtd.xml", good.substr(0, doc) + "<!DOCTYPE horoscope []>" + good.substr(doc),
       "a document type declaration is not allowed"},
  };
  for (const Case& k : cases) {
    messages.clear();
    const std::string path = file(k.name);
    writeWhole(path, k.bytes);
    recorder.queueChosen({path});
    std::unique_ptr<EnrCarteDuCielAffiche> opened;
    bool cancelled = true;
    EXPECT_FALSE(openHoroscopeFile(&opened, nullptr, nullptr, &options, cancelled, nullptr)) << k.name;
    EXPECT_EQ(opened, nullptr) << k.name;
    ASSERT_EQ(messages.messages().size(), 1u) << k.name;
    const std::string& text = messages.messages()[0].text;
    ASSERT_EQ(text.rfind(path + "\n", 0), 0u) << text;
    const std::string reason = text.substr(path.size() + 1);
    EXPECT_EQ(reason.find('\n'), std::string::npos) << text;
    if (k.reason == "line ")
      EXPECT_EQ(reason.rfind(k.reason, 0), 0u) << reason;
    else if (k.name == std::string("dtd.xml"))
      EXPECT_NE(reason.find(k.reason), std::string::npos) << reason;  // after its line and column
    else
      EXPECT_EQ(reason, k.reason);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot open file:");
    EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::warning);
    // The caller's chart is never half filled.
    CarteduCiel mine;
    std::strcpy(mine.person.lastname, "Mine");
    EXPECT_FALSE(loadHoroscopeFile(path.c_str(), &mine, nullptr, false));
    EXPECT_STREQ(mine.person.lastname, "Mine");
    EXPECT_EQ(mine.person.sex, 0);
  }
  EXPECT_FALSE(loadHoroscopeFile(file("absent.xml").c_str(), &chart->chart, nullptr, false));
  EXPECT_FALSE(loadHoroscopeFile(nullptr, &chart->chart, nullptr, false));

  // A missing file and a folder say so, unlike a damaged file.
  messages.clear();
  EXPECT_FALSE(loadHoroscopeFile(file("absent.xml").c_str(), &chart->chart, nullptr, true));
  EXPECT_FALSE(loadHoroscopeFile(root.c_str(), &chart->chart, nullptr, true));
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text, file("absent.xml") + "\nNo such file or directory");
  EXPECT_EQ(messages.messages()[1].text, root.string() + "\nIs a directory");

  // A FIFO (which no program writes to) and a device are no horoscope files:
  // refused at once, not read and not taken for empty files.
  messages.clear();
  UnwrittenFifo fifo(file("pipe.xml"));
  std::filesystem::create_symlink("/dev/zero", file("zero.xml"));
  for (const char* name : {"pipe.xml", "zero.xml"})
    EXPECT_FALSE(loadHoroscopeFile(file(name).c_str(), &chart->chart, nullptr, true)) << name;
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text, file("pipe.xml") + "\nnot a regular file");
  EXPECT_EQ(messages.messages()[1].text, file("zero.xml") + "\nnot a regular file");
  EXPECT_FALSE(fifo.readerWaited());
}

// Without a display the box is printed, the reason included.
TEST_F(HoroscopeFile, RefusedFileIsPrintedWithItsReasonWithoutADisplay) {
  const std::string good = xmlOf(chart->chart);
  const std::string path = file("unitless.xml");
  writeWhole(path, good.substr(0, good.find("<siderealtime>") + 14) + "1.5" +
                       good.substr(good.find("</siderealtime>")));
  msgbox::StderrPresenter printer;
  msgbox::ScopedPresenter printed(printer);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(loadHoroscopeFile(path.c_str(), &chart->chart, nullptr, true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[warning] Cannot open file: " + path + "\nbad <siderealtime>\n");
}

}  // namespace
