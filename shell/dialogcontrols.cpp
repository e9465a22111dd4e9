/*
 * Opens a topic of the dialogs' help file and shows the last error when the help call returns 0.
 */
#include "shell/dialogcontrols.h"

#include "platform/help.h"
#include "platform/messages.h"

namespace shell {

void showDialogHelp(QWidget* dialog, const char* topic) {
  if (htmlHelp(dialog, "Dorudud_ar.ade>default_dlg", help::kDisplayTopic, topic) == 0)
    showLastError("Dorudud_ar.ade");
}

}  // namespace shell
