#include "platform/help.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/tests/unwrittenfifo.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"

namespace {

// A program folder of its own with a help folder in it.
class HelpBinding : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvanta-help-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setProgramDirectory(dir_.string());
    help::resetHelp();
  }
  void TearDown() override {
    help::resetHelp();
    setProgramDirectory("");
    std::filesystem::remove_all(dir_);
  }
  std::string addPage(const std::string& relative) {
    const std::filesystem::path page = dir_ / relative;
    std::filesystem::create_directories(page.parent_path());
    std::ofstream(page) << "<html><body>Welcome</body></html>";
    return page.string();
  }

  std::filesystem::path dir_;
  help::RecordingHelpViewer viewer_;
  help::ScopedViewer viewerScope_{viewer_};
  msgbox::MessageRecorder boxes_;
  msgbox::ScopedPresenter boxScope_{boxes_};
};

TEST_F(HelpBinding, FilePathJoinsTheProgramFolderAndTheNameWithinTheBuffer) {
  char buffer[260];
  helpFilePath(buffer, sizeof buffer, "Dorudud_ar.ade>default_dlg");
  EXPECT_EQ(std::string(buffer), dir_.string() + "/Dorudud_ar.ade>default_dlg");
  // A short buffer keeps what fits and its NUL.
  char small[8];
  helpFilePath(small, sizeof small, "Dorudud_ar.ade");
  EXPECT_EQ(std::string(small), (dir_.string() + "/Dorudud_ar.ade").substr(0, 7));
}

TEST_F(HelpBinding, FileNamesLoseTheirWindowTypeAndInnerFile) {
  const struct {
    const char* given;
    const char* name;
    const char* folder;
  } cases[] = {
      {"Dorudud_ar.ade", "Dorudud_ar.ade", "help/Dorudud_ar"},
      {"Dorudud_ar.ade>default_dlg", "Dorudud_ar.ade", "help/Dorudud_ar"},
      {"Dorudud_ar.ade::ctxt/ctxt.txt", "Dorudud_ar.ade", "help/Dorudud_ar"},
      {"korvantatools_us.chm>default_dlg", "korvantatools_us.chm", "help/korvantatools_us"},
      {"plain", "plain", "help/plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(help::helpFileName(c.given), c.name) << c.given;
    EXPECT_EQ(help::helpFolder(c.given), (dir_ / c.folder).string()) << c.given;
  }
}

TEST_F(HelpBinding, PresentPageIsShownAndMissingPageFailsWithNoSuchFile) {
  ASSERT_TRUE(initHtmlHelp());
  const std::string page = addPage("help/Dorudud_ar/html/sujets/welcome.htm");
  EXPECT_NE(htmlHelp(nullptr, "Dorudud_ar.ade", help::kDisplayTopic, "html/sujets/welcome.htm"), 0u);
  // The window type is only a way of showing: the same page.
  EXPECT_NE(htmlHelp(nullptr, "Dorudud_ar.ade>default_dlg", help::kDisplayTopic,
                     "HTML/Sujets/WELCOME.htm"),
            0u);
  ASSERT_EQ(viewer_.requests().size(), 2u);
  EXPECT_EQ(viewer_.requests()[0].pagePath, page);
  EXPECT_EQ(viewer_.requests()[1].pagePath, page);

  errno = 0;
  EXPECT_EQ(htmlHelp(nullptr, "Dorudud_ar.ade>default_dlg", help::kDisplayTopic,
                     "html/dialogs/acalculs.htm"),
            0u);
  EXPECT_EQ(errno, ENOENT);
  // What the callers then show.
  showLastError("Dorudud_ar.ade");
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].caption, "GetLastError: Dorudud_ar.ade");
  EXPECT_EQ(boxes_.messages()[0].text, std::strerror(ENOENT));
  EXPECT_EQ(viewer_.requests().size(), 2u);
}

TEST_F(HelpBinding, TopicsNeverLeaveTheirHelpFolder) {
  ASSERT_TRUE(initHtmlHelp());
  addPage("secret.htm");
  addPage("help/Dorudud_ar/a.htm");
  errno = 0;
  EXPECT_EQ(htmlHelp(nullptr, "Dorudud_ar.ade", help::kDisplayTopic, "../../secret.htm"), 0u);
  EXPECT_EQ(errno, ENOENT);
  // A folder is no page.
  EXPECT_EQ(htmlHelp(nullptr, "Dorudud_ar.ade", help::kDisplayTopic, ""), 0u);
  EXPECT_TRUE(viewer_.requests().empty());
}

TEST_F(HelpBinding, RequestsBeforeInitAndAfterExitGiveZeroSilently) {
  addPage("help/Dorudud_ar/html/sujets/welcome.htm");
  errno = 0;
  EXPECT_EQ(htmlHelp(nullptr, "Dorudud_ar.ade", help::kDisplayTopic, "html/sujets/welcome.htm"), 0u);
  EXPECT_EQ(errno, 0);
  ASSERT_TRUE(initHtmlHelp());
  EXPECT_TRUE(help::helpLoaded());
  EXPECT_TRUE(initHtmlHelp());  // a second start changes nothing
  EXPECT_TRUE(exitHtmlHelp());
  EXPECT_FALSE(help::helpLoaded());
  EXPECT_EQ(htmlHelp(nullptr, "Dorudud_ar.ade", help::kDisplayTopic, "html/sujets/welcome.htm"), 0u);
  EXPECT_EQ(errno, 0);
  EXPECT_FALSE(showLastError("Dorudud_ar.ade"));
  EXPECT_TRUE(viewer_.requests().empty());
  EXPECT_TRUE(exitHtmlHelp());  // twice is harmless
}

