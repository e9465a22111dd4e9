// The ephemeris accuracy dialog with the built libraries and the public JPL
// files: the choice takes effect at once and is kept only when the library
// loads and initialises; a failure puts back the library in force.
#include <gtest/gtest.h>

#include <QRadioButton>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ephemeris/exacteph/tests/library/ephemeris_library.h"
#include "platform/help.h"
#include "shell/tests/settingsworld.h"

namespace {

using shell::DlgFMAccuracy;

const std::string kJpl = KORVANTA_DATA_DIR "/jpl/";

// Mars's geocentric longitude on 2000-01-01 12h from the loaded library; NaN
// when none answers.
double marsLongitude() {
  double lon = 0, lat = 0, dist = 0;
  uint8_t retro = 0;
  char error[200] = {};
  if (!bindGetPlanetGeoEclipticPosition(2451545.0, 2451545.0, "MARS", &lon, &lat, &dist, &retro, error,
                                        sizeof error))
    return std::nan("");
  return lon;
}

class AccuracyDialog : public SettingsWorld {
 protected:
  // Chooses the radio (and path) and presses OK; true when the dialog closed.
  bool choose(int radio, const std::string& path = {}) {
    bool closed = false;
    run<DlgFMAccuracy>(10603, [&](DlgFMAccuracy& d) {
      click(d, radio);
      if (radio == 2863) setText(d, 2862, QString::fromStdString(path));
      click(d, 1);
      closed = d.result() == QDialog::Accepted;
      focusedOnPath = !closed && focused(d, 2862);
    });
    return closed;
  }
  bool focusedOnPath = false;
};

TEST_F(AccuracyDialog, MediumThenHighOnTwoFiles) {
  EXPECT_TRUE(choose(2864));
  EXPECT_EQ(options().ephemerisAccuracy, 2);
  const double medium = marsLongitude();
  ASSERT_FALSE(std::isnan(medium));

  ASSERT_TRUE(choose(2863, kJpl + "lnxp1959p2060.405"));
  EXPECT_EQ(stored().ephemerisAccuracy, 0);
  EXPECT_EQ(std::string(stored().binaryEphemerisPath), kJpl + "lnxp1959p2060.405");
  const double de405 = marsLongitude();
  ASSERT_FALSE(std::isnan(de405));
  EXPECT_NEAR(de405, medium, 0.01);

  // Another file while the high-accuracy library is loaded: read afresh.
  ASSERT_TRUE(choose(2863, kJpl + "lnxp1959p2060.200"));
  EXPECT_EQ(std::string(stored().binaryEphemerisPath), kJpl + "lnxp1959p2060.200");
  const double de200 = marsLongitude();
  ASSERT_FALSE(std::isnan(de200));
  EXPECT_NE(de200, de405);
  EXPECT_TRUE(messages.messages().empty());
}

// A file that is no ephemeris: the initialisation box; the medium library
// computes again, the record and its file as they were.
TEST_F(AccuracyDialog, NoiseLeavesTheLibraryInForce) {
  ASSERT_TRUE(choose(2864));
  std::vector<uint8_t> noise(1000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
  writeBytes(root / "noise.bin", noise);
  const std::vector<uint8_t> record = recordBytes(options());
  const std::vector<uint8_t> file = readBytes(optionsFile());
  const double before = marsLongitude();
  EXPECT_FALSE(choose(2863, (root / "noise.bin").string()));
  ASSERT_EQ(messages.messages().size(), 1u);
  // The path and the reader's reason, each on a line of its own.
  EXPECT_EQ(messages.messages()[0].text,
            "An error occurs while initializing the ephemeris: please check your configuration.\n" +
                (root / "noise.bin").string() + "\ncannot read the header record");
  EXPECT_EQ(messages.messages()[0].caption, "Error");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::error);
  EXPECT_EQ(marsLongitude(), before);
  EXPECT_EQ(recordBytes(options()), record);
  EXPECT_EQ(readBytes(optionsFile()), file);
}

// A DE405 file cut to half (a download cut short): refused at OK with its
// path and the days it holds, never taken to give charts without planets.
TEST_F(AccuracyDialog, AJplFileCutShortIsRefusedWithTheSpanItHolds) {
  ASSERT_TRUE(choose(2864));
  const std::string whole = readWhole(kJpl + "lnxp1959p2060.405");
  const std::string cut = (root / "lnxp1959p2060.405").string();
  writeWhole(cut, whole.substr(0, whole.size() / 2));
  const std::vector<uint8_t> record = recordBytes(options());
  const double before = marsLongitude();
  EXPECT_FALSE(choose(2863, cut));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            "An error occurs while initializing the ephemeris: please check your configuration.\n" + cut +
                "\nthe file is cut short: it holds 570 of the 1143 records its header's span needs; it covers "
                "Julian days 2436912.5 to 2455152.5 (1959-12-10 to 2009-11-17) of 2436912.5 to 2473488.5 "
                "(1959-12-10 to 2060-01-30)");
  EXPECT_EQ(marsLongitude(), before);
  EXPECT_EQ(recordBytes(options()), record);
}

