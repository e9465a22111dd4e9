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
#pragma once

#include <QSizeF>

#include <memory>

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

}  // namespace display
