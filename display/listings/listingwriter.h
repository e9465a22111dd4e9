// The writer shared by the listings: the building blocks (font runs, title
// block, tables, rows, cells, bold text, line breaks) appended to one text
// buffer in one format. Markup comes only from the text emitters, each piece
// made in a work buffer; every other text is escaped for the format on its
// way into the buffer (never through the work buffer). In the plain-text
// formats a cell text can be padded on the right with blanks.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "data/options.h"
#include "display/listings/listings.h"
#include "foundation/memftxt.h"
#include "foundation/textemit.h"
#include "foundation/textstyle.h"

namespace listing {

// Font and colour numbers of the emitters.
constexpr int kNormal = 0;
constexpr int kTitle = 1;
constexpr int kEclipse = 2;

// The three fonts and colours a listing writes with.
struct Style {
  LogFont fonts[3];
  Rgb colours[3];
};

// From the options record.
Style styleOf(const Options& options);
// From the options holder's record when there is one, else the system style
// (the headless one when null) with its font at 12 points on the device.
Style styleOrSystem(const std::unique_ptr<Options>* optionsHolder, const SystemTextStyle* system,
                    const TextMeasure& measure);

// Empties the holder's buffer, or makes one of that size and growth step;
// null when there is no holder or the buffer cannot be made (the holder is
// then left empty).
TMemFTxt* prepareBuffer(std::unique_ptr<TMemFTxt>* holder, int initialSize, int growthStep);

// The box shown when a buffer could not grow: the text of string 3287 with
// the application's caption (asCaption false) or as the caption of an empty
// text (asCaption true); error icon, no owner.
void reportWriteFailure(bool asCaption);

// The text of a numbered string ("" when the table has none).
std::string text(int id);
// A fixed-size text field up to its first zero byte.
template <size_t N>
std::string field(const char (&chars)[N]) {
  size_t n = 0;
  while (n < N && chars[n] != '\0') ++n;
  return std::string(chars, n);
}
// printf with the "C" conventions, into a string of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

class Writer {
 public:
  Writer(TMemFTxt& out, TextFormat format, const TextMeasure& measure, const Style& style);

  TextFormat textFormat() const { return format_; }
  bool isPlain() const { return format_ == TextFormat::textCrLf || format_ == TextFormat::textLf; }
  // False once an append could not grow the buffer.
  bool ok() const { return ok_; }

  // Document start, then the font and colour tables of the three fonts and colours.
  void documentStart();
  void documentEnd();
  void fontStart(int number);
  void fontEnd(int number);
  // Reopen and Close: the normal font run.
  void reopen() { fontStart(kNormal); }
  void close() { fontEnd(kNormal); }
  void lineBreak(int count = 1);
  void boldStart();
  void boldEnd();
  // The title font run holding the text, then the normal font run opened.
  void titleBlock(std::string_view title);

  void tableStart(std::initializer_list<int> widths);
  void tableStart(int count, const int* widths);
  void tableEnd();
  void rowStart();
  void rowEnd();
  // A cell holding the text, padded to `pad` characters in the plain formats.
  void cell(std::string_view content, int pad = 0, bool bold = false);
  void boldCell(std::string_view content, int pad = 0) { cell(content, pad, true); }

  // Text escaped for the format.
  void put(std::string_view content);
  void bold(std::string_view content);

 private:
  // Appends an emitter's piece from the work buffer.
  void piece();

  TMemFTxt& out_;
  TextFormat format_;
  const TextMeasure& measure_;
  Style style_;
  bool ok_ = true;
  // Large enough for the longest piece of any emitter (a 21-column table
  // with wide fonts, an HTML font run whose face needs escaping).
  char work_[1024];
};

}  // namespace listing
