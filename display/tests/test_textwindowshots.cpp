// The four text windows with real content, grabbed to PNG files under the
// build folder's screenshots/ for a person to look at, and the calculations
// window of a computed chart printed to PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/printer.h"
#include "display/tests/goldenchart.h"
#include "display/tests/textwindowfixture.h"
#include "display/textwindowashtaka.h"
#include "display/textwindowchart.h"
#include "display/textwindowdirections.h"
#include "display/textwindowinterp.h"

using namespace display;
using namespace textwindowtest;

namespace {

QString screenshotPath(const char* name) {
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  return folder + "/" + name;
}

void grabFrame(QWidget* window, const char* name) {
  QWidget* frame = window->parentWidget() ? window->parentWidget() : window;
  frame->resize(900, 600);
  QCoreApplication::processEvents();
  const QPixmap shot = frame->grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(screenshotPath(name)));
}

TEST_F(GoldenChartWindow, ShowsAndPrintsTheListingOfTheComputedChart) {
  TWAstroTexte* window = openChartListingWindow(context_, chart_, false);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->toPlainText().contains(QString::fromUtf8("Durand Am\xC3\xA9lie")));
  grabFrame(window, "text-calculations.png");

  printertest::TempFolder folder;
  printertest::AcceptingPrintDialogs dialogs;
  PrintDialogs* previous = setPrintDialogs(&dialogs);
  TImprimante printer;
  const std::string pdf = folder.path("calculations.pdf");
  printertest::printToPdf(printer, pdf);
  applicationPrinterSlot() = &printer;
  window->EvCommand(kCmPrint);
  applicationPrinterSlot() = nullptr;
  setPrintDialogs(previous);

  // Printed to a file named after the chart, in the horoscope folder.
  const std::string named = horoscopes_.path("Am\xC3\xA9lie Durand - calculations.pdf");
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_GT(printertest::pdfPageCount(named), 2);
  EXPECT_EQ(printertest::pdfTitle(named), "Durand");
  const QString text = printertest::pdfText(named);
  EXPECT_TRUE(text.contains("Birth data"));
  EXPECT_TRUE(text.contains("Aldebaran"));
}

// "Pages from 2 to 3" chosen in the print dialog of a listing window: the
// file holds those two pages of the listing.
TEST_F(GoldenChartWindow, PrintsThePagesChosenInThePrintDialog) {
  TWAstroTexte* window = openChartListingWindow(context_, chart_, false);
  ASSERT_NE(window, nullptr);
  printertest::TempFolder folder;
  printertest::AcceptingPrintDialogs dialogs;
  PrintDialogs* previous = setPrintDialogs(&dialogs);
  TImprimante printer;
  printertest::printToPdf(printer, folder.path("calculations.pdf"));
  applicationPrinterSlot() = &printer;
  const std::string named = horoscopes_.path("Am\xC3\xA9lie Durand - calculations.pdf");
  window->EvCommand(kCmPrint);
  const std::string whole = folder.path("whole.pdf");
  std::filesystem::rename(named, whole);
  ASSERT_GE(printertest::pdfPageCount(whole), 4);
  dialogs.from = 2;
  dialogs.to = 3;
  window->EvCommand(kCmPrint);
  applicationPrinterSlot() = nullptr;
  setPrintDialogs(previous);
  EXPECT_EQ(printertest::pdfPageCount(named), 2);
  EXPECT_EQ(printertest::pdfText(named), printertest::pdfText(whole, 2, 3));
}

// The periods window of six years of periods, as a drawing gives them.
TWAshtakaTexte* openPeriodsWindow(FrameOpener& opener, const std::unique_ptr<Options>* options) {
  auto periods = std::make_shared<AshtakaPeriodsHolder>(std::make_unique<MemTabEnrAshtaka>());
  for (int i = 0; i < 6; ++i) {
    EnrAshtaka p;
    p.start.setFields(2020 + i, 1, 1, 0, 0, 0, false);
    p.end.setFields(2020 + i, 12, 31, 0, 0, 0, false);
    p.days = 365;
    p.dasaLord = static_cast<int8_t>(i % 7);
    p.bhuktiLord = static_cast<int8_t>((i + 2) % 7);
    p.antaraLord = RAHU;
    p.qualities[0][7] = 3;
    p.qualities[1][1] = -1;
    (*periods)->append(p);
  }
  auto* window = new TWAshtakaTexte(nullptr, QString(), options, periods, "Transits of Dupont");
  opener.openChild(window, QString(), kMdiAshtakaListing, 550);
  window->SetupWindow();
  return window;
}

