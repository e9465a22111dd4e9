// The printed wheel, read back from the PDF as a page of pixels: the whole
// drawing lies inside the printable area less its margins, and its strokes
// are as thick, relative to the page, as the screen draws them.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QScreen>

#include <cstring>
#include <functional>
#include <memory>

#include "display/chartwheel.h"
#include "display/printer.h"
#include "display/tests/printertestsupport.h"
#include "display/tests/wheeltestsupport.h"
#include "display/wheelglyphs.h"

using namespace display;

namespace {

struct PrintedPage {
  QImage image;     // the whole sheet at the printer's resolution, in grey
  QRect allowed;    // where the chart printout may draw: the printable area less its margins
  printertest::PdfWords words;  // the words on the sheet
};

// The wheel of one chart over the page's rectangle, its data panel on or off.
WheelRequest wheelOnPage(const QRect& rect, const CarteduCiel& chart, const Options& options, bool panel) {
  WheelRequest q;
  q.left = rect.left();
  q.top = rect.top();
  q.right = rect.left() + rect.width();
  q.bottom = rect.top() + rect.height();
  q.insideChart = &chart;
  q.options = &options;
  q.settings = displaySettingsFromOptions(&options);
  q.settings.infosRight = panel ? 1 : 0;
  return q;
}

// Prints one page drawn by `draw` (given the printable area less the chart
// printout's margins, in device pixels) to PDF at `dpi`, and reads it back.
PrintedPage printPage(int dpi, QPageLayout::Orientation orientation,
                      const std::function<void(QPainter&, const QRect&)>& draw, const char* shot = nullptr,
                      QPageSize::PageSizeId paper = QPageSize::A4) {
  wheeltest::app();
  printertest::TempFolder folder;
  printertest::AcceptingPrintDialogs dialogs;
  PrintDialogs* previous = setPrintDialogs(&dialogs);
  TImprimante printer;
  printertest::printToPdf(printer, folder.path("page.pdf"));
  QPrinter& p = printer.printer();
  p.setResolution(dpi);
  p.setPageSize(QPageSize(paper));
  p.setPageOrientation(orientation);
  std::unique_ptr<Options> options = wheeltest::plainOptions();
  TPrintoutImprimeCarte printout("Wheel", &options, draw);
  const bool printed = printer.Print(nullptr, printout, false);
  setPrintDialogs(previous);
  PrintedPage page;
  EXPECT_TRUE(printed);
  if (!printed) return page;
  EXPECT_EQ(p.logicalDpiX(), dpi);
  page.allowed = printertest::chartArea(p, dpi);
  page.image = printertest::pdfPage(folder.path("page.pdf"), dpi);
  page.words = printertest::pdfWords(folder.path("page.pdf"));
  if (shot && !page.image.isNull()) {
    const QString shots = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
    QDir().mkpath(shots);
    page.image.scaledToWidth(1240, Qt::SmoothTransformation).save(shots + "/" + shot);
  }
  return page;
}

// A chart whose house labels lie all around the wheel (the ascendant at
// 0 degrees: AS at the left, IC at the bottom...) with bodies in every quarter.
CarteduCiel labelledChart() {
  CarteduCiel chart = wheeltest::handChart(0);
  const int bodies[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 13};
  for (int i = 0; i < 10; ++i) wheeltest::place(chart, bodies[i], 5 + 36 * i, i == 4);
  return chart;
}

struct PageCase {
  int dpi;
  QPageLayout::Orientation orientation;
  bool panel;  // the data panel at the right
  const char* shot;
  QPageSize::PageSizeId paper = QPageSize::A4;
};

class PrintedWheel : public ::testing::TestWithParam<PageCase> {};

TEST_P(PrintedWheel, LiesInsideThePrintableAreaLessItsMargins) {
  const PageCase c = GetParam();
  const CarteduCiel chart = labelledChart();
  std::unique_ptr<Options> options = wheeltest::plainOptions();
  auto stars = wheeltest::syntheticStars(40);
  QRect drawn;
  const PrintedPage page = printPage(
      c.dpi, c.orientation,
      [&](QPainter& painter, const QRect& rect) {
        drawn = rect;
        WheelRequest q = wheelOnPage(rect, chart, *options, c.panel);
        q.stars = stars.get();
        q.settings.houseBits = 3;
        printChartWheel(painter, q);
      },
      c.shot, c.paper);
  ASSERT_FALSE(page.image.isNull());
  const QRect& allowed = page.allowed;
  EXPECT_EQ(drawn.size(), allowed.size());
  const QRect ink = printertest::inkBounds(page.image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), allowed.left());
  EXPECT_GE(ink.top(), allowed.top());
  EXPECT_LE(ink.right(), allowed.right());
  EXPECT_LE(ink.bottom(), allowed.bottom());
  // And the drawing fills the page's width (or height) as on the screen.
  const double fill = std::max(double(ink.width()) / allowed.width(), double(ink.height()) / allowed.height());
  EXPECT_GT(fill, 0.9) << ink.width() << "x" << ink.height() << " in " << allowed.width() << "x"
                       << allowed.height();
}

