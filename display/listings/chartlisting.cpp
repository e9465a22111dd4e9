// The chart listing: its frame, the text forms of its cells, and the text
// sections (birth data, precession, sunrise and sunset, lunation).
#include <cstring>

#include "data/placerecords.h"
#include "display/listings/chartsections.h"
#include "display/listings/listings.h"
#include "engine/lunation.h"
#include "engine/riseset.h"
#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"
#include "foundation/names.h"
#include "foundation/siderealtime.h"

namespace listing {

// myangle::Hours reads the value as hours; any other unit reads it as degrees.
std::string angleText(long double value, int unit) {
  myangle angle;
  if (unit == myangle::Hours)
    angle.setHours(value);
  else
    angle.setDegrees(value);
  return angle.toText(2).getText();
}

// The radians are converted to degrees before formatting, so the text is in degrees.
std::string radiansAsDegrees(long double radians) {
  myangle angle;
  angle.setRadians(radians);
  angle.convertToDegrees();
  return angle.toText(2).getText();
}

std::string positionInSign(long double degrees) {
  myangle angle;
  angle.setDegrees(degrees);
  char buffer[64];
  // sign starts at -1, so the sign's name is added only when formatInSign sets it to 0..11;
  // otherwise the text ends with a lone blank.
  signed char sign = -1;
  angle.formatInSign(buffer, sizeof buffer, 2, sign);
  std::string out = buffer;
  out += ' ';
  if (sign >= 0 && sign <= 11) out += text(3188 + sign);
  return out;
}

std::string shortDate(const mydatehour& date) {
  char buffer[64];
  date.format(buffer, sizeof buffer);
  return buffer;
}

// %.12g keeps twelve significant digits and drops trailing zeros.
std::string julianDay(long double jd) { return format("%.12g", static_cast<double>(jd)); }

std::string bodyName(int body) {
  char buffer[32];
  planetName(body, buffer, sizeof buffer);
  return buffer;
}

std::string indexedText(int first, int last, int code) {
  // code is an offset from first: 0..last-first maps to text(first)..text(last), and anything else
  // gives "?".
  if (code < 0 || code > last - first) return "?";
  return text(first + code);
}

void endTable(Writer& w) {
  w.tableEnd();
  w.lineBreak(2);
  w.close();
}

namespace {

// The file name of a path: what follows its last '/', or the whole path.
std::string fileNameOf(const std::string& path) {
  // Only '/' separates: "a/b/c.bin" gives "c.bin", and a path without '/' comes back whole.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void writeBirthData(Writer& w, const CarteduCiel& chart) {
  w.titleBlock(text(3457));
  w.lineBreak(2);

  w.bold(field(chart.person.lastname) + " " + field(chart.person.firstname) + " ");
  // Sexes 0..2 use texts 3154..3156; any other value writes nothing.
  if (chart.person.sex >= 0 && chart.person.sex <= 2) w.put(text(3154 + chart.person.sex));
  w.lineBreak();

  w.put(text(3587));
  // An invalid local date is written as "N/A"; the UT date below is always written.
  w.put(chart.birthdatehourlocale.isValid() ? chart.birthdatehourlocale.toLongText().getText() : "N/A");
  w.lineBreak();
  w.put(text(3588));
  w.put(chart.birthdatehourut.toLongText().getText());
  w.lineBreak();

  std::string place = field(chart.birthplace.city) + " ";
  // Empty county, state or country parts are skipped, and each part is followed by a blank; " Lon:
  // " adds its own, so two blanks come before it.
  for (const std::string& part :
       {field(chart.birthplace.county), field(chart.state), field(chart.country)})
    if (!part.empty()) place += part + " ";
  place += " Lon: ";
  place += longitudeAngle(chart.birthplace.longitude, 2).toText(2).getText();
  place += " Lat: ";
  place += latitudeAngle(chart.birthplace.latitude, 2).toText(2).getText();
  w.put(place);
  w.lineBreak();

  // The sidereal time is kept in radians: degrees divided by 15 gives hours.
  w.put(text(3409) + " " + angleText(rad2deg(chart.siderealtime) / 15, myangle::Hours));
  w.lineBreak();
  w.put(text(3411) + " " + julianDay(chart.birthjdut));
  w.lineBreak();
  mydatehour ephemerisTime;
  ephemerisTime.setDeltaTOff(true);
  ephemerisTime.setJDET(chart.birthjdet);
  w.put(text(3472) + " " + julianDay(chart.birthjdet) + " (" + shortDate(ephemerisTime) + ") ");
  w.lineBreak();
  // The difference of the two day numbers, in days, times 24 gives Delta T in hours.
  w.put("Delta_T (ET-UT): " + angleText((chart.birthjdet - chart.birthjdut) * 24, myangle::Hours));
  w.lineBreak();

  // Only 1 and 2 have their own texts; any other value names the file of fmpath2binary.
  switch (chart.fmaccuracy) {
    case 1: w.put(text(3584)); break;
    case 2: w.put(text(3585)); break;
    default: w.put(text(3586) + " " + fileNameOf(field(chart.fmpath2binary))); break;
  }
  w.lineBreak(2);
  w.close();
}

void writePrecession(Writer& w, const CarteduCiel& chart) {
  w.titleBlock(text(3200));
  w.lineBreak(2);
  // The date may end with the Julian calendar's "JD": the day number has its own label.
  w.put(text(3201) + " " + shortDate(chart.zerodate) + ", " + text(3472) + " " + julianDay(chart.zerodate.jdET()));
  w.close();
  w.reopen();
  w.lineBreak();
  // The ayanamsa starts as the error value, and the text says ERROR when computeAyanamsa fails.
  long double ayanamsa = MYLONGDOUBLERROR;
  const bool computed = computeAyanamsa(chart.birthjdet, chart.zerodate.jdET(), &ayanamsa);
  w.put(text(3202) + " " + (computed ? radiansAsDegrees(ayanamsa) : std::string("ERROR")));
  w.lineBreak(2);
  w.close();
}

namespace {

// A line of the lunation: reopen, the label, the date, a line break, close.
void lunationLine(Writer& w, int label, const mydatehour& date, bool reopen) {
  if (reopen) w.reopen();
  w.put(text(label) + " " + shortDate(date));
  w.lineBreak();
  w.close();
}

// The eclipse at a syzygy, in the eclipse font; nothing without an eclipse,
// nor when the syzygy itself could not be found.
void eclipseLine(Writer& w, const mydatehour& syzygy, const EclipseInfo& eclipse) {
  // describeEclipse runs only for an eclipse at a syzygy that was found.
  if (!eclipse.iseclipse || !syzygy.isValid()) return;
  char description[256];
  describeEclipse(description, sizeof description, eclipse);
  w.fontStart(kEclipse);
  w.put(description);
  w.lineBreak();
  w.fontEnd(kEclipse);
}

}  // namespace

void writeSunAndMoon(Writer& w, const CarteduCiel& chart) {
  w.titleBlock(text(3216));
  w.lineBreak(2);
  const Journee& day = chart.sunriseset;
  // Where the Sun does not rise or set there, the lines say so in words:
  // looked for only when an event is missing.
  const bool allFound = day.previoussunrise.isValid() && day.sunset.isValid() && day.nextsunrise.isValid();
  const std::string why =
      allFound ? std::string()
               : noSunriseOrSunset(chart.birthdatehourut, chart.birthplace.longitude, chart.birthplace.latitude);
  // The first and last lines share label 3217, as both are sunrises.
  for (const auto& [label, date] : {std::pair<int, const mydatehour*>{3217, &day.previoussunrise},
                                    {3218, &day.sunset},
                                    {3217, &day.nextsunrise}}) {
    // A valid date prints as a date; an invalid one prints the reason, or the date's own text when
    // no reason came back.
    w.put(text(label) + " " + (date->isValid() || why.empty() ? shortDate(*date) : why));
    w.close();
    w.reopen();
    w.lineBreak();
  }
  // The solar hour counts from the sunrise: none without it.
  const bool hourKnown = day.previoussunrise.isValid() && chart.solarhour >= 1 && chart.solarhour <= 24;
  w.put(text(3314) + (hourKnown ? format("%d", chart.solarhour) : std::string("ERROR")));
  w.lineBreak(2);
  w.close();

  const ::lunation& moon = chart.lunation;
  w.titleBlock(text(3219));
  w.lineBreak(2);
  // As with the first sunrise line, the first lunation line follows the title with no reopen; each
  // later line reopens after the previous close.
  lunationLine(w, 3220, moon.GetPreviousNewMoon(), false);
  eclipseLine(w, moon.GetPreviousNewMoon(), moon.GetPreviousNewMoonEclipse());
  lunationLine(w, 3221, moon.GetFirstQuarter(), true);
  lunationLine(w, 3222, moon.GetFullMoon(), true);
  eclipseLine(w, moon.GetFullMoon(), moon.GetFullMoonEclipse());
  lunationLine(w, 3223, moon.GetLastQuarter(), true);
  // The next new moon reuses the new moon's label.
  lunationLine(w, 3220, moon.GetNextNewMoon(), true);
  eclipseLine(w, moon.GetNextNewMoon(), moon.GetNextNewMoonEclipse());
  w.reopen();
  w.put(text(3238) + ": " + (moon.isMoonDayKnown() ? format("%d", moon.GetMoonDay()) : std::string("ERROR")));
  w.lineBreak(2);
  w.close();
}

}  // namespace listing

bool writeChartListing(const CarteduCiel* chart, const std::unique_ptr<Options>* optionsHolder,
                       const std::unique_ptr<HinduAspectList>* hinduAspectsHolder,
                       const std::unique_ptr<mylist_star>* starsHolder,
                       std::unique_ptr<TMemFTxt>* textHolder, const TextMeasure& measure,
                       TextFormat format) {
  using namespace listing;
  // The buffer is prepared before the chart and options are checked, so a null chart still gets a
  // prepared buffer and then returns false.
  TMemFTxt* out = prepareBuffer(textHolder, 18000, 1000);
  if (!out) return false;
  if (!chart || !optionsHolder || !*optionsHolder) return false;

  Writer w(*out, format, measure, styleOf(**optionsHolder));
  w.documentStart();
  writeBirthData(w, *chart);
  writePrecession(w, *chart);
  writePositionTables(w, *chart);
  writeSunAndMoon(w, *chart);
  // Missing holders pass null, so those writers get no aspect list or star list.
  writeVedicTables(w, *chart, hinduAspectsHolder ? hinduAspectsHolder->get() : nullptr);
  writeSkyTables(w, *chart, starsHolder ? starsHolder->get() : nullptr);
  w.documentEnd();

  // A failed write is reported, and the result is then false.
  if (!w.ok()) reportWriteFailure(false);
  return w.ok();
}
