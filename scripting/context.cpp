/*
 * Keeps the one script context that every command reaches through scriptContext(), with the setup
 * and teardown that bracket a run and the helpers that turn failures into reports. A command
 * failure goes through reportCommandError, which fills messageBuffer, sets the interpreter result
 * and passes the same text to emitRunText, so it reaches both the run's error slot and Tcl's
 * standard error. A failed evaluation is captured from the interpreter into an EvaluationFailure
 * and appended to an error text in a fixed layout. expandEmbeddedTcl walks a text tag by tag,
 * copying plain spans to the output slot and handing each tag's code to evaluateEmbeddedChunk.
 */
#include "scripting/context.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "data/options.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "scripting/scripttext.h"
#include "scripting/tclbinding.h"

CarteduCiel CurrentHoroscope;

TclContext& scriptContext() {
  // A function-local static is built on the first call, so every caller shares one context and
  // none can reach it before it is constructed.
  static TclContext context;
  return context;
}

void copyMessage(char (&buffer)[kMessageBufferSize], const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  // For example, a 600-character text keeps 499 and buffer[499] gets the terminator; a null text
  // leaves an empty string.
  const size_t kept = length < kMessageBufferSize - 1 ? length : kMessageBufferSize - 1;
  // memmove allows text to point into buffer itself.
  if (kept) std::memmove(buffer, text, kept);
  buffer[kept] = '\0';
}

bool setupScriptContext(WindowHandle owner, TextSlot* errorText, TextSlot* outputText) {
  TclContext& c = scriptContext();
  c.ownerWindow = owner;
  // With nothrow the list may be null, which hasCurrentHoroscope and the commands test for.
  c.horoscopes.reset(new (std::nothrow) MemTabCarteduCiel());
  c.currentIndex = -1;
  c.debug = 0;
  c.errorText = errorText;
  c.outputText = outputText;
  c.options = loadOptions(owner, true);
  // Returning here leaves the stars, interpretation list and Hindu aspects as they were.
  if (!c.options) return false;
  c.stars.reset(loadStars(&c.options));
  c.interpretationFiles = loadInterpretationList();
  c.hinduAspects = loadHinduAspects();
  return true;
}

bool teardownScriptContext() {
  TclContext& c = scriptContext();
  c.options.reset();
  if (c.stars) c.stars->removeAll();
  c.stars.reset();
  c.interpretationFiles.reset();
  if (c.horoscopes) c.horoscopes->removeAll();
  c.horoscopes.reset();
  c.hinduAspects.reset();
  c.currentIndex = -1;
  return true;
}

void emitRunText(TextSlot* slot, int channel, const char* text, int length, bool flush) {
  if (slot && *slot) (*slot)->AppendBytes(text, static_cast<unsigned>(length));
  // Without a standard channel, only the slot gets the text.
  if (Tcl_Channel out = tcl::Tcl_GetStdChannel(channel)) {
    // The channel takes the characters in Tcl's own form (UTF-8), not the program's bytes.
    const std::string bytes = tclFormOf(std::string_view(text, static_cast<size_t>(length)));
    tcl::Tcl_Write(out, bytes.data(), static_cast<int>(bytes.size()));
    if (flush) tcl::Tcl_Flush(out);
  }
}

int reportCommandError(Tcl_Interp* interp, const char* message) {
  TclContext& c = scriptContext();
  copyMessage(c.messageBuffer, message);
  // The length is taken from the buffer, so it is the cut length and not the message's.
  const int length = static_cast<int>(std::strlen(c.messageBuffer));
  Tcl_Obj* result = newScriptText(std::string_view(c.messageBuffer, static_cast<size_t>(length)));
  // If the text cannot be converted, the result stays unchanged, but the message is still emitted
  // and TCL_ERROR returned.
  if (result) tcl::Tcl_SetObjResult(interp, result);
  emitRunText(c.errorText, TCL_STDERR, c.messageBuffer, length, c.debug == 1);
  return TCL_ERROR;
}

bool hasCurrentHoroscope() {
  const TclContext& c = scriptContext();
  // Both sides are widened to 64 bits, so an empty list gives -1 and no index passes, with no
  // unsigned wrap; with three charts, index 2 passes and 3 fails.
  return c.horoscopes && c.currentIndex >= 0 &&
         static_cast<int64_t>(c.currentIndex) <= static_cast<int64_t>(c.horoscopes->getCount()) - 1;
}

namespace {

void appendCut(TMemFTxt* text, const std::string& message) {
  text->Append(message.substr(0, kMessageBufferSize - 1).c_str());
}

}  // namespace

std::string copiedResult(Tcl_Interp* interp) {
  const char* result = tcl::Tcl_GetStringResult(interp);
  std::string copy = programTextOf(result ? result : "");
  // The cut comes after conversion, so the 499-byte limit counts the program's bytes.
  if (copy.size() > kMessageBufferSize - 1) copy.resize(kMessageBufferSize - 1);
  return copy;
}

