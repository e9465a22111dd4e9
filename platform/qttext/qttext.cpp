/*
 * Carries texts and paths between the program's bytes and Qt strings. Texts go through the
 * Windows-1252 converter both ways. Paths go through QFile's file-name encoding and never touch
 * the code page. The search for characters Windows-1252 cannot hold feeds the message functions,
 * which build a field's refusal from it.
 */
#include "platform/qttext/qttext.h"

#include <QByteArray>
#include <QFile>

#include "foundation/windows1252.h"

namespace korvanta {

QString fromAnsi(const char* text) { return text ? fromAnsi(std::string_view(text)) : QString(); }

QString fromAnsi(std::string_view text) { return QString::fromStdU16String(windows1252::toUtf16(text)); }

std::string toAnsi(const QString& text) {
  // QString stores UTF-16 code units, so its buffer is viewed as char16_t with size() units, and a
  // character outside the BMP reaches the converter as two units.
  return windows1252::fromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

std::u32string charactersOutsideAnsi(const QString& text) {
  std::u32string outside;
  for (const char32_t c : text.toUcs4()) {
    // A literal '?' is skipped because fromUnicode also gives '?' for characters it cannot map,
    // and the test below could not tell the two apart; "São Paulo?" yields nothing.
    if (c == U'?') continue;
    const char byte = windows1252::fromUnicode(c);
    // A character is kept out of the list only when it maps to an assigned byte; U+0081 maps to
    // the unassigned byte 0x81 and is still collected.
    if (byte != '?' && !windows1252::isUnassigned(static_cast<unsigned char>(byte))) continue;
    // The search keeps the first-seen order and drops repeats, so "Anna Ωmega Ω" gives just "Ω".
    if (outside.find(c) == std::u32string::npos) outside += c;
  }
  return outside;
}

std::string characterNumbers(const std::u32string& characters) { return windows1252::characterNumbers(characters); }

std::string unstorableTextMessage(const QString& text, const char* fieldName) {
  return unstorableCharactersMessage(charactersOutsideAnsi(text), fieldName);
}

std::string unstorableCharactersMessage(const std::u32string& outside, std::string_view fieldName) {
  // An empty message means the text can be stored as typed.
  if (outside.empty()) return {};
  return std::string(fieldName) + ": " + windows1252::unstorableCharactersText(outside) + ".";
}

QString pathText(const char* bytes) { return bytes ? pathText(std::string_view(bytes)) : QString(); }

QString pathText(std::string_view bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace korvanta
