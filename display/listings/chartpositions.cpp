// The position tables of the chart listing (geocentric and heliocentric
// longitudes and latitudes, right ascension and declination, houses) and its
// sky tables (azimuth and elevation of the bodies and of the fixed stars).
#include "display/listings/chartsections.h"
#include "display/listings/listings.h"
#include "foundation/myangle.h"

bool isHelioPositionUnavailable(int body, int accuracy, int tableKind) {
  const bool planet = (body >= 2 && body <= 6) || (body >= 11 && body <= 13);
  switch (accuracy) {
    case 1: return tableKind == 1 || !planet;
    case 0:
    case 2: return !planet;
    default: return false;
  }
}

namespace listing {

namespace {

// One of the four tables of body positions; kind -1 for the geocentric ones
// (always shown), else the heliocentric table kind.
void positionTable(Writer& w, const CarteduCiel& chart, int title, const BodyPosition* positions,
                   int helioKind) {
  w.titleBlock(text(title));
  w.lineBreak();
  w.tableStart({15, 30, 15});
  for (int i = 0; i < kBodyCount; ++i) {
    const BodyPosition& p = positions[i];
    w.rowStart();
    w.cell(bodyName(i) + (p.isretro ? " (R)" : ""), 12);
    if (helioKind >= 0 && isHelioPositionUnavailable(i, chart.fmaccuracy, helioKind)) {
      w.cell("N/A");
      w.cell("N/A");
    } else {
      w.cell(positionInSign(p.longitude));
      w.cell(angleText(p.latitude, myangle::Degrees));
    }
    w.rowEnd();
  }
  endTable(w);
}

// A table section of 18 rows: the body name padded to 12, then two angles.
template <class Row>
void bodyTable(Writer& w, int title, std::initializer_list<int> widths, Row row) {
  w.titleBlock(text(title));
  w.lineBreak();
  w.tableStart(widths);
  for (int i = 0; i < kBodyCount; ++i) {
    w.rowStart();
    w.cell(bodyName(i), 12);
    row(i);
    w.rowEnd();
  }
  endTable(w);
}

void houses(Writer& w, const CarteduCiel& chart) {
  w.titleBlock(text(3203));
  w.lineBreak(2);
  w.put(text(3231) + " " + indexedText(3225, 3230, chart.domification));
  w.close();
  w.reopen();
  w.lineBreak();
  w.tableStart({6, 36, 35});
  for (int h = 0; h < kHouseCount; ++h) {
    w.rowStart();
    w.cell(text(3204 + h), 5);
    for (const long double* cusps : {chart.movablehouses, chart.fixhouses}) {
      myangle cusp;
      cusp.setRadians(cusps[h]);
      cusp.convertToDegrees();
      w.cell(positionInSign(cusp.isValid() ? cusp.rawValue() : cusps[h]));
    }
    w.rowEnd();
  }
  endTable(w);
}

// A star's name or comment: at most 20 characters, else its first 20 and "...".
std::string starText(std::string out) {
  if (out.size() > 20) out = out.substr(0, 20) + "...";
  return out;
}

std::string inDegrees(myangle angle) {
  angle.convertToDegrees();
  return angle.toText(2).getText();
}

}  // namespace

void writePositionTables(Writer& w, const CarteduCiel& chart) {
  positionTable(w, chart, 3158, chart.movablegeoplanetpositions, -1);
  positionTable(w, chart, 3172, chart.fixgeoplanetpositions, -1);
  positionTable(w, chart, 3458, chart.movablehelioplanetpositions, 0);
  positionTable(w, chart, 3476, chart.fixhelioplanetpositions, 1);
  bodyTable(w, 3471, {15, 30, 15}, [&](int i) {
    w.cell(angleText(chart.radec[i].ra, myangle::Hours));
    w.cell(angleText(chart.radec[i].dec, myangle::Degrees));
  });
  houses(w, chart);
}

void writeSkyTables(Writer& w, const CarteduCiel& chart, mylist_star* stars) {
  bodyTable(w, 3354, {15, 15, 15}, [&](int i) {
    w.cell(angleText(chart.azimuthelevation[i].azimuth, myangle::Degrees));
    w.cell(angleText(chart.azimuthelevation[i].elevation, myangle::Degrees));
  });

  w.titleBlock(text(3353));
  w.lineBreak();
  w.tableStart({24, 24, 15, 15});
  if (stars && chart.birthdatehourut.isValid()) {
    myangle siderealTime, latitude;
    siderealTime.setRadians(chart.siderealtime);
    latitude.setDegrees(chart.birthplace.latitude);
    star s;
    for (uint32_t i = 0; i < stars->getCount(); ++i) {
      if (!stars->getValue(i, s)) break;
      s.ComputeHorizontalPosition(chart.birthdatehourut, siderealTime, latitude);
      stars->setValue(i, s);
      w.rowStart();
      w.cell(starText(field(s.name)), 20);
      w.cell(starText(field(s.comment)), 20);
      w.cell(inDegrees(s.GetAzimuth()));
      w.cell(inDegrees(s.GetElevation()));
      w.rowEnd();
    }
  }
  endTable(w);
}

}  // namespace listing
