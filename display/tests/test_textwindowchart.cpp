/*
 * Tests the chart-listing text window and the mapping from a chosen file type to a conversion
 * format, using the fakes that TextWindowWorld provides. opener_ records each frame request,
 * dialogs_ and boxes_ replay queued answers and record what was asked, and events are delivered
 * with QCoreApplication::sendEvent the way a frame would deliver them. Each fixture test first
 * opens the window with open(), then drives it by events or by direct command calls. It then
 * checks the title, the document text, the files written under folder_ and the message boxes
 * shown. Conversion tests cover the format chosen by filter index, the extension added to a bare
 * name, the overwrite question, and refusals by the operating system, each reported with the path
 * and the system's reason.
 */
#include <gtest/gtest.h>

#include <QTextBlock>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "display/tests/textwindowfixture.h"
#include "display/textwindowchart.h"
#include "platform/qt/events.h"

using namespace display;
using namespace textwindowtest;

namespace {

// Fixture over TextWindowWorld, whose chart_, options_, dialogs_, boxes_ and opener_ every test
// here reads or queues into; it adds only a way to open the window and a colour probe.
class ChartListingWindow : public TextWindowWorld {
 protected:
  TWAstroTexte* open() {
    // EXPECT_NE rather than ASSERT_NE because a fatal assertion cannot return from a helper with a
    // return value; each caller therefore repeats the check with ASSERT_NE before using the
    // pointer.
    TWAstroTexte* window = openChartListingWindow(context_, chart_, false);
    EXPECT_NE(window, nullptr);
    return window;
  }
  // The colour of the first character of the first paragraph that starts with text.
  static QColor colourOf(const TWAstroTexte& window, const QString& text) {
    // Blocks are walked in document order and the first match wins, so only the first paragraph
    // beginning with the text is examined.
    for (QTextBlock b = window.document()->begin(); b.isValid(); b = b.next())
      if (b.text().startsWith(text)) return b.begin().fragment().charFormat().foreground().color();
    // An invalid QColor when no paragraph matches, so a missing heading makes the colour
    // comparison fail rather than read a nonexistent fragment.
    return {};
  }
};

TEST(ConversionFormat, TheChosenTypeDecidesTheFormat) {
  // Indexes 0, 1 and 6 all give rtfTabs. For example, index 2 gives rtfTable, 3 gives html, 4
  // gives textCrLf and 5 gives textLf.
  const TextFormat formats[] = {TextFormat::rtfTabs, TextFormat::rtfTabs,  TextFormat::rtfTable,
                                TextFormat::html,    TextFormat::textCrLf, TextFormat::textLf,
                                TextFormat::rtfTabs};
  // The bound 6 is inclusive and matches the seven entries; the index streamed after the check
  // names the failing entry.
  for (int index = 0; index <= 6; ++index) EXPECT_EQ(conversionFormat(index), formats[index]) << index;
}

TEST_F(ChartListingWindow, AnUnsavedChartIsTitledByItsNameWithAStar) {
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  // Exactly one frame request, and its kind and icon show which frame the chart listing asks for.
  ASSERT_EQ(opener_.requests.size(), 1u);
  EXPECT_EQ(opener_.requests[0].kind, kMdiChartListing);
  EXPECT_EQ(opener_.requests[0].icon, 950);
  // The title is the chart's last name followed by "*", and the frame shows the same string.
  EXPECT_EQ(window->title(), "Dupont*");
  EXPECT_EQ(window->parentWidget()->windowTitle(), "Dupont*");
  EXPECT_TRUE(window->isReadOnly());
  EXPECT_TRUE(window->toPlainText().contains("Birth data"));
  // Opening attaches the window to the chart as its only view.
  EXPECT_EQ(chart_->views(), std::vector<ChartView*>{window});
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(ChartListingWindow, SaveAsRetitlesAndRefreshesEveryView) {
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  RecordingView other;
  // A second view is attached so the broadcast sent after saving can be counted on a view other
  // than the saving window.
  chart_->AttachWindow(&other);
  const std::string path = folder_.path("dupont.xml");
  dialogs_.queueChosen({path});
  // The save arrives as an event, as the frame sends it; both handled and result must come back
  // set.
  korvanta::SaveEvent save(true);
  QCoreApplication::sendEvent(window, &save);
  EXPECT_TRUE(save.handled);
  EXPECT_TRUE(save.result);
  // After Save As, the title becomes the full path that was chosen.
  EXPECT_EQ(window->title(), QString::fromStdString(path));
  // Exactly one notification reaches the other view; its message and parameters are compared as
  // given.
  ASSERT_EQ(other.messages.size(), 1u);
  EXPECT_EQ(other.messages[0].message, 0x9400u);
  EXPECT_EQ(other.messages[0].wParam, 9u);
  EXPECT_EQ(other.messages[0].lParam, 6);
  // Detached before the stack-allocated view goes out of scope, so the chart keeps no pointer to
  // it.
  chart_->DetachWindow(&other);

  // A cancelled save: the box, and the views refreshed all the same.
  dialogs_.queueCancelled();
  // Called directly this time: a cancelled dialog makes SaveChart return false and brings up the
  // error box.
  EXPECT_FALSE(window->SaveChart(true));
  EXPECT_TRUE(boxShown("Error while saving file or canceled operation."));
}

TEST_F(ChartListingWindow, RefreshesOfOtherKindsChangeNothing) {
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  // The last name changes before any refresh, so a title still reading "Dupont*" proves those
  // masks did not rebuild the text.
  listingtest::setText(chart_->chart.person.lastname, "Bernard");
  for (const uint32_t mask : {2u, 4u, 8u, 0x10u}) {
    korvanta::RefreshEvent refresh(mask, 3);
    QCoreApplication::sendEvent(window, &refresh);
    EXPECT_EQ(window->title(), "Dupont*") << mask;
  }
  // Only the chart-text kind with the rebuild argument rereads the chart, changing both the title
  // and the body.
  korvanta::RefreshEvent rebuild(korvanta::kRefreshChartText, kRefreshRebuild);
  QCoreApplication::sendEvent(window, &rebuild);
  EXPECT_EQ(window->title(), "Bernard*");
  EXPECT_TRUE(window->toPlainText().contains("Bernard"));
}

TEST_F(ChartListingWindow, ReThemingShowsNewColoursWithoutRebuilding) {
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  // The expected QColor(0, 0, 255) below shows that this option value lands in the blue channel.
  options_->titleTextColour = 0x00FF0000;  // blue
  // The first name gets a non-ASCII byte whose UTF-8 form is searched for below: absent after the
  // retheme, present after the rebuild.
  listingtest::setText(chart_->chart.person.firstname, "Zo\xE9");
  korvanta::RefreshEvent retheme(korvanta::kRefreshChartText, kRefreshRetheme);
  QCoreApplication::sendEvent(window, &retheme);
  // A retheme restyles the existing paragraphs, so the heading's colour changes while the text
  // stays the one built at opening.
  EXPECT_EQ(colourOf(*window, "Birth data"), QColor(0, 0, 255));
  EXPECT_FALSE(window->toPlainText().contains(QString::fromUtf8("Zo\xC3\xA9")));  // not rebuilt

  korvanta::RefreshEvent rebuild(korvanta::kRefreshChartText, kRefreshRebuild);
  QCoreApplication::sendEvent(window, &rebuild);
  EXPECT_TRUE(window->toPlainText().contains(QString::fromUtf8("Zo\xC3\xA9")));
}

// "Convert to": the chosen type decides the format whatever the name says;
// a name without an extension gets the type's; the dialog starts in the
// horoscope folder with the document's name.
TEST_F(ChartListingWindow, ConversionsWriteTheChosenType) {
  // horoscopeDirectory is a char array, filled here so that the dialog's initial folder can be
  // checked; the folder path must fit in it.
  std::strcpy(options_->horoscopeDirectory, folder_.dir().c_str());
  // The first name is set before opening so that the proposed file name below can contain it.
  listingtest::setText(chart_->chart.person.firstname, "Marie");
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  // Each case gives the name typed in the dialog, the filter index, the file expected on disk,
  // text the file must contain and text it must not. For example, "directions" with filter 5
  // becomes directions.txt with LF line ends and no CRLF.
  struct Case {
    const char* name;
    int filter;
    const char* written;
    const char* begins;
    const char* lacks;
  } cases[] = {
      {"directions", 5, "directions.txt", "Birth data\n", "\r\n"},
      {"crlf", 4, "crlf.txt", "Birth data\r\n", "{\\rtf"},
      {"lf.TXT", 5, "lf.TXT", "Birth data\n", "\r\n"},
      {"word.doc", 1, "word.doc", "{\\rtf1", "\\cellx"},
      {"table", 2, "table.rtf", "{\\rtf1", "\\tab "},
      {"page.txt", 3, "page.txt", "<HTML>", "{\\rtf"},
      {"named.html", 5, "named.html", "Birth data\n", "<HTML>"},
      {"Dr. Who", 3, "Dr. Who.html", "<HTML>", "{\\rtf"},
  };
  // Snapshot of the window's own text buffer, compared at the end to show that conversions leave
  // it unchanged.
  const std::string before = std::string(window->text()->GetText(), window->text()->GetLength());
  for (const Case& c : cases) {
    // The filter index queued with the path is the type chosen, and through conversionFormat it
    // decides the format, whatever extension the name has.
    dialogs_.queueChosen({folder_.path(c.name)}, c.filter);
    window->EvCommand(kCmConvertTo);
    const std::string written = readFile(folder_.path(c.written));
    EXPECT_NE(written.find(c.begins), std::string::npos) << c.name;
    EXPECT_EQ(written.find(c.lacks), std::string::npos) << c.name;
    // When an extension was added, the bare name must not have been written as well.
    if (std::string(c.name) != c.written) {
      EXPECT_FALSE(std::filesystem::exists(folder_.path(c.name))) << c.name;
    }
  }
  // Only the last dialog request is checked; every conversion in the loop asks with the same
  // settings.
  const filedialogs::FileDialogRequest& r = dialogs_.requests().back();
  // The proposed name is the first name, the last name and " - calculations".
  EXPECT_EQ(r.fileName, "Marie Dupont - calculations");
  EXPECT_EQ(r.initialDirectory, folder_.dir().string());
  EXPECT_EQ(r.defaultExtension, "rtf");
  EXPECT_EQ(r.filter, kConvertFilter);
  EXPECT_EQ(r.flags, filedialogs::kOverwritePrompt | filedialogs::kHideReadOnly | filedialogs::kPathMustExist);
  EXPECT_EQ(std::string(window->text()->GetText(), window->text()->GetLength()), before);  // untouched
  EXPECT_TRUE(boxes_.messages().empty());

  // The name the type's extension makes exists: asked first, No writes nothing.
  std::ofstream(folder_.path("kept.rtf")) << "kept";
  // "kept" with filter 1 gains ".rtf" and collides with the existing file, so the overwrite
  // question is asked before anything is written; No leaves the file's content.
  boxes_.queueAnswer(msgbox::Answer::no);
  dialogs_.queueChosen({folder_.path("kept")}, 1);
  window->CmConvertTo();
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, folder_.path("kept.rtf") + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(readFile(folder_.path("kept.rtf")), "kept");
  boxes_.clear();

  // Cancel: silence. A folder nobody may write in: the box.
  dialogs_.queueCancelled();
  // A cancelled dialog shows no box and writes nothing.
  window->CmConvertTo();
  EXPECT_TRUE(boxes_.messages().empty());
  // Creating a file under /proc fails with ENOENT; the box text is the path followed by that
  // error's message, under the caption "Error".
  dialogs_.queueChosen({"/proc/calculations.rtf"}, 1);
  window->CmConvertTo();
  EXPECT_TRUE(boxShown("Cannot create file!\n/proc/calculations.rtf\nNo such file or directory"));
  EXPECT_EQ(boxes_.messages().back().caption, "Error");

  // A file read-only for everyone: Yes to replacing it, and still the box,
  // for root too; the file stays as it was.
  std::filesystem::permissions(folder_.path("kept.rtf"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
  boxes_.clear();
  boxes_.queueAnswer(msgbox::Answer::yes);
  dialogs_.queueChosen({folder_.path("kept")}, 1);
  window->CmConvertTo();
  // Two boxes: the replace question answered Yes, then the creation error.
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_TRUE(boxShown(("Cannot create file!\n" + folder_.path("kept.rtf") + "\nPermission denied").c_str()));
  EXPECT_EQ(readFile(folder_.path("kept.rtf")), "kept");
}

// "Convert to" refuses only what Linux refuses: a path past the old 259
// bytes is written; a name longer than a folder takes, or a path longer than
// any Linux takes, gives the box with the path and the reason, and nothing
// is written.
TEST_F(ChartListingWindow, ConvertToTakesEveryPathLinuxTakes) {
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  // Used as a folder with a file name appended, so the whole path is longer than the system
  // accepts.
  const std::string tooLong = folder_.pathPastTheLongest();
  const struct Case {
    std::string path;
    int filter;
    const char* begins;  // empty: refused
  } cases[] = {
      {folder_.longPath(275, ".rtf"), 1, "{\\rtf1"},
      {folder_.longPath(1000, ".txt"), 5, "Birth data\n"},
      {folder_.path(std::string(300, 'n') + ".rtf"), 1, ""},
      {tooLong + "/calculations.rtf", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    boxes_.clear();
    dialogs_.queueChosen({c.path}, c.filter);
    window->CmConvertTo();
    // The dialog is limited to PATH_MAX - 1 characters, which leaves room for the terminating NUL
    // in a PATH_MAX buffer.
    EXPECT_EQ(dialogs_.requests().back().maxPathLength, PATH_MAX - 1);
    // The accepted cases must leave no box and a file whose text starts at offset 0. The 275- and
    // 1000-byte paths are accepted; the 300-character single name and the over-long path are
    // refused.
    if (*c.begins) {
      EXPECT_TRUE(boxes_.messages().empty());
      EXPECT_EQ(readFile(c.path).find(c.begins), 0u);
    } else {
      ASSERT_EQ(boxes_.messages().size(), 1u);
      // A refusal reports the path and the system's message for the error, here "File name too
      // long".
      EXPECT_EQ(boxes_.messages()[0].text, "Cannot create file!\n" + c.path + "\nFile name too long");
      EXPECT_EQ(boxes_.messages()[0].caption, "Error");
    }
  }
  size_t files = 0;
  // Only regular files are counted, since longPath may create folders; two files means the refused
  // paths left nothing behind.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder_.dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);
}

TEST_F(ChartListingWindow, TheModifiedFlagAnswersTheFrame) {
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  // The frame asks whether the window's document is modified by sending this event; the window
  // must answer it with a single flag of 1.
  korvanta::ModifiedFlagsEvent query;
  QCoreApplication::sendEvent(window, &query);
  EXPECT_TRUE(query.answered);
  EXPECT_EQ(query.flags, std::vector<int32_t>{1});
}

TEST_F(ChartListingWindow, CancelOnClosingTheLastViewKeepsItAttached) {
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  boxes_.queueAnswer(msgbox::Answer::cancel);
  // Cancel on the save question makes close() return false and keeps the window attached as the
  // chart's only view.
  EXPECT_FALSE(window->close());
  ASSERT_FALSE(boxes_.messages().empty());
  EXPECT_NE(boxes_.messages().front().text.find("Do you want to save horoscope: "), std::string::npos);
  EXPECT_EQ(chart_->views(), std::vector<ChartView*>{window});

  // No: the window closes and the chart leaves the open-chart list with it.
  boxes_.queueAnswer(msgbox::Answer::no);
  // No lets CanClose succeed and detaches the window from the chart.
  EXPECT_TRUE(window->CanClose());
  EXPECT_TRUE(chart_->views().empty());
  const int before = openCharts_->count();
  // Clearing the recorded frames deletes them and their windows, and only then does the open-chart
  // count drop by one.
  opener_.frames.clear();  // the frame deletes its window
  EXPECT_EQ(openCharts_->count(), before - 1);
}

TEST_F(ChartListingWindow, ThePictureCommandGoesThroughTheChartWindowOpener) {
  TWAstroTexte* window = open();
  ASSERT_NE(window, nullptr);
  // With no picture opener installed, the command returns false.
  EXPECT_FALSE(window->CmChartPicture());  // none installed: the command is disabled
  int opened = 0;
  // The setter returns the opener it replaces, which is restored at the end so later tests see the
  // one they expect.
  ChartPictureOpener previous = setChartPictureOpener(
      [&](QWidget*, const TextWindowContext& context, EnrCarteDuCielAffiche* inside, EnrCarteDuCielAffiche* outside,
          const QString& title) {
        ++opened;
        // The window passes its own context, its chart as the inside chart, no outside chart, and
        // its current title.
        EXPECT_EQ(context.options, &options_);
        EXPECT_EQ(inside, chart_);
        EXPECT_EQ(outside, nullptr);
        EXPECT_EQ(title, "Dupont*");
        return true;
      });
  EXPECT_TRUE(window->CmChartPicture());
  // An opener that throws: the window catches the exception, returns false and shows "Run time
  // error".
  setChartPictureOpener([](QWidget*, const TextWindowContext&, EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*,
                           const QString&) -> bool { throw std::runtime_error("no window"); });
  EXPECT_FALSE(window->CmChartPicture());
  EXPECT_TRUE(boxShown("Run time error"));
  setChartPictureOpener(std::move(previous));
  // Only the first replacement opener counted a call.
  EXPECT_EQ(opened, 1);
}

}  // namespace
