// Texts a user or a file may give that look like markup (HTML, RTF, a
// window title's "[*]") or hold a text's placeholders ("%1", "%L1", "%%",
// printf's "%s"), in Windows-1252 as the charts and files hold them,
// each short enough for a chart's name (29 characters); and the check that
// a window shows such a text as it stands.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "platform/qttext/qttext.h"

namespace markuptest {

inline const std::vector<std::string>& markupTexts() {
  static const std::vector<std::string> texts = {
      "<script>x</script>{\\rtf\\par\"'",
      "&amp;<B>}{\\b0 \\'e9&#38;</td>",
      "<b>Zo\xE9</b> <i>&lt;</i>",
      "<img src=x>{\\field}<br>",
      "Dupont [*] <u>J</u>",
      "[*][*]<b>[*]</b>[*]*]",
      "<b>Zo</b>&amp;%1[*]%s",
      "<img src=x>%2 %3 %L1 %%",
      "%L1%%%1%3%2 %99 %0%n",
  };
  return texts;
}

// Every label below `root` that holds `text` shows it as plain text, and
// at least one does.
inline void expectLabelsPlain(const QWidget& root, const QString& text, const std::string& where) {
  int holding = 0;
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (!label->text().contains(text)) continue;
    ++holding;
    EXPECT_EQ(label->textFormat(), Qt::PlainText)
        << where << ": label " << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\"";
  }
  EXPECT_GT(holding, 0) << where << ": no label shows \"" << text.toStdString() << "\"";
}

// The title a shown top-level window has on the screen (after Qt's own
// reading of "[*]").
inline QString shownTitle(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle ? handle->title() : QString();
}

}  // namespace markuptest
