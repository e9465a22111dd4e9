#include "display/papertext.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace display {

namespace {

// The height a layout may take, in layout units: Qt measures a layout in
// 26.6 fixed point (a 32-bit integer), so that lengths from 2^25 units on
// wrap round to negative places. The parts of a long text are made about
// half as high.
constexpr double kMostLayoutHeight = (1 << 25) - 1;
constexpr double kPartHeight = 1 << 24;

// A paragraph of the shown text: its lines (cut at line breaks), each cut
// into cells at its tabs, each cell a list of runs of one format.
struct Run {
  QString text;
  QTextCharFormat format;
};
using Cell = std::vector<Run>;
using Row = std::vector<Cell>;

struct Paragraph {
  QTextBlockFormat format;
  QTextCharFormat charFormat;
  std::vector<Row> lines;
  bool tableRow = false;
};

// How one table is printed: its paragraphs first..last, the scale of its
// fonts and tab stops (never below `smallest`, the scale of
// kSmallestTablePoints), its column groups (columns a..b after the row
// labels; none: the table whole), and whether its rows may wrap (a cell
// that does not fit its group at the smallest size).
struct TablePlan {
  int first = 0, last = 0;
  double scale = 1;
  double smallest = 1;
  std::vector<std::pair<int, int>> groups;
  bool wraps = false;
};

// The columns of a row after its labels: all of them.
constexpr int kAllColumns = std::numeric_limits<int>::max();

// The walk of a paragraph's text as it is written: its lines, a line break
// between two; in each line its first cell (the row's label), then the
// cells of columns a..b, each after a tab. `separator` takes each line
// break and tab, `cell` each cell with its column (0: the label).
template <typename Separator, typename PutCell>
void walkText(const Paragraph& p, int a, int b, Separator separator, PutCell cell) {
  for (size_t l = 0; l < p.lines.size(); ++l) {
    if (l > 0) separator(QChar(QChar::LineSeparator));
    const Row& row = p.lines[l];
    cell(0, row[0]);
    for (int k = a; k <= b && k < static_cast<int>(row.size()); ++k) {
      separator(QLatin1Char('\t'));
      cell(k, row[k]);
    }
  }
}

std::vector<Paragraph> readParagraphs(const QTextDocument& document) {
  std::vector<Paragraph> out;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    Paragraph p;
    p.format = block.blockFormat();
    p.charFormat = block.charFormat();
    p.lines.emplace_back(1);
    bool tabs = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      QString run;
      auto flush = [&] {
        if (!run.isEmpty()) p.lines.back().back().push_back({run, format});
        run.clear();
      };
      for (const QChar c : fragment.text()) {
        if (c == QChar::LineSeparator) {
          flush();
          p.lines.emplace_back(1);
        } else if (c == QLatin1Char('\t')) {
          flush();
          tabs = true;
          p.lines.back().emplace_back();
        } else {
          run += c;
        }
      }
      flush();
    }
    p.tableRow = tabs && !p.format.tabPositions().isEmpty();
    out.push_back(std::move(p));
  }
  return out;
}

// Consecutive table rows with the same tab stops make one table.
std::vector<TablePlan> findTables(const std::vector<Paragraph>& paragraphs) {
  std::vector<TablePlan> tables;
  for (int i = 0; i < static_cast<int>(paragraphs.size()); ++i) {
    if (!paragraphs[i].tableRow) continue;
    if (!tables.empty() && tables.back().last == i - 1 &&
        paragraphs[i - 1].format.tabPositions() == paragraphs[i].format.tabPositions()) {
      tables.back().last = i;
    } else {
      TablePlan table;
      table.first = table.last = i;
      tables.push_back(table);
    }
  }
  return tables;
}

double pointSizeOf(const QTextCharFormat& format, double fallback) {
  return format.fontPointSize() > 0 ? format.fontPointSize() : fallback;
}

QTextCharFormat scaled(const QTextCharFormat& format, double scale, double fallback) {
  if (scale == 1) return format;
  QTextCharFormat out = format;
  out.setFontPointSize(pointSizeOf(format, fallback) * scale);
  return out;
}