TEST_F(HelpBinding, ControlHelpShowsThePopUpTextOfTheContextNumber) {
  ASSERT_TRUE(initHtmlHelp());
  std::ofstream(addPage("help/Dorudud_ar/ctxt/ctxt.txt"))
      << "; Pop-up texts.\n"
      << "; .topic 1 in a comment is no topic\n"
      << ".topic 42\r\n"
      << "The first line\r\n"
      << "  ; a comment inside a text is left out\r\n"
      << "  and its continuation.\r\n"
      << "\r\n"
      << "A second paragraph.\r\n"
      << "\r\n"
      << "; ---- a comment between two topics\n"
      << ".TOPIC 60000218\n"
      << "Last name & more.\n"
      << ".topic 43\n"
      << ".topic 42\n"
      << "A second text of 42 is not taken.\n"
      << ".topic x\n"
      << "not a topic line: part of 42's text, which is skipped\n";
  int item = 0;
  showControlHelp({1561, 42, &item}, "Dorudud_ar.ade::ctxt/ctxt.txt");
  EXPECT_EQ(help::lastPopupPair().controlId, 1561u);
  EXPECT_EQ(help::lastPopupPair().contextId, 42u);
  showControlHelp({218, 60000218, nullptr}, "Dorudud_ar.ade::CTXT/Ctxt.txt");
  // A number without a topic, and one whose topic has no text: the same notice.
  showControlHelp({7, 99, nullptr}, "Dorudud_ar.ade::ctxt/ctxt.txt");
  showControlHelp({8, 43, nullptr}, "Dorudud_ar.ade::ctxt/ctxt.txt");
  ASSERT_EQ(viewer_.popups().size(), 4u);
  EXPECT_EQ(viewer_.popups()[0].item, &item);
  EXPECT_EQ(viewer_.popups()[0].text, "The first line and its continuation.\nA second paragraph.");
  EXPECT_EQ(viewer_.popups()[1].text, "Last name & more.");
  EXPECT_EQ(viewer_.popups()[2].text, help::kNoPopupText);
  EXPECT_EQ(viewer_.popups()[3].text, help::kNoPopupText);
  EXPECT_TRUE(viewer_.requests().empty());
  EXPECT_TRUE(boxes_.messages().empty());

  std::map<uint32_t, std::string> texts;
  ASSERT_TRUE(help::readPopupTexts(dir_.string() + "/help/Dorudud_ar/ctxt/ctxt.txt", texts));
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts.count(1), 0u);
}

TEST_F(HelpBinding, ControlHelpSkipsTheDialogAndStaticTexts) {
  ASSERT_TRUE(initHtmlHelp());
  std::ofstream(addPage("help/Dorudud_ar/ctxt/ctxt.txt")) << ".topic 77\nSomething.\n";
  for (int control : {0, -3, 0xFFFF}) {
    showControlHelp({control, 77, nullptr}, "Dorudud_ar.ade::ctxt/ctxt.txt");
    EXPECT_EQ(help::lastPopupPair().controlId, 0u) << control;
  }
  EXPECT_TRUE(viewer_.popups().empty());
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(HelpBinding, ControlHelpWithoutItsTextFileSaysSo) {
  ASSERT_TRUE(initHtmlHelp());
  showControlHelp({1561, 42, nullptr}, "Dorudud_ar.ade::ctxt/ctxt.txt");
  ASSERT_EQ(boxes_.messages().size(), 1u);
  // The box names the file it looked for and why it could not read it.
  const std::string popupFile = dir_.string() + "/help/Dorudud_ar/ctxt/ctxt.txt";
  EXPECT_EQ(boxes_.messages()[0].text, popupFile + "\n" + std::strerror(ENOENT));
  EXPECT_EQ(boxes_.messages()[0].caption, "GetLastError");
  // A file there that cannot be read (a FIFO no program writes to): refused
  // at once, with its reason.
  std::filesystem::create_directories(dir_ / "help/Dorudud_ar/ctxt");
  {
    UnwrittenFifo fifo(popupFile);
    showControlHelp({1561, 42, nullptr}, "Dorudud_ar.ade::ctxt/ctxt.txt");
    EXPECT_FALSE(fifo.readerWaited());
  }
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_EQ(boxes_.messages()[1].text, popupFile + "\nnot a regular file");
  std::filesystem::remove(popupFile);
  std::filesystem::create_directory(popupFile);
  showControlHelp({1561, 42, nullptr}, "Dorudud_ar.ade::ctxt/ctxt.txt");
  ASSERT_EQ(boxes_.messages().size(), 3u);
  EXPECT_EQ(boxes_.messages()[2].text, popupFile + "\n" + std::strerror(EISDIR));
  std::filesystem::remove(popupFile);
  // A help file naming no inner file has no pop-ups either.
  errno = 0;
  const uint32_t pairs[4] = {1561, 42, 0, 0};
  EXPECT_EQ(htmlHelp(nullptr, "Dorudud_ar.ade", help::kHelpWmHelp, pairs), 0u);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(viewer_.popups().empty());
  EXPECT_EQ(help::innerFileName("Dorudud_ar.ade::ctxt/ctxt.txt"), "ctxt/ctxt.txt");
  EXPECT_EQ(help::innerFileName("Dorudud_ar.ade>default_dlg"), "");
}

TEST_F(HelpBinding, FailingViewerKeepsItsError) {
  ASSERT_TRUE(initHtmlHelp());
  addPage("help/Dorudud_ar/html/sujets/welcome.htm");
  viewer_.fail = true;
  errno = 0;
  EXPECT_EQ(htmlHelp(nullptr, "Dorudud_ar.ade", help::kDisplayTopic, "html/sujets/welcome.htm"), 0u);
  EXPECT_EQ(errno, EIO);
}

}  // namespace
