// Printed text windows keep every character. Read back from the PDF with
// pdftotext -bbox, no word lies beyond the printable area less the 2 cm
// margins, and every word of the window's text is on the pages in order;
// tables too wide for the page are fitted one by one, the rest of the text
// keeping its size.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPageSize>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "display/papertext.h"
#include "display/printer.h"
#include "display/richedit.h"
#include "display/tests/goldenchart.h"
#include "display/tests/textwindowfixture.h"
#include "display/textwindowinterp.h"

using namespace display;
using namespace textwindowtest;

namespace {

struct Paper {
  QPageSize::PageSizeId size;
  const char* name;
};
constexpr Paper kPapers[] = {{QPageSize::A4, "A4"}, {QPageSize::Letter, "Letter"}};

// Prints a text window through its print command on a printer writing PDF
// on that paper; the file printed ("" when none). `shown` takes each text
// the "Printing" window showed.
std::string printWindow(TRichEdWindow& window, const Paper& paper, const printertest::TempFolder& folder,
                        QRectF* textArea, QPageLayout::Orientation orientation = QPageLayout::Portrait,
                        QStringList* shown = nullptr) {
  printertest::AcceptingPrintDialogs dialogs;
  PrintDialogs* previous = setPrintDialogs(&dialogs);
  TImprimante printer;
  printertest::printToPdf(printer, folder.path("korvanta.pdf"));
  printer.printer().setPageSize(QPageSize(paper.size));
  printer.printer().setPageOrientation(orientation);
  applicationPrinterSlot() = &printer;
  // The window's texts, read while the pages are made (it lets events run
  // between two pages).
  QTimer watch;
  if (shown) {
    QObject::connect(&watch, &QTimer::timeout, [shown] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Printing" && w->isVisible())
          for (const QLabel* label : w->findChildren<QLabel*>())
            if (shown->isEmpty() || shown->back() != label->text()) shown->append(label->text());
    });
    watch.start(0);
  }
  window.EvCommand(kCmPrint);
  watch.stop();
  applicationPrinterSlot() = nullptr;
  setPrintDialogs(previous);
  // The printable area less the text's margins of 2 cm, in points.
  const double margin = 2 / 2.54 * 72;
  *textArea = printer.printer().pageLayout().paintRect(QPageLayout::Point).adjusted(margin, margin, -margin, -margin);
  return printer.printer().outputFileName().toStdString();
}

::testing::AssertionResult wordsInside(const printertest::PdfWords& pdf, const QRectF& area) {
  // A word's box is its glyphs' advances across and the font's height down:
  // a quarter point of rounding is allowed.
  const QRectF allowed = area.adjusted(-0.25, -0.25, 0.25, 0.25);
  int outside = 0;
  std::string first;
  for (const printertest::PdfWord& w : pdf.words)
    if (!allowed.contains(w.box)) {
      if (outside++ < 5)
        first += "\n  page " + std::to_string(w.page + 1) + " '" + w.text.toStdString() + "' x " +
                 std::to_string(w.box.left()) + ".." + std::to_string(w.box.right()) + " y " +
                 std::to_string(w.box.top()) + ".." + std::to_string(w.box.bottom());
    }
  if (pdf.words.empty()) return ::testing::AssertionFailure() << "no words read";
  if (outside == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << outside << " words outside x " << area.left() << ".." << area.right()
                                       << " y " << area.top() << ".." << area.bottom() << first;
}

// No word is printed smaller than the smallest size of a fitted table: a
// word's box is at least its font's size high.
::testing::AssertionResult wordsReadable(const printertest::PdfWords& pdf) {
  int small = 0;
  std::string first;
  for (const printertest::PdfWord& w : pdf.words)
    if (w.box.height() < kSmallestTablePoints && small++ < 5)
      first += "\n  page " + std::to_string(w.page + 1) + " '" + w.text.left(40).toStdString() + "' " +
               std::to_string(w.box.height()) + " pt high";
  if (small == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << small << " words smaller than " << kSmallestTablePoints << " pt" << first;
}

// Every non-space token of the text is found whole in the printed words, in
// the order of the text: each line's tokens after the line's first one, and
// each line's first token after the previous line's (so that a table cut
// into column groups, its row labels repeated, reads in order too). A token
// is found whole when it starts and ends where printed words do (a word too
// long for a line is printed in pieces): a lost "0" is not found inside "10".
// The pages are read in the order they were drawn (pdftotext -raw): the
// words of -bbox come in its own reading order, which takes a table column
// by column.
::testing::AssertionResult tokensInOrder(const QString& text, const std::string& pdf) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  QString printed;
  std::vector<bool> edge{true};  // edge[i]: a printed word starts or ends before printed[i]
  for (const QString& word : printertest::runTool("pdftotext", {"-raw", QString::fromStdString(pdf), "-"})
                                 .normalized(QString::NormalizationForm_KC)
                                 .split(space, Qt::SkipEmptyParts)) {
    printed += word;
    edge.resize(printed.size(), false);
    edge.push_back(true);
  }
  auto wholeAt = [&](const QString& word, qsizetype from) {
    qsizetype found = printed.indexOf(word, from);
    while (found >= 0 && !(edge[found] && edge[found + word.size()])) found = printed.indexOf(word, found + 1);
    return found;
  };
  qsizetype lineFrom = 0;
  int tokens = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QStringList words = line.normalized(QString::NormalizationForm_KC).split(space, Qt::SkipEmptyParts);
    qsizetype at = lineFrom;
    for (qsizetype i = 0; i < words.size(); ++i) {
      const qsizetype found = wholeAt(words[i], at);
      if (found < 0)
        return ::testing::AssertionFailure() << "'" << words[i].toStdString() << "' of the line '"
                                             << line.toStdString() << "' is not printed (or not in order); printed from there: '"
                                             << printed.mid(at, 80).toStdString() << "'";
      at = found + words[i].size();
      if (i == 0) lineFrom = at;
      ++tokens;
    }
  }
  return ::testing::AssertionSuccess() << tokens << " tokens";
}

