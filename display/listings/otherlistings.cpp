// The listings of the primary directions and of the ashtakavarga transit
// periods, and the conversion of a plain text into a document.
#include <cmath>
#include <string>

#include "display/listings/chartsections.h"
#include "display/listings/listings.h"
#include "engine/vedictables.h"

namespace listing {
namespace {

// A title or aspect name as the listings show it: at most 249 characters.
std::string cut249(const char* title) {
  // A null title gives an empty string rather than a crash.
  std::string out = title ? title : "";
  if (out.size() > 249) out.resize(249);
  return out;
}

// The number of directions in the string's own words ("%li" is its slot).
std::string directionsCount(long count) {
  std::string line = text(3334);
  // When the string has no "%li", the number is appended at its end instead; e.g. 37 replaces the
  // three characters "%li" with "37".
  const size_t slot = line.find("%li");
  const std::string number = std::to_string(count);
  if (slot == std::string::npos) return line + number;
  return line.replace(slot, 3, number);
}

// Days truncated toward zero, in decimal.
std::string wholeDays(double days) {
  double whole = std::trunc(days);
  // trunc of -0.7 gives -0.0, which compares equal to 0 and is replaced so "%.0f" prints "0", not
  // "-0".
  if (whole == 0) whole = 0;  // no "-0"
  return format("%.0f", whole);
}

}  // namespace
}  // namespace listing

bool writeDirectionsListing(const char* title, const MemTabAspects* aspects,
                            const MemTabEnrDirection* directions,
                            const std::unique_ptr<Options>* optionsHolder,
                            std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                            TextFormat format, const SystemTextStyle* system) {
  using namespace listing;
  // 50000 bytes to start, growing by 5000; the buffer is prepared before the inputs are checked.
  TMemFTxt* out = prepareBuffer(textHolder, 50000, 5000);
  // Nothing is written and no message is shown when there is no buffer or either table is missing.
  if (!out || !directions || !aspects) return false;
  const uint32_t n = directions->getCount();

  Writer w(*out, format, measure, styleOrSystem(optionsHolder, system, measure));
  w.documentStart();
  w.fontStart(kTitle);
  if (title) w.put(cut249(title));
  w.fontEnd(kTitle);
  w.fontStart(kNormal);
  w.lineBreak(2);
  w.tableStart({15, 15, 15, 15, 15});
  for (uint32_t i = 0; i < n; ++i) {
    const EnrDirection* d = directions->at(i);
    // The table ends at the first missing entry, while the closing count still shows n.
    if (!d) break;
    // A negative aspect index gives an empty aspect cell.
    const Aspect* aspect = d->aspect >= 0 ? aspects->at(static_cast<uint32_t>(d->aspect)) : nullptr;
    w.rowStart();
    // Only the first three columns are padded, to 12, 30 and 15 characters in the plain formats.
    w.cell(bodyName(d->promissor), 12);
    w.cell(aspect ? cut249(field(aspect->name).c_str()) : std::string(), 30);
    // text(3330) is appended to the significator's name only for converse directions.
    w.cell(bodyName(d->significator) + (d->converse ? text(3330) : std::string()), 15);
    w.cell(listing::format("%6.2f", static_cast<double>(d->arc)));
    w.cell(shortDate(d->date));
    w.rowEnd();
  }
  w.tableEnd();
  w.lineBreak(2);
  w.bold(directionsCount(static_cast<long>(n)));
  w.fontEnd(kNormal);
  w.documentEnd();

  // The failure box is shown once, after the whole document has been written.
  if (!w.ok()) reportWriteFailure(false);
  return w.ok();
}

bool writeAshtakaListing(const MemTabEnrAshtaka* periods, const std::unique_ptr<Options>* optionsHolder,
                         const char* title, std::unique_ptr<TMemFTxt>* textHolder,
                         const TextMeasure& measure, TextFormat format, const SystemTextStyle* system) {
  using namespace listing;
  // A smaller buffer than the directions listing needs: 18000 bytes, growing by 1000.
  TMemFTxt* out = prepareBuffer(textHolder, 18000, 1000);
  // An empty period table also returns false, before anything is written.
  if (!out || !periods || periods->getCount() == 0) return false;

  Writer w(*out, format, measure, styleOrSystem(optionsHolder, system, measure));
  w.documentStart();
  w.fontStart(kTitle);
  if (title) {
    w.put(cut249(title));
    // The break stays inside the title run, so the title font covers it.
    w.lineBreak();
  }
  w.fontEnd(kTitle);
  w.fontStart(kNormal);
  for (uint32_t i = 0; i < periods->getCount(); ++i) {
    const EnrAshtaka& period = *periods->at(i);
    // Each period starts with a blank line, then one bold summary line, then one line per lord
    // level.
    w.lineBreak();
    w.bold(text(3403) + " " + shortDate(period.start) + " " + text(3404) + " " + shortDate(period.end) +
           " " + text(3405) + " " + wholeDays(period.days));
    w.lineBreak();
    // Levels 0, 1 and 2 pair with labels text(3318), text(3319) and text(3320).
    const int8_t lords[3] = {period.dasaLord, period.bhuktiLord, period.antaraLord};
    for (int level = 0; level < 3; ++level) {
      std::string labels;
      for (const auto& [heading, label] : ashtakaQualityLabels(period, level))
        labels += (labels.empty() ? "" : " ") + heading + "=" + label;
      w.put(text(3318 + level) + ": " + indexedText(3173, 3187, lords[level]) + "(" + labels + ")");
      w.lineBreak();
    }
  }
  w.fontEnd(kNormal);
  w.documentEnd();

  // Here the message is shown with asCaption true, unlike the directions listing.
  if (!w.ok()) reportWriteFailure(true);
  return w.ok();
}

std::array<std::pair<std::string, std::string>, 4> ashtakaQualityLabels(const EnrAshtaka& period, int level) {
  using listing::text;
  const ShownAshtakaQualities shown = shownAshtakaQualities(period, level);
  // Always four pairs, in the order ascendant, navamsa, moon and average, with the headings taken
  // from the string table.
  return {{{text(3371), qualityLabelOrUnknown(shown.ascendant)},
           {text(3379), qualityLabelOrUnknown(shown.navamsa)},
           {text(3365), qualityLabelOrUnknown(shown.moon)},
           {text(3402), qualityLabelOrUnknown(shown.average)}}};
}
