// The script commands of the Interpretation menu: run the entry's Tcl or Tk
// script inside the command, then show what it wrote, in a "Result" window or
// through the user's external program, and offer its errors.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>

#include <QStyle>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "data/options.h"
#include "data/privatedir.h"
#include "foundation/atomicfile.h"
#include "foundation/memftxt.h"
#include "foundation/windows1252.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/qt/ansi.h"
#include "platform/qt/modal.h"
#include "platform/qt/waitcursor.h"
#include "platform/strings.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "shell/parts.h"

namespace shell {

namespace {

bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Whether the program or script at `path`, which the options or the
// script menu name, may be run, by the rule of what a setting names
// (mayLoadOrRun); else one box names it and why. The text program is
// handed to the system by its path, which the system walks again: the
// check can only be on the path, and it holds because no link or folder
// another user could change is on it. A script is read by the runner from
// the file the rule opened.
bool mayRun(QWidget* owner, const std::string& path, const std::string& caption) {
  std::string why;
  if (mayLoadOrRun(path, why)) return true;
  msgbox::show(owner, windows1252::fromPath(path) + "\n" + why, caption, msgbox::Icon::error);
  return false;
}

// Notes whether the user closes a dialog with Escape or its title bar's
// close button rather than one of its buttons.
class DismissWatch final : public QObject {
 public:
  explicit DismissWatch(QDialog& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~DismissWatch() override { qApp->removeEventFilter(this); }
  DismissWatch(const DismissWatch&) = delete;
  DismissWatch& operator=(const DismissWatch&) = delete;
  bool dismissed() const { return dismissed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != &dialog_ && !dialog_.isAncestorOf(widget))) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      dismissed_ = true;
    if (event->type() == QEvent::Close && event->spontaneous() && widget == &dialog_) dismissed_ = true;
    return false;
  }

 private:
  QDialog& dialog_;
  bool dismissed_ = false;
};

}  // namespace

// While a script runs, a box or dialog that the script shows (in a loop, say)
// holds the main window with its Stop: closing it with Escape or its title
// bar's close asks the stop question once it has closed. A dialog that the
// user opened meanwhile (New horoscope while a Tk script's window is open)
// closes as it always does.
class MDIFPCadre::StopFromDialogs {
 public:
  explicit StopFromDialogs(MDIFPCadre& frame) : frame_(frame), previous_(korvanta::setModalHook({})) {
    korvanta::setModalHook([this](QDialog& dialog) {
      const Parts& p = parts();
      if (!p.scriptCommandOnTop || !p.scriptCommandOnTop()) return previous_ ? previous_(dialog) : dialog.exec();
      bool dismissed = false;
      int result = 0;
      {
        DismissWatch watch(dialog);
        result = previous_ ? previous_(dialog) : dialog.exec();
        dismissed = watch.dismissed();
      }
      if (dismissed) frame_.askToStopScript(false);
      return result;
    });
  }
  ~StopFromDialogs() { korvanta::setModalHook(std::move(previous_)); }
  StopFromDialogs(const StopFromDialogs&) = delete;
  StopFromDialogs& operator=(const StopFromDialogs&) = delete;

 private:
  MDIFPCadre& frame_;
  korvanta::ModalHook previous_;
};

void MDIFPCadre::refuseSecondScript() {
  msgbox::show(this, "A script is already running; wait until it ends, or close its windows.", "Korvanta",
               msgbox::Icon::information);
}

bool MDIFPCadre::askToStopScript(bool closing) {
  if (!scriptRunning_ || scriptStopped_ || askingStop_ || !parts().stopScript) return false;
  std::string text = "A script is running. Do you want to stop it?\n\nYes stops it and shows its error text.";
  if (closing) text += " No lets it run, and the program closes when it ends.";
  askingStop_ = true;
  // An arrow over the box, not the run's wait cursor.
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  const bool yes = msgbox::show(this, text, "Korvanta", msgbox::Icon::question, msgbox::Buttons::yesNo) ==
                   msgbox::Answer::yes;
  QGuiApplication::restoreOverrideCursor();
  askingStop_ = false;
  // The run may have ended while the question was up.
  if (!yes || !scriptRunning_ || !parts().stopScript()) return false;
  scriptStopped_ = true;
  closeAfterRun_ = false;
  return true;
}

void MDIFPCadre::offerStop(bool offered) {
  stopAction_->setEnabled(offered);
  if (stopButton_) stopButton_->setVisible(offered);
}

void MDIFPCadre::RunScriptCommand(int command) {
  if (!holders_.options) return;
  const ScriptEntry* entry = findScriptEntry(scripts_, command);
  if (!entry) return;
  // While a run waits in an event loop, this window answers, its menu
  // included: a second run is refused before anything is asked, and the
  // user told so.
  if (scriptRunning_) {
    refuseSecondScript();
    return;
  }
  std::string path;
  if (isBlank(entry->fileName)) {
    path = ChooseScriptFile(entry->menuText);
  } else if (entry->fileName.front() == '/') {
    path = entry->fileName;  // an absolute path is used as it stands
  } else {
    // A relative file name is relative to the script directory.
    path = holders_.options->scriptDirectory;
    if (path.empty() || path.back() != '/') path += '/';
    path += entry->fileName;
  }
  // A script the menu names is run only where no other user could change
  // it, and read from the file the rule looked at.
  const bool named = !isBlank(entry->fileName);
  if (named && !mayRun(this, path, "The script is not run:")) return;
  if (!path.empty()) RunScript(path, !entry->tcl, named);
}