// The last line of each page (its lowest words) is none of the headings.
::testing::AssertionResult noHeadingClosesAPage(const printertest::PdfWords& pdf, const QStringList& headings) {
  std::map<int, double> lowest;
  for (const printertest::PdfWord& w : pdf.words)
    lowest[w.page] = std::max(lowest[w.page], w.box.top());
  std::map<int, QStringList> lastLine;
  for (const printertest::PdfWord& w : pdf.words)
    if (w.box.top() > lowest[w.page] - 1) lastLine[w.page].append(w.text);
  std::string closing;
  for (const auto& [page, words] : lastLine)
    if (headings.contains(words.join(' '))) closing += " page " + std::to_string(page + 1) + ": '" + words.join(' ').toStdString() + "'";
  if (closing.empty()) return ::testing::AssertionSuccess() << lastLine.size() << " pages";
  return ::testing::AssertionFailure() << "headings close pages:" << closing;
}

// The pages of a PDF at 60 dpi under the build folder's screenshots/.
void savePages(const std::string& pdf, const char* prefix) {
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  printertest::runTool("pdftoppm", {"-r", "60", "-png", QString::fromStdString(pdf), folder + "/" + prefix});
}

// Prints the window on each paper and checks the pages: every word inside
// the text area and none smaller than a fitted table's smallest size, every
// token of the window's text in order; `more` checks more of each print.
// The A4 pages are saved under `shot`.
void expectPrintedWhole(TRichEdWindow& window, const char* shot,
                        const std::function<void(const printertest::PdfWords&, const char*)>& more = {}) {
  const QString shown = window.toPlainText();
  for (const Paper& paper : kPapers) {
    printertest::TempFolder folder;
    QRectF area;
    const std::string pdf = printWindow(window, paper, folder, &area);
    ASSERT_TRUE(std::filesystem::exists(pdf)) << paper.name << " " << pdf;
    const printertest::PdfWords words = printertest::pdfWords(pdf);
    EXPECT_TRUE(wordsInside(words, area)) << paper.name;
    EXPECT_TRUE(wordsReadable(words)) << paper.name;
    EXPECT_TRUE(tokensInOrder(shown, pdf)) << paper.name;
    if (more) more(words, paper.name);
    if (paper.size == QPageSize::A4) savePages(pdf, shot);
    std::filesystem::remove(pdf);
  }
}

