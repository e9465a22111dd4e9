#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPageSize>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QPainter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "data/options.h"
#include "display/printer.h"
#include "display/tests/printertestsupport.h"
#include "display/tests/printserver.h"
#include "foundation/temporaries.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/tests/temporarynames.h"
#include "foundation/tests/unreadfifo.h"
#include "platform/msgbox.h"
#include "platform/qt/tests/markuptexts.h"

using namespace display;
using printertest::TempFolder;

namespace {

// Answers the dialogs as a user would, after an optional change to the printer.
class FakePrintDialogs final : public PrintDialogs {
 public:
  bool print(QWidget*, QPrinter& printer, int minPage, int maxPage) override {
    ++printCalls;
    offered = {minPage, maxPage};
    if (change) change(printer);
    return answer;
  }
  bool pageSetup(QWidget*, QPrinter& printer) override {
    ++setupCalls;
    if (change) change(printer);
    return answer;
  }
  bool answer = true;
  std::function<void(QPrinter&)> change;
  int printCalls = 0, setupCalls = 0;
  std::pair<int, int> offered;
};

// A plain text of `count` lines "Line 1", "Line 2", ..., each ended by a line end.
void setLines(QTextDocument& text, int count) {
  QString lines;
  for (int i = 1; i <= count; ++i) lines += QString("Line %1\n").arg(i);
  text.setPlainText(lines);
}

class ScopedPrintDialogs {
 public:
  explicit ScopedPrintDialogs(PrintDialogs& d) : previous_(setPrintDialogs(&d)) {}
  ~ScopedPrintDialogs() { setPrintDialogs(previous_); }

 private:
  PrintDialogs* previous_;
};

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printertest::ensureApplication();
    owned_ = std::make_unique<TImprimante>();
    printertest::printToPdf(printer(), pdf());
  }
  std::string pdf() const { return folder_.path("out.pdf"); }

  TempFolder folder_;
  FakePrintDialogs dialogs_;
  ScopedPrintDialogs scoped_{dialogs_};
  TImprimante& printer() { return *owned_; }
  std::unique_ptr<TImprimante> owned_;
};

TEST(ChartPrintRect, MarginsOfAHundredTwipsAtThePrinterResolution) {
  const QRect r = chartPrintRect(QSize(4800, 6600), 600, 600);
  EXPECT_EQ(r.left(), 42);  // 41.67 rounded
  EXPECT_EQ(r.top(), 42);
  EXPECT_EQ(r.right() + 1, 4758);
  EXPECT_EQ(r.bottom() + 1, 6558);
  const QRect screen = chartPrintRect(QSize(800, 600), 96, 72);
  EXPECT_EQ(screen, QRect(QPoint(7, 5), QPoint(792, 594)));
}

TEST_F(PrinterTest, TheChartPrintoutDrawsOnceOnPageOne) {
  std::unique_ptr<Options> options = makeDefaultOptions();
  int calls = 0;
  QRect drawn;
  TPrintoutImprimeCarte printout("Wheel", &options, [&](QPainter& painter, const QRect& rect) {
    ++calls;
    drawn = rect;
    painter.drawEllipse(rect);
  });
  int minPage = 0, maxPage = 0, fromPage = 0, toPage = 0;
  printout.GetDialogInfo(minPage, maxPage, fromPage, toPage);
  EXPECT_EQ((std::vector<int>{minPage, maxPage, fromPage, toPage}), (std::vector<int>{1, 1, 1, 1}));

  ASSERT_TRUE(printer().Print(nullptr, printout, true));
  EXPECT_EQ(dialogs_.printCalls, 1);
  EXPECT_EQ(dialogs_.offered, (std::pair<int, int>{1, 1}));
  EXPECT_EQ(calls, 1);
  const QPrinter& p = printer().printer();
  EXPECT_EQ(drawn, chartPrintRect(QSize(p.width(), p.height()), p.logicalDpiX(), p.logicalDpiY()));
  EXPECT_EQ(printertest::pdfPageCount(pdf()), 1);
  EXPECT_EQ(printertest::pdfTitle(pdf()), "Wheel");

  // A page other than the first, no options, another picture type: nothing drawn.
  QImage scratch(100, 100, QImage::Format_RGB32);
  QPainter painter(&scratch);
  printout.PrintPage(2, painter, scratch.size(), 96, 96);
  EXPECT_EQ(calls, 1);
  options->pictureType = 1;
  printout.PrintPage(1, painter, scratch.size(), 96, 96);
  EXPECT_EQ(calls, 1);
  std::unique_ptr<Options> none;
  TPrintoutImprimeCarte blank("Wheel", &none, [&](QPainter&, const QRect&) { ++calls; });
  blank.PrintPage(1, painter, scratch.size(), 96, 96);
  EXPECT_EQ(calls, 1);
}

TEST_F(PrinterTest, CancelInThePrintDialogPrintsNothing) {
  std::unique_ptr<Options> options = makeDefaultOptions();
  int calls = 0;
  TPrintoutImprimeCarte printout("Wheel", &options, [&](QPainter&, const QRect&) { ++calls; });
  dialogs_.answer = false;
  EXPECT_FALSE(printer().Print(nullptr, printout, true));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf()));
}

