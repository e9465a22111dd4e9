// TWInterpretationTexte: a script's output ("Result") or errors ("TCL-TK
// Error") as editable rich text. The plain text is turned into an RTF
// document with the options' fonts and colours when the window is built; the
// user may edit it, save it as RTF (Save, Save As), print it, and is asked
// about unsaved changes when closing. Pasting takes plain text only, so the
// text holds nothing the RTF writer cannot write.
//
// The window copies the text it is given: its opener may free its buffer as
// soon as the window exists.
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "display/richedit.h"
#include "display/textwindowcommon.h"

namespace display {

class TWInterpretationTexte : public TRichEdWindow {
  Q_OBJECT

 public:
  void buildPopupMenu(QMenu& menu) override;
  // text: the holder of the plain text (converted in place to RTF).
  TWInterpretationTexte(QWidget* parent, const QString& title, std::unique_ptr<TMemFTxt>* text,
                        const std::unique_ptr<Options>* options, bool wordWrap);
  ~TWInterpretationTexte() override;

  bool CmSave();
  bool CmSaveAs();
  void CmHelp();
  bool CanClose();
  bool EvCommand(int command) override;
  // Printed to a file: named as the window, in the options' horoscope folder.
  PrintFileName printFile() const override;
  bool EvCloseQuestions(bool ask) override;

  const std::string& fileName() const { return fileName_; }

 protected:
  void setupWindowExtra() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool writeFile(const std::string& path);

  const std::unique_ptr<Options>* options_;
  std::unique_ptr<TMemFTxt> pending_;  // the converted text until set-up
  std::string fileName_;               // empty: never saved
  bool saveDeclined_ = false;          // "No" while the main window closes
};

// Opens a script's output ("Result", kind 32) or errors ("TCL-TK Error",
// kind 64) with icon 2856, word wrap on; the text is copied, the caller may
// free its buffer at once.
TWInterpretationTexte* openInterpretationWindow(const QString& title, std::unique_ptr<TMemFTxt>* text,
                                                const std::unique_ptr<Options>* options, int kind);

}  // namespace display