TEST_F(GoldenChartWindow, ThePrintedListingKeepsEveryCharacterInsideThePage) {
  TWAstroTexte* window = openChartListingWindow(context_, chart_, false);
  ASSERT_NE(window, nullptr);
  const QString shown = window->toPlainText();
  const QString shownRtf = QString::fromStdString(window->contentRtf());
  // The listing's headings: its lines in the title font (bold and underlined).
  QStringList headings;
  for (QTextBlock b = window->document()->begin(); b.isValid(); b = b.next())
    if (!b.text().trimmed().isEmpty() && !b.begin().atEnd() && b.begin().fragment().charFormat().fontUnderline())
      headings.append(b.text().simplified());
  ASSERT_GT(headings.size(), 10);
  ASSERT_TRUE(headings.contains("Sun rise and set")) << headings.join(" | ").toStdString();
  expectPrintedWhole(*window, "printed_listing_a4", [&](const printertest::PdfWords& words, const char* paper) {
    EXPECT_TRUE(noHeadingClosesAPage(words, headings)) << paper;
  });
  // The window shows what it showed.
  EXPECT_EQ(window->toPlainText(), shown);
  EXPECT_EQ(QString::fromStdString(window->contentRtf()), shownRtf);
}

// Papers of both standards, small and large, each in either orientation.
struct Sheet {
  Paper paper;
  QPageLayout::Orientation orientation;
  std::string name() const {
    return std::string(paper.name) + (orientation == QPageLayout::Portrait ? " portrait" : " landscape");
  }
};
std::vector<Sheet> sheets() {
  std::vector<Sheet> out;
  for (const Paper& paper : {Paper{QPageSize::A4, "A4"}, Paper{QPageSize::Letter, "Letter"}, Paper{QPageSize::A5, "A5"},
                             Paper{QPageSize::Legal, "Legal"}, Paper{QPageSize::A3, "A3"}})
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) out.push_back({paper, orientation});
  return out;
}

// A text window printed on a sheet, read back from the PDF: its pages, the
// words on each, and the last count of pages the "Printing" window showed.
struct PrintedPages {
  int pages = 0;
  std::vector<int> wordsOnPage;
  std::vector<std::vector<QString>> wordsOf;
  QString counted;
};
PrintedPages printPages(TRichEdWindow& window, const Sheet& sheet) {
  printertest::TempFolder folder;
  QRectF area;
  QStringList shown;
  const std::string pdf = printWindow(window, sheet.paper, folder, &area, sheet.orientation, &shown);
  PrintedPages out;
  out.pages = printertest::pdfPageCount(pdf);
  out.wordsOnPage.assign(static_cast<size_t>(std::max(0, out.pages)), 0);
  out.wordsOf.resize(out.wordsOnPage.size());
  for (const printertest::PdfWord& w : printertest::pdfWords(pdf).words)
    if (w.page >= 0 && w.page < out.pages) {
      ++out.wordsOnPage[static_cast<size_t>(w.page)];
      out.wordsOf[static_cast<size_t>(w.page)].push_back(w.text);
    }
  static const QRegularExpression count(QStringLiteral("Page \\d+ of (\\d+)$"));
  if (!shown.isEmpty())
    if (const QRegularExpressionMatch m = count.match(shown.back()); m.hasMatch()) out.counted = m.captured(1);
  std::filesystem::remove(pdf);
  return out;
}

// Every page printed holds some of the text, the last one too, and the
// "Printing" window counted the pages the file has.
::testing::AssertionResult everyPageHoldsText(const PrintedPages& printed) {
  if (printed.pages < 1) return ::testing::AssertionFailure() << "nothing printed";
  std::string blank;
  for (int page = 0; page < printed.pages; ++page)
    if (printed.wordsOnPage[static_cast<size_t>(page)] == 0) blank += " " + std::to_string(page + 1);
  if (!blank.empty())
    return ::testing::AssertionFailure() << "of " << printed.pages << " pages, these show no text:" << blank;
  if (printed.counted != QString::number(printed.pages))
    return ::testing::AssertionFailure() << "the Printing window counted " << printed.counted.toStdString()
                                         << " pages, the file has " << printed.pages;
  return ::testing::AssertionSuccess();
}

TEST_F(GoldenChartWindow, APrintedListingEndsOnAPageOfItsText) {
  TWAstroTexte* window = openChartListingWindow(context_, chart_, false);
  ASSERT_NE(window, nullptr);
  for (const Sheet& sheet : sheets()) EXPECT_TRUE(everyPageHoldsText(printPages(*window, sheet))) << sheet.name();
}

