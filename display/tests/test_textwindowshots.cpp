// The four text windows with real content, grabbed to PNG files under the
// build folder's screenshots/ for a person to look at, and the calculations
// window of a computed chart printed to PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>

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

TEST_F(TextWindowWorld, ScreenshotsOfTheListWindows) {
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
  auto* ashtaka = new TWAshtakaTexte(nullptr, QString(), &options_, periods, "Transits of Dupont");
  opener_.openChild(ashtaka, QString(), kMdiAshtakaListing, 550);
  ashtaka->SetupWindow();
  grabFrame(ashtaka, "text-ashtakavarga.png");

  std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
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
  auto* directionsWindow =
      new TWDirectionsTexte(nullptr, QString(), aspects.get(), &directions, "Directions of Dupont", &options_);
  opener_.openChild(directionsWindow, QString(), kMdiDirections, 2855);
  directionsWindow->SetupWindow();
  grabFrame(directionsWindow, "text-directions.png");

  auto output = std::make_unique<TMemFTxt>(1000, 500);
  output->Append("Sun in Leo: the heart of the chart.\nMoon in Pisces {water}: feeling runs deep.\n"
                 "A long line that wraps at the window's edge because the result window wraps its text, "
                 "unlike the listings, which keep each line whole.\n\tTabbed line\n");
  auto* result = new TWInterpretationTexte(nullptr, "Result", &output, &options_, true);
  opener_.openChild(result, "Result", kMdiScriptResult, 2856);
  result->SetupWindow();
  grabFrame(result, "text-result.png");
}

}  // namespace
