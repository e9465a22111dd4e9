#include "platform/qttext/qttext.h"

#include <QByteArray>
#include <QFile>

#include "foundation/windows1252.h"

namespace korvanta {

QString fromAnsi(const char* text) { return text ? fromAnsi(std::string_view(text)) : QString(); }

QString fromAnsi(std::string_view text) { return QString::fromStdU16String(windows1252::toUtf16(text)); }

std::string toAnsi(const QString& text) {
  return windows1252::fromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

QString pathText(const char* bytes) { return bytes ? pathText(std::string_view(bytes)) : QString(); }

QString pathText(std::string_view bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace korvanta
