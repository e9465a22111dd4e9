// What the tests of the printer, the pictures and the text windows share: the
// application object, a temporary folder, print dialogs that accept, a
// printer writing PDF, and the poppler tools that read back what was printed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "display/printer.h"

namespace printertest {

inline void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "display_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/korvanta-display-XXXXXX";
    if (mkdtemp(pattern)) dir_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& dir() const { return dir_; }
  // A path of `bytes` bytes in folders made below this one, its file's name
  // (ending in `ending`) of at most 200 bytes: one Linux takes.
  std::string longPath(size_t bytes, const std::string& ending) const {
    std::filesystem::path folder = dir_;
    while (bytes - folder.string().size() > 201) {
      folder /= std::string(std::min<size_t>(100, bytes - folder.string().size() - 101), 'f');
      std::filesystem::create_directories(folder);
    }
    const std::string name = std::string(bytes - folder.string().size() - 1 - ending.size(), 'n') + ending;
    return (folder / name).string();
  }
  // A path below this folder longer than any Linux takes (nothing made).
  std::string pathPastTheLongest() const {
    std::string path = dir_.string();
    while (path.size() <= PATH_MAX) path += "/" + std::string(200, 'd');
    return path;
  }

 private:
  std::filesystem::path dir_;
};

// Print and page-setup dialogs that answer OK at once; counts the print
// dialogs. With `from` set, the print dialog chooses "Pages from `from` to `to`".
class AcceptingPrintDialogs final : public display::PrintDialogs {
 public:
  bool print(QWidget*, QPrinter& printer, int, int) override {
    if (from > 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(from, to);
    }
    return ++calls, true;
  }
  bool pageSetup(QWidget*, QPrinter&) override { return true; }
  int calls = 0;
  int from = 0, to = 0;
};

// Makes the printer write PDF into the file.
inline void printToPdf(display::TImprimante& printer, const std::string& file) {
  printer.printer().setOutputFormat(QPrinter::PdfFormat);
  printer.printer().setOutputFileName(QString::fromStdString(file));
}

// The standard output of a poppler tool run on a file ("" when it fails).
inline QString runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPageCount(const std::string& file) {
  const QString info = runTool("pdfinfo", {QString::fromStdString(file)});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

inline QString pdfTitle(const std::string& file) {
  const QString info = runTool("pdfinfo", {QString::fromStdString(file)});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Title:")) return line.mid(6).trimmed();
  return {};
}

inline QString pdfText(const std::string& file) {
  return runTool("pdftotext", {"-layout", QString::fromStdString(file), "-"});
}
// The text of pages first..last (from 1).
inline QString pdfText(const std::string& file, int first, int last) {
  return runTool("pdftotext", {"-layout", "-f", QString::number(first), "-l", QString::number(last),
                               QString::fromStdString(file), "-"});
}

// A word of a PDF file as pdftotext -bbox reads it: its page (from 0), its
// box in points from the sheet's top left corner, and its text.
struct PdfWord {
  int page = 0;
  QRectF box;
  QString text;
};
struct PdfWords {
  std::vector<QSizeF> pages;  // each sheet's size in points
  std::vector<PdfWord> words;  // in the order the tool reads them
};
inline PdfWords pdfWords(const std::string& file) {
  PdfWords out;
  const QString html = runTool("pdftotext", {"-bbox", QString::fromStdString(file), "-"});
  static const QRegularExpression tag(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">(.*?)</word>)re");
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(1).isEmpty()) {
      out.pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
      continue;
    }
    QString text = m.captured(7);
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
    out.words.push_back({static_cast<int>(out.pages.size()) - 1,
                         QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())),
                         text});
  }
  return out;
}

// The first page of a PDF file as grey pixels at `dpi` (null when it cannot
// be read); the file `<pdf>.png` is left beside it.
inline QImage pdfPage(const std::string& file, int dpi) {
  const QString pdf = QString::fromStdString(file);
  runTool("pdftoppm", {"-r", QString::number(dpi), "-png", "-gray", "-singlefile", pdf, pdf});
  QImageReader::setAllocationLimit(512);  // megabytes: a sheet at 600 dpi is larger than Qt's default
  return QImage(pdf + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// The smallest rectangle holding every pixel of a grey image darker than `level`.
inline QRect inkBounds(const QImage& image, int level = 250) {
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x)
      if (line[x] < level) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = y;
      }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Where a chart printout may draw on the sheet of a printer at `dpi`: its
// printable area less the printout's margins of 100 twips.
inline QRect chartArea(const QPrinter& printer, int dpi) {
  const int m = (100 * dpi + 720) / 1440;
  return printer.pageLayout().paintRectPixels(dpi).adjusted(m, m, -m, -m);
}

}  // namespace printertest
