// What the listing tests share: the options and measure they write with, a
// hand-built chart whose every field is set without an ephemeris, the text
// of a buffer and its lines, and a brace scanner for RTF.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/options.h"
#include "display/listings/listings.h"
#include "engine/carteduciel.h"
#include "platform/desktop.h"
#include "platform/strings.h"

namespace listingtest {

// 96 dots per inch, "W" 12 pixels wide: 180 twips a character.
inline const FixedTextMeasure kMeasure(96, 12);

inline std::unique_ptr<Options> defaultOptions() {
  resetDesktopLook();
  return makeDefaultOptions(946728000);  // 2000-01-01 12:00 UT
}

inline std::string textOf(const std::unique_ptr<TMemFTxt>& buffer) {
  return buffer ? std::string(buffer->GetText(), buffer->GetLength()) : std::string();
}

// The lines of a text, split at "\n" (a CR before it stays with the line).
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

// The first line that begins with the prefix, or "" when none does.
inline std::string lineStartingWith(const std::string& text, const std::string& prefix) {
  for (const std::string& line : linesOf(text))
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  return {};
}

// A section of a CR LF listing: from its title to the first empty line that
// does not follow the title at once.
inline std::string sectionOf(const std::string& text, const std::string& title) {
  const size_t at = text.find(title);
  if (at == std::string::npos) return {};
  const size_t titleEnd = text.find("\r\n", at);
  if (titleEnd == std::string::npos) return text.substr(at);
  const size_t end = text.find("\r\n\r\n", titleEnd + 2);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The rows of a table section of the CR LF listing, each cut into its
// cells at the tabs: the row's label, then its values. Heading rows (their
// first cell blank) and the lines that are no row are left out.
inline std::vector<std::vector<std::string>> tableRows(const std::string& text, int title) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : linesOf(sectionOf(text, stringTableText(title)))) {
    if (line.find('\t') == std::string::npos) continue;
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) {
      const size_t first = cell.find_first_not_of(" \r"), last = cell.find_last_not_of(" \r");
      cells.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    }
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    if (!cells.empty() && !cells[0].empty()) rows.push_back(cells);
  }
  return rows;
}

// Brace balance of an RTF text: the depth never falls below 0 and is 0 at
// the end; a backslash escapes the character after it.
inline ::testing::AssertionResult rtfBalanced(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}' && --depth < 0) {
      return ::testing::AssertionFailure() << "closing brace without opening at " << i;
    }
  }
  if (depth != 0) return ::testing::AssertionFailure() << "depth " << depth << " at the end";
  return ::testing::AssertionSuccess();
}

template <size_t N>
void setText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  const size_t length = std::min(std::strlen(text), N - 1);
  std::memcpy(field, text, length);
}

// A chart with every field the listing reads set by hand: valid dates, a
// place, positions, houses, the day and lunation, and Vedic tables with
// small known values. The lunation has no eclipse.
inline CarteduCiel handBuiltChart() {
  CarteduCiel chart;
  setText(chart.person.lastname, "Martin");
  setText(chart.person.firstname, "Anne");
  chart.person.sex = 2;
  chart.birthdatehourut.setFields(2000, 1, 1, 12, 0, 0, false);
  chart.birthdatehourlocale.setFields(2000, 1, 1, 13, 0, 0, false);
  chart.birthjdut = chart.birthdatehourut.jdUT();
  chart.birthjdet = chart.birthdatehourut.jdET();
  setText(chart.birthplace.city, "Lyon");
  setText(chart.birthplace.county, "Rhone");
  setText(chart.state, "Auvergne");
  setText(chart.country, "France");
  chart.birthplace.longitude = 4.85L / 15;
  chart.birthplace.latitude = 45.75L;
  chart.zerodate.setFields(-134, 1, 21, 0, 0, 0, true);
  chart.domification = 4;
  chart.siderealtime = 1.0L;
  for (int i = 0; i < kBodyCount; ++i) {
    for (BodyPosition* table : {chart.movablegeoplanetpositions, chart.fixgeoplanetpositions,
                                chart.movablehelioplanetpositions, chart.fixhelioplanetpositions}) {
      table[i].idplanet = i;
      table[i].longitude = 10.5L + 20 * i;
      table[i].latitude = 0.25L * i;
    }
    chart.radec[i] = {1.5L + i, -10.0L + i, i};
    chart.azimuthelevation[i] = {i, 100.0L + i, 5.0L - i};
  }
  for (int h = 0; h < kHouseCount; ++h) {
    chart.movablehouses[h] = 0.5L * h;
    chart.fixhouses[h] = 0.5L * h + 0.1L;
  }
  chart.sunriseset.previoussunrise.setFields(2000, 1, 1, 7, 0, 0, false);
  chart.sunriseset.sunset.setFields(2000, 1, 1, 16, 0, 0, false);
  chart.sunriseset.nextsunrise.setFields(2000, 1, 2, 7, 0, 0, false);
  chart.solarhour = 6;
  for (int p = 0; p < 7; ++p) {
    PlanetStrength& s = chart.planetstrengths[p];
    s.idplanet = p;
    for (long double* v : {&s.aexaltation, &s.asubs, &s.amoola, &s.asexsignnav, &s.acfd, &s.asexdecan,
                           &s.aorientation, &s.ahour, &s.alunation, &s.athirdday, &s.aymdh,
                           &s.adeclination, &s.awar, &s.ahelio, &s.aown, &s.aaspectsp})
      *v = 10;
    s.atotal = 300 + 10 * p;
  }
  for (int h = 0; h < kHouseCount; ++h) {
    HouseStrength& s = chart.housestrengths[h];
    s.idhouse = h;
    s.ahlord = s.ahdigbala = s.aaspectsh = 20;
    s.atotal = 60.0L * (h + 1);
  }
  for (int v = 0; v < kBodyCount; ++v)
    for (int k = 0; k < 13; ++k) chart.subs[v][k] = static_cast<signed char>((v + k) % 12);
  chart.lords = {0, 1, 2, 3};
  chart.fmaccuracy = 2;
  return chart;
}

// Writes the chart in a format with default options and no stars; the text.
inline std::string chartText(const CarteduCiel& chart, TextFormat format = TextFormat::textCrLf,
                             const std::unique_ptr<mylist_star>* stars = nullptr) {
  const std::unique_ptr<Options> options = defaultOptions();
  std::unique_ptr<TMemFTxt> text;
  EXPECT_TRUE(writeChartListing(&chart, &options, nullptr, stars, &text, kMeasure, format));
  return textOf(text);
}

}  // namespace listingtest
