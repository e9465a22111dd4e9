#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "display/listings/rtfdocument.h"
#include "display/printer.h"
#include "display/richedit.h"
#include "display/tests/printertestsupport.h"
#include "foundation/textemit.h"

using namespace display;

namespace {

std::unique_ptr<TMemFTxt> rtfBuffer(const rtf::Document& doc) {
  auto out = std::make_unique<TMemFTxt>(1000, 1000);
  out->Append(rtf::write(doc).c_str());
  return out;
}

// lines paragraphs "Line n" followed by width characters.
rtf::Document numberedLines(int lines, int width) {
  rtf::Document doc;
  doc.fonts[0] = {"DejaVu Sans Mono", "fmodern"};
  doc.colours = {rtf::Colour{}, rtf::Colour{false, {200, 0, 0}}};
  for (int i = 0; i < lines; ++i) {
    rtf::Paragraph p;
    p.tabStops = {1440, 2880};
    p.runs = {{rtf::CharFormat{0, 20, 1}, "Line " + std::to_string(i) + "\t" + std::string(width, 'x')}};
    doc.paragraphs.push_back(p);
  }
  return doc;
}

class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printertest::ensureApplication();
    window_ = std::make_unique<TRichEdWindow>(nullptr, nullptr, QString(), kNoColour, false);
    window_->resize(500, 300);
    window_->show();
  }
  // The paragraph at the top left of the view.
  int topBlock() const { return window_->cursorForPosition(QPoint(2, 2)).blockNumber(); }

  std::unique_ptr<TRichEdWindow> window_;
};

TEST_F(RichEditTest, AReloadKeepsTheCaretLineAtTheTopAndTheSelection) {
  auto text = rtfBuffer(numberedLines(200, 300));
  ASSERT_TRUE(window_->LoadText(text.get(), true));
  EXPECT_TRUE(window_->isReadOnly());
  QTextCursor cursor(window_->document()->findBlockByNumber(40));
  cursor.setPosition(cursor.position() + 5);
  window_->setTextCursor(cursor);
  const int caret = cursor.position();

  ASSERT_TRUE(window_->LoadText(text.get(), true));
  EXPECT_EQ(window_->textCursor().position(), caret);
  EXPECT_EQ(topBlock(), 40);
  EXPECT_GT(window_->horizontalScrollBar()->value(), 0);  // scrolled by the column

  // A disabled control reloads at the top with an empty selection.
  window_->setEnabled(false);
  ASSERT_TRUE(window_->LoadText(text.get(), true));
  EXPECT_EQ(window_->textCursor().position(), 0);
  EXPECT_EQ(topBlock(), 0);
}

TEST_F(RichEditTest, AReloadNearTheEndShowsTheLastLines) {
  // A caret on one of the last lines cannot become the top line: the view
  // goes as far down as the whole text allows, however much of it the
  // control had laid out when the text came.
  auto text = rtfBuffer(numberedLines(400, 300));
  ASSERT_TRUE(window_->LoadText(text.get(), true));
  window_->setTextCursor(QTextCursor(window_->document()->findBlockByNumber(398)));
  ASSERT_TRUE(window_->LoadText(text.get(), true));
  const QScrollBar* bar = window_->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  const int bottom = window_->viewport()->height() - 3;
  EXPECT_EQ(window_->cursorForPosition(QPoint(2, bottom)).blockNumber(), 399);
}

TEST_F(RichEditTest, EmptyMissingAndUnreadableBuffers) {
  TMemFTxt empty(100, 100);
  EXPECT_TRUE(window_->LoadText(&empty, true));
  EXPECT_TRUE(window_->document()->isEmpty());
  EXPECT_FALSE(window_->LoadText(nullptr, true));

  auto good = rtfBuffer(numberedLines(3, 2));
  ASSERT_TRUE(window_->LoadText(good.get(), true));
  TMemFTxt hostile(100, 100);
  hostile.Append("{\\rtf1 \\fs99999999999 gone}");
  EXPECT_FALSE(window_->LoadText(&hostile, true));
  EXPECT_TRUE(window_->toPlainText().startsWith("Line 0"));  // the old text stays
}

TEST_F(RichEditTest, TabStopsFontsAndColoursOfTheText) {
  auto text = rtfBuffer(numberedLines(2, 3));
  ASSERT_TRUE(window_->LoadText(text.get(), true));
  const QTextBlock block = window_->document()->firstBlock();
  const QList<QTextOption::Tab> tabs = block.blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 2);
  EXPECT_DOUBLE_EQ(tabs[0].position, window_->textDpi());  // 1440 twips: one inch
  EXPECT_DOUBLE_EQ(tabs[1].position, 2.0 * window_->textDpi());
  const QTextCharFormat f = block.begin().fragment().charFormat();
  EXPECT_EQ(f.fontFamilies().toStringList().value(0), "DejaVu Sans Mono");
  EXPECT_DOUBLE_EQ(f.fontPointSize(), 10.0);
  EXPECT_EQ(f.foreground().color(), QColor(200, 0, 0));
}

