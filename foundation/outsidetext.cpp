#include "foundation/outsidetext.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/cnumeric.h"
#include "foundation/windows1252.h"

namespace outsidetext {
namespace {

bool isAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The codeset of the calling thread's locale; plain ASCII (the C locale's)
// is taken as UTF-8, its superset, since the programs a script runs and the
// names they print may well be UTF-8 there.
std::string threadCodeset() {
  const char* codeset = nl_langinfo(CODESET);
  std::string name = codeset ? codeset : "";
  if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") return "UTF-8";
  return name;
}

bool isUtf8Name(const std::string& codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

// `text` in `codeset` as UTF-8; false when it is not valid in it.
bool toUtf8(std::string_view text, const std::string& codeset, std::string& utf8) {
  if (isUtf8Name(codeset)) {
    windows1252::Utf8Scan scan;
    scan.feed(text);
    if (!scan.isValid()) return false;
    utf8.assign(text);
    return true;
  }
  const iconv_t cd = iconv_open("UTF-8", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(text);
  std::string out(input.size() * 4 + 4, '\0');
  char* in = input.data();
  size_t inLeft = input.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  if (!ok) return false;
  out.resize(out.size() - outLeft);
  utf8 = std::move(out);
  return true;
}

// Whether every character of valid UTF-8 `utf8` has a byte of Windows-1252:
// the text comes back whole from its bytes.
bool fitsWindows1252(std::string_view utf8) {
  return windows1252::toUtf8(windows1252::fromUtf8(utf8)) == utf8;
}

// The letters of `text` one by one, '?' for those Windows-1252 lacks and
// for bytes that are not text of `codeset`.
std::string letterByLetter(std::string_view text, const std::string& codeset) {
  std::string utf8;
  if (toUtf8(text, codeset, utf8)) return windows1252::fromUtf8(utf8);
  return windows1252::fromUtf8(text);
}

std::string translatedReason(int code) {
  char buffer[512];
  // The GNU strerror_r: the text, in `buffer` or in the library's own storage.
  return strerror_r(code, buffer, sizeof buffer);
}

// errno as it was before the conversion (iconv sets it), for the callers
// that name the reason and then return errno to theirs.
class ErrnoKept {
 public:
  ErrnoKept() : saved_(errno) {}
  ~ErrnoKept() { errno = saved_; }
  ErrnoKept(const ErrnoKept&) = delete;
  ErrnoKept& operator=(const ErrnoKept&) = delete;

 private:
  int saved_;
};

}  // namespace

std::string toWindows1252(std::string_view text, std::string_view english, Encoding encoding) {
  const ErrnoKept kept;
  if (isAscii(text)) return std::string(text);
  const std::string codeset = encoding == Encoding::utf8 ? std::string("UTF-8") : threadCodeset();
  std::string utf8;
  if (toUtf8(text, codeset, utf8) && fitsWindows1252(utf8)) return windows1252::fromUtf8(utf8);
  if (!english.empty()) return letterByLetter(english, "UTF-8");
  return letterByLetter(text, codeset);
}

std::string systemReason(int code) {
  const ErrnoKept kept;
  return toWindows1252(translatedReason(code), strerror_l(code, cLocale()));
}

bool userMessagesFit() {
  const std::string codeset = threadCodeset();
  for (const int code : {EACCES, ENOENT, EEXIST, ENOTDIR, ENOSPC, EROFS}) {
    const std::string text = translatedReason(code);
    if (isAscii(text)) continue;
    std::string utf8;
    if (!toUtf8(text, codeset, utf8) || !fitsWindows1252(utf8)) return false;
  }
  return true;
}

OutsideMessagesScope::OutsideMessagesScope() {
  if (userMessagesFit()) return;
  const locale_t current = uselocale(static_cast<locale_t>(nullptr));
  const locale_t base = duplocale(current);
  if (base == static_cast<locale_t>(nullptr)) return;
  english_ = newlocale(LC_MESSAGES_MASK, "C", base);
  if (english_ == static_cast<locale_t>(nullptr)) {
    freelocale(base);
    return;
  }
  saved_ = uselocale(english_);
}

OutsideMessagesScope::~OutsideMessagesScope() {
  if (english_ == static_cast<locale_t>(nullptr)) return;
  uselocale(saved_);
  freelocale(english_);
}

}  // namespace outsidetext
