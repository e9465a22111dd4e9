// A script run with a computed current horoscope: a private directory whose
// options select the low-accuracy ephemeris and name a three-star file, two
// interpretation files with their indexes and "hindus_aspects.ini", all
// written by the program's own writers; the run's context is set up and
// ComputeHoroscope makes the chart current. The same birth data computed by
// the engine directly gives the expected values.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "documents/interpretation.h"
#include "data/stars.h"
#include "engine/ephemerisbinding.h"
#include "engine/hinduaspects.h"
#include "platform/notice.h"
#include "platform/programdir.h"
#include "scripting/tests/scriptworld.h"

#ifndef KORVANTA_HAVE_QUICKEPH
#define KORVANTA_HAVE_QUICKEPH 0
#endif

namespace commandtest {

// Paragraph 2 runs Tcl; paragraph 3 has a comment.
inline std::string interpretationText(const std::string& word) {
  return "<a name=\"first\">First " + word + "</a>One " + word + ".\n"
         "<a name=embedded>Embedded</a>Before <? PutTxt -nonewline [Name] ?> after.\n"
         "<a name=third>Third title</a>Third " + word + "<!-- hidden --> text.\n";
}

inline star makeStar(int32_t id, const char* name, const char* comment, long double raHours, long double decDegrees) {
  star s;
  s.valid = true;
  s.id = id;
  std::strncpy(s.name, name, sizeof s.name - 1);
  std::strncpy(s.comment, comment, sizeof s.comment - 1);
  std::strncpy(s.spectrum, "K5", sizeof s.spectrum - 1);
  s.magnitude = 1;
  s.rightAscension.setHours(raHours);
  s.declination.setDegrees(decDegrees);
  s.properMotionRightAscension.setHours(0);
  s.properMotionDeclination.setDegrees(0);
  s.referenceDate.setJDET(2451545.0L);
  return s;
}

// The script's birth data.
inline constexpr char kCompute[] =
    "ComputeHoroscope -datehourUT 1999-08-01 10:00:00 -place_longitude {2d20'14\" E} "
    "-place_latitude {48d51'24\" N} -name Durand -first_name Am\xC3\xA9lie -sex f -city_name Paris "
    "-county_name Seine -state_name Ile-de-France -country_name France";

}  // namespace commandtest

class CommandWorld : public ScriptWorld {
 protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    if (!KORVANTA_HAVE_QUICKEPH) GTEST_SKIP() << "the low-accuracy ephemeris is not part of this build";
    namespace fs = std::filesystem;
    noticing = std::make_unique<notice::ScopedNotices>(notices);
    const fs::path privateDir = root / "private";
    // Interpretation files 1 and 2, listed and indexed as the program does.
    const fs::path texts = root / "program" / "txtinterpretation" / "us";
    fs::create_directories(texts);
    writeWhole((texts / "inter_us1.txt").string(), commandtest::interpretationText("alpha"));
    writeWhole((texts / "inter_us2.txt").string(), commandtest::interpretationText("beta"));
    ASSERT_TRUE(loadInterpretationList());
    // Hindu aspects and stars.
    ASSERT_TRUE(saveHinduAspects(defaultHinduAspects().get(), (privateDir / "hindus_aspects.ini").c_str()));
    mylist_star stars;
    stars.append(commandtest::makeStar(11, "Aldebaran", "Alpha Tauri", 4.598677L, 16.509306L));
    stars.append(commandtest::makeStar(12, "Regulus", "Alpha Leonis", 10.139532L, 11.967208L));
    stars.append(commandtest::makeStar(13, "Spica", "Alpha Virginis", 13.419883L, -11.161322L));
    starsPath = (root / "stars.dat").string();
    ASSERT_TRUE(stars.saveToFile(starsPath.c_str(), true, false));
    // Options: the low-accuracy ephemeris, Placidus houses, the stars file.
    options->ephemerisAccuracy = EPHEMERIS_LOW;
    options->astro.houseSystem = 4;
    std::strncpy(options->starsFile, starsPath.c_str(), sizeof options->starsFile - 1);
    std::strncpy(options->horoscopeDirectory, "/charts/here", sizeof options->horoscopeDirectory - 1);
    ASSERT_TRUE(saveOptions(options.get()));
    setProgramDirectory(KORVANTA_BIN_DIR);
    startOrFail();
    freshTexts();
    ASSERT_TRUE(setupScriptContext(&owner, &errorText, &outputText));
    ASSERT_EQ(eval(commandtest::kCompute), "1");
    // The engine's own chart of the same birth data.
    expected.birthdatehourut.setFields(1999, 8, 1, 10, 0, 0, false);
    expected.birthplace.longitude = (2 + 20 / 60.0L + 14 / 3600.0L) / 15;
    expected.birthplace.latitude = 48 + 51 / 60.0L + 24 / 3600.0L;
    const signed char placidus = 4;
    ASSERT_TRUE(CarteduCiel::Compute(&expected, 0, &options->astro.zeroDate, &placidus, EPHEMERIS_LOW,
                                     options->binaryEphemerisPath, options->chutes));
    aspects = defaultHinduAspects();
    errorText->Seek(0, 0);
    freshTexts();
  }
  void TearDown() override {
    teardownScriptContext();
    unloadEphemerisLibrary();
    noticing.reset();
    ScriptWorld::TearDown();
  }

  // The answer of a command read as a real (an error gives NaN).
  double real(const std::string& command) {
    const std::string answer = eval(command);
    if (answer.rfind("ERROR: ", 0) == 0) {
      ADD_FAILURE() << command << " -> " << answer;
      return std::nan("");
    }
    return std::strtod(answer.c_str(), nullptr);
  }
  static std::string number(long long value) { return std::to_string(value); }
  // A real as Tcl reads it back: equal to the double the command answered.
  void expectReal(const std::string& command, long double value) {
    const double answer = real(command);
    const double wanted = static_cast<double>(value);
    if (std::isinf(wanted))
      EXPECT_EQ(answer, wanted) << command;
    else
      EXPECT_DOUBLE_EQ(answer, wanted) << command;
  }

  CarteduCiel expected;
  std::unique_ptr<HinduAspectList> aspects;
  std::string starsPath;
  notice::RecordingNotices notices;
  std::unique_ptr<notice::ScopedNotices> noticing;
};
