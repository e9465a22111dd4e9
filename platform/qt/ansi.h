// The one conversion between the system's Windows-1252 texts and Qt's
// strings: every text a widget shows (string table, records, files) passes
// here, and every text a widget gives back returns through here.
#pragma once

#include <QString>

#include <string>

namespace korvanta {

// Windows-1252 bytes to a Qt string.
QString fromAnsi(const char* text);
inline QString fromAnsi(const std::string& text) { return fromAnsi(text.c_str()); }
// The text of a string-table number.
QString stringText(int id);
// A Qt string to Windows-1252 bytes; characters it cannot hold become '?'.
std::string toAnsi(const QString& text);

}  // namespace korvanta