// A Result window whose lines fill its pages exactly, each line ended by a
// line end (as a script writes them), perhaps with blank lines after the
// last: the pages end with the last line, on every sheet. How many lines a
// page holds is read from the print of a longer text.
TEST_F(TextWindowWorld, APrintedResultThatFillsItsPagesMakesNoPageMore) {
  auto resultOf = [&](int lines, const char* after) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\n";
    text += after;
    auto output = std::make_unique<TMemFTxt>(1000, 500);
    output->Append(text.c_str());
    auto* result = new TWInterpretationTexte(nullptr, "Result", &output, &options_, true);
    opener_.openChild(result, "Result", kMdiScriptResult, 2856);
    result->SetupWindow();
    return result;
  };
  for (const Sheet& sheet : sheets()) {
    SCOPED_TRACE(sheet.name());
    const PrintedPages longer = printPages(*resultOf(250, ""), sheet);
    ASSERT_GT(longer.pages, 1);
    const int perPage = static_cast<int>(std::count(longer.wordsOf[0].begin(), longer.wordsOf[0].end(), "Line"));
    ASSERT_GT(perPage, 5);
    const struct {
      int lines;
      const char* after;
      int pages;
    } cases[] = {{perPage, "", 1}, {perPage, "\n\n\n", 1}, {perPage + 1, "", 2}, {2 * perPage, "\n", 2}};
    for (const auto& c : cases) {
      const PrintedPages printed = printPages(*resultOf(c.lines, c.after), sheet);
      EXPECT_EQ(printed.pages, c.pages) << c.lines << " lines, " << std::strlen(c.after) << " more line ends";
      EXPECT_TRUE(everyPageHoldsText(printed)) << c.lines << " lines, " << std::strlen(c.after) << " more line ends";
    }
  }
}

TEST_F(TextWindowWorld, APrintedScriptResultWrapsItsLongLinesAndLosesNothing) {
  QString longWords;
  while (longWords.size() < 200) longWords += QStringLiteral("Saturn%1 ").arg(longWords.size());
  longWords = longWords.left(200);
  const QString longToken = QString(200, QLatin1Char('x')).replace(99, 2, QStringLiteral("<>"));
  auto output = std::make_unique<TMemFTxt>(1000, 500);
  const std::string text = "Sun in Leo: the heart of the chart.\n" + longWords.toStdString() + "\n" +
                           longToken.toStdString() + "\n\tTabbed line\nLast line\n";
  output->Append(text.c_str());
  auto* result = new TWInterpretationTexte(nullptr, "Result", &output, &options_, true);
  opener_.openChild(result, "Result", kMdiScriptResult, 2856);
  result->SetupWindow();
  const QString shown = result->toPlainText();
  ASSERT_TRUE(shown.contains(longWords));
  expectPrintedWhole(*result, "printed_result_a4");
}

// A note after a tab stop whose prose is far wider than the page, and a
// table whose cell holds a word longer than the line: the cell wraps (the
// word broken) rather than being drawn ever smaller.
TEST_F(TextWindowWorld, APrintedCellTooWideForThePageWrapsAtAReadableSize) {
  QString prose;
  for (int n = 0; prose.size() < 3700; ++n) prose += QStringLiteral("Saturn%1 returns to its place. ").arg(n);
  const QString word(300, QLatin1Char('w'));
  const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 "
                          "\\pard\\tx1440 Note:\\tab " + prose.toStdString() + "\\par "
                          "\\pard\\tx1440\\tx2880 Row1\\tab 12.5\\tab 7\\par "
                          "\\pard\\tx1440\\tx2880 Row2\\tab " + word.toStdString() + "\\tab 8\\par "
                          "\\pard Last line\\par }";
  TRichEdWindow window(nullptr, nullptr, QString(), kNoColour, false);
  window.setCaption(QStringLiteral("Note"));
  TMemFTxt buffer(1000, 1000);
  buffer.Append(rtf.c_str());
  ASSERT_TRUE(window.LoadText(&buffer, true));
  ASSERT_TRUE(window.toPlainText().contains(word));
  expectPrintedWhole(window, "printed_note_a4");
}

