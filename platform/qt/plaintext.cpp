/*
 * Makes plain-text labels and escapes window titles: plainTitle doubles each "[*]", and titleText
 * turns each doubled pair back into one.
 */
#include "platform/qt/plaintext.h"

#include <QLabel>
#include <QWidget>

namespace korvanta {

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);  // the one place a label is made
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

QString plainTitle(const QString& text) {
  QString title = text;
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return title;
}

QString titleText(const QWidget& window) {
  QString text = window.windowTitle();
  text.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
  return text;
}

}  // namespace korvanta
