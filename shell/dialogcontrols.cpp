#include "shell/dialogcontrols.h"

#include "platform/help.h"
#include "platform/messages.h"

namespace shell {

std::string unstorableTextMessage(const QLineEdit* edit, const char* fieldName) {
  const std::u32string outside = korvanta::charactersOutsideAnsi(edit->text());
  if (outside.empty()) return {};
  return std::string(fieldName) + ": " + (outside.size() == 1 ? "the character " : "the characters ") +
         korvanta::characterNumbers(outside) +
         " cannot be stored: the program keeps its texts in Windows-1252 (Western European letters).";
}

void showDialogHelp(QWidget* dialog, const char* topic) {
  if (htmlHelp(dialog, "Dorudud_ar.ade>default_dlg", help::kDisplayTopic, topic) == 0)
    showLastError("Dorudud_ar.ade");
}

}  // namespace shell
