/*
 * Builds and drives the hint balloon. The constructor measures the record's hint text with
 * sizeForText, pulls the box back inside the parent with placeInside, sets the magnifier cursor
 * and shows the balloon at once. The mouse handlers share dragStart_: a left press sets it, and
 * each later move reads it while the button is held.
 */
#include "display/balloon.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include "display/wheelhover.h"
#include "display/wheelscene.h"
#include "foundation/mymath.h"

namespace display {

TWBulleTexte::TWBulleTexte(QWidget* parent, int x, int y, ObjetEcran* record, ColorRef background,
                           ColorRef textColour, const QString& family, double points)
    : QFrame(parent),
      record_(record),
      text_(record ? ansiText(record->hintText) : QString()),
      background_(colourOf(background)),
      textColour_(colourOf(textColour)) {
  font_ = QFont(family);
  font_.setPointSizeF(points);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(magnifierCursor());
  const QSize size = sizeForText(font_, text_, &textBox_);
  // The three-pixel offset puts the corner just up and left of the given point. placeInside only
  // pulls it back at the right and bottom, so a balloon wider than its parent gets a negative x.
  QPoint at(x - 3, y - 3);
  if (parent) at = placeInside(at, size, parent->size());
  setGeometry(QRect(at, size));
  show();
}

QSize TWBulleTexte::sizeForText(const QFont& font, const QString& text, QRectF* box) {
  const QFontMetricsF metrics(font);
  // A zero rectangle with AlignCenter and TextDontClip gives the text's box centred on the origin.
  // Only its size is kept, rounded up, so 52.3 by 13.6 becomes 53 by 14.
  const QRectF measured = metrics.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignCenter | Qt::TextDontClip, text);
  if (box) *box = measured;
  return QSize(boundedInt(std::ceil(measured.width())), boundedInt(std::ceil(measured.height())));
}

QPoint TWBulleTexte::placeInside(QPoint wanted, QSize size, QSize client) {
  QPoint at = wanted;
  if (at.y() + size.height() > client.height()) at.setY(client.height() - size.height());
  if (at.x() + size.width() > client.width()) at.setX(client.width() - size.width());
  return at;
}

QCursor TWBulleTexte::magnifierCursor() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 4));
  p.drawEllipse(QRectF(2, 2, 16, 16));
  p.drawLine(QPointF(16, 16), QPointF(28, 28));
  p.setPen(QPen(Qt::black, 2));
  p.drawEllipse(QRectF(2, 2, 16, 16));
  p.setPen(QPen(Qt::black, 3));
  p.drawLine(QPointF(16, 16), QPointF(28, 28));
  p.end();
  return QCursor(picture, 0, 0);
}

void TWBulleTexte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF face(0, 0, textBox_.width(), textBox_.height());
  p.fillRect(rect(), background_);
  p.setFont(font_);
  p.setPen(textColour_);
  p.drawText(face, Qt::AlignCenter | Qt::TextDontClip, text_);
  p.setPen(Qt::black);
  // The one-pixel shrink keeps the outline's right and bottom edges inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TWBulleTexte::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragStart_ = event->position().toPoint();
    if (record_) {
      if (record_->shown)
        record_->pinned = true;
      else
        hide();
    }
  } else if (event->button() == Qt::RightButton) {
    if (record_) record_->pinned = !record_->pinned;
  }
  QFrame::mousePressEvent(event);
}

void TWBulleTexte::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    // The press point is in widget coordinates and the widget moves along with the pointer, so the
    // delta from it is the distance still to cover.
    const QPoint delta = event->position().toPoint() - dragStart_;
    move(pos() + delta);
    if (parentWidget()) parentWidget()->update();
  }
  QFrame::mouseMoveEvent(event);
}

}  // namespace display
