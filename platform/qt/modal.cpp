/*
 * Keeps one process-wide hook; runModal calls it when set and exec() otherwise, and setModalHook
 * swaps it.
 */
#include "platform/qt/modal.h"

#include <QDialog>

namespace korvanta {

namespace {
ModalHook& hookSlot() {
  static ModalHook hook;
  return hook;
}
}  // namespace

int runModal(QDialog& dialog) {
  const ModalHook& hook = hookSlot();
  if (hook) return hook(dialog);
  return dialog.exec();
}

ModalHook setModalHook(ModalHook hook) {
  ModalHook previous = std::move(hookSlot());
  hookSlot() = std::move(hook);
  return previous;
}

}  // namespace korvanta
