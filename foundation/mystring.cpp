/*
 * Implements mystring, a heap byte string that tracks its length, capacity, code page, decimals
 * and a tokenized copy of its text, together with the code page converters and bounded C-buffer
 * helpers it uses. Text moves between code pages through the program's Windows-1252 table or
 * through iconv; every converter returns a malloc'd block ending in a zero wide character, and a
 * mixed pair of code pages goes by way of wchar_t. A string with no buffer and length -1 is the
 * null string, which is kept apart from the empty one, and many editors return false for null or
 * empty input. Editing works in place on text_, while tokenize and tokenizeSequence cut a separate
 * copy into zero-terminated pieces. getToken reads those pieces until clearTokens drops them;
 * clear, assign and the tokenizers all call clearTokens.
 */
#include "foundation/mystring.h"

#include <iconv.h>
#include <limits.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <utility>

#include "foundation/cnumeric.h"
#include "foundation/mymath.h"
#include "foundation/windows1252.h"

// ---------------------------------------------------------------- code pages

void mycodepage::setAnsi() {
  codePage_ = MYCODEPAGE_WINDOWS1252;
  wideToMultiByteFlags_ = 0;
  multiByteToWideFlags_ = 1;
}

// Differs from setAnsi only in the code page number; isWindows1252 and IconvName treat both
// numbers as the same Windows-1252 text.
void mycodepage::setAnsiDefault() {
  codePage_ = MYCODEPAGE_ANSI_DEFAULT;
  wideToMultiByteFlags_ = 0;
  multiByteToWideFlags_ = 1;
}

void mycodepage::setUtf8() {
  codePage_ = MYCODEPAGE_UTF8;
  wideToMultiByteFlags_ = 0;
  multiByteToWideFlags_ = 0;
}

namespace {

// iconv's name of a code page number.
struct IconvName {
  // Windows-1252 and the ANSI default both become "CP1252", UTF-8 becomes "UTF-8", and any other
  // number becomes "CP" followed by the number.
  explicit IconvName(const mycodepage& codePage) {
    const int32_t cp = codePage.getCodePage();
    if (cp == MYCODEPAGE_ANSI_DEFAULT || cp == MYCODEPAGE_WINDOWS1252)
      std::snprintf(name, sizeof name, "CP1252");
    else if (cp == MYCODEPAGE_UTF8)
      std::snprintf(name, sizeof name, "UTF-8");
    else
      std::snprintf(name, sizeof name, "CP%d", static_cast<int>(cp));
  }
  // 16 bytes hold "CP" plus the longest int, "-2147483648", and the terminator.
  char name[16];
};

// iconv's name for the platform's wchar_t encoding, used as the wide side of every iconv
// conversion.
const char kWideName[] = "WCHAR_T";

// Converts n bytes between two iconv encodings. Returns a malloc'd block with
// the output followed by a zero wide character, its byte length in outLength;
// null when the input holds a sequence that the target cannot represent, or
// memory fails.
char* convertBytes(const char* toName, const char* fromName, const char* input, size_t n,
                   size_t& outLength) {
  iconv_t cd = iconv_open(toName, fromName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  // The last sizeof(wchar_t) bytes are never given to iconv and are zeroed at the end, so the
  // block is terminated whether its content is bytes or wide characters.
  const size_t reserve = sizeof(wchar_t);
  // A first guess at the output size; E2BIG doubles it, so any input fits in the end.
  size_t capacity = n * 4 + 16;
  char* out = static_cast<char*>(std::malloc(capacity));
  size_t used = 0;
  char* in = const_cast<char*>(input);
  size_t inLeft = n;
  bool flushing = false;  // the input is converted; the shift state is written last
  while (out) {
    char* dst = out + used;
    size_t dstLeft = capacity - used - reserve;
    // Once the input is done, a call with null input writes the sequence that returns a stateful
    // encoding to its initial shift state.
    const size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft)
                              : iconv(cd, &in, &inLeft, &dst, &dstLeft);
    // errno is read at once, before any later call can change it.
    const int err = errno;
    // iconv advances dst and in as far as it got even when it fails with E2BIG, so `used` and the
    // remaining input carry over to the next round.
    used = static_cast<size_t>(dst - out);
    if (r != static_cast<size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    // Any error other than a full output buffer (an invalid or incomplete sequence) fails the
    // whole conversion.
    if (err != E2BIG) {
      std::free(out);
      out = nullptr;
      break;
    }
    // dst is recomputed from `used` at the top of the loop, because realloc may move the block.
    capacity *= 2;
    char* bigger = static_cast<char*>(std::realloc(out, capacity));
    // When realloc fails the old block is freed, and the null `out` ends the loop.
    if (!bigger) std::free(out);
    out = bigger;
  }
  iconv_close(cd);
  if (!out) return nullptr;
  std::memset(out + used, 0, reserve);
  outLength = used;
  return out;
}

// Windows-1252 goes through the program's one byte-by-byte converter.
bool isWindows1252(const mycodepage& codePage) {
  const int32_t cp = codePage.getCodePage();
  return cp == MYCODEPAGE_ANSI_DEFAULT || cp == MYCODEPAGE_WINDOWS1252;
}

// The text of a code page as wide characters (malloc'd, terminated); count excludes the terminator.
wchar_t* bytesToWide(const mycodepage& codePage, const char* bytes, size_t n, size_t& count) {
  if (isWindows1252(codePage)) {
    // Windows-1252 maps each byte to exactly one wide character, so n bytes give n wide characters
    // plus the terminator.
    auto* wide = static_cast<wchar_t*>(std::malloc((n + 1) * sizeof(wchar_t)));
    if (!wide) return nullptr;
    for (size_t i = 0; i < n; ++i)
      wide[i] = static_cast<wchar_t>(windows1252::toUnicode(static_cast<unsigned char>(bytes[i])));
    wide[n] = 0;
    count = n;
    return wide;
  }
  // On failure convertBytes returns null and leaves `length` at 0, so `count` is 0.
  size_t length = 0;
  char* out = convertBytes(kWideName, IconvName(codePage).name, bytes, n, length);
  count = length / sizeof(wchar_t);
  return reinterpret_cast<wchar_t*>(out);
}

// Wide characters as the bytes of a code page (malloc'd, terminated); null when
// one of them has no byte there.
char* wideToBytes(const mycodepage& codePage, const wchar_t* wide, size_t count, size_t& length) {
  if (isWindows1252(codePage)) {
    // sizeof(wchar_t) bytes follow the text, the same layout convertBytes produces, so callers can
    // handle both kinds of block alike.
    char* bytes = static_cast<char*>(std::malloc(count + sizeof(wchar_t)));
    if (!bytes) return nullptr;
    for (size_t i = 0; i < count; ++i) {
      bytes[i] = windows1252::fromUnicode(static_cast<char32_t>(wide[i]));
      if (bytes[i] == '?' && wide[i] != L'?') {  // no byte for it: the conversion fails
        std::free(bytes);
        return nullptr;
      }
    }
    std::memset(bytes + count, 0, sizeof(wchar_t));
    length = count;
    return bytes;
  }
  return convertBytes(IconvName(codePage).name, kWideName, reinterpret_cast<const char*>(wide),
                      count * sizeof(wchar_t), length);
}

// n bytes of one code page as the bytes of another (malloc'd, terminated), or null.
char* convertBetween(const mycodepage& from, const mycodepage& to, const char* bytes, size_t n, size_t& length) {
  // iconv converts directly when neither side is Windows-1252; otherwise the text passes through
  // wide characters so the table handles that side (UTF-8 to Windows-1252 is iconv to wchar_t,
  // then the table).
  if (!isWindows1252(from) && !isWindows1252(to))
    return convertBytes(IconvName(to).name, IconvName(from).name, bytes, n, length);
  size_t count = 0;
  wchar_t* wide = bytesToWide(from, bytes, n, count);
  char* out = wide ? wideToBytes(to, wide, count, length) : nullptr;
  std::free(wide);
  return out;
}

// Case mapping and case-blind comparison follow Unicode whatever the process locale.
locale_t caseLocale() {
  // The locale is created once and kept for the life of the process; if "C.UTF-8" cannot be
  // created, the case functions fall back to cLocale().
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return unicode ? unicode : cLocale();
}

// printf-style output, numbers with the "C" conventions: in `local` when the
// whole output fits there, else in a malloc'd block returned through `heap`
// (the caller frees it). Returns the output, or null for a bad format or a
// memory failure; `length` is the length of the whole output (-1 for a bad
// format).
const char* formatAnywhere(char* local, size_t localSize, char*& heap, int& length, const char* fmt,
                           va_list args) {
  // The scope object lives until return, so both vsnprintf passes run inside it.
  const CNumericScope cNumbers;
  heap = nullptr;
  va_list again;
  // The first vsnprintf uses up `args`; the copy feeds the second pass that writes the heap block.
  va_copy(again, args);
  // vsnprintf returns the length the whole output needs, without its terminator, even when it
  // truncates: an output of 3000 bytes against 2048 returns 3000, so 3001 bytes are allocated.
  length = std::vsnprintf(local, localSize, fmt, args);
  const char* result = nullptr;
  // A length equal to localSize means the terminator did not fit, so that case also moves to the
  // heap.
  if (length >= 0 && static_cast<size_t>(length) < localSize) {
    result = local;
  } else if (length >= 0) {
    heap = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (heap) {
      std::vsnprintf(heap, static_cast<size_t>(length) + 1, fmt, again);
      result = heap;
    }
  }
  va_end(again);
  return result;
}

// Size of the stack scratch that vformat and vformatBounded format into first.
constexpr size_t kFormatScratch = 2048;

char* duplicateBytes(const char* bytes, size_t n) {
  // Zero bytes inside the run are copied as well; the terminator is added after n bytes.
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, bytes, n);
  copy[n] = '\0';
  return copy;
}

bool bytesAt(const char* text, int32_t offset, const char* pattern, size_t n) {
  // The caller makes sure that n bytes exist at text + offset.
  return std::memcmp(text + offset, pattern, n) == 0;
}

// Occurrences of a pattern, counted left to right without overlap.
int32_t countOccurrences(const char* text, int32_t length, const char* pattern, size_t n) {
  // A match skips its whole length, so "aa" occurs twice in "aaaa", not three times.
  int32_t count = 0;
  for (int32_t i = 0; static_cast<size_t>(length - i) >= n;) {
    if (bytesAt(text, i, pattern, n)) {
      ++count;
      i += static_cast<int32_t>(n);
    } else {
      ++i;
    }
  }
  return count;
}

}  // namespace