std::string MDIFPCadre::ChooseScriptFile(const std::string& title) {
  filedialogs::FileDialogRequest request;
  request.owner = this;
  request.title = title.substr(0, 199);
  request.filter = "(TCL file *.tcl)|*.tcl|";
  if (holders_.options) request.initialDirectory = holders_.options->scriptDirectory;
  request.defaultExtension = "tcl";
  request.flags = filedialogs::kFileMustExist | filedialogs::kPathMustExist | filedialogs::kHideReadOnly;
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return {};
  return result.paths.front();
}

void MDIFPCadre::RunScript(const std::string& path, bool tk, bool named) {
  const Parts& p = parts();
  bool failed = true;
  std::unique_ptr<TMemFTxt> output;
  std::unique_ptr<TMemFTxt> errors;
  try {
    if (EnsureOptions() && !path.empty()) {
      output = std::make_unique<TMemFTxt>(18000, 2000);
      errors = std::make_unique<TMemFTxt>(1000, 500);
      showStatusText(3442);
      {
        korvanta::WaitCursor wait;
        bool ran = false;
        // Set for the run, cleared however it ends.
        scriptStopped_ = false;
        const std::unique_ptr<MDIFPCadre, void (*)(MDIFPCadre*)> running(this, [](MDIFPCadre* frame) {
          frame->scriptRunning_ = false;
          frame->offerStop(false);
        });
        scriptRunning_ = true;
        offerStop(true);
        StopFromDialogs stopFromDialogs(*this);
        if (tk) {
          if (p.runTkScript) ran = p.runTkScript(path.c_str(), &errors, &output, this, named);
        } else if (p.runTclScript) {
          ran = p.runTclScript(path.c_str(), &holders_.mainInterpreter, &errors, &output, this, named);
        }
        failed = !ran;
      }
      showStatusText(3443);
      // A run that failed without a report has already said why in its own
      // box (a script file it could not read, a missing library): no empty
      // error window, no second box.
      if (failed && errors && errors->GetLength() == 0) failed = false;

      auto openText = [&](const char* title, std::unique_ptr<TMemFTxt>* text, int kind) {
        if (!p.interpretationWindow || !p.interpretationWindow(*this, korvanta::fromAnsi(title), text, kind))
          throw std::runtime_error("no text window");
      };

      // A run the user stopped shows why at once: the question was asked.
      if (failed && errors && scriptStopped_) {
        openText("TCL-TK Error", &errors, 64);
        failed = false;
      }
      if (failed && errors) {
        char text[300];
        char caption[200];
        loadResourceString(3282, text, 299);
        loadResourceString(3294, caption, 199);
        if (msgbox::show(this, text, caption, msgbox::Icon::warning, msgbox::Buttons::yesNo) ==
            msgbox::Answer::yes) {
          openText("TCL-TK Error", &errors, 64);
          failed = false;
        }
      }

      if (output && output->GetLength() > 0) {
        const std::string editor = holders_.options ? holders_.options->textEditor : "";
        if (editor.empty()) {
          openText("Result", &output, 32);
        } else if (mayRun(this, editor, loadResourceStringRotating(3341))) {
          char privateDir[kPrivateDirectoryBufferSize + 1] = {};
          bool written = false;
          std::string file, where, why;
          if (getPrivateDirectory(privateDir, kPrivateDirectoryBufferSize, this)) {
            // A new file of its own in the private folder, kept after the
            // run, made from the folder the door's walk reached.
            written = createNewFileIn(privateDir, "out", output->GetText(),
                                      static_cast<size_t>(output->GetLength()), file);
            where = privateDir;
            why = written ? std::string() : fileErrorText(errno);
          } else {
            const PrivateDirectoryRefusal refused = whyNoPrivateDirectory();
            where = refused.path.empty() ? std::string("(no private directory)") : refused.path;
            why = refused.reason.empty() ? std::string("no private directory was chosen") : refused.reason;
          }
          if (!written) {
            // The script ran: one box says where its result could not go, and why.
            msgbox::show(this,
                         windows1252::fromPath(where) + "\n" + why +
                             "\nThe script ran; its result was not written.",
                         loadResourceStringRotating(3103), msgbox::Icon::error);  // "Cannot create file:"
          } else {
            // The program and the file go as two arguments: no command line to
            // split, so blanks in either are safe.
            const QString program = korvanta::pathText(editor);
            const QString argument = korvanta::pathText(file);
            if (!processStarter()(program, {argument})) {
              const std::string commandLine = "\"" + editor + "\" " + file;
              char caption[200];
              loadResourceString(3341, caption, 199);
              msgbox::show(this, commandLine, caption, msgbox::Icon::warning);
            }
          }
          failed = false;
        }
      }
    }
  } catch (...) {
    failed = true;
  }
  errors.reset();
  output.reset();
  if (failed) {
    char text[300];
    char caption[200];
    loadResourceString(3438, text, 299);
    loadResourceString(3294, caption, 199);
    msgbox::show(this, text, caption, msgbox::Icon::warning);
  }
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

}  // namespace shell