// The smallest font of a table, in points.
double smallestPoints(const std::vector<Paragraph>& paragraphs, const TablePlan& table, double fallback) {
  double least = 0;
  for (int i = table.first; i <= table.last; ++i)
    for (const Row& row : paragraphs[i].lines)
      for (const Cell& cell : row)
        for (const Run& run : cell) {
          const double points = pointSizeOf(run.format, fallback);
          if (points > 0 && (least == 0 || points < least)) least = points;
        }
  return least > 0 ? least : fallback;
}

// A block of the paper text as written: its formats, its runs (a run
// without a format, a separator, takes the one the cursor has), and the
// table it belongs to (-1: none).
struct WrittenRun {
  QString text;
  std::optional<QTextCharFormat> format;
};
struct WrittenBlock {
  QTextBlockFormat format;
  QTextCharFormat chars;
  std::vector<WrittenRun> runs;
  int table = -1;
};
using WrittenBlocks = std::vector<WrittenBlock>;

// Where the text of each block written comes from: the table it belongs to (-1: none).
struct Written {
  std::unique_ptr<QTextDocument> document;
  std::vector<int> tableOfBlock;
};

class Builder {
 public:
  Builder(const QTextDocument& shown, QPaintDevice* device, const QSizeF& page, double margin)
      : shown_(shown), device_(device), page_(page), margin_(margin) {
    const QFont font = shown.defaultFont();
    defaultPoints_ = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
  }
  double defaultPoints() const { return defaultPoints_; }

  WrittenBlocks write(const std::vector<Paragraph>& paragraphs, const std::vector<TablePlan>& tables) const {
    WrittenBlocks out;
    auto startBlock = [&](const QTextBlockFormat& format, const QTextCharFormat& chars, int table) {
      out.push_back({format, chars, {}, table});
    };
    size_t nextTable = 0;
    for (int i = 0; i < static_cast<int>(paragraphs.size()); ++i) {
      const Paragraph& p = paragraphs[i];
      if (!p.tableRow) {
        QTextBlockFormat format = p.format;
        format.setNonBreakableLines(false);
        startBlock(format, p.charFormat, -1);
        writeText(out.back(), p, 1, kAllColumns, 1);
        continue;
      }
      const TablePlan& table = tables[nextTable];
      const int index = static_cast<int>(nextTable);
      ++nextTable;
      writeTable(paragraphs, table, index, startBlock, out);
      i = table.last;
    }
    return out;
  }

  // The blocks from..to-1 in a document laid out on the device, in pages.
  std::unique_ptr<QTextDocument> document(const WrittenBlocks& blocks, size_t from, size_t to) const {
    auto out = std::make_unique<QTextDocument>();
    QTextDocument& doc = *out;
    doc.setUndoRedoEnabled(false);
    doc.setDefaultFont(shown_.defaultFont());
    QTextOption option = shown_.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.documentLayout()->setPaintDevice(device_);
    QTextFrameFormat frame = shown_.rootFrame()->frameFormat();
    frame.setMargin(margin_);
    doc.rootFrame()->setFrameFormat(frame);
    doc.setPageSize(page_);

    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (size_t b = from; b < to && b < blocks.size(); ++b) {
      const WrittenBlock& block = blocks[b];
      if (b == from) {
        cursor.setBlockFormat(block.format);
        cursor.setBlockCharFormat(block.chars);
      } else {
        cursor.insertBlock(block.format, block.chars);
      }
      for (const WrittenRun& run : block.runs) {
        if (run.format)
          cursor.insertText(run.text, *run.format);
        else
          cursor.insertText(run.text);
      }
    }
    cursor.endEditBlock();
    return out;
  }

  Written measured(const WrittenBlocks& blocks) const {
    Written out;
    out.document = document(blocks, 0, blocks.size());
    for (const WrittenBlock& b : blocks) out.tableOfBlock.push_back(b.table);
    return out;
  }

 private:
  void writeText(WrittenBlock& block, const Paragraph& p, int a, int b, double scale) const {
    walkText(
        p, a, b, [&](QChar separator) { block.runs.push_back({QString(separator), std::nullopt}); },
        [&](int, const Cell& cell) {
          for (const Run& run : cell) block.runs.push_back({run.text, scaled(run.format, scale, defaultPoints_)});
        });
  }