// ------------------------------------------------------ construction, access

mystring::mystring(const char* text) {
  if (text) assign(text);
}

mystring::mystring(const mystring& other) { assign(other); }

mystring::mystring(mystring&& other) noexcept
    : decimals_(other.decimals_),
      text_(other.text_),
      length_(other.length_),
      capacity_(other.capacity_),
      tokenCopy_(other.tokenCopy_),
      tokenCount_(other.tokenCount_),
      tokenOffsets_(other.tokenOffsets_),
      codePage_(other.codePage_) {
  // The source becomes the null string with no buffer or tokens, so its destructor frees nothing
  // that moved.
  other.text_ = nullptr;
  other.length_ = -1;
  other.capacity_ = 0;
  other.tokenCopy_ = nullptr;
  other.tokenCount_ = 0;
  other.tokenOffsets_ = nullptr;
}

mystring& mystring::operator=(const mystring& other) {
  assign(other);
  return *this;
}

mystring& mystring::operator=(mystring&& other) noexcept {
  if (this != &other) {
    // clear frees this string's buffer and tokens and leaves it null, so the swaps then hand that
    // null state to `other`.
    clear();
    decimals_ = other.decimals_;
    codePage_ = other.codePage_;
    std::swap(text_, other.text_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
    std::swap(tokenCopy_, other.tokenCopy_);
    std::swap(tokenCount_, other.tokenCount_);
    std::swap(tokenOffsets_, other.tokenOffsets_);
  }
  return *this;
}

mystring::~mystring() { clear(); }

void mystring::clear() {
  std::free(text_);
  text_ = nullptr;
  // -1 marks the null string, as the move operations also leave it.
  length_ = -1;
  capacity_ = 0;
  clearTokens();
}

bool mystring::reuse(const char* bytes, size_t n) {
  // n must be below the capacity so the terminator fits; with no buffer the caller allocates
  // instead. Neither tokens nor code page are touched here.
  if (!text_ || n >= static_cast<size_t>(capacity_)) return false;
  std::memmove(text_, bytes, n);  // the bytes may lie in this very buffer
  text_[n] = '\0';
  length_ = static_cast<int32_t>(n);
  return true;
}

void mystring::adopt(char* text, int32_t length) {
  // Takes ownership of a malloc'd block of at least length + 1 bytes and frees the old buffer;
  // tokens are left alone.
  std::free(text_);
  text_ = text;
  length_ = length;
  capacity_ = length + 1;
}

bool mystring::adoptConverted(char* text, size_t length) {
  // On a null block or a length beyond int32 the string stays as it was, and the block, if any, is
  // freed.
  if (!text || length >= INT32_MAX) {
    std::free(text);
    return false;
  }
  adopt(text, static_cast<int32_t>(length));
  return true;
}

bool mystring::assign(const mystring& other) {
  if (&other == this) return true;
  // The current buffer is reused whenever the other text fits in it.
  if (other.text_ && reuse(other.text_, static_cast<size_t>(other.length_))) {
    clearTokens();
    decimals_ = other.decimals_;
    codePage_ = other.codePage_;
    return true;
  }
  // The copy is made before clear, so a memory failure leaves this string unchanged.
  char* copy = nullptr;
  if (other.text_ && !(copy = duplicateBytes(other.text_, static_cast<size_t>(other.length_))))
    return false;
  clear();
  // A null `other` leaves this string null after clear.
  if (copy) adopt(copy, other.length_);
  decimals_ = other.decimals_;
  codePage_ = other.codePage_;
  return true;
}

bool mystring::assign(const char* text) {
  if (!text) {
    clear();
    return true;
  }
  const size_t n = std::strlen(text);
  // Lengths are int32, so a text of INT32_MAX bytes or more is refused.
  if (n >= INT32_MAX) return false;
  // reuse uses memmove, so a text that lies in this string's own buffer is handled too.
  if (reuse(text, n)) {
    clearTokens();
    return true;
  }
  char* copy = duplicateBytes(text, n);
  if (!copy) return false;
  clear();
  adopt(copy, static_cast<int32_t>(n));
  return true;
}

bool mystring::isBlank() const {
  // A null or empty string is not blank, and only spaces count: a tab makes it non-blank.
  if (length_ <= 0) return false;
  for (int32_t i = 0; i < length_; ++i)
    if (text_[i] != ' ') return false;
  return true;
}

bool mystring::reserve(int32_t length) {
  // `length` counts the content; the buffer needs length + 1 bytes for the terminator.
  if (length < 0 || length >= INT32_MAX) return false;
  if (text_ && capacity_ > length) return true;
  // Growth at least doubles: capacity 10 asking for 12 gets 20, asking for 30 gets 31; the result
  // is capped at INT32_MAX.
  int64_t wanted = static_cast<int64_t>(capacity_) * 2;
  if (wanted < length + 1) wanted = length + 1;
  if (wanted > INT32_MAX) wanted = INT32_MAX;
  char* bigger = static_cast<char*>(std::realloc(text_, static_cast<size_t>(wanted)));
  if (!bigger) return false;
  // realloc of a null pointer allocates fresh, and that fresh buffer becomes an empty string, so
  // reserve turns a null string into "".
  if (!text_) {
    bigger[0] = '\0';
    length_ = 0;
  }
  text_ = bigger;
  capacity_ = static_cast<int32_t>(wanted);
  return true;
}

bool mystring::insertBytes(int32_t offset, const char* bytes, int32_t n) {
  // Bytes taken from this string's own buffer are copied before it moves.
  char* own = nullptr;
  // The bytes are copied first because reserve may move or free the buffer they point into.
  if (text_ && bytes >= text_ && bytes < text_ + capacity_) {
    if (!(own = duplicateBytes(bytes, static_cast<size_t>(n)))) return false;
    bytes = own;
  }
  // A null string counts as length 0, and on it any offset is taken as 0.
  const int32_t before = length_ < 0 ? 0 : length_;
  const bool wasNull = text_ == nullptr;
  if (static_cast<int64_t>(before) + n >= INT32_MAX || !reserve(before + n)) {
    std::free(own);
    return false;
  }
  if (wasNull) offset = 0;
  if (offset == before)  // appended: only the terminator moves
    text_[before + n] = '\0';
  else
    std::memmove(text_ + offset + n, text_ + offset, static_cast<size_t>(before - offset) + 1);
  if (n > 0) std::memcpy(text_ + offset, bytes, static_cast<size_t>(n));  // no bytes may come as null
  length_ = before + n;
  std::free(own);
  return true;
}

void mystring::eraseBytes(int32_t offset, int32_t n) {
  // The caller keeps offset + n within the length; the + 1 carries the terminator down.
  std::memmove(text_ + offset, text_ + offset + n, static_cast<size_t>(length_ - offset - n) + 1);
  length_ -= n;
}

// ------------------------------------------------------------------- numbers

bool mystring::setDecimal(long double x, int decimals) {
  // The invalid values are written as the words that getDecimal reads back.
  if (isError(x)) return assign("ERROR");
  if (isNA(x)) return assign("NA");
  // A negative count of decimals prints no decimals.
  const bool ok = format("%.*Lf", decimals < 0 ? 0 : decimals, x);
  // A small negative value printed without decimals, -0.3 as "-0", is written "0".
  if (ok && isZero()) return assign("0");
  return ok;
}

bool mystring::appendDecimal(long double x) {
  // The number is printed with this string's own decimals_ and appended as plain bytes.
  mystring piece;
  return piece.setDecimal(x, decimals_) && append(piece.text_);
}

bool mystring::setInt(int value) {
  // clear drops the old buffer and tokens, so the formatted text is adopted as a new block.
  clear();
  return format("%d", value);
}

bool mystring::setLong(long value) {
  clear();
  return format("%ld", value);
}

bool mystring::appendInt(int value) {
  // 16 bytes hold the longest int, "-2147483648", with its terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return append(digits);
}

bool mystring::isDecimal() const {
  // Plain decimal notation only: one optional leading sign, digits and at most one dot, neither
  // first nor last, so ".5", "5." and "1e3" fail.
  if (length_ < 1 || text_[0] == '.' || text_[length_ - 1] == '.') return false;
  bool dot = false;
  for (int32_t i = 0; i < length_; ++i) {
    const char c = text_[i];
    if (isDigit(c) || (i == 0 && (c == '+' || c == '-'))) continue;
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    return false;
  }
  return true;
}

bool mystring::isInteger() const {
  if (length_ < 1) return false;
  for (int32_t i = 0; i < length_; ++i) {
    const char c = text_[i];
    if (!isDigit(c) && !(i == 0 && (c == '+' || c == '-'))) return false;
  }
  return true;
}

// A lone sign passes isDecimal, but strtold_l then consumes nothing and the end check below
// refuses it.
bool mystring::getDecimal(long double& out) const {
  // `out` stays ERROR on every failure except "NA", which gives minus ERROR and still returns
  // false.
  out = MYLONGDOUBLERROR;
  // The two words are ASCII, the same bytes in every code page.
  if (length_ == 5 && bytesAt(text_, 0, "ERROR", 5)) return false;
  if (length_ == 2 && bytesAt(text_, 0, "NA", 2)) {
    out = -MYLONGDOUBLERROR;
    return false;
  }
  if (!isDecimal()) return false;
  char* end = nullptr;
  // The "C" locale makes the dot the decimal point whatever the process locale.
  const long double value = strtold_l(text_, &end, cLocale());
  // A value too large for a long double comes back as infinity and fails isValid, so `out` stays
  // ERROR.
  if (end == text_ || !isValid(value)) return false;
  out = value;
  return true;
}

namespace {
// Narrows [begin, end) past the bytes `c` at both ends.
void trimRange(const char* text, int32_t& begin, int32_t& end, char c) {
  while (begin < end && text[begin] == c) ++begin;
  while (end > begin && text[end - 1] == c) --end;
}
// Steps `begin` past a run of `c` at the front only.
void skipLeading(const char* text, int32_t& begin, int32_t end, char c) {
  while (begin < end && text[begin] == c) ++begin;
}
// Whether `c` occurs anywhere in [begin, end); the range must not be reversed.
bool rangeHas(const char* text, int32_t begin, int32_t end, char c) {
  return std::memchr(text + begin, c, static_cast<size_t>(end - begin)) != nullptr;
}
}  // namespace

bool mystring::isZero() const {
  // Zero is a run of zeros, with spaces and a sign allowed around it: " - 000 " is zero, while
  // "0.0" is not, since the dot survives the trimming.
  if (isNullOrBlank()) return false;
  int32_t begin = 0, end = length_;
  trimRange(text_, begin, end, ' ');
  // '+' is skipped before '-', so "+-0" is zero while "-+0" keeps its '+' and is not.
  if (rangeHas(text_, begin, end, '+')) skipLeading(text_, begin, end, '+');
  if (rangeHas(text_, begin, end, '-')) skipLeading(text_, begin, end, '-');
  trimRange(text_, begin, end, ' ');
  // A lone sign writes no number.
  if (begin == end) return false;
  trimRange(text_, begin, end, '0');
  return begin == end;
}

namespace {
// The value of n (1 to 18) bytes that are all digits: below 10^18, exact in a
// long double, the value strtold would give. False when a byte is no digit.
bool shortDigitsValue(const char* p, int32_t n, uint64_t& value) {
  // At most 18 digits are summed, and 999...9 (18 nines) fits in uint64 and in the 64-bit
  // significand, so the value is exact.
  value = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!mystring::isDigit(p[i])) return false;
    value = value * 10 + static_cast<uint64_t>(p[i] - '0');
  }
  return true;
}
}  // namespace

