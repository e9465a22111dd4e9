// Rich text between the RTF model (display/listings/rtfdocument.h) and Qt's
// QTextDocument: what a text window shows, and what it saves.
//
// Tab stops are stored in twips, worked out by the listings from the width
// of "W" at the screen's resolution; they go back to pixels at that same
// resolution (dpi), so the columns line up with the font Qt draws. Font
// sizes are in points, which Qt draws at the screen's resolution too.
#pragma once

#include <string>
#include <string_view>

#include "display/listings/rtfdocument.h"

class QTextDocument;

namespace display {

// Replaces the document's content by the model's paragraphs.
void buildTextDocument(const rtf::Document& model, QTextDocument& document, int dpi);
// The model of a document: its paragraphs, runs, fonts, colours and tab stops.
rtf::Document modelOfTextDocument(const QTextDocument& document, int dpi);

// The two together with the reader and the writer. loadRtf leaves the
// document unchanged, with the reason, when the text cannot be read.
bool loadRtf(std::string_view bytes, QTextDocument& document, int dpi, std::string* error = nullptr);
std::string saveRtf(const QTextDocument& document, int dpi);

}  // namespace display
