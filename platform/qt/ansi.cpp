#include "platform/qt/ansi.h"

#include "foundation/mystring.h"
#include "platform/strings.h"

namespace korvanta {

QString fromAnsi(const char* text) {
  if (!text || !*text) return {};
  mystring converted(text);
  mycodepage utf8;
  utf8.setUtf8();
  if (converted.convertCodePage(mycodepage(), utf8)) return QString::fromUtf8(converted.getText());
  return QString::fromLatin1(text);
}

QString stringText(int id) { return fromAnsi(stringTableText(id)); }

std::string toAnsi(const QString& text) {
  if (text.isEmpty()) return {};
  const QByteArray bytes = text.toUtf8();
  mystring converted(bytes.constData());
  mycodepage utf8;
  utf8.setUtf8();
  converted.setCodePage(utf8);
  if (converted.convertCodePage(utf8, mycodepage())) return converted.getText();
  // Character by character: what Windows-1252 cannot hold becomes '?'.
  std::string out;
  for (const QChar c : text) {
    const QByteArray one = QString(c).toUtf8();
    mystring single(one.constData());
    single.setCodePage(utf8);
    out += single.convertCodePage(utf8, mycodepage()) ? single.getText() : "?";
  }
  return out;
}

}  // namespace korvanta