// A DE405 file of full length with 200,000 zero bytes inside: refused at OK
// with its path and the first record that does not hold its own days, never
// taken to give charts of 2013 to 2015 without planets.
TEST_F(AccuracyDialog, AJplFileZeroedInsideIsRefusedWithItsFirstDamagedRecord) {
  ASSERT_TRUE(choose(2864));
  std::string bytes = readWhole(kJpl + "lnxp1959p2060.405");
  bytes.replace(5000000, 200000, 200000, '\0');
  const std::string zeroed = (root / "de.405").string();
  writeWhole(zeroed, bytes);
  const std::vector<uint8_t> record = recordBytes(options());
  const double before = marsLongitude();
  EXPECT_FALSE(choose(2863, zeroed));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            "An error occurs while initializing the ephemeris: please check your configuration.\n" + zeroed +
                "\nthe file is damaged: data record 613 of 1143 should cover Julian days 2456496.5 to 2456528.5 "
                "(2013-07-23 to 2013-08-24) but gives 0 to 0");
  EXPECT_EQ(marsLongitude(), before);
  EXPECT_EQ(recordBytes(options()), record);
}

// A missing or damaged library: the box the start shows, with its path and
// why, the previous library back; a missing file: "File not found:" with the
// focus on the path, nothing touched.
TEST_F(AccuracyDialog, MissingLibraryOrFile) {
  ASSERT_TRUE(choose(2864));
  const double before = marsLongitude();
  const std::filesystem::path library = root / "program/libquickeph.so";
  const std::string bytes = readWhole(std::string(KORVANTA_BIN_DIR) + "/libquickeph.so");
  const std::vector<uint8_t> record = recordBytes(options());
  const struct {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } libraries[] = {
      {"missing", [] {}, "No such file or directory"},
      {"cut short", [&] { writeWhole(library.string(), bytes.substr(0, 2000)); },
       "the file is cut short: its headers describe "},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(library.c_str(), 0600), 0); }, "not a regular file"},
      {"another library", [&] { std::filesystem::copy_file("/lib/x86_64-linux-gnu/libz.so.1", library); },
       "not an ephemeris library: it has no entry _LoadEphemeris"},
  };
  for (const auto& c : libraries) {
    SCOPED_TRACE(c.what);
    messages.clear();
    std::filesystem::remove(library);
    c.make();
    EXPECT_FALSE(choose(2865));
    ASSERT_EQ(messages.messages().size(), 1u);
    const std::string head = "Error loading ephemeris dll\n" + library.string() + "\n" + c.reason;
    EXPECT_EQ(messages.messages()[0].text.substr(0, head.size()), head);
    EXPECT_EQ(messages.messages()[0].caption, "Error");
    EXPECT_EQ(marsLongitude(), before);
    EXPECT_EQ(recordBytes(options()), record);
  }
  std::filesystem::remove(library);
  messages.clear();

  // A missing or unset file: the box names the path, or the setting when
  // none is set, and the files the high accuracy reads.
  const std::string missing = (root / "no-such.405").string();
  const std::string files = "High accuracy reads a JPL DE200, DE405 or DE406 binary ephemeris file (little-endian).";
  // A path is the file system's UTF-8 bytes; the box shows Windows-1252 text.
  const std::string accented = (root / "Jos\xC3\xA9.405").string();
  const struct {
    std::string path, text;
  } cases[] = {
      {missing, missing + "\n" + files},
      {"", "Path to binary file: no path is set\n" + files},
      {accented, root.string() + "/Jos\xE9.405\n" + files},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_FALSE(choose(2863, c.path)) << c.path;
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, c.text);
    EXPECT_EQ(messages.messages()[0].caption, "File not found:");
    EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::warning);
    EXPECT_TRUE(focusedOnPath);
    EXPECT_EQ(marsLongitude(), before);
    EXPECT_EQ(recordBytes(options()), record);
  }
}

