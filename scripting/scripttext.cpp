#include "scripting/scripttext.h"

#include <QString>

#include "foundation/outsidetext.h"
#include "foundation/windows1252.h"
#include "platform/qttext/qttext.h"
#include "scripting/tclbinding.h"

namespace {

// The characters of a Tcl object, as a Qt string (Tcl holds UTF-16 units).
QString charactersOf(Tcl_Obj* word) {
  int length = 0;
  const Tcl_UniChar* units = word ? tcl::Tcl_GetUnicodeFromObj(word, &length) : nullptr;
  if (!units || length <= 0) return QString();
  static_assert(sizeof(Tcl_UniChar) == sizeof(char16_t), "Tcl built with 16-bit characters");
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(units), length);
}

// Characters as the program's text, with those it cannot hold: those
// Windows-1252 lacks, and U+0000, which would end the text there.
ScriptText programText(const QString& characters) {
  ScriptText text{korvanta::toAnsi(characters), korvanta::charactersOutsideAnsi(characters)};
  if (characters.contains(QChar(u'\0'))) text.outside.insert(text.outside.begin(), U'\0');
  return text;
}

}  // namespace

ScriptText scriptText(Tcl_Obj* word) { return programText(charactersOf(word)); }

ScriptText scriptTextOfTclForm(std::string_view tclText) {
  // Read back by Tcl itself: its form is not plain UTF-8 (a character beyond
  // U+FFFF that Tcl built is two halves of three bytes each).
  Tcl_Obj* word = tcl::Tcl_NewStringObj(tclText.data(), static_cast<int>(tclText.size()));
  takeTclObject(word);
  ScriptText text = scriptText(word);
  releaseTclObject(word);
  return text;
}

std::string scriptTextRefusal(const ScriptText& text, const char* name) {
  return korvanta::unstorableCharactersMessage(text.outside, name);
}

std::string tclFormOf(std::string_view bytes) { return windows1252::toUtf8(bytes); }

Tcl_Obj* newScriptText(std::string_view bytes) {
  const std::string text = tclFormOf(bytes);
  return tcl::Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
}

std::string programTextOf(std::string_view tclText) {
  return outsidetext::toWindows1252(tclText, {}, outsidetext::Encoding::utf8);
}
