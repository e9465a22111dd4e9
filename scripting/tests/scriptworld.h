// A private world in which Tcl is started once: its own private directory
// with an options file, the message recorder, and helpers that write a
// script file and run it. Each test starts Tcl at most once (the sanitizer
// build keeps the library mapped, and Tcl cannot start again in the same
// mapping), and stops it at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "foundation/memftxt.h"
#include "scripting/context.h"
#include "scripting/interpreters.h"
#include "scripting/runner.h"
#include "scripting/tclbinding.h"

class ScriptWorld : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    usePrivateDirectory(root / "private");
    options = loadOptions(nullptr, false);  // writes the options file
    ASSERT_TRUE(options);
    resetTclBindingBoxes();
    messages.clear();
  }
  void TearDown() override {
    stopTclTk(&mainInterp);
    PrivateWorld::TearDown();
  }

  // Starts Tcl and Tk as the options name them; the answer of startTclTk.
  bool start() { return startTclTk(&mainInterp, &options); }
  void startOrFail() { ASSERT_FALSE(start()); ASSERT_NE(mainInterp, nullptr); }

  // The result of evaluating code in the main interpreter, "ERROR: ..." on failure.
  // During a run the test's code comes in from Qt's events, wherever the
  // script stands, even between a command's end and the use of its result:
  // Tk's theme procedure once took the "1" of a test's `winfo exists` for a
  // window name, and the run hung on its error box. The interpreter's result,
  // errorInfo and errorCode are then put back as they were, as Tcl does
  // around a trace's script.
  std::string eval(const std::string& code, Tcl_Interp* interp = nullptr) {
    if (!interp) interp = mainInterp;
    const Tcl_InterpState kept = scriptRunning() ? tcl::Tcl_SaveInterpState(interp, TCL_OK) : nullptr;
    Tcl_Obj* script = tcl::Tcl_NewStringObj(code.data(), static_cast<int>(code.size()));
    takeTclObject(script);
    const int status = tcl::Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL);
    releaseTclObject(script);
    const char* result = tcl::Tcl_GetStringResult(interp);
    std::string answer = (status == TCL_ERROR ? "ERROR: " : "") + std::string(result ? result : "");
    if (kept) tcl::Tcl_RestoreInterpState(interp, kept);
    return answer;
  }

  // Writes the script and runs it as a Tcl script with fresh texts.
  bool runTcl(const std::string& script, const std::string& name = "script.tcl") {
    scriptPath = (root / name).string();
    writeWhole(scriptPath, script);
    freshTexts();
    return runTclScript(scriptPath.c_str(), &mainInterp, &errorText, &outputText, &owner);
  }
  void freshTexts() {
    errorText = std::make_unique<TMemFTxt>(1000, 500);
    outputText = std::make_unique<TMemFTxt>(18000, 2000);
  }
  static std::string textOf(const std::unique_ptr<TMemFTxt>& t) {
    return t && t->GetText() ? std::string(t->GetText(), t->GetLength()) : std::string();
  }
  std::string output() const { return textOf(outputText); }
  std::string errors() const { return textOf(errorText); }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : messages.messages()) texts.push_back(m.text);
    return texts;
  }

  std::unique_ptr<Options> options;
  Tcl_Interp* mainInterp = nullptr;
  std::unique_ptr<TMemFTxt> errorText;
  std::unique_ptr<TMemFTxt> outputText;
  std::string scriptPath;
  int owner = 0;
};
