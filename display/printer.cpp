#include "display/printer.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "display/papertext.h"
#include "display/printsystem.h"
#include "foundation/atomicfile.h"
#include "foundation/outsidetext.h"
#include "foundation/wholefile.h"
#include "foundation/textstyle.h"
#include "platform/msgbox.h"
#include "platform/qt/waitcursor.h"
#include "platform/qttext/qttext.h"
#include "platform/strings.h"
#include "platform/qt/plaintext.h"

namespace display {

// ------------------------------------------------------------------ dialogs

namespace {

// Qt's print dialog checks the output file it is given by opening it to
// append: a FIFO no program reads would hold the program in that open, and
// a link to a file not made yet would be replaced by an empty file, the link
// gone. Printing to a file, its Print button checks the file here instead,
// by the rule of every writer and without opening anything, asks before a
// file is replaced, and only then accepts; the dialog stays open on a file
// refused or a No. Printing on a printer, Qt's own checks run as they are.
void checkOutputFileOnPrint(QPrintDialog& dialog) {
  QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
  QLineEdit* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (!buttons || !fileName) return;
  QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, fileName] {
    if (!fileName->isEnabled()) {
      if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields")) dialog.accept();
      return;
    }
    // As the dialog reads it: a relative name is in the home folder.
    QString file = fileName->text();
    if (QDir::isRelativePath(file)) file = QDir::homePath() + QDir::separator() + file;
    const std::string refused = printFileRefusal(file);
    if (!refused.empty()) {
      msgbox::show(&dialog, korvanta::toAnsi(QDir::toNativeSeparators(file)) + "\n" + refused,
                   korvanta::toAnsi(dialog.windowTitle()), msgbox::Icon::warning);
      return;
    }
    if (QFileInfo::exists(file) && !askToReplacePrintFile(&dialog, file, dialog.printer()->docName())) return;
    dialog.accept();
  });
}

}  // namespace

bool QtPrintDialogs::print(QWidget* parent, QPrinter& printer, int minPage, int maxPage) {
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(minPage, maxPage);
  if (minPage == maxPage) dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  checkOutputFileOnPrint(dialog);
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
// A job the printer (or its output file) refused: said, with the reason
// when there is one, never taken for a printed document.
bool reportFailedJob(QWidget* parent, const QString& where, const std::string& reason = {}) {
  std::string text = "The document could not be printed on " + korvanta::toAnsi(where) + ".";
  if (!reason.empty()) text += "\n" + reason;
  msgbox::show(parent, text.c_str(), stringTableText(3294), msgbox::exclamation);
  return false;
}
// The same for the file a job prints to: the system's reason, and what
// became of the file.
bool reportFailedFile(QWidget* parent, const QString& file, const std::string& reason, bool earlierKept) {
  return reportFailedJob(parent, file,
                         reason + (earlierKept ? ". The earlier file is kept as it was." : ". No file was written."));
}

// The largest PDF file a job is taken back from to be put in its place.
constexpr uint64_t kMaxPrintedFileBytes = uint64_t{1} << 30;

// A PDF file ends with its end-of-file mark, perhaps followed by a line end.
bool endsAsPdf(const std::string& bytes) {
  size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r' || bytes[end - 1] == ' ')) --end;
  return end >= 5 && bytes.compare(end - 5, 5, "%%EOF") == 0;
}

// The file a job prints to: made beside the file the user named, given the
// PDF and put in that file's place by the one replace path only when whole,
// so that a job that fails leaves the earlier file as it was. Removed when
// it goes.
class PrintedFile {
 public:
  // Makes the file beside `target` (a link: beside the file it names, as
  // the door follows it), in the folder the door's walk reached; false with
  // `reason` when none can be made.
  bool make(const QString& target, std::string& reason) {
    target_ = QFile::encodeName(target).toStdString();
    // Named as every temporary is, and as a PDF file too: the printer takes
    // the output format from the name's extension. A job stopped before it
    // ends leaves one that the next start (or the next job here) removes.
    std::string made;
    const int fd = createTemporaryToWrite(target_, made, 0600, "pdf");
    if (fd < 0) {
      reason = fileErrorText(errno);
      return false;
    }
    ::close(fd);
    path_ = made;
    return true;
  }
  ~PrintedFile() {
    if (!path_.empty()) removeOwnFile(path_);
  }
  QString path() const { return QFile::decodeName(QByteArray::fromStdString(path_)); }

  // Puts the printed PDF in the target's place; false with `reason` when it
  // is not whole or cannot take that place.
  bool publish(std::string& reason) {
    std::string bytes;
    if (!readWholeFile(path_.c_str(), bytes, &reason, kMaxPrintedFileBytes)) return false;
    if (!endsAsPdf(bytes)) {
      reason = whyCutShort();
      return false;
    }
    if (replaceFileContents(target_, bytes.data(), bytes.size())) return true;
    reason = fileErrorText(errno);
    return false;
  }

 private:
  // The printer's writes fail without a word: the reason is asked of the
  // file itself, by one more byte written to it.
  std::string whyCutShort() const {
    const int fd = openFileToWrite(path_, {WriteStart::append, false});
    const bool wrote = fd >= 0 && ::write(fd, "\n", 1) == 1 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return wrote ? std::string("the PDF file was not written whole") : outsidetext::systemReason(error);
  }

  std::string target_;
  std::string path_;
};
}  // namespace

