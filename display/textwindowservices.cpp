/*
 * Keeps one process-wide help callback in a function-local static and routes every text window's
 * help request through it, reporting failures with showLastError.
 */
#include "display/textwindowservices.h"

#include <cerrno>

#include "platform/messages.h"

namespace display {

namespace {
HelpCall& helpCallSlot() {
  static HelpCall call;
  return call;
}
}  // namespace

HelpCall setHelpCall(HelpCall call) {
  // The previous call is moved out and returned, so a caller can put it back later.
  HelpCall previous = std::move(helpCallSlot());
  helpCallSlot() = std::move(call);
  return previous;
}

int htmlHelp(QWidget* owner, const char* file, unsigned command, const char* topic) {
  if (!helpCallSlot()) {
    errno = ENOENT;
    return 0;
  }
  return helpCallSlot()(owner, file, command, topic);
}

void showWindowHelp(QWidget* owner, const char* topic) {
  // Only a zero return counts as failure; any other value is taken as a shown topic.
  if (htmlHelp(owner, kHelpFile, kHelpDisplayTopic, topic) == 0) showLastError(kHelpContext);
}

}  // namespace display