  // The table whole, or in its column groups: the labels, then columns
  // a..b, their tab stops moved left so that column a starts where column 1
  // did; a blank line between two groups.
  template <typename StartBlock>
  void writeTable(const std::vector<Paragraph>& paragraphs, const TablePlan& table, int index,
                  StartBlock& startBlock, WrittenBlocks& out) const {
    const QList<QTextOption::Tab> stops = paragraphs[table.first].format.tabPositions();
    auto tabAt = [&](double position) {
      QTextOption::Tab tab = stops.front();
      tab.position = position * table.scale;
      return tab;
    };
    auto stopOf = [&](int column) {  // where column (>= 1) starts, unscaled
      const int k = std::min<int>(column - 1, static_cast<int>(stops.size()) - 1);
      return stops[k].position;
    };
    const QTextCharFormat& chars = paragraphs[table.first].charFormat;
    const bool whole = table.groups.empty();
    const std::vector<std::pair<int, int>> groups =
        whole ? std::vector<std::pair<int, int>>{{1, kAllColumns}} : table.groups;
    for (size_t g = 0; g < groups.size(); ++g) {
      const auto [a, b] = groups[g];
      if (g > 0) {
        QTextBlockFormat spacer = paragraphs[table.first].format;
        spacer.setNonBreakableLines(true);
        spacer.setTabPositions({});
        startBlock(spacer, scaled(chars, table.scale, defaultPoints_), index);
      }
      QList<QTextOption::Tab> tabs;
      if (whole) {
        for (const QTextOption::Tab& t : stops) tabs.append(tabAt(t.position));
      } else {
        for (int k = a; k <= b; ++k) tabs.append(tabAt(stopOf(1) + stopOf(k) - stopOf(a)));
      }
      for (int i = table.first; i <= table.last; ++i) {
        const Paragraph& p = paragraphs[i];
        QTextBlockFormat format = p.format;
        format.setNonBreakableLines(!table.wraps);
        format.setTabPositions(tabs);
        startBlock(format, scaled(p.charFormat, table.scale, defaultPoints_), index);
        writeText(out.back(), p, a, b, table.scale);
      }
    }
  }

  const QTextDocument& shown_;
  QPaintDevice* device_;
  QSizeF page_;
  double margin_;
  double defaultPoints_ = 12;
};

// The width that the blocks of the root frame may fill, in layout units:
// the page's width less the frame's margins as laid out (the frame itself
// grows with a line that does not wrap).
double textWidth(QTextDocument& document) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const QRectF frame = layout->frameBoundingRect(document.rootFrame());
  const QRectF first = layout->blockBoundingRect(document.begin());
  return document.pageSize().width() - 2 * (first.left() - frame.left());
}

// The widest line of each table, in layout units, as laid out.
std::vector<double> tableWidths(QTextDocument& document, const std::vector<int>& tableOfBlock, size_t tables) {
  std::vector<double> widths(tables, 0);
  document.documentLayout()->documentSize();  // lays the whole text out
  int n = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++n) {
    if (n >= static_cast<int>(tableOfBlock.size()) || tableOfBlock[n] < 0) continue;
    const QTextLayout* layout = block.layout();
    if (!layout) continue;
    for (int l = 0; l < layout->lineCount(); ++l) {
      const QTextLine line = layout->lineAt(l);
      double& w = widths[tableOfBlock[n]];
      w = std::max(w, line.x() + line.naturalTextWidth());
    }
  }
  return widths;
}

// Where each column of a table starts and how far its text reaches, in
// layout units, read from the table laid out whole at its own size.
struct Columns {
  std::vector<double> start, end;
};

