// The text output commands of the scripts.
#include <cstdlib>
#include <string>

#include "documents/interpretation.h"
#include "foundation/mystring.h"
#include "scripting/commandkit.h"
#include "scripting/commandtable.h"
#include "scripting/commands.h"
#include "scripting/context.h"
#include "scripting/scripttext.h"
#include "scripting/tclbinding.h"

// PutTxt [-nonewline] [-noprint] string: the last word is the text, and every
// word after the command name (the last too) may be one of the two switches.
int cmdPutTxt(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2) return reportUsage(interp, row);
  bool newline = true;
  bool print = true;
  for (int i = 1; i < objc; ++i) {
    if (wordIs(objv[i], "-nonewline")) newline = false;
    if (wordIs(objv[i], "-noprint")) print = false;
  }
  // The text printed is the program's (Windows-1252): a character it cannot
  // hold is refused, never printed as '?'.
  ScriptText printed;
  if (print) {
    printed = scriptText(objv[objc - 1]);
    if (const std::string refused = scriptTextRefusal(printed, "PutTxt"); !refused.empty())
      return reportCommandError(interp, ("***Error*** " + refused + " ").c_str());
    if (newline) printed.bytes += '\n';
  }
  Tcl_Obj* result = tcl::Tcl_DuplicateObj(objv[objc - 1]);
  if (!result) return TCL_ERROR;
  if (newline) tcl::Tcl_AppendToObj(result, "\n", 1);
  tcl::Tcl_SetObjResult(interp, result);
  if (print) {
    const TclContext& c = scriptContext();
    emitRunText(c.outputText, TCL_STDOUT, printed.bytes.data(), static_cast<int>(printed.bytes.size()), c.debug);
  }
  return TCL_OK;
}

namespace {
constexpr int kReasonSize = 520;
constexpr int kOwnPartSize = 300;

// The lookup's reason followed by the command's own part (formatted into 300
// characters), the whole cut to 519 characters.
std::string reasonAndMessage(const char* reason, const char* ownPart) {
  std::string message = reason;
  message += ownPart;
  if (message.size() > kReasonSize - 1) message.resize(kReasonSize - 1);
  return message;
}
}  // namespace

// AstroIdStr2nTxt id_str [id_file]: the number from 1 of the paragraph with
// that id string, -1 when the file has none.
int cmdAstroIdStr2nTxt(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2 && objc != 3) return reportUsage(interp, row);
  // The id strings of the interpretation files are Windows-1252.
  const ScriptText id = scriptText(objv[1]);
  if (const std::string refused = scriptTextRefusal(id, "id_str"); !refused.empty())
    return reportCommandError(interp, ("***Error*** AstroIdStr2nTxt " + refused + " ").c_str());
  const char* idString = id.bytes.c_str();
  int file = 1;
  if (objc == 3 && !readInt(objv[2], file))
    return reportCommandError(interp, "***Error*** AstroIdStr2nTxt cannot get interpretation file number");
  TclContext& c = scriptContext();
  char reason[kReasonSize] = {};
  int32_t number = -1;
  if (!findInterpretationByIdString(file, idString, &c.interpretationFiles, number, reason, kReasonSize)) {
    char own[kOwnPartSize];
    formatBounded(own, kOwnPartSize, "***Error*** : AstroIdStr2nTxt file= %d idstr = %s ", file, idString);
    return reportCommandError(interp, reasonAndMessage(reason, own).c_str());
  }
  return answerLong(interp, number < 0 ? -1 : number + 1);
}

// PutAstroTxt numberofText [id_file] [-notitle] [-nocomments] [-idstr]
// [-notxt]: the paragraph goes to the output text with its embedded Tcl run.
int cmdPutAstroTxt(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 7) return reportUsage(interp, row);
  int paragraph = 0;
  if (!readInt(objv[1], paragraph))
    return reportCommandError(interp, "***Error*** : first must by a number of paragraph ");
  if (paragraph < 1)
    return reportCommandError(interp, "***Error*** : first text paragraph number must start at 1. ");
  int file = 1;
  bool title = true, keepComments = true, idString = false, text = true;
  for (int i = 2; i < objc; ++i) {
    const char* word = wordText(objv[i]);
    if (equalsIgnoringCase(word, "-notitle")) title = false;
    if (equalsIgnoringCase(word, "-nocomments")) keepComments = false;
    if (equalsIgnoringCase(word, "-idstr")) idString = true;
    if (equalsIgnoringCase(word, "-notxt")) text = false;
    mystring number(word);
    int value = 0;
    if (number.isInteger() && number.getInt(value)) file = value;
  }
  TclContext& c = scriptContext();
  if (c.debug && !checkInterpretationIndexes(&c.interpretationFiles))
    return reportCommandError(interp, "***Error*** : Update of index file failed. ");
  char reason[kReasonSize] = {};
  char* paragraphText = nullptr;
  if (!getInterpretationText(file, paragraph, &c.interpretationFiles, title, idString, text, keepComments,
                             &paragraphText, reason, kReasonSize)) {
    char own[kOwnPartSize];
    formatBounded(own, kOwnPartSize,
                  "***Error*** : cannot read korvanta paragraph text n\xB0 = %d in interpretation file n\xB0 = %d. ",
                  paragraph, file);
    return reportCommandError(interp, reasonAndMessage(reason, own).c_str());
  }
  Tcl_Interp* slot = interp;
  const bool expanded = expandEmbeddedTcl(paragraphText, &slot, c.errorText, c.outputText);
  std::free(paragraphText);
  if (!expanded) return reportCommandError(interp, "***Error*** : PutAstroTxt: sub script failed. ");
  return answerBool(interp, true);
}
