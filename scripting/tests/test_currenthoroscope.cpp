// Choosing the current horoscope: by number, by file, through the dialog.
#include <cstring>

#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "platform/filedialogs.h"
#include "scripting/currenthoroscope.h"
#include "scripting/tests/scriptworld.h"

namespace {

// eval answers these texts prefixed with "ERROR: ", while errors() holds them without the prefix.
constexpr char kBoth[] = "*** Error *** SetCurrentHoroscope: cannot specify both -nh and -path options ";
constexpr char kNumber[] = "*** Error *** SetCurrentHoroscope: nh option must be a number ";
constexpr char kRange[] = "*** Error *** SetCurrentHoroscope: out of range horoscope number ";
constexpr char kOpen[] = "*** Error *** SetCurrentHoroscope: cannot open horoscope file ";

// Option words match only in lower case and only with their trailing blank. A value runs up to the
// next option word wherever it appears, even glued to the end of a path. The value keeps its
// trailing blank. "-nh " with nothing after it gives an empty value, not a missing one.
TEST(ScriptOptions, OptionWordsCutEachOthersValues) {
  const std::vector<std::string> words = {"-nh ", "-path ", "-title "};
  struct Case {
    const char* joined;
    std::optional<std::string> nh, path, title;
  };
  const Case cases[] = {
      {"-nh 2 ", "2 ", std::nullopt, std::nullopt},
      {"-title My pick -nh 3 ", "3 ", std::nullopt, "My pick "},
      {"-path /a b/c.xml ", std::nullopt, "/a b/c.xml ", std::nullopt},
      {"-path /x-nh /y.xml ", "/y.xml ", "/x", std::nullopt},  // a folder ending in -nh cuts the path
      {"-path /x -nh /y.xml ", "/y.xml ", "/x ", std::nullopt},
      {"-NH 2 ", std::nullopt, std::nullopt, std::nullopt},
      {"-nh2 ", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"-nh ", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const ScriptOptions found = parseScriptOptions(c.joined, words);
    // The found values are indexed in the order of words: 0 for -nh, 1 for -path, 2 for -title.
    EXPECT_EQ(found[0], c.nh) << c.joined;
    EXPECT_EQ(found[1], c.path) << c.joined;
    EXPECT_EQ(found[2], c.title) << c.joined;
  }
}

// File dialogs are answered from recorded for the whole test, and messages is cleared after setup,
// so only the message boxes a command shows are counted.
class CurrentHoroscope : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    startOrFail();
    dialogs = std::make_unique<filedialogs::ScopedFileDialogs>(recorded);
    freshTexts();
    ASSERT_TRUE(setupScriptContext(&owner, &errorText, &outputText));
    messages.clear();
  }
  // The context is dropped before the real dialogs come back, then the base world is torn down.
  void TearDown() override {
    teardownScriptContext();
    dialogs.reset();
    ScriptWorld::TearDown();
  }

  // A horoscope file of the sample chart under that last name.
  std::string writeChart(const std::string& name, const char* lastname) {
    CarteduCiel chart;
    fillSampleChart(chart);
    std::strcpy(chart.person.lastname, lastname);
    const mystring xml = horoscopeToXml(chart);
    const std::string path = (root / name).string();
    writeWhole(path, std::string(xml.getText(), static_cast<size_t>(xml.getLength())));
    return path;
  }
  int count() const { return static_cast<int>(scriptContext().horoscopes->getCount()); }

  filedialogs::RecordingFileDialogs recorded;
  std::unique_ptr<filedialogs::ScopedFileDialogs> dialogs;
};

