// The application's one printer, the print and page-setup dialogs it runs,
// and the printout of a chart wheel.
//
// TImprimante holds one QPrinter for the whole run: the default printer of
// the system, or PDF output when there is none (no message). Every print goes
// through it: the text windows print their rich text, the chart window a
// TPrintoutImprimeCarte. While the pages are made a "Printing" window shows
// the page under way; its Cancel stops the job. Its page setup edits the printer
// in place, and anything but OK puts back the page layout, the printer and
// the output file it had before.
//
// Printing to a file (PDF; the default when the system has no printer), the
// file proposed is named after the document printed (PrintFileName), and a
// file that exists is replaced only after the question "... already exists.
// Do you want to replace it?" answered Yes: the print dialog asks it when
// the user presses Print; without that dialog (a test's, or no dialog at
// all) the printer asks it, both through the message-box service. The file
// is checked by the rule of every writer before anything opens it, in the
// dialog too (printFileRefusal: a FIFO, a device, a folder, a file its user
// may not write, another user's file are refused at once, nothing waits).
// The pages go into a file beside it first, which takes its place only once
// the PDF is whole (through replaceFileContents, as every replaced file,
// through a link to the file it names): a job that fails (a full disk, say)
// leaves the earlier file as it was and says so, with the path and the
// system's reason.
//
// The dialogs are a service (PrintDialogs): the program shows Qt's
// QPrintDialog and QPageSetupDialog; tests install a fake that answers and
// may change the printer as a user would.
#pragma once

#include <QPageLayout>
#include <QPrinter>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/options.h"

class QPainter;
class QTextDocument;
class QWidget;

namespace display {

class PrintDialogs {
 public:
  virtual ~PrintDialogs() = default;
  // The print dialog for printer, pages minPage..maxPage offered; true to print.
  virtual bool print(QWidget* parent, QPrinter& printer, int minPage, int maxPage) = 0;
  // The page-setup dialog; true when it ended with OK.
  virtual bool pageSetup(QWidget* parent, QPrinter& printer) = 0;
  // True when an accepted print dialog has already asked before replacing
  // an existing output file.
  virtual bool asksBeforeReplacing() const { return false; }
};

// Qt's own dialogs, modal.
class QtPrintDialogs final : public PrintDialogs {
 public:
  bool print(QWidget* parent, QPrinter& printer, int minPage, int maxPage) override;
  bool pageSetup(QWidget* parent, QPrinter& printer) override;
  bool asksBeforeReplacing() const override { return true; }
};

// Why the file `file` cannot take a printed document, by the rule of every
// writer (mayWriteTarget: a FIFO, a device or a folder, a file its user may
// not write, another user's file), or empty when it can; nothing is opened.
std::string printFileRefusal(const QString& file);
// The question before a print replaces an existing file, under the
// document's name; true for Yes.
bool askToReplacePrintFile(QWidget* parent, const QString& file, const QString& document);

// Installs the dialogs (null: Qt's own); returns the previous ones.
PrintDialogs* setPrintDialogs(PrintDialogs* dialogs);
PrintDialogs& printDialogs();

// A print job of pages drawn one by one.
class Printout {
 public:
  explicit Printout(QString title) : title_(std::move(title)) {}
  virtual ~Printout() = default;
  const QString& title() const { return title_; }
  // The pages the print dialog offers and those printed by default.
  virtual void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) const = 0;
  // Draws a page: pageSize is the printable area in device pixels, at dpiX
  // by dpiY dots per inch; the painter's origin is its top left corner.
  virtual void PrintPage(int page, QPainter& painter, const QSize& pageSize, int dpiX, int dpiY) = 0;

 private:
  QString title_;
};

// The file a document is printed to when the printer prints to a file: the
// document's name made safe for a file name, with ".pdf", in the folder (an
// empty folder, or one that does not exist: the folder of the printer's
// present output file). No document name: the printer's present file.
struct PrintFileName {
  QString folder;
  QString document;
};
// The name of a document as a file name: the characters a file name cannot
// hold (separators, control characters, and those other systems refuse,
// \ : * ? " < > |) become "_", blanks and dots at either end are dropped;
// "Korvanta" when nothing is left; then the extension. Whole characters are
// kept while the name's UTF-8 bytes, with the extension's, hold in the
// kFileNameBytes of a Linux file name.
inline constexpr qsizetype kFileNameBytes = 255;
QString safeFileName(const QString& document, const QString& extension);
// The name in the options' horoscope folder (no options: no folder).
PrintFileName printFileName(const Options* options, const QString& document);