Columns measureColumns(QTextDocument& document, const std::vector<Paragraph>& paragraphs,
                       const std::vector<int>& tableOfBlock, int table, const TablePlan& plan) {
  Columns columns;
  auto grow = [&](size_t k) {
    if (columns.start.size() <= k) {
      columns.start.resize(k + 1, 0);
      columns.end.resize(k + 1, 0);
    }
  };
  int n = 0, paragraph = plan.first;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++n) {
    if (n >= static_cast<int>(tableOfBlock.size()) || tableOfBlock[n] != table) continue;
    const QTextLayout* layout = block.layout();
    if (!layout || paragraph > plan.last) break;
    int position = 0;
    QTextLine line;
    walkText(
        paragraphs[paragraph++], 1, kAllColumns, [&](QChar) { ++position; },
        [&](int k, const Cell& cell) {
          if (k == 0) line = layout->lineForTextPosition(position);
          int length = 0;
          for (const Run& run : cell) length += static_cast<int>(run.text.size());
          grow(static_cast<size_t>(k));
          if (line.isValid()) {
            const double from = line.cursorToX(position);
            const double to = line.cursorToX(position + length);
            if (k > 0) columns.start[k] = std::max(columns.start[k], from);
            columns.end[k] = std::max(columns.end[k], to);
          }
          position += length;
        });
  }
  return columns;
}

// Column groups (columns a..b after the labels) that fit `width` at `scale`,
// each as wide as it can be; at least one column each.
std::vector<std::pair<int, int>> columnGroups(const Columns& c, double width, double scale) {
  std::vector<std::pair<int, int>> groups;
  const int count = static_cast<int>(c.start.size());
  const double labels = count > 1 ? c.start[1] : 0;
  int a = 1;
  while (a < count) {
    int b = a;
    while (b + 1 < count && (labels + c.end[b + 1] - c.start[a]) * scale <= width) ++b;
    groups.emplace_back(a, b);
    a = b + 1;
  }
  return groups;
}

// A heading: a paragraph of one line, not a table row, all of whose text is
// set apart from the first text after it: bolder, underlined or larger.
bool isHeading(const QTextBlock& block, const QTextBlock& next) {
  const QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() != 1 || block.text().trimmed().isEmpty() || !next.isValid()) return false;
  if (block.text().contains(QLatin1Char('\t')) && !block.blockFormat().tabPositions().isEmpty()) return false;
  const QTextCharFormat after = next.begin().atEnd() ? next.charFormat() : next.begin().fragment().charFormat();
  const QFont text = after.font();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QFont font = it.fragment().charFormat().font();
    if (font.weight() <= text.weight() && !(font.underline() && !text.underline()) &&
        font.pointSizeF() <= text.pointSizeF())
      return false;
  }
  return true;
}

// Where a line of a block lies, in pages from 0.
int pageOfLine(const QTextBlock& block, int line, double pageHeight) {
  const QTextLayout* layout = block.layout();
  const double y = layout->position().y() + layout->lineAt(line).y();
  return static_cast<int>(y / pageHeight);
}

// A heading stays on the page of the first text after it (the blank lines
// between them aside): one that would close a page starts the next one.
void keepHeadingsWithTheirText(QTextDocument& document) {
  const double pageHeight = document.pageSize().height();
  if (!(pageHeight > 0)) return;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextBlock next = block.next();
    while (next.isValid() && next.text().trimmed().isEmpty()) next = next.next();
    document.documentLayout()->documentSize();  // lays out what the last break moved
    if (!isHeading(block, next) || !next.layout() || next.layout()->lineCount() == 0) continue;
    if (pageOfLine(block, 0, pageHeight) == pageOfLine(next, 0, pageHeight)) continue;
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
  }
}

