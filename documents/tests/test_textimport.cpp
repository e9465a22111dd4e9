// The text import: lines to horoscope files, with the log, the place lookup
// and the computation by the low-accuracy ephemeris library.
#include <gtest/gtest.h>

#include <QString>

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "documents/birthvalues.h"
#include "documents/chartline.h"
#include "documents/citylookup.h"
#include "documents/horoscopexml.h"
#include "documents/textimport.h"
#include "documents/tests/birthvaluecases.h"
#include "documents/tests/chartstore.h"
#include "documents/tests/charttexts.h"
#include "documents/tests/lowaccuracyworld.h"
#include "documents/tests/othertexts.h"
#include "documents/tests/placefiles.h"
#include "documents/tests/samplechart.h"
#include "documents/textexportform.h"
#include "documents/textimportform.h"
#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "engine/ephemerisbinding.h"
#include "engine/houses.h"
#include "foundation/myfile.h"
#include "foundation/temporaries.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/folderfilesystem.h"
#include "foundation/tests/hostiledates.h"
#include "foundation/tests/linemarks.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/unreadfifo.h"
#include "foundation/tests/unwrittenfifo.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/windows1252.h"
#include "platform/filedialogs.h"

namespace {

namespace fs = std::filesystem;

class TextImport : public LowAccuracyWorld {
 protected:
  void SetUp() override {
    LowAccuracyWorld::SetUp();
    const fs::path countries = root / "countries";
    copyBounded(options->countriesDirectory, countries.c_str(), sizeof options->countriesDirectory);
    copyBounded(options->defaultCountry, "France", sizeof options->defaultCountry);
    saveRecords<RepertoirePaysEtat>(countries / "dircountries.kvt", {directoryEntry("France", "fr", "")});
    saveRecords<Ville>(countries / "fr" / "lonlat.kvt",
                       {cityRecord("Rhone", "Lyon", 0.3226L /* 4d50' E */, 45.75L, 1)});
    saveRecords<RegimeHoraire>(countries / "fr" / "Z1.kvt",
                               {timeRegime(dateHour(1900, 1, 1), dateHour(2100, 1, 1), -1, "CET")});
    target = root / "charts";
    fs::create_directory(target);
  }

  bool import(const std::string& lines, const std::string& separator = ";", bool breakOnError = false) {
    const std::string input = (root / "in.txt").string();
    writeWhole(input, lines);
    return importHoroscopesFromText(input, target.string(), log(), separator, nullptr, &holder, breakOnError);
  }
  std::string log() const { return (root / "import.log").string(); }
  std::string logText() { return readWhole(log()); }
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(target)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  CarteduCiel readChart(const std::string& name) {
    CarteduCiel c;
    mystring text;
    EXPECT_TRUE(myfile((target / name).c_str()).readAll(text)) << name;
    std::string error;
    EXPECT_TRUE(ReadXml(&c, text, &error)) << error;
    return c;
  }

  fs::path target;
};

const char* kLine = "Doe;John;Man;1980-05-17 14:30:00 GD;Paris;Paris;Ile-de-France;France;00h09'21.00\" E;48d51'00.00\" N;1980-05-17 12:30:00 GD;";

// A chart of the round trips: its six texts (last name, first name,
// city, county, state, country) as given, its dates and place fixed.
CarteduCiel chartOf(const std::vector<std::string>& texts, signed char sex = 2) {
  CarteduCiel c;
  char* const fields[6] = {c.person.lastname, c.person.firstname, c.birthplace.city, c.birthplace.county, c.state, c.country};
  const size_t sizes[6] = {sizeof c.person.lastname, sizeof c.person.firstname, sizeof c.birthplace.city,
                           sizeof c.birthplace.county, sizeof c.state, sizeof c.country};
  for (size_t i = 0; i < 6 && i < texts.size(); ++i) {
    EXPECT_LT(texts[i].size(), sizes[i]) << texts[i];
    copyBounded(fields[i], texts[i].c_str(), static_cast<unsigned>(sizes[i]));
  }
  c.person.sex = sex;
  c.birthdatehourlocale.setFields(1962, 11, 3, 8, 15, 30, false);
  c.birthdatehourut.setFields(1962, 11, 3, 7, 15, 30, false);
  c.birthplace.longitude = -0.3L;
  c.birthplace.latitude = 48.4L;
  return c;
}

TEST_F(TextImport, AnExportedLineImportsIntoTheSamePersonPlaceAndDateHours) {
  CarteduCiel original;
  copyBounded(original.person.lastname, "Durand", sizeof original.person.lastname);
  copyBounded(original.person.firstname, "Marie", sizeof original.person.firstname);
  original.person.sex = 2;
  original.birthdatehourlocale.setFields(1962, 11, 3, 8, 15, 30, false);
  original.birthdatehourut.setFields(1962, 11, 3, 7, 15, 30, false);
  copyBounded(original.birthplace.city, "Brest", sizeof original.birthplace.city);
  copyBounded(original.birthplace.county, "Finistere", sizeof original.birthplace.county);
  copyBounded(original.state, "Bretagne", sizeof original.state);
  copyBounded(original.country, "France", sizeof original.country);
  original.birthplace.longitude = -(4.0L + 29.0L / 60.0L) / 15.0L;
  original.birthplace.latitude = 48.4L;
  for (const char* sep : {";", "\t"}) {
    ASSERT_TRUE(import(horoscopeLine(original, sep), sep)) << logText();
  }
  EXPECT_EQ(written(), (std::vector<std::string>{"Durand_Marie0.xml", "Durand_Marie1.xml"}));
  const CarteduCiel c = readChart("Durand_Marie1.xml");
  EXPECT_EQ(horoscopeLine(c, ";"), horoscopeLine(original, ";"));
  EXPECT_EQ(c.person.sex, 2);
  EXPECT_TRUE(std::isfinite(c.movablegeoplanetpositions[0].longitude)) << "computed";
}

// A Greenwich chart on the equator typed with W and S imports as the one
// typed with E and N does, and its exported line (which writes the zero E
// and N) imports into the same chart again: one identifier, the database's
// chart id, whatever letters the zero was typed with.
TEST_F(TextImport, AZeroPlaceKeepsItsIdentifierWhateverItsLettersAndThroughTheExport) {
  const std::string head = "Greenwich;Zoe;W;1980-05-17 13:30:00 GD;Greenwich;;;England;";
  const std::string ut = ";1980-05-17 12:30:00 GD;";
  ASSERT_TRUE(import(head + "00h00'00.00\" E;0d00'00.00\" N" + ut)) << logText();
  const CarteduCiel east = readChart("Greenwich_Zoe0.xml");
  const std::string id = east.id;
  EXPECT_EQ(id.substr(id.size() - 23), "00.00000000 00.00000000") << id;
  int n = 1;
  for (const char* place : {"00h00'00.00\" W;0d00'00.00\" S", "-0h;-0d", "0d W;0d S"}) {
    SCOPED_TRACE(place);
    ASSERT_TRUE(import(head + place + ut)) << logText();
    const CarteduCiel typed = readChart("Greenwich_Zoe" + std::to_string(n++) + ".xml");
    EXPECT_STREQ(typed.id, id.c_str());
    ASSERT_TRUE(import(horoscopeLine(typed, ";"))) << logText();
    EXPECT_STREQ(readChart("Greenwich_Zoe" + std::to_string(n++) + ".xml").id, id.c_str());
  }
}

// A chart line appended to a file another program wrote without the line
// end of its last line starts on a line of its own: the import reads both
// charts, the first line as it was.
TEST_F(TextImport, ALineAppendedAfterALastLineWithoutItsEndImportsAsALineOfItsOwn) {
  const CarteduCiel appended = chartOf({"Roe", "Ann", "", "", "", "France"}, 0);
  const std::string input = (root / "in.txt").string();
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineEnd == "\n" ? "LF" : "CR LF");
    fs::remove_all(target);
    fs::create_directory(target);
    const std::string before = std::string(kLine) + lineEnd + kLine;  // the last line without its end
    writeWhole(input, before);
    std::string reason;
    ASSERT_TRUE(appendHoroscopeLine(input, appended, ";", reason)) << reason;
    EXPECT_EQ(readWhole(input), before + lineEnd + horoscopeLine(appended, ";"));
    ASSERT_TRUE(importHoroscopesFromText(input, target.string(), log(), ";", nullptr, &holder, false)) << logText();
    EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml", "Doe_John1.xml", "Roe_Ann0.xml"}));
    EXPECT_EQ(horoscopeLine(readChart("Roe_Ann0.xml"), ";"), horoscopeLine(appended, ";"));
  }
}

TEST_F(TextImport, SexWordsAndEmptyNames) {
  const struct {
    const char* names;
    const char* sex;
    int code;
    const char* file;
  } cases[] = {
      {"A;B;", "Man", 1, "A_B0.xml"},   {"C;D;", "Woman", 2, "C_D0.xml"}, {"E;F;", "Neuter", 0, "E_F0.xml"},
      {"G;;", "Homme", 1, "G_0.xml"},   {"H;I;", "W", 2, "H_I0.xml"},     {";;", "man", 0, "noname0.xml"},
  };
  for (const auto& c : cases) {
    const std::string line = std::string(c.names) + c.sex + std::string(kLine).substr(std::strlen("Doe;John;Man"));
    ASSERT_TRUE(import(line)) << c.file << logText();
    EXPECT_EQ(readChart(c.file).person.sex, c.code) << c.file;
  }
  EXPECT_NE(logText().find("Import Warning: Line 1: First Name is an empty string\r\n"), std::string::npos);
}

TEST_F(TextImport, APlaceWithoutCoordinatesIsLookedUpAndItsLegalTimeConverted) {
  ASSERT_TRUE(import("Roux;Paul;M;1971-02-10 09:00:00 GD;Lyon;;;;;;;")) << logText();
  const CarteduCiel c = readChart("Roux_Paul0.xml");
  EXPECT_NEAR(double(c.birthplace.longitude), 0.3226, 1e-4);
  EXPECT_NEAR(double(c.birthplace.latitude), 45.75, 1e-4);
  EXPECT_STREQ(c.birthplace.county, "Rhone");
  EXPECT_EQ(c.birthdatehourut.hour(), 8);
  EXPECT_EQ(c.birthdatehourlocale.hour(), 9);
  EXPECT_NE(logText().find("Search feedback: Ok, city found."), std::string::npos) << logText();

  EXPECT_FALSE(import("Roux;Paul;M;1971-02-10 09:00:00 GD;Atlantis;;;;;;;"));
  // The lookup's own reason, not the empty longitude it left.
  EXPECT_NE(logText().find("Import Error: Line 1: City not found.\r\n"), std::string::npos) << logText();
  EXPECT_EQ(logText().find("Bad longitude string"), std::string::npos) << logText();

  // A local date past the last regime of the place: the lookup's words for
  // it, the same New horoscope shows under its place, never an empty UT.
  EXPECT_FALSE(import("Roux;Paul;M;2150-02-10 09:00:00 GD;Lyon;;;;;;;"));
  char country[60] = "", state[60] = "", county[31] = "", city[35] = "Lyon", lon[50], lat[50], feedback[300];
  char date[50] = "2150-02-10 09:00:00 GD";
  int16_t zone = 0;
  std::string notConverted;
  ASSERT_TRUE(lookUpCity(country, 60, state, 60, county, 31, city, 35, lon, 50, lat, 50, date, 50, feedback, 300,
                         options->countriesDirectory, options->defaultCountry, options->defaultState, zone, true,
                         &notConverted));
  EXPECT_EQ(notConverted, "Cannot find correction. No time-zone regime of the place holds the legal date-hour "
                          "2150-02-10 09:00:00.00 GD: the regimes of its zone file Z1.kvt end in 2100.");
  EXPECT_NE(logText().find("Import Error: Bad UT date: " + notConverted + "\r\n"), std::string::npos) << logText();
}

