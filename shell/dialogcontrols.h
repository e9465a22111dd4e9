// The small makers of dialog controls and the dialogs' help: each control is
// named by its number, paths travel as file-system bytes.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>
#include <string>

#include "platform/help.h"
#include "platform/qttext/qttext.h"

namespace shell {

inline QString name(int id) { return QString::number(id); }

// Paths are file-system bytes.
using korvanta::pathBytes;
using korvanta::pathText;

// An edit; a maximum length above 0 bounds what it holds.
inline QLineEdit* lineEdit(QWidget* parent, int id, int maxLength = 0) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name(id));
  if (maxLength > 0) edit->setMaxLength(maxLength);
  return edit;
}

inline QCheckBox* checkBox(QWidget* parent, int id, const char* text) {
  auto* box = new QCheckBox(QString::fromLatin1(text), parent);
  box->setObjectName(name(id));
  return box;
}

// A button that Enter does not press unless it is made the default.
inline QPushButton* pushButton(QWidget* parent, int id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name(id));
  button->setAutoDefault(false);
  return button;
}

// The box that refuses a field whose text holds characters Windows-1252
// cannot hold (see korvanta::unstorableTextMessage). Empty when the text can
// be kept as typed.
inline std::string unstorableTextMessage(const QLineEdit* edit, const char* fieldName) {
  return korvanta::unstorableTextMessage(edit->text(), fieldName);
}

// OK, Cancel, [Test,] Help in a row at the bottom.
inline QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : buttons) row->addWidget(b);
  return row;
}

// Shows a topic of the dialogs' help file; a page that cannot be shown says
// why.
void showDialogHelp(QWidget* dialog, const char* topic);
// The help file of the dialogs' context pop-ups.
inline constexpr const char* kPopupHelpFile = "Dorudud_ar.ade::ctxt/ctxt.txt";

// A control's pop-up number: its dialog's number times kPopupNumbersPerDialog
// plus the control's own number (new horoscope 600, its name edit 201:
// 60000201). A widget stands for the nearest numbered control holding it (a
// name "N-part" is a part of control N);
// a label is a static text (0xFFFF); the dialog itself and an unnumbered
// widget are control 0, which shows no pop-up.
inline constexpr uint32_t kPopupNumbersPerDialog = 100000;
help::HelpInfo controlHelpInfo(QWidget* widget);

// F1 in a dialog: the context help of the focused control (none: the
// dialog's own).
void showFocusedControlHelp(QWidget* focus);

// A dialog's context help requests: F1 (the focused control) and a click in
// "What's This?" mode (the control under the click) show the control's
// pop-up. True when `event` was such a request, now answered.
bool contextHelpEvent(QWidget* dialog, QEvent* event);

// Makes the dialog answer its context help requests as above.
void answerContextHelp(QDialog* dialog);

}  // namespace shell