// Numbers count from 1, so in an empty list every number is out of range; each -path load appends
// a chart and answers its number.
TEST_F(CurrentHoroscope, NumbersOutsideTheListOrNotNumbersFail) {
  const std::string file = writeChart("a.xml", "Alpha");
  struct Case {
    const char* arguments;
    const char* answer;
  };
  const Case fresh[] = {{"-nh 1", kRange}, {"-nh 0", kRange}, {"-nh -1", kRange}};
  for (const Case& c : fresh) EXPECT_EQ(eval(std::string("SetCurrentHoroscope ") + c.arguments), std::string("ERROR: ") + c.answer);
  EXPECT_EQ(eval("SetCurrentHoroscope -path " + file), "1");
  EXPECT_EQ(eval("SetCurrentHoroscope -path " + file), "2");
  // Blanks around the number and a leading plus are accepted, and -title is ignored beside -nh.
  // -nh and -path conflict even when -nh only ends a folder name.
  const Case listed[] = {
      {"-nh 0", kRange},         {"-nh -1", kRange},        {"-nh 3", kRange},
      {"-nh 99999999999", kRange}, {"-nh abc", kNumber},      {"-nh {1 2}", kNumber},
      {"-nh", kNumber},          {"-nh {}", kNumber},       {"-nh 1 -path /x.xml", kBoth},
      {"-path /x.xml -nh 1", kBoth}, {"-path /dir-nh /x.xml", kBoth}, {"-nh +2", "2"},       {"-nh {  1  }", "1"},
      {"-nh 2 -title ignored", "2"},
  };
  for (const Case& c : listed) {
    // Answers starting with "***" are error texts, so only those get the "ERROR: " prefix that
    // eval adds to a failure.
    const std::string expected = std::strncmp(c.answer, "***", 3) == 0 ? std::string("ERROR: ") + c.answer : c.answer;
    EXPECT_EQ(eval(std::string("SetCurrentHoroscope ") + c.arguments), expected) << c.arguments;
  }
  // currentIndex counts from 0, so chart number 2 is index 1.
  EXPECT_EQ(scriptContext().currentIndex, 1);  // the last success chose 2
  EXPECT_TRUE(recorded.requests().empty());
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(CurrentHoroscope, AFileJoinsTheListAndBecomesCurrent) {
  const std::string first = writeChart("first.xml", "Alpha");
  const std::string spaced = writeChart("with two blanks.xml", "Beta");
  EXPECT_EQ(eval("SetCurrentHoroscope -path " + first), "1");
  EXPECT_STREQ(::CurrentHoroscope.person.lastname, "Alpha");
  // The unbraced path splits into several words at its blanks, and the command joins them back
  // into one path.
  EXPECT_EQ(eval("SetCurrentHoroscope -path " + (root / "with two blanks.xml").string()), "2");  // words joined
  EXPECT_EQ(eval("SetCurrentHoroscope -path {" + spaced + "}"), "3");
  EXPECT_STREQ(::CurrentHoroscope.person.lastname, "Beta");
  EXPECT_TRUE(hasCurrentHoroscope());

  // A value changed in the current horoscope comes back with the number.
  std::strcpy(::CurrentHoroscope.person.lastname, "Changed");
  // Choosing by number reloads the listed chart, so the change made to CurrentHoroscope is lost.
  EXPECT_EQ(eval("SetCurrentHoroscope -nh 3"), "3");
  EXPECT_STREQ(::CurrentHoroscope.person.lastname, "Beta");
  EXPECT_EQ(eval("SetCurrentHoroscope -nh 1"), "1");
  EXPECT_STREQ(::CurrentHoroscope.person.lastname, "Alpha");
  EXPECT_EQ(count(), 3);
}

TEST_F(CurrentHoroscope, AMissingFileFailsQuietlyThroughThePath) {
  // A missing file and a malformed one give the same failure, and going through -path shows no
  // message box.
  EXPECT_EQ(eval("SetCurrentHoroscope -path " + (root / "absent.xml").string()), std::string("ERROR: ") + kOpen);
  writeWhole((root / "bad.xml").string(), "<?xml version=\"1.0\"?><horoscope>");
  EXPECT_EQ(eval("SetCurrentHoroscope -path " + (root / "bad.xml").string()), std::string("ERROR: ") + kOpen);
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(scriptContext().currentIndex, -1);
  EXPECT_EQ(errors(), std::string(kOpen) + kOpen);
}

// Names reach the file system as the bytes the script gives (UTF-8 here).
TEST_F(CurrentHoroscope, ANonAsciiNameOpensThroughThePath) {
  const std::string file = writeChart("caf\xC3\xA9.xml", "Gamma");
  EXPECT_EQ(eval("SetCurrentHoroscope -path " + file), "1");
  EXPECT_STREQ(::CurrentHoroscope.person.lastname, "Gamma");
}

TEST_F(CurrentHoroscope, TheDialogPicksCancelsOrWarns) {
  const std::string picked = writeChart("picked.xml", "Delta");
  recorded.queueCancelled();
  EXPECT_EQ(eval("SetCurrentHoroscope"), "0");
  recorded.queueChosen({picked});
  // "-NH" is not an option word, so no number is given and the dialog opens.
  EXPECT_EQ(eval("SetCurrentHoroscope -NH 1"), "1");  // capitals are no option: the dialog opens
  EXPECT_STREQ(::CurrentHoroscope.person.lastname, "Delta");
  recorded.queueCancelled();
  const std::string longTitle(250, 't');
  EXPECT_EQ(eval("SetCurrentHoroscope -title " + longTitle), "0");
  EXPECT_EQ(scriptContext().currentIndex, 0);  // a cancel changes nothing

  ASSERT_EQ(recorded.requests().size(), 3u);
  EXPECT_EQ(recorded.requests()[0].title, "Open horoscope file");
  EXPECT_EQ(recorded.requests()[0].initialDirectory, std::string(scriptContext().options->horoscopeDirectory));
  // The 250-character title is taken with its trailing blank and cut to its first 199 characters.
  EXPECT_EQ(recorded.requests()[2].title, (longTitle + " ").substr(0, 199));

  // A picked file that cannot be read: the warning box, then the failure.
  recorded.queueChosen({(root / "gone.xml").string()});
  // A file picked in the dialog that cannot be opened first shows a warning owned by the owner
  // window, then fails; the list keeps its single chart.
  EXPECT_EQ(eval("SetCurrentHoroscope"), std::string("ERROR: ") + kOpen);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, (root / "gone.xml").string() + "\nNo such file or directory");
  EXPECT_EQ(messages.messages()[0].caption, "Cannot open file:");
  EXPECT_EQ(messages.messages()[0].owner, &owner);
  EXPECT_EQ(count(), 1);

  // The title is the script's characters, in the program's text.
  recorded.queueCancelled();
  // The title reaches the dialog in Windows-1252 and keeps the trailing blank left by option
  // parsing.
  EXPECT_EQ(eval("SetCurrentHoroscope -title Ren\xC3\xA9 \xE2\x82\xAC"), "0");
  EXPECT_EQ(recorded.requests().back().title, "Ren\xE9 \x80 ");
}

TEST_F(CurrentHoroscope, TheRunsEndKeepsTheLastChartButNoCurrentNumber) {
  const std::string file = writeChart("kept.xml", "Epsilon");
  teardownScriptContext();
  // Without a context the command still loads the chart into CurrentHoroscope and answers 1, but
  // no list is kept and no current number is set.
  EXPECT_TRUE(runTcl("PutTxt [SetCurrentHoroscope -path {" + file + "}]\n"));
  EXPECT_EQ(output(), "1\n");
  EXPECT_EQ(scriptContext().currentIndex, -1);
  EXPECT_EQ(scriptContext().horoscopes, nullptr);
  EXPECT_FALSE(hasCurrentHoroscope());
  EXPECT_STREQ(::CurrentHoroscope.person.lastname, "Epsilon");
  // runTcl returns false when the script fails; the error text then starts with the range failure.
  EXPECT_FALSE(runTcl("SetCurrentHoroscope -nh 1\n"));  // the next run starts with an empty list
  EXPECT_EQ(errors().rfind(kRange, 0), 0u);
  // The context is set up again so that TearDown has one to drop.
  ASSERT_TRUE(setupScriptContext(&owner, &errorText, &outputText));
}

}  // namespace