bool mystring::getIntegerValue(long double& out) const {
  out = MYLONGDOUBLERROR;
  // The common form, a sign or none and a few digits, read at once.
  const int32_t sign = length_ > 0 && (text_[0] == '-' || text_[0] == '+') ? 1 : 0;
  uint64_t whole;
  // The fast path: "-42" gives -42, and a zero value gives +0, so "-0" yields 0, not -0.
  if (length_ > sign && length_ - sign <= 18 && shortDigitsValue(text_ + sign, length_ - sign, whole)) {
    out = whole == 0 ? 0 : text_[0] == '-' ? -static_cast<long double>(whole) : static_cast<long double>(whole);
    return true;
  }
  // The slow path handles spaces, several signs and runs of more than 18 digits.
  if (isNullOrBlank()) return false;
  if (isZero()) {
    out = 0;
    return true;
  }
  // Any '-' anywhere makes the result negative: " -  7 " gives -7, and "-+5" gives -5 once both
  // signs are skipped.
  const bool negative = std::memchr(text_, '-', static_cast<size_t>(length_)) != nullptr;
  int32_t begin = 0, end = length_;
  trimRange(text_, begin, end, ' ');
  skipLeading(text_, begin, end, '-');
  skipLeading(text_, begin, end, '+');
  trimRange(text_, begin, end, ' ');
  // Only digits may be left: a sign behind the stripped ones ("+-5") is no number.
  if (begin == end) return false;
  const size_t n = static_cast<size_t>(end - begin);
  // A short run is read exactly, as on the fast path.
  if (n <= 18) {
    if (!shortDigitsValue(text_ + begin, static_cast<int32_t>(n), whole) || whole == 0) return false;
    out = negative ? -static_cast<long double>(whole) : static_cast<long double>(whole);
    return true;
  }
  for (int32_t i = begin; i < end; ++i)
    if (!isDigit(text_[i])) return false;
  // Digits only, so a short run is copied on the stack.
  char local[64];
  // Up to 63 digits are copied to the stack with a terminator; longer runs go to a heap copy.
  char* digits = n < sizeof local ? local : duplicateBytes(text_ + begin, n);
  if (!digits) return false;
  if (digits == local) {
    std::memcpy(local, text_ + begin, n);
    local[n] = '\0';
  }
  char* stop = nullptr;
  errno = 0;
  long double value = strtold_l(digits, &stop, cLocale());
  // ERANGE marks an overflow, and the whole digit run must have been consumed.
  const bool ok = errno != ERANGE && value != 0 && *stop == '\0';
  if (digits != local) std::free(digits);
  if (!ok) return false;
  out = negative ? -value : value;
  return true;
}