// A line without coordinates takes the UT of its local date-hour at the city
// found; a UT it gave that is another moment is named beside it in the log.
// 02:30 on 2021-10-31 came twice in Paris, at 00:30 UT in summer time and at
// 01:30 UT in winter time: the lookup takes the first.
TEST_F(TextImport, AUtGivenBesideTheOneTheLookupFindsIsNamedWithIt) {
  const fs::path countries = root / "countries";
  saveRecords<Ville>(countries / "fr" / "lonlat.kvt",
                     {cityRecord("Rhone", "Lyon", 0.3226L, 45.75L, 1),
                      cityRecord("Ile-de-France", "Paris", 0.1566L, 48.8534L, 2)});
  saveRecords<RegimeHoraire>(
      countries / "fr" / "z2.kvt",
      {timeRegime(dateHour(2020, 10, 25, 3), dateHour(2021, 3, 28, 2), -1, "Europe/Paris CET UT+01:00"),
       timeRegime(dateHour(2021, 3, 28, 2), dateHour(2021, 10, 31, 3), -2, "Europe/Paris CEST UT+02:00 DST"),
       timeRegime(dateHour(2021, 10, 31, 3), dateHour(2022, 3, 27, 2), -1, "Europe/Paris CET UT+01:00")});
  const std::string named = "Import Warning: Line 1: UT date/hour 2021-10-31 01:30:00.00 GD given; the local "
                            "date/hour at Paris gives 2021-10-31 00:30:00.00 GD, which is kept\r\n";
  const struct {
    const char* what;
    const char* line;
    bool said;
  } cases[] = {
      {"the winter reading given, no coordinates",
       "OvB;Paris;M;2021-10-31 02:30:00;Paris;;;France;;;2021-10-31 01:30:00", true},
      {"the same moment given", "OvB;Paris;M;2021-10-31 02:30:00;Paris;;;France;;;2021-10-31 00:30:00", false},
      {"no UT given", "OvB;Paris;M;2021-10-31 02:30:00;Paris;;;France;;;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    fs::create_directory(target);
    fs::remove(log());
    ASSERT_TRUE(import(c.line)) << logText();
    const CarteduCiel chart = readChart("OvB_Paris0.xml");
    EXPECT_EQ(chart.birthdatehourut.hour(), 0);
    EXPECT_EQ(chart.birthdatehourut.minute(), 30);
    EXPECT_EQ(logText().find(named) != std::string::npos, c.said) << logText();
    EXPECT_EQ(logText().find("which is kept") != std::string::npos, c.said) << logText();
  }
  // With the coordinates and the UT given nothing is looked up: the UT stands.
  fs::remove_all(target);
  fs::create_directory(target);
  ASSERT_TRUE(import("OvB;Paris;M;2021-10-31 02:30:00;Paris;;;France;00h09'24.00\" E;48d51'12.00\" N;"
                     "2021-10-31 01:30:00"))
      << logText();
  EXPECT_EQ(readChart("OvB_Paris0.xml").birthdatehourut.hour(), 1);
}

TEST_F(TextImport, BadFieldsFailTheLineWithTheirLogEntries) {
  const std::string head = "Doe;John;Man;1980-05-17 14:30:00 GD;Paris;Paris;Ile-de-France;France;";
  const struct {
    std::string line;
    const char* entry;
  } cases[] = {
      {head + "xx;48d51'00.00\" N;1980-05-17 12:30:00 GD;", "Import Error: Bad city longitude string"},
      {head + "12h00'00.00\" W;48d51'00.00\" N;1980-05-17 12:30:00 GD;", nullptr},
      {head + "12h00'00.00\" E;48d51'00.00\" N;1980-05-17 12:30:00 GD;", nullptr},
      {head + "-12h00'01.00\";48d51'00.00\" N;1980-05-17 12:30:00 GD;",
       "Import Error: Longitude is out of range: -12h00'01.00\""},
      {head + "00h09'21.00\" E;90d00'01.00\" N;1980-05-17 12:30:00 GD;",
       "Import Error: Latitude is out of range"},
      {head + "00h09'21.00\" E;48d51'00.00\" N;1980-13-45 xx;",
       "Import Error: Bad Date/hour string for UT date/hour of birth "},
      {"Doe;John;Man;1980-05-17 14:30:00 GD;Paris", "Import Error: Cannot find county name string"},
  };
  for (const auto& c : cases) {
    fs::remove(log());
    EXPECT_EQ(import(c.line), c.entry == nullptr) << c.line << "\n" << logText();
    if (c.entry) {
      EXPECT_NE(logText().find(std::string(c.entry)), std::string::npos) << logText();
      EXPECT_NE(logText().find("Error importing below line: " + c.line + "\r\n"), std::string::npos);
      EXPECT_NE(logText().find("Import Error: Error during the import of the text file\r\n"), std::string::npos);
    }
  }
}

// New horoscope's checks hold for an imported line too: a UT date the
// ephemeris in use computes (at high accuracy, inside the JPL file's span)
// and a place on Earth. A refused line writes no chart.
TEST_F(TextImport, ALineNewHoroscopeWouldRefuseFailsWithItsLogEntry) {
  const std::string head = "Doe;John;Man;1980-05-17 14:30:00 GD;Paris;Paris;Ile-de-France;France;";
  const std::string paris = "00h09'21.00\" E;48d51'00.00\" N;";
  const std::string de405 = KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405";  // 1959-2060
  const char* const kOutside = "Import Error: UT date is out of the ephemeris range: ";
  const struct {
    std::string line;
    int accuracy;
    std::string entry;
  } cases[] = {
      // The low accuracy computes the years 1800 to 2199: the entry names them
      // and, where it does, that the medium accuracy takes the date.
      {head + paris + "4999-05-17 12:30:00 GD;", EPHEMERIS_LOW,
       kOutside + std::string("4999-05-17 12:30:00.00 GD: Low accuracy computes the years 1800 to 2199 only.")},
      {head + paris + "1799-12-31 23:59:00 GD;", EPHEMERIS_LOW,
       kOutside + std::string("1799-12-31 23:59:00.00 GD: Low accuracy computes the years 1800 to 2199 only; Medium "
                              "accuracy computes this date (Options > Ephemeris accuracy).")},
      {head + paris + "2200-01-01 00:00:00 GD;", EPHEMERIS_LOW,
       kOutside + std::string("2200-01-01 00:00:00.00 GD: Low accuracy computes the years 1800 to 2199 only; Medium "
                              "accuracy computes this date (Options > Ephemeris accuracy).")},
      {head + paris + "3001-01-01 00:00:00 GD;", EPHEMERIS_MEDIUM, kOutside + std::string("3001-01-01 00:00:00.00 GD")},
      {head + paris + "1900-01-01 12:00:00 GD;", EPHEMERIS_HIGH, kOutside + std::string("1900-01-01 12:00:00.00 GD")},
      {head + paris + "2061-01-01 12:00:00 GD;", EPHEMERIS_HIGH, kOutside + std::string("2061-01-01 12:00:00.00 GD")},
      {head + "00h09'21.00\" E;95d00'00.00\" N;1980-05-17 12:30:00 GD;", EPHEMERIS_LOW,
       "Import Error: Latitude is out of range: 95d00'00.00\" N"},
      {head + "200d00'00.00\";48d51'00.00\" N;1980-05-17 12:30:00 GD;", EPHEMERIS_LOW,  // 200 degrees east
       "Import Error: Longitude is out of range: 200d00'00.00\""},
  };
  copyBounded(options->binaryEphemerisPath, de405.c_str(), sizeof options->binaryEphemerisPath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(log());
    options->ephemerisAccuracy = static_cast<uint8_t>(c.accuracy);
    EXPECT_FALSE(import(c.line));
    EXPECT_NE(logText().find("Importing line 1\r\n" + c.entry + "\r\nError importing below line: "), std::string::npos)
        << logText();
    EXPECT_TRUE(written().empty());
  }
}

// While the ephemeris gives no planets (the JPL file zeroed inside, where
// the line's date falls; the file cut short; the library missing) no chart
// is written: the run stops at the first line with the reason in the log and
// in the text of the one box, and says where it stopped.
TEST_F(TextImport, WhileTheEphemerisGivesNoPlanetsTheRunStopsWithWhy) {
  const std::string de405 = readWhole(KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405");
  std::string zeroed = de405;
  zeroed.replace(5000000, 200000, 200000, '\0');
  const std::string file = (root / "de.405").string();
  const std::string line = "Doe;John;Man;2014-03-01 14:30:00 GD;Paris;Paris;Ile-de-France;France;00h09'21.00\" E;"
                           "48d51'00.00\" N;2014-03-01 13:30:00 GD;";
  const std::string good = std::string(kLine) + "\n";
  const struct {
    const char* what;
    int accuracy;
    std::string bytes;
    const char* program;
    std::string reason;
  } cases[] = {
      {"zeroed inside", EPHEMERIS_HIGH, zeroed, KORVANTA_BIN_DIR,
       "An error occurs while initializing the ephemeris: please check your configuration.\n" + file +
           "\nthe file is damaged: data record 613 of 1143 should cover Julian days 2456496.5 to 2456528.5 "
           "(2013-07-23 to 2013-08-24) but gives 0 to 0"},
      {"cut to half", EPHEMERIS_HIGH, de405.substr(0, de405.size() / 2), KORVANTA_BIN_DIR,
       "An error occurs while initializing the ephemeris: please check your configuration.\n" + file +
           "\nthe file is cut short: it holds 570 of the 1143 records"},
      {"no library", EPHEMERIS_LOW, "", "/nonexistent-korvanta-folder",
       "Error loading ephemeris dll\n/nonexistent-korvanta-folder/libquickeph.so\n"},
  };
  copyBounded(options->binaryEphemerisPath, file.c_str(), sizeof options->binaryEphemerisPath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWhole(file, c.bytes);
    unloadEphemerisLibrary();
    setProgramDirectory(c.program);
    options->ephemerisAccuracy = static_cast<uint8_t>(c.accuracy);
    fs::remove(log());
    const std::string input = (root / "in.txt").string();
    writeWhole(input, line + good + good);
    std::string refusal;
    EXPECT_FALSE(importHoroscopesFromText(input, target.string(), log(), ";", nullptr, &holder, false, nullptr,
                                          &refusal));
    EXPECT_TRUE(written().empty());
    const std::string head = "The horoscope is not computed: the ephemeris gives no positions.\n" + c.reason;
    EXPECT_EQ(refusal.substr(0, head.size()), head);
    EXPECT_NE(refusal.find("\nChoose another accuracy or file in Options > Ephemeris accuracy.\n"
                           "The import stopped at line 1."),
              std::string::npos)
        << refusal;
    // The log has the reason on the line's entry, and no later line.
    EXPECT_NE(logText().find("Importing line 1\r\nImport Error: The horoscope is not computed: the ephemeris gives "
                             "no positions. "),
              std::string::npos)
        << logText();
    EXPECT_EQ(logText().find("Importing line 2"), std::string::npos) << logText();
  }
}

// A day the month does not have is a bad date where it stands: the line is
// logged with its number and its entry, and no chart is written for it.
TEST_F(TextImport, ADayTheMonthDoesNotHaveFailsTheLine) {
  const struct {
    const char* local;
    const char* ut;
    const char* entry;  // none: imported
  } cases[] = {
      {"1990-02-31 10:00:00.00 GD", "1990-02-28 09:00:00.00 GD", "Import Error: Bad local date/hour string"},
      {"1991-02-29 10:00:00.00 GD", "1991-02-28 09:00:00.00 GD", "Import Error: Bad local date/hour string"},
      {"1900-02-29 10:00:00.00 GD", "1900-02-28 09:00:00.00 GD", "Import Error: Bad local date/hour string"},
      {"1990-02-28 10:00:00.00 GD", "1990-02-31 09:00:00.00 GD",
       "Import Error: Bad Date/hour string for UT date/hour of birth "},
      {"2000-02-29 10:00:00.00 GD", "2000-02-29 09:00:00.00 GD", nullptr},
      {"1900-02-29 10:00:00.00 JD", "1900-02-29 09:00:00.00 JD", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local);
    fs::remove(log());
    for (const auto& e : fs::directory_iterator(target)) fs::remove(e.path());
    const std::string line = std::string("Roe;Jane;Woman;") + c.local +
                             ";Paris;Paris;Ile-de-France;France;00h09'21.00\" E;48d51'00.00\" N;" + c.ut + ";";
    EXPECT_EQ(import(std::string(kLine) + "\n" + line + "\n"), c.entry == nullptr) << logText();
    if (c.entry) {
      EXPECT_NE(logText().find(std::string("\r\nImporting line 2\r\n") + c.entry), std::string::npos) << logText();
      EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml"}));
    } else {
      EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml", "Roe_Jane0.xml"}));
      const CarteduCiel chart = readChart("Roe_Jane0.xml");
      EXPECT_EQ(std::string(chart.birthdatehourlocale.toText().getText()), c.local);
      EXPECT_EQ(std::string(chart.birthdatehourut.toText().getText()), c.ut);
    }
  }
}

// A date-hour of a line is read by the one rule of a date-hour text: each
// hostile text, as the local or the UT date-hour, fails the line (most were
// once read as another date); the written forms are read as that moment. A
// tab inside a field is no part of its value: the line fails naming the
// field, where the tab was once deleted ("00h09'<TAB>21.00\" E" was 9'21").
TEST_F(TextImport, DatesFollowTheOneRuleAndATabInsideAValueFailsTheLine) {
  const std::string head = "Doe;John;Man;";
  const std::string place = ";Paris;Paris;Ile-de-France;France;00h09'21.00\" E;48d51'00.00\" N;";
  for (const char* text : hostiledates::kHostileDates) {
    SCOPED_TRACE(text);
    for (const bool ut : {false, true}) {
      fs::remove(log());
      const std::string line = ut ? head + "2000-01-01 13:00:00 GD" + place + text + ";"
                                  : head + text + place + "2000-01-01 11:00:00 GD;";
      EXPECT_FALSE(import(line)) << logText();
      const char* const entry = std::string(text).find('\t') != std::string::npos
                                    ? (ut ? "UT date/hour: a tab inside the field" : "Local date/hour: a tab inside the field")
                                : ut ? "Import Error: Bad Date/hour string for UT date/hour of birth"
                                     : "Import Error: Bad local date/hour string";
      EXPECT_NE(logText().find(entry), std::string::npos) << logText();
      EXPECT_TRUE(written().empty());
    }
  }
  for (const hostiledates::TakenDate& taken : hostiledates::kTakenDates) {
    SCOPED_TRACE(taken.text);
    for (const auto& e : fs::directory_iterator(target)) fs::remove(e.path());
    const std::string local = taken.julian ? "2000-01-01 13:00:00 JD" : "2000-01-01 13:00:00 GD";
    ASSERT_TRUE(import(head + local + place + taken.text + ";")) << logText();
    const CarteduCiel chart = readChart("Doe_John0.xml");
    EXPECT_NEAR(static_cast<double>(chart.birthdatehourut.jdUT()), taken.julian ? 2451558.0 : 2451545.0, 1e-9);
  }
  const struct {
    std::string line;
    const char* entry;
  } tabs[] = {
      {head + "2000-01-01 13:00:00 GD;Paris;Paris;Ile-de-France;France;00h09'\t21.00\" E;48d51'00.00\" N;"
              "2000-01-01 12:00:00 GD;",
       "Import Error: Line 1: Longitude: a tab inside the field (00h09'<TAB>21.00\" E)"},
      {head + "2000-01-01 13:00:00 GD;Paris;Paris;Ile-de-France;France;00h09'21.00\" E;4\t8d51'00.00\" N;"
              "2000-01-01 12:00:00 GD;",
       "Import Error: Line 1: Latitude: a tab inside the field (4<TAB>8d51'00.00\" N)"},
      {"Doe;John;M\tan;2000-01-01 13:00:00 GD" + place + "2000-01-01 12:00:00 GD;",
       "Import Error: Line 1: Sex: a tab inside the field (M<TAB>an)"},
  };
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.line);
    fs::remove(log());
    for (const auto& e : fs::directory_iterator(target)) fs::remove(e.path());
    EXPECT_FALSE(import(t.line));
    EXPECT_NE(logText().find(t.entry), std::string::npos) << logText();
    EXPECT_TRUE(written().empty());
  }
  // In a name or a place a tab is a blank, as every reader of a chart's
  // texts holds it; only the values refuse it.
  fs::remove(log());
  for (const auto& e : fs::directory_iterator(target)) fs::remove(e.path());
  ASSERT_TRUE(import("Do\te;John;Man;2000-01-01 13:00:00 GD" + place + "2000-01-01 12:00:00 GD;")) << logText();
  ASSERT_EQ(written().size(), 1u);
  EXPECT_STREQ(readChart(written().front()).person.lastname, "Do e");
  for (const auto& e : fs::directory_iterator(target)) fs::remove(e.path());
  // Tabs around a field are blanks around it; a tab separator holds none inside.
  fs::remove(log());
  EXPECT_TRUE(import("\tDoe\t;John;Man;2000-01-01 13:00:00 GD" + place + " \t2000-01-01 12:00:00 GD\t;")) << logText();
  for (const auto& e : fs::directory_iterator(target)) fs::remove(e.path());
  std::string tabbed = head + "2000-01-01 13:00:00 GD" + place + "2000-01-01 12:00:00 GD;";
  for (char& c : tabbed)
    if (c == ';') c = '\t';
  EXPECT_TRUE(import(tabbed, "\t")) << logText();
}

