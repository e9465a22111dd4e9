// The forwarders reach the real Tcl library; missing libraries and entries
// give one box each and then silent defaults.
#include <cstring>

#include "scripting/tests/scriptworld.h"

namespace {

using Binding = ScriptWorld;

// Drives the binding through ScriptWorld, whose set-up clears the recorded boxes and the binding's
// memory of shown boxes, so each test sees first-time boxes. One test runs a real Tcl through the
// forwarders, then finalizes and frees it. The others load nothing, a missing file, a missing Tk
// or a library without Tcl's entries, and check which boxes appear and what the forwarders answer
// meanwhile.
TEST_F(Binding, TclAnswersThroughTheForwarders) {
  ASSERT_TRUE(loadTclLibrary(&options));
  ASSERT_TRUE(tclLibraryLoaded());
  Tcl_Interp* interp = tcl::Tcl_CreateInterp();
  ASSERT_NE(interp, nullptr);
  EXPECT_EQ(eval("expr 1+1", interp), "2");
  Tcl_Obj* number = tcl::Tcl_NewIntObj(41);
  takeTclObject(number);
  int value = 0;
  EXPECT_EQ(tcl::Tcl_GetIntFromObj(interp, number, &value), TCL_OK);
  EXPECT_EQ(value, 41);
  releaseTclObject(number);
  tcl::Tcl_DeleteInterp(interp);
  // Tcl releases its own state here, before freeTclLibrary unmaps the code that state belongs to.
  tcl::Tcl_Finalize();
  EXPECT_TRUE(freeTclLibrary());
  EXPECT_FALSE(tclLibraryLoaded());
  EXPECT_TRUE(freeTclLibrary());  // a second free does nothing and succeeds
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Binding, AMissingTclLibraryIsReportedOnceThenDefaults) {
  std::strcpy(options->tclLibraryPath, "/nonexistent/libtcl8.6.so");
  EXPECT_FALSE(loadTclLibrary(&options));
  // After the failed load every forwarder answers its default without reaching its arguments, and
  // no not-found box follows the load's own box.
  EXPECT_EQ(tcl::Tcl_EvalObjEx(nullptr, nullptr, 0), TCL_ERROR);
  EXPECT_EQ(tcl::Tcl_CreateInterp(), nullptr);
  EXPECT_EQ(tcl::Tcl_NewStringObj("x", 1), nullptr);
  EXPECT_EQ(tcl::Tcl_GetStringResult(nullptr), nullptr);
  // One box: the library, why, and nothing more from the calls after it.
  ASSERT_EQ(messages.messages().size(), 1u);
  const msgbox::Message& load = messages.messages()[0];
  // Three lines: the heading, the path exactly as the options hold it, and the loader's reason.
  EXPECT_EQ(load.text, "The Tcl library cannot be loaded:\n/nonexistent/libtcl8.6.so\nNo such file or directory");
  EXPECT_EQ(load.caption, "Error");
  EXPECT_EQ(load.icon, msgbox::Icon::error);
  EXPECT_TRUE(freeTclLibrary());
  EXPECT_TRUE(freeTclLibrary());
}

TEST_F(Binding, NoOptionsLoadsNothingAndSaysNothing) {
  std::unique_ptr<Options> none;
  // An empty holder and a null pointer both mean nothing to load: the answer is true and no box is
  // shown.
  EXPECT_TRUE(loadTclLibrary(&none));
  EXPECT_TRUE(loadTclLibrary(nullptr));
  EXPECT_TRUE(messages.messages().empty());
  // No failed load is on record, so the first require shows the not-found box.
  EXPECT_FALSE(requireTclLibrary());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"TCL DLL not found!"});
}

TEST_F(Binding, EmbeddedCodeWithoutTclSaysSo) {
  freshTexts();
  Tcl_Interp* none = nullptr;
  // 8 is the length of "PutTxt x". Without an interpreter the chunk fails, a box carrying the
  // caller's owner reports it, and the error text stays empty.
  EXPECT_FALSE(evaluateEmbeddedChunk("PutTxt x", 8, &none, &errorText, &owner));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "TCL DLL not found");
  EXPECT_EQ(messages.messages()[0].caption, "");
  EXPECT_EQ(messages.messages()[0].owner, &owner);
  EXPECT_EQ(errors(), "");
}

TEST_F(Binding, WithoutTkTclStillWorks) {
  std::strcpy(options->tkLibraryPath, "libtk-missing.so");
  ASSERT_TRUE(loadTclLibrary(&options));
  EXPECT_FALSE(loadTkLibrary(&options));
  Tcl_Interp* interp = tcl::Tcl_CreateInterp();
  ASSERT_NE(interp, nullptr);
  EXPECT_EQ(eval("string length abc", interp), "3");
  EXPECT_EQ(tk::Tk_Init(interp), TCL_ERROR);
  EXPECT_EQ(tk::Tk_MainWindow(interp), nullptr);
  EXPECT_EQ(tk::Tk_GetNumMainWindows(), 0);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text.rfind("The Tk library cannot be loaded:\nlibtk-missing.so\n", 0), 0u)
      << messages.messages()[0].text;
  tcl::Tcl_DeleteInterp(interp);
  tcl::Tcl_Finalize();
  EXPECT_TRUE(freeTclLibrary());
}

// A library that is no Tcl: each missing entry is named once while it stays
// loaded, and every call answers its default.
TEST_F(Binding, EachMissingEntryIsNamedOnce) {
  // libz is a real library without Tcl's entries: the load succeeds and every lookup fails.
  std::strcpy(options->tclLibraryPath, "libz.so.1");
  ASSERT_TRUE(loadTclLibrary(&options));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tcl::Tcl_NewIntObj(1), nullptr);
    EXPECT_EQ(tcl::Tcl_CreateInterp(), nullptr);
    EXPECT_EQ(tcl::Tcl_Init(nullptr), TCL_ERROR);
    // Tcl_Write's default is the length it was given, here 1.
    EXPECT_EQ(tcl::Tcl_Write(nullptr, "x", 1), 1);
  }
  std::vector<std::string> captions;
  for (const auto& m : messages.messages()) captions.push_back(m.caption);
  // Three rounds give four boxes, one per name, in the order of the first calls.
  EXPECT_EQ(captions, (std::vector<std::string>{"GetLastError: Tcl_NewIntObj", "GetLastError: Tcl_CreateInterp",
                                                "GetLastError: Tcl_Init", "GetLastError: Tcl_Write"}));
  EXPECT_NE(messages.messages()[0].text.find("Tcl_NewIntObj"), std::string::npos);
  EXPECT_TRUE(freeTclLibrary());
}

}  // namespace
