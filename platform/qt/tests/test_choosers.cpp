#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/choosers.h"
#include "platform/qt/choosersqt.h"
#include "platform/qt/colourswatch.h"
#include "platform/qt/tests/qtapp.h"

namespace {

using korvanta::ColourSwatch;

class SwatchTest : public ::testing::Test {
 protected:
  void SetUp() override { testApplication(); }
  choosers::RecordingColourChooser colours;
  choosers::RecordingFontChooser fonts;
  choosers::ScopedChoosers scope{&colours, &fonts};
};

// The value given comes back whole, with its high byte, until the user
// chooses; only a choice is announced.
TEST_F(SwatchTest, KeepsTheValueGivenAndAnnouncesOnlyAChoice) {
  ColourSwatch swatch;
  QSignalSpy changed(&swatch, &ColourSwatch::colourChanged);
  swatch.setColour(0x01000080);
  EXPECT_EQ(swatch.colour(), 0x01000080u);
  EXPECT_EQ(changed.count(), 0);

  // A cancelled chooser changes nothing.
  QTest::mouseClick(&swatch, Qt::LeftButton);
  ASSERT_EQ(colours.requests().size(), 1u);
  EXPECT_EQ(colours.requests()[0], 0x01000080u);
  EXPECT_EQ(swatch.colour(), 0x01000080u);
  EXPECT_EQ(changed.count(), 0);

  // A click and the Space key both open it; the chosen colour is taken.
  colours.queue(0x00FF8000);
  QTest::mouseClick(&swatch, Qt::LeftButton);
  EXPECT_EQ(swatch.colour(), 0x00FF8000u);
  colours.queue(0xAA123456);  // a chooser's high byte never reaches the record
  swatch.setFocus();
  QTest::keyClick(&swatch, Qt::Key_Space);
  EXPECT_EQ(swatch.colour(), 0x00123456u);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[0][0].value<ColorRef>(), 0x00FF8000u);
  EXPECT_EQ(changed[1][0].value<ColorRef>(), 0x00123456u);
}

// The swatch paints the low 24 bits.
TEST_F(SwatchTest, PaintsTheColour) {
  ColourSwatch swatch;
  swatch.resize(40, 20);
  swatch.setColour(0xFF0000FF);  // red, with a high byte
  const QImage picture = swatch.grab().toImage();
  EXPECT_EQ(picture.pixelColor(20, 10), QColor(255, 0, 0));
}

// A Qt font becomes the record's form: the height from the tenths of a point,
// what Qt has no notion of kept from the font the chooser started with.
TEST_F(SwatchTest, ChosenFontKeepsFieldsQtLacks) {
  LogFont start;
  start.height = -16;
  start.charSet = 0;
  start.outPrecision = 3;
  start.clipPrecision = 2;
  start.quality = 1;
  start.width = 7;
  start.setFaceName("DejaVu Sans Mono");
  QFont font = korvanta::requestFont(start, 120);
  font.setBold(true);
  font.setItalic(true);
  const choosers::FontChoice choice = korvanta::chosenFont(font, start, 96);
  EXPECT_EQ(choice.tenths, 120);
  EXPECT_EQ(choice.font.height, -16);
  EXPECT_EQ(choice.font.weight, 700);
  EXPECT_EQ(choice.font.italic, 1);
  EXPECT_STREQ(choice.font.faceName, "DejaVu Sans Mono");
  EXPECT_EQ(choice.faceName, "DejaVu Sans Mono");
  EXPECT_EQ(choice.font.width, 7);
  EXPECT_EQ(choice.font.outPrecision, 3);
  EXPECT_EQ(choice.font.clipPrecision, 2);
  EXPECT_EQ(choice.font.quality, 1);

  // And back: the same font comes out of the record's form.
  const QFont again = korvanta::requestFont(choice.font, choice.tenths);
  EXPECT_EQ(again.family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(again.pointSizeF(), 12.0);
  EXPECT_TRUE(again.bold());
  EXPECT_TRUE(again.italic());

  QFont tenAndAHalf = korvanta::requestFont(start, 105);
  EXPECT_EQ(korvanta::chosenFont(tenAndAHalf, start, 96).font.height, -14);
}

}  // namespace