// The blocks written for paper, their tables fitted to the text width.
WrittenBlocks fittedBlocks(const QTextDocument& shown, const Builder& builder) {
  const std::vector<Paragraph> paragraphs = readParagraphs(shown);
  std::vector<TablePlan> tables = findTables(paragraphs);
  WrittenBlocks blocks = builder.write(paragraphs, tables);
  if (tables.empty()) return blocks;

  // Kerning and hinting keep a smaller text from being exactly proportional:
  // tables are fitted to this share of the width, and what still passes is
  // fitted again in the rounds below.
  constexpr double kRoom = 0.98;
  // Each round shrinks a table by the share it still passes by: one or two
  // rounds suffice; a table still too wide after the last one wraps.
  constexpr int kRounds = 6;
  Written written = builder.measured(blocks);
  const double width = textWidth(*written.document);
  const double room = width * kRoom;
  const std::vector<double> natural = tableWidths(*written.document, written.tableOfBlock, tables.size());
  bool changed = false;
  for (size_t t = 0; t < tables.size(); ++t) {
    TablePlan& table = tables[t];
    if (natural[t] <= width) continue;
    changed = true;
    const double least = smallestPoints(paragraphs, table, builder.defaultPoints());
    table.smallest = std::min(1.0, kSmallestTablePoints / least);
    const double fit = room / natural[t];
    if (fit >= table.smallest) {
      table.scale = fit;
      continue;
    }
    const Columns columns =
        measureColumns(*written.document, paragraphs, written.tableOfBlock, static_cast<int>(t), table);
    const size_t fewest = columnGroups(columns, room, table.smallest).size();
    // The largest size that needs no more groups than the smallest size.
    table.scale = table.smallest;
    for (double s = 1.0; s > table.smallest; s -= 0.01)
      if (columnGroups(columns, room, s).size() <= fewest) {
        table.scale = s;
        break;
      }
    table.groups = columnGroups(columns, room, table.scale);
    // A column too wide for a group even at the smallest size: its cells
    // wrap inside their group, at the size the other columns allow.
    const double labels = columns.start.size() > 1 ? columns.start[1] : 0;
    for (const auto& [a, b] : table.groups)
      if ((labels + columns.end[b] - columns.start[a]) * table.smallest > room) table.wraps = true;
  }
  if (!changed) return blocks;

  for (int round = 0;; ++round) {
    blocks = builder.write(paragraphs, tables);
    written = builder.measured(blocks);
    const std::vector<double> widths = tableWidths(*written.document, written.tableOfBlock, tables.size());
    bool fits = true;
    for (size_t t = 0; t < tables.size(); ++t) {
      TablePlan& table = tables[t];
      if (widths[t] <= width || table.wraps) continue;
      fits = false;
      if (round + 1 >= kRounds || table.scale <= table.smallest)
        table.wraps = true;
      else
        table.scale = std::max(table.smallest, table.scale * room / widths[t]);
    }
    if (fits) break;
  }
  return blocks;
}

// Where a block's text begins and ends, in layout units from the top of its
// document: the top of its first line and the bottom of its last.
double textTop(const QTextBlock& block) {
  const QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() == 0) return layout ? layout->position().y() : 0;
  return layout->position().y() + layout->lineAt(0).y();
}
double textBottom(const QTextBlock& block) {
  const QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() == 0) return layout ? layout->position().y() : 0;
  const QTextLine last = layout->lineAt(layout->lineCount() - 1);
  return layout->position().y() + last.y() + last.height();
}

// The page (from 0) of the last line that shows anything, a character other
// than blank space, among the blocks before `end` (an invalid block: all of
// them); -1 when none does. Blank lines after it (the empty paragraph after
// a text's last line end, say) make no page of their own.
int lastPageWithText(const QTextDocument& document, const QTextBlock& end, double pageHeight) {
  QTextBlock block = end.isValid() ? end.previous() : document.lastBlock();
  for (; block.isValid(); block = block.previous()) {
    const QTextLayout* layout = block.layout();
    if (!layout) continue;
    const QString text = block.text();
    for (int l = layout->lineCount() - 1; l >= 0; --l) {
      const QTextLine line = layout->lineAt(l);
      const int last = std::min<int>(line.textStart() + line.textLength(), static_cast<int>(text.size()));
      for (int i = line.textStart(); i < last; ++i)
        if (!text[i].isSpace()) return static_cast<int>(std::floor((layout->position().y() + line.y()) / pageHeight));
    }
  }
  return -1;
}

// Whether a document's layout holds: its height under kMostLayoutHeight,
// and its blocks and their lines following each other down the pages (a
// layout that passed the limit has wrapped round somewhere).
bool laidOutWhole(QTextDocument& document) {
  const double height = document.documentLayout()->documentSize().height();
  if (!(height > 0) || height > kMostLayoutHeight) return false;
  double last = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const double top = textTop(block);
    const double bottom = textBottom(block);
    if (top < last || bottom < top || bottom > kMostLayoutHeight) return false;
    last = top;
  }
  return true;
}

}  // namespace