// The check of the printed tokens finds a token only whole.
TEST(PaperCheck, ATokenIsFoundOnlyWhereAPrintedWordStartsAndEnds) {
  printertest::ensureApplication();
  TRichEdWindow window(nullptr, nullptr, QString(), kNoColour, false);
  window.setPlainText("10 312 Saturn");
  printertest::TempFolder folder;
  QRectF area;
  const std::string pdf = printWindow(window, kPapers[0], folder, &area);
  EXPECT_TRUE(tokensInOrder("10 312 Saturn", pdf));
  for (const char* lost : {"0", "12", "Sat"}) EXPECT_FALSE(tokensInOrder(lost, pdf)) << lost;
}

// ---- Tables fitted one by one ---------------------------------------------

// A document of a heading, a table of `columns` columns of `cell` at 12
// points with tab stops every `step` units (its second row's second column
// `wide` when given), and a paragraph of running text.
std::unique_ptr<QTextDocument> tableDocument(int columns, double step, const QString& cell,
                                             const QString& wide = {}) {
  auto doc = std::make_unique<QTextDocument>();
  QFont font("DejaVu Sans Mono");
  font.setPointSizeF(12);
  doc->setDefaultFont(font);
  QTextCursor cursor(doc.get());
  cursor.insertText("Divisional charts");
  QTextBlockFormat row;
  QList<QTextOption::Tab> tabs;
  for (int c = 1; c < columns; ++c) tabs.append(QTextOption::Tab(c * step, QTextOption::LeftTab));
  row.setTabPositions(tabs);
  for (int r = 0; r < 4; ++r) {
    cursor.insertBlock(row);
    QString line = QStringLiteral("Row%1").arg(r);
    for (int c = 1; c < columns; ++c)
      line += r == 1 && c == 2 && !wide.isEmpty() ? "\t" + wide : QStringLiteral("\t%1%2").arg(cell).arg(c);
    cursor.insertText(line);
  }
  cursor.insertBlock(QTextBlockFormat());
  cursor.insertText(QString("The running text wraps at the page. ").repeated(20));
  return doc;
}

struct FittedBlock {
  QString text;
  double points = 0;        // the smallest font size of the block
  double widest = 0;        // its widest line
  int lines = 0;
};

std::vector<FittedBlock> blocksOf(QTextDocument& doc) {
  doc.documentLayout()->documentSize();
  std::vector<FittedBlock> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    FittedBlock f;
    f.text = b.text();
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const double p = it.fragment().charFormat().fontPointSize();
      const double points = p > 0 ? p : doc.defaultFont().pointSizeF();
      if (f.points == 0 || points < f.points) f.points = points;
    }
    if (const QTextLayout* layout = b.layout()) {
      f.lines = layout->lineCount();
      for (int l = 0; l < layout->lineCount(); ++l)
        f.widest = std::max(f.widest, layout->lineAt(l).naturalTextWidth());
    }
    out.push_back(f);
  }
  return out;
}

// The shown document laid out for A4 paper on a PDF printer (which the
// layout keeps as its device), 2 cm from the edges.
std::unique_ptr<QTextDocument> onA4(const QTextDocument& shown) {
  printertest::ensureApplication();
  static QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  const double margin = 75;  // 2 cm at 96 dpi
  return paperDocument(shown, &printer, QSizeF(printer.width(), printer.height()), margin);
}

