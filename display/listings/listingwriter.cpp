/*
 * Builds listing styles and output buffers, and implements Writer, which appends one document to a
 * TMemFTxt. Each markup piece is made by an emitter into the work buffer and then appended by
 * piece(). Text goes through put(), which escapes it straight into the buffer. A failed append
 * clears ok_ and nothing sets it back, so callers write the whole document and check ok() once at
 * the end. kNormal, kTitle and kEclipse index the same three slots of Style.fonts and
 * Style.colours, and callers pair fontStart and fontEnd with the same number.
 */
#include "display/listings/listingwriter.h"

#include <cstdarg>
#include <new>
#include <vector>

#include "foundation/mystring.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace listing {

Style styleOf(const Options& options) {
  Style style;
  style.fonts[kNormal] = options.globalFont;
  style.fonts[kTitle] = options.titleFont;
  style.fonts[kEclipse] = options.eclipseFont;
  style.colours[kNormal] = Rgb::fromColorRef(options.normalTextColour);
  style.colours[kTitle] = Rgb::fromColorRef(options.titleTextColour);
  style.colours[kEclipse] = Rgb::fromColorRef(options.eclipseTextColour);
  return style;
}

Style styleOrSystem(const std::unique_ptr<Options>* optionsHolder, const SystemTextStyle* system,
                    const TextMeasure& measure) {
  // A non-empty holder wins; otherwise all three slots get the same fixed font and window text
  // colour.
  if (optionsHolder && *optionsHolder) return styleOf(**optionsHolder);
  SystemTextStyle chosen = system ? *system : headlessSystemTextStyle();
  // Twelve points scaled to device pixels and stored negative, e.g. at 96 dpi: 12*96/72 = 16, so
  // the height becomes -16.
  chosen.fixedFont.height = -mulDiv(12, measure.dpiY(), 72);
  Style style;
  for (int i = 0; i < 3; ++i) {
    style.fonts[i] = chosen.fixedFont;
    style.colours[i] = chosen.windowText;
  }
  return style;
}

TMemFTxt* prepareBuffer(std::unique_ptr<TMemFTxt>* holder, int initialSize, int growthStep) {
  if (!holder) return nullptr;
  // An existing buffer is reused and only emptied, so its capacity from earlier listings is kept.
  if (*holder) {
    (*holder)->Clear();
    return holder->get();
  }
  std::unique_ptr<TMemFTxt> made(new (std::nothrow) TMemFTxt(initialSize, growthStep));
  // A nothrow allocation can give null, and a smaller capacity than asked for means the internal
  // storage could not be had; either way the holder stays empty.
  if (!made || made->GetCapacity() < initialSize) return nullptr;
  *holder = std::move(made);
  return holder->get();
}

void reportWriteFailure(bool asCaption) {
  const std::string message = text(3287);
  if (asCaption)
    msgbox::show(nullptr, "", message, msgbox::Icon::error);
  else
    msgbox::show(nullptr, message, "", msgbox::Icon::error);
}

std::string text(int id) {
  const char* t = stringTableText(id);
  return t ? t : "";
}

std::string format(const char* fmt, ...) {
  char small[256];
  va_list args;
  va_start(args, fmt);
  // The first pass formats into the stack buffer; n is the full length needed, so a result of 300
  // characters is 300 >= 256 and is formatted a second time into a 301-byte vector.
  const int n = vformatBounded(small, sizeof small, fmt, args);
  va_end(args);
  if (n < 0) return {};
  if (n < static_cast<int>(sizeof small)) return small;
  std::vector<char> large(static_cast<size_t>(n) + 1);
  // The argument list is started again because the first pass used it up.
  va_start(args, fmt);
  vformatBounded(large.data(), n + 1, fmt, args);
  va_end(args);
  return large.data();
}

Writer::Writer(TMemFTxt& out, TextFormat format, const TextMeasure& measure, const Style& style)
    : out_(out), format_(format), measure_(measure), style_(style) {
  work_[0] = '\0';
}

void Writer::piece() {
  // A non-zero answer from Append means the buffer could not grow.
  if (out_.Append(work_) != 0) ok_ = false;
}

void Writer::documentStart() {
  emitDocumentStart(work_, sizeof work_, format_);
  piece();
  emitFontTable(work_, sizeof work_, style_.fonts, 3, format_);
  piece();
  emitColorTable(work_, sizeof work_, style_.colours, 3, format_);
  piece();
}

void Writer::documentEnd() {
  emitDocumentEnd(work_, sizeof work_, format_);
  piece();
}

void Writer::fontStart(int number) {
  emitFontStart(work_, sizeof work_, format_, style_.fonts[number], number, style_.colours[number],
                number, measure_);
  piece();
}

void Writer::fontEnd(int number) {
  emitFontEnd(work_, sizeof work_, format_, style_.fonts[number]);
  piece();
}

void Writer::lineBreak(int count) {
  for (int i = 0; i < count; ++i) {
    emitLineBreak(work_, sizeof work_, format_);
    piece();
  }
}

void Writer::boldStart() {
  emitBoldStart(work_, sizeof work_, format_);
  piece();
}

void Writer::boldEnd() {
  emitBoldEnd(work_, sizeof work_, format_);
  piece();
}

void Writer::titleBlock(std::string_view title) {
  fontStart(kTitle);
  put(title);
  fontEnd(kTitle);
  // The normal font run is left open, so the caller has to close it.
  fontStart(kNormal);
}

void Writer::tableStart(std::initializer_list<int> widths) {
  tableStart(static_cast<int>(widths.size()), widths.begin());
}

void Writer::tableStart(int count, const int* widths) {
  emitTableStart(work_, sizeof work_, format_, count, widths, style_.fonts[kNormal], measure_);
  piece();
}

void Writer::tableEnd() {
  emitTableEnd(work_, sizeof work_, format_);
  piece();
}

void Writer::rowStart() {
  emitRowStart(work_, sizeof work_, format_);
  piece();
}

void Writer::rowEnd() {
  emitRowEnd(work_, sizeof work_, format_);
  piece();
}

void Writer::cell(std::string_view content, int pad, bool boldText) {
  emitCellStart(work_, sizeof work_, format_);
  piece();
  if (boldText) boldStart();
  // Padding applies only in the plain formats and only to shorter texts, e.g. "Sun" with pad 12
  // becomes "Sun" plus 9 blanks; longer texts are never cut.
  if (isPlain() && static_cast<int>(content.size()) < pad) {
    std::string padded(content);
    padded.resize(static_cast<size_t>(pad), ' ');
    put(padded);
  } else {
    put(content);
  }
  if (boldText) boldEnd();
  emitCellEnd(work_, sizeof work_, format_);
  piece();
}

void Writer::put(std::string_view content) {
  if (content.empty()) return;
  // The copy supplies the terminating zero that appendEscapedText's C string needs.
  const std::string terminated(content);
  if (appendEscapedText(out_, format_, terminated.c_str()) != 0) ok_ = false;
}

void Writer::bold(std::string_view content) {
  boldStart();
  put(content);
  boldEnd();
}

}  // namespace listing

SystemTextStyle headlessSystemTextStyle() {
  SystemTextStyle style;
  style.fixedFont.weight = 400;
  style.fixedFont.pitchAndFamily = 0x31;
  style.fixedFont.setFaceName("DejaVu Sans Mono");
  style.windowText = Rgb{0, 0, 0};
  return style;
}