TEST_F(PrinterTest, PageSetupCancelRestoresAndOkKeeps) {
  QPrinter& p = printer().printer();
  p.setPageOrientation(QPageLayout::Portrait);
  p.setPageSize(QPageSize(QPageSize::A4));
  const QString firstFile = p.outputFileName();
  const QString otherFile = QString::fromStdString(folder_.path("other.pdf"));

  dialogs_.change = [&](QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setOutputFileName(otherFile);
  };
  dialogs_.answer = false;
  EXPECT_FALSE(printer().PageSetup(nullptr));
  EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(p.outputFileName(), firstFile);
  EXPECT_FALSE(printer().hasSavedSettings());

  dialogs_.answer = true;
  EXPECT_TRUE(printer().PageSetup(nullptr));
  EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::Letter);
  EXPECT_EQ(p.outputFileName(), otherFile);
  EXPECT_FALSE(printer().hasSavedSettings());
  EXPECT_EQ(dialogs_.setupCalls, 2);
}

TEST_F(PrinterTest, RichTextPrintsPaginatedUnderItsTitle) {
  QTextDocument shortText;
  shortText.setPlainText("Birth data\nSun 12d34");
  ASSERT_TRUE(printer().PrintDocument(nullptr, shortText, "Korvanta", true));
  EXPECT_EQ(printertest::pdfPageCount(pdf()), 1);
  EXPECT_EQ(printertest::pdfTitle(pdf()), "Korvanta");
  EXPECT_TRUE(printertest::pdfText(pdf()).contains("Birth data"));

  QTextDocument longText;
  setLines(longText, 300);
  ASSERT_TRUE(printer().PrintDocument(nullptr, longText, "Long", false));
  EXPECT_GT(printertest::pdfPageCount(pdf()), 3);
  EXPECT_TRUE(printertest::pdfText(pdf()).contains("Line 300"));
}

// A text longer than one layout of Qt can measure (2^25 units: about 2,400
// A4 pages at 1200 dots per inch; here 26,000 lines of 72 points, nearly
// 3,000 pages, in paragraphs of three lines that the pages cut) prints every
// page: each line once (in what the file holds, not only what it shows) and
// in order, no page blank. One paragraph longer than that is said in one
// box, and nothing is written.
TEST_F(PrinterTest, ATextLongerThanOneLayoutPrintsEveryLineOnce) {
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  constexpr int kLines = 26000;
  QString lines;
  for (int i = 1; i <= kLines; ++i) {
    if (i > 1) lines += i % 3 == 1 ? QChar('\n') : QChar(QChar::LineSeparator);
    lines += QString("Line %1").arg(i, 5, 10, QChar('0'));
  }
  QTextDocument text;
  text.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 72));
  text.setPlainText(lines);
  {  // space before each paragraph, as a script's result may have
    QTextCursor all(&text);
    all.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setTopMargin(12);
    all.mergeBlockFormat(spaced);
  }
  ASSERT_TRUE(printer().PrintDocument(nullptr, text, "Long", false));
  EXPECT_TRUE(boxes.messages().empty());
  const int pages = printertest::pdfPageCount(pdf());
  EXPECT_GT(pages, (1 << 25) / printer().printer().height()) << "more pages than one layout holds";
  const QStringList sheets = printertest::pdfText(pdf()).split(QLatin1Char('\f'));
  ASSERT_GE(sheets.size(), pages);
  static const QRegularExpression line(QStringLiteral("Line (\\d{5})"));
  int next = 1, blank = 0;
  bool inOrder = true;
  for (int page = 0; page < pages; ++page) {
    int onPage = 0;
    for (auto it = line.globalMatch(sheets[page]); it.hasNext(); ++onPage) {
      const int number = it.next().captured(1).toInt();
      if (number != next++ && inOrder) {
        inOrder = false;
        ADD_FAILURE() << "line " << number << " where " << next - 1 << " was due, on page " << page + 1;
      }
    }
    if (onPage == 0) ++blank;
  }
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(next - 1, kLines) << "lines printed";
  EXPECT_EQ(blank, 0) << "blank pages";

  std::filesystem::remove(pdf());
  QTextDocument paragraph;
  paragraph.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 72));
  paragraph.setPlainText(lines.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator)));
  EXPECT_FALSE(printer().PrintDocument(nullptr, paragraph, "Long", false));
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0].text,
            "The document \"Long\" cannot be printed: one of its paragraphs is too long to be laid out on pages.\n"
            "Nothing was printed.");
  EXPECT_FALSE(std::filesystem::exists(pdf()));
}