std::string printFileRefusal(const QString& file) {
  std::string target;
  if (file.isEmpty()) return outsidetext::systemReason(ENOENT);
  return mayWriteTarget(QFile::encodeName(file).toStdString(), target) ? std::string() : fileErrorText(errno);
}

bool askToReplacePrintFile(QWidget* parent, const QString& file, const QString& document) {
  const std::string text =
      korvanta::toAnsi(QDir::toNativeSeparators(file)) + " already exists.\nDo you want to replace it?";
  return msgbox::show(parent, text, korvanta::toAnsi(document), msgbox::Icon::question, msgbox::Buttons::yesNo) ==
         msgbox::Answer::yes;
}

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

// ------------------------------------------------------------------ file names

QString safeFileName(const QString& document, const QString& extension) {
  static const QString refused = QStringLiteral("/\\:*?\"<>|");
  QString name;
  for (const QChar c : document) name += (c.category() == QChar::Other_Control || refused.contains(c)) ? QChar('_') : c;
  auto trimmable = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
  while (!name.isEmpty() && trimmable(name.front())) name.remove(0, 1);
  while (!name.isEmpty() && trimmable(name.back())) name.chop(1);
  // Whole characters while their UTF-8 bytes and the extension's hold in the limit.
  const qsizetype room = kFileNameBytes - extension.toUtf8().size();
  qsizetype bytes = 0, end = 0;
  while (end < name.size()) {
    const bool pair = name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(name[end], name[end + 1]) : name[end].unicode();
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (bytes > room) break;
    end += pair ? 2 : 1;
  }
  name.truncate(end);
  while (!name.isEmpty() && trimmable(name.back())) name.chop(1);
  return (name.isEmpty() ? QStringLiteral("Korvanta") : name) + extension;
}

