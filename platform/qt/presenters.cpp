/*
 * Turns the platform's message boxes, file and folder requests and notices into Qt widgets, and
 * turns what the user did back into the platform's answers. Each modal presenter builds its widget
 * with a make function, runs it through runModal, then reads the result from the finished widget.
 * The make and read steps are separate functions, so the widget can be built and read around
 * another way of running it. QtNotices keeps each notice window it shows in shown_, at the index
 * it returns as a token, and deletes those still there when it is destroyed.
 */
#include "platform/qt/presenters.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <climits>

#include "platform/qt/ansi.h"
#include "platform/qt/modal.h"
#include "platform/qt/plaintext.h"

namespace korvanta {

namespace {

// Icon::none, like any value not listed, leaves the switch and gives NoIcon.
QMessageBox::Icon qtIcon(msgbox::Icon icon) {
  switch (icon) {
    case msgbox::Icon::information: return QMessageBox::Information;
    case msgbox::Icon::warning: return QMessageBox::Warning;
    case msgbox::Icon::error: return QMessageBox::Critical;
    case msgbox::Icon::question: return QMessageBox::Question;
    case msgbox::Icon::none: break;
  }
  return QMessageBox::NoIcon;
}

// Buttons::ok, like any value not listed, gives a lone Ok button.
QMessageBox::StandardButtons qtButtons(msgbox::Buttons buttons) {
  switch (buttons) {
    case msgbox::Buttons::okCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case msgbox::Buttons::yesNo: return QMessageBox::Yes | QMessageBox::No;
    case msgbox::Buttons::yesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case msgbox::Buttons::ok: break;
  }
  return QMessageBox::Ok;
}

// Maps the answer chosen as default to the Qt button marked as the box's default; Answer::ok and
// any value not listed give Ok.
QMessageBox::StandardButton qtButton(msgbox::Answer answer) {
  switch (answer) {
    case msgbox::Answer::cancel: return QMessageBox::Cancel;
    case msgbox::Answer::yes: return QMessageBox::Yes;
    case msgbox::Answer::no: return QMessageBox::No;
    case msgbox::Answer::ok: break;
  }
  return QMessageBox::Ok;
}

// What closing the box without a button (Escape, the title bar) answers.
msgbox::Answer escapeAnswer(msgbox::Buttons buttons) {
  // For example, a yesNo box closed with Escape answers no, an okCancel or yesNoCancel box answers
  // cancel, and an ok box answers ok.
  switch (buttons) {
    case msgbox::Buttons::okCancel:
    case msgbox::Buttons::yesNoCancel: return msgbox::Answer::cancel;
    case msgbox::Buttons::yesNo: return msgbox::Answer::no;
    case msgbox::Buttons::ok: break;
  }
  return msgbox::Answer::ok;
}

// An empty caption gives the program's name; any other caption is converted from its ANSI bytes
// and passed through plainTitle.
QString applicationCaption(const std::string& caption) {
  return caption.empty() ? QStringLiteral("Korvanta") : plainTitle(fromAnsi(caption));
}

// The room a window manager's title bar takes beside the caption: its icon
// and its buttons, in pixels.
constexpr int kTitleBarRoom = 160;

// The width a window needs for its caption not to be cut in its title bar.
int captionWidth(const QWidget& window) {
  QFont font = window.font();
  font.setBold(true);
  // For example, a caption 300 pixels wide in the bold font asks for a box 460 pixels wide.
  return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}

// Makes the box as wide as its caption needs in the window manager's title
// bar: the caption in a bold font beside the bar's icon and buttons. Added
// once the box is complete (a change of its text, icon or buttons lays it out
// anew).
void makeRoomForCaption(QMessageBox& box) {
  // If the box's layout is not a grid, nothing is added and the box keeps the width Qt gives it.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  // The spacer takes a new row below all the others and spans every column; its height is 0, so it
  // only sets a least width. In a grid of 3 rows and 2 columns it goes at row 3, column 0,
  // spanning 2 columns.
  grid->addItem(new QSpacerItem(captionWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const msgbox::Message& message) {
  auto box = std::make_unique<QMessageBox>(ownerWidget(message.owner));
  box->setWindowTitle(applicationCaption(message.caption));
  box->setText(fromAnsi(message.text));
  // With plain text, markup or entities in a message are shown as typed and not rendered.
  box->setTextFormat(Qt::PlainText);
  box->setIcon(qtIcon(message.icon));
  box->setStandardButtons(qtButtons(message.buttons));
  box->setDefaultButton(qtButton(msgbox::defaultAnswer(message)));
  // A box with no owner, or a task-modal one, blocks the whole application; otherwise it blocks
  // only its owner's window.
  box->setWindowModality(!message.owner || message.taskModal ? Qt::ApplicationModal : Qt::WindowModal);
  makeRoomForCaption(*box);
  return box;
}

msgbox::Answer answerOf(const QMessageBox& box, const msgbox::Message& message) {
  // A box closed without a button has no clicked button, which matches none of the cases, so the
  // answer comes from escapeAnswer.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return msgbox::Answer::ok;
    case QMessageBox::Cancel: return msgbox::Answer::cancel;
    case QMessageBox::Yes: return msgbox::Answer::yes;
    case QMessageBox::No: return msgbox::Answer::no;
    default: break;
  }
  return escapeAnswer(message.buttons);
}

// The box exists only for this call; its answer is read after runModal returns and before the box
// is destroyed.
msgbox::Answer QtMessageBoxPresenter::present(const msgbox::Message& message) {
  std::unique_ptr<QMessageBox> box = makeMessageBox(message);
  runModal(*box);
  return answerOf(*box, message);
}

QStringList qtNameFilters(const std::string& filter) {
  QStringList out;
  for (const auto& [text, pattern] : filedialogs::splitFilter(filter)) {
    // For example, the pattern "*.*; *.txt;" splits into "*.*" and " *.txt": the empty part after
    // the last ';' is dropped, trimming removes the blank, and "*.*" becomes "*". With the text
    // "Files" this gives "Files (* *.txt)".
    QStringList patterns = fromAnsi(pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    out << fromAnsi(text) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

std::unique_ptr<QFileDialog> makeFileDialog(const filedialogs::FileDialogRequest& request) {
  auto dialog = std::make_unique<QFileDialog>(ownerWidget(request.owner));
  // Only Qt's own dialog has the child widgets looked up by name further down.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  if (!request.title.empty()) dialog->setWindowTitle(plainTitle(fromAnsi(request.title)));
  const QStringList filters = qtNameFilters(request.filter);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    // filterIndex counts from 1. An index of 0, or one past the last filter, leaves Qt's first
    // filter selected; an index of 2 selects the second filter.
    const int index = request.filterIndex - 1;
    if (index >= 0 && index < filters.size()) dialog->selectNameFilter(filters.at(index));
  }
  if (!request.defaultExtension.empty()) {
    // As the common dialog does: a name typed without an extension gets the
    // chosen filter's (the default one when its pattern names none), before
    // the dialog asks about replacing the file.
    auto suffixOf = [filter = request.filter, fallback = request.defaultExtension](int index) {
      const std::string extension = filedialogs::filterExtension(filter, index);
      return fromAnsi(extension.empty() ? fallback : extension);
    };
    dialog->setDefaultSuffix(suffixOf(request.filterIndex));
    QFileDialog* raw = dialog.get();
    // With the dialog as the context, the connection ends when the dialog is destroyed. Adding 1
    // returns to the request's 1-based index, so choosing the third filter looks up index 3.
    QObject::connect(raw, &QFileDialog::filterSelected, raw, [raw, suffixOf](const QString& chosen) {
      raw->setDefaultSuffix(suffixOf(static_cast<int>(raw->nameFilters().indexOf(chosen)) + 1));
    });
  }
  if (!request.initialDirectory.empty()) dialog->setDirectory(pathText(request.initialDirectory));
  if (request.kind == filedialogs::Kind::Save) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog asks before replacing a file only when the request sets kOverwritePrompt.
    dialog->setOption(QFileDialog::DontConfirmOverwrite,
                      !(request.flags & filedialogs::kOverwritePrompt));
    // The dialog greys its Save button for a name longer than a folder takes
    // (255): its label then says why.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    // If the dialog has no widgets with these names, the label is left unchanged.
    if (edit && label) {
      // The label's first text is captured so that it comes back once the name is short enough
      // again.
      QObject::connect(edit, &QLineEdit::textChanged, label, [label, normal = label->text()](const QString& text) {
        // Only the part after the last '/' is measured; with no '/', lastIndexOf gives -1 and the
        // whole text is kept. For example, "a/b.txt" measures "b.txt".
        const QString name = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
        label->setText(name.size() > NAME_MAX ? QStringLiteral("File name too long (255 at most):") : normal);
      });
    }
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Multiple selection takes priority over kFileMustExist; with neither flag set, any name may
    // be typed.
    if (request.flags & filedialogs::kAllowMultiSelect)
      dialog->setFileMode(QFileDialog::ExistingFiles);
    else if (request.flags & filedialogs::kFileMustExist)
      dialog->setFileMode(QFileDialog::ExistingFile);
    else
      dialog->setFileMode(QFileDialog::AnyFile);
  }
  if (!request.fileName.empty()) dialog->selectFile(pathText(request.fileName));
  return dialog;
}

filedialogs::FileDialogResult fileDialogResult(const QFileDialog& dialog, int code,
                                               const filedialogs::FileDialogRequest& request) {
  filedialogs::FileDialogResult result;
  const int index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
  // An index of -1 (a selected filter not among the dialog's filters) keeps the request's index.
  // The filter index is set even when the dialog is cancelled.
  result.filterIndex = index >= 0 ? index + 1 : request.filterIndex;
  // A dialog that was not accepted returns here, before any path is read.
  if (code != QDialog::Accepted) return result;
  for (const QString& file : dialog.selectedFiles())
    result.paths.push_back(pathBytes(QFileInfo(file).absoluteFilePath()));
  // An accepted dialog that yields no path still counts as cancelled.
  result.outcome = result.paths.empty() ? filedialogs::Outcome::Cancelled : filedialogs::Outcome::Chosen;
  return result;
}

filedialogs::FileDialogResult QtFileDialogs::run(const filedialogs::FileDialogRequest& request) {
  std::unique_ptr<QFileDialog> dialog = makeFileDialog(request);
  const int code = runModal(*dialog);
  return fileDialogResult(*dialog, code, request);
}

folderpicker::Choice QtFolderPicker::pick(WindowHandle owner, const std::string& title, const std::string& start) {
  QFileDialog dialog(ownerWidget(owner));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(applicationCaption(title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (!start.empty()) dialog.setDirectory(pathText(start));
  folderpicker::Choice choice;
  // On rejection the choice is returned as it was first made.
  if (runModal(dialog) != QDialog::Accepted) return choice;
  choice.chosen = true;
  const QStringList files = dialog.selectedFiles();
  // An accepted dialog with no selection is chosen with an empty path.
  if (!files.isEmpty()) choice.path = pathBytes(files.first());
  return choice;
}

QtNotices::~QtNotices() {
  // Notices already hidden are null here, and deleting a null pointer does nothing.
  for (QWidget* w : shown_) delete w;
}

int QtNotices::show(WindowHandle owner, const std::string& text) {
  auto* window = new QWidget(ownerWidget(owner), Qt::Tool | Qt::FramelessWindowHint);
  window->setObjectName(QStringLiteral("notice"));
  auto* layout = new QVBoxLayout(window);
  auto* label = korvanta::plainLabel(fromAnsi(text), window);
  label->setMargin(12);
  layout->addWidget(label);
  // The notice does not take the focus from the window the user is working in.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->show();
  // Handles pending events so the notice is drawn before show returns.
  QApplication::processEvents();
  shown_.push_back(window);
  // The token is the window's index. Tokens are never reused, since shown_ only grows: the first
  // notice is 0 and the next is 1.
  return static_cast<int>(shown_.size()) - 1;
}

void QtNotices::hide(int token) {
  // A token out of range, or one already hidden, is ignored, so hiding a notice twice does
  // nothing.
  if (token < 0 || token >= static_cast<int>(shown_.size()) || !shown_[token]) return;
  delete shown_[token];
  shown_[token] = nullptr;
}

}  // namespace korvanta
