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
#include "platform/qt/contexthelp.h"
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
// The dialogs' context pop-ups (F1 on a control): platform/qt/contexthelp.h.
using korvanta::answerContextHelp;
using korvanta::contextHelpEvent;
using korvanta::controlHelpInfo;
using korvanta::kPopupHelpFile;
using korvanta::kPopupNumbersPerDialog;
using korvanta::showFocusedControlHelp;

}  // namespace shell