class TImprimante {
 public:
  TImprimante();
  TImprimante(const TImprimante&) = delete;
  TImprimante& operator=(const TImprimante&) = delete;

  QPrinter& printer() { return printer_; }

  // The page-setup dialog; true when OK was pressed. Anything else restores
  // the page layout, the printer and the output file.
  bool PageSetup(QWidget* parent);
  // Prints the printout's pages (after the print dialog when prompt is set)
  // under the "Printing" window; false when cancelled (in the print dialog
  // or with the window's Cancel, which drops the job: nothing is printed,
  // no output file is left), and false with a box when the printer or its
  // output file refuses the job: on a printer of the system's print queues,
  // one box names the printer and the print system's reason (a queue that
  // takes no jobs, a printer that is gone, a print server not reached); a
  // paused queue holds the job, which is no failure. Printing to a file, the file is the one
  // `file` names; an existing one is replaced only after the question (No:
  // false, the file untouched). The pages printed are those of the range
  // chosen in the print dialog ("Pages from 2 to 3": two pages), else all;
  // a range that holds none of the document's pages prints nothing and says
  // so (false).
  bool Print(QWidget* parent, Printout& printout, bool prompt, const PrintFileName& file = {});
  // Prints a rich text under the title, laid out again for the page
  // (display/papertext.h): its pages in the range chosen, else all of them;
  // false as Print.
  bool PrintDocument(QWidget* parent, const QTextDocument& document, const QString& title, bool prompt,
                     const PrintFileName& file = {});

  bool hasSavedSettings() const { return saved_.has_value(); }

 private:
  // Draws the pages, in order, under the "Printing" window; the answer as Print.
  using PageDrawer = std::function<void(QPainter& painter, int page)>;
  bool RunJob(QWidget* parent, const std::vector<int>& pages, const PageDrawer& drawPage);
  // The pages a job prints, in order: those of the page ranges the print
  // dialog chose that lie within minPage..maxPage; when it chose none, the
  // pages fromPage..toPage within them.
  std::vector<int> ChosenPages(int minPage, int maxPage, int fromPage, int toPage) const;
  // The pages chosen are none of the document's `count`: said; false.
  bool NoPagesChosen(QWidget* parent, int count);
  // Printing to a file: proposes the file named for the document.
  void ProposeFile(const PrintFileName& file);
  // Printing to a file that exists: the question, unless the print dialog
  // shown has asked it; false when the answer is No.
  bool MayReplaceFile(QWidget* parent, bool dialogShown);

  struct Settings {
    QPageLayout layout;
    QString printerName;
    QString outputFileName;
    QPrinter::OutputFormat outputFormat = QPrinter::NativeFormat;
    int copies = 1;
  };
  void CopySettings(bool save);
  void DropSavedSettings() { saved_.reset(); }

  QPrinter printer_;
  std::optional<Settings> saved_;
};

// The application's printer (null: none). The shell creates it at start-up.
TImprimante*& applicationPrinterSlot();
inline TImprimante* applicationPrinter() { return applicationPrinterSlot(); }

// Where a chart is drawn on a page: the printable area less margins given in
// twips, each turned into device pixels with mulDiv at the resolution. The
// right and bottom edges are excluded, as Qt counts them: a rectangle from
// (42, 42) to (4758, 6558) has right() 4757 and width() 4716.
struct Margins {
  int left = 100, top = 100, right = 100, bottom = 100;  // twips
};
QRect chartPrintRect(const QSize& pageSize, int dpiX, int dpiY, const Margins& margins = {});

// The wheel drawing, given by the chart window: paints its charts with its
// display settings into the rectangle.
using WheelDrawing = std::function<void(QPainter& painter, const QRect& rect)>;

// One page: the chart window's wheel, drawn only on page 1, only while the
// options exist and their picture type is 0 (the others print a blank page).
class TPrintoutImprimeCarte final : public Printout {
 public:
  TPrintoutImprimeCarte(QString title, const std::unique_ptr<Options>* options, WheelDrawing draw);
  void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) const override;
  void PrintPage(int page, QPainter& painter, const QSize& pageSize, int dpiX, int dpiY) override;
  const Margins& margins() const { return margins_; }

 private:
  const std::unique_ptr<Options>* options_;
  WheelDrawing draw_;
  Margins margins_;
};

}  // namespace display