EvaluationFailure captureEvaluationFailure(Tcl_Interp* interp) {
  EvaluationFailure failure;
  failure.result = copiedResult(interp);
  if (const char* info = tcl::Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY)) {
    failure.hasErrorInfo = true;
    failure.errorInfo = programTextOf(info);
    // The error line is read only when errorInfo exists; otherwise it stays 0.
    failure.line = tcl::Tcl_GetErrorLine(interp);
  }
  return failure;
}

void appendEvaluationFailure(TMemFTxt* errorText, const char* source, const EvaluationFailure& failure) {
  if (!errorText) return;
  // The report begins a line of its own: the messages of the commands that
  // failed during the run stand before it as they were given, with no line
  // end of their own.
  const uint32_t length = errorText->GetLength();
  const bool atLineStart = length == 0 || errorText->GetText()[length - 1] == '\n';
  // Without a source no newline is added here, but the one after the source still starts the
  // result on a fresh line: with source "/a.tcl" after "bad arg", the text gets "\n/a.tcl\n" and
  // the result; with no source, "\n" and the result.
  std::string first = source && !atLineStart ? "\n" : "";
  if (source) first += windows1252::fromPath(source);
  first += "\n";
  first += failure.result;
  first += "\n";
  // The 499-character cut applies to the source and result together.
  appendCut(errorText, first);
  if (!failure.hasErrorInfo) return;
  char line[64];
  std::snprintf(line, sizeof line, "\n Line: %d (from 1)\n", failure.line);
  appendCut(errorText, " *** errorInfo *** \n" + failure.errorInfo + line);
}

void appendEvaluationError(TMemFTxt* errorText, const char* source, Tcl_Interp* interp, const char* copied) {
  EvaluationFailure failure = captureEvaluationFailure(interp);
  // The caller's copy of the result replaces the one just captured, while errorInfo and the line
  // are still read now.
  failure.result = copied ? copied : "";
  appendEvaluationFailure(errorText, source, failure);
}

bool evaluateEmbeddedChunk(const char* code, int length, Tcl_Interp** interpreter, TextSlot* errorText,
                           WindowHandle owner) {
  if (!tclLibraryLoaded()) {
    msgbox::show(owner, loadResourceStringRotating(3534), "", msgbox::Icon::error);
    return false;
  }
  if (!errorText || !*errorText || !interpreter || !*interpreter) return false;
  // The interpretation text's code is Windows-1252: Tcl is given its characters.
  Tcl_Obj* script = newScriptText(std::string_view(code, static_cast<size_t>(length)));
  if (!script) return false;
  // The reference is held across the evaluation and released only after the report is written.
  takeTclObject(script);
  const int status = tcl::Tcl_EvalObjEx(*interpreter, script, TCL_EVAL_GLOBAL);
  // The result is copied before the report reads errorInfo and before the reset clears it.
  const std::string result = copiedResult(*interpreter);
  if (status == TCL_ERROR) appendEvaluationError(errorText->get(), nullptr, *interpreter, result.c_str());
  releaseTclObject(script);
  // The reset keeps this chunk's result from showing as the next chunk's.
  tcl::Tcl_ResetResult(*interpreter);
  return status != TCL_ERROR;
}

bool expandEmbeddedTcl(const char* text, Tcl_Interp** interpreter, TextSlot* errorText, TextSlot* outputText) {
  if (!text) return true;
  // Each chunk reports into this private text, which reaches the caller's error text only on
  // failure.
  TextSlot chunkReport = std::make_unique<TMemFTxt>(200, 50);
  auto append = [](TextSlot* slot, const char* bytes, size_t n) {
    if (slot && *slot) (*slot)->AppendBytes(bytes, static_cast<unsigned>(n));
  };
  const char* position = text;
  while (*position) {
    const char* open = std::strstr(position, "<?");
    if (!open) {
      append(outputText, position, std::strlen(position));
      return true;
    }
    // The search starts after "<?", so "<?>" does not count as closed.
    const char* close = std::strstr(open + 2, "?>");
    if (!close) {
      if (errorText && *errorText) (*errorText)->Append("Mismatch between open and close tcl tag <? and >? ");
      // The rest of the text, including the unclosed tag, is still copied.
      append(outputText, position, std::strlen(position));
      return false;
    }
    // For example, "a<?x?>b" appends "a", runs "x" (length 1), moves past "?>", and the next turn
    // appends "b" through the no-tag branch.
    append(outputText, position, static_cast<size_t>(open - position));
    const char* code = open + 2;
    if (!evaluateEmbeddedChunk(code, static_cast<int>(close - code), interpreter, &chunkReport, nullptr)) {
      // A failure from a missing Tcl library leaves the report empty, so nothing is appended.
      if (errorText && *errorText && chunkReport->GetText()) (*errorText)->Append(chunkReport->GetText());
      return false;
    }
    position = close + 2;
  }
  return true;
}
