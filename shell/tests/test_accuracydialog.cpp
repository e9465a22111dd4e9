// The ephemeris accuracy dialog with the built libraries and the public JPL
// files: the choice takes effect at once and is kept only when the library
// loads and initialises; a failure puts back the library in force.
#include <gtest/gtest.h>

#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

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

// A missing library: "DLL not found:", the previous library back; a missing
// file: "File not found:" with the focus on the path, nothing touched.
TEST_F(AccuracyDialog, MissingLibraryOrFile) {
  ASSERT_TRUE(choose(2864));
  const double before = marsLongitude();
  std::filesystem::remove(root / "program/libquickeph.so");
  const std::vector<uint8_t> record = recordBytes(options());
  EXPECT_FALSE(choose(2865));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "libquickeph.so");
  EXPECT_EQ(messages.messages()[0].caption, "DLL not found:");
  EXPECT_EQ(marsLongitude(), before);
  EXPECT_EQ(recordBytes(options()), record);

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

// What the Low choice's pop-up and the accuracy page say of its error is what
// it is: the largest difference of each body's geocentric longitude from the
// high accuracy reading DE405, on each day the file covers (1959 to 2060),
// rounded up to the arc second; and the share of days on which Neptune and
// Pluto are beyond half a minute of arc.
TEST(LowAccuracy, ItsStatedErrorsAreTheMeasuredOnes) {
  EphemerisLibrary exact("libexacteph.so"), quick("libquickeph.so");
  ASSERT_TRUE(exact.complete() && quick.complete());
  ASSERT_TRUE(exact.load((kJpl.substr(0, kJpl.size() - 1)).c_str(), "lnxp1959p2060.405"));
  ASSERT_TRUE(quick.load(nullptr, nullptr));
  const struct {
    const char* body;  // the library's name
    const char* named;  // the texts' name
  } bodies[] = {{"SUN", "Sun"},         {"MOON", "Moon"},       {"MERCURY", "Mercury"}, {"VENUS", "Venus"},
                {"MARS", "Mars"},       {"JUPITER", "Jupiter"}, {"SATURN", "Saturn"},   {"URANUS", "Uranus"},
                {"NEPTUNE", "Neptune"}, {"PLUTO", "Pluto"},     {"RAHU", "nodes"}};
  std::map<std::string, int> largest;   // arc seconds, rounded up
  std::map<std::string, int> beyond30;  // per cent of the days, rounded
  const double arcsec = M_PI / 180 / 3600;
  for (const auto& b : bodies) {
    double most = 0;
    int days = 0, over = 0;
    // The file's records run from JD 2436912.5 to 2469808.5.
    for (double jd = 2436913.5; jd < 2469807.5; jd += 1) {
      const auto e = exact.geocentric(jd, jd, b.body);
      const auto q = quick.geocentric(jd, jd, b.body);
      ASSERT_TRUE(e.ok && q.ok) << b.body << " " << jd;
      const double d = std::fabs(std::remainder(e.longitude - q.longitude, 2 * M_PI)) / arcsec;
      most = std::max(most, d);
      ++days;
      over += d > 30;
    }
    largest[b.named] = static_cast<int>(std::ceil(most));
    beyond30[b.named] = static_cast<int>(std::lround(100.0 * over / days));
  }

  std::map<uint32_t, std::string> popups;
  ASSERT_TRUE(help::readPopupTexts(KORVANTA_BIN_DIR "/help/Dorudud_ar/ctxt/ctxt.txt", popups));
  std::ifstream pageFile(KORVANTA_BIN_DIR "/help/Dorudud_ar/html/dialogs/hdlgaccuracy.htm", std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(pageFile)), std::istreambuf_iterator<char>());
  for (size_t at; (at = page.find("&quot;")) != std::string::npos;) page.replace(at, 6, "\"");
  for (size_t at; (at = page.find('\n')) != std::string::npos;) page[at] = ' ';
  for (const std::string& text : {popups[286002865], page}) {
    SCOPED_TRACE(text.substr(0, 60));
    for (const auto& [named, seconds] : largest)
      EXPECT_NE(text.find(named + " " + std::to_string(seconds) + "\""), std::string::npos)
          << named << " differs at most by " << seconds << "\"";
  }
  EXPECT_NE(page.find("on most days (" + std::to_string(beyond30["Neptune"]) + "%)"), std::string::npos)
      << beyond30["Neptune"];
  EXPECT_NE(page.find("on nearly all (" + std::to_string(beyond30["Pluto"]) + "%)"), std::string::npos)
      << beyond30["Pluto"];
}

}  // namespace
