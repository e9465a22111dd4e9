// The Qt presenters of the platform services: message boxes, the folder
// picker, the open and save dialogs, the wait notice. `main` installs them
// (QtServices) once the QApplication exists; every modal one runs through
// runModal (platform/qt/modal.h), so tests drive them offscreen.
//
// A box without a caption shows "Korvanta"; a box without an owner window is
// application-modal. A file filter "(text)|pattern|" becomes Qt's
// "(text) (pattern)", with "*.*" written "*" and ';' between patterns
// written as a blank.
#pragma once

#include <QStringList>

#include <memory>

#include "platform/filedialogs.h"
#include "platform/folderpicker.h"
#include "platform/msgbox.h"
#include "platform/notice.h"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace korvanta {

// The box a message shows (not yet run), at least as wide as its caption
// needs.
std::unique_ptr<QMessageBox> makeMessageBox(const msgbox::Message& message);
// The answer of a finished box, from the button clicked.
msgbox::Answer answerOf(const QMessageBox& box, const msgbox::Message& message);

// The name filters of a "(text)|pattern|" filter; empty for an empty one.
QStringList qtNameFilters(const std::string& filter);
// The dialog a request shows (not yet run); Qt's own dialog, never a native one.
std::unique_ptr<QFileDialog> makeFileDialog(const filedialogs::FileDialogRequest& request);
// What a finished dialog answers (`code`: its result).
filedialogs::FileDialogResult fileDialogResult(const QFileDialog& dialog, int code,
                                               const filedialogs::FileDialogRequest& request);

class QtMessageBoxPresenter final : public msgbox::Presenter {
 public:
  msgbox::Answer present(const msgbox::Message& message) override;
};

class QtFolderPicker final : public folderpicker::FolderPicker {
 public:
  folderpicker::Choice pick(WindowHandle owner, const std::string& title, const std::string& start) override;
};

class QtFileDialogs final : public filedialogs::FileDialogs {
 public:
  filedialogs::FileDialogResult run(const filedialogs::FileDialogRequest& request) override;
};

// A small frameless window with the text, shown at once.
class QtNotices final : public notice::Notices {
 public:
  ~QtNotices() override;
  int show(WindowHandle owner, const std::string& text) override;
  void hide(int token) override;

 private:
  std::vector<QWidget*> shown_;
};

// Installs the four presenters for its lifetime.
class QtServices {
  QtMessageBoxPresenter boxes_;
  QtFolderPicker picker_;
  QtFileDialogs fileDialogs_;
  QtNotices notices_;
  msgbox::ScopedPresenter boxesScope_{boxes_};
  folderpicker::ScopedFolderPicker pickerScope_{picker_};
  filedialogs::ScopedFileDialogs fileDialogsScope_{fileDialogs_};
  notice::ScopedNotices noticesScope_{notices_};
};

}  // namespace korvanta
