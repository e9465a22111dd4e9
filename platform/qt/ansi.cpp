/*
 * Turns a string-table number's Windows-1252 text into a Qt string.
 */
#include "platform/qt/ansi.h"

#include "platform/strings.h"

namespace korvanta {

QString stringText(int id) { return fromAnsi(stringTableText(id)); }

}  // namespace korvanta
