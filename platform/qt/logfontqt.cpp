/*
 * Converts between the options record's LogFont and QFont and measures text for the listings.
 * logFontToQFont holds the stored height and weight to ranges Qt accepts and maps the family and
 * pitch bits to a style hint. qFontToLogFont reverses the mapping, turning a point size into
 * pixels at the given resolution. QtTextMeasure fixes its resolution once, when it is made.
 */
#include "platform/qt/logfontqt.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/qttext/qttext.h"

namespace korvanta {

QFont logFontToQFont(const LogFont& font) {
  QFont q;
  q.setFamily(fromAnsi(std::string_view(font.faceName, strnlen(font.faceName, sizeof font.faceName))));
  if (font.height != 0) {
    // The sign is dropped, so -12 and 12 both give 12 pixels; anything above 4096 becomes 4096.
    q.setPixelSize(static_cast<int>(std::min<int64_t>(std::llabs(font.height), 4096)));
  } else {
    q.setPointSize(8);
  }
  // Zero or negative means normal, 400; other values are held to 100..900, so 950 becomes 900.
  const int weight = font.weight <= 0 ? 400 : std::clamp(font.weight, 100, 900);
  q.setWeight(static_cast<QFont::Weight>(weight));
  q.setItalic(font.italic != 0);
  q.setUnderline(font.underline != 0);
  q.setStrikeOut(font.strikeOut != 0);
  switch (font.pitchAndFamily & 0xF0) {
    case 0x10: q.setStyleHint(QFont::Serif); break;
    case 0x20: q.setStyleHint(QFont::SansSerif); break;
    case 0x30: q.setStyleHint(QFont::TypeWriter); break;
    case 0x40: q.setStyleHint(QFont::Cursive); break;
    case 0x50: q.setStyleHint(QFont::Decorative); break;
    default: break;
  }
  if ((font.pitchAndFamily & 0x03) == 1) q.setFixedPitch(true);
  return q;
}

LogFont qFontToLogFont(const QFont& q, int dpiY) {
  LogFont f;
  if (q.pixelSize() > 0) {
    f.height = -q.pixelSize();
  } else if (q.pointSizeF() > 0) {
    // Hundredths of a point to pixels: 10 pt at 96 dpi is 1000 × 96 / 7200, about 13, stored
    // negative as a character height; a dpiY of zero or less counts as 96.
    f.height = -mulDiv(static_cast<int>(q.pointSizeF() * 100 + 0.5), dpiY > 0 ? dpiY : 96, 7200);
  }
  f.weight = std::clamp(static_cast<int>(q.weight()), 100, 900);
  f.italic = q.italic() ? 1 : 0;
  f.underline = q.underline() ? 1 : 0;
  f.strikeOut = q.strikeOut() ? 1 : 0;
  int family = 0;
  switch (q.styleHint()) {
    case QFont::Serif: family = 0x10; break;
    case QFont::SansSerif: family = 0x20; break;
    case QFont::TypeWriter: family = 0x30; break;
    case QFont::Cursive: family = 0x40; break;
    case QFont::Decorative: family = 0x50; break;
    default: break;
  }
  f.pitchAndFamily = static_cast<uint8_t>(family | (q.fixedPitch() ? 1 : 0));
  f.setFaceName(toAnsi(q.family()).c_str());
  return f;
}

QtTextMeasure::QtTextMeasure(const QPaintDevice* device) : device_(device) {
  if (device) {
    dpiX_ = device->logicalDpiX();
    dpiY_ = device->logicalDpiY();
  } else if (QGuiApplication::primaryScreen()) {
    dpiX_ = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchX() + 0.5);
    dpiY_ = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY() + 0.5);
  }
  if (dpiX_ <= 0) dpiX_ = 96;
  if (dpiY_ <= 0) dpiY_ = 96;
}

// Fails when Qt gives no positive advance for "W", leaving width unchanged.
bool QtTextMeasure::widthOfW(const LogFont& font, int& width) const {
  const QFont q = logFontToQFont(font);
  // A const device is only read for its metrics.
  const QFontMetrics metrics = device_ ? QFontMetrics(q, const_cast<QPaintDevice*>(device_)) : QFontMetrics(q);
  const int w = metrics.horizontalAdvance(QLatin1Char('W'));
  if (w <= 0) return false;
  width = w;
  return true;
}

}  // namespace korvanta
