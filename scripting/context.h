// The state of one script run, shared by every script command, and the
// conventions the commands follow: the failure report, the current-horoscope
// test, the report of a failed evaluation and the expansion of Tcl code
// embedded between "<?" and "?>" in interpretation texts.
//
// The script runners (scripting/runner.h) set the context up at the start of
// a run, reading the options, stars, interpretation list and Hindu aspects
// afresh from disk, and tear it down at its end. CurrentHoroscope, the chart
// the commands read, lives for the whole program and keeps the last chart
// chosen after the run is over (while currentIndex says there is none).
// Texts pass between the program and Tcl as characters (scripting/scripttext.h):
// the run's texts and the messages here are Windows-1252. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "documents/interpretation.h"
#include "data/stars.h"
#include "engine/carteduciel.h"
#include "engine/hinduaspects.h"
#include "foundation/memftxt.h"
#include "foundation/mylist.h"
#include "platform/windowhandle.h"

struct Options;
struct Tcl_Interp;

// The scripts' own horoscope list.
using MemTabCarteduCiel = mylist<CarteduCiel>;

// A slot of the caller that holds one of a run's texts.
using TextSlot = std::unique_ptr<TMemFTxt>;

inline constexpr int kMessageBufferSize = 500;  // 499 characters and the zero

struct TclContext {
  std::unique_ptr<HinduAspectList> hinduAspects;
  std::unique_ptr<MemTabCarteduCiel> horoscopes;
  int currentIndex = -1;  // 0-based; -1 when there is no current horoscope
  uint8_t debug = 0;      // 1: messages to the standard channels are flushed at once
  char messageBuffer[kMessageBufferSize] = {};
  char workBuffer[kMessageBufferSize] = {};
  WindowHandle ownerWindow = nullptr;
  std::unique_ptr<Options> options;
  std::unique_ptr<mylist_star> stars;
  InterpretationListHolder interpretationFiles;
  TextSlot* errorText = nullptr;
  TextSlot* outputText = nullptr;
};

// The program's one context.
TclContext& scriptContext();
// The chart the commands read; see the file comment.
extern CarteduCiel CurrentHoroscope;

// Starts a run: owner, empty horoscope list, no current horoscope, debug off,
// the two text slots, then the options (loadOptions with the announcement),
// the stars, the interpretation list and the Hindu aspects. False (and the
// rest not loaded) when no options record can be had.
bool setupScriptContext(WindowHandle owner, TextSlot* errorText, TextSlot* outputText);
// Deletes what setup loaded and the horoscope list; no current horoscope.
// The owner, the text slots, debug and the buffers keep their values. True.
bool teardownScriptContext();

// Copies message into the message buffer (cut to 499 characters), makes it
// the interpreter's result, appends it to the run's error text and writes it
// to Tcl's standard error channel (flushed when debug is set). TCL_ERROR.
int reportCommandError(Tcl_Interp* interp, const char* message);
// Appends length bytes of Windows-1252 text to the run's text in the slot
// (when there is one) and writes its characters to Tcl's standard channel
// (TCL_STDOUT or TCL_STDERR) in Tcl's own form, flushed when flush is set.
void emitRunText(TextSlot* slot, int channel, const char* text, int length, bool flush);
// The horoscope list exists and currentIndex designates one of its elements.
bool hasCurrentHoroscope();

// The interpreter's string result as Windows-1252, at most 499 characters.
std::string copiedResult(Tcl_Interp* interp);

// Appends the report of a failed evaluation to the error text: the source
// name (the script's path, as windows1252::fromPath shows it; none for
// embedded code), "\n", the copied result, "\n" (cut to 499 characters),
// after a "\n" when the text so far (the messages of the commands that
// failed) does not end a line; then, when the global errorInfo exists,
// " *** errorInfo *** \n", its text and "\n Line: <n> (from 1)\n" (cut to 499
// characters).
void appendEvaluationError(TMemFTxt* errorText, const char* source, Tcl_Interp* interp, const char* copiedResult);

// What the report of a failed evaluation is made of, taken from the
// interpreter right after the evaluation (a Tk script's event loop runs more
// code in the interpreter before the report is written).
struct EvaluationFailure {
  std::string result;      // at most 499 characters
  bool hasErrorInfo = false;
  std::string errorInfo;
  int line = 0;
};
EvaluationFailure captureEvaluationFailure(Tcl_Interp* interp);
void appendEvaluationFailure(TMemFTxt* errorText, const char* source, const EvaluationFailure& failure);

// Evaluates code (length bytes) at global level in the interpreter of the
// slot; a failure is reported into the error text. True unless TCL_ERROR.
// Without the Tcl library: the "TCL DLL not found" box, false.
bool evaluateEmbeddedChunk(const char* code, int length, Tcl_Interp** interpreter, TextSlot* errorText,
                           WindowHandle owner);
// Copies the text to the output text, running the code of each "<?" ... "?>"
// tag in its place (the code writes through the output commands). False for
// an unclosed tag or failing code, which stop the copy (see the error text).
bool expandEmbeddedTcl(const char* text, Tcl_Interp** interpreter, TextSlot* errorText, TextSlot* outputText);

// Copies at most 499 characters of text into a message buffer, terminated.
void copyMessage(char (&buffer)[kMessageBufferSize], const char* text);