// Low and Medium grey the path and its button; High opens them; the "..."
// file dialog fills the path.
TEST_F(AccuracyDialog, PathControlsFollowTheChoice) {
  fileDialogs.queueChosen({kJpl + "testpo.405"});
  run<DlgFMAccuracy>(10603, [&](DlgFMAccuracy& d) {
    EXPECT_TRUE(d.findChild<QRadioButton*>("2864")->isChecked());
    for (int radio : {2865, 2864, 2863}) {
      click(d, radio);
      const bool open = radio == 2863;
      EXPECT_EQ(d.findChild<QWidget*>("2862")->isEnabled(), open) << radio;
      EXPECT_EQ(d.findChild<QWidget*>("2861")->isEnabled(), open) << radio;
    }
    click(d, 2861);
    EXPECT_EQ(textOf(d, 2862).toStdString(), kJpl + "testpo.405");
    click(d, 2);
  });
  ASSERT_EQ(fileDialogs.requests().size(), 1u);
  EXPECT_EQ(fileDialogs.requests()[0].title, "Binary file");
}

// The largest difference, in arc seconds, of each body's geocentric longitude
// from the high accuracy reading DE405, on every `step`-th day the file covers
// (its records run from JD 2436912.5, 1959-12-10, to 2473488.5, 2060-01-30),
// read through the libraries' own entry points as the program reads them; and
// the share of those days, in per cent, on which a body is beyond half a
// minute of arc.
struct MeasuredErrors {
  std::map<std::string, double> largest;
  std::map<std::string, double> beyond30;
};

MeasuredErrors measureAgainstDe405(const char* library, int step) {
  MeasuredErrors measured;
  EphemerisLibrary exact("libexacteph.so"), other(library);
  EXPECT_TRUE(exact.complete() && other.complete());
  EXPECT_TRUE(exact.load((kJpl.substr(0, kJpl.size() - 1)).c_str(), "lnxp1959p2060.405"));
  EXPECT_TRUE(other.load(nullptr, nullptr));
  const struct {
    const char* body;   // the library's name
    const char* named;  // the texts' name
  } bodies[] = {{"SUN", "Sun"},         {"MOON", "Moon"},       {"MERCURY", "Mercury"}, {"VENUS", "Venus"},
                {"MARS", "Mars"},       {"JUPITER", "Jupiter"}, {"SATURN", "Saturn"},   {"URANUS", "Uranus"},
                {"NEPTUNE", "Neptune"}, {"PLUTO", "Pluto"},     {"RAHU", "nodes"}};
  const double arcsec = M_PI / 180 / 3600;
  for (const auto& b : bodies) {
    double most = 0;
    int days = 0, over = 0;
    for (double jd = 2436913.5; jd < 2473488.5; jd += step) {
      const auto e = exact.geocentric(jd, jd, b.body);
      const auto o = other.geocentric(jd, jd, b.body);
      if (!e.ok || !o.ok) {
        ADD_FAILURE() << b.body << " " << jd;
        return measured;
      }
      const double d = std::fabs(std::remainder(e.longitude - o.longitude, 2 * M_PI)) / arcsec;
      most = std::max(most, d);
      ++days;
      over += d > 30;
    }
    measured.largest[b.named] = most;
    measured.beyond30[b.named] = 100.0 * over / days;
  }
  return measured;
}

