// The context pop-ups of the dialogs: F1 on a control (or a click on it in
// "What's This?" mode) shows the control's short note from the pop-up text
// file of the help (platform/help.h, showControlHelp). The shell's dialogs
// and the chart window's tool dialogs answer them alike.
#pragma once

#include <QDialog>

#include <cstdint>

#include "platform/help.h"

class QEvent;
class QWidget;

namespace korvanta {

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

}  // namespace korvanta
