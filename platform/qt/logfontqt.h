// Fonts of the options record (LogFont, the 60-byte LOGFONT form) as Qt
// fonts and back, and the Qt measure of text that the listings use to lay out
// their columns.
//
// A LogFont height is in device units (pixels): negative gives the character
// height, positive the cell height; either becomes a Qt pixel size of its
// absolute value, and 0 (the device's default) 8 points. Weights share the
// 100..900 scale (0 is normal). The family bits of pitchAndFamily give Qt's
// style hint, so that fontconfig finds a like face when the named one is
// missing. Face names are Windows-1252 in the record, converted at this edge.
#pragma once

#include <QFont>

#include "foundation/textstyle.h"

class QPaintDevice;

namespace korvanta {

QFont logFontToQFont(const LogFont& font);
// The LogFont of a Qt font; a size in points becomes pixels at dpiY.
LogFont qFontToLogFont(const QFont& font, int dpiY);

// What a listing needs of a device, measured by Qt: the device's logical
// resolution and the advance of "W" in the font. Without a device: the
// primary screen (96 dots per inch when there is none).
class QtTextMeasure final : public TextMeasure {
 public:
  explicit QtTextMeasure(const QPaintDevice* device = nullptr);
  int dpiX() const override { return dpiX_; }
  int dpiY() const override { return dpiY_; }
  bool widthOfW(const LogFont& font, int& width) const override;

 private:
  const QPaintDevice* device_;
  int dpiX_ = 96;
  int dpiY_ = 96;
};

}  // namespace korvanta
