// What the chart-wheel tests share: a Qt application for the whole program,
// hand-built charts, options without surprises and pixel helpers.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/options.h"
#include "data/stars.h"
#include "display/chartwheel.h"
#include "display/tests/printertestsupport.h"
#include "engine/carteduciel.h"
#include "foundation/mymath.h"

namespace wheeltest {

// What the screen shows of a widget, read from its window's backing store
// once the pending events are done (not a new rendering as grab() makes),
// next to a new rendering of it, both in one pixel format.
struct ScreenAndRendering {
  QImage screen, rendering;
};
inline ScreenAndRendering shownOnScreen(QWidget* widget) {
  QCoreApplication::processEvents();
  QWidget* top = widget->window();
  const QImage window = top->screen()->grabWindow(top->winId()).toImage();
  return {window.copy(QRect(widget->mapTo(top, QPoint(0, 0)), widget->size())).convertToFormat(QImage::Format_RGB32),
          widget->grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

// The one application object of a test program (made on first use).
inline QApplication& app() {
  printertest::ensureApplication();
  return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// A chart with its cusps every 30 degrees from `ascendant` and every body
// undefined; the caller places the bodies it wants.
inline CarteduCiel handChart(long double ascendantDegrees = 0) {
  CarteduCiel c;
  for (int i = 0; i < 12; ++i) {
    c.fixhouses[i] = deg2rad(reduceDegrees(ascendantDegrees + 30 * i));
    c.movablehouses[i] = c.fixhouses[i];
  }
  c.birthdatehourut.setFields(2000, 1, 1, 12, 0, 0, false);
  c.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
  c.birthplace.latitude = 48.5L;
  c.birthplace.longitude = 2.3L;
  c.siderealtime = 1.0L;
  c.domification = 4;
  for (auto& row : c.subs) row[0] = -1;
  std::strcpy(c.person.lastname, "Last");
  return c;
}

inline void place(CarteduCiel& c, int body, long double degrees, bool retro = false) {
  c.fixgeoplanetpositions[body].longitude = degrees;
  c.fixgeoplanetpositions[body].latitude = 0.5L;
  c.movablegeoplanetpositions[body].longitude = degrees;
  c.movablegeoplanetpositions[body].isretro = retro ? 1 : 0;
  c.subs[body][0] = static_cast<signed char>(static_cast<int>(reduceDegrees(degrees)) / 30);
  c.azimuthelevation[body].azimuth = 10;
  c.azimuthelevation[body].elevation = 20;
}

// Default options without antialiasing, on a white background with black lines.
inline std::unique_ptr<Options> plainOptions() {
  auto o = makeDefaultOptions(0);
  o->smoothingMode = 0;
  o->drawingPenColour = 0x000000;
  o->drawingBackgroundColour = 0xFFFFFF;
  return o;
}

// Only the inside planet ring, nothing else on the wheel.
inline display::ChartDisplaySettings bareSettings() {
  display::ChartDisplaySettings s;
  s.occidentalAspectMode = 0;
  s.hinduAspectMode = 0;
  s.houseBits = 0;
  s.infosRight = 0;
  s.showStars = s.showSigns = s.showExaltations = s.showGraduations = s.showNakshatras = 0;
  s.aspectsOnHouses = 0;
  return s;
}

inline QImage render(const display::WheelRequest& request, int width, int height) {
  app();
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  display::drawChartWheel(painter, request);
  painter.end();
  return image;
}

// The screen angle (degrees counterclockwise from 3 o'clock, 0..360) of the
// centroid of the pixels of one colour seen from (cx, cy); -1 without any.
inline double centroidAngle(const QImage& image, QRgb colour, double cx, double cy, int* count = nullptr) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        sx += x + 0.5;
        sy += y + 0.5;
        ++n;
      }
  if (count) *count = n;
  if (n == 0) return -1;
  const double a = std::atan2(-(sy / n - cy), sx / n - cx) * 180 / 3.141592653589793;
  return a < 0 ? a + 360 : a;
}

inline bool inkNear(const QImage& image, double x, double y, int r, QRgb background = 0xFFFFFFFF) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
      if (image.valid(px, py) && image.pixel(px, py) != background) return true;
    }
  return false;
}

// n stars spread over the sky, of every spectral class, at rest.
inline std::unique_ptr<mylist_star> syntheticStars(int n) {
  auto list = std::make_unique<mylist_star>();
  const char* classes = "OBAFGKMRNS";
  for (int i = 0; i < n; ++i) {
    star s;
    s.valid = true;
    s.id = i;
    std::snprintf(s.name, sizeof s.name, "Star %d", i);
    s.magnitude = 1 + (i % 50) / 10.0L;
    s.spectrum[0] = classes[i % 10];
    s.spectrum[1] = '5';
    s.rightAscension.setHours(std::fmod(i * 24.0 * 0.6180339887, 24.0));
    s.declination.setDegrees(-60 + std::fmod(i * 37.7, 120.0));
    s.properMotionRightAscension.setHours(0);
    s.properMotionDeclination.setDegrees(0);
    s.referenceDate.setFields(2000, 1, 1, 12, 0, 0, false);
    list->append(s);
  }
  return list;
}

}  // namespace wheeltest
