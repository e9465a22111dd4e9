// The wait cursor for the lifetime of the object (a long command, a drawing).
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace korvanta {

class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace korvanta
