/*
 * Converts text both ways between the default code page and Qt's Unicode strings through mystring,
 * with a fallback when conversion fails.
 */
#include "documents/exchangetext.h"

#include "foundation/mystring.h"

QString ansiToQString(const char* text) {
  if (text == nullptr || *text == '\0') return QString();
  mystring s(text);
  mycodepage ansi;
  mycodepage utf8;
  utf8.setUtf8();
  // If conversion fails, each byte is read as Latin-1 instead.
  if (!s.convertCodePage(ansi, utf8)) return QString::fromLatin1(text);
  return QString::fromUtf8(s.getText());
}

QString ansiToQString(const std::string& text) { return ansiToQString(text.c_str()); }

std::string qStringToAnsi(const QString& text) {
  if (text.isEmpty()) return {};
  const QByteArray utf8 = text.toUtf8();
  mystring s(utf8.constData());
  mycodepage ansi;
  mycodepage utf8page;
  utf8page.setUtf8();
  s.setCodePage(utf8page);
  if (!s.convertCodePage(utf8page, ansi)) {
    std::string out;
    // Keeps ASCII as it is; every other character becomes '?'.
    for (QChar c : text) out += c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?';
    return out;
  }
  return s.getText() ? std::string(s.getText()) : std::string();
}
