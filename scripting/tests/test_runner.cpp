// Tcl scripts run in the main interpreter: results, reports and texts.
#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "foundation/tests/linemarks.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/tests/unwrittenfifo.h"
#include "platform/programdir.h"
#include "scripting/tests/scriptworld.h"

namespace {

using Runner = ScriptWorld;

TEST_F(Runner, ReturnSucceeds) {
  startOrFail();
  EXPECT_TRUE(runTcl("PutTxt before\nreturn\nPutTxt after\n"));
  EXPECT_EQ(output(), "before\n");
  EXPECT_TRUE(messages.messages().empty());
}

// A script file is UTF-8 text (after a byte-order mark or not), or else
// Windows-1252 text: both give Tcl the same characters, which PutTxt prints
// in the program's text, and an error the script raises is reported in it
// too.
TEST_F(Runner, AScriptsTextIsItsCharactersInUtf8OrWindows1252) {
  startOrFail();
  EXPECT_TRUE(runTcl("PutTxt -nonewline \"Ren\xC3\xA9 \xE2\x82\xAC [string length Ren\xC3\xA9\xE2\x82\xAC]\"\n"));
  EXPECT_EQ(output(), "Ren\xE9 \x80 5");
  EXPECT_TRUE(runTcl("PutTxt -nonewline \"Ren\xE9 \x80 [string length Ren\xE9\x80]\"\n"));
  EXPECT_EQ(output(), "Ren\xE9 \x80 5");
  EXPECT_FALSE(runTcl("error \"d\xE9j\xE0 \x80\"\n"));
  EXPECT_EQ(errors().rfind(scriptPath + "\nd\xE9j\xE0 \x80\n *** errorInfo *** \nd\xE9j\xE0 \x80\n", 0), 0u) << errors();
  // A UTF-8 file may begin with the byte-order mark, as editors save it and
  // Tcl's own `source` takes it: the mark is no character of the script.
  const struct {
    const char* script;
    const char* printed;
  } marked[] = {
      {"\xEF\xBB\xBFPutTxt -nonewline \"Ren\xC3\xA9 \xE2\x82\xAC [string length Ren\xC3\xA9\xE2\x82\xAC]\"\n",
       "Ren\xE9 \x80 5"},
      {"\xEF\xBB\xBFPutTxt -nonewline \"Rene [string length Rene]\"\n", "Rene 4"},
      {"\xEF\xBB\xBF\nPutTxt -nonewline x\n", "x"},
  };
  for (const auto& m : marked) {
    SCOPED_TRACE(m.script);
    EXPECT_TRUE(runTcl(m.script)) << errors();
    EXPECT_EQ(output(), m.printed);
  }
}

// Each line of a script is read by the one verdict of every reader of
// lines: a UTF-8 mark at the start of the first line or of a later one
// (scripts joined into one) is passed over, whatever follows it, ASCII,
// Windows-1252 or UTF-8, each line read in its own text.
TEST_F(Runner, AMarkStartingAnyLineOfAScriptIsNoCharacterOfIt) {
  startOrFail();
  for (const linemarks::Name& name : linemarks::namesAfterAMark())
    for (const std::string end : {"\n", "\r\n"})
      for (const linemarks::MarkedFile& file :
           linemarks::markedFiles("PutTxt -nonewline <", "PutTxt -nonewline \"" + name.inLine + "\"", end)) {
        SCOPED_TRACE(std::string(name.what) + ", " + file.what);
        EXPECT_TRUE(runTcl(file.text)) << errors();
        EXPECT_EQ(output(), (std::string(file.what).find("later") != std::string::npos ? "<" : "") + name.kept);
      }
}

// A script file that cannot be had is named in one box with the reason; the
// run fails with nothing in its texts, and the next run goes as usual. A FIFO
// (no program writes to it) is refused at once as not a regular file.
TEST_F(Runner, AFileThatCannotBeReadIsNamedInOneBox) {
  startOrFail();
  const std::string empty = (root / "empty.tcl").string();
  writeWhole(empty, "");
  const std::string folder = (root / "folder.tcl").string();
  std::filesystem::create_directories(folder);
  UnwrittenFifo fifo((root / "fifo.tcl").string());
  const std::pair<std::string, std::string> cases[] = {{(root / "absent.tcl").string(), "No such file or directory"},
                                                       {empty, "the file is empty"},
                                                       {folder, "Is a directory"},
                                                       {fifo.path(), "not a regular file"}};
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    messages.clear();
    freshTexts();
    EXPECT_FALSE(runTclScript(path.c_str(), &mainInterp, &errorText, &outputText, &owner));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
    EXPECT_EQ(messages.messages()[0].text, path + "\n" + reason);
    EXPECT_EQ(messages.messages()[0].owner, &owner);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(output(), "");
    EXPECT_FALSE(scriptRunning());
  }
  EXPECT_FALSE(fifo.readerWaited());
  messages.clear();
  EXPECT_TRUE(runTcl("PutTxt next\n"));
  EXPECT_EQ(output(), "next\n");
  EXPECT_TRUE(messages.messages().empty());
}