INSTANTIATE_TEST_SUITE_P(Pages, PrintedWheel,
                         ::testing::Values(PageCase{300, QPageLayout::Portrait, false, nullptr},
                                           PageCase{600, QPageLayout::Portrait, true, "printed_wheel_page.png"},
                                           PageCase{300, QPageLayout::Landscape, true, "printed_wheel_landscape.png"},
                                           // Large enough for the labels to pass the wheel's margin.
                                           PageCase{300, QPageLayout::Portrait, false, nullptr, QPageSize::A3}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           return std::to_string(info.param.dpi) + "dpi" +
                                  (info.param.orientation == QPageLayout::Portrait ? "Portrait" : "Landscape") +
                                  (info.param.panel ? "WithPanel" : "") +
                                  (info.param.paper == QPageSize::A3 ? "A3" : "");
                         });

// The chart of labelledChart with a person and a birth date-hour, as the
// data panel shows them.
CarteduCiel namedChart() {
  CarteduCiel chart = labelledChart();
  std::strcpy(chart.person.firstname, "Marie");
  std::strcpy(chart.person.lastname, "Durand");
  std::strcpy(chart.birthplace.city, "Zurich");
  std::strcpy(chart.country, "Switzerland");
  chart.birthdatehourlocale.setFields(1990, 5, 17, 14, 30, 0, false);
  chart.birthdatehourut.setFields(1990, 5, 17, 12, 30, 0, false);
  return chart;
}

QString pageText(const printertest::PdfWords& words) {
  QString text;
  for (const printertest::PdfWord& w : words.words) text += w.text + " ";
  return text;
}

// The ink of the sheet below a height in points (the rest made white).
QRect inkBelow(const QImage& image, double points, int dpi) {
  QImage lower = image.copy();
  const int rows = std::min(lower.height(), static_cast<int>(std::ceil(points * dpi / 72)) + 1);
  for (int y = 0; y < rows; ++y) std::memset(lower.scanLine(y), 255, lower.bytesPerLine());
  return printertest::inkBounds(lower);
}

// With the data panel on, the printed wheel says whose chart it is: the
// name and the local birth date-hour as the panel shows them, beside the
// wheel on a landscape page, across the top of a portrait page, every mark
// inside the printable area less its margins and the wheel as large as the
// rest allows. With the panel off, none of it, and the wheel as before.
TEST(PrintedWheelPanel, NamesTheChartOnPortraitAndLandscapePages) {
  const CarteduCiel chart = namedChart();
  const mystring local = chart.birthdatehourlocale.toLongText();
  const QString date = QString::fromLatin1(local.getText() ? local.getText() : "");
  ASSERT_FALSE(date.isEmpty());
  std::unique_ptr<Options> options = wheeltest::plainOptions();
  const int dpi = 150;
  for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
    const bool portrait = orientation == QPageLayout::Portrait;
    PrintedPage pages[2];  // panel off, on
    for (const bool panel : {false, true}) {
      pages[panel] = printPage(
          dpi, orientation,
          [&](QPainter& painter, const QRect& rect) {
            printChartWheel(painter, wheelOnPage(rect, chart, *options, panel));
          },
          panel ? (portrait ? "printed_wheel_panel_portrait.png" : "printed_wheel_panel_landscape.png") : nullptr);
      const PrintedPage& page = pages[panel];
      ASSERT_FALSE(page.image.isNull());
      const QString text = pageText(page.words);
      const char* where = portrait ? "portrait" : "landscape";
      EXPECT_EQ(text.contains("Marie Durand"), panel) << where << ": " << text.toStdString();
      EXPECT_EQ(text.contains(date), panel) << where << ": " << date.toStdString() << " in " << text.toStdString();
      EXPECT_EQ(text.contains("Zurich"), panel) << where;
      const QRect ink = printertest::inkBounds(page.image);
      EXPECT_TRUE(page.allowed.contains(ink)) << where << (panel ? " with" : " without") << " the panel";
      // Every word inside the same area, in points.
      const QRectF area(page.allowed.left() * 72.0 / dpi, page.allowed.top() * 72.0 / dpi,
                        page.allowed.width() * 72.0 / dpi, page.allowed.height() * 72.0 / dpi);
      for (const printertest::PdfWord& w : page.words.words)
        EXPECT_TRUE(area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box)) << where << " '" << w.text.toStdString() << "'";
    }
    const QRect without = printertest::inkBounds(pages[0].image);
    if (portrait) {
      // The panel above the wheel; the wheel below it as wide as without it.
      double panelBottom = 0, panelTop = 1e9;
      for (const printertest::PdfWord& w : pages[1].words.words)
        if (w.text == "Durand" || w.text == "PLACIDUS") {
          panelBottom = std::max(panelBottom, w.box.bottom());
          panelTop = std::min(panelTop, w.box.top());
        }
      const QRect wheel = inkBelow(pages[1].image, panelBottom, dpi);
      EXPECT_LT(panelTop * dpi / 72, wheel.top()) << "the panel is above the wheel";
      EXPECT_NEAR(wheel.width(), without.width(), without.width() * 0.03);
    } else {
      // Beside the wheel: the wheel keeps the page's height.
      const QRect with = printertest::inkBounds(pages[1].image);
      EXPECT_NEAR(with.height(), without.height(), without.height() * 0.03);
    }
  }
}

