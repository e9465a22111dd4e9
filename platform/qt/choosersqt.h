// The Qt choosers of colours and fonts (QColorDialog, QFontDialog), run
// through runModal, and the conversion of a chosen Qt font into the options
// record's form. `main` installs them with QtChoosers.
#pragma once

#include <QFont>

#include "platform/choosers.h"

namespace korvanta {

// The vertical resolution fonts are sized for: the desktop's, else the
// primary screen's, else 96.
int fontDpiY();

// The Qt font a font request starts with: the LogFont's face, weight and
// effects at its size in tenths of a point.
QFont requestFont(const LogFont& font, int tenths);

// The LogFont of a chosen Qt font: height = -mulDiv(tenths, dpiY, 720), face,
// weight, italic, underline, strike-out and pitch from the font; the fields
// Qt has no notion of (width, escapement, orientation, character set,
// precisions, quality) kept from `keep`. `tenths` receives the size.
choosers::FontChoice chosenFont(const QFont& font, const LogFont& keep, int dpiY);

class QtColourChooser final : public choosers::ColourChooser {
 public:
  std::optional<ColorRef> choose(WindowHandle owner, ColorRef initial) override;
};

class QtFontChooser final : public choosers::FontChooser {
 public:
  std::optional<choosers::FontChoice> choose(const choosers::FontRequest& request) override;
};

// Installs both for its lifetime.
class QtChoosers {
 public:
  QtChoosers() : scope_(&colours_, &fonts_) {}

 private:
  QtColourChooser colours_;
  QtFontChooser fonts_;
  choosers::ScopedChoosers scope_;
};

}  // namespace korvanta
