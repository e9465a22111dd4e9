// The string-table texts for the windows, and the program's one conversion
// between its Windows-1252 texts (or its paths) and Qt's strings.
#pragma once

#include <QString>

#include "platform/qttext/qttext.h"

namespace korvanta {

// The text of a string-table number.
QString stringText(int id);

}  // namespace korvanta
