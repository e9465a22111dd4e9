// Text at the boundary between the system's Windows-1252 bytes and Qt's
// Unicode strings: names and values that go to a database, and the names that
// come back from it.
#pragma once

#include <QString>
#include <string>

// The Windows-1252 bytes of `text` (null: empty) as a Unicode string.
QString ansiToQString(const char* text);
QString ansiToQString(const std::string& text);
// The string in Windows-1252; characters without a byte there become '?'.
std::string qStringToAnsi(const QString& text);