PrintFileName printFileName(const Options* options, const QString& document) {
  PrintFileName file;
  if (options) file.folder = korvanta::pathText(options->horoscopeDirectory);
  file.document = document;
  return file;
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

std::vector<int> TImprimante::ChosenPages(int minPage, int maxPage, int fromPage, int toPage) const {
  std::vector<int> pages;
  if (printer_.printRange() == QPrinter::PageRange && !printer_.pageRanges().isEmpty()) {
    for (int page = std::max(minPage, printer_.pageRanges().firstPage());
         page <= std::min(maxPage, printer_.pageRanges().lastPage()); ++page)
      if (printer_.pageRanges().contains(page)) pages.push_back(page);
    return pages;
  }
  for (int page = std::max(minPage, fromPage); page <= std::min(maxPage, toPage); ++page) pages.push_back(page);
  return pages;
}

bool TImprimante::NoPagesChosen(QWidget* parent, int count) {
  const std::string text = "The pages " + korvanta::toAnsi(printer_.pageRanges().toString()) +
                           " are not in the document: it has " + std::to_string(count) +
                           (count == 1 ? " page." : " pages.") + "\nNothing was printed.";
  msgbox::show(parent, text.c_str(), stringTableText(3294), msgbox::exclamation);
  return false;
}

bool TImprimante::RunJob(QWidget* parent, const std::vector<int>& pages, const PageDrawer& drawPage) {
  // Printing to a file, the pages go into a file beside it first.
  const QString target = printer_.outputFileName();
  const bool earlier = !target.isEmpty() && QFileInfo::exists(target);
  std::optional<PrintedFile> file;
  if (!target.isEmpty()) {
    // What the file cannot replace (a FIFO, a device, a file its user may
    // not write, another user's) is told before anything is printed.
    if (const std::string refused = printFileRefusal(target); !refused.empty())
      return reportFailedFile(parent, target, refused, earlier);
    std::string reason;
    if (!file.emplace().make(target, reason)) return reportFailedFile(parent, target, reason, earlier);
    printer_.setOutputFileName(file->path());
  }
  struct OutputBack {
    QPrinter& printer;
    QString name;
    ~OutputBack() {
      if (!name.isEmpty()) printer.setOutputFileName(name);
    }
  } outputBack{printer_, target};
  const QString where = target.isEmpty() ? printer_.printerName() : target;

  QPainter painter;
  if (!painter.begin(&printer_)) return reportFailedJob(parent, where);
  // The "Printing" window, over every window of the program until the job ends.
  QProgressDialog window(parent);
  window.setObjectName(QStringLiteral("Printing"));
  window.setWindowTitle(QStringLiteral("Printing"));
  window.setCancelButtonText(QStringLiteral("Cancel"));
  // The document's name (a chart's) as it stands.
  window.setLabel(korvanta::plainLabel(QString(), &window));
  window.setWindowModality(Qt::ApplicationModal);
  window.setAutoReset(false);
  window.setAutoClose(false);
  window.setMinimumDuration(0);
  const int count = static_cast<int>(pages.size());
  window.setRange(0, count);
  const QString document = printer_.docName();
  auto say = [&](int done) {
    // One arg() call: a placeholder in the document's name is not taken for
    // the page's.
    window.setLabelText(QStringLiteral("%1\nPage %2 of %3")
                            .arg(document, QString::number(std::min(done + 1, count)), QString::number(count)));
    window.setValue(done);
    // Lets Cancel be pressed between pages.
    QCoreApplication::processEvents();
  };
  window.show();
  say(0);
  for (int done = 0; done < count && !window.wasCanceled(); ++done) {
    if (done > 0) printer_.newPage();
    painter.save();
    drawPage(painter, pages[static_cast<size_t>(done)]);
    painter.restore();
    say(done + 1);
  }
  if (window.wasCanceled()) {
    // Nothing of a cancelled job is kept: the printer drops it, and the
    // file beside the target goes; the target is as it was.
    printer_.abort();
    painter.end();
    return false;
  }
  window.hide();
  bool ended = false;
  {
    // On a printer, the end of the painter hands the job to the print system.
    const PrintSystemInEnglish english;
    ended = painter.end();
  }
  if (!ended || printer_.printerState() == QPrinter::Error) return reportFailedJob(parent, where);
  std::string reason;
  if (file && !file->publish(reason)) return reportFailedFile(parent, where, reason, earlier);
  // On a printer, the end of the painter has handed the job to the print
  // system, whose answer only it keeps.
  if (!file) {
    if (const std::string refused = printSystemRefusal(where); !refused.empty())
      return reportFailedJob(parent, where, refused);
  }
  return true;
}

void TImprimante::ProposeFile(const PrintFileName& file) {
  // A real printer prints as it did; only a print to a file is named.
  if (file.document.isEmpty() || printer_.outputFileName().isEmpty()) return;
  QString folder = file.folder;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QFileInfo(printer_.outputFileName()).absolutePath();
  printer_.setOutputFileName(QDir(folder).filePath(safeFileName(file.document, QStringLiteral(".pdf"))));
}

bool TImprimante::MayReplaceFile(QWidget* parent, bool dialogShown) {
  const QString target = printer_.outputFileName();
  if (target.isEmpty() || !QFileInfo::exists(target)) return true;
  if (dialogShown && printDialogs().asksBeforeReplacing()) return true;
  return askToReplacePrintFile(parent, target, printer_.docName());
}

bool TImprimante::Print(QWidget* parent, Printout& printout, bool prompt, const PrintFileName& file) {
  int minPage = 1, maxPage = 1, fromPage = 1, toPage = 1;
  printout.GetDialogInfo(minPage, maxPage, fromPage, toPage);
  printer_.setPrintRange(QPrinter::AllPages);
  printer_.setFromTo(fromPage, toPage);
  printer_.setDocName(printout.title());
  ProposeFile(file);
  if (prompt && !printDialogs().print(parent, printer_, minPage, maxPage)) return false;
  if (!MayReplaceFile(parent, prompt)) return false;
  const std::vector<int> pages = ChosenPages(minPage, maxPage, fromPage, toPage);
  if (pages.empty()) return NoPagesChosen(parent, maxPage);
  return RunJob(parent, pages, [&](QPainter& painter, int page) {
    printout.PrintPage(page, painter, QSize(printer_.width(), printer_.height()), printer_.logicalDpiX(),
                       printer_.logicalDpiY());
  });
}

bool TImprimante::PrintDocument(QWidget* parent, const QTextDocument& document, const QString& title,
                                bool prompt, const PrintFileName& file) {
  printer_.setDocName(title);
  printer_.setPrintRange(QPrinter::AllPages);
  ProposeFile(file);
  if (prompt && !printDialogs().print(parent, printer_, 1, 9999)) return false;
  if (!MayReplaceFile(parent, prompt)) return false;
  // The text laid out again on the printer's pages, 2 cm from the edges of
  // the printable area, as the rich-text control prints; its tables made to
  // fit the width. Lengths of the layout are in screen pixels, enlarged to
  // the printer's.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double screenDpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
  const QSizeF page(printer_.width(), printer_.height());
  std::unique_ptr<PaperPages> pages;
  {
    korvanta::WaitCursor wait;
    pages = paperPages(document, &printer_, page, 2 / 2.54 * screenDpi);
  }
  // A text that cannot be laid out is said before anything is printed.
  if (pages->pageCount() == 0) {
    const std::string text = "The document \"" + korvanta::toAnsi(title) + "\" cannot be printed: " +
                             pages->refusal() + "\nNothing was printed.";
    msgbox::show(parent, text.c_str(), stringTableText(3294), msgbox::exclamation);
    return false;
  }
  const int count = pages->pageCount();
  // The pages the print dialog chose, as laid out on the paper it chose.
  const std::vector<int> chosen = ChosenPages(1, count, 1, count);
  if (chosen.empty()) return NoPagesChosen(parent, count);
  return RunJob(parent, chosen, [&](QPainter& painter, int number) { pages->drawPage(painter, number); });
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