bool mystring::getInt(int& out) const {
  out = MYINTERROR;
  long double value;
  if (!getIntegerValue(value)) return false;
  // The bounds are open, so only -2147483647 to 2147483646 convert; anything else leaves `out` at
  // MYINTERROR.
  if (!(value > -2147483648.0L && value < 2147483647.0L)) return false;
  out = static_cast<int>(value);
  return true;
}

// ------------------------------------------------------------------- editing

bool mystring::append(const mystring& other) {
  // A null string takes the other string whole, code page and decimals included.
  if (isNull()) return assign(other);
  if (other.isNullOrEmpty()) return true;
  // With the same code page the bytes are inserted as they are; insertBytes copies them first when
  // other is this string.
  if (codePage_.equals(other.codePage_)) return insertBytes(length_, other.text_, other.length_);
  size_t n = 0;
  // Otherwise they are converted into this string's code page; a character with no encoding there
  // fails the append and leaves the string unchanged.
  char* converted = convertBetween(other.codePage_, codePage_, other.text_, static_cast<size_t>(other.length_), n);
  if (!converted) return false;
  const bool ok = n < INT32_MAX && insertBytes(length_, converted, static_cast<int32_t>(n));
  std::free(converted);
  return ok;
}

bool mystring::append(const char* text) {
  // A null text appends nothing and succeeds; its bytes are taken as already being in this
  // string's code page.
  if (!text) return true;
  const size_t n = std::strlen(text);
  return n < INT32_MAX && insertBytes(length_ < 0 ? 0 : length_, text, static_cast<int32_t>(n));
}

