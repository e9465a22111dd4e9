#include "platform/messages.h"

#include <cerrno>
#include <string>

#include "foundation/outsidetext.h"
#include "platform/strings.h"

namespace {

void showSystemFailure(const char* context, const std::string& text) {
  std::string caption = "GetLastError";
  if (context) {
    caption += ": ";
    caption += context;
  }
  if (caption.size() > 199) caption.resize(199);
  msgbox::showTaskModal(text, caption, msgbox::Icon::error);
}

}  // namespace

bool showLastError(const char* context) {
  const int code = errno;
  if (code == 0) return false;
  showSystemFailure(context, outsidetext::systemReason(code));
  errno = 0;
  return true;
}

void showLoaderError(const char* context, const std::string& reason) {
  showSystemFailure(context, reason.empty() ? std::string("unknown error") : reason);
}

msgbox::Answer reportFileDialogError(WindowHandle owner, unsigned dialogError) {
  char text[kRotatingStringSize];
  loadResourceString(dialogError == kFileDialogBufferTooSmall ? 3532 : 3533, text, sizeof text);
  return msgbox::show(owner, text, "", msgbox::Icon::information);
}
