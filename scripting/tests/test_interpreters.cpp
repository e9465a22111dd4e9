// Start-up, shutdown and the commands every interpreter carries.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/wholefile.h"
#include "scripting/commandtable.h"
#include "scripting/tests/scriptworld.h"

namespace {

using Interpreters = ScriptWorld;

// A Tcl library that is not there, or cut short: one box at start with the
// path and why, never one more from the calls that find it missing.
TEST_F(Interpreters, AWrongTclPathFailsStartUpWithoutAnInterpreter) {
  const std::string cut = (dir_ / "libtcl8.6.so").string();
  writeWhole(cut, readWhole("/usr/lib/x86_64-linux-gnu/libtcl8.6.so").substr(0, 2000));
  const struct {
    std::string path, reason;
  } cases[] = {
      {"/nowhere/libtcl8.6.so", "No such file or directory"},
      {cut, "the file is cut short: its headers describe "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    messages.clear();
    resetTclBindingBoxes();
    std::strcpy(options->tclLibraryPath, c.path.c_str());
    EXPECT_TRUE(start());
    EXPECT_EQ(mainInterp, nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    const std::string head = "The Tcl library cannot be loaded:\n" + c.path + "\n" + c.reason;
    EXPECT_EQ(messages.messages()[0].text.substr(0, head.size()), head);
    EXPECT_FALSE(stopTclTk(&mainInterp));
    EXPECT_FALSE(tclLibraryLoaded());
    EXPECT_FALSE(tkLibraryLoaded());
  }
}

TEST_F(Interpreters, TheMainInterpreterCarriesTheCommandsAndItsOwnExit) {
  startOrFail();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(eval("set tcl_rcFileName"), "~/tclshrc.tcl");
  for (const ScriptCommand& row : scriptCommands())
    EXPECT_EQ(eval(std::string("llength [info commands ") + row.name + "]"), "1") << row.name;

  // exit refuses in a task-modal box and the script goes on.
  EXPECT_EQ(eval("exit 3; set after exit"), "exit");
  ASSERT_EQ(messages.messages().size(), 1u);
  const msgbox::Message& box = messages.messages()[0];
  EXPECT_EQ(box.text, "Direct call to exit function not allowed, please use destroy on the main window or return");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.icon, msgbox::Icon::error);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_TRUE(box.taskModal);

  // Once the commands are deleted only exit stays.
  EXPECT_TRUE(deleteTclCommands(&mainInterp));
  for (const ScriptCommand& row : scriptCommands())
    EXPECT_EQ(eval(std::string("llength [info commands ") + row.name + "]"),
              std::strcmp(row.name, "exit") == 0 ? "1" : "0")
        << row.name;
  EXPECT_EQ(eval("exit; set still here"), "here");
  EXPECT_EQ(messages.messages().size(), 2u);

  EXPECT_FALSE(deleteTclCommands(nullptr));
  Tcl_Interp* none = nullptr;
  EXPECT_TRUE(deleteTclCommands(&none));
  EXPECT_FALSE(registerTclCommands(&none));
  EXPECT_FALSE(registerTclCommands(nullptr));
}

TEST_F(Interpreters, ShutdownFreesBothLibrariesAndASecondStopDoesNothing) {
  startOrFail();
  EXPECT_TRUE(tkLibraryLoaded());
  EXPECT_FALSE(stopTclTk(&mainInterp));
  EXPECT_FALSE(tclLibraryLoaded());
  EXPECT_FALSE(tkLibraryLoaded());
  EXPECT_EQ(tkInterpreters(), nullptr);
  EXPECT_TRUE(messages.messages().empty());
}

// Tcl_Init failing: a missing init.tcl passes silently, any other failure
// shows errorInfo (the interpreter is used all the same).
TEST(InitFilter, OnlyARealInitFailureIsShown) {
  msgbox::MessageRecorder recorder;
  msgbox::ScopedPresenter scope(recorder);
  reportTclInitError(
      "Can't find a usable init.tcl in the following directories: \n    /usr/share/tcltk/tcl8.6\n\n"
      "This probably means that Tcl wasn't installed properly.\n");
  reportTclInitError(nullptr);
  EXPECT_TRUE(recorder.messages().empty());
  reportTclInitError("invalid command name \"bogus\"\n    while executing\n\"bogus\"");
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].caption, "TCL init interpreter error:");
  EXPECT_EQ(recorder.messages()[0].text, "invalid command name \"bogus\"\n    while executing\n\"bogus\"");
  EXPECT_EQ(recorder.messages()[0].icon, msgbox::Icon::error);
  EXPECT_EQ(recorder.messages()[0].owner, nullptr);
  // Tcl's text (UTF-8) is shown in the program's (Windows-1252), '?' for a
  // character it cannot hold.
  reportTclInitError("couldn't read file \"/home/Ren\xC3\xA9/\xE2\x82\xAC/\xE4\xB8\xAD.tcl\"");
  ASSERT_EQ(recorder.messages().size(), 2u);
  EXPECT_EQ(recorder.messages()[1].text, "couldn't read file \"/home/Ren\xE9/\x80/?.tcl\"");
}

// What a script left open (an interpreter, a channel, a Tk window) is ended
// in one place of the scripting layer, which closes only a channel no other
// interpreter holds, without waiting for its reader (what Tcl still holds
// for it handed to a relay) nor for a command pipe's processes, and destroys
// Tk windows only where no Tk code is on the stack: no other source of the
// program calls Tcl or Tk for it, switches a channel's mode or starts a
// relay.
TEST(ScriptingSources, OnlyTheInterpretersEndWhatAScriptLeftOpen) {
  const std::filesystem::path root = KORVANTA_SOURCE_DIR;
  const std::vector<std::string> calls = {"Tcl_DeleteInterp(", "Tcl_UnregisterChannel(", "Tcl_Close(",
                                          "Tcl_CloseEx(", "Tk_DestroyWindow(", "Tcl_SetChannelOption(",
                                          "interposeDetachedRelay("};
  const std::vector<std::filesystem::path> own = {root / "scripting" / "interpreters.cpp",
                                                  root / "scripting" / "tclbinding.cpp",
                                                  root / "scripting" / "tclbinding.h"};
  int files = 0;
  for (const char* folder : {"scripting", "shell", "display", "documents", "bench"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::filesystem::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
      if (path.string().find("/tests/") != std::string::npos) continue;
      if (std::find(own.begin(), own.end(), path) != own.end()) continue;
      std::string text;
      ASSERT_TRUE(readWholeFile(path.c_str(), text, nullptr, 1 << 24)) << path;
      ++files;
      for (const std::string& call : calls) EXPECT_EQ(text.find(call), std::string::npos) << path << " calls " << call;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