bool mystring::appendBytes(const char* bytes, int32_t n) {
  // A byte run may hold zero bytes; null bytes with n == 0 appends nothing.
  if (n < 0 || (!bytes && n > 0)) return false;
  return insertBytes(length_ < 0 ? 0 : length_, bytes, n);
}

bool mystring::prepend(const char* text) {
  // Unlike append, a null or empty text returns false.
  if (!text || !*text) return false;
  if (isNull()) return assign(text);
  const size_t n = std::strlen(text);
  return n < INT32_MAX && insertBytes(0, text, static_cast<int32_t>(n));
}

bool mystring::padRight(char fill, int n) {
  const int32_t before = length_ < 0 ? 0 : length_;
  // False when the text already has n bytes or more; "ab" padded with '.' to 5 becomes "ab...". A
  // null string is filled from 0.
  if (before >= n || !reserve(n)) return false;
  std::memset(text_ + before, fill, static_cast<size_t>(n - before));
  text_[n] = '\0';
  length_ = n;
  return true;
}

bool mystring::truncate(int n, const char* suffix) {
  // Nothing happens, and no suffix is added, when the text is null or no longer than n; "abcdef"
  // truncated to 3 with "..." becomes "abc...", so the result is longer than n.
  if (isNull() || n >= length_) return true;
  if (n < 0) n = 0;
  length_ = n;
  text_[n] = '\0';
  return append(suffix);
}

bool mystring::removeAll(const char* pattern) {
  // False for an empty pattern or a null or empty string; finding nothing still returns true.
  if (!pattern || !*pattern || isNullOrEmpty()) return false;
  const size_t n = std::strlen(pattern);
  int32_t read = 0, write = 0;
  // memchr finds the first hit, and the text is compacted in place only from there on.
  if (n == 1) {  // one byte: no comparison of runs
    const char* hit = static_cast<const char*>(std::memchr(text_, pattern[0], static_cast<size_t>(length_)));
    if (!hit) return true;
    read = write = static_cast<int32_t>(hit - text_);
    for (; read < length_; ++read)
      if (text_[read] != pattern[0]) text_[write++] = text_[read];
  } else {
    // Matches are removed left to right without overlap: removing "aa" from "aaa" leaves "a".
    while (read < length_) {
      if (static_cast<size_t>(length_ - read) >= n && bytesAt(text_, read, pattern, n))
        read += static_cast<int32_t>(n);
      else
        text_[write++] = text_[read++];
    }
  }
  text_[write] = '\0';
  length_ = write;
  return true;
}

bool mystring::removeAll(const mystring& pattern) {
  // Removing a string from itself would overwrite the pattern while scanning, so the pattern is
  // copied first.
  if (&pattern == this) {
    const mystring copy(pattern);
    return removeAll(copy.text_);
  }
  return removeAll(pattern.text_);
}

bool mystring::collapseRepeats(const char* pattern) {
  if (!pattern || !*pattern || isNullOrEmpty()) return false;
  const size_t n = std::strlen(pattern);
  // Whether the pattern fits and matches at offset; the bounds check comes first so bytesAt never
  // reads past the text.
  auto matchesAt = [&](int32_t offset) {
    return static_cast<size_t>(length_ - offset) >= n && bytesAt(text_, offset, pattern, n);
  };
  int32_t read = 0, write = 0;
  while (read < length_) {
    if (matchesAt(read)) {
      // memmove, because write never passes read and the two ranges may overlap.
      std::memmove(text_ + write, text_ + read, n);
      write += static_cast<int32_t>(n);
      read += static_cast<int32_t>(n);
      while (matchesAt(read)) read += static_cast<int32_t>(n);
    } else {
      text_[write++] = text_[read++];
    }
  }
  text_[write] = '\0';
  length_ = write;
  return true;
}

bool mystring::replaceAll(const char* from, const char* to) {
  // An empty replacement is refused; removeAll deletes instead.
  if (!from || !*from || !to || !*to || isNullOrEmpty()) return false;
  const size_t fromLength = std::strlen(from), toLength = std::strlen(to);
  // Counting first sizes the new block exactly: "a.b.c" with "." to "::" has 2 hits and becomes 5
  // + 2 = 7 bytes.
  const int64_t count = countOccurrences(text_, length_, from, fromLength);
  if (count == 0) return true;
  // int64, because the count times the change in length can pass int32.
  const int64_t newLength =
      length_ + count * (static_cast<int64_t>(toLength) - static_cast<int64_t>(fromLength));
  if (newLength >= INT32_MAX) return false;
  char* result = static_cast<char*>(std::malloc(static_cast<size_t>(newLength) + 1));
  if (!result) return false;
  int32_t read = 0, write = 0;
  while (read < length_) {
    if (static_cast<size_t>(length_ - read) >= fromLength && bytesAt(text_, read, from, fromLength)) {
      std::memcpy(result + write, to, toLength);
      write += static_cast<int32_t>(toLength);
      read += static_cast<int32_t>(fromLength);
    } else {
      result[write++] = text_[read++];
    }
  }
  result[write] = '\0';
  // adopt frees the old text and sets the capacity to the new length + 1.
  adopt(result, write);
  return true;
}

bool mystring::trimLeft(const char* pattern) {
  if (!pattern || !*pattern || isNullOrEmpty()) return false;
  const size_t n = std::strlen(pattern);
  int32_t begin = 0;
  // Repeated prefixes are all removed: "xyxyab" trimmed of "xy" becomes "ab".
  while (static_cast<size_t>(length_ - begin) >= n && bytesAt(text_, begin, pattern, n))
    begin += static_cast<int32_t>(n);
  eraseBytes(0, begin);
  return true;
}

bool mystring::trimRight(const char* pattern) {
  if (!pattern || !*pattern || isNullOrEmpty()) return false;
  const size_t n = std::strlen(pattern);
  int32_t end = length_;
  // end is cast to size_t for the comparison, so the loop stops once fewer than n bytes remain.
  while (static_cast<size_t>(end) >= n && bytesAt(text_, end - static_cast<int32_t>(n), pattern, n))
    end -= static_cast<int32_t>(n);
  text_[end] = '\0';
  length_ = end;
  return true;
}

bool mystring::trim(const char* pattern) {
  // The right side is trimmed first, and both sides always run.
  const bool right = trimRight(pattern);
  const bool left = trimLeft(pattern);
  return right && left;
}

