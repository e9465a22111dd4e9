/*
 * Tests what all four text-window kinds share: the order of their pop-up menu commands, the help
 * topic each asks for, loading an RTF file, and the kind of frame each opens in. The WindowMenus
 * fixture builds kind 0 as a chart listing, 1 as Ashtaka, 2 as directions and any other value as
 * interpretation. Tests walk the kinds in that order and compare against tables in the same order.
 * Replaceable hooks for help and for frame opening are swapped in and then restored with the value
 * the setter returned.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include <cerrno>
#include <fstream>

#include "display/tests/textwindowfixture.h"
#include "display/textwindowashtaka.h"
#include "display/textwindowchart.h"
#include "display/textwindowdirections.h"
#include "display/textwindowinterp.h"
#include "display/textwindowservices.h"

using namespace display;
using namespace textwindowtest;

namespace {

// One menu entry: the text shown and the action's objectName, which carries the command number as
// text.
struct Item {
  QString text;
  QString command;
};

// Builds the window's pop-up into a fresh QMenu and reads its actions in order.
std::vector<Item> menuOf(TRichEdWindow& window) {
  QMenu menu;
  window.buildPopupMenu(menu);
  std::vector<Item> items;
  for (QAction* action : menu.actions()) items.push_back({action->text(), action->objectName()});
  return items;
}

class WindowMenus : public TextWindowWorld {
 protected:
  void SetUp() override {
    TextWindowWorld::SetUp();
    periods_ = std::make_shared<AshtakaPeriodsHolder>(std::make_unique<MemTabEnrAshtaka>());
    aspects_.reset(makeDefaultAspects());
  }
  std::unique_ptr<TRichEdWindow> make(int kind) {
    std::unique_ptr<TMemFTxt> output = std::make_unique<TMemFTxt>(100, 100);
    output->Append("text");
    switch (kind) {
      case 0: {
        // A window never attached hands its chart back to the list, which
        // deletes it: each window gets a chart of its own.
        auto chart = std::make_unique<EnrCarteDuCielAffiche>();
        EnrCarteDuCielAffiche* shown = chart.get();
        EXPECT_TRUE(addOpenChart(&openCharts_, chart));
        return std::make_unique<TWAstroTexte>(nullptr, context_, shown, nullptr, false);
      }
      // The other kinds share the fixture's holder, aspects and empty directions; only the
      // interpretation window takes the output buffer, by the address of its unique_ptr.
      case 1: return std::make_unique<TWAshtakaTexte>(nullptr, QString(), &options_, periods_, "T");
      case 2: return std::make_unique<TWDirectionsTexte>(nullptr, QString(), aspects_.get(), &directions_, "T", &options_);
      default: return std::make_unique<TWInterpretationTexte>(nullptr, "Result", &output, &options_, true);
    }
  }
  std::shared_ptr<AshtakaPeriodsHolder> periods_;
  MemTabEnrDirection directions_;
};

TEST_F(WindowMenus, EachWindowOffersItsCommandsInOrder) {
  // The chart listing puts "Horoscope &picture" first; the interpretation window has Save and Save
  // As where the others have "Convert to".
  const std::vector<std::vector<Item>> expected = {
      {{"Horoscope &picture", "403"}, {"C&onvert to ...", "406"}, {"&Print...", "404"}, {"&Help", "408"}},
      {{"C&onvert to ...", "406"}, {"&Print...", "404"}, {"&Help", "408"}},
      {{"C&onvert to ...", "406"}, {"&Print...", "404"}, {"&Help", "408"}},
      {{"Save", "410"}, {"Save As ...", "411"}, {"&Print...", "404"}, {"&Help", "408"}},
  };
  for (int kind = 0; kind < 4; ++kind) {
    std::unique_ptr<TRichEdWindow> window = make(kind);
    const std::vector<Item> items = menuOf(*window);
    ASSERT_EQ(items.size(), expected[kind].size()) << kind;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].text, expected[kind][i].text) << kind;
      EXPECT_EQ(items[i].command, expected[kind][i].command) << kind;
    }
  }
}

TEST_F(WindowMenus, HelpShowsEachWindowsTopicOrTheSystemsMessage) {
  const char* const topics[] = {"html/dialogs/acalculs.htm", "html/dialogs/alisteashtaka.htm",
                                "html/dialogs/alistedirections.htm", "html/dialogs/aeditor.htm"};
  std::vector<std::string> asked;
  // The replacement records each topic and checks the help file and the command value 0; the hook
  // it replaces is kept for restoring.
  HelpCall previous = setHelpCall([&](QWidget*, const char* file, unsigned command, const char* topic) {
    EXPECT_STREQ(file, "Dorudud_ar.ade>default_dlg");
    EXPECT_EQ(command, 0u);
    asked.push_back(topic);
    return 1;
  });
  for (int kind = 0; kind < 4; ++kind) {
    std::unique_ptr<TRichEdWindow> window = make(kind);
    EXPECT_TRUE(window->EvCommand(kCmHelp));
  }
  // One topic per kind, in kind order, and no box when the hook succeeds.
  EXPECT_EQ(asked, std::vector<std::string>(std::begin(topics), std::end(topics)));
  EXPECT_TRUE(boxes_.messages().empty());

  // Without a help viewer: the system's message under "GetLastError: Dorudud_ar.ade".
  setHelpCall(nullptr);
  // With no hook, the box shows the system's message for ENOENT under a caption naming the help
  // file.
  make(0)->EvCommand(kCmHelp);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].caption, "GetLastError: Dorudud_ar.ade");
  EXPECT_EQ(boxes_.messages()[0].text, "No such file or directory");
  setHelpCall(std::move(previous));
}

TEST_F(TextWindowWorld, LoadFileReadsAnRtfFileOrSaysItCannot) {
  const std::string path = folder_.path("saved.rtf");
  std::ofstream(path) << "{\\rtf1 Saved {\\b text}\\par}";
  // Giving a path to the constructor makes SetupWindow load it; the bold group is flattened, so
  // the text reads "Saved text".
  TRichEdWindow window(nullptr, path.c_str(), QString(), kNoColour, false);
  window.SetupWindow();
  EXPECT_EQ(window.toPlainText(), "Saved text");
  EXPECT_TRUE(window.isReadOnly());
  // A null name returns false.
  EXPECT_FALSE(window.LoadFile(nullptr, true));
  // A missing file returns true yet shows the "Unable to read file" box with the path.
  EXPECT_TRUE(window.LoadFile(folder_.path("missing.rtf").c_str(), false));
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Unable to read file " + folder_.path("missing.rtf") + " from disk.");
}

}  // namespace

namespace {

TEST_F(WindowMenus, EachWindowOpensInAFrameOfItsKind) {
  // The buffer lives only inside the lambda, so it is freed as soon as the window has been opened.
  auto* result = [&] {
    auto output = std::make_unique<TMemFTxt>(100, 100);
    output->Append("42\n");
    return openInterpretationWindow("Result", &output, &options_, kMdiScriptResult);  // the buffer goes at once
  }();
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->toPlainText().startsWith("42"));
  EXPECT_TRUE(result->wordWrap());
  ASSERT_NE(openDirectionsWindow(aspects_.get(), &directions_, "Directions", &options_), nullptr);
  ASSERT_NE(openAshtakaListingWindow(&options_, periods_, "Transits"), nullptr);
  ASSERT_NE(openChartListingWindow(context_, chart_, false), nullptr);
  // Kind and icon pairs in the order the windows were opened: interpretation, directions, Ashtaka,
  // chart.
  const std::vector<std::pair<int, int>> expected = {{32, 2856}, {4, 2855}, {16, 550}, {1, 950}};
  ASSERT_EQ(opener_.requests.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(opener_.requests[i].kind, expected[i].first) << i;
    EXPECT_EQ(opener_.requests[i].icon, expected[i].second) << i;
  }
  EXPECT_EQ(opener_.requests[0].title, "Result");

  // Without an opener nothing opens (and nothing is left behind).
  MdiChildOpener* previous = setMdiChildOpener(nullptr);
  EXPECT_EQ(openDirectionsWindow(aspects_.get(), &directions_, "Directions", &options_), nullptr);
  setMdiChildOpener(previous);
}

}  // namespace
