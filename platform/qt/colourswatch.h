// A colour swatch: a small framed field painted in its colour. A click or
// the Space key opens the colour chooser (platform/choosers.h); a colour the
// user chooses becomes the swatch's colour and is announced by colourChanged.
// setColour never announces, and colour() returns exactly the 32-bit value
// last given until the user chooses another one (only the low 24 bits are
// painted).
#pragma once

#include <QWidget>

#include "foundation/textstyle.h"

namespace korvanta {

class ColourSwatch final : public QWidget {
  Q_OBJECT
 public:
  explicit ColourSwatch(QWidget* parent = nullptr);

  ColorRef colour() const { return colour_; }
  void setColour(ColorRef colour);
  // Opens the chooser as a click does.
  void choose();

  QSize sizeHint() const override { return {40, 18}; }

 signals:
  void colourChanged(ColorRef colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ColorRef colour_ = 0;
};

}  // namespace korvanta