// The length of the run of dark pixels (half coverage or more) that holds
// x on row y; 0 on a light pixel.
int runAt(const QImage& image, int x, int y) {
  const uchar* line = image.constScanLine(y);
  auto dark = [&](int px) { return px >= 0 && px < image.width() && line[px] < 128; };
  if (!dark(x)) return 0;
  int a = x, b = x;
  while (dark(a - 1)) --a;
  while (dark(b + 1)) ++b;
  return b - a + 1;
}

// The width of the rightmost dark run of a row, and where it begins.
int rightmostRun(const QImage& image, int y, int* start = nullptr) {
  const uchar* line = image.constScanLine(y);
  for (int x = image.width() - 1; x >= 0; --x)
    if (line[x] < 128) {
      const int width = runAt(image, x, y);
      if (start) *start = x - width + 1;
      return width;
    }
  return 0;
}

// Saturn's glyph: a straight stem from -6u to 0 and an arc of the ellipse
// (-6u, 0, 12u, 6u) from its top through its right end (6u, 3u) and bottom.
TEST(PrintedGlyph, ArcsAndStraightStrokesHaveTheScreensWidth) {
  for (const int dpi : {300, 600}) {
    std::unique_ptr<Options> options = wheeltest::plainOptions();
    options->bodyPenWidths[6] = 2;
    const double size = 120;  // screen pixels: u = 20
    const PrintedPage page = printPage(dpi, QPageLayout::Portrait, [&](QPainter& painter, const QRect& rect) {
      printWheelScene(painter, rect, [&](const QRect& screen) {
        WheelScene scene;
        addBodyGlyph(scene, screen.center().x(), screen.center().y(), size, 6, false, options.get(), nullptr);
        return scene;
      });
    });
    ASSERT_FALSE(page.image.isNull()) << dpi;
    const QRect glyph = printertest::inkBounds(page.image, 128);
    ASSERT_FALSE(glyph.isEmpty()) << dpi;
    const double k = dpi / QGuiApplication::primaryScreen()->logicalDotsPerInchY();  // per screen pixel
    const double u = size / 6 * k;
    // The glyph runs from the stem's top (-6u) to the arc's bottom (+6u).
    EXPECT_NEAR(glyph.height(), 12 * u + 2 * k, 3 * k) << dpi;
    // The stem, on a row a quarter u below its top (the cross bar is at -3.5u).
    const int stemRow = glyph.top() + static_cast<int>(u / 4 + 2 * k);
    int stemStart = 0;
    const int stem = rightmostRun(page.image, stemRow, &stemStart);
    // The arc where it is vertical: its right end, 9u below the stem's top;
    // the thinnest of a few rows around it.
    const int arcRow = glyph.top() + static_cast<int>(std::lround(9 * u + k));
    int arc = 1 << 20;
    for (int y = arcRow - 2; y <= arcRow + 2; ++y) arc = std::min(arc, rightmostRun(page.image, y));
    EXPECT_NEAR(stem, 2 * k, 1.5) << dpi << " dpi: the stem is as thick as 2 screen pixels";
    EXPECT_LE(std::abs(stem - arc), 1) << dpi << " dpi: stem " << stem << ", arc " << arc;
  }
}

}  // namespace
