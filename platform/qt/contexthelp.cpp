/*
 * Maps a widget to its dialog's pop-up help number and answers F1 and "What's This?" requests by
 * showing that control's note. answerContextHelp installs a filter, owned by the dialog, that
 * passes only the dialog's own events to contextHelpEvent. That function picks the focused or
 * clicked widget, and controlHelpInfo walks up from it to the first label or numbered widget.
 */
#include "platform/qt/contexthelp.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>

namespace korvanta {

namespace {

// Hands a dialog's events to contextHelpEvent.
class ContextHelpFilter final : public QObject {
 public:
  // Parenting the filter to the dialog deletes it along with the dialog.
  explicit ContextHelpFilter(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return watched == dialog_ && contextHelpEvent(dialog_, event);
  }

 private:
  QDialog* dialog_;
};

}  // namespace

help::HelpInfo controlHelpInfo(QWidget* widget) {
  help::HelpInfo info;
  if (!widget) return info;
  QWidget* dialog = widget->window();
  // The walk stops at the window, so the dialog itself never matches.
  for (QWidget* w = widget; w && w != dialog; w = w->parentWidget()) {
    if (qobject_cast<QLabel*>(w)) {
      info.controlId = 0xFFFF;
      info.item = w;
      return info;
    }
    // "20023" or a part of it such as "20023-colour".
    bool numbered = false;
    // "20023-colour" yields section "20023", which is 20023; only ids from 1 to 99999 count.
    const int id = w->objectName().section(QLatin1Char('-'), 0, 0).toInt(&numbered);
    if (numbered && id > 0 && id < static_cast<int>(kPopupNumbersPerDialog)) {
      info.controlId = id;
      info.item = w;
      // A dialog named "600" and control 201 give 60000201; a dialog name that is not a number
      // reads as 0, which leaves the control's id alone.
      info.contextId = dialog->objectName().toUInt() * kPopupNumbersPerDialog + static_cast<uint32_t>(id);
      return info;
    }
  }
  return info;
}

void showFocusedControlHelp(QWidget* focus) { showControlHelp(controlHelpInfo(focus), kPopupHelpFile); }

bool contextHelpEvent(QWidget* dialog, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
      showFocusedControlHelp(dialog->focusWidget());
      return true;
    case QEvent::QueryWhatsThis:  // every spot of the dialog answers
      event->accept();
      return true;
    case QEvent::WhatsThis: {
      // childAt is null over the dialog's own background, and controlHelpInfo returns empty info
      // for null.
      QWidget* at = dialog->childAt(static_cast<QHelpEvent*>(event)->pos());
      showControlHelp(controlHelpInfo(at), kPopupHelpFile);
      event->accept();
      return true;
    }
    default:
      return false;
  }
}

void answerContextHelp(QDialog* dialog) { dialog->installEventFilter(new ContextHelpFilter(dialog)); }

}  // namespace korvanta