// The directions window of twelve directions (the window keeps copies).
TWDirectionsTexte* openDirectionsWindow(FrameOpener& opener, const MemTabAspects* aspects,
                                        const std::unique_ptr<Options>* options) {
  MemTabEnrDirection directions;
  for (int i = 0; i < 12; ++i) {
    EnrDirection d;
    d.promissor = static_cast<signed char>(i % 7);
    d.significator = static_cast<signed char>((i + 3) % 10);
    d.aspect = i % 5;
    d.converse = i % 3 == 0;
    d.arc = 2.5L * (i + 1);
    d.date.setFields(2002 + 2 * i, 1 + i % 12, 10, 12, 0, 0, false);
    directions.append(d);
  }
  auto* window = new TWDirectionsTexte(nullptr, QString(), aspects, &directions, "Directions of Dupont", options);
  opener.openChild(window, QString(), kMdiDirections, 2855);
  window->SetupWindow();
  return window;
}

TEST_F(TextWindowWorld, ScreenshotsOfTheListWindows) {
  grabFrame(openPeriodsWindow(opener_, &options_), "text-ashtakavarga.png");
  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
  grabFrame(openDirectionsWindow(opener_, aspects.get(), &options_), "text-directions.png");

  auto output = std::make_unique<TMemFTxt>(1000, 500);
  output->Append("Sun in Leo: the heart of the chart.\nMoon in Pisces {water}: feeling runs deep.\n"
                 "A long line that wraps at the window's edge because the result window wraps its text, "
                 "unlike the listings, which keep each line whole.\n\tTabbed line\n");
  auto* result = new TWInterpretationTexte(nullptr, "Result", &output, &options_, true);
  opener_.openChild(result, "Result", kMdiScriptResult, 2856);
  result->SetupWindow();
  grabFrame(result, "text-result.png");
}

// The normal text colour of the options (Options > Colors > Normal text) is
// the one the three listings draw their normal text in: the listings put it
// first in their colour table. Every text pixel of each window is of one of
// the three colours set (or a blend of one with the background), none black.
TEST_F(TextWindowWorld, TheListingsDrawTheirNormalTextInTheColourSet) {
  options_->normalTextColour = 0x00998D25;  // #258d99
  options_->titleTextColour = 0x000000C8;   // #c80000
  options_->eclipseTextColour = 0x00C80000; // #0000c8
  options_->textBackgroundColour = 0x00FFFFFF;
  const QColor normal(0x25, 0x8d, 0x99);

  std::vector<std::pair<const char*, TRichEdWindow*>> windows;
  windows.emplace_back("calculations", openChartListingWindow(context_, chart_, false));
  windows.emplace_back("lunar periods", openPeriodsWindow(opener_, &options_));
  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
  windows.emplace_back("directions", openDirectionsWindow(opener_, aspects.get(), &options_));

  for (const auto& [name, window] : windows) {
    ASSERT_NE(window, nullptr) << name;
    window->parentWidget()->resize(900, 600);
    QCoreApplication::processEvents();
    const QImage shot = window->viewport()->grab().toImage();
    int ofNormal = 0, dark = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (std::abs(c.red() - normal.red()) <= 12 && std::abs(c.green() - normal.green()) <= 12 &&
            std::abs(c.blue() - normal.blue()) <= 12)
          ++ofNormal;
        if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++dark;
      }
    EXPECT_GT(ofNormal, 200) << name << ": pixels of the normal text colour";
    EXPECT_EQ(dark, 0) << name << ": black pixels";
    shot.save(screenshotPath((std::string("normal-colour-") + name + ".png").c_str()));
  }
}

}  // namespace
