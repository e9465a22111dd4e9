// The text value class of every deliverable, its code pages, and the bounded
// helpers that fill fixed-size character arrays.
//
// A mystring holds bytes on the heap with their length (-1 for the null
// string, which is not the empty string), the code page in which the bytes
// are read, a private tokenized copy, and the number of decimals used when a
// real is appended. Nothing here throws or shows anything: failures are false,
// -1, a null result or the invalid values of mymath.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

// Code page numbers. ANSI text is Windows-1252; 0 names "the ANSI code page".
constexpr int32_t MYCODEPAGE_ANSI_DEFAULT = 0;
constexpr int32_t MYCODEPAGE_WINDOWS1252 = 1252;
constexpr int32_t MYCODEPAGE_UTF8 = 65001;

// Size of a stored path field, its terminating zero included: a path or file
// name is at most MYMAXPATH - 1 bytes long.
constexpr int MYMAXPATH = 260;

class mycodepage {
 public:
  mycodepage() { setAnsi(); }

  void setAnsi();         // Windows-1252, the code page of every new string
  void setAnsiDefault();  // 0, the ANSI code page by its generic number
  void setUtf8();         // UTF-8, the texts exchanged with the Tcl interpreter

  int32_t getCodePage() const { return codePage_; }
  // Flags of the wide-text conversions (1: precomposed characters). The
  // conversions here always yield precomposed characters.
  int32_t getWideToMultiByteFlags() const { return wideToMultiByteFlags_; }
  int32_t getMultiByteToWideFlags() const { return multiByteToWideFlags_; }

  // Compare the code page numbers only.
  bool equals(const mycodepage& other) const { return codePage_ == other.codePage_; }
  bool differs(const mycodepage& other) const { return !equals(other); }

 private:
  int32_t codePage_ = MYCODEPAGE_WINDOWS1252;
  int32_t wideToMultiByteFlags_ = 0;
  int32_t multiByteToWideFlags_ = 1;
};

class mystring {
 public:
  mystring() = default;
  mystring(const char* text);  // NOLINT: implicit from a plain text, as the callers write it
  mystring(const mystring& other);
  mystring(mystring&& other) noexcept;
  mystring& operator=(const mystring& other);
  mystring& operator=(mystring&& other) noexcept;
  ~mystring();

  // --- construction, assignment, access ---
  void clear();  // null string, no tokens
  // Copies text, decimals and code page (never the tokens). False when memory fails.
  bool assign(const mystring& other);
  // Null pointer: the null string. Else a copy of the text (which may be this
  // string's own); code page and decimals unchanged.
  bool assign(const char* text);
  const char* getText() const { return text_; }
  // The text, or "" for the null string.
  const char* getTextOrEmpty() const { return text_ ? text_ : ""; }
  int32_t getLength() const { return length_; }
  // Pointer to the byte at an offset inside the text (not range-checked).
  char* at(int offset) { return text_ + offset; }
  const char* at(int offset) const { return text_ + offset; }
  const mycodepage& getCodePage() const { return codePage_; }
  void setCodePage(const mycodepage& codePage) { codePage_ = codePage; }  // bytes unchanged
  int32_t getDecimals() const { return decimals_; }