// A script a setting names (the script menu file) is read by the rule of
// what the program acts on, from the file the rule opened: one every user
// may write is named in the one box with the rule's reason and nothing of
// it runs, one not there with the system's reason; a script the user
// chose is read as it stands.
TEST_F(Runner, AScriptASettingNamesIsReadByTheRuleOfWhatIsActedOn) {
  startOrFail();
  const std::string open = (root / "open.tcl").string();
  writeWhole(open, "PutTxt ran\n");
  ASSERT_EQ(::chmod(open.c_str(), 0666), 0);
  const std::string mine = (root / "mine.tcl").string();
  writeWhole(mine, "PutTxt mine\n");
  const struct {
    std::string path;
    ScriptFrom from;
    std::string box;     // empty: it ran
    std::string output;
  } cases[] = {
      {open, ScriptFrom::setting, open + "\nevery user may write it", ""},
      {(root / "absent.tcl").string(), ScriptFrom::setting, (root / "absent.tcl").string() + "\nNo such file or directory", ""},
      {mine, ScriptFrom::setting, "", "mine\n"},
      {open, ScriptFrom::chosen, "", "ran\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    messages.clear();
    freshTexts();
    EXPECT_EQ(runTclScript(c.path.c_str(), &mainInterp, &errorText, &outputText, &owner, c.from), c.box.empty());
    ASSERT_EQ(messages.messages().size(), c.box.empty() ? 0u : 1u);
    if (!c.box.empty()) {
      EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
      EXPECT_EQ(messages.messages()[0].text, c.box);
    }
    EXPECT_EQ(output(), c.output);
    EXPECT_EQ(errors(), "");
  }
}

TEST_F(Runner, AFailureReportsPathResultErrorInfoAndLine) {
  startOrFail();
  EXPECT_FALSE(runTcl("set a 1\nPutTxt kept\nerror boom\nPutTxt never\n"));
  EXPECT_EQ(errors(), scriptPath + "\nboom\n *** errorInfo *** \nboom\n    while executing\n\"error boom\"\n Line: 3 (from 1)\n");
  EXPECT_EQ(output(), "kept\n");

  EXPECT_FALSE(runTcl("proc fails {} {\n  set x 1\n  error inside\n}\n\nfails\n"));
  EXPECT_NE(errors().find("\n Line: 6 (from 1)\n"), std::string::npos) << errors();
  EXPECT_EQ(errors().rfind(scriptPath + "\ninside\n *** errorInfo *** \ninside\n", 0), 0u) << errors();
}

// What the TCL-TK Error window shows, in each user's language: the
// messages of the commands that failed, then on a line of its own the
// script's path as every path is shown (its folder "Cartes \u00e9" whatever
// the locale), then the error: the script's own text and what a program it
// ran said (Tcl reads it in the locale's encoding, UTF-8 on these desktops),
// each with the letters Windows-1252 holds and '?' for each other, as no
// English stands behind them.
TEST_F(Runner, TheErrorTextShowsThePathAndTheErrorInEveryLanguage) {
  // Tcl takes the encoding of what programs print from the environment's
  // locale when it starts, as a desktop sets it.
  class EnvironmentLocale {
   public:
    explicit EnvironmentLocale(const char* locale) {
      if (const char* was = getenv("LC_ALL")) saved_ = was;
      setenv("LC_ALL", locale, 1);
    }
    ~EnvironmentLocale() {
      if (saved_)
        setenv("LC_ALL", saved_->c_str(), 1);
      else
        unsetenv("LC_ALL");
    }

   private:
    std::optional<std::string> saved_;
  } environment("C.UTF-8");
  startOrFail();
  const std::string folder = "Cartes \xC3\xA9";
  std::filesystem::create_directories(root / folder);
  const std::string shownPath = (root / "Cartes \xE9" / "err.tcl").string();
  const std::string usage = "***Error*** Usage: PutTxt [-nonewline] [-noprint] string";
  const struct {
    const char* what;
    std::string script;
    std::string error;  // as the window shows it
  } failures[] = {
      {"the script's error",
       "catch {PutTxt}\nerror \"\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\"\n",
       "?????? \xE9t\xE9 \x80"},
      {"a program's message",
       "catch {PutTxt}\nexec sh -c {printf '%s\\n' '\xC3\x89" "chec \xD0\xBD\xD0\xB5\xD1\x82 \xC2\xAB\xC2\xA0x\xC2\xA0\xC2\xBB' >&2}\n",
       "\xC9" "chec ??? \xAB\xA0x\xA0\xBB"},
  };
  inEachLanguage([&](const SystemSays&) {
    for (const auto& f : failures) {
      SCOPED_TRACE(f.what);
      EXPECT_FALSE(runTcl(f.script, folder + "/err.tcl"));
      EXPECT_EQ(errors().rfind(usage + "\n" + shownPath + "\n" + f.error + "\n *** errorInfo *** \n" + f.error + "\n", 0),
                0u)
          << errors();
    }
  });
}

TEST_F(Runner, ReportsAreCutAt499Characters) {
  startOrFail();
  EXPECT_FALSE(runTcl("error [string repeat x 600]\n"));
  const std::string text = errors();
  const std::string first = text.substr(0, 499);
  EXPECT_EQ(first, (scriptPath + "\n" + std::string(600, 'x')).substr(0, 499));
  const std::string second = text.substr(499);
  EXPECT_EQ(second.size(), 499u);
  EXPECT_EQ(second.rfind(" *** errorInfo *** \nxxx", 0), 0u);
}

TEST_F(Runner, TclRunsShareGlobalsAndCaughtFailuresAddUp) {
  startOrFail();
  EXPECT_TRUE(runTcl("set ::shared 7\nproc twice {n} {expr {$n * 2}}\n"));
  EXPECT_TRUE(runTcl("PutTxt [twice $::shared]\ncatch {PutTxt}\ncatch {PutTxt}\n"));
  EXPECT_EQ(output(), "14\n");
  const std::string usage = "***Error*** Usage: PutTxt [-nonewline] [-noprint] string";
  EXPECT_EQ(errors(), usage + usage);
  EXPECT_STREQ(scriptContext().messageBuffer, usage.c_str());
}

// A command of the test's own that starts a run from inside a run; it
// answers whether that run ran and whether the outer run's context survived.
int runFromInside(ClientData, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
  std::unique_ptr<TMemFTxt> errors = std::make_unique<TMemFTxt>(100, 10);
  std::unique_ptr<TMemFTxt> output = std::make_unique<TMemFTxt>(100, 10);
  const bool ran = runTclScript("/dev/null", &interp, &errors, &output, nullptr);
  const std::string answer = std::string(ran ? "ran" : "refused") + (scriptContext().options ? " kept" : " lost");
  tcl::Tcl_SetObjResult(interp, tcl::Tcl_NewStringObj(answer.c_str(), -1));
  return TCL_OK;
}

TEST_F(Runner, ARunIsRefusedWhileAnotherGoesOnAndTheContextEndsWithIt) {
  startOrFail();
  tcl::Tcl_CreateObjCommand(mainInterp, "nested", runFromInside, nullptr, nullptr);
  EXPECT_TRUE(runTcl("PutTxt [nested]\n"));
  EXPECT_EQ(output(), "refused kept\n");
  EXPECT_FALSE(scriptRunning());
  EXPECT_EQ(scriptContext().currentIndex, -1);
  EXPECT_EQ(scriptContext().horoscopes, nullptr);
  EXPECT_EQ(scriptContext().options, nullptr);
  EXPECT_EQ(scriptContext().errorText, &errorText);  // kept after the run
}

// Tcl ending the process (a value beyond its largest size) first says why
// in a box.
TEST_F(Runner, TclGivingUpShowsItsReasonBeforeTheProgramEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        msgbox::setPresenter(nullptr);  // boxes to standard error
        start();
        // The child that dies made a test folder of its own, which no
        // TearDown of it will remove: it goes now, Tcl started.
        std::filesystem::remove_all(root);
        void* tcl = dlopen(options->tclLibraryPath, RTLD_NOW | RTLD_NOLOAD);
        auto* panic = tcl ? reinterpret_cast<void (*)(const char*, ...)>(dlsym(tcl, "Tcl_Panic")) : nullptr;
        if (panic) panic("max size for a Tcl value (%d bytes) exceeded", INT_MAX);
      },
      "Error: Tcl cannot go on and the program ends now:\nmax size for a Tcl value \\(2147483647 bytes\\) exceeded");
}

