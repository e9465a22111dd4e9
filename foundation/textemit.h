// Text emitters: the markup of every structural step of a report, in the
// chosen format, so that the listings are written once for all formats.
//
// Each emitter empties the caller's buffer, then writes the step's text into
// it, cut to size - 1 bytes and always terminated. The result is true for the
// five formats and false, with an empty buffer, for any other value.
//
// Texts that come from users and files go through appendEscapedText, which
// escapes them for the format; the emitters escape the face names they write.
#pragma once

#include <cstdint>

#include "foundation/memftxt.h"
#include "foundation/textstyle.h"

enum class TextFormat : int32_t {
  rtfTabs = 0,    // RTF, table columns laid out with tab stops
  rtfTable = 1,   // RTF, tables as real rows and cells
  html = 2,
  textCrLf = 3,   // plain text, lines ended by CR LF
  textLf = 4,     // plain text, lines ended by LF
};

bool emitDocumentStart(char* buffer, int size, TextFormat format);
bool emitDocumentEnd(char* buffer, int size, TextFormat format);
bool emitLineBreak(char* buffer, int size, TextFormat format);
bool emitBoldStart(char* buffer, int size, TextFormat format);
bool emitBoldEnd(char* buffer, int size, TextFormat format);

// RTF tab stops (format 0) or cell boundaries (format 1) from the column widths
// in characters; a character is as wide as "W" in the font on the device, or
// the font's height when that cannot be measured.
bool emitTableStart(char* buffer, int size, TextFormat format, int columnCount,
                    const int* columnWidths, const LogFont& font, const TextMeasure& measure);
bool emitTableEnd(char* buffer, int size, TextFormat format);
bool emitRowStart(char* buffer, int size, TextFormat format);
bool emitRowEnd(char* buffer, int size, TextFormat format);
bool emitCellStart(char* buffer, int size, TextFormat format);
bool emitCellEnd(char* buffer, int size, TextFormat format);

bool emitColorTable(char* buffer, int size, const Rgb* colours, int n, TextFormat format);
bool emitFontTable(char* buffer, int size, const LogFont* fonts, int n, TextFormat format);
// Font sizes follow the device's vertical resolution; a measure without a
// positive resolution counts as 96 dots per inch.
bool emitFontStart(char* buffer, int size, TextFormat format, const LogFont& font, int fontNumber,
                   const Rgb& colour, int colourNumber, const TextMeasure& measure);
bool emitFontEnd(char* buffer, int size, TextFormat format, const LogFont& font);

// The RTF family word of a pitch-and-family byte ("froman", "fswiss",
// "fmodern", "fscript", "fdecor", else "fnil"), cut to the buffer.
void rtfFontFamily(char* buffer, int size, int pitchAndFamily);

// Appends text escaped for the format: HTML gets &amp; &lt; &gt; &quot;, RTF a
// backslash before \ { and } and \'hh for every byte above 0x7F (the
// documents declare code page 1252: HTML in its head, RTF by \ansicpg1252);
// plain text is unchanged. 0 for success, 1 for failure.
int appendEscapedText(TMemFTxt& out, TextFormat format, const char* text);

// Replace the colour or font table of a finished RTF text in place. False,
// with the text unchanged, when the text has no such table (or its braces do
// not balance) or the edit fails.
bool replaceRtfColorTable(const Rgb* colours, int n, TMemFTxt* text);
bool replaceRtfFontTable(const LogFont* fonts, int n, TMemFTxt* text);
