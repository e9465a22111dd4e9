// Texts that come from outside the program into what its user reads: the
// system's reasons for a failure (strerror), the messages of libpq and the
// database server, of libcups and the print server, of the loader (dlerror),
// of Tcl and the programs a script runs. They come in the user's locale's
// encoding (UTF-8 on a desktop), translated as the locale says, while every
// box, window and log of the program holds Windows-1252 text. This file is
// the one conversion between the two, and every caller goes through it:
//
//   - a text whose letters Windows-1252 holds (French, German, Spanish...:
//     accents, « », ’ „ “) keeps them all;
//   - else the source's own English text, where the source has one (the
//     system's reasons, and the libraries that translate their messages
//     with gettext, asked under OutsideMessagesScope);
//   - else its letters one by one, '?' for each that Windows-1252 lacks.
//
// Never are a text's UTF-8 bytes taken for Windows-1252 letters. A path is
// no outside text: it is the file system's bytes, shown through
// windows1252::fromPath.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

namespace outsidetext {

// How the bytes of an outside text are encoded.
enum class Encoding {
  locale,  // the calling thread's locale's codeset (strerror, gettext, libpq, libcups, programs run)
  utf8,    // UTF-8 whatever the locale (Tcl's strings, Qt's QString::toUtf8)
};

// `text` from outside as Windows-1252, by the rule above: `english` is the
// source's own untranslated text of the same message, taken when the text's
// letters do not all fit Windows-1252 and `english` is not empty. errno is
// left as it was, here and in systemReason, so that a caller may name the
// reason and still hand errno on.
std::string toWindows1252(std::string_view text, std::string_view english = {},
                          Encoding encoding = Encoding::locale);

// The system's reason for the error `code` (an errno value), in the user's
// language where Windows-1252 holds it, else the C locale's English:
// "Permission non accordée", "Permission denied" under ru_RU.UTF-8.
std::string systemReason(int code);

// Whether the user's language for messages (LANGUAGE, LC_MESSAGES, as
// gettext reads them for the calling thread) is one Windows-1252 holds: its
// translations of the system's reasons all fit. The libraries that
// translate their own messages are asked in it when it does, in English
// when it does not (OutsideMessagesScope).
bool userMessagesFit();

// For its lifetime, the calling thread's messages (LC_MESSAGES: gettext,
// strerror, dlerror, libpq) are the C locale's English where the user's
// language does not fit Windows-1252 (userMessagesFit), and the user's
// otherwise: a library whose texts reach the user is called inside one, so
// that a text it translates either fits or is English. Its other
// categories (numbers, letters) stay the thread's.
class OutsideMessagesScope {
 public:
  OutsideMessagesScope();
  ~OutsideMessagesScope();
  OutsideMessagesScope(const OutsideMessagesScope&) = delete;
  OutsideMessagesScope& operator=(const OutsideMessagesScope&) = delete;

 private:
  locale_t english_ = nullptr;  // the thread's locale with C's messages; null when unchanged
  locale_t saved_ = nullptr;
};

}  // namespace outsidetext
