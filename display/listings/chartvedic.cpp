// The Vedic tables of the chart listing: strengths of the planets and houses
// with their details, the quality, relationship and aspect-quality tables,
// the lords of the time units, the subdivisions, the bindus and the
// simplified quality of the planets.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/listings/chartsections.h"
#include "display/listings/listings.h"
#include "engine/vedicchart.h"
#include "engine/vedicrecords.h"
#include "engine/vedictables.h"
#include "foundation/mymath.h"
#include "foundation/names.h"

namespace listing {

std::vector<int> strongestFirst(const long double* values, int count) {
  std::vector<int> order;
  for (int i = 0; i < count; ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [values](int a, int b) {
    const bool knownA = isValid(values[a]), knownB = isValid(values[b]);
    if (knownA != knownB) return knownA;
    return knownA && values[a] > values[b];
  });
  return order;
}

namespace {

// What a value that cannot be known shows: a number "ERROR", a judgement "NA".
constexpr const char* kUnknownNumber = "ERROR";
constexpr const char* kUnknownLabel = "NA";

// A strength in virupas: two decimals, zero-padded to six characters when it
// is not negative, to five when it is; "ERROR" when unknown or not a number.
std::string virupas(long double value, bool known = true) {
  if (!known || !std::isfinite(value)) return kUnknownNumber;
  return value >= 0 ? format("%06.2Lf", value) : format("%05.2Lf", value);
}

// The first three characters of a body's name ("Sun", "Moo", ..., "AS", "MH").
std::string shortBodyName(int body) { return bodyName(body).substr(0, 3); }

// A table of `count` columns, each `width` characters wide.
void uniformTableStart(Writer& w, int count, int width) {
  const std::vector<int> widths(static_cast<size_t>(count), width);
  w.tableStart(count, widths.data());
}

// Without known strengths the ranking is the planets' own order, each ERROR.
void planetStrengths(Writer& w, const CarteduCiel& chart, bool known) {
  long double percent[kPlanetCount];
  float required[kPlanetCount];
  for (int p = 0; p < kPlanetCount; ++p) {
    required[p] = static_cast<float>(minimumShadbala(p) * 60);
    percent[p] = known ? chart.planetstrengths[p].atotal / required[p] * 100 : MYLONGDOUBLERROR;
  }
  w.titleBlock(text(3224));
  w.lineBreak();
  w.tableStart({15, 15});
  for (const int p : strongestFirst(percent, kPlanetCount)) {
    w.rowStart();
    w.cell(text(3173 + p), 12);
    if (isValid(percent[p]))
      w.cell(format("%05.2Lf", percent[p] * 0.01L * required[p] / 60) + " rupas" + " (" +
             format("%06.2Lf", percent[p]) + "%)");
    else
      w.cell(kUnknownNumber);
    w.rowEnd();
  }
  endTable(w);
}

// A table of strength components: a heading row (an empty cell, then one
// heading per record), then one row per component, labelled by the strings
// from firstLabel on, with the component of each record in virupas. No padding.
template <class Record, size_t N>
void detailsTable(Writer& w, int title, std::initializer_list<int> widths,
                  const std::vector<std::string>& headings, int firstLabel,
                  long double Record::* const (&components)[N], const Record* records, bool known) {
  w.titleBlock(text(title));
  w.lineBreak();
  w.tableStart(widths);
  w.rowStart();
  w.cell("");
  for (const std::string& heading : headings) w.cell(heading);
  w.rowEnd();
  for (size_t c = 0; c < N; ++c) {
    w.rowStart();
    w.cell(text(firstLabel + static_cast<int>(c)));
    for (size_t r = 0; r < headings.size(); ++r) w.cell(virupas(records[r].*components[c], known));
    w.rowEnd();
  }
  endTable(w);
}

void planetStrengthDetails(Writer& w, const CarteduCiel& chart, bool known) {
  static constexpr long double PlanetStrength::*kComponents[17] = {
      &PlanetStrength::aexaltation,  &PlanetStrength::asubs,     &PlanetStrength::amoola,
      &PlanetStrength::asexsignnav,  &PlanetStrength::acfd,      &PlanetStrength::asexdecan,
      &PlanetStrength::aorientation, &PlanetStrength::ahour,     &PlanetStrength::alunation,
      &PlanetStrength::athirdday,    &PlanetStrength::aymdh,     &PlanetStrength::adeclination,
      &PlanetStrength::awar,         &PlanetStrength::ahelio,    &PlanetStrength::aown,
      &PlanetStrength::aaspectsp,    &PlanetStrength::atotal};
  std::vector<std::string> headings;
  for (int p = 0; p < kPlanetCount; ++p) headings.push_back("   " + text(3364 + p));
  detailsTable(w, 3477, {50, 7, 7, 7, 7, 7, 7, 7}, headings, 3478, kComponents, chart.planetstrengths, known);
}

void houseStrengths(Writer& w, const CarteduCiel& chart, bool known) {
  long double rupas[kHouseCount];
  for (int h = 0; h < kHouseCount; ++h) rupas[h] = known ? chart.housestrengths[h].atotal / 60 : MYLONGDOUBLERROR;
  w.titleBlock(text(3232));
  w.lineBreak();
  w.tableStart({15, 15});
  for (const int h : strongestFirst(rupas, kHouseCount)) {
    w.rowStart();
    w.cell(text(3204 + h), 12);
    w.cell(isValid(rupas[h]) ? format("%05.2Lf", rupas[h]) + " rupas" : std::string(kUnknownNumber));
    w.rowEnd();
  }
  endTable(w);
}

void houseStrengthDetails(Writer& w, const CarteduCiel& chart, bool known) {
  static constexpr long double HouseStrength::*kComponents[4] = {
      &HouseStrength::ahlord, &HouseStrength::ahdigbala, &HouseStrength::aaspectsh, &HouseStrength::atotal};
  std::vector<std::string> headings;
  for (int h = 0; h < kHouseCount; ++h) headings.push_back(format("%6s", text(3204 + h).c_str()));
  detailsTable(w, 3496, {15, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, headings, 3497, kComponents,
               chart.housestrengths, known);
}

// A body's quality for a column's ascendant is known as KnownPlaces says;
// the mean needs every cell of its row.
void qualities(Writer& w, const CarteduCiel& chart, const KnownPlaces& known) {
  constexpr int kColumns = kQualityColumnCount;
  const auto boldColumn = [](int j) { return j == AS || j == kNavamsaQualityColumn; };
  w.titleBlock(text(3363));
  w.lineBreak();
  uniformTableStart(w, kColumns + 2, 4);
  w.rowStart();
  w.cell("", 4);
  for (int j = 0; j < kColumns; ++j)
    w.cell(j == kNavamsaQualityColumn ? text(3379) : shortBodyName(j), 4, boldColumn(j));
  w.cell(text(3402));
  w.rowEnd();
  for (int v = 0; v < kBodyCount; ++v) {
    const int8_t* row = reinterpret_cast<const int8_t*>(chart.planetsqualities[v]);
    const uint32_t unknown = known.unknownQualityColumns(v);
    w.rowStart();
    w.cell(shortBodyName(v), 4);
    for (int j = 0; j < kColumns; ++j) {
      const bool cellKnown = ((unknown >> j) & 1u) == 0;
      w.cell(qualityLabelOrUnknown(cellKnown ? std::optional<int8_t>(row[j]) : std::nullopt), 4, boldColumn(j));
    }
    w.cell(qualityLabelOrUnknown(rowMeanQualityClass(row, unknown)), 4);
    w.rowEnd();
  }
  endTable(w);
}

// A table of every body against every body, columns `width` wide: a heading
// row of the short names, then a row per body, its short name and a cell
// cellText(row body, column body) per body, every cell padded to 4.
template <class CellText>
void bodyGrid(Writer& w, int title, int width, CellText cellText) {
  w.titleBlock(text(title));
  w.lineBreak();
  uniformTableStart(w, kBodyCount + 1, width);
  w.rowStart();
  w.cell("", 4);
  for (int c = 0; c < kBodyCount; ++c) w.cell(shortBodyName(c), 4);
  w.rowEnd();
  for (int v = 0; v < kBodyCount; ++v) {
    w.rowStart();
    w.cell(shortBodyName(v), 4);
    for (int c = 0; c < kBodyCount; ++c) w.cell(cellText(v, c), 4);
    w.rowEnd();
  }
  endTable(w);
}

void relationships(Writer& w, const CarteduCiel& chart, const KnownPlaces& known) {
  bodyGrid(w, 3450, 4, [&](int v, int c) {
    if (!known.pair(v, c)) return std::string(kUnknownLabel);
    const auto& pair = chart.planetfriendships[v][c];
    return text(relationshipLabelId(pair[0])) + "." + text(relationshipLabelId(pair[1]));
  });
}

void aspectQualities(Writer& w, const CarteduCiel& chart, const HinduAspectList* hinduAspects,
                     const KnownPlaces& known) {
  const auto label = [&](int v, int c, int column) {
    if (!known.aspectQuality(v, c, column)) return std::string(kUnknownLabel);
    int8_t quality = 99;
    if (!combinedAspectQuality(v, c, column, &chart, hinduAspects, &quality)) quality = 99;
    return quality >= -2 && quality <= 2 ? qualityLabelOrUnknown(quality) : text(3449);
  };
  bodyGrid(w, 3448, 6, [&](int v, int c) { return label(v, c, AS) + "." + label(v, c, kNavamsaQualityColumn); });
}

// The lords are counted from the sunrise before birth: none without it.
void lords(Writer& w, const CarteduCiel& chart, bool known) {
  w.titleBlock(text(3233));
  w.lineBreak(2);
  const signed char lordOf[4] = {chart.lords.yearlord, chart.lords.monthlord, chart.lords.daylord,
                                 chart.lords.hourlord};
  for (int k = 0; k < 4; ++k) {
    w.put(text(3234 + k) + ": " + (known ? indexedText(3173, 3187, lordOf[k]) : std::string("?")));
    w.lineBreak();
  }
  w.lineBreak();
  w.close();
}

void subdivisions(Writer& w, const CarteduCiel& chart, const KnownPlaces& known) {
  w.titleBlock(text(3239));
  w.lineBreak();
  uniformTableStart(w, kSubdivisionCount + 1, 14);
  w.rowStart();
  w.cell("", 12);
  char name[16];
  for (int k = 0; k < kSubdivisionCount; ++k) {
    subdivisionName(k, name, sizeof name);
    w.boldCell(name, 12);
  }
  w.rowEnd();
  for (int v = 0; v < kBodyCount; ++v) {
    w.rowStart();
    w.boldCell(bodyName(v), 12);
    for (int k = 0; k < kSubdivisionCount; ++k)
      w.cell(known.body[v] ? indexedText(3188, 3199, chart.subs[v][k]) : std::string(kUnknownLabel), 12,
             k == kNavamsaColumn);
    w.rowEnd();
  }
  endTable(w);
}

// The bindus count the signs of the seven planets and of the ascendant.
void bindus(Writer& w, const CarteduCiel& chart, const KnownPlaces& known) {
  w.titleBlock(text(3316));
  w.lineBreak();
  w.tableStart({14, 7, 7, 7, 7, 7, 7, 7, 7});
  w.rowStart();
  w.cell("", 12);
  for (int p = 0; p < kPlanetCount; ++p) w.boldCell(text(3364 + p), 5);
  w.cell(text(3317), 5);
  w.rowEnd();
  for (int s = 0; s < kSignCount; ++s) {
    w.rowStart();
    w.boldCell(text(3188 + s), 12);
    for (int k = 0; k < 8; ++k)
      w.cell(known.withAscendant()
                 ? format("%d, %d", chart.signsbindus[s][2 * k], chart.signsbindus[s][2 * k + 1])
                 : std::string(kUnknownNumber),
             5);
    w.rowEnd();
  }
  endTable(w);
}

// The qualities follow from the sign of the ascendant alone: without it
// there is no judgement to show.
void simplifiedQualities(Writer& w, const CarteduCiel& chart, const KnownPlaces& known) {
  w.titleBlock(text(3535));
  w.lineBreak(2);
  const int ascendantSign = known.body[AS] ? chart.subs[AS][0] : -1;
  if (ascendantSign < 0 || ascendantSign >= kSignCount) {
    w.put(std::string("As ") + kUnknownLabel);
    w.lineBreak();
    w.lineBreak(2);
    w.close();
    return;
  }
  char sign[32];
  signName(ascendantSign, sign, sizeof sign);
  w.put(std::string("As ") + sign);
  w.lineBreak();
  for (int p = 0; p < kPlanetCount; ++p) {
    int8_t note = 0;
    const int8_t quality = functionalQuality(p, ascendantSign, note);
    if (quality != 2 && quality != 1 && quality != -1 && note != -1 && note != 1) continue;
    std::string line = bodyName(p) + ": ";
    if (quality == 2) line += text(3536);
    if (quality == -1) line += text(3540);
    if (quality == 1) line += text(3537);
    if (note == -1 || note == 1) line.append(" ").append(text(note == 1 ? 3539 : 3538));
    w.put(line);
    w.lineBreak();
  }
  w.lineBreak(2);
  w.close();
}

}  // namespace

void writeVedicTables(Writer& w, const CarteduCiel& chart, const HinduAspectList* hinduAspects) {
  const KnownPlaces known = knownPlaces(chart);
  // The house strengths count the planets' strengths and aspects too.
  planetStrengths(w, chart, known.planets);
  planetStrengthDetails(w, chart, known.planets);
  houseStrengths(w, chart, known.withAscendant());
  houseStrengthDetails(w, chart, known.withAscendant());
  qualities(w, chart, known);
  relationships(w, chart, known);
  aspectQualities(w, chart, hinduAspects, known);
  lords(w, chart, known.vedicDay);
  subdivisions(w, chart, known);
  bindus(w, chart, known);
  simplifiedQualities(w, chart, known);
}

}  // namespace listing

std::string qualityLabelOrUnknown(std::optional<int8_t> quality) {
  return quality ? listing::text(aspectQualityLabelId(*quality)) : std::string(listing::kUnknownLabel);
}
