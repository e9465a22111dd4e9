/*
 * Tests the Ashtaka, directions and interpretation text windows: how each builds its title and
 * text, what each refresh kind does, what the "Convert to" and print commands propose and write,
 * and how the editable interpretation window saves. The Ashtaka window takes the periods through a
 * shared holder that the test also keeps. Releasing the test's reference or refilling the list
 * stands for the drawing window changing or going away, while the window must keep the periods and
 * settings it last showed. The directions window is given aspects and directions the test frees
 * before refreshing, so every later rebuild, conversion and print works from what the window kept
 * itself. Save tests read files back with rtf::read and provoke system errors with /proc,
 * read-only files, a per-process file size limit and over-long paths.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "display/listings/rtfdocument.h"
#include "display/tests/textwindowfixture.h"
#include "foundation/tests/filesizelimit.h"
#include "display/textwindowashtaka.h"
#include "display/textwindowdirections.h"
#include "display/textwindowinterp.h"
#include "display/textwindowchart.h"
#include "platform/qt/events.h"
#include "platform/qt/tests/markuptexts.h"

using namespace display;
using namespace textwindowtest;

namespace {

// One half-year period: for year 2001 it runs from 2001-01-01 to 2001-07-01, and 31 + 28 + 31 + 30
// + 31 + 30 gives its 181 days; only the dasa lord varies between calls.
EnrAshtaka period(int year, int8_t dasa) {
  EnrAshtaka p;
  p.start.setFields(year, 1, 1, 0, 0, 0, false);
  p.end.setFields(year, 7, 1, 0, 0, 0, false);
  p.days = 181;
  p.dasaLord = dasa;
  p.bhuktiLord = MOON;
  p.antaraLord = RAHU;
  return p;
}

// The test holds periods_ in the place of the drawing window that owns the list; refilling or
// resetting it plays the drawing changing or going away.
class AshtakaWindow : public TextWindowWorld {
 protected:
  void SetUp() override {
    TextWindowWorld::SetUp();
    // Two periods, 2001 and 2002, so the text built at opening contains "2001".
    periods_ = std::make_shared<AshtakaPeriodsHolder>(std::make_unique<MemTabEnrAshtaka>());
    (*periods_)->append(period(2001, SUN));
    (*periods_)->append(period(2002, MARS));
  }
  TWAshtakaTexte* open() {
    // The window gets the shared holder and a name; it is first placed in a frame and then
    // SetupWindow builds the text and title.
    auto* window = new TWAshtakaTexte(nullptr, QString(), &options_, periods_, "Transits of Dupont");
    opener_.openChild(window, QString(), kMdiAshtakaListing, 550);
    window->SetupWindow();
    return window;
  }
  std::shared_ptr<AshtakaPeriodsHolder> periods_;
};

TEST_F(AshtakaWindow, TheTitleNamesTheSettingsInForce) {
  TWAshtakaTexte* window = open();
  // The title is the name given, then the settings in force in parentheses, ending with the year
  // length 365.25.
  EXPECT_TRUE(window->title().startsWith("Transits of Dupont ("));
  EXPECT_TRUE(window->title().endsWith(", 365.25)")) << window->title().toStdString();
  EXPECT_EQ(window->parentWidget()->windowTitle(), window->title());
  EXPECT_TRUE(window->toPlainText().contains("2001"));
  EXPECT_TRUE(window->isReadOnly());
}

TEST_F(AshtakaWindow, ReThemeKeepsTheTextRebuildReadsTheDrawingsPeriods) {
  TWAshtakaTexte* window = open();
  (*periods_)->removeAll();
  (*periods_)->append(period(2031, SATURN));
  options_->normalTextColour = 0x0000FF00;  // green

  // A retheme keeps the text as built: 2001 is still shown, and 2031, now in the list, is not.
  korvanta::RefreshEvent retheme(korvanta::kRefreshAshtakaText, 6);
  QCoreApplication::sendEvent(window, &retheme);
  EXPECT_TRUE(window->toPlainText().contains("2001"));
  EXPECT_FALSE(window->toPlainText().contains("2031"));

  // Refresh kinds that do not include the Ashtaka kind leave the text alone.
  korvanta::RefreshEvent other(korvanta::kRefreshChartText | korvanta::kRefreshDirectionsText, 1);
  QCoreApplication::sendEvent(window, &other);
  EXPECT_FALSE(window->toPlainText().contains("2031"));

  // A rebuild rereads the list through the holder, so only the new period is shown.
  korvanta::RefreshEvent rebuild(korvanta::kRefreshAshtakaText, kRefreshRebuild);
  QCoreApplication::sendEvent(window, &rebuild);
  EXPECT_TRUE(window->toPlainText().contains("2031"));
  EXPECT_FALSE(window->toPlainText().contains("2001"));

  // The conversion writes the periods shown, under the window's title: the
  // zero date and year length they were computed with, as the window shows.
  dialogs_.queueChosen({folder_.path("ashtaka.txt")}, 5);
  // Filter 5 writes LF text; the file must contain both the period shown and the window's title,
  // which carries the settings.
  window->EvCommand(kCmConvertTo);
  const std::string file = readFile(folder_.path("ashtaka.txt"));
  EXPECT_NE(file.find("2031"), std::string::npos);
  EXPECT_NE(file.find(window->title().toStdString()), std::string::npos) << file.substr(0, 80);
  EXPECT_NE(window->title().indexOf(", 365.25)"), -1);
  // The proposed name is "ashtaka", in the horoscope folder.
  EXPECT_EQ(dialogs_.requests().back().fileName, "ashtaka");
  EXPECT_EQ(dialogs_.requests().back().initialDirectory, std::string(options_->horoscopeDirectory));
}

TEST_F(AshtakaWindow, AfterTheDrawingHasGoneARebuildKeepsTheText) {
  TWAshtakaTexte* window = open();
  const QString before = window->toPlainText();
  // After the test's reference is released, a refresh and Show(true) leave the text exactly as it
  // was, and Show reports false.
  periods_.reset();  // the drawing window and its list are gone
  korvanta::RefreshEvent fonts(7, 1);
  QCoreApplication::sendEvent(window, &fonts);
  EXPECT_EQ(window->toPlainText(), before);
  EXPECT_FALSE(window->Show(true));
  EXPECT_EQ(window->toPlainText(), before);
}

// Settings changed after the periods were computed, with no new periods to
// show (the drawing gone): the window, its conversion and its print keep
// the settings of the periods they show.
TEST_F(AshtakaWindow, TheTitleStaysWithThePeriodsShown) {
  TWAshtakaTexte* window = open();
  const QString shown = window->title();
  periods_.reset();
  // The year length changes after the periods were computed, and no new periods come with it.
  options_->astaka.yearLength = 360;
  korvanta::RefreshEvent rebuild(korvanta::kRefreshAshtakaText, kRefreshRebuild);
  // The rebuild has nothing new to show, so the title keeps 365.25 and the frame title still
  // matches.
  QCoreApplication::sendEvent(window, &rebuild);
  EXPECT_EQ(window->title(), shown);
  EXPECT_EQ(window->parentWidget()->windowTitle(), shown);
  dialogs_.queueChosen({folder_.path("ashtaka.html")}, 3);
  // Filter 3 writes HTML, which must carry the settings of the periods shown, 365.25, and never
  // the new 360.
  window->EvCommand(kCmConvertTo);
  const std::string file = readFile(folder_.path("ashtaka.html"));
  EXPECT_NE(file.find(", 365.25)"), std::string::npos);
  EXPECT_EQ(file.find(", 360.00)"), std::string::npos);
}

// Declared here so the test below can use it; it is defined after that test.
MemTabEnrDirection threeDirections();

// A chart's name shows as it was typed in the titles of the windows that
// list its figures, whatever markup it seems to hold ("[*]" too, which a
// window title would otherwise drop).
TEST_F(TextWindowWorld, TheListingsTitlesShowTheChartsNameAsTyped) {
  // makeDefaultAspects hands back a raw pointer; the unique_ptr frees it after the loop.
  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
  for (const std::string& text : markuptest::markupTexts()) {
    SCOPED_TRACE(text);
    // The expected string is the stored bytes converted with fromAnsi, the same conversion the
    // windows are checked against.
    const QString typed = korvanta::fromAnsi(text);
    listingtest::setText(chart_->chart.person.lastname, text.c_str());
    TWAstroTexte* calculations = openChartListingWindow(context_, chart_, false);
    ASSERT_NE(calculations, nullptr);
    // shownTitle reads what the frame actually displays, so markup or "[*]" in the name would show
    // up as a difference.
    EXPECT_EQ(markuptest::shownTitle(*calculations->parentWidget()), typed + "*");

    auto periods = std::make_shared<AshtakaPeriodsHolder>(std::make_unique<MemTabEnrAshtaka>());
    (*periods)->append(period(2001, SUN));
    auto* ashtaka = new TWAshtakaTexte(nullptr, QString(), &options_, periods, text.c_str());
    opener_.openChild(ashtaka, QString(), kMdiAshtakaListing, 550);
    ashtaka->SetupWindow();
    // The Ashtaka title must begin with the name exactly as typed, followed by " (".
    EXPECT_TRUE(markuptest::shownTitle(*ashtaka->parentWidget()).startsWith(typed + " (")) << ashtaka->title().toStdString();

    MemTabEnrDirection directions = threeDirections();
    auto* listing = new TWDirectionsTexte(nullptr, QString(), aspects.get(), &directions, text.c_str(), &options_);
    opener_.openChild(listing, QString(), kMdiDirections, 2855);
    listing->SetupWindow();
    // The directions title is the name and nothing else.
    EXPECT_EQ(markuptest::shownTitle(*listing->parentWidget()), typed);
  }
}

// Three directions with arcs 12.5, 20.25 and 33.75, all with aspect 0 and the same date; their
// planets give the six names the HTML test looks for.
MemTabEnrDirection threeDirections() {
  MemTabEnrDirection list;
  for (const auto& [promissor, significator, arc] :
       {std::tuple{SUN, MARS, 12.5L}, std::tuple{MOON, VENUS, 20.25L}, std::tuple{JUPITER, SATURN, 33.75L}}) {
    EnrDirection d;
    // The record stores planets as signed char, hence the casts from the constants.
    d.promissor = static_cast<signed char>(promissor);
    d.significator = static_cast<signed char>(significator);
    d.aspect = 0;
    d.arc = arc;
    d.date.setFields(2010, 3, 4, 12, 0, 0, false);
    list.append(d);
  }
  return list;
}

TEST_F(TextWindowWorld, DirectionsWindowKeepsItsOwnCopies) {
  auto aspects = std::unique_ptr<MemTabAspects>(makeDefaultAspects());
  auto directions = std::make_unique<MemTabEnrDirection>(threeDirections());
  // A null title shows as "Untitled" on both the window and its frame.
  auto* window = new TWDirectionsTexte(nullptr, QString(), aspects.get(), directions.get(), nullptr, &options_);
  opener_.openChild(window, QString(), kMdiDirections, 2855);
  window->SetupWindow();
  EXPECT_EQ(window->windowTitle(), "Untitled");
  EXPECT_EQ(window->parentWidget()->windowTitle(), "Untitled");
  EXPECT_TRUE(window->toPlainText().contains("Saturn"));

  // Returns the format of the first fragment of the first block containing "Saturn", or a default
  // format if none matches.
  auto saturnFormat = [window] {
    for (QTextBlock b = window->document()->begin(); b.isValid(); b = b.next())
      if (b.text().contains("Saturn")) return b.begin().fragment().charFormat();
    return QTextCharFormat();
  };
  const double sizeBefore = saturnFormat().font().pointSizeF();
  // A positive size is required so that the 1.5-times comparison after the font change means
  // something.
  ASSERT_GT(sizeBefore, 0);

  // The command that searched frees its lists; fonts change in the options,
  // the face and the size (Options > Fonts > OK).
  aspects.reset();
  directions.reset();
  options_->globalFont.setFaceName("DejaVu Serif");
  // The height is doubled; the check below asks only for more than 1.5 times the old point size,
  // leaving room for rounding when the height is turned into points.
  options_->globalFont.height *= 2;
  korvanta::RefreshEvent fonts(korvanta::kRefreshDirectionsText, kRefreshRebuild);
  QCoreApplication::sendEvent(window, &fonts);
  EXPECT_TRUE(window->toPlainText().contains("Saturn"));
  EXPECT_EQ(saturnFormat().fontFamilies().toStringList().value(0), "DejaVu Serif");
  EXPECT_GT(saturnFormat().font().pointSizeF(), sizeBefore * 1.5);
  // The screenshot goes to a folder beside the test binary; mkpath creates it if it is missing,
  // and the grab must save successfully.
  const QString shots = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(shots);
  window->parentWidget()->resize(900, 500);
  EXPECT_TRUE(window->parentWidget()->grab().save(shots + "/directions-window-new-font-size.png"));

  dialogs_.queueChosen({folder_.path("directions.html")}, 3);
  // The HTML conversion must list all six planet names from the copied directions.
  window->EvCommand(kCmConvertTo);
  const std::string html = readFile(folder_.path("directions.html"));
  for (const char* body : {"Mars", "Venus", "Saturn", "Sun", "Moon", "Jupiter"})
    EXPECT_NE(html.find(body), std::string::npos) << body;
  EXPECT_NE(html.find("<HTML>"), std::string::npos);
  // The proposed name is "directions", in the horoscope folder.
  EXPECT_EQ(dialogs_.requests().back().fileName, "directions");
  EXPECT_EQ(dialogs_.requests().back().initialDirectory, std::string(options_->horoscopeDirectory));

  // A refresh of another kind changes nothing.
  options_->textBackgroundColour = 0x00123456;
  korvanta::RefreshEvent other(korvanta::kRefreshChartText | korvanta::kRefreshAshtakaText, 3);
  QCoreApplication::sendEvent(window, &other);
  // The background option changed, but a refresh of other kinds leaves the window's colour as it
  // was.
  EXPECT_NE(window->GetBackgroundColor(), 0x00123456u);
}

// A print to a file proposes "<chart name> - directions.pdf" for the chart
// the directions were searched in, never the title with its two blanks
// after "for"; without a chart, the title.
TEST_F(TextWindowWorld, DirectionsPrintFileTakesTheChartName) {
  auto aspects = std::unique_ptr<MemTabAspects>(makeDefaultAspects());
  const MemTabEnrDirection directions = threeDirections();
  // The title has two blanks after "for"; the last case checks that it is proposed verbatim when
  // no chart is given.
  const char* title = "Primary directions for  Dupont Jean from 0 to 120 with latitude";
  const struct {
    const char* lastName;
    const char* firstName;
    bool withChart;
    const char* proposed;
  } cases[] = {
      {"Dupont", "Jean", true, "Jean Dupont - directions"},
      {"Dupont", "", true, "Dupont - directions"},
      {"", "", true, "directions"},
      {"Dupont", "Jean", false, "Primary directions for  Dupont Jean from 0 to 120 with latitude"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed);
    CarteduCiel chart;
    // snprintf is bounded by the field size and always NUL-terminates, even for a name longer than
    // the field.
    std::snprintf(chart.person.lastname, sizeof chart.person.lastname, "%s", c.lastName);
    std::snprintf(chart.person.firstname, sizeof chart.person.firstname, "%s", c.firstName);
    auto* window = new TWDirectionsTexte(nullptr, QString(), aspects.get(), &directions, title, &options_,
                                         c.withChart ? &chart : nullptr);
    opener_.openChild(window, QString(), kMdiDirections, 2855);
    window->SetupWindow();
    const PrintFileName file = window->printFile();
    EXPECT_EQ(file.document.toStdString(), c.proposed);
    // In every case the proposed folder is the horoscope directory.
    EXPECT_EQ(file.folder.toStdString(), std::string(options_->horoscopeDirectory));
  }
}

class InterpretationWindow : public TextWindowWorld {
 protected:
  TWInterpretationTexte* open(const char* text, bool wrap = true) {
    // The window receives the address of the unique_ptr, not the buffer itself, and SetupWindow
    // runs only after the test's pointer is reset.
    auto buffer = std::make_unique<TMemFTxt>(1000, 500);
    buffer->Append(text);
    auto* window = new TWInterpretationTexte(nullptr, "Result", &buffer, &options_, wrap);
    opener_.openChild(window, "Result", kMdiScriptResult, 2856);
    buffer.reset();  // the opener frees its buffer at once
    window->SetupWindow();
    return window;
  }
};

TEST_F(InterpretationWindow, ShowsTheScriptOutputEditable) {
  TWInterpretationTexte* window = open("Sun in Leo {bold}\nMoon \\ Pisces\n");
  EXPECT_FALSE(window->isReadOnly());
  EXPECT_FALSE(window->acceptRichText());
  EXPECT_TRUE(window->wordWrap());
  // Braces and the backslash come out literally: the script output is plain text, not markup.
  EXPECT_TRUE(window->toPlainText().startsWith("Sun in Leo {bold}\nMoon \\ Pisces"));
  // Loading the output does not count as an edit, so closing right away would ask nothing.
  EXPECT_FALSE(window->document()->isModified());
  const QTextCharFormat f = window->document()->firstBlock().begin().fragment().charFormat();
  EXPECT_EQ(f.fontFamilies().toStringList().value(0), QString::fromLatin1(options_->globalFont.faceName));
  // Option refreshes leave it alone.
  options_->textBackgroundColour = 0x00123456;
  // 0x1F sets the five low bits, covering every refresh mask used in these tests, and still the
  // background keeps its colour.
  korvanta::RefreshEvent all(0x1F, 3);
  QCoreApplication::sendEvent(window, &all);
  EXPECT_NE(window->GetBackgroundColor(), 0x00123456u);
}

TEST_F(InterpretationWindow, ClosingAnEditedTextAsksAndNoDiscards) {
  TWInterpretationTexte* window = open("Result line\n");
  window->moveCursor(QTextCursor::End);
  // Typed keys mark the document modified, which is what makes closing ask.
  QTest::keyClicks(window, "edited");
  ASSERT_TRUE(window->document()->isModified());
  boxes_.queueAnswer(msgbox::Answer::cancel);
  // Cancel keeps the window open. The question names "Untitled" because the text has no file yet,
  // and it offers yes, no and cancel.
  EXPECT_FALSE(window->CanClose());
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text,
            "The text in the Untitled file has changed.\n\nDo you want to save the changes?");
  EXPECT_EQ(boxes_.messages()[0].buttons, msgbox::Buttons::yesNoCancel);
  boxes_.queueAnswer(msgbox::Answer::no);
  // No closes without saving, so no save dialog is ever requested.
  EXPECT_TRUE(window->CanClose());
  EXPECT_TRUE(dialogs_.requests().empty());
}

TEST_F(InterpretationWindow, SaveUnsavedActsAsSaveAsAndTheFileReadsBackAsEdited) {
  TWInterpretationTexte* window = open("First line\nSecond line\n");
  window->moveCursor(QTextCursor::End);
  QTest::keyClicks(window, "caf");
  // Mixes typed ASCII with three non-ASCII characters inserted directly.
  window->textCursor().insertText(QString::fromUtf8("\xC3\xA9 \xE2\x82\xAC \xCE\xA9"));  // "Ω" is beyond Windows-1252
  const std::string path = folder_.path("result.rtf");
  dialogs_.queueChosen({path});
  // The first save of an unnamed text asks for a name once, takes the chosen path as its file name
  // and clears the modified flag.
  EXPECT_TRUE(window->EvCommand(kCmSave));
  ASSERT_EQ(dialogs_.requests().size(), 1u);
  EXPECT_EQ(window->fileName(), path);
  EXPECT_FALSE(window->document()->isModified());

  rtf::Document back;
  std::string error;
  // The file parses back as RTF with exactly the window's plain text.
  ASSERT_TRUE(rtf::read(readFile(path), back, &error)) << error;
  EXPECT_EQ(QString::fromStdString(back.plainText()), window->toPlainText());
  EXPECT_NE(readFile(path).find("\\u937?"), std::string::npos);

  // Saved again without a change: no dialog, nothing written.
  EXPECT_TRUE(window->CmSave());
  EXPECT_EQ(dialogs_.requests().size(), 1u);
  // Save As cancelled: nothing written, nothing said.
  dialogs_.queueCancelled();
  // A cancelled Save As returns false, shows nothing and keeps the file name.
  EXPECT_FALSE(window->CmSaveAs());
  EXPECT_TRUE(boxes_.messages().empty());
  EXPECT_EQ(window->fileName(), path);
  // A failed save: the box.
  dialogs_.queueChosen({"/proc/result.rtf"});
  // A Save As that fails keeps the old file name and reports the path with the system's reason.
  EXPECT_FALSE(window->CmSaveAs());
  EXPECT_TRUE(boxShown("Cannot create file!\n/proc/result.rtf\nNo such file or directory"));
  // Save onto its own file when the disk is full for the writer: the box
  // names that file and why, and the file holds what it held.
  const std::string before = readFile(path);
  // The extra typing marks the document modified, so the next save really writes.
  QTest::keyClicks(window, " more");
  boxes_.clear();
  {
    // The limit caps file size for the process only inside this block, so writing the file past 16
    // bytes fails with "File too large".
    ScopedFileSizeLimit limit(16);
    EXPECT_FALSE(window->CmSave());
  }
  EXPECT_TRUE(boxShown(("Cannot create file!\n" + path + "\nFile too large").c_str()));
  // The file still holds the earlier save, so the failed save left it unchanged.
  EXPECT_EQ(readFile(path), before);

  // A file read-only for everyone is not saved over, by root either.
  const std::string locked = folder_.path("locked.rtf");
  std::ofstream(locked) << "kept";
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  boxes_.clear();
  dialogs_.queueChosen({locked});
  // The read-only file is refused with "Permission denied", its content stays "kept", and the
  // window keeps its previous file name.
  EXPECT_FALSE(window->CmSaveAs());
  EXPECT_TRUE(boxShown(("Cannot create file!\n" + locked + "\nPermission denied").c_str()));
  EXPECT_EQ(readFile(locked), "kept");
  EXPECT_EQ(window->fileName(), path);

  // A path longer than any Linux takes: the box with the path and the
  // reason. One past the old 259 bytes is saved at.
  const std::string tooLong = folder_.pathPastTheLongest();
  boxes_.clear();
  dialogs_.queueChosen({tooLong});
  // An over-long path is refused with the system's reason and changes no file name.
  EXPECT_FALSE(window->CmSaveAs());
  EXPECT_TRUE(boxShown(("Cannot create file!\n" + tooLong + "\nFile name too long").c_str()));
  EXPECT_EQ(window->fileName(), path);
  const std::string longPath = folder_.longPath(275, ".rtf");
  dialogs_.queueChosen({longPath});
  // The 275-byte path is accepted, becomes the file name, and the file begins with the RTF header.
  EXPECT_TRUE(window->CmSaveAs());
  EXPECT_EQ(readFile(longPath).rfind("{\\rtf1", 0), 0u);
  EXPECT_EQ(window->fileName(), longPath);
}

}  // namespace
