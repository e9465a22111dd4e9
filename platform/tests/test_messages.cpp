#include "platform/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

namespace {

class SystemBoxes : public testing::Test {
 protected:
  msgbox::MessageRecorder recorder_;
  msgbox::ScopedPresenter scope_{recorder_};
};

TEST_F(SystemBoxes, NoErrorShowsNothing) {
  errno = 0;
  EXPECT_FALSE(showLastError("options"));
  EXPECT_TRUE(recorder_.messages().empty());
}

TEST_F(SystemBoxes, LastErrorShowsTheSystemTextUnderGetLastError) {
  errno = ENOENT;
  const std::string expected = std::strerror(ENOENT);
  ASSERT_TRUE(showLastError("options"));
  EXPECT_EQ(errno, 0);
  ASSERT_EQ(recorder_.messages().size(), 1u);
  const msgbox::Message& box = recorder_.messages()[0];
  EXPECT_EQ(box.text, expected);
  EXPECT_EQ(box.caption, "GetLastError: options");
  EXPECT_EQ(box.icon, msgbox::Icon::error);
  EXPECT_EQ(box.buttons, msgbox::Buttons::ok);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_TRUE(box.taskModal);
}

// Under a French locale (as the graphical program runs) the system's text
// comes in UTF-8; the box receives it in Windows-1252 like every other text.
TEST_F(SystemBoxes, TranslatedSystemTextIsWindows1252) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.utf8"))
    GTEST_SKIP() << "no French locale installed";
  const std::string translated = std::strerror(EPERM);
  errno = EPERM;
  const bool shown = showLastError("options");
  std::setlocale(LC_ALL, saved.c_str());
  if (translated != "Op\xC3\xA9ration non permise") GTEST_SKIP() << "no French system messages";
  ASSERT_TRUE(shown);
  ASSERT_EQ(recorder_.messages().size(), 1u);
  EXPECT_EQ(recorder_.messages()[0].text, "Op\xE9ration non permise");
}

TEST_F(SystemBoxes, CaptionWithoutContextAndCutTo199) {
  errno = EACCES;
  ASSERT_TRUE(showLastError(nullptr));
  errno = EACCES;
  const std::string longName(300, 'n');
  ASSERT_TRUE(showLastError(longName.c_str()));
  ASSERT_EQ(recorder_.messages().size(), 2u);
  EXPECT_EQ(recorder_.messages()[0].caption, "GetLastError");
  EXPECT_EQ(recorder_.messages()[1].caption, "GetLastError: " + std::string(199 - 14, 'n'));
}

// The loader leaves errno meaningless: its own reason is what the box shows,
// even with errno at 0, and errno is left alone.
TEST_F(SystemBoxes, LoaderErrorShowsTheLoadersReason) {
  errno = 0;
  showLoaderError("libtcl8.6.so", "libtcl8.6.so: cannot open shared object file");
  showLoaderError(nullptr, "");
  ASSERT_EQ(recorder_.messages().size(), 2u);
  EXPECT_EQ(recorder_.messages()[0].caption, "GetLastError: libtcl8.6.so");
  EXPECT_EQ(recorder_.messages()[0].text, "libtcl8.6.so: cannot open shared object file");
  EXPECT_EQ(recorder_.messages()[0].icon, msgbox::Icon::error);
  EXPECT_TRUE(recorder_.messages()[0].taskModal);
  EXPECT_EQ(recorder_.messages()[1].caption, "GetLastError");
  EXPECT_EQ(recorder_.messages()[1].text, "unknown error");
  EXPECT_EQ(errno, 0);
}

TEST_F(SystemBoxes, FileDialogErrors) {
  int owner = 0;
  recorder_.queueAnswer(msgbox::Answer::ok);
  EXPECT_EQ(reportFileDialogError(&owner, kFileDialogBufferTooSmall), msgbox::Answer::ok);
  reportFileDialogError(nullptr, 0xFFFF);
  ASSERT_EQ(recorder_.messages().size(), 2u);
  const msgbox::Message& tooMany = recorder_.messages()[0];
  EXPECT_EQ(tooMany.text, "Too many files selected");
  EXPECT_EQ(tooMany.caption, "");
  EXPECT_EQ(tooMany.icon, msgbox::Icon::information);
  EXPECT_EQ(tooMany.owner, &owner);
  EXPECT_EQ(recorder_.messages()[1].text, "Error running common dialog box");
}

}  // namespace
