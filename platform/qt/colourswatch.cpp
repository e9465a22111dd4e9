/*
 * Paints a framed swatch in its ColorRef and opens the shared colour chooser on a left click
 * released inside it, or on Space. Only a colour the user accepts replaces the stored value and
 * emits colourChanged.
 */
#include "platform/qt/colourswatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "platform/choosers.h"
#include "platform/qt/modal.h"

namespace korvanta {

ColourSwatch::ColourSwatch(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(28, 14);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ColourSwatch::setColour(ColorRef colour) {
  colour_ = colour;
  update();
}

void ColourSwatch::choose() {
  // A cancelled chooser returns no value, leaving the colour and the signal untouched.
  const std::optional<ColorRef> chosen = choosers::chooseColour(korvanta::windowHandle(this), colour_);
  if (!chosen) return;
  colour_ = *chosen;
  update();
  emit colourChanged(colour_);
}

void ColourSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Rgb rgb = Rgb::fromColorRef(colour_);
  // The rectangle is shrunk by one pixel because a one-pixel outline drawn with drawRect reaches
  // one pixel past the right and bottom edges.
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(frame, QColor(rgb.red, rgb.green, rgb.blue));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(frame);
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // The dotted focus ring sits 2 px inside the frame, so it does not cover the outline.
    painter.drawRect(frame.adjusted(2, 2, -2, -2));
  }
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the swatch, after dragging off it, does not open the chooser.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    choose();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ColourSwatch::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    choose();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace korvanta
