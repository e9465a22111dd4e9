/*
 * Holds a script's text as an editable rich-text document, saves it as RTF and asks about unsaved
 * changes on close. The constructor converts the caller's plain text to RTF in place and copies
 * the result into pending_. setupWindowExtra loads pending_ once, frees it and marks the document
 * unmodified. CmSave and CmSaveAs both end in writeFile, and CanClose, closeEvent and
 * EvCloseQuestions share saveDeclined_. Because of that, a "No" given while the main window closes
 * is not asked again when this window's own close event follows.
 */
#include "display/textwindowinterp.h"

#include <QCloseEvent>
#include <QMenu>

#include <cerrno>
#include <cstring>

#include "display/mdichild.h"
#include "display/textwindowservices.h"
#include "foundation/atomicfile.h"
#include "platform/filedialogs.h"
#include "platform/msgbox.h"
#include "platform/qt/logfontqt.h"
#include "platform/strings.h"

namespace display {

TWInterpretationTexte::TWInterpretationTexte(QWidget* parent, const QString& title, std::unique_ptr<TMemFTxt>* text,
                                             const std::unique_ptr<Options>* options, bool wordWrap)
    : TRichEdWindow(parent, nullptr, title, initialBackground(options ? options->get() : nullptr), wordWrap),
      options_(options) {
  setAcceptRichText(false);
  // A null holder, an empty holder or one without text leaves pending_ null, and the window opens
  // empty.
  if (!text || !*text || !(*text)->GetText()) return;
  const korvanta::QtTextMeasure screen;
  const SystemTextStyle system = qtSystemTextStyle();
  convertPlainTextToRtf(text, screen, options, TextFormat::rtfTabs, &system);
  // The copy is taken after the conversion, so pending_ holds RTF, and the caller's holder is left
  // holding the converted text too.
  pending_ = std::make_unique<TMemFTxt>(static_cast<int>((*text)->GetLength()) + 16, 1000);
  pending_->AppendBytes((*text)->GetText(), (*text)->GetLength());
}

TWInterpretationTexte::~TWInterpretationTexte() = default;

void TWInterpretationTexte::setupWindowExtra() {
  const Options* options = options_ ? options_->get() : nullptr;
  updateTextBackground(options, *this);
  // Colours in the pending text are replaced before loading. Clearing the modified flag afterwards
  // keeps the loaded text from counting as an unsaved change.
  replaceTextColours(options, pending_.get());
  if (pending_) LoadText(pending_.get(), false);
  pending_.reset();
  document()->setModified(false);
}

bool TWInterpretationTexte::writeFile(const std::string& path) {
  const std::string rtf = contentRtf();
  // The file name and the modified flag change only after the contents were replaced. A failed
  // write therefore leaves the window still modified, with errno set by the failure for the
  // callers to report.
  if (!replaceFileContents(path, rtf.data(), rtf.size())) return false;
  fileName_ = path;
  document()->setModified(false);
  return true;
}

bool TWInterpretationTexte::CmSaveAs() {
  filedialogs::FileDialogRequest request;
  request.kind = filedialogs::Kind::Save;
  request.owner = this;
  request.filter = "(rtf files *.rtf)|*.rtf|(all files *.*)|*.*|";
  request.defaultExtension = "rtf";
  request.fileName = fileName_;
  request.flags = filedialogs::kOverwritePrompt | filedialogs::kHideReadOnly | filedialogs::kPathMustExist;
  request.maxPathLength = filedialogs::kLongestPath;
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  // A cancelled dialog names no file: nothing is written and nothing is said.
  const std::string path = answeredSavePath(this, result, 3291);
  if (path.empty()) return false;
  const bool ok = writeFile(path);
  if (!ok) showFileErrorBox(this, 3291, path, fileErrorText(errno));
  return ok;
}

bool TWInterpretationTexte::CmSave() {
  // A never-saved window goes through Save As. An unmodified one returns true without touching the
  // file, so a "Yes" in CanClose counts as done.
  if (fileName_.empty()) return CmSaveAs();
  if (!document()->isModified()) return true;
  const bool ok = writeFile(fileName_);
  if (!ok) showFileErrorBox(this, 3291, fileName_, fileErrorText(errno));
  return ok;
}

void TWInterpretationTexte::CmHelp() { showWindowHelp(parentWidget(), "html/dialogs/aeditor.htm"); }

bool TWInterpretationTexte::EvCloseQuestions(bool ask) {
  if (!ask) {
    saveDeclined_ = false;
    return true;
  }
  // Cancel, or a save that fails, keeps the window and its closing parent open.
  if (!CanClose()) return false;
  // Asked once: the closing of the window does not ask again.
  if (document()->isModified()) saveDeclined_ = true;
  return true;
}

bool TWInterpretationTexte::CanClose() {
  // A "Yes" closes only if the save succeeds, so a failed or cancelled Save As keeps the window
  // open. saveDeclined_ lets a close that was already answered "No" pass without asking.
  if (!document()->isModified() || saveDeclined_) return true;
  const std::string name = fileName_.empty() ? loadResourceStringRotating(3392) : fileName_;
  const std::string question =
      "The text in the " + name + " file has changed.\n\nDo you want to save the changes?";
  switch (msgbox::show(this, question, "", msgbox::Icon::question, msgbox::Buttons::yesNoCancel)) {
    case msgbox::Answer::yes: return CmSave();
    case msgbox::Answer::no: return true;
    default: return false;
  }
}

void TWInterpretationTexte::closeEvent(QCloseEvent* e) {
  if (CanClose()) {
    e->accept();
  } else {
    e->ignore();
  }
}

bool TWInterpretationTexte::EvCommand(int command) {
  switch (command) {
    case kCmSave: CmSave(); return true;
    case kCmSaveAs: CmSaveAs(); return true;
    case kCmHelp: CmHelp(); return true;
    default: return TRichEdWindow::EvCommand(command);
  }
}

void TWInterpretationTexte::buildPopupMenu(QMenu& menu) {
  addMenuCommand(menu, 3406, kCmSave);
  // The Save As entry is built from strings 3406 and 3407 joined by a space, followed by an
  // ellipsis.
  addMenuCommand(menu, stringText(3406) + " " + stringText(3407) + " ...", kCmSaveAs);
  addMenuCommand(menu, 3277, kCmPrint);
  addMenuCommand(menu, 3246, kCmHelp);
}

TWInterpretationTexte* openInterpretationWindow(const QString& title, std::unique_ptr<TMemFTxt>* text,
                                                const std::unique_ptr<Options>* options, int kind) {
  return static_cast<TWInterpretationTexte*>(
      openTextWindow(new TWInterpretationTexte(nullptr, title, text, options, true), title, kind, 2856));
}

PrintFileName TWInterpretationTexte::printFile() const {
  return printFileName(options_ ? options_->get() : nullptr, TRichEdWindow::printFile().document);
}

}  // namespace display