// A long text that one layout holds prints as that layout pages it: every
// page full down to its foot but the last, each paragraph once and in order
// (here 2,500 paragraphs of three to eight lines of plain text, about 120 A4
// pages, most of them cut inside a paragraph).
TEST_F(PrinterTest, ALongTextOneLayoutHoldsFillsEveryPageButTheLast) {
  constexpr int kParagraphs = 2500;
  QString text;
  for (int i = 1; i <= kParagraphs; ++i) {
    if (i > 1) text += QLatin1Char('\n');
    text += QString("Paragraph %1 ").arg(i, 4, 10, QChar('0')) + QString("word ").repeated(20 + (i % 7) * 9);
  }
  QTextDocument shown;
  shown.setPlainText(text);
  ASSERT_TRUE(printer().PrintDocument(nullptr, shown, "Paragraphs", false));
  const int pages = printertest::pdfPageCount(pdf());
  const QStringList sheets = printertest::pdfText(pdf()).split(QLatin1Char('\f'));
  ASSERT_GT(pages, 100);
  ASSERT_GE(sheets.size(), pages);
  auto linesOn = [&](int page) {
    int lines = 0;
    for (const QString& line : sheets[page].split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) ++lines;
    return lines;
  };
  const int full = linesOn(0);
  for (int page = 1; page + 1 < pages; ++page) EXPECT_EQ(linesOn(page), full) << "lines on page " << page + 1;
  static const QRegularExpression start(QStringLiteral("Paragraph (\\d{4})"));
  int next = 1;
  for (auto it = start.globalMatch(sheets.join(QString())); it.hasNext();) {
    const int number = it.next().captured(1).toInt();
    ASSERT_EQ(number, next) << "paragraph " << number << " where " << next << " was due";
    ++next;
  }
  EXPECT_EQ(next - 1, kParagraphs);
}

// The pages of the range chosen in the print dialog, as the whole print has
// them: "Pages from 2 to 3" of a long text holds two pages. A range that
// runs past the end prints the pages the text has; one that holds none of
// them prints nothing, says so and leaves the earlier file as it was.
TEST_F(PrinterTest, ARichTextPrintsThePagesChosen) {
  QString lines;
  for (int i = 1; i <= 300; ++i) lines += QString("Line %1\n").arg(i, 3, 10, QChar('0'));
  QTextDocument text;
  text.setPlainText(lines);
  ASSERT_TRUE(printer().PrintDocument(nullptr, text, "Long", true));
  const int all = printertest::pdfPageCount(pdf());
  ASSERT_GE(all, 4);
  const std::string whole = folder_.path("whole.pdf");
  std::filesystem::rename(pdf(), whole);

  const struct {
    int from, to;
    int first, count;  // of the whole print
  } cases[] = {{2, 3, 2, 2}, {3, 3, 3, 1}, {all - 1, all + 3, all - 1, 2}, {1, all, 1, all}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pages " << c.from << " to " << c.to);
    std::filesystem::remove(pdf());
    dialogs_.change = [&](QPrinter& p) {
      p.setPrintRange(QPrinter::PageRange);
      p.setFromTo(c.from, c.to);
    };
    ASSERT_TRUE(printer().PrintDocument(nullptr, text, "Long", true));
    EXPECT_EQ(printertest::pdfPageCount(pdf()), c.count);
    EXPECT_EQ(printertest::pdfText(pdf()), printertest::pdfText(whole, c.first, c.first + c.count - 1));
  }

  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  std::ofstream(pdf()) << "earlier";
  boxes.queueAnswer(msgbox::Answer::yes);  // replace it
  dialogs_.change = [&](QPrinter& p) {
    p.setPrintRange(QPrinter::PageRange);
    p.setFromTo(all + 1, all + 2);
  };
  EXPECT_FALSE(printer().PrintDocument(nullptr, text, "Long", true));
  ASSERT_FALSE(boxes.messages().empty());
  EXPECT_EQ(boxes.messages().back().text, QString("The pages %1-%2 are not in the document: it has %3 pages.\n"
                                                  "Nothing was printed.")
                                              .arg(all + 1)
                                              .arg(all + 2)
                                              .arg(all)
                                              .toStdString());
  std::ifstream earlier(pdf());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");

  // The next print without the dialog prints every page again.
  std::filesystem::remove(pdf());
  ASSERT_TRUE(printer().PrintDocument(nullptr, text, "Long", false));
  EXPECT_EQ(printertest::pdfPageCount(pdf()), all);
}

TEST_F(PrinterTest, AJobThePrinterRefusesIsSaidAndNotTakenForPrinted) {
  // An output file in a folder that does not exist: nothing can be written.
  const std::string refused = folder_.path("missing/out.pdf");
  printer().printer().setOutputFileName(QString::fromStdString(refused));
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  std::unique_ptr<Options> options = makeDefaultOptions();
  TPrintoutImprimeCarte printout("Wheel", &options, [](QPainter&, const QRect&) {});
  QTextDocument text;
  text.setPlainText("Birth data");
  const struct {
    const char* what;
    std::function<bool()> print;
  } jobs[] = {
      {"chart", [&] { return printer().Print(nullptr, printout, true); }},
      {"rich text", [&] { return printer().PrintDocument(nullptr, text, "Korvanta", true); }},
  };
  for (const auto& job : jobs) {
    boxes.clear();
    EXPECT_FALSE(job.print()) << job.what;
    ASSERT_EQ(boxes.messages().size(), 1u) << job.what;
    EXPECT_EQ(boxes.messages()[0].text,
              "The document could not be printed on " + refused + ".\nNo such file or directory. No file was written.");
    EXPECT_EQ(boxes.messages()[0].caption, "Error");
    EXPECT_EQ(boxes.messages()[0].icon, msgbox::exclamation);
  }
  EXPECT_FALSE(std::filesystem::exists(refused));
}