TEST_F(Runner, WithoutTheTclLibraryNothingRuns) {
  std::strcpy(options->tclLibraryPath, "libtcl-absent.so");
  EXPECT_TRUE(start());
  messages.clear();
  EXPECT_FALSE(runTcl("PutTxt x\n"));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "TCL dll not found!");
  EXPECT_EQ(messages.messages()[0].caption, "Error");
  EXPECT_EQ(messages.messages()[0].owner, &owner);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(errors(), "");
}

TEST_F(Runner, WithoutTheTkLibraryATkScriptDoesNotRun) {
  std::strcpy(options->tkLibraryPath, "libtk-absent.so");
  EXPECT_TRUE(start());
  messages.clear();
  const std::string path = (root / "window.tk").string();
  writeWhole(path, "PutTxt x\n");
  freshTexts();
  EXPECT_FALSE(runTkScript(path.c_str(), &errorText, &outputText, &owner));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"TK dll not found!"});
  EXPECT_EQ(messages.messages()[0].owner, &owner);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(tkInterpreters()->getCount(), 0u);
  EXPECT_TRUE(runTcl("PutTxt y\n"));  // Tcl scripts still run
  EXPECT_EQ(output(), "y\n");
}

TEST_F(Runner, MissingTextsOrFileRunNothing) {
  startOrFail();
  const std::string path = (root / "ok.tcl").string();
  writeWhole(path, "PutTxt x\n");
  freshTexts();
  std::unique_ptr<TMemFTxt> none;
  EXPECT_FALSE(runTclScript(path.c_str(), &mainInterp, &none, &outputText, nullptr));
  EXPECT_FALSE(runTclScript(path.c_str(), &mainInterp, &errorText, nullptr, nullptr));
  EXPECT_FALSE(runTclScript("", &mainInterp, &errorText, &outputText, nullptr));
  EXPECT_FALSE(runTclScript((root / "absent.tcl").c_str(), &mainInterp, &errorText, &outputText, nullptr));
  EXPECT_EQ(output(), "");
  EXPECT_TRUE(runTclScript(path.c_str(), &mainInterp, &errorText, &outputText, nullptr));
  EXPECT_EQ(output(), "x\n");
}

}  // namespace

