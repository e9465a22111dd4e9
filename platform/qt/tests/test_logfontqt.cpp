/*
 * Checks the conversion between the LogFont record and QFont in both directions, and the
 * resolution and advance of W that QtTextMeasure reports for a device.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include "platform/qt/logfontqt.h"
#include "platform/qt/tests/qtapp.h"

using namespace korvanta;

namespace {

// Builds a regular-weight record at the given height; its pitchAndFamily is the value the round
// trip expects to get back unchanged.
LogFont dejaVuMono(int height) {
  LogFont f;
  f.setFaceName("DejaVu Sans Mono");
  f.height = height;
  f.weight = 400;
  f.pitchAndFamily = 0x31;
  return f;
}

TEST(LogFontQt, TheRecordBecomesTheFontFontconfigFinds) {
  testApplication();
  // A negative height becomes a pixel size of its magnitude, so -16 gives 16 pixels.
  LogFont f = dejaVuMono(-16);
  f.weight = 700;
  f.italic = 1;
  f.underline = 1;
  const QFont q = logFontToQFont(f);
  EXPECT_EQ(q.pixelSize(), 16);
  EXPECT_EQ(q.weight(), QFont::Bold);
  EXPECT_TRUE(q.italic());
  EXPECT_TRUE(q.underline());
  EXPECT_FALSE(q.strikeOut());
  EXPECT_EQ(q.styleHint(), QFont::TypeWriter);
  EXPECT_EQ(QFontInfo(q).family(), "DejaVu Sans Mono");

  // Height zero falls back to 8 points and weight zero to Normal, while a positive height of 20
  // still gives 20 pixels.
  LogFont zero = dejaVuMono(0);
  zero.weight = 0;  // "don't care"
  EXPECT_EQ(logFontToQFont(zero).pointSize(), 8);
  EXPECT_EQ(logFontToQFont(zero).weight(), QFont::Normal);
  EXPECT_EQ(logFontToQFont(dejaVuMono(20)).pixelSize(), 20);
}

TEST(LogFontQt, RoundTripKeepsWhatTheRecordHolds) {
  testApplication();
  LogFont f = dejaVuMono(-13);
  f.strikeOut = 1;
  f.setFaceName("Caf\xE9 Sans");  // Windows-1252 in the record
  const QFont q = logFontToQFont(f);
  EXPECT_EQ(q.family(), QString::fromUtf8("Caf\xC3\xA9 Sans"));
  const LogFont back = qFontToLogFont(q, 96);
  EXPECT_STREQ(back.faceName, "Caf\xE9 Sans");
  EXPECT_EQ(back.height, -13);
  EXPECT_EQ(back.weight, 400);
  EXPECT_EQ(back.strikeOut, 1);
  EXPECT_EQ(back.pitchAndFamily, 0x31);

  // Points turn into a negative pixel height at the given dpi: 12 * 96 / 72 = 16 gives -16, and 12
  // * 600 / 72 = 100 gives -100.
  QFont points("DejaVu Serif");
  points.setPointSize(12);
  EXPECT_EQ(qFontToLogFont(points, 96).height, -16);
  EXPECT_EQ(qFontToLogFont(points, 600).height, -100);
}

TEST(QtTextMeasure, ResolutionAndTheAdvanceOfW) {
  testApplication();
  QImage device(10, 10, QImage::Format_RGB32);
  device.setDotsPerMeterX(3780);  // 96.01 dpi
  device.setDotsPerMeterY(3780);
  const QtTextMeasure measure(&device);
  // 3780 dots per meter times 0.0254 is 96.012, reported as 96.
  EXPECT_EQ(measure.dpiX(), 96);
  EXPECT_EQ(measure.dpiY(), 96);
  int w = 0;
  ASSERT_TRUE(measure.widthOfW(dejaVuMono(-16), w));
  // DejaVu Sans Mono advances 1233/2048 of its size: 9.6 pixels at 16.
  EXPECT_GE(w, 9);
  EXPECT_LE(w, 10);
  int wide = 0;
  ASSERT_TRUE(measure.widthOfW(dejaVuMono(-32), wide));
  // Doubling the size doubles the advance, give or take a pixel of rounding.
  EXPECT_NEAR(wide, 2 * w, 1);

  const QtTextMeasure screen;
  EXPECT_GT(screen.dpiX(), 0);
  EXPECT_GT(screen.dpiY(), 0);
}

}  // namespace
