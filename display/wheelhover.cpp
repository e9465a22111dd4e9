/*
 * Turns a drawing's hover records into hover objects that own their balloons, and on each mouse
 * move works out by distance which balloons to open and which to close. Moving an object hands its
 * balloon over through take, which points the balloon at the new object. Closing or destroying an
 * object detaches its balloon, hides it and defers its deletion.
 */
#include "display/wheelhover.h"

#include <cmath>
#include <utility>

#include "display/balloon.h"

namespace display {

ObjetEcran::ObjetEcran(HoverRecord&& record)
    : hintText(std::move(record.text)), centreX(record.x), centreY(record.y), radius(record.radius) {}

// The fields start at their defaults and own no balloon, so nothing needs closing before take.
ObjetEcran::ObjetEcran(ObjetEcran&& other) noexcept { take(other); }

ObjetEcran& ObjetEcran::operator=(ObjetEcran&& other) noexcept {
  if (this == &other) return *this;
  // The target's own balloon is closed first; otherwise take would overwrite the pointer and that
  // balloon would stay alive, still pointing at this object.
  closeBalloon();
  take(other);
  return *this;
}

void ObjetEcran::take(ObjetEcran& other) {
  hintText = std::move(other.hintText);
  centreX = other.centreX;
  centreY = other.centreY;
  radius = other.radius;
  shown = other.shown;
  pinned = other.pinned;
  balloon = other.balloon;
  // Clearing the source stops its destructor from closing the balloon that now belongs here;
  // setRecord(this) points the balloon at the object's new address.
  other.balloon.clear();
  other.shown = other.pinned = false;
  if (balloon) balloon->setRecord(this);
}

ObjetEcran::~ObjetEcran() { closeBalloon(); }

void ObjetEcran::closeBalloon() {
  if (TWBulleTexte* b = balloon.data()) {
    // The balloon is detached before its deferred deletion, so it no longer refers to this object
    // in the meantime.
    b->setRecord(nullptr);
    b->hide();
    b->deleteLater();
  }
  balloon.clear();
  shown = pinned = false;
}

HoverMove wheelHoverMoves(const MemTabObjetEcran& list, QPoint pointer, QPoint scroll) {
  HoverMove move;
  int opened = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const ObjetEcran& o = list[i];
    // Centres are in picture pixels; subtracting the scroll gives client coordinates, the same as
    // the pointer.
    const int cx = o.centreX - scroll.x();
    const int cy = o.centreY - scroll.y();
    const float dx = static_cast<float>(cx - pointer.x());
    const float dy = static_cast<float>(cy - pointer.y());
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // Strictly inside: with radius 5 and distance exactly 5 the object does not apply, and an
    // object of radius 0 never applies.
    if (static_cast<float>(o.radius) > d) {
      if (!o.shown) {
        // The offset counts only balloons opened in this move: the first opens at the centre, the
        // second 10 pixels right and 10 down.
        move.open.push_back({i, QPoint(cx + 10 * opened, cy + 10 * opened)});
        ++opened;
      }
    } else if (!o.pinned && o.balloon) {
      move.close.push_back(i);
    }
  }
  return move;
}

MemTabObjetEcran hoverObjectsOf(std::vector<HoverRecord>&& records) {
  MemTabObjetEcran list;
  list.reserve(records.size());
  for (HoverRecord& r : records) list.emplace_back(std::move(r));
  return list;
}

}  // namespace display