// A job for a printer of the print system that does not take it: a queue
// that refuses jobs, one removed after it was chosen (as while the print
// dialog is open), the print server stopped. The job is not taken for
// printed: one box names the printer and the print system's reason, and the
// print system holds no job. A paused queue takes the job and holds it, all
// its pages: no failure, no box. The print system's reason is in the user's
// language where Windows-1252 holds its letters (the print server's French
// under fr_FR, with its letters) and in English otherwise (ru_RU: libcups
// asks the server in English), as under C.UTF-8; a text the server has no
// French for is English under fr_FR too.
TEST(PrintQueue, AJobThePrintSystemDoesNotTakeIsSaidWithItsReason) {
  printertest::ensureApplication();
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  printertest::AcceptingPrintDialogs dialogs;
  ScopedPrintDialogs scopedDialogs(dialogs);
  std::unique_ptr<Options> options = makeDefaultOptions();
  TPrintoutImprimeCarte chart("Wheel", &options, [](QPainter& painter, const QRect& rect) {
    painter.drawText(rect, Qt::AlignCenter, "Wheel");
  });
  QTextDocument text;
  setLines(text, 150);
  const auto refuse = [](printertest::PrintServer& s) { return s.refuse("Office", "Paper jam"); };
  const auto remove = [](printertest::PrintServer& s) { return s.remove("Office"); };
  const auto refused = [](const char* reason) {
    return [reason](const printertest::PrintServer&) { return "The print system refused the job: " + std::string(reason); };
  };
  const char* const notAccepting = "Destination \"Office\" is not accepting jobs.";
  const char* const noPrinter = "The printer or class does not exist.";
  const struct {
    const char* what;
    std::function<bool(printertest::PrintServer&)> change;  // what happens to the queue Office
    std::function<std::string(const printertest::PrintServer&)> reason;  // none: the job is taken
    UserLocale user = kCUtf8;
  } cases[] = {
      {"a queue that refuses jobs", refuse, refused(notAccepting)},
      {"a queue removed", remove, refused(noPrinter)},
      {"the print server stopped", [](printertest::PrintServer& s) { return s.stop(), true; },
       [](const printertest::PrintServer& s) { return "The print system cannot be reached at " + s.socket() + "."; }},
      {"a paused queue", [](printertest::PrintServer& s) { return s.pause("Office"); }, nullptr},
      {"a queue that refuses jobs", refuse,
       refused("La destination \xAB\xA0Office\xA0\xBB n\x92" "accepte pas de t\xE2" "che."), kFrench},
      {"a queue that refuses jobs", refuse, refused(notAccepting), kRussian},
      {"a queue removed", remove, refused(noPrinter), kFrench},
      {"a queue removed", remove, refused(noPrinter), kRussian},
  };
  for (const auto& c : cases) {
    UserLanguage language(c.user.locale, c.user.language);
    if (!language.taken()) {
      ADD_FAILURE() << c.user.locale << " is not installed (scripts/install-deps makes it)";
      continue;
    }
    const struct {
      const char* what;
      std::function<bool(TImprimante&)> print;
      int pages;  // the pages made (0: as the text lays out)
    } roads[] = {
        {"chart", [&](TImprimante& p) { return p.Print(nullptr, chart, true); }, 1},
        {"rich text", [&](TImprimante& p) { return p.PrintDocument(nullptr, text, "Korvanta", true); }, 0},
    };
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(c.what) + ", " + road.what + ", " + c.user.locale);
      printertest::PrintServer server;
      PRINT_SERVER_OR_SKIP(server);
      ASSERT_TRUE(server.addQueue("Office", true));
      TImprimante printer;
      ASSERT_EQ(printer.printer().printerName(), "Office");
      ASSERT_TRUE(c.change(server));
      boxes.clear();
      const bool printed = road.print(printer);
      if (c.reason) {
        EXPECT_FALSE(printed);
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].text, "The document could not be printed on Office.\n" + c.reason(server));
        EXPECT_EQ(boxes.messages()[0].caption, "Error");
        EXPECT_EQ(boxes.messages()[0].icon, msgbox::exclamation);
        EXPECT_TRUE(server.documents().empty());
        continue;
      }
      EXPECT_TRUE(printed);
      EXPECT_TRUE(boxes.messages().empty()) << boxes.messages().front().text;
      EXPECT_NE(server.jobs("Office").find("Office-1 "), std::string::npos) << server.jobs("Office");
      const std::vector<std::string> held = server.documents();
      ASSERT_EQ(held.size(), 1u);
      // The job holds every page made: those the same job makes in a file.
      int pages = road.pages;
      if (pages == 0) {
        TempFolder folder;
        TImprimante onFile;
        printertest::printToPdf(onFile, folder.path("text.pdf"));
        onFile.printer().setPageLayout(printer.printer().pageLayout());
        ASSERT_TRUE(onFile.PrintDocument(nullptr, text, "Korvanta", false));
        pages = printertest::pdfPageCount(folder.path("text.pdf"));
        EXPECT_GT(pages, 1);
      }
      EXPECT_EQ(printertest::pdfPageCount(held[0]), pages);
    }
  }
}