TEST_F(RichEditTest, ANewColourTableShowsAfterTheReload) {
  auto text = rtfBuffer(numberedLines(2, 3));
  ASSERT_TRUE(window_->LoadText(text.get(), true));
  const Rgb colours[2] = {{0, 0, 0}, {0, 0, 255}};
  ASSERT_TRUE(replaceRtfColorTable(colours, 2, text.get()));
  LogFont font;
  font.setFaceName("DejaVu Serif");
  font.pitchAndFamily = 0x12;
  ASSERT_TRUE(replaceRtfFontTable(&font, 1, text.get()));
  ASSERT_TRUE(window_->LoadText(text.get(), true));
  const QTextCharFormat f = window_->document()->firstBlock().begin().fragment().charFormat();
  EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));
  EXPECT_EQ(f.fontFamilies().toStringList().value(0), "DejaVu Serif");
}

TEST_F(RichEditTest, BackgroundAppliedOnlyWhenItChanges) {
  EXPECT_TRUE(window_->SetBackgroundColor(0x00FFEEDD));
  EXPECT_EQ(window_->palette().color(QPalette::Base), QColor(0xDD, 0xEE, 0xFF));
  EXPECT_FALSE(window_->SetBackgroundColor(0x00FFEEDD));
  EXPECT_EQ(window_->GetBackgroundColor(), 0x00FFEEDDu);
}

TEST(RichEditWrap, OffKeepsALongLineOneLineOnWrapsIt) {
  printertest::ensureApplication();
  for (const bool wrap : {false, true}) {
    TRichEdWindow window(nullptr, nullptr, QString(), kNoColour, wrap);
    window.resize(400, 300);
    window.show();
    auto text = rtfBuffer(numberedLines(1, 500));
    ASSERT_TRUE(window.LoadText(text.get(), true));
    QTextLayout* layout = window.document()->firstBlock().layout();
    ASSERT_NE(layout, nullptr);
    if (wrap) {
      EXPECT_GT(layout->lineCount(), 1);
    } else {
      EXPECT_EQ(layout->lineCount(), 1);
    }
  }
}

// A window prints under its document name, the window's title without the
// modified mark ("Korvanta" without a title), to a file named after it that
// a Linux file system takes: at most 255 bytes, however many bytes its
// characters make.
TEST(RichEditPrint, AWindowPrintsUnderItsDocumentNameToAFileNamedAfterIt) {
  printertest::ensureApplication();
  const QString accented(200, QChar(0xE9));  // 400 bytes in UTF-8
  const struct {
    QString title;
    QString document;  // the PDF's title
    QString file;      // the file printed to
  } cases[] = {
      {QString(), "Korvanta", "Korvanta.pdf"},
      {"Durand*", "Durand", "Durand.pdf"},
      // A title shown as typed ("[*]" kept) is read back as typed.
      {"Zo [*][*] <b>x</b>*", "Zo [*][*] <b>x</b>", "Zo [_][_] _b_x__b_.pdf"},
      {accented + "*", accented, QString(125, QChar(0xE9)) + ".pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    printertest::TempFolder folder;
    printertest::AcceptingPrintDialogs dialogs;
    PrintDialogs* previousDialogs = setPrintDialogs(&dialogs);
    TImprimante printer;
    printertest::printToPdf(printer, folder.path("text.pdf"));
    // Printed to a file, the file is named as the document, in the same folder.
    const std::string pdf = folder.path(c.file.toStdString());
    EXPECT_LE(c.file.toUtf8().size(), 255);

    TRichEdWindow window(nullptr, nullptr, QString(), kNoColour, false);
    window.setCaption(c.title);
    auto text = rtfBuffer(numberedLines(5, 3));
    ASSERT_TRUE(window.LoadText(text.get(), true));
    window.Print();  // no application printer: nothing
    EXPECT_FALSE(std::filesystem::exists(pdf));

    applicationPrinterSlot() = &printer;
    EXPECT_TRUE(window.EvCommand(kCmPrint));
    applicationPrinterSlot() = nullptr;
    setPrintDialogs(previousDialogs);
    EXPECT_EQ(printertest::pdfTitle(pdf), c.document);
    EXPECT_EQ(printertest::pdfPageCount(pdf), 1);
    EXPECT_TRUE(printertest::pdfText(pdf).contains("Line 4"));
  }
}

}  // namespace
