// Hover objects of a drawing: a text that applies strictly inside a radius
// around a point of the picture, and the balloon that shows it while the
// mouse is there. A drawing builds the list; the window keeps it and, on each
// mouse move, asks wheelHoverMoves which balloons to open and close.
//
// A record owns its balloon: it closes it when it goes. Records move, never
// copy, so no two records ever own one balloon.
#pragma once

#include <QPoint>
#include <QPointer>

#include <string>
#include <vector>

#include "display/wheelscene.h"

namespace display {
class TWBulleTexte;
}

namespace display {

struct ObjetEcran {
  std::string hintText;  // Windows-1252, lines broken by "\n"
  int centreX = 0;       // in pixels of the picture as drawn (zoomed)
  int centreY = 0;
  int radius = 0;
  bool shown = false;
  bool pinned = false;
  QPointer<TWBulleTexte> balloon;

  ObjetEcran() = default;
  explicit ObjetEcran(HoverRecord&& record);
  ObjetEcran(const ObjetEcran&) = delete;
  ObjetEcran& operator=(const ObjetEcran&) = delete;
  ObjetEcran(ObjetEcran&& other) noexcept;
  ObjetEcran& operator=(ObjetEcran&& other) noexcept;
  ~ObjetEcran();

  // Closes and deletes the balloon (if any); both flags cleared.
  void closeBalloon();

 private:
  // Takes the other record's fields and balloon, leaving it without them.
  void take(ObjetEcran& other);
};

using MemTabObjetEcran = std::vector<ObjetEcran>;

// What one mouse move does to the balloons of a list.
struct HoverMove {
  struct Open {
    size_t index;
    QPoint at;  // where the balloon is asked for, in client coordinates
  };
  std::vector<Open> open;      // records not shown whose radius holds the pointer
  std::vector<size_t> close;   // records with a balloon, outside, not pinned
};

// The distance test of a mouse move at `pointer` (client coordinates) over a
// picture scrolled by `scroll`: a record applies when its radius is strictly
// above the distance; the n-th balloon opened in one move is placed 10 n
// pixels right of and below its record's point.
HoverMove wheelHoverMoves(const MemTabObjetEcran& list, QPoint pointer, QPoint scroll);

// The records of a drawing's hover list.
MemTabObjetEcran hoverObjectsOf(std::vector<HoverRecord>&& records);

}  // namespace display