// A PDF that cannot be written whole (the disk full, here the file-size
// limit) never takes the place of the earlier file: the job says so with the
// path and the reason, and leaves nothing beside it.
TEST_F(PrinterTest, APdfNotWrittenWholeKeepsTheEarlierFile) {
  const std::string earlier = "%PDF-1.4 the earlier printout\n%%EOF\n";
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  std::unique_ptr<Options> options = makeDefaultOptions();
  TPrintoutImprimeCarte printout("Wheel", &options, [](QPainter& painter, const QRect& rect) {
    for (int line = 0; line < 400; ++line)
      painter.drawText(rect.left(), rect.top() + line * 20, QString("House %1 cusp line %2").arg(line % 12).arg(line));
  });
  QTextDocument text;
  setLines(text, 300);
  const struct {
    const char* what;
    std::function<bool()> print;
  } jobs[] = {
      {"chart", [&] { return printer().Print(nullptr, printout, false); }},
      {"rich text", [&] { return printer().PrintDocument(nullptr, text, "Korvanta", false); }},
  };
  auto folderHolds = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.dir()))
      names.push_back(entry.path().filename().string());
    return names;
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.what);
    std::ofstream(pdf(), std::ios::binary) << earlier;
    boxes.clear();
    boxes.queueAnswer(msgbox::Answer::yes);  // replace it
    {
      ScopedFileSizeLimit limit(4096);
      EXPECT_FALSE(job.print());
    }
    ASSERT_EQ(boxes.messages().size(), 2u);
    EXPECT_EQ(boxes.messages()[1].text, "The document could not be printed on " + pdf() +
                                            ".\nFile too large. The earlier file is kept as it was.");
    EXPECT_EQ(boxes.messages()[1].icon, msgbox::exclamation);
    std::ifstream kept(pdf(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), earlier);
    EXPECT_EQ(folderHolds(), std::vector<std::string>{"out.pdf"});

    // With room the same job replaces it whole.
    boxes.clear();
    boxes.queueAnswer(msgbox::Answer::yes);
    ASSERT_TRUE(job.print());
    EXPECT_GE(printertest::pdfPageCount(pdf()), 1);
    EXPECT_EQ(folderHolds(), std::vector<std::string>{"out.pdf"});
    EXPECT_EQ(printer().printer().outputFileName().toStdString(), pdf());
  }
}

// Printing to a FIFO with a reader, or to a device node of its own (root
// only), never puts a regular file in its place: the job is refused before
// it prints, with the reason, and the node stays as it was. Through a link
// the file it names takes the PDF and the link stays.
TEST_F(PrinterTest, PrintToFileWritesOnlyARegularFileThroughItsLink) {
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  std::unique_ptr<Options> options = makeDefaultOptions();
  TPrintoutImprimeCarte printout("Wheel", &options, [](QPainter& painter, const QRect& rect) {
    painter.drawText(rect.left(), rect.top() + 20, "Wheel");
  });
  std::vector<std::pair<std::string, mode_t>> nodes = {{"out.fifo", S_IFIFO | 0600}};
  if (::geteuid() == 0) nodes.push_back({"out.null", S_IFCHR | 0666});
  for (const auto& [name, mode] : nodes) {
    SCOPED_TRACE(name);
    const std::string node = folder_.path(name);
    ASSERT_EQ(::mknod(node.c_str(), mode, makedev(1, 3)), 0);
    const int reader = S_ISFIFO(mode) ? ::open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    printertest::printToPdf(printer(), node);
    boxes.clear();
    boxes.queueAnswer(msgbox::Answer::yes);  // replace it
    EXPECT_FALSE(printer().Print(nullptr, printout, false));
    ASSERT_FALSE(boxes.messages().empty());
    EXPECT_EQ(boxes.messages().back().text, "The document could not be printed on " + node +
                                                ".\nnot a regular file. The earlier file is kept as it was.");
    struct stat st {};
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, mode & S_IFMT);
    if (reader >= 0) {
      char byte;
      EXPECT_LE(::read(reader, &byte, 1), 0);
      ::close(reader);
    }
    ::unlink(node.c_str());
  }
  std::filesystem::create_directory(folder_.dir() / "real");
  const std::string real = folder_.path("real/wheel.pdf"), link = folder_.path("wheel.pdf");
  std::ofstream(real) << "old";
  std::filesystem::create_symlink(real, link);
  printertest::printToPdf(printer(), link);
  boxes.clear();
  boxes.queueAnswer(msgbox::Answer::yes);
  ASSERT_TRUE(printer().Print(nullptr, printout, false));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_GE(printertest::pdfPageCount(real), 1);
  for (const auto& e : std::filesystem::directory_iterator(folder_.dir()))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

// The "Printing" window of the job under way, or null.
QProgressDialog* printingWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "Printing" && w->isVisible()) return qobject_cast<QProgressDialog*>(w);
  return nullptr;
}