  bool isNull() const { return text_ == nullptr; }
  bool isEmpty() const { return text_ != nullptr && length_ == 0; }
  bool isNullOrEmpty() const { return length_ <= 0; }
  bool isBlank() const;  // has a text made only of spaces
  bool isNullOrBlank() const { return isNullOrEmpty() || isBlank(); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // --- numbers (always with the "C" conventions) ---
  // x with `decimals` decimals; "ERROR" for MYLONGDOUBLERROR or NaN, "NA" for its
  // negative; a text writing zero without decimals becomes "0".
  bool setDecimal(long double x, int decimals);
  bool appendDecimal(long double x);  // with this string's decimals
  bool setInt(int value);
  bool setLong(long value);
  bool appendInt(int value);
  // The text as a real: "ERROR" / "NA" give the invalid values and false; a
  // text that is not isDecimal gives MYLONGDOUBLERROR and false.
  bool getDecimal(long double& out) const;
  bool isDecimal() const;  // [+-]digits[.digits], not starting or ending with '.'
  bool isInteger() const;  // [+-]digits
  bool getIntegerValue(long double& out) const;
  // Values from -2147483647 to 2147483646; out = MYINTERROR on failure.
  bool getInt(int& out) const;
  bool isZero() const;  // "0", "000", " -0 ", "+0" (not "0.0")

  // --- editing: false leaves the text unchanged ---
  // Appends another string, converting its bytes when its code page differs.
  // A null string becomes a copy of other (decimals and code page too).
  bool append(const mystring& other);
  bool append(const char* text);  // taken as being in this string's code page
  // Appends n bytes as they are, zero bytes included (a null string becomes them).
  bool appendBytes(const char* bytes, int32_t n);
  bool prepend(const char* text);
  bool padRight(char fill, int n);  // a null string is padded as an empty one
  bool truncate(int n, const char* suffix);
  bool removeAll(const char* pattern);
  bool removeAll(const mystring& pattern);
  bool collapseRepeats(const char* pattern);
  bool replaceAll(const char* from, const char* to);
  bool trimLeft(const char* pattern);
  bool trimRight(const char* pattern);
  bool trim(const char* pattern);
  bool changeCase(bool upper);  // letters whose other case has no byte in the code page stay
  bool toUpper() { return changeCase(true); }
  static bool toUpperWide(wchar_t* buffer);
  static bool toLowerWide(wchar_t* buffer);
  bool unescapeControls();  // "\f" "\n" "\r" "\t" "\v" written as two characters

  // --- search and extraction ---
  int32_t find(const char* pattern) const;  // byte offset, -1 when absent
  bool contains(const mystring& other) const { return find(other.text_) != -1; }
  bool keepAfterLast(const char* marker);
  bool keepAfterLastOf(const char* marker) { return keepAfterLast(marker); }
  bool keepBeforeLast(const char* marker);
  // Copies into buffer the bytes between the (n+1)-th `start` and the next `end`.
  // Bytes that do not fit: the buffer holds "result buffer too small" (cut) and false.
  bool extractBetween(const char* start, const char* end, char* buffer, int size, int n) const;

  // --- file names and paths (Linux rules) ---
  // Appends separator unless the text already ends with it, then name.
  bool appendWithSeparator(const char* name, const char* separator);
  bool appendWithSeparator(const mystring& name, const mystring& separator);
  // False for NUL, '/' and the line-breaking control bytes 9 to 13.
  static bool isValidFileNameChar(char c);
  // 1 to 255 (NAME_MAX) valid bytes, not "." nor "..".
  bool isValidFileName() const;
  // An absolute path of 1 to MYMAXPATH - 1 bytes: "/", then valid names (or
  // "." / "..") separated by single '/', no '/' at the end ("/" alone is valid).
  bool isValidPath() const;

  // --- tokens ---
  // Cuts a private copy at every separator; returns the number of tokens
  // (separators + 1, empty tokens included), -1 on error.
  int32_t tokenize(const char* separator);
  // Looks for each separator once, in order, each after the previous cut;
  // returns the separators found + 1, -1 on error.
  int32_t tokenizeSequence(std::initializer_list<const char*> separators);
  mystring getToken(int i) const;  // null string when there is no token i
  void clearTokens();

  // --- code pages and wide text ---
  // Both return the number of characters (bytes) written, terminator included,
  // or needed when target is null; 0 when the text cannot be converted or the
  // capacity is too small.
  static int multiByteToWide(const mycodepage& codePage, const char* source, wchar_t* target,
                             int capacity);
  static int wideToMultiByte(const mycodepage& codePage, const wchar_t* source, char* target,
                             int capacity);
  std::unique_ptr<wchar_t[]> toWide() const;  // null for the null string or a failed conversion
  bool setWide(const wchar_t* wide);          // converted to this string's code page
  // Converts the bytes from one code page to another; the attribute is unchanged.
  bool convertCodePage(const mycodepage& from, const mycodepage& to);
  bool convertToAnsi();  // from this string's code page to the ANSI code page

  // --- comparison ---
  bool equals(const mystring& other) const;  // bytes and code page number
  bool differs(const mystring& other) const { return !equals(other); }
  bool equalsIgnoreCase(const mystring& other) const;

  // --- formatting ---
  // The text becomes the whole printf-style output, numbers written with the
  // "C" conventions; false (unchanged) for a null or empty format.
  bool format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  bool vformat(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));

 private:
  bool reserve(int32_t length);  // room for length bytes and the terminator
  bool insertBytes(int32_t offset, const char* bytes, int32_t n);
  void eraseBytes(int32_t offset, int32_t n);
  void adopt(char* text, int32_t length);  // takes a malloc'd, terminated text
  // Copies n bytes into the buffer already owned when it has room (false,
  // and nothing done, when there is none): no allocation for a string reused.
  bool reuse(const char* bytes, size_t n);
  bool adoptConverted(char* text, size_t length);  // the same; false (and freed) when null or too long
  bool prepareTokens();

  int32_t decimals_ = 9;
  char* text_ = nullptr;
  int32_t length_ = -1;
  int32_t capacity_ = 0;  // bytes allocated for text_, terminator included
  char* tokenCopy_ = nullptr;
  int32_t tokenCount_ = 0;
  int32_t* tokenOffsets_ = nullptr;
  mycodepage codePage_;
};

// --- bounded helpers on character buffers ---

// Copies at most size - 1 bytes of source (null: empty) and terminates the
// target, zero-filling it to size - 1 as strncpy does; size 1 gives an empty
// target, size 0 writes nothing. Returns target.
char* copyBounded(char* target, const char* source, unsigned size);
// Appends '/' (unless path already ends with it) and name; an empty path
// becomes name. Returns path, or null (path unchanged) when either is null or
// the result would not fit in size - 1 bytes.
char* appendPathComponent(char* path, const char* name, int size);
// printf-style output, numbers written with the "C" conventions (decimal
// point '.'), cut to size - 1 bytes (see copyBounded); the arguments
// may point into the target. Returns the length of the whole output (so a
// result of size or more means it was cut), -1 for a null format.
int formatBounded(char* target, int size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int vformatBounded(char* target, int size, const char* fmt, va_list args)
    __attribute__((format(printf, 3, 0)));