bool mystring::toUpperWide(wchar_t* buffer) {
  if (!buffer) return false;
  // Each wide character maps to exactly one other, so the length never changes; case follows
  // caseLocale, not the process locale.
  for (; *buffer; ++buffer)
    if (iswlower_l(static_cast<wint_t>(*buffer), caseLocale()))
      *buffer = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(*buffer), caseLocale()));
  return true;
}

bool mystring::toLowerWide(wchar_t* buffer) {
  if (!buffer) return false;
  for (; *buffer; ++buffer)
    if (iswupper_l(static_cast<wint_t>(*buffer), caseLocale()))
      *buffer = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(*buffer), caseLocale()));
  return true;
}

bool mystring::changeCase(bool upper) {
  // A null string fails and an empty one succeeds at once.
  if (isNull()) return false;
  if (isEmpty()) return true;
  size_t count = 0;
  // The text is decoded so that letters of any code page map by their Unicode case.
  wchar_t* wide = bytesToWide(codePage_, text_, static_cast<size_t>(length_), count);
  if (!wide) return false;
  // The original is kept so letters whose new case cannot be encoded can go back.
  wchar_t* original = static_cast<wchar_t*>(std::malloc((count + 1) * sizeof(wchar_t)));
  char* bytes = nullptr;
  size_t n = 0;
  if (original) {
    std::wmemcpy(original, wide, count + 1);
    upper ? toUpperWide(wide) : toLowerWide(wide);
    bytes = wideToBytes(codePage_, wide, count, n);
    if (!bytes) {
      // Some letter has no byte for its other case in this code page (the
      // micro sign in Windows-1252): such letters keep their case.
      for (size_t i = 0; i < count; ++i) {
        size_t one = 0;
        // Each changed character is encoded on its own; one that fails returns to its original
        // case while the rest keep the new one.
        char* probe = wide[i] != original[i] ? wideToBytes(codePage_, wide + i, 1, one) : nullptr;
        if (wide[i] != original[i] && !probe) wide[i] = original[i];
        std::free(probe);
      }
      bytes = wideToBytes(codePage_, wide, count, n);
    }
  }
  std::free(original);
  std::free(wide);
  // When `original` could not be allocated, `bytes` is null and the string stays as it was.
  return adoptConverted(bytes, n);
}

bool mystring::unescapeControls() {
  static const char* const kEscapes[][2] = {
      {"\\f", "\f"}, {"\\n", "\n"}, {"\\r", "\r"}, {"\\t", "\t"}, {"\\v", "\v"}};
  // Each two-byte escape becomes one control byte; replaceAll's result is ignored, so this always
  // returns true.
  for (const auto& e : kEscapes) replaceAll(e[0], e[1]);
  return true;
}

// ------------------------------------------------------ search and extraction

int32_t mystring::find(const char* pattern) const {
  // Returns -1 for a null pattern or a null or empty string; glibc's memmem finds an empty pattern
  // at 0.
  if (!pattern || isNullOrEmpty()) return -1;
  const void* hit = memmem(text_, static_cast<size_t>(length_), pattern, std::strlen(pattern));
  return hit ? static_cast<int32_t>(static_cast<const char*>(hit) - text_) : -1;
}

namespace {
// Offset of the last occurrence of a non-empty marker in text (its length in
// n); -1 when absent, also for a text shorter than the marker or null.
int32_t findLast(const char* text, int32_t length, const char* marker, size_t& n) {
  n = marker ? std::strlen(marker) : 0;
  if (n == 0) return -1;
  // int64, so a text shorter than the marker, or a null text of length -1, starts below 0 and the
  // loop never runs.
  for (int64_t i = static_cast<int64_t>(length) - static_cast<int64_t>(n); i >= 0; --i)
    if (bytesAt(text, static_cast<int32_t>(i), marker, n)) return static_cast<int32_t>(i);
  return -1;
}
}  // namespace

bool mystring::keepAfterLast(const char* marker) {
  size_t n = 0;
  const int32_t at = findLast(text_, length_, marker, n);
  if (at < 0) return false;
  // "a/b/c" with "/" becomes "c"; without the marker the text is unchanged and the result is
  // false.
  eraseBytes(0, at + static_cast<int32_t>(n));
  return true;
}

bool mystring::keepBeforeLast(const char* marker) {
  size_t n = 0;
  const int32_t at = findLast(text_, length_, marker, n);
  if (at < 0) return false;
  // A marker found only at the start is kept: the folder of "/file" is "/".
  length_ = at > 0 ? at : static_cast<int32_t>(n);
  text_[length_] = '\0';
  return true;
}

bool mystring::extractBetween(const char* start, const char* end, char* buffer, int size,
                              int n) const {
  if (!buffer || size <= 0) return false;
  // The buffer is emptied first, so a failure leaves "" in it, except when the buffer is too
  // small.
  buffer[0] = '\0';
  if (!text_ || !start || !end) return false;
  const size_t startLength = std::strlen(start), endLength = std::strlen(end);
  // A start marker of 2 bytes or less, or an end marker of 3 bytes or less, is refused.
  if (startLength <= 2 || endLength <= 3) return false;
  const char* const limit = text_ + length_;
  const char* from = text_;
  const char* found = nullptr;
  // Loops n + 1 times, so `n` picks the occurrence of start counted from 0: n = 1 takes the text
  // after the second start.
  for (int i = 0; i <= n; ++i) {
    found = static_cast<const char*>(
        memmem(from, static_cast<size_t>(limit - from), start, startLength));
    if (!found) return false;
    from = found + startLength;
  }
  // The end marker is searched only after the chosen start.
  const char* close =
      static_cast<const char*>(memmem(from, static_cast<size_t>(limit - from), end, endLength));
  if (!close) return false;
  const size_t between = static_cast<size_t>(close - from);
  if (between > static_cast<size_t>(size) - 1) {
    // The message is cut to fit: with size 10 the buffer holds "result bu".
    copyBounded(buffer, "result buffer too small", static_cast<unsigned>(size));
    return false;
  }
  std::memcpy(buffer, from, between);
  buffer[between] = '\0';
  return true;
}

// ---------------------------------------------------------- names and paths

