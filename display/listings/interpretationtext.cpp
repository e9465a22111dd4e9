// A plain text (an interpretation script's output or errors) turned into a
// document of one format, in its own buffer.
#include <string>
#include <utility>
#include <vector>

#include "display/listings/listingwriter.h"
#include "display/listings/listings.h"

namespace {

// The replacements of each format, in the order they run.
std::vector<std::pair<const char*, const char*>> replacementsOf(TextFormat format) {
  switch (format) {
    case TextFormat::rtfTabs:
    case TextFormat::rtfTable:
      return {{"\\", "\\\\"}, {"{", "\\{"}, {"}", "\\}"}, {"\r\n", "\\par "}, {"\n", "\\par "}};
    case TextFormat::html: return {{"\r\n", "<p>"}, {"\n", "<p>"}};
    case TextFormat::textCrLf: return {{"\n", "\r\n"}, {"\r\r", "\r"}};
    case TextFormat::textLf: return {{"\r\n", "\n"}};
    default: return {};
  }
}

}  // namespace

bool formatInterpretationText(std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                              const std::unique_ptr<Options>* optionsHolder, TextFormat format,
                              const SystemTextStyle* system) {
  using namespace listing;
  if (!textHolder || !*textHolder) return false;
  TMemFTxt& text = **textHolder;

  // An empty text cannot be converted; its document is still written.
  bool converted = text.GetLength() > 0;
  for (const auto& [from, to] : replacementsOf(format))
    if (!text.ReplaceAll(from, to, 0)) converted = false;

  const Style style = styleOrSystem(optionsHolder, system, measure);
  char piece[1024];
  std::string prologue;
  emitDocumentStart(piece, sizeof piece, format);
  prologue += piece;
  emitFontTable(piece, sizeof piece, style.fonts, 3, format);
  prologue += piece;
  emitColorTable(piece, sizeof piece, style.colours, 3, format);
  prologue += piece;
  emitFontStart(piece, sizeof piece, format, style.fonts[kNormal], kNormal, style.colours[kNormal], kNormal,
                measure);
  prologue += piece;
  bool written = prologue.empty() || text.Insert(0, prologue.c_str());

  text.Seek(0, 2);
  emitFontEnd(piece, sizeof piece, format, style.fonts[kNormal]);
  if (text.Append(piece) != 0) written = false;
  emitDocumentEnd(piece, sizeof piece, format);
  if (text.Append(piece) != 0) written = false;

  if (!converted || !written) {
    reportWriteFailure(false);
    return false;
  }
  return true;
}
