#include <gtest/gtest.h>

#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/notice.h"

using namespace filedialogs;

TEST(FileDialogs, NoPresenterCancelsAtOnce) {
  FileDialogRequest request;
  request.title = "Open horoscope file";
  EXPECT_EQ(runFileDialog(request).outcome, Outcome::Cancelled);
}

TEST(FileDialogs, RecorderKeepsRequestsAndAnswersInOrder) {
  RecordingFileDialogs fake;
  ScopedFileDialogs scope(fake);
  fake.queueChosen({"/tmp/a.xml", "/tmp/b.xml"}, 2);
  fake.queueFailed(kErrorGeneral);
  FileDialogRequest request;
  request.flags = kAllowMultiSelect | kFileMustExist;
  request.filter = "(Korvanta horoscope file *.xml)|*.xml|";
  FileDialogResult first = runFileDialog(request);
  ASSERT_EQ(first.outcome, Outcome::Chosen);
  EXPECT_EQ(first.paths, (std::vector<std::string>{"/tmp/a.xml", "/tmp/b.xml"}));
  EXPECT_EQ(first.filterIndex, 2);
  EXPECT_EQ(runFileDialog(request).outcome, Outcome::Failed);
  EXPECT_EQ(runFileDialog(request).outcome, Outcome::Cancelled);  // queue empty
  ASSERT_EQ(fake.requests().size(), 3u);
  EXPECT_EQ(fake.requests()[0].filter, "(Korvanta horoscope file *.xml)|*.xml|");
}

TEST(FileDialogs, SingleSelectionKeepsOnePathAndLongPathsFail) {
  RecordingFileDialogs fake;
  ScopedFileDialogs scope(fake);
  fake.queueChosen({"/a", "/b"});
  fake.queueChosen({"/" + std::string(300, 'x')});
  FileDialogRequest request;
  FileDialogResult one = runFileDialog(request);
  EXPECT_EQ(one.paths, std::vector<std::string>{"/a"});
  FileDialogResult tooLong = runFileDialog(request);
  EXPECT_EQ(tooLong.outcome, Outcome::Failed);
  EXPECT_EQ(tooLong.errorCode, kErrorBufferTooSmall);
  // The path refused stays in the answer, for the box that names it; a
  // caller that takes any path Linux takes is given it.
  EXPECT_EQ(tooLong.paths, std::vector<std::string>{"/" + std::string(300, 'x')});
  request.maxPathLength = kLongestPath;
  fake.queueChosen({"/" + std::string(300, 'x')});
  EXPECT_EQ(runFileDialog(request).outcome, Outcome::Chosen);
}

TEST(FileDialogs, SplitFilterPairsTextAndPattern) {
  auto pairs = splitFilter("(z*.kvt)|z*.kvt|(*.*)|*.*|");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, "(z*.kvt)");
  EXPECT_EQ(pairs[0].second, "z*.kvt");
  EXPECT_EQ(pairs[1].second, "*.*");
  EXPECT_TRUE(splitFilter("").empty());
  EXPECT_EQ(splitFilter("(a)|*.a|(b)").size(), 1u);
}

TEST(FileDialogs, ANameWithoutExtensionGetsTheChosenTypes) {
  const char* filter = "(rtf files *.rtf)|*.rtf|(html files *.html)|*.html|(all)|*.*|(z)|z*.kvt|";
  EXPECT_EQ(filterExtension(filter, 1), "rtf");
  EXPECT_EQ(filterExtension(filter, 2), "html");
  EXPECT_EQ(filterExtension(filter, 3), "");
  EXPECT_EQ(filterExtension(filter, 4), "");
  EXPECT_EQ(filterExtension(filter, 0), "");
  EXPECT_EQ(filterExtension(filter, 5), "");
  const struct {
    const char* path;
    const char* extension;  // of the name
    const char* withRtf;    // pathWithExtension(path, "rtf")
  } cases[] = {
      {"/h/directions", "", "/h/directions.rtf"},
      {"/h/x.png", "png", "/h/x.png"},
      {"/h/x.JPEG", "JPEG", "/h/x.JPEG"},
      {"/h/charts.2026/wheel", "", "/h/charts.2026/wheel.rtf"},
      {"/h/Dr. Who - calculations", "", "/h/Dr. Who - calculations.rtf"},
      {"/h/.profile", "", "/h/.profile.rtf"},
      {"/h/notes.", "", "/h/notes..rtf"},
      {"/h/archive.backup", "", "/h/archive.backup.rtf"},
      {"plain.txt", "txt", "plain.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nameExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(pathWithExtension(c.path, "rtf"), c.withRtf) << c.path;
  }
  EXPECT_EQ(pathWithExtension("/h/bare", ""), "/h/bare");
}

TEST(FileDialogs, ErrorBoxNamesTheCause) {
  msgbox::MessageRecorder recorder;
  msgbox::ScopedPresenter scope(recorder);
  reportFileDialogError(nullptr, kErrorBufferTooSmall);
  reportFileDialogError(nullptr, kErrorGeneral);
  ASSERT_EQ(recorder.messages().size(), 2u);
  EXPECT_EQ(recorder.messages()[0].text, "Too many files selected");
  EXPECT_EQ(recorder.messages()[1].text, "Error running common dialog box");
  EXPECT_EQ(recorder.messages()[1].icon, msgbox::Icon::information);
}

TEST(Notices, ScopedNoticeShowsThenHides) {
  notice::RecordingNotices fake;
  {
    notice::ScopedNotices install(fake);
    notice::ScopedNotice wait(nullptr, "Please wait");
    ASSERT_EQ(fake.entries().size(), 1u);
    EXPECT_FALSE(fake.entries()[0].hidden);
  }
  EXPECT_TRUE(fake.entries()[0].hidden);
  notice::ScopedNotice none(nullptr, "nobody shows this");  // no presenter: nothing happens
}