// Every line the text export writes imports again: a chart whose local date
// is unknown is written with the word ERROR there, read as the empty field.
TEST_F(TextImport, AnExportedUnknownLocalDateImportsAsTheEmptyField) {
  const std::string paris = ";Paris;Paris;Ile-de-France;France;00h09'21.00\" E;48d51'00.00\" N;1980-05-17 12:30:00 GD;";
  ASSERT_TRUE(import("Doe;John;Man;" + paris)) << logText();
  const CarteduCiel first = readChart("Doe_John0.xml");
  ASSERT_FALSE(first.birthdatehourlocale.isValid());
  const std::string exported = horoscopeLine(first, ";");
  ASSERT_NE(exported.find(";Man;ERROR;Paris;"), std::string::npos) << exported;
  fs::remove(log());
  ASSERT_TRUE(import(exported)) << logText();
  EXPECT_NE(logText().find("Import Warning: Line 1: Local date/hour of birth is empty\r\n"), std::string::npos)
      << logText();
  EXPECT_EQ(horoscopeLine(readChart("Doe_John1.xml"), ";"), exported);
}

// Cusps a house system cannot place far from the equator are ERROR in the
// written file, which opens again with them.
TEST_F(TextImport, ChartsWithUnplacedCuspsAreWrittenSoThatTheyOpen) {
  const struct {
    signed char houses;
    const char* line;
    const char* file;
  } cases[] = {
      {ABENRAGEL,
       "Svensson;Anna;F;2024-03-10 03:14:42 GD;Stockholm;Stockholm;;Sweden;01h12'16.80\" E;59d19'48.00\" N;"
       "2024-03-10 02:14:42 GD;",
       "Svensson_Anna0.xml"},
      {PLACIDUS,
       "Hansen;Ola;M;2024-06-21 19:00:00 GD;Tromso;Troms;;Norway;01h15'50.40\" E;69d39'00.00\" N;"
       "2024-06-21 17:00:00 GD;",
       "Hansen_Ola0.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    options->astro.houseSystem = static_cast<uint8_t>(c.houses);
    ASSERT_TRUE(import(c.line)) << logText();
    const CarteduCiel chart = readChart(c.file);
    EXPECT_EQ(chart.domification, c.houses);
    int unplaced = 0;
    for (const long double cusp : chart.movablehouses) unplaced += cusp == MYLONGDOUBLERROR ? 1 : 0;
    EXPECT_GT(unplaced, 0);
  }
}

// A line ends with LF, CR LF or CR alone, as older spreadsheets save their
// text, in any mix: no line is lost, and the log names each one.
TEST_F(TextImport, CarriageReturnsAloneEndLinesToo) {
  const std::string first = kLine, second = "Roe" + std::string(kLine).substr(3),
                    third = "Poe" + std::string(kLine).substr(3);
  for (const std::string& file : {first + "\r" + second + "\r" + third + "\r", first + "\r" + second + "\r" + third,
                                  first + "\r\n" + second + "\r" + third + "\r\n",
                                  first + "\n" + second + "\r\r\n" + third + "\n"}) {
    SCOPED_TRACE(file);
    fs::remove_all(target);
    fs::create_directory(target);
    fs::remove(log());
    EXPECT_TRUE(import(file)) << logText();
    EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml", "Poe_John0.xml", "Roe_John0.xml"}));
    EXPECT_NE(logText().find("Importing line 3\r\n"), std::string::npos) << logText();
  }
}

// What the import changes in a line it says, or it refuses the line: a text
// cut to the chart's width is logged with the line and the field; a UTF-8
// byte-order mark before the first line is passed over; a byte that is no
// letter of Windows-1252 refuses the line as New horoscope refuses it.
TEST_F(TextImport, TextsAreKeptWholeOrTheLogSaysWhy) {
  const std::string place = ";00h09'21.00\" E;48d51'00.00\" N;1980-05-17 12:30:00 GD;";
  // As New horoscope takes them: whole, or the line refused naming the field.
  const std::string last(29, 'L'), first(29, 'F'), city(34, 'C'), county(30, 'K');
  const std::string lines[] = {
      last + ";" + first + ";M;1980-05-17 14:30:00 GD;" + city + ";" + county + ";Ile-de-France;France" + place,
      last + "L;" + first + ";M;1980-05-17 14:30:00 GD;" + city + ";" + county + ";Ile-de-France;France" + place,
      last + ";" + first + ";M;1980-05-17 14:30:00 GD;" + city + "C;" + county + ";Ile-de-France;France" + place};
  EXPECT_FALSE(import(kLine + std::string("\n") + lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n"));
  for (const std::string& entry :
       {"Importing line 3\r\nImport Error: Line 3: Last Name: at most 29 characters (30 given).\r\n"
        "Error importing below line: " + lines[1] + "\r\n",
        "Importing line 4\r\nImport Error: Line 4: City: at most 34 characters (35 given).\r\n"
        "Error importing below line: " + lines[2] + "\r\n"})
    EXPECT_NE(logText().find(entry), std::string::npos) << entry << "\n" << logText();
  EXPECT_EQ(logText().find("Line 2:"), std::string::npos) << "nothing refused in the second line";
  EXPECT_STREQ(readChart(last + "_" + first + "0.xml").birthplace.city, city.c_str());
  EXPECT_EQ(written().size(), 2u);

  ASSERT_TRUE(import("\xEF\xBB\xBF" "Bom" + std::string(kLine).substr(3) + "\r\n")) << logText();
  EXPECT_STREQ(readChart("Bom_John0.xml").person.lastname, "Bom");

  // The five bytes Windows-1252 leaves empty are controls, no letters: a
  // blank, as every reader of a chart's texts takes them, the log naming
  // the field and the character; in a UTF-8 line their characters alike.
  for (const char byte : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
    char number[8];
    std::snprintf(number, sizeof number, "%04X", static_cast<unsigned char>(byte));
    SCOPED_TRACE(number);
    for (const bool utf8 : {false, true}) {
      fs::remove(log());
      fs::remove_all(target);
      fs::create_directory(target);
      const std::string name = std::string("Z") + byte + "o";
      EXPECT_TRUE(import(kLine + std::string("\n") + (utf8 ? windows1252::toUtf8(name + "\xE9") : name + "\xE9") +
                         std::string(kLine).substr(3) + "\n"))
          << logText();
      EXPECT_NE(logText().find("\r\nImporting line 2\r\nImport Warning: Line 2: Last Name: the control character U+" +
                               std::string(number) + " is read as a blank.\r\n"),
                std::string::npos)
          << logText();
      EXPECT_STREQ(readChart(windows1252::toUtf8("Zo\xE9_John0.xml")).person.lastname, "Z o\xE9");
    }
  }
  ASSERT_TRUE(import("\x80uro;\x9C" + std::string(kLine).substr(std::strlen("Doe;John")))) << logText();
  EXPECT_STREQ(readChart(windows1252::toUtf8("\x80uro_\x9C") + "0.xml").person.lastname, "\x80uro");
}

// Each value a chart holds is taken at the bound of its range and refused
// one past it, the log's error naming the field, as New horoscope, the
// script command and the horoscope file take and refuse it.
TEST_F(TextImport, EachBirthValueIsTakenWithinItsRangeOrRefusedNamingItsField) {
  using namespace birthvaluecases;
  // The values' own ranges, at the medium accuracy, whose dates are the
  // calendar's (the low one computes the years 1800 to 2199 only).
  options->ephemerisAccuracy = EPHEMERIS_MEDIUM;
  const auto feed = [&](const Birth& b) {
    const std::string line = b.lastName + ";" + b.firstName + ";Woman;" + b.local.text() + ";" + b.city + ";" +
                             b.county + ";" + b.state + ";" + b.country + ";" + b.longitude + ";" + b.latitude + ";" +
                             b.ut.text() + ";";
    fs::remove(log());
    Outcome o;
    {
      ImportLog entries;
      EXPECT_TRUE(entries.open(log()));
      o.taken = importHoroscopeLine(line, ";", o.chart, entries, nullptr, &holder, 1, false);
    }
    const std::string text = logText();
    const size_t error = text.rfind("Import Error");
    o.refusal = error == std::string::npos ? text : text.substr(error);
    return o;
  };
  const auto names = [](const Outcome& o, const Case& c) {
    const char* field = "";
    switch (c.refused) {
      case Field::lastName: field = ": Line 1: Last Name: at most 29 characters (30 given)."; break;
      case Field::firstName: field = ": Line 1: First Name: at most 29 characters (30 given)."; break;
      case Field::city: field = ": Line 1: City: at most 34 characters (35 given)."; break;
      case Field::county: field = ": Line 1: County: at most 30 characters (31 given)."; break;
      case Field::state: field = ": Line 1: State: at most 59 characters (60 given)."; break;
      case Field::country: field = ": Line 1: Country: at most 59 characters (60 given)."; break;
      case Field::local: field = "local date/hour"; break;
      case Field::ut: field = "UT date"; break;
      case Field::correction: field = ": Line 1: Local date/hour and UT date/hour: U.T. - Legal is "; break;
      case Field::longitude: field = "Longitude is out of range"; break;
      case Field::latitude: field = "Latitude is out of range"; break;
      case Field::none: break;
    }
    return o.refusal.find(field) != std::string::npos;
  };
  expectEachCase("import line", feed, names);
  // The line of the report: a local year the New horoscope dialog refuses.
  const Outcome year6000 = feed([] {
    Birth b;
    b.local.year = 6000;
    return b;
  }());
  EXPECT_EQ(year6000.refusal.substr(0, year6000.refusal.find('\r')),
            "Import Error: Line 1: Bad local date/hour string: the year 6000 is not from -4999 to 5000");
}

// A UTF-8 file is read as UTF-8: one that begins with a byte-order mark, and
// one without the mark that is valid UTF-8 (the access map's rule); any other
// file is Windows-1252. A letter Windows-1252 cannot hold refuses its line
// with New horoscope's words, and the other lines are imported.
TEST_F(TextImport, AUtf8FileIsReadAsUtf8) {
  const std::string rest = ";M;1980-05-17 14:30:00 GD;Paris;Paris;\xC3\x8Ele-de-France;France;00h09'21.00\" E;"
                           "48d51'00.00\" N;1980-05-17 12:30:00 GD;\r\n";
  const std::string utf8 = "M\xC3\xBCller;Jos\xC3\xA9" + rest;
  const std::string ansi = "M\xFCller;Jos\xE9;M;1980-05-17 14:30:00 GD;Paris;Paris;\xCEle-de-France;France;00h09'21.00\" E;"
                           "48d51'00.00\" N;1980-05-17 12:30:00 GD;\r\n";
  const std::string polish = "\xC5\x81ukasz;Jan" + rest;  // U+0141, no letter of Windows-1252
  const struct {
    const char* what;
    std::string file;
    bool imported;  // every line
    const char* entry;
  } cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8, true, nullptr},
      {"UTF-8 without a mark", utf8, true, nullptr},
      {"Windows-1252", ansi, true, nullptr},
      {"UTF-8 with a letter outside Windows-1252", "\xEF\xBB\xBF" + polish + utf8, false,
       "Import Error: Line 1: Last Name: the character U+0141 cannot be stored: the program keeps its texts in "
       "Windows-1252 (Western European letters).\r\n"},
      {"the same without a mark", polish + utf8, false, "Last Name: the character U+0141 cannot be stored"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(target);
    fs::create_directory(target);
    fs::remove(log());
    EXPECT_EQ(import(k.file), k.imported) << logText();
    EXPECT_EQ(written(), std::vector<std::string>{"M\xC3\xBCller_Jos\xC3\xA9" "0.xml"}) << logText();
    const CarteduCiel c = readChart("M\xC3\xBCller_Jos\xC3\xA9" "0.xml");
    EXPECT_STREQ(c.person.lastname, "M\xFCller");
    EXPECT_STREQ(c.person.firstname, "Jos\xE9");
    EXPECT_STREQ(c.state, "\xCEle-de-France");
    if (k.entry) {
      EXPECT_NE(logText().find(k.entry), std::string::npos) << logText();
      // The log is Windows-1252 throughout.
      EXPECT_NE(logText().find("Error importing below line: ?ukasz;Jan;M;1980-05-17 14:30:00 GD;Paris;Paris;\xCEle-de-France;"),
                std::string::npos)
          << logText();
    }
  }
}

std::u16string utf16Of(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

// Every encoding is read right or its lines refused with the reason, never
// garbled with a success: UTF-16 either way round, with or without its mark,
// and files joined one after the other, whose marks start lines (a quoted
// text after one is read as any quoted text);
// a line holding a NUL; a file whose lines are UTF-8 and Windows-1252, each
// line read in the one it is valid in, and the log saying so.
TEST_F(TextImport, EachLineIsReadInItsEncodingOrRefusedWithTheReason) {
  const std::string rest = ";M;1980-05-17 14:30:00 GD;Paris;Paris;\xC3\x8Ele-de-France;France;00h09'21.00\" E;"
                           "48d51'00.00\" N;1980-05-17 12:30:00 GD;\r\n";
  const std::string jose = "M\xC3\xBCller;Jos\xC3\xA9" + rest, ann = "M\xC3\xBCller;Ann" + rest;
  const std::string quotedAnn = "\"M\xC3\xBCller\";Ann" + rest;
  const std::string annAnsi = windows1252::fromUtf8(ann);
  const std::string joseFile = "M\xC3\xBCller_Jos\xC3\xA9" "0.xml", annFile = "M\xC3\xBCller_Ann0.xml";
  std::u16string lone = utf16Of("Bad;X" + rest);
  lone.insert(lone.begin() + 1, char16_t{0xD800});  // half a pair
  // Characters U+xx00 hold their NUL on the other side of the pair than the
  // Latin letters: one of them in a line, and a line full of them.
  const std::string ichiro = "Roe;\xE4\xB8\x80\xE9\x83\x8E" + rest;  // U+4E00 U+90CE
  std::string xx00;
  for (int i = 0; i < 7; ++i) xx00 += "\xC4\x80\xCC\x80\xE3\x80\x80\xE4\xB8\x80";  // U+0100 U+0300 U+3000 U+4E00
  const std::string full = xx00 + ";" + xx00 + ";M;1980-05-17 14:30:00 GD;" + xx00 + ";" + xx00 +
                           ";;;00h09'21.00\" E;48d51'00.00\" N;1980-05-17 12:30:00 GD;\r\n";
  const std::string kanji = "Import Error: Line 2: First Name: the characters U+4E00 U+90CE cannot be stored";
  const std::string xx00Refused = "Import Error: Line 3: Last Name: the characters U+0100 U+0300 U+3000 U+4E00 cannot be stored";
  const std::string nul = "Import Error: Line 3: The line holds a NUL character, which no text may hold.\r\n";
  // NULs as a file of bytes holds them: a line of them, a zeroed block
  // (even or odd in length, from an even or odd place), a name whose letters
  // have one after each of them.
  const std::string nuls = jose + ann + std::string(99, '\0') + "\r\n";
  const std::string block = jose + ann + std::string(512, '\0'), oddBlock = jose + ann + "x" + std::string(513, '\0');
  const std::string spaced = jose + ann + std::string("D\0o\0e\0;J\0o\0h\0n\0", 16) + rest;
  const char* const kTwo = "Import Warning: Line %d: the file's lines are written in two encodings; this one is read as ";
  auto cut = [](std::string bytes) { return bytes.substr(0, bytes.size() - 1); };
  auto two = [&](int line, const char* how) {
    char head[160];
    std::snprintf(head, sizeof head, kTwo, line);
    return head + std::string(how) + "\r\n";
  };
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> written;
    std::vector<std::string> entries;
  } cases[] = {
      {"UTF-16LE with its mark", utf16Bytes(utf16Of(jose + ann), false, true), {annFile, joseFile}, {}},
      {"UTF-16LE without a mark", utf16Bytes(utf16Of(jose + ann), false, false), {annFile, joseFile}, {}},
      {"UTF-16BE with its mark", utf16Bytes(utf16Of(jose + ann), true, true), {annFile, joseFile}, {}},
      {"UTF-16BE without a mark", utf16Bytes(utf16Of(jose + ann), true, false), {annFile, joseFile}, {}},
      {"two UTF-16LE files with their marks, one after the other",
       utf16Bytes(utf16Of(jose), false, true) + utf16Bytes(utf16Of(quotedAnn), false, true), {annFile, joseFile}, {}},
      {"two UTF-8 files with their marks, one after the other", "\xEF\xBB\xBF" + jose + "\xEF\xBB\xBF" + quotedAnn,
       {annFile, joseFile}, {}},
      {"UTF-16 with half a pair", utf16Bytes(utf16Of(jose) + lone, false, true), {joseFile},
       {"Import Error: Line 2: The line is not valid UTF-16 text"}},
      {"UTF-16 cut inside its last character", cut(utf16Bytes(utf16Of(jose + "Ann;"), false, true)), {joseFile},
       {"Import Error: Line 2: The line is not valid UTF-16 text"}},
      {"UTF-16LE without a mark, U+4E00 in a line", utf16Bytes(utf16Of(jose + ichiro), false, false), {joseFile},
       {kanji}},
      {"UTF-16BE without a mark, U+4E00 in a line", utf16Bytes(utf16Of(jose + ichiro), true, false), {joseFile},
       {kanji}},
      {"UTF-16LE without a mark, a line full of U+xx00", utf16Bytes(utf16Of(jose + ann + full), false, false),
       {annFile, joseFile}, {xx00Refused}},
      {"UTF-16BE without a mark, a line full of U+xx00", utf16Bytes(utf16Of(jose + ann + full), true, false),
       {annFile, joseFile}, {xx00Refused}},
      {"UTF-16LE without a mark, half a pair", utf16Bytes(utf16Of(jose + ichiro) + lone, false, false), {joseFile},
       {kanji, "Import Error: Line 3: The line is not valid UTF-16 text"}},
      {"UTF-16BE without a mark, cut inside its last character",
       cut(utf16Bytes(utf16Of(jose + ichiro + "Ann;"), true, false)), {joseFile},
       {kanji, "Import Error: Line 3: The line is not valid UTF-16 text"}},
      {"a line of NULs", nuls, {annFile, joseFile}, {nul}},
      {"a zeroed block", block, {annFile, joseFile}, {nul}},
      {"a zeroed block, odd in length and place", oddBlock, {annFile, joseFile}, {nul}},
      {"a NUL after each letter of a name", spaced, {annFile, joseFile}, {nul}},
      {"a NUL", "Doe;Jo" + std::string(1, '\0') + "hn" + rest + ann, {annFile},
       {"Import Error: Line 1: The line holds a NUL character, which no text may hold.\r\n"}},
      {"UTF-8 and one Windows-1252 line", jose + annAnsi, {annFile, joseFile},
       {two(1, "UTF-8."), two(2, "Windows-1252 (it is not valid UTF-8).")}},
      {"Windows-1252 and one UTF-8 line, with a plain one", annAnsi + kLine + std::string("\r\n") + jose,
       {"Doe_John0.xml", annFile, joseFile},
       {two(1, "Windows-1252 (it is not valid UTF-8)."), two(3, "UTF-8.")}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(target);
    fs::create_directory(target);
    fs::remove(log());
    bool refused = false;
    for (const std::string& e : k.entries) refused = refused || e.rfind("Import Error", 0) == 0;
    EXPECT_EQ(import(k.file), !refused) << logText();
    EXPECT_EQ(written(), k.written) << logText();
    for (const std::string& name : k.written) {
      if (name == "Doe_John0.xml") continue;
      const CarteduCiel c = readChart(name);
      EXPECT_STREQ(c.person.lastname, "M\xFC" "ller") << name;
      EXPECT_STREQ(c.state, "\xCE" "le-de-France") << name;
    }
    for (const std::string& e : k.entries) EXPECT_NE(logText().find(e), std::string::npos) << e << "\n" << logText();
    if (k.entries.empty() || refused) {
      EXPECT_EQ(logText().find("two encodings"), std::string::npos) << logText();
    }
  }
}

// The one verdict on a line's text, for a line of any kind: a UTF-8 mark at
// the start of the file's first line or of a later one (files joined into
// one) is passed over, whatever follows it (a quoted text after it read as
// quoted, plain ASCII and Windows-1252 bytes as UTF-8 is), and the log says
// nothing of it; U+FEFF anywhere else, at the start of a later field, inside
// or at the end of any field, quoted or not, is a character Windows-1252
// cannot hold, and refuses its line naming the field.
TEST_F(TextImport, AMarkStartingALineIsPassedOverAndUFeffElsewhereRefused) {
  const std::string rest = std::string(kLine).substr(3);  // after "Doe"
  for (const linemarks::Name& name : linemarks::namesAfterAMark())
    for (const bool quoted : {false, true}) {
      const std::string first = quoted ? "\"" + name.inLine + "\"" : name.inLine;
      for (const linemarks::MarkedFile& file : linemarks::markedFiles("Canillo" + rest, first + rest)) {
        SCOPED_TRACE(std::string(name.what) + (quoted ? ", quoted, " : ", ") + file.what);
        fs::remove_all(target);
        fs::create_directory(target);
        fs::remove(log());
        EXPECT_TRUE(import(file.text)) << logText();
        std::vector<std::string> names;
        for (const std::string& chart : written()) names.push_back(readChart(chart).person.lastname);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names.back(), name.kept);
        EXPECT_EQ(names.size(), std::string(file.what).find("later") == std::string::npos ? 1u : 2u);
        EXPECT_EQ(logText().find("Import Warning"), std::string::npos) << logText();
      }
    }

  static const char* const kFieldNames[11] = {"Last Name", "First Name", "Sex",     "Local date/hour",
                                              "City",      "County",     "State",   "Country",
                                              "Longitude", "Latitude",   "UT date/hour"};
  const std::vector<std::string> fields = splitHoroscopeLine(kLine, ";");
  ASSERT_GE(fields.size(), 11u);
  for (size_t i = 0; i < 11; ++i)
    for (const bool quoted : {false, true})
      for (const linemarks::MarkedFile& placed : linemarks::withFeff(fields[i])) {
        // At the very start of the line it is the mark, passed over above.
        if (i == 0 && !quoted && std::string(placed.what).find("start") != std::string::npos) continue;
        SCOPED_TRACE(std::string(kFieldNames[i]) + (quoted ? ", quoted: " : ": ") + placed.what);
        std::string line;
        for (size_t k = 0; k < fields.size(); ++k) {
          const std::string field = k != i ? fields[k] : quoted ? "\"" + placed.text + "\"" : placed.text;
          line += field + (k + 1 < fields.size() ? ";" : "");
        }
        fs::remove_all(target);
        fs::create_directory(target);
        fs::remove(log());
        EXPECT_FALSE(import(line + "\r\n" + kLine + "\r\n")) << line;
        EXPECT_NE(logText().find(std::string("Import Error: Line 1: ") + kFieldNames[i] + ": the " +
                                 linemarks::kFeffRefused),
                  std::string::npos)
            << logText();
        EXPECT_EQ(written(), std::vector<std::string>{"Doe_John0.xml"});
      }
}

// Every line the backup file and the text export write reads back as the
// same chart: a text holding the separator, or beginning with a double
// quote, is written between quotes, whatever the separator.
TEST_F(TextImport, ATextHoldingTheSeparatorComesBackWhole) {
  const struct {
    const char* last;
    const char* first;
    const char* separator;
    const char* file;
  } cases[] = {
      {"A;B", "Jane", kBackupSeparator, "AB_Jane0.xml"},
      {";", "", kBackupSeparator, "noname0.xml"},
      {"\"Quoted\"", "Jo;e", kBackupSeparator, "\"Quoted\"_Joe0.xml"},
      {"O\"Neil", "Pat", kBackupSeparator, "O\"Neil_Pat0.xml"},
      {"Smith|Jr", "Al", "|", "SmithJr_Al0.xml"},
      {"x<=>y", "A<=", "<=>", "xy_A<=0.xml"},
      // The separator found across a text's end: "Ends|" before "||".
      {"Doe", "Ends|", "||", "Doe_Ends|0.xml"},
      {"Smith;", "John", ";;", "Smith;_John0.xml"},
      {"Smith;", ";John", ";;", "Smith;_;John0.xml"},
      {"a:", ":b", "::", "a:_:b0.xml"},
      {"x<-", "->y", "<->", "x<-_->y0.xml"},
      {"<", "-", "<->", "<_-0.xml"},
      {"O\"", "\"", "\t", "O\"_\"0.xml"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.last);
    fs::remove_all(target);
    fs::create_directory(target);
    CarteduCiel original;
    copyBounded(original.person.lastname, k.last, sizeof original.person.lastname);
    copyBounded(original.person.firstname, k.first, sizeof original.person.firstname);
    original.person.sex = 2;
    original.birthdatehourlocale.setFields(1962, 11, 3, 8, 15, 30, false);
    original.birthdatehourut.setFields(1962, 11, 3, 7, 15, 30, false);
    copyBounded(original.birthplace.city, "Brest", sizeof original.birthplace.city);
    copyBounded(original.state, "Bretagne", sizeof original.state);
    copyBounded(original.country, "France", sizeof original.country);
    original.birthplace.longitude = -0.3L;
    original.birthplace.latitude = 48.4L;
    ASSERT_TRUE(import(horoscopeLine(original, k.separator), k.separator)) << logText();
    ASSERT_EQ(written(), std::vector<std::string>{k.file}) << logText();
    const CarteduCiel c = readChart(k.file);
    EXPECT_STREQ(c.person.lastname, k.last);
    EXPECT_STREQ(c.person.firstname, k.first);
    EXPECT_EQ(horoscopeLine(c, k.separator), horoscopeLine(original, k.separator));
  }
}

// Charts whose six texts hold the pieces, in order, each text as full as its
// width lets it be without cutting a piece.
std::vector<CarteduCiel> chartsHolding(const std::vector<std::string>& pieces) {
  const size_t widths[6] = {29, 29, 34, 30, 59, 59};
  std::vector<CarteduCiel> charts;
  std::vector<std::string> texts(1);
  for (const std::string& piece : pieces) {
    if (texts.back().size() + piece.size() > widths[texts.size() - 1]) {
      if (texts.size() == 6) {
        charts.push_back(chartOf(texts));
        texts.clear();
      }
      texts.emplace_back();
    }
    texts.back() += piece;
  }
  charts.push_back(chartOf(texts));
  return charts;
}

// What the text export writes, the import reads back as it was written,
// whatever its texts and its separator: the texts are Windows-1252 letters
// and symbols in every order, and texts whose bytes happen to be valid UTF-8
// too (every two-byte sequence, three- and four-byte ones, the issue's
// "\xC3\xA9lise"), beside ordinary ones; texts that hold the separator or
// begin as a byte-order mark would; every separator the check takes, those
// whose own bytes are valid UTF-8 ("\xDF\xA9", "\xE9\x80\x80") among them.
// Every chart comes back field for field, and the log never says that the
// program's own file is written in two encodings.
TEST_F(TextImport, EveryExportedChartComesBackFieldForField) {
  std::vector<unsigned char> letters;  // every letter and symbol above ASCII
  for (int b = 0x80; b <= 0xFF; ++b)
    if (!windows1252::isUnassigned(static_cast<unsigned char>(b))) letters.push_back(static_cast<unsigned char>(b));
  std::vector<std::string> everyOrder, utf8ByChance;
  for (const unsigned char x : letters)
    for (const unsigned char y : letters) everyOrder.push_back({static_cast<char>(x), static_cast<char>(y)});
  for (const unsigned char lead : letters) {
    for (const unsigned char next : letters) {
      const std::string two = {static_cast<char>(lead), static_cast<char>(next)};
      if (windows1252::judgeLine(two).utf8) utf8ByChance.push_back(two);
      for (const std::string& longer : {two + "\xA9", two + "\x80\x80", "\xE2" + std::string(1, char(next)) + char(lead)})
        if (windows1252::judgeLine(longer).utf8) utf8ByChance.push_back(longer);
    }
  }
  ASSERT_GT(utf8ByChance.size(), 2000u);
  const std::vector<CarteduCiel> orders = chartsHolding(everyOrder), byChance = chartsHolding(utf8ByChance);

  std::vector<std::string> separators = {";",  "\\t", "||",  "aba", "0",   "'",    "h",       "E",
                                         "ERROR", "x y", "\xE9", "\x80", "\xDF\xA9", "\xE9\x80\x80", "\xC3", "\xA9",
                                         "\xC3\xA9", "\xFF", "<->", "\xE2\x82\xAC"};
  // The longest separator the check takes, of letters that read as UTF-8.
  std::string longest = "\xDF\xA9", ignored;
  while (typedSeparatorProblem(longest + "\xDF\xA9", ignored).empty()) longest += "\xDF\xA9";
  separators.push_back(longest);
  size_t round = 0;
  for (const std::string& typed : separators) {
    std::string sep;
    ASSERT_EQ(typedSeparatorProblem(typed, sep), "") << typed;
    SCOPED_TRACE("separator " + windows1252::toUtf8(typed));
    // The issue's chart, ordinary texts, both beside one another; the first
    // begins as a byte-order mark would, which only the first line of a file
    // could be taken for.
    const char* const marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    std::vector<CarteduCiel> charts = {
        chartOf({marks[round++ % 3] + std::string("Doe"), "\xC3\xA9lise", "\xC3\xA9", "x", "y", "z"}),
        chartOf({"M\xC3\xBCller", "\xC3\xA9lise", "\xC3\xBC" "ber", "\xC2\xB0" "C", "\xC3\x89tat", "\xC3\x89tat"}, 1),
        chartOf({"M\xFCller", "Zo\xEB", "\x80uro", "\x8C" "uvre", "\xDF", "\xF8"}, 0),
        chartOf({"M\xC3\xBCller", "Zo\xEB", "\xE2\x80\x99", "\xF0\x9F\x98\x80", "\xDF\xA9", "\xE9\x80\x80"}),
        chartOf({"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\"\xC3\xA9\"", "\xA0", "\xC3\xA9\xA0"}),
    };
    // Texts that are the separator or hold it (a tab is no letter of a
    // text: the import takes tabs out of its fields), and charts of full
    // texts, while the separator leaves room for their quotes.
    if (sep.size() <= 8) {
      if (sep != "\t") charts.push_back(chartOf({sep, sep + sep, "x" + sep, sep + "x", "\"" + sep, "\xC3" + sep + "\xA9"}));
      const bool all = sep == ";" || sep == "\xDF\xA9" || sep == "\xC3";
      charts.insert(charts.end(), byChance.begin(), all ? byChance.end() : byChance.begin() + 4);
      if (sep == ";") charts.insert(charts.end(), orders.begin(), orders.end());
    }
    const std::string input = (root / "export.txt").string();
    fs::remove(input);
    {
      ChartLineFile file;
      ASSERT_TRUE(file.open(input));
      for (const CarteduCiel& c : charts) ASSERT_TRUE(writeHoroscopeLine(&file, &c, sep.c_str()));
    }
    fs::remove_all(target);
    fs::create_directory(target);
    fs::remove(log());
    EXPECT_TRUE(importHoroscopesFromText(input, target.string(), log(), sep, nullptr, &holder, false)) << logText();
    std::vector<std::string> exported, imported;
    for (const CarteduCiel& c : charts) exported.push_back(horoscopeLine(c, ";"));
    for (const std::string& name : written()) imported.push_back(horoscopeLine(readChart(name), ";"));
    std::sort(exported.begin(), exported.end());
    std::sort(imported.begin(), imported.end());
    EXPECT_EQ(imported, exported);
    EXPECT_EQ(logText().find("two encodings"), std::string::npos) << logText();
    EXPECT_EQ(logText().find("Import Error"), std::string::npos) << logText();
  }
}

// The round trips of the text export into the import: charts handed to
// the export by file name, exported to one file, and read back.
class ExportedThenImported : public TextImport {
 protected:
  std::string file() const { return (root / "export.txt").string(); }
  // Exports the files, in order, to the end of the export file.
  void exportFiles(const std::vector<std::string>& files, const std::string& typedSeparator) {
    messages.clear();
    form.exportPath = file();
    form.separator = typedSeparator;
    form.files = files;
    EXPECT_TRUE(form.exportFiles(store.loader())) << (messages.messages().empty() ? "" : messages.messages()[0].text);
  }
  // Imports the export file into an empty target folder: the charts
  // written, each as its line with ";", in order.
  std::vector<std::string> importAll(const std::string& separator, bool* imported = nullptr) {
    fs::remove_all(target);
    fs::create_directory(target);
    fs::remove(log());
    const bool done = importHoroscopesFromText(file(), target.string(), log(), separator, nullptr, &holder, false);
    if (imported) *imported = done;
    else EXPECT_TRUE(done) << logText();
    std::vector<std::string> lines;
    for (const std::string& name : written()) lines.push_back(horoscopeLine(readChart(name), ";"));
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // The lines of the charts as the import gives them back: each text as
  // every reader takes it (a control a blank), without blanks at its ends.
  std::vector<std::string> asImported(const std::vector<std::string>& files) {
    std::vector<std::string> lines;
    for (const std::string& f : files) {
      CarteduCiel c = store.charts.at(f);
      for (char* text : chartTexts(c)) {
        std::string t = chartText(text);
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        std::strcpy(text, t.c_str());
      }
      lines.push_back(horoscopeLine(c, ";"));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  ChartStore store;
  TextExportForm form;
};

// The first two fields of each record of a file as Python's csv module reads
// it in UTF-8 (strictly: a byte that is no UTF-8 fails the read), one line
// each, "|" between them; "refused" when the file is no UTF-8 text.
std::string pythonCsvNames(const std::string& path) {
  const std::string command =
      "python3 -c 'import csv, sys\n"
      "try:\n"
      "    with open(sys.argv[1], newline=\"\", encoding=\"utf-8\", errors=\"strict\") as f:\n"
      "        rows = list(csv.reader(f, delimiter=\";\"))\n"
      "except UnicodeDecodeError:\n"
      "    print(\"refused\"); sys.exit(0)\n"
      "for r in rows:\n"
      "    sys.stdout.buffer.write((r[0] + \"|\" + r[1] + \"\\n\").encode(\"utf-8\"))\n"
      "' '" + path + "' 2>&1";
  FILE* run = ::popen(command.c_str(), "r");
  if (run == nullptr) return "no python3";
  std::string said;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, run)) said += buffer;
  ::pclose(run);
  return said;
}

// An append into a UTF-8 file without a byte-order mark, as another program
// (a spreadsheet) saves its CSV, writes UTF-8 lines, as the import judges
// the file: each line of it valid UTF-8, plain ASCII ones too. The import
// reads every chart back as it was, and Python's csv module reads the whole
// file as UTF-8, the appended names as written. A file holding a line of
// Windows-1252 bytes is no UTF-8 text: it takes Windows-1252 lines, as before,
// which the import reads back too.
TEST_F(ExportedThenImported, AnAppendToAUtf8FileWithoutAMarkWritesUtf8Lines) {
  const std::string place = ";M;1980-05-17 14:30:00 GD;Paris;Paris;Ile-de-France;France;00h09'21.00\" E;"
                            "48d51'00.00\" N;1980-05-17 12:30:00 GD;";
  const std::vector<std::string> names[] = {{"Zo\xEB", "\x80uro"}, {"\xC3\xA9lise", "Ren\xE9"}, {"Doe", "Ann"}};
  std::vector<std::string> files;
  for (size_t i = 0; i < 3; ++i)
    files.push_back(store.add(std::to_string(i) + ".xml", chartOf({names[i][0], names[i][1], "Paris", "Paris"})));
  const struct {
    const char* what;
    std::string before;  // the file another program wrote
    bool utf8;           // the lines appended are UTF-8
  } cases[] = {
      {"ASCII only", "Roe;Jane" + place + "\nPoe;Ed" + place + "\n", true},
      {"ASCII only, CR LF", "Roe;Jane" + place + "\r\n", true},
      {"with accents", "M\xC3\xBCller;Jos\xC3\xA9" + place + "\nRoe;Jane" + place + "\n", true},
      {"with one Windows-1252 line", "M\xC3\xBCller;Jos\xC3\xA9" + place + "\nM\xFCller;Ann" + place + "\n", false},
      {"empty", "", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    writeWhole(file(), k.before);
    exportFiles(files, ";");
    std::string expected = k.before;
    for (const std::string& f : files) {
      const std::string fields = horoscopeLineFields(store.charts.at(f), ";");
      expected += k.utf8 ? windows1252::toUtf8(fields) + "\r\n" : horoscopeLine(store.charts.at(f), ";");
    }
    EXPECT_EQ(readWhole(file()), expected);
    // The import reads back every chart, the appended ones as they were.
    const std::vector<std::string> back = importAll(";");
    for (const std::string& line : asImported(files))
      EXPECT_NE(std::find(back.begin(), back.end(), line), back.end()) << line;
    EXPECT_EQ(logText().find("Import Error"), std::string::npos) << logText();
    if (!k.utf8) continue;
    std::string python;
    for (size_t at = 0, end; (end = k.before.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = k.before.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::vector<std::string> fields = splitHoroscopeLine(line, ";");
      python += fields[0] + "|" + fields[1] + "\n";
    }
    for (size_t i = 0; i < 3; ++i) python += windows1252::toUtf8(names[i][0] + "|" + names[i][1]) + "\n";
    EXPECT_EQ(pythonCsvNames(file()), python);
  }
}

// What the export writes at the start of a file never reads as a
// byte-order mark: every first text (empty, the first bytes of the marks,
// every byte) with each separator that completes a mark after them
// ("\xFF", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF", "\xBB\xBF") and ";",
// exported into a new file (the first texts the marks begin with followed
// by another chart appended by a second export), and exported after the
// lines of a file: the import gives back every chart as it was written, and
// none more.
TEST_F(ExportedThenImported, WhatTheExportWritesAtTheStartOfAFileNeverReadsAsAMark) {
  std::vector<std::string> firsts = {"", "\xFE", "\xFF", "\xEF", "\xEF\xBB"};
  for (int b = 1; b < 0x100; ++b) firsts.emplace_back(1, static_cast<char>(b));
  store.add("after.xml", chartOf({"Roe", "Ann", "Brest", "Finist\xE8re", "", "France"}, 1));
  std::vector<std::string> all;
  for (size_t k = 0; k < firsts.size(); ++k)
    all.push_back(store.add("first" + std::to_string(k) + ".xml", chartOf({firsts[k], "Jane", "x", "y", "", "z"})));
  for (const std::string sep : {"\xFF", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF", "\xBB\xBF", ";"}) {
    SCOPED_TRACE("separator " + windows1252::toUtf8(sep));
    for (size_t k = 0; k < firsts.size(); ++k) {
      SCOPED_TRACE("first text " + windows1252::toUtf8(firsts[k]));
      fs::remove(file());
      exportFiles({all[k]}, sep);
      std::vector<std::string> expected = {all[k]};
      if (k < 5) {
        exportFiles({"after.xml"}, sep);
        expected.push_back("after.xml");
      }
      EXPECT_EQ(importAll(sep), asImported(expected)) << logText();
      if (HasFailure()) return;
    }
    // After the lines of a file, every first text in one run.
    fs::remove(file());
    exportFiles({"after.xml"}, sep);
    exportFiles(all, sep);
    std::vector<std::string> expected = all;
    expected.push_back("after.xml");
    EXPECT_EQ(importAll(sep), asImported(expected));
  }
}

// Every control character 0x01-0x1F, and those of the five bytes
// Windows-1252 leaves empty, in each text of a chart: saved in its
// horoscope file, opened, exported and imported, one chart comes back, the
// control a blank. A file that holds the control as XML lets it (a tab, a
// line end, as its byte or as a character reference, and the five) opens
// with a blank; one holding a reference XML forbids (&#11;) is refused, and
// the export stops there with one box: one refusal, never another chart.
// The import reads a control in a line the same way, the log naming it.
TEST_F(ExportedThenImported, AControlCharacterInATextNeverMakesAnotherChart) {
  const std::vector<unsigned char> controls = textControlBytes();
  const char* const kTexts[6] = {"lastname", "firstname", "city", "county", "state", "country"};
  const fs::path folder = root / "files";
  fs::create_directory(folder);
  std::vector<std::string> files, expected;
  const auto save = [&](const std::string& name, const std::string& xml) {
    writeWhole((folder / name).string(), xml);
    files.push_back((folder / name).string());
  };
  // A chart as its file holds it, computed values and all, with these texts.
  const auto filed = [](const std::vector<std::string>& texts) {
    CarteduCiel c;
    fillSampleChart(c);
    for (size_t k = 0; k < 6; ++k) std::strcpy(chartTexts(c)[k], texts[k].c_str());
    return c;
  };
  for (const unsigned control : controls) {
    for (int i = 0; i < 6; ++i) {
      std::vector<std::string> texts = {"Doe", "Jo", "Brest", "Finistere", "Bretagne", "France"};
      std::vector<std::string> blank = texts;
      texts[static_cast<size_t>(i)] = "A" + std::string(1, static_cast<char>(control)) + "B";
      blank[static_cast<size_t>(i)] = "A B";
      const std::string id = std::to_string(control) + "-" + std::to_string(i);
      save("saved" + id + ".xml", horoscopeToXml(filed(texts)).getText());
      expected.push_back(store.add("saved" + id, filed(blank)));
      const std::string written = horoscopeToXml(filed(blank)).getText();
      const std::string element = std::string("<") + kTexts[i] + ">";
      const size_t at = written.find(element + "A B<") + element.size() + 1;
      // A reference to it, and its byte, where XML lets a file hold them.
      if (control == '\t' || control == '\n' || control == '\r' || control > 0x7F) {
        save("ref" + id + ".xml", written.substr(0, at) + "&#" + std::to_string(control) + ";" + written.substr(at + 1));
        expected.push_back(store.add("ref" + id, filed(blank)));
        save("raw" + id + ".xml", written.substr(0, at) + static_cast<char>(control) + written.substr(at + 1));
        expected.push_back(store.add("raw" + id, filed(blank)));
      }
    }
  }
  // The issue's state: a line end, then what would pass for a chart's line.
  std::string state = horoscopeToXml(filed({"Doe", "Jo", "Brest", "", "S", "France"})).getText();
  state.replace(state.find("<state>S<") + 8, 0, "&#10;Fake;Garbage;Man;1980-05-17 14:30:00 GD;Paris;x;y");
  save("state.xml", state);
  expected.push_back(
      store.add("state", filed({"Doe", "Jo", "Brest", "", "S Fake;Garbage;Man;1980-05-17 14:30:00 GD;Paris;x;y", "France"})));

  form.exportPath = file();
  form.separator = ";";
  form.files = files;
  messages.clear();
  ASSERT_TRUE(form.exportFiles(horoscopeFileLoader())) << messages.messages()[0].text;
  const std::string exported = readWhole(file());
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), static_cast<long>(files.size()));
  std::vector<std::string> back = importAll(";");
  EXPECT_EQ(back.size(), files.size());
  EXPECT_EQ(back, asImported(expected));
  EXPECT_EQ(logText().find("Import Error"), std::string::npos) << logText();
  EXPECT_FALSE(fs::exists(target / "Fake_Garbage0.xml"));

  // A reference XML forbids: the file is refused, and the export with it.
  for (const unsigned control : {1u, 11u, 12u, 31u}) {
    std::string xml = horoscopeToXml(filed({"Doe", "Jo", "Brest", "", "", "France"})).getText();
    xml.replace(xml.find("<lastname>Doe<") + 11, 0, "&#" + std::to_string(control) + ";");
    writeWhole((folder / "forbidden.xml").string(), xml);
    fs::remove(file());
    messages.clear();
    form.files = {(folder / "forbidden.xml").string()};
    EXPECT_FALSE(form.exportFiles(horoscopeFileLoader()));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot open file:");
    EXPECT_FALSE(fs::exists(file()));
  }

  // Lines another program wrote: each control of a field a blank, the log
  // naming it (a tab aside), the chart written under the name without it.
  std::string lines;
  std::vector<std::string> names;
  for (const unsigned control : controls) {
    if (control == '\n' || control == '\r') continue;  // they end the line
    const std::string c(1, static_cast<char>(control));
    lines += "N" + c + "o" + ";J" + c + "o;M;1980-05-17 14:30:00 GD;P" + c + "aris;;;France" + c +
             ";00h09'21.00\" E;48d51'00.00\" N;1980-05-17 12:30:00 GD;\r\n";
  }
  writeWhole(file(), lines);
  bool imported = false;
  back = importAll(";", &imported);
  EXPECT_TRUE(imported) << logText();
  EXPECT_EQ(back.size(), controls.size() - 2) << logText();
  for (const std::string& line : back) EXPECT_EQ(line.rfind("N o;J o;Man;1980-05-17 14:30:00.00 GD;P aris;;;France;", 0), 0u) << line;
  EXPECT_EQ(written().front(), "No_Jo0.xml");
  EXPECT_NE(logText().find("Import Warning: Line 10: Last Name: the control character U+000B is read as a blank.\r\n"),
            std::string::npos)
      << logText();
  EXPECT_EQ(logText().find("U+0009"), std::string::npos) << logText();
  EXPECT_EQ(logText().find("Cannot find file name"), std::string::npos) << logText();
}

// A UTF-16 file (either byte order, with or without its mark) or a UTF-8
// file with its mark, of three charts, takes seven more from the export in
// its own text and line ends: the import reads the ten, none refused.
TEST_F(ExportedThenImported, AnAppendToAFileOfAnotherTextImportsWhole) {
  std::vector<std::string> before, seven;
  for (int k = 0; k < 3; ++k)
    before.push_back(store.add("old" + std::to_string(k) + ".xml",
                               chartOf({"\xC9lise" + std::to_string(k), "Zo\xEB", "Brest", "", "", "France"})));
  for (int k = 0; k < 7; ++k)
    seven.push_back(store.add("new" + std::to_string(k) + ".xml",
                              chartOf({"M\xFCller" + std::to_string(k), "\xC3\xA9", "\x80uro", "", "", "\xDF"}, 1)));
  for (const OtherText& t : otherTexts()) {
    for (const std::string end : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(t.what) + (end == "\n" ? ", LF" : ", CR LF"));
      std::string text;
      for (const std::string& f : before) text += horoscopeLineFields(store.charts.at(f), ";") + end;
      writeWhole(file(), t.mark + t.bytesOf(text));
      exportFiles(seven, ";");
      std::vector<std::string> all = before;
      all.insert(all.end(), seven.begin(), seven.end());
      EXPECT_EQ(importAll(";"), asImported(all));
      EXPECT_EQ(logText().find("Import Error"), std::string::npos) << logText();
      EXPECT_EQ(logText().find("two encodings"), std::string::npos) << logText();
    }
  }
}

// A log the run cannot write is said with its path and the system's reason,
// never left for the user to read: one that does not open stops the run
// before any line; one whose writes fail lets the charts be written.
TEST_F(TextImport, ALogThatCannotBeWrittenIsSaid) {
  fs::create_directory(root / "log.d");
  const std::string readOnly = (root / "readonly.log").string();
  writeWhole(readOnly, "old text\r\n");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const struct {
    std::string log;
    std::string said;
    bool imported;
  } cases[] = {
      {(root / "log.d").string(),
       "Cannot open log file\n" + (root / "log.d").string() + "\nIs a directory\nNothing was imported.", false},
      {(root / "no" / "import.log").string(),
       "Cannot open log file\n" + (root / "no" / "import.log").string() +
           "\nNo such file or directory\nNothing was imported.",
       false},
      {readOnly, "Cannot open log file\n" + readOnly + "\nPermission denied\nNothing was imported.", false},
      {"/dev/full", "Cannot open log file\n/dev/full\nnot a regular file\nNothing was imported.", false},
  };
  const std::string input = (root / "in.txt").string();
  writeWhole(input, std::string(kLine) + "\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    if (c.log == readOnly && geteuid() == 0) continue;  // the system lets its administrator write there
    fs::remove_all(target);
    fs::create_directory(target);
    std::string said = "kept";
    EXPECT_EQ(importHoroscopesFromText(input, target.string(), c.log, ";", nullptr, &holder, false, &said), c.imported);
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(written().size(), c.imported ? 1u : 0u);
  }
  EXPECT_EQ(readWhole(readOnly), "old text\r\n");
  // A log whose writes fail (the disk full for the writer: the file-size
  // limit reached by the log alone) lets the charts be written.
  const std::string full = (root / "full.log").string();
  writeWhole(full, std::string(1 << 20, 'x'));
  fs::remove_all(target);
  fs::create_directory(target);
  std::string said = "kept";
  bool imported;
  {
    ScopedFileSizeLimit limit(1 << 20);
    imported = importHoroscopesFromText(input, target.string(), full, ";", nullptr, &holder, false, &said);
  }
  EXPECT_TRUE(imported);
  EXPECT_EQ(said, "Cannot write log file\n" + full +
                      "\nFile too large\nEvery line was imported; the log does not hold the run.");
  EXPECT_EQ(written().size(), 1u);
  said = "kept";
  EXPECT_TRUE(importHoroscopesFromText(input, target.string(), log(), ";", nullptr, &holder, false, &said));
  EXPECT_EQ(said, "");
}

TEST_F(TextImport, FilesAreNumberedAndNeverReplaced) {
  writeWhole((target / "Doe_John0.xml").string(), "kept");
  ASSERT_TRUE(import(std::string(kLine) + "\r\n" + kLine + "\r\n")) << logText();
  EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml", "Doe_John1.xml", "Doe_John2.xml"}));
  EXPECT_EQ(readWhole((target / "Doe_John0.xml").string()), "kept");
}

// A name is taken alike by the search for a free name and by the creation:
// whatever entry holds "Doe_John0.xml" (a link to nothing, a link to a
// file, a folder, a FIFO), the chart goes to "Doe_John1.xml", the entry is
// left as it was and nothing is made where a link points.
TEST_F(TextImport, AnyEntryAtANameTakesIt) {
  const fs::path first = target / "Doe_John0.xml", elsewhere = root / "elsewhere";
  fs::create_directory(elsewhere);
  writeWhole((elsewhere / "file").string(), "other");
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a link to nothing", [&] { fs::create_symlink(elsewhere / "nothing", first); }},
      {"a link to a file", [&] { fs::create_symlink(elsewhere / "file", first); }},
      {"a folder", [&] { fs::create_directory(first); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(first.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    fs::create_directory(target);
    c.plant();
    ASSERT_TRUE(import(std::string(kLine) + "\r\n")) << logText();
    EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml", "Doe_John1.xml"}));
    EXPECT_EQ(readChart("Doe_John1.xml").person.lastname, std::string("Doe"));
    EXPECT_FALSE(fs::exists(elsewhere / "nothing"));
    EXPECT_EQ(readWhole((elsewhere / "file").string()), "other");
  }
}


// The log is one text of one encoding, Windows-1252 as the program's boxes,
// in every language: a line of the import file (UTF-8 here) that is not
// imported, the path of a chart file the system refused (the file system's
// UTF-8 bytes) and the system's reason, in the user's language where
// Windows-1252 holds it, else in English.
TEST_F(TextImport, TheLogIsWindows1252Throughout) {
  const std::string rest = std::string(kLine).substr(std::strlen("Doe;John"));
  const std::string input = (root / "in.txt").string();
  writeWhole(input, "M\xC3\xBCller;Zo\xC3\xAB" + rest + "\r\nB\xC3\xA9r\xC3\xA9nice;Anne;Woman;hier;Lyon;;;;;;;\r\n");
  const fs::path folder = root / "Cartes \xC3\xA9t\xC3\xA9";
  fs::create_directory(folder);
  const std::string chart = windows1252::fromPath((folder / "M\xC3\xBCller_Zo\xC3\xAB" "0.xml").string());
  inEachLanguage([&](const SystemSays& says) {
    fs::remove(log());
    std::string failure;
    {
      ScopedFileSizeLimit limit(4096);  // far below a horoscope file's size
      EXPECT_FALSE(importHoroscopesFromText(input, folder.string(), log(), ";", nullptr, &holder, false, nullptr,
                                            nullptr, &failure));
    }
    EXPECT_EQ(failure, "Error writing in file:\n" + chart + "\n" + says.efbig);
    const std::string text = logText();
    EXPECT_FALSE(holdsUtf8Letter(text)) << text;
    EXPECT_NE(text.find("\r\nError writing in file:: " + chart + ": " + says.efbig + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nError importing below line: B\xE9r\xE9nice;Anne;"), std::string::npos) << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
  });
}

// A chart file the system does not let the run write (a file-size limit, a
// full disk, a read-only file system, a folder its user may not write) is
// logged with its path and the system's reason after the caption as it
// stands, and the first such failure is kept for the run's box. Nothing of
// the file stays.
TEST_F(TextImport, AFileThatCannotBeWrittenGivesTheSystemsReasonAndIsRemoved) {
  const std::string input = (root / "in.txt").string();
  writeWhole(input, std::string(kLine) + "\r\n");
  const std::string chart = (target / "Doe_John0.xml").string();
  // The run, judged where it ran: what did not hold.
  const auto attempt = [&](const std::string& logFile, const std::string& reason) {
    std::string failure = "kept", out;
    if (importHoroscopesFromText(input, target.string(), logFile, ";", nullptr, &holder, false, nullptr, nullptr,
                                 &failure))
      out += "imported\n";
    if (failure != "Error writing in file:\n" + chart + "\n" + reason) out += "box: " + failure + "\n";
    const std::string text = readWhole(logFile);
    if (text.find("\r\nError writing in file:: " + chart + ": " + reason + "\r\n") == std::string::npos)
      out += "log: " + text + "\n";
    for (const auto& e : fs::directory_iterator(target))
      if (e.path().filename() != "filler") out += "left: " + e.path().string() + "\n";
    return out;
  };
  const struct {
    const char* what;
    const char* reason;
  } cases[] = {
      {"file-size limit", "File too large"},
      {"full disk", "No space left on device"},
      {"read-only file system", "Read-only file system"},
      {"a folder its user may not write", "Permission denied"},
      {"a folder its user may not search", "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(log());
    const std::string what = c.what;
    std::optional<std::string> failed;
    if (what == "file-size limit") {
      ScopedFileSizeLimit limit(4096);  // far below a horoscope file's size
      failed = attempt(log(), c.reason);
    } else if (what == "full disk" || what == "read-only file system") {
      failed = onFolderFileSystem(target.string(),
                                  what == "full disk" ? FolderFileSystem::full : FolderFileSystem::readOnly,
                                  [&] { return attempt(log(), c.reason); });
      if (!failed) {
        std::cout << "[ SKIPPED  ] " << c.what << ": no file system can be mounted here\n";
        continue;
      }
    } else {
      if (::geteuid() != 0) continue;  // only root can run it as another user
      const fs::path shared = root / "shared";
      fs::create_directories(shared);
      fs::remove(shared / "import.log");
      ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
      ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
      // Not written, or not even looked into: no name in it is free.
      ASSERT_EQ(::chmod(target.c_str(), what == "a folder its user may not write" ? 0555 : 0666), 0);
      failed = asNobody([&] { return attempt((shared / "import.log").string(), c.reason); });
      ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
    }
    EXPECT_EQ(*failed, "");
  }
}

TEST_F(TextImport, NamesStayInsideTheTargetFolder) {
  const std::string rest = std::string(kLine).substr(std::strlen("Doe;John"));
  ASSERT_TRUE(import("../../x;John" + rest + "\na/b;/" + rest + "\nZo\xEB;A b" + rest + "\n")) << logText();
  EXPECT_EQ(written(), (std::vector<std::string>{"....x_John0.xml", "Zo\xC3\xAB_Ab0.xml", "ab_0.xml"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 5);
}

// A chart whose file cannot be named says why, with the name it tried:
// here a target folder so deep that the path would pass what a path may be.
TEST_F(TextImport, AChartWithoutAFileNameSaysWhy) {
  fs::path deep = root;
  while (deep.string().size() < 250) deep /= std::string(20, 'd');
  fs::create_directories(deep);
  const std::string input = (root / "in.txt").string();
  writeWhole(input, std::string(kLine) + "\n");
  ImportReport report;
  EXPECT_FALSE(importHoroscopesFromText(input, deep.string(), log(), ";", nullptr, &holder, false, nullptr, nullptr,
                                        nullptr, &report));
  const std::string why = (deep / "Doe_John0.xml").string() + " is longer than a path may be (259 bytes)";
  EXPECT_NE(logText().find("Cannot find file name for writing the horoscope: " + why + "\r\nError string:: Importing line 1\r\n"),
            std::string::npos)
      << logText();
  EXPECT_EQ(report.firstError, "Line 1: Cannot find file name for writing the horoscope: " + why);
}

TEST_F(TextImport, TheBreakFlagStopsAtTheFirstBadLine) {
  const std::string lines = std::string(kLine) + "\nbad line\n" + "Roe" + std::string(kLine).substr(3) + "\n";
  EXPECT_FALSE(import(lines, ";", true));
  EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml"}));
  fs::remove(target / "Doe_John0.xml");
  EXPECT_FALSE(import(lines, ";", false));
  EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml", "Roe_John0.xml"}));
}

// The run's report, with or without a log: the charts written, the lines
// not imported (an empty line is none) and the first error, with its line;
// where "Break on all error" stopped the run; a file the run could not read.
TEST_F(TextImport, TheRunReportsTheChartsWrittenTheLinesNotImportedAndTheFirstError) {
  const std::string roe = "Roe" + std::string(kLine).substr(3);
  const std::string lines = std::string(kLine) + "\n\nDoe;John;M;1980-13-40;Paris\n" + roe + "\n" +
                            std::string(1500, 'x') + "\n" + "Poe" + std::string(kLine).substr(3) + "\n";
  const std::string input = (root / "in.txt").string();
  writeWhole(input, lines);
  // UTF-16LE with its mark, then lines of bytes added after it.
  std::string mixed = "\xFF\xFE";
  for (const char c : std::string(kLine) + "\r\n") mixed += std::string{c, '\0'};
  mixed += roe + "\r\n";
  if (mixed.size() % 2 == 0) mixed += "x";  // cut inside its last unit, as such files are
  const std::string mixedFile = (root / "mixed.txt").string();
  writeWhole(mixedFile, mixed);
  const struct {
    const char* what;
    std::string file, log;
    bool breakOnError;
    std::string text;
  } cases[] = {
      {"with a log", input, log(), false,
       "3 chart(s) were written; 2 line(s) were not imported.\nFirst error: Line 3: Bad local date/hour string"},
      {"without a log", input, "", false,
       "3 chart(s) were written; 2 line(s) were not imported.\nFirst error: Line 3: Bad local date/hour string"},
      {"stopped by the break flag", input, "", true,
       "1 chart(s) were written; 1 line(s) were not imported.\nFirst error: Line 3: Bad local date/hour string\n"
       "The import stopped at line 3 (Break on all error); the lines after it were not read."},
      {"lines of bytes after UTF-16", mixedFile, "", false,
       "1 chart(s) were written; 1 line(s) were not imported.\nFirst error: Line 2: The line is not valid UTF-16 "
       "text (a surrogate without its pair, or a byte missing at the end of the file)."},
      {"a file that cannot be read", (root / "missing.txt").string(), "", false,
       "0 chart(s) were written.\nFirst error: Cannot open as read only file:\n" + (root / "missing.txt").string() +
           "\nNo such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    fs::create_directory(target);
    ImportReport report;
    EXPECT_FALSE(importHoroscopesFromText(c.file, target.string(), c.log, ";", nullptr, &holder, c.breakOnError,
                                          nullptr, nullptr, nullptr, &report));
    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.written, static_cast<long>(written().size()));
    EXPECT_EQ(importReportText(report), c.text);
  }
  ImportReport report;
  fs::remove_all(target);
  fs::create_directory(target);
  writeWhole(input, std::string(kLine) + "\n\n" + roe + "\n");
  ASSERT_TRUE(importHoroscopesFromText(input, target.string(), "", ";", nullptr, &holder, false, nullptr, nullptr,
                                       nullptr, &report));
  EXPECT_EQ(importReportText(report), "2 chart(s) were written.");
}

TEST_F(TextImport, TheLogCountsEveryLineAndATooLongLineIsOneBadLine) {
  const std::string longLine(1500, 'x');
  EXPECT_FALSE(import(std::string(kLine) + "\r\n   \r\n" + longLine + "\r\n" + "Roe" + std::string(kLine).substr(3)));
  EXPECT_EQ(written(), (std::vector<std::string>{"Doe_John0.xml", "Roe_John0.xml"}));
  const std::string text = logText();
  EXPECT_EQ(text.rfind("------- Start of import -------: ", 0), 0u) << text;
  for (const char* entry : {"\r\nImporting line 1\r\nImporting line 2\r\nImporting line 3\r\nImport Error: ",
                            "\r\nImporting line 4\r\nImport Error: Error during the import of the text file\r\n"
                            "-------   End of import -------: "}) {
    EXPECT_NE(text.find(entry), std::string::npos) << entry << "\n" << text;
  }
  EXPECT_EQ(text.find("Importing line 5"), std::string::npos);
  EXPECT_EQ(text.find("xxxx"), std::string::npos);
}

TEST_F(TextImport, ALineIsJudgedAlikeWhereverTheReadsCutIt) {
  // The reader takes the file 64 KiB at a time: a line of exactly the limit
  // whose CR is the last byte of a read, its LF the first of the next, is as
  // good as anywhere else; one character more is too long there as well.
  std::string line = kLine;
  line.resize(line.size() - 1);  // the last field stays empty without its ';'
  const std::string good = line + std::string(kImportLineLimit - line.size() - 1, ' ') + ";";
  ASSERT_EQ(good.size(), static_cast<size_t>(kImportLineLimit));
  const size_t read = 65536;
  for (const auto& [body, imports] : {std::pair{good, true}, std::pair{good + " ", false}}) {
    for (const std::string& sep : {std::string("\r\n"), std::string("\n")}) {
      // Blank lines, then the body, whose CR (or LF) is the first read's last byte.
      const std::string file = std::string(read - body.size() - 1, '\n') + body + sep;
      fs::remove_all(target);
      fs::create_directory(target);
      fs::remove(log());
      EXPECT_EQ(import(file), imports) << body.size() << " + " << sep.size() << "\n" << logText();
      EXPECT_EQ(written().size(), imports ? 1u : 0u) << body.size();
    }
  }
}

TEST_F(TextImport, ALogThatIsTheImportFileIsRefusedBeforeAnythingIsWritten) {
  const std::string input = (root / "in.txt").string();
  writeWhole(input, std::string(kLine) + "\r\n");
  const std::string link = (root / "link.log").string();
  fs::create_symlink(input, link);
  for (const std::string& logName : {input, link, (root / "." / "in.txt").string()}) {
    EXPECT_TRUE(isSameFile(input.c_str(), logName.c_str())) << logName;
    EXPECT_FALSE(importHoroscopesFromText(input, target.string(), logName, ";", nullptr, &holder, false));
    EXPECT_EQ(readWhole(input), std::string(kLine) + "\r\n") << logName;
    EXPECT_TRUE(written().empty());
  }
  EXPECT_FALSE(isSameFile(input.c_str(), log().c_str()));  // not there yet
  EXPECT_FALSE(isSameFile(input.c_str(), ""));
  EXPECT_TRUE(importHoroscopesFromText(input, target.string(), log(), ";", nullptr, &holder, false));

  // The dialog says so on the log field.
  std::string file = input, folder = target.string(), logName = link, sep = ";";
  bool brk = false;
  ImportTextForm form(file, folder, logName, sep, brk);
  EXPECT_FALSE(form.ok());
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Not a valid path for log file:");
  EXPECT_EQ(messages.messages()[0].text,
            link + "\nThe log file is the file to import: the import would read its own log.");
  EXPECT_EQ(form.focusControl(), 1603);
}

TEST_F(TextImport, RunsThatCannotStartWriteNoLog) {
  const std::string input = (root / "in.txt").string();
  writeWhole(input, "x");
  Options* none = nullptr;
  EXPECT_FALSE(importHoroscopesFromText(input, target.string(), log(), ";", nullptr, &none, false));
  EXPECT_FALSE(importHoroscopesFromText(input, (root / "absent").string(), log(), ";", nullptr, &holder, false));
  EXPECT_FALSE(importHoroscopesFromText(input, target.string(), log(), "", nullptr, &holder, false));
  EXPECT_FALSE(importHoroscopesFromText(input, "charts", log(), ";", nullptr, &holder, false));  // relative
  EXPECT_FALSE(fs::exists(log()));
}

// An import file the system does not let the run read is logged with its
// path and the system's reason after the caption as it stands (a FIFO is
// refused at once, never waited on), and the run's box is given the same.
TEST_F(TextImport, AnImportFileThatCannotBeReadGivesTheSystemsReason) {
  UnwrittenFifo fifo((root / "fifo.txt").string());
  fs::create_directory(root / "folder.txt");
  const struct {
    std::string file;
    const char* caption;
    const char* reason;
  } cases[] = {
      {(root / "absent.txt").string(), "Cannot open as read only file:", "No such file or directory"},
      {fifo.path(), "Cannot open as read only file:", "not a regular file"},
      {(root / "folder.txt").string(), "Cannot open as read only file:", "Is a directory"},
      // A regular file whose reads fail: the memory of the reading process at its first byte.
      {"/proc/self/mem", "Error reading file:", "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove(log());
    std::string failure;
    EXPECT_FALSE(importHoroscopesFromText(c.file, target.string(), log(), ";", nullptr, &holder, false, nullptr,
                                          nullptr, &failure));
    EXPECT_EQ(failure, std::string(c.caption) + "\n" + c.file + "\n" + c.reason);
    EXPECT_NE(logText().find(std::string(c.caption) + ": " + c.file + ": " + c.reason + "\r\n"), std::string::npos)
        << logText();
    EXPECT_NE(logText().find("Import Error: Error during the import of the text file\r\n"), std::string::npos);
    EXPECT_TRUE(written().empty());
  }
  EXPECT_FALSE(fifo.readerWaited());
  // A run that fails for its lines alone keeps no such failure.
  std::string failure = "kept";
  writeWhole((root / "in.txt").string(), "bad line\r\n");
  EXPECT_FALSE(importHoroscopesFromText((root / "in.txt").string(), target.string(), log(), ";", nullptr, &holder,
                                        false, nullptr, nullptr, &failure));
  EXPECT_EQ(failure, "");
}

// The log is appended to by the rule of every writer: a FIFO no program
// reads is refused at once and nothing is imported; a link is written
// through to the file it names and stays.
TEST_F(TextImport, TheLogGoesOnlyToARegularFileThroughItsLink) {
  const std::string input = (root / "in.txt").string();
  writeWhole(input, std::string(kLine) + "\r\n");
  {
    UnreadFifo fifo((root / "fifo.log").string());
    std::string said;
    EXPECT_FALSE(importHoroscopesFromText(input, target.string(), fifo.path(), ";", nullptr, &holder, false, &said));
    EXPECT_EQ(said, "Cannot open log file\n" + fifo.path() + "\nnot a regular file\nNothing was imported.");
    EXPECT_TRUE(written().empty());
    EXPECT_FALSE(fifo.writerWaited());
  }
  fs::create_directory(root / "logs");
  writeWhole((root / "logs/import.log").string(), "earlier\r\n");
  fs::create_symlink(root / "logs/import.log", root / "link.log");
  EXPECT_TRUE(importHoroscopesFromText(input, target.string(), (root / "link.log").string(), ";", nullptr, &holder,
                                       false));
  EXPECT_TRUE(fs::is_symlink(root / "link.log"));
  const std::string text = readWhole((root / "logs/import.log").string());
  EXPECT_EQ(text.rfind("earlier\r\n------- Start of import -------", 0), 0u) << text;
}

// An ordinary user's import never appends to another user's log, not even
// one open to everyone: it does not start.
TEST_F(TextImport, AnotherUsersLogIsRefused) {
  SKIP_UNLESS_ROOT();
  const fs::path shared = root / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0777), 0);
  const std::string input = (shared / "in.txt").string(), logName = (shared / "roots.log").string();
  writeWhole(input, std::string(kLine) + "\r\n");
  writeWhole(logName, "root's log\r\n");
  ASSERT_EQ(::chmod(logName.c_str(), 0666), 0);
  const std::string failed = asNobody([&] {
    std::string said;
    const bool imported = importHoroscopesFromText(input, target.string(), logName, ";", nullptr, &holder, false, &said);
    const std::string expected = "Cannot open log file\n" + logName + "\nOperation not permitted\nNothing was imported.";
    return imported || said != expected ? "said: " + said : std::string();
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(readWhole(logName), "root's log\r\n");
  EXPECT_TRUE(written().empty());
}

// A run killed while it writes its charts (here at the first, second, ...
// file that appears in the target folder) leaves no chart cut short or
// empty: a chart takes its name only once it is whole. The next import
// removes what the killed run left and numbers its charts on from the whole
// ones.
TEST_F(TextImport, AKilledRunLeavesNoChartCutShort) {
  const std::string input = (root / "many.txt").string();
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += std::string(kLine) + "\r\n";
  writeWhole(input, lines);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(target);
    fs::create_directory(target);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, target.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      importHoroscopesFromText(input, target.string(), "", ";", nullptr, &holder, false);
      ::_exit(0);
    }
    // Killed as soon as the folder's (round % 4 + 1)-th file appears.
    int seen = 0;
    alignas(struct inotify_event) char events[4096];
    struct pollfd p {watch, POLLIN, 0};
    while (seen < round % 4 + 1 && ::poll(&p, 1, 120000) == 1) {
      const ssize_t n = ::read(watch, events, sizeof events);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const struct inotify_event*>(events + at);
        ++seen;
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
      }
    }
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ::close(watch);
    ASSERT_GE(seen, round % 4 + 1) << "the run made no file in time";
    size_t whole = 0;
    for (const std::string& name : written()) {
      if (name.find(".~") != std::string::npos) continue;  // the killed run's temporary
      mystring text;
      ASSERT_TRUE(myfile((target / name).c_str()).readAll(text)) << name << " is empty";
      CarteduCiel c;
      std::string error;
      ASSERT_TRUE(ReadXml(&c, text, &error)) << name << ": " << error;
      ++whole;
    }
    forgetSweptFoldersForTesting();
    ASSERT_TRUE(import(std::string(kLine) + "\r\n")) << logText();
    std::vector<std::string> names = written();
    EXPECT_EQ(names.size(), whole + 1) << "the killed run's temporary is gone";
    EXPECT_TRUE(fs::exists(target / ("Doe_John" + std::to_string(whole) + ".xml")));
  }
}

// ---------------------------------------------------------------- the dialog's form

class ImportDialog : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    input = (root / "in.txt").string();
    writeWhole(input, "x");
    scoped = std::make_unique<filedialogs::ScopedFileDialogs>(dialogs);
  }
  void TearDown() override {
    scoped.reset();
    PrivateWorld::TearDown();
  }
  std::string input;
  filedialogs::RecordingFileDialogs dialogs;
  std::unique_ptr<filedialogs::ScopedFileDialogs> scoped;
};

TEST_F(ImportDialog, ChecksInOrder) {
  const std::string dir = root.string();
  const struct {
    std::string file, target, log, separator;
    std::string text, caption;
    int focus;
  } cases[] = {
      {"", dir, "", ";", "Not a valid txt file to import", "Error", 1605},
      {input + "x", dir, "", ";", input + "x", "Import txt file does not exist", 1605},
      {input, "", "", ";", "Not a valid target directory", "Error", 1604},
      {input, dir + "/none", "", ";", dir + "/none", "Target directory does not exist", 1604},
      {input, "charts", "", ";",
       "charts\nThe folder is relative: give its whole path, from / (the charts would go where the program was "
       "started).",
       "Not a valid target directory", 1604},
      {input, dir, "relative.log", ";", "relative.log", "Not a valid path for log file:", 1603},
      {input, dir, "", "", "Not a valid separator string", "Error", 1602},
      {input, dir, "", "\\n", "Only \\t escape sequence is supported", "Error", 1602},
      {input, dir, "", "a\\", "Only \\t escape sequence is supported", "Error", 1602},
  };
  for (const auto& c : cases) {
    messages.clear();
    std::string file = c.file, target = c.target, log = c.log, sep = c.separator;
    bool brk = true;
    ImportTextForm form(file, target, log, sep, brk);
    EXPECT_FALSE(form.ok()) << c.text;
    ASSERT_EQ(messages.messages().size(), 1u) << c.text;
    EXPECT_EQ(messages.messages()[0].text, c.text);
    EXPECT_EQ(messages.messages()[0].caption, c.caption);
    EXPECT_EQ(messages.messages()[0].icon, msgbox::exclamation);
    EXPECT_EQ(form.focusControl(), c.focus) << c.text;
    EXPECT_EQ(sep, c.separator) << "untouched";
  }
}

TEST_F(ImportDialog, OkWritesBackWithTheTabSeparator) {
  std::string file = input, target = root.string() + "/", log = (root / "import.log").string(), sep = "\\t;\\t";
  bool brk = true;
  ImportTextForm form(file, target, log, sep, brk);
  form.breakOnError = false;
  ASSERT_TRUE(form.ok()) << (messages.messages().empty() ? "" : messages.messages()[0].text);
  EXPECT_EQ(sep, "\t;\t");
  EXPECT_FALSE(brk);
}

TEST_F(ImportDialog, ChoosingFilesAndFolders) {
  std::string file, target, log, sep = ";";
  bool brk = true;
  ImportTextForm form(file, target, log, sep, brk);
  dialogs.queueChosen({"/data/in.txt"});
  form.chooseImportFile();
  EXPECT_EQ(form.importFile, "/data/in.txt");
  EXPECT_EQ(form.focusControl(), 1605);
  EXPECT_EQ(dialogs.requests()[0].title, "Import txt file");
  EXPECT_EQ(dialogs.requests()[0].filter, "(TXT file *.txt)|*.txt|");
  EXPECT_EQ(dialogs.requests()[0].flags, 0x1804u);
  dialogs.queueChosen({"/data/new.log"});
  form.chooseLogFile();
  EXPECT_EQ(form.logFile, "/data/new.log");
  EXPECT_EQ(dialogs.requests()[1].flags, 0x804u);
  picker.queueChoice({true, "/data/charts"});
  form.chooseTargetDirectory();
  EXPECT_EQ(form.targetDirectory, "/data/charts");
  EXPECT_EQ(picker.requests()[0].title, "Target Directory");
  form.chooseImportFile();  // cancelled: unchanged
  EXPECT_EQ(form.importFile, "/data/in.txt");
}

}  // namespace
