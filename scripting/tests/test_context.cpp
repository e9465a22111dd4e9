// The failure report, the output command and the embedded Tcl of
// interpretation texts, inside a set-up context.
#include <cstring>

#include "scripting/commandtable.h"
#include "scripting/tests/scriptworld.h"

namespace {

// Each test runs with the interpreter started and a script context whose owner window, error text
// and output text are the fixture's own, so every report and every printed text can be read back
// through errors() and output().
class Context : public ScriptWorld {
 protected:
  // setupScriptContext is handed the addresses of the fixture's texts, so it runs last; an
  // assertion failure here stops the test before any command is evaluated.
  void SetUp() override {
    ScriptWorld::SetUp();
    startOrFail();
    freshTexts();
    ASSERT_TRUE(setupScriptContext(&owner, &errorText, &outputText));
  }
  // The context is dropped before the base world is torn down, the reverse of the order in SetUp.
  void TearDown() override {
    teardownScriptContext();
    ScriptWorld::TearDown();
  }
  // The result is false when a tag's code fails or when a tag is left open; the text outside the
  // tags is copied to outputText.
  bool expand(const char* text) { return expandEmbeddedTcl(text, &mainInterp, &errorText, &outputText); }
};

TEST_F(Context, SetupLoadsTheRunsDataAndTeardownDropsThem) {
  const TclContext& c = scriptContext();
  EXPECT_EQ(c.ownerWindow, &owner);
  ASSERT_NE(c.options, nullptr);
  EXPECT_NE(c.stars, nullptr);
  EXPECT_NE(c.hinduAspects, nullptr);
  EXPECT_NE(c.interpretationFiles, nullptr);
  ASSERT_NE(c.horoscopes, nullptr);
  EXPECT_EQ(c.horoscopes->getCount(), 0u);
  EXPECT_FALSE(hasCurrentHoroscope());
  // Teardown clears every loaded pointer and sets currentIndex back to -1, but it keeps the output
  // text pointer, so a later PutTxt still has somewhere to write.
  teardownScriptContext();
  EXPECT_EQ(c.options, nullptr);
  EXPECT_EQ(c.stars, nullptr);
  EXPECT_EQ(c.horoscopes, nullptr);
  EXPECT_EQ(c.hinduAspects, nullptr);
  EXPECT_EQ(c.interpretationFiles, nullptr);
  EXPECT_EQ(c.currentIndex, -1);
  EXPECT_EQ(c.outputText, &outputText);
  EXPECT_TRUE(teardownScriptContext());  // again: nothing left to drop
}

// A 600-character message is cut to its first 499 characters in both the Tcl result and
// messageBuffer, while the error text accumulates one report after another without a separator.
TEST_F(Context, AFailureIsTheResultTheBufferAndTheErrorText) {
  const std::string longMessage(600, 'm');
  EXPECT_EQ(reportCommandError(mainInterp, longMessage.c_str()), TCL_ERROR);
  EXPECT_EQ(std::string(tcl::Tcl_GetStringResult(mainInterp)), longMessage.substr(0, 499));
  EXPECT_EQ(std::string(scriptContext().messageBuffer), longMessage.substr(0, 499));
  reportCommandError(mainInterp, "second ");
  EXPECT_EQ(errors(), longMessage.substr(0, 499) + "second ");
}

// objc counts the command word itself, so a call with any extra word is refused with the row's
// usage text; otherwise the answer is the current chart's last name.
int answerChosen(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const[]) {
  if (objc != 1) return reportUsage(interp, row);
  tcl::Tcl_SetObjResult(interp, tcl::Tcl_NewStringObj(::CurrentHoroscope.person.lastname, -1));
  return TCL_OK;
}

// A row that needs the current horoscope fails before its own checks while
// there is none; its usage failure is the row's text.
TEST_F(Context, ARowNeedingTheChartIsRefusedFirst) {
  // The last field marks the row as needing the current horoscope; the dispatcher checks it before
  // answerChosen runs, which is why "ChartName extra" fails on the chart and not on its usage.
  static const ScriptCommand row{"ChartName", answerChosen, "***Error*** ChartName need no parameter ", true};
  // dispatchScriptCommand receives the row as its client data; the row is static, so it outlives
  // the command, which has no delete procedure.
  tcl::Tcl_CreateObjCommand(mainInterp, row.name, dispatchScriptCommand, const_cast<ScriptCommand*>(&row), nullptr);
  EXPECT_EQ(eval("ChartName extra"), "ERROR: ***Error*** Bad current horoscope number ");
  CarteduCiel chart;
  std::strcpy(chart.person.lastname, "Zeta");
  scriptContext().horoscopes->append(chart);
  EXPECT_EQ(eval("ChartName extra"), "ERROR: ***Error*** Bad current horoscope number ");  // listed, not chosen
  scriptContext().currentIndex = 0;
  ::CurrentHoroscope = chart;
  EXPECT_EQ(eval("ChartName extra"), "ERROR: ***Error*** ChartName need no parameter ");
  EXPECT_EQ(eval("ChartName"), "Zeta");
  // One chart is listed, at index 0, so index 1 is past the list and no current horoscope remains.
  scriptContext().currentIndex = 1;
  EXPECT_FALSE(hasCurrentHoroscope());
}

// words follows "PutTxt ", written is what reaches the output text, and result is what the command
// answers.
struct PutCase {
  const char* words;
  const char* written;
  const char* result;
};

// Only the last word is the text; flags count only before it and match in any letter case, and a
// lone "-noprint" is itself the text.
TEST_F(Context, PutTxtWritesItsLastWord) {
  const PutCase cases[] = {
      {"hello", "hello\n", "hello\n"},
      {"-nonewline hello", "hello", "hello"},
      {"-noprint hello", "", "hello\n"},
      {"hello -NOPRINT", "", "-NOPRINT\n"},
      {"a b", "b\n", "b\n"},
      {"-noprint", "", "-noprint\n"},
      {"{two words}", "two words\n", "two words\n"},
      {"-NoNewLine -noprint x", "", "x"},
  };
  for (const PutCase& c : cases) {
    outputText->Clear();
    EXPECT_EQ(eval(std::string("PutTxt ") + c.words), c.result) << c.words;
    EXPECT_EQ(output(), c.written) << c.words;
  }
  EXPECT_EQ(eval("PutTxt"), "ERROR: ***Error*** Usage: PutTxt [-nonewline] [-noprint] string");
  EXPECT_EQ(errors(), "***Error*** Usage: PutTxt [-nonewline] [-noprint] string");
}

// PutTxt prints the characters of its text in the program's Windows-1252
// and answers them as they are; the code embedded in an interpretation text
// (Windows-1252) is given to Tcl as its characters.
TEST_F(Context, PutTxtAndEmbeddedCodeCrossAsCharacters) {
  // Tcl holds the word as UTF-8, and the output shows the same characters as Windows-1252 bytes: é
  // becomes \xE9 and € becomes \x80.
  const std::string word = "caf\xC3\xA9 \xE2\x82\xAC";  // "café €" as Tcl holds it
  EXPECT_EQ(eval("PutTxt -nonewline {" + word + "}"), word);
  EXPECT_EQ(output(), "caf\xE9 \x80");
  outputText->Clear();
  // \x80\xE9 is two Windows-1252 characters, so string length answers 2, not the four bytes of
  // their UTF-8 form.
  ASSERT_TRUE(expand("a<? PutTxt -nonewline \xE9t\xE9\x80 ?>b<? PutTxt -nonewline [string length \x80\xE9] ?>"));
  EXPECT_EQ(output(), "a\xE9t\xE9\x80" "b2");
}

struct ExpandCase {
  const char* text;
  bool ok;
  const char* output;
};

// errorText is cleared before every case, so after the loop it holds only the report of the last
// case, the unclosed tag.
TEST_F(Context, EmbeddedTclRunsInPlace) {
  const ExpandCase cases[] = {
      {"no tags at all ?> here", true, "no tags at all ?> here"},
      {"", true, ""},
      {"a<?" "?>b", true, "ab"},  // an empty tag
      {"before <? PutTxt -nonewline X ?> after", true, "before X after"},
      {"x<? set v 1 ?>y<? PutTxt -nonewline $v ?>z", true, "xy1z"},
      {"<?> ?>", false, ""},  // the code starts with ">", which fails
      {"ok <? PutTxt -nonewline 1 ?> then <? unclosed", false, "ok 1 then <? unclosed"},
  };
  for (const ExpandCase& c : cases) {
    outputText->Clear();
    errorText->Clear();
    EXPECT_EQ(expand(c.text), c.ok) << c.text;
    EXPECT_EQ(output(), c.output) << c.text;
  }
  EXPECT_EQ(errors(), "Mismatch between open and close tcl tag <? and >? ");
}

// What was printed before the failing command stays, and the text after the tag is not copied; the
// report carries Tcl's errorInfo and the failing line within the tag's code.
TEST_F(Context, AFailingTagStopsTheCopyWithItsReport) {
  EXPECT_FALSE(expand("kept <? PutTxt -nonewline in\nerror bad ?> lost"));
  EXPECT_EQ(output(), "kept in");
  EXPECT_EQ(errors(), "\nbad\n *** errorInfo *** \nbad\n    while executing\n\"error bad \"\n Line: 2 (from 1)\n");
  EXPECT_EQ(eval("set ::v 5; expr 1"), "1");  // the interpreter is fine afterwards
}

}  // namespace
