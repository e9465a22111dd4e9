#include "platform/messages.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/cnumeric.h"
#include "platform/strings.h"

namespace {

// The system's text for an error code in Windows-1252, the encoding of every
// box text. The text comes translated and encoded as the user's locale says;
// one that Windows-1252 cannot hold is given untranslated.
std::string systemErrorText(int code) {
  char buffer[512];
  std::string text = strerror_r(code, buffer, sizeof buffer);
  const iconv_t cd = iconv_open("CP1252", nl_langinfo(CODESET));
  if (cd == reinterpret_cast<iconv_t>(-1)) return strerror_l(code, cLocale());
  std::string converted(text.size() + 1, '\0');
  char* in = text.data();
  size_t inLeft = text.size();
  char* out = converted.data();
  size_t outLeft = converted.size();
  const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  if (!ok) return strerror_l(code, cLocale());
  converted.resize(converted.size() - outLeft);
  return converted;
}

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
  showSystemFailure(context, systemErrorText(code));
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