namespace {

// The program's folders are fixed at start: a script that moves HOME (and
// the XDG folders) or the current folder leaves the next run's options,
// settings and private files where they were, and nothing is written under
// the folder it named.
TEST_F(Runner, AScriptsHomeOrFolderDoesNotMoveTheProgramsFiles) {
  struct Variable {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Variable> saved;
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value != nullptr, value ? value : ""});
  }
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::current_path(ignored);
  fixUserFolders(true);
  startOrFail();
  const std::filesystem::path elsewhere = root / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  const std::string moves = "set ::env(HOME) {" + elsewhere.string() + "}\nset ::env(XDG_DATA_HOME) {" +
                            (elsewhere / "data").string() + "}\nset ::env(XDG_CONFIG_HOME) {" +
                            (elsewhere / "config").string() + "}\ncd {" + elsewhere.string() + "}\n";
  const struct {
    const char* name;
    std::string script;
  } cases[] = {
      {"HOME and the folder", moves},
      {"HOME only", "unset -nocomplain ::env(XDG_DATA_HOME) ::env(XDG_CONFIG_HOME)\nset ::env(HOME) {" +
                        elsewhere.string() + "}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(runTcl(c.script)) << errors();
    messages.clear();
    EXPECT_TRUE(runTcl("PutTxt [pwd]\nPutTxt [GetAstroType]\n")) << errors();
    EXPECT_EQ(output().substr(0, output().find('\n')), folder.string());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});  // no "Option file created"
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "written under " << elsewhere;
    EXPECT_EQ(std::filesystem::current_path(ignored), folder);
    EXPECT_TRUE(std::filesystem::exists(root / "private" / "optionsk244.kvt"));
  }
  fixUserFolders(false);
  for (const Variable& v : saved)
    if (v.set)
      setenv(v.name, v.value.c_str(), 1);
    else
      unsetenv(v.name);
}

}  // namespace
