// Texts and paths at the boundary between the program's bytes and Qt's
// strings (QtCore only, so that the documents and the windows share it).
//
// Two kinds of bytes cross here and never mix:
// - texts in the ANSI code page (names, places, comments, messages, the
//   string table) go through the program's one Windows-1252 converter;
// - paths are the file system's bytes and cross with QFile::encodeName and
//   QFile::decodeName, whatever characters they hold.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace korvanta {

// Windows-1252 bytes as a Qt string (null pointer: empty).
QString fromAnsi(const char* text);
QString fromAnsi(std::string_view text);
inline QString fromAnsi(const std::string& text) { return fromAnsi(std::string_view(text)); }
// A Qt string as Windows-1252 bytes; characters it cannot hold become '?'.
std::string toAnsi(const QString& text);
// The characters of a Qt string that Windows-1252 cannot hold, each once, in
// the order they first come: empty when toAnsi keeps the whole text and it
// holds none of the five control characters of Windows-1252's unassigned
// bytes (U+0081, U+008D, U+008F, U+0090, U+009D), which are no letters.
std::u32string charactersOutsideAnsi(const QString& text);
// Such characters named for a Windows-1252 message: "U+03A3 U+03C9".
std::string characterNumbers(const std::u32string& characters);
// The refusal of a field whose text holds characters Windows-1252 cannot
// hold, the program's texts being Windows-1252: the field's name and those
// characters. Empty when the text can be kept as typed.
std::string unstorableTextMessage(const QString& text, const char* fieldName);
// The same for characters already found (by charactersOutsideAnsi, or by a
// reader of a file or a script's word); empty when there are none.
std::string unstorableCharactersMessage(const std::u32string& outside, std::string_view fieldName);

// A path's bytes as a Qt string for a widget, a dialog, QFile or QProcess (null pointer: empty).
QString pathText(const char* bytes);
QString pathText(std::string_view bytes);
inline QString pathText(const std::string& bytes) { return pathText(std::string_view(bytes)); }
// A path from Qt as the file system's bytes.
std::string pathBytes(const QString& path);

}  // namespace korvanta
