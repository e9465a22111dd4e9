#include "display/printer.h"

#include <QDir>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextDocument>

#include "foundation/textstyle.h"
#include "platform/msgbox.h"
#include "platform/qt/waitcursor.h"
#include "platform/qttext/qttext.h"
#include "platform/strings.h"

namespace display {

// ------------------------------------------------------------------ dialogs

bool QtPrintDialogs::print(QWidget* parent, QPrinter& printer, int minPage, int maxPage) {
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(minPage, maxPage);
  if (minPage == maxPage) dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  return dialog.exec() == QDialog::Accepted;
}

bool QtPrintDialogs::pageSetup(QWidget* parent, QPrinter& printer) {
  QPageSetupDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

namespace {
PrintDialogs*& installedDialogs() {
  static PrintDialogs* dialogs = nullptr;
  return dialogs;
}
// A job the printer (or its output file) refused: said, never taken for a
// printed document.
bool reportFailedJob(QWidget* parent, const QPrinter& printer) {
  QString where = printer.outputFileName();
  if (where.isEmpty()) where = printer.printerName();
  const std::string text = "The document could not be printed on " + korvanta::toAnsi(where) + ".";
  msgbox::show(parent, text.c_str(), stringTableText(3294), msgbox::exclamation);
  return false;
}
}  // namespace

PrintDialogs* setPrintDialogs(PrintDialogs* dialogs) {
  PrintDialogs* previous = installedDialogs();
  installedDialogs() = dialogs;
  return previous;
}

PrintDialogs& printDialogs() {
  static QtPrintDialogs qt;
  return installedDialogs() ? *installedDialogs() : qt;
}

TImprimante*& applicationPrinterSlot() {
  static TImprimante* printer = nullptr;
  return printer;
}

// ------------------------------------------------------------------ printer

TImprimante::TImprimante() : printer_(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution) {
  if (printer_.outputFormat() != QPrinter::NativeFormat || printer_.printerName().isEmpty()) {
    // No printer on this system: print to a PDF file, without a message.
    printer_.setOutputFormat(QPrinter::PdfFormat);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    printer_.setOutputFileName(QDir(folder).filePath(QStringLiteral("korvanta.pdf")));
  }
}

void TImprimante::CopySettings(bool save) {
  if (save) {
    Settings s;
    s.layout = printer_.pageLayout();
    s.printerName = printer_.printerName();
    s.outputFileName = printer_.outputFileName();
    s.outputFormat = printer_.outputFormat();
    s.copies = printer_.copyCount();
    saved_ = s;
    return;
  }
  if (!saved_) return;
  const Settings s = *saved_;
  // The printer first: choosing one resets the layout to its defaults.
  if (s.outputFormat == QPrinter::NativeFormat) {
    printer_.setPrinterName(s.printerName);
  } else {
    printer_.setOutputFormat(s.outputFormat);
  }
  printer_.setOutputFileName(s.outputFileName);
  printer_.setCopyCount(s.copies);
  printer_.setPageLayout(s.layout);
  DropSavedSettings();
}

bool TImprimante::PageSetup(QWidget* parent) {
  CopySettings(true);
  const bool ok = printDialogs().pageSetup(parent, printer_);
  if (ok) {
    DropSavedSettings();
  } else {
    CopySettings(false);
  }
  return ok;
}

bool TImprimante::Print(QWidget* parent, Printout& printout, bool prompt) {
  int minPage = 1, maxPage = 1, fromPage = 1, toPage = 1;
  printout.GetDialogInfo(minPage, maxPage, fromPage, toPage);
  printer_.setFromTo(fromPage, toPage);
  printer_.setDocName(printout.title());
  if (prompt && !printDialogs().print(parent, printer_, minPage, maxPage)) return false;
  int first = printer_.fromPage(), last = printer_.toPage();
  if (first <= 0 || last <= 0) first = fromPage, last = toPage;
  first = std::max(first, minPage);
  last = std::min(last, maxPage);
  QPainter painter;
  if (!painter.begin(&printer_)) return reportFailedJob(parent, printer_);
  const QSize pageSize(printer_.width(), printer_.height());
  for (int page = first; page <= last; ++page) {
    if (page > first) printer_.newPage();
    painter.save();
    printout.PrintPage(page, painter, pageSize, printer_.logicalDpiX(), printer_.logicalDpiY());
    painter.restore();
  }
  if (!painter.end() || printer_.printerState() == QPrinter::Error) return reportFailedJob(parent, printer_);
  return true;
}

bool TImprimante::PrintDocument(QWidget* parent, const QTextDocument& document, const QString& title,
                                bool prompt) {
  printer_.setDocName(title);
  printer_.setPrintRange(QPrinter::AllPages);
  if (prompt && !printDialogs().print(parent, printer_, 1, 9999)) return false;
  // Qt's printing answers nothing: the state the job ended in tells.
  document.print(&printer_);
  if (printer_.printerState() == QPrinter::Error) return reportFailedJob(parent, printer_);
  return true;
}

// ------------------------------------------------------------------ chart printout

QRect chartPrintRect(const QSize& pageSize, int dpiX, int dpiY, const Margins& m) {
  const int left = mulDiv(m.left, dpiX, 1440);
  const int top = mulDiv(m.top, dpiY, 1440);
  const int right = pageSize.width() - mulDiv(m.right, dpiX, 1440);
  const int bottom = pageSize.height() - mulDiv(m.bottom, dpiY, 1440);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));  // right and bottom excluded
}

TPrintoutImprimeCarte::TPrintoutImprimeCarte(QString title, const std::unique_ptr<Options>* options,
                                             WheelDrawing draw)
    : Printout(std::move(title)), options_(options), draw_(std::move(draw)) {}

void TPrintoutImprimeCarte::GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) const {
  minPage = maxPage = fromPage = toPage = 1;
}

void TPrintoutImprimeCarte::PrintPage(int page, QPainter& painter, const QSize& pageSize, int dpiX,
                                      int dpiY) {
  if (page != 1 || !options_ || !*options_) return;
  korvanta::WaitCursor wait;
  if ((*options_)->pictureType == 0 && draw_) draw_(painter, chartPrintRect(pageSize, dpiX, dpiY, margins_));
}

}  // namespace display
