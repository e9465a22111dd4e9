// The zone files of a countries folder as the tools' Regenerate and Rebuild
// and the main program's lookup each take them: one test of their names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/citylookup.h"
#include "tools/tests/toolsfixture.h"
#include "tools/textforms.h"

namespace {

RegimeHoraire period(const char* line) {
  RegimeHoraire r;
  EXPECT_TRUE(regimeHoraireFromTextLine(&r, line)) << line;
  return r;
}

class ZoneFiles : public ToolsTest {
 protected:
  // A France folder whose one city, Paris, lies in `zone`.
  void makeFrance(int zone) {
    makeFolder("countries/France");
    writeWhole(path("countries/France/name.txt"), "France");
    Ville paris;
    ASSERT_TRUE(villeFromTextLine(&paris, "Paris@@00h09'23.71\" E@ 48d51'12.28\" N@1@\r\n"));
    paris.timezone = static_cast<int16_t>(zone);
    writeWhole(path("countries/France/lonlat.kvt"), recordsBytes(std::vector<Ville>{paris}));
    RepertoirePaysEtat france;
    std::strcpy(france.name, "France");
    std::strcpy(france.directory, "France");
    writeWhole(path("countries/dircountries.kvt"), recordsBytes(std::vector<RepertoirePaysEtat>{france}));
  }

  // Two periods of winter and summer time; the comment of the second edited.
  static std::string zoneBytes() {
    return recordsBytes(std::vector<RegimeHoraire>{
        period("1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'00\"@winter"),
        period("2000-03-26 02:00:00.00 GD@2000-10-29 03:00:00.00 GD@-02h00'00\"@summer, edited")});
  }

  // The UT of Paris on 2000-07-01 12:00 legal time, as the main program's
  // lookup gives it (empty when no regime held it) and its feedback.
  std::pair<std::string, std::string> lookUp() {
    char country[60] = "France", state[60] = "", county[31] = "", city[35] = "Paris", lon[50], lat[50];
    char date[50] = "2000-07-01 12:00", feedback[400] = "";
    int16_t zone = 0;
    lookUpCity(country, sizeof country, state, sizeof state, county, sizeof county, city, sizeof city, lon,
               sizeof lon, lat, sizeof lat, date, sizeof date, feedback, sizeof feedback, path("countries").c_str(),
               "France", "", zone, true);
    return {date, feedback};
  }

  std::string regenerate() {
    regenerateCountriesTexts(path("countries").c_str(), path("regenerate.log").c_str(), nullptr);
    return readWhole(path("regenerate.log"));
  }

  std::string rebuild() {
    rebuildCountriesDirectory(path("countries").c_str(), path("rebuild.log").c_str(), nullptr);
    return readWhole(path("rebuild.log"));
  }
};

}  // namespace