TEST(PaperText, EachTableIsFittedOnItsOwnAndTheRestKeepsItsSize) {
  struct Case {
    const char* what;
    int columns;
    double step;
    bool smaller;  // drawn smaller than 12 points
    bool groups;   // cut into column groups
  };
  const Case cases[] = {
      {"narrow table", 4, 80, false, false},
      {"table somewhat too wide", 8, 80, true, false},
      {"table far too wide", 30, 80, true, true},
  };
  for (const Case& c : cases) {
    auto shown = tableDocument(c.columns, c.step, "12.34");
    auto paper = onA4(*shown);
    // The width the text may fill, in the layout's units: that of a wrapped line.
    const std::vector<FittedBlock> blocks = blocksOf(*paper);
    ASSERT_GE(blocks.size(), 6u) << c.what;
    const FittedBlock& running = blocks.back();
    ASSERT_GT(running.lines, 1) << c.what << ": the running text wraps";
    const QTextBlock last = paper->lastBlock();
    const double width = last.layout()->lineAt(0).width();
    EXPECT_EQ(running.points, 12) << c.what;
    EXPECT_EQ(blocks.front().points, 12) << c.what << ": the heading keeps its size";
    int labelRows = 0;
    for (size_t i = 1; i + 1 < blocks.size(); ++i) {
      const FittedBlock& b = blocks[i];
      if (b.text.isEmpty()) continue;  // the line between two column groups
      EXPECT_EQ(b.lines, 1) << c.what << ": a table row never wraps: " << b.text.toStdString();
      EXPECT_LE(b.widest, width) << c.what << ": " << b.text.toStdString();
      EXPECT_GE(b.points, kSmallestTablePoints - 0.01) << c.what;
      EXPECT_EQ(b.points < 11.99, c.smaller) << c.what << " " << b.points;
      if (b.text.startsWith("Row0")) ++labelRows;
    }
    EXPECT_EQ(labelRows > 1, c.groups) << c.what << ": the row labels repeat in each group";
    // Every cell is printed once, each after its row label.
    QString all;
    for (const FittedBlock& b : blocks) all += b.text + "\n";
    for (int col = 1; col < c.columns; ++col)
      EXPECT_EQ(all.count(QStringLiteral("12.34%1\t").arg(col)) + all.count(QStringLiteral("12.34%1\n").arg(col)), 4)
          << c.what << " column " << col;
    // The shown document is left as it was.
    EXPECT_EQ(shown->blockCount(), 6) << c.what;
  }
}

// A cell holding a word longer than the line, in a table too wide for the
// page: the table keeps a readable size and that cell wraps, its word
// broken; no line passes the width and no character is lost.
TEST(PaperText, ACellTooWideAtTheSmallestSizeWrapsInsideItsGroup) {
  const QString word(300, QLatin1Char('w'));
  for (const int columns : {4, 30}) {
    auto shown = tableDocument(columns, 80, "12.34", word);
    auto paper = onA4(*shown);
    const std::vector<FittedBlock> blocks = blocksOf(*paper);
    const double width = paper->lastBlock().layout()->lineAt(0).width();
    QString all;
    for (const FittedBlock& b : blocks) {
      if (b.text.isEmpty()) continue;  // the line between two column groups
      EXPECT_GE(b.points, kSmallestTablePoints - 0.01) << columns << " " << b.text.left(40).toStdString();
      EXPECT_LE(b.widest, width) << columns << " " << b.text.left(40).toStdString();
      all += b.text;
    }
    EXPECT_TRUE(all.contains(word)) << columns;
    for (int col = 1; col < columns; ++col) {
      if (col == 2) continue;  // the wide cell's column
      EXPECT_TRUE(all.contains(QStringLiteral("12.34%1").arg(col))) << columns << " column " << col;
    }
  }
}

// Whatever the text before it, a heading (bold and underlined, as the
// listings' title font) is printed on the page of the first line after it,
// the blank line between them aside.
TEST(PaperText, AHeadingIsPrintedOnThePageOfItsFirstLine) {
  QTextCharFormat body, title;
  title.setFontWeight(QFont::Bold);
  title.setFontUnderline(true);
  auto pageOf = [](const QTextDocument& doc, const QTextBlock& block) {
    const QTextLayout* layout = block.layout();
    return static_cast<int>((layout->position().y() + layout->lineAt(0).y()) / doc.pageSize().height());
  };
  for (int before = 30; before < 90; ++before) {
    QTextDocument shown;
    QTextCursor cursor(&shown);
    for (int i = 0; i < before; ++i) cursor.insertText(QStringLiteral("Line %1\n").arg(i), body);
    cursor.insertText("Sun rise and set", title);
    cursor.insertText("\n\n", body);
    cursor.insertText("Sunrise UT: 1999-08-01\nSunset UT: 1999-08-01", body);
    auto paper = onA4(shown);
    paper->documentLayout()->documentSize();
    QTextBlock heading = paper->begin();
    while (heading.isValid() && heading.text() != "Sun rise and set") heading = heading.next();
    ASSERT_TRUE(heading.isValid()) << before;
    const QTextBlock first = heading.next().next();
    ASSERT_EQ(first.text(), "Sunrise UT: 1999-08-01") << before;
    EXPECT_EQ(pageOf(*paper, heading), pageOf(*paper, first)) << before << " lines before the heading";
  }
}

}  // namespace
