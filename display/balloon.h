// The balloon of a hover object: a small bordered child of the chart window
// that shows the record's hint text, sized to it and kept inside its parent
// on the right and at the bottom. A left press drags it and pins a shown
// record (or, for a record not shown, closes the balloon); a right press
// toggles the pin. Closing hides the balloon; its record deletes it.
#pragma once

#include <QFont>
#include <QFrame>
#include <QPoint>
#include <QRectF>

#include "foundation/textstyle.h"

namespace display {

struct ObjetEcran;

class TWBulleTexte : public QFrame {
  Q_OBJECT

 public:
  // At (x - 3, y - 3) of the parent; the callers give background 0x80FFFF,
  // text colour 0, "Arial" and 8 points.
  TWBulleTexte(QWidget* parent, int x, int y, ObjetEcran* record, ColorRef background, ColorRef textColour,
               const QString& family, double points);

  ObjetEcran* record() const { return record_; }
  void setRecord(ObjetEcran* record) { record_ = record; }
  QString text() const { return text_; }
  QRectF textBox() const { return textBox_; }

  // The size the text needs (its measured box rounded up) and the place that
  // keeps a box of that size inside a parent of `client` size.
  static QSize sizeForText(const QFont& font, const QString& text, QRectF* box = nullptr);
  static QPoint placeInside(QPoint wanted, QSize size, QSize client);

  // The magnifier cursor of the balloon.
  static QCursor magnifierCursor();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  ObjetEcran* record_;
  QString text_;
  QFont font_;
  QColor background_;
  QColor textColour_;
  QRectF textBox_;
  QPoint dragStart_;
};

}  // namespace display