// Presses the Cancel button of the "Printing" window as a user would.
bool pressCancel() {
  QProgressDialog* window = printingWindow();
  if (!window) return false;
  for (QPushButton* button : window->findChildren<QPushButton*>())
    if (button->text() == "Cancel") {
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
  return false;
}

// Pages drawn one by one; on a chosen page the user presses Cancel.
class PageLoop final : public Printout {
 public:
  PageLoop(int pages, int cancelOn) : Printout("Long job"), pages_(pages), cancelOn_(cancelOn) {}
  void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) const override {
    minPage = fromPage = 1;
    maxPage = toPage = pages_;
  }
  void PrintPage(int page, QPainter& painter, const QSize& size, int, int) override {
    drawn.push_back(page);
    shown.push_back(printingWindow() != nullptr);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QString("Page %1").arg(page));
    if (page == 2) {
      // The window as the user sees it while the pages are made.
      const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
      QDir().mkpath(folder);
      if (QProgressDialog* window = printingWindow()) window->grab().save(folder + "/printing_window.png");
    }
    if (page == cancelOn_) cancelled = pressCancel();
  }
  std::vector<int> drawn;
  std::vector<bool> shown;
  bool cancelled = false;

 private:
  int pages_, cancelOn_;
};

// The temporaries print jobs stopped before their end left beside the file
// (a killed run's) go when the next job prints there; a running job's stays,
// and so does a file named as an earlier version named its temporaries, older
// than any job takes: a user's file may bear that name.
TEST_F(PrinterTest, APrintRemovesTheTemporariesOfStoppedJobsBesideItsFile) {
  forgetSweptFoldersForTesting();
  const std::string killed = temporaryOf("out.pdf", endedProcess(), temporaryHost(), temporarySpace(), ".pdf");
  const std::string running = temporaryOf("out.pdf", ::getppid(), temporaryHost(), temporarySpace(), ".pdf");
  const std::string earlier = "out.pdf.~print.aB3xYz.pdf";
  for (const std::string& name : {killed, running, earlier}) std::ofstream(folder_.path(name)) << "%PDF-1.4";
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(folder_.path(earlier), longAgo);
  std::unique_ptr<Options> options = makeDefaultOptions();
  TPrintoutImprimeCarte printout("Wheel", &options, [&](QPainter& painter, const QRect& rect) { painter.drawEllipse(rect); });
  ASSERT_TRUE(printer().Print(nullptr, printout, true));
  EXPECT_EQ(printertest::pdfPageCount(pdf()), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_.path(killed)));
  EXPECT_TRUE(std::filesystem::exists(folder_.path(earlier)));
  EXPECT_TRUE(std::filesystem::exists(folder_.path(running)));
}

// Runs Qt's own print dialog as a user would: with `file` set, chooses
// "Print to File (PDF)" in the list of printers (the last entry; the dialog
// preselects the system's default printer when there is one) and that
// file; then presses Print once, and closes the dialog if it is still open;
// a box of Qt's own is answered No.
class PrintButtonPresser {
 public:
  explicit PrintButtonPresser(QString file = {}) : file_(std::move(file)) {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        qtBoxes.push_back(box->text().toStdString());
        box->reject();
      } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
        if (!file_.isEmpty() && !pressed) chooseFile(*dialog);
        if (pressed) {
          // The dialog as the user sees it after a file was refused.
          if (!shot.isEmpty()) {
            const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
            QDir().mkpath(folder);
            dialog->grab().save(folder + "/" + shot);
          }
          dialog->reject();
          return;
        }
        pressed = true;
        // Clicked from the event loop, not from this timer: a box the click
        // opens is then still answered by the next ticks.
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
          QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Ok), "click", Qt::QueuedConnection);
      }
    });
    timer_.start();
  }
  bool pressed = false;
  std::vector<std::string> qtBoxes;
  QString shot;  // the file name of a picture of the dialog left open
  QString offered;  // the printer the dialog had chosen when it opened

 private:
  void chooseFile(QPrintDialog& dialog) {
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!printers || !field) return ADD_FAILURE() << "no list of printers or no file field in the print dialog";
    offered = printers->currentText();
    printers->setCurrentIndex(printers->count() - 1);
    field->setText(file_);
  }

  QString file_;
  QTimer timer_;
};