// Zone 0 and a zone file named with a capital are zone files for the three:
// Regenerate writes their texts, Rebuild writes the binary file the lookup
// opens, byte for byte as it was, and the lookup finds the correction.
TEST_F(ZoneFiles, ZoneZeroAndACapitalAreZoneFilesForAll) {
  const struct {
    int zone;
    const char* binary;  // the one zone file of the folder
    const char* text;    // the text Regenerate writes
  } cases[] = {{0, "z0.kvt", "z0.txt"}, {1, "Z1.kvt", "z1.txt"}, {1, "z1.kvt", "z1.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.binary);
    std::filesystem::remove_all(path("countries"));
    makeFrance(c.zone);
    const std::string binary = path("countries/France/") + c.binary;
    writeWhole(binary, zoneBytes());
    // A stale text of one period, which Regenerate replaces.
    writeWhole(path("countries/France/") + c.text, "1999-10-31 03:00:00.00 GD@2000-03-26 02:00:00.00 GD@-01h00'00\"@w\r\n");
    EXPECT_EQ(lookUp().first, "2000-07-01 10:00:00.00 GD") << lookUp().second;

    const std::string regenerateLog = regenerate();
    EXPECT_EQ(regenerateLog, "");
    const std::string text = readWhole(path("countries/France/") + c.text);
    EXPECT_NE(text.find("@summer, edited\r\n"), std::string::npos) << text;

    const std::string rebuildLog = rebuild();
    EXPECT_EQ(readWhole(binary), zoneBytes()) << rebuildLog;
    EXPECT_NE(rebuildLog.find("File " + binary + " created\n"), std::string::npos) << rebuildLog;
    for (const auto& e : std::filesystem::directory_iterator(path("countries/France")))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    // No second binary file of the zone beside the first.
    size_t binaries = 0;
    for (const auto& e : std::filesystem::directory_iterator(path("countries/France")))
      binaries += e.path().extension() == ".kvt" && e.path().filename() != "lonlat.kvt";
    EXPECT_EQ(binaries, 1u);
    EXPECT_EQ(lookUp().first, "2000-07-01 10:00:00.00 GD") << lookUp().second;
  }
}

// A file that looks like a zone file and is not the one the lookup opens is
// passed over by Regenerate and Rebuild alike, and the log names it: a
// second file of the same zone (an empty Z1.kvt beside a good z1.kvt), a
// FIFO, a number written with a leading zero.
TEST_F(ZoneFiles, WhatIsPassedOverIsNamedInTheLog) {
  makeFrance(1);
  writeWhole(path("countries/France/z1.kvt"), zoneBytes());
  writeWhole(path("countries/France/Z1.kvt"), "");
  writeWhole(path("countries/France/z01.kvt"), zoneBytes());
  EXPECT_EQ(lookUp().first, "2000-07-01 10:00:00.00 GD") << lookUp().second;  // z1.kvt, not the empty Z1.kvt
  std::string log = regenerate();
  EXPECT_NE(log.find("*** " + path("countries/France/Z1.kvt") + " passed over: zone 1's file is z1.kvt\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("*** " + path("countries/France/z01.kvt") + " passed over: no zone number in its name"),
            std::string::npos)
      << log;
  EXPECT_NE(readWhole(path("countries/France/z1.txt")).find("summer, edited"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("countries/France/z01.txt")));
  writeWhole(path("countries/France/Z1.txt"), "");
  log = rebuild();
  EXPECT_NE(log.find("*** " + path("countries/France/Z1.txt") + " passed over: zone 1's file is z1.txt\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(readWhole(path("countries/France/z1.kvt")), zoneBytes());
  EXPECT_EQ(readWhole(path("countries/France/Z1.kvt")), "");

  // A FIFO in place of the zone's binary file, then of its text: named by
  // both, and the lookup says it cannot read it.
  std::filesystem::remove(path("countries/France/Z1.kvt"));
  std::filesystem::remove(path("countries/France/Z1.txt"));
  std::filesystem::remove(path("countries/France/z01.kvt"));
  std::filesystem::remove(path("countries/France/z1.kvt"));
  ASSERT_EQ(mkfifo(path("countries/France/z1.kvt").c_str(), 0600), 0);
  log = regenerate();
  EXPECT_EQ(log, "*** " + path("countries/France/z1.kvt") + " passed over: not a regular file\n");
  const std::string feedback = lookUp().second;
  EXPECT_NE(feedback.find("Time zones file not found." + path("countries/France/z1.kvt")), std::string::npos)
      << feedback;
  std::filesystem::remove(path("countries/France/z1.kvt"));
  std::filesystem::remove(path("countries/France/z1.txt"));
  ASSERT_EQ(mkfifo(path("countries/France/z1.txt").c_str(), 0600), 0);
  log = rebuild();
  EXPECT_NE(log.find("*** " + path("countries/France/z1.txt") + " passed over: not a regular file\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(std::filesystem::exists(path("countries/France/z1.kvt")));
}
