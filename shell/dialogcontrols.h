// The small makers of dialog controls: each control is named by its number,
// paths travel as file-system bytes.
#pragma once

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>
#include <string>

namespace shell {

inline QString name(int id) { return QString::number(id); }

// Paths are file-system bytes.
inline QString pathText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
inline std::string pathBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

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

// OK, Cancel, [Test,] Help in a row at the bottom.
inline QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : buttons) row->addWidget(b);
  return row;
}

}  // namespace shell
