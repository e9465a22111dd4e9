// The data panel at the right of the wheel: the kind of zodiac, a block for
// each chart (person, place, birth date-hours, zero year, house system) and,
// with two charts, the time between them and the vedhas of the transits.
#include <cmath>
#include <memory>
#include <string>

#include "data/options.h"
#include "display/chartwheelpainters.h"
#include "display/listings/listingwriter.h"
#include "engine/carteduciel.h"
#include "engine/vedicchart.h"
#include "foundation/mystring.h"
#include "foundation/names.h"

namespace display {

namespace {

// Formats the value with four decimals through mystring, and turns a null text into an empty
// string so that it never builds a std::string from a null pointer.
std::string number4(long double value) {
  mystring t;
  t.setDecimal(value, 4);
  return t.getText() ? t.getText() : "";
}

// Builds one chart's block: the name with its inside or outside label, the place, the local
// date-hour only when it is valid, the UT date-hour, the zero year and the house system. The
// outside block starts with an empty line, which sets it apart from the inside block written above
// it.
std::string chartBlock(const CarteduCiel& c, bool outside) {
  std::string t;
  if (outside) t += "\n";
  mystring first(listing::field(c.person.firstname).c_str());
  if (!first.isNullOrBlank()) t += std::string(first.getText()) + " ";
  t += listing::field(c.person.lastname) + " " + " (" + listing::text(outside ? 3301 : 3302) + ")\n";
  t += listing::field(c.birthplace.city) + " " + " " + listing::field(c.country) + "\n";
  if (c.birthdatehourlocale.isValid())
    t += listing::text(3587) + "\n" + c.birthdatehourlocale.toLongText().getText() + "\n";
  const mystring ut = c.birthdatehourut.toLongText();
  t += listing::text(3588) + "\n" + (ut.getText() ? ut.getText() : "") + "\n";
  const mystring zero = c.zerodate.toText();
  t += listing::text(3201) + (zero.getText() ? zero.getText() : "") + "\n";
  // House systems without a name of their own are computed as HINDU.
  const int system = c.domification >= 0 && c.domification <= 5 ? c.domification : 5;
  // Any domification outside 0..5 (say 9 or -1) takes the name at 3230, so the text index always
  // stays within 3225..3230.
  t += listing::text(3231) + listing::text(3225 + system) + "\n";
  return t;
}

}  // namespace

// Returns an empty string, and so no vedha lines, when the vedhas cannot be computed or no table
// comes back. Otherwise it writes one line for each entry, giving the planet first and then the
// annuller.
std::string vedhaLines(const CarteduCiel& natal, const CarteduCiel& transit) {
  std::string t;
  std::unique_ptr<MemTabplanete_vedha> vedhas;
  if (!computeVedhas(natal.fixgeoplanetpositions, transit.fixgeoplanetpositions, vedhas) || !vedhas) return t;
  for (uint32_t i = 0; i < vedhas->getCount(); ++i) {
    const planete_vedha* v = vedhas->at(i);
    char a[64], b[64];
    planetName(v->planet, a, sizeof a);
    planetName(v->annuller, b, sizeof b);
    t += listing::text(3579) + " " + a + " " + listing::text(3580) + " " + b + "\n";
  }
  return t;
}

// Blocks come in a fixed order: a bold head, then the inside chart, then the outside chart in
// italics, then a closing block that appears only when both charts are present. Zodiac 0 and
// zodiac 1 each get a heading; any other value leaves the head text empty, and the measuring code
// skips it.
std::vector<PanelBlock> dataPanelBlocks(const CarteduCiel* outside, const CarteduCiel* inside,
                                        const Options* o) {
  std::vector<PanelBlock> blocks;
  const int zodiac = o ? o->astro.movableZodiac : 0;
  PanelBlock head;
  head.bold = true;
  head.text = zodiac == 0 ? listing::text(3621) + "\n" : zodiac == 1 ? listing::text(3622) + "\n" : "";
  blocks.push_back(head);
  if (inside) blocks.push_back(PanelBlock{chartBlock(*inside, false), false, false, true});
  if (outside) blocks.push_back(PanelBlock{chartBlock(*outside, true), false, true, true});
  if (inside && outside) {
    // Days from the inside UT to the outside UT, positive when the outside chart is later. The
    // second figure multiplies by 1.00273791, so 10 days is shown as 10.0274.
    const long double days = outside->birthdatehourut - inside->birthdatehourut;
    std::string t = "\n" + listing::text(3581) + "=" + number4(days) + "\n";
    t += listing::text(3623) + "=" + number4(days * 1.00273791L) + "\n\n";
    t += vedhaLines(*inside, *outside);
    // Not measured: nothing follows it, so y does not have to move past it.
    blocks.push_back(PanelBlock{t, false, false, false});
  }
  return blocks;
}

namespace {
QString panelFamily(const Options* o) {
  return o ? QString::fromLatin1(o->informationFont.faceName) : QStringLiteral("Arial");
}
// Without options the font is 8 points turned into pixels, so 96 dpi gives about 10.67 px.
double panelPixels(const Options* o, double dpi) { return o ? logFontPixels(o->informationFont, dpi) : 8 * dpi / 72; }
}  // namespace

// Adds up the wrapped height of every non-empty block, the last one included, so a caller can size
// the panel before addDataPanel draws it.
double dataPanelHeight(double width, const CarteduCiel* outside, const CarteduCiel* inside, const Options* o,
                       double dpi) {
  const QString family = panelFamily(o);
  const double pixels = panelPixels(o, dpi);
  double height = 0;
  for (const PanelBlock& block : dataPanelBlocks(outside, inside, o)) {
    const QString text = ansiText(block.text);
    if (!text.isEmpty()) height += measureWheelText(text, family, pixels, block.bold, block.italic, width).height();
  }
  return height;
}

void addDataPanel(WheelScene& scene, const QRectF& panel, const CarteduCiel* outside, const CarteduCiel* inside,
                  const Options* o, double dpi, double zoom) {
  if (panel.width() <= 0 || panel.height() <= 0) return;
  const QString family = panelFamily(o);
  // A zoom of zero or less is treated as 1.
  const double pixels = panelPixels(o, dpi) * (zoom > 0 ? zoom : 1);
  const QColor colour = colourOf(o ? o->informationTextColour : 0);
  double y = panel.y();
  for (const PanelBlock& block : dataPanelBlocks(outside, inside, o)) {
    const QString text = ansiText(block.text);
    WheelText t;
    t.text = text;
    t.family = family;
    t.pixelSize = pixels;
    t.bold = block.bold;
    t.italic = block.italic;
    // Each box runs from the current y down the whole panel height, so a block is never clipped to
    // its own height; y then moves down by the block's measured wrapped height.
    t.box = QRectF(panel.x(), y, panel.width(), panel.height());
    t.flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    t.colour = colour;
    scene.addText(std::move(t));
    if (block.measured && !text.isEmpty())
      y += measureWheelText(text, family, pixels, block.bold, block.italic, panel.width()).height();
  }
}

}  // namespace display