std::unique_ptr<QTextDocument> paperDocument(const QTextDocument& shown, QPaintDevice* device, const QSizeF& page,
                                             double margin) {
  const Builder builder(shown, device, page, margin);
  const WrittenBlocks blocks = fittedBlocks(shown, builder);
  std::unique_ptr<QTextDocument> document = builder.document(blocks, 0, blocks.size());
  keepHeadingsWithTheirText(*document);
  return document;
}

PaperPages::PaperPages() = default;
PaperPages::~PaperPages() = default;

std::unique_ptr<PaperPages> paperPages(const QTextDocument& shown, QPaintDevice* device, const QSizeF& page,
                                       double margin) {
  auto out = std::unique_ptr<PaperPages>(new PaperPages);
  const Builder builder(shown, device, page, margin);
  const WrittenBlocks blocks = fittedBlocks(shown, builder);
  const double pageHeight = page.height();
  // The first part takes every block: a text one layout holds is printed as
  // that layout pages it. Past it, a part takes as many blocks as the heights
  // seen so far say fill kPartHeight. A part that does not hold is made of
  // half its blocks.
  size_t take = blocks.size();
  size_t from = 0;
  while (from < blocks.size()) {
    const size_t to = std::min(blocks.size(), from + take);
    std::unique_ptr<QTextDocument> document = builder.document(blocks, from, to);
    keepHeadingsWithTheirText(*document);
    if (!laidOutWhole(*document)) {
      if (to - from == 1) {
        out->parts_.clear();
        out->count_ = 0;
        out->refusal_ = "one of its paragraphs is too long to be laid out on pages.";
        return out;
      }
      take = (to - from) / 2;
      continue;
    }
    const double height = document->documentLayout()->documentSize().height();
    take = std::max<size_t>(1, static_cast<size_t>(kPartHeight / (height / static_cast<double>(to - from))));
    PaperPages::Part part;
    part.first = out->count_;
    const int pages = std::max(1, document->pageCount());
    if (!(pageHeight > 0)) {
      part.count = pages;
      part.end = pages * pageHeight;
      from = to;
    } else if (to == blocks.size()) {
      // The pages end with the last one that shows text; a text with none
      // still prints its one (blank) page.
      part.count = lastPageWithText(*document, QTextBlock(), pageHeight) + 1;
      if (out->count_ + part.count == 0) part.count = 1;
      part.end = part.count * pageHeight;
      from = to;
    } else {
      // The part ends before the first block that reaches its last page: the
      // next part starts with that block on a page of its own. A page that
      // holds the end of the blocks before it is printed down to it.
      const double lastPage = (pages - 1) * pageHeight;
      size_t cut = from;
      QTextBlock block = document->begin();
      for (; block.isValid(); block = block.next(), ++cut)
        if (textBottom(block) > lastPage) break;
      if (cut == from || !block.isValid()) {
        // One block reaches from the first page to the last: the part whole.
        part.count = pages;
        part.end = pages * pageHeight;
        from = to;
      } else {
        const double top = textTop(block);
        const int page = static_cast<int>(std::floor(top / pageHeight));
        // The blocks before it end on the page of their last text: blank
        // lines after it make no page.
        const int textPage = lastPageWithText(*document, block, pageHeight);
        const bool shared = textPage == page;
        part.count = shared ? page + 1 : textPage + 1;
        part.end = shared ? top : part.count * pageHeight;
        from = cut;
        // The blocks of the next part go from this one: a page clipped above
        // them would still hold their text in the printed file. What stays
        // keeps its layout.
        QTextCursor tail(document.get());
        tail.setPosition(block.position() - 1);
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
        document->documentLayout()->documentSize();
      }
    }
    out->count_ += part.count;
    part.document = std::move(document);
    out->parts_.push_back(std::move(part));
  }
  return out;
}

void PaperPages::drawPage(QPainter& painter, int number) const {
  for (const Part& part : parts_) {
    if (number <= part.first || number > part.first + part.count) continue;
    const QSizeF page = part.document->pageSize();
    const double top = (number - 1 - part.first) * page.height();
    const QRectF view(0, top, page.width(), std::min(page.height(), part.end - top));
    painter.translate(0, -top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    painter.setClipRect(view);
    part.document->documentLayout()->draw(&painter, context);
    return;
  }
}

}  // namespace display
