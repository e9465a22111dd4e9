/*
 * Converts between the RTF model and a QTextDocument, both ways. buildTextDocument clears the
 * document and writes each model paragraph as one block: tab stops go from twips to pixels at dpi,
 * and each run is inserted with its own character format. modelOfTextDocument walks the blocks and
 * fragments back into paragraphs and runs, numbering fonts and colours in the order it first meets
 * them. loadRtf reads the bytes with rtf::read before it touches the document, and saveRtf writes
 * the rebuilt model with rtf::write. A line break inside a paragraph is '\n' in the model and
 * QChar::LineSeparator in Qt, so it stays within one block.
 */
#include "display/rtftextdocument.h"
#include "foundation/mymath.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>
#include <map>

namespace display {

namespace {

// The RTF font family words and Qt's style hints, each way.
struct FamilyWord {
  const char* word;
  QFont::StyleHint hint;
};
// The table is read both ways: a family word maps to a hint, and a hint maps back to the first
// word that has it.
constexpr FamilyWord kFamilyWords[] = {{"froman", QFont::Serif},
                                       {"fswiss", QFont::SansSerif},
                                       {"fmodern", QFont::TypeWriter},
                                       {"fscript", QFont::Cursive},
                                       {"fdecor", QFont::Decorative}};

QFont::StyleHint styleHintOf(const std::string& family) {
  for (const FamilyWord& f : kFamilyWords)
    if (family == f.word) return f.hint;
  return QFont::AnyStyle;
}

// A hint that is not in the table falls back on pitch, so a fixed-pitch font with AnyStyle still
// comes back as "fmodern". Anything else becomes "fnil", which styleHintOf reads as AnyStyle.
std::string familyWordOf(QFont::StyleHint hint, bool fixedPitch) {
  for (const FamilyWord& f : kFamilyWords)
    if (hint == f.hint) return f.word;
  return fixedPitch ? "fmodern" : "fnil";
}

QTextCharFormat charFormatOf(const rtf::Document& model, const rtf::CharFormat& f) {
  QTextCharFormat format;
  if (const rtf::Font* font = model.fontOf(f)) {
    format.setFontFamilies({QString::fromUtf8(font->name.c_str())});
    format.setFontStyleHint(styleHintOf(font->family));
    if (font->family == "fmodern") format.setFontFixedPitch(true);
  }
  // The model counts half-points, so 24 becomes 12 pt.
  format.setFontPointSize(f.halfPoints / 2.0);
  format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(f.italic);
  format.setFontUnderline(f.underline);
  format.setFontStrikeOut(f.strike);
  // When the model gives no colour, no foreground is set and the document's default colour shows.
  if (const rtf::Colour* c = model.colourOf(f)) format.setForeground(QColor(c->rgb.red, c->rgb.green, c->rgb.blue));
  return format;
}

QString qtText(const std::string& utf8) {
  QString text = QString::fromUtf8(utf8.c_str(), static_cast<qsizetype>(utf8.size()));
  text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
  return text;
}

}  // namespace

void buildTextDocument(const rtf::Document& model, QTextDocument& document, int dpi) {
  if (dpi <= 0) dpi = 96;
  document.clear();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  bool first = true;
  for (const rtf::Paragraph& p : model.paragraphs) {
    QTextBlockFormat block;
    QList<QTextOption::Tab> tabs;
    // Twips to pixels: 1440 twips at 96 dpi give 96 px, and 720 twips at 120 dpi give 60 px.
    for (const int twips : p.tabStops) tabs.append(QTextOption::Tab(twips * static_cast<qreal>(dpi) / 1440.0, QTextOption::LeftTab));
    block.setTabPositions(tabs);
    const QTextCharFormat blockChars = p.runs.empty() ? QTextCharFormat() : charFormatOf(model, p.runs.front().format);
    // A cleared document still holds one empty block. The first paragraph reuses that block, so
    // the document does not start with an empty paragraph.
    if (first) {
      cursor.setBlockFormat(block);
      cursor.setBlockCharFormat(blockChars);
      first = false;
    } else {
      cursor.insertBlock(block, blockChars);
    }
    for (const rtf::Run& run : p.runs) cursor.insertText(qtText(run.text), charFormatOf(model, run.format));
  }
  cursor.endEditBlock();
}

rtf::Document modelOfTextDocument(const QTextDocument& document, int dpi) {
  if (dpi <= 0) dpi = 96;
  rtf::Document model;
  std::map<std::string, int> fontNumbers;
  std::map<QRgb, int> colourIndexes;
  // Index 0 stays for the automatic colour, which colourIndex returns for a format with no brush
  // of its own.
  model.colours.push_back(rtf::Colour{});  // 0: automatic
  const auto fontNumber = [&](const QTextCharFormat& f) {
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? document.defaultFont().family() : families.front();
    const std::string name = family.toStdString();
    auto it = fontNumbers.find(name);
    if (it != fontNumbers.end()) return it->second;
    // Fonts are numbered in the order they are first met, starting at 0, and keyed by family name
    // alone. Two formats that share a name share the family word of the first one.
    const int number = static_cast<int>(fontNumbers.size());
    fontNumbers.emplace(name, number);
    model.fonts[number] = rtf::Font{name, familyWordOf(f.fontStyleHint(), f.fontFixedPitch())};
    return number;
  };
  const auto colourIndex = [&](const QTextCharFormat& f) {
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush) return 0;
    // Alpha is masked off, so colours that differ only in alpha share one table entry.
    const QRgb rgb = f.foreground().color().rgb() & 0xFFFFFF;
    auto it = colourIndexes.find(rgb);
    if (it != colourIndexes.end()) return it->second;
    const int index = static_cast<int>(model.colours.size());
    colourIndexes.emplace(rgb, index);
    model.colours.push_back(rtf::Colour{false, Rgb{static_cast<uint8_t>(qRed(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                                                   static_cast<uint8_t>(qBlue(rgb))}});
    return index;
  };

  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    rtf::Paragraph p;
    for (const QTextOption::Tab& tab : block.blockFormat().tabPositions())
      p.tabStops.push_back(boundedInt(std::round(tab.position * 1440.0 / dpi)));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      rtf::Run run;
      run.format.font = fontNumber(f);
      const double points = f.fontPointSize() > 0 ? f.fontPointSize() : document.defaultFont().pointSizeF();
      // With neither the fragment nor the default font giving a positive point size, for example a
      // pixel-sized font, the size becomes 24 half-points (12 pt).
      run.format.halfPoints = points > 0 ? boundedInt(std::round(points * 2)) : 24;
      run.format.colour = colourIndex(f);
      // Any weight above Normal, such as DemiBold, counts as bold.
      run.format.bold = f.fontWeight() > QFont::Normal;
      run.format.italic = f.fontItalic();
      run.format.underline = f.fontUnderline();
      run.format.strike = f.fontStrikeOut();
      QString text = fragment.text();
      text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
      run.text = text.toStdString();
      // Neighbouring fragments with equal formats are merged, so the model gets one run where Qt
      // split the text for its own reasons.
      if (!p.runs.empty() && p.runs.back().format == run.format) {
        p.runs.back().text += run.text;
      } else {
        p.runs.push_back(std::move(run));
      }
    }
    // An empty block still adds a paragraph, so the paragraph count matches the block count.
    model.paragraphs.push_back(std::move(p));
  }
  return model;
}

bool loadRtf(std::string_view bytes, QTextDocument& document, int dpi, std::string* error) {
  rtf::Document model;
  // On a failed read, this returns before the document is cleared.
  if (!rtf::read(bytes, model, error)) return false;
  buildTextDocument(model, document, dpi);
  return true;
}

std::string saveRtf(const QTextDocument& document, int dpi) {
  return rtf::write(modelOfTextDocument(document, dpi));
}

}  // namespace display
