// A text window's rich text laid out again for paper, so that every
// character of it lies inside the page's text width and none is lost.
//
// Paragraphs of running text wrap at the text width, at a word boundary or,
// for a word longer than the line, anywhere. The rows of a table (a
// paragraph with tab stops whose text holds tabs: the listings write each
// table row so) never wrap, since a wrapped row would break its columns:
// consecutive rows with the same tab stops form one table, and each table
// that is too wide is made to fit on its own, the rest of the text keeping
// its size:
//  - a table somewhat too wide is drawn smaller, fonts and tab stops alike,
//    down to kSmallestTablePoints;
//  - a table still too wide at that size is cut into column groups printed
//    one after the other, each repeating the table's first column (the row
//    labels), with as few groups as the smallest size needs and the largest
//    size that this number of groups allows.
// The pages keep one orientation: a reader turns no sheet, and the groups
// stay larger than one table squeezed onto a landscape page would be.
//
// Lengths are those of the document's layout on its paint device (the
// printer): the text width is the page width less the root frame's margins.
//
// Qt measures the length of a layout in 26.6 fixed point, which holds no
// more than 2^25 units: about 2,400 A4 pages at 1200 dots per inch. A text
// one layout holds is printed from that one layout. A longer one is laid out
// in parts, one after the other, each cut before the paragraph that reaches
// its last page; the next part starts that paragraph on a page of its own,
// and the page it leaves is printed down to it. Only a single paragraph
// longer than a part can take is refused.
//
// Every page printed shows some of the text: the pages end with the last
// line that holds a character other than blank space, and the blank lines
// after it (the empty paragraph after a text's last line end, say) make no
// page of their own. A text with nothing to show prints one blank page.
#pragma once

#include <QSizeF>

#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextDocument;

namespace display {

inline constexpr double kSmallestTablePoints = 6.0;

// The shown document laid out on `device` in pages of `page` (device
// pixels) with `margin` (in the document's own length units, as a frame
// margin) on every side; its tables fitted to the text width as above. The
// shown document is not changed.
std::unique_ptr<QTextDocument> paperDocument(const QTextDocument& shown, QPaintDevice* device, const QSizeF& page,
                                             double margin);

// The pages of the shown document so laid out, in as many parts as its
// length needs.
class PaperPages {
 public:
  ~PaperPages();
  // The pages to print, the last one the last with text; 0 when the text
  // cannot be laid out (refusal says why).
  int pageCount() const { return count_; }
  const std::string& refusal() const { return refusal_; }
  // Draws page `number` (from 1) with the painter's origin at the page's top
  // left corner; the painter is left translated and clipped.
  void drawPage(QPainter& painter, int number) const;

 private:
  PaperPages();
  friend std::unique_ptr<PaperPages> paperPages(const QTextDocument&, QPaintDevice*, const QSizeF&, double);
  struct Part {
    std::unique_ptr<QTextDocument> document;
    int first = 0;    // the pages before this part's
    int count = 0;    // its pages printed
    double end = 0;   // where its text printed ends, in its layout's units
  };
  std::vector<Part> parts_;
  int count_ = 0;
  std::string refusal_;
};
std::unique_ptr<PaperPages> paperPages(const QTextDocument& shown, QPaintDevice* device, const QSizeF& page,
                                       double margin);

}  // namespace display