// Print in Qt's print dialog checks the chosen file by the rule of every
// writer before anything opens it: a FIFO no program reads is refused at
// once (the dialog stays open), a link to a file not made yet is kept and
// nothing is made at its target until the job prints there, through it.
// The same whether the print system has no printer (the dialog offers only
// the file) or a default one (the dialog chooses it, the user the file).
TEST_F(PrinterTest, ThePrintDialogChecksTheFileWithoutOpeningIt) {
  for (const bool withPrinter : {false, true}) {
    SCOPED_TRACE(withPrinter ? "a default printer" : "no printer");
    printertest::PrintServer server;
    PRINT_SERVER_OR_SKIP(server);
    if (withPrinter) {
      ASSERT_TRUE(server.addQueue("Office", true));
    }
    TempFolder folder;
    owned_ = std::make_unique<TImprimante>();
    EXPECT_EQ(printer().printer().outputFormat() == QPrinter::NativeFormat, withPrinter);
    msgbox::MessageRecorder boxes;
    msgbox::ScopedPresenter scoped(boxes);
    setPrintDialogs(nullptr);  // Qt's own
    QtPrintDialogs qt;
    {
      UnreadFifo fifo(folder.path("out.fifo"));
      printertest::printToPdf(printer(), fifo.path());
      PrintButtonPresser user(QString::fromStdString(fifo.path()));
      user.shot = QStringLiteral("print_dialog_fifo_refused.png");
      EXPECT_FALSE(qt.print(nullptr, printer().printer(), 1, 1));
      EXPECT_TRUE(user.pressed);
      EXPECT_EQ(user.offered, withPrinter ? "Office" : "Print to File (PDF)");
      EXPECT_TRUE(user.qtBoxes.empty()) << user.qtBoxes.front();
      ASSERT_EQ(boxes.messages().size(), 1u);
      EXPECT_EQ(boxes.messages()[0].text, fifo.path() + "\nnot a regular file");
      EXPECT_FALSE(fifo.writerWaited());
    }
    std::filesystem::create_directory(folder.dir() / "real");
    const std::string link = folder.path("wheel.pdf"), later = folder.path("real/wheel.pdf");
    std::filesystem::create_symlink(later, link);
    printertest::printToPdf(printer(), link);
    boxes.clear();
    {
      PrintButtonPresser user(QString::fromStdString(link));
      EXPECT_TRUE(qt.print(nullptr, printer().printer(), 1, 1));
      EXPECT_TRUE(user.qtBoxes.empty()) << user.qtBoxes.front();
    }
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_FALSE(std::filesystem::exists(later));
    // The whole road: the job prints through the link.
    std::unique_ptr<Options> options = makeDefaultOptions();
    TPrintoutImprimeCarte printout("Wheel", &options, [](QPainter& painter, const QRect& rect) { painter.drawEllipse(rect); });
    {
      PrintButtonPresser user(QString::fromStdString(link));
      EXPECT_TRUE(printer().Print(nullptr, printout, true));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(printertest::pdfPageCount(later), 1);
    EXPECT_TRUE(server.documents().empty()) << "nothing went to the print system";
    setPrintDialogs(&dialogs_);
  }
}

// Printing to another user's file, even one open to everyone, an ordinary
// user's job is refused before a page is made, the file left as it was.
TEST_F(PrinterTest, AnotherUsersFileIsRefusedBeforeAnythingIsPrinted) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(folder_.dir().c_str(), 0777), 0);
  std::ofstream(pdf()) << "root's";
  ASSERT_EQ(::chmod(pdf().c_str(), 0666), 0);
  const std::string failed = asNobody([&] {
    msgbox::MessageRecorder boxes;
    msgbox::ScopedPresenter scoped(boxes);
    boxes.queueAnswer(msgbox::Answer::yes);  // replace it
    PageLoop job(2, 0);
    std::string out;
    if (printer().Print(nullptr, job, false)) out += "printed\n";
    if (!job.drawn.empty()) out += std::to_string(job.drawn.size()) + " page(s) made\n";
    if (boxes.messages().empty() || boxes.messages().back().text !=
                                        "The document could not be printed on " + pdf() +
                                            ".\nOperation not permitted. The earlier file is kept as it was.")
      out += "box: " + (boxes.messages().empty() ? std::string() : boxes.messages().back().text) + "\n";
    return out;
  });
  EXPECT_EQ(failed, "");
  std::ifstream in(pdf());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "root's");
}