bool mystring::appendWithSeparator(const char* name, const char* separator) {
  if (!name || !separator) return false;
  const size_t n = std::strlen(separator);
  // A separator already at the end is not doubled: "/tmp/" plus "a" gives "/tmp/a". A null string
  // has length -1, so a separator is prepended: null plus "a" gives "/a".
  const bool endsWithIt =
      length_ >= 0 && static_cast<size_t>(length_) >= n &&
      bytesAt(text_, length_ - static_cast<int32_t>(n), separator, n);
  // Built on a copy, so a failure leaves this string unchanged.
  mystring joined(*this);
  if (!endsWithIt && !joined.append(separator)) return false;
  if (!joined.append(name)) return false;
  // Only the buffer fields are swapped; code page, decimals and tokens stay, and `joined` frees
  // the old buffer on return.
  std::swap(text_, joined.text_);
  std::swap(length_, joined.length_);
  std::swap(capacity_, joined.capacity_);
  return true;
}

bool mystring::appendWithSeparator(const mystring& name, const mystring& separator) {
  return appendWithSeparator(name.text_, separator.text_);
}

// Refuses NUL, '/' and bytes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return);
// spaces pass.
bool mystring::isValidFileNameChar(char c) { return c != '\0' && c != '/' && !(c >= 9 && c <= 13); }

namespace {
// A path component: 1 to NAME_MAX valid bytes.
bool isValidName(const char* name, size_t n) {
  // NAME_MAX comes from limits.h.
  if (n == 0 || n > NAME_MAX) return false;
  for (size_t i = 0; i < n; ++i)
    if (!mystring::isValidFileNameChar(name[i])) return false;
  return true;
}
bool isDotName(const char* name, size_t n) {
  return (n == 1 && name[0] == '.') || (n == 2 && name[0] == '.' && name[1] == '.');
}
}  // namespace

bool mystring::isValidFileName() const {
  // A single name, at most MYMAXPATH - 1 bytes and NAME_MAX per component; "." and ".." are
  // refused.
  if (isNull() || length_ < 1 || length_ > MYMAXPATH - 1) return false;
  const size_t n = static_cast<size_t>(length_);
  return isValidName(text_, n) && !isDotName(text_, n);
}

bool mystring::isValidPath() const {
  // Only absolute paths pass, and "/" alone is valid.
  if (isNull() || length_ < 1 || length_ > MYMAXPATH - 1 || text_[0] != '/') return false;
  if (length_ == 1) return true;
  const char* part = text_ + 1;
  const char* const limit = text_ + length_;
  while (true) {
    const char* slash = static_cast<const char*>(std::memchr(part, '/', static_cast<size_t>(limit - part)));
    const char* partEnd = slash ? slash : limit;
    const size_t n = static_cast<size_t>(partEnd - part);
    // An empty component fails, so "//a" and "/a/" are refused; "." and ".." components pass here.
    if (!isValidName(part, n)) return false;
    if (!slash) return true;
    part = slash + 1;
  }
}

// -------------------------------------------------------------------- tokens

void mystring::clearTokens() {
  // Token pieces and offsets are freed together, so no token outlives the copy it points into.
  std::free(tokenCopy_);
  std::free(tokenOffsets_);
  tokenCopy_ = nullptr;
  tokenOffsets_ = nullptr;
  tokenCount_ = 0;
}

int32_t mystring::tokenize(const char* separator) {
  clearTokens();
  if (isNullOrEmpty() || !separator || !*separator) return -1;
  const size_t n = std::strlen(separator);
  // Counted first to size the offsets at count + 1.
  const int32_t count = countOccurrences(text_, length_, separator, n);
  // Tokens are read from this copy, not from text_; each separator in it is overwritten with zero
  // bytes, so each token ends where its separator stood.
  tokenCopy_ = duplicateBytes(text_, static_cast<size_t>(length_));
  tokenOffsets_ = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (static_cast<size_t>(count) + 1)));
  if (!tokenCopy_ || !tokenOffsets_) {
    clearTokens();
    return -1;
  }
  tokenOffsets_[0] = 0;
  int32_t token = 0;
  // The same left-to-right, non-overlapping steps as countOccurrences, so `token` never passes
  // `count`; "a,,b" with "," gives "a", "" and "b", and 3 is returned.
  for (int32_t i = 0; static_cast<size_t>(length_ - i) >= n;) {
    if (bytesAt(tokenCopy_, i, separator, n)) {
      std::memset(tokenCopy_ + i, 0, n);
      i += static_cast<int32_t>(n);
      tokenOffsets_[++token] = i;
    } else {
      ++i;
    }
  }
  tokenCount_ = count;
  return count + 1;
}

// Each separator is searched after the previous hit, and the cut stops at the first empty or
// missing one: "a=b;c" with {"=", ";"} gives "a", "b" and "c".
int32_t mystring::tokenizeSequence(std::initializer_list<const char*> separators) {
  clearTokens();
  if (isNullOrEmpty()) return -1;
  const size_t slots = separators.size() + 1;
  tokenCopy_ = duplicateBytes(text_, static_cast<size_t>(length_));
  tokenOffsets_ = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * slots));
  if (!tokenCopy_ || !tokenOffsets_) {
    clearTokens();
    return -1;
  }
  // Unreached slots hold -1, but tokenCount_ = found keeps getToken from reading them.
  for (size_t i = 0; i < slots; ++i) tokenOffsets_[i] = -1;
  tokenOffsets_[0] = 0;
  int32_t position = 0, found = 0;
  for (const char* separator : separators) {
    if (!separator || !*separator) break;
    const size_t n = std::strlen(separator);
    const void* hit =
        memmem(tokenCopy_ + position, static_cast<size_t>(length_ - position), separator, n);
    if (!hit) break;
    const int32_t at = static_cast<int32_t>(static_cast<const char*>(hit) - tokenCopy_);
    std::memset(tokenCopy_ + at, 0, n);
    position = at + static_cast<int32_t>(n);
    tokenOffsets_[++found] = position;
  }
  tokenCount_ = found;
  return found + 1;
}

mystring mystring::getToken(int i) const {
  mystring token;
  token.codePage_ = codePage_;
  // Token indexes run from 0 to tokenCount_; any other index, or no tokens, gives a null string
  // that still carries this code page.
  if (tokenCopy_ && i >= 0 && i <= tokenCount_) token.assign(tokenCopy_ + tokenOffsets_[i]);
  return token;
}

// ------------------------------------------------------------ wide text

namespace {
// Hands a converted text (malloc'd, `count` units before its terminator, or
// null) to the caller's buffer; returns the units written, terminator
// included, or needed when the target is null; 0 when it does not fit.
template <typename Unit>
int deliver(Unit* converted, size_t count, Unit* target, int capacity) {
  // A failed conversion or a count beyond int gives 0. A null target asks only for the size; with
  // capacity 5 and a count of 5 the 6 needed units do not fit, so 0 is returned.
  int needed = 0;
  if (converted && count < INT_MAX) {
    needed = static_cast<int>(count) + 1;
    if (target && capacity < needed)
      needed = 0;
    else if (target)
      std::memcpy(target, converted, static_cast<size_t>(needed) * sizeof(Unit));
  }
  std::free(converted);
  return needed;
}
}  // namespace

