// The places the documents read from text: the coordinates of a text import
// line and the birth place of a horoscope file. Each is read as every other
// way in reads a place: kept, or refused naming the coordinate.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/options.h"
#include "data/tests/anglefieldcases.h"
#include "data/tests/privatefixture.h"
#include "documents/horoscopexml.h"
#include "documents/tests/lowaccuracyworld.h"
#include "documents/tests/samplechart.h"
#include "documents/textimport.h"
#include "engine/carteduciel.h"
#include "engine/ephemerisbinding.h"

namespace {

using namespace anglefieldcases;

class DocumentAngleFields : public LowAccuracyWorld {
 protected:
  // One import line with these coordinates: the chart's, or the log's last
  // error, told by the coordinate it names.
  Outcome importLine(const std::string& longitude, const std::string& latitude, bool wantLongitude) {
    const std::string path = (root / "import.log").string();
    std::filesystem::remove(path);
    CarteduCiel chart;
    bool imported;
    {
      ImportLog log;
      EXPECT_TRUE(log.open(path));
      const std::string line = "Doe;John;Man;1980-05-17 14:30:00 GD;Paris;;;France;" + longitude + ";" + latitude +
                               ";1980-05-17 12:30:00 GD;";
      imported = importHoroscopeLine(line, ";", chart, log, nullptr, &holder, 1, false);
    }
    if (imported) return {wantLongitude ? chart.birthplace.longitude : chart.birthplace.latitude, {}};
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const size_t error = log.rfind("Import Error");
    const std::string last = error == std::string::npos ? log : log.substr(error);
    if (last.find("ongitude") != std::string::npos) return {{}, "names the longitude"};
    if (last.find("atitude") != std::string::npos) return {{}, "names the latitude"};
    return {{}, last};
  }
};

// An empty coordinate is not a refused one: the line's place is then looked
// up (as the import's own tests show).
std::vector<Case> written(std::vector<Case> cases) {
  std::erase_if(cases, [](const Case& c) { return c.text.find_first_not_of(' ') == std::string::npos; });
  return cases;
}

TEST_F(DocumentAngleFields, AnImportLineTakesEachCoordinateOfItsOwnKind) {
  const std::string paris = latitudes().front().text, parisLongitude = longitudes().front().text;
  expectEachCase({"import, longitude", written(longitudes()), "names the longitude",
                  [&](const std::string& t) { return importLine(t, paris, true); }});
  expectEachCase({"import, latitude", written(latitudes()), "names the latitude",
                  [&](const std::string& t) { return importLine(parisLongitude, t, false); }});
}

// A horoscope file's birth place, written by hand or by another program.
TEST(HoroscopeFileAngleFields, TheBirthPlaceTakesEachCoordinateOfItsOwnKind) {
  CarteduCiel sample;
  fillSampleChart(sample);
  const mystring written = horoscopeToXml(sample);
  const std::string xml(written.getText(), static_cast<size_t>(written.getLength()));
  const auto withPlace = [&](const char* name, const std::string& text) -> Outcome {
    const std::string open = std::string("<") + name + ">", close = std::string("</") + name + ">";
    const size_t place = xml.find("<birthplace>");
    const size_t from = xml.find(open, place) + open.size();
    const size_t to = xml.find(close, from);
    const std::string changed = xml.substr(0, from) + text + xml.substr(to);
    auto chart = std::make_unique<CarteduCiel>();
    std::string why;
    if (!ReadXml(chart.get(), mystring(changed.c_str()), &why)) {
      const std::string field = open + " in <birthplace>";
      return {{}, why.find(field) != std::string::npos ? "names " + field : why};
    }
    return {std::string(name) == "longitude" ? chart->birthplace.longitude : chart->birthplace.latitude, {}};
  };
  expectEachCase({"horoscope file, longitude", longitudes(), "names <longitude> in <birthplace>",
                  [&](const std::string& t) { return withPlace("longitude", t); }});
  expectEachCase({"horoscope file, latitude", latitudes(), "names <latitude> in <birthplace>",
                  [&](const std::string& t) { return withPlace("latitude", t); }});
}

}  // namespace