// The accuracy page, as one line of plain quotes.
std::string accuracyPage() {
  std::ifstream pageFile(KORVANTA_BIN_DIR "/help/Dorudud_ar/html/dialogs/hdlgaccuracy.htm", std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(pageFile)), std::istreambuf_iterator<char>());
  for (size_t at; (at = page.find("&quot;")) != std::string::npos;) page.replace(at, 6, "\"");
  for (size_t at; (at = page.find('\n')) != std::string::npos;) page[at] = ' ';
  return page;
}

// Each text names every body with its largest difference rounded up to the
// arc second: a figure the library exceeds, or one far above what it does,
// fails.
void expectStated(const std::vector<std::string>& texts, const MeasuredErrors& measured) {
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    for (const auto& [named, most] : measured.largest) {
      const std::string seconds = std::to_string(static_cast<int>(std::ceil(most)));
      EXPECT_NE(text.find(named + " " + seconds + "\""), std::string::npos)
          << named << " differs at most by " << most << "\"";
    }
  }
}

// What the Low choice's pop-up and the accuracy page say of its error is what
// it is on each day of the span they name; and the share of days on which
// Neptune and Pluto are beyond half a minute of arc.
TEST(LowAccuracy, ItsStatedErrorsAreTheMeasuredOnes) {
  const MeasuredErrors measured = measureAgainstDe405("libquickeph.so", 1);
  std::map<uint32_t, std::string> popups;
  ASSERT_TRUE(help::readPopupTexts(KORVANTA_BIN_DIR "/help/Dorudud_ar/ctxt/ctxt.txt", popups));
  const std::string page = accuracyPage();
  expectStated({popups[286002865], page}, measured);
  const int neptune = static_cast<int>(std::lround(measured.beyond30.at("Neptune")));
  const int pluto = static_cast<int>(std::lround(measured.beyond30.at("Pluto")));
  EXPECT_NE(page.find("on most days (" + std::to_string(neptune) + "%)"), std::string::npos) << neptune;
  EXPECT_NE(page.find("on nearly all (" + std::to_string(pluto) + "%)"), std::string::npos) << pluto;
  // "Venus, Mars and Saturn pass it on a few per cent of them"; the others
  // stay within it but for a few days in a thousand.
  for (const auto& [named, share] : measured.beyond30) {
    SCOPED_TRACE(named);
    if (named == "Neptune" || named == "Pluto") continue;
    if (named == "Venus" || named == "Mars" || named == "Saturn")
      EXPECT_TRUE(share >= 1 && share < 10) << share;
    else
      EXPECT_LT(share, 0.5);
  }
}

// What the Medium choice's pop-up and the accuracy page say of its error:
// measured on every fifth day of the same span (the full theories are slower;
// the daily figures round up to the same arc seconds).
TEST(MediumAccuracy, ItsStatedErrorsAreTheMeasuredOnes) {
  const MeasuredErrors measured = measureAgainstDe405("libmedeph.so", 5);
  std::map<uint32_t, std::string> popups;
  ASSERT_TRUE(help::readPopupTexts(KORVANTA_BIN_DIR "/help/Dorudud_ar/ctxt/ctxt.txt", popups));
  expectStated({popups[286002864], accuracyPage()}, measured);
}

}  // namespace
