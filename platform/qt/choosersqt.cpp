/*
 * Runs Qt's non-native colour and font dialogs modally under the owner window and converts their
 * picks back into the program's ColorRef and LogFont forms. A font request becomes a QFont through
 * requestFont. The dialog's selection goes through chosenFont at the resolution fontDpiY gives. A
 * cancelled dialog, or an invalid colour, yields no value.
 */
#include "platform/qt/choosersqt.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "platform/desktop.h"
#include "platform/qt/ansi.h"
#include "platform/qt/logfontqt.h"
#include "platform/qt/modal.h"

namespace korvanta {

int fontDpiY() {
  // A positive desktop setting wins; otherwise the primary screen's logical DPI is rounded, and 96
  // is used when there is no screen or the result is not positive.
  if (const int dpi = desktopLook().logPixelsY; dpi > 0) return dpi;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
  return dpi > 0 ? dpi : 96;
}

QFont requestFont(const LogFont& font, int tenths) {
  QFont q = logFontToQFont(font);
  if (tenths > 0) q.setPointSizeF(tenths / 10.0);
  return q;
}

choosers::FontChoice chosenFont(const QFont& font, const LogFont& keep, int dpiY) {
  choosers::FontChoice choice;
  // A pixel-sized font has no point size, so points come from pixels: 16 px at 96 dpi gives
  // 16*72/96 = 12 points, stored as 120 tenths.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / dpiY;
  choice.tenths = static_cast<int>(std::lround(points * 10.0));
  LogFont f = qFontToLogFont(font, dpiY);
  // Height is rebuilt from the rounded tenths so both fields agree: 120 tenths at 96 dpi gives
  // -mulDiv(120, 96, 720) = -16.
  f.height = -mulDiv(choice.tenths, dpiY, 720);
  f.width = keep.width;
  f.escapement = keep.escapement;
  f.orientation = keep.orientation;
  f.charSet = keep.charSet;
  f.outPrecision = keep.outPrecision;
  f.clipPrecision = keep.clipPrecision;
  f.quality = keep.quality;
  choice.font = f;
  choice.faceName = toAnsi(font.family());
  return choice;
}

std::optional<ColorRef> QtColourChooser::choose(WindowHandle owner, ColorRef initial) {
  const Rgb rgb = Rgb::fromColorRef(initial);
  QColorDialog dialog(QColor(rgb.red, rgb.green, rgb.blue), ownerWidget(owner));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
  const QColor c = dialog.selectedColor();
  if (!c.isValid()) return std::nullopt;
  // QColor's components lie in 0..255, so the narrowing keeps each value.
  return Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())}
      .colorRef();
}

std::optional<choosers::FontChoice> QtFontChooser::choose(const choosers::FontRequest& request) {
  QFontDialog dialog(requestFont(request.font, request.tenths), ownerWidget(request.owner));
  QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
  if (request.fixedPitchOnly) options |= QFontDialog::MonospacedFonts;
  dialog.setOptions(options);
  if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
  return chosenFont(dialog.selectedFont(), request.font, fontDpiY());
}

}  // namespace korvanta