TEST_F(PrinterTest, ThePrintingWindowShowsEachPageAndCloses) {
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  PageLoop job(3, 0);
  ASSERT_TRUE(printer().Print(nullptr, job, false));
  EXPECT_EQ(job.drawn, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(job.shown, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(printingWindow(), nullptr);
  EXPECT_EQ(printertest::pdfPageCount(pdf()), 3);
  EXPECT_TRUE(boxes.messages().empty());
}

// The "Printing" window names the document printed (a chart's name) as it
// stands, whatever markup or placeholders ("%1", "%L1") it seems to hold,
// above the page's number.
TEST_F(PrinterTest, ThePrintingWindowShowsTheDocumentsNameAsTyped) {
  class Named final : public Printout {
   public:
    using Printout::Printout;
    void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) const override {
      minPage = fromPage = 1;
      maxPage = toPage = 2;
    }
    void PrintPage(int page, QPainter&, const QSize&, int, int) override {
      QProgressDialog* window = printingWindow();
      if (!window) return ADD_FAILURE() << "no Printing window";
      markuptest::expectLabelsPlain(*window, title(), "Printing");
      QStringList shown;
      for (const QLabel* label : window->findChildren<QLabel*>()) shown << label->text();
      EXPECT_TRUE(shown.contains(title() + QStringLiteral("\nPage %1 of 2").arg(page)))
          << shown.join(QStringLiteral(" | ")).toStdString();
    }
  };
  for (const std::string& text : markuptest::markupTexts()) {
    std::filesystem::remove(pdf());
    Named job(korvanta::fromAnsi(text));
    EXPECT_TRUE(printer().Print(nullptr, job, false)) << text;
  }
}

TEST_F(PrinterTest, CancelInThePrintingWindowDropsTheJob) {
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  // A file of an earlier print at the same place, which the user agrees to
  // replace, stays as it was: the job never reached it.
  ASSERT_TRUE(QFile(QString::fromStdString(pdf())).open(QIODevice::WriteOnly));
  boxes.queueAnswer(msgbox::Answer::yes);
  PageLoop job(5, 2);
  EXPECT_FALSE(printer().Print(nullptr, job, true));
  EXPECT_TRUE(job.cancelled);
  EXPECT_EQ(job.drawn, (std::vector<int>{1, 2})) << "no page is made after Cancel";
  ASSERT_TRUE(std::filesystem::exists(pdf()));
  EXPECT_EQ(std::filesystem::file_size(pdf()), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.dir()), {}), 1) << "nothing of the job is left";
  ASSERT_EQ(boxes.messages().size(), 1u) << "a cancel is no failure";
  EXPECT_EQ(boxes.messages()[0].buttons, msgbox::Buttons::yesNo) << "the one box asks before replacing";
  EXPECT_EQ(printingWindow(), nullptr);

  // The printer takes the next job as usual.
  PageLoop next(2, 0);
  EXPECT_TRUE(printer().Print(nullptr, next, false));
  EXPECT_EQ(printertest::pdfPageCount(pdf()), 2);
}

TEST_F(PrinterTest, EveryPrintRoadStopsAtCancel) {
  msgbox::MessageRecorder boxes;
  msgbox::ScopedPresenter scoped(boxes);
  std::unique_ptr<Options> options = makeDefaultOptions();
  int wheels = 0;
  TPrintoutImprimeCarte chart("Wheel", &options, [&](QPainter&, const QRect&) { ++wheels; });
  QTextDocument text;
  setLines(text, 600);
  const struct {
    const char* what;
    std::function<bool()> print;
  } roads[] = {
      {"chart", [&] { return printer().Print(nullptr, chart, true); }},
      {"rich text", [&] { return printer().PrintDocument(nullptr, text, "Korvanta", true); }},
  };
  for (const auto& road : roads) {
    // Cancel pressed as soon as the window shows, before the first page is done.
    bool pressed = false;
    QTimer::singleShot(0, [&] { pressed = pressCancel(); });
    EXPECT_FALSE(road.print()) << road.what;
    EXPECT_TRUE(pressed) << road.what;
    EXPECT_FALSE(std::filesystem::exists(pdf())) << road.what;
  }
  EXPECT_LE(wheels, 1);
  EXPECT_TRUE(boxes.messages().empty());
}

// The application's printer is the print system's default printer; without
// one (no print system, or one without printers) it prints to a PDF file.
TEST(ApplicationPrinter, IsTheSystemsDefaultPrinterElseAPdfFile) {
  printertest::ensureApplication();
  const struct {
    const char* what;
    bool server;
    std::vector<std::string> queues;  // the first one the default
  } cases[] = {
      {"no print system", false, {}},
      {"a print system without printers", true, {}},
      {"a print system with printers", true, {"Office", "Lab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printertest::PrintServer server;
    if (c.server) {
      PRINT_SERVER_OR_SKIP(server);
    } else {
      server.stop();
    }
    for (size_t q = 0; q < c.queues.size(); ++q) ASSERT_TRUE(server.addQueue(c.queues[q], q == 0));
    TImprimante printer;
    if (c.queues.empty()) {
      EXPECT_EQ(printer.printer().outputFormat(), QPrinter::PdfFormat);
      EXPECT_TRUE(printer.printer().outputFileName().endsWith("/korvanta.pdf"))
          << printer.printer().outputFileName().toStdString();
    } else {
      EXPECT_EQ(printer.printer().outputFormat(), QPrinter::NativeFormat);
      EXPECT_EQ(printer.printer().printerName().toStdString(), c.queues.front());
      EXPECT_TRUE(printer.printer().outputFileName().isEmpty());
    }
  }
}

// With a printer, the real page-setup dialog opens once and is closed by a
// timer (it is modal): nothing changes.
TEST(ApplicationPrinter, TheRealPageSetupDialogOpensForThePrinter) {
  printertest::ensureApplication();
  printertest::PrintServer server;
  PRINT_SERVER_OR_SKIP(server);
  ASSERT_TRUE(server.addQueue("Office", true));
  TImprimante printer;
  ASSERT_EQ(printer.printer().printerName(), "Office");
  const QPageLayout before = printer.printer().pageLayout();
  bool opened = false;
  QTimer::singleShot(500, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      opened = dialog->inherits("QPageSetupDialog");
      dialog->close();
    }
  });
  EXPECT_FALSE(printer.PageSetup(nullptr));
  EXPECT_TRUE(opened);
  EXPECT_TRUE(printer.printer().pageLayout().isEquivalentTo(before));
  EXPECT_EQ(printer.printer().printerName(), "Office");
}

}  // namespace