int mystring::multiByteToWide(const mycodepage& codePage, const char* source, wchar_t* target,
                              int capacity) {
  // The source must be zero-terminated; the result counts wide characters, terminator included.
  if (!source) return 0;
  size_t count = 0;
  wchar_t* wide = bytesToWide(codePage, source, std::strlen(source), count);
  return deliver(wide, count, target, capacity);
}

int mystring::wideToMultiByte(const mycodepage& codePage, const wchar_t* source, char* target,
                              int capacity) {
  if (!source) return 0;
  size_t n = 0;
  // The result counts bytes, terminator included.
  char* bytes = wideToBytes(codePage, source, std::wcslen(source), n);
  return deliver(bytes, n, target, capacity);
}

std::unique_ptr<wchar_t[]> mystring::toWide() const {
  if (isNull()) return nullptr;
  size_t count = 0;
  wchar_t* wide = bytesToWide(codePage_, text_, static_cast<size_t>(length_), count);
  if (!wide) return nullptr;
  // The value-initialized block ends in two zero wide characters; nothrow gives null instead of an
  // exception.
  std::unique_ptr<wchar_t[]> result(new (std::nothrow) wchar_t[count + 2]());
  if (result) std::wmemcpy(result.get(), wide, count);
  std::free(wide);
  return result;
}

bool mystring::setWide(const wchar_t* wide) {
  if (!wide) return false;
  size_t n = 0;
  // Encoded in this string's code page; a character with no encoding there fails and leaves the
  // string unchanged.
  char* bytes = wideToBytes(codePage_, wide, std::wcslen(wide), n);
  return adoptConverted(bytes, n);
}

bool mystring::convertCodePage(const mycodepage& from, const mycodepage& to) {
  if (isNull()) return false;
  size_t n = 0;
  // The bytes are read as `from`, whatever codePage_ says, and replaced with their `to` form; a
  // failure keeps the old bytes.
  char* bytes = convertBetween(from, to, text_, static_cast<size_t>(length_), n);
  return adoptConverted(bytes, n);
}

bool mystring::convertToAnsi() {
  mycodepage ansi;
  // The ANSI default is converted with the Windows-1252 table.
  ansi.setAnsiDefault();
  return convertCodePage(codePage_, ansi);
}

// ---------------------------------------------------------------- comparison

bool mystring::equals(const mystring& other) const {
  // Two null strings are equal, and so is a string compared with itself.
  if (&other == this || (isNull() && other.isNull())) return true;
  if (isNull() || other.isNull()) return false;
  // The code page takes part: the same bytes in two code pages are not equal.
  return length_ == other.length_ && std::memcmp(text_, other.text_, static_cast<size_t>(length_)) == 0 &&
         codePage_.equals(other.codePage_);
}

bool mystring::equalsIgnoreCase(const mystring& other) const {
  if (equals(other)) return true;
  if (isNull() || other.isNull()) return false;
  // Each side is decoded from its own code page, so strings in different code pages can match; the
  // comparison uses caseLocale.
  const std::unique_ptr<wchar_t[]> mine = toWide(), theirs = other.toWide();
  return mine && theirs && wcscasecmp_l(mine.get(), theirs.get(), caseLocale()) == 0;
}

// ---------------------------------------------------------------- formatting

bool mystring::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const bool ok = vformat(fmt, args);
  va_end(args);
  return ok;
}

bool mystring::vformat(const char* fmt, va_list args) {
  // A null or empty format is refused and leaves the string unchanged.
  if (!fmt || !*fmt) return false;
  char local[kFormatScratch];
  char* heap = nullptr;
  int length = 0;
  const char* output = formatAnywhere(local, sizeof local, heap, length, fmt, args);
  if (!output) return false;
  // Output on the stack is copied into the existing buffer when it fits; output on the heap is
  // adopted as it is. Tokens are not cleared here.
  if (!heap && reuse(output, static_cast<size_t>(length))) return true;
  char* text = heap ? heap : duplicateBytes(output, static_cast<size_t>(length));
  if (!text) return false;
  adopt(text, length);
  return true;
}

// ----------------------------------------------------------- bounded helpers

char* copyBounded(char* target, const char* source, unsigned size) {
  if (!target || size == 0) return target;
  // At most size - 1 bytes are copied and the rest of `size` is zero-filled: "abcdef" with size 4
  // gives "abc". memmove allows overlap.
  const size_t n = source ? strnlen(source, size - 1) : 0;
  if (n) std::memmove(target, source, n);
  std::memset(target + n, 0, size - n);
  return target;
}

char* appendPathComponent(char* path, const char* name, int size) {
  if (!path || !name || size <= 0) return nullptr;
  const size_t pathLength = std::strlen(path), nameLength = std::strlen(name);
  const size_t room = static_cast<size_t>(size) - 1;
  // An empty path takes the name as it is, when it fits.
  if (pathLength == 0) {
    if (nameLength > room) return nullptr;
    return copyBounded(path, name, static_cast<unsigned>(size));
  }
  // A slash is added only when the path does not already end in one: "/tmp" plus "a" with size 8
  // gives "/tmp/a".
  const size_t slash = path[pathLength - 1] == '/' ? 0 : 1;
  // No room leaves the path unchanged and returns null.
  if (pathLength + slash + nameLength > room) return nullptr;
  // memmove, because the name may lie inside `path`.
  std::memmove(path + pathLength + slash, name, nameLength);
  if (slash) path[pathLength] = '/';
  path[pathLength + slash + nameLength] = '\0';
  return path;
}

int formatBounded(char* target, int size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int length = vformatBounded(target, size, fmt, args);
  va_end(args);
  return length;
}

int vformatBounded(char* target, int size, const char* fmt, va_list args) {
  // A size of 0 or less writes nothing.
  const unsigned room = size > 0 ? static_cast<unsigned>(size) : 0;
  if (!fmt) {
    copyBounded(target, "", room);
    return -1;
  }
  // Formatted apart from the target first: the arguments may point into it.
  char local[kFormatScratch];
  char* heap = nullptr;
  int length = 0;
  const char* output = formatAnywhere(local, sizeof local, heap, length, fmt, args);
  // Output longer than the target is cut to size - 1 bytes; the full length, or -1 for a bad
  // format, is still returned.
  copyBounded(target, output ? output : "", room);
  std::free(heap);
  return length;
}
